// The order LV as a kind: registration, initial state and copies, flags,
// stored columns and aggregates, the hooks of load, save and delete by
// project type, calculation modes, relation tables and option defaults.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "calc/ZRLVCalculations.h"
#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVUmlage.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRKDAB.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "positions/ZRLVPosition.h"

namespace order_lv_test {

namespace {

using korvel::test::LvProject;
using korvel::test::OptionScope;
using korvel::test::ReloadById;
using korvel::test::RoundTrip;
using korvel::test::RoundTripOptions;

// An order LV that records the steps of supplements, lineage and journal.
class RecordingOrder : public ZRLVAuftrag {
 public:
  // Names of the steps in the order they were called. Most overrides here only record and answer
  // success, so tests can compare whole sequences without a real journal entry being written.
  std::vector<std::string> calls;
  std::vector<ZRPersistent*> deleted;
  // Filled by a test and handed out by the two getters below as the lineage of the LV.
  ZRPtrArray<ZRPersistent*> woher, wohin;
  int mustRecalc = 0;
  void InitSpurDicts() override { calls.push_back("InitSpurDicts"); }
  int ReadKDAB() override {
    calls.push_back("ReadKDAB");
    return 1;
  }
  int WriteDelToKDAB(ZRPersistent* item) override {
    // The entry depends on whether the journal is open at the moment of the call, so comparing the
    // names also proves that it was opened in time.
    calls.push_back(GetKDAB() ? "Del" : "Del without journal");
    deleted.push_back(item);
    return 1;
  }
  int WriteChangesToKDAB(ZRLVItem*, int) override {
    calls.push_back(GetKDAB() ? "Changes" : "Changes without journal");
    return 1;
  }
  // Replaces the caller's array instead of appending to it.
  void GetWoherSpurItems(ZRPtrArray<ZRPersistent*>& items) override { items = woher; }
  void GetWohinSpurItems(ZRPtrArray<ZRPersistent*>& items) override { items = wohin; }
  // Unlike the journal steps, this one is passed on to the base class after counting, so
  // recalculation still works as usual.
  void MustRecalc(void* source, unsigned id, void* data) override {
    ++mustRecalc;
    ZRLVAuftrag::MustRecalc(source, id, data);
  }
};

class OrderLv : public ::testing::Test {
 protected:
  OrderLv() {
    m_lv = m_project.Adopt(new ZRLVAuftrag);
    m_lv->SetName("AU");
  }
  // Reads the LV from the file over a new connection, so the answer shows what was stored and not
  // what is still in memory. The connection is kept in m_second to outlive the call; another call
  // replaces it, so don't go on using an LV from an earlier one. Null when the object is no order
  // LV.
  ZRLVAuftrag* Reopen(const ZRPObjId& id) {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    return dynamic_cast<ZRLVAuftrag*>(m_second->LoadObject(id));
  }

  OptionScope m_options;
  LvProject m_project;
  ZRLVAuftrag* m_lv = nullptr;
  std::unique_ptr<ZRDatabase> m_second;
};

// Pins the class numbers and the category's ids, then applies one check of the initial state to
// both a new LV and a duplicate.
TEST_F(OrderLv, IsRegisteredWithItsCategoryAndStartsInItsInitialState) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVAuftrag");
  ASSERT_EQ(rc, ZRLVAuftrag::GetThisClass());
  EXPECT_EQ(theClassManager.GetNumber("ZRLVAuftrag"), 4680);
  EXPECT_EQ(theClassManager.GetNumber("ZRLVKartDaten"), 5233);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLVKartDaten"), "ZRPrjItem");
  EXPECT_EQ(theClassManager.GetNumber("ZRLVSpur"), 16211);
  EXPECT_EQ(theClassManager.GetNumber("ZRLVNachtragItem"), 13843);
  ZRBOCategory& category = ZRLVAuftrag::Category();
  EXPECT_EQ(ZRBOCategory::Find(rc), &category);
  EXPECT_EQ(category.GetNameId(), 4684u);
  EXPECT_EQ(category.GetShortNameId(), 4688u);
  EXPECT_EQ(category.GetFlags(), 4120u);
  EXPECT_EQ(category.GetCommandIds(), (std::vector<unsigned>{4492, 4495, 4413}));
  EXPECT_TRUE(category.GetOptionIds().empty());
  korvel::host::SetResourceString(18098, "AU");
  EXPECT_EQ(m_lv->GetShortType(), "AU");
  EXPECT_EQ(m_lv->GetLvType(), 3);

