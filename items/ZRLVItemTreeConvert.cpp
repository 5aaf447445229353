// Kind conversions and level changes of the item tree. A conversion makes the
// new item through the LV's factory, takes over the texts (and for some kinds
// quantities, unit and cost estimate), moves what the tree's rules require and
// deletes the old item. Every check runs before anything changes, so a refused
// conversion leaves the tree and its counts as they were and fires nothing.
//
// Items that move stay in the tree, so they keep their place in the counts:
// the new item is put into the tree first and the items are moved under it.

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace raw = korvel::rawtree;

namespace {

constexpr long kParamMoved = 7618;
constexpr long kParamMovedIn = 7617;
constexpr unsigned kActionLevelDown = 4931;

// A new item not yet in the tree: deleted unless handed on.
template <class T>
using NewItem = std::unique_ptr<T>;

void TakeTexts(ZRLVLeistungsItem* from, ZRLVLeistungsItem* to) {
  to->SetKurzText(from->GetKurzText());
  to->SetLangTextAsCompressed(from->GetLangTextCompressed());
  to->SetInfoTextAsCompressed(from->GetInfoTextCompressed());
}

bool HasReferencedVorwert(ZRLVLeistungsItem* item) { return item->GetVorwert() && item->IsVorwertReferenced(); }

bool HasChildOf(ZRNode* node, int (ZRLVItem::*predicate)() const, const ZRNode* except = nullptr) {
  for (int i = 0; i < raw::NumChilds(node); ++i) {
    ZRLVItem* child = raw::ItemChildAt(node, i);
    if (child && child != except && (child->*predicate)()) return true;
  }
  return false;
}

// The following siblings of an item, in order.
std::vector<ZRLVItem*> FollowingSiblings(ZRLVItem* item) {
  std::vector<ZRLVItem*> out;
  ZRNode* parent = raw::Parent(item);
  if (!parent) return out;
  for (int i = raw::IndexOf(item) + 1; i < raw::NumChilds(parent); ++i)
    if (ZRLVItem* s = raw::ItemChildAt(parent, i)) out.push_back(s);
  return out;
}

// The path items from the item up to the child of the ancestor (the item
// first); empty when the ancestor does not stand above the item.
std::vector<ZRLVItem*> PathBelow(ZRLVItem* item, const ZRNode* ancestor) {
  std::vector<ZRLVItem*> path;
  if (!ancestor || !raw::IsBelow(item, ancestor)) return path;
  for (ZRNode* node = item; node && node != ancestor; node = raw::Parent(node))
    if (ZRLVItem* it = ZRLVItem::FromNode(node)) path.push_back(it);
  return path;
}

// Moves an item (with its subtree) to the end of the new parent's children.
void MoveUnder(ZRLVItem* newParent, ZRLVItem* item) {
  if (ZRNode* old = raw::Parent(item)) {
    const int index = old->ZRNode::IndexOfChild(item);
    if (index >= 0) old->ZRNode::RemoveChildAt(index, 0);
  }
  item->ZRNode::SetParent(nullptr);
  newParent->ZRNode::AddChild(item);
  item->SetParentRef(newParent);
}

// Takes the item out of its parent's children (not deleted).
void Detach(ZRLVItem* item) {
  if (ZRNode* old = raw::Parent(item)) {
    const int index = old->ZRNode::IndexOfChild(item);
    if (index >= 0) old->ZRNode::RemoveChildAt(index, 0);
  }
  item->ZRNode::SetParent(nullptr);
}

void MoveKostenAnsatzTree(ZRLVLeistungsItem* from, ZRLVLeistungsItem* to) {
  ZRLVKostenAnsatzItem* tree = from->ReleaseKostenAnsatzTree();
  if (!tree) return;
  to->SetKostenAnsatzTree(tree);
  if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(tree)) root->SetPosition(to);
}

void MoveBauarten(ZRLVLeistungsItem* from, ZRLVLeistungsItem* to) {
  while (from->GetNumBauarten() > 0) {
    ZRPMSItem* kind = from->GetBauart(0);
    to->InsertBauart(to->GetNumBauarten(), kind);
    from->RemoveBauart(0);
  }
}

}  // namespace

