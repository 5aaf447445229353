#pragma once
// ZRLVKostenartKey: the key of every per-cost-type table (costs, KAS
// quantities and hours, price shares, per-currency costs): the cost type, the
// main cost type above it (the parent) and a currency. Currency texts are
// interned process-wide; a key keeps the index of its text.
//
// Order: by parent, then cost type (by the cost type's creation number, none
// first), then the text order of the currency. Creation numbers, not
// addresses: where the allocator put a cost type must not change the order of
// a table, nor the order in which a sum over it adds. Indexes already handed
// out never change and the relative order of interned texts never changes, so
// sorted containers stay sorted when new currencies come in.
//
// A key is three words: the two pointers and one word that packs the parent's
// creation number (bits 40..63), the cost type's (bits 16..39) and the
// currency index (bits 0..15). The two numbers side by side compare in one
// step. Creation numbers stop at ZRKostenart::kMaxCreationNumber; keys whose
// numbers are equal but whose cost types differ (only past that limit) order
// by currency and then by address, so the order is a strict total order
// whatever happens. At most kMaxCurrencies currency texts are interned.

#include <cstdint>

#include "platform/ZRMasterData.h"
#include "support/ZRString.h"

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

  // Distinct currency texts the key can name (the index takes 16 bits).
  static constexpr int kMaxCurrencies = 1 << 16;

  ZRKostenart* GetKostenart() const { return m_kostenart; }
  void SetKostenart(ZRKostenart* k) {
    m_kostenart = k;
    m_order = (m_order & ~(kNumberMask << kTypeShift)) | (NumberOf(k) << kTypeShift);
  }
  ZRKostenart* GetParent() const { return m_parent; }
  void SetParent(ZRKostenart* k) {
    m_parent = k;
    m_order = (m_order & ~(kNumberMask << kParentShift)) | (NumberOf(k) << kParentShift);
  }
  int GetCurrencyIndex() const { return static_cast<int>(m_order & kCurrencyMask); }
  void SetCurrencyStr(const ZRString& currency);
  // "???" for an index the tables do not hold.
  ZRString GetCurrencyStr() const;
  void Copy(const ZRLVKostenartKey& other) { *this = other; }
  // Negative, 0 or positive in the order of operator<: the sorted tables'
  // bisection needs one call per step instead of < and then ==.
  int compare(const ZRLVKostenartKey& b) const {
    const std::uint64_t x = m_order, y = b.m_order, differ = x ^ y;
    // Other numbers: the words order as their numbers do.
    if (differ > kCurrencyMask) return x < y ? -1 : 1;
    if (differ != 0) return s_orderData[x & kCurrencyMask] < s_orderData[y & kCurrencyMask] ? -1 : 1;
    // Equal numbers name the same cost types, but past the limit of the numbers.
    if (m_parent == b.m_parent && m_kostenart == b.m_kostenart) return 0;
    return CompareAddresses(b);
  }
  // Same cost types (the same objects, made as the same creation) and the same currency.
  bool Equals(const ZRLVKostenartKey& b) const {
    return m_order == b.m_order && m_parent == b.m_parent && m_kostenart == b.m_kostenart;
  }
  // Equals in one step: while every cost type has a number of its own
  // (OrderWordsDistinguish), equal order words hold equal numbers, which
  // name the same cost types. The merges of sorted tables compare a key
  // per pair this way.
  static bool OrderWordsDistinguish() { return ZRKostenart::CreationNumbersDistinct(); }
  bool SameOrderWord(const ZRLVKostenartKey& b) const { return m_order == b.m_order; }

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
  static constexpr int kTypeShift = 16;
  static constexpr int kParentShift = 40;
  static constexpr std::uint64_t kCurrencyMask = (std::uint64_t{1} << kTypeShift) - 1;
  static constexpr std::uint64_t kNumberMask = (std::uint64_t{1} << 24) - 1;
  static_assert(ZRKostenart::kMaxCreationNumber <= kNumberMask, "a creation number must fit its 24 bits");
  static_assert(kParentShift - kTypeShift == 24 && kParentShift + 24 == 64, "the two numbers fill the word");

  // Keys of other cost types with equal (saturated) numbers and the same currency.
  int CompareAddresses(const ZRLVKostenartKey& b) const {
    if (m_parent != b.m_parent)
      return reinterpret_cast<std::uintptr_t>(m_parent) < reinterpret_cast<std::uintptr_t>(b.m_parent) ? -1 : 1;
    return reinterpret_cast<std::uintptr_t>(m_kostenart) < reinterpret_cast<std::uintptr_t>(b.m_kostenart) ? -1 : 1;
  }
  static std::uint64_t NumberOf(const ZRKostenart* k) { return k ? k->GetCreationNumber() : 0; }
  static std::uint64_t Pack(const ZRKostenart* parent, const ZRKostenart* kostenart, int currencyIndex) {
    return (NumberOf(parent) << kParentShift) | (NumberOf(kostenart) << kTypeShift) |
           (static_cast<std::uint64_t>(currencyIndex) & kCurrencyMask);
  }
  ZRLVKostenartKey(ZRKostenart* parent, ZRKostenart* kostenart, int currencyIndex)
      : m_kostenart(kostenart), m_parent(parent), m_order(Pack(parent, kostenart, currencyIndex)) {}
  static int InternEmpty();

  static const int* s_orderData;
  static int s_emptyIndex;
  ZRKostenart* m_kostenart = nullptr;
  ZRKostenart* m_parent = nullptr;
  // Parent's number, cost type's number, currency index (see above).
  std::uint64_t m_order;
};

// Keys are copied by value in every calculation step: three words.
static_assert(sizeof(ZRLVKostenartKey) == 3 * sizeof(void*), "ZRLVKostenartKey must stay three words");
static_assert(sizeof(void*) == 8, "the key packs its order word next to two 64-bit pointers");

inline bool operator==(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return a.Equals(b); }
// Parent, then cost type (creation numbers, none first), then the text order
// of the currency: one comparison of the numbers for keys of other cost types.
inline bool operator<(const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return a.compare(b) < 0; }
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
