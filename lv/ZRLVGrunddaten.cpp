/*
 * Keeps the basic data of one LV: plain values, expansion stages, OZ structures and the fields of
 * its import text. Setters compare before they store and mark both this object and the owning LV
 * as changed. Referenced business objects are not held here; they are looked up and replaced in
 * the LV by class name, so these methods need an owner set through SetLV. The stages run parallel
 * to the statuses in the LV and must be changed together with them. The import fields live twice,
 * as one stored text and as a dictionary, and a pair of serialize methods carries values between
 * the two.
 */
#include "lv/ZRLVGrunddaten.h"

#include <algorithm>
#include <vector>

#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZROptionManager.h"
#include "support/ZRNode.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVGrunddaten, ZRPrjItem, 4786)

namespace {

// The import/export format: resource ids of markers, labels and value fields
// in the order in which they make up the import text.
constexpr unsigned kFormat[ZRLVGrunddaten::kFormatEntries] = {
    1345u, 1342u, 1345u, 1210u, 1258u, 1346u, 1236u, 1346u, 1231u, 1346u, 1259u, 1346u, 1237u,
    1346u, 1245u, 1345u, 1211u, 1242u, 1346u, 1243u, 1346u, 1232u, 1346u, 1233u, 1346u, 1235u,
    1345u, 1212u, 1247u, 1345u, 1212u, 1248u, 1345u, 1212u, 1249u, 1345u, 1212u, 1250u, 1345u,
    1212u, 1251u, 1345u, 1212u, 1252u, 1345u, 1212u, 1253u, 1345u, 1212u, 1254u, 1345u, 1212u,
    1255u, 1345u, 1213u, 1219u, 1345u, 1214u, 1220u, 1345u, 1215u, 1222u, 1346u, 1226u, 1346u,
    1227u, 1346u, 1228u, 1346u, 1229u, 1346u, 1230u, 1345u, 1216u, 1238u, 1346u, 1240u, 1346u,
    1241u, 1346u, 1234u, 1346u, 1239u, 1345u, 1217u, 1261u, 1346u, 1260u, 1345u, 1218u, 1244u,
    1346u, 1225u, 1346u, 1257u, 1346u, 1221u, 1346u, 1224u, 1346u, 1246u, 1346u, 1256u, 1346u,
    1262u, 1346u, 1223u, 1345u, 21817u, 21818u, 1346u, 21819u, 1346u, 21820u, 1346u, 21821u, 1346u,
    21822u, 1346u, 21823u, 1346u, 21826u, 1346u, 21827u, 1346u, 21828u, 1346u, 21829u, 1346u,
    21830u, 1346u, 21831u, 1346u, 21832u, 1346u, 21833u, 1346u, 21834u, 1346u, 21835u, 1346u,
    21836u, 1346u, 21815u, 1346u, 21816u, 1346u, 21837u, 1346u, 22206u, 1346u, 22207u, 1345u,
    21840u, 1345u, 1213u, 22208u, 1345u, 1213u, 22209u, 1345u, 1213u, 22210u, 1345u, 1213u, 22211u,
    1345u, 1213u, 22212u, 1345u, 1213u, 22213u, 1345u, 1213u, 22214u, 1345u, 1210u, 1346u, 24008u,
    1345u, 1343u, 1345u};

// The value fields, in the order in which the value dictionary is filled.
constexpr unsigned kValueFieldIds[ZRLVGrunddaten::kValueFields] = {
    21829u, 21832u, 21833u, 1219u, 22208u, 22209u, 22210u, 22211u, 22212u, 22213u, 22214u, 1220u,
    1221u, 1222u, 1223u, 1224u, 1225u, 21830u, 21831u, 1226u, 1227u, 1228u, 1229u, 1230u, 21815u,
    21816u, 1231u, 21820u, 21821u, 1232u, 1233u, 1234u, 1235u, 1236u, 1237u, 21828u, 22206u,
    21818u, 21834u, 21835u, 22207u, 21826u, 1238u, 1239u, 1240u, 1241u, 1242u, 1243u, 1244u, 1245u,
    24008u, 1246u, 21836u, 1247u, 1248u, 1249u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 21840u,
    21823u, 21822u, 1256u, 1257u, 1258u, 1259u, 21827u, 21819u, 1260u, 1261u, 21837u, 1262u};

// This test decides how an id in kFormat is treated: a value field is read from and written to the
// dictionary, anything else is a fixed text from the resources.
bool IsValueField(unsigned id) {
  return std::find(std::begin(kValueFieldIds), std::end(kValueFieldIds), id) != std::end(kValueFieldIds);
}

// Markers and labels: ids whose text the format writes itself.
bool IsFormatText(unsigned id) {
  // Id 1345 stands in kFormat but not among the value fields, so it is a format text. Id 1219
  // stands in both tables and is therefore a value. An id found in neither is no format text.
  return !IsValueField(id) && std::find(std::begin(kFormat), std::end(kFormat), id) != std::end(kFormat);
}

// Every occurrence of `search` (not empty) replaced by `replacement`, in one pass.
ZRString ReplaceEvery(const ZRString& text, const char* search, const char* replacement) {
  // The search goes on behind each hit and never looks at inserted text, so turning CR into CR LF
  // cannot match its own result. An empty search text would not advance and the loop would not
  // end.
  const std::string s(search);
  ZRString out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = text.find(s, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += replacement;
    pos = hit + s.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// An empty part counts as not contained. A plain find would report it at position 0, and a marker
// without resource text would then reject every value.
bool ContainsGrunddaten(const ZRString& text, const ZRString& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// These names are resolved through the class manager at run time and have to match the registered
// class names exactly. A name that does not resolve makes the reference methods below answer null
// or 0.
const char* const kKostenstruktur = "ZRKostenstruktur";
const char* const kStundenstruktur = "ZRStundenstruktur";
const char* const kRezeptverzeichnis = "ZRRezeptverzeichnis";
const char* const kTimeSchedule = "ZRTimeSchedule";
const char* const kGLD = "ZRGLD";
const char* const kLVVorwert = "ZRLVVorwert";
const char* const kSFLVComp = "ZRSFLVComp";

}  // namespace

// ---- lifecycle -------------------------------------------------------------------------

ZRLVGrunddaten::ZRLVGrunddaten()
    : m_bearbeiter(theAppPtr ? theAppPtr->GetUserName() : ZRString()),
      m_anlageDatum(ZRDate::SPECIAL_TODAY),
      m_aenderung(ZRDate::SPECIAL_TODAY) {
  // Called for its effect alone: it fills the format list and enters each value field with an
  // empty text.
  GetImportExportFormat();
}

// The new object has no LV until SetLV is called, even when the source belongs to one.
ZRLVGrunddaten::ZRLVGrunddaten(const ZRLVGrunddaten& other) : ZRPrjItem(other) { CopyFrom(other); }

ZRLVGrunddaten& ZRLVGrunddaten::operator=(const ZRLVGrunddaten& other) {
  // CopyFrom empties the stage array before it reads the source, so assigning an object to itself
  // without this check would lose its stages.
  if (this != &other) {
    ZRPrjItem::operator=(other);
    CopyFrom(other);
  }
  return *this;
}

ZRLVGrunddaten::~ZRLVGrunddaten() = default;

ZRModelObject* ZRLVGrunddaten::Dup() const { return new ZRLVGrunddaten(*this); }

void ZRLVGrunddaten::CopyFrom(const ZRLVGrunddaten& other) {
  // Associations are rebuilt, never shared: a copy that shared a description
  // would change the source when one of its references is reassigned.
  auto& src = const_cast<ZRLVGrunddaten&>(other);
  // The old stages go first, because the loop only appends.
  m_ausbauArr.RemoveAll();
  for (int i = 0; i < src.m_ausbauArr.GetSize(); ++i) {
    if (ZRAusbaustufe* stage = src.m_ausbauArr[i].Get()) {
      ZRDbAssoc<ZRAusbaustufe, 0> assoc;
      assoc = stage;
      m_ausbauArr.Add(assoc);
    }
  }
  m_kostenermittlung = other.m_kostenermittlung;
  // The owner stays: a copy belongs to whoever sets it (SetLV).
  m_bearbeiter = other.m_bearbeiter;
  m_anlageDatum = other.m_anlageDatum;
  m_aenderung = other.m_aenderung;
  m_faktor = other.m_faktor;
  m_prozGeschk = other.m_prozGeschk;
  m_prozGeschkMode1 = other.m_prozGeschkMode1;
  m_mwst = other.m_mwst;
  m_auftraggeber = other.m_auftraggeber;
  m_auftragnehmer = other.m_auftragnehmer;
  m_importDatum = other.m_importDatum;
  m_kasVergabe = other.m_kasVergabe;
  std::copy(std::begin(other.m_tp), std::end(other.m_tp), std::begin(m_tp));
  m_termin2GldPtr = static_cast<ZRBO*>(src.m_termin2GldPtr.Get());
  m_importExportBezeichnungPtr = other.m_importExportBezeichnungPtr;
  m_importExportValues = other.m_importExportValues;
  m_stichtagAlt = other.m_stichtagAlt;
  m_stichtagNeu = other.m_stichtagNeu;
  m_periode = other.m_periode;
  m_infoTextPtr = other.m_infoTextPtr;
  // The OZ structures are owned: the copy gets structures of its own.
  ZRStructure* oz = src.m_ozStruktPtr.Get();
  // A missing structure stays missing in the copy; GetOZStruktPtr creates the default when it is
  // first needed.
  m_ozStruktPtr = oz ? new ZRStructure(*oz) : nullptr;
  ZRStructure* reb = src.m_rebOzStruktPtr.Get();
  // Cloned for the same reason as the OZ structure: changing one LV's structure must not reach the
  // other's.
  m_rebOzStruktPtr = reb ? new ZRStructure(*reb) : nullptr;
  m_waehrungPtr = static_cast<ZRPersistent*>(src.m_waehrungPtr.Get());
  m_importExportFormat = other.m_importExportFormat;
  // The settings only: the option keeps telling its own LV.
  m_sPosOption = other.m_sPosOption;
  m_sPosOption.SetLVPtr(m_lv);
  m_stlbOptionAbgefragt = other.m_stlbOptionAbgefragt;
  m_stlbMorePos = other.m_stlbMorePos;
  m_stlbLastKatalog = other.m_stlbLastKatalog;
  m_stlbBaupreiseImport = other.m_stlbBaupreiseImport;
  m_stlbBaupreisKASStr = other.m_stlbBaupreisKASStr;
  m_stlbEpAnteileKASStr = other.m_stlbEpAnteileKASStr;
  m_stlbBaupreiseOptionImmer = other.m_stlbBaupreiseOptionImmer;
  m_rechnungInputMethod = other.m_rechnungInputMethod;
}

// ---- owner -------------------------------------------------------------------------------

ZRBO* ZRLVGrunddaten::GetBo() const { return m_lv; }

// The position option keeps its own pointer to the LV, so both have to be set together. Null is
// accepted and detaches the data from its owner.
void ZRLVGrunddaten::SetLV(ZRLV* lv) {
  m_lv = lv;
  m_sPosOption.SetLVPtr(lv);
}

// The LV is marked along with this object because these values are stored in the LV's row.
void ZRLVGrunddaten::SetModified() {
  if (m_lv) m_lv->SetModified(1);
  ZRPrjItem::SetModified(1);
}

// Data without an owner may be changed freely. The methods that change references and stages ask
// this before they touch anything.
bool ZRLVGrunddaten::IsChangeAllowed() const { return !m_lv || m_lv->IsModifyAllowed(1) != 0; }

// ---- plain values --------------------------------------------------------------------------

namespace {
// Returns true only when the value really changed, which lets the setters mark the LV just then.
// Setting a factor of 1.1 again to 1.1 stores nothing and leaves the LV unmarked.
template <class T>
bool Assign(T& member, const T& value) {
  if (member == value) return false;
  member = value;
  return true;
}
}  // namespace

void ZRLVGrunddaten::SetBearbeiter(const ZRString& v) {
  if (Assign(m_bearbeiter, v)) SetModified();
}
void ZRLVGrunddaten::SetAnlageDatum(const ZRDate& v) {
  if (Assign(m_anlageDatum, v)) SetModified();
}
void ZRLVGrunddaten::SetAenderung(const ZRDate& v) {
  if (Assign(m_aenderung, v)) SetModified();
}
void ZRLVGrunddaten::SetImportDatum(const ZRDate& v) {
  if (Assign(m_importDatum, v)) SetModified();
}
void ZRLVGrunddaten::SetStichtagAlt(const ZRDate& v) {
  if (Assign(m_stichtagAlt, v)) SetModified();
}
void ZRLVGrunddaten::SetStichtagNeu(const ZRDate& v) {
  if (Assign(m_stichtagNeu, v)) SetModified();
}
void ZRLVGrunddaten::SetFaktor(const ZRNumber& v) {
  if (Assign(m_faktor, v)) SetModified();
}
void ZRLVGrunddaten::SetMehrwertsteuer(const ZRNumber& v) {
  if (Assign(m_mwst, v)) SetModified();
}
void ZRLVGrunddaten::SetAuftraggeber(const ZRString& v) {
  if (Assign(m_auftraggeber, v)) SetModified();
}
void ZRLVGrunddaten::SetAuftragnehmer(const ZRString& v) {
  if (Assign(m_auftragnehmer, v)) SetModified();
}
void ZRLVGrunddaten::SetKasVergabe(int v) {
  if (Assign(m_kasVergabe, v)) SetModified();
}
void ZRLVGrunddaten::SetPeriode(int v) {
  if (Assign(m_periode, v)) SetModified();
}
void ZRLVGrunddaten::SetKostenermittlung(int v) {
  if (Assign(m_kostenermittlung, v)) SetModified();
}
// The index must lie within m_tp; it is used directly as the array position.
void ZRLVGrunddaten::SetTp(int index, int value) {
  if (Assign(m_tp[index], value)) SetModified();
}

void ZRLVGrunddaten::SetRechnungInputMethod(int v) {
  // An unchanged value ends here, so the registered actions do not run for it.
  if (!Assign(m_rechnungInputMethod, v)) return;
  SetModified();
  // Actions run after the value is stored and marked, so whoever reacts already reads the new
  // method.
  theActionPool.ExecuteActionsFor(this, ACTION_OPTIONS_CHANGED, 0, nullptr);
}

ZRPersistent* ZRLVGrunddaten::GetWaehrungsPtr() { return m_waehrungPtr.Get(); }

// Compares the object, not its contents: another object with equal data counts as a change, while
// null clears the reference.
void ZRLVGrunddaten::SetWaehrungsPtr(ZRPersistent* currency) {
  if (m_waehrungPtr.Get() == currency) return;
  m_waehrungPtr = currency;
  SetModified();
}

ZRBO* ZRLVGrunddaten::GetTermin2GldPtr() { return m_termin2GldPtr.Get(); }

void ZRLVGrunddaten::SetTermin2GldPtr(ZRBO* gld) {
  if (m_termin2GldPtr.Get() == gld) return;
  m_termin2GldPtr = gld;
  SetModified();
}

// The change is marked only if SetText reports that the text was replaced.
void ZRLVGrunddaten::SetBemerkung(const ZRString& text) {
  if (m_infoTextPtr.SetText(text)) SetModified();
}

ZRString ZRLVGrunddaten::GetKTPName() const { return m_lv ? m_lv->GetTpNameKtp() : ZRString(); }

// The name is kept in the LV, not here. Without an LV the call has no effect and the getter gives
// an empty text.
void ZRLVGrunddaten::SetKTPName(const ZRString& name) {
  if (!m_lv || m_lv->GetTpNameKtp() == name) return;
  m_lv->SetTpNameKtp(name);
  SetModified();
}

ZRString ZRLVGrunddaten::GetPTPName() const { return m_lv ? m_lv->GetTpNamePtp() : ZRString(); }

void ZRLVGrunddaten::SetPTPName(const ZRString& name) {
  if (!m_lv || m_lv->GetTpNamePtp() == name) return;
  m_lv->SetTpNamePtp(name);
  SetModified();
}

// ---- business-cost percentage -----------------------------------------------------------------

namespace {
// Option 9166 of the LV's category: whether an order LV keeps a percentage per calculation mode.
int ProzGeschkOption(ZRLV* lv) {
  // The value falls back to 0 when there is no option manager or the option cannot be read, which
  // means one common percentage.
  int value = 0;
  if (theOptMgrPtr && !theOptMgrPtr->GetOption(9166, value, lv->GetCategory())) value = 0;
  return value;
}
}  // namespace

// The second percentage is used only if all conditions hold: an order LV, option value 1 and
// calculation mode 1. Every other combination reads m_prozGeschk, also when there is no LV.
ZRNumber ZRLVGrunddaten::GetProzGeschk() {
  if (m_lv && m_lv->IsAuftragsLV() && ProzGeschkOption(m_lv) == 1 && m_lv->GetCalculationMode() == 1)
    return m_prozGeschkMode1;
  return m_prozGeschk;
}

// The choice of member mirrors GetProzGeschk, so a value is read back from where it was written as
// long as option and mode stay the same.
void ZRLVGrunddaten::SetProzGeschk(const ZRNumber& v) {
  if (m_lv && m_lv->IsAuftragsLV()) {
    if (ProzGeschkOption(m_lv) == 1) {
      if (m_lv->GetCalculationMode() == 1) m_prozGeschkMode1 = v;
      else m_prozGeschk = v;
      return;
    }
    if (m_prozGeschk == v) return;
    m_prozGeschk = v;
    // With one common percentage both members are kept equal. If 12 is set here and the option is
    // switched on later, both calculation modes start from 12.
    m_prozGeschkMode1 = v;
    SetModified();
    return;
  }
  // LVs of other kinds and data without an owner have a single percentage and leave the second
  // member alone.
  if (Assign(m_prozGeschk, v)) SetModified();
}

// ---- referenced business objects --------------------------------------------------------------

ZRBO* ZRLVGrunddaten::FirstReference(const char* className) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className);
  // A missing owner and an unknown class name both look like "no reference" to the caller.
  if (!m_lv || !rc) return nullptr;
  return m_lv->GetReference(rc, 0);
}

int ZRLVGrunddaten::CountReferences(const char* className) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className);
  if (!m_lv || !rc) return 0;
  return m_lv->GetNumReferences(rc);
}

