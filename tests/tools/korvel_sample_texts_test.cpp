// The host's sample project with an LV of each kind the reports read (the
// offer LV "Rohbau", the order LV "Rohbau Auftrag" generated from it, the
// subcontractor LV "NU Rohbau"), and every command and report of the host
// on it without a text reported missing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/HostOutput.h"
#include "common/ScratchDir.h"

namespace tools_korvel_sample_texts_test {

namespace {

namespace fs = std::filesystem;

// The reports of the host, each run on every LV of the sample.
const char* const kReports[] = {"gld",   "lv",   "values-per-time", "cashflow", "cashflow-activities",
                                "hours", "result-groups", "calc-modes", "kas", "nf",
                                "nf-timeline", "bidders", "nu-supplements"};
const char* const kLvs[] = {"Rohbau", "Rohbau Auftrag", "NU Rohbau"};

class SampleTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.korvel").string();
    ASSERT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
    m_sampleOut = m_out;
    m_sampleErr = m_err;
  }
  int Run(const std::string& arguments) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, arguments, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
  }
  std::vector<std::vector<std::string>> Csv(const std::string& report, const std::string& lv) {
    EXPECT_EQ(Run("--project '" + m_sample + "' report " + report + " --lv '" + lv + "' --format csv"), 0) << m_err;
    return korvel::test::CsvRows(m_out);
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err, m_sampleOut, m_sampleErr;
};

std::size_t SampleColumn(const std::vector<std::string>& header, const std::string& name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return header.size();
}

}  // namespace

