/*
 * Works out and stores how far the groups of a breakdown structure are done, and how the quantity
 * of an LV position is split over them. The group side turns percentages into quantities and back,
 * with the shared quantities of the leaves below the group as the 100 percent mark. Setting a
 * percentage writes it to the group and then, given a hash, fills it with new quantities for the
 * positions below. The split side finds the leaf that links one position to one group and reads or
 * changes its share. Both sides hold no copies of shares or percentages: they read them from the
 * GLD nodes, so a change is seen by the next call.
 */
#include "breakdown/ZRGLDLEMeldungsItem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTreeIterator.h"

ZR_IMPLEMENT_DYNCREATE(ZRGLDLEMeldungsItem, ZRModelObject, 60050)
ZR_IMPLEMENT_DYNCREATE(ZRGLDAufteilungsItem, ZRModelObject, 60051)

namespace {

// State codes that the getters below return, while the value itself goes into their reference
// argument.
constexpr int kNoValue = 1;
constexpr int kValue = 2;
constexpr int kText = 4;
constexpr int kNotEditable = 8;

// An empty number counts as zero here, so callers can use this one test to guard a division.
bool GldReportNearZero(const ZRNumber& n) { return n.IsEmpty() || std::fabs(n.ToDouble()) < 1e-7; }

ZRLVLeistungsItem* GldReportItemOf(ZRGLDItem* leaf) {
  return leaf ? korvel::FastCast<ZRLVLeistungsItem*>(leaf->GetBOItem()) : nullptr;
}

// The position leaves below the group (the group itself excluded) that refer
// to an LV item whose owning position reports: first kind not "A", second
// kind "N" (an internal position answers through the position above it).
std::vector<ZRGLDPosItem*> GldReportCountingLeaves(ZRGLDGroupItem* group) {
  // The result follows the pre-order of the tree and takes in the leaves of subgroups. A null
  // group gives an empty list.
  std::vector<ZRGLDPosItem*> leaves;
  if (!group) return leaves;
  ZRPersTreePreOrderIterator it(group);
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* leaf = korvel::FastCast<ZRGLDPosItem*>(it.CurrentNode());
    if (!leaf || !leaf->IsLVItemReferenced()) continue;
    // The owner only decides whether the leaf counts. For an internal position the walk climbs to
    // the first position that is not internal, but the leaf collected is still the internal one,
    // with its own share.
    ZRLVLeistungsItem* owner = GldReportItemOf(leaf);
    while (owner && owner->IsLVItemInternPosition()) owner = korvel::FastCast<ZRLVLeistungsItem*>(owner->GetParentItem());
    if (!owner || owner->GetPositionsArt1() == "A" || owner->GetPositionsArt2() != "N") continue;
    leaves.push_back(leaf);
  }
  return leaves;
}

// Whether an item above the item in the LV tree is an alternative.
bool GldReportUnderAlternative(ZRLVLeistungsItem* item) {
  // Starts at the parent, so the kind of the item itself is not looked at. A null item answers
  // false.
  for (ZRLVItem* up = item ? item->GetParentItem() : nullptr; up; up = up->GetParentItem())
    if (auto* above = korvel::FastCast<ZRLVLeistungsItem*>(up); above && above->GetPositionsArt1() == "A") return true;
  return false;
}

ZRString GldReportShown(const ZRNumber& n) { return n.Output(-1, ZRNumber::TextFit, ZRNumber::AlignLeft, -1); }

// A share too large for what it splits: the user is told which leaf's row
// and column hold it and the figures as they are shown, never an infinity
// that some later sum stumbles on.
[[noreturn]] void GldRaiseShareOverflow(ZRGLDPosItem* leaf, const ZRNumber& value, const char* method) {
  ZRArithOverflowException e("ZRGLDLEMeldungsItem", method);
  ZRString of = GldReportShown(value);
  // The factor is named in the message only when it had a part in the result, so an empty factor
  // or 1 is left out.
  const ZRNumber factor = leaf->GetUmrechnungEinheit();
  if (!factor.IsEmpty() && factor != ZRNumber(1))
    of += " with the unit factor " + GldReportShown(factor) + " (column UEINHEIT)";
  e.SetDetails("of", "row " + ZRString(korvel::pid::Hex(leaf->GetObjId())) + " of table GLDSYSIT: column ANTEILPROZ holds the share " +
                         GldReportShown(leaf->GetAnteil()) + " %",
               of);
  throw e;
}