// Keeps at most one reference in use for these classes: the first one found is taken out before
// the new one goes in. The result is 0 without an owner, when changes are not allowed or when
// removal is refused.
int ZRLVGrunddaten::ReplaceReference(const char* className, ZRBO* bo) {
  if (!m_lv || !IsChangeAllowed()) return 0;
  if (ZRBO* current = FirstReference(className)) {
    // The same object is already referenced, which counts as success and changes nothing.
    if (current == bo) return 1;
    if (!m_lv->RemoveReference(current)) return 0;
  }
  // A null object means that only the removal was wanted, so an LV without a reference of this
  // class also answers 1.
  return bo ? m_lv->AddReference(bo) : 1;
}

// These accessors differ only in the class name they pass on; each looks at the first reference of
// its class.
ZRBO* ZRLVGrunddaten::GetKostenstrukturPtr() { return FirstReference(kKostenstruktur); }
ZRBO* ZRLVGrunddaten::GetStundenstrukturPtr() { return FirstReference(kStundenstruktur); }
ZRBO* ZRLVGrunddaten::GetRezeptVerzPtr() { return FirstReference(kRezeptverzeichnis); }
ZRBO* ZRLVGrunddaten::GetTimeSchedulePtr() { return FirstReference(kTimeSchedule); }
int ZRLVGrunddaten::HasKostenstruktur() { return GetKostenstrukturPtr() ? 1 : 0; }
int ZRLVGrunddaten::HasStundenstruktur() { return GetStundenstrukturPtr() ? 1 : 0; }
int ZRLVGrunddaten::HasRezeptVerz() { return GetRezeptVerzPtr() ? 1 : 0; }
int ZRLVGrunddaten::SetKostenstruktur(ZRBO* bo) { return ReplaceReference(kKostenstruktur, bo); }
int ZRLVGrunddaten::SetStundenstruktur(ZRBO* bo) { return ReplaceReference(kStundenstruktur, bo); }
int ZRLVGrunddaten::SetRezept(ZRBO* bo) { return ReplaceReference(kRezeptverzeichnis, bo); }
int ZRLVGrunddaten::SetTimeSchedule(ZRBO* bo) { return ReplaceReference(kTimeSchedule, bo); }

