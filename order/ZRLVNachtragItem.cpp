// The supplement record of an order LV (LVNACHTRAG): columns, status table,
// setters, derived amounts and the stored status histories.

#include "order/ZRLVNachtragItem.h"

#include <exception>
#include <string>

#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "support/ZRException.h"
#include "support/ZRSColl.h"

// Maps a supplement record to its LVNACHTRAG row and answers its amounts, either from the entered
// columns or from sums kept per claim type. Setters compare or assign a member and then mark the
// record, and the mark travels on to the owning LV. DoDataExchange moves the columns, while the
// two status histories travel as text: AfterLoad must run after the columns are read to turn the
// texts into entry lists, and BeforeSave must run before they are written to turn the lists back.
// The derived getters look at the sum maps first, so their answers depend on whether those have
// been filled.
ZR_IMPLEMENT_DYNCREATE(ZRLVNachtragItem, ZRPrjItem, 13843)

namespace {

constexpr const char* kNachtragTable = "LVNACHTRAG";

// One row ties a status bit to the id of its display text. GetStatusText, MapIndex2Status and
// MapStatus2Index all read this one table, so a new code needs a row here to get both a text and a
// list place.
struct NachtragStatusRow {
  long code;
  unsigned textId;
};
// In list order: the list index is the place in this table.
constexpr NachtragStatusRow kNachtragStatusRows[] = {
    {16, 14245}, {256, 14246}, {4096, 14247}, {0x100000, 16825},
    {0x400000, 14249}, {0x1000000, 18490}, {0x200000, 16824}, {0x10000, 14248},
};

// Empty number and empty code.
bool IsEmptyAmount(const ZRCurrencyNumber& a) { return a.IsEmpty() && a.HasNoCurrency(); }

// Number and currency code must both match. The same number under another currency is a different
// amount, so a setter using this stores it and marks the record.
bool SameAmount(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b) {
  return a.GetValue() == b.GetValue() && a.GetCurrency() == b.GetCurrency();
}

// The AddInKAW (or AddInVTW) sum of a map's entries in key order, from the empty amount.
ZRCurrencyNumber NachtragMapSum(const ZRLVSummenMap& map, bool inVTW) {
  // Starting from the empty amount means an empty map sums to empty, not to zero. The callers test
  // the map for entries first and fall back to the entered column, so they don't rely on that
  // result.
  ZRCurrencyNumber sum;
  for (int i = 0; i < map.GetCount(); ++i)
    sum = inVTW ? theCurrencyConversionManager.AddInVTW(sum, map.GetValueAt(i), 1)
                : theCurrencyConversionManager.AddInKAW(sum, map.GetValueAt(i), 1);
  return sum;
}

ZRString NachtragRefText(ZRStammdatum* item) {
  // A reference that is not set gives an empty text. Otherwise key "A1" with name "Open" reads "A1
  // [Open]".
  if (!item) return {};
  return item->GetKey() + " [" + item->GetBez() + "]";
}

// A history entry that cannot be read is skipped and reported.
void ReportSkippedHistoryEntry(const char* column, const ZRString& piece) {
  ZRUserMessage message;
  message.severity = 1;
  message.range = 4;
  message.sender = "ZRLVNachtragItem";
  message.inserts.push_back(ZRString(column));
  message.inserts.push_back(piece);
  message.text = ZRString("An unreadable entry of the supplement history ") + column + " was skipped: \"" + piece + "\"";
  DeliverUserMessage(message);
}

// The pieces of a stored history text: split at ";" (a backslash escapes the
// next character), empty pieces kept in place (an empty date or text).
void SplitHistoryText(const ZRString& text, ZRSColl<ZRString>& pieces) {
  pieces.RemoveAll();
  // An empty text must leave no pieces at all: the readers then see a count of 0 and create no
  // entry.
  if (text.empty()) return;
  ZRString::SplitEscaped(text, pieces, ';');
}

// A date piece: the empty piece is the empty date; any other text must be a
// valid date in the default picture (raises otherwise).
ZRDate HistoryDateOf(const ZRString& piece) {
  if (piece.empty()) return ZRDate();
  return ZRDate(piece);
}

// Counterpart of HistoryDateOf: an invalid date is written as the empty piece and comes back as
// the empty date. Format() without a picture has to stay readable for ZRDate(piece), or saved
// entries would be skipped at the next load.
ZRString HistoryDateText(const ZRDate& date) { return date.IsValid() ? date.Format() : ZRString(); }

}  // namespace

// ---- construction ------------------------------------------------------------------------------

ZRLVNachtragItem::ZRLVNachtragItem() {
  // The associations learn their owner before Init assigns null to them; the copy constructor
  // keeps the same order before CopyFrom.
  m_nuNachtragPtr.SetOwner(this);
  m_nachtragsstatusAG.SetOwner(this);
  m_ntstatus2.SetOwner(this);
  m_ntstatus2Typ.SetOwner(this);
  Init();
}

// Setting the LV here does not mark the record or the LV as modified.
ZRLVNachtragItem::ZRLVNachtragItem(ZRLV* lv) : ZRLVNachtragItem() { SetLvPtr(lv); }

ZRLVNachtragItem::ZRLVNachtragItem(const ZRLVNachtragItem& other) : ZRPrjItem(other) {
  m_nuNachtragPtr.SetOwner(this);
  m_nachtragsstatusAG.SetOwner(this);
  m_ntstatus2.SetOwner(this);
  m_ntstatus2Typ.SetOwner(this);
  CopyFrom(other);
}