// VA x factor x share / 100, empty when one of them is.
ZRNumber GldReportShared(const ZRNumber& value, ZRGLDPosItem* leaf) {
  // With a quantity of 200, a factor of 1.5 and a share of 25 the result is 200 x 1.5 x 25 / 100 =
  // 75. An empty result means "no contribution", which GldReportAddShared skips.
  const ZRNumber factor = leaf->GetUmrechnungEinheit();
  const ZRNumber share = leaf->GetAnteil();
  if (value.IsEmpty() || factor.IsEmpty() || share.IsEmpty()) return {};
  const double shared = value.ToDouble() * factor.ToDouble() * share.ToDouble() / 100.0;
  if (!std::isfinite(shared)) GldRaiseShareOverflow(leaf, value, "GldReportShared");
  return ZRNumber(shared);
}

// sum + part, where part is the leaf's share of something.
void GldReportAddShared(double& sum, const ZRNumber& part, ZRGLDPosItem* leaf, const ZRNumber& value) {
  if (part.IsEmpty()) return;
  // Finite parts can still add up to infinity, so the sum is tested as well as each part. It is
  // assigned only after the test and keeps its old value when the exception is raised.
  const double next = sum + part.ToDouble();
  if (!std::isfinite(next)) GldRaiseShareOverflow(leaf, value, "GldReportAddShared");
  sum = next;
}

ZRString GldReportUnitText(ZRUnit* unit) { return unit ? ZRString(unit->GetUnit()) : ZRString(); }

}  // namespace

// ---- performance report -----------------------------------------------------------------------

int ZRGLDLEMeldungsItem::GetKey(ZRString& key) const {
  key = m_group ? m_group->GetKey() : ZRString();
  return kText;
}

// A group without a unit answers kNoValue with an empty text, unlike the key and short text, which
// answer kText even when there is no group.
int ZRGLDLEMeldungsItem::GetUnit(ZRString& unit) const {
  ZRUnit* u = m_group ? m_group->GetEinh() : nullptr;
  unit = GldReportUnitText(u);
  return u ? kText : kNoValue;
}

int ZRGLDLEMeldungsItem::GetKurztext(ZRString& text) const {
  text = m_group ? m_group->GetKurzText() : ZRString();
  return kText;
}

// Without a group the caller's number is left as it came, so pass in an empty one, as
// GetLEMengeAbs does.
int ZRGLDLEMeldungsItem::GetLEMengeProz(ZRNumber& percent) const {
  if (m_group) percent = m_group->GetLeNeuProz();
  return kValue;
}

int ZRGLDLEMeldungsItem::GetLEMengeOldProz(ZRNumber& percent) const {
  if (m_group) percent = m_group->GetLeAltProz();
  return kValue;
}

// The quantity that stands for 100 percent of the group. Leaves with VA quantities 100 and 40,
// factor 1 and shares of 50 and 25 percent give 50 + 10 = 60. A group without counting leaves
// gives 0, not an empty number.
ZRNumber ZRGLDLEMeldungsItem::GetMaxLEMengeAbs() const {
  double sum = 0;
  for (ZRGLDPosItem* leaf : GldReportCountingLeaves(m_group)) {
    ZRLVLeistungsItem* item = GldReportItemOf(leaf);
    // These exclusions apply to this sum only. The GetLEMengeProz that takes a group does not make
    // them, so its total can differ from this maximum.
    if (!item || item->GetFlag(3) == 'R' || GldReportUnderAlternative(item)) continue;
    const ZRNumber va = item->GetGesamtVAMenge();
    GldReportAddShared(sum, GldReportShared(va, leaf), leaf, va);
  }
  return ZRNumber(sum);
}

