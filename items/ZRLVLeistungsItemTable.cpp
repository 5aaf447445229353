// The service item's row of LVLEIST: the exchange of its columns, what
// happens after a row was loaded and before it is stored.

#include <cmath>
#include <cstdio>

#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVLeistRowExchange.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRNumberCodec.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "support/ZRSColl.h"
#include "support/ZRStringUtil.h"

using namespace korvel::lvleist;

namespace {

// The referenced item: the one in memory, or loaded; null when it cannot be had.
ZRLVLeistungsItem* ResolveItem(ZRDatabase* db, const ZRPObjId& id, bool mayLoad) {
  if (!db || !korvel::pid::IsValid(id)) return nullptr;
  try {
    ZRPersistent* p = mayLoad ? db->LoadObject(id, ZRLVLeistungsItem::GetThisClass()) : db->LookUp(id);
    return dynamic_cast<ZRLVLeistungsItem*>(p);
  } catch (const ZRException&) {
    return nullptr;  // a reference that cannot be loaded counts as none
  }
}

// A date member kept packed goes through a date of the row.
void ExchangeDate(RowExchange& row, const char* column, const char* member, ZRPackedDate& date) {
  ZRDate value = date;
  row.Plain(column, member, value);
  if (row.Command() == ZRDataExchange::DX_LOAD) date = value;
}

}  // namespace

// ---------------------------------------------------------------------------

