// The reports of the korvel host as an estimator reads them and as a file
// they are written to: never over an existing file unless asked, never over
// the project; options as --name value and --name=value; the LV report as a
// tender whose lines add up to the cent; every number with the digits of
// what it is; every column headed by a text; a project that can only be read
// reported all the same.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/HostOutput.h"
#include "common/ScratchDir.h"
#include "subcontract/ZRLVNuSample.h"

namespace tools_korvel_report_output_test {

namespace {

namespace fs = std::filesystem;

// Every report of an offer LV the host offers (kas makes the order LV in a
// scratch copy; hours reads only order LVs).
const char* const kOfferReports[] = {"gld",  "lv",   "values-per-time", "cashflow", "cashflow-activities",
                                     "result-groups", "calc-modes", "kas", "nf", "nf-timeline"};

// A number as the reports write it: German separators.
double Amount(std::string text) {
  const std::size_t blank = text.find(' ');
  if (blank != std::string::npos) text.erase(blank);
  std::string plain;
  for (char c : text) {
    if (c == '.') continue;
    plain += c == ',' ? '.' : c;
  }
  return std::stod(plain);
}

class ReportOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
    m_sample = (m_dir / "sample.korvel").string();
    ASSERT_EQ(Run("sample '" + m_sample + "'"), 0) << m_err;
  }
  int Run(const std::string& args, const std::string& shell = std::string()) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, args, m_dir / "stdout.txt", m_dir / "stderr.txt", m_out, m_err,
                                 shell);
  }
  // Runs the host with its standard output sent to `out` (a device).
  int RunTo(const fs::path& out, const std::string& args) {
    return korvel::test::RunHost(KORVEL_HOST_EXE, args, out, m_dir / "stderr.txt", m_out, m_err);
  }
  std::string Project() const { return "--project '" + m_sample + "' "; }
  // The files of the directory but the host's stdout and stderr.
  std::vector<std::string> Files(const fs::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "stdout.txt" && name != "stderr.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  korvel::test::ScratchDir m_scratch;
  fs::path m_dir;
  std::string m_sample, m_out, m_err;
};