// Derives the percentage from the reported quantities instead of reading the stored one. Reported
// 20 of 100 at a share of 50 and 20 of 50 at a share of 100, both with factor 1, give 10 + 20 = 30
// done of 50 + 50 = 100, so 30 percent.
ZRNumber ZRGLDLEMeldungsItem::GetLEMengeProz(ZRGLDGroupItem* group) {
  double done = 0;
  double total = 0;
  bool anyTotal = false;
  for (ZRGLDPosItem* leaf : GldReportCountingLeaves(group)) {
    ZRLVLeistungsItem* item = GldReportItemOf(leaf);
    if (!item) continue;
    const ZRNumber reportedQuantity(item->GetLeMengeNeu());
    GldReportAddShared(done, GldReportShared(reportedQuantity, leaf), leaf, reportedQuantity);
    const ZRNumber vaQuantity = item->GetGesamtVAMenge();
    const ZRNumber va = GldReportShared(vaQuantity, leaf);
    if (!va.IsEmpty()) {
      GldReportAddShared(total, va, leaf, vaQuantity);
      anyTotal = true;
    }
  }
  // Without a VA quantity to measure against the answer is empty, which callers can tell from a
  // real 0 percent.
  if (!anyTotal || std::fabs(total) < 1e-7) return {};
  return ZRNumber(100.0 * done / total);
}

// A maximum of 60 at 25 percent gives 15. An empty percentage stays empty. The maximum is not
// cached, so each call walks the group again.
ZRNumber ZRGLDLEMeldungsItem::AbsOf(const ZRNumber& percent) const {
  if (percent.IsEmpty()) return {};
  return ZRNumber(GetMaxLEMengeAbs().ToDouble() * percent.ToDouble() / 100.0);
}

int ZRGLDLEMeldungsItem::GetLEMengeAbs(ZRNumber& quantity) const {
  ZRNumber percent;
  const int state = GetLEMengeProz(percent);
  if (m_group) quantity = AbsOf(percent);
  return state;
}

// The old percentage is applied to the current maximum; no earlier maximum is kept.
int ZRGLDLEMeldungsItem::GetLEMengeOldAbs(ZRNumber& quantity) const {
  ZRNumber percent;
  const int state = GetLEMengeOldProz(percent);
  if (m_group) quantity = AbsOf(percent);
  return state;
}

// Looks only at the group's own children, not into subgroups. An internal position is searched one
// level deeper, inside the holder leaves. The first match is the answer.
ZRGLDPosItem* ZRGLDLEMeldungsItem::FindGldPos(ZRLVPosItem* position, ZRGLDGroupItem* group) {
  if (!position || !group) return nullptr;
  const bool intern = position->IsLVItemInternPosition();
  for (int i = 0; i < group->GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRGLDPosItem*>(group->GetChildAt(i));
    if (!child) continue;
    if (!intern) {
      if (child->GetBOItem() == position) return child;
      continue;
    }
    if (!child->IsHolder()) continue;
    for (int k = 0; k < child->GetNumChilds(); ++k) {
      auto* inner = korvel::FastCast<ZRGLDPosItem*>(child->GetChildAt(k));
      if (inner && inner->GetBOItem() == position) return inner;
    }
  }
  return nullptr;
}

