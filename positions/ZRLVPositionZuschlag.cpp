// Surcharge positions: which siblings a surcharge applies to, which
// surcharges apply to a position and how their factors combine, the base
// amount of a surcharge position, the texts that list them, the award-factor
// share of a position and the supplement sums per claim type.
//
// No list of surcharges is kept: every operation scans the children of the
// position's parent in child order.

#include <cmath>

#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"

namespace {

using ItemListPositionZuschlag = ZRPtrArray<ZRLVLeistungsItem*>;

// The siblings of an item in child order (the item included).
std::vector<ZRLVLeistungsItem*> Siblings(ZRLVItem* item) {
  std::vector<ZRLVLeistungsItem*> out;
  ZRLVItem* parent = item ? item->GetParentItem() : nullptr;
  if (!parent) return out;
  for (int i = 0; i < parent->GetNumChilds(); ++i)
    if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(parent->GetChildItemAt(i))) out.push_back(s);
  return out;
}

// A plain product: an empty operand gives an empty result.
ZRNumber TimesPositionZuschlag(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return a * b;
}

ZRNumber SharePositionZuschlag(const ZRNumber& percent) { return percent.IsEmpty() ? ZRNumber() : percent / ZRNumber(100); }

// The OZs of the items, joined by the separator.
ZRString OzList(const ItemListPositionZuschlag& list, const char* separator) {
  ZRString text;
  for (int i = 0; i < list.GetSize(); ++i) {
    if (i > 0) text += separator;
    text += list.GetAt(i)->GetOrdnungsZahl();
  }
  return text;
}

char Flag6(ZRLVLeistungsItem* item) {
  const int c = item->GetFlag(6);
  return c == 0 ? '0' : c == 1 ? '1' : static_cast<char>(c);
}

}  // namespace

ZRLVPosition* ZRLVPosition::GetZuschlagsPos() {
  bool after = false;
  for (ZRLVLeistungsItem* s : Siblings(this)) {
    if (s == this) {
      after = true;
      continue;
    }
    if (after && s->IsZuschlag()) return dynamic_cast<ZRLVPosition*>(s);
  }
  return nullptr;
}

void ZRLVPosition::SetZuschlagsPos(ZRLVPosition* surcharge) {
  PosArtsCache().Empty();
  SetFlag(6, surcharge ? 'E' : ' ');
}

int ZRLVPosition::GetZuBezuschlagende(ItemListPositionZuschlag& list, bool marked) {
  list.RemoveAll();
  if (!GetParentItem()) return 0;
  ZRLV* lv = GetLv();
  const bool filtered = lv && lv->IsFiltered();
  auto passes = [&](ZRLVLeistungsItem* s) { return !filtered || s->IsInFilter(); };
  std::vector<ZRLVLeistungsItem*> c;
  if (IsZuschlagTypeA() && !IsZuschlagTypeZ() && marked) {
    // Every preceding sibling but the run of A surcharges directly before this one.
    std::vector<ZRLVLeistungsItem*> run;
    for (ZRLVLeistungsItem* s : Siblings(this)) {
      if (s == this) break;
      if (s->IsZuschlagTypeA()) {
        if (passes(s)) run.push_back(s);
      } else if (!s->IsLVItemTextPosition()) {
        c.insert(c.end(), run.begin(), run.end());
        if (passes(s)) c.push_back(s);
        run.clear();
      }
    }
  } else {
    // The items of the wanted mark since the last surcharge run.
    bool afterSurcharge = false;
    for (ZRLVLeistungsItem* s : Siblings(this)) {
      if (s == this) break;
      if (s->IsZuschlag()) {
        afterSurcharge = true;
        continue;
      }
      if (afterSurcharge) {
        c.clear();
        afterSurcharge = false;
      }
      if (!s->IsLVItemTextPosition() && (s->IsZuBezuschlagen() != 0) == marked && passes(s)) c.push_back(s);
    }
  }
  for (ZRLVLeistungsItem* s : c) list.Add(s);
  return list.GetSize();
}