void ZRLVLeistungsItem::DoDataExchange(ZRDataExchange& dx) {
  ZRLVItem::DoDataExchange(dx);
  const unsigned short classId = ZRLVLeistungsItem::ClassId();
  RowExchange row(dx, classId);
  const int cmd = dx.GetCommand();
  // The material, supplier and origin columns go through a scratch part when
  // the item has none; a load keeps it only when a column held a text.
  SupplyTexts scratch;
  SupplyTexts& supply = m_supply ? *m_supply : scratch;
  // The rare references the same way.
  RareRefs refsScratch;
  RareRefs& refs = m_rareRefs.PartOr(refsScratch);

  // 1 PARLSTREF: the parent (kept by the item base).
  {
    ZRPObjId loaded = korvel::pid::Null();
    ZRDbAssoc<ZRLVItem, 1>& parent = ParentRefAssoc();
    ZRLVItem* current = parent.GetDescription() ? parent.Get() : nullptr;
    row.Ref("PARLSTREF", "m_parentRefPtr", current ? IdOf(current, dx) : parent.GetObjId(), loaded);
    if (cmd == ZRDataExchange::DX_LOAD) {
      if (!korvel::pid::Equal(loaded, parent.GetObjId())) parent = static_cast<ZRLVItem*>(nullptr);
      parent.SetObjId(loaded);
      parent.SetDbIdx(GetDbIdx());
    }
  }
  // 2 LVREF: the owning LV; the registered id of a saving owner, else the own key.
  switch (cmd) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(kTable, "LVREF", "m_foreignKey", ZRColType::ObjId, classId);
      break;
    case ZRDataExchange::DX_LOAD: {
      ZRPObjId id = korvel::pid::Null();
      dx.GetData(kTable, "LVREF", id);
      if (!korvel::pid::Equal(id, m_foreignKey.GetObjId())) m_foreignKey = static_cast<ZRBO*>(nullptr);
      m_foreignKey.SetObjId(id);
      m_foreignKey.SetDbIdx(GetDbIdx());
      break;
    }
    case ZRDataExchange::DX_STORE: {
      ZRPObjId id = korvel::pid::Null();
      if (!RegisteredId(dx, "m_foreignKey", id)) {
        ZRBO* owner = m_foreignKey.GetDescription() ? m_foreignKey.Get() : nullptr;
        if (!owner) owner = GetLv(0);
        id = owner ? IdOf(owner, dx) : m_foreignKey.GetObjId();
      }
      dx.SetData(kTable, "LVREF", id);
      m_foreignKey.SetObjId(id);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (dx.GetMemberName() == "m_foreignKey") dx.SetTabCol(kTable, "LVREF", "m_foreignKey", ZRColType::ObjId, classId);
      break;
    default:
      break;
  }
  row.Plain("OZ", "m_OZ", m_OZ);
  row.Plain("VWOZ", "m_vwOz", refs.vwOz);
  row.Plain("VWFAKTLEISTANG", "m_vwFaktLeist", refs.vwFaktLeist);
  row.Plain("VWFAKTLEISTANGTYP", "m_vwFaktLeistTyp", refs.vwFaktLeistTyp);
  // The previous-value designation: the record held (an id made for a new
  // one), else the id read when it did not resolve; resolved after loading.
  {
    ZRPObjId loaded = korvel::pid::Null();
    row.Ref("VWLVBEZREF", "m_vwLvMapObjPtr", refs.vwLvMapObj ? IdOf(refs.vwLvMapObj, dx) : refs.vwLvMapRefId, loaded);
    if (cmd == ZRDataExchange::DX_LOAD) {
      if (refs.vwLvMapObj && !korvel::pid::Equal(refs.vwLvMapObj->GetObjId(), loaded)) refs.vwLvMapObj = nullptr;
      refs.vwLvMapRefId = loaded;
    }
  }
  row.Ref("VWLSTREF", "m_vorwertPtr", refs.vorwert ? IdOf(refs.vorwert, dx) : refs.vorwertRefId, refs.vorwertRefId);
  row.Ref("ORGPOSREF", "m_orgLeistPtr", refs.orgLeist ? IdOf(refs.orgLeist, dx) : refs.orgLeistRefId,
          refs.orgLeistRefId);
  if (cmd == ZRDataExchange::DX_LOAD) {
    // A row read anew: an item held that the row no longer names is let go
    // of, and the keys are looked up again.
    if (refs.vorwert && !korvel::pid::Equal(refs.vorwert->GetObjId(), refs.vorwertRefId)) HoldVorwert(nullptr);
    if (refs.orgLeist && !korvel::pid::Equal(refs.orgLeist->GetObjId(), refs.orgLeistRefId)) HoldOrgLeist(nullptr);
    refs.vorwertGone = refs.orgLeistGone = refs.vorwertTold = false;
  }
  row.Plain("KURZTEXT", "m_kurzTextPtr", m_kurzText);
  if (m_flagsTextIsFlags && cmd == ZRDataExchange::DX_STORE) {
    // The text the flag array stands for; one written otherwise is kept.
    ZRString text(m_flagArray, FlagCount());
    row.Plain("KENNZ", "m_flagsDataExchange", text);
    if (!IsFlagsText(text)) {
      m_flagsDataExchange = std::move(text);
      m_flagsTextIsFlags = false;
    }
  } else {
    if (cmd == ZRDataExchange::DX_LOAD) m_flagsTextIsFlags = false;
    row.Plain("KENNZ", "m_flagsDataExchange", m_flagsDataExchange);
  }
  row.Plain("LANGTEXT", "m_langTextPtr", m_langText);
  row.Plain("INFOTEXT", "m_infoTextPtr", m_infoText);
  row.Plain("FILTINFOTEXT", "m_filtInfoTextPtr", m_filtInfoText);
  row.Plain("SFTEXT", "m_sfBemerkungPtr", m_sfBemerkung);
  // The rare values and the order quantities through their parts (or
  // scratch parts a load keeps only when a column held a value).
  RareValues rareScratch;
  RareValues& rare = m_rare.PartOr(rareScratch);
  row.Encoded("EKTSUMME", "m_ektSummeAngebot", rare.ektSummeAngebot);
  row.Plain("ATF", "m_ATF", m_ATF);
  m_orderQuantities.Exchange([&row](OrderQuantities& q) {
    row.Encoded("REMENGENEU", "m_reMengeNeu", q.reMengeNeu);
    row.Encoded("LEMENGENEU", "m_leMengeNeu", q.leMengeNeu);
    row.Plain("LENUMENGE", "m_leNuMenge", q.leNuMenge);
    row.Plain("REMENGEALT", "m_reMengeAlt", q.reMengeAlt);
    row.Plain("LEMENGEALT", "m_leMengeAlt", q.leMengeAlt);
    row.Encoded("PRODLEMENGENEU", "m_prodLeMengeNeu", q.prodLeMengeNeu);
    row.Plain("PRODLEMENGEALT", "m_prodLeMengeAlt", q.prodLeMengeAlt);
  });
  row.Plain("BEZUGSMENGE", "m_bezugsMenge", rare.bezugsMenge);
  row.Plain("STLB", "m_stLB", supply.m_stLB);
  row.Plain("MATNR", "m_matNr", supply.m_matNr);
  row.Plain("WARENGRP", "m_warenGrp", supply.m_warenGrp);
  row.Plain("BEMERK", "m_bemerkung", m_bemerkung);
  row.Plain("MATBEZ", "m_matBezeichnung", supply.m_matBezeichnung);
  row.Plain("MATNRALT", "m_matNralt", supply.m_matNralt);
  row.Plain("INTNUMMER", "m_internNummer", m_internNummer);
  // The construction-kind references: their ids one after another in one column.
  {
    std::vector<ZRPObjId> ids;
    if (cmd == ZRDataExchange::DX_STORE) {
      const Lists& lists = m_lists.Get();
      ids.reserve(lists.bauartIds.size());
      for (int i = 0; i < lists.bauartArr.GetSize(); ++i) {
        ZRPMSItem* kind = lists.bauartArr.GetAt(i);
        ids.push_back(kind ? IdOf(kind, dx) : lists.bauartIds[static_cast<std::size_t>(i)]);
      }
    }
    ZRMultipleAssocFieldBase::HandleAssocDataExchange(dx, kTable, "BAUARTREF", ids, "m_bauartArr", this, classId, 0,
                                                      1, ZRPMSItem::ClassId());
    if (cmd == ZRDataExchange::DX_LOAD && (!ids.empty() || m_lists.Exists())) {
      // Resolved after loading.
      Lists& lists = m_lists.Edit();
      lists.bauartArr.RemoveAll();
      for (std::size_t i = 0; i < ids.size(); ++i) lists.bauartArr.Add(nullptr);
      lists.bauartIds = std::move(ids);
    }
  }
  row.Plain("STATUS", "m_statusStr", m_statusStr);
  row.Plain("BEARBEITER", "m_bearbeiter", m_bearbeiter);
  ExchangeDate(row, "BEARBDAT1", "m_aenderung", m_aenderung);
  row.Plain("SRCPRJBEZ", "m_sourcePrjBez", supply.m_sourcePrjBez);
  row.Plain("SRCMENGE", "m_sourceMenge", rare.sourceMenge);
  ExchangeDate(row, "SRCDATE", "m_sourceDate", m_sourceDate);
  row.Plain("SRCREGION", "m_sourceRegion", supply.m_sourceRegion);
  {
    ZRPObjId loaded = korvel::pid::Null();
    // Without the reference the stored unit is none; a load makes it only
    // for a row that names one.
    ZRDbAssoc<ZRUnit>* source = m_sourceEinheit.get();
    ZRUnit* unit = source && source->GetDescription() ? source->Get() : nullptr;
    const ZRPObjId stored = unit ? IdOf(unit, dx) : source ? source->GetObjId() : korvel::pid::Null();
    row.Ref("SCREINH", "m_sourceEinheitPtr", stored, loaded);
    if (cmd == ZRDataExchange::DX_LOAD && (source || !korvel::pid::IsNull(loaded))) {
      if (!source) {
        m_sourceEinheit = std::make_unique<ZRDbAssoc<ZRUnit>>(this);
        source = m_sourceEinheit.get();
      }
      if (!korvel::pid::Equal(loaded, source->GetObjId())) *source = static_cast<ZRUnit*>(nullptr);
      source->SetObjId(loaded);
      source->SetDbIdx(GetDbIdx());
    }
  }
  row.Plain("LIEFNR", "m_lieferantenNr", supply.m_lieferantenNr);
  row.Plain("LIEFNAME", "m_lieferantenName", supply.m_lieferantenName);
  row.Plain("LIEFARTNR", "m_lieferantenArtNr", supply.m_lieferantenArtNr);
  row.Plain("DINTEXT", "m_dinText", supply.m_dinText);
  row.Plain("SAPWG", "m_sapWG", supply.m_sapWG);
  row.Plain("SAPMATNR", "m_sapMatNr", supply.m_sapMatNr);
  row.Plain("BUKRWERKLGORT", "m_bukrWerkLgort", supply.m_bukrWerkLgort);
  row.Plain("EANNR", "m_eanNr", supply.m_eanNr);
  row.Plain("ABGLEICH", "m_abgleich", m_abgleich);
  ExchangeDate(row, "AKTDATUM", "m_aktDatum", m_aktDatum);
  {
    ZRPObjId loaded = korvel::pid::Null();
    row.Ref("TSITEMREF", "m_tsItemPtr", refs.tsItem ? IdOf(refs.tsItem, dx) : refs.tsItemRefId, loaded);
    if (cmd == ZRDataExchange::DX_LOAD) {
      refs.tsItem = nullptr;  // resolved after loading
      refs.tsItemRefId = loaded;
    }
  }
  row.Plain("DIFFPUNR", "m_diffPUNR", m_diffPUNR);
  row.Plain("ORGVWLV", "m_vwOriginLV", refs.vwOriginLV);
  row.Plain("FREESTR", "m_freeString", m_freeString);
  row.Encoded("FREENUM", "m_freeNumber", rare.freeNumber);
  row.Encoded("FREENUMTRW", "m_freeNumberTRW", rare.freeNumberTRW);
  if (&supply == &scratch && !scratch.IsEmpty()) m_supply = std::make_unique<SupplyTexts>(std::move(scratch));
  m_rare.KeepIfUsed(rareScratch);
  m_rareRefs.KeepIfUsed(refsScratch);
}

