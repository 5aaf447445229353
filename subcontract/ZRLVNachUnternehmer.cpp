#include "subcontract/ZRLVNachUnternehmer.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "fields/ZRLVInterface.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRDatabase.h"
#include "reports/ZRNuDokumenteModelPort.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRFastCast.h"
#include "support/ZRTreeIterator.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNachUnternehmer, ZRLV, 2415)

namespace {
constexpr const char* kNuTable = "LVBO";
// Bits of the NU flags.
constexpr int kFlagAuftragsPhase = 1;
constexpr int kFlagVersion5 = 2;

using NuAction = ZRAction<ZRLVNachUnternehmer>;

// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_categoryNachUnternehmer = ZRLVNachUnternehmer::Category();
}  // namespace

ZRBOCategory& ZRLVNachUnternehmer::Category() {
  static ZRBOCategory category(ZRLVNachUnternehmer::GetThisClass(), 2416, 2417, static_cast<unsigned>(-1), 0, 4104,
                               nullptr, nullptr);
  return category;
}

// ---- construction ------------------------------------------------------------------------------

ZRLVNachUnternehmer::ZRLVNachUnternehmer() {
  m_vergabeAnsatzAggr.SetOwner(this);
  m_vergabeKASAggr.SetOwner(this);
  m_vergabeBieterAggr.SetOwner(this);
  m_bieterAdressenAggr.SetOwner(this);
  m_vergabeTree.SetParent(this);
  m_nachtragAggr.SetOwner(this);
  m_nuFlags.SetEmpty();
  SetLVCalculations(&SharedNULVCalculations());
  ZRLVNachUnternehmer::Initialize();
}

ZRLVNachUnternehmer::ZRLVNachUnternehmer(const ZRLVNachUnternehmer&) : ZRLVNachUnternehmer() {}

ZRLVNachUnternehmer& ZRLVNachUnternehmer::operator=(const ZRLVNachUnternehmer& other) {
  if (this == &other) return *this;
  ZRLV::operator=(other);
  // Settings only: the award data, the supplements' filter and interface,
  // the link map and the shared-position lists stay the target's own.
  m_nuFlags = other.m_nuFlags;
  m_initTableId = other.m_initTableId;
  m_actWaehrung = other.m_actWaehrung;
  m_sourceLvArr = other.m_sourceLvArr;
  m_usedAnspruchsarten = other.m_usedAnspruchsarten;
  m_destLV = other.m_destLV;
  return *this;
}

ZRLVNachUnternehmer::~ZRLVNachUnternehmer() {
  theActionPool.RemoveAllActionsOf(this);
  ZRLVNachUnternehmer::ClearAggre();
  DeleteRefMap();
  ReleaseSharedPositions();
  m_nachtragDataFilter.reset();
  ReleaseImplWrapInstance();
}

void ZRLVNachUnternehmer::ReleaseSharedPositions() {
  for (int i = 0; i < m_aeSharedPositions.GetCount(); ++i) delete m_aeSharedPositions.GetValueAt(i);
  m_aeSharedPositions.RemoveAll();
}

void ZRLVNachUnternehmer::Initialize() {
  m_verknuepfungenGeladen = 0;
  m_vergabeTreesLoaded = 0;
  // New LVs start in the inquiry phase, converted.
  m_nuFlags = ZRNumber(kFlagVersion5);
  m_initTableId = 0;
  m_actWaehrung = nullptr;
  m_destLV = nullptr;
  SetMengenTyp(0);
  m_kostenTyp = 3;
  theActionPool.RemoveAllActionsOf(this, ACTION_NEW_AE_ORDER);
  theActionPool.AddAction(new NuAction(this, &ZRLVNachUnternehmer::NewAeOrder), nullptr, ACTION_NEW_AE_ORDER);
}

// ---- the row ----------------------------------------------------------------------------------

void ZRLVNachUnternehmer::DoDataExchange(ZRDataExchange& dx) {
  ZRLV::DoDataExchange(dx);
  const unsigned short cid = ClassId();
  dx.Exchange(kNuTable, "NUFLAG", "m_nuFlags", m_nuFlags, cid);
  m_vergabeTree.HandleKeytabFor(dx, "ZRVergabeEinheit", "m_foreignKey", nullptr, this, "m_vergabeTree", 0, 0, -1);
  m_vergabeAnsatzAggr.HandleKeytabFor(dx, "ZRVergabeAnsatz", "m_foreignKey", nullptr, this, "m_vergabeAnsatzAggr",
                                      20034, 20035, -1);
  m_vergabeKASAggr.HandleKeytabFor(dx, "ZRVergabeKAS", "m_foreignKey", nullptr, this, "m_vergabeKASAggr", 20037,
                                   20036, -1);
  m_vergabeBieterAggr.HandleKeytabFor(dx, "ZRVergabeBieter", "m_foreignKey", nullptr, this, "m_vergabeBieterAggr",
                                      20038, 20039, -1);
  m_bieterAdressenAggr.HandleKeytabFor(dx, "ZRBieterAdresse", "m_foreignKey", nullptr, this, "m_bieterAdressenAggr",
                                       20040, 20041, -1);
  m_nachtragAggr.HandleKeytabFor(dx, "ZRNuNachtragItem", "m_lvPtr", nullptr, this, "m_nachtragAggr", 0, 0, -1);
}

