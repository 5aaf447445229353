// The calc items of cost estimates: the walk over a cost-estimate tree that
// values its lines, enters their costs, KAS and BAS quantities and hours, and
// expands recipe lines.

#include "calc/ZRLVCalcKostenAnsatz.h"

#include "calc/ZRLVCalcLineSteps.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"
#include "support/ZRPrefetch.h"

#include <optional>
#include <typeinfo>

namespace {

constexpr int kSettledCalcKostenAnsatz = ZRLVNachtragItem::STATUS_SETTLED;

void StartCycle(ZRLVKostenTable& table) { table.SetAllValues(ZRExtendedNumber()); }
void EndCycle(ZRLVKostenTable* table) {
  if (table) table->RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
}
void StartCycle(ZRLVKostenIntervalTable& table) {
  for (int i = 0; i < table.GetCount(); ++i)
    if (ZRLVIntervalTable* inner = table.GetValueAt(i)) inner->SetAllValues(ZRNumber());
}
void EndCycle(ZRLVKostenIntervalTable* table) {
  if (!table) return;
  for (int i = 0; i < table->GetCount(); ++i)
    if (ZRLVIntervalTable* inner = table->GetValueAt(i)) inner->RemoveIf([](const ZRNumber& v) { return v.IsEmpty(); });
}

ZRLVKostenAnsatzItem* ChildLine(ZRLVKostenAnsatzItem* line, int i) {
  ZRLVItem* item = line->GetChildItemAt(i);
  return item && item->IsLVItemKostenAnsatz() ? static_cast<ZRLVKostenAnsatzItem*>(item) : nullptr;
}

bool PassesFilter(ZRLV* lv, ZRLVKostenAnsatzItem* line) {
  return !lv->IsFiltered() || line->IsInFilterForCalculation();
}

// The position of the line's tree (an internal position stands for its position).
ZRLVPosition* PositionOfCalcKostenAnsatz(ZRLVKostenAnsatzItem* line) {
  ZRLVLeistungsItem* item = line->GetPosition();
  if (item && item->IsLVItemInternPosition()) return static_cast<ZRLVInternPosition*>(item)->GetPosition();
  return item && item->IsLVItemPosition() ? static_cast<ZRLVPosition*>(item) : nullptr;
}

// In an order LV: the line's position is a supplement whose status is not
// settled (and, when optionTwo, whose option 2 is set).
bool UnsettledSupplement(ZRLVKostenAnsatzItem* line, bool needOptionTwo) {
  ZRLVPosition* position = PositionOfCalcKostenAnsatz(line);
  ZRLVNachtragItem* n = position ? position->GetNachtragItem() : nullptr;
  if (!n || n->GetStatus() == kSettledCalcKostenAnsatz) return false;
  return !needOptionTwo || n->GetOption(2);
}

// The product of two present numbers is the plain product (as the number's
// operator gives it), taken inline.
ZRNumber Times(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return ZRNumber::FromRaw(a.GetRawValue() * b.GetRawValue());
}

ZRNumber OrZero(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }

// Keeps the modified state of a line and of its LV as it stood.
class ModifiedStateKeeper {
 public:
  ModifiedStateKeeper(ZRLVKostenAnsatzItem* line, ZRLV* lv)
      : m_line(line), m_lv(lv), m_lineWas(line->IsModified()), m_lvWas(lv && lv->IsModified()) {}
  ~ModifiedStateKeeper() {
    m_line->SetStateBits(ZRPersistent::ZRP_MODIFIED, m_lineWas);
    if (m_lv) m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, m_lvWas);
  }
  ModifiedStateKeeper(const ModifiedStateKeeper&) = delete;
  ModifiedStateKeeper& operator=(const ModifiedStateKeeper&) = delete;

 private:
  ZRLVKostenAnsatzItem* m_line;
  ZRLV* m_lv;
  bool m_lineWas;
  bool m_lvWas;
};

}  // namespace

// ---- construction ------------------------------------------------------------------------------

ZRLVCalcKostenAnsatzItem::ZRLVCalcKostenAnsatzItem(ZRLVKostenAnsatzItem* line) : ZRLVCalcItem(line), m_line(line) {}

ZRLVCalcKostenAnsatzRoot::ZRLVCalcKostenAnsatzRoot(ZRLVKostenAnsatzItem* rootLine)
    : ZRLVCalcKostenAnsatzItem(rootLine) {
  Initialize();
  m_rootLine = rootLine;
}

ZRLVCalcKostenAnsatzRoot::ZRLVCalcKostenAnsatzRoot() { Initialize(); }

ZRLVCalcKostenAnsatzRoot::ZRLVCalcKostenAnsatzRoot(const ZRLVCalcKostenAnsatzRoot& other)
    : ZRLVCalcKostenAnsatzItem(other) {
  Initialize();
  Copy(other);
}

ZRLVCalcKostenAnsatzRoot::~ZRLVCalcKostenAnsatzRoot() { DeleteMaps(); }

void ZRLVCalcKostenAnsatzRoot::DeleteMaps() {
  for (auto& set : m_dist)
    for (auto& map : set) {
      if (map) ZRLVCalculations::DeleteInnerMaps(*map);
      map.reset();
    }
  m_kosten.reset();
  m_kostenProCurrency.reset();
  m_kasMengen.reset();
  m_kasStunden.reset();
  m_basMengen.reset();
  m_basStunden.reset();
  m_places.reset();
}

void ZRLVCalcKostenAnsatzRoot::Initialize() {
  ZRLVCalcKostenAnsatzItem::Initialize();
  m_rootLine = nullptr;
  DeleteMaps();
}

