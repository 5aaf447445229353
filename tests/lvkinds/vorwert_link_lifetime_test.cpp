// Links of offer positions to the positions of their previous-value LV when
// that LV's items go: a deletion saved, the LV read again (Reload), the LV
// let go of and opened anew; then the offer's calculation, its save and a
// reopen over a new connection. The evaluation rows of the previous values
// over the same trials, and the quantity of a previous value that several
// positions refer to across their calculation.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/DamagedRows.h"
#include "common/LvFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRLVExGeraete.h"
#include "evaluation/ZRLVExVw.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVVWGeraeteAuswItem.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lvkinds_vorwert_link_lifetime_test {

using namespace korvel::test;

// The LV quantity as a plain double (empty: -1).
double Quantity(ZRLVLeistungsItem* item) {
  const ZRNumber q = ZRNumber(item->GetLVMenge());
  return q.IsEmpty() ? -1 : q.ToDouble();
}

double UnitPrice(ZRLVLeistungsItem* item) {
  const ZRNumber p = ZRNumber(item->GetEinheitsPreis(1, 0));
  return p.IsEmpty() ? 0 : p.ToDouble();
}

// A previous-value LV "V" with group 7 and the positions 7.1 (LV quantity 2,
// 1.5 h LOHN per unit) and 7.2 (LV quantity 3, 2 h), and an offer "A" with
// group 01 and the positions 01.20 -> 7.1 and 01.40 -> 7.2, all saved.
class VorwertLinkLifetime : public ::testing::Test {
 protected:
  // The kinds of the referring LV and of its previous-value LV.
  virtual LvKind OfferKind() const { return LvKind::Angebot; }
  virtual LvKind VorwertKind() const { return LvKind::Vorwert; }
  void SetUp() override {
    SetCostResourceStrings();
    ZRDatabase* db = m_project.GetDatabase();
    m_costs = new ZRKostenstruktur;
    m_costs->SetName("KS");
    m_project.AdoptBO(m_costs);
    m_lohn = new ZRKostenart;
    m_lohn->IncrRefCounter();
    m_lohn->SetKey("LOHN");
    m_lohn->SetArt(ZRKostenart::KIND_STUNDEN);
    m_lohn->SetKosten(ZRCurrencyNumber(ZRNumber(40), "EUR"));
    m_costs->AddKostenart(m_lohn);
    ASSERT_EQ(db->Save(m_lohn), 1);
    ASSERT_EQ(db->Save(m_costs), 1);

    m_vw = m_project.AddAnyLV(VorwertKind(), "V");
    m_vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ZRLVItem* g7 = Add<ZRLVGroup>(m_vw, Root(m_vw), "7");
    m_v1 = Add<ZRLVPosition>(m_vw, g7, "7.1");
    m_v1->SetLVMenge(ZRFormulaNumber(ZRNumber(2)), 1);
    LineOn(m_v1, 1.5);
    m_v2 = Add<ZRLVPosition>(m_vw, g7, "7.2");
    m_v2->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 1);
    LineOn(m_v2, 2);

    m_offer = m_project.AddAnyLV(OfferKind(), "A");
    m_offer->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ASSERT_TRUE(m_offer->GetLVGrunddaten()->AddVorwert(m_vw));
    m_group = Add<ZRLVGroup>(m_offer, Root(m_offer), "01");
    m_a20 = Add<ZRLVPosition>(m_offer, m_group, "01.20");
    m_a20->SetLVMenge(ZRFormulaNumber(ZRNumber(5)), 1);
    m_a20->SetVorwertPtr(m_v1, 1);
    // 01.20 was made from 7.1 too (the item it came from, of another LV).
    m_a20->SetOrgLeistItem(m_v1);
    m_a40 = Add<ZRLVPosition>(m_offer, m_group, "01.40");
    m_a40->SetLVMenge(ZRFormulaNumber(ZRNumber(4)), 1);
    m_a40->SetVorwertPtr(m_v2, 1);
    ASSERT_TRUE(m_a20->IsVorwertReferenced());
    ASSERT_EQ(db->Save(m_vw), 1);
    ASSERT_EQ(db->Save(m_offer), 1);
    m_ids = {m_v1->GetObjId(), m_v2->GetObjId(), m_a20->GetObjId(), m_a40->GetObjId()};