ZRLVNachtragItem& ZRLVNachtragItem::operator=(const ZRLVNachtragItem& other) {
  // Needed for more than speed: CopyFrom deletes this record's history entries before it reads
  // those of the other, so assigning a record to itself would lose them.
  if (this == &other) return *this;
  ZRPrjItem::operator=(other);
  CopyFrom(other);
  return *this;
}

// The history lists hold plain pointers, so their entries have to be deleted here.
ZRLVNachtragItem::~ZRLVNachtragItem() { ClearHistories(); }

// Assigns the members directly instead of through the setters, so that copying neither marks the
// record nor triggers the side effects of SetStatus and SetRechnung. The LV pointer is shared, not
// owned. A new member has to be added here by hand, since both the copy constructor and the
// assignment rely on this list.
void ZRLVNachtragItem::CopyFrom(const ZRLVNachtragItem& other) {
  m_lvPtr = other.m_lvPtr;
  m_lv = other.m_lv;
  m_nuNachtragPtr = other.m_nuNachtragPtr;
  m_lfdNr = other.m_lfdNr;
  m_angeNr = other.m_angeNr;
  m_agNr = other.m_agNr;
  m_optionen = other.m_optionen;
  m_bezeichnung = other.m_bezeichnung;
  m_bemerkungPtr = other.m_bemerkungPtr;
  m_beginn = other.m_beginn;
  m_ende = other.m_ende;
  m_nachtragsSumme = other.m_nachtragsSumme;
  m_nachtragsSummeUngerundet = other.m_nachtragsSummeUngerundet;
  m_worstCase = other.m_worstCase;
  m_bestCase = other.m_bestCase;
  m_realCase = other.m_realCase;
  m_ursprgEing = other.m_ursprgEing;
  m_grenzWert = other.m_grenzWert;
  m_sollKosten = other.m_sollKosten;
  m_rechnung = other.m_rechnung;
  m_zahlung = other.m_zahlung;
  m_status = other.m_status;
  m_statusDatum = other.m_statusDatum;
  m_historyPtr = other.m_historyPtr;
  m_nachtragsstatusAG = other.m_nachtragsstatusAG;
  m_riskR0 = other.m_riskR0;
  m_riskR1 = other.m_riskR1;
  m_riskR2 = other.m_riskR2;
  m_ntstatus2 = other.m_ntstatus2;
  m_ntstatus2Datum = other.m_ntstatus2Datum;
  m_ntstatus2HistoryPtr = other.m_ntstatus2HistoryPtr;
  m_ntstatus2BeaufDat = other.m_ntstatus2BeaufDat;
  m_ntstatus2Typ = other.m_ntstatus2Typ;
  // With the sums copied too, the copy answers the same derived amounts as its source without a
  // new calculation.
  m_summenGPMap = other.m_summenGPMap;
  m_summenGPungerundetMap = other.m_summenGPungerundetMap;
  m_summenGdVMap = other.m_summenGdVMap;
  m_summenLEGdVMap = other.m_summenLEGdVMap;
  m_summenReEpMap = other.m_summenReEpMap;
  m_conditionFilterState = other.m_conditionFilterState;
  m_rechnungInputMethod = other.m_rechnungInputMethod;
  // Each record owns its own history entries.
  ClearHistories();
  // Entries are cloned in order. Sharing the pointers would have both records delete the same
  // entries.
  for (int i = 0; i < other.m_history.GetSize(); ++i)
    m_history.Add(new ZRNachtragHistoryEntry(*other.m_history.GetAt(i)));
  for (int i = 0; i < other.m_history2.GetSize(); ++i)
    m_history2.Add(new ZRNachtragHistoryEntry(*other.m_history2.GetAt(i)));
}

// Deletes the entries first and empties the list afterwards; the list is left whole during the
// loop so the indexes stay valid.
void ZRLVNachtragItem::ClearHistories() {
  for (int i = 0; i < m_history.GetSize(); ++i) delete m_history.GetAt(i);
  m_history.RemoveAll();
  for (int i = 0; i < m_history2.GetSize(); ++i) delete m_history2.GetAt(i);
  m_history2.RemoveAll();
}

// Sets the starting values of a new record. Called on a used one it resets just these members:
// texts, dates, the other amounts, the sums and the histories keep their contents.
void ZRLVNachtragItem::Init() {
  m_optionen = 1;
  m_status = 0;
  m_conditionFilterState = 1;
  m_rechnung = ZRCurrencyNumber();
  m_rechnungInputMethod = 0;
  m_nachtragsstatusAG = nullptr;
  m_ntstatus2 = nullptr;
  m_ntstatus2Typ = nullptr;
}

// ---- the LV ----------------------------------------------------------------------------------

ZRLV* ZRLVNachtragItem::GetLvPtr() const {
  // The pointer set in memory wins over the stored id, so a supplement of an LV that has no id yet
  // still finds it.
  if (m_lv) return m_lv;
  if (korvel::pid::IsNull(m_lvPtr)) return nullptr;
  // A negative index means the record belongs to no database, and then there is nowhere to look
  // the id up. The cast also gives null when the id leads to an object of another class.
  ZRDatabase* db = GetDbIdx() >= 0 ? GetDatabase() : nullptr;
  return db ? dynamic_cast<ZRLV*>(db->LookUp(m_lvPtr)) : nullptr;
}

