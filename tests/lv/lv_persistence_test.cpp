// Saving and loading the LV row: the columns of LVBO, the status text and the
// schedule options, the preparation before a save and what a save refuses.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lv_persistence_test {

using namespace korvel::test;

namespace {

// Records the firings of one action id for one source.
struct ActionRecorder {
  struct Hit {
    unsigned id;
    long parameter;
    void* data;
  };
  std::vector<Hit> hits;
  // The first argument, the source of the firing, is dropped, so a recorder that watches several
  // sources can't tell their hits apart. Hits stay in the order of firing.
  void On(void*, unsigned id, long parameter, void* data) { hits.push_back({id, parameter, data}); }
  // Registers this recorder as the receiver, so it must stay at its address as long as it watches.
  void Watch(const void* source, unsigned id) {
    theActionPool.AddAction(new ZRAction<ActionRecorder>(this, &ActionRecorder::On), source, id);
  }
  // Unregisters before the member hits is destroyed; otherwise the pool would keep an action that
  // calls into a dead recorder.
  ~ActionRecorder() { theActionPool.RemoveAllActionsOf(this); }
};

// Lists the column names in table order; in a row of table_info, field 1 is the name. A table that
// doesn't exist yields no rows, so it gives an empty list just as a failed prepare does.
std::vector<std::string> ColumnsOf(ZRDatabase* db, const char* table) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  const std::string sql = std::string("PRAGMA table_info(") + table + ")";
  if (sqlite3_prepare_v2(db->GetHandle(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  sqlite3_finalize(s);
  return out;
}

// A project with the user name of the session set; saves and reopens LVs.
class LvPersistence : public ::testing::Test {
 protected:
  // The user name belongs to the application object and outlives the test, so the old one is kept
  // for TearDown. Tests below expect "Erika" as the editor that a save writes.
  void SetUp() override {
    m_oldUser = theAppPtr->GetUserName();
    theAppPtr->SetUserName("Erika");
  }
  void TearDown() override { theAppPtr->SetUserName(m_oldUser); }

  // The LV as a second connection to the file loads it.
  ZRLV* Reopen(const ZRPObjId& id) {
    // The new connection is opened before the old one held in m_second is closed. After a second
    // call, nothing obtained through the earlier connection should be used any more. The result is
    // null if the object is not a ZRLV.
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    return dynamic_cast<ZRLV*>(m_second->LoadObject(id));
  }

  OptionScope m_options;
  LvProject m_project;
  // Declared after m_project and therefore destroyed before it, so the second connection to the
  // file closes while the project still exists.
  std::unique_ptr<ZRDatabase> m_second;
  ZRString m_oldUser;
};

TEST_F(LvPersistence, RowHasTheColumnsOfTheLVInTheirOrder) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  const std::vector<std::string> expected = {
      "BEZ",        "STATUS",     "BEARBEITER",  "ANLEGEDAT1",  "BEARBDAT1",    "AUFABFAK",   "GKSATZ",
      "MWST",       "SOURCELV",   "STRUKTREF",   "REBSTRUKTREF", "AGBEZ",       "ANBEZ",      "IMPORTDAT1",
      "KASVERGABE", "IMPORTBEZ",  "INFOTEXT",    "BO_OPTION",   "STICHTALT1",   "STICHTNEU1", "PERIODE",
      "PROCSTART",  "PROCEND",    "AUSBAUREF",   "SCHAETZUNG",  "TP_OPTION",    "TERMIN2REF", "TP_NAME_KTP",
      "TP_NAME_PTP", "SPOSOPTION", "RE_INPUT_OPT"};
  std::vector<std::string> columns = ColumnsOf(m_project.GetDatabase(), "LVBO");
  // The framework's own columns come first.
  std::vector<std::string> own;
  // The four names are filtered out wherever they stand, so the comparison covers the set and the
  // relative order of the remaining columns, not where the framework's columns are.
  for (const std::string& c : columns)
    if (c != "OBJID" && c != "CLASSNO" && c != "ZRVERSION" && c != "BO_CREATED") own.push_back(c);
  EXPECT_EQ(own, expected);
}

// Sets values that differ from what an empty row would give, saves, and compares against an object
// built from the file alone. A column missing from the writing or the reading side shows up as one
// failed line.
TEST_F(LvPersistence, SavedLVReopenedOverANewConnectionComparesEqual) {
  LvKindDouble* source = m_project.AddLV(LvKind::Plain, "Quelle");
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  lv->SetAnlageDatum(ZRDate(2024, 3, 5));
  gd->SetFaktor(ZRNumber(1.25));
  gd->SetProzGeschk(ZRNumber(7.5));
  gd->SetMehrwertsteuer(ZRNumber(19));
  gd->SetAuftraggeber("Stadt");
  gd->SetAuftragnehmer("Bau GmbH");
  gd->SetStichtagAlt(ZRDate(2023, 12, 31));
  gd->SetPeriode(4);
  gd->SetTpEtp(1);
  // The values 1 here and 0 for the position level both differ from 2, which ReadTerminOption
  // yields when no choice bit is set. A schedule word lost on the way would therefore be noticed.
  gd->SetTpNoKtp(1);
  gd->SetTpPosLevel(0);
  gd->SetBemerkung("Info");
  lv->SetSourceLV(source);
  lv->SetVertragsKalkulationsLV(1);
  lv->SetOption(16776, 42);
  lv->SetLvStartdate(ZRDate(2024, 4, 1));
  lv->SetLvEnddate(ZRDate(2024, 9, 30));
  lv->SetTpNameKtp("KTP");
  lv->SetTpNamePtp("PTP");
  // The second connection knows only the file, so the source needs a row of its own for the
  // reference in lv to lead to something.
  ASSERT_EQ(m_project.GetDatabase()->Save(source), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  EXPECT_FALSE(lv->IsModified());

  ZRLV* back = Reopen(lv->GetObjId());
  ASSERT_NE(back, nullptr);
  ZRLVGrunddaten* bgd = back->GetLVGrunddaten();
  EXPECT_EQ(back->GetName(), "Rohbau");
  // The first character stands for the contract flag and the second for the work flag, with a
  // blank for a flag that is off: contract 1 and work 0 give "V" followed by a blank.
  EXPECT_EQ(back->GetStatusFlags(), "V ");
  EXPECT_EQ(back->IsVertragsKalkulationsLV(), 1);
  EXPECT_EQ(back->IsArbeitsKalkulationsLV(), 0);
  // The test never sets an editor. The name comes from the session user, which BeforeSave stamps
  // into the base data during Save.
  EXPECT_EQ(bgd->GetBearbeiter(), "Erika");
  EXPECT_EQ(bgd->GetAnlageDatum(), ZRDate(2024, 3, 5));
  // The creation date can be read from the base data and from the time stamp, and loading has to
  // fill both. Converting to ZRDate leaves only the day to compare.
  EXPECT_EQ(ZRDate(back->GetAnlageTimestamp()), ZRDate(2024, 3, 5));
  EXPECT_EQ(bgd->GetFaktor(), ZRNumber(1.25));
  EXPECT_EQ(bgd->GetProzGeschkStored(), ZRNumber(7.5));
  EXPECT_EQ(bgd->GetMehrwertsteuer(), ZRNumber(19));
  EXPECT_EQ(bgd->GetAuftraggeber(), "Stadt");
  EXPECT_EQ(bgd->GetAuftragnehmer(), "Bau GmbH");
  EXPECT_EQ(bgd->GetStichtagAlt(), ZRDate(2023, 12, 31));
  EXPECT_EQ(bgd->GetPeriode(), 4);
  EXPECT_EQ(bgd->GetBemerkung(), "Info");
  EXPECT_EQ(bgd->GetTpEtp(), 1);
  EXPECT_EQ(bgd->GetTpNoKtp(), 1);
  EXPECT_EQ(bgd->GetTpPosLevel(), 0);
  EXPECT_EQ(back->GetTerminOption(), lv->GetTerminOption());
  ASSERT_NE(back->GetSourceLV(), nullptr);
  // Compared by name, because the second connection builds its own source object and the pointers
  // can't be equal.
  EXPECT_EQ(back->GetSourceLV()->GetName(), "Quelle");
  EXPECT_EQ(back->GetOption(16776), 42);
  EXPECT_EQ(back->GetOptionText(), lv->GetOptionText());
  EXPECT_EQ(back->GetLvStartdate(), ZRDate(2024, 4, 1));
  EXPECT_EQ(back->GetLvEnddate(), ZRDate(2024, 9, 30));
  EXPECT_EQ(back->GetTpNameKtp(), "KTP");
  EXPECT_EQ(back->GetTpNamePtp(), "PTP");
  // What was just read is the stored state.
  EXPECT_FALSE(back->IsModified());
}

TEST_F(LvPersistence, OptionSetWithoutALoadedTreeIsSaved) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  // The precondition of the test: options and flags must reach the row even though no item tree
  // has been loaded that could take part in the save.
  ASSERT_EQ(lv->IsItemTreeLoaded(), 0);
  lv->SetOption(21954, 3);
  lv->SetArbeitsKalkulationsLV(1);
  // In the table of LvTerminOption below, bits 0x180 read as 0 and no bits read as 2, so a setting
  // that was not stored would come back as 2 and not as 0.
  lv->GetLVGrunddaten()->SetTpNoKtp(0);
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  ZRLV* back = Reopen(lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetOption(21954), 3);
  EXPECT_EQ(back->IsArbeitsKalkulationsLV(), 1);
  EXPECT_EQ(back->GetLVGrunddaten()->GetTpNoKtp(), 0);
}

TEST_F(LvPersistence, SaveOfALVLockedElsewhereIsRefusedAndWritesNothing) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Alt");
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  ZRLV* other = Reopen(lv->GetObjId());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Lock(), 1);
  lv->SetName("Neu");  // refused already: another session holds the lock
  // The refused SetName leaves no change behind, so the modified bit is set by hand to give Save a
  // reason to write and thus to run into the lock.
  lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, true);
  EXPECT_THROW(m_project.GetDatabase()->Save(lv), ZRDbLockException);
  // The object still holds what it read before the attempt; without the reload the check would
  // look at memory instead of the row.
  m_second->Reload(other);
  EXPECT_EQ(other->GetName(), "Alt");
  // A refused save must not clear the bit, or the pending change would no longer count as unsaved.
  EXPECT_TRUE(lv->IsModified());
}

