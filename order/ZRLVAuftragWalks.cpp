// Read-only walks over an order LV: the hour types and recipes its cost lines
// use, whether cost types and hour types correspond one to one, and the OZ
// set of the positions that have a cost line without hour type.

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRMasterDataBO.h"
#include "support/ZRTreeIterator.h"

namespace {

// Collects facts from the cost lines below the positions of an LV. GetUsedBAS and GetUsedREZ share
// CountUsedBelow, differ only in the object they take from a line, and read the real estimates.
// IsKasBasConsistent and CreateOzHash iterate over the whole tree and read the effective estimates
// through EffectiveKasRoot. CreateOzHash leaves its result in m_ozHash, the others in the caller's
// map or the return value.
template <class Take>
void CountUsedBelow(ZRLV& lv, ZRLVItem* item, ZRLV::UsedMap& counts, Take take,
                    void (ZRLV::*walk)(ZRLVItem*, ZRLV::UsedMap&)) {
  if (!item) return;
  if (item->IsLVItemKostenAnsatz()) {
    // A line without the requested object adds nothing. The first use enters 1 and further uses
    // increment it, so three lines sharing one recipe end at 3.
    if (ZRPersistent* used = take(static_cast<ZRLVKostenAnsatzItem*>(item))) {
      if (int* count = counts.FindValue(used))
        ++*count;
      else
        counts.SetAt(used, 1);
    }
  } else if (item->IsLVItemPosItem()) {
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    // The recursion runs through the member pointer and not through this template, so take and
    // walk have to belong to the same query.
    if (ZRLVKostenAnsatzItem* kas = service ? service->GetRealKostenAnsatzTree() : nullptr) (lv.*walk)(kas, counts);
  }
  for (int i = 0; i < item->GetNumChilds(); ++i) (lv.*walk)(item->GetChildItemAt(i), counts);
}

// The effective estimate of an item up to its root, null when it has none.
ZRLVKostenAnsatzItem* EffectiveKasRoot(ZRLVLeistungsItem* item) {
  ZRLVKostenAnsatzItem* kas = item->GetKostenAnsatzTree(1, 0, true);
  if (!kas) return nullptr;
  return dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(kas->GetRoot()));
}

}  // namespace

void ZRLVAuftrag::GetUsedBAS(ZRLVItem* item, UsedMap& counts) {
  CountUsedBelow(*this, item, counts, [](ZRLVKostenAnsatzItem* line) -> ZRPersistent* { return line->GetBAS(); },
                 &ZRLV::GetUsedBAS);
}

void ZRLVAuftrag::GetUsedREZ(ZRLVItem* item, UsedMap& counts) {
  CountUsedBelow(*this, item, counts, [](ZRLVKostenAnsatzItem* line) -> ZRPersistent* { return line->GetRezept(); },
                 &ZRLV::GetUsedREZ);
}

// Fills a forward and a reverse map in step and stops at the first contradiction. K1 with B1
// followed by K2 with B1 fails in the reverse map; K1 with B1 followed by K1 with B2 fails in the
// forward one. After an answer of 0 the caller's map holds only the pairs met so far.
int ZRLVAuftrag::IsKasBasConsistent(ZRSmallHash<ZRKostenart*, ZRStundenart*>* map) {
  ZRSmallHash<ZRStundenart*, ZRKostenart*> reverse(8);
  ZRSmallHash<ZRKostenart*, ZRStundenart*> own(8);
  // Cleared before the tree is looked up, so an LV without a tree answers 1 with an empty map.
  if (map) map->RemoveAll();
  ZRSmallHash<ZRKostenart*, ZRStundenart*>& seen = map ? *map : own;
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return 1;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(it.Current()));
    if (!service || !service->GetRealKostenAnsatzTree()) continue;
    ZRLVKostenAnsatzItem* kasRoot = EffectiveKasRoot(service);
    if (!kasRoot) continue;
    for (ZRTreePreOrderIterator lines(kasRoot); !lines.IsDone(); lines.Next()) {
      if (lines.Current() == kasRoot) continue;
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines.Current()));
      if (!line) continue;
      ZRKostenart* k = line->GetKostenArt();
      ZRStundenart* b = line->GetBAS();
      // A missing hour type is recorded like a value: a cost type met once without and once with
      // an hour type is inconsistent.
      if (ZRStundenart** kb = seen.FindValue(k)) {
        if (*kb != b) return 0;
      } else {
        seen.SetAt(k, b);
      }
      // Several cost types may lack an hour type, so null is kept out of the reverse map.
      if (b) {
        if (ZRKostenart** bk = reverse.FindValue(b)) {
          if (*bk != k) return 0;
        } else {
          reverse.SetAt(b, k);
        }
      }
    }
  }
  return 1;
}

void ZRLVAuftrag::CreateOzHash() {
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || (!item->IsLVItemPosition() && !item->IsLVItemInternPosition())) continue;
    // The cast relies on the check above, which lets only positions and internal positions
    // through.
    auto* service = static_cast<ZRLVLeistungsItem*>(item);
    ZRLVKostenAnsatzItem* kasRoot = EffectiveKasRoot(service);
    if (!kasRoot) continue;
    for (ZRTreePreOrderIterator lines(kasRoot); !lines.IsDone(); lines.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines.Current()));
      if (line && !line->GetBAS()) {
        // One entry per OZ is kept; a later item with the same OZ replaces the earlier one.
        m_ozHash[service->GetOrdnungsZahl()] = item;
        break;
      }
    }
  }
}
