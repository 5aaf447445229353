// The cost-estimate line: construction, copying, where it hangs, its row of
// LVANSATZ, the factor-type texts, the flags word and the structural tests.

#include "costestimate/ZRLVKostenAnsatzItem.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <typeinfo>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVItemParent.h"
#include "items/ZRLVException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRSchema.h"
#include "platform/ZRStatesPool.h"
#include "support/ZRSparsePart.h"
#include "support/ZRStringUtil.h"
#include "support/ZRFastCast.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVKostenAnsatzItem, ZRLVItem, 4727)
ZR_IMPLEMENT_DYNCREATE(ZRLVKostenAnsatzRoot, ZRLVKostenAnsatzItem, 5340)

namespace {

constexpr const char* kTableKostenAnsatzItem = "LVANSATZ";
// Columns are declared, and registered ids looked up, under the line's class
// whatever the kind of the row (roots share the table).
constexpr const char* kClassName = "ZRLVKostenAnsatzItem";

// The display texts of F, L and '-', loaded once.
ZRString g_faktorTypeTexts[3];

bool RegisteredId(ZRDataExchange& dx, const char* member, ZRPObjId& id) {
  // Most members are named by no registered id: one question tells.
  if (!korvel::platform::IsRegisteredMember(member)) return false;
  if (ZRPersistent::FindForeignKeyValue(member, kClassName, id) &&
      korvel::pid::IsValid(id))
    return true;
  return dx.GetRegisteredId(member, id) && korvel::pid::IsValid(id);
}

// The id of a persistent object, made on store when it has none yet, so that a
// reference to a new object survives its first save.
ZRPObjId IdOf(ZRPersistent* object, ZRDataExchange& dx) {
  if (!object) return korvel::pid::Null();
  if (korvel::pid::IsNull(object->GetObjId()) && dx.GetCommand() == ZRDataExchange::DX_STORE)
    if (ZRDatabase* db = dx.GetDatabase()) db->GetNewObjectId(object);
  return object->GetObjId();
}

// One object-id column: declared, read into `id`, or written from `id`.
void IdColumn(ZRDataExchange& dx, const char* column, const char* member, ZRPObjId& id) {
  const unsigned short classId = ZRLVKostenAnsatzItem::ClassId();
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(kTableKostenAnsatzItem, column, member, ZRColType::ObjId, classId);
      break;
    case ZRDataExchange::DX_LOAD:
      id = korvel::pid::Null();
      dx.GetData(kTableKostenAnsatzItem, column, id);
      break;
    case ZRDataExchange::DX_STORE: {
      ZRPObjId registered;
      if (RegisteredId(dx, member, registered)) id = registered;
      dx.SetData(kTableKostenAnsatzItem, column, id);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (dx.GetMemberName() == member) dx.SetTabCol(kTableKostenAnsatzItem, column, member, ZRColType::ObjId, classId);
      break;
    default:
      break;
  }
}

// A reference column: the id of the object held (made on store), the loaded
// id into `id` and the object forgotten until it is asked for.
// Forgets a held object that its database no longer keeps under the stored
// id (master data or an item of another LV read again, let go of, or its
// deletion saved): the id stays, and the next question finds the object
// read anew, or none. An object without id yet is held as it was set.
template <class T>
void ForgetGone(const ZRPersistent* owner, T*& object, const ZRPObjId& id) {
  if (object && korvel::pid::IsValid(id) && !theDatabaseManager.IsLive(object, id, owner->GetDatabase()))
    object = nullptr;
}

template <class T>
void RefColumn(ZRDataExchange& dx, const char* column, const char* member, T*& object, ZRPObjId& id) {
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) ForgetGone(dx.GetObject(), object, id);
  if (dx.GetCommand() == ZRDataExchange::DX_STORE && object) id = IdOf(object, dx);
  IdColumn(dx, column, member, id);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) object = nullptr;
}

template <class T>
T* Resolve(ZRDatabase* db, const ZRPObjId& id) {
  if (!db || !korvel::pid::IsValid(id)) return nullptr;
  try {
    return korvel::FastCast<T*>(db->LoadObject(id, T::GetThisClass()));
  } catch (const ZRException&) {
    return nullptr;  // a reference that cannot be loaded counts as none
  }
}

