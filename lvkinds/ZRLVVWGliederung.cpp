// The previous-value breakdown: the evaluation tree over a copy of a
// previous-value LV, the gathering of the referencing LVs' quantities,
// prices and costs onto it, and the pruning of what stayed unused.

#include "lvkinds/ZRLVVWGliederung.h"

#include <algorithm>

#include "calc/ZRLVCalculations.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

// Gathers what LVs take from a previous-value LV onto a copy of its tree. CreateAuswertungsTree
// makes the copy and keeps a map from original to copied item. AktualizeMengen then clears the
// copy's positions and, for each LV, runs SetMengen before SetKosten; both walk the LV, follow
// references into previous values and find the receiving copy through TargetFor. DeleteZeros
// finally drops what received no quantity. The result tables are owned raw pointers keyed by
// copied items, so an item's entries must go before the item does.
ZRLVLeistungsItem* VwAsService(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

bool VwIsZeroOrEmpty(const ZRNumber& n) { return n.IsEmpty() || n.GetRawValue() == 0; }

// a / b, 0 when b is 0 or empty.
ZRNumber VwDivideOrZero(const ZRNumber& a, const ZRNumber& b) {
  // A base quantity of zero makes the quotient zero, so whatever is scaled by it contributes
  // nothing instead of failing.
  if (VwIsZeroOrEmpty(b)) return ZRNumber(0);
  return a / b;
}

// Empty counts as absent: the sum of two empties is empty.
ZRNumber VwAddAbsent(const ZRNumber& a, const ZRNumber& b) {
  // Empty and zero stay distinct: empty plus 0 is 0, empty plus empty is empty. DeleteZeros relies
  // on this to tell an item that was never referenced from one that gathered zero.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return a + b;
}

// The inner table of `target`, made on first use.
template <class Outer, class Inner>
Inner* VwEntryOf(Outer& outer, ZRLVLeistungsItem* target) {
  // The outer table keeps only a raw pointer to what is made here; ForgetSubtree, Take and the
  // Free methods are what delete it.
  if (auto* found = outer.FindValue(target)) return *found;
  auto* made = new Inner(8);
  outer.SetAt(target, made);
  return made;
}

// Adds every interval table of `source` (per key) times `factor` into the target's.
void VwAddKeyIntervals(ZRLVVWGliederung::KeyIntervalPerItem& outer, ZRLVLeistungsItem* target,
                     const ZRLVKostenIntervalTable& source, const ZRNumber& factor) {
  ZRLVKostenIntervalTable* perKey = VwEntryOf<ZRLVVWGliederung::KeyIntervalPerItem, ZRLVKostenIntervalTable>(outer, target);
  for (const auto& pair : source.GetPairs()) {
    // A key with a null table is skipped, so the target gets no entry for it.
    if (!pair.value) continue;
    ZRLVIntervalTable* intervals = nullptr;
    if (auto* found = perKey->FindValue(pair.key)) {
      intervals = *found;
    } else {
      intervals = new ZRLVIntervalTable(8);
      perKey->SetAt(pair.key, intervals);
    }
    intervals->AddAllScaled(*pair.value, factor);
  }
}

}  // namespace

// ---- construction --------------------------------------------------------------------------------

ZRLVVWGliederung::ZRLVVWGliederung(ZRLV* lv) : m_lv(lv), m_tree(std::make_unique<ZRLVItemTree>(lv)) {
  // The single LV is put into the list too, so AktualizeMengen can loop over m_lvList in both
  // cases.
  m_lvList.Add(lv);
}

ZRLVVWGliederung::ZRLVVWGliederung(const ZRPtrArray<ZRLV*>& lvs) : m_lvList(lvs) {
  // The first LV of the list hosts the tree and supplies filter, quantity type and calculations
  // for all walks.
  m_lv = m_lvList.GetAt(0);
  m_tree = std::make_unique<ZRLVItemTree>(m_lv);
}

