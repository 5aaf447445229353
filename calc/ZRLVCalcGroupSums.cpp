// What one child adds to its group's sums: the categories of its mask (a
// child group the same category, an alternative group remapped), the
// supplement filter, the GLD share and the contract currency.

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcGroupWalkLog.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

constexpr int kSumsSettled = ZRLVNachtragItem::STATUS_SETTLED;

// The types in which a supplement not settled yet counts in prices: the
// supplement filter of prices tells these from the other types, and no
// other two types apart.
bool SupplementTellsType(unsigned char qt) { return qt == 4 || qt == 5; }

// The sum categories in their order (the list ends with 0).
template <typename F>
void SumsForEachCategory(F f) {
  for (const long* c = SumKatBitList; *c; ++c) f(static_cast<int>(*c));
}

// The sum categories are single bits listed in ascending order, so the set
// bits of a mask, lowest first, are its categories in the list's order.
long AllCategories() {
  static const long all = [] {
    long bits = 0;
    for (const long* c = SumKatBitList; *c; ++c) bits |= *c;
    return bits;
  }();
  return all;
}

template <typename F>
void ForEachCategoryOf(long mask, F f) {
  for (unsigned long m = static_cast<unsigned long>(mask & AllCategories()); m != 0; m &= m - 1)
    f(static_cast<int>(m & (~m + 1)));
}

// The sum categories under which the maps hold an entry of qt: a child
// group adds nothing under any other category, so only these are visited.
template <class... Maps>
long HeldCategories(unsigned char qt, const Maps&... maps) {
  long held = 0;
  auto collect = [&](const auto& map) {
    for (auto it = map.begin(), end = map.end(); it != end; ++it) {
      if constexpr (requires { it.slot(); }) {
        if (it.slot().second == qt) held |= it.slot().first;
      } else {
        if (it->first.second == qt) held |= it->first.first;
      }
    }
  };
  (collect(maps), ...);
  return held;
}

// The entry of (c, qt), made from init when missing; with a hint (into a
// sorted vector), tried first at the place the hint keeps, which is then
// updated.
template <class Map, class... Args>
std::pair<typename Map::iterator, bool> Emplace(Map& values, std::uint32_t* hint, int c, unsigned char qt,
                                                Args&&... init) {
  const typename Map::key_type slot{c, qt};
  if constexpr (std::random_access_iterator<typename Map::iterator>) {
    if (hint) {
      if (*hint < values.size())
        if (auto it = values.begin() + *hint; it->first == slot) return {it, false};
      auto made = values.try_emplace(slot, std::forward<Args>(init)...);
      *hint = static_cast<std::uint32_t>(made.first - values.begin());
      return made;
    }
  }
  return values.try_emplace(slot, std::forward<Args>(init)...);
}

// The place of a sum category's hint (categories are single bits).
std::size_t HintOf(int c) { return static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(c))); }

template <class Map>
void Add(Map& values, int c, unsigned char qt, const ZRNumber& v, std::uint32_t* hint = nullptr) {
  if (v.IsEmpty()) return;
  if constexpr (std::random_access_iterator<typename Map::iterator>) {
    // The entry at the hint is summed before a new entry's value is made.
    if (hint && *hint < values.size())
      if (auto it = values.begin() + *hint; it->first == typename Map::key_type{c, qt}) {
        it->second = SumIgnoringEmpty(ZRNumber(it->second), v);
        return;
      }
  }
  auto [it, made] = Emplace(values, hint, c, qt, ZRExtendedNumber(v));
  if (!made) it->second = SumIgnoringEmpty(ZRNumber(it->second), v);
}

template <class Map>
void AddCurrency(Map& values, int c, unsigned char qt, const ZRCurrencyNumber& v, std::uint32_t* hint = nullptr) {
  if (v.IsEmpty()) return;
  auto [it, made] = Emplace(values, hint, c, qt, v);
  if (made) return;
  // The sum takes the added amount's code; a sum already in it keeps its code.
  const ZRNumber sum = SumIgnoringEmpty(it->second.GetValue(), v.GetValue());
  if (it->second.GetCurrency() == v.GetCurrency()) it->second.SetNumber(sum);
  else it->second = ZRCurrencyNumber(sum, v.GetCurrency());
}

// AddCurrency of the amount v in the code.
template <class Map>
void AddCurrencyValue(Map& values, int c, unsigned char qt, const ZRNumber& v, const ZRString& code,
                      std::uint32_t* hint = nullptr) {
  if (v.IsEmpty()) return;
  auto [it, made] = Emplace(values, hint, c, qt, v, code);
  if (made) return;
  const ZRNumber sum = SumIgnoringEmpty(it->second.GetValue(), v);
  if (it->second.GetCurrency() == code) it->second.SetNumber(sum);
  else it->second = ZRCurrencyNumber(sum, code);
}

// Adds every entry of the source key by key, times the factor when given.
template <typename Table>
void AddTable(Table* target, const Table* source, const ZRNumber* factor = nullptr) {
  if (!target || !source) return;
  using V = std::remove_cvref_t<decltype(source->GetValueAt(0))>;
  if (factor) target->AddAllScaled(*source, V(*factor));
  else target->AddAll(*source);
}

void AddIntervals(ZRLVIntervalTable& target, const ZRLVIntervalTable* source, const ZRNumber* factor = nullptr) {
  AddTable(&target, source, factor);
}

// A child that stands on the schedule task ts as a whole: its total (in the
// contract currency when vtw) goes under ts into the group's totals per task,
// its total over the intervals, times the factor when given, into the
// group's intervals of ts (category 1).
void AddPriceUnderTask(ZRLVCalcGroup& group, ZRLVLeistungsItem* child, ZRTimeScheduleItem* ts, unsigned char qt,
                       const ZRNumber& total, bool vtw, const ZRNumber* factor) {
  ZRLV* lv = group.GetCalcLV();
  if (lv && lv->GetEvalCritProcess()) {
    ZRLVIntervalTable* target = vtw ? group.GetCreateDistributedGesamtPreisVTWPerTSItem(1, qt, ts)
                                    : group.GetCreateDistributedGesamtPreisPerTSItem(1, qt, ts);
    AddIntervals(*target,
                 vtw ? child->GetDistributedGesamtPreisVTWPerEvalIval(1, qt)
                     : child->GetDistributedGesamtPreisPerEvalIval(1, qt),
                 factor);
  }
  (vtw ? group.GetCreateAllTSItemsForGesamtPreisVTW(1, qt) : group.GetCreateAllTSItemsForGesamtPreis(1, qt))
      ->AddValue(ts, total);
}

bool IsHourKey(const ZRLVKostenartKey& key) {
  const ZRKostenart* k = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
  return k && k->IsStundenkostenart();
}

// Whether a child group is an alternative. A parent asks each child group
// per walk: a plain group's flag is read in place instead of through the
// text of its position kind (IsAlternativ compares that text with "A").
bool IsAlternativeChild(ZRLVLeistungsItem* g) {
  if (&typeid(*g) == &typeid(ZRLVGroup)) return static_cast<ZRLVGroup*>(g)->GetFlagChar(40) == 'A';
  return g->IsAlternativ();
}

// The rate of a walk's key into KAW, asked on first need.
template <class Walk>
double KeyRate(Walk& walk) {
  if (!walk.keyRateAsked) {
    walk.keyRate = theCurrencyConversionManager.GetRateToKAW(walk.key);
    walk.keyRateAsked = true;
  }
  return walk.keyRate;
}

ZRNumber PercentCalcGroupSums(const ZRNumber& v, const ZRNumber& pct) {
  if (v.IsEmpty() || pct.IsEmpty()) return v;
  return v * pct / ZRNumber(100);
}

}  // namespace

namespace {

// ChildCalcGroup of a child group whose GetLv(0) the caller asked already
// (null: asked here when needed).
ZRLVCalcGroup* CalcGroupOfChild(ZRLVLeistungsItem* g, ZRLV* const* askedLV) {
  if (!g || !g->IsLVItemGroup()) return nullptr;
  // A parent asks this per child and pass: the plain classes are known by
  // their type's address; any other type (or another copy of the type
  // information) takes the cast.
  ZRLVCalcItem* calc = nullptr;
  ZRLVGroup* group = nullptr;
  if (&typeid(*g) == &typeid(ZRLVGroup)) {
    group = static_cast<ZRLVGroup*>(g);
    // A plain group's calc item of the LV's mode, read from its holder as
    // GetCalculation reads it (the holder keeps mode 0's in place); one not
    // made yet is made there.
    if (ZRLVCalcValuesOfLVItem* values = group->GetCalcValues())
      if (ZRLV* lv = askedLV ? *askedLV : group->GetLv(0)) calc = values->GetAt(lv->GetCalculationMode());
  } else {
    group = korvel::FastCast<ZRLVGroup*>(g);
  }
  if (!calc && group) calc = group->GetCalculation(-1);
  return korvel::ExactOrCast<ZRLVCalcGroup, ZRLVCalcGroup>(calc);
}

}  // namespace

