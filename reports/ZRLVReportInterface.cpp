// The LV report data source: the rows (built once, in pre-order of the item
// tree or along the active GLD), the report parameters and the lifecycle.

#include "reports/ZRLVReportInterface.h"
#include "evaluation/ZRLvExWaehrung.h"

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRPersistentNode.h"
#include "platform/ZRRefObjectDescription.h"
#include "positions/ZRLVParameter.h"
#include "positions/ZRLVPosItem.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRTreeIterator.h"

// Widening before the negation lets the smallest short keep its magnitude: -32768 becomes 32768
// and then the text "-32768".
ZRString ShortToString(short value) {
  const long long wide = value;
  const unsigned long long magnitude = wide < 0 ? static_cast<unsigned long long>(-wide) : wide;
  std::string text = wide < 0 ? "-" : "";
  text += std::to_string(magnitude);
  return ZRString(text);
}

// The rows are a snapshot of the LV taken here; InitializeForReport resets the cursors but does
// not rebuild them.
ZRLVReportInterface::ZRLVReportInterface(ZRLVInterface* owner) : m_owner(owner) { BuildRows(); }

// The cost kind is restored through the owner's LV, so the owner must still be alive at this
// point.
ZRLVReportInterface::~ZRLVReportInterface() {
  // An aborted run may leave the order LV's cost kind switched: put it back.
  RestoreCostType();
  // The entries of these lists come from the LV and are not deleted here; the parameter lists
  // further down were made with new and are.
  m_rows.RemoveAll();
  m_gldNodes.RemoveAll();
  m_mainCostTypes.RemoveAll();
  m_comparison.RemoveAll();
  m_comparisonNew.RemoveAll();
  m_comparisonDeleted.RemoveAll();
  m_activities.RemoveAll();
  delete m_timeAxis;
  m_timeAxis = nullptr;
  // The buckets point into the time axis just deleted, so the pointer is cleared with it.
  m_timeBuckets = nullptr;
  for (ZRPtrArray<ZRLVParameter*>* list : m_rowParameters) delete list;
  m_rowParameters.RemoveAll();
  delete m_costs;
  delete m_kasQuantities;
  delete m_costLines;
  delete m_sfCostElements;
  delete m_sfPms;
  delete m_sfAttributes;
  ReleaseGLDSystems();
  delete m_basisData;
  delete m_currencies;
  delete m_currenciesKas;
  delete m_currencyExtraction;
  DeleteCostLineTree();
}

ZRModelObject* ZRLVReportInterface::GetBO() { return m_owner ? m_owner->GetBO() : nullptr; }

// Null when there is no owner or its object is not an LV, so callers check the result.
ZRLV* ZRLVReportInterface::GetLV() { return dynamic_cast<ZRLV*>(GetBO()); }

ZRStructure* ZRLVReportInterface::OzStructure() {
  ZRLV* lv = GetLV();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  return basics && basics->HasOZStrukt() ? basics->GetOZStruktPtr() : nullptr;
}

// ---- rows ------------------------------------------------------------------------------------------

void ZRLVReportInterface::AddRowParameters(ZRLVItem* item, bool vorwert) {
  // The list is added before any early return, so every call adds exactly one, even for an item
  // without parameters. That keeps m_rowParameters in step with m_rows. The list is owned here,
  // the parameters in it are not.
  auto* list = new ZRPtrArray<ZRLVParameter*>;
  m_rowParameters.Add(list);
  auto* pos = item && item->IsLVItemPosItem() ? dynamic_cast<ZRLVPosItem*>(item) : nullptr;
  if (!pos) return;
  // Ask first: the dictionaries are made on their first use, and reading makes none.
  if (vorwert ? !pos->HasParameter() : !pos->HasParameterWerte()) return;
  ZRLVParameterDict* dict = vorwert ? pos->GetParameterDict() : pos->GetParameterWerteDict();
  if (!dict) return;
  for (const auto& pair : dict->GetPairs()) list->Add(pair.value);
}

