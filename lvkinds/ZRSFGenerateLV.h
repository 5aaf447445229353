#pragma once
// ZRSFGenerateLV: generates an LV (typically an SF LV) as a copy of a source
// LV and prepares it for use, or in update mode refreshes the LV quantities
// of an existing target LV from a newly generated copy. The copy is a plain
// LV copy, a copy along the evaluation tree of the source's current
// previous-value LV, or a copy along the source's active GLD. Positions that
// take their values from previous values then get copies of those values,
// every position's VA quantity becomes its LV quantity, and on request the
// cost estimates are flattened for an order and the unit prices fixed.
//
// The caller fills the object, holds one reference of the new LV for Run
// and calls Run; Run lets go of that reference at its end (in create mode
// the project keeps the LV). The object owns nothing.

#include "lv/ZRLV.h"
#include "support/ZRString.h"

class ZRLVCopyParam;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;

class ZRSFGenerateLV {
 public:
  ZRSFGenerateLV() = default;
  ZRSFGenerateLV(const ZRSFGenerateLV&) = default;
  ZRSFGenerateLV& operator=(const ZRSFGenerateLV&) = default;
  virtual ~ZRSFGenerateLV() = default;

  void SetLV(ZRLV* lv) { m_lv = lv; }
  void SetNewLVPtr(ZRLV* lv) { m_newLv = lv; }
  void SetTargetLV(ZRLV* lv) { m_targetLv = lv; }
  void SetNewLVName(const ZRString& name) { m_newLvName = name; }
  // 3: the new LV's cost estimates are prepared for an order.
  void SetNewLVType(int type) { m_newLvType = type; }
  // Not 0: copy along the evaluation tree of the source's current previous-value LV.
  void SetVWGld(int on) { m_vwGld = on; }
  // Not 0: copy along the source's active GLD.
  void SetGldGliederung(int on) { m_gldGliederung = on; }
  void SetUpdate(bool on) { m_update = on; }
  void SetCopyParamPtr(ZRLVCopyParam* param) { m_copyParam = param; }

  // The whole generation: 1 when the copy was made (and, in create mode,
  // saved), 0 when it failed; on failure in create mode the new LV has left
  // the project again. The new LV's reference is let go of in either case.
  int Run();

 protected:
  // A copy along the evaluation tree of `vorwertLv` over `source`; 1.
  int CopyLv(ZRLV* newLv, ZRLV* source, ZRLV* vorwertLv, ZRLVCopyParam* param);
  // A copy along the source's active GLD with an OZ structure of its group
  // levels; 0 when the source has no active GLD.
  int CopyLvInGld(ZRLV* newLv, ZRLV* source, ZRLVCopyParam* param);
  // Positions of the subtree that take their values from a previous value
  // get copies of those values; other previous-value links are removed.
  // 0 when a child of a previous value could not be placed in the LV.
  int ReplaceVW(ZRLV* lv, ZRLVLeistungsItem* start);
  // With the copy parameters' switch and outside update mode: every position
  // of the new LV gets its contract-currency unit price as fixed price.
  void EPFestschreiben();
  // Flattens a cost-estimate tree for an order: the lines with a value stay
  // (sub lines in place of their main line), each with the source LV's award
  // factor of its cost type; the others go.
  void ChangeKostTreeForAuftrag(ZRLVKostenAnsatzItem* root);
  // Positions of the target LV whose OZ occurs in the new LV take that
  // position's LV quantity; then 5129 for the target. Nothing when the
  // target may not be changed.
  void UpdateMengen();

 private:
  ZRLV* m_lv = nullptr;
  ZRLV* m_newLv = nullptr;
  ZRLV* m_targetLv = nullptr;
  ZRString m_newLvName;
  int m_newLvType = 0;
  int m_vwGld = 0;
  int m_gldGliederung = 0;
  bool m_update = false;
  ZRLVCopyParam* m_copyParam = nullptr;
};
