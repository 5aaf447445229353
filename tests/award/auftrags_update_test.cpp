// The transfer of an award into its order LV: what Prepare refuses and
// sums up, the cost type and the one cost-estimate line per referenced
// position that DoUpdate writes (saved and read back over a new
// connection), skipped positions, the LE quantities it carries across and
// the check of the referenced positions.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRAuftragsLvUpdateHelper.h"
#include "award/ZRBieterAdresse.h"
#include "common/NuGroupFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRLockAsk.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"

namespace award_auftrags_update_test {

using namespace korvel::test;

double Raw(const ZRNumber& v) { return v.GetRawValue(); }

// Counts what the action pool carries for one id.
class ActionCounter {
 public:
  explicit ActionCounter(unsigned id) {
    theActionPool.AddAction(new ZRAction<ActionCounter>(this, &ActionCounter::On), nullptr, id);
  }
  ~ActionCounter() { theActionPool.RemoveAllActionsOf(this); }
  ActionCounter(const ActionCounter&) = delete;
  ActionCounter& operator=(const ActionCounter&) = delete;
  std::vector<void*> data, sources;

 private:
  void On(void* source, unsigned, long, void* d) {
    sources.push_back(source);
    data.push_back(d);
  }
};

// A project with an order LV (cost structure with 4711 "Rohbau") and a
// subcontractor LV in the order phase whose unit, target key 4711, is
// awarded to B1 (creditor 12345). The award bidder's totals are set on the
// subcontractor positions and summed at the root.
struct World {
  World() {
    m_kaw = theCurrencyConversionManager.GetBOKeyKAW();
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    korvel::host::SetResourceString(18562, "%s|%s %s|%s|%s %s");
    korvel::host::SetResourceString(18563, "|new %s");
    korvel::host::SetResourceString(18703, "no LE");
    m_unit = m_t.a.unit;
    m_award = m_t.a.award;
    m_award->SetVergabe(1);
    m_award->SetBieterName("Bau GmbH");
    m_order = dynamic_cast<ZRLVAuftrag*>(m_t.project.AddAnyLV(LvKind::Auftrag, "AU"));
    m_costs = new ZRKostenstruktur;
    m_costs->SetName("KS");
    m_t.project.AdoptBO(m_costs);
    m_order->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    auto* rohbau = new ZRKostenart;
    rohbau->SetKey("4711");
    rohbau->SetKurzBez("Rohbau");
    m_costs->AddKostenart(rohbau);
    m_t.project.GetDatabase()->Save(rohbau);
    m_address = new ZRBieterAdresse;
    m_address->SetName("Bau GmbH");
    m_address->SetKrediNr("12345");
    m_t.nu.lv->GetBieterAdressenAggr().Add(m_address);
    m_t.a.bidders[0]->SetBieterAdr(m_address);
    EXPECT_EQ(m_t.nu.lv->SetAuftragsPhase(1), 1);
    m_t.a.bidders[0]->SetVergabeDone(1);
    m_unit->SetZielKAS("4711");
    m_calcs.mask = 0x1 | 0x800;
  }
  ~World() {
    theCurrencyConversionManager.Reset();
    if (!m_kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(m_kaw);
  }
  // An order-LV position with LV and VA quantity, with a line of the award
  // limit per unit when given.
  ZRLVPosition* Source(const char* oz, double quantity, double limit = 0, ZRLV* order = nullptr) {
    ZRLV* lv = order ? order : m_order;
    auto* s = new ZRLVPosition;
    s->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(lv->GetLVItemTree()->GetRootItem(), s);
    s->SetLVMenge(ZRNumber(quantity), 1);
    s->SetVAMenge(ZRFormulaNumber(ZRNumber(quantity)), 1);
    if (limit != 0) {
      auto* root = new ZRLVKostenAnsatzRoot;
      s->SetKostenAnsatzTree(root);
      root->SetPosition(s);
      auto* line = new ZRLVKostenAnsatzItem;
      root->AddChild(line);
      line->SetMenge(ZRNumber(1), 0);
      line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(limit), "EUR"), 1, false);
    }
    return s;
  }
  // A subcontractor position of the unit linked to the source, whose total for
  // the award bidder is `total`.
  TabledNuPos* Nu(ZRLVItem* source, double total, ZRLV* order = nullptr) {
    auto* p = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g1, m_unit);
    p->Set(0x1, m_unit, m_award, total);
    p->Set(0x800, m_unit, m_award, total);
    p->epGesamt[m_award] = total;
    auto* link = new ZRLVNuPosItemZuordnung;
    p->CreateNuPosExt()->AddZuordnung(link);
    link->SetNuLv(m_t.nu.lv);
    link->SetSourceLv(order ? order : m_order);
    link->SetSourceItem(source);
    return p;
  }
  void Calc() { CalcNuTree(m_t.nu, &m_calcs, m_t.nu.lv->GetMengenTyp()); }

  World(const World&) = delete;
  World& operator=(const World&) = delete;

  ZRString m_kaw;
  NuAward m_t;
  MaskCalcs m_calcs;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_award = nullptr;
  ZRLVAuftrag* m_order = nullptr;
  ZRKostenstruktur* m_costs = nullptr;
  ZRBieterAdresse* m_address = nullptr;
};

