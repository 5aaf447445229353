// The award data of the subcontractor LV on its way to the file and back:
// the trees built from the flat aggregates on load, the aggregates set from
// the trees on save, the guard against a sudden loss of bidders, emptying
// and re-initialising the LV.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeKAS.h"
#include "common/NuFixture.h"
#include "common/ScopedSwitch.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMessages.h"

namespace subcontract_nu_award_data_test {

using namespace korvel::test;

namespace {

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

// Opens a second database object on the project's file, so what a test loads through it comes from
// the stored rows and not from the objects the project still holds in memory.
std::unique_ptr<ZRDatabase> Reopen(LvProject& project) { return ZRDatabase::Open(project.GetPath().string()); }

// One number read from the file behind the library's back.
long long Count(LvProject& project, const std::string& sql) {
  sqlite3* db = nullptr;
  // Stays -1 when opening, preparing or stepping fails, so a query that did not run can't be taken
  // for a count of zero.
  long long n = -1;
  if (sqlite3_open_v2(project.GetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  // Runs after a failed open too, because SQLite usually hands out a handle even then; closing a
  // null handle does nothing.
  sqlite3_close(db);
  return n;
}

// Returns void because ASSERT_EQ leaves the function with a plain return; a failure there ends
// this helper but not the calling test.
void Exec(LvProject& project, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(project.GetPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  // On success the error pointer stays null, so the message streams an empty text instead, and
  // sqlite3_free accepts the null.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The LV's award units in tree order.
std::vector<ZRVergabeEinheit*> Units(ZRLVNachUnternehmer* lv) {
  // A tree without a root gives an empty list. Children of another type are left out, so the size
  // counts award units only.
  std::vector<ZRVergabeEinheit*> out;
  ZRPersistentNode* root = lv->GetVergabeTree()->GetRoot();
  for (long i = 0; root && i < root->GetNumChilds(); ++i)
    if (auto* unit = dynamic_cast<ZRVergabeEinheit*>(root->GetChildAt(i))) out.push_back(unit);
  return out;
}

// The names of the bidders below the unit's bidder root, in their order.
std::vector<std::string> BidderNames(ZRVergabeEinheit* unit) {
  std::vector<std::string> out;
  // A null unit or a unit without bidders gives an empty list, so the caller's comparison fails in
  // the ordinary way instead of crashing.
  ZRVergabeBieter* root = unit ? unit->GetVergabeBieter() : nullptr;
  for (long i = 0; root && i < root->GetNumChilds(); ++i)
    if (auto* b = dynamic_cast<ZRVergabeBieter*>(root->GetChildAt(i))) out.push_back(b->GetBieterName());
  return out;
}

// Ten subcontractor items below g2, kept by the LV's item aggregate.
std::vector<ZRLVNUGroup*> AddItems(NuLv& nu, int count) {
  // The number of items comes from the count parameter. Each item is entered twice: in the tree,
  // which gives it its place below g2, and in the LV's flat item aggregate.
  std::vector<ZRLVNUGroup*> items;
  ZRLVItemTree* tree = nu.lv->GetLVItemTree();
  for (int i = 0; i < count; ++i) {
    auto* item = new ZRLVNUGroup;
    tree->AddChild(nu.g2, item);
    nu.lv->GetLeistItemAggr().Add(item);
    items.push_back(item);
  }
  return items;
}

// Scripted answers of the user and the questions asked.
class Questions {
 public:
  // Installs a sink that records each message and answers it with the fixed value. The destructor
  // puts the previous sink back, so the answers hold only for this object's scope.
  explicit Questions(int answer) : m_answer(answer) {
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      asked.push_back(m);
      return m_answer;
    });
  }
  ~Questions() { SetMessageSink(m_previous); }
  // The sink holds this object's address. A copy would restore the previous sink a second time,
  // while messages still went to the first object.
  Questions(const Questions&) = delete;
  Questions& operator=(const Questions&) = delete;
  std::vector<ZRUserMessage> asked;

 private:
  int m_answer;
  ZRMessageSink m_previous;
};

// A subcontractor LV whose links to its sources and remarks the test watches.
class WatchedNuLv : public ZRLVNachUnternehmer {
  ZR_DECLARE_DYNCREATE(WatchedNuLv)
 public:
  std::vector<ZRLV*> sources;
  std::vector<ZRLV*> unlinked;
  std::vector<ZRLVItem*> remarked;
  // The source LVs come from the vector the test fills, so no real references between LVs are
  // needed.
  int GetAnzRefLVs() override { return static_cast<int>(sources.size()); }
  ZRLV* GetRefLV(int i) override { return sources[static_cast<std::size_t>(i)]; }
  // Only records the call and does not pass it to the base class, so the order of the calls can be
  // compared and the source LVs stay as they are.
  void RemoveAllNuRefsToSrcLV(ZRLV* lv) override { unlinked.push_back(lv); }
  void SetRefKas(ZRLVItem* item, bool clear, bool detach) override {
    // Only calls with both flags set are recorded; a call with another combination does nothing
    // here.
    if (clear && detach) remarked.push_back(item);
  }
};
ZR_IMPLEMENT_DYNCREATE(WatchedNuLv, ZRLVNachUnternehmer, 62231)

}  // namespace

TEST(NuAwardData, TreesOfUnitsBiddersLinksAndApproachesComeBackThroughTheLv) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 3);
  RealAward b = AddRealAward(nu, "AE2", 3);
  // The second unit is the active one, so a load that simply took the first unit would fail the
  // check of GetActiveVergabeEinheit.
  b.unit->SetActive(1);
  // Each unit gets a different reference category, so a mix-up between units or between categories
  // shows after the load.
  a.unit->SetIdealBezug(1);
  b.unit->SetMaximaBezug(1);
  // Cost-type links of the first unit: a root with two entries.
  auto* kasRoot = new ZRVergabeKASRoot;
  a.unit->SetVergabeKAS(kasRoot);
  // Only the root is put into the aggregate by hand. Its two children are not, yet the count after
  // the save must include them.
  nu.lv->GetVergabeKASAggr().Add(kasRoot);
  for (int i = 0; i < 2; ++i) kasRoot->AddChildNode(new ZRVergabeKAS);
  // Approaches on ten items: each item a price per bidder of both units.
  std::vector<ZRLVNUGroup*> items = AddItems(nu, 10);
  for (std::size_t i = 0; i < items.size(); ++i)
    for (const RealAward* award : {&a, &b})
      for (std::size_t j = 0; j < award->bidders.size(); ++j) {
        ZRVergabeAnsatz* approach = nullptr;
        ASSERT_EQ(items[i]->CreateVergabeAnsatz(award->unit, award->bidders[j], approach), 1);
        // Each combination gets its own price: item 3 with the second bidder (j = 1) has 310 in
        // the first unit and 310.5 in the second. An approach attached to the wrong item, bidder
        // or unit is therefore noticed.
        approach->SetBieterPreis(Eur(static_cast<double>(100 * i + 10 * j) + (award == &b ? 0.5 : 0)));
        approach->SetNuKennzeichen(j == 2 ? 4 : 0);
      }
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  // One root and its two entries make 3.
  EXPECT_EQ(nu.lv->GetVergabeKASAggr().GetCount(), 3);
  // Two units, each with a bidder root and three bidders, make 2 * 4 = 8.
  EXPECT_EQ(nu.lv->GetVergabeBieterAggr().GetCount(), 8);
  const ZRPObjId lvId = nu.lv->GetObjId();
  std::vector<ZRPObjId> itemIds;
  // Collected only after the save, since a new item has no id before it.
  for (ZRLVNUGroup* item : items) itemIds.push_back(item->GetObjId());