// SF LVs and SF component LVs keep their previous values under another class than the rest.
// Counting and indexed access both go through here, so an index always refers to the class that
// was counted.
const ZRRuntimeClass* ZRLVGrunddaten::VorwertClass() const {
  const bool sf = m_lv && (m_lv->IsSFLV() || m_lv->IsSFCompLV());
  return theClassManager.GetRuntimeClass(sf ? kSFLVComp : kLVVorwert);
}

int ZRLVGrunddaten::GetAnzVorwert() {
  const ZRRuntimeClass* rc = VorwertClass();
  return m_lv && rc ? m_lv->GetNumReferences(rc) : 0;
}

// The index counts within the previous-value class, not within all references of the LV. A
// reference that is no ZRLV comes back as null, so callers have to check the result.
ZRLV* ZRLVGrunddaten::GetVorwertPtr(int index) {
  const ZRRuntimeClass* rc = VorwertClass();
  if (!m_lv || !rc || index < 0) return nullptr;
  return dynamic_cast<ZRLV*>(m_lv->GetReference(rc, index));
}

int ZRLVGrunddaten::HasVorwert() { return GetAnzVorwert() > 0 ? 1 : 0; }

int ZRLVGrunddaten::IsVorwertLVReferenced(ZRLV* lv) {
  if (!lv) return 0;
  const int n = GetAnzVorwert();
  for (int i = 0; i < n; ++i)
    if (GetVorwertPtr(i) == lv) return 1;
  return 0;
}

