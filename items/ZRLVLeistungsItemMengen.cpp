// The quantities of the order cycle of a service item: plain accessors, access
// by quantity type, the checks the application runs before it takes a new RE,
// LE or VA quantity, and the propagation of LE quantities.
//
// Arithmetic on quantities never divides by an empty or zero divisor: each
// divisor is tested first. A check that still cannot decide (an arithmetic
// fault such as an overflow) refuses; an LE change is computed in full before
// anything is stored, so a refused change leaves every quantity as it was.

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVInternPosition.h"
#include "support/ZRException.h"
#include "support/ZRNumberGuard.h"

namespace {

// Ids handed to theActionPool together with the changed item once its LE quantity has been stored
// or cleared.
constexpr unsigned kMengenMustActualize = 5674;
constexpr unsigned kMengenItemValueChanged = 5047;
// Differences smaller than this count as equal in the two LE checks below, so 5e-8 too much or too
// little is accepted. The RE checks compare exactly.
constexpr double kTolerance = 1e-7;

// Answers 0 without an LV, without an option manager or when the option is not found, so each
// feature or check that asks here is off unless the option is set to something else.
long LvOption(ZRLV* lv, unsigned id) {
  long value = 0;
  if (!lv || !theOptMgrPtr || !theOptMgrPtr->GetOption(id, value, lv->GetCategory())) return 0;
  return value;
}

// The admissible over-quantity in percent (option 7288); absent counts as 0.
ZRNumber OverQuantityPercent(ZRLV* lv) {
  double value = 0;
  if (!lv || !theOptMgrPtr || !theOptMgrPtr->GetOption(7288, value, lv->GetCategory())) return ZRNumber(0);
  return ZRNumber(value).ValueOrZero();
}

// A missing LV or project gives 0 and so is treated like a project whose flag is 0.
int ProjectTypeFlag(ZRLV* lv) {
  ZRProjekt* project = lv ? lv->GetProject() : nullptr;
  return project ? project->GetTypeFlag() : 0;
}

// The divisor test used before the divisions. Empty and zero are different states of a number, and
// neither may become a divisor.
bool IsEmptyOrZero(const ZRNumber& n) { return n.IsEmpty() || n.IsZero(); }
bool IsNegative(const ZRNumber& n) { return !n.IsEmpty() && n.GetRawValue() < 0.0; }
ZRNumber MagnitudeLeistungsItemMengen(ZRNumber n) { return n.IsEmpty() ? n : n.Abs(); }

// Null goes in and null comes out, so callers pass GetParentItem() or GetChildItemAt() directly
// and test only the result. Null also means an item of another kind, which ends the climbs over
// the parents.
ZRLVLeistungsItem* AsServiceLeistungsItemMengen(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item); }

// Pre-order walk of the subtree below `item` (the item excluded) with the
// distance of each descendant; the visitor answers false to skip its subtree.
void WalkBelowLeistungsItemMengen(ZRLVItem* item, int distance, const std::function<bool(ZRLVLeistungsItem*, int)>& visit) {
  for (int i = 0; i < item->GetNumChilds(); ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (!child) continue;
    ZRLVLeistungsItem* service = AsServiceLeistungsItemMengen(child);
    // A child that is not a service item is not shown to the visitor, but its children are still
    // walked and it counts as one step of distance. The answer false skips one subtree only;
    // siblings still follow, so a visitor that wants to end the search has to keep a flag of its
    // own.
    if (service && !visit(service, distance + 1)) continue;
    WalkBelowLeistungsItemMengen(child, distance + 1, visit);
  }
}

// The scaled value of a quantity: q / v * newVA, q unchanged when v is empty or zero.
ZRNumber Scaled(const ZRNumber& q, const ZRNumber& v, const ZRNumber& newVA) {
  if (IsEmptyOrZero(v)) return q;
  return q / v * newVA;
}

// An empty operand loses against the other one; the result is empty only when both are.
ZRNumber Smaller(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return a < b ? a : b;
}

// An empty operand on either side gives false, so a missing quantity neither raises a conflict nor
// causes a reduction.
bool Below(const ZRNumber& a, const ZRNumber& b) { return !a.IsEmpty() && !b.IsEmpty() && a < b; }

}  // namespace

// ---------------------------------------------------------------------------
// plain accessors

namespace {
template <class N>
bool StoreIfChanged(N& member, const N& value) {
  if (member == value) return false;
  member = value;
  return true;
}
}  // namespace

