// A group's prices: the price sums from its children, then the totals under
// the group's factor, discount amount or fixed total sum, in the calculation
// currency and in the group's contract currency, the Urs GP and the
// deviations.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVChildAhead.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

constexpr int kFixed = 0x100;  // the part of the price sum the factor does not touch
constexpr double kTiny = 1e-7;

bool Near(const ZRNumber& v) { return !v.IsEmpty() && std::fabs(v.GetRawValue()) < kTiny; }
bool Near(const ZRCurrencyNumber& v) { return Near(v.GetValue()); }
bool IsOne(const ZRNumber& v) { return !v.IsEmpty() && v.GetRawValue() == 1.0; }

const ZRCurrencyConversionManager& Cur() { return theCurrencyConversionManager; }

template <typename F>
void ForEachCategory(F f) {
  for (const long* c = SumKatBitList; *c; ++c) f(static_cast<int>(*c));
}

// Walks the group's children as GetNumChilds and GetChildItemAt give them,
// each as a service item (null for any other). Unless a GLD item stands in
// for the group, the child list is read in place and a plain child group
// needs no cast (a walk over the LV root's children is the hot path of an
// update).
template <typename F, typename Ahead = std::nullptr_t>
void ForEachChild(ZRLVLeistungsItem* group, F f, Ahead* ahead = nullptr) {
  if (!group->GetGLDItem()) {
    ZRPtrArray<ZRNode*>* children = group->GetChildArray();
    const int n = children ? children->GetSize() : 0;
    for (int i = 0; i < n; ++i) {
      if constexpr (!std::is_same_v<Ahead, std::nullptr_t>) {
        if (ahead) ahead->At(i);
      }
      ZRLVItem* item = ZRLVItem::FromNode(children->GetAt(i));
      const std::type_info* type = item ? &typeid(*item) : nullptr;
      f(type == &typeid(ZRLVGroup)      ? static_cast<ZRLVGroup*>(item)
        : type == &typeid(ZRLVPosition) ? static_cast<ZRLVPosition*>(item)
                                        : korvel::FastCast<ZRLVLeistungsItem*>(item));
    }
    return;
  }
  const int n = group->GetNumChilds();
  for (int i = 0; i < n; ++i) f(korvel::FastCast<ZRLVLeistungsItem*>(group->GetChildItemAt(i)));
}

// GetFlag of a plain group (exactly ZRLVGroup) without its virtual steps:
// 0xFF for a flag without definition, 0 for '0', 1 for '1', else the
// character. A parent reads flags 47 and 48 of each child group per walk.
int PlainGroupFlag(const ZRLVGroup& g, int id) {
  const int index = id - ZRLVGroup::kFirstFlagId;
  if (index < 0 || !g.GetFlagDefinition(index)) return 0xFF;
  const char c = g.ZRLVLeistungsItem::GetFlagArray()[index];
  if (c == '0') return 0;
  if (c == '1') return 1;
  return static_cast<unsigned char>(c);
}

int GroupFlag(const ZRLVLeistungsItem& g, int id) {
  return &typeid(g) == &typeid(ZRLVGroup) ? PlainGroupFlag(static_cast<const ZRLVGroup&>(g), id) : g.GetFlag(id);
}

template <typename Map, typename V>
void StoreOrRemove(Map& values, int c, unsigned char qt, const V& v) {
  if (v.IsEmpty()) values.erase({c, qt});
  else values[{c, qt}] = v;
}

}  // namespace

// ---- price sums -------------------------------------------------------------------------------

template <typename IntervalF, typename TotalF>
void ZRLVCalcGroup::ForEachPriceDistribution(unsigned char qt, IntervalF intervals, TotalF totals) {
  for (int kind : {IV_GP, IV_GP_VTW}) if (m_dist) ForEachOfType(m_dist->intervals[kind], qt, intervals);
  for (int kind : {TS_GP, TS_GP_VTW})
    if (m_dist) ForEachOfType(m_dist->tsTables[kind], qt, [&](ZRLVTSItemIntervalTable& table) {
      for (int i = 0; i < table.GetCount(); ++i)
        if (ZRLVIntervalTable* t = table.GetValueAt(i)) intervals(*t);
    });
  for (int kind : {TT_GP, TT_GP_VTW}) if (m_dist) ForEachOfType(m_dist->totals[kind], qt, totals);
}

