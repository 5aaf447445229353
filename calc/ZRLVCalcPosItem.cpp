// The calc item of priced items: the sources of costs, KAS and BAS quantities
// and hours, the getters that answer from the item's own cost estimate, the
// unit price including award factors and the difference sums of order LVs.

#include "calc/ZRLVCalcPosItem.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalcKostenAnsatz.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVRunPass.h"
#include "calc/ZRLVVorwertChain.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

using ItemList = ZRPtrArray<ZRLVLeistungsItem*>;

// The cache cycle: the entries of a value set stay with empty values while it
// is recalculated, and what stays empty goes afterwards.
template <class Table>
void StartCycleCalcPosItem(Table& table) {
  table.SetAllValues(ZRExtendedNumber());
}
template <class Table>
void EndCycleCalcPosItem(Table& table) {
  table.RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
}

// The same cycle for the item's own values over time (interval tables per
// key or per schedule task, totals per task); nothing is made.
bool IsEmptyOverTime(const ZRNumber& v) { return v.IsEmpty(); }
template <class Outer>
void CycleOverTime(Outer* outer, bool start) {
  if (!outer) return;
  for (int i = 0; i < outer->GetCount(); ++i)
    if (ZRLVIntervalTable* inner = outer->GetValueAt(i)) {
      if (start) inner->SetAllValues(ZRNumber());
      else inner->RemoveIf(IsEmptyOverTime);
    }
}
void CycleOverTime(ZRLVTSItemTotals* totals, bool start) {
  if (!totals) return;
  if (start) totals->SetAllValues(ZRNumber());
  else totals->RemoveIf(IsEmptyOverTime);
}

// The costs a priced item's sources add over time and per schedule task
// (its own tables, not an estimate's it answers with).
void CycleCostsOverTime(ZRLVCalcItem& calc, unsigned char qt, bool start) {
  CycleOverTime(calc.ZRLVCalcItem::GetDistributedKosten(1, qt), start);
  CycleOverTime(calc.ZRLVCalcItem::GetDistributedKostenPerCurrency(1, qt), start);
  CycleOverTime(calc.GetAllTSItemsDistributedForKosten(1, qt), start);
  CycleOverTime(calc.GetAllTSItemsForKosten(1, qt), start);
}

// The KAS quantities and those of personnel requirement over time.
void CycleKASOverTime(ZRLVCalcItem& calc, unsigned char qt, bool start) {
  CycleOverTime(calc.ZRLVCalcItem::GetDistributedKASMengen(1, qt), start);
  CycleOverTime(calc.ZRLVCalcItem::GetDistributedKASMengenOfPersonalRequirement(1, qt), start);
}

// Adds the source's KAS quantities over time and those of personnel
// requirement of qt, times the factor, into the calc item's.
void AddKASOverTime(ZRLVCalcItem& calc, ZRLVItem* source, const ZRNumber& factor, unsigned char qt) {
  if (!source || factor.IsEmpty()) return;
  if (ZRLVKostenIntervalTable* d = source->GetDistributedKASMengen(1, qt))
    calc.AddDistributed(ZRLVCalcItem::KY_KAS_MENGEN, 1, qt, *d, &factor);
  if (ZRLVKostenIntervalTable* d = source->GetDistributedKASMengenOfPersonalRequirement(1, qt))
    calc.AddDistributed(ZRLVCalcItem::KY_KAS_PERSONAL, 1, qt, *d, &factor);
}

using korvel::ExactOrCast;

ZRLVLeistungsItem* ServiceCalcPosItem(ZRLVItem* item) { return ExactOrCast<ZRLVPosition, ZRLVLeistungsItem>(item); }

// The item as an internal position; a plain position is none.
ZRLVInternPosition* Intern(ZRLVItem* item) {
  if (item && &typeid(*item) == &typeid(ZRLVPosition)) return nullptr;
  return korvel::FastCast<ZRLVInternPosition*>(item);
}

bool Usable(const ZRNumber& n) { return !n.IsEmpty() && !n.IsZero(); }

// Whether a diagnostic walk noted a problem. The state is one for the
// process: its place is asked once, the flag read afresh each time (a sum
// may raise it), as the kept answers below are asked several times per
// position and type.
bool DiagnosticProblem() {
  static const korvel::calcdiag::State& state = korvel::calcdiag::Get();
  return state.problem;
}

// The cost sources the open pass of a full run keeps (ZRLVCalcPosItem::
// CostSource without GLD node), by calc item: a position's calc items are
// asked several times per quantity type, and its siblings' again by their
// group. Kept only where the run keeps the answer itself (a position of the
// run's LV without a previous value) and read under the same pass only.
// With a source of 4 and an estimate root of the plain kind, the entry also
// keeps that root's calc item of a mode once it is made (CostTables): a root
// keeps its calc items, and a run makes no estimate for a position's root.
struct PassSource {
  const ZRLVCalcPosItem* calc = nullptr;
  const ZRLVItem* item = nullptr;
  std::uint64_t pass = 0;
  int source = -1;
  int rootMode = -1;
  ZRLV* rootLV = nullptr;
  ZRLVCalcKostenAnsatzRoot* rootCalc = nullptr;
};
constexpr int kPassSourceBits = 10;
std::array<PassSource, std::size_t{1} << kPassSourceBits> g_passSources;

PassSource& PassSourceOf(const ZRLVCalcPosItem* calc) {
  const auto at = (reinterpret_cast<std::uint64_t>(calc) * 0x9E3779B97F4A7C15ull) >> (64 - kPassSourceBits);
  return g_passSources[static_cast<std::size_t>(at)];
}

// Whether calc is the item's calc item of the mode its LV is in (mode), what
// item->GetCalculation(-1) == calc tells: a plain position's is read from its
// holder as ZRLVPosItem::GetCalculation reads it, and only a holder without
// one of the mode is left to GetCalculation (which makes it). The steps of a
// full run ask this several times per position and type.
bool IsCurrentCalcOf(ZRLVLeistungsItem* item, int mode, const ZRLVCalcItem* calc) {
  if (&typeid(*item) == &typeid(ZRLVPosition) && mode >= 0)
    if (const ZRLVCalcValuesOfLVItem* values = item->GetCalcValues())
      if (const ZRLVCalcItem* current = values->GetAt(mode)) return current == calc;
  return item->GetCalculation(-1) == calc;
}

