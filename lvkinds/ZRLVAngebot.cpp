// The offer LV: registration, lifecycle, persistence, options, protection,
// flag states, award factors, expected award profit and the map of component
// containers.

#include "lvkinds/ZRLVAngebot.h"

#include <cmath>
#include <new>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "items/ZRLVItemLinks.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/IZRLVImpl.h"
#include "lv/ZRLVAggregates.h"
#include "lvkinds/ZRLVKindTables.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRInterface.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVComponentContainer.h"
#include "support/ZRTreeIterator.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVAngebot, ZRLV, 4679)

namespace {

// Both lists end with 0 and are handed over without a count, so a new entry goes before that 0.
const unsigned kCategoryCommands[] = {4492, 4686, 4413, 0};
const unsigned kCategorySecond[] = {1, 2, 3, 0};

// The protection option of groups and positions.
constexpr unsigned kOptionSchutz = 21649;

// An empty or infinite factor counts as 1.
ZRNumber FactorOrOne(const ZRNumber& f) {
  if (f.IsEmpty() || !std::isfinite(f.GetRawValue())) return ZRNumber(1.0);
  return f;
}

}  // namespace

ZRBOCategory& ZRLVAngebot::Category() {
  // Built on the first call, so a caller that runs during static initialization before g_category
  // is set still gets a finished category.
  static ZRBOCategory category(ZRLVAngebot::GetThisClass(), 4683, 4687, static_cast<unsigned>(-1), 0, 3202,
                               kCategoryCommands, kCategorySecond);
  return category;
}

namespace {
// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_category = ZRLVAngebot::Category();
}  // namespace

// ---- construction --------------------------------------------------------------------------------

ZRLVAngebot::ZRLVAngebot() : m_lastAufKopiePtr(this), m_orgLvPtr(this), m_angebotPtr(this), m_endblattPtr(this) {
  ZRLVAngebot::Initialize();
}

// A copy-constructed offer takes nothing from its source and starts like a default one; the
// assignment operator is what carries values over.
ZRLVAngebot::ZRLVAngebot(const ZRLVAngebot& /*other*/) : ZRLVAngebot() {}

ZRLVAngebot& ZRLVAngebot::operator=(const ZRLVAngebot& other) {
  if (this == &other) return *this;
  ZRLV::operator=(other);
  m_umlageGesondertHolen = other.m_umlageGesondertHolen;
  m_nfModified = other.m_nfModified;
  // The getters are not const, hence the casts. The component container map, the calculation
  // object and the wrap instance are not taken over here.
  m_lastAufKopiePtr = const_cast<ZRLVAngebot&>(other).GetLastAufLvKopie();
  m_orgLvPtr = const_cast<ZRLVAngebot&>(other).GetOrgLvAngebot();
  m_modifyAllowedState = other.m_modifyAllowedState;
  m_faktorAufEinsSetzen = other.m_faktorAufEinsSetzen;
  return *this;
}

ZRLVAngebot::~ZRLVAngebot() {
  // The calculation object is the kind's own: the LV forgets it before it goes.
  if (m_ownCalculations && GetLVCalculationsPtr() == m_ownCalculations.get()) SetLVCalculations(nullptr);
  m_ownCalculations.reset();
  ReleaseImplWrapInstance();
  // Ends the watches on the component items. Otherwise an item that goes later would call
  // ComponentItemGone with the address of a destroyed offer.
  ComponentContainerHelperClear();
}

void ZRLVAngebot::Initialize() {
  m_umlageGesondertHolen = 0;
  m_nfModified = 0;
  m_modifyAllowedState = 0;
  ComponentContainerHelperClear();
  SetMengenTyp(0);
  m_kostenTyp = 3;
}

void ZRLVAngebot::ReInitialize() {
  ComponentContainerHelperClear();
  ZRLV::ReInitialize();
  // Back to undecided: the next IsModifyAllowedGroupOrPosition reads configuration and option
  // again.
  m_modifyAllowedState = 0;
}

// The profit sums go together with the cost type rows that supply their factors; the next query
// computes the sums anew.
void ZRLVAngebot::ClearAggre() {
  ZRLV::ClearAggre();
  m_kartenWerte.Discard();
  m_gewinnHash.reset();
}

// One wrap serves all callers and is made on first demand. Each successful call adds a reference
// for the caller; null means that the allocation failed and no reference was taken.
IZRLVImpl* ZRLVAngebot::CreateImplWrapInstance() {
  if (!m_implWrap) {
    m_implWrap = new (std::nothrow) IZRLVAngebotImpl(this);
    if (!m_implWrap) return nullptr;
  }
  m_implWrap->AddRef();
  return m_implWrap;
}

