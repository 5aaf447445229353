// The service item's step of the LV's recalculation walk: per calculation
// mode and quantity type the item's calc items recompute; a referenced
// previous-value position is recomputed with this item's quantity first; at
// the LV root a problem the calculation noted is reported.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include <type_traits>
#include <typeinfo>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcPosItem.h"
#include "calc/ZRLVVorwertChain.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVProblemReport.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRFastCast.h"

namespace {

// Fired by the root after each actualisation of an offer LV under the special switches.
constexpr unsigned kActionOfferActualized = 21903;

// The few quantity types of one item's walk, in order, held in place (every
// item of a run asks them).
class Types {
 public:
  Types(std::initializer_list<unsigned char> types) {
    for (unsigned char t : types) push_back(t);
  }
  void push_back(unsigned char t) { m_types[m_size++] = t; }
  const unsigned char* begin() const { return m_types; }
  const unsigned char* end() const { return m_types + m_size; }
  std::size_t size() const { return m_size; }
  unsigned char operator[](std::size_t i) const { return m_types[i]; }

 private:
  unsigned char m_types[8] = {};
  std::size_t m_size = 0;
};

// The quantity types of the walk, in order, for the LV kind code.
Types QuantityTypes(long lvType, ZRLV* lv, unsigned char qt, bool itl) {
  if (qt != 255) return {qt};
  switch (lvType) {
    case 0: return {0, 1, 6};
    case 1: return {0};
    case 2: return {0, 1};
    case 3: {
      Types types{0, 1, 5, 4, 3};
      if (itl && lv->GetEvalQty() == 1) types.push_back(9);
      return types;
    }
    case 4:
      if (lv->IsAuftragsPhase()) return {0, 1, 4, 2, 5};
      return {0, 1};
    default:
      return {0};
  }
}

// Every item of a run asks this twice: the answer is kept with the
// configuration's stamp and read again only after a switch changed.
bool WithOfferSpecials() {
  // Both names are too long for a short string: they are made once, not per item.
  static const ZRString quellmar("WithQuellmarSpecials");
  static const ZRString brisholm("WithBrisholmSpecials");
  // One thread-local record: each of its parts would be looked up on its own.
  struct Kept {
    std::uint64_t at = 0;
    bool on = false;
    bool known = false;
  };
  thread_local Kept kept;
  const std::uint64_t stamp = theConfiguration.Stamp();
  if (!kept.known || kept.at != stamp) {
    kept.on = theConfiguration.IsOn(quellmar) || theConfiguration.IsOn(brisholm);
    kept.at = stamp;
    kept.known = true;
  }
  return kept.on;
}

// The calc item a plain position's steps hand their work to, asked once per
// mode instead of once per step: each step asks the position for its calc
// item of the LV's current mode, and a step leaves the mode as it found it.
// Should the mode differ all the same, it is asked again.
class PlainCalc {
 public:
  PlainCalc(ZRLVPosition* position, ZRLV* lv) : m_position(position), m_lv(lv) {}
  ZRLVCalcPosItem* Get() {
    const int mode = m_lv->GetCalculationMode();
    if (!m_known || mode != m_mode) {
      m_calc = korvel::ExactOrCast<ZRLVCalcPosition, ZRLVCalcPosItem>(m_position->GetCalculation(-1));
      m_mode = mode;
      m_known = true;
    }
    return m_calc;
  }
  void Forget() { m_known = false; }

