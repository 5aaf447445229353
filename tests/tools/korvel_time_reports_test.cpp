// The time-phased reports of the host over the sample (an offer LV whose
// positions hang on three tasks of a time schedule over March and April
// 2026): values per time unit, cash flow per cost category and per schedule
// task, as CSV and as HTML pages with a chart, and the charts in a browser.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"

namespace tools_korvel_time_reports_test {

namespace {

namespace fs = std::filesystem;

// The column of the name; `last` takes the last of equal names (a field of
// the rows after the same field of the header object).
std::size_t Column(const std::vector<std::string>& header, const std::string& name, bool last = false) {
  std::size_t found = header.size();
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) {
      found = i;
      if (!last) break;
    }
  return found;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The cents of a printed amount ("1.234,56 EUR"); 0 for an empty text.
long long Cents(const std::string& text) {
  long long cents = 0;
  bool negative = false;
  for (char c : text) {
    if (c == ' ') break;  // the currency code
    if (c == '-') negative = true;
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
  }
  return negative ? -cents : cents;
}

class TimeReports : public ::testing::Test {
 protected:
  TimeReports() {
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
    return korvel::test::ReadHostOutput(file);
  }

  // The CSV rows of the report over the LV of the project (the sample unless named).
  std::vector<std::vector<std::string>> Rows(const std::string& name, const std::string& lv,
                                             const std::string& project = std::string()) {
    const std::string file = (m_dir / (name + ".csv")).string();
    EXPECT_EQ(Run("--project '" + (project.empty() ? m_sample : project) + "' report " + name + " --lv '" + lv +
                  "' --format csv --force --out '" + file + "'"),
              0)
        << m_err;
    return korvel::test::CsvRows(korvel::test::ReadHostOutput(file));
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

}  // namespace

// A number as the reports print it ("1.234,5"); NAN for the empty text.
double Number(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != '.') digits += c == ',' ? '.' : c;
  return digits.empty() ? NAN : std::stod(digits);
}

// The lines of the buckets themselves: a bucket with costs in another
// currency than the calculation currency has a line per currency after its
// own (the currency column filled).
std::vector<std::vector<std::string>> BucketLines(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> own{rows.front()};
  const std::size_t currency = Column(rows.front(), "Währung");
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (currency >= rows[i].size() || rows[i][currency].empty()) own.push_back(rows[i]);
  return own;
}

// The LV's range is its schedule's (2 March to 30 April 2026), in days: one
// row per day and the total bucket; prices fall on working days only.
TEST_F(TimeReports, ValuesPerTimeUnitListTheDaysOfTheSchedule) {
  const auto lines = korvel::test::CsvRows(Report("values-per-time", "csv"));
  const auto rows = BucketLines(lines);
  ASSERT_EQ(rows.size(), 1u + 60u + 1u);
  const std::size_t label = Column(rows[0], "Zeitraum"), kind = Column(rows[0], "Art"), gp = Column(rows[0], "GP");
  ASSERT_LT(gp, rows[0].size());
  EXPECT_EQ(rows[1][label], "02.03.2026");
  EXPECT_EQ(rows[1][kind], "Tag");
  EXPECT_FALSE(rows[1][gp].empty());  // a Monday
  EXPECT_TRUE(rows[6][gp].empty());   // Saturday 7 March
  EXPECT_EQ(rows.back()[label], "Gesamt");
  EXPECT_EQ(rows[1][Column(rows[0], "Beginn")], "02.03.2026");
  // The costs in CHF per day (02.01.0010.1 and 02.01.0020 on task 20,
  // 02.0030 on task 30), in EUR the rest.
  std::map<std::string, double> chf, eur;
  const std::size_t currency = Column(lines[0], "Währung"), value = Column(lines[0], "GKT in Währung");
  ASSERT_LT(value, lines[0].size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i][currency] == "CHF") chf[lines[i][label]] = Number(lines[i][value]);
    if (lines[i][currency] == "EUR") eur[lines[i][label]] = Number(lines[i][value]);
  }
  EXPECT_NEAR(chf["16.03.2026"], 239.73075, 0.01);  // as printed, to the cent
  EXPECT_NEAR(chf["13.04.2026"], 36, 0.01);
  EXPECT_EQ(chf.count("02.03.2026"), 0u);  // task 10 has no costs in CHF
  EXPECT_NEAR(chf["Gesamt"], 5298.615, 0.01);
  EXPECT_NEAR(eur["Gesamt"], 15484, 0.01);

