/*
 * Holds one bidder of an award unit: a flag word for its kind and states, name, mark, factor,
 * dates, an address and named percentage conditions, all exchanged with the table VERGBIETER.
 * Bidders form a tree whose root alone refers to the award unit; the others climb to that root to
 * reach the unit and, through it, the LV. Setters compare first and call SetModified only on a
 * real change, which marks the unit as well as the bidder; several of them also ask StoresChanges
 * before marking. The displayed designation is computed on request from kind, option, stored name
 * and address.
 */
#include "award/ZRVergabeBieter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZROptionManager.h"

ZR_IMPLEMENT_DYNCREATE(ZRVergabeBieter, ZRPersistentNode, 2845)
ZR_IMPLEMENT_DYNCREATE(ZRVergabeBieterRoot, ZRVergabeBieter, 2846)

namespace {
constexpr const char* kBieterTable = "VERGBIETER";
constexpr unsigned kNewBieterFlag = 0x2003;
constexpr unsigned kShowShortTermOption = 21395;
// The text of each kind, in the order the kinds are tested.
struct KindText {
  int kind;
  unsigned id;
  const char* fallback;
};
// The real kind has no entry because GetBez builds its text from the bidder's own name or address.
// For a flag word with several of these bits, the first matching row decides.
constexpr KindText kBieterKindTexts[] = {
    {ZRVergabeBieter::TYPE_IDEAL, 8344, "Idealbieter"},     {ZRVergabeBieter::TYPE_MITTEL, 8345, "Mittelwert"},
    {ZRVergabeBieter::TYPE_MAXIMA, 8346, "Maximum"},        {ZRVergabeBieter::TYPE_EIGENKALK, 8347, "Eigenkalkulation"},
    {ZRVergabeBieter::TYPE_GDV, 8348, "GdV"},               {ZRVergabeBieter::TYPE_VERGABE, 8349, "Vergabe"},
};
ZRString BieterResourceText(unsigned id, const char* fallback) {
  ZRString text;
  text.LoadOrDefault(id, fallback);
  return text;
}
}  // namespace

// ---- construction and copies ---------------------------------------------------------------

ZRVergabeBieter::ZRVergabeBieter() {
  // Each reference and the aggregate must know the object they belong to, so this is done in the
  // constructor for every new object; the copy constructor gets it by delegating here before it
  // copies values.
  m_foreignKey.SetOwner(this);
  m_firmenAdrPtr.SetOwner(this);
  m_bieterAdrPtr.SetOwner(this);
  m_nuGeneralienAggr.SetOwner(this);
  ZRVergabeBieter::Initialize();
}

// The cast is needed because Copy reads the source through getters that are not const. The dates
// are not part of Copy, so the new bidder keeps those set by Initialize.
ZRVergabeBieter::ZRVergabeBieter(const ZRVergabeBieter& other) : ZRVergabeBieter() {
  Copy(const_cast<ZRVergabeBieter&>(other), true);
}

// Takes the plain values and the dates but neither the address references nor the conditions,
// which stay those of the target. Use Copy where these must come along. Nothing is marked as
// modified at this level.
ZRVergabeBieter& ZRVergabeBieter::operator=(const ZRVergabeBieter& other) {
  if (this == &other) return *this;
  ZRPersistentNode::operator=(other);
  m_bieterName = other.m_bieterName;
  m_kennzeichen = other.m_kennzeichen;
  m_aufAbschlagsfaktor = other.m_aufAbschlagsfaktor;
  m_flag = other.m_flag;
  m_tempRang = other.m_tempRang;
  m_bieterNummer = other.m_bieterNummer;
  m_ausgangAm = other.m_ausgangAm;
  m_ausgangFaxAm = other.m_ausgangFaxAm;
  m_eingangAm = other.m_eingangAm;
  m_angebotsFrist = other.m_angebotsFrist;
  m_bindeFrist = other.m_bindeFrist;
  m_bemerkung = other.m_bemerkung;
  return *this;
}

ZRVergabeBieter::~ZRVergabeBieter() = default;

