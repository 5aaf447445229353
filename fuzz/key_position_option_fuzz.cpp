// Key-position option texts of any bytes: no crash, no sanitizer report,
// every setting in its range once read, and the text written from a read
// option reads back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "evaluation/ZRLVSchwerpunktPosOption.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool PercentInRange(double p) { return std::isnan(p) || (p >= 0.0 && p <= 100.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  ZRLVSchwerpunktPosOption option;
  option.GetOptionStr() = ZRString(std::string(reinterpret_cast<const char*>(data), size));
  option.CopyStringToOption();
  option.Check();
  Check(option.GetErmittlungsModus() == 0 || option.GetErmittlungsModus() == 1);
  Check(PercentInRange(option.GetGrenzProzentGP()) && PercentInRange(option.GetGrenzProzentGKT()));
  Check(option.GetNachSortierung() >= 0 && option.GetNachSortierung() <= 4);
  Check(option.GetModusGdVkalkIst() == 0 || option.GetModusGdVkalkIst() == 1);
  Check(option.IsLVzuFiltern() == 0 || option.IsLVzuFiltern() == 1);

  option.CopyOptionToString();
  const ZRString written = option.GetOptionStr();
  ZRLVSchwerpunktPosOption back;
  back.GetOptionStr() = written;
  back.CopyStringToOption();
  back.CopyOptionToString();
  Check(back.GetOptionStr() == written);
  return 0;
}
