// The consistency report of the key tables in a process that never made a key.

#include <gtest/gtest.h>

#include "costestimate/ZRLVKostenartKey.h"

namespace costestimate_cost_key_report_test {

TEST(CostKeyReport, WithoutAnyKeyCheckOneFailsAndNothingIsListed) {
  const ZRString report = ZRLVKostenartKey::GetStringToHashTraceInfo();
  EXPECT_NE(report.find("(0), Index->TRW-Elemente: (0), Index->TRW-Sort-Index-Elemente: (0)"), ZRString::npos);
  EXPECT_NE(report.find("die Anzahl der Elemente ist entweder 0"), ZRString::npos);
  EXPECT_NE(report.find("ist nicht ok."), ZRString::npos);
  EXPECT_EQ(report.find("{[TRW],(Index)}->(Index): {["), ZRString::npos);
}

}  // namespace costestimate_cost_key_report_test
