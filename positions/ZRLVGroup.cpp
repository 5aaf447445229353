/*
 * Implements the group item of an LV tree: its flags, assignment number, factor and amounts, and
 * its answers about prices, costs and sums. The calculation steps hand their arguments to a calc
 * group kept in the calculated-values holder under the LV's calculation mode, and the getters read
 * results back from it; without a calc group, steps do nothing and getters answer empty or null.
 * Whether a group counts in a total depends on its alternative flag, then the filter, then its
 * parents. Reference quantities, MehrMinder, summation categories and BIM objects go the other
 * way, gathered from the children.
 */
#include "positions/ZRLVGroup.h"

#include <typeinfo>
#include <vector>

#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRFlagNames.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextFormat.h"
#include "support/ZRCompressedText.h"
#include "support/ZRStringUtil.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVGroup, ZRLVLeistungsItem, 4669)

namespace {
// Every descendant of the item in pre-order (the item itself excluded), until f answers true.
template <class F>
bool AnyDescendant(const ZRLVItem* item, F f) {
  // A child is tested before its own subtree, and the first true is passed up through the levels
  // and ends the whole walk. Null children are skipped. The recursion goes as deep as the tree.
  for (int i = 0; i < item->GetNumChilds(); ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (!child) continue;
    if (f(child) || AnyDescendant(child, f)) return true;
  }
  return false;
}
}  // namespace

// The external flag names are fetched from theFlagNames at construction, while definitions and
// codes are fixed tables; all of them must line up by index, since a flag is addressed by its id
// less the kind's first id.
ZRLVGroup::ZRLVGroup()
    : ZRLVFlagsById(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(),
                    ZRLVGroupFlagCodes) {
  ZRLVGroup::Initialize();
}

// Makes a group out of another service item. A group source hands over its group fields through
// Copy, a position gives its short text, and other kinds add nothing beyond what the base
// constructor takes.
ZRLVGroup::ZRLVGroup(ZRLVLeistungsItem& source)
    : ZRLVFlagsById(ZRLVGroupFlagCount, ZRLVGroupFlagDefinitions, theFlagNames.GetLvGroupFlagsExtern(),
                    ZRLVGroupFlagCodes, source) {
  ZRLVGroup::Initialize();
  if (auto* g = korvel::FastCast<ZRLVGroup*>(&source)) {
    Copy(*g);
  } else if (source.IsLVItemPosition()) {
    SetKurzText(source.GetKurzText());
  }
}

// Initialize runs first and Copy then writes over its defaults. The const_cast is there because
// Copy takes a non-const source; Copy itself just reads from it. Copy does not carry the LV, VA
// and DE quantities, which operator= does.
ZRLVGroup::ZRLVGroup(const ZRLVGroup& other) : ZRLVFlagsById(other) {
  ZRLVGroup::Initialize();
  Copy(const_cast<ZRLVGroup&>(other));
}

// Assigns the fields directly instead of through the setters, so the stored assignment number
// arrives as it is, without the adjustment that GetZuordnungsZahlWithIndex makes for Copy.
ZRLVGroup& ZRLVGroup::operator=(const ZRLVGroup& other) {
  if (this == &other) return *this;
  ZRLVFlagsById::operator=(other);
  m_lvMenge = other.m_lvMenge;
  m_vaMenge = other.m_vaMenge;
  m_deMenge = other.m_deMenge;
  m_zuordnungsZahl = other.m_zuordnungsZahl;
  m_faktor = other.m_faktor;
  m_keyVTW = other.m_keyVTW;
  m_mehrMinder = other.m_mehrMinder;
  m_singleDistribution = other.m_singleDistribution;
  m_discountAmt = other.m_discountAmt;
  m_totalSUM = other.m_totalSUM;
  return *this;  // the BIM bag stays the target's own
}

void ZRLVGroup::Initialize() {
  // A factor of 1 is neutral in a product, so a new group leaves amounts unchanged until a factor
  // is set.
  m_faktor = ZRFormulaNumber(ZRNumber(1));
  m_singleDistribution = true;
}

// Brings the group back to an uncalculated state: the holder stays but its calculations are
// cleared, and the collected BIM objects go. The group's part leaves factor, amounts and
// assignment number as they are.
void ZRLVGroup::ReInitialize() {
  ZRLVLeistungsItem::ReInitialize();
  if (ZRLVCalcValuesOfLVItem* values = GetCalcValues()) values->ClearAllCalculations();
  m_singleDistribution = true;
  m_bim.RemoveAll();
}

// Goes through the setters, so values that differ mark this group as modified where the setter
// does so.
void ZRLVGroup::Copy(ZRLVGroup& source) {
  SetFaktor(source.GetFaktor());
  SetDiscountAmt(source.m_discountAmt);
  SetTotalSUM(source.m_totalSUM);
  // Hands over the effective number, which depends on the source's flag 40: a stored 3 arrives as
  // 3.1 from an 'A' group and as empty from an 'N' group.
  SetZuordnungsZahlWithIndex(source.GetZuordnungsZahlWithIndex());
  SetVorwertPtr(source.GetVorwert(), 1);
  SetLeMengeNeu(source.GetLeMengeNeu(), 1, 0);
  SetLeMengeAlt(source.GetLeMengeAlt());
  // An empty key is not copied, so the target keeps the contract currency it already has.
  if (!source.GetKeyVTW().IsEmpty()) SetKeyVTW(source.GetKeyVTW());
}

// The base columns come first, then five columns of the group. The LV, VA and DE quantities, the
// MehrMinder amount and the BIM bag are not exchanged here, so they have to be set or gathered
// again after loading.
void ZRLVGroup::DoDataExchange(ZRDataExchange& dx) {
  ZRLVLeistungsItem::DoDataExchange(dx);
  ExchangeLvLeistColumn(dx, "ZUORDZAHL", "m_zuordnungsZahl", m_zuordnungsZahl);
  ExchangeLvLeistColumn(dx, "AUFABFAK", "m_faktor", m_faktor);
  ExchangeLvLeistColumn(dx, "VTW", "m_vtw", m_keyVTW);
  ExchangeLvLeistColumn(dx, "DISCOUNTAMT", "m_discountAmt", m_discountAmt);
  ExchangeLvLeistColumn(dx, "TOTALSUM", "m_totalSUM", m_totalSUM);
}

// ---- flags ------------------------------------------------------------------

int ZRLVGroup::GetFlag(int id) const {
  // 0xFF marks an id outside the group's range, so a caller can tell it from the flag value 0.
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0xFF;
  return ZRLVFlagsById::GetFlag(id);
}

