// The subcontractor LV object: defaults, registrations, flags, copies,
// events, kind answers, its row with the NU flags and the award approaches,
// and the conversion of LVs stored before the version-5 layout.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "common/ScratchDir.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRScopeExit.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRMessages.h"
#include "reports/ZRNuDokumenteModelPort.h"
#include "subcontract/ZRLVNuSample.h"

namespace subcontract_nu_lv_test {

using namespace korvel::test;

namespace {

// Builds a price in EUR from a plain number.
ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

// A subcontractor LV whose later steps the test watches; stored under its
// own class so that a reopened project makes it again.
class TestNuLv : public ZRLVNachUnternehmer {
  ZR_DECLARE_DYNCREATE(TestNuLv)
 public:
  // Static, because the calls arrive at objects which the database makes or which are already
  // destroyed. The counts run on from test to test, so a test that uses one sets it to zero first.
  static inline int newAeOrders = 0;
  static inline int conversions = 0;
  // Stands in for the real link list, so a test can name source LVs without linking them. The
  // index is not checked and must stay below the size.
  std::vector<ZRLV*> sources;
  std::vector<ZRLV*> unlinked;
  bool plainInterface = false;

  void NewAeOrder(void*, unsigned, void*) override { ++newAeOrders; }
  // The conversion sets its bit, as the real one does.
  bool CheckVersion5(bool, bool) override {
    // Counts first and then sets bit 2. That bit marks the LV as converted, and without it a later
    // InitBO would convert again.
    ++conversions;
    SetNuFlagBits(2, true);
    return true;
  }
  int GetAnzRefLVs() override { return static_cast<int>(sources.size()); }
  ZRLV* GetRefLV(int i) override { return sources[static_cast<std::size_t>(i)]; }
  void RemoveAllNuRefsToSrcLV(ZRLV* lv) override { unlinked.push_back(lv); }
  // Normally leaves the work to the subcontractor LV. With plainInterface set it makes the general
  // LV interface instead, and only if none exists, so that UpdateInterfaceObjects meets a foreign
  // class.
  void CreateInterfaceObjects() override {
    if (!plainInterface) return ZRLVNachUnternehmer::CreateInterfaceObjects();
    if (!m_lvInterface) m_lvInterface = new ZRLVInterface(this);
  }
  // Opens the flag bits to the tests. Bit 1 is the order phase and bit 2 the finished conversion,
  // so a converted LV in the order phase reads 3.
  void SetFlags(int mask, bool on) { SetNuFlagBits(mask, on); }
};
ZR_IMPLEMENT_DYNCREATE(TestNuLv, ZRLVNachUnternehmer, 62221)

std::unique_ptr<ZRDatabase> Reopen(LvProject& project) { return ZRDatabase::Open(project.GetPath().string()); }

// Writes one value into the LV's row behind the library's back.
void WriteColumn(LvProject& project, const char* sql) {
  sqlite3* db = nullptr;
  // A failed assertion here leaves only this helper, not the calling test, which would go on with
  // the unchanged row.
  ASSERT_EQ(sqlite3_open_v2(project.GetPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // The message stays null when the statement succeeds, and sqlite3_free accepts null.
  sqlite3_free(error);
  sqlite3_close(db);
}

TestNuLv* AddTestNuLv(LvProject& project, const char* name = "NU") {
  auto* lv = project.Adopt(new TestNuLv);
  lv->SetName(name);
  // Clears the mark left by adopting and naming, so a later IsModified reflects only what the test
  // itself changes.
  lv->SetModified(0);
  return lv;
}

}  // namespace

TEST(NuLv, ANewLvHasItsDefaultsRegistrationsAndCategory) {
  korvel::host::SetResourceString(18101, "NU-LV");
  ZRLVNachUnternehmer lv;
  // Bit 2 alone: a new LV already has the current layout and begins in the inquiry phase. It
  // therefore never needs the conversion that InitBO runs on old ones.
  EXPECT_EQ(lv.GetNuFlags(), 2);
  EXPECT_EQ(lv.IsAuftragsPhase(), 0);
  EXPECT_EQ(lv.GetMengenTyp(), 0);
  EXPECT_EQ(lv.GetKostenTyp(), 3);
  EXPECT_EQ(lv.IsLoadedVergabeTrees(), 0);
  EXPECT_EQ(lv.GetLvType(), 4);
  EXPECT_EQ(lv.IsNachUnternehmerLV(), 1);
  EXPECT_EQ(lv.GetShortType(), "NU-LV");
  EXPECT_EQ(lv.GetIconId(), 4104u);
  EXPECT_EQ(lv.HasVergabeEinheiten(), 0);
  EXPECT_EQ(lv.GetActiveVergabeEinheit(), nullptr);
  EXPECT_EQ(lv.CanUpdate(), 1);

  struct Reg {
    const char* name;
    const char* base;
    unsigned short number;
  };
  for (const Reg& r : {Reg{"ZRLVNachUnternehmer", "ZRLV", 2415}, Reg{"ZRVergabeAnsatz", "ZRPersistentNode", 2835},
                       Reg{"ZRVergabeAnsatzRoot", "ZRVergabeAnsatz", 2838}, Reg{"ZRLVNUGroup", "ZRLVGroup", 12758}}) {
    SCOPED_TRACE(r.name);
    // The class numbers and base names are compared as fixed values, so renumbering or rebasing a
    // class shows up here.
    EXPECT_EQ(theClassManager.GetNumber(r.name), r.number);
    EXPECT_STREQ(theClassManager.GetBaseClassName(r.name), r.base);
  }
  EXPECT_EQ(lv.GetClassId(), theClassManager.GetClassId("ZRLVNachUnternehmer"));
  ZRBOCategory* category = ZRBOCategory::Find(ZRLVNachUnternehmer::GetThisClass());
  // The lookup by class must return the very object that the static accessor gives, not an equal
  // copy.
  ASSERT_EQ(category, &ZRLVNachUnternehmer::Category());
  EXPECT_EQ(category->GetNameId(), 2416u);
  EXPECT_EQ(category->GetShortNameId(), 2417u);
  EXPECT_EQ(category->GetIconId(), static_cast<unsigned>(-1));
  EXPECT_EQ(category->GetSortKey(), 0u);
  EXPECT_EQ(category->GetFlags(), 4104u);
  EXPECT_TRUE(category->GetCommandIds().empty());
  EXPECT_TRUE(category->GetOptionIds().empty());
}

TEST(NuLv, FlagStatesCalculationAndPorts) {
  ZRLVNachUnternehmer lv;
  // Runs over both ends, -1 and 57, which are off themselves. Inside the range six more ids are
  // off and all others answer 2, and IsValidFlagState must agree with that for each id.
  for (int id = -1; id <= 57; ++id) {
    const bool off = id == -1 || id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49 || id == 57;
    EXPECT_EQ(lv.GetFlagState(id), off ? 0 : 2) << id;
    EXPECT_EQ(lv.IsValidFlagState(id), !off) << id;
  }
  // Every subcontractor LV holds the one shared strategy; asking again makes none.
  ZRLVNachUnternehmer other;
  // Compares addresses, not contents: both LVs must point at the one shared object, also after a
  // second CreateLVCalculations.
  EXPECT_EQ(lv.GetLVCalculationsPtr(), &SharedNULVCalculations());
  EXPECT_EQ(other.GetLVCalculations(), lv.GetLVCalculations());
  lv.CreateLVCalculations();
  EXPECT_EQ(lv.GetLVCalculationsPtr(), &SharedNULVCalculations());

  // The caller owns the port, hence the unique_ptr. The neighbouring id 16379 gives null, so the
  // LV answers only for the port it knows.
  std::unique_ptr<ZRBOModelPort> port(lv.InstanciateModelPort(16378));
  ASSERT_NE(dynamic_cast<ZRNuDokumenteModelPort*>(port.get()), nullptr);
  EXPECT_EQ(port->GetPortId(), 16378u);
  EXPECT_EQ(port->GetBO(), &lv);
  EXPECT_EQ(lv.InstanciateModelPort(16379), nullptr);

  // The interface: none yet, the subcontractor interface, another class.
  EXPECT_EQ(lv.UpdateInterfaceObjects(), 1);
  ASSERT_NE(dynamic_cast<ZRLVNUInterface*>(lv.GetLVInterface()), nullptr);
  EXPECT_EQ(lv.UpdateInterfaceObjects(), 1);
  TestNuLv plain;
  plain.plainInterface = true;
  // Called for its effect: the plain interface must exist before the update is asked. The update
  // then answers 0, because what it finds is not the subcontractor interface.
  plain.GetLVInterface();
  EXPECT_EQ(plain.UpdateInterfaceObjects(), 0);

  // New options make the bidders read theirs anew.
  const auto stamp = ZRVergabeBieter::GetOptionsStamp();
  lv.UpdateOptions();
  // The stamp belongs to the class and not to one bidder. Only the difference matters, not how it
  // is formed.
  EXPECT_NE(ZRVergabeBieter::GetOptionsStamp(), stamp);
}

TEST(NuLv, NewAeOrderReachesEveryLvUntilItGoes) {
  TestNuLv::newAeOrders = 0;
  // Held by unique_ptr so that one LV can be destroyed in the middle of the test.
  auto first = std::make_unique<TestNuLv>();
  auto second = std::make_unique<TestNuLv>();
  int someSource = 0;
  // The source is just some address the LVs know nothing about, and further down it is null. They
  // must hear the action whatever its source.
  theActionPool.ExecuteActionsFor(&someSource, ACTION_NEW_AE_ORDER, 0, nullptr);
  EXPECT_EQ(TestNuLv::newAeOrders, 2);
  // Initialising again keeps one observer per LV.
  first->Initialize();
  theActionPool.ExecuteActionsFor(nullptr, ACTION_NEW_AE_ORDER, 0, nullptr);
  // Two calls from before plus one for each LV. A second observer for the first LV would give 5.
  EXPECT_EQ(TestNuLv::newAeOrders, 4);
  first.reset();  // its observer goes with it
  theActionPool.ExecuteActionsFor(&someSource, ACTION_NEW_AE_ORDER, 0, nullptr);
  // Only the second LV is left, so 4 becomes 5. An observer that outlived its LV would be called
  // on a destroyed object.
  EXPECT_EQ(TestNuLv::newAeOrders, 5);
}

TEST(NuLv, DeletionIsRefusedInTheOrderPhaseOnlyForUnitsWithReLeQuantities) {
  korvel::host::SetResourceString(18864, "NU-Mengen vorhanden");
  LvProject project;
  TestNuLv* lv = AddTestNuLv(project);
  auto* root = new StubEinheitRoot;
  lv->GetVergabeTree()->SetRoot(root);
  auto* unit = new StubEinheit;
  unit->active = true;
  lv->GetVergabeTree()->AddChildNode(root, unit);
  // Set before the first question, so the unit has RE/LE quantities in both phases and only the
  // phase explains the different answers.
  unit->reLe = true;

  ZRString message;
  EXPECT_EQ(lv->IsDeleteAllowed(message), 1);  // inquiry phase
  EXPECT_TRUE(message.empty());
  lv->SetFlags(1, true);
  EXPECT_EQ(lv->IsAuftragsPhase(), 1);
  EXPECT_EQ(lv->IsDeleteAllowed(message), 0);
  EXPECT_EQ(message, "NU-Mengen vorhanden");
  unit->reLe = false;
  // Emptied so that no text from the refusal is left over when the deletion is allowed again.
  message = ZRString();
  EXPECT_EQ(lv->IsDeleteAllowed(message), 1);
}

TEST(NuLv, CopiesStartFreshAndAssignmentTakesNoOwnedObject) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 1);
  ZRVergabeAnsatz* out = nullptr;
  ASSERT_EQ(nu.g1->CreateVergabeAnsatz(nu.units[0], nu.bidders[0][0], out), 1);
  project.GetDatabase()->Save(nu.lv);
  // One root, one unit node and one bidder approach: a single CreateVergabeAnsatz builds the whole
  // branch.
  ASSERT_EQ(nu.lv->GetVergabeAnsatzAggr().GetCount(), 3);
  // Makes the filter, so that there is an owned object which the copies below must not take over.
  nu.lv->InitBO();
  ASSERT_NE(nu.lv->GetZRNachtragDataFilter(), nullptr);

