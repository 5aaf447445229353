// Master-data stand-ins, messages and the statement object.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/RoundTrip.h"
#include "common/ScratchDir.h"
#include "platform/Host.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStructure.h"
#include "platform/ZRVarText.h"

namespace platform_masterdata_test {

namespace {

// Gives a test its own scratch directory and a project path inside it. The database is not opened
// here: the tests open it themselves, often several times, so that values written through one
// connection are read back through another. GoogleTest builds a new fixture object for each test,
// so no project file is shared between them.
class MasterDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test works with a path that
    // lacks its directory.
    ASSERT_FALSE(m_dir.Path().empty());
    m_path = m_dir.Path() + "/project.kvp";
  }
  korvel::test::ScratchDir m_dir;
  std::string m_path;
};

}  // namespace

TEST_F(MasterDataTest, StructureFromMaskSurvivesAReload) {
  // Declared outside the block because the id is what the second half needs to find the object
  // again, once the first connection handle and the structure have been let go.
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* s = new ZRStructure("1122PPPPI", 0);
    // The reference taken here is paired with the Delete at the end of the block. The id has to be
    // read before that call, since the object may not be used afterwards.
    s->IncrRefCounter();
    ASSERT_EQ(s->GetNumLevel(), 3);
    EXPECT_EQ(s->GetLevelType(2), ZRStructure::LEVEL_POSITION);
    EXPECT_EQ(s->GetNumLevel(ZRStructure::LEVEL_GROUP), 2);
    EXPECT_EQ(s->GetLevel(ZRStructure::LEVEL_POSITION, 0), 2);
    // The values set from here on are checked after the reload. IsUniqueOZ is seen to be false
    // before it is switched on, so a reload that merely fell back to the initial state would fail
    // the test.
    s->SetIdxSepChar(2, '+');
    s->SetPreChar(0, 0, 0);
    s->SetLevelIdxNumeric(2, 0);
    EXPECT_FALSE(s->IsUniqueOZ());
    s->SetUniqueOZ(true);
    db->Save(s);
    id = s->GetObjId();
    s->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  // LoadObject returns a base pointer, and the cast yields null both for a missing object and for
  // one of another class. The fatal assertion therefore has to come before the first use.
  auto* s = dynamic_cast<ZRStructure*>(db->LoadObject(id));
  ASSERT_NE(s, nullptr);
  // The unique-OZ switch is stored with the structure.
  EXPECT_TRUE(s->IsUniqueOZ());
  EXPECT_EQ(s->GetMask(), "1122PPPPI");
  EXPECT_EQ(s->GetNumLevel(), 3);
  EXPECT_EQ(s->GetIdxSepChar(2), '+');
  EXPECT_FALSE(s->IsLevelIdxNumeric(2));
  EXPECT_EQ(s->GetLevelType(2), ZRStructure::LEVEL_POSITION);
}

TEST_F(MasterDataTest, RecordsAndProjectPropertiesPersist) {
  ZRPObjId unit, stage, hours;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* u = new ZRUnit;
    u->SetKey("m2");
    u->SetBezeichnung("Quadratmeter");
    auto* a = new ZRAusbaustufe;
    a->SetBezeichnung("Rohbau");
    auto* h = new ZRStundenart;
    h->SetKey("LH");
    h->SetEinheit("h");
    // The three pointers have different types, so the list names their common base explicitly; a
    // braced list of mixed pointer types would not deduce one.
    for (ZRPersistent* p : std::initializer_list<ZRPersistent*>{u, a, h}) {
      p->IncrRefCounter();
      db->Save(p);
    }
    unit = u->GetObjId();
    stage = a->GetObjId();
    hours = h->GetObjId();
    for (ZRPersistent* p : std::initializer_list<ZRPersistent*>{u, a, h}) p->Delete();
    // Asked before anything is stored, the property answers an empty number, so the 19.0 read at
    // the end can only come from the following call.
    EXPECT_TRUE(theStammdatenManager.GetStammNumberProperty("UST", db.get()).IsEmpty());
    theStammdatenManager.SetStammNumberProperty("UST", ZRNumber(19.0), db.get());
  }
  auto db = ZRDatabase::Open(m_path);
  auto* u = dynamic_cast<ZRUnit*>(db->LoadObject(unit));
  auto* a = dynamic_cast<ZRAusbaustufe*>(db->LoadObject(stage));
  // The second argument restricts the load to a class. A ZRStundenart passes when ZRKostenart is
  // asked for, while the ZRUnit below is refused with null although its id exists.
  auto* h = dynamic_cast<ZRStundenart*>(db->LoadObject(hours, ZRKostenart::GetThisClass()));
  ASSERT_TRUE(u && a && h);
  EXPECT_EQ(u->GetBezeichnung(), "Quadratmeter");
  EXPECT_EQ(a->GetBezeichnung(), "Rohbau");
  EXPECT_EQ(h->GetEinheit(), "h");
  EXPECT_EQ(db->LoadObject(unit, ZRKostenart::GetThisClass()), nullptr);  // not of the asked class
  // 19.0 has an exact binary representation, so comparing for equality without a tolerance is
  // sound here.
  EXPECT_EQ(theStammdatenManager.GetStammNumberProperty("UST", db.get()).GetRawValue(), 19.0);
}