  // Used for the new LV and for the copy, because a copy must start like a new LV and not take
  // over modes, filter or cost kind cards.
  auto check = [](ZRLVAuftrag& lv) {
    EXPECT_EQ(lv.GetMengenTyp(), 1);
    EXPECT_EQ(lv.GetKostenTyp(), 5);
    EXPECT_EQ(lv.GetCalculationMode(), 0);
    EXPECT_EQ(lv.GetGlobalCalculationMode(), 0u);
    EXPECT_EQ(lv.GetNachtragInterface(), nullptr);
    EXPECT_EQ(lv.GetZRNachtragDataFilter(), nullptr);
    EXPECT_EQ(lv.GetKDAB(), nullptr);
    EXPECT_EQ(lv.GetNuAeRef(), nullptr);
    EXPECT_EQ(lv.GetKartenWerteDict()->GetCount(), 0);
  };
  check(*m_lv);
  // The data filter does not exist before InitBO, as the check above has just shown.
  m_lv->InitBO();
  EXPECT_NE(m_lv->GetZRNachtragDataFilter(), nullptr);
  // From here on the original differs from the initial state in both modes, the filter and its
  // cards. Anything Dup carried over would fail the check on the copy.
  m_lv->SetGlobalCalculationMode(1);
  m_lv->SetCalculationMode(2);
  m_lv->GetKartenWerteDict();
  m_lv->AddKartDaten(new ZRLVKartDaten);
  std::unique_ptr<ZRModelObject> dup(m_lv->Dup());
  auto* copy = dynamic_cast<ZRLVAuftrag*>(dup.get());
  ASSERT_NE(copy, nullptr);
  check(*copy);
  // The options-changed action of the copy does nothing and goes with it.
  theActionPool.ExecuteActionsFor(nullptr, 2433, 0, nullptr);
}

TEST_F(OrderLv, FlagStatesOfTheOrder) {
  // Runs one past each end of the valid range 0 to 56. Six ids inside it are holes: 21 answers 2
  // and is valid, 22 answers 0 and is not.
  for (int id = -1; id <= 57; ++id) {
    const bool off = id == 22 || id == 23 || id == 27 || id == 39 || id == 49 || id == 52 || id < 0 || id > 56;
    EXPECT_EQ(m_lv->GetFlagState(id), off ? 0 : 2) << id;
    EXPECT_EQ(m_lv->IsValidFlagState(id), !off) << id;
  }
}

TEST_F(OrderLv, ColumnsAndAggregatesComeBackOverANewConnection) {
  ZRDatabase* db = m_project.GetDatabase();
  auto* unit = new ZRVergabeEinheit;
  unit->SetKurzBez("AE 1");
  db->GetNewObjectId(unit);
  unit->IncrRefCounter();
  // The LV stores only a reference to the unit, so the unit itself must be in the file for the
  // reopened LV to find it.
  db->Save(unit);
  m_lv->SetNuAeRef(unit);
  // Setting the same unit again must not mark the LV as modified, so the flag is cleared in
  // between.
  m_lv->SetModified(0);
  m_lv->SetNuAeRef(unit);
  EXPECT_FALSE(m_lv->IsModified());
  m_lv->SetMehrMinderOption(5);
  m_lv->SetErgProzMehrMinder(ZRNumber(10));
  m_lv->SetWgnProzMehrMinder(ZRNumber(3));
  m_lv->SetGKProzMehrMinder(ZRNumber(8));
  auto* supplement = new ZRLVNachtragItem;
  supplement->SetLfdNr("N1");
  m_lv->GetNachtragAggr().Add(supplement);
  auto* spur = new ZRLVSpur;
  spur->SetWohinSCC(true);
  m_lv->GetSpurAggr().Add(spur);
  auto* bez = new ZRLVPosVWLvBezMapObj;
  m_lv->GetVWLvBezAggr().Add(bez);
  auto* costs = new ZRKostenstruktur;
  m_project.AdoptBO(costs);
  auto* k = new ZRKostenart;
  k->SetKey("LOHN");
  costs->AddKostenart(k);
  // The card refers to this cost kind, which therefore has to be stored as well.
  db->Save(k);
  auto* card = new ZRLVKartDaten(k);
  card->SetGskProzent(ZRNumber(4.5));
  m_lv->AddKartDaten(card);
  ASSERT_EQ(db->Save(m_lv), 1);

  ZRLVAuftrag* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetNuAeRef(), nullptr);
  EXPECT_EQ(back->GetNuAeRef()->GetKurzBez(), "AE 1");
  EXPECT_EQ(back->GetMehrMinderOption(), 5);
  EXPECT_DOUBLE_EQ(back->GetErgProzMehrMinder().GetRawValue(), 10);
  EXPECT_DOUBLE_EQ(back->GetWgnProzMehrMinder().GetRawValue(), 3);
  EXPECT_DOUBLE_EQ(back->GetGKProzMehrMinder().GetRawValue(), 8);
  EXPECT_EQ(back->GetNachtragAggr().GetCount(), 1);
  EXPECT_EQ(back->GetSpurAggr().GetCount(), 1);
  EXPECT_EQ(back->GetVWLvBezAggr().GetCount(), 1);
  ASSERT_EQ(back->GetKartenWerteDict()->GetCount(), 1);
  EXPECT_DOUBLE_EQ(back->GetKartenWerteDict()->GetValueAt(0)->GetGskProzent().GetRawValue(), 4.5);