// An internal position whose position belongs to a supplement not yet settled.
bool InOpenSupplement(ZRLVItem* item) {
  auto* intern = Intern(item);
  ZRLVPosition* p = intern ? intern->GetPosition() : nullptr;
  ZRLVNachtragItem* n = p ? p->GetNachtragItem() : nullptr;
  return n && n->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED;
}

[[gnu::always_inline]] inline void StoreValue(ZRLVSlotMap<ZRExtendedNumber>& values, unsigned char qt,
                                              const ZRExtendedNumber& v) {
  // An item holds a value per quantity type or so: the slot's own is found by
  // reading them in order and set in place; a new one goes where it sorts.
  const std::pair<int, unsigned char> key{1, qt};
  for (auto& entry : values) {
    if (entry.first == key) {
      if (v.IsEmpty()) values.erase(key);
      else entry.second = v;
      return;
    }
    if (ZRLVSlotLess(key, entry.first)) break;
  }
  if (!v.IsEmpty()) values[key] = v;
}

}  // namespace

// ---- helpers ----------------------------------------------------------------------------------------

ZRLV* ZRLVCalcPosItem::GetLV() const { return m_item ? m_item->GetLv(0) : nullptr; }

ZRLVPosItem* ZRLVCalcPosItem::GetPosItem() const { return ExactOrCast<ZRLVPosition, ZRLVPosItem>(m_item); }

ZRLVPosition* ZRLVCalcPosItem::GetVorwertPosition() const {
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  return s ? korvel::FastCast<ZRLVPosition*>(s->GetVorwert()) : nullptr;
}

ZRString ZRLVCalcPosItem::KeyVTW() const {
  ZRString key;
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  if (auto* intern = Intern(m_item)) s = intern->GetPosition();
  if (!s) return key;
  // The key comes from the item or its ancestors: a run asks it once.
  if (ZRLVCalculations::RunScope* run = ZRLVCalculations::RunScope::Of(s->GetLv(0))) return run->KeyVTW(s);
  s->GetKeyVTW(key);
  return key;
}

ZRLVKostenAnsatzRoot* ZRLVCalcPosItem::RealTree() const {
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  return s ? ExactOrCast<ZRLVKostenAnsatzRoot, ZRLVKostenAnsatzRoot>(s->GetRealKostenAnsatzTree()) : nullptr;
}

bool ZRLVCalcPosItem::IsSurcharge() const {
  // A plain position that is no variant shows its own surcharge flag: its
  // character (Z or A) is read in place, and the flag's definition asked only
  // for such a character, which is what IsZuschlag reads through GetFlag.
  // Every position's cost source asks it once per run.
  if (m_item && &typeid(*m_item) == &typeid(ZRLVPosition)) {
    const auto& p = static_cast<const ZRLVPosition&>(*m_item);
    const char* flags = p.ZRLVLeistungsItem::GetFlagArray();
    const auto own = [&p, flags](int id) {
      const int index = id - ZRLVPosition::kFirstFlagId;
      return index < 0 || index >= p.GetNumFlags() || !flags ? '\0' : flags[index];
    };
    if (own(22) != 'V') {
      const char kind = own(6);
      return (kind == 'Z' || kind == 'A') && p.GetFlagDefinition(6 - ZRLVPosition::kFirstFlagId);
    }
  }
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  return s && s->IsZuschlag();
}

bool ZRLVCalcPosItem::HasChildItems() const { return m_item && m_item->HasChildsIgnoringTextpos(); }

int ZRLVCalcPosItem::CostSource(ZRGLDItem* gld) const {
  // The getters ask it several times per quantity type: an open run keeps a
  // position's answer (see RunScope::KeptCostSource), and its open pass the
  // calc item's.
  const std::uint64_t pass = gld ? 0 : korvel::runpass::Current();
  if (pass) {
    const PassSource& kept = PassSourceOf(this);
    if (kept.calc == this && kept.pass == pass && kept.item == m_item) return kept.source;
  }
  // The rest is out of line: the kept answer needs no frame.
  auto fresh = [this, gld, pass]() __attribute__((noinline)) {
    auto* pos = gld ? nullptr : ExactOrCast<ZRLVPosition, ZRLVPosition>(m_item);
    ZRLVCalculations::RunScope* run = pos ? ZRLVCalculations::RunScope::Of(pos->GetLv(0)) : nullptr;
    if (run) {
      if (const int kept = run->KeptCostSource(pos); kept >= 0) {
        if (pass && run == korvel::runpass::Scope()) PassSourceOf(this) = {this, m_item, pass, kept, -1, nullptr, nullptr};
        return kept;
      }
    }
    int source = 0;
    bool keep = run != nullptr;
    if (IsSurcharge()) {
      source = 1;
    } else if (HasChildItems() || (gld && !gld->IsLVItemReferenced())) {
      source = 2;
    } else {
      ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
      ZRLVPosition* previous = GetVorwertPosition();
      // Whether a previous value is referenced may hang on the database's state.
      if (previous) keep = false;
      if (previous && s && s->IsVorwertReferenced()) source = 3;
      else if (RealTree()) source = 4;
    }
    if (keep) {
      run->KeepCostSource(pos, source);
      if (pass && run == korvel::runpass::Scope()) PassSourceOf(this) = {this, m_item, pass, source, -1, nullptr, nullptr};
    }
    return source;
  };
  return fresh();
}

namespace {

// The last answer of EarlierTypeLV in the open pass of a full run: a plain
// position's unit price and its EKT sum ask it one after the other. What it
// depends on stays while the pass is open, but for the mode (kept with it)
// and the diagnostic state (asked each time).
struct PassEarlierType {
  const ZRLVCalcPosItem* calcItem = nullptr;
  const ZRLVItem* item = nullptr;
  const ZRLVCalculations* calc = nullptr;
  std::uint64_t pass = 0;
  ZRLV* lv = nullptr;
  int mode = -1;
  ZRLV* answer = nullptr;
};
PassEarlierType g_passEarlierType;

}  // namespace