// The id is taken over when the LV already has one. With a null LV, or one without an id, the
// stored id stays as it was, and after null GetLvPtr goes back to looking that id up.
void ZRLVNachtragItem::SetLvPtr(ZRLV* lv) {
  m_lv = lv;
  if (lv && !korvel::pid::IsNull(lv->GetObjId())) m_lvPtr = lv->GetObjId();
}

void ZRLVNachtragItem::SetModified(int flag) {
  ZRPrjItem::SetModified(flag);
  // Clearing the mark stays local: the LV may have other changes to save, so just a set flag is
  // passed on.
  if (flag)
    if (ZRLV* lv = GetLvPtr()) lv->SetModified(1);
}

// ---- persistence ----------------------------------------------------------------------------

void ZRLVNachtragItem::DoDataExchange(ZRDataExchange& dx) {
  using korvel::codec::ExchangeEncoded;
  const unsigned short cls = m_classId;
  const char* t = kNachtragTable;
  // The base class exchanges its part before the columns of this table.
  ZRPrjItem::DoDataExchange(dx);
  korvel::codec::ExchangeChecked(dx, t, "LVREF", "m_lvPtr", m_lvPtr, cls);
  dx.Exchange(t, "LFDNR", "m_lfdNr", m_lfdNr, cls);
  dx.Exchange(t, "ANGEBOTNR", "m_angeNr", m_angeNr, cls);
  dx.Exchange(t, "AGNR", "m_agNr", m_agNr, cls);
  korvel::codec::ExchangeChecked(dx, t, "KENNZ", "m_optionen", m_optionen, cls);
  dx.Exchange(t, "BEZEICH", "m_bezeichnung", m_bezeichnung, cls);
  korvel::codec::ExchangeChecked(dx, t, "BEGINN", "m_beginn", m_beginn, cls);
  korvel::codec::ExchangeChecked(dx, t, "ENDE", "m_ende", m_ende, cls);
  ExchangeEncoded(dx, t, "NACHSUM", "m_nachtragsSumme", m_nachtragsSumme, cls);
  ExchangeEncoded(dx, t, "WORSTCASE", "m_worstCase", m_worstCase, cls);
  ExchangeEncoded(dx, t, "BESTCASE", "m_bestCase", m_bestCase, cls);
  ExchangeEncoded(dx, t, "REALCASE", "m_realCase", m_realCase, cls);
  ExchangeEncoded(dx, t, "URSPRGEING", "m_ursprgEing", m_ursprgEing, cls);
  ExchangeEncoded(dx, t, "GRENZWERT", "m_grenzWert", m_grenzWert, cls);
  ExchangeEncoded(dx, t, "SOLLKOST", "m_sollKosten", m_sollKosten, cls);
  ExchangeEncoded(dx, t, "RECHNUNG", "m_rechnung", m_rechnung, cls);
  ExchangeEncoded(dx, t, "ZAHLUNG", "m_zahlung", m_zahlung, cls);
  korvel::codec::ExchangeChecked(dx, t, "STATUS", "m_status", m_status, cls);
  korvel::codec::ExchangeChecked(dx, t, "DATUMSTATUS", "m_statusDatum", m_statusDatum, cls);
  m_historyPtr.DoDataExchange(dx, t, "HISTORY", "m_historyPtr", this, cls);
  m_bemerkungPtr.DoDataExchange(dx, t, "INFOTXT", "m_bemerkungPtr", this, cls);
  // The id kept from the last load is handed back to the association before the exchange, so that
  // a reference whose row was not found is saved as it was read instead of being emptied.
  m_nuNachtragPtr.RestoreUnresolvedId(dx, m_storedNuNachtragId);
  m_nuNachtragPtr.HandleKeytabThis(dx, t, "NACHTRAGREF", "ZRLVNachtragItem", "m_nuNachtragPtr", nullptr, this, cls);
  // After a load the id just read becomes the one to keep, and the row may be reported again by
  // ReportUnresolvedRefsOnce. On a save both values must stay untouched.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    m_storedNuNachtragId = m_nuNachtragPtr.GetObjId();
    m_unresolvedTold = false;
  }
  m_nachtragsstatusAG.HandleKeytabThis(dx, t, "STATUS_AG_REF", "ZRNachtragsstatusAG", "m_nachtragsstatusAG", nullptr,
                                       this, cls);
  ExchangeEncoded(dx, t, "RISK_R0", "m_riskR0", m_riskR0, cls);
  ExchangeEncoded(dx, t, "RISK_R1", "m_riskR1", m_riskR1, cls);
  ExchangeEncoded(dx, t, "RISK_R2", "m_riskR2", m_riskR2, cls);
  m_ntstatus2.HandleKeytabThis(dx, t, "NTSTATUS2_REF", "ZRNTStatusQRD", "m_ntstatus2", nullptr, this, cls);
  korvel::codec::ExchangeChecked(dx, t, "NTSTATUS2_DATUM", "m_ntstatus2Datum", m_ntstatus2Datum, cls);
  m_ntstatus2HistoryPtr.DoDataExchange(dx, t, "NTSTATUS2_HISTORIE", "m_ntstatus2HistoryPtr", this, cls);
  korvel::codec::ExchangeChecked(dx, t, "NTSTATUS2_BEAUFDAT", "m_ntstatus2BeaufDat", m_ntstatus2BeaufDat, cls);
  m_ntstatus2Typ.HandleKeytabThis(dx, t, "NTTYP2_REF", "ZRAnspruchsart", "m_ntstatus2Typ", nullptr, this, cls);
}

