// Taking URS catalogue calculations over into an LV: the preparation's
// statuses and locks, catalogue cost types and units created in the master
// data, the per-position step (what is removed, what is counted, lines whose
// rate equals their cost type's), positions that fail keeping their
// calculation, matching by number and TOV, and new positions inserted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVURSDatenuebernahme.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace lvkinds_urs_takeover_test {

namespace {

using namespace korvel::test;

// A position with its catalogue number and TOV set, which the take-over
// matches on; a surcharge position when asked.
class UrsTestPosition : public ZRLVPosition {
 public:
  UrsTestPosition(int nr, int tov, bool zuschlag = false) : m_zuschlag(zuschlag) {
    SetUrsNummer(ZRNumber(nr));
    SetUrsTOV(ZRNumber(tov));
  }
  int IsZuschlag() override { return m_zuschlag ? 1 : 0; }

 private:
  bool m_zuschlag;
};

// The records of a catalogue: positions own their lines, the test owns all.
struct Catalogue {
  std::vector<std::unique_ptr<URSPosition>> positions;
  std::vector<std::unique_ptr<URSKostenart>> costTypes;
  ZRPtrArray<URSPosition*> array;
  ZRLVURSDatenuebernahme::KostenartenHash hash;

  URSPosition* Position(int nr, int tov, const char* text, std::vector<std::pair<const char*, double>> lines = {}) {
    auto p = std::make_unique<URSPosition>();
    p->SetKatType(1);
    p->SetPositionsnummer(nr);
    p->SetTOVNummer(tov);
    p->SetKurztext(text);
    for (auto& [need, rate] : lines) {
      auto* l = new URSKostenansatz();
      l->SetBedarfsnummer(need);
      l->SetKasMenge(ZRNumber(2));
      l->SetKostEinh(ZRNumber(rate));
      p->GetKostenansaetze()->Add(l);
    }
    array.Add(p.get());
    positions.push_back(std::move(p));
    return positions.back().get();
  }
  URSKostenart* CostType(const char* need, int needType, double price, const char* unit = "") {
    auto k = std::make_unique<URSKostenart>();
    k->SetBedarfsnummer(need);
    k->SetBedarfsart(needType);
    k->SetPreis(ZRNumber(price));
    k->SetEinheit(unit);
    k->SetBezeichnung(ZRString(need) + " kurz");
    hash.SetAt({ZRString(need), k.get()});
    costTypes.push_back(std::move(k));
    return costTypes.back().get();
  }
};

class UrsTakeOver : public CostFixture {
 protected:
  UrsTakeOver() : CostFixture(LvKind::Angebot) {
    m_units = new ZRStammdatenBO(ZRUnit::GetThisClass());
    m_project.AdoptBO(m_units);
    m_units->AddStammdatum(new ZRUnit("St", "St", -1), 0);
    m_run.SetKatalogWaehrung("EUR");
  }
  ~UrsTakeOver() override { ZRLockAsk::SetScript({}); }

  static int Children(ZRLVItem* item) { return item->GetNumChilds(); }

  ZRStammdatenBO* m_units = nullptr;
  ZRLVURSDatenuebernahme m_run;
  Catalogue m_cat;
  URSRetStruct m_ret;
};

TEST_F(UrsTakeOver, PreparationStatusesZeroTheResultAndLeaveLocksAsTheyWere) {
  int asked = 0;
  ZRLockAsk::SetScript([&](int, ZRPersistent*) {
    ++asked;
    return 1;
  });
  m_ret.anzFehler = 99;
  m_run.UebernehmeURSKalkulationen(nullptr, &m_cat.array, m_cat.hash, &m_ret);
  EXPECT_EQ(m_ret.status, 4);
  EXPECT_EQ(m_ret.anzFehler, 0);
  EXPECT_EQ(asked, 0);

  // Another session holds a lock: the default answer cannot take it.
  ZRLockAsk::SetScript({});
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_costs), 1);
  ASSERT_EQ(db->Save(m_lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  struct Case {
    ZRPersistent* lockedElsewhere;
    int status;
  };
  for (const Case& c : {Case{m_lv, 5}, Case{m_costs, 3}}) {
    ZRPersistent* other = second->LoadObject(c.lockedElsewhere->GetObjId());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->Lock(), 1);
    m_cat.CostType("NEU", 0, 1);
    m_run.UebernehmeURSKalkulationen(m_lv, &m_cat.array, m_cat.hash, &m_ret);
    EXPECT_EQ(m_ret.status, c.status);
    EXPECT_EQ(m_ret.anzKostenarten, 0);
    EXPECT_EQ(m_costs->GetKostenart("NEU"), nullptr) << "nothing is created";
    EXPECT_FALSE(m_costs->IsLockedByMe()) << "the cost structure is back as it was";
    EXPECT_FALSE(m_lv->IsLockedByMe());
    other->Unlock();
  }

  // Without unit master data nothing is locked or created.
  m_project.GetProject()->RemoveBO(m_units);
  m_run.UebernehmeURSKalkulationen(m_lv, &m_cat.array, m_cat.hash, &m_ret);
  EXPECT_EQ(m_ret.status, 1);
}

