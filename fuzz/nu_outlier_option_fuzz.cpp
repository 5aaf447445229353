// Reads arbitrary texts as the stored outlier setting of a subcontractor LV:
// no crash, no read past a buffer; the threshold changes only to a readable
// number; what the option then writes reads back equal.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "items/ZRLVLeistungsItem.h"
#include "platform/ZROptionManager.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRNuAusreisserOption.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Kept for the whole run: the LV's category is the option's context.
  static ZRLVNachUnternehmer* lv = new ZRLVNachUnternehmer;
  const ZRBOCategory* category = &ZRLVNachUnternehmer::Category();
  const ZRString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  theOptMgrPtr->SetDefault(OPTION_NU_AUSREISSER, text, category);

  ZRNuAusreisserOption option;
  option.SetLV(lv);
  const bool read = option.Load();
  if (read) {
    Check(option.GetThreshold().IsValid());
  } else {
    Check(option.GetThreshold() == ZRNumber(10));
  }

  // What the option writes reads back equal.
  const ZRString written = option.FormatText();
  theOptMgrPtr->SetDefault(OPTION_NU_AUSREISSER, written, category);
  ZRNuAusreisserOption back;
  back.SetLV(lv);
  Check(back.Load());
  Check(back.GetValue1() == option.GetValue1());
  Check(back.IsFilterActive() == option.IsFilterActive());
  Check(back.GetValue3() == option.GetValue3());
  Check(back.GetThreshold() == option.GetThreshold());
  Check(back.FormatText() == written);
  return 0;
}