ZRLV* ZRLVCalcPosItem::EarlierTypeLV(ZRLVCalculations* calc, ZRGLDItem* gld) const {
  if (gld || !calc || !m_item || !ZRLVCalculations::RunScope::s_takeEarlierTypes) return nullptr;
  const std::uint64_t pass = korvel::runpass::Current();
  if (const PassEarlierType& kept = g_passEarlierType;
      pass && kept.pass == pass && kept.calcItem == this && kept.item == m_item && kept.calc == calc &&
      kept.lv->GetCalculationMode() == kept.mode)
    return DiagnosticProblem() ? nullptr : kept.answer;
  if (&typeid(*m_item) != &typeid(ZRLVPosition) || &typeid(*this) != &typeid(ZRLVCalcPosition) ||
      &typeid(*calc) != &typeid(ZRAngebotLVCalculations))
    return nullptr;
  auto* pos = static_cast<ZRLVPosition*>(m_item);
  ZRLV* lv = pos->GetLv(0);
  ZRLVCalculations::RunScope* run = lv && !lv->IsAuftragsLV() ? ZRLVCalculations::RunScope::Of(lv) : nullptr;
  if (!run || DiagnosticProblem()) return nullptr;
  ZRLV* answer = lv;
  // A root calc item the pass keeps for this calc item was kept for cost
  // source 4 and a root of the plain kind (CostTables), which stay while
  // the pass is open: the unit price asks after its sum has kept it.
  const PassSource& source = PassSourceOf(this);
  const bool plainRootKept =
      pass && source.calc == this && source.pass == pass && source.item == m_item && source.rootCalc;
  const int mode = lv->GetCalculationMode();
  if (!IsCurrentCalcOf(pos, mode, this)) {
    answer = nullptr;
  } else if (!plainRootKept) {
    // The estimate's tables are those of its calc item of the mode, whatever the quantity type.
    ZRLVKostenAnsatzRoot* root = CostSource(nullptr) == 4 ? RealTree() : nullptr;
    if (!root || &typeid(*root) != &typeid(ZRLVKostenAnsatzRoot)) answer = nullptr;
  }
  // Kept for the pass's own LV.
  if (pass && run == korvel::runpass::Scope())
    g_passEarlierType = {this, m_item, calc, pass, lv, mode, answer};
  return answer;
}

ZRNumber ZRLVCalcPosItem::VorwertFactor() const {
  ZRNumber f(1);
  if (ZRLVPosItem* p = GetPosItem()) p->CalcMengeWithVorwertFaktorLeistung(f);
  return f;
}

// ---- prices and sums ----------------------------------------------------------------------------------

void ZRLVCalcPosItem::CalcEinheitsPreise(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRExtendedNumber sum;
  for (int i = 0; m_item && i < m_item->GetNumChilds(); ++i) {
    ZRLVItem* child = m_item->GetChildItemAt(i);
    if (!child || child->IsLVItemTextPosition()) continue;
    sum = SumIgnoringEmpty(sum, child->GetEinheitsPreis(1, qt));
  }
  StoreValue(m_ep, qt, sum);
}

void ZRLVCalcPosItem::CalcGesamtPreise(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  ZRExtendedNumber sum;
  for (int i = 0; m_item && i < m_item->GetNumChilds(); ++i) {
    ZRLVItem* child = m_item->GetChildItemAt(i);
    if (!child || child->IsLVItemTextPosition()) continue;
    sum = SumIgnoringEmpty(sum, child->GetGesamtPreis(1, qt));
  }
  StoreValue(m_gp, qt, sum);
}

void ZRLVCalcPosItem::CalcEKTSums(ZRLVCalculations* calc, unsigned char qt) {
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  // A later quantity type of a plain position takes the sum an earlier one
  // kept (see RunScope::KeptUnitPrice): it reads the same cost table of the
  // estimate, unchanged while no estimate is valued.
  using RunScope = ZRLVCalculations::RunScope;
  const bool earlierTypes = RunScope::s_takeEarlierTypes && s;
  ZRLV* own = earlierTypes ? s->GetLv(0) : nullptr;
  RunScope* run = earlierTypes ? RunScope::Of(own) : nullptr;
  RunScope::KeptPlainSum* kept = run ? &run->PlainSumKept() : nullptr;
  const unsigned long walks = RunScope::EstimateWalks();
  if (kept) {
    const int mode = own->GetCalculationMode();
    if (kept->OfEarlierType(this, calc, mode, qt, walks) && !DiagnosticProblem() && IsCurrentCalcOf(s, mode, this)) {
      StoreValue(m_ektSums, qt, kept->sum);
      return;
    }
  }
  // A calc item whose cost table is its estimate's has the plain sum its
  // unit price's sum of this type made on its way, while no estimate is
  // valued: the same main-type costs added up in the same order.
  ZRLV* lv = kept ? EarlierTypeLV(calc, nullptr) : nullptr;
  const ZRNumber* made = lv ? run->PlainSumOfUnitPriceSum(this, calc, qt) : nullptr;
  const ZRExtendedNumber sum = made                ? ZRExtendedNumber(*made)
                               : calc && s ? calc->CalcEKTSum(s, 1, qt, 0, nullptr)
                                           : ZRExtendedNumber();
  StoreValue(m_ektSums, qt, sum);
  if (!kept) return;
  kept->valid = false;
  if (!lv || walks != RunScope::EstimateWalks()) return;
  kept->Keep(this, calc, lv->GetCalculationMode(), qt, walks);
  kept->sum = sum;
  kept->valid = true;
}

void ZRLVCalcPosItem::CalcGKTDiffSums(ZRLVCalculations*, unsigned char qt) {
  ZRLV* lv = GetLV();
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  if (!lv || !lv->IsAuftragsLV() || !s) return;
  StoreRare(&Rare::gktDiff, 1, qt, ZRExtendedNumber(lv->IsFiltered() ? ZRNumber() : s->GetGktDifferenz(1, qt)));
}

