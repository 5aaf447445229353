#pragma once
// Numbers that may carry a formula typed by the user ("2*&L&+0,5 #Zuschlag#").
// The value is what the formula gave at its last evaluation (or a value set
// directly); the formula is owned, made on first need and never shared between
// copies. A formula object whose text is empty counts as no formula.
//
// An empty value that has a formula prints "&&&" in every text form, so a grid
// shows that a formula is there but could not be evaluated.
//
// Assignment rules in short: a plain value (ZRNumber, ZRCurrencyNumber,
// ZRExtendedNumber, ZRExtendedCurrencyNumber) empties the target's formula
// text; a formula-carrying source copies its formula. The value is taken only
// when it is valid (neither empty nor infinite); otherwise the target ends
// empty.

#include <cstdint>
#include <memory>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormula.h"
#include "support/ZRNumber.h"

class ZRFormatInterpreter;
class ZRFormulaCurrencyNumber;
class ZRFormulaExtendedCurrencyNumber;

// A formula number made from (or given) a plain infinite number holds the
// empty value whose NaN carries the infinity's sign: it reads, prints,
// compares and stores as empty like any other, and a setter that refuses
// infinite values still sees what it was given (korvel::RequireCalculable).
// Copies between formula numbers carry the plain empty value.
namespace korvel::formula {
inline constexpr std::uint64_t kGivenPlusInfinityBits = 0x7FF8000000C0FFEEULL;
inline constexpr std::uint64_t kGivenMinusInfinityBits = 0xFFF8000000C0FFEEULL;
}  // namespace korvel::formula

// The text of an empty value that has a formula.
inline constexpr const char* kFormulaMarkerText = "&&&";

// The owned formula of the four formula types. A resolver installed before
// any formula text exists waits in the number itself (in a small record of
// its own only when it cannot) and moves into the formula when one is made:
// most numbers never get a formula, and their owners install resolvers on
// every number they construct.
class ZRFormulaCarrier {
 public:
  // Creates the formula if needed and sets its text (dropping its parse state);
  // a null text only creates the formula.
  void SetFormulaText(const char* text);
  void SetFormulaText(const ZRString& text);
  // Creates the formula if needed and copies the other into it.
  void SetFormula(const ZRFormula& formula);
  // Copies the owned formula into the given object; without one it is left alone.
  void GetFormula(ZRFormula& formula) const;
  // The formula text; the empty text without a formula.
  ZRString GetFormulaText() const;
  // A formula exists and its text is not empty.
  bool HasFormula() const {
    const ZRFormula* formula = Formula();
    return formula != nullptr && !formula->IsEmpty();
  }
  // Stores the resolver and context in the formula, or keeps them until a
  // formula is made.
  void SetSymbolResolver(ZRFormulaResolver resolver, void* context);
  // Deletes the formula, and with it the resolver.
  void ReleaseFormula() {
    if (m_slot != 0) Reset();
  }
  // The owned formula (its last error code and position), or null.
  const ZRFormula* GetFormulaObject() const { return Formula(); }

 protected:
  ZRFormulaCarrier() = default;
  // Copies start without a formula; the owners copy it by their rules.
  ZRFormulaCarrier(const ZRFormulaCarrier&) {}
  ZRFormulaCarrier& operator=(const ZRFormulaCarrier&) { return *this; }
  // Most numbers never hold a formula or a waiting resolver: an empty slot
  // has nothing to release, so the out-of-line step is skipped.
  ~ZRFormulaCarrier() {
    if (m_slot != 0) Reset();
  }

  ZRFormula& EnsureFormula();
  // An existing formula keeps its object but loses its text; none is created.
  void ClearFormulaText();
  // The target's formula is made if needed and gets a copy of the source's
  // formula, or an empty text when the source has none.
  void CopyFormulaFrom(const ZRFormulaCarrier& source);
  // Without a formula: true, value untouched. Otherwise the value becomes
  // empty, then the formula's result when it evaluates; false when it fails.
  bool EvaluateInto(ZRNumber& value, ZRFormulaResolver resolver, void* context);
  bool ShowsMarker(const ZRNumber& value) const { return value.IsEmpty() && HasFormula(); }

 private:
  // A resolver waiting for its formula.
  struct Binding {
    ZRFormulaResolver resolver;
    void* context;
  };
  // The low three bits of the slot: 0 a formula (or nothing), 1 an owned
  // Binding record, 2 to 7 a waiting resolver kept in the slot itself: its
  // number in a small process-wide list of resolvers, with the context (a
  // pointer aligned to 8) in the other bits. Most owners install the same
  // resolver with themselves as context, so no record is needed.
  static constexpr std::uintptr_t kTagMask = 7;
  static constexpr std::uintptr_t kBindingTag = 1;

  ZRFormula* Formula() const {
    return (m_slot & kTagMask) != 0 ? nullptr : reinterpret_cast<ZRFormula*>(m_slot);
  }
  bool HasPendingBinding() const { return (m_slot & kTagMask) != 0; }
  // The waiting resolver and context (only while one waits).
  Binding PendingBinding() const;
  // Keeps the resolver and context waiting (a former waiting one goes).
  void SetPendingBinding(ZRFormulaResolver resolver, void* context);
  void DropPendingBinding();
  // The resolver and context of the formula or of the waiting one; nulls
  // without either.
  Binding CurrentBinding() const;
  void Reset();

