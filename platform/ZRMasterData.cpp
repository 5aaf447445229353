/*
 * Keeps the project's master-data records and moves them between memory and the database. Setters
 * compare first, so setting an equal value does not mark a record modified; many cost type setters
 * also ask whether the change is allowed. A record's DoDataExchange runs the base class first and
 * then names its own table and columns. When a deleted record is saved, the database is searched
 * for rows that still refer to it, and a hit ends the save with an exception. The manager reads
 * and writes number settings and loads the records of a class together with those of its derived
 * classes.
 */
#include "platform/ZRMasterData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/ZRDatabase.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRSchema.h"
#include "support/ZRNumberGuard.h"

// ZRFirmenAdresse names ZRStammdatum as its base here because ZRAdressBase, which lies between
// them, declares no runtime class of its own.
ZR_IMPLEMENT_ABSTRACT(ZRStammdatum, ZRPrjItem, 60010)
ZR_IMPLEMENT_DYNCREATE(ZRUnit, ZRStammdatum, 60011)
ZR_IMPLEMENT_DYNCREATE(ZRKostenart, ZRStammdatum, 60013)
ZR_IMPLEMENT_DYNCREATE(ZRStundenart, ZRKostenart, 60014)
ZR_IMPLEMENT_DYNCREATE(ZRPMSItem, ZRStammdatum, 60015)
ZR_IMPLEMENT_DYNCREATE(ZRCurrency, ZRStammdatum, 60016)
ZR_IMPLEMENT_DYNCREATE(ZRIncoTerm, ZRStammdatum, 60017)
ZR_IMPLEMENT_DYNCREATE(ZRAnspruchsart, ZRStammdatum, 60061)
ZR_IMPLEMENT_DYNCREATE(ZRNachtragsstatusAG, ZRStammdatum, 60062)
ZR_IMPLEMENT_DYNCREATE(ZRNTStatusQRD, ZRStammdatum, 60063)
ZR_IMPLEMENT_DYNCREATE(ZRFirmenAdresse, ZRStammdatum, 60064)
ZR_IMPLEMENT_DYNCREATE(ZRGewerk, ZRStammdatum, 60065)

void ZRStammdatum::SetKey(const ZRString& key) {
  if (key == m_key) return;
  m_key = key;
  SetModified(1);
}

void ZRStammdatum::SetBezeichnung(const ZRString& text) {
  if (text == m_bezeichnung) return;
  m_bezeichnung = text;
  SetModified(1);
}

// The search runs only for a stored record marked as deleted. A null KindOfRecord skips it, which
// is how ZRKostenart gets past this check to run its own; without a database there is nothing to
// search.
void ZRStammdatum::BeforeSave() {
  ZRPrjItem::BeforeSave();
  const char* kind = KindOfRecord();
  if (!kind || !IsDeleted() || !IsStored()) return;
  ZRDatabase* db = GetDatabase();
  if (!db) return;
  std::string table, column;
  ZRPObjId row{};
  if (!db->FindReferrer(this, {}, table, column, row)) return;
  throw ZRDbException("Delete", std::string("the ") + kind + " " + std::string(GetKey()) +
                                    " cannot be deleted: row " + korvel::pid::Hex(row) + " of table " + table +
                                    " uses it (column " + column + ")");
}

// The caller passes its own table and class id because each concrete class keeps these two columns
// in its own table.
void ZRStammdatum::ExchangeKeyAndText(ZRDataExchange& dx, const char* table, unsigned short classId) {
  dx.Exchange(table, "KEY", "m_key", m_key, classId);
  dx.Exchange(table, "BEZ", "m_bezeichnung", m_bezeichnung, classId);
}

ZRUnit::ZRUnit(const ZRString& unit, const ZRString& name, short dbIdx) : m_unit(unit) {
  SetKey(name);
  // SetKey has just marked the record modified, so the mark is taken back here.
  SetStateBits(ZRP_MODIFIED, false);  // a new record is written by its first save anyway
  if (dbIdx >= 0) SetDbIdx(dbIdx);
}

