// The sums of a whole LV, read from the calc item of its root item in the
// current calculation mode, the sums along the hour structure, the codes and
// options of quantity fields, and the LV-wide item lists that the calculation
// and its callers use.

#include <algorithm>
#include <memory>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRTreeIterator.h"

namespace {

ZRLVLeistungsItem* RootItem(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  return tree ? tree->GetRootItem() : nullptr;
}

// Used before adding, so that a missing value counts as 0. ValueIn itself keeps a missing value
// empty.
ZRNumber OrZeroSums(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }

// Empty for a missing table, a null hour type or a type without an entry. Callers may therefore
// pass in what they got from a root or node lookup without checking it.
ZRNumber ValueIn(ZRLVStundenartTable* table, ZRStundenart* h) {
  if (!table || !h) return ZRNumber();
  const ZRExtendedNumber* v = table->FindValue(h);
  return v ? ZRNumber(*v) : ZRNumber();
}

ZRStundenstruktur* HourStructure(ZRLV& lv) {
  return dynamic_cast<ZRStundenstruktur*>(lv.GetLVGrunddaten()->GetStundenstrukturPtr());
}

// Null for a missing node, and also for a node whose record is not an hour type. The loops below
// skip such nodes.
ZRStundenart* HourTypeOf(const ZRHierBOItem* node) {
  return node ? dynamic_cast<ZRStundenart*>(node->GetRecord()) : nullptr;
}

// Every node of the structure's tree in pre-order, the root first.
void PreOrderSums(ZRHierBOItem* node, std::vector<ZRHierBOItem*>& out) {
  // An empty structure adds nothing, so callers may pass its tree unchecked.
  if (!node) return;
  out.push_back(node);
  for (int i = 0; i < node->GetNumChilds(); ++i) PreOrderSums(node->GetChildAt(i), out);
}

// The node that files the hour type, null when the structure does not hold it.
ZRHierBOItem* NodeOf(ZRStundenstruktur* structure, ZRStundenart* h) {
  if (!structure || !h) return nullptr;
  // Lists the whole tree anew for each search and compares records by address. BasWithChildren
  // searches again for every child it descends into, so the cost grows with the size of the
  // structure.
  std::vector<ZRHierBOItem*> nodes;
  PreOrderSums(structure->GetItemTree(), nodes);
  for (ZRHierBOItem* node : nodes)
    if (node->GetRecord() == h) return node;
  return nullptr;
}

using TableOf = ZRLVStundenartTable* (ZRLV::*)(int, unsigned char);

// The value of h in the root's table with, when asked, its admitted children
// down the hour structure (empty counted as 0 once there are children).
ZRNumber BasWithChildren(ZRLV& lv, TableOf table, ZRLV::StundenKatTyp admit, ZRStundenart* h, int cat,
                         unsigned char qt, int withChildren, ZRStundenstruktur* structure) {
  // The value of h itself is taken without asking whether its kind is admitted; that test applies
  // to children only.
  ZRNumber v = ValueIn((lv.*table)(cat, qt), h);
  if (!withChildren) return v;
  ZRHierBOItem* node = NodeOf(structure, h);
  // An hour type without children, or one the structure does not hold, keeps its own value, which
  // may be empty.
  if (!node || node->GetNumChilds() == 0) return v;
  v = OrZeroSums(v);
  for (int i = 0; i < node->GetNumChilds(); ++i) {
    ZRStundenart* child = HourTypeOf(node->GetChildAt(i));
    // A child that is not admitted takes its whole subtree out of the sum, because its own
    // children are reached only through it.
    if (!child || !lv.StundenRelationIsAllowed(child, admit)) continue;
    // Each child brings its own admitted children along. With 10 for h, 5 for a child, 2 for that
    // child's child and an empty second child, the result is 10 + (5 + 2) + 0 = 17.
    v = v + OrZeroSums(BasWithChildren(lv, table, admit, child, cat, qt, 1, structure));
  }
  return v;
}

// The sum over the structure: the root's value, then every admitted hour
// type after the root (without children).
ZRNumber BasSumme(ZRLV& lv, TableOf table, ZRLV::StundenKatTyp forZero, ZRLV::StundenSumTyp typ, unsigned char qt) {
  ZRStundenstruktur* structure = HourStructure(lv);
  if (!structure) return ZRNumber();
  ZRHierBOItem* root = structure->GetItemTree();
  if (!root) return ZRNumber();
  // The root's value goes in whatever its kind. If the root is the only node, that value is the
  // answer and may be empty.
  ZRNumber v = ValueIn((lv.*table)(1, qt), HourTypeOf(root));
  if (root->GetNumChilds() == 0) return v;
  v = OrZeroSums(v);
  std::vector<ZRHierBOItem*> nodes;
  PreOrderSums(root, nodes);
  // Starts at 1 because entry 0 is the root, already in v. Every node is tested on its own, so an
  // admitted type counts even below one that is not admitted, unlike in BasWithChildren.
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    ZRStundenart* h = HourTypeOf(nodes[i]);
    if (!h) continue;
    // Type 0 has no case in the overload for sum types and would admit nothing, so it is replaced
    // by the category the caller gave in forZero.
    const int admitted = typ != 0 ? lv.StundenRelationIsAllowed(h, typ) : lv.StundenRelationIsAllowed(h, forZero);
    if (admitted) v = v + OrZeroSums(ValueIn((lv.*table)(1, qt), h));
  }
  return v;
}