  // Null, an owned formula, or a waiting resolver (see kTagMask).
  std::uintptr_t m_slot = 0;
};

// A number with an optional formula. No virtual member: positions and cost
// lines hold several of these each, and a table pointer would add a word to
// every one of them.
class ZRFormulaNumber : public ZRNumber, public ZRFormulaCarrier {
 public:
  ZRFormulaNumber() = default;
  ZRFormulaNumber(const ZRNumber& value) { *this = value; }
  ZRFormulaNumber(int value) : ZRFormulaNumber(ZRNumber(value)) {}
  ZRFormulaNumber(double value) : ZRFormulaNumber(ZRNumber(value)) {}
  ZRFormulaNumber(const ZRFormulaNumber& other) : ZRNumber(), ZRFormulaCarrier() { *this = other; }
  ZRFormulaNumber(const ZRFormulaCurrencyNumber& other);
  ~ZRFormulaNumber() = default;

  ZRFormulaNumber& operator=(const ZRNumber& value);  // formula text cleared
  ZRFormulaNumber& operator=(int value) { return *this = ZRNumber(value); }
  ZRFormulaNumber& operator=(double value) { return *this = ZRNumber(value); }
  ZRFormulaNumber& operator=(const ZRFormulaNumber& other);  // formula copied
  ZRFormulaNumber& operator=(const ZRFormulaCurrencyNumber& other);

  // Empty, then the number when it is valid; with clearFormula an existing
  // formula's text is emptied.
  void SetValue(const ZRNumber& value, bool clearFormula = false);
  // Evaluates the formula with the resolver and context (the formula's own
  // when null). See ZRFormulaCarrier::EvaluateInto.
  bool Evaluate(ZRFormulaResolver resolver = nullptr, void* context = nullptr);

  ZRString GetText(int decimals = -1, int kind = ZRNumber::TextNumber,
                   int alignment = ZRNumber::AlignLeft, int width = -1) const;
  ZRString FormatById(int formatId) const;
  ZRString FormatPicture(const ZRString& picture) const;
  ZRString Format(ZRFormatInterpreter& interpreter) const;
};

// Formula texts (a missing formula counts as the empty text) and values equal.
bool operator==(const ZRFormulaNumber& a, const ZRFormulaNumber& b);
inline bool operator!=(const ZRFormulaNumber& a, const ZRFormulaNumber& b) { return !(a == b); }

// An extended number with an optional formula. Its status is 2 (own value)
// while the value is empty but a formula is there.
class ZRFormulaExtendedNumber : public ZRExtendedNumber, public ZRFormulaCarrier {
 public:
  ZRFormulaExtendedNumber() : ZRExtendedNumber(FormulaKind{}) {}
  ZRFormulaExtendedNumber(const ZRNumber& value) : ZRFormulaExtendedNumber() { *this = value; }
  ZRFormulaExtendedNumber(int value) : ZRFormulaExtendedNumber(ZRNumber(value)) {}
  ZRFormulaExtendedNumber(double value) : ZRFormulaExtendedNumber(ZRNumber(value)) {}
  ZRFormulaExtendedNumber(const ZRExtendedNumber& value) : ZRFormulaExtendedNumber() { *this = value; }
  ZRFormulaExtendedNumber(const ZRFormulaNumber& value) : ZRFormulaExtendedNumber() { *this = value; }
  ZRFormulaExtendedNumber(const ZRFormulaExtendedNumber& other) : ZRFormulaExtendedNumber() { *this = other; }
  virtual ~ZRFormulaExtendedNumber() = default;

  ZRFormulaExtendedNumber& operator=(const ZRNumber& value);          // status stays
  ZRFormulaExtendedNumber& operator=(int value) { return *this = ZRNumber(value); }
  ZRFormulaExtendedNumber& operator=(double value) { return *this = ZRNumber(value); }
  ZRFormulaExtendedNumber& operator=(const ZRExtendedNumber& value);  // raw status copied
  ZRFormulaExtendedNumber& operator=(const ZRFormulaNumber& value);   // status stays
  ZRFormulaExtendedNumber& operator=(const ZRFormulaExtendedNumber& other);

  // Hides the plain status getter: 2 while the value is empty and a formula
  // is there.
  std::uint8_t GetStatus() const;

  using ZRExtendedNumber::SetValue;  // the raw double
  void SetValue(const ZRNumber& value, bool clearFormula = false);
  void SetValueFrom(const ZRExtendedNumber& value, bool clearFormula = false) {
    SetValue(static_cast<const ZRNumber&>(value), clearFormula);
  }
  bool Evaluate(ZRFormulaResolver resolver = nullptr, void* context = nullptr);

  ZRString GetText(int decimals = -1, int kind = ZRNumber::TextNumber,
                   int alignment = ZRNumber::AlignLeft, int width = -1) const;
  ZRString FormatById(int formatId) const;
  ZRString FormatPicture(const ZRString& picture) const;
  ZRString Format(ZRFormatInterpreter& interpreter) const;
};

