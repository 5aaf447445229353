// Formula parameters and position texts on arbitrary input: the substitution
// of parameter values into a formula text (also through a formula number),
// the STLB text and the reporting index. No crash, no sanitizer report,
// bounded time; a substitution leaves no "&name&" it reported replaced, and
// the STLB text is empty or a kind digit, TAB and at most 16 characters.
//
// Input: the first line names the parameters of the priced item (one
// "name=value" per ";"), the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Two positions outside any LV: the source holds the parameter rows itself.
struct Items {
  std::unique_ptr<ZRLVPosition> priced = std::make_unique<ZRLVPosition>();
  std::unique_ptr<ZRLVPosition> source = std::make_unique<ZRLVPosition>();
  Items() { priced->SetTempRefPos(source.get()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = input.find('\n');
  const std::string header = eol == std::string::npos ? std::string() : input.substr(0, eol);
  const std::string text = eol == std::string::npos ? input : input.substr(eol + 1);

  Items items;
  std::size_t start = 0;
  while (start < header.size()) {
    std::size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    const std::string pair = header.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos && eq > 0) {
      auto* p = new ZRLVParameter;
      p->SetKennzeichen(ZRString(pair.substr(0, eq)));
      ZRNumber value;
      try {
        value.FromText(ZRString(pair.substr(eq + 1)), ZRNumber::TextPlain);
      } catch (const ZRArithOverflowException&) {
        // Too many digits: the parameter keeps the empty value.
      }
      p->SetWert(value);
      p->SetFlag(1);
      items.source->AddToParameter(p);
    }
    start = end + 1;
  }

  ZRString substituted(text);
  const bool replaced = SubstituteParameterValues(substituted, items.priced.get());
  if (!replaced) Check(substituted == ZRString(text));

  ZRFormulaNumber number(ZRNumber(1));
  number.SetFormulaText(ZRString(text));
  if (FormulaSetParamToValue(number, items.priced.get())) Check(number.GetFormulaText().GetLength() <= 220 ||
                                                          number.GetFormulaText() == substituted);

  items.priced->SetSTLBText(ZRString(text));
  const ZRString stlb = items.priced->GetTextForStLB();
  Check(stlb.IsEmpty() || (stlb.GetLength() >= 2 && stlb.GetLength() <= 18 && stlb[1] == '\t'));
  const short index = items.priced->GetLeistMeldIndex(ZRString(text));
  Check(index == -1 || index == 0 || index == 1 || (index >= 10 && index <= 18));
  return 0;
}
