#pragma once
// The child iterators of the LV report data source: one per child band. The
// source makes one when its band opens (deleting the previous one of the
// band), forwards the list operations to it while the band is the current
// list and deletes it with itself. None has a base class.
//
// The cost-estimate line iterator (band 4727) serves its fields here; the
// others are frames whose rows and fields other report parts bring (their
// GetValue is virtual and answers the empty text until then).

#include <unordered_map>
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
class ZRLVWaehrungAuswItem;
class ZRLVBasisdatenIpd;
class ZRModelObject;
class ZRGLD;
class ZRGLDGroupItem;
class ZRGLDPosItem;

// A row of the cost bands: the cost type and its value.
struct ZRKostenartWert {
  ZRKostenart* kostenart = nullptr;
  ZRExtendedNumber wert;
};

// Band 5317: the costs of an item per cost type, one row per cost type of
// the LV's cost structure (order LVs: every cost type with a value; other
// kinds: the main cost types, with or without value). An offer LV made from
// an org LV also keeps the org item's value per main cost type.
class ZRKostenIterator {
 public:
  // Rows from the table of costs per cost type (null: none).
  ZRKostenIterator(ZRLVInterface* owner, const ZRLVKostenTable* costTable, ZRLVItem* item);
  ZRKostenIterator(const ZRKostenIterator&) = delete;
  ZRKostenIterator& operator=(const ZRKostenIterator&) = delete;
  virtual ~ZRKostenIterator();
  virtual ZRString GetValue(const ZRString& picture);
  virtual void Next() { ++m_index; }
  // The cost type of the current row; range error 2094 off the rows.
  virtual ZRKostenart* GetKostenart();
  virtual ZRNumber GetNumValue();
  virtual void Reset() { m_index = 0; }
  virtual int IsDone() { return m_index < 0 || m_index >= m_rows.GetSize() ? 1 : 0; }
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  int GetRowCount() const { return m_rows.GetSize(); }
  int GetOrgRowCount() const { return m_secondRows.GetSize(); }
  unsigned GetFieldId() const { return m_fieldId; }

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  ZRPtrArray<ZRKostenartWert*> m_rows;
  // The org rows, parallel to the rows (offer LVs with an org LV only).
  ZRPtrArray<ZRKostenartWert*> m_secondRows;
  int m_index = 0;
  unsigned m_fieldId = 0;
  ZRPtrArray<ZRParameterWithRTTI*>* m_parameters = nullptr;
};

// Band 5539: the cost-estimate quantities of an item per cost type (the rows
// of band 5317 without org rows; a main cost type without quantity gets a
// row only in an offer LV).
class ZRKASMengenIterator {
 public:
  ZRKASMengenIterator(ZRLVInterface* owner, const ZRLVKostenTable* quantityTable, ZRLVItem* item);
  ZRKASMengenIterator(const ZRKASMengenIterator&) = delete;
  ZRKASMengenIterator& operator=(const ZRKASMengenIterator&) = delete;
  virtual ~ZRKASMengenIterator();
  virtual ZRString GetValue(const ZRString& picture);
  virtual ZRKostenart* GetKostenart();
  virtual ZRNumber GetNumValue();
  virtual void Next() { ++m_index; }
  virtual void Reset() { m_index = 0; }
  virtual int IsDone() { return m_index < 0 || m_index >= m_rows.GetSize() ? 1 : 0; }
  virtual void GotoParent(unsigned) {}
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters);

  int GetRowCount() const { return m_rows.GetSize(); }

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  ZRPtrArray<ZRKostenartWert*> m_rows;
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

// Band 10886: the SF cost elements of an item: the items under the
// previous-value position the item references, and recursively under the
// previous-value positions those reference, each with its depth. Positions
// only lead further; items outside an active filter are skipped. A chain of
// references that comes back to a position already walked ends there.
class ZRSFKostenElementeIterator : public ZRLVReportListFrame {
 public:
  ZRSFKostenElementeIterator(ZRLVInterface* owner, ZRLVReportInterface* source, ZRLVItem* item);
  ZRString GetValue(const ZRString& picture) override;
  int IsDone() override { return m_index < 0 || m_index >= m_elements.GetSize() ? 1 : 0; }
  // The element at the cursor (its cost-estimate tree serves band 4727);
  // null outside the elements.
  virtual ZRLVLeistungsItem* GetCurrentElement();
  // The quantity of the element at the index: the row's quantity times the
  // element's and those of its nearest earlier elements one level up each.
  virtual ZRNumber GetElementMenge(int index);
  const ZRPtrArray<ZRLVLeistungsItem*>& GetElements() const { return m_elements; }
  int GetElementLevel(int index) const {
    return index >= 0 && index < static_cast<int>(m_levels.size()) ? m_levels[static_cast<std::size_t>(index)] : 0;
  }

 protected:
  virtual void CollectKostenElemente(ZRLVLeistungsItem* item, int level);
  // Costs per unit with surcharges of the element (9639, 10836).
  ZRNumber CostsWithSurcharges(ZRLVLeistungsItem* element);

  ZRLVReportInterface* m_source;
  ZRPtrArray<ZRLVLeistungsItem*> m_elements;
  std::vector<int> m_levels;
  // The previous-value positions walked so far (the end of a cycle).
  std::vector<ZRLVLeistungsItem*> m_visited;
};

// Band 15512: the basis-data records of a position (the position's own).
class ZRLVBDIterator : public ZRLVReportListFrame {
 public:
  ZRLVBDIterator(ZRLVInterface* owner, ZRLVItem* item);
  ZRString GetValue(const ZRString& picture) override;
  int IsDone() override { return m_index < 0 || m_index >= Count() ? 1 : 0; }

