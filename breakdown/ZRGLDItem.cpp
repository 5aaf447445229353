/*
 * Implements the nodes of the breakdown tree: a shared base node, the root, the groups and the
 * position leaves, with their row exchange, copying and pairing with LV items. A node finds its
 * GLD through a direct pointer or else its stored owner reference, and through the GLD its tree.
 * Changes to a node's reference or children first adjust the parent's remembered child places and
 * then reach the tree's static notification methods. CreateAggregation() switches pairing on or
 * off: root and groups get LV nodes of their own, a holder leaf gets a position, and an ordinary
 * leaf links itself to the position it refers to. LV objects made this way are held by one counted
 * reference, which the matching release method gives back.
 */
#include "breakdown/ZRGLDItem.h"

#include <vector>

#include "breakdown/ZRGLD.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

ZR_IMPLEMENT_DYNCREATE(ZRGLDItem, ZRHierBOItem, 1742)
ZR_IMPLEMENT_DYNCREATE(ZRGLDGroupItem, ZRGLDItem, 1942)
ZR_IMPLEMENT_DYNCREATE(ZRGLDPosItem, ZRGLDItem, 1980)
ZR_IMPLEMENT_DYNCREATE(ZRGLDRootItem, ZRGLDItem, 5634)
// A number of its own: two classes under one number could not be told apart
// in the rows, and the class manager refuses the second.
ZR_IMPLEMENT_DYNCREATE(ZRGldsysItem, ZRHierBOItem, 60049)

namespace {

constexpr const char* kGldItemTable = "GLDSYSIT";

// Lets go of one hold on an LV item that a node took when it made or copied it.
void GldReleaseHold(ZRLVItem*& item) {
  ZRLVItem* gone = item;
  // The member is cleared before Delete(), so whatever the release sets off finds null here and
  // not an item that may be ending.
  item = nullptr;
  if (gone) gone->Delete();
}

}  // namespace

// ---- ZRGLDItem ------------------------------------------------------------------------------

ZRGLDItem::ZRGLDItem(const ZRGLDItem& other)
    : ZRHierBOItem(other),
      m_anteil(other.m_anteil),
      m_foreignKey(this),
      m_boItem(other.m_boItem),
      m_active(other.m_active),
      m_lvItemReferenced(other.m_lvItemReferenced),
      m_gldFlag(other.m_gldFlag) {}

// m_gld and m_foreignKey are not assigned: the node keeps its own GLD and takes over only what it
// stands for, its switches and its share. ReferenceChanged() comes last because it must see the
// new m_boItem.
ZRGLDItem& ZRGLDItem::operator=(const ZRGLDItem& other) {
  if (this != &other) {
    ZRHierBOItem::operator=(other);
    m_boItem = other.m_boItem;
    m_active = other.m_active;
    m_lvItemReferenced = other.m_lvItemReferenced;
    m_gldFlag = other.m_gldFlag;
    m_anteil = other.m_anteil;
    ReferenceChanged();
  }
  return *this;
}

void ZRGLDItem::DoDataExchange(ZRDataExchange& dx) {
  ZRHierBOItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  m_foreignKey.HandleKeytabThis(dx, kGldItemTable, "BOREF", "ZRGLD", "m_foreignKey", nullptr, this, classId);
  // The flag travels as an int and is written back only on load; during a save the member stays
  // untouched. On load every value other than 0 counts as set.
  int flag = m_gldFlag ? 1 : 0;
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "GLDFLAG", "m_gldFlag", flag, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_gldFlag = flag != 0;
}

void ZRGLDItem::ReInitialize() {
  // Starting one node anew starts its whole GLD anew, not just this row.
  if (ZRGLD* gld = GetGLD()) gld->ReInitialize();
  ZRHierBOItem::ReInitialize();
  m_active = true;
  ReferenceChanged();
}

// A null item clears the pointer but leaves m_lvItemReferenced as it was; only a non-null item
// sets it.
void ZRGLDItem::SetBOItem(ZRLVItem* item) {
  m_boItem = item;
  if (item) m_lvItemReferenced = true;
  ReferenceChanged();
}

void ZRGLDItem::SetGLDFlag(bool on) {
  if (on == m_gldFlag) return;
  m_gldFlag = on;
  SetModified(1);
}