    m_oldSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m.text);
      return 1;
    });
    m_oldHook = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  }
  void TearDown() override {
    SetMessageSink(m_oldSink);
    korvel::host::SetMessageBoxHook(m_oldHook);
    m_lohn->Delete();
    theCurrencyConversionManager.Reset();
  }

  static ZRLVItem* Root(ZRLV* lv) { return ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()); }
  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent, const char* oz) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    item->SetOrdnungsZahl(oz);
    return item;
  }
  void LineOn(ZRLVLeistungsItem* item, double hours) {
    auto* root = new ZRLVKostenAnsatzRoot;
    item->SetKostenAnsatzTree(root);
    root->SetPosition(item);
    auto* line = new ZRLVKostenAnsatzItem;
    line->SetKostenArt(m_lohn, 0);
    root->AddChild(line);
    line->SetMenge(ZRNumber(hours), 0);
  }
  void Calculate() { m_offer->MustRecalc(m_offer, 5701, nullptr); }
  // The messages that tell a previous value gone.
  int GoneTold() const {
    int n = 0;
    for (const std::string& m : m_messages) n += m.find("VWLSTREF") != std::string::npos ? 1 : 0;
    return n;
  }
  ZRLVPosition* Find(ZRDatabase* db, const ZRPObjId& id) { return dynamic_cast<ZRLVPosition*>(db->LookUp(id)); }

  // The offer read over a new connection and calculated: the previous value
  // of each position (its OZ, "-" for none), the stored key of 01.20 and the
  // unit prices.
  struct Reopened {
    std::string oz20, oz40;
    bool key20IsV1 = false;
    bool org20IsV1 = false;
    double price20 = -1, price40 = -1;
  };
  Reopened Reopen() {
    Reopened r;
    auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* offer = dynamic_cast<ZRLV*>(db->LoadObject(m_offer->GetObjId()));
    EXPECT_NE(offer, nullptr);
    if (!offer) return r;
    offer->GetLVItemTree();
    offer->MustRecalc(offer, 5701, nullptr);
    ZRLVPosition* a20 = Find(db.get(), m_ids[2]);
    ZRLVPosition* a40 = Find(db.get(), m_ids[3]);
    EXPECT_NE(a20, nullptr);
    EXPECT_NE(a40, nullptr);
    if (!a20 || !a40) return r;
    r.oz20 = a20->GetVorwert() ? std::string(a20->GetVorwert()->GetOrdnungsZahl()) : "-";
    r.oz40 = a40->GetVorwert() ? std::string(a40->GetVorwert()->GetOrdnungsZahl()) : "-";
    const std::map<std::string, std::string> rows = TableRows(m_project.GetPath().string(), "LVLEIST");
    std::string v1;
    for (const auto& [id, row] : rows)
      if (row.find("OZ=3:7.1;") != std::string::npos) v1 = id;
    for (const auto& [id, row] : rows)
      if (row.find("OZ=3:01.20;") != std::string::npos) {
        r.key20IsV1 = !v1.empty() && row.find("VWLSTREF=" + v1 + ";") != std::string::npos;
        r.org20IsV1 = !v1.empty() && row.find("ORGPOSREF=" + v1 + ";") != std::string::npos;
      }
    r.price20 = UnitPrice(a20);
    r.price40 = UnitPrice(a40);
    return r;
  }

  LvProject m_project;
  ZRKostenstruktur* m_costs = nullptr;
  // The body of the test of the LV read again, for each pair of kinds.
  void ReadAgain();
  ZRKostenart* m_lohn = nullptr;
  ZRLV* m_vw = nullptr;
  ZRLV* m_offer = nullptr;
  ZRLVPosition* m_v1 = nullptr;
  ZRLVPosition* m_v2 = nullptr;
  ZRLVItem* m_group = nullptr;
  ZRLVPosition* m_a20 = nullptr;
  ZRLVPosition* m_a40 = nullptr;
  // 7.1, 7.2, 01.20, 01.40
  std::vector<ZRPObjId> m_ids;
  ZRMessageSink m_oldSink;
  korvel::host::MessageBoxHook m_oldHook;
  std::vector<std::string> m_messages;
};

