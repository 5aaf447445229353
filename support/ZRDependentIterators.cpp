/*
 * Passes a collection's change notices on to the iterators registered with it and keeps that
 * registration list. The notices share one loop over the list, while Register, Unregister and
 * Clear keep m_count in step with the list's entries.
 */
#include "support/ZRDependentIterators.h"

template <class F>
void ZRDependentIterators::ForEach(F f) {
  for (int i = 0; i < m_count; ++i) {
    ZRIterator* it = m_list.ElementAt(i);
    if (it) f(it);
  }
}

void ZRDependentIterators::RemovedAt(int index) {
  ForEach([index](ZRIterator* it) { it->OnRemovedAt(index); });
}

void ZRDependentIterators::InsertedAt(int index) {
  ForEach([index](ZRIterator* it) { it->OnInsertedAt(index); });
}

void ZRDependentIterators::AllRemoved() {
  ForEach([](ZRIterator* it) { it->OnAllRemoved(); });
}

void ZRDependentIterators::Destroyed() {
  ForEach([](ZRIterator* it) {
    it->OnDestroyed();
    // The number goes back to 0 after OnDestroyed, so the iterator still holds it while handling
    // the notice.
    it->SetRegistrationNumber(0);
  });
  Clear();
}

void ZRDependentIterators::Overwritten() {
  ForEach([](ZRIterator* it) { it->OnOverwritten(); });
}

void ZRDependentIterators::Reorganised() {
  ForEach([](ZRIterator* it) { it->OnReorganised(); });
}

void ZRDependentIterators::OrderChanged() {
  ForEach([](ZRIterator* it) { it->OnOrderChanged(); });
}

void ZRDependentIterators::OrderDestroyed() {
  ForEach([](ZRIterator* it) { it->OnOrderDestroyed(); });
}

bool ZRDependentIterators::Contains(const ZRIterator* iterator) const {
  for (int i = 0; i < m_count; ++i) {
    if (m_list.ElementAt(i) == iterator) return true;
  }
  return false;
}

void ZRDependentIterators::Register(ZRIterator* iterator) {
  if (!iterator || Contains(iterator)) return;
  int number = 1;
  // The list need not be in number order, so each new candidate is checked from the front again.
  // With the numbers 2 and 1 in the list, 1 is taken, then 2, and 3 is given out.
  for (bool taken = true; taken;) {
    taken = false;
    for (int i = 0; i < m_count; ++i) {
      ZRIterator* it = m_list.ElementAt(i);
      if (it && it->GetRegistrationNumber() == number) {
        taken = true;
        ++number;
        break;
      }
    }
  }
  m_list.Add(iterator);
  iterator->SetRegistrationNumber(number);
  ++m_count;
}

void ZRDependentIterators::Unregister(ZRIterator* iterator) {
  if (!iterator) return;
  int found = -1;
  for (int i = 0; i < m_count; ++i) {
    ZRIterator* it = m_list.ElementAt(i);
    if (it == iterator) {
      found = i;
      break;
    }
  }
  // An iterator that is not in this list keeps its number, which may come from another list.
  if (found < 0) return;
  m_list.RemoveAt(found);
  --m_count;
  iterator->SetRegistrationNumber(0);
}

void ZRDependentIterators::Clear() {
  m_list.RemoveAll(0);
  m_count = 0;
}