void ZRLVCalcGroup::CalcEinheitsPreise(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node) {
  const bool earlier = PriceNoteOfThisPass(qt);
  ZRLV* lv = GetCalcLV();
  const bool itl = lv && lv->HaveToCalculateValuesForITL();

  // The entries stay with empty values: the children add into them.
  ForEachOfType(m_ep, qt, [](ZRExtendedNumber& v) { v = ZRNumber(); });
  ForEachOfType(m_epVTW, qt, [](ZRCurrencyNumber& v) { v.SetEmpty(); });
  ForEachOfType(m_einheitsPreisVTWforGLD, qt, [](ZRCurrencyNumber& v) { v.SetEmpty(); });
  ForEachOfType(m_ursEinheitsPreis, qt, [](ZRExtendedNumber& v) { v = ZRNumber(); });
  ForEachOfType(m_tables[EP_ANTEIL], qt, [](ZRLVKostenTable& t) { t.SetAllValues(ZRExtendedNumber()); });
  ForEachOfType(m_tables[GP_ANTEIL], qt, [](ZRLVKostenTable& t) { t.SetAllValues(ZRExtendedNumber()); });
  if (itl) ForEachPriceDistribution(qt, [](ZRLVIntervalTable& t) { t.SetAllValues(ZRNumber()); },
                                    [](ZRLVTSItemTotals& t) { t.SetAllValues(ZRNumber()); });

  ZRLVLeistungsItem* group = GroupItem();
  if (group) {
    // The group's own key, else the one it takes over from its ancestors or
    // the LV: a group without a key of its own sums in that currency.
    const ZRString key = ContractKey();
    if (!node) {
      // Unless a derived calc group adds children its own way, the walk asks
      // once what every child needs. Its walk without values over time in
      // an open run is written down for the next type of the pass, which
      // takes its sums when every child brings the same.
      const bool ownGroupPrices = typeid(*this) == typeid(ZRLVCalcGroup);
      const bool note = ownGroupPrices && !itl && lv && ZRLVCalculations::RunScope::Of(lv);
      if (!(note && earlier && TakePricesOfEarlierType(calcs, qt, key, lv))) {
        std::vector<PriceStep>* steps = note ? BeginPriceNote(qt) : nullptr;
        bool told = true;
        std::optional<PriceWalk> walk;
        // The walk is made at the first child that adds through it.
        auto startWalk = [&] {
          walk.emplace(NewPriceWalk(key));
          walk->steps = steps;
          walk->lv = lv;
        };
        // A child group's prices are read from its totals, Urs GP and total shares.
        korvel::calcwalk::ChildAhead ahead(
            group, lv ? lv->GetCalculationMode() : 0,
            std::max({korvel::calcwalk::BytesUpTo(*this, m_gp), korvel::calcwalk::BytesUpTo(*this, m_gpVTW),
                      korvel::calcwalk::BytesUpTo(*this, m_rare),
                      korvel::calcwalk::BytesUpTo(*this, m_tables[GP_ANTEIL])}),
            [](const ZRLVCalcGroup& child) {
              korvel::calcwalk::PrefetchBlock(child.m_gp);
              korvel::calcwalk::PrefetchBlock(child.m_gpVTW);
              // The Urs GP lies in the rare part, when the child has one.
              if (child.m_rare) korvel::PrefetchAround(child.m_rare.get(), 0, sizeof(Rare));
              korvel::calcwalk::PrefetchBlock(child.m_tables[GP_ANTEIL]);
            });
        ForEachChild(group, [&](ZRLVLeistungsItem* child) {
          if (!child) return;
          if (child->IsLVItemPosition()) {
            if (!ownGroupPrices) {
              AddPositionPreise(child, key, calcs, qt, nullptr);
              return;
            }
            if (!walk) startWalk();
            AddPositionPreiseOf(child, key, calcs, qt, nullptr, &*walk);
          } else if (child->IsLVItemGroup()) {
            told = false;
            if (!ownGroupPrices) {
              AddGroupPreise(child, key, calcs, qt, nullptr);
              return;
            }
            if (!walk) startWalk();
            AddGroupPreiseOf(child, key, calcs, qt, nullptr, &*walk);
          } else if (child->IsLVItemInternPosition() && child->GetGLDItem()) {
            told = false;
            AddInternPositionPreise(child, calcs, qt);
          }
        }, &ahead);
        if (steps) EndPriceNote(qt, key, lv, told);
      }
    } else {
      for (int i = 0; i < node->GetNumChilds(); ++i) {
        ZRGLDItem* childNode = ZRGLDItem::FromNode(node->GetChildAt(i));
        auto* item = childNode ? korvel::FastCast<ZRLVLeistungsItem*>(childNode->GetBOItem()) : nullptr;
        if (!item) continue;
        if (item->IsLVItemPosition()) {
          if (childNode->IsLVItemReferenced() && item->GetParentItem() &&
              !item->IsPartOfGesamtsummePreise(calcs, 1, qt, 1, 0, 1, 0))
            continue;
          AddPositionPreise(item, key, calcs, qt, childNode);
        } else if (item->IsLVItemGroup()) {
          AddGroupPreise(item, key, calcs, qt, childNode);
        }
      }
    }
  }

  if (itl) {
    auto empty = [](const ZRNumber& v) { return v.IsEmpty(); };
    ForEachPriceDistribution(qt, [&](ZRLVIntervalTable& t) { t.RemoveIf(empty); },
                             [&](ZRLVTSItemTotals& t) { t.RemoveIf(empty); });
  }
}

