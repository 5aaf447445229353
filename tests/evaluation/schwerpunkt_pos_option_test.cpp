// The key-position option of an LV's basic data: its stored text, the
// normalisation of read settings, the marks of its setters, copy and compare.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/LvFixture.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "lv/ZRLVGemeinkosten.h"
#include "evaluation/ZRLVSchwerpunktPosOption.h"
#include "lv/ZRLVGrunddaten.h"

namespace evaluation_schwerpunkt_pos_option_test {

using namespace korvel::test;

// A new option counts as modified and in need of recalculation before any setter ran.
TEST(SchwerpunktPosOption, DefaultsWriteTheirText) {
  ZRLVSchwerpunktPosOption option;
  EXPECT_EQ(option.GetErmittlungsModus(), 0);
  EXPECT_DOUBLE_EQ(option.GetGrenzProzentGP(), 80.0);
  EXPECT_DOUBLE_EQ(option.GetGrenzProzentGKT(), 80.0);
  EXPECT_TRUE(option.MustRecalc());
  EXPECT_TRUE(option.IsModified());
  // The text is built on this call in the order mode, price limit, cost limit, post-sort mode, GdV
  // mode, and a whole percent such as 80.0 is written without decimals.
  option.CopyOptionToString();
  EXPECT_EQ(option.GetOptionStr(), "0 80 80 0 0");
}

// Each value is checked on its own: a mode of 5 falls back to 0 and a limit of 120 or -1 to 80,
// while a limit of 0 or 100 is still in range and stays.
TEST(SchwerpunktPosOption, TextReadsBackAndIsNormalised) {
  struct Case {
    const char* text;
    int mode;
    double gp, gkt;
    int postSort, gdv;
  };
  // In the text "x" no number can be read, so the limits become 0 and not the default 80, because
  // 0 is a permitted percent. A number too large for an int costs only its own value: the mode
  // reads 0, but the 50 50 after it and the closing 1 are still taken.
  const Case cases[] = {
      {"1 62.5 90 3 1", 1, 62.5, 90.0, 3, 1},
      {"5 120 -1 7 3", 0, 80.0, 80.0, 0, 0},  // out of range: defaults
      {"1 0 100", 1, 0.0, 100.0, 0, 0},       // missing values read 0
      {"x", 0, 0.0, 0.0, 0, 0},
      {"99999999999 50 50 -99999999999 1", 0, 50.0, 50.0, 0, 1},
  };
  for (const Case& c : cases) {
    ZRLVSchwerpunktPosOption option;
    option.GetOptionStr() = c.text;
    // The mark is cleared first because a new option already carries it; only then does the check
    // below show that reading sets it.
    option.SetModified(false);
    option.CopyStringToOption();
    EXPECT_EQ(option.GetErmittlungsModus(), c.mode) << c.text;
    EXPECT_DOUBLE_EQ(option.GetGrenzProzentGP(), c.gp) << c.text;
    EXPECT_DOUBLE_EQ(option.GetGrenzProzentGKT(), c.gkt) << c.text;
    EXPECT_EQ(option.GetNachSortierung(), c.postSort) << c.text;
    EXPECT_EQ(option.GetModusGdVkalkIst(), c.gdv) << c.text;
    EXPECT_TRUE(option.IsModified());

    // The normalised values must survive a second trip: "5 120 -1 7 3" is written back as "0 80 80
    // 0 0", which reads without another correction.
    ZRLVSchwerpunktPosOption back;
    option.CopyOptionToString();
    back.GetOptionStr() = option.GetOptionStr();
    back.CopyStringToOption();
    EXPECT_TRUE(back == option) << c.text;
  }
}

// Empty text differs from unreadable text: "x" sets both limits to 0, whereas an empty string
// leaves the 55 and the cleared mark as they were.
TEST(SchwerpunktPosOption, EmptyTextChangesNothing) {
  ZRLVSchwerpunktPosOption option;
  option.SetGrenzProzentGP(55.0);
  option.SetModified(false);
  option.CopyStringToOption();
  EXPECT_DOUBLE_EQ(option.GetGrenzProzentGP(), 55.0);
  EXPECT_FALSE(option.IsModified());
}

TEST(SchwerpunktPosOption, KindOfTheLVForcesTheMode) {
  ZRLVGemeinkosten overhead;
  ZRLVSchwerpunktPosOption a;
  a.SetLVPtr(&overhead);
  a.GetOptionStr() = "0 80 80 0 0";
  a.CopyStringToOption();
  EXPECT_EQ(a.GetErmittlungsModus(), 1);
  EXPECT_TRUE(overhead.IsModified());  // reading marks the basic data of the LV

  // The opposite case to the overhead LV: a stored mode 1 is forced back to 0 for a subcontractor
  // LV.
  ZRLVNachUnternehmer nu;
  ZRLVSchwerpunktPosOption b;
  b.SetLVPtr(&nu);
  b.GetOptionStr() = "1 80 80 0 0";
  b.CopyStringToOption();
  EXPECT_EQ(b.GetErmittlungsModus(), 0);
}

TEST(SchwerpunktPosOption, SettersMarkOnAChange) {
  TestLvPlain lv;
  ZRLVSchwerpunktPosOption option;
  option.SetLVPtr(&lv);
  // The marks add up from step to step, so all four are cleared before each setter; otherwise a
  // mark left by the previous setter would satisfy the next check.
  auto reset = [&] {
    option.SetMustRecalc(false);
    option.SetModified(false);
    lv.GetLVGrunddaten()->SetModified(0);
    lv.SetModified(0);
  };
  reset();
  option.SetGrenzProzentGP(80.0);  // unchanged
  EXPECT_FALSE(option.MustRecalc());
  EXPECT_FALSE(lv.IsModified());

  option.SetGrenzProzentGKT(70.0);
  EXPECT_TRUE(option.MustRecalc());
  EXPECT_TRUE(option.IsModified());
  EXPECT_TRUE(lv.IsModified());

  reset();
  option.SetLVzuFiltern(1);  // marks the option, not the basic data
  EXPECT_TRUE(option.MustRecalc());
  EXPECT_TRUE(option.IsModified());
  EXPECT_FALSE(lv.IsModified());

  reset();
  option.SetModusGdVkalkIst(1);  // no recalculation
  EXPECT_FALSE(option.MustRecalc());
  EXPECT_TRUE(option.IsModified());
  EXPECT_TRUE(lv.IsModified());

  // In an overhead-cost LV the mode marks only the recalculation.
  ZRLVGemeinkosten overhead;
  ZRLVSchwerpunktPosOption o;
  o.SetLVPtr(&overhead);
  o.SetMustRecalc(false);
  o.SetModified(false);
  overhead.SetModified(0);
  // This is the mode that reading forces on an overhead-cost LV anyway.
  o.SetErmittlungsModus(1);
  EXPECT_TRUE(o.MustRecalc());
  EXPECT_FALSE(o.IsModified());
  EXPECT_FALSE(overhead.IsModified());
}

TEST(SchwerpunktPosOption, AssignmentCopiesTheSettingsOnly) {
  ZRLVSchwerpunktPosOption source;
  source.SetErmittlungsModus(1);
  source.SetGrenzProzentGP(10.0);
  source.SetBieterNummer(4);
  source.SetAEStr("AE1");
  ZRLVSchwerpunktPosOption target;
  target = source;
  EXPECT_EQ(target.GetErmittlungsModus(), 1);
  EXPECT_DOUBLE_EQ(target.GetGrenzProzentGP(), 10.0);
  // The bidder number and the unit text are left behind by assignment, and the comparison ignores
  // them too: the target equals the source although 0 stands against 4. The copy constructor below
  // does take the number along.
  EXPECT_EQ(target.GetBieterNummer(), 0);
  EXPECT_TRUE(target.GetAEStr().IsEmpty());
  EXPECT_TRUE(target == source);

  ZRLVSchwerpunktPosOption copy(source);
  EXPECT_EQ(copy.GetBieterNummer(), 4);

  // Both sides get the same NaN and were equal just before, so the difference can come only from
  // the rule that NaN compares unequal even to itself.
  target.SetGrenzProzentGP(std::numeric_limits<double>::quiet_NaN());
  source.SetGrenzProzentGP(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(target != source);  // an empty percent is never equal
}

}  // namespace evaluation_schwerpunkt_pos_option_test
