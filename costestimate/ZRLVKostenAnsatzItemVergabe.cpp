// Award values and shares of a cost-estimate line (ATF scaling, award
// factors, KF factor, proportional quantities, own and rest shares) and the
// multi-edit access to lines.

#include <cmath>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStatesPool.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"
#include "support/ZRSColl.h"
#include "support/ZRNumberGuard.h"

namespace {

const ZRCurrencyConversionManager& Currencies() { return theCurrencyConversionManager; }

// Drops the currency after conversion, so amounts from different currencies can be added and
// divided as plain numbers.
ZRNumber KAWValue(const ZRCurrencyNumber& amount) { return Currencies().ConvertToKAW(amount).GetValue(); }

}  // namespace

// ---- ATF and value ---------------------------------------------------------------------------

// A line without the rare part has the ATF 1.
ZRNumber ZRLVKostenAnsatzItem::GetATF() const {
  if (!m_extras.Exists()) return ZRNumber(1);
  const ZRNumber& atf = m_extras->m_ATF;
  // A stored but empty ATF also reads as 1, which leaves 0 as the one value that callers treat
  // specially.
  return atf.IsEmpty() ? ZRNumber(1) : atf;
}

// Changes the scale alone: the stored value and award amounts are not rewritten, so what GetWert
// and ReadUnderATF return moves with the new ATF.
void ZRLVKostenAnsatzItem::SetATF(const ZRNumber& atf) {
  const ZRNumber& current = m_extras->m_ATF;
  if (atf == current) return;
  ZRNumber rounded = atf;
  rounded.Round(14);
  // The second comparison catches an input that differs from the stored ATF only in digits removed
  // by the rounding; it must not mark the line modified.
  if (rounded == current) return;
  m_extras.Edit().m_ATF = rounded;
  SetModified(1);
}

// Every line of a run is stored and read once: two present numbers take the
// plain product and quotient (as the number's operators give them) inline,
// any other case the operators themselves.
// An ATF of 0 disables the scaling: the value is read as SetWert stored it.
ZRExtendedNumber ZRLVKostenAnsatzItem::GetWert() const {
  // Reverses SetWert: with an ATF of 4, a value of 200 is stored as 50 and read back as 50 * 4 =
  // 200.
  const ZRNumber atf = GetATF();
  ZRExtendedNumber r(atf.IsZero() ? m_calcWert
                     : m_calcWert.IsEmpty() || atf.IsEmpty()
                         ? m_calcWert * atf
                         : ZRNumber::FromRaw(m_calcWert.GetRawValue() * atf.GetRawValue()));
  r.SetStatus(ZRStatusDefault);
  return r;
}

// Stores the value divided by the ATF and leaves the modified mark alone. The test for zero comes
// first because the divisions below need a nonzero ATF.
void ZRLVKostenAnsatzItem::SetWert(const ZRExtendedNumber& v) {
  const ZRNumber atf = GetATF();
  const ZRNumber value(v);
  if (atf.IsZero()) {
    m_calcWert = value;
  } else if (value.IsEmpty() || atf.IsEmpty()) {
    m_calcWert = value / atf;
  } else {
    m_calcWert = ZRNumber::FromRaw(value.GetRawValue() / atf.GetRawValue());
  }
}

// Scales a copy of a stored award amount; the member itself is not changed. As in GetWert, an ATF
// of 0 returns the amount as stored.
ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::ReadUnderATF(const ZRFormulaCurrencyNumber& member) const {
  const ZRNumber atf = GetATF();
  if (atf.IsZero()) return member;
  ZRFormulaCurrencyNumber r(member);
  r.SetValue(member.GetValue() * atf);
  return r;
}

// Counterpart of ReadUnderATF. With an ATF of 4, an amount of 100 is stored as 100 * 0.25 = 25 and
// read back as 25 * 4 = 100. Both must treat an ATF of 0 alike, or amounts would not survive a
// round trip.
ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::StoredUnderATF(const ZRFormulaCurrencyNumber& v) const {
  const ZRNumber atf = GetATF();
  if (atf.IsZero()) return v;
  ZRFormulaCurrencyNumber r(v);
  r.SetValue(v.GetValue() * (ZRNumber(1) / atf));
  return r;
}

