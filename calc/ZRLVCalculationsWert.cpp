// The base strategy's value of a cost-estimate line and its entry into the
// cost maps of its service item.

#include "calc/ZRLVCalcDiagnostics.h"
#include "calc/ZRLVCalcLineSteps.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVNumberOperators.h"
#include "calc/ZRLVRunPass.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>

bool ZRLVCalculations::m_calcEinheitsPreisActive = false;

ZRNumber korvel::numbers::ProductByOperator(double a, double b) {
  return ZRNumber::FromRaw(a) * ZRNumber::FromRaw(b);
}
ZRNumber korvel::numbers::QuotientByOperator(double a, double b) {
  return ZRNumber::FromRaw(a) / ZRNumber::FromRaw(b);
}

namespace {

const ZRString kTraceOpen("_1_");
const ZRString kTraceClose("_0_");

// Spreads the value over the periods of the distribution into the inner map
// of the key.
void Spread(ZRLVDistributionMap& d, const ZRLVKostenartKey& key, const ZRNumber& value, const ZRDistribution& dist) {
  ZRLVPeriodMap::AddScaled(ZRLVCalculations::InnerMap(d, key), dist.GetWeights(), value, dist.GetTotal());
}

using korvel::numbers::ProductByOperator;
using korvel::numbers::QuotientByOperator;

// The number operators' product and quotient taken inline (a line takes six
// of them): two present operands give the plain result, any other case (an
// empty operand, a zero divisor) takes the operator itself.
// A plain result that is a number has two operands that are numbers (an
// empty operand gives no number), so it is told by the result alone first.
[[gnu::always_inline]] inline ZRNumber Product(const ZRNumber& a, const ZRNumber& b) {
  const double p = a.GetRawValue() * b.GetRawValue();
  if (p == p) [[likely]] return ZRNumber::FromRaw(p);
  if (a.IsEmpty() || b.IsEmpty()) return ProductByOperator(a.GetRawValue(), b.GetRawValue());
  return ZRNumber::FromRaw(p);
}
[[gnu::always_inline]] inline ZRNumber Quotient(const ZRNumber& a, const ZRNumber& b) {
  if (b.GetRawValue() != 0.0) [[likely]] {
    const double q = a.GetRawValue() / b.GetRawValue();
    if (q == q) return ZRNumber::FromRaw(q);
  }
  if (a.IsEmpty() || b.IsEmpty() || b.GetRawValue() == 0.0) return QuotientByOperator(a.GetRawValue(), b.GetRawValue());
  return ZRNumber::FromRaw(a.GetRawValue() / b.GetRawValue());
}

// The distribution kind of a cost type: 2 for a working-hours type, else 1.
long DistributionKind(const ZRKostenart* k) { return k && k->IsWh() ? 2 : 1; }

// operator+= of a number into a pair's value, without the operator's call
// for the commonest case that leaves its inline path: a run empties the
// values before it adds (StartCycle), so most keys' first addition meets an
// empty value, which the operator answers with the added number itself. That
// answer is taken here by a select; a sum that is still not finite (an
// infinite or empty operand, an overflow) takes the operator, so every case
// ends as the operator would end it. Only the value changes, not the status.
[[gnu::always_inline]] inline void AddInto(ZRNumber& to, const ZRNumber& number) {
  const double m = to.GetRawValue();
  const double x = number.GetRawValue();
  const double r = m != m ? x : m + x;
  if (!std::isfinite(r)) [[unlikely]] {
    to += number;
    return;
  }
  to = ZRNumber::FromRaw(r);
}

using korvel::calcline::Places;

// operator+= of a number given by its value (see ProductByOperator) for an
// addition of FillInto whose sum is not finite: the walk's pairs are then
// not all told by its counts (others).
[[gnu::noinline]] void AddNotFinite(ZRNumber& to, double x, Places* places) {
  to += ZRNumber::FromRaw(x);
  places->others = true;
}

// AddInto that counts the additions that found the value empty (filled),
// as long as the sum is finite; where it is not, the value is as AddInto
// leaves it (it may be empty) and the walk's places note others.
[[gnu::always_inline]] inline void FillInto(ZRNumber& to, const ZRNumber& number, std::size_t& filled,
                                            Places* places) {
  const double m = to.GetRawValue();
  const double x = number.GetRawValue();
  const bool wasEmpty = m != m;
  const double r = wasEmpty ? x : m + x;
  if (!std::isfinite(r)) [[unlikely]] {
    AddNotFinite(to, x, places);
    return;
  }
  to = ZRNumber::FromRaw(r);
  filled += wasEmpty;
}

// AddValue with the search starting at lower, for keys entered in
// ascending order: every pair before lower has a smaller key than this one.
// The first `probe` pairs from lower are looked at one by one (a key with
// neither parent nor cost type lies among the few first pairs), the rest is
// bisected. Answers the bound for the next greater key: the place behind the
// key's pair, or lower again when the number is empty and nothing was entered.
// The search reads the pairs in place: lower and every index it looks at lie
// within the map, so the checks of the map's own search are not needed.
int AddFrom(ZRLVCostMap& c, int lower, const ZRLVKostenartKey& key, const ZRExtendedNumber& number, int probe = 0) {
  if (number.IsEmpty()) return lower;
  const ZRLVCostMap::Pair* pairs = c.GetPairs().GetData();
  const int size = c.GetCount();
  const int end = size - lower < probe ? size : lower + probe;
  for (; lower < end; ++lower) {
    const int order = key.compare(pairs[lower].key);
    if (order == 0) {
      AddInto(c.GetValueAt(lower), number);
      return lower + 1;
    }
    if (order < 0) {
      c.InsertAt(lower, ZRLVCostMap::Pair(key, number));
      return lower + 1;
    }
  }
  int hi = size - 1;
  while (hi >= lower) {
    const int mid = static_cast<int>((static_cast<unsigned>(lower) + static_cast<unsigned>(hi)) >> 1);
    const int order = key.compare(pairs[mid].key);
    if (order < 0) {
      hi = mid - 1;
    } else if (order == 0) {
      AddInto(c.GetValueAt(mid), number);
      return mid + 1;
    } else {
      lower = mid + 1;
    }
  }
  c.InsertAt(lower, ZRLVCostMap::Pair(key, number));
  return lower + 1;
}

// SetWert of a leaf line of the common road (which has no rare part, so it
// is kept in place; the setter itself otherwise).
[[gnu::always_inline]] inline void StoreLeafWert(ZRLVKostenAnsatzItem* line, const ZRNumber& value) {
  if (!line->SetWertWithoutRarePart(value)) [[unlikely]]
    line->ZRLVKostenAnsatzItem::SetWert(ZRExtendedNumber(value));
}

// AddFrom as one addition of a walk with places: the pair at the place this
// addition found its key at in the walk before is taken when it holds the
// key (keys are unique, so it is the pair the search would find; every pair
// from lower on has a key not less than this one), else the search runs and
// its place is noted. The answer is AddFrom's.
[[gnu::always_inline]] inline int AddFrom(ZRLVCostMap& c, int lower, const ZRLVKostenartKey& key,
                                          const ZRExtendedNumber& number, int probe, Places* places) {
  if (!places) return AddFrom(c, lower, key, number, probe);
  const std::size_t j = places->next++;
  if (number.IsEmpty()) {
    if (j >= places->keptCount) places->Note(j, Places::kNone);
    return lower;
  }
  if (j < places->keptCount) {
    const int at = places->kept[j];
    const int count = c.GetCount();
    const ZRLVCostMap::Pair* pairs = c.GetPairs().GetData();
    if (at >= lower && at < count && key == pairs[at].key) {
      AddInto(c.GetValueAt(at), number);
      return at + 1;
    }
    // A walk that made the map noted each place before the keys inserted
    // in front of it later: the key mostly lies a few pairs behind it. It
    // is looked for from there pair by pair while equal order words tell
    // equal keys (the key has one pair, and it lies from lower on).
    if (at != Places::kNone && ZRLVKostenartKey::OrderWordsDistinguish()) {
      for (int i = at > lower ? at : lower; i < count; ++i) {
        if (!key.SameOrderWord(pairs[i].key)) continue;
        AddInto(c.GetValueAt(i), number);
        places->Note(j, i < Places::kNone ? static_cast<std::uint8_t>(i) : Places::kNone);
        return i + 1;
      }
    }
  }
  const int next = AddFrom(c, lower, key, number, probe);
  places->Note(j, next - 1 < Places::kNone ? static_cast<std::uint8_t>(next - 1) : Places::kNone);
  return next;
}

}  // namespace

