// The drivers of a group's costs, KAS and BAS quantities and hours, EKT sums
// and difference sums: each empties the group's values of one quantity type
// (the entries stay, so a second run makes no new table), hands every child
// that counts to its per-child operation, and drops what stayed empty. Also
// the group's quantity under a GLD node and the three summaries of the items
// and cost-estimate lines below a group. The LV asked is the calculation LV
// (GetCalcLV): the group's own, or for a group a GLD node refers to the LV of
// that GLD.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcGroupWalkLog.h"
#include "calc/ZRLVChildAhead.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRFastCast.h"

namespace {

constexpr int kSettled = ZRLVNachtragItem::STATUS_SETTLED;

// Sets every value of a table to the empty value; in a table of interval
// tables, every interval value.
template <typename Table>
void EmptyValues(Table& table) {
  using V = std::remove_cvref_t<decltype(table.GetValueAt(0))>;
  if constexpr (std::is_pointer_v<V>) {
    for (int i = 0; i < table.GetCount(); ++i)
      if (V inner = table.GetValueAt(i)) inner->SetAllValues(ZRNumber());
  } else {
    table.SetAllValues(V());
  }
}

// Removes the entries whose value stayed empty; in a table of interval
// tables, the interval entries (the keys stay).
template <typename Table>
void DropEmpty(Table& table) {
  using V = std::remove_cvref_t<decltype(table.GetValueAt(0))>;
  if constexpr (std::is_pointer_v<V>) {
    for (int i = 0; i < table.GetCount(); ++i)
      if (V inner = table.GetValueAt(i)) inner->RemoveIf([](const ZRNumber& v) { return v.IsEmpty(); });
  } else {
    table.RemoveIf([](const V& v) { return v.IsEmpty(); });
  }
}

// The LV item's own children (its child list, not the nodes of an active
// GLD); an item has children when that list exists and is not empty.
int NumOwnChildren(const ZRLVItem* item) {
  ZRPtrArray<ZRNode*>* children = item ? item->GetChildArray() : nullptr;
  return children ? children->GetSize() : 0;
}
ZRLVItem* OwnChildAt(const ZRLVItem* item, int i) { return ZRLVItem::FromNode(item->GetChildArray()->GetAt(i)); }
bool HasOwnChildren(const ZRLVItem* item) { return NumOwnChildren(item) > 0; }

ZRGLDItem* ChildNode(ZRGLDItem* node, int i) { return ZRGLDItem::FromNode(node->GetChildAt(i)); }

ZRLVLeistungsItem* Service(ZRLVItem* item) { return korvel::FastCast<ZRLVLeistungsItem*>(item); }

// The children handed to the position form: position items, so that an
// internal position that a GLD node refers to counts by itself (the kind
// test spares a cast per child on this hot path).
ZRLVPosItem* AsPosition(ZRLVItem* item) {
  return item && item->IsLVItemPosItem() ? static_cast<ZRLVPosItem*>(item) : nullptr;
}
ZRLVLeistungsItem* AsGroup(ZRLVItem* item) { return item && item->IsLVItemGroup() ? Service(item) : nullptr; }

// A position without supplement, or with a settled one.
bool Settled(ZRLVLeistungsItem* item) {
  ZRLVNachtragItem* s = item ? item->GetNachtragItem() : nullptr;
  return !s || s->GetStatus() == kSettled;
}
// BAS sums: a supplement counts unless its option 2 keeps it out before it
// is settled.
bool CountsInBAS(ZRLVLeistungsItem* item) {
  ZRLVNachtragItem* s = item ? item->GetNachtragItem() : nullptr;
  return !s || !s->GetOption(2) || s->GetStatus() == kSettled;
}

bool PartOfMengen(ZRLVItem* item, ZRLVCalculations* calcs, unsigned char qt) {
  return item->IsPartOfGesamtsummeMengen(calcs, 1, qt, 1, 0, 1, 0) != 0;
}

// A position whose internal positions stand in the active GLD themselves
// (under a holder node): they, not the position, carry its values there.
bool InternalPositionsInGLD(ZRLVItem* item) {
  const int n = NumOwnChildren(item);
  for (int i = 0; i < n; ++i)
    if (ZRLVItem* child = OwnChildAt(item, i); child && child->IsLVItemInternPosition() && child->GetGLDItem())
      return true;
  return false;
}

// GLD child nodes of the costs and KAS quantities that stand for nothing or
// for an item summed elsewhere: an item with children (a referencing node)
// but a position whose internal positions do not stand in the GLD
// themselves (connected on its own it counts with its values, which hold
// theirs), or a node whose first child node's item has children.
bool SkipChildNode(ZRGLDItem* child) {
  ZRLVItem* item = child ? child->GetBOItem() : nullptr;
  if (!item) return true;
  if (child->IsLVItemReferenced())
    return HasOwnChildren(item) && !(item->IsLVItemPosition() && !InternalPositionsInGLD(item));
  if (child->GetNumChilds() > 0) {
    ZRGLDItem* first = ChildNode(child, 0);
    if (first && HasOwnChildren(first->GetBOItem())) return true;
  }
  return false;
}

// m × share / 100 × unit conversion of the node, when both are given (only a
// position leaf converts units).
ZRNumber SplitByNode(const ZRNumber& m, ZRGLDItem* node) {
  if (!node) return m;
  const ZRNumber share = node->GetAnteil();
  auto* leaf = korvel::FastCast<ZRGLDPosItem*>(node);
  const ZRNumber conversion = leaf ? leaf->GetUmrechnungEinheit() : ZRNumber();
  if (share.IsEmpty() || conversion.IsEmpty()) return m;
  return m * share / ZRNumber(100) * conversion;
}

// The item and every LV item below it, in pre-order (own child lists).
template <typename F>
void ForEachInSubtree(ZRLVItem* start, F f) {
  std::vector<ZRLVItem*> stack{start};
  while (!stack.empty()) {
    ZRLVItem* item = stack.back();
    stack.pop_back();
    f(item);
    for (int i = NumOwnChildren(item) - 1; i >= 0; --i)
      if (ZRLVItem* child = OwnChildAt(item, i)) stack.push_back(child);
  }
}

// Adds to the pair of the key: value into the pair's key, quantity into its value.
template <typename Key>
void AddPair(ZRSmallHash<Key, ZRAssoc<ZRNumber, ZRNumber>>& map, const Key& key, const ZRNumber& value,
             const ZRNumber& quantity) {
  if (ZRAssoc<ZRNumber, ZRNumber>* pair = map.FindValue(key)) {
    pair->key += value;
    pair->value += quantity;
  } else {
    map.SetAt(key, ZRAssoc<ZRNumber, ZRNumber>(value, quantity));
  }
}

}  // namespace