// ---- award values ------------------------------------------------------------------------------

ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::GetGrenzwertDerVergabe() const {
  return ReadUnderATF(m_extras->m_grenzwertVergabe);
}
// The limit, the award and the m_kalkIst amount are held under the ATF, so read them through these
// getters rather than from the members.
ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::GetVergabe() const { return ReadUnderATF(m_extras->m_vergabe); }
ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::GetErwRest() const { return ReadUnderATF(m_extras->m_kalkIst); }
ZRCurrencyNumber ZRLVKostenAnsatzItem::GetVergabeKAW() const { return Currencies().ConvertToKAW(GetVergabe()); }

void ZRLVKostenAnsatzItem::SetGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& v, int mark, bool force) {
  // A line that is a NuPosRef keeps its limit unless the caller forces the write.
  if (IsNuPosRef() && !force) return;
  if (v == m_extras->m_grenzwertVergabe) return;
  m_extras.Edit().m_grenzwertVergabe = StoredUnderATF(v);
  // Only a mark of exactly 1 flags the line as modified; other values write silently.
  if (mark == 1) SetModified(1);
}

void ZRLVKostenAnsatzItem::SetVergabe(const ZRFormulaCurrencyNumber& v) {
  if (v == m_extras->m_vergabe) return;
  m_extras.Edit().m_vergabe = StoredUnderATF(v);
  SetModified(1);
}

// Writes the member that GetErwRest reads, although the two names differ.
void ZRLVKostenAnsatzItem::SetErwWert(const ZRFormulaCurrencyNumber& v) {
  if (v == m_extras->m_kalkIst) return;
  m_extras.Edit().m_kalkIst = StoredUnderATF(v);
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetErwWert(const ZRCurrencyNumber& v) { SetErwWert(ZRFormulaCurrencyNumber(v)); }

// ---- award factors -----------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::SetVergabeFaktor(const ZRFormulaNumber& f) {
  // The check stands before the comparison and the write, so it sees the factor before anything is
  // stored.
  korvel::RequireCalculable(f, "line award factor", "ZRLVKostenAnsatzItem", "SetVergabeFaktor");
  if (f == m_extras->m_nachlassFaktor) return;
  m_extras.Edit().m_nachlassFaktor = f;
  SetModified(1);
  // Reached only after a real change; an equal factor has already returned.
  AddToItemsMehrfachverarbeitung();
}

ZRFormulaNumber ZRLVKostenAnsatzItem::GetVergabeFaktorAngebot() {
  ZRLV* lv = GetLv(0);
  // 1 is the neutral factor, used when there is no LV or when no case below applies.
  if (!lv) return ZRFormulaNumber(1);
  // In an offer LV the factor comes from the LV by cost type, cumulative or not depending on its
  // option. A line without a cost type falls through to the tests below.
  if (lv->IsAngebotLV()) {
    if (ZRKostenart* k = GetKostenArt())
      return lv->GetBerechnungNFOption() ? lv->GetVergabeFaktorKumulativ(k) : lv->GetVergabeFaktor(k);
  }
  // An order LV uses the factor stored on the line by SetVergabeFaktor.
  if (lv->IsAuftragsLV()) return m_extras->m_nachlassFaktor;
  return ZRFormulaNumber(1);
}

ZRNumber ZRLVKostenAnsatzItem::GetVergabeFaktorAuftrag() const {
  try {
    const ZRFormulaCurrencyNumber g = GetGrenzwertDerVergabe();
    const ZRFormulaCurrencyNumber v = GetVergabe();
    // A missing amount or a limit of zero gives no factor, which also keeps zero out of the
    // divisions below.
    if (g.IsEmpty() || v.IsEmpty() || g.GetValue().IsZero()) return {};
    const ZRNumber gk = KAWValue(g), vk = KAWValue(v);
    // With a negative limit the plain quotient would point the wrong way. For a limit of -100 and
    // an award of -80 the result is 1 + (-80 + 100) / 100 = 1.2, where the quotient would be 0.8.
    if (gk.GetRawValue() < 0) return SumIgnoringEmpty(ZRNumber(1), (vk - gk) / ZRNumber(std::fabs(gk.GetRawValue())));
    // For a positive limit of 200 and an award of 150 the factor is 0.75.
    return vk / gk;
  } catch (const ZRException&) {
    // A calculation error is answered as an empty factor, which GetKF then replaces by 1.
    return {};
  }
}