// The direct pointer wins. Without it the owner reference is resolved, which is why the const is
// cast away; an invalid id, or an owner that is no ZRGLD, gives null, so callers have to test the
// result.
ZRGLD* ZRGLDItem::GetGLD() const {
  if (m_gld) return m_gld;
  auto& owner = const_cast<ZRDbAssoc<ZRPersistent, 1>&>(m_foreignKey);
  return korvel::pid::IsValid(owner.GetObjId()) ? dynamic_cast<ZRGLD*>(owner.Get()) : nullptr;
}

void ZRGLDItem::SetGLD(ZRGLD* gld) { m_gld = gld; }

ZRHierBO* ZRGLDItem::GetBO() const { return GetGLD(); }

ZRHierBOTree* ZRGLDItem::GetTree() const { return GetGLDTree(); }

ZRGLDTree* ZRGLDItem::GetGLDTree() const {
  ZRGLD* gld = GetGLD();
  return gld ? gld->GetTree() : nullptr;
}

ZRGLDItem::~ZRGLDItem() {
  // The children still hang below: a map that lists one of them lets go of
  // it before the node links go without telling anyone.
  ZRGLDTree::NodeEnds(this);
}

// Called wherever the answer to "which LV item does this node stand for" may change. The parent's
// holder place is forgotten first, since this node may now be an earlier holder than the
// remembered one.
void ZRGLDItem::ReferenceChanged() {
  // The node may have become or stopped being its parent's holder leaf.
  if (ZRGLDItem* parent = GetGLDParent()) parent->m_firstHolder.at = -2;
  ZRGLDTree::LeafChanged(this);
}

namespace {

bool GldChildIsGroup(ZRNode* child) {
  ZRGLDItem* item = ZRGLDItem::FromNode(child);
  return item && item->IsGLDGroupItem();
}

bool GldChildIsHolder(ZRNode* child) {
  auto* leaf = korvel::FastCast<ZRGLDPosItem*>(child);
  return leaf && leaf->IsHolder();
}

// The first index from `from` on whose child is of the kind, -1 when none.
template <class OfKind>
int GldFirstChildFrom(const ZRNode& node, int from, OfKind ofKind) {
  for (int i = from; i < node.ZRNode::GetNumChilds(); ++i)
    if (ofKind(node.ZRNode::GetChildAt(i))) return i;
  return -1;
}

}  // namespace

// `at` is the index of the first child of a kind, -1 when there is none and -2 when unknown, which
// the next request settles by a search. With at = 2, a child of another kind joining at 1 moves it
// to 3, one of the kind joining at 1 makes it 1, and one joining at 3 changes nothing. A Maybe
// matters only where it could become the first; then the place becomes unknown.
void ZRGLDItem::FirstChildCache::Joined(int index, Kind kind) {
  if (at == -2) return;
  if (index < 0 || (kind == Kind::Maybe && (at == -1 || index <= at))) {
    at = -2;
  } else if (at == -1) {
    if (kind == Kind::Yes) at = index;
  } else if (index <= at) {
    at = kind == Kind::Yes ? index : at + 1;
  }
}

// Runs while the child is still in the list, so later indexes have not moved yet. With children of
// the kind at 2 and 5, the leaving of 2 finds 5 and stores 4, its index after the removal. A known
// -1 stays right, as a removal cannot add one of the kind.
template <class OfKind>
void ZRGLDItem::FirstChildCache::Leaving(const ZRNode& node, int index, OfKind ofKind) {
  if (at < 0) return;
  if (index < 0) {
    at = -2;
  } else if (index < at) {
    --at;
  } else if (index == at) {
    // The next one of the kind moves up into the place.
    const int next = GldFirstChildFrom(node, index + 1, ofKind);
    at = next < 0 ? -1 : next - 1;
  }
}

// Searches only from the unknown state -2; a found -1 is remembered too, so a node without child
// groups is not searched again at each request.
int ZRGLDItem::FirstChildGroupIndex() const {
  if (m_firstGroup.at == -2) m_firstGroup.at = GldFirstChildFrom(*this, 0, GldChildIsGroup);
  return m_firstGroup.at;
}

