// Prices and quantities of a position as it answers and accepts them: the
// fixed unit price and its deviation, totals without award factors, the
// assignment number with index, the reference unit prices, variants, the
// quantities of variant and surcharge positions, claims and reporting duties,
// the STLB text, and the rescaling of cost lines to a fixed unit price.

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"

namespace {

ZRNumber TimesOrEmpty(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return a * b;
}

ZRExtendedNumber WithStatus8(ZRExtendedNumber v) {
  if (!v.IsEmpty()) v.SetStatus(8);
  return v;
}

}  // namespace

// ---- fixed unit price -------------------------------------------------------------------------------

ZRCurrencyNumber ZRLVPosition::GetEinheitsPreisFixed() {
  // Nearly every position has none: a stored price that is the empty number
  // without a currency is what either answer below gives, without asking
  // the LV.
  const ZRCurrencyNumber& stored = m_rare->einheitsPreisFixed;
  if (std::bit_cast<std::uint64_t>(stored.GetValue().GetRawValue()) == ZRNumber::kEmptyBits &&
      stored.GetCurrency().IsEmpty())
    return ZRCurrencyNumber();
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV() && IsZuschlag()) return ZRCurrencyNumber();
  return m_rare->einheitsPreisFixed;
}

ZRFormulaCurrencyNumber ZRLVPosition::GetEinheitsPreisFixed(unsigned char qt) {
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV() && IsZuschlag()) {
    ZRString key;
    GetKeyVTW(key);
    return ZRFormulaCurrencyNumber(ZRNumber(GetEinheitsPreis(1, qt)), key);
  }
  return m_rare->einheitsPreisFixed;
}

ZRCurrencyNumber ZRLVPosition::GetEinheitsPreisFixedKAW() {
  return theCurrencyConversionManager.ConvertToKAW(static_cast<const ZRCurrencyNumber&>(m_rare->einheitsPreisFixed));
}

ZRNumber ZRLVPosition::GetAbweichungEPFest(int, MengenTyp qt) {
  // A plain position without a fixed price has no deviation (either answer
  // of its GetEinheitsPreisFixed is empty then): its stored price is read in
  // place.
  if (&typeid(*this) == &typeid(ZRLVPosition) && m_rare->einheitsPreisFixed.IsEmpty()) return {};
  const ZRCurrencyNumber fixed = GetEinheitsPreisFixed();
  if (fixed.IsEmpty()) return {};
  const ZRNumber ep = GetEinheitsPreis(1, qt);
  ZRNumber d = theCurrencyConversionManager.ConvertToKAW(fixed).GetValue();
  if (!ep.IsEmpty()) d = d - ep;
  ZRNumber m = GetMenge(qt);
  ZRLV* lv = GetLv();
  if (lv && qt == 5 && lv->IsAuftragsLV() && !m.IsEmpty() && lv->GetCalculationMode() == 0) {
    const ZRNumber k = GetNuLeKoeffizient();
    if (!k.IsEmpty()) m = m * k;
  }
  return TimesOrEmpty(d, m);
}

// ---- factor and totals ----------------------------------------------------------------------------------

ZRExtendedNumber ZRLVPosition::GetGesamtPreisOhneAAF(int index, MengenTyp qt) {
  ZRExtendedNumber gp = GetGesamtPreis(index, qt);
  const ZRNumber f = GetFaktor();
  if (!gp.IsEmpty() && !f.IsEmpty() && !f.IsZero()) gp = ZRExtendedNumber(ZRNumber(gp) / f);
  return gp;
}

ZRCurrencyNumber ZRLVPosition::GetGesamtPreisOhneAAFVTW(int index, MengenTyp qt) {
  ZRCurrencyNumber gp = GetGesamtPreisVTW(index, qt);
  const ZRNumber f = GetFaktor();
  if (!gp.IsEmpty() && !f.IsEmpty() && !f.IsZero()) gp = ZRCurrencyNumber(gp.GetValue() / f, gp.GetCurrency());
  return gp;
}