ZRNumber ZRLVKostenAnsatzItem::GetKF() {
  ZRLVLeistungsItem* item = GetPosition();
  if (!item || !GetLv(0)) return {};
  const ZRNumber va = item->GetVAMenge();
  // The VA quantity is just a precondition here; it does not enter the result.
  if (va.IsEmpty() || va.IsZero()) return {};
  ZRNumber f = GetVergabeFaktorAuftrag();
  if (f.IsEmpty()) f = ZRNumber(1);
  // The divisor stays empty for positions that match none of the cases below, and the award factor
  // is then returned undivided.
  ZRNumber d;
  if (item->IsLVItemInternPosition()) {
    d = item->GetGesamtLVVAFaktor();
  } else if (auto* pos = dynamic_cast<ZRLVPosition*>(item)) {
    if (pos->IsGemeinkosten() || pos->IsNU() || pos->GetErloesPos()) d = pos->GetLVVAFaktor();
  }
  if (d.IsEmpty() || d.IsZero()) return f;
  // An award factor of 0.9 and a divisor of 1.5 give 0.6.
  return f / d;
}

// ---- shares ------------------------------------------------------------------------------------

namespace {

// Mode 1 takes the plain quantity; every other mode takes the LVVA factor quantity.
ZRNumber QuantityOf(ZRLVLeistungsItem* x, unsigned char qt, int mode) {
  return mode == 1 ? ZRNumber(x->GetMenge(qt)) : x->GetLVVAFaktorMenge(qt);
}

// Carries the line's quantity outwards: it is multiplied by the quantity of each enclosing intern
// position and finally by that of the position around them. An empty line quantity stays empty,
// whereas an empty position quantity makes the result 0.
ZRNumber Carried(ZRLVKostenAnsatzItem& line, unsigned char qt, int mode, bool nu) {
  ZRNumber m = line.GetMenge();
  if (m.IsEmpty()) return m;
  ZRLVLeistungsItem* x = line.GetPosition();
  // With nu set the plain quantity is used whatever the mode.
  auto q = [&](ZRLVLeistungsItem* item) { return nu ? ZRNumber(item->GetMenge(qt)) : QuantityOf(item, qt, mode); };
  // Ends at the first position that is not intern, at the top of the tree, or as soon as the
  // product is zero.
  while (x && x->IsLVItemInternPosition() && !m.IsZero()) {
    const ZRNumber qx = q(x);
    m = qx.IsEmpty() ? ZRNumber(0) : m * qx;
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(x->GetParentItem());
    // Dividing by the parent's quantity cancels the multiplication that follows at the parent. In
    // mode 3, with a line quantity of 2, an intern quantity of 3 and a parent quantity of 10: 2 *
    // 3 / 10 = 0.6, then 0.6 * 10 = 6.
    if (x->GetFlag(28) == 'G' && parent) {
      const ZRNumber pq = nu ? ZRNumber(parent->GetMenge(qt)) : parent->GetLVVAFaktorMenge(qt);
      if (!pq.IsEmpty() && !pq.IsZero()) m = m / pq;
    }
    x = parent;
  }
  // Without an outer position the product so far is the answer.
  if (!x) return m;
  if (ZRNumber(x->GetMenge(qt)).IsEmpty()) return ZRNumber(0);
  const ZRNumber qx = q(x);
  return qx.IsEmpty() ? ZRNumber(0) : m * qx;
}

// Turns an amount for the line's own quantity into one for the carried quantity: 500 for a
// quantity of 5, carried to 20, gives 500 * 20 / 5 = 2000. An empty share skips the
// multiplication, and an empty or zero own quantity skips the division.
ZRNumber Proportional(ZRLVKostenAnsatzItem& line, const ZRCurrencyNumber& value, const ZRNumber& share) {
  ZRNumber r = KAWValue(value);
  if (!r.IsEmpty() && !share.IsEmpty()) r = r * share;
  const ZRNumber own = line.GetMenge();
  if (!own.IsEmpty() && !own.IsZero()) r = r / own;
  return r;
}

}  // namespace