void ZRLVCalcKostenAnsatzRoot::SetRootLine(ZRLVKostenAnsatzItem* rootLine) {
  m_rootLine = rootLine;
  m_line = rootLine;
  SetItem(rootLine);
}

void ZRLVCalcKostenAnsatzRoot::Copy(const ZRLVCalcItem& other) {
  const auto* root = dynamic_cast<const ZRLVCalcKostenAnsatzRoot*>(&other);
  if (!root || root == this) return;
  m_kosten = root->m_kosten ? std::make_unique<ZRLVKostenTable>(*root->m_kosten) : nullptr;
  m_kasMengen = root->m_kasMengen ? std::make_unique<ZRLVKostenTable>(*root->m_kasMengen) : nullptr;
}

ZRLVKostenTable& ZRLVCalcKostenAnsatzRoot::Create(std::unique_ptr<ZRLVKostenTable>& table) {
  if (!table) table = std::make_unique<ZRLVKostenTable>(8);
  return *table;
}

ZRLVKostenIntervalTable& ZRLVCalcKostenAnsatzRoot::CreateDist(int kind, unsigned char qt) {
  std::unique_ptr<ZRLVKostenIntervalTable>& map = m_dist[qt == 9 ? 1 : 0][kind];
  if (!map) map = std::make_unique<ZRLVKostenIntervalTable>(8);
  return *map;
}

void ZRLVCalcKostenAnsatzRoot::ClearAllCalculations() {
  for (ZRLVKostenTable* t : {m_kosten.get(), m_kostenProCurrency.get(), m_kasMengen.get(), m_kasStunden.get()})
    if (t) t->SetAllValues(ZRExtendedNumber());
  for (ZRLVStundenartTable* t : {m_basMengen.get(), m_basStunden.get()})
    if (t) t->SetAllValues(ZRExtendedNumber());
  ZRLV* lv = m_rootLine ? m_rootLine->GetLv(0) : nullptr;
  if (!lv || !lv->HaveToCalculateValuesForITL()) return;
  for (auto& set : m_dist)
    for (auto& map : set)
      if (map) StartCycle(*map);
}

void ZRLVCalcKostenAnsatzRoot::CalcAllocatedMemoryITL2() {
  long long bytes = 0;
  for (auto& set : m_dist)
    for (auto& map : set) {
      if (!map) continue;
      // A key entry is 16 bytes (key 12, pointer 4), an interval entry 12 (interval 4, number 8).
      bytes += 16LL * map->GetCount();
      for (int i = 0; i < map->GetCount(); ++i)
        if (const ZRLVIntervalTable* inner = map->GetValueAt(i)) bytes += 12LL * inner->GetCount();
    }
  SetAllocatedMemoryITL2(bytes);
}

void ZRLVCalcKostenAnsatzRoot::FreeAllocatedMemoryITL2() {
  for (auto& set : m_dist)
    for (auto& map : set) {
      if (map) ZRLVCalculations::DeleteInnerMaps(*map);
      map.reset();
    }
  SetAllocatedMemoryITL2(0);
}

// ---- which child lines take part --------------------------------------------------------------------

bool ZRLVCalcKostenAnsatzRoot::CheckForPU(ZRLV* lv, ZRLVKostenAnsatzItem* line, long fromProject) {
  if (!lv || !line || !lv->IsAuftragsLV() || lv->GetProjektTyp() == 0) return true;
  ZRLVItem* parent = line->GetParentItem();
  if (!parent || !parent->IsLVItemKostenAnsatz()) return false;
  const long parentProject = lv->GetCurPrjIdForParentProj();
  const long targetProject = lv->GetCurWohinSCCPrjIdForCalculation();
  if (const long own = lv->GetWoherProjektObjId(line)) fromProject = own;
  // The last child of a project chain whose predecessor came from elsewhere.
  const int n = parent->GetNumChilds();
  const bool last = n > 0 && parent->GetChildItemAt(n - 1) == line;
  if (!last && lv->GetWoherSpurPtr(line)) {
    int index = -1;
    for (int i = 0; i < n; ++i)
      if (parent->GetChildItemAt(i) == line) index = i;
    ZRLVItem* next = index >= 0 && index + 1 < n ? parent->GetChildItemAt(index + 1) : nullptr;
    if (next && !lv->GetWoherSpurPtr(next) && line->GetATF() == ZRNumber(1)) return true;
  }
  if (!lv->IsCalculationForSIV()) return true;
  long source = fromProject;
  if (source == 0 && (lv->GetSIVCalcParam() & 0x1)) {
    ZRLVLeistungsItem* position = line->GetPosition();
    source = position ? lv->GetWoherProjektObjId(position) : 0;
  }
  if (parentProject != 0 && parentProject != source) return false;
  if (targetProject != 0 && targetProject != lv->GetWohinProjektObjId(line)) return false;
  ZRLVSpur* target = lv->GetWohinSpurPtr(line);
  if (!target || targetProject != 0 || (lv->GetSIVCalcParam() & 0x1)) return true;
  ZRProjekt* project = lv->GetProject();
  return project && project->GetTypeFlag() == 2 && !target->GetWohinSCC();
}

// ---- costs ----------------------------------------------------------------------------------------

