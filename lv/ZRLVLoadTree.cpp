// Building the LV's item tree from the flat rows of its item aggregate.

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRScopeExit.h"
#include "positions/ZRLVRoot.h"

void ZRLV::GrantTreeHold(ZRLVItem* item) {
  if (m_aggr->m_treeHeld.insert(item).second) item->IncrRefCounter();
}

int ZRLV::LoadLVTree(bool calculate) {
  if (m_lvItemTree) return 0;
  GetLVCalculations();

  // Calculation waits until the tree stands.
  const int calculationAllowed = m_calculationAllowed;
  m_calculationAllowed = 0;
  korvel::ScopeExit restore([this, calculationAllowed] { m_calculationAllowed = calculationAllowed; });

  std::vector<ZRLVLeistungsItem*> items;
  m_aggr->m_lvLeistItemAggr.Description();
  m_aggr->m_lvLeistItemAggr.GetAll(items);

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
  if (auto* lvRoot = dynamic_cast<ZRLVRoot*>(root)) lvRoot->SetLv(this);

  // Children per parent, in load order; then by stored child number. The
  // stable sort keeps equal numbers in load order (the order of their ids,
  // that is of their creation) and places every item in O(n log n).
  std::unordered_map<const ZRLVItem*, std::vector<ZRLVLeistungsItem*>> children;
  children.reserve(items.size());
  for (ZRLVLeistungsItem* item : items) {
    if (item == root) continue;
    ZRLVItem* parent = item->GetParentRef();
    if (parent) children[parent].push_back(item);
  }
  for (auto& [parent, list] : children)
    std::stable_sort(list.begin(), list.end(), [](const ZRLVLeistungsItem* a, const ZRLVLeistungsItem* b) {
      return a->GetChildNum() < b->GetChildNum();
    });

  auto* tree = new ZRLVItemTree(this);
  tree->SetRoot(root);
  m_lvItemTree = tree;
  m_aggr->m_treeHeld.clear();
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
  tree->CountItems();
  restore.Dismiss();
  m_calculationAllowed = calculationAllowed;

  if (calculate && !(GetState() & ZRP_NOPREPARE)) MustRecalc(this, 5701, nullptr);
  return 1;
}
