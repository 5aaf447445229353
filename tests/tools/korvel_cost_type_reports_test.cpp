// The reports per cost type of the host over the sample: construction
// performance of the order LV the host makes from the sample's offer LV
// (kas), award factors (nf) and the award factors along the time line
// (nf-timeline), as CSV and as pages with a chart, and the kas page in a
// browser.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"

namespace tools_korvel_cost_type_reports_test {

namespace {

namespace fs = std::filesystem;

std::string ReadCostTypeFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of the CSV as fields; a quoted field may hold commas, quotes and line ends.
std::vector<std::vector<std::string>> CostTypeCsv(const std::string& csv) {
  std::vector<std::vector<std::string>> lines(1);
  std::string field;
  bool inQuotes = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (inQuotes) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        inQuotes = false;
      }
      continue;
    }
    switch (c) {
      case '"': inQuotes = true; break;
      case ',': lines.back().push_back(std::move(field)); field.clear(); break;
      case '\r': break;
      case '\n':
        lines.back().push_back(std::move(field));
        field.clear();
        lines.emplace_back();
        break;
      default: field += c;
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

// The index of the first (or last) column of the name; the size when none.
std::size_t ColumnOf(const std::vector<std::string>& header, const std::string& name, bool last = false) {
  std::size_t found = header.size();
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name && (last || found == header.size())) found = i;
  return found;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The values of a column on the lines that belong to no bucket (an empty
// bucket label), each run of equal values once.
std::vector<std::string> RowValues(const std::vector<std::vector<std::string>>& lines, std::size_t column,
                                   std::size_t label) {
  std::vector<std::string> values;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (column >= lines[i].size() || label >= lines[i].size() || !lines[i][label].empty()) continue;
    values.push_back(lines[i][column]);
  }
  return values;
}

class CostTypeReports : public ::testing::Test {
 protected:
  CostTypeReports() {
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.kor").string();
    EXPECT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  int Run(const std::string& arguments) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, arguments, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
  }
  std::string Report(const std::string& name, const std::string& format) {
    const std::string file = (m_dir / (name + "." + format)).string();
    EXPECT_EQ(Run("--project '" + m_sample + "' report " + name + " --lv Rohbau --format " + format + " --out '" +
                  file + "'"),
              0)
        << m_err;
    return ReadCostTypeFile(file);
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

}  // namespace

// The order LV is made in a scratch copy: the project keeps every byte.
TEST_F(CostTypeReports, KasReadsTheOrderLvMadeFromTheSampleWithoutWritingTheProject) {
  const std::string before = ReadCostTypeFile(m_sample);
  const auto lines = CostTypeCsv(Report("kas", "csv"));
  EXPECT_EQ(ReadCostTypeFile(m_sample), before);
  ASSERT_GE(lines.size(), 2u);
  const auto& header = lines[0];
  const std::size_t code = ColumnOf(header, "KAS"), label = ColumnOf(header, "Zeitraum");
  ASSERT_LT(code, header.size());
  ASSERT_LT(label, header.size());
  // The cost types in the structure's order; the sample's structure is flat: no subtotals.
  EXPECT_EQ(RowValues(lines, code, label), (std::vector<std::string>{"LOHN", "MAT", "GER", "NU"}));
  EXPECT_EQ(lines[1][ColumnOf(header, "Projekttyp")], "keiner");
  // The header's totals are headed by their object: the production costs' VA costs.
  ASSERT_LT(ColumnOf(header, "Herstellkosten VA-Kosten"), header.size());
  EXPECT_EQ(lines[1][ColumnOf(header, "Herstellkosten VA-Kosten")], "22.107,27 EUR");
  EXPECT_EQ(Run("--project '" + m_sample + "' report kas --lv Keins --format csv"), 1);
  EXPECT_EQ(Run("--project '" + m_sample + "' report kas --lv Rohbau --format pdf"), 2);
}

TEST_F(CostTypeReports, AwardFactorsAndTheirTimeLine) {
  const auto nf = CostTypeCsv(Report("nf", "csv"));
  ASSERT_GE(nf.size(), 2u);
  const std::size_t code = ColumnOf(nf[0], "KAS"), label = ColumnOf(nf[0], "Zeitraum");
  ASSERT_LT(code, nf[0].size());
  EXPECT_EQ(RowValues(nf, code, label), (std::vector<std::string>{"LOHN", "MAT", "GER", "NU"}));
  EXPECT_EQ(nf[1][ColumnOf(nf[0], "LV-Art")], "Angebots-LV");

  const auto timeLine = CostTypeCsv(Report("nf-timeline", "csv"));
  ASSERT_GE(timeLine.size(), 2u);
  const std::size_t day = ColumnOf(timeLine[0], "Zeitraum");
  ASSERT_LT(day, timeLine[0].size());
  std::size_t days = 0;
  for (std::size_t i = 1; i < timeLine.size(); ++i)
    if (timeLine[i][day] == "02.03.2026") ++days;
  EXPECT_EQ(days, 5u);  // the time lines of the LV sum row and of the four cost types
  // The costs per cost type and day: a chart with a series per cost type.
  const std::string page = Report("nf-timeline", "html");
  EXPECT_EQ(Occurrences(page, "<g class=\"series\""), 4u);
  EXPECT_EQ(Occurrences(page, "<svg class=\"time-chart\""), 1u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

// Each block of the construction performance is headed with its series and
// its CSV lines name it; its days add up to its total bucket, which holds the
// order LV's figures; the block of other invoices has no value and is left
// out; the bucket count is the 60 days of the schedule.
TEST_F(CostTypeReports, KasNamesEveryBlockAndItsDaysAddUpToItsTotal) {
  const auto lines = CostTypeCsv(Report("kas", "csv"));
  ASSERT_GE(lines.size(), 2u);
  const auto& header = lines[0];
  const std::size_t block = ColumnOf(header, "Block"), day = ColumnOf(header, "Zeitraum"),
                    value = ColumnOf(header, "Wert");
  ASSERT_LT(block, header.size());
  ASSERT_LT(value, header.size());
  auto cents = [](const std::string& text) {
    long long c = 0;
    for (char ch : text)
      if (ch >= '0' && ch <= '9') c = c * 10 + (ch - '0');
    return c;
  };
  std::vector<std::string> blocks;
  std::map<std::string, std::pair<long long, long long>> sums;  // days, total bucket
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i][block];
    if (name.empty() || lines[i][day].empty()) continue;
    if (blocks.empty() || blocks.back() != name) blocks.push_back(name);
    auto& [days, total] = sums[name];
    if (lines[i][day] == "Gesamt") total = cents(lines[i][value]);
    else days += cents(lines[i][value]);
  }
  EXPECT_EQ(blocks, (std::vector<std::string>{"Herstellkosten", "Geschäftskosten", "Selbstkosten", "ErSoll",
                                              "Auftragswert"}));
  for (const auto& [name, pair] : sums) EXPECT_EQ(pair.first, pair.second) << name;
  EXPECT_EQ(sums["Herstellkosten"].second, 2210727);
  EXPECT_EQ(sums["Auftragswert"].second, 2637122);
  for (std::size_t c = 0; c < header.size(); ++c) {
    EXPECT_EQ(header[c].find("Sonstige Rechnungen"), std::string::npos) << header[c];
    if (header[c].find("Anzahl Zeiträume") != std::string::npos)
      for (std::size_t i = 1; i < lines.size(); ++i)
        if (!lines[i][c].empty()) { EXPECT_EQ(lines[i][c], "60") << header[c]; }
  }
  const std::string page = Report("kas", "html");
  EXPECT_EQ(Occurrences(page, "<h2>Zeiträume</h2>"), 0u);
  for (const char* heading : {"Herstellkosten", "Geschäftskosten", "Selbstkosten", "ErSoll", "Auftragswert"})
    EXPECT_EQ(Occurrences(page, std::string("<h2>") + heading + " je Zeitraum</h2>"), 1u) << heading;
  EXPECT_EQ(Occurrences(page, "Sonstige Rechnungen"), 0u);
  // The award factors' one block is named too.
  EXPECT_EQ(Occurrences(Report("nf", "html"), "<h2>Zeiträume</h2>"), 0u);
}

// The kas page in a real browser: the rows in the structure's order; the
// order LV's items stand on the schedule's tasks, so each of the four cost
// types has its costs per day and its series (with its legend) in the chart.
// Skipped where Debian's chromium is missing.
TEST_F(CostTypeReports, KasPageShowsTheRowsAndASeriesPerCostType) {
  const std::string page = Report("kas", "html");
  EXPECT_EQ(Occurrences(page, "<g class=\"series\""), 4u);
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  const std::string html = (m_dir / "kas.html").string();
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
  EXPECT_EQ(Occurrences(dom, "class=\"series\""), 4u);
  EXPECT_EQ(Occurrences(dom, "class=\"legend\""), 4u);
  std::size_t at = 0;
  for (const char* row : {">LOHN<", ">MAT<", ">GER<", ">NU<"}) {
    const std::size_t found = dom.find(row, at);
    ASSERT_NE(found, std::string::npos) << row;
    at = found;
  }
}

}  // namespace tools_korvel_cost_type_reports_test
