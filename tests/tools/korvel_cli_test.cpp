// The korvel host on good, damaged and hostile project files: exit codes,
// messages that name the object, and 'info' that changes no byte.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/Browser.h"
#include "common/HostOutput.h"
#include "common/ScratchDir.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lv/ZRLVSample.h"
#include "order/ZRLVAuftrag.h"

namespace tools_korvel_cli_test {

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample's item tree as the host prints it after the read-back.
const std::string kSampleTree =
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
    "    Ausf\xC3\xBChrung nach DIN 1053\n";

// The sample offer LV recalculated from the cost lines read back (EUR and
// CHF at 1.25, allocations per main cost type, internal positions, a group
// factor of 1.05 on 02) and printed as a tender shows it: unit price times
// quantity is the total to the cent in the contract currency.
const std::string kSamplePrices =
    "prices: unit price incl. AAF and total in the contract currency (VTW); in brackets the calculation "
    "currency's (KAW) values where they differ\n"
    // The contract-currency totals are the sums of the totals printed below them.
    "  01 Erdarbeiten | total 8.969,60 EUR (KAW: total 8.969,53 EUR)\n"
    // 0.05 h x 48 x 1.25 + 0.02 x 85 x 1.15 = 4.955; 350 x 4.96 = 1,736.00
    "    01.0010 Oberboden abtragen | 350 m2 | unit price 4,96 EUR | total 1.736,00 EUR"
    " (KAW: unit price 4,955 EUR, total 1.734,25 EUR)\n"
    // from the internal positions: 1 x (0.04 x 48 x 1.25 + 0.03 x 95 x 1.15) + 0.6 x 14.5 x 1.08
    "    01.0020 Baugrube ausheben | 480 m3 | unit price 15,07 EUR | total 7.233,60 EUR"
    " (KAW: unit price 15,0735 EUR, total 7.235,28 EUR)\n"
    // (13,114.28 + 3,458.70) x 1.05
    "  02 Mauerarbeiten | sum 16.572,98 EUR | factor 1,05 | total 17.401,63 EUR"
    " (KAW: sum 16.572,70 EUR, total 17.401,33 EUR)\n"
    "    02.01 Kellergeschoss | total 13.114,28 EUR (KAW: total 13.114,00 EUR)\n"
    // 1.05 x (24.8 CHF x 1.25 x 1.1 + 0.45 x 48 x 1.25) + 12 x 0.35 x 1.1
    "      02.01.0010 Mauerwerk KS 24 cm | 120 m2 | unit price 68,78 EUR | total 8.253,60 EUR"
    " (KAW: unit price 68,775 EUR, total 8.253,00 EUR)\n"
    "      02.01.0020 Mauerwerk KS 17,5 cm | 85,5 m2 | unit price 56,85 EUR | total 4.860,68 EUR"
    " (KAW: unit price 56,8538 EUR, total 4.861,00 EUR)\n"
    // 0.8 x 48 x 1.25 + 0.15 x 110 x 1.1 + 12 CHF x 1.25 x 1.08
    "    02.0030 Ringbalken | 42 m | unit price 82,35 EUR | total 3.458,70 EUR\n"
    "LV Rohbau | total 26.371,23 EUR (KAW: total 26.370,86 EUR)\n";

// What the sample adds after the offer LV: the order LV generated from it
// and the subcontractor LV.
const std::string kSampleAdded =
    "\nLV Rohbau Auftrag: order LV generated from the offer LV Rohbau\n"
    "LV NU Rohbau: subcontractor LV in the order phase, award units AE1 (three bidders with prices, awarded, two "
    "supplements) and AE2 (one bidder, no award)\n";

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
    return korvel::test::RunHost(KORVEL_HOST_EXE, args, m_dir / "out.txt", m_dir / "err.txt", m_out, m_err);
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

// info, prices and demo on an existing project only read it: not a byte
// changes, no companion file is made, and a project that can only be read
// is shown all the same. prices and demo recalculate each LV in memory.
TEST_F(KorvelCli, InfoPricesAndDemoReadAnExistingProjectWithoutChangingAByte) {
  const std::string before = Read(m_sample);
  fs::permissions(m_sample, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string lvLine = "00000000000100000001  ZRLVAngebot  Rohbau";
  EXPECT_EQ(Run("--project '" + m_sample + "' info"), 0) << m_err;
  // The hour structure, the time schedule and their items took ids before the
  // GLD's; the schedule's calendar, made last, the id after the LV's rows.
  const std::string gldLine =
      "  00000000000100000003  ZRStundenstruktur  Stunden Rohbau\n"
      "  0000000000010000000C  ZRTimeSchedule  Bauzeitenplan\n  00000000000100000040  ZRGLD  Bauabschnitte\n"
      "  00000000000100000049  ZRCalendar  Bauzeitenkalender\n";
  // The order LV generated from the offer LV with its schedule, the
  // schedule's calendar and its copy of the GLD, then the subcontractor LV.
  const std::string orderLine = "  00000000000200000001  ZRLVAuftrag  Rohbau Auftrag";
  const std::string moreLines = "  00000000000200000002  ZRTimeSchedule  Terminplan\n"
                                "  00000000000200000003  ZRCalendar  Bauzeitenkalender\n"
                                "  0000000000020000002D  ZRGLD  Bauabschnitte\n"
                                "  00000000000300000001  ZRLVNachUnternehmer  NU Rohbau";
  EXPECT_EQ(m_out, "project " + m_sample + ": 11 business object(s)\n  " + lvLine +
                       "\n  00000000000100000002  ZRKostenstruktur  Kosten Rohbau\n" + gldLine + orderLine + "\n" +
                       moreLines + "\n");
  // --project=FILE reads as --project FILE. The offer LV's prices come first;
  // the order LV made from it has the same total.
  EXPECT_EQ(Run("--project='" + m_sample + "' prices"), 0) << m_err;
  EXPECT_EQ(m_out.rfind("project " + m_sample + ": 3 LV(s)\n\n" + lvLine + ", recalculated in memory, not saved\n" +
                            kSamplePrices + "\n",
                        0),
            0u)
      << m_out;
  EXPECT_NE(m_out.find("\nLV Rohbau Auftrag | total 26.371,23 EUR"), std::string::npos) << m_out;
  EXPECT_EQ(Run("--project '" + m_sample + "' demo"), 0) << m_err;
  std::string tree = kSampleTree.substr(kSampleTree.find('\n') + 1);
  for (std::size_t at = 0; at < tree.size(); at = tree.find('\n', at) + 1) tree.insert(at, "  ");
  EXPECT_EQ(m_out.rfind("project " + m_sample + ": 11 business object(s)\n  " + lvLine + "\n" + tree +
                            "  00000000000100000002  ZRKostenstruktur  Kosten Rohbau\n" + gldLine + orderLine + "\n",
                        0),
            0u)
      << m_out;
  EXPECT_NE(m_out.find("\n\n" + lvLine + ", recalculated in memory, not saved\n" + kSamplePrices + "\n"),
            std::string::npos)
      << m_out;
  EXPECT_EQ(m_err, "");
  EXPECT_EQ(Read(m_sample), before);
  EXPECT_FALSE(fs::exists(m_sample + "-wal"));
  EXPECT_FALSE(fs::exists(m_sample + "-shm"));
  EXPECT_FALSE(fs::exists(m_sample + "-journal"));
}

// demo on a file that does not exist makes the project with the sample LV
// and shows it with its prices; the next run finds it and changes nothing.
TEST_F(KorvelCli, DemoMakesAMissingProjectOnceThenOnlyReadsIt) {
  const std::string file = (m_dir / "new.korvel").string();
  ASSERT_EQ(Run("--project '" + file + "' demo"), 0) << m_err;
  EXPECT_NE(m_out.find("project " + file + ": 6 business object(s)\n"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("\n      01.0010 Oberboden abtragen | 350 m2\n"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find(kSamplePrices), std::string::npos) << m_out;
  const std::string first = m_out, made = Read(file);
  ASSERT_EQ(Run("--project '" + file + "' demo"), 0) << m_err;
  EXPECT_EQ(m_out, first);
  EXPECT_EQ(Read(file), made);
}

// Bad input: a clear message on stderr naming the file or argument, a
// non-zero exit code, the file as it was.
TEST_F(KorvelCli, BadProjectsAndArgumentsEndWithANonZeroExitCode) {
  struct Case {
    const char* name;
    const char* damage;  // SQL on a copy of the sample, "empty" to empty it, "dir" for a directory, or null
    const char* args;    // {FILE} is the copy (or the directory)
    int code;
    const char* message;  // {FILE} is the copy
  };
  const Case cases[] = {
      {"object of an unknown class", "UPDATE LVBO SET CLASSNO = 9999", "--project '{FILE}' info", 1,
       "00000000000100000001 (ZRLVAngebot) could not be read"},
      {"object of an unknown class, prices", "UPDATE LVBO SET CLASSNO = 9999", "--project '{FILE}' prices", 1,
       "00000000000100000001 (ZRLVAngebot) could not be read"},
      {"object without its row", "DELETE FROM LVBO", "--project '{FILE}' info", 1,
       "00000000000100000001 (ZRLVAngebot) could not be read"},
      {"object without its row, demo", "DELETE FROM LVBO", "--project '{FILE}' demo", 1,
       "00000000000100000001 (ZRLVAngebot) could not be read"},
      {"trigger in the file",
       "CREATE TRIGGER t AFTER UPDATE ON LVBO BEGIN DELETE FROM LVLEIST; END", "--project '{FILE}' demo", 1,
       "holds a trigger"},
      {"trigger in the file, prices",
       "CREATE TRIGGER t AFTER UPDATE ON LVBO BEGIN DELETE FROM LVLEIST; END", "--project '{FILE}' prices", 1,
       "holds a trigger"},
      {"model table without its class column",
       "CREATE TABLE T AS SELECT OBJID, BEZ FROM LVBO; DROP TABLE LVBO; ALTER TABLE T RENAME TO LVBO",
       "--project '{FILE}' info", 1, "lacks its column CLASSNO"},
      {"empty file, info", "empty", "--project '{FILE}' info", 1, "'{FILE}' is not a Korvel project file (empty file)"},
      {"empty file, demo", "empty", "--project '{FILE}' demo", 1, "'{FILE}' is not a Korvel project file (empty file)"},
      {"empty file, prices", "empty", "--project '{FILE}' prices", 1, "(empty file)"},
      {"directory, demo", "dir", "--project '{FILE}' demo", 1, "'{FILE}' is a directory"},
      {"directory, sample", "dir", "sample '{FILE}'", 1, "'{FILE}' is a directory"},
      {"existing file, sample", nullptr, "sample '{FILE}'", 1, "{FILE} exists already"},
      {"empty project name", nullptr, "--project '' info", 2, "--project needs a file name"},
      {"empty project name with =", nullptr, "--project= demo", 2, "--project needs a file name"},
      {"no project, info", nullptr, "info", 2, "info needs a project: --project FILE"},
      {"no project, demo", nullptr, "demo", 2, "demo needs a project: --project FILE"},
      {"no project, prices", nullptr, "prices", 2, "prices needs a project: --project FILE"},
      {"no arguments at all", nullptr, "", 2, "info needs a project: --project FILE"},
      {"two commands", nullptr, "--project '{FILE}' info demo", 2, "unexpected argument 'demo'"},
      {"unknown command", nullptr, "--project '{FILE}' price", 2, "unknown command 'price'"},
      {"unknown option", nullptr, "--projekt '{FILE}' info", 2, "unknown option '--projekt'"},
      {"missing project", nullptr, "--project '{FILE}.none' info", 1, "'{FILE}.none' does not exist"},
      {"missing project, prices", nullptr, "--project '{FILE}.none' prices", 1, "'{FILE}.none' does not exist"},
      {"no project, calcdump", nullptr, "calcdump", 2, "calcdump needs a project: --project FILE"},
      {"object of an unknown class, calcdump", "UPDATE LVBO SET CLASSNO = 9999", "--project '{FILE}' calcdump", 1,
       "00000000000100000001 of table LVBO names the unknown class number 9999"},
      {"object without its row, calcdump", "DELETE FROM LVBO", "--project '{FILE}' calcdump", 1,
       "00000000000100000001 (ZRLVAngebot)"},
      {"empty file, calcdump", "empty", "--project '{FILE}' calcdump", 1, "(empty file)"},
      {"rows the tree cannot place",
       "UPDATE LVANSATZ SET PARLSTREF = x'00000000000000FFFFFF' WHERE PARLSTREF IS NOT NULL",
       "--project '{FILE}' demo", 1, "could not be placed"},
      {"quantity cell that is no number", "UPDATE LVANSATZ SET MENGE = 'abc' WHERE MENGE IS NOT NULL",
       "--project '{FILE}' demo", 1, "which is no number"},
      {"rate cell that is infinite", "UPDATE LVANSATZ SET KOSTEN = 'inf' WHERE KOSTEN IS NOT NULL",
       "--project '{FILE}' prices", 1, "holds \"inf\", which is no number"},
      {"rate cell that is infinite, with currency",
       "UPDATE LVANSATZ SET KOSTEN = 'Infinity' || char(9) || 'EUR' WHERE KOSTEN IS NOT NULL",
       "--project '{FILE}' prices", 1, "which is no number"},
      {"quantity cell that is no number of any case", "UPDATE LVANSATZ SET MENGE = 'NaN' WHERE MENGE IS NOT NULL",
       "--project '{FILE}' prices", 1, "holds \"NaN\", which is no number"},
      {"breakdown share that is no number", "UPDATE GLDSYSIT SET ANTEILPROZ = 'abc' WHERE ANTEILPROZ IS NOT NULL",
       "--project '{FILE}' report gld --lv Rohbau --format csv", 1,
       "table GLDSYSIT: column ANTEILPROZ holds \"abc\", which is no number"},
      {"breakdown structure of no LV", "UPDATE GLDSYS SET BOREF = x'00000000000000BADBAD'",
       "--project '{FILE}' info", 1, "table GLDSYS: column BOREF names 00000000000000BADBAD"},
      {"breakdown leaf of no position",
       "UPDATE GLDSYSIT SET ITEMREF = x'00000000000000BADBAD' WHERE ITEMREF IS NOT NULL",
       "--project '{FILE}' report gld --lv Rohbau --format csv", 1, "column ITEMREF names 00000000000000BADBAD"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (m_dir / ("case" + std::to_string(++n) + ".korvel")).string();
    const std::string damage = c.damage ? c.damage : "";
    if (damage == "dir") {
      fs::create_directory(file);
    } else {
      fs::copy_file(m_sample, file);
      if (damage == "empty") fs::resize_file(file, 0);
      else if (!damage.empty()) RunSql(file, damage);
    }
    const std::string before = damage == "dir" ? std::string() : Read(file);
    auto withFile = [&](std::string text) {
      for (std::size_t at; (at = text.find("{FILE}")) != std::string::npos;) text.replace(at, 6, file);
      return text;
    };
    EXPECT_EQ(Run(withFile(c.args)), c.code) << m_err;
    EXPECT_NE(m_err.find(withFile(c.message)), std::string::npos) << m_err;
    if (damage == "dir") {
      EXPECT_TRUE(fs::is_empty(file));
    } else {
      EXPECT_EQ(Read(file), before);
      EXPECT_FALSE(fs::exists(file + "-wal"));
    }
    EXPECT_FALSE(fs::exists(file + ".none"));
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
  EXPECT_EQ(m_out, kSampleTree + "\n" + kSamplePrices + kSampleAdded);
  // The project holds the offer LV and its cost structure.
  EXPECT_EQ(Run("--project '" + file + "' info"), 0) << m_err;
  EXPECT_NE(m_out.find("00000000000100000001  ZRLVAngebot  Rohbau"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("ZRKostenstruktur  Kosten Rohbau"), std::string::npos) << m_out;
}

// Whatever bytes a project holds in names and texts: the terminal never
// gets an escape sequence or a bell (info, prices, demo, calcdump and the
// reports' messages show control characters as escapes), every output is
// valid UTF-8, and a text a spreadsheet would run as a formula is written
// into the CSV with a leading apostrophe.
TEST_F(KorvelCli, NamesAndTextsOfAProjectReachNoTerminalOrSpreadsheetAsCommands) {
  RunSql(m_sample,
         "UPDATE LVBO SET BEZ = 'Rohbau' || char(27) || ']0;pwned' || char(7) || char(27) || '[2J' || "
         "CAST(x'ff' AS TEXT) WHERE BEZ = 'Rohbau';"
         "UPDATE LVLEIST SET KURZTEXT = '=cmd|'' /C calc''!A0' WHERE KURZTEXT LIKE 'Oberboden%';");
  const std::string shown = "Rohbau\\x1b]0;pwned\\x07\\x1b[2J\xEF\xBF\xBD";
  auto clean = [](const std::string& text) {
    return text.find_first_of(std::string("\x1b\x07\xff\0", 4)) == std::string::npos;
  };
  for (const char* command : {"info", "prices", "demo", "calcdump"}) {
    SCOPED_TRACE(command);
    Run("--project '" + m_sample + "' " + command);
    EXPECT_TRUE(clean(m_out)) << m_out;
    EXPECT_TRUE(clean(m_err)) << m_err;
    if (std::string(command) != "calcdump") { EXPECT_NE(m_out.find(shown), std::string::npos) << m_out; }
  }
  const std::string lv = "--lv \"$(printf 'Rohbau\\033]0;pwned\\007\\033[2J\\377')\" ";
  ASSERT_EQ(Run("--project '" + m_sample + "' report lv " + lv + "--format csv"), 0) << m_err;
  EXPECT_TRUE(clean(m_out)) << m_out;
  EXPECT_NE(m_out.find(",\"'=cmd|' /C calc'!A0\""), std::string::npos) << m_out;
  ASSERT_EQ(Run("--project '" + m_sample + "' report lv " + lv + "--format html"), 0) << m_err;
  EXPECT_TRUE(clean(m_out));
  EXPECT_NE(m_out.find("<title>Leistungsverzeichnis " + shown + "</title>"), std::string::npos) << m_out;
  // A name that is no LV of the project is named back harmlessly too.
  EXPECT_EQ(Run("--project '" + m_sample + "' report lv --lv \"$(printf 'X\\033[2J')\" --format csv"), 1);
  EXPECT_NE(m_err.find("no LV named 'X\\x1b[2J'"), std::string::npos) << m_err;
}

// calcdump writes every computed value with the bits of its number: the same
// project dumps the same text every time, and the file is only read.
TEST_F(KorvelCli, CalcdumpShowsEveryComputedValueBitForBitAndOnlyReads) {
  const std::string before = Read(m_sample);
  ASSERT_EQ(Run("--project '" + m_sample + "' calcdump"), 0) << m_err;
  EXPECT_EQ(m_err, "");
  const std::string first = m_out;
  EXPECT_EQ(first.rfind("LV 00000000000100000001 ZRLVAngebot Rohbau\n", 0), 0u) << first;
  // 01.0010's total in the contract currency, 1,736.00 EUR, as the bits of the double.
  const std::size_t position = first.find(" 01.0010 m0 ");
  ASSERT_NE(position, std::string::npos) << first;
  EXPECT_NE(first.find("GPVTW=409b200000000000/EUR", position), std::string::npos) << first;
  ASSERT_EQ(Run("--project '" + m_sample + "' calcdump"), 0) << m_err;
  EXPECT_EQ(m_out, first);
  EXPECT_EQ(Read(m_sample), before);
  EXPECT_FALSE(fs::exists(m_sample + "-wal"));
}

TEST_F(KorvelCli, ALinkToNothingIsNotFollowedToMakeAFile) {
  const fs::path link = m_dir / "link.korvel";
  fs::create_symlink(m_dir / "elsewhere.korvel", link);
  EXPECT_EQ(Run("--project '" + link.string() + "' demo"), 1);
  EXPECT_NE(m_err.find("symbolic link to nothing"), std::string::npos) << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "elsewhere.korvel"));
}

}  // namespace

namespace {

}  // namespace

// The GLD evaluation of the sample (its GLD "Bauabschnitte": the earthworks
// in A, the basement walls in B1 below B, every column on) as CSV and as an
// HTML page: one line per row with the header values repeated, the sum rows
// and the LV total.
TEST_F(KorvelCli, ReportGldRendersTheEvaluationAsCsvAndHtml) {
  ASSERT_EQ(Run("--project '" + m_sample + "' report gld --lv Rohbau --format csv"), 0) << m_err;
  const std::string csv = m_out;
  // Header fields without a value are left out: the GLD's name comes first.
  EXPECT_EQ(csv.rfind("GLD,Kalkulationsw\xC3\xA4hrung,", 0), 0u) << csv;
  EXPECT_NE(csv.find(",Schl\xC3\xBCssel,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Summe A,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Summe B,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Summe LV,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Bauabschnitte,EUR,nein,"), std::string::npos) << csv;
  // The values, not only the rows: the GLD is activated before the LV's
  // first calculation, and the groups hold positions with internal positions.
  // A's positions are in m2 and m3: no quantity; B's in m2.
  EXPECT_NE(csv.find(",Summe A,,,\"7.900,60 EUR\",\"9.424,30 EUR\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Summe B,m2,\"205,5\",\"11.270,87 EUR\",\"13.444,56 EUR\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Rest LV,,,\"2.935,80 EUR\",\"3.502,00 EUR\","), std::string::npos) << csv;
  EXPECT_NE(csv.find(",Summe LV,,,\"22.107,27 EUR\",\"26.370,86 EUR\",\"0,00 EUR\",\"26.370,86 EUR\","),
            std::string::npos)
      << csv;

  const std::string html = (m_dir / "gld.html").string();
  ASSERT_EQ(Run("--project '" + m_sample + "' report gld --lv Rohbau --format html --out '" + html + "'"), 0)
      << m_err;
  const std::string page = Read(html);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<td>Summe B</td>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);

  // Wrong command lines: exit code 2.
  EXPECT_EQ(Run("--project '" + m_sample + "' report gld --lv Rohbau --format pdf"), 2);
  EXPECT_EQ(Run("--project '" + m_sample + "' report nothing --lv Rohbau --format csv"), 2);
  EXPECT_EQ(Run("--project '" + m_sample + "' report gld --format csv"), 2);
  // An LV the project lacks, or one without a breakdown structure: exit code 1.
  EXPECT_EQ(Run("--project '" + m_sample + "' report gld --lv Keins --format csv"), 1);
  EXPECT_EQ(Run("--project '" + m_sample + "' report gld --lv 'NU Rohbau' --format csv"), 1);
  EXPECT_NE(m_err.find("report gld takes an offer or an order LV"), std::string::npos) << m_err;
  EXPECT_EQ(m_out, "");
}

// The sample as an order LV (order LVs sum the hours of their hour types).
ZRLV* NewOrderLvCli() { return new ZRLVAuftrag; }

// The sample offer LV with a surcharge factor of 1,1 in its basic data.
ZRLV* NewOfferLvWithSurcharge() {
  auto* lv = new ZRLVAngebot;
  lv->GetLVGrunddaten()->SetFaktor(ZRNumber(1.1));
  return lv;
}

// With a surcharge factor the GLD evaluation's closing rows show the factor,
// the surcharge and the total including it, and the surcharge is what the
// total including it adds to the LV total, to the cent.
TEST_F(KorvelCli, ReportGldShowsTheSurchargeOfAnLvWithAFactor) {
  const std::string project = (m_dir / "surcharge.korvel").string();
  korvel::WriteSampleProject(ZRString(project), 0, NewOfferLvWithSurcharge);
  ASSERT_EQ(Run("--project '" + project + "' report gld --lv Rohbau --format csv"), 0) << m_err;
  const auto rows = korvel::test::CsvRows(m_out);
  ASSERT_FALSE(rows.empty());
  const auto& h = rows[0];
  const std::size_t key = static_cast<std::size_t>(std::find(h.begin(), h.end(), "Schl\xC3\xBCssel") - h.begin()),
                    price = static_cast<std::size_t>(std::find(h.begin(), h.end(), "Gesamtpreis") - h.begin());
  ASSERT_LT(price, h.size()) << m_out;
  std::map<std::string, std::string> value;
  for (std::size_t i = 1; i < rows.size(); ++i) value[rows[i][key]] = rows[i][price];
  auto cents = [](std::string text) {
    long long c = 0;
    for (char ch : text.substr(0, text.find(' ')))
      if (ch >= '0' && ch <= '9') c = c * 10 + (ch - '0');
    return c;
  };
  EXPECT_EQ(value["Zuschlagsfaktor"], "1,1") << m_out;
  ASSERT_FALSE(value["Zuschlag"].empty()) << m_out;
  EXPECT_EQ(cents(value["Summe LV inkl. Zuschlag"]), cents(value["Summe LV"]) + cents(value["Zuschlag"])) << m_out;
  EXPECT_EQ(cents(value["Summe LV inkl. Zuschlag"]), std::llround(cents(value["Summe LV"]) * 1.1)) << m_out;
}

// The rows of a CSV without its header line.
std::vector<std::string> CsvLines(const std::string& csv) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// The column of a CSV header by its name (-1 when missing).
int ColumnOf(const std::string& csv, const std::string& name) {
  const std::string header = csv.substr(0, csv.find("\r\n"));
  int column = 0;
  std::size_t at = 0;
  for (std::size_t end; (end = header.find(',', at)) != std::string::npos; at = end + 1, ++column)
    if (header.substr(at, end - at) == name) return column;
  return header.substr(at) == name ? column : -1;
}

// The fields of a CSV line (quoted fields as they are quoted).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The sample as an order LV: its labour lines carry the hour types of the
// sample's hour structure (ROH with ERD and MAU below), and order LVs sum
// the hours of their hour types. Each report as CSV and as HTML.
TEST_F(KorvelCli, ReportHoursResultGroupsAndCalcModesOfAnOrderLv) {
  const std::string order = (m_dir / "order.korvel").string();
  korvel::WriteSampleProject(ZRString(order), 0, NewOrderLvCli);

  ASSERT_EQ(Run("--project '" + order + "' report hours --lv Rohbau --format csv"), 0) << m_err;
  const std::string hours = m_out;
  const int bas = ColumnOf(hours, "BAS"), level = ColumnOf(hours, "Auf oberster Ebene"), va = ColumnOf(hours, "VA-Stunden");
  ASSERT_TRUE(bas >= 0 && level >= 0 && va >= 0) << hours;
  std::vector<std::string> rows;
  for (const std::string& line : CsvLines(hours)) {
    const std::vector<std::string> f = CsvFields(line);
    rows.push_back(f.at(bas) + "|" + f.at(level) + "|" + f.at(va));
  }
  // ERD: 0.05 h x 350 + 0.04 h x 480; MAU: 0.45 h x 126 + 0.5 h x 85.5 + 0.8 h x 42; the
  // parent without hours of its own prints nothing, its sum row the whole.
  EXPECT_EQ(rows, (std::vector<std::string>{"ROH|ja|", "ERD|nein|36,70", "MAU|nein|133,05", "Summe|ja|169,75"}))
      << hours;

  ASSERT_EQ(Run("--project '" + order + "' report result-groups --lv Rohbau --format csv"), 0) << m_err;
  EXPECT_NE(m_out.find(",Gesamt-LV,"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find(",Mauerarbeiten,"), std::string::npos) << m_out;
  // The labour hours of the whole LV under the main cost type LOHN.
  EXPECT_NE(m_out.find(",Lohn,Stunden,\"169,75\","), std::string::npos) << m_out;

  ASSERT_EQ(Run("--project '" + order + "' report calc-modes --lv Rohbau --format csv"), 0) << m_err;
  // One line per calculation mode of the order LV, each named.
  EXPECT_EQ(CsvLines(m_out).size(), 2u) << m_out;
  EXPECT_NE(m_out.find("Arbeitskalkulation"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("Auftragskalkulation"), std::string::npos) << m_out;

  // The offer sample sums no hours: the report refuses it.
  EXPECT_EQ(Run("--project '" + m_sample + "' report hours --lv Rohbau --format csv"), 1);
  EXPECT_NE(m_err.find("report hours takes an order LV"), std::string::npos) << m_err;
  EXPECT_EQ(Run("--project '" + m_sample + "' report hours --lv Rohbau --format pdf"), 2);
}

// The hour-type and calculation-modes pages in a real browser: the hour-type
// table shows a row per CSV line with the sum row, the modes table one row
// per mode. Skipped where Debian's chromium is missing.
TEST_F(KorvelCli, ReportHoursAndCalcModesPagesShowTheirRowsInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  const std::string order = (m_dir / "order.korvel").string();
  korvel::WriteSampleProject(ZRString(order), 0, NewOrderLvCli);
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  struct Page {
    const char* report;
    std::size_t rows;
    const char* cell;
  };
  for (const Page& p : {Page{"hours", 4, "<td>Summe</td>"}, Page{"calc-modes", 2, "<td>Auftragskalkulation</td>"}}) {
    SCOPED_TRACE(p.report);
    const std::string html = (m_dir / (std::string(p.report) + ".html")).string();
    ASSERT_EQ(Run("--project '" + order + "' report " + p.report + " --lv Rohbau --format html --out '" + html + "'"),
              0)
        << m_err;
    std::string dom, why;
    ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
    const std::size_t list = dom.rfind("<tbody>");
    ASSERT_NE(list, std::string::npos) << dom;
    std::size_t domRows = 0;
    for (std::size_t at = list; (at = dom.find("<tr>", at)) != std::string::npos; at += 4) ++domRows;
    EXPECT_EQ(domRows, p.rows) << dom;
    EXPECT_NE(dom.find(p.cell, list), std::string::npos) << dom;
  }
}

// The HTML page of the GLD evaluation in a real browser: the table it shows
// has the CSV's rows (count, a sum row's key, the LV total), and its
// screenshot is not one colour. Skipped where Debian's chromium is missing.
TEST_F(KorvelCli, ReportGldPageShowsTheCsvRowsInABrowser) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  ASSERT_EQ(Run("--project '" + m_sample + "' report gld --lv Rohbau --format csv"), 0) << m_err;
  const std::string csv = m_out;
  std::size_t csvRows = 0;
  for (std::size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) ++csvRows;
  ASSERT_GT(csvRows, 1u);
  --csvRows;  // the header line
  const std::string html = (m_dir / "gld.html").string();
  ASSERT_EQ(Run("--project '" + m_sample + "' report gld --lv Rohbau --format html --out '" + html + "'"), 0)
      << m_err;

  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
  // The list table's body: one row per CSV line.
  const std::size_t list = dom.rfind("<tbody>");
  ASSERT_NE(list, std::string::npos) << dom;
  std::size_t domRows = 0;
  for (std::size_t at = list; (at = dom.find("<tr>", at)) != std::string::npos; at += 4) ++domRows;
  EXPECT_EQ(domRows, csvRows) << dom;
  EXPECT_NE(dom.find("<td>Summe B</td>"), std::string::npos);
  EXPECT_NE(csv.find(",Summe B,"), std::string::npos);
  // The LV total row's key shows in both.
  EXPECT_NE(dom.find("<td>Summe LV</td>"), std::string::npos);
  EXPECT_NE(csv.find(",Summe LV,"), std::string::npos);

  const std::string png = browserDir.Path() + "/page.png";
  ASSERT_TRUE(korvel::test::Screenshot(chromium, browserDir.Path(), "file://" + html, png, why)) << why;
  EXPECT_TRUE(korvel::test::PngHasSeveralColours(png, why)) << why;
  // An empty page is one colour: the check can fail.
  const std::string blank = browserDir.Path() + "/blank.html";
  std::ofstream(blank) << "<!DOCTYPE html><html><body></body></html>";
  const std::string blankPng = browserDir.Path() + "/blank.png";
  ASSERT_TRUE(korvel::test::Screenshot(chromium, browserDir.Path(), "file://" + blank, blankPng, why)) << why;
  EXPECT_FALSE(korvel::test::PngHasSeveralColours(blankPng, why));
}


// The bill of quantities of the sample LV as CSV, read as a tender: each
// line led by the LV's header (name, contract currency, the LV total in it,
// the calculation currency and the total in it), then a line per group (OZ,
// short text, total; 02 with the sum of its children and its factor) and
// per position and text position (OZ, short text, quantity, unit, unit price
// and total in the contract currency); no internal positions, cost lines or
// short-text markers. Wrong command lines end with 2.
TEST_F(KorvelCli, ReportLvPrintsTheBillOfQuantitiesRowByRow) {
  ASSERT_EQ(Run("--project '" + m_sample + "' report lv --lv Rohbau --format csv"), 0) << m_err;
  const std::string csv = m_out;
  EXPECT_EQ(m_err, "");  // every text the report loads is there: no message
  EXPECT_EQ(csv.rfind("LV,Vertragsw\xC3\xA4hrung,LV-Summe,Kalkulationsw\xC3\xA4hrung,"
                      "LV-Summe in Kalkulationsw\xC3\xA4hrung,OZ,Kurztext,Menge,Einheit,Einheitspreis,Summe,Faktor,"
                      "Gesamtpreis\r\n",
                      0),
            0u)
      << csv;
  const std::string header = "Rohbau,EUR,\"26.371,23 EUR\",EUR,\"26.370,86 EUR\",";
  const std::vector<std::string> lines = CsvLines(csv);
  const std::vector<std::string> expected = {
      "01,Erdarbeiten,,,,,,\"8.969,60 EUR\"",
      ",Boden der Klasse 3 bis 5,,,,,,",
      "01.0010,Oberboden abtragen,350,m2,\"4,96 EUR\",,,\"1.736,00 EUR\"",
      "01.0020,Baugrube ausheben,480,m3,\"15,07 EUR\",,,\"7.233,60 EUR\"",
      "02,Mauerarbeiten,,,,\"16.572,98 EUR\",\"1,05\",\"17.401,63 EUR\"",
      "02.01,Kellergeschoss,,,,,,\"13.114,28 EUR\"",
      "02.01.0010,Mauerwerk KS 24 cm,120,m2,\"68,78 EUR\",,,\"8.253,60 EUR\"",
      "02.01.0020,\"Mauerwerk KS 17,5 cm\",\"85,5\",m2,\"56,85 EUR\",,,\"4.860,68 EUR\"",
      "02.0030,Ringbalken,42,m,\"82,35 EUR\",,,\"3.458,70 EUR\"",
      ",Ausf\xC3\xBChrung nach DIN 1053,,,,,,",
  };
  ASSERT_EQ(lines.size(), expected.size()) << csv;
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], header + expected[i]) << i;
  EXPECT_EQ(csv.find("{\\KT}"), std::string::npos);
  EXPECT_EQ(Run("--project '" + m_sample + "' report lv --format csv"), 2);
  EXPECT_EQ(Run("--project '" + m_sample + "' report lv --lv Keins --format html"), 1);
}

// The LV report's page in a real browser: the header of the LV's figures and
// one table row per group and position, each showing its OZ and its total.
TEST_F(KorvelCli, ReportLvPageShowsEveryItemWithItsTotal) {
  const std::string chromium = korvel::test::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium installed (Debian package chromium): the page is not rendered";
  const std::string html = (m_dir / "lv.html").string();
  ASSERT_EQ(Run("--project '" + m_sample + "' report lv --lv Rohbau --format html --out '" + html + "'"), 0)
      << m_err;
  korvel::test::ScratchDir browserDir;
  ASSERT_FALSE(browserDir.Path().empty());
  std::string dom, why;
  ASSERT_TRUE(korvel::test::DumpDom(chromium, browserDir.Path(), "file://" + html, dom, why)) << why;
  // The rows of the list table, each as its text.
  std::vector<std::string> rows;
  for (std::size_t at = dom.rfind("<tbody>"); (at = dom.find("<tr>", at)) != std::string::npos; at += 4)
    rows.push_back(dom.substr(at, dom.find("</tr>", at) - at));
  const std::pair<const char*, const char*> items[] = {
      {"01", "8.969,60 EUR"},          {"01.0010", "1.736,00 EUR"},    {"01.0020", "7.233,60 EUR"},
      {"02", "17.401,63 EUR"},         {"02.01", "13.114,28 EUR"},     {"02.01.0010", "8.253,60 EUR"},
      {"02.01.0020", "4.860,68 EUR"},  {"02.0030", "3.458,70 EUR"},
  };
  for (const auto& [oz, total] : items) {
    std::size_t own = 0;
    for (const std::string& row : rows)
      if (row.rfind("<tr><td>" + std::string(oz) + "</td>", 0) == 0 &&
          row.size() >= std::strlen(total) + 25 &&
          row.compare(row.size() - std::strlen(total) - 24, std::string::npos,
                      "<td class=\"figure\">" + std::string(total) + "</td>") == 0)
        ++own;
    EXPECT_EQ(own, 1u) << oz << "\n" << dom;
  }
  EXPECT_EQ(rows.size(), 10u) << dom;  // eight groups and positions, two text positions
  // The header of the LV's figures above the rows.
  for (const char* field : {"<th>LV</th><td>Rohbau</td>", "<th>Vertragsw\xC3\xA4hrung</th><td>EUR</td>",
                            "<th>LV-Summe</th><td>26.371,23 EUR</td>",
                            "<th>LV-Summe in Kalkulationsw\xC3\xA4hrung</th><td>26.370,86 EUR</td>"})
    EXPECT_NE(dom.find(field), std::string::npos) << field << "\n" << dom;
  const std::string png = browserDir.Path() + "/page.png";
  ASSERT_TRUE(korvel::test::Screenshot(chromium, browserDir.Path(), "file://" + html, png, why)) << why;
  EXPECT_TRUE(korvel::test::PngHasSeveralColours(png, why)) << why;
}

}  // namespace tools_korvel_cli_test