ZRExtendedNumber ZRLVCalculations::CalcWert(ZRLVKostenAnsatzItem* line, unsigned char, ZRLVCostMap& c,
                                            ZRLVDistributionMap* d, int perCurrency) {
  std::optional<ZRLVKostenartKey> lineKey;
  return korvel::calcline::ValueOf(line, c, d, perCurrency, -1, lineKey);
}

ZRExtendedNumber korvel::calcline::ValueOf(ZRLVKostenAnsatzItem* line, ZRLVCostMap& c, ZRLVDistributionMap* d,
                                           int perCurrency, int hasChilds, std::optional<ZRLVKostenartKey>& lineKey,
                                           Places* places, const KeyParts* parts, LineLookups* lookups) {
  using RunScopeCalculationsWert = ZRLVCalculations::RunScope;
  if (!line) return ZRExtendedNumber();
  const ZRNumber q = line->GetMengeValue();
  if (q.IsEmpty()) return ZRExtendedNumber();
  // GetAnsatzValue's answer; the line's own rate is read in place, its
  // currency not copied.
  ZRCurrencyNumber rateCopy;
  ZRNumber rateValue;
  const ZRString* rateCurrency = nullptr;
  if (const ZRFormulaCurrencyNumber* own = line->GetOwnAnsatz()) {
    rateValue = own->GetValue().IsValid() ? own->GetValue() : ZRNumber();
    rateCurrency = &own->GetCurrency();
    // A rate without code is in the calculation currency (as GetAnsatzValue reads it).
    if (rateCurrency->IsEmpty() && !rateValue.IsEmpty()) {
      rateCopy = ZRCurrencyNumber(rateValue, theCurrencyConversionManager.GetBOKeyKAW());
      rateCurrency = &rateCopy.GetCurrency();
    }
  } else {
    rateCopy = line->GetAnsatzValue();
    rateValue = rateCopy.GetValue();
    rateCurrency = &rateCopy.GetCurrency();
  }
  if (rateValue.IsEmpty()) return ZRExtendedNumber();

  ZRLVLeistungsItem* item = nullptr;
  ZRLV* lv = nullptr;
  // A plain line in its parent's node without a position of its own answers
  // the position its parent answers for every such child (see LineLookups).
  const bool alike = lookups && parts && &typeid(*line) == &typeid(ZRLVKostenAnsatzItem) && !line->GetPositionRef();
  const ZRNode* parentNode = alike ? line->ZRNode::GetParent() : nullptr;
  if (alike && lookups->node == parentNode) {
    item = lookups->position;
    lv = lookups->lv;
  } else {
    item = line->GetPosition();
    lv = item ? item->GetLv(0) : line->GetLv(0);
    // A line without position asks its own references for the LV: not kept.
    if (alike && item) {
      lookups->node = parentNode;
      lookups->position = item;
      lookups->lv = lv;
    }
  }
  theCurrencyConversionManager.ActualizeKAWDictionary(lv, nullptr, 1);
  // ConvertToKAW of the rate (its value is not empty), without a currency number made for it.
  LineLookups::Currency* kept = lookups ? lookups->Find(*rateCurrency) : nullptr;
  double rateToKAW;
  if (kept && kept->rateKnown && kept->stamp == korvel::currency::ChangeStamp()) {
    rateToKAW = kept->rate;
  } else {
    rateToKAW = theCurrencyConversionManager.GetRateToKAW(*rateCurrency);
    if (kept) {
      kept->rate = rateToKAW;
      kept->stamp = korvel::currency::ChangeStamp();
      kept->rateKnown = true;
    }
  }
  const ZRNumber rateKAW = ZRCurrencyConversionManager::ValueToKAW(rateValue, rateToKAW);

  bool faktorHasFormula = false;
  ZRNumber f = line->GetFaktorValue(faktorHasFormula);
  // The service item's award factor for the cost type, else the line's own.
  ZRNumber a;
  ZRKostenart* k = line->GetKostenArt();
  if (item && k && item->IsLVItemPosItem()) {
    a = static_cast<ZRLVPosItem*>(item)->GetVergabeFaktorAngebot(k);
  } else {
    a = ZRNumber(line->GetVergabeFaktorAngebot());
  }
  const unsigned char t = line->GetFaktorType();
  if (faktorHasFormula && f.IsEmpty()) return ZRExtendedNumber();
  if (f.IsEmpty()) f = ZRNumber(1);
  if (a.IsEmpty()) a = ZRNumber(1);

  ZRNumber r = Product(q, rateKAW);
  if (t == ZRLVKostenAnsatzItem::FAKTOR_F) {
    r = Product(r, f);
  } else {
    if (f.IsZero()) return ZRExtendedNumber(ZRNumber(0));
    r = Quotient(r, f);
  }
  const ZRNumber w = Product(r, a);

  if (perCurrency != 0) {
    ZRNumber v = Product(q, rateValue);
    v = t == ZRLVKostenAnsatzItem::FAKTOR_F ? Product(v, f) : Quotient(v, f);
    v = Product(v, a);
    if (v.IsEmpty()) v = ZRNumber(0);
    const ZRString& code = *rateCurrency;
    // Six entries under two currency texts: each text is interned once.
    int ci;
    if (kept && kept->index >= 0) {
      ci = kept->index;
    } else {
      ci = ZRLVKostenartKey::InternCurrency(code);
      if (kept) kept->index = ci;
    }
    if (parts) lineKey.emplace(parts->Key());
    else lineKey.emplace(line, ZRString());
    ZRKostenart* p = lineKey->GetParent();
    auto key = [](ZRKostenart* parent, ZRKostenart* type, int currency) {
      return ZRLVKostenartKey::WithCurrencyIndex(parent, type, currency);
    };
    if (d && lv && lv->HaveToCalculateValuesForITL() && !(hasChilds < 0 ? line->HasChilds() : hasChilds) && k) {
      if (ZRDistribution* dist = line->GetDistribution(DistributionKind(k), 255)) {
        Spread(*d, key(nullptr, nullptr, ci), v, *dist);
        Spread(*d, key(nullptr, k, ci), v, *dist);
      }
    }
    // The diagnostic state is one for the process: its place is asked once.
    static const korvel::calcdiag::State& diagnostics = korvel::calcdiag::Get();
    const bool trace = diagnostics.problem;
    int ui = -1;
    if (RunScopeCalculationsWert* run = lv && !trace ? RunScopeCalculationsWert::Of(lv) : nullptr) {
      // A run asks the currency-type text of each currency once.
      if (kept && kept->typeRun == run) {
        ui = kept->typeIndex;
      } else {
        ui = run->TypeCurrencyIndex(ci, code);
        if (kept) {
          kept->typeRun = run;
          kept->typeIndex = ui;
        }
      }
    } else {
      if (trace) (void)theCurrencyConversionManager.GetLoFrCurrencyTyp(kTraceOpen, 0, nullptr);
      const ZRString u = theCurrencyConversionManager.GetLoFrCurrencyTyp(code, 1, nullptr);
      if (trace) korvel::calcdiag::AppendTrace(theCurrencyConversionManager.GetLoFrCurrencyTyp(kTraceClose, 0, nullptr));
      ui = ZRLVKostenartKey::InternCurrency(u);
    }
    // The keys without parent and cost type come first in the map, one per
    // currency and currency type of the position's lines.
    constexpr int kProbe = 6;
    if (k && p && ci != ui) {
      // Six different keys, each added to once: they are entered in
      // ascending order, (none, none), (none, k), (p, none), the two
      // currencies of each side by side, so every key is searched behind
      // the one before and the second currency of a pair lies a few pairs
      // behind the first. Each key still gets the one addition it got.
      const int* order = ZRLVKostenartKey::OrderData();
      const bool rateFirst = order[ci] < order[ui];
      const int c1 = rateFirst ? ci : ui, c2 = rateFirst ? ui : ci;
      const ZRExtendedNumber n1(rateFirst ? v : w), n2(rateFirst ? w : v);
      constexpr int kNear = 4;
      int lower = AddFrom(c, 0, key(nullptr, nullptr, c1), n1, kProbe, places);
      lower = AddFrom(c, lower, key(nullptr, nullptr, c2), n2, kProbe, places);
      lower = AddFrom(c, lower, key(nullptr, k, c1), n1, 0, places);
      lower = AddFrom(c, lower, key(nullptr, k, c2), n2, kNear, places);
      lower = AddFrom(c, lower, key(p, nullptr, c1), n1, 0, places);
      AddFrom(c, lower, key(p, nullptr, c2), n2, kNear, places);
    } else {
      // Without a cost type or a parent two of a currency's keys may be one
      // key: each is searched in full, in the order of the additions.
      AddFrom(c, 0, key(nullptr, nullptr, ci), ZRExtendedNumber(v), kProbe, places);
      AddFrom(c, 0, key(nullptr, k, ci), ZRExtendedNumber(v), 0, places);
      AddFrom(c, 0, key(p, nullptr, ci), ZRExtendedNumber(v), 0, places);
      AddFrom(c, 0, key(nullptr, nullptr, ui), ZRExtendedNumber(w), kProbe, places);
      AddFrom(c, 0, key(nullptr, k, ui), ZRExtendedNumber(w), 0, places);
      AddFrom(c, 0, key(p, nullptr, ui), ZRExtendedNumber(w), 0, places);
    }
    if (trace && code.IsEmpty()) {
      // The cost type's text goes in as an argument only, never as the format.
      ZRString line2;
      line2.Format("\r\n TRW-Code leer in Kostenansatz mit KAS: %s", k ? k->GetKas().c_str() : "???");
      korvel::calcdiag::AppendTrace(line2);
    }
  }
  ZRExtendedNumber result(w);
  result.SetStatus(ZRStatusDefault);
  return result;
}