// ---- totals -----------------------------------------------------------------------------------------

void ZRLVCalcGroup::CalcGesamtPreise(ZRLVCalculations* calcs, unsigned char qt, ZRGLDItem* node) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return;
  const bool f47 = group->GetFlag(47) != 0;
  const bool f48 = group->GetFlag(48) != 0;
  // The discount and the fixed total sum are read only under flag 47 or 48,
  // the flags that take them; most groups have neither.
  ZRCurrencyNumber disc, total;
  ZRNumber totalKAW, discKAW;
  ZRCurrencyNumber totalVTW;
  if (f47 || f48) {
    disc = group->GetDiscountAmt();
    total = group->GetTotalSUM();
    totalKAW = Cur().ConvertToKAW(total).GetValue();
    const ZRString key = ContractKey();
    totalVTW = key.IsEmpty() ? Cur().ConvertToVTW(total) : Cur().ConvertToCurrency(total, key);
    discKAW = Cur().ConvertToKAW(disc).GetValue();
  }
  const bool discUsable = !disc.IsEmpty() && !Near(disc);

  // Without flag 47 or 48 both factors are the group's own factor (as
  // Faktor answers them), read once.
  ZRNumber a, b;
  if (!f47 && !f48) {
    a = ZRNumber(group->GetFaktor());
    if (a.IsEmpty()) a = ZRNumber(1);
    b = a;
  } else {
    a = Faktor(false, 1, qt);
    b = Faktor(true, 1, qt);
  }
  // The 0x100 parts matter only to a factor other than 1.
  ZRNumber ep256;
  if (!IsOne(a)) ep256 = GetEinheitsPreis(kFixed, qt);
  const bool has256 = !ep256.IsEmpty();
  ZRCurrencyNumber epv256;
  if (!IsOne(b)) epv256 = GetEinheitsPreisVTW(kFixed, qt);
  const bool hasV256 = !epv256.IsEmpty();

  // A category that holds neither price sum nor total of qt, and takes no
  // fixed total sum, is left as it is: most categories are such. A calc
  // group of this class tells them from its maps (a derived one may answer
  // its price sums otherwise).
  long held = ~0L;
  if (&typeid(*this) == &typeid(ZRLVCalcGroup)) {
    held = f48 ? 1 : 0;
    auto collect = [&](const auto& values) {
      for (const auto& [slot, v] : values)
        if (slot.second == qt) held |= slot.first;
    };
    collect(m_ep);
    collect(m_epVTW);
    collect(m_gp);
    collect(m_gpVTW);
  }

  ForEachCategory([&](int c) {
    if (!(held & c)) return;
    // Calculation currency. The 0x100 part stays outside the factor and the
    // discount; with factor 1 the total is the price sum.
    const ZRNumber ep = GetEinheitsPreis(c, qt);
    if (!ep.IsEmpty()) {
      ZRNumber w = ep;
      if (!IsOne(a) && c != kFixed) {
        if (has256) w = w - ep256;
        if (Near(ep) && f47 && !f48 && discUsable) w = w + discKAW;
        else w = w * a;
        if (has256) w = w + ep256;
      }
      StoreOrRemove(m_gp, c, qt, ZRExtendedNumber(f48 && Near(ep) ? totalKAW : w));
      if (ZRLVKostenTable* shares = Find(EP_ANTEIL, c, qt)) {
        ZRLVKostenTable& target = Table(GP_ANTEIL, c, qt);
        for (int i = 0; i < shares->GetCount(); ++i) {
          ZRNumber v = shares->GetValueAt(i);
          if (c != kFixed) v = v * a;
          // The total shares mostly hold the unit shares' keys in the same
          // places (the last calculation set them from those): a key found at
          // its place there is set in place, the pair SetAt would find.
          const ZRLVKostenartKey& k = shares->GetKeyAt(i);
          if (i < target.GetCount() && ZRKeyEqual(target.GetKeyAt(i), k)) target.SetValueAt(i, ZRExtendedNumber(v));
          else target.SetAt(k, ZRExtendedNumber(v));
        }
      }
    } else if (c == 1 && f48 && !total.IsEmpty()) {
      m_gp[{1, qt}] = ZRExtendedNumber(totalKAW);
    } else {
      m_gp.erase({c, qt});
    }

    // Contract currency, rounded as a total price.
    const ZRCurrencyNumber epv = GetEinheitsPreisVTW(c, qt);
    if (!epv.IsEmpty()) {
      ZRCurrencyNumber wv = epv;
      if (!IsOne(b) && c != kFixed) {
        if (hasV256) wv = Cur().Add(wv, -epv256, 1);
        if (Near(epv) && f47 && !f48 && discUsable) wv = Cur().Add(wv, Cur().ConvertToCurrency(disc, wv.GetCurrency()), 1);
        else wv = wv * b;
        if (hasV256) wv = Cur().Add(wv, epv256, 1);
      }
      wv = Cur().RoundPreis(wv);
      StoreOrRemove(m_gpVTW, c, qt, f48 && Near(epv) ? totalVTW : wv);
      StoreOrRemove(m_gesamtPreisVTWforGLD, c, qt, GetEinheitsPreisVTWforGLD(c, qt));
    } else if (c == 1 && f48 && !total.IsEmpty()) {
      m_gpVTW[{1, qt}] = totalVTW;
    } else {
      m_gpVTW.erase({c, qt});
    }
  });

  CalcUrsGesamtPreise(calcs, qt, node);
  // Both deviation sums in one walk over the children (each sum in child order).
  SumDeviations(qt, true, true);

  ZRLV* lv = GetCalcLV();
  if (!lv || !lv->HaveToCalculateValuesForITL()) return;
  if (f48 && Faktor(false, 1, qt).IsEmpty()) {
    // The fixed total sum gives no factor: it is spread over the group's
    // distribution into category 1.
    ZRDistribution* d = group->GetDistribution(qt == 9 ? 4 : 1, 0xff);
    for (int kind : {IV_GP, IV_GP_VTW}) {
      if (m_dist) ForEachOfType(m_dist->intervals[kind], qt, [](ZRLVIntervalTable& t) { t.SetAllValues(ZRNumber()); });
      const ZRNumber amount = kind == IV_GP ? totalKAW : totalVTW.GetValue();
      if (d && !amount.IsEmpty() && !d->GetTotal().IsEmpty() && !Near(d->GetTotal())) {
        ZRLVIntervalTable& target = IntervalTable(static_cast<IntervalKind>(kind), 1, qt);
        const auto& weights = d->GetWeights();
        for (int i = 0; i < weights.GetCount(); ++i)
          target.SetAt(weights.GetKeyAt(i), amount * weights.GetValueAt(i) / d->GetTotal());
      }
      if (m_dist) ForEachOfType(m_dist->intervals[kind], qt,
                    [](ZRLVIntervalTable& t) { t.RemoveIf([](const ZRNumber& v) { return v.IsEmpty(); }); });
    }
    return;
  }
  if (!a.IsEmpty() && !IsOne(a))
    if (m_dist) ForEachOfType(m_dist->intervals[IV_GP], qt, [&](ZRLVIntervalTable& t) { t.MultiplyValues(a); });
  if (!b.IsEmpty() && !IsOne(b))
    if (m_dist) ForEachOfType(m_dist->intervals[IV_GP_VTW], qt, [&](ZRLVIntervalTable& t) { t.MultiplyValues(b); });
}