TEST_F(MasterDataTest, StatementsTakeValuesOnlyAsParameters) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  // The quote would end a string literal if the value were pasted into the statement text. Reading
  // back the identical string shows that it travelled as data.
  const ZRString hostile = "x'); DROP TABLE ZR_PROJECT; --";
  db->WriteSetting("K", hostile);
  ZRString back;
  ASSERT_TRUE(db->ReadSetting("K", back));
  EXPECT_EQ(back, hostile);

  // SQLite compiles just the first statement of a text and hands back the rest as a tail. Prepare
  // has to turn such a remainder into an exception, or the DELETE would be dropped silently.
  ZRSqlStmt two(db.get());
  two.SetSqlStmtText("SELECT 1; DELETE FROM ZR_PROJECT");
  EXPECT_THROW(two.Prepare(), ZRDbException);

  // Execute is called without a Prepare before it, so the error for the unknown table has to
  // surface from Execute itself and carry SQLite's text with the table name.
  ZRSqlStmt bad(db.get());
  bad.SetSqlStmtText("SELECT * FROM NO_SUCH_TABLE");
  try {
    bad.Execute();
    // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
    FAIL() << "no exception";
  } catch (const ZRDbException& e) {
    EXPECT_NE(e.GetMessage().find("NO_SUCH_TABLE"), std::string::npos) << e.GetMessage();
  }
  // SQL has no parameters for table names, so this name cannot be bound like a value; RefExist
  // must refuse it with an exception.
  EXPECT_THROW(db->RefExist("ZR_PROJECT; --", "KEY", korvel::pid::Make(1, 1)), ZRDbException);

  // One statement run again and again with new values.
  ZRSqlStmt ins(db.get());
  ins.SetSqlStmtText("INSERT INTO ZR_PROJECT (KEY, VALUE) VALUES (?1, ?2)");
  // Execute can follow new BindParam calls directly, with no reset by the caller. The passes store
  // R0, R1 and R2 with the values 0, 1 and 2; the integer bound for R2 is read back below as the
  // text "2".
  for (int i = 0; i < 3; ++i) {
    ins.BindParam(1, ZRString("R" + std::to_string(i)));
    ins.BindParam(2, i);
    ins.Execute();
  }
  ZRString r2;
  ASSERT_TRUE(db->ReadSetting("R2", r2));
  EXPECT_EQ(r2, "2");

  ZRSqlStmt count(db.get());
  count.SetSqlStmtText("SELECT COUNT(*) FROM ZR_PROJECT WHERE KEY = ?1");
  count.BindParam(1, ZRString("K"));
  // Starting at -1 keeps an untouched variable from passing for a result. Bind takes the address
  // of n as the target for column 1, so n must live as long as rows are fetched; FetchNext answers
  // 1 for a row and 0 at the end.
  long n = -1;
  count.Bind(1, &n);
  count.Execute();
  ASSERT_EQ(count.FetchNext(), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(count.FetchNext(), 0);
}

