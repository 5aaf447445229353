// The computed values of a bidder: its total for its award unit (the LV
// root's value with conditions and extra costs), its conditions, extra
// costs, alternative sums and the five position counters.

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVTableDef.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUPosition.h"

namespace {

// The ids are listed in the order of the counter slots 0 to 4, so 17777 reads slot 2.
// GetPosCounter must keep to this assignment, because CalcPosCounter fills the slots by index and
// not by id.
enum : long { kCounterAll = 15593, kCounterNormal = 15594, kCounterPriced = 17777, kCounterComplete = 22040,
              kCounterWithdrawn = 22041 };

// Accepts a missing LV and an LV without an item tree, so callers need to test only the result.
ZRLVItem* BieterRootItem(ZRLV* lv) {
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

// A value of the calculation currency in the contract currency, rounded to 2 decimals.
ZRNumber BieterToVtw(const ZRNumber& value) {
  // An empty value stays empty, so "no price" does not turn into a price of zero on the way
  // through the conversion.
  if (value.IsEmpty()) return value;
  ZRNumber v =
      theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(value, theCurrencyConversionManager.GetBOKeyKAW()))
          .GetValue();
  // Rounded after the conversion, so the 2 decimals are those of the contract currency.
  v.Round(NK_PREIS);
  return v;
}

// Works on its own copy, so the number of the caller keeps its full precision.
ZRNumber BieterRounded(ZRNumber v) {
  v.Round(NK_PREIS);
  return v;
}

}  // namespace

// ---- total ---------------------------------------------------------------------------------

ZRExtendedNumber ZRVergabeBieter::GetGP(int index, unsigned char qt) {
  ZRExtendedNumber value;
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  ZRLV* lv = GetLV();
  if (!unit || !lv) return value;
  // Resolved before the lookups, since the root item is asked with a concrete quantity type.
  if (qt == 255) qt = lv->GetMengenTyp();
  if (ZRLVItem* root = BieterRootItem(lv)) {
    if (index == 1) value = ZRExtendedNumber(root->GetNuEP(1, qt, unit, this).GetValue());
    else value = root->GetNuGP(index, qt, unit, this);
  }
  // The root's value must be converted before the deductions below, because GetGeneralienSum
  // already answers these two indices in the contract currency. Both operands then have the same
  // currency.
  const bool contract = index == 0x1000 || index == 0x4000;
  if (contract) value = ZRExtendedNumber(BieterToVtw(value));
  if (!IsReal()) return value;
  // Index 0x4000 has the conditions deducted whatever the unit says, and the extra costs are never
  // added to it. With neither setting of the unit on, a converted root total of 1000, conditions
  // of 30 and extra costs of 50 give 1000 - 30 + 50 = 1020 for index 0x1000, but 970 for the same
  // total under 0x4000.
  if (!unit->IsEffPreisGeneralienUmlage() || index == 0x4000) {
    const ZRExtendedNumber conditions = GetGeneralienSum(index);
    if (!conditions.IsEmpty()) value -= conditions;
  }
  if (!unit->IsEffPreisZusatzkostenUmlage() && index != 0x4000) {
    // The extra costs in the currency of the value asked: converted only for
    // 0x1000; the total of index 1 adds them in the calculation currency.
    ZRNumber extra = m_zusatzkosten[0].GetValue();
    // Reads the sum that the last CalcZusatzkosten left behind; nothing is recomputed here, so
    // that pass has to come first.
    if (index == 0x1000) extra = BieterToVtw(extra);
    if (!extra.IsEmpty()) value += extra;
  }
  return value;
}

ZRExtendedCurrencyNumber ZRVergabeBieter::GetUmlageGP(int index, unsigned char qt) {
  // Converting an empty number yields the key of the calculation currency, so that even an empty
  // answer carries its label.
  const ZRString kaw = theCurrencyConversionManager.ConvertToKAW(ZRNumber()).GetCurrency();
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  ZRLV* lv = GetLV();
  ZRLVItem* root = unit && lv ? BieterRootItem(lv) : nullptr;
  if (!root) return ZRExtendedCurrencyNumber(ZRNumber(), kaw);
  // The plain root total, without deductions or additions. Unlike GetGP, this passes quantity type
  // 255 on as it is, so a caller resolves it beforehand, as CalcGeneralien does.
  return ZRExtendedCurrencyNumber(root->GetNuGP(index, qt, unit, this), kaw);
}

// ---- conditions --------------------------------------------------------------------------------