CheckDataType ZRGLDLEMeldungsItem::SetLEMengeProz(const ZRNumber& percent, QuantityHash* hash) {
  // Refused input answers 1 before anything is changed. Both 0 and 100 are accepted.
  if (!m_group || percent.IsEmpty() || percent.ToDouble() < 0 || percent.ToDouble() > 100) return 1;
  // Must come before the walk: DonePart reads the percentage back from the groups, and would
  // otherwise work out the quantities from the previous one.
  m_group->SetLeNeuProz(percent);
  ZRGLDTree* tree = m_group->GetGLDTree();
  // The quantities are gathered first and go into the hash in its key order,
  // so each one is appended instead of shifting the ones behind it.
  std::vector<std::pair<ZRLVLeistungsItem*, ZRNumber>> quantities;
  ZRPersTreePreOrderIterator it(m_group);
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* leaf = korvel::FastCast<ZRGLDPosItem*>(it.CurrentNode());
    if (!leaf || !leaf->IsLVItemReferenced()) continue;
    auto* position = korvel::FastCast<ZRLVPosItem*>(leaf->GetBOItem());
    if (!position) continue;
    // The part covers all groups that share the position, not just this one, so the hash receives
    // the position's whole quantity: a part of 0.4 and a VA quantity of 200 give 80.
    const double part = DonePart(tree, position);
    const ZRNumber va = position->GetGesamtVAMenge();
    // A position without a VA quantity is still entered, with an empty number.
    if (hash) quantities.emplace_back(position, va.IsEmpty() ? ZRNumber() : ZRNumber(part * va.ToDouble()));
  }
  if (hash) {
    // A position reached through two leaves has one quantity: the later one.
    std::stable_sort(quantities.begin(), quantities.end(),
                     [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
    // Equal positions now stand side by side in walk order, so an entry is written only when the
    // next one belongs to another position.
    for (std::size_t i = 0; i < quantities.size(); ++i)
      if (i + 1 == quantities.size() || quantities[i + 1].first != quantities[i].first)
        hash->SetAt(quantities[i].first, quantities[i].second);
  }
  // Goes over the whole LV, not just this group, and writes to the hash after the quantities
  // above.
  CalcLEMengeIntNichtMeldepflichtig(hash);
  return 0;
}

// The done fraction of a position, added up over its groups as share x group percentage. A share
// of 60 in a group at 50 percent and 40 in one at 25 percent give 0.3 + 0.1 = 0.4. Without a tree
// or listed leaves it is 0.
double ZRGLDLEMeldungsItem::DonePart(ZRGLDTree* tree, ZRLVPosItem* position) {
  ZRPtrArray<ZRGLDItem*>* leaves = tree ? tree->GetGroupItemArrayForLVItem(position) : nullptr;
  if (!leaves) return 0;
  const bool intern = position->IsLVItemInternPosition();
  // The leaf of the position that FindGldPos finds in the group: the first
  // one there (an internal position's inside a holder leaf).
  auto counted = [&](ZRGLDItem* leaf) {
    ZRNode* parent = leaf ? leaf->ZRNode::GetParent() : nullptr;
    return parent && (intern ? korvel::FastCast<ZRGLDPosItem*>(parent) != nullptr
                             : korvel::FastCast<ZRGLDGroupItem*>(parent) != nullptr);
  };
  double part = 0;
  for (int g = 0; g < leaves->GetSize(); ++g) {
    ZRGLDGroupItem* group = tree->GroupOfLeaf(leaves->GetAt(g));
    if (!group) continue;
    ZRGLDItem* own = nullptr;
    for (int k = 0; k < leaves->GetSize() && !own; ++k)
      if (counted(leaves->GetAt(k)) && tree->GroupOfLeaf(leaves->GetAt(k)) == group) own = leaves->GetAt(k);
    if (!own) continue;
    const ZRNumber share = own->GetAnteil();
    const ZRNumber done = group->GetLeNeuProz();
    // An empty share or percentage adds nothing, just like 0.
    if (share.IsEmpty() || done.IsEmpty()) continue;
    part += share.ToDouble() / 100.0 * done.ToDouble() / 100.0;
  }
  return part;
}

// The inverse of AbsOf: with a maximum of 60 a quantity of 15 becomes 25 percent, which
// SetLEMengeProz then stores. A quantity that is empty, negative or above the maximum answers 1
// and changes nothing.
CheckDataType ZRGLDLEMeldungsItem::SetLEMengeAbs(const ZRNumber& quantity, QuantityHash* hash) {
  if (!m_group || quantity.IsEmpty() || quantity.ToDouble() < 0) return 1;
  const ZRNumber maximum = GetMaxLEMengeAbs();
  if (quantity.ToDouble() > maximum.ToDouble()) return 1;
  // With a maximum near zero there is nothing to divide by, so the percentage becomes 0.
  const double percent = GldReportNearZero(maximum) ? 0.0 : 100.0 * quantity.ToDouble() / maximum.ToDouble();
  return SetLEMengeProz(ZRNumber(percent), hash);
}

// Enters a ratio for each LV position that has children and a set flag 17: the sums of the
// childless items below it, divided by its own sum. Items with 30 and 20 below a position with 200
// give 0.25. Without an LV, tree or root nothing happens.
void ZRGLDLEMeldungsItem::CalcLEMengeIntNichtMeldepflichtig(QuantityHash* hash) {
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return;
  ZRTreePreOrderIterator it(root);
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* position = korvel::FastCast<ZRLVLeistungsItem*>((it.Current() ? it.Current()->AsLVItem() : nullptr));
    if (!position || !position->IsLVItemPosition() || !position->HasChilds()) continue;
    const int flag = position->GetFlag(17);
    // 0xFF: the item has no such flag.
    if (flag == 0 || flag == 0xFF) continue;
    double below = 0;
    // A second iterator walks the subtree while the outer one keeps its place, so flagged
    // positions further down still get their own turn.
    ZRTreePreOrderIterator sub(position);
    for (sub.Next(); !sub.IsDone(); sub.Next()) {
      auto* item = korvel::FastCast<ZRLVLeistungsItem*>((sub.Current() ? sub.Current()->AsLVItem() : nullptr));
      if (!item || item->HasChilds()) continue;
      const ZRNumber sum = item->GetEKTGesamtSum(1, 5);
      if (!sum.IsEmpty()) below += sum.ToDouble();
    }
    const ZRNumber own = position->GetEKTSum(1, 1);
    // An own sum that is empty or near zero gives an empty ratio, and that is entered too.
    const ZRNumber ratio = GldReportNearZero(own) ? ZRNumber() : ZRNumber(below / own.ToDouble());
    if (hash) hash->SetAt(position, ratio);
  }
}