 private:
  int Count() const { return m_records ? m_records->GetSize() : 0; }
  ZRPtrArray<ZRLVBasisdatenIpd*>* m_records = nullptr;
};

// Band 18596: the currency rows of the item (the rows of the report's
// currency evaluation, not owned).
class ZRLVCurrencyIterator : public ZRLVReportListFrame {
 public:
  // Builds the extraction's rows for its current item.
  ZRLVCurrencyIterator(ZRLVInterface* owner, ZRLvExWaehrung* extraction);
  ZRString GetValue(const ZRString& picture) override;
  int IsDone() override { return m_index < 0 || m_index >= Count() ? 1 : 0; }
  // The currency row at the cursor (null without one).
  virtual ZRLVWaehrungAuswItem* GetCurrentItem();

 protected:
  int Count() const { return m_rowArray ? m_rowArray->GetSize() : 0; }
  ZRLvExWaehrung* m_extraction;
  ZRPtrArray<ZRModelObject*>* m_rowArray = nullptr;
};

// Band 18603: the cost types of a currency row with the row's shares. Made
// without a currency row it lists nothing.
class ZRLVCurrencyKASIterator : public ZRLVReportListFrame {
 public:
  ZRLVCurrencyKASIterator(ZRLVInterface* owner, ZRLVWaehrungAuswItem* currencyRow);
  ZRString GetValue(const ZRString& picture) override;
  int IsDone() override { return m_index < 0 || m_index >= Count() ? 1 : 0; }

 protected:
  int Count() const { return m_kostenarten ? m_kostenarten->GetSize() : 0; }
  ZRLVWaehrungAuswItem* m_currencyRow;
  ZRPtrArray<ZRKostenart*>* m_kostenarten = nullptr;
};

// The position leaves of every GLD of an LV per LV item, read once for a
// report run: the bands 9023 / 9083 look items up here instead of asking each
// GLD tree to rebuild its own dictionary per row (that rebuild repairs the
// tree and would mark the LV modified; reading a report changes nothing).
class ZRGLDSysLeafIndex {
 public:
  struct System {
    ZRGLD* gld = nullptr;
    std::unordered_map<const ZRLVItem*, std::vector<ZRGLDPosItem*>> leaves;
    // The group each leaf counts for (its parent, or a holder leaf's parent).
    std::unordered_map<const ZRGLDPosItem*, ZRGLDGroupItem*> groups;
  };
  // The GLDs of the LV in its order, each tree walked once.
  explicit ZRGLDSysLeafIndex(ZRLV* lv);
  const std::vector<System>& GetSystems() const { return m_systems; }

 private:
  std::vector<System> m_systems;
};

// One entry of band 9023: a GLD and its leaves for the item (null when the
// GLD does not reach the item; the list belongs to the leaf index).
struct ZRGLDSysEintrag {
  ZRGLD* gld = nullptr;
  const std::vector<ZRGLDPosItem*>* leaves = nullptr;
  const ZRGLDSysLeafIndex::System* system = nullptr;
};

// Bands 9023 / 9083: the GLD systems of an item (one entry per GLD of the LV)
// and, per system, the position leaves that reference the item.
class ZRGLDSysIterator {
 public:
  // The leaf index is the report run's (not owned); without one the
  // iterator reads the GLDs itself.
  ZRGLDSysIterator(ZRLVInterface* owner, ZRLVItem* item, const ZRGLDSysLeafIndex* index = nullptr);
  ZRGLDSysIterator(const ZRGLDSysIterator&) = delete;
  ZRGLDSysIterator& operator=(const ZRGLDSysIterator&) = delete;
  virtual ~ZRGLDSysIterator();
  virtual ZRString GetValue(const ZRString& picture);
  // Next group of the current system.
  virtual void Next() { ++m_groupCursor; }
  virtual void Reset() { m_groupCursor = 0; }
  // Done with the groups of the current system.
  virtual int IsDone() { return m_groupCursor < 0 || m_groupCursor >= GroupCount() ? 1 : 0; }
  virtual void GotoParent(unsigned id) { m_fieldId = id; }
  virtual int GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>*) {
    m_fieldId = id;
    return 1;
  }
  // The systems and the leaves of the current system.
  virtual int SystemCount() { return m_entries.GetSize(); }
  virtual int GroupCount();
  virtual bool HasGroupList();
  void NextSystem() { ++m_systemCursor; }
  ZRLVItem* GetItem() const { return m_item; }
  int GetSystemCursor() const { return m_systemCursor; }
  int GetGroupCursor() const { return m_groupCursor; }
  unsigned GetFieldId() const { return m_fieldId; }
  int GetLeafCount() const { return m_leafCount; }
  const ZRPtrArray<ZRGLDSysEintrag*>& GetEntries() const { return m_entries; }
  // The share quantity of a leaf (field 9026): the share in percent of the
  // referenced item's quantity; empty when either is.
  ZRNumber GetShareQuantity(ZRGLDPosItem* leaf) const;

 protected:
  ZRLVInterface* m_owner;
  ZRLVItem* m_item;
  ZRPtrArray<ZRGLDSysEintrag*> m_entries;
  ZRLV* m_lv = nullptr;
  int m_systemCursor = 0;
  unsigned m_fieldId = 0;
  int m_leafCount = 0;
  int m_groupCursor = 0;
  // The index the iterator made itself when it was given none.
  ZRGLDSysLeafIndex* m_ownIndex = nullptr;
};