  // Dup hands over a new object, which the unique_ptr owns. It starts like a new LV, with flags 2,
  // no name and no award data.
  std::unique_ptr<ZRLVNachUnternehmer> dup(static_cast<ZRLVNachUnternehmer*>(nu.lv->Dup()));
  EXPECT_EQ(dup->GetNuFlags(), 2);
  EXPECT_EQ(dup->GetVergabeAnsatzAggr().GetCount(), 0);
  EXPECT_EQ(dup->HasVergabeEinheiten(), 0);
  EXPECT_EQ(dup->IsLoadedVergabeTrees(), 0);
  EXPECT_TRUE(dup->GetName().empty());

  // Assignment: the settings and flags, never the filter or the award data.
  TestNuLv target;
  // Brings the target to flags 3, so the 2 expected after the assignment must come from the
  // source.
  target.SetFlags(1, true);
  // The cast selects the assignment of ZRLVNachUnternehmer. The one of TestNuLv hides it and takes
  // only another TestNuLv.
  static_cast<ZRLVNachUnternehmer&>(target) = *nu.lv;
  EXPECT_EQ(target.GetNuFlags(), 2);
  EXPECT_EQ(target.GetZRNachtragDataFilter(), nullptr);
  EXPECT_EQ(target.GetVergabeAnsatzAggr().GetCount(), 0);
  EXPECT_EQ(target.HasVergabeEinheiten(), 0);
}

TEST(NuLv, NuFlagsComeBackAndStrangeStoredValuesReadSafely) {
  LvProject project;
  TestNuLv* lv = AddTestNuLv(project);
  lv->SetFlags(1, true);
  EXPECT_TRUE(lv->IsModified());
  project.GetDatabase()->Save(lv);
  const ZRPObjId id = lv->GetObjId();
  {
    auto db = Reopen(project);
    auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    // Bit 2 from the constructor plus the order phase bit 1 gives 3.
    EXPECT_EQ(back->GetNuFlags(), 3);
    EXPECT_EQ(back->IsAuftragsPhase(), 1);
    EXPECT_EQ(back->GetMengenTyp(), 1);  // the order phase shows the VA quantities
  }
  struct Case {
    const char* stored;
    int flags;
  };
  // A fraction is cut, so 2.7 reads as 2. Values beyond the int range, such as 1e12 and -3e9, read
  // as 0, as does NULL, while -1 is in range and kept.
  for (const Case& c : {Case{"2.7", 2}, Case{"-1", -1}, Case{"1e12", 0}, Case{"-3e9", 0}, Case{"NULL", 0},
                        Case{"0", 0}}) {
    SCOPED_TRACE(c.stored);
    WriteColumn(project, (std::string("UPDATE LVBO SET NUFLAG = ") + c.stored).c_str());
    // Opened after the row was changed, so the LV is read from the file and not taken from an
    // earlier handle.
    auto db = Reopen(project);
    auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetNuFlags(), c.flags);
    // With -1 every bit is set, the lowest too, so the LV counts as being in the order phase and
    // shows quantity type 1.
    EXPECT_EQ(back->GetMengenTyp(), (c.flags & 1) ? 1 : 0);
  }
  // A text where the number belongs reads as empty, and the user is told
  // table, column and row: the LV still opens.
  WriteColumn(project, "UPDATE LVBO SET NUFLAG = 'x'");
  std::vector<std::string> told;
  // The sink collects the texts instead of showing them. It refers to a local vector, so it must
  // be taken out again before the test ends.
  ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  // Runs on every way out, also when an ASSERT below returns early, so later tests do not write
  // into a vector that is gone.
  korvel::ScopeExit restore([&previous] { SetMessageSink(previous); });
  auto db = Reopen(project);
  auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetNuFlags(), 0);
  // The user is told once for the bad value, not once for each reading of the flags.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("table LVBO: column NUFLAG holds \"x\""), std::string::npos) << told[0];
}