// Resets only the flags, the number and the dates. On ReInitialize this class leaves name, mark,
// factor, remark, address and conditions as they are.
void ZRVergabeBieter::Initialize() {
  m_flag = static_cast<int>(kNewBieterFlag);
  m_bieterNummer = 0;
  for (ZRDate* d : {&m_ausgangAm, &m_ausgangFaxAm, &m_eingangAm, &m_angebotsFrist, &m_bindeFrist}) d->SetDbValue(0);
}

void ZRVergabeBieter::ReInitialize() {
  ZRPersistentNode::ReInitialize();
  Initialize();
}

// Takes the values, the address and, on request, the conditions of another bidder, but no dates.
// The name is assigned before the address because SetBieterAdr fills an empty name from the
// address text; the other way round, this bidder's old name would block that, and the source's
// name would then overwrite the result.
void ZRVergabeBieter::Copy(ZRVergabeBieter& source, bool withConditions) {
  if (this == &source) return;
  m_bieterName = source.m_bieterName;
  m_kennzeichen = source.m_kennzeichen;
  m_aufAbschlagsfaktor = source.m_aufAbschlagsfaktor;
  m_tempRang = source.m_tempRang;
  m_bieterNummer = source.m_bieterNummer;
  m_flag = source.m_flag;
  m_bemerkung = source.m_bemerkung;
  // A private address stays private.
  ZRFirmenAdresse* address = nullptr;
  // This overload delivers the private address first and the company address otherwise, through
  // the common base type. SetBieterAdr finds the real type again by a cast and stores it in the
  // matching reference.
  source.GetBieterAdr(address);
  SetBieterAdr(address);
  if (withConditions) {
    std::vector<ZRLvNuGeneralie*> theirs;
    source.m_nuGeneralienAggr.GetAll(theirs);
    // Owns the temporary copies until SetGeneralien has returned; they are released at the end of
    // this block. The source's own conditions are never handed on, so their parent stays
    // untouched.
    std::vector<std::unique_ptr<ZRLvNuGeneralie>> made;
    ZRPtrArray<ZRLvNuGeneralie*> list;
    for (ZRLvNuGeneralie* g : theirs) {
      made.push_back(std::make_unique<ZRLvNuGeneralie>());
      *made.back() = *g;
      // Set after the assignment, so that the parent is this bidder whatever the assignment
      // carried over.
      made.back()->SetParentBieter(this);
      list.Add(made.back().get());
    }
    // SetGeneralien keeps copies of its own.
    if (list.GetSize() > 0) SetGeneralien(list);
  }
  SetModified(1);
}

// Returns how many conditions were added to the list, not its size: a list of 2 that grows to 5
// gives 3.
int ZRVergabeBieter::GetGeneralien(ZRPtrArray<ZRLvNuGeneralie*>& out) {
  const int before = out.GetSize();
  m_nuGeneralienAggr.GetAll(out);
  return out.GetSize() - before;
}

int ZRVergabeBieter::GetAnzahlGeneralien() { return m_nuGeneralienAggr.GetCount(); }

// Makes the conditions match the given list. An existing condition with the same designation is
// kept as an object and takes over only the percentage; the others are added as new copies. The
// caller keeps ownership of what it passes, and null entries are skipped.
bool ZRVergabeBieter::SetGeneralien(const ZRPtrArray<ZRLvNuGeneralie*>& conditions) {
  std::vector<ZRLvNuGeneralie*> current;
  m_nuGeneralienAggr.GetAll(current);
  std::vector<ZRLvNuGeneralie*> result;
  std::vector<ZRLvNuGeneralie*> made;
  // Runs from last to first, so for a designation given twice the earlier entry wins when it
  // matches an existing condition. With A present and the list A 3, B 1, A 5, A first gets 5 and
  // finally 3.
  for (int i = conditions.GetSize() - 1; i >= 0; --i) {
    const ZRLvNuGeneralie* given = conditions[i];
    if (!given) continue;
    ZRLvNuGeneralie* match = nullptr;
    // Searches only the conditions present before the call, the last one first. Two new entries
    // with the same designation therefore do not find each other and each produce a copy.
    for (auto it = current.rbegin(); it != current.rend() && !match; ++it)
      if ((*it)->GetBez() == given->GetBez()) match = *it;
    if (match) {
      match->SetProzent(given->GetProzent());
      result.push_back(match);
      continue;
    }
    auto* added = new ZRLvNuGeneralie;
    *added = *given;
    added->SetParentBieter(this);
    made.push_back(added);
    result.push_back(added);
  }
  // The list's order, first to last.
  std::reverse(result.begin(), result.end());
  // The aggregate has to take its references before the loop below looks at the counters. Tested
  // earlier, new conditions without a reference would be deleted while still in the result.
  m_nuGeneralienAggr.ReplaceAll(result);
  for (ZRLvNuGeneralie* g : made)
    if (g->GetRefCounter() == 0) delete g;  // a duplicate the aggregate did not take
  SetModified(1);
  return true;
}