TEST_F(VorwertLinkLifetime, ASavedDeletionLeavesThePositionWithoutPreviousValueToldOnceAndKeepsItsKey) {
  Calculate();
  const double price40 = UnitPrice(m_a40);
  ASSERT_DOUBLE_EQ(UnitPrice(m_a20), 60);
  ASSERT_DOUBLE_EQ(price40, 80);

  ASSERT_EQ(m_vw->DeleteItemWithChildren(m_v1), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_vw), 1);
  ASSERT_EQ(m_project.GetDatabase()->LookUp(m_ids[0]), nullptr);

  Calculate();
  EXPECT_EQ(m_a20->GetVorwert(), nullptr);
  EXPECT_EQ(m_a20->GetOrgLeistItem(), nullptr);
  EXPECT_DOUBLE_EQ(UnitPrice(m_a20), 0);
  EXPECT_EQ(m_a40->GetVorwert(), m_v2);
  EXPECT_DOUBLE_EQ(UnitPrice(m_a40), price40);
  Calculate();
  EXPECT_EQ(GoneTold(), 1);

  // The save keeps the key of the position that is gone; the reopened offer
  // answers none for it and calculates the same.
  m_a20->SetKurzText("ohne Vorwert");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_offer), 1);
  const std::string storedKey = [&] {
    for (const auto& [id, row] : TableRows(m_project.GetPath().string(), "LVLEIST"))
      if (row.find("OZ=3:01.20;") != std::string::npos) return row.substr(row.find("VWLSTREF="));
    return std::string();
  }();
  EXPECT_EQ(storedKey.find("VWLSTREF=<null>"), std::string::npos);
  m_messages.clear();
  const Reopened r = Reopen();
  EXPECT_EQ(r.oz20, "-");
  EXPECT_EQ(r.oz40, "7.2");
  EXPECT_DOUBLE_EQ(r.price20, 0);
  EXPECT_DOUBLE_EQ(r.price40, price40);
  EXPECT_EQ(GoneTold(), 1);

  // Taking the gone previous value away drops its key.
  m_a20->SetModified(0);
  m_a20->SetVorwertPtr(nullptr, 1);
  EXPECT_FALSE(m_a20->HasVorwertKeyOnly());
  EXPECT_TRUE(m_a20->IsModified());
}

// The same with an SF LV and its SF component LV.
class SFComponentLinkLifetime : public VorwertLinkLifetime {
 protected:
  LvKind OfferKind() const override { return LvKind::SFLV; }
  LvKind VorwertKind() const override { return LvKind::SFLVComp; }
};

// The previous-value LV read again (Reload), or let go of by the project and
// opened anew: the offer's links find the items read anew by their keys; the
// calculation and the stored references are those of the first run.
TEST_F(VorwertLinkLifetime, LinksFindThePositionsOfAPreviousValueLvReadAgainOrOpenedAnew) { ReadAgain(); }

TEST_F(SFComponentLinkLifetime, LinksFindThePositionsOfAComponentLvReadAgainOrOpenedAnew) { ReadAgain(); }

TEST_F(SFComponentLinkLifetime, ASavedDeletionLeavesTheSFPositionWithoutComponent) {
  Calculate();
  ASSERT_DOUBLE_EQ(UnitPrice(m_a20), 60);
  ASSERT_EQ(m_vw->DeleteItemWithChildren(m_v1), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_vw), 1);
  Calculate();
  EXPECT_EQ(m_a20->GetVorwert(), nullptr);
  EXPECT_DOUBLE_EQ(UnitPrice(m_a20), 0);
  EXPECT_DOUBLE_EQ(UnitPrice(m_a40), 80);
  EXPECT_EQ(GoneTold(), 1);
}