// Answers 0 both for a foreign id and for a change that is not allowed; in either case the flag
// array is untouched.
int ZRLVGroup::SetFlag(int id, int value) {
  if (FlagIndexOf(id, kFirstFlagId) < 0 || !IsSetFlagAllowed(id)) return 0;
  const int done = ZRLVFlagsById::SetFlag(id, value);
  // An alternative group needs an index other than 0 in its assignment number. With a stored 3 the
  // index is 0, so it becomes (3 * 10 + 1) / 10 = 3.1; a stored 3.2 keeps its index 2. This waits
  // for the flag to be accepted, so a refused change leaves the number alone.
  if (done && id == 40 && value == 'A' && GetZuordnungsIndex() == 0) SetZuordnungsZahlIndex(1);
  return done;
}

int ZRLVGroup::IsSetFlagAllowed(int id) {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0;  // no flag of a group
  // Flag 40 alone depends on the modify permission, because it decides whether the group counts in
  // the totals; the other group flags may be set regardless.
  if (id == 40 && !IsModifyAllowedGroupOrPosition()) return 0;
  return 1;
}

ZRString ZRLVGroup::GetFlagExtern(int id) const {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return {};
  return ZRLVFlagsById::GetFlagExtern(id);
}

void ZRLVGroup::SetPositionsArt1(const ZRString& text) {
  // Just the first character counts, and an empty text passes 0. The cast to unsigned char keeps
  // characters above 127 from turning into negative flag values.
  SetFlag(40, text.IsEmpty() ? 0 : static_cast<unsigned char>(text[0]));
}

// The climb starts at the group itself, so an alternative group answers true without looking
// further up. An item that is not a group ends the climb with false, even if an alternative group
// stands above it.
bool ZRLVGroup::IsParentAlternativ() {
  for (ZRLVItem* item = this; item; item = item->GetParentItem()) {
    auto* group = korvel::FastCast<ZRLVGroup*>(item);
    if (!group) return false;
    if (group->GetFlagChar(40) == 'A') return true;
    if (!item->HasParent()) break;
  }
  return false;
}

// ---- assignment number ---------------------------------------------------------

void ZRLVGroup::SetZuordnungsZahlWithIndex(const ZRNumber& value) {
  // An equal number returns early, so setting the same value again does not mark the item as
  // modified.
  if (value == m_zuordnungsZahl) return;
  m_zuordnungsZahl = value;
  SetModified(1);
}

// Derives the effective number from flag 40 without changing the stored one: 'N' has none, 'G' has
// the whole part (3.2 gives 3), 'A' has a number with an index, and other kinds have the stored
// value.
ZRNumber ZRLVGroup::GetZuordnungsZahlWithIndex() {
  switch (GetFlagChar(40)) {
    case 'N':
      return {};
    case 'G':
      return m_zuordnungsZahl.IsEmpty() ? ZRNumber() : ZRNumber(GetZuordnungsZahl());
    case 'A':
      // Fills in the index 1 for an alternative group stored without one: 3 gives 3.1 and an empty
      // number gives 0.1. SetFlag normally stores such an index already; this covers values that
      // came in another way, such as from a column.
      if (GetZuordnungsIndex() == 0) return m_zuordnungsZahl.IsEmpty() ? ZRNumber(0.1) : m_zuordnungsZahl + ZRNumber(0.1);
      return m_zuordnungsZahl;
    default:
      return m_zuordnungsZahl;
  }
}

// The part before the decimal point, 3 for 3.2. An empty number also gives 0, so callers that must
// tell the two apart test the number itself, as the 'G' case above does.
int ZRLVGroup::GetZuordnungsZahl() {
  if (m_zuordnungsZahl.IsEmpty()) return 0;
  ZRNumber n = m_zuordnungsZahl;
  return static_cast<int>(n.Floor().Long());
}

// The index is the first decimal digit of the assignment number: 3.2 has the fraction 0.2, times
// 10 gives 2. Empty and whole numbers both give 0.
int ZRLVGroup::GetZuordnungsIndex() {
  if (m_zuordnungsZahl.IsEmpty()) return 0;
  ZRNumber n = m_zuordnungsZahl;
  return static_cast<int>((n.Frac() * ZRNumber(10)).Long());
}

// The index has to lie between 0 and 9, as it takes a single decimal place: 3 with index 10 would
// give (30 + 10) / 10 = 4 and so change the whole part.
void ZRLVGroup::SetZuordnungsZahlIndex(int index) {
  if (GetZuordnungsIndex() == index) return;
  // Rebuilt from the whole part, so the old index drops out: 3.2 with index 5 gives (30 + 5) / 10
  // = 3.5.
  const ZRNumber number = (ZRNumber(GetZuordnungsZahl()) * ZRNumber(10) + ZRNumber(index)) / ZRNumber(10);
  SetZuordnungsZahlWithIndex(number);
}

// ---- factor, amounts ------------------------------------------------------------

void ZRLVGroup::SetFaktor(const ZRFormulaNumber& v) {
  // The check stands before the comparison, so it sees unchanged values too and a value it rejects
  // does not reach the field.
  korvel::RequireCalculable(v, "group factor", "ZRLVGroup", "SetFaktor");
  if (v == m_faktor) return;
  m_faktor = v;
  SetModified(1);
}

void ZRLVGroup::SetDiscountAmt(const ZRFormulaCurrencyNumber& v) {
  // Comparing first keeps the modified mark away when the same amount is set again, for instance
  // by Copy.
  if (v == m_discountAmt) return;
  m_discountAmt = v;
  SetModified(1);
}

void ZRLVGroup::SetTotalSUM(const ZRFormulaCurrencyNumber& v) {
  if (v == m_totalSUM) return;
  m_totalSUM = v;
  SetModified(1);
}

// ---- quantities ---------------------------------------------------------------------

void ZRLVGroup::SetLVMenge(const ZRFormulaNumber& v, int) {
  korvel::RequireCalculable(v, "quantity", "ZRLVGroup", "SetLVMenge");
  // A group has a quantity of its own just while it is GLD referenced; otherwise the value is
  // dropped, which fits GetMenge answering 1 for such a group. The modified mark is not set here.
  if (IsGLDReferenced() && v != m_lvMenge) m_lvMenge = v;
}

void ZRLVGroup::SetVAMenge(const ZRFormulaNumber& v, int) {
  korvel::RequireCalculable(v, "quantity", "ZRLVGroup", "SetVAMenge");
  if (IsGLDReferenced() && v != m_vaMenge) m_vaMenge = v;
}

