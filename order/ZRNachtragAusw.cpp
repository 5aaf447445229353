// The evaluation of an order LV's supplements by status.

#include "order/ZRNachtragAusw.h"

#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "support/ZRException.h"

namespace {

const ZRCurrencyConversionManager& AuswCur() { return theCurrencyConversionManager; }

// The statuses of a group selector in the order their values add.
const long kAuswGroup4096[] = {4096, 0x1000000, 0x200000};
// The selectors pass these arrays on with hard-coded lengths, 3 for the 4096 group and 2 for this
// one, so a status added here counts only once those lengths grow in Sum, SumNumbers and Costs
// alike.
const long kAuswGroup16[] = {16, 256};

// An amount in the calculation currency.
ZRCurrencyNumber AuswKAW(const ZRNumber& n) { return ZRCurrencyNumber(n, AuswCur().GetBOKeyKAW()); }

// A selector the evaluation does not know is a range error that says so in its
// message, not only in its method text: the caller shows the message.
class ZRAuswInvalidKey : public ZRRangeException {
 public:
  ZRAuswInvalidKey() : ZRRangeException(0, -1, 0) {}
  ZRString ErrorString() const override { return "GetAt: InvalidKey"; }
};

// The value of a status in one of the maps; a status it does not hold raises.
template <class Map>
const auto& At(const Map& map, long status) {
  if (const auto* value = map.FindValue(status)) return *value;
  TraceAndThrow(ZRAuswInvalidKey(), "ZRNachtragAusw", "GetAt: InvalidKey");
}

}  // namespace

// Takes a snapshot: the maps are emptied and filled again, so a repeated call does not count a
// supplement twice, and later changes to supplements or to the filter show only after another
// call. The percentage behind Factor is not part of the snapshot; it is read from the LV each time
// a result is asked for.
void ZRNachtragAusw::InitNachtragAusw() {
  m_awErf.RemoveAll();
  m_awOpt.RemoveAll();
  m_hkErf.RemoveAll();
  m_hkOpt.RemoveAll();
  m_awGesUngerundet.RemoveAll();
  const ZRCurrencyNumber emptyVTW(ZRNumber(), AuswCur().GetBOKeyVTW());
  for (long i = 0; i < 8; ++i) {
    // The keys are set up front so that a status without supplements answers an empty amount,
    // while a status outside the list raises in At.
    const long status = ZRLVNachtragItem::MapIndex2Status(i);
    m_awErf.SetAt(status, emptyVTW);
    m_awOpt.SetAt(status, emptyVTW);
    m_awGesUngerundet.SetAt(status, emptyVTW);
    // Costs are kept as plain numbers; the getters turn them into currency amounts when they read
    // them.
    m_hkErf.SetAt(status, ZRNumber());
    m_hkOpt.SetAt(status, ZRNumber());
  }
  // An evaluation without LV reads nothing.
  if (!m_auftragsLv) return;
  const long count = m_auftragsLv->GetAnzNachtrag();
  const bool filtered = m_auftragsLv->IsFiltered() != 0;
  for (long i = 0; i < count; ++i) {
    ZRLVNachtragItem* n = m_auftragsLv->GetNachtrag(i);
    // The filter counts only while the LV is filtered; otherwise a supplement is taken whatever
    // its own filter mark says.
    if (!n || (filtered && !n->IsInFilter())) continue;
    AmountMap* values;
    NumberMap* costs;
    // Option 1 is tested first, so a supplement with both options goes into the Erf maps alone,
    // and one with neither is left out altogether.
    if (n->GetOption(1)) {
      values = &m_awErf;
      costs = &m_hkErf;
    } else if (n->GetOption(2)) {
      values = &m_awOpt;
      costs = &m_hkOpt;
    } else {
      continue;
    }
    const long s = n->GetStatus();
    switch (s) {
      case 16:
      case 256:
      case 4096:
      case 0x200000:
      case 0x1000000:
        // The five statuses of the selector groups add the real-case amount, whereas the three
        // below add the supplement's sum.
        values->GetAt(s) = AuswCur().AddInVTW(values->GetAt(s), n->GetRealCase(), 1);
        break;
      case 0x10000:
        values->GetAt(s) = AuswCur().AddInVTW(values->GetAt(s), n->GetNachtragsSumme(), 1);
        // Erf and Opt supplements share this one map, and no status but 0x10000 adds to it.
        m_awGesUngerundet.GetAt(s) = AuswCur().AddInKAW(m_awGesUngerundet.GetAt(s), n->GetNachtragsSummeUngerundet(), 1);
        break;
      case 0x100000:
      case 0x400000:
        values->GetAt(s) = AuswCur().AddInVTW(values->GetAt(s), n->GetNachtragsSumme(), 1);
        break;
      default:
        // Goes on with the next supplement, so one with an unlisted status adds no costs either.
        continue;
    }
    costs->GetAt(s) += n->GetGrenzWert();
  }
}