// --out never names the project (nor, by another path, the same file) and
// never an existing file unless --force asks; the file is written whole
// through a temporary file that does not stay behind. A place that cannot be
// written is no wrong command line: exit 1 with the reason and the place, no
// pointer to --help, and not a byte of the project changes.
TEST_F(ReportOutput, TheReportNeverWritesOverTheProjectOrAnExistingFileUnlessForced) {
  const std::string before = korvel::test::ReadHostOutput(m_sample);
  const std::string viaDot = (m_dir / "." / "sample.korvel").string();
  fs::create_symlink(m_sample, m_dir / "link.korvel");
  for (const std::string& out : {m_sample, viaDot, (m_dir / "link.korvel").string()}) {
    for (const char* force : {"", " --force"}) {
      SCOPED_TRACE(out + force);
      EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format html --out '" + out + "'" + force), 1);
      EXPECT_NE(m_err.find("names the project"), std::string::npos) << m_err;
      EXPECT_EQ(m_err.find("--help"), std::string::npos) << m_err;
      EXPECT_EQ(korvel::test::ReadHostOutput(m_sample), before);
    }
  }
  fs::remove(m_dir / "link.korvel");

  const std::string report = (m_dir / "lv.csv").string();
  ASSERT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --out '" + report + "'"), 0) << m_err;
  const std::string written = korvel::test::ReadHostOutput(report);
  EXPECT_NE(written.find("Rohbau"), std::string::npos);
  // A new file gets the mode of a new file, not the temporary file's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(report).permissions()) & 0777, 0666 & ~mask);

  // An existing file stays as it is without --force ...
  { std::ofstream(report, std::ios::binary | std::ios::trunc) << "keep"; }
  EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --out '" + report + "'"), 1);
  EXPECT_NE(m_err.find("exists"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find(report), std::string::npos) << m_err;
  EXPECT_EQ(m_err.find("--help"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("--force"), std::string::npos) << m_err;
  EXPECT_EQ(korvel::test::ReadHostOutput(report), "keep");
  // ... and is replaced with it.
  EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --force --out '" + report + "'"), 0) << m_err;
  EXPECT_EQ(korvel::test::ReadHostOutput(report), written);
  EXPECT_EQ(Files(m_dir), (std::vector<std::string>{"lv.csv", "sample.korvel"}));

  // A directory and a missing directory cannot be written (1); --force
  // without --out is a wrong command line (2).
  EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --force --out '" + m_dir.string() + "'"), 1);
  EXPECT_NE(m_err.find("is a directory"), std::string::npos) << m_err;
  EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --out '" + (m_dir / "none" / "lv.csv").string() + "'"),
            1);
  EXPECT_NE(m_err.find("does not exist"), std::string::npos) << m_err;
  EXPECT_EQ(m_err.find("--help"), std::string::npos) << m_err;
  EXPECT_EQ(Run(Project() + "report lv --lv Rohbau --format csv --force"), 2);
  EXPECT_EQ(Files(m_dir), (std::vector<std::string>{"lv.csv", "sample.korvel"}));
  EXPECT_EQ(korvel::test::ReadHostOutput(m_sample), before);
}

// --out writes regular files only: a FIFO, a socket, a device, a symbolic
// link is refused (exit 1, the reason named) and stays what it was, with
// --force too; --out - is standard output. --force replaces only a file its
// user may write (a file no one may write not even for root) and the new
// file keeps the old one's mode.
TEST_F(ReportOutput, OutWritesRegularFilesOnlyAndForceKeepsTheModeOfAWritableFile) {
  const std::string before = korvel::test::ReadHostOutput(m_sample);
  const std::string args = Project() + "report lv --lv Rohbau --format csv ";
  ASSERT_EQ(Run(args), 0) << m_err;
  const std::string report = m_out;

  const fs::path fifo = m_dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path socket = m_dir / "sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const fs::path file = m_dir / "lv.csv";
  { std::ofstream(file, std::ios::binary) << "keep"; }
  const fs::path link = m_dir / "link.csv";
  fs::create_symlink(file, link);
  const struct {
    fs::path out;
    const char* reason;
  } refused[] = {{fifo, "is a FIFO"}, {socket, "is a socket"}, {link, "is a symbolic link"}};
  for (const auto& [out, reason] : refused) {
    for (const char* force : {"", "--force"}) {
      SCOPED_TRACE(out.string() + " " + force);
      EXPECT_EQ(Run(args + "--out '" + out.string() + "' " + force), 1);
      EXPECT_NE(m_err.find(reason), std::string::npos) << m_err;
    }
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(socket)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  ::close(fd);
  EXPECT_EQ(korvel::test::ReadHostOutput(file), "keep");
  // A device: /dev/null stays the device. Only a user who cannot replace it
  // anyway tries --force on it.
  EXPECT_EQ(Run(args + "--out /dev/null"), 1);
  EXPECT_NE(m_err.find("/dev/null is a character device"), std::string::npos) << m_err;
  if (::geteuid() != 0) {
    EXPECT_EQ(Run(args + "--out /dev/null --force"), 1);
    EXPECT_NE(m_err.find("/dev/null is a character device"), std::string::npos) << m_err;
  }
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));

  // --out - is standard output: no file named "-".
  // The working folder may be one this user cannot read: that reads as no "-".
  std::error_code ec;
  const bool dashBefore = fs::exists(fs::symlink_status("-", ec));
  ASSERT_EQ(Run(args + "--out -"), 0) << m_err;
  EXPECT_EQ(m_out, report);
  EXPECT_EQ(fs::exists(fs::symlink_status("-", ec)), dashBefore);
  EXPECT_EQ(Run(args + "--out - --force"), 2);

  // --force keeps the mode of the file it replaces ...
  fs::permissions(file, fs::perms(0640));
  ASSERT_EQ(Run(args + "--out '" + file.string() + "' --force"), 0) << m_err;
  EXPECT_EQ(korvel::test::ReadHostOutput(file), report);
  EXPECT_EQ(static_cast<unsigned>(fs::symlink_status(file).permissions()) & 07777, 0640u);
  // ... and refuses one no one may write, whoever runs it.
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "keep"; }
  fs::permissions(file, fs::perms(0444));
  EXPECT_EQ(Run(args + "--out '" + file.string() + "' --force"), 1);
  EXPECT_NE(m_err.find("may not be written"), std::string::npos) << m_err;
  EXPECT_EQ(korvel::test::ReadHostOutput(file), "keep");
  EXPECT_EQ(static_cast<unsigned>(fs::symlink_status(file).permissions()) & 07777, 0444u);
  EXPECT_EQ(Files(m_dir), (std::vector<std::string>{"link.csv", "lv.csv", "pipe", "sample.korvel", "sock"}));
  EXPECT_EQ(korvel::test::ReadHostOutput(m_sample), before);
}