// ---- persistence ---------------------------------------------------------------------------

void ZRVergabeBieter::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistentNode::DoDataExchange(dx);
  // Named with its class so that the columns of this level are exchanged under the id of
  // ZRVergabeBieter even when the object is a root; the root uses its own id for the one column it
  // adds.
  const unsigned short cid = ZRVergabeBieter::ClassId();
  m_foreignKey.HandleKeytabThis(dx, kBieterTable, "BOREF", "ZRLV", "m_foreignKey", nullptr, this, cid);
  korvel::codec::ExchangeKept(dx, kBieterTable, "FLAG", "m_flag", m_flag, m_flagKept, cid);
  korvel::codec::ExchangeChecked(dx, kBieterTable, "AAF", "m_aufAbschlagsfaktor", m_aufAbschlagsfaktor, cid);
  dx.Exchange(kBieterTable, "BIETERNAME", "m_bieterName", m_bieterName, cid);
  dx.Exchange(kBieterTable, "KENNZEICHEN", "m_kennzeichen", m_kennzeichen, cid);
  korvel::codec::ExchangeChecked(dx, kBieterTable, "BIETERNR", "m_bieterNummer", m_bieterNummer, cid);
  dx.Exchange(kBieterTable, "AUSGANG", "m_ausgangAm", m_ausgangAm, cid);
  dx.Exchange(kBieterTable, "AUSGANGFAX", "m_ausgangFaxAm", m_ausgangFaxAm, cid);
  dx.Exchange(kBieterTable, "EINGANG", "m_eingangAm", m_eingangAm, cid);
  dx.Exchange(kBieterTable, "ANGEBOTSFRIST", "m_angebotsFrist", m_angebotsFrist, cid);
  dx.Exchange(kBieterTable, "BINDEFRIST", "m_bindeFrist", m_bindeFrist, cid);
  dx.Exchange(kBieterTable, "BEMERKUNG", "m_bemerkung", m_bemerkung, cid);
  // Both references get the ids remembered at loading before their key columns are handled, so a
  // reference whose address could not be resolved keeps its stored id.
  m_firmenAdrPtr.RestoreUnresolvedId(dx, m_storedAdrId);
  m_bieterAdrPtr.RestoreUnresolvedId(dx, m_storedBieterAdrId);
  m_firmenAdrPtr.HandleKeytabThis(dx, kBieterTable, "ADRESSREF", "ZRFirmenAdresse", "m_firmenAdrPtr", nullptr, this,
                                  cid);
  m_bieterAdrPtr.HandleKeytabThis(dx, kBieterTable, "BIETERREF", "ZRBieterAdresse", "m_bieterAdrPtr", nullptr, this,
                                  cid);
  // The ids are remembered only after a load, once the key columns above have been read. Other
  // commands must not touch them, as they record what the row contained.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    m_storedAdrId = m_firmenAdrPtr.GetObjId();
    m_storedBieterAdrId = m_bieterAdrPtr.GetObjId();
  }
  m_nuGeneralienAggr.HandleKeytabFor(dx, "ZRLvNuGeneralie", "m_foreignKey", nullptr, this, "m_nuGeneralienAggr");
}

// ---- navigation ----------------------------------------------------------------------------

ZRVergabeBieter* ZRVergabeBieter::GetRoot() {
  ZRPersistentNode* node = this;
  while (ZRPersistentNode* parent = node->GetParent()) node = parent;
  return dynamic_cast<ZRVergabeBieter*>(node);
}

ZRVergabeEinheit* ZRVergabeBieter::GetVergabeEinheit() {
  ZRVergabeBieter* root = GetRoot();
  // Without the comparison with this, a topmost bidder of the plain class would ask itself again
  // and again. Such a bidder has no unit, and callers must expect null.
  if (!root || root == this || !root->IsRootItem()) return nullptr;
  return root->GetVergabeEinheit();
}