class AuftragsUpdate : public ::testing::Test, protected World {};

TEST_F(AuftragsUpdate, LinesCarryAwardValueAndLimitAndComeBackFromTheDatabase) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  ZRLVPosition* s2 = Source("02", 4);
  ASSERT_DOUBLE_EQ(Raw(s1->GetSummeGrenzwert(0, false)), 8);
  Nu(s1, 1000);
  Nu(s2, 500);
  Calc();
  m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(200), "EUR"));

  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  EXPECT_DOUBLE_EQ(Raw(helper.GetVergabeVolumen()), 1500);
  EXPECT_DOUBLE_EQ(Raw(helper.GetGesamtGrenzwert()), 80);
  EXPECT_EQ(helper.GetKasKey(), "4711.12345");
  EXPECT_EQ(helper.m_meldungsText, "AU|1.500,00 EUR|200,00 EUR|80,00 EUR|new 4711.12345");
  EXPECT_EQ(helper.GetReferencedItems().size(), 2u);

  ActionCounter lineActions(4232), recalcs(ACTION_MUST_RECALC), changed(ACTION_LV_VALUES_CHANGED);
  ASSERT_TRUE(helper.DoUpdate(0, 0));
  EXPECT_EQ(helper.m_meldungsId, 0);
  ZRKostenart* made = m_costs->GetKostenart("4711.12345");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKurzBez(), "Rohbau, Bau GmbH");
  EXPECT_EQ(lineActions.data.size(), 2u);
  ASSERT_EQ(recalcs.data.size(), 1u);
  EXPECT_EQ(recalcs.data[0], m_order);
  // The values of the order LV changed, last of all.
  ASSERT_FALSE(changed.data.empty());
  EXPECT_EQ(changed.sources.back(), m_order);
  EXPECT_EQ(changed.data.back(), nullptr);

  struct Expect {
    ZRLVPosition* item;
    double limit, value;
  };
  std::vector<std::pair<ZRPObjId, Expect>> lines;
  ZRDatabase* db = m_t.project.GetDatabase();
  for (const Expect& e : {Expect{s1, 8, 100}, Expect{s2, 0, 125}}) {
    ZRLVKostenAnsatzItem* root = e.item->GetRealKostenAnsatzTree();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumChilds(), 1);
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(0));
    EXPECT_EQ(line->GetKostenArt(), made);
    EXPECT_DOUBLE_EQ(Raw(line->GetGrenzwertDerVergabe().GetValue()), e.limit);
    EXPECT_DOUBLE_EQ(Raw(line->GetVergabe().GetValue()), e.value);
    EXPECT_DOUBLE_EQ(Raw(line->GetAnsatz().GetValue()), e.value);  // the line had no rate
  }
  ASSERT_EQ(db->Save(m_costs), 1);
  ASSERT_EQ(db->Save(m_order), 1);
  for (const Expect& e : {Expect{s1, 8, 100}, Expect{s2, 0, 125}})
    lines.emplace_back(e.item->GetRealKostenAnsatzTree()->GetChildItemAt(0)->GetObjId(), e);

  // Read back over a new connection, every value of the line.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(m_t.project.GetPath().string());
  auto* order = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_order->GetObjId()));
  ASSERT_NE(order, nullptr);
  ASSERT_NE(order->GetLVItemTree(), nullptr);
  for (const auto& [id, e] : lines) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(second->LookUp(id));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->GetKostenArt(), nullptr);
    EXPECT_EQ(line->GetKostenArt()->GetKas(), "4711.12345");
    EXPECT_DOUBLE_EQ(Raw(ZRNumber(line->GetMenge())), 1);
    EXPECT_DOUBLE_EQ(Raw(line->GetGrenzwertDerVergabe().GetValue()), e.limit);
    EXPECT_DOUBLE_EQ(Raw(line->GetVergabe().GetValue()), e.value);
    EXPECT_DOUBLE_EQ(Raw(line->GetAnsatz().GetValue()), e.value);
  }

  // A second transfer finds the cost type and reuses the lines.
  ZRAuftragsLvUpdateHelper again(m_unit);
  ASSERT_TRUE(again.Prepare());
  EXPECT_EQ(again.GetKostenart(), made);
  EXPECT_EQ(again.m_meldungsText, "AU|1.500,00 EUR|200,00 EUR|80,00 EUR");
  const int before = m_costs->GetNumKostenarten();
  ASSERT_TRUE(again.DoUpdate(0, 0));
  EXPECT_EQ(m_costs->GetNumKostenarten(), before);
  EXPECT_EQ(s1->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
}