void ZRLVCalcGroup::CalcUrsGesamtPreise(ZRLVCalculations*, unsigned char qt, ZRGLDItem*) {
  // A category that holds neither an Urs price sum nor an Urs total of qt
  // stores nothing and removes nothing. A calc group of this class tells
  // them from its maps (a derived one may answer its Urs price sums
  // otherwise).
  long held = ~0L;
  if (&typeid(*this) == &typeid(ZRLVCalcGroup)) {
    held = 0;
    for (const auto& [slot, v] : m_ursEinheitsPreis)
      if (slot.second == qt) held |= slot.first;
    for (const auto& [slot, v] : RareOr().ursGp)
      if (slot.second == qt) held |= slot.first;
  }
  ForEachCategory([&](int c) {
    if (held & c) StoreRare(&Rare::ursGp, c, qt, GetUrsEinheitsPreis(c, qt));
  });
}

// ---- factors ------------------------------------------------------------------------------------------

ZRFormulaNumber ZRLVCalcGroup::GetCalcFaktor(int category, unsigned char qt) { return Faktor(false, category, qt); }

ZRFormulaNumber ZRLVCalcGroup::GetCalcFaktorVTW(int category, unsigned char qt) { return Faktor(true, category, qt); }

ZRFormulaNumber ZRLVCalcGroup::Faktor(bool vtw, int c, unsigned char qt) const {
  ZRFormulaNumber result;
  ZRLVLeistungsItem* group = GroupItem();
  if (!group) return result;
  const bool f47 = group->GetFlag(47) != 0;
  const bool f48 = group->GetFlag(48) != 0;
  if (!f47 && !f48) return group->GetFaktor();
  if (f48 && qt == 4)
    if (ZRLV* lv = group->GetLv(0)) qt = lv->GetMengenTyp();

  // The amount over the price sum less its 0x100 part; null when there is none.
  ZRNumber diff;
  bool hasSum = false;
  if (vtw) {
    const ZRCurrencyNumber epv = GetEinheitsPreisVTW(c, qt);
    hasSum = !epv.IsEmpty();
    if (hasSum && c != kFixed) diff = Cur().ConvertToVTW(Cur().Add(epv, -GetEinheitsPreisVTW(kFixed, qt), 1)).GetValue();
  } else {
    const ZRNumber ep = GetEinheitsPreis(c, qt);
    hasSum = !ep.IsEmpty();
    const ZRNumber ep256 = GetEinheitsPreis(kFixed, qt);
    if (hasSum && c != kFixed) diff = ep256.IsEmpty() ? ep : ep - ep256;
  }
  const bool usable = !diff.IsEmpty() && std::fabs(diff.GetRawValue()) >= kTiny;
  auto amount = [&](const ZRCurrencyNumber& v) {
    return (vtw ? Cur().ConvertToVTW(v) : Cur().ConvertToKAW(v)).GetValue();
  };
  if (f48) {
    if (usable) result = amount(group->GetTotalSUM()) / diff;
    return result;
  }
  if (!hasSum) return result;
  const ZRCurrencyNumber disc = group->GetDiscountAmt();
  if (disc.IsEmpty() || Near(disc)) {
    result = ZRNumber(1);
  } else if (usable) {
    result = ZRNumber(1) + amount(disc) / diff;
  }
  return result;
}