// Makes a new table, owned by the caller, with one entry per hour type of the structure; null when
// the LV has no hour structure.
std::unique_ptr<ZRLVStundenartTable> BasSummen(ZRLV& lv, TableOf table, ZRLV::StundenKatTyp admit, int cat,
                                               unsigned char qt) {
  ZRStundenstruktur* structure = HourStructure(lv);
  if (!structure) return nullptr;
  auto out = std::make_unique<ZRLVStundenartTable>(8);
  std::vector<ZRHierBOItem*> nodes;
  PreOrderSums(structure->GetItemTree(), nodes);
  for (ZRHierBOItem* node : nodes) {
    ZRStundenart* h = HourTypeOf(node);
    if (!h) continue;
    // Each entry already includes the admitted children, so adding up the entries would count the
    // lower types more than once. An empty result gets an entry too.
    out->SetAt(h, ZRExtendedNumber(BasWithChildren(lv, table, admit, h, cat, qt, 1, structure)));
  }
  return out;
}

}  // namespace

// ---- sums of the root item ------------------------------------------------------------------

ZRLVKostenTable* ZRLV::GetKosten(int cat, unsigned char qt) {
  // The category and quantity type go to the root item unchanged. Null means that there is no
  // root, or that the root has no such table, so callers have to check.
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetKosten(cat, qt) : nullptr;
}

ZRLVKostenTable* ZRLV::GetKostenProCurrency(int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetKostenProCurrency(cat, qt) : nullptr;
}

ZRLVKostenTable* ZRLV::GetKASMengen(int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetKASMengen(cat, qt) : nullptr;
}

ZRLVKostenLeistungsItemTable* ZRLV::GetKASMengenForAllLeistungsItem(int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetKASMengenForAllLeistungsItem(cat, qt) : nullptr;
}

int ZRLV::HasPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int cat, unsigned char qt) {
  // Only a group can answer this, so a root of another class, or none, gives 0.
  auto* root = dynamic_cast<ZRLVGroup*>(RootItem(*this));
  return root && root->HasPartOfKASMengen(k, item, cat, qt) ? 1 : 0;
}

ZRExtendedNumber ZRLV::GetPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetPartOfKASMengen(k, item, cat, qt) : ZRExtendedNumber();
}

bool ZRLV::GetAllLeistungsItemForKASMenge(ZRKostenart* k, ZRPtrArray<ZRLVLeistungsItem*>& items, int cat,
                                          unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root && root->GetAllLeistungsItemForKASMenge(k, items, cat, qt);
}