// Output that does not get through is a failure, never a quiet success:
// every command and report with its standard output on a full device ends
// with exit 1 and the reason; a report file that cannot be written whole
// (here: larger than the file-size limit) ends so too, named, and leaves
// no file behind and an existing one as it was.
TEST_F(ReportOutput, OutputThatCannotBeWrittenEndsWithExitCode1AndTheReason) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string before = korvel::test::ReadHostOutput(m_sample);
  std::vector<std::string> commands = {"--help", "--version", Project() + "info", Project() + "prices",
                                       Project() + "demo", Project() + "calcdump",
                                       "sample '" + (m_dir / "new.korvel").string() + "'"};
  for (const char* name : kOfferReports)
    for (const char* format : {"csv", "html"})
      commands.push_back(Project() + "report " + name + " --lv Rohbau --format " + format);
  commands.push_back(Project() + "report bidders --lv 'NU Rohbau' --format csv");
  commands.push_back(Project() + "report lv --lv Rohbau --format csv --out -");
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(RunTo("/dev/full", command), 1);
    EXPECT_NE(m_err.find("korvel: cannot write standard output: No space left on device"), std::string::npos)
        << m_err;
  }
  fs::remove(m_dir / "new.korvel");
  // A wrong command line stays exit 2.
  EXPECT_EQ(RunTo("/dev/full", Project() + "report lv --lv Rohbau"), 2);

  // A file larger than the limit the shell sets (the signal of that limit
  // ignored, so that the write fails with EFBIG).
  const fs::path file = m_dir / "lv.html";
  const std::string args = Project() + "report lv --lv Rohbau --format html --out '" + file.string() + "'";
  const std::string limited = "trap '' XFSZ; ulimit -f 2; ";
  EXPECT_EQ(Run(args, limited), 1);
  EXPECT_NE(m_err.find("korvel: cannot write " + file.string() + ": File too large"), std::string::npos) << m_err;
  EXPECT_EQ(m_err.find("--help"), std::string::npos) << m_err;
  EXPECT_EQ(Files(m_dir), (std::vector<std::string>{"sample.korvel"}));
  { std::ofstream(file, std::ios::binary) << "keep"; }
  EXPECT_EQ(Run(args + " --force", limited), 1);
  EXPECT_EQ(korvel::test::ReadHostOutput(file), "keep");
  EXPECT_EQ(Files(m_dir), (std::vector<std::string>{"lv.html", "sample.korvel"}));
  // Without the limit the same runs write the file.
  EXPECT_EQ(Run(args + " --force"), 0) << m_err;
  EXPECT_GT(korvel::test::ReadHostOutput(file).size(), 2048u);
  EXPECT_EQ(korvel::test::ReadHostOutput(m_sample), before);
}

// Each option takes its value as --name value and as --name=value; an empty
// value and a doubled option are refused.
TEST_F(ReportOutput, OptionsTakeTheirValueAfterABlankOrAnEqualsSign) {
  ASSERT_EQ(Run(Project() + "report lv --lv Rohbau --format csv"), 0) << m_err;
  const std::string spaced = m_out;
  const std::string file = (m_dir / "lv.csv").string();
  ASSERT_EQ(Run("--project='" + m_sample + "' report lv --lv=Rohbau --format=csv --out='" + file + "'"), 0) << m_err;
  EXPECT_EQ(korvel::test::ReadHostOutput(file), spaced);
  ASSERT_EQ(Run(Project() + "report lv --lv=Rohbau --format csv"), 0) << m_err;
  EXPECT_EQ(m_out, spaced);
  for (const char* bad : {"--lv= --format=csv", "--lv=Rohbau --format=", "--lv=Rohbau --lv=Rohbau --format=csv",
                          "--lv=Rohbau --format=csv --out="}) {
    EXPECT_EQ(Run(Project() + "report lv " + bad), 2) << bad;
    EXPECT_NE(m_err.find("korvel: --"), std::string::npos) << bad << ": " << m_err;
  }
}

