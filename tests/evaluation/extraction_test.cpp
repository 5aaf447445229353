// The extraction base: its context, its row array before and after a build,
// and the pre-order walk below a start item that never yields the start item.

#include <gtest/gtest.h>

#include <vector>

#include "common/ItemFixture.h"
#include "evaluation/ZRLVExtraction.h"
#include "support/ZRException.h"

namespace evaluation_extraction_test {

using namespace korvel::test;

namespace {

// A row per item below the start item.
class ItemRow : public ZRModelObject {
 public:
  explicit ItemRow(ZRLVLeistungsItem* item) : item(item) {}
  ZRLVLeistungsItem* item;
};

class RowPerItem : public ZRLVExtraction {
 public:
  using ZRLVExtraction::ZRLVExtraction;
  ~RowPerItem() override {
    for (ZRModelObject* row : *GetAuswertungsItemArray()) delete row;
  }
  void CreateAuswertungsItemArray() override {
    for (ZRLVLeistungsItem* item : ItemsBelow(GetStartItem())) GetAuswertungsItemArray()->Add(new ItemRow(item));
  }
  std::vector<ZRLVLeistungsItem*> Items() {
    std::vector<ZRLVLeistungsItem*> out;
    for (ZRModelObject* row : *GetAuswertungsItemArray()) out.push_back(static_cast<ItemRow*>(row)->item);
    return out;
  }
};

// A position outside the LV's filter.
class FilteredOut : public ZRLVPosition {
 public:
  int IsInFilter() const override { return 0; }
};

class ExtractionTest : public ItemFixture {};

}  // namespace

TEST_F(ExtractionTest, WithoutStartItemThereIsNoContextAndAnEmptyArray) {
  RowPerItem none;
  EXPECT_EQ(none.GetStartItem(), nullptr);
  EXPECT_EQ(none.GetLv(), nullptr);
  ASSERT_NE(none.GetAuswertungsItemArray(), nullptr);
  EXPECT_EQ(none.GetAuswertungsItemArray()->GetSize(), 0);
  none.CreateAuswertungsItemArray();
  EXPECT_EQ(none.GetAuswertungsItemArray()->GetSize(), 0);
  RowPerItem nullStart(nullptr);
  EXPECT_EQ(nullStart.GetLv(), nullptr);
}

TEST_F(ExtractionTest, RowsComeInPreOrderBelowTheStartItemWithinTheFilter) {
  ZRLVGroup* g1 = Tree().AddGroup(Tree().Root(), "01");
  ZRLVPosition* p11 = Tree().AddPosition(g1, "01.10");
  ZRLVGroup* g2 = Tree().AddGroup(Tree().Root(), "02");
  ZRLVPosition* p21 = Tree().AddPosition(g2, "02.10");
  ZRLVItem* hidden = Tree().Add(g2, new FilteredOut);

  RowPerItem all(Tree().Root());
  EXPECT_EQ(all.GetLv(), Lv());
  EXPECT_EQ(all.GetStartItem(), Tree().Root());
  // Nothing is built before the build is asked for.
  EXPECT_EQ(all.GetAuswertungsItemArray()->GetSize(), 0);
  all.CreateAuswertungsItemArray();
  EXPECT_EQ(all.Items(), (std::vector<ZRLVLeistungsItem*>{g1, p11, g2, p21, dynamic_cast<ZRLVLeistungsItem*>(hidden)}));

  // A filtered LV gives rows only for the items in its filter.
  Lv()->SetFilterState(1);
  RowPerItem filtered(g2);
  filtered.CreateAuswertungsItemArray();
  Lv()->SetFilterState(0);
  EXPECT_EQ(filtered.Items(), (std::vector<ZRLVLeistungsItem*>{p21}));

  // A start item without children gives no row: it is never its own row.
  RowPerItem leaf(p11);
  leaf.CreateAuswertungsItemArray();
  EXPECT_EQ(leaf.GetAuswertungsItemArray()->GetSize(), 0);
  EXPECT_THROW(leaf.GetAuswertungsItemArray()->GetAt(0), ZRRangeException);
}

}  // namespace evaluation_extraction_test