// ---- status table ----------------------------------------------------------------------------

ZRString ZRLVNachtragItem::GetStatusText(long code) {
  // Codes are matched whole, not bit by bit: 16 finds its row, while 0 or a combination such as 16
  // | 256 gives the empty text. A text that cannot be loaded is empty as well.
  for (const NachtragStatusRow& row : kNachtragStatusRows)
    if (row.code == code) {
      ZRString text;
      text.LoadOrDefault(row.textId, "");
      return text;
    }
  return {};
}

// Index 2 gives 4096 and index 7 gives 0x10000. An index outside 0 to 7 gives -1, which is no
// status code.
long ZRLVNachtragItem::MapIndex2Status(long index) {
  constexpr long count = static_cast<long>(sizeof kNachtragStatusRows / sizeof kNachtragStatusRows[0]);
  return index >= 0 && index < count ? kNachtragStatusRows[index].code : -1;
}

// The inverse of MapIndex2Status: 4096 gives 2. A code without a row, including 0 for no status,
// gives -1, so callers have to check before using the result as a list index.
long ZRLVNachtragItem::MapStatus2Index(long code) {
  long index = 0;
  for (const NachtragStatusRow& row : kNachtragStatusRows) {
    if (row.code == code) return index;
    ++index;
  }
  return -1;
}

// Open does not follow from the size of the code: 0x200000 is open while 0x100000 and 0x400000 are
// not. A new code counts as not open until it is named here.
bool ZRLVNachtragItem::IsOpenStatus(long code) {
  return code == 16 || code == 256 || code == 4096 || code == 0x200000 || code == 0x1000000;
}

int ZRLVNachtragItem::NachtragItemIsGreaterThanFunc(ZRLVNachtragItem* const* a, ZRLVNachtragItem* const* b) {
  // Compares the running numbers as text, not by numeric value. The answer is 1 or 0, so "smaller"
  // and "equal" look alike; a sort that expects a negative result cannot use it. Both pointers
  // must lead to a record.
  return (*a)->GetLfdNr().Compare((*b)->GetLfdNr().c_str()) > 0 ? 1 : 0;
}

// ---- setters ---------------------------------------------------------------------------------

namespace {
// Returns whether the member really changed, so that the setters mark the record, and with it the
// LV, just for a real change.
template <class T>
bool NachtragAssign(T& member, const T& value) {
  if (member == value) return false;
  member = value;
  return true;
}
// Same contract as NachtragAssign, but equality is decided by SameAmount, that is, by number and
// currency.
bool NachtragAssignAmount(ZRCurrencyNumber& member, const ZRCurrencyNumber& value) {
  if (SameAmount(member, value)) return false;
  member = value;
  return true;
}
}  // namespace

void ZRLVNachtragItem::SetLfdNr(const ZRString& text) {
  if (NachtragAssign(m_lfdNr, text)) SetModified(1);
}
void ZRLVNachtragItem::SetAngeNr(const ZRString& text) {
  if (NachtragAssign(m_angeNr, text)) SetModified(1);
}
void ZRLVNachtragItem::SetAGNr(const ZRString& text) {
  if (NachtragAssign(m_agNr, text)) SetModified(1);
}
void ZRLVNachtragItem::SetBezeichnung(const ZRString& text) {
  if (NachtragAssign(m_bezeichnung, text)) SetModified(1);
}
void ZRLVNachtragItem::SetBeginn(const ZRDate& date) {
  if (NachtragAssign(m_beginn, date)) SetModified(1);
}
void ZRLVNachtragItem::SetEnde(const ZRDate& date) {
  if (NachtragAssign(m_ende, date)) SetModified(1);
}
void ZRLVNachtragItem::SetStatusDatum(const ZRDate& date) {
  if (NachtragAssign(m_statusDatum, date)) SetModified(1);
}
void ZRLVNachtragItem::SetNTStatus2Datum(const ZRDate& date) {
  if (NachtragAssign(m_ntstatus2Datum, date)) SetModified(1);
}
void ZRLVNachtragItem::SetNTStatus2BeaufDat(const ZRDate& date) {
  if (NachtragAssign(m_ntstatus2BeaufDat, date)) SetModified(1);
}

void ZRLVNachtragItem::SetNachtragsSumme(const ZRFormulaCurrencyNumber& sum) {
  // The formula text is compared too: replacing 100 by a formula that also yields 100 changes no
  // amount, but must still be stored.
  if (SameAmount(m_nachtragsSumme, sum) && m_nachtragsSumme.GetFormulaText() == sum.GetFormulaText()) return;
  m_nachtragsSumme = sum;
  SetModified(1);
}

void ZRLVNachtragItem::SetNachtragsSumme(const ZRCurrencyNumber& sum) {
  SetNachtragsSumme(ZRFormulaCurrencyNumber(sum));
}