// ---- helpers of the tree -----------------------------------------------------------------------

namespace {

// What each conversion needs of the tree's LV.
struct LvView {
  ZRLV* lv;
  bool nu() const { return lv && lv->IsNachUnternehmerLV(); }
  bool allowed() const { return !lv || lv->IsModifyAllowed(); }
  void fire(unsigned id, long parameter, void* data) const { theActionPool.ExecuteActionsFor(lv, id, parameter, data); }
  // A removal notice that leaves the breakdown assignments of the item alone.
  void fireGuarded(long parameter, void* data) const {
    if (nu()) return;
    if (!lv) {
      fire(ACTION_ITEM_REMOVED, parameter, data);
      return;
    }
    const unsigned char saved = lv->GetDoNotDeleteGLDPosItems();
    lv->SetDoNotDeleteGLDPosItems(1);
    korvel::ScopeExit restore([this, saved] { lv->SetDoNotDeleteGLDPosItems(saved); });
    fire(ACTION_ITEM_REMOVED, parameter, data);
  }
  void modified() const {
    if (lv) lv->SetModified(1);
  }
  ZRLVGroup* newGroup() const { return lv ? lv->CreateGroup(nullptr) : new ZRLVGroup; }
  ZRLVPosition* newPosition() const { return lv ? lv->CreatePosition(nullptr) : new ZRLVPosition; }
  ZRLVTextPosition* newText() const { return lv ? lv->CreateTextPosition(nullptr) : new ZRLVTextPosition; }
  ZRLVInternPosition* newIntern() const { return lv ? lv->CreateInternPosition(nullptr) : new ZRLVInternPosition; }
};

}  // namespace

// ---- insertion of a converted item ---------------------------------------------------------------

void ZRLVItemTree::InsertConverted(ZRLVItem* item, ZRLVLeistungsItem* after, ZRLVItem* parent,
                                   const std::vector<ZRLVItem*>& moved, bool notify) {
  m_countedAlready = &moved;
  korvel::ScopeExit reset([this] { m_countedAlready = nullptr; });
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (after) {
    if (service && InsertSiblingAfter(after, service, notify)) return;
    // The reference was checked to stand in the tree: only a fault gets
    // here. The item keeps what moved under it, at the end of the
    // reference's parent.
    parent = ZRLVItem::FromNode(raw::Parent(after));
  }
  if (!parent) ThrowLVTreeException("InsertConverted", "fehlerhafte Parameter");
  AddChild(parent, item);
  if (notify) theActionPool.ExecuteActionsFor(m_lv, ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED, item);
}

// ---- position to group ------------------------------------------------------------------------------

ZRLVGroup* ZRLVItemTree::PositionToGroup(ZRLVPosition* position, int level, int check) {
  const LvView lv{m_lv};
  if (!position || !lv.allowed()) return nullptr;
  if (position->GetRealKostenAnsatzTree() || HasReferencedVorwert(position) || raw::NumChilds(position) > 0)
    return nullptr;
  auto* parent = ZRLVItem::FromNode(raw::Parent(position));
  if (!parent) return nullptr;

  const int parentLevel = raw::Level(parent);
  if (level < 1 || level > parentLevel + 1) return nullptr;

  ZRLVItem* ancestor = nullptr;
  std::vector<ZRLVItem*> path;
  if (level < parentLevel) {
    ancestor = GetParentAtLevel(parent, level);
    if (!ancestor) return nullptr;
    path = PathBelow(position, ancestor);
    bool positionFollows = false;
    for (ZRLVItem* s : FollowingSiblings(position)) positionFollows = positionFollows || s->IsLVItemPosition();
    if (positionFollows) {
      for (ZRLVItem* p : path)
        for (ZRLVItem* s : FollowingSiblings(p))
          if (s->IsLVItemGroup()) return nullptr;
    }
  } else if (level == parentLevel) {
    ZRNode* grand = raw::Parent(parent);
    if (!grand || HasChildOf(grand, &ZRLVItem::IsLVItemPosition)) return nullptr;
  } else {
    for (int i = 0; i < raw::IndexOf(position); ++i) {
      ZRLVItem* before = raw::ItemChildAt(parent, i);
      if (before && before->IsLVItemPosition()) return nullptr;
    }
  }

  NewItem<ZRLVGroup> group(lv.newGroup());
  TakeTexts(position, group.get());
  if (check) return group.release();
  // Where the group goes: after A (or P), which has a parent, or into P.
  auto* reference = level <= parentLevel ? dynamic_cast<ZRLVLeistungsItem*>(level < parentLevel ? ancestor : parent)
                                         : nullptr;
  if (level <= parentLevel && (!reference || !reference->HasParent())) return nullptr;

  // The items move under the group first, each with its removal notice, then
  // the position goes and the group comes in: a listener of the removals
  // finds the tree without the new group. The moved items stay counted.
  ZRLVGroup* g = group.get();
  std::vector<ZRLVItem*> moved;
  if (level < parentLevel) {
    for (ZRLVItem* p : path)
      for (ZRLVItem* s : FollowingSiblings(p)) {
        lv.fireGuarded(kParamMoved, s);
        MoveUnder(g, s);
        moved.push_back(s);
      }
  } else {
    for (ZRLVItem* s : FollowingSiblings(position)) {
      lv.fireGuarded(ACTION_ITEM_REMOVED, s);
      MoveUnder(g, s);
      moved.push_back(s);
    }
  }
  DeleteItemWithChildren(position, !lv.nu());
  // The group holds the moved items: from here on the tree owns it.
  group.release();
  InsertConverted(g, reference, parent, moved, !lv.nu());
  lv.modified();
  return g;
}

