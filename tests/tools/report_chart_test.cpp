// The chart of the host's time-phased reports: bucket labels that never
// overlap, series that stay apart where they coincide, a label for every
// legend entry and no entry for a series without values; and the pages of
// the sample in a real browser.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "tools/ReportChart.h"

namespace tools_report_chart_test {

namespace {

namespace fs = std::filesystem;
using korvel::report::AxisLabel;
using korvel::report::AxisTicks;
using korvel::report::ChartData;
using korvel::report::ChartNumber;
using korvel::report::ChartSeries;

std::size_t ChartCount(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The value of the attribute `name` in each element that starts with `element`.
std::vector<std::string> Attributes(const std::string& svg, const std::string& element, const std::string& name) {
  std::vector<std::string> out;
  for (std::size_t at = svg.find(element); at != std::string::npos; at = svg.find(element, at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::size_t a = svg.find(" " + name + "=\"", at);
    if (a == std::string::npos || a > end) continue;
    const std::size_t from = a + name.size() + 3;
    out.push_back(svg.substr(from, svg.find('"', from) - from));
  }
  return out;
}

// The texts of the legend entries, in order.
std::vector<std::string> LegendTexts(const std::string& svg) {
  std::vector<std::string> out;
  for (std::size_t at = svg.find("<g class=\"legend\">"); at != std::string::npos;
       at = svg.find("<g class=\"legend\">", at + 1)) {
    const std::size_t text = svg.find("<text", at);
    const std::size_t from = svg.find('>', text) + 1;
    out.push_back(svg.substr(from, svg.find("</text>", from) - from));
  }
  return out;
}

ChartData Days(std::size_t n) {
  ChartData data;
  for (std::size_t i = 0; i < n; ++i) data.labels.push_back(std::to_string(10 + i % 20) + ".03.2026");
  return data;
}

}  // namespace

// The value axis shows round ticks over the whole range, written with the
// locale's separators, and the unit of the values.
TEST(ReportChart, ValueAxisShowsRoundTicksWithSeparatorsAndTheUnit) {
  EXPECT_EQ(AxisTicks(0, 1286.5), (std::vector<double>{0, 500, 1000, 1500}));
  EXPECT_EQ(AxisTicks(-66, 117), (std::vector<double>{-100, -50, 0, 50, 100, 150}));
  EXPECT_EQ(AxisTicks(0, 22107.27), (std::vector<double>{0, 5000, 10000, 15000, 20000, 25000}));
  EXPECT_EQ(AxisLabel(1200, 200), "1.200");
  EXPECT_EQ(AxisLabel(2.5, 0.5), "2,5");
  EXPECT_EQ(AxisLabel(12500, 2500), "12.500");

  ChartData data = Days(4);
  data.unit = "EUR";
  data.series.push_back({"GKT", {0.0, 526.71, 1286.5, std::nullopt}});
  const std::string svg = TimeChartSvg(data);
  std::vector<std::string> ticks;
  for (std::size_t at = 0; (at = svg.find("class=\"value-label\"", at)) != std::string::npos; ++at) {
    const std::size_t from = svg.find('>', at) + 1;
    ticks.push_back(svg.substr(from, svg.find("</text>", from) - from));
  }
  EXPECT_EQ(ticks, (std::vector<std::string>{"0", "500", "1.000", "1.500"}));
  EXPECT_NE(svg.find("class=\"value-unit\""), std::string::npos);
  EXPECT_NE(svg.find(">EUR</text>"), std::string::npos);
  // A report's amount with its currency is read as its number.
  EXPECT_EQ(ChartNumber("1.286,50 EUR"), std::optional<double>(1286.5));
}

// The activity chart takes its buckets from the sum of all activities; an
// activity, which lists only the buckets from its first to its last value,
// has each of its values at its own bucket and none elsewhere.
TEST(ReportChart, ActivitySeriesStandAtTheirOwnBuckets) {
  using korvel::report::ReportList;
  using korvel::report::ReportRecord;
  auto bucket = [](const std::string& label, const std::string& value) {
    ReportRecord row;
    row.fields = {{23662, label}, {23663, value}};
    return row;
  };
  korvel::report::ReportRun run;
  run.top.fields = {{23024, "Summe"}};
  ReportRecord activity;
  activity.fields = {{23024, "Erdarbeiten"}};
  activity.lists.push_back(ReportList{23661, false, {bucket("03.03.2026", "2,00"), bucket("04.03.2026", "3,00")}});
  run.top.lists.push_back(ReportList{23790, false, {activity}});
  run.top.lists.push_back(ReportList{23661, false,
                                     {bucket("02.03.2026", "0,00"), bucket("03.03.2026", "2,00"),
                                      bucket("04.03.2026", "3,00"), bucket("05.03.2026", "0,00")}});
  const ChartData data = korvel::report::ActivityCashFlowChart(run);
  EXPECT_EQ(data.labels, (std::vector<std::string>{"02.03.2026", "03.03.2026", "04.03.2026", "05.03.2026"}));
  ASSERT_EQ(data.series.size(), 2u);
  EXPECT_EQ(data.series[0].name, "Erdarbeiten");
  // The activity holds its own two days only, from the second bucket on.
  EXPECT_EQ(data.series[0].first, 1u);
  EXPECT_EQ(data.series[0].values, (std::vector<std::optional<double>>{2.0, 3.0}));
  const std::string svg = korvel::report::TimeChartSvg(data);
  const std::size_t own = svg.find("data-name=\"Erdarbeiten\""), sum = svg.find("data-name=\"Summe\"");
  ASSERT_NE(own, std::string::npos);
  ASSERT_NE(sum, std::string::npos);
  // Two markers, at the x of the second and third bucket (of four over 760 px from x 70).
  const std::string drawn = svg.substr(own, svg.find("</g>", own) - own);
  EXPECT_EQ(ChartCount(drawn, "class=\"point\""), 2u);
  EXPECT_NE(drawn.find("cx=\"323.3\""), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("cx=\"576.7\""), std::string::npos) << drawn;
  EXPECT_EQ(data.series[1].name, "Summe");
  EXPECT_EQ(data.series[1].values, (std::vector<std::optional<double>>{0.0, 2.0, 3.0, 0.0}));
}

// However many buckets there are, the labels drawn stand at least a line of
// their font apart (measured across their slant of 30 degrees): with few
// buckets every one is labelled, with many only every n-th, always the first.
TEST(ReportChart, BucketLabelsAreThinnedUntilNoneOverlaps) {
  struct Case {
    std::size_t buckets;
    std::size_t labels;
  };
  // 760 px wide: 12 buckets 69 px apart, 61 buckets 12.7 px apart (every
  // third), 400 buckets 1.9 px apart (every 15th).
  for (const Case& c : {Case{1, 1}, Case{12, 12}, Case{61, 21}, Case{400, 27}}) {
    SCOPED_TRACE(c.buckets);
    ChartData data = Days(c.buckets);
    data.series.push_back({"GP", std::vector<std::optional<double>>(c.buckets, 1.0)});
    const std::string svg = korvel::report::TimeChartSvg(data);
    const std::vector<std::string> xs = Attributes(svg, "<text class=\"bucket-label\"", "x");
    EXPECT_EQ(xs.size(), c.labels);
    EXPECT_EQ(ChartCount(svg, "class=\"tick\""), c.labels);
    for (std::size_t i = 1; i < xs.size(); ++i)
      EXPECT_GE((std::stod(xs[i]) - std::stod(xs[i - 1])) * 0.5, 14.0) << xs[i - 1] << " " << xs[i];
  }
  // Long labels get the room they need below the axis and to the left: the
  // legend starts below their slanted extent, the first one stays inside.
  ChartData data;
  data.labels = {"Kalenderwoche 10 des Jahres 2026", "Kalenderwoche 11 des Jahres 2026"};
  data.series.push_back({"GP", {1.0, 2.0}});
  const std::string svg = korvel::report::TimeChartSvg(data);
  const double firstX = std::stod(Attributes(svg, "<text class=\"bucket-label\"", "x").at(0));
  EXPECT_GE(firstX - 32 * 6.5 * 0.866, 0.0);
  const double labelY = std::stod(Attributes(svg, "<text class=\"bucket-label\"", "y").at(0));
  const double legendY = std::stod(Attributes(svg, "<text x=", "y").at(0));
  EXPECT_GE(legendY - labelY, 32 * 6.5 * 0.5 + 14);
}

// Two series with the same values (the total price and the total price in
// the contract currency of an LV in one currency) differ in colour, width,
// dash pattern and marker, the later one narrower on top, and the legend
// shows each with its line and marker; a series without any value is left
// out, and one without a name is still labelled.
TEST(ReportChart, CoincidingSeriesStayApartEmptyOnesAreLeftOutEveryEntryIsLabelled) {
  ChartData data = Days(3);
  data.series.push_back({"GP", {1.0, 2.0, 3.0}});
  data.series.push_back({"GP VTW", {1.0, 2.0, 3.0}});
  data.series.push_back({"GKT", {std::nullopt, std::nullopt, std::nullopt}});
  data.series.push_back({"", {std::nullopt, 0.5, std::nullopt}});
  const std::string svg = korvel::report::TimeChartSvg(data);
  EXPECT_EQ(LegendTexts(svg), (std::vector<std::string>{"GP", "GP VTW", "Reihe 3"}));
  EXPECT_EQ(ChartCount(svg, "data-name=\"GKT\""), 0u);
  const std::vector<std::string> widths = Attributes(svg, "<path class=\"line\"", "stroke-width");
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_GT(std::stod(widths[0]), std::stod(widths[1]));
  EXPECT_GT(std::stod(widths[1]), std::stod(widths[2]));
  const std::vector<std::string> colours = Attributes(svg, "<path class=\"line\"", "stroke");
  EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), 3u);
  EXPECT_EQ(Attributes(svg, "<path class=\"line\"", "stroke-dasharray"), (std::vector<std::string>{"9 4", "3 3"}));
  // The markers: circles for the first series, squares for the second.
  EXPECT_EQ(ChartCount(svg, "<circle class=\"point\""), 3u);
  EXPECT_EQ(ChartCount(svg, "<rect class=\"point\""), 3u);
  EXPECT_EQ(ChartCount(svg, "class=\"legend-mark\""), 3u);
  // Without a series that has a value there is no chart.
  data.series.erase(data.series.begin(), data.series.begin() + 2);
  data.series.pop_back();
  EXPECT_EQ(korvel::report::TimeChartSvg(data), "");
}

// Every series has a look of its own (colour, width, dash pattern, marker),
// however many a chart has: nine cost-category rows no longer draw the first
// and the ninth alike.
TEST(ReportChart, EverySeriesHasALookOfItsOwn) {
  std::set<std::tuple<std::string, double, std::string, std::string>> looks;
  for (std::size_t i = 0; i < 200; ++i) {
    const korvel::report::SeriesLook look = korvel::report::LookOfSeries(i);
    EXPECT_TRUE(looks.emplace(look.colour, look.width, look.dashes, look.marker).second) << "series " << i;
  }
  ChartData data = Days(2);
  for (int i = 0; i < 9; ++i) data.series.push_back({"Reihe " + std::to_string(i), {1.0, 2.0}});
  const std::string svg = korvel::report::TimeChartSvg(data);
  const auto colours = Attributes(svg, "<path class=\"line\"", "stroke");
  const auto widths = Attributes(svg, "<path class=\"line\"", "stroke-width");
  ASSERT_EQ(colours.size(), 9u);
  // The first and the ninth share colour and width; their dash patterns differ.
  EXPECT_EQ(colours[0], colours[8]);
  EXPECT_EQ(widths[0], widths[8]);
  const std::string ninth = svg.substr(svg.find("data-name=\"Reihe 8\""));
  const std::string first = svg.substr(svg.find("data-name=\"Reihe 0\""));
  EXPECT_EQ(first.substr(0, first.find("</g>")).find("stroke-dasharray"), std::string::npos);
  EXPECT_NE(ninth.substr(0, ninth.find("</g>")).find("stroke-dasharray=\"16 3 1 3\""), std::string::npos);
}

// A cash-flow row in another currency (the direct costs in CHF) is drawn on
// the axis of the calculation currency converted at the installed rate, and
// its name says so.
TEST(ReportChart, AnAmountInAnotherCurrencyIsConvertedAndLabelled) {
  using korvel::report::ReportList;
  using korvel::report::ReportRecord;
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(1.25));
  struct Restore {
    ~Restore() { theCurrencyConversionManager.Reset(); }
  } restore;
  auto row = [](const std::string& name, const std::string& first, const std::string& second) {
    ReportRecord r;
    r.fields = {{23643, name}};
    ReportRecord a, b;
    a.fields = {{23662, "02.03.2026"}, {23663, first}};
    b.fields = {{23662, "03.03.2026"}, {23663, second}};
    r.lists.push_back(ReportList{23661, false, {a, b}});
    return r;
  };
  korvel::report::ReportRun run;
  run.top.lists.push_back(
      ReportList{23641, false, {row("GKT in EUR", "10,00 EUR", "20,00 EUR"), row("GKT in CHF", "8,00 CHF", "")}});
  const ChartData data = korvel::report::CashFlowChart(run);
  ASSERT_EQ(data.series.size(), 2u);
  EXPECT_EQ(data.series[0].name, "GKT in EUR");
  EXPECT_EQ(data.series[0].values, (std::vector<std::optional<double>>{10.0, 20.0}));
  EXPECT_EQ(data.series[1].name, "GKT in CHF (umgerechnet in EUR)");
  EXPECT_EQ(data.series[1].values, (std::vector<std::optional<double>>{10.0, std::nullopt}));
}