  const std::string page = Report("values-per-time", "html");
  EXPECT_NE(page.find("<svg class=\"time-chart\""), std::string::npos);
  // The direct costs, the total price and the total price in the contract
  // currency per day: a series each.
  EXPECT_EQ(Count(page, "<g class=\"series\""), 3u);
  // 60 days (the total bucket left out) 12.9 px apart: every third is labelled.
  EXPECT_EQ(Count(page, "class=\"bucket-label\""), 20u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(TimeReports, CashFlowReportsAndTheirCommandLines) {
  const auto categories = korvel::test::CsvRows(Report("cashflow", "csv"));
  ASSERT_GE(categories.size(), 2u);
  EXPECT_EQ(categories[1][Column(categories[0], "Titel")], "Kosten - LV-Menge");
  EXPECT_EQ(categories[1][Column(categories[0], "LV-Art")], "Angebots-LV");

  const auto activities = korvel::test::CsvRows(Report("cashflow-activities", "csv"));
  ASSERT_GE(activities.size(), 2u);
  const std::size_t task = Column(activities[0], "Vorgang");
  ASSERT_LT(task, activities[0].size());
  std::map<std::string, int> keys;
  for (std::size_t i = 1; i < activities.size(); ++i) ++keys[activities[i][task]];
  // The earthworks: the task's own line, then one line per day of its dates
  // (2 to 20 March, the weekends between included); the empty days of the
  // LV's range outside them are left out, and the days add up to the task's
  // costs.
  EXPECT_EQ(keys["10"], 20);
  EXPECT_EQ(activities[1][Column(activities[0], "Beginn", true)], "02.03.2026");
  // Each task's price (group 02.01 stands on task 20 as a whole), then the
  // part no task carries (the factor 1,05 of group 02) in a row of its own:
  // the column adds up to the sum, the LV's total price.
  const std::size_t name = Column(activities[0], "Vorgangsname"), price = Column(activities[0], "Gesamtpreis");
  const std::size_t sum = Column(activities[0], "Summe Gesamtpreis");
  ASSERT_LT(price, activities[0].size());
  ASSERT_LT(sum, activities[0].size());
  std::map<std::string, std::string> prices;
  for (std::size_t i = 1; i < activities.size(); ++i) {
    prices[activities[i][task].empty() ? activities[i][name] : activities[i][task]] = activities[i][price];
    EXPECT_EQ(activities[i][sum], "26.370,86 EUR");
  }
  EXPECT_EQ(prices["10"], "8.969,53 EUR");
  EXPECT_EQ(prices["20"], "13.114,00 EUR");
  EXPECT_EQ(prices["30"], "3.458,70 EUR");
  EXPECT_EQ(prices["Ohne Vorgang (Gruppenfaktoren, Nachlässe, Positionen ohne Vorgang)"], "828,63 EUR");
  // The cash flow has a row per currency of the costs.
  const std::size_t title = Column(categories[0], "Kostenkategorie"), costs = Column(categories[0], "Kosten LV");
  ASSERT_LT(costs, categories[0].size());
  std::map<std::string, std::string> perCurrency;
  for (std::size_t i = 1; i < categories.size(); ++i)
    if (categories[i][title].rfind("GKT in ", 0) == 0) perCurrency[categories[i][title]] = categories[i][costs];
  EXPECT_EQ(perCurrency["GKT in CHF"], "5.298,62 CHF");
  EXPECT_EQ(perCurrency["GKT in EUR"], "15.484,00 EUR");
  const std::size_t day = Column(activities[0], "Zeitraum"), value = Column(activities[0], "Wert");
  const std::size_t total = Column(activities[0], "Wert Zeitraum", true);
  ASSERT_LT(value, activities[0].size());
  auto number = [](std::string text) {
    std::string plain;
    for (char c : text)
      if (c == ',' || c == '-' || (c >= '0' && c <= '9')) plain += c == ',' ? '.' : c;
    return plain.empty() ? 0.0 : std::stod(plain);
  };
  std::vector<std::string> days;
  double daySum = 0;
  for (std::size_t i = 1; i < activities.size(); ++i)
    if (activities[i][task] == "10" && !activities[i][day].empty()) {
      days.push_back(activities[i][day]);
      daySum += number(activities[i][value]);
    }
  ASSERT_EQ(days.size(), 19u);
  EXPECT_EQ(days.front(), "02.03.2026");
  EXPECT_EQ(days.back(), "20.03.2026");
  // The printed days add up to the printed total of the task.
  EXPECT_NEAR(daySum, number(activities[2][total]), 0.005);
  EXPECT_NEAR(daySum, 7900.60, 0.005);

  EXPECT_EQ(Run("--project '" + m_sample + "' report cashflow --lv Rohbau --format pdf"), 2);
  EXPECT_EQ(Run("--project '" + m_sample + "' report cashflow-activities --format csv"), 2);
  EXPECT_EQ(Run("--project '" + m_sample + "' report values-per-time --lv Keins --format csv"), 1);
}

// Each bucket is rounded so that the printed buckets add up to the printed
// total to the cent, and the totals are the LV's own figures: costs
// 22.107,27, price 26.370,86 in the calculation currency and 26.371,23 in the
// contract currency (the tender total); the cash flow of each cost category
// and of each task adds up to its printed value, and the tasks' values to the
// LV's costs.
TEST_F(TimeReports, PrintedBucketsAddUpToTheirPrintedTotalAndTheLvsFigures) {
  const auto rows = BucketLines(korvel::test::CsvRows(Report("values-per-time", "csv")));
  ASSERT_EQ(rows.size(), 62u);
  ASSERT_EQ(rows.back()[Column(rows[0], "Zeitraum")], "Gesamt");
  for (const auto& [series, total] :
       std::vector<std::pair<std::string, long long>>{{"GKT", 2210727}, {"GP", 2637086}, {"GP VTW", 2637123}}) {
    SCOPED_TRACE(series);
    const std::size_t column = Column(rows[0], series);
    ASSERT_LT(column, rows[0].size());
    long long sum = 0;
    for (std::size_t i = 1; i + 1 < rows.size(); ++i) sum += Cents(rows[i][column]);
    EXPECT_EQ(Cents(rows.back()[column]), total);
    EXPECT_EQ(sum, total);
    EXPECT_EQ(rows.back()[column].substr(rows.back()[column].size() - 4), " EUR");
  }

  // The cash flows: per cost category (and per currency of the costs) or
  // task the days add up to its value.
  for (const auto& [report, key, expected] : std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"cashflow", "Kostenkategorie", 9}, {"cashflow-activities", "Vorgang", 3}}) {
    SCOPED_TRACE(report);
    const auto lines = korvel::test::CsvRows(Report(report, "csv"));
    ASSERT_GE(lines.size(), 2u);
    const std::size_t name = Column(lines[0], key), day = Column(lines[0], "Zeitraum"),
                      value = Column(lines[0], "Wert"), total = Column(lines[0], "Wert Zeitraum", true);
    ASSERT_LT(total, lines[0].size());
    std::map<std::string, std::pair<long long, long long>> sums;  // per row: days, its value
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i][name].empty()) continue;
      auto& [days, own] = sums[lines[i][name]];
      own = Cents(lines[i][total]);
      if (!lines[i][day].empty()) days += Cents(lines[i][value]);
    }
    EXPECT_EQ(sums.size(), expected);
    long long tasks = 0;
    for (const auto& [row, pair] : sums) {
      EXPECT_EQ(pair.first, pair.second) << row;
      tasks += pair.second;
    }
    if (report == "cashflow-activities") EXPECT_EQ(tasks, 2210727);
    else EXPECT_EQ(sums["Lohn"].second, 814800);
  }
}

