// The tables of a calc item per (sum category, quantity type): a table keeps
// its address while other tables are made, the tables iterate in ascending
// slot order, and a copy owns tables of its own.

#include <gtest/gtest.h>

#include <vector>

#include "calc/ZRLVCalcItem.h"

namespace {

using Tables = ZRLVSlotTables<ZRLVStundenartTable>;
using Slot = Tables::key_type;

std::vector<Slot> SlotsOf(const Tables& tables) {
  std::vector<Slot> slots;
  for (const auto& [slot, table] : tables) slots.push_back(slot);
  return slots;
}

}  // namespace

TEST(CalcSlotTables, TablesKeepTheirAddressesAndOrderAndCopiesOwnTheirs) {
  auto* hours = reinterpret_cast<ZRStundenart*>(0x1000);
  Tables tables;
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(tables.find({1, 0}), tables.end());
  ZRLVStundenartTable* first = &tables[{4, 2}];
  first->AddValue(hours, ZRExtendedNumber(ZRNumber(3)));
  // Tables made before and after it in slot order leave it where it is.
  const std::vector<Slot> order = {{1, 0}, {4, 1}, {4, 3}, {1, 9}, {16, 0}, {2, 2}, {4, 0}, {8, 1}};
  for (const Slot& slot : order) tables[slot].AddValue(hours, ZRExtendedNumber(ZRNumber(slot.first)));
  EXPECT_EQ((&tables[{4, 2}]), first);
  EXPECT_EQ(&tables.find({4, 2})->second, first);
  EXPECT_EQ(SlotsOf(tables), (std::vector<Slot>{{1, 0}, {1, 9}, {2, 2}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {8, 1}, {16, 0}}));

  Tables copy(tables);
  Tables assigned;
  assigned[{99, 0}];
  assigned = tables;
  for (Tables* other : {&copy, &assigned}) {
    EXPECT_EQ(SlotsOf(*other), SlotsOf(tables));
    ZRLVStundenartTable& mine = other->find({4, 2})->second;
    EXPECT_NE(&mine, first);
    EXPECT_EQ(mine.FindValue(hours)->GetRawValue(), 3);
    mine.SetAllValues(ZRExtendedNumber(ZRNumber(7)));
  }
  EXPECT_EQ(first->FindValue(hours)->GetRawValue(), 3);  // the original's table is its own
  tables.clear();
  EXPECT_TRUE(tables.empty());
  EXPECT_EQ(copy.size(), 9u);
}