ZRNumber ZRLVKostenAnsatzItem::GetAnteiligeMenge(unsigned char qt, int mode) { return Carried(*this, qt, mode, false); }
ZRNumber ZRLVKostenAnsatzItem::GetAnteiligeMengeNU(unsigned char qt, int mode) { return Carried(*this, qt, mode, true); }

ZRNumber ZRLVKostenAnsatzItem::GetAnteiligeVergabe() {
  // The award is carried with plain quantities (mode 1), the limit and the GetErwRest amount below
  // with LVVA factor quantities (mode 3).
  return Proportional(*this, GetVergabe(), GetAnteiligeMenge(1, 1));
}
ZRNumber ZRLVKostenAnsatzItem::GetAnteiligenGrenzwertDerVergabe() {
  return Proportional(*this, GetGrenzwertDerVergabe(), GetAnteiligeMenge(1, 3));
}
ZRNumber ZRLVKostenAnsatzItem::GetAnteiligenErwWert() { return Proportional(*this, GetErwRest(), GetAnteiligeMenge(1, 3)); }

ZRExtendedNumber ZRLVKostenAnsatzItem::GetEigenanteil() {
  ZRExtendedNumber empty;
  empty.SetStatus(ZRStatusEmpty);
  // The question arises only for a calculated group line. Other lines answer with the empty
  // status, which sets them apart from a group whose remainder is empty.
  if (m_calcWert.IsEmpty() || !HasChilds()) return empty;
  ZRNumber r = m_calcWert;
  ZRLV* lv = GetLv(0);
  const bool filtered = lv && lv->IsFiltered();
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(GetChildItemAt(i));
    if (!child) continue;
    const ZRNumber w = child->GetWert();
    if (w.IsEmpty()) continue;
    // CalcWert leaves the same children out of the group's value, so they must not be subtracted
    // here either.
    if (filtered && !child->IsInFilterForCalculation()) continue;
    r = r - w;
  }
  // Floating-point subtraction leaves traces: 0.3 - 0.1 - 0.2 gives about -0.00000000000000003.
  // Remainders this small are answered as empty instead of as a tiny share.
  if (!r.IsEmpty() && std::fabs(r.GetRawValue()) < 0.00001) r = ZRNumber();
  ZRExtendedNumber out(r);
  out.SetStatus(ZRStatusDefault);
  return out;
}

ZRExtendedNumber ZRLVKostenAnsatzItem::GetEigenanteilMenge() {
  ZRExtendedNumber empty;
  empty.SetStatus(ZRStatusEmpty);
  if (m_menge.IsEmpty() || !HasChilds()) return empty;
  ZRNumber r = m_menge;
  const bool hours = IsStundenkostenart() != 0;
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(GetChildItemAt(i));
    if (!child) continue;
    // An hours group counts only its hours children, as CalcMenge does when it adds up the
    // quantity.
    if (hours && !child->IsStundenkostenart()) continue;
    const ZRNumber q = child->GetMenge();
    if (q.IsEmpty()) continue;
    const ZRNumber f = child->GetFaktor();
    // A child of type L counts with its quantity divided by its factor. From a group quantity of
    // 10, a child with quantity 6 and factor 2 takes 3 and leaves 7; under type F it would take 6
    // and leave 4. An empty or zero factor also means the plain quantity.
    if (child->GetFaktorType() == FAKTOR_L && !f.IsEmpty() && !f.IsZero()) r = r - q / f;
    else r = r - q;
  }
  if (!r.IsEmpty() && std::fabs(r.GetRawValue()) < 0.00001) r = ZRNumber();
  ZRExtendedNumber out(r);
  out.SetStatus(ZRStatusDefault);
  return out;
}

