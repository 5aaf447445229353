// The subcontractor position: its LVLEIST columns, stored prices, extension
// and links.

#include "subcontract/ZRLVNUPosition.h"

#include <cmath>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistRowExchange.h"
#include "lv/ZRLV.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRBO.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRException.h"
#include "support/ZRFastCast.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNUPosition, ZRLVPosition, 12759)

namespace {
// Equal stored numbers: empty only equals empty.
bool NuPosSameNumber(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a == b;
}
// Amount and currency both count, so the same 100 in another currency is a change, and so is a new
// currency on an empty amount.
bool NuPosSameCurrency(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b) {
  return NuPosSameNumber(a.GetValue(), b.GetValue()) && a.GetCurrency() == b.GetCurrency();
}
}  // namespace

// The extension pointer is bound to the position that owns it, which each constructor has to do
// anew.
ZRLVNUPosition::ZRLVNUPosition() : m_nuPosItemExtPtr(this) {}

ZRLVNUPosition::ZRLVNUPosition(ZRLVLeistungsItem& source) : ZRLVPosition(source), m_nuPosItemExtPtr(this) {}

// The mix-in starts fresh and the extension pointer is bound to the new object, so a copy shares
// neither the approaches nor the extension of its source.
ZRLVNUPosition::ZRLVNUPosition(const ZRLVNUPosition& other)
    : ZRLVPosition(other), ZRLVNuLeistungsItem(), m_nuPosItemExtPtr(this) {}

// Takes the base part and the five stored amounts. The target keeps its own extension pointer,
// since the extension belongs to one position.
ZRLVNUPosition& ZRLVNUPosition::operator=(const ZRLVNUPosition& other) {
  if (this == &other) return *this;
  ZRLVPosition::operator=(other);
  CopyStoredValues(other);
  return *this;
}

ZRLVNUPosition::~ZRLVNUPosition() {
  // The extension was told its position through SetPosItemPtr and may outlive it, so the link is
  // cut here. GetNuPosExt would not do for this, because it sets that link again.
  if (ZRLVNuPosItemExt* ext = m_nuPosItemExtPtr.GetDescription()
                                  ? korvel::FastCast<ZRLVNuPosItemExt*>(m_nuPosItemExtPtr.GetDescription()->GetObject())
                                  : nullptr)
    ext->SetPosItemPtr(nullptr);
}

void ZRLVNUPosition::CopyStoredValues(const ZRLVNUPosition& other) {
  m_nuEigenKalkulation = other.m_nuEigenKalkulation;
  m_nuGdV = other.m_nuGdV;
  m_nuGdVEPAG = other.m_nuGdVEPAG;
  m_nuGdVFakt = other.m_nuGdVFakt;
  m_nuVergabe = other.m_nuVergabe;
}

// One routine serves loading and storing, so column names and their encoded or plain form are the
// stored format. Changing either would leave existing rows unreadable.
void ZRLVNUPosition::DoDataExchange(ZRDataExchange& dx) {
  ZRLVPosition::DoDataExchange(dx);
  using korvel::lvleist::kTable;
  const unsigned short classId = ZRLVLeistungsItem::ClassId();
  korvel::lvleist::RowExchange row(dx, classId);
  row.Encoded("EIGENKALK", "m_nuEigenKalkulation", m_nuEigenKalkulation);
  row.Encoded("GRENZWERT", "m_nuGdV", m_nuGdV);
  row.Encoded("GDVEPAG", "m_nuGdVEPAG", m_nuGdVEPAG);
  row.Plain("GDVFAKT", "m_nuGdVFakt", m_nuGdVFakt);
  row.Encoded("VERGABE", "m_nuVergabe", m_nuVergabe);
  m_nuPosItemExtPtr.HandleKeytabThis(dx, kTable, "NUPOSREF", "ZRLVNuPosItemExt", "m_nuPosItemExtPtr", nullptr, this,
                                     classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // A damaged cell names no extension (the load told it, and the cell is
    // kept as stored): a new extension would write its id over the cell and
    // leave whatever rows it stood for unreachable, so edits are refused.
    ZRPObjId stored;
    ZRString cell;
    // The flag is set anew by each load, so a later load that reads the cell properly lifts the
    // refusal again.
    m_nuPosExtUnresolved = !dx.ReadCell(kTable, "NUPOSREF", stored, cell);
  }
}

void ZRLVNUPosition::ReInitialize() {
  NuReInitialize();
  ZRLVPosition::ReInitialize();
  // The computed values go last, after the approaches and base data they were derived from.
  ClearAllCalculations();
}

void ZRLVNUPosition::AfterLoad() {
  ZRLVPosition::AfterLoad();
  // The extension learns its position (its links answer the position through it).
  if (korvel::pid::IsValid(m_nuPosItemExtPtr.GetObjId())) GetNuPosExt();
}

ZRBO* ZRLVNUPosition::GetBo() {
  // A position not yet in an LV answers the subcontractor LV making its links.
  if (!GetLv() && GetCreatingNuLv()) return GetCreatingNuLv();
  return ZRLVPosition::GetBo();
}

// ---- stored values ----------------------------------------------------------------------------------

ZRFormulaExtendedCurrencyNumber ZRLVNUPosition::GetNuEigenKalkulation() {
  return ZRFormulaExtendedCurrencyNumber(m_nuEigenKalkulation);
}

void ZRLVNUPosition::SetNuEigenKalkulation(const ZRFormulaCurrencyNumber& value) {
  // The formula text is compared too: an entry of 2*50 and one of 100 have the same amount, yet
  // replacing one by the other has to be stored.
  if (NuPosSameCurrency(value, m_nuEigenKalkulation) && value.GetFormulaText() == m_nuEigenKalkulation.GetFormulaText())
    return;
  m_nuEigenKalkulation = value;
  SetModified(1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuGdV() { return ZRExtendedCurrencyNumber(m_nuGdV); }

// GdV, EPAG and factor belong together as GdV = EPAG * factor. A value entered directly breaks
// that relation, so with keepFactor 0 the factor is emptied. The setters below pass 1 when they
// store the product themselves, which keeps the factor and stops the setters from calling each
// other in a circle.
void ZRLVNUPosition::SetNuGdV(const ZRCurrencyNumber& value, int keepFactor) {
  if (NuPosSameCurrency(value, m_nuGdV)) return;
  m_nuGdV = value;
  SetModified(1);
  if (keepFactor == 0) SetNuGdVFaktor(ZRNumber(), 1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuGdVEPAG() { return ZRExtendedCurrencyNumber(m_nuGdVEPAG); }

void ZRLVNUPosition::SetNuGdVEPAG(const ZRCurrencyNumber& value) {
  if (NuPosSameCurrency(value, m_nuGdVEPAG)) return;
  m_nuGdVEPAG = value;
  // An emptied EPAG takes the factor with it, because a factor without a base means nothing. The
  // GdV already stored stays as it is.
  if (value.GetValue().IsEmpty()) m_nuGdVFakt = ZRNumber();
  // With a factor of 0.9, a new EPAG of 200 stores a GdV of 180 in the currency of the new value.
  if (!m_nuGdVFakt.IsEmpty()) SetNuGdV(ZRCurrencyNumber(value.GetValue() * m_nuGdVFakt, value.GetCurrency()), 1);
  SetModified(1);
}

void ZRLVNUPosition::SetNuGdVFaktor(const ZRNumber& factor, int noRecompute) {
  // Without an EPAG no factor is accepted, the counterpart to SetNuGdVEPAG emptying the factor
  // along with its base.
  if (NuPosSameNumber(factor, m_nuGdVFakt) || m_nuGdVEPAG.GetValue().IsEmpty()) return;
  m_nuGdVFakt = factor;
  SetModified(1);
  // An empty factor leaves the GdV alone, so removing the factor does not remove the value it once
  // produced.
  if (noRecompute == 0 && !factor.IsEmpty())
    SetNuGdV(ZRCurrencyNumber(m_nuGdVEPAG.GetValue() * factor, m_nuGdVEPAG.GetCurrency()), 1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuVergabe() {
  ZRExtendedCurrencyNumber out(m_nuVergabe);
  out.SetStatus(2);
  return out;
}

void ZRLVNUPosition::SetNuVergabe(const ZRCurrencyNumber& value) {
  if (NuPosSameCurrency(value, m_nuVergabe)) return;
  m_nuVergabe = value;
  SetModified(1);
}

// ---- extension, returned data and links ----------------------------------------------------------------

ZRLVNuPosItemExt* ZRLVNUPosition::GetNuPosExt() {
  ZRLVNuPosItemExt* ext = ZRLVNuPosItemExt::Resolve(m_nuPosItemExtPtr, *this, m_nuPosExtUnresolved);
  // The link back to the position is renewed on each access, so it holds however the extension
  // came into memory.
  if (ext) ext->SetPosItemPtr(this);
  return ext;
}

// Swaps the extension in a fixed order: the old one loses its link to this position, the new one
// gets it, and only then does the pointer change hands. Null and the extension already held are
// ignored.
void ZRLVNUPosition::SetNuPosExt(ZRLVNuPosItemExt* ext) {
  if (!ext || ext == GetNuPosExt()) return;
  if (m_nuPosExtUnresolved) {
    // The row the stored id names may still hold the links: no second one.
    ZRLVNuPosItemExt::TellRefused(*this);
    if (ext->GetRefCounter() > 1) ext->Delete();
    return;
  }
  // This must come before the assignment, since afterwards the pointer no longer reaches the old
  // extension and it would go on naming this position.
  if (ZRLVNuPosItemExt* old = GetNuPosExt()) old->SetPosItemPtr(nullptr);
  ext->SetPosItemPtr(this);
  m_nuPosItemExtPtr = ext;  // the aggregate holds it; the one it replaces goes with the next save
  // The creator's hold passes to the position (a record nobody held is held by the aggregate alone).
  if (ext->GetRefCounter() > 1) ext->Delete();
  SetModified(1);
  // A negative index counts as not yet assigned. The extension takes the position's index only if
  // the position has one itself.
  if (ext->GetDbIdx() < 0 && GetDbIdx() >= 0) ext->SetDbIdx(GetDbIdx());
}

// Ends by asking GetNuPosExt again instead of returning the new object, so callers get what the
// position really holds. They must expect null when a damaged cell forbids a new extension.
ZRLVNuPosItemExt* ZRLVNUPosition::CreateNuPosExt() {
  if (!GetNuPosExt()) {
    if (m_nuPosExtUnresolved) {
      ZRLVNuPosItemExt::TellRefused(*this);
      return nullptr;
    }
    auto* ext = new ZRLVNuPosItemExt;
    // This is the creator's hold, which SetNuPosExt gives up once the pointer holds the extension.
    ext->IncrRefCounter();
    SetNuPosExt(ext);
  }
  return GetNuPosExt();
}

bool ZRLVNUPosition::SetRueckBieter(B bidder) {
  // The extension is made before the value is tried, so a false answer can still leave a new
  // extension behind. The two setters below work the same way.
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckBieter(bidder)) return false;
  SetModified(1);
  return true;
}

bool ZRLVNUPosition::SetRueckInfo(const ZRString& text) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckInfo(text)) return false;
  SetModified(1);
  return true;
}

bool ZRLVNUPosition::SetRueckKostEinheit(const ZRCurrencyNumber& value) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckKostEinheit(value)) return false;
  SetModified(1);
  return true;
}

ZRString ZRLVNUPosition::GetRueckBieterName() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckBieterName() : ZRString();
}

