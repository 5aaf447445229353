#pragma once
// ZRAssoc: one key/value pair of the keyed containers, both held by value.

#include <concepts>
#include <functional>
#include <type_traits>

template <class K, class V>
class ZRAssoc {
 public:
  ZRAssoc() : key(), value() {}
  ZRAssoc(const K& k, const V& v) : key(k), value(v) {}
  explicit ZRAssoc(const K& k) : key(k), value() {}
  ZRAssoc(const ZRAssoc& other) = default;
  ZRAssoc& operator=(const ZRAssoc& other) {
    if (this != &other) {
      key = other.key;
      value = other.value;
    }
    return *this;
  }
  ~ZRAssoc() = default;

  const K& GetKey() const { return key; }
  const V& GetValue() const { return value; }
  V& GetValue() { return value; }
  void SetKey(const K& k) { key = k; }
  void SetValue(const V& v) { value = v; }

  bool operator==(const ZRAssoc& other) const { return key == other.key && value == other.value; }
  bool operator!=(const ZRAssoc& other) const { return !(*this == other); }

  K key;
  V value;
};

// Key order of the sorted tables: the key type's own < and ==; pointers are
// ordered as addresses (std::less gives a total order for unrelated objects).
template <class K>
inline bool ZRKeyLess(const K& a, const K& b) {
  if constexpr (std::is_pointer_v<K>) {
    return std::less<K>()(a, b);
  } else {
    return a < b;
  }
}

template <class K>
inline bool ZRKeyEqual(const K& a, const K& b) {
  return a == b;
}

// Three-way comparison of keys (negative, 0, positive) in the order of
// ZRKeyLess. Texts compare once per step instead of twice.
template <class K>
inline int ZRKeyCompare(const K& a, const K& b) {
  if constexpr (requires { { a.compare(b) } -> std::convertible_to<int>; }) {
    return a.compare(b);
  } else {
    return ZRKeyLess(a, b) ? -1 : (ZRKeyEqual(a, b) ? 0 : 1);
  }
}
