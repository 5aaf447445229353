/*
 * Implements an item that sits below a position of an LV tree, directly or nested under further
 * items of its own kind. Much of its behaviour comes from walking up the parents: GetPosition
 * finds the position above, and sum membership, notification, parameters and award factors are
 * then asked of it. Quantities are multiplied up that chain for a total and divided along it to
 * store one. Prices come from the calculation item of the LV's current mode. The type code string
 * is cached in m_posArtsCode, which the flag setters empty and GetPosArtsAsString fills again on
 * demand.
 */
#include "positions/ZRLVInternPosition.h"

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRFlagNames.h"
#include "positions/ZRLVTextFormat.h"
#include "positions/ZRLVTextPosition.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVInternPosition, ZRLVPosItem, 4671)

namespace {
// The supplement status under which supplement items count in every sum.
constexpr int kSupplementSettled = 0x10000;
}  // namespace

ZRLVInternPosition::ZRLVInternPosition()
    : ZRLVFlagsById(ZRLVIntPosFlagCount, ZRLVIntPosFlagDefinitions, theFlagNames.GetLvIntPosFlagsExtern(),
                    ZRLVIntPosFlagCodes) {
  ZRLVInternPosition::Initialize();
}

// A conversion takes over the short text only when the source is a position.
ZRLVInternPosition::ZRLVInternPosition(ZRLVLeistungsItem& source)
    : ZRLVFlagsById(ZRLVIntPosFlagCount, ZRLVIntPosFlagDefinitions, theFlagNames.GetLvIntPosFlagsExtern(),
                    ZRLVIntPosFlagCodes, source) {
  ZRLVInternPosition::Initialize();
  if (source.IsLVItemPosition()) SetKurzText(source.GetKurzText());
}

// The copy starts with an empty type code and builds its own on demand, because the code depends
// on the parents the copy will have.
ZRLVInternPosition::ZRLVInternPosition(const ZRLVInternPosition& other) : ZRLVFlagsById(other) {
  ZRLVInternPosition::Initialize();
}

void ZRLVInternPosition::Initialize() { m_posArtsCode.Empty(); }

// Climbs through internal positions only. A parent of another kind, or the end of the chain, gives
// null, so callers must be ready for an item that hangs under no position.
ZRLVPosition* ZRLVInternPosition::GetPosition() const {
  for (ZRLVItem* p = HasParent() ? GetParentItem() : nullptr; p; p = p->HasParent() ? p->GetParentItem() : nullptr) {
    if (p->IsLVItemPosition()) return dynamic_cast<ZRLVPosition*>(p);
    if (!p->IsLVItemInternPosition()) break;
  }
  return nullptr;
}

// ---- flags -------------------------------------------------------------------

int ZRLVInternPosition::GetFlag(int id) const {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0xFF;
  return ZRLVFlagsById::GetFlag(id);
}

int ZRLVInternPosition::SetFlag(int id, int value) {
  // Emptied before the checks: a refused write merely costs a rebuild of the code, while a stale
  // code would hide a change of flag 38.
  m_posArtsCode.Empty();
  if (FlagIndexOf(id, kFirstFlagId) < 0) return 0;
  // The internal position's own flags ask no group lock, but every write
  // passes the object lock and permission of the item and its LV.
  if (!PassesObjectLock()) return 0;
  return ZRLVFlagsById::SetFlag(id, value);
}

ZRString ZRLVInternPosition::GetFlagExtern(int id) const {
  if (FlagIndexOf(id, kFirstFlagId) < 0) return {};
  return ZRLVFlagsById::GetFlagExtern(id);
}

// Passes 3 straight to the service item's SetFlag, past this class's id check and lock test, which
// is why the lock is tested here. An empty text stores 0.
void ZRLVInternPosition::SetLEMengeKostenFlag(const ZRString& text) {
  if (!PassesObjectLock()) return;
  ZRLVLeistungsItem::SetFlag(3, text.IsEmpty() ? 0 : static_cast<unsigned char>(text[0]));
}

