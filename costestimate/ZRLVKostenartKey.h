#pragma once
// ZRLVKostenartKey: the key of every per-cost-type table (costs, KAS
// quantities and hours, price shares, per-currency costs): the cost type, the
// main cost type above it (the parent) and a currency. Currency texts are
// interned process-wide; a key keeps the index of its text.
//
// Order: by parent, then cost type (object identity; none first), then the
// text order of the currency. Indexes already handed out never change and the
// relative order of interned texts never changes, so sorted containers stay
// sorted when new currencies come in.

#include <cstdint>

#include "support/ZRString.h"

class ZRKostenart;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;

class ZRLVKostenartKey {
 public:
  // No cost type, no parent, the empty currency.
  ZRLVKostenartKey();
  // Note the order: parent (main cost type) first.
  ZRLVKostenartKey(ZRKostenart* parent, ZRKostenart* kostenart, const ZRString& currency);
  // The key of the values of a cost-estimate line.
  ZRLVKostenartKey(ZRLVKostenAnsatzItem* line, const ZRString& currency);
  // A key with a currency interned before (an index from InternCurrency or
  // GetCurrencyIndex): no text is looked up.
  static ZRLVKostenartKey WithCurrencyIndex(ZRKostenart* parent, ZRKostenart* kostenart, int currencyIndex) {
    ZRLVKostenartKey key(parent, kostenart, currencyIndex);
    return key;
  }
  ZRLVKostenartKey(const ZRLVKostenartKey&) = default;
  ZRLVKostenartKey& operator=(const ZRLVKostenartKey&) = default;

  ZRKostenart* GetKostenart() const { return m_kostenart; }
  void SetKostenart(ZRKostenart* k) { m_kostenart = k; }
  ZRKostenart* GetParent() const { return m_parent; }
  void SetParent(ZRKostenart* k) { m_parent = k; }
  int GetCurrencyIndex() const { return m_currencyIndex; }
  void SetCurrencyStr(const ZRString& currency);
  // "???" for an index the tables do not hold.
  ZRString GetCurrencyStr() const;
  void Copy(const ZRLVKostenartKey& other) { *this = other; }
  // Negative, 0 or positive in the order of operator<: the sorted tables'
  // bisection needs one call per step instead of < and then ==.
  int compare(const ZRLVKostenartKey& b) const {
    if (m_parent != b.m_parent)
      return reinterpret_cast<std::uintptr_t>(m_parent) < reinterpret_cast<std::uintptr_t>(b.m_parent) ? -1 : 1;
    if (m_kostenart != b.m_kostenart)
      return reinterpret_cast<std::uintptr_t>(m_kostenart) < reinterpret_cast<std::uintptr_t>(b.m_kostenart) ? -1 : 1;
    if (m_currencyIndex == b.m_currencyIndex) return 0;
    return s_orderData[m_currencyIndex] < s_orderData[b.m_currencyIndex] ? -1 : 1;
  }

  // The interned index of a currency text (interning it when new).
  static int InternCurrency(const ZRString& currency);
  // The index of the empty currency text (interned on first use).
  static int EmptyCurrencyIndex() { return s_emptyIndex >= 0 ? s_emptyIndex : InternEmpty(); }
  // The position of an index's text among all interned texts in text order (-1 when unknown).
  static int OrderOfIndex(int index);
  static int GetNumCurrencies();
  // The order indexes by currency index (valid for every index handed out).
  static const int* OrderData() { return s_orderData; }
  // Consistency report of the interned currency tables.
  static ZRString GetStringToHashTraceInfo();

 private:
  ZRLVKostenartKey(ZRKostenart* parent, ZRKostenart* kostenart, int currencyIndex)
      : m_kostenart(kostenart), m_parent(parent), m_currencyIndex(currencyIndex) {}
  static int InternEmpty();

  static const int* s_orderData;
  static int s_emptyIndex;
  ZRKostenart* m_kostenart = nullptr;
  ZRKostenart* m_parent = nullptr;
  int m_currencyIndex;
};

// Keys are copied by value in every calculation step: three words.
static_assert(sizeof(ZRLVKostenartKey) <= 3 * sizeof(void*), "ZRLVKostenartKey must stay three words");

inline bool operator==(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) {
  return a.GetParent() == b.GetParent() && a.GetKostenart() == b.GetKostenart() &&
         a.GetCurrencyIndex() == b.GetCurrencyIndex();
}
// Parent, then cost type (identity, none first), then the text order of the
// currency; at most two pointer comparisons and two array reads.
inline bool operator<(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) {
  if (a.GetParent() != b.GetParent())
    return reinterpret_cast<std::uintptr_t>(a.GetParent()) < reinterpret_cast<std::uintptr_t>(b.GetParent());
  if (a.GetKostenart() != b.GetKostenart())
    return reinterpret_cast<std::uintptr_t>(a.GetKostenart()) < reinterpret_cast<std::uintptr_t>(b.GetKostenart());
  if (a.GetCurrencyIndex() == b.GetCurrencyIndex()) return false;
  const int* order = ZRLVKostenartKey::OrderData();
  return order[a.GetCurrencyIndex()] < order[b.GetCurrencyIndex()];
}
inline bool operator>(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return b < a; }
inline bool operator<=(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return !(b < a); }
inline bool operator>=(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return !(a < b); }

// A cost-type key together with the service item the value belongs to.
class ZRLVKostenartLeistungsItemKey {
 public:
  ZRLVKostenartLeistungsItemKey() = default;
  ZRLVKostenartLeistungsItemKey(ZRLVKostenartKey key, ZRLVLeistungsItem* item) : m_key(key), m_item(item) {}
  ZRLVKostenartKey GetKostenartKey() const { return m_key; }
  void SetKostenartKey(ZRLVKostenartKey key) { m_key = key; }
  ZRLVLeistungsItem* GetLeistungsItem() const { return m_item; }
  void SetLeistungsItem(ZRLVLeistungsItem* item) { m_item = item; }
  void Copy(const ZRLVKostenartLeistungsItemKey& other) { *this = other; }
  // Diagnostic text: KAS codes of parent and cost type ("<NULL>" for none) and the item's OZ.
  ZRString GetString() const;

 private:
  ZRLVKostenartKey m_key;
  ZRLVLeistungsItem* m_item = nullptr;
};

bool operator==(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b);
bool operator<(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b);
inline bool operator>(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) { return b < a; }
inline bool operator<=(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) { return !(b < a); }
inline bool operator>=(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) { return !(a < b); }