TEST(NuLv, InitBOConvertsAnOldLvOnceAndSavesItWhereItMay) {
  korvel::host::SetResourceString(19706, "NU-LV %s wird konvertiert");
  LvProject project;
  // The percent sign in the name is deliberate: used as part of a format it would ask for a
  // further argument.
  TestNuLv* lv = AddTestNuLv(project, "Los 7 %d");
  // Takes away the only bit a new LV has, so it is stored with flags 0 and counts as not yet
  // converted.
  lv->SetFlags(2, false);
  project.GetDatabase()->Save(lv);
  const ZRPObjId id = lv->GetObjId();
  theAppPtr->ResetMainWindowText();
  TestNuLv::conversions = 0;
  {
    auto db = Reopen(project);
    auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    back->InitBO();
    EXPECT_EQ(theAppPtr->GetMainWindowTextShows(), 1);
    // The name stays an argument: its own conversions are not filled.
    EXPECT_EQ(theAppPtr->GetMainWindowText(), "NU-LV Los 7 %d wird konvertiert");
    EXPECT_FALSE(theAppPtr->IsMainWindowTextShown());
    // The LV was only loaded, so neither tree was there before. The conversion needs both and
    // InitBO brings them in.
    EXPECT_EQ(back->IsItemTreeLoaded(), 1);
    EXPECT_EQ(back->IsLoadedVergabeTrees(), 1);
    EXPECT_EQ(TestNuLv::conversions, 1);
    EXPECT_FALSE(back->IsModified());  // saved
    EXPECT_NE(back->GetZRNachtragDataFilter(), nullptr);
  }
  {
    // Converted and saved: the next load shows and loads nothing.
    auto db = Reopen(project);
    auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    // The bit set by the conversion was read back from the file, so the save inside InitBO did
    // reach it.
    EXPECT_EQ(back->GetNuFlags(), 2);
    ZRDataFilter* filter = nullptr;
    back->InitBO();
    filter = back->GetZRNachtragDataFilter();
    back->InitBO();
    EXPECT_EQ(back->GetZRNachtragDataFilter(), filter);  // made once
    // Still the one showing from the first opening. The item tree, too, stays unloaded, so a
    // converted LV opens without that cost.
    EXPECT_EQ(theAppPtr->GetMainWindowTextShows(), 1);
    EXPECT_EQ(back->IsItemTreeLoaded(), 0);
  }
}