 private:
  ZRLVPosition* m_position;
  ZRLV* m_lv;
  ZRLVCalcPosItem* m_calc = nullptr;
  int m_mode = 0;
  bool m_known = false;
};

// PlainCalc's steps stand in for the position's own, which only hand the
// step to the calc item: a position class that starts to override one of
// them must be left out of that road. (The class a step is declared in, by
// its signature.)
template <class C>
C* CostStepClass(void (C::*)(ZRLVCalculations*, MengenTyp, int, int, ZRGLDItem*));
template <class C>
C* PriceStepClass(void (C::*)(ZRLVCalculations*, MengenTyp, ZRGLDItem*));
template <class C>
C* SumStepClass(void (C::*)(ZRLVCalculations*, MengenTyp));
static_assert(std::is_same_v<decltype(CostStepClass(&ZRLVPosition::CalcKosten)), ZRLVPosItem*>);
static_assert(std::is_same_v<decltype(PriceStepClass(&ZRLVPosition::CalcEinheitsPreise)), ZRLVPosItem*>);
static_assert(std::is_same_v<decltype(SumStepClass(&ZRLVPosition::CalcEKTSums)), ZRLVPosItem*>);
static_assert(std::is_same_v<decltype(PriceStepClass(&ZRLVPosition::CalcGesamtPreise)), ZRLVPosItem*>);
// The cost factor is the root's alone: a plain position keeps the service
// item's, which does nothing, so that road does not call it.
template <class C>
C* FactorStepClass(void (C::*)(MengenTyp));
static_assert(std::is_same_v<decltype(FactorStepClass(&ZRLVPosition::CalcFaktorKostenPlusZ)), ZRLVLeistungsItem*>);

// The previous-value factor as it replaces the item's quantity: the factor for
// kind 'M' (multiply), its reciprocal otherwise (0 for 0); empty when the
// factor is empty or 1.
ZRNumber ReplacingFactor(ZRLVLeistungsItem& item) {
  const ZRNumber f = item.GetVorwertFaktorLeistung();
  if (f.IsEmpty() || f == ZRNumber(1)) return {};
  if (item.GetVorwertFaktorLeistungTyp() == 'M') return f;
  return f.IsZero() ? ZRNumber(0) : ZRNumber(1) / f;
}

// What the walk borrows of the previous-value position and its LV and gives
// back: the temporary reference, its LV quantity and the filter state of its
// LV. Put back once, at the step that does it or when the walk is left.
class VorwertRestore {
 public:
  VorwertRestore(ZRLVLeistungsItem* p, ZRLV* vwlv) : m_p(p), m_vwlv(vwlv) {}
  ~VorwertRestore() { Restore(); }
  VorwertRestore(const VorwertRestore&) = delete;
  VorwertRestore& operator=(const VorwertRestore&) = delete;
  void Arm(const ZRFormulaNumber& quantity, int filterState) {
    m_quantity = quantity;
    m_filterState = filterState;
    m_armed = true;
  }
  const ZRFormulaNumber& Quantity() const { return m_quantity; }
  void Restore() {
    if (!m_armed) return;
    m_armed = false;
    m_p->SetTempRefPos(nullptr);
    m_p->SetLVMenge(m_quantity, 1);
    if (m_vwlv) m_vwlv->SetFilterState(m_filterState);
  }

 private:
  ZRLVLeistungsItem* m_p;
  ZRLV* m_vwlv;
  ZRFormulaNumber m_quantity{ZRNumber(1)};
  int m_filterState = 0;
  bool m_armed = false;
};

}  // namespace