void ZRLVLeistungsItem::ExchangeConfirmedQuantities(ZRDataExchange& dx) {
  RowExchange row(dx, ClassId());
  m_orderQuantities.Exchange([&row](OrderQuantities& q) {
    row.Plain("CONFMENGENEU", "m_confirmMengeNeu", q.confirmMengeNeu);
    row.Plain("CONFMENGEALT", "m_confirmMengeAlt", q.confirmMengeAlt);
    row.Plain("DIFEPEKT", "m_diffEPEKT", q.diffEPEKT);
    row.Plain("DIFLVMREM", "m_diffLVMengeREMenge", q.diffLVMengeREMenge);
  });
}

bool ZRLVLeistungsItem::OrderQuantities::IsNew() const {
  return korvel::sparse::AllNew(reMengeNeu, leMengeNeu, leNuMenge, reMengeAlt, leMengeAlt, diffEPEKT,
                                diffLVMengeREMenge, confirmMengeNeu, confirmMengeAlt, prodLeMengeNeu, prodLeMengeAlt);
}

bool ZRLVLeistungsItem::RareValues::IsNew() const {
  return korvel::sparse::AllNew(ektSummeAngebot, importAAF, sourceMenge, bezugsMenge, freeNumber, freeNumberTRW);
}

namespace {
template <class T>
T* ResolveObject(ZRDatabase* db, const ZRPObjId& id);
}  // namespace