ZRNumber ZRLVPosition::GetGesamtPreisInclAllAAF(int index, MengenTyp qt) {
  ZRLVCalcItem* calc = GetCalculation(-1);
  if (!calc) return {};
  return theCurrencyConversionManager.ConvertToKAW(ZRNumber(calc->GetGesamtPreis(index, qt))).GetValue();
}

ZRCurrencyNumber ZRLVPosition::GetGesamtPreisVTWInclAllAAF(int index, MengenTyp qt) {
  return GetGesamtPreisVTW(index, qt);
}

ZRNumber ZRLVPosition::GetGesamtPreisVV() { return IsVariantpos() ? ZRNumber() : ZRNumber(GetGesamtPreis(1, 1)); }

ZRNumber ZRLVPosition::GetGesamtPreisVariantPosVV() {
  return HasVariantpos() ? ZRNumber() : ZRNumber(GetGesamtPreis(1, 1));
}

ZRExtendedNumber ZRLVPosition::GetGesamtPreisVariantPos(int index, MengenTyp qt) {
  if (!HasVariantpos()) return {};
  ZRLVLeistungsItem* variant = GetVariantpos();
  return variant ? WithStatus8(variant->GetGesamtPreis(index, qt)) : ZRExtendedNumber();
}

ZRCurrencyNumber ZRLVPosition::GetGesamtPreisVariantPosVTW(int index, MengenTyp qt) {
  if (!HasVariantpos()) return {};
  ZRLVLeistungsItem* variant = GetVariantpos();
  return variant ? variant->GetGesamtPreisVTW(index, qt) : ZRCurrencyNumber();
}

namespace {
ZRNumber VariantDifference(ZRLVPosition& p, MengenTyp qt) {
  if (!p.HasVariantpos()) return {};
  ZRNumber v = p.GetGesamtPreisVariantPos(1, qt);
  ZRNumber g = p.GetGesamtPreis(1, qt);
  if (v.IsEmpty()) v = ZRNumber(0);
  if (g.IsEmpty()) g = ZRNumber(0);
  const ZRNumber d = v - g;
  if (d.IsZero()) return {};
  return WithStatus8(ZRExtendedNumber(d));
}
}  // namespace

ZRNumber ZRLVPosition::GetDiffGesamtPreisVariantPosLV() { return VariantDifference(*this, 0); }
ZRNumber ZRLVPosition::GetDiffGesamtPreisVariantPosVV() { return VariantDifference(*this, 1); }

// ---- assignment number ---------------------------------------------------------------------------------

ZRNumber ZRLVPosition::GetZuordnungsZahlWithIndex() {
  const char kind = FlagChar(0);
  if (kind == 'N') return {};
  const ZRNumber& number = m_rare->zuordnungsZahl;
  if (kind == 'G') return number.IsEmpty() ? ZRNumber() : ZRNumber(GetZuordnungsZahl());
  if (kind == 'A' && GetZuordnungsIndex() == 0) return number.IsEmpty() ? ZRNumber(0.1) : number + ZRNumber(0.1);
  return number;
}

// ---- reference unit prices ---------------------------------------------------------------------------------

namespace {
int HeinzeOf(ZRLVPosition& p, ZRCurrencyNumber (ZRLVPosition::*get)() const, ZRCurrencyNumber& out) {
  const ZRCurrencyNumber own = (p.*get)();
  if (!own.IsEmpty()) {
    out = own;
    return 2;
  }
  auto* vorwert = dynamic_cast<ZRLVPosition*>(p.GetVorwert());
  if (vorwert && p.IsVorwertReferenced()) {
    const ZRCurrencyNumber borrowed = (vorwert->*get)();
    if (!borrowed.IsEmpty()) {
      out = borrowed;
      return 4;
    }
  }
  return 1;
}
ZRCurrencyNumber MittelOf(const ZRLVPosition& p) { return const_cast<ZRLVPosition&>(p).GetHeinzeMittelEP(); }
}  // namespace

