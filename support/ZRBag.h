#pragma once
// ZRBag: a multiset over one owned ZROpenHash whose value is the number of
// occurrences of the element (at least 1 for every stored element), with the
// total of occurrences kept beside it. The model constructs it with the hash
// function of the element type, size 4 and the name "ZRBag".
//
// The total always equals the sum of the counts: the bag operations (union,
// intersection, difference) and putting a pair directly keep it in step.
// A union gives an element present in both bags the larger of its two counts.

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

#include "support/ZROpenHash.h"

// The relations between two bags (A the asking bag, B the other).
enum ZRBag_Relationship : int {
  ZRBag_Subset = 0,               // every element of A is in B
  ZRBag_ProperSubset = 1,         // ... and B has more distinct elements
  ZRBag_Equal = 2,                // same elements (counts play no part)
  ZRBag_Superset = 3,             // every element of B is in A
  ZRBag_ProperSuperset = 4,       // ... and A has more distinct elements
  ZRBag_Overlap = 5,              // some element in both
  ZRBag_Difference = 6,           // some element of A not in B
  ZRBag_ReverseDifference = 7,    // some element of B not in A
  ZRBag_SymmetricDifference = 8,  // both 6 and 7
  ZRBag_Union = 9                 // always (both bags non-empty)
};

template <class T>
class ZRBag {
 public:
  using Table = ZROpenHash<T, long>;
  using Pair = ZRAssoc<T, long>;
  using HashFunction = typename Table::HashFunction;

  explicit ZRBag(HashFunction hash, int size = 4, const ZRString& name = "ZRBag")
      : m_table(new Table(hash, size, name)) {}
  ZRBag(const ZRBag& other) : m_table(new Table(*other.m_table)), m_total(other.m_total) {}
  ZRBag& operator=(const ZRBag& other) {
    if (this != &other) {
      *m_table = *other.m_table;
      m_total = other.m_total;
    }
    return *this;
  }
  virtual ~ZRBag() { delete m_table; }

  virtual void RemoveAll() {
    m_table->RemoveAll();
    m_total = 0;
  }
  // One more occurrence; answers whether the element was present before.
  virtual int Add(const T& element) {
    int present = 1;
    if (Pair* p = m_table->Lookup(element)) {
      ++p->value;
    } else {
      m_table->Add(Pair(element, 1));
      present = 0;
    }
    ++m_total;
    return present;
  }
  // One occurrence less; 0 when absent.
  virtual int Remove(const T& element) {
    Pair* p = m_table->Lookup(element);
    if (p == nullptr) return 0;
    if (p->value <= 1) {
      m_total -= p->value;
      m_table->RemoveKey(element);
    } else {
      --p->value;
      --m_total;
    }
    return 1;
  }
  // Every occurrence of the element; 0 when absent.
  virtual int RemoveAllOccurrences(const T& element) {
    Pair* p = m_table->Lookup(element);
    if (p == nullptr) return 0;
    m_total -= p->value;
    m_table->RemoveKey(element);
    return 1;
  }
  virtual int Contains(const T& element) const { return m_table->Find(element); }
  // Occurrences of the element, 0 when absent.
  virtual long GetCount(const T& element) const {
    const Pair* p = m_table->Lookup(element);
    return p != nullptr ? p->value : 0;
  }
  // Total of occurrences.
  // Total of occurrences (held in 64 bits, answered capped to the int range).
  virtual int GetTotalCount() const { return m_total > INT_MAX ? INT_MAX : static_cast<int>(m_total); }
  // Number of distinct elements.
  virtual int GetDistinctCount() const { return m_table->GetCount(); }
  virtual int IsEmpty() const { return m_table->IsEmpty(); }
  virtual void SetName(const ZRString& name) { m_table->SetName(name); }
  virtual ZRString GetName() const { return m_table->GetName(); }