TEST_F(LvPersistence, FailureMidwayLeavesTheFileAsBeforeAndTheLVModified) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Alt");
  // Puts "Alt" into the file first, so that there is an earlier state which the failed save has to
  // leave in place.
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  lv->SetName("Neu");
  // Makes the next save fail on purpose; 0 switches this off again before anything else happens.
  // The kind of exception doesn't matter here, only that the failure reaches the caller.
  m_project.GetDatabase()->SetFailAtStatement(1);
  EXPECT_ANY_THROW(m_project.GetDatabase()->Save(lv));
  m_project.GetDatabase()->SetFailAtStatement(0);
  EXPECT_TRUE(lv->IsModified());
  ZRLV* back = Reopen(lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "Alt");
}

// Each character governs one flag: the expected letter sets it, a different character clears it,
// and a character that isn't there leaves it alone. "V" with flags 0 and 1 before gives 1 and 1,
// because the text has no second character. A blank followed by "A", with 1 and 0 before, gives 0
// and 1, because the blank is a character and clears.
TEST(LvStatusText, CharactersSetOrKeepTheCalculationFlags) {
  struct Case {
    const char* text;
    int vertragBefore, arbeitBefore;
    int vertrag, arbeit;
  };
  const Case cases[] = {
      {"V", 0, 1, 1, 1},  {"V", 0, 0, 1, 0},  {"VA", 0, 0, 1, 1}, {" A", 1, 0, 0, 1},
      {"", 1, 1, 1, 1},   {"", 0, 0, 0, 0},   {"XY", 1, 1, 0, 0}, {"  ", 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh LV for each case, since a short text keeps flags and would otherwise let the
    // previous case show through.
    ZRLV lv;
    lv.SetVertragsKalkulationsLV(c.vertragBefore);
    lv.SetArbeitsKalkulationsLV(c.arbeitBefore);
    lv.ReadStatusText(c.text);
    EXPECT_EQ(lv.IsVertragsKalkulationsLV(), c.vertrag) << '"' << c.text << '"';
    EXPECT_EQ(lv.IsArbeitsKalkulationsLV(), c.arbeit) << '"' << c.text << '"';
  }
  ZRLV lv;
  // Writing yields both characters even when both flags are off, so a written text sets or clears
  // both flags when read and keeps neither.
  EXPECT_EQ(lv.BuildStatusText(), "  ");
  lv.SetArbeitsKalkulationsLV(1);
  EXPECT_EQ(lv.BuildStatusText(), " A");
  lv.SetVertragsKalkulationsLV(1);
  EXPECT_EQ(lv.BuildStatusText(), "VA");
}

TEST(LvTerminOption, BitsGiveTheScheduleSettingsAndBack) {
  struct Case {
    unsigned bits;
    int noKtp, posLevel;
  };
  // For the first choice, 0x100 alone gives 1, together with 0x80 it gives 0, and without 0x100
  // the result is 2. For the second, 0x1000 gives 0 and wins over 0x2000: 0x3000 gives 0, while
  // 0x2000 alone gives 1. With neither bit the level is 2.
  const Case cases[] = {{0x100, 1, 2}, {0x180, 0, 2}, {0x0, 2, 2}, {0x200, 2, 2},
                        {0x1000, 2, 0}, {0x3000, 2, 0}, {0x2000, 2, 1}};
  for (const Case& c : cases) {
    ZRLV lv;
    lv.ReadTerminOption(c.bits);
    EXPECT_EQ(lv.GetLVGrunddaten()->GetTpNoKtp(), c.noKtp) << c.bits;
    EXPECT_EQ(lv.GetLVGrunddaten()->GetTpPosLevel(), c.posLevel) << c.bits;
  }
  // The seven switches and the two choices round-trip.
  ZRLV lv;
  // 0x7F is seven low bits, one for each switch; 0x100 and 0x4000 add one bit for each of the two
  // choices.
  lv.ReadTerminOption(0x7F | 0x100 | 0x4000);
  EXPECT_EQ(lv.BuildTerminOption(), 0x7Fu | 0x100u | 0x4000u);
  ZRLVGrunddaten* gd = lv.GetLVGrunddaten();
  // With switches that are 0 or 1, the sum reaches 7 only if every one of them was set from its
  // bit.
  EXPECT_EQ(gd->GetTpAktuAtp() + gd->GetTpAktuKtp() + gd->GetTpEtp() + gd->GetTpKtpEtp() + gd->GetTpUmlage() +
                gd->GetTpWaehrung() + gd->GetTpNoExtAtp(),
            7);
  // 5 and -1 lie outside the values 0 to 2 seen in the table. The mask 0x7380 covers the choice
  // bits 0x80, 0x100, 0x200, 0x1000, 0x2000 and 0x4000, so none of them may be written; the switch
  // bits are not looked at.
  gd->SetTpNoKtp(5);
  gd->SetTpPosLevel(-1);
  EXPECT_EQ(lv.BuildTerminOption() & 0x7380u, 0x0u);  // no choice bit for other values
}

TEST_F(LvPersistence, AfterSaveFires6394AndClearsTheModifiedBit) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  ActionRecorder rec;
  rec.Watch(lv, ACTION_LV_SAVED);
  lv->SetName("Neu");
  ASSERT_TRUE(lv->IsModified());
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  // Exactly one firing per save; a listener that reacts to the saved LV must not be called twice.
  ASSERT_EQ(rec.hits.size(), 1u);
  EXPECT_EQ(rec.hits[0].parameter, 6394);
  EXPECT_EQ(rec.hits[0].data, nullptr);
  EXPECT_FALSE(lv->IsModified());
}