ZRLVCalcGroup* ZRLVCalcGroup::ChildCalcGroup(ZRLVLeistungsItem* g) { return CalcGroupOfChild(g, nullptr); }

namespace {

// Whether a walk over the children of group answers GetGesamtPreisVTW of
// category 1 of a plain position's calc item (calc) from the total the calc
// item keeps: a total stored without its code takes the position's key, its
// own, else the one the group's children take, which the walk asks of the
// group once instead of a climb per position. Any other case asks the calc
// item.
template <class Walk>
bool AnswersFromKeptTotal(ZRLVCalcItem& calc, ZRLVLeistungsItem* p, ZRLVLeistungsItem* group, Walk& walk) {
  if (&typeid(calc) != &typeid(ZRLVCalcPosition) || calc.GetItem() != p || !group || p->GetParentItem() != group)
    return false;
  if (!walk.childKeyAsked) {
    walk.childKeyAsked = true;
    // The climb from the position goes on from the group's parent as the
    // group's own climb does, when the group has a parent.
    if (!walk.key.IsEmpty()) {
      walk.childKey = walk.key;
      walk.childKeyKnown = true;
    } else if (group->HasParent() && !group->IsLVItemInternPosition()) {
      group->GetKeyVTW(walk.childKey);
      walk.childKeyKnown = true;
    }
  }
  return walk.childKeyKnown;
}

// The code of an answer made from the kept total: the total's own, else the
// position's key (read into own), else the one the group's children take.
template <class Walk>
const ZRString& CodeOfKeptTotal(const ZRCurrencyNumber& kept, ZRLVLeistungsItem* p, const Walk& walk, ZRString& own) {
  if (!kept.GetCurrency().IsEmpty()) return kept.GetCurrency();
  own = static_cast<ZRLVPosition*>(p)->ZRLVPosItem::GetKeyVTW();
  return own.IsEmpty() ? walk.childKey : own;
}

// GetGesamtPreisVTW of category 1 of a plain position's calc item (calc),
// asked in a walk over the children of group.
template <class Walk>
ZRCurrencyNumber PositionGesamtPreisVTW(ZRLVCalcItem& calc, ZRLVLeistungsItem* p, ZRLVLeistungsItem* group, Walk& walk,
                                        unsigned char qt) {
  if (!AnswersFromKeptTotal(calc, p, group, walk)) return calc.GetGesamtPreisVTW(1, qt);
  const ZRCurrencyNumber v = calc.ZRLVCalcItem::GetGesamtPreisVTW(1, qt);
  if (v.GetValue().IsEmpty()) return {};
  ZRString own;
  return ZRCurrencyNumber(v.GetValue(), CodeOfKeptTotal(v, p, walk, own));
}

}  // namespace

// ---- supplement filter ------------------------------------------------------------------------

bool ZRLVCalcGroup::SupplementCounts(ZRLVLeistungsItem* child, int kind, unsigned char qt) const {
  ZRLVNachtragItem* supplement = child ? child->GetNachtragItem() : nullptr;
  if (!supplement) return true;
  if (supplement->GetStatus() == kSumsSettled) return true;
  ZRLV* lv = GetCalcLV();
  const int mode = lv ? lv->GetCalculationMode() : 0;
  switch (kind) {
    case 0:  // prices
      return SupplementTellsType(qt);
    case 1:  // costs
      return mode == 1 && !supplement->GetOption(2);
    case 2:  // KAS quantities
      return mode == 1;
    case 3:  // KAS hours
      return false;
    default:  // BAS quantities and hours
      return !supplement->GetOption(2);
  }
}

// ---- prices -------------------------------------------------------------------------------------

namespace {

// A walk over a group's own children that is written down for the next
// type adds a child position into every category of its mask alike: the
// total, the share table and the contract-currency total, the same inputs
// for each category. While every child position that adds has the same mask
// of several categories, and those categories' sums started alike, each of
// them would end as the lowest one does. The walk then adds into the lowest
// only, and the others take its sums, entry for entry, once a child adds
// otherwise and when the walk ends. (The Urs sums go by another mask and are
// added as always.)
struct PriceMirror {
  const ZRLVCalcItem* group = nullptr;
  unsigned char qt = 0;
  enum State { kOpen, kOn, kOff } state = kOff;
  long mask = 0;  // the categories (summation categories only) while on
};

PriceMirror& ThePriceMirror() {
  static PriceMirror mirror;
  return mirror;
}

std::uint64_t NumberBits(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }

int LowestCategory(long mask) { return static_cast<int>(mask & -mask); }

// Whether the entries of categories a and b of qt are alike: neither there,
// or both there with the same bits and status (price sums), bits and code
// (contract-currency sums) or pairs (share tables: keys, bits, statuses).
template <class Ep, class Epv, class Tables>
bool CategoriesAlike(const Ep& ep, const Epv& epv, Tables tables, int a, int b, unsigned char qt) {
  const auto ea = ep.find({a, qt}), eb = ep.find({b, qt});
  if ((ea == ep.end()) != (eb == ep.end())) return false;
  if (ea != ep.end() && (NumberBits(ea->second) != NumberBits(eb->second) ||
                         ea->second.GetRawStatus() != eb->second.GetRawStatus()))
    return false;
  const auto va = epv.find({a, qt}), vb = epv.find({b, qt});
  if ((va == epv.end()) != (vb == epv.end())) return false;
  if (va != epv.end() && (NumberBits(va->second.GetValue()) != NumberBits(vb->second.GetValue()) ||
                          !(va->second.GetCurrency() == vb->second.GetCurrency())))
    return false;
  const ZRLVKostenTable* ta = tables(a, false);
  const ZRLVKostenTable* tb = tables(b, false);
  if (!ta != !tb) return false;
  if (!ta) return true;
  const auto pa = ta->GetPairs();
  const auto pb = tb->GetPairs();
  if (pa.GetSize() != pb.GetSize()) return false;
  const auto* y = pb.begin();
  for (const auto& x : pa) {
    if (!ZRKeyEqual(x.key, y->key) || NumberBits(x.value) != NumberBits(y->value) ||
        x.value.GetRawStatus() != y->value.GetRawStatus())
      return false;
    ++y;
  }
  return true;
}

// Category b's entries of qt become those of category a. An entry a does not
// hold was not there at the start and got nothing, so b (alike at the start
// and left alone since) holds none either.
template <class Ep, class Epv, class Tables>
void TakeCategory(Ep& ep, Epv& epv, Tables tables, int a, int b, unsigned char qt) {
  if (const auto it = ep.find({a, qt}); it != ep.end()) {
    const auto v = it->second;
    ep[{b, qt}] = v;
  }
  if (const auto it = epv.find({a, qt}); it != epv.end()) {
    const auto v = it->second;
    epv[{b, qt}] = v;
  }
  if (const ZRLVKostenTable* t = tables(a, false)) *tables(b, true) = *t;
}

// The share tables of the unit prices of qt of a calc item (make: made when
// missing).
auto UnitShareTables(ZRLVCalcItem& calc, unsigned char qt) {
  return [&calc, qt](int c, bool make) {
    return make ? &calc.Table(ZRLVCalcItem::EP_ANTEIL, c, qt) : calc.ZRLVCalcItem::GetEinheitsPreisAnteil(c, qt);
  };
}

// Ends the mirror of a walk: the other categories take the lowest one's sums.
template <class Ep, class Epv>
void EndMirror(PriceMirror& mirror, ZRLVCalcItem& calc, Ep& ep, Epv& epv) {
  if (mirror.state == PriceMirror::kOn) {
    const int low = LowestCategory(mirror.mask);
    ForEachCategoryOf(mirror.mask & ~static_cast<long>(low), [&](int c) {
      TakeCategory(ep, epv, UnitShareTables(calc, mirror.qt), low, c, mirror.qt);
    });
  }
  mirror.state = PriceMirror::kOff;
}

// Ends the mirror of the calc group's walk, if any: before any addition that
// is not a child position's of the walk, and when the walk ends.
template <class Ep, class Epv>
void EndMirrorOf(ZRLVCalcItem& calc, Ep& ep, Epv& epv) {
  PriceMirror& mirror = ThePriceMirror();
  if (mirror.group == &calc) EndMirror(mirror, calc, ep, epv);
}

}  // namespace

namespace {
bool PricesRelateAsBase(const ZRLVCalculations* calcs);
}  // namespace

void ZRLVCalcGroup::AddPositionPreise(ZRLVLeistungsItem* p, const ZRString& key, ZRLVCalculations* calcs,
                                      unsigned char qt, ZRGLDItem* node) {
  AddPositionPreiseOf(p, key, calcs, qt, node, nullptr);
}