  RoundTripOptions options;
  options.keep = {"LVREF", "LEISTREF", "KOSTREF"};
  // An empty answer means that the lineage record came back without a difference.
  EXPECT_EQ(RoundTrip(spur, m_lv, ReloadById(), options), "");
  unit->Delete();
}

// Both setters write to the same dictionary, so it holds two records before the save. B's only
// factor is empty, so the save removes its record from memory as well as from the file, and A's
// 1.1 remains.
TEST_F(OrderLv, SaveDropsEmptyAwardFactorRecords) {
  auto* costs = new ZRKostenstruktur;
  m_project.AdoptBO(costs);
  auto* a = new ZRKostenart;
  a->SetKey("A");
  auto* b = new ZRKostenart;
  b->SetKey("B");
  costs->AddKostenart(a);
  costs->AddKostenart(b);
  ZRDatabase* db = m_project.GetDatabase();
  db->Save(a);
  db->Save(b);
  m_lv->SetKSIVVergabeFaktor(a, ZRNumber(1.1));
  m_lv->SetKSIVGrenzwertFaktor(b, ZRNumber());
  ASSERT_EQ(m_lv->GetKSIVVergabeFaktorDict()->GetCount(), 2);
  ASSERT_EQ(db->Save(m_lv), 1);
  EXPECT_EQ(m_lv->GetKSIVVergabeFaktorDict()->GetCount(), 1);
  ZRLVAuftrag* back = Reopen(m_lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetKSIVVergabeFaktorDict()->GetCount(), 1);
}