bool ZRVergabeBieter::CalcGeneralien(unsigned char qt) {
  ZRLV* lv = GetLV();
  // The cast also fails for a null item, which covers an LV without a tree or root in the same
  // test.
  if (!GetVergabeEinheit() || !lv || !dynamic_cast<ZRLVRoot*>(BieterRootItem(lv))) return false;
  if (qt == 255) qt = lv->GetMengenTyp();
  // The base comes from GetUmlageGP and not from GetGP: for a real bidder GetGP(0x4000) has the
  // conditions already deducted, so each run would build on the result of the one before.
  const ZRExtendedNumber base(GetUmlageGP(0x4000, qt).GetValue());
  std::vector<ZRLvNuGeneralie*> conditions;
  m_nuGeneralienAggr.GetAll(conditions);
  // Stores the value in the condition itself. GetGeneralienSum(int) and through it GetGP read
  // these values, so they are only as current as the last run of this method.
  for (ZRLvNuGeneralie* g : conditions) g->CalcValue(base);
  return true;
}

ZRExtendedNumber ZRVergabeBieter::GetGeneralienSum(int index) {
  std::vector<ZRLvNuGeneralie*> conditions;
  m_nuGeneralienAggr.GetAll(conditions);
  ZRNumber sum;
  for (ZRLvNuGeneralie* g : conditions)
    if (!g->GetValue().IsEmpty()) sum += g->GetValue();
  // The sum is converted and rounded once, not each condition. At a rate of 1, two conditions of
  // 0.004 give 0.008 and so 0.01, where rounding them singly would give 0.
  if (index == 0x1000 || index == 0x4000) sum = BieterToVtw(sum);
  return ZRExtendedNumber(sum);
}

ZRExtendedNumber ZRVergabeBieter::GetGeneralienSum(const ZRNumber& base) {
  std::vector<ZRLvNuGeneralie*> conditions;
  m_nuGeneralienAggr.GetAll(conditions);
  ZRNumber sum;
  for (ZRLvNuGeneralie* g : conditions) {
    // The percentage is multiplied as GetProzent delivers it, with no division by 100 here. Empty
    // products are left out, so the sum stays empty when no condition yields one.
    const ZRNumber product = g->GetProzent() * base;
    if (!product.IsEmpty()) sum += product;
  }
  return ZRExtendedNumber(sum);
}

// ---- extra costs and alternatives -----------------------------------------------------------

const ZRCurrencyNumber& ZRVergabeBieter::GetZusatzkosten(int index) {
  // The answer refers to the member itself, so its content changes with the next CalcZusatzkosten.
  if (index == 0x1000) return m_zusatzkosten[1];
  if (index == 0x4000) return m_zusatzkosten[2];
  return m_zusatzkosten[0];
}

bool ZRVergabeBieter::CalcZusatzkosten(ZRLVNUPosition* position, ZRPtrArray<ZRLVNUPosition*>& positions) {
  // Only the sums are kept, not the share of each position, so the change of one position cannot
  // be worked in.
  if (position) return false;
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  ZRNumber sums[3];
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  ZRLV* lv = GetLV();
  const unsigned char qt = lv ? lv->GetMengenTyp() : 0;
  for (int i = 0; i < positions.GetSize(); ++i) {
    ZRLVNUPosition* p = positions.GetAt(i);
    if (!p) continue;
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(p->GetParentItem());
    if (parent && parent->IsAlternativ()) continue;
    // Asked without unit and bidder, this is the position's own mark, so the same positions are
    // chosen for every bidder.
    if (p->GetNuKennzeichen(nullptr, nullptr, nullptr) != 7) continue;
    const ZRNumber v1 = p->GetNuGP(1, qt, unit, this);
    // Rounded per position, so the sum agrees with the rounded single totals: 10.004 twice gives
    // 20.00, not 20.01.
    const ZRNumber v2 = BieterRounded(p->GetNuGP(0x1000, qt, unit, this));
    const ZRNumber v3 = BieterRounded(p->GetNuGP(0x4000, qt, unit, this));
    if (!v1.IsEmpty()) sums[0] += v1;
    if (!v2.IsEmpty()) sums[1] += v2;
    if (!v3.IsEmpty()) sums[2] += v3;
  }
  // The sums are built in the calculation currency and replace the members only after the loop;
  // the two contract sums are converted once, as a whole.
  m_zusatzkosten[0] = ZRCurrencyNumber(sums[0], kaw);
  m_zusatzkosten[1] = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(sums[1], kaw));
  m_zusatzkosten[2] = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(sums[2], kaw));
  return true;
}