// Each previous-value LV is referenced once at most; adding it a second time gives 0, just like a
// refused change.
int ZRLVGrunddaten::AddVorwert(ZRLV* lv) {
  if (!m_lv || !lv || IsVorwertLVReferenced(lv) || !IsChangeAllowed()) return 0;
  return m_lv->AddReference(lv);
}

int ZRLVGrunddaten::GetAnzGldSys() { return CountReferences(kGLD); }

ZRBO* ZRLVGrunddaten::GetGldSysPtr(int index) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(kGLD);
  if (!m_lv || !rc || index < 0) return nullptr;
  return m_lv->GetReference(rc, index);
}

int ZRLVGrunddaten::HasGldSys() { return GetAnzGldSys() > 0 ? 1 : 0; }

int ZRLVGrunddaten::AddGldSys(ZRBO* gld) {
  if (!m_lv || !gld || !IsChangeAllowed()) return 0;
  return m_lv->AddReference(gld);
}

// ---- expansion stages ---------------------------------------------------------------------------

int ZRLVGrunddaten::GetNumAusbaustufen() const { return m_ausbauArr.GetSize(); }

ZRAusbaustufe* ZRLVGrunddaten::GetAusbaustufe(int index) {
  // An index out of range gives null instead of reaching into the array, so a caller may probe
  // with an unknown index.
  if (index < 0 || index >= m_ausbauArr.GetSize()) return nullptr;
  return m_ausbauArr[index].Get();
}

