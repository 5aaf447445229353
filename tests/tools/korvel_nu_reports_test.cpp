// The subcontractor reports of the host over the sample with its
// subcontractor LV "NU Rohbau" (order phase; AE1 active and awarded to the
// first of its three bidders, AE2 without award; two supplements of AE1):
// the bidder ranking and the supplements, as CSV and as HTML pages.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"

namespace tools_korvel_nu_reports_test {

namespace {

namespace fs = std::filesystem;

std::size_t NuColumn(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return header.size();
}

class NuHostReports : public ::testing::Test {
 protected:
  NuHostReports() {
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.kor").string();
    // The sample holds the subcontractor LV.
    EXPECT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  int Run(const std::string& arguments) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, arguments, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
  }
  std::string Report(const std::string& name, const std::string& format) {
    const std::string file = (m_dir / (name + "." + format)).string();
    EXPECT_EQ(Run("--project '" + m_sample + "' report " + name + " --lv 'NU Rohbau' --format " + format +
                  " --out '" + file + "'"),
              0)
        << m_err;
    return korvel::test::ReadHostOutput(file);
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

}  // namespace

// The awarded unit with its two supplements; the header sums both.
TEST_F(NuHostReports, SupplementsListTheAwardedUnitsWithTheirSupplements) {
  const auto rows = korvel::test::CsvRows(Report("nu-supplements", "csv"));
  ASSERT_GE(rows.size(), 3u);
  const std::size_t unit = NuColumn(rows[0], "AE"), number = NuColumn(rows[0], "Nr."),
                    name = NuColumn(rows[0], "Nachtrag"), sum = NuColumn(rows[0], "Nachtragssumme");
  ASSERT_LT(number, rows[0].size());
  ASSERT_LT(name, rows[0].size());
  std::vector<std::string> supplements;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (!rows[i][number].empty()) supplements.push_back(rows[i][unit] + " " + rows[i][number] + " " + rows[i][name]);
  EXPECT_EQ(supplements, (std::vector<std::string>{"AE1 N1 Mehrmengen Aushub", "AE1 N2 Zusatzleistung Drainage"}));
  ASSERT_LT(sum, rows[0].size());
  EXPECT_EQ(rows[1][sum].substr(0, 5), "2.050");

  const std::string page = Report("nu-supplements", "html");
  EXPECT_NE(page.find("Zusatzleistung Drainage"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(NuHostReports, BidderRankingRunsOverTheSubcontractorLvOnly) {
  const auto rows = korvel::test::CsvRows(Report("bidders", "csv"));
  ASSERT_GE(rows.size(), 1u);
  // The ranking of an LV of another kind is refused.
  EXPECT_EQ(Run("--project '" + m_sample + "' report bidders --lv Rohbau --format csv"), 1);
  EXPECT_NE(m_err.find("report bidders takes a subcontractor LV"), std::string::npos) << m_err;
  EXPECT_EQ(Run("--project '" + m_sample + "' report nu-supplements --lv Keins --format csv"), 1);
  EXPECT_EQ(Run("--project '" + m_sample + "' report bidders --lv 'NU Rohbau' --format pdf"), 2);
}

// The ranking of the active unit over the sample's three positions, as the
// host calculates the LV: its real bidders by their totals (not by number or
// name); the unit's own row and the pseudo bidders without a price are left out.
TEST_F(NuHostReports, BidderRankingListsTheActiveUnitsBiddersByRank) {
  const std::string csv = Report("bidders", "csv");
  const auto rows = korvel::test::CsvRows(csv);
  ASSERT_GE(rows.size(), 2u) << csv;
  const std::size_t unit = NuColumn(rows[0], "AE"), bidder = NuColumn(rows[0], "Bieter"),
                    rank = NuColumn(rows[0], "Rang"), total = NuColumn(rows[0], "GP");
  for (std::size_t column : {unit, bidder, rank, total}) ASSERT_LT(column, rows[0].size()) << csv;
  std::vector<std::string> listed;
  for (std::size_t i = 1; i < rows.size(); ++i)
    listed.push_back(rows[i][unit] + "|" + rows[i][bidder] + "|" + rows[i][rank] + "|" + rows[i][total]);
  EXPECT_EQ(listed, (std::vector<std::string>{"AE1|Schmidt GmbH|1|24.990,00 EUR", "AE1|Bau Maier|2|25.860,00 EUR",
                                              "AE1|Huber Hochbau|3|27.570,00 EUR"}))
      << csv;
}

// The ranking page in a real browser: the active unit's bidders by rank, the
// awarded one marked. Skipped where Debian's chromium is missing.
TEST_F(NuHostReports, BidderRankingPageShowsTheRanksInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  Report("bidders", "html");
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + (m_dir / "bidders.html").string(), dom,
                                    why))
      << why;
  std::size_t at = dom.find("<td>Schmidt GmbH</td>");
  ASSERT_NE(at, std::string::npos) << dom;
  for (const char* cell : {"<td>Bau Maier</td>", "<td>beauftragt</td>", "<td>Huber Hochbau</td>"}) {
    const std::size_t found = dom.find(cell, at);
    ASSERT_NE(found, std::string::npos) << cell << "\n" << dom;
    at = found;
  }
}

// The supplements page in a real browser: its supplement table shows the
// two supplements of the awarded unit. Skipped where Debian's chromium is missing.
TEST_F(NuHostReports, SupplementsPageShowsTheSupplementsInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  Report("nu-supplements", "html");
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + (m_dir / "nu-supplements.html").string(),
                                    dom, why))
      << why;
  const std::size_t first = dom.find("<td>Mehrmengen Aushub</td>");
  ASSERT_NE(first, std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>Zusatzleistung Drainage</td>", first), std::string::npos) << dom;
}


// A damaged cell of the subcontractor LV's own row or of its award rows:
// the LV opens, the report is printed, the cell is named on stderr, and the
// exit code tells of the damage.
TEST_F(NuHostReports, ADamagedCellIsToldAndTheReportStillPrinted) {
  struct Case {
    const char* sql;
    const char* told;
  };
  const Case cases[] = {
      {"UPDATE LVBO SET NUFLAG = 'x' WHERE NUFLAG IS NOT NULL", "table LVBO: column NUFLAG holds \"x\""},
      {"UPDATE VERGBIETER SET FLAG = 'abc' WHERE BIETERNAME = 'Huber Hochbau'",
       "table VERGBIETER: column FLAG holds \"abc\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string file = (m_dir / ("damaged" + std::to_string(++n) + ".kor")).string();
    fs::copy_file(m_sample, file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1) << "the sample holds no such row";
    sqlite3_close(db);
    EXPECT_EQ(Run("--project '" + file + "' report bidders --lv 'NU Rohbau' --format csv"), 1) << m_err;
    EXPECT_NE(m_out.find("Schmidt GmbH"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("Bau Maier"), std::string::npos) << m_out;
    EXPECT_NE(m_err.find(c.told), std::string::npos) << m_err;
  }
}

}  // namespace tools_korvel_nu_reports_test
