#pragma once
// ZRDependentIterators: the iterators registered with one collection. The
// collection calls the notifications below; each is passed on to every
// registered iterator in registration-list order. The list does not own the
// iterators.

#include "support/ZRIterator.h"
#include "support/ZRSColl.h"

class ZRDependentIterators {
 public:
  ZRDependentIterators() : m_list(0) {}
  // A copy belongs to another collection: it starts with no iterators.
  ZRDependentIterators(const ZRDependentIterators&) : m_list(0) {}
  // Assignment keeps the iterators of this collection.
  ZRDependentIterators& operator=(const ZRDependentIterators&) { return *this; }
  virtual ~ZRDependentIterators() = default;

  virtual void RemovedAt(int index);
  virtual void InsertedAt(int index);
  virtual void AllRemoved();
  // Tells every iterator that the collection is going away (state 8) and then
  // forgets them all, so no later notification or unregistration reaches them
  // through this list.
  virtual void Destroyed();
  virtual void Overwritten();
  virtual void Reorganised();
  virtual void OrderChanged();
  virtual void OrderDestroyed();

  // Gives the iterator the smallest registration number from 1 on that no
  // registered iterator holds and appends it to the list. An iterator that is
  // already in the list stays as it is.
  void Register(ZRIterator* iterator);
  // Removes the entry of the iterator; its number returns to 0. The entry is
  // found by the iterator's address, so an iterator whose number was changed
  // never removes another iterator's entry.
  void Unregister(ZRIterator* iterator);
  // Forgets every iterator without telling them.
  void Clear();

  int GetCount() const { return m_count; }
  bool Contains(const ZRIterator* iterator) const;

 private:
  template <class F>
  void ForEach(F f);

  int m_count = 0;
  ZRSColl<ZRIterator*> m_list;
};