// ---- persistence ---------------------------------------------------------------------------------

void ZRLVAngebot::DoDataExchange(ZRDataExchange& dx) {
  ZRLV::DoDataExchange(dx);
  const unsigned short cid = ClassId();
  m_kartenWerte.Exchange(dx, this);
  // The final-sheet rows are the LV's own aggregate (exchanged with the LV row).
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) {
    // The LV keeps its offer and final sheet as plain links; the row stores them.
    if (m_angebot != m_syncedAngebot) {
      // Copied only when the plain link has changed since the last sync. A link that AfterLoad
      // could not resolve leaves both m_angebot and m_syncedAngebot null, so this step is skipped
      // and the stored id survives the next save. An unconditional copy would replace it with
      // null.
      m_angebotPtr = m_angebot;
      m_syncedAngebot = m_angebot;
    }
    if (m_endblatt != m_syncedEndblatt) {
      m_endblattPtr = m_endblatt;
      m_syncedEndblatt = m_endblatt;
    }
  }
  m_angebotPtr.HandleKeytabThis(dx, "LVBO", "ANGEBOREF", "ZRBO", "m_angebotPtr", nullptr, this, cid);
  m_endblattPtr.HandleKeytabThis(dx, "LVBO", "ENDBLAREF", "ZRBO", "m_endblattPtr", nullptr, this, cid);
  m_orgLvPtr.HandleKeytabThis(dx, "LVBO", "ORGLV", "ZRLVAngebot", "m_orgLvPtr", nullptr, this, cid);
  m_lastAufKopiePtr.HandleKeytabThis(dx, "LVBO", "LASTAUFKOPIE", "ZRLVAngebot", "m_lastAufKopiePtr", nullptr, this,
                                     cid);
  // A load brings other final-sheet rows: the dictionary over them is built anew.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    m_aggr->m_endblattUmlageDict.reset();
    // The getters compute only when there is no hash, so sums from before the load would otherwise
    // still be returned.
    m_gewinnHash.reset();
  }
}

void ZRLVAngebot::AfterLoad() {
  ZRLV::AfterLoad();
  // A stored link whose object cannot be loaded stays stored as it is.
  auto resolve = [](ZRDbAssoc<ZRBO, 1>& assoc) {
    // The id is read before Get, so that it can be put back when the object cannot be loaded.
    const ZRPObjId id = assoc.GetObjId();
    ZRBO* bo = assoc.Get();
    if (!bo && korvel::pid::IsValid(id)) assoc.SetObjId(id);
    return bo;
  };
  // Plain link and sync mark get the same value, so a store without a change in between finds
  // nothing to copy.
  m_angebot = m_syncedAngebot = resolve(m_angebotPtr);
  m_endblatt = m_syncedEndblatt = resolve(m_endblattPtr);
  // Filling the links from the stored row must not make the offer count as changed.
  SetModified(0);
}

void ZRLVAngebot::BeforeSave() {
  const unsigned state = GetState();
  // Both early returns skip ZRLV::BeforeSave as well, not just the collecting of the rows.
  if (state & ZRP_NOPREPARE) return;
  if (!(state & (ZRP_MODIFIED | 0x8))) return;
  if (ZRLVEndblattUmlageDict* dict = GetEndblattUmlageDict()) {
    std::vector<ZRLVUmlagePersistent*> rows;
    rows.reserve(static_cast<std::size_t>(dict->GetCount()));
    for (int i = 0; i < dict->GetCount(); ++i)
      if (ZRLVUmlagePersistent* row = dict->GetValueAt(i)) rows.push_back(row);
    // The aggregate is what gets stored, so it takes over the dictionary's rows before the base
    // class prepares the save. Null values are left out, and without a dictionary the aggregate
    // stays as it is.
    m_aggr->m_enblattUmlageAggr.ReplaceAll(rows);
  }
  ZRLV::BeforeSave();
}

// ---- kind ---------------------------------------------------------------------------------------

ZRString ZRLVAngebot::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18097, "");
  return text;
}

// A calculation object that is already set is kept. A new one belongs to m_ownCalculations while
// the LV holds a plain pointer to it, which is why the destructor has to detach it. The options
// are applied in both cases.
void ZRLVAngebot::CreateLVCalculations() {
  if (!GetLVCalculationsPtr()) {
    m_ownCalculations = std::make_unique<ZRAngebotLVCalculations>();
    SetLVCalculations(m_ownCalculations.get());
  }
  UpdateDueToOption();
}