void ZRLVCalcGroup::AddPositionPreiseOf(ZRLVLeistungsItem* p, const ZRString& key, ZRLVCalculations* calcs,
                                        unsigned char qt, ZRGLDItem* node, PriceWalk* walk) {
  if (!p || !calcs) return;
  // A walk that writes down its steps tells what this child brought.
  PriceStep* step = nullptr;
  if (walk && walk->steps) {
    step = &walk->steps->emplace_back();
    step->child = p;
  }
  // A plain position without supplement (most children) counts: its
  // supplement is read in place.
  const bool plainPosition = &typeid(*p) == &typeid(ZRLVPosition);
  const bool counted = (plainPosition && !static_cast<ZRLVPosition*>(p)->ZRLVPosition::GetNachtragItem()) ||
                       SupplementCounts(p, 0, qt);
  if (step) step->counted = counted;
  if (!counted) return;
  // The group's LV does not change within a walk.
  ZRLV* lv = walk && walk->lv ? walk->lv : GetCalcLV();
  if (!lv) return;
  const ZRString code = GetPosArtsString(p);
  long pricesMask;
  if (walk) {
    // A kind whose price relation is the base's answers by the code alone,
    // so a child with the code of the one before takes its mask (type 5 asks
    // the cost relation too).
    if (walk->masksOfCode < 0) walk->masksOfCode = qt != 5 && PricesRelateAsBase(calcs);
    if (walk->masksOfCode && walk->codeNoted && code == walk->lastCode) {
      pricesMask = walk->lastPricesMask;
    } else {
      pricesMask = calcs->GetSummationRelationPreise(code, p, qt);
      if (walk->masksOfCode) {
        walk->lastCode = code;
        walk->lastPricesMask = pricesMask;
        walk->codeNoted = true;
      }
    }
  } else {
    pricesMask = calcs->GetSummationRelationPreise(code, p, qt);
  }
  long mask = pricesMask;
  if (qt == 5) mask &= calcs->GetSummationRelationKosten(code, p, 5);
  if (step) {
    step->pricesMask = pricesMask;
    step->mask = mask;
  }
  if (mask == 0) return;

  // A plain position's total getters answer from its calc item of the mode
  // (GetCalculation(-1)): asked once here, the totals are read from it.
  ZRNumber gp;
  ZRLVCalcItem* childCalc = nullptr;
  if (plainPosition) {
    childCalc = p->GetCalculation(-1);
    if (childCalc) gp = childCalc->GetGesamtPreis(1, qt);
  } else {
    gp = p->GetGesamtPreis(1, qt);
    childCalc = p->GetCalculation(-1);
  }
  ZRLVKostenTable* shares = childCalc ? childCalc->GetGesamtPreisAnteil(1, qt) : nullptr;
  if (step) {
    step->plain = plainPosition;
    step->calc = childCalc;
    step->gp = std::bit_cast<std::uint64_t>(gp.GetRawValue());
    step->shares = shares;
  }
  const bool itl = lv->HaveToCalculateValuesForITL();
  ZRNumber pct;
  if (node) {
    if (!node->IsLVItemReferenced()) return;
    pct = node->GetAnteil();
    gp = PercentCalcGroupSums(gp, pct);
  }
  ZRLVLeistungsItem* group = GroupItem();
  ZRTimeScheduleItem* ts = nullptr;
  const bool withTS = itl && group && lv->HasToAccumulateValuesForEvaluationOfPrices(p, group, ts);

  // The categories this child adds into (see PriceMirror).
  long adds = mask;
  PriceMirror& mirror = ThePriceMirror();
  if (step && mirror.group == this && mirror.qt == qt && mirror.state != PriceMirror::kOff) {
    auto tablesOf = UnitShareTables(*this, qt);
    const long m = mask & AllCategories();
    if (node || itl) {
      EndMirror(mirror, *this, m_ep, m_epVTW);
    } else if (mirror.state == PriceMirror::kOpen) {
      // The first child position that adds: several categories, alike so far.
      mirror.state = PriceMirror::kOff;
      if (m & (m - 1)) {
        const int low = LowestCategory(m);
        bool alike = true;
        ForEachCategoryOf(m & ~static_cast<long>(low), [&](int c) {
          alike = alike && CategoriesAlike(m_ep, m_epVTW, tablesOf, low, c, qt);
        });
        if (alike) {
          mirror.state = PriceMirror::kOn;
          mirror.mask = m;
        }
      }
    } else if (m != mirror.mask) {
      EndMirror(mirror, *this, m_ep, m_epVTW);
    }
    if (mirror.state == PriceMirror::kOn) adds = LowestCategory(m);
  }

  if (!gp.IsEmpty()) {
    const bool scaleShares = node && !pct.IsEmpty();
    const ZRNumber shareFactor = scaleShares ? pct / ZRNumber(100) : ZRNumber(1);
    ForEachCategoryOf(adds, [&](int c) {
      // A walk keeps the place of the price sum and the share table of the
      // category (the hint is checked before use).
      const std::size_t h = HintOf(c);
      Add(m_ep, c, qt, gp, walk ? &walk->ep[h] : nullptr);
      if (shares) {
        ZRLVKostenTable* target = walk ? walk->shares[h] : nullptr;
        if (!target) target = &Table(EP_ANTEIL, c, qt);
        if (walk) walk->shares[h] = target;
        AddTable(target, shares, scaleShares ? &shareFactor : nullptr);
      }
      if (itl) AddIntervals(IntervalTable(IV_GP, c, qt), p->GetDistributedGesamtPreisPerEvalIval(c, qt));
    });
    if (withTS && (mask & 1)) {
      if (ts) {
        AddPriceUnderTask(*this, p, ts, qt, gp, false, nullptr);
      } else {
        MergeTimeSchedule(p, 1, 1, qt, false, nullptr);
      }
    }
  }

  // The contract-currency total: its value and the code it carries. A walk
  // reads a plain position's kept total once and leaves the answer made from
  // it as that value and code, without making it.
  const bool fromKept = walk && plainPosition && childCalc && AnswersFromKeptTotal(*childCalc, p, group, *walk);
  const ZRCurrencyNumber gpv = fromKept        ? childCalc->ZRLVCalcItem::GetGesamtPreisVTW(1, qt)
                               : !plainPosition ? p->GetGesamtPreisVTW(1, qt)
                               : !childCalc     ? ZRCurrencyNumber()
                               : walk           ? PositionGesamtPreisVTW(*childCalc, p, group, *walk, qt)
                                                : childCalc->GetGesamtPreisVTW(1, qt);
  ZRString own;
  const ZRNumber* gpvValue = nullptr;
  const ZRString* gpvCode = nullptr;
  if (fromKept) {
    if (step) {
      step->gpvKept = true;
      step->gpvKeptBits = std::bit_cast<std::uint64_t>(gpv.GetValue().GetRawValue());
      step->gpvKeptCurrency = gpv.GetCurrency();
    }
    if (!gpv.GetValue().IsEmpty()) {
      gpvValue = &gpv.GetValue();
      gpvCode = &CodeOfKeptTotal(gpv, p, *walk, own);
    }
  } else {
    if (step) {
      step->gpv = std::bit_cast<std::uint64_t>(gpv.GetValue().GetRawValue());
      step->gpvCurrency = gpv.GetCurrency();
    }
    if (!gpv.IsEmpty()) {
      gpvValue = &gpv.GetValue();
      gpvCode = &gpv.GetCurrency();
    }
  }
  if (step) step->gpvEmpty = !gpvValue;
  if (gpvValue) {
    // The total converted into the key and rounded as a total price there
    // (RoundPreis of ConvertToCurrency, whose result is in the key); a walk
    // works on the value with the key's rate and decimals asked once.
    const bool convert = *gpvCode != key;
    ZRNumber v;
    if (walk) {
      v = *gpvValue;
      if (convert) {
        const ZRCurrencyConversionManager& cur = theCurrencyConversionManager;
        v = ZRCurrencyConversionManager::ValueToCurrency(v, cur.GetRateToKAW(*gpvCode), KeyRate(*walk));
      }
      v.Round(walk->decimals);
    } else {
      v = theCurrencyConversionManager.RoundPreis(theCurrencyConversionManager.ConvertToCurrency(gpv, key)).GetValue();
    }
    if (node && node->IsLVItemReferenced()) v = PercentCalcGroupSums(v, pct);
    if (step) step->gpvAdded = !v.IsEmpty();
    ZRNumber rate;
    if (convert) rate = theCurrencyConversionManager.GetBOUmrechnungsfaktor(*gpvCode, key);
    ForEachCategoryOf(adds, [&](int c) {
      AddCurrencyValue(m_epVTW, c, qt, v, key, walk ? &walk->epVTW[HintOf(c)] : nullptr);
      if (node) AddCurrencyValue(m_einheitsPreisVTWforGLD, c, qt, v, key);
      if (itl)
        AddIntervals(IntervalTable(IV_GP_VTW, c, qt), p->GetDistributedGesamtPreisVTWPerEvalIval(c, qt),
                     convert ? &rate : nullptr);
    });
    if (withTS && (mask & 1)) {
      if (ts) {
        AddPriceUnderTask(*this, p, ts, qt, v, true, convert ? &rate : nullptr);
      } else {
        MergeTimeSchedule(p, 1, 1, qt, true, convert ? &rate : nullptr);
      }
    }
  }
  if (!walk) return AddPositionUrsGp(p, key, calcs, qt, node);
  // A walk runs only for a calc group of this class, whose AddPositionUrsGp
  // asks again what was asked above (the supplement filter and the LV
  // passed, the same mask of prices and the same calc item).
  const ZRNumber u = childCalc ? ZRNumber(childCalc->GetUrsGp(1, qt)) : ZRNumber();
  if (step) step->urs = std::bit_cast<std::uint64_t>(u.GetRawValue());
  if (u.IsEmpty()) return;
  ForEachCategoryOf(pricesMask, [&](int c) { Add(m_ursEinheitsPreis, c, qt, u); });
}

