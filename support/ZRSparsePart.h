#pragma once
// ZRSparsePart<T>: a group of members that most objects never set (the values
// of an order LV's progress, free fields...), kept in a part of its own that is
// made on the first write. It takes the room of one pointer; without the part
// every read answers the members of a new T. Reading never makes the part, a
// copy gets its own deep copy.
//
// A load exchanges the members through a scratch T when the object has no part
// yet and keeps the scratch only when a column gave a value that a new T does
// not hold (T::IsNew tells), so rows without such values cost no part.
//
// korvel::sparse::IsNew tells whether a value is in the state of a new one, by
// its stored bits: an empty number and a zero are told apart, a formula counts.

#include <cstring>
#include <memory>
#include <utility>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSparseString.h"
#include "support/ZRString.h"

template <class T>
class ZRSparsePart {
 public:
  ZRSparsePart() = default;
  ZRSparsePart(const ZRSparsePart& other) : m_part(other.m_part ? std::make_unique<T>(*other.m_part) : nullptr) {}
  ZRSparsePart(ZRSparsePart&&) noexcept = default;
  ZRSparsePart& operator=(const ZRSparsePart& other) {
    if (this != &other) m_part = other.m_part ? std::make_unique<T>(*other.m_part) : nullptr;
    return *this;
  }
  ZRSparsePart& operator=(ZRSparsePart&&) noexcept = default;

  // The part, or the members of a new T.
  const T& Get() const { return m_part ? *m_part : New(); }
  const T* operator->() const { return &Get(); }
  // The part, made now when there is none.
  T& Edit() {
    if (!m_part) m_part = std::make_unique<T>();
    return *m_part;
  }
  bool Exists() const { return m_part != nullptr; }
  void Reset() { m_part.reset(); }

  // Stores value into the member unless it compares equal (operator==) to what
  // the member reads now; true when it stored. An equal value makes no part.
  template <class M, class V>
  bool StoreIfChanged(M T::*member, const V& value) {
    if (Get().*member == value) return false;
    Edit().*member = value;
    return true;
  }

  // Assigns value to the member; without a part a value in the state of a new
  // member (korvel::sparse::IsNew) changes nothing and makes none.
  template <class M, class V>
  void Assign(M T::*member, const V& value);
  // The member of the source, as an assignment of members would take it.
  template <class M>
  void AssignFrom(M T::*member, const ZRSparsePart& source) {
    if (m_part || source.m_part) Edit().*member = source.Get().*member;
  }

  // Hands the part (or a scratch T) to exchange; the scratch is kept when it
  // then holds anything a new T does not.
  template <class F>
  void Exchange(F&& exchange) {
    T scratch;
    exchange(PartOr(scratch));
    KeepIfUsed(scratch);
  }
  // The same for members exchanged between other columns: the part, or the
  // scratch, which KeepIfUsed then keeps when it holds anything.
  T& PartOr(T& scratch) { return m_part ? *m_part : scratch; }
  void KeepIfUsed(T& scratch) {
    if (!m_part && !scratch.IsNew()) m_part = std::make_unique<T>(std::move(scratch));
  }

 private:
  static const T& New() {
    static const T kNew;
    return kNew;
  }
  std::unique_ptr<T> m_part;
};

namespace korvel::sparse {

inline bool IsNew(const ZRNumber& n) {
  static const ZRNumber kNew;
  const double a = n.GetRawValue(), b = kNew.GetRawValue();
  return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool IsNew(const ZRFormulaNumber& n) {
  return IsNew(static_cast<const ZRNumber&>(n)) && n.GetFormulaObject() == nullptr;
}
inline bool IsNew(const ZRCurrencyNumber& n) { return IsNew(n.GetValue()) && n.GetCurrency().empty(); }
inline bool IsNew(const ZRFormulaCurrencyNumber& n) {
  return IsNew(static_cast<const ZRCurrencyNumber&>(n)) && n.GetFormulaObject() == nullptr;
}
inline bool IsNew(const ZRString& s) { return s.empty(); }
inline bool IsNew(const ZRSparseString& s) { return s.IsEmpty(); }

template <class... V>
bool AllNew(const V&... values) {
  return (IsNew(values) && ...);
}

}  // namespace korvel::sparse

template <class T>
template <class M, class V>
void ZRSparsePart<T>::Assign(M T::*member, const V& value) {
  if (m_part || !korvel::sparse::IsNew(value)) Edit().*member = value;
}
