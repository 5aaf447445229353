// The LV's checks of known errors and hints over its service items. A check
// only finds; it changes no item.

#include <algorithm>
#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "support/ZRHash.h"
#include "support/ZRTreeIterator.h"

namespace {
// Searches the LV's item tree for service items that match registered checks and files each hit
// under the message of its check. CheckForExistingKnownErrorsOrHints picks the checks, prepares
// the GLDs if check 2 is among them, then walks the tree once and hands each service item to the
// Case functions, which judge that one item. The variant selects the condition inside a case. The
// GLD trees have to be refreshed before the walk, because case 2 reads their arrays of entries per
// item.
int HashAddress(void* const& p) { return GetHashValueOfAddress(p); }
}  // namespace

bool ZRLV::CheckForExistingKnownErrorsOrHints(unsigned id, int variant) {
  // Id 0 asks for all registered checks; another id must be registered, or nothing is searched.
  if (id != 0 && !HasRegisteredKnownErrorOrHintID(id)) return false;
  const std::vector<unsigned> ids = id != 0 ? std::vector<unsigned>{id} : GetRegisteredKnownErrorOrHintIDs();
  if (ids.empty()) return false;

  ZRPtrArray<ZRGLD*> glds;
  // Only check 2 reads the GLDs, so a run without it leaves glds empty and skips rebuilding their
  // arrays.
  if (std::find(ids.begin(), ids.end(), 2u) != ids.end()) {
    GetGLDSYSArray(glds);
    for (int i = 0; i < glds.GetSize(); ++i) {
      if (ZRGLDTree* tree = glds.GetAt(i)->GetTree()) {
        tree->RefreshRSLVItemGldPosItemArray();
        tree->InitializeRSLVItemGldPosItemArray(glds.GetAt(i)->GetRoot());
        tree->UpdateKeyDictionary();
      }
    }
  }

  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return false;
  bool found = false;
  ZRTreePreOrderIterator it(tree->GetRoot());
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    if (!item) continue;
    // A hit does not end this loop, so one item can be filed under several messages.
    for (unsigned check : ids) {
      bool hit = false;
      if (check == 1)
        hit = CheckItemForExistingKnownErrorsOrHintsCase0001(item, variant);
      else if (check == 2)
        hit = glds.GetSize() > 0 && CheckItemForExistingKnownErrorsOrHintsCase0002(item, variant, glds);
      else if (check == 3)
        hit = CheckItemForExistingKnownErrorsOrHintsCase0003(item, variant);
      if (!hit) continue;
      if (ZRKnownErrorOrHintMessage* message = GetOrCreateKnownErrorOrHintMessage(check)) {
        message->Add(item);
        found = true;
      }
    }
  }
  return found;
}

bool ZRLV::CheckItemForExistingKnownErrorsOrHintsCase0001(ZRLVLeistungsItem* item, int variant) {
  if (!item || !item->IsLVItemPosItem()) return false;
  if (variant == 1) {
    const ZRNumber quantity = item->GetLVMenge();
    return !quantity.IsEmpty() && quantity < ZRNumber(0.0);
  }
  // The four traits exclude each other: a surcharge that also has an estimate tree gives kinds 2
  // and is a hit, either one alone gives 1 and is not.
  if (variant == 2) {
    int kinds = 0;
    if (item->IsZuschlag()) ++kinds;
    if (item->HasChildsIgnoringTextpos()) ++kinds;
    if (item->GetVorwert() && item->IsVorwertReferenced()) ++kinds;
    if (item->GetRealKostenAnsatzTree()) ++kinds;
    return kinds > 1;
  }
  return false;
}

bool ZRLV::CheckItemForExistingKnownErrorsOrHintsCase0002(ZRLVLeistungsItem* item, int variant,
                                                          ZRPtrArray<ZRGLD*>& glds) {
  if (!item || !item->IsLVItemPosItem()) return false;
  if (variant == 1) {
    const ZRNumber quantity = item->GetVAMenge();
    return !quantity.IsEmpty() && quantity < ZRNumber(0.0);
  }
  if (variant != 2) return false;
  // One GLD position item recorded twice for the item, in any of the GLDs.
  ZRBag<void*> seen(&HashAddress, 4, "ZRBag");
  for (int g = 0; g < glds.GetSize(); ++g) {
    ZRGLDTree* tree = glds.GetAt(g) ? glds.GetAt(g)->GetTree() : nullptr;
    ZRPtrArray<ZRGLDItem*>* entries = tree ? tree->GetGroupItemArrayForLVItem(item) : nullptr;
    if (!entries || entries->GetSize() <= 1) continue;
    for (int i = 0; i < entries->GetSize(); ++i) {
      seen.Add(entries->GetAt(i));
      // The total passes the distinct count at the first repeat: entries A, B, A give 3 against 2.
      if (seen.GetTotalCount() > seen.GetDistinctCount()) return true;
    }
  }
  return false;
}

bool ZRLV::CheckItemForExistingKnownErrorsOrHintsCase0003(ZRLVLeistungsItem* item, int variant) {
  if (!item || !item->IsLVItemInternPosition() || (variant != 1 && variant != 2)) return false;
  if (!item->IsMengenbezug()) return false;
  if (ZRNumber(item->GetLVMenge()).IsEmpty() || ZRNumber(item->GetVAMenge()).IsEmpty()) return false;
  auto* parent = dynamic_cast<ZRLVLeistungsItem*>(item->GetParentItem());
  if (!parent) return false;
  const ZRNumber lv = parent->GetLVMenge();
  const ZRNumber va = parent->GetVAMenge();
  // An empty quantity is not taken for zero; one of the two must be present and zero.
  return (!lv.IsEmpty() && lv.IsZero()) || (!va.IsEmpty() && va.IsZero());
}