// The charts in a real browser: one line per series, one point per bucket
// with a value, the bucket labels. Skipped where Debian's chromium is missing.
TEST_F(TimeReports, ChartsShowEverySeriesInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  const auto rows = BucketLines(korvel::test::CsvRows(Report("values-per-time", "csv")));
  ASSERT_GT(rows.size(), 2u);
  std::size_t values = 0;
  for (std::size_t i = 1; i + 1 < rows.size(); ++i)
    for (const char* series : {"GKT", "GP", "GP VTW"}) {
      // A column without any value is not written.
      const std::size_t column = Column(rows[0], series);
      if (column < rows[i].size() && !rows[i][column].empty()) ++values;
    }
  Report("values-per-time", "html");
  const std::string html = (m_dir / "values-per-time.html").string();

  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
  const std::size_t chart = dom.find("time-chart");
  ASSERT_NE(chart, std::string::npos) << dom;
  EXPECT_EQ(Count(dom, "class=\"series\""), 3u);  // GKT, GP and GP VTW
  EXPECT_EQ(Count(dom, "class=\"point\""), values);
  EXPECT_EQ(Count(dom, "class=\"bucket-label\""), (rows.size() - 2 + 2) / 3);  // every third day
  EXPECT_NE(dom.find(">02.03.2026</text>"), std::string::npos);
  EXPECT_NE(dom.find(">GP VTW</text>"), std::string::npos);  // the legend

  Report("cashflow-activities", "html");
  const std::string activities = (m_dir / "cashflow-activities.html").string();
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + activities, dom, why)) << why;
  // Each series drawn has values: one without any is left out (the tasks'
  // costs per day have none yet).
  for (std::size_t at = dom.find("<g class=\"series\""); at != std::string::npos;
       at = dom.find("<g class=\"series\"", at + 1))
    EXPECT_NE(dom.substr(at, dom.find("</g>", at) - at).find("class=\"point\""), std::string::npos);
  const std::string png = browserDir.Path() + "/page.png";
  ASSERT_TRUE(korvel::test::Screenshot(chromium, browserDir.Path(), "file://" + html, png, why)) << why;
  EXPECT_TRUE(korvel::test::PngHasSeveralColours(png, why)) << why;
}

}  // namespace tools_korvel_time_reports_test