  // Calls f(element, count) for every distinct element.
  template <class F>
  void ForEach(F f) const {
    for (int i = 0; i < m_table->GetSize(); ++i)
      if (const Pair* p = m_table->GetSlotAt(i)) f(p->key, static_cast<int>(p->value));
  }

  // Union (walking the other bag): an element this bag lacks is stored with
  // the other's count; one present in both gets the larger count.
  virtual void Union(const ZRBag& other) {
    if (&other == this) return;
    for (int i = 0; i < other.m_table->GetSize(); ++i) {
      const Pair* q = other.m_table->GetSlotAt(i);
      if (q == nullptr) continue;
      if (Pair* p = m_table->Lookup(q->key)) {
        if (q->value > p->value) {
          m_total += q->value - p->value;
          p->value = q->value;
        }
      } else {
        m_table->Add(*q);
        m_total += q->value;
      }
    }
  }
  // Intersection (walking this bag): an element the other lacks is removed,
  // else it keeps the smaller count.
  virtual void Intersection(const ZRBag& other) {
    if (&other == this) return;
    for (int i = 0; i < m_table->GetSize(); ++i) {
      Pair* p = m_table->GetSlotAt(i);
      if (p == nullptr) continue;
      const long b = other.GetCount(p->key);
      if (b <= 0) {
        m_total -= p->value;
        const T key = p->key;
        m_table->RemoveKey(key);
      } else if (b < p->value) {
        m_total -= p->value - b;
        p->value = b;
      }
    }
  }
  // Difference (walking the other bag): an element of both with counts a
  // (this) and b (other) keeps a - b when b < a, else it is removed.
  virtual void Difference(const ZRBag& other) {
    if (&other == this) return;
    for (int i = 0; i < other.m_table->GetSize(); ++i) {
      const Pair* q = other.m_table->GetSlotAt(i);
      if (q == nullptr) continue;
      Pair* p = m_table->Lookup(q->key);
      if (p == nullptr) continue;
      if (q->value < p->value) {
        p->value -= q->value;
        m_total -= q->value;
      } else {
        m_total -= p->value;
        m_table->RemoveKey(q->key);
      }
    }
  }
  // Same distinct elements, each with the same count.
  virtual bool operator==(const ZRBag& other) const {
    if (GetDistinctCount() != other.GetDistinctCount()) return false;
    for (int i = 0; i < m_table->GetSize(); ++i) {
      const Pair* p = m_table->GetSlotAt(i);
      if (p != nullptr && other.GetCount(p->key) != p->value) return false;
    }
    return true;
  }
  virtual bool operator!=(const ZRBag& other) const { return !(*this == other); }

  // Whether this bag (A) stands in the relation to the other (B). False when
  // B is missing or either bag is empty, and for an unknown code. Counts of
  // occurrences play no part. The flag has no effect here.
  virtual bool HasRelationship(const ZRBag* other, ZRBag_Relationship relation, int flag = 0) const {
    (void)flag;
    if (other == nullptr || IsEmpty() || other->IsEmpty()) return false;
    const int a = GetDistinctCount();
    const int b = other->GetDistinctCount();
    switch ((relation)) {
      case ZRBag_Subset: return a <= b && AllIn(*other);
      case ZRBag_ProperSubset: return a < b && AllIn(*other);
      case ZRBag_Equal: return a == b && AllIn(*other);
      case ZRBag_Superset: return a >= b && other->AllIn(*this);
      case ZRBag_ProperSuperset: return a > b && other->AllIn(*this);
      case ZRBag_Overlap:
        if (other == this) return true;
        return a <= b ? SomeIn(*other) : other->SomeIn(*this);
      case ZRBag_Difference: return other != this && !AllIn(*other);
      case ZRBag_ReverseDifference: return other != this && !other->AllIn(*this);
      case ZRBag_SymmetricDifference: return other != this && !AllIn(*other) && !other->AllIn(*this);
      case ZRBag_Union: return true;
      default: return false;
    }
  }
  bool HasRelationship(const ZRBag& other, ZRBag_Relationship relation, int flag = 0) const {
    return HasRelationship(&other, relation, flag);
  }