int ZRLVPosition::GetHeinzeMinEP(ZRCurrencyNumber& out) { return HeinzeOf(*this, &ZRLVPosition::GetHeinzeMinEP, out); }
int ZRLVPosition::GetHeinzeMaxEP(ZRCurrencyNumber& out) { return HeinzeOf(*this, &ZRLVPosition::GetHeinzeMaxEP, out); }
int ZRLVPosition::GetHeinzeMittelEP(ZRCurrencyNumber& out) {
  if (!Heinze().mittel.IsEmpty()) {
    out = Heinze().mittel;
    return 2;
  }
  auto* vorwert = dynamic_cast<ZRLVPosition*>(GetVorwert());
  if (vorwert && IsVorwertReferenced() && !MittelOf(*vorwert).IsEmpty()) {
    out = MittelOf(*vorwert);
    return 4;
  }
  return 1;
}

// ---- quantities ---------------------------------------------------------------------------------------------

void ZRLVPosition::SetLVMenge(const ZRFormulaNumber& q, int noCheck) {
  if (IsVariantpos()) return;
  ZRLVPosItem::SetLVMenge(q, noCheck);
}

void ZRLVPosition::SetVAMenge(const ZRFormulaNumber& q, int noCheck) {
  if (IsVariantpos()) return;
  ZRLVPosItem::SetVAMenge(q, noCheck);
}

void ZRLVPosition::SetDEMenge(const ZRNumber& q, int noCheck) {
  if (IsVariantpos()) return;
  ZRLVPosItem::SetDEMenge(q, noCheck);
}

ZRFormulaNumber ZRLVPosition::GetLVMenge() {
  if (IsVariantpos()) {
    auto* base = dynamic_cast<ZRLVPosition*>(GetBasispos());
    return base && base != this ? base->GetLVMenge() : ZRFormulaNumber();
  }
  if (IsZuschlag()) return {};
  return ZRLVPosItem::GetLVMenge();
}

ZRFormulaNumber ZRLVPosition::GetVAMenge() {
  if (IsVariantpos()) {
    auto* base = dynamic_cast<ZRLVPosition*>(GetBasispos());
    return base && base != this ? base->GetVAMenge() : ZRFormulaNumber();
  }
  if (IsZuschlag()) return {};
  return ZRLVPosItem::GetVAMenge();
}

ZRNumber ZRLVPosition::GetDEMenge() {
  if (IsVariantpos()) {
    auto* base = dynamic_cast<ZRLVPosition*>(GetBasispos());
    return base && base != this ? base->GetDEMenge() : ZRNumber();
  }
  if (IsZuschlag()) return {};
  return ZRLVPosItem::GetDEMenge();
}

namespace {

// The number a copy of a stored quantity holds: a copy takes a valid value
// only and is empty otherwise (ZRFormulaNumber's assignment).
ZRNumber CopiedQuantity(const ZRNumber& stored) {
  // IsValid and SetEmpty in place: a finite value, else the empty number.
  return std::isfinite(stored.GetRawValue()) ? stored : ZRNumber::s_empty;
}

// The stored character of a plain position's own flag (OwnFlagChar, without
// asking for the flag array through the item's table: a plain position has
// the item's own).
char StoredFlagChar(const ZRLVPosition& p, int id) {
  const char* flags = p.ZRLVLeistungsItem::GetFlagArray();
  const int index = id - ZRLVPosition::kFirstFlagId;
  return index < 0 || index >= p.GetNumFlags() || !flags ? '\0' : flags[index];
}

// Whether a plain position's own surcharge flag marks a surcharge position, as
// IsZuschlag tells it from ZRLVLeistungsItem::GetFlag: the character is Z or
// A and the flag is defined (an undefined flag answers no character). The
// definition is asked only for such a character.
bool IsSurchargeFlag(const ZRLVPosition& p) {
  const char c = StoredFlagChar(p, 6);
  return (c == 'Z' || c == 'A') && p.GetFlagDefinition(6 - ZRLVPosition::kFirstFlagId);
}

}  // namespace