void ZRLVLeistungsItem::AfterLoad() {
  ZRLVItem::AfterLoad();
  // 1. Flags from KENNZ: plain (one character per flag) or separated
  //    ("N|G|A|": every second character, at most length / 2 of them).
  //    Loading does not validate: the characters are taken as stored.
  KeepFlagsText();
  if (m_flagArray && FlagCount() > 0) {
    const ZRString& k = m_flagsDataExchange;
    const int length = k.GetLength();
    const bool separated = length > 1 && k[1] == '|';
    const int count = separated ? length / 2 : length;
    for (int i = 0; i < count && i < FlagCount(); ++i) {
      const char c = k[static_cast<size_t>(separated ? 2 * i : i)];
      if (c == '\0') break;
      m_flagArray[i] = c;
    }
  }
  ShareFlagsTextWithFlags();
  // 2. BIM objects from the free string (with the profile switch on).
  DeSerializeBIMObjects(m_freeString, true);
  // 3. Status list from STATUS: tab-separated decimal integers.
  if (m_lists.Exists()) m_lists.Edit().statusList.RemoveAll();
  ZRSColl<ZRString> parts;
  ZRString::Split(m_statusStr, parts, "\t");
  for (int i = 0; i < parts.GetSize(); ++i) {
    const std::int64_t v = ParseInt64(parts.GetAt(i));
    // Values beyond int are held at its limits rather than wrapped.
    const int n = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
    m_lists.Edit().statusList.Add(n);
  }
  // 4. In an LV: one status per expansion stage, and the references that no
  //    longer resolve are dropped. A row loaded with the tree is not linked
  //    yet: its LV is the one its foreign key names.
  ZRDatabase* db = GetDatabase();
  ZRLV* lv = GetLv(0);
  if (!lv && db && korvel::pid::IsValid(m_foreignKey.GetObjId()))
    lv = dynamic_cast<ZRLV*>(db->LookUp(m_foreignKey.GetObjId()));
  if (lv) {
    if (ZRLVGrunddaten* gd = lv->GetLVGrunddaten()) {
      const int stages = gd->GetNumAusbaustufen();
      while (m_lists->statusList.GetSize() < stages) m_lists.Edit().statusList.Add(0);
    }
  }
  ResolveReferencesAfterLoad(lv || korvel::pid::IsValid(m_foreignKey.GetObjId()));
  // References: the previous value is linked now when it is in memory, else
  // on first use; the origin item is loaded now.
  if (!m_rareRefs.Exists()) return;
  RareRefs& refs = m_rareRefs.Edit();
  if (!refs.vorwert) {
    ZRLVLeistungsItem* vorwert = ResolveItem(db, refs.vorwertRefId, false);
    if (vorwert != this) HoldVorwert(vorwert);
  }
  // The designation record is one of the order LV's (the same object its
  // aggregate holds); a row that is gone leaves the id to be written back.
  if (!refs.vwLvMapObj && korvel::pid::IsValid(refs.vwLvMapRefId))
    refs.vwLvMapObj = ResolveObject<ZRLVPosVWLvBezMapObj>(db, refs.vwLvMapRefId);
  if (!refs.orgLeist) {
    ZRLVLeistungsItem* org = ResolveItem(db, refs.orgLeistRefId, true);
    if (org != this) HoldOrgLeist(org);
  }
}

