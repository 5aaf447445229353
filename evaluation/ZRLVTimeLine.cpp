// The LV's time-line switches, its single-distribution flags, the acting and
// used schedule tasks of its items, its own distributions of those tasks and
// the removal of an item from the LV's GLD groups.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

bool TimeLineKindOf(ZRLV& lv) { return lv.IsAngebotLV() || lv.IsAuftragsLV() || lv.IsGemeinkostenLV(); }

// Whether the item reports performance (the positions and internal positions answer it).
bool ReportsPerformance(ZRLVItem* item) {
  // The cast gives null for an item that is no ZRLVLeistungsItem, and such an item reports
  // nothing. The answer about the children is required by the call but not used.
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  bool childrenNotifiable = false;
  return service && service->IsNotifiableForLE(childrenNotifiable);
}

bool PerformanceKindOf(ZRLV& lv) {
  return lv.IsAngebotLV() || lv.IsAuftragsLV() || lv.IsGemeinkostenLV() || lv.IsNachUnternehmerLV();
}

// Pre-order over the item and everything below it.
template <class F>
void TimeLineWalk(ZRLVItem* item, F&& visit) {
  if (!item) return;
  std::vector<ZRLVItem*> stack{item};
  while (!stack.empty()) {
    ZRLVItem* x = stack.back();
    stack.pop_back();
    visit(x);
    // Children are pushed last to first, so the first child is popped next and the visit follows
    // tree order. They are read only after the visit of their parent.
    for (int i = x->GetNumChilds(); i-- > 0;)
      if (ZRLVItem* child = x->GetChildItemAt(i)) stack.push_back(child);
  }
}

}  // namespace

// ---- switches ---------------------------------------------------------------------------------

void ZRLV::SetCalculateValuesForITL(bool on) {
  // Switching on takes effect only with the time line configured and an LV of a fitting kind;
  // switching off works everywhere.
  m_calculateValuesForITL = on && theConfiguration.WithZeitschiene() && TimeLineKindOf(*this);
}

void ZRLV::SetEvaluationUpToDate(bool on) {
  m_evaluationUpToDate = on && theConfiguration.WithZeitschiene() && TimeLineKindOf(*this);
}

bool ZRLV::IsEvaluationUpToDate() {
  // Without the time line or a schedule there is nothing to evaluate, so the answer is true
  // whatever the flag holds.
  if (!theConfiguration.WithZeitschiene() || !GetLVGrunddaten()->GetTimeSchedulePtr()) return true;
  return m_evaluationUpToDate;
}

void ZRLV::SetDistributionComplete(bool on) {
  // The reverse of the two switches above: where no time line applies, the flag becomes true even
  // when the caller passes false, so that nobody waits for a distribution.
  m_distributionComplete = on || !theConfiguration.WithZeitschiene() || !TimeLineKindOf(*this);
}

bool ZRLV::IsDistributionComplete() {
  if (!theConfiguration.WithZeitschiene() || !GetLVGrunddaten()->GetTimeSchedulePtr()) return true;
  return m_distributionComplete;
}

void ZRLV::CalcAllocatedMemoryITL2() {
  if (ZRLVItem* root = GetRootForITL()) root->CalcAllocatedMemoryITL2();
}

long long ZRLV::GetAllocatedMemoryITL2() {
  ZRLVItem* root = GetRootForITL();
  // -1 tells a missing root apart from a root that uses no memory.
  return root ? root->GetAllocatedMemoryITL2() : -1;
}

void ZRLV::FreeAllocatedMemoryITL2() {
  if (ZRLVItem* root = GetRootForITL()) root->FreeAllocatedMemoryITL2();
}

bool ZRLV::HasSingleDistribution() {
  ZRLVItem* root = GetRootForITL();
  return root ? root->HasSingleDistribution() : true;
}