// NotifyUser and QueryUser both go through the sink and return its answer. The message is built
// with severity 2, which the notification keeps, while the question arrives with severity 3. The
// inserts replace %1 and %2 in the order they were added.
TEST(MessagesTest, SinkSeesComposedTextAndAnswers) {
  korvel::host::SetResourceString(4711, "Position %1 in %2 fehlt");
  std::vector<ZRUserMessage> seen;
  ZRMessageSink previous = SetMessageSink([&](const ZRUserMessage& m) {
    seen.push_back(m);
    return korvel::host::IDNO;
  });
  ZRErrorMessage msg(2, 7, 4711, "ZRLV");
  msg.AddInsert("01.0010");
  msg.AddInsert("Rohbau");
  EXPECT_EQ(msg.NotifyUser(), korvel::host::IDNO);
  EXPECT_EQ(msg.QueryUser(), korvel::host::IDNO);
  // Put back before the assertions: a failing ASSERT returns at once, and the sink refers to the
  // local vector.
  SetMessageSink(previous);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "Position 01.0010 in Rohbau fehlt");
  EXPECT_EQ(seen[0].severity, 2);
  EXPECT_EQ(seen[1].severity, 3);
  // An id without a text falls back to "Meldung " followed by the id, so GetText still gives the
  // user something to quote.
  ZRErrorMessage missing(0, 0, 999999);
  EXPECT_EQ(missing.GetText(), "Meldung 999999");
  // The text for 4711 belongs to the whole process and would otherwise be visible to tests that
  // run later.
  korvel::host::ClearResourceStrings();
}


// SetText compares before it stores: the first call changes empty to "Langtext" and answers true,
// the same text again answers false. Assigning a ZRLangText replaces the content as well.
TEST(VarTextTest, SetTextTellsWhetherItChanged) {
  ZRVarTextPtr t;
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.SetText("Langtext"));
  EXPECT_FALSE(t.SetText("Langtext"));
  t = ZRLangText("anders");
  EXPECT_EQ(t.GetText(), "anders");
}

namespace {

// Collects the keys of the direct children in index order, without descending further, so a
// comparison checks both membership and order. The task must not be null.
std::vector<ZRString> ChildKeys(const ZRTimeScheduleItem* task) {
  std::vector<ZRString> keys;
  for (int i = 0; i < task->GetNumChilds(); ++i) keys.push_back(task->GetChildAt(i)->GetKey());
  return keys;
}

}  // namespace

