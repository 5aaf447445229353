// The LV's working settings and the values it derives from its item tree:
// cost type, quantity-entry rules, date range, unit-price shares, sums and
// the levels of the cost types in use.

#include "award/ZRVergabeEinheit.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"
#include "support/ZRHash.h"
#include "support/ZRTreeIterator.h"

#include <algorithm>

namespace {
int HashOfAddress(void* const& item) { return GetHashValueOfAddress(item); }
}  // namespace

bool IsBitMaskSet(int value, int mask) { return (value & mask) == mask; }

bool IsZRNumberEmpty(const ZRNumber& number) { return number.IsEmpty(); }

// ---- switches ------------------------------------------------------------------------------------

void ZRLV::SetVertragsKalkulationsLV(int on) {
  // Setting the value the LV already has returns before SetModified, so a repeated call does not
  // mark an unchanged LV as modified.
  if (m_vertragsKalkulationsLV == on) return;
  m_vertragsKalkulationsLV = on;
  SetModified(1);
}

void ZRLV::SetArbeitsKalkulationsLV(int on) {
  if (m_arbeitsKalkulationsLV == on) return;
  m_arbeitsKalkulationsLV = on;
  SetModified(1);
}

void ZRLV::SetKostenTyp(unsigned char type) {
  // Codes other than 3 and 5 are ignored without an error, and so is the type already set, which
  // spares the LV a needless change of mode.
  if ((type != 3 && type != 5) || type == m_kostenTyp) return;
  m_kostenTyp = type;
  // The type is kept even without a loaded tree; only the mode change and the notifications are
  // left out then.
  if (!IsItemTreeLoaded()) return;
  // The mode has to change before the actions run, because the actions are there for observers
  // that read the LV's values again. Type 3 selects mode 1, type 5 mode 0.
  SetCalculationMode(type == 3 ? 1 : 0);
  theActionPool.ExecuteActionsFor(this, ACTION_LV_VALUES_CHANGED, ACTION_LV_VALUES_CHANGED, nullptr);
  if (IsGLDActive()) theActionPool.ExecuteActionsFor(this, ACTION_GLD_ACTIVATED, 0, nullptr);
}

// An order LV whose evaluated quantity is not 0 answers the fixed code 9; in all other cases the
// LV's own quantity type applies.
unsigned char ZRLV::GetMengenTypForITL() {
  if (IsAuftragsLV() && GetEvalQty() != 0) return 9;
  return GetMengenTyp();
}

// ---- forwarders ------------------------------------------------------------------------------------

ZRStructure* ZRLV::GetRebOZStruktPtr() { return GetLVGrunddaten()->GetRebOZStruktPtr(); }

namespace {
// The cast gives null when there is no cost structure or the record is of another class. The three
// callers below turn that into null or a count of 0. The LV must have its master data, which is
// used without a check.
ZRKostenstruktur* CostStructureOf(ZRLV& lv) {
  return dynamic_cast<ZRKostenstruktur*>(lv.GetLVGrunddaten()->GetKostenstrukturPtr());
}
}  // namespace

ZRKostenart* ZRLV::GetKartPtr(int index) {
  ZRKostenstruktur* structure = CostStructureOf(*this);
  return structure ? structure->GetKostenartenAt(index) : nullptr;
}

ZRKostenart* ZRLV::GetHKartPtr(int index) {
  ZRKostenstruktur* structure = CostStructureOf(*this);
  return structure ? structure->GetHauptkostenartenAt(index) : nullptr;
}

int ZRLV::GetAnzKart() {
  ZRKostenstruktur* structure = CostStructureOf(*this);
  return structure ? structure->GetNumKostenarten() : 0;
}

// The name is empty in two cases: the LV is not filtered, or it has no field interface.
ZRString ZRLV::GetFilterName() {
  if (!IsFiltered()) return ZRString();
  ZRLVInterface* fields = GetLVInterface();
  return fields ? fields->GetFilterName() : ZRString();
}

void ZRLV::AfterDrop(ZRCopyPool&) {
  SetEndblatt(nullptr);
  SetAngebot(nullptr);
}