ZRString ZRLVNUPosition::GetRueckInfo() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckInfo() : ZRString();
}

ZRNumber ZRLVNUPosition::GetRueckKostEinheit() { return GetRueckKostEinheitWithCode().GetValue(); }

ZRCurrencyNumber ZRLVNUPosition::GetRueckKostEinheitWithCode() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckKostEinheit() : ZRCurrencyNumber();
}

// Appends to refs without emptying it and answers only how many links this call added. Null for
// item or lv means no restriction.
int ZRLVNUPosition::GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv,
                                 int skipDeleted) {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  if (!ext) return 0;
  ZRPtrArray<ZRLVNuPosItemZuordnung*> all;
  ext->GetZuordnungsArray(all, nullptr, nullptr);
  int added = 0;
  for (int i = 0; i < all.GetSize(); ++i) {
    ZRLVNuPosItemZuordnung* link = all.GetAt(i);
    if (!link) continue;
    ZRLVItem* source = link->GetSourceItem();
    if (item && source != item) continue;
    if (lv && link->GetSourceLv() != lv) continue;
    // With skipDeleted a link needs a source item or a cost type, and neither may be deleted.
    // Without it, links lacking any source come through as well, so callers have to test the
    // source for null.
    if (skipDeleted) {
      ZRKostenart* kostenart = link->GetSourceKostenart();
      if (!source && !kostenart) continue;
      if ((source && source->IsDeleted()) || (kostenart && kostenart->IsDeleted())) continue;
    }
    refs.Add(link);
    ++added;
  }
  return added;
}

// ---- RE/LE flags -----------------------------------------------------------------------------------

bool ZRLVNUPosition::IsReLePos() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext && (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE) != 0;
}

bool ZRLVNUPosition::IstReLeAgNtPos() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext && (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE_AGNT) != 0;
}

ZRVergabeBieter* ZRLVNUPosition::GetNuEPAngleichungRef(AE ae, B b) {
  if (b && b->IsReal()) {
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
    return approach ? approach->GetNuEPAngleichungRef() : nullptr;
  }
  if (!ae) return nullptr;
  ZRPtrArray<ZRVergabeBieter*> bidders;
  ae->GetBieter(bidders, NuBieterReal, 0);
  // The first bidder with a lump-sum position decides, even if its own reference turns out to be
  // null; later bidders are not asked.
  for (int i = 0; i < bidders.GetSize(); ++i)
    if (ZRVergabeBieter* real = bidders.GetAt(i); real && GetPauschalPos(ae, real)) return GetNuEPAngleichungRef(ae, real);
  return nullptr;
}

// ---- origin ------------------------------------------------------------------------------------------

ZRString ZRLVNUPosition::GetHerkunftSpezString(long fieldId) {
  // 19907 and 19908 pass this range check but have no case below, so they read empty like the
  // codes outside the range.
  if (fieldId < 19904 || fieldId > 19910) return {};
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  if (GetAllNuRefs(refs, nullptr, nullptr, 0) == 0) return {};
  // Only the first link is described, however many sources the position has.
  ZRLVNuPosItemZuordnung* link = refs.GetAt(0);
  if (!link) return {};
  ZRLVItem* item = link->GetSourceItem();
  // The cost line is tested first and the service item only when that fails, so at most one of the
  // two is set and the cases below can test them in turn.
  auto* line = item && item->IsLVItemKostenAnsatz() ? korvel::FastCast<ZRLVKostenAnsatzItem*>(item) : nullptr;
  auto* service = line ? nullptr : korvel::FastCast<ZRLVLeistungsItem*>(item);
  ZRKostenart* kostenart = link->GetSourceKostenart();
  switch (fieldId) {
    case 19904:
      return link->GetSourceItemArtStr();
    case 19905: {
      ZRLV* lv = link->GetSourceLv();
      ZRBOCategory* category = lv ? lv->GetCategory() : nullptr;
      ZRString text;
      if (category) text.LoadOrDefault(category->GetNameId(), "");
      return text;
    }
    case 19906: {
      ZRLV* lv = link->GetSourceLv();
      return lv ? lv->GetName() : ZRString();
    }
    case 19909:
      if (line) return line->GetKAS();
      if (service) return service->GetOrdnungsZahl();
      // The cost type answers only when the link has no source item at all. An item of another
      // kind gives an empty text.
      return !item && kostenart ? ZRString(kostenart->GetKas()) : ZRString();
    case 19910:
      if (line) return line->GetBezeichnung();
      if (service) return service->GetKurzText();
      return !item && kostenart ? ZRString(kostenart->GetKurzBez()) : ZRString();
    default:
      return {};
  }
}

// ---- marks ---------------------------------------------------------------------------------------------

namespace {
// The mark table: text id and short text per code (the short texts become
// the first 15 characters of the resource texts once those are listed).
struct NuMarkEntry {
  // The place of an entry in the table is its mark code, so entries may not be reordered or left
  // out.
  unsigned textId;
  ZRString shortText;
};
// All positions share this one table, and GetNuKennzeichenStringArr overwrites its short texts
// with loaded ones. StringToKennzeichen therefore matches the built-in texts before the first
// listing and the loaded texts after it.
NuMarkEntry* NuMarkTable() {
  static NuMarkEntry table[ZRLVNUPosition::NUKZ_COUNT] = {
      {0, " "},          {14456, "fr. Mng."}, {14457, "S.V."},  {14458, "entf."},   {14459, "pausch."},
      {14460, "aktiv"}, {14461, "u.A."},     {14533, "Zus.k."}, {14534, "ergänzt"}};
  return table;
}
}  // namespace