namespace {

using korvel::calcline::KeyParts;
using korvel::calcline::LineLookups;

// The indexes ZRLVKostenartKey::InternCurrency handed out for the few texts
// the walks meet (per thread): an index stays its text's for the life of the
// process, and a walk over a position would ask again for each.
struct InternedText {
  std::size_t length;
  char text[8];
  int index;
};
constexpr int kInternedTexts = 8;
[[gnu::tls_model("initial-exec")]] thread_local InternedText t_interned[kInternedTexts];
[[gnu::tls_model("initial-exec")]] thread_local int t_internedCount;

// The currency entries the walks of the pass open now share (per thread),
// and the number of that pass (0: none kept). Zero when the thread starts.
struct PassCurrencies {
  std::uint64_t pass;
  LineLookups::Currencies table;
};
[[gnu::tls_model("initial-exec")]] thread_local PassCurrencies t_passCurrencies;

// The award factors the walks of the pass open now share (per thread): those
// of the plain positions of one LV, under the LV's choice of cumulative
// factors (pass 0: none kept). Initialised as a constant, so no access asks
// whether the thread has initialised it yet.
struct PassAwards {
  std::uint64_t pass = 0;
  const ZRLV* lv = nullptr;
  bool cumulative = false;
  LineLookups::Award entries[LineLookups::kAwards] = {};
};
[[gnu::tls_model("initial-exec")]] constinit thread_local PassAwards t_passAwards;

// The entries the walks of the open pass share for the award factors of
// item, null where its factors are its own. A position of exactly the plain
// kind without a priced item held for it answers the factor its LV answers
// per cost type, cumulative or not as the LV chooses: the same for every
// such position of the LV, and nothing a pass does changes an LV's factors
// or that choice. The entries are emptied for another pass, LV or choice.
LineLookups::Award* PassAwardsFor(ZRLVLeistungsItem* item) {
  const std::uint64_t pass = korvel::runpass::Current();
  if (pass == 0 || typeid(*item) != typeid(ZRLVPosition)) return nullptr;
  const auto* position = static_cast<const ZRLVPosition*>(item);
  if (position->GetTempRefPos()) return nullptr;
  ZRLV* const lv = position->GetLv();
  if (!lv) return nullptr;
  const bool cumulative = lv->GetBerechnungNFOption() != 0;
  PassAwards& shared = t_passAwards;
  if (shared.pass != pass || shared.lv != lv || shared.cumulative != cumulative) {
    shared.pass = pass;
    shared.lv = lv;
    shared.cumulative = cumulative;
    for (LineLookups::Award& kept : shared.entries) kept.kostenart = nullptr;
  }
  return shared.entries;
}

// ZRLVKostenartKey::InternCurrency of a text.
int InternedIndex(const std::string& code) {
  InternedText* const entries = t_interned;
  int& count = t_internedCount;
  const std::size_t n = code.size();
  if (n > sizeof(InternedText::text)) return ZRLVKostenartKey::InternCurrency(code);
  for (int i = 0; i < count; ++i)
    if (entries[i].length == n && (n == 0 || std::memcmp(entries[i].text, code.data(), n) == 0)) return entries[i].index;
  const int index = ZRLVKostenartKey::InternCurrency(code);
  if (count < kInternedTexts) {
    InternedText& e = entries[count++];
    e.length = n;
    if (n > 0) std::memcpy(e.text, code.data(), n);
    e.index = index;
  }
  return index;
}

// The keys of the six additions per currency of a line with cost type k and
// parent p (see ValueOf), the currencies in their order.
[[gnu::always_inline]] inline std::array<ZRLVKostenartKey, 6> SixKeys(ZRKostenart* k, ZRKostenart* p, int c1, int c2) {
  return {ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, c1), ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, c2),
          ZRLVKostenartKey::WithCurrencyIndex(nullptr, k, c1),       ZRLVKostenartKey::WithCurrencyIndex(nullptr, k, c2),
          ZRLVKostenartKey::WithCurrencyIndex(p, nullptr, c1),       ZRLVKostenartKey::WithCurrencyIndex(p, nullptr, c2)};
}

}  // namespace