// The LV gets a status for the new stage in the same call, because stage n and status n belong
// together by position.
int ZRLVGrunddaten::AddAusbaustufe(ZRAusbaustufe* stage) {
  if (!stage || !IsChangeAllowed()) return 0;
  ZRDbAssoc<ZRAusbaustufe, 0> assoc;
  assoc = stage;
  m_ausbauArr.Add(assoc);
  if (m_lv) m_lv->AddStatus(0);
  SetModified();
  return 1;
}

int ZRLVGrunddaten::InsertAusbaustufe(int index, ZRAusbaustufe* stage) {
  if (!stage || !IsChangeAllowed()) return 0;
  // An index outside the array appends. With three stages, index 1 puts the new one between the
  // first and second, while 3 or -1 puts it at the end.
  if (index < 0 || index >= m_ausbauArr.GetSize()) return AddAusbaustufe(stage);
  ZRDbAssoc<ZRAusbaustufe, 0> assoc;
  assoc = stage;
  auto& elements = m_ausbauArr.Elements();
  // Later stages move up by one, and InsertStatus at the same index keeps the statuses lined up
  // with them.
  elements.insert(elements.begin() + index, assoc);
  if (m_lv) m_lv->InsertStatus(index);
  SetModified();
  return 1;
}

// Checks the index and the permission before anything is removed, so stage and status either both
// go or both stay.
int ZRLVGrunddaten::RemoveAusbaustufe(int index) {
  if (index < 0 || index >= m_ausbauArr.GetSize() || !IsChangeAllowed()) return 0;
  m_ausbauArr.RemoveAt(index);
  if (m_lv) m_lv->RemoveStatus(index);
  SetModified();
  return 1;
}

// Finds the first entry holding this object and leaves permission and marking to the removal by
// index. The result is 0 when the stage is not in the array.
int ZRLVGrunddaten::RemoveAusbaustufe(ZRAusbaustufe* stage) {
  if (!stage) return 0;
  for (int i = 0; i < m_ausbauArr.GetSize(); ++i) {
    // The statuses of the items follow the stages: removing by object removes
    // the status at the stage's index too, as the removal by index does.
    if (m_ausbauArr[i].Get() == stage) return RemoveAusbaustufe(i);
  }
  return 0;
}

// ---- OZ structures ----------------------------------------------------------------------------------

ZRStructure* ZRLVGrunddaten::GetOZStruktPtr() {
  // Creates the default structure when none can be had, so callers always get one to work with.
  // Creating it does not mark the LV, since merely reading should not change it.
  if (ZRStructure* s = m_ozStruktPtr.Get()) return s;
  // The aggregate holds the new structure; nobody else does.
  m_ozStruktPtr = ZRStructure::CreateDefault();
  return m_ozStruktPtr.Get();
}

void ZRLVGrunddaten::SetOZStrukt(ZRStructure* structure) {
  if (m_ozStruktPtr.Get() == structure) return;
  m_ozStruktPtr = structure;
  SetModified();
}

// Asks without creating, unlike GetOZStruktPtr; testing that getter for null would bring a default
// structure into being.
int ZRLVGrunddaten::HasOZStrukt() { return m_ozStruktPtr.Get() ? 1 : 0; }

void ZRLVGrunddaten::EnsureOZStrukt() {
  // A stored reference is left to its first use (not loaded here: one that
  // does not resolve stays as stored).
  if (korvel::pid::IsValid(m_ozStruktPtr.GetObjId()) || m_ozStruktPtr.Get()) return;
  // Reached only when neither a stored id nor an object in memory exists, so a reference from the
  // database is not overwritten.
  m_ozStruktPtr = ZRStructure::CreateDefault();
}