int ZRLVPosition::GetZuschlagsPos(ItemListPositionZuschlag& list, long mode, bool withFactor, ZRNumber* factor, int respectFilter) {
  list.RemoveAll();
  if (!GetParentItem()) return 0;
  ZRLV* lv = GetLv();
  const bool marked = IsZuBezuschlagen() != 0;
  const bool filtered = respectFilter && lv && lv->IsFiltered();
  const bool withShare = withFactor && factor;
  ZRNumber runStart;  // the factor when the current run of A surcharges began
  ZRLVLeistungsItem* prev = nullptr;
  bool zSeen = false, blockEnded = false, nonASeen = false, after = false;

  auto addZ = [&](ZRLVLeistungsItem* s) {
    list.Add(s);
    zSeen = true;
    if (withShare) *factor = SumIgnoringEmpty(*factor, SharePositionZuschlag(s->GetZuschlagsProzentsatz()));
  };
  // A runs apply to everything accumulated before the run; within a run
  // their shares do not compound.
  auto addA = [&](ZRLVLeistungsItem* s) {
    list.Add(s);
    if (!withShare) return;
    const ZRNumber p = SharePositionZuschlag(s->GetZuschlagsProzentsatz());
    if (prev && !prev->IsZuschlagTypeA()) {
      runStart = *factor;
      *factor = SumIgnoringEmpty(*factor, TimesPositionZuschlag(SumIgnoringEmpty(ZRNumber(1), *factor), p));
    } else {
      *factor = SumIgnoringEmpty(*factor, TimesPositionZuschlag(SumIgnoringEmpty(ZRNumber(1), runStart), p));
    }
  };

  for (ZRLVLeistungsItem* s : Siblings(this)) {
    if (!after) {
      prev = s;
      if (s == this) after = true;
      continue;
    }
    if (filtered && !s->IsInFilter()) continue;
    if (mode == 1) {
      if (s->IsZuschlagTypeZ()) {
        if (marked) addZ(s);
      } else if (!s->IsZuschlagTypeA() && zSeen) {
        break;
      }
    } else if (mode == 2) {
      if (!s->IsZuschlagTypeA()) {
        nonASeen = true;
      } else if (nonASeen || !IsZuschlagTypeA()) {
        addA(s);
      }
    } else {
      if (!s->IsZuschlag()) {
        if (zSeen) blockEnded = true;
      } else if (s->IsZuschlagTypeZ()) {
        if (marked && !blockEnded) addZ(s);
      } else {
        addA(s);
      }
    }
    prev = s;
  }
  return list.GetSize();
}

ZRNumber ZRLVPosition::GetZuschlagsGesamtFaktor(long mode, int respectFilter) {
  ItemListPositionZuschlag list;
  ZRNumber factor;
  GetZuschlagsPos(list, mode, true, &factor, respectFilter);
  return factor;
}

void ZRLVPosition::UpdateZuschlagsPos(MengenTyp qt, ZRGLDItem*) {
  if (!IsZuschlag() || !GetParentItem()) return;
  ItemListPositionZuschlag base;
  GetZuBezuschlagende(base, true);
  ZRLV* lv = GetLv();
  const bool counts = (lv && !lv->IsFiltered()) || IsInFilter() || IsInFilterForCalculation();
  if (base.GetSize() == 0 || !counts) {
    SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(), qt, " ");
    return;
  }
  const bool order = lv && lv->IsAuftragsLV();
  const int mask = order ? 1 : 0x31;
  const MengenTyp priceType = order ? qt : 0;
  ZRString key;
  GetKeyVTW(key);
  ZRCurrencyNumber sum(ZRNumber(), key);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  for (int i = 0; i < base.GetSize(); ++i) {
    ZRLVLeistungsItem* item = base.GetAt(i);
    if (calc && item->IsPartOfGesamtsummeKosten(calc, order, qt, mask, 1, 1, 0))
      calc->CalcCostWithChild(item, 1, qt, this, 1, 3, nullptr);
    if (qt == priceType && item->IsPartOfGesamtsummePreise(calc, order, priceType, 1, 1, 1, 0))
      sum = theCurrencyConversionManager.Add(sum, item->GetGesamtPreisVTW(1, priceType), 0);
  }
  if (qt != priceType) return;
  sum = theCurrencyConversionManager.ConvertToCurrency(sum, key);
  if (!sum.IsEmpty()) sum = theCurrencyConversionManager.RoundPreis(sum);
  SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(sum), qt, " ");
}