ZRFormulaNumber ZRLVGroup::GetMenge(unsigned char type) {
  // Without a GLD reference the group stands for one unit, whatever the type asked for, so a total
  // built on this quantity equals the unit price.
  if (!IsGLDReferenced()) return ZRFormulaNumber(ZRNumber(1));
  switch (type) {
    case 0: return GetLVMenge();
    case 1: return GetVAMenge();
    case 6: return ZRFormulaNumber(GetDEMenge());
    // A referenced group knows the types 0, 1 and 6; other types give 0 rather than empty.
    default: return ZRFormulaNumber(ZRNumber(0));
  }
}

void ZRLVGroup::SetMenge(unsigned char type, const ZRFormulaNumber& v, int flag) {
  if (!IsGLDReferenced()) return;
  switch (type) {
    case 0: SetLVMenge(v, flag); break;
    case 1: SetVAMenge(v, flag); break;
    // The DE quantity is a plain number, so the formula is lost here and its value alone is passed
    // on, while types 0 and 1 keep the formula.
    case 6: SetDEMenge(ZRNumber(v), flag); break;
    default: break;
  }
}

// The plain number is wrapped as a formula number and takes the same way as above, including the
// test for a GLD reference.
void ZRLVGroup::SetMenge(unsigned char type, const ZRNumber& v) { SetMenge(type, ZRFormulaNumber(v), 0); }

// Adds the LV quantities of the positions and, by recursion, those of the nested groups; children
// that are neither are left out. The sum starts out empty rather than 0, which GetDiffBezugsmenge
// relies on to notice that nothing was found below.
ZRNumber ZRLVGroup::GetMengeForBezugsmenge() {
  ZRNumber sum;
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRLVLeistungsItem*>(GetChildItemAt(i));
    if (!child) continue;
    if (child->IsLVItemPosition()) sum += ZRNumber(child->GetLVMenge());
    else if (auto* group = korvel::FastCast<ZRLVGroup*>(child)) sum += group->GetMengeForBezugsmenge();
  }
  return sum;
}

ZRNumber ZRLVGroup::GetDiffBezugsmenge() {
  const ZRNumber r = GetBezugsmenge();
  if (r.IsEmpty() || r.IsZero()) return {};
  const ZRNumber m = GetMengeForBezugsmenge();
  if (m.IsEmpty()) return {};
  // What the children leave of the reference quantity: 100 against positions of 60 and 25 gives
  // 15. The result is negative when the children exceed it.
  return r - m;
}

// ---- calc group -------------------------------------------------------------------------

ZRLVCalcGroup* ZRLVGroup::FindCalcGroup() const {
  ZRLV* lv = GetLv(0);
  ZRLVCalcValuesOfLVItem* values = GetCalcValues();
  if (!lv || !values) return nullptr;
  return korvel::FastCast<ZRLVCalcGroup*>(values->GetAt(lv->GetCalculationMode()));
}

ZRLVCalcItem* ZRLVGroup::GetCalculation(int mode) {
  ZRLV* lv = GetLv(0);
  if (!lv) return nullptr;
  // -1 stands for the LV's current mode and is resolved before the range checks below.
  if (mode == -1) mode = lv->GetCalculationMode();
  // A mode below -1 is no index of the holder.
  if (mode < -1) RaiseRangeError(0, 0, mode, "ZRPtrArray", 2006);
  // Still negative here means the LV itself has no current mode, which is answered with null and
  // not treated as a range error.
  if (mode < 0) return nullptr;
  // Holder and calc group are created on first request, so a mere query can change the group's
  // state. A later call with the same mode finds the stored object again.
  if (!GetCalcValues()) SetCalcValues(new ZRLVCalcValuesOfLVItem);
  ZRLVCalcValuesOfLVItem* values = GetCalcValues();
  if (ZRLVCalcItem* existing = values->GetAt(mode)) return existing;
  auto* calc = new ZRLVCalcGroup(this);
  values->SetAt(mode, calc);
  return calc;
}

// Clears through the one calc group that GetCalcGroup gives, whereas ReInitialize clears the
// holder as a whole.
void ZRLVGroup::ClearAllCalculations() {
  if (ZRLVCalcGroup* c = GetCalcGroup()) c->ClearAllCalculations();
}

// Does nothing without a calc group. The variable is called cg because many of the calling methods
// have a parameter c, which it would otherwise hide inside the forwarded arguments. The macro has
// no semicolon, so the caller adds it.
#define KORVEL_GROUP_STEP(call) \
  if (ZRLVCalcGroup* cg = GetCalcGroup()) cg->call

// This and the following steps add no logic of their own: the group passes its arguments on and
// the calc group keeps the results. A getter further down therefore shows the outcome of the last
// step that was run.
void ZRLVGroup::CalcEinheitsPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcEinheitsPreise(c, qt, gld));
}
void ZRLVGroup::CalcGesamtPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcGesamtPreise(c, qt, gld));
}
void ZRLVGroup::CalcEKTSums(ZRLVCalculations* c, MengenTyp qt) { KORVEL_GROUP_STEP(CalcEKTSums(c, qt)); }
void ZRLVGroup::CalcGKTDiffSums(ZRLVCalculations* c, MengenTyp qt) { KORVEL_GROUP_STEP(CalcGKTDiffSums(c, qt)); }
void ZRLVGroup::CalcEKTDiffVAMSums(ZRLVCalculations* c, MengenTyp qt) {
  KORVEL_GROUP_STEP(CalcEKTDiffVAMSums(c, qt));
}
void ZRLVGroup::CalcKosten(ZRLVCalculations* c, MengenTyp qt, int mode, int first, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcKosten(c, qt, mode, first, gld));
}
void ZRLVGroup::CalcKASMengen(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcKASMengen(c, qt, first, gld));
}
void ZRLVGroup::CalcKASStunden(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcKASStunden(c, qt, first, gld));
}
void ZRLVGroup::CalcBASMengen(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcBASMengen(c, qt, first, gld));
}
void ZRLVGroup::CalcBASStunden(ZRLVCalculations* c, MengenTyp qt, int first, ZRGLDItem* gld) {
  KORVEL_GROUP_STEP(CalcBASStunden(c, qt, first, gld));
}
void ZRLVGroup::CalcMenge(MengenTyp qt, ZRGLDItem* gld) { KORVEL_GROUP_STEP(CalcMenge(qt, gld)); }
void ZRLVGroup::CalcAbweichungAAF(MengenTyp qt) { KORVEL_GROUP_STEP(CalcAbweichungAAF(qt)); }
void ZRLVGroup::CalcAbweichungEPFest(MengenTyp qt) { KORVEL_GROUP_STEP(CalcAbweichungEPFest(qt)); }
void ZRLVGroup::SetAbweichungAAF(MengenTyp qt, const ZRNumber& v) { KORVEL_GROUP_STEP(SetAbweichungAAF(qt, v)); }
void ZRLVGroup::SetAbweichungEPFest(MengenTyp qt, const ZRNumber& v) {
  KORVEL_GROUP_STEP(SetAbweichungEPFest(qt, v));
}
void ZRLVGroup::SetEinheitsPreis(int category, MengenTyp qt, const ZRExtendedNumber& v) {
  KORVEL_GROUP_STEP(SetEinheitsPreis(category, qt, v));
}
// The values are in the group's contract currency (its own, else the one it
// takes over).
void ZRLVGroup::SetEinheitsPreisVTW(int category, MengenTyp qt, const ZRExtendedNumber& v) {
  ZRString key;
  // The incoming value carries no currency, so the key has to be fetched before the step; number
  // and key then go to the calc group together as one currency amount.
  ZRLVLeistungsItem::GetKeyVTW(key);
  KORVEL_GROUP_STEP(SetEinheitsPreisVTW(category, qt, ZRCurrencyNumber(v, key)));
}
void ZRLVGroup::SetEinheitsPreisVTWforGLD(int category, MengenTyp qt, const ZRExtendedNumber& v) {
  ZRString key;
  ZRLVLeistungsItem::GetKeyVTW(key);
  KORVEL_GROUP_STEP(SetEinheitsPreisVTWforGLD(category, qt, ZRCurrencyNumber(v, key)));
}
// The caller owns the table. Without a calc group it stays exactly as it was passed in, so old
// entries in it remain.
void ZRLVGroup::GetVorwertSummen(int category, MengenTyp qt, ZRLVVorwertSummenTable& table) {
  KORVEL_GROUP_STEP(GetVorwertSummen(category, qt, table));
}
void ZRLVGroup::GetKostenSummen(int category, MengenTyp qt, ZRLVKostenSummenTable& table) {
  KORVEL_GROUP_STEP(GetKostenSummen(category, qt, table));
}
void ZRLVGroup::GetStundenSummen(int category, MengenTyp qt, ZRLVStundenSummenTable& table) {
  KORVEL_GROUP_STEP(GetStundenSummen(category, qt, table));
}
#undef KORVEL_GROUP_STEP

