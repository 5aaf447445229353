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
  EXPECT_NE(m_out.find("ZRLVAngebot  Rohbau"), std::string::npos) << m_out;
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
       "00000000000100000001 (ZRLVAngebot) could not be read"},
      {"object without its row", "DELETE FROM LVBO", "--project '{FILE}' info", 1,
       "00000000000100000001 (ZRLVAngebot) could not be read"},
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

// The sample offer LV is read back over a new connection, recalculated from
// the cost lines read back (EUR and CHF at 1.25, allocations per main cost
// type, internal positions, a group factor of 1.05 on 02) and printed with
// its prices.
TEST_F(KorvelCli, SamplePrintsTheTreeThenThePricesRecalculatedFromWhatWasReadBack) {
  const std::string file = (m_dir / "priced.korvel").string();
  ASSERT_EQ(Run("sample '" + file + "'"), 0) << m_err;
  EXPECT_EQ(m_err, "");
  const std::string expected =
      "LV Rohbau\n"
      "  01 Erdarbeiten\n"
      "    Boden der Klasse 3 bis 5\n"
      "    01.0010 Oberboden abtragen | 350 m2\n"
      "    01.0020 Baugrube ausheben | 480 m3\n"
      "      01.0020.1 Aushub laden | 480 m3\n"
      "      01.0020.2 Abfuhr zur Deponie | 288 m3\n"
      "  02 Mauerarbeiten\n"
      "    02.01 Kellergeschoss\n"
      "      02.01.0010 Mauerwerk KS 24 cm | 120 m2\n"
      "        02.01.0010.1 Kalksandstein 24 cm | 126 m2\n"
      "        02.01.0010.2 D\xC3\xBCnnbettm\xC3\xB6rtel | 1.440 kg\n"
      "      02.01.0020 Mauerwerk KS 17,5 cm | 85,5 m2\n"
      "    02.0030 Ringbalken | 42 m\n"
      "    Ausf\xC3\xBChrung nach DIN 1053\n"
      "\n"
      "prices in EUR\n"
      "  01 Erdarbeiten | total 8.969,53\n"
      // 350 x (0.05 h x 48 x 1.25 + 0.02 x 85 x 1.15)
      "    01.0010 Oberboden abtragen | 350 m2 | unit price 4,96 | total 1.734,25\n"
      // from the internal positions: 1 x (0.04 x 48 x 1.25 + 0.03 x 95 x 1.15) + 0.6 x 14.5 x 1.08
      "    01.0020 Baugrube ausheben | 480 m3 | unit price 15,07 | total 7.235,28\n"
      // (13,114.00 + 3,458.70) x 1.05
      "  02 Mauerarbeiten | total 17.401,33\n"
      "    02.01 Kellergeschoss | total 13.114,00\n"
      // 1.05 x (24.8 CHF x 1.25 x 1.1 + 0.45 x 48 x 1.25) + 12 x 0.35 x 1.1
      "      02.01.0010 Mauerwerk KS 24 cm | 120 m2 | unit price 68,78 | total 8.253,00\n"
      "      02.01.0020 Mauerwerk KS 17,5 cm | 85,5 m2 | unit price 56,85 | total 4.861,00\n"
      // 0.8 x 48 x 1.25 + 0.15 x 110 x 1.1 + 12 CHF x 1.25 x 1.08
      "    02.0030 Ringbalken | 42 m | unit price 82,35 | total 3.458,70\n"
      "LV Rohbau | total 26.370,86\n";
  EXPECT_EQ(m_out, expected);
  // The project holds the offer LV and its cost structure.
  EXPECT_EQ(Run("--project '" + file + "' info"), 0) << m_err;
  EXPECT_NE(m_out.find("00000000000100000001  ZRLVAngebot  Rohbau"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("ZRKostenstruktur  Kosten Rohbau"), std::string::npos) << m_out;
}

TEST_F(KorvelCli, ALinkToNothingIsNotFollowedToMakeAFile) {
  const fs::path link = m_dir / "link.korvel";
  fs::create_symlink(m_dir / "elsewhere.korvel", link);
  EXPECT_EQ(Run("--project '" + link.string() + "' demo"), 1);
  EXPECT_NE(m_err.find("symbolic link to nothing"), std::string::npos) << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "elsewhere.korvel"));
}

}  // namespace
