// Asking ahead in a group's walks over its children: which children reach
// the walk's step for the calc group, in which order, for every kind of child
// at every distance from the walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVChildAhead.h"
#include "common/ItemFixture.h"

namespace korvel::test::calc_child_ahead_test {
namespace {

// A calc group of a derived class: the step is only for exact calc groups.
class OtherCalcGroup : public ZRLVCalcGroup {
 public:
  using ZRLVCalcGroup::ZRLVCalcGroup;
};

class ChildAheadTest : public ItemFixture {
 protected:
  // Adds a child of the kind: "g0" a group with a calc group of mode 0, "g1"
  // one of mode 1 only, "g" one without calc items, "d" one with a derived
  // calc group, "p" a position with its calc item, "t" a text position.
  void AddChild(ZRLVItem* parent, const std::string& kind) {
    if (kind == "p") {
      Tree().AddPosition(parent)->GetCalculation(0);
    } else if (kind == "t") {
      Tree().AddTextPosition(parent);
    } else {
      ZRLVGroup* g = Tree().AddGroup(parent);
      if (kind == "g0") {
        g->GetCalculation(0);
      } else if (kind == "g1") {
        g->GetCalculation(0);
        g->GetCalcValues()->SetAt(1, new ZRLVCalcGroup(g));
        g->GetCalcValues()->SetAt(0, nullptr);
      } else if (kind == "d") {
        g->GetCalculation(0);
        g->GetCalcValues()->SetAt(0, new OtherCalcGroup(g));
      }
    }
  }
  // The calc groups handed to the step by a walk over parent's children in mode.
  static std::vector<const ZRLVCalcGroup*> Walk(const ZRLVItem* parent, int mode) {
    std::vector<const ZRLVCalcGroup*> seen;
    korvel::calcwalk::ChildAhead ahead(parent, mode, sizeof(ZRLVCalcGroup),
                                       [&](const ZRLVCalcGroup& c) { seen.push_back(&c); });
    const int n = parent && parent->GetChildArray() ? parent->GetChildArray()->GetSize() : 0;
    for (int i = 0; i < n; ++i) ahead.At(i);
    return seen;
  }
  // What a walk in mode hands on: when the first child is a plain group,
  // every later child that is one and whose calc item of the mode is
  // exactly a calc group.
  static std::vector<const ZRLVCalcGroup*> Expected(const ZRLVItem* parent, int mode) {
    std::vector<const ZRLVCalcGroup*> expected;
    const int n = parent->GetChildArray() ? parent->GetChildArray()->GetSize() : 0;
    if (n == 0) return expected;
    const ZRLVItem* first = ZRLVItem::FromNode(parent->GetChildArray()->GetAt(0));
    if (typeid(*first) != typeid(ZRLVGroup)) return expected;
    for (int i = 1; i < n; ++i) {
      const ZRLVItem* child = ZRLVItem::FromNode(parent->GetChildArray()->GetAt(i));
      if (typeid(*child) != typeid(ZRLVGroup) || !child->GetCalcValues()) continue;
      const ZRLVCalcItem* calc = child->GetCalcValues()->GetAt(mode);
      if (calc && typeid(*calc) == typeid(ZRLVCalcGroup)) expected.push_back(static_cast<const ZRLVCalcGroup*>(calc));
    }
    return expected;
  }
};

TEST_F(ChildAheadTest, HandsOnTheCalcGroupsOfTheChildGroupsAfterTheFirstInOrder) {
  struct Case {
    std::vector<std::string> children;
    std::size_t inMode0;  // how many the walk of mode 0 hands on
  };
  const Case cases[] = {
      {{}, 0},
      {{"g0"}, 0},
      {{"g0", "g0"}, 1},
      {{"g", "g0", "t", "p", "g0", "d", "g1", "g0", "p", "g0", "g0", "t", "g0", "g1", "g0"}, 7},
      {{"g0", "g0", "g0", "g0", "g0", "g0", "g0", "g0", "g0", "g0", "g0", "g0"}, 11},
      {{"d", "g1", "g0", "t", "g1", "p", "g", "g0"}, 2},
      // A walk whose first child is no group asks nothing.
      {{"p", "g0", "g0", "g0"}, 0},
      {{"t", "g0", "g0"}, 0},
  };
  for (const Case& c : cases) {
    ZRLVGroup* parent = Tree().AddGroup(Tree().Root());
    for (const std::string& kind : c.children) AddChild(parent, kind);
    SCOPED_TRACE(::testing::PrintToString(c.children));
    EXPECT_EQ(Walk(parent, 0), Expected(parent, 0));
    EXPECT_EQ(Walk(parent, 0).size(), c.inMode0);
    EXPECT_EQ(Walk(parent, 1), Expected(parent, 1));
  }
  EXPECT_TRUE(Walk(nullptr, 0).empty());
}

}  // namespace
}  // namespace korvel::test::calc_child_ahead_test