void ZRLVNachtragItem::SetWorstCase(const ZRCurrencyNumber& v) {
  if (NachtragAssignAmount(m_worstCase, v)) SetModified(1);
}
void ZRLVNachtragItem::SetBestCase(const ZRCurrencyNumber& v) {
  if (NachtragAssignAmount(m_bestCase, v)) SetModified(1);
}
void ZRLVNachtragItem::SetRealCase(const ZRCurrencyNumber& v) {
  if (NachtragAssignAmount(m_realCase, v)) SetModified(1);
}
void ZRLVNachtragItem::SetUrsprgEing(const ZRCurrencyNumber& v) {
  if (NachtragAssignAmount(m_ursprgEing, v)) SetModified(1);
}
void ZRLVNachtragItem::SetZahlung(const ZRCurrencyNumber& v) {
  if (NachtragAssignAmount(m_zahlung, v)) SetModified(1);
}

void ZRLVNachtragItem::SetRechnung(const ZRCurrencyNumber& v) {
  if (!NachtragAssignAmount(m_rechnung, v)) return;
  // Notes that the amount was entered by hand; GetRechnung puts the method back to 0 when it
  // computes the amount from the sums.
  m_rechnungInputMethod = 1;
  SetModified(1);
}

void ZRLVNachtragItem::SetGrenzWert(const ZRNumber& v) {
  // The plain number is compared with the stored number before any conversion; a currency code
  // plays no part in this test.
  if (m_grenzWert.GetValue() == v) return;
  m_grenzWert = theCurrencyConversionManager.ConvertToKAW(v);
  SetModified(1);
}

void ZRLVNachtragItem::SetSollKosten(const ZRNumber& v) {
  if (m_sollKosten.GetValue() == v) return;
  m_sollKosten = theCurrencyConversionManager.ConvertToKAW(v);
  SetModified(1);
}

void ZRLVNachtragItem::SetNuNachtragPtr(ZRLVNachtragItem* other) {
  if (m_nuNachtragPtr.Get() == other) return;
  m_nuNachtragPtr = other;
  // Once the reference is set on purpose, the id from the load is obsolete. Left in place, it
  // would be handed back to the association at the next exchange and still be a candidate for
  // ReportUnresolvedRefs.
  m_storedNuNachtragId = korvel::pid::Null();
  SetModified(1);
}

void ZRLVNachtragItem::ReportUnresolvedRefs(const ZRString& owner) {
  // The linked supplement belongs to another LV: its row is looked for, not
  // loaded. Only a reference still as it was read is told.
  const ZRPObjId& now = m_nuNachtragPtr.GetObjId();
  // Goes on when an id was read and the association now holds either none or that same id. A
  // different id means the reference has changed since, and there is nothing to tell.
  if (korvel::pid::IsNull(m_storedNuNachtragId) ||
      !(korvel::pid::IsNull(now) || korvel::pid::Equal(now, m_storedNuNachtragId)))
    return;
  // Without a database the row cannot be looked for, so nothing is reported.
  ZRDatabase* db = GetDbIdx() >= 0 ? GetDatabase() : nullptr;
  if (db && db->RowMissing(kNachtragTable, m_storedNuNachtragId))
    korvel::codec::ReportUnresolvedReference(kNachtragTable, GetObjId(), "NACHTRAGREF", m_storedNuNachtragId, owner,
                                             "the supplement is linked to no other supplement");
}

void ZRLVNachtragItem::SetOption(long set, long clear) {
  // Set wins over clear when a bit is in both. With the word at 1, set 4 and clear 1 give 4 | (1 &
  // ~1) = 4. SetOptions clears every bit this way, which leaves exactly the bits it sets.
  const long bits = set | (m_optionen & ~clear);
  if (bits == m_optionen) return;
  m_optionen = bits;
  SetModified(1);
}

void ZRLVNachtragItem::SetBemerkung(const ZRString& text) {
  if (text == m_bemerkungPtr.GetText()) return;
  m_bemerkungPtr = ZRLangText(text);
  SetModified(1);
}

void ZRLVNachtragItem::SetRiskR0(const ZRCurrencyNumber& v) {
  m_riskR0 = v;
  SetModified(1);
}
void ZRLVNachtragItem::SetRiskR1(const ZRCurrencyNumber& v) {
  m_riskR1 = v;
  SetModified(1);
}
void ZRLVNachtragItem::SetRiskR2(const ZRCurrencyNumber& v) {
  m_riskR2 = v;
  SetModified(1);
}
void ZRLVNachtragItem::SetNachtragsstatusAG(ZRNachtragsstatusAG* status) {
  m_nachtragsstatusAG = status;
  SetModified(1);
}
void ZRLVNachtragItem::SetNTStatus2(ZRNTStatusQRD* status) {
  m_ntstatus2 = status;
  SetModified(1);
}
void ZRLVNachtragItem::SetNTStatus2Typ(ZRAnspruchsart* type) {
  m_ntstatus2Typ = type;
  SetModified(1);
}

// Changes the code and the original amount, but neither the status date nor the history. To record
// the outgoing status, MoveStatus2History has to run before this, as it copies the code and date
// that stand at that moment.
void ZRLVNachtragItem::SetStatus(long code) {
  if (code == m_status) return;
  m_status = code;
  switch (code) {
    case 4096:
    case 0x10000:
    case 0x100000:
    case 0x200000:
    case 0x400000:
    case 0x1000000:
      // An original amount already present is kept. Going from 256 to 4096 with a sum of 500
      // stores 500, converted to VTW; moving on to 0x10000 with the sum now 700 leaves 500. The
      // sum is the derived one when there are positions.
      if (IsEmptyAmount(m_ursprgEing)) SetUrsprgEing(theCurrencyConversionManager.ConvertToVTW(GetNachtragsSumme()));
      break;
    default:
      // Going back to 16, 256, 0 or an unlisted code empties the amount, so the next move to 4096
      // or beyond takes the sum afresh.
      SetUrsprgEing(ZRCurrencyNumber());
      break;
  }
  // SetUrsprgEing marks the record just when the amount changes, so the new code needs its own
  // mark.
  SetModified(1);
}