// The referenced object: the one known, else loaded by its id.
template <class T, class Owner>
T* Referenced(const Owner* owner, T* const& object, const ZRPObjId& id) {
  ForgetGone(owner, const_cast<T*&>(object), id);
  if (!object && korvel::pid::IsValid(id)) const_cast<T*&>(object) = Resolve<T>(owner->GetDatabase(), id);
  return object;
}

// Whether two numbers hold the same bits (an empty number equals only the empty one).
bool SameBits(const ZRNumber& a, const ZRNumber& b) {
  return std::bit_cast<std::uint64_t>(a.GetRawValue()) == std::bit_cast<std::uint64_t>(b.GetRawValue());
}

template <class T>
bool SetReference(T*& object, ZRPObjId& id, T* value) {
  if (value == object && (value || korvel::pid::IsNull(id))) return false;
  object = value;
  id = value ? value->GetObjId() : korvel::pid::Null();
  return true;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

ZRLVKostenAnsatzItem::ZRLVKostenAnsatzItem() { Initialize(); }

ZRLVKostenAnsatzItem::ZRLVKostenAnsatzItem(const ZRLVKostenAnsatzItem& other) : ZRLVItem(other) {
  Initialize();
  Copy(const_cast<ZRLVKostenAnsatzItem&>(other));
}

ZRLVKostenAnsatzItem& ZRLVKostenAnsatzItem::operator=(const ZRLVKostenAnsatzItem& other) {
  if (this == &other) return *this;
  ZRLVItem::operator=(other);
  // The parts of the source (the recipe, the flags word, the quantity
  // reference and the ATF with them), with the recipe lines this line owns.
  ZRPtrArray<ZRLVKostenAnsatzItem*>* recipeLines = m_extras->m_rezeptLines.lines;
  ZRLVLeistungsItem* lvPosRef = other.LvPosRefObject();
  m_extras = other.m_extras;
  if (recipeLines) m_extras.Edit().m_rezeptLines.lines = recipeLines;
  m_hour = other.m_hour;
  // The source's item, told apart from this line's own position.
  SetLvPosRefObject(lvPosRef);
  m_lvPosRefId = other.m_lvPosRefId;
  m_kostenart = other.m_kostenart;
  m_kostenartId = other.m_kostenartId;
  m_menge = other.m_menge;
  m_ansatz = other.m_ansatz;
  m_faktor = other.m_faktor;
  m_faktorType = other.m_faktorType;
  m_faktorTypeStored = other.m_faktorTypeStored;
  m_calcWert = other.m_calcWert;
  // Formula numbers copied by assignment keep the source's resolver context.
  InstallResolvers();
  return *this;
}

ZRLVKostenAnsatzItem::~ZRLVKostenAnsatzItem() { ResetRezeptKostenAnsatzArray(); }

void ZRLVKostenAnsatzItem::Initialize() {
  if (m_extras.Exists()) {
    Extras& extras = m_extras.Edit();
    extras.m_rezeptReferenced = 0;
    extras.m_rezept = nullptr;
    extras.m_rezeptId = korvel::pid::Null();
    extras.m_ATF = ZRNumber(1);
    extras.m_isMengenBezug = 0;
    extras.m_kostenansatzFlags = 0;
    extras.m_excludeCalculation = 0;
    extras.m_nuPosRef = nullptr;
    extras.m_nuPosRefId = korvel::pid::Null();
    extras.m_verPos = nullptr;
    extras.m_verPosId = korvel::pid::Null();
    extras.m_istKosten = ZRNumber();
    extras.m_kostenartKey.Empty();
  }
  SetLvPosRefObject(nullptr);
  m_lvPosRefId = korvel::pid::Null();
  m_faktorType = FAKTOR_NONE;
  ResetRezeptKostenAnsatzArray();
  RegisterFaktorTypeTexts();
  InstallResolvers();
}

void ZRLVKostenAnsatzItem::InstallResolvers() {
  m_menge.SetSymbolResolver(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
  m_ansatz.SetSymbolResolver(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
  m_faktor.SetSymbolResolver(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(this));
}

void ZRLVKostenAnsatzItem::Copy(ZRLVKostenAnsatzItem& other) {
  m_kostenart = other.GetKostenArt();
  m_kostenartId = m_kostenart ? m_kostenart->GetObjId() : korvel::pid::Null();
  ZRStundenart* bas = other.GetBAS();
  if (m_hour.Exists() || bas || other.m_hour.Exists()) {
    HourType& mine = m_hour.Edit();
    mine.m_bas = bas;
    mine.m_basId = bas ? bas->GetObjId() : korvel::pid::Null();
    mine.m_bedarfProEinheit = other.m_hour->m_bedarfProEinheit;
  }
  ZRRezept* rezept = other.GetRezept();
  if (m_extras.Exists() || rezept) {
    Extras& mine = m_extras.Edit();
    mine.m_rezept = rezept;
    mine.m_rezeptId = rezept ? rezept->GetObjId() : korvel::pid::Null();
  }
  m_menge = other.m_menge;
  m_ansatz = other.m_ansatz;
  m_faktor = other.m_faktor;
  InstallResolvers();
  m_faktorType = other.GetFaktorType();
  m_calcWert = other.m_calcWert;
  ZRFormulaNumber nachlassFaktor = other.m_extras->m_nachlassFaktor;
  // Outside order LVs a copy takes the award factor its LV keeps for the cost type.
  if (ZRLV* lv = other.GetLv(0); lv && !lv->IsAuftragsLV() && m_kostenart)
    nachlassFaktor = lv->GetBerechnungNFOption() ? lv->GetVergabeFaktorKumulativ(m_kostenart)
                                                : lv->GetVergabeFaktor(m_kostenart);
  if (m_extras.Exists() || !korvel::sparse::IsNew(nachlassFaktor)) m_extras.Edit().m_nachlassFaktor = nachlassFaktor;
  if (m_extras.Exists() || other.m_extras.Exists()) {
    Extras& mine = m_extras.Edit();
    const Extras& theirs = other.m_extras.Get();
    mine.m_istKosten = theirs.m_istKosten;
    mine.m_grenzwertVergabe = theirs.m_grenzwertVergabe;
    mine.m_vergabe = theirs.m_vergabe;
    mine.m_bemerkung = theirs.m_bemerkung;
    mine.m_nuInfo = theirs.m_nuInfo;
    mine.m_ekId = theirs.m_ekId;
    mine.m_kalkIst = theirs.m_kalkIst;
  }
  const long flags = other.GetKostenansatzFlags();
  if (m_extras.Exists() || flags != 0) m_extras.Edit().m_kostenansatzFlags = flags;
}

void ZRLVKostenAnsatzItem::AfterCopy() { SetNuInfo(ZRString()); }

bool ZRLVKostenAnsatzItem::Extras::IsNew() const {
  static const Extras kDefault;
  return !m_nuPosRef && korvel::pid::Equal(m_nuPosRefId, kDefault.m_nuPosRefId) && !m_verPos &&
         korvel::pid::Equal(m_verPosId, kDefault.m_verPosId) && m_kalkIst == kDefault.m_kalkIst &&
         m_vkWert == kDefault.m_vkWert && m_nuInfo == kDefault.m_nuInfo &&
         m_grenzwertVergabe == kDefault.m_grenzwertVergabe && m_vergabe == kDefault.m_vergabe &&
         m_bemerkung == kDefault.m_bemerkung && m_ekId == kDefault.m_ekId &&
         SameBits(m_istKosten, kDefault.m_istKosten) &&
         SameBits(m_basisdatenMengenReferenz, kDefault.m_basisdatenMengenReferenz) &&
         SameBits(m_basisdatenKostenEinhReferenz, kDefault.m_basisdatenKostenEinhReferenz) &&
         SameBits(m_basisdatenKLFReferenz, kDefault.m_basisdatenKLFReferenz) &&
         korvel::sparse::AllNew(m_nachlassFaktor, m_kostenartKey, m_basKey) && !m_rezeptLines.lines &&
         m_excludeCalculation == kDefault.m_excludeCalculation && !m_rezept &&
         korvel::pid::Equal(m_rezeptId, kDefault.m_rezeptId) && !m_lvPosRef &&
         m_rezeptReferenced == kDefault.m_rezeptReferenced &&
         m_isMengenBezug == kDefault.m_isMengenBezug && m_kostenansatzFlags == kDefault.m_kostenansatzFlags &&
         SameBits(m_ATF, kDefault.m_ATF);
}

bool ZRLVKostenAnsatzItem::HourType::IsNew() const {
  static const HourType kDefault;
  return !m_bas && korvel::pid::Equal(m_basId, kDefault.m_basId) && korvel::sparse::IsNew(m_bedarfProEinheit);
}

void ZRLVKostenAnsatzItem::SetIstKosten(const ZRNumber& v) {
  if (!m_extras.Exists() && SameBits(v, ZRNumber())) return;
  m_extras.Edit().m_istKosten = v;
}

// ---- factor-type texts --------------------------------------------------------------------

void ZRLVKostenAnsatzItem::RegisterFaktorTypeTexts() {
  if (!g_faktorTypeTexts[0].IsEmpty()) return;
  // Without its texts the host was told once; every line made (a load makes
  // one per row) looks again only whether the texts have come since.
  static bool registered = false;
  std::string probe;
  if (registered && !korvel::host::FindResourceString(13972, probe)) return;
  registered = true;
  g_faktorTypeTexts[0] = LoadResourceString(13972);
  g_faktorTypeTexts[1] = LoadResourceString(13973);
  g_faktorTypeTexts[2] = LoadResourceString(13974);
  const unsigned char codes[3] = {FAKTOR_F, FAKTOR_L, FAKTOR_NONE};
  for (unsigned char c : codes) theZRStateUCharPool.AddState(FAKTOR_STATE_SET, c);
  for (int i = 0; i < 3; ++i) theZRStateUCharPool.SetStateText(FAKTOR_STATE_SET, codes[i], g_faktorTypeTexts[i]);
}

ZRString ZRLVKostenAnsatzItem::GetFaktorTypeText(unsigned char code) {
  switch (code) {
    case FAKTOR_F:
      return g_faktorTypeTexts[0];
    case FAKTOR_L:
      return g_faktorTypeTexts[1];
    case FAKTOR_NONE:
      return g_faktorTypeTexts[2];
    default:
      return {};
  }
}

// ---- where the line hangs -----------------------------------------------------------------

ZRLVLeistungsItem* ZRLVKostenAnsatzItem::GetPosition() const {
  if (m_position) return m_position;
  ZRLVItem* top = nullptr;
  if (!korvel::ParentItemOf(this, top)) return nullptr;
  ZRLVItem* up = nullptr;
  while (top && korvel::ParentItemOf(top, up)) top = up;
  if (!top) return nullptr;
  // Mostly the top is an estimate root, told by its type's address: a root
  // holding its position answers it, as its GetPosition() would.
  if (&typeid(*top) == &typeid(ZRLVKostenAnsatzRoot)) {
    auto* root = static_cast<ZRLVKostenAnsatzRoot*>(top);
    if (root->m_position) return root->m_position;
    return root->GetPosition();
  }
  // Lines and their root are the only items that answer IsLVItemKostenAnsatz.
  auto* root = top->IsLVItemKostenAnsatz() ? static_cast<ZRLVKostenAnsatzItem*>(top) : nullptr;
  return root ? root->GetPosition() : nullptr;
}

ZRLVLeistungsItem* ZRLVKostenAnsatzRoot::GetPosition() const {
  if (ZRLVLeistungsItem* item = ZRLVKostenAnsatzItem::GetPosition()) return item;
  return GetLvPosRef();
}

namespace {

// Refuses a line below `line` when it stands in the estimate of an order-LV
// position: the stored estimate of an order LV holds its lines directly
// under the root, so a deeper line would be lost with the next load.
void RefuseSubLineInOrderLv(const ZRLVKostenAnsatzItem* line, ZRNode* node, const char* operation) {
  if (!node || line->IsLVItemKostenAnsatzRoot()) return;
  ZRLVLeistungsItem* item = line->GetPosition();
  if (!item) return;
  // Only the estimate the position holds; trees built for the calculation
  // are the calculation's own.
  const ZRNode* top = line;
  while (top->GetParent()) top = top->GetParent();
  const ZRLVKostenAnsatzItem* real = item->GetRealKostenAnsatzTree();
  if (!real || static_cast<const ZRNode*>(real) != top) return;
  ZRLV* lv = item->GetLv(0);
  if (!lv || !lv->IsAuftragsLV()) return;
  ZRString kas = line->GetKAS();
  if (kas.IsEmpty()) kas = "without cost type";
  throw ZRLVException("In the order LV " + lv->GetName() + " every cost line of position " +
                          item->GetOrdnungsZahl() + " stands directly under its estimate: the line " + kas +
                          " takes no line below it",
                      "ZRLVKostenAnsatzItem", operation);
}

}  // namespace

int ZRLVKostenAnsatzItem::AddChild(ZRNode* node) {
  RefuseSubLineInOrderLv(this, node, "AddChild");
  return ZRLVItem::AddChild(node);
}

int ZRLVKostenAnsatzItem::AddFirstChild(ZRNode* node) {
  RefuseSubLineInOrderLv(this, node, "AddFirstChild");
  return ZRLVItem::AddFirstChild(node);
}

int ZRLVKostenAnsatzItem::InsertChildAt(int index, ZRNode* node) {
  RefuseSubLineInOrderLv(this, node, "InsertChildAt");
  return ZRLVItem::InsertChildAt(index, node);
}

int ZRLVKostenAnsatzItem::InsertChildAfter(int index, ZRNode* node) {
  RefuseSubLineInOrderLv(this, node, "InsertChildAfter");
  return ZRLVItem::InsertChildAfter(index, node);
}

int ZRLVKostenAnsatzItem::SetChildAt(int index, ZRNode* node) {
  RefuseSubLineInOrderLv(this, node, "SetChildAt");
  return ZRLVItem::SetChildAt(index, node);
}

ZRLV* ZRLVKostenAnsatzItem::GetLv(int cache) const {
  if (ZRLVLeistungsItem* item = GetPosition()) return item->GetLv(cache);
  if (ZRLVLeistungsItem* item = GetLvPosRef()) return item->GetLv(cache);
  return nullptr;
}

int ZRLVKostenAnsatzItem::IsDeletable() {
  if (IsNuPosRef()) return 0;
  return ZRLVItem::IsDeletable();
}

int ZRLVKostenAnsatzItem::IsMoveable() {
  if (IsNuPosRef()) return 0;
  return IsVertragsPosRef() ? 0 : 1;
}

int ZRLVKostenAnsatzItem::IsMengenermittlung() const {
  return !HasChilds() && !IsLVItemKostenAnsatzRoot() ? 1 : 0;
}

ZRString ZRLVKostenAnsatzItem::GetObjectInfo() const {
  char address[32];
  std::snprintf(address, sizeof address, "%08lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(this) & 0xFFFFFFFFu));
  return ZRString(korvel::pid::Hex(GetObjId())) + ",\t{" + address + "}KAS=" + GetKAS() + " - " + GetKurzBez();
}

// ---- simple accessors ----------------------------------------------------------------------

void ZRLVKostenAnsatzItem::SetExcludeCalculation(long v) {
  if (v == m_extras->m_excludeCalculation) return;
  m_extras.Edit().m_excludeCalculation = v;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetMengenBezug(int on) {
  if (on == m_extras->m_isMengenBezug) return;
  m_extras.Edit().m_isMengenBezug = on;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetBemerkung(const ZRString& text) {
  if (text == m_extras->m_bemerkung) return;
  m_extras.Edit().m_bemerkung = text;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetEkId(const ZRString& text) {
  if (text == m_extras->m_ekId) return;
  m_extras.Edit().m_ekId = text;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetNuInfo(const ZRString& text) {
  if (text == m_extras->m_nuInfo) return;
  m_extras.Edit().m_nuInfo = text;
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetKostenansatzFlags(long bits) {
  const long flags = m_extras->m_kostenansatzFlags | bits;
  if (m_extras.Exists() || flags != 0) m_extras.Edit().m_kostenansatzFlags = flags;
}

// ---- references kept by id -------------------------------------------------------------------

ZRKostenart* ZRLVKostenAnsatzItem::GetKostenArt() const {
  ZRKostenart* k = Referenced(this, m_kostenart, m_kostenartId);
  // A cost type whose row is gone (deleted and saved, or a damaged file)
  // leaves the line without costs: the user is told once, and the id stays,
  // so a save writes the row back as it was read.
  if (!k && !m_kindTold && korvel::pid::IsValid(m_kostenartId)) {
    m_kindTold = true;
    ZRLV* lv = const_cast<ZRLVKostenAnsatzItem*>(this)->GetLv(0);
    korvel::codec::ReportUnresolvedReference(kTableKostenAnsatzItem, GetObjId(), "KASREF", m_kostenartId,
                                             lv ? "LV " + lv->GetName() : ZRString(),
                                             "the line's costs cannot be calculated and are missing from the prices");
  }
  return k;
}

bool ZRLVKostenAnsatzItem::IsKostenArtMissing(bool toldElsewhere) const {
  const bool told = m_kindTold;
  if (toldElsewhere) m_kindTold = true;
  const bool missing = korvel::pid::IsValid(m_kostenartId) && !GetKostenArt();
  if (toldElsewhere && !missing) m_kindTold = told;
  return missing;
}

void ZRLVKostenAnsatzItem::SetKostenArt(ZRKostenart* k, int dropRecipe) {
  if (k == GetKostenArt()) return;
  m_kindTold = false;
  SetReference(m_kostenart, m_kostenartId, k);
  SetModified(1);
  if (k && dropRecipe) SetRezept(nullptr);
}

ZRRezept* ZRLVKostenAnsatzItem::GetRezept() const {
  return m_extras.Exists() ? Referenced(this, m_extras->m_rezept, m_extras->m_rezeptId) : nullptr;
}

void ZRLVKostenAnsatzItem::SetRezept(ZRRezept* rezept) {
  if (rezept == GetRezept()) return;
  // Unequal to the recipe known, so either there is one, or a new one comes.
  Extras& extras = m_extras.Edit();
  SetReference(extras.m_rezept, extras.m_rezeptId, rezept);
  m_faktorType = rezept ? FAKTOR_F : FAKTOR_NONE;
  SetModified(1);
}

int ZRLVKostenAnsatzItem::IsRezeptReferenced() const {
  return m_extras.Exists() && (korvel::pid::IsValid(m_extras->m_rezeptId) || m_extras->m_rezept) ? 1 : 0;
}

ZRStundenart* ZRLVKostenAnsatzItem::GetBAS() const {
  return m_hour.Exists() ? Referenced(this, m_hour->m_bas, m_hour->m_basId) : nullptr;
}

void ZRLVKostenAnsatzItem::SetBAS(ZRStundenart* h) {
  if (h == GetBAS()) return;
  HourType& hour = m_hour.Edit();
  SetReference(hour.m_bas, hour.m_basId, h);
  SetModified(1);
}

int ZRLVKostenAnsatzItem::HasBAS() const {
  return m_hour.Exists() && (korvel::pid::IsValid(m_hour->m_basId) || m_hour->m_bas) ? 1 : 0;
}

int ZRLVKostenAnsatzItem::HasKostenart() const {
  return korvel::pid::IsValid(m_kostenartId) || m_kostenart || IsRezeptReferenced() ? 1 : 0;
}

ZRLVLeistungsItem* ZRLVKostenAnsatzItem::GetLvPosRef() const {
  if (ZRLVLeistungsItem* item = LvPosRefObject()) {
    // An item of another LV may have gone (see ForgetGone): found again by its id.
    ZRLVLeistungsItem* held = item;
    ForgetGone(this, held, m_lvPosRefId);
    if (held) return held;
    const_cast<ZRLVKostenAnsatzItem*>(this)->SetLvPosRefObject(nullptr);
  }
  if (!korvel::pid::IsValid(m_lvPosRefId)) return nullptr;
  // Not known yet: the item of the stored id, kept once found. (Never the
  // position here: a line whose item is its position knows it.) The part is
  // not given up here, a caller may hold it.
  ZRLVLeistungsItem* item = Resolve<ZRLVLeistungsItem>(GetDatabase(), m_lvPosRefId);
  auto* self = const_cast<ZRLVKostenAnsatzItem*>(this);
  if (item && item == m_position)
    self->m_kindFlag = true;
  else if (item)
    self->m_extras.Edit().m_lvPosRef = item;
  return item;
}

void ZRLVKostenAnsatzItem::SetLvPosRef(ZRLVLeistungsItem* item) {
  if (item == LvPosRefObject() && (item || korvel::pid::IsNull(m_lvPosRefId))) return;
  // The item the stored id names: the line learns the object, its row stays
  // as it is (a save after a load does not rewrite every line).
  if (item && korvel::pid::IsValid(m_lvPosRefId) && korvel::pid::Equal(item->GetObjId(), m_lvPosRefId)) {
    SetLvPosRefObject(item);
    return;
  }
  SetLvPosRefObject(item);
  m_lvPosRefId = item ? item->GetObjId() : korvel::pid::Null();
  SetModified(1);
}

void ZRLVKostenAnsatzItem::SetPositionRef(ZRLVLeistungsItem* item) {
  // The item the line refers to stays, now told apart from the new position
  // or not.
  ZRLVLeistungsItem* ref = LvPosRefObject();
  m_position = item;
  SetLvPosRefObject(ref);
}

void ZRLVKostenAnsatzItem::SetLvPosRefObject(ZRLVLeistungsItem* item) {
  m_kindFlag = item && item == m_position;
  ZRLVLeistungsItem* apart = m_kindFlag ? nullptr : item;
  if (apart == m_extras->m_lvPosRef) return;
  Extras& extras = m_extras.Edit();
  extras.m_lvPosRef = apart;
  // A part that held only the item goes with it.
  if (!apart && extras.IsNew()) m_extras.Reset();
}

ZRLVItem* ZRLVKostenAnsatzItem::GetNuPosRef() {
  return m_extras.Exists() ? Referenced(this, m_extras->m_nuPosRef, m_extras->m_nuPosRefId) : nullptr;
}

void ZRLVKostenAnsatzItem::SetNuPosRef(ZRLVItem* item) {
  if (item == GetNuPosRef()) return;
  Extras& extras = m_extras.Edit();
  SetReference(extras.m_nuPosRef, extras.m_nuPosRefId, item);
  SetModified(1);
  ZRLVItemTree::NoteLinksChanged();
}

int ZRLVKostenAnsatzItem::IsNuPosRef() {
  const Extras& extras = m_extras.Get();
  return korvel::pid::IsValid(extras.m_nuPosRefId) || extras.m_nuPosRef ? 1 : 0;
}

ZRLVItem* ZRLVKostenAnsatzItem::GetVerPosRef() {
  return m_extras.Exists() ? Referenced(this, m_extras->m_verPos, m_extras->m_verPosId) : nullptr;
}

void ZRLVKostenAnsatzItem::SetVerPosRef(ZRLVItem* item) {
  if (item == GetVerPosRef()) return;
  Extras& extras = m_extras.Edit();
  SetReference(extras.m_verPos, extras.m_verPosId, item);
  SetModified(1);
}

int ZRLVKostenAnsatzItem::IsVertragsPosRef() {
  const Extras& extras = m_extras.Get();
  return korvel::pid::IsValid(extras.m_verPosId) || extras.m_verPos ? 1 : 0;
}

// ---- persistence ------------------------------------------------------------------------------

void ZRLVKostenAnsatzItem::BeforeSave() { m_faktorTypeStored = m_faktorType; }

void ZRLVKostenAnsatzItem::AfterLoad() {
  m_faktorType = m_faktorTypeStored;
  InstallResolvers();
}

void ZRLVKostenAnsatzItem::DoDataExchange(ZRDataExchange& dx) {
  using korvel::codec::ExchangeEncoded;
  ZRLVItem::DoDataExchange(dx);
  const int cmd = dx.GetCommand();
  const unsigned short cls = ClassId();
  // The seldom-used columns go through a scratch part when the line has
  // none; a load keeps it only when a column held something.
  Extras scratch;
  Extras& extras = m_extras.PartOr(scratch);
  HourType hourScratch;
  HourType& hour = m_hour.PartOr(hourScratch);

  // PARLSTREF: the parent line (kept by the item base).
  {
    ZRDbAssoc<ZRLVItem, 1>& parent = ParentRefAssoc();
    ZRLVItem* current = parent.GetDescription() ? parent.Get() : nullptr;
    ZRPObjId id = current ? IdOf(current, dx) : parent.GetObjId();
    IdColumn(dx, "PARLSTREF", "m_parentRefPtr", id);
    if (cmd == ZRDataExchange::DX_LOAD) {
      if (!korvel::pid::Equal(id, parent.GetObjId())) parent = static_cast<ZRLVItem*>(nullptr);
      parent.SetObjId(id);
      parent.SetDbIdx(GetDbIdx());
    }
  }
  // LVREF: the owning LV; the id a saving LV registered, else the one kept.
  if (cmd == ZRDataExchange::DX_STORE && !korvel::pid::IsValid(m_foreignKey))
    if (ZRLV* lv = GetLv(0)) m_foreignKey = IdOf(lv, dx);
  IdColumn(dx, "LVREF", "m_foreignKey", m_foreignKey);
  if (cmd == ZRDataExchange::DX_STORE) BeforeSave();
  // KENNZ: the stored code as a text of one character, empty for 0. Only its
  // first character is ever read, so the line keeps the code, not the text.
  ZRString faktorType;
  if (m_faktorTypeStored) faktorType = ZRString(1, static_cast<char>(m_faktorTypeStored));
  dx.Exchange(kTableKostenAnsatzItem, "KENNZ", "m_faktorTypePersistent", faktorType, cls);
  if (cmd == ZRDataExchange::DX_LOAD) {
    m_faktorTypeStored = faktorType.IsEmpty() ? 0 : static_cast<unsigned char>(faktorType[0]);
    AfterLoad();
  }
  dx.Exchange(kTableKostenAnsatzItem, "FLAGS", "m_kostenansatzFlags", extras.m_kostenansatzFlags, cls);
  // ITEMREF: the service item (the root's item when the line knows no other).
  {
    ZRLVLeistungsItem* item = LvPosRefObject();
    if (!item) item = m_position;
    if (cmd == ZRDataExchange::DX_STORE && item) m_lvPosRefId = IdOf(item, dx);
    IdColumn(dx, "ITEMREF", "m_lvPosRefPtr", m_lvPosRefId);
    // The object is found by the id when asked for.
    if (cmd == ZRDataExchange::DX_LOAD) {
      m_kindFlag = false;
      extras.m_lvPosRef = nullptr;
    }
  }
  RefColumn(dx, "NUPOSREF", "m_nuPosRefPtr", extras.m_nuPosRef, extras.m_nuPosRefId);
  RefColumn(dx, "KASREF", "m_KASPtr", m_kostenart, m_kostenartId);
  RefColumn(dx, "REZREF", "m_rezeptPtr", extras.m_rezept, extras.m_rezeptId);
  RefColumn(dx, "BASREF", "m_BASPtr", hour.m_bas, hour.m_basId);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "MENGE", "m_menge", m_menge, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "KOSTEN", "m_ansatz", m_ansatz, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "FAKTOR", "m_faktor", m_faktor, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "NFFAKTOR", "m_nachlassFaktor", extras.m_nachlassFaktor, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "BEDARF", "m_bedarfProEinheit", hour.m_bedarfProEinheit, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "GRENZWERT", "m_grenzwertVergabe", extras.m_grenzwertVergabe, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "VERGABE", "m_vergabe", extras.m_vergabe, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "VKWERT", "m_vkWert", extras.m_vkWert, cls);
  ExchangeEncoded(dx, kTableKostenAnsatzItem, "KALKIST", "m_kalkIst", extras.m_kalkIst, cls);
  dx.Exchange(kTableKostenAnsatzItem, "NUINFO", "m_nuInfo", extras.m_nuInfo, cls);
  RefColumn(dx, "VERPOSREF", "m_verPosPtr", extras.m_verPos, extras.m_verPosId);
  dx.Exchange(kTableKostenAnsatzItem, "ATF", "m_ATF", extras.m_ATF, cls);
  dx.Exchange(kTableKostenAnsatzItem, "MNGBEZUG", "m_isMengenBezug", extras.m_isMengenBezug, cls);
  dx.Exchange(kTableKostenAnsatzItem, "BEMERK", "m_bemerkung", extras.m_bemerkung, cls);
  dx.Exchange(kTableKostenAnsatzItem, "EKID", "m_ekId", extras.m_ekId, cls);
  dx.Exchange(kTableKostenAnsatzItem, "IPDME", "m_basisdatenMengenReferenz", extras.m_basisdatenMengenReferenz, cls);
  dx.Exchange(kTableKostenAnsatzItem, "IPDKE", "m_basisdatenKostenEinhReferenz", extras.m_basisdatenKostenEinhReferenz, cls);
  dx.Exchange(kTableKostenAnsatzItem, "IPDKLF", "m_basisdatenKLFReferenz", extras.m_basisdatenKLFReferenz, cls);
  dx.Exchange(kTableKostenAnsatzItem, "EXCLUDECALC", "m_excludeCalculation", extras.m_excludeCalculation, cls);
  m_extras.KeepIfUsed(scratch);
  m_hour.KeepIfUsed(hourScratch);
}