  auto db = Reopen(project);
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
  ASSERT_NE(lv, nullptr);
  // Asking for the item tree is what builds the award trees. After LoadObject alone,
  // IsLoadedVergabeTrees still answers 0, so a test that needs units or bidders has to make this
  // call first.
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  EXPECT_EQ(lv->IsLoadedVergabeTrees(), 1);
  std::vector<ZRVergabeEinheit*> units = Units(lv);
  ASSERT_EQ(units.size(), 2u);  // no default unit beside them
  EXPECT_EQ(units[0]->GetKurzBez(), "AE1");
  EXPECT_EQ(units[1]->GetKurzBez(), "AE2");
  EXPECT_EQ(lv->GetActiveVergabeEinheit(), units[1]);
  for (ZRVergabeEinheit* unit : units) {
    EXPECT_EQ(BidderNames(unit), (std::vector<std::string>{"B1", "B2", "B3"}));
    auto* root = dynamic_cast<ZRVergabeBieterRoot*>(unit->GetVergabeBieter());
    ASSERT_NE(root, nullptr);
    // The link back from the bidder root to its unit must be restored too, not only the one from
    // the unit down.
    EXPECT_EQ(root->GetVergabeEinheit(), unit);
  }
  // The reference categories reach the computed bidders.
  EXPECT_EQ(units[0]->GetIdealBieter()->IsBezug(), 1);
  EXPECT_EQ(units[0]->GetMaximaBieter()->IsBezug(), 0);
  EXPECT_EQ(units[1]->GetMaximaBieter()->IsBezug(), 1);
  ASSERT_NE(units[0]->GetVergabeKAS(), nullptr);
  EXPECT_EQ(units[0]->GetVergabeKAS()->GetNumChilds(), 2);
  // The second unit never got a cost-type root, and the load must not invent one.
  EXPECT_EQ(units[1]->GetVergabeKAS(), nullptr);

