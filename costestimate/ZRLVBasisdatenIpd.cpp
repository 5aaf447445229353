// Base-data records: their row of LVBASISDATEN, the setters that change only
// on a change, and the resolver of their quantity formulas.

#include "costestimate/ZRLVBasisdatenIpd.h"

#include "items/ZRLVItemLinks.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRNumberCodec.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRNumberGuard.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVBasisdatenIpd, ZRPrjItem, 12137)

namespace {

constexpr const char* kTableBasisdatenIpd = "LVBASISDATEN";

// Compares before it assigns, so storing an equal value marks nothing. SetModified is called on
// the record after the assignment and passes the mark on to the position.
template <class T>
void SetIfChanged(ZRLVBasisdatenIpd& record, T& member, const T& value) {
  if (member == value) return;
  member = value;
  record.SetModified(1);
}

}  // namespace

// The resolver gets this record's address as its context, so every constructor has to install it
// for its own object.
ZRLVBasisdatenIpd::ZRLVBasisdatenIpd() {
  m_posRef.SetOwner(this);
  m_currencyPtr.SetOwner(this);
  m_einheitPtr.SetOwner(this);
  m_incoTermPtr.SetOwner(this);
  InstallResolver();
}

ZRLVBasisdatenIpd::~ZRLVBasisdatenIpd() { korvel::itemlinks::TargetGone(this); }

ZRLVBasisdatenIpd::ZRLVBasisdatenIpd(const ZRLVBasisdatenIpd& other)
    : ZRPrjItem(other),
      m_oz(other.m_oz),
      m_beschreibung(other.m_beschreibung),
      m_menge(other.m_menge),
      m_currencyPtr(other.m_currencyPtr),
      m_einheitPtr(other.m_einheitPtr),
      m_herkunft(other.m_herkunft),
      m_incoTermPtr(other.m_incoTermPtr),
      m_bemerkung(other.m_bemerkung),
      m_hasBemerkung(other.m_hasBemerkung),
      m_kennzeichen(other.m_kennzeichen),
      m_datum(other.m_datum),
      m_index(other.m_index),
      m_anzahlGeraete(other.m_anzahlGeraete) {
  m_posRef.SetOwner(this);
  m_currencyPtr.SetOwner(this);
  m_einheitPtr.SetOwner(this);
  m_incoTermPtr.SetOwner(this);
  // The copied quantity must resolve its references through this record and not through the one it
  // was copied from, hence the resolver is bound again.
  InstallResolver();
}

void ZRLVBasisdatenIpd::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kTableBasisdatenIpd, "LVREF", "m_foreignKey", m_foreignKey, cls);
  m_posRef.HandleKeytabThis(dx, kTableBasisdatenIpd, "LVPOSREF", "ZRLVLeistungsItem", "m_posRef", nullptr, this, cls);
  dx.Exchange(kTableBasisdatenIpd, "OZ", "m_oz", m_oz, cls);
  dx.Exchange(kTableBasisdatenIpd, "BESCHR", "m_beschreibung", m_beschreibung, cls);
  korvel::codec::ExchangeEncoded(dx, kTableBasisdatenIpd, "MENGE", "m_menge", m_menge, cls);
  // The loaded quantity is bound to this record at once, so its references can be resolved from
  // here on; AfterLoad binds it again.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) InstallResolver();
  m_currencyPtr.HandleKeytabThis(dx, kTableBasisdatenIpd, "WAEHRREF", "ZRCurrency", "m_currencyPtr", nullptr, this, cls);
  dx.Exchange(kTableBasisdatenIpd, "KENNZ", "m_kennzeichen", m_kennzeichen, cls);
  m_einheitPtr.HandleKeytabThis(dx, kTableBasisdatenIpd, "EINHREF", "ZRUnit", "m_einheitPtr", nullptr, this, cls);
  dx.Exchange(kTableBasisdatenIpd, "HERKUNFT", "m_herkunft", m_herkunft, cls);
  m_incoTermPtr.HandleKeytabThis(dx, kTableBasisdatenIpd, "BASISREF", "ZRIncoTerm", "m_incoTermPtr", nullptr, this, cls);
  m_bemerkung.DoDataExchange(dx, kTableBasisdatenIpd, "BEMERKUNG", "m_bemerkung", this, cls);
  // The flag has no column of its own and is derived from the text: a remark stored empty counts
  // as none after loading.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_hasBemerkung = !m_bemerkung.IsEmpty();
  dx.Exchange(kTableBasisdatenIpd, "DATUM", "m_datum", m_datum, cls);
  dx.Exchange(kTableBasisdatenIpd, "LFDINDEX", "m_index", m_index, cls);
  dx.Exchange(kTableBasisdatenIpd, "ANZGERAET", "m_anzahlGeraete", m_anzahlGeraete, cls);
}