ZRLVNachUnternehmer* ZRLVNUPosition::NuLv() { return korvel::FastCast<ZRLVNachUnternehmer*>(GetLv(0)); }

// Reads 0 when there is no extension and does not make one, so asking for the mark leaves the
// position unchanged.
int ZRLVNUPosition::PositionMark() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetNuKennzeichen() : 0;
}

int ZRLVNUPosition::AlternativeMark(AE ae, B b) {
  // Bidders that are not real have no mark of their own here, so the position's mark stands for
  // them.
  if (b && !b->IsReal()) return PositionMark();
  return static_cast<int>(GetNuKennzeichen(ae, b, nullptr));
}

bool ZRLVNUPosition::FollowingAlternativeActive(AE ae, B b) {
  // Leaves early when the next position of the unit is no alternative, which spares collecting the
  // list for ordinary positions.
  if (!GetFirstAlternativPosition(ae)) return false;
  ZRPtrArray<ZRLVNUPosition*> alternatives;
  GetAllAlternativPositions(alternatives, ae);
  for (int i = 0; i < alternatives.GetSize(); ++i)
    if (ZRLVNUPosition* alt = alternatives.GetAt(i); alt && alt->AlternativeMark(ae, b) == 5) return true;
  return false;
}

// Resolves the mark in steps: without a unit the position's own, without an approach a fixed code,
// then lump sums and apportioned prices, and last the stored mark. On a lump-sum position the call
// can store code 4 in the approach, so it is not a pure query.
long ZRLVNUPosition::GetNuKennzeichen(AE ae, B b, ZRVergabeAnsatz* approach) {
  if (!ae) return PositionMark();
  if (!approach) {
    ZRVergabeAnsatz* parent = nullptr;
    approach = GetVergabeAnsatz(ae, b, parent);
  }
  // A real bidder without an approach reads as 6, the code that also marks an incomplete offer.
  // For any other bidder, or none, it is 0.
  if (!approach) return b && b->IsReal() ? 6 : 0;
  const bool lumpSumPosition = IsPauschalPos(nullptr, nullptr);
  // Code 1 is only reported here, not stored, so the approach's own mark shows again once the lump
  // sum is lifted.
  if (approach->IsPauschaliert() || (approach->IsEPUmgelegt() && !lumpSumPosition)) return 1;
  // On a lump-sum position an incomplete offer or an apportioned price reads as lump sum (and stays so).
  if (lumpSumPosition && (approach->GetNuKennzeichen() == 6 || approach->IsEPUmgelegt())) approach->SetNuKennzeichen(4);
  return approach->GetNuKennzeichen();
}

// With a unit the mark goes to the bidder's approach; without one it goes to the position's
// extension and affects all bidders. The answer is 0 when the approach or the extension cannot be
// had or refuses the code.
int ZRLVNUPosition::SetNuKennzeichen(int code, AE ae, B b) {
  if (ae) {
    // Resetting the mark of a bidder with a lump-sum position only lifts that link. The mark
    // stored in the approach is not touched.
    if (code == 0 && GetPauschalPos(ae, b)) {
      SetPauschalPos(nullptr, ae, b);
      SetModified(1);
      return 1;
    }
    ZRVergabeAnsatz* approach = nullptr;
    if (!CreateVergabeAnsatz(ae, b, approach) || !approach) return 0;
    if (!approach->SetNuKennzeichen(code)) return 0;
    // Going back to code 0 also drops an alignment to another bidder, both the amount and the
    // reference, so that no aligned price stays behind without its mark.
    if (code == 0 && approach->GetNuEPAngleichungRef()) {
      approach->SetNuEPAngleichung(ZRCurrencyNumber());
      approach->SetNuEPAngleichungRef(nullptr);
    }
    return 1;
  }
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetNuKennzeichen(code)) return 0;
  SetModified(1);
  // The bidders' marks are brought in line with the new position mark first, so that the
  // recalculation below already meets the repaired marks.
  CheckBieterNuKennzeichen(1);
  if (ZRLVNachUnternehmer* lv = NuLv()) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    lv->GetVergabeEinheiten(units, true);
    for (int i = 0; i < units.GetSize(); ++i)
      if (ZRVergabeEinheit* unit = units.GetAt(i)) unit->Recalc(nullptr, this);
  }
  return 1;
}

int ZRLVNUPosition::SetNuKennzeichen(const ZRString& text, AE ae, B b) {
  return SetNuKennzeichen(StringToKennzeichen(text), ae, b);
}

// A text that matches no entry gives 0, the same as the blank entry. Setting a mark by an unknown
// text therefore clears the mark.
int ZRLVNUPosition::StringToKennzeichen(const ZRString& text) {
  const NuMarkEntry* table = NuMarkTable();
  for (int code = 0; code < NUKZ_COUNT; ++code)
    if (table[code].shortText == text) return code;
  return 0;
}

ZRString ZRLVNUPosition::KennzeichenShortText(int code) {
  if (code < 0 || code >= NUKZ_COUNT) return {};
  return NuMarkTable()[code].shortText;
}

// Checks in three stages: whether the code exists for the level asked (bidder with a unit,
// position without), whether it agrees with the position's mark, and whether it suits an
// alternative. Code 0 is valid everywhere because it is how a mark is removed.
int ZRLVNUPosition::IsValidNuKennzeichen(int code, AE ae, B b) {
  (void)b;
  if (code == 0) return 1;
  if (ae) {
    if (!ZRVergabeAnsatz::IsValidNuKennzeichen(code)) return 0;
    const int p = PositionMark();
    // A position marked 2 leaves its bidders only codes 2 and 3 (and 0, accepted above).
    if (p == 2 && code != 2 && code != 3) return 0;
    if ((p == 4 || p == 7) && code == 6) return 0;
  } else {
    if (!ZRLVNuPosItemExt::IsValidNuKennzeichen(code)) return 0;
    // The position cannot become a lump sum itself while a bidder of the active unit has it
    // covered by another lump sum.
    if (code == 4) {
      ZRLVNachUnternehmer* lv = NuLv();
      ZRVergabeEinheit* active = lv ? lv->GetActiveVergabeEinheit() : nullptr;
      if (active && IsPauschaliert(active, nullptr)) return 0;
    }
  }
  // Code 5 and alternatives belong together: an ordinary position may take any code but 5, an
  // alternative none but 5.
  if (!IsAlternativ()) return code != 5 ? 1 : 0;
  if (code != 5) return 0;
  // No other alternative next to it (up to the first position that is no
  // alternative, on either side) may be the active one.
  auto* group = korvel::FastCast<ZRLVGroup*>(GetParentItem());
  // Without a group above, or when the position is not found in it, there are no neighbours that
  // could object.
  if (!group) return 1;
  const int n = group->GetNumChilds();
  int at = -1;
  for (int i = 0; i < n && at < 0; ++i)
    if (group->GetChildItemAt(i) == this) at = i;
  if (at < 0) return 1;
  // The walk ends at the first item that is no alternative, so only the unbroken block around this
  // position is searched.
  auto neighbourActive = [&](int i) -> int {  // 1 active, 0 not, -1 ends the walk
    auto* sibling = korvel::FastCast<ZRLVNUPosition*>(group->GetChildItemAt(i));
    if (!sibling || !sibling->IsAlternativ()) return -1;
    return sibling->PositionMark() == 5 ? 1 : 0;
  };
  for (int i = at - 1; i >= 0; --i) {
    const int r = neighbourActive(i);
    if (r < 0) break;
    if (r > 0) return 0;
  }
  // In a block A1, A2, A3 where A3 is marked 5, the walk from A1 passes A2 with 0 and meets A3
  // with 1, so code 5 is refused for A1.
  for (int i = at + 1; i < n; ++i) {
    const int r = neighbourActive(i);
    if (r < 0) break;
    if (r > 0) return 0;
  }
  return 1;
}

// Turns a mark code into its place in the list built by GetNuKennzeichenStringArr by counting the
// valid codes below it. If 0, 2 and 3 are valid and the mark is 3, codes 0 and 2 are counted and
// the index is 2. Both loops must use the same validity test and the same ascending order.
long ZRLVNUPosition::GetNuKennzeichenIndex(AE ae, B b) {
  const long mark = GetNuKennzeichen(ae, b, nullptr);
  long count = 0;
  for (int i = 0; i < mark && i < NUKZ_COUNT; ++i)
    if (IsValidNuKennzeichen(i, ae, b)) ++count;
  return count;
}