  for (std::size_t i = 0; i < itemIds.size(); ++i) {
    auto* item = dynamic_cast<ZRLVNUGroup*>(db->LoadObject(itemIds[i]));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->NuGetVergabeAnsatz(), nullptr) << i;
    for (std::size_t u = 0; u < units.size(); ++u) {
      ZRVergabeBieter* root = units[u]->GetVergabeBieter();
      for (long j = 0; j < root->GetNumChilds(); ++j) {
        auto* bidder = dynamic_cast<ZRVergabeBieter*>(root->GetChildAt(static_cast<int>(j)));
        ZRVergabeAnsatz* parent = nullptr;
        // Looked up with the reloaded unit and bidder, so it only succeeds if the approach's
        // references were resolved to these very objects.
        ZRVergabeAnsatz* approach = item->GetVergabeAnsatz(units[u], bidder, parent);
        ASSERT_NE(approach, nullptr) << i << " " << u << " " << j;
        // Whole numbers and halves are exact in a double, so the comparison needs no tolerance.
        EXPECT_EQ(approach->GetBieterPreis().GetValue().ToDouble(),
                  static_cast<double>(100 * i + 10 * static_cast<std::size_t>(j)) + (u == 1 ? 0.5 : 0));
        EXPECT_EQ(approach->GetNuKennzeichen(), j == 2 ? 4 : 0);
      }
    }
  }
}