void ZRUnit::SetUnit(const ZRString& unit) {
  if (unit == m_unit) return;
  m_unit = unit;
  SetModified(1);
}

void ZRUnit::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ZRUNIT", m_classId);
  dx.Exchange("ZRUNIT", "EINHEIT", "m_unit", m_unit, m_classId);
}

void ZRCurrency::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ZRCURRENCY", m_classId);
}

void ZRPMSItem::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "PMSITEM", m_classId);
}

void ZRIncoTerm::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ZRINCOTERM", m_classId);
}

void ZRAnspruchsart::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "ANSPRUCHSART", m_classId);
}

void ZRNachtragsstatusAG::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "NACHTRAGSSTATUSAG", m_classId);
}

void ZRNTStatusQRD::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "NTSTATUSQRD", m_classId);
}

// ---- cost types ------------------------------------------------------------------------

namespace {

// A cost type the session may not change (locked by another session) stays
// as it is: the setter answers 0.
template <class T>
int SetIfChangedMasterData(ZRKostenart& k, T& member, const T& value) {
  // An equal value counts as accepted before permission is asked, so setting the present value
  // answers 1 even when the cost type is locked elsewhere. Permission has to come before the
  // assignment, so that a refusal leaves the member and the modified mark untouched.
  if (member == value) return 1;
  if (!k.IsModifyAllowed(1)) return 0;
  member = value;
  k.SetModified(1);
  return 1;
}

}  // namespace

std::uint32_t ZRKostenart::NextCreationNumber() {
  // Counted in 64 bits so the count itself never wraps; 0 stays "no cost type".
  static std::atomic<std::uint64_t> s_created{0};
  // fetch_add gives the count before the increment, so the first cost type gets 0 + 1 = 1. Relaxed
  // order is enough: the increment is atomic, so no two threads see the same count, and no other
  // data depends on it.
  const std::uint64_t n = s_created.fetch_add(1, std::memory_order_relaxed) + 1;
  // The limit is 2^24 - 1 = 16777215. The cost type that reaches it already sets the flag,
  // although it is the first to hold that number, because every later one is cut down to the same
  // value.
  if (n >= kMaxCreationNumber) s_numbersShared.store(true, std::memory_order_relaxed);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, kMaxCreationNumber));
}

ZRKostenart::ZRKostenart() {
  m_parent.SetOwner(this);
  m_einh.SetOwner(this);
}

// m_creationNumber is missing from this list, so its default initializer draws a new number for
// the copy. Any other member added to the class has to be added here and in operator=, or copies
// and Dup lose its value.
ZRKostenart::ZRKostenart(const ZRKostenart& other)
    : ZRStammdatum(other),
      m_einheit(other.m_einheit),
      m_art(other.m_art),
      m_parent(other.m_parent),
      m_einh(other.m_einh),
      m_kosten(other.m_kosten),
      m_kfl(other.m_kfl),
      m_zuschlag(other.m_zuschlag),
      m_orgZuschlag(other.m_orgZuschlag),
      m_ursBedarfsart(other.m_ursBedarfsart),
      m_gmkProz(other.m_gmkProz),
      m_gkProz(other.m_gkProz),
      m_wagProz(other.m_wagProz),
      m_ergProz(other.m_ergProz),
      m_wertFix(other.m_wertFix),
      m_curCTypeIndex(other.m_curCTypeIndex),
      m_kurzBez(other.m_kurzBez),
      m_notiz(other.m_notiz),
      m_matNr(other.m_matNr),
      m_mittellohn(other.m_mittellohn),
      m_nf(other.m_nf),
      m_tstamp(other.m_tstamp) {
  // The associations belong to the copy, so their owner is set to this object after their values
  // have been taken from the other one.
  m_parent.SetOwner(this);
  m_einh.SetOwner(this);
}