// ---- group to position ------------------------------------------------------------------------------

ZRLVPosition* ZRLVItemTree::GroupToPosition(ZRLVGroup* group, int check) {
  const LvView lv{m_lv};
  if (!group || !lv.allowed()) return nullptr;
  ZRNode* parent = raw::Parent(group);
  if (!parent) return nullptr;
  if (!raw::Parent(parent) && raw::IndexOf(group) == 0) return nullptr;

  // T: the nearest group before the converted one in pre-order (its parent at the latest).
  ZRLVItem* target = nullptr;
  for (ZRNode* node = raw::Previous(group); node; node = raw::Previous(node)) {
    ZRLVItem* item = ZRLVItem::FromNode(node);
    if ((item && item->IsLVItemGroup()) || node == parent) {
      target = item;
      break;
    }
  }
  if (!target) return nullptr;
  ZRNode* before = raw::Previous(group);
  if (before != target) {
    ZRNode* beforeParent = raw::Parent(before);
    auto* bp = ZRLVItem::FromNode(beforeParent);
    if (beforeParent == raw::Parent(target)) return nullptr;
    if (bp && bp->IsLVItemGroup() && raw::Level(bp) < raw::Level(target)) return nullptr;
  }
  if (HasChildOf(target, &ZRLVItem::IsLVItemGroup, group) || HasChildOf(group, &ZRLVItem::IsLVItemGroup))
    return nullptr;

  NewItem<ZRLVPosition> position(lv.newPosition());
  TakeTexts(group, position.get());
  if (check) return position.release();

  std::vector<ZRLVItem*> children;
  for (int i = 0; i < raw::NumChilds(group); ++i)
    if (ZRLVItem* c = raw::ItemChildAt(group, i)) children.push_back(c);
  if (!lv.nu())
    for (ZRLVItem* c : children) lv.fire(ACTION_ITEM_REMOVED, kParamMoved, c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) Detach(*it);

  ZRLVPosition* p = position.release();
  target->ZRNode::AddChild(p);
  p->SetParentRef(target);
  CountItem(p, +1);
  if (!lv.nu()) lv.fire(ACTION_ITEM_INSERTED, kParamMovedIn, p);
  for (ZRLVItem* c : children) {
    target->ZRNode::AddChild(c);
    c->SetParentRef(target);
    if (!lv.nu()) lv.fire(ACTION_ITEM_INSERTED, kParamMovedIn, c);
  }
  DeleteItemWithChildren(group, !lv.nu());
  lv.modified();
  return p;
}

// ---- internal position to group --------------------------------------------------------------------------

