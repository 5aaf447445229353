#pragma once
// The report data source of an LV's field interface: it serves the report
// protocol that the outside report engine drives through the interface. The
// report data sources fill it in; until then it answers no rows.

#include "support/ZRString.h"

class ZRLVInterface;
class ZRParameterWithRTTI;
template <class T>
class ZRPtrArray;

class ZRLVReportInterface {
 public:
  explicit ZRLVReportInterface(ZRLVInterface* fields) : m_fields(fields) {}
  ZRLVReportInterface(const ZRLVReportInterface&) = delete;
  ZRLVReportInterface& operator=(const ZRLVReportInterface&) = delete;
  virtual ~ZRLVReportInterface() = default;

  ZRLVInterface* GetFieldInterface() const { return m_fields; }

  virtual void InitializeForReport() {}
  virtual void AfterGenerateReport() {}
  // The text of the current element in the picture.
  virtual ZRString GetValue(ZRString& /*text*/, const ZRString& /*picture*/) { return ZRString(); }
  virtual void SetValue(int /*value*/) {}
  virtual void Next() {}
  virtual void GotoParent(unsigned /*elementId*/) {}
  virtual int GotoChild(unsigned /*elementId*/, ZRPtrArray<ZRParameterWithRTTI*>* /*parameters*/) { return 0; }
  virtual void Reset() {}
  // No rows: done from the start.
  virtual int IsDone() { return 1; }
  virtual int GetLevel() { return 0; }

 private:
  ZRLVInterface* m_fields;
};