namespace {

class ChartPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.korvel").string();
    ASSERT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  int Run(const std::string& arguments) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, arguments, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
  }
  std::string Page(const std::string& report, const std::string& lv) {
    const std::string file = (m_dir / (report + ".html")).string();
    EXPECT_EQ(Run("--project '" + m_sample + "' report " + report + " --lv '" + lv + "' --format html --out '" +
                  file + "'"),
              0)
        << m_err;
    return file;
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

}  // namespace

// The award factors per cost type name their rows by code and designation
// in other fields than the construction performance does: each legend entry
// names its row all the same (a row with its values per bucket, the total
// bucket last and left out).
TEST(ReportChart, CostTypeLegendNamesEveryRowOfEitherReport) {
  using korvel::report::ReportList;
  using korvel::report::ReportRecord;
  using korvel::report::ReportRun;
  struct Row {
    std::vector<std::pair<unsigned, std::string>> fields;
  };
  const struct Case {
    bool timeLine;
    std::vector<Row> rows;
  } cases[] = {
      {false, {{{{4730, "LOHN"}, {4728, "Lohn"}}}, {{{4730, "MAT"}, {4728, "Material"}}}}},  // kas
      {false, {{{{7792, "LOHN"}, {4904, "Lohn"}}}, {{{7792, "MAT"}, {5232, "Material"}}}}},  // nf
      {true, {{{{7792, "LOHN"}, {4904, "Lohn"}}}, {{{4730, "MAT"}, {4728, "Material"}}}}},   // nf-timeline
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeLine);
    ReportRun run;
    ReportList rows{7348, false, {}};
    for (const Row& r : c.rows) {
      ReportRecord row;
      row.fields = r.fields;
      ReportList buckets{c.timeLine ? 23088u : 23661u, false, {}};
      for (const char* label : {"02.03.2026", "03.03.2026", "Gesamt"}) {
        ReportRecord bucket;
        bucket.fields = {{c.timeLine ? 23051u : 23662u, label}, {23365, "5"}, {c.timeLine ? 23052u : 23663u, "1,5"}};
        buckets.rows.push_back(bucket);
      }
      row.lists.push_back(buckets);
      rows.rows.push_back(row);
    }
    run.top.lists.push_back(rows);
    const ChartData data = korvel::report::CostTypeChart(run, c.timeLine);
    EXPECT_EQ(data.labels, (std::vector<std::string>{"02.03.2026", "03.03.2026"}));
    EXPECT_EQ(LegendTexts(korvel::report::TimeChartSvg(data)),
              (std::vector<std::string>{"LOHN Lohn", "MAT Material"}));
  }
}

// The values per time unit in a real browser: the chart shows the direct
// costs, the total price and the total price in the contract currency; a
// screenshot of the page shows the chart (looked at when the chart changes).
// Skipped where Debian's chromium is missing.
TEST_F(ChartPages, ValuesPerTimePageRendersInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  const std::string html = Page("values-per-time", "Rohbau");
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
  EXPECT_EQ(LegendTexts(dom.substr(dom.find("<svg"))), (std::vector<std::string>{"GKT", "GP", "GP VTW"}));
  const std::string png = browserDir.Path() + "/values-per-time.png";
  ASSERT_TRUE(korvel::test::Screenshot(chromium, browserDir.Path(), "file://" + html, png, why)) << why;
  EXPECT_TRUE(korvel::test::PngHasSeveralColours(png, why)) << why;
  // KORVEL_KEEP_SCREENSHOT names a file to keep the screenshot in for a look.
  if (const char* keep = std::getenv("KORVEL_KEEP_SCREENSHOT"); keep && *keep)
    fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

}  // namespace tools_report_chart_test