int ZRGLDItem::FirstHolderIndex() const {
  // A leaf may stop or start being a holder without moving: the place is
  // checked before it is answered.
  const int at = m_firstHolder.at;
  if (at == -2 || (at >= 0 && (at >= ZRNode::GetNumChilds() || !GldChildIsHolder(ZRNode::GetChildAt(at)))))
    m_firstHolder.at = GldFirstChildFrom(*this, 0, GldChildIsHolder);
  return m_firstHolder.at;
}

void ZRGLDItem::ChildJoined(ZRNode* child, int index) {
  ZRHierBOItem::ChildJoined(child, index);
  m_firstGroup.Joined(index, GldChildIsGroup(child) ? FirstChildCache::Kind::Yes : FirstChildCache::Kind::No);
  // Whether a leaf holds is asked only when the holder is wanted: asking may
  // read its position, which a load that links the nodes must not do.
  m_firstHolder.Joined(index, korvel::FastCast<ZRGLDPosItem*>(child) ? FirstChildCache::Kind::Maybe
                                                                      : FirstChildCache::Kind::No);
  ZRGLDTree::SubtreeJoined(this, child);
}

void ZRGLDItem::ChildLeaving(ZRNode* child, int index) {
  ZRHierBOItem::ChildLeaving(child, index);
  m_firstGroup.Leaving(*this, index, GldChildIsGroup);
  // Leaving() would go on searching with GldChildIsHolder(), which may read positions. Forgetting
  // the place puts that off until FirstHolderIndex() is asked.
  if (m_firstHolder.at >= 0 && index == m_firstHolder.at) {
    m_firstHolder.at = -2;
  } else {
    m_firstHolder.Leaving(*this, index, GldChildIsHolder);
  }
  ZRGLDTree::SubtreeLeaving(this, child);
}

void ZRGLDItem::ChildPlaced(ZRPersistentNode* child) {
  ZRHierBOItem::ChildPlaced(child);
  // The GLD's save numbers the children and writes every node whose parent
  // or place changed (ZRHierBOTree::PrepareSave); a GLD not marked is not
  // saved at all with its LV.
  if (ZRGLD* gld = GetGLD()) gld->SetModified(1);
}

// ---- ZRGLDRootItem --------------------------------------------------------------------------

ZRGLDRootItem::~ZRGLDRootItem() { ReleaseLVRoot(); }

void ZRGLDRootItem::Initialize() {
  ZRGLDItem::Initialize();
  m_lvRoot = nullptr;
}

// The tree set on the root itself comes first, so the root can answer even when no GLD is
// reachable from it.
ZRHierBOTree* ZRGLDRootItem::GetTree() const {
  if (m_tree) return m_tree;
  return ZRGLDItem::GetTree();
}

ZRString ZRGLDRootItem::GetTreeText() const {
  ZRGLD* gld = GetGLD();
  if (!gld && m_tree) gld = m_tree->GetGLD();
  return gld ? gld->GetName() : ZRString();
}

// Only a root made by CreateAggregation() is released; in either case the pointer ends up null, so
// a second call does nothing.
void ZRGLDRootItem::ReleaseLVRoot() {
  if (m_ownsLVRoot) {
    m_ownsLVRoot = false;
    GldReleaseHold(m_lvRoot);
  }
  m_lvRoot = nullptr;
}

void ZRGLDRootItem::CreateAggregation(int flag, ZRLV* lv) {
  if (!flag) {
    ReleaseLVRoot();
    return;
  }
  // A pairing that exists is kept, so switching on twice makes only one LV root. Groups differ:
  // they replace theirs each time.
  if (m_lvRoot || !lv) return;
  auto* root = new ZRLVRoot;
  root->IncrRefCounter();
  root->SetLv(lv);
  m_lvRoot = root;
  m_ownsLVRoot = true;
}

// ---- ZRGLDGroupItem -------------------------------------------------------------------------

ZRGLDGroupItem::ZRGLDGroupItem(const ZRGLDGroupItem& other) : ZRGLDItem(other), m_einhPtr(this) {
  // Initialize() sets the key to "?", so it has to run before Copy() brings in the other group's
  // key.
  Initialize();
  Copy(other);
}

