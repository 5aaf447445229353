// The map builders of a take-over and the item check helper.

#include "lv/ZRLVAssocExchange.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace {

template <class T>
void AddMissing(ZRPtrArray<T*>* list, T* object) {
  // A null list is allowed: callers that want just the counts pass none.
  if (list && object) list->Add(object);
}

// Takes over the map: an empty one is deleted and answered as null, so callers need to test only
// for null and never get a map without entries.
template <class Map>
Map* KeepOrDrop(Map* map) {
  if (map && map->GetCount() == 0) {
    delete map;
    return nullptr;
  }
  return map;
}

}  // namespace

// Pointers are only forgotten, nothing is deleted, since the object does not own what it refers
// to. The constructor calls it too, and there the virtual call reaches this version and no
// override.
void ZRLVAssocExchange::Initialize() {
  m_fehlendeKostenarten = m_abweichendeHauptkostenarten = m_fehlendeStundenarten = 0;
  m_fehlendeVorwerte = m_fehlendeRezepte = m_fehlendeVorgaenge = 0;
  m_exchangeKAS = m_exchangeBAS = m_exchangeRezepte = m_exchangeVorwerte = m_exchangeVorgaenge = 0;
  m_dropEffect = 0;
  m_sourceLV = m_targetLV = nullptr;
  m_item = nullptr;
  m_posCopyOpt = nullptr;
  m_copyParam = nullptr;
  m_treeView = nullptr;
}

// Matches the cost types used from start on, previous values included, to the target's by KAS
// code. What cannot be matched is counted, and missing types are listed together with their
// missing parents.
ZRLV::KostenartMap* ZRLVAssocExchange::GenerateKostenartenDictFromKas(ZRKostenstruktur* source,
                                                                      ZRKostenstruktur* target, ZRLV* sourceLv,
                                                                      ZRLV* targetLv, ZRLVItem* start,
                                                                      ZRPtrArray<ZRKostenart*>* missing) {
  // Reset before the arguments are checked, so that an early return does not leave the counts of
  // an earlier run.
  m_fehlendeKostenarten = 0;
  m_abweichendeHauptkostenarten = 0;
  if (!source || !target) return nullptr;
  ZRLV::UsedMap used(8);
  if (sourceLv && start) sourceLv->GetUsedKASFromLVItemAndVW(start, used);
  std::map<std::string, ZRKostenart*> index;
  // Assignment lets the last cost type of a KAS code win, unlike the emplace used for recipes and
  // tasks, where the first stays.
  for (ZRKostenart* k : target->GetKostenarten())
    if (k) index[k->GetKas()] = k;
  // An order LV on either side switches off the comparison of the main cost type flags below.
  const bool orderLv = (sourceLv && sourceLv->IsAuftragsLV()) || (targetLv && targetLv->IsAuftragsLV());
  auto* map = new ZRLV::KostenartMap(8);
  std::set<ZRKostenart*> listed;
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* k = dynamic_cast<ZRKostenart*>(used.GetKeyAt(i));
    if (!k) continue;
    auto found = index.find(k->GetKas());
    if (found != index.end()) {
      // Same code, but only one of the two is a main cost type: counted as differing, neither
      // mapped nor entered in the missing list.
      if (!orderLv && (k->IsHauptkostenart() != 0) != (found->second->IsHauptkostenart() != 0)) {
        ++m_abweichendeHauptkostenarten;
        continue;
      }
      map->SetAt(k, found->second);
      continue;
    }
    // The set keeps a type from being counted twice, as it can turn up both as a used type and as
    // a parent of others.
    if (listed.insert(k).second) {
      AddMissing(missing, k);
      ++m_fehlendeKostenarten;
    }
    // The walk goes on past parents that exist in the target or are already listed. Two missing
    // types under one missing parent give a count of 3: the first type, the parent, then the
    // second type.
    for (ZRKostenart* a = k->GetParentKostenart(); a; a = a->GetParentKostenart()) {
      if (index.count(a->GetKas()) || !listed.insert(a).second) continue;
      AddMissing(missing, a);
      ++m_fehlendeKostenarten;
    }
  }
  return KeepOrDrop(map);
}

