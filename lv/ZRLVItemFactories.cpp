// The LV's item factories and its facade over the item tree: the structural
// edits of the application go through these, so that every new item gets its
// status list and every deletion notifies.

#include <algorithm>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace {

// A copy made for this LV of an item of another LV carries its texts in this
// LV's text format.
template <class T>
T* ForThisLV(T* copy, ZRLVLeistungsItem* source, ZRLV* lv) {
  // A null copy, which CreatePosition passes for a source of an unsuitable type, goes straight
  // back to the caller.
  if (!copy || !source) return copy;
  ZRLV* sourceLv = source->GetLv(0);
  // Texts are converted only if the source has an LV and it is a different one. A source without
  // LV keeps its texts as the copy constructor left them.
  if (sourceLv && sourceLv != lv) {
    copy->SetKurzText(copy->ConvertKurzText(source->GetKurzText(), lv));
    ZRString longText;
    source->GetLangTextUncompressed(longText);
    // An empty long text is not set, so the copy then keeps what its constructor gave it.
    if (!longText.empty()) copy->SetLangTextAsUncompressed(copy->ConvertLangText(longText, lv));
  }
  return copy;
}

}  // namespace

// Without a source this makes a new position, and in an order LV also sets its reporting flag.
// With a source it copies and leaves the reporting option alone; a source that is neither an
// intern position nor a position gives null.
ZRLVPosition* ZRLV::CreatePosition(ZRLVLeistungsItem* source) {
  if (!source) {
    auto* position = new ZRLVPosition;
    if (IsAuftragsLV()) ApplyReportingOption(*position);
    return position;
  }
  ZRLVPosition* copy = nullptr;
  if (auto* intern = dynamic_cast<ZRLVInternPosition*>(source))
    copy = new ZRLVPosition(*intern);
  else if (auto* position = dynamic_cast<ZRLVPosition*>(source))
    copy = new ZRLVPosition(*position);
  return ForThisLV(copy, source, this);
}

void ZRLV::ApplyReportingOption(ZRLVPosition& position) {
  ZRString option;
  // Without an option manager the text stays empty, which ApplyReportingCode treats like code 0,
  // so flag 17 becomes '1'.
  if (theOptMgrPtr) theOptMgrPtr->GetOption(21320, option, GetCategory());
  // Passing 0 as the last argument leaves flag 17 unchanged when the code starts with anything but
  // 0, 1 or 2.
  ApplyReportingCode(position, option, 0);
}

void ZRLV::ApplyReportingCode(ZRLVPosition& position, const ZRString& code, char other) {
  // Answers -1 for a place past the end or a character that is not a digit, so short or malformed
  // codes need no check of their own.
  auto digit = [&code](std::size_t i) {
    return i < code.size() && code[i] >= '0' && code[i] <= '9' ? code[i] - '0' : -1;
  };
  // An empty code counts as 0, while a code starting with a letter gives -1 and reaches the
  // default branch.
  switch (code.empty() ? 0 : digit(0)) {
    case 0: position.SetFlag(17, '1'); break;
    case 1: position.SetFlag(17, '0'); break;
    case 2:
      position.SetFlag(17, 'X');
      // The second digit is the level: "25" gives level 5. For "2" alone digit(1) is -1, which max
      // raises to level 0.
      position.SetLMILevel(std::max(digit(1), 0));
      break;
    default:
      if (other) position.SetFlag(17, other);
      break;
  }
}

ZRLVGroup* ZRLV::CreateGroup(ZRLVLeistungsItem* source) {
  if (!source) return new ZRLVGroup;
  auto* group = dynamic_cast<ZRLVGroup*>(source);
  // A source of another type is refused with null rather than converted; PositionToGroup and its
  // siblings do conversions.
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
  // The cast only tests the type. The constructor receives the source as a general service item,
  // unlike the intern copy above, which goes through the copy constructor.
  if (dynamic_cast<ZRLVPosition*>(source)) return ForThisLV(new ZRLVInternPosition(*source), source, this);
  return nullptr;
}

// ---- the tree facade ----------------------------------------------------------------------
// Every edit asks for the loaded tree (it never loads one) and for the right to
// change the LV; a refusal changes nothing.

ZRLVItemTree& ZRLV::LoadedTreeFor(const char* operation) {
  // ThrowLVException must not return, because the next line dereferences the tree.
  if (!m_lvItemTree) ThrowLVException(operation, "fehlender LV Tree");
  return *m_lvItemTree;
}

int ZRLV::InsertSiblingBefore(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item) {
  ZRLVItemTree& tree = LoadedTreeFor("InsertSiblingBefore");
  // The order matters: the right to change is asked before the tree is touched, and the status is
  // initialized only once the item has been inserted. After a refusal the item's status is
  // untouched.
  if (!IsModifyAllowed(1) || !tree.InsertSiblingBefore(reference, item)) return 0;
  item->InitializeStatus();
  return 1;
}

int ZRLV::InsertSiblingAfter(ZRLVLeistungsItem* reference, ZRLVLeistungsItem* item) {
  ZRLVItemTree& tree = LoadedTreeFor("InsertSiblingAfter");
  if (!IsModifyAllowed(1) || !tree.InsertSiblingAfter(reference, item, true)) return 0;
  item->InitializeStatus();
  return 1;
}

int ZRLV::AddChild(ZRLVItem* parent, ZRLVItem* child) {
  ZRLVItemTree& tree = LoadedTreeFor("AddChild");
  if (!IsModifyAllowed(1) || !tree.AddChild(parent, child)) return 0;
  // The child may be an item that is no service item; it is added all the same, but has no status
  // to initialize.
  if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(child)) service->InitializeStatus();
  return 1;
}

