// Formula text as typed by a user: parsing and evaluation must never crash,
// never throw and take time linear in the text.
//
// The first byte chooses the locale's separators and the resolver's manners;
// the rest is the formula text.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "support/ZRFormula.h"
#include "support/ZRFormulaNumber.h"

namespace {

struct Manners {
  bool throwOnT;    // a resolver that throws for names beginning with "&T"
  bool message;     // a resolver that leaves a message
};

// Gives variables a value derived from their name; references only when
// they read as a whole number.
bool Resolve(ZRFormulaSymbol& symbol, void* context, ZRString& message) {
  const auto* manners = static_cast<const Manners*>(context);
  const ZRString& name = symbol.GetName();
  if (manners->message) message = "fuzz";
  if (manners->throwOnT && name.size() > 1 && name[1] == 'T') throw std::runtime_error("resolver");
  if (symbol.GetType() == ZRFormulaSymbol::TypeVariable) {
    if (name.size() % 3 == 0) return false;  // some stay unknown
    symbol.SetValue(ZRNumber(static_cast<int>(name.size()) - 4));
    return true;
  }
  if (symbol.GetType() == ZRFormulaSymbol::TypeReference && !name.empty() && name.size() < 9 &&
      name.find_first_not_of("0123456789") == std::string::npos) {
    symbol.SetValue(ZRNumber(std::stoi(name)));
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64 * 1024) return 0;
  const uint8_t control = data[0];
  const ZRString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

  ZRLocaleScope locale;
  if (control & 1) {
    theLocale.SetNumSeparators(',', '.', 3);
  } else {
    theLocale.SetNumSeparators('.', ',', 3);
  }
  Manners manners{(control & 2) != 0, (control & 4) != 0};

  try {
    ZRFormula formula(text);
    ZRNumber value;
    const bool ok = formula.Evaluate(value, &Resolve, &manners);
    if (ok != (formula.GetErrorCode() == 0)) __builtin_trap();
    if (!ok && !value.IsEmpty()) {
      // A failed evaluation may answer only the sum of the lines computed
      // before the faulty one, so such lines must exist.
      std::vector<ZRNumber> before;
      std::vector<int> beforeLines;
      ZRFormula again(text);
      if (again.EvaluateLines(before, beforeLines, &Resolve, &manners) || before.empty()) __builtin_trap();
    }
    if (formula.GetErrorCode() < 0 || formula.GetErrorCode() > 6) __builtin_trap();
    if (formula.GetErrorPosition() > static_cast<int>(text.size())) __builtin_trap();

    std::vector<ZRNumber> values;
    std::vector<int> lines;
    formula.EvaluateLines(values, lines, (control & 8) ? nullptr : &Resolve, &manners);
    if (values.size() != lines.size()) __builtin_trap();

    if (formula.Parse()) {
      ZRFormulaToken token;
      for (int i = 0; i < formula.GetTokenCount(); ++i) {
        if (!formula.GetToken(i, token)) __builtin_trap();
      }
    }

    ZRFormulaNumber number;
    number.SetFormulaText(text);
    number.Evaluate(&Resolve, &manners);
    (void)number.GetText(2);
  } catch (...) {
    // Formula evaluation must never throw.
    __builtin_trap();
  }
  return 0;
}