ZRString ZRLVInternPosition::GetPositionsArt1() {
  const char c = GetFlagChar(28);
  // 'N' is the stored form of "no type" and reads as an empty string.
  return c == 'N' ? ZRString() : ZRString(1, c);
}

void ZRLVInternPosition::GetPositionsArtGStrings(ZRSColl<ZRString>& list, int form) {
  const int start = list.GetSize();
  GetAllFlagDescriptions(0, list, form);
  // The list may already hold entries of the caller. Only the first entry added by this call is
  // looked at, and a single blank there becomes an empty string.
  if (list.GetSize() > start && list.GetAt(start) == " ") list.SetAt(start, ZRString());
}

// "U" is accepted only directly below another position item and is otherwise dropped without a
// message. An empty text is stored as a blank.
void ZRLVInternPosition::SetPositionsArt2(const ZRString& text) {
  if (text == "U") {
    ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
    if (!parent || !parent->IsLVItemPosItem()) return;
  }
  if (!PassesObjectLock()) return;
  m_posArtsCode.Empty();
  ZRLVLeistungsItem::SetFlag(5, text.IsEmpty() ? ' ' : static_cast<unsigned char>(text[0]));
}

void ZRLVInternPosition::GetPositionsArt2Strings(ZRSColl<ZRString>& list, int form) {
  ZRLVItem* parent = HasParent() ? GetParentItem() : nullptr;
  // Below a parent that is no position item the list is left as it came; an item without a parent
  // still gets the choices.
  if (parent && !parent->IsLVItemPosItem()) return;
  GetAllFlagDescriptions(5, list, form);
}

// An 'R' in flag 38 of this item or of an internal position above it is enough. The walk ends at
// the first item of another kind, so the position's own flags are not considered here.
bool ZRLVInternPosition::IsOmittedOnTheWay() const {
  for (const ZRLVItem* p = this; p && p->IsLVItemInternPosition();
       p = p->HasParent() ? p->GetParentItem() : nullptr) {
    if (static_cast<const ZRLVInternPosition*>(p)->GetFlagChar(38) == 'R') return true;
  }
  return false;
}

ZRString ZRLVInternPosition::GetPosArtsAsString() {
  if (!m_posArtsCode.IsEmpty()) return m_posArtsCode;
  ZRString code;
  if (ZRLVPosition* position = GetPosition()) code = position->GetPosArtsAsString();
  // Without a position, or with a code too short to use, a fixed pattern of 10 characters stands
  // in, extended by "_N" for three kinds of LV. The length test also guarantees that index 5 below
  // exists.
  if (code.GetLength() < 10) {
    code = "NNR_NN_N_N";
    ZRLV* lv = GetLv(0);
    if (lv && (lv->IsAngebotLV() || lv->IsGemeinkostenLV() || lv->IsNachUnternehmerLV())) code += "_N";
  }
  // Index 5 is the second character of the second block: "NNR_NN_N_N" becomes "NNR_NJ_N_N".
  if (IsOmittedOnTheWay()) code[5] = 'J';
  m_posArtsCode = code;
  return code;
}

// ---- the position above ---------------------------------------------------------

int ZRLVInternPosition::IsMeldepflichtig() {
  ZRLVPosition* p = GetPosition();
  return p ? p->IsMeldepflichtig() : 0;
}

ZRNumber ZRLVInternPosition::GetParamValue(const ZRString& name) {
  ZRLVPosition* p = GetPosition();
  return p ? p->GetParamValue(name) : ZRNumber();
}

// Award factors are the position's: its internal positions are priced with it.
ZRNumber ZRLVInternPosition::GetVergabeFaktorAngebot(ZRKostenart* costType) {
  ZRLVPosition* p = GetPosition();
  // Without a position the neutral factor 1 is returned, so a multiplication by it changes
  // nothing.
  return p ? p->GetVergabeFaktorAngebot(costType) : ZRNumber(1);
}

