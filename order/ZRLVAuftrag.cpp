// The order LV: registration, lifecycle, persistence, the hooks of load, save
// and delete, flag states, calculation modes and options.

#include "order/ZRLVAuftrag.h"

#include <exception>
#include <set>
#include <vector>

#include "award/ZRVergabeEinheit.h"
#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVKindTables.h"
#include "order/ZRLVNachtragInterface.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "order/ZRLVSpurIndex.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRInterface.h"
#include "platform/ZRKDAB.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "support/ZRTreeIterator.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVAuftrag, ZRLV, 4680)

namespace {

const unsigned kOrderCategoryCommands[] = {4492, 4495, 4413, 0};
constexpr unsigned kActionOptionsChanged = 2433;

// The modes of each global calculation mode, ended by -1.
constexpr int kModesGlobal0[] = {0, 1, -1};
constexpr int kModesGlobal1[] = {2, -1};

}  // namespace

ZRBOCategory& ZRLVAuftrag::Category() {
  static ZRBOCategory category(ZRLVAuftrag::GetThisClass(), 4684, 4688, static_cast<unsigned>(-1), 0, 4120,
                               kOrderCategoryCommands, nullptr);
  return category;
}

namespace {
const ZRBOCategory& g_orderCategory = ZRLVAuftrag::Category();

// Every order LV shares one collection of all its calculation modes.
ZRSColl<unsigned int>& AllModes() {
  static ZRSColl<unsigned int> modes;
  return modes;
}
}  // namespace

// ---- construction --------------------------------------------------------------------------------

ZRLVAuftrag::ZRLVAuftrag() {
  ZRLVAuftrag::Initialize();
  theActionPool.AddAction(new ZRAction<ZRLVAuftrag>(this, &ZRLVAuftrag::GskRemove), nullptr,
                          kActionOptionsChanged);
}

// A copy is a new order LV in its initial state: it shares no owned object
// and takes no value of its source.
ZRLVAuftrag::ZRLVAuftrag(const ZRLVAuftrag& /*other*/) : ZRLVAuftrag() {}

ZRLVAuftrag& ZRLVAuftrag::operator=(const ZRLVAuftrag& other) {
  if (this == &other) return *this;
  ZRLV::operator=(other);
  m_nuAePtr = const_cast<ZRLVAuftrag&>(other).GetNuAeRef();
  m_sivInvalid = other.m_sivInvalid;
  m_sivCalcParam = other.m_sivCalcParam;
  m_curWohinSCCPrjId = other.m_curWohinSCCPrjId;
  m_projektTyp = other.m_projektTyp;
  m_isPULv = other.m_isPULv;
  m_calculationForSIV = other.m_calculationForSIV;
  m_curPrjIdForParentProj = other.m_curPrjIdForParentProj;
  m_nachtragKI = other.m_nachtragKI;
  m_doNotUseLVVAFaktor = other.m_doNotUseLVVAFaktor;
  m_calculationMode = other.m_calculationMode;
  m_globalCalculationMode = other.m_globalCalculationMode;
  m_mehrMinderOption = other.m_mehrMinderOption;
  m_ergProzMM = other.m_ergProzMM;
  m_wgnProzMM = other.m_wgnProzMM;
  m_gkProzMM = other.m_gkProzMM;
  // The owned objects (interface, filter, journal), the aggregates and the OZ
  // set (items of the target's own tree) stay the target's own.
  return *this;
}

ZRLVAuftrag::~ZRLVAuftrag() {
  if (m_ownCalculations && GetLVCalculationsPtr() == m_ownCalculations.get()) SetLVCalculations(nullptr);
  m_ownCalculations.reset();
  delete m_nachtragInterface;
  m_nachtragInterface = nullptr;
  delete m_nachtragDataFilter;
  m_nachtragDataFilter = nullptr;
  delete m_kdab;
  m_kdab = nullptr;
  ReleaseImplWrapInstance();
}

void ZRLVAuftrag::Initialize() {
  m_curPrjIdForParentProj = 0;
  m_curWohinSCCPrjId = 0;
  SetMengenTyp(1);
  m_kostenTyp = 5;
  m_calculationMode = 0;
  m_globalCalculationMode = 0;
  ZRSColl<unsigned int>& modes = AllModes();
  if (modes.GetSize() == 0) {
    modes.Add(0u);
    modes.Add(1u);
  }
  m_sivInvalid = 0;
  // Owned objects are let go before the pointers are reset.
  delete m_nachtragInterface;
  m_nachtragInterface = nullptr;
  delete m_nachtragDataFilter;
  m_nachtragDataFilter = nullptr;
  delete m_kdab;
  m_kdab = nullptr;
  m_calculationForSIV = false;
  m_sivCalcParam = 0;
  m_nachtragLoaded = false;
  m_nachtragKI = false;
  m_doNotUseLVVAFaktor = false;
  m_projektTyp = -1;
  m_isPULv = -1;
}