TEST_F(LvPersistence, BeforeSaveStampsTheEditorAlwaysAndTheDateOnlyWhenModified) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  gd->SetBearbeiter("Otto");
  gd->SetAenderung(ZRDate(2020, 1, 2));
  // Comes after the two setters, so that whatever they did to the modified bit is undone and the
  // first BeforeSave runs on an unmodified LV.
  lv->SetModified(0);
  lv->BeforeSave();
  EXPECT_EQ(gd->GetBearbeiter(), "Erika");
  EXPECT_EQ(gd->GetAenderung(), ZRDate(2020, 1, 2));
  EXPECT_FALSE(lv->IsModified());  // the modified bit comes back as found

  lv->SetName("Neu");
  // The double logs the arguments of its SIV calls. Remembering the size proves that BeforeSave
  // added an entry, so back() below belongs to this call and not to an earlier one.
  const size_t sivBefore = lv->sivArgs.size();
  lv->BeforeSave();
  EXPECT_EQ(gd->GetAenderung(), ZRDate(ZRDate::SPECIAL_TODAY));
  EXPECT_TRUE(lv->IsModified());
  ASSERT_GT(lv->sivArgs.size(), sivBefore);
  EXPECT_EQ(lv->sivArgs.back(), 0);  // the SIV state is put back as IsSIVInvalid answered
}