ZRLVGroup* ZRLVItemTree::InternPositionToGroup(ZRLVInternPosition* intern, int level, int check) {
  const LvView lv{m_lv};
  if (!intern || !lv.allowed()) return nullptr;
  if (intern->GetRealKostenAnsatzTree() || intern->GetVorwert()) return nullptr;
  for (ZRLVItem* s : FollowingSiblings(intern))
    if (s->IsLVItemPosItem()) return nullptr;
  if (HasChildOf(intern, &ZRLVItem::IsLVItemInternPosition)) return nullptr;
  if (level <= 0) return nullptr;
  ZRLVItem* ancestor = GetParentAtLevel(intern, level);
  if (!ancestor) ThrowLVTreeException("InternPositionToGroup", "Fehler beim Einfügen einer Neuen Gruppe");
  if (ZRNode* above = raw::Parent(ancestor); above && HasChildOf(above, &ZRLVItem::IsLVItemPosition)) return nullptr;

  const std::vector<ZRLVItem*> path = PathBelow(intern, ancestor);
  bool positionSeen = false;
  for (ZRLVItem* p : path) {
    for (ZRLVItem* s : FollowingSiblings(p)) {
      if (s->IsLVItemInternPosition()) return nullptr;
      if (s->IsLVItemPosition()) {
        positionSeen = true;
        break;
      }
      if (s->IsLVItemGroup() && positionSeen) return nullptr;
    }
  }

  NewItem<ZRLVGroup> group(lv.newGroup());
  TakeTexts(intern, group.get());
  if (check) return group.release();

  auto* reference = dynamic_cast<ZRLVLeistungsItem*>(ancestor);
  if (!reference || !reference->HasParent()) return nullptr;
  // The items move under the group first, each with its removal notice; the
  // group then comes in after A, and the internal position goes.
  ZRLVGroup* g = group.get();
  std::vector<ZRLVItem*> moving;
  for (int i = 0; i < raw::NumChilds(intern); ++i)
    if (ZRLVItem* c = raw::ItemChildAt(intern, i)) moving.push_back(c);
  for (ZRLVItem* p : path)
    for (ZRLVItem* s : FollowingSiblings(p)) moving.push_back(s);
  for (ZRLVItem* m : moving) {
    lv.fire(ACTION_ITEM_REMOVED, kParamMoved, m);
    MoveUnder(g, m);
  }
  group.release();
  InsertConverted(g, reference, nullptr, moving, true);
  DeleteItemWithChildren(intern, true);
  lv.modified();
  return g;
}

// ---- internal position to position ----------------------------------------------------------------------

ZRLVPosition* ZRLVItemTree::InternPositionToPosition(ZRLVInternPosition* intern, int check) {
  const LvView lv{m_lv};
  if (!intern || !lv.allowed()) return nullptr;
  NewItem<ZRLVPosition> position(lv.newPosition());
  TakeTexts(intern, position.get());
  position->SetLVMenge(intern->GetLVMenge(), 0);
  position->SetVAMenge(intern->GetVAMenge(), 0);
  position->SetEinheit(intern->GetEinheit());

  ZRLVItem* host = nullptr;
  for (ZRNode* node = raw::Parent(intern); node; node = raw::Parent(node)) {
    ZRLVItem* item = ZRLVItem::FromNode(node);
    if (item && item->IsLVItemPosition()) {
      host = item;
      break;
    }
  }
  if (!host) ThrowLVTreeException("InternPositionToPosition", "fehlgeschlagen");
  if (check) return position.release();

  auto* reference = dynamic_cast<ZRLVLeistungsItem*>(host);
  if (!reference || !reference->HasParent()) return nullptr;
  // What moves goes under the new position first (the internal position's
  // children without notice, the following siblings with one); then the
  // internal position goes and the new position comes in after H.
  ZRLVPosition* p = position.get();
  std::vector<ZRLVItem*> moved;
  for (int i = 0; i < raw::NumChilds(intern); ++i)
    if (ZRLVItem* c = raw::ItemChildAt(intern, i)) moved.push_back(c);
  for (ZRLVItem* c : moved) MoveUnder(p, c);
  for (ZRLVItem* level : PathBelow(intern, host))
    for (ZRLVItem* s : FollowingSiblings(level)) {
      lv.fire(ACTION_ITEM_REMOVED, kParamMoved, s);
      MoveUnder(p, s);
      moved.push_back(s);
    }
  position.release();
  DeleteItemWithChildren(intern, true);
  InsertConverted(p, reference, nullptr, moved, true);
  lv.modified();
  return p;
}