// The LV report reads as a tender: per position quantity, unit, unit price
// and total in the contract currency, quantity times unit price giving the
// total to the cent; the groups with their totals (02 with its factor 1,05);
// the LV total with its currency the total of `prices`.
TEST_F(ReportOutput, TheLvReportAddsUpLikeATender) {
  ASSERT_EQ(Run(Project() + "prices"), 0) << m_err;
  ASSERT_NE(m_out.find("LV Rohbau | total 26.371,23 EUR"), std::string::npos) << m_out;
  ASSERT_EQ(Run(Project() + "report lv --lv Rohbau --format csv"), 0) << m_err;
  EXPECT_EQ(m_err, "");
  const auto rows = korvel::test::CsvRows(m_out);
  ASSERT_GT(rows.size(), 1u);
  std::map<std::string, std::size_t> column;
  for (std::size_t i = 0; i < rows[0].size(); ++i) column[rows[0][i]] = i;
  for (const char* name : {"OZ", "Kurztext", "Menge", "Einheit", "Einheitspreis", "Gesamtpreis", "Faktor"})
    ASSERT_TRUE(column.count(name)) << name << "\n" << m_out;
  // The header: the LV total in the contract currency comes first, then the
  // calculation currency's figure, labelled as such.
  EXPECT_EQ(rows[0][0], "LV");
  EXPECT_TRUE(column.count("LV-Summe in Kalkulationswährung")) << m_out;
  std::map<std::string, std::vector<std::string>> byOz;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    ASSERT_EQ(row.size(), rows[0].size()) << r;
    EXPECT_EQ(row[1], "EUR");                // the contract currency
    EXPECT_EQ(row[2], "26.371,23 EUR");      // the LV total, as prices shows it
    if (!row[column["OZ"]].empty()) byOz[row[column["OZ"]]] = row;
  }
  // Positions: the figures prices shows, and quantity x unit price = total to the cent.
  const struct {
    const char* oz;
    const char* quantity;
    const char* unit;
    const char* price;
    const char* total;
  } positions[] = {
      {"01.0010", "350", "m2", "4,96 EUR", "1.736,00 EUR"},     {"01.0020", "480", "m3", "15,07 EUR", "7.233,60 EUR"},
      {"02.01.0010", "120", "m2", "68,78 EUR", "8.253,60 EUR"}, {"02.01.0020", "85,5", "m2", "56,85 EUR", "4.860,68 EUR"},
      {"02.0030", "42", "m", "82,35 EUR", "3.458,70 EUR"},
  };
  for (const auto& p : positions) {
    SCOPED_TRACE(p.oz);
    ASSERT_TRUE(byOz.count(p.oz)) << m_out;
    const auto& row = byOz[p.oz];
    EXPECT_EQ(row[column["Menge"]], p.quantity);
    EXPECT_EQ(row[column["Einheit"]], p.unit);
    EXPECT_EQ(row[column["Einheitspreis"]], p.price);
    EXPECT_EQ(row[column["Gesamtpreis"]], p.total);
    EXPECT_EQ(std::llround(Amount(p.quantity) * Amount(p.price) * 100), std::llround(Amount(p.total) * 100));
  }
  // Groups: their totals, 02 with its factor; the top groups add up to the LV total.
  const std::pair<const char*, const char*> groups[] = {
      {"01", "8.969,60 EUR"}, {"02", "17.401,63 EUR"}, {"02.01", "13.114,28 EUR"}};
  for (const auto& [oz, total] : groups) {
    ASSERT_TRUE(byOz.count(oz)) << oz << "\n" << m_out;
    EXPECT_EQ(byOz[oz][column["Gesamtpreis"]], total) << oz;
  }
  EXPECT_EQ(byOz["02"][column["Faktor"]], "1,05");
  EXPECT_EQ(byOz["01"][column["Faktor"]], "");
  EXPECT_EQ(std::llround((Amount("8.969,60") + Amount("17.401,63")) * 100), 2637123);
  // A position is one line: no cost-estimate, cost-type or internal rows under it.
  EXPECT_EQ(m_out.find("01.0020.1"), std::string::npos);
  EXPECT_EQ(m_out.find("Lohn"), std::string::npos);
}