void ZRLVAngebot::UpdateDueToOption() {
  SetLVCalculationsRelationTableKASNF_SUM(true, static_cast<int>(GetKASNFOption()));
  ZRLV::UpdateDueToOption();
}

// One table shared by all offers, with the flag id as index.
ZRArray<int>& ZRLVAngebot::FlagStates() {
  static ZRArray<int> states;
  return states;
}

void ZRLVAngebot::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  // Filled once: another pass would append a second set of 57 entries.
  if (states.GetSize() != 0) return;
  // The ids are added in ascending order so that index and id agree. GetFlagState(17) gives 0,
  // GetFlagState(18) gives 2, and GetFlagState(57) is outside the table and gives 0.
  for (int id = 0; id <= 56; ++id) {
    const bool off = id == 2 || id == 17 || id == 27 || id == 39 || id == 49;
    states.Add(off ? 0 : 2);
  }
}

int ZRLVAngebot::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}

// An item of this LV is its own answer. For an item of another LV, or none, a row key other than 0
// is taken as the address of the item, so it must point to a live ZRLVLeistungsItem. With key 0
// the given item comes back, which may be null.
ZRLVLeistungsItem* ZRLVAngebot::GetItemContainingCalcValuesByRowId(const ZRRowId& row, ZRLVLeistungsItem* item) {
  if (item && item->GetLv(0) == this) return item;
  if (row.GetKey() != 0) return reinterpret_cast<ZRLVLeistungsItem*>(row.GetKey());
  return item;
}

// ---- options ------------------------------------------------------------------------------------

void ZRLVAngebot::SetAllOptionsToDefault() {
  // Asked before the base class runs, so a locked offer keeps its options altogether instead of
  // being reset in part.
  if (!IsModifyAllowed(1)) return;
  ZRLV::SetAllOptionsToDefault();
  SetOption(15494, GetDefaultOption(15494));
  SetOption(19935, GetDefaultOption(19935));
}

// ---- links ----------------------------------------------------------------------------------------

ZRLV* ZRLVAngebot::GetOrgLv() { return m_orgLvPtr.Get(); }
ZRLVAngebot* ZRLVAngebot::GetOrgLvAngebot() { return m_orgLvPtr.Get(); }

void ZRLVAngebot::SetOrgLv(ZRLVAngebot* lv) {
  // Setting the link it already has is no change and does not mark the offer as modified.
  // SetLastAufLvKopie keeps to the same rule.
  if (lv == m_orgLvPtr.Get() || !IsModifyAllowed(1)) return;
  m_orgLvPtr = lv;
  SetModified(1);
}

ZRLVAngebot* ZRLVAngebot::GetLastAufLvKopie() { return m_lastAufKopiePtr.Get(); }

void ZRLVAngebot::SetLastAufLvKopie(ZRLVAngebot* lv) {
  if (lv == m_lastAufKopiePtr.Get() || !IsModifyAllowed(1)) return;
  m_lastAufKopiePtr = lv;
  SetModified(1);
}

// ---- protection of groups and positions ---------------------------------------------------------

bool ZRLVAngebot::IsModifyAllowedGroupOrPosition() {
  // The state is 0 while undecided, 1 for allowed and 2 for protected. The first call decides and
  // later calls return the cached answer, so code that changes the protection option must also
  // update the state, as the toggle does, or set it back to 0.
  if (m_modifyAllowedState != 0) return m_modifyAllowedState == 1;
  if (!theConfiguration.IsOn("WithLSTBSchutz")) {
    m_modifyAllowedState = 1;
    return true;
  }
  m_modifyAllowedState = GetOption(kOptionSchutz) != 0 ? 2 : 1;
  return m_modifyAllowedState == 1;
}

void ZRLVAngebot::ToggleModifyAllowedGroupOrPosition() {
  if (!theConfiguration.IsOn("WithLSTBSchutz")) return;
  if (!IsModifyAllowed(1)) return;
  const bool allowed = IsModifyAllowedGroupOrPosition();
  // State and option move together but use different values: from allowed the toggle goes to state
  // 2 and option 1, from protected to state 1 and option 0.
  m_modifyAllowedState = allowed ? 2 : 1;
  SetOption(kOptionSchutz, m_modifyAllowedState == 2 ? 1 : 0);
  SetModified(1);
}

