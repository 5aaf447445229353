// Copies and breakdown structures (GLD): a copied position takes the places of
// its source in the GLDs of the source's LV; a GLD serves as the template of a
// copy; items taken over from a previous value take the GLD places over.

#include <map>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCopyHelpers.h"
#include "lv/ZRLVCopyParam.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace {

// Gives null for a null item and for one that is no ZRLVLeistungsItem, so callers test the result
// before use.
ZRLVLeistungsItem* ServiceCopyGLD(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

// Fills the tree's item array and key dictionary on first need. A null GLD, a GLD without a tree
// and a tree already initialized are left alone, so it can be called before each lookup.
void PrepareTree(ZRGLD* gld) {
  ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
  if (!tree || tree->IsInitialized()) return;
  tree->RefreshRSLVItemGldPosItemArray();
  tree->InitializeRSLVItemGldPosItemArray(gld->GetRoot());
  tree->UpdateKeyDictionary();
}

// A new leaf for the item with share 100 and factor 1, or those of `model`.
ZRGLDPosItem* NewLeaf(ZRLVItem* item, ZRGLDItem* model) {
  auto* leaf = new ZRGLDPosItem;
  leaf->SetBOItem(item);
  leaf->SetAnteil(ZRNumber(100));
  leaf->SetUmrechnungEinheit(ZRNumber(1));
  // A null model, or one that is no ZRGLDPosItem, leaves 100 and 1 in place. A model with share 60
  // and factor 2 gives a leaf with 60 and 2. The leaf belongs to nobody yet: the caller attaches
  // it or deletes it.
  if (auto* m = dynamic_cast<ZRGLDPosItem*>(model)) {
    leaf->SetAnteil(m->GetAnteil());
    leaf->SetUmrechnungEinheit(m->GetUmrechnungEinheit());
  }
  return leaf;
}

}  // namespace

// Works on the LV that receives the copy. It pairs the GLDs of both LVs by their source BO, finds
// the groups that hold the source in the one GLD, and hangs a new leaf for the copy under the
// groups with the same keys in the other. The parameter gld is compared with GetSourceBO, so it
// names that common source and not one of the two LVs' own GLDs; null means all pairs. The pointer
// copy is not changed.
void ZRLV::CopyGLDConnections(ZRLVLeistungsItem* source, ZRLVLeistungsItem*& copy, ZRGLD* gld) {
  if (!source || !copy) return;
  ZRLV* sourceLv = source->GetLv(0);
  if (!sourceLv) return;
  ZRPtrArray<ZRGLD*> own, theirs;
  GetGLDSYSArray(own);
  sourceLv->GetGLDSYSArray(theirs);
  if (own.GetSize() == 0 || theirs.GetSize() == 0) return;

  // Pairs (GLD of the source's LV -> GLD of this LV), each GLD at most once.
  ZRSmallHash<ZRGLD*, ZRGLD*> pairs(8);
  // With a given source BO there is at most one pair, made of the first match on each side. If
  // either LV has no such GLD, pairs stays empty and nothing is connected.
  if (gld) {
    ZRGLD* a = nullptr;
    ZRGLD* b = nullptr;
    for (int i = 0; i < theirs.GetSize() && !a; ++i)
      if (theirs.GetAt(i)->GetSourceBO() == gld) a = theirs.GetAt(i);
    for (int i = 0; i < own.GetSize() && !b; ++i)
      if (own.GetAt(i)->GetSourceBO() == gld) b = own.GetAt(i);
    if (a && b) pairs.SetAt(a, b);
  } else {
    // A GLD that has found its partner leaves the list, so several with the same source BO pair up
    // in order: two on each side give first with first and second with second, and a third on one
    // side stays unpaired. If both LVs are the same, each GLD is paired with itself.
    std::vector<ZRGLD*> remaining;
    for (int i = 0; i < theirs.GetSize(); ++i) remaining.push_back(theirs.GetAt(i));
    for (int i = 0; i < own.GetSize(); ++i) {
      ZRGLD* t = own.GetAt(i);
      for (auto it = remaining.begin(); it != remaining.end(); ++it) {
        if ((*it)->GetSourceBO() != t->GetSourceBO()) continue;
        pairs.SetAt(*it, t);
        remaining.erase(it);
        break;
      }
    }
  }

  for (int p = 0; p < pairs.GetCount(); ++p) {
    ZRGLD* a = pairs.GetKeyAt(p);
    ZRGLD* b = pairs.GetValueAt(p);
    PrepareTree(a);
    ZRGLDTree* treeA = a->GetTree();
    ZRGLDTree* treeB = b->GetTree();
    if (!treeA || !treeB) continue;
    // The leaves are copied out of the tree's own array, because treeA and treeB can be the same
    // tree and the loop below adds leaves to it.
    std::vector<ZRGLDItem*> leaves;
    if (ZRPtrArray<ZRGLDItem*>* found = treeA->GetGroupItemArrayForLVItem(source))
      for (int i = 0; i < found->GetSize(); ++i) leaves.push_back(found->GetAt(i));
    ZRPtrArray<ZRGLDGroupItem*> groups;
    treeA->GetGroupItemArrayForLVItem(source, groups);
    for (int i = 0; i < groups.GetSize(); ++i) {
      ZRGLDGroupItem* groupA = groups.GetAt(i);
      if (!groupA) continue;
      // Groups correspond by key. A group that the target GLD lacks is skipped, not created.
      auto* groupB = dynamic_cast<ZRGLDGroupItem*>(b->FindItem(groupA->GetKey()));
      if (!groupB) continue;
      // Leaf i supplies share and factor for group i, which relies on both lookups answering in
      // the same order. With three groups and two leaves, the third group gets share 100 and
      // factor 1.
      ZRGLDItem* model = i < static_cast<int>(leaves.size()) ? leaves[static_cast<std::size_t>(i)] : nullptr;
      ZRGLDPosItem* leaf = NewLeaf(copy, model);
      if (source->IsLVItemPosition()) {
        // The leaf goes in front of the first child group, so positions stay ahead of groups. With
        // the children leaf, leaf, group, at becomes 2; without a child group the leaf is
        // appended.
        int at = -1;
        for (int k = 0; k < groupB->ZRNode::GetNumChilds() && at < 0; ++k) {
          ZRGLDItem* child = ZRGLDItem::FromNode(groupB->ZRNode::GetChildAt(k));
          if (child && child->IsGLDGroupItem()) at = k;
        }
        if (at >= 0)
          groupB->InsertChildNodeAt(at, leaf);
        else
          groupB->AddChildNode(leaf);
      } else if (source->IsLVItemInternPosition()) {
        // Intern positions do not hang directly under the group but under a holder leaf, which is
        // added when the group has none.
        ZRGLDPosItem* holder = groupB->HasChildPosition();
        if (!holder) holder = groupB->AddHolderLeaf();
        holder->AddChildNode(leaf);
      } else {
        // Other kinds of item get no place. The leaf has no parent that would own it, so it is
        // deleted here.
        delete leaf;
        continue;
      }
      treeB->ActualizeRSLVItemGldPosItemArray(copy, leaf);
    }
  }
}

