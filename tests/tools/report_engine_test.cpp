// The host's report engine over a scripted data source: the protocol's call
// order, the transcript, capped list runs, parameters, and the CSV and HTML
// writers every report of the host uses.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/ZRInterface.h"
#include "platform/ZRRefObjectDescription.h"
#include "tools/ReportAdjust.h"
#include "tools/OutputText.h"
#include "tools/ReportEngine.h"
#include "tools/ReportFields.h"
#include "tools/ReportWriters.h"

namespace tools_report_engine_test {

namespace {

using korvel::report::EngineOptions;
using korvel::report::ReportRun;
using korvel::report::ReportRecord;
using Item = ZRRefObjectDescriptionItem;

// A report 100: values 101 and 102, parameter 105, list 110 of values 111 and
// 112 with an inner list 120 of value 121.
ZRRefObjectDescription* NewDescription() {
  auto* description = new ZRRefObjectDescription;
  auto* root = new Item(100, 0, Item::eRoot);
  root->AddChild(new Item(101, 0, Item::eValue));
  root->AddChild(new Item(102, 0, Item::eValue));
  root->AddChild(new Item(105, 0, Item::eParameter));
  auto* list = new Item(110, 0, Item::eList);
  list->AddChild(new Item(111, 110, Item::eValue));
  list->AddChild(new Item(112, 110, Item::eValue));
  auto* inner = new Item(120, 110, Item::eList);
  inner->AddChild(new Item(121, 120, Item::eValue));
  list->AddChild(inner);
  root->AddChild(list);
  description->SetObjectDescriptionTree(root);
  description->SetRefObjectId(4000);
  return description;
}

// Answers every call from its script and logs it.
class ScriptedSource : public ZRInterface {
 public:
  ScriptedSource() : m_description(NewDescription()) {}
  ~ScriptedSource() override { delete m_description; }

  ZRRefObjectDescription* GetRefObjectDescription() override { return m_description; }
  void InitializeForReport() override { m_log.push_back("init"); }
  void AfterGenerateReport() override { m_log.push_back("after"); }
  int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) override {
    m_log.push_back("child " + std::to_string(id));
    m_currentElement = id;
    if (id == 110 || id == 120) m_currentList = id;
    if (id == 110) m_lastParameter = ZRParameterWithRTTI::GetLongParameter(parameters, 0, -7);
    return id == 102 ? 0 : 1;  // 102 has no data
  }
  void GotoParent(unsigned id) override {
    m_log.push_back("parent " + std::to_string(id));
    m_currentElement = id;
    if (id == 110 || id == 120) m_currentList = id;
  }
  void SetValue(int value) override { m_log.push_back("set " + std::to_string(value)); }
  void Reset() override { (m_currentList == 110 ? m_outer : m_inner) = 0; }
  void Next() override { ++(m_currentList == 110 ? m_outer : m_inner); }
  int IsDone() override {
    if (m_currentList == 110) return m_outer >= m_outerRows;
    return m_inner >= m_outer + 1;  // row n of the outer list has n+1 inner rows
  }
  int GetLevel() override { return m_currentList == 110 ? m_outer : 9; }
  ZRString GetValue(ZRString&, const ZRString& picture) override {
    switch (m_currentElement) {
      case 101: return "Head, \"quoted\" <b>&";
      case 111: return "row " + std::to_string(m_outer) + "|" + std::string(picture);
      case 112: return std::to_string(m_lastParameter);
      case 121: return std::to_string(m_outer) + "." + std::to_string(m_inner);
      default: return ZRString();
    }
  }

  std::vector<std::string> m_log;
  int m_outerRows = 2;
  long m_lastParameter = 0;

 private:
  ZRRefObjectDescription* m_description;
  int m_outer = 0;
  int m_inner = 0;
};

TEST(ReportEngine, WalksTheDescriptionInTheProtocolsOrderAndRecordsTheTranscript) {
  ScriptedSource source;
  EngineOptions options;
  options.pictures[111] = "#0";
  options.parameters[110] = {{"3"}};
  options.parameterValues[105] = 4;
  const ReportRun run = korvel::report::RunReport(source, options);

  const std::vector<std::string> calls(source.m_log.begin(), source.m_log.begin() + 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"init", "child 101", "parent 100", "child 102", "child 105", "set 4",
                                             "parent 100", "child 110", "child 111"}));
  EXPECT_EQ(source.m_log.back(), "after");
  EXPECT_EQ(korvel::report::Transcript(run),
            "100\t-1\t101\tHead, \"quoted\" <b>&\n"
            "100/110\t0\t111\trow 0|#0\n"
            "100/110\t0\t112\t3\n"
            "100/110/120\t0\t121\t0.0\n"
            "100/110\t1\t111\trow 1|#0\n"
            "100/110\t1\t112\t3\n"
            "100/110/120\t0\t121\t1.0\n"
            "100/110/120\t1\t121\t1.1\n");
  ASSERT_EQ(run.top.lists.size(), 1u);
  EXPECT_EQ(run.top.lists[0].rows[1].level, 1);
  EXPECT_FALSE(run.top.lists[0].capped);
}