void ZRLVCalcPosItem::CalcEKTDiffVAMSums(ZRLVCalculations*, unsigned char qt) {
  ZRLV* lv = GetLV();
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  if (!lv || !lv->IsAuftragsLV() || !s) return;
  ZRNumber v;
  if (!lv->IsFiltered()) {
    const ZRNumber d = s->GetEktDifferenz(1, qt);
    if (s->IsZuschlag()) {
      const ZRNumber pct = s->GetZuschlagsProzentsatz();
      if (!d.IsEmpty() && !pct.IsEmpty()) v = d * ZRNumber(0.01) * pct;
    } else {
      const ZRNumber q = s->GetVAMenge();
      if (!d.IsEmpty() && !q.IsEmpty()) v = d * q;
    }
  }
  StoreRare(&Rare::ektDiffVAM, 1, qt, ZRExtendedNumber(v));
}

// ---- costs ------------------------------------------------------------------------------------------------

void ZRLVCalcPosItem::CalcKosten(ZRLVCalculations* calc, unsigned char qt, int x, int y, ZRGLDItem* gld) {
  if (CostSource(gld) == 4 && (!gld || CostSource(nullptr) == 4)) {
    // An item valued by its own estimate answers the estimate's maps
    // (GetKosten): tables of its own would only be made to stay empty, ten
    // per position over the quantity types. Ones an earlier source left are
    // emptied as the cycle would. Such an item mostly never made one:
    // nothing to look for, which both kinds tell in place.
    if (!m_tables[KOSTEN].empty() || !m_tables[KOSTEN_PRO_CURRENCY].empty()) [[unlikely]] {
      for (TableKind kind : {KOSTEN, KOSTEN_PRO_CURRENCY}) {
        if (m_tables[kind].empty()) continue;
        if (ZRLVKostenTable* own = Find(kind, 1, qt)) {
          StartCycleCalcPosItem(*own);
          EndCycleCalcPosItem(*own);
        }
      }
    }
    // Values over time an earlier source left in its own tables go too.
    if (m_dist) [[unlikely]] {
      ZRLV* lv = GetLV();
      if (lv && lv->HaveToCalculateValuesForITL()) {
        CycleCostsOverTime(*this, qt, true);
        CycleCostsOverTime(*this, qt, false);
      }
    }
    if (calc) CalcKostenKASTree(calc, qt, x, y);
    return;
  }
  ZRLVKostenTable& costs = Table(KOSTEN, 1, qt);
  ZRLVKostenTable& perCurrency = Table(KOSTEN_PRO_CURRENCY, 1, qt);
  StartCycleCalcPosItem(costs);
  StartCycleCalcPosItem(perCurrency);
  // The sources add into the costs over time and per schedule task as they
  // add into the costs: a run starts them empty too, or every run would
  // add its children's values once more.
  ZRLV* lv = GetLV();
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  if (itl) CycleCostsOverTime(*this, qt, true);
  // The maps are purged on every way out, also when a source throws.
  korvel::ScopeExit purge([&] {
    EndCycleCalcPosItem(costs);
    EndCycleCalcPosItem(perCurrency);
    if (itl) CycleCostsOverTime(*this, qt, false);
  });
  if (!calc) return;
  switch (CostSource(gld)) {
    case 1:
      if (ZRLVPosItem* p = GetPosItem()) p->UpdateZuschlagsPos(qt, gld);
      break;
    case 2:
      CalcKostenChilds(calc, qt, x, gld);
      break;
    case 3:
      CalcKostenVorwert(calc, qt, x);
      break;
    case 4:
      CalcKostenKASTree(calc, qt, x, y);
      break;
    default:
      break;
  }
}

void ZRLVCalcPosItem::CalcKostenChilds(ZRLVCalculations* calc, unsigned char qt, int x, ZRGLDItem* gld) {
  ZRLVLeistungsItem* self = ServiceCalcPosItem(m_item);
  if (!calc || !self) return;
  if (gld && !gld->IsLVItemReferenced() && gld->GetNumChilds() > 0) {
    for (int i = 0; i < gld->GetNumChilds(); ++i) {
      ZRGLDItem* node = ZRGLDItem::FromNode(gld->GetChildAt(i));
      ZRLVLeistungsItem* child = node ? ServiceCalcPosItem(node->GetBOItem()) : nullptr;
      if (child) calc->CalcCostWithChild(child, 1, qt, self, 1, x, node);
    }
    return;
  }
  for (int i = 0; i < self->GetNumChilds(); ++i) {
    ZRLVItem* child = self->GetChildItemAt(i);
    if (!child || child->IsLVItemTextPosition()) continue;
    if (ZRLVLeistungsItem* c = ServiceCalcPosItem(child)) calc->CalcCostWithChild(c, 1, qt, self, 1, x, nullptr);
  }
}

void ZRLVCalcPosItem::CalcKostenVorwert(ZRLVCalculations*, unsigned char qt, int x) {
  ZRLVPosition* p = GetVorwertPosition();
  if (!p) return;
  // A previous value whose costs are being calculated already closes a
  // stored loop of references: the position takes none.
  const ZRLVLeistungsItem* self = ServiceCalcPosItem(m_item);
  if (korvel::vorwertchain::ClosesLoop(self, p)) return;
  korvel::vorwertchain::Entry onChain(self);
  ZRLV* other = p->GetLv(0);
  if (other && other->GetCalculationMode() != x) p->CalcKosten(other->GetLVCalculations(), 0, x, 1, nullptr);
  const ZRNumber f = VorwertFactor();
  if (ZRLVKostenTable* k = p->GetKosten(1, 0)) Table(KOSTEN, 1, qt).AddAllScaled(*k, f);
  if (ZRLVKostenTable* c = p->GetKostenProCurrency(1, 0)) Table(KOSTEN_PRO_CURRENCY, 1, qt).AddAllScaled(*c, f);
  onChain.Tell();
}

void ZRLVCalcPosItem::CalcKostenKASTree(ZRLVCalculations* calc, unsigned char qt, int x, int y) {
  // The estimate keeps one set of values per mode: it is valued once per run
  // (later quantity types need not look for it).
  if (y == 0) return;
  ZRLVKostenAnsatzRoot* root = RealTree();
  if (!root) return;
  ZRLVCalculations::RunScope::CountEstimateWalk();
  root->CalcKosten(calc, qt, x == 7 ? 0 : x);
}