namespace {

using RunScopeCalculationsWert = ZRLVCalculations::RunScope;

// What the leaf lines of a node the walk meets anew share (see
// LineLookups::leafNode); false, with nothing kept for the node, for lines
// without position.
[[gnu::noinline]] bool EnterLeafNode(ZRLVKostenAnsatzItem* line, const ZRNode* parentNode, ZRLVDistributionMap* d,
                                     LineLookups& lookups) {
  // The position and LV the lines of the parent's node answer (see ValueOf).
  ZRLVLeistungsItem* item = nullptr;
  ZRLV* lv = nullptr;
  if (lookups.node == parentNode) {
    item = lookups.position;
    lv = lookups.lv;
  } else {
    item = line->ZRLVKostenAnsatzItem::GetPosition();
    if (!item) return false;
    lv = item->GetLv(0);
    lookups.node = parentNode;
    lookups.position = item;
    lookups.lv = lv;
    // Refreshing the rates for an LV changes nothing: asked once per LV the
    // lines answer, not per line.
    theCurrencyConversionManager.ActualizeKAWDictionary(lv, nullptr, 1);
  }
  static const korvel::calcdiag::State& diagnostics = korvel::calcdiag::Get();
  RunScopeCalculationsWert* run = lv && !diagnostics.problem ? RunScopeCalculationsWert::Of(lv) : nullptr;
  if (run && d && lv->HaveToCalculateValuesForITL()) run = nullptr;
  if (run && lookups.awardItem != item) {
    lookups.awardItem = item;
    lookups.awardItemIsPosItem = item->IsLVItemPosItem() != 0;
    if (LineLookups::Award* shared = PassAwardsFor(item)) {
      lookups.awards = shared;
    } else {
      lookups.awards = lookups.ownAwards;
      for (LineLookups::Award& kept : lookups.ownAwards) kept.kostenart = nullptr;
    }
  }
  if (run && !lookups.awardItemIsPosItem) run = nullptr;
  lookups.leafNode = parentNode;
  lookups.leafRun = run;
  lookups.leafStamp = korvel::currency::ChangeStamp();
  return true;
}

// The rate into KAW of a currency entry first met in the walk or since the
// currencies changed.
[[gnu::noinline]] double KnowRate(LineLookups::Currency& kept, const ZRString& code, unsigned long stamp) {
  kept.rate = theCurrencyConversionManager.GetRateToKAW(code);
  kept.stamp = stamp;
  kept.rateKnown = true;
  return kept.rate;
}

// The award factor of the walk's item for a cost type first met in the walk.
[[gnu::noinline]] ZRNumber KnowAward(LineLookups::Award& award, const LineLookups& lookups, ZRKostenart* k) {
  award.factor =
      static_cast<ZRLVPosItem*>(const_cast<ZRLVLeistungsItem*>(lookups.awardItem))->GetVergabeFaktorAngebot(k);
  award.kostenart = k;
  return award.factor;
}

// The interned indexes of a currency entry's text and of its currency-type
// text, asked in ValueOf's order: the rate's text, the empty one of the
// line's key, the currency type's.
[[gnu::noinline]] void KnowIndexes(LineLookups::Currency& kept, const ZRString& code, RunScopeCalculationsWert* run) {
  if (kept.index < 0) kept.index = InternedIndex(code);
  (void)ZRLVKostenartKey::EmptyCurrencyIndex();
  if (kept.typeRun != run) {
    kept.typeIndex = run->TypeCurrencyIndex(kept.index, code);
    kept.typeRun = run;
  }
}

// The seven additions of a leaf line whose value enters the costs (see
// PlainLeafStep) made at the places at, which lie within their maps: the
// per-currency pairs are written in place (the maps are the caller's to
// change), and the pairs found empty and the additions made counted.
[[gnu::always_inline]] inline void AddAtPlaces(const std::uint8_t* at, ZRLVKostenAnsatzItem* line, const ZRNumber& v1,
                                               const ZRNumber& v2, const ZRNumber& stored, ZRLVCostMap& c,
                                               ZRLVCostMap& costs, Places* places) {
  ZRLVCostMap::Pair* const into = const_cast<ZRLVCostMap::Pair*>(c.GetPairs().GetData());
  std::size_t& filled = places->filledPerCurrency;
  FillInto(into[at[0]].value, v1, filled, places);
  FillInto(into[at[1]].value, v2, filled, places);
  FillInto(into[at[2]].value, v1, filled, places);
  FillInto(into[at[3]].value, v2, filled, places);
  FillInto(into[at[4]].value, v1, filled, places);
  FillInto(into[at[5]].value, v2, filled, places);
  StoreLeafWert(line, stored);
  FillInto(const_cast<ZRLVCostMap::Pair*>(costs.GetPairs().GetData())[at[6]].value, stored, places->filledCosts,
           places);
  places->next += 7;
  places->inPlace += 7;
}

// The places of the seven additions of a leaf line with cost type k and
// parent p (see PlainLeafStep) where the pairs of their keys are, each
// looked for from its place of the walk before on, pair by pair, while
// equal order words tell equal keys: the walk that made the maps noted each
// place before the keys it inserted in front of it later, so the walk after
// it finds most keys a few pairs behind their places. A key inserted in
// front of one of the line's keys lies in front of every greater one as
// well: each of the six per-currency keys is looked for from as far behind
// its place as the one before it was found, and behind that one. Answers
// true with the places found written over those kept, false with nothing
// changed when a place is none or a key is not found among the pairs a
// place can name (it moved back or is new: the search finds it). A key has
// one pair, so the pair found is the one the search would find.
[[gnu::always_inline]] inline bool FollowPlaces(std::uint8_t* at, ZRKostenart* k, ZRKostenart* p, int c1, int c2,
                                                const ZRLVKostenartKey& lineKey, const ZRLVCostMap& c,
                                                const ZRLVCostMap& costs) {
  const std::array<ZRLVKostenartKey, 6> key = SixKeys(k, p, c1, c2);
  const ZRLVCostMap::Pair* const pairs = c.GetPairs().GetData();
  const int count = c.GetCount();
  const int end = count < Places::kNone ? count : Places::kNone;
  std::uint8_t found[7];
  int from = 0;
  int moved = 0;
  // Unrolled: each key is then made where it is looked for, without an array of keys.
#pragma GCC unroll 6
  for (int j = 0; j < 6; ++j) {
    if (at[j] == Places::kNone) return false;
    int i = at[j] + moved > from ? at[j] + moved : from;
    while (i < end && !key[j].SameOrderWord(pairs[i].key)) ++i;
    if (i >= end) return false;
    found[j] = static_cast<std::uint8_t>(i);
    moved = i - at[j];
    from = i + 1;
  }
  const ZRLVCostMap::Pair* const costPairs = costs.GetPairs().GetData();
  const int costCount = costs.GetCount();
  const int costEnd = costCount < Places::kNone ? costCount : Places::kNone;
  int i = at[6];
  while (i < costEnd && !lineKey.SameOrderWord(costPairs[i].key)) ++i;
  if (i >= costEnd) return false;
  found[6] = static_cast<std::uint8_t>(i);
  std::memcpy(at, found, sizeof found);
  return true;
}

// The seven additions of a leaf line whose value enters the costs, for a
// line the in-place check missed in a walk with places kept: made at the
// places FollowPlaces finds (answering true), else nothing changed. Off the
// line's road, and never asked by the walk that makes the maps.
[[gnu::noinline]] bool FollowAndAdd(ZRLVKostenAnsatzItem* line, ZRKostenart* k, ZRKostenart* p, int c1, int c2,
                                    const ZRNumber v1, const ZRNumber v2, const ZRNumber stored,
                                    const ZRLVKostenartKey& lineKey, ZRLVCostMap& c, ZRLVCostMap& costs,
                                    Places* places) {
  std::uint8_t* const at = places->kept + places->next;
  if (!FollowPlaces(at, k, p, c1, c2, lineKey, c, costs)) return false;
  AddAtPlaces(at, line, v1, v2, stored, c, costs, places);
  return true;
}

// ValueOf's six additions of a leaf line with cost type k and parent p
// (see there) and EnterCost's, each searched behind the one before (and
// first at its place of the walk before).
[[gnu::noinline]] void AddOneByOne(ZRLVKostenAnsatzItem* line, ZRKostenart* k, ZRKostenart* p, int c1, int c2,
                                   const ZRNumber v1, const ZRNumber v2, const ZRNumber stored, bool enters,
                                   const ZRLVKostenartKey& lineKey, ZRLVCostMap& c, ZRLVCostMap& costs,
                                   Places* places) {
  const ZRExtendedNumber n1(v1), n2(v2);
  ZRExtendedNumber entered;
  if (enters && !stored.IsEmpty()) entered = stored;
  constexpr int kProbe = 6;
  constexpr int kNear = 4;
  const std::array<ZRLVKostenartKey, 6> key = SixKeys(k, p, c1, c2);
  int lower = AddFrom(c, 0, key[0], n1, kProbe, places);
  lower = AddFrom(c, lower, key[1], n2, kProbe, places);
  lower = AddFrom(c, lower, key[2], n1, 0, places);
  lower = AddFrom(c, lower, key[3], n2, kNear, places);
  lower = AddFrom(c, lower, key[4], n1, 0, places);
  AddFrom(c, lower, key[5], n2, kNear, places);
  StoreLeafWert(line, stored);
  if (enters && stored.IsEmpty()) entered = line->ZRLVKostenAnsatzItem::GetWert();
  AddFrom(costs, 0, lineKey, entered, 0, places);
}

}  // namespace

