// Writing an item of another LV back into a previous-value LV: either it
// replaces the estimate, children and texts of an item of this LV, or a copy
// is inserted (optionally renumbered to a free OZ by stepping the index of
// the position level).

#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVInternLevels.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVVorwert.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStructure.h"

namespace {

constexpr unsigned kVwItemInserted = 4932;
constexpr unsigned kVwChildItemAdded = 7619;
constexpr unsigned kVwVorwertChanged = 7440;
constexpr unsigned kVwActualize = 5674;

// How many index values the renumbering tries before it gives up.
constexpr int kVwMaxIndexSteps = 10000;

void VwAnnounceChild(ZRLV* lv, ZRLVItem* child) {
  theActionPool.ExecuteActionsFor(lv, kVwItemInserted, kVwItemInserted, child);
  theActionPool.ExecuteActionsFor(lv, kVwChildItemAdded, kVwChildItemAdded, child);
}

std::vector<ZRLVItem*> VwChildrenOf(ZRLVItem* item) {
  std::vector<ZRLVItem*> out;
  for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i)
    if (ZRLVItem* child = ZRLVItem::FromNode(item->ZRNode::GetChildAt(i))) out.push_back(child);
  return out;
}

}  // namespace

ZRPersistent* ZRLVVorwert::WriteBackItem(ZRPersistent* sourceObject, ZRPersistent* targetObject,
                                         ZRWriteBackOption* option) {
  auto* source = dynamic_cast<ZRLVLeistungsItem*>(sourceObject);
  auto* target = dynamic_cast<ZRLVLeistungsItem*>(targetObject);
  if (!source) return nullptr;
  // The previous-value LV is changed only where it may be.
  if (!IsModifyAllowed(1)) return nullptr;
  const unsigned flags = option ? option->GetFlags() : 0;

  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  ZRLVLeistungsItem* insertGroup = root ? GetLastGroupForInsertPositions(root) : nullptr;
  if (!insertGroup) insertGroup = root;

  ZRLVItem* copyItem = nullptr;
  CopyVorwertItemTree(source, copyItem, nullptr, ZRNumber(1.0), 1, nullptr, 0, nullptr, -1);
  if (!copyItem) return nullptr;
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(copyItem);
  if (!copy) {
    copyItem->Delete();
    return nullptr;
  }

  if ((flags & ZRWriteBackOption::Replace) && target) {
    // The former children go first: removing the last one drops the estimate
    // that a position with children had, which must not take the new one along.
    for (int i = target->ZRNode::GetNumChilds() - 1; i >= 0; --i)
      DeleteItemWithChildren(ZRLVItem::FromNode(target->ZRNode::GetChildAt(i)));
    if (ZRLVKostenAnsatzItem* own = target->GetRealKostenAnsatzTree()) target->DeleteKostenansatzTree(own);
    target->SetKostenAnsatzTree(nullptr);
    // Released, not replaced: a replaced tree would go with the copy.
    ZRLVKostenAnsatzItem* taken = copy->ReleaseKostenAnsatzTree();
    if (auto* takenRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(taken)) takenRoot->SetPosition(target);
    target->SetKostenAnsatzTree(taken);
    const std::vector<ZRLVItem*> children = VwChildrenOf(copy);
    copy->ZRNode::RemoveAllChildren(0);
    for (ZRLVItem* child : children) {
      // Detached, so the tree takes it as a new child.
      child->ZRNode::SetParent(nullptr);
      AddChild(target, child);
      VwAnnounceChild(this, child);
    }
    copy->Delete();
    target->SetKurzText(source->GetKurzText());
    target->SetInfoTextAsCompressed(source->GetInfoTextCompressed());
    target->SetLangTextAsCompressed(source->GetLangTextCompressed());
    return target;
  }

  // Insert mode.
  int positionLevel = 0;
  ZRStructure* structure = GetLVGrunddaten()->GetOZStruktPtr();
  // Put back on every path that inserts nothing: the index the position level had.
  bool restoreIndex = false;
  char oldSep = 0;
  int oldLength = 0;
  korvel::ScopeExit putIndexBack([&] {
    if (!restoreIndex || !structure) return;
    structure->SetIdxLength(positionLevel, oldLength);
    structure->SetIdxSepChar(positionLevel, oldSep);
  });
  if (structure) {
    ZRLV* sourceLv = source->GetLv(0);
    ZRLVItemTree* sourceTree = sourceLv ? sourceLv->GetLVItemTree() : nullptr;
    if (!sourceTree) {
      copy->Delete();
      return nullptr;
    }
    korvel::AppendMissingInternLevels(*sourceTree, source, *structure);
    if (flags & ZRWriteBackOption::StepIndex) {
      positionLevel = structure->GetLevel(ZRStructure::LEVEL_POSITION, 0);
      if (positionLevel > 0 && structure->IsValidLevelNumber(positionLevel)) {
        oldSep = structure->GetIdxSepChar(positionLevel);
        oldLength = structure->GetIdxLength(positionLevel);
        if (oldSep == 0 || oldLength == 0) {
          restoreIndex = true;
          structure->SetIdxLength(positionLevel, option->GetIdxLength());
          structure->SetIdxSepChar(positionLevel, option->GetIdxSepChar());
        }
      } else {
        positionLevel = 0;
      }
    }
  }

  // The free OZ is found before the copy goes in: a search that finds none
  // inserts nothing (a stepped OZ that is taken would give two items one OZ).
  if (positionLevel > 0 && structure) {
    ZRString oz = copy->GetOrdnungsZahl();
    bool found = false;
    for (int step = 0; step < kVwMaxIndexSteps; ++step) {
      if (!structure->StepIndex(oz, positionLevel)) break;
      if (!GetItemPtr(oz)) {
        found = true;
        break;
      }
    }
    if (!found) {
      copy->Delete();
      ZRUserMessage message;
      message.severity = 2;
      message.sender = "ZRLVVorwert";
      message.text = "No free OZ was found for \"" + source->GetOrdnungsZahl() +
                     "\" in the previous-value LV: nothing was written back.";
      DeliverUserMessage(message);
      return nullptr;
    }
    copy->SetOrdnungsZahl(oz);
  }

  const int inserted = target ? InsertSiblingAfter(target, copy) : insertGroup ? AddChild(insertGroup, copy) : 0;
  if (!inserted) {
    copy->Delete();
    return nullptr;
  }
  restoreIndex = false;

  const std::vector<ZRLVItem*> children = VwChildrenOf(copy);
  if (!children.empty()) CalculateTreePart(copy, nullptr);
  theActionPool.ExecuteActionsFor(this, kVwVorwertChanged, kVwVorwertChanged, nullptr);
  theActionPool.ExecuteActionsFor(this, kVwActualize, 0, copy);
  for (ZRLVItem* child : children) VwAnnounceChild(this, child);
  return copy;
}