void ZRLV::EvaluateSingleDistributionFlagsForItems(ZRLVItem* item, int filteredOnly) {
  if (!item) return;
  if (!item->HasChilds()) {
    item->SetSingleDistributionFlag(true);
    return;
  }
  // The filter counts only if the caller asks for it and the LV is filtered at the moment.
  const bool filter = filteredOnly != 0 && IsFiltered();
  bool first = true;
  ZRTimeScheduleItem* firstTask = nullptr;
  for (int i = 0; i < item->GetNumChilds(); ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (!child || (filter && !child->IsInFilter())) continue;
    // The child's own flag must be worked out before it is read below.
    if (child->HasChilds()) EvaluateSingleDistributionFlagsForItems(child, filteredOnly);
    ZRTimeScheduleItem* task = child->GetTsItemPtr();
    // The first child that counts sets the task to compare with, and having no task is a value
    // like any other: tasks A, A, null clear the item's flag at the third child.
    if (!child->HasSingleDistribution() || (!first && task != firstTask)) {
      item->SetSingleDistributionFlag(false);
      return;
    }
    if (first) firstTask = task;
    first = false;
  }
}

// ---- acting schedule tasks --------------------------------------------------------------------

void ZRLV::CreateHelperForEvaluationOfTSItems() {
  ZRLVItem* root = GetRootForITL();
  if (!root) return;
  for (std::unique_ptr<ActingTSItemMap>* map : {&m_actingTSItemsCosts, &m_actingTSItemsPrices}) {
    if (*map) {
      (*map)->RemoveAll();
    } else {
      *map = std::make_unique<ActingTSItemMap>(8);
    }
  }
  EvaluateActingTSItemForEvaluationOfCosts(root);
  EvaluateActingTSItemForEvaluationOfPrices(root);
}

ZRTimeScheduleItem* ZRLV::EvaluateActingTSItemForEvaluationOfCosts(ZRLVItem* item) {
  return EvaluateActingTSItem(item, false);
}

ZRTimeScheduleItem* ZRLV::EvaluateActingTSItemForEvaluationOfPrices(ZRLVItem* item) {
  return EvaluateActingTSItem(item, true);
}

// Works out the one schedule task that stands for an item and everything below it, or null if
// there is none, and records it in the cost or price map. A leaf gives its own task. A parent
// gives a task only if all its counted children give the same one: A and A yield A, while A and B,
// or A and null, yield null.
ZRTimeScheduleItem* ZRLV::EvaluateActingTSItem(ZRLVItem* item, bool prices) {
  ZRTimeScheduleItem* candidate = item->GetTsItemPtr();
  bool single = true;
  bool haveFirst = false;
  ZRTimeScheduleItem* firstValue = nullptr;
  auto take = [&](ZRTimeScheduleItem* value) {
    if (!haveFirst) {
      haveFirst = true;
      firstValue = value;
    } else if (value != firstValue) {
      single = false;
    }
  };
  auto* position = item->IsLVItemPosition() ? static_cast<ZRLVPosition*>(item) : nullptr;
  if (position && position->IsZuschlagPos()) {
    // A surcharge position does not use its own task but the tasks of the positions it is charged
    // on. These are looked up in the map and not evaluated here, so the result depends on the
    // entries already made.
    candidate = nullptr;
    ZRPtrArray<ZRLVLeistungsItem*> bases;
    position->GetZuBezuschlagende(bases, true);
    for (int i = 0; i < bases.GetSize(); ++i) {
      ZRTimeScheduleItem* acting = nullptr;
      const long count = prices ? GetNumOfActingTSItemForEvaluationOfPrices(bases.GetAt(i), acting)
                                : GetNumOfActingTSItemForEvaluationOfCosts(bases.GetAt(i), acting);
      candidate = acting;
      // A base that was evaluated but has no single task rules out a single task here. A base
      // without an entry is compared as a null value instead.
      if (!acting && (count == 1 || count == 2)) {
        single = false;
      } else {
        take(acting);
      }
    }
  } else if (item->HasChilds() && !(prices && item->IsLVItemPosition())) {
    const bool filter = IsFiltered() != 0;
    for (int i = 0; i < item->GetNumChilds(); ++i) {
      ZRLVItem* child = item->GetChildItemAt(i);
      if (!child || (filter && !child->IsInFilter())) continue;
      // The loop goes on after single has turned false, because each call also writes the map
      // entries of the child's subtree. If the filter leaves out every child, candidate is still
      // the item's own task.
      candidate = EvaluateActingTSItem(child, prices);
      if (!candidate) {
        single = false;
      } else {
        take(candidate);
      }
    }
  }
  // The root never gets a single task, even if all its children agree. Its entry is therefore
  // null, which the count queries report as 2, and its evaluated children accumulate their values
  // there.
  if (item->IsLVItemRoot()) single = false;
  ActingTSItemMap* map = prices ? m_actingTSItemsPrices.get() : m_actingTSItemsCosts.get();
  ZRTimeScheduleItem* result = single ? candidate : nullptr;
  if (map) map->SetAt(item, result);
  return result;
}

