#pragma once
// Business objects of the project's master data, as far as the model looks
// at them: a master-data business object tells the class of the records it
// holds (units, cost types, ...), a currency whether it is active.

#include <memory>
#include <vector>

#include "platform/ZRBO.h"
#include "platform/ZRMasterData.h"

class ZRDatabase;

// The records it lists are the ones added to it in this session (the host
// adds the stored ones when it opens the master data); it holds each once
// (the records are shared with the objects that refer to them). A copy starts
// without records.
class ZRStammdatenBO : public ZRBO {
 public:
  explicit ZRStammdatenBO(const ZRRuntimeClass* recordClass = nullptr) : m_recordClass(recordClass) {}
  ZRStammdatenBO(const ZRStammdatenBO& other) : ZRBO(other), m_recordClass(other.m_recordClass) {}
  ZRStammdatenBO& operator=(const ZRStammdatenBO&) = delete;
  ~ZRStammdatenBO() override {
    for (ZRStammdatum* r : m_records) r->Delete();
  }
  // The runtime class of the master-data records, null when unknown.
  virtual const ZRRuntimeClass* GetStammdatenClass() const { return m_recordClass; }
  void SetStammdatenClass(const ZRRuntimeClass* rc) { m_recordClass = rc; }

  // The master-data object of the database's project that holds records of
  // the class, null when the project keeps none.
  static ZRStammdatenBO* GetStammdatenBO(const ZRRuntimeClass* recordClass, ZRDatabase* db);
  // The records, in the order they were added (`flags` is kept for callers).
  virtual void GetStammdaten(std::vector<ZRStammdatum*>& out, int flags = 0) const;
  // Holds the record; `modify` 1 marks the object modified.
  virtual void AddStammdatum(ZRStammdatum* record, int modify = 1);

 private:
  const ZRRuntimeClass* m_recordClass;
  std::vector<ZRStammdatum*> m_records;
};

class ZRWaehrung : public ZRBO {
 public:
  virtual int IsActive() const { return m_active; }
  void SetActive(int active) { m_active = active != 0 ? 1 : 0; }

 private:
  int m_active = 0;
};
