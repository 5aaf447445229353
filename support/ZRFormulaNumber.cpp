/*
 * Keeps a number together with an optional formula, for plain, extended, currency and extended
 * currency values. The four types share a carrier whose one word holds either an owned formula or
 * a resolver still waiting for one; creating the formula moves the waiting resolver into it.
 * Assignments filter the incoming value first and then clear or copy the formula text, while
 * Evaluate empties the value, runs the formula and stores its result. Text output tests for the
 * formula marker before any normal formatting. The list of resolvers is the only state shared
 * between numbers.
 */
#include "support/ZRFormulaNumber.h"

#include <atomic>
#include <bit>

#include "support/ZRFormatInterpreter.h"

namespace {

// The target becomes empty and then takes the source when it is valid; an
// infinite or empty source leaves it empty. The source is taken by value so
// that assigning a number to itself keeps its value.
void TakeIfValid(ZRNumber& target, const ZRNumber source) {
  target.SetEmpty();
  // The target is a plain ZRNumber here, so this runs the base assignment and not the formula
  // types' own operators, which call this helper themselves.
  if (source.IsValid()) target = source;
}

// A plain value given to a formula number: taken when valid; an infinite one
// becomes the empty value that remembers the infinity's sign, so that a setter
// refusing infinite values still sees what it was given.
void TakeGiven(ZRNumber& target, const ZRNumber source) {
  TakeIfValid(target, source);
  // Without the test for empty, a NaN source could pass as infinite, and since NaN > 0 is false it
  // would be recorded as minus infinity.
  if (!source.IsEmpty() && !source.IsFinite())
    target = ZRNumber::FromRaw(std::bit_cast<double>(
        source.GetRawValue() > 0 ? korvel::formula::kGivenPlusInfinityBits : korvel::formula::kGivenMinusInfinityBits));
}

}  // namespace

// ---------------------------------------------------------------------------
// ZRFormulaCarrier

namespace {

// Resolvers that waiting bindings refer to by number (2 to 7 in the slot's
// tag). Entries are only ever added, never changed.
constexpr int kInlineResolvers = 6;
// A null entry is free. The list fills from the front and index i is stored in a slot as tag i +
// 2, so changing or moving an entry would redirect numbers that already wait on it.
std::atomic<ZRFormulaResolver> gInlineResolvers[kInlineResolvers];

// The number of the resolver in the list (added when there is room), or -1.
int InlineResolverIndex(ZRFormulaResolver resolver) {
  for (int i = 0; i < kInlineResolvers; ++i) {
    ZRFormulaResolver seen = gInlineResolvers[i].load(std::memory_order_acquire);
    if (seen == resolver) return i;
    // The first free entry ends the used part, so the resolver cannot stand further back.
    if (seen == nullptr) {
      // A failed exchange means another thread has just filled this entry, and it loads that
      // thread's resolver into seen. If it is the same resolver the entry is shared; otherwise the
      // search goes on with the next one.
      if (gInlineResolvers[i].compare_exchange_strong(seen, resolver, std::memory_order_acq_rel)) return i;
      if (seen == resolver) return i;
    }
  }
  // All six entries hold other resolvers; the caller then falls back to a Binding record.
  return -1;
}

}  // namespace

void ZRFormulaCarrier::Reset() {
  // Formula() gives null for a tagged slot, so a waiting record has to be freed through its own
  // branch or it would leak.
  if (HasPendingBinding()) {
    DropPendingBinding();
  } else {
    delete Formula();
  }
  // Leaves the carrier usable after ReleaseFormula and keeps the destructor from releasing the
  // formula a second time.
  m_slot = 0;
}

ZRFormulaCarrier::Binding ZRFormulaCarrier::PendingBinding() const {
  const std::uintptr_t tag = m_slot & kTagMask;
  if (tag == kBindingTag) return *reinterpret_cast<const Binding*>(m_slot & ~kTagMask);
  if (tag == 0) return {nullptr, nullptr};
  // Undoes the packing. With a context at 0x1000 and list index 1 the slot is 0x1003: tag 3 leads
  // to entry 1, and clearing the low bits gives 0x1000 back.
  return {gInlineResolvers[tag - 2].load(std::memory_order_acquire), reinterpret_cast<void*>(m_slot & ~kTagMask)};
}

