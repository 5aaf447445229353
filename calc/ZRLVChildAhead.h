#pragma once
// Asking ahead in a group's walks over its children.
//
// A group's sums over its child groups (costs, unit prices, deviations) reach
// each child through a chain of objects: the child's node and object, the
// holder of its calc items, its calc group, and the vectors of that calc
// group's tables and values. Between two walks over the same children (an
// update walks the LV root's children nine times) the walks stream more
// tables than the second-level cache holds, so each link is mostly a miss,
// and read one after the other every link waits for the one before it: the
// walk spent most of its time on those waits, not on the sums.
//
// While the walk is at one child, ChildAhead asks for the links of the
// children ahead of it, one link further the nearer the child is: the object
// of the child eight ahead, the holder, flags and currency key of the one five
// ahead (whose object came in since), the calc item of the one three ahead,
// and what the walk reads through the calc item of the next one. A step only
// reads what an earlier step asked for; a prefetch changes no value, and the
// walk itself reads everything as before. Only child groups are reached
// through such a chain, and the children of one parent are mostly all groups
// or all positions: a walk whose first child is no group asks for nothing.

#include <cstddef>
#include <typeinfo>

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "items/ZRLVItem.h"
#include "positions/ZRLVGroup.h"
#include "support/ZRPrefetch.h"
#include "support/ZRPtrArray.h"

namespace korvel::calcwalk {

// The bytes of an item, from its start, holding what a walk reads of a child
// (its type, node, holder of calc items, LV and flags).
constexpr std::size_t kChildHeadBytes = 400;

// Links is called with the calc group (exactly a ZRLVCalcGroup) of the next
// child group and asks for what the walk reads through it.
template <class Links>
class ChildAhead {
 public:
  // The own children of parent (none without a child list), calculated in mode.
  ChildAhead(const ZRLVItem* parent, int mode, std::size_t calcBytes, Links links)
      : m_children(parent ? parent->GetChildArray() : nullptr),
        m_n(m_children && m_children->GetSize() > 1 && GroupOf(m_children->GetAt(0)) ? m_children->GetSize() : 0),
        m_nodeOffset(parent ? static_cast<std::size_t>(reinterpret_cast<const char*>(static_cast<const ZRNode*>(parent)) -
                                                        reinterpret_cast<const char*>(parent))
                            : 0),
        m_mode(mode),
        m_calcBytes(calcBytes),
        m_links(links) {}

  // The walk is at child i (called in ascending order of i).
  void At(int i) {
    if (m_n < 2) return;
    if (i == 0) {
      // The first children ahead, each step as far as it can go at once.
      for (int j = 1; j < kObject && j < m_n; ++j) Object(j);
      for (int j = 1; j < kHolder && j < m_n; ++j) Holder(j);
      for (int j = 1; j < kCalc && j < m_n; ++j) Calc(j);
    }
    if (i + kObject < m_n) Object(i + kObject);
    if (i + kHolder < m_n) Holder(i + kHolder);
    if (i + kCalc < m_n) Calc(i + kCalc);
    if (i + 1 < m_n) Through(i + 1);
  }

 private:
  static constexpr int kObject = 8;
  static constexpr int kHolder = 5;
  static constexpr int kCalc = 3;
  // The plain group whose node this is, or null.
  static const ZRLVGroup* GroupOf(const ZRNode* node) {
    const ZRLVItem* item = ZRLVItem::FromNode(node);
    return item && &typeid(*item) == &typeid(ZRLVGroup) ? static_cast<const ZRLVGroup*>(item) : nullptr;
  }
  // What the steps found for a child, kept until its next step; a child's
  // entry is written by each step before the steps of the child kObject
  // places later reuse it.
  struct Found {
    const ZRLVCalcValuesOfLVItem* holder = nullptr;
    const ZRLVCalcItem* calc = nullptr;
  };
  static constexpr int kFound = kObject;
  Found& FoundFor(int i) { return m_found[static_cast<unsigned>(i) % kFound]; }

  void Object(int i) const {
    if (ZRNode* node = m_children->GetAt(i))
      korvel::PrefetchAround(node, m_nodeOffset, m_nodeOffset < kChildHeadBytes ? kChildHeadBytes - m_nodeOffset : 0);
  }
  // A plain child group's holder, flags and contract-currency key (with the
  // factor stored right before it), once the group's object came in.
  void Holder(int i) {
    Found& found = FoundFor(i);
    found.holder = nullptr;
    const ZRLVGroup* g = GroupOf(m_children->GetAt(i));
    if (!g) return;
    found.holder = g->GetCalcValues();
    if (found.holder) korvel::PrefetchAround(found.holder, 0, 1);
    if (const char* flags = g->ZRLVLeistungsItem::GetFlagArray()) korvel::PrefetchAround(flags, 0, 1);
    korvel::PrefetchAround(&g->StoredKeyVTW(), 32, 32);
  }
  void Calc(int i) {
    Found& found = FoundFor(i);
    found.calc = found.holder ? found.holder->GetAt(m_mode) : nullptr;
    if (found.calc) korvel::PrefetchAround(found.calc, 0, m_calcBytes);
  }
  void Through(int i) {
    const ZRLVCalcItem* calc = FoundFor(i).calc;
    if (calc && &typeid(*calc) == &typeid(ZRLVCalcGroup)) m_links(*static_cast<const ZRLVCalcGroup*>(calc));
  }

  ZRPtrArray<ZRNode*>* m_children;
  int m_n;
  std::size_t m_nodeOffset;
  int m_mode;
  std::size_t m_calcBytes;
  Links m_links;
  Found m_found[kFound];
};

// Asks for the block of a calc item's table vector or value vector (nothing
// when it is empty); only the vector's own block, not the tables it points to.
template <class Vector>
void PrefetchBlock(const Vector& v) {
  if (v.empty()) return;
  if constexpr (requires { v.begin().slot(); }) {
    // An entry is the slot beside the pointer to its table.
    korvel::PrefetchAround(&v.begin().slot(), 0, v.size() * (sizeof(v.begin().slot()) + sizeof(void*)));
  } else {
    korvel::PrefetchAround(&*v.begin(), 0, v.size() * sizeof(*v.begin()));
  }
}

// The bytes of a calc item from its start to the end of one of its members.
template <class Calc, class Member>
std::size_t BytesUpTo(const Calc& calc, const Member& member) {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&calc)) +
         sizeof(Member);
}

}  // namespace korvel::calcwalk