namespace tools_korvel_time_reports_test {

// The values per time unit list a bucket's currencies only where it has
// costs in another currency than the calculation currency: each bucket's
// rows are its own values, the same as the cash flow's per day, and add up
// (in the calculation currency) to its direct costs. The days of the
// earthworks (costs in EUR only) list none, and none of their EUR lands on
// the days that list currencies.
TEST_F(TimeReports, EachBucketListsItsOwnValuesPerCurrency) {
  for (const std::string lv : {"Rohbau", "Rohbau Auftrag"}) {
    SCOPED_TRACE(lv);
    const auto lines = Rows("values-per-time", lv);
    ASSERT_GE(lines.size(), 2u);
    const auto& head = lines[0];
    const std::size_t label = Column(head, "Zeitraum"), costs = Column(head, "GKT"), currency = Column(head, "Währung"),
                      own = Column(head, "GKT in Währung"), kaw = Column(head, "GKT in KAW");
    ASSERT_LT(kaw, head.size());
    // Per bucket: its direct costs and its rows per currency.
    std::map<std::string, long long> bucketCosts, rowsInKaw;
    std::map<std::pair<std::string, std::string>, long long> perCurrency;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      bucketCosts[lines[i][label]] = Cents(lines[i][costs]);
      if (lines[i][currency].empty()) continue;
      rowsInKaw[lines[i][label]] += Cents(lines[i][kaw]);
      perCurrency[{lines[i][currency], lines[i][label]}] = Cents(lines[i][own]);
    }
    EXPECT_EQ(rowsInKaw.count("02.03.2026"), 0u);
    EXPECT_EQ(bucketCosts["02.03.2026"], 52671);
    ASSERT_EQ(rowsInKaw.count("16.03.2026"), 1u);
    for (const auto& [bucket, sum] : rowsInKaw) EXPECT_EQ(sum, bucketCosts[bucket]) << bucket;
    EXPECT_EQ(perCurrency[std::make_pair(std::string("EUR"), std::string("16.03.2026"))], 79058);
    // The cash flow's rows per currency, day by day.
    const auto flow = Rows("cashflow", lv);
    const std::size_t title = Column(flow[0], "Kostenkategorie"), day = Column(flow[0], "Zeitraum"),
                      value = Column(flow[0], "Wert");
    std::size_t compared = 0;
    for (std::size_t i = 1; i < flow.size(); ++i) {
      const std::string& name = flow[i][title];
      if (name.rfind("GKT in ", 0) != 0 || flow[i][day].empty()) continue;
      auto found = perCurrency.find({name.substr(7), flow[i][day]});
      if (found == perCurrency.end()) continue;
      EXPECT_EQ(found->second, Cents(flow[i][value])) << name << " " << flow[i][day];
      ++compared;
    }
    EXPECT_GT(compared, 60u);
  }
}