// Must not be called while the slot holds a formula: the slot is zeroed without deleting it. A
// context kept inline is not owned, so only a record is freed.
void ZRFormulaCarrier::DropPendingBinding() {
  if ((m_slot & kTagMask) == kBindingTag) delete reinterpret_cast<Binding*>(m_slot & ~kTagMask);
  m_slot = 0;
}

void ZRFormulaCarrier::SetPendingBinding(ZRFormulaResolver resolver, void* context) {
  const auto bits = reinterpret_cast<std::uintptr_t>(context);
  // Only a non-null resolver whose context has its low three bits clear fits into the slot. A null
  // context qualifies too: the tag is at least 2, so the slot still reads as waiting.
  const int index = resolver != nullptr && (bits & kTagMask) == 0 ? InlineResolverIndex(resolver) : -1;
  if (index >= 0) {
    // Frees a record left by an earlier call before the slot is overwritten; otherwise its address
    // would be lost.
    DropPendingBinding();
    m_slot = bits | static_cast<std::uintptr_t>(index + 2);
  } else if ((m_slot & kTagMask) == kBindingTag) {
    *reinterpret_cast<Binding*>(m_slot & ~kTagMask) = {resolver, context};
  } else {
    DropPendingBinding();
    // The record's address must have its low three bits clear, since the tag is put there and
    // masked off again before use.
    m_slot = reinterpret_cast<std::uintptr_t>(new Binding{resolver, context}) | kBindingTag;
  }
}

ZRFormulaCarrier::Binding ZRFormulaCarrier::CurrentBinding() const {
  if (HasPendingBinding()) return PendingBinding();
  if (const ZRFormula* formula = Formula()) return {formula->GetResolver(), formula->GetContext()};
  return {nullptr, nullptr};
}

ZRFormula& ZRFormulaCarrier::EnsureFormula() {
  if (ZRFormula* formula = Formula()) return *formula;
  // The unique_ptr owns the new formula until the slot takes it, so an exception while the
  // resolver is being installed neither leaks it nor loses the waiting binding.
  auto made = std::make_unique<ZRFormula>();
  if (HasPendingBinding()) {
    // Copied out before the drop, which may free the record it comes from.
    const Binding binding = PendingBinding();
    made->SetSymbolResolver(binding.resolver, binding.context);
    DropPendingBinding();
  }
  // Stored untagged: low bits of zero are what make Formula() recognise an owned object.
  m_slot = reinterpret_cast<std::uintptr_t>(made.release());
  return *Formula();
}

void ZRFormulaCarrier::SetFormulaText(const char* text) {
  ZRFormula& formula = EnsureFormula();
  if (text != nullptr) formula.SetText(text);
}

void ZRFormulaCarrier::SetFormulaText(const ZRString& text) { EnsureFormula().SetText(text); }

void ZRFormulaCarrier::SetFormula(const ZRFormula& formula) {
  // The argument may be the object handed out by GetFormulaObject, so copying it onto itself is
  // skipped.
  if (Formula() == &formula) return;
  // A waiting resolver has already moved into the formula when Copy runs.
  EnsureFormula().Copy(formula);
}

// The argument stays unchanged only when there is neither a formula nor a waiting resolver. With a
// waiting one it receives an empty formula, and the resolver only if it has none after that copy.
void ZRFormulaCarrier::GetFormula(ZRFormula& formula) const {
  if (const ZRFormula* own = Formula()) {
    if (own != &formula) formula.Copy(*own);
  } else if (HasPendingBinding()) {
    // As a copy of an empty formula that holds the resolver.
    const Binding binding = PendingBinding();
    formula.Copy(ZRFormula());
    if (formula.GetResolver() == nullptr) formula.SetSymbolResolver(binding.resolver, binding.context);
  }
}