// A request for the present state does nothing. The toggle has its own conditions, so with
// WithLSTBSchutz off or a locked offer a request for the other state has no effect either.
void ZRLVAngebot::SetModifyAllowedGroupOrPosition(bool allowed) {
  if (allowed != IsModifyAllowedGroupOrPosition()) ToggleModifyAllowedGroupOrPosition();
}

// ---- award factors ------------------------------------------------------------------------------

ZRFormulaNumber ZRLVAngebot::GetVergabeFaktor(ZRKostenart* k) {
  // Reading creates no row. An empty result means that there is no row for the cost type or that
  // its factor is empty.
  ZRLVKartDaten* row = m_kartenWerte.Find(k);
  return row ? row->GetFaktor() : ZRFormulaNumber();
}

ZRFormulaNumber ZRLVAngebot::GetKostenEinheitZurueck(ZRKostenart* k) {
  ZRLVKartDaten* row = m_kartenWerte.Find(k);
  return row ? row->GetKostenEinheitZurueck() : ZRFormulaNumber();
}

// Multiplies the cost type's own factor by those of its ancestors. With 1.2 of its own, a parent
// without a row and a grandparent with 1.5, the result is 1.2 * 1.5 = 1.8. Empty or infinite
// factors count as 1, so a gap in the chain does not wipe out the product.
ZRFormulaNumber ZRLVAngebot::GetVergabeFaktorKumulativ(ZRKostenart* k) {
  ZRFormulaNumber result = GetVergabeFaktor(k);
  if (result.IsEmpty() || !std::isfinite(result.GetRawValue())) result = ZRFormulaNumber(ZRNumber(1.0));
  if (!k) return result;
  // The ancestors from the nearest upward; a cycle of parents ends the walk.
  std::set<ZRKostenart*> seen{k};
  for (ZRKostenart* a = k->GetParentKostenart(); a && seen.insert(a).second; a = a->GetParentKostenart()) {
    ZRLVKartDaten* row = m_kartenWerte.Find(a);
    if (!row) continue;
    const ZRNumber product = static_cast<const ZRNumber&>(result) * FactorOrOne(row->GetFaktor());
    result = ZRFormulaNumber(product);
  }
  return result;
}

void ZRLVAngebot::SetVergabeFaktor(ZRKostenart* k, ZRFormulaNumber f) {
  if (!k || !IsModifyAllowed(1)) return;
  if (ZRLVKartDaten* row = m_kartenWerte.Find(k)) {
    // An equal factor ends the call before the offer is marked as modified and before the item
    // tree is searched.
    if (row->GetFaktor() == f) return;
    row->SetFaktor(f);
  } else {
    ZRLVKartDaten* fresh = m_kartenWerte.FindOrCreate(k);
    fresh->SetFaktor(f);
  }
  SetModified(1);
  // Positions that use this cost type are marked once the new factor is stored.
  // SetKostenEinheitZurueck has no such step.
  HandleDNAbgleichFlag(k);
}

void ZRLVAngebot::SetKostenEinheitZurueck(ZRKostenart* k, ZRFormulaNumber f) {
  if (!k || !IsModifyAllowed(1)) return;
  if (ZRLVKartDaten* row = m_kartenWerte.Find(k)) {
    if (row->GetKostenEinheitZurueck() == f) return;
    row->SetKostenEinheitZurueck(f);
  } else {
    m_kartenWerte.FindOrCreate(k)->SetKostenEinheitZurueck(f);
  }
  SetModified(1);
}

// Looks at the stored factors one by one, without multiplying in ancestors. Rows with an empty
// factor are passed over, and the first factor that is not near 1 decides.
bool ZRLVAngebot::HasNFPossiblyDifferentToOne() {
  ZRLVKartenWerteDict* dict = m_kartenWerte.GetDict();
  for (int i = 0; i < dict->GetCount(); ++i) {
    ZRLVKartDaten* row = dict->GetValueAt(i);
    if (!row) continue;
    const ZRNumber f = row->GetFaktor();
    if (f.IsEmpty()) continue;
    if (!f.IsNearOne(0)) return true;
  }
  return false;
}