TEST_F(LvPersistence, NoPrepareBitMakesBeforeSaveDoNothing) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  lv->GetLVGrunddaten()->SetBearbeiter("Otto");
  // Setting an option does not yet build the option text; that is left to the preparation. The
  // text staying empty shows that this step was skipped along with the stamping of the editor.
  lv->SetOption(21954, 7);
  lv->SetStateBits(ZRPersistent::ZRP_NOPREPARE, true);
  lv->BeforeSave();
  EXPECT_EQ(lv->GetLVGrunddaten()->GetBearbeiter(), "Otto");
  EXPECT_EQ(lv->GetOptionText(), "");
}

// An LV whose tree is built from real items: a root with two groups, the first
// holding two positions.
class LvTreeSave : public LvPersistence {
 protected:
  // Builds the tree by hand: root with g1 at index 0 and g2 at 1, and below g1 the positions p1 at
  // 0 and p2 at 1. The base SetUp runs first because it sets the session user.
  void SetUp() override {
    LvPersistence::SetUp();
    m_lv = m_project.AddLV(LvKind::Plain, "Baum");
    m_lv->makeTree = false;
    auto* tree = new ZRLVItemTree(m_lv);
    m_root = new ZRLVRoot;
    m_root->SetLv(m_lv);
    tree->SetRoot(m_root);
    m_lv->SetLVItemTree(tree);
    m_g1 = new ZRLVGroup;
    m_g2 = new ZRLVGroup;
    m_p1 = new ZRLVPosition;
    m_p2 = new ZRLVPosition;
    tree->InsertChildAt(0, m_root, m_g1);
    tree->InsertChildAt(1, m_root, m_g2);
    tree->InsertChildAt(0, m_g1, m_p1);
    tree->InsertChildAt(1, m_g1, m_p2);
    // The items also go into the item aggregate, which BeforeSave compares with the tree. All five
    // have to be in it, the root included. The casts give the list a common element type.
    for (ZRLVLeistungsItem* item : {static_cast<ZRLVLeistungsItem*>(m_root), static_cast<ZRLVLeistungsItem*>(m_g1),
                                    static_cast<ZRLVLeistungsItem*>(m_g2), static_cast<ZRLVLeistungsItem*>(m_p1),
                                    static_cast<ZRLVLeistungsItem*>(m_p2)})
      m_lv->GetLeistItemAggr().Add(item);
  }
  // Takes a fresh copy of the member pointers, to be called after BeforeSave, since that call can
  // remove members.
  std::vector<ZRLVLeistungsItem*> Members() {
    std::vector<ZRLVLeistungsItem*> out;
    m_lv->GetLeistItemAggr().GetAll(out);
    return out;
  }
  LvKindDouble* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_g1 = nullptr;
  ZRLVGroup* m_g2 = nullptr;
  ZRLVPosition* m_p1 = nullptr;
  ZRLVPosition* m_p2 = nullptr;
};