// The tables are held by raw pointer, so each dictionary is emptied by hand. The distribution
// dictionaries are made on first need and may still be null here, which their Free methods accept.
ZRLVVWGliederung::~ZRLVVWGliederung() {
  ReleaseTree();
  FreeIntervals(m_distQuantities.get());
  FreeKeyIntervals(m_distCostsPerKey.get());
  FreeIntervals(m_distTotalCosts.get());
  FreeKeyIntervals(m_distCostsPerCurrency.get());
  for (PerItem* dict : {&m_kosten, &m_stunden, &m_kasMengen, &m_currency}) FreePerItem(*dict);
}

void ZRLVVWGliederung::ReleaseTree() {
  ZRLVItem* root = GetRoot();
  // The root is taken off the tree before it is deleted, so the tree never points to a dead item.
  if (m_tree) m_tree->SetRoot(nullptr);
  if (root) root->Delete();
}

// Hands the table over to the caller and removes the entry, so the destructor does not delete it a
// second time. Null when the item has no table.
std::unique_ptr<ZRLVKostenTable> ZRLVVWGliederung::Take(PerItem& dict, ZRLVLeistungsItem* item) {
  ZRLVKostenTable** found = dict.FindValue(item);
  if (!found) return nullptr;
  std::unique_ptr<ZRLVKostenTable> taken(*found);
  dict.RemoveKey(item);
  return taken;
}

void ZRLVVWGliederung::FreePerItem(PerItem& dict) {
  for (const auto& pair : dict.GetPairs()) delete pair.value;
  dict.RemoveAll();
}

void ZRLVVWGliederung::FreeIntervals(IntervalPerItem* dict) {
  if (!dict) return;
  for (const auto& pair : dict->GetPairs()) delete pair.value;
  dict->RemoveAll();
}

// Two levels are owned here: the interval tables under each key and the table that holds them. The
// inner ones go first, since they are reachable only through the outer one.
void ZRLVVWGliederung::FreeKeyIntervals(KeyIntervalPerItem* dict) {
  if (!dict) return;
  for (const auto& pair : dict->GetPairs()) {
    if (!pair.value) continue;
    for (const auto& inner : pair.value->GetPairs()) delete inner.value;
    delete pair.value;
  }
  dict->RemoveAll();
}

// ---- the evaluation tree ---------------------------------------------------------------------------

ZRLVItem* ZRLVVWGliederung::GetRoot() const { return m_tree ? ZRLVItem::FromNode(m_tree->GetRoot()) : nullptr; }

void ZRLVVWGliederung::SetRoot(ZRLVItem* item) {
  if (m_tree) m_tree->SetRoot(item);
}

ZRLV* ZRLVVWGliederung::GetAktVWLV() const { return m_lv ? m_lv->GetAktVWLV() : nullptr; }

void ZRLVVWGliederung::CreateAuswertungsTree(ZRLV* vorwertLv, ZRLVCopyParam* param) {
  m_param = param;
  m_itemMap = std::make_unique<ItemMap>(8);
  if (!m_lv || !vorwertLv) return;
  ZRLVItemTree* source = vorwertLv->GetLVItemTree();
  ZRLVItem* sourceRoot = source ? ZRLVItem::FromNode(source->GetRoot()) : nullptr;
  if (!sourceRoot) return;

  ZRLVItem* copy = nullptr;
  m_lv->CopyItemTree(sourceRoot, copy, false, param, m_itemMap.get(), 0);
  auto* root = new ZRLVRoot;
  if (copy) {
    std::vector<ZRNode*> children;
    // Children are taken off from the last to the first, so the indices still to come do not
    // shift, and are appended in reverse of that. A, B, C is collected as C, B, A and hung under
    // the new root as A, B, C again.
    for (int i = copy->ZRNode::GetNumChilds() - 1; i >= 0; --i) {
      children.push_back(copy->ZRNode::GetChildAt(i));
      copy->ZRNode::RemoveChildAt(i, 0);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) root->ZRNode::AddLastChild(*it);
    // The copied root shell goes; nothing refers to it any more.
    for (int i = m_itemMap->GetCount() - 1; i >= 0; --i)
      if (m_itemMap->GetValueAt(i) == copy) m_itemMap->SetAt(m_itemMap->GetKeyAt(i), root);
    copy->Delete();
  }
  // The old tree is released only once the new root is complete. Gathering has to precede
  // DeleteZeros, which judges the positions by the quantities gathered.
  root->SetLv(m_lv);
  ReleaseTree();
  m_tree->SetRoot(root);
  AktualizeMengen();
  DeleteZeros(root);
}