void VorwertLinkLifetime::ReadAgain() {
  for (const char* how : {"Reload", "released and opened anew"}) {
    SCOPED_TRACE(how);
    Calculate();
    const double price20 = UnitPrice(m_a20), price40 = UnitPrice(m_a40);
    ASSERT_DOUBLE_EQ(price20, 60);
    ZRDatabase* db = m_project.GetDatabase();
    if (std::string(how) == "Reload") {
      ASSERT_EQ(db->Reload(m_vw), 1);
    } else {
      const ZRPObjId vwId = m_vw->GetObjId();
      m_project.GetProject()->RemoveBO(m_vw);
      ASSERT_EQ(db->LookUp(vwId), nullptr);
      ASSERT_EQ(db->LookUp(m_ids[0]), nullptr);
      m_vw = nullptr;
    }
    ZRLVLeistungsItem* v1 = m_a20->GetVorwert();
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1, db->LookUp(m_ids[0]));
    EXPECT_EQ(v1->GetOrdnungsZahl(), "7.1");
    EXPECT_EQ(m_a40->GetVorwertOz(), "7.2");
    m_vw = v1->GetLv(0);
    ASSERT_NE(m_vw, nullptr);
    EXPECT_EQ(m_vw->GetName(), "V");
    m_v1 = dynamic_cast<ZRLVPosition*>(v1);
    m_v2 = Find(db, m_ids[1]);
    EXPECT_EQ(m_a40->GetVorwert(), m_v2);
    EXPECT_EQ(m_a20->GetOrgLeistItem(), m_v1);
    Calculate();
    EXPECT_DOUBLE_EQ(UnitPrice(m_a20), price20);
    EXPECT_DOUBLE_EQ(UnitPrice(m_a40), price40);
    EXPECT_DOUBLE_EQ(Quantity(m_v1), 2);
    EXPECT_EQ(GoneTold(), 0);

    m_a20->SetKurzText(how);
    m_a40->SetKurzText(how);
    ASSERT_EQ(db->Save(m_offer), 1);
    const Reopened r = Reopen();
    EXPECT_EQ(r.oz20, "7.1");
    EXPECT_EQ(r.oz40, "7.2");
    EXPECT_TRUE(r.key20IsV1);
    EXPECT_TRUE(r.org20IsV1);
    EXPECT_DOUBLE_EQ(r.price20, price20);
    EXPECT_DOUBLE_EQ(r.price40, price40);
  }
}

// The rows of the previous-value evaluation of the offer answer the OZ of
// their positions after the previous-value LV was read again; after a saved
// deletion the row of the deleted position answers none.
TEST_F(VorwertLinkLifetime, EvaluationRowsFollowTheirPositionsAcrossAReloadAndADeletion) {
  Calculate();
  ZRLVExVw ex(dynamic_cast<ZRLVLeistungsItem*>(Root(m_offer)));
  ex.CreateAuswertungsItemArray();
  const auto ozs = [&ex] {
    std::vector<std::string> out;
    for (ZRModelObject* o : *ex.GetAuswertungsItemArray())
      out.push_back(std::string(static_cast<ZRvorwertItem*>(o)->GetOrdnungsZahl()) + ":" +
                    std::to_string(static_cast<ZRvorwertItem*>(o)->GetTyp()));
    return out;
  };
  const std::vector<std::string> made = ozs();
  ASSERT_EQ(made, (std::vector<std::string>{"7.1:0", ":1", "7.2:0", ":1"}));

  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Reload(m_vw), 1);
  EXPECT_EQ(ozs(), made);

  // The rows' items are those of the tree read anew.
  m_vw->GetLVItemTree();
  m_v1 = Find(db, m_ids[0]);
  EXPECT_EQ(static_cast<ZRvorwertItem*>(ex.GetAuswertungsItemArray()->GetAt(0))->GetItemPtr(), m_v1);
  ASSERT_NE(m_v1, nullptr);
  ASSERT_NE(m_v1->GetLv(0), nullptr);
  ASSERT_EQ(m_vw->DeleteItemWithChildren(m_v1), 1);
  ASSERT_EQ(db->Save(m_vw), 1);
  EXPECT_EQ(ozs(), (std::vector<std::string>{":0", ":1", "7.2:0", ":1"}));
}