// ---- costs --------------------------------------------------------------------------------------------------

// A group's costs of the next quantity type are mostly those of the type
// before: each child position answers the same cost tables (an estimate's
// tables serve every type) with the same quantity. The walk of the type
// before is written down; the walk of the next type, in the same run and
// the same pass over the group's types, looks at what every child brings
// (nothing is added) and, when every step is the same, takes the sums the
// walk before ended with. Nothing a pass over one group's types does
// between its cost walks changes a child, so the same tables hold the
// same values.
//
// Which entries of a sum keep the empty value's status depends on the
// entries the table held before the walk: the sums are taken only when the
// table starts as that of the walk before did (both empty, or both with
// the keys that walk ended with).
struct ZRLVCalcGroup::CostLog : korvel::calcgroup::WalkOf {
  struct Table {
    TableKind kind = KOSTEN;
    int category = 0;
    int before = 0;  // entries before the walk
    int after = 0;   // entries after the walk, before the empty ones left
    bool startedEmpty = false;
    bool startedAsEnded = false;
    ZRLVKostenTable sums;
  };
  std::vector<CostStep> steps;
  std::vector<Table> tables;
  // The steps a later type checks by the factor alone (a plain position with
  // tables of every type that hold costs), and those it looks at again in
  // full; a step that found no calc item or tables of every type without
  // costs brings nothing whatever the type.
  struct FactorCheck {
    ZRLVPosItem* child;
    std::uint64_t bits;
  };
  std::vector<FactorCheck> factors;
  std::vector<const CostStep*> looks;
  // The tables of the type taken, as its check found them.
  std::vector<ZRLVKostenTable*> into;
  // The entries of each table of the type walked last before its walk
  // (kept here so that its capacity serves every walk).
  struct Before {
    TableKind kind;
    int category;
    int count;
  };
  std::vector<Before> before;
};

ZRLVCalcGroup::CostLog& ZRLVCalcGroup::TheCostLog() {
  static CostLog log;
  return log;
}

ZRLVCalcGroup::TypePass& ZRLVCalcGroup::TheTypePass() {
  static TypePass pass;
  return pass;
}