void ZRLVReportInterface::BuildRows() {
  ZRLV* lv = GetLV();
  if (!lv) return;
  // Making the source loads nothing: an LV whose tree is not loaded has no rows.
  const bool loaded = lv->IsItemTreeLoaded() != 0;
  if (loaded && lv->GetActiveGLD()) {
    BuildRowsAlongGLD(lv);
  } else if (loaded) {
    ZRLVItemTree* tree = lv->GetLVItemTree();
    ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
    const bool vorwert = lv->IsVorwertLV() != 0;
    if (root) {
      // The root becomes a row of its own when at least one direct child is a position or when all
      // of them are text positions. A group beside a text position meets neither condition; a
      // missing child rules out the second.
      bool anyPosition = false, allText = root->GetNumChilds() > 0;
      for (int i = 0; i < root->GetNumChilds(); ++i) {
        ZRLVItem* child = root->GetChildItemAt(i);
        if (child && child->IsLVItemPosition()) anyPosition = true;
        if (!child || !child->IsLVItemTextPosition()) allText = false;
      }
      if (root->GetNumChilds() > 0 && (anyPosition || allText)) {
        m_rootRow = root;
        m_rows.Add(root);
        // The root gets an empty list so that the row indexes of both arrays stay aligned.
        m_rowParameters.Add(new ZRPtrArray<ZRLVParameter*>);
      }
      const bool filtered = lv->IsFiltered() != 0;
      ZRTreePreOrderIterator walk(root);
      for (walk.Next(); !walk.IsDone(); walk.Next()) {
        ZRLVItem* item = ZRLVItem::FromNode(walk.Current());
        // An item outside the filter loses only its own row; the walk still goes on to its
        // children, which are judged separately.
        if (!item || (filtered && !item->IsInFilter())) continue;
        m_rows.Add(item);
        AddRowParameters(item, vorwert);
      }
    }
  }
  // The main cost types of the LV's cost structure.
  for (int i = 0;; ++i) {
    // The LV is asked by rising index until it returns null, which ends the list.
    ZRKostenart* main = lv->GetHKartPtr(i);
    if (!main) break;
    m_mainCostTypes.Add(main);
  }
  m_comparison = lv->GetVerglItems();
  m_comparisonColumns = lv->GetVerglCols();
  m_comparisonNew = lv->GetNewVerglItems();
  m_comparisonDeleted = lv->GetDelVerglItems();
  // The cost types and comparison lists above are filled even without a loaded tree; activities
  // and time buckets are not.
  if (!loaded) return;
  // The schedule tasks that items of an order LV report on, when the
  // installation works with a time line or with performance per task.
  if (lv->IsAuftragsLV() && (theConfiguration.WithZeitschiene() || theConfiguration.WithLeMeldgVorgang())) {
    ZRSmallHash<ZRTimeScheduleItem*, ZRPtrArray<ZRLVLeistungsItem*>> used(8);
    lv->GetUsedTSItemsWithLVItems(used);
    // Only the keys are taken, so a task used by several items appears once.
    for (int i = 0; i < used.GetSize(); ++i) m_activities.Add(used.GetKeyAt(i));
  }
  m_timeAxis = new ZRLVExEvalExtraction(lv);
  m_timeAxis->SetEvalUnit(lv->GetEvaluationUnit());
  // The buckets are not a copy but the array inside m_timeAxis. When creating them fails, the
  // pointer is not set here.
  if (m_timeAxis->CreateValuePerTimeUnitItemArrayForOnlyEvalUnit()) m_timeBuckets = &m_timeAxis->GetItemArray();
}

namespace {

// Whether the node lies below the ancestor.
bool LvReportNodeIsBelow(ZRNode* node, ZRNode* ancestor) {
  // The search starts at the parent, so a node does not count as lying below itself.
  for (ZRNode* up = node ? node->GetParent() : nullptr; up; up = up->GetParent())
    if (up == ancestor) return true;
  return false;
}

}  // namespace