TEST(NuLv, AConversionThatMayNotBeSavedStaysInMemory) {
  korvel::host::SetResourceString(19706, "NU-LV %s wird konvertiert");
  LvProject project;
  TestNuLv* lv = AddTestNuLv(project);
  lv->SetFlags(2, false);
  project.GetDatabase()->Save(lv);
  const ZRPObjId id = lv->GetObjId();
  // A handle of its own holds the lock while the LV is opened through another one, so the
  // conversion can run there but not be written.
  auto locker = Reopen(project);
  ZRPersistent* locked = locker->LoadObject(id);
  ASSERT_EQ(locked->Lock(), 1);
  theAppPtr->ResetMainWindowText();
  {
    auto db = Reopen(project);
    auto* back = dynamic_cast<TestNuLv*>(db->LoadObject(id));
    ASSERT_NE(back, nullptr);
    back->InitBO();
    EXPECT_EQ(back->GetNuFlags(), 2);
    // The LV works with the converted state, and the mark stays because the save did not take
    // place. The window text is taken down all the same.
    EXPECT_TRUE(back->IsModified());
    EXPECT_FALSE(theAppPtr->IsMainWindowTextShown());
  }
  locked->Unlock();
  auto db = Reopen(project);
  // Read from the file after the lock is gone: still 0, so the conversion is due again at the next
  // opening.
  EXPECT_EQ(dynamic_cast<TestNuLv*>(db->LoadObject(id))->GetNuFlags(), 0);
}