// The target keeps its creation number, so its place in tables sorted by that number stays valid.
// The average wage is taken over as a bare pointer, shared with the source.
ZRKostenart& ZRKostenart::operator=(const ZRKostenart& other) {
  if (this == &other) return *this;
  ZRStammdatum::operator=(other);
  m_einheit = other.m_einheit;
  m_art = other.m_art;
  m_parent = other.m_parent;
  m_einh = other.m_einh;
  m_kosten = other.m_kosten;
  m_kfl = other.m_kfl;
  m_zuschlag = other.m_zuschlag;
  m_orgZuschlag = other.m_orgZuschlag;
  m_ursBedarfsart = other.m_ursBedarfsart;
  m_gmkProz = other.m_gmkProz;
  m_gkProz = other.m_gkProz;
  m_wagProz = other.m_wagProz;
  m_ergProz = other.m_ergProz;
  m_wertFix = other.m_wertFix;
  m_curCTypeIndex = other.m_curCTypeIndex;
  m_kurzBez = other.m_kurzBez;
  m_notiz = other.m_notiz;
  m_matNr = other.m_matNr;
  m_mittellohn = other.m_mittellohn;
  m_nf = other.m_nf;
  m_tstamp = other.m_tstamp;
  m_parent.SetOwner(this);
  m_einh.SetOwner(this);
  return *this;
}

// The average wage link, the award factor m_nf and the creation number have no column here, so
// this method neither loads nor stores them.
void ZRKostenart::DoDataExchange(ZRDataExchange& dx) {
  using korvel::codec::ExchangeEncoded;
  constexpr const char* t = "ZRKOSTENART";
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, t, m_classId);
  dx.Exchange(t, "EINHEIT", "m_einheit", m_einheit, m_classId);
  dx.Exchange(t, "ART", "m_art", m_art, m_classId);
  m_parent.HandleKeytabThis(dx, t, "PARENTREF", "ZRKostenart", "m_parent", nullptr, this, m_classId);
  m_einh.HandleKeytabThis(dx, t, "EINHREF", "ZRUnit", "m_einh", nullptr, this, m_classId);
  // Formula and currency values pass through the codec's ExchangeEncoded; the plain ZRNumber
  // percentages further down use Exchange directly.
  ExchangeEncoded(dx, t, "KOSTEN", "m_kosten", m_kosten, m_classId);
  ExchangeEncoded(dx, t, "KFL", "m_kfl", m_kfl, m_classId);
  ExchangeEncoded(dx, t, "ZUSCHLAG", "m_zuschlag", m_zuschlag, m_classId);
  dx.Exchange(t, "ORGZUSCHLAG", "m_orgZuschlag", m_orgZuschlag, m_classId);
  dx.Exchange(t, "URSBEDARFSART", "m_ursBedarfsart", m_ursBedarfsart, m_classId);
  dx.Exchange(t, "GMKPROZ", "m_gmkProz", m_gmkProz, m_classId);
  dx.Exchange(t, "GKPROZ", "m_gkProz", m_gkProz, m_classId);
  dx.Exchange(t, "WAGPROZ", "m_wagProz", m_wagProz, m_classId);
  dx.Exchange(t, "ERGPROZ", "m_ergProz", m_ergProz, m_classId);
  ExchangeEncoded(dx, t, "WERTFIX", "m_wertFix", m_wertFix, m_classId);
  dx.Exchange(t, "CTYPEIDX", "m_curCTypeIndex", m_curCTypeIndex, m_classId);
  dx.Exchange(t, "KURZBEZ", "m_kurzBez", m_kurzBez, m_classId);
  dx.Exchange(t, "NOTIZ", "m_notiz", m_notiz, m_classId);
  dx.Exchange(t, "MATNR", "m_matNr", m_matNr, m_classId);
  dx.Exchange(t, "TSTAMP", "m_tstamp", m_tstamp, m_classId);
}