// A cost structure open as a document is named in the summary; a second
// Prepare of the same object counts the award limits once.
TEST_F(AuftragsUpdate, SummaryNamesAnOpenCostStructureAndPrepareAgainCountsOnce) {
  korvel::host::SetResourceString(18876, "|open");
  ZRLVPosition* s1 = Source("01", 10, 8);
  Nu(s1, 1000);
  Calc();
  m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(200), "EUR"));
  theDocFactory.OpenDoc(m_costs, m_costs);
  struct CloseDocs {
    ~CloseDocs() { theDocFactory.CloseAll(); }
  } closeDocs;

  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  const ZRString summary = "AU|1.000,00 EUR|200,00 EUR|80,00 EUR|new 4711.12345|open";
  EXPECT_EQ(helper.m_meldungsText, summary);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  EXPECT_DOUBLE_EQ(Raw(helper.GetGesamtGrenzwert()), 80);
  EXPECT_EQ(helper.m_meldungsText, summary);
  ASSERT_TRUE(helper.DoUpdate(0, 0));
  auto* line = static_cast<ZRLVKostenAnsatzItem*>(s1->GetRealKostenAnsatzTree()->GetChildItemAt(0));
  EXPECT_DOUBLE_EQ(Raw(line->GetGrenzwertDerVergabe().GetValue()), 8);
}