TEST_F(MasterDataTest, ScheduleTasksAreRowsOfTheirSchedule) {
  ZRPObjId scheduleId, taskId;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* schedule = new ZRTimeSchedule;
    schedule->IncrRefCounter();
    schedule->SetName("Bauzeitenplan");
    ZRTimeScheduleItem* root = schedule->CreateRootItem("P");
    // A second call hands back the existing root and leaves its key alone: after the reload the
    // key is still "P", not "other".
    EXPECT_EQ(schedule->CreateRootItem("other"), root);  // one root
    ZRTimeScheduleItem* shell = root->AddChild("Rohbau");
    root->AddChild("Ausbau")->SetDates(ZRDate(2027, 6, 1), ZRDate(2027, 9, 30));
    shell->AddChild("Erdarbeiten")->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
    ZRTimeScheduleItem* walls = shell->AddChild("Mauerwerk");
    walls->SetDates(ZRDate(2027, 3, 10), ZRDate(2027, 5, 20));
    // Saving the schedule writes its tasks too. The item walls is never passed to Save, yet it has
    // a valid id afterwards.
    ASSERT_EQ(db->Save(schedule), 1);
    scheduleId = schedule->GetObjId();
    taskId = walls->GetObjId();
    EXPECT_TRUE(korvel::pid::IsValid(taskId));
    schedule->Delete();
  }
  {
    auto db = ZRDatabase::Open(m_path);
    auto* schedule = dynamic_cast<ZRTimeSchedule*>(db->LoadObject(scheduleId));
    ASSERT_NE(schedule, nullptr);
    schedule->IncrRefCounter();
    EXPECT_FALSE(schedule->AreTasksLoaded());  // read on the first request
    // Asking for the root is what reads the task rows; the children then appear in the order in
    // which they were added.
    ZRTimeScheduleItem* root = schedule->GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKey(), "P");
    EXPECT_EQ(ChildKeys(root), (std::vector<ZRString>{"Rohbau", "Ausbau"}));
    ZRTimeScheduleItem* shell = root->GetChildAt(0);
    EXPECT_EQ(ChildKeys(shell), (std::vector<ZRString>{"Erdarbeiten", "Mauerwerk"}));
    EXPECT_EQ(shell->GetChildAt(1)->GetEndDate(), ZRDate(2027, 5, 20));
    EXPECT_EQ(shell->GetChildAt(1)->GetParent(), shell);
    EXPECT_EQ(shell->GetTimeSchedule(), schedule);
    EXPECT_TRUE(schedule->HasItem(shell->GetChildAt(1)));
    // Summary dates follow the children; computing them is no change.
    root->ActualizeParentData();
    EXPECT_EQ(shell->GetStartDate(), ZRDate(2027, 3, 1));
    EXPECT_EQ(root->GetEndDate(), ZRDate(2027, 9, 30));
    EXPECT_FALSE(shell->IsModified());
    // A task added to the loaded schedule is saved with it.
    root->AddChild("Abnahme")->SetDates(ZRDate(2027, 10, 4), ZRDate(2027, 10, 4));
    ASSERT_EQ(db->Save(schedule), 1);
    schedule->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  // A task loaded on its own finds its schedule and its place in the tree.
  auto* walls = dynamic_cast<ZRTimeScheduleItem*>(db->LoadObject(taskId));
  ASSERT_NE(walls, nullptr);
  walls->IncrRefCounter();
  ZRTimeSchedule* schedule = walls->GetTimeSchedule();
  ASSERT_NE(schedule, nullptr);
  EXPECT_EQ(schedule->GetName(), "Bauzeitenplan");
  ASSERT_NE(walls->GetParent(), nullptr);
  EXPECT_EQ(walls->GetParent()->GetKey(), "Rohbau");
  // The third key proves that the task added through the second connection was written by the
  // schedule's save.
  EXPECT_EQ(ChildKeys(schedule->GetRootItem()), (std::vector<ZRString>{"Rohbau", "Ausbau", "Abnahme"}));
  walls->Delete();
}

// Every column of the records and rows added for construction kinds, units
// and schedule tasks comes back through a new connection.
TEST_F(MasterDataTest, EveryColumnOfKindsUnitsAndTasksComesBack) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* kind = new ZRPMSItem;
  auto* unit = new ZRUnit("m2", "Quadratmeter", static_cast<short>(db->GetDbIdx()));
  auto* schedule = new ZRTimeSchedule;
  for (ZRPersistent* p : std::initializer_list<ZRPersistent*>{kind, unit, schedule}) {
    p->IncrRefCounter();
    ASSERT_EQ(db->Save(p), 1);
  }
  // The tasks are added after the schedule's first save, so it is saved a second time to give them
  // rows and ids before the round trip.
  ZRTimeScheduleItem* task = schedule->CreateRootItem("P")->AddChild("T1");
  task->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
  ASSERT_EQ(db->Save(schedule), 1);

  auto* structure = new ZRStructure("11PPPP", 0);
  structure->IncrRefCounter();
  ASSERT_EQ(db->Save(structure), 1);
  // MASK is given the very text the structure was built from, and LEVELS is entered in the keep
  // set, in place of running this object with default options like the others. RoundTrip answers
  // with text, and the empty string is the result wanted, so a failing check prints what it
  // returned.
  korvel::test::RoundTripOptions levels;
  levels.use["MASK"] = korvel::test::RtValue::OfText("11PPPP");
  levels.keep.insert("LEVELS");
  EXPECT_EQ(korvel::test::RoundTrip(structure, structure, korvel::test::ReloadById(), levels), "");
  structure->Delete();
  EXPECT_EQ(korvel::test::RoundTrip(kind, kind, korvel::test::ReloadById()), "");
  EXPECT_EQ(korvel::test::RoundTrip(unit, unit, korvel::test::ReloadById()), "");
  // A task is saved by its schedule.
  EXPECT_EQ(korvel::test::RoundTrip(task, schedule, korvel::test::ReloadById()), "");
  for (ZRPersistent* p : std::initializer_list<ZRPersistent*>{kind, unit, schedule}) p->Delete();
}