// Marks the positions that have at least one line with exactly this cost type and one of the three
// Datanorm flags; lines of its descendant cost types do not count. Marks are set here but not
// taken back.
void ZRLVAngebot::HandleDNAbgleichFlag(ZRKostenart* k) {
  if (!theConfiguration.WithMaterialSpecials()) return;
  // The mark is stored with the items: the tree is loaded first.
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
    if (!service || service == root || !service->IsLVItemPosItem()) continue;
    ZRLVKostenAnsatzItem* kas = service->GetRealKostenAnsatzTree();
    if (!kas) continue;
    for (ZRTreePreOrderIterator lines(kas); !lines.IsDone(); lines.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines.Current()));
      if (!line || line == kas || line->GetKostenArt() != k) continue;
      if (line->GetDatanormCuBasisFlag() || line->GetDatanormCuZahlFlag() || line->GetDatanormMaterialFlag()) {
        service->SetAbgleich(true);
        // One matching line is enough for the position, so the walk moves on to the next item.
        break;
      }
    }
  }
}

// ---- expected award profit ------------------------------------------------------------------------

void ZRLVAngebot::CalcVoraussichtlichenVergabegewinn() {
  // Made before the first early return: without a tree the hash is empty rather than null, so the
  // getters answer with empty numbers and do not start the calculation again on each query.
  m_gewinnHash = std::make_unique<ZRSmallHash<ZRKostenart*, ZRNumber>>(8);
  ZRLVItemTree* tree = GetLVItemTree();
  auto* rootItem = tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRoot()) : nullptr;
  if (!rootItem) return;
  ZRLVKostenAnsatzItem* kas = rootItem->GetKostenAnsatzTree(1, 0, true);
  if (!kas) return;
  const bool cumulative = GetBerechnungNFOption() != 0;
  auto add = [this](ZRKostenart* main, const ZRNumber& v, const ZRNumber& r) {
    // An empty or zero factor would spoil the division below, and an empty or zero value yields no
    // gain.
    if (r.IsEmpty() || r.IsZero() || v.IsEmpty() || v.IsZero()) return;
    // This is v / r - v. A value of 100 with factor 0.8 gives 100 * 0.2 / 0.8 = 25; with factor
    // 1.25 it gives -20, so a factor above 1 lowers the sum.
    const ZRNumber gain = v * (ZRNumber(1.0) - r) / r;
    if (gain.IsEmpty()) return;
    if (ZRNumber* existing = m_gewinnHash->FindValue(main)) {
      *existing = *existing + gain;
    } else {
      m_gewinnHash->SetAt(main, gain);
    }
  };
  for (int i = 0; i < kas->ZRNode::GetNumChilds(); ++i) {
    auto* mainLine = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(kas->ZRNode::GetChildAt(i)));
    if (!mainLine) continue;
    ZRKostenart* m = mainLine->GetKostenArt();
    const int subs = mainLine->ZRNode::GetNumChilds();
    const ZRNumber own = GetVergabeFaktor(m);
    // A main line with sub lines contributes just its own share, because the sub lines add their
    // values separately in the loop below.
    const ZRNumber v = subs > 0 ? ZRNumber(mainLine->GetEigenanteil()) : ZRNumber(mainLine->GetWert());
    add(m, v, own);
    for (int j = 0; j < subs; ++j) {
      auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(mainLine->ZRNode::GetChildAt(j)));
      if (!sub) continue;
      ZRKostenart* s = sub->GetKostenArt();
      // The option affects sub lines alone; the main line above uses its own factor in either
      // case.
      const ZRNumber r = cumulative ? ZRNumber(GetVergabeFaktorKumulativ(s)) : ZRNumber(GetVergabeFaktor(s));
      // The gain is booked under the main line's cost type, while the factor comes from the sub
      // line's. A main share with gain 25 and a sub line with gain 10 leave 35 under m.
      add(m, ZRNumber(sub->GetWert()), r);
    }
  }
}

ZRNumber ZRLVAngebot::GetEKTsummeVorraussichtlicherVergabegewinn(ZRKostenart* k) {
  if (!m_gewinnHash) CalcVoraussichtlichenVergabegewinn();
  // The sums are kept by the cost types of the main lines; any other cost type finds no entry and
  // gets an empty number.
  const ZRNumber* value = m_gewinnHash->FindValue(k);
  return value ? *value : ZRNumber();
}

void ZRLVAngebot::GetEKTsummeVorraussichtlicherVergabegewinn(ZRArray<ZRNumber>& values) {
  values.RemoveAll();
  if (!m_gewinnHash) CalcVoraussichtlichenVergabegewinn();
  auto* structure = dynamic_cast<ZRKostenstruktur*>(GetKostenstruktur());
  // The former content is already gone at this point, so without a cost structure the caller gets
  // an empty list.
  if (!structure) return;
  for (int i = 0;; ++i) {
    ZRKostenart* main = structure->GetHauptkostenartenAt(i);
    if (!main) break;
    // Main cost types without a profit get an empty number instead of being left out, so index i
    // in values matches index i in the structure.
    values.Add(GetEKTsummeVorraussichtlicherVergabegewinn(main));
  }
}

