// Look-ups of service items by OZ and the edits the LV runs over a subtree:
// component containers, the replacement of a cost or hour type in the cost
// lines, and the release of repeat-position references.

#include <algorithm>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStructure.h"
#include "platform/ZRStructureOz.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

// ---- look-ups by OZ ------------------------------------------------------------------------

ZRLVLeistungsItem* ZRLV::GetItemPtr(const ZRString& oz) {
  // Walks the tree from the root and compares the OZ as stored, without the normalising that
  // GetLvLeistungsItem relies on. With duplicates the first in tree order wins, and the filter
  // plays no part.
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return nullptr;
  for (ZRTreePreOrderIterator it(tree->GetRoot()); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    if (item && item->GetOrdnungsZahlRef() == oz) return item;
  }
  return nullptr;
}

ZRModelObject* ZRLV::GetMFItemPtr(const ZRString& oz) {
  // An empty OZ would otherwise match the first item that has none.
  if (oz.empty()) return nullptr;
  return GetItemPtr(ZRString(oz));
}

namespace {

// The OZ of an item filled out to its level and freed of its fill; any fault of
// the structure leaves the text as far as it got.
ZRString NormaliseItemOz(ZRStructure* structure, ZRLVLeistungsItem* item) {
  ZRString oz = item->GetOrdnungsZahl();
  if (!structure) return ZRStructure::GenerateUnfilledOZ(oz, nullptr);
  try {
    // A group's index is its tree level less one, so a group at tree level 2 asks for group index
    // 1.
    const int level = item->IsLVItemPosition()
                          ? structure->GetLevel(ZRStructure::LEVEL_POSITION, 0)
                          : structure->GetLevel(ZRStructure::LEVEL_GROUP, item->ZRNode::GetLevel() - 1);
    std::vector<ZRString> parts;
    SeparateLevelsRawFilled(*structure, oz, parts, level);
    for (ZRString& part : parts)
      if (part.empty()) part.assign(1, ' ');
    oz = BuildOZString(*structure, parts, level);
  } catch (const std::exception&) {
  }
  // A separate try, so the fill is still removed when the rebuilding above failed; oz then holds
  // the item's own text.
  try {
    oz = ZRStructure::GenerateUnfilledOZ(oz, structure);
  } catch (const std::exception&) {
  }
  return oz;
}

}  // namespace

void ZRLV::BuildOzDictionary(ZRVergabeEinheit* unit) {
  DelOzItemMap();
  // Filter state and unit are noted before any early return, because GetLvLeistungsItem compares
  // them to decide whether the dictionary still fits.
  m_ozMapFiltered = IsFiltered();
  m_ozMapUnit = unit;
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return;
  ZRStructure* structure = GetOZStruktPtr();
  ZRTreePreOrderIterator it(tree->GetRoot());
  // The first Next steps over the root, which gets no entry.
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    if (!item || !(item->IsLVItemPosition() || item->IsLVItemGroup())) continue;
    if (m_ozMapFiltered && !item->IsInFilter()) continue;
    if (unit && !item->HasNUVergabeEinheit(unit)) continue;
    if (item->GetOrdnungsZahlRef().empty()) continue;
    const ZRString key = NormaliseItemOz(structure, item);
    ZRPtrArray<ZRLVLeistungsItem*>** found = m_ozItemMap.Lookup(key);
    if (!found) {
      // Items with the same key share one array in tree order. Its index starts at -1, so the
      // first step of GetLvLeistungsItem lands on element 0.
      auto* array = new ZRPtrArray<ZRLVLeistungsItem*>;
      m_ozItemMap.SetAt(key, array);
      m_ozIndexMap.SetAt(key, -1);
      found = m_ozItemMap.Lookup(key);
    }
    (*found)->Add(item);
  }
}

