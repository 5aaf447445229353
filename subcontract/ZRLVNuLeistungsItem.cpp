/*
 * Finds, creates and drops the award approaches of one item in a two-level tree, award unit first
 * and bidder below it, with a cache for the bidder level. Creation tries the cache, then checks
 * the LV, the unit and the bidder, then walks the tree, and adds nodes only where that walk found
 * none. Reading a remark only looks up, while storing one goes through creation. The cache holds
 * plain pointers into the tree, so whoever deletes an approach must drop its entry as well.
 */
#include "subcontract/ZRLVNuLeistungsItem.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRFastCast.h"

ZRLVNuLeistungsItem::~ZRLVNuLeistungsItem() {
  // The root may outlive the item in the LV's aggregate: it keeps no way back.
  if (m_vergabeAnsatzRoot) m_vergabeAnsatzRoot->ForgetLvLeistungsItem();
  // Runs last because it nulls the member that the line above still needs.
  NuReInitialize();
}

ZRLVLeistungsItem* ZRLVNuLeistungsItem::CastToLeistungItem() { return korvel::FastCast<ZRLVLeistungsItem*>(this); }

void ZRLVNuLeistungsItem::NuSetVergabeAnsatz(ZRVergabeAnsatzRoot* root) {
  // Setting the same root again must not raise its reference count a second time.
  if (root == m_vergabeAnsatzRoot) return;
  ZRVergabeAnsatzRoot* old = m_vergabeAnsatzRoot;
  m_vergabeAnsatzRoot = root;
  if (root) {
    root->IncrRefCounter();
    if (ZRLVLeistungsItem* item = CastToLeistungItem()) root->SetLvLeistungsItemRef(item);
  }
  // The old root is released only after the member points to the new one, so a lookup during the
  // release does not meet the old tree.
  if (old) old->Delete();
}

// On a null result, parent tells how far the search came: null when the unit has no node yet, set
// when only the bidder's approach is missing.
ZRVergabeAnsatz* ZRLVNuLeistungsItem::NuGetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) {
  parent = nullptr;
  // A null bidder is allowed and asks for the unit's node; a bidder that is not real finds
  // nothing. Without a root the cache is not asked either.
  if (!ae || (b && !b->IsReal()) || !m_vergabeAnsatzRoot) return nullptr;
  const ZRVergabeAnsatzKey key(ae, b);
  if (b) {
    if (ZRVergabeAnsatz* const* cached = m_vergabeAnsatzSH.FindValue(key)) {
      // One cast from the plain link: the same answer as through the
      // persistent node's parent.
      parent = korvel::FastCast<ZRVergabeAnsatz*>((*cached)->ZRNode::GetParent());
      return *cached;
    }
  }
  const long units = m_vergabeAnsatzRoot->GetNumChilds();
  for (long i = 0; i < units; ++i) {
    auto* unitNode = korvel::FastCast<ZRVergabeAnsatz*>(m_vergabeAnsatzRoot->GetChildAt(i));
    if (!unitNode || unitNode->GetVergabeEinheit() != ae) continue;
    parent = unitNode;
    // The award-unit node itself is found by walking, never from the cache.
    if (!b) return unitNode;
    const long bidders = unitNode->GetNumChilds();
    for (long j = 0; j < bidders; ++j) {
      auto* approach = korvel::FastCast<ZRVergabeAnsatz*>(unitNode->GetChildAt(j));
      // Approaches under a unit node must carry that same unit; the first child that does not ends
      // the search.
      if (!approach || approach->GetVergabeEinheit() != ae) return nullptr;
      if (approach->GetVergabeBieter() == b) {
        // Only hits are cached, so an approach added after a miss is still found by the next walk.
        m_vergabeAnsatzSH.SetAt(key, approach);
        return approach;
      }
    }
    return nullptr;
  }
  return nullptr;
}