// An LV with a position on no task (02.0030, costs in CHF) and a second
// currency: the row of what stands on no task carries its costs as well as
// its price, so that both columns add up to the LV's own totals.
TEST_F(TimeReports, TheRowOfNoTaskCarriesCostsAndPrice) {
  const std::string project = (m_dir / "notask.kor").string();
  fs::copy_file(m_sample, project);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(project.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE LVLEIST SET TSITEMREF = NULL WHERE OZ = '02.0030' AND LVREF = "
                         "(SELECT LVREF FROM LVLEIST WHERE TSITEMREF IS NOT NULL LIMIT 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
  const auto rows = Rows("cashflow-activities", "Rohbau", project);
  ASSERT_GE(rows.size(), 2u);
  const std::size_t task = Column(rows[0], "Vorgang"), name = Column(rows[0], "Vorgangsname"),
                    costs = Column(rows[0], "Kosten"), price = Column(rows[0], "Gesamtpreis"),
                    sumCosts = Column(rows[0], "Summe Kosten"), sumPrice = Column(rows[0], "Summe Gesamtpreis");
  ASSERT_LT(sumPrice, rows[0].size());
  std::map<std::string, std::pair<long long, long long>> perRow;
  const std::size_t day = Column(rows[0], "Zeitraum");
  ASSERT_LT(day, rows[0].size());
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string key = rows[i][task].empty() ? rows[i][name] : rows[i][task];
    if (key.empty() || !rows[i][day].empty()) continue;  // a row's own line, not its days'
    perRow[key] = {Cents(rows[i][costs]), Cents(rows[i][price])};
    EXPECT_EQ(rows[i][sumCosts], "22.107,27 EUR");
    EXPECT_EQ(rows[i][sumPrice], "26.370,86 EUR");
  }
  ASSERT_EQ(perRow.size(), 3u);  // the tasks 10 and 20, and no task
  long long allCosts = 0, allPrices = 0;
  for (const auto& [key, figures] : perRow) {
    allCosts += figures.first;
    allPrices += figures.second;
  }
  EXPECT_NE(perRow.begin()->first, "30");
  EXPECT_GT(perRow["Ohne Vorgang (Gruppenfaktoren, Nachlässe, Positionen ohne Vorgang)"].first, 0);
  EXPECT_EQ(allCosts, 2210727);
  EXPECT_EQ(allPrices, 2637086);
}

// The construction performance's blocks add up to the cent in the header and
// in each bucket (Herstellkosten + Geschäftskosten = Selbstkosten, Selbstkosten
// + ErSoll = Auftragswert), the totals are the LV's own; the award factors'
// cost types add up to the whole LV in each bucket.
TEST_F(TimeReports, CostBlocksAddUpToTheCent) {
  const std::vector<std::string> blocks = {"Herstellkosten", "Geschäftskosten", "Selbstkosten", "ErSoll",
                                           "Auftragswert"};
  for (const std::string lv : {"Rohbau", "Rohbau Auftrag"}) {
    SCOPED_TRACE(lv);
    const auto rows = Rows("kas", lv);
    ASSERT_GE(rows.size(), 2u);
    const auto& head = rows[0];
    for (const std::string field : {"VA-Kosten", "Restauftrag"}) {
      std::vector<long long> v;
      for (const std::string& block : blocks) {
        const std::size_t at = Column(head, block + " " + field);
        ASSERT_LT(at, head.size()) << block;
        v.push_back(Cents(rows[1][at]));
      }
      EXPECT_EQ(v[0], 2210727);
      EXPECT_EQ(v[4], 2637122);
      EXPECT_EQ(v[0] + v[1], v[2]) << field;
      EXPECT_EQ(v[2] + v[3], v[4]) << field;
    }
    const std::size_t block = Column(head, "Block"), day = Column(head, "Zeitraum", true), value = Column(head, "Wert");
    std::map<std::string, std::map<std::string, long long>> perDay;  // day, block: value
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (!rows[i][block].empty() && !rows[i][value].empty()) perDay[rows[i][day]][rows[i][block]] = Cents(rows[i][value]);
    ASSERT_GE(perDay.size(), 40u);
    for (auto& [bucket, of] : perDay) {
      EXPECT_EQ(of["Herstellkosten"] + of["Geschäftskosten"], of["Selbstkosten"]) << bucket;
      EXPECT_EQ(of["Selbstkosten"] + of["ErSoll"], of["Auftragswert"]) << bucket;
    }
  }
  const auto rows = Rows("nf", "Rohbau Auftrag");
  const auto& head = rows[0];
  const std::size_t block = Column(head, "Block"), day = Column(head, "Zeitraum"), value = Column(head, "Wert"),
                    level = Column(head, "KAS-Stufe"), key = Column(head, "KAS");
  ASSERT_LT(key, head.size());
  std::map<std::string, long long> whole, types;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i][day].empty()) continue;
    if (!rows[i][block].empty()) whole[rows[i][day]] = Cents(rows[i][value]);
    else if (!rows[i][key].empty() && rows[i][level] == "1") types[rows[i][day]] += Cents(rows[i][value]);
  }
  EXPECT_GE(whole.size(), 40u);
  for (const auto& [bucket, sum] : whole) EXPECT_EQ(types[bucket], sum) << bucket;
}