// ---- texts of the references ----------------------------------------------------------------

ZRString ZRLVNachtragItem::GetNachtragsstatusAGText() { return NachtragRefText(m_nachtragsstatusAG.Get()); }
ZRString ZRLVNachtragItem::GetNTStatus2Text() { return NachtragRefText(m_ntstatus2.Get()); }
ZRString ZRLVNachtragItem::GetNTTyp2Text() { return NachtragRefText(m_ntstatus2Typ.Get()); }

// ---- derived amounts -----------------------------------------------------------------------------
// A getter that derives its value from the sums answers it without touching
// the entered column, so the entered amount survives when the positions go.

ZRFormulaCurrencyNumber ZRLVNachtragItem::GetNachtragsSumme() const {
  // What counts is whether the map has entries, not what they add up to: positions that sum to
  // zero still take precedence over the entered amount.
  if (!m_summenGPMap.IsEmpty()) return ZRFormulaCurrencyNumber(NachtragMapSum(m_summenGPMap, false));
  return m_nachtragsSumme;
}

ZRFormulaCurrencyNumber ZRLVNachtragItem::GetNachtragsSummeUngerundet() const {
  if (!m_summenGPungerundetMap.IsEmpty())
    return ZRFormulaCurrencyNumber(NachtragMapSum(m_summenGPungerundetMap, false));
  // This fallback is not among the exchanged columns, so after a load it is not filled from the
  // row.
  return m_nachtragsSummeUngerundet;
}

ZRNumber ZRLVNachtragItem::GetGrenzWert() const {
  if (!m_summenGdVMap.IsEmpty()) {
    // Entries of 100 and -100 answer 0 here, whereas GetSollKosten answers the empty number for
    // the same entries. Callers can thus read empty differently in the two.
    ZRNumber n = NachtragMapSum(m_summenGdVMap, false).GetValue();
    // A sum of zero answers 0.
    return n.IsEmpty() ? ZRNumber(0) : n;
  }
  return theCurrencyConversionManager.ConvertToKAW(m_grenzWert).GetValue();
}

ZRNumber ZRLVNachtragItem::GetSollKosten() const {
  if (!m_summenLEGdVMap.IsEmpty()) {
    ZRNumber n = NachtragMapSum(m_summenLEGdVMap, false).GetValue();
    // A sum of zero answers the empty number.
    if (n.IsEmpty() || n == ZRNumber(0)) return ZRNumber();
    return n;
  }
  // The entered amount is converted again on reading, so the answer is in KAW whatever currency
  // code the column carries.
  return theCurrencyConversionManager.ConvertToKAW(m_sollKosten).GetValue();
}

// Three sources in order: the entered amount if the LV works with entered invoices, the sum of the
// positions, and last the stored column. It is not const because the second case writes the sum
// into the member.
ZRCurrencyNumber ZRLVNachtragItem::GetRechnung() {
  ZRLV* lv = GetLvPtr();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  // The LV's input method decides here, not the one kept in this record. An empty entered amount
  // falls through to the sums.
  if (basics && basics->GetRechnungInputMethod() == 1 && !IsEmptyAmount(m_rechnung)) return m_rechnung;
  if (!m_summenReEpMap.IsEmpty()) {
    ZRCurrencyNumber sum = NachtragMapSum(m_summenReEpMap, true);
    // The computed invoice amount is kept as the last computed one.
    m_rechnung = sum;
    // Member and method are written directly: SetRechnung would set method 1 and mark the record
    // and its LV as modified on a mere read.
    m_rechnungInputMethod = 0;
    // The caller gets the empty amount for a zero sum, while the member keeps the sum as computed.
    if (sum.IsEmpty() || sum.GetValue() == ZRNumber(0)) return ZRCurrencyNumber();
    return sum;
  }
  return m_rechnung;
}

// One entry in one of these maps is enough, even if its amount is zero.
bool ZRLVNachtragItem::HasPositions() const {
  return !m_summenGPMap.IsEmpty() || !m_summenGdVMap.IsEmpty() || !m_summenLEGdVMap.IsEmpty() ||
         !m_summenReEpMap.IsEmpty();
}

ZRNumber ZRLVNachtragItem::GetProzRealCase() const {
  ZRLV* lv = GetLvPtr();
  // While the LV is filtered, no percentage is given unless IsNtTabFiltered holds as well.
  if (lv && lv->IsFiltered() && !lv->IsNtTabFiltered()) return ZRNumber();
  const ZRFormulaCurrencyNumber sum = GetNachtragsSumme();
  if (sum.IsEmpty() || sum.GetValue() == ZRNumber(0)) return ZRNumber();
  // Both amounts are brought to the same currency before dividing. The zero test is repeated on
  // the converted sum, as that is the divisor. A real case of 50 on a sum of 200 gives 25.
  const ZRNumber s = theCurrencyConversionManager.ConvertToKAW(sum).GetValue();
  const ZRNumber r = theCurrencyConversionManager.ConvertToKAW(m_realCase).GetValue();
  if (s.IsEmpty() || s == ZRNumber(0) || r.IsEmpty()) return ZRNumber();
  return ZRNumber(100) * (r / s);
}

