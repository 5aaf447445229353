/*
 * Supplies the default reactions of an iterator to changes in its collection: insertions, removals
 * and reorganisation leave it untouched, while order changes, overwriting and destruction are
 * recorded in one state number that later decides what may be revalidated.
 */
#include "support/ZRIterator.h"

#include "support/ZRException.h"

void ZRIterator::Reset() {
  m_position = 0;
  // Assigned directly because Revalidate leaves state 8 standing; after Reset even that state is
  // gone.
  m_state = ZRIT_VALID;
  // A registered iterator keeps its number: its collection finds it by that number.
  if (m_regNumber <= 0) m_regNumber = 1;
  Revalidate();
}

void ZRIterator::Revalidate() {
  if (m_state < ZRIT_DESTROYED) m_state = ZRIT_VALID;
}

void ZRIterator::ClearDeleted() {
  if (m_state <= ZRIT_CURRENT_REMOVED) m_state = ZRIT_VALID;
}

void ZRIterator::OnRemovedAt(int) {}
void ZRIterator::OnInsertedAt(int) {}
void ZRIterator::OnAllRemoved() {}

void ZRIterator::OnDestroyed() { m_state = ZRIT_DESTROYED; }

void ZRIterator::OnOverwritten() {
  if (m_state != ZRIT_DESTROYED) m_state = ZRIT_OVERWRITTEN;
}

void ZRIterator::OnReorganised() {}

int ZRIterator::OnOrderChanged() {
  // The higher number wins: state 2 becomes 3, but 6 stays 6 although the answer is still 3.
  if (m_state <= ZRIT_ORDER_CHANGED) m_state = ZRIT_ORDER_CHANGED;
  return ZRIT_ORDER_CHANGED;
}

int ZRIterator::OnOrderDestroyed() {
  if (m_state <= ZRIT_ORDER_DESTROYED) m_state = ZRIT_ORDER_DESTROYED;
  return ZRIT_ORDER_DESTROYED;
}

void ZRIterator::RaiseError(int lower, int upper, int reason, const ZRString& method) const {
  // The position goes out as the offending index, between the caller's bounds.
  ThrowIteratorException(reason, lower, upper, m_position, m_name, method);
}

void ZRIterator::CheckCurrent(int lower, int upper, int reason) const {
  RaiseError(lower, upper, reason, "Current");
  // An override of RaiseError that returns still leaves Current unusable.
  ThrowIteratorException(reason, lower, upper, m_position, m_name, "Current");
}

void ZRIterator::SetName(const ZRString& name) { m_name = name; }

ZRString ZRIterator::GetName() const { return m_name; }
