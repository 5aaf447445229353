// Building the LV's item tree from the flat rows of its item aggregate.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRWaitCursor.h"
#include "support/ZRFastCast.h"
#include "support/ZRPointerSet.h"

namespace {

// The distributions are brought up to date over every day a schedule can hold.
constexpr long kWholeSpanFrom = -0x7fffffffL;
constexpr long kWholeSpanTo = 0x7fffffffL;

// Sibling order of stored items and lines: by child number, then the earlier
// stamp first; the stable sort keeps siblings equal in both in load order.
bool StoredBefore(const ZRLVItem* a, const ZRLVItem* b) {
  if (a->GetChildNum() != b->GetChildNum()) return a->GetChildNum() < b->GetChildNum();
  return a->GetTimestamp().GetDbValue() < b->GetTimestamp().GetDbValue();
}

// Tells in one message of the stored cost-estimate lines whose cost type
// does not resolve: how many, and the first rows with the ids they name.
void ReportMissingCostTypes(ZRLV* lv, const std::vector<const ZRLVKostenAnsatzItem*>& lines) {
  if (lines.empty()) return;
  ZRString first;
  std::size_t shown = 0;
  for (const ZRLVKostenAnsatzItem* line : lines) {
    if (shown++ >= 5) break;
    first += ZRString(shown > 1 ? ", " : "") + "row " + ZRString(korvel::pid::Hex(line->GetObjId())) +
             " (cost type " + ZRString(korvel::pid::Hex(line->GetKostenArtId())) + ")";
  }
  ZRUserMessage message;
  message.severity = 1;
  message.sender = lv->GetName();
  message.text = ZRString(std::to_string(lines.size())) +
                 " cost-estimate line(s) of table LVANSATZ name in column KASREF a cost type the project does not "
                 "hold; their costs cannot be calculated and are missing from the prices, and the rows are kept "
                 "unchanged in the project: " +
                 first + (lines.size() > 5 ? ", ..." : "");
  DeliverUserMessage(message);
}

// Tells of every position whose supplement (NACHTRAG) or claim type
// (ANSPRUCH) names a row the project does not hold. The position keeps the
// id it read, so a save writes its row back as it was.
void ReportUnresolvedPositionRefs(ZRLV* lv, const std::vector<ZRLVLeistungsItem*>& items) {
  // Whether each unit id named resolves, asked once per id.
  std::unordered_map<std::string, bool> unitFound;
  ZRDatabase* db = lv->GetDbIdx() >= 0 ? lv->GetDatabase() : nullptr;
  for (ZRLVLeistungsItem* item : items) {
    if (item->IsDeleted()) continue;
    if (const ZRPObjId unit = item->GetEinheitId(); db && korvel::pid::IsValid(unit)) {
      auto [at, isNew] = unitFound.try_emplace(korvel::pid::Hex(unit), true);
      if (isNew) at->second = db->LookUp(unit) || db->LoadObject(unit, ZRUnit::GetThisClass()) != nullptr;
      if (!at->second) {
        korvel::codec::ReportUnresolvedReference("LVLEIST", item->GetObjId(), "EINHREF", unit, "LV " + lv->GetName(),
                                                 "the item has no unit");
        item->KeepUnresolvedEinheit();
      }
    }
    if (!item->IsLVItemPosition()) continue;
    auto* position = dynamic_cast<ZRLVPosition*>(item);
    if (!position) continue;
    if (const ZRPObjId id = position->GetNachtragItemId(); korvel::pid::IsValid(id) && !position->GetNachtragItem())
      korvel::codec::ReportUnresolvedReference("LVLEIST", position->GetObjId(), "NACHTRAG", id,
                                               "LV " + lv->GetName(), "the position counts under no supplement");
    if (const ZRPObjId id = position->GetAnspruchsArtId(); korvel::pid::IsValid(id) && !position->GetAnspruchsArt())
      korvel::codec::ReportUnresolvedReference("LVLEIST", position->GetObjId(), "ANSPRUCH", id,
                                               "LV " + lv->GetName(), "the position counts under no claim type");
  }
}

// Hangs the LV's stored cost-estimate lines under their parent lines and
// their positions, and merges a second root line of a position into the root
// the position already carries. Every line hung gets the tree's hold.
// `merged` gets the lines the merge of duplicate roots took out of the trees:
// they stay members as they were read (kept with the rows the build could
// not place), since the file is damaged and an unchanged save deletes none
// of it.
void LoadAllKostenAnsatzTrees(ZRLV* lv, ZRLVAggregates& aggr, ZRPointerSet<const ZRLVItem*>& merged) {
  auto hold = [&aggr](ZRLVItem* line) {
    if (aggr.m_lineHeld.insert(line).second) line->IncrRefCounter();
  };
  auto release = [&aggr](ZRLVItem* line) {
    if (aggr.m_lineHeld.erase(line)) line->Delete();
  };
  aggr.m_mergeMoved.clear();
  const bool order = lv->IsAuftragsLV() != 0;

  std::vector<ZRLVKostenAnsatzItem*> lines;
  aggr.m_lvKostItemAggr.Description();
  aggr.m_lvKostItemAggr.GetAll(lines);

  // The lines to hang, with their parents, in load order. Flat arrays sorted
  // once: a load of tens of thousands of lines holds them all at once next
  // to every loaded row, where a map of lists or a hashed set costs several
  // times as much.
  using Hung = std::pair<ZRLVItem*, ZRLVKostenAnsatzItem*>;
  std::vector<Hung> hung;
  hung.reserve(lines.size());
  std::vector<std::pair<ZRLVKostenAnsatzItem*, ZRLVKostenAnsatzItem*>> duplicates;
  // Root lines that stand on a position (or merge into the one it carries):
  // only under them, and under their hung lines, do lines hang. A line whose
  // root goes stays as it was read, never in the child list of a line that
  // the next save deletes.
  std::vector<const ZRLVItem*> liveRoots;
  aggr.m_lineHeld.Reserve(aggr.m_lineHeld.size() + lines.size());

  // Lines whose stored cost type does not resolve (its row is missing or is
  // no cost type): they stay in the tree and keep the stored id, so a save
  // writes the row back as it was, but their costs cannot be calculated.
  std::vector<const ZRLVKostenAnsatzItem*> withoutCostType;

  for (ZRLVKostenAnsatzItem* line : lines) {
    if (line->IsDeleted()) continue;
    if (line->IsKostenArtMissing(true)) withoutCostType.push_back(line);
    const bool isRoot = line->IsLVItemKostenAnsatzRoot() != 0;
    // A line without cost type takes part when it names none by key either:
    // the save keeps such a line, so the load reads it back.
    if (!isRoot && !line->IsRezeptReferenced() && !line->GetKostenArt() && !line->GetKostenartKey().IsEmpty())
      continue;
    // The stored ids, taken before the references are resolved: a row that
    // names a parent or position whose row is missing is damaged, not
    // parentless, and stays as it was read.
    const bool namesParent = korvel::pid::IsValid(line->GetParentRefId());
    const bool namesItem = korvel::pid::IsValid(line->GetLvPosRefId());
    auto* parent = korvel::FastCast<ZRLVKostenAnsatzItem*>(line->GetParentRef());
    // A root line stored under another line is damaged: it hangs nowhere
    // and stays as it was read.
    if (isRoot && (parent || namesParent)) continue;
    if (parent) {
      bool hang;
      if (order) {
        hang = parent->IsLVItemKostenAnsatzRoot() != 0;
      } else if (parent->IsLVItemKostenAnsatzRoot()) {
        // Every line the estimate holds directly: a main cost-type line, a
        // line that names only a recipe or no cost type yet, and a sub
        // cost-type line the user placed there (the operations that build
        // an estimate allow all of them, so the load reads them back where
        // they were).
        hang = true;
      } else {
        auto* grand = korvel::FastCast<ZRLVKostenAnsatzItem*>(parent->GetParentRef());
        hang = grand && grand->IsLVItemKostenAnsatzRoot();
      }
      if (hang) hung.emplace_back(parent, line);
      continue;
    }
    if (namesParent) continue;
    ZRLVLeistungsItem* item = line->GetLvPosRef();
    if (!item) {
      if (namesItem) continue;
      // Neither parent nor item: the next save removes it.
      line->SetDeleted(1);
      continue;
    }
    if (!isRoot) {
      line->SetDeleted(1);
      continue;
    }
    if (!item->IsLVItemPosItem()) {
      // An estimate on an item that carries none: told, and left out.
      ZRKorvelException message(2, 2, 8182, 6);
      message.Show(lv);
      continue;
    }
    ZRLVKostenAnsatzItem* present = item->GetRealKostenAnsatzTree();
    if (!present) {
      hold(line);
      item->SetKostenAnsatzTree(line);
      present = line;
    }
    liveRoots.push_back(line);
    if (present == line) {
      // Also a root its position kept from an earlier build.
      hold(line);
      if (auto* root = korvel::FastCast<ZRLVKostenAnsatzRoot*>(line)) root->SetPosition(item);
      continue;
    }
    duplicates.emplace_back(line, present);
  }
  // Not needed any more: given back before the sorts below take their room.
  std::vector<ZRLVKostenAnsatzItem*>().swap(lines);
  ReportMissingCostTypes(lv, withoutCostType);

  // Lines under their parents, in their stored order; a parent hangs when
  // it is a live root or a line hung under one. Each line has one parent,
  // so the parents' lists are independent of each other.
  std::sort(liveRoots.begin(), liveRoots.end(), std::less<const ZRLVItem*>());
  std::vector<const ZRLVItem*> queued;
  queued.reserve(hung.size());
  for (const Hung& h : hung) queued.push_back(h.second);
  std::sort(queued.begin(), queued.end(), std::less<const ZRLVItem*>());
  auto in = [](const std::vector<const ZRLVItem*>& sorted, const ZRLVItem* p) {
    return std::binary_search(sorted.begin(), sorted.end(), p, std::less<const ZRLVItem*>());
  };
  auto live = [&](ZRLVItem* parent) {
    if (in(liveRoots, parent)) return true;
    if (!in(queued, parent)) return false;
    ZRLVItem* grand = parent->GetParentRef();
    return grand && in(liveRoots, grand);
  };
  // By parent, then by stored order; the stable sort keeps the load order
  // of lines equal in both.
  std::stable_sort(hung.begin(), hung.end(), [](const Hung& a, const Hung& b) {
    if (a.first != b.first) return std::less<const ZRLVItem*>()(a.first, b.first);
    return StoredBefore(a.second, b.second);
  });
  for (std::size_t at = 0; at < hung.size();) {
    ZRLVItem* parent = hung[at].first;
    std::size_t end = at;
    while (end < hung.size() && hung[end].first == parent) ++end;
    if (live(parent)) {
      for (std::size_t i = at; i < end; ++i) {
        hold(hung[i].second);
        parent->ZRNode::AddChild(hung[i].second);
      }
    }
    at = end;
  }
  std::vector<const ZRLVItem*>().swap(queued);
  std::vector<Hung>().swap(hung);

  const bool wasModified = lv->IsModified();
  for (auto& [duplicate, present] : duplicates) {
    merged.insert(duplicate);
    std::vector<ZRLVKostenAnsatzItem*> moving;
    for (int i = 0; i < duplicate->GetNumChilds(); ++i)
      if (auto* c = korvel::FastCast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(duplicate->GetChildAt(i))))
        moving.push_back(c);
    duplicate->ZRNode::RemoveAllChildren(0);
    for (ZRLVKostenAnsatzItem* c : moving) {
      ZRLVKostenAnsatzItem* namesake = nullptr;
      for (int i = 0; i < present->GetNumChilds() && !namesake; ++i) {
        auto* k = korvel::FastCast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(present->GetChildAt(i)));
        if (k && k->GetKAS() == c->GetKAS()) namesake = k;
      }
      const bool moveModified = c->IsModified();
      if (!namesake) {
        present->ZRNode::AddChild(c);
        c->SetParentRef(present);
        c->SetStateBits(ZRPersistent::ZRP_MODIFIED, moveModified);
        aggr.m_mergeMoved.insert(c);
        continue;
      }
      // The later line survives in the present root's place; with equal
      // stamps the one already there.
      ZRLVKostenAnsatzItem* survivor = namesake;
      ZRLVKostenAnsatzItem* earlier = c;
      if (namesake->GetTimestamp().GetDbValue() < c->GetTimestamp().GetDbValue()) {
        const long index = present->ZRNode::IndexOfChild(namesake);
        const bool survivorModified = c->IsModified();
        // In before the namesake goes: the place stays valid when it is the last.
        present->ZRNode::InsertChildAt(static_cast<int>(index), c);
        present->ZRNode::RemoveChildAt(static_cast<int>(index) + 1, 0);
        c->SetParentRef(present);
        c->SetStateBits(ZRPersistent::ZRP_MODIFIED, survivorModified);
        aggr.m_mergeMoved.insert(c);
        survivor = c;
        earlier = namesake;
      }
      const bool survivorModified = survivor->IsModified();
      std::vector<ZRNode*> grandChildren;
      for (int i = 0; i < earlier->GetNumChilds(); ++i)
        if (ZRNode* g = earlier->GetChildAt(i)) grandChildren.push_back(g);
      earlier->ZRNode::RemoveAllChildren(0);
      for (ZRNode* g : grandChildren) {
        survivor->ZRNode::AddChild(g);
        if (auto* gl = korvel::FastCast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(g))) {
          const bool gm = gl->IsModified();
          gl->SetParentRef(survivor);
          gl->SetStateBits(ZRPersistent::ZRP_MODIFIED, gm);
          aggr.m_mergeMoved.insert(gl);
        }
      }
      survivor->SetStateBits(ZRPersistent::ZRP_MODIFIED, survivorModified);
      merged.insert(earlier);
      release(earlier);
    }
  }
  lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  if (duplicates.empty()) return;
  // One message: how many, and the first estimates by their ids.
  ZRString first;
  std::size_t shown = 0;
  for (auto& [duplicate, present] : duplicates) {
    if (shown++ >= 5) break;
    ZRString oz;
    if (auto* item = duplicate->GetLvPosRef()) oz = item->GetOrdnungsZahl();
    first += ZRString(shown > 1 ? ", " : "") + "estimate " + ZRString(korvel::pid::Hex(duplicate->GetObjId())) +
             " on item " + (oz.IsEmpty() ? ZRString(korvel::pid::Hex(duplicate->GetLvPosRefId())) : oz) +
             " (which carries estimate " + ZRString(korvel::pid::Hex(present->GetObjId())) + ")";
  }
  ZRUserMessage message;
  message.severity = 1;
  message.sender = lv->GetName();
  message.text = ZRString(std::to_string(duplicates.size())) +
                 " stored cost estimate(s) name a position that carries an estimate already; they are shown merged "
                 "into it, and their rows are kept unchanged in the project: " +
                 first + (duplicates.size() > 5 ? ", ..." : "");
  DeliverUserMessage(message);
}

