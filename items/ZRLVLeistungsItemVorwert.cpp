// Previous-value references of a service item: the referenced position, its
// OZ and origin LV as texts, the source item, the previous-value factor an
// order LV stores, and the reference setter of groups and text positions.

#include <cctype>

#include "items/ZRLVLeistungsItem.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "lv/ZRLV.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosition.h"

namespace {
// How previous values are taken over: the first digit of option 9109.
int VorwertMode(ZRLV* lv) {
  ZRString text;
  // Without LV, option manager or option the answer is 0, the same as for a stored '0'.
  if (!lv || !theOptMgrPtr || !theOptMgrPtr->GetOption(9109, text, lv->GetCategory())) return 0;
  // The cast is needed because isdigit is undefined for negative char values.
  if (text.IsEmpty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return 0;
  return text[0] - '0';
}
}  // namespace

void ZRLVLeistungsItem::SetVorwertOz(const ZRString& oz) {
  // The comparison comes first, so setting the same OZ neither asks for the lock nor marks the
  // item as modified.
  if (oz == m_rareRefs->vwOz || !IsModifyAllowedGroupOrPosition()) return;
  m_rareRefs.Edit().vwOz = oz;
  SetModified(1);
}

// The stored OZ is only the fallback: as long as GetVorwert returns an item, its current OZ is
// returned, whatever SetVorwertOz stored.
ZRString ZRLVLeistungsItem::GetVorwertOz() const {
  // The OZ of the previous value also when it is known by its key only.
  if (ZRLVLeistungsItem* vorwert = GetVorwert()) return vorwert->GetOrdnungsZahl();
  return m_rareRefs->vwOz.Get();
}

void ZRLVLeistungsItem::SetOriginLV(const ZRString& text) {
  if (text == m_rareRefs->vwOriginLV || !IsModifyAllowedGroupOrPosition()) return;
  m_rareRefs.Edit().vwOriginLV = text;
  SetModified(1);
}

ZRString ZRLVLeistungsItem::GetLvBezOfVWLvBezObj(ZRLVPosVWLvBezMapObj* row) { return row ? row->GetLVBez() : ZRString(); }

ZRString ZRLVLeistungsItem::GetVorwertLVBez() {
  // The map record wins. The stored origin text counts only in an LV for which IsAuftragsLV holds;
  // elsewhere the result is empty, and GetOriginLV alone falls back to that text in any LV.
  if (ZRLVPosVWLvBezMapObj* row = m_rareRefs->vwLvMapObj) return GetLvBezOfVWLvBezObj(row);
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV()) return m_rareRefs->vwOriginLV;
  return {};
}

ZRString ZRLVLeistungsItem::GetOriginLV() {
  const ZRString designation = GetVorwertLVBez();
  return designation.IsEmpty() ? m_rareRefs->vwOriginLV.Get() : designation;
}

void ZRLVLeistungsItem::SetVWLvBezObj(ZRLVPosVWLvBezMapObj* row) {
  // Setting null where there is no record would normally be no change. With an id that did not
  // resolve it must still go through, or the id would stay behind.
  const bool unresolvedId = !m_rareRefs->vwLvMapObj && korvel::pid::IsValid(m_rareRefs->vwLvMapRefId);
  if ((row == m_rareRefs->vwLvMapObj && !unresolvedId) || !IsModifyAllowedGroupOrPosition()) return;
  // The record set (or none) replaces an id read that did not resolve.
  RareRefs& refs = m_rareRefs.Edit();
  refs.vwLvMapObj = row;
  refs.vwLvMapRefId = korvel::pid::Null();
  SetModified(1);
}

void ZRLVLeistungsItem::SetOrgLeistItem(ZRLVLeistungsItem* item) {
  // Same rule as in SetVWLvBezObj: passing null clears a source item known only by its key. Text
  // positions are refused as a source.
  const bool byKey = !m_rareRefs->orgLeist && korvel::pid::IsValid(m_rareRefs->orgLeistRefId);
  if ((item == m_rareRefs->orgLeist && !byKey) || (item && item->IsLVItemTextPosition()) ||
      !IsModifyAllowedGroupOrPosition())
    return;
  // The item set (or none) replaces one known by its key only.
  RareRefs& refs = m_rareRefs.Edit();
  refs.orgLeistRefId = korvel::pid::Null();
  refs.orgLeistGone = false;
  HoldOrgLeist(item);
  SetModified(1);
}

// An LV for which IsAuftragsLV holds answers with the stored type, any other with the item's
// current one as a text of one character. The setter writes the stored field in both cases, so its
// value shows only in the first.
ZRString ZRLVLeistungsItem::GetVWFaktLeistTyp() {
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV()) return m_rareRefs->vwFaktLeistTyp;
  return ZRString(1, GetVorwertFaktorLeistungTyp());
}

void ZRLVLeistungsItem::SetVWFaktLeistTyp(const ZRString& type) {
  if (type == m_rareRefs->vwFaktLeistTyp || !IsModifyAllowedGroupOrPosition()) return;
  m_rareRefs.Edit().vwFaktLeistTyp = type;
  SetModified(1);
}