void ZRLVAuftrag::ReInitialize() {
  ZRLV::ReInitialize();
  m_nachtragLoaded = false;
  m_nachtraege.RemoveAll();
}

void ZRLVAuftrag::ClearAggre() {
  ZRLV::ClearAggre();
  m_kartenWerte.Discard();
  // The OZ set names items of the tree that goes now.
  m_ozHash.clear();
  m_vwLvBezDict.reset();
  // The lineage dictionaries name items of the tree that goes now.
  m_spurIndex.reset();
}

void ZRLVAuftrag::InitBO() {
  ZRLV::InitBO();
  if (!m_nachtragDataFilter) m_nachtragDataFilter = new ZRDataFilter;
}

void ZRLVAuftrag::GskRemove(void*, unsigned, long, void*) {}

// ---- persistence ---------------------------------------------------------------------------------

void ZRLVAuftrag::DoDataExchange(ZRDataExchange& dx) {
  ZRLV::DoDataExchange(dx);
  const unsigned short cid = ClassId();
  m_nachtragAggr.HandleKeytabFor(dx, "ZRLVNachtragItem", "m_lvPtr", nullptr, this, "m_nachtragAggr", 0, 0, -1);
  m_kartenWerte.Exchange(dx, this);
  m_spurAggr.HandleKeytabFor(dx, "ZRLVSpur", "m_foreignKey", nullptr, this, "m_spurAggr", 0, 0, -1);
  m_nuAePtr.HandleKeytabThis(dx, "LVBO", "NUAEREF", "ZRVergabeEinheit", "m_nuAePtr", nullptr, this, cid);
  m_vwLvBezAggr.HandleKeytabFor(dx, "ZRLVPosVWLvBezMapObj", "m_foreignKey", nullptr, this, "m_vwLvBezAggr", 0, 0,
                                -1);
  dx.Exchange("LVBO", "MM_OPTION", "m_mehrMinderOption", m_mehrMinderOption, cid);
  dx.Exchange("LVBO", "MM_ERG_PROZ", "m_ergProzMM", m_ergProzMM, cid);
  dx.Exchange("LVBO", "MM_WGN_PROZ", "m_wgnProzMM", m_wgnProzMM, cid);
  dx.Exchange("LVBO", "MM_GK_PROZ", "m_gkProzMM", m_gkProzMM, cid);
}

void ZRLVAuftrag::RemoveFromSpurAggr(ZRLVSpur* spur) {
  if (spur) m_spurAggr.Remove(spur);
}