// Gathers what the build left out (items outside the tree, lines in no
// placed estimate tree and not merged away), which the LV keeps as read, and
// tells the user in one message.
void KeepUnplaced(ZRLV* lv, ZRLVAggregates& aggr, const std::vector<ZRLVLeistungsItem*>& items,
                  const ZRPointerSet<const ZRLVItem*>& merged) {
  aggr.m_unplacedItems.clear();
  aggr.m_unplacedLines.clear();
  std::vector<ZRLVKostenAnsatzItem*> lines;
  aggr.m_lvKostItemAggr.GetAll(lines);
  ZRPointerSet<const ZRLVItem*> placedLines;
  placedLines.Reserve(lines.size());
  for (ZRLVLeistungsItem* item : items) {
    if (item->IsDeleted()) continue;
    if (!aggr.m_treeHeld.count(item)) {
      aggr.m_unplacedItems.push_back(item);
      continue;
    }
    if (!item->IsLVItemPosItem()) continue;
    if (ZRLVKostenAnsatzItem* kas = item->GetRealKostenAnsatzTree()) {
      std::vector<ZRNode*> stack{kas};
      while (!stack.empty()) {
        ZRNode* node = stack.back();
        stack.pop_back();
        if (const ZRLVItem* line = ZRLVItem::FromNode(node)) placedLines.insert(line);
        for (int i = 0; i < node->GetNumChilds(); ++i)
          if (ZRNode* child = node->GetChildAt(i)) stack.push_back(child);
      }
    }
  }
  std::vector<ZRLVKostenAnsatzItem*> mergedAway;
  for (ZRLVKostenAnsatzItem* line : lines) {
    if (line->IsDeleted() || placedLines.count(line)) continue;
    (merged.count(line) ? mergedAway : aggr.m_unplacedLines).push_back(line);
  }
  const std::size_t count = aggr.m_unplacedItems.size() + aggr.m_unplacedLines.size();
  // Rows a merge took out stay as they were read too; the merge told of them.
  aggr.m_unplacedLines.insert(aggr.m_unplacedLines.end(), mergedAway.begin(), mergedAway.end());
  if (count == 0) return;
  // One message: how many, and the first rows by kind and id.
  ZRString first;
  std::size_t shown = 0;
  auto show = [&](const char* kind, const ZRLVItem* row) {
    if (shown++ >= 5) return;
    first += ZRString(shown > 1 ? ", " : "") + kind + " " + ZRString(korvel::pid::Hex(row->GetObjId()));
  };
  for (const ZRLVItem* item : aggr.m_unplacedItems) show("item", item);
  for (std::size_t i = 0; i + aggr.m_unplacedItems.size() < count; ++i) show("cost line", aggr.m_unplacedLines[i]);
  ZRUserMessage message;
  message.severity = 1;
  message.sender = lv->GetName();
  message.text = ZRString(std::to_string(count)) + " stored row(s) of the LV could not be placed in its tree " +
                 "(a missing parent or position, a loop of parents or a level the tree does not allow); they " +
                 "are kept unchanged in the project: " + first + (count > 5 ? ", ..." : "");
  DeliverUserMessage(message);
}

}  // namespace