ZRString ZRLVInternPosition::GetKennzeichenString_P() {
  ZRLVPosition* p = GetPosition();
  return p ? p->GetKennzeichenString() : ZRString();
}

ZRString ZRLVInternPosition::GetShortCutofItemType() {
  if (!HasParent()) return {};
  // Counts this item and the internal positions above it: directly below a position the suffix is
  // 1, one level deeper it is 2.
  int levels = 0;
  for (ZRLVItem* p = this; p && p->IsLVItemInternPosition(); p = p->HasParent() ? p->GetParentItem() : nullptr)
    ++levels;
  ZRString n;
  n.Format("%d", levels);
  return ZRLV::GetLevelShortCut("I") + n;
}

ZRString ZRLVInternPosition::GetUBNummer() {
  if (GetFlagChar(33) != 'U') return {};
  return LastOzLevelPart(*this);
}

ZRString ZRLVInternPosition::GetErloesPosOrdnungsZahl() {
  ZRLV* lv = GetLv(0);
  // Only an order LV with an active GLD has a revenue position to name; in other cases the result
  // is empty.
  if (!lv || !lv->IsAuftragsLV() || !lv->GetActiveGLD()) return {};
  ZRLVPosition* p = GetPosition();
  ZRLVPosition* revenue = p ? p->GetErloesPos() : nullptr;
  return revenue ? revenue->GetOrdnungsZahl() : ZRString();
}

// ---- quantities -----------------------------------------------------------------

ZRNumber ZRLVInternPosition::GetGesamtMenge(MengenTyp type) {
  ZRNumber product(1);
  bool previousWasReference = false;
  for (ZRLVItem* level = this; level && level->IsLVItemPosItem();
       level = level->HasParent() ? level->GetParentItem() : nullptr) {
    auto* item = static_cast<ZRLVLeistungsItem*>(static_cast<ZRLVPosItem*>(level));
    // The qualified call reads the level's own quantity. The virtual GetMenge may answer with
    // GetGesamtMenge and would then recurse without end.
    const ZRNumber q = item->ZRLVLeistungsItem::GetMenge(type);
    if (!previousWasReference) {
      // An empty quantity that should be multiplied makes the whole total empty, not 0.
      if (q.IsEmpty()) return {};
      product = product * q;
    } else {
      // Above a reference, an empty or zero level makes the total 0, and a negative one turns its
      // sign: 50 below a level of -3 continues as -50.
      if (q.IsEmpty() || q.IsZero()) return ZRNumber(0);
      if (q < ZRNumber(0)) product = -product;
    }
    previousWasReference = item->IsMengenbezug() != 0;
    if (level->IsLVItemPosition()) break;
  }
  return product;
}