int ZRLVNachUnternehmer::GetNuFlags() const {
  if (!m_nuFlags.IsValid()) return 0;
  const double v = std::trunc(m_nuFlags.ToDouble());
  if (v < static_cast<double>(std::numeric_limits<int>::min()) ||
      v > static_cast<double>(std::numeric_limits<int>::max()))
    return 0;
  return static_cast<int>(v);
}

void ZRLVNachUnternehmer::SetNuFlagBits(int mask, bool on) {
  const int flags = GetNuFlags();
  const int next = on ? (flags | mask) : (flags & ~mask);
  if (next == flags && m_nuFlags.IsValid()) return;
  m_nuFlags = ZRNumber(next);
  SetModified(1);
}

void ZRLVNachUnternehmer::AfterLoad() {
  ZRLV::AfterLoad();
  if (GetNuFlags() & kFlagAuftragsPhase) SetMengenTyp(1);
}

void ZRLVNachUnternehmer::InitBO() {
  ZRLV::InitBO();
  if (!(GetNuFlags() & kFlagVersion5)) {
    // The name is only ever an argument of the fixed text.
    ZRString text;
    text.FormatResource(256, 19706, GetName());
    theAppPtr->ShowMainWindowText(text);
    korvel::ScopeExit takeDown([] { theAppPtr->HideMainWindowText(); });
    GetLVItemTree();
    // The conversion is saved only where the LV may be changed; otherwise
    // it stays in memory, marked modified.
    if (IsModifyAllowed(1))
      if (ZRDatabase* db = GetDatabase()) db->Save(this);
  }
  if (GetState() & ZRP_DELETED) {
    for (int i = 0; i < GetAnzRefLVs(); ++i) RemoveAllNuRefsToSrcLV(GetRefLV(i));
  } else if (!m_nachtragDataFilter) {
    m_nachtragDataFilter = std::make_unique<ZRDataFilter>();
  }
}

void ZRLVNachUnternehmer::LoadVergabeTrees() {
  if (m_vergabeTreesLoaded) return;
  m_vergabeTreesLoaded = 1;
  LoadVergabeAnsatzTrees();
  CheckVersion5(false, false);
}

void ZRLVNachUnternehmer::LoadVergabeAnsatzTrees() {
  std::vector<ZRPersistentNode*> nodes;
  {
    std::vector<ZRVergabeAnsatz*> approaches;
    m_vergabeAnsatzAggr.GetAll(approaches);
    nodes.assign(approaches.begin(), approaches.end());
  }
  for (ZRPersistentNode* root : ZRPersistentNode::LinkLoaded(nodes)) {
    auto* approachRoot = dynamic_cast<ZRVergabeAnsatzRoot*>(root);
    if (!approachRoot) continue;
    auto* item = dynamic_cast<ZRLVNuLeistungsItem*>(approachRoot->GetLvLeistungsItemRef());
    if (item && !item->NuGetVergabeAnsatz()) item->NuSetVergabeAnsatz(approachRoot);
  }
}

void ZRLVNachUnternehmer::BeforeSave() {
  if (!(GetState() & ZRP_NOPREPARE) && m_vergabeTreesLoaded && IsItemTreeLoaded()) {
    ZRLVItemTree* tree = GetLVItemTree();
    std::vector<ZRVergabeAnsatz*> nodes;
    if (ZRLVItem* root = tree ? tree->GetRootItem() : nullptr) {
      for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
        ZRLVItem* item = ZRLVItem::FromNode(it.Current());
        auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
        ZRVergabeAnsatzRoot* approachRoot = nuItem ? nuItem->NuGetVergabeAnsatz() : nullptr;
        if (!approachRoot) continue;
        approachRoot->SetLvLeistungsItemRef(dynamic_cast<ZRLVLeistungsItem*>(item));
        for (ZRPersTreePreOrderIterator nodeIt(approachRoot); !nodeIt.IsDone(); nodeIt.Next()) {
          ZRPersistentNode* node = nodeIt.CurrentNode();
          node->SetChildNumForAllChilds();
          if (auto* approach = dynamic_cast<ZRVergabeAnsatz*>(node)) nodes.push_back(approach);
        }
      }
    }
    m_vergabeAnsatzAggr.ReplaceAll(nodes);
  }
  ZRLV::BeforeSave();
}

void ZRLVNachUnternehmer::ClearAggre() {
  m_vergabeTreesLoaded = 0;
  ZRLV::ClearAggre();
}

// ---- kind ----------------------------------------------------------------------------------------

int ZRLVNachUnternehmer::IsDeleteAllowed(ZRString& message) {
  if (!IsAuftragsPhase()) return 1;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  for (int i = 0; i < units.GetSize(); ++i) {
    if (units[i] && units[i]->IsNuReLeMengen()) {
      message.LoadOrDefault(18864, "");
      return 0;
    }
  }
  return 1;
}

