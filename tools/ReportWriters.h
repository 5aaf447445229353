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

#include <functional>
#include <string>

#include "tools/ReportEngine.h"

namespace korvel::report {

// The name of a field: the host's resource text of the id, else the id.
std::string FieldName(unsigned id);
// The name of a field in the report: the run's own name for it, else FieldName.
std::string FieldName(const ReportRun& run, unsigned id);

std::string WriteCsv(const ReportRun& run);
// `chart` (an SVG element) goes after the header values when given.
std::string WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart = std::string());

// The text escaped for HTML element content and attribute values.
std::string EscapeHtml(const std::string& text);

}  // namespace korvel::report