TEST(NuLv, ADeletedLvDropsItsLinksToEverySource) {
  LvProject project;
  TestNuLv* lv = AddTestNuLv(project);
  ZRLV* a = project.AddSpyLV(LvKind::Angebot, "A");
  ZRLV* b = project.AddSpyLV(LvKind::Auftrag, "B");
  lv->sources = {a, b};
  // A deleted LV goes another way through InitBO: it unlinks its sources one after the other in
  // list order and makes no filter.
  lv->SetDeleted(1);
  lv->InitBO();
  EXPECT_EQ(lv->unlinked, (std::vector<ZRLV*>{a, b}));
  EXPECT_EQ(lv->GetZRNachtragDataFilter(), nullptr);
}

TEST(NuLv, ApproachesComeBackInTheirTreesWithEveryColumn) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 2, 2);
  StubEinheit* ae = nu.units[0];
  StubBieter* b = nu.bidders[0][0];
  ZRVergabeAnsatz* approach = nullptr;
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(ae, b, approach), 1);
  approach->SetBieterPreis(Eur(12.5));
  approach->SetBieterMenge(ZRNumber(3));
  ZRFormulaNumber factor(ZRNumber(1.1));
  // The text is kept beside the value and in its own spelling with a comma, so it must come back
  // as typed and not be rebuilt from 1.1.
  factor.SetFormulaText("1,1");
  approach->SetBieterFaktor(factor);
  approach->SetNuKennzeichen(5);
  // Refers to another bidder of the same unit. After loading, the reference must be recognised as
  // a real bidder, which its type shows.
  approach->SetNuEPAngleichungRef(nu.bidders[0][1]);
  approach->SetNuEPAngleichung(Eur(-0.5));
  approach->SetBemerkung("mit Zulage");
  ZRVergabeAnsatz* other = nullptr;
  // A second approach under the same unit node, so that there are two siblings whose order can be
  // checked.
  ASSERT_EQ(nu.g2->CreateVergabeAnsatz(ae, nu.bidders[0][1], other), 1);
  ZRVergabeAnsatz* g1Approach = nullptr;
  ASSERT_EQ(nu.g1->CreateVergabeAnsatz(nu.units[1], nu.bidders[1][0], g1Approach), 1);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  EXPECT_EQ(nu.lv->GetVergabeAnsatzAggr().GetCount(), 7);  // two roots, two unit nodes, three bidder approaches

  // The ids are the only link to the second database below, where every object is made anew and
  // pointers cannot be compared.
  const ZRPObjId lvId = nu.lv->GetObjId();
  const ZRPObjId approachId = approach->GetObjId();
  const ZRPObjId g2Id = nu.g2->GetObjId();
  // The children's stored order is reversed behind the library's back: the
  // load puts them by child number.
  WriteColumn(project, "UPDATE VERGANSATZ SET CHILDNUM = 1 - CHILDNUM WHERE VERGBIETERREF IS NOT NULL");
  // The bidder of g1's approach is gone from the file: its reference reads null.
  const ZRPObjId g1ApproachId = g1Approach->GetObjId();
  // Deletes the row directly, so the approach keeps a reference to an object that no longer exists
  // in the file.
  WriteColumn(project,
              ("DELETE FROM TESTNUBIETER WHERE OBJID = x'" + korvel::pid::Hex(nu.bidders[1][0]->GetObjId()) + "'").c_str());

  auto db = Reopen(project);
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lvId));
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  // The test asked only for the item tree; the award trees came with it.
  EXPECT_EQ(lv->IsLoadedVergabeTrees(), 1);
  auto* g2 = dynamic_cast<ZRLVNUGroup*>(db->LoadObject(g2Id));
  ASSERT_NE(g2, nullptr);
  ZRVergabeAnsatzRoot* root = g2->NuGetVergabeAnsatz();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetLvLeistungsItemRef(), g2);
  ASSERT_EQ(root->GetNumChilds(), 1);
  ZRPersistentNode* unitNode = root->GetChildAt(0);
  ASSERT_EQ(unitNode->GetNumChilds(), 2);
  // This approach was stored as child 0 and its sibling as child 1. After 1 - CHILDNUM they are 1
  // and 0, so it must now stand at index 1.
  auto* back = dynamic_cast<ZRVergabeAnsatz*>(unitNode->GetChildAt(1));  // was first
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(korvel::pid::Equal(back->GetObjId(), approachId));
  EXPECT_EQ(back->GetBieterPreis().GetValue().ToDouble(), 12.5);
  EXPECT_EQ(back->GetBieterPreis().GetCurrency(), "EUR");
  EXPECT_EQ(back->GetBieterMenge().ToDouble(), 3.0);
  EXPECT_EQ(back->GetBieterFaktor().GetFormulaText(), "1,1");
  EXPECT_EQ(back->GetNuKennzeichen(), 5);
  EXPECT_EQ(back->GetNuEPAngleichungRefTyp(), ZRVergabeBieter::TYPE_REAL);
  EXPECT_EQ(back->GetNuEPAngleichung().GetValue().ToDouble(), -0.5);
  EXPECT_EQ(back->GetBemerkung(), "mit Zulage");
  ASSERT_NE(back->GetVergabeEinheit(), nullptr);
  EXPECT_TRUE(korvel::pid::Equal(back->GetVergabeEinheit()->GetObjId(), ae->GetObjId()));
  ASSERT_NE(back->GetVergabeBieter(), nullptr);
  EXPECT_TRUE(korvel::pid::Equal(back->GetVergabeBieter()->GetObjId(), b->GetObjId()));
  auto* dangling = dynamic_cast<ZRVergabeAnsatz*>(db->LoadObject(g1ApproachId));
  // A reference without a target does not stop the approach from loading. Only the bidder is null,
  // and its unit is still found.
  ASSERT_NE(dangling, nullptr);
  EXPECT_EQ(dangling->GetVergabeBieter(), nullptr);
  EXPECT_NE(dangling->GetVergabeEinheit(), nullptr);
  // Found through the item as before.
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(g2->GetVergabeAnsatz(back->GetVergabeEinheit(), back->GetVergabeBieter(), parent), back);
  // The lookup also hands back the unit node above the bidder's approach, as the search passes
  // through it.
  EXPECT_EQ(parent, unitNode);
}

