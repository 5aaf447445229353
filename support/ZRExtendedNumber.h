#pragma once
// Numbers with a status byte that tells where a value came from. The
// cost-estimate getters answer them: 2 the line's own value, 4 a referenced
// value, 1 no value; 16 is the default that the constructors set. The status
// getter answers 1 whenever the value is empty, whatever the byte holds; the
// raw getter answers the byte.

#include <cstdint>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRNumber.h"

inline constexpr std::uint8_t ZRStatusEmpty = 1;       // no value
inline constexpr std::uint8_t ZRStatusOwn = 2;         // own value (or a formula without one yet)
inline constexpr std::uint8_t ZRStatusReferenced = 4;  // a referenced value
inline constexpr std::uint8_t ZRStatusDefault = 16;    // set by the constructors and ResetStatus

// A ZRNumber with a status byte: every ZRNumber operation acts on the value.
// No virtual member: the value and its status are all it holds (16 bytes), so
// the cost maps that hold one per key stay small. A formula number still
// answers its own status through a reference to this base: its base knows it
// is one (see m_formula).
class ZRExtendedNumber : public ZRNumber {
 public:
  ZRExtendedNumber() = default;
  ZRExtendedNumber(const ZRNumber& value) : ZRNumber(value) {}
  ZRExtendedNumber(int value) : ZRNumber(value) {}
  ZRExtendedNumber(double value) : ZRNumber(value) {}  // NaN and -1e19 give empty
  // Value and the source's raw status.
  ZRExtendedNumber(const ZRExtendedNumber& other) : ZRNumber(other), m_status(other.m_status) {}
  ZRExtendedNumber& operator=(const ZRExtendedNumber& other) {
    ZRNumber::operator=(other);
    m_status = other.m_status;
    return *this;
  }
  // Value only; the status stays.
  ZRExtendedNumber& operator=(const ZRNumber& value) {
    ZRNumber::operator=(value);
    return *this;
  }
  ZRExtendedNumber& operator=(int value) { return *this = ZRNumber(value); }
  ZRExtendedNumber& operator=(double value) { return *this = ZRNumber(value); }

  // Value, and the status through SetStatus with the source's raw status.
  void Assign(const ZRExtendedNumber& other) {
    ZRNumber::operator=(static_cast<const ZRNumber&>(other));
    SetStatus(other.GetRawStatus());
  }
  // The double becomes the value as it is (no empty conversion); status unchanged.
  void SetValue(double value) { ZRNumber::operator=(ZRNumber::s_empty.ValueOr(value)); }

  void SetStatus(std::uint8_t status) { m_status = status; }
  std::uint8_t GetStatus() const {
    if (!IsEmpty()) return m_status;
    return m_formula ? FormulaStatusOfEmpty() : ZRStatusEmpty;
  }
  std::uint8_t GetRawStatus() const { return m_status; }
  void ResetStatus() { m_status = ZRStatusDefault; }

 protected:
  // The base of a ZRFormulaExtendedNumber.
  struct FormulaKind {};
  explicit ZRExtendedNumber(FormulaKind) : m_formula(true) {}

 private:
  // ZRFormulaExtendedNumber::GetStatus of the number this is the base of.
  std::uint8_t FormulaStatusOfEmpty() const;

  std::uint8_t m_status = ZRStatusDefault;
  // True only in the base of a ZRFormulaExtendedNumber. It belongs to the
  // object, not to its value: copies and assignments leave it alone.
  bool m_formula = false;
  // The rest of the second word, zero in every number whatever constructor
  // made it. The calculation keeps the cost tables of a run as their bytes
  // and compares the next run's tables with them byte for byte; as padding
  // these bytes would hold whatever the memory held before, and equal
  // numbers could differ in them.
  std::uint8_t m_zero[sizeof(double) - 2 * sizeof(std::uint8_t)] = {};
};

static_assert(sizeof(ZRExtendedNumber) == 2 * sizeof(double), "an extended number is its value and its status");

// A currency number with a status byte.
class ZRExtendedCurrencyNumber : public ZRCurrencyNumber {
 public:
  ZRExtendedCurrencyNumber() = default;
  ZRExtendedCurrencyNumber(const ZRCurrencyNumber& value) : ZRCurrencyNumber(value) {}
  ZRExtendedCurrencyNumber(const ZRNumber& value, const ZRString& currency)
      : ZRCurrencyNumber(value, currency) {}
  // Value, code and the source's raw status.
  ZRExtendedCurrencyNumber(const ZRExtendedCurrencyNumber& other) = default;
  // Value, code and status.
  ZRExtendedCurrencyNumber& operator=(const ZRExtendedCurrencyNumber& other) = default;
  // Value and code; the status stays.
  ZRExtendedCurrencyNumber& operator=(const ZRCurrencyNumber& other) {
    ZRCurrencyNumber::operator=(other);
    return *this;
  }
  ~ZRExtendedCurrencyNumber() override = default;

  virtual void SetStatus(std::uint8_t status) { m_status = status; }
  virtual std::uint8_t GetStatus() const { return IsEmpty() ? ZRStatusEmpty : m_status; }
  virtual std::uint8_t GetRawStatus() const { return m_status; }
  virtual void ResetStatus() { m_status = ZRStatusDefault; }

 private:
  std::uint8_t m_status = ZRStatusDefault;
};
