// Whether dragged items may be dropped onto an item of this LV, and with which
// effects. The check changes nothing; the structure take-over that a move
// between LVs may need is a step of its own, run when the drop is carried out.

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRMessages.h"
#include "platform/ZRObjectClipboard.h"
#include "platform/ZRStructure.h"
#include "support/ZRException.h"

namespace {

// The effects are bits: copy is 1, move is 2, and 3 offers both, so kEffectMove also serves as a
// mask on the offer.
constexpr unsigned kDropNone = 0, kDropCopy = 1, kDropCopyOrMove = 3;
constexpr unsigned kEffectMove = 2;
constexpr unsigned kStructureTakenOver = 21814;

ZRLVLeistungsItem* DropService(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

// Looks at direct children only. The ZRNode:: qualification calls the base version directly, even
// where an item class overrides it.
bool HasChildGroup(ZRLVItem* item) {
  for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i) {
    ZRLVItem* child = ZRLVItem::FromNode(item->ZRNode::GetChildAt(i));
    if (child && child->IsLVItemGroup()) return true;
  }
  return false;
}

bool HasChildPosition(ZRLVItem* item) {
  for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i) {
    ZRLVItem* child = ZRLVItem::FromNode(item->ZRNode::GetChildAt(i));
    if (child && child->IsLVItemPosition()) return true;
  }
  return false;
}

bool HasReferencedVorwertDropCheck(ZRLVLeistungsItem* item) { return item->GetVorwert() && item->IsVorwertReferenced(); }

// Whether a line of the item's estimate refers to a subcontractor position.
bool HasNuLine(ZRLVLeistungsItem* item) {
  // Walks the estimate tree with an explicit stack instead of recursion. The visiting order
  // doesn't matter because the first hit ends the search; a node that is no cost line is skipped
  // together with its subtree.
  ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
  std::vector<ZRNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(stack.back());
    stack.pop_back();
    if (!line) continue;
    if (line->GetNuPosRef()) return true;
    for (int i = 0; i < line->ZRNode::GetNumChilds(); ++i) stack.push_back(line->ZRNode::GetChildAt(i));
  }
  return false;
}

}  // namespace

