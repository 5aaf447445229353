// Copies of previous values: a position's reference to a position of a
// previous-value LV (possibly through a chain of them, each with its factor)
// becomes real items of this LV; the temporary copies of the trees of all
// previous-value LVs; the widening of the OZ structure for inserted items.

#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVExBoZuordnung.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRStringUtil.h"

namespace {

constexpr unsigned kActionOzChanged = 7623;
constexpr unsigned kFactorItemText = 19537;

ZRLVLeistungsItem* ServiceCopyVorwert(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

// The LVs are compared by identity, and a missing list contains nothing.
bool Contains(const ZRPtrArray<ZRLV*>* list, ZRLV* lv) {
  for (int i = 0; list && i < list->GetSize(); ++i)
    if (list->GetAt(i) == lv) return true;
  return false;
}

// 1 with the item's previous-value factor applied, times the incoming factor
// unless that is empty or 0.
ZRNumber EffectiveFactor(ZRLVItem* item, const ZRNumber& incoming) {
  // Starting from 1 makes the result the pure factor: an item factor of 2 with an incoming 3 gives
  // 6, while an incoming 0 leaves 2.
  ZRNumber g(1);
  if (auto* posItem = dynamic_cast<ZRLVPosItem*>(item)) posItem->CalcMengeWithVorwertFaktorLeistung(g);
  if (!incoming.IsEmpty() && !(incoming == ZRNumber(0)) && !g.IsEmpty()) g = g * incoming;
  return g;
}

// Flag 30 of an internal position, 19 of any other item: values come from the copy.
void MarkTakenOver(ZRLVLeistungsItem* item) { item->SetFlag(item->IsLVItemInternPosition() ? 30 : 19, 'X'); }

// The walk covers the lines at every depth; the root is only passed through, since it is not a
// line with a reference of its own.
void RemoveBDReferences(ZRLVKostenAnsatzItem* root) {
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(stack.back());
    stack.pop_back();
    if (!line) continue;
    if (!line->IsLVItemKostenAnsatzRoot()) line->RemoveBDReference();
    for (int i = 0; i < line->ZRNode::GetNumChilds(); ++i) stack.push_back(line->ZRNode::GetChildAt(i));
  }
}

}  // namespace