void ZRLVLeistungsItem::ActualizeKostenAndMengen(ZRLVCalculations* calcs, ZRGLDItem* gld, long lvType, int flags,
                                                 MengenTyp qt, ZRLV* lv) {
  ZRLV* LV = GetLv(1);
  if (!LV) return;
  const bool itl = LV->HaveToCalculateValuesForITL();
  const int* modes = LV->GetGlobalCalculationModes();
  // The item's kind, asked once: the steps below ask it per mode and quantity type.
  const bool isGroup = IsLVItemGroup() != 0;
  const bool isPosition = IsLVItemPosition() != 0;
  const bool isIntern = IsLVItemInternPosition() != 0;

  // 1. A childless group only empties its calc items per mode.
  if (isGroup && !HasChilds() && (!gld || !gld->HasChilds())) {
    korvel::ScopeExit modeBack([LV] { LV->SetCalculationModeDefault(); });
    for (const int* m = modes; m && *m >= 0; ++m) {
      LV->SetCalculationMode(*m);
      ClearAllCalculations();
    }
    return;
  }

  const Types types = QuantityTypes(lvType, LV, qt, itl);

  // 2. Subcontractor LV: the subcontracting values only.
  if (lvType == 4) {
    for (unsigned char t : types) CalcNuLVItem(calcs, t);
    return;
  }

  // 3. The previous value, recomputed with this item's quantity.
  ZRLVLeistungsItem* P = GetVorwert();
  bool withP = P && IsVorwertReferenced() && IsLVItemPosItem();
  // A previous value that is being calculated already closes a stored loop of
  // references: this item goes without it (nothing stored changes).
  if (withP && korvel::vorwertchain::ClosesLoop(this, P)) withP = false;
  std::optional<korvel::vorwertchain::Entry> onChain;
  if (withP) onChain.emplace(this);
  // Parameter values matter only for the previous value; asked without one
  // they would cost a trip to the item's attachments per item and run.
  const bool hasParams = withP && HasParameterWerte();
  ZRLV* VWLV = withP ? P->GetLv(0) : nullptr;
  VorwertRestore restore(P, VWLV);
  if (withP) {
    bool stop = false;
    if (!hasParams && lv) {
      if (lv->IsComponentCalculated(P)) stop = true;
      else lv->SetComponentCalculated(P, 1);
    } else if (hasParams && lv) {
      lv->SetComponentCalculated(P, 0);
    }
    // P gets back the quantity it has now, and its LV the filter state it
    // has now, whatever way the preparation goes: a previous value that
    // several positions refer to is prepared by the first of them only, and
    // its stored quantity is no value of this calculation.
    if (VWLV) restore.Arm(P->GetLVMenge(), VWLV->IsFiltered());
    if (!stop && VWLV) {
      VWLV->SetFilterState(LV->IsFiltered());
      if (!LV->IsFiltered() || P->IsInFilterForCalculation()) {
        P->SetTempRefPos(this);
        if (hasParams) P->RecalcFormulas();
        VWLV->CalculateTreePart(P, lv);
      }
    }
  }

  // Asked once per item: no step of the walk switches the configuration.
  const bool specials = WithOfferSpecials();

  // 4. Per mode and quantity type. A plain position without a previous value
  // hands its cost, unit-price, EKT-sum and total steps straight to its calc
  // item (ZRLVPosition keeps ZRLVPosItem's steps, which do just that).
  {
    korvel::ScopeExit modeBack([LV] { LV->SetCalculationModeDefault(); });
    const bool plain = !withP && isPosition && typeid(*this) == typeid(ZRLVPosition);
    PlainCalc direct(plain ? static_cast<ZRLVPosition*>(this) : nullptr, LV);
    for (const int* m = modes; m && *m >= 0; ++m) {
      LV->SetCalculationMode(*m);
      direct.Forget();
      for (std::size_t i = 0; i < types.size(); ++i) {
        const unsigned char t = types[i];
        const int first = (i == 0 || (itl && t == 9)) ? 1 : 0;
        // 4.1 The previous value takes this item's quantity (or the replacing factor).
        if (withP) {
          P->SetTempRefPos(this);
          const ZRNumber q = GetMenge(t);
          const ZRNumber f = ReplacingFactor(*this);
          const bool useFactor = !f.IsEmpty() && !(f == ZRNumber(1));
          P->SetLVMenge(ZRFormulaNumber(useFactor ? f : q), 1);
          if (VWLV && (!LV->IsFiltered() || P->IsInFilterForCalculation()) &&
              (P->HasChilds() || P->GetActiveComponent()))
            P->ActualizeKostenAndMengen(VWLV->GetLVCalculations(), nullptr, VWLV->GetLvType(), 2, 255, lv);
        }
        // 4.2 A group's quantity.
        if (isGroup) CalcMenge(t, gld);
        // 4.3 Costs.
        if (!plain) CalcKosten(calcs, t, 3, first, gld);
        else if (ZRLVCalcPosItem* c = direct.Get()) c->CalcKosten(calcs, t, 3, first, gld);
        // 4.4 Unit prices.
        if (t != 3 && lvType != 1) {
          if (lvType == 3) {
            if (isPosition) {
              CalcEinheitsPreiseVTW(calcs, t, gld);
              if (gld && !gld->IsLVItemReferenced()) CalcEinheitsPreise(calcs, t, nullptr);
            } else if (isGroup) {
              CalcEinheitsPreise(calcs, t, gld);
              CalcMehrMinder(calcs, t);
            }
          } else if (lvType == 0 && !isIntern) {
            if (!plain) CalcEinheitsPreise(calcs, t, gld);
            else if (ZRLVCalcPosItem* c = direct.Get()) c->CalcEinheitsPreise(calcs, t, gld);
          }
        }
        // 4.5 EKT sums.
        if (!plain) CalcEKTSums(calcs, t);
        else if (ZRLVCalcPosItem* c = direct.Get()) c->CalcEKTSums(calcs, t);
        // 4.6 Totals, KAS and BAS quantities and hours, factors, time line.
        if (t != 3) {
          if (lvType != 1 && (!isIntern || !gld)) {
            if (!plain) CalcGesamtPreise(calcs, t, gld);
            else if (ZRLVCalcPosItem* c = direct.Get()) c->CalcGesamtPreise(calcs, t, gld);
          }
          if (!(flags & 1)) {
            CalcKASMengen(calcs, t, first, gld);
            if (lvType == 3) {
              if (!(flags & 2)) {
                CalcBASMengen(calcs, t, first, gld);
                CalcBASStunden(calcs, t, first, gld);
              }
              if (IsLVItemRoot() && t == 1) LV->ActualizeGSK();
            }
            CalcKASStunden(calcs, t, first, gld);
          }
          if (*m == 0 && !plain) CalcFaktorKostenPlusZ(t);
          if (itl) CalcValuesForITL(calcs, t);
          if (isPosition && lvType == 0 && specials && (t == 0 || t == 1))
            SetEVCalculated(!GetEinheitsPreis(1, t).IsEmpty() || !GetEinheitsPreisFixed().IsEmpty(), t);
        }
      }
      // 4.7 Difference sums of the order phases.
      if (lvType == 3) {
        for (unsigned char t : types) {
          if (t != 0 && t != 1) continue;
          CalcGKTDiffSums(calcs, t);
          CalcEKTDiffVAMSums(calcs, t);
        }
      }
    }
  }  // 5. the default mode again

  // 6. The previous value gets its own values back.
  if (withP && VWLV) {
    CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(true);
    restore.Restore();
    const bool inFilter = !LV->IsFiltered() || P->IsInFilterForCalculation();
    if ((hasParams || !lv || !lv->IsComponentCalculated(P)) && inFilter) {
      if (hasParams) P->RecalcFormulas();
      if (!LV->IsFiltered()) VWLV->CalculateTreePart(P, lv);
      if (P->HasChilds() && !hasParams && inFilter) {
        P->SetLVMenge(restore.Quantity(), 1);
        if (!LV->IsFiltered())
          P->ActualizeKostenAndMengen(VWLV->GetLVCalculations(), nullptr, VWLV->GetLvType(), 2, 255, lv);
      }
    }
  }

  if (onChain) onChain->Tell();

  // 7. A group of an offer LV: prices computed when every child's are.
  if (isGroup && lvType == 0 && specials) {
    for (unsigned char t : {0, 1}) {
      SetEVCalculated(true, t);
      for (int i = 0; i < GetNumChilds(); ++i) {
        auto* child = korvel::FastCast<ZRLVLeistungsItem*>(GetChildItemAt(i));
        if (child && !child->IsEVCalculated(t)) {
          SetEVCalculated(false, t);
          break;
        }
      }
    }
  }
  // 8. The root of an offer LV tells the application.
  if (IsLVItemRoot() && lvType == 0 && specials) theActionPool.ExecuteActionsFor(LV, kActionOfferActualized, 0, nullptr);
  // 9. The root reports a problem the calculation noted.
  if (IsLVItemRoot()) korvel::WriteLVProblemReport(LV);
}
