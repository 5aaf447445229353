#pragma once
// The resource texts that the korvel host, standing in for the application,
// hands to the library: the names of the report fields and rows. The texts
// the library needs for itself (the import text's markers and labels, the
// quantity types, the LV kinds, ...) are the library's own; a text set here
// takes the place of the library's.

namespace korvel::hostapp {

void InstallResourceStrings();
// The texts of the subcontractor reports (bidder ranking, supplements): the
// award prefixes, the rank and claim answers and the names of their fields;
// an id that already has a text keeps it.
void InstallSubcontractorReportStrings();

}  // namespace korvel::hostapp
