// The GLD-system bands of the LV report (9023 one block per GLD of the LV,
// 9083 one row per position leaf of that GLD that references the row's item)
// and the leaf index they read.

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRFormulaNumber.h"

// ---- the leaf index --------------------------------------------------------------------------------

ZRGLDSysLeafIndex::ZRGLDSysLeafIndex(ZRLV* lv) {
  // Without an LV the index stays empty, so an iterator reading it has no systems and no entries.
  if (!lv) return;
  ZRPtrArray<ZRGLD*> glds;
  lv->GetGLDSYSArray(glds);
  m_systems.reserve(static_cast<std::size_t>(glds.GetSize()));
  for (ZRGLD* gld : glds) {
    System system;
    system.gld = gld;
    ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
    ZRGLDItem* root = tree ? tree->GetRoot() : nullptr;
    // Pre-order over the tree as it stands; nothing is removed or marked.
    std::vector<ZRNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      if (!node) continue;
      // Children go onto the stack last to first, so they come off first to last and the leaves of
      // an item keep their tree order.
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
      auto* leaf = korvel::FastCast<ZRGLDPosItem*>(node);
      if (!leaf || !leaf->IsLVItemReferenced()) continue;
      ZRLVItem* item = leaf->GetBOItem();
      if (!item || item->IsLVItemGroup()) continue;
      // One item can be referenced by several leaves of the same GLD, so each item maps to a list;
      // the group is kept per leaf because those leaves may sit in different groups.
      system.leaves[item].push_back(leaf);
      system.groups[leaf] = tree->GroupOfLeaf(leaf);
    }
    // A GLD without a tree or without matching leaves is still added, so the systems match the
    // LV's GLD array one to one.
    m_systems.push_back(std::move(system));
  }
}

// ---- the iterator ----------------------------------------------------------------------------------

ZRGLDSysIterator::ZRGLDSysIterator(ZRLVInterface* owner, ZRLVItem* item, const ZRGLDSysLeafIndex* index)
    : m_owner(owner), m_item(item) {
  m_lv = owner ? dynamic_cast<ZRLV*>(owner->GetBO()) : nullptr;
  // An index passed in is only borrowed and must outlive the iterator, because the entries point
  // into it. Only an index made here is kept in m_ownIndex and deleted by the destructor.
  if (!index) index = m_ownIndex = new ZRGLDSysLeafIndex(m_lv);
  for (const ZRGLDSysLeafIndex::System& system : index->GetSystems()) {
    auto* entry = new ZRGLDSysEintrag;
    entry->gld = system.gld;
    entry->system = &system;
    auto found = item ? system.leaves.find(item) : system.leaves.end();
    // Every system gets an entry, but leaves is set only for a non-empty list. A GLD that does not
    // reference the item therefore still has its block, with no rows in it.
    if (found != system.leaves.end() && !found->second.empty()) {
      entry->leaves = &found->second;
      m_leafCount += static_cast<int>(found->second.size());
    }
    m_entries.Add(entry);
  }
}

ZRGLDSysIterator::~ZRGLDSysIterator() {
  for (ZRGLDSysEintrag* entry : m_entries) delete entry;
  delete m_ownIndex;
}

int ZRGLDSysIterator::GroupCount() {
  if (m_systemCursor < 0 || m_systemCursor >= m_entries.GetSize()) return 0;
  const ZRGLDSysEintrag* entry = m_entries.GetAt(m_systemCursor);
  return entry && entry->leaves ? static_cast<int>(entry->leaves->size()) : 0;
}

// Agrees with GroupCount being above zero, since the constructor never stores an empty leaf list.
bool ZRGLDSysIterator::HasGroupList() {
  if (m_systemCursor < 0 || m_systemCursor >= m_entries.GetSize()) return false;
  const ZRGLDSysEintrag* entry = m_entries.GetAt(m_systemCursor);
  return entry && entry->leaves;
}