TEST(AuftragsUpdatePrepare, NamesWhatIsMissing) {
  struct Case {
    const char* what;
    std::function<void(World&, ZRLVPosition*, TabledNuPos*)> change;
    int status;
  };
  const Case cases[] = {
      {"nothing", [](World&, ZRLVPosition*, TabledNuPos*) {}, 0},
      {"no award",
       [](World& t, ZRLVPosition*, TabledNuPos*) { t.m_t.a.bidders[0]->SetVergabeDone(0); }, 18591},
      {"two order LVs",
       [](World& t, ZRLVPosition*, TabledNuPos*) {
         ZRLV* other = t.m_t.project.AddAnyLV(LvKind::Auftrag, "AU2");
         t.Nu(t.Source("09", 1, 0, other), 1, other);
       },
       18566},
      {"source cost type",
       [](World& t, ZRLVPosition*, TabledNuPos* p) {
         ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
         p->GetAllNuRefs(links, nullptr, nullptr, 0);
         links[0]->SetSourceKostenart(t.m_costs->GetKostenart("4711"));
       },
       18802},
      {"no cost structure",
       [](World& t, ZRLVPosition*, TabledNuPos*) { t.m_order->GetLVGrunddaten()->SetKostenstruktur(nullptr); },
       18567},
      {"no target", [](World& t, ZRLVPosition*, TabledNuPos*) { t.m_unit->SetZielKAS(""); }, 18569},
      {"no creditor", [](World& t, ZRLVPosition*, TabledNuPos*) { t.m_address->SetKrediNr(" "); }, 18568},
      {"volume 0",
       [](World& t, ZRLVPosition*, TabledNuPos* p) {
         p->Set(0x800, t.m_unit, t.m_award, 0);
         t.Calc();
       },
       18570},
      {"no limit",
       [](World&, ZRLVPosition* s, TabledNuPos*) {
         auto* line = static_cast<ZRLVKostenAnsatzItem*>(s->GetRealKostenAnsatzTree()->GetChildItemAt(0));
         line->SetGrenzwertDerVergabe(ZRCurrencyNumber(), 1, false);
       },
       18571},
  };
  for (const Case& c : cases) {
    World t;
    ZRLVPosition* s = t.Source("01", 2, 5);
    TabledNuPos* p = t.Nu(s, 100);
    t.Calc();
    c.change(t, s, p);
    ZRAuftragsLvUpdateHelper helper(t.m_unit);
    EXPECT_EQ(helper.Prepare(), c.status == 0) << c.what;
    EXPECT_EQ(helper.m_meldungsId, c.status == 0 ? 18591 : c.status) << c.what;
  }
}


TEST_F(AuftragsUpdate, PositionWithChildrenWithoutReportingFlagIsSkipped) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  ZRLVPosition* parent = Source("02", 1, 5);
  auto* child = new ZRLVInternPosition;
  m_order->GetLVItemTree()->AddChild(parent, child);
  ASSERT_NE(parent->GetFlag(17), 1);
  Nu(s1, 1000);
  Nu(parent, 100);
  Calc();
  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  ActionCounter lineActions(4232), recalcs(ACTION_MUST_RECALC);
  const int linesBefore = parent->GetRealKostenAnsatzTree()->GetNumChilds();
  EXPECT_FALSE(helper.DoUpdate(0, 0));
  EXPECT_EQ(helper.m_flags & ZRAuftragsLvUpdateHelper::FLAG_SKIPPED, ZRAuftragsLvUpdateHelper::FLAG_SKIPPED);
  // The other position has its line, the actions went out.
  auto* line = static_cast<ZRLVKostenAnsatzItem*>(s1->GetRealKostenAnsatzTree()->GetChildItemAt(0));
  EXPECT_DOUBLE_EQ(Raw(line->GetVergabe().GetValue()), 100);
  EXPECT_EQ(parent->GetRealKostenAnsatzTree()->GetNumChilds(), linesBefore);
  EXPECT_EQ(lineActions.data.size(), 1u);
  EXPECT_EQ(recalcs.data.size(), 1u);
}

// A position whose contingency mark the test sets.
class ContingencyPosition : public ZRLVPosition {
 public:
  int IsBedarfspositionMitGP() override { return 1; }
};