ZRGLDGroupItem& ZRGLDGroupItem::operator=(const ZRGLDGroupItem& other) {
  // Copy() releases m_lvGroup before it reads the other's. Assigned to itself, the group would
  // lose its pairing.
  if (this == &other) return *this;
  ZRGLDItem::operator=(other);
  Copy(other);
  // These fields are not part of Copy(): assignment takes them over, copy construction does not.
  m_leNeuProz = other.m_leNeuProz;
  m_leAltProz = other.m_leAltProz;
  m_wbsLevel = other.m_wbsLevel;
  m_wbs = other.m_wbs;
  m_hidden = other.m_hidden;
  return *this;
}

ZRGLDGroupItem::~ZRGLDGroupItem() { ReleaseLVGroup(); }

void ZRGLDGroupItem::Initialize() {
  ZRGLDItem::Initialize();
  // "?" marks a group without a key yet; SetKey() refuses it as an entry unless forced.
  m_key = "?";
}

// The key is stored in column OZ. m_hidden has no column here, so it is not kept with the row.
void ZRGLDGroupItem::DoDataExchange(ZRDataExchange& dx) {
  ZRGLDItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  dx.Exchange(kGldItemTable, "OZ", "m_key", m_key, classId);
  m_einhPtr.HandleKeytabThis(dx, kGldItemTable, "EINHREF", "ZRUnit", "m_einhPtr", nullptr, this, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "LENEUPROZ", "m_leNeuProz", m_leNeuProz, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "LEALTPROZ", "m_leAltProz", m_leAltProz, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "STARTFRUEH", "m_startFrueh", m_startFrueh, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "ENDEFRUEH", "m_endeFrueh", m_endeFrueh, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "STARTSPAET", "m_startSpaet", m_startSpaet, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "ENDESPAET", "m_endeSpaet", m_endeSpaet, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "STARTIST", "m_startIst", m_startIst, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "ENDEIST", "m_endeIst", m_endeIst, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "DAUER1", "m_dauer", m_dauer, classId);
  dx.Exchange(kGldItemTable, "WBS", "m_wbs", m_wbs, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "WBSSTUFE", "m_wbsLevel", m_wbsLevel, classId);
}

ZRString ZRGLDGroupItem::GetTreeText() const { return m_key + " " + GetKurzText(); }

// Returns 0 when the key is accepted or already the group's own, and 2 both for a forced key and
// for a refused one. Force stores the text as given: no trimming, no check for duplicates, no
// change to the key dictionary and no modified mark.
int ZRGLDGroupItem::SetKey(const ZRString& key, int force) {
  if (force) {
    m_key = key;
    return 2;
  }
  ZRErrorMessage emptyKey(3, 2, 1978);
  ZRErrorMessage usedKey(3, 2, 1979);
  // Checks and storage use the trimmed text, so " 01 " clashes with an existing "01".
  ZRString trimmed = key;
  trimmed.Trim();
  if (trimmed.IsEmpty() || trimmed == "?") {
    emptyKey.QueryUser(0);
    return 2;
  }
  ZRHierBOItem* root = GetRoot();
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    // Children go on the stack last to first, so they come off in pre-order. They are pushed
    // before the group itself is judged, so groups below a deleted one are still compared.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
    auto* group = dynamic_cast<ZRGLDGroupItem*>(node);
    // The group itself is passed over, so entering its present key again raises no message. A key
    // held only by a deleted group is free for use.
    if (!group || group == this || group->IsDeleted()) continue;
    if (group->m_key == trimmed) {
      usedKey.QueryUser(0);
      return 2;
    }
  }
  if (trimmed != m_key) {
    if (ZRHierBOTree* tree = GetTree()) {
      auto& keys = tree->GetKeyDictionary();
      // m_key still holds the former key here and the erase needs it; the member may change only
      // after the dictionary has.
      keys.Erase(m_key, this);
      keys.Set(trimmed, this);
    }
    m_key = trimmed;
    SetModified(1);
  }
  return 0;
}

ZRUnit* ZRGLDGroupItem::GetEinh() const {
  auto& unit = const_cast<ZRDbAssoc<ZRUnit>&>(m_einhPtr);
  return unit.Get();
}

int ZRGLDGroupItem::GetEinh(ZRModelObject*& unit) const {
  unit = GetEinh();
  return 2;
}

int ZRGLDGroupItem::SetEinh(ZRUnit* unit) {
  // Setting the same unit again leaves the row unmarked, so it causes no needless save.
  if (unit == GetEinh()) return 0;
  m_einhPtr = unit;
  SetModified(1);
  return 0;
}