ZRNumber ZRLVPosition::GetMengeCalculation(unsigned char type) {
  // A run asks every position's quantities several times: a plain position
  // answers what GetLVMenge, GetVAMenge and GetDEMenge give without copying
  // the quantity's formula. A derived kind may answer its quantities itself.
  // A position that is no variant shows its own flags: whether it is a
  // surcharge position (IsZuschlag) is read from its own flag, without
  // asking for the variant mark again. Both characters are read in place.
  if ((type == 0 || type == 1 || type == 6) && &typeid(*this) == &typeid(ZRLVPosition) &&
      StoredFlagChar(*this, 22) != 'V' && !IsSurchargeFlag(*this)) {
    switch (type) {
      case 0:
        if (!LVMengeRef().IsEmpty() || ZRLVPosItem::GetBasisdatenMengenReferenz().IsEmpty())
          return CopiedQuantity(LVMengeRef());
        break;
      case 1: {
        // A plain position's GetLv answers the LV it keeps, once it keeps one.
        ZRLV* lv = GetLVCache();
        if (!lv) lv = GetLv(0);
        if (lv && lv->IsVorwertLV()) return ZRNumber();
        return CopiedQuantity(VAMengeRef());
      }
      default:
        return CopiedQuantity(DEMengeRef());
    }
  }
  return ZRLVPosItem::GetMengeCalculation(type);
}

ZRNumber ZRLVPosition::GetGesamtMenge(MengenTyp qt) { return ZRNumber(GetMenge(qt)); }
ZRNumber ZRLVPosition::GetGesamtLVMenge() { return ZRNumber(GetLVMenge()); }
ZRNumber ZRLVPosition::GetGesamtVAMenge() { return ZRNumber(GetVAMenge()); }

// ---- claims and reporting -------------------------------------------------------------------------------------

ZRNumber ZRLVPosition::GetForderung(MengenTyp) { return TimesOrEmpty(GetDiffEPEKT(), GetDiffLVMengeREMenge()); }

ZRNumber ZRLVPosition::GetMehrMinder(MengenTyp) {
  const ZRNumber x = GetDiffLVMengeREMenge();
  ZRNumber e = GetDiffEPEKT();
  if (x.IsEmpty() || e.IsEmpty() || e < ZRNumber(0)) return {};
  e = theCurrencyConversionManager.RoundPreis(ZRCurrencyNumber(e, theCurrencyConversionManager.GetBOKeyKAW()))
          .GetValue();
  return theCurrencyConversionManager
      .RoundPreis(ZRCurrencyNumber(e * x, theCurrencyConversionManager.GetBOKeyKAW()))
      .GetValue();
}

ZRNumber ZRLVPosition::GetMindestrechnungswert() {
  ZRLV* lv = GetLv();
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  if (IsPartOfGesamtsummeKosten(calc, 1, 5, 1, 0, 0, 0) && IsPartOfGesamtsummePreise(calc, 1, 5, 1, 0, 0, 0))
    return GetGesamtPreis(1, 5);
  return {};
}

int ZRLVPosition::IsLEmeldepflichtig(int levelOnly, int respectFilter) {
  ZRLV* lv = GetLv();
  if (!lv) return 1;
  if (!IsPartOfGesamtsummeKosten(lv->GetLVCalculations(), 0, 5, 1, levelOnly, respectFilter, 0)) return 0;
  if (IsZuschlag() || IsErloes()) return 0;
  if (IsMeldepflichtig() && HasChildsIgnoringTextpos()) return 0;
  if (!IsVertrag() && !IsGemeinkosten()) return 1;
  return IsVertragNUKosten() ? 0 : 1;
}