// Works out this item's own quantity from a wanted total by dividing by the levels above: a total
// of 60 with 3 in the parent and 10 in the position is stored as 60 / 3 / 10 = 2. An empty or zero
// total stores an empty quantity.
void ZRLVInternPosition::SetGesamtMenge(MengenTyp type, const ZRNumber& total) {
  if (total.IsEmpty() || total.IsZero()) {
    SetMenge(type, ZRNumber(), 0);
    return;
  }
  ZRNumber value = total;
  // Starts with this item's own setting, since a reference here means that the level directly
  // above must not divide.
  bool previousWasReference = IsMengenbezug() != 0;
  ZRLVItem* level = HasParent() ? GetParentItem() : nullptr;
  for (; level && level->IsLVItemInternPosition(); level = level->HasParent() ? level->GetParentItem() : nullptr) {
    auto* above = static_cast<ZRLVInternPosition*>(level);
    const ZRNumber q = above->ZRLVLeistungsItem::GetMenge(type);
    // An empty level ends the division, and what has been reached so far is stored.
    if (q.IsEmpty()) {
      SetMenge(type, value, 0);
      return;
    }
    // A level of 0 leaves no total to divide down: it counts as empty.
    if (!previousWasReference && q.IsZero()) {
      SetMenge(type, value, 0);
      return;
    }
    if (!previousWasReference) value = value / q;
    previousWasReference = above->IsMengenbezug() != 0;
  }
  // The chain ended without a position, so there is no further quantity to divide by.
  if (!level || !level->IsLVItemPosition()) {
    SetMenge(type, value, 0);
    return;
  }
  auto* position = static_cast<ZRLVPosition*>(level);
  // With a GLD item, a position marked in one of these three flags leaves the stored quantity
  // unchanged.
  if (GetGLDItem()) {
    const char k0 = position->GetFlagChar(0), k1 = position->GetFlagChar(1), k3 = position->GetFlagChar(3);
    if (k0 == 'A' || k1 == 'E' || k3 == 'R') return;
  }
  if (!previousWasReference) {
    const ZRNumber q = position->ZRLVLeistungsItem::GetMenge(type);
    // An empty or zero position quantity is passed over, which also avoids a division by zero.
    if (!q.IsEmpty() && !q.IsZero()) value = value / q;
  }
  SetMenge(type, value, 0);
}

// For types 0 and 1 the total up to the position is returned while a GLD item is referenced; in
// other cases it is the item's own quantity.
ZRFormulaNumber ZRLVInternPosition::GetMenge(unsigned char type) {
  if (type == 0 || type == 1) {
    ZRGLDItem* gld = GetGLDItem();
    if (gld && gld->IsLVItemReferenced()) return ZRFormulaNumber(GetGesamtMenge(type));
  }
  return ZRLVLeistungsItem::GetMenge(type);
}

// Product of the LVVA factors of this item and the internal positions above it. Empty factors are
// skipped: empty, 2 and 1.5 give 3, and if none is set the result stays empty.
ZRNumber ZRLVInternPosition::GetGesamtLVVAFaktor() {
  ZRLV* lv = GetLv(0);
  ZRLVPosition* position = GetPosition();
  if (!lv || !position) return {};
  ZRNumber f = GetLVVAFaktor();
  auto times = [&f](const ZRNumber& g) {
    if (g.IsEmpty()) return;
    f = f.IsEmpty() ? g : f * g;
  };
  // GetPosition has already found a position up this chain, so the walk is sure to end there and
  // needs no test for a missing parent.
  for (ZRLVItem* p = GetParentItem(); p && p->IsLVItemInternPosition(); p = p->GetParentItem())
    times(static_cast<ZRLVInternPosition*>(p)->GetLVVAFaktor());
  ZRProjekt* project = lv->GetProject();
  const bool special = project && project->GetTypeFlag() == 1 && lv->GetCategory() &&
                       lv->GetCategory()->GetRuntimeClass() == lv->GetRuntimeClass();
  // The position's own factor joins the product only in these cases; otherwise it is left out.
  if (position->IsGemeinkosten() || position->IsNU() || position->GetErloesPos() || special)
    times(position->GetLVVAFaktor());
  return f;
}

// ---- prices ----------------------------------------------------------------------

ZRLVCalcItem* ZRLVInternPosition::GetInternPositionCalculation() const {
  ZRLV* lv = GetLv(0);
  ZRLVCalcValuesOfLVItem* values = GetCalcValues();
  if (!lv || !values) return nullptr;
  return values->GetAt(lv->GetCalculationMode());
}

ZRExtendedNumber ZRLVInternPosition::GetGesamtPreis(int category, MengenTyp qt) {
  ZRLVCalcItem* c = GetInternPositionCalculation();
  return c ? c->GetGesamtPreis(category, qt) : ZREmptyExtendedNumber;
}

// The step is skipped when the current mode has no calculation item or one of another class; the
// same holds for the total prices.
void ZRLVInternPosition::CalcEinheitsPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* c = dynamic_cast<ZRLVCalcInternPosition*>(GetInternPositionCalculation())) c->CalcEinheitsPreise(calc, qt, gld);
}