// A cost structure whose tree has no root node.
class RootlessStructure : public ZRKostenstruktur {
 public:
  ZRHierBOItem* GetRoot() override { return nullptr; }
};

TEST_F(UrsTakeOver, AStructureWithoutRootEndsTheRunAfterThePreparationWithNothingCreated) {
  auto* rootless = new RootlessStructure;
  m_project.AdoptBO(rootless);
  ASSERT_EQ(m_lv->GetLVGrunddaten()->SetKostenstruktur(rootless), 1);
  m_cat.CostType("NEU", 1, 1, "neu");
  m_cat.Position(1, 1, "x", {{"MAT", 1}});
  m_run.UebernehmeURSKalkulationForPos(m_lv, &m_cat.array, m_cat.hash, &m_ret, m_pos2);
  EXPECT_EQ(m_ret.status, 6);
  EXPECT_EQ(m_ret.anzBearbeitet + m_ret.anzKostenarten + m_ret.anzEinheiten, 0);
  EXPECT_EQ(rootless->GetNumKostenarten(), 0);
  EXPECT_NE(m_pos2->GetKurzText(), "x");
}

TEST_F(UrsTakeOver, CatalogueCostTypesAndUnitsAreCreatedOnceWithCheckedKeys) {
  m_mat->SetURSBedarfsart(ZRNumber(7));
  m_cat.CostType("LOHN", 1, 99);            // exists: nothing
  m_cat.CostType("K3", 3, 80, "h");         // hour type, main (no need type 3 in the structure)
  m_cat.CostType("K7", 7, 100, "St");       // under MAT, the known unit
  m_cat.CostType("", 1, 1);                 // refused keys
  m_cat.CostType("A\tB", 1, 1);
  m_cat.CostType(std::string(41, 'X').c_str(), 1, 1);
  m_cat.CostType("K9", 9, 1, "m\n3");       // refused unit text: no unit
  m_run.SetKatalogWaehrung("CHF");          // 1 CHF = 1.25 EUR
  m_run.UebernehmeURSKalkulationForPos(m_lv, &m_cat.array, m_cat.hash, &m_ret, m_pos2);

  EXPECT_EQ(m_ret.status, 0);
  EXPECT_EQ(m_ret.anzKostenarten, 3);
  EXPECT_EQ(m_ret.anzHauptkostenarten, 2);
  EXPECT_EQ(m_ret.anzEinheiten, 1);
  EXPECT_EQ(m_costs->GetNumKostenarten(), 4 + 3);
  ZRKostenart* k3 = m_costs->GetKostenart("K3");
  ZRKostenart* k7 = m_costs->GetKostenart("K7");
  ZRKostenart* k9 = m_costs->GetKostenart("K9");
  ASSERT_TRUE(k3 && k7 && k9);
  EXPECT_EQ(k3->IsStundenkostenart(), 1);
  EXPECT_EQ(k3->IsHauptkostenart(), 1);
  EXPECT_EQ(k7->GetParentKostenart(), m_mat);
  EXPECT_EQ(k7->IsStundenkostenart(), 0);
  EXPECT_EQ(ZRCurrencyNumber(k3->GetKosten()), ZRCurrencyNumber(ZRNumber(100), "EUR")) << "converted into the calculation currency";
  ASSERT_NE(k3->GetEinh(), nullptr);
  EXPECT_EQ(k3->GetEinh()->GetUnit(), "h");
  EXPECT_EQ(k7->GetEinh()->GetUnit(), "St");
  EXPECT_EQ(k9->GetEinh(), nullptr);
  EXPECT_TRUE(k3->IsStored());
  EXPECT_TRUE(k3->GetEinh()->IsStored());
  EXPECT_EQ(ZRCurrencyNumber(m_costs->GetKostenart("LOHN")->GetKosten()), ZRCurrencyNumber(ZRNumber(40), "EUR"));

  // A second run finds everything: nothing created, nothing counted.
  m_run.UebernehmeURSKalkulationForPos(m_lv, &m_cat.array, m_cat.hash, &m_ret, m_pos2);
  EXPECT_EQ(m_ret.anzKostenarten + m_ret.anzEinheiten, 0);
  std::vector<ZRStammdatum*> units;
  m_units->GetStammdaten(units);
  EXPECT_EQ(units.size(), 2u);
}