// The base call makes no search of its own, since KindOfRecord is null for cost types. After it
// the method splits: a live cost type may get a new stamp, a deleted one is searched for referrers
// and keeps its stamp.
void ZRKostenart::BeforeSave() {
  ZRStammdatum::BeforeSave();
  if (!IsDeleted()) {
    // Only a change that is written moves the stamp; an unchanged cost type
    // keeps the one it was read with.
    if (IsModified() || !IsStored()) m_tstamp = ZRTimestamp(ZRTimestamp::SPECIAL_NOW);
    return;
  }
  ZRDatabase* db = GetDatabase();
  if (!db) return;
  // Its own table (sub types name their main type) and the structures that
  // list or file it are its own keeping; any other row that names it (a
  // line, a recipe's entry) uses it.
  std::string table, column;
  ZRPObjId row{};
  // The listed tables are left out of the search, so a main type can be deleted while sub types
  // still name it. A new table that merely files cost types would have to join this list, or its
  // rows would block the deletion.
  if (!db->FindReferrer(this, {"ZRKOSTENART", "KOSTSTRUKTKA", "STDSTRUKTSA"}, table, column, row)) return;
  throw ZRDbException("Delete", "the cost type " + std::string(GetKas()) + " cannot be deleted: row " +
                                    korvel::pid::Hex(row) + " of table " + table + " uses it (column " + column +
                                    ")");
}

void ZRKostenart::SetEinheit(const ZRString& unit) { SetIfChangedMasterData(*this, m_einheit, unit); }
void ZRKostenart::SetArt(int art) { SetIfChangedMasterData(*this, m_art, art); }

void ZRKostenart::SetParentKostenart(ZRKostenart* parent) {
  // Naming the cost type as its own parent is ignored without notice, and so is the parent it
  // already has.
  if (parent == this || GetParentKostenart() == parent) return;
  m_parent = parent;
  SetModified(1);
}

// Works on object ids, so GetParentKostenart can ask it before it fetches the parent object. The
// validity test comes first because an unset parent must not count as a match with a cost type
// that has no valid id yet.
bool ZRKostenart::NamesItselfAsParent() const {
  const ZRPObjId& parent = m_parent.GetObjId();
  return korvel::pid::IsValid(parent) && korvel::pid::Equal(parent, GetObjId());
}

void ZRKostenart::SetURSBedarfsart(const ZRNumber& v) { SetIfChangedMasterData(*this, m_ursBedarfsart, v); }

// A cost type whose row names itself as parent also counts as a main type, because
// GetParentKostenart answers null for it.
int ZRKostenart::IsHauptkostenart() { return GetParentKostenart() == nullptr ? 1 : 0; }

// Converts the stored rate itself, not the result of the virtual GetKosten, so a class that
// overrides GetKosten must override this as well if the two are to agree.
ZRCurrencyNumber ZRKostenart::GetKostenKAW() const { return theCurrencyConversionManager.ConvertToKAW(m_kosten); }

ZRUnit* ZRKostenart::GetEinh() { return m_einh.Get(); }

void ZRKostenart::SetEinh(ZRUnit* unit) {
  if (m_einh.Get() == unit) return;
  m_einh = unit;
  SetModified(1);
}

void ZRKostenart::SetKurzBez(const ZRString& text) { SetIfChangedMasterData(*this, m_kurzBez, text); }
void ZRKostenart::SetNotiz(const ZRString& text) { SetIfChangedMasterData(*this, m_notiz, text); }
void ZRKostenart::SetMatNr(const ZRString& text) { SetIfChangedMasterData(*this, m_matNr, text); }