TEST(ReportEngine, CutsOffAListThatNeverEnds) {
  ScriptedSource source;
  source.m_outerRows = 1 << 30;
  EngineOptions options;
  options.maxRowsPerList = 5;
  const ReportRun run = korvel::report::RunReport(source, options);
  ASSERT_EQ(run.top.lists.size(), 1u);
  EXPECT_EQ(run.top.lists[0].rows.size(), 5u);
  EXPECT_TRUE(run.top.lists[0].capped);
  EXPECT_EQ(source.m_log.back(), "after");
}

TEST(ReportEngine, ParameterTextsReadAsLocaleNumbersWithoutRaising) {
  struct Case {
    std::vector<std::string> texts;
    int index;
    long expected;
  };
  const Case cases[] = {
      {{"6"}, 0, 6}, {{"12,7"}, 0, 12}, {{"1.234"}, 0, 1234}, {{""}, 0, -1}, {{"abc"}, 0, 0},
      {{"7"}, 1, -1}, {{"99999999999999999999999999"}, 0, -1}, {{"-3"}, 0, -3},
  };
  for (const Case& c : cases) {
    ZRParameterWithRTTI parameter;
    for (const auto& t : c.texts) parameter.AddValue(t);
    ZRPtrArray<ZRParameterWithRTTI*> array;
    array.Add(&parameter);
    EXPECT_EQ(ZRParameterWithRTTI::GetLongParameter(&array, c.index, -1), c.expected) << c.texts[0];
  }
  EXPECT_EQ(ZRParameterWithRTTI::GetLongParameter(nullptr, 0, -1), -1);
  ZRParameterWithRTTI empty;
  ZRPtrArray<ZRParameterWithRTTI*> array;
  array.Add(&empty);
  EXPECT_EQ(ZRParameterWithRTTI::GetLongParameter(&array, 0, -1), -1);
}