void ZRLVNachtragItem::SetProzRealCase(const ZRNumber& percent) {
  // An empty percentage leaves the real case as it is; 0 does set it to a zero share of the sum.
  if (percent.IsEmpty()) return;
  ZRCurrencyNumber sum = GetNachtragsSumme();
  // The inverse of GetProzRealCase: 25 percent of a sum of 200 stores 50, converted to VTW. The
  // result is an amount, so it does not follow later changes of the sum.
  sum *= percent;
  sum /= ZRNumber(100);
  SetRealCase(theCurrencyConversionManager.ConvertToVTW(sum));
}

ZRNumber ZRLVNachtragItem::GetFertigGrad() const {
  ZRLV* lv = GetLvPtr();
  // The degree of completion exists just for LVs of cost type 3; without an LV or with another
  // type the answer is empty.
  if (!lv || lv->GetKostenTyp() != 3) return ZRNumber();
  ZRNumber t = GetSollKosten();
  ZRNumber g = GetGrenzWert();
  // Empty counts as zero, and a zero on either side answers the empty number, which also keeps the
  // division below from a zero divisor. 30 against 120 gives 25.
  if (t.IsEmpty()) t = ZRNumber(0);
  if (g.IsEmpty()) g = ZRNumber(0);
  if (t == ZRNumber(0) || g == ZRNumber(0)) return ZRNumber();
  return ZRNumber(100) * (t / g);
}

// ---- status histories ------------------------------------------------------------------------------

void ZRLVNachtragItem::MoveStatus2History() {
  auto* entry = new ZRNachtragHistoryEntry;
  entry->m_datum = m_statusDatum;
  entry->m_status = m_status;
  // The newest entry goes to index 0. BeforeSave writes the list from the front and ReadHistory
  // appends, so this order survives a save and load.
  m_history.AddHead(entry);
  // The history reaches the database with the next save.
  SetModified(1);
}

void ZRLVNachtragItem::MoveNTStatus2ToHistory2() {
  auto* entry = new ZRNachtragHistoryEntry;
  entry->m_datum = m_ntstatus2Datum;
  // The text is kept, not the reference, so an entry still shows the key and name of its time when
  // the referenced status is renamed later.
  entry->m_text = GetNTStatus2Text();
  m_history2.AddHead(entry);
  SetModified(1);
}

// The index must lie between 0 and GetAnzHistory() - 1. The reference is good until the entries
// are deleted, which happens on AfterLoad and on assignment to this record.
const ZRNachtragHistoryEntry& ZRLVNachtragItem::GetHistoryEntry(int index) const {
  return *m_history.ElementAt(index);
}

const ZRNachtragHistoryEntry& ZRLVNachtragItem::GetHistory2Entry(int index) const {
  return *m_history2.ElementAt(index);
}

ZRDate ZRLVNachtragItem::GetHistoryDate(int index) const { return GetHistoryEntry(index).m_datum; }
long ZRLVNachtragItem::GetHistoryStatusAt(int index) const { return GetHistoryEntry(index).m_status; }
ZRString ZRLVNachtragItem::GetHistoryStatusStrAt(int index) const {
  return GetStatusText(GetHistoryEntry(index).m_status);
}
ZRCurrencyNumber ZRLVNachtragItem::GetHistoryNachtragSummeAt(int index) const {
  return GetHistoryEntry(index).m_summe;
}

ZRString ZRLVNachtragItem::GetHistoryText(int index) const {
  const ZRNachtragHistoryEntry& e = GetHistoryEntry(index);
  const ZRString amount = e.m_summe.IsEmpty() ? ZRString() : e.m_summe.GetText(2, 2, 0, -1);
  // The separating blanks stay even if a part is empty, so an entry without a date begins with a
  // blank.
  return HistoryDateText(e.m_datum) + " " + GetStatusText(e.m_status) + " " + amount;
}

ZRString ZRLVNachtragItem::GetHistory2Text(int index) const {
  const ZRNachtragHistoryEntry& e = GetHistory2Entry(index);
  return HistoryDateText(e.m_datum) + " " + e.m_text;
}

void ZRLVNachtragItem::BeforeSave() {
  // The pieces are escaped (";" and "\" inside a piece), so every entry keeps
  // its place; a text of plain pieces reads as before.
  ZRSColl<ZRString> pieces;
  // The tag tells ReadHistory that triples of date, status and amount follow. An empty history is
  // stored as the tag alone and reads back as no entries.
  pieces.Add(ZRString("V1.1"));
  for (int i = 0; i < m_history.GetSize(); ++i) {
    const ZRNachtragHistoryEntry& e = *m_history.GetAt(i);
    pieces.Add(HistoryDateText(e.m_datum));
    pieces.Add(ZRString(std::to_string(e.m_status)));
    // The blank holds the place of an empty amount, so each entry has three pieces. Without it the
    // following date would be taken for an amount.
    pieces.Add(e.m_summe.IsEmpty() ? ZRString(" ") : e.m_summe.GetText(2, 2, 0, -1));
  }
  m_historyPtr.SetText(ZRString::JoinEscaped(pieces, ';'));
  // With the second status scheme switched off, AfterLoad does not read this history either.
  // Rewriting it from the empty list would wipe the stored text, so it is left alone.
  if (theConfiguration.WithNTStatusQRD()) {
    pieces.RemoveAll();
    for (int i = 0; i < m_history2.GetSize(); ++i) {
      const ZRNachtragHistoryEntry& e = *m_history2.GetAt(i);
      pieces.Add(HistoryDateText(e.m_datum));
      pieces.Add(e.m_text);
    }
    // This text carries no tag: it is plain pairs of date and text, as ReadHistory2 expects.
    m_ntstatus2HistoryPtr.SetText(pieces.GetSize() ? ZRString::JoinEscaped(pieces, ';') : ZRString());
  }
}