// Which steps of the change journal a save, a load and a deletion take, by
// the type of the project.
TEST_F(OrderLv, JournalStepsFollowTheProjectType) {
  struct Case {
    int type;
    std::vector<std::string> save;
    std::vector<std::string> load;
  };
  // Type 0 keeps no journal. Types 1 and 2 read it before they write their changes, while type 3
  // writes without reading. On load, types 1 to 3 prepare the lineage dictionaries before they
  // read the journal.
  for (const Case& c : {Case{0, {}, {}}, Case{1, {"ReadKDAB", "Changes"}, {"InitSpurDicts", "ReadKDAB"}},
                        Case{2, {"ReadKDAB", "Changes"}, {"InitSpurDicts", "ReadKDAB"}},
                        Case{3, {"Changes"}, {"InitSpurDicts", "ReadKDAB"}}}) {
    SCOPED_TRACE(c.type);
    LvProject project;
    project.GetDatabase()->SetTypeFlag(c.type);
    auto* lv = project.Adopt(new RecordingOrder);
    // Touches the tree before the list is cleared, so steps taken by this first access are not
    // counted as part of the save.
    lv->GetLVItemTree();
    lv->calls.clear();
    // The counter runs on across projects, so only its difference says how often this save opened
    // the journal.
    const int opened = ZRKDAB::OpenCount();
    ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
    EXPECT_EQ(lv->calls, c.save);
    EXPECT_EQ(ZRKDAB::OpenCount() - opened, c.type == 0 ? 0 : 1);
    // The journal is open only during the save and must be closed again afterwards.
    EXPECT_EQ(lv->GetKDAB(), nullptr);

    lv->ClearAggre();
    lv->calls.clear();
    lv->mustRecalc = 0;
    EXPECT_EQ(lv->LoadLVTree(false), 1);
    EXPECT_EQ(lv->calls, c.load);
    // Loading must not ask for a recalculation.
    EXPECT_EQ(lv->mustRecalc, 0);
  }
}

TEST_F(OrderLv, AnItemThatLeftTheTreeGetsADeletionEntryAndLosesItsLineage) {
  // The fixture's project is of type 0 and has no journal, so this test needs one of its own.
  LvProject project;
  project.GetDatabase()->SetTypeFlag(3);
  auto* lv = project.Adopt(new RecordingOrder);
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
  // The position has to be stored first; only then is its leaving the tree a deletion the next
  // save must record.
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
  tree->DeleteItemWithChildren(pos, false);
  lv->calls.clear();
  ASSERT_EQ(project.GetDatabase()->Save(lv), 1);
  // The deletion is written before the changes, and both find the journal open.
  EXPECT_EQ(lv->calls, (std::vector<std::string>{"Del", "Changes"}));
}

// Other invoices are the root's total in the sum category and quantity type,
// number only; an LV of another kind has none.
TEST_F(OrderLv, OtherInvoicesAreTheRootsTotal) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ASSERT_NE(tree->GetRootItem(), nullptr);
  auto* pos = new ZRLVPosition;
  tree->AddChild(tree->GetRootItem(), pos);
  for (unsigned char qt : {1, 5}) {
    const ZRExtendedNumber root = tree->GetRootItem()->GetGesamtPreis(0x100, qt);
    const ZRNumber answer = m_lv->GetGesamtpreisSonstigeRechnungen(0x100, qt);
    // Emptiness is compared first because an empty number has no value worth comparing.
    EXPECT_EQ(answer.IsEmpty(), root.IsEmpty());
    if (!root.IsEmpty()) {
      EXPECT_EQ(answer.GetRawValue(), root.GetRawValue());
    }
  }
  ZRLV plain;
  EXPECT_TRUE(plain.GetGesamtpreisSonstigeRechnungen(0x100, 1).IsEmpty());
  EXPECT_FALSE(m_lv->IsValidOz("01.10"));
}

// The where-from items come first. b is in both lists but gets a single entry, so {a, b} and {b,
// c} give a, b, c.
TEST_F(OrderLv, DeletionAsksWhereFromItemsThenWhereToItemsWithoutOne) {
  LvProject project;
  project.GetDatabase()->SetTypeFlag(2);
  auto* lv = project.Adopt(new RecordingOrder);
  ZRLVAuftrag a, b, c;
  lv->woher.Add(&a);
  lv->woher.Add(&b);
  lv->wohin.Add(&b);
  lv->wohin.Add(&c);
  lv->BeforeDelete();
  EXPECT_EQ(lv->deleted, (std::vector<ZRPersistent*>{&a, &b, &c}));
  EXPECT_EQ(lv->GetKDAB(), nullptr);

  ZRString reason = "unchanged";
  // The answer turns to 0 only once the LV is the category's current object and its project flags
  // have been reset under project type 2. The reason text is left alone in either case.
  EXPECT_EQ(lv->IsDeleteAllowed(reason), 1);
  ZRLVAuftrag::Category().SetCurrentBO(lv);
  lv->ResetProjektFlags();
  EXPECT_EQ(lv->IsDeleteAllowed(reason), 0);
  EXPECT_EQ(reason, "unchanged");
  m_lv->ResetProjektFlags();
  ZRLVAuftrag::Category().SetCurrentBO(m_lv);
  EXPECT_EQ(m_lv->IsDeleteAllowed(reason), 1);  // a project of type 0
  // The category outlives this test's LVs, so it must not keep pointing to one of them.
  ZRLVAuftrag::Category().SetCurrentBO(nullptr);
}