ZRLV* ZRVergabeBieter::GetLV() {
  ZRVergabeEinheit* unit = GetVergabeEinheit();
  return unit ? unit->GetLV() : nullptr;
}

// The unit is marked along with the bidder, since a changed bidder is a change of its award unit.
// A bidder not attached to a unit marks only itself.
void ZRVergabeBieter::SetModified(int modified) {
  if (ZRVergabeEinheit* unit = GetVergabeEinheit()) unit->SetModified(modified);
  ZRPersistentNode::SetModified(modified);
}

// ---- flags ---------------------------------------------------------------------------------

int ZRVergabeBieter::GetType() {
  for (int kind : {TYPE_REAL, TYPE_IDEAL, TYPE_MITTEL, TYPE_MAXIMA, TYPE_EIGENKALK, TYPE_GDV, TYPE_VERGABE})
    if ((m_flag & kind) != 0) return kind;
  return 0x100;
}

// Kinds exclude each other: all bits of FLAG_KINDS are cleared before the new one is set.
// Switching off therefore leaves no kind at all, whichever was set before. Nothing is marked as
// modified here; SetReal does that itself, the other kind setters do not.
int ZRVergabeBieter::SetKind(int kind, int on) {
  m_flag = (m_flag & ~static_cast<int>(FLAG_KINDS)) | (on ? kind : 0);
  return 1;
}

int ZRVergabeBieter::SetActive(int on) {
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_ACTIVE) : (m_flag & ~static_cast<int>(FLAG_ACTIVE));
  if (old != m_flag && StoresChanges()) SetModified(1);
  return 1;
}

int ZRVergabeBieter::SetReal(int on) {
  const int old = m_flag;
  SetKind(TYPE_REAL, on);
  if (old != m_flag) SetModified(1);
  return 1;
}

int ZRVergabeBieter::SetIdeal(int on) { return SetKind(TYPE_IDEAL, on); }
int ZRVergabeBieter::SetMittelwert(int on) { return SetKind(TYPE_MITTEL, on); }
int ZRVergabeBieter::SetMaxima(int on) { return SetKind(TYPE_MAXIMA, on); }
int ZRVergabeBieter::SetEigenKalkulation(int on) { return SetKind(TYPE_EIGENKALK, on); }
int ZRVergabeBieter::SetGdV(int on) { return SetKind(TYPE_GDV, on); }
int ZRVergabeBieter::SetVergabe(int on) { return SetKind(TYPE_VERGABE, on); }

// Refuses with 0 for bidders that are not real, ideal, mean or maximum. Withdrawing the award also
// lifts the fixed prices, even if the done bit was already off; setting it does not fix them.
int ZRVergabeBieter::SetVergabeDone(int on) {
  if ((m_flag & (TYPE_REAL | TYPE_IDEAL | TYPE_MITTEL | TYPE_MAXIMA)) == 0) return 0;
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_DONE) : (m_flag & ~static_cast<int>(FLAG_DONE));
  if (old != m_flag) SetModified(1);
  if (!on) SetPricesFixed(false);
  return 1;
}

// Same restriction on kinds as SetVergabeDone, but the fixed prices stay as they are in both
// directions.
int ZRVergabeBieter::SetTeilVergabeDone(int on) {
  if ((m_flag & (TYPE_REAL | TYPE_IDEAL | TYPE_MITTEL | TYPE_MAXIMA)) == 0) return 0;
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_TEIL) : (m_flag & ~static_cast<int>(FLAG_TEIL));
  if (old != m_flag) SetModified(1);
  return 1;
}

int ZRVergabeBieter::SetBezug(int on) {
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_BEZUG) : (m_flag & ~static_cast<int>(FLAG_BEZUG));
  if (old != m_flag && StoresChanges()) SetModified(1);
  return 1;
}

// Keeps one independent bit for each of the quantity types 0 and 1. Only a real bidder can take
// it, others get 0; a higher quantity type changes nothing and still returns 1.
int ZRVergabeBieter::SetBezugMengenabhaengig(int on, unsigned char qt) {
  if (!IsReal()) return 0;
  if (qt > 1) return 1;
  const int bit = qt == 0 ? FLAG_BEZUG_QT0 : FLAG_BEZUG_QT1;
  const int old = m_flag;
  m_flag = on ? (m_flag | bit) : (m_flag & ~bit);
  if (old != m_flag) SetModified(1);
  return 1;
}