void ZRLVAuftrag::BeforeSave() {
  if (GetState() & ZRP_NOPREPARE) return;
  // 1. The supplements of the list, recalculated, are exactly the aggregate.
  if (m_nachtragLoaded) {
    CalcNachtrag(0, true);
    std::vector<ZRLVNachtragItem*> keep;
    for (int i = 0; i < m_nachtraege.GetSize(); ++i)
      if (ZRLVNachtragItem* n = m_nachtraege.GetAt(i)) keep.push_back(n);
    m_nachtragAggr.ReplaceAll(keep);
  }
  // 2. Award-factor records whose two factors are empty are dropped.
  if (ZRLVKSIVDict* dict = GetKSIVVergabeFaktorDict()) {
    std::vector<ZRLVKSIVVergabeBerechnungsFaktor*> keep;
    bool dropped = false;
    for (int i = 0; i < dict->GetCount(); ++i) {
      ZRLVKSIVVergabeBerechnungsFaktor* row = dict->GetValueAt(i);
      if (!row) continue;
      if (!row->GetVergabeFaktor().IsEmpty() || !row->GetGrenzwertFaktor().IsEmpty())
        keep.push_back(row);
      else
        dropped = true;
    }
    if (dropped) {
      GetKSIVVergabeFaktorenAggr().ReplaceAll(keep);
      // The dictionary is built anew over the records that stay.
      m_aggr->m_ksivDict.reset();
    }
  }
  // 3. and 4. The change journal of linked LVs.
  ZRProjekt* project = GetProject();
  const int type = project ? project->GetTypeFlag() : 0;
  if (type == 1 || type == 2) {
    // Changes the journal brings are stored by this save, not by a second one.
    SetKdabInSave(true);
    korvel::ScopeExit endRead([this] { SetKdabInSave(false); });
    ReadKDAB();
  }
  if (type >= 1 && type <= 3) {
    m_kdab = new ZRKDAB(this);
    korvel::ScopeExit close([this] {  // the journal lives only for this save
      delete m_kdab;
      m_kdab = nullptr;
    });
    m_kdab->BeginBatch();
    std::set<const ZRPersistent*> inTree;
    // A save writes what is in memory and never loads the tree: the items of
    // a tree that was not loaded have not changed.
    ZRLVItemTree* tree = IsItemTreeLoaded() ? GetLVItemTree() : nullptr;
    ZRNode* root = tree ? tree->GetRoot() : nullptr;
    if (root) {
      for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
        ZRLVItem* item = ZRLVItem::FromNode(it.Current());
        if (!item) continue;
        inTree.insert(item);
        auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
        ZRLVKostenAnsatzItem* kas = service && service->IsLVItemPosItem() ? service->GetRealKostenAnsatzTree() : nullptr;
        if (!kas) continue;
        for (ZRTreePreOrderIterator lines(kas); !lines.IsDone(); lines.Next())
          if (ZRLVItem* line = ZRLVItem::FromNode(lines.Current())) inTree.insert(line);
      }
    }
    std::vector<ZRLVItem*> gone;
    {
      std::vector<ZRLVLeistungsItem*> items;
      GetLeistItemAggr().GetAll(items);
      for (ZRLVLeistungsItem* item : items)
        if (item && !inTree.count(item)) gone.push_back(item);
      std::vector<ZRLVKostenAnsatzItem*> lines;
      GetKostItemAggr().GetAll(lines);
      for (ZRLVKostenAnsatzItem* line : lines)
        if (line && !inTree.count(line)) gone.push_back(line);
    }
    for (ZRLVItem* item : gone) {
      WriteDelToKDAB(item);
      if (ZRLVSpur* spur = GetWohinSpurPtr(item)) {
        spur->SetCurrentKostItem(nullptr);
        spur->SetCurrentLeistItem(nullptr);
        RemoveFromSpurAggr(spur);
      }
      // The item goes with this save: the index forgets it.
      if (m_spurIndex) {
        m_spurIndex->woher.erase(item);
        m_spurIndex->wohin.erase(item);
        m_spurIndex->weakWohin.erase(item);
      }
    }
    if (root) WriteChangesToKDAB(ZRLVItem::FromNode(root), 0);
    m_kdab->Close();
  }
  // 5. The LV's own preparation.
  ZRLV::BeforeSave();
}

void ZRLVAuftrag::BeforeDelete() {
  ZRProjekt* project = GetProject();
  const int type = project ? project->GetTypeFlag() : 0;
  if (type < 1 || type > 3) return;
  m_kdab = new ZRKDAB(this);
  korvel::ScopeExit close([this] {  // the journal lives only for this deletion
    delete m_kdab;
    m_kdab = nullptr;
  });
  m_kdab->BeginBatch();
  ZRPtrArray<ZRPersistent*> woher;
  ZRPtrArray<ZRPersistent*> wohin;
  GetWoherSpurItems(woher);
  GetWohinSpurItems(wohin);
  std::set<ZRPersistent*> withWoher;
  for (int i = 0; i < woher.GetSize(); ++i) {
    withWoher.insert(woher.GetAt(i));
    WriteDelToKDAB(woher.GetAt(i));
  }
  for (int i = 0; i < wohin.GetSize(); ++i)
    if (!withWoher.count(wohin.GetAt(i))) WriteDelToKDAB(wohin.GetAt(i));
  m_kdab->Close();
}

int ZRLVAuftrag::IsDeleteAllowed(ZRString& /*reason*/) { return IsPULv() ? 0 : 1; }