// ---- getters ------------------------------------------------------------------------------------------------

// The values are answered from where their source put them: the item's own
// estimate only when that estimate is their source.
ZRLVKostenTable* ZRLVCalcPosItem::GetKosten(int c, unsigned char qt) {
  if (CostSource(nullptr) != 4) return ZRLVCalcItem::GetKosten(c, qt);
  return RealTree()->GetKosten(1, qt);
}

ZRLVKostenTable* ZRLVCalcPosItem::GetKostenProCurrency(int c, unsigned char qt) {
  if (CostSource(nullptr) != 4) return ZRLVCalcItem::GetKostenProCurrency(c, qt);
  return RealTree()->GetKostenProCurrency(1, qt);
}

void ZRLVCalcPosItem::CostTables(ZRLVCalcItem* calc, int c, unsigned char qt, ZRLVKostenTable*& costs,
                                 ZRLVKostenTable*& perCurrency, bool* everyType) {
  costs = perCurrency = nullptr;
  if (everyType) *everyType = false;
  if (!calc) return;
  // Only these two kinds are known not to answer the getters otherwise.
  const std::type_info& type = typeid(*calc);
  if (type != typeid(ZRLVCalcPosition) && type != typeid(ZRLVCalcInternPosition)) {
    costs = calc->GetKosten(c, qt);
    perCurrency = calc->GetKostenProCurrency(c, qt);
    return;
  }
  auto* self = static_cast<ZRLVCalcPosItem*>(calc);
  // Both getters' source, asked once: nothing changes it between them.
  if (self->CostSource(nullptr) != 4) {
    costs = self->ZRLVCalcItem::GetKosten(c, qt);
    perCurrency = self->ZRLVCalcItem::GetKostenProCurrency(c, qt);
    return;
  }
  // The open pass may keep the estimate root's calc item of the mode (see
  // PassSource): asked for the position and again for its group.
  const std::uint64_t pass = korvel::runpass::Current();
  if (pass) {
    const PassSource& kept = PassSourceOf(self);
    if (kept.calc == self && kept.pass == pass && kept.item == self->m_item && kept.rootCalc &&
        kept.rootLV->GetCalculationMode() == kept.rootMode) {
      // Kept only below for a root of the plain kind: its tables serve every type.
      if (everyType) *everyType = true;
      costs = kept.rootCalc->GetKosten(1, 0);
      perCurrency = kept.rootCalc->GetKostenProCurrency(1, 0);
      return;
    }
  }
  ZRLVKostenAnsatzRoot* root = self->RealTree();
  if (&typeid(*root) == &typeid(ZRLVKostenAnsatzRoot)) {
    // Both maps are the current mode's calc item's (as either getter answers
    // them): it is looked up once, as CurrentCalc looks it up, with the LV
    // found once for the lookup and the pass's keeping.
    if (everyType) *everyType = true;
    ZRLV* lv = root->ZRLVKostenAnsatzRoot::GetLv(0);
    ZRLVCalcValuesOfLVItem* holder = root->GetCalcArraySmartPtr();
    const int mode = lv && holder ? lv->GetCalculationMode() : -1;
    if (ZRLVCalcKostenAnsatzRoot* current =
            lv && holder ? ExactOrCast<ZRLVCalcKostenAnsatzRoot, ZRLVCalcKostenAnsatzRoot>(holder->GetAt(mode))
                         : nullptr) {
      costs = current->GetKosten(1, 0);
      perCurrency = current->GetKostenProCurrency(1, 0);
      // The source was kept just now when the pass keeps it at all; a plain
      // position's root is kept (the roots the run gives calc items anew are
      // those of component containers).
      PassSource& kept = PassSourceOf(self);
      if (pass && kept.calc == self && kept.pass == pass && kept.item == self->m_item &&
          &typeid(*self->m_item) == &typeid(ZRLVPosition)) {
        kept.rootLV = lv;
        kept.rootMode = mode;
        kept.rootCalc = current;
      }
    }
    return;
  }
  costs = root->GetKosten(1, qt);
  perCurrency = root->GetKostenProCurrency(1, qt);
}

namespace {

// The estimate's calc item of the LV's mode, looked up as CostTables looks it up (nothing is made).
ZRLVCalcItem* EstimateCalcOf(ZRLVKostenAnsatzRoot* root) {
  ZRLV* lv = root->ZRLVKostenAnsatzRoot::GetLv(0);
  ZRLVCalcValuesOfLVItem* holder = root->GetCalcArraySmartPtr();
  if (!lv || !holder) return nullptr;
  const int mode = lv->GetCalculationMode();
  return mode >= 0 && mode < holder->GetSize() ? holder->GetAt(mode) : nullptr;
}

}  // namespace

// The values spread over time of an item priced by its own estimate are the
// estimate's; one with children that has an estimate has none; any other
// (surcharge positions, no estimate) keeps its own.
template <class Get, class Own>
ZRLVKostenIntervalTable* ZRLVCalcPosItem::SpreadOf(Get fromEstimate, Own own) {
  ZRLVKostenAnsatzRoot* root = IsSurcharge() ? nullptr : RealTree();
  if (!root) return own();
  if (HasChildItems()) return nullptr;
  ZRLVCalcItem* estimate = EstimateCalcOf(root);
  return estimate ? fromEstimate(*estimate) : nullptr;
}

ZRLVKostenIntervalTable* ZRLVCalcPosItem::GetDistributedKosten(int c, unsigned char qt) {
  return SpreadOf([qt](ZRLVCalcItem& e) { return e.GetDistributedKosten(1, qt); },
                  [&] { return ZRLVCalcItem::GetDistributedKosten(c, qt); });
}

ZRLVKostenIntervalTable* ZRLVCalcPosItem::GetDistributedKASMengen(int c, unsigned char qt) {
  return SpreadOf([qt](ZRLVCalcItem& e) { return e.GetDistributedKASMengen(1, qt); },
                  [&] { return ZRLVCalcItem::GetDistributedKASMengen(c, qt); });
}

