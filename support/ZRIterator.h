#pragma once
// ZRIterator: the state model shared by every iterator of the library. An
// iterator has a position, a state that says whether and why it became invalid,
// and the notifications through which its collection tells it of changes.

#include "support/ZRString.h"

// Iterator states; the reason codes of ZRIteratorException use the same numbers.
enum ZRIteratorState : int {
  ZRIT_VALID = 0,
  ZRIT_PAST_END = 1,          // Current at a position that is not a valid index
  ZRIT_CURRENT_REMOVED = 2,   // the current element was removed
  ZRIT_ORDER_CHANGED = 3,
  ZRIT_ORDER_DESTROYED = 4,
  ZRIT_REORGANISED = 5,       // storage of a hash table was rebuilt
  ZRIT_ALL_REMOVED = 6,
  ZRIT_OVERWRITTEN = 7,
  ZRIT_DESTROYED = 8          // the collection was destroyed
};

class ZRIterator {
 public:
  ZRIterator() = default;
  explicit ZRIterator(const ZRString& name) : m_name(name) {}
  // Iterators register with their collection by address: they are not copied.
  ZRIterator(const ZRIterator&) = delete;
  ZRIterator& operator=(const ZRIterator&) = delete;
  virtual ~ZRIterator() = default;

  // Position 0, state 0, registration number 1 for an unregistered iterator
  // (a registered one keeps its number), then Revalidate.
  virtual void Reset();
  // A state below 8 becomes 0.
  virtual void Revalidate();
  // A state of 2 or below becomes 0.
  virtual void ClearDeleted();
  virtual void OnRemovedAt(int index);
  virtual void OnInsertedAt(int index);
  virtual void OnAllRemoved();
  // State 8. Iterators of a collection override it to forget the collection,
  // which is about to go away.
  virtual void OnDestroyed();
  // State 7 unless 8.
  virtual void OnOverwritten();
  virtual void OnReorganised();
  // State 3 unless above 3; answers 3.
  virtual int OnOrderChanged();
  // State 4 unless above 4; answers 4.
  virtual int OnOrderDestroyed();
  // Raises ZRIteratorException with the name as class text, the method text,
  // the bounds, the position as index and the reason (trace line written).
  [[noreturn]] virtual void RaiseError(int lower, int upper, int reason, const ZRString& method) const;
  // RaiseError with the method text "Current".
  [[noreturn]] virtual void CheckCurrent(int lower, int upper, int reason) const;
  virtual void SetName(const ZRString& name);
  virtual ZRString GetName() const;

  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  bool IsValid() const { return m_state == ZRIT_VALID; }
  int GetRegistrationNumber() const { return m_regNumber; }
  void SetRegistrationNumber(int number) { m_regNumber = number; }
  int GetPosition() const { return m_position; }
  void SetPosition(int position) { m_position = position; }

 protected:
  // The state test before Current of array-like iterators: states 1 to 8 other
  // than 5 raise with bounds 0..upper, the state as reason and "Current".
  void TestStateForCurrent(int upper) const {
    if (m_state != ZRIT_VALID && m_state != ZRIT_REORGANISED) RaiseError(0, upper, m_state, "Current");
  }

  ZRString m_name;
  int m_state = ZRIT_VALID;
  int m_regNumber = 0;  // 0 while not registered with a collection
  int m_position = 0;
};