void ZRVergabeBieter::CalcAlternativSumme(ZRLVNUPosition* position, unsigned char qt,
                                          ZRPtrArray<ZRLVNUPosition*>& positions) {
  // Cleared before the early return, so a real bidder without a unit ends with empty sums instead
  // of those of an earlier run.
  m_alternativSumme = ZRExtendedNumber();
  m_alternativSummeVTW = ZRExtendedNumber();
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  const bool real = IsReal() != 0;
  if (real && !unit) return;
  if (qt == 255) {
    ZRLV* lv = GetLV();
    qt = lv ? lv->GetMengenTyp() : 0;
  }
  const int n = position ? 1 : positions.GetSize();
  for (int i = n - 1; i >= 0; --i) {
    ZRLVNUPosition* p = position ? position : positions.GetAt(i);
    if (!p || !p->IsAlternativ()) continue;
    // A real bidder needs mark 5 for its own unit and bidder; a computed one goes by the
    // position's own mark.
    if (p->GetNuKennzeichen(real ? unit : nullptr, real ? this : nullptr, nullptr) != 5) continue;
    // Effective unit price first, then the total, and both before GetNuGP reads the total for the
    // sums.
    p->CalcNuEPeffektiv(nullptr, qt, unit, this);
    p->CalcNuGP(nullptr, qt, unit, this);
    m_alternativSumme += p->GetNuGP(1, qt, unit, this);
    ZRNumber v = p->GetNuGP(0x4000, qt, unit, this);
    // Only the 0x4000 total takes the factors of the parents; the index 1 sum above goes without
    // them.
    v *= p->GetAllParentAAFs(unit, this);
    m_alternativSummeVTW += v;
  }
}

// ---- position counters ---------------------------------------------------------------------------

int ZRVergabeBieter::GetPosCounter(long id) {
  switch (id) {
    case kCounterAll: return m_posCounter[0];
    case kCounterNormal: return m_posCounter[1];
    case kCounterPriced: return m_posCounter[2];
    case kCounterComplete: return m_posCounter[3];
    case kCounterWithdrawn: return m_posCounter[4];
    default: return 0;
  }
}

// The row key plays no part. Zero counts are written too, so the text has five parts in every
// case, such as 12-10-8-0-1.
ZRString ZRVergabeBieter::GetPosCounterStr(std::uintptr_t /*rowKey*/) {
  std::string text;
  for (int i = 0; i < kPosCounters; ++i) {
    if (i > 0) text += '-';
    text += std::to_string(static_cast<unsigned>(m_posCounter[i]));
  }
  return ZRString(text);
}