void ZRLVCalcKostenAnsatzRoot::CalcKosten(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs,
                                          unsigned char qt, int kind) {
  if (!lv) return;
  if (!line) line = m_rootLine;
  if (!line) return;
  const bool itl = lv->HaveToCalculateValuesForITL();
  const bool isRoot = line == m_rootLine;
  if (isRoot) {
    // The walk's first reads wait on chains of heap blocks: the root's child
    // array (asked for by the tree's root before it looked up this calc
    // item), its block of pointers and the lines, each map and its pairs, the
    // places. The next links of the chains are asked for together.
    if (ZRPtrArray<ZRNode*>* children = line->ZRNode::GetChildArray())
      korvel::PrefetchAround(children->GetData(), 0, sizeof(ZRNode*) * children->GetSize());
    korvel::PrefetchAround(m_kosten.get(), 0, 1);
    korvel::PrefetchAround(m_kostenProCurrency.get(), 0, 1);
    if (m_places) korvel::PrefetchAround(m_places.get(), 0, 128);
    // Every leaf line hands on the two distributed maps of its quantity type
    // (null ones too): their pointers lie further in this object than what
    // is read before the first leaf, mostly in another cache line.
    korvel::PrefetchAround(&m_dist[qt == 9 ? 1 : 0][DK_KOSTEN], 0, 1);
    korvel::PrefetchAround(&m_dist[qt == 9 ? 1 : 0][DK_PER_CURRENCY], 0, 1);
    if (qt != 9) {
      StartCycle(Create(m_kosten));
      StartCycle(Create(m_kostenProCurrency));
    }
    if (itl) {
      StartCycle(CreateDist(DK_KOSTEN, qt));
      StartCycle(CreateDist(DK_PER_CURRENCY, qt));
    }
  }
  // What every line of the walk asks alike is asked once: nothing the walk
  // does changes the LV's filter or kind nor the estimate's position.
  Walk walk;
  walk.lv = lv;
  walk.calcs = calcs;
  walk.qt = qt;
  walk.kind = kind;
  walk.filtered = lv->IsFiltered() != 0;
  walk.projects = lv->IsAuftragsLV() && lv->GetProjektTyp() != 0;
  walk.position = GetRootPosition();
  walk.baseSteps = korvel::calcline::KeepsBaseLineSteps(calcs);
  walk.spreads = itl && Dist(DK_KOSTEN, qt);
  korvel::calcline::LineLookups lookups;
  walk.lookups = &lookups;
  // A walk from the root adds to the root's maps in the order of the walk
  // before: its places are looked at first.
  korvel::calcline::Places places;
  if (isRoot && qt != 9) {
    places.Keep(m_places.get());
    walk.places = &places;
  }
  WalkLine(walk, line, isRoot, Above());
  if (walk.places && places.next > places.keptCount) m_places = places.Grown();
  if (isRoot) {
    // A map whose pairs the walk all filled again keeps them all.
    if (!walk.places || !m_kosten || !places.AllFilled(places.filledCosts, m_kosten->GetCount()))
      EndCycle(m_kosten.get());
    if (!walk.places || !m_kostenProCurrency ||
        !places.AllFilled(places.filledPerCurrency, m_kostenProCurrency->GetCount()))
      EndCycle(m_kostenProCurrency.get());
    if (itl) {
      EndCycle(Dist(DK_KOSTEN, qt));
      EndCycle(Dist(DK_PER_CURRENCY, qt));
    }
  }
}

