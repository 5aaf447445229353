// The subcontractor reports of the host over the sample with its
// subcontractor LV "NU Rohbau" (order phase; AE1 active and awarded to the
// first of its three bidders, AE2 without award; two supplements of AE1):
// the bidder ranking and the supplements, as CSV and as HTML pages.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"
#include "subcontract/ZRLVNuSample.h"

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
    EXPECT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
    korvel::AddSampleSubcontractorLV(ZRString(m_sample));
  }
  int Run(const std::string& arguments) {
    const std::string out = (m_dir / "out.txt").string(), err = (m_dir / "err.txt").string();
    // A run as another user may get the host copied where that user reaches it.
    const char* host = std::getenv("KORVEL_HOST");
    const std::string command = std::string("'") + (host && *host ? host : KORVEL_HOST_EXE) + "' " + arguments +
                                " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    m_out = korvel::test::ReadHostOutput(out);
    m_err = korvel::test::ReadHostOutput(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  EXPECT_NE(m_err.find("no subcontractor LV"), std::string::npos) << m_err;
  EXPECT_EQ(Run("--project '" + m_sample + "' report nu-supplements --lv Keins --format csv"), 1);
  EXPECT_EQ(Run("--project '" + m_sample + "' report bidders --lv 'NU Rohbau' --format pdf"), 2);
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

}  // namespace tools_korvel_nu_reports_test