ZRStructure* ZRLVGrunddaten::GetRebOZStruktPtr() {
  // Like the OZ structure, this one is created on first request and not marked as a change. Later
  // calls return the held structure with whatever settings it has by then.
  if (ZRStructure* s = m_rebOzStruktPtr.Get()) return s;
  auto* s = new ZRStructure(ZRString("1122PPPPI"), 0);
  m_rebOzStruktPtr = s;
  for (int level = 0; level <= 2; ++level) {
    s->SetPreChar(level, 0, 0);
    s->SetPostChar(level, 0, 0);
  }
  // These two settings concern level 2 alone: its index is set off by a plus sign and is not
  // restricted to digits.
  s->SetIdxSepChar(2, '+');
  s->SetLevelIdxNumeric(2, 0);
  return s;
}

void ZRLVGrunddaten::SetRebOZStrukt(ZRStructure* structure) {
  if (m_rebOzStruktPtr.Get() == structure) return;
  m_rebOzStruktPtr = structure;
  SetModified();
}

// ---- previous-value reference tree ----------------------------------------------------------------

namespace {

// Derived classes count too. These are the two classes between which VorwertClass chooses, and a
// null class is no match.
bool IsVorwertClass(const ZRRuntimeClass* rc) {
  if (!rc) return false;
  return rc->IsDerivedFrom("ZRLVVorwert") || rc->IsDerivedFrom("ZRSFLVComp");
}

// Whether `lv` is held by `node` or one of its ancestors.
bool OnPath(const ZRNode* node, const ZRLV* lv) {
  // The walk starts at the node itself, so an LV that references itself is recognised as well.
  for (const ZRNode* n = node; n; n = n->GetParent())
    if (static_cast<const ZRPtrNode*>(n)->GetObject() == lv) return true;
  return false;
}

// Descends depth first through the previous values of each LV and hangs one node per reference
// below the given node. An LV may appear on several branches; only a repetition on its own branch
// stops the descent.
void AddVorwertChildren(ZRLV* lv, int maxLevel, ZRPtrNode* node) {
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  const int n = gd ? gd->GetAnzVorwert() : 0;
  for (int i = 0; i < n; ++i) {
    ZRLV* vw = gd->GetVorwertPtr(i);
    if (!vw) continue;
    // A previous-value LV already on this branch would repeat the branch forever.
    const bool revisit = OnPath(node, vw);
    auto* child = new ZRPtrNode(vw);
    node->AddChild(child);
    // The repeated LV is still shown but gets no children. If A refers to B and B back to A, the
    // branch reads A, B, A and ends.
    if (revisit) continue;
    // A limit of 0 or less means no limit. Otherwise children are added below a node only while
    // its level does not exceed maxLevel.
    if (maxLevel <= 0 || maxLevel >= child->GetLevel()) AddVorwertChildren(vw, maxLevel, child);
  }
}

}  // namespace

// With no node given, a new root for the LV is created and passed to the caller. For a class other
// than the previous-value ones nothing is added, and without a node the result is then null.
ZRPtrNode* ZRLVGrunddaten::GetBOReferenceTree(ZRLV* lv, const ZRRuntimeClass* rc, int maxLevel, ZRPtrNode* node) {
  if (lv && IsVorwertClass(rc)) {
    if (!node) node = new ZRPtrNode(lv);
    AddVorwertChildren(lv, maxLevel, node);
  }
  if (!node) return nullptr;
  // The return value is the top of the whole tree, not the node passed in, so a caller extending a
  // branch gets the complete tree back.
  ZRNode* root = node;
  while (root->GetParent()) root = root->GetParent();
  return static_cast<ZRPtrNode*>(root);
}

// Follows only the first previous value of each LV and appends the chain to the array. Starting
// from A with A to B to C, the array receives B and C.
void ZRLVGrunddaten::GetVorwertStructArrayForDragCopy(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int count) {
  if (!lv || array.GetSize() > count) return;
  ZRLV* cur = lv;
  for (;;) {
    ZRLVGrunddaten* gd = cur->GetLVGrunddaten();
    ZRLV* next = gd ? gd->GetVorwertPtr(0) : nullptr;
    // An LV already in the array ends the walk, which also stops a chain that leads back into
    // itself.
    if (!next || array.Find(next) >= 0) return;
    array.Add(next);
    cur = next;
  }
}

// ---- import text and import/export fields -----------------------------------------------------------

void ZRLVGrunddaten::SetImportGrunddaten(const ZRString& text) {
  // An equal text is not a change and leaves the LV unmarked.
  if (!m_importExportBezeichnungPtr.SetText(text)) return;
  SetModified();
}

// The designation is everything before the first marker A. A text without that marker, or a marker
// whose resource is empty, makes the whole text the designation.
ZRString ZRLVGrunddaten::GetImportBezeichnung() const {
  const ZRString& text = m_importExportBezeichnungPtr.GetText();
  const ZRString markerA = LoadResourceString(kMarkerA);
  if (markerA.empty()) return text;
  const std::size_t pos = text.find(markerA);
  return pos == std::string::npos ? text : ZRString(text.substr(0, pos));
}

void ZRLVGrunddaten::SetImportBezeichnung(const ZRString& text) {
  // A designation holding marker A would be read as the start of the fields
  // and lose every field at the next load.
  if (ContainsGrunddaten(text, LoadResourceString(kMarkerA))) return;
  // Without import text the designation becomes the whole text. Otherwise the
  // designation is the start of the import text: exactly that part is replaced.
  // SetImportGrunddaten marks the change.
  if (m_importExportBezeichnungPtr.IsEmpty()) {
    SetImportGrunddaten(text);
    return;
  }
  const ZRString current = GetImportBezeichnung();
  if (current == text) return;
  ZRString whole = m_importExportBezeichnungPtr.GetText();
  // Only the old designation's length is replaced, so the fields from marker A onwards stay as
  // they are. The new text may be longer or shorter than the old one.
  whole.replace(0, current.size(), text);
  SetImportGrunddaten(whole);
}