// No report prints more digits than its numbers have: money two decimals,
// quantities at most three; and every column is headed by a text, never by a
// bare field id; the rows of the reports per cost type are cost types.
TEST_F(ReportOutput, EveryReportWritesItsNumbersWithTheirDigitsUnderTextHeaders) {
  const std::regex tooLong("^-?[0-9.]+,[0-9]{4,}( [A-Z]{3})?$");
  const std::regex bareId("^[0-9]+$");
  for (const char* name : kOfferReports) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run(Project() + "report " + name + " --lv Rohbau --format csv"), 0) << m_err;
    const auto rows = korvel::test::CsvRows(m_out);
    ASSERT_FALSE(rows.empty());
    for (const std::string& header : rows[0]) EXPECT_FALSE(std::regex_match(header, bareId)) << header;
    for (const auto& row : rows)
      for (const std::string& field : row) EXPECT_FALSE(std::regex_match(field, tooLong)) << field;
    // A column without any value is left out.
    for (std::size_t c = 0; c < rows[0].size(); ++c) {
      bool filled = false;
      for (std::size_t r = 1; r < rows.size(); ++r) filled = filled || (c < rows[r].size() && !rows[r][c].empty());
      EXPECT_TRUE(filled || rows.size() == 1) << rows[0][c];
    }
  }
  // The result groups: the LV's costs to the cent, Material a money cost type.
  ASSERT_EQ(Run(Project() + "report result-groups --lv Rohbau --format csv"), 0) << m_err;
  EXPECT_NE(m_out.find("22.107,27"), std::string::npos) << m_out;
  EXPECT_NE(m_out.find("Material,Geld"), std::string::npos) << m_out;
  EXPECT_EQ(m_out.find("Material,Stunden"), std::string::npos) << m_out;
  // The pages of the reports per cost type head their rows as cost types.
  for (const char* name : {"kas", "nf", "nf-timeline"}) {
    ASSERT_EQ(Run(Project() + "report " + name + " --lv Rohbau --format html"), 0) << m_err;
    EXPECT_NE(m_out.find("<h2>Kostenarten</h2>"), std::string::npos) << name;
    EXPECT_EQ(m_out.find("Stundenarten"), std::string::npos) << name;
    EXPECT_NE(m_out.find("Kalkulationswährung"), std::string::npos) << name;
    // The header block shows only values.
    EXPECT_EQ(m_out.find("</th><td></td></tr>"), std::string::npos) << name;
  }
}