// ---- the price sums of a later quantity type ------------------------------------------------------------

// As the costs (ZRLVCalcGroupDrivers.cpp): the walk of one type writes down
// what every child position brought and what the group's sums ended with;
// the walk of the next type in the same pass over the group's types asks
// every child again (nothing is added) and, when all is the same, takes
// those sums. A price sum of a category starts empty for every type, so the
// same additions give the same bits, and a sum made keeps the status its
// entry had. A share table keeps the statuses of the entries it held
// before the walk: it is taken only when it starts as that of the walk
// written down did (both empty, or both with the keys that walk ended with).
struct ZRLVCalcGroup::PriceLog : korvel::calcgroup::WalkOf {
  struct Category {
    int c = 0;
    bool ep = false;
    bool epv = false;
    bool urs = false;
    bool shares = false;
    ZRNumber epSum;
    ZRNumber epvSum;
    ZRNumber ursSum;
    bool startedEmpty = false;
    bool startedAsEnded = false;
    ZRLVKostenTable shareSum;
  };
  std::uint64_t pass = 0;
  // The type whose walk the steps tell; whether the sums of qt were taken
  // from them, and whether every step is a counted child position with a
  // calc item, whose total the take compares.
  unsigned char walked = 0;
  bool taken = false;
  bool totalOfEveryStep = false;
  ZRString key;
  std::vector<PriceStep> steps;
  std::vector<Category> categories;
  // The entries of the share tables of the walk's type before it, by category.
  std::vector<std::pair<int, int>> sharesBefore;
};

ZRLVCalcGroup::PriceLog& ZRLVCalcGroup::ThePriceLog() {
  static PriceLog log;
  return log;
}

bool ZRLVCalcGroup::PriceNoteOfThisPass(unsigned char qt) {
  PriceLog& log = ThePriceLog();
  // A walk that ended early leaves no mirror for the next.
  ThePriceMirror().state = PriceMirror::kOff;
  const TypePass& pass = TheTypePass();
  const bool ofThisPass = log.valid && log.group == this && pass.group == this && pass.qt == qt && !pass.first &&
                          log.pass == pass.serial && log.qt != qt;
  log.valid = false;
  return ofThisPass;
}

std::vector<ZRLVCalcGroup::PriceStep>* ZRLVCalcGroup::BeginPriceNote(unsigned char qt) {
  PriceLog& log = ThePriceLog();
  PriceMirror& mirror = ThePriceMirror();
  mirror.group = this;
  mirror.qt = qt;
  mirror.state = PriceMirror::kOpen;
  log.steps.clear();
  log.categories.clear();
  log.sharesBefore.clear();
  for (auto it = m_tables[EP_ANTEIL].begin(), end = m_tables[EP_ANTEIL].end(); it != end; ++it)
    if (it.slot().second == qt) log.sharesBefore.emplace_back(it.slot().first, it->second.GetCount());
  return &log.steps;
}

namespace {
template <class Kind>
constexpr bool KeepsBasePriceRelation =
    std::is_same_v<decltype(&Kind::GetSummationRelationPreise), decltype(&ZRLVCalculations::GetSummationRelationPreise)>;
}  // namespace
// A kind of this list that starts to override GetSummationRelationPreise
// must leave it, or a later type would take masks its override may answer
// otherwise.
static_assert(KeepsBasePriceRelation<ZRAngebotLVCalculations>);
static_assert(KeepsBasePriceRelation<ZRGemeinkostenLVCalculations>);
static_assert(KeepsBasePriceRelation<ZRVorwertLVCalculations>);
static_assert(KeepsBasePriceRelation<ZRNULVCalculations>);
static_assert(!KeepsBasePriceRelation<ZRAuftragsLVCalculations>);

namespace {
// Whether the kind's price relation is the base's lookup of the code alone.
bool PricesRelateAsBase(const ZRLVCalculations* calcs) {
  if (!calcs) return false;
  const std::type_info& t = typeid(*calcs);
  return t == typeid(ZRAngebotLVCalculations) || t == typeid(ZRLVCalculations) ||
         t == typeid(ZRGemeinkostenLVCalculations) || t == typeid(ZRVorwertLVCalculations) ||
         t == typeid(ZRNULVCalculations);
}

bool EmptyBits(std::uint64_t bits) { return ZRNumber::FromRaw(std::bit_cast<double>(bits)).IsEmpty(); }
std::uint64_t Bits(const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); }
}  // namespace

void ZRLVCalcGroup::EndPriceNote(unsigned char qt, const ZRString& key, ZRLV* lv, bool told) {
  PriceLog& log = ThePriceLog();
  EndMirrorOf(*this, m_ep, m_epVTW);
  if (!told) return;
  // What each category got, as the walk's additions tell it: the categories
  // of the masks of the steps that added.
  long epMask = 0, sharesMask = 0, epvMask = 0, ursMask = 0;
  bool totalOfEveryStep = true;
  for (const PriceStep& s : log.steps) {
    if (!s.counted || s.mask == 0) {
      totalOfEveryStep = false;
      continue;
    }
    if (!s.plain) return;
    if (!s.calc) totalOfEveryStep = false;
    if (!EmptyBits(s.gp)) {
      epMask |= s.mask;
      if (s.shares) sharesMask |= s.mask;
    }
    if (!s.gpvEmpty && s.gpvAdded) epvMask |= s.mask;
    if (!EmptyBits(s.urs)) ursMask |= s.pricesMask;
  }
  ForEachCategoryOf(epMask | epvMask | ursMask, [&](int c) {
    PriceLog::Category k;
    k.c = c;
    k.ep = (epMask & c) != 0;
    k.shares = (sharesMask & c) != 0;
    k.epv = (epvMask & c) != 0;
    k.urs = (ursMask & c) != 0;
    if (k.ep) k.epSum = ZRNumber(m_ep.find({c, qt})->second);
    if (k.epv) k.epvSum = m_epVTW.find({c, qt})->second.GetValue();
    if (k.urs) k.ursSum = ZRNumber(m_ursEinheitsPreis.find({c, qt})->second);
    if (k.shares) {
      int before = 0;
      for (const auto& [category, count] : log.sharesBefore)
        if (category == c) before = count;
      k.shareSum = *Find(EP_ANTEIL, c, qt);
      k.startedEmpty = before == 0;
      k.startedAsEnded = before == k.shareSum.GetCount();
    }
    log.categories.push_back(std::move(k));
  });
  log.Note(this, *lv, qt);
  log.pass = TheTypePass().serial;
  log.walked = qt;
  log.taken = false;
  log.totalOfEveryStep = totalOfEveryStep;
  log.key = key;
}

