// Project files from outside: a hostile schema is refused before anything
// runs or is written, a read-only open changes nothing, no statement runs
// without end, and sessions of ended processes are cleaned at a writing open.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ZRDatabase.h"

namespace platform_project_file_test {

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProjectFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvel_projectfile_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    m_path = (m_dir / "project.korvel").string();
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    db->WriteSetting("NAME", "sample");
  }
  void TearDown() override {
    ::chmod(m_dir.c_str(), 0700);
    fs::remove_all(m_dir);
  }
  void RunSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
  }
  bool HasCompanions() const { return fs::exists(m_path + "-wal") || fs::exists(m_path + "-shm"); }

  fs::path m_dir;
  std::string m_path;
};

// Each hostile or damaged schema is refused with a reason; the file keeps
// every byte and the hostile objects never run.
TEST_F(ProjectFile, AHostileSchemaIsRefusedBeforeAnythingRuns) {
  struct Case {
    const char* name;
    const char* sql;
    const char* reason;
  };
  const Case cases[] = {
      {"trigger", "CREATE TRIGGER t AFTER INSERT ON ZR_SESSIONS BEGIN DELETE FROM ZR_PROJECT; END", "trigger"},
      {"view in place of a table", "DROP TABLE ZR_LOCKS; CREATE VIEW ZR_LOCKS AS SELECT 1 AS OBJID, 2 AS SESSION",
       "view"},
      {"other view", "CREATE VIEW v AS SELECT * FROM ZR_PROJECT", "view"},
      {"unexpected column name", "CREATE TABLE LVBO (OBJID BLOB, CLASSNO INTEGER, \"x FROM ZR_PROJECT; --\" TEXT)",
       "column named"},
      {"missing framework table", "DROP TABLE ZR_LINKS", "ZR_LINKS is missing"},
      {"framework table without its column",
       "DROP TABLE ZR_SESSIONS; CREATE TABLE ZR_SESSIONS (SESSION INTEGER PRIMARY KEY, STARTED REAL)",
       "lacks its column PID"},
  };
  const std::string pristine = m_path + ".pristine";
  fs::copy_file(m_path, pristine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::copy_file(pristine, m_path, fs::copy_options::overwrite_existing);
    RunSql(c.sql);
    const std::string before = Bytes(m_path);
    for (int mode : {ZRDatabase::ZRDB_OPEN_EXISTING, ZRDatabase::ZRDB_READONLY}) {
      try {
        ZRDatabase::Open(ZRString(m_path), mode);
        ADD_FAILURE() << "opened";
      } catch (const ZRDbException& e) {
        EXPECT_NE(std::string(e.GetMessage()).find(c.reason), std::string::npos) << e.GetMessage();
        EXPECT_NE(std::string(e.GetMessage()).find(m_path), std::string::npos) << e.GetMessage();
      }
    }
    EXPECT_EQ(Bytes(m_path), before);
    EXPECT_FALSE(HasCompanions());
  }
}

// Names of columns come from the declarations, never from the file; the
// connection runs defensive, with an untrusted schema.
TEST_F(ProjectFile, ConnectionsRunHardened) {
  auto db = ZRDatabase::Open(ZRString(m_path));
  int on = -1;
  sqlite3_db_config(db->GetHandle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &on);
  EXPECT_EQ(on, 1);
  sqlite3_db_config(db->GetHandle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &on);
  EXPECT_EQ(on, 0);
  sqlite3_db_config(db->GetHandle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &on);
  EXPECT_EQ(on, 0);
}

TEST_F(ProjectFile, AStatementPastTheStepLimitIsStoppedWithAClearError) {
  auto db = ZRDatabase::Open(ZRString(m_path));
  db->SetStatementStepLimit(100000);
  ZRSqlStmt endless(db.get());
  endless.SetSqlStmtText("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT COUNT(*) FROM c");
  try {
    endless.Execute();
    endless.FetchNext();
    FAIL() << "the statement ran";
  } catch (const ZRDbException& e) {
    EXPECT_NE(std::string(e.GetMessage()).find("limit of 100000 steps"), std::string::npos) << e.GetMessage();
  }
  // The next statement has its own budget.
  ZRString value;
  EXPECT_TRUE(db->ReadSetting("NAME", value));
  EXPECT_EQ(value, "sample");
}