// The method calls itself along the chain of previous values until an item without a further one
// is reached, multiplying the factors on the way. The new item is modelled on the substitute, but
// its estimate or children come from the item at the end of the chain. On refusal, or when only a
// reference is set, copy is left untouched.
void ZRLV::CopyVorwertItemTree(ZRLVItem* source, ZRLVItem*& copy, ZRLVItem* substitute, const ZRNumber& factor,
                               int deep, ZRPtrArray<ZRLV*>* skip, int onlyFiltered, VorwertMap* map,
                               int referenceMode) {
  ZRLVLeistungsItem* s = ServiceCopyVorwert(source);
  if (!source) return;
  // 1. Only items in the filter (cost-estimate items always).
  auto admitted = [onlyFiltered](ZRLVItem* item) {
    return !onlyFiltered || item->IsLVItemKostenAnsatz() || item->IsInFilter();
  };
  if (!admitted(source)) return;

  // 2. Texts of the copy.
  ZRLV* originLv = nullptr;
  ZRString originName;
  ZRString vwOz;
  if (s) {
    // The stored origin name wins; if it is empty, the LV of the previous value supplies it, or
    // the item's own LV if there is none. The OZ likewise falls back to the item's own number.
    originName = s->GetOriginLV();
    ZRLVLeistungsItem* previous = s->GetVorwert();
    originLv = previous ? previous->GetLv(0) : s->GetLv(0);
    if (originName.empty() && originLv) originName = originLv->GetName();
    vwOz = s->GetVorwertOz();
    if (vwOz.empty()) vwOz = s->GetOrdnungsZahl();
  }

  // 3. A previous value that exists is followed.
  ZRLVItem* chosen = substitute;
  bool circular = false;
  if (s && source->IsLVItemPosItem() && s->GetVorwert() && s->IsVorwertReferenced()) {
    ZRLVLeistungsItem* e = s->GetVorwert();
    ZRLV* v = e->GetLv(0);
    if (v) originName = v->GetName();
    // The first item of the chain stays the model for the copy however far the chain leads, so its
    // own data are not replaced by those of the previous value.
    chosen = substitute ? substitute : source;
    ZRLV* own = s->GetLv(0);
    // An LV listed not to follow, or met again along the chain, ends it.
    circular = !v || Contains(skip, v) || v == own;
    if (!circular) {
      // The chain is a local list, so the caller's is not extended. Adding the item's own LV is
      // what ends a loop: if A refers to B and B back to A, the call for B finds A in the list and
      // stops following.
      ZRPtrArray<ZRLV*> chain;
      for (int i = 0; skip && i < skip->GetSize(); ++i) chain.Add(skip->GetAt(i));
      if (own && !Contains(&chain, own)) chain.Add(own);
      {
        const bool formulas = s->HasParameterWerte() != 0;
        const int vFiltered = v->IsFiltered();
        bool tempRef = false;
        // With parameter values, the previous value is calculated for a while as if it belonged to
        // this item. The block ends before the result is examined, so filter state, temporary
        // reference and formulas are back to normal by then, also after a failure.
        korvel::ScopeExit restore([&] {
          if (!formulas) return;
          v->SetFilterState(vFiltered);
          if (tempRef) {
            e->SetTempRefPos(nullptr);
            e->RecalcFormulas();
          }
        });
        if (formulas) {
          v->SetFilterState(IsFiltered());
          if (!IsFiltered() || e->IsInFilterForCalculation()) {
            e->SetTempRefPos(s);
            // Set before the recalculation, so the temporary reference is also removed if
            // RecalcFormulas fails.
            tempRef = true;
            e->RecalcFormulas();
          }
        }
        CopyVorwertItemTree(e, copy, chosen, EffectiveFactor(source, factor), deep, &chain, onlyFiltered, map,
                            referenceMode);
      }
      if (ZRLVLeistungsItem* c = ServiceCopyVorwert(copy)) {
        MarkTakenOver(c);
        ZRLVLeistungsItem* cPrev = c->GetVorwert();
        ZRLV* cPrevLv = cPrev ? cPrev->GetLv(0) : nullptr;
        // A reference into another project is dropped from the finished copy.
        if (cPrevLv && cPrevLv->GetProject() != GetProject()) c->SetVorwertPtr(nullptr, 1);
      }
      return;
    }
    // A circular chain keeps a plain reference.
    if (v) GetLVGrunddaten()->AddVorwert(v);
    ZRLVLeistungsItem* item = ServiceCopyVorwert(chosen);
    // If the model item already belongs to this LV, no copy is made: the item itself gets the
    // reference and, where the source has one, the combined factor. Otherwise the method goes on
    // and creates an item, which receives the reference in step 8 instead of contents.
    if (item && item->GetLv(0) == this) {
      if (auto* ePos = dynamic_cast<ZRLVPosition*>(e)) item->SetVorwert(ePos, 1, nullptr, true);
      if (!s->GetVorwertFaktorLeistung().IsEmpty()) {
        item->SetVorwertFaktorLeistung(EffectiveFactor(source, factor));
        item->SetVorwertFaktorLeistungTyp(ZRString("M"));
      }
      return;
    }
  }

  // 4. Creation.
  ZRLVLeistungsItem* made = nullptr;
  ZRLVLeistungsItem* templ = nullptr;
  // A model item can only lead to a position or an internal position. Text positions are created
  // only when no model is given, and groups not at all; in those cases the method ends without a
  // copy.
  if (chosen) {
    ZRLVLeistungsItem* c = ServiceCopyVorwert(chosen);
    if (!c || !admitted(chosen)) return;
    if (chosen->IsLVItemPosition())
      made = CreatePosition(c);
    else if (chosen->IsLVItemInternPosition())
      made = CreateInternPosition(c);
    // The model is remembered only if it is an item of this LV, because step 6 changes it.
    if (c->GetLv(0) == this) templ = c;
  } else if (s) {
    if (source->IsLVItemPosition())
      made = CreatePosition(s);
    else if (source->IsLVItemInternPosition())
      made = CreateInternPosition(s);
    else if (source->IsLVItemTextPosition())
      made = CreateTextPosition(s);
  }
  if (!made) return;
  copy = made;
  korvel::ScopeExit dropOnFault([&] {
    made->Delete();
    copy = nullptr;
  });

  // 5. Origin texts, external assignment, OZ.
  made->SetOriginLV(originName);
  made->SetVorwertOz(vwOz);
  // An external assignment of the source is carried over unchanged; only without one is a new one
  // built from the origin LV.
  if (ZRLVExBoZuordnung* ex = s ? s->GetExBoZuordnung() : nullptr)
    made->CreateExBoZuordnung(ex->GetExtDBName(), ex->GetExtProjName(), ex->GetExtBOName());
  else if (originLv)
    made->CreateExBoZuordnung(originLv);
  ExtendOzForNewItems(made, 0, 0);

  // 6. A factor other than 1 gets an internal position of its own, below
  // which the copied estimate or children go.
  ZRLVLeistungsItem* parent = made;
  // A factor of 2.5, for example, becomes an internal position with the LV quantity 2.5, and the
  // estimate or children go below that. The factor is then cleared on the item above, so that it
  // is not held in two places. An empty factor or 1 adds no level.
  const ZRNumber g = EffectiveFactor(source, factor);
  if (made->IsLVItemPosItem() && !g.IsEmpty() && !(g == ZRNumber(1))) {
    ZRLVInternPosition* factorItem = CreateInternPosition();
    factorItem->SetKurzText(LoadResourceString(kFactorItemText));
    factorItem->SetLVMenge(ZRFormulaNumber(g), 0);
    made->ZRNode::AddChild(factorItem);
    made->SetVorwertPtr(nullptr, 1);
    made->SetVorwertFaktorLeistung(ZRNumber());
    if (!circular) MarkTakenOver(factorItem);
    if (templ) {
      // The reference is read before it is cleared, because with referenceMode 2 it moves on to
      // the factor position.
      ZRLVLeistungsItem* former = templ->GetVorwert();
      templ->SetVorwertPtr(nullptr, 1);
      templ->SetVorwertFaktorLeistung(ZRNumber());
      if (referenceMode == 2 && source->IsLVItemPosItem() && former) factorItem->SetVorwertPtr(former, 1);
    }
    parent = factorItem;
  }

  // 7. The map and the base-data reference.
  if (map && source->IsLVItemPosItem()) map->SetAt(made, source);
  if (auto* ipos = dynamic_cast<ZRLVInternPosition*>(made)) ipos->RemoveBDReference();

  // 8. What lies below the source.
  if (circular) {
    if (auto* ePos = dynamic_cast<ZRLVPosition*>(s ? s->GetVorwert() : nullptr))
      parent->SetVorwert(ePos, 1, nullptr, true);
  } else if (s && source->IsLVItemPosItem() && !source->HasChildsIgnoringTextpos() &&
             s->GetRealKostenAnsatzTree()) {
    ZRLVItem* newRoot = nullptr;
    // The map is not passed on: CopyItemTree records source to copy, whereas this method records
    // copy to source.
    CopyItemTree(s->GetRealKostenAnsatzTree(), newRoot, false, nullptr, nullptr, 0);
    if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(newRoot)) {
      RemoveBDReferences(root);
      parent->SetKostenAnsatzTree(root);
      root->SetPosition(parent);
    } else if (newRoot) {
      newRoot->Delete();
    }
  } else {
    for (int i = 0; i < source->ZRNode::GetNumChilds(); ++i) {
      ZRLVItem* child = ZRLVItem::FromNode(source->ZRNode::GetChildAt(i));
      if (!child) continue;
      ZRLVItem* newChild = nullptr;
      // With deep 1 the previous values of the children are resolved as well, otherwise they are
      // copied as they stand. The factor passed down is empty because it already sits in the
      // factor position of this level.
      if (deep == 1) {
        CopyVorwertItemTree(child, newChild, nullptr, ZRNumber(), 1, skip, onlyFiltered, map, -1);
      } else if (onlyFiltered) {
        ZRLVCopyParam filtered;
        filtered.m_nurImFilter = 1;
        CopyItemTree(child, newChild, false, &filtered, nullptr, 0);
      } else {
        CopyItemTree(child, newChild, false, nullptr, nullptr, 0);
      }
      // The parent is the factor position if there is one, otherwise the new item itself.
      if (newChild) parent->ZRNode::AddChild(newChild);
    }
  }

  // 9. A new object id when saved.
  made->SetObjId(korvel::pid::Null());
  dropOnFault.Dismiss();
}