int ZRGLDGroupItem::SetMFEinh(ZRModelObject* unit) { return SetEinh(dynamic_cast<ZRUnit*>(unit)); }

namespace {

// Writes and marks the group modified only when the value differs. The result is 0 in both cases,
// so it does not tell a caller whether anything changed.
template <class T>
int GldSetIfDifferent(ZRGLDGroupItem& item, T& member, const T& value) {
  if (!(member != value)) return 0;
  member = value;
  item.SetModified(1);
  return 0;
}

// Dates compare by their stored form, so an empty date differs from every other.
int GldSetDateIfDifferent(ZRGLDGroupItem& item, ZRDate& member, const ZRDate& value) {
  if (member == value && member.IsValid() == value.IsValid()) return 0;
  member = value;
  item.SetModified(1);
  return 0;
}

}  // namespace

int ZRGLDGroupItem::SetLeNeuProz(const ZRNumber& v) { return GldSetIfDifferent(*this, m_leNeuProz, v); }
int ZRGLDGroupItem::SetLeAltProz(const ZRNumber& v) { return GldSetIfDifferent(*this, m_leAltProz, v); }
int ZRGLDGroupItem::SetDauer(const ZRNumber& v) { return GldSetIfDifferent(*this, m_dauer, v); }
int ZRGLDGroupItem::SetWbsLevel(const ZRNumber& v) { return GldSetIfDifferent(*this, m_wbsLevel, v); }
int ZRGLDGroupItem::SetWbs(const ZRString& v) { return GldSetIfDifferent(*this, m_wbs, v); }
int ZRGLDGroupItem::SetEndeFrueh(const ZRDate& d) { return GldSetDateIfDifferent(*this, m_endeFrueh, d); }
int ZRGLDGroupItem::SetStartSpaet(const ZRDate& d) { return GldSetDateIfDifferent(*this, m_startSpaet, d); }
int ZRGLDGroupItem::SetStartIst(const ZRDate& d) { return GldSetDateIfDifferent(*this, m_startIst, d); }
int ZRGLDGroupItem::SetEndeIst(const ZRDate& d) { return GldSetDateIfDifferent(*this, m_endeIst, d); }

// The GLD is told the date even when the group already had it, so its overall start is adjusted on
// each call. SetEndeSpaet() does the same for the overall end.
int ZRGLDGroupItem::SetStartFrueh(const ZRDate& d) {
  GldSetDateIfDifferent(*this, m_startFrueh, d);
  if (ZRGLD* gld = GetGLD()) gld->SetGesamtStart(d);
  return 0;
}

int ZRGLDGroupItem::SetEndeSpaet(const ZRDate& d) {
  GldSetDateIfDifferent(*this, m_endeSpaet, d);
  if (ZRGLD* gld = GetGLD()) gld->SetGesamtEnde(d);
  return 0;
}

// Works through this group and the groups below it with a stack of its own instead of recursion.
// It descends through group children only, so leaves are passed over. A group with new 40 and old
// 25 ends with 40 in both; one whose values already agree is not marked modified.
void ZRGLDGroupItem::LeMeNeuNachAlt() {
  std::vector<ZRGLDGroupItem*> pending{this};
  while (!pending.empty()) {
    ZRGLDGroupItem* group = pending.back();
    pending.pop_back();
    group->SetLeAltProz(group->GetLeNeuProz());
    for (int i = group->GetNumChilds() - 1; i >= 0; --i)
      if (auto* child = dynamic_cast<ZRGLDGroupItem*>(group->ZRNode::GetChildAt(i))) pending.push_back(child);
  }
}

int ZRGLDGroupItem::HasGroupChild() const {
  for (int i = 0; i < GetNumChilds(); ++i)
    if (auto* child = FromNode(ZRNode::GetChildAt(i)); child && child->IsGLDGroupItem()) return 1;
  return 0;
}

namespace {

// A null item never passes. An item without an LV, or in an LV with no filter switched on, passes;
// otherwise the item itself must be in the filter.
bool GldPassesFilter(ZRLVItem* item) {
  if (!item) return false;
  ZRLV* lv = item->GetLv(0);
  return !lv || !lv->IsFiltered() || item->IsInFilter();
}

}  // namespace