int ZRKostenart::SetKosten(const ZRFormulaCurrencyNumber& rate) {
  // The check comes before the comparison and the permission request, so it also runs for a rate
  // equal to the present one. The other setters with RequireCalculable keep the same order.
  korvel::RequireCalculable(rate.GetValue(), "cost type rate", "ZRKostenart", "SetKosten");
  return SetIfChangedMasterData(*this, m_kosten, rate);
}
int ZRKostenart::SetKFL(const ZRFormulaNumber& kfl) {
  korvel::RequireCalculable(kfl, "cost type factor", "ZRKostenart", "SetKFL");
  return SetIfChangedMasterData(*this, m_kfl, kfl);
}
int ZRKostenart::SetFaktor(int faktor) {
  // Only the factor bit changes: kind 0x1 becomes 0x11 with a non-zero argument, and 0x11 goes
  // back to 0x1 with 0. If the bit already stands as wanted, the value is equal and the answer is
  // 1 without a permission request.
  return SetIfChangedMasterData(*this, m_art, faktor ? (m_art | KIND_FAKTOR) : (m_art & ~KIND_FAKTOR));
}
int ZRKostenart::SetGKProz(const ZRNumber& v) { return SetIfChangedMasterData(*this, m_gkProz, v); }
int ZRKostenart::SetGMKProz(const ZRNumber& v) { return SetIfChangedMasterData(*this, m_gmkProz, v); }
int ZRKostenart::SetWagProz(const ZRNumber& v) { return SetIfChangedMasterData(*this, m_wagProz, v); }
int ZRKostenart::SetErgProz(const ZRNumber& v) { return SetIfChangedMasterData(*this, m_ergProz, v); }
int ZRKostenart::SetOrgZuschlag(const ZRNumber& v) {
  korvel::RequireCalculable(v, "cost type surcharge", "ZRKostenart", "SetOrgZuschlag");
  return SetIfChangedMasterData(*this, m_orgZuschlag, v);
}
int ZRKostenart::SetZuschlag(const ZRFormulaNumber& v) {
  korvel::RequireCalculable(v, "cost type surcharge", "ZRKostenart", "SetZuschlag");
  return SetIfChangedMasterData(*this, m_zuschlag, v);
}
int ZRKostenart::SetWertFix(const ZRCurrencyNumber& v) {
  korvel::RequireCalculable(v.GetValue(), "cost type fixed value", "ZRKostenart", "SetWertFix");
  return SetIfChangedMasterData(*this, m_wertFix, v);
}
int ZRKostenart::SetCurCTypeIndex(short index) { return SetIfChangedMasterData(*this, m_curCTypeIndex, index); }

namespace {

// One table for the whole process, built on first use and shared by all cost types. The first text
// of a pair is the code, the second the description.
std::map<short, std::pair<ZRString, ZRString>>& CostCategoryTexts() {
  static std::map<short, std::pair<ZRString, ZRString>> texts;
  return texts;
}

}  // namespace

ZRString ZRKostenart::GetCTypeString(short index) const {
  // find is used instead of the index operator, which would add an empty entry for every unknown
  // index asked for.
  const auto it = CostCategoryTexts().find(index);
  return it == CostCategoryTexts().end() ? ZRString() : it->second.first;
}

ZRString ZRKostenart::GetCTypeDescription(short index) const {
  const auto it = CostCategoryTexts().find(index);
  return it == CostCategoryTexts().end() ? ZRString() : it->second.second;
}

void ZRKostenart::SetCTypeTexts(short index, const ZRString& code, const ZRString& description) {
  // Naming an index again replaces both of its texts.
  CostCategoryTexts()[index] = {code, description};
}

void ZRKostenart::ClearCTypeTexts() { CostCategoryTexts().clear(); }
// Linking the present average wage again needs no permission. A change does not mark the cost type
// modified, since the link is not exchanged with the database. The caller must keep the object
// alive while any cost type, copies included, points to it.
int ZRKostenart::SetMittellohnPtr(ZRML* ml) {
  if (ml != m_mittellohn && !IsModifyAllowed(1)) return 0;
  m_mittellohn = ml;
  return 1;
}

// Hour types share the table of the cost types. The class id is therefore qualified as
// ZRKostenart's, so that these two columns are exchanged under the same id as the rest of the row.
void ZRStundenart::DoDataExchange(ZRDataExchange& dx) {
  ZRKostenart::DoDataExchange(dx);
  dx.Exchange("ZRKOSTENART", "STDART", "m_stundenArt", m_stundenArt, ZRKostenart::m_classId);
  dx.Exchange("ZRKOSTENART", "STDKENNZ", "m_kennzeichen", m_kennzeichen, ZRKostenart::m_classId);
}

void ZRStundenart::SetKennzeichen(const ZRString& mark) {
  if (mark == m_kennzeichen) return;
  m_kennzeichen = mark;
  SetModified(1);
}

void ZRStundenart::SetStundenArt(int kind) {
  if (kind == m_stundenArt) return;
  m_stundenArt = kind;
  SetModified(1);
}

ZRStammdatenManager theStammdatenManager;