// The pattern of the setters here: the permission is asked first, and the item is marked modified
// only when the stored value really differs. Storing the same value again leaves the item
// unmodified.
void ZRLVLeistungsItem::SetBezugsmenge(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_rare.StoreIfChanged(&RareValues::bezugsMenge, v)) SetModified(1);
}

ZRNumber ZRLVLeistungsItem::GetReMengeAlt() { return IsZuschlag() ? ZRNumber() : m_orderQuantities->reMengeAlt; }

// The unnamed int is ignored. Text positions take no value here, whatever the permission says.
void ZRLVLeistungsItem::SetReMengeAlt(const ZRNumber& v, int) {
  if (IsLVItemTextPosition() || !IsModifyAllowedGroupOrPosition()) return;
  if (m_orderQuantities.StoreIfChanged(&OrderQuantities::reMengeAlt, v)) SetModified(1);
}

ZRNumber ZRLVLeistungsItem::GetLeMengeAlt() { return IsZuschlag() ? ZRNumber() : m_orderQuantities->leMengeAlt; }

void ZRLVLeistungsItem::SetLeMengeAlt(const ZRNumber& v, int) {
  if (IsLVItemTextPosition() || !IsModifyAllowedGroupOrPosition()) return;
  if (m_orderQuantities.StoreIfChanged(&OrderQuantities::leMengeAlt, v)) SetModified(1);
}

ZRFormulaNumber ZRLVLeistungsItem::GetReMengeNeu() { return IsZuschlag() ? ZRFormulaNumber() : m_orderQuantities->reMengeNeu; }

void ZRLVLeistungsItem::SetReMengeNeu(const ZRFormulaNumber& v, int, int) {
  // The guard comes before the permission and change tests, so a value is judged even when it
  // would not be stored.
  korvel::RequireCalculable(v, "invoice quantity", "ZRLVLeistungsItem", "SetReMengeNeu");
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::reMengeNeu, v)) SetModified(1);
}

ZRFormulaNumber ZRLVLeistungsItem::GetLeMengeNeu() { return IsZuschlag() ? ZRFormulaNumber() : m_orderQuantities->leMengeNeu; }