bool ZRLVCalcGroup::WalkOwnChildrenCosts(ZRLVLeistungsItem* group, ZRLVCalculations* calcs, unsigned char qt,
                                         int kind, ZRLV* lv, std::vector<CostStep>* steps) {
  const bool posOnly = lv && lv->GetCalcPositionsOnly();
  // Unless a derived calc group adds children its own way, the walk asks its
  // targets once.
  const bool ownGroupCosts = typeid(*this) == typeid(ZRLVCalcGroup);
  std::optional<CostWalk> walk;
  bool told = true;
  const int n = NumOwnChildren(group);
  // The child list, asked once: a cost walk does not change the tree.
  ZRPtrArray<ZRNode*>* children = n > 0 ? group->GetChildArray() : nullptr;
  // A child group's costs are read from these two table vectors.
  korvel::calcwalk::ChildAhead ahead(group, lv ? lv->GetCalculationMode() : 0,
                                     korvel::calcwalk::BytesUpTo(*this, m_tables[KOSTEN_PRO_CURRENCY]),
                                     [](const ZRLVCalcGroup& child) {
                                       korvel::calcwalk::PrefetchBlock(child.m_tables[KOSTEN]);
                                       korvel::calcwalk::PrefetchBlock(child.m_tables[KOSTEN_PRO_CURRENCY]);
                                     });
  for (int i = 0; i < n; ++i) {
    ahead.At(i);
    ZRLVItem* child = ZRLVItem::FromNode(children->GetAt(i));
    if (ZRLVPosItem* p = AsPosition(child)) {
      if (ownGroupCosts) {
        if (!walk) {
          walk.emplace(group, AddsChildCostsAsBase(calcs));
          walk->steps = steps;
        }
        if (walk->baseStrategy) {
          AddPositionKostenOf(p, calcs, qt, *walk);
          continue;
        }
      }
      told = false;
      AddPositionKosten(p, calcs, qt, kind, nullptr);
    } else if (ZRLVLeistungsItem* g = AsGroup(child); g && !posOnly) {
      told = false;
      if (!ownGroupCosts) {
        AddGroupKosten(g, calcs, qt, kind, nullptr);
        continue;
      }
      if (!walk) {
        walk.emplace(group, AddsChildCostsAsBase(calcs));
        walk->steps = steps;
      }
      AddGroupKostenOf(g, calcs, qt, kind, nullptr, &*walk);
    }
  }
  return told;
}

bool ZRLVCalcGroup::TakeCostsOfEarlierType(ZRLVLeistungsItem* group, ZRLVCalculations* calcs, unsigned char qt) {
  CostLog& log = TheCostLog();
  // What every child brings for qt, as the walk asks it. The supplement
  // filter of the costs, the mask (of the kinds a walk is written down for),
  // the calc items of the mode and whether a child is a plain position do
  // not depend on the quantity type. The cost tables and the factor are
  // asked again; tables of every type (an estimate's own) are the same ones,
  // and a plain position's factor is its quantity.
  for (const CostLog::FactorCheck& f : log.factors) {
    const ZRNumber factor = f.child->GetMengeWithGLDAufteilung(qt, nullptr);
    if (std::bit_cast<std::uint64_t>(factor.GetRawValue()) != f.bits) return false;
  }
  for (const CostStep* s : log.looks) {
    ChildCostInputs now;
    now.look = true;
    ZRLVChildCostTargets none(s->target, s->category, qt);
    AddChildCostsFrom(calcs, s->child, s->source, 1, qt, group, s->target, none, s->category, nullptr, &now);
    now.look = false;
    if (!(now == s->in)) return false;
  }
  log.into.clear();
  for (const CostLog::Table& t : log.tables) {
    ZRLVKostenTable* now = Find(t.kind, t.category, qt);
    const bool empty = !now || now->IsEmpty();
    bool sameStart = false;
    if (t.startedEmpty) {
      sameStart = empty;
    } else if (t.startedAsEnded && now && now->GetCount() == t.sums.GetCount()) {
      sameStart = true;
      for (int i = 0; sameStart && i < now->GetCount(); ++i) sameStart = ZRKeyEqual(now->GetKeyAt(i), t.sums.GetKeyAt(i));
    }
    if (!sameStart) return false;
    log.into.push_back(empty ? nullptr : now);
  }
  // A table that holds the keys of the sums (checked above, in the same
  // places) takes their values where they are; the others become copies,
  // after those, as making a table may move the tables of its kind.
  for (std::size_t i = 0; i < log.tables.size(); ++i) {
    if (ZRLVKostenTable* now = log.into[i]) {
      const ZRLVKostenTable& sums = log.tables[i].sums;
      for (int k = 0; k < now->GetCount(); ++k) now->GetValueAt(k) = sums.GetValueAt(k);
    }
  }
  for (std::size_t i = 0; i < log.tables.size(); ++i) {
    const CostLog::Table& t = log.tables[i];
    if (!log.into[i]) Table(t.kind, t.category, qt) = t.sums;
  }
  return true;
}