// The share of a value left after the business-cost percentage: 10 percent gives 1 - 10 * 0.01 =
// 0.9, so a value of 1000 counts as 900. Without an LV, basic data or percentage the factor is 1
// and values pass unchanged.
ZRNumber ZRNachtragAusw::Factor() const {
  ZRLVGrunddaten* basics = m_auftragsLv ? m_auftragsLv->GetLVGrunddaten() : nullptr;
  const ZRNumber p = basics ? basics->GetProzGeschk() : ZRNumber();
  if (p.IsEmpty()) return ZRNumber(1);
  return ZRNumber(1) - p * ZRNumber(0.01);
}

// Resolves a selector against one map. With 100 under status 16 and 50 under 256, selector -16
// gives 150, and selector 0 adds the 4096 group to that. Any other selector is looked up as a
// status, so those outside both groups, such as 0x10000, can be read singly but are in no group
// sum.
ZRCurrencyNumber ZRNachtragAusw::Sum(const AmountMap& map, int selector) const {
  auto group = [&](const long* codes, int n) {
    ZRCurrencyNumber sum = At(map, codes[0]);
    for (int i = 1; i < n; ++i) sum = AuswCur().Add(sum, At(map, codes[i]), 1);
    return sum;
  };
  switch (selector) {
    case -4096:
      return group(kAuswGroup4096, 3);
    case -16:
      return group(kAuswGroup16, 2);
    case 0:
      return AuswCur().Add(group(kAuswGroup4096, 3), group(kAuswGroup16, 2), 1);
    default:
      return At(map, selector);
  }
}

ZRNumber ZRNachtragAusw::SumNumbers(const NumberMap& map, int selector) const {
  auto group = [&](const long* codes, int n) {
    ZRNumber sum = At(map, codes[0]);
    for (int i = 1; i < n; ++i) sum += At(map, codes[i]);
    return sum;
  };
  switch (selector) {
    case -4096:
      return group(kAuswGroup4096, 3);
    case -16:
      return group(kAuswGroup16, 2);
    case 0: {
      ZRNumber sum = group(kAuswGroup4096, 3);
      sum += group(kAuswGroup16, 2);
      return sum;
    }
    default:
      return At(map, selector);
  }
}

// Like Sum, but for the cost maps: each number is made an amount in the calculation currency first
// and then added up in VTW, so the result has the same currency as the value sums.
ZRCurrencyNumber ZRNachtragAusw::Costs(const NumberMap& map, int selector) const {
  auto group = [&](const long* codes, int n) {
    ZRCurrencyNumber sum;
    for (int i = 0; i < n; ++i) sum = AuswCur().AddInVTW(sum, AuswCur().ConvertToKAW(At(map, codes[i])), 1);
    return sum;
  };
  switch (selector) {
    case -4096:
      return group(kAuswGroup4096, 3);
    case -16:
      return group(kAuswGroup16, 2);
    case 0:
      return AuswCur().Add(group(kAuswGroup4096, 3), group(kAuswGroup16, 2), 1);
    default:
      return AuswCur().ConvertToVTW(AuswCur().ConvertToKAW(At(map, selector)));
  }
}