// Getters: the calc group's answer, the empty value (null) without one.
#define KORVEL_GROUP_GET(type, call, none)  \
  ZRLVCalcGroup* cg = GetCalcGroup();       \
  return cg ? type(cg->call) : type(none)

// The macro converts both the calc group's answer and the fallback to the return type, so the two
// branches agree. An empty result means there is no value, which differs from a price of 0.
ZRExtendedNumber ZRLVGroup::GetEinheitsPreis(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetEinheitsPreis(category, qt), ZREmptyExtendedNumber);
}
ZRCurrencyNumber ZRLVGroup::GetEinheitsPreisVTW(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRCurrencyNumber, GetEinheitsPreisVTW(category, qt), ZRCurrencyNumber());
}
ZRCurrencyNumber ZRLVGroup::GetEinheitsPreisVTWforGLD(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRCurrencyNumber, GetEinheitsPreisVTWforGLD(category, qt), ZRCurrencyNumber());
}
ZRExtendedNumber ZRLVGroup::GetGesamtPreis(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetGesamtPreis(category, qt), ZREmptyExtendedNumber);
}
ZRExtendedNumber ZRLVGroup::GetUrsGp(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetUrsGp(category, qt), ZREmptyExtendedNumber);
}
ZRCurrencyNumber ZRLVGroup::GetGesamtPreisVTW(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRCurrencyNumber, GetGesamtPreisVTW(category, qt), ZRCurrencyNumber());
}
ZRCurrencyNumber ZRLVGroup::GetGesamtPreisVTWforGLD(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRCurrencyNumber, GetGesamtPreisVTWforGLD(category, qt), ZRCurrencyNumber());
}
ZRExtendedNumber ZRLVGroup::GetGesamtPreisOhneAAF(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetGesamtPreisOhneAAF(category, qt), ZREmptyExtendedNumber);
}
ZRCurrencyNumber ZRLVGroup::GetGesamtPreisOhneAAFVTW(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRCurrencyNumber, GetGesamtPreisOhneAAFVTW(category, qt), ZRCurrencyNumber());
}
ZRExtendedNumber ZRLVGroup::GetEKTSum(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetEKTSum(category, qt), ZREmptyExtendedNumber);
}
ZRExtendedNumber ZRLVGroup::GetGKTDiffSum(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetGKTDiffSum(category, qt), ZREmptyExtendedNumber);
}
ZRExtendedNumber ZRLVGroup::GetEKTDiffVAMSum(int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRExtendedNumber, GetEKTDiffVAMSum(category, qt), ZREmptyExtendedNumber);
}
ZRNumber ZRLVGroup::GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* k, int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRNumber, GetEinheitsPreisAnteil(currency, k, category, qt), ZRNumber());
}
ZRNumber ZRLVGroup::GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* k, int category, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRNumber, GetGesamtPreisAnteil(currency, k, category, qt), ZRNumber());
}
ZRNumber ZRLVGroup::GetStundenProEinheit(MengenTyp qt, ZRGLDItem* gld) {
  KORVEL_GROUP_GET(ZRNumber, GetStundenProEinheit(qt, gld), ZRNumber());
}
// The category is ignored, as the calc group keeps one deviation per quantity type; the same holds
// for the EPFest deviation below.
ZRNumber ZRLVGroup::GetAbweichungAAF(int, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRNumber, GetAbweichungAAF(qt), ZRNumber());
}
ZRNumber ZRLVGroup::GetAbweichungEPFest(int, MengenTyp qt) {
  KORVEL_GROUP_GET(ZRNumber, GetAbweichungEPFest(qt), ZRNumber());
}
#undef KORVEL_GROUP_GET

// Hands on the calc group's table pointer without a copy, or null without a calc group. Callers
// must test for null, as the KAS methods below do.
#define KORVEL_GROUP_TABLE(call)      \
  ZRLVCalcGroup* cg = GetCalcGroup(); \
  return cg ? cg->call : nullptr

ZRLVKostenTable* ZRLVGroup::GetEinheitsPreisAnteil(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetEinheitsPreisAnteil(category, qt));
}
ZRLVKostenTable* ZRLVGroup::GetGesamtPreisAnteil(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetGesamtPreisAnteil(category, qt));
}
ZRLVKostenTable* ZRLVGroup::GetKosten(int category, MengenTyp qt) { KORVEL_GROUP_TABLE(GetKosten(category, qt)); }
ZRLVKostenTable* ZRLVGroup::GetKostenProCurrency(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetKostenProCurrency(category, qt));
}
ZRLVKostenTable* ZRLVGroup::GetKASMengen(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetKASMengen(category, qt));
}
ZRLVKostenLeistungsItemTable* ZRLVGroup::GetKASMengenForAllLeistungsItem(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetKASMengenForAllLeistungsItem(category, qt));
}
ZRLVKostenTable* ZRLVGroup::GetKASStunden(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetKASStunden(category, qt));
}
ZRLVStundenartTable* ZRLVGroup::GetBASMengen(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetBASMengen(category, qt));
}
ZRLVStundenartTable* ZRLVGroup::GetBASStunden(int category, MengenTyp qt) {
  KORVEL_GROUP_TABLE(GetBASStunden(category, qt));
}
#undef KORVEL_GROUP_TABLE