void ZRVergabeBieter::CalcPosCounter(ZRLVNUPosition* position, ZRPtrArray<ZRLVNUPosition*>& positions) {
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  if (!unit) return;
  // Text positions are not counted, in the single update or in the full pass.
  if (position && position->IsLVItemTextPosition()) return;
  const bool full = position == nullptr;
  if (full) {
    // Sets, counts and the per-OZ map describe the same positions and have to be emptied together.
    for (int c = 0; c < kPosCounters; ++c) {
      m_posCounterSet[c].RemoveAll();
      m_posCounter[c] = 0;
    }
    m_posCounterOz6.clear();
  }
  ZRLV* lv = GetLV();
  const bool filtered = lv && lv->IsFiltered();
  // Counter 1 keeps per OZ how many of its positions carry mark 6.
  auto enter = [this](int c, ZRLVNUPosition* p, long mark) {
    m_posCounterSet[c].SetAt(p, mark);
    if (c == 1 && mark == 6) ++m_posCounterOz6[p->GetOrdnungsZahl()];
  };
  auto leave = [this](int c, ZRLVNUPosition* p) {
    // The mark stored on entry decides, not the present one, so the map loses exactly what enter
    // added. It has to be read before the key is removed.
    const long* mark = m_posCounterSet[c].FindValue(p);
    if (c == 1 && mark && *mark == 6) {
      auto it = m_posCounterOz6.find(p->GetOrdnungsZahl());
      if (it != m_posCounterOz6.end() && --it->second <= 0) m_posCounterOz6.erase(it);
    }
    m_posCounterSet[c].RemoveKey(p);
  };
  // A full pass visits the positions from the last to the first; it gathers
  // each counter's pairs and sorts them into the sets once at the end, since
  // inserting in that order would put nearly every pair at the front.
  std::vector<std::pair<ZRLVNUPosition*, long>> gathered[kPosCounters];
  // The positions counter 1 took with mark 6 so far (its last mark counts).
  std::unordered_set<ZRLVNUPosition*> gatheredMark6;
  const int n = full ? positions.GetSize() : 1;
  if (full)
    for (auto& list : gathered) list.reserve(static_cast<std::size_t>(n));
  // Going backwards decides which of several mark 6 positions of one OZ is counted in a full pass:
  // the last in the list.
  for (int i = n - 1; i >= 0; --i) {
    ZRLVNUPosition* p = full ? positions.GetAt(i) : position;
    if (!p || p->IsReLePos() || p->IsLVItemTextPosition()) continue;
    if (filtered && !p->IsInFilter()) continue;
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = p->GetVergabeAnsatz(unit, this, parent);
    // k0 is the position's own mark, k the one it has for this unit and bidder; the conditions
    // below combine both.
    const long k0 = p->GetNuKennzeichen(nullptr, nullptr, nullptr);
    const long k = p->GetNuKennzeichen(unit, this, approach);
    const bool ep = !p->GetNuEP(unit, this, approach).GetValue().IsEmpty();

    bool counts[kPosCounters];
    counts[0] = true;
    counts[1] = k0 == 0 || k0 == 1;
    if (counts[1] && k == 6) {
      // Another position of the same OZ already counted with mark 6.
      auto it = m_posCounterOz6.find(p->GetOrdnungsZahl());
      // A position must not be crowded out by itself, so its own earlier entry is deducted. If two
      // positions of one OZ have mark 6, the first one visited finds 0 others and counts, while
      // the second finds 1 and does not.
      int others = it == m_posCounterOz6.end() ? 0 : it->second;
      if (full) {
        if (gatheredMark6.count(p) != 0) --others;
      } else if (const long* own = m_posCounterSet[1].FindValue(p); own && *own == 6) {
        --others;
      }
      if (others > 0) counts[1] = false;
    }
    // Uses counts[1] after the OZ test, so a second mark 6 position is not priced by way of this
    // condition.
    bool priced = ((counts[1] && k != 3) || k0 == 8) && ep;
    if (!priced) priced = p->IsPauschaliert(unit, this) && !p->GetNuEPGesamt(unit, this).GetValue().IsEmpty();
    if (!priced) priced = (k0 == 4 && k == 4 && ep) || (k0 == 2 && k == 2 && ep);
    counts[2] = priced;
    counts[3] = (k0 == 4 && k == 4) || (k0 == 8 && ep) || (k0 == 2 && k == 2) ||
                (k0 == 7 && !p->GetNuEPGesamt(unit, this).GetValue().IsEmpty());
    counts[4] = k == 3;

    for (int c = 0; c < kPosCounters; ++c) {
      if (full) {
        if (!counts[c]) continue;
        gathered[c].emplace_back(p, k);
        if (c == 1) {
          if (k == 6) {
            gatheredMark6.insert(p);
            ++m_posCounterOz6[p->GetOrdnungsZahl()];
          } else if (!gatheredMark6.empty()) {
            gatheredMark6.erase(p);
          }
        }
        continue;
      }
      // The count moves only when membership changes, so repeating the call for an unchanged
      // position has no effect.
      const bool held = m_posCounterSet[c].Find(p) != 0;
      if (held && !counts[c]) {
        leave(c, p);
        --m_posCounter[c];
      } else if (!held && counts[c]) {
        enter(c, p, p->GetNuKennzeichen(unit, this, nullptr));
        ++m_posCounter[c];
      }
    }
  }
  if (full) {
    for (int c = 0; c < kPosCounters; ++c) {
      // Back in the order of the positions (mostly the key order already);
      // of a position listed twice the first pair is its last visit, whose
      // mark it keeps.
      auto& list = gathered[c];
      std::reverse(list.begin(), list.end());
      auto less = [](const auto& a, const auto& b) { return ZRKeyCompare(a.first, b.first) < 0; };
      // AppendPair adds at the end, so the pairs must already be in key order. The stable sort
      // keeps the latest visit of a repeated position in front, where the loop below picks it.
      if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
      for (std::size_t j = 0; j < list.size(); ++j) {
        if (j > 0 && ZRKeyCompare(list[j - 1].first, list[j].first) == 0) continue;
        m_posCounterSet[c].AppendPair(ZRAssoc<ZRLVNUPosition*, long>(list[j].first, list[j].second));
      }
      // Taken from the set and not from the list, so a position listed twice counts once.
      m_posCounter[c] = m_posCounterSet[c].GetCount();
    }
  }
}