void ZRLVVWGliederung::AktualizeMengen() {
  ZRLVItem* root = GetRoot();
  if (!root || !m_lv) return;
  // Quantities and prices are written below through the LV's own setters, although the evaluation
  // is no edit of the LV. The scope guard puts both flags back on every way out, an exception
  // included.
  const int wasModified = m_lv->IsModified() ? 1 : 0;
  const int wasSivInvalid = m_lv->IsSIVInvalid();
  korvel::ScopeExit restore([&] {
    m_lv->SetModified(wasModified);
    m_lv->SetSIVInvalid(wasSivInvalid);
  });

  // The list is taken once and reused for each LV, which holds as long as nothing in this method
  // adds or removes items of the copy.
  const std::vector<ZRLVItem*> items = korvel::rawtree::Items(root);
  for (ZRLVItem* item : items) {
    if (!item->IsLVItemPosition()) continue;
    ZRLVLeistungsItem* pos = VwAsService(item);
    // Positions are set to empty, not to 0: the walks add onto these values, and a position still
    // empty afterwards counts as unused.
    pos->SetLVMenge(ZRFormulaNumber(), 1);
    pos->SetVAMenge(ZRFormulaNumber(), 1);
    pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(), ZRString());
  }
  // Calculated components are removed before the calculation, so it starts afresh, and after it,
  // so no intermediate result outlives the step.
  auto calculate = [&](ZRLV* lv) {
    lv->RemoveAllCalculatedComponents(false);
    lv->CalculateTreePart(root, lv);
    lv->RemoveAllCalculatedComponents(false);
  };
  for (int i = 0; i < m_lvList.GetSize(); ++i) {
    ZRLV* lv = m_lvList.GetAt(i);
    if (!lv) continue;
    calculate(lv);
    // The flag is 1 for an LV that is neither SFLV nor SFCompLV. SetMengen then gathers each
    // previous value it finds a target for, otherwise only those the item actually references.
    const int sfFlag = lv->IsSFLV() || lv->IsSFCompLV() ? 0 : 1;
    ZRLVItemTree* tree = lv->GetLVItemTree();
    ZRLVItem* lvRoot = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
    if (lvRoot) {
      // SetKosten starts with an empty quantity and adds no costs until a position or internal
      // position supplies one.
      SetMengen(lvRoot, 0, nullptr, lv, nullptr, ZRNumber(), ZRNumber(), nullptr, sfFlag);
      SetKosten(lvRoot, 0, nullptr, lv, nullptr, ZRNumber(), ZRNumber(1));
    }
    // The prices gathered as totals become unit prices.
    for (ZRLVItem* item : items) {
      if (!item->IsLVItemPosition()) continue;
      auto* pos = dynamic_cast<ZRLVPosition*>(item);
      if (!pos) continue;
      const ZRNumber quantity = pos->GetLVMenge();
      if (VwIsZeroOrEmpty(quantity)) continue;
      const ZRCurrencyNumber total = pos->GetEinheitsPreisFixedKAW();
      if (total.IsEmpty()) continue;
      pos->SetEinheitsPreisFixed(
          ZRFormulaCurrencyNumber(theCurrencyConversionManager.ConvertToKAW(total.GetValue() / quantity)), ZRString());
    }
    calculate(lv);
  }
}