// ---- derived values -------------------------------------------------------------------

ZRExtendedNumber ZRLVGroup::GetGesamtPreisVariantPos(int, MengenTyp qt) {
  // The category is fixed at 0x200 and the argument is ignored. The status is set just on a value
  // that exists, so an empty price stays a plain empty one.
  ZRExtendedNumber v = GetGesamtPreis(0x200, qt);
  if (!v.IsEmpty()) v.SetStatus(8);
  return v;
}

ZRCurrencyNumber ZRLVGroup::GetGesamtPreisVariantPosVTW(int, MengenTyp qt) { return GetGesamtPreisVTW(0x200, qt); }

// The variant price less the normal price of category 1: 1200 against 1000 gives 200. A missing
// normal price counts as 0, so the variant price comes back whole; a missing variant price or a
// difference of 0 gives empty.
ZRExtendedNumber ZRLVGroup::DiffVariant(MengenTyp qt) {
  const ZRExtendedNumber v = GetGesamtPreisVariantPos(1, qt);
  if (v.IsEmpty()) return ZREmptyExtendedNumber;
  ZRNumber g = GetGesamtPreis(1, qt);
  ZRExtendedNumber d(ZRNumber(v) - g.EmptyToZero());
  if (d.IsZero()) return ZREmptyExtendedNumber;
  d.SetStatus(8);
  return d;
}

// The group must belong to both the cost sum and the price sum, for quantity type 5 and category
// 1; failing either test gives empty. An alternative parent further up can therefore make the
// result empty too.
ZRNumber ZRLVGroup::GetMindestrechnungswert() {
  ZRLV* lv = GetLv(0);
  ZRLVCalculations* calcs = lv ? lv->GetLVCalculations() : nullptr;
  if (!IsPartOfGesamtsummeKosten(calcs, 1, 5, 1, 0, 0, 0) || !IsPartOfGesamtsummePreise(calcs, 1, 5, 1, 0, 0, 0))
    return {};
  ZRNumber v = GetGesamtPreis(1, 5);
  // The LV's factor is applied at the root alone, so it is not counted again in the groups below:
  // a root price of 1000 with factor 0.9 gives 900. An empty factor leaves the price as it is.
  if (IsLVItemRoot() && lv) {
    const ZRNumber f = lv->GetLVGrunddaten()->GetFaktor();
    if (!f.IsEmpty()) v = v * f;
  }
  return v;
}

// The interval's share of the sum: a factor of 0.25 and a sum of 8000 give 2000. Without single
// distribution, or with an empty or zero factor, the answer is empty, so an interval without a
// share shows no amount instead of 0.
ZRExtendedNumber ZRLVGroup::GetPartOfEKTSum(int category, MengenTyp qt, long interval) {
  const ZRNumber f = GetDistributionFactorWD(interval);
  if (!HasSingleDistribution() || f.IsEmpty() || f.IsZero()) return ZREmptyExtendedNumber;
  return ZRExtendedNumber(f * ZRNumber(GetEKTSum(category, qt)));
}

// Same rule as GetPartOfEKTSum, but applied to the overall EKT sum.
ZRExtendedNumber ZRLVGroup::GetPartOfEKTGesamtSum(int category, MengenTyp qt, long interval) {
  const ZRNumber f = GetDistributionFactorWD(interval);
  if (!HasSingleDistribution() || f.IsEmpty() || f.IsZero()) return ZREmptyExtendedNumber;
  return ZRExtendedNumber(f * ZRNumber(GetEKTGesamtSum(category, qt)));
}

ZRCurrencyNumber ZRLVGroup::GetPartOfGesamtPreisVTW(int category, MengenTyp qt, long interval) {
  const ZRNumber f = GetDistributionFactorWD(interval);
  if (!HasSingleDistribution() || f.IsEmpty() || f.IsZero()) return {};
  return ZRCurrencyNumber(f * ZRNumber(GetGesamtPreis(category, qt)), ZRString());
}

// Multiplies the level factors from the item up to the level below the root: 1.1 on the item and
// 1.2 on its group give 1.32. The root's factor is left out. kaw chooses between the plain and the
// VTW factor.
ZRExtendedNumber ZRLVGroup::CalcFaktor(ZRLVLeistungsItem* item, unsigned char qt, int kaw) {
  ZRNumber product(1);
  for (ZRLVItem* level = item; level && !level->IsLVItemRoot(); level = level->GetParentItem()) {
    // Asking for mode -1 may create the calculation of a group that has none yet. A level without
    // a calculation or with an empty factor counts as 1.
    if (ZRLVCalcItem* calc = level->GetCalculation(-1)) {
      const ZRNumber f = kaw ? calc->GetLevelFaktor(1, qt) : calc->GetLevelFaktorVTW(1, qt);
      if (!f.IsEmpty()) product = product * f;
    }
    if (!level->HasParent()) break;
  }
  return product;
}

// ---- tests over the subtree ---------------------------------------------------------------

namespace {
// Despite its name this accepts positions as well as groups: it gives the item as a service item,
// or null for other kinds and for null.
ZRLVLeistungsItem* ServiceGroup(ZRLVItem* item) { return korvel::FastCast<ZRLVLeistungsItem*>(item); }
}  // namespace

// Like the three tests below it looks at the descendants and not at the group itself, and stops at
// the first hit.
bool ZRLVGroup::HasErloesPos() {
  return AnyDescendant(this, [](ZRLVItem* d) {
    ZRLVLeistungsItem* s = ServiceGroup(d);
    return s && s->IsErloes();
  });
}
bool ZRLVGroup::HasNUPos() {
  return AnyDescendant(this, [](ZRLVItem* d) { return d->IsNU() != 0; });
}
bool ZRLVGroup::HasPosItemWithNUPosRef() {
  // The kind is tested first, so the reference question goes to position items alone.
  return AnyDescendant(this, [](ZRLVItem* d) { return d->IsLVItemPosItem() && d->IsNuPosRef(); });
}
bool ZRLVGroup::HasZuschlagPos() {
  return AnyDescendant(this, [](ZRLVItem* d) {
    ZRLVLeistungsItem* s = ServiceGroup(d);
    return s && s->IsZuschlag();
  });
}

