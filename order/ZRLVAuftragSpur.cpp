// Lineage of order-LV items across projects: the records' index, their
// validation against the linked projects, the lineage questions of the
// calculation and the item tree, and the hand-over states derived from them.

#include <string>
#include <unordered_map>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVSpur.h"
#include "order/ZRLVSpurIndex.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVPosItem.h"
#include "support/ZRTreeIterator.h"

namespace {

bool SpurIsEmptyId(const ZRPObjId& id) { return korvel::pid::IsNull(id); }

// Linked means a project type flag of 1 to 3. An LV without a project counts as 0 and so is not
// linked.
bool SpurProjectTypeLinked(ZRLVAuftrag& lv) {
  ZRProjekt* project = lv.GetProject();
  const int type = project ? project->GetTypeFlag() : 0;
  return type >= 1 && type <= 3;
}

// The service item's real cost estimate root, null for a cost line or an item without one.
ZRLVKostenAnsatzItem* SpurRealTree(ZRLVItem* item) {
  if (!item || item->IsLVItemKostenAnsatz()) return nullptr;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  return service ? service->GetRealKostenAnsatzTree() : nullptr;
}

// A cost-estimate root stands for its position.
ZRLVItem* SpurOwnerOf(ZRLVItem* item) {
  // Works for null as well, which comes back as null. A root that has no position is returned as
  // itself, so callers get null only for null.
  if (item && item->IsLVItemKostenAnsatzRoot())
    if (ZRLVItem* position = static_cast<ZRLVKostenAnsatzItem*>(item)->GetPosition()) return position;
  return item;
}

// Checks of one InitSpurDicts call: whether the project an id names is open
// is asked once per project.
class SpurValidation {
 public:
  // Stale: the linked project is open, but the linked item (and with it its
  // order LV) cannot be found there. A record whose item has no database, or
  // whose linked project is not open in this process, cannot be checked and
  // stays.
  bool IsStale(ZRLVSpur& spur, ZRLVItem& own, bool wohin) {
    if (!own.GetDatabase()) return false;
    // The service item's id decides which project is asked, and the cost line's id steps in only
    // when that one is empty. The side chosen by wohin must be one the record has.
    const ZRPObjId leist = wohin ? spur.GetWohinLeistObjId() : spur.GetWoherLeistObjId();
    const ZRPObjId kost = wohin ? spur.GetWohinKostObjId() : spur.GetWoherKostObjId();
    const ZRPObjId& linked = SpurIsEmptyId(leist) ? kost : leist;
    if (!ProjectOpen(korvel::pid::ProjectNo(linked))) return false;
    // The item lookup goes the other way round, cost line first and service item second. Finding
    // either one is enough to go on to the LV check.
    ZRLVItem* found = nullptr;
    if (wohin) {
      found = spur.GetWohinKostItem();
      if (!found) found = spur.GetWohinLeistItem();
    } else {
      found = spur.GetWoherKostItem();
      if (!found) found = spur.GetWoherLeistItem();
    }
    if (!found) return true;
    ZRLV* lv = found->GetLv(0);
    // An item loaded alone (its LV's tree is not loaded) names its LV by its
    // stored row; that the tree is not in memory makes nothing stale.
    if (!lv) lv = StoredLv(*found);
    // A found item is still stale when its LV is missing, is no order LV or is marked deleted.
    return !lv || !lv->IsAuftragsLV() || lv->IsDeleted();
  }

 private:
  // A cost line has no row naming the LV, so the way leads over its position or, failing that, its
  // position reference. The foreign key object is asked only when the position has no loaded LV
  // either.
  static ZRLV* StoredLv(ZRLVItem& item) {
    ZRLVLeistungsItem* service = dynamic_cast<ZRLVLeistungsItem*>(&item);
    if (!service)
      if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(&item)) {
        service = line->GetPosition();
        if (!service) service = line->GetLvPosRef();
      }
    if (!service) return nullptr;
    if (ZRLV* lv = service->GetLv(0)) return lv;
    return dynamic_cast<ZRLV*>(service->GetForeignKeyBO());
  }
  bool ProjectOpen(unsigned number) {
    auto it = m_open.find(number);
    // A project that is not open is remembered too. The answers live only as long as this object,
    // so a project opened later is seen by the next InitSpurDicts.
    if (it == m_open.end()) it = m_open.emplace(number, theDatabaseManager.FindProjectDatabase(number) != nullptr).first;
    return it->second;
  }
  std::unordered_map<unsigned, bool> m_open;
};

}  // namespace