int ZRLVNUPosition::GetNuKennzeichenString(ZRString& text, int index, AE ae, B b) {
  // -1 asks for the current mark, and anything lower is a range error. An index past the end is no
  // error: the answer is 0 and text keeps its former content.
  if (index < -1) RaiseRangeError(0, 0, index, "ZRSColl", 2094);
  ZRSColl<ZRString> texts;
  GetNuKennzeichenStringArr(&texts, ae, b);
  // For a bidder covered by a lump sum the mark reads 1, and only code 0 lies below it, so the
  // index is 1. The list then holds the blank entry followed by the lump-sum position's number,
  // and index 1 hits that number.
  if (index == -1) index = static_cast<int>(GetNuKennzeichenIndex(ae, b));
  if (index >= texts.GetSize()) return 0;
  text = texts.GetAt(index);
  return 1;
}

ZRString ZRLVNUPosition::GetNuKennzeichenString(long index) {
  ZRString text;
  GetNuKennzeichenString(text, static_cast<int>(index), nullptr, nullptr);
  return text;
}

// Appends to texts without emptying it, so the places match GetNuKennzeichenIndex only when the
// caller passes an empty list.
int ZRLVNUPosition::GetNuKennzeichenStringArr(ZRSColl<ZRString>* texts, AE ae, B b) {
  if (!texts) return 0;
  ZRLVLeistungsItem* lumpSum = ae && b ? GetPauschalPos(ae, b) : nullptr;
  const bool apportioned = IsEPUmgelegt(ae, b) != 0;
  NuMarkEntry* table = NuMarkTable();
  for (int code = 0; code < NUKZ_COUNT; ++code) {
    if (!IsValidNuKennzeichen(code, ae, b)) continue;
    // Under a lump sum or an apportioned price only code 0 is offered, since lifting that state is
    // the only choice left. The text appended at the end shows the state itself.
    if (code != 0 && (lumpSum || apportioned)) continue;
    if (table[code].textId) {
      ZRString loaded;
      loaded.LoadOrDefault(table[code].textId, "");
      // An entry keeps its built-in text when the resource text is empty. A text that does load is
      // cut to 15 characters, and StringToKennzeichen compares with that cut form.
      if (!loaded.IsEmpty()) table[code].shortText = loaded.Left(15);
    }
    texts->Add(table[code].shortText);
  }
  if (lumpSum) texts->Add(lumpSum->GetOrdnungsZahl());
  if (apportioned) {
    ZRString text;
    text.LoadOrDefault(21870, "");
    texts->Add(text);
  }
  return texts->GetSize();
}

// Compares the marks of the real bidders with the position's mark and, with repair, resets those
// that no longer fit. The answer 1 means that an unfitting mark was met, also when it has been
// reset since.
int ZRLVNUPosition::CheckBieterNuKennzeichen(int repair) {
  int answer = 0;
  ZRPtrArray<ZRVergabeEinheit*> units;
  // Works only for a position in exactly one award unit; with none or several nothing is checked
  // and the answer is 0.
  if (GetNUVergabeEinheitenProItem(units) != 1) return 0;
  ZRVergabeEinheit* unit = units.GetAt(0);
  if (!unit) return 0;
  ZRPtrArray<ZRVergabeBieter*> bidders;
  unit->GetBieter(bidders, NuBieterReal, 0);
  for (int i = 0; i < bidders.GetSize(); ++i) {
    ZRVergabeBieter* bidder = bidders.GetAt(i);
    if (!bidder) continue;
    const int mark = static_cast<int>(GetNuKennzeichen(unit, bidder, nullptr));
    const int p = PositionMark();
    // Position marks 0 and 1 take a separate way on repair: the approach checks itself, and this
    // branch does not change the answer.
    if ((p == 0 || p == 1) && repair) {
      ZRVergabeAnsatz* approach = nullptr;
      if (CreateVergabeAnsatz(unit, bidder, approach) && approach) approach->CheckuA();
    } else if (!IsValidNuKennzeichen(mark, unit, bidder)) {
      answer = 1;
      if (!repair || IsPauschaliert(unit, bidder)) break;
      SetNuKennzeichen(0, unit, bidder);
    }
  }
  return answer;
}

int ZRLVNUPosition::SetFlag(int id, int value) {
  // The position's mark is reset before flag 0 is touched, also when the flag already has the
  // value. The reset goes through SetNuKennzeichen, so the bidders are checked and the units
  // recalculated as well.
  if (id == 0 && PositionMark() != 0) SetNuKennzeichen(0, nullptr, nullptr);
  return ZRLVPosition::SetFlag(id, value);
}

// ---- lump sums -------------------------------------------------------------------------------------------

int ZRLVNUPosition::SetPauschalPos(ZRLVPosition* lumpSum, AE ae, B b) {
  ZRVergabeAnsatz* approach = nullptr;
  if (!CreateVergabeAnsatz(ae, b, approach) || !approach) return 0;
  return approach->SetNuPauschalPos(lumpSum);
}

ZRLVLeistungsItem* ZRLVNUPosition::GetPauschalPos(AE ae, B b) {
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  return approach ? approach->GetNuPauschalPos() : nullptr;
}

bool ZRLVNUPosition::IsPauschalPos(AE ae, B b) {
  // Without a bidder the position's own mark decides, provided no unit is named or the position
  // belongs to it. In every other case the approach is asked.
  if (!b && (!ae || HasNUVergabeEinheit(ae))) return PositionMark() == 4;
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  return approach && approach->IsPauschalAns();
}

// Answers the covered bidder instead of a yes or no. Without a bidder it searches the unit's real
// bidders and gives the first one covered, so null means that nobody is.
ZRVergabeBieter* ZRLVNUPosition::IsPauschaliert(AE ae, B b) {
  if (!ae) return nullptr;
  if (b) {
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
    return approach && approach->IsPauschaliert() ? b : nullptr;
  }
  ZRPtrArray<ZRVergabeBieter*> bidders;
  ae->GetBieter(bidders, NuBieterReal, 0);
  for (int i = 0; i < bidders.GetSize(); ++i)
    if (ZRVergabeBieter* real = bidders.GetAt(i); real && IsPauschaliert(ae, real)) return real;
  return nullptr;
}

// Without a bidder the answer is 1 as soon as one real bidder of the unit has an apportioned
// price.
int ZRLVNUPosition::IsEPUmgelegt(AE ae, B b) {
  if (!ae) return 0;
  if (b) {
    ZRVergabeAnsatz* parent = nullptr;
    ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
    return approach && approach->IsEPUmgelegt() ? 1 : 0;
  }
  ZRPtrArray<ZRVergabeBieter*> bidders;
  ae->GetBieter(bidders, NuBieterReal, 0);
  for (int i = 0; i < bidders.GetSize(); ++i)
    if (ZRVergabeBieter* real = bidders.GetAt(i); real && IsEPUmgelegt(ae, real)) return 1;
  return 0;
}

bool ZRLVNUPosition::IsUmgelegt(AE ae, B b) {
  if (!ae || !b) return false;
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  return approach && approach->IsUmgelegt();
}

namespace {
// Every subcontractor position of the LV in pre-order, until `visit` answers true.
template <class F>
bool WalkNuPosPositions(ZRLV* lv, F visit) {
  if (!lv || !lv->GetLVItemTree()) return false;
  auto* root = korvel::FastCast<ZRLVItem*>(lv->GetLVItemTree()->GetRoot());
  if (!root) return false;
  // An own stack replaces recursion, so the depth of the tree does not burden the call stack.
  std::vector<ZRLVItem*> stack{root};
  while (!stack.empty()) {
    ZRLVItem* item = stack.back();
    stack.pop_back();
    if (auto* position = korvel::FastCast<ZRLVNUPosition*>(item); position && visit(position)) return true;
    // Children are pushed from last to first, so the first child is popped first and the positions
    // come in their order in the LV.
    for (int i = item->GetNumChilds() - 1; i >= 0; --i)
      if (ZRLVItem* child = item->GetChildItemAt(i)) stack.push_back(child);
  }
  return false;
}
}  // namespace