// Adds to m_rows and m_gldNodes in pairs, so one index serves both. No parameter lists are made on
// this path, and GetRowParameters returns null for these rows.
void ZRLVReportInterface::BuildRowsAlongGLD(ZRLV* lv) {
  ZRGLD* gld = lv->GetActiveGLD();
  ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
  ZRGLDItem* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  tree->UpdateKeyDictionary();
  const bool showAll = gld->GetShowAll() != 0;
  ZRPersTreePreOrderIterator walk(root);
  ZRPersistentNode* node = walk.Next();
  while (node) {
    ZRGLDItem* gldNode = ZRGLDItem::FromNode(node);
    ZRLVItem* item = gldNode ? gldNode->GetBOItem() : nullptr;
    if (!gldNode || !item) {
      // A node without its LV item cannot be judged: it is left out.
      node = walk.Next();
      continue;
    }
    if (gldNode->IsLVItemReferenced()) {
      auto* group = dynamic_cast<ZRGLDGroupItem*>(gldNode);
      // Only a group can be hidden, and only while the GLD does not show all. The LV root is
      // exempt. Hiding drops just the group's own row, as the walk continues with the nodes below
      // it.
      const bool hidden =
          !showAll && !item->IsLVItemRoot() && item->IsLVItemGroup() && group && !group->IsVisible();
      if (!hidden) {
        m_rows.Add(item);
        m_gldNodes.Add(gldNode);
      }
      node = walk.Next();
      continue;
    }
    // A leaf that holds internal positions gives way to the nodes below it.
    ZRPersTreePreOrderIterator inner(node);
    // Nodes in this subtree are added without the reference and visibility checks above; the only
    // condition is that they have an LV item.
    for (ZRPersistentNode* below = inner.Next(); below; below = inner.Next()) {
      ZRGLDItem* belowNode = ZRGLDItem::FromNode(below);
      ZRLVItem* belowItem = belowNode ? belowNode->GetBOItem() : nullptr;
      if (!belowItem) continue;
      m_rows.Add(belowItem);
      m_gldNodes.Add(belowNode);
    }
    ZRPersistentNode* holder = node;
    // The outer walk must pass over the subtree already added, or its nodes would be visited a
    // second time. With a and b below the holder and Q after it, the loop skips a and b and stops
    // at Q.
    do node = walk.Next();
    while (node && LvReportNodeIsBelow(node, holder));
  }
}

// Null means there is no list for the row, while a row without parameters has an empty list.
const ZRPtrArray<ZRLVParameter*>* ZRLVReportInterface::GetRowParameters(int row) const {
  return row >= 0 && row < m_rowParameters.GetSize() ? m_rowParameters.GetAt(row) : nullptr;
}

ZRLVItem* ZRLVReportInterface::GetCurrentItem() const {
  return IsRowIndex(m_currentRow) ? m_rows.GetAt(m_currentRow) : nullptr;
}

// The node list is filled only along an active GLD, so in the plain item order this returns null
// for each row.
ZRGLDItem* ZRLVReportInterface::GetCurrentGLDNode() const {
  return m_currentRow >= 0 && m_currentRow < m_gldNodes.GetSize() ? m_gldNodes.GetAt(m_currentRow) : nullptr;
}

int ZRLVReportInterface::GetCounter(unsigned band) const {
  switch (band) {
    case BAND_MAIN_COST_TYPES: return m_counter2224;
    case BAND_COMPARISON: return m_counter22280;
    case BAND_COMPARISON_NEW: return m_counter22592;
    case BAND_COMPARISON_DELETED: return m_counter22593;
    case BAND_TIME_BUCKETS: return m_counter23661;
    case BAND_ACTIVITIES: return m_counter23775;
    default: return 0;
  }
}

// ---- report parameters --------------------------------------------------------------------------

unsigned char ZRLVReportInterface::DecodeMengenTyp(const ZRPtrArray<ZRParameterWithRTTI*>* parameters,
                                                   unsigned char lvTyp) {
  // The results do not follow the numeric order of the codes: 3643 gives 4 and 3642 gives 5. A
  // code not listed keeps the LV's own quantity type.
  switch (ZRParameterWithRTTI::GetLongParameter(parameters, 0, 0)) {
    case 2827: return 0;
    case 2828: return 1;
    case 5167: return 2;
    case 4454: return 3;
    case 3643: return 4;
    case 3642: return 5;
    case 7147: return 6;
    default: return lvTyp;
  }
}