// ---- records ------------------------------------------------------------------------------------------

void ZRLVAuftrag::AddToSpurAggr(ZRLVSpur* spur) {
  // Stores the record without indexing it or marking the LV modified. GetWoherSpurPtr and
  // GetWohinSpurPtr find it only after InitSpurDicts has run; AddSpurItem does both at once.
  if (spur) m_spurAggr.Add(spur);
}

ZRLVSpur* ZRLVAuftrag::GenerateWoherSpurItem(ZRLVItem* item, ZRLVLeistungsItem* source,
                                             ZRLVKostenAnsatzItem* sourceLine) {
  if (!item || (!source && !sourceLine)) return nullptr;
  // An item with a source is no longer new, so the flag that InitWeitergabeStati sets on items
  // without a source record is taken back here.
  if (item->GetNewInUP()) item->SetNewInUP(false);
  // The new record is in neither the aggregate nor the index yet; the caller passes it on to
  // AddSpurItem or AddToSpurAggr.
  auto* spur = new ZRLVSpur;
  spur->SetCurrentItem(item);
  if (source) spur->SetWoherLeistItem(source);
  if (sourceLine) spur->SetWoherKostItem(sourceLine);
  return spur;
}

ZRLVSpur* ZRLVAuftrag::GenerateWohinSpurItem(ZRLVItem* item, ZRLVLeistungsItem* target,
                                             ZRLVKostenAnsatzItem* targetLine) {
  if (!item || (!target && !targetLine)) return nullptr;
  auto* spur = new ZRLVSpur;
  spur->SetCurrentItem(item);
  if (target) spur->SetWohinLeistItem(target);
  if (targetLine) spur->SetWohinKostItem(targetLine);
  return spur;
}

// Takes over the record. When the item already has one for that side, the new record is deleted
// and the result is false, so the caller must not touch it afterwards. A record without a current
// item is also refused, but is not deleted.
bool ZRLVAuftrag::AddSpurItem(ZRLVSpur* spur) {
  if (!spur) return false;
  ZRLVItem* item = spur->GetCurrentItem();
  if (!item) return false;
  if (!m_spurIndex) m_spurIndex = std::make_unique<ZRLVSpurIndex>();
  ZRLVSpurIndex& index = *m_spurIndex;
  if (spur->HasWoher()) {
    if (index.woher.count(item)) {
      spur->Delete();
      return false;
    }
    index.woher.emplace(item, spur);
  } else if (spur->HasWohin()) {
    if (spur->GetWeakWohin()) {
      // A weak record gives way to any existing target record, weak or not. A non-weak one is
      // refused only by another non-weak one, so it may join an earlier weak record.
      if (index.wohin.count(item) || index.weakWohin.count(item)) {
        spur->Delete();
        return false;
      }
      index.weakWohin.insert(item);
    } else {
      if (index.wohin.count(item)) {
        spur->Delete();
        return false;
      }
      index.wohin.emplace(item, spur);
    }
  }
  m_spurAggr.Add(spur);
  SetModified(1);
  return true;
}

void ZRLVAuftrag::InitSpurDicts() {
  // Works on a copy of the list and collects what has to go, so that the aggregate changes only
  // after the loop.
  std::vector<ZRLVSpur*> records;
  m_spurAggr.GetAll(records);
  m_spurIndex = std::make_unique<ZRLVSpurIndex>();
  ZRLVSpurIndex& index = *m_spurIndex;
  std::vector<ZRLVSpur*> discard;
  long stale = 0;
  SpurValidation validation;
  for (ZRLVSpur* spur : records) {
    if (!spur) continue;
    ZRLVItem* item = spur->GetCurrentItem();
    if (!item) {
      discard.push_back(spur);
      continue;
    }
    bool gone = false;
    // The first source record of an item wins. A further one is neither checked nor indexed on
    // this side, but its target side is still looked at below.
    if (spur->HasWoher() && !index.woher.count(item)) {
      if (validation.IsStale(*spur, *item, false)) {
        discard.push_back(spur);
        ++stale;
        gone = true;
      } else {
        index.woher.emplace(item, spur);
      }
    }
    // A record already discarded for its source must not reach the target checks, or it would be
    // put on the discard list twice.
    if (gone || !spur->HasWohin()) continue;
    if (spur->GetWeakWohin()) {
      // Weak records are not validated against the linked project; only a second one for the same
      // item is dropped.
      if (index.weakWohin.count(item))
        discard.push_back(spur);
      else
        index.weakWohin.insert(item);
    } else if (!index.wohin.count(item)) {
      // A second non-weak record of the item stays stored, without index.
      if (validation.IsStale(*spur, *item, true)) {
        discard.push_back(spur);
        ++stale;
      } else {
        index.wohin.emplace(item, spur);
      }
    }
  }
  if (!discard.empty()) {
    for (ZRLVSpur* spur : discard) RemoveFromSpurAggr(spur);
    SetModified(1);
  }
  // The user hears only of stale links. With 3 stale records, 2 without an item and 1 duplicate
  // weak one, six are removed and the message says 3.
  if (stale > 0) {
    ZRErrorMessage message(3, 4, 23805);
    message.AddInsert(ZRString(std::to_string(stale)));
    message.NotifyUser();
  }
  // The hand-over states live only in the items in memory, and the tree's
  // load builds the dictionaries again with them: an LV without a loaded
  // tree has no states to set, so the dictionaries never load it.
  ResetWeitergabeStati();
  ZRLVItemTree* tree = IsItemTreeLoaded() ? GetLVItemTree() : nullptr;
  if (ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr) InitWeitergabeStati(root);
}