int ZRVergabeBieter::IsBezugMengenabhaengig(unsigned char qt) const {
  if (qt > 1) return 0;
  return (m_flag & (qt == 0 ? FLAG_BEZUG_QT0 : FLAG_BEZUG_QT1)) != 0 ? 1 : 0;
}

int ZRVergabeBieter::SetCalkBieterMengen(int on) {
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_BIETERMENGEN) : (m_flag & ~static_cast<int>(FLAG_BIETERMENGEN));
  if (old != m_flag) SetModified(1);
  return 1;
}

void ZRVergabeBieter::SetProjektBek(int on) {
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_PROJEKT) : (m_flag & ~static_cast<int>(FLAG_PROJEKT));
  if (old != m_flag && StoresChanges()) SetModified(1);
}

bool ZRVergabeBieter::SetPricesFixed(bool on) {
  const int old = m_flag;
  m_flag = on ? (m_flag | FLAG_FIXED) : (m_flag & ~static_cast<int>(FLAG_FIXED));
  if (old != m_flag) SetModified(1);
  return true;
}

// ---- plain values --------------------------------------------------------------------------

void ZRVergabeBieter::SetBieterName(const ZRString& name) {
  if (name == m_bieterName) return;
  m_bieterName = name;
  SetModified(1);
}

void ZRVergabeBieter::SetKennzeichen(const ZRString& mark) {
  if (mark == m_kennzeichen) return;
  m_kennzeichen = mark;
  if (StoresChanges()) SetModified(1);
}

void ZRVergabeBieter::SetBemerkung(const ZRString& remark) {
  if (remark == m_bemerkung) return;
  m_bemerkung = remark;
  if (StoresChanges()) SetModified(1);
}

// Common path of the date setters. The date passed in must belong to this bidder, because the
// change is marked on this object.
void ZRVergabeBieter::SetDate(ZRDate& member, const ZRDate& date) {
  if (member == date) return;
  member = date;
  if (StoresChanges()) SetModified(1);
}

void ZRVergabeBieter::SetNummer(int number) {
  if (number == m_bieterNummer) return;
  m_bieterNummer = number;
  SetModified(1);
}

int ZRVergabeBieter::SetAAF(const ZRNumber& factor) {
  if (!(factor != m_aufAbschlagsfaktor)) return 1;
  m_aufAbschlagsfaktor = factor;
  SetModified(1);
  return 1;
}

// ---- designations --------------------------------------------------------------------------

void ZRVergabeBieter::InvalidateOptions() {
  ++s_optionsStamp;
  s_showShortTermOpt = 255;
}

bool ZRVergabeBieter::GetShowShortTerm() {
  if (s_showShortTermOpt == 255) {
    // The option is read for the category of the LV, so it can be asked only once the bidder
    // reaches one. Until then nothing is cached and a later call tries again. A missing option
    // manager or option is cached as 0.
    if (ZRLV* lv = GetLV()) {
      int value = 0;
      if (theOptMgrPtr && theOptMgrPtr->GetOption(kShowShortTermOption, value, lv->GetCategory()))
        s_showShortTermOpt = static_cast<unsigned char>(value != 0 ? 1 : 0);
      else
        s_showShortTermOpt = 0;
    }
  }
  return s_showShortTermOpt != 0;
}

// Real bidders and the root show the address's short designation or the stored name, depending on
// the option; if that is empty, the address text steps in. Every other bidder shows the fixed text
// of its kind.
ZRString ZRVergabeBieter::GetBez() {
  if (IsReal() || IsRootItem()) {
    ZRBieterAdresse* priv = m_bieterAdrPtr.Get();
    ZRFirmenAdresse* master = m_firmenAdrPtr.Get();
    ZRString text;
    if (GetShowShortTerm()) {
      if (priv) text = priv->GetKurzBez();
      if (master) text = master->GetKurzBez();
    } else {
      text = m_bieterName;
    }
    if (text.empty()) {
      if (priv) text = priv->GetText();
      else if (master) text = master->GetText();
    }
    return text;
  }
  for (const KindText& k : kBieterKindTexts)
    if ((m_flag & k.kind) != 0) return BieterResourceText(k.id, k.fallback);
  return BieterResourceText(8350, "");
}