ZRLVKostenIntervalTable* ZRLVCalcPosItem::GetDistributedKASMengenOfPersonalRequirement(int c, unsigned char qt) {
  return SpreadOf([qt](ZRLVCalcItem& e) { return e.GetDistributedKASMengenOfPersonalRequirement(1, qt); },
                  [&] { return ZRLVCalcItem::GetDistributedKASMengenOfPersonalRequirement(c, qt); });
}

ZRLVKostenIntervalTable* ZRLVCalcPosItem::GetDistributedKostenPerCurrency(int c, unsigned char qt) {
  return SpreadOf([qt](ZRLVCalcItem& e) { return e.GetDistributedKostenPerCurrency(1, qt); },
                  [&] { return ZRLVCalcItem::GetDistributedKostenPerCurrency(c, qt); });
}

ZRLVKostenTable* ZRLVCalcPosItem::GetKASMengen(int c, unsigned char qt) {
  if (CostSource(nullptr) != 4) return ZRLVCalcItem::GetKASMengen(c, qt);
  return RealTree()->GetKASMengen(1, qt);
}

ZRLVKostenTable* ZRLVCalcPosItem::GetKASStunden(int c, unsigned char qt) {
  if (CostSource(nullptr) != 4) return ZRLVCalcItem::GetKASStunden(c, qt);
  return RealTree()->GetKASStunden(1, qt);
}

ZRLVStundenartTable* ZRLVCalcPosItem::GetBASMengen(int c, unsigned char qt) {
  if (!BasFromTree()) return ZRLVCalcItem::GetBASMengen(c, qt);
  return RealTree()->GetBASMengen(1, qt);
}

ZRLVStundenartTable* ZRLVCalcPosItem::GetBASStunden(int c, unsigned char qt) {
  if (!BasFromTree()) return ZRLVCalcItem::GetBASStunden(c, qt);
  return RealTree()->GetBASStunden(1, qt);
}

bool ZRLVCalcPosItem::BasFromTree() const {
  if (!m_item || m_item->HasChilds() || !RealTree()) return false;
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  return !(GetVorwertPosition() && s && s->IsVorwertReferenced());
}

ZRExtendedNumber ZRLVCalcPosItem::GetGesamtPreis(int c, unsigned char qt) const {
  // Asked by the group sums for every child: a forward scan of the few
  // totals a position holds.
  const std::pair<int, unsigned char> slot{c, qt};
  for (const auto& entry : m_gp) {
    if (entry.first == slot) {
      if (entry.second.IsEmpty()) return {};
      ZRExtendedNumber v = entry.second;
      v.SetStatus(8);
      return v;
    }
    if (ZRLVSlotLess(slot, entry.first)) break;
  }
  return {};
}

ZRExtendedNumber ZRLVCalcPosItem::GetUrsGp(int c, unsigned char qt) const {
  ZRExtendedNumber v = ZRLVCalcItem::GetUrsGp(c, qt);
  if (v.IsEmpty()) return {};
  v.SetStatus(8);
  return v;
}

ZRCurrencyNumber ZRLVCalcPosItem::GetEinheitsPreisVTW(int c, unsigned char qt) const {
  const ZRCurrencyNumber v = ZRLVCalcItem::GetEinheitsPreisVTW(c, qt);
  if (v.GetValue().IsEmpty()) return {};
  if (!v.GetCurrency().IsEmpty()) return v;
  return ZRCurrencyNumber(v.GetValue(), KeyVTW());
}

ZRCurrencyNumber ZRLVCalcPosItem::GetGesamtPreisVTW(int c, unsigned char qt) const {
  const ZRCurrencyNumber v = ZRLVCalcItem::GetGesamtPreisVTW(c, qt);
  if (v.GetValue().IsEmpty()) return {};
  if (!v.GetCurrency().IsEmpty()) return v;
  return ZRCurrencyNumber(v.GetValue(), KeyVTW());
}

ZRNumber ZRLVCalcPosItem::GetEinheitsPreisInclAAF(int c, unsigned char qt) const {
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  if (!s) return {};
  ZRNumber f = s->GetFaktor();
  if (f.IsEmpty()) f = ZRNumber(1);
  ZRLV* lv = GetLV();
  if (!lv) return {};
  if (lv->IsAuftragsLV()) {
    // The contract-currency price with its factors, into KAW; the item's
    // factor is in it already.
    const ZRCurrencyNumber p = s->GetEinheitsPreisInclAAFVTW(c, qt);
    const ZRNumber k = theCurrencyConversionManager.GetBOUmrechnungsfaktorKAW(p.GetCurrency());
    if (k.IsEmpty() || std::fabs(k.GetRawValue()) < 1e-7) return {};
    return p.GetValue() * k;
  }
  ZRNumber e;
  if (auto* p = ExactOrCast<ZRLVPosition, ZRLVPosition>(m_item)) e = p->GetEinheitsPreisFixedKAW().GetValue();
  if (e.IsEmpty()) e = GetEinheitsPreis(1, qt);
  if (!(f == ZRNumber(1))) e = e * f;
  return e;
}

ZRNumber ZRLVCalcPosItem::GetStundenProEinheit(int, unsigned char qt) const {
  ZRLVKostenTable* hours = const_cast<ZRLVCalcPosItem*>(this)->GetKASStunden(1, qt);
  if (!hours) return {};
  ZRNumber sum;
  for (int i = 0; i < hours->GetCount(); ++i)
    if (!hours->GetKeyAt(i).GetKostenart()) sum = SumIgnoringEmpty(sum, hours->GetValueAt(i));
  return sum;
}

ZRFormulaNumber ZRLVCalcPosItem::GetCalcFaktor(int, unsigned char) {
  ZRLVLeistungsItem* s = ServiceCalcPosItem(m_item);
  return s ? s->GetFaktor() : ZRFormulaNumber(1);
}

ZRFormulaNumber ZRLVCalcPosItem::GetCalcFaktorVTW(int c, unsigned char qt) { return GetCalcFaktor(c, qt); }