TEST_F(AuftragsUpdate, LeQuantitiesAreWeightedByUnitPrice) {
  ZRLVPosition* s = Source("01", 20, 8);
  struct Nus {
    double ep, le, va;
  };
  struct Case {
    Nus a, b;
    double neu, nu;
    bool differs;
  };
  // 20 x (5 x 10 + 10 x 30) / (10 x 10 + 10 x 30) = 17.5; an LE above its VA
  // counts with the VA for the subcontractor's quantity; without prices plain sums.
  const Case cases[] = {
      {{10, 5, 10}, {30, 10, 10}, 17.5, 17.5, false},
      {{10, 15, 10}, {30, 10, 10}, 22.5, 20, true},
      {{0, 5, 10}, {0, 10, 10}, 15, 15, false},
  };
  std::vector<TabledNuPos*> nus = {Nu(s, 100), Nu(s, 300)};
  Calc();
  ASSERT_EQ(m_unit->SetNuReLeMengen(1), 1);
  for (const Case& c : cases) {
    int i = 0;
    for (const Nus& n : {c.a, c.b}) {
      TabledNuPos* p = nus[static_cast<size_t>(i++)];
      p->epGesamt[m_award] = n.ep;
      p->SetLeMengeNeu(ZRNumber(n.le), 0, 0);
      p->SetVAMenge(ZRFormulaNumber(ZRNumber(n.va)), 1);
    }
    ZRAuftragsLvUpdateHelper helper(m_unit);
    ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
    const int before = m_costs->GetNumKostenarten();
    EXPECT_TRUE(helper.DoUpdate(1, 1));
    EXPECT_DOUBLE_EQ(Raw(ZRNumber(s->GetLeMengeNeu())), c.neu);
    EXPECT_DOUBLE_EQ(Raw(s->GetLeNuMenge()), c.nu);
    EXPECT_EQ((helper.m_flags & ZRAuftragsLvUpdateHelper::FLAG_LE_DIFFERS) != 0, c.differs);
    EXPECT_DOUBLE_EQ(Raw(s->GetNuLeKoeffizient()), 1);
    // LE only: no cost type, the line untouched.
    EXPECT_EQ(m_costs->GetNumKostenarten(), before);
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(s->GetRealKostenAnsatzTree()->GetChildItemAt(0));
    EXPECT_TRUE(line->GetVergabe().GetValue().IsEmpty());
  }

  // A contingency position with total takes LE quantities only with option bit 0x80.
  auto* contingency = new ContingencyPosition;
  m_order->GetLVItemTree()->AddChild(m_order->GetLVItemTree()->GetRootItem(), contingency);
  contingency->SetLVMenge(ZRNumber(4), 1);
  contingency->SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  TabledNuPos* p = Nu(contingency, 10);
  p->SetLeMengeNeu(ZRNumber(2), 0, 0);
  p->SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  for (long option : {0L, 0x80L}) {
    m_order->SetAuLVOption(option);
    ZRAuftragsLvUpdateHelper helper(m_unit);
    ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
    helper.DoUpdate(1, 1);
    EXPECT_EQ((helper.m_flags & ZRAuftragsLvUpdateHelper::FLAG_CONTINGENCY) != 0, option == 0);
    if (option == 0) EXPECT_TRUE(ZRNumber(contingency->GetLeMengeNeu()).IsEmpty());
    else EXPECT_DOUBLE_EQ(Raw(ZRNumber(contingency->GetLeMengeNeu())), 2);
  }
}

TEST_F(AuftragsUpdate, CheckReportsReferencedItemsWithoutPerformanceReport) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  Nu(s1, 1000);
  auto* text = new ZRLVTextPosition;
  m_order->GetLVItemTree()->AddChild(m_order->GetLVItemTree()->GetRootItem(), text);
  Calc();
  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare());
  ZRAufLVUpdateCheckHelper* check = helper.GetCheckHelper();
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->CheckLV(nullptr, nullptr));  // the referenced position takes reports
  check->AddTestItem(text, false);
  EXPECT_FALSE(check->CheckLV(nullptr, nullptr));
  const ZRString reported = check->Result2String(text, static_cast<LVItemCheckState>(1), false);
  const std::string tail = ":\tno LE";
  ASSERT_GE(reported.size(), tail.size());
  EXPECT_EQ(reported.substr(reported.size() - tail.size()), tail);
  // A new check forgets what the caller added.
  EXPECT_TRUE(helper.GetCheckHelper()->CheckLV(nullptr, nullptr));
}

