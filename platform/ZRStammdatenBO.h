#pragma once
// Business objects of the project's master data, as far as the model looks
// at them: a master-data business object tells the class of the records it
// holds (units, cost types, ...), a currency whether it is active.

#include "platform/ZRBO.h"

class ZRStammdatenBO : public ZRBO {
 public:
  explicit ZRStammdatenBO(const ZRRuntimeClass* recordClass = nullptr) : m_recordClass(recordClass) {}
  // The runtime class of the master-data records, null when unknown.
  virtual const ZRRuntimeClass* GetStammdatenClass() const { return m_recordClass; }
  void SetStammdatenClass(const ZRRuntimeClass* rc) { m_recordClass = rc; }

 private:
  const ZRRuntimeClass* m_recordClass;
};

class ZRWaehrung : public ZRBO {
 public:
  virtual int IsActive() const { return m_active; }
  void SetActive(int active) { m_active = active != 0 ? 1 : 0; }

 private:
  int m_active = 0;
};