namespace {

// The result is a state rather than a true count: -1 without a map, 0 for an item with no entry, 1
// for a single acting task, which is then handed out, and 2 for an entry with no single task. A
// leaf without a task thus also gives 2.
long ActingCount(const std::unique_ptr<ZRLV::ActingTSItemMap>& map, ZRLVItem* item, ZRTimeScheduleItem*& acting) {
  acting = nullptr;
  if (!map) return -1;
  const ZRTimeScheduleItem* const* found = map->FindValue(item);
  if (!found) return 0;
  if (!*found) return 2;
  acting = const_cast<ZRTimeScheduleItem*>(*found);
  return 1;
}

}  // namespace

long ZRLV::GetNumOfActingTSItemForEvaluationOfCosts(ZRLVItem* item, ZRTimeScheduleItem*& acting) {
  return ActingCount(m_actingTSItemsCosts, item, acting);
}

long ZRLV::GetNumOfActingTSItemForEvaluationOfPrices(ZRLVItem* item, ZRTimeScheduleItem*& acting) {
  return ActingCount(m_actingTSItemsPrices, item, acting);
}

// Values are accumulated at the highest item that still has one task. With children on A and B the
// parent's state is 2, so each child accumulates and ts names its task. With both on A the
// parent's state is 1, the children answer false and the decision moves one level up. ts is filled
// in even when the answer is false.
bool ZRLV::HasToAccumulateValuesForEvaluationOfCosts(ZRLVItem* child, ZRLVItem* parent, ZRTimeScheduleItem*& ts) {
  ts = nullptr;
  if (!parent) return false;
  const long count = GetNumOfActingTSItemForEvaluationOfCosts(child, ts);
  // Below the mega root there is no higher level to take over, so the answer is true whatever the
  // child's state; ts may then be null.
  if (parent->IsLVItemMegaRoot()) return true;
  ZRTimeScheduleItem* parentActing = nullptr;
  return (count == 1 || count == 2) && GetNumOfActingTSItemForEvaluationOfCosts(parent, parentActing) == 2;
}

bool ZRLV::HasToAccumulateValuesForEvaluationOfPrices(ZRLVItem* child, ZRLVItem* parent, ZRTimeScheduleItem*& ts) {
  ts = nullptr;
  if (!parent) return false;
  const long count = GetNumOfActingTSItemForEvaluationOfPrices(child, ts);
  if (parent->IsLVItemMegaRoot()) return true;
  ZRTimeScheduleItem* parentActing = nullptr;
  return (count == 1 || count == 2) && GetNumOfActingTSItemForEvaluationOfPrices(parent, parentActing) == 2;
}

bool ZRLV::HasDifferentPartsOfTSItemsForEvaluationOfCosts(ZRLVItem* item) {
  ZRTimeScheduleItem* acting = nullptr;
  (void)GetNumOfActingTSItemForEvaluationOfCosts(item, acting);
  return true;
}

bool ZRLV::HasDifferentPartsOfTSItemsForEvaluationOfPrices(ZRLVItem* item) {
  ZRTimeScheduleItem* acting = nullptr;
  (void)GetNumOfActingTSItemForEvaluationOfPrices(item, acting);
  return true;
}

// ---- what the distributed values use ----------------------------------------------------------

int ZRLV::GetUsedTCYBasedOnDistributedCosts(ZRSet<ZRString>& currencies, int sumCategory, unsigned char qt) {
  // The short form works on the root of the item tree; without a suitable root the caller's set is
  // still emptied, so no old currencies remain in it.
  if (IsLVItemTree()) {
    auto* root = dynamic_cast<ZRLVLeistungsItem*>(GetRootForITL());
    if (root) return GetUsedTCYBasedOnDistributedCosts(root, currencies, sumCategory, qt);
  }
  currencies.RemoveAll();
  return 0;
}