void ZRLVCalcGroup::CalcKosten(ZRLVCalculations* calcs, unsigned char qt, int kind, int first, ZRGLDItem* node) {
  // Only this group's walk just before, in the same pass over its types
  // (not the first type of a pass), may be taken again; any other walk
  // drops it.
  CostLog& log = TheCostLog();
  const bool earlier = log.valid && log.group == this && first == 0;
  log.valid = false;
  TypePass& pass = TheTypePass();
  if (first != 0) ++pass.serial;
  pass.group = this;
  pass.qt = qt;
  pass.first = first != 0;
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  if (!node && !HasOwnChildren(group)) {
    // Nothing below: a group that held costs keeps nothing of an earlier run.
    if (!m_tables[KOSTEN].empty()) ClearAllCalculations();
    return;
  }
  ZRLV* lv = GetCalcLV();
  ForEachOfType(m_tables[KOSTEN], qt, [](ZRLVKostenTable& t) { EmptyValues(t); });
  ForEachOfType(m_tables[KOSTEN_PRO_CURRENCY], qt, [](ZRLVKostenTable& t) { EmptyValues(t); });
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  bool leInputLevel = false;
  if (itl) {
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KOSTEN], qt, [](ZRLVKostenIntervalTable& t) { EmptyValues(t); });
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KOSTEN_PER_CURRENCY], qt, [](ZRLVKostenIntervalTable& t) { EmptyValues(t); });
    if (ZRLVTSItemIntervalTable* t = FindTs(TS_KOSTEN, 1, qt)) EmptyValues(*t);
    if (ZRLVTSItemTotals* t = FindTt(TT_KOSTEN, 1, qt)) EmptyValues(*t);
    leInputLevel = lv->IsAuftragsLV() && (theConfiguration.WithZeitschiene() || theConfiguration.WithLeMeldgVorgang()) &&
                   lv->GetLVGrunddaten() && lv->GetLVGrunddaten()->GetTimeSchedulePtr();
    if (leInputLevel)
      if (ZRLVTSItemTotals* t = FindTt(TT_KOSTEN_LE, 1, qt)) EmptyValues(*t);
  }

  bool noted = false;
  bool taken = false;
  if (!node || !lv || !lv->GetActiveGLD()) {
    // Without a GLD node the group's own children (also when a GLD is active
    // but the group is calculated on its own). A walk of a calc group of
    // this class under the base strategy, without values over time and in
    // an open run, is written down for the next type.
    const ZRLVCalculations::RunScope* run = lv ? ZRLVCalculations::RunScope::Of(lv) : nullptr;
    const bool note = run && !itl && typeid(*this) == typeid(ZRLVCalcGroup) && AddsChildCostsAsBase(calcs);
    if (note && earlier && log.SameRun(run, *lv) && log.qt != qt && TakeCostsOfEarlierType(group, calcs, qt)) {
      taken = true;
    } else if (!note) {
      WalkOwnChildrenCosts(group, calcs, qt, kind, lv, nullptr);
    } else {
      log.steps.clear();
      log.tables.clear();
      // The entries each table of qt holds before the walk.
      std::vector<CostLog::Before>& before = log.before;
      before.clear();
      for (TableKind k : {KOSTEN, KOSTEN_PRO_CURRENCY})
        for (auto it = m_tables[k].begin(), end = m_tables[k].end(); it != end; ++it)
          if (it.slot().second == qt) before.push_back({k, it.slot().first, it->second.GetCount()});
      noted = WalkOwnChildrenCosts(group, calcs, qt, kind, lv, &log.steps);
      // Every sum comes from plain positions into this calc item's tables.
      for (const CostStep& s : log.steps) {
        if (!noted || !s.source || !s.target) continue;
        if (s.target != this || (s.in.costs && !s.in.costs->IsEmpty() && !s.in.plainPosition)) noted = false;
      }
      auto note = [&](TableKind k, int c) {
        for (const CostLog::Table& t : log.tables)
          if (t.kind == k && t.category == c) return;
        const ZRLVKostenTable* table = Find(k, c, qt);
        if (!table) {
          noted = false;
          return;
        }
        CostLog::Table t;
        t.kind = k;
        t.category = c;
        for (const CostLog::Before& b : before)
          if (b.kind == k && b.category == c) t.before = b.count;
        t.after = table->GetCount();
        log.tables.push_back(std::move(t));
      };
      // Steps of the same category follow each other: each table is noted
      // once for them.
      int costsNoted = 0;
      int perCurrencyNoted = 0;
      for (const CostStep& s : log.steps) {
        if (!noted || !s.in.added) continue;
        if (s.category != costsNoted) note(KOSTEN, costsNoted = s.category);
        if (s.in.perCurrencyAdded && s.category != perCurrencyNoted)
          note(KOSTEN_PRO_CURRENCY, perCurrencyNoted = s.category);
      }
    }
  } else {
    const bool posOnly = lv && lv->GetCalcPositionsOnly();
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* childNode = ChildNode(node, i);
      if (SkipChildNode(childNode)) continue;
      ZRLVItem* item = childNode->GetBOItem();
      if (ZRLVPosItem* p = AsPosition(item)) {
        // Supplements not yet settled stay out of the first calculation mode.
        if (!Settled(p) && lv->GetCalculationMode() == 0) continue;
        if (p->IsPartOfGesamtsummeKosten(calcs, 1, qt, 1, 0, 1, 0)) AddPositionKosten(p, calcs, qt, kind, childNode);
      } else if (ZRLVLeistungsItem* g = AsGroup(item); g && !posOnly) {
        AddGroupKosten(g, calcs, qt, kind, childNode);
      }
    }
  }

  ForEachOfType(m_tables[KOSTEN], qt, [](ZRLVKostenTable& t) { DropEmpty(t); });
  ForEachOfType(m_tables[KOSTEN_PRO_CURRENCY], qt, [](ZRLVKostenTable& t) { DropEmpty(t); });
  if (itl) {
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KOSTEN], qt, [](ZRLVKostenIntervalTable& t) { DropEmpty(t); });
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KOSTEN_PER_CURRENCY], qt, [](ZRLVKostenIntervalTable& t) { DropEmpty(t); });
    if (ZRLVTSItemIntervalTable* t = FindTs(TS_KOSTEN, 1, qt)) DropEmpty(*t);
    if (ZRLVTSItemTotals* t = FindTt(TT_KOSTEN, 1, qt)) DropEmpty(*t);
    if (leInputLevel)
      if (ZRLVTSItemTotals* t = FindTt(TT_KOSTEN_LE, 1, qt)) DropEmpty(*t);
  }
  if (taken) {
    // The tables ended as those of the walk written down.
    log.valid = true;
    log.qt = qt;
    return;
  }
  if (!noted) return;
  // What a later type checks of each step (see TakeCostsOfEarlierType).
  log.factors.clear();
  log.looks.clear();
  for (const CostStep& s : log.steps) {
    if (!s.source || !s.target || (s.in.everyType && !s.in.costs)) continue;
    if (s.in.everyType && s.in.plainPosition)
      log.factors.push_back({static_cast<ZRLVPosItem*>(s.child), s.in.factorBits});
    else
      log.looks.push_back(&s);
  }
  // The sums the walk ended with, and how each table started.
  for (CostLog::Table& t : log.tables) {
    const ZRLVKostenTable* table = Find(t.kind, t.category, qt);
    t.startedEmpty = t.before == 0;
    t.startedAsEnded = t.before == t.after && table->GetCount() == t.after;
    t.sums = *table;
  }
  log.Note(this, *lv, qt);
}