ZRString ZRLVPosition::GetZuschlagsPosOrdnungsZahl() {
  ZRString text;
  const ZRString flag(1, Flag6(this));
  ItemListPositionZuschlag list;
  bool listed = false;
  if (IsZuBezuschlagen()) {
    GetZuschlagsPos(list, 1, false, nullptr, 0);
    listed = true;
  } else if (IsZuschlag()) {
    GetZuBezuschlagende(list, true);
    listed = true;
  }
  if (listed) {
    if (list.GetSize() == 0) {
      text = "(" + flag + ")";
    } else {
      text = flag + " " + ZRString(1, Flag6(list.GetAt(0))) + ":";
      for (int i = 0; i < list.GetSize(); ++i) text += (i > 0 ? ", " : " ") + list.GetAt(i)->GetOrdnungsZahl();
    }
  }
  ItemListPositionZuschlag a;
  GetZuschlagsPos(a, 2, false, nullptr, 0);
  if (a.GetSize() > 0) {
    text += text.IsEmpty() ? "N " : "; ";
    text += ZRString(1, Flag6(a.GetAt(0))) + ":";
    for (int i = 0; i < a.GetSize(); ++i) text += (i > 0 ? ", " : " ") + a.GetAt(i)->GetOrdnungsZahl();
  }
  return text;
}

ZRString ZRLVPosition::GetZuschlagsPosOrdnungsZahlWithoutPreInfo() {
  ItemListPositionZuschlag list;
  if (IsZuBezuschlagen()) GetZuschlagsPos(list, 1, false, nullptr, 0);
  else if (IsZuschlag()) GetZuBezuschlagende(list, true);
  else return {};
  return OzList(list, ", ");
}

ZRNumber ZRLVPosition::GetAbweichungAAF(int, MengenTyp qt) {
  // Only the total's value counts: a plain position with the calc item its
  // factory makes reads it there in place (the status that item's getter
  // sets, and an empty total's bits, change no answer below).
  ZRNumber gp;
  ZRLVCalcItem* calc = &typeid(*this) == &typeid(ZRLVPosition) ? GetCalculation(-1) : nullptr;
  if (calc && &typeid(*calc) == &typeid(ZRLVCalcPosition))
    gp = calc->ZRLVCalcItem::GetGesamtPreis(1, qt);
  else
    gp = GetGesamtPreis(1, qt);
  ZRLV* lv = GetLv();
  ZRNumber f;
  if (lv) {
    if (lv->IsGLDActive()) {
      f = CalcFaktor(this, qt, 1);
    } else {
      // A plain position's factor is read in place: GetFaktor's copy keeps a
      // valid number only, and none counts as 1. A derived kind may answer
      // its factor itself.
      if (&typeid(*this) == &typeid(ZRLVPosition)) {
        const ZRFormulaNumber& factor = m_rare->faktor;
        f = factor.IsValid() ? ZRNumber(factor) : ZRNumber(1);
      } else {
        f = GetFaktor();
        if (f.IsEmpty()) f = ZRNumber(1);
      }
    }
  }
  ZRNumber x;
  if (!gp.IsEmpty() && !f.IsEmpty() && !f.IsZero()) {
    // Most positions have no factor: a factor of exactly 1 leaves a finite
    // total as it is, so the difference below is 0 (a total of 0 gives none
    // at all) and the answer empty either way.
    if (f.GetRawValue() == 1.0 && std::isfinite(gp.GetRawValue())) return {};
    x = gp / f;
  }
  ZRNumber d;
  if (!gp.IsEmpty() && !x.IsEmpty() && !gp.IsZero() && !x.IsZero()) d = gp - x;
  if (!d.IsEmpty() && d.IsZero()) return {};
  return d;
}

