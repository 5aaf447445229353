#pragma once
// What the fields of the korvel host's reports hold, so that each number is
// written by what it is (tools/Formatter.h), and the names a report gives
// fields it shares with other reports under another name.

#include <map>
#include <string>

#include "tools/Formatter.h"
#include "tools/ReportEngine.h"

namespace korvel::report {

// The engine options of the report `name` (gld, hours, kas, ...): the
// pictures of its numbers.
EngineOptions ReportOptionsFor(const std::string& name);

// The figures of the report that the engine reads unrounded (RawPicture) and
// the host rounds itself, by kind: the values of time buckets, rounded so
// that the buckets add up to their total bucket, and the money columns of
// the GLD evaluation, rounded so that the rows add up to their sum rows.
std::map<unsigned, format::FieldKind> RawFieldsFor(const std::string& name);

// What the report's figures are: field id to kind (with the unrounded ones).
std::map<unsigned, format::FieldKind> FieldKindsFor(const std::string& name);

// The report's own names of shared fields and lists.
std::map<unsigned, std::string> ReportNamesFor(const std::string& name);

}  // namespace korvel::report
