#include "breakdown/ZRLVGLDMerge.h"

#include <algorithm>
#include <utility>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"

ZRLVGLDMerge::ZRLVGLDMerge(ZRGLD* gld, ZRLV* lv, const ZRPtrArray<ZRLV*>& lvs) : m_lv(lv), m_gld(gld) {
  for (int i = 0; i < lvs.GetSize(); ++i) m_lvs.Add(lvs.GetAt(i));
}

ZRLVGLDMerge::ZRLVGLDMerge(ZRLVGLDMerge&& other) noexcept
    : m_lv(other.m_lv),
      m_lvCopy(std::exchange(other.m_lvCopy, nullptr)),
      m_formerParents(std::move(other.m_formerParents)),
      m_groupDict(std::move(other.m_groupDict)),
      m_gld(other.m_gld),
      m_activated(other.m_activated),
      m_merged(other.m_merged),
      m_mergeResult(other.m_mergeResult) {
  for (int i = 0; i < other.m_lvs.GetSize(); ++i) m_lvs.Add(other.m_lvs.GetAt(i));
  other.m_formerParents.clear();
  other.m_groupDict.clear();
}

ZRLVGLDMerge::~ZRLVGLDMerge() {
  if (!m_lvCopy) return;
  if (ZRGLDItem* root = GetRoot()) Restore(root);
  if (m_lvCopy->GetActiveGLDPtr()) m_lvCopy->SetActiveGLD(nullptr, 1);
  m_lvCopy->Delete();
  m_lvCopy = nullptr;
}

ZRGLD* ZRLVGLDMerge::GetGldCopy(ZRLV* lv, ZRGLD* gld) {
  if (!lv || !gld) return nullptr;
  ZRPtrArray<ZRGLD*> systems;
  lv->GetGLDSYSArray(systems);
  for (int i = 0; i < systems.GetSize(); ++i)
    if (ZRGLD* own = systems.GetAt(i); own && own->GetSourceBO() == gld) return own;
  // An LV that holds the common GLD itself, not a copy of it, has its
  // position leaves there: they take part like those of a copy.
  for (int i = 0; i < systems.GetSize(); ++i)
    if (systems.GetAt(i) == gld) return gld;
  return nullptr;
}

ZRGLDItem* ZRLVGLDMerge::GetRoot() {
  ZRGLD* copy = GetGldCopy(m_lvCopy, m_gld);
  return copy ? copy->GetRoot() : nullptr;
}

ZRGLDTree* ZRLVGLDMerge::GetTree() {
  ZRGLD* copy = GetGldCopy(m_lvCopy, m_gld);
  return copy ? copy->GetTree() : nullptr;
}

void ZRLVGLDMerge::Activate(int noRefresh) {
  if (!m_lvCopy || !m_gld) return;
  m_lvCopy->SetActiveGLD(m_gld, noRefresh);
  m_activated = m_lvCopy->GetActiveGLDPtr() != nullptr;
}

void ZRLVGLDMerge::SetAktiveGLD(ZRGLD* /*gld*/) { Activate(1); }

void ZRLVGLDMerge::SetActiveGLDSys() { Activate(0); }

void ZRLVGLDMerge::GenerateLVCopy() {
  if (m_lvCopy || !m_lv || !m_gld) return;
  const ZRRuntimeClass* rc = m_lv->GetRuntimeClass();
  ZRModelObject* made = rc ? rc->CreateObject() : nullptr;
  auto* copy = dynamic_cast<ZRLV*>(made);
  if (!copy) {
    delete made;
    return;
  }
  copy->IncrRefCounter();
  m_lvCopy = copy;
  copy->SetDbIdx(m_lv->GetDbIdx());
  if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(m_lv->GetDbIdx())) db->GetNewObjectId(copy);
  copy->CopyGrunddaten(m_lv->GetLVGrunddaten(), nullptr);
  copy->SetName(m_lv->GetName());
  // The LV receives its own copy of the common GLD, whose groups follow the
  // common one's (a copy takes its source's groups on demand).
  copy->AddReference(m_gld);
  if (ZRGLD* own = GetGldCopy(copy, m_gld))
    if (ZRGLDTree* tree = own->GetTree()) {
      tree->UpdateKeyDictionary();
      tree->UpdateCopiedTree();
      tree->UpdateKeyDictionary();
    }
}