bool ZRLVPosition::HasNoDeviationsInPlace(MengenTyp qt) const {
  if (&typeid(*this) != &typeid(ZRLVPosition)) return false;
  // GetAbweichungEPFest: no fixed price, no deviation.
  if (!m_rare->einheitsPreisFixed.IsEmpty()) return false;
  // GetAbweichungAAF with the breakdown inactive: the factor as it reads it.
  const ZRFormulaNumber& factor = m_rare->faktor;
  const ZRNumber f = factor.IsValid() ? ZRNumber(factor) : ZRNumber(1);
  if (f.IsEmpty() || f.GetRawValue() != 1.0) return false;
  ZRLV* lv = GetLv(0);
  if (!lv || lv->IsGLDActive()) return false;
  // The total as GetCalculation(-1) finds it, only when that item is made
  // already (the getter would make it) and is the one its factory makes.
  const ZRLVCalcValuesOfLVItem* values = GetCalcValues();
  const int mode = lv->GetCalculationMode();
  const ZRLVCalcItem* calc = values && mode >= 0 ? values->GetAt(mode) : nullptr;
  if (!calc || &typeid(*calc) != &typeid(ZRLVCalcPosition)) return false;
  // Factor 1 leaves a finite total as it is (difference 0) and no total
  // gives no difference: both answer empty.
  // The calc item's own scan of its few totals answers as the plain lookup
  // does here: an empty entry or none is empty, else the stored value.
  const ZRNumber gp = static_cast<const ZRLVCalcPosItem*>(calc)->ZRLVCalcPosItem::GetGesamtPreis(1, qt);
  return gp.IsEmpty() || std::isfinite(gp.GetRawValue());
}

void ZRLVPosition::SetSummeNt(int remove) {
  ZRLVNachtragItem* supplement = GetNachtragItem();
  ZRAnspruchsart* claim = GetAnspruchsArt();
  ZRLV* lv = GetLv();
  if (!supplement || !claim || !lv) return;
  const ZRNumber sign(remove ? -1 : 1);
  const MengenTyp saved = lv->GetMengenTyp();
  auto recalc = [&] {
    int kind = static_cast<int>(lv->GetLvType());
    int phase = 8;
    ZRLVCalculations* calc = lv->GetLVCalculations();
    bool progress = false;
    lv->CalculateTreePart(static_cast<ZRNode*>(this), kind, phase, calc, progress, nullptr, 255, 7, nullptr);
  };
  // The LV's quantity type goes back, and the position is priced with it again.
  korvel::ScopeExit restore([&] {
    lv->SetMengenTyp(saved);
    recalc();
  });
  auto update = [&](ZRLVSummenMap* map, const ZRCurrencyNumber& amount) {
    const ZRCurrencyNumber* found = map->FindValue(claim);
    const ZRCurrencyNumber stored = found ? *found : ZRCurrencyNumber();
    const ZRCurrencyNumber signedAmount(TimesPositionZuschlag(sign, amount.GetValue()), amount.GetCurrency());
    const ZRCurrencyNumber updated = theCurrencyConversionManager.AddInVTW(stored, signedAmount, 0);
    // A sum never goes below 0.
    if (updated.IsEmpty() || !(updated.GetValue() < ZRNumber(0))) map->SetAt(claim, updated);
  };
  const bool byChildren = HasChilds() && IsMeldepflichtig();
  auto quantity = [&](MengenTyp t) { return byChildren ? GetLVVAFaktorMenge(t) : ZRNumber(GetMenge(t)); };

  lv->SetMengenTyp(0);
  recalc();
  update(supplement->GetSummenGPMap(), GetGesamtPreisVTW(1, 0));

  lv->SetMengenTyp(4);
  recalc();
  const ZRCurrencyNumber ep = GetEinheitsPreisVTW(1, 4);
  update(supplement->GetSummenReEpMap(), ZRCurrencyNumber(TimesPositionZuschlag(quantity(4), ep.GetValue()), ep.GetCurrency()));

  lv->SetMengenTyp(0);
  recalc();
  update(supplement->GetSummenGdVMap(), theCurrencyConversionManager.ConvertToKAW(ZRNumber(GetEKTSum(1, 0))));

  lv->SetMengenTyp(5);
  recalc();
  update(supplement->GetSummenLEGdVMap(),
         theCurrencyConversionManager.ConvertToKAW(TimesPositionZuschlag(quantity(5), ZRNumber(GetEKTSum(1, 5)))));
}