TEST(NuLv, EveryApproachColumnComesBackThroughTheLv) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 2);
  ZRVergabeAnsatz* approach = nullptr;
  ASSERT_EQ(nu.g1->CreateVergabeAnsatz(nu.units[0], nu.bidders[0][0], approach), 1);
  ASSERT_TRUE(project.GetDatabase()->Save(nu.lv));
  const ZRPObjId lvId = nu.lv->GetObjId();
  // The approach is loaded only after the LV and its item tree, because they put it into its
  // place. The id is captured by value, and null reports that the LV or the tree could not be
  // read.
  auto throughLv = [lvId](ZRDatabase& db, const ZRPObjId& id) -> ZRPersistent* {
    auto* lv = dynamic_cast<ZRLV*>(db.LoadObject(lvId));
    if (!lv || !lv->GetLVItemTree()) return nullptr;
    return db.LoadObject(id);
  };
  RoundTripOptions options;
  // The tree's links, the owner and the references keep what the LV set.
  for (const char* kept : {"PARENTREF", "CHILDNUM", "BOREF", "VERGEINHREF", "VERGBIETERREF", "PAUSCHREF",
                           "EPANGLREF", "LVITEMREF"})
    options.keep.insert(kept);
  // These columns need values they can hold. Money is stored as number, tab and currency, and the
  // factor as number, tab and formula, so 2 goes with 1+1.
  options.use["NUKENNZ"] = RtValue::OfInt(3);
  options.use["EP"] = RtValue::OfText("7.25\tCHF");
  options.use["EPANGL"] = RtValue::OfText("-1\tEUR");
  options.use["AAF"] = RtValue::OfText("2\t1+1");
  // An empty result means that no column differed; otherwise the text can show what did not come
  // back.
  EXPECT_EQ(RoundTrip(approach, nu.lv, throughLv, options), "");
  EXPECT_EQ(RoundTrip(nu.g1->NuGetVergabeAnsatz(), nu.lv, throughLv, options), "");
}