void ZRLVCalcKostenAnsatzRoot::WalkLine(const Walk& walk, ZRLVKostenAnsatzItem* line, bool isRoot,
                                        const Above& above) {
  ZRLV* const lv = walk.lv;
  const unsigned char qt = walk.qt;
  if (walk.filtered && !line->IsInFilterForCalculation()) return;
  // Outside an order LV in projects every child line takes part (CheckForPU).
  auto takesPart = [&walk](ZRLVKostenAnsatzItem* child) {
    return !walk.projects || CheckForPU(walk.lv, child, 0);
  };
  const bool inNode = !line->GetGLDItem();
  // The children a line holds in its own node (when it is no breakdown item).
  int countInNode = 0;
  if (inNode) {
    // A line that is no breakdown item holds its children in its own
    // node: they are read there, and a line is told by its type's address.
    // Its child array is read in place (valuing lines changes no tree).
    const ZRPtrArray<ZRNode*>* children = line->ZRNode::GetChildArray();
    const int count = children ? children->GetSize() : 0;
    countInNode = count;
    if (isRoot) {
      // The walk reads every line of the tree right away: the loads of the
      // root's children are started together. A run reads a line's members
      // up to its rate and factor, the first 360 bytes of the object: just
      // the cache lines holding those are asked for, from the one the object
      // starts in (its node part lies at the same place in every line as in
      // the root line). Only addresses are computed, nothing is read.
      // Those are six cache lines, or seven where the object starts late in
      // its first: the six are asked for without a loop.
      constexpr std::uintptr_t kRead = 360;
      constexpr std::uintptr_t kLine = korvel::kCacheLine;
      static_assert(kRead > 5 * kLine && kRead <= 6 * kLine, "a line's members read span six or seven cache lines");
      const std::uintptr_t nodeAt = reinterpret_cast<std::uintptr_t>(static_cast<const ZRNode*>(line)) -
                                    reinterpret_cast<std::uintptr_t>(line);
      for (int i = 0; i < count; ++i) {
        const std::uintptr_t object = reinterpret_cast<std::uintptr_t>(children->GetAt(i)) - nodeAt;
        const std::uintptr_t first = object & ~(kLine - 1);
        const char* const at = reinterpret_cast<const char*>(first);
        __builtin_prefetch(at);
        __builtin_prefetch(at + kLine);
        __builtin_prefetch(at + 2 * kLine);
        __builtin_prefetch(at + 3 * kLine);
        __builtin_prefetch(at + 4 * kLine);
        __builtin_prefetch(at + 5 * kLine);
        if (first + 6 * kLine < object + kRead) __builtin_prefetch(at + 6 * kLine);
      }
    }
    // The key of a child asks its parent line what this line answers alike
    // for each: asked once.
    Above here;
    if (count > 0) {
      here.node = line;
      here.isLine = !line->IsLVItemKostenAnsatzRoot() && line->IsLVItemKostenAnsatz();
      if (here.isLine) here.kostenart = line->GetKostenArt();
    }
    // The plain leaf lines among the children are valued and entered right
    // here in one step each (ValuePlainLeaf, which answers false for every
    // other line): they would be walked with nothing to walk below them.
    // Such a line takes the walk's maps as a walk over it would make them.
    const bool plainLeaves = count > 0 && walk.baseSteps && !walk.filtered && qt != 9 && !walk.spreads;
    ZRLVKostenTable* const leafCosts = plainLeaves ? &Create(m_kosten) : nullptr;
    ZRLVKostenTable* const leafPerCurrency = plainLeaves ? &Create(m_kostenProCurrency) : nullptr;
    korvel::calcline::KeyParts leafParts;
    // Where every child line takes part, the plain leaf lines are taken in
    // a row up to the first child that is none (or that the step leaves to
    // the walk), which then takes the road below.
    const bool inRows = plainLeaves && !walk.projects;
    korvel::calcline::LeafNode leaves;
    if (inRows) {
      leaves.node = here.node;
      leaves.root = m_rootLine;
      leaves.isLine = here.isLine;
      leaves.kostenart = here.kostenart;
      leaves.perCurrency = leafPerCurrency;
      leaves.d = Dist(DK_PER_CURRENCY, qt);
      leaves.costs = leafCosts;
      leaves.selector = walk.kind;
      leaves.places = walk.places;
      leaves.lookups = walk.lookups;
    }
    for (int i = 0; i < count; ++i) {
      if (inRows) {
        // The array is only read (its pointers in place).
        ZRNode* const* const nodes = const_cast<ZRPtrArray<ZRNode*>*>(children)->GetData();
        i = korvel::calcline::ValuePlainLeaves(nodes, i, count, leaves);
        if (i == count) break;
      }
      ZRLVItem* item = ZRLVItem::FromNode(children->GetAt(i));
      ZRLVKostenAnsatzItem* child = korvel::ExactOrCast<ZRLVKostenAnsatzItem, ZRLVKostenAnsatzItem>(item);
      if (!child || !takesPart(child)) continue;
      if (plainLeaves && child != m_rootLine && &typeid(*child) == &typeid(ZRLVKostenAnsatzItem)) {
        const ZRPtrArray<ZRNode*>* below = child->ZRNode::GetChildArray();
        ZRLVKostenAnsatzItem::LeafValues own;
        if ((!below || below->GetSize() == 0) && child->GetLeafValues(own) &&
            child->ZRNode::GetParent() == here.node && !child->ZRLVItem::GetGLDItem()) {
          // The key parts the walk over the line would take (see below).
          leafParts.parent = here.isLine ? here.kostenart : own.kostenart;
          leafParts.kostenart = here.isLine ? own.kostenart : nullptr;
          if (korvel::calcline::ValuePlainLeaf(child, own, here.node, leafParts, *leafPerCurrency,
                                               Dist(DK_PER_CURRENCY, qt), *leafCosts, walk.kind, walk.places,
                                               *walk.lookups))
            continue;
        }
      }
      WalkLine(walk, child, child == m_rootLine, here);
    }
  } else {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (child && takesPart(child)) WalkLine(walk, child, child == m_rootLine, Above());
    }
  }
  const bool rezept = line->GetRezept() != nullptr;
  // This line's own steps below add by other roads than the leaf lines'.
  if (walk.places && (rezept || !isRoot)) walk.places->others = true;
  // Quantity type 9 never touches the plain maps: its costs go to scratch
  // maps and only its distributed maps keep them.
  ZRLVKostenTable scratchCosts, scratchPerCurrency;
  ZRLVKostenTable& costs = qt == 9 ? scratchCosts : Create(m_kosten);
  ZRLVKostenTable& perCurrency = qt == 9 ? scratchPerCurrency : Create(m_kostenProCurrency);
  if (rezept) {
    CalcKostenKASItemRezepte(line, lv, walk.calcs, qt, walk.kind);
  } else if (!isRoot) {
    // The line's children are not changed by valuing it: asked once. A
    // plain line that is no breakdown item has them in its node, whose child
    // array was read above (HasChilds answers from it alike).
    const bool hasChilds =
        inNode && &typeid(*line) == &typeid(ZRLVKostenAnsatzItem) ? countInNode > 0 : line->HasChilds() != 0;
    if (!hasChilds && walk.baseSteps) {
      // A leaf line of a strategy with the base's two steps: ValueLine and
      // CalcCost in one, the line's key made once.
      // A line in its parent's node takes its parent as ParentItemOf tells
      // it: the line above, when the line hangs in its node.
      korvel::calcline::KeyParts parts;
      const bool known = inNode && above.node && line->ZRNode::GetParent() == above.node;
      ZRKostenart* const own = line->GetKostenArt();
      if (known) {
        parts.parent = above.isLine ? above.kostenart : own;
        parts.kostenart = above.isLine ? own : nullptr;
      }
      std::optional<ZRLVKostenartKey> key;
      if (own) {
        const ZRExtendedNumber value = korvel::calcline::ValueOf(line, perCurrency, Dist(DK_PER_CURRENCY, qt), 1, 0,
                                                                 key, walk.places, known ? &parts : nullptr,
                                                                 walk.lookups);
        StoreWert(line, value);
      }
      if (!key) {
        if (known) key.emplace(parts.Key());
        else key.emplace(line, ZRString());
      }
      korvel::calcline::EnterCost(line, *key, costs, Dist(DK_KOSTEN, qt), lv, walk.kind, 0, walk.places);
      return;
    }
    ValueLine(lv, line, walk.calcs, qt, perCurrency, Dist(DK_PER_CURRENCY, qt), hasChilds ? 0 : 1, hasChilds);
    if (walk.calcs && !(walk.kind == 4 && hasChilds))
      walk.calcs->CalcCost(line, walk.position, qt, costs, perCurrency, Dist(DK_KOSTEN, qt),
                           Dist(DK_PER_CURRENCY, qt), lv, walk.kind);
  }
}