int ZRLVNUPosition::GetAllPauschalPos(ZRPtrArray<ZRLVNUPosition*>& positions, AE ae, B b) {
  positions.RemoveAll();
  // The links are kept on the covered positions, so finding them means walking the whole LV. The
  // visitor answers false throughout to see every position, while HasPauschaliertePositions stops
  // at the first hit.
  WalkNuPosPositions(GetLv(0), [&](ZRLVNUPosition* p) {
    if (p->GetPauschalPos(ae, b) == this) positions.Add(p);
    return false;
  });
  return positions.GetSize();
}

bool ZRLVNUPosition::HasPauschaliertePositions(AE ae, B b) {
  return WalkNuPosPositions(GetLv(0), [&](ZRLVNUPosition* p) { return p->GetPauschalPos(ae, b) == this; });
}

// ---- alternatives -------------------------------------------------------------------------------------

namespace {
// The place of the item among its parent's children, -1 without parent.
// Callers walk the positions of a unit in order, forwards or backwards, so
// the places next to the last one found are tried first: a walk over
// thousands of siblings then does not search them all for every position.
// The remembered place is only a guess, checked against the item's node.
int NuPosPlaceAmongSiblings(ZRLVItem* item, ZRLVItem*& parent) {
  // One remembered place per thread, so walks in different threads neither disturb each other nor
  // need a lock.
  thread_local int lastPlace = -1;
  parent = item->GetParentItem();
  if (!parent) return -1;
  const ZRNode* node = item;
  const int n = parent->GetNumChilds();
  // After a find at place 7 the places 8, 6 and 7 are tried, which covers a forward walk, a
  // backward walk and a repeated question. The bounds test lets a guess left over from another
  // parent do no harm.
  for (int guess : {lastPlace + 1, lastPlace - 1, lastPlace})
    if (guess >= 0 && guess < n && parent->GetChildAt(guess) == node) return lastPlace = guess;
  // A parent without breakdown item holds its children itself.
  if (!parent->GetGLDItem()) return lastPlace = parent->ZRNode::IndexOfChild(node);
  for (int i = 0; i < n; ++i)
    if (parent->GetChildAt(i) == node) return lastPlace = i;
  return -1;
}
}  // namespace

// Skips items that are no subcontractor positions or lie outside the unit. The first sibling that
// remains decides alone: if it is an ordinary position, the answer is null and the search does not
// go on behind it.
ZRLVPosition* ZRLVNUPosition::GetFirstAlternativPosition(AE ae) {
  ZRLVItem* parent = nullptr;
  const int at = NuPosPlaceAmongSiblings(this, parent);
  if (at < 0) return nullptr;
  for (int i = at + 1; i < parent->GetNumChilds(); ++i) {
    auto* sibling = korvel::FastCast<ZRLVNUPosition*>(parent->GetChildItemAt(i));
    if (!sibling || (ae && !sibling->HasNUVergabeEinheit(ae))) continue;
    return sibling->IsAlternativ() ? sibling : nullptr;
  }
  return nullptr;
}

// Collects the unbroken run of alternatives behind this position and stops at the next ordinary
// one. Called on an alternative, it gives only those after it, not the whole block.
int ZRLVNUPosition::GetAllAlternativPositions(ZRPtrArray<ZRLVNUPosition*>& positions, AE ae) {
  positions.RemoveAll();
  ZRLVItem* parent = nullptr;
  const int at = NuPosPlaceAmongSiblings(this, parent);
  if (at < 0) return 0;
  for (int i = at + 1; i < parent->GetNumChilds(); ++i) {
    auto* sibling = korvel::FastCast<ZRLVNUPosition*>(parent->GetChildItemAt(i));
    if (!sibling || (ae && !sibling->HasNUVergabeEinheit(ae))) continue;
    if (!sibling->IsAlternativ()) break;
    positions.Add(sibling);
  }
  return positions.GetSize();
}

ZRLVPosition* ZRLVNUPosition::GetNormalPositionForAlternativPosition(AE ae) {
  ZRLVItem* parent = nullptr;
  const int at = NuPosPlaceAmongSiblings(this, parent);
  // When the position has no place, at is -1 and the loop starts at -2, so it does not run and the
  // null parent is not touched.
  for (int i = at - 1; i >= 0; --i) {
    auto* sibling = korvel::FastCast<ZRLVNUPosition*>(parent->GetChildItemAt(i));
    if (!sibling || (ae && !sibling->HasNUVergabeEinheit(ae))) continue;
    if (!sibling->IsAlternativ()) return sibling;
  }
  return nullptr;
}

// ---- display of the total price ------------------------------------------------------------------------

bool ZRLVNUPosition::MustHideGP(AE ae, B b, unsigned char /*qt*/) {
  const long mark = GetNuKennzeichen(ae, b, nullptr);
  if (mark == 3) return true;
  if (IsAlternativ()) return AlternativeMark(ae, b) != 5;
  if (FollowingAlternativeActive(ae, b)) return true;
  // Mark 1 also stands for a price covered by a lump sum or apportioned. For a named unit and
  // bidder such a total is shown only if the price is aligned to another bidder.
  return mark == 1 && ae && b && !GetNuEPAngleichungRef(ae, b);
}

bool ZRLVNUPosition::MustBracketGP(unsigned char qt, B b) {
  if (IsBedarfspositionOhneGP()) return true;
  ZRLVNachUnternehmer* lv = NuLv();
  // The alternatives are judged for the LV's active award unit, since the caller names only a
  // bidder.
  ZRVergabeEinheit* active = lv ? lv->GetActiveVergabeEinheit() : nullptr;
  if (!IsAlternativ()) {
    if (FollowingAlternativeActive(active, b)) return true;
  } else if (AlternativeMark(active, b) != 5) {
    return true;
  }
  auto* supplement = korvel::FastCast<ZRNuNachtragItem*>(GetNachtragItem());
  if (!supplement || !IsReLePos()) return false;
  // An RE/LE position of a supplement is bracketed only when all of these hold: the active unit's
  // award is complete or partial, the supplement is not part of the RE/LE sum, and the awarded
  // bidder has a total here.
  ZRVergabeBieter* award = active ? active->GetVergabeBieter() : nullptr;
  return award && (award->IsVergabeDone() || award->IsTeilVergabe()) && !supplement->IsPartOfNuReLeSumme() &&
         !GetNuGP(1, qt, active, award).IsEmpty();
}

// ---- RE/LE positions ----------------------------------------------------------------------------------

bool ZRLVNUPosition::SetReLePos(bool /*on*/) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext) return false;
  const bool before = (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE) != 0;
  if (!before) {
    ext->SetNuFlags(ext->GetNuFlags() | ZRLVNuPosItemExt::FLAG_RELE);
    SetModified(1);
  }
  return before;
}

// Answers the state before the call, not success: false means the flag was off or no extension
// could be had. The position counts as modified only when the flag really changes.
bool ZRLVNUPosition::SetReLeAgNtPos(bool on) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext) return false;
  const int flags = ext->GetNuFlags();
  const bool before = (flags & ZRLVNuPosItemExt::FLAG_RELE_AGNT) != 0;
  if (on != before) {
    ext->SetNuFlags(on ? flags | ZRLVNuPosItemExt::FLAG_RELE_AGNT : flags & ~ZRLVNuPosItemExt::FLAG_RELE_AGNT);
    SetModified(1);
  }
  return before;
}

bool ZRLVNUPosition::HatBeauftragtenNT() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  if (!ext || !(ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE)) return false;
  ZRLVNachtragItem* supplement = GetNachtragItem();
  return supplement && supplement->GetStatus() == 0x10000;
}

namespace {
int NuPosMeldepflichtig(ZRLVNUPosition& position, MengenTyp qt, int a, int b) {
  ZRLV* lv = position.GetLv(0);
  if (!lv) return 1;
  // A position that does not count in the totals has nothing to report, whatever its award state.
  if (!position.IsPartOfGesamtsummePreise(lv->GetLVCalculations(), 0, qt, 0x800, a, b, 0)) return 0;
  auto* nuLv = korvel::FastCast<ZRLVNachUnternehmer*>(lv);
  ZRVergabeEinheit* active = nuLv ? nuLv->GetActiveVergabeEinheit() : nullptr;
  ZRVergabeBieter* award = active ? active->GetVergabeBieter() : nullptr;
  // As long as there is no active unit or no awarded bidder, the position counts as reportable,
  // since brackets and lump sums can be judged only for an awarded bidder.
  if (!active || !award) return 1;
  if (position.MustBracketGP(4, award) || position.IsPauschalPos(active, award)) return 0;
  return 1;
}
}  // namespace

int ZRLVNUPosition::IsLEmeldepflichtig(int a, int b) { return NuPosMeldepflichtig(*this, 5, a, b); }