  // The bag that the relation yields, or null when B is missing, the code is
  // unknown or the relation does not hold. The caller owns the result.
  // 3, 4 and 7 are 0, 1 and 6 with the bags exchanged; 0 to 2 give a copy of
  // A, 5 the intersection, 6 the difference, 8 the symmetric difference and
  // 9 the union.
  virtual ZRBag* Relation(const ZRBag* other, ZRBag_Relationship relation, int flag = 0) const {
    int code = (relation);
    if (other == nullptr || code < 0 || code > 9) return nullptr;
    const ZRBag* first = this;
    const ZRBag* second = other;
    if (code == ZRBag_Superset || code == ZRBag_ProperSuperset || code == ZRBag_ReverseDifference) {
      std::swap(first, second);
      code = code == ZRBag_Superset ? ZRBag_Subset : code == ZRBag_ProperSuperset ? ZRBag_ProperSubset : ZRBag_Difference;
    }
    if (!first->HasRelationship(second, static_cast<ZRBag_Relationship>(code), flag)) return nullptr;
    if (code == ZRBag_SymmetricDifference) {
      std::unique_ptr<ZRBag> left(first->Relation(second, ZRBag_Difference, flag));
      std::unique_ptr<ZRBag> right(second->Relation(first, ZRBag_Difference, flag));
      if (!left) return right.release();
      if (right) left->Union(*right);
      return left.release();
    }
    std::unique_ptr<ZRBag> result(new ZRBag(*first));
    if (code == ZRBag_Overlap) result->Intersection(*second);
    if (code == ZRBag_Difference) result->Difference(*second);
    if (code == ZRBag_Union) result->Union(*second);
    return result.release();
  }
  ZRBag* Relation(const ZRBag& other, ZRBag_Relationship relation, int flag = 0) const {
    return Relation(&other, relation, flag);
  }

  virtual Pair* GetSlotAt(int index) const { return m_table->GetSlotAt(index); }
  virtual Pair* GetAssocAt(int index) const { return m_table->GetSlotAt(index); }
  // Stores the element with the count as given, keeping the total in step.
  // A count below 1 removes the element (a stored element has at least 1).
  virtual void PutPair(const Pair& pair) {
    Pair* p = m_table->Lookup(pair.key);
    const long old = p != nullptr ? p->value : 0;
    if (pair.value < 1) {
      if (p != nullptr) m_table->RemoveKey(pair.key);
      m_total -= old;
      return;
    }
    if (p != nullptr) {
      p->value = pair.value;
    } else {
      m_table->Add(pair);
    }
    m_total += pair.value - old;
  }
  void PutPair(const T& element, long count) { PutPair(Pair(element, count)); }
  // The stored pair of an element; a missing element raises "GetAt: InvalidKey".
  virtual Pair& GetAssoc(const T& element) const { return m_table->GetAssoc(element); }

  // Total of occurrences (the number of elements with repeats counted).
  int GetNumElements() const { return GetTotalCount(); }
  Table& GetTable() const { return *m_table; }

 private:
  // Every element of this bag is in the other.
  bool AllIn(const ZRBag& other) const {
    for (int i = 0; i < m_table->GetSize(); ++i) {
      const Pair* p = m_table->GetSlotAt(i);
      if (p != nullptr && !other.Contains(p->key)) return false;
    }
    return true;
  }
  // Some element of this bag is in the other.
  bool SomeIn(const ZRBag& other) const {
    for (int i = 0; i < m_table->GetSize(); ++i) {
      const Pair* p = m_table->GetSlotAt(i);
      if (p != nullptr && other.Contains(p->key)) return true;
    }
    return false;
  }

  Table* m_table;
  long m_total = 0;
};

template <class T>
class ZRBagIterator : public ZRKeyedIterator<T, long> {
  using Base = ZRKeyedIterator<T, long>;

