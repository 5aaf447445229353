#pragma once
// The framework's data interface of grids, reports and filters: values by row
// and numeric field id. A row (ZRRowId) is an object and a key; the typed
// GetFieldValue answers a status (1 no value, 2 own, 4 taken from elsewhere,
// 8 computed, 16 unmarked default, 32 computed and shown in brackets),
// SetFieldValue a CheckDataType (0 accepted, 1 and 2 refused).
//
// The base answers nothing of its own: every read gives status 1 with the
// output as the caller handed it, every write changes nothing. Its text write
// answers non-zero ("go on"); a test can make it refuse with 0, which ends a
// derived interface's text write before anything is done.

#include <cstdint>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRModelObject;
class ZRRefObjectDescription;
class ZRParameterWithRTTI;
template <class T>
class ZRPtrArray;

// The row of a field access: its object (may be null) and its key. The key is
// wide enough to carry an object of the row's own (a breakdown leaf).
class ZRRowId {
 public:
  ZRRowId() = default;
  explicit ZRRowId(ZRModelObject* object, std::uintptr_t key = 0) : m_object(object), m_key(key) {}
  ZRRowId(ZRModelObject* object, const void* keyObject)
      : m_object(object), m_key(reinterpret_cast<std::uintptr_t>(keyObject)) {}

  ZRModelObject* GetObject() const { return m_object; }
  void SetObject(ZRModelObject* object) { m_object = object; }
  std::uintptr_t GetKey() const { return m_key; }
  void SetKey(std::uintptr_t key) { m_key = key; }
  bool operator==(const ZRRowId& other) const { return m_object == other.m_object && m_key == other.m_key; }

 private:
  ZRModelObject* m_object = nullptr;
  std::uintptr_t m_key = 0;
};

// The answers of validating setters.
using CheckDataType = int;

class ZRInterface {
 public:
  ZRInterface() = default;
  ZRInterface(const ZRInterface&) = delete;
  ZRInterface& operator=(const ZRInterface&) = delete;
  virtual ~ZRInterface() = default;

  // Typed reads: status 1, the output left as it is.
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRModelObject*& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber& out);
  virtual int GetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString& out);
  // Typed writes: nothing changes; 0, the text write the settable answer.
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRModelObject* value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaCurrencyNumber value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRCurrencyNumber value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRDate value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRFormulaNumber value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRNumber value);
  virtual CheckDataType SetFieldValue(const ZRRowId& row, unsigned fieldId, ZRString value);

  virtual unsigned GetInterfaceId() { return 0; }
  virtual ZRModelObject* GetBO() { return nullptr; }
  virtual ZRRefObjectDescription* GetRefObjectDescription() { return nullptr; }

  // The report protocol the outside report engine drives (neutral here).
  virtual void InitializeForReport() {}
  virtual void AfterGenerateReport() {}
  virtual ZRString GetValue(ZRString& /*text*/, const ZRString& /*picture*/) { return ZRString(); }
  virtual void SetValue(int /*value*/) {}
  virtual void Next() {}
  virtual void GotoParent(unsigned /*elementId*/) {}
  virtual int GotoChild(unsigned /*elementId*/, ZRPtrArray<ZRParameterWithRTTI*>* /*parameters*/) { return 0; }
  virtual void Reset() {}
  virtual int IsDone() { return 1; }
  virtual int GetLevel() { return 0; }

  // The answer of the base's text write (non-zero: go on; 0: refused).
  void SetBaseTextWriteAnswer(CheckDataType answer) { m_baseTextWriteAnswer = answer; }

 protected:
  // The report cursors of a data source: the element last given to GotoChild
  // or GotoParent, the list last entered, and the row index in that list.
  unsigned m_currentElement = 0;
  unsigned m_currentList = 0;
  int m_rowIndex = 0;

 private:
  CheckDataType m_baseTextWriteAnswer = 1;
};
