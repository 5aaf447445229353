// The korvel host on good, damaged and hostile project files: exit codes,
// messages that name the object, and 'info' that changes no byte.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KorvelCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.korvel").string();
    ASSERT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  // Runs korvel with the arguments; its exit code, stdout in m_out, stderr in m_err.
  int Run(const std::string& args) {
    const fs::path out = m_dir / "out.txt", err = m_dir / "err.txt";
    // A run as another user may get the host copied where that user reaches it.
    const char* host = std::getenv("KORVEL_HOST");
    const std::string cmd = std::string("'") + (host && *host ? host : KORVEL_HOST_EXE) + "' " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "'";
    int status = std::system(cmd.c_str());
    m_out = Read(out);
    m_err = Read(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

TEST_F(KorvelCli, InfoReadsTheProjectWithoutChangingAByte) {
  const std::string before = Read(m_sample);
  EXPECT_EQ(Run("--project '" + m_sample + "' info"), 0) << m_err;
  EXPECT_NE(m_out.find("ZRLV  Rohbau"), std::string::npos) << m_out;
  EXPECT_EQ(Read(m_sample), before);
  EXPECT_FALSE(fs::exists(m_sample + "-wal"));
  EXPECT_FALSE(fs::exists(m_sample + "-shm"));
}

// Bad input: a clear message on stderr, a non-zero exit code, the file as it was.
TEST_F(KorvelCli, BadProjectsAndArgumentsEndWithANonZeroExitCode) {
  struct Case {
    const char* name;
    const char* damage;  // SQL on a copy of the sample, or null
    const char* args;    // {FILE} is the copy
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"object of an unknown class", "UPDATE LVBO SET CLASSNO = 9999", "--project '{FILE}' info", 1,
       "00000000000100000001 (ZRLV) could not be read"},
      {"object without its row", "DELETE FROM LVBO", "--project '{FILE}' info", 1,
       "00000000000100000001 (ZRLV) could not be read"},
      {"trigger in the file",
       "CREATE TRIGGER t AFTER UPDATE ON LVBO BEGIN DELETE FROM LVLEIST; END", "--project '{FILE}' demo", 1,
       "holds a trigger"},
      {"model table without its class column",
       "CREATE TABLE T AS SELECT OBJID, BEZ FROM LVBO; DROP TABLE LVBO; ALTER TABLE T RENAME TO LVBO",
       "--project '{FILE}' info", 1, "lacks its column CLASSNO"},
      {"empty project name", nullptr, "--project '' info", 2, "needs a file name"},
      {"missing project", nullptr, "--project '{FILE}.none' info", 1, "does not exist"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (m_dir / ("case" + std::to_string(++n) + ".korvel")).string();
    fs::copy_file(m_sample, file);
    if (c.damage) RunSql(file, c.damage);
    const std::string before = Read(file);
    std::string args = c.args;
    if (auto at = args.find("{FILE}"); at != std::string::npos) args.replace(at, 6, file);
    EXPECT_EQ(Run(args), c.code) << m_err;
    EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
    EXPECT_EQ(Read(file), before);
  }
}

TEST_F(KorvelCli, ALinkToNothingIsNotFollowedToMakeAFile) {
  const fs::path link = m_dir / "link.korvel";
  fs::create_symlink(m_dir / "elsewhere.korvel", link);
  EXPECT_EQ(Run("--project '" + link.string() + "' demo"), 1);
  EXPECT_NE(m_err.find("symbolic link to nothing"), std::string::npos) << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "elsewhere.korvel"));
}

}  // namespace