korvel::calcline::LineLookups::LineLookups() {
  own.count = 0;
  const std::uint64_t pass = korvel::runpass::Current();
  if (pass == 0) return;
  PassCurrencies& shared = t_passCurrencies;
  if (shared.pass != pass) {
    shared.pass = pass;
    shared.table.count = 0;
  }
  currencies = &shared.table;
}

namespace {

// ValuePlainLeaf's step, made a part of each of its two callers.
[[gnu::always_inline]] inline bool PlainLeafStep(ZRLVKostenAnsatzItem* line, const ZRLVKostenAnsatzItem::LeafValues& own,
                                                 const ZRNode* parentNode, const KeyParts& parts, ZRLVCostMap& c,
                                                 ZRLVDistributionMap* d, ZRLVCostMap& costs, int selector,
                                                 Places* places, LineLookups& lookups) {
  // Every check comes before the first change, in ValueOf's order where a
  // check asks more than the line. What is asked once per node, walk or
  // currency is asked off the line's own road.
  // The line's numbers are finite (see GetLeafValues).
  if (line->GetPositionRef()) return false;
  if (lookups.leafNode != parentNode && !EnterLeafNode(line, parentNode, d, lookups)) return false;
  RunScopeCalculationsWert* const run = static_cast<RunScopeCalculationsWert*>(lookups.leafRun);
  ZRKostenart* const p = parts.parent;
  if (!run || !p) return false;
  LineLookups::Currency* kept = lookups.Find(*own.currency);
  if (!kept) return false;
  const ZRNumber f = own.faktor;
  const unsigned char t = own.faktorType;
  if (t != ZRLVKostenAnsatzItem::FAKTOR_F && f.IsZero()) return false;

  const double rateToKAW = kept->rateKnown && kept->stamp == lookups.leafStamp
                               ? kept->rate
                               : KnowRate(*kept, *own.currency, lookups.leafStamp);
  const ZRNumber q = own.quantity;
  // ZRCurrencyConversionManager::ValueToKAW of the rate (not empty).
  const ZRNumber rateKAW = rateToKAW == 1.0 ? own.rate : ZRNumber(own.rate.GetRawValue() * rateToKAW);
  // The item's award factor for the cost type, asked once per cost type.
  ZRKostenart* const k = own.kostenart;
  LineLookups::Award& award = lookups.awards[k->GetCreationNumber() % LineLookups::kAwards];
  ZRNumber a = award.kostenart == k ? award.factor : KnowAward(award, lookups, k);
  if (a.IsEmpty()) a = ZRNumber(1);
  const bool byFactor = t == ZRLVKostenAnsatzItem::FAKTOR_F;
  // With the rate 1 the KAW value takes the very steps of the value: it is
  // the value (before an empty one becomes 0), made once.
  ZRNumber w;
  if (rateToKAW != 1.0) {
    ZRNumber r = Product(q, rateKAW);
    r = byFactor ? Product(r, f) : Quotient(r, f);
    w = Product(r, a);
  }
  ZRNumber v = Product(q, own.rate);
  v = byFactor ? Product(v, f) : Quotient(v, f);
  v = Product(v, a);
  if (rateToKAW == 1.0) w = v;
  if (v.IsEmpty()) v = ZRNumber(0);
  if (kept->index < 0 || kept->typeRun != run) KnowIndexes(*kept, *own.currency, run);
  const int ci = kept->index;
  const int ui = kept->typeIndex;
  const ZRLVKostenartKey lineKey = parts.Key();
  if (ci == ui) return false;

  // ValueOf's six additions of a line with cost type and parent (see
  // there), then EnterCost's.
  const int* order = ZRLVKostenartKey::OrderData();
  const bool rateFirst = order[ci] < order[ui];
  const int c1 = rateFirst ? ci : ui, c2 = rateFirst ? ui : ci;
  // By value, as the helpers below take them: no place of a number is handed out.
  const ZRNumber v1 = rateFirst ? v : w;
  const ZRNumber v2 = rateFirst ? w : v;
  // The value kept times the ATF 1 (the line has no rare part) is the value
  // itself, which the line answers again.
  const ZRNumber stored = w.IsEmpty() ? ZRNumber() : w;
  const bool enters = selector != 1 && selector != 2;

  // A run mostly finds every key at its place of the walk before: the
  // seven places are checked as each addition would check its own (each
  // behind the one before in its map), and the additions made there. A
  // line whose value enters the costs adds no empty number anywhere (the
  // per-currency value is never empty, and the KAW one is the value).
  // While every cost type has a number of its own, keys with equal order
  // words are equal keys: only the words are compared.
  if (places && places->next + 7 <= places->keptCount && enters && !stored.IsEmpty()) {
    const std::uint8_t* at = places->kept + places->next;
    const ZRLVCostMap::Pair* pairs = c.GetPairs().GetData();
    const ZRLVCostMap::Pair* costPairs = costs.GetPairs().GetData();
    const int count = c.GetCount();
    bool found = at[0] < at[1] && at[1] < at[2] && at[2] < at[3] && at[3] < at[4] && at[4] < at[5] &&
                 at[5] < count && at[6] < costs.GetCount();
    const std::array<ZRLVKostenartKey, 6> key = SixKeys(k, p, c1, c2);
    if (found && ZRLVKostenartKey::OrderWordsDistinguish()) {
      found = key[0].SameOrderWord(pairs[at[0]].key) && key[1].SameOrderWord(pairs[at[1]].key) &&
              key[2].SameOrderWord(pairs[at[2]].key) && key[3].SameOrderWord(pairs[at[3]].key) &&
              key[4].SameOrderWord(pairs[at[4]].key) && key[5].SameOrderWord(pairs[at[5]].key) &&
              lineKey.SameOrderWord(costPairs[at[6]].key);
    } else if (found) {
      found = key[0] == pairs[at[0]].key && key[1] == pairs[at[1]].key && key[2] == pairs[at[2]].key &&
              key[3] == pairs[at[3]].key && key[4] == pairs[at[4]].key && key[5] == pairs[at[5]].key &&
              lineKey == costPairs[at[6]].key;
    }
    if (found) {
      // Every place lies within its map (checked above).
      AddAtPlaces(at, line, v1, v2, stored, c, costs, places);
      return true;
    }
    // The walk that made the maps noted each place before the keys it
    // inserted in front of it later: the keys are followed from there.
    if (ZRLVKostenartKey::OrderWordsDistinguish() &&
        FollowAndAdd(line, k, p, c1, c2, v1, v2, stored, lineKey, c, costs, places))
      return true;
  }
  AddOneByOne(line, k, p, c1, c2, v1, v2, stored, enters, lineKey, c, costs, places);
  return true;
}

}  // namespace