TEST_F(LvTreeSave, MovedItemGetsItsIndexAsChildNumberAndTheRootNever) {
  // Neither 7 nor 5 is an index that occurs in this tree, so a number that was left alone can be
  // told from one that was newly assigned.
  m_root->SetChildNum(7);
  m_g1->SetChildNum(5);
  // p2 moves in front of p1.
  m_g1->ZRNode::RemoveChildAt(1, 0);
  // Naming ZRNode picks its own version of the call and passes over any override in the item
  // class. Only the order of the children changes, and BeforeSave has to derive the numbers from
  // it: p2 becomes 0 and p1 becomes 1.
  m_g1->ZRNode::InsertChildAt(0, m_p2);
  m_lv->BeforeSave();
  // The root has no place among siblings from which a number could be taken, so the 7 stays.
  EXPECT_EQ(m_root->GetChildNum(), 7);
  EXPECT_EQ(m_g1->GetChildNum(), 0);
  EXPECT_EQ(m_g2->GetChildNum(), 1);
  EXPECT_EQ(m_p2->GetChildNum(), 0);
  EXPECT_EQ(m_p1->GetChildNum(), 1);
  EXPECT_EQ(m_p1->GetParentRef(), m_g1);
  EXPECT_EQ(m_g2->GetParentRef(), m_root);
}

TEST_F(LvTreeSave, ItemThatLeftTheTreeLeavesTheItemAggregateAsDeleted) {
  m_p2->IncrRefCounter();  // the test looks at it after the aggregate let it go
  m_g1->ZRNode::RemoveChildAt(1, 0);
  m_lv->BeforeSave();
  std::vector<ZRLVLeistungsItem*> members = Members();
  // Five items were added in SetUp; only p2 has gone.
  EXPECT_EQ(members.size(), 4u);
  EXPECT_EQ(std::count(members.begin(), members.end(), m_p2), 0);
  EXPECT_TRUE(m_p2->IsDeleted());
  // Gives back the reference taken at the start of the test.
  m_p2->Delete();
}

}  // namespace

