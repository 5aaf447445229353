// Reads arbitrary texts as an LV's option text and as the decimals option:
// no crash, no sanitizer report, bounded time; a map that the LV writes reads
// back equal, and the decimals always lie in 0 to 9.
//
// The first input byte chooses the reader, the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lv/ZRLV.h"
#include "lv/ZRLVDecimalsOption.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameMap(const ZRLVOptionMap& a, const ZRLVOptionMap& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (a.GetKeyAt(i) != b.GetKeyAt(i) || a.GetValueAt(i) != b.GetValueAt(i)) return false;
  }
  return true;
}

void FuzzOptionText(const ZRString& text) {
  static ZRLV lv;
  static ZRLV back;
  lv.DeSerializeOption(text);
  const ZRString written = lv.SerializeOption();
  back.SetOptionText(written);
  back.DeSerializeOption();
  Check(SameMap(lv.GetOptionMap(), back.GetOptionMap()));
  Check(back.SerializeOption() == written);
  // Ids ascend strictly.
  const ZRLVOptionMap& map = lv.GetOptionMap();
  for (int i = 1; i < map.GetSize(); ++i) Check(map.GetKeyAt(i - 1) < map.GetKeyAt(i));
}

void FuzzDecimals(const ZRString& text) {
  ZRLVDecimalsOption reader;
  reader.Parse(text);
  for (int v : {reader.GetDecimalsMenge(), reader.GetDecimalsKASMenge(), reader.GetDecimalsKosten()})
    Check(v >= 0 && v <= 9);
  // The field readers never move backwards and never run away.
  ZRLVDecimalsOption fields;
  fields.SetText(text);
  int last = 0;
  for (int i = 0; i < 8; ++i) {
    if (i % 2) {
      fields.ReadDouble();
    } else {
      fields.ReadInt();
    }
    Check(fields.GetPosition() >= last);
    Check(fields.GetPosition() <= text.GetLength() + 1);
    last = fields.GetPosition();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const ZRString text(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
  if (data[0] & 1) {
    FuzzDecimals(text);
  } else {
    FuzzOptionText(text);
  }
  return 0;
}