// Removes all traces of a subtree from the map and the result tables. It has to run while the
// items still exist, because they are the keys.
void ZRLVVWGliederung::ForgetSubtree(ZRLVItem* item) {
  for (ZRLVItem* gone : korvel::rawtree::Items(item)) {
    if (m_itemMap)
      for (int i = m_itemMap->GetCount() - 1; i >= 0; --i)
        if (m_itemMap->GetValueAt(i) == gone) m_itemMap->RemoveKey(m_itemMap->GetKeyAt(i));
    ZRLVLeistungsItem* svc = VwAsService(gone);
    if (!svc) continue;
    // The returned owner is dropped at once, which frees the table.
    for (PerItem* dict : {&m_kosten, &m_stunden, &m_kasMengen, &m_currency}) Take(*dict, svc);
    for (IntervalPerItem* dict : {m_distQuantities.get(), m_distTotalCosts.get()}) {
      if (!dict) continue;
      if (ZRLVIntervalTable** found = dict->FindValue(svc)) {
        delete *found;
        dict->RemoveKey(svc);
      }
    }
    for (KeyIntervalPerItem* dict : {m_distCostsPerKey.get(), m_distCostsPerCurrency.get()}) {
      if (!dict) continue;
      if (ZRLVKostenIntervalTable** found = dict->FindValue(svc)) {
        for (const auto& inner : (*found)->GetPairs()) delete inner.value;
        delete *found;
        dict->RemoveKey(svc);
      }
    }
  }
}

void ZRLVVWGliederung::DeleteZeros(ZRLVItem* item) {
  if (!item) return;
  auto drop = [this](ZRLVItem* gone) {
    ForgetSubtree(gone);
    // Detached without deletion first, so the parent holds no pointer to the item when Delete
    // runs.
    if (ZRNode* parent = gone->ZRNode::GetParent()) parent->ZRNode::RemoveChildAt(parent->ZRNode::IndexOfChild(gone), 0);
    gone->Delete();
  };
  if (item->IsLVItemPosItem()) {
    ZRLVLeistungsItem* svc = VwAsService(item);
    // Despite the method's name a quantity of 0 stays; only an empty one, meaning nothing was
    // gathered, drops the item together with what lies below it.
    if (svc && ZRNumber(svc->GetLVMenge()).IsEmpty()) drop(item);
    return;
  }
  // Counting down keeps the remaining indices valid when a child drops itself. The group is tested
  // after its children, so one emptied by this loop goes as well, level by level up to but not
  // including the root.
  for (int i = item->ZRNode::GetNumChilds() - 1; i >= 0; --i)
    DeleteZeros(ZRLVItem::FromNode(item->ZRNode::GetChildAt(i)));
  if (item->IsLVItemGroup() && !item->IsLVItemRoot() && item->ZRNode::GetNumChilds() == 0) drop(item);
}

// ---- the accumulating walks ----------------------------------------------------------------------

ZRLVLeistungsItem* ZRLVVWGliederung::MappedVorwert(ZRLVLeistungsItem* vorwert) {
  // In a filtered LV the referenced item may have a copy standing in for it; that copy is then
  // used for the lookup in TargetFor. Without a filter or an entry the item itself is used.
  if (!vorwert || !m_lv || !m_lv->IsFiltered()) return vorwert;
  ZRLV::VorwertMap& copies = m_lv->GetVorwertCopyMap();
  if (ZRLVItem** mapped = copies.FindValue(vorwert)) return VwAsService(*mapped);
  return vorwert;
}

// Null means the previous value has no counterpart in this tree. Nothing is gathered for it then,
// but the walks still follow its references further.
ZRLVLeistungsItem* ZRLVVWGliederung::TargetFor(ZRLVLeistungsItem* vorwert) {
  if (!vorwert || !m_itemMap) return nullptr;
  ZRLVItem** copy = m_itemMap->FindValue(vorwert);
  return copy ? VwAsService(*copy) : nullptr;
}