// Chooses between the stored and the current factor by the same rule as GetVWFaktLeistTyp.
ZRNumber ZRLVLeistungsItem::GetVWFaktLeist() {
  ZRLV* lv = GetLv();
  if (lv && lv->IsAuftragsLV()) return m_rareRefs->vwFaktLeist;
  return GetVorwertFaktorLeistung();
}

void ZRLVLeistungsItem::SetVWFaktLeist(const ZRNumber& factor) {
  if (factor == m_rareRefs->vwFaktLeist || !IsModifyAllowedGroupOrPosition()) return;
  m_rareRefs.Edit().vwFaktLeist = factor;
  SetModified(1);
}

bool ZRLVLeistungsItem::SetVorwert(ZRLVPosition* position, int, ZRPtrArray<ZRLV*>* /*lvs*/, bool texts) {
  // The LV array stays the caller's whatever the answer.
  int flagId = 0;
  // Groups and text positions keep their mark under different flag numbers; other items are turned
  // away. Every return of false comes before the first change.
  if (IsLVItemGroup()) flagId = 43;
  else if (IsLVItemTextPosition()) flagId = 52;
  else return false;
  if (position == m_rareRefs->vorwert) return false;
  if (position && !position->IsLVItemPosition()) return false;
  if (!IsModifyAllowedGroupOrPosition()) return false;

  ZRLV* lv = GetLv();
  int mode = 0;
  // The mode stays 0 without LV, in the two SF kinds of LV and for a position with parameters, so
  // the option is read only for the remaining cases.
  if (lv && !lv->IsSFLV() && !lv->IsSFCompLV() && !(position && position->HasParameter())) mode = VorwertMode(lv);

  // Has to run before the pointer changes: when the reference is removed, the borrowed texts are
  // copied from the old previous value, which can no longer be reached afterwards.
  HandleTextReferences(position, texts);

  if (!position) {
    SetOriginLV(ZRString());
    SetVorwertOz(ZRString());
    SetVorwertPtr(nullptr, 1);
    SetFlag(flagId, 'X');
  } else if (mode == 0 || mode == 1) {
    // Modes 0 and 1 both keep the reference and its OZ; they differ only in the flag, ' ' for 0
    // and 'X' for 1.
    SetVorwertPtr(position, 1);
    SetVorwertOz(position->GetOrdnungsZahl());
    SetFlag(flagId, mode == 0 ? ' ' : 'X');
  } else if (mode == 2) {
    // Mode 2 keeps no reference, only what HandleTextReferences did to the texts.
    SetVorwertPtr(nullptr, 1);
    SetVorwertOz(ZRString());
    SetFlag(flagId, 'X');
  }
  SetModified(1);
  return true;
}

// Reads the fields directly and not through the getters, so a text borrowed from the previous
// value is saved as empty and does not turn into an own one on restoring.
ZRLVLeistungsItem::OwnFields ZRLVLeistungsItem::SaveOwnFields() {
  OwnFields f;
  f.kurzText = m_kurzText;
  f.langText = m_langText;
  f.infoText = m_infoText;
  f.bemerkung = m_bemerkung;
  const SupplyTexts& s = GetSupply();
  f.lieferantenNr = s.m_lieferantenNr;
  f.lieferantenName = s.m_lieferantenName;
  f.lieferantenArtNr = s.m_lieferantenArtNr;
  f.dinText = s.m_dinText;
  f.sapWG = s.m_sapWG;
  f.sapMatNr = s.m_sapMatNr;
  f.bukrWerkLgort = s.m_bukrWerkLgort;
  f.eanNr = s.m_eanNr;
  f.abgleich = m_abgleich;
  f.aktDatum = m_aktDatum;
  f.einheit = m_einheitPtr.Get();
  f.vwOz = m_rareRefs->vwOz;
  f.vwOriginLV = m_rareRefs->vwOriginLV;
  return f;
}

// Writes the fields directly: no lock is asked, no text action fires and SetModified is not
// called, so that is left to the caller.
void ZRLVLeistungsItem::RestoreOwnFields(const OwnFields& f) {
  m_kurzText = f.kurzText;
  m_langText = f.langText;
  m_infoText = f.infoText;
  m_bemerkung = f.bemerkung;
  // Without a supply record the saved supply texts are skipped and none is created for them.
  if (m_supply) {
    SupplyTexts& e = EditSupply();
    e.m_lieferantenNr = f.lieferantenNr;
    e.m_lieferantenName = f.lieferantenName;
    e.m_lieferantenArtNr = f.lieferantenArtNr;
    e.m_dinText = f.dinText;
    e.m_sapWG = f.sapWG;
    e.m_sapMatNr = f.sapMatNr;
    e.m_bukrWerkLgort = f.bukrWerkLgort;
    e.m_eanNr = f.eanNr;
  }
  m_abgleich = f.abgleich;
  m_aktDatum = f.aktDatum;
  if (m_einheitPtr.Get() != f.einheit) m_einheitPtr = f.einheit;
  m_rareRefs.Assign(&RareRefs::vwOz, f.vwOz);
  m_rareRefs.Assign(&RareRefs::vwOriginLV, f.vwOriginLV);
}