void ZRLVGLDMerge::GenerateGldDict(ZRHierBOItem* item) {
  if (!item) return;
  // Groups only, iteratively: a deep tree cannot exhaust the stack.
  std::vector<ZRHierBOItem*> work{item};
  while (!work.empty()) {
    ZRHierBOItem* node = work.back();
    work.pop_back();
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(node)) {
      const ZRString key = group->GetKey();
      if (!key.IsEmpty()) m_groupDict.emplace(key, group);
    }
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (auto* child = dynamic_cast<ZRGLDGroupItem*>(node->GetChildAt(i))) work.push_back(child);
  }
}

int ZRLVGLDMerge::Merge() {
  if (m_merged) return m_mergeResult;
  m_merged = true;
  GenerateLVCopy();
  ZRGLDItem* target = GetRoot();
  if (!target) return 0;
  GenerateGldDict(target);
  ZRGLD* targetGld = GetGldCopy(m_lvCopy, m_gld);
  for (int i = 0; i < m_lvs.GetSize(); ++i) {
    ZRGLD* copy = GetGldCopy(m_lvs.GetAt(i), m_gld);
    if (!copy || copy == targetGld) continue;
    if (ZRGLDItem* root = copy->GetRoot()) MergeTree(root);
  }
  m_mergeResult = 1;
  return 1;
}

int ZRLVGLDMerge::MergeLVs() {
  const int result = Merge();
  if (result) SetActiveGLDSys();
  return result;
}

void ZRLVGLDMerge::MergeTree(ZRGLDItem* item) {
  if (!item) return;
  ZRGLDItem* parent = item->GetGLDParent();
  if (!item->IsGLDGroupItem() && parent && !m_formerParents.count(item)) {
    auto* parentGroup = dynamic_cast<ZRGLDGroupItem*>(parent);
    auto found = parentGroup ? m_groupDict.find(parentGroup->GetKey()) : m_groupDict.end();
    if (found != m_groupDict.end()) {
      ZRGLDGroupItem* group = found->second;
      int at = group->GetNumChilds();
      for (int i = 0; i < group->GetNumChilds(); ++i)
        if (ZRGLDItem::FromNode(group->ZRNode::GetChildAt(i)) &&
            ZRGLDItem::FromNode(group->ZRNode::GetChildAt(i))->IsGLDGroupItem()) {
          at = i;
          break;
        }
      const int index = parent->ZRNode::IndexOfChild(item);
      // Moved with its hold; the target tree does not take it into its GLD.
      if (group->InsertChildNodeAt(at, item)) m_formerParents.emplace(item, FormerPlace{parent, index});
    }
  }
  // The children as they stand now: a moved child leaves this node's list.
  std::vector<ZRGLDItem*> children;
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (ZRGLDItem* child = ZRGLDItem::FromNode(item->ZRNode::GetChildAt(i))) children.push_back(child);
  for (ZRGLDItem* child : children) MergeTree(child);
}

int ZRLVGLDMerge::Restore(ZRGLDItem* item) {
  if (!item) return 0;
  if (item->IsGLDPosItem()) return 1;
  if (item->GetNumChilds() == 0) return 0;
  std::vector<int> taken;
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (Restore(ZRGLDItem::FromNode(item->ZRNode::GetChildAt(i)))) taken.push_back(i);

  // Moved leaves go back in ascending former place per parent, so each lands
  // where it stood among siblings that never moved.
  std::vector<std::pair<ZRGLDItem*, FormerPlace>> back;
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    ZRGLDItem* child = ZRGLDItem::FromNode(item->ZRNode::GetChildAt(*it));
    if (!child) continue;
    if (m_activated) child->CreateAggregation(0, nullptr);
    auto former = m_formerParents.find(child);
    if (former == m_formerParents.end()) {
      // A leaf of the target's own: it leaves the tree (its GLD keeps it).
      item->RemoveChildAt(*it, 2);
      continue;
    }
    back.emplace_back(child, former->second);
    m_formerParents.erase(former);
  }
  std::sort(back.begin(), back.end(), [](const auto& a, const auto& b) {
    return a.second.parent != b.second.parent ? a.second.parent < b.second.parent : a.second.index < b.second.index;
  });
  for (auto& [child, place] : back) {
    const int at = std::min(std::max(place.index, 0), place.parent->GetNumChilds());
    place.parent->InsertChildNodeAt(at, child);  // leaves the target group with its hold
    // A leaf of an active GLD is paired with its own LV again.
    if (m_activated)
      if (ZRGLD* own = child->GetGLD(); own && own->IsActive() && own->GetLV()) child->CreateAggregation(1, own->GetLV());
  }
  return 0;
}