// ---- split rows -------------------------------------------------------------------------------

ZRGLDAufteilungsItem::ZRGLDAufteilungsItem(ZRGLDGroupItem* group, ZRLVPosItem* position, SplitItemType type)
    : m_group(group), m_position(position), m_type(type) {
  // Without both there is no leaf to look for. The methods below test the group, position and leaf
  // before they use them.
  if (!group || !position) return;
  const bool intern = position->IsLVItemInternPosition();
  // The search does not stop at a hit, so the last matching leaf is the one kept.
  for (int i = 0; i < group->GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRGLDPosItem*>(group->GetChildAt(i));
    if (!child) continue;
    if (!intern) {
      if (child->GetBOItem() == position) m_leaf = child;
      continue;
    }
    if (child->GetBOItem()) continue;
    for (int k = 0; k < child->GetNumChilds(); ++k) {
      auto* inner = korvel::FastCast<ZRGLDPosItem*>(child->GetChildAt(k));
      if (inner && inner->GetBOItem() == position) m_leaf = inner;
    }
  }
}

// A SPLIT_POSITION row stands for the whole position and therefore shows an empty share.
int ZRGLDAufteilungsItem::GetAnteil(ZRNumber& share) const {
  share = (m_type != SPLIT_POSITION && m_leaf) ? m_leaf->GetAnteil() : ZRNumber();
  return m_type == SPLIT_SHOW ? kNotEditable : kValue;
}

CheckDataType ZRGLDAufteilungsItem::SetAnteil(const ZRNumber& share) {
  // Only a SPLIT_GROUP row can be changed; other rows answer 0 as well. An equal share returns
  // early, so the leaf is not marked as modified for nothing.
  if (m_type != SPLIT_GROUP || !m_leaf || share == m_leaf->GetAnteil()) return 0;
  m_leaf->SetAnteil(share);
  m_leaf->SetModified(1);
  return 0;
}