// A group shows when something below it shows, so an empty group is not visible. m_hidden
// overrules all that lies below, but a hidden parent is not considered here. The search stops at
// the first child that shows.
bool ZRGLDGroupItem::IsVisible() const {
  if (m_hidden) return false;
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRGLDItem* child = FromNode(ZRNode::GetChildAt(i));
    if (!child) continue;
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(child)) {
      if (group->IsVisible()) return true;
      continue;
    }
    auto* leaf = dynamic_cast<ZRGLDPosItem*>(child);
    if (!leaf) continue;
    // A holder leaf is judged by the leaves under it. Its own GetBOItem() may be the position made
    // for the pairing, which says nothing about the filter.
    if (leaf->IsHolder()) {
      for (int k = 0; k < leaf->GetNumChilds(); ++k)
        if (ZRGLDItem* inner = FromNode(leaf->ZRNode::GetChildAt(k)); inner && GldPassesFilter(inner->GetBOItem()))
          return true;
    } else if (leaf->IsLVItemReferenced() && GldPassesFilter(leaf->GetBOItem())) {
      return true;
    }
  }
  return false;
}

// A visible group makes the group above it visible unless m_hidden is set there. Seen from a
// visible group, the walk therefore passes over hidden groups and over nodes that are no groups,
// such as a holder leaf.
ZRGLDGroupItem* ZRGLDGroupItem::GetNextVisibleParent() const {
  for (ZRNode* node = ZRNode::GetParent(); node; node = node->GetParent())
    if (auto* group = dynamic_cast<ZRGLDGroupItem*>(node); group && group->IsVisible()) return group;
  return nullptr;
}

void ZRGLDGroupItem::Copy(const ZRGLDGroupItem& other) {
  m_einhPtr = other.GetEinh();
  m_key = other.m_key;
  // A copied pairing takes a hold of its own, so that each release lets go of one.
  ReleaseLVGroup();
  // If the other group only borrows its LV group, this one borrows it as well: m_holdsLVGroup
  // stays off and the later release gives nothing back.
  m_lvGroup = other.m_lvGroup;
  if (m_lvGroup && other.m_holdsLVGroup) {
    m_lvGroup->IncrRefCounter();
    m_holdsLVGroup = true;
  }
  m_startFrueh = other.m_startFrueh;
  m_endeFrueh = other.m_endeFrueh;
  m_startSpaet = other.m_startSpaet;
  m_endeSpaet = other.m_endeSpaet;
  m_startIst = other.m_startIst;
  m_endeIst = other.m_endeIst;
  m_dauer = other.m_dauer;
}

// Goes through the setters, so only real differences mark the group modified and the GLD's overall
// dates follow. Key, percentages, WBS fields and pairing stay this group's own.
void ZRGLDGroupItem::CopyMember(const ZRGLDGroupItem* other) {
  if (!other) return;
  SetEinh(other->GetEinh());
  SetKurzText(other->GetKurzText());
  SetStartFrueh(other->m_startFrueh);
  SetEndeFrueh(other->m_endeFrueh);
  SetStartSpaet(other->m_startSpaet);
  SetEndeSpaet(other->m_endeSpaet);
  SetStartIst(other->m_startIst);
  SetEndeIst(other->m_endeIst);
  SetDauer(other->m_dauer);
}

void ZRGLDGroupItem::ExchangeStammdatenReferences(ZRCopyPool* /*pool*/) {
  // The copy pool of this library carries no master-data counterparts: the
  // unit stays.
}

// A borrowed LV group, as set by SetBOItem(), is merely forgotten; only one with a hold of its own
// gives back a reference.
void ZRGLDGroupItem::ReleaseLVGroup() {
  if (m_holdsLVGroup) {
    m_holdsLVGroup = false;
    GldReleaseHold(m_lvGroup);
  }
  m_lvGroup = nullptr;
}

// The given item is borrowed without taking a reference. Setting the item already paired returns
// early, so a hold on it is not lost.
void ZRGLDGroupItem::SetBOItem(ZRLVItem* item) {
  if (item == m_lvGroup) return;
  ReleaseLVGroup();
  m_lvGroup = item;
}