// The denominator o + s may be 0 (every rate of the KAS is 0) or empty: the
// share is then unknown and answered empty rather than raised from a getter.
ZRNumber ZRLVKostenAnsatzItem::GetRestAnteil() {
  // Collects the scaled rates of the other lines of this position with the same KAS. With 30 on
  // this line and 50 and 20 on two others, the share is 30 / 100 = 0.3.
  ZRNumber s(0);
  const ZRString kas = GetKAS();
  ZRLVLeistungsItem* item = GetPosition();
  ZRLVKostenAnsatzItem* tree = item ? item->GetRealKostenAnsatzTree() : nullptr;
  if (tree) {
    std::vector<ZRLVItem*> stack;
    for (int i = tree->GetNumChilds() - 1; i >= 0; --i) stack.push_back(tree->GetChildItemAt(i));
    while (!stack.empty()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(stack.back());
      stack.pop_back();
      // An item that is not a cost line is skipped together with what lies below it.
      if (!line) continue;
      // This line is left out here because its rate enters the total separately, through o.
      if (line != this && line->GetKAS() == kas)
        s = SumIgnoringEmpty(s, KAWValue(line->GetATF() * ZRCurrencyNumber(line->GetAnsatz())));
      for (int i = line->GetNumChilds() - 1; i >= 0; --i) stack.push_back(line->GetChildItemAt(i));
    }
  }
  const ZRNumber o = KAWValue(GetATF() * ZRCurrencyNumber(GetAnsatz()));
  const ZRNumber total = SumIgnoringEmpty(o, s);
  if (total.IsEmpty() || total.IsZero()) return {};
  return o / total;
}

// ---- multi-edit ----------------------------------------------------------------------------------

// A multi-edit write passes the same gate as an edit of the service item: the
// LV's lock and the item's own lock and permission.
bool ZRLVKostenAnsatzItem::IsMultiEditAllowed() {
  if (ZRLVLeistungsItem* item = GetPosition())
    return item->IsModifyAllowedGroupOrPosition() && item->IsModifyAllowed(0) != 0;
  // Without a position only the line's own permission can decide.
  return IsModifyAllowed(0) != 0;
}

