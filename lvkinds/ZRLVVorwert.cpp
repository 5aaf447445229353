// The previous-value LV: registration, lifecycle, persistence of its
// base-data records, flag states, the lists of its positions, formulas, the
// project's references and the element-assignment dialog.

#include "lvkinds/ZRLVVorwert.h"

#include <new>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "items/ZRLVTreeRaw.h"
#include "lvkinds/ZRLVKindTables.h"
#include "platform/ZRBO.h"
#include "platform/ZRBOElementZuordnungDlg.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVVorwert, ZRLV, 4682)

namespace {

// Filled from constants, so the table is ready before any dynamic initialisation runs, even when
// Category() is first called from another static initialiser.
const unsigned kVorwertCategoryCommands[] = {4492, 4686, 4413, 0};

// A number as the dialog shows it: empty for 0 or empty, else two decimals.
ZRString VorwertDlgNumber(const ZRNumber& n) {
  // The empty test comes before the raw value is read. Just an exact zero is blanked; a value that
  // merely rounds to zero still goes through Output.
  if (n.IsEmpty() || n.GetRawValue() == 0) return ZRString();
  return n.Output(2, 2, 0, -1);
}

}  // namespace

ZRBOCategory& ZRLVVorwert::Category() {
  // Built on the first call and then shared, so callers during static initialisation do not depend
  // on the order in which source files are initialised.
  static ZRBOCategory category(ZRLVVorwert::GetThisClass(), 4686, 4690, 16451, 0, 3203, kVorwertCategoryCommands,
                               nullptr);
  return category;
}

namespace {
// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_vorwertCategory = ZRLVVorwert::Category();
}  // namespace

// ---- construction --------------------------------------------------------------------------------

ZRLVVorwert::ZRLVVorwert() {
  ZRLVVorwert::Initialize();
  // Set unconditionally here, whereas CreateLVCalculations leaves a strategy that is already in
  // place.
  SetLVCalculations(&SharedVorwertLVCalculations());
}

// Delegates to the default constructor and reads nothing from the source: the result is a freshly
// initialised LV. Content is carried over by operator=.
ZRLVVorwert::ZRLVVorwert(const ZRLVVorwert& /*other*/) : ZRLVVorwert() {}

ZRLVVorwert& ZRLVVorwert::operator=(const ZRLVVorwert& other) {
  // Self-assignment leaves early, which also keeps the build array that would otherwise be emptied
  // below.
  if (this == &other) return *this;
  ZRLV::operator=(other);
  // The records belong to their LV: the target keeps its own, and the build
  // array (items of the other LV's tree) is not taken over either.
  m_buildItemArray.RemoveAll();
  return *this;
}

ZRLVVorwert::~ZRLVVorwert() {
  m_buildItemArray.RemoveAll();
  // The shared strategy is never the LV's to delete.
  if (GetLVCalculationsPtr() == &SharedVorwertLVCalculations()) SetLVCalculations(nullptr);
}

void ZRLVVorwert::Initialize() {
  SetMengenTyp(0);
  m_kostenTyp = 3;
}

void ZRLVVorwert::CreateLVCalculations() {
  // Fills in the shared strategy just when none is set, so a strategy installed by someone else
  // survives repeated calls.
  if (!GetLVCalculationsPtr()) SetLVCalculations(&SharedVorwertLVCalculations());
}

// ---- persistence ---------------------------------------------------------------------------------

void ZRLVVorwert::DoDataExchange(ZRDataExchange& dx) {
  ZRLV::DoDataExchange(dx);
  // Records are tied to the LV through m_foreignKey, the field AddToBasisDatenIpd fills with this
  // LV's object id.
  m_basisdatenIpdAggr.HandleKeytabFor(dx, "ZRLVBasisdatenIpd", "m_foreignKey", nullptr, this, "m_basisdatenIpdAggr",
                                      0, 0, -1);
}

void ZRLVVorwert::AfterLoad() {
  ZRLV::AfterLoad();
  // The array holds plain pointers into the item tree. Emptying it after loading makes the next
  // GetBuildItemArray collect them again from the current tree.
  m_buildItemArray.RemoveAll();
}

void ZRLVVorwert::AfterSave() {
  ZRLV::AfterSave();
  m_buildItemArray.RemoveAll();
}

// ---- kind ---------------------------------------------------------------------------------------

ZRString ZRLVVorwert::GetShortType() {
  ZRString text;
  text.LoadOrDefault(18100, "");
  return text;
}

ZRArray<int>& ZRLVVorwert::FlagStates() {
  // One table for the whole class: a state changed through this reference applies to every
  // previous-value LV.
  static ZRArray<int> states;
  return states;
}

void ZRLVVorwert::InitFlagState() {
  ZRArray<int>& states = FlagStates();
  // A filled table is left alone, so changed states are not reset by the next GetFlagState.
  if (states.GetSize() != 0) return;
  // Appending in ascending order makes the index equal to the flag id. The 57 entries cover ids 0
  // to 56: id 11 is in the list and gets 0, id 12 is not and gets 2.
  for (int id = 0; id <= 56; ++id) {
    bool off = false;
    for (int closed : {2, 11, 17, 20, 21, 22, 27, 31, 39, 49}) off = off || id == closed;
    states.Add(off ? 0 : 2);
  }
}