// The GLD evaluation adds up as printed on the offer and the order LV: each
// sum row is its group row plus its subgroups, "Summe LV" the top-level sums
// plus "Rest LV", to the cent, and "Summe LV" holds the LV's own figures
// (costs 22.107,27, price 26.370,86 or, on the order LV, 26.371,22). Group A
// holds m2 and m3 positions: no quantity, and why; B1 is m2 only. The LV has
// no surcharge factor: the factor and surcharge rows are empty, the total
// including surcharge is the LV total and has no costs.
TEST_F(ReportOutput, TheGldEvaluationAddsUpAsPrintedAndSumsOnlyQuantitiesOfOneUnit) {
  for (const auto& [lv, total] : std::vector<std::pair<std::string, std::string>>{
           {"Rohbau", "26.370,86 EUR"}, {"Rohbau Auftrag", "26.371,22 EUR"}}) {
    SCOPED_TRACE(lv);
    ASSERT_EQ(Run(Project() + "report gld --lv '" + lv + "' --format csv"), 0) << m_err;
    const auto rows = korvel::test::CsvRows(m_out);
    ASSERT_EQ(rows.size(), 11u) << m_out;
    const auto& h = rows[0];
    auto column = [&](const std::string& name) {
      return static_cast<std::size_t>(std::find(h.begin(), h.end(), name) - h.begin());
    };
    const std::size_t key = column("Schlüssel"), quantity = column("Menge"), unit = column("Einheit"),
                      note = column("Hinweis"), price = column("Gesamtpreis"), costs = column("Kosten");
    ASSERT_LT(note, h.size());
    std::map<std::string, std::vector<std::string>> row;
    for (std::size_t i = 1; i < rows.size(); ++i) row[rows[i][key]] = rows[i];
    auto cents = [](const std::string& text) { return text.empty() ? 0LL : std::llround(Amount(text) * 100); };
    for (const char* money : {"Kosten", "Kosten mit Zuschlag", "LE-Kosten", "Gesamtpreis"}) {
      SCOPED_TRACE(money);
      const std::size_t c = column(money);
      ASSERT_LT(c, h.size());
      EXPECT_EQ(cents(row["Summe B"][c]), cents(row["B"][c]) + cents(row["B1"][c]));
      EXPECT_EQ(cents(row["Summe A"][c]), cents(row["A"][c]));
      EXPECT_EQ(cents(row["Summe LV"][c]),
                cents(row["Summe A"][c]) + cents(row["Summe B"][c]) + cents(row["Rest LV"][c]));
    }
    EXPECT_EQ(row["Summe LV"][costs], "22.107,27 EUR");
    EXPECT_EQ(row["Summe LV"][price], total);
    EXPECT_EQ(row["Summe LV inkl. Zuschlag"][price], total);
    EXPECT_EQ(row["Summe LV inkl. Zuschlag"][costs], "");
    EXPECT_EQ(row["Zuschlagsfaktor"][price], "");
    EXPECT_EQ(row["Zuschlag"][price], "");
    EXPECT_EQ(row["A"][quantity], "");
    EXPECT_EQ(row["A"][note], "Menge leer: Positionen in m2, m3");
    EXPECT_EQ(row["Summe A"][quantity], "");
    EXPECT_EQ(row["B1"][quantity], "205,5");
    EXPECT_EQ(row["B1"][unit], "m2");
    EXPECT_EQ(row["Summe LV"][quantity], "");
  }
}

// Codes read as words, one word for one LV in every report; figures carry
// their currency; the result groups show only the cost-estimate table that
// holds figures; the bidder ranking marks the awarded bidder and leaves out
// the rows without a bidder or a price.
TEST_F(ReportOutput, ReportsShowWordsForCodesAndLeaveOutEmptySections) {
  for (const char* name : {"values-per-time", "cashflow", "nf", "nf-timeline"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Run(Project() + "report " + name + " --lv Rohbau --format csv"), 0) << m_err;
    const auto rows = korvel::test::CsvRows(m_out);
    ASSERT_GE(rows.size(), 2u);
    const auto& h = rows[0];
    const std::size_t kind = static_cast<std::size_t>(std::find(h.begin(), h.end(), "LV-Art") - h.begin());
    ASSERT_LT(kind, h.size());
    EXPECT_EQ(rows[1][kind], "Angebots-LV");
    const std::size_t filtered = static_cast<std::size_t>(std::find(h.begin(), h.end(), "Gefiltert") - h.begin());
    if (filtered < h.size()) { EXPECT_EQ(rows[1][filtered], "nein"); }
  }
  // The evaluation unit and the kind of each bucket: days.
  ASSERT_EQ(Run(Project() + "report values-per-time --lv Rohbau --format csv"), 0) << m_err;
  const auto days = korvel::test::CsvRows(m_out);
  ASSERT_GE(days.size(), 2u);
  for (const char* field : {"Einheit", "Art"}) {
    const std::size_t c = static_cast<std::size_t>(std::find(days[0].begin(), days[0].end(), field) - days[0].begin());
    ASSERT_LT(c, days[0].size()) << field;
    EXPECT_EQ(days[1][c], "Tag") << field;
  }

  ASSERT_EQ(Run(Project() + "report result-groups --lv Rohbau --format html"), 0) << m_err;
  std::size_t tables = 0;
  for (std::size_t at = 0; (at = m_out.find("<h2>Kostenansatz", at)) != std::string::npos; ++at) ++tables;
  EXPECT_EQ(tables, 1u);
  // An amount keeps its unit on its line.
  EXPECT_NE(m_out.find("<td class=\"figure\">8.148,00 EUR</td>"), std::string::npos);

  ASSERT_EQ(Run(Project() + "report bidders --lv 'NU Rohbau' --format csv"), 0) << m_err;
  const auto bidders = korvel::test::CsvRows(m_out);
  ASSERT_EQ(bidders.size(), 4u) << m_out;
  const auto& h = bidders[0];
  const std::size_t name = static_cast<std::size_t>(std::find(h.begin(), h.end(), "Bieter") - h.begin()),
                    award = static_cast<std::size_t>(std::find(h.begin(), h.end(), "Vergabe") - h.begin());
  ASSERT_LT(award, h.size());
  std::vector<std::string> marked;
  for (std::size_t i = 1; i < bidders.size(); ++i) marked.push_back(bidders[i][name] + "|" + bidders[i][award]);
  EXPECT_EQ(marked, (std::vector<std::string>{"Schmidt GmbH|", "Bau Maier|beauftragt", "Huber Hochbau|"}));

  ASSERT_EQ(Run(Project() + "report nu-supplements --lv 'NU Rohbau' --format html"), 0) << m_err;
  EXPECT_EQ(m_out.find("<h2>Anspruchsarten</h2>"), std::string::npos);
  EXPECT_NE(m_out.find("2.050,00 EUR"), std::string::npos);
}