int ZRLVReportInterface::DecodeSummenTyp(const ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  // Reads the parameter at index 1, next to the quantity type at index 0. Each result is a single
  // bit, for example 5449 gives 16, and an unlisted code gives 1.
  switch (ZRParameterWithRTTI::GetLongParameter(parameters, 1, 0)) {
    case 5447: return 2;
    case 5448: return 4;
    case 5449: return 16;
    case 5450: return 32;
    case 5451: return 64;
    case 5452: return 128;
    case 20819: return 4096;
    case 21634: return 16384;
    default: return 1;
  }
}

bool ZRLVReportInterface::DecodeLVTotal(const ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  // Uses the same parameter as DecodeMengenTyp. Since 6745 is not one of the codes there, a report
  // asking for the LV total gets the LV's own quantity type.
  return ZRParameterWithRTTI::GetLongParameter(parameters, 0, 0) == 6745;
}

unsigned char ZRLVReportInterface::GetParamMengenTyp() const {
  // GetLV is not const, so the cast is needed; nothing is changed through it.
  ZRLV* lv = const_cast<ZRLVReportInterface*>(this)->GetLV();
  return DecodeMengenTyp(m_currentParameters, lv ? lv->GetMengenTyp() : 0);
}

int ZRLVReportInterface::GetParamSummenTyp() const { return DecodeSummenTyp(m_currentParameters); }

bool ZRLVReportInterface::GetParamLVTotal() const { return DecodeLVTotal(m_currentParameters); }

// ---- lifecycle -------------------------------------------------------------------------------------

void ZRLVReportInterface::InitializeForReport() {
  m_currentElement = 0;
  m_currentList = 0;
  m_listBefore23661 = 0;
  m_cursor4669 = m_cursor4670 = m_cursor4671 = m_currentRow = 0;
  m_counter2224 = m_counter22280 = m_counter22592 = m_counter22593 = m_counter23661 = m_counter23775 = 0;
  m_parameterIndex = m_positionRow = m_nextParameterRow = m_subgroupCursor = 0;
  // Dropping the leaf index here makes each run build it anew from the GLD trees as they are then.
  ReleaseGLDSystems();
  ZRLV* lv = GetLV();
  ZRLVItemTree* tree = lv && lv->IsItemTreeLoaded() ? lv->GetLVItemTree() : nullptr;
  if (ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr) root->SetOwnOrChildWithOwnTSItemPtr();
}

void ZRLVReportInterface::RestoreCostType() {
  // The flag is cleared before the work, so the later call from the destructor does nothing after
  // a run that ended normally.
  if (!m_costTypeSwitched) return;
  m_costTypeSwitched = 0;
  if (ZRLV* lv = GetLV()) {
    // The switch is the report's own: the LV's modified mark stays as it was.
    const int modified = lv->IsModified();
    lv->SetKostenTyp(m_costTypeBefore);
    // The mark is cleared only if it was clear before the switch, so changes made by the user stay
    // marked. The call names the ZRBO version to bypass any override in ZRLV.
    if (!modified) lv->ZRBO::SetModified(0);
  }
}

void ZRLVReportInterface::AfterGenerateReport() {
  RestoreCostType();
  ReleaseGLDSystems();
}

void ZRLVReportInterface::DeleteCostLineTree() {
  // The tree is deleted only when it is owned, and by the object that made it. The fields are
  // cleared in either case, so a repeated call finds nothing to delete.
  if (m_costLineTreeOwned && m_costLineTree && m_costLineTreeMaker)
    m_costLineTreeMaker->DeleteKostenansatzTree(m_costLineTree);
  m_costLineTree = nullptr;
  m_costLineTreeMaker = nullptr;
  m_costLineTreeOwned = false;
}