void ZRLVCalcPosItem::CopyValues(const ZRLVCalcPosItem& source) {
  if (&source == this) return;
  m_ektSums = source.m_ektSums;
  m_tables[KOSTEN] = source.m_tables[KOSTEN];
  m_tables[KOSTEN_PRO_CURRENCY] = source.m_tables[KOSTEN_PRO_CURRENCY];
  m_tables[KAS_MENGEN] = source.m_tables[KAS_MENGEN];
}

void ZRLVCalcPosItem::CalcGewichteteMengeLE(ZRLVPosItem*, ZRNumber&) {}

// ---- KAS and BAS quantities and hours ----------------------------------------------------------------------------

void ZRLVCalcPosItem::CalcKASMengen(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld) {
  ZRLVKostenTable& table = Table(KAS_MENGEN, 1, qt);
  StartCycleCalcPosItem(table);
  ZRLV* lv = GetLV();
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  if (itl) CycleKASOverTime(*this, qt, true);
  korvel::ScopeExit purge([&] {
    EndCycleCalcPosItem(table);
    if (itl) CycleKASOverTime(*this, qt, false);
  });
  switch (CostSource(gld)) {
    case 1:
      CalcKASMengenZuschlag(calc, qt);
      break;
    case 2:
      CalcKASMengenChilds(calc, qt, gld);
      break;
    case 3:
      CalcKASMengenVorwert(calc, qt);
      break;
    case 4:
      CalcKASMengenKASTree(calc, qt, y);
      break;
    default:
      break;
  }
}

void ZRLVCalcPosItem::CalcKASStunden(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem* gld) {
  ZRLVKostenTable& table = Table(KAS_STUNDEN, 1, qt);
  StartCycleCalcPosItem(table);
  korvel::ScopeExit purge([&] { EndCycleCalcPosItem(table); });
  switch (CostSource(gld)) {
    case 1:
      CalcKASStundenZuschlag(calc, qt);
      break;
    case 2:
      CalcKASStundenChilds(calc, qt);
      break;
    case 3:
      CalcKASStundenVorwert(calc, qt);
      break;
    case 4:
      CalcKASStundenKASTree(calc, qt, y);
      break;
    default:
      break;
  }
}

void ZRLVCalcPosItem::CalcBASMengen(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem*) {
  ZRLVStundenartTable& table = BasMengenTable(1, qt);
  StartCycleCalcPosItem(table);
  korvel::ScopeExit purge([&] { EndCycleCalcPosItem(table); });
  if (m_item && m_item->HasChilds()) {
    CalcBASMengenChilds(calc, qt);
  } else if (BasFromTree()) {
    CalcBASMengenKASTree(calc, qt, y);
  }
}

void ZRLVCalcPosItem::CalcBASStunden(ZRLVCalculations* calc, unsigned char qt, int y, ZRGLDItem*) {
  ZRLVStundenartTable& table = BasStundenTable(1, qt);
  StartCycleCalcPosItem(table);
  korvel::ScopeExit purge([&] { EndCycleCalcPosItem(table); });
  if (m_item && m_item->HasChilds()) {
    CalcBASStundenChilds(calc, qt);
  } else if (BasFromTree()) {
    CalcBASStundenKASTree(calc, qt, y);
  }
}

void ZRLVCalcPosItem::CalcKASMengenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag) {
  if (ZRLVKostenAnsatzRoot* root = RealTree(); root && flag) root->CalcKASMengen(calc, qt);
}
void ZRLVCalcPosItem::CalcKASStundenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag) {
  if (ZRLVKostenAnsatzRoot* root = RealTree(); root && flag) root->CalcKASStunden(calc, qt);
}
void ZRLVCalcPosItem::CalcBASMengenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag) {
  if (ZRLVKostenAnsatzRoot* root = RealTree(); root && flag) root->CalcBASMengen(calc, qt);
}
void ZRLVCalcPosItem::CalcBASStundenKASTree(ZRLVCalculations* calc, unsigned char qt, int flag) {
  if (ZRLVKostenAnsatzRoot* root = RealTree(); root && flag) root->CalcBASStunden(calc, qt);
}

void ZRLVCalcPosItem::CalcKASMengenChilds(ZRLVCalculations*, unsigned char qt, ZRGLDItem* gld) {
  ZRLV* lv = GetLV();
  if (!m_item || !lv) return;
  ZRLVCalculations* strategy = lv->GetLVCalculations();
  const bool order = lv->IsAuftragsLV() != 0;
  const bool orderMode0 = order && lv->GetCalculationMode() == 0;
  const bool itl = lv->HaveToCalculateValuesForITL();
  ZRLVKostenTable& target = Table(KAS_MENGEN, 1, qt);
  auto add = [&](ZRLVPosItem* child, bool itemWalk, const ZRNumber* share) {
    ZRNumber w = child->CalcGewichteteMenge(qt, itemWalk);
    if (share && !share->IsEmpty()) w = w * (*share / ZRNumber(100));
    if (orderMode0 && (qt == 1 || qt == 5 || qt == 9)) {
      if (qt == 1 && (w.IsEmpty() || (itemWalk && w.IsZero()))) {
        w = child->CalcGewichteteMenge(0, itemWalk);
        if (share && !share->IsEmpty()) w = w * (*share / ZRNumber(100));
      }
      const ZRNumber lvva = child->GetLVVAFaktor();
      if (!lvva.IsEmpty()) w = w * lvva;
      if (qt == 5 || (itemWalk && qt == 9)) CalcGewichteteMengeLE(child, w);
    }
    if (ZRLVKostenTable* source = child->GetKASMengen(1, qt)) target.AddAllScaled(*source, w);
    // In the walk over its own children the quantities over time come along.
    if (itemWalk && itl) AddKASOverTime(*this, child, w, qt);
  };
  if (gld && !gld->IsLVItemReferenced() && gld->GetNumChilds() > 0) {
    for (int i = 0; i < gld->GetNumChilds(); ++i) {
      ZRGLDItem* node = ZRGLDItem::FromNode(gld->GetChildAt(i));
      ZRLVItem* item = node ? node->GetBOItem() : nullptr;
      if (!item || !item->IsLVItemInternPosition()) continue;
      auto* child = korvel::FastCast<ZRLVPosItem*>(item);
      if (!child || !child->IsPartOfGesamtsummeMengen(strategy, order ? 1 : 0, qt, 1, 0, 1, 0)) continue;
      if (lv->GetCalculationMode() == 0 && InOpenSupplement(child)) continue;
      const ZRNumber share = node->GetAnteil();
      add(child, false, &share);
    }
    return;
  }
  for (int i = 0; i < m_item->GetNumChilds(); ++i) {
    ZRLVItem* item = m_item->GetChildItemAt(i);
    if (!item || !item->IsLVItemInternPosition()) continue;
    auto* child = korvel::FastCast<ZRLVPosItem*>(item);
    if (!child || child->IsEntfaellt()) continue;
    add(child, true, nullptr);
  }
}