int ZRLVNuLeistungsItem::NuCreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) {
  if (!ae || !b || !b->IsReal()) return 0;
  // A cached approach is returned without repeating the LV, unit and bidder checks below. A
  // refusal leaves out untouched.
  if (ZRVergabeAnsatz* const* cached = m_vergabeAnsatzSH.FindValue(ZRVergabeAnsatzKey(ae, b))) {
    out = *cached;
    return 1;
  }
  ZRLVLeistungsItem* item = CastToLeistungItem();
  if (!item) return 0;
  auto* lv = korvel::FastCast<ZRLVNachUnternehmer*>(item->GetLv(0));
  if (!lv || !lv->IsNachUnternehmerLV()) return 0;
  ZRPtrArray<ZRVergabeEinheit*> units;
  lv->GetVergabeEinheiten(units, false);
  bool known = false;
  for (int i = 0; i < units.GetSize() && !known; ++i) known = units[i] == ae;
  if (!known) return 0;
  // The bidder must be the unit's own award bidder or one of its real bidders.
  if (ae->GetVergabeBieter() != b && !ae->HasRealBieter(b)) return 0;

  ZRVergabeAnsatz* parent = nullptr;
  if (ZRVergabeAnsatz* found = NuGetVergabeAnsatz(ae, b, parent)) {
    out = found;
    return 1;
  }
  if (!parent && !m_vergabeAnsatzRoot) {
    auto* root = new ZRVergabeAnsatzRoot;
    NuSetVergabeAnsatz(root);  // the item holds it
  }
  ZRVergabeAnsatz* unitNode = NuGetVergabeAnsatz(ae, nullptr, parent);
  if (!unitNode) {
    unitNode = new ZRVergabeAnsatz;
    m_vergabeAnsatzRoot->AddChildNode(unitNode);  // the root holds it
    unitNode->SetVergabeEinheit(ae);
    // The parent group learns of the unit only when its node is new; a second bidder of the same
    // unit skips this.
    if (ZRNode* parentNode = item->GetParent()) {
      ZRLVItem* parentItem = ZRLVItem::FromNode(parentNode);
      if (parentItem && parentItem->IsLVNUItemGroup()) {
        ZRPtrArray<ZRVergabeEinheit*> added;
        added.Add(ae);
        parentItem->AddToVergabeEinheitenDict(added);
      }
    }
  }
  auto* approach = new ZRVergabeAnsatz;
  unitNode->AddChildNode(approach);  // the award-unit node holds it
  approach->SetVergabeEinheit(ae);
  approach->SetVergabeBieter(b);
  m_vergabeAnsatzSH.SetAt(ZRVergabeAnsatzKey(ae, b), approach);
  out = approach;
  return 1;
}

// The item's own factor is not included: the walk starts at its parent and ends with the LV root.
// Factors 1.1 on the group and 0.9 on the root give 0.99. The product starts empty, not at 1, so
// that no factor at all stays distinct from a factor of 1.
ZRExtendedNumber ZRLVNuLeistungsItem::NuGetNuParentGesamtAAF(AE ae, B b) {
  ZRLVLeistungsItem* item = CastToLeistungItem();
  if (!item || item->IsLVItemRoot()) return {};
  ZRNumber product;
  ZRLVItem* step = item;
  while (!step->IsLVItemRoot()) {
    step = ZRLVItem::FromNode(step->GetParent());
    if (!step) break;
    // Only an ancestor that holds an approach of its own has a factor: one
    // without answers 1 from its interface, which says nothing.
    ZRVergabeAnsatz* parent = nullptr;
    if (!step->GetVergabeAnsatz(ae, b, parent)) continue;
    const ZRFormulaNumber factor = step->GetNuAAF(ae, b);
    if (factor.IsEmpty()) continue;
    product = product.IsEmpty() ? ZRNumber(factor) : product * ZRNumber(factor);
  }
  return ZRExtendedNumber(product);
}

void ZRLVNuLeistungsItem::NuReInitialize() {
  if (ZRVergabeAnsatzRoot* root = m_vergabeAnsatzRoot) {
    // Detached before clearing, so NuGetVergabeAnsatz answers null while the tree is being
    // emptied.
    m_vergabeAnsatzRoot = nullptr;
    root->Clear(1);
    root->Delete();
  }
  m_vergabeAnsatzSH.RemoveAll();
}

void ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) {
  m_vergabeAnsatzSH.RemoveKey(key);
}

void ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSHAt(AE ae) {
  if (m_vergabeAnsatzSH.IsEmpty()) return;
  // Counts down because each removal changes the entries behind the index; the key is copied since
  // its entry goes away.
  for (int i = m_vergabeAnsatzSH.GetCount() - 1; i >= 0; --i) {
    const ZRVergabeAnsatzKey key = m_vergabeAnsatzSH.GetKeyAt(i);
    if (key.GetVergabeEinheit() == ae) m_vergabeAnsatzSH.RemoveKey(key);
  }
}

void ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH() { m_vergabeAnsatzSH.RemoveAll(); }

ZRString ZRLVNuLeistungsItem::GetNuBemerkung(AE ae, B b) {
  if (!b || !b->IsReal()) return ZRString();
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = NuGetVergabeAnsatz(ae, b, parent);
  return approach ? approach->GetBemerkung() : ZRString();
}

void ZRLVNuLeistungsItem::SetNuBemerkung(const ZRString& text, AE ae, B b) {
  if (!b || !b->IsReal()) return;
  ZRVergabeAnsatz* approach = nullptr;
  // An empty text also creates the approach when it is missing. If creation is refused, the text
  // is dropped without notice.
  if (NuCreateVergabeAnsatz(ae, b, approach) && approach) approach->SetBemerkung(text);
}