void ZRLVBasisdatenIpd::SetModified(int modified) {
  ZRPrjItem::SetModified(modified);
  if (ZRLVLeistungsItem* item = m_posRef.Get()) item->SetModified(1);
}

ZRBO* ZRLVBasisdatenIpd::GetBo() {
  ZRLVLeistungsItem* item = m_posRef.Get();
  return item ? item->GetBo() : nullptr;
}

ZRNumber ZRLVBasisdatenIpd::GetOz() const { return ZRNumber(m_oz.Int()); }

// Both sides are compared as whole numbers: with 2 stored, 2.7 changes nothing, while 3.7 is
// stored as 3. A number never set reads as 0, so setting 0 leaves it unset and marks nothing.
void ZRLVBasisdatenIpd::SetOz(const ZRNumber& oz) {
  const ZRNumber whole(oz.Int());
  if (whole == GetOz()) return;
  m_oz = whole;
  SetModified(1);
}

ZRLVLeistungsItem* ZRLVBasisdatenIpd::GetPosRef() { return m_posRef.Get(); }

void ZRLVBasisdatenIpd::SetPosRef(ZRLVLeistungsItem* item) {
  if (m_posRef.Get() == item) return;
  // Assigned before SetModified, which reaches the position through m_posRef: the new position is
  // the one marked, and with null just the record is.
  m_posRef = item;
  SetModified(1);
}

void ZRLVBasisdatenIpd::SetBeschreibung(const ZRString& text) { SetIfChanged(*this, m_beschreibung, text); }

ZRCurrency* ZRLVBasisdatenIpd::GetWaehrung() { return m_currencyPtr.Get(); }

// Currencies are compared as objects, not by code, so another object with the same code counts as
// a change. Unit and basis are handled alike.
void ZRLVBasisdatenIpd::SetWaehrung(ZRCurrency* currency) {
  if (m_currencyPtr.Get() == currency) return;
  m_currencyPtr = currency;
  SetModified(1);
}

ZRString ZRLVBasisdatenIpd::GetWaehrungStr() {
  ZRCurrency* c = GetWaehrung();
  return c ? c->GetCurrency() : ZRString();
}

void ZRLVBasisdatenIpd::SetMenge(const ZRFormulaNumber& menge) {
  // Comes before the comparison, so a quantity equal to the stored one is checked as well.
  korvel::RequireCalculable(menge, "quantity", "ZRLVBasisdatenIpd", "SetMenge");
  if (menge == m_menge) return;
  m_menge = menge;
  // Has to follow the assignment, so that references resolve against this record whatever resolver
  // the given quantity came with.
  InstallResolver();
  SetModified(1);
}

// A quantity without a formula is left alone, as there is nothing to evaluate.
void ZRLVBasisdatenIpd::RecalcMenge() {
  if (!m_menge.HasFormula()) return;
  // Copies just the number out of the formula quantity, as the comparison below is about the value
  // and not the formula. If record 2 holds ">1" and the quantity of record 1 went from 4 to 5, 4
  // is compared with 5 and the record is marked; had it stayed at 4, nothing would be.
  const ZRNumber before = m_menge;
  m_menge.Evaluate(&ZRLVBasisdatenIpd::EvalSymbol, this);
  if (!(before == static_cast<const ZRNumber&>(m_menge))) SetModified(1);
}

