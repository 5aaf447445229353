#pragma once
// Two row objects the grids put over a GLD.
//
// ZRGLDLEMeldungsItem: the performance report of one GLD group of an LV. It
// reports how much of the group's work is done, as a percentage and as an
// absolute quantity in the group's unit, and spreads a percentage the user
// enters onto the LV positions of the group: the new performance quantity of
// each position goes into a hash that the caller applies.
//
// ZRGLDAufteilungsItem: a split row, one LV position in one GLD group: the
// position's share in the group, in percent or as an absolute quantity.
// Type 0 is the editable row of a group, type 1 the position's own row
// (its total quantity, not editable), type 2 a row that only shows.
//
// The getters answer the grids' field state: 1 no value, 2 value, 4 text
// value, 8 value that cannot be edited.

#include "platform/ZRInterface.h"
#include "platform/ZRModelObject.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRGLDGroupItem;
class ZRGLDPosItem;
class ZRGLDTree;
class ZRLV;
class ZRLVLeistungsItem;
class ZRLVPosItem;

class ZRGLDLEMeldungsItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRGLDLEMeldungsItem)

 public:
  // The new performance quantity per LV position.
  using QuantityHash = ZRSmallHash<ZRLVLeistungsItem*, ZRNumber>;

  ZRGLDLEMeldungsItem() = default;
  // Owns neither.
  ZRGLDLEMeldungsItem(ZRGLDGroupItem* group, ZRLV* lv) : m_lv(lv), m_group(group) {}

  ZRLV* GetLV() const { return m_lv; }
  ZRGLDGroupItem* GetGroup() const { return m_group; }

  int GetKey(ZRString& key) const;
  int GetUnit(ZRString& unit) const;
  int GetKurztext(ZRString& text) const;
  // The group's performance percentage, new and old (the number stays as it
  // was without group).
  int GetLEMengeProz(ZRNumber& percent) const;
  int GetLEMengeOldProz(ZRNumber& percent) const;
  // The group's total quantity in its unit: the VA quantities of its counted
  // positions, converted and shared.
  ZRNumber GetMaxLEMengeAbs() const;
  // The performance percentage the positions of a group report.
  static ZRNumber GetLEMengeProz(ZRGLDGroupItem* group);
  // The maximum times the group's new (old) percentage / 100.
  int GetLEMengeAbs(ZRNumber& quantity) const;
  int GetLEMengeOldAbs(ZRNumber& quantity) const;
  // Refused (1) for an empty value, below 0 or above 100 (above the maximum);
  // else 0, the group takes the percentage and each position below it its
  // new performance quantity in the hash (may be null).
  CheckDataType SetLEMengeProz(const ZRNumber& percent, QuantityHash* hash);
  CheckDataType SetLEMengeAbs(const ZRNumber& quantity, QuantityHash* hash);
  // The share of the EKT of each position not subject to reporting that its
  // sub-items carry.
  void CalcLEMengeIntNichtMeldepflichtig(QuantityHash* hash);
  // The position's leaf among the group's children (for an internal
  // position among the children of the group's holder leaves).
  static ZRGLDPosItem* FindGldPos(ZRLVPosItem* position, ZRGLDGroupItem* group);

 private:
  // The part of the position that is done: per group it has a leaf in, the
  // leaf's share times the group's new percentage (through the reverse
  // dictionary, not a search of each group's children).
  static double DonePart(ZRGLDTree* tree, ZRLVPosItem* position);
  ZRNumber AbsOf(const ZRNumber& percent) const;

  ZRLV* m_lv = nullptr;
  ZRGLDGroupItem* m_group = nullptr;
};

class ZRGLDAufteilungsItem : public ZRModelObject {
  ZR_DECLARE_DYNCREATE(ZRGLDAufteilungsItem)

 public:
  enum SplitItemType : int { SPLIT_GROUP = 0, SPLIT_POSITION = 1, SPLIT_SHOW = 2 };

  ZRGLDAufteilungsItem() = default;
  // Finds the position's last leaf in the group.
  ZRGLDAufteilungsItem(ZRGLDGroupItem* group, ZRLVPosItem* position, SplitItemType type);

  ZRGLDGroupItem* GetGroup() const { return m_group; }
  ZRGLDPosItem* GetLeaf() const { return m_leaf; }
  ZRLVPosItem* GetLVPosItem() const { return m_position; }
  SplitItemType GetType() const { return m_type; }

  int GetAnteil(ZRNumber& share) const;
  CheckDataType SetAnteil(const ZRNumber& share);
  int GetAbsAnteil(ZRNumber& quantity) const;
  CheckDataType SetAbsAnteil(const ZRNumber& quantity);
  int GetKey(ZRString& key) const;
  int GetUnit(ZRString& unit) const;
  int GetKurztext(ZRString& text) const;

 private:
  // The position's total quantity by its LV's quantity type (empty for
  // other types).
  ZRNumber TotalQuantity() const;

  ZRGLDGroupItem* m_group = nullptr;
  ZRGLDPosItem* m_leaf = nullptr;
  ZRLVPosItem* m_position = nullptr;
  SplitItemType m_type = SPLIT_GROUP;
};