namespace {

// The object of the class under the id: the one in memory, or loaded; null
// when it cannot be had (no row, another class, an unreadable row).
template <class T>
T* ResolveObject(ZRDatabase* db, const ZRPObjId& id) {
  if (!db || !korvel::pid::IsValid(id)) return nullptr;
  try {
    return dynamic_cast<T*>(db->LoadObject(id, T::GetThisClass()));
  } catch (const ZRException&) {
    return nullptr;
  }
}

}  // namespace

void ZRLVLeistungsItem::ResolveReferencesAfterLoad(bool inLv) {
  ZRDatabase* db = GetDatabase();
  // Last to first, so that dropping keeps the indexes still to come.
  if (m_lists->bauartArr.GetSize() > 0) {
    Lists& lists = m_lists.Edit();
    for (int i = lists.bauartArr.GetSize() - 1; i >= 0; --i) {
      const auto at = static_cast<std::size_t>(i);
      if (lists.bauartArr.GetAt(i)) continue;
      if (ZRPMSItem* kind = ResolveObject<ZRPMSItem>(db, lists.bauartIds[at])) {
        lists.bauartArr.SetAt(i, kind);
        lists.bauartIds[at] = korvel::pid::Null();
      } else if (inLv) {
        lists.bauartArr.RemoveAt(i);
        lists.bauartIds.erase(lists.bauartIds.begin() + i);
      }
    }
  }
  if (!m_rareRefs->tsItem && korvel::pid::IsValid(m_rareRefs->tsItemRefId)) {
    RareRefs& refs = m_rareRefs.Edit();
    refs.tsItem = ResolveObject<ZRTimeScheduleItem>(db, refs.tsItemRefId);
    if (refs.tsItem || inLv) refs.tsItemRefId = korvel::pid::Null();
  }
}

ZRLVLeistungsItem* ZRLVLeistungsItem::GetVorwert() const {
  if (!m_rareRefs.Exists()) return nullptr;
  const RareRefs& refs = m_rareRefs.Get();
  auto* self = const_cast<ZRLVLeistungsItem*>(this);
  if (!refs.vorwert && korvel::pid::IsValid(refs.vorwertRefId) && !refs.vorwertGone) {
    ZRDatabase* db = GetDatabase();
    // The previous-value LVs of this item's LV are read first: a position
    // of one read again (or closed and opened anew) is found in its tree,
    // with its LV, rather than as a row of its own.
    if (ZRLV* lv = GetLv(0); lv && db && !db->LookUp(refs.vorwertRefId)) {
      ZRPtrArray<ZRLV*> vorwerte;
      lv->GetVorwertArray(lv, vorwerte, 1);
      for (int i = 0; i < vorwerte.GetSize(); ++i)
        if (ZRLV* vw = vorwerte.GetAt(i); vw && vw != lv) vw->GetLVItemTree();
    }
    ZRLVLeistungsItem* item = ResolveItem(db, refs.vorwertRefId, true);
    // An item is never its own previous value; a reference that cannot be
    // loaded counts as none (the id stays for the next save).
    if (item && item != this) {
      self->HoldVorwert(item);
      self->VorwertFoundAgain();
    } else if (db) {
      self->m_rareRefs.Edit().vorwertGone = true;
    }
  }
  ZRLVLeistungsItem* held = m_rareRefs->vorwert;
  // A position deleted from its LV (held there until the LV is saved) is
  // none either; its key stays.
  if (held && held->IsDeleted()) return nullptr;
  if (!held && m_rareRefs->vorwertGone) TellVorwertGone();
  return held;
}