TEST_F(OrderLv, CalculationModes) {
  korvel::host::SetResourceString(21564, "Soll");
  korvel::host::SetResourceString(21565, "Vergabe");
  korvel::host::SetResourceString(21563, "Sonst");
  EXPECT_EQ(m_lv->GetNameOfCalculationMode(0), "Soll");
  EXPECT_EQ(m_lv->GetNameOfCalculationMode(1), "Vergabe");
  // Mode 2 and unknown modes such as 7 share one name, although only modes 0 and 1 are counted and
  // listed.
  EXPECT_EQ(m_lv->GetNameOfCalculationMode(2), "Sonst");
  EXPECT_EQ(m_lv->GetNameOfCalculationMode(7), "Sonst");
  EXPECT_EQ(m_lv->GetNumOfCalculationModes(), 2);
  const ZRSColl<unsigned int>* all = m_lv->GetAllCalculationModes();
  ASSERT_EQ(all->GetSize(), 2);
  EXPECT_EQ(all->GetAt(0), 0u);
  EXPECT_EQ(all->GetAt(1), 1u);

  // The list ends with -1 and depends on the global mode: 0, 1 in global mode 0, and just 2 in
  // global mode 1. It is therefore fetched again after the switch below.
  const int* modes = m_lv->GetGlobalCalculationModes();
  EXPECT_EQ(modes[0], 0);
  EXPECT_EQ(modes[1], 1);
  EXPECT_EQ(modes[2], -1);
  // A refused mode leaves the current one in place.
  EXPECT_FALSE(m_lv->SetGlobalCalculationMode(2));
  EXPECT_EQ(m_lv->GetGlobalCalculationMode(), 0u);
  // In global mode 0 the default follows the cost type: 3 gives mode 1, 5 gives mode 0. In global
  // mode 1 the default stays at 2 even with cost type 3.
  m_lv->SetKostenTyp(3);
  m_lv->SetCalculationModeDefault();
  EXPECT_EQ(m_lv->GetCalculationMode(), 1);
  m_lv->SetKostenTyp(5);
  m_lv->SetCalculationModeDefault();
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
  ASSERT_TRUE(m_lv->SetGlobalCalculationMode(1));
  modes = m_lv->GetGlobalCalculationModes();
  EXPECT_EQ(modes[0], 2);
  EXPECT_EQ(modes[1], -1);
  m_lv->SetCalculationMode(2);
  m_lv->SetKostenTyp(3);
  m_lv->SetCalculationModeDefault();
  EXPECT_EQ(m_lv->GetCalculationMode(), 2);
  m_lv->SetGlobalCalculationModeDefault();
  EXPECT_EQ(m_lv->GetGlobalCalculationMode(), 0u);
}