ZRString ZRFormulaCarrier::GetFormulaText() const {
  const ZRFormula* formula = Formula();
  return formula != nullptr ? formula->GetText() : ZRString();
}

void ZRFormulaCarrier::SetSymbolResolver(ZRFormulaResolver resolver, void* context) {
  // Decided by the object and not its text: a formula with an empty text still takes the resolver
  // directly.
  if (ZRFormula* formula = Formula()) {
    formula->SetSymbolResolver(resolver, context);
  } else {
    SetPendingBinding(resolver, context);
  }
}

// A waiting resolver survives, because Formula() is null for it and the slot is not touched.
void ZRFormulaCarrier::ClearFormulaText() {
  if (ZRFormula* formula = Formula()) formula->SetText(ZRString());
}

void ZRFormulaCarrier::CopyFormulaFrom(const ZRFormulaCarrier& source) {
  if (&source == this) return;
  // A source formula with an empty text is copied as well, so the target can gain a formula object
  // while HasFormula stays false.
  if (const ZRFormula* formula = source.Formula()) {
    EnsureFormula().Copy(*formula);
    return;
  }
  // The source has no formula text: the target ends with an empty text and
  // keeps its resolver, or takes the source's when it has none.
  const Binding theirs = source.CurrentBinding();
  if (ZRFormula* own = Formula()) {
    own->Clear();
    if (own->GetResolver() == nullptr) own->SetSymbolResolver(theirs.resolver, theirs.context);
  } else if (!HasPendingBinding() && theirs.resolver != nullptr) {
    SetSymbolResolver(theirs.resolver, theirs.context);
  }
}

bool ZRFormulaCarrier::EvaluateInto(ZRNumber& value, ZRFormulaResolver resolver, void* context) {
  if (!HasFormula()) return true;
  // Emptied before evaluation, so a failure leaves an empty value with a formula, which prints the
  // marker. A resolver that reads this number meanwhile sees it empty.
  value.SetEmpty();
  // A separate result keeps anything written by a failed evaluation out of the value.
  ZRNumber result;
  if (!Formula()->Evaluate(result, resolver, context)) return false;
  value = result;
  return true;
}

// ---------------------------------------------------------------------------
// Texts shared by the formula types

namespace {

// The number's Format on an interpreter built on the picture.
template <class T>
ZRString FormatThroughPicture(const T& number, const ZRString& picture) {
  // Format is called on the concrete type, so the picture path ends in that type's own Format and
  // in FillInterpreter.
  ZRFormatInterpreter interpreter(picture);
  return number.Format(interpreter);
}

// The value is passed separately because the currency types hold a number rather than being one.
// For an empty value the interpreter is given nothing and its text is returned as it stands.
template <class T>
ZRString FillInterpreter(const T& number, const ZRNumber& value, ZRFormatInterpreter& interpreter) {
  if (!value.IsEmpty()) interpreter.Format(number);
  return interpreter.GetText();
}

}  // namespace

// ---------------------------------------------------------------------------
// ZRFormulaNumber

ZRFormulaNumber::ZRFormulaNumber(const ZRFormulaCurrencyNumber& other) { *this = other; }

ZRFormulaNumber& ZRFormulaNumber::operator=(const ZRNumber& value) {
  // Given plus infinity, the number ends empty but keeps the sign in its NaN bits. Passing this
  // number's own base part keeps a valid value and only clears the formula text.
  TakeGiven(*this, value);
  ClearFormulaText();
  return *this;
}

ZRFormulaNumber& ZRFormulaNumber::operator=(const ZRFormulaNumber& other) {
  // Going on would lose a remembered infinity, since TakeIfValid puts the plain empty value in its
  // place.
  if (this == &other) return *this;
  TakeIfValid(*this, other);
  CopyFormulaFrom(other);
  return *this;
}

ZRFormulaNumber& ZRFormulaNumber::operator=(const ZRFormulaCurrencyNumber& other) {
  // The currency code has no place in the target and is dropped.
  TakeIfValid(*this, other.GetValue());
  CopyFormulaFrom(other);
  return *this;
}