namespace {

TEST_F(LvPersistence, GLDSystemsComeBackWithTheirLV) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Rohbau");
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  lv->GetGLDAggr().Add(gld);
  // Membership in the aggregate and the pointer back to the LV are set separately; both are
  // checked again after loading.
  gld->SetLV(lv);
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  ZRLV* back = Reopen(lv->GetObjId());
  ASSERT_NE(back, nullptr);
  std::vector<ZRGLD*> glds;
  back->GetGLDAggr().GetAll(glds);
  ASSERT_EQ(glds.size(), 1u);
  // The system has to point to the LV loaded with it, not merely to some LV of the same name.
  EXPECT_EQ(glds[0]->GetLV(), back);
  EXPECT_FALSE(glds[0]->IsActive());
}

}  // namespace

namespace {

// Running the exchange with either declare command copies the creation date from the base data
// into the time stamp. This is not an edit, so the LV must stay unmodified.
TEST(LvCreationStamp, DeclareCommandsAlsoCarryTheCreationDateIntoTheStamp) {
  for (int command : {ZRDataExchange::DX_DECLARE, ZRDataExchange::DX_REDECLARE}) {
    ZRLV lv;
    lv.GetLVGrunddaten()->SetAnlageDatum(ZRDate(2024, 3, 5));
    // SetAnlageDatum may have marked the LV, so the bit is cleared to make the last check speak
    // for the exchange alone.
    lv.SetModified(0);
    ZRDataExchange dx(command, &lv, nullptr);
    dx.SetMemberName("m_bezeichnung");
    lv.DoDataExchange(dx);
    EXPECT_EQ(ZRDate(lv.GetAnlageTimestamp()), ZRDate(2024, 3, 5)) << command;
    EXPECT_FALSE(lv.IsModified()) << command;
  }
}

}  // namespace

namespace {

// An LV whose NF factor counts as modified.
class NFModifiedLv : public TestLvPlain {
 public:
  int IsNFModified() override { return 1; }
};

TEST_F(LvPersistence, ModifiedNFFactorIsAnnouncedBeforeSavingWithATree) {
  auto* lv = m_project.Adopt(new NFModifiedLv);
  lv->realLoad = true;
  ActionRecorder rec;
  rec.Watch(lv, ACTION_NF_MODIFIED);
  lv->BeforeSave();  // no tree: nothing to announce
  EXPECT_TRUE(rec.hits.empty());
  // Asking for the tree brings it into being, which is the one difference between the two
  // BeforeSave calls.
  lv->GetLVItemTree();
  lv->BeforeSave();
  // One hit in total: the first call added none and the second exactly one.
  ASSERT_EQ(rec.hits.size(), 1u);
  EXPECT_EQ(rec.hits[0].parameter, 0);
}

TEST_F(LvTreeSave, TrashCanLinesAreMarkedDeletedWithFullPermission) {
  auto* line = new ZRLVKostenAnsatzItem;
  line->IncrRefCounter();  // the trash can releases it with the tree
  m_lv->GetKasTrashcan().Add(line);
  // The precondition named in the test: the lines are marked under permission 2.
  ASSERT_EQ(m_lv->GetPermission(), 2);
  m_lv->BeforeSave();
  EXPECT_TRUE(line->IsDeleted());
  // Marking is all that BeforeSave does to the line; it stays in the trash can.
  EXPECT_EQ(m_lv->GetKasTrashcan().GetSize(), 1);
}

}  // namespace

namespace {

// An active breakdown forbids editing the LV, not writing it: the save must
// go through and keep what was changed before the breakdown was switched on.
TEST_F(LvPersistence, LVWithAnActiveGLDIsSavedAndComesBackChanged) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain, "Alt");
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  lv->GetGLDAggr().Add(gld);
  gld->SetLV(lv);
  // Stores "Alt" first, so that "Neu" at the end can only come from the second save.
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  // The name has to change before the breakdown is switched on, because afterwards IsModifyAllowed
  // answers 0.
  lv->SetName("Neu");
  lv->SetActiveGLD(gld, 1);
  ASSERT_EQ(lv->GetActiveGLD(), gld);
  ASSERT_EQ(lv->IsModifyAllowed(0), 0);
  lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, true);
  EXPECT_EQ(m_project.GetDatabase()->Save(lv), 1);
  // The save must not switch the breakdown off to get its work done.
  EXPECT_EQ(lv->GetActiveGLD(), gld);
  ZRLV* back = Reopen(lv->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetName(), "Neu");
}

}  // namespace

}  // namespace lv_persistence_test