// Differs from GenerateKostenartenDictFromKas in three ways: missing parents are not listed, only
// an order LV as target switches off the flag comparison, and a differing main cost type can enter
// the missing list.
ZRLV::KostenartMap* ZRLVAssocExchange::GenerateKostenartenDictFromKasWithVW(ZRKostenstruktur* source,
                                                                            ZRKostenstruktur* target,
                                                                            ZRLV* sourceLv, ZRLV* targetLv,
                                                                            ZRLVItem* start,
                                                                            ZRPtrArray<ZRKostenart*>* missing) {
  m_fehlendeKostenarten = 0;
  m_abweichendeHauptkostenarten = 0;
  if (!source || !target) return nullptr;
  ZRLV::UsedMap used(8);
  if (sourceLv && start) sourceLv->GetUsedKASFromLVItemAndVW(start, used);
  std::map<std::string, ZRKostenart*> index;
  for (ZRKostenart* k : target->GetKostenarten())
    if (k) index[k->GetKas()] = k;
  const bool orderTarget = targetLv && targetLv->IsAuftragsLV();
  auto* map = new ZRLV::KostenartMap(8);
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* k = dynamic_cast<ZRKostenart*>(used.GetKeyAt(i));
    if (!k) continue;
    auto found = index.find(k->GetKas());
    if (found == index.end()) {
      AddMissing(missing, k);
      ++m_fehlendeKostenarten;
      continue;
    }
    if (!orderTarget && (k->IsHauptkostenart() != 0) != (found->second->IsHauptkostenart() != 0)) {
      // Only a main cost type that meets an ordinary one in the target is counted and listed. The
      // opposite case is left out of the map without any report.
      if (k->IsHauptkostenart() && !found->second->IsHauptkostenart()) {
        ++m_abweichendeHauptkostenarten;
        AddMissing(missing, k);
      }
      continue;
    }
    map->SetAt(k, found->second);
  }
  return KeepOrDrop(map);
}

// Maps the hour types used from start on by BAS code; the target LV plays no part.
ZRLV::KostenartMap* ZRLVAssocExchange::GenerateStundenartenDictFromBas(ZRStundenstruktur* source,
                                                                       ZRStundenstruktur* target, ZRLV* sourceLv,
                                                                       ZRLV* /*targetLv*/, ZRLVItem* start,
                                                                       ZRPtrArray<ZRStundenart*>* missing) {
  m_fehlendeStundenarten = 0;
  if (!source) return nullptr;
  ZRLV::UsedMap used(8);
  if (sourceLv && start) sourceLv->GetUsedBAS(start, used);
  // Without a target structure nothing can match, so every used hour type is reported as missing.
  // A null source, by contrast, ends above with a count of 0.
  if (!target) {
    for (int i = 0; i < used.GetCount(); ++i)
      if (auto* h = dynamic_cast<ZRStundenart*>(used.GetKeyAt(i))) {
        AddMissing(missing, h);
        ++m_fehlendeStundenarten;
      }
    return nullptr;
  }
  std::map<std::string, ZRStundenart*> index;
  for (ZRStundenart* h : target->GetStundenarten()) index[h->GetBas()] = h;
  auto* map = new ZRLV::KostenartMap(8);
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* h = dynamic_cast<ZRStundenart*>(used.GetKeyAt(i));
    if (!h) continue;
    auto found = index.find(h->GetBas());
    if (found != index.end()) {
      map->SetAt(h, found->second);
    } else {
      AddMissing(missing, h);
      ++m_fehlendeStundenarten;
    }
  }
  return KeepOrDrop(map);
}