TEST_F(UrsTakeOver, WritingIntoAPositionReplacesItsCalculationAndCountsWhatWasRemoved) {
  // m_pos has an internal position below it and a tree of its own.
  m_cat.Position(1, 1, "Mauer", {{"MAT", 35}, {"LOHN", 50}});
  m_run.UebernehmeURSKalkulationForPos(m_lv, &m_cat.array, m_cat.hash, &m_ret, m_pos);
  EXPECT_EQ(m_ret.status, 0);
  EXPECT_EQ(Children(m_pos), 0);
  EXPECT_EQ(m_ret.anzKinderGeloescht, 1);
  EXPECT_EQ(m_ret.anzKalkErsetzt, 1);
  EXPECT_EQ(m_ret.anzKasGeloescht, 0);
  EXPECT_EQ(m_ret.anzBearbeitet, 1);
  EXPECT_EQ(m_ret.anzKostenansaetze, 2);
  EXPECT_EQ(m_pos->GetKurzText(), "Mauer");
  ASSERT_EQ(m_pos->GetRealKostenAnsatzTree(), m_kasRoot) << "its own tree stays and takes the lines";
  // The main lines of MAT and LOHN are found again and take the catalogue values.
  EXPECT_TRUE(m_matLine->IsAnsatzReferenced()) << "equal to the cost type's rate: left empty";
  EXPECT_EQ(ZRCurrencyNumber(m_lohnLine->GetAnsatz()), ZRCurrencyNumber(ZRNumber(50), "EUR"));
  EXPECT_EQ(ZRNumber(m_matLine->GetMenge()), ZRNumber(2));

  // Three catalogue positions into a position without calculation: the last stands.
  Catalogue three;
  three.Position(1, 1, "eins", {{"MAT", 1}});
  three.Position(2, 1, "zwei", {{"MAT", 2}});
  three.Position(3, 1, "drei", {{"NU", 3}});
  m_run.UebernehmeURSKalkulationForPos(m_lv, &three.array, three.hash, &m_ret, m_pos2);
  EXPECT_EQ(m_ret.anzBearbeitet, 3);
  EXPECT_EQ(m_ret.anzKasGeloescht, 2);
  EXPECT_EQ(m_ret.anzKostenansaetze, 3);
  EXPECT_EQ(m_pos2->GetKurzText(), "drei");
  std::vector<ZRKostenart*> kinds;
  for (ZRLVKostenAnsatzItem* line : Lines(m_pos2))
    if (line->GetKostenArt()) kinds.push_back(line->GetKostenArt());
  EXPECT_EQ(kinds, std::vector<ZRKostenart*>{m_nu});
}

TEST_F(UrsTakeOver, APositionWhoseLinesCannotAllBeMadeKeepsItsCalculation) {
  const int childrenBefore = Children(m_pos);
  const auto linesBefore = Lines(m_pos);
  m_cat.Position(1, 1, "neu", {{"MAT", 1}, {"FEHLT", 1}});
  m_run.UebernehmeURSKalkulationForPos(m_lv, &m_cat.array, m_cat.hash, &m_ret, m_pos);
  EXPECT_EQ(m_ret.status, 0);
  EXPECT_EQ(m_ret.anzFehler, 1);
  EXPECT_EQ(m_ret.anzBearbeitet + m_ret.anzKalkErsetzt + m_ret.anzKostenansaetze, 0);
  EXPECT_EQ(Children(m_pos), childrenBefore);
  EXPECT_EQ(Lines(m_pos), linesBefore);
  EXPECT_NE(m_pos->GetKurzText(), "neu");

  // A step of its own leaves the status for its caller, the locks given back.
  m_run.UebernehmeURSKalkulation(m_pos, m_cat.positions[0].get(), m_cat.hash, &m_ret, 0, nullptr);
  EXPECT_EQ(m_ret.status, 7);
  EXPECT_EQ(Lines(m_pos), linesBefore);
}