// Null can mean that the item has no source record or that no index has been built yet. Unlike
// HasWohinTo, the lookup does not build it.
ZRLVSpur* ZRLVAuftrag::GetWoherSpurPtr(ZRLVItem* item) {
  if (!m_spurIndex || !item) return nullptr;
  auto it = m_spurIndex->woher.find(item);
  return it == m_spurIndex->woher.end() ? nullptr : it->second;
}

ZRLVSpur* ZRLVAuftrag::GetWohinSpurPtr(ZRLVItem* item) {
  if (!m_spurIndex || !item) return nullptr;
  auto it = m_spurIndex->wohin.find(item);
  return it == m_spurIndex->wohin.end() ? nullptr : it->second;
}

ZRLVItem* ZRLVAuftrag::GetWeakWohin(ZRLVItem* item) {
  // Weak targets are kept as a set of items without their records, so the item itself serves as
  // the yes.
  return m_spurIndex && item && m_spurIndex->weakWohin.count(item) ? item : nullptr;
}

// Returns the project number taken from the linked id, with 0 for an item without a source record.
// CheckKasItemForPU relies on that 0.
long ZRLVAuftrag::GetWoherProjektObjId(ZRLVItem* item) {
  ZRLVSpur* spur = GetWoherSpurPtr(item);
  if (!spur) return 0;
  const ZRPObjId leist = spur->GetWoherLeistObjId();
  return static_cast<long>(korvel::pid::ProjectNo(SpurIsEmptyId(leist) ? spur->GetWoherKostObjId() : leist));
}

long ZRLVAuftrag::GetWohinProjektObjId(ZRLVItem* item) {
  ZRLVSpur* spur = GetWohinSpurPtr(item);
  if (!spur) return 0;
  const ZRPObjId leist = spur->GetWohinLeistObjId();
  return static_cast<long>(korvel::pid::ProjectNo(SpurIsEmptyId(leist) ? spur->GetWohinKostObjId() : leist));
}

bool ZRLVAuftrag::HasWoherSpur() const { return m_spurIndex && !m_spurIndex->woher.empty(); }

bool ZRLVAuftrag::HasWohinSpur() const { return m_spurIndex && !m_spurIndex->wohin.empty(); }

bool ZRLVAuftrag::HasWohinTo(unsigned long projectId) {
  // This question has side effects: the rebuild can remove stale records, mark the LV modified,
  // notify the user and set the hand-over states anew. Weak targets are not considered.
  InitSpurDicts();
  for (auto& [item, spur] : m_spurIndex->wohin) {
    const ZRPObjId kost = spur->GetWohinKostObjId();
    const ZRPObjId& id = SpurIsEmptyId(kost) ? spur->GetWohinLeistObjId() : kost;
    if (!SpurIsEmptyId(id) && korvel::pid::ProjectNo(id) == projectId) return true;
  }
  return false;
}