// ---- KAS quantities and hours ---------------------------------------------------------------------------------

void ZRLVCalcGroup::CalcKASMengen(ZRLVCalculations* calcs, unsigned char qt, int, ZRGLDItem* node) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  ZRLV* lv = GetCalcLV();
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  ForEachOfType(m_tables[KAS_MENGEN], qt, [](ZRLVKostenTable& t) { EmptyValues(t); });
  ForEachOfType(m_kasProItem, qt, [](ZRLVKostenLeistungsItemTable& t) { EmptyValues(t); });
  if (itl) {
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KAS_MENGEN], qt, [](ZRLVKostenIntervalTable& t) { EmptyValues(t); });
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KAS_PERSONAL], qt, [](ZRLVKostenIntervalTable& t) { EmptyValues(t); });
  }

  if (node) {
    // A node without children visits nothing.
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* childNode = ChildNode(node, i);
      if (SkipChildNode(childNode)) continue;
      ZRLVItem* item = childNode->GetBOItem();
      if (ZRLVPosItem* p = AsPosition(item)) {
        if (PartOfMengen(p, calcs, qt)) AddPositionKASMengen(p, calcs, qt, childNode);
      } else if (ZRLVLeistungsItem* g = AsGroup(item)) {
        AddGroupKASMengen(g, calcs, qt, childNode);
      }
    }
  } else {
    const int n = NumOwnChildren(group);
    for (int i = 0; i < n; ++i) {
      ZRLVItem* child = OwnChildAt(group, i);
      if (ZRLVPosItem* p = AsPosition(child)) AddPositionKASMengen(p, calcs, qt, nullptr);
      else if (ZRLVLeistungsItem* g = AsGroup(child)) AddGroupKASMengen(g, calcs, qt, nullptr);
    }
  }

  // The quantities keep their keys with empty values; the distributions drop theirs.
  if (itl) {
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KAS_MENGEN], qt, [](ZRLVKostenIntervalTable& t) { DropEmpty(t); });
    if (m_dist) ForEachOfType(m_dist->keyed[KY_KAS_PERSONAL], qt, [](ZRLVKostenIntervalTable& t) { DropEmpty(t); });
  }
}

void ZRLVCalcGroup::CalcKASStunden(ZRLVCalculations* calcs, unsigned char qt, int, ZRGLDItem* node) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  ForEachOfType(m_tables[KAS_STUNDEN], qt, [](ZRLVKostenTable& t) { EmptyValues(t); });

  if (node) {
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* childNode = ChildNode(node, i);
      if (!childNode) continue;
      ZRLVLeistungsItem* item = Service(childNode->GetBOItem());
      if (!childNode->GetGLDFlag() || childNode->GetNumChilds() == 0) {
        if (ZRLVPosItem* p = AsPosition(item)) {
          if (Settled(p) && PartOfMengen(p, calcs, qt)) AddPositionKASStunden(p, calcs, qt, childNode);
        } else if (ZRLVLeistungsItem* g = AsGroup(item)) {
          AddGroupKASStunden(g, calcs, qt, childNode);
        }
        continue;
      }
      // A flagged node with children hands its own child nodes on, with the
      // hours of its LV item.
      if (!item || !Settled(item)) continue;
      for (int j = 0; j < childNode->GetNumChilds(); ++j) {
        ZRGLDItem* g = ChildNode(childNode, j);
        ZRLVItem* gItem = g ? g->GetBOItem() : nullptr;
        if (gItem && PartOfMengen(gItem, calcs, qt)) AddPositionKASStunden(item, calcs, qt, g);
      }
    }
  } else {
    const int n = NumOwnChildren(group);
    for (int i = 0; i < n; ++i) {
      ZRLVItem* child = OwnChildAt(group, i);
      if (ZRLVPosItem* p = AsPosition(child)) {
        // Supplements count in the hours only once settled.
        if (Settled(p)) AddPositionKASStunden(p, calcs, qt, nullptr);
      } else if (ZRLVLeistungsItem* g = AsGroup(child)) {
        AddGroupKASStunden(g, calcs, qt, nullptr);
      }
    }
  }
  // The hours keep their keys with empty values.
}