void ZRGLDGroupItem::CreateAggregation(int flag, ZRLV* lv) {
  if (!flag) {
    // The back link is cleared while the pointer is still there: others may hold the LV group
    // beyond this release, and it must not go on pointing to this node.
    if (m_lvGroup) m_lvGroup->SetGLDItem(nullptr);
    ReleaseLVGroup();
    return;
  }
  // Switching on without an LV leaves a present pairing alone. With an LV the former group goes
  // first, so when CreateGroup() gives none the node ends up unpaired.
  if (!lv) return;
  ReleaseLVGroup();
  ZRLVGroup* group = lv->CreateGroup(nullptr);
  if (!group) return;
  group->IncrRefCounter();
  m_lvGroup = group;
  m_holdsLVGroup = true;
  group->SetGLDItem(this);
  group->SetLVMenge(ZRFormulaNumber(ZRNumber()), 1);
  group->SetVAMenge(ZRFormulaNumber(ZRNumber()), 1);
}

// Only looks for the first holder leaf and answers null when there is none; AddHolderLeaf() makes
// one without looking, so ask here first to avoid a second.
ZRGLDPosItem* ZRGLDGroupItem::HasChildPosition() const {
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    auto* leaf = dynamic_cast<ZRGLDPosItem*>(ZRNode::GetChildAt(i));
    if (leaf && leaf->IsHolder()) return leaf;
  }
  return nullptr;
}

ZRGLDPosItem* ZRGLDGroupItem::AddHolderLeaf() {
  auto* holder = new ZRGLDPosItem;
  holder->SetGLD(GetGLD());
  // The holder goes before the first child group. With two leaves followed by two groups it lands
  // at index 2; without child groups it goes to the end.
  for (int i = 0; i < ZRNode::GetNumChilds(); ++i) {
    auto* child = FromNode(ZRNode::GetChildAt(i));
    if (child && child->IsGLDGroupItem()) {
      InsertChildNodeAt(i, holder);
      return holder;
    }
  }
  AddChildNode(holder);
  return holder;
}

// ---- ZRGLDPosItem ---------------------------------------------------------------------------

ZRGLDPosItem::ZRGLDPosItem(const ZRGLDPosItem& other)
    : ZRGLDItem(other), m_lvPosItemPtr(this), m_uEinheit(other.m_uEinheit) {
  // Initialize() drops m_holderPos and m_lastItem, so the copy shares no pairing position with the
  // leaf it came from. The reference to the LV position is set afterwards.
  Initialize();
  m_lvPosItemPtr = static_cast<ZRPersistent*>(other.GetLVPosItem());
}

ZRGLDPosItem::~ZRGLDPosItem() { ReleaseHolderPosition(); }

void ZRGLDPosItem::Initialize() {
  ZRGLDItem::Initialize();
  m_parentGroup = nullptr;
  m_holderPos = nullptr;
  m_lastItem = nullptr;
}

void ZRGLDPosItem::DoDataExchange(ZRDataExchange& dx) {
  ZRGLDItem::DoDataExchange(dx);
  const unsigned short classId = ClassId();
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "ANTEILPROZ", "m_anteil", m_anteil, classId);
  korvel::codec::ExchangeChecked(dx, kGldItemTable, "UEINHEIT", "m_uEinheit", m_uEinheit, classId);
  // The id kept from the last load is handed to the association before ITEMREF is exchanged; the
  // order matters.
  m_lvPosItemPtr.RestoreUnresolvedId(dx, m_storedItemId);
  m_lvPosItemPtr.HandleKeytabThis(dx, kGldItemTable, "ITEMREF", "ZRLVPosItem", "m_lvPosItemPtr", nullptr, this, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) {
    // The id is kept apart from the resolved position, so that a leaf whose position cannot be
    // found still differs from one that never named any.
    m_storedItemId = m_lvPosItemPtr.GetObjId();
    ZRPObjId id;
    ZRString cell;
    m_itemRefDamaged = !dx.ReadCell(kGldItemTable, "ITEMREF", id, cell);
    ReferenceChanged();
  }
}

ZRLVPosItem* ZRGLDPosItem::GetLVPosItem() const {
  auto& assoc = const_cast<ZRDbAssoc<ZRPersistent, 1>&>(m_lvPosItemPtr);
  return korvel::FastCast<ZRLVPosItem*>(assoc.Get());
}