// Runs through refusals in order and returns the first result that applies. The result is the
// whole offer, not the requested effect: a container of kind 1 can yield 3 even when only a copy
// was asked for.
unsigned ZRLV::IsDropAllowed(ZRDataObject* data, ZRPersistent* target, ZRPersistent* dragged, unsigned effect) {
  // 1. The LV itself.
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  // HasOZStrukt is checked here because the structure's level counts are read further down without
  // another test.
  if (!IsModifyAllowed(1) || IsFixed() || IsGLDActive() || !gd->HasOZStrukt()) return kDropNone;
  ZRStructure* structure = gd->GetOZStruktPtr();

  // 2. The dragged item and the effects on offer.
  ZRLVItem* item = nullptr;
  unsigned offered = kDropNone;
  if (data) {
    try {
      auto* container = dynamic_cast<ZRLVDragContainer*>(ZRObjectClipboard(data).Get());
      if (!container) return kDropNone;
      const int kind = container->GetKind();
      // Kind 1 may be copied or moved, kind 2 only copied; another kind offers nothing and is
      // refused below.
      offered = kind == 1 ? kDropCopyOrMove : kind == 2 ? kDropCopy : kDropNone;
      item = dynamic_cast<ZRLVItem*>(container->GetDraggedObject());
    } catch (const ZRException&) {
      return kDropNone;
    }
  } else {
    item = dynamic_cast<ZRLVItem*>(dragged);
    // An item passed directly, without a data object, can only be copied.
    offered = kDropCopy;
  }
  if (!item || offered == kDropNone) return kDropNone;
  // Compares for equality, so a combined effect of 3 is treated as not being a move.
  const bool move = effect == kEffectMove;
  const bool copyOffered = (offered & kDropCopy) != 0;
  const bool moveOffered = (offered & kEffectMove) != 0;

  // 4. Variants stay where they are.
  ZRLVLeistungsItem* svc = DropService(item);
  if (svc && item->IsLVItemPosition() && (svc->IsVariantpos() || svc->HasVariantpos())) return kDropNone;

  // 5. Without a target the offer is the answer.
  if (!target) return offered;
  auto* t = dynamic_cast<ZRLVItem*>(target);
  ZRLV* itemLv = item->GetLv(0);
  if (!t || !itemLv) return kDropNone;

  // 6. Plain refusals.
  if (item == t && moveOffered) return kDropNone;
  if (itemLv->IsAuftragsLV() && !IsAuftragsLV() && !IsNachUnternehmerLV()) return kDropNone;
  const bool isLine = item->IsLVItemKostenAnsatz() != 0;
  if (!svc && !isLine) return kDropNone;
  ZRLVLeistungsItem* tSvc = DropService(t);
  if (!tSvc) return kDropNone;

  // 7. Cost lines in a subcontractor LV.
  auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item);
  // In a subcontractor LV a cost line must have no child lines and no subcontractor reference of
  // its own. A target without a parent is refused as soon as the structure has group levels.
  if (line && IsNachUnternehmerLV()) {
    if (line->ZRNode::GetNumChilds() > 0) return kDropNone;
    if (!t->HasParent() && structure->GetNumLevel(ZRStructure::LEVEL_GROUP) > 0) return kDropNone;
    if (line->GetNuPosRef()) return kDropNone;
  }

  // 8. A cost line.
  if (line) {
    // Copying needs a target without children, while moving only rules out intern positions at
    // this point.
    if ((!move && t->HasChilds()) || (move && t->IsLVItemInternPosition())) return kDropNone;
    if (HasReferencedVorwertDropCheck(tSvc) || t->IsLVItemTextPosition()) return kDropNone;
    // Settles copies and moves onto anything but a group: a copy is refused on the root. What
    // remains is a move onto a group, which must not contain subgroups.
    if (!move || !t->IsLVItemGroup()) return !move && t->IsLVItemRoot() ? kDropNone : offered;
    return HasChildGroup(t) ? kDropNone : offered;
  }

  // 9. Depth of the dragged subtree.
  ZRLVItemTree* tree = GetLVItemTree();
  if (item->IsLVItemGroup()) {
    int level = 0;
    if (tree) tree->GetMaxLevel(item, level, 1);
    // Shifts the subtree's depth by the level difference of target and item. With a depth of 3, a
    // target at level 2 and an item at level 1 the result is 4, which is refused if the structure
    // has 3 group levels. Without a tree the depth counts as 0.
    if (level + t->GetLevel() - item->GetLevel() > structure->GetNumLevel(ZRStructure::LEVEL_GROUP)) return kDropNone;
  } else if (item->IsLVItemPosItem()) {
    // The same sum for intern levels; a target that is no intern position counts as level 0.
    const int tLevel = t->IsLVItemInternPosition() && tree ? tree->GetInternPositionLevel(t) : 0;
    int level = 0;
    if (tree) tree->GetMaxLevel(item, level, 0);
    const int own = tree ? tree->GetInternPositionLevel(item) : 0;
    if (tLevel + level - own > structure->GetNumLevel(ZRStructure::LEVEL_INTERN)) return kDropNone;
    if (!move && copyOffered && HasNuLine(svc)) return kDropNone;
    if (svc->IsErloes() && copyOffered) return kDropNone;
  }

  // 10. Placement.
  if (item->IsLVItemPosition() && t->IsLVItemPosition()) return offered;
  // A position may go into a group by copy or move, other position items only by move. Either way
  // the group must not hold subgroups.
  if (item->IsLVItemPosItem() && t->IsLVItemGroup() && (item->IsLVItemPosition() || move))
    return HasChildGroup(t) ? kDropNone : offered;
  // The root takes no group while it has positions as direct children; groups below the root are
  // not tested for this.
  if (item->IsLVItemGroup() && t->IsLVItemGroup())
    return t->IsLVItemRoot() && HasChildPosition(t) ? kDropNone : offered;
  if (item->IsLVItemInternPosition() && t->IsLVItemPosition()) return HasReferencedVorwertDropCheck(tSvc) ? kDropNone : offered;
  if (item->IsLVItemInternPosition() && t->IsLVItemInternPosition() && move) {
    ZRLV* tLv = t->GetLv(0);
    ZRLVItem* tParent = ZRLVItem::FromNode(t->ZRNode::GetParent());
    // Moving one intern position onto another depends on origin: the target's parent, in an order
    // LV, must have a trace that leads back to the dragged item's parent. If any link is null, the
    // drop is refused.
    ZRLVSpur* spur = tLv && tLv->IsAuftragsLV() && tParent ? tLv->GetWoherSpurPtr(tParent) : nullptr;
    ZRLVItem* itemParent = ZRLVItem::FromNode(item->ZRNode::GetParent());
    return spur && spur->GetWoherLeistItem() == itemParent ? offered : kDropNone;
  }
  // Intern on intern gets here only when it is not a move, since the branch above returns for
  // moves.
  if ((item->IsLVItemInternPosition() && t->IsLVItemInternPosition()) ||
      (item->IsLVItemInternPosition() && t->IsLVItemGroup() && IsNachUnternehmerLV()) || item->IsLVItemTextPosition())
    return offered;
  return kDropNone;
}

// Returns 1 if this LV's structure was replaced and 0 if nothing changed. Only a move can trigger
// it.
int ZRLV::AdaptOZStructureForDrop(ZRLVItem* dragged, unsigned effect) {
  if (!dragged || effect != kEffectMove || !IsModifyAllowed(1)) return 0;
  ZRLV* itemLv = dragged->GetLv(0);
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  ZRStructure* theirs = itemLv ? itemLv->GetLVGrunddaten()->GetOZStruktPtr() : nullptr;
  ZRStructure* own = gd->GetOZStruktPtr();
  if (!theirs || !own || theirs == own) return 0;
  // One smaller value is enough, and the whole structure is then replaced, not just the value that
  // fell short.
  const bool shorter = own->GetMaxLength(0) < theirs->GetMaxLength(0) ||
                       own->GetNumLevel(ZRStructure::LEVEL_GROUP) < theirs->GetNumLevel(ZRStructure::LEVEL_GROUP) ||
                       own->GetNumLevel(ZRStructure::LEVEL_INTERN) < theirs->GetNumLevel(ZRStructure::LEVEL_INTERN);
  if (!shorter) return 0;
  // A copy is installed so that the two LVs don't share one structure object. The local reference
  // is held across SetOZStrukt and given up by Delete, so the pointer must not be used afterwards.
  auto* copy = new ZRStructure(*theirs);
  copy->IncrRefCounter();
  gd->SetOZStrukt(copy);
  copy->Delete();
  ZRErrorMessage(3, 2, kStructureTakenOver).NotifyUser();
  return 1;
}