TEST(NuLv, AwardUnitsAreListedInTreeOrderWithTheActiveOneFirstOnRequest) {
  LvProject project;
  ZRLVNachUnternehmer empty;
  ZRPtrArray<ZRVergabeEinheit*> none;
  // Without units the count is 0 and the array stays as it was, even when the active unit is asked
  // for first.
  EXPECT_EQ(empty.GetVergabeEinheiten(none, true), 0u);
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(empty.GetVergabeTree()->GetParent(), &empty);

  NuLv nu = MakeNuLv(project, 3, 1);
  EXPECT_EQ(nu.lv->HasVergabeEinheiten(), 1);
  nu.units[0]->active = false;
  nu.units[2]->active = true;
  EXPECT_EQ(nu.lv->GetActiveVergabeEinheit(), nu.units[2]);

  StubEinheit earlier;
  ZRPtrArray<ZRVergabeEinheit*> units;
  units.Add(&earlier);  // what the array held stays
  // The count covers only the three units added now, while the array also holds the earlier entry
  // and has four.
  EXPECT_EQ(nu.lv->GetVergabeEinheiten(units, false), 3u);
  ASSERT_EQ(units.GetSize(), 4);
  EXPECT_EQ(units[0], &earlier);
  EXPECT_EQ(units[1], nu.units[0]);
  EXPECT_EQ(units[3], nu.units[2]);

  units.RemoveAll();
  units.Add(&earlier);
  // The active unit is put at index 0, even before what the array already held. The others follow
  // in tree order, which gives unit 2, the earlier entry, unit 0 and unit 1.
  EXPECT_EQ(nu.lv->GetVergabeEinheiten(units, true), 3u);
  ASSERT_EQ(units.GetSize(), 4);
  EXPECT_EQ(units[0], nu.units[2]);  // the active one goes to the head
  EXPECT_EQ(units[1], &earlier);
  EXPECT_EQ(units[2], nu.units[0]);
  EXPECT_EQ(units[3], nu.units[1]);

  nu.units[2]->active = false;
  // No unit steps in for the missing active one, so callers must expect null.
  EXPECT_EQ(nu.lv->GetActiveVergabeEinheit(), nullptr);
}

}  // namespace subcontract_nu_lv_test