namespace {

// The stored calendar reference of a schedule's row, as hex ("" for none);
// "missing" when the table has no such column.
std::string StoredCalendarRef(const std::string& path, const ZRPObjId& schedule) {
  // Reads through SQLite directly, so the answer shows what the file holds and not what ZRDatabase
  // or a loaded object would report.
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string out = "missing";
  // An unknown column already makes the prepare fail, which leaves the preset "missing" in place.
  // The id is compared as text: hex() gives upper-case digits and the comparison heeds case, so
  // pid::Hex has to produce the same form.
  if (sqlite3_prepare_v2(raw, "SELECT hex(KALENDERREF) FROM TERMINPLAN WHERE hex(OBJID) = ?1", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    const std::string id = korvel::pid::Hex(schedule);
    sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    // SQLite's hex() turns NULL into an empty string, so a row without a calendar gives "" and
    // stays distinct from "no row". The text belongs to the statement and is copied before the
    // statement is finalized.
    out = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)
              ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
              : "no row";
  }
  // Finalizing comes first because sqlite3_close refuses a connection with open statements; a null
  // statement, left by a failed prepare, is a no-op here.
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  return out;
}

}  // namespace

// A schedule's calendar is a column of its row: reopened over a new
// connection, the schedule answers the calendar again.
TEST_F(MasterDataTest, ScheduleCalendarComesBackOverANewConnection) {
  ZRPObjId scheduleId, calendarId;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* calendar = new ZRCalendar;
    calendar->IncrRefCounter();
    calendar->SetName("Bauzeitenkalender");
    // The calendar is saved first, so it has its id by the time the schedule's row has to refer to
    // it.
    ASSERT_EQ(db->Save(calendar), 1);
    auto* schedule = new ZRTimeSchedule;
    schedule->IncrRefCounter();
    schedule->SetName("Bauzeitenplan");
    schedule->CreateRootItem("P")->AddChild("T1")->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
    schedule->SetCalPtr(calendar);
    EXPECT_TRUE(schedule->IsModified());
    ASSERT_EQ(db->Save(schedule), 1);
    scheduleId = schedule->GetObjId();
    calendarId = calendar->GetObjId();
    schedule->Delete();
    calendar->Delete();
  }
  EXPECT_EQ(StoredCalendarRef(m_path, scheduleId), korvel::pid::Hex(calendarId));
  auto db = ZRDatabase::Open(m_path);
  auto* schedule = dynamic_cast<ZRTimeSchedule*>(db->LoadObject(scheduleId));
  ASSERT_NE(schedule, nullptr);
  schedule->IncrRefCounter();
  ZRCalendar* calendar = schedule->GetCalPtr();
  ASSERT_NE(calendar, nullptr);
  // The calendar was loaded anew, so identity is checked by id and not by pointer.
  EXPECT_TRUE(korvel::pid::Equal(calendar->GetObjId(), calendarId));
  EXPECT_EQ(calendar->GetName(), "Bauzeitenkalender");
  EXPECT_FALSE(schedule->IsModified());  // resolving is no change
  // Every column of the schedule's row, the calendar's among them.
  EXPECT_EQ(korvel::test::RoundTrip(schedule, schedule, korvel::test::ReloadById()), "");
  schedule->Delete();
}