// Builds the designation with optional additions, for example "Auftrag: Muster (X)" for name
// Muster and mark X.
ZRString ZRVergabeBieter::GetFullBez(bool withMark, bool withAwardPrefix) {
  ZRString text;
  if (withAwardPrefix) {
    ZRVergabeEinheit* unit = GetVergabeEinheit();
    ZRLV* lv = unit ? unit->GetLV() : nullptr;
    // The prefix appears only for the bidder to whom the unit is awarded, in a subcontractor LV,
    // and once that award is done. The phase of the LV then chooses between the two words.
    if (unit && lv && unit->GetVergabeBieter() == this && lv->IsNachUnternehmerLV() && unit->IsVergabeDone(nullptr)) {
      text = lv->IsAuftragsPhase() ? BieterResourceText(12471, "Auftrag") : BieterResourceText(15151, "Vergabe");
      text += ": ";
    }
  }
  text += GetBez();
  if (withMark && !text.empty() && !m_kennzeichen.empty()) {
    text += " (";
    text += m_kennzeichen;
    text += ")";
  }
  return text;
}

// ---- address -------------------------------------------------------------------------------

void ZRVergabeBieter::SetBieterAdr(ZRBieterAdresse* address) {
  // Removing an address that is not there must not mark the bidder as modified, hence the check
  // before clearing.
  if (!address) {
    if (!HasBieterAdr()) return;
    ClearBieterAdr();
    SetModified(1);
    return;
  }
  if (m_bieterAdrPtr.Get() == address) return;
  m_bieterAdrPtr = address;
  // The bidder refers to either a private or a company address, so setting one empties the other.
  // The remembered ids are dropped too; otherwise an old unresolved reference could come back at
  // the next exchange.
  m_firmenAdrPtr = static_cast<ZRFirmenAdresse*>(nullptr);
  m_storedAdrId = korvel::pid::Null();
  m_storedBieterAdrId = korvel::pid::Null();
  // A name already stored wins over the address text; only an empty one is filled.
  if (m_bieterName.empty()) m_bieterName = address->GetText();
  SetModified(1);
}

void ZRVergabeBieter::SetBieterAdr(ZRFirmenAdresse* address) {
  // The static type may hide a private address, which belongs in the other reference. The cast to
  // it selects the other overload, and so does the typed null below, where a bare nullptr would be
  // ambiguous.
  if (auto* priv = dynamic_cast<ZRBieterAdresse*>(address)) return SetBieterAdr(priv);
  if (!address) return SetBieterAdr(static_cast<ZRBieterAdresse*>(nullptr));
  if (m_firmenAdrPtr.Get() == address) return;
  m_firmenAdrPtr = address;
  m_bieterAdrPtr = static_cast<ZRBieterAdresse*>(nullptr);
  m_storedAdrId = korvel::pid::Null();
  m_storedBieterAdrId = korvel::pid::Null();
  if (m_bieterName.empty()) m_bieterName = address->GetText();
  SetModified(1);
}

void ZRVergabeBieter::ClearBieterAdr() {
  m_firmenAdrPtr = static_cast<ZRFirmenAdresse*>(nullptr);
  m_bieterAdrPtr = static_cast<ZRBieterAdresse*>(nullptr);
  m_storedAdrId = korvel::pid::Null();
  m_storedBieterAdrId = korvel::pid::Null();
}

// True as soon as one of the two references does, judged with the ids remembered at the last load.
bool ZRVergabeBieter::AddressNamesNoRow() {
  return m_firmenAdrPtr.NamesNoRow(m_storedAdrId) || m_bieterAdrPtr.NamesNoRow(m_storedBieterAdrId);
}

void ZRVergabeBieter::ReportUnresolvedRefs(const ZRString& owner) {
  const char* outcome = "the bidder keeps it as stored and gets no address in its place";
  if (m_firmenAdrPtr.NamesNoRow(m_storedAdrId))
    korvel::codec::ReportUnresolvedReference(kBieterTable, GetObjId(), "ADRESSREF", m_storedAdrId, owner, outcome);
  if (m_bieterAdrPtr.NamesNoRow(m_storedBieterAdrId))
    korvel::codec::ReportUnresolvedReference(kBieterTable, GetObjId(), "BIETERREF", m_storedBieterAdrId, owner,
                                             outcome);
}