ZRExtendedNumber ZRLVCalcKostenAnsatzRoot::CalcWert(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs,
                                                    unsigned char qt, ZRLVKostenTable& costsPerCurrency,
                                                    ZRLVKostenIntervalTable* distributedPerCurrency, int perCurrency) {
  if (!lv || !line || !line->GetKostenArt()) return {};
  return ValueLine(lv, line, calcs, qt, costsPerCurrency, distributedPerCurrency, perCurrency, line->HasChilds() != 0);
}

ZRExtendedNumber ZRLVCalcKostenAnsatzRoot::ValueLine(ZRLV* lv, ZRLVKostenAnsatzItem* line, ZRLVCalculations* calcs,
                                                     unsigned char qt, ZRLVKostenTable& costsPerCurrency,
                                                     ZRLVKostenIntervalTable* distributedPerCurrency, int perCurrency,
                                                     bool hasChilds) {
  if (!lv || !line || !line->GetKostenArt()) return {};
  ZRExtendedNumber value;
  if (!hasChilds) {
    if (calcs) value = calcs->CalcWert(line, qt, costsPerCurrency, distributedPerCurrency, perCurrency);
  } else {
    const bool projects = lv->IsAuftragsLV() && lv->GetProjektTyp() != 0;
    const long p = projects ? lv->GetCurPrjIdForParentProj() : 0;
    ZRNumber sum;
    const int n = line->GetNumChilds();
    for (int i = 0; i < n; ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (!child || !PassesFilter(lv, child) || !child->GetKostenArt()) continue;
      if (projects) {
        if (p != 0 && lv->GetWoherProjektObjId(child) != p) continue;
        ZRLVKostenAnsatzItem* next = i + 1 < n ? ChildLine(line, i + 1) : nullptr;
        if (i + 1 < n && lv->GetWoherSpurPtr(child) && next && !lv->GetWoherSpurPtr(next)) continue;
        if (lv->GetWohinSpurPtr(child)) continue;
      }
      sum = SumIgnoringEmpty(sum, ZRNumber(child->GetWert()));
    }
    value = ZRExtendedNumber(sum);
  }
  StoreWert(line, value);
  return value;
}

void ZRLVCalcKostenAnsatzRoot::StoreWert(ZRLVKostenAnsatzItem* line, const ZRExtendedNumber& value) {
  // Kept as ATF x value (stored divided by the ATF again).
  const ZRNumber atf = line->GetATF();
  const ZRNumber v(value);
  line->SetWert(ZRExtendedNumber(atf.IsEmpty() || atf.IsZero() ? v : Times(atf, v)));
}

// ---- KAS quantities and hours ----------------------------------------------------------------------

ZRNumber ZRLVCalcKostenAnsatzRoot::CalcGewichteteMenge(ZRLVKostenAnsatzItem* line) {
  if (!line) return {};
  const ZRNumber q = line->GetMengeValue();
  if (line->GetFaktorType() == ZRLVKostenAnsatzItem::FAKTOR_F) return q;
  bool faktorHasFormula = false;
  ZRNumber f = line->GetFaktorValue(faktorHasFormula);
  if (faktorHasFormula && f.IsEmpty()) return {};
  if (f.IsEmpty()) f = ZRNumber(1);
  if (f.IsZero() || q.IsEmpty()) return {};
  return q / f;
}

void ZRLVCalcKostenAnsatzRoot::SpreadKAS(ZRLVKostenAnsatzItem* line, ZRKostenart* t, const ZRLVKostenartKey& key,
                                         const ZRNumber& h, unsigned char qt) {
  if (!t || h.IsEmpty()) return;
  ZRUnit* unit = t->GetEinh();
  if (!unit || unit->GetUnit().IsEmpty()) return;
  ZRDistribution* dist = line->GetDistribution(t->IsWh() ? 2 : 1, qt);
  if (!dist) return;
  // The line's own share per interval; the key's map adds it up.
  ZRLVIntervalTable own(8);
  ZRLVIntervalTable::AddScaled(own, dist->GetWeights(), h, dist->GetTotal());
  ZRLVIntervalTable& keyed = ZRLVCalculations::InnerMap(CreateDist(DK_KAS, qt), key);
  keyed.AddAll(own);
  if (!t->IsWh() || t->GetCurCTypeIndex() != 1) return;
  ZRDistribution* shifts = line->GetDistribution(3, qt);
  if (!shifts) return;
  // The personnel requirement comes from this line's own spread quantity
  // alone: the key's map also holds the lines spread before it.
  ZRLVIntervalTable& personal = ZRLVCalculations::InnerMap(CreateDist(DK_PERSONAL, qt), key);
  const ZRLVIntervalTable& weights = shifts->GetWeights();
  for (int i = 0; i < own.GetCount(); ++i) {
    const ZRNumber* w = weights.FindValue(own.GetKeyAt(i));
    if (w) personal.AddValue(own.GetKeyAt(i), Times(own.GetValueAt(i), *w));
  }
}

