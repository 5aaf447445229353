#pragma once
// The writers of a report run (tools/ReportEngine.h), shared by every report
// of the korvel host.
//
// CSV (RFC 4180, CRLF line ends): a header line of field names (a field read
// under an object after the object's name: the same field of two objects is
// two columns), then one line
// per row of every list. Nested lists are written long-form: each line
// repeats the fields of the rows it sits in (the header values included), a
// field the row reads itself in place of the same field above it; a row with
// inner rows has a line of its own before theirs. A report without list rows
// gives one line of its header values. The LV report's short-text marker
// "{\KT}" is not written. A column without a value in any line is left
// out, and a line that repeats the line before it is written once.
//
// HTML: one self-contained UTF-8 page (inline CSS and SVG, no script, no
// outside reference, every text escaped): the header values that have one,
// then each top-level list as a table in the same long form, without the
// columns that have no value and the lines that repeat the one before; a
// value a line takes from the rows above it is shown once, on the first line
// that has it, and left blank on the lines after it.
//
// Every text is written as valid UTF-8 (an invalid byte becomes U+FFFD),
// without NUL and with other control characters but tab and line breaks
// shown as visible escapes ("\x1b"). A CSV text that a spreadsheet would
// read as a formula (one beginning with "=", "+", "-", "@", a tab or a
// carriage return) is written with a leading apostrophe and quoted; a number
// ("-1.234,50", "-5,00 %", "-12,00 EUR") keeps its form.
//
// The writers stream: they walk the run twice (once for the columns that
// have a value, once to write), hand each line to the sink as soon as it is
// made and keep no copy of the run's lines or of the output.

#include <string>
#include <string_view>

#include "tools/ReportEngine.h"

namespace korvel::report {

// The name of a field: the host's resource text of the id, else the id.
std::string FieldName(unsigned id);
// The name of a field in the report: the run's own name for it, else FieldName.
std::string FieldName(const ReportRun& run, unsigned id);

// Where a writer's text goes, piece by piece (a line at a time).
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// A sink that keeps the whole text (for callers that want it as a string).
class StringSink final : public TextSink {
 public:
  void Write(std::string_view text) override { m_text.append(text); }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

void WriteCsv(const ReportRun& run, TextSink& out);
// `chart` (an SVG element) goes after the header values when given.
void WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart, TextSink& out);

// The same into a string.
std::string WriteCsv(const ReportRun& run);
std::string WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart = std::string());

// The text escaped for HTML element content and attribute values, as valid
// UTF-8 without NUL and with control characters shown as escapes.
std::string EscapeHtml(std::string_view text);

// The text as one CSV field: cleaned as above, a text a spreadsheet would
// take for a formula neutralised, quoted where needed.
std::string CsvField(std::string_view text);

}  // namespace korvel::report