// ---- sum membership ---------------------------------------------------------------------

bool ZRLVGroup::AlternativeCounts(MengenTyp qt, int mask, bool prices) {
  // A parent asks this of each child group per walk: a plain group reads its
  // flag in place instead of comparing the text of its position kind.
  if (&typeid(*this) == &typeid(ZRLVGroup) ? GetFlagChar(40) != 'A' : !IsAlternativ()) return true;
  // From here on the group is alternative. Other groups have already been answered with true.
  ZRLV* lv = GetLv(0);
  if (lv && lv->IsAuftragsLV()) {
    // In an order LV the option bits decide, whatever the category: bit 2 for costs and
    // quantities, bit 4 for prices of quantity type 4, bit 1 for the other prices. An option of 5
    // thus counts the prices of all quantity types but no costs.
    const long option = lv->GetAuLVOption();
    if (!prices) return (option & 2) != 0;
    return (option & (qt == 4 ? 4 : 1)) != 0;
  }
  // Outside an order LV an alternative group stays out of the normal sums and counts just in a
  // category of its own: 0x80, or 0x400 for costs and quantities when the KASNF option has bit 1.
  if (!prices && lv && (lv->GetKASNFOption() & 1)) return mask == 0x400;
  return mask == 0x80;
}

int ZRLVGroup::PartOfAbove(int which, ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                           int respectFilter, int ignoreSupplements) {
  // Being outside the filter excludes the group just when its LV is really filtered. This comes
  // before the level test, so it holds for levelOnly callers too.
  if (respectFilter && !IsInFilterForCalculation()) {
    ZRLV* lv = GetLv(0);
    if (lv && lv->IsFiltered()) return 0;
  }
  if (levelOnly) return 1;
  ZRLVItem* parent = GetParentItem();
  // The top of the tree has nobody left to object, so reaching it means the group counts.
  if (!parent || !HasParent()) return 1;
  // The parent is asked the same question (0 costs, 1 prices, otherwise quantities) and tests its
  // own alternative flag and filter before asking further up. One refusing ancestor is thus enough
  // to exclude the whole branch. levelOnly is 0 here, as the climb is wanted.
  switch (which) {
    case 0: return parent->IsPartOfGesamtsummeKosten(c, withPos, qt, mask, 0, respectFilter, ignoreSupplements);
    case 1: return parent->IsPartOfGesamtsummePreise(c, withPos, qt, mask, 0, respectFilter, ignoreSupplements);
    default: return parent->IsPartOfGesamtsummeMengen(c, withPos, qt, mask, 0, respectFilter, ignoreSupplements);
  }
}