int ZRLVVorwert::GetFlagState(int flagId) const {
  InitFlagState();
  const ZRArray<int>& states = FlagStates();
  // An id outside the table reads like a closed flag: -1 and 57 both give 0.
  if (flagId < 0 || flagId >= states.GetSize()) return 0;
  return states.GetAt(flagId);
}

// ---- base-data records ----------------------------------------------------------------------------

int ZRLVVorwert::AddToBasisDatenIpd(ZRLVBasisdatenIpd* record) {
  if (!record) return 0;
  // The key is written before the record joins the aggregate, so it already points to this LV when
  // it is listed there.
  record->SetForeignKey(GetObjId());
  m_basisdatenIpdAggr.Add(record);
  return 1;
}

void ZRLVVorwert::RemoveFromBasisDatenIpd(ZRLVBasisdatenIpd* record) {
  if (record) m_basisdatenIpdAggr.Remove(record);
}

std::unique_ptr<ZRPtrArray<ZRLVBasisdatenIpd*>> ZRLVVorwert::GetBasisDatenIpd() {
  // The caller owns the returned array but not the records in it, which stay with the aggregate.
  // Without records the array is empty, not null.
  auto out = std::make_unique<ZRPtrArray<ZRLVBasisdatenIpd*>>();
  std::vector<ZRLVBasisdatenIpd*> records;
  m_basisdatenIpdAggr.Description();
  m_basisdatenIpdAggr.GetAll(records);
  for (ZRLVBasisdatenIpd* record : records)
    if (record && !record->IsDeleted()) out->Add(record);
  return out;
}

// Works in two passes: every position is reset first, then each record is appended to the position
// it refers to. Appending without the reset would add to what an earlier call had listed. Records
// that refer to no item are dropped from the LV.
void ZRLVVorwert::SetBasisDatenIpdToPositions() {
  ZRLVItem* root = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  for (ZRLVItem* item : korvel::rawtree::Items(root))
    if (item->IsLVItemPosition())
      if (auto* pos = dynamic_cast<ZRLVPosition*>(item)) pos->ResetBasisdaten();

  std::vector<ZRLVBasisdatenIpd*> records;
  m_basisdatenIpdAggr.Description();
  m_basisdatenIpdAggr.GetAll(records);
  std::vector<ZRLVBasisdatenIpd*> orphans;
  for (ZRLVBasisdatenIpd* record : records) {
    if (!record) continue;
    ZRLVLeistungsItem* item = record->GetPosRef();
    if (!item) {
      orphans.push_back(record);
      continue;
    }
    // A record on an item that is no position keeps its row; no position lists it.
    if (auto* pos = dynamic_cast<ZRLVPosition*>(item)) pos->GetBasisDatenIpd()->Add(record);
  }
  // Redistribution alone does not mark the LV as modified. With three records of which one has no
  // item, that one is removed and the mark is set; with none to remove, the method ends here.
  if (orphans.empty()) return;
  for (ZRLVBasisdatenIpd* record : orphans) RemoveFromBasisDatenIpd(record);
  SetModified(1);
}

// ---- positions and items ----------------------------------------------------------------------------

bool ZRLVVorwert::IsReferenced() {
  ZRProjekt* project = GetProject();
  // An LV outside a project has no reference list to ask and counts as not referenced.
  if (!project) return false;
  std::vector<ZRBO*> referring;
  project->GetBORefList(this, referring);
  return !referring.empty();
}

// Walks the subtree depth first. Childless cost-estimate lines are recalculated directly, an
// internal position refreshes its quantity before its children are visited, and a childless
// position item continues into its separate cost-estimate tree.
void ZRLVVorwert::RecalcFormulas(ZRLVItem* item) {
  if (!item) return;
  const int numChilds = item->ZRNode::GetNumChilds();
  if (item->IsLVItemKostenAnsatz() && numChilds == 0) {
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item)) {
      line->RecalcAnsatz();
      line->RecalcKLF();
      line->RecalcMenge();
    }
  }
  if (item->IsLVItemInternPosition())
    if (auto* ipos = dynamic_cast<ZRLVPosItem*>(item)) ipos->RecalcLVMenge();
  if (numChilds > 0) {
    // The count is read again on each pass, so the index stays within the list even if
    // recalculating a child changes it.
    for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i) RecalcFormulas(ZRLVItem::FromNode(item->ZRNode::GetChildAt(i)));
    return;
  }
  if (item->IsLVItemPosItem())
    if (auto* svc = dynamic_cast<ZRLVLeistungsItem*>(item))
      if (ZRLVKostenAnsatzItem* kas = svc->GetRealKostenAnsatzTree()) RecalcFormulas(kas);
}