void ZRLVLeistungsItem::SetLeNuMenge(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::leNuMenge, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetConfirmMengeNeu(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::confirmMengeNeu, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetConfirmMengeAlt(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::confirmMengeAlt, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetProdLeMengeNeu(const ZRFormulaNumber& v) {
  korvel::RequireCalculable(v, "performance quantity", "ZRLVLeistungsItem", "SetProdLeMengeNeu");
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::prodLeMengeNeu, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetProdLeMengeAlt(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::prodLeMengeAlt, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetSourceMenge(ZRNumber v) {
  if (IsModifyAllowedGroupOrPosition() && m_rare.StoreIfChanged(&RareValues::sourceMenge, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetDiffEPEKT(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::diffEPEKT, v)) SetModified(1);
}
void ZRLVLeistungsItem::SetDiffLVMengeREMenge(const ZRNumber& v) {
  if (IsModifyAllowedGroupOrPosition() && m_orderQuantities.StoreIfChanged(&OrderQuantities::diffLVMengeREMenge, v)) SetModified(1);
}

bool ZRLVLeistungsItem::IsEVCalculated(unsigned char type) const {
  // A type never marked reads as calculated.
  if (type < 32) return (m_evNotCalculatedLow & (std::uint32_t{1} << type)) == 0;
  return !m_evNotCalculatedHigh->types.test(type);
}

void ZRLVLeistungsItem::SetEVCalculated(bool calculated, unsigned char type) {
  if (type < 32) {
    const std::uint32_t bit = std::uint32_t{1} << type;
    m_evNotCalculatedLow = calculated ? (m_evNotCalculatedLow & ~bit) : (m_evNotCalculatedLow | bit);
  } else if (!calculated) {
    m_evNotCalculatedHigh.Edit().types.set(type);
  } else if (m_evNotCalculatedHigh.Exists()) {
    m_evNotCalculatedHigh.Edit().types.reset(type);
  }
}

ZRFormulaNumber ZRLVLeistungsItem::GetVorwertGesamtmenge() {
  // The previous-value extension (with its total quantity) belongs to the
  // offer and previous-value LVs; without it there is no total.
  return {};
}

// ---------------------------------------------------------------------------
// by quantity type

ZRFormulaNumber ZRLVLeistungsItem::GetMenge(unsigned char type) {
  switch (type) {
    case 0: return GetLVMenge();
    case 1: return GetVAMenge();
    case 2: return ZRFormulaNumber(GetReMengeAlt());
    case 3: return ZRFormulaNumber(GetLeMengeAlt());
    case 4: return GetReMengeNeu();
    case 6: return ZRFormulaNumber(GetDEMenge());
    case 5:
    case 9: break;
    default: return {};
  }
  const bool remaining = type == 9;
  const ZRNumber total = GetGesamtMenge(1);
  const ZRNumber le = GetLeMengeNeu();
  bool childrenNotifiable = false;
  // The item itself is notifiable, so its own quantity counts: with a total of 100 and LE 30, type
  // 5 gives 30 and type 9 gives 70. The call also fills childrenNotifiable, which the next branch
  // relies on.
  if (IsNotifiableForLE(childrenNotifiable)) return ZRFormulaNumber(remaining ? total - le : le);
  // The LE quantity sits further down, so the share is taken from cost sums instead of quantities.
  // With e1 200, e5 50 and a total of 80, q is 0.25; type 5 gives 20 and type 9 gives 60.
  if (childrenNotifiable) {
    const ZRNumber e5 = GetEKTSum(1, 5);
    const ZRNumber e1 = GetEKTSum(1, 1);
    if (e1 == e5) return remaining ? ZRFormulaNumber(0) : ZRFormulaNumber();
    // Both tests guard the division below: an empty e1 gives an empty answer, a zero e1 gives 0.
    if (e1.IsEmpty()) return {};
    if (e1.IsZero()) return ZRFormulaNumber(0);
    const ZRNumber q = e5 / e1;
    return ZRFormulaNumber(remaining ? total * (ZRNumber(1) - q) : total * q);
  }
  if (IsLVItemInternPosition()) {
    ZRLVPosition* position = static_cast<ZRLVInternPosition*>(this)->GetPosition();
    if (position) {
      bool dummy = false;
      // An internal position takes over the progress of its position: with v 40 and l 10 there, a
      // total of 8 here yields 2 for type 5 and 6 for type 9. The out value of the call is not
      // needed.
      if (position->IsNotifiableForLE(dummy)) {
        const ZRNumber v = position->GetMenge(1);
        const ZRNumber l = position->GetMenge(5);
        if (IsEmptyOrZero(v)) return {};
        const ZRNumber q = l / v;
        return ZRFormulaNumber(remaining ? total * (ZRNumber(1) - q) : total * q);
      }
      // The position is not notifiable, so the internal position falls back to its own LE
      // quantity.
      return ZRFormulaNumber(remaining ? total - le : le);
    }
  }
  return {};
}

// For an IsZuschlag() item the type is ignored and the percentage is returned as a factor, so 15
// becomes 0.15.
ZRNumber ZRLVLeistungsItem::GetMengeCalculation(unsigned char type) {
  if (IsZuschlag()) {
    const ZRNumber percent = GetZuschlagsProzentsatz();
    return percent / ZRNumber(100);
  }
  return GetMenge(type);
}

// The counterpart of GetMenge. Type 9 is derived and cannot be set, so it is ignored like an
// unknown type. The flag reaches types 0, 1 and 6 only.
void ZRLVLeistungsItem::SetMenge(unsigned char type, const ZRFormulaNumber& v, int flag) {
  korvel::RequireCalculable(v, "quantity", "ZRLVLeistungsItem", "SetMenge");
  if (IsZuschlag()) return;
  switch (type) {
    case 0: SetLVMenge(v, flag); break;
    case 1: SetVAMenge(v, flag); break;
    case 2: SetReMengeAlt(ZRNumber(v)); break;
    case 3: SetLeMengeAlt(ZRNumber(v)); break;
    case 4: SetReMengeNeu(v); break;
    // The 1 is the follow argument: setting LE by type may also change the RE and VA quantities.
    case 5: SetLeMengeNeu(v, 1, 0); break;
    case 6: SetDEMenge(ZRNumber(v), flag); break;
    default: break;
  }
}

ZRNumber ZRLVLeistungsItem::GetReMengeZuwachs() {
  if (IsZuschlag()) return {};
  ZRNumber growth = ZRNumber(GetReMengeNeu()) - GetReMengeAlt();
  // A growth of zero is reported as empty, so callers cannot tell an unchanged quantity from a
  // missing one.
  if (!growth.IsEmpty() && growth.IsZero()) growth.SetEmpty();
  return growth;
}

ZRNumber ZRLVLeistungsItem::GetLeMengeZuwachs() {
  // Groups have no LE growth, whereas GetReMengeZuwachs does not exclude them.
  if (IsZuschlag() || IsLVItemGroup()) return {};
  ZRNumber growth = ZRNumber(GetLeMengeNeu()) - GetLeMengeAlt();
  if (!growth.IsEmpty() && growth.IsZero()) growth.SetEmpty();
  return growth;
}

// The growth is added to the old quantity: with an old quantity of 10, a growth of 5 stores 15,
// and GetReMengeZuwachs then gives 5 again.
void ZRLVLeistungsItem::SetReMengeZuwachs(const ZRNumber& growth) { SetReMengeNeu(growth + GetReMengeAlt()); }

void ZRLVLeistungsItem::SetLeMengeZuwachs(const ZRNumber& growth) { SetLeMengeNeu(growth + GetLeMengeAlt(), 1, 0); }

// Looks at direct children only and stops at the first match. The cast also turns a missing child
// into null, which is skipped.
bool ZRLVLeistungsItem::HasMehrMinderPosition() {
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRLVLeistungsItem* child = AsServiceLeistungsItemMengen(GetChildItemAt(i));
    if (!child || child->IsLVItemTextPosition() || child->IsGemeinkosten() || child->IsNU()) continue;
    if (child->GetErloesPosOrdnungsZahl() == "") return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// setting the LE quantity

void ZRLVLeistungsItem::SetLeMengeNeu(const ZRFormulaNumber& value, int follow, int) {
  korvel::RequireCalculable(value, "performance quantity", "ZRLVLeistungsItem", "SetLeMengeNeu");
  if (value == m_orderQuantities->leMengeNeu || !IsModifyAllowedGroupOrPosition()) return;
  ZRLV* lv = GetLv();
  const ZRNumber v = value;

  // Everything that follows the LE quantity is decided before anything is stored.
  const bool reFollows = follow && lv && LvOption(lv, 7289) && IsREmeldepflichtig(0, 1) &&
                         (ProjectTypeFlag(lv) == 0 || ProjectTypeFlag(lv) == 3);
  // Formula passes the entered value on with its formula; Number passes a computed plain number
  // held in vaNumber.
  enum class VaChange { None, Formula, Number };
  VaChange vaChange = VaChange::None;
  ZRNumber vaNumber;
  try {
    if (follow && lv && LvOption(lv, 2869) && IsLVItemPosItem() && GetNuLeKoeffizient().IsEmpty()) {
      ZRLVLeistungsItem* parent = AsServiceLeistungsItemMengen(GetParentItem());
      const ZRNumber total = GetGesamtVAMenge();
      // The sign of the total decides what exceeding means. With a total of 10, v 12 gives an
      // excess of 2; with a total of -10, v -12 also gives 2, while -8 gives -2 and does not
      // exceed.
      const ZRNumber excess = IsNegative(total) ? total - v : v - total;
      const bool exceeds = !excess.IsEmpty() && excess.GetRawValue() > 0.0;
      if (GetFlag(28) == 'G') {
        if (!v.IsEmpty() && exceeds && parent) {
          const ZRNumber parentTotal = parent->GetGesamtVAMenge();
          const ZRNumber parentVA = parent->GetVAMenge();
          if (IsEmptyOrZero(parentTotal)) {
            // Without a usable total there is no ratio to divide by; below a position the entered
            // value itself becomes the VA quantity.
            if (parent->IsLVItemPosition()) vaChange = VaChange::Formula;
          } else if (!IsEmptyOrZero(parentVA)) {
            // Without a VA quantity of the parent the ratio is unknown: the VA
            // quantity stays as it is.
            vaNumber = v / (parentTotal / parentVA);
            vaChange = VaChange::Number;
          }
        }
      } else if (parent && parent->IsLVItemPosItem()) {
        const ZRNumber parentTotal = parent->GetGesamtVAMenge();
        if (!v.IsEmpty() && exceeds && !IsEmptyOrZero(parentTotal)) {
          // The VA quantity is expressed per unit of the parent total: v 60 under a parent total
          // of 20 gives 3, which multiplied by 20 is the 60 again.
          vaNumber = v / parentTotal;
          vaChange = VaChange::Number;
        }
      } else if (parent && parent->IsLVItemGroup()) {
        const ZRNumber va = GetVAMenge();
        // Directly below a group the comparison is with the item's own VA quantity, not with the
        // total. Magnitudes are compared, so -12 replaces -10 but -8 does not.
        if (!v.IsEmpty() && (va.IsEmpty() || MagnitudeLeistungsItemMengen(v) > MagnitudeLeistungsItemMengen(va))) vaChange = VaChange::Formula;
      }
    }
  } catch (const ZRArithmeticException&) {
    return;  // cannot compute what follows: nothing is stored
  }

  // LE is stored first, so the setters called next already find the new value on the item.
  m_orderQuantities.Edit().leMengeNeu = value;
  if (reFollows) SetReMengeNeu(value, IsLEMengeKostenFlag(), 0);
  if (vaChange == VaChange::Formula) SetVAMenge(value, 0);
  else if (vaChange == VaChange::Number) SetVAMenge(vaNumber, 0);
  SetModified(1);
}

// ---------------------------------------------------------------------------
// checks

int ZRLVLeistungsItem::IsValidReKleinerAlteReMenge(const ZRNumber& value) {
  try {
    if (!LvOption(GetLv(), 7286)) return 1;
    const ZRNumber old = GetMenge(2);
    if (!old.IsEmpty() && (value.IsEmpty() || value < old)) return 0;
    return 1;
  } catch (const ZRArithmeticException&) {
    return 0;
  }
}

int ZRLVLeistungsItem::IsValidLeKleinerAlteLeMenge(const ZRNumber& value, bool production) {
  try {
    if (!LvOption(GetLv(), 7286)) return 1;
    // The production quantity has its own old value; the same rule is applied to whichever one is
    // chosen.
    const ZRNumber old = production ? GetProdLeMengeAlt() : ZRNumber(GetMenge(3));
    if (old.IsEmpty()) return 1;
    if (value.IsEmpty()) return 0;
    // Magnitudes may not shrink: negative quantities may not move towards zero.
    const ZRNumber d = IsNegative(old) ? old - value : value - old;
    if (IsNegative(d) && std::fabs(d.GetRawValue()) >= kTolerance) return 0;
    return 1;
  } catch (const ZRArithmeticException&) {
    return 0;
  }
}

int ZRLVLeistungsItem::IsValidReGroesserVAMenge(const ZRNumber& value) {
  try {
    ZRLV* lv = GetLv();
    if (!LvOption(lv, 7287)) return 1;
    const ZRNumber total = GetGesamtVAMenge();
    if (value.IsEmpty() || total.IsEmpty()) return 1;
    // The limit is the total raised by the allowed percentage: 10 percent on 200 gives 220, so 220
    // passes and 221 is refused. Without option 7288 the total itself is the limit.
    const ZRNumber limit = (ZRNumber(1) + OverQuantityPercent(lv) / ZRNumber(100)) * total;
    if (!limit.IsValid()) return 0;  // an infinite limit decides nothing
    return value > limit ? 0 : 1;
  } catch (const ZRArithmeticException&) {
    return 0;
  }
}

int ZRLVLeistungsItem::IsValidLeGroesserVAMenge(const ZRNumber& value) {
  try {
    ZRLV* lv = GetLv();
    if (!LvOption(lv, 7287) || IsLVItemGroup() || IsLVItemTextPosition()) return 1;
    const ZRNumber total = GetGesamtVAMenge();
    if (value.IsEmpty()) return 1;
    ZRNumber d;
    if (total.IsEmpty()) {
      // Without a total the whole value counts as excess, so a positive quantity beyond the
      // tolerance is refused.
      d = value;
    } else {
      const ZRNumber limit = (ZRNumber(1) + OverQuantityPercent(lv) / ZRNumber(100)) * total;
      if (!limit.IsValid()) return 0;
      // For a negative total the difference is turned round: -100 with 10 percent gives a limit of
      // -110, and the value -115 exceeds it by 5.
      d = IsNegative(total) ? limit - value : value - limit;
    }
    if (!d.IsEmpty() && d.GetRawValue() > 0.0 && std::fabs(d.GetRawValue()) >= kTolerance) return 0;
    return 1;
  } catch (const ZRArithmeticException&) {
    return 0;
  }
}

namespace {
// The reach limit of an internal position: the climb from its parent ends at
// the first position (the limit is the number of internal positions passed)
// or at the first LE-reportable internal position (returned).
ZRLVLeistungsItem* ClimbToReportingIntern(ZRLVLeistungsItem* item, int& limit) {
  // The count is written even when null is returned, and callers go on to use it as the distance
  // limit of their downward walk.
  limit = 0;
  for (ZRLVLeistungsItem* a = AsServiceLeistungsItemMengen(item->GetParentItem()); a; a = AsServiceLeistungsItemMengen(a->GetParentItem())) {
    if (a->IsLVItemPosition()) return nullptr;
    if (a->IsLVItemInternPosition() && a->IsLEmeldepflichtig(0, 1)) return a;
    ++limit;
  }
  return nullptr;
}
}  // namespace

// The answer runs opposite to the checks above: 1 reports a conflict, meaning the new VA quantity
// would push a total below the LE quantity already reported, and 0 lets it pass. On a conflict
// newTotalVA and oz describe the item concerned. le can be overwritten even when the answer is 0,
// so callers should read it only after a 1.
int ZRLVLeistungsItem::IsValidNeueVAMengeKleinerLEMenge(const ZRNumber& newVA, ZRNumber& le, ZRNumber& newTotalVA,
                                                        ZRString& oz) {
  ZRLV* lv = GetLv();
  if (!lv || !lv->IsAuftragsLV() || IsLVItemGroup() || IsLVItemTextPosition()) return 0;
  if (IsLVItemInternPosition()) {
    ZRLVPosition* position = static_cast<ZRLVInternPosition*>(this)->GetPosition();
    // The position reports LE itself, so its internal positions are not checked.
    if (position && position->IsLEmeldepflichtig(0, 1)) return 0;
  }
  try {
    ZRNumber x = newVA;
    const bool reportable = IsLEmeldepflichtig(0, 1) != 0;
    if (IsLVItemPosition() && reportable) {
      // For a reporting position the new VA quantity is compared with LE directly; x still holds
      // newVA.
      le = GetLeMengeNeu();
    } else if ((IsLVItemInternPosition() && reportable) || !HasChildsIgnoringTextpos()) {
      le = GetLeMengeNeu();
      x = GetGesamtVAMenge();
      const ZRNumber v = GetVAMenge();
      if (!IsEmptyOrZero(v)) {
        const ZRNumber s = (!reportable && !x.IsEmpty() && !le.IsEmpty() && x > le) ? le : x;
        // The total is projected onto the new VA quantity. With v 2, a total of 20 and newVA 1.5,
        // x becomes 15, which conflicts with an LE of 18. An item that does not report starts from
        // LE when that is smaller than the total: 1.5 * 18 / 2 = 13.5, again below 18.
        x = newVA * s / v;
      }
    } else {
      const ZRNumber v = GetVAMenge();
      // A start value far beyond usual depths: descendants that do not report are passed over
      // until a reporting item or the climb lowers the limit.
      int limit = 1000;
      if (IsLVItemInternPosition()) {
        if (ClimbToReportingIntern(this, limit)) {
          le = GetLeMengeNeu();
          x = GetGesamtVAMenge();
          if (!IsEmptyOrZero(v)) {
            const ZRNumber s = (!x.IsEmpty() && !le.IsEmpty() && x > le) ? le : x;
            x = newVA * s / v;
            if (Below(x, le)) {
              newTotalVA = x;
              oz = GetOrdnungsZahl();
              return 1;
            }
          }
        }
      }
      int answer = 0;
      WalkBelowLeistungsItemMengen(this, 0, [&](ZRLVLeistungsItem* d, int k) {
        // Returning false skips only the current subtree, so this test keeps later siblings from
        // overwriting the conflict already found.
        if (answer) return false;
        const bool dReportable = d->IsLEmeldepflichtig(0, 1) != 0;
        // A reporting item sets the limit to its own distance; from then on items deeper than that
        // are checked even if they do not report, also in subtrees visited later.
        if (dReportable) limit = k;
        else if (k <= limit) return true;
        le = d->GetLeMengeNeu();
        x = d->GetGesamtVAMenge();
        if (!IsEmptyOrZero(v)) {
          x = newVA * x / v;
          if (Below(x, le)) {
            newTotalVA = x;
            oz = d->GetOrdnungsZahl();
            answer = 1;
            return false;
          }
        }
        return true;
      });
      if (answer) return 1;
    }
    if (Below(x, le)) {
      newTotalVA = x;
      oz = GetOrdnungsZahl();
      return 1;
    }
    return 0;
  } catch (const ZRArithmeticException&) {
    // Cannot decide: the new VA quantity is not taken.
    newTotalVA.SetEmpty();
    oz = GetOrdnungsZahl();
    return 1;
  }
}

// ---------------------------------------------------------------------------
// LE maintenance after VA changes

void ZRLVLeistungsItem::ReduceLEMenge(const ZRNumber& newVA) {
  const ZRNumber v = GetVAMenge();
  const bool reportable = IsLEmeldepflichtig(0, 1) != 0;
  if (IsLVItemPosition() && reportable) {
    SetLeMengeNeu(newVA, 1, 0);
  } else if (IsLVItemInternPosition() && reportable) {
    // In this branch the scaled totals replace LE in the item and in its internal positions
    // without a comparison, so LE may rise as well as fall.
    SetLeMengeNeu(Scaled(GetGesamtVAMenge(), v, newVA), 1, 0);
    WalkBelowLeistungsItemMengen(this, 0, [&](ZRLVLeistungsItem* d, int) {
      if (d->IsLVItemInternPosition()) d->SetLeMengeNeu(Scaled(d->GetGesamtVAMenge(), v, newVA), 1, 0);
      return true;
    });
  } else if (!IsLVItemInternPosition() || HasChildsIgnoringTextpos()) {
    int limit = 1000;
    if (IsLVItemInternPosition() && ClimbToReportingIntern(this, limit)) {
      const ZRNumber candidate = Scaled(Smaller(GetGesamtVAMenge(), GetLeMengeNeu()), v, newVA);
      // Stores only a smaller value; an LE quantity that already fits the new VA quantity stays as
      // it is.
      if (Below(candidate, GetLeMengeNeu())) SetLeMengeNeu(candidate, 1, 0);
    }
    WalkBelowLeistungsItemMengen(this, 0, [&](ZRLVLeistungsItem* d, int k) {
      const bool dReportable = d->IsLEmeldepflichtig(0, 1) != 0;
      if (dReportable) limit = k;
      else if (k < limit) return true;
      const ZRNumber candidate = Scaled(d->GetGesamtVAMenge(), v, newVA);
      if (Below(candidate, d->GetLeMengeNeu())) d->SetLeMengeNeu(candidate, 1, 0);
      return true;
    });
  } else {
    // An internal position without children starts from the smaller of total and LE: with a total
    // of 20, LE 12, v 4 and newVA 3 the result is 12 / 4 * 3 = 9.
    SetLeMengeNeu(Scaled(Smaller(GetGesamtVAMenge(), GetLeMengeNeu()), v, newVA), 1, 0);
  }

  const ZRNumber ownLe = GetLeMengeNeu();
  // When the item ends up with exactly the new VA quantity, or an internal position with none, an
  // LE quantity entered on a group above is cleared. The climb stops before the root and passes
  // over groups whose LE is already empty, so actions run only for groups that lost a value.
  if (ownLe == newVA || (IsLVItemInternPosition() && ownLe.IsEmpty())) {
    ZRLV* lv = GetLv();
    for (ZRLVLeistungsItem* a = AsServiceLeistungsItemMengen(GetParentItem()); a && !a->IsLVItemRoot(); a = AsServiceLeistungsItemMengen(a->GetParentItem())) {
      if (!a->IsLVItemGroup() || ZRNumber(a->GetLeMengeNeu()).IsEmpty()) continue;
      a->SetLeMengeNeu(ZRNumber(), 1, 0);
      if (lv) {
        theActionPool.ExecuteActionsFor(lv, kMengenMustActualize, 0, a);
        theActionPool.ExecuteActionsFor(lv, kMengenItemValueChanged, 0, a);
      }
    }
  }
}

// The opposite direction of ReduceLEMenge: it scales LE along with the VA quantity, for internal
// positions that do not report and lie more than one level below GetLMILevel() of their position.
// Here too the stored VA quantity must still be the old one.
void ZRLVLeistungsItem::ExpandLEMenge(const ZRNumber& newVA) {
  if (!IsLVItemInternPosition() || IsLEmeldepflichtig(0, 1)) return;
  ZRLVPosition* position = static_cast<ZRLVInternPosition*>(this)->GetPosition();
  if (!position || GetTypeLevel() <= position->GetLMILevel() + 1) return;
  const ZRNumber v = GetVAMenge();
  ZRLVLeistungsItem* parent = AsServiceLeistungsItemMengen(GetParentItem());
  const ZRNumber parentLe = parent ? ZRNumber(parent->GetLeMengeNeu()) : ZRNumber();
  // With LE 10, v 4 and newVA 6 the result is 6 * 10 / 4 = 15. Without a usable old VA quantity
  // there is no ratio, so newVA is multiplied by the parent's LE: 6 * 3 = 18.
  const ZRNumber own = IsEmptyOrZero(v) ? newVA * parentLe : newVA * ZRNumber(GetLeMengeNeu()) / v;
  SetLeMengeNeu(own, 1, 0);
  WalkBelowLeistungsItemMengen(this, 0, [&](ZRLVLeistungsItem* d, int) {
    if (!d->IsLVItemInternPosition()) return true;
    // Each descendant is scaled from its own LE, but the fallback uses the LE of the parent of the
    // starting item for all of them.
    d->SetLeMengeNeu(IsEmptyOrZero(v) ? newVA * parentLe : newVA * ZRNumber(d->GetLeMengeNeu()) / v, 1, 0);
    return true;
  });
}

// Spreads an LE quantity over all descendants as a share of their own totals. The item itself is
// not changed.
void ZRLVLeistungsItem::SetLeMengeNeuInChildren(ZRLVLeistungsItem* item, ZRFormulaNumber value, bool costBased,
                                                bool skipPassedOn, bool notify) {
  if (!item) return;
  ZRLV* lv = item->GetLv();
  if (!lv) return;
  ZRNumber factor = value;
  const ZRNumber total = item->GetGesamtMenge(1);
  // With an LE of 50 and a total of 200 the factor is 0.25, and a descendant with a total of 40
  // gets 10. A cost-based value is already such a share and must not be divided again; without a
  // usable total the value itself serves as the factor.
  if (!IsEmptyOrZero(total) && !costBased) factor = ZRNumber(value) / total;
  WalkBelowLeistungsItemMengen(item, 0, [&](ZRLVLeistungsItem* d, int) {
    // Returning true leaves out this item alone; its children are still visited and tested for
    // themselves.
    if (lv->IsFiltered() && !d->IsInFilter()) return true;
    if (skipPassedOn && d->GetWeitergabeStatus() == 2) return true;
    d->SetLeMengeNeu(d->GetGesamtMenge(1) * factor, 1, 0);
    // Actions run only for items without real children, after their quantity is stored.
    if (notify && !d->HasChildsIgnoringTextpos()) theActionPool.ExecuteActionsFor(lv, kMengenMustActualize, 0, d);
    return true;
  });
}

// Passes the LE quantities of reporting items below a non-reporting item down to their
// descendants. An item that reports itself is left alone.
void ZRLVLeistungsItem::CheckAndSetLeMengeNeu(ZRLVLeistungsItem* item, bool notify) {
  if (!item || item->IsLEmeldepflichtig(0, 1)) return;
  const int typeFlag = ProjectTypeFlag(item->GetLv());
  const bool skipPassedOn = typeFlag >= 1 && typeFlag <= 3;
  std::vector<ZRLVLeistungsItem*> reporting;
  WalkBelowLeistungsItemMengen(item, 0, [&](ZRLVLeistungsItem* d, int) {
    // The items are collected before anything is written, so the set does not depend on the
    // changes made below. Items without real children have nothing to pass on.
    if (d->IsLEmeldepflichtig(0, 1) && d->HasChildsIgnoringTextpos()) reporting.push_back(d);
    return true;
  });
  for (ZRLVLeistungsItem* d : reporting) {
    // The list is in pre-order, so an outer item is handled before one nested in it, and the
    // nested one is read here with the value the outer one has just given it.
    ZRFormulaNumber value = d->GetLeMengeNeu();
    bool costBased = false;
    if (d->IsLEMengeKostenFlag()) {
      const ZRNumber sum = d->GetEKTSum(1, 1);
      // A zero cost sum is no base for shares, as an empty one.
      if (!IsEmptyOrZero(sum)) {
        // The LE value is an amount of cost here, so dividing by the cost sum gives the share: 50
        // of 200 is 0.25. Without a usable sum the value is treated as a quantity and divided by
        // the total instead.
        value = ZRNumber(value) / sum;
        costBased = true;
      }
    }
    SetLeMengeNeuInChildren(d, value, costBased, skipPassedOn, notify);
  }
}