// Walks one LV with flag 0 and each referenced previous value with flag 1, carrying the quantity
// reached so far. The quantities are passed by value, so a change made for one branch does not
// leak into its siblings.
void ZRLVVWGliederung::SetMengen(ZRLVItem* item, int flag, ZRLVItem* referencingItem, ZRLV* lv, ZRLVItem* topItem,
                                 ZRNumber lvMenge, ZRNumber vaMenge, ZRLVPosition* referencingPosition, int sfFlag) {
  if (!item || !m_lv) return;
  if (m_lv->IsFiltered() && !item->IsInFilter()) return;
  ZRLVCalculations* calc = m_lv->GetLVCalculations();
  const MengenTyp qt = flag == 1 ? 0 : m_lv->GetMengenTyp();
  if (flag == 0) {
    // The test applies to the LV's own items only. An item outside the total ends the walk here,
    // so nothing below it is gathered either.
    const bool counts = (m_lv->IsSFLV() || m_lv->IsSFCompLV())
                            ? item->IsPartOfGesamtsummePreise(calc, 1, qt, 1, 0, 1, 0) != 0
                            : item->IsPartOfGesamtsummeKosten(calc, 1, qt, 1, 0, 1, 0) != 0;
    if (!counts) return;
  }
  ZRLVLeistungsItem* svc = VwAsService(item);

  if (item->IsLVItemPosition() && flag == 0 && svc) {
    // A position of the LV starts the quantity anew and becomes the one whose price is gathered
    // for everything reached from it.
    lvMenge = svc->GetLVMenge();
    vaMenge = svc->GetVAMenge();
    referencingPosition = dynamic_cast<ZRLVPosition*>(item);
  } else if (item->IsLVItemInternPosition() && svc) {
    ZRLVItem* parent = item->ZRNode::GetParent() ? ZRLVItem::FromNode(item->ZRNode::GetParent()) : nullptr;
    // An internal quantity normally counts per unit of the parent: 10 carried in and 5 of its own
    // give 50. With IsMengenbezug it refers to the parent's whole quantity, so 10 is first divided
    // by the parent's 10 and the result is 5.
    if (svc->IsMengenbezug() && parent) {
      ZRLVItem* base = parent;
      // Below a position entered by reference, the carried quantity stems from the referencing
      // item, so that item's quantity is the divisor.
      if (parent->IsLVItemPosition() && referencingItem) base = referencingItem;
      if (ZRLVLeistungsItem* b = VwAsService(base)) {
        lvMenge = VwDivideOrZero(lvMenge, b->GetLVMenge());
        vaMenge = VwDivideOrZero(vaMenge, flag == 1 ? ZRNumber(b->GetLVMenge()) : ZRNumber(b->GetVAMenge()));
      }
    }
    lvMenge = lvMenge * ZRNumber(svc->GetLVMenge());
    vaMenge = vaMenge * (flag == 1 ? ZRNumber(svc->GetLVMenge()) : ZRNumber(svc->GetVAMenge()));
  }

  if (item->IsLVItemPosItem() && svc) {
    auto* posItem = dynamic_cast<ZRLVPosItem*>(item);
    ZRLVLeistungsItem* own = svc->GetVorwert();
    const bool follows = own && svc->IsVorwertReferenced() != 0;
    if (follows && posItem) {
      // The conversion changes its argument in place, so the target and the referenced item below
      // both receive the converted quantity.
      posItem->CalcMengeWithVorwertFaktorLeistung(lvMenge);
      posItem->CalcMengeWithVorwertFaktorLeistung(vaMenge);
    }
    ZRLVLeistungsItem* vorwert = MappedVorwert(own);
    ZRLVLeistungsItem* target = TargetFor(vorwert);
    if (target && (sfFlag == 1 || follows)) {
      const bool zulage = svc->IsZulage() != 0;
      // A Zulage adds 0 instead of its quantity. This still turns an empty target into 0, so
      // DeleteZeros keeps it.
      const ZRNumber addLv = zulage ? ZRNumber(0) : lvMenge;
      const ZRNumber addVa = zulage ? ZRNumber(0) : vaMenge;
      target->SetLVMenge(ZRFormulaNumber(VwAddAbsent(ZRNumber(target->GetLVMenge()), addLv)), 0);
      target->SetVAMenge(ZRFormulaNumber(VwAddAbsent(ZRNumber(target->GetVAMenge()), addVa)), 0);
      if (!zulage) {
        ZRDistribution* dist = item->GetDistribution(2, 255);
        // An item without a distribution of its own takes that of the LV item through which the
        // walk came.
        if (!dist && topItem && topItem != item) dist = topItem->GetDistribution(2, 255);
        if (dist) {
          if (!m_distQuantities) m_distQuantities = std::make_unique<IntervalPerItem>(8);
          ZRLVIntervalTable* intervals = VwEntryOf<IntervalPerItem, ZRLVIntervalTable>(*m_distQuantities, target);
          // Each interval takes its share of the quantity (weight over the total).
          ZRLVIntervalTable::AddScaled(*intervals, dist->GetWeights(), lvMenge, dist->GetTotal());
        }
      }
      auto* targetPos = dynamic_cast<ZRLVPosition*>(target);
      if (referencingPosition && targetPos && (!m_param || m_param->m_einheitsPreiseFixieren == 1)) {
        // A fixed price goes first; only when there is none is the price calculated. Starting from
        // empty, 2 units at 10 and 3 units at 20 gather 80, a total that AktualizeMengen divides
        // by the quantity.
        ZRNumber price = referencingPosition->GetEinheitsPreisFixedKAW().GetValue();
        if (price.IsEmpty()) price = GetEinheitsPreisInclusiveAAF(referencingPosition, target);
        const ZRNumber gathered = VwAddAbsent(targetPos->GetEinheitsPreisFixedKAW().GetValue(), lvMenge * price);
        targetPos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(theCurrencyConversionManager.ConvertToKAW(gathered)),
                                         ZRString());
      }
    }
    if (follows) {
      // A stored loop of references ends at the first item met twice.
      if (std::find(m_chain.begin(), m_chain.end(), own) == m_chain.end()) {
        // The chain holds the path down to here, not everything visited: the entry is removed on
        // return, so an item referenced from two places is gathered for both.
        m_chain.push_back(own);
        korvel::ScopeExit pop([this] { m_chain.pop_back(); });
        ZRLVItem* nextTop = item->GetLv(0) == lv ? item : topItem;
        SetMengen(own, 1, item, lv, nextTop, lvMenge, vaMenge, referencingPosition, sfFlag);
      }
    }
  }

  // Inside the walked LV each child becomes the top item; in a referenced LV the last one of the
  // walked LV is kept.
  const bool ofLv = item->GetLv(0) == lv;
  for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i) {
    ZRLVItem* child = ZRLVItem::FromNode(item->ZRNode::GetChildAt(i));
    if (!child) continue;
    SetMengen(child, flag, referencingItem, lv, ofLv ? child : topItem, lvMenge, vaMenge, referencingPosition, sfFlag);
  }
}

