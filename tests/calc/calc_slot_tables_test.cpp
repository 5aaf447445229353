// The tables of a calc item per (sum category, quantity type): a table keeps
// its address while other tables are made, the tables iterate in ascending
// slot order, and a copy owns tables of its own. A share table refilled in
// key order holds what emptying and appending gives.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVRefillInOrder.h"

namespace calc_slot_tables_test {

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

TEST(CalcSlotTables, ARefillInKeyOrderHoldsWhatEmptyingAndAppendingGives) {
  using Table = ZRSmallHash<long, ZRExtendedNumber>;
  auto bits = [](const ZRExtendedNumber& v) { return std::bit_cast<std::uint64_t>(v.GetRawValue()); };
  auto expectSame = [&bits](const Table& got, const Table& want, int step) {
    ASSERT_EQ(got.GetCount(), want.GetCount()) << "step " << step;
    for (int i = 0; i < want.GetCount(); ++i) {
      EXPECT_EQ(got.GetKeyAt(i), want.GetKeyAt(i)) << "step " << step;
      EXPECT_EQ(bits(got.GetValueAt(i)), bits(want.GetValueAt(i))) << "step " << step;
      EXPECT_EQ(got.GetValueAt(i).GetRawStatus(), want.GetValueAt(i).GetRawStatus()) << "step " << step;
    }
  };
  // Values as the share steps make them: plain, and times a factor (empty
  // times anything, and anything times an empty factor, is empty).
  const ZRExtendedNumber factors[] = {ZRExtendedNumber(), ZRExtendedNumber(ZRNumber(1.375)),
                                      ZRExtendedNumber(ZRNumber(-0.0)), ZRExtendedNumber(ZRNumber(3))};
  std::mt19937 random(12);
  Table target;
  Table source;
  for (int step = 0; step < 400; ++step) {
    // Mostly the keys of the last fill with new values (the run's case), else
    // keys added, dropped or moved; some values empty, zero or negative zero.
    const int change = static_cast<int>(random() % 8);
    if (change >= 3) {
      for (int i = 0; i < source.GetCount(); ++i)
        source.GetValueAt(i) = ZRExtendedNumber(ZRNumber(0.25 * (random() % 97)));
    } else {
      source.RemoveAll();
      for (int k = 0; k < 20; ++k)
        if (random() % 3 == 0) source.SetAt(k, ZRExtendedNumber(ZRNumber(1.5 * k + 0.125 * step)));
    }
    if (source.GetCount() > 0 && random() % 5 == 0) {
      const int at = static_cast<int>(random() % static_cast<unsigned>(source.GetCount()));
      source.GetValueAt(at) = random() % 2 ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(random() % 2 ? 0.0 : -0.0));
    }
    const bool scaled = change % 2 == 0;
    const ZRExtendedNumber& f = factors[random() % 4];
    auto make = [scaled, &f](ZRExtendedNumber& value, const ZRExtendedNumber& v) {
      value = v;
      if (scaled) value *= f;
    };
    Table want;
    for (const auto& pair : source.GetPairs()) {
      ZRExtendedNumber value;
      make(value, pair.value);
      if (!value.IsEmpty()) want.AppendPair(Table::Pair(pair.key, value));
    }
    // The same keys in the same order keep the table's block.
    bool sameKeys = want.GetCount() == target.GetCount() && target.GetCount() > 0;
    for (int i = 0; sameKeys && i < want.GetCount(); ++i) sameKeys = want.GetKeyAt(i) == target.GetKeyAt(i);
    const auto* block = target.GetPairs().GetData();
    ZRRefillInOrder(target, source, make);
    expectSame(target, want, step);
    if (sameKeys) {
      EXPECT_EQ(target.GetPairs().GetData(), block) << "step " << step;
    }
    // Lookups find every key after the refill.
    for (const auto& pair : want.GetPairs()) EXPECT_EQ(bits(target.GetAt(pair.key)), bits(pair.value));
  }
  // A table refilled from itself ends empty, as emptying it first leaves
  // nothing to take.
  target.RemoveAll();
  target.SetAt(3, ZRExtendedNumber(ZRNumber(2)));
  ZRRefillInOrder(target, target, [](ZRExtendedNumber& value, const ZRExtendedNumber& v) { value = v; });
  EXPECT_TRUE(target.IsEmpty());
}

// Under random look-ups, inserts and clears the tables answer what an
// ordered map of the same slots answers: the same slots in the same order,
// each iterator's slot the one its entry holds, found tables where they were
// made (negative categories included), copies with tables of their own.
TEST(CalcSlotTables, AgreeWithAnOrderedMapUnderRandomChanges) {
  auto* hours = reinterpret_cast<ZRStundenart*>(0x2000);
  std::mt19937 random(7);
  const int categories[] = {-0x40000000, -3, 0, 1, 2, 0x10, 0x20, 0x7fffffff};
  Tables tables;
  std::map<Slot, ZRLVStundenartTable*> want;
  for (int step = 0; step < 2000; ++step) {
    const Slot slot{categories[random() % 8], static_cast<unsigned char>(random() % 4 == 0 ? 255 : random() % 10)};
    const int op = static_cast<int>(random() % 100);
    if (op < 45) {
      ZRLVStundenartTable* made = &tables[slot];
      auto [at, added] = want.emplace(slot, made);
      EXPECT_EQ(at->second, made) << "step " << step;
      if (added) made->AddValue(hours, ZRExtendedNumber(ZRNumber(step)));
    } else if (op < 98) {
      const auto found = tables.find(slot);
      const auto it = want.find(slot);
      ASSERT_EQ(found == tables.end(), it == want.end()) << "step " << step;
      if (it != want.end()) {
        EXPECT_EQ(&found->second, it->second) << "step " << step;
        EXPECT_EQ(found.slot(), slot) << "step " << step;
      }
    } else {
      tables.clear();
      want.clear();
    }
    if (step % 50 != 0) continue;
    ASSERT_EQ(tables.size(), want.size()) << "step " << step;
    auto it = want.begin();
    const Tables& read = tables;
    for (auto at = read.begin(); at != read.end(); ++at, ++it) {
      EXPECT_EQ(at.slot(), it->first) << "step " << step;
      EXPECT_EQ(at->first, it->first) << "step " << step;
      EXPECT_EQ(&at->second, it->second) << "step " << step;
    }
    Tables copy(tables);
    ASSERT_EQ(SlotsOf(copy), SlotsOf(tables)) << "step " << step;
    for (auto at = copy.begin(); at != copy.end(); ++at) {
      EXPECT_EQ(at.slot(), at->first) << "step " << step;
      EXPECT_NE(&at->second, want[at.slot()]) << "step " << step;
      EXPECT_TRUE(at->second == *want[at.slot()]) << "step " << step;
    }
  }
}

}  // namespace calc_slot_tables_test