bool ZRLVCalcGroup::TakePricesOfEarlierType(ZRLVCalculations* calcs, unsigned char qt, const ZRString& key,
                                            ZRLV* lv) {
  PriceLog& log = ThePriceLog();
  if (!lv || !log.SameRun(ZRLVCalculations::RunScope::Of(lv), *lv) || !(log.key == key)) return false;
  // What every child brings for qt, asked as the walk asks it; the child
  // positions and their class do not change within the pass, nor do their
  // calc items of the mode (the mode is the pass's).
  ZRLVLeistungsItem* group = GroupItem();
  std::optional<PriceWalk> walk;
  // A kind whose price relation is the base's answers by the position-kind
  // code alone, which does not change within the pass: without type 5 (which
  // asks the cost relation too) the masks are those written down.
  const bool masksOfCode = qt != 5 && log.qt != 5 && PricesRelateAsBase(calcs);
  // The supplement filter of prices tells the types apart only by whether
  // they are 4 or 5: between two other types a child counts as it did.
  const bool countsAsWalked = !SupplementTellsType(qt) && !SupplementTellsType(log.walked);
  // While every cost type has a number of its own, equal order words are
  // equal keys (as the merges of share tables compare them); no cost type
  // is made while the take compares.
  const bool byOrderWord = ZRLVKostenartKey::OrderWordsDistinguish();
  for (const PriceStep& s : log.steps) {
    ZRLVLeistungsItem* p = s.child;
    if (!countsAsWalked && SupplementCounts(p, 0, qt) != s.counted) return false;
    if (!s.counted) continue;
    if (!masksOfCode) {
      const ZRString code = GetPosArtsString(p);
      const long pricesMask = calcs->GetSummationRelationPreise(code, p, qt);
      long mask = pricesMask;
      if (qt == 5) mask &= calcs->GetSummationRelationKosten(code, p, 5);
      if (pricesMask != s.pricesMask || mask != s.mask) return false;
    }
    if (s.mask == 0) continue;
    ZRLVCalcItem* calc = s.calc;
    if (!calc) continue;
    if (Bits(calc->GetGesamtPreis(1, qt)) != s.gp) return false;
    const ZRLVKostenTable* shares = calc->GetGesamtPreisAnteil(1, qt);
    if (!shares != !s.shares) return false;
    if (shares && shares != s.shares) {
      // Pair by pair in place: key, value bits and raw status.
      const auto now = shares->GetPairs();
      const auto then = s.shares->GetPairs();
      if (now.GetSize() != then.GetSize()) return false;
      const auto* b = then.begin();
      for (const auto& a : now) {
        if (!(byOrderWord ? a.key.SameOrderWord(b->key) : ZRKeyEqual(a.key, b->key)) ||
            Bits(a.value) != Bits(b->value) || a.value.GetRawStatus() != b->value.GetRawStatus())
          return false;
        ++b;
      }
    }
    if (s.gpvKept) {
      // The total was made from the kept one and keys of the pass: the same
      // kept total gives the same.
      // None kept reads as the empty number without a code.
      const ZRCurrencyNumber* kept = calc->StoredGesamtPreisVTW(1, qt);
      if (kept ? Bits(kept->GetValue()) != s.gpvKeptBits || !(kept->GetCurrency() == s.gpvKeptCurrency)
               : Bits(ZRNumber()) != s.gpvKeptBits || !s.gpvKeptCurrency.IsEmpty())
        return false;
    } else {
      if (!walk) walk.emplace(NewPriceWalk(key));
      const ZRCurrencyNumber gpv = PositionGesamtPreisVTW(*calc, p, group, *walk, qt);
      if (gpv.IsEmpty() != s.gpvEmpty || Bits(gpv.GetValue()) != s.gpv || !(gpv.GetCurrency() == s.gpvCurrency))
        return false;
    }
    if (Bits(ZRNumber(calc->GetUrsGp(1, qt))) != s.urs) return false;
  }
  for (const PriceLog::Category& k : log.categories) {
    if (!k.shares) continue;
    const ZRLVKostenTable* now = Find(EP_ANTEIL, k.c, qt);
    const bool empty = !now || now->IsEmpty();
    bool sameStart = false;
    if (k.startedEmpty) {
      sameStart = empty;
    } else if (k.startedAsEnded && now && now->GetCount() == k.shareSum.GetCount()) {
      sameStart = true;
      for (int i = 0; sameStart && i < now->GetCount(); ++i)
        sameStart = ZRKeyEqual(now->GetKeyAt(i), k.shareSum.GetKeyAt(i));
    }
    if (!sameStart) return false;
  }
  // The sums as the additions leave them: a new entry with the default
  // status, an entry there keeps its status (and a contract-currency sum
  // its code when it is the key's).
  for (const PriceLog::Category& k : log.categories) {
    if (k.ep) {
      auto [it, made] = Emplace(m_ep, nullptr, k.c, qt, ZRExtendedNumber(k.epSum));
      if (!made) it->second = k.epSum;
    }
    if (k.shares) Table(EP_ANTEIL, k.c, qt) = k.shareSum;
    if (k.epv) {
      auto [it, made] = Emplace(m_epVTW, nullptr, k.c, qt, k.epvSum, key);
      if (!made) {
        if (it->second.GetCurrency() == key) it->second.SetNumber(k.epvSum);
        else it->second = ZRCurrencyNumber(k.epvSum, key);
      }
    }
    if (k.urs) {
      auto [it, made] = Emplace(m_ursEinheitsPreis, nullptr, k.c, qt, ZRExtendedNumber(k.ursSum));
      if (!made) it->second = k.ursSum;
    }
  }
  log.qt = qt;
  log.taken = true;
  log.valid = true;
  return true;
}

bool ZRLVCalcGroup::PricesTakenWithSameTotals(unsigned char qt, unsigned char walked, int positions) {
  const PriceLog& log = ThePriceLog();
  const TypePass& pass = TheTypePass();
  return log.valid && log.taken && log.group == this && log.qt == qt && log.walked == walked &&
         log.pass == pass.serial && pass.group == this && pass.qt == qt && !pass.first && log.totalOfEveryStep &&
         log.steps.size() == static_cast<std::size_t>(positions);
}

void ZRLVCalcGroup::MergeTimeSchedule(ZRLVLeistungsItem* child, int from, int to, unsigned char qt, bool vtw,
                                      const ZRNumber* factor) {
  ZRLV* lv = GetCalcLV();
  if (lv && lv->GetEvalCritProcess()) {
    if (ZRLVTSItemIntervalTable* source = vtw ? child->GetAllTSItemsDistributedForGesamtPreisVTW(from, qt)
                                              : child->GetAllTSItemsDistributedForGesamtPreis(from, qt)) {
      for (int i = 0; i < source->GetCount(); ++i) {
        ZRTimeScheduleItem* ts = source->GetKeyAt(i);
        ZRLVIntervalTable* target = vtw ? GetCreateDistributedGesamtPreisVTWPerTSItem(to, qt, ts)
                                        : GetCreateDistributedGesamtPreisPerTSItem(to, qt, ts);
        AddIntervals(*target, source->GetValueAt(i), factor);
      }
    }
  }
  if (ZRLVTSItemTotals* totals = vtw ? child->GetAllTSItemsForGesamtPreisVTW(from, qt)
                                     : child->GetAllTSItemsForGesamtPreis(from, qt)) {
    ZRLVTSItemTotals* target = vtw ? GetCreateAllTSItemsForGesamtPreisVTW(to, qt) : GetCreateAllTSItemsForGesamtPreis(to, qt);
    for (int i = 0; i < totals->GetCount(); ++i) {
      ZRNumber v = totals->GetValueAt(i);
      if (factor) v = v * *factor;
      if (!v.IsEmpty()) target->AddValue(totals->GetKeyAt(i), v);
    }
  }
}

void ZRLVCalcGroup::AddPositionUrsGp(ZRLVLeistungsItem* p, const ZRString&, ZRLVCalculations* calcs,
                                     unsigned char qt, ZRGLDItem*) {
  if (!p || !calcs || !SupplementCounts(p, 0, qt) || !GetCalcLV()) return;
  const long mask = calcs->GetSummationRelationPreise(GetPosArtsString(p), p, qt);
  ZRLVCalcItem* calc = p->GetCalculation(-1);
  const ZRNumber u = calc ? ZRNumber(calc->GetUrsGp(1, qt)) : ZRNumber();
  if (u.IsEmpty()) return;
  ForEachCategoryOf(mask, [&](int c) { Add(m_ursEinheitsPreis, c, qt, u); });
}

int ZRLVCalcGroup::AlternativeTarget(ZRLVLeistungsItem* g, int kind, int c, unsigned char qt) const {
  if (!g || !g->IsAlternativ()) return c;
  ZRLV* lv = kind == 2 ? GetCalcLV() : g->GetLv(0);
  const long option = lv ? lv->GetAuLVOption() : 0;
  switch (kind) {
    case 0:  // prices
      if (c != 1) return 0;
      if (qt == 5) return (option & 0x4) && (option & 0x2) ? 1 : 0x80;
      return (option & 0x4) ? 1 : 0x80;
    case 1:  // costs
    case 2:  // KAS quantities
    case 3: {  // KAS hours
      if (lv && lv->IsAuftragsLV()) {
        if (c != 1) return 0;
        return (option & 0x2) ? 1 : 0x80;
      }
      const bool nf = lv && (lv->GetKASNFOption() & 0x1);
      if (c != 1 && !(nf && c == 0x400)) return 0;
      return nf ? 0x400 : 0x80;
    }
    default:  // BAS quantities and hours
      if (c != 1) return 0;
      return (option & 0x2) ? 1 : 0x80;
  }
}

ZRLVCalcGroup::PriceWalk ZRLVCalcGroup::NewPriceWalk(const ZRString& key) const {
  return PriceWalk(key, static_cast<int>(theCurrencyConversionManager.GetBONKPreis(key).GetRawValue()));
}