// A missing database, a ZRException while reading, a missing or empty setting and unreadable text
// all give an empty number, so callers cannot tell these cases apart.
ZRNumber ZRStammdatenManager::GetStammNumberProperty(const ZRString& name, ZRDatabase* db) const {
  ZRString text;
  if (!db) return ZRNumber();
  try {
    if (!db->ReadSetting("STAMM." + name, text) || text.empty()) return ZRNumber();
  } catch (const ZRException&) {
    return ZRNumber();
  }
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "19" gives 19, while "19 %" leaves " %" unread and gives an
  // empty number.
  if (!end || *end != '\0') return ZRNumber();
  return ZRNumber(v);
}

void ZRStammdatenManager::SetStammNumberProperty(const ZRString& name, const ZRNumber& value, ZRDatabase* db) {
  // Unlike reading, writing without a database throws, so that a value is not lost unnoticed.
  if (!db) throw ZRDbException("SetStammNumberProperty", "no project database");
  ZRString text;
  // An empty number is written as empty text, which GetStammNumberProperty turns back into an
  // empty number.
  if (!value.IsEmpty()) {
    char buf[64];
    // 17 significant digits are enough to read the same double back: 0.1 is written as
    // 0.10000000000000001. The longest such text is far shorter than the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", value.GetRawValue());
    text = buf;
  }
  db->WriteSetting("STAMM." + name, text);
}

// Works in two passes: the ids of all classes are collected first, and records are loaded only
// when no query is open any more. The order is by class and then by row within a class. Existing
// entries of the output list stay.
void ZRStammdatenManager::GetStammdaten(const ZRRuntimeClass* recordClass, ZRDatabase* db,
                                        std::vector<ZRStammdatum*>& out) const {
  if (!recordClass || !db) return;
  std::vector<ZRPObjId> ids;
  for (const ZRRuntimeClass* rc : theClassManager.GetDerivedClasses(recordClass->m_className)) {
    // A class without a create function cannot have objects of its own, so it has no rows to look
    // for.
    if (!rc->m_pfnCreateObject) continue;
    const korvel::platform::ClassSchema& schema = korvel::platform::GetClassSchema(rc);
    if (schema.tables.empty()) continue;
    const std::string& table = schema.tables[0].name;
    // The table name comes from the class's own declaration (an identifier),
    // the class number is bound.
    if (!korvel::platform::IsIdentifier(table) || !db->HasTable(table.c_str())) continue;
    ZRSqlStmt stmt(db);
    // The class number is needed because classes can share a table: ZRKostenart and ZRStundenart
    // both use ZRKOSTENART, and without the condition a row would be found once for each class.
    stmt.SetSqlStmtText(ZRString("SELECT OBJID FROM " + table + " WHERE CLASSNO = ?1 ORDER BY rowid"));
    stmt.Prepare();
    stmt.BindParam(1, static_cast<long long>(theClassManager.GetNumber(rc->m_className)));
    stmt.Execute();
    while (stmt.FetchNext()) ids.push_back(stmt.GetObjId(0));
  }
  // An id that yields no object, or one that is not a master-data record, is passed over, so fewer
  // records than ids may be added.
  for (const ZRPObjId& id : ids)
    if (auto* record = dynamic_cast<ZRStammdatum*>(db->LoadObject(id))) out.push_back(record);
}

ZRString ZRKostenart::GetEigenleistungString() const {
  if (IsEigenleistung()) return {};
  ZRString text;
  text.LoadOrDefault(3033, "");
  return text;
}

// ---- trades ----------------------------------------------------------------------------

void ZRGewerk::DoDataExchange(ZRDataExchange& dx) {
  ZRStammdatum::DoDataExchange(dx);
  ExchangeKeyAndText(dx, "GEWERK", m_classId);
  dx.Exchange("GEWERK", "NR", "m_nr", m_nr, m_classId);
}

void ZRGewerk::SetNrText(const ZRString& nr) {
  if (nr == m_nr) return;
  m_nr = nr;
  SetModified(1);
}

// ---- addresses -------------------------------------------------------------------------