// A difference to the price with variants where there is none is empty, not
// minus the whole price; a figure per unit is empty where there is no
// quantity to divide by.
TEST_F(TimeReports, NoFigureStandsForNothingToCompareOrDivideBy) {
  const auto groups = Rows("result-groups", "Rohbau Auftrag");
  ASSERT_GE(groups.size(), 2u);
  for (std::size_t c = 0; c < groups[0].size(); ++c) {
    if (groups[0][c].find("Differenz") == std::string::npos) continue;
    for (std::size_t i = 1; i < groups.size(); ++i)
      EXPECT_TRUE(groups[i][c].empty() || groups[i][c][0] != '-') << groups[0][c] << ": " << groups[i][c];
  }
  const auto hours = Rows("hours", "Rohbau Auftrag");
  ASSERT_GE(hours.size(), 3u);
  // A column without any figure is left out of the report.
  const std::size_t quantity = Column(hours[0], "VA-Menge"), total = Column(hours[0], "VA-Stunden");
  ASSERT_LT(total, hours[0].size());
  std::size_t withoutQuantity = 0;
  for (std::size_t i = 1; i < hours.size(); ++i) {
    if (hours[i][quantity] != "0" && !hours[i][quantity].empty()) continue;
    if (!hours[i][total].empty()) ++withoutQuantity;
    for (const std::string perUnit : {"VA-Stunden je Einheit", "LE-Stunden je Einheit"})
      if (const std::size_t at = Column(hours[0], perUnit); at < hours[0].size()) {
        EXPECT_EQ(hours[i][at], "") << perUnit << " " << hours[i][Column(hours[0], "BAS")];
      }
  }
  EXPECT_GE(withoutQuantity, 2u);
}

// Every line says what it is: the days of all tasks together carry the sum's
// name, the supplements start with the first supplement (an award unit's
// fields stand on each of its lines), a percentage carries its "%", and a
// switch reads as a word.
TEST_F(TimeReports, EveryLineAndFigureSaysWhatItIs) {
  const auto activities = Rows("cashflow-activities", "Rohbau");
  const std::size_t task = Column(activities[0], "Vorgang"), name = Column(activities[0], "Vorgangsname"),
                    day = Column(activities[0], "Zeitraum");
  ASSERT_LT(day, activities[0].size());
  std::size_t sumDays = 0;
  for (std::size_t i = 1; i < activities.size(); ++i) {
    EXPECT_FALSE(activities[i][task].empty() && activities[i][name].empty()) << i;
    if (activities[i][name] == "Summe" && !activities[i][day].empty()) ++sumDays;
  }
  EXPECT_EQ(sumDays, 60u);
  const auto supplements = Rows("nu-supplements", "NU Rohbau");
  ASSERT_GE(supplements.size(), 3u);
  EXPECT_EQ(supplements[1][Column(supplements[0], "Nr.")], "N1");
  const auto kas = Rows("kas", "Rohbau");
  EXPECT_EQ(kas[1][Column(kas[0], "Geschäftskosten Prozent")], "8,64 %");
  const auto nf = Rows("nf", "Rohbau Auftrag");
  const std::size_t subtotal = Column(nf[0], "Zwischensumme oberste Ebene", true);
  ASSERT_LT(subtotal, nf[0].size());
  for (std::size_t i = 1; i < nf.size(); ++i)
    EXPECT_TRUE(nf[i][subtotal] == "ja" || nf[i][subtotal] == "nein" || nf[i][subtotal].empty()) << nf[i][subtotal];
}

}  // namespace tools_korvel_time_reports_test