bool korvel::calcline::ValuePlainLeaf(ZRLVKostenAnsatzItem* line, const ZRLVKostenAnsatzItem::LeafValues& own,
                                      const ZRNode* parentNode, const KeyParts& parts, ZRLVCostMap& c,
                                      ZRLVDistributionMap* d, ZRLVCostMap& costs, int selector, Places* places,
                                      LineLookups& lookups) {
  return PlainLeafStep(line, own, parentNode, parts, c, d, costs, selector, places, lookups);
}

// Flattened: the step and its helpers are made a part of the loop.
[[gnu::flatten]] int korvel::calcline::ValuePlainLeaves(ZRNode* const* children, int from, int count,
                                                        const LeafNode& leaves) {
  const ZRNode* const node = leaves.node;
  KeyParts parts;
  for (int i = from; i < count; ++i) {
    ZRNode* const at = children[i];
    // A line is told by its type's address, as the walk tells it.
    if (!at || &typeid(*at) != &typeid(ZRLVKostenAnsatzItem)) return i;
    auto* const line = static_cast<ZRLVKostenAnsatzItem*>(at);
    if (line == leaves.root) return i;
    // The calls come before the line's values are read: read after them,
    // the values stay in registers instead of being kept across the calls.
    const ZRPtrArray<ZRNode*>* below = line->ZRNode::GetChildArray();
    if ((below && below->GetSize() != 0) || line->ZRNode::GetParent() != node || line->ZRLVItem::GetGLDItem())
      return i;
    ZRLVKostenAnsatzItem::LeafValues own;
    if (!line->GetLeafValues(own)) return i;
    // The key parts the walk over the line would take.
    parts.parent = leaves.isLine ? leaves.kostenart : own.kostenart;
    parts.kostenart = leaves.isLine ? own.kostenart : nullptr;
    if (!PlainLeafStep(line, own, node, parts, *leaves.perCurrency, leaves.d, *leaves.costs, leaves.selector,
                       leaves.places, *leaves.lookups))
      return i;
  }
  return count;
}