// Every report runs on a project that can only be read (kas works in a
// writable scratch copy) and never names an internal temporary file; the
// project stays as it was.
TEST_F(ReportOutput, EveryReportRunsOnAReadOnlyProject) {
  const std::string before = korvel::test::ReadHostOutput(m_sample);
  fs::permissions(m_sample, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  for (const char* name : kOfferReports) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(Project() + "report " + name + " --lv Rohbau --format csv"), 0) << m_err;
    EXPECT_EQ(m_err.find("project.kor"), std::string::npos) << m_err;
    EXPECT_EQ(m_err.find("korvel-"), std::string::npos) << m_err;
    EXPECT_FALSE(m_out.empty());
  }
  EXPECT_EQ(korvel::test::ReadHostOutput(m_sample), before);
  fs::permissions(m_sample, fs::perms::owner_write, fs::perm_options::add);
}

// prices shows a subcontractor LV as its users read it: per award unit its
// bidders by rank with their totals, the cheapest and the awarded one marked
// (the sample's AE1 is awarded to Bau Maier, ranked second; AE2 to nobody).
TEST_F(ReportOutput, PricesShowTheBiddersOfEachAwardUnitByRank) {
  korvel::AddSampleSubcontractorLV(ZRString(m_sample));
  ASSERT_EQ(Run(Project() + "prices"), 0) << m_err;
  const std::string nu = m_out.substr(m_out.find("NU Rohbau"));
  // No LV total line: the totals are per award unit and bidder.
  EXPECT_EQ(nu.find("LV NU Rohbau"), std::string::npos) << nu;
  const std::size_t ae1 = nu.find("\n  AE1 Rohbau | awarded to Bau Maier\n");
  const std::size_t ae2 = nu.find("\n  AE2 Ausbau | not awarded\n");
  ASSERT_NE(ae1, std::string::npos) << nu;
  ASSERT_NE(ae2, std::string::npos) << nu;
  ASSERT_LT(ae1, ae2) << nu;
  // The ranks in order, each bidder with its total in EUR, rising; rank 1 is
  // the cheapest, the awarded one is marked where it stands.
  const std::regex line("    ([0-9]+)\\. ([^|]+) \\| total ([0-9.]+,[0-9]{2}) EUR( \\| cheapest)?( \\| awarded)?\n");
  std::vector<std::string> bidders;
  double last = 0;
  const std::string units = nu.substr(ae1, ae2 + 1 - ae1);
  for (auto it = std::sregex_iterator(units.begin(), units.end(), line); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    bidders.push_back(m[2]);
    EXPECT_EQ(std::stoi(m[1]), static_cast<int>(bidders.size())) << units;
    EXPECT_GE(Amount(m[3]), last) << units;
    last = Amount(m[3]);
    EXPECT_EQ(m[4].matched, bidders.size() == 1) << units;
    EXPECT_EQ(m[5].matched, m[2] == "Bau Maier") << units;
  }
  EXPECT_EQ(bidders, (std::vector<std::string>{"Schmidt GmbH", "Bau Maier", "Huber Hochbau"})) << units;
  EXPECT_NE(units.find("1. Schmidt GmbH | total 24.990,00 EUR | cheapest\n"), std::string::npos) << units;
}

}  // namespace

}  // namespace tools_korvel_report_output_test