// SPUR_WOHER asks for source records only, SPUR_WOHIN for target records only, and any other value
// accepts either. The item itself is tested along with everything below it.
bool ZRLVAuftrag::HasSpurVermerk(ZRLVItem* item, int side) {
  if (!item || !SpurProjectTypeLinked(*this)) return false;
  auto hit = [&](ZRLVItem* x) {
    const bool from = side != SPUR_WOHIN && GetWoherSpurPtr(x);
    const bool to = side != SPUR_WOHER && GetWohinSpurPtr(x);
    return from || to;
  };
  for (ZRTreePreOrderIterator it(item); !it.IsDone(); it.Next()) {
    ZRLVItem* p = ZRLVItem::FromNode(it.Current());
    if (!p) continue;
    if (hit(p)) return true;
    // Cost lines hang in a tree of their own, so they are tested separately. Only the direct
    // children of the root are asked, not the root or deeper lines.
    if (ZRLVKostenAnsatzItem* root = SpurRealTree(p))
      for (int i = 0; i < root->GetNumChilds(); ++i)
        if (hit(root->GetChildItemAt(i))) return true;
  }
  return false;
}

// Reads the aggregate instead of the index, so records that are stored but not indexed are
// included.
unsigned ZRLVAuftrag::GetAllSpurItems(ZRPtrArray<ZRLVSpur*>& out) {
  std::vector<ZRLVSpur*> records;
  m_spurAggr.GetAll(records);
  out.RemoveAll();
  for (ZRLVSpur* spur : records) out.Add(spur);
  return static_cast<unsigned>(out.GetSize());
}

// Child LVs are the objects of this LV's own class that refer to it. The result tells whether
// there are any.
bool ZRLVAuftrag::GetChildLVs(ZRPtrArray<ZRBO*>& out) {
  out.RemoveAll();
  for (ZRBO* bo : GetReferences(GetRuntimeClass())) out.Add(bo);
  return out.GetSize() != 0;
}

bool ZRLVAuftrag::GetParentLVs(ZRPtrArray<ZRBO*>& out) {
  out.RemoveAll();
  return false;
}

// Delivers the items that have a source record, not the records. Without an index the list is left
// empty.
void ZRLVAuftrag::GetWoherSpurItems(ZRPtrArray<ZRPersistent*>& items) {
  items.RemoveAll();
  if (!m_spurIndex) return;
  for (auto& [item, spur] : m_spurIndex->woher) items.Add(item);
}

void ZRLVAuftrag::GetWohinSpurItems(ZRPtrArray<ZRPersistent*>& items) {
  items.RemoveAll();
  if (!m_spurIndex) return;
  for (auto& [item, spur] : m_spurIndex->wohin) items.Add(item);
}

bool ZRLVAuftrag::CanDeleteKASItem(ZRLVKostenAnsatzItem* line, ZRString& reason) {
  ZRLVLeistungsItem* position = line ? line->GetPosition() : nullptr;
  if (!position || !position->IsLVItemPosition()) return true;
  // Deletion is refused only when the line and its position both have source records and these
  // name the same source cost line. The reason is filled in that case alone.
  ZRLVSpur* own = GetWoherSpurPtr(line);
  ZRLVSpur* ofPosition = GetWoherSpurPtr(position);
  if (!own || !ofPosition) return true;
  if (!korvel::pid::Equal(own->GetWoherKostObjId(), ofPosition->GetWoherKostObjId())) return true;
  reason.LoadOrDefault(16458, "");
  return false;
}

bool ZRLVAuftrag::CheckKasItemForPU(ZRLVKostenAnsatzItem* root, ZRLVKostenAnsatzItem* line,
                                    unsigned long woherProject, unsigned long wohinProject,
                                    unsigned long& outWoherProject, int index) {
  if (GetProjektTyp() == 0) return true;
  if (!root || !line) return false;
  // outWoherProject is input as well: a line without a source leaves the caller's value standing,
  // and that value is compared next. With woherProject 7 and 7 carried over from an earlier line,
  // such a line passes; with 0 carried over it fails.
  if (const long from = GetWoherProjektObjId(line)) outWoherProject = static_cast<unsigned long>(from);
  if (woherProject != 0 && woherProject != outWoherProject) return false;
  const unsigned long lineTarget = static_cast<unsigned long>(GetWohinProjektObjId(line));
  if (wohinProject != 0 && wohinProject != lineTarget) return false;
  // A line with a source and a factor of 1 must be followed by a sibling that has a source too.
  // The last line is exempt.
  if (index < root->GetNumChilds() - 1 && GetWoherSpurPtr(line) && line->GetATF() == ZRNumber(1))
    if (!GetWoherSpurPtr(root->GetChildItemAt(index + 1))) return false;
  // An index outside the children gives null, which has no target record, and the check then
  // succeeds.
  ZRLVItem* atIndex = index >= 0 && index < root->GetNumChilds() ? root->GetChildItemAt(index) : nullptr;
  if (!GetWohinSpurPtr(atIndex)) return true;
  // A line already handed over is accepted only in a SIV calculation, and only for the very
  // project it went to.
  return IsCalculationForSIV() && wohinProject != 0 && wohinProject == lineTarget;
}