void ZRLVCalcPosItem::ChildSums(ChildKind kind, unsigned char qt) {
  if (!m_item) return;
  for (int i = 0; i < m_item->GetNumChilds(); ++i) {
    ZRLVItem* item = m_item->GetChildItemAt(i);
    if (!item || !item->IsLVItemInternPosition()) continue;
    auto* child = korvel::FastCast<ZRLVPosItem*>(item);
    if (!child || child->IsEntfaellt()) continue;
    ZRNumber w;
    {
      // The BAS weights are those of mode 1; the child's LV gets its mode back on every way out.
      ZRLV* childLV = child->GetLv(0);
      const bool switchMode = kind != ChildKind::KAS_STUNDEN && childLV && childLV->GetCalculationMode() == 0;
      if (switchMode) childLV->SetCalculationMode(1);
      korvel::ScopeExit back([&] {
        if (switchMode) childLV->SetCalculationMode(0);
      });
      w = child->CalcGewichteteMenge(qt, false);
      if (qt == 5) CalcGewichteteMengeLE(child, w);
    }
    if (kind == ChildKind::KAS_STUNDEN) {
      if (ZRLVKostenTable* source = child->GetKASStunden(1, qt)) Table(KAS_STUNDEN, 1, qt).AddAllScaled(*source, w);
    } else if (kind == ChildKind::BAS_MENGEN) {
      if (ZRLVStundenartTable* source = child->GetBASMengen(1, qt)) BasMengenTable(1, qt).AddAllScaled(*source, w);
    } else {
      if (ZRLVStundenartTable* source = child->GetBASStunden(1, qt)) BasStundenTable(1, qt).AddAllScaled(*source, w);
    }
  }
}

void ZRLVCalcPosItem::CalcKASStundenChilds(ZRLVCalculations*, unsigned char qt) { ChildSums(ChildKind::KAS_STUNDEN, qt); }
void ZRLVCalcPosItem::CalcBASMengenChilds(ZRLVCalculations*, unsigned char qt) { ChildSums(ChildKind::BAS_MENGEN, qt); }
void ZRLVCalcPosItem::CalcBASStundenChilds(ZRLVCalculations*, unsigned char qt) { ChildSums(ChildKind::BAS_STUNDEN, qt); }

void ZRLVCalcPosItem::SurchargeSums(ZRLVCalculations* calc, unsigned char qt, bool hours) {
  auto* self = korvel::FastCast<ZRLVPosition*>(m_item);
  ZRLV* lv = GetLV();
  if (!self || !lv) return;
  ItemList list;
  self->GetZuBezuschlagende(list, true);
  const int mode = lv->IsAuftragsLV() ? 1 : 0;
  ZRLVKostenTable& target = Table(hours ? KAS_STUNDEN : KAS_MENGEN, 1, qt);
  for (int i = 0; i < list.GetSize(); ++i) {
    auto* item = korvel::FastCast<ZRLVPosItem*>(list.GetAt(i));
    if (!item || !item->IsPartOfGesamtsummeMengen(calc, mode, qt, 1, 1, 1, 0)) continue;
    const unsigned char t = (qt == 5 || qt == 9) && !item->IsNotifiableForLE() ? 1 : qt;
    ZRNumber q = item->GetMengeWithGLDAufteilung(t, nullptr);
    item->CalcMengeWithVorwertFaktorLeistung(q);
    if (!Usable(q)) continue;
    ZRLVKostenTable* source = hours ? item->GetKASStunden(1, qt) : item->GetKASMengen(1, qt);
    if (source) target.AddAllScaled(*source, q);
    if (!hours && lv->HaveToCalculateValuesForITL()) AddKASOverTime(*this, item, q, qt);
  }
}

void ZRLVCalcPosItem::CalcKASMengenZuschlag(ZRLVCalculations* calc, unsigned char qt) { SurchargeSums(calc, qt, false); }
void ZRLVCalcPosItem::CalcKASStundenZuschlag(ZRLVCalculations* calc, unsigned char qt) { SurchargeSums(calc, qt, true); }

void ZRLVCalcPosItem::CalcKASMengenVorwert(ZRLVCalculations*, unsigned char qt) {
  ZRLVPosition* p = GetVorwertPosition();
  if (!p) return;
  if (ZRLVKostenTable* source = p->GetKASMengen(1, 0)) Table(KAS_MENGEN, 1, qt).AddAllScaled(*source, VorwertFactor());
}

void ZRLVCalcPosItem::CalcKASStundenVorwert(ZRLVCalculations*, unsigned char qt) {
  ZRLVPosition* p = GetVorwertPosition();
  if (!p) return;
  if (ZRLVKostenTable* source = p->GetKASStunden(1, qt)) Table(KAS_STUNDEN, 1, qt).AddAllScaled(*source, VorwertFactor());
}

void ZRLVCalcPosItem::CalcBASMengenVorwert(int, unsigned char qt, const ZRNumber& factor) {
  ZRLVPosition* p = GetVorwertPosition();
  if (!p) return;
  if (ZRLVStundenartTable* source = p->GetBASMengen(1, 0)) BasMengenTable(1, qt).AddAllScaled(*source, factor);
}

void ZRLVCalcPosItem::CalcBASStundenVorwert(int, unsigned char qt, const ZRNumber& factor) {
  ZRLVPosition* p = GetVorwertPosition();
  if (!p) return;
  if (ZRLVStundenartTable* source = p->GetBASStunden(1, 0)) BasStundenTable(1, qt).AddAllScaled(*source, factor);
}