void ZRLV::GetSortedArrayOfAllKASQuantitiesForAllLeistungsItem(ZRPtrArray<ZRLVKostenartLeistungsItemKey*>& keys,
                                                               int cat, unsigned char qt) {
  // The keys are added behind what the array already holds. Earlier entries keep their place and
  // are not sorted, which is why the sort below works from start on.
  ZRLVKostenLeistungsItemTable* table = GetKASMengenForAllLeistungsItem(cat, qt);
  if (!table) return;
  // The keys of the root's table, by pointer: they live as long as the table.
  const int start = keys.GetSize();
  // The const is cast away only to fit the array's type. The keys stay part of the table, so a
  // caller must neither delete nor change them.
  for (int i = 0; i < table->GetCount(); ++i)
    keys.Add(const_cast<ZRLVKostenartLeistungsItemKey*>(&table->GetPairs().ElementAt(i).key));
  // A shell sort that only ever exchanges pairs the order puts the other way
  // round, so an order that leaves keys equal cannot derail it; each pass
  // ends where the previous one last exchanged.
  const int n = keys.GetSize() - start;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    // The last index whose partner still lies inside the range: for 10 keys and a gap of 5 it is
    // 4, which compares entries 4 and 9.
    int limit = n - gap - 1;
    // n passes order any chain; the bound keeps a contradictory order finite.
    for (int pass = 0; limit >= 0 && pass <= n; ++pass) {
      int last = -1;
      for (int i = 0; i <= limit; ++i) {
        ZRLVKostenartLeistungsItemKey*& a = keys.ElementAt(start + i);
        ZRLVKostenartLeistungsItemKey*& b = keys.ElementAt(start + i + gap);
        if (IsKASKeyAfter(*a, *b)) {
          std::swap(a, b);
          last = i;
        }
      }
      // With a last exchange at 3 the next pass covers 0 to 3. A pass without an exchange leaves
      // -1, which ends the loop for this gap.
      limit = last;
    }
  }
}

// Orders by the parent cost type, then the cost type, then the place of the item in the LV. False
// also stands for "cannot be compared", when the first key has no item, LV or cost structure; the
// sort then leaves the pair as it is.
bool ZRLV::IsKASKeyAfter(const ZRLVKostenartLeistungsItemKey& a, const ZRLVKostenartLeistungsItemKey& b) {
  ZRLVLeistungsItem* itemA = a.GetLeistungsItem();
  ZRLV* lv = itemA ? itemA->GetLv(0) : nullptr;
  auto* structure = lv ? dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur()) : nullptr;
  if (!structure) return false;
  const ZRLVKostenartKey ka = a.GetKostenartKey();
  const ZRLVKostenartKey kb = b.GetKostenartKey();
  if (ka.GetParent() != kb.GetParent()) return structure->CompareKostenarten(ka.GetParent(), kb.GetParent());
  if (ka.GetKostenart() != kb.GetKostenart()) return structure->CompareKostenarten(ka.GetKostenart(), kb.GetKostenart());
  ZRLVLeistungsItem* itemB = b.GetLeistungsItem();
  // The same item would not come after itself, so keys that differ in nothing compared here are
  // not exchanged.
  if (itemA == itemB) return false;
  return lv->CheckItem1AfterItem2(itemA, itemB);
}

ZRLVStundenartTable* ZRLV::GetBASMengen(int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetBASMengen(cat, qt) : nullptr;
}

ZRLVStundenartTable* ZRLV::GetBASStunden(int cat, unsigned char qt) {
  ZRLVLeistungsItem* root = RootItem(*this);
  return root ? root->GetBASStunden(cat, qt) : nullptr;
}

// The counterpart of GetKosten with a key, but for quantities: empty when the root, the table or
// the key is missing.
ZRNumber ZRLV::GetKASMenge(const ZRLVKostenartKey& key, int cat, unsigned char qt) {
  ZRLVKostenTable* table = GetKASMengen(cat, qt);
  const ZRExtendedNumber* v = table ? table->FindValue(key) : nullptr;
  return v ? ZRNumber(*v) : ZRNumber();
}

// ---- EKT sums of a main cost type --------------------------------------------------------------