// Takes the leaf's percentage share of the item's quantity in the LV's current quantity type. A
// quantity of 20 with a share of 25 gives 25 / 100 * 20 = 5; an empty quantity or share gives an
// empty number, not zero.
ZRNumber ZRGLDSysIterator::GetShareQuantity(ZRGLDPosItem* leaf) const {
  if (!leaf || !leaf->IsLVItemReferenced()) return ZRNumber();
  ZRLVItem* referenced = leaf->GetBOItem();
  auto* o = dynamic_cast<ZRLVLeistungsItem*>(referenced);
  if (!o) return ZRNumber();
  const unsigned char q = m_lv ? m_lv->GetMengenTyp() : 0;
  ZRNumber quantity;
  if (o->IsLVItemPosition()) quantity = ZRNumber(o->GetMenge(q));
  if (o->IsLVItemInternPosition()) {
    quantity = ZRNumber(o->GetMenge(q));
    // The quantity of such an internal position counts per unit of its parents, so it is
    // multiplied up to the nearest group, passing over text positions. A quantity of 5 under a
    // parent with 4 becomes 20.
    if (!o->IsMengenbezug()) {
      for (ZRLVItem* up = o->GetParentItem(); up && !up->IsLVItemGroup(); up = up->GetParentItem()) {
        if (up->IsLVItemTextPosition()) continue;
        auto* upLeist = dynamic_cast<ZRLVLeistungsItem*>(up);
        ZRNumber factor = upLeist ? ZRNumber(upLeist->GetMenge(q)) : ZRNumber();
        // A parent without a quantity counts as zero and makes the whole product zero, while an
        // empty starting quantity stays empty.
        if (factor.IsEmpty()) factor = ZRNumber(0);
        if (!quantity.IsEmpty()) quantity *= factor;
      }
    }
  }
  const ZRNumber share = leaf->GetAnteil();
  if (quantity.IsEmpty() || share.IsEmpty()) return ZRNumber();
  return ZRNumber(share.ToDouble() / 100.0 * quantity.ToDouble());
}

namespace {

// An empty number yields empty text before any picture is applied, so it prints differently from a
// zero.
ZRString GldSysNumber(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : ZRFormulaNumber(value).FormatPicture(picture);
}

}  // namespace

ZRString ZRGLDSysIterator::GetValue(const ZRString& picture) {
  const bool systemValid = m_systemCursor >= 0 && m_systemCursor < m_entries.GetSize();
  // The GLD's name needs only the system cursor, so it is answered before the leaf is looked up
  // and also for a GLD without rows.
  if (m_fieldId == 9150) return systemValid && m_entries.GetAt(m_systemCursor)->gld
                                    ? m_entries.GetAt(m_systemCursor)->gld->GetName()
                                    : ZRString();
  switch (m_fieldId) {
    case 9024:
    case 9025:
    case 9026:
    case 9764:
    case 9765: break;
    default: return ZRString();
  }
  // A cursor off the systems reads as no value (the band frame never asks then).
  if (!systemValid) return ZRString();
  const ZRGLDSysEintrag* entry = m_entries.GetAt(m_systemCursor);
  const bool leafValid = entry->leaves && m_groupCursor >= 0 && m_groupCursor < int(entry->leaves->size());
  ZRGLDPosItem* leaf = leafValid ? (*entry->leaves)[static_cast<std::size_t>(m_groupCursor)] : nullptr;
  // With no leaf under the cursor the two number fields format a zero, whereas a leaf whose own
  // value is empty gives empty text.
  if (m_fieldId == 9025) return GldSysNumber(leaf ? leaf->GetUmrechnungEinheit() : ZRNumber(0), picture);
  if (m_fieldId == 9026) return GldSysNumber(leaf ? GetShareQuantity(leaf) : ZRNumber(0), picture);
  ZRGLDGroupItem* group = nullptr;
  if (leaf && entry->system) {
    auto found = entry->system->groups.find(leaf);
    if (found != entry->system->groups.end()) group = found->second;
  }
  if (!group) return ZRString();
  if (m_fieldId == 9024) return group->GetKeyValue();
  if (m_fieldId == 9764) return group->GetKurzText();
  ZRUnit* unit = group->GetEinh();
  return unit ? ZRString(unit->GetUnit()) : ZRString();
}

// ---- the source's side ------------------------------------------------------------------------------

void ZRLVReportInterface::OpenGLDSystems(ZRLVItem* item) {
  // Opening again for the same item moves on to the next GLD; a different item gets a new iterator
  // on the shared leaf index, so the trees are walked once and not per item.
  if (m_gldSystems && m_gldSystems->GetItem() == item) {
    m_gldSystems->NextSystem();
    return;
  }
  delete m_gldSystems;
  m_gldSystems = nullptr;
  if (!m_gldLeafIndex) m_gldLeafIndex = new ZRGLDSysLeafIndex(GetLV());
  m_gldSystems = new ZRGLDSysIterator(m_owner, item, m_gldLeafIndex);
  m_gldSystems->Reset();
}

void ZRLVReportInterface::ReleaseGLDSystems() {
  // The iterator's entries point into the index, so both are dropped together, the iterator first.
  delete m_gldSystems;
  m_gldSystems = nullptr;
  delete m_gldLeafIndex;
  m_gldLeafIndex = nullptr;
}

// The return value says whether the id belongs to these bands, not whether there is a value: with
// no iterator open the text is empty and the result still true. For other ids the text is left
// untouched.
bool ZRLVReportInterface::GetGLDSystemField(unsigned id, const ZRString& picture, ZRString& text) {
  switch (id) {
    case 9024:
    case 9025:
    case 9026:
    case 9150:
    case 9764:
    case 9765: text = m_gldSystems ? m_gldSystems->GetValue(picture) : ZRString(); return true;
    default: return false;
  }
}