namespace subcontract_nu_lv_test {

// The groups learn their positions' award units whether the award trees are
// loaded before the item tree (as a report that asks for them first does)
// or with it: the LV root then names the active unit.
TEST(NuLv, GroupsKnowTheirUnitsWhicheverTreeLoadsFirst) {
  ScratchDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.Path() + "/nu.kvp";
  // Creates the file and closes it at once, since the sample is then added by path and not through
  // this handle.
  ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE).reset();
  const ZRPObjId id = korvel::AddSampleSubcontractorLV(ZRString(path));
  for (const bool awardTreesFirst : {true, false}) {
    SCOPED_TRACE(awardTreesFirst ? "award trees first" : "item tree first");
    auto db = ZRDatabase::Open(path);
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(id));
    ASSERT_NE(lv, nullptr);
    lv->IncrRefCounter();
    struct Release {
      ZRLV* lv;
      // The guard is declared after the database and so runs before it closes, also when an ASSERT
      // leaves the loop early. It answers the IncrRefCounter above.
      ~Release() { lv->Delete(); }
    } release{lv};
    if (awardTreesFirst) {
      // Makes sure that loading the LV has not already brought the item tree, or both rounds would
      // test the same order.
      ASSERT_EQ(lv->IsLVItemTree(), 0);
      lv->LoadVergabeTrees();
    }
    ZRLVItemTree* tree = lv->GetLVItemTree();
    ASSERT_NE(tree, nullptr);
    // In the first round this is a repeated call and must do no harm. In the second it comes after
    // the item tree, so both rounds reach the same state by different ways.
    lv->LoadVergabeTrees();
    ZRPtrArray<ZRVergabeEinheit*> units;
    // The root must know exactly one unit, gathered from the positions below it, and it must be
    // the same object that the LV calls active.
    ASSERT_EQ(tree->GetRootItem()->GetNUVergabeEinheitenProItem(units), 1);
    EXPECT_EQ(units[0], lv->GetActiveVergabeEinheit());
  }
}

}  // namespace subcontract_nu_lv_test