void ZRLVLeistungsItem::TellVorwertGone() const {
  if (m_rareRefs->vorwertTold) return;
  auto* self = const_cast<ZRLVLeistungsItem*>(this);
  self->m_rareRefs.Edit().vorwertTold = true;
  ZRLV* lv = GetLv(0);
  korvel::codec::ReportUnresolvedReference(
      "LVLEIST", GetObjId(), "VWLSTREF", m_rareRefs->vorwertRefId,
      (lv ? "LV " + lv->GetName() + ", " : ZRString()) + "position " + m_OZ,
      "the position is calculated without its previous value");
}

ZRLVLeistungsItem* ZRLVLeistungsItem::GetOrgLeistItem() const {
  if (!m_rareRefs.Exists()) return nullptr;
  const RareRefs& refs = m_rareRefs.Get();
  if (!refs.orgLeist && korvel::pid::IsValid(refs.orgLeistRefId) && !refs.orgLeistGone) {
    auto* self = const_cast<ZRLVLeistungsItem*>(this);
    ZRDatabase* db = GetDatabase();
    ZRLVLeistungsItem* item = ResolveItem(db, refs.orgLeistRefId, true);
    if (item && item != this) self->HoldOrgLeist(item);
    else if (db) self->m_rareRefs.Edit().orgLeistGone = true;
  }
  ZRLVLeistungsItem* held = m_rareRefs->orgLeist;
  return held && !held->IsDeleted() ? held : nullptr;
}

void ZRLVLeistungsItem::BeforeSave() {
  ZRLVItem::BeforeSave();
  SerializeBIMObjects();
  if (IsModified()) {
    m_aenderung = ZRDate(ZRDate::SPECIAL_TODAY);
    m_bearbeiter = theAppPtr ? theAppPtr->GetUserName() : ZRString();
  }
  // The flags of a modified item, and of one never stored (whose flags may
  // have been set without a mark), in plain form.
  if ((IsModified() || !IsStored()) && m_flagArray) {
    m_flagsDataExchange.Empty();
    m_flagsTextIsFlags = true;
  }
  if (const ZRSColl<int>& list = m_lists->statusList; list.GetSize() > 0) {
    ZRSColl<ZRString> parts;
    for (int i = 0; i < list.GetSize(); ++i) {
      ZRString s;
      s.Format("%d", list.GetAt(i));
      parts.Add(s);
    }
    m_statusStr = ZRString::JoinEscaped(parts, '\t');
  }
  // A reference dropped since loading is stored as none.
  if (!m_rareRefs->vorwert && !korvel::pid::IsNull(m_rareRefs->vorwertRefId) && IsModified()) {
    // (kept: GetVorwert may still resolve it; an explicit drop clears the id)
  }
}

// ---------------------------------------------------------------------------
// further columns of the kinds

void ZRLVLeistungsItem::ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member,
                                              ZRNumber& v) {
  RowExchange(dx, ZRLVLeistungsItem::ClassId()).Plain(column, member, v);
}
void ZRLVLeistungsItem::ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member,
                                              ZRString& v) {
  RowExchange(dx, ZRLVLeistungsItem::ClassId()).Plain(column, member, v);
}
void ZRLVLeistungsItem::ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member,
                                              ZRFormulaNumber& v) {
  RowExchange(dx, ZRLVLeistungsItem::ClassId()).Encoded(column, member, v);
}
void ZRLVLeistungsItem::ExchangeLvLeistColumn(ZRDataExchange& dx, const char* column, const char* member,
                                              ZRFormulaCurrencyNumber& v) {
  RowExchange(dx, ZRLVLeistungsItem::ClassId()).Encoded(column, member, v);
}
