// The benchmarks stand where the application stands: before any of them
// runs, the texts the application hands to the library (the names of the
// report fields and rows, the subcontractor reports' texts) are installed, as
// the korvel host installs them. Without them every report a benchmark builds
// would ask for texts that are missing and say so for each one.

#include "tools/HostResources.h"

namespace {

struct InstallTexts {
  InstallTexts() {
    korvel::hostapp::InstallResourceStrings();
    korvel::hostapp::InstallSubcontractorReportStrings();
  }
};

const InstallTexts g_installTexts;

}  // namespace