int ZRLVPosition::IsREmeldepflichtig(int levelOnly, int respectFilter) {
  ZRLV* lv = GetLv();
  if (lv && !IsPartOfGesamtsummePreise(lv->GetLVCalculations(), 0, 4, 1, levelOnly, respectFilter, 0)) return 0;
  if (IsZuschlag() || IsNU() || IsGemeinkosten() || IsErloesReferenz() || IsSonstigeRechnungen()) return 0;
  return 1;
}

bool ZRLVPosition::IsNotifiableForLE(bool& childrenNotifiable) {
  if (IsZuschlag()) {
    childrenNotifiable = false;
    return false;
  }
  if (HasChildsIgnoringTextpos() && GetFlag(17) != 1) {
    childrenNotifiable = true;
    return false;
  }
  childrenNotifiable = false;
  return true;
}

bool ZRLVPosition::MustHideGP(MengenTyp qt) {
  ZRLV* lv = GetLv();
  if (!lv) return false;
  if (IsPartOfGesamtsummePreise(lv->GetLVCalculations(), 1, qt, 1, 1, 1, 0)) return false;
  return !IsVariantpos();
}

ZRNumber ZRLVPosition::GetVergabeFaktorAngebot(ZRKostenart* kostenart) {
  if (ZRLVPosItem* priced = GetTempRefPos()) return priced->GetVergabeFaktorAngebot(kostenart);
  ZRLV* lv = GetLv();
  if (!lv) return ZRNumber(1);
  if (lv->GetBerechnungNFOption()) return lv->GetVergabeFaktorKumulativ(kostenart);
  return lv->GetVergabeFaktor(kostenart);
}

ZRString ZRLVPosition::GetErloesPosOrdnungsZahl() {
  ZRLVPosition* revenue = GetErloesPos();
  return revenue ? revenue->GetOrdnungsZahl() : ZRString();
}

void ZRLVPosition::RecalcFormulas() {
  // Without a part there is no formula to evaluate.
  if (m_rare.Exists()) m_rare.Edit().einheitsPreisFixed.Evaluate(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
  ZRLVPosItem::RecalcFormulas();
}

void ZRLVPosition::SetSTLBText(const ZRString& text) {
  const ZRString stored = GetTextForStLB();
  if (!stored.IsEmpty() && text.IsEmpty()) {
    SetTextForStLB(ZRString());
    return;
  }
  if (stored == text) return;
  const bool withSlash = text.Find('/') >= 0;
  ZRString result = withSlash ? "1\t" : "2\t";
  int taken = 0;
  const int limit = withSlash ? 16 : 14;
  for (char c : text) {
    if (taken >= limit) break;
    const bool digit = c >= '0' && c <= '9';
    if (digit || (!withSlash && c == '-')) {
      result += c;
      ++taken;
    }
  }
  SetTextForStLB(result);
}

// ---- unit-price fixing ---------------------------------------------------------------------------------------------

namespace {

constexpr double kPriceTolerance = 1e-6;
// The smallest quantity of an hour line and the smallest rate (KAW) of a money line written.
const ZRNumber kMinMenge(0.001);
const ZRNumber kMinAnsatz(0.01);
// Rounding can keep the unit price away for good: the passes stop here.
constexpr int kMaxPasses = 20;

void CollectLeaves(ZRLVItem* item, std::vector<ZRLVPosItem*>& out) {
  if (item->IsLVItemTextPosition()) return;
  auto* posItem = dynamic_cast<ZRLVPosItem*>(item);
  if (posItem && !item->HasChilds()) {
    out.push_back(posItem);
    return;
  }
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (ZRLVItem* child = item->GetChildItemAt(i)) CollectLeaves(child, out);
}

void CollectLeafLines(ZRLVKostenAnsatzItem* line, std::vector<ZRLVKostenAnsatzItem*>& out) {
  for (int i = 0; i < line->GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetChildItemAt(i));
    if (!child) continue;
    if (child->HasChilds()) CollectLeafLines(child, out);
    else out.push_back(child);
  }
}

// 1 + percent / 100, an empty percentage counting as 0.
ZRNumber SurchargeFactor(const ZRNumber& percent) {
  return percent.IsEmpty() ? ZRNumber(1) : ZRNumber(1) + percent / ZRNumber(100);
}

}  // namespace

