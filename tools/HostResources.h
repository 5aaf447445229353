#pragma once
// The resource texts that the korvel host, standing in for the application,
// hands to the library: the markers and labels of the LV's import text and the
// pass-on labels of items.

namespace korvel::hostapp {

void InstallResourceStrings();

}  // namespace korvel::hostapp