ZRNumber ZRLVCalcKostenAnsatzRoot::CalcKASMengen(ZRLVKostenAnsatzItem* line, ZRLV*& lv, unsigned char qt) {
  if (!lv) return {};
  if (!line) line = m_rootLine;
  if (!line) return {};
  const bool isRoot = line == m_rootLine;
  if ((!isRoot && !line->GetKostenArt()) || line->IsNuPosRef() || !PassesFilter(lv, line)) return {};
  const bool itl = lv->HaveToCalculateValuesForITL();
  bool hourLine = false;
  if (isRoot) {
    if (qt != 9) StartCycle(Create(m_kasMengen));
    if (itl) {
      StartCycle(CreateDist(DK_KAS, qt));
      StartCycle(CreateDist(DK_PERSONAL, qt));
    }
  } else {
    hourLine = line->GetKostenArt()->IsStundenkostenart() != 0;
  }
  ZRNumber h;
  if (line->HasChilds()) {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (!child || !CheckForPU(lv, child, 0) || !child->GetKostenArt() || !PassesFilter(lv, child)) continue;
      const ZRNumber r = CalcKASMengen(child, lv, qt);
      if (!hourLine || child->GetKostenArt()->IsStundenkostenart()) h = SumIgnoringEmpty(h, r);
    }
    if (!isRoot) line->SetMenge(h, 0);
  } else {
    h = Times(line->GetATF(), CalcGewichteteMenge(line));
    if (lv->IsAuftragsLV() && lv->GetCalculationMode() == 1) {
      ZRLVPosition* position = PositionOfCalcKostenAnsatz(line);
      ZRLVNachtragItem* n = position ? position->GetNachtragItem() : nullptr;
      if (n && n->GetStatus() != kSettledCalcKostenAnsatz && (n->GetOption(2) || line->GetVergabe().GetValue().IsEmpty())) h = ZRNumber();
    }
  }
  if (isRoot) {
    EndCycle(m_kasMengen.get());
    if (itl) {
      EndCycle(Dist(DK_KAS, qt));
      EndCycle(Dist(DK_PERSONAL, qt));
    }
    return h;
  }
  if (line->GetRezept()) {
    CalcRezeptKASMenge(line, h, qt, 0);
    return h;
  }
  const ZRLVKostenartKey key(line, ZRString());
  if (qt != 9) Create(m_kasMengen).AddValue(key, ZRExtendedNumber(h));
  if (itl && !line->HasChilds()) SpreadKAS(line, key.GetKostenart() ? key.GetKostenart() : key.GetParent(), key, h, qt);
  return h;
}

void ZRLVCalcKostenAnsatzRoot::CalcRezeptKASMenge(ZRLVKostenAnsatzItem* line, ZRNumber quantity, unsigned char qt,
                                                  int hoursOnly) {
  ZRRezept* rezept = line ? line->GetRezept() : nullptr;
  if (!rezept) return;
  ZRLV* lv = line->GetLv(0);
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  for (const ZRRezeptKostenart& entry : rezept->GetRezeptKostenartenArray()) {
    ZRKostenart* k = entry.GetKostenart();
    if (!k || (hoursOnly && !k->IsStundenkostenart())) continue;
    const ZRNumber v = Times(OrZero(entry.GetKASMenge()), quantity);
    const ZRLVKostenartKey key(k, nullptr, ZRString());
    if (hoursOnly) {
      if (qt != 9) Create(m_kasStunden).AddValue(key, ZRExtendedNumber(v));
      continue;
    }
    if (qt != 9) Create(m_kasMengen).AddValue(key, ZRExtendedNumber(v));
    if (itl) SpreadKAS(line, k, key, v, qt);
  }
}

ZRNumber ZRLVCalcKostenAnsatzRoot::CalcKASStunden(ZRLVKostenAnsatzItem* line, ZRLV*& lv, unsigned char qt) {
  if (!lv) return {};
  if (!line) line = m_rootLine;
  if (!line) return {};
  const bool isRoot = line == m_rootLine;
  if ((!isRoot && !line->GetKostenArt()) || line->IsNuPosRef() || !PassesFilter(lv, line)) return {};
  if (isRoot) StartCycle(Create(m_kasStunden));
  ZRNumber h;
  if (line->HasChilds()) {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (!child || !CheckForPU(lv, child, 0) || !PassesFilter(lv, child)) continue;
      h = SumIgnoringEmpty(h, CalcKASStunden(child, lv, qt));
    }
  } else {
    h = Times(line->GetATF(), CalcGewichteteMenge(line));
  }
  if (isRoot) {
    EndCycle(m_kasStunden.get());
    return h;
  }
  if (line->GetRezept()) {
    CalcRezeptKASMenge(line, h, qt, 1);
  } else if (line->GetKostenArt()->IsStundenkostenart()) {
    Create(m_kasStunden).AddValue(ZRLVKostenartKey(line, ZRString()), ZRExtendedNumber(h));
  }
  return h;
}

// ---- BAS quantities and hours ----------------------------------------------------------------------