// ---- position to internal position -----------------------------------------------------------------------

void ZRLVItemTree::AddGLDCompanions(ZRLVLeistungsItem* host, ZRLVLeistungsItem* intern) {
  if (!m_lv) return;
  ZRPtrArray<ZRGLD*> systems;
  m_lv->GetGLDSYSArray(systems);
  for (int i = 0; i < systems.GetSize(); ++i) {
    ZRGLDTree* tree = systems[i] ? systems[i]->GetTree() : nullptr;
    if (!tree) continue;
    ZRPtrArray<ZRGLDItem*>* connected = tree->GetGroupItemArrayForLVItem(host);
    if (!connected) continue;
    // The list may grow while companions are recorded: walk a copy.
    std::vector<ZRGLDItem*> leaves;
    for (int k = 0; k < connected->GetSize(); ++k) leaves.push_back((*connected)[k]);
    for (ZRGLDItem* leaf : leaves) {
      auto* group = leaf ? dynamic_cast<ZRGLDGroupItem*>(leaf->GetGLDParent()) : nullptr;
      if (!group) continue;
      // Every internal-position leaf of the group hangs under the group's holder leaf.
      ZRGLDPosItem* holder = group->HasChildPosition();
      if (!holder) holder = group->AddHolderLeaf();
      auto* companion = new ZRGLDPosItem;
      companion->SetBOItem(intern);
      companion->SetAnteil(leaf->GetAnteil());
      if (auto* pos = dynamic_cast<ZRGLDPosItem*>(leaf)) companion->SetUmrechnungEinheit(pos->GetUmrechnungEinheit());
      holder->ZRNode::AddChild(companion);
      tree->ActualizeRSLVItemGldPosItemArray(intern, companion);
    }
  }
}

ZRLVInternPosition* ZRLVItemTree::PositionToInternPosition(ZRLVPosition* position, int check) {
  const LvView lv{m_lv};
  if (!position || !lv.allowed()) return nullptr;
  ZRNode* parent = raw::Parent(position);
  if (!parent || raw::IndexOf(position) <= 0) return nullptr;
  auto* host = dynamic_cast<ZRLVLeistungsItem*>(raw::ItemChildAt(parent, raw::IndexOf(position) - 1));
  if (!host || !host->IsLVItemPosition() || host->IsZuschlagTypeZ() || host->IsZuschlagTypeA()) return nullptr;

  if (m_lv && m_lv->IsAuftragsLV()) {
    if (m_lv->HasSpurVermerk(position, 0)) return nullptr;
    if (ZRLVKostenAnsatzItem* hostTree = host->GetRealKostenAnsatzTree(); hostTree && m_lv->HasSpurVermerk(hostTree, 0))
      return nullptr;
  }

  int depth = 0;
  GetMaxLevel(position, depth, 0);
  if (ZRStructure* structure = m_lv ? m_lv->GetLVGrunddaten()->GetOZStruktPtr() : nullptr;
      structure && structure->GetNumLevel(ZRStructure::LEVEL_INTERN) < depth) {
    ZRKorvelException message(3, 2, 7585, 6);
    message.Show(m_lv);
    return nullptr;
  }
  if (host->GetRealKostenAnsatzTree() && position->GetRealKostenAnsatzTree()) {
    ZRKorvelException question(3, 2, 7804, 0, 0x4);
    if (question.Show(m_lv) != 1) return nullptr;
  }
  if (!AskForVorwert(host)) return nullptr;

  NewItem<ZRLVInternPosition> intern(lv.newIntern());
  ZRLVInternPosition* in = intern.get();
  TakeTexts(position, in);
  in->SetLVMenge(position->GetLVMenge(), 0);
  in->SetVAMenge(position->GetVAMenge(), 0);
  in->SetEinheit(position->GetEinheit());
  if (check) return intern.release();

  DropVorwert(host);
  host->ZRNode::AddChild(in);
  in->SetParentRef(host);
  CountItem(in, +1);
  intern.release();

  ZRLVKostenAnsatzItem* own = position->GetRealKostenAnsatzTree();
  const bool referenced = HasReferencedVorwert(position);
  if ((!own || raw::NumChilds(own) == 0) && !referenced) {
    if (host->GetRealKostenAnsatzTree()) {
      in->SetLVMenge(ZRFormulaNumber(1.0), 0);
      MoveKostenAnsatzTree(host, in);
    }
  } else {
    in->SetLVMenge(position->GetLVMenge(), 0);
    if (!referenced) MoveKostenAnsatzTree(position, in);
    if (host->GetRealKostenAnsatzTree()) host->SetKostenAnsatzTree(nullptr);
  }
  MoveBauarten(host, in);
  AddGLDCompanions(host, in);

  in->SetFlag(30, position->GetFlag(19));
  ZRLVLeistungsItem* vorwert = position->GetVorwert();
  in->SetVorwertPtr(vorwert, 1);
  if (vorwert && in->GetKostenAnsatzTree(1, 0, true)) in->SetFlag(30, 'X');

  std::vector<ZRLVItem*> children;
  for (int i = 0; i < raw::NumChilds(position); ++i)
    if (ZRLVItem* c = raw::ItemChildAt(position, i)) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) Detach(*it);
  DeleteItemWithChildren(position, true);
  for (ZRLVItem* c : children) {
    host->ZRNode::AddChild(c);
    c->SetParentRef(host);
  }

  lv.fire(ACTION_ITEM_REMOVED, ACTION_ITEM_REMOVED, host);
  lv.fire(ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED, host);
  lv.modified();
  return in;
}