int ZRLV::GetUsedTCYBasedOnDistributedCosts(ZRLVLeistungsItem* item, ZRSet<ZRString>& currencies, int sumCategory,
                                            unsigned char qt) {
  currencies.RemoveAll();
  // Only a root item is accepted; any other item leaves the set empty.
  if (!item || !item->IsLVItemRoot()) return 0;
  if (ZRLVKostenIntervalTable* table = item->GetDistributedKostenPerCurrency(sumCategory, qt)) {
    for (int i = 0; i < table->GetSize(); ++i) {
      const ZRString currency = table->GetKeyAt(i).GetCurrencyStr();
      // The cast matters where char is signed: a 0xFF byte would otherwise read as -1 and never
      // match. Keys that start with this byte, and empty ones, are not reported as currencies.
      if (currency.IsEmpty() || static_cast<unsigned char>(currency.c_str()[0]) == 0xFF) continue;
      currencies.Add(currency);
    }
  }
  return currencies.GetCount();
}

int ZRLV::GetUsedCostCategories(ZRArray<short>& categories, ZRLVItem* item, int sumCategory, unsigned char qt) {
  categories.RemoveAll();
  if (!item) return 0;
  ZRLVCategoryIntervalTable* table = item->GetDistributedKostenPerCategory(sumCategory, qt);
  if (!table || table->IsEmpty()) return 0;
  for (int i = 0; i < table->GetSize(); ++i) categories.Add(table->GetKeyAt(i));
  return categories.GetSize();
}

// Collects the tasks used by the distributed costs (kind 0), the VTW total price (1) or the total
// price (2); -1 takes all three. The tables are gathered first, then each schedule is walked from
// its root, so within a schedule the tasks come out in tree order and not in table order.
int ZRLV::GetUsedProcesses(ZRArray<ZRTimeScheduleItem*>& processes, int kind, ZRLVItem* item, int sumCategory,
                           unsigned char qt) {
  processes.RemoveAll();
  if (!item) return 0;
  if (qt == 9) qt = 1;
  // The used tasks grouped by their schedule, the schedules in address order.
  std::map<ZRTimeSchedule*, std::vector<ZRTimeScheduleItem*>> bySchedule;
  int count = 0;
  for (int k = 0; k <= 2; ++k) {
    if (kind != -1 && kind != k) continue;
    ZRLVTSItemIntervalTable* table = k == 0   ? item->GetAllTSItemsDistributedForKosten(sumCategory, qt)
                                     : k == 1 ? item->GetAllTSItemsDistributedForGesamtPreisVTW(sumCategory, qt)
                                              : item->GetAllTSItemsDistributedForGesamtPreis(sumCategory, qt);
    if (!table) continue;
    for (int i = 0; i < table->GetSize(); ++i) {
      ZRTimeScheduleItem* task = table->GetKeyAt(i);
      if (!task) continue;
      std::vector<ZRTimeScheduleItem*>& bag = bySchedule[task->GetTimeSchedule()];
      // A task found in several tables, for example in costs and prices, is taken and counted
      // once.
      if (std::find(bag.begin(), bag.end(), task) != bag.end()) continue;
      bag.push_back(task);
      ++count;
    }
  }
  for (auto& [schedule, bag] : bySchedule) {
    ZRTimeScheduleItem* top = schedule ? schedule->GetRootItem() : nullptr;
    // Tasks without a schedule are grouped under null and end here, as there is no tree to order
    // them by.
    if (!top) continue;
    std::vector<ZRTimeScheduleItem*> stack{top};
    while (!stack.empty()) {
      ZRTimeScheduleItem* task = stack.back();
      stack.pop_back();
      if (std::find(bag.begin(), bag.end(), task) != bag.end()) processes.Add(task);
      for (int i = task->GetNumChilds(); i-- > 0;)
        if (ZRTimeScheduleItem* child = task->GetChildAt(i)) stack.push_back(child);
    }
  }
  return count;
}

// Appends to items without clearing it; an object that is not a schedule task adds nothing.
void ZRLV::GetItemReferences(ZRPersistent* object, ZRPtrArray<ZRLVLeistungsItem*>& items) {
  auto* task = dynamic_cast<ZRTimeScheduleItem*>(object);
  if (!task) return;
  TimeLineWalk(GetRootForITL(), [&](ZRLVItem* x) {
    if (!x->HasTsItemPtr() || x->GetTsItemPtr() != task) return;
    if (!x->IsLVItemPosItem() && !x->IsLVItemGroup()) return;
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(x)) items.Add(service);
  });
}

