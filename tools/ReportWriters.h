#pragma once
// The writers of a report run (tools/ReportEngine.h), shared by every report
// of the korvel host.
//
// CSV (RFC 4180, CRLF line ends): a header line of field names, then one line
// per row of every list. Nested lists are written long-form: each line
// repeats the fields of the rows it sits in (the header values included), a
// field the row reads itself in place of the same field above it; a row with
// inner rows has a line of its own before theirs. A report without list rows
// gives one line of its header values. The LV report's short-text marker
// "{\KT}" is not written.
//
// HTML: one self-contained UTF-8 page (inline CSS and SVG, no script, no
// outside reference, every text escaped): the header values, then each
// top-level list as a table in the same long form.

#include <functional>
#include <string>

#include "tools/ReportEngine.h"

namespace korvel::report {

// The name of a field: the host's resource text of the id, else the id.
std::string FieldName(unsigned id);

std::string WriteCsv(const ReportRun& run);
// `chart` (an SVG element) goes after the header values when given.
std::string WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart = std::string());

// The text escaped for HTML element content and attribute values.
std::string EscapeHtml(const std::string& text);

}  // namespace korvel::report