void ZRFormulaNumber::SetValue(const ZRNumber& value, bool clearFormula) {
  // Unlike assignment, this does not remember the sign of an infinite value. An invalid value with
  // the formula kept makes the number print the marker.
  TakeIfValid(*this, value);
  if (clearFormula) ClearFormulaText();
}

bool ZRFormulaNumber::Evaluate(ZRFormulaResolver resolver, void* context) {
  return EvaluateInto(*this, resolver, context);
}

ZRString ZRFormulaNumber::GetText(int decimals, int kind, int alignment, int width) const {
  // The marker is returned as it is; decimals, alignment and width do not apply to it.
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return Output(decimals, kind, alignment, width);
}

ZRString ZRFormulaNumber::FormatById(int formatId) const {
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return GetTextById(formatId);
}

ZRString ZRFormulaNumber::FormatPicture(const ZRString& picture) const {
  // Has to come before the test for empty, which would otherwise return a blank text for a number
  // whose formula gave no value.
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  if (IsEmpty()) return ZRString();
  if (picture.empty()) return Output();
  return FormatThroughPicture(*this, picture);
}

ZRString ZRFormulaNumber::Format(ZRFormatInterpreter& interpreter) const {
  // The interpreter is left untouched when the marker is returned.
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return FillInterpreter(*this, *this, interpreter);
}

// The formula text counts too: a number with formula "2*3" evaluated to 6 differs from a plain 6.
// The casts select the ZRNumber comparison; without them this operator would call itself.
bool operator==(const ZRFormulaNumber& a, const ZRFormulaNumber& b) {
  return a.GetFormulaText() == b.GetFormulaText() &&
         static_cast<const ZRNumber&>(a) == static_cast<const ZRNumber&>(b);
}

// ---------------------------------------------------------------------------
// ZRFormulaExtendedNumber