TEST(NuAwardData, ChildrenLoadInChildNumberOrderAndEqualNumbersInReverseRowOrder) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 3);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  const ZRPObjId lvId = nu.lv->GetObjId();
  // Limits the updates to the bidders directly below the unit's bidder root; the root's own row
  // keeps its child number.
  const std::string ofRoot = " WHERE PARENTREF = x'" + korvel::pid::Hex(a.award->GetObjId()) + "'";

  struct Case {
    const char* numbers;  // the update of the three bidders' child numbers
    std::vector<std::string> order;
  };
  // Starting from 0, 1, 2 the first case gives 2, 1, 0 and so the reverse order. In the second all
  // are equal, and the later row comes first. The third gives 0, 10, 20, which shows that gaps
  // don't matter.
  for (const Case& c : {Case{"CHILDNUM = 2 - CHILDNUM", {"B3", "B2", "B1"}},
                        Case{"CHILDNUM = 0", {"B3", "B2", "B1"}},
                        Case{"CHILDNUM = CHILDNUM * 10", {"B1", "B2", "B3"}}}) {
    SCOPED_TRACE(c.numbers);
    // All cases work on the same file, so the numbers are first set back from the bidder numbers:
    // 1, 2, 3 become 0, 1, 2.
    Exec(project, "UPDATE VERGBIETER SET CHILDNUM = BIETERNR - 1" + ofRoot);
    Exec(project, std::string("UPDATE VERGBIETER SET ") + c.numbers + ofRoot);
    auto db = Reopen(project);
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
    ASSERT_NE(lv, nullptr);
    // Called for its effect only: it builds the trees that Units reads.
    lv->GetLVItemTree();
    std::vector<ZRVergabeEinheit*> units = Units(lv);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(BidderNames(units[0]), c.order);
  }
}

TEST(NuAwardData, ANodeSavedBeforeItsTreeIsBuiltKeepsItsParent) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 2);
  std::vector<ZRLVNUGroup*> items = AddItems(nu, 1);
  ZRVergabeAnsatz* approach = nullptr;
  ASSERT_EQ(items[0]->CreateVergabeAnsatz(a.unit, a.bidders[1], approach), 1);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  const ZRPObjId lvId = nu.lv->GetObjId(), approachId = approach->GetObjId(), itemId = items[0]->GetObjId();
  {
    // The rows read plainly, one changed and saved: no tree was built.
    auto db = Reopen(project);
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
    ASSERT_NE(lv, nullptr);
    std::vector<ZRVergabeAnsatz*> rows;
    // Reads the flat aggregate without asking for the item tree, so the nodes have no parent in
    // memory. The save must then keep the parent reference that was read from the row.
    lv->GetVergabeAnsatzAggr().GetAll(rows);
    std::vector<ZRVergabeBieter*> bidders;
    lv->GetVergabeBieterAggr().GetAll(bidders);
    // One approach takes three rows: the item's root, the node of the unit and the bidder's
    // approach below it.
    ASSERT_EQ(rows.size(), 3u);
    for (ZRVergabeAnsatz* row : rows) row->SetBemerkung("gelesen");
    for (ZRVergabeBieter* bidder : bidders) bidder->SetBemerkung("gelesen");
    ASSERT_TRUE(db->Save(lv));
  }
  auto db = Reopen(project);
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
  ASSERT_NE(lv, nullptr);
  lv->GetLVItemTree();
  auto* item = dynamic_cast<ZRLVNUGroup*>(db->LoadObject(itemId));
  ASSERT_NE(item, nullptr);
  std::vector<ZRVergabeEinheit*> units = Units(lv);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(BidderNames(units[0]), (std::vector<std::string>{"B1", "B2"}));
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* back = item->GetVergabeAnsatz(units[0], units[0]->GetVergabeBieter()->GetChildAt(1) ?
      dynamic_cast<ZRVergabeBieter*>(units[0]->GetVergabeBieter()->GetChildAt(1)) : nullptr, parent);
  ASSERT_NE(back, nullptr);
  // The same id proves that the stored approach was found at its old place and not replaced by a
  // new one.
  EXPECT_TRUE(korvel::pid::Equal(back->GetObjId(), approachId));
  EXPECT_EQ(back->GetBemerkung(), "gelesen");
}