// Sets the output in every case, to null when there is no address, so a caller's old pointer never
// survives. The overload for private addresses does not fall back to the company address.
int ZRVergabeBieter::GetBieterAdr(ZRFirmenAdresse*& out) {
  out = m_bieterAdrPtr.Get();
  if (!out) out = m_firmenAdrPtr.Get();
  return out ? 1 : 0;
}

int ZRVergabeBieter::GetBieterAdr(ZRBieterAdresse*& out) {
  out = m_bieterAdrPtr.Get();
  return out ? 1 : 0;
}

ZRString ZRVergabeBieter::GetKrediNr() {
  ZRFirmenAdresse* address = nullptr;
  return GetBieterAdr(address) ? address->GetKrediNr() : ZRString();
}

ZRString ZRVergabeBieter::GetAdrName() {
  ZRFirmenAdresse* address = nullptr;
  return GetBieterAdr(address) ? address->GetName() : ZRString();
}

// ---- filter --------------------------------------------------------------------------------

bool ZRVergabeBieter::IsInFilter(ZRDataFilter* filter) {
  if (!filter || filter->IsEmpty()) return true;
  for (filter->Reset(); !filter->IsDone(); filter->Next()) {
    switch (filter->GetAttributeId()) {
      case 9345: filter->SetValue(ZRString()); break;  // creditor number: no address yet
      case 12662: filter->SetValue(m_ausgangAm); break;
      case 12663: filter->SetValue(m_ausgangFaxAm); break;
      case 12664: filter->SetValue(m_angebotsFrist); break;
      case 12665: filter->SetValue(m_eingangAm); break;
      case 12666: filter->SetValue(m_bindeFrist); break;
      case 12670: filter->SetValue(m_kennzeichen); break;
      case 12671: filter->SetValue(m_bemerkung); break;
      case 17848: filter->SetValue(m_bieterName); break;
      // Neither supplied with a value nor declared unused, unlike the attributes in the default
      // branch.
      case 12667: break;
      default: filter->SetValueUnused(); break;
    }
  }
  if (!filter->IsEvaluatable()) return true;
  std::vector<int> rows;
  return filter->Evaluate(rows, 1) != 0;
}

// ---- root ----------------------------------------------------------------------------------

ZRVergabeBieterRoot::ZRVergabeBieterRoot() { m_vergabeEinheitPtr.SetOwner(this); }

// The unit reference is not copied: the new root belongs to no unit until SetVergabeEinheit is
// called. Assignment likewise leaves the target's unit unchanged.
ZRVergabeBieterRoot::ZRVergabeBieterRoot(const ZRVergabeBieterRoot& other) : ZRVergabeBieterRoot() {
  ZRVergabeBieter::Copy(const_cast<ZRVergabeBieterRoot&>(other), true);
}

ZRVergabeBieterRoot& ZRVergabeBieterRoot::operator=(const ZRVergabeBieterRoot& other) {
  ZRVergabeBieter::operator=(other);
  return *this;
}

void ZRVergabeBieterRoot::DoDataExchange(ZRDataExchange& dx) {
  ZRVergabeBieter::DoDataExchange(dx);
  m_vergabeEinheitPtr.HandleKeytabThis(dx, kBieterTable, "VERGEINHREF", "ZRVergabeEinheit", "m_vergabeEinheitPtr",
                                       nullptr, this, ClassId());
}

// Ends the climb started by the other bidders: the root answers from its own reference instead of
// looking for a parent.
ZRVergabeEinheit* ZRVergabeBieterRoot::GetVergabeEinheit() { return m_vergabeEinheitPtr.Get(); }

void ZRVergabeBieterRoot::SetVergabeEinheit(ZRVergabeEinheit* unit) {
  if (m_vergabeEinheitPtr.Get() == unit) return;
  m_vergabeEinheitPtr = unit;
  // Calls the base version directly, because the bidder's own SetModified would also mark the unit
  // that has just been assigned. Only the root's row changes here.
  ZRPersistent::SetModified(1);
}