void ZRLVInternPosition::CalcGesamtPreise(ZRLVCalculations* calc, MengenTyp qt, ZRGLDItem* gld) {
  if (auto* c = dynamic_cast<ZRLVCalcInternPosition*>(GetInternPositionCalculation())) c->CalcGesamtPreise(calc, qt, gld);
}

ZRExtendedNumber ZRLVInternPosition::CalcGewichteteMenge(MengenTyp qt, bool withVAFaktor) {
  auto* c = dynamic_cast<ZRLVCalcInternPosition*>(GetInternPositionCalculation());
  return c ? c->CalcGewichteteMenge(qt, withVAFaktor) : ZRExtendedNumber();
}

ZRNumber ZRLVInternPosition::GetEinheitsPreisFixed(int category, MengenTyp qt) {
  ZRLVCalcItem* c = GetInternPositionCalculation();
  return c ? ZRNumber(c->GetEinheitsPreis(category, qt)) : ZRNumber();
}

// For the two SF kinds of LV the price is derived from EKT sums, pro rata in an order LV and
// otherwise through the calculations with the position's factor. Other LVs take the calculated
// unit price, then the general one, then 0, times the item's own factor.
ZRNumber ZRLVInternPosition::GetEinheitsPreisInclAAF(int category, MengenTyp qt) {
  ZRLV* lv = GetLv(0);
  if (lv && (lv->IsSFLV() || lv->IsSFCompLV())) {
    if (lv->IsAuftragsLV()) return GetAnteiligenEinheitsPreisInclAAF(1, qt);
    ZRLVPosition* p = GetPosition();
    ZRLVCalculations* calcs = lv->GetLVCalculations();
    if (!p || !calcs) return {};
    ZRNumber v = calcs->CalcEKTSum(p, category, lv->GetMengenTyp(), 1, this);
    const ZRNumber f = p->GetFaktor();
    if (!f.IsEmpty()) v = v * f;
    return v;
  }
  ZRNumber v = GetEinheitsPreisFixed(1, qt);
  if (v.IsEmpty()) v = GetEinheitsPreis(1, qt);
  if (v.IsEmpty()) v = ZRNumber(0);
  // An internal position's own factor is usually empty, which reads as 1.
  const ZRNumber f = GetFaktor();
  return f.IsEmpty() ? v : v * f;
}

// Gives the item its share of the position's unit price in proportion to the EKT sums: with 20
// here, 100 in the position and a unit price of 130 the result is 20 * (130 / 100) = 26. Missing
// inputs, a position sum of zero or a result of zero give an empty number.
ZRNumber ZRLVInternPosition::GetAnteiligenEinheitsPreisInclAAF(int, MengenTyp qt) {
  const ZRNumber e = GetEKTSum(1, qt);
  ZRLVPosition* p = GetPosition();
  if (!p) return {};
  const ZRNumber pe = p->GetEKTSum(1, qt);
  const ZRNumber pu = p->GetEinheitsPreisInclAAF(1, qt);
  if (pe.IsEmpty() || pe.IsZero() || pu.IsEmpty() || e.IsEmpty()) return {};
  const ZRNumber r = e * (pu / pe);
  return r.IsEmpty() || r.IsZero() ? ZRNumber() : r;
}

// ---- sums -------------------------------------------------------------------------