// The project holds the three LVs; the order LV is priced as the offer it
// was generated from, and the sample names the LVs it added.
TEST_F(SampleTexts, TheSampleHoldsAnOfferAnOrderAndASubcontractorLv) {
  EXPECT_EQ(m_sampleErr, "");
  EXPECT_NE(m_sampleOut.find("\nLV Rohbau Auftrag: order LV generated from the offer LV Rohbau\n"), std::string::npos)
      << m_sampleOut;
  EXPECT_NE(m_sampleOut.find("\nLV NU Rohbau: subcontractor LV"), std::string::npos) << m_sampleOut;
  ASSERT_EQ(Run("--project '" + m_sample + "' info"), 0) << m_err;
  EXPECT_NE(m_out.find("  ZRLVAngebot  Rohbau\n"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("  ZRLVAuftrag  Rohbau Auftrag\n"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("  ZRLVNachUnternehmer  NU Rohbau\n"), std::string::npos) << m_out;
  ASSERT_EQ(Run("--project '" + m_sample + "' prices"), 0) << m_err;
  EXPECT_NE(m_out.find("project " + m_sample + ": 3 LV(s)\n"), std::string::npos) << m_out;
  // The order LV takes over the offer's prices: the same tender total.
  EXPECT_NE(m_out.find("\nLV Rohbau | total 26.371,23 EUR"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("\nLV Rohbau Auftrag | total 26.371,23 EUR"), std::string::npos) << m_out;
}

// The reports that need an order or a subcontractor LV have data on the
// sample: the hours of the order LV's hour types, the bidder ranking of the
// subcontractor LV's active unit and the supplements of its awarded unit.
TEST_F(SampleTexts, TheReportsOfOrderAndSubcontractorLvsHaveData) {
  // ERD: 0.05 h x 350 + 0.04 h x 480; MAU: 0.45 h x 126 + 0.5 h x 85.5 + 0.8 h x 42.
  auto rows = Csv("hours", "Rohbau Auftrag");
  ASSERT_GE(rows.size(), 2u);
  const std::size_t bas = SampleColumn(rows[0], "BAS"), va = SampleColumn(rows[0], "VA-Stunden");
  ASSERT_LT(bas, rows[0].size());
  ASSERT_LT(va, rows[0].size());
  std::vector<std::string> hours;
  for (std::size_t i = 1; i < rows.size(); ++i) hours.push_back(rows[i][bas] + "|" + rows[i][va]);
  EXPECT_EQ(hours, (std::vector<std::string>{"ROH|", "ERD|36,70", "MAU|133,05", "Summe|169,75"}));

  rows = Csv("bidders", "NU Rohbau");
  ASSERT_GE(rows.size(), 2u);
  const std::size_t bidder = SampleColumn(rows[0], "Bieter"), rank = SampleColumn(rows[0], "Rang");
  ASSERT_LT(bidder, rows[0].size());
  ASSERT_LT(rank, rows[0].size());
  std::vector<std::string> ranked;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (!rows[i][rank].empty()) ranked.push_back(rows[i][rank] + " " + rows[i][bidder]);
  EXPECT_EQ(ranked, (std::vector<std::string>{"1 Schmidt GmbH", "2 Bau Maier", "3 Huber Hochbau"}));

  rows = Csv("nu-supplements", "NU Rohbau");
  ASSERT_GE(rows.size(), 2u);
  const std::size_t name = SampleColumn(rows[0], "Nachtrag");
  ASSERT_LT(name, rows[0].size());
  std::vector<std::string> supplements;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (!rows[i][name].empty()) supplements.push_back(rows[i][name]);
  EXPECT_EQ(supplements, (std::vector<std::string>{"Mehrmengen Aushub", "Zusatzleistung Drainage"}));
}

// A report reads the LV kinds it applies to and refuses the others with exit
// 1 and a message naming the kinds it takes, writing nothing: no page of
// header fields over empty tables.
TEST_F(SampleTexts, AReportRefusesAnLvKindItDoesNotRead) {
  struct Case {
    const char* report;
    const char* lv;
    const char* takes;  // null: the report reads the LV
  };
  const char* const offerOrOrder = "takes an offer or an order LV; the LV ";
  std::vector<Case> cases;
  for (const char* report : {"gld", "lv", "values-per-time", "cashflow", "cashflow-activities", "result-groups",
                             "calc-modes", "kas", "nf", "nf-timeline"}) {
    cases.push_back({report, "Rohbau", nullptr});
    cases.push_back({report, "Rohbau Auftrag", nullptr});
    if (std::string(report) != "gld") cases.push_back({report, "NU Rohbau", offerOrOrder});
  }
  cases.push_back({"hours", "Rohbau Auftrag", nullptr});
  cases.push_back({"hours", "Rohbau", "takes an order LV; the LV 'Rohbau' is an offer LV"});
  cases.push_back({"hours", "NU Rohbau", "takes an order LV; the LV 'NU Rohbau' is a subcontractor LV"});
  for (const char* report : {"bidders", "nu-supplements"}) {
    cases.push_back({report, "NU Rohbau", nullptr});
    cases.push_back({report, "Rohbau", "takes a subcontractor LV; the LV 'Rohbau' is an offer LV"});
    cases.push_back({report, "Rohbau Auftrag", "takes a subcontractor LV; the LV 'Rohbau Auftrag' is an order LV"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.report) + " on " + c.lv);
    const int code = Run("--project '" + m_sample + "' report " + c.report + " --lv '" + c.lv + "' --format csv");
    if (!c.takes) {
      EXPECT_EQ(code, 0) << m_err;
      continue;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find(std::string("korvel: report ") + c.report + " " + c.takes), std::string::npos) << m_err;
  }
  // The subcontractor LV's message points to where its prices are.
  Run("--project '" + m_sample + "' report lv --lv 'NU Rohbau' --format csv");
  EXPECT_NE(m_err.find("is a subcontractor LV (its prices are its bidders'"), std::string::npos) << m_err;
}

// Every command and every report (as CSV and as HTML, on each LV of the
// sample) finds a text for every id it loads: none is reported missing.
// A report of a kind the LV is not may be refused; its message must not be
// a missing text either.
TEST_F(SampleTexts, NoCommandOrReportMissesAText) {
  const std::string missing = "not found";
  EXPECT_EQ(m_sampleErr.find(missing), std::string::npos) << m_sampleErr;
  for (const char* command : {"info", "prices", "calcdump", "demo"}) {
    EXPECT_EQ(Run("--project '" + m_sample + "' " + command), 0) << command << "\n" << m_err;
    EXPECT_EQ(m_err.find(missing), std::string::npos) << command << "\n" << m_err;
  }
  for (const char* lv : kLvs)
    for (const char* report : kReports)
      for (const char* format : {"csv", "html"}) {
        Run("--project '" + m_sample + "' report " + report + " --lv '" + lv + "' --format " + format);
        EXPECT_EQ(m_err.find(missing), std::string::npos) << report << " " << lv << " " << format << "\n" << m_err;
      }
}

}  // namespace tools_korvel_sample_texts_test
