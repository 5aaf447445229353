#pragma once
// The resource texts that the korvel host, standing in for the application,
// hands to the library: the markers and labels of the LV's import text, the
// pass-on labels of items and the names of the report fields.

namespace korvel::hostapp {

void InstallResourceStrings();
// The texts of the subcontractor reports (bidder ranking, supplements): the
// award prefixes, the rank and claim answers and the names of their fields;
// an id that already has a text keeps it.
void InstallSubcontractorReportStrings();

}  // namespace korvel::hostapp
