// The host over a sample whose cost lines lost their cost type or name a
// currency without a rate: the prices are shown, the library's message
// names what is missing on stderr, the exit code is 1 and the project file
// is only read.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/HostOutput.h"
#include "common/ScratchDir.h"

namespace tools_korvel_missing_costs_test {

namespace {

namespace fs = std::filesystem;

class KorvelMissingCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.korvel").string();
    ASSERT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  // Runs korvel with the arguments; its exit code, stdout in m_out, stderr in m_err.
  int Run(const std::string& args) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, args, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
  }
  // Runs the statement on the file; the first column of the first row it
  // gives, as text, else the number of rows it changed.
  static std::string Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string first;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path;
      sqlite3_close(db);
      return first;
    }
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
    int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(statement, 0))
        first = reinterpret_cast<const char*>(text);
      step = sqlite3_step(statement);
    }
    EXPECT_EQ(step, SQLITE_DONE) << sql;
    if (first.empty()) first = std::to_string(sqlite3_changes(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return first;
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

// Each case damages a copy of the sample: the material line of 02.01.0010
// (24.8 CHF), its cost type Material, or the rate of the cost type Lohn.
TEST_F(KorvelMissingCosts, PricesTellOfAMissingCostTypeOrRateAndEndWithExitCode1) {
  const std::string line = Sql(m_sample, "SELECT hex(OBJID) FROM LVANSATZ WHERE KOSTEN LIKE '24.8%' AND hex(LVREF) = '00000000000100000001'");
  const std::string type = Sql(m_sample, "SELECT hex(KASREF) FROM LVANSATZ WHERE KOSTEN LIKE '24.8%' AND hex(LVREF) = '00000000000100000001'");
  ASSERT_EQ(line.size(), 20u);
  ASSERT_EQ(type.size(), 20u);
  const struct {
    const char* name;
    std::string damage;
    std::string told;
  } cases[] = {
      {"cost type row deleted", "DELETE FROM ZRKOSTENART WHERE OBJID = x'" + type + "'",
       "row " + line + " (cost type " + type + ")"},
      {"reference to no cost type",
       "UPDATE LVANSATZ SET KASREF = x'000000000001000000FF' WHERE OBJID = x'" + line + "'",
       "1 cost-estimate line(s) of table LVANSATZ name in column KASREF a cost type the project does not hold; "
       "their costs cannot be calculated and are missing from the prices, and the rows are kept unchanged in the "
       "project: row " +
           line + " (cost type 000000000001000000FF)"},
      {"rate of a line in a currency without rate",
       "UPDATE LVANSATZ SET KOSTEN = replace(KOSTEN, 'CHF', 'USD') WHERE OBJID = x'" + line + "'",
       "The currency USD has no rate into EUR"},
      {"rate of a cost type in a currency without rate",
       "UPDATE ZRKOSTENART SET KOSTEN = replace(KOSTEN, 'EUR', 'USD') WHERE KURZBEZ = 'Lohn'",
       "The currency USD has no rate into EUR"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (m_dir / ("case" + std::to_string(++n) + ".korvel")).string();
    fs::copy_file(m_sample, file);
    ASSERT_EQ(Sql(file, c.damage), "1");
    const std::string before = korvel::test::ReadHostOutput(file);
    EXPECT_EQ(Run("--project '" + file + "' prices"), 1) << m_err;
    EXPECT_NE(m_err.find(c.told), std::string::npos) << m_err;
    // The prices are shown all the same, and the file is only read.
    EXPECT_NE(m_out.find("LV Rohbau | total "), std::string::npos) << m_out;
    EXPECT_EQ(korvel::test::ReadHostOutput(file), before);
    EXPECT_FALSE(fs::exists(file + "-wal"));
  }
}

}  // namespace

}  // namespace tools_korvel_missing_costs_test