// A currency number with an optional formula.
class ZRFormulaCurrencyNumber : public ZRCurrencyNumber, public ZRFormulaCarrier {
 public:
  ZRFormulaCurrencyNumber() = default;
  ZRFormulaCurrencyNumber(const ZRCurrencyNumber& value) { *this = value; }
  ZRFormulaCurrencyNumber(const ZRNumber& value, const ZRString& currency) {
    *this = ZRCurrencyNumber(value, currency);
  }
  ZRFormulaCurrencyNumber(const ZRFormulaCurrencyNumber& other)
      : ZRCurrencyNumber(), ZRFormulaCarrier() {
    *this = other;
  }
  ZRFormulaCurrencyNumber(const ZRFormulaExtendedCurrencyNumber& other);
  ~ZRFormulaCurrencyNumber() override = default;

  ZRFormulaCurrencyNumber& operator=(const ZRCurrencyNumber& value);  // formula text cleared
  ZRFormulaCurrencyNumber& operator=(const ZRFormulaCurrencyNumber& other);
  ZRFormulaCurrencyNumber& operator=(const ZRFormulaExtendedCurrencyNumber& other);

  ZRString Format(ZRFormatInterpreter& interpreter) const override;
  ZRString FormatPicture(const ZRString& picture) const override;
  ZRString FormatById(int formatId) const override;
  ZRString GetText(int decimals = -1, int kind = ZRNumber::TextNumber,
                   int alignment = ZRNumber::AlignLeft, int width = -1) const;

  // Empty, then the number when valid; the code is untouched.
  void SetValue(const ZRNumber& value, bool clearFormula = false);
  // As SetValue; the code is taken too, but only when the source value is valid.
  void SetValueAndCode(const ZRCurrencyNumber& value, bool clearFormula = false);
  // The code is never touched.
  bool Evaluate(ZRFormulaResolver resolver = nullptr, void* context = nullptr);
};

// Formula texts, values and codes equal.
bool operator==(const ZRFormulaCurrencyNumber& a, const ZRFormulaCurrencyNumber& b);
inline bool operator!=(const ZRFormulaCurrencyNumber& a, const ZRFormulaCurrencyNumber& b) {
  return !(a == b);
}

// An extended currency number with an optional formula.
class ZRFormulaExtendedCurrencyNumber : public ZRExtendedCurrencyNumber, public ZRFormulaCarrier {
 public:
  ZRFormulaExtendedCurrencyNumber() = default;
  ZRFormulaExtendedCurrencyNumber(const ZRNumber& value) { *this = value; }
  ZRFormulaExtendedCurrencyNumber(const ZRCurrencyNumber& value) { *this = value; }
  ZRFormulaExtendedCurrencyNumber(const ZRExtendedNumber& value) { *this = value; }
  ZRFormulaExtendedCurrencyNumber(const ZRExtendedCurrencyNumber& value) { *this = value; }
  ZRFormulaExtendedCurrencyNumber(const ZRFormulaCurrencyNumber& value) { *this = value; }
  ZRFormulaExtendedCurrencyNumber(const ZRFormulaExtendedCurrencyNumber& other)
      : ZRExtendedCurrencyNumber(), ZRFormulaCarrier() {
    *this = other;
  }
  ~ZRFormulaExtendedCurrencyNumber() override = default;

  ZRFormulaExtendedCurrencyNumber& operator=(const ZRNumber& value);          // code cleared
  ZRFormulaExtendedCurrencyNumber& operator=(const ZRCurrencyNumber& value);  // code copied
  ZRFormulaExtendedCurrencyNumber& operator=(const ZRExtendedNumber& value);  // code cleared, raw status
  ZRFormulaExtendedCurrencyNumber& operator=(const ZRExtendedCurrencyNumber& value);
  ZRFormulaExtendedCurrencyNumber& operator=(const ZRFormulaCurrencyNumber& value);
  ZRFormulaExtendedCurrencyNumber& operator=(const ZRFormulaExtendedCurrencyNumber& other);

  ZRString Format(ZRFormatInterpreter& interpreter) const override;
  ZRString FormatPicture(const ZRString& picture) const override;
  ZRString FormatById(int formatId) const override;
  std::uint8_t GetStatus() const override;
  ZRString GetText(int decimals = -1, int kind = ZRNumber::TextNumber,
                   int alignment = ZRNumber::AlignLeft, int width = -1) const;

  void SetValue(const ZRNumber& value, bool clearFormula = false);
  void SetValueAndCode(const ZRCurrencyNumber& value, bool clearFormula = false);
  void SetValueFrom(const ZRExtendedNumber& value, bool clearFormula = false) {
    SetValue(static_cast<const ZRNumber&>(value), clearFormula);
  }
  void SetValueFrom(const ZRExtendedCurrencyNumber& value, bool clearFormula = false) {
    SetValue(value.GetValue(), clearFormula);
  }
  bool Evaluate(ZRFormulaResolver resolver = nullptr, void* context = nullptr);
};