// The quantity type of the LV chooses what shares refer to: 0 the LV quantity, 1 the VA quantity.
// Other types give an empty number, which GetAbsAnteil shows as 0 and SetAbsAnteil takes as
// nothing to split.
ZRNumber ZRGLDAufteilungsItem::TotalQuantity() const {
  ZRLV* lv = m_position ? m_position->GetLv(0) : nullptr;
  if (!lv) return {};
  switch (lv->GetMengenTyp()) {
    case 0: return m_position->GetGesamtLVMenge();
    case 1: return m_position->GetGesamtVAMenge();
    default: return {};
  }
}

int ZRGLDAufteilungsItem::GetAbsAnteil(ZRNumber& quantity) const {
  // Starts from 0, so a missing leaf, share or total yields 0 and not an empty number.
  quantity = ZRNumber(0);
  if (m_type == SPLIT_POSITION) {
    if (m_position) {
      const ZRNumber total = TotalQuantity();
      if (!total.IsEmpty()) quantity = total;
    }
  } else if (m_leaf && m_position) {
    const ZRNumber share = m_leaf->GetAnteil();
    const ZRNumber total = TotalQuantity();
    if (!share.IsEmpty() && !total.IsEmpty()) {
      // A share of 25 of a total of 80 gives 20. The unit factor of the leaf is not applied here,
      // unlike in GldReportShared.
      const double part = share.ToDouble() / 100.0 * total.ToDouble();
      if (!std::isfinite(part)) GldRaiseShareOverflow(m_leaf, total, "GetAbsAnteil");
      quantity = ZRNumber(part);
    }
  }
  return m_type == SPLIT_SHOW ? kNotEditable : kValue;
}

CheckDataType ZRGLDAufteilungsItem::SetAbsAnteil(const ZRNumber& quantity) {
  if (m_type != SPLIT_GROUP || !m_leaf || !m_position || quantity.IsEmpty()) return 0;
  ZRNumber current;
  GetAbsAnteil(current);
  // Compared with the quantity as GetAbsAnteil computes it, so entering the shown value again does
  // not replace the share with a recalculated one.
  if (quantity == current) return 0;
  const ZRNumber lvQuantity(m_position->GetLVMenge());
  // An LV quantity of exactly 0 blocks the change even when the LV works with VA quantities; an
  // empty one does not.
  if (!lvQuantity.IsEmpty() && lvQuantity.ToDouble() == 0) return 0;
  const ZRNumber total = TotalQuantity();
  if (GldReportNearZero(total)) return 0;
  // The inverse of GetAbsAnteil: 20 of a total of 80 is stored as a share of 25. The test above
  // keeps the divisor away from zero.
  m_leaf->SetAnteil(ZRNumber(100.0 * quantity.ToDouble() / total.ToDouble()));
  return 0;
}

int ZRGLDAufteilungsItem::GetKey(ZRString& key) const {
  key = (m_type == SPLIT_GROUP && m_group) ? m_group->GetKey() : ZRString();
  return kText;
}

// The unit comes from the group or the position, depending on the row type. Other rows have none
// and answer kNoValue.
int ZRGLDAufteilungsItem::GetUnit(ZRString& unit) const {
  ZRUnit* u = nullptr;
  if (m_type == SPLIT_GROUP && m_group) u = m_group->GetEinh();
  if (m_type == SPLIT_POSITION && m_position) u = m_position->GetEinheit();
  unit = GldReportUnitText(u);
  return u ? kText : kNoValue;
}

int ZRGLDAufteilungsItem::GetKurztext(ZRString& text) const {
  switch (m_type) {
    case SPLIT_GROUP:
      text = m_group ? m_group->GetKurzText() : ZRString();
      return kText;
    case SPLIT_POSITION:
      text = m_position ? m_position->GetKurzTextANSI() : ZRString();
      return kText;
    default:
      // Rows that are neither group nor position show a fixed resource text and answer kValue, not
      // kText.
      text = LoadResourceString(2626);
      return kValue;
  }
}