// The order LV's strategy and the category switches of option 16064.
TEST_F(OrderLv, OptionBitsSwitchTheTotalsOfThePositionCategories) {
  auto* calc = dynamic_cast<ZRAuftragsLVCalculations*>(m_lv->GetLVCalculations());
  ASSERT_NE(calc, nullptr);
  // Whether every key of the category carries the total bit (table 0
  // costs, 1 quantities, 2 prices of type 0, 3 prices of type 4).
  auto has = [&](int table, long category) {
    const ZRLVRelationTable& t = table == 0   ? calc->GetRelationTableKosten()
                                 : table == 1 ? calc->GetRelationTableMengen()
                                 : table == 2 ? calc->GetRelationTablePreise()
                                              : calc->GetRelationTablePreiseMengenTyp4();
    bool any = false;
    for (int i = 0; i < t.GetCount(); ++i) {
      if (!(t.GetValueAt(i) & category)) continue;
      any = true;
      if (!(t.GetValueAt(i) & 1)) return false;
    }
    return any;
  };
  // 0x12 is 0x10 plus 0x2. Dropping 0x10 further down takes category 0x400 out of the cost and
  // quantity totals, while 0x80 stays in the cost totals through 0x2.
  m_lv->SetAuLVOption(0x12);
  // Applies the option to the relation tables, so it has to follow each change before they are
  // read.
  m_lv->UpdateDueToOption();
  for (int category : {0x80, 0x4, 0x400}) {
    EXPECT_TRUE(has(0, category)) << category;
    EXPECT_TRUE(has(1, category)) << category;
    EXPECT_FALSE(has(2, category)) << category;
    EXPECT_FALSE(has(3, category)) << category;
  }
  m_lv->SetAuLVOption(0x2);
  m_lv->UpdateDueToOption();
  EXPECT_TRUE(has(0, 0x80));
  EXPECT_FALSE(has(0, 0x400));
  EXPECT_FALSE(has(1, 0x400));
}

TEST_F(OrderLv, OptionDefaults) {
  m_options.Set(16064, "18");
  m_options.Set(22181, "6");
  m_options.Set(23830, "2");
  struct Case {
    // Fields are separated by tabs. The second to fourth give the three percentages; the first
    // reaches none of the values checked here.
    const char* text;
    double erg, wgn, gk;  // -1: left as it was, -2: empty
  };
  // A missing field leaves its percentage alone, while a field that is empty or does not start as
  // a number empties it. "10\tx\t2,5\t" therefore gives empty, 2.5 with a decimal comma, and
  // empty. In the last case "9\" still reads as 9.
  for (const Case& c : {Case{"10\t5\t3\t8", 5, 3, 8}, Case{"10", -1, -1, -1}, Case{"10\t7", 7, -1, -1},
                        Case{"10\tx\t2,5\t", -2, 2.5, -2}, Case{"10\t\\x\t1\t9\\", -2, 1, 9}}) {
    SCOPED_TRACE(c.text);
    m_options.Set(22184, c.text);
    // 99 occurs in no case text, so finding it afterwards proves that the percentage was not
    // touched.
    m_lv->SetErgProzMehrMinder(ZRNumber(99));
    m_lv->SetWgnProzMehrMinder(ZRNumber(99));
    m_lv->SetGKProzMehrMinder(ZRNumber(99));
    m_lv->SetModified(0);
    m_lv->SetAllOptionsToDefault();
    EXPECT_EQ(m_lv->GetAuLVOption(), 18);
    // The 6 comes from option 22181, not from the 10 that opens the text.
    EXPECT_EQ(m_lv->GetMehrMinderOption(), 6);
    EXPECT_EQ(m_lv->GetLVGrunddaten()->GetRechnungInputMethod(), 2);
    auto expect = [](const ZRNumber& n, double v) {
      if (v == -1) EXPECT_DOUBLE_EQ(n.GetRawValue(), 99);
      else if (v == -2) EXPECT_TRUE(n.IsEmpty());
      else EXPECT_DOUBLE_EQ(n.GetRawValue(), v);
    };
    expect(m_lv->GetErgProzMehrMinder(), c.erg);
    expect(m_lv->GetWgnProzMehrMinder(), c.wgn);
    expect(m_lv->GetGKProzMehrMinder(), c.gk);
  }
  m_lv->SetModified(0);
  m_lv->SetMehrMinderOption(6);
  // After the last case this percentage is empty, so setting empty over empty must also count as
  // no change.
  m_lv->SetErgProzMehrMinder(m_lv->GetErgProzMehrMinder());
  EXPECT_FALSE(m_lv->IsModified());
}

}  // namespace

}  // namespace order_lv_test