bool ZRLVPosition::ModifyKostenundMengen() {
  const ZRCurrencyNumber fixedKAW =
      theCurrencyConversionManager.ConvertToKAW(static_cast<const ZRCurrencyNumber&>(GetEinheitsPreisFixed()));
  const ZRNumber fix = fixedKAW.GetValue();
  ZRNumber ep = GetEinheitsPreis(1, 0);
  if (fix.IsEmpty() || ep.IsEmpty()) return false;
  double d = std::fabs(ep.GetRawValue() - fix.GetRawValue());
  if (d >= kPriceTolerance && ep.IsZero()) return false;
  std::vector<ZRLVPosItem*> leaves;
  CollectLeaves(this, leaves);
  if (d < kPriceTolerance) return true;
  ZRLV* lv = GetLv();

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const bool first = pass == 0;
    bool changed = false;
    const ZRNumber ratio = fix / ep;
    for (ZRLVPosItem* item : leaves) {
      ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
      if (!root) continue;
      std::vector<ZRLVKostenAnsatzItem*> lines;
      CollectLeafLines(root, lines);
      for (ZRLVKostenAnsatzItem* line : lines) {
        ZRKostenart* k = line->GetKostenArt();
        if (!k) continue;
        const bool hours = k->IsStundenkostenart() != 0;
        const bool money = !hours && k->IsGeldkostenart() && k->GetWertFix().IsEmpty();
        if (!hours && !money) continue;
        // In the first pass the cost type's current surcharge gives way to its org surcharge.
        ZRNumber scale = ratio;
        if (first) {
          ZRKostenart* kz = k;
          if (!k->IsHauptkostenart()) {
            auto* parentLine = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetParentItem());
            kz = parentLine ? parentLine->GetKostenArt() : nullptr;
          }
          if (!kz) continue;
          const ZRNumber o = SurchargeFactor(kz->GetOrgZuschlag());
          const ZRNumber z = SurchargeFactor(kz->GetZuschlag());
          if (z.IsEmpty() || z.IsZero()) continue;
          scale = o / z * ratio;
        }
        if (hours) {
          const ZRNumber x = TimesOrEmpty(ZRNumber(line->GetMenge()), scale);
          if (!x.IsEmpty() && !(x < kMinMenge)) {
            line->SetMenge(x, 1);
            changed = true;
          }
        } else {
          const ZRExtendedCurrencyNumber a = line->GetAnsatz();
          const ZRNumber aK = line->GetAnsatzKAW().GetValue();
          const ZRNumber xK = TimesOrEmpty(aK, scale);
          if (!xK.IsEmpty() && !(xK < kMinAnsatz)) {
            line->SetAnsatz(ZRCurrencyNumber(TimesOrEmpty(a.GetValue(), scale), a.GetCurrency()), 0);
            changed = true;
          }
        }
      }
      if (lv) lv->ActualizeKostenAndMengen(item, 0);
    }
    if (lv) lv->ActualizeKostenAndMengen(this, 0);
    ep = GetEinheitsPreis(1, 0);
    d = ep.IsEmpty() ? kPriceTolerance : std::fabs(fix.GetRawValue() - ep.GetRawValue());
    if (d < kPriceTolerance) return changed;
    if (!changed || ep.IsEmpty() || ep.IsZero()) return false;
  }
  // The unit price does not come within the tolerance: the lines rewritten so far stay.
  return false;
}