// ---- component containers ---------------------------------------------------------------------------

int ZRLVAngebot::ComponentContainerHelperAddRoot(ZRLVComponentContainerRoot* root) {
  // The result is 1 only for a root that is new to the map. A root without a component item and
  // one already entered both give 0.
  if (!root || !root->GetComponentItem()) return 0;
  if (!m_componentContainerMap) m_componentContainerMap = std::make_unique<ComponentMap>();
  ZRLVItem* item = root->GetComponentItem();
  auto [entry, added] = m_componentContainerMap->try_emplace(item);
  // One watch per item, however many roots refer to it: just the call that creates the entry
  // registers it.
  if (added) korvel::itemlinks::Watch(item, this, &ZRLVAngebot::ComponentItemGone);
  return entry->second.insert(root).second ? 1 : 0;
}

void ZRLVAngebot::ComponentItemGone(void* lv, const ZRPersistent* item, bool /*rowStays*/) {
  auto* self = static_cast<ZRLVAngebot*>(lv);
  // An entry left behind would keep the address of an item that is gone, and a later item at the
  // same address would seem to be registered.
  if (self->m_componentContainerMap) self->m_componentContainerMap->erase(item);
}

int ZRLVAngebot::ComponentContainerHelperIncludesComponentItem(ZRLVItem* item) {
  // This is also 1 for an item whose roots have all been cleared one by one, since its entry
  // stays. ComponentContainerHelperGetFirstRoot returns null in that case.
  return m_componentContainerMap && m_componentContainerMap->count(item) ? 1 : 0;
}

ZRLVComponentContainerRoot* ZRLVAngebot::ComponentContainerHelperGetFirstRoot(ZRLVLeistungsItem* item) {
  if (!m_componentContainerMap) return nullptr;
  auto it = m_componentContainerMap->find(item);
  if (it == m_componentContainerMap->end() || it->second.empty()) return nullptr;
  return *it->second.begin();
}

// Takes out one root but keeps the item's entry and its watch, so a later
// ComponentContainerHelperAddRoot for the item does not register a second watch.
void ZRLVAngebot::ComponentContainerHelperClear(ZRLVComponentContainerRoot* root) {
  if (!root || !root->GetComponentItem() || !m_componentContainerMap) return;
  auto it = m_componentContainerMap->find(root->GetComponentItem());
  // An emptied set stays in the map.
  if (it != m_componentContainerMap->end()) it->second.erase(root);
}

void ZRLVAngebot::ComponentContainerHelperClear() {
  if (!m_componentContainerMap) return;
  // The watches end while the map still knows the items; after the reset their addresses would be
  // lost.
  for (const auto& [item, roots] : *m_componentContainerMap) korvel::itemlinks::Unwatch(item, this);
  m_componentContainerMap.reset();
}

// This check also repairs: it walks the item and its subtree and enters the container roots the
// map does not have yet. The result is 1 when nothing had to be added. With three roots, one of
// them missing, the first call gives 0 and a second call 1.
int ZRLVAngebot::ComponentContainerHelperCheckRoots(ZRLVItem* item) {
  if (!item || item->GetLv(0) != this) return 0;
  int added = 0;
  for (ZRTreePreOrderIterator it(item); !it.IsDone(); it.Next()) {
    ZRLVItem* current = ZRLVItem::FromNode(it.Current());
    if (!current) continue;
    if (ZRLVComponentContainerRoot* root = current->GetComponentContainer())
      added += ComponentContainerHelperAddRoot(root);
  }
  return added == 0 ? 1 : 0;
}

int ZRLVAngebot::CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(ZRLVItem* item, bool filtered) {
  return item ? item->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(filtered) : 0;
}

// ---- grid tables ---------------------------------------------------------------------------------

void ZRLVAngebot::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  InitLvKindGrid(*this, LvKindGrid::AngebotItem, out);
  // The key field is chosen when the item grid is set up, so a changed configuration shows with
  // the next call.
  m_itemTabKeyFieldId = theConfiguration.WithMaterialSpecials() ? 11303 : 2830;
}

void ZRLVAngebot::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { InitLvKindGrid(*this, LvKindGrid::AngebotKas, out); }