// ---- text positions ----------------------------------------------------------------------------------------

ZRLVTextPosition* ZRLVItemTree::ItemToTextPos(ZRLVLeistungsItem* item) {
  const LvView lv{m_lv};
  if (!item || !lv.allowed()) return nullptr;
  if (item->GetRealKostenAnsatzTree() || item->GetVorwert() || raw::NumChilds(item) > 0 || item->IsZuschlag())
    return nullptr;
  NewItem<ZRLVTextPosition> text(lv.newText());
  TakeTexts(item, text.get());

  ZRNode* parentNode = raw::Parent(item);
  auto* parent = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(parentNode));
  if (item->GetGLDItem() || raw::IndexOf(item) != 0 || !parent) {
    const int index = raw::IndexOf(item);
    auto* before = index > 0 ? dynamic_cast<ZRLVLeistungsItem*>(raw::ItemChildAt(parentNode, index - 1)) : nullptr;
    if (!before || !InsertSiblingAfter(before, text.get(), true)) return nullptr;
  } else {
    InsertChildAt(0, parent, text.get());
    theActionPool.ExecuteActionsFor(static_cast<ZRPersistent*>(this), ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED,
                                    text.get());
  }
  ZRLVTextPosition* t = text.release();
  DeleteItemWithChildren(item, !lv.nu());
  if (parentNode)
    lv.fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN,
            ZRLVItem::FromNode(parentNode));
  lv.modified();
  return t;
}

namespace {
template <class T>
T* ReplaceText(ZRLVItemTree& tree, const LvView& lv, ZRLVTextPosition* text, T* made) {
  NewItem<T> item(made);
  if (!text || !lv.allowed()) return nullptr;
  TakeTexts(text, item.get());
  if (!tree.InsertSiblingAfter(text, item.get(), true)) return nullptr;
  T* out = item.release();
  tree.DeleteItemWithChildren(text, true);
  lv.modified();
  return out;
}
}  // namespace

ZRLVPosition* ZRLVItemTree::TextItemToPosition(ZRLVTextPosition* text) {
  const LvView lv{m_lv};
  return ReplaceText(*this, lv, text, text ? lv.newPosition() : nullptr);
}

ZRLVGroup* ZRLVItemTree::TextItemToGroup(ZRLVTextPosition* text) {
  const LvView lv{m_lv};
  return ReplaceText(*this, lv, text, text ? lv.newGroup() : nullptr);
}