int ZRLV::SetGAEBGrunddaten(ZRSColl<ZRString*>*) { return 0; }

int ZRLV::GetGAEBGrunddaten(ZRSColl<ZRString*>*&, const ZRString&) { return -1; }

// ---- quantity-entry rules ----------------------------------------------------------------------------
// The options are preset: an option the manager does not hold reads as 0
// (7288 as the empty number) instead of an unset value.

namespace {
template <class V>
V ReadOption(ZRLV& lv, unsigned id, V value) {
  // V decides the type in which the option is read, so each caller names it explicitly: short for
  // 7285, double for 7288, int for the rest. Without an option manager the preset comes back
  // unchanged.
  if (theOptMgrPtr) theOptMgrPtr->GetOption(id, value, lv.GetCategory());
  return value;
}
}  // namespace

int ZRLV::GetMengeErfArt() { return ReadOption<short>(*this, 7285, 0); }
int ZRLV::GetMengeGroesserAlt() { return ReadOption<int>(*this, 7286, 0); }
int ZRLV::GetMengeKleinerVA() { return ReadOption<int>(*this, 7287, 0); }
int ZRLV::GetConfirmMengeKleinerVA() { return ReadOption<int>(*this, 16580, 0); }
int ZRLV::GetConfirmMengeKleinerRE() { return ReadOption<int>(*this, 16581, 0); }
ZRNumber ZRLV::GetMengeZulUeber() { return ZRNumber(ReadOption<double>(*this, 7288, ZRNumber::kEmptyMarker)); }

// ---- unit-price shares ------------------------------------------------------------------------------------

namespace {
// The position in the table is the share's number less one, so the order matters: share 1 is field
// 1227, share 5 is field 21815.
const unsigned kShareFields[6] = {1227, 1228, 1229, 1230, 21815, 21816};
}

// Shares are numbered from 1. With an award unit its own definitions give the names, otherwise the
// import/export fields of the master data do. A number out of range or a null definition gives an
// empty string, which the two methods below read as "no such share".
ZRString ZRLV::GetBezeichnungEPAnteil(int n, ZRVergabeEinheit* unit) {
  if (unit) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    unit->GetEpAnteilDefs(defs);
    if (n < 1 || n > defs.GetSize() || !defs.GetAt(n - 1)) return ZRString();
    return defs.GetAt(n - 1)->GetBez();
  }
  if (n < 1 || n > 6) return ZRString();
  return GetLVGrunddaten()->GetImportExportField(kShareFields[n - 1]);
}

bool ZRLV::HasEPAnteile(ZRVergabeEinheit* unit) {
  if (unit) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    return unit->GetEpAnteilDefs(defs) > 0;
  }
  // Looking at share 1 is enough, because GetNumOfEPAnteile counts from there and stops at the
  // first empty name.
  return !GetBezeichnungEPAnteil(1, nullptr).empty();
}

long ZRLV::GetNumOfEPAnteile(ZRVergabeEinheit* unit) {
  if (unit) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    return unit->GetEpAnteilDefs(defs);
  }
  // Only the unbroken run from share 1 counts: with names in 1, 2 and 4 the answer is 2. The test
  // for 6 comes first, so the table is not left.
  long count = 0;
  while (count < 6 && !GetBezeichnungEPAnteil(static_cast<int>(count) + 1, nullptr).empty()) ++count;
  return count;
}

// ---- derived values ------------------------------------------------------------------------------------------

namespace {
ZRLVLeistungsItem* RootOf(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  return tree ? tree->GetRootItem() : nullptr;
}
}  // namespace

// Looks the key up in the cost table of the root item. An empty number means that the root, the
// table or the key is missing, so a caller can tell it from a stored 0.
ZRNumber ZRLV::GetKosten(const ZRLVKostenartKey& key, int mode, unsigned char qt) {
  ZRLVLeistungsItem* root = RootOf(*this);
  if (!root) return ZRNumber();
  ZRLVKostenTable* table = root->GetKosten(mode, qt);
  if (!table) return ZRNumber();
  const ZRExtendedNumber* value = table->FindValue(key);
  return value ? ZRNumber(*value) : ZRNumber();
}