ZRExtendedNumber ZRLVCalcGroup::GetGesamtPreisOhneAAF(int category, unsigned char qt) const {
  ZRExtendedNumber gp = GetGesamtPreis(category, qt);
  const ZRNumber f = Faktor(false, category, qt);
  if (gp.IsEmpty() || f.IsEmpty() || f.IsZero()) return gp;
  gp = ZRNumber(gp) / f;
  return gp;
}

ZRCurrencyNumber ZRLVCalcGroup::GetGesamtPreisOhneAAFVTW(int category, unsigned char qt) const {
  ZRCurrencyNumber gp = GetGesamtPreisVTW(category, qt);
  const ZRNumber f = Faktor(true, category, qt);
  if (gp.IsEmpty() || f.IsEmpty() || f.IsZero()) return gp;
  return gp / f;
}

// ---- deviations ------------------------------------------------------------------------------------------

namespace {
// A walk of SumDeviations in a pass over a group's quantity types in which
// every child was a plain position without either deviation.
struct NoDeviationsNote {
  const ZRLVCalcGroup* group = nullptr;
  std::uint64_t pass = 0;
  unsigned char qt = 0;
  int children = 0;
  bool valid = false;
};
NoDeviationsNote& TheNoDeviationsNote() {
  static NoDeviationsNote note;
  return note;
}
}  // namespace

