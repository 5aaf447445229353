#pragma once
// Cursors of the subcontractor reports. Each walks one list of a report band
// without being a report source itself: the source that owns it forwards
// GotoChild, Reset, Next, IsDone and GetValue to it.
//
// ZRNuLvRptAEIterator walks the award units of a subcontractor LV with the
// awarded bidder of each; ZRNuLvRptNTAEIterator only the awarded and partly
// awarded units, the active one first; ZRNuLvRptPosIterator the
// subcontractor positions of one award unit, or those of an LV that belong
// to no award unit. None of them owns what it lists; copies share the
// listed objects.

#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRLVNachUnternehmer;
class ZRLVNUPosition;
class ZRVergabeBieter;
class ZRVergabeEinheit;

// The text put before the name of a unit's awarded bidder: that of 12471
// (awarded) or 12470 (partly awarded) in the order phase, of 15151 outside
// it; the empty text when the unit is neither.
ZRString NuAwardStatusText(ZRLVNachUnternehmer* lv, ZRVergabeEinheit* unit);

class ZRNuLvRptAEIterator {
 public:
  explicit ZRNuLvRptAEIterator(ZRLVNachUnternehmer* lv) : m_lv(lv) {}
  ZRNuLvRptAEIterator(const ZRNuLvRptAEIterator&) = default;
  ZRNuLvRptAEIterator& operator=(const ZRNuLvRptAEIterator&) = default;
  virtual ~ZRNuLvRptAEIterator() = default;

  // The field last selected, read on the unit at the index. Past the end of
  // the list raises the range error 2094; a missing unit gives empty texts.
  // Field 21546 makes the unit the LV's active one (only when the LV may be
  // changed) and gives an empty text.
  virtual ZRString GetValue(const ZRString& picture);
  virtual void Next();
  // Index 0 and the list filled anew: every award unit in the LV's order.
  virtual void Reset();
  virtual int IsDone();
  // Stores the field id; answers 1.
  int GotoChild(unsigned id) {
    m_fieldId = id;
    return 1;
  }
  // The unit at the index, null outside the list.
  ZRVergabeEinheit* GetCurrent();
  // The awarded bidder of the unit at the index; left as it was past the end.
  void InitVergabeBieterRoot();

  ZRVergabeBieter* GetBieter() const { return m_bieter; }
  ZRLVNachUnternehmer* GetLV() const { return m_lv; }

 protected:
  ZRPtrArray<ZRVergabeEinheit*> m_units;
  int m_index = 0;
  unsigned m_fieldId = 0;
  ZRLVNachUnternehmer* m_lv;
  ZRVergabeBieter* m_bieter = nullptr;
};

// Only the awarded and partly awarded units, the active unit first.
class ZRNuLvRptNTAEIterator : public ZRNuLvRptAEIterator {
 public:
  using ZRNuLvRptAEIterator::ZRNuLvRptAEIterator;
  void Reset() override;
};

class ZRNuLvRptPosIterator {
 public:
  // The subcontractor positions of the unit (none for null).
  explicit ZRNuLvRptPosIterator(ZRVergabeEinheit* unit);
  // The subcontractor positions of the LV's item tree, in pre-order, that
  // belong to no award unit.
  explicit ZRNuLvRptPosIterator(ZRLVNachUnternehmer* lv);
  ZRNuLvRptPosIterator(const ZRNuLvRptPosIterator&) = default;
  ZRNuLvRptPosIterator& operator=(const ZRNuLvRptPosIterator&) = default;
  virtual ~ZRNuLvRptPosIterator() = default;

  virtual void Reset() {
    m_index = 0;
    m_fieldId = 0;
  }
  virtual void Next() { ++m_index; }
  // The field last selected on the position at the index (the picture is
  // not used); past the end raises the range error 2094.
  virtual ZRString GetValue(const ZRString& picture);
  virtual bool GotoChild(unsigned id) {
    m_fieldId = id;
    return true;
  }
  virtual bool IsDone() { return m_index >= m_positions.GetSize(); }

  int GetCount() const { return m_positions.GetSize(); }

 private:
  ZRPtrArray<ZRLVNUPosition*> m_positions;
  int m_index = 0;
  unsigned m_fieldId = 0;
};