// The rows of the equipment evaluation of the previous-value LV point at its
// positions and their base-data records: after the LV was read again, or let
// go of and opened anew, they answer the values of the ones read anew; after
// a saved deletion of a position its rows answer none.
TEST_F(VorwertLinkLifetime, EquipmentRowsFollowTheirPositionsAndRecordsAcrossAReloadAReleaseAndADeletion) {
  ZRDatabase* db = m_project.GetDatabase();
  const auto equip = [](ZRLVPosition* pos, int number, const char* mark, double value, double pieces) {
    auto* record = new ZRLVBasisdatenIpd;
    record->SetOz(ZRNumber(number));
    record->SetMenge(ZRFormulaNumber(ZRNumber(value)));
    record->SetPosRef(pos);
    pos->AddToBasisDatenIpd(record);
    record->SetKennzeichen(mark);
    record->SetAnzahlGeraete(ZRNumber(pieces));
  };
  m_v1->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(10)));
  equip(m_v1, 1, "N", 5, 4);
  equip(m_v1, 2, "U1", 12, 2);
  m_v2->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(1)));
  equip(m_v2, 1, "N", 100, 3);
  ASSERT_EQ(db->Save(m_vw), 1);

  ZRLVExGeraete ex(dynamic_cast<ZRLVLeistungsItem*>(Root(m_vw)));
  ex.CreateAuswertungsItemArray();
  const auto rows = [&ex] {
    std::vector<std::string> out;
    for (ZRModelObject* o : *ex.GetAuswertungsItemArray()) {
      auto* row = static_cast<ZRLVVWGeraeteAuswItem*>(o);
      const ZRNumber total = row->GetGesamtwert().GetValue();
      const ZRNumber amount = row->GetGesamtMenge();
      out.push_back(std::string(row->GetOZ()) + ":" + std::to_string(row->GetType()) + ":" +
                    std::string(row->GetKennzeichenBD()) + ":" + std::to_string(total.IsEmpty() ? -1 : total.ToDouble()) +
                    ":" + std::to_string(amount.IsEmpty() ? -1 : amount.ToDouble()));
    }
    return out;
  };
  const std::vector<std::string> made = rows();
  ASSERT_EQ(made.size(), 5u);
  ASSERT_EQ(made[0], "7.1:0:N:20.000000:10.000000");
  ASSERT_EQ(made[1], ":1:U1:24.000000:-1.000000");
  ASSERT_EQ(made[2], "7.2:0:N:300.000000:1.000000");

  for (const char* how : {"Reload", "released and opened anew"}) {
    SCOPED_TRACE(how);
    if (std::string(how) == "Reload") {
      ASSERT_EQ(db->Reload(m_vw), 1);
    } else {
      m_project.GetProject()->RemoveBO(m_vw);
      ASSERT_EQ(db->LookUp(m_ids[0]), nullptr);
      m_vw = nullptr;
    }
    EXPECT_EQ(rows(), made);
    auto* first = static_cast<ZRLVVWGeraeteAuswItem*>(ex.GetAuswertungsItemArray()->GetAt(0));
    ASSERT_NE(first->GetItem(), nullptr);
    m_vw = first->GetItem()->GetLv(0);
    ASSERT_NE(m_vw, nullptr);
    m_vw->GetLVItemTree();
    m_v1 = Find(db, m_ids[0]);
    ASSERT_NE(m_v1, nullptr);
    EXPECT_EQ(first->GetItem(), m_v1);
    ASSERT_NE(first->GetRecord(), nullptr);
    EXPECT_EQ(first->GetRecord()->GetPosRef(), m_v1);
  }

  // A number of pieces set through a row reaches the record read anew.
  auto* first = static_cast<ZRLVVWGeraeteAuswItem*>(ex.GetAuswertungsItemArray()->GetAt(0));
  first->SetAnzahl(ZRNumber(6));
  EXPECT_EQ(first->GetGesamtwert().GetValue(), ZRNumber(30));

  ASSERT_EQ(m_vw->DeleteItemWithChildren(m_v1), 1);
  ASSERT_EQ(db->Save(m_vw), 1);
  const std::vector<std::string> after = rows();
  EXPECT_EQ(after[0], ":0::-1.000000:-1.000000");
  EXPECT_EQ(after[1], ":1::-1.000000:-1.000000");
  EXPECT_EQ(after[2], made[2]);
}