TEST_F(ProjectFile, AReadOnlyOpenChangesNoByteAndMakesNoCompanionFiles) {
  ASSERT_FALSE(HasCompanions());
  const std::string before = Bytes(m_path);
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_READONLY);
    EXPECT_TRUE(db->IsReadOnly());
    ZRString value;
    EXPECT_TRUE(db->ReadSetting("NAME", value));
    EXPECT_THROW(db->GetNewObjectId(nullptr), ZRDbException);
    EXPECT_FALSE(HasCompanions());
  }
  EXPECT_EQ(Bytes(m_path), before);
  EXPECT_FALSE(HasCompanions());
}

// A file or directory the process may not write: "cannot write" with the
// system's reason (root may write anything, so there it opens).
TEST_F(ProjectFile, AnUnwritableFileOrDirectoryCannotBeWritten) {
  struct Case {
    const char* name;
    fs::path target;
    mode_t mode;
  };
  const Case cases[] = {{"read-only file", m_path, 0444}, {"read-only directory", m_dir, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(c.target.c_str(), c.mode), 0);
    const bool writable = ::access(c.target.c_str(), W_OK) == 0;
    try {
      ZRDatabase::Open(ZRString(m_path));
      EXPECT_TRUE(writable);
    } catch (const ZRDbException& e) {
      EXPECT_FALSE(writable);
      EXPECT_NE(std::string(e.GetMessage()).find("cannot write project"), std::string::npos) << e.GetMessage();
      EXPECT_NE(std::string(e.GetMessage()).find("Permission denied"), std::string::npos) << e.GetMessage();
    }
    // Reading still works.
    EXPECT_NO_THROW(ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_READONLY));
    ::chmod(c.target.c_str(), c.target == m_dir ? 0700 : 0600);
  }
}

TEST_F(ProjectFile, PathsThatLeadNowhereAreRefused) {
  const fs::path link = m_dir / "link.korvel";
  fs::create_symlink(m_dir / "nothing.korvel", link);
  EXPECT_THROW(ZRDatabase::Open(ZRString(link.string()), ZRDatabase::ZRDB_CREATE), ZRDbException);
  EXPECT_FALSE(fs::exists(m_dir / "nothing.korvel"));
  EXPECT_THROW(ZRDatabase::Open(ZRString(""), ZRDatabase::ZRDB_CREATE), ZRDbException);
  EXPECT_THROW(ZRDatabase::Open(ZRString(m_dir.string())), ZRDbException);  // a directory
}

// Sessions and locks of a process of this host that ended are cleaned when
// the project is opened for writing; a read-only open leaves them.
TEST_F(ProjectFile, SessionsOfEndedProcessesGoAtAWritingOpen) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  RunSql("INSERT INTO ZR_SESSIONS (SESSION, STARTED, PID, HOST) VALUES (77, 0, " + std::to_string(child) + ", '" +
         host + "'); INSERT INTO ZR_SESSIONS (SESSION, STARTED, PID, HOST) VALUES (78, 0, 1, 'elsewhere'); " +
         "INSERT INTO ZR_LOCKS (OBJID, SESSION) VALUES (x'00000000004D00000001', 77)");
  auto count = [this](const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
  };
  { auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_READONLY); }
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZR_SESSIONS WHERE SESSION = 77"), 1);
  { auto db = ZRDatabase::Open(ZRString(m_path)); }
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZR_SESSIONS WHERE SESSION = 77"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZR_LOCKS"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ZR_SESSIONS WHERE SESSION = 78"), 1);  // another host: alive
}

}  // namespace

}  // namespace platform_project_file_test
