// The previous-value evaluation.

#include "evaluation/ZRLVExVw.h"

#include <memory>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"
#include "support/ZRTreeIterator.h"

namespace {

// a * b; an overflow leaves a as it was.
ZRNumber TimesVw(const ZRNumber& a, const ZRNumber& b) {
  try {
    return a * b;
  } catch (const ZRException&) {
    return a;
  }
}

// a / b, guarded: 0 when b is 0.
ZRNumber OverVw(const ZRNumber& a, const ZRNumber& b) {
  if (b.IsEmpty() || b.IsZero()) return ZRNumber(0);
  try {
    return a / b;
  } catch (const ZRException&) {
    return a;
  }
}

ZRNumber OrZeroVw(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }

// Every value of the table divided by m (empty results read as 0).
ZRLVKostenTable* DividedVw(const ZRLVKostenTable& table, const ZRNumber& m) {
  auto* out = new ZRLVKostenTable(8);
  for (const auto& pair : table.GetPairs()) out->SetAt(pair.key, ZRExtendedNumber(OrZeroVw(OverVw(pair.value, m))));
  return out;
}

// Counts the ancestors: the root has 0, its children 1. WalkTree compares these depths to find
// which groups have ended.
int TreeDepthVw(ZRLVItem* item) {
  int depth = 0;
  for (ZRNode* up = item ? item->ZRNode::GetParent() : nullptr; up; up = up->GetParent()) ++depth;
  return depth;
}

// Whether an ancestor of the item below the root is an alternative group.
bool InAlternativeGroupVw(ZRLVLeistungsItem* item) {
  for (ZRNode* up = item ? item->ZRNode::GetParent() : nullptr; up && up->GetParent(); up = up->GetParent()) {
    auto* group = dynamic_cast<ZRLVLeistungsItem*>(up->AsLVItem());
    if (group && group->IsLVItemGroup() && group->GetPositionsArt1() == "A") return true;
  }
  return false;
}

ZRLVLeistungsItem* ParentItemVw(ZRLVLeistungsItem* item) {
  ZRNode* up = item ? item->ZRNode::GetParent() : nullptr;
  return up ? dynamic_cast<ZRLVLeistungsItem*>(up->AsLVItem()) : nullptr;
}

// The main hour cost type a key of KAS quantities stands for, null for any other key.
ZRKostenart* MainHourTypeVw(const ZRLVKostenartKey& key) {
  // A key with only a cost type, only a parent, or the same type in both places passes; a cost
  // type under a different parent gives null, as does a type that is not both main and hour type.
  ZRKostenart* k = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
  if (!k || !k->IsHauptkostenart() || !k->IsStundenkostenart()) return nullptr;
  if (key.GetParent() && key.GetParent() != k) return nullptr;
  return k;
}

}  // namespace

ZRLVExVw::ZRLVExVw(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVExVw::~ZRLVExVw() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
}