ZRUnit* ZRLVBasisdatenIpd::GetEinheit() { return m_einheitPtr.Get(); }

void ZRLVBasisdatenIpd::SetEinheit(ZRUnit* unit) {
  if (m_einheitPtr.Get() == unit) return;
  m_einheitPtr = unit;
  SetModified(1);
}

ZRString ZRLVBasisdatenIpd::GetEinheitStr() {
  ZRUnit* u = GetEinheit();
  return u ? u->GetUnit() : ZRString();
}

void ZRLVBasisdatenIpd::SetHerkunft(const ZRString& text) { SetIfChanged(*this, m_herkunft, text); }

ZRIncoTerm* ZRLVBasisdatenIpd::GetBasis() { return m_incoTermPtr.Get(); }

void ZRLVBasisdatenIpd::SetBasis(ZRIncoTerm* basis) {
  if (m_incoTermPtr.Get() == basis) return;
  m_incoTermPtr = basis;
  SetModified(1);
}

ZRString ZRLVBasisdatenIpd::GetBasisStr() {
  ZRIncoTerm* b = GetBasis();
  return b ? b->GetText() : ZRString();
}

void ZRLVBasisdatenIpd::SetBemerkung(const ZRString& text) {
  // Without a remark an empty text is no change; with one, the texts are compared. Emptying an
  // existing remark is therefore a change and keeps the flag set, so HasBemerkungText stays true
  // until the record is loaded again.
  if (m_hasBemerkung ? text == m_bemerkung.GetText() : text.IsEmpty()) return;
  m_hasBemerkung = true;
  m_bemerkung.SetText(text);
  SetModified(1);
}

void ZRLVBasisdatenIpd::SetKennzeichen(const ZRString& text) { SetIfChanged(*this, m_kennzeichen, text); }
void ZRLVBasisdatenIpd::SetDatum(const ZRDate& date) { SetIfChanged(*this, m_datum, date); }
// Kept as given, unlike the record number, which SetOz cuts to its whole part.
void ZRLVBasisdatenIpd::SetIndex(const ZRNumber& index) { SetIfChanged(*this, m_index, index); }
void ZRLVBasisdatenIpd::SetAnzahlGeraete(const ZRNumber& n) { SetIfChanged(*this, m_anzahlGeraete, n); }

// Answers true only when it has set the symbol's value; each false leaves the symbol as it came.
// The context must be the record that InstallResolver passed, since the cast from void is
// unchecked.
bool ZRLVBasisdatenIpd::EvalSymbol(ZRFormulaSymbol& symbol, void* context, ZRString&) {
  auto* record = static_cast<ZRLVBasisdatenIpd*>(context);
  // Record numbers are references (">2"); nothing else resolves here.
  if (!record || symbol.GetType() != ZRFormulaSymbol::TypeReference) return false;
  // The name is read as a record number and compared with this record's own: in record 3 a
  // reference to 2 is looked up, while 3 and 4 are refused. As each step goes to a lower number, a
  // chain of references must end.
  const ZRString name = symbol.GetName();
  ZRNumber number;
  number.FromText(name, ZRNumber::TextNumber);
  // Only records with lower numbers: a formula never reaches itself.
  if (!number.IsEmpty() && !(number.GetRawValue() < record->GetOz().GetRawValue())) return false;
  // The records are looked up through the position, so a record without one, or one attached to
  // another kind of item, cannot resolve references.
  auto* position = dynamic_cast<ZRLVPosition*>(record->GetPosRef());
  if (!position) return false;
  symbol.SetValue(position->GetBasisdatenMenge(number));
  return true;
}