void ZRAdressBase::SetSystemData() {
  m_erfasstAm = ZRTimestamp(ZRTimestamp::SPECIAL_NOW);
  m_lastChange = m_erfasstAm;
}

void ZRAdressBase::SetText(ZRString& member, const ZRString& value) {
  if (member == value) return;
  member = value;
  SetModified(1);
}

void ZRAdressBase::SetErfasstAm(const ZRTimestamp& v) {
  // Timestamps are compared by their database value, so only a difference in that value counts as
  // a change. The two setters below do the same.
  if (v.GetDbValue() == m_erfasstAm.GetDbValue()) return;
  m_erfasstAm = v;
  SetModified(1);
}

void ZRAdressBase::SetLastChange(const ZRTimestamp& v) {
  if (v.GetDbValue() == m_lastChange.GetDbValue()) return;
  m_lastChange = v;
  SetModified(1);
}

void ZRAdressBase::SetBoniDatum(const ZRTimestamp& v) {
  if (v.GetDbValue() == m_boniDatum.GetDbValue()) return;
  m_boniDatum = v;
  SetModified(1);
}

// A concrete address class calls this from its DoDataExchange with its own table. The short
// designation has no column of its own, because it is the key and goes to KEY.
void ZRAdressBase::ExchangeAddress(ZRDataExchange& dx, const char* table, unsigned short classId) {
  ExchangeKeyAndText(dx, table, classId);
  dx.Exchange(table, "NAME", "m_name", m_name, classId);
  dx.Exchange(table, "PLZ", "m_plz", m_plz, classId);
  dx.Exchange(table, "PLZPF", "m_plzPf", m_plzPf, classId);
  dx.Exchange(table, "ORT", "m_ort", m_ort, classId);
  dx.Exchange(table, "KREDINR", "m_krediNr", m_krediNr, classId);
  dx.Exchange(table, "ERFASSTAM", "m_erfasstAm", m_erfasstAm, classId);
  dx.Exchange(table, "LASTCHANGE", "m_lastChange", m_lastChange, classId);
  dx.Exchange(table, "BONIDATUM", "m_boniDatum", m_boniDatum, classId);
}

// GetFieldValue stops at the entry with id 0, so new fields belong above it. FIELD_TEXT has no
// setter because its text is derived from the name or, when that is empty, from the key.
const ZRAddressMapEntry ZRFirmenAdresse::s_address_map[] = {
    {FIELD_NAME, &ZRAdressBase::GetName, &ZRAdressBase::SetName},
    {FIELD_KURZBEZ, &ZRAdressBase::GetKurzBez, &ZRAdressBase::SetKurzBez},
    {FIELD_PLZ, &ZRAdressBase::GetPlzStr, &ZRAdressBase::SetPlzStr},
    {FIELD_PLZPF, &ZRAdressBase::GetPlzPf, &ZRAdressBase::SetPlzPf},
    {FIELD_ORT, &ZRAdressBase::GetOrt, &ZRAdressBase::SetOrt},
    {FIELD_KREDINR, &ZRAdressBase::GetKrediNr, &ZRAdressBase::SetKrediNr},
    {FIELD_TEXT, &ZRAdressBase::GetText, nullptr},
    {0, nullptr, nullptr},
};

ZRFirmenAdresse::ZRFirmenAdresse() = default;

void ZRFirmenAdresse::DoDataExchange(ZRDataExchange& dx) {
  ZRAdressBase::DoDataExchange(dx);
  ExchangeAddress(dx, "FIRMA", ZRFirmenAdresse::ClassId());
}

int ZRFirmenAdresse::GetFieldValue(unsigned fieldId, ZRString& out) {
  // Cleared first, so an unknown field does not leave the caller's old text behind.
  out = ZRString();
  for (const ZRAddressMapEntry* e = s_address_map; e->fieldId != 0; ++e)
    if (e->fieldId == fieldId && e->getter) {
      // The answer 2 means that the field is known, even if its text is empty. For 9355 the loop
      // passes four entries, calls GetOrt through the fifth and returns 2; id 0 matches nothing
      // and gives 1.
      out = (this->*(e->getter))();
      return 2;
    }
  return 1;
}