// Walks the start item's subtree in pre-order and adds each position that has a previous-value
// item and passes the tests below to the entry of that previous-value item. Several positions with
// the same one share an entry. WalkTree later looks the entries up by pointer.
void ZRLVExVw::CreateVorwertAuswertungsMaps(ZRLVItem* start, DrawnMap& drawn) {
  ZRLV* lv = GetLv();
  if (!start || !lv) return;
  const MengenTyp qt = lv->GetMengenTyp();
  const bool filtered = lv->IsFiltered() != 0;
  ZRLVCalculations* calculations = lv->GetLVCalculations();
  ZRTreePreOrderIterator it(start);
  for (; !it.IsDone(); it.Next()) {
    auto* x = dynamic_cast<ZRLVLeistungsItem*>(it.Current() ? it.Current()->AsLVItem() : nullptr);
    if (!x || !(x->IsLVItemPosition() || x->IsLVItemInternPosition())) continue;
    if (filtered && !x->IsInFilter()) continue;
    ZRLVLeistungsItem* vp = x->GetVorwert();
    if (!vp) continue;
    const bool intern = x->IsLVItemInternPosition() != 0;
    // An internal position is judged by the type code and the ancestors of the position it belongs
    // to.
    ZRLVPosition* p = intern ? static_cast<ZRLVInternPosition*>(x)->GetPosition() : dynamic_cast<ZRLVPosition*>(x);
    if (!p) continue;
    // Order and previous-value LVs build codes of ten characters: a missing
    // character counts as absent and the code is used as it is.
    ZRString code = p->GetPosArtsAsString();
    if (code.size() > 11 && code[11] == 'B') code[11] = 'N';
    if (!calculations || (calculations->GetSummationRelationKosten(code, nullptr, 0) & 0x1) == 0) continue;
    if (InAlternativeGroupVw(p)) continue;

    // The entry is created only after every test has passed, so being in the map means that a
    // counted item draws on the position.
    Drawn& entry = drawn[vp];
    // Quantity in the previous-value position's terms.
    ZRNumber q(x->GetMenge(qt));
    const ZRNumber f = x->GetVorwertFaktorLeistung();
    const bool byFactor = x->GetVorwertFaktorLeistungTyp() == 'M';
    // A quantity of 10 with factor 2 becomes 20 for type M and 5 otherwise; an empty factor
    // changes nothing, a zero factor gives 0.
    if (!f.IsEmpty()) q = byFactor ? TimesVw(q, f) : (f.IsZero() ? ZRNumber(0) : OverVw(q, f));
    if (q.IsEmpty()) q = 0;
    ZRLVLeistungsItem* parent = ParentItemVw(x);
    // An internal position without Mengenbezug is multiplied up by its parent's quantity, level by
    // level until an ordinary item is reached: 3 inside a parent of 4 counts as 12.
    for (ZRLVLeistungsItem* cur = x; cur && cur->IsLVItemInternPosition(); cur = ParentItemVw(cur)) {
      ZRLVLeistungsItem* up = ParentItemVw(cur);
      if (!cur->IsMengenbezug() && up) {
        const ZRNumber upQuantity(up->GetMenge(qt));
        if (!upQuantity.IsEmpty()) q = TimesVw(q, upQuantity);
      }
    }
    // A Zulage adds nothing to the quantity, but its hours and costs below are still weighted by
    // q.
    const ZRNumber added = x->IsZulage() ? ZRNumber(0) : q;
    entry.quantity = entry.hasQuantity ? entry.quantity + added : added;
    entry.hasQuantity = true;

    // Hours per main hour cost type.
    if (ZRLVKostenTable* kas = x->GetKASMengen(1, qt)) {
      for (const auto& pair : kas->GetPairs()) {
        ZRKostenart* k = MainHourTypeVw(pair.key);
        if (!k) continue;
        ZRNumber h = TimesVw(OrZeroVw(x->GetStundenProEinheit(k, nullptr)), q);
        // The loop above left the parent's quantity out of q for such an item, so the hours take
        // it in here.
        if (intern && x->IsMengenbezug()) {
          const ZRNumber upQuantity = parent ? ZRNumber(parent->GetMenge(qt)) : ZRNumber();
          h = upQuantity.IsEmpty() || upQuantity.IsZero() ? ZRNumber(0) : TimesVw(h, upQuantity);
        }
        entry.hours.AddValue(ZRLVKostenartKey(k, nullptr, ZRString()), ZRExtendedNumber(h));
      }
    }
    // Costs, weighted by the quantity without the factor.
    ZRNumber q0 = q;
    // Undoes the factor step: with factor 2, the 20 of type M and the 5 of the other type both go
    // back to 10.
    if (!f.IsEmpty()) q0 = byFactor ? (f.IsZero() ? ZRNumber(0) : OverVw(q, f)) : TimesVw(q, f);
    // Added key by key: equal keys summed, an empty value counts as nothing.
    if (ZRLVKostenTable* costs = x->GetKosten(1, qt))
      for (const auto& pair : costs->GetPairs())
        entry.costs.AddValue(pair.key, ZRExtendedNumber(TimesVw(pair.value, q0)));
  }
}

// The map has to be complete before the first tree is walked. A filtered LV brings its own tree
// copies, otherwise the trees of the previous-value LVs in the basic data are used; each tree
// appends its rows in turn.
void ZRLVExVw::CreateAuswertungsItemArray() {
  DrawnMap drawn;
  CreateVorwertAuswertungsMaps(GetStartItem(), drawn);
  ZRLV* lv = GetLv();
  if (!lv) return;
  std::vector<ZRLVItem*> roots;
  if (lv->IsFiltered()) {
    const ZRPtrArray<ZRLVItemTree*>& copies = lv->GetVorwertTreeCopies();
    for (int i = 0; i < copies.GetSize(); ++i)
      if (ZRLVItemTree* tree = copies.GetAt(i)) roots.push_back(ZRLVItem::FromNode(tree->GetRoot()));
  } else {
    ZRLVGrunddaten* basics = lv->GetLVGrunddaten();
    for (int i = 0; i < basics->GetAnzVorwert(); ++i) {
      ZRLV* vorwert = basics->GetVorwertPtr(i);
      ZRLVItemTree* tree = vorwert ? vorwert->GetLVItemTree() : nullptr;
      roots.push_back(tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr);
    }
  }
  for (ZRLVItem* root : roots)
    if (root) WalkTree(root, drawn);
}