int ZRLVAuftrag::LoadLVTree(bool recalc) {
  const int result = ZRLV::LoadLVTree(false);
  if (result && IsStored()) {
    // Supplements whose linked supplement is gone are told when the LV
    // opens, not only once its list of supplements is asked for.
    std::vector<ZRLVNachtragItem*> supplements;
    m_nachtragAggr.GetAll(supplements);
    for (ZRLVNachtragItem* n : supplements)
      if (n) n->ReportUnresolvedRefsOnce("LV " + GetName());
  }
  ZRProjekt* project = GetProject();
  const int type = project ? project->GetTypeFlag() : 0;
  if (type >= 1 && type <= 3) {
    if (!result) return 0;
    InitSpurDicts();
    ReadKDAB();
  }
  if (!result || !recalc) return result;
  if (GetState() & ZRP_NOPREPARE) return result;
  if (HaveToCalculateValuesForITL() && GetLVGrunddaten()->GetTimeSchedulePtr())
    ActualizeDistributions(-0x7fffffffL, 0x7fffffffL, 0, false, 0);
  MustRecalc(this, 5701, nullptr);
  return result;
}

// ---- kind ---------------------------------------------------------------------------------------

ZRString ZRLVAuftrag::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18098, "");
  return text;
}

void ZRLVAuftrag::CreateLVCalculations() {
  if (!GetLVCalculationsPtr()) {
    m_ownCalculations = std::make_unique<ZRAuftragsLVCalculations>();
    SetLVCalculations(m_ownCalculations.get());
  }
  UpdateDueToOption();
}

void ZRLVAuftrag::UpdateDueToOption() {
  ChangeRelationTables(GetAuLVOption(), 0);
  ZRLV::UpdateDueToOption();
}

ZRArray<int>& ZRLVAuftrag::FlagStates() {
  static ZRArray<int> states;
  return states;
}

void ZRLVAuftrag::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  if (states.GetSize() != 0) return;
  for (int id = 0; id <= 56; ++id) {
    const bool off = id == 22 || id == 23 || id == 27 || id == 39 || id == 49 || id == 52;
    states.Add(off ? 0 : 2);
  }
}

int ZRLVAuftrag::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}

ZRNumber ZRLVAuftrag::GetGesamtpreisSonstigeRechnungen(int category, unsigned char qt) {
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return ZRNumber();
  return ZRNumber(root->GetGesamtPreis(category, qt));
}

// ---- project -------------------------------------------------------------------------------------

long ZRLVAuftrag::GetProjektTyp() {
  if (m_projektTyp == -1)
    if (ZRProjekt* project = GetProject()) m_projektTyp = project->GetTypeFlag();
  return m_projektTyp;
}

bool ZRLVAuftrag::IsPULv() {
  if (GetProjektTyp() != 0 && m_isPULv == -1) {
    ZRBOCategory* category = GetCategory();
    m_isPULv = category && category->GetCurrentBO() == this ? 1 : 0;
  }
  return m_isPULv == 1;
}

ZRVergabeEinheit* ZRLVAuftrag::GetNuAeRef() { return m_nuAePtr.Get(); }

void ZRLVAuftrag::SetNuAeRef(ZRVergabeEinheit* unit) {
  if (unit == m_nuAePtr.Get() || !IsModifyAllowed(1)) return;
  m_nuAePtr = unit;
  SetModified(1);
}

// ---- calculation modes -------------------------------------------------------------------------

void ZRLVAuftrag::SetCalculationModeDefault() {
  if (m_globalCalculationMode != 0) return;
  if (m_kostenTyp == 5)
    m_calculationMode = 0;
  else if (m_kostenTyp == 3)
    m_calculationMode = 1;
}

bool ZRLVAuftrag::SetGlobalCalculationMode(unsigned mode) {
  if (mode > 1) return false;
  m_globalCalculationMode = mode;
  return true;
}

const int* ZRLVAuftrag::GetGlobalCalculationModes() {
  return m_globalCalculationMode == 1 ? kModesGlobal1 : kModesGlobal0;
}

const ZRSColl<unsigned int>* ZRLVAuftrag::GetAllCalculationModes() { return &AllModes(); }

ZRString ZRLVAuftrag::GetNameOfCalculationMode(unsigned mode) {
  ZRString text;
  text.LoadOrDefault(mode == 0 ? 21564 : mode == 1 ? 21565 : 21563, "");
  return text;
}

// ---- options ------------------------------------------------------------------------------------