TEST(NuAwardData, TheFirstLoadOfANewLvMakesOneActiveDefaultUnit) {
  // Here the host supplies the short name; the next test clears the host's texts and expects the
  // same name from the library.
  korvel::host::SetResourceString(8358, "AE");
  LvProject project;
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(project.AddAnyLV(LvKind::NachUnternehmer, "Rohbau"));
  ASSERT_NE(lv, nullptr);
  lv->GetLVItemTree();
  std::vector<ZRVergabeEinheit*> units = Units(lv);
  ASSERT_EQ(units.size(), 1u);
  // The long name is taken from the name the LV was created with.
  EXPECT_EQ(units[0]->GetBez(), "Rohbau");
  EXPECT_EQ(units[0]->GetKurzBez(), "AE");
  EXPECT_EQ(units[0]->IsActive(), 1);
  EXPECT_EQ(lv->GetActiveVergabeEinheit(), units[0]);
  ASSERT_TRUE(project.GetDatabase()->Save(lv));
  const ZRPObjId lvId = lv->GetObjId();
  korvel::host::ClearResourceStrings();

  // The stored unit is the one unit of the next load.
  auto db = Reopen(project);
  auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
  ASSERT_NE(back, nullptr);
  back->GetLVItemTree();
  std::vector<ZRVergabeEinheit*> again = Units(back);
  // The default unit is made only when none is stored; otherwise each load would add another.
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]->GetKurzBez(), "AE");
  EXPECT_EQ(back->GetActiveVergabeEinheit(), again[0]);
}

// Without a text of the host's, the first unit is named by the library's
// own text, and no text is reported missing.
TEST(NuAwardData, TheDefaultUnitIsNamedWithoutTheHostsTexts) {
  korvel::host::ClearResourceStrings();
  std::vector<std::string> boxes;
  auto previous = korvel::host::SetMessageBoxHook([&](const korvel::host::MessageBoxRequest& r) {
    // Only messages about something not found are collected; any other box is just answered with
    // OK.
    if (r.text.find("not found") != std::string::npos) boxes.push_back(r.text);
    return korvel::host::IDOK;
  });
  // Puts the previous hook back on every way out of the test, also when an ASSERT returns early.
  // The hook would otherwise keep references to locals that are gone.
  struct Restore {
    korvel::host::MessageBoxHook& hook;
    ~Restore() { korvel::host::SetMessageBoxHook(hook); }
  } restore{previous};
  LvProject project;
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(project.AddAnyLV(LvKind::NachUnternehmer, "Rohbau"));
  ASSERT_NE(lv, nullptr);
  lv->GetLVItemTree();
  std::vector<ZRVergabeEinheit*> units = Units(lv);
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0]->GetKurzBez(), "AE");
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST(NuAwardData, SavingLeavesUnloadedTreesAndADeletedLvOnlyDropsItsLinks) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  AddRealAward(nu, "AE1", 2);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  const ZRPObjId lvId = nu.lv->GetObjId();

  {
    // Trees never loaded: the save keeps every stored bidder.
    auto db = Reopen(project);
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
    ASSERT_NE(lv, nullptr);
    // Loading the LV object does not build the award trees, so the following save has no tree from
    // which it could fill the aggregates.
    EXPECT_EQ(lv->IsLoadedVergabeTrees(), 0);
    lv->SetName("renamed");
    ASSERT_TRUE(db->Save(lv));
    EXPECT_EQ(lv->IsLoadedVergabeTrees(), 0);
  }
  // The bidder root and its two bidders.
  EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGBIETER"), 3);

  auto* deleted = project.Adopt(new WatchedNuLv);
  // Builds the trees, which gives this new LV a default unit. There is thus award data that
  // BeforeSave could prepare if it did not stop at the deleted mark.
  deleted->GetLVItemTree();
  ZRLV* s1 = project.AddSpyLV(LvKind::Angebot, "S1");
  ZRLV* s2 = project.AddSpyLV(LvKind::Auftrag, "S2");
  deleted->sources = {s1, s2};
  ASSERT_EQ(Units(deleted).size(), 1u);
  // Cleared first, so that a modified mark found after BeforeSave could not stem from the set-up.
  deleted->SetModified(0);
  deleted->SetDeleted(1);
  deleted->BeforeSave();
  EXPECT_EQ(deleted->unlinked, (std::vector<ZRLV*>{s1, s2}));
  // Nothing else ran: the award data was not prepared, the LV is not marked.
  EXPECT_FALSE(deleted->IsModified());
}