// A leaf is a holder only when it has no position and never named one: an id that does not resolve
// or an unreadable cell rules it out. Otherwise HasChildPosition() could take a leaf with a lost
// reference for the group's holder. Asking may read the position from the database.
bool ZRGLDPosItem::IsHolder() const {
  return GetLVPosItem() == nullptr && korvel::pid::IsNull(m_storedItemId) && !m_itemRefDamaged &&
         !ZRGLDItem::IsLVItemReferenced();
}

// A leaf's change also marks the LV of its position, so that the LV counts as changed too. A
// holder leaf has no position and marks only itself.
void ZRGLDPosItem::SetModified(int modified) {
  if (modified)
    if (ZRLVPosItem* pos = GetLVPosItem())
      if (ZRLV* lv = pos->GetLv(0)) lv->SetModified(1);
  ZRGLDItem::SetModified(modified);
}

void ZRGLDPosItem::SetBOItem(ZRLVItem* item) {
  // Null always goes through: a leaf loaded from its row refers to a position while m_lastItem is
  // still null, and clearing it must work.
  if (item == m_lastItem && item) return;
  m_lastItem = item;
  // An item that is no ZRLVPosItem leaves this association null and is kept only by the base
  // class, where GetBOItem() finds it last.
  m_lvPosItemPtr = static_cast<ZRPersistent*>(dynamic_cast<ZRLVPosItem*>(item));
  // The loaded id and the damage mark belong to the former reference; left standing, they would
  // keep IsHolder() false for the wrong reason.
  m_storedItemId = korvel::pid::Null();
  m_itemRefDamaged = false;
  ZRGLDItem::SetBOItem(item);
}

ZRLVItem* ZRGLDPosItem::GetBOItem() const {
  if (ZRLVPosItem* pos = GetLVPosItem()) return pos;
  if (m_holderPos) return m_holderPos;
  return ZRGLDItem::GetBOItem();
}

// An inactive leaf counts as unreferenced even with a position. IsHolder() does not ask this
// method, so switching a leaf off does not turn it into a holder.
bool ZRGLDPosItem::IsLVItemReferenced() const {
  if (!IsActive()) return false;
  return GetLVPosItem() != nullptr || ZRGLDItem::IsLVItemReferenced();
}

// Does no harm without a position, and reports the change because GetBOItem() may now answer
// differently.
void ZRGLDPosItem::ReleaseHolderPosition() {
  GldReleaseHold(m_holderPos);
  ReferenceChanged();
}

void ZRGLDPosItem::CreateAggregation(int flag, ZRLV* lv) {
  // A holder without leaves below it gets no position, so an empty one adds nothing to the LV.
  if (GetNumChilds() > 0 && IsHolder()) {
    if (flag && lv) {
      ReleaseHolderPosition();
      if (ZRLVPosition* pos = lv->CreatePosition(nullptr)) {
        pos->IncrRefCounter();
        m_holderPos = pos;
        // Its quantities are set while it belongs to no LV yet: they are the
        // pairing's, not an edit, and hold also in an LV that allows none
        // (read only, not locked); without them its costs would count with
        // no quantity.
        pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 1);
        pos->SetVAMenge(ZRFormulaNumber(ZRNumber(1)), 1);
        pos->SetGLDItem(this);
      }
    } else if (!flag) {
      if (m_holderPos) m_holderPos->SetGLDItem(nullptr);
      ReleaseHolderPosition();
    }
  }
  if (ZRLVPosItem* pos = GetLVPosItem()) pos->SetGLDItem(flag ? this : nullptr);
  // m_holderPos was set above without telling anyone, so the tree has to learn here that the leaf
  // now stands for another item.
  ReferenceChanged();
}

// The modified mark goes through this class's SetModified(), so a new share marks the position's
// LV as well; an equal value marks nothing. SetUmrechnungEinheit() works the same way.
void ZRGLDPosItem::SetAnteil(const ZRNumber& share) {
  if (!(m_anteil != share)) return;
  m_anteil = share;
  SetModified(1);
}

void ZRGLDPosItem::SetUmrechnungEinheit(const ZRNumber& factor) {
  if (!(m_uEinheit != factor)) return;
  m_uEinheit = factor;
  SetModified(1);
}