ZRFormulaExtendedNumber& ZRFormulaExtendedNumber::operator=(const ZRNumber& value) {
  TakeGiven(*this, value);
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedNumber& ZRFormulaExtendedNumber::operator=(const ZRExtendedNumber& value) {
  // The raw status is read, not the reported one, which can be a substitute worked out for an
  // empty value. A formula number passed through its base type lands here too and loses its
  // formula text.
  const std::uint8_t status = value.GetRawStatus();
  TakeGiven(*this, value);
  SetStatus(status);
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedNumber& ZRFormulaExtendedNumber::operator=(const ZRFormulaNumber& value) {
  TakeIfValid(*this, value);
  CopyFormulaFrom(value);
  return *this;
}

ZRFormulaExtendedNumber& ZRFormulaExtendedNumber::operator=(const ZRFormulaExtendedNumber& other) {
  if (this == &other) return *this;
  TakeIfValid(*this, other);
  SetStatus(other.GetRawStatus());
  CopyFormulaFrom(other);
  return *this;
}

// The stored status is only masked while the value is empty. Once an evaluation or SetValue
// supplies a value, the raw status shows again unchanged.
std::uint8_t ZRFormulaExtendedNumber::GetStatus() const {
  if (IsEmpty()) return HasFormula() ? ZRStatusOwn : ZRStatusEmpty;
  return GetRawStatus();
}

// Valid only on an object that really is a ZRFormulaExtendedNumber, because the cast is unchecked.
// It is defined here because the cast needs the derived class complete.
std::uint8_t ZRExtendedNumber::FormulaStatusOfEmpty() const {
  return static_cast<const ZRFormulaExtendedNumber*>(this)->GetStatus();
}

void ZRFormulaExtendedNumber::SetValue(const ZRNumber& value, bool clearFormula) {
  TakeIfValid(*this, value);
  if (clearFormula) ClearFormulaText();
}

bool ZRFormulaExtendedNumber::Evaluate(ZRFormulaResolver resolver, void* context) {
  // Only the ZRNumber part is handed over, so evaluation does not alter the stored status.
  return EvaluateInto(*this, resolver, context);
}

ZRString ZRFormulaExtendedNumber::GetText(int decimals, int kind, int alignment, int width) const {
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return Output(decimals, kind, alignment, width);
}

ZRString ZRFormulaExtendedNumber::FormatById(int formatId) const {
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return GetTextById(formatId);
}

ZRString ZRFormulaExtendedNumber::FormatPicture(const ZRString& picture) const {
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  if (IsEmpty()) return ZRString();
  if (picture.empty()) return Output();
  return FormatThroughPicture(*this, picture);
}

ZRString ZRFormulaExtendedNumber::Format(ZRFormatInterpreter& interpreter) const {
  if (ShowsMarker(*this)) return ZRString(kFormulaMarkerText);
  return FillInterpreter(*this, *this, interpreter);
}

// ---------------------------------------------------------------------------
// ZRFormulaCurrencyNumber

ZRFormulaCurrencyNumber::ZRFormulaCurrencyNumber(const ZRFormulaExtendedCurrencyNumber& other) {
  *this = other;
}

ZRFormulaCurrencyNumber& ZRFormulaCurrencyNumber::operator=(const ZRCurrencyNumber& value) {
  // Copied before the target changes, since value may be this object's own base part. The code is
  // taken even when the number is not valid, unlike in SetValueAndCode.
  const ZRString currency = value.GetCurrency();
  TakeGiven(m_value, value.GetValue());
  m_currency = currency;
  ClearFormulaText();
  return *this;
}

ZRFormulaCurrencyNumber& ZRFormulaCurrencyNumber::operator=(const ZRFormulaCurrencyNumber& other) {
  // Protects a remembered infinity, as in ZRFormulaNumber.
  if (this == &other) return *this;
  TakeIfValid(m_value, other.GetValue());
  m_currency = other.GetCurrency();
  CopyFormulaFrom(other);
  return *this;
}

ZRFormulaCurrencyNumber& ZRFormulaCurrencyNumber::operator=(
    const ZRFormulaExtendedCurrencyNumber& other) {
  TakeIfValid(m_value, other.GetValue());
  m_currency = other.GetCurrency();
  CopyFormulaFrom(other);
  return *this;
}

ZRString ZRFormulaCurrencyNumber::Format(ZRFormatInterpreter& interpreter) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  return FillInterpreter(*this, m_value, interpreter);
}

ZRString ZRFormulaCurrencyNumber::FormatPicture(const ZRString& picture) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  if (IsEmpty()) return ZRString();
  if (picture.empty()) return ZRCurrencyNumber::GetText();
  return FormatThroughPicture(*this, picture);
}

ZRString ZRFormulaCurrencyNumber::FormatById(int formatId) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  // The qualified call is needed: FormatById is virtual, so an unqualified one would come straight
  // back here.
  return ZRCurrencyNumber::FormatById(formatId);
}

ZRString ZRFormulaCurrencyNumber::GetText(int decimals, int kind, int alignment, int width) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  return ZRCurrencyNumber::GetText(decimals, kind, alignment, width);
}

void ZRFormulaCurrencyNumber::SetValue(const ZRNumber& value, bool clearFormula) {
  TakeIfValid(m_value, value);
  if (clearFormula) ClearFormulaText();
}

void ZRFormulaCurrencyNumber::SetValueAndCode(const ZRCurrencyNumber& value, bool clearFormula) {
  const ZRNumber number = value.GetValue();
  const ZRString currency = value.GetCurrency();
  TakeIfValid(m_value, number);
  // An invalid source changes the number but not the code: a target of 5 CHF given an infinite EUR
  // amount ends empty and still has CHF.
  if (number.IsValid()) m_currency = currency;
  if (clearFormula) ClearFormulaText();
}

bool ZRFormulaCurrencyNumber::Evaluate(ZRFormulaResolver resolver, void* context) {
  return EvaluateInto(m_value, resolver, context);
}

// The codes are compared even when both values are empty, so two empty numbers with different
// codes are unequal.
bool operator==(const ZRFormulaCurrencyNumber& a, const ZRFormulaCurrencyNumber& b) {
  return a.GetFormulaText() == b.GetFormulaText() && a.GetValue() == b.GetValue() &&
         a.GetCurrency() == b.GetCurrency();
}