ZRCurrencyNumber ZRNachtragAusw::GetAWPotErf(int selector) { return Sum(m_awErf, selector); }
ZRCurrencyNumber ZRNachtragAusw::GetAWPotOpt(int selector) { return Sum(m_awOpt, selector); }
ZRCurrencyNumber ZRNachtragAusw::GetAWPotGes(int selector) {
  return AuswCur().Add(Sum(m_awErf, selector), Sum(m_awOpt, selector), 1);
}

ZRCurrencyNumber ZRNachtragAusw::GetErgPotErf(int selector) { return Sum(m_awErf, selector) * Factor(); }

ZRCurrencyNumber ZRNachtragAusw::GetErgPotOpt(int selector) {
  // The factor reduces the value only; the costs are subtracted in full afterwards. A value of 500
  // at factor 0.9 with costs of 100 gives 450 - 100 = 350.
  const ZRCurrencyNumber product = Sum(m_awOpt, selector) * Factor();
  return AuswCur().Add(product, -AuswKAW(SumNumbers(m_hkOpt, selector)), 1);
}

ZRCurrencyNumber ZRNachtragAusw::GetErgPotGes(int selector) {
  const ZRCurrencyNumber values = AuswCur().Add(Sum(m_awErf, selector), Sum(m_awOpt, selector), 1);
  // Only the Opt costs are subtracted, which matches GetErgPotErf, where no costs enter, and keeps
  // this figure in line with the sum of the Erf and Opt results.
  return AuswCur().Add(values * Factor(), -AuswKAW(SumNumbers(m_hkOpt, selector)), 1);
}

ZRCurrencyNumber ZRNachtragAusw::GetHKErf(int selector) { return Costs(m_hkErf, selector); }
ZRCurrencyNumber ZRNachtragAusw::GetHKOpt(int selector) { return Costs(m_hkOpt, selector); }

ZRCurrencyNumber ZRNachtragAusw::GetAWAendErf(int status) { return At(m_awErf, status); }
ZRCurrencyNumber ZRNachtragAusw::GetAWAendOpt(int status) { return At(m_awOpt, status); }
ZRCurrencyNumber ZRNachtragAusw::GetAWAendGes(int status) {
  return AuswCur().Add(At(m_awErf, status), At(m_awOpt, status), 1);
}
// Answers an empty amount for each held status other than 0x10000, because the collection fills no
// other entry.
ZRCurrencyNumber ZRNachtragAusw::GetAWAendGesUngerundet(int status) { return At(m_awGesUngerundet, status); }

ZRCurrencyNumber ZRNachtragAusw::GetErgErf(int status) {
  const ZRCurrencyNumber costs = -AuswKAW(At(m_hkErf, status));
  // For these two statuses the Erf value is no part of the result, so costs of 200 give -200
  // whatever the value is.
  if (status == 0x100000 || status == 0x400000) return costs;
  return AuswCur().Add(At(m_awErf, status) * Factor(), costs, 1);
}

ZRCurrencyNumber ZRNachtragAusw::GetErgOpt(int status) {
  return AuswCur().Add(At(m_awOpt, status) * Factor(), -AuswKAW(At(m_hkOpt, status)), 1);
}

ZRCurrencyNumber ZRNachtragAusw::GetErgGes(int status) {
  ZRNumber costs = At(m_hkErf, status);
  costs += At(m_hkOpt, status);
  // Follows GetErgErf: for the two special statuses only the Opt value counts, while the costs of
  // both kinds are still subtracted. With values 1000 and 500, costs 200 and 100 and factor 0.9,
  // status 0x10000 gives 1350 - 300 = 1050, but 0x100000 gives 450 - 300 = 150.
  ZRCurrencyNumber values = status == 0x100000 || status == 0x400000
                                ? At(m_awOpt, status)
                                : AuswCur().Add(At(m_awErf, status), At(m_awOpt, status), 1);
  return AuswCur().Add(values * Factor(), -AuswKAW(costs), 1);
}