// Maps each previous-value position used from start on to its replacement in the target. The
// shared positions are gathered first because they need no replacement and must not be looked up
// by OZ, where another position could answer.
ZRLV::VorwertMap* ZRLVAssocExchange::GenerateVorwerteDictFromOZ(ZRLV* sourceLv, ZRLV* targetLv, ZRLVItem* start,
                                                                ZRPtrArray<ZRLVItem*>* missing) {
  m_fehlendeVorwerte = 0;
  if (!sourceLv || !targetLv) return nullptr;
  ZRLVGrunddaten* sourceData = sourceLv->GetLVGrunddaten();
  ZRLVGrunddaten* targetData = targetLv->GetLVGrunddaten();
  // 1. Positions of the previous-value LVs both share.
  ZRLV::VorwertMap shared(8);
  for (int i = 0; i < sourceData->GetAnzVorwert(); ++i) {
    ZRLV* lv = sourceData->GetVorwertPtr(i);
    if (lv && targetData->IsVorwertLVReferenced(lv)) lv->CreateDictOfAllPositions(shared);
  }
  // 2. The previous values used below the item.
  ZRLV::UsedMap used(8);
  if (start) sourceLv->GetUsedVorwerte(start, used);
  // 3. The target's previous-value positions by OZ (the first of an OZ wins).
  std::map<std::string, ZRLVItem*> index;
  for (int i = 0; i < targetData->GetAnzVorwert(); ++i) {
    ZRLV* lv = targetData->GetVorwertPtr(i);
    ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
    std::vector<ZRNode*> stack;
    if (tree && tree->GetRoot()) stack.push_back(tree->GetRoot());
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      auto* item = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(node));
      if (item && item->IsLVItemPosition()) index.emplace(item->GetOrdnungsZahl(), item);
      // Reverse pushing makes the walk follow tree order, on which the rule that the first
      // position of an OZ wins depends.
      for (int k = node->GetNumChilds() - 1; k >= 0; --k) stack.push_back(node->GetChildAt(k));
    }
  }
  // 4. Shared positions map to themselves, the others by OZ.
  auto* map = new ZRLV::VorwertMap(8);
  bool looked = false;
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(used.GetKeyAt(i));
    if (!item) continue;
    if (shared.Find(item)) {
      map->SetAt(item, item);
      continue;
    }
    // Set for found and missing positions alike. With two shared positions and one missing, the
    // map therefore still comes back with the two entries that map to themselves.
    looked = true;
    auto found = index.find(item->GetOrdnungsZahl());
    if (found != index.end()) {
      map->SetAt(item, found->second);
    } else {
      AddMissing(missing, static_cast<ZRLVItem*>(item));
      ++m_fehlendeVorwerte;
    }
  }
  // 5. Nothing needed the look-up: nothing to replace.
  if (!looked) {
    delete map;
    return nullptr;
  }
  return KeepOrDrop(map);
}

// Maps the recipes used from start on by OZ, the first recipe of an OZ in the target winning. With
// a null target the index stays empty and every used recipe counts as missing; a null source
// answers null with a count of 0.
ZRLV::RezeptMap* ZRLVAssocExchange::GenerateRezeptDictFromOz(ZRRezeptverzeichnis* source,
                                                             ZRRezeptverzeichnis* target, ZRLV* sourceLv,
                                                             ZRLV* /*targetLv*/, ZRLVItem* start,
                                                             ZRPtrArray<ZRRezept*>* missing) {
  m_fehlendeRezepte = 0;
  std::map<std::string, ZRRezept*> index;
  if (target)
    for (ZRRezept* r : target->GetRezeptArray())
      if (r) index.emplace(r->GetOz(), r);
  if (!source) return nullptr;
  ZRLV::UsedMap used(8);
  if (sourceLv && start) sourceLv->GetUsedREZ(start, used);
  auto* map = new ZRLV::RezeptMap(8);
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* r = dynamic_cast<ZRRezept*>(used.GetKeyAt(i));
    if (!r) continue;
    auto found = index.find(r->GetOz());
    if (found != index.end()) {
      map->SetAt(r, found->second);
    } else {
      AddMissing(missing, r);
      ++m_fehlendeRezepte;
    }
  }
  return KeepOrDrop(map);
}

// Works like GenerateRezeptDictFromOz, with the task key in place of the OZ: the first task of a
// key wins, and a null target makes every used task missing.
ZRLV::TaskMap* ZRLVAssocExchange::GenerateVorgangDictFromKey(ZRTimeSchedule* source, ZRTimeSchedule* target,
                                                             ZRLV* sourceLv, ZRLV* /*targetLv*/, ZRLVItem* start,
                                                             ZRPtrArray<ZRTimeScheduleItem*>* missing) {
  m_fehlendeVorgaenge = 0;
  std::map<std::string, ZRTimeScheduleItem*> index;
  if (target) {
    std::vector<ZRTimeScheduleItem*> tasks;
    target->GetProcessArray(tasks);
    for (ZRTimeScheduleItem* t : tasks) index.emplace(t->GetKey(), t);
  }
  if (!source) return nullptr;
  ZRLV::UsedMap used(8);
  if (sourceLv && start) sourceLv->GetUsedTSItems(start, used);
  auto* map = new ZRLV::TaskMap(8);
  for (int i = 0; i < used.GetCount(); ++i) {
    auto* t = dynamic_cast<ZRTimeScheduleItem*>(used.GetKeyAt(i));
    if (!t) continue;
    auto found = index.find(t->GetKey());
    if (found != index.end()) {
      map->SetAt(t, found->second);
    } else {
      AddMissing(missing, t);
      ++m_fehlendeVorgaenge;
    }
  }
  return KeepOrDrop(map);
}