// Resets the list and the dictionary together, which discards the values held so far.
void ZRLVGrunddaten::FillImportExportFormat() {
  m_importExportFormat.RemoveAll();
  for (unsigned id : kFormat) m_importExportFormat.Add(id);
  m_importExportValues.clear();
  // Every value field needs an entry, even an empty one: when the text is written, an id without
  // an entry is taken for a marker or label and its resource text is used.
  for (unsigned id : kValueFieldIds) m_importExportValues[id] = ZRString();
}

// Fills the list on the first call only, so later calls keep the values. The caller gets a copy,
// and changing it does not affect this object.
ZRSColl<unsigned> ZRLVGrunddaten::GetImportExportFormat() {
  if (m_importExportFormat.IsEmpty()) FillImportExportFormat();
  return m_importExportFormat;
}

// An unknown id and a field without a value both give an empty text; they cannot be told apart
// here.
ZRString ZRLVGrunddaten::GetImportExportField(unsigned id) const {
  auto it = m_importExportValues.find(id);
  return it == m_importExportValues.end() ? ZRString() : it->second;
}

// Returns 1 when the value is held afterwards, including when it was there before, and 0 when it
// is refused. The import text itself is not touched; SerializeImportExportFields has to carry the
// value over.
int ZRLVGrunddaten::SetImportExportField(unsigned id, const ZRString& text) {
  // Marker and label ids are the format's own texts, and a value holding a
  // marker would end early when read back and shift every later field.
  // The check looks at the value as the import text will hold it.
  if (IsFormatText(id)) return 0;
  const ZRString written = id == kMultiLineField ? ReplaceEvery(text, "\n", "") : text;
  if (ContainsGrunddaten(written, LoadResourceString(kMarkerA)) || ContainsGrunddaten(written, LoadResourceString(kMarkerB))) return 0;
  // The count matters for an empty text: a missing entry also reads as empty but still has to be
  // created.
  if (GetImportExportField(id) == text && m_importExportValues.count(id)) return 1;
  // The dictionary keeps the text with its line feeds; they are taken out only when the import
  // text is built.
  m_importExportValues[id] = text;
  SetModified();
  return 1;
}

void ZRLVGrunddaten::SerializeImportExportFields() {
  // Makes sure that the format list exists before it is walked; the returned copy is not needed.
  GetImportExportFormat();
  ZRString text = GetImportBezeichnung();
  for (unsigned id : m_importExportFormat) {
    auto it = m_importExportValues.find(id);
    // An entry in the dictionary wins, even an empty one; ids without an entry contribute their
    // resource text. The pieces follow the format order, on which reading back depends.
    ZRString piece = it != m_importExportValues.end() ? it->second : LoadResourceString(id);
    // The lines of the multi-line field are kept apart by CR alone.
    if (id == kMultiLineField) piece = ReplaceEvery(piece, "\n", "");
    text += piece;
  }
  SetImportGrunddaten(text);
}

// Walks the format list and the text side by side with one cursor. Values are collected first and
// enter the dictionary only once the text behind them has proved to fit.
void ZRLVGrunddaten::DeSerializeImportExportFields() {
  const ZRString text = m_importExportBezeichnungPtr.GetText();
  // An empty import text leaves the dictionary as it is and does not clear its values.
  if (text.empty()) return;
  GetImportExportFormat();
  const ZRString markerA = LoadResourceString(kMarkerA);
  const ZRString markerB = LoadResourceString(kMarkerB);
  if (markerA.empty() || markerB.empty()) return;  // without markers no field can be found

  std::size_t cursor = text.find(markerA);
  if (cursor == std::string::npos) return;  // all designation, no fields

  // Each marker and label must stand at the cursor. A mismatch means that the
  // text was written with other texts or that a value held a marker, which
  // shifts the values since the last marker A: those are dropped and the
  // reader stops; the values before stay. A text that simply ends keeps what
  // was read up to its end.
  std::vector<std::pair<unsigned, ZRString>> pending;
  // Moves the collected values into the dictionary and starts a new group. Fields that the text
  // does not contain keep their previous values.
  auto commit = [&] {
    for (auto& [id, value] : pending) m_importExportValues[id] = std::move(value);
    pending.clear();
  };
  for (unsigned id : m_importExportFormat) {
    // Stopping at the end also keeps the cursor within the text for the comparison below, which
    // would throw for a position past it.
    if (cursor >= text.size()) break;
    if (IsValueField(id)) {
      const std::size_t nextA = text.find(markerA, cursor);
      const std::size_t nextB = text.find(markerB, cursor);
      // A value ends at the next marker B when that comes before the next
      // marker A; a value with no marker A after it has no end.
      if (nextA == std::string::npos) break;
      // A missing marker B yields npos, the largest position, so marker A wins without a separate
      // test. With the cursor at 10, B at 14 and A at 20, the value takes four characters and the
      // cursor moves to 14.
      const std::size_t end = nextB < nextA ? nextB : nextA;
      ZRString value(text.substr(cursor, end - cursor));
      if (id == kMultiLineField) {
        // Its lines are written apart by CR alone; a line feed from elsewhere
        // would be dropped by the next save and could join a marker there.
        value = ReplaceEvery(value, "\n", "");
        if (ContainsGrunddaten(value, markerA) || ContainsGrunddaten(value, markerB)) {
          pending.clear();
          return;
        }
        // Restores the line ends that the writer shortened: lines saved as "x", CR, "y" come back
        // with CR LF between them.
        value = ReplaceEvery(value, "\r", "\r\n");
      }
      pending.emplace_back(id, std::move(value));
      // The cursor stays on the marker, which is the next piece of the format and is checked
      // there. A value that starts right at a marker is empty.
      cursor = end;
    } else {
      const ZRString piece = LoadResourceString(id);
      // A text that breaks off within a marker or label is a mismatch too. A piece with an empty
      // resource text fits anywhere and leaves the cursor in place, just as it added nothing when
      // written.
      if (text.compare(cursor, piece.size(), piece) != 0) {
        pending.clear();
        return;
      }
      cursor += piece.size();
      // Reaching marker A confirms the values read since the previous one, so a later mismatch can
      // no longer drop them.
      if (id == kMarkerA) commit();
    }
  }
  // Keeps the values that were complete when the text ended or when a value without an end stopped
  // the loop.
  commit();
}