void ZRLVCalcGroup::AddChildGroupPreise(ZRLVCalcGroup& child, ZRLVLeistungsItem* g, unsigned char qt,
                                        PriceWalk& walk) {
  const ZRCurrencyConversionManager& cur = theCurrencyConversionManager;
  const ZRString& key = walk.key;
  const bool alternative = IsAlternativeChild(g);
  // The code the child's contract-currency getters answer with, asked once
  // (a plain group's read in place).
  // A group without a key of its own answers the one it takes over.
  ZRLVLeistungsItem* owner = child.GroupItem();
  ZRString ownerKeyCopy;
  const ZRString* ownerKeyRef = &ownerKeyCopy;
  if (owner && &typeid(*owner) == &typeid(ZRLVGroup)) {
    if (!static_cast<ZRLVGroup*>(owner)->StoredKeyVTW().IsEmpty()) {
      ownerKeyRef = &static_cast<ZRLVGroup*>(owner)->StoredKeyVTW();
    } else {
      // Its key is the first its ancestors have: asked once per parent.
      const ZRLVItem* parent = owner->GetParentItem();
      if (!parent || parent != walk.groupKeyParent) {
        walk.groupKey = child.ContractKey();
        walk.groupKeyParent = parent;
      }
      ownerKeyRef = &walk.groupKey;
    }
  } else if (owner) {
    ownerKeyCopy = child.ContractKey();
  }
  const ZRString& ownerKey = *ownerKeyRef;
  // A contract-currency total goes in converted into the key and rounded as
  // a total price there (RoundPreis of ConvertToCurrency), worked on the
  // value: the rate of the key and its decimals are asked once a walk.
  // The child's totals of qt in category order, both maps walked together
  // (each is sorted by category, then quantity type).
  auto gp = child.m_gp.begin();
  const auto gpEnd = child.m_gp.end();
  auto gpv = child.m_gpVTW.begin();
  const auto gpvEnd = child.m_gpVTW.end();
  auto skipOthers = [qt](auto& it, const auto& end) {
    while (it != end && it->first.second != qt) ++it;
  };
  // A child calc group of this class gives its share tables from their
  // vector (sorted by slot, visited in ascending category here) by a cursor
  // that only moves forward; another class is asked.
  const bool plainChild = &typeid(child) == &typeid(ZRLVCalcGroup);
  auto shareCursor = child.m_tables[GP_ANTEIL].begin();
  const auto shareEnd = child.m_tables[GP_ANTEIL].end();
  auto sharesOf = [&](int c) -> ZRLVKostenTable* {
    if (!plainChild) return child.GetGesamtPreisAnteil(c, qt);
    const Slot slot{c, qt};
    while (shareCursor != shareEnd && ZRLVSlotLess(shareCursor.slot(), slot)) ++shareCursor;
    return shareCursor != shareEnd && shareCursor.slot() == slot ? &shareCursor->second : nullptr;
  };
  for (;;) {
    skipOthers(gp, gpEnd);
    skipOthers(gpv, gpvEnd);
    if (gp == gpEnd && gpv == gpvEnd) break;
    const int c = gp == gpEnd ? gpv->first.first
                  : gpv == gpvEnd ? gp->first.first
                                  : std::min(gp->first.first, gpv->first.first);
    const ZRExtendedNumber* total = gp != gpEnd && gp->first.first == c ? &(gp++)->second : nullptr;
    const ZRCurrencyNumber* totalVTW = gpv != gpvEnd && gpv->first.first == c ? &(gpv++)->second : nullptr;
    // Only a summation category of the list counts.
    if (!(c & AllCategories()) || (c & (c - 1))) continue;
    const int e = alternative ? AlternativeTarget(g, 0, c, qt) : c;
    if (e == 0) continue;
    const std::size_t h = HintOf(e);
    if (total && !total->IsEmpty()) {
      Add(m_ep, e, qt, ZRNumber(*total), &walk.ep[h]);
      if (ZRLVKostenTable* shares = sharesOf(c)) {
        if (!walk.shares[h]) walk.shares[h] = &Table(EP_ANTEIL, e, qt);
        AddTable(walk.shares[h], shares);
      }
    }
    if (!totalVTW || totalVTW->IsEmpty()) continue;
    const ZRString& from = owner ? ownerKey : totalVTW->GetCurrency();
    ZRNumber v = totalVTW->GetValue();
    if (from != key) v = ZRCurrencyConversionManager::ValueToCurrency(v, cur.GetRateToKAW(from), KeyRate(walk));
    v.Round(walk.decimals);
    AddCurrencyValue(m_epVTW, e, qt, v, key, &walk.epVTW[h]);
  }
}

void ZRLVCalcGroup::AddGroupPreise(ZRLVLeistungsItem* g, const ZRString& key, ZRLVCalculations* calcs,
                                   unsigned char qt, ZRGLDItem* node) {
  AddGroupPreiseOf(g, key, calcs, qt, node, nullptr);
}

void ZRLVCalcGroup::AddGroupPreiseOf(ZRLVLeistungsItem* g, const ZRString& key, ZRLVCalculations* calcs,
                                     unsigned char qt, ZRGLDItem* node, PriceWalk* walk) {
  if (!g) return;
  if (walk && walk->steps) EndMirrorOf(*this, m_ep, m_epVTW);
  ZRLV* childLV = g->GetLv(0);
  const bool itl = childLV && childLV->HaveToCalculateValuesForITL();
  if (ZRLVCalcGroup* child = itl ? nullptr : CalcGroupOfChild(g, &childLV)) {
    // Without values over time an ordinary child group's totals are read
    // from its calc group once, not through the item's getters per value.
    if (walk) {
      // A walk runs only for a calc group of this class: its AddGroupUrsGp
      // is the one below, here with the child's calc group found above.
      AddChildGroupPreise(*child, g, qt, *walk);
      AddChildGroupUrsGp(*child, qt);
    } else {
      PriceWalk own = NewPriceWalk(key);
      AddChildGroupPreise(*child, g, qt, own);
      AddGroupUrsGp(g, key, calcs, qt, node);
    }
    return;
  }
  ZRLVLeistungsItem* group = GroupItem();
  ZRTimeScheduleItem* ts = nullptr;
  ZRLV* lv = GetCalcLV();
  const bool withTS = itl && lv && group && lv->HasToAccumulateValuesForEvaluationOfPrices(g, group, ts);
  // Every category adds only when the child holds a total in it.
  const ZRLVCalcGroup* child = ChildCalcGroup(g);
  const long held = child ? HeldCategories(qt, child->m_gp, child->m_gpVTW) : ~0L;
  ForEachCategoryOf(held, [&](int c) {
    const int e = AlternativeTarget(g, 0, c, qt);
    if (e == 0) return;
    const ZRNumber gp = g->GetGesamtPreis(c, qt);
    if (!gp.IsEmpty()) {
      Add(m_ep, e, qt, gp);
      if (ZRLVKostenTable* shares = g->GetGesamtPreisAnteil(c, qt)) AddTable(&Table(EP_ANTEIL, e, qt), shares);
      if (itl) AddIntervals(IntervalTable(IV_GP, e, qt), g->GetDistributedGesamtPreisPerEvalIval(c, qt));
      // A group that stands on one task as a whole holds no totals per task
      // of its own: its total is that task's.
      if (withTS && ts) {
        if (c == 1 && e == 1) AddPriceUnderTask(*this, g, ts, qt, gp, false, nullptr);
      } else if (withTS) {
        MergeTimeSchedule(g, c, c, qt, false, nullptr);
      }
    }
    const ZRCurrencyNumber gpv = g->GetGesamtPreisVTW(c, qt);
    if (!gpv.IsEmpty()) {
      const ZRCurrencyNumber v =
          theCurrencyConversionManager.RoundPreis(theCurrencyConversionManager.ConvertToCurrency(gpv, key));
      AddCurrency(m_epVTW, e, qt, v);
      const bool convert = gpv.GetCurrency() != key;
      ZRNumber rate;
      if (convert) rate = theCurrencyConversionManager.GetBOUmrechnungsfaktor(gpv.GetCurrency(), key);
      if (itl)
        AddIntervals(IntervalTable(IV_GP_VTW, e, qt), g->GetDistributedGesamtPreisVTWPerEvalIval(c, qt),
                     convert ? &rate : nullptr);
      if (withTS && ts) {
        if (c == 1 && e == 1) AddPriceUnderTask(*this, g, ts, qt, v.GetValue(), true, convert ? &rate : nullptr);
      } else if (withTS) {
        MergeTimeSchedule(g, c, c, qt, true, convert ? &rate : nullptr);
      }
    }
  });
  AddGroupUrsGp(g, key, calcs, qt, node);
}

void ZRLVCalcGroup::AddGroupUrsGp(ZRLVLeistungsItem* g, const ZRString&, ZRLVCalculations*, unsigned char qt,
                                  ZRGLDItem*) {
  ZRLVCalcItem* calc = g ? g->GetCalculation(-1) : nullptr;
  if (!calc) return;
  if (const auto* child = korvel::FastCast<const ZRLVCalcGroup*>(calc)) return AddChildGroupUrsGp(*child, qt);
  ForEachCategoryOf(~0L, [&](int c) { Add(m_ursEinheitsPreis, c, qt, calc->GetUrsGp(c, qt)); });
}

void ZRLVCalcGroup::AddChildGroupUrsGp(const ZRLVCalcGroup& child, unsigned char qt) {
  ForEachCategoryOf(HeldCategories(qt, child.RareOr().ursGp),
                    [&](int c) { Add(m_ursEinheitsPreis, c, qt, child.GetUrsGp(c, qt)); });
}

void ZRLVCalcGroup::AddInternPositionPreise(ZRLVLeistungsItem* child, ZRLVCalculations* calcs, unsigned char qt) {
  EndMirrorOf(*this, m_ep, m_epVTW);
  if (!child || !calcs || !child->IsLVItemInternPosition() || !child->GetGLDItem()) return;
  const long mask = calcs->GetSummationRelationPreise(GetPosArtsString(child), child, qt);
  const ZRNumber gp = child->GetGesamtPreis(1, qt);
  if (gp.IsEmpty()) return;
  ForEachCategoryOf(mask, [&](int c) { Add(m_ep, c, qt, gp); });
}

