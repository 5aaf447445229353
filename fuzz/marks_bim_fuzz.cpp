// Mark strings under option 3024 and BIM id texts: arbitrary mark strings
// with arbitrary option texts, and arbitrary free strings read into the ids
// of a position. No crash, no exception, and the results stay within what
// the input allows.
//
// Input: the part before the first NUL is the mark string, the part after
// it the option text; the whole input is also read as a BIM id text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "items/ZRLVBIMBag.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// A position keeping ids as the priced positions do.
class BimPosition : public ZRLVPosition {
 public:
  ZRLVBIMBag bag;
  ZRBag<ZRString>* GetBIMObjects() override { return bag.Get(); }
  int AddBIMObject(const ZRString& id) override {
    bag.GetOrCreate()->Add(id);
    return 1;
  }
  void RemoveAllBIMObjects() override { bag.RemoveAll(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  const std::size_t cut = strnlen(text, size);
  const ZRString marks(text, static_cast<int>(cut));
  const ZRString option = cut < size ? ZRString(text + cut + 1, static_cast<int>(size - cut - 1)) : ZRString();
  const ZRString result = ApplyTextKindOption3024(marks, option);
  Check(result.size() <= marks.size() + 1);

  static BimPosition* position = [] {
    theAppPtr->SetProfileInt("Globals", "BIM_Prototyp", 1);
    return new BimPosition;
  }();
  const ZRString ids(text, static_cast<int>(size));
  position->DeSerializeBIMObjects(ids, true);
  const long n = position->GetNumElementsOfBIMObjects();
  Check(n <= static_cast<long>(size / 2 + 1));
  position->SerializeBIMObjects();
  Check(position->GetFreeString().size() <= size);
  return 0;
}
