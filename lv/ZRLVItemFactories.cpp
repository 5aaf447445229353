// The LV's item factories and its facade over the item tree: the structural
// edits of the application go through these, so that every new item gets its
// status list and every deletion notifies.

#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace {

// A copy made for this LV of an item of another LV carries its texts in this
// LV's text format.
template <class T>
T* ForThisLV(T* copy, ZRLVLeistungsItem* source, ZRLV* lv) {
  if (!copy || !source) return copy;
  ZRLV* sourceLv = source->GetLv(0);
  if (sourceLv && sourceLv != lv) {
    copy->SetKurzText(copy->ConvertKurzText(source->GetKurzText(), lv));
    ZRString longText;
    source->GetLangTextUncompressed(longText);
    if (!longText.empty()) copy->SetLangTextAsUncompressed(copy->ConvertLangText(longText, lv));
  }
  return copy;
}

}  // namespace

ZRLVPosition* ZRLV::CreatePosition(ZRLVLeistungsItem* source) {
  if (!source) return new ZRLVPosition;
  auto* position = dynamic_cast<ZRLVPosition*>(source);
  return position ? ForThisLV(new ZRLVPosition(*position), source, this) : nullptr;
}

ZRLVGroup* ZRLV::CreateGroup(ZRLVLeistungsItem* source) {
  if (!source) return new ZRLVGroup;
  auto* group = dynamic_cast<ZRLVGroup*>(source);
  return group ? ForThisLV(new ZRLVGroup(*group), source, this) : nullptr;
}

ZRLVTextPosition* ZRLV::CreateTextPosition(ZRLVLeistungsItem* source) {
  if (!source) return new ZRLVTextPosition;
  auto* text = dynamic_cast<ZRLVTextPosition*>(source);
  return text ? ForThisLV(new ZRLVTextPosition(*text), source, this) : nullptr;
}

ZRLVInternPosition* ZRLV::CreateInternPosition(ZRLVLeistungsItem* source) {
  if (!source) return new ZRLVInternPosition;
  if (auto* intern = dynamic_cast<ZRLVInternPosition*>(source))
    return ForThisLV(new ZRLVInternPosition(*intern), source, this);
  if (source->IsLVItemPosition()) return ForThisLV(new ZRLVInternPosition(*source), source, this);
  return nullptr;
}

int ZRLV::InsertSiblingAfter(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) ThrowLVException("InsertSiblingAfter", "fehlender LV Tree");
  if (!tree->InsertSiblingAfter(reference, item, true)) return 0;
  item->InitializeStatus();
  return 1;
}

int ZRLV::AddChild(ZRLVItem* parent, ZRLVItem* child) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) ThrowLVException("AddChild", "fehlender LV Tree");
  if (!tree->AddChild(parent, child)) return 0;
  if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(child)) service->InitializeStatus();
  return 1;
}

int ZRLV::InsertChildAt(int index, ZRLVItem* parent, ZRLVItem* child) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) ThrowLVException("InsertChildAt", "fehlender LV Tree");
  if (!tree->InsertChildAt(index, parent, child)) return 0;
  if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(child)) service->InitializeStatus();
  return 1;
}

int ZRLV::DeleteItemWithChildren(ZRLVItem* item) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) ThrowLVException("DeleteItemWithChildren", "fehlender LV Tree");
  tree->DeleteItemWithChildren(item, true);
  return 1;
}

void ZRLV::GetGLDSYSArray(ZRPtrArray<ZRGLD*>& array) {
  if (!m_aggr) return;
  std::vector<ZRGLD*> systems;
  m_aggr->m_GLDAggr.GetAll(systems);
  for (ZRGLD* gld : systems) array.Add(gld);
}

ZRStructure* ZRLV::GetOZStruktPtr() { return GetLVGrunddaten()->GetOZStruktPtr(); }

// ---- conversions and level changes: the tree's operations without check ----------------------

namespace {
ZRLVItemTree& TreeOf(ZRLV& lv, const char* operation) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  if (!tree) lv.ThrowLVException(operation, "fehlender LV Tree");
  return *tree;
}
}  // namespace

ZRLVGroup* ZRLV::PositionToGroup(ZRLVPosition* position, int level) {
  return TreeOf(*this, "PositionToGroup").PositionToGroup(position, level, 0);
}
ZRLVPosition* ZRLV::GroupToPosition(ZRLVGroup* group) {
  return TreeOf(*this, "GroupToPosition").GroupToPosition(group, 0);
}
ZRLVPosition* ZRLV::InternPositionToPosition(ZRLVInternPosition* intern) {
  return TreeOf(*this, "InternPositionToPosition").InternPositionToPosition(intern, 0);
}
ZRLVInternPosition* ZRLV::PositionToInternPosition(ZRLVPosition* position) {
  ZRLVItemTree& tree = TreeOf(*this, "PositionToInternPosition");
  // The moves of the conversion keep the breakdown assignments of what they move.
  const unsigned char saved = GetDoNotDeleteGLDPosItems();
  SetDoNotDeleteGLDPosItems(1);
  korvel::ScopeExit restore([this, saved] { SetDoNotDeleteGLDPosItems(saved); });
  return tree.PositionToInternPosition(position, 0);
}
ZRLVGroup* ZRLV::InternPositionToGroup(ZRLVInternPosition* intern, int level) {
  return TreeOf(*this, "InternPositionToGroup").InternPositionToGroup(intern, level, 0);
}
ZRLVTextPosition* ZRLV::ItemToTextPos(ZRLVLeistungsItem* item) {
  return TreeOf(*this, "ItemToTextPos").ItemToTextPos(item);
}
ZRLVPosition* ZRLV::TextItemToPosition(ZRLVTextPosition* text) {
  return TreeOf(*this, "TextItemToPosition").TextItemToPosition(text);
}
ZRLVGroup* ZRLV::TextItemToGroup(ZRLVTextPosition* text) {
  return TreeOf(*this, "TextItemToGroup").TextItemToGroup(text);
}
ZRLVInternPosition* ZRLV::TextItemToInternPosition(ZRLVTextPosition* text) {
  return TreeOf(*this, "TextItemToInternPosition").TextItemToInternPosition(text);
}
int ZRLV::ChangeLevel(ZRLVLeistungsItem* item, int level) {
  return TreeOf(*this, "ChangeLevel").ChangeLevel(item, level, 0);
}