// ---- BAS quantities and hours -----------------------------------------------------------------------------------

void ZRLVCalcGroup::CalcBAS(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node, bool hours) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  if (auto* tables = BasTables(hours)) ForEachOfType(*tables, qt, [](ZRLVStundenartTable& t) { EmptyValues(t); });

  // No GLD node is handed on: the position's own BAS values count.
  auto add = [&](ZRLVItem* item, bool underNode) {
    if (ZRLVPosItem* p = AsPosition(item)) {
      if (!CountsInBAS(p) || (underNode && !PartOfMengen(p, calcs, qt))) return;
      if (hours) AddPositionBASStunden(p, calcs, qt, nullptr);
      else AddPositionBASMengen(p, calcs, qt, nullptr);
    } else if (ZRLVLeistungsItem* g = AsGroup(item)) {
      if (hours) AddGroupBASStunden(g, calcs, qt, nullptr);
      else AddGroupBASMengen(g, calcs, qt, nullptr);
    }
  };
  const bool ownChildren = HasOwnChildren(group);
  if (node) {
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* childNode = ChildNode(node, i);
      if (ZRLVItem* item = childNode ? childNode->GetBOItem() : nullptr) add(item, true);
    }
  } else {
    const int n = NumOwnChildren(group);
    for (int i = 0; i < n; ++i) add(OwnChildAt(group, i), false);
  }
  // The hours keep their emptied entries when there was nothing to visit.
  if (hours && ((node && node->GetNumChilds() == 0) || !ownChildren)) return;
  if (auto* tables = BasTables(hours)) ForEachOfType(*tables, qt, [](ZRLVStundenartTable& t) { DropEmpty(t); });
}

void ZRLVCalcGroup::CalcBASMengen(ZRLVCalculations* calcs, unsigned char qt, int, ZRGLDItem* node) {
  CalcBAS(calcs, qt, node, false);
}

void ZRLVCalcGroup::CalcBASStunden(ZRLVCalculations* calcs, unsigned char qt, int, ZRGLDItem* node) {
  CalcBAS(calcs, qt, node, true);
}

// ---- EKT and difference sums ----------------------------------------------------------------------------------------

void ZRLVCalcGroup::CalcEKTSums(ZRLVCalculations* calcs, unsigned char qt) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  // A group mostly holds costs under one or two of the sum categories: the
  // sum of a category without a cost table is empty, so only those with one
  // are summed. The tables are the ones the sum reads (the group's GetKosten
  // asks its calc item of the mode), looked up here once; kinds of groups or
  // strategies whose sum reads otherwise sum every category.
  ZRLVCalcGroup* tables = nullptr;
  if (calcs && &typeid(*group) == &typeid(ZRLVGroup)) {
    const std::type_info& kind = typeid(*calcs);
    if (kind == typeid(ZRAngebotLVCalculations) || kind == typeid(ZRGemeinkostenLVCalculations) ||
        kind == typeid(ZRVorwertLVCalculations) || kind == typeid(ZRNULVCalculations))
      tables = static_cast<ZRLVGroup*>(group)->GetCalcGroup();
  }
  // A plain calc group's tables answer GetKosten by slot: the categories with
  // a table of qt, and those holding a sum of qt, are read off in one pass
  // over each (a few slots) instead of a search per category. A category in
  // neither has nothing to sum and nothing to drop.
  struct Cats {
    int at[16];
    int n = 0;
    bool Add(int cat) { return n < 16 ? (at[n++] = cat, true) : false; }
    bool Has(int cat) const { return std::find(at, at + n, cat) != at + n; }
  } withTable, withSum;
  bool bySlots = tables && &typeid(*tables) == &typeid(ZRLVCalcGroup);
  if (bySlots) {
    for (auto it = tables->m_tables[KOSTEN].begin(), end = tables->m_tables[KOSTEN].end(); bySlots && it != end; ++it)
      if (it.slot().second == qt) bySlots = withTable.Add(it.slot().first);
    for (const auto& entry : m_ektSums)
      if (bySlots && entry.first.second == qt) bySlots = withSum.Add(entry.first.first);
  }
  for (const long* c = SumKatBitList; *c; ++c) {
    const int cat = static_cast<int>(*c);
    if (bySlots && !withTable.Has(cat)) {
      if (withSum.Has(cat)) m_ektSums.erase({cat, qt});
      continue;
    }
    const bool summed = calcs && (bySlots || !tables || tables->GetKosten(cat, qt));
    const ZRExtendedNumber v = summed ? calcs->CalcEKTSum(group, cat, qt, 0, nullptr) : ZRExtendedNumber();
    if (v.IsEmpty()) m_ektSums.erase({cat, qt});
    else SetEKTSum(cat, qt, v);
  }
}

