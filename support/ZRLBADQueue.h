#pragma once
// ZRDQueue<T>: the interface of a double-ended queue. ZRLBADQueue<T>: the
// double-ended queue over a list-based array (ZRLBArray<T>); the tree iterators
// keep their path stacks in two of them. Taking from an empty queue raises a
// range error whose class text is the queue's name.

#include "support/ZRException.h"
#include "support/ZRLBArray.h"
#include "support/ZRString.h"

template <class T>
class ZRDQueue {
 public:
  virtual ~ZRDQueue() = default;
  virtual void PushFront(const T& value) = 0;
  virtual T PopFront() = 0;
  virtual T PeekFront() const = 0;
  virtual void SetFront(const T& value) = 0;
  virtual void PushBack(const T& value) = 0;
  virtual T PopBack() = 0;
  virtual T PeekBack() const = 0;
  virtual void SetBack(const T& value) = 0;
  virtual int GetCount() const = 0;
  virtual int IsEmpty() const = 0;
  virtual void Clear() = 0;
  virtual T GetAt(int index) const = 0;
  [[noreturn]] virtual void RaiseQueueError(unsigned resourceId) const = 0;
};

template <class T>
class ZRLBADQueue : public ZRDQueue<T> {
 public:
  explicit ZRLBADQueue(const ZRString& name = "ZRLBADQueue") : m_array(new ZRLBArray<T>(0, name)) {}
  // A copy owns its own array with copies of the values.
  ZRLBADQueue(const ZRLBADQueue& other) : m_array(new ZRLBArray<T>(*other.m_array)), m_count(other.m_count) {}
  ZRLBADQueue& operator=(const ZRLBADQueue& other) {
    if (this != &other) {
      *m_array = *other.m_array;
      m_count = other.m_count;
    }
    return *this;
  }
  ~ZRLBADQueue() override { delete m_array; }

  void PushFront(const T& value) override {
    m_array->AddHead(value);
    ++m_count;
  }

  // The first value, removed (2112 when empty).
  T PopFront() override {
    if (m_count <= 0) RaiseQueueError(ZRRES_QUEUE_POPFRONT_EMPTY);
    T value = m_array->GetHead();
    m_array->RemoveAt(0);
    --m_count;
    return value;
  }

  // The first value (2113 when empty).
  T PeekFront() const override {
    if (m_count <= 0) RaiseQueueError(ZRRES_QUEUE_PEEKFRONT_EMPTY);
    return m_array->GetHead();
  }

  // Assigns the first value (2128 from the array when empty).
  void SetFront(const T& value) override { m_array->SetAt(0, value); }

  void PushBack(const T& value) override {
    m_array->AddTail(value);
    ++m_count;
  }

  // The last value, removed (2114 when empty).
  T PopBack() override {
    if (m_count <= 0) RaiseQueueError(ZRRES_QUEUE_POPBACK_EMPTY);
    T value = m_array->GetTail();
    m_array->RemoveAt(m_array->GetUpperBound());
    --m_count;
    return value;
  }

  // The last value (2115 when empty).
  T PeekBack() const override {
    if (m_count <= 0) RaiseQueueError(ZRRES_QUEUE_PEEKBACK_EMPTY);
    return m_array->GetTail();
  }

  // Assigns the last value (2128 from the array, index -1, when empty).
  void SetBack(const T& value) override { m_array->SetAt(m_array->GetUpperBound(), value); }

  int GetCount() const override { return m_count; }
  int IsEmpty() const override { return m_count == 0 ? 1 : 0; }

  void Clear() override {
    m_count = 0;
    m_array->RemoveAll();
  }

  // The value at an index counted from the front (2136 outside the queue).
  T GetAt(int index) const override {
    if (!m_array->IsValidIndex(index)) {
      RaiseRangeError(0, m_array->GetUpperBound(), index, m_array->GetName(), ZRRES_QUEUE_GETAT);
    }
    return m_array->GetAt(index);
  }

  // Raises ZRRangeException with bounds 0 and 0, index 0, the queue's name as
  // class text and the resource text as method text.
  [[noreturn]] void RaiseQueueError(unsigned resourceId) const override {
    RaiseRangeError(0, 0, 0, m_array->GetName(), resourceId);
  }

  virtual int operator!=(const ZRLBADQueue& other) const { return *m_array != *other.m_array ? 1 : 0; }
  virtual int operator==(const ZRLBADQueue& other) const { return *m_array == *other.m_array ? 1 : 0; }

  const ZRString& GetName() const { return m_array->GetName(); }

 private:
  ZRLBArray<T>* m_array;
  int m_count = 0;
};