// A nonzero step moves on to the next item under the same OZ, and 0 asks for the current one
// again. The place is kept per key between calls: with two items, three steps give the first, the
// second and null. Rebuilding the dictionary starts the count over.
ZRLVLeistungsItem* ZRLV::GetLvLeistungsItem(ZRString& oz, int step, ZRVergabeEinheit* unit, ZRString& note) {
  if (oz.empty()) return nullptr;
  // A dictionary built under another filter state or award unit would answer
  // for items the caller did not ask about: it is built anew.
  if (m_ozItemMap.GetCount() == 0 || m_ozMapFiltered != IsFiltered() || m_ozMapUnit != unit)
    BuildOzDictionary(unit);
  ZRString key = oz;
  try {
    // The key must be unfilled the same way as in NormaliseItemOz, or the look-up misses. If that
    // throws, the OZ is looked up as given.
    key = ZRStructure::GenerateUnfilledOZ(oz, GetOZStruktPtr());
  } catch (const std::exception&) {
  }
  ZRPtrArray<ZRLVLeistungsItem*>** items = m_ozItemMap.Lookup(key);
  int* index = m_ozIndexMap.Lookup(key);
  if (!items || !*items || !index) return nullptr;
  const int count = (*items)->GetSize();
  if (step) ++*index;
  // Before the first step (or past the last) there is no item.
  if (*index < 0 || *index >= count) return nullptr;
  ZRLVLeistungsItem* item = (*items)->GetAt(*index);
  // Only a position whose OZ occurs more than once adds a note, with its place counted from 1:
  // index 1 of 3 items passes 2 and 3. The addition is cut to 256 characters, and earlier text in
  // note stays.
  if (item->IsLVItemPosition() && count > 1) {
    ZRString text;
    text.FormatResource(256, 13456, oz, *index + 1, count);
    if (text.GetLength() > 256) text = text.Left(256);
    note += text;
  }
  return item;
}

// ---- component containers ----------------------------------------------------------------------

int ZRLV::SetComponentContainerForSubtree(ZRLVItem* item) {
  // Without an item, or with a count below 1 in the LV's base data, the containers stay untouched.
  // Otherwise the result is 1 as soon as one item's ApplyParameterWerteDict reports success.
  if (!item || GetLVGrunddaten()->GetAnzVorwert() < 1) return 0;
  int applied = 0;
  for (ZRTreePreOrderIterator it(item); !it.IsDone(); it.Next()) {
    auto* posItem = dynamic_cast<ZRLVPosItem*>(it.Current());
    if (!posItem) continue;
    if (ZRLVPosition* component = posItem->GetActiveComponent()) {
      posItem->SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(component, posItem));
      if (posItem->ApplyParameterWerteDict()) applied = 1;
    } else {
      // Without an active component the former container is taken away, so none is left over from
      // an earlier choice.
      posItem->SetComponentContainer(nullptr);
    }
  }
  return applied;
}

// ---- replacing a cost or hour type in the cost lines ----------------------------------------------

namespace {

ZRLVLeistungsItem* ServiceOfTreeLookups(ZRLVKostenAnsatzItem* line) {
  if (ZRLVLeistungsItem* item = line->GetPosition()) return item;
  return line->GetLvPosRef();
}

void DeleteLine(ZRLVKostenAnsatzItem* line) {
  if (ZRLVLeistungsItem* service = ServiceOfTreeLookups(line)) {
    service->DeleteKostenansatzTree(line);
  } else {
    // With no service to delete through, the line leaves its parent's list before it is deleted,
    // so the parent does not keep a pointer to it.
    if (ZRNode* parent = line->ZRNode::GetParent()) parent->RemoveChildAt(parent->IndexOfChild(line), 0);
    line->Delete();
  }
}

// The line of the root's first level with the main cost type, made when missing.
ZRLVKostenAnsatzItem* MainLineFor(ZRLVKostenAnsatzItem* line, ZRKostenart* mainType) {
  ZRNode* root = line;
  while (root->ZRNode::GetParent()) root = root->ZRNode::GetParent();
  for (int i = 0; i < root->GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildAt(i));
    if (child && child->GetKostenArt() == mainType) return child;
  }
  auto* rootLine = dynamic_cast<ZRLVKostenAnsatzItem*>(root);
  // Null comes back when the root is no cost line or has no service; ElementErsetzen then leaves
  // the line where it is.
  ZRLVLeistungsItem* service = rootLine ? ServiceOfTreeLookups(rootLine) : nullptr;
  return service ? service->GenerateKostenansatz(mainType, mainType) : nullptr;
}

}  // namespace