// ---------------------------------------------------------------------------
// ZRFormulaExtendedCurrencyNumber

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(const ZRNumber& value) {
  // The status is left as it was; a bare number brings neither a status nor a code.
  TakeGiven(m_value, value);
  m_currency.clear();
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(
    const ZRCurrencyNumber& value) {
  const ZRString currency = value.GetCurrency();
  TakeGiven(m_value, value.GetValue());
  m_currency = currency;
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(
    const ZRExtendedNumber& value) {
  // The raw status replaces the target's even when the number itself is rejected and the target
  // ends empty.
  const std::uint8_t status = value.GetRawStatus();
  TakeGiven(m_value, value);
  m_currency.clear();
  SetStatus(status);
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(
    const ZRExtendedCurrencyNumber& value) {
  // Code and status are both read before the first write, because value may be the base part of
  // this object.
  const ZRString currency = value.GetCurrency();
  const std::uint8_t status = value.GetRawStatus();
  TakeGiven(m_value, value.GetValue());
  m_currency = currency;
  SetStatus(status);
  ClearFormulaText();
  return *this;
}

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(
    const ZRFormulaCurrencyNumber& value) {
  // The source has no status to offer, so the target keeps its own next to the copied formula.
  TakeIfValid(m_value, value.GetValue());
  m_currency = value.GetCurrency();
  CopyFormulaFrom(value);
  return *this;
}

ZRFormulaExtendedCurrencyNumber& ZRFormulaExtendedCurrencyNumber::operator=(
    const ZRFormulaExtendedCurrencyNumber& other) {
  if (this == &other) return *this;
  TakeIfValid(m_value, other.GetValue());
  m_currency = other.GetCurrency();
  // Copying the reported status instead would store ZRStatusOwn for good whenever the source is
  // empty but has a formula.
  SetStatus(other.GetRawStatus());
  CopyFormulaFrom(other);
  return *this;
}

ZRString ZRFormulaExtendedCurrencyNumber::Format(ZRFormatInterpreter& interpreter) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  return FillInterpreter(*this, m_value, interpreter);
}

ZRString ZRFormulaExtendedCurrencyNumber::FormatPicture(const ZRString& picture) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  if (IsEmpty()) return ZRString();
  if (picture.empty()) return ZRCurrencyNumber::GetText();
  return FormatThroughPicture(*this, picture);
}

ZRString ZRFormulaExtendedCurrencyNumber::FormatById(int formatId) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  return ZRCurrencyNumber::FormatById(formatId);
}

// An override, so callers holding a base reference get the substituted status as well.
std::uint8_t ZRFormulaExtendedCurrencyNumber::GetStatus() const {
  if (IsEmpty()) return HasFormula() ? ZRStatusOwn : ZRStatusEmpty;
  return GetRawStatus();
}

ZRString ZRFormulaExtendedCurrencyNumber::GetText(int decimals, int kind, int alignment,
                                                  int width) const {
  if (ShowsMarker(m_value)) return ZRString(kFormulaMarkerText);
  return ZRCurrencyNumber::GetText(decimals, kind, alignment, width);
}

void ZRFormulaExtendedCurrencyNumber::SetValue(const ZRNumber& value, bool clearFormula) {
  TakeIfValid(m_value, value);
  if (clearFormula) ClearFormulaText();
}

void ZRFormulaExtendedCurrencyNumber::SetValueAndCode(const ZRCurrencyNumber& value,
                                                      bool clearFormula) {
  const ZRNumber number = value.GetValue();
  const ZRString currency = value.GetCurrency();
  TakeIfValid(m_value, number);
  // Tests the copy made before the write. The status is not changed by either setter.
  if (number.IsValid()) m_currency = currency;
  if (clearFormula) ClearFormulaText();
}

bool ZRFormulaExtendedCurrencyNumber::Evaluate(ZRFormulaResolver resolver, void* context) {
  // Works on the number alone; code and status stay whether the formula succeeds or fails.
  return EvaluateInto(m_value, resolver, context);
}