// ---- costs ----------------------------------------------------------------------------------------

void ZRLVCalcGroup::AddPositionKosten(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt, int flag,
                                      ZRGLDItem* node) {
  if (!p || !calcs || !SupplementCounts(p, 1, qt)) return;
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  const long mask = calcs->GetSummationRelationKosten(GetSummationPosArtsString(p), p, qt);
  // A priced item keeps its costs under category 1 whatever category is asked.
  ForEachCategoryOf(mask, [&](int c) { calcs->CalcCostWithChild(p, 1, qt, group, c, flag, node); });
}

void ZRLVCalcGroup::AddPositionKostenOf(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt,
                                        CostWalk& walk) {
  if (!p || !calcs) return;
  std::vector<CostStep>* steps = walk.steps;
  // Neither the supplement filter of the costs nor the mask of a kind that
  // adds a child's costs as the base strategy does asks the quantity type
  // (see KeepsBaseCostMask): the steps write down only what a category of
  // the mask found. A plain position without supplement (most children)
  // counts: its supplement is read in place, as the price walk reads it.
  const bool plainPosition = &typeid(*p) == &typeid(ZRLVPosition);
  if (!(plainPosition && !static_cast<ZRLVPosition*>(p)->ZRLVPosition::GetNachtragItem()) &&
      !SupplementCounts(p, 1, qt))
    return;
  ZRLVLeistungsItem* group = walk.group;
  if (!group) return;
  // The walk runs only under a kind whose cost mask is the base strategy's
  // lookup by the code (KeepsBaseCostMask), so a child with the code of the
  // one before takes its mask.
  const ZRString code = GetSummationPosArtsString(p);
  long mask;
  if (walk.codeNoted && code == walk.lastCode) {
    mask = walk.lastMask;
  } else {
    mask = calcs->GetSummationRelationKosten(code, p, qt);
    walk.lastCode = code;
    walk.lastMask = mask;
    walk.codeNoted = true;
  }
  // The base strategy's CalcCostWithChild, with the group's calc item and
  // its tables of the category held by the walk.
  ForEachCategoryOf(mask, [&](int c) {
    ZRLVCalcItem* source = p->GetCalculation(-1);
    ZRLVCalcItem* target = walk.Target();
    if (!steps) {
      if (!source || !target) return;
      AddChildCostsFrom(calcs, p, source, 1, qt, group, target, walk.Tables(target, c, qt), c, nullptr);
      return;
    }
    // Written where it stays: the cost step touches no step.
    CostStep& step = steps->emplace_back();
    step.child = p;
    step.category = c;
    step.source = source;
    step.target = target;
    if (source && target)
      AddChildCostsFrom(calcs, p, source, 1, qt, group, target, walk.Tables(target, c, qt), c, nullptr, &step.in);
  });
}

// Kinds of the library that keep the base strategy's CalcCostWithChild are
// known by their exact type, so that a kind derived from them that overrides
// it still gets its call.
namespace {
template <class Kind>
constexpr bool KeepsBaseCalcCostWithChild =
    std::is_same_v<decltype(&Kind::CalcCostWithChild), decltype(&ZRLVCalculations::CalcCostWithChild)>;
}  // namespace
// A kind of this list that starts to override CalcCostWithChild must leave it,
// or its override would be skipped by the walks.
static_assert(KeepsBaseCalcCostWithChild<ZRAngebotLVCalculations>);
static_assert(KeepsBaseCalcCostWithChild<ZRGemeinkostenLVCalculations>);
static_assert(KeepsBaseCalcCostWithChild<ZRVorwertLVCalculations>);
static_assert(KeepsBaseCalcCostWithChild<ZRNULVCalculations>);
static_assert(!KeepsBaseCalcCostWithChild<ZRAuftragsLVCalculations>);
// Nor may a kind of this list answer the cost mask otherwise than the base
// strategy, which answers by the position kind's code alone: a walk written
// down for one quantity type is taken for the next without asking it again.
namespace {
template <class Kind>
constexpr bool KeepsBaseCostMask = std::is_same_v<decltype(&Kind::GetSummationRelationKosten),
                                                  decltype(&ZRLVCalculations::GetSummationRelationKosten)>;
}  // namespace
static_assert(KeepsBaseCostMask<ZRAngebotLVCalculations>);
static_assert(KeepsBaseCostMask<ZRGemeinkostenLVCalculations>);
static_assert(KeepsBaseCostMask<ZRVorwertLVCalculations>);
static_assert(KeepsBaseCostMask<ZRNULVCalculations>);
bool ZRLVCalcGroup::AddsChildCostsAsBase(const ZRLVCalculations* calcs) {
  if (!calcs) return false;
  const std::type_info& t = typeid(*calcs);
  return t == typeid(ZRAngebotLVCalculations) || t == typeid(ZRLVCalculations) ||
         t == typeid(ZRGemeinkostenLVCalculations) || t == typeid(ZRVorwertLVCalculations) ||
         t == typeid(ZRNULVCalculations);
}

ZRLVCalcItem* ZRLVCalcGroup::CostWalk::Target() {
  if (!target) target = group->GetCalculation(-1);
  return target;
}

void ZRLVCalcGroup::AddGroupKosten(ZRLVLeistungsItem* g, ZRLVCalculations* calcs, unsigned char qt, int flag,
                                   ZRGLDItem* node) {
  AddGroupKostenOf(g, calcs, qt, flag, node, nullptr);
}

void ZRLVCalcGroup::AddGroupKostenOf(ZRLVLeistungsItem* g, ZRLVCalculations* calcs, unsigned char qt, int flag,
                                     ZRGLDItem* node, CostWalk* walk) {
  if (!g || !calcs) return;
  std::optional<CostWalk> own;
  if (!walk) walk = &own.emplace(GroupItem(), AddsChildCostsAsBase(calcs));
  ZRLVLeistungsItem* group = walk->group;
  if (!group) return;
  ZRLVCalcGroup* child = ChildCalcGroup(g);
  const bool alternative = IsAlternativeChild(g);
  if (child && walk->baseStrategy && &typeid(*child) == &typeid(ZRLVCalcGroup)) {
    // The base strategy's steps for a child calc group of this class: its
    // cost tables of qt are taken from its table vectors in category order
    // (each sorted by category, then quantity type), the costs per currency
    // found by a cursor that only moves forward. A table whose category is
    // no single summation category is none that GetKosten answers for a
    // category of the list.
    const auto& perCurrency = child->m_tables[KOSTEN_PRO_CURRENCY];
    auto cursor = perCurrency.begin();
    const auto perCurrencyEnd = perCurrency.end();
    for (auto it = child->m_tables[KOSTEN].begin(), end = child->m_tables[KOSTEN].end(); it != end; ++it) {
      const Slot& slot = it.slot();
      const int c = slot.first;
      if (slot.second != qt || !(c & AllCategories()) || (c & (c - 1))) continue;
      const int e = alternative ? AlternativeTarget(g, 1, c, qt) : c;
      if (e == 0) continue;
      while (cursor != perCurrencyEnd && ZRLVSlotLess(cursor.slot(), slot)) ++cursor;
      if (cursor == perCurrencyEnd || cursor.slot() != slot) continue;
      ZRLVCalcItem* target = walk->Target();
      ZRLVKostenTable& costs = it->second;
      if (!target || costs.IsEmpty()) continue;
      AddChildGroupCosts(g, child, group, target, walk->Tables(target, e, qt), c, e, qt, costs, &cursor->second);
    }
    return;
  }
  // Only a category the child holds costs in can add.
  const long held = child ? HeldCategories(qt, child->m_tables[KOSTEN]) : ~0L;
  ForEachCategoryOf(held, [&](int c) {
    const int e = alternative ? AlternativeTarget(g, 1, c, qt) : c;
    if (e == 0) return;
    if (!child) {
      if (g->GetKosten(c, qt) && g->GetKostenProCurrency(c, qt))
        calcs->CalcCostWithChild(g, c, qt, group, e, flag, node);
      return;
    }
    ZRLVKostenTable* costs = child->GetKosten(c, qt);
    ZRLVKostenTable* perCur = costs ? child->GetKostenProCurrency(c, qt) : nullptr;
    if (!perCur) return;
    if (!walk->baseStrategy) {
      calcs->CalcCostWithChild(g, c, qt, group, e, flag, node);
      return;
    }
    // The base strategy's steps for a group child, with the tables found above.
    ZRLVCalcItem* target = walk->Target();
    if (!target || costs->IsEmpty()) return;
    AddChildGroupCosts(g, child, group, target, walk->Tables(target, e, qt), c, e, qt, *costs, perCur);
  });
}

// ---- KAS quantities and hours -----------------------------------------------------------------------

