#pragma once
// ZRSet: a set over one owned ZROpenHash whose value byte is always 1. The
// model constructs it with the hash function of the element type, size 4 and
// the name "ZRSet". ZRSetIterator walks it in slot order.

#include <functional>

#include "support/ZROpenHash.h"

template <class T>
class ZRSet {
 public:
  using Table = ZROpenHash<T, unsigned char>;
  using Pair = ZRAssoc<T, unsigned char>;
  using HashFunction = typename Table::HashFunction;

  explicit ZRSet(HashFunction hash, int size = 4, const ZRString& name = "ZRSet")
      : m_table(new Table(hash, size, name)) {}
  ZRSet(const ZRSet& other) : m_table(new Table(*other.m_table)) {}
  ZRSet& operator=(const ZRSet& other) {
    if (this != &other) *m_table = *other.m_table;
    return *this;
  }
  virtual ~ZRSet() { delete m_table; }

  virtual void RemoveAll() { m_table->RemoveAll(); }
  // 1 when the element is new, 0 when it was present.
  virtual int Add(const T& element) { return m_table->Add(Pair(element, 1)); }
  // 1 when removed, 0 when absent.
  virtual int Remove(const T& element) { return m_table->RemoveKey(element); }
  virtual int Contains(const T& element) const { return m_table->Find(element); }
  virtual int GetCount() const { return m_table->GetCount(); }
  virtual int IsEmpty() const { return m_table->IsEmpty(); }
  virtual void SetName(const ZRString& name) { m_table->SetName(name); }
  virtual ZRString GetName() const { return m_table->GetName(); }
  // The set operations do nothing when the other set is this set.
  virtual void Union(const ZRSet& other) {
    if (&other == this) return;
    for (int i = 0; i < other.m_table->GetSize(); ++i) {
      if (const Pair* p = other.m_table->GetSlotAt(i)) Add(p->key);
    }
  }
  virtual void Intersection(const ZRSet& other) {
    if (&other == this) return;
    // Removal leaves a deleted slot behind, so the slot walk is not disturbed.
    for (int i = 0; i < m_table->GetSize(); ++i) {
      const Pair* p = m_table->GetSlotAt(i);
      if (p != nullptr && !other.Contains(p->key)) {
        const T key = p->key;
        m_table->RemoveKey(key);
      }
    }
  }
  virtual void Difference(const ZRSet& other) {
    if (&other == this) return;
    for (int i = 0; i < other.m_table->GetSize(); ++i) {
      if (const Pair* p = other.m_table->GetSlotAt(i)) m_table->RemoveKey(p->key);
    }
  }
  virtual bool operator==(const ZRSet& other) const {
    if (GetCount() != other.GetCount()) return false;
    for (int i = 0; i < m_table->GetSize(); ++i) {
      const Pair* p = m_table->GetSlotAt(i);
      if (p != nullptr && !other.Contains(p->key)) return false;
    }
    return true;
  }
  virtual bool operator!=(const ZRSet& other) const { return !(*this == other); }
  virtual Pair* GetSlotAt(int index) const { return m_table->GetSlotAt(index); }

  Table& GetTable() const { return *m_table; }

 private:
  Table* m_table;
};

template <class T>
class ZRSetIterator : public ZRKeyedIterator<T, unsigned char> {
  using Base = ZRKeyedIterator<T, unsigned char>;

 public:
  using Pair = ZRAssoc<T, unsigned char>;
  using ElementPredicate = std::function<bool(const T&)>;
  using PairPredicate = std::function<bool(const Pair&, unsigned char*)>;

  explicit ZRSetIterator(const ZRSet<T>& set) : Base(set.GetTable(), "ZRSetIterator"), m_set(&set) {}

  const T& Current() const { return this->CurrentKey(); }

  int FindFirst(const ElementPredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p.key); });
  }
  int FindFirst(const PairPredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p, const_cast<unsigned char*>(&p.value)); });
  }
  int FindNext(const ElementPredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p.key); });
  }
  int FindNext(const PairPredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p, const_cast<unsigned char*>(&p.value)); });
  }

  // Removes every element for which the predicate holds; answers the number removed.
  int RemoveIf(const ElementPredicate& pred) {
    return RemoveElements([&](const Pair& p) { return pred(p.key); });
  }
  int RemoveIf(const PairPredicate& pred) {
    return RemoveElements([&](const Pair& p) { return pred(p, const_cast<unsigned char*>(&p.value)); });
  }

  // A new set (hash function of the walked one, size 4, its name) with the
  // elements for which the predicate holds (Select) or does not (Reject).
  ZRSet<T> Select(const ElementPredicate& pred) { return Filter(pred, true); }
  ZRSet<T> Reject(const ElementPredicate& pred) { return Filter(pred, false); }

 private:
  template <class Pred>
  int RemoveElements(Pred pred) {
    if (this->m_inner == nullptr) return 0;
    int removed = 0;
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      const Pair* p = this->CurrentOrNull();
      if (p != nullptr && pred(*p)) {
        const T key = p->key;
        removed += m_set->GetTable().RemoveKey(key);
      }
    }
    return removed;
  }
  ZRSet<T> Filter(const ElementPredicate& pred, bool keep) {
    ZRSet<T> result(m_set->GetTable().GetHashFunction(), 4, m_set->GetName());
    if (this->m_inner == nullptr) return result;
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      const Pair* p = this->CurrentOrNull();
      if (p != nullptr && pred(p->key) == keep) result.Add(p->key);
    }
    return result;
  }

  const ZRSet<T>* m_set;
};