void ZRLVNachtragItem::AfterLoad() {
  // A second load reads the lists anew.
  ClearHistories();
  // The texts must already have been filled, by DoDataExchange or SetStoredHistoryTexts.
  ReadHistory(m_historyPtr.GetText());
  if (theConfiguration.WithNTStatusQRD()) ReadHistory2(m_ntstatus2HistoryPtr.GetText());
}

void ZRLVNachtragItem::SetStoredHistoryTexts(const ZRString& history, const ZRString& history2) {
  m_historyPtr.SetText(history);
  m_ntstatus2HistoryPtr.SetText(history2);
}

// Reads three layouts: untagged pairs of date and status, and triples with an amount under "V1.0"
// or "V1.1". Here m is the number of pieces to use without the tag, and taken counts those used so
// far. Entries are appended, so the list has to be emptied beforehand.
void ZRLVNachtragItem::ReadHistory(const ZRString& text) {
  ZRSColl<ZRString> pieces;
  SplitHistoryText(text, pieces);
  const int n = pieces.GetSize();
  int first = 0;
  int m = n;
  bool triples = false;
  const ZRString tag = n > 0 ? pieces.GetAt(0) : ZRString();
  if (tag == "V1.0") {
    first = 1;
    triples = true;
    m = n - 1;
    if (m % 3 != 0) {
      // Drops the pieces of an unfinished last triple: a tag and 7 pieces give m = 7, 7 % 3 = 1,
      // so m = 6 and two entries are read.
      m -= m % 3;
    } else if (text.GetLength() >= 254 && text.ReverseFind(' ') >= 254) {
      // A text cut at its column's old length: its last triple is not whole.
      m -= 3;
    }
  } else if (tag == "V1.1") {
    first = 1;
    triples = true;
    m = n - 1;
  }
  int taken = 0;
  int at = first;
  // Comparing taken with m keeps a dropped triple from being started, although its pieces are
  // still in the list; the test on at guards the end of the list.
  while (taken < m && at < n) {
    const int start = at;
    auto* entry = new ZRNachtragHistoryEntry;
    bool ok = true;
    try {
      entry->m_datum = HistoryDateOf(pieces.GetAt(at));
    } catch (const std::exception&) {
      // An unreadable date does not end the entry at once: its status and amount are still stepped
      // over, so the next entry starts at its own date.
      ok = false;
    }
    ++at;
    // A list that ends after a date still yields an entry, with status 0 and an empty amount.
    if (at < n) {
      // A piece that is no number gives status 0.
      try {
        ZRNumber status;
        status.FromText(pieces.GetAt(at), ZRNumber::TextNumber);
        entry->m_status = status.IsEmpty() ? 0 : static_cast<long>(status.Long());
      } catch (const std::exception&) {
        entry->m_status = 0;
      }
      ++at;
    }
    if (triples && at < n) {
      const ZRString& piece = pieces.GetAt(at);
      ZRCurrencyNumber amount;
      // A piece that is no amount leaves the amount empty; the entry itself is kept.
      if (!amount.ParseText(piece, ZRNumber::TextNumber)) amount = ZRCurrencyNumber();
      entry->m_summe = amount;
      ++at;
    }
    // Counts the pieces really used, two or three per full entry, whether or not the entry is
    // kept.
    taken += at - start;
    if (ok) {
      m_history.Add(entry);
    } else {
      ReportSkippedHistoryEntry("HISTORY", pieces.GetAt(start));
      // The skipped entry was not added to the list, so nothing else would delete it.
      delete entry;
    }
  }
}

void ZRLVNachtragItem::ReadHistory2(const ZRString& text) {
  ZRSColl<ZRString> pieces;
  SplitHistoryText(text, pieces);
  const int n = pieces.GetSize();
  for (int j = 0; j < n; j += 2) {
    // With three pieces the first two form an entry and the third, a date without a text, is
    // reported.
    if (j + 1 >= n) {
      // The last entry lacks its text: it is left out.
      ReportSkippedHistoryEntry("NTSTATUS2_HISTORIE", pieces.GetAt(j));
      break;
    }
    ZRDate date;
    // The date is read before the entry is created, so a failure leaves nothing to delete. The
    // loop then steps over the text of the bad entry as well and goes on with the next pair.
    try {
      date = HistoryDateOf(pieces.GetAt(j));
    } catch (const std::exception&) {
      ReportSkippedHistoryEntry("NTSTATUS2_HISTORIE", pieces.GetAt(j));
      continue;
    }
    auto* entry = new ZRNachtragHistoryEntry;
    entry->m_datum = date;
    entry->m_text = pieces.GetAt(j + 1);
    m_history2.Add(entry);
  }
}
