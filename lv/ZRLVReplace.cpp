// Replacing master-data references of the items below a start item: cost and
// hour types, award data per cost type, schedule tasks, recipes and previous
// values. Each walk goes from the last child to the first, so that lines it
// removes never disturb it; lines are removed through their service item.

#include <map>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVInternLevels.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRLVOzCopies.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStructure.h"

namespace {

// The map's value for the key; null when the map lacks it (or holds null).
template <class K, class V>
V* Mapped(const ZRSmallHash<K*, V*>* map, K* key) {
  if (!map || !key || !map->Find(key)) return nullptr;
  return map->GetAt(key);
}

// The service item that carries the line's tree removes the line with its
// subtree; false when the line hangs in no tree of a service item.
bool RemoveLine(ZRLVKostenAnsatzItem* line) {
  ZRLVLeistungsItem* owner = line->GetPosition();
  if (!owner) return false;
  owner->DeleteKostenansatzTree(line);
  return true;
}

// A position item's own cost tree, null for anything else.
ZRLVKostenAnsatzItem* RealTreeOfPosItem(ZRLVItem* item) {
  if (!item->IsLVItemPosItem()) return nullptr;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  return service ? service->GetRealKostenAnsatzTree() : nullptr;
}

// A root left without lines goes, and its item has no tree any more.
void DropEmptyTree(ZRLVItem* item) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  ZRLVKostenAnsatzItem* root = service ? service->GetRealKostenAnsatzTree() : nullptr;
  if (!root || root->ZRNode::GetNumChilds() > 0) return;
  service->DeleteKostenansatzTree(root);
  service->SetKostenAnsatzTree(nullptr);
}

void ReplaceTypes(ZRLVItem* item, const ZRLV::KostenartMap* map, int kind, int mode, int takeOver) {
  if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item)) {
    if (kind == 0) {
      ZRKostenart* old = line->GetKostenArt();
      if (ZRKostenart* repl = Mapped(map, old)) {
        line->SetKostenArt(repl, 0);
        if (takeOver) line->SetKostenWerte(old, mode);
      } else if (!line->IsLVItemKostenAnsatzRoot() && !line->GetRezept() && RemoveLine(line)) {
        return;
      }
    } else {
      line->SetBAS(dynamic_cast<ZRStundenart*>(Mapped(map, static_cast<ZRKostenart*>(line->GetBAS()))));
    }
  }
  if (ZRLVKostenAnsatzItem* root = RealTreeOfPosItem(item)) {
    ReplaceTypes(root, map, kind, mode, 1);
    DropEmptyTree(item);
  }
  for (int i = item->GetNumChilds() - 1; i >= 0; --i) {
    if (i >= item->GetNumChilds()) continue;
    if (ZRLVItem* child = ZRLVItem::FromNode(item->GetChildAt(i))) ReplaceTypes(child, map, kind, mode, 1);
  }
}

void ReplaceTasks(ZRLVItem* item, const ZRLV::TaskMap* map) {
  if (item->HasTsItemPtr()) {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(item)) {
      ZRTimeScheduleItem* task = service->GetTsItemPtr();
      if (map && map->Find(task)) {
        if (ZRTimeScheduleItem* repl = map->GetAt(task)) service->SetTsItemPtr(repl);
      } else {
        service->SetTsItemPtr(nullptr);
      }
    }
  }
  for (int i = item->GetNumChilds() - 1; i >= 0; --i)
    if (ZRLVItem* child = ZRLVItem::FromNode(item->GetChildAt(i))) ReplaceTasks(child, map);
}

// One line per recipe component with a cost type, among the siblings of the
// line: the component at position i of the recipe goes to the line's index + i
// (appended when that is past the end).
void ExpandRecipe(ZRLVKostenAnsatzItem* line, ZRRezept* recipe, ZRNode* parent) {
  const int at = parent->IndexOfChild(line);
  const ZRFormulaExtendedNumber menge = line->GetMenge();
  const std::vector<ZRRezeptKostenart>& components = recipe->GetRezeptKostenartenArray();
  for (std::size_t i = 0; i < components.size(); ++i) {
    ZRKostenart* kostenart = components[i].GetKostenart();
    if (!kostenart) continue;
    auto* added = new ZRLVKostenAnsatzItem;
    added->SetKostenArt(kostenart, 1);
    added->SetAnsatz(theCurrencyConversionManager.ConvertToKAW(components[i].GetKosten()), 0);
    added->SetMenge(menge, 1);
    const int index = at + static_cast<int>(i);
    if (at >= 0 && index < parent->GetNumChilds())
      parent->InsertChildAt(index, added);
    else
      parent->AddChild(added);
  }
}