void ZRLVCalculations::CalcCost(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem*, unsigned char, ZRLVCostMap& k,
                                ZRLVCostMap&, ZRLVDistributionMap* d1, ZRLVDistributionMap*, ZRLV* lv, int selector) {
  if (!line) return;
  korvel::calcline::EnterCost(line, ZRLVKostenartKey(line, ZRString()), k, d1, lv, selector, -1);
}

void korvel::calcline::EnterCost(ZRLVKostenAnsatzItem* line, const ZRLVKostenartKey& key, ZRLVCostMap& k,
                                 ZRLVDistributionMap* d1, ZRLV* lv, int selector, int hasChilds, Places* places) {
  ZRExtendedNumber v;
  if (selector != 1 && selector != 2) v = line->GetWert();
  // AddValue by the search in place.
  AddFrom(k, 0, key, v, 0, places);
  if (!d1 || !lv || !lv->HaveToCalculateValuesForITL() || (hasChilds < 0 ? line->HasChilds() : hasChilds)) return;
  // A line without cost type and key parent asks for the working days: no
  // missing cost type is asked.
  const ZRKostenart* kind = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
  if (ZRDistribution* dist = line->GetDistribution(DistributionKind(kind), 255)) Spread(*d1, key, v, *dist);
}

bool korvel::calcline::KeepsBaseLineSteps(const ZRLVCalculations* calcs) {
  if (!calcs) return false;
  const std::type_info* type = &typeid(*calcs);
  return type == &typeid(ZRAngebotLVCalculations) || type == &typeid(ZRLVCalculations) ||
         type == &typeid(ZRGemeinkostenLVCalculations) || type == &typeid(ZRVorwertLVCalculations) ||
         type == &typeid(ZRNULVCalculations);
}

// ---- the order kind -----------------------------------------------------------------------------

