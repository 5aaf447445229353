#pragma once
// The child iterators of the LV report data source: one per child band. The
// source makes one when its band opens (deleting the previous one of the
// band), forwards the list operations to it while the band is the current
// list and deletes it with itself. None has a base class.
//
// The cost-estimate line iterator (band 4727) serves its fields here; the
// others are frames whose rows and fields other report parts bring (their
// GetValue is virtual and answers the empty text until then).

#include <vector>

#include "items/ZRLVItem.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRLV;
class ZRLVInterface;
class ZRLVItem;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;
class ZRLVReportInterface;
class ZRParameterWithRTTI;
class ZRTreePreOrderIterator;
class ZRLvExWaehrung;

// A row of the cost bands: the cost type and its value.
struct ZRKostenIteratorRow {
  ZRKostenart* kostenart = nullptr;
  ZRExtendedNumber wert;
};

// Band 5317: the costs of an item per cost type.
class ZRKostenIterator {
 public:
  // Rows from the table of costs per cost type (null: none).
  ZRKostenIterator(ZRLVInterface* owner, const ZRLVKostenTable* costTable, ZRLVItem* item);
  ZRKostenIterator(const ZRKostenIterator&) = delete;
  ZRKostenIterator& operator=(const ZRKostenIterator&) = delete;
  virtual ~ZRKostenIterator();
  virtual ZRString GetValue(const ZRString& /*picture*/) { return ZRString(); }
  virtual void Next() { ++m_index; }
  // The cost type of the current row; range error 2094 off the rows.
  virtual ZRKostenart* GetKostenart();
  virtual ZRNumber GetNumValue() { return ZRNumber(); }
  virtual void Reset() { m_index = 0; }
  virtual int IsDone() { return m_index < 0 || m_index >= m_rows.GetSize() ? 1 : 0; }
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  int GetRowCount() const { return m_rows.GetSize(); }
  unsigned GetFieldId() const { return m_fieldId; }

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  ZRPtrArray<ZRKostenIteratorRow*> m_rows;
  ZRPtrArray<ZRKostenIteratorRow*> m_secondRows;
  int m_index = 0;
  unsigned m_fieldId = 0;
  ZRPtrArray<ZRParameterWithRTTI*>* m_parameters = nullptr;
};

// Band 5539: the cost-estimate quantities of an item per cost type.
class ZRKASMengenIterator {
 public:
  ZRKASMengenIterator(ZRLVInterface* owner, const ZRLVKostenTable* quantityTable, ZRLVItem* item);
  ZRKASMengenIterator(const ZRKASMengenIterator&) = delete;
  ZRKASMengenIterator& operator=(const ZRKASMengenIterator&) = delete;
  virtual ~ZRKASMengenIterator();
  virtual ZRString GetValue(const ZRString& /*picture*/) { return ZRString(); }
  virtual ZRKostenart* GetKostenart();
  virtual ZRNumber GetNumValue() { return ZRNumber(); }
  virtual void Next() { ++m_index; }
  virtual void Reset() { m_index = 0; }
  virtual int IsDone() { return m_index < 0 || m_index >= m_rows.GetSize() ? 1 : 0; }
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  int GetRowCount() const { return m_rows.GetSize(); }

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  ZRPtrArray<ZRKostenIteratorRow*> m_rows;
  int m_index = 0;
  unsigned m_fieldId = 0;
  ZRPtrArray<ZRParameterWithRTTI*>* m_parameters = nullptr;
};

// Band 4727: the lines of a cost-estimate tree in pre-order, the root left out.
class ZRKostenAnsatzIterator {
 public:
  ZRKostenAnsatzIterator(ZRLVKostenAnsatzItem* root, ZRLVInterface* owner);
  ZRKostenAnsatzIterator(const ZRKostenAnsatzIterator&) = delete;
  ZRKostenAnsatzIterator& operator=(const ZRKostenAnsatzIterator&) = delete;
  virtual ~ZRKostenAnsatzIterator();
  // The text of the current field of the current line.
  virtual ZRString GetValue(const ZRString& picture);
  virtual void Next();
  virtual ZRLVKostenAnsatzItem* GetKostenAnsatz();
  // The current field as a number.
  virtual ZRNumber GetNumValue();
  virtual void Reset();
  virtual int IsDone();
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  unsigned GetFieldId() const { return m_fieldId; }

 private:
  ZRString FieldText(ZRLVKostenAnsatzItem* line, const ZRString& picture, bool numberForm);

  ZRLVKostenAnsatzItem* m_root;
  ZRTreePreOrderIterator* m_walk = nullptr;
  ZRPtrArray<ZRParameterWithRTTI*>* m_parameters = nullptr;
  ZRLV* m_lv;
  unsigned m_fieldId = 0;
};

