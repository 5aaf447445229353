// The values only some LVs compute (hour-type tables, difference sums, the
// original total price, unit price with award factors, hours per unit, award
// factors, the estimate of the caches over time) live in a part of the calc
// item made on the first write. Checked against a plain map of what was
// written, under random writes, removals, clears and copies: every getter
// answers as the map says, reading and removing never make the part, and an
// hour-type table keeps its address across a clear.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <tuple>

#include "calc/ZRLVCalcItem.h"

namespace calc_item_rare_part_test {

namespace {

class Probe : public ZRLVCalcItem {
 public:
  using ZRLVCalcItem::ZRLVCalcItem;
  bool HasPart() const { return m_rare != nullptr; }
  void SetSized(long long bytes) { SetAllocatedMemoryITL2(bytes); }
  // A removal as the run's steps make it.
  void Remove(int kind, int category, unsigned char qt);
};

unsigned long long Bits(double d) {
  unsigned long long u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// A rare value of a kind: how it is written and how it reads back (the raw
// bits, or a mark for "nothing there").
struct Kind {
  const char* name;
  std::function<void(ZRLVCalcItem&, int, unsigned char, double)> set;
  std::function<double(ZRLVCalcItem&, int, unsigned char)> get;
  double absent;  // what a slot without a value reads
};

constexpr double kNone = -1e300;

double Ext(const ZRExtendedNumber& v) { return v.IsEmpty() ? kNone : v.GetRawValue(); }
double Num(const ZRNumber& v) { return v.IsEmpty() ? kNone : v.GetRawValue(); }
double Bas(ZRLVStundenartTable* t) {
  if (!t) return kNone;
  const ZRExtendedNumber* v = t->FindValue(nullptr);
  return v ? Ext(*v) : kNone;
}

const Kind kKinds[] = {
    {"EKTDiffVAM", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.SetEKTDiffVAMSum(cat, qt, ZRExtendedNumber(ZRNumber(v))); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Ext(c.GetEKTDiffVAMSum(cat, qt)); }, kNone},
    {"GKTDiff", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.SetGKTDiffSum(cat, qt, ZRExtendedNumber(ZRNumber(v))); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Ext(c.GetGKTDiffSum(cat, qt)); }, kNone},
    {"UrsGp", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.SetUrsGp(cat, qt, ZRExtendedNumber(ZRNumber(v))); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Ext(c.GetUrsGp(cat, qt)); }, kNone},
    {"EPInclAAF", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.SetEinheitsPreisInclAAF(cat, qt, ZRNumber(v)); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Num(c.GetEinheitsPreisInclAAF(cat, qt)); }, kNone},
    {"Stunden", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.SetStundenProEinheit(cat, qt, ZRNumber(v)); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Num(c.GetStundenProEinheit(cat, qt)); }, kNone},
    {"BASMengen", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.BasMengenTable(cat, qt).SetAt(nullptr, ZRExtendedNumber(ZRNumber(v))); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Bas(c.GetBASMengen(cat, qt)); }, kNone},
    {"BASStunden", [](ZRLVCalcItem& c, int cat, unsigned char qt, double v) { c.BasStundenTable(cat, qt).SetAt(nullptr, ZRExtendedNumber(ZRNumber(v))); },
     [](ZRLVCalcItem& c, int cat, unsigned char qt) { return Bas(c.GetBASStunden(cat, qt)); }, kNone},
};
constexpr int kNumKinds = sizeof kKinds / sizeof kKinds[0];
constexpr int kRemovable = 3;  // the first three are removed by the run's steps

void Probe::Remove(int kind, int category, unsigned char qt) {
  ZRLVSlotMap<ZRExtendedNumber> Rare::*maps[kRemovable] = {&Rare::ektDiffVAM, &Rare::gktDiff, &Rare::ursGp};
  StoreRare(maps[kind], category, qt, ZRExtendedNumber());
}

// What an item holds: (kind, category, qt) -> value; and the estimate of the caches over time.
struct Model {
  std::map<std::tuple<int, int, int>, double> values;
  long long itl2 = 0;
};

const int kCategories[] = {1, 2, 0x400};
const unsigned char kTypes[] = {0, 6};

void ExpectAs(Probe& c, const Model& m, int step) {
  for (int k = 0; k < kNumKinds; ++k)
    for (int cat : kCategories)
      for (unsigned char qt : kTypes) {
        auto it = m.values.find({k, cat, qt});
        const double want = it == m.values.end() ? kKinds[k].absent : it->second;
        ASSERT_EQ(Bits(kKinds[k].get(c, cat, qt)), Bits(want))
            << kKinds[k].name << " category " << cat << " qt " << int(qt) << " step " << step;
      }
  ASSERT_EQ(c.GetAllocatedMemoryITL2(), m.itl2) << "step " << step;
}

}  // namespace

TEST(CalcItemRarePart, ReadingAndRemovingMakeNoPart) {
  Probe c;
  Model none;
  ExpectAs(c, none, -1);
  for (int k = 0; k < kRemovable; ++k) c.Remove(k, 1, 0);
  c.FreeAllocatedMemoryITL2();
  c.ClearAllCalculations();
  Probe copy;
  copy.Copy(c);
  EXPECT_FALSE(c.HasPart());
  EXPECT_FALSE(copy.HasPart());
  // A sized estimate makes it, and then an estimate of nothing keeps it.
  Probe sized;
  sized.SetStundenProEinheit(1, 0, ZRNumber(2));
  sized.FreeAllocatedMemoryITL2();
  EXPECT_TRUE(sized.HasPart());
}

TEST(CalcItemRarePart, AnswersAsAMapOfTheWrittenValuesUnderRandomChanges) {
  std::mt19937 random(1531);
  Probe items[2];
  Model models[2];
  for (int step = 0; step < 1500; ++step) {
    const int i = static_cast<int>(random() % 2);
    Probe& c = items[i];
    Model& m = models[i];
    const int k = static_cast<int>(random() % kNumKinds);
    const int cat = kCategories[random() % 3];
    const unsigned char qt = kTypes[random() % 2];
    switch (random() % 10) {
      case 0: {
        // Emptying keeps the hour-type tables where they are, emptied.
        ZRLVStundenartTable* before = c.GetBASMengen(cat, qt);
        c.ClearAllCalculations();
        EXPECT_EQ(c.GetBASMengen(cat, qt), before);
        m.values.clear();
        break;
      }
      case 1:
        items[1 - i].Copy(c);
        models[1 - i] = m;
        break;
      case 2:
        if (k < kRemovable) {
          const bool had = c.HasPart();
          c.Remove(k, cat, qt);
          EXPECT_EQ(c.HasPart(), had);
          m.values.erase({k, cat, qt});
        }
        break;
      case 3:
        m.itl2 = static_cast<long long>(random() % 3) * 96;
        if (m.itl2 == 0) {
          c.FreeAllocatedMemoryITL2();
        } else {
          c.SetSized(m.itl2);
        }
        break;
      default: {
        const double v = 0.5 + static_cast<double>(random() % 1000) / 8;
        kKinds[k].set(c, cat, qt, v);
        m.values[{k, cat, qt}] = v;
        break;
      }
    }
    ExpectAs(items[0], models[0], step);
    ExpectAs(items[1], models[1], step);
  }
}

}  // namespace calc_item_rare_part_test