// An internal position of the previous value deleted and saved while the
// previous value stays: the mirror of the referring position lets go of it
// and is built anew; the referrer calculates as a position linked to the
// previous value as it now stands.
TEST_F(VorwertLinkLifetime, AnInternalPositionOfThePreviousValueDeletedAndSavedLeavesTheMirrorBuiltAnew) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVItemTree* tree = m_vw->GetLVItemTree();
  ZRLVInternPosition* inner[2] = {new ZRLVInternPosition, new ZRLVInternPosition};
  const double hours[2] = {1, 3};
  for (int i = 0; i < 2; ++i) {
    tree->AddChild(m_v1, inner[i]);
    m_vw->GetLeistItemAggr().Add(inner[i]);
    inner[i]->SetOrdnungsZahl(i == 0 ? "7.1.1" : "7.1.2");
    inner[i]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 1);
    LineOn(inner[i], hours[i]);
  }
  ASSERT_EQ(db->Save(m_vw), 1);
  // 01.20 takes 7.1 anew, so that its mirror shows both internal positions.
  m_a20->SetVorwertPtr(nullptr, 1);
  m_a20->SetVorwertPtr(m_v1, 1);
  ASSERT_NE(m_a20->GetComponentContainer(), nullptr);
  ASSERT_EQ(m_a20->GetComponentContainer()->ZRNode::GetNumChilds(), 2);
  Calculate();
  const double both = UnitPrice(m_a20);

  ASSERT_EQ(m_vw->DeleteItemWithChildren(inner[1]), 1);
  ASSERT_EQ(db->Save(m_vw), 1);
  Calculate();
  ZRLVComponentContainerRoot* mirror = m_a20->GetComponentContainer();
  ASSERT_NE(mirror, nullptr);
  ASSERT_EQ(mirror->ZRNode::GetNumChilds(), 1);
  auto* part = dynamic_cast<ZRLVComponentContainer*>(mirror->ZRNode::GetChildAt(0));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetComponentItem(), inner[0]);
  EXPECT_EQ(m_a20->GetVorwert(), m_v1);

  // A position linked to 7.1 only now calculates the same.
  ZRLVPosition* a30 = Add<ZRLVPosition>(m_offer, m_group, "01.30");
  a30->SetLVMenge(ZRFormulaNumber(ZRNumber(5)), 1);
  a30->SetVorwertPtr(m_v1, 1);
  Calculate();
  EXPECT_DOUBLE_EQ(UnitPrice(m_a20), UnitPrice(a30));
  EXPECT_NE(UnitPrice(m_a20), both);
  EXPECT_EQ(GoneTold(), 0);
}

// Two positions of the offer on 7.1: the offer's calculation leaves 7.1's LV
// quantity as it was, in memory and in the file, and marks nothing.
TEST_F(VorwertLinkLifetime, APreviousValueOfTwoPositionsKeepsItsQuantityThroughTheirCalculation) {
  ZRLVPosition* a30 = Add<ZRLVPosition>(m_offer, m_group, "01.30");
  a30->SetLVMenge(ZRFormulaNumber(ZRNumber(7)), 1);
  a30->SetVorwertPtr(m_v1, 1);
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_offer), 1);
  const std::map<std::string, std::string> before = TableRows(m_project.GetPath().string(), "LVLEIST");

  Calculate();
  EXPECT_DOUBLE_EQ(Quantity(m_v1), 2);
  EXPECT_DOUBLE_EQ(Quantity(m_v2), 3);
  EXPECT_FALSE(m_v1->IsModified());
  EXPECT_FALSE(m_vw->IsModified());
  // Both referrers take 7.1's values per unit.
  EXPECT_DOUBLE_EQ(UnitPrice(m_a20), 60);
  EXPECT_DOUBLE_EQ(UnitPrice(a30), 60);

  // A save that writes 7.1's row stores the quantity it had.
  m_v1->SetModified(1);
  m_v2->SetModified(1);
  ASSERT_EQ(db->Save(m_vw), 1);
  const std::map<std::string, std::string> after = TableRows(m_project.GetPath().string(), "LVLEIST");
  EXPECT_EQ(after, before);

  auto other = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* vw = dynamic_cast<ZRLV*>(other->LoadObject(m_vw->GetObjId()));
  ASSERT_NE(vw, nullptr);
  vw->GetLVItemTree();
  auto* v1 = dynamic_cast<ZRLVPosition*>(other->LookUp(m_ids[0]));
  ASSERT_NE(v1, nullptr);
  EXPECT_DOUBLE_EQ(Quantity(v1), 2);
}

}  // namespace lvkinds_vorwert_link_lifetime_test