TEST_F(UrsTakeOver, PositionsMatchByNumberAndTovAndSurchargesStayUntouched) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto* a = new UrsTestPosition(11, 2);
  auto* zero = new UrsTestPosition(0, 0);
  auto* surcharge = new UrsTestPosition(12, 1, true);
  for (ZRLVItem* p : {static_cast<ZRLVItem*>(a), static_cast<ZRLVItem*>(zero), static_cast<ZRLVItem*>(surcharge)})
    tree->AddChild(m_group, p);
  m_cat.Position(11, 2, "erste", {{"MAT", 1}});
  m_cat.Position(11, 2, "zweite", {{"MAT", 1}});
  m_cat.Position(0, 0, "null", {{"MAT", 1}});
  m_cat.Position(12, 1, "zuschlag", {{"MAT", 1}});

  m_run.UebernehmeURSKalkulationen(m_lv, &m_cat.array, m_cat.hash, &m_ret);
  EXPECT_EQ(m_ret.status, 0);
  EXPECT_EQ(a->GetKurzText(), "erste");
  EXPECT_NE(zero->GetKurzText(), "null");
  EXPECT_NE(surcharge->GetKurzText(), "zuschlag");
  EXPECT_EQ(surcharge->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(m_ret.anzBearbeitet, 1) << "the surcharge position is neither changed nor counted";
  // m_pos, m_ipos, m_pos2 and the position with number 0 find nothing.
  EXPECT_EQ(m_ret.anzNichtGefunden, 4);

  std::vector<URSTOVVarianten> refs;
  m_run.GetURSNummernForLV(m_lv, refs);
  ASSERT_EQ(refs.size(), 6u);
  EXPECT_EQ(refs[3].ursNummer, 11);
  EXPECT_EQ(refs[3].tovNummer, 2);
}

TEST_F(UrsTakeOver, NewPositionsGoWhereTheChosenItemAllows) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  auto twoNew = [&](ZRLVLeistungsItem* chosen) {
    Catalogue c;
    c.Position(1, 1, "neu1", {{"MAT", 1}});
    c.Position(2, 1, "neu2");
    URSRetStruct ret;
    m_run.FuegeNeuePositionenEin(chosen, &c.array, c.hash, &ret);
    return ret;
  };
  // After an internal position: internal positions right behind it.
  URSRetStruct ret = twoNew(m_ipos);
  EXPECT_EQ(ret.status, 0);
  EXPECT_EQ(ret.anzEingefuegt, 2);
  ASSERT_EQ(Children(m_pos), 3);
  for (int i : {1, 2}) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(m_pos->GetChildItemAt(i));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->IsLVItemInternPosition(), 1);
    EXPECT_EQ(item->GetKurzText(), i == 1 ? "neu1" : "neu2");
  }

  // After a group without subgroups: behind its last child, as positions.
  const int before = Children(m_group);
  ret = twoNew(m_group);
  EXPECT_EQ(ret.status, 0);
  ASSERT_EQ(Children(m_group), before + 2);
  auto* last = dynamic_cast<ZRLVLeistungsItem*>(m_group->GetChildItemAt(before + 1));
  EXPECT_EQ(last->IsLVItemPosition(), 1);
  EXPECT_EQ(last->GetKurzText(), "neu2");

  // A group with a subgroup: status 9, nothing inserted.
  auto* sub = new ZRLVGroup;
  tree->AddChild(m_group, sub);
  ret = twoNew(m_group);
  EXPECT_EQ(ret.status, 9);
  EXPECT_EQ(ret.anzEingefuegt, 0);
  EXPECT_EQ(Children(m_group), before + 3);
}

}  // namespace

}  // namespace lvkinds_urs_takeover_test