void ZRLVCalcGroup::SumDeviations(unsigned char qt, bool aaf, bool epFest) {
  ZRLVLeistungsItem* group = GroupItem();
  if (!group || group->GetNumChilds() == 0) return;
  ZRLV* lv = GetCalcLV();
  ZRLVCalculations* calcs = lv ? lv->GetLVCalculations() : nullptr;
  const int levelOnly = lv && lv->IsGLDActive() ? 0 : 1;
  const int filtered = lv ? lv->IsFiltered() : 0;
  // Asked of its level only and unfiltered, a plain group that is no
  // alternative counts (as its IsPartOfGesamtsummePreise answers) without
  // the virtual steps.
  const bool levelAndUnfiltered = levelOnly != 0 && filtered == 0;
  auto counts = [&](ZRLVLeistungsItem* child) {
    if (levelAndUnfiltered && &typeid(*child) == &typeid(ZRLVGroup) &&
        static_cast<ZRLVGroup*>(child)->GetFlagChar(40) != 'A')
      return true;
    return child->IsPartOfGesamtsummePreise(calcs, 0, qt, 1, levelOnly, filtered, 0) != 0;
  };
  // A later type of the pass whose price sums were taken from the walk of a
  // type in which every child had no deviation: what tells a child without
  // deviation does not change within the pass but its total of category 1,
  // whose bits the take found the same as in that walk. Every child has none
  // again, and both sums stay empty.
  NoDeviationsNote& note = TheNoDeviationsNote();
  const TypePass& pass = TheTypePass();
  const bool inPass = pass.group == this && pass.qt == qt;
  if (note.valid && inPass && !pass.first && note.group == this && note.pass == pass.serial && note.qt != qt &&
      note.children == group->GetNumChilds() && PricesTakenWithSameTotals(qt, note.qt, note.children)) {
    if (epFest) SetAbweichungEPFest(qt, ZRNumber());
    if (aaf) SetAbweichungAAF(qt, ZRNumber());
    return;
  }
  note.valid = false;
  bool noneDeviates = true;
  int children = 0;
  ZRNumber sumAAF, sumEPFest;
  // A child group's deviations are read from its totals and the deviations it keeps in place.
  korvel::calcwalk::ChildAhead ahead(
      group, lv ? lv->GetCalculationMode() : 0,
      std::max(korvel::calcwalk::BytesUpTo(*this, m_gp), korvel::calcwalk::BytesUpTo(*this, m_abw.InPlace())),
      [](const ZRLVCalcGroup& child) { korvel::calcwalk::PrefetchBlock(child.m_gp); });
  ForEachChild(group, [&](ZRLVLeistungsItem* child) {
    ++children;
    if (!child) {
      noneDeviates = false;
      return;
    }
    // Most children are plain positions without either deviation: they add
    // nothing to either sum, counted or not, so whether they count is not
    // asked.
    if (&typeid(*child) == &typeid(ZRLVPosition) && static_cast<ZRLVPosition*>(child)->HasNoDeviationsInPlace(qt))
      return;
    noneDeviates = false;
    if (!counts(child)) return;
    // A child group answers from its calc group: look that up once for both
    // sums (a calc group of this class without the virtual calls).
    if (const ZRLVCalcGroup* cg = ChildCalcGroup(child)) {
      const bool plain = &typeid(*cg) == &typeid(ZRLVCalcGroup);
      if (epFest)
        sumEPFest = SumIgnoringEmpty(sumEPFest, plain ? cg->ZRLVCalcGroup::GetAbweichungEPFest(qt) : cg->GetAbweichungEPFest(qt));
      if (aaf) sumAAF = SumIgnoringEmpty(sumAAF, plain ? cg->ZRLVCalcGroup::GetAbweichungAAF(qt) : cg->GetAbweichungAAF(qt));
      return;
    }
    if (epFest) sumEPFest = SumIgnoringEmpty(sumEPFest, child->GetAbweichungEPFest(1, qt));
    if (aaf) sumAAF = SumIgnoringEmpty(sumAAF, child->GetAbweichungAAF(1, qt));
  }, &ahead);
  if (epFest) SetAbweichungEPFest(qt, sumEPFest);
  if (aaf) SetAbweichungAAF(qt, sumAAF);
  if (noneDeviates && inPass) note = {this, pass.serial, qt, children, true};
}