// Treats the item itself, then its children by recursion. A nonzero costTypeMode replaces cost
// types, 0 replaces hour types. The result is 1 on every path, so it does not tell whether
// something changed.
int ZRLV::ElementErsetzen(ZRLVItem* item, ZRKostenart* oldElement, ZRKostenart* newElement, int costTypeMode,
                          bool keepValues, ZRKostenart* newMainCostType) {
  if (!item) return 1;
  // An item outside the filter ends the descent, so its whole subtree stays unchanged.
  if (IsFiltered() && !item->IsInFilter()) return 1;
  if (item->IsLVItemKostenAnsatz()) {
    auto* line = static_cast<ZRLVKostenAnsatzItem*>(item);
    if (costTypeMode) {
      // No replacement at all means deletion. Only a childless line goes at once, and the method
      // must return because the line is gone; a line with children waits for the check after the
      // loop.
      if (!newElement && !newMainCostType) {
        if (line->GetKostenArt() == oldElement && !line->HasChilds()) {
          DeleteLine(line);
          return 1;
        }
      } else if (line->GetKostenArt() == oldElement && oldElement) {
        // With keepValues set, rate and factor are not touched here and only the cost type
        // changes.
        if (!keepValues) {
          // What the line took from the old cost type becomes its own value.
          const bool oldHasRate = !oldElement->GetKosten().IsEmpty();
          const bool newHasRate = newElement && !newElement->GetKosten().IsEmpty();
          if (line->IsAnsatzReferenced()) {
            // If the old type had no rate but the new one has, the line gets an explicit 0 in the
            // old currency; otherwise a new rate of 45, say, would suddenly apply to it.
            if (!oldHasRate && newHasRate)
              line->SetAnsatz(ZRCurrencyNumber(ZRNumber(0.0), oldElement->GetKosten().GetCurrency()), 0);
            else
              line->SetAnsatz(ZRFormulaCurrencyNumber(oldElement->GetKosten()), 0);
          }
          const bool oldHasFactor = !oldElement->GetKFL().IsEmpty();
          const bool newHasFactor = newElement && !newElement->GetKFL().IsEmpty();
          if (line->IsFaktorReferenced()) {
            // The same case for the factor takes 1.0, which leaves a product unchanged.
            if (!oldHasFactor && newHasFactor)
              line->SetFaktor(ZRNumber(1.0));
            else
              line->SetFaktor(oldElement->GetKFL());
          }
        }
        if (newElement) line->SetKostenArt(newElement, 1);
        if (newMainCostType && line->ZRNode::GetParent()) {
          ZRLVKostenAnsatzItem* target = MainLineFor(line, newMainCostType);
          ZRNode* parent = line->ZRNode::GetParent();
          // The line moves only if the main line exists, is not the line itself and is not already
          // its parent. It is detached before AddChild so that it never hangs under two parents.
          if (target && target != line && parent != target) {
            parent->RemoveChildAt(parent->IndexOfChild(line), 0);
            line->ZRNode::SetParent(nullptr);
            target->AddChild(line);
            line->SetModified(1);
          }
        }
      }
    } else if (line->GetBAS() == oldElement) {
      line->SetBAS(dynamic_cast<ZRStundenart*>(newElement));
    }
  } else if (item->IsLVItemPosItem()) {
    auto* service = static_cast<ZRLVLeistungsItem*>(item);
    if (ZRLVKostenAnsatzItem* root = service->GetRealKostenAnsatzTree()) {
      ElementErsetzen(root, oldElement, newElement, costTypeMode, keepValues, newMainCostType);
      // The tree is fetched again because the recursion may have deleted its root. A root left
      // without children is dropped and the service's pointer cleared.
      if ((root = service->GetRealKostenAnsatzTree()) && !root->HasChilds()) {
        service->DeleteKostenansatzTree(root);
        service->SetKostenAnsatzTree(nullptr);
      }
    }
  }
  if (!item->HasChilds()) return 1;
  // From the last child to the first: removals leave the ones still to come in place.
  for (int i = item->GetNumChilds() - 1; i >= 0; --i) {
    // One call can take away more than one child. If i is 3 and only two children remain, the loop
    // counts down to 1 before it goes on.
    if (i >= item->GetNumChilds()) continue;
    ElementErsetzen(ZRLVItem::FromNode(item->GetChildAt(i)), oldElement, newElement, costTypeMode, keepValues,
                    newMainCostType);
  }
  // Childless items have already returned before the loop, so this removes only lines that lost
  // their last child during it. The root is left to the service's branch above.
  if (item->IsLVItemKostenAnsatz() && !item->IsLVItemKostenAnsatzRoot() && !item->HasChilds())
    DeleteLine(static_cast<ZRLVKostenAnsatzItem*>(item));
  return 1;
}

// ---- repeat positions ------------------------------------------------------------------------------

bool ZRLV::CheckBezugWdhPos(ZRLVLeistungsItem* item, ZRLVLeistungsItem* start) {
  // A null item would match each position that has no reference at all.
  if (!item || !start) return false;
  bool released = false;
  for (int i = 0; i < start->GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVLeistungsItem*>(start->GetChildAt(i));
    if (!child) continue;
    if (auto* position = dynamic_cast<ZRLVPosition*>(child); position && position->GetBezugPos() == item) {
      // Flag and reference are cleared together, so the position does not stay marked as a repeat
      // without its base.
      position->SetFlag(5, ' ');
      position->SetBezugPos(nullptr);
      released = true;
    }
    // The recursive call does not depend on released, so the search goes on after a hit and frees
    // further references too. Internal positions are not descended into, and start itself is not
    // examined.
    if (!child->IsLVItemInternPosition() && CheckBezugWdhPos(item, child)) released = true;
  }
  return released;
}