int ZRLVInternPosition::SumTest(int which, bool has, ZRLVCalculations* c, int withPos, MengenTyp qt, int mask,
                                int levelOnly, int respectFilter, int ignoreSupplements) {
  ZRLV* lv = GetLv(0);
  // When the filter is to be respected, the Has form applies it in any case, the Is form only
  // while the LV is filtered.
  if (respectFilter && (has || (lv && lv->IsFiltered())) && !IsInFilterForCalculation()) return 0;
  if (IsOmittedOnTheWay()) return 0;
  ZRLVPosition* p = GetPosition();
  // Without a position the item counts for prices and quantities but not for costs.
  if (!p) return which == 0 ? 0 : 1;
  // Quantities under a supplement that is not settled count only if a calculation mode other than
  // 0 is active and this item has an EKT sum of its own.
  if (!has && which == 2) {
    ZRLVNachtragItem* supplement = p->GetNachtragItem();
    if (supplement && supplement->GetStatus() != kSupplementSettled) {
      const bool ownCosts = lv && lv->GetCalculationMode() != 0 && !GetEKTSum(1, 1).IsEmpty();
      if (!ownCosts) return 0;
    }
  }
  switch (which) {
    case 0:
      return has ? p->HasPartOfGesamtsummeKosten(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements)
                 : p->IsPartOfGesamtsummeKosten(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
    case 1:
      return has ? p->HasPartOfGesamtsummePreise(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements)
                 : p->IsPartOfGesamtsummePreise(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
    default:
      return has ? p->HasPartOfGesamtsummeMengen(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements)
                 : p->IsPartOfGesamtsummeMengen(c, withPos, qt, mask, levelOnly, respectFilter, ignoreSupplements);
  }
}

int ZRLVInternPosition::IsPartOfGesamtsummeKosten(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                  int s) {
  return SumTest(0, false, c, w, qt, mask, l, r, s);
}
int ZRLVInternPosition::IsPartOfGesamtsummePreise(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                  int s) {
  return SumTest(1, false, c, w, qt, mask, l, r, s);
}
int ZRLVInternPosition::IsPartOfGesamtsummeMengen(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                  int s) {
  return SumTest(2, false, c, w, qt, mask, l, r, s);
}
int ZRLVInternPosition::HasPartOfGesamtsummeKosten(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                   int s) {
  return SumTest(0, true, c, w, qt, mask, l, r, s);
}
int ZRLVInternPosition::HasPartOfGesamtsummePreise(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                   int s) {
  return SumTest(1, true, c, w, qt, mask, l, r, s);
}
int ZRLVInternPosition::HasPartOfGesamtsummeMengen(ZRLVCalculations* c, int w, MengenTyp qt, int mask, int l, int r,
                                                   int s) {
  return SumTest(2, true, c, w, qt, mask, l, r, s);
}

// The argument is passed in and out: *item is moved up to the position, or to the topmost item if
// there is none, even when the answer is false. The result depends on that item and its ancestors,
// not on the object the method is called on.
bool ZRLVInternPosition::IsSumItem(ZRLVItem** item) {
  if (!item || !*item) return false;
  ZRLVItem* p = *item;
  while (p && !p->IsLVItemPosition() && p->HasParent()) p = p->GetParentItem();
  *item = p;
  if (!p || !p->IsLVItemPosition()) return false;
  auto* position = static_cast<ZRLVPosition*>(p);
  if (position->GetFlagChar(0) == 'A' || position->GetFlagChar(1) == 'E' || position->GetFlagChar(3) == 'R')
    return false;
  for (ZRLVItem* a = p->HasParent() ? p->GetParentItem() : nullptr; a; a = a->HasParent() ? a->GetParentItem() : nullptr) {
    auto* s = dynamic_cast<ZRLVLeistungsItem*>(a);
    // One alternative ancestor is enough to take the position out of the sum, however far up it
    // stands.
    if (s && s->GetPositionsArt1() == "A") return false;
  }
  return true;
}

// The position must require notification and belong to the cost sum before the item's own level
// matters. After that, flag 17 of the position selects between the lowest items and a fixed level.
int ZRLVInternPosition::IsLEmeldepflichtig(int levelOnly, int respectFilter) {
  ZRLVPosition* p = GetPosition();
  if (!p || !IsMeldepflichtig() || IsNUKostenAnsatzTree()) return 0;
  ZRLV* lv = GetLv(0);
  if (!p->IsPartOfGesamtsummeKosten(lv ? lv->GetLVCalculations() : nullptr, 0, 5, 1, levelOnly, respectFilter, 0))
    return 0;
  const char f = p->GetFlagChar(17);
  // In this case only items without children are notified, so a branch is not reported at several
  // levels.
  if (f == '0' || !theConfiguration.IsOn("WithLEMengeIPos")) return HasChilds() ? 0 : 1;
  if (f != 'X') return 0;
  // With an LMI level of 2, an item of type level 3 is notified even if it has children. One of
  // type level 2 is notified only without children, and one of type level 4 not at all.
  const int l = GetTypeLevel() - 1;
  if (p->GetLMILevel() == l) return 1;
  if (HasChilds()) return 0;
  return p->GetLMILevel() > l ? 1 : 0;
}

// Tells whether the item itself is notified and, through childrenNotifiable, whether the question
// passes to its children. The two are never true together.
bool ZRLVInternPosition::IsNotifiableForLE(bool& childrenNotifiable) {
  childrenNotifiable = false;
  ZRLVPosition* p = GetPosition();
  if (!p || p->IsZuschlag()) return false;
  const char f = p->GetFlagChar(17);
  if (f == 'X') {
    if (GetTypeLevel() == p->GetLMILevel() + 1) return true;
    // Items below the chosen level are ruled out; those above it fall through to the test for
    // children.
    if (GetTypeLevel() - 1 >= p->GetLMILevel()) return false;
  } else if (f != '0' && f != '\0') {
    return false;
  }
  // Text positions do not count as children here, so an item with nothing but texts below it is
  // still notified itself.
  if (!HasChildsIgnoringTextpos()) return true;
  childrenNotifiable = true;
  return false;
}

// ---- texts -----------------------------------------------------------------------

ZRString ZRLVInternPosition::ConvertKurzText(const ZRString& text, ZRLV* lv) {
  return korvel::textformat::ConvertKurzText(text, lv ? lv : GetLv(0), true);
}

ZRString ZRLVInternPosition::ConvertLangText(const ZRString& text, ZRLV* lv) {
  return korvel::textformat::ConvertLangText(text, lv ? lv : GetLv(0), true);
}

void ZRLVInternPosition::DetermineLangTextTEAExisting() {
  // 'U' means not yet determined, so the stored text is examined only until a result has been
  // written.
  if (GetFlagChar(35) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(35, korvel::textformat::ComplementState(GetLangTextCompressed(), true));
}

void ZRLVInternPosition::DetermineLangTextTEBExisting() {
  if (GetFlagChar(36) != 'U') return;
  korvel::textformat::ShowComplementProgress();
  // Found out from the stored text: a reading, no change of the item.
  SetDeterminedFlagById(36, korvel::textformat::ComplementState(GetLangTextCompressed(), false));
}

// Judges the given text instead of the stored one and sets the flag whatever it held before, not
// just when it is 'U'.
void ZRLVInternPosition::DetermineLangTextTEAExisting(const ZRString& text) {
  ZRLVFlagsById::SetFlag(35, korvel::textformat::ComplementState(text, true));
}

void ZRLVInternPosition::DetermineLangTextTEBExisting(const ZRString& text) {
  ZRLVFlagsById::SetFlag(36, korvel::textformat::ComplementState(text, false));
}

// Clears the formula text of the LV quantity when it contains a '>', then does the same for the
// internal positions below. Children of other kinds are passed over together with what lies under
// them.
void ZRLVInternPosition::RemoveBDReference() {
  ZRFormulaNumber q = GetLVMenge();
  if (q.HasFormula() && q.GetFormulaText().Find('>') >= 0) {
    q.SetFormulaText(ZRString());
    SetLVMenge(q, 1);
  }
  for (int i = 0; i < GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVInternPosition*>(GetChildItemAt(i))) child->RemoveBDReference();
}