void ZRLVCalcGroup::AddKASMengenForItems(const ZRLVKostenTable& kas, ZRLVLeistungsItem* p, int c, unsigned char qt,
                                         const ZRNumber& f) {
  ZRLVKostenLeistungsItemTable* perItem = GetCreateKASMengenForAllLeistungsItem(c, qt);
  for (int i = 0; i < kas.GetCount(); ++i) {
    const ZRNumber v = ZRNumber(kas.GetValueAt(i)) * f;
    if (v.IsEmpty()) continue;
    const ZRLVKostenartLeistungsItemKey key(kas.GetKeyAt(i), p);
    if (auto* found = perItem->FindValue(key)) *found = ZRNumber(*found) + v;
    else perItem->SetAt(key, ZRExtendedNumber(v));
  }
}

void ZRLVCalcGroup::AddPositionKASMengen(ZRLVPosItem* p, ZRLVCalculations* calcs, unsigned char qt,
                                         ZRGLDItem* node) {
  if (!p || !calcs || !SupplementCounts(p, 2, qt)) return;
  ZRLV* lv = GetCalcLV();
  const bool perItem = lv && lv->IsSpecialCalculationMode(2);
  const ZRString code = GetSummationPosArtsString(p);

  if (node && !node->IsLVItemReferenced() && node->GetNumChilds() > 0) {
    // Each internal position below the GLD node counts by itself.
    for (int n = 0; n < node->GetNumChilds(); ++n) {
      ZRGLDItem* childNode = ZRGLDItem::FromNode(node->GetChildAt(n));
      auto* intern = childNode ? korvel::FastCast<ZRLVInternPosition*>(childNode->GetBOItem()) : nullptr;
      if (!intern) continue;
      ZRLV* internLV = intern->GetLv(0);
      ZRLVCalculations* internCalcs = internLV ? internLV->GetLVCalculations() : calcs;
      if (!intern->IsPartOfGesamtsummeMengen(internCalcs, internLV && internLV->IsAuftragsLV() ? 1 : 0, qt, 1, 0, 1, 0))
        continue;
      ZRLVKostenTable* kas = intern->GetKASMengen(1, qt);
      if (!kas) return;
      ZRNumber f = intern->GetLVVAFaktorMenge(qt);
      intern->CalcMengeWithGLDAufteilung(f, childNode);
      if (f.IsEmpty()) continue;
      const long mask = calcs->GetSummationRelationMengen(code, intern, qt);
      ForEachCategoryOf(mask, [&](int c) {
        AddTable(GetCreateKASMengen(c, qt), kas, &f);
        if (perItem) AddKASMengenForItems(*kas, p, c, qt, f);
      });
    }
    return;
  }

  ZRLVKostenTable* kas = p->GetKASMengen(1, qt);
  if (!kas) return;
  // A surcharge position counts only with its hour cost types.
  ZRLVKostenTable hours;
  const bool surcharge = p->IsZuschlag() != 0;
  if (surcharge) {
    for (int i = 0; i < kas->GetCount(); ++i)
      if (IsHourKey(kas->GetKeyAt(i))) hours.SetAt(kas->GetKeyAt(i), kas->GetValueAt(i));
    if (hours.IsEmpty()) return;
    kas = &hours;
  }
  ZRNumber f = p->GetLVVAFaktorMenge(qt);
  p->CalcMengeWithGLDAufteilung(f, node);
  if (f.IsEmpty()) return;
  const long mask = calcs->GetSummationRelationMengen(code, p, qt);
  ZRLV* ownLV = p->GetLv(0);
  const bool itl = ownLV && ownLV->HaveToCalculateValuesForITL();
  ForEachCategoryOf(mask, [&](int c) {
    AddTable(GetCreateKASMengen(c, qt), kas, &f);
    if (itl) {
      for (KeyedKind kind : {KY_KAS_MENGEN, KY_KAS_PERSONAL}) {
        ZRLVKostenIntervalTable* source = kind == KY_KAS_MENGEN ? p->GetCalculation(-1)->GetDistributedKASMengen(1, qt)
                                                               : p->GetCalculation(-1)->GetDistributedKASMengenOfPersonalRequirement(1, qt);
        if (!source) continue;
        for (int i = 0; i < source->GetCount(); ++i) {
          const ZRLVKostenartKey& key = source->GetKeyAt(i);
          if (surcharge && !IsHourKey(key)) continue;
          AddIntervals(KeyedIntervalTable(kind, c, qt, key), source->GetValueAt(i), &f);
        }
      }
    }
    if (perItem) AddKASMengenForItems(*kas, p, c, qt, f);
  });
}

void ZRLVCalcGroup::AddGroupKASMengen(ZRLVLeistungsItem* g, ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  if (!g) return;
  ZRLV* lv = GetCalcLV();
  const bool itl = lv && lv->HaveToCalculateValuesForITL();
  const bool perItem = lv && lv->IsSpecialCalculationMode(2);
  ZRLVCalcItem* source = g->GetCalculation(-1);
  SumsForEachCategory([&](int c) {
    const int e = AlternativeTarget(g, 2, c, qt);
    if (e == 0) return;
    if (ZRLVKostenTable* kas = g->GetKASMengen(c, qt)) AddTable(GetCreateKASMengen(e, qt), kas);
    if (itl && source) {
      if (ZRLVKostenIntervalTable* d = source->GetDistributedKASMengen(c, qt)) AddDistributed(KY_KAS_MENGEN, e, qt, *d, nullptr);
      if (ZRLVKostenIntervalTable* d = source->GetDistributedKASMengenOfPersonalRequirement(c, qt))
        AddDistributed(KY_KAS_PERSONAL, e, qt, *d, nullptr);
    }
    if (perItem)
      if (ZRLVKostenLeistungsItemTable* items = g->GetKASMengenForAllLeistungsItem(c, qt))
        AddTable(GetCreateKASMengenForAllLeistungsItem(e, qt), items);
  });
}

void ZRLVCalcGroup::AddPositionKASStunden(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt,
                                          ZRGLDItem* node) {
  if (!p || !calcs || !p->IsLVItemPosItem()) return;
  if (node && p->HasChilds()) return;
  ZRLVKostenTable* hours = p->GetKASStunden(1, qt);
  if (!hours) return;
  auto* posItem = static_cast<ZRLVPosItem*>(p);
  const ZRNumber w = posItem->GetMengeWithGLDAufteilung(qt, node);
  if (w.IsEmpty()) return;
  ZRLVLeistungsItem* position = p;
  if (!p->IsLVItemPosition()) {
    auto* intern = korvel::FastCast<ZRLVInternPosition*>(p);
    position = intern ? intern->GetPosition() : nullptr;
    if (!position) return;
  }
  const long mask = calcs->GetSummationRelationMengen(GetSummationPosArtsString(position), position, qt);
  ForEachCategoryOf(mask, [&](int c) { AddTable(GetCreateKASStunden(c, qt), hours, &w); });
}

void ZRLVCalcGroup::AddGroupKASStunden(ZRLVLeistungsItem* g, ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  if (!g) return;
  SumsForEachCategory([&](int c) {
    const int e = AlternativeTarget(g, 3, c, qt);
    if (e == 0) return;
    if (ZRLVKostenTable* hours = g->GetKASStunden(c, qt)) AddTable(GetCreateKASStunden(e, qt), hours);
  });
}

// ---- BAS quantities and hours ---------------------------------------------------------------------

void ZRLVCalcGroup::AddPositionBAS(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt, bool hours) {
  if (!p || !calcs) return;
  ZRLVStundenartTable* bas = hours ? p->GetBASStunden(1, qt) : p->GetBASMengen(1, qt);
  if (!bas) return;
  const unsigned char qw = (qt == 5 && p->IsMeldepflichtig() && p->HasChilds()) ? 1 : qt;
  const ZRNumber w = p->GetMengeCalculation(qw);
  if (w.IsEmpty()) return;
  const long mask = calcs->GetSummationRelationMengen(GetSummationPosArtsString(p), p, qt);
  ForEachCategoryOf(mask, [&](int c) {
    AddTable(hours ? GetCreateBASStunden(c, qt) : GetCreateBASMengen(c, qt), bas, &w);
  });
}

void ZRLVCalcGroup::AddGroupBAS(ZRLVLeistungsItem* g, unsigned char qt, bool hours) {
  if (!g) return;
  SumsForEachCategory([&](int c) {
    const int e = AlternativeTarget(g, 4, c, qt);
    if (e == 0) return;
    ZRLVStundenartTable* bas = hours ? g->GetBASStunden(c, qt) : g->GetBASMengen(c, qt);
    if (bas) AddTable(hours ? GetCreateBASStunden(e, qt) : GetCreateBASMengen(e, qt), bas);
  });
}

void ZRLVCalcGroup::AddPositionBASMengen(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt,
                                         ZRGLDItem*) {
  AddPositionBAS(p, calcs, qt, false);
}
void ZRLVCalcGroup::AddPositionBASStunden(ZRLVLeistungsItem* p, ZRLVCalculations* calcs, unsigned char qt,
                                          ZRGLDItem*) {
  AddPositionBAS(p, calcs, qt, true);
}
void ZRLVCalcGroup::AddGroupBASMengen(ZRLVLeistungsItem* g, ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  AddGroupBAS(g, qt, false);
}
void ZRLVCalcGroup::AddGroupBASStunden(ZRLVLeistungsItem* g, ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  AddGroupBAS(g, qt, true);
}