// Copies the source and, for a group, calls itself for the children of the GLD node, so the
// structure below comes from the GLD and not from the source's own children. The tree is only
// tested and passed on. On an early return copy is left untouched, so callers start it at null and
// test it afterwards.
void ZRLV::CopyItemTreeUsingGld(ZRLVItem* source, ZRLVItem*& copy, ZRGLDTree* tree, ZRGLDItem* node,
                                ZRLVCopyParam* param) {
  if (!tree || !source) return;
  // The children are reached only through their group, so a group outside the filter drops its
  // whole branch, even items that are in the filter themselves.
  if (param && param->m_nurImFilter && !source->IsInFilter()) return;
  ZRLVLeistungsItem* svc = ServiceCopyGLD(source);
  if (!svc) return;
  ZRLV* sourceLv = source->GetLv(0);
  ZRLVLeistungsItem* made = nullptr;
  if (source->IsLVItemPosition()) {
    if (svc->IsNU() || svc->IsErloes()) return;
    ZRLVPosition* pos = CreatePosition(svc);
    if (!pos) return;
    made = pos;
    if (param) {
      if (param->m_einheitsPreiseFixieren == 1) korvel::lvcopy::FixUnitPrice(svc, pos);
      if (param->m_vorwertModus == 2) pos->SetVorwert(nullptr, 1, nullptr, true);
      if (!param->m_langTextKopieren) pos->SetLangTextAsUncompressed(ZRString());
      if (!param->m_infoTextKopieren) pos->SetInfoTextAsUncompressed(ZRString());
      if (param->m_kennzeichenZuruecksetzen == 1) korvel::lvcopy::ResetPositionFlags(pos);
    }
    // This link is cleared whatever param says, and also without param.
    pos->SetErloesPos(nullptr);
  } else if (source->IsLVItemInternPosition()) {
    ZRLVPosition* pos = CreatePosition(svc);
    if (!pos) return;
    made = pos;
    // The price is read with the quantity type of the source's LV, or 0 without an LV. It is
    // converted before it is fixed; an empty price fixes nothing.
    const unsigned char qt = sourceLv ? sourceLv->GetMengenTyp() : 0;
    ZRNumber price;
    if (auto* posItem = dynamic_cast<ZRLVPosItem*>(svc)) price = posItem->GetEinheitsPreisInclAAF(1, qt);
    if (!price.IsEmpty())
      pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(theCurrencyConversionManager.ConvertToKAW(price)),
                                 ZRString());
    pos->SetLVMenge(svc->GetMenge(0), 0);
    pos->SetVAMenge(svc->GetMenge(1), 0);
    if (param) {
      if (param->m_vorwertModus == 2) pos->SetVorwert(nullptr, 1, nullptr, true);
      if (!param->m_langTextKopieren) pos->SetLangTextAsUncompressed(ZRString());
      if (!param->m_infoTextKopieren) pos->SetInfoTextAsUncompressed(ZRString());
    }
    // Here the flags are reset in every case, unlike for a plain position, where param decides.
    korvel::lvcopy::ResetPositionFlags(pos);
    pos->SetErloesPos(nullptr);
  } else if (source->IsLVItemTextPosition()) {
    made = CreateTextPosition(svc);
    if (!made) return;
    if (param && param->m_vorwertModus == 2) made->SetVorwert(nullptr, 1, nullptr, true);
  } else if (source->IsLVItemGroup()) {
    made = CreateGroup(svc);
    if (!made) return;
    auto* group = dynamic_cast<ZRGLDGroupItem*>(node);
    // The group takes its number from the key of the GLD group, so the copy is numbered as the GLD
    // is. The root keeps what CreateGroup gave it.
    if (!source->IsLVItemRoot() && group) made->SetOrdnungsZahl(group->GetKey());
    if (param) {
      if (param->m_vorwertModus == 2) made->SetVorwert(nullptr, 1, nullptr, true);
      if (param->m_kennzeichenZuruecksetzen == 1) korvel::lvcopy::ResetGroupFlags(made);
    }
  }
  // An item of none of the four kinds ends here without a copy.
  if (!made) return;
  copy = made;

  // Cost estimate.
  if (source->IsLVItemPosItem() && source->ZRNode::GetNumChilds() == 0 && svc->GetRealKostenAnsatzTree() &&
      !(param && param->m_kostenstrukturModus == 2)) {
    // Only a position item without children brings its cost estimate along, and not in mode 2. The
    // estimate is copied by the plain CopyItemTree, since the GLD does not order it.
    ZRLVItem* newRoot = nullptr;
    CopyItemTree(svc->GetRealKostenAnsatzTree(), newRoot, false, param, nullptr, 0);
    if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(newRoot)) {
      // Position and estimate root are linked in both directions. A result that is no estimate
      // root finds no owner and is deleted below.
      made->SetKostenAnsatzTree(root);
      root->SetPosition(made);
    } else if (newRoot) {
      newRoot->Delete();
    }
  }

  // Children of a group, as the GLD node orders them.
  if (source->IsLVItemGroup() && node) {
    // Collecting into two lists first puts positions before groups in the copy, whatever their
    // order under the node, and shows whether both kinds occur.
    std::vector<std::pair<ZRLVItem*, ZRGLDItem*>> positions, groups;
    ZRGLD* active = GetActiveGLD();
    const bool showAll = !active || active->GetShowAll();
    for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i) {
      ZRGLDItem* child = ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i));
      if (!child) continue;
      ZRLVItem* item = child->GetBOItem();
      // Hidden groups are left out only if an active GLD does not show all. Positions are not
      // tested for visibility.
      if (!showAll && item && item->IsLVItemGroup() && !item->IsLVItemRoot()) {
        auto* g = dynamic_cast<ZRGLDGroupItem*>(child);
        if (g && !g->IsVisible()) continue;
      }
      if (child->IsLVItemReferenced() && item) {
        if (item->IsLVItemGroup())
          groups.emplace_back(item, child);
        else if (item->IsLVItemPosItem())
          positions.emplace_back(item, child);
      } else if (!item) {
        // A child without an item, such as the holder leaf of intern positions, is not copied
        // itself. Its direct children that have an item count as positions of this group.
        for (int k = 0; k < child->ZRNode::GetNumChilds(); ++k) {
          ZRGLDItem* grand = ZRGLDItem::FromNode(child->ZRNode::GetChildAt(k));
          if (grand && grand->GetBOItem()) positions.emplace_back(grand->GetBOItem(), grand);
        }
      }
    }
    ZRLVItem* positionParent = made;
    // A group with both kinds gets an extra group for its positions, so that it holds only groups
    // itself. Three positions and two groups give it three children: the extra group with the
    // three positions, then the two groups. If no extra group can be made, the positions go
    // directly under the copy.
    if (!positions.empty() && !groups.empty()) {
      ZRLVGroup* extra = CreateGroup(svc);
      if (extra) {
        extra->SetObjId(korvel::pid::Null());
        made->ZRNode::AddChild(extra);
        positionParent = extra;
      }
    }
    for (auto& [item, gldNode] : positions) {
      ZRLVItem* newChild = nullptr;
      CopyItemTreeUsingGld(item, newChild, tree, gldNode, param);
      if (newChild) positionParent->ZRNode::AddChild(newChild);
    }
    for (auto& [item, gldNode] : groups) {
      ZRLVItem* newChild = nullptr;
      CopyItemTreeUsingGld(item, newChild, tree, gldNode, param);
      if (newChild) made->ZRNode::AddChild(newChild);
    }
  }
  made->SetObjId(korvel::pid::Null());
}