TEST(NuAwardData, AnApproachTreeTakenFromItsItemLeavesTheFileWithTheNextSave) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 2);
  std::vector<ZRLVNUGroup*> items = AddItems(nu, 2);
  for (ZRLVNUGroup* item : items) {
    ZRVergabeAnsatz* approach = nullptr;
    ASSERT_EQ(item->CreateVergabeAnsatz(a.unit, a.bidders[0], approach), 1);
  }
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  // Two items with three rows each: root, unit node and bidder's approach.
  EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGANSATZ"), 6);
  // The new item had no id: it got one before its root named it.
  EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGANSATZ WHERE LVITEMREF = x'" +
                               korvel::pid::Hex(items[1]->GetObjId()) + "'"),
            1);

  // Takes the whole approach tree from the item, not just one price. The three rows leave the
  // aggregate and the file with the next save.
  items[0]->SetVergabeAnsatz(nullptr);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  EXPECT_EQ(nu.lv->GetVergabeAnsatzAggr().GetCount(), 3);
  EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGANSATZ"), 3);
}

TEST(NuAwardData, TheGuardAsksBeforeALossOfBiddersIsSaved) {
  struct Case {
    bool switchOn;
    const char* version;
    int answer;
    bool asked;
    bool saved;
  };
  // The question comes with the switch on or with the version text ending in "-Entw". Only IDYES
  // lets the save go on; IDNO and IDCANCEL both refuse it. In the last case neither condition
  // holds, so the loss is saved unasked although the scripted answer would be no.
  for (const Case& c : {Case{true, "", korvel::host::IDYES, true, true},
                        Case{true, "", korvel::host::IDNO, true, false},
                        Case{false, "Version 7.0-Entw", korvel::host::IDCANCEL, true, false},
                        Case{false, "Version 7.0-Entw", korvel::host::IDYES, true, true},
                        Case{false, "Version 7.1", korvel::host::IDNO, false, true}}) {
    SCOPED_TRACE(std::string(c.switchOn ? "switch " : "") + c.version + " " + std::to_string(c.answer));
    LvProject project;
    NuLv nu = MakeNuLv(project, 0, 0);
    std::vector<RealAward> awards;
    for (const char* name : {"AE1", "AE2", "AE3"}) awards.push_back(AddRealAward(nu, name, 3));
    ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
    // Three units with a bidder root and three bidders each: 3 * 4 = 12. The guard's message
    // counts the roots as well.
    ASSERT_EQ(Count(project, "SELECT COUNT(*) FROM VERGBIETER"), 12);

    ScopedSwitch dornvale("WithDornvaleSpecials", c.switchOn);
    theConfiguration.SetORVEXVersion(c.version);
    Questions questions(c.answer);
    // Read before the removal, so that the bidder is not used afterwards.
    const std::string lost = korvel::pid::Hex(awards[1].bidders[2]->GetObjId());
    awards[1].award->RemoveChildNode(awards[1].bidders[2], 1);
    awards[0].unit->SetBez("changed");
    bool refused = false;
    try {
      // A refusal reaches the caller as an exception, not as a return value; the flag records
      // which way the save ended.
      project.GetDatabase()->Save(nu.lv);
    } catch (const ZRDbException& e) {
      refused = true;
      EXPECT_EQ(e.GetMessage(), "Das BO wurde nicht gespeichert!");
      EXPECT_EQ(e.GetCode(), -1);
    }
    // Reset before the checks, because a failing ASSERT leaves the test and the global
    // configuration would carry the version into later tests.
    theConfiguration.SetORVEXVersion("");
    EXPECT_EQ(refused, !c.saved);
    ASSERT_EQ(questions.asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      const ZRUserMessage& m = questions.asked[0];
      EXPECT_EQ(m.severity, 3);
      EXPECT_EQ(m.messageId, 7611u);
      EXPECT_EQ(m.buttons, static_cast<unsigned>(korvel::host::MB_YESNOCANCEL));
      EXPECT_NE(m.text.find("den 3 AEs zugeordneten Bieter von 12 auf 11 um 1 Bieter"), std::string::npos) << m.text;
    }
    // A refused save leaves the file as it was.
    EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGBIETER"), c.saved ? 11 : 12);
    EXPECT_EQ(Count(project, "SELECT COUNT(*) FROM VERGBIETER WHERE OBJID = x'" + lost + "'"), c.saved ? 0 : 1);
    // A refused save must leave the aggregate in memory complete as well, with the removed bidder
    // still counted.
    EXPECT_EQ(nu.lv->GetVergabeBieterAggr().GetCount(), c.saved ? 11 : 12);
  }
}