// ---- ZRLVCheckHelper -----------------------------------------------------------------------------

void ZRLVCheckHelper::AddTestItem(ZRLVItem* item, bool withSubtree) { m_testItems.SetAt(item, withSubtree); }

// Clears only the results, so the same registered items can be checked again. Neither the argument
// nor the LV set by SetLV has any influence on the walk.
bool ZRLVCheckHelper::CheckLV(ZRLV* /*lv*/, void* context) {
  m_results.RemoveAll();
  for (int i = 0; i < m_testItems.GetCount(); ++i) {
    ZRLVItem* item = m_testItems.GetKeyAt(i);
    if (!item) continue;
    auto check = [&](ZRLVItem* x) {
      LVItemCheckState state = LVITEMCHECK_OK;
      // The return value of ItemCheck decides whether the item is kept, not the state: an item
      // reported with LVITEMCHECK_OK still makes CheckLV answer false.
      if (ItemCheck(x, state, context)) m_results.SetAt(x, state);
    };
    if (!m_testItems.GetValueAt(i)) {
      check(item);
      continue;
    }
    std::vector<ZRNode*> stack{item};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      // A node that is no LV item is not checked, but its children are still visited.
      if (ZRLVItem* x = ZRLVItem::FromNode(node)) check(x);
      for (int k = node->GetNumChilds() - 1; k >= 0; --k) stack.push_back(node->GetChildAt(k));
    }
  }
  return m_results.GetCount() == 0;
}

// Reports nothing, so CheckLV answers true until a derived class overrides this.
bool ZRLVCheckHelper::ItemCheck(ZRLVItem* /*item*/, LVItemCheckState& state, void* /*context*/) {
  state = LVITEMCHECK_OK;
  return false;
}

ZRString ZRLVCheckHelper::Result2String(ZRLVItem* item, LVItemCheckState /*state*/, bool /*unused*/) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!service) return ZRString();
  const ZRString oz = service->GetOrdnungsZahl();
  const ZRString text = service->GetKurzTextANSI();
  if (!oz.empty() && !text.empty()) return oz + "; " + text;
  return oz.empty() ? text : oz;
}

// Forgets the registered items as well, which CheckLV does not; the LV set by SetLV stays.
void ZRLVCheckHelper::Reset() {
  m_testItems.RemoveAll();
  m_results.RemoveAll();
}

// ---- cost types used, previous values included -------------------------------------------------

void ZRLV::GetUsedKASFromLVItemAndVW(ZRLVItem* item, UsedMap& used) {
  // Collects the cost types of the item itself, then follows the previous values referenced in its
  // subtree, and those referenced by them in turn.
  if (!item) return;
  GetUsedKAS(item, used);
  // Each previous value is followed once, which saves repeated work and ends the walk when
  // previous values refer to each other in a circle.
  std::set<ZRLVItem*> seen;
  std::vector<ZRNode*> stack{item};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    // The children are pushed before the tests below, because their continue would otherwise cut
    // off the subtree of every node without a previous value.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(node));
    if (!service || !service->IsLVItemPosItem() || !service->IsVorwertReferenced()) continue;
    ZRLVLeistungsItem* previous = service->GetVorwert();
    if (!previous || !seen.insert(previous).second) continue;
    // Asked of the previous value's own LV, which need not be this one.
    if (ZRLV* previousLv = previous->GetLv(0)) previousLv->GetUsedKAS(previous, used);
    // Going back on the stack lets chains be followed: if the item refers to A and A to B, the
    // cost types of both are collected.
    stack.push_back(previous);
  }
}