// The shape of the other child iterators: a row index over rows of their own.
class ZRLVReportListFrame {
 public:
  ZRLVReportListFrame(ZRLVInterface* owner, ZRLVItem* item) : m_owner(owner), m_item(item) {}
  ZRLVReportListFrame(const ZRLVReportListFrame&) = delete;
  ZRLVReportListFrame& operator=(const ZRLVReportListFrame&) = delete;
  virtual ~ZRLVReportListFrame() = default;
  virtual ZRString GetValue(const ZRString& /*picture*/) { return ZRString(); }
  virtual void Next() { ++m_index; }
  virtual void Reset() { m_index = 0; }
  virtual int IsDone() { return m_index < 0 || m_index >= m_count ? 1 : 0; }
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>*) {
    m_fieldId = id;
    return 1;
  }
  int GetRowCount() const { return m_count; }
  int GetRowIndex() const { return m_index; }
  unsigned GetFieldId() const { return m_fieldId; }

 protected:
  unsigned m_fieldId = 0;
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  int m_count = 0;
  int m_index = 0;
};

// Band 10901: the constructions of a service item (10902 key, 10903 name).
class ZRSFPMSIterator : public ZRLVReportListFrame {
 public:
  ZRSFPMSIterator(ZRLVInterface* owner, ZRLVItem* item);
  ZRString GetValue(const ZRString& picture) override;
};

// Band 10897: the expansion stages of the LV with the item's status per stage
// (10898 key, 10899 name, 10900 "1"/"0").
class ZRSFAttributIterator : public ZRLVReportListFrame {
 public:
  ZRSFAttributIterator(ZRLVInterface* owner, ZRLVItem* item);
  ZRString GetValue(const ZRString& picture) override;

 private:
  ZRLV* StageLV() const;
};

// Band 10886: the SF cost elements of an item.
class ZRSFKostenElementeIterator : public ZRLVReportListFrame {
 public:
  ZRSFKostenElementeIterator(ZRLVInterface* owner, ZRLVReportInterface* source, ZRLVItem* item)
      : ZRLVReportListFrame(owner, item), m_source(source) {}
  // The cost-estimate line of the current element (its tree's root for band
  // 4727), null without one.
  virtual ZRLVLeistungsItem* GetCurrentElement() { return nullptr; }

 protected:
  ZRLVReportInterface* m_source;
};

// Band 15512: the basis data of a position.
class ZRLVBDIterator : public ZRLVReportListFrame {
 public:
  using ZRLVReportListFrame::ZRLVReportListFrame;
};

// Band 18596: the currency rows of the item.
class ZRLVCurrencyIterator : public ZRLVReportListFrame {
 public:
  ZRLVCurrencyIterator(ZRLVInterface* owner, ZRLvExWaehrung* extraction)
      : ZRLVReportListFrame(owner, nullptr), m_extraction(extraction) {}
  // The currency row in hand (null without one).
  virtual void* GetCurrentItem() { return nullptr; }

 protected:
  ZRLvExWaehrung* m_extraction;
};

// Band 18603: the currency rows of the cost estimate of a currency row.
class ZRLVCurrencyKASIterator : public ZRLVReportListFrame {
 public:
  ZRLVCurrencyKASIterator(ZRLVInterface* owner, void* currencyRow)
      : ZRLVReportListFrame(owner, nullptr), m_currencyRow(currencyRow) {}

 protected:
  void* m_currencyRow;
};

// Bands 9023 / 9083: the GLD systems of an item and the groups it is in.
class ZRGLDSysIterator {
 public:
  ZRGLDSysIterator(ZRLVInterface* owner, ZRLVItem* item) : m_owner(owner), m_item(item) {}
  ZRGLDSysIterator(const ZRGLDSysIterator&) = delete;
  ZRGLDSysIterator& operator=(const ZRGLDSysIterator&) = delete;
  virtual ~ZRGLDSysIterator() = default;
  virtual ZRString GetValue(const ZRString& /*picture*/) { return ZRString(); }
  // Next group of the current system.
  virtual void Next() { ++m_groupCursor; }
  virtual void Reset() { m_groupCursor = 0; }
  // Done with the groups of the current system.
  virtual int IsDone() { return m_groupCursor >= GroupCount() ? 1 : 0; }
  virtual void GotoParent(unsigned id) { m_fieldId = id; }
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>*) {
    m_fieldId = id;
    return 1;
  }
  // The systems and the groups of the current system (none in the frame).
  virtual int SystemCount() { return 0; }
  virtual int GroupCount() { return 0; }
  virtual bool HasGroupList() { return GroupCount() > 0; }
  void NextSystem() { ++m_systemCursor; }
  ZRLVItem* GetItem() const { return m_item; }
  int GetSystemCursor() const { return m_systemCursor; }
  int GetGroupCursor() const { return m_groupCursor; }
  unsigned GetFieldId() const { return m_fieldId; }

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  int m_systemCursor = 0;
  int m_groupCursor = 0;
  unsigned m_fieldId = 0;
};
