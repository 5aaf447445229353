#pragma once
// What the fields of the korvel host's reports hold, so that each number is
// written by what it is (tools/Formatter.h), and the names a report gives
// fields it shares with other reports under another name.

#include <map>
#include <string>

#include "tools/ReportEngine.h"

namespace korvel::report {

// The engine options of the report `name` (gld, hours, kas, ...): the
// pictures of its numbers.
EngineOptions ReportOptionsFor(const std::string& name);

// The report's own names of shared fields and lists.
std::map<unsigned, std::string> ReportNamesFor(const std::string& name);

}  // namespace korvel::report