void ZRLVCalcGroup::CalcAbweichungAAF(unsigned char qt) { SumDeviations(qt, true, false); }

void ZRLVCalcGroup::CalcAbweichungEPFest(unsigned char qt) { SumDeviations(qt, false, true); }

ZRNumber ZRLVCalcGroup::GetAbweichungAAF(unsigned char qt) const {
  ZRLVLeistungsItem* group = GroupItem();
  if (group && GroupFlag(*group, 48) != 0) return {};
  // The total of category 1 (GetGesamtPreis; its status does not count): a
  // calc group of this class reads it in place, as every parent asks each
  // child group.
  ZRNumber gp;
  if (&typeid(*this) == &typeid(ZRLVCalcGroup)) {
    auto it = m_gp.find({1, qt});
    if (it != m_gp.end()) gp = it->second;
  } else {
    gp = GetGesamtPreis(1, qt);
  }
  // Without a total there is no total without AAF either.
  if (gp.IsEmpty()) return {};
  // The total without AAF (GetGesamtPreisOhneAAF of category 1): a group
  // without flag 47 (flag 48 answered above) takes its own factor.
  ZRNumber f;
  if (group && GroupFlag(*group, 47) == 0) {
    // A plain group's factor is read in place (every parent asks each child).
    f = &typeid(*group) == &typeid(ZRLVGroup) ? static_cast<const ZRLVGroup*>(group)->FaktorNumber()
                                              : ZRNumber(group->GetFaktor());
  } else {
    f = Faktor(false, 1, qt);
  }
  // gp / f and gp - ohne of present operands (f not 0) are the plain
  // quotient and difference, as operator/ and operator- take them.
  const ZRNumber ohne = f.IsEmpty() || f.IsZero() ? gp : ZRNumber::FromRaw(gp.GetRawValue() / f.GetRawValue());
  if (ohne.IsEmpty()) return {};
  ZRNumber d = ZRNumber::FromRaw(gp.GetRawValue() - ohne.GetRawValue());
  const ZRNumber stored = m_abw.Get(true, qt);
  if (!stored.IsEmpty()) d = SumIgnoringEmpty(d, stored);
  if (!d.IsEmpty() && d.IsZero()) return {};
  return d;
}