TEST(NuAwardData, ClearAggreUnlinksTheTreesAndTheNextLoadBuildsThemAgain) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 2);
  auto* kasRoot = new ZRVergabeKASRoot;
  a.unit->SetVergabeKAS(kasRoot);
  nu.lv->GetVergabeKASAggr().Add(kasRoot);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));

  nu.lv->ClearAggre();
  EXPECT_EQ(nu.lv->IsLoadedVergabeTrees(), 0);
  EXPECT_EQ(nu.lv->GetVergabeTree()->GetRoot(), nullptr);
  // The unit and bidder root objects outlive ClearAggre; only the links between them are cut,
  // which is why the test may still use its pointers.
  EXPECT_EQ(a.unit->GetVergabeBieter(), nullptr);
  EXPECT_EQ(a.unit->GetVergabeKAS(), nullptr);
  EXPECT_EQ(a.award->GetNumChilds(), 0);

  nu.lv->GetLVItemTree();
  EXPECT_EQ(nu.lv->IsLoadedVergabeTrees(), 1);
  std::vector<ZRVergabeEinheit*> units = Units(nu.lv);
  ASSERT_EQ(units.size(), 1u);
  // Compared by pointer: the load links the objects already in memory again and makes no second
  // copies of them.
  EXPECT_EQ(units[0], a.unit);
  EXPECT_EQ(a.unit->GetVergabeBieter(), a.award);
  EXPECT_EQ(a.unit->GetVergabeKAS(), kasRoot);
  EXPECT_EQ(BidderNames(a.unit), (std::vector<std::string>{"B1", "B2"}));
}

TEST(NuAwardData, ReInitializeTouchesTheItemsOnlyWhileTheTreesAreLoaded) {
  LvProject project;
  auto* lv = project.Adopt(new WatchedNuLv);
  // Also loads the award trees, without which the first ReInitialize would pass the items by.
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* group = new ZRLVNUGroup;
  tree->AddChild(tree->GetRootItem(), group);
  lv->GetLeistItemAggr().Add(group);
  auto* plain = new ZRLVNUGroup;
  tree->AddChild(group, plain);
  lv->GetLeistItemAggr().Add(plain);
  // Only the group gets this state bit. The item below it stays without, so the check can tell
  // whether ReInitialize chooses by the bit or takes every item.
  group->SetStateBits(8, true);
  lv->ReInitialize();
  EXPECT_EQ(lv->remarked, (std::vector<ZRLVItem*>{group}));
  EXPECT_EQ(lv->IsLoadedVergabeTrees(), 0);
  lv->remarked.clear();
  // The first call left the trees unloaded, so this one must not touch the group again although
  // its state bit was never cleared here.
  lv->ReInitialize();
  EXPECT_TRUE(lv->remarked.empty());
}

}  // namespace subcontract_nu_award_data_test