void ZRLVCalcKostenAnsatzRoot::CalcBASMengen(ZRLV*& lv, ZRLVKostenAnsatzItem* line) {
  if (!lv) return;
  if (!line) line = m_rootLine;
  if (!line) return;
  if (line == m_rootLine) {
    if (!m_basMengen) m_basMengen = std::make_unique<ZRLVStundenartTable>(8);
    m_basMengen->SetAllValues(ZRExtendedNumber());
  }
  if (line->HasChilds()) {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (child && CheckForPU(lv, child, 0)) CalcBASMengen(lv, child);
    }
    return;
  }
  if (line == m_rootLine) return;
  if (lv->IsAuftragsLV() && UnsettledSupplement(line, true)) return;
  ZRStundenart* bas = line->GetBAS();
  if (!bas || !line->GetKostenArt() || line->IsNuPosRef() || !PassesFilter(lv, line)) return;
  const ZRNumber v = OrZero(Times(line->GetATF(), ZRNumber(line->GetBedarfProEinheit())));
  if (!m_basMengen) m_basMengen = std::make_unique<ZRLVStundenartTable>(8);
  m_basMengen->AddValue(bas, ZRExtendedNumber(v));
}

void ZRLVCalcKostenAnsatzRoot::CalcBASStunden(ZRLV* lv, ZRLVKostenAnsatzItem* line) {
  if (!lv) return;
  if (!line) line = m_rootLine;
  if (!line) return;
  if (line == m_rootLine) {
    if (!m_basStunden) m_basStunden = std::make_unique<ZRLVStundenartTable>(8);
    m_basStunden->SetAllValues(ZRExtendedNumber());
  }
  if (line->HasChilds()) {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* child = ChildLine(line, i);
      if (child && CheckForPU(lv, child, 0)) CalcBASStunden(lv, child);
    }
    return;
  }
  if (line == m_rootLine) return;
  if (lv->IsAuftragsLV() && UnsettledSupplement(line, true)) return;
  ZRStundenart* bas = line->GetBAS();
  if (!bas || !line->GetKostenArt() || line->IsNuPosRef() || !PassesFilter(lv, line)) return;
  ZRNumber h = Times(line->GetATF(), CalcGewichteteMenge(line));
  if (lv->IsAuftragsLV())
    if (ZRLVPosition* position = PositionOfCalcKostenAnsatz(line)) {
      const ZRNumber f = position->GetZuschlagsGesamtFaktor(position->IsZuBezuschlagen() ? 0 : 2, 0);
      if (!f.IsEmpty()) h = Times(h, ZRNumber(1) + f);
    }
  if (h.IsEmpty()) return;
  if (!m_basStunden) m_basStunden = std::make_unique<ZRLVStundenartTable>(8);
  m_basStunden->AddValue(bas, ZRExtendedNumber(h));
}

// ---- recipe lines -----------------------------------------------------------------------------------

ZRLVLeistungsItem* ZRLVCalcKostenAnsatzRoot::GetRootPosition() const {
  return m_rootLine ? m_rootLine->GetPosition() : nullptr;
}

namespace {

// The quantity of a recipe line times its ATF (empty counts as 0), and
// whether some recipe cost type has an award factor in the LV.
ZRNumber RecipeQuantity(ZRLVKostenAnsatzItem* line) {
  return OrZero(Times(ZRNumber(line->GetMenge()), line->GetATF()));
}

bool AnyAwardFactor(ZRLV* lv, ZRRezept* rezept) {
  for (const ZRRezeptKostenart& entry : rezept->GetRezeptKostenartenArray())
    if (entry.GetKostenart() && !lv->GetKSIVVergabeFaktor(entry.GetKostenart()).IsEmpty()) return true;
  return false;
}

// A line of a subcontractor position is not valued: its value goes, its own
// and its LV's modified state stay.
void ClearNuLine(ZRLVKostenAnsatzItem* line, ZRLV* lv) {
  ModifiedStateKeeper keep(line, lv);
  line->SetWert(ZRExtendedNumber());
}

ZRCurrencyNumber InKAW(const ZRNumber& v) { return theCurrencyConversionManager.ConvertToKAW(v); }

}  // namespace

ZRExtendedNumber ZRLVCalcKostenAnsatzRoot::ValueRecipeLine(ZRLVKostenAnsatzItem* work, const ZRRezeptKostenart& entry,
                                                           const ZRNumber& q, ZRLV* lv, ZRLVCalculations* calcs,
                                                           unsigned char qt, ZRLVKostenTable& costsPerCurrency,
                                                           ZRNumber& g) {
  const ZRCurrencyConversionManager& ccm = theCurrencyConversionManager;
  const ZRString& trw = entry.GetTRW().IsEmpty() ? ccm.GetBOKeyKAW() : entry.GetTRW();
  work->SetAnsatz(ccm.ConvertToCurrency(entry.GetKosten(), trw), 0);
  work->SetMenge(entry.GetMenge().IsEmpty() ? ZRNumber(0) : q, 1);
  const ZRExtendedNumber w = CalcWert(lv, work, calcs, qt, costsPerCurrency, Dist(DK_PER_CURRENCY, qt), 1);
  work->SetVergabe(ZRCurrencyNumber());
  work->SetGrenzwertDerVergabe(ZRCurrencyNumber(), 0, false);
  g = lv->GetKSIVGrenzwertFaktor(entry.GetKostenart());
  if (!g.IsEmpty()) work->SetGrenzwertDerVergabe(InKAW(Times(ZRNumber(w), g)), 0, false);
  return w;
}

