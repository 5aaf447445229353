#pragma once
// ZRDictionary: a map from keys to values over one owned ZROpenHash. The model
// constructs it with the hash function of the key type, size 4 and the name
// "ZRDictionary". ZRDictionaryIterator walks it in slot order.

#include <functional>

#include "support/ZROpenHash.h"

template <class K, class V>
class ZRDictionary {
 public:
  using Pair = ZRAssoc<K, V>;
  using Table = ZROpenHash<K, V>;
  using HashFunction = typename Table::HashFunction;

  explicit ZRDictionary(HashFunction hash, int size = 4, const ZRString& name = "ZRDictionary")
      : m_table(new Table(hash, size, name)) {}
  ZRDictionary(const ZRDictionary& other) : m_table(new Table(*other.m_table)) {}
  ZRDictionary& operator=(const ZRDictionary& other) {
    if (this != &other) *m_table = *other.m_table;
    return *this;
  }
  virtual ~ZRDictionary() { delete m_table; }

  virtual void RemoveAll() { m_table->RemoveAll(); }
  // 1 when the key was added, 0 when its value was replaced.
  virtual int Add(const K& key, const V& value) { return m_table->Add(Pair(key, value)); }
  virtual int Add(const Pair& pair) { return m_table->Add(pair); }
  virtual int AddPair(const Pair& pair) { return m_table->Add(pair); }
  virtual int SetAt(const K& key, const V& value) { return m_table->Add(Pair(key, value)); }
  // 1 when removed, 0 when absent.
  virtual int RemoveKey(const K& key) { return m_table->RemoveKey(key); }
  virtual int Remove(const K& key) { return m_table->RemoveKey(key); }
  virtual int ContainsKey(const K& key) const { return m_table->Find(key); }
  virtual int Contains(const K& key) const { return m_table->Find(key); }
  // Look-ups; a missing key raises "GetAt: InvalidKey" with the table's name.
  virtual V& GetValue(const Pair& pair) const { return m_table->GetAt(pair.key); }
  virtual V& GetAt(const K& key) const { return m_table->GetAt(key); }
  virtual const K& GetKey(const K& key) const { return m_table->GetKey(key); }
  virtual Pair& GetAssoc(const K& key) const { return m_table->GetAssoc(key); }
  virtual int GetCount() const { return m_table->GetCount(); }
  virtual int IsEmpty() const { return m_table->IsEmpty(); }
  virtual void SetName(const ZRString& name) { m_table->SetName(name); }
  virtual ZRString GetName() const { return m_table->GetName(); }
  // The value of a key; a default value is added when the key is absent.
  virtual V& operator[](const K& key) { return m_table->ValueRef(key); }
  virtual V& ValueRef(const K& key) { return m_table->ValueRef(key); }
  virtual bool operator==(const ZRDictionary& other) const { return *m_table == *other.m_table; }
  virtual bool operator!=(const ZRDictionary& other) const { return !(*this == other); }
  virtual Pair* GetSlotAt(int index) const { return m_table->GetSlotAt(index); }

  // The value of a key or null, without raising.
  V* Lookup(const K& key) const {
    Pair* p = m_table->Lookup(key);
    return p != nullptr ? &p->value : nullptr;
  }
  Table& GetTable() const { return *m_table; }

 private:
  Table* m_table;
};

template <class K, class V>
class ZRDictionaryIterator : public ZRKeyedIterator<K, V> {
  using Base = ZRKeyedIterator<K, V>;

 public:
  using Pair = ZRAssoc<K, V>;
  using ValuePredicate = std::function<bool(const V&)>;
  using PairPredicate = std::function<bool(const Pair&, V*)>;
  using KeyPredicate = std::function<bool(const K&)>;
  using ValueFunction = std::function<V(const V&)>;
  using PairFunction = std::function<V(const Pair&, V*)>;

  explicit ZRDictionaryIterator(const ZRDictionary<K, V>& dict)
      : Base(dict.GetTable(), "ZRDictionaryIterator"), m_dict(&dict) {}

  const ZRDictionary<K, V>* GetDictionary() const { return m_dict; }

  // Replaces every value by the function's result.
  void Apply(const ValueFunction& f) {
    ApplyPairs([&](Pair& p) { p.value = f(p.value); });
  }
  void Apply(const PairFunction& f) {
    ApplyPairs([&](Pair& p) { p.value = f(p, &p.value); });
  }

  // The first element (from the start) or the next one (after the current
  // position) for which the predicate holds, or whose value equals the given
  // one; 1 and positioned there, else 0.
  int FindFirst(const ValuePredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p.value); });
  }
  int FindFirst(const PairPredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p, const_cast<V*>(&p.value)); });
  }
  int FindNext(const ValuePredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p.value); });
  }
  int FindNext(const PairPredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p, const_cast<V*>(&p.value)); });
  }
  int FindFirstValue(const V& value) {
    return this->SeekFrom(true, [&](const Pair& p) { return p.value == value; });
  }
  int FindNextValue(const V& value) {
    return this->SeekFrom(false, [&](const Pair& p) { return p.value == value; });
  }

  // Removes every element for which the predicate holds; answers the number removed.
  int RemoveIf(const ValuePredicate& pred) {
    return RemovePairs([&](const Pair& p) { return pred(p.value); });
  }
  int RemoveIf(const PairPredicate& pred) {
    return RemovePairs([&](const Pair& p) { return pred(p, const_cast<V*>(&p.value)); });
  }

  // A new dictionary (hash function of the walked one, size 4, its name) with
  // the elements for which the predicate holds (Select) or does not (Reject).
  ZRDictionary<K, V> Select(const ValuePredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.value); }, true);
  }
  ZRDictionary<K, V> Select(const PairPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p, const_cast<V*>(&p.value)); }, true);
  }
  ZRDictionary<K, V> SelectKeys(const KeyPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.key); }, true);
  }
  ZRDictionary<K, V> Reject(const ValuePredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.value); }, false);
  }
  ZRDictionary<K, V> Reject(const PairPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p, const_cast<V*>(&p.value)); }, false);
  }
  ZRDictionary<K, V> RejectKeys(const KeyPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.key); }, false);
  }

  // A copy of the walked dictionary with Apply run over it.
  ZRDictionary<K, V> Collect(const ValueFunction& f) const {
    ZRDictionary<K, V> copy(*m_dict);
    ZRDictionaryIterator<K, V>(copy).Apply(f);
    return copy;
  }
  ZRDictionary<K, V> Collect(const PairFunction& f) const {
    ZRDictionary<K, V> copy(*m_dict);
    ZRDictionaryIterator<K, V>(copy).Apply(f);
    return copy;
  }

 private:
  template <class F>
  void ApplyPairs(F f) {
    if (this->m_inner == nullptr) return;
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      if (Pair* p = this->CurrentOrNull()) f(*p);
    }
  }
  template <class Pred>
  int RemovePairs(Pred pred) {
    if (this->m_inner == nullptr) return 0;
    int removed = 0;
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      Pair* p = this->CurrentOrNull();
      if (p != nullptr && pred(*p)) {
        const K key = p->key;
        removed += m_dict->GetTable().RemoveKey(key);
      }
    }
    return removed;
  }
  template <class Pred>
  ZRDictionary<K, V> Filter(Pred pred, bool keep) {
    ZRDictionary<K, V> result(m_dict->GetTable().GetHashFunction(), 4, m_dict->GetName());
    ApplyPairs([&](Pair& p) {
      if (static_cast<bool>(pred(p)) == keep) result.Add(p);
    });
    return result;
  }

  const ZRDictionary<K, V>* m_dict;
};