void ZRLV::GetUsedTSItemsOnlyLE(ZRLVItem* item, ZRSmallHash<ZRTimeScheduleItem*, ZRTimeScheduleItem*>& used) {
  if (!item || !PerformanceKindOf(*this)) return;
  const bool filtered = IsFiltered() != 0;
  TimeLineWalk(item, [&](ZRLVItem* x) {
    ZRTimeScheduleItem* task = x->GetTsItemPtr();
    // An item outside the filter is skipped by itself only; the walk still goes on to its
    // children.
    if (!task || (filtered && !x->IsInFilter()) || !ReportsPerformance(x)) return;
    // The hash serves as a set, with the task as both key and value. Entries the caller already
    // had stay in place.
    if (!used.Find(task)) used.SetAt(task, task);
  });
}

void ZRLV::GetUsedTSItemsWithLVItems(ZRSmallHash<ZRTimeScheduleItem*, ZRPtrArray<ZRLVLeistungsItem*>>& used) {
  if (!PerformanceKindOf(*this)) return;
  ZRSmallHash<ZRTimeScheduleItem*, ZRTimeScheduleItem*> tasks(8);
  GetUsedTSItemsOnlyLE(GetRootForITL(), tasks);
  for (int i = 0; i < tasks.GetSize(); ++i) {
    ZRPtrArray<ZRLVLeistungsItem*> items;
    GetLVItemsForTask(tasks.GetKeyAt(i), items);
    // The list can be empty although the task is used, since GetLVItemsForTask also applies the
    // order LV's options. Such a task gets no entry.
    if (items.GetSize() > 0) used.SetAt(tasks.GetKeyAt(i), items);
  }
}

void ZRLV::GetLVItemsForTask(ZRTimeScheduleItem* task, ZRPtrArray<ZRLVLeistungsItem*>& items) {
  if (!PerformanceKindOf(*this)) return;
  const bool filtered = IsFiltered() != 0;
  const bool order = IsAuftragsLV() != 0;
  const unsigned long option = order ? static_cast<unsigned long>(GetAuLVOption()) : 0;
  // In an order LV the option word keeps alternatives (0x2), contingency
  // positions with total price (0x80) and without (0x10) out unless set.
  auto leftOut = [&](ZRLVPosition* p) {
    // An internal position without a position of its own is kept. The tests add up: with option
    // 0x80 a contingency position with total price stays, but if it is also an alternative it
    // needs 0x2 as well, so 0x82.
    if (!p) return false;
    if ((p->IsAlternativ() || p->IsParentAlternativ()) && !(option & 0x2)) return true;
    if (p->IsBedarfspositionMitGP() && !(option & 0x80)) return true;
    if (p->IsBedarfspositionOhneGP() && !(option & 0x10)) return true;
    return false;
  };
  TimeLineWalk(GetRootForITL(), [&](ZRLVItem* x) {
    if (x->GetTsItemPtr() != task || !task || !ReportsPerformance(x) || (filtered && !x->IsInFilter())) return;
    if (order) {
      if (x->IsLVItemPosition() && leftOut(static_cast<ZRLVPosition*>(x))) return;
      // An internal position is judged by the position it belongs to.
      if (x->IsLVItemInternPosition() && leftOut(static_cast<ZRLVInternPosition*>(x)->GetPosition())) return;
    }
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(x)) items.Add(service);
  });
}

// ---- the LV's distributions -------------------------------------------------------------------

void ZRLV::DeleteDistributions() {
  if (!m_distributions) return;
  // One object may stand under two keys: each is deleted once.
  std::vector<ZRDistribution*> owned;
  for (int i = 0; i < m_distributions->GetSize(); ++i) {
    DistributionsOfTask* inner = m_distributions->GetValueAt(i);
    if (!inner) continue;
    for (int j = 0; j < inner->GetSize(); ++j) {
      ZRDistribution* d = inner->GetValueAt(j);
      if (d && std::find(owned.begin(), owned.end(), d) == owned.end()) owned.push_back(d);
      // The slots are cleared before the objects are deleted, so GetDistribution returns null and
      // not a dangling pointer. The keys and inner maps remain and are filled again by
      // ActualizeDistributions.
      inner->SetValueAt(j, nullptr);
    }
  }
  for (ZRDistribution* d : owned) delete d;
}