// ---- hand-over states ------------------------------------------------------------------------------------

void ZRLVAuftrag::InitWeitergabeStati(ZRLVItem* x) {
  // Children are handled before their parent, so an item's state already reflects its subtree when
  // its own turn comes. The states must be reset to 0 beforehand, because this pass builds on the
  // values it finds.
  if (!x) return;
  ZRLVItem* walk = x;
  // For a service item with a real cost estimate the cost lines are walked in place of its tree
  // children.
  if (ZRLVKostenAnsatzItem* tree = SpurRealTree(x)) walk = tree;
  for (int i = 0; i < walk->GetNumChilds(); ++i) InitWeitergabeStati(walk->GetChildItemAt(i));
  x = SpurOwnerOf(x);
  ZRLVItem* parent = SpurOwnerOf(x->GetParentItem());
  if (!parent) return;
  if (GetWohinSpurPtr(x)) {
    // A leaf has nothing below it that could be handed over separately: a cost line, a text
    // position, or a position with neither cost estimate nor children. Only a leaf gets state 2
    // directly from its own target record.
    bool leaf = x->IsLVItemKostenAnsatz() || x->IsLVItemTextPosition();
    if (!leaf && x->IsLVItemPosItem()) leaf = !SpurRealTree(x) && !x->HasChilds();
    const int own = x->GetWeitergabeStatus();
    if (own == 0)
      x->SetWeitergabeStatus(leaf ? 2 : 1);
    else if (own == 1 && leaf)
      x->SetWeitergabeStatus(2);
    const int state = x->GetWeitergabeStatus();
    int i = x->GetIndex();
    for (ZRLVItem* a = parent; a && a->GetParentItem(); ) {
      const int mine = a->GetWeitergabeStatus();
      if (mine == 0 || (mine == 2 && state == 1)) a->SetWeitergabeStatus(i == 0 ? (leaf ? 2 : 1) : 1);
      i = a->GetIndex();
      a = SpurOwnerOf(a->GetParentItem());
    }
  } else if (x->GetWeitergabeStatus() != 2 && parent->GetWeitergabeStatus() == 2) {
    parent->SetWeitergabeStatus(1);
  }
  // In project types 1 and 2 an item without a source record counts as new.
  const long type = GetProjektTyp();
  if ((type == 1 || type == 2) && !GetWoherSpurPtr(x)) x->SetNewInUP(true);
}

void ZRLVAuftrag::ResetWeitergabeStati() {
  ZRLVItemTree* tree = IsItemTreeLoaded() ? GetLVItemTree() : nullptr;
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  ZRTreePreOrderIterator it(root);
  // The first Next skips the root, which carries no state here.
  for (it.Next(); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item) continue;
    item->SetWeitergabeStatus(0);
    // The item iterator does not enter the cost estimates, so their lines would otherwise keep old
    // states that InitWeitergabeStati then builds on.
    if (ZRLVKostenAnsatzItem* kas = SpurRealTree(item))
      for (ZRTreePreOrderIterator lines(kas); !lines.IsDone(); lines.Next())
        if (ZRLVItem* line = ZRLVItem::FromNode(lines.Current())) line->SetWeitergabeStatus(0);
  }
}

void ZRLVAuftrag::ResetNuLeKoeffizient() {
  // The coefficients are stored with the positions: the tree is loaded first,
  // or a freshly opened LV would keep them all.
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return;
  ZRTreePreOrderIterator it(root);
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* position = dynamic_cast<ZRLVPosItem*>(ZRLVItem::FromNode(it.Current()));
    // Positions without a coefficient are passed over and keep their quantities; the others lose
    // the coefficient together with the new and old quantity.
    if (!position || position->GetNuLeKoeffizient().IsEmpty()) continue;
    position->SetNuLeKoeffizient(ZRNumber());
    position->SetLeMengeNeu(ZRNumber(), 1, 0);
    position->SetLeMengeAlt(ZRNumber());
  }
}