void ZRLVCalcKostenAnsatzRoot::CalcKostenKASItemRezepte(ZRLVKostenAnsatzItem* line, ZRLV* lv, ZRLVCalculations* calcs,
                                                        unsigned char qt, int kind) {
  if (!lv || !line) return;
  ZRRezept* rezept = line->GetRezept();
  if (line->IsNuPosRef()) {
    ClearNuLine(line, lv);
    return;
  }
  if (!rezept || rezept->GetRezeptKostenartenArray().empty()) return;
  // The valuation writes into the recipe line and its working lines: neither
  // the line nor its LV counts as changed by it.
  ModifiedStateKeeper keep(line, lv);
  const bool ownLines = lv->IsFiltered() && line->GetRezeptKostenAnsatzArray();
  std::unique_ptr<ZRLVKostenAnsatzItem> shared;
  if (!ownLines) {
    shared = std::make_unique<ZRLVKostenAnsatzItem>(*line);
    shared->SetPositionRef(line->GetPosition());
  }
  const ZRNumber q = RecipeQuantity(line);
  const bool anyAward = AnyAwardFactor(lv, rezept);
  ZRLVLeistungsItem* position = GetRootPosition();
  ZRNumber award, limit, value(0);
  ZRLVKostenTable scratchCosts, scratchPerCurrency;
  ZRLVKostenTable& costs = qt == 9 ? scratchCosts : Create(m_kosten);
  ZRLVKostenTable& perCurrency = qt == 9 ? scratchPerCurrency : Create(m_kostenProCurrency);
  for (const ZRRezeptKostenart& entry : rezept->GetRezeptKostenartenArray()) {
    ZRKostenart* k = entry.GetKostenart();
    if (!k || entry.GetKosten().IsEmpty()) continue;
    ZRLVKostenAnsatzItem* work = shared.get();
    if (ownLines) {
      work = line->GetRezeptKostenAnsatzItem(k);
      if (!work || !work->IsInFilter()) continue;
    } else {
      work->SetKostenArt(k, 1);
    }
    ZRNumber g;
    const ZRNumber w(ValueRecipeLine(work, entry, q, lv, calcs, qt, perCurrency, g));
    if (!g.IsEmpty()) limit = SumIgnoringEmpty(limit, Times(w, g));
    const ZRCurrencyNumber ownLimit(work->GetGrenzwertDerVergabe());
    const ZRCurrencyNumber base = !ownLimit.GetValue().IsEmpty() ? ownLimit : InKAW(w);
    const ZRNumber f = lv->GetKSIVVergabeFaktor(k);
    if (!f.IsEmpty()) {
      const ZRNumber a = Times(base.GetValue(), f);
      work->SetVergabe(ZRCurrencyNumber(a, base.GetCurrency()));
      award = SumIgnoringEmpty(award, theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(a, base.GetCurrency())).GetValue());
    } else if (anyAward) {
      award = SumIgnoringEmpty(award, g.IsEmpty() ? w : Times(w, g));
    }
    value = SumIgnoringEmpty(value, w);
    if (calcs)
      calcs->CalcCost(work, position, qt, costs, perCurrency, Dist(DK_KOSTEN, qt), Dist(DK_PER_CURRENCY, qt), lv, kind);
  }
  line->SetVergabe(InKAW(award));
  line->SetGrenzwertDerVergabe(InKAW(limit), 0, false);
  line->SetWert(ZRExtendedNumber(value));
}

std::unique_ptr<ZRLVCalcKostenAnsatzRoot::LineArray> ZRLVCalcKostenAnsatzRoot::GetCalculatedRezeptKostenAnsatzArray(
    ZRLVKostenAnsatzItem* line, ZRLV* lv, ZRLVCalculations* calcs, unsigned char) {
  if (!lv || !line) return nullptr;
  if (line->IsNuPosRef()) {
    ClearNuLine(line, lv);
    return nullptr;
  }
  ZRRezept* rezept = line->GetRezept();
  if (!rezept) return nullptr;
  ModifiedStateKeeper keep(line, lv);
  const ZRNumber q = RecipeQuantity(line);
  const bool anyAward = AnyAwardFactor(lv, rezept);
  const bool filtered = lv->IsFiltered() && line->GetRezeptKostenAnsatzArray();
  std::unique_ptr<LineArray> result;
  ZRLVKostenTable& perCurrency = Create(m_kostenProCurrency);
  for (const ZRRezeptKostenart& entry : rezept->GetRezeptKostenartenArray()) {
    ZRKostenart* k = entry.GetKostenart();
    if (!k || entry.GetKosten().IsEmpty()) continue;
    if (filtered) {
      ZRLVKostenAnsatzItem* own = line->GetRezeptKostenAnsatzItem(k);
      if (!own || !own->IsInFilter()) continue;
    }
    auto work = std::make_unique<ZRLVKostenAnsatzItem>(*line);
    work->SetPositionRef(line->GetPosition());
    work->SetKostenArt(k, 1);
    ZRNumber g;
    const ZRNumber w(ValueRecipeLine(work.get(), entry, q, lv, calcs, 0, perCurrency, g));
    const ZRCurrencyNumber ownLimit(work->GetGrenzwertDerVergabe());
    const ZRCurrencyNumber base = !ownLimit.GetValue().IsEmpty() ? ownLimit : InKAW(w);
    const ZRNumber f = lv->GetKSIVVergabeFaktor(k);
    if (!f.IsEmpty()) {
      work->SetVergabe(ZRCurrencyNumber(Times(base.GetValue(), f), base.GetCurrency()));
    } else if (anyAward) {
      work->SetVergabe(InKAW(g.IsEmpty() ? w : Times(w, g)));
    }
    if (!result) result = std::make_unique<LineArray>();
    result->push_back(std::move(work));
  }
  return result;
}