void ZRLVCalcGroup::CalcDiffSums(unsigned char qt, bool gkt) {
  ZRLVLeistungsItem* group = GroupItem();
  ZRLV* lv = GetCalcLV();
  if (!group || !lv || !lv->IsAuftragsLV()) return;
  ZRNumber sum;
  if (group->HasChildsIgnoringTextpos()) {
    const int n = NumOwnChildren(group);
    for (int i = 0; i < n; ++i) {
      ZRLVLeistungsItem* child = Service(OwnChildAt(group, i));
      if (!child || child->MustBracketGKT(qt, 1)) continue;
      sum += ZRNumber(gkt ? child->GetGKTDiffSum(1, qt) : child->GetEKTDiffVAMSum(1, qt));
    }
  }
  // One number under every category.
  auto target = gkt ? &Rare::gktDiff : &Rare::ektDiffVAM;
  for (const long* c = SumKatBitList; *c; ++c) {
    const int cat = static_cast<int>(*c);
    if (sum.IsEmpty()) { if (m_rare) (m_rare.get()->*target).erase({cat, qt}); }
    else (RareValues().*target)[{cat, qt}] = ZRExtendedNumber(sum);
  }
}

void ZRLVCalcGroup::CalcGKTDiffSums(ZRLVCalculations*, unsigned char qt) { CalcDiffSums(qt, true); }

void ZRLVCalcGroup::CalcEKTDiffVAMSums(ZRLVCalculations*, unsigned char qt) { CalcDiffSums(qt, false); }

// ---- the group's quantity under a GLD node ----------------------------------------------------------------------

void ZRLVCalcGroup::CalcMenge(unsigned char qt, ZRGLDItem* node) {
  ZRLVGroup* group = GetGroup();
  ZRLV* lv = group ? GetCalcLV() : nullptr;
  if (!lv || !group->IsGLDReferenced()) return;
  ZRLVCalculations* calcs = lv->GetLVCalculations();
  ZRNumber sum;
  const int n = node ? node->GetNumChilds() : NumOwnChildren(group);
  std::unordered_set<ZRLVItem*> direct;   // items the group's own leaves stand for
  bool directKnown = false;
  std::unordered_set<ZRLVItem*> counted;  // positions counted through a holder node
  for (int i = 0; i < n; ++i) {
    ZRGLDItem* childNode = node ? ChildNode(node, i) : nullptr;
    if (node && !childNode) continue;
    ZRLVLeistungsItem* r = Service(node ? childNode->GetBOItem() : OwnChildAt(group, i));
    if (!r) continue;
    if (lv->IsFiltered() && !r->IsInFilter()) continue;
    // A position connected to the group counts with its own quantity, also
    // one with internal positions.
    if (r->IsLVItemPosItem() && HasOwnChildren(r) && !node) continue;
    ZRNumber m(r->GetMenge(qt));
    if (!node) {
      if (r->IsLVItemGroup()) continue;
    } else if (childNode->IsLVItemReferenced()) {
      if (r->HasParent() && !PartOfMengen(r, calcs, qt)) continue;
      m = SplitByNode(m, childNode);
    } else if (childNode->GetNumChilds() > 0 && childNode->IsGLDPosItem()) {
      // A holder node stands for internal positions: each of their positions
      // counts once with its own quantity under the share of its first
      // leaf here, unless a leaf of the group counts the position itself.
      if (!directKnown) {
        for (int k = 0; k < n; ++k)
          if (ZRGLDItem* c = ChildNode(node, k); c && c->IsLVItemReferenced()) direct.insert(c->GetBOItem());
        directKnown = true;
      }
      m = ZRNumber();
      for (int k = 0; k < childNode->GetNumChilds(); ++k) {
        ZRGLDItem* inner = ChildNode(childNode, k);
        ZRLVLeistungsItem* t = inner ? Service(inner->GetBOItem()) : nullptr;
        if (!t || !PartOfMengen(t, calcs, qt)) continue;
        ZRLVLeistungsItem* position = Service(t->GetParentItem());
        if (!position || !position->IsLVItemPosition() || direct.count(position) || !counted.insert(position).second)
          continue;
        m += SplitByNode(ZRNumber(position->GetMenge(qt)), inner);
      }
    } else {
      // A node that stands for a part of the item: the quantity of the item
      // of its first child node, under that node's share.
      ZRGLDItem* first = childNode->GetNumChilds() > 0 ? ChildNode(childNode, 0) : nullptr;
      ZRLVLeistungsItem* t = first ? Service(first->GetBOItem()) : nullptr;
      if (!t || !PartOfMengen(t, calcs, qt)) continue;
      m = SplitByNode(t->GetGesamtMenge(qt), first);
    }
    sum += m;
  }
  group->SetMenge(qt, sum);
}