// ---- temporary copies of the previous-value trees ---------------------------------------------

void ZRLV::GenerateVorwertTreeCopys() {
  // Copies from an earlier run go first. The two maps are emptied with them, since their pairs
  // name items of the trees just deleted.
  RestoreVorwertReferences();
  m_vorwertReplaceMap.RemoveAll();
  m_vorwertCopyMap.RemoveAll();
  ZRPtrArray<ZRLV*> lvs;
  GetVorwertArray(this, lvs, 1);
  for (int i = 0; i < lvs.GetSize(); ++i) {
    ZRLV* vorwertLv = lvs.GetAt(i);
    if (!vorwertLv || vorwertLv == this) continue;
    ZRLVItemTree* sourceTree = vorwertLv->GetLVItemTree();
    ZRLVItem* sourceRoot = sourceTree ? ZRLVItem::FromNode(sourceTree->GetRoot()) : nullptr;
    auto* tree = new ZRLVItemTree(this);
    auto* root = new ZRLVRoot;
    root->SetLv(vorwertLv);
    tree->SetRoot(root);
    // The tree is listed before anything is copied into it, so RestoreVorwertReferences can free
    // it even if the copying breaks off.
    m_vorwertTreeCopies.Add(tree);
    if (!sourceRoot) continue;
    ZRLVItem* copied = nullptr;
    {
      // The LV counts as not ready while its items are being copied; the guard sets it ready again
      // on every way out.
      vorwertLv->SetVorwertCopyReady(0);
      korvel::ScopeExit ready([vorwertLv] { vorwertLv->SetVorwertCopyReady(1); });
      CopyItemTree(sourceRoot, copied, false, nullptr, &m_vorwertReplaceMap, 1);
    }
    // The copied root goes: no pair may name it.
    if (m_vorwertReplaceMap.Find(sourceRoot) && m_vorwertReplaceMap.GetAt(sourceRoot) == copied)
      m_vorwertReplaceMap.RemoveKey(sourceRoot);
    if (!copied) continue;
    // The copied items move below the new root, which belongs to the previous-value LV. The
    // emptied copy of the old root is then deleted.
    while (copied->ZRNode::GetNumChilds() > 0) {
      ZRNode* child = copied->ZRNode::GetChildAt(0);
      copied->ZRNode::RemoveChildAt(0, 0);
      root->ZRNode::AddChild(child);
    }
    copied->Delete();
  }
  SetLVCacheForLeistItems(this);
  // The second map is the first one reversed and leads from the copy back to the original, so it
  // can only be built once all trees are copied.
  for (int i = 0; i < m_vorwertReplaceMap.GetCount(); ++i)
    m_vorwertCopyMap.SetAt(m_vorwertReplaceMap.GetValueAt(i), m_vorwertReplaceMap.GetKeyAt(i));
}