int ZRLV::InsertChildAt(int index, ZRLVItem* parent, ZRLVItem* child) {
  ZRLVItemTree& tree = LoadedTreeFor("InsertChildAt");
  if (!IsModifyAllowed(1) || !tree.InsertChildAt(index, parent, child)) return 0;
  if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(child)) service->InitializeStatus();
  return 1;
}

int ZRLV::DeleteItemWithChildren(ZRLVItem* item) {
  if (!IsModifyAllowed(1)) return 0;
  // The result reports the permission, not the deletion: it is 1 even if GetLVItemTree answers
  // null and nothing was deleted.
  if (ZRLVItemTree* tree = GetLVItemTree()) tree->DeleteItemWithChildren(item, true);
  return 1;
}

void ZRLV::GetGLDSYSArray(ZRPtrArray<ZRGLD*>& array) {
  // Without aggregates the array is left exactly as it came, unsorted too.
  if (!m_aggr) return;
  std::vector<ZRGLD*> systems;
  m_aggr->m_GLDAggr.GetAll(systems);
  // The systems are appended to what the caller's array already holds, and the sort below covers
  // both. An array holding C that receives B and A ends as A, B, C.
  for (ZRGLD* gld : systems) array.Add(gld);
  // By name, case-sensitive; GLDs of one name keep their order.
  std::vector<ZRGLD*> sorted;
  for (int i = 0; i < array.GetSize(); ++i) sorted.push_back(array.GetAt(i));
  // The comparison dereferences both entries, so the caller's array must not contain null.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](ZRGLD* a, ZRGLD* b) { return a->GetName().Compare(b->GetName().c_str()) < 0; });
  for (int i = 0; i < array.GetSize(); ++i) array.SetAt(i, sorted[static_cast<std::size_t>(i)]);
}

ZRStructure* ZRLV::GetOZStruktPtr() { return GetLVGrunddaten()->GetOZStruktPtr(); }

// ---- conversions and level changes: the tree's operations in performing mode ----------------

ZRLVGroup* ZRLV::PositionToGroup(ZRLVPosition* position, int level) {
  ZRLVItemTree& tree = LoadedTreeFor("PositionToGroup");
  // The tree is looked up before the permission is asked, so a missing tree raises the exception
  // even for an LV that may not be changed. The other conversions below keep this order.
  return IsModifyAllowed(1) ? tree.PositionToGroup(position, level, 0) : nullptr;
}
ZRLVPosition* ZRLV::GroupToPosition(ZRLVGroup* group) {
  ZRLVItemTree& tree = LoadedTreeFor("GroupToPosition");
  return IsModifyAllowed(1) ? tree.GroupToPosition(group, 0) : nullptr;
}
ZRLVPosition* ZRLV::InternPositionToPosition(ZRLVInternPosition* intern) {
  ZRLVItemTree& tree = LoadedTreeFor("InternPositionToPosition");
  return IsModifyAllowed(1) ? tree.InternPositionToPosition(intern, 0) : nullptr;
}
ZRLVInternPosition* ZRLV::PositionToInternPosition(ZRLVPosition* position) {
  ZRLVItemTree& tree = LoadedTreeFor("PositionToInternPosition");
  // Asked before the flag below is switched, so a refusal leaves the LV's setting alone.
  if (!IsModifyAllowed(1)) return nullptr;
  // The moves of the conversion keep the breakdown assignments of what they move.
  const unsigned char saved = GetDoNotDeleteGLDPosItems();
  SetDoNotDeleteGLDPosItems(1);
  // Puts back the saved value instead of 0, so a caller that had already set the flag keeps it.
  // The guard runs after the conversion in the return statement has finished, and also when that
  // throws.
  korvel::ScopeExit restore([this, saved] { SetDoNotDeleteGLDPosItems(saved); });
  return tree.PositionToInternPosition(position, 0);
}
ZRLVGroup* ZRLV::InternPositionToGroup(ZRLVInternPosition* intern, int level) {
  ZRLVItemTree& tree = LoadedTreeFor("InternPositionToGroup");
  return IsModifyAllowed(1) ? tree.InternPositionToGroup(intern, level, 0) : nullptr;
}
ZRLVTextPosition* ZRLV::ItemToTextPos(ZRLVLeistungsItem* item) {
  ZRLVItemTree& tree = LoadedTreeFor("ItemToTextPos");
  return IsModifyAllowed(1) ? tree.ItemToTextPos(item) : nullptr;
}
ZRLVPosition* ZRLV::TextItemToPosition(ZRLVTextPosition* text) {
  ZRLVItemTree& tree = LoadedTreeFor("TextItemToPosition");
  return IsModifyAllowed(1) ? tree.TextItemToPosition(text) : nullptr;
}
ZRLVGroup* ZRLV::TextItemToGroup(ZRLVTextPosition* text) {
  ZRLVItemTree& tree = LoadedTreeFor("TextItemToGroup");
  return IsModifyAllowed(1) ? tree.TextItemToGroup(text) : nullptr;
}
ZRLVInternPosition* ZRLV::TextItemToInternPosition(ZRLVTextPosition* text) {
  ZRLVItemTree& tree = LoadedTreeFor("TextItemToInternPosition");
  return IsModifyAllowed(1) ? tree.TextItemToInternPosition(text) : nullptr;
}
int ZRLV::ChangeLevel(ZRLVLeistungsItem* item, int level) {
  // Unlike the conversions above, a missing tree is answered with 0 here and raises no exception.
  if (!m_lvItemTree || !IsModifyAllowed(1)) return 0;
  return m_lvItemTree->ChangeLevel(item, level, 0);
}