ZRNumber ZRLV::GetFaktorKostenPlusZ(unsigned char qt) {
  // The tree member is used directly below, so this check has to come first.
  if (!IsLVItemTree()) return ZRNumber();
  ZRLVLeistungsItem* root = m_lvItemTree->GetRootItem();
  return root ? root->GetFaktorKostenPlusZ(qt) : ZRNumber();
}

namespace {
// The level of a cost type in its structure: a main cost type stands on
// level 1 below the structure's root, its sub types one deeper.
long CostTypeLevel(ZRKostenart* type) {
  long level = 0;
  // Counts the type itself and each of its parents: a main cost type gives 1, its sub type 2, null
  // gives 0. The limit of 64 ends the loop even if the parent chain runs in a circle.
  for (ZRKostenart* k = type; k && level < 64; k = k->GetParentKostenart()) ++level;
  return level;
}
}  // namespace

// Finds the deepest cost type level used by the cost-estimate lines of the position items. Without
// a root or without lines the answer is 0.
long ZRLV::GetMaxLevelofUsedKASinKSTR(bool) {
  ZRLVLeistungsItem* root = RootOf(*this);
  if (!root) return 0;
  long best = 0;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    auto* item = dynamic_cast<ZRLVPosItem*>(it.Current());
    if (!item) continue;
    ZRLVKostenAnsatzItem* tree = item->GetRealKostenAnsatzTree();
    // A position without lines of its own counts with those of the Vorwert it refers to, provided
    // the reference is in use.
    if (!tree && item->GetVorwert() && item->IsVorwertReferenced()) tree = item->GetVorwert()->GetRealKostenAnsatzTree();
    if (!tree) continue;
    for (ZRTreePreOrderIterator lines(tree); !lines.IsDone(); lines.Next()) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(lines.Current());
      if (line) best = std::max(best, CostTypeLevel(line->GetKostenArt()));
    }
  }
  return best;
}

// Takes the total price of the root for category 1 and quantity type 0. Without a root the sum is
// 0, not empty as in GetKosten.
ZRNumber ZRLV::GetAnSummeOhneBedarfPos() {
  ZRLVLeistungsItem* root = RootOf(*this);
  return root ? ZRNumber(root->GetGesamtPreis(1, 0)) : ZRNumber(0.0);
}

ZRNumber ZRLV::GetAnSummeMitBedarfPos() { return GetAnSummeOhneBedarfPos(); }

void ZRLV::GetAllAusfBeschr(ZRPtrArray<ZRLVTextPosition*>* array) {
  if (!array) return;
  // Emptied before the tree is checked, so a reused array holds no texts of an earlier call even
  // when this LV has no tree.
  array->RemoveAll();
  if (!m_lvItemTree || !m_lvItemTree->GetRootItem()) return;
  for (ZRTreePreOrderIterator it(m_lvItemTree->GetRootItem()); !it.IsDone(); it.Next()) {
    auto* text = dynamic_cast<ZRLVTextPosition*>(it.Current());
    if (text && text->IsAusfBeschrText()) array->Add(text);
  }
}

// The first test that holds decides, so the order matters for an LV that satisfies more than one
// of them. 0 means that none did.
unsigned ZRLV::GetIconId() {
  if (IsSFLV()) return 8772;
  if (IsSFCompLV()) return 8773;
  if (IsAngebotLV()) return 3202;
  if (IsAuftragsLV()) return 4120;
  if (IsGemeinkostenLV()) return 4122;
  if (IsVorwertLV()) return 3203;
  return 0;
}

// ---- date range ------------------------------------------------------------------------------------------------

namespace {
ZRTimeSchedule* ScheduleOf(ZRLV& lv) {
  return dynamic_cast<ZRTimeSchedule*>(lv.GetLVGrunddaten()->GetTimeSchedulePtr());
}
}  // namespace