ZRLVLeistungsItem* ZRLVVorwert::GetLastGroupForInsertPositions(ZRLVLeistungsItem* item) {
  // Stays null when there is no group below the start item; the start item itself is never
  // returned.
  ZRLVLeistungsItem* found = nullptr;
  ZRLVItem* at = item;
  while (at) {
    ZRLVLeistungsItem* last = nullptr;
    // Searches backwards for the last group, passing over positions behind it. If the root holds
    // groups A and B, and B holds group C followed by a position, the descent goes to B, then C,
    // and returns C.
    for (int i = at->ZRNode::GetNumChilds() - 1; i >= 0 && !last; --i) {
      ZRLVItem* child = ZRLVItem::FromNode(at->ZRNode::GetChildAt(i));
      if (child && child->IsLVItemGroup()) last = dynamic_cast<ZRLVLeistungsItem*>(child);
    }
    if (!last) break;
    found = last;
    at = last;
  }
  return found;
}

void ZRLVVorwert::BuildItemArray() {
  m_buildItemArray.RemoveAll();
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return;
  // The root always takes the first place, so an array built from an existing tree is never empty.
  // GetBuildItemArray relies on this to tell built from not built.
  m_buildItemArray.Add(root);
  for (ZRLVItem* item : korvel::rawtree::Items(root))
    if (item->IsLVItemPosition() && !item->IsLVItemInternPosition()) m_buildItemArray.Add(item);
}

ZRPtrArray<ZRLVItem*>& ZRLVVorwert::GetBuildItemArray() {
  // Built on demand and then reused: items inserted later are missing until the array is emptied
  // or BuildItemArray runs again.
  if (m_buildItemArray.GetSize() == 0) BuildItemArray();
  return m_buildItemArray;
}

// ---- element-assignment dialog ---------------------------------------------------------------------

void ZRLVVorwert::InitZuordnungsDlgColumns(ZRSColl<ZRListCtrlColumn>& columns) {
  // The order must match the cells InitZuordnungsDlg adds per row: ordinal number, unit, short
  // text, EKT sum, hours per unit.
  columns.RemoveAll();
  columns.Add(ZRListCtrlColumn(6308, 0, 70));
  columns.Add(ZRListCtrlColumn(1091, 0, 60));
  columns.Add(ZRListCtrlColumn(6309, 0, 150));
  columns.Add(ZRListCtrlColumn(7589, 1, 100));
  columns.Add(ZRListCtrlColumn(7588, 1, 100));
}

void ZRLVVorwert::InitZuordnungsDlg(ZRBOElementZuordnungDlg* dlg, bool /*unused*/) {
  if (!dlg) return;
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return;
  dlg->AddItem(nullptr, root, GetName(), 0, 0, 0);
  const std::vector<ZRLVItem*> items = korvel::rawtree::Items(root);
  // Starts at 1 because the first entry is the root, which was already added above under the LV's
  // name.
  for (std::size_t i = 1; i < items.size(); ++i) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(items[i]);
    if (!item) continue;
    if (item->IsDeleted() || (item->GetState() & 0x8) || item->IsLVItemInternPosition()) continue;
    ZRSColl<ZRString> columns;
    columns.Add(item->GetOrdnungsZahl());
    ZRUnit* unit = item->GetEinheit();
    // An item without a unit still adds an empty cell; leaving it out would shift the later values
    // one column to the left.
    columns.Add(unit ? unit->GetUnit() : ZRString());
    columns.Add(item->GetKurzTextANSI());
    columns.Add(VorwertDlgNumber(ZRNumber(item->GetEKTSum(1, 0))));
    columns.Add(VorwertDlgNumber(item->GetGesamtStundenProEinheit()));
    // Each item is handed over twice: here as a row with its cells, below as a node under its
    // parent.
    dlg->AddItem(item, columns, item->IsLVItemPosition());

    const bool leaf = item->ZRNode::GetNumChilds() == 0;
    // Images for items that are neither position nor text position. Those two kinds use 3707 for
    // both states when childless, and the pair 3705 and 3706 when they have children.
    unsigned image = 2528, selected = 2527;
    if (item->IsLVItemPosition() || item->IsLVItemTextPosition()) image = selected = 3707;
    if ((item->IsLVItemPosition() || item->IsLVItemTextPosition()) && !leaf) {
      image = 3705;
      selected = 3706;
    }
    dlg->AddItem(ZRLVItem::FromNode(item->ZRNode::GetParent()), item,
                 item->GetOrdnungsZahl() + " " + item->GetKurzTextANSI(), leaf ? 1 : 0, image, selected);
  }
}

// ---- grid tables ---------------------------------------------------------------------------------

void ZRLVVorwert::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  InitLvKindGrid(*this, LvKindGrid::VorwertItem, out);
  // Set along with the item grid's columns; the cost-estimate grid below sets no key field.
  m_itemTabKeyFieldId = 17661;
}

void ZRLVVorwert::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { InitLvKindGrid(*this, LvKindGrid::VorwertKas, out); }