ZRString ZRLVNachUnternehmer::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18101, "");
  return text;
}

ZRBOModelPort* ZRLVNachUnternehmer::InstanciateModelPort(unsigned id) {
  if (id == ZRNuDokumenteModelPort::kPortId) return new ZRNuDokumenteModelPort(this);
  return ZRBO::InstanciateModelPort(id);
}

void ZRLVNachUnternehmer::CreateInterfaceObjects() {
  if (!m_lvInterface) m_lvInterface = new ZRLVNUInterface(this);
}

int ZRLVNachUnternehmer::UpdateInterfaceObjects() {
  if (!m_lvInterface) return 1;
  if (auto* nu = dynamic_cast<ZRLVNUInterface*>(m_lvInterface)) return nu->UpdateFilter();
  return 0;
}

void ZRLVNachUnternehmer::CreateLVCalculations() {
  if (!GetLVCalculationsPtr()) SetLVCalculations(&SharedNULVCalculations());
  UpdateDueToOption();
}

void ZRLVNachUnternehmer::UpdateOptions() {
  ZRLV::UpdateOptions();
  ZRVergabeBieter::InvalidateOptions();
}

ZRArray<int>& ZRLVNachUnternehmer::FlagStates() {
  static ZRArray<int> states;
  return states;
}

void ZRLVNachUnternehmer::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  if (states.GetSize() != 0) return;
  for (int id = 0; id <= 56; ++id) {
    const bool off = id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
    states.Add(off ? 0 : 2);
  }
}

int ZRLVNachUnternehmer::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}

// ---- award units --------------------------------------------------------------------------------

ZRVergabeEinheitTree* ZRLVNachUnternehmer::GetVergabeTree() {
  if (!m_vergabeTree.GetParent()) m_vergabeTree.SetParent(this);
  return &m_vergabeTree;
}

int ZRLVNachUnternehmer::HasVergabeEinheiten() {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  return root && root->HasChilds() ? 1 : 0;
}

unsigned ZRLVNachUnternehmer::GetVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units, bool activeFirst) {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  if (!root) return 0;
  ZRVergabeEinheit* active = activeFirst ? GetActiveVergabeEinheit() : nullptr;
  unsigned count = 0;
  for (long i = 0; i < root->GetNumChilds(); ++i) {
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(root->GetChildAt(i));
    if (!unit) continue;
    ++count;
    if (unit == active) {
      units.AddHead(unit);
    } else {
      units.Add(unit);
    }
  }
  return count;
}

int ZRLVNachUnternehmer::GetActiveVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units) {
  units.RemoveAll();
  ZRVergabeEinheit* active = GetActiveVergabeEinheit();
  if (!active) return 0;
  units.Add(active);
  return 1;
}

ZRVergabeEinheit* ZRLVNachUnternehmer::GetActiveVergabeEinheit() {
  ZRPersistentNode* root = GetVergabeTree()->GetRoot();
  if (!root || !root->HasChilds()) return nullptr;
  auto* first = korvel::FastCast<ZRVergabeEinheit*>(root->GetChildAt(0));
  return first ? first->GetVergabeEinheitActive() : nullptr;
}

// ---- supplements ------------------------------------------------------------------------------

namespace {

// The LV's supplements of the unit, in the list's order.
std::vector<ZRNuNachtragItem*> NuSupplementsOf(ZRDbAggrSet<ZRPrjItem>& aggr, ZRVergabeEinheit* unit) {
  std::vector<ZRNuNachtragItem*> out;
  if (!unit) return out;
  std::vector<ZRPrjItem*> all;
  aggr.GetAll(all);
  for (ZRPrjItem* item : all)
    if (auto* n = dynamic_cast<ZRNuNachtragItem*>(item); n && n->GetAePtr() == unit) out.push_back(n);
  return out;
}

}  // namespace

long ZRLVNachUnternehmer::GetAnzNachtragForActivAE() {
  return static_cast<long>(NuSupplementsOf(m_nachtragAggr, GetActiveVergabeEinheit()).size());
}

ZRNuNachtragItem* ZRLVNachUnternehmer::GetNachtragForActivAE(long index) {
  const std::vector<ZRNuNachtragItem*> list = NuSupplementsOf(m_nachtragAggr, GetActiveVergabeEinheit());
  return index >= 0 && index < static_cast<long>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}

ZRAnspruchsart* ZRLVNachUnternehmer::GetAnspruchsartAt(long index) {
  if (index < 0 || index >= m_usedAnspruchsarten.GetSize()) throw std::out_of_range("claim type index");
  return m_usedAnspruchsarten[static_cast<int>(index)];
}

ZRCurrencyNumber ZRLVNachUnternehmer::GetSumAnspruchsartAktivAEAt(ZRAnspruchsart* claim) {
  ZRCurrencyNumber sum(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  for (ZRNuNachtragItem* n : NuSupplementsOf(m_nachtragAggr, GetActiveVergabeEinheit()))
    if (const ZRCurrencyNumber* e = n->GetSummenGPMap()->FindValue(claim))
      sum = theCurrencyConversionManager.AddInKAW(sum, *e, 0);
  return sum;
}