int ZRLVNUPosition::IsREmeldepflichtig(int a, int b) { return NuPosMeldepflichtig(*this, 4, a, b); }

void ZRLVNUPosition::ClearReLeMengen() {
  // Each kind is tested by itself, so a position reportable for only one of them keeps the other's
  // quantities.
  if (IsLEmeldepflichtig(0, 1)) {
    SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
    SetLeMengeAlt(ZRNumber());
  }
  if (IsREmeldepflichtig(0, 1)) {
    SetReMengeNeu(ZRFormulaNumber(), 1, 0);
    SetReMengeAlt(ZRNumber());
  }
}

bool ZRLVNUPosition::HasAndMayEditNuReLePos(AE ae) {
  // A calculation pass asks this for every bidder of the unit it is at.
  if (ae && m_pass.on && ae == m_pass.unit) return m_pass.mayEdit;
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  if (!ae || !root) return false;
  // The units of the approach tree, counted in place.
  int n = 0;
  bool member = false;
  for (long i = 0; i < root->GetNumChilds(); ++i) {
    auto* node = korvel::FastCast<ZRVergabeAnsatz*>(root->GetChildAt(i));
    ZRVergabeEinheit* unit = node ? node->GetVergabeEinheit() : nullptr;
    if (!unit) continue;
    ++n;
    member = member || unit == ae;
  }
  // For a unit the position does not belong to, the answer is false however many units there are.
  if (!member) return false;
  // A position in a single unit may be edited. With several units it stays editable until the unit
  // asked for is both done and partly awarded; one of the two alone does not lock it.
  return n == 1 || !(ae->IsVergabeDone(nullptr) && ae->IsTeilVergabe(nullptr));
}

// ---- award units ----------------------------------------------------------------------------------------

int ZRLVNUPosition::GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) {
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  return root ? root->GetVergabeEinheiten(units) : 0;
}

int ZRLVNUPosition::HasNUVergabeEinheit(AE ae) {
  // Membership alone: the units' order (active first) does not matter here,
  // and the groups and sibling look-ups ask this per bidder and pass.
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  return root && root->HasVergabeEinheit(ae) ? 1 : 0;
}

int ZRLVNUPosition::AddToVergabeEinheit(AE ae) {
  // The root of the approach tree is made at first need, so a position outside all units may have
  // none.
  if (!NuGetVergabeAnsatz()) NuSetVergabeAnsatz(new ZRVergabeAnsatzRoot);
  ZRVergabeAnsatzRoot* root = NuGetVergabeAnsatz();
  if (!root || !ae) return 0;
  ZRVergabeAnsatz* parent = nullptr;
  // A unit already present changes nothing. This keeps the counts in the groups above at one per
  // position.
  if (NuGetVergabeAnsatz(ae, nullptr, parent)) return 0;
  auto* node = new ZRVergabeAnsatz;
  root->AddChildNode(node);  // the root holds it
  node->SetVergabeEinheit(ae);
  // Only the direct parent is told, because a subcontractor group passes the count on to the
  // groups above it by itself.
  if (ZRLVItem* parentItem = GetParentItem(); parentItem && parentItem->IsLVNUItemGroup()) {
    ZRPtrArray<ZRVergabeEinheit*> added;
    added.Add(ae);
    parentItem->AddToVergabeEinheitenDict(added);
  }
  // The unit has to drop its list of positions, which does not contain this one yet.
  ae->DeletePositionArray();
  return 1;
}

// Undoes AddToVergabeEinheit in an order that uses the node before it goes: cache, unit, counts
// and computed values first, the node itself last.
int ZRLVNUPosition::RemoveFromVergabeEinheit(AE ae) {
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* node = NuGetVergabeAnsatz(ae, nullptr, parent);
  if (!node) return 0;
  // The cached approaches of the unit must leave before the node is cleared, or later look-ups
  // would find entries of a cleared branch.
  RemoveFromVergabeAnsatzSHAt(ae);
  if (ZRVergabeEinheit* unit = node->GetVergabeEinheit()) unit->DeletePositionArray();
  ZRLVItem* parentItem = GetParentItem();
  if (parentItem && parentItem->IsLVNUItemGroup()) {
    ZRPtrArray<ZRVergabeEinheit*> removed;
    removed.Add(ae);
    parentItem->RemoveFromVergabeEinheitenDict(removed);
  }
  ClearAllCalculations();
  // The sums of each subcontractor group above still contain this position's prices, so they are
  // emptied up the whole chain.
  for (ZRLVItem* up = parentItem; up && up->IsLVNUItemGroup(); up = up->GetParentItem()) up->ClearAllCalculations();
  node->Clear(1);
  return 1;
}

int ZRLVNUPosition::CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) {
  // Approaches are made only for units the position belongs to. Setters that go through this
  // method therefore do nothing for a foreign unit.
  if (!ae || !HasNUVergabeEinheit(ae)) return 0;
  return NuCreateVergabeAnsatz(ae, b, out);
}

// ---- checks and kind --------------------------------------------------------------------------------------

bool ZRLVNUPosition::IsBieterNOTNaN(AE ae, B b) {
  const int p = PositionMark();
  const long mark = GetNuKennzeichen(ae, b, nullptr);
  const bool positionLumpSum = IsPauschalPos(nullptr, nullptr);
  const bool bidderLumpSum = IsPauschalPos(ae, b);
  if ((p == 2 && mark != 2) || mark == 3 || (positionLumpSum && !bidderLumpSum)) return true;
  if (positionLumpSum && bidderLumpSum && !GetNuEP(ae, b, nullptr).IsEmpty()) return true;
  if ((IsPauschaliert(ae, b) && (!IsUmgelegt(ae, b) || IsAlternativ())) || p == 7) return true;
  ZRLVNachUnternehmer* lv = NuLv();
  ZRVergabeEinheit* active = lv ? lv->GetActiveVergabeEinheit() : nullptr;
  if (IsAlternativ()) return AlternativeMark(active, b) != 5;
  return FollowingAlternativeActive(active, b);
}

// Each element of out tells whether the position meets the requested criterion of the same place.
// For a kind other than 5 the answer is false and out is left as it was.
bool ZRLVNUPosition::CheckPos(int kind, const bool in[5], bool out[5], int index, unsigned char qt, AE ae, B b) {
  if (kind != 5) return false;
  // The request is copied and then only lowered where the criterion fails, so a criterion nobody
  // asked for stays false.
  for (int i = 0; i < 5; ++i) out[i] = in[i];
  if (out[0] && !GetNuEPmitAAF(index, qt, ae, b).IsEmpty()) out[0] = false;
  if (out[1] && !GetNuEPGesamt(ae, b).IsEmpty()) out[1] = false;
  if (out[2]) {
    // Here the flag is lowered first and raised again by the first price share that is missing. A
    // unit without share definitions therefore never meets this criterion.
    out[2] = false;
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    if (ae) ae->GetEpAnteilDefs(defs);
    for (int i = 0; i < defs.GetSize() && !out[2]; ++i)
      if (GetNuEPAnteil(ae, b, defs.GetAt(i)).IsEmpty()) out[2] = true;
  }
  if (out[3] && GetNuKennzeichen(ae, b, nullptr) != 6) out[3] = false;
  // A missing bidder quantity counts only under position mark 1, the one mark under which
  // SetNuBieterMenge accepts quantities.
  if (out[4]) out[4] = PositionMark() == 1 && GetNuBieterMenge(ae, b).IsEmpty();
  return true;
}

bool ZRLVNUPosition::CheckPos(int kind, const bool in[5], bool& any, int index, unsigned char qt, AE ae,
                              ZRPtrArray<ZRVergabeBieter*>& bidders) {
  // any starts true and falls only after all bidders were checked without a hit. For an unknown
  // kind it stays true while the answer is false, so the return value has to be read first.
  any = true;
  if (kind != 5) return false;
  bool requested = false;
  for (int i = 0; i < 5; ++i) requested = requested || in[i];
  if (requested) {
    for (int i = 0; i < bidders.GetSize(); ++i) {
      bool out[5] = {};
      if (!CheckPos(kind, in, out, index, qt, ae, bidders.GetAt(i))) return false;
      for (bool flag : out)
        if (flag) return true;  // any stays true
    }
  }
  any = false;
  return true;
}