int ZRLVGroup::IsPartOfGesamtsummeKosten(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                         int respectFilter, int ignoreSupplements) {
  // The group's own flag is tested first, which spares the climb when it already excludes the
  // group.
  if (!AlternativeCounts(qt, mask, false)) return 0;
  return PartOfAbove(0, c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
}

int ZRLVGroup::IsPartOfGesamtsummePreise(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                         int respectFilter, int ignoreSupplements) {
  if (!AlternativeCounts(qt, mask, true)) return 0;
  return PartOfAbove(1, c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
}

int ZRLVGroup::IsPartOfGesamtsummeMengen(ZRLVCalculations* c, int withPos, MengenTyp qt, int mask, int levelOnly,
                                         int respectFilter, int ignoreSupplements) {
  // Quantities follow the cost rule for alternative groups, hence false for prices.
  if (!AlternativeCounts(qt, mask, false)) return 0;
  return PartOfAbove(2, c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
}

// Answers from the calculated sum and not from the tree, so the EKT step must have run before. A
// sum of 0 still counts as a part; an empty one does not. The mask serves as the category.
int ZRLVGroup::HasPartOfGesamtsummeKosten(ZRLVCalculations*, int, MengenTyp qt, int mask, int, int respectFilter,
                                          int) {
  if (respectFilter && !IsInFilterForCalculation()) return 0;
  return GetEKTSum(mask, qt).IsEmpty() ? 0 : 1;
}

int ZRLVGroup::HasPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp qt, int mask, int, int respectFilter,
                                          int) {
  if (respectFilter && !IsInFilterForCalculation()) return 0;
  return GetGesamtPreis(mask, qt).IsEmpty() ? 0 : 1;
}

int ZRLVGroup::HasPartOfGesamtsummeMengen(ZRLVCalculations*, int, MengenTyp, int, int, int respectFilter, int) {
  // No calculated value is consulted for quantities: a group within the filter always has a part.
  return respectFilter && !IsInFilterForCalculation() ? 0 : 1;
}

namespace {
// The position-kind code of a position (its kind flags), read through the
// item's mark of the kind in the summation relations.
ZRString PositionKindCode(ZRLVItem* child, int kind) {
  // Something that is not a position gives an empty key.
  auto* position = korvel::FastCast<ZRLVPosition*>(child);
  ZRString key = position ? position->GetPosArtsAsString() : ZRString();
  // For quantities and costs a 'B' in the twelfth place is read as 'N'; for prices (kind 1) it
  // stays. The length test protects the access to index 11.
  if (kind != 1 && key.GetLength() == 12 && key[11] == 'B') key[11] = 'N';
  return key;
}
}  // namespace

// Adds the categories found among the direct children to mask by OR, so the caller must set mask
// to its starting value; bits already in it stay. kind is 0 for quantities, 1 for prices and 2 for
// costs.
void ZRLVGroup::GetSummationCategories(ZRLVCalculations* c, MengenTyp qt, long& mask, int kind) {
  static const int kCategories[] = {1,     2,     4,     0x10,   0x20,   0x40,   0x80,  0x100,
                                    0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (!child) continue;
    if (child->IsLVItemPosition()) {
      // Without calculations the relations of a position cannot be looked up, so positions add
      // nothing, while groups still do.
      if (!c) continue;
      const ZRString key = PositionKindCode(child, kind);
      ZRLVLeistungsItem* item = ServiceGroup(child);
      if (kind == 0) mask |= c->GetSummationRelationMengen(key, item, qt);
      else if (kind == 2) mask |= c->GetSummationRelationKosten(key, item, qt);
      else if (kind == 1) mask |= c->GetSummationRelationPreise(key, item, qt);
    } else if (auto* group = korvel::FastCast<ZRLVGroup*>(child)) {
      // A nested group is not walked again: its cost tables show which categories occur below it,
      // so it must be calculated before its parent. Tables for 1 and 0x10 add 0x11. This test is
      // the same for each kind.
      for (int category : kCategories)
        if (group->GetKosten(category, qt)) mask |= category;
      // Added even if the group has no cost table, so that an alternative group is reported in any
      // case.
      if (group->IsAlternativ()) mask |= 0x80;
    }
  }
}

int ZRLVGroup::IsLEmeldepflichtig(int levelOnly, int respectFilter) {
  ZRLV* lv = GetLv(0);
  if (!IsPartOfGesamtsummeKosten(lv ? lv->GetLVCalculations() : nullptr, 0, 5, 1, levelOnly, respectFilter, 0))
    return 0;
  // A single position item without children that has an NuLe coefficient, at whatever depth, takes
  // the whole group out.
  const bool blocked = AnyDescendant(this, [](ZRLVItem* d) {
    auto* s = ServiceGroup(d);
    return s && d->IsLVItemPosItem() && !d->HasChilds() && !s->GetNuLeKoeffizient().IsEmpty();
  });
  return blocked ? 0 : 1;
}

// Tells whether an alternative item stands above the given one. The item itself is not tested, and
// the GLD item plays no part.
bool ZRLVGroup::IsItemSumme(ZRGLDItem*, ZRLVItem* item) {
  if (!item || !item->HasParent()) return false;
  for (ZRLVItem* p = item->GetParentItem(); p; p = p->GetParentItem()) {
    auto* s = ServiceGroup(p);
    if (s && s->GetPositionsArt1() == "A") return true;
    if (!p->HasParent()) break;
  }
  return false;
}

// ---- brackets ---------------------------------------------------------------------------

bool ZRLVGroup::AncestorBracket() const {
  if (!HasParent()) return false;
  for (ZRLVItem* p = GetParentItem(); p; p = p->GetParentItem()) {
    auto* g = korvel::FastCast<ZRLVGroup*>(p);
    if (g && g->GetFlagChar(48) == '1') return true;
    if (!p->HasParent()) break;
  }
  return false;
}

bool ZRLVGroup::MustBracketGP(MengenTyp qt, int levelOnly) {
  ZRLV* lv = GetLv(0);
  if (IsAlternativ()) {
    // An alternative group is bracketed because its price does not count. In an order LV with
    // option bit 4 that reason falls away, and the bracket flags of the ancestors decide.
    if (!(lv && lv->IsAuftragsLV() && (lv->GetAuLVOption() & 4))) return true;
    return AncestorBracket();
  }
  // A group that is not alternative follows its parent, so the brackets of an alternative ancestor
  // reach down to it. With levelOnly the alternative ancestors are not asked and flag 48 alone
  // matters.
  if (!levelOnly && HasParent())
    if (ZRLVLeistungsItem* parent = ServiceGroup(GetParentItem())) return parent->MustBracketGP(qt, 0);
  return AncestorBracket();
}

bool ZRLVGroup::MustBracketGKT(MengenTyp qt, int levelOnly) {
  ZRLV* lv = GetLv(0);
  // For costs the order option bit is 2. An alternative group settles the question here without
  // asking its ancestors, and flag 48 has no influence on this level.
  if (IsAlternativ()) return !(lv && lv->IsAuftragsLV() && (lv->GetAuLVOption() & 2));
  if (levelOnly || !HasParent()) return false;
  ZRLVLeistungsItem* parent = ServiceGroup(GetParentItem());
  return parent && parent->MustBracketGKT(qt, 0);
}

bool ZRLVGroup::MustBracketMehrMinder(MengenTyp qt, int levelOnly) {
  ZRLV* lv = GetLv(0);
  if (IsAlternativ()) return !(lv && lv->IsAuftragsLV() && (lv->GetAuLVOption() & 4));
  if (levelOnly || !HasParent()) return false;
  ZRLVLeistungsItem* parent = ServiceGroup(GetParentItem());
  return parent && parent->MustBracketGP(qt, 0);
}

// ---- KAS quantities per service item ------------------------------------------------------

ZRExtendedNumber ZRLVGroup::GetPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int category, MengenTyp qt) {
  ZRLVKostenLeistungsItemTable* table = GetKASMengenForAllLeistungsItem(category, qt);
  // A missing table and a missing entry both give the empty number; HasPartOfKASMengen serves for
  // a plain yes or no.
  if (!table) return ZREmptyExtendedNumber;
  const ZRLVKostenartLeistungsItemKey key(ZRLVKostenartKey(k, nullptr, ZRString()), item);
  const ZRExtendedNumber* v = table->FindValue(key);
  return v ? *v : ZREmptyExtendedNumber;
}

bool ZRLVGroup::HasPartOfKASMengen(ZRKostenart* k, ZRLVLeistungsItem* item, int category, MengenTyp qt) {
  ZRLVKostenLeistungsItemTable* table = GetKASMengenForAllLeistungsItem(category, qt);
  if (!table) return false;
  const ZRLVKostenartLeistungsItemKey key(ZRLVKostenartKey(k, nullptr, ZRString()), item);
  const ZRExtendedNumber* v = table->FindValue(key);
  // An entry of 0 counts as a part, an empty entry does not.
  return v && !v->IsEmpty();
}

// Appends to out without emptying it, and answers whether this call added something. An item can
// appear several times, once for each matching key, for example under two cost types with the same
// parent k. The order is that of the hash table, so it should not be relied on.
bool ZRLVGroup::GetAllLeistungsItemForKASMenge(ZRKostenart* k, ZRPtrArray<ZRLVLeistungsItem*>& out, int category,
                                               MengenTyp qt) {
  // Without this test a null k would match entries whose key has a null parent.
  if (!k) return false;
  ZRLVKostenLeistungsItemTable* table = GetKASMengenForAllLeistungsItem(category, qt);
  if (!table) return false;
  bool any = false;
  ZRSmallHashIterator<ZRLVKostenartLeistungsItemKey, ZRExtendedNumber> it(*table);
  for (it.First(); !it.IsDone(); it.Next()) {
    const ZRLVKostenartKey key = it.CurrentKey().GetKostenartKey();
    // Entries of k itself and of cost types directly under k both match; deeper descendants do
    // not.
    if (key.GetKostenart() == k || key.GetParent() == k) {
      out.Add(it.CurrentKey().GetLeistungsItem());
      any = true;
    }
  }
  return any;
}

// ---- more -----------------------------------------------------------------------------------

ZRString ZRLVGroup::GetKennzeichenString() {
  const ZRString s = ZRLVLeistungsItem::GetKennzeichenString();
  // Drops the first two characters of the base text: "ABCD" becomes "CD". The length test covers
  // texts of 0 or 1 characters, and a text of exactly two ends up empty as well.
  return s.GetLength() < 2 ? ZRString() : s.Mid(2);
}

ZRString ZRLVGroup::GetShortCutofItemType() {
  // The top group has no short cut. A group on level 2 gets the level short cut for "G" followed
  // by 2.
  if (!HasParent()) return {};
  ZRString level;
  level.Format("%d", GetLevel());
  return ZRLV::GetLevelShortCut("G") + level;
}

// The group copies nothing itself: it passes the call to its children and adds up their answers,
// nested groups doing the same. The filter matters just when the caller asks for it and the LV is
// filtered; then a group outside it answers 0 for its whole subtree.
int ZRLVGroup::CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(bool filtered) {
  ZRLV* lv = GetLv(0);
  const bool lvFiltered = filtered && lv && lv->IsFiltered();
  if (lvFiltered && !IsInFilter()) return 0;
  int sum = 0;
  for (int i = 0; i < GetNumChilds(); ++i) {
    auto* child = ServiceGroup(GetChildItemAt(i));
    if (!child || (lvFiltered && !child->IsInFilter())) continue;
    sum += child->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(filtered);
  }
  return sum;
}

void ZRLVGroup::CalcMehrMinder(ZRLVCalculations* c, MengenTyp qt) {
  // For other quantity types, or without children, the method leaves the previous amount standing.
  if (qt != 0 || !HasChilds()) return;
  ZRLV* lv = GetLv(0);
  const bool lvFiltered = lv && lv->IsFiltered();
  ZRNumber sum;
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    auto* child = ServiceGroup(GetChildItemAt(i));
    if (!child || (lvFiltered && !child->IsInFilter())) continue;
    // Reads the amounts the children already hold, so nested groups must be calculated before
    // their parent.
    const ZRNumber m = child->GetMehrMinder(0);
    if (m.IsEmpty()) continue;
    if (child->IsLVItemPosition()) {
      // A position counts when its price relation contains category 1. Without calculations no
      // position counts.
      if (c && (c->GetSummationRelationPreise(PositionKindCode(child, 1), child, 0) & 1)) sum += m;
    } else if (child->IsLVItemGroup()) {
      // Alternative groups stay out: children of 500 and -200 and an alternative group of 100 give
      // 300.
      if (!child->IsAlternativ()) sum += m;
    }
  }
  // Replaces the old amount, also by an empty one when no child counted.
  m_mehrMinder = sum;
}