// Rebuilds the distributions of each used task under fixed keys: 1 to 3 hold the WD, WHWD and
// WHperShiftWD distributions for the period, 4 to 6 their remainders in the same order. Key 5 is
// thus the WHWD remainder. Pointers obtained earlier from GetDistribution become invalid, because
// the old objects are deleted first.
void ZRLV::ActualizeDistributions(long from, long to, long kind, bool withRemainder, long remainderDay) {
  DeleteDistributions();
  UsedMap used(8);
  if (ZRLVItem* root = GetRootForITL()) GetUsedTSItems(root, used);
  if (used.GetSize() > 0 && !m_distributions)
    m_distributions = std::make_unique<ZRSmallHash<ZRTimeScheduleItem*, DistributionsOfTask*>>(8);
  for (int i = 0; i < used.GetSize(); ++i) {
    auto* task = dynamic_cast<ZRTimeScheduleItem*>(used.GetKeyAt(i));
    if (!task) continue;
    DistributionsOfTask** slot = m_distributions->FindValue(task);
    if (!slot) {
      m_distributions->SetAt(task, new DistributionsOfTask(8));
      // Looked up again so that slot points at the entry just inserted.
      slot = m_distributions->FindValue(task);
    }
    DistributionsOfTask& inner = **slot;
    ZRDistribution* sources[] = {task->GetDistributionWD(), task->GetDistributionWHWD(),
                                 task->GetDistributionWHperShiftWD()};
    for (unsigned k = 0; k < 3; ++k) {
      ZRDistribution* source = sources[k];
      if (!source) continue;
      ZRDistribution* inRange = source->CreatePeriodDistribution(from, to, kind, true);
      inner.SetAt(k + 1, inRange);
      if (!withRemainder) continue;
      ZRDistribution* rest = nullptr;
      const long first = source->GetFirstDay();
      const long last = source->GetLastDay();
      if (source->GetWeights().IsEmpty()) {
        rest = nullptr;
      } else if (remainderDay <= first) {
        // The remainder covers the whole source, so keys k + 1 and k + 4 share one object. This is
        // why DeleteDistributions collects the distinct pointers first; deleting slot by slot
        // would free it twice.
        rest = inRange;
      } else if (remainderDay > last) {
        rest = source->CreatePeriodDistribution(remainderDay, remainderDay, kind, false);
      } else {
        // With a source from day 10 to 20, to = 15 and remainderDay = 12, the period 12 to 20 is
        // built first and then cut to 12 to 15. A remainderDay of 25 takes the branch above and
        // asks for that single day.
        rest = source->CreatePeriodDistribution(remainderDay, last, kind, false);
        if (rest && to < last) {
          // Takes ownership of the uncut distribution, which is freed at the end of the block;
          // only the partial one goes into the map.
          std::unique_ptr<ZRDistribution> whole(rest);
          rest = whole->CreatePartialDistribution(remainderDay, to, true);
        }
      }
      inner.SetAt(k + 4, rest);
    }
  }
}

// The LV keeps ownership of the result, which lasts until the distributions are next deleted or
// rebuilt. Null means no map, no such task or nothing stored under the key.
ZRDistribution* ZRLV::GetDistribution(long key, ZRTimeScheduleItem* item) {
  if (!m_distributions || !item) return nullptr;
  DistributionsOfTask* const* inner = m_distributions->FindValue(item);
  if (!inner || !*inner) return nullptr;
  ZRDistribution* const* found = (*inner)->FindValue(static_cast<unsigned>(key));
  return found ? *found : nullptr;
}

// ---- GLD connections --------------------------------------------------------------------------

void ZRLV::DeleteLVItemGLDConnection(ZRLVItem* item) {
  ZRPtrArray<ZRGLD*> systems;
  GetGLDSYSArray(systems);
  if (systems.GetSize() == 0 || !item || !dynamic_cast<ZRLVLeistungsItem*>(item) || item->IsLVItemGroup()) return;
  for (int i = 0; i < systems.GetSize(); ++i) {
    ZRGLD* gld = systems.GetAt(i);
    ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
    if (!tree) continue;
    ZRPtrArray<ZRGLDItem*>* groups = tree->GetGroupItemArrayForLVItem(item);
    if (!groups) continue;
    // The number of groups is read once, before the first removal, because removing the item can
    // change the array being counted. One call is made for each group that held the item at the
    // start.
    const int times = groups->GetSize();
    for (int n = 0; n < times; ++n) tree->DelLVPosItemWithGLDGroupIfConnected(item, nullptr);
  }
}