// This works on the trees that GenerateVorwertTreeCopys has left behind; without them it does
// nothing. Each is calculated with its own LV's filter switched on, and the former state returns
// afterwards. The calculated components are removed before and after, so neither older results
// enter the calculation nor these remain.
void ZRLV::CalculateVorwertTreeCopys() {
  for (int i = 0; i < m_vorwertTreeCopies.GetSize(); ++i) {
    ZRLVItemTree* tree = m_vorwertTreeCopies.GetAt(i);
    ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
    ZRLV* lv = root ? root->GetLv(0) : nullptr;
    if (!lv) continue;
    const int filtered = lv->IsFiltered();
    korvel::ScopeExit restore([lv, filtered] { lv->SetFilterState(filtered); });
    lv->SetFilterState(1);
    lv->RemoveAllCalculatedComponents(false);
    CalculateTreePart(root, lv);
    lv->RemoveAllCalculatedComponents(false);
  }
}

void ZRLV::RestoreVorwertReferences() {
  for (int i = 0; i < m_vorwertTreeCopies.GetSize(); ++i) {
    ZRLVItemTree* tree = m_vorwertTreeCopies.GetAt(i);
    if (!tree) continue;
    // The copies belong to no aggregate: the root takes them along.
    if (ZRLVItem* root = ZRLVItem::FromNode(tree->GetRoot())) {
      // The tree lets go of its root before the root is deleted, so deleting the tree cannot reach
      // it again.
      tree->SetRoot(nullptr);
      root->Delete();
    }
    delete tree;
  }
  m_vorwertTreeCopies.RemoveAll();
}

// ---- OZ structure for inserted previous values ------------------------------------------------

void ZRLV::LvOzVwAdapt(ZRLVItem* inserted, ZRLVItem* target) {
  // The internal levels must hold the inserted subtree at its new place. With two levels
  // available, a target at internal level 1 and an inserted depth of 2, three are needed and the
  // structure is widened; with three available nothing changes.
  ZRStructure* structure = GetLVGrunddaten()->GetOZStruktPtr();
  if (!structure || !inserted || !target) return;
  ZRLV* insertedLv = inserted->GetLv(0);
  int depth = 0;
  if (ZRLVItemTree* tree = insertedLv ? insertedLv->GetLVItemTree() : nullptr) tree->GetMaxLevel(inserted, depth, 0);
  const int offset = target->IsLVItemInternPosition() ? target->GetTypeLevel() : 0;
  if (structure->GetNumLevel(ZRStructure::LEVEL_INTERN) >= offset + depth) return;
  if (!insertedLv || !insertedLv->GetLVGrunddaten()->GetOZStruktPtr()) return;
  ZRStructure::MergeLevels({structure}, target->GetLevel() - 1, offset + depth, 0);
  // The LV is marked as changed before the actions run, and both happen only when the structure
  // was really widened.
  GetLVGrunddaten()->SetModified();
  theActionPool.ExecuteActionsFor(this, kActionOzChanged, kActionOzChanged, nullptr);
}