ZRExtendedNumber ZRAuftragsLVCalculations::CalcWert(ZRLVKostenAnsatzItem* line, unsigned char, ZRLVCostMap&,
                                                    ZRLVDistributionMap*, int) {
  if (!line || line->IsNuPosRef()) return ZRExtendedNumber();
  const ZRNumber q = line->CalcGewichteteMenge(line);
  if (q.IsEmpty()) return ZRExtendedNumber();
  const ZRCurrencyNumber rate = line->GetAnsatzValue();
  if (rate.GetValue().IsEmpty()) return ZRExtendedNumber();
  ZRLVLeistungsItem* item = line->GetPosition();
  theCurrencyConversionManager.ActualizeKAWDictionary(item ? item->GetLv(0) : line->GetLv(0), nullptr, 1);
  const ZRNumber rateKAW = theCurrencyConversionManager.ConvertToKAW(rate).GetValue();
  bool faktorHasFormula = false;
  ZRNumber f = line->GetFaktorValue(faktorHasFormula);
  if (faktorHasFormula && f.IsEmpty()) return ZRExtendedNumber();
  if (f.IsEmpty()) f = ZRNumber(1);
  ZRNumber r = q * rateKAW;
  // The weighted quantity has divided by a performance factor already.
  if (line->GetFaktorType() == ZRLVKostenAnsatzItem::FAKTOR_F) r = r * f;
  ZRNumber a(line->GetVergabeFaktorAngebot());
  if (a.IsEmpty()) a = ZRNumber(1);
  ZRExtendedNumber result(r * a);
  result.SetStatus(ZRStatusDefault);
  return result;
}

namespace {

// Whether the item (or the position of an internal position) belongs to a
// supplement that is not settled yet.
ZRLVNachtragItem* OpenSupplement(ZRLVLeistungsItem* item) {
  if (item && item->IsLVItemInternPosition()) item = static_cast<ZRLVInternPosition*>(item)->GetPosition();
  ZRLVNachtragItem* n = item ? item->GetNachtragItem() : nullptr;
  return n && n->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED ? n : nullptr;
}

}  // namespace

void ZRAuftragsLVCalculations::CalcCost(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem* item, unsigned char qt,
                                        ZRLVCostMap& k, ZRLVCostMap& c, ZRLVDistributionMap* d1,
                                        ZRLVDistributionMap* d2, ZRLV* lv, int s) {
  if (!line || line->IsNuPosRef()) return;
  auto& ccm = theCurrencyConversionManager;
  // The selector: SIV calculations take the limit values, else the mode decides.
  bool byMode = true;
  if (lv && lv->IsCalculationForSIV()) {
    ZRProjekt* project = lv->GetProject();
    if (project && project->GetTypeFlag() == 2 && (lv->GetSIVCalcParam() & 0x1)) s = 2;
    if (ZRLVSpur* spur = lv->GetWohinSpurPtr(line); spur && spur->GetWohinSCC()) {
      s = 2;
      byMode = false;
    }
  }
  if (byMode && lv && (s == 3 || s == 4 || s > 6)) {
    const int mode = lv->GetCalculationMode();
    if (mode == 0) s = 5;
    else if (mode == 1) s = 3;
  }

  ZRExtendedNumber v;
  ZRCurrencyNumber cv;
  auto fromValue = [&] {
    v = line->GetWert();
    cv = ccm.ConvertToCurrency(ZRNumber(v), line->GetAnsatz().GetCurrency());
  };
  auto fromCurrency = [&](const ZRCurrencyNumber& x) {
    cv = x;
    v = ZRExtendedNumber(ccm.ConvertToKAW(x).GetValue());
  };
  const ZRFormulaCurrencyNumber award = line->GetVergabe();
  const ZRFormulaCurrencyNumber limit = line->GetGrenzwertDerVergabe();
  const ZRCurrencyNumber awardValue(award.GetValue(), award.GetCurrency());
  const ZRCurrencyNumber limitValue(limit.GetValue(), limit.GetCurrency());
  ZRLVNachtragItem* open = OpenSupplement(item);
  switch (s) {
    case 0:
      if (open) return;
      fromValue();
      break;
    case 1:
      fromCurrency(awardValue);
      break;
    case 2:
      if (open) return;
      fromCurrency(limitValue);
      break;
    case 5:
      if (!limitValue.GetValue().IsEmpty()) fromCurrency(limitValue);
      else fromValue();
      break;
    case 6:
      if (!item) break;
      if (!limitValue.GetValue().IsEmpty()) {
        cv = limitValue;
        const ZRNumber f = item->GetLVVAFaktor();
        const ZRNumber kaw = ccm.ConvertToKAW(limitValue).GetValue();
        v = ZRExtendedNumber(f.IsEmpty() || kaw.IsEmpty() ? ZRNumber() : kaw * f);
      } else {
        fromValue();
      }
      break;
    default: {
      const bool hasAward = !awardValue.GetValue().IsEmpty();
      if (open && item && lv && !lv->IsNachtragKI() && (!hasAward || !open->GetOption(1))) return;
      if (hasAward) fromCurrency(awardValue);
      else if (!limitValue.GetValue().IsEmpty()) fromCurrency(limitValue);
      else fromValue();
      break;
    }
  }

  const ZRLVKostenartKey key(line, ZRString());
  const bool nq9 = qt != 9;
  if (nq9) k.AddValue(key, v);
  ZRDistribution* dist = nullptr;
  if (lv && lv->HaveToCalculateValuesForITL() && item) {
    const ZRKostenart* kind = key.GetKostenart() ? key.GetKostenart() : key.GetParent();
    dist = item->GetDistribution(DistributionKind(kind), qt);
    if (dist && d1) Spread(*d1, key, v, *dist);
  }
  const ZRString code = cv.GetCurrency();
  const ZRNumber x = cv.GetValue();
  ZRKostenart* kt = line->GetKostenArt();
  if (nq9) c.AddValue(ZRLVKostenartKey(nullptr, nullptr, code), ZRExtendedNumber(x));
  if (dist && d2) {
    Spread(*d2, ZRLVKostenartKey(nullptr, nullptr, code), x, *dist);
    Spread(*d2, ZRLVKostenartKey(nullptr, kt, code), x, *dist);
  }
  if (!nq9) return;
  c.AddValue(ZRLVKostenartKey(nullptr, kt, code), ZRExtendedNumber(x));
  c.AddValue(ZRLVKostenartKey(kt, nullptr, code), ZRExtendedNumber(x));
  const ZRString t = ccm.GetLoFrCurrencyTyp(code, 1, nullptr);
  c.AddValue(ZRLVKostenartKey(nullptr, nullptr, t), v);
  c.AddValue(ZRLVKostenartKey(nullptr, kt, t), v);
  c.AddValue(ZRLVKostenartKey(kt, nullptr, t), v);
}