// The object is moved, never copied: only the last owner writes back.
TEST_F(AuftragsUpdate, MovedUpdateKeepsItsReferences) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  Nu(s1, 1000);
  Calc();
  ZRAuftragsLvUpdateHelper first(m_unit);
  ASSERT_TRUE(first.Prepare());
  ZRAuftragsLvUpdateHelper moved(std::move(first));
  EXPECT_TRUE(first.GetReferencedItems().empty());
  ASSERT_EQ(moved.GetReferencedItems().size(), 1u);
  EXPECT_TRUE(moved.DoUpdate(0, 0));
}


// Another session holds the order LV: a refused lock writes nothing; a
// granted one is written back when the update object goes, and a save that
// fails there never leaves the destructor.
TEST_F(AuftragsUpdate, LockOfTheOrderLv) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  Nu(s1, 1000);
  Calc();
  ZRDatabase* db = m_t.project.GetDatabase();
  ASSERT_EQ(db->Save(m_costs), 1);
  ASSERT_EQ(db->Save(m_order), 1);
  std::unique_ptr<ZRDatabase> other = ZRDatabase::Open(m_t.project.GetPath().string());
  ZRPersistent* held = other->LoadObject(m_order->GetObjId());
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  if (m_order->IsModifyAllowed(1)) GTEST_SKIP() << "locks of other sessions are not seen here";
  int answer = 0;
  std::vector<int> kinds;
  ZRLockAsk::SetScript([&](int kind, ZRPersistent*) {
    kinds.push_back(kind);
    return answer;
  });
  struct Restore {
    ~Restore() { ZRLockAsk::SetScript(nullptr); }
  } restore;

  {
    ZRAuftragsLvUpdateHelper helper(m_unit);
    EXPECT_FALSE(helper.Prepare());
    EXPECT_EQ(helper.m_meldungsId, 18591);
    // An update asked for all the same writes nothing either.
    for (int leOnly : {0, 1}) {
      EXPECT_FALSE(helper.DoUpdate(1, leOnly));
      EXPECT_EQ(helper.m_meldungsId, 18591);
    }
  }
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0], 4);
  EXPECT_EQ(m_costs->GetKostenart("4711.12345"), nullptr);
  ASSERT_EQ(s1->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
  auto* untouched = static_cast<ZRLVKostenAnsatzItem*>(s1->GetRealKostenAnsatzTree()->GetChildItemAt(0));
  EXPECT_EQ(untouched->GetKostenArt(), nullptr);
  EXPECT_TRUE(untouched->GetVergabe().GetValue().IsEmpty());
  // The RE/LE mode is refused alike: 0, the bit set all the same.
  EXPECT_EQ(m_unit->SetNuReLeMengen(1), 0);
  EXPECT_TRUE(m_unit->IsNuReLeMengen());
  EXPECT_EQ(m_order->GetNuAeRef(), nullptr);

  answer = 1;
  EXPECT_NO_THROW({
    ZRAuftragsLvUpdateHelper helper(m_unit);
    ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
    EXPECT_TRUE(helper.DoUpdate(0, 0));
  });
  held->Unlock();
}