void ZRLV::SetLVStartDate(const ZRDate& date) {
  ZRTimeSchedule* schedule = ScheduleOf(*this);
  const ZRDate bound = schedule ? schedule->GetStartDate() : ZRDate();
  // A date that is refused leaves the old one in place without a message. The schedule's own start
  // is still allowed: with a start on 1 March, 1 March is taken and 28 February is not. Without a
  // valid schedule start no date is taken.
  if (!date.IsValid() || date == m_lvStartdate || !bound.IsValid() || date < bound) return;
  m_lvStartdate = date;
  SetModified(1);
}

void ZRLV::SetLVEndDate(const ZRDate& date) {
  ZRTimeSchedule* schedule = ScheduleOf(*this);
  const ZRDate bound = schedule ? schedule->GetEndDate() : ZRDate();
  // Mirrors the start date: the schedule's last day is allowed, a later one is ignored.
  if (!date.IsValid() || date == m_lvEnddate || !bound.IsValid() || date > bound) return;
  m_lvEnddate = date;
  SetModified(1);
}

ZRDate ZRLV::GetLVStartDate() const { return m_lvStartdate.IsValid() ? m_lvStartdate : ZRDate(); }

ZRDate ZRLV::GetLVEndDate() const { return m_lvEnddate.IsValid() ? m_lvEnddate : ZRDate(); }

// Derives the end date from the start date, so the start has to be set first. The result passes
// through SetLVEndDate, which drops it if it lies after the schedule's end.
void ZRLV::SetLVDuration(const ZRNumber& months) {
  if (!m_lvStartdate.IsValid()) return;
  // A month counts as 30 days whatever the calendar says: 2 months put the end 60 days after the
  // start. An empty duration puts it on the start date.
  const ZRNumber days = months.IsEmpty() ? ZRNumber(0.0) : months * ZRNumber(30.0);
  SetLVEndDate(m_lvStartdate + static_cast<int>(days.Long()));
}

ZRNumber ZRLV::GetLVDuration() const {
  if (!m_lvStartdate.IsValid() || !m_lvEnddate.IsValid()) return ZRNumber();
  // Both the first and the last day count, hence the 1: from the 1st to the 30th of a month is 29
  // + 1 = 30 days, a duration of 1.
  return ZRNumber(static_cast<double>(m_lvEnddate - m_lvStartdate + 1) / 30.0);
}

// ---- comparison and multiple processing ------------------------------------------------------------------------

void ZRLV::SetVerglItems(const ZRPtrArray<ZRLVVerglItem*>& items, const ZRPtrArray<ZRLVVerglItem*>& newItems,
                         const ZRPtrArray<ZRLVVerglItem*>& deletedItems, long cols, const ZRString& comparedLV,
                         const ZRString& mengenTypBase, const ZRString& mengenTypCompared, ZRLV* compared) {
  // All values of a comparison are replaced together, so that lists, column count and quantity
  // types belong to the same compared LV.
  m_verglItems = items;
  m_newVerglItems = newItems;
  m_delVerglItems = deletedItems;
  m_verglCols = cols;
  m_verglLV = comparedLV;
  m_mngtypBLV = mengenTypBase;
  m_mngtypVLV = mengenTypCompared;
  m_verglLVPtr = compared;
}

// The bag is made on first use and belongs to the LV. The pointer answered is valid only until
// InitItemsMehrfachverarbeitung destroys the bag; the next call then starts with a new, empty one.
// Items are hashed by address, so an item has to be looked up by the same pointer.
ZRBag<void*>* ZRLV::GetItemsMehrfachverarbeitung() {
  if (!m_itemsMehrfachverarbeitung)
    m_itemsMehrfachverarbeitung = std::make_unique<ZRBag<void*>>(&HashOfAddress, 4, "ZRBag");
  return m_itemsMehrfachverarbeitung.get();
}

void ZRLV::AddToItemsMehrfachverarbeitung(void* item) { GetItemsMehrfachverarbeitung()->Add(item); }

void ZRLV::InitItemsMehrfachverarbeitung() { m_itemsMehrfachverarbeitung.reset(); }