// A calendar whose row is gone is reported, the schedule is used without it,
// and a save of the schedule keeps the stored reference.
TEST_F(MasterDataTest, ScheduleCalendarThatDoesNotResolveIsKeptAndReported) {
  ZRPObjId scheduleId, calendarId;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* calendar = new ZRCalendar;
    calendar->IncrRefCounter();
    calendar->SetName("Kal");
    ASSERT_EQ(db->Save(calendar), 1);
    auto* schedule = new ZRTimeSchedule;
    schedule->IncrRefCounter();
    schedule->SetName("Plan");
    schedule->SetCalPtr(calendar);
    ASSERT_EQ(db->Save(schedule), 1);
    scheduleId = schedule->GetObjId();
    calendarId = calendar->GetObjId();
    schedule->Delete();
    calendar->Delete();
  }
  {
    // The row is removed behind the library's back, after its handle has gone out of scope. The
    // schedule's row keeps a reference that no longer leads anywhere.
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    sqlite3_exec(raw, "DELETE FROM KALENDER", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  std::vector<ZRUserMessage> seen;
  ZRMessageSink previous = SetMessageSink([&](const ZRUserMessage& m) {
    seen.push_back(m);
    return korvel::host::IDOK;
  });
  {
    auto db = ZRDatabase::Open(m_path);
    auto* schedule = dynamic_cast<ZRTimeSchedule*>(db->LoadObject(scheduleId));
    ASSERT_NE(schedule, nullptr);
    schedule->IncrRefCounter();
    // Asked twice on purpose: both calls answer null, and the message count below shows that the
    // failed lookup is remembered and not reported again.
    EXPECT_EQ(schedule->GetCalPtr(), nullptr);
    EXPECT_EQ(schedule->GetCalPtr(), nullptr);
    // The new name gives the save something to write. The row is then written while GetCalPtr
    // answers null, and that must not blank the stored reference.
    schedule->SetName("Plan 2");
    ASSERT_EQ(db->Save(schedule), 1);
    schedule->Delete();
  }
  SetMessageSink(previous);
  ASSERT_EQ(seen.size(), 1u);  // once, not per question
  // The message has to name the calendar by its id in hex, the one thing still known about it.
  EXPECT_NE(std::string(seen[0].text).find(korvel::pid::Hex(calendarId)), std::string::npos) << seen[0].text;
  EXPECT_EQ(StoredCalendarRef(m_path, scheduleId), korvel::pid::Hex(calendarId));
}

// A project written before schedules stored their calendar opens: its
// schedules have none, and the first save adds the column.
TEST_F(MasterDataTest, ProjectWithoutScheduleCalendarColumnOpens) {
  ZRPObjId scheduleId;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* schedule = new ZRTimeSchedule;
    schedule->IncrRefCounter();
    schedule->SetName("Alt");
    schedule->CreateRootItem("P")->AddChild("T1")->SetDates(ZRDate(2027, 3, 1), ZRDate(2027, 3, 12));
    ASSERT_EQ(db->Save(schedule), 1);
    scheduleId = schedule->GetObjId();
    schedule->Delete();
  }
  {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    // Dropping the column gives the file the older layout. The assertion is fatal because with the
    // column still there the rest would prove nothing about such projects.
    ASSERT_EQ(sqlite3_exec(raw, "ALTER TABLE TERMINPLAN DROP COLUMN KALENDERREF", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  ASSERT_EQ(StoredCalendarRef(m_path, scheduleId), "missing");
  ZRPObjId calendarId;
  {
    auto db = ZRDatabase::Open(m_path);
    auto* schedule = dynamic_cast<ZRTimeSchedule*>(db->LoadObject(scheduleId));
    ASSERT_NE(schedule, nullptr);
    schedule->IncrRefCounter();
    EXPECT_EQ(schedule->GetName(), "Alt");
    // A missing column reads as no calendar, and the name and tasks still load as usual.
    EXPECT_EQ(schedule->GetCalPtr(), nullptr);
    ASSERT_NE(schedule->GetRootItem(), nullptr);
    EXPECT_EQ(schedule->GetRootItem()->GetNumChilds(), 1);
    auto* calendar = new ZRCalendar;
    calendar->IncrRefCounter();
    calendar->SetName("Neu");
    ASSERT_EQ(db->Save(calendar), 1);
    calendarId = calendar->GetObjId();
    schedule->SetCalPtr(calendar);
    // This save has to add the column as well as fill it; the connection opened next reads the
    // reference back from the file.
    ASSERT_EQ(db->Save(schedule), 1);
    schedule->Delete();
    calendar->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  auto* schedule = dynamic_cast<ZRTimeSchedule*>(db->LoadObject(scheduleId));
  ASSERT_NE(schedule, nullptr);
  schedule->IncrRefCounter();
  ASSERT_NE(schedule->GetCalPtr(), nullptr);
  EXPECT_TRUE(korvel::pid::Equal(schedule->GetCalPtr()->GetObjId(), calendarId));
  schedule->Delete();
}

}  // namespace platform_masterdata_test