 public:
  using Pair = ZRAssoc<T, long>;
  using ElementPredicate = std::function<bool(const T&)>;
  using PairPredicate = std::function<bool(const Pair&, long*)>;

  explicit ZRBagIterator(const ZRBag<T>& bag) : Base(bag.GetTable(), "ZRBagIterator"), m_bag(&bag) {}

  using ElementFunction = std::function<long(const T&)>;
  using PairFunction = std::function<long(const Pair&, long*)>;

  const T& Current() const { return this->CurrentKey(); }
  // Occurrences of the current element.
  long CurrentCount() const { return this->CurrentValue(); }

  // Replaces every count by the function's result, keeping the bag's total in
  // step; a result below 1 removes the element.
  void Apply(const ElementFunction& f) {
    ApplyCounts([&](const Pair& p) { return f(p.key); });
  }
  void Apply(const PairFunction& f) {
    ApplyCounts([&](const Pair& p) { return f(p, const_cast<long*>(&p.value)); });
  }

  int FindFirst(const ElementPredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p.key); });
  }
  int FindFirst(const PairPredicate& pred) {
    return this->SeekFrom(true, [&](const Pair& p) { return pred(p, const_cast<long*>(&p.value)); });
  }
  int FindNext(const ElementPredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p.key); });
  }
  int FindNext(const PairPredicate& pred) {
    return this->SeekFrom(false, [&](const Pair& p) { return pred(p, const_cast<long*>(&p.value)); });
  }

  // Removes every element for which the predicate holds; answers the number
  // of occurrences removed.
  int RemoveIf(const ElementPredicate& pred) {
    return RemoveElements([&](const Pair& p) { return pred(p.key); });
  }
  int RemoveIf(const PairPredicate& pred) {
    return RemoveElements([&](const Pair& p) { return pred(p, const_cast<long*>(&p.value)); });
  }

  // A new bag (hash function of the walked one, size 4, its name) with the
  // elements, and their counts, for which the predicate holds (Select) or
  // does not (Reject).
  ZRBag<T> Select(const ElementPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.key); }, true);
  }
  ZRBag<T> Select(const PairPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p, const_cast<long*>(&p.value)); }, true);
  }
  ZRBag<T> Reject(const ElementPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p.key); }, false);
  }
  ZRBag<T> Reject(const PairPredicate& pred) {
    return Filter([&](const Pair& p) { return pred(p, const_cast<long*>(&p.value)); }, false);
  }

 private:
  template <class F>
  void ApplyCounts(F f) {
    if (this->m_inner == nullptr) return;
    ZRBag<T>* bag = const_cast<ZRBag<T>*>(m_bag);
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      const Pair* p = this->CurrentOrNull();
      if (p == nullptr) continue;
      const T key = p->key;
      const long count = f(*p);
      bag->PutPair(key, count);
    }
  }
  template <class Pred>
  int RemoveElements(Pred pred) {
    if (this->m_inner == nullptr) return 0;
    int removed = 0;
    ZRBag<T>* bag = const_cast<ZRBag<T>*>(m_bag);
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      const Pair* p = this->CurrentOrNull();
      if (p != nullptr && pred(*p)) {
        const T key = p->key;
        removed += static_cast<int>(p->value);
        bag->RemoveAllOccurrences(key);
      }
    }
    return removed;
  }
  template <class Pred>
  ZRBag<T> Filter(Pred pred, bool keep) {
    ZRBag<T> result(m_bag->GetTable().GetHashFunction(), 4, m_bag->GetName());
    if (this->m_inner == nullptr) return result;
    for (this->m_inner->First(); !this->m_inner->IsDone(); this->m_inner->Next()) {
      const Pair* p = this->CurrentOrNull();
      if (p != nullptr && static_cast<bool>(pred(*p)) == keep) result.PutPair(*p);
    }
    return result;
  }

  const ZRBag<T>* m_bag;
};