void ZRLVAuftrag::ChangeRelationTables(long option, long /*unused*/) {
  auto on = [option](long bits) { return (option & bits) == bits; };
  auto prices = [this](int category, bool set, unsigned char qt) { ChangeRelationTablePreise(category, 1, set, qt); };
  auto costsAndQuantities = [this](int category, bool set) {
    ChangeRelationTableKosten(category, 1, set);
    ChangeRelationTableMengen(category, 1, set);
  };
  prices(0x80, on(0x1), 0);
  costsAndQuantities(0x80, on(0x2));
  prices(0x80, on(0x4), 4);
  prices(0x4, on(0x8), 0);
  costsAndQuantities(0x4, on(0x10));
  prices(0x4, on(0x20), 4);
  prices(0x2, on(0x40), 0);
  costsAndQuantities(0x2, on(0x80));
  prices(0x2, on(0x100), 4);
  costsAndQuantities(0x400, on(0x2 | 0x10));
  prices(0x400, on(0x4 | 0x20), 0);
  prices(0x400, on(0x4 | 0x20), 4);
}

void ZRLVAuftrag::SetMehrMinderOption(long option) {
  if (option == m_mehrMinderOption || !IsModifyAllowed(1)) return;
  m_mehrMinderOption = option;
  SetModified(1);
}

namespace {
// Assigns and marks the LV modified only when the value differs (empty equals empty).
void SetPercent(ZRLV& lv, ZRNumber& member, const ZRNumber& value) {
  if (member == value || !lv.IsModifyAllowed(1)) return;
  member = value;
  lv.SetModified(1);
}

// A field of option 22184 read with the locale's number separators; a text
// that is no number gives the empty number.
ZRNumber PercentOfField(const ZRString& field) {
  ZRNumber n;
  // The parser reads up to the first character it does not accept: a field
  // that starts with none gives no number at all.
  int at = 0;
  while (at < field.GetLength() && (field[at] == ' ' || field[at] == '\t')) ++at;
  if (at >= field.GetLength()) return n;
  const char c = field[at];
  if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == ',' || c == '.')) return n;
  try {
    n.FromText(field, ZRNumber::TextNumber);
  } catch (const std::exception&) {
    n = ZRNumber();
  }
  return n;
}
}  // namespace

void ZRLVAuftrag::SetErgProzMehrMinder(const ZRNumber& value) { SetPercent(*this, m_ergProzMM, value); }
void ZRLVAuftrag::SetWgnProzMehrMinder(const ZRNumber& value) { SetPercent(*this, m_wgnProzMM, value); }
void ZRLVAuftrag::SetGKProzMehrMinder(const ZRNumber& value) { SetPercent(*this, m_gkProzMM, value); }

void ZRLVAuftrag::SetAllOptionsToDefault() {
  if (!IsModifyAllowed(1)) return;
  ZRLV::SetAllOptionsToDefault();
  SetOption(16064, GetDefaultOption(16064));
  const ZRBOCategory* category = GetCategory();
  long mm = 0;
  if (theOptMgrPtr && theOptMgrPtr->GetOption(22181, mm, category)) m_mehrMinderOption = mm;
  ZRString text;
  if (theOptMgrPtr && theOptMgrPtr->GetOption(22184, text, category)) {
    ZRSColl<ZRString> fields;
    const int count = ZRString::SplitEscaped(text, fields, '\t');
    // The percentages are kept as the option gives them (5 for 5 %), the
    // scale the over/under-quantity formulas read.
    if (count >= 2) m_ergProzMM = PercentOfField(fields.GetAt(1));
    if (count >= 3) m_wgnProzMM = PercentOfField(fields.GetAt(2));
    if (count >= 4) m_gkProzMM = PercentOfField(fields.GetAt(3));
  }
  GetLVGrunddaten()->SetRechnungInputMethod(static_cast<short>(GetDefaultOption(23830)));
}

ZRNumber ZRLVAuftrag::GetRELEZulaessigeMengenabweichung() {
  ZRString text;
  if (!theOptMgrPtr || !theOptMgrPtr->GetOption(22184, text, GetCategory()) || text.IsEmpty()) return ZRNumber();
  ZRSColl<ZRString> fields;
  if (ZRString::SplitEscaped(text, fields, '\t') < 1) return ZRNumber();
  const ZRNumber percent = PercentOfField(fields.GetAt(0));
  return percent.IsEmpty() ? percent : ZRNumber(percent / ZRNumber(100.0));
}

// ---- grid tables ---------------------------------------------------------------------------------

void ZRLVAuftrag::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  InitLvKindGrid(*this, LvKindGrid::AuftragItem, out);
  m_itemTabKeyFieldId = theConfiguration.WithMaterialSpecials() ? 11303 : 2830;
}

void ZRLVAuftrag::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { InitLvKindGrid(*this, LvKindGrid::AuftragKas, out); }