TEST(ReportWriters, CsvIsLongFormAndHtmlEscapesEveryText) {
  korvel::host::SetResourceString(111, "Zeile, Nr.");
  ScriptedSource source;
  const ReportRun run = korvel::report::RunReport(source);
  // A row with inner rows has its own line before theirs.
  EXPECT_EQ(korvel::report::WriteCsv(run),
            "101,\"Zeile, Nr.\",112,121\r\n"
            "\"Head, \"\"quoted\"\" <b>&\",row 0|,-7,\r\n"
            "\"Head, \"\"quoted\"\" <b>&\",row 0|,-7,0.0\r\n"
            "\"Head, \"\"quoted\"\" <b>&\",row 1|,-7,\r\n"
            "\"Head, \"\"quoted\"\" <b>&\",row 1|,-7,1.0\r\n"
            "\"Head, \"\"quoted\"\" <b>&\",row 1|,-7,1.1\r\n");
  const std::string html = korvel::report::WriteHtml(run, "<Bericht>");
  EXPECT_NE(html.find("<title>&lt;Bericht&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("<td>Head, &quot;quoted&quot; &lt;b&gt;&amp;</td>"), std::string::npos);
  EXPECT_NE(html.find("<th>Zeile, Nr.</th>"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  korvel::host::ClearResourceStrings();
}

// A row's own field takes the place of the same field of the row above it:
// each line shows its own row's value; the short-text marker of the LV
// report is not written.
TEST(ReportWriters, ARowsOwnFieldReplacesTheSameFieldAboveAndNoShortTextMarker) {
  korvel::host::SetResourceString(9, "OZ");
  ReportRun run;
  run.rootId = 1;
  ReportRecord outer;
  outer.fields = {{9, "01"}, {10, "Gruppe"}};
  korvel::report::ReportList inner{8, false, {}};
  ReportRecord row;
  row.fields = {{9, "{\\KT}01.10"}};
  inner.rows.push_back(row);
  outer.lists.push_back(inner);
  run.top.lists.push_back(korvel::report::ReportList{7, false, {outer}});
  EXPECT_EQ(korvel::report::WriteCsv(run), "OZ,10\r\n01,Gruppe\r\n01.10,Gruppe\r\n");
  EXPECT_NE(korvel::report::WriteHtml(run, "t").find("<td>01.10</td>"), std::string::npos);
  korvel::host::ClearResourceStrings();
}

// A report reads as a table, not a dump: a column no line has a value in is
// left out, a line that repeats the line before it is written once, the
// page's header block shows only the header values that have one, and on
// the page a value a line takes from the row above it is shown on that row's
// line only; a report gives a shared list a name of its own.
TEST(ReportWriters, EmptyColumnsAndRepeatedLinesAreLeftOutAndInheritedValuesShownOnce) {
  korvel::host::SetResourceString(7, "Zeilen");
  korvel::host::SetResourceString(9, "OZ");
  korvel::host::SetResourceString(10, "Text");
  korvel::host::SetResourceString(11, "Leer");
  korvel::host::SetResourceString(12, "Kopf");
  korvel::host::SetResourceString(13, "Kopf leer");
  ReportRun run;
  run.rootId = 1;
  run.top.fields = {{12, "LV 1"}, {13, ""}};
  ReportRecord outer;
  outer.fields = {{9, "01"}, {10, "Gruppe"}, {11, ""}};
  korvel::report::ReportList inner{8, false, {}};
  ReportRecord row;
  row.fields = {{9, "01.10"}, {11, ""}};
  inner.rows = {row, row};  // the same line twice
  outer.lists.push_back(inner);
  run.top.lists.push_back(korvel::report::ReportList{7, false, {outer}});
  EXPECT_EQ(korvel::report::WriteCsv(run), "Kopf,OZ,Text\r\nLV 1,01,Gruppe\r\nLV 1,01.10,Gruppe\r\n");
  run.names[7] = "Kostenarten";
  const std::string html = korvel::report::WriteHtml(run, "t");
  EXPECT_NE(html.find("<th>Kopf</th><td>LV 1</td>"), std::string::npos) << html;
  EXPECT_EQ(html.find("Kopf leer"), std::string::npos) << html;
  EXPECT_EQ(html.find("Leer"), std::string::npos) << html;
  EXPECT_NE(html.find("<h2>Kostenarten</h2>"), std::string::npos) << html;
  EXPECT_NE(html.find("<thead><tr><th>OZ</th><th>Text</th></tr></thead>\n<tbody>\n"
                      "<tr><td>01</td><td>Gruppe</td></tr>\n"
                      "<tr><td>01.10</td><td></td></tr>\n</tbody>"),
            std::string::npos)
      << html;
  korvel::host::ClearResourceStrings();
}

// The same field read under two objects is two columns, each headed by its
// object: neither value hides the other.
TEST(ReportWriters, TheSameFieldOfTwoObjectsIsTwoColumns) {
  korvel::host::SetResourceString(50, "Herstellkosten");
  korvel::host::SetResourceString(51, "Selbstkosten");
  korvel::host::SetResourceString(60, "Kosten");
  ReportRun run;
  run.rootId = 1;
  run.top.fields = {{50, ""}, {60, "1,00"}, {51, ""}, {60, "2,00"}};
  run.top.owners = {0, 50, 0, 51};
  EXPECT_EQ(korvel::report::WriteCsv(run), "Herstellkosten Kosten,Selbstkosten Kosten\r\n\"1,00\",\"2,00\"\r\n");
  const std::string html = korvel::report::WriteHtml(run, "t");
  EXPECT_NE(html.find("<th>Herstellkosten Kosten</th><td>1,00</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th>Selbstkosten Kosten</th><td>2,00</td>"), std::string::npos) << html;
  korvel::host::ClearResourceStrings();
}


// A text a spreadsheet would run as a formula is written with a leading
// apostrophe and quoted; numbers, negative ones and ones with a unit too,
// keep their form, and so does the reports' "-" for no value.
TEST(ReportWriters, CsvNeutralisesFormulasAndKeepsNumbers) {
  const std::pair<std::string, std::string> cases[] = {
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
      {"@SUM(1)", "\"'@SUM(1)\""},
      {"+1+2", "\"'+1+2\""},
      {"-2+3+cmd|' /C calc'!A0", "\"'-2+3+cmd|' /C calc'!A0\""},
      {"-1 =A1", "\"'-1 =A1\""},
      {"\tText", "\\x09Text"},  // a tab is shown as an escape, which no spreadsheet runs
      {"\rText", "\"'\rText\""},
      {"=1,5", "\"'=1,5\""},
      {"-1.234,50", "\"-1.234,50\""},
      {"-5", "-5"},
      {"+49", "+49"},
      {"-12,00 EUR", "\"-12,00 EUR\""},
      {"-5,00 %", "\"-5,00 %\""},
      {"-350,000 m\u00b2", "\"-350,000 m\u00b2\""},
      {"-", "-"},
      {"Rohbau = Los 1", "Rohbau = Los 1"},
      {"", ""},
  };
  for (const auto& [text, csv] : cases) EXPECT_EQ(korvel::report::CsvField(text), csv) << text;
  // In a report too, the column names included.
  korvel::host::SetResourceString(60, "=Name");
  ReportRun run;
  run.top.fields = {{60, "@SUM(A1)"}};
  EXPECT_EQ(korvel::report::WriteCsv(run), "\"'=Name\"\r\n\"'@SUM(A1)\"\r\n");
  korvel::host::ClearResourceStrings();
}

// Whatever bytes a project holds, CSV and HTML are valid UTF-8 without NUL,
// and control characters other than tab and line breaks are visible escapes;
// a terminal gets names and texts with every control character escaped.
TEST(ReportWriters, TextsAreWrittenAsValidUtf8WithoutControlCharacters) {
  const std::string bad = "A" + std::string(1, '\0') + "B\xff|\xc0\xaf|\xed\xa0\x80|\xe2\x82|\x1b[2J|\x07|\xc2\x9b|\u00fc\u20ac";
  const std::string clean =
      "AB\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|"
      "\\x1b[2J|\\x07|\\u009b|\u00fc\u20ac";
  korvel::host::SetResourceString(60, "Text");
  ReportRun run;
  run.top.fields = {{60, bad}};
  EXPECT_EQ(korvel::report::WriteCsv(run), "Text\r\n" + clean + "\r\n");
  const std::string html = korvel::report::WriteHtml(run, bad);
  EXPECT_NE(html.find("<title>" + clean + "</title>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>" + clean + "</td>"), std::string::npos) << html;
  EXPECT_EQ(html.find('\0'), std::string::npos);
  EXPECT_EQ(html.find('\x1b'), std::string::npos);
  korvel::host::ClearResourceStrings();
  // Line breaks are kept in a document, a tab is shown as an escape; a
  // terminal keeps the line feed of a text, and escapes it too in a name
  // inside a line. Marks that turn the direction of the text are escaped
  // everywhere.
  EXPECT_EQ(korvel::report::CsvField("a\tb\r\nc"), "\"a\\x09b\r\nc\"");
  EXPECT_EQ(korvel::output::TerminalText("LV \x1b]0;title\x07\n\x1b[2J\r\tx" + std::string(1, '\0') + "\xff"),
            "LV \\x1b]0;title\\x07\n\\x1b[2J\\x0d\\x09x\\x00\xEF\xBF\xBD");
  for (const char* mark : {"\u202a", "\u202b", "\u202c", "\u202d", "\u202e", "\u2066", "\u2067", "\u2068", "\u2069"}) {
    const std::string name = std::string("LV ") + mark + "abc";
    EXPECT_EQ(korvel::output::TerminalName(name).find(mark), std::string::npos) << name;
    EXPECT_EQ(korvel::report::CsvField(name).find(mark), std::string::npos);
    EXPECT_EQ(korvel::report::EscapeHtml(name).find(mark), std::string::npos);
    EXPECT_NE(korvel::report::EscapeHtml(name).find("\\u20"), std::string::npos);
  }
  EXPECT_EQ(korvel::output::TerminalName("\u202e"), "\\u202e");
  EXPECT_EQ(korvel::output::TerminalName("a\nb\tc\u00e4"), "a\\x0ab\\x09c\u00e4");
}

// The heap in use (bytes), as the allocator counts it.
std::size_t HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A sink that keeps nothing: it counts what it gets and notes the most heap
// in use above the level at its start while the writer hands on its lines.
class HeapWatchingSink : public korvel::report::TextSink {
 public:
  HeapWatchingSink() : m_base(HeapInUse()) {}
  void Write(std::string_view text) override {
    ++m_writes;
    m_bytes += text.size();
    m_peak = std::max(m_peak, HeapInUse() > m_base ? HeapInUse() - m_base : 0);
  }
  std::size_t m_base, m_peak = 0, m_writes = 0, m_bytes = 0;
};

// A report of `groups` groups with `lines` lines each, every line with two
// fields of its own under the group's three.
ReportRun LargeRun(int groups, int lines) {
  ReportRun run;
  run.rootId = 1;
  run.top.fields = {{2, "Kopf"}};
  korvel::report::ReportList list{3, false, {}};
  for (int g = 0; g < groups; ++g) {
    ReportRecord group;
    group.fields = {{4, "Gruppe " + std::to_string(g)}, {5, "Ein Langtext der Gruppe " + std::string(60, 'x')},
                    {6, std::to_string(g) + ",00"}};
    korvel::report::ReportList inner{7, false, {}};
    for (int l = 0; l < lines; ++l) {
      ReportRecord line;
      line.fields = {{8, std::to_string(g) + "." + std::to_string(l)}, {9, std::to_string(l * 7) + ",50"}};
      inner.rows.push_back(std::move(line));
    }
    group.lists.push_back(std::move(inner));
    list.rows.push_back(std::move(group));
  }
  run.top.lists.push_back(std::move(list));
  return run;
}

// The writers stream: each line goes to the sink as it is made, and what
// they hold while writing does not grow with the number of lines (no copy
// of the lines with their parents' fields, no whole output).
TEST(ReportWriters, WritersHandOnEveryLineAndHoldNoCopyOfTheReport) {
  if (HeapInUse() == 0) GTEST_SKIP() << "the allocator does not count the heap in use";
  for (bool html : {false, true}) {
    SCOPED_TRACE(html ? "html" : "csv");
    std::size_t peak[2] = {0, 0};
    const int lines[2] = {100, 4000};
    for (int i = 0; i < 2; ++i) {
      const ReportRun run = LargeRun(10, lines[i]);
      HeapWatchingSink sink;
      if (html) {
        korvel::report::WriteHtml(run, "t", std::string(), sink);
      } else {
        korvel::report::WriteCsv(run, sink);
      }
      EXPECT_GE(sink.m_writes, std::size_t(10 * lines[i]));
      if (i == 1) {
        EXPECT_GT(sink.m_bytes, std::size_t(2) << 20);
      }
      peak[i] = sink.m_peak;
    }
    // 40 times the lines (several MB of output): the writer holds a few
    // lines' worth more at most.
    EXPECT_LT(peak[1], peak[0] + 16 * 1024) << peak[0] << " " << peak[1];
    EXPECT_LT(peak[1], std::size_t(256) * 1024);
  }
}

// A list of time buckets in each row of another list: 110 (two activities)
// with 120 (six buckets each, values from the table); the top-level list 130
// holds the same buckets.
class BucketSource : public ZRInterface {
 public:
  BucketSource() {
    auto* root = new Item(100, 0, Item::eRoot);
    auto* rows = new Item(110, 0, Item::eList);
    rows->AddChild(new Item(111, 110, Item::eValue));
    auto* buckets = new Item(120, 110, Item::eList);
    buckets->AddChild(new Item(121, 120, Item::eValue));
    buckets->AddChild(new Item(122, 120, Item::eValue));
    rows->AddChild(buckets);
    root->AddChild(rows);
    auto* all = new Item(130, 0, Item::eList);
    all->AddChild(new Item(121, 130, Item::eValue));
    all->AddChild(new Item(122, 130, Item::eValue));
    root->AddChild(all);
    m_description.SetObjectDescriptionTree(root);
    m_description.SetRefObjectId(100);
  }
  ZRRefObjectDescription* GetRefObjectDescription() override { return &m_description; }
  int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>*) override {
    m_element = id;
    if (id == 110 || id == 120 || id == 130) m_list = id;
    return 1;
  }
  void GotoParent(unsigned id) override {
    m_element = id;
    if (id == 110 || id == 120 || id == 130) m_list = id;
  }
  void Reset() override { (m_list == 110 ? m_row : m_bucket) = 0; }
  void Next() override { ++(m_list == 110 ? m_row : m_bucket); }
  int IsDone() override { return m_list == 110 ? m_row >= 2 : m_bucket >= 6; }
  ZRString GetValue(ZRString&, const ZRString&) override {
    static const char* const kValues[2][6] = {{"0,00", "", "5,00", "0,00", "7,50", "0,00"},
                                              {"0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}};
    if (m_element == 111) return "Vorgang " + std::to_string(m_row);
    if (m_element == 121) return "T" + std::to_string(m_bucket);
    if (m_element == 122) return m_list == 130 ? "1,00" : kValues[m_row][m_bucket];
    return ZRString();
  }

 private:
  ZRRefObjectDescription m_description;
  unsigned m_element = 0, m_list = 0;
  int m_row = 0, m_bucket = 0;
};

// The buckets of a row of another list are trimmed to those from the first
// to the last with a value (the empty ones between stay); a list at the top
// keeps every bucket.
TEST(ReportEngine, TrimsTheEmptyBucketsAtTheEndsOfARowsList) {
  BucketSource source;
  EngineOptions options;
  options.trimEmptyEnds[120] = 122;
  options.trimEmptyEnds[130] = 122;
  const ReportRun run = korvel::report::RunReport(source, options);
  ASSERT_EQ(run.top.lists.size(), 2u);
  const auto& rows = run.top.lists[0].rows;
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> kept;
  for (const ReportRecord& bucket : rows[0].lists.at(0).rows) kept.push_back(bucket.fields.at(0).second);
  EXPECT_EQ(kept, (std::vector<std::string>{"T2", "T3", "T4"}));
  EXPECT_TRUE(rows[1].lists.at(0).rows.empty());
  EXPECT_EQ(run.top.lists[1].rows.size(), 6u);
  // Without the option every bucket is listed.
  const ReportRun full = korvel::report::RunReport(source);
  EXPECT_EQ(full.top.lists[0].rows[0].lists.at(0).rows.size(), 6u);
}

}  // namespace

// The host rounds the time buckets itself: read unrounded, each bucket's
// value and each bucket's value per currency get their share of the total
// bucket's rounding by largest remainder, so that the printed buckets add up
// to the printed total: 0,333333 + 0,333333 + 0,333334 print 0,33, 0,33 and
// 0,34 (not 0,33 three times), and 0,005 + 0,005 + 0,99 print 0,01, 0,00 and
// 0,99 (not 0,01 twice).
TEST(ReportAdjust, BucketsAddUpToTheirTotalBucketPerSeriesAndPerCurrency) {
  auto bucket = [](const std::string& label, const std::string& value, const std::string& chf) {
    ReportRecord row;
    row.fields = {{23051, label}, {23365, "5"}, {23052, value}, {23091, value}};
    ReportRecord currency;
    currency.fields = {{23414, "CHF"}, {23260, chf}};
    row.lists.push_back(korvel::report::ReportList{23378, false, {currency}});
    return row;
  };
  ReportRun run;
  korvel::report::ReportList days{23088, false, {}};
  days.rows = {bucket("02.03.2026", "0,333333", "0,005000"), bucket("03.03.2026", "0,333333", "0,005000"),
               bucket("04.03.2026", "0,333334", "0,990000"), bucket("Gesamt", "1,000000", "1,000000")};
  run.top.lists.push_back(days);
  korvel::report::RoundRawFigures(run, korvel::report::RawFieldsFor("values-per-time"));
  std::vector<std::string> values, chf;
  for (const ReportRecord& row : run.top.lists[0].rows) {
    values.push_back(row.fields[2].second);
    chf.push_back(row.lists[0].rows[0].fields[1].second);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"0,33", "0,33", "0,34", "1,00"}));
  EXPECT_EQ(chf, (std::vector<std::string>{"0,01", "0,00", "0,99", "1,00"}));
  // The cash flow's bucket lists hold no total bucket: their row's value is the total.
  ReportRun flow;
  ReportRecord category;
  category.fields = {{23643, "Lohn"}, {23645, "1,000000"}};
  korvel::report::ReportList flowDays{23661, false, {}};
  for (const char* value : {"0,333333", "0,333333", "0,333334"}) {
    ReportRecord day;
    day.fields = {{23662, "Tag"}, {23663, value}};
    flowDays.rows.push_back(day);
  }
  category.lists.push_back(flowDays);
  flow.top.lists.push_back(korvel::report::ReportList{23641, false, {category}});
  korvel::report::RoundRawFigures(flow, korvel::report::RawFieldsFor("cashflow"));
  const ReportRecord& row = flow.top.lists[0].rows[0];
  EXPECT_EQ(row.fields[1].second, "1,00");
  std::vector<std::string> flowValues;
  for (const ReportRecord& day : row.lists[0].rows) flowValues.push_back(day.fields[1].second);
  EXPECT_EQ(flowValues, (std::vector<std::string>{"0,33", "0,33", "0,34"}));
}

}  // namespace tools_report_engine_test