void ReplaceRecipes(ZRLVItem* item, const ZRLV::RezeptMap* map, int expand) {
  if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(item)) {
    if (ZRRezept* recipe = line->GetRezept()) {
      if (ZRRezept* repl = Mapped(map, recipe)) {
        line->SetRezept(repl);
      } else {
        ZRNode* parent = line->ZRNode::GetParent();
        if (expand && parent)
          ExpandRecipe(line, recipe, parent);
        else
          line->SetRezept(nullptr);
        if (!line->IsLVItemKostenAnsatzRoot() && RemoveLine(line)) return;
      }
    }
  }
  if (ZRLVKostenAnsatzItem* root = RealTreeOfPosItem(item)) {
    ReplaceRecipes(root, map, expand);
    DropEmptyTree(item);
  }
  for (int i = item->GetNumChilds() - 1; i >= 0; --i) {
    if (i >= item->GetNumChilds()) continue;
    if (ZRLVItem* child = ZRLVItem::FromNode(item->GetChildAt(i))) ReplaceRecipes(child, map, expand);
  }
}

}  // namespace

void ZRLV::KostenStundenartenErsetzen(ZRLVItem* start, const KostenartMap* map, int kind, int costValueMode,
                                      int takeOver) {
  if (!start || !IsModifyAllowed(1)) return;
  ReplaceTypes(start, map, kind, costValueMode, takeOver);
}

void ZRLV::ReplaceKostenartenWerte(const KostenartMap* map) {
  if (!map || !IsModifyAllowed(1)) return;
  ZRLVKartenWerteDict* dict = GetKartenWerteDict();
  if (!dict) return;
  for (int i = 0; i < map->GetCount(); ++i) {
    ZRKostenart* old = map->GetKeyAt(i);
    ZRKostenart* repl = map->GetValueAt(i);
    if (!dict->Find(old)) continue;
    ZRLVKartDaten* record = dict->GetAt(old);
    if (record) record->SetKostenart(repl);
    dict->RemoveKey(old);
    dict->SetAt(repl, record);
  }
}

void ZRLV::VorgaengeErsetzen(ZRLVItem* start, const TaskMap* map) {
  if (!start || !IsModifyAllowed(1)) return;
  ReplaceTasks(start, map);
}

void ZRLV::VorgaengeAustauschen(ZRTimeSchedule* schedule) {
  if (!schedule || !IsModifyAllowed(1)) return;
  // The tasks of the schedule by key (its root left out; the later of two
  // tasks with one key wins).
  std::map<std::string, ZRTimeScheduleItem*> byKey;
  if (ZRTimeScheduleItem* root = schedule->GetRootItem()) {
    std::vector<ZRTimeScheduleItem*> stack;
    for (int i = root->GetNumChilds() - 1; i >= 0; --i) stack.push_back(root->GetChildAt(i));
    while (!stack.empty()) {
      ZRTimeScheduleItem* task = stack.back();
      stack.pop_back();
      if (!task) continue;
      byKey[task->GetKey()] = task;
      for (int i = task->GetNumChilds() - 1; i >= 0; --i) stack.push_back(task->GetChildAt(i));
    }
  }
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  std::vector<ZRNode*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(node);
    if (item && item->HasTsItemPtr()) {
      ZRTimeScheduleItem* current = item->GetTsItemPtr();
      auto found = current ? byKey.find(current->GetKey()) : byKey.end();
      item->SetTsItemPtr(found != byKey.end() ? found->second : nullptr);
    }
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

void ZRLV::RezepteErsetzen(ZRLVItem* start, const RezeptMap* map, int expand) {
  if (!start || !IsModifyAllowed(1)) return;
  ReplaceRecipes(start, map, expand);
}

void ZRLV::VorwerteErsetzen(ZRLVItem* start, VorwertMap* map, int materialise, int redirect, int pointerArg) {
  VorwertMap empty(8);
  VorwerteErsetzen(start, map ? *map : empty, materialise, redirect, pointerArg);
}

void ZRLV::VorwerteErsetzen(ZRLVItem* start, VorwertMap& map, int materialise, int redirect, int pointerArg) {
  if (!start || (!materialise && !redirect) || !IsModifyAllowed(1)) return;
  if (materialise) {
    // A copy that could not be numbered below its position would keep the
    // OZs of the previous-value LV, shared with the copies of other positions:
    // each is tried first, and one that cannot be numbered stops the whole.
    std::vector<ZRNode*> work{start};
    while (!work.empty()) {
      ZRNode* node = work.back();
      work.pop_back();
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) work.push_back(node->GetChildAt(i));
      auto* it = dynamic_cast<ZRLVItem*>(node);
      auto* item = it && it->IsLVItemPosItem() ? dynamic_cast<ZRLVLeistungsItem*>(it) : nullptr;
      ZRLVLeistungsItem* previous = item ? item->GetVorwert() : nullptr;
      if (!previous || item->GetNumChilds() != 0 || Mapped(&map, static_cast<ZRLVItem*>(previous))) continue;
      ZRLVItem* copy = nullptr;
      CopyVorwertItemTree(previous, copy, nullptr, ZRNumber(1), 1, nullptr, 0, nullptr, -1);
      if (!copy) continue;
      const ZRString problem = korvel::OzProblemBelow(*this, *item, *copy);
      copy->Delete();
      if (problem.empty()) continue;
      ZRUserMessage message;
      message.severity = 2;
      message.sender = "ZRLV";
      message.text = "The values of the previous value of \"" + item->GetOrdnungsZahl() +
                     "\" cannot be numbered below it (" + problem + "): no previous value was replaced.";
      DeliverUserMessage(message);
      return;
    }
  }
  ReplaceVorwerteBelow(start, map, materialise, redirect, pointerArg);
}