void ZRLV::GrantTreeHold(ZRLVItem* item) {
  if (m_aggr->m_treeHeld.insert(item).second) item->IncrRefCounter();
}

// The tree's deletion gives back the tree's hold of every item it deletes.
// An item inserted since the last save or load has no such hold yet; when it
// was also put into the item aggregate, the aggregate's hold is the one the
// deletion would give back, and the aggregate would keep pointing at a freed
// item. Such an item leaves the aggregate here: marked deleted, its row (if
// it has one) goes with the next save, which then lets it go; one that never
// had a row is let go at once. An item the tree holds stays a member until
// the next save takes it out, as before.
// The caches over items of the tree forget it too: the look-up by OZ is
// built anew, and the items with BIM relations and the rest of the
// breakdown calculation lose it (a new item may later get its address).
void ZRLV::ForgetDeletedItem(ZRLVItem* item) {
  if (!item) return;
  if (m_ozItemMap.GetCount() > 0) DelOzItemMap();
  auto* service = korvel::FastCast<ZRLVLeistungsItem*>(item);
  if (service) {
    if (m_itemsWithBIMRelationship) m_itemsWithBIMRelationship->RemoveAllOccurrences(service);
    for (int i = m_gldRest.Find(service); i >= 0; i = m_gldRest.Find(service, i)) m_gldRest.RemoveAt(i);
  }
  if (!m_aggr || m_aggr->m_treeHeld.count(item)) return;
  ZRDbAggrSet<ZRLVLeistungsItem>& aggr = m_aggr->m_lvLeistItemAggr;
  ZRDbAssocBaseDesc* desc = aggr.GetDescription();
  if (!service || !desc || !desc->GetPool() || !desc->GetPool()->Contains(service)) return;
  // The hold the tree's deletion gives back right after.
  item->IncrRefCounter();
  aggr.Remove(service);
  if (!item->IsStored()) desc->ReleaseFromTrash(item);
}