int ZRLVNUPosition::CanEditMenge(unsigned int fieldCode) {
  if (!ZRLVPosition::CanEditMenge(fieldCode)) return 0;
  // A unit that apportions extra costs or conditions into its effective
  // prices would have the LV told to recalculate without source, which the
  // subcontractor LV ignores: a permission query starts no recalculation.
  return 1;
}

ZRString ZRLVNUPosition::GetPosArtsAsString() {
  ZRString code = ZRLVPosition::GetPosArtsAsString();
  // A base code starting with A gets an N in its place, so AB becomes NB_N, or NB_R for an RE/LE
  // position. Other codes only get the suffix.
  if (!code.IsEmpty() && code[0] == 'A') code = "N" + code.Mid(1);
  code += IsReLePos() ? "_R" : "_N";
  return code;
}

// ---- unit prices, shares, factors and alignment ------------------------------------------------------------

namespace {
bool IsRealNuPosBieter(ZRVergabeBieter* b) { return b && b->IsReal(); }

// The amount in the calculation currency.
ZRCurrencyNumber NuPosInKAW(const ZRCurrencyNumber& amount) {
  if (amount.GetValue().IsEmpty()) return {};
  return theCurrencyConversionManager.ConvertToKAW(amount);
}

// The amount in the contract currency, rounded to the 2 decimals of prices.
ZRExtendedCurrencyNumber NuPosInVTWRounded(const ZRCurrencyNumber& amount) {
  if (amount.GetValue().IsEmpty()) return {};
  ZRCurrencyNumber vtw = theCurrencyConversionManager.ConvertToVTW(amount);
  ZRNumber value = vtw.GetValue();
  value.Round(2);
  return ZRExtendedCurrencyNumber(value, vtw.GetCurrency());
}
}  // namespace

void ZRLVNUPosition::SetNuAAF(const ZRFormulaNumber& aaf, AE ae, B b) {
  // The factor is checked before the bidder, so a number that cannot be calculated with is caught
  // even where nothing would be stored.
  korvel::RequireCalculable(aaf, "bidder factor", "ZRLVNUPosition", "SetNuAAF");
  if (!IsRealNuPosBieter(b)) return;
  ZRLVItem::SetNuAAF(aaf, ae, b);
}

// Multiplies the bidder's factors of all subcontractor groups above, the root included: 1.1 and
// 0.9 give 0.99. The walk ends at the first parent that is no such group.
ZRExtendedNumber ZRLVNUPosition::GetAllParentAAFs(AE ae, B b) {
  ZRNumber product(1);
  for (ZRLVItem* up = GetParentItem(); up && up->IsLVNUItemGroup(); up = up->GetParentItem()) {
    const ZRFormulaNumber factor = up->GetNuAAF(ae, b);
    // An empty factor voids the whole product and is not read as 1. A group without an approach
    // does no such harm, because GetNuAAF answers 1 for it.
    if (factor.IsEmpty()) return {};
    product = product * ZRNumber(factor);
  }
  return ZRExtendedNumber(product);
}