void ZRLVKostenAnsatzItem::SetMFMenge(const ZRNumber& q) {
  // Groups are refused because CalcMenge overwrites their quantity with the sum of their children.
  if (HasChilds() || !IsMultiEditAllowed()) return;
  SetMenge(q, 1);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFFaktor(const ZRNumber& f) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  SetFaktor(f);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFBedarfProEinheit(const ZRFormulaExtendedNumber& b) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  SetBedarfProEinheit(b);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFBedarfProEinheit(const ZRNumber& b) {
  SetMFBedarfProEinheit(ZRFormulaExtendedNumber(b));
}

// Unlike the neighbouring setters this accepts group lines as well. An object that is not a
// ZRStundenart reaches SetBAS as null.
void ZRLVKostenAnsatzItem::SetMFBAS(ZRModelObject* h) {
  if (!IsMultiEditAllowed()) return;
  SetBAS(dynamic_cast<ZRStundenart*>(h));
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFAnsatz(const ZRCurrencyNumber& r) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  // The 0 stores the amount as a rate; 1 would split it as a wage.
  SetAnsatz(r, 0);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFGrenzwertDerVergabe(const ZRFormulaCurrencyNumber& v) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  // The write is not forced, so a line that is a NuPosRef keeps its limit even in a multi-edit.
  SetGrenzwertDerVergabe(v, 1, false);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFGrenzwertDerVergabe(const ZRCurrencyNumber& v) {
  SetMFGrenzwertDerVergabe(ZRFormulaCurrencyNumber(v));
}

void ZRLVKostenAnsatzItem::SetMFVergabe(const ZRFormulaCurrencyNumber& v) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  SetVergabe(v);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFVergabe(const ZRCurrencyNumber& v) { SetMFVergabe(ZRFormulaCurrencyNumber(v)); }

void ZRLVKostenAnsatzItem::SetMFErwWert(const ZRFormulaCurrencyNumber& v) {
  if (HasChilds() || !IsMultiEditAllowed()) return;
  SetErwWert(v);
  AddToItemsMehrfachverarbeitung();
}

void ZRLVKostenAnsatzItem::SetMFErwWert(const ZRCurrencyNumber& v) { SetMFErwWert(ZRFormulaCurrencyNumber(v)); }

namespace {

// The pool delivers the texts as one string separated by '|'. The index used by the two methods
// below is the place in that list, not the state code.
int FaktorTypeTexts(ZRSColl<ZRString>& texts) {
  return ZRString::Split(theZRStateUCharPool.GetStateTexts(ZRLVKostenAnsatzItem::FAKTOR_STATE_SET), texts, "|");
}

}  // namespace

// The listed texts are trimmed before comparison, the argument is not. The -1 for an unknown text
// is rejected by SetMFFaktorType.
short ZRLVKostenAnsatzItem::GetMFFaktorTypeIndex(const ZRString& text) const {
  ZRSColl<ZRString> texts;
  const int n = FaktorTypeTexts(texts);
  for (int i = 0; i < n; ++i) {
    ZRString t = texts.GetAt(i);
    t.Trim();
    if (t == text) return static_cast<short>(i);
  }
  return -1;
}

void ZRLVKostenAnsatzItem::SetMFFaktorType(short index) {
  ZRSColl<ZRString> texts;
  const int n = FaktorTypeTexts(texts);
  if (index < 0 || index >= n || !IsMultiEditAllowed()) return;
  // The index is translated to the state code through its text, since list places and codes are
  // different things.
  SetFaktorType(theZRStateUCharPool.GetStateOfText(FAKTOR_STATE_SET, texts.GetAt(index)));
  AddToItemsMehrfachverarbeitung();
}

ZRNumber ZRLVKostenAnsatzItem::GetMFMenge() const { return GetMenge(); }

ZRNumber ZRLVKostenAnsatzItem::GetMFFaktor() const {
  const ZRNumber f = GetFaktor();
  // An empty factor is shown as 1, the value CalcGewichteteMenge also calculates with.
  return f.IsEmpty() ? ZRNumber(1) : f;
}

ZRCurrencyNumber ZRLVKostenAnsatzItem::GetMFAnsatz() const { return ZRCurrencyNumber(GetAnsatz()); }
ZRNumber ZRLVKostenAnsatzItem::GetMFWert() const { return GetWert(); }
ZRNumber ZRLVKostenAnsatzItem::GetMFVkWert() const { return GetVkWert(); }

// This and the next getter answer with prices of the position, not of the line; without a position
// the amount is empty.
ZRFormulaCurrencyNumber ZRLVKostenAnsatzItem::GetMFEPinTRW() {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetMFEinheitsPreisFixed() : ZRFormulaCurrencyNumber();
}

ZRCurrencyNumber ZRLVKostenAnsatzItem::GetMFEPinclAAFVTW() {
  ZRLVLeistungsItem* item = GetPosition();
  return item ? item->GetMFEinheitsPreisInclAAFVTW() : ZRCurrencyNumber();
}

// ---- the root's sum of award limits --------------------------------------------------------------

ZRNumber ZRLVKostenAnsatzRoot::GetSummeGrenzwert(bool onlyInFilter) {
  ZRNumber sum;
  ZRLV* lv = GetLv();
  // The filter applies only if the caller asks for it and the LV is filtered at the moment.
  const bool filter = onlyInFilter && lv && lv->IsFiltered();
  // The qualified calls bind to ZRNode's own child access. Only direct children are visited, so
  // limits on deeper lines do not enter the sum.
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRNode::GetChildAt(i));
    if (!line || (filter && !line->IsInFilter())) continue;
    ZRCurrencyNumber limit = line->GetGrenzwertDerVergabe();
    // A line without a limit is represented by its calculated value; a line with neither is
    // skipped below.
    if (limit.GetValue().IsEmpty()) {
      const ZRExtendedNumber value = line->GetWert();
      if (!value.IsEmpty()) limit = theCurrencyConversionManager.ConvertToKAW(ZRNumber(value));
    }
    if (limit.GetValue().IsEmpty()) continue;
    sum = sum + theCurrencyConversionManager.ConvertToKAW(limit).GetValue();
  }
  return sum;
}