void ZRLVCalcGroup::CalcMengeForKosten(unsigned char qt, ZRGLDItem* node) {
  ZRLVGroup* group = GetGroup();
  ZRLV* lv = group ? GetCalcLV() : nullptr;
  if (!lv || !group->IsGLDReferenced() || !HasOwnChildren(group)) return;
  ZRLVCalculations* calcs = lv->GetLVCalculations();
  ZRNumber sum;
  const int n = node ? node->GetNumChilds() : NumOwnChildren(group);
  for (int i = 0; i < n; ++i) {
    ZRGLDItem* childNode = node ? ChildNode(node, i) : nullptr;
    if (node && !childNode) continue;
    ZRLVLeistungsItem* r = Service(node ? childNode->GetBOItem() : OwnChildAt(group, i));
    if (!r) continue;
    ZRNumber m(r->GetMenge(qt));
    // Items flagged out of the costs count with quantity 0.
    const bool flaggedOut = r->GetFlag(0) == 'A' || r->GetFlag(1) == 'E' || r->GetFlag(3) == 'R';
    if (flaggedOut) m = ZRNumber(0);
    bool keep = flaggedOut;
    if (node && childNode->IsLVItemReferenced() && r->HasParent())
      keep = r->IsPartOfGesamtsummeKosten(calcs, 1, qt, 1, 0, 1, 0) != 0;
    if (r->IsLVItemGroup()) {
      m = ZRNumber(0);
      keep = true;
    }
    if (node && !keep) m = SplitByNode(m, childNode);
    sum += m;
  }
  group->SetMenge(qt, sum);
}

// ---- summaries of the items and lines below the group -------------------------------------------------------------

void ZRLVCalcGroup::GetKostenSummen(int index, unsigned char qt, ZRLVKostenSummenTable& map) {
  map.RemoveAll();
  ZRLVLeistungsItem* group = GroupItem();
  ZRLVKostenAnsatzItem* tree = group ? group->GetKostenAnsatzTree(index, qt, true) : nullptr;
  if (!tree) return;
  // The lines of the tree in pre-order; the tree's root is no line.
  std::vector<ZRLVKostenAnsatzItem*> stack;
  for (int i = tree->ZRNode::GetNumChilds() - 1; i >= 0; --i)
    if (auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(tree->ZRNode::GetChildAt(i))) stack.push_back(line);
  while (!stack.empty()) {
    ZRLVKostenAnsatzItem* line = stack.back();
    stack.pop_back();
    const int n = line->ZRNode::GetNumChilds();
    for (int i = n - 1; i >= 0; --i)
      if (auto* child = korvel::FastCast<ZRLVKostenAnsatzItem*>(line->ZRNode::GetChildAt(i))) stack.push_back(child);
    ZRNumber value;
    ZRNumber quantity;
    if (n > 0) {
      // A line with children counts with its own share only.
      value = ZRNumber(line->GetEigenanteil());
      if (value.IsEmpty() || value.IsNearZero(0)) continue;
      quantity = ZRNumber(line->GetEigenanteilMenge());
    } else {
      value = ZRNumber(line->GetWert());
      quantity = ZRNumber(line->GetMenge());
    }
    AddPair(map, line->GetKostenArt(), value, quantity);
  }
}

void ZRLVCalcGroup::GetStundenSummen(int, unsigned char qt, ZRLVStundenSummenTable& map) {
  map.RemoveAll();
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  ForEachInSubtree(group, [&](ZRLVItem* node) {
    ZRLVLeistungsItem* item = Service(node);
    ZRLVKostenAnsatzItem* tree = item ? item->GetRealKostenAnsatzTree() : nullptr;
    if (!tree) return;
    const ZRNumber q = item->GetGesamtMenge(qt);
    ForEachInSubtree(tree, [&](ZRLVItem* lineNode) {
      auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(lineNode);
      ZRStundenart* h = line ? line->GetBAS() : nullptr;
      if (!h) return;
      AddPair(map, h, ZRNumber(line->GetBedarfProEinheit()) * q, ZRNumber(line->GetMenge()) * q);
    });
  });
}

void ZRLVCalcGroup::GetVorwertSummen(int, unsigned char qt, ZRLVVorwertSummenTable& map) {
  map.RemoveAll();
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  ZRLV* lv = GetCalcLV();
  const bool order = lv && lv->IsAuftragsLV();
  ForEachInSubtree(group, [&](ZRLVItem* node) {
    ZRLVLeistungsItem* item = Service(node);
    if (!item || (!order && !item->GetVorwert())) return;
    const ZRString key = item->GetVorwertOz();
    if (key.IsEmpty()) return;
    const ZRNumber m(item->GetMenge(qt));
    ZRNumber f = item->GetVWFaktLeist();
    if (f.IsEmpty()) f = ZRNumber(1);
    ZRNumber weighted;
    if (item->GetVWFaktLeistTyp() == "M") weighted = f * m;
    else if (f.IsNearZero(0)) weighted = ZRNumber(0);  // no quotient by (nearly) zero
    else weighted = m / f;
    AddPair(map, key, ZRNumber(), weighted);
  });
}