ZRLVInternPosition* ZRLVItemTree::TextItemToInternPosition(ZRLVTextPosition* text) {
  const LvView lv{m_lv};
  return ReplaceText(*this, lv, text, text ? lv.newIntern() : nullptr);
}

// ---- level change -----------------------------------------------------------------------------------------

int ZRLVItemTree::ChangeLevel(ZRLVLeistungsItem* item, int level, int check) {
  const LvView lv{m_lv};
  if (!item || (!item->IsLVItemInternPosition() && !item->IsLVItemGroup())) return 0;
  const int current = raw::Level(item);
  if (level == current) return 1;
  if (level < 1 || !lv.allowed()) return 0;
  const bool group = item->IsLVItemGroup() != 0;

  if (level > current) {
    const int index = raw::IndexOf(item);
    if (level != current + 1 || index <= 0) return 0;
    auto* g = dynamic_cast<ZRLVLeistungsItem*>(raw::ItemChildAt(raw::Parent(item), index - 1));
    if (!g) return 0;
    if (group && (!g->IsLVItemGroup() || HasChildOf(g, &ZRLVItem::IsLVItemPosition))) return 0;
    if (!group && !g->IsLVItemInternPosition()) return 0;
    // The question about a previous value comes last and drops nothing yet.
    if (!CheckStructure(item, g) || !AskForVorwert(g)) return 0;
    if (check) return 1;

    DropVorwert(g);
    item->SetParentRef(nullptr);
    MoveUnder(g, item);
    if (!group) {
      MoveBauarten(g, item);
      const ZRFormulaNumber leNeu = g->GetLeMengeNeu();
      const ZRNumber leAlt = g->GetLeMengeAlt();
      if (!leNeu.IsEmpty() || !leAlt.IsEmpty()) {
        item->SetLeMengeNeu(leNeu, 1, 0);
        item->SetLeMengeAlt(leAlt);
        g->SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
        g->SetLeMengeAlt(ZRNumber());
      }
      if (g->GetRealKostenAnsatzTree()) {
        item->SetLVMenge(ZRFormulaNumber(1.0), 0);
        MoveKostenAnsatzTree(g, item);
      }
      // The new LE quantity is G's as it stood before G's were emptied.
      item->SetLeMengeNeu(leNeu, 1, 0);
    }
    lv.fire(ACTION_ITEM_REMOVED, kParamMoved, item);
    lv.fire(ACTION_ITEM_INSERTED, kParamMovedIn, item);
    lv.fire(kActionLevelDown, kActionLevelDown, item);
    lv.modified();
    return 1;
  }

  if (!raw::Parent(item)) return 0;
  ZRLVItem* ancestor = GetParentAtLevel(item, level);
  if (!ancestor || !raw::Parent(ancestor)) return 0;
  if (!group && !ancestor->IsLVItemInternPosition()) return 0;
  const std::vector<ZRLVItem*> path = PathBelow(item, ancestor);
  if (group) {
    if (HasChildOf(ancestor, &ZRLVItem::IsLVItemPosition)) return 0;
    if (HasChildOf(item, &ZRLVItem::IsLVItemPosition))
      for (ZRLVItem* p : path)
        for (ZRLVItem* s : FollowingSiblings(p))
          if (s->IsLVItemGroup()) return 0;
  }
  if (check) return 1;

  for (ZRLVItem* p : path)
    for (ZRLVItem* s : FollowingSiblings(p)) {
      lv.fire(ACTION_ITEM_REMOVED, kParamMoved, s);
      MoveUnder(item, s);
    }
  Detach(item);
  lv.fire(ACTION_ITEM_REMOVED, kParamMoved, item);
  item->SetParentRef(nullptr);
  // Put back after the ancestor without counting it again: it never left the tree's counts.
  ZRNode* above = raw::Parent(ancestor);
  above->ZRNode::InsertChildAfter(above->ZRNode::IndexOfChild(ancestor), item);
  item->SetParentRef(ZRLVItem::FromNode(above));
  theActionPool.ExecuteActionsFor(static_cast<ZRPersistent*>(this), ACTION_ITEM_INSERTED, ACTION_ITEM_INSERTED, item);
  lv.modified();
  return 1;
}