// The award value of a referenced position sums its subcontractor positions:
// an activated alternative (mark 5, no extension) stands in for its base, a
// position with a client supplement counts once the supplement is settled.
TEST_F(AuftragsUpdate, AwardValueOfAPositionFromItsSubcontractorPositions) {
  ZRLVPosition* s = Source("01", 10, 8);
  Nu(s, 100);
  TabledNuPos* base = Nu(s, 50);
  auto* alternative = AddNuChild<TabledNuPos>(m_t.nu, m_t.nu.g1, m_unit);
  alternative->alternative = true;
  alternative->marks[m_award] = 5;
  alternative->Set(0x800, m_unit, m_award, 70);
  base->alternatives.push_back(alternative);
  ZRLVNachtragItem pending, settled;
  pending.SetStatus(0x8);
  settled.SetStatus(0x10000);
  TabledNuPos* open = Nu(s, 1000);
  open->supplement = &pending;
  TabledNuPos* done = Nu(s, 30);
  done->supplement = &settled;
  for (TabledNuPos* p : {open, done}) ASSERT_FALSE(p->SetReLeAgNtPos(true));
  Calc();

  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  EXPECT_TRUE(open->IstReLeAgNtPos());  // it has a link to the order LV: the mark stays
  // Alternatives are activated for a real award bidder only.
  ASSERT_EQ(m_award->IsReal(), 0);
  EXPECT_DOUBLE_EQ(Raw(helper.GetVergabevolumenFor(s).GetValue()), 100 + 50 + 30);
  m_award->SetReal(1);
  const ZRCurrencyNumber v = helper.GetVergabevolumenFor(s);
  EXPECT_DOUBLE_EQ(Raw(v.GetValue()), 100 + 70 + 30);
  EXPECT_EQ(v.GetCurrency(), "EUR");
  EXPECT_TRUE(helper.GetVergabevolumenFor(nullptr).GetValue().IsEmpty());
  ASSERT_TRUE(helper.DoUpdate(0, 0));
  auto* line = static_cast<ZRLVKostenAnsatzItem*>(s->GetRealKostenAnsatzTree()->GetChildItemAt(0));
  EXPECT_DOUBLE_EQ(Raw(line->GetVergabe().GetValue()), 20);
  for (TabledNuPos* p : {open, done}) p->supplement = nullptr;
}


// A subcontractor position marked as a contingency without total.
class ContingencyNuPos : public TabledNuPos {
 public:
  int IsBedarfspositionOhneGP() override { return 1; }
};

TEST_F(AuftragsUpdate, ReferenceMapTakesOnlyPositionsThatCount) {
  ZRLVPosition* s1 = Source("01", 10, 8);
  ZRLVPosition* s2 = Source("02", 10, 8);
  Nu(s1, 100);
  // A contingency without total references nothing.
  auto* contingency = AddNuChild<ContingencyNuPos>(m_t.nu, m_t.nu.g1, m_unit);
  auto* link = new ZRLVNuPosItemZuordnung;
  contingency->CreateNuPosExt()->AddZuordnung(link);
  link->SetNuLv(m_t.nu.lv);
  link->SetSourceLv(m_order);
  link->SetSourceItem(s2);
  // A client-supplement mark without a link to the order LV goes.
  ZRLV* offer = m_t.project.AddAnyLV(LvKind::Angebot, "AN");
  TabledNuPos* marked = Nu(Source("03", 1, 0, offer), 10, offer);
  marked->SetReLeAgNtPos(true);
  ASSERT_TRUE(marked->IstReLeAgNtPos());
  Calc();

  ZRAuftragsLvUpdateHelper helper(m_unit);
  ASSERT_TRUE(helper.Prepare()) << helper.m_meldungsId;
  const std::vector<ZRLVPosItem*> referenced = helper.GetReferencedItems();
  ASSERT_EQ(referenced.size(), 1u);
  EXPECT_EQ(referenced[0], s1);
  EXPECT_FALSE(marked->IstReLeAgNtPos());
  EXPECT_TRUE(helper.GetVergabevolumenFor(s2).GetValue().IsEmpty());
}

}  // namespace award_auftrags_update_test