// In the map the key is the item taken over and the value is the previous-value item it came from.
// Each key takes the GLD places of its value, or those of the given item where the value has none.
// Without a map, the leaves below the item take the item's places.
void ZRLV::CopyGLDVorwertConnection(ZRLVLeistungsItem* item, VorwertMap* copies) {
  if (!item || !item->IsLVItemPosItem()) return;
  ZRLV* itemLv = item->GetLv(0);
  if (copies) {
    for (int i = 0; i < copies->GetCount(); ++i) {
      ZRLVLeistungsItem* k = ServiceCopyGLD(copies->GetKeyAt(i));
      ZRLVLeistungsItem* v = ServiceCopyGLD(copies->GetValueAt(i));
      if (!k || !v || !k->IsLVItemPosItem() || !v->IsLVItemPosItem() || k->ZRNode::GetNumChilds() > 0) continue;
      ZRLV* vLv = v->GetLv(0);
      ZRPtrArray<ZRGLD*> glds;
      if (vLv) vLv->GetGLDSYSArray(glds);
      // The value's LV has no GLD to learn from, so the key takes the item's places in all paired
      // GLDs. If the key is the item itself, it already has them.
      if (glds.GetSize() == 0) {
        if (k != item) CopyGLDConnections(item, k, nullptr);
        continue;
      }
      for (int g = 0; g < glds.GetSize(); ++g) {
        ZRGLD* x = glds.GetAt(g);
        PrepareTree(x);
        ZRGLDTree* treeX = x->GetTree();
        ZRPtrArray<ZRGLDGroupItem*> groups;
        // This is decided for each GLD separately. If the value sits in the GLD from Q1 but not in
        // the one from Q2, the key gets the value's groups for Q1 and the item's groups for Q2.
        const bool sits = treeX && treeX->GetGroupItemArrayForLVItem(v, groups) > 0;
        ZRGLD* q = x->GetSourceBO();
        if (sits) {
          // The item is about to receive the value's places for this source BO. Its present places
          // there are removed first, or it would stand in the old and the new groups at once.
          if (k == item && itemLv) {
            ZRPtrArray<ZRGLD*> ownGlds;
            itemLv->GetGLDSYSArray(ownGlds);
            for (int o = 0; o < ownGlds.GetSize(); ++o)
              if (ownGlds.GetAt(o)->GetSourceBO() == q)
                if (ZRGLDTree* t = ownGlds.GetAt(o)->GetTree()) t->DisconnectLVItemFromGSGroup(item);
          }
          CopyGLDConnections(v, k, q);
        } else if (k != item) {
          CopyGLDConnections(item, k, q);
        }
      }
    }
  } else {
    // Walks the subtree with a stack. Children are pushed last to first, so they are visited in
    // their order. Inner nodes only lead on to the leaves.
    std::vector<ZRNode*> stack{item};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
      ZRLVLeistungsItem* leaf = ServiceCopyGLD(ZRLVItem::FromNode(node));
      if (leaf && node->GetNumChilds() == 0) CopyGLDConnections(item, leaf, nullptr);
    }
  }
  // An intern position that now has children gives up its own places. This has to come last,
  // because the calls above read the item's places as their template and would find none after the
  // disconnect.
  if (item->ZRNode::GetNumChilds() > 0 && item->IsLVItemInternPosition() && itemLv) {
    ZRPtrArray<ZRGLD*> glds;
    itemLv->GetGLDSYSArray(glds);
    for (int g = 0; g < glds.GetSize(); ++g)
      if (ZRGLDTree* t = glds.GetAt(g)->GetTree()) t->DisconnectLVItemFromGSGroup(item);
  }
}