// Follows the same path as SetMengen with a single quantity and adds costs, hours and cost
// quantities, scaled by it, to the target's tables.
void ZRLVVWGliederung::SetKosten(ZRLVItem* item, int flag, ZRLVItem* referencingItem, ZRLV* lv, ZRLVItem* topItem,
                                 ZRNumber menge, ZRNumber second) {
  if (!item || !m_lv) return;
  if (m_lv->IsFiltered() && !item->IsInFilter()) return;
  ZRLVCalculations* calc = m_lv->GetLVCalculations();
  const MengenTyp qt = flag == 1 ? 0 : m_lv->GetMengenTyp();
  if (flag == 0 && !item->IsPartOfGesamtsummeKosten(calc, 1, qt, 1, 0, 1, 0)) return;
  ZRLVLeistungsItem* svc = VwAsService(item);

  if (item->IsLVItemPosition() && flag == 0 && svc) {
    menge = svc->GetMenge(qt);
  } else if (item->IsLVItemInternPosition() && svc) {
    ZRLVItem* parent = item->ZRNode::GetParent() ? ZRLVItem::FromNode(item->ZRNode::GetParent()) : nullptr;
    if (svc->IsMengenbezug() && parent) {
      ZRLVItem* base = parent;
      if (parent->IsLVItemPosition() && referencingItem) base = referencingItem;
      if (ZRLVLeistungsItem* b = VwAsService(base)) menge = VwDivideOrZero(menge, b->GetMenge(qt));
    }
    menge = menge * ZRNumber(svc->GetMenge(qt));
  }

  ZRLVLeistungsItem* own = svc ? svc->GetVorwert() : nullptr;
  ZRLVLeistungsItem* target = TargetFor(MappedVorwert(own));
  if (target && svc) {
    const ZRExtendedNumber factor(menge);
    auto addInto = [&](PerItem& dict, ZRLVKostenTable* values) {
      // The entry is made even when there is nothing to add, so each target reached has its table.
      // A cost of 3 under a key with a quantity of 10 adds 30 to that key.
      ZRLVKostenTable* mine = VwEntryOf<PerItem, ZRLVKostenTable>(dict, target);
      if (values && !menge.IsEmpty()) mine->AddAllScaled(*values, factor);
    };
    addInto(m_kosten, svc->GetKosten(1, qt));
    addInto(m_kasMengen, svc->GetKASMengen(1, qt) ? svc->GetKASMengen(1, 0) : nullptr);
    addInto(m_stunden, svc->GetKASStunden(1, qt) ? svc->GetKASStunden(1, 0) : nullptr);
    addInto(m_currency, svc->GetKostenProCurrency(1, qt));
    if (ZRLVKostenIntervalTable* dist = svc->GetDistributedKosten(1, 0); dist && !menge.IsEmpty()) {
      if (!m_distCostsPerKey) m_distCostsPerKey = std::make_unique<KeyIntervalPerItem>(8);
      VwAddKeyIntervals(*m_distCostsPerKey, target, *dist, menge);
    }
    if (ZRLVKostenIntervalTable* dist = svc->GetDistributedKostenPerCurrency(1, 0); dist && !menge.IsEmpty()) {
      if (!m_distCostsPerCurrency) m_distCostsPerCurrency = std::make_unique<KeyIntervalPerItem>(8);
      VwAddKeyIntervals(*m_distCostsPerCurrency, target, *dist, menge);
    }
  }

  if (item->IsLVItemPosItem() && own && svc && svc->IsVorwertReferenced()) {
    // Only the quantity handed to the referenced item is converted; the children walked below go
    // on with the unconverted one.
    ZRNumber converted = menge;
    if (auto* posItem = dynamic_cast<ZRLVPosItem*>(item)) posItem->CalcMengeWithVorwertFaktorLeistung(converted);
    if (std::find(m_chain.begin(), m_chain.end(), own) == m_chain.end()) {
      m_chain.push_back(own);
      korvel::ScopeExit pop([this] { m_chain.pop_back(); });
      SetKosten(own, 1, item, lv, item->GetLv(0) == lv ? item : topItem, converted, second);
    }
  }

  const bool ofLv = item->GetLv(0) == lv;
  for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i) {
    ZRLVItem* child = ZRLVItem::FromNode(item->ZRNode::GetChildAt(i));
    if (child) SetKosten(child, flag, referencingItem, lv, ofLv ? child : topItem, menge, second);
  }

  // Done after the children, when their shares are already in the tables per key.
  if (item->IsLVItemRoot() && m_distCostsPerKey) {
    if (!m_distTotalCosts) m_distTotalCosts = std::make_unique<IntervalPerItem>(8);
    for (const auto& pair : m_distCostsPerKey->GetPairs()) {
      ZRLVIntervalTable* total = VwEntryOf<IntervalPerItem, ZRLVIntervalTable>(*m_distTotalCosts, pair.key);
      // The total is the sum over the keys as they stand now (not added to a
      // former total, which would count an earlier LV's share twice).
      total->RemoveAll();
      if (!pair.value) continue;
      for (const auto& perKey : pair.value->GetPairs())
        if (perKey.value) total->AddAll(*perKey.value);
    }
  }
}

// Calculates the unit price of a position without a fixed one as its EKT sum times the position's
// factor, which GetGesamtAAF may adjust. A sum of 50 and a factor of 1.2 give 60; an empty factor
// leaves the sum as it is.
ZRNumber ZRLVVWGliederung::GetEinheitsPreisInclusiveAAF(ZRLVLeistungsItem* position, ZRLVLeistungsItem* target) {
  if (!position || !m_lv) return ZRNumber();
  if (!position->GetEinheitsPreisFixed().IsEmpty()) return ZRNumber();
  ZRLVCalculations* calc = m_lv->GetLVCalculations();
  if (!calc) return ZRNumber();
  ZRExtendedNumber ekt = calc->CalcEKTSum(position, 1, m_lv->GetMengenTyp(), 1, target);
  ZRNumber factor = position->GetFaktor();
  position->GetGesamtAAF(factor);
  if (!factor.IsEmpty()) ekt = ekt * ZRExtendedNumber(factor);
  return ZRNumber(ekt);
}
