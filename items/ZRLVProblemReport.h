#pragma once
// The problem report of the recalculation: when the calculation noted an
// inconsistency during a walk, the walk at the LV root writes the diagnostic
// state into "ORVEX_LVProblem5.TXT" in the user's private trace directory,
// tells the user through the message sink and shows the file through the
// host's viewer. The diagnostic state is reset in every case.

#include "support/ZRString.h"

class ZRLV;

namespace korvel {

inline constexpr const char* kProblemReportFileName = "ORVEX_LVProblem5.TXT";

// Writes the report for the LV when the problem flag is set (nothing
// otherwise); answers whether a file was written.
bool WriteLVProblemReport(ZRLV* lv);

// The support contact named in the report: the setting "SupportContact" of
// the vendor key "Korvel" (current user), else a neutral text.
ZRString GetSupportContact();

}  // namespace korvel