// ---- the LV row ------------------------------------------------------------------------------------

void ZRLVGrunddaten::ExchangeLVRowColumns(ZRDataExchange& dx, ZRPersistent* lv, unsigned short lvClassId) {
  // These members have no row of their own: their columns are part of the LV's row in LVBO, which
  // is why the LV's class id goes with every column.
  const unsigned short id = lvClassId;
  dx.Exchange("LVBO", "BEARBEITER", "m_lvGrunddaten.m_bearbeiter", m_bearbeiter, id);
  dx.Exchange("LVBO", "ANLEGEDAT1", "m_lvGrunddaten.m_anlageDatum", m_anlageDatum, id);
  dx.Exchange("LVBO", "BEARBDAT1", "m_lvGrunddaten.m_aenderung", m_aenderung, id);
  dx.Exchange("LVBO", "AUFABFAK", "m_lvGrunddaten.m_faktor", m_faktor, id);
  dx.Exchange("LVBO", "GKSATZ", "m_lvGrunddaten.m_prozGeschk", m_prozGeschk, id);
  dx.Exchange("LVBO", "MWST", "m_lvGrunddaten.m_mwst", m_mwst, id);
  // The two structures are exchanged as references with the LV passed along, while their contents
  // are not part of this row.
  m_ozStruktPtr.HandleKeytabThis(dx, "LVBO", "STRUKTREF", "ZRStructure", "m_lvGrunddaten.m_ozStruktPtr", nullptr, lv,
                                 id);
  m_rebOzStruktPtr.HandleKeytabThis(dx, "LVBO", "REBSTRUKTREF", "ZRStructure", "m_lvGrunddaten.m_rebOzStruktPtr",
                                    nullptr, lv, id);
  dx.Exchange("LVBO", "AGBEZ", "m_lvGrunddaten.m_auftraggeber", m_auftraggeber, id);
  dx.Exchange("LVBO", "ANBEZ", "m_lvGrunddaten.m_auftragnehmer", m_auftragnehmer, id);
  dx.Exchange("LVBO", "IMPORTDAT1", "m_lvGrunddaten.m_importDatum", m_importDatum, id);
  dx.Exchange("LVBO", "KASVERGABE", "m_lvGrunddaten.m_kasVergabe", m_kasVergabe, id);
  // Only the joined import text has a column; the field dictionary has none. Changed fields must
  // be serialized before the row is written, and a loaded text must be taken apart before its
  // fields can be read.
  m_importExportBezeichnungPtr.DoDataExchange(dx, "LVBO", "IMPORTBEZ", "m_lvGrunddaten.m_importExportBezeichnungPtr",
                                              lv, id);
  m_infoTextPtr.DoDataExchange(dx, "LVBO", "INFOTEXT", "m_lvGrunddaten.m_infoTextPtr", lv, id);
  dx.Exchange("LVBO", "STICHTALT1", "m_lvGrunddaten.m_stichtagAlt", m_stichtagAlt, id);
  dx.Exchange("LVBO", "STICHTNEU1", "m_lvGrunddaten.m_stichtagNeu", m_stichtagNeu, id);
  dx.Exchange("LVBO", "PERIODE", "m_lvGrunddaten.m_periode", m_periode, id);
  // The stages are exchanged as a list of references, and their order carries meaning because the
  // statuses are matched to them by position.
  m_ausbauArr.HandleAssocDataExchange(dx, "LVBO", "AUSBAUREF", "m_lvGrunddaten.m_ausbauArr", lv, id, 0, 1,
                                      ZRAusbaustufe::ClassId());
  dx.Exchange("LVBO", "SCHAETZUNG", "m_lvGrunddaten.m_kostenermittlung", m_kostenermittlung, id);
  m_termin2GldPtr.HandleKeytabThis(dx, "LVBO", "TERMIN2REF", "ZRGLD", "m_lvGrunddaten.m_termin2GldPtr", nullptr, lv,
                                   id);
  // The position option is exchanged through its option string, so the option object and its
  // pointer to the LV stay in place.
  dx.Exchange("LVBO", "SPOSOPTION", "m_lvGrunddaten.SPosOption().GetOptionStr()", m_sPosOption.GetOptionStr(), id);
  dx.Exchange("LVBO", "RE_INPUT_OPT", "m_lvGrunddaten.m_rechnungInputMethod", m_rechnungInputMethod, id);
}