namespace {
// Sets only the cost type and leaves the other parts of the key without a value, so the sums below
// read the entry filed under k alone, not one that also names another cost type.
ZRLVKostenartKey MainKey(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
}  // namespace

// This and the next three sums read the same cost table of the root and differ only in the
// category: 1, 0x10, 0x20 and 2. The hours are the exception: they come from the quantity table,
// under category 1.
ZRNumber ZRLV::GetEKTsumme(ZRKostenart* k) { return GetKosten(MainKey(k), 1, 0); }
ZRNumber ZRLV::GetEKTsummeStundenlohn(ZRKostenart* k) { return GetKosten(MainKey(k), 0x10, 0); }
ZRNumber ZRLV::GetEKTsummeZuschlagsfrei(ZRKostenart* k) { return GetKosten(MainKey(k), 0x20, 0); }
ZRNumber ZRLV::GetEKTsummeBedarfspositionen(ZRKostenart* k) { return GetKosten(MainKey(k), 2, 0); }
ZRNumber ZRLV::GetEKTsummeStunden(ZRKostenart* k) { return GetKASMenge(MainKey(k), 1, 0); }

void ZRLV::GetEKTsummeVorraussichtlicherVergabegewinn(ZRArray<ZRNumber>& values) { values.RemoveAll(); }

// ---- hour types and BAS sums ---------------------------------------------------------------------

int ZRLV::StundenRelationIsAllowed(ZRStundenart* h, StundenKatTyp typ) {
  if (!h) return 0;
  // The categories widen step by step: 0 and 1 admit normal types only, 2 also the Zulage types, 3
  // also those that count for total hours only. An unknown category admits nothing.
  switch (static_cast<int>(typ)) {
    case 0:
    case 1: return h->IsNormal();
    case 2: return h->IsNormal() || h->IsZulage() ? 1 : 0;
    case 3: return h->IsNormal() || h->IsZulage() || h->IsNurGesamtstunden() ? 1 : 0;
    default: return 0;
  }
}

int ZRLV::StundenRelationIsAllowed(ZRStundenart* h, StundenSumTyp typ) {
  if (!h) return 0;
  // Here each code admits exactly one kind and does not include the others. There is no case for
  // 0, which BasSumme handles before it calls.
  switch (static_cast<int>(typ)) {
    case 1: return h->IsNachrichtlich();
    case 2: return h->IsZulage();
    case 3: return h->IsNurGesamtstunden();
    case 4: return h->IsNurGesamtmenge();
    default: return 0;
  }
}

ZRNumber ZRLV::GetBASMenge(ZRStundenart* h, int cat, unsigned char qt, int withChildren) {
  // The cast picks the overload that answers a table. The structure is fetched only when children
  // are wanted; otherwise BasWithChildren returns before it would use the null.
  return BasWithChildren(*this, static_cast<TableOf>(&ZRLV::GetBASMengen), STUNDENKAT_NORMAL, h, cat, qt,
                         withChildren, withChildren ? HourStructure(*this) : nullptr);
}

ZRNumber ZRLV::GetBASStunden(ZRStundenart* h, int cat, unsigned char qt, int withChildren) {
  // Hours admit Zulage types among the children, quantities do not. The two results for one hour
  // type can therefore cover different children.
  return BasWithChildren(*this, static_cast<TableOf>(&ZRLV::GetBASStunden), STUNDENKAT_ZULAGE, h, cat, qt,
                         withChildren, withChildren ? HourStructure(*this) : nullptr);
}

// With type 0 this adds up the normal hour types; any other type selects the single kind it stands
// for.
ZRNumber ZRLV::GetBASMengenSumme(StundenSumTyp typ, unsigned char qt) {
  return BasSumme(*this, static_cast<TableOf>(&ZRLV::GetBASMengen), STUNDENKAT_NORMAL1, typ, qt);
}

// With type 0 the hours also include the Zulage types and those for total hours only, a wider
// choice than for quantities.
ZRNumber ZRLV::GetBASStundenSumme(StundenSumTyp typ, unsigned char qt) {
  return BasSumme(*this, static_cast<TableOf>(&ZRLV::GetBASStunden), STUNDENKAT_GESAMTSTUNDEN, typ, qt);
}

std::unique_ptr<ZRLVStundenartTable> ZRLV::GetBASMengenSummen(int cat, unsigned char qt) {
  return BasSummen(*this, static_cast<TableOf>(&ZRLV::GetBASMengen), STUNDENKAT_NORMAL, cat, qt);
}

std::unique_ptr<ZRLVStundenartTable> ZRLV::GetBASStundenSummen(int cat, unsigned char qt) {
  return BasSummen(*this, static_cast<TableOf>(&ZRLV::GetBASStunden), STUNDENKAT_ZULAGE, cat, qt);
}

// Counts the different currencies among the keys of the root's table per currency: entries in EUR,
// CHF and again EUR give 2. Without a table the answer is 0.
int ZRLV::GetNumberOfTRW() {
  ZRLVKostenTable* table = GetKostenProCurrency(1, 0);
  if (!table) return 0;
  std::vector<ZRString> seen;
  ZRSmallHashIterator<ZRLVKostenartKey, ZRExtendedNumber> it(*table);
  for (it.First(); !it.IsDone(); it.Next()) {
    const ZRString currency = it.CurrentKey().GetCurrencyStr();
    // The check for an empty string has to come first, as the next one reads the first character.
    // The cast is needed because a signed char would hold 0xFF as -1 and never equal it.
    if (currency.IsEmpty() || static_cast<unsigned char>(currency[0]) == 0xFF) continue;
    if (std::find(seen.begin(), seen.end(), currency) == seen.end()) seen.push_back(currency);
  }
  return static_cast<int>(seen.size());
}

// ---- codes and options -----------------------------------------------------------------------------

unsigned ZRLV::GetDefaultMengenFeld() {
  if (IsAngebotLV()) return 2390;
  if (IsAuftragsLV()) return 2390;
  if (IsGemeinkostenLV()) return 2389;
  if (IsVorwertLV()) return 0;
  return 2390;
}

namespace {
int CategoryOption(ZRLV& lv, unsigned id) {
  int value = 0;
  if (theOptMgrPtr) theOptMgrPtr->GetOption(id, value, lv.GetCategory());
  return value;
}
}  // namespace

int ZRLV::GetMengeLeNachRe() { return CategoryOption(*this, 7289); }
int ZRLV::GetMengeLeNachVa() { return CategoryOption(*this, 2869); }

void ZRLV::UpdateOptions() {
  // The application has no context nodes here: its own options stand for
  // the current one.
  int value = 0;
  // Asks without a category, unlike CategoryOption, so the answer does not depend on the kind of
  // this LV. The cast gives the null the pointer type of a category.
  if (theOptMgrPtr) theOptMgrPtr->GetOption(4194, value, static_cast<const ZRBOCategory*>(nullptr));
  // Stored even when there is no option manager, as 0. This replaces the -1 that ShowVorwerte
  // takes for "not read yet".
  m_showVorwerte = static_cast<short>(value);
}

int ZRLV::ShowVorwerte() {
  // The option is read once and then kept, so a later change to it shows only after another call
  // of UpdateOptions.
  if (m_showVorwerte == -1) UpdateOptions();
  return m_showVorwerte;
}

// ---- item lists ----------------------------------------------------------------------------------

void ZRLV::GetKostenAnsatzArray(ZRPtrArray<ZRLVKostenAnsatzItem*>& lines, int onlyFiltered) {
  ZRLVLeistungsItem* root = RootItem(*this);
  if (!root) return;
  const bool filtered = IsFiltered() != 0;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    if (!item) continue;
    auto* pos = dynamic_cast<ZRLVPosItem*>(item);
    // The filter counts only when the caller asks for it and the LV is filtered. In an LV without
    // a filter onlyFiltered lets every position through.
    if (onlyFiltered && !(pos && (pos->IsInFilter() || !filtered))) continue;
    // Only positions without children are taken, and no surcharges.
    if (!pos || pos->GetNumChilds() > 0 || pos->IsZuschlag()) continue;
    // A position that refers to a Vorwert in use adds no lines here, whereas
    // GetMaxLevelofUsedKASinKSTR falls back on the lines of the Vorwert.
    if (pos->GetVorwert() && pos->IsVorwertReferenced()) continue;
    ZRLVKostenAnsatzItem* tree = pos->GetKostenAnsatzTree(1, GetMengenTyp(), true);
    if (!tree) continue;
    ZRTreePreOrderIterator walk(tree);
    // The first Next steps over the root of the tree, so only the items below it are added as
    // lines.
    for (walk.Next(); !walk.IsDone(); walk.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(walk.Current());
      if (line && (!onlyFiltered || line->IsInFilter() || !filtered)) lines.Add(line);
    }
  }
}