// Writes the rows of a position at once and keeps groups on a stack until they end, so the two
// rows of a group follow those of the positions below it.
void ZRLVExVw::WalkTree(ZRLVItem* root, const DrawnMap& drawn) {
  struct Open {
    ZRLVLeistungsItem* group;
    std::unique_ptr<ZRvorwertItem> row;
    int depth;
  };
  std::vector<Open> open;
  // True until a position row follows the latest group. While it is true a new group closes
  // nothing and the earlier ones stay on the stack.
  bool fresh = true;
  ZRLVItem* last = nullptr;
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();

  // Closes a group: its rows (type 2 and 3) come here when flag 42 is set
  // and a referenced position lies below it.
  auto close = [&](Open& g, ZRLVItem* closer) {
    if (g.group->GetFlag(42) != 1) return;
    ZRNumber sum;
    auto hours = std::make_unique<ZRLVKostenTable>(8);
    auto costs = std::make_unique<ZRLVKostenTable>(8);
    bool found = false;
    // The sums take in the whole subtree, so a position in a nested group counts in each marked
    // group around it.
    ZRTreePreOrderIterator it(g.group);
    for (; !it.IsDone(); it.Next()) {
      auto* p = dynamic_cast<ZRLVLeistungsItem*>(it.Current() ? it.Current()->AsLVItem() : nullptr);
      if (!p || p->IsLVItemGroup()) continue;
      auto entry = drawn.find(p);
      if (entry == drawn.end() || !entry->second.hasQuantity) continue;
      found = true;
      sum += entry->second.quantity;
      hours->AddAll(entry->second.hours);
      costs->AddAll(entry->second.costs);
    }
    if (!found) return;
    auto total = std::make_unique<ZRvorwertItem>();
    // The total row points at the item that ended the group, not at the group.
    total->SetItemPtr(dynamic_cast<ZRLVLeistungsItem*>(closer));
    total->SetTyp(ZRvorwertItem::TOTAL);
    total->SetMenge(sum);
    // The copies are made first, because release below leaves the two pointers empty.
    total->SetCosts(new ZRLVKostenTable(*costs));
    total->SetQuantities(new ZRLVKostenTable(*hours));
    g.row->SetMenge(sum);
    g.row->SetCosts(costs.release());
    g.row->SetQuantities(hours.release());
    rows->Add(g.row.release());
    rows->Add(total.release());
  };

  ZRTreePreOrderIterator it(root);
  it.Next();  // the root itself makes no row
  for (; !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it.Current() ? it.Current()->AsLVItem() : nullptr);
    if (!item) continue;
    last = item;
    if (item->IsLVItemGroup()) {
      const int depth = TreeDepthVw(item);
      // With groups of depth 1, 2 and 3 open, a new one of depth 2 closes 3 and then 2 and stays
      // under 1.
      if (!fresh)
        while (!open.empty() && open.back().depth >= depth) {
          close(open.back(), item);
          open.pop_back();
        }
      auto row = std::make_unique<ZRvorwertItem>();
      row->SetItemPtr(item);
      row->SetTyp(ZRvorwertItem::GROUP);
      open.push_back({item, std::move(row), depth});
      fresh = true;
      continue;
    }
    auto entry = drawn.find(item);
    if (entry == drawn.end()) continue;
    const Drawn& d = entry->second;
    auto own = std::make_unique<ZRvorwertItem>();
    own->SetItemPtr(item);
    own->SetTyp(ZRvorwertItem::ITEM);
    own->SetMenge(d.quantity);
    own->SetCosts(new ZRLVKostenTable(d.costs));
    own->SetQuantities(new ZRLVKostenTable(d.hours));
    rows->Add(own.release());
    auto perUnit = std::make_unique<ZRvorwertItem>();
    perUnit->SetItemPtr(item);
    perUnit->SetTyp(ZRvorwertItem::DIVIDED);
    const ZRNumber m = d.hasQuantity ? d.quantity : ZRNumber(0);
    perUnit->SetMenge(m);
    // Costs of 100 at a quantity of 4 give 25 per unit; at zero or below the row gets no tables.
    if (!m.IsEmpty() && m > ZRNumber(0)) {
      perUnit->SetCosts(DividedVw(d.costs, m));
      perUnit->SetQuantities(DividedVw(d.hours, m));
    }
    rows->Add(perUnit.release());
    fresh = false;
  }
  while (!open.empty()) {
    // Groups left at the end close from the innermost outwards, with the last item seen as closer.
    close(open.back(), last);
    open.pop_back();
  }
}