void ZRLVGroup::DetermineLangTextTEAExisting() {
  // The stored text is examined just while the flag is 'U'; another value is taken as the answer,
  // which saves fetching the text again.
  if (GetFlagChar(44) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(44, korvel::textformat::ComplementState(GetLangTextCompressed(), true));
}

void ZRLVGroup::DetermineLangTextTEBExisting() {
  // Same course as for flag 44, with false asking for the other complement.
  if (GetFlagChar(45) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(45, korvel::textformat::ComplementState(GetLangTextCompressed(), false));
}

void ZRLVGroup::DetermineLangTextTEAExisting(const ZRString& text) {
  // Here the caller supplies the text, so the flag is set whatever it held before, and through the
  // ordinary SetFlag instead of the determined one.
  ZRLVFlagsById::SetFlag(44, korvel::textformat::ComplementState(text, true));
}

void ZRLVGroup::DetermineLangTextTEBExisting(const ZRString& text) {
  ZRLVFlagsById::SetFlag(45, korvel::textformat::ComplementState(text, false));
}

ZRString ZRLVGroup::ConvertKurzText(const ZRString& text, ZRLV* lv) {
  // The LV passed in goes before the group's own, so a text can be converted by the settings of
  // another LV.
  return korvel::textformat::ConvertKurzText(text, lv ? lv : GetLv(0), false);
}

ZRString ZRLVGroup::ConvertLangText(const ZRString& text, ZRLV* lv) {
  return korvel::textformat::ConvertLangText(text, lv ? lv : GetLv(0), false);
}

// ---- BIM ---------------------------------------------------------------------------------

void ZRLVGroup::AccumulateBIMObjectsOfChildren(int filteredOnly) {
  // A group outside the filter returns before its bag is touched, so it keeps what it gathered
  // earlier.
  if (filteredOnly && !IsInFilter()) return;
  // Groups below first, on a stack of our own: a stored chain of nested
  // groups may be deeper than the program's stack.
  struct Frame {
    ZRLVGroup* group;
    int next;
  };
  // Emptied first, so that objects whose positions are gone do not survive a repeated run. This
  // also makes sure that the bag exists when it is merged later.
  GetOrCreateBIMObjectsPtr()->RemoveAll();
  // A frame holds a group and the index of its next child, which lets the walk resume there once a
  // nested group is done.
  std::vector<Frame> stack{{this, 0}};
  while (!stack.empty()) {
    // The reference is no longer valid after a push or pop on the vector, so the group is copied
    // out and next is advanced before either happens.
    Frame& f = stack.back();
    ZRLVGroup* group = f.group;
    if (f.next >= group->GetNumChilds()) {
      // The pop comes first, so that back() is then the parent. With positions a and b in a nested
      // group and c beside it, the nested group ends with a and b, and its parent with a, b and c.
      stack.pop_back();
      // The finished group gives its objects to its parent.
      if (!stack.empty()) ZRLVBIMBag::Merge(*stack.back().group->GetOrCreateBIMObjectsPtr(), *group->GetBIMObjects());
      continue;
    }
    auto* child = ServiceGroup(group->GetChildItemAt(f.next++));
    if (!child) continue;
    if (child->IsLVItemGroup()) {
      // An item may call itself a group without being a ZRLVGroup; sub is then null and the item
      // is handled through its own method below.
      auto* sub = dynamic_cast<ZRLVGroup*>(child);
      if (sub && !(filteredOnly && !sub->IsInFilter())) {
        // The nested bag is emptied on entry, for the same reason as that of the starting group,
        // and merged upward when its frame is finished.
        sub->GetOrCreateBIMObjectsPtr()->RemoveAll();
        stack.push_back({sub, 0});
        continue;
      }
      if (!sub) child->AccumulateBIMObjectsOfChildren(filteredOnly);
      // A group outside the filter contributes what it kept.
      if (ZRBag<ZRString>* contributed = child->GetBIMObjects())
        ZRLVBIMBag::Merge(*group->GetOrCreateBIMObjectsPtr(), *contributed);
    } else if (child->IsLVItemPosition() && (!filteredOnly || child->IsInFilter())) {
      // Positions contribute the bag they already hold, and a position without one adds nothing.
      if (ZRBag<ZRString>* contributed = child->GetBIMObjects())
        ZRLVBIMBag::Merge(*group->GetOrCreateBIMObjectsPtr(), *contributed);
    }
  }
}