void ZRLV::GetSubTreeItemArray(int level, ZRPtrArray<ZRLVLeistungsItem*>& items) {
  if (!IsLVItemTree()) return;
  ZRStructure* structure = GetOZStruktPtr();
  ZRLVLeistungsItem* root = m_lvItemTree->GetRootItem();
  if (!structure || !root) return;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current());
    // The level asked for is itself left out: 2 collects the items on levels 0 and 1. Items are
    // added behind those already in the array.
    if (item && structure->GetLevel(item->GetLevelType(), item->GetTypeLevel() - 1) < level) items.Add(item);
  }
}

void ZRLV::CalculateGLDRest() {
  // Emptied first, so that a second run does not list items twice and an LV without a root ends
  // with an empty rest.
  m_gldRest.RemoveAll();
  if (ZRLVLeistungsItem* root = RootItem(*this)) FillCalcArrayWithItemsForGLDRest(root, 0);
}

void ZRLV::FillCalcArrayWithItemsForGLDRest(ZRLVLeistungsItem* item, int covered) {
  if (!item) return;
  // An item the GLD refers to covers everything below it. These items lose their calculated
  // values, while the others go into the rest. If a group holds a referenced position A and an
  // unreferenced B, the group and B are in the rest and A is cleared.
  if (item->IsGLDReferenced()) {
    item->ClearAllCalculations();
    covered = 1;
  } else if (covered) {
    item->ClearAllCalculations();
  } else {
    m_gldRest.Add(item);
  }
  // covered is passed by value, so a referenced item affects its own subtree and not its siblings.
  // A child of another class becomes null and ends at the check above.
  for (int i = 0; i < item->GetNumChilds(); ++i)
    FillCalcArrayWithItemsForGLDRest(dynamic_cast<ZRLVLeistungsItem*>(item->GetChildAt(i)), covered);
}