ZRExtendedNumber ZRLVNUPosition::GetAllParentGroupAAFs(AE ae, B b) {
  ZRNumber product(1);
  // Stops below the LV root, so with 1.1 in the group and 0.9 in the root the answer is 1.1.
  for (ZRLVItem* up = GetParentItem(); up && up->IsLVNUItemGroup() && !up->IsLVItemRoot(); up = up->GetParentItem()) {
    const ZRFormulaNumber factor = up->GetNuAAF(ae, b);
    if (factor.IsEmpty()) return {};
    product = product * ZRNumber(factor);
  }
  return ZRExtendedNumber(product);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPorNuEPAnteilSum(AE ae, B b, ZRVergabeAnsatz* approach) {
  if (!IsRealNuPosBieter(b)) return GetNuEP(ae, b, approach);
  if (!approach) {
    ZRVergabeAnsatz* parent = nullptr;
    approach = GetVergabeAnsatz(ae, b, parent);
  }
  if (!approach) return {};
  // A price entered for the whole position wins over its shares, even if their sum differs. It
  // comes back in its own currency, whereas the sum of shares is in the calculation currency.
  const ZRCurrencyNumber ep = approach->GetBieterPreis(nullptr);
  if (!ep.GetValue().IsEmpty()) return ZRExtendedCurrencyNumber(ep);
  return GetNuEpAnteilSum(approach);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPAnteil(AE ae, B b, ZRLvNuEpAnteilDefinition* def) {
  if (!IsRealNuPosBieter(b)) return {};
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  return approach ? ZRExtendedCurrencyNumber(approach->GetBieterPreis(def)) : ZRExtendedCurrencyNumber();
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPAnteilAAFVTW(AE ae, B b, ZRLvNuEpAnteilDefinition* def) {
  if (!IsRealNuPosBieter(b)) return {};
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  if (!approach) return {};
  const ZRCurrencyNumber share = approach->GetBieterPreis(def);
  if (share.GetValue().IsEmpty()) return {};
  const ZRFormulaNumber factor = approach->GetBieterFaktor();
  // An empty bidder factor counts as 1 here, unlike in the products over the parents, where it
  // voids the result.
  const ZRNumber f = factor.IsEmpty() ? ZRNumber(1) : ZRNumber(factor);
  return NuPosInVTWRounded(ZRCurrencyNumber(share.GetValue() * f, share.GetCurrency()));
}

void ZRLVNUPosition::SetNuEPAnteil(const ZRCurrencyNumber& value, AE ae, B b, ZRLvNuEpAnteilDefinition* def) {
  korvel::RequireCalculable(value.GetValue(), "bidder price", "ZRLVNUPosition", "SetNuEPAnteil");
  if (!IsRealNuPosBieter(b)) return;
  ZRVergabeAnsatz* approach = nullptr;
  if (CreateVergabeAnsatz(ae, b, approach) && approach) approach->SetBieterPreis(ZRCurrencyNumber(value), def);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEpAnteilSum(ZRVergabeAnsatz* approach) {
  if (!approach) return {};
  ZRVergabeEinheit* unit = approach->GetVergabeEinheit();
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  if (unit) unit->GetEpAnteilDefs(defs);
  // The sum starts without a value, not at 0, so that no shares at all can be told from shares
  // that add up to 0. Missing, 12 and 8 give 20; all missing gives no value.
  ZRNumber sum;
  for (int i = 0; i < defs.GetSize(); ++i) {
    // Shares may be entered in different currencies, so each is converted before it is added.
    const ZRCurrencyNumber share = NuPosInKAW(approach->GetBieterPreis(defs.GetAt(i)));
    if (share.GetValue().IsEmpty()) continue;
    sum = sum.IsEmpty() ? share.GetValue() : sum + share.GetValue();
  }
  if (sum.IsEmpty()) return {};
  return ZRExtendedCurrencyNumber(sum, theCurrencyConversionManager.GetBOKeyKAW());
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEpAnteilAAFSumVTW(ZRVergabeAnsatz* approach) {
  if (!approach) return {};
  const ZRFormulaNumber factor = approach->GetBieterFaktor();
  const ZRNumber f = factor.IsEmpty() ? ZRNumber(1) : ZRNumber(factor);
  ZRVergabeEinheit* unit = approach->GetVergabeEinheit();
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  if (unit) unit->GetEpAnteilDefs(defs);
  ZRNumber sum;
  ZRString code;
  for (int i = 0; i < defs.GetSize(); ++i) {
    const ZRCurrencyNumber share = approach->GetBieterPreis(defs.GetAt(i));
    if (share.GetValue().IsEmpty()) continue;
    // Each share is rounded before adding, so the sum agrees with the single shares as
    // GetNuEPAnteilAAFVTW shows them. With factor 1 and no conversion, 1.234 and 2.234 give 1.23 +
    // 2.23 = 3.46, whereas rounding their sum would give 3.47.
    const ZRExtendedCurrencyNumber part = NuPosInVTWRounded(ZRCurrencyNumber(share.GetValue() * f, share.GetCurrency()));
    sum = sum.IsEmpty() ? part.GetValue() : sum + part.GetValue();
    code = part.GetCurrency();
  }
  if (sum.IsEmpty()) return {};
  return ZRExtendedCurrencyNumber(sum, code);
}

void ZRLVNUPosition::SetNuEPandDeleteEpAnteile(const ZRCurrencyNumber& value, AE ae, B b) {
  korvel::RequireCalculable(value.GetValue(), "bidder price", "ZRLVNUPosition", "SetNuEPandDeleteEpAnteile");
  if (!IsRealNuPosBieter(b)) {
    SetNuEP(value, ae, b);
    return;
  }
  ZRVergabeAnsatz* approach = nullptr;
  if (!CreateVergabeAnsatz(ae, b, approach) || !approach) return;
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  if (ZRVergabeEinheit* unit = approach->GetVergabeEinheit()) unit->GetEpAnteilDefs(defs);
  // The shares are emptied before the whole price is set, so the approach does not keep shares
  // that contradict it. Nothing is written when none of them holds a value.
  if (defs.GetSize() > 0 && !GetNuEpAnteilSum(approach).IsEmpty())
    for (int i = 0; i < defs.GetSize(); ++i) approach->SetBieterPreis(ZRCurrencyNumber(), defs.GetAt(i));
  approach->SetBieterPreis(value, nullptr);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPAngleichung(AE ae, B b) {
  ZRLV* lv = GetLv(0);
  // In a filtered LV a position outside the filter shows no alignment, though the stored one
  // remains.
  if (lv && lv->IsFiltered() && !IsInFilter()) return {};
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  if (!approach) return {};
  const ZRCurrencyNumber amount = approach->GetNuEPAngleichung();
  // Without an amount of its own, the alignment is the price of the reference bidder in the
  // calculation currency. Lump sums are left out, since their prices do not stand for this
  // position alone.
  if (amount.GetValue().IsEmpty() && !approach->IsPauschalAns() && !approach->IsPauschaliert()) {
    if (ZRVergabeBieter* reference = approach->GetNuEPAngleichungRef())
      return ZRExtendedCurrencyNumber(NuPosInKAW(GetNuEP(ae, reference, nullptr)));
  }
  return ZRExtendedCurrencyNumber(amount);
}

void ZRLVNUPosition::SetNuEPAngleichung(const ZRCurrencyNumber& value, AE ae, B b) {
  if (!IsRealNuPosBieter(b)) return;
  ZRVergabeAnsatz* approach = nullptr;
  if (!CreateVergabeAnsatz(ae, b, approach) || !approach) return;
  if (approach->SetNuEPAngleichung(value)) SetModified(1);
}

void ZRLVNUPosition::SetNuEPAngleichungRef(B reference, AE ae, B b) {
  if (!IsRealNuPosBieter(b)) return;
  ZRVergabeAnsatz* approach = nullptr;
  if (!CreateVergabeAnsatz(ae, b, approach) || !approach) return;
  if (approach->SetNuEPAngleichungRef(reference)) SetModified(1);
}

ZRExtendedNumber ZRLVNUPosition::GetNuEPeffektiv(AE ae, B b) {
  ZRLV* lv = GetLv(0);
  // The short form asks for calculation index 1 and the quantity type the LV currently works with,
  // or type 0 when the position is in no LV.
  return GetNuEPeffektiv(1, lv ? lv->GetMengenTyp() : 0, ae, b);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPGesamt(AE ae, B b) {
  ZRLV* lv = GetLv(0);
  return NuEPGesamtOfType(lv ? lv->GetMengenTyp() : 0, ae, b);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPGesamtVTW(AE ae, B b) { return NuPosInVTWRounded(GetNuEPGesamt(ae, b)); }

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuEPAAFVTW(AE ae, B b) {
  const ZRExtendedNumber withFactor = GetNuEPmitAAF(ae, b);
  if (withFactor.IsEmpty()) return {};
  // The price with factor is a bare number in the calculation currency and has to be labelled so
  // before it can be converted.
  return NuPosInVTWRounded(ZRCurrencyNumber(ZRNumber(withFactor), theCurrencyConversionManager.GetBOKeyKAW()));
}

ZRExtendedNumber ZRLVNUPosition::GetNuEPGesamtOhneParentAAFs(AE ae, B b) {
  const ZRExtendedCurrencyNumber total = GetNuEPGesamt(ae, b);
  ZRNumber value = total.GetValue();
  ZRLVNUPosition* lumpSum = nullptr;
  ZRNumber factor(1);
  // The total is scaled only if a lump-sum factor can be found for the bidder. Otherwise it is
  // returned unchanged, and an empty total stays empty.
  if (CalcEPfactorPauschaliertePos(ae, b, lumpSum, factor) && !value.IsEmpty() && !factor.IsEmpty())
    value = value * factor;
  return ZRExtendedNumber(value);
}

ZRExtendedNumber ZRLVNUPosition::GetNuDeltaProzent(AE, B) {
  ZRExtendedNumber none;
  none.SetStatus(8);
  return none;
}

ZRExtendedNumber ZRLVNUPosition::GetNuDeltaGP(AE, B) {
  ZRExtendedNumber none;
  none.SetStatus(8);
  return none;
}

// Gives the percentage by which the bidder's total unit price differs from the unit's reference
// bidder: 110 against 100 reads 10, and 90 reads -10. An empty answer still carries the status of
// computed values.
ZRExtendedNumber ZRLVNUPosition::GetNuDeltaEP(AE ae, B b) {
  ZRExtendedNumber none;
  none.SetStatus(8);
  ZRLV* lv = GetLv(0);
  if (!lv || !ae) return none;
  ZRPtrArray<ZRVergabeBieter*> references;
  if (!ae->GetBezugsBieter(lv->GetMengenTyp(), references) || references.GetSize() == 0) return none;
  ZRVergabeBieter* reference = references.GetAt(0);
  if (!reference) return none;
  // The reference bidder reads 0 against itself even when it has no price, because this comes
  // before the test for missing prices.
  if (b == reference) return ZRExtendedNumber(ZRNumber(0));
  const ZRExtendedCurrencyNumber own = GetNuEPGesamt(ae, b);
  const ZRExtendedCurrencyNumber theirs = GetNuEPGesamt(ae, reference);
  if (own.GetValue().IsEmpty() || theirs.GetValue().IsEmpty()) return none;
  // A reference price of 0 gives a very large percentage, never a division by
  // zero. The 1e-08 stands in the divisor only: a bidder whose price is 0
  // like the reference's reads 0 %, not -100 %.
  const double r = theirs.GetValue().IsZero() ? 1e-08 : theirs.GetValue().GetRawValue();
  return ZRExtendedNumber(ZRNumber(100.0 * (own.GetValue().GetRawValue() - theirs.GetValue().GetRawValue()) / r));
}

bool ZRLVNUPosition::IsAusreisserPosition(AE ae, B b) {
  const ZRExtendedNumber d = GetNuDeltaEP(ae, b);
  if (d.IsEmpty()) return false;
  ZRLVNachUnternehmer* lv = NuLv();
  // Without a subcontractor LV to ask, the threshold is 10 percent.
  const ZRNumber threshold = lv ? lv->GetAusreisserSchwelle() : ZRNumber(10);
  // An empty threshold filters nothing: any bidder with a known difference counts, one of 0
  // percent included.
  if (threshold.IsEmpty()) return true;
  // The sign does not matter and the threshold itself counts: with 10, both -10 and 12 are
  // outliers and 9.9 is not.
  return std::fabs(d.GetRawValue()) >= threshold.GetRawValue();
}

ZRExtendedNumber ZRLVNUPosition::GetNuBieterMenge(AE ae, B b) {
  if (!ae || !b) return {};
  ZRVergabeAnsatz* parent = nullptr;
  ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, b, parent);
  return approach ? ZRExtendedNumber(approach->GetBieterMenge()) : ZRExtendedNumber();
}

void ZRLVNUPosition::SetNuBieterMenge(const ZRNumber& quantity, AE ae, B b) {
  // Bidder quantities are accepted only for real bidders on a position marked 1; otherwise the
  // call does nothing.
  if (!IsRealNuPosBieter(b) || PositionMark() != 1) return;
  ZRVergabeAnsatz* approach = nullptr;
  if (CreateVergabeAnsatz(ae, b, approach) && approach) approach->SetBieterMenge(quantity);
}

// Does not look at the position's mark, so quantities entered before the mark changed are removed
// as well.
void ZRLVNUPosition::DeleteNuBieterMengen(AE ae) {
  if (!ae) return;
  ZRPtrArray<ZRVergabeBieter*> bidders;
  ae->GetBieter(bidders, NuBieterReal, 0);
  for (int i = 0; i < bidders.GetSize(); ++i) {
    ZRVergabeAnsatz* parent = nullptr;
    // Uses the look-up and not CreateVergabeAnsatz, so no approach is made merely to be emptied.
    if (ZRVergabeAnsatz* approach = GetVergabeAnsatz(ae, bidders.GetAt(i), parent)) approach->SetBieterMenge(ZRNumber());
  }
}