void ZRLV::ReplaceVorwerteBelow(ZRLVItem* start, VorwertMap& map, int materialise, int redirect, int pointerArg) {
  bool descend = true;
  auto* item = start->IsLVItemPosItem() ? dynamic_cast<ZRLVLeistungsItem*>(start) : nullptr;
  if (item) {
    ZRLVLeistungsItem* previous = item->GetVorwert();
    ZRLVItem* mapped = Mapped(&map, static_cast<ZRLVItem*>(previous));
    const bool childless = item->GetNumChilds() == 0;
    if (materialise && previous && !mapped && childless) {
      ZRLVItem* copy = nullptr;
      CopyVorwertItemTree(previous, copy, nullptr, ZRNumber(1), 1, nullptr, 0, nullptr, -1);
      if (copy) {
        if (copy->GetNumChilds() > 0) {
          std::vector<ZRLVItem*> moved;
          while (copy->GetNumChilds() > 0) {
            auto* child = ZRLVItem::FromNode(copy->GetChildAt(0));
            copy->RemoveChildAt(0, 0);
            if (!child) continue;
            // Detached first: the tree takes only a child that has no parent.
            child->ZRNode::SetParent(nullptr);
            if (AddChild(item, child))
              moved.push_back(child);
            else
              child->Delete();
          }
          // Numbered below their new parent, once they are there: the
          // structure first gets the internal levels they need.
          ZRLVItemTree* tree = GetLVItemTree();
          if (ZRStructure* structure = GetOZStruktPtr(); tree && structure) {
            korvel::AppendMissingInternLevels(*tree, item, *structure);
            for (ZRLVItem* child : moved)
              if (auto* leist = dynamic_cast<ZRLVLeistungsItem*>(child)) RenumOZItemWithChildren(leist, 1);
          }
          descend = false;
        } else if (auto* copied = dynamic_cast<ZRLVLeistungsItem*>(copy)) {
          if (ZRLVKostenAnsatzItem* tree = copied->ReleaseKostenAnsatzTree()) {
            if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(tree)) root->SetPosition(item);
            item->SetKostenAnsatzTree(tree);
          }
        }
        copy->Delete();
      }
      if (redirect) {
        item->SetVorwert(nullptr, 0, nullptr, true);
        // An item whose kind keeps no assignment of its own loses the pointer.
        if (item->GetVorwert() == previous) item->SetVorwertPtr(nullptr, 0);
      }
    } else if (redirect == 1 && previous && mapped && childless) {
      item->SetVorwertPtr(dynamic_cast<ZRLVLeistungsItem*>(mapped), pointerArg);
    }
  }
  if (!descend) return;
  for (int i = 0; i < start->GetNumChilds(); ++i)
    if (ZRLVItem* child = ZRLVItem::FromNode(start->GetChildAt(i)))
      ReplaceVorwerteBelow(child, map, materialise, redirect, pointerArg);
}