void ZRLV::ResetStundenartenKeys() { m_pendingStundenartKeys.clear(); }

// The array belongs to the caller, but its entries point to the parameters of the LV's own set.
std::unique_ptr<ZRPtrArray<ZRLVParameter*>> ZRLV::GetFormelParameterArray() {
  auto out = std::make_unique<ZRPtrArray<ZRLVParameter*>>();
  for (ZRDbAssocSetIterator<ZRLVParameter> it(GetFormelParameterAggr()); !it.IsDone(); it.Next()) {
    ZRLVParameter* p = it.Current();
    // Parameters with state bit 0x10 are left out, so the array can be shorter than the set.
    if (p && !(p->GetState() & 0x10u)) out->Add(p);
  }
  return out;
}

// ---- trivial members ------------------------------------------------------------------------------

ZRPersistent* ZRLV::GetWaehrung() { return GetLVGrunddaten()->GetWaehrungsPtr(); }

// Adds to the list and removes nothing, so classes already entered stay.
void ZRLV::NeedStammdatenTypes(ZRPtrArray<const ZRRuntimeClass*>& classes) {
  classes.Add(ZRUnit::GetThisClass());
  classes.Add(ZRStructure::GetThisClass());
}

ZRLVLeistungsItem* ZRLV::GetItemContainingCalcValuesByRowId(const ZRRowId&, ZRLVLeistungsItem* item) { return item; }

ZRPersistent* ZRLV::WriteBackItem(ZRPersistent*, ZRPersistent* target, ZRWriteBackOption*) { return target; }

int ZRLV::CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(ZRLVItem*, bool) { return -1; }