namespace {

// A previous value that its own LV did not calculate in the current mode is
// no usable previous value. Only a strategy that keeps calculation items
// can tell; without one the reference stays.
bool IsUncalculatedVorwert(ZRLVLeistungsItem* vorwert) {
  ZRLV* lv = vorwert->GetLv(0);
  ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
  if (!calc || !calc->KeepsCalcItems()) return false;
  // Asked without making one: position items make their calc items on first use.
  ZRLVCalcValuesOfLVItem* values = vorwert->GetCalcValues();
  return !values || !values->GetAt(lv->GetCalculationMode());
}

}  // namespace

void ZRLV::AccumulateBIMObjectsOfChildren(int filteredOnly) {
  if (!m_lvItemTree) return;
  if (auto* root = korvel::FastCast<ZRLVLeistungsItem*>(m_lvItemTree->GetRoot()))
    root->AccumulateBIMObjectsOfChildren(filteredOnly);
}

int ZRLV::LoadLVTree(bool calculate) {
  if (m_lvItemTree) return 0;
  // The tree, what it refers to and the LV's own row come from one state
  // of the file: another process may have saved the LV since its row was
  // read, and the LV then takes its row anew (unless it holds changes of
  // its own, which its save then finds in conflict).
  ZRDatabase* db = IsStored() ? GetDatabase() : nullptr;
  std::optional<ZRDatabase::ReadScope> oneState;
  if (db) {
    oneState.emplace(db);
    if (!IsModified() && db->IsRowChanged(this)) db->Reload(this);
    if (m_lvItemTree) return 0;
  }
  ZRWaitCursor wait;
  const ZRString progressContext = theDatabaseGlobals.GetProgressContext();
  theDatabaseGlobals.SetProgressContext(GetName());
  korvel::ScopeExit restoreContext([progressContext] { theDatabaseGlobals.SetProgressContext(progressContext); });

  GetLVCalculations();
  // The tree stands from here on, so that a previous-value LV that refers
  // back to this one (damaged data) finds it and does not load it again.
  auto* tree = new ZRLVItemTree(this);
  m_lvItemTree = tree;
  m_aggr->m_treeHeld.clear();
  // Until the tree has its root, a failure (an unreadable row) takes it back:
  // the next request loads anew.
  korvel::ScopeExit abandon([this, tree] {
    if (m_lvItemTree == tree) m_lvItemTree = nullptr;
    delete tree;
  });

  // What the items refer to is loaded before them.
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  if (auto* structure = korvel::FastCast<ZRHierBO*>(gd->GetKostenstrukturPtr())) structure->GetRoot();
  if (auto* structure = korvel::FastCast<ZRHierBO*>(gd->GetStundenstrukturPtr())) structure->GetRoot();
  if (auto* recipes = korvel::FastCast<ZRRezeptverzeichnis*>(gd->GetRezeptVerzPtr())) recipes->GetRezeptArray();
  ZRPtrArray<ZRLV*> vorwerte;
  GetVorwertArray(this, vorwerte, 1);
  if (auto* schedule = korvel::FastCast<ZRTimeSchedule*>(gd->GetTimeSchedulePtr()))
    if (ZRTimeScheduleItem* rootItem = schedule->GetRootItem()) rootItem->ActualizeParentData();
  for (ZRLV* vw : vorwerte)
    if (vw && vw != this) vw->LoadLVTree(true);

  // Calculation waits until the tree stands.
  const int calculationAllowed = m_calculationAllowed;
  m_calculationAllowed = 0;
  korvel::ScopeExit restore([this, calculationAllowed] { m_calculationAllowed = calculationAllowed; });

  std::vector<ZRLVLeistungsItem*> items;
  m_aggr->m_lvLeistItemAggr.Description();
  m_aggr->m_lvLeistItemAggr.GetAll(items);
  // The cost lines are read now too: an unreadable row fails the load
  // before any item is linked, and the next request starts clean.
  {
    std::vector<ZRLVKostenAnsatzItem*> lines;
    m_aggr->m_lvKostItemAggr.Description();
    m_aggr->m_lvKostItemAggr.GetAll(lines);
  }

  for (ZRLVLeistungsItem* item : items) {
    if (!item->IsLVItemPosItem()) continue;
    if (ZRLVLeistungsItem* vorwert = item->GetVorwert(); vorwert && IsUncalculatedVorwert(vorwert))
      item->SetVorwertPtr(nullptr, 1);
  }

  // The root: the stored root item without parent, else a new one.
  ZRLVLeistungsItem* root = nullptr;
  for (ZRLVLeistungsItem* item : items) {
    if (item->IsLVItemRoot() && !item->GetParentRef()) {
      root = item;
      break;
    }
  }
  if (!root) {
    root = new ZRLVRoot;
    m_aggr->m_lvLeistItemAggr.Add(root);
    items.push_back(root);
  }
  if (auto* lvRoot = korvel::FastCast<ZRLVRoot*>(root)) lvRoot->SetLv(this);

  // Children per parent, in load order; then by stored child number and
  // stamp. The stable sort places every item in O(n log n) and keeps items
  // equal in both in load order.
  std::unordered_map<const ZRLVItem*, std::vector<ZRLVLeistungsItem*>> children;
  children.reserve(items.size());
  for (ZRLVLeistungsItem* item : items) {
    if (item == root) continue;
    ZRLVItem* parent = item->GetParentRef();
    if (parent) children[parent].push_back(item);
  }
  for (auto& [parent, list] : children) std::stable_sort(list.begin(), list.end(), StoredBefore);

  tree->SetRoot(root);
  abandon.Dismiss();
  m_aggr->m_treeHeld.Reserve(items.size());
  GrantTreeHold(root);
  // Downwards from the root: items whose parent never joins the tree (an
  // orphan, or a stored loop of parents) stay outside.
  std::vector<ZRLVLeistungsItem*> pending{root};
  while (!pending.empty()) {
    ZRLVLeistungsItem* parent = pending.back();
    pending.pop_back();
    auto it = children.find(parent);
    if (it == children.end()) continue;
    for (ZRLVLeistungsItem* child : it->second) {
      parent->ZRNode::AddChild(child);
      GrantTreeHold(child);
      pending.push_back(child);
    }
    children.erase(it);
  }
  ZRPointerSet<const ZRLVItem*> merged;
  LoadAllKostenAnsatzTrees(this, *m_aggr, merged);
  KeepUnplaced(this, *m_aggr, items, merged);
  ReportUnresolvedPositionRefs(this, items);
  restore.Dismiss();
  m_calculationAllowed = calculationAllowed;

  tree->CountItems();
  SetFormelParameterToPositions();
  LoadVergabeTrees();
  SetBasisDatenIpdToPositions();
  SetComponentContainerForSubtree(root);

  if (!(GetState() & ZRP_NOPREPARE)) {
    SetCurItem(nullptr);
    if (calculate) {
      if (HaveToCalculateValuesForITL() && gd->GetTimeSchedulePtr())
        ActualizeDistributions(kWholeSpanFrom, kWholeSpanTo, 0, false, 0);
      MustRecalc(this, 5701, nullptr);
    }
  }
  SetSIVInvalid(0);
  return 1;
}
