/*
 * Gives callers one virtual interface to a growable sequence, while ZRArray<T> does the storing,
 * range checking and iterator notices. A call made through ZRColl<T> reaches ZRAColl<T> and from
 * there the array, so range errors are raised by the array and carry its name. Reading the name,
 * appending, comparing and reaching the array itself are offered on ZRAColl<T> alone. Each
 * collection keeps the same array object from construction to destruction, also across assignment.
 */
#pragma once
// ZRColl<T>: the abstract interface of a sequential collection, and ZRAColl<T>,
// the collection behind it: it owns one heap ZRArray<T> and forwards every
// operation to it.

#include "support/ZRArray.h"

template <class T>
class ZRColl {
 public:
  virtual ~ZRColl() = default;
  virtual void SetSize(int n, short growthSetting = -1) = 0;
  virtual int GetLowerBound() const = 0;
  virtual int GetUpperBound() const = 0;
  virtual short GetGrowth() const = 0;
  virtual int GetSize() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsValidIndex(int index) const = 0;
  virtual void SetName(const ZRString& name) = 0;
  virtual T GetAt(int index) const = 0;
  virtual T& SetAt(int index, const T& value) = 0;
  virtual T& SetAtGrow(int index, const T& value) = 0;
  virtual int Add(const T& value) = 0;
  virtual void AddTail(const T& value) = 0;
  virtual void AddHead(const T& value) = 0;
  virtual void InsertAt(int index, const T& value) = 0;
  virtual void InsertAfter(int index, const T& value) = 0;
  virtual void RemoveAt(int index) = 0;
  virtual void RemoveBefore(int index) = 0;
  virtual void RemoveAfter(int index) = 0;
  virtual void RemoveAll() = 0;
  virtual T RemoveHead() = 0;
  virtual T RemoveTail() = 0;
  virtual T GetHead() const = 0;
  virtual T GetTail() const = 0;
  virtual T& SetHead(const T& value) = 0;
  virtual T& SetTail(const T& value) = 0;
  virtual T& ElementAt(int index) = 0;
  virtual T& operator[](int index) = 0;
  virtual const T& operator[](int index) const = 0;
};

template <class T>
class ZRAColl : public ZRColl<T> {
 public:
  // The owned array has size n and the name "ZRArray"; the name argument is
  // not passed on (set it with SetName).
  explicit ZRAColl(int n = 0, const ZRString& name = ZRString()) : m_array(new ZRArray<T>(n, "ZRArray")) {
    (void)name;
  }
  ZRAColl(const ZRAColl& other) : ZRColl<T>(), m_array(new ZRArray<T>(*other.m_array)) {}
  // Assigns into the existing array instead of replacing it, so registered iterators stay
  // registered and are told Overwritten, and the target keeps its own name.
  ZRAColl& operator=(const ZRAColl& other) {
    if (this != &other) *m_array = *other.m_array;
    return *this;
  }
  ~ZRAColl() override { delete m_array; }

  // Only grows: an n not above the upper index changes nothing. The default -1 has bit 15 set and
  // so keeps the current growth.
  void SetSize(int n, short growthSetting = -1) override { m_array->SetSize(n, growthSetting); }
  int GetLowerBound() const override { return 0; }
  int GetUpperBound() const override { return m_array->GetUpperBound(); }
  short GetGrowth() const override { return m_array->GetGrowth(); }
  int GetSize() const override { return m_array->GetSize(); }
  bool IsEmpty() const override { return m_array->IsEmpty(); }
  bool IsValidIndex(int index) const override { return m_array->IsValidIndex(index); }
  void SetName(const ZRString& name) override { m_array->SetName(name); }
  T GetAt(int index) const override { return m_array->GetAt(index); }
  T& SetAt(int index, const T& value) override { return m_array->SetAt(index, value); }
  // An index past the end extends the array: with 3 elements, index 5 makes places 3 to 5 and the
  // size becomes 6. Iterators are not told; a negative index raises 2008.
  T& SetAtGrow(int index, const T& value) override { return m_array->SetAtGrow(index, value); }
  int Add(const T& value) override { return m_array->Add(value); }
  void AddTail(const T& value) override { m_array->AddTail(value); }
  void AddHead(const T& value) override { m_array->AddHead(value); }
  // The index must name an existing element, so an empty collection raises 2009 even for 0; Add
  // and AddHead work there.
  void InsertAt(int index, const T& value) override { m_array->InsertAt(index, value); }
  void InsertAfter(int index, const T& value) override { m_array->InsertAfter(index, value); }
  void RemoveAt(int index) override { m_array->RemoveAt(index); }
  void RemoveBefore(int index) override { m_array->RemoveBefore(index); }
  void RemoveAfter(int index) override { m_array->RemoveAfter(index); }
  // The 0 lets the array swap a large pointer block for a small one; the former size it answers is
  // dropped.
  void RemoveAll() override { m_array->RemoveAll(0); }
  T RemoveHead() override { return m_array->RemoveHead(); }
  T RemoveTail() override { return m_array->RemoveTail(); }
  T GetHead() const override { return m_array->GetHead(); }
  T GetTail() const override { return m_array->GetTail(); }
  T& SetHead(const T& value) override { return m_array->SetHead(value); }
  T& SetTail(const T& value) override { return m_array->SetTail(value); }
  T& ElementAt(int index) override { return m_array->ElementAt(index); }
  T& operator[](int index) override { return m_array->ElementAt(index); }
  // The cast picks the const ElementAt, because a const collection still holds a pointer to a
  // non-const array.
  const T& operator[](int index) const override { return static_cast<const ZRArray<T>&>(*m_array).ElementAt(index); }

  virtual ZRString GetName() const { return m_array->GetName(); }
  virtual ZRAColl& Append(const ZRAColl& other) {
    m_array->Append(*other.m_array);
    return *this;
  }
  // Compares size and elements in order; name and growth do not count.
  virtual bool operator==(const ZRAColl& other) const { return *m_array == *other.m_array; }
  virtual bool operator!=(const ZRAColl& other) const { return !(*this == other); }

  // Iterators register with this array, which the collection still owns: callers must not delete
  // it.
  ZRArray<T>& GetArray() { return *m_array; }
  const ZRArray<T>& GetArray() const { return *m_array; }

 private:
  ZRArray<T>* m_array;
};
