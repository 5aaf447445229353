// The option map of an LV and its text form, the defaults, the decimals
// option and the evaluation settings read from the application's options.

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "common/LvFixture.h"
#include "order/ZRLVAuftrag.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVDecimalsOption.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZROptionManager.h"

namespace lv_options_test {

using namespace korvel::test;

namespace {

// Copies the option map position by position into a std::map, so that a test can compare the whole
// content with one ==.
std::map<unsigned, long> MapOf(const ZRLV& lv) {
  std::map<unsigned, long> out;
  const ZRLVOptionMap& m = lv.GetOptionMap();
  for (int i = 0; i < m.GetSize(); ++i) out[m.GetKeyAt(i)] = m.GetValueAt(i);
  return out;
}

}  // namespace

// ---- text form -------------------------------------------------------------------------

TEST(LvOptionText, WritesEntriesInIdOrder) {
  TestLvPlain lv;
  lv.SetOption(21954, 2);
  lv.SetOption(19935, 1);
  // The entries went in as 21954, 19935 and come out by rising id. Each one is the id, a comma,
  // the value and a closing @, so two entries of 8 characters give the length 16.
  const ZRString text = lv.SerializeOption();
  EXPECT_EQ(text, "19935,1@21954,2@");
  EXPECT_EQ(text.GetLength(), 16);

  TestLvPlain other;
  other.SetOption(21954, 1);
  other.SetOption(15494, -3);
  EXPECT_EQ(other.SerializeOption(), "15494,-3@21954,1@");

  EXPECT_EQ(TestLvPlain().SerializeOption(), "");
}

TEST(LvOptionText, ReadsTextsAsTheLoadDoes) {
  struct Case {
    const char* text;
    std::map<unsigned, long> expected;
  };
  // An entry without a comma is dropped, like the x in the second text, while a last entry without
  // its @ still counts. In "a,b@" the comma is there, so the entry is kept with both parts read as
  // 0. Ids are unsigned and a negative one wraps round: -5 becomes 4294967291.
  const Case cases[] = {
      {"19935,1@21954,2@", {{19935, 1}, {21954, 2}}},
      {"x@21954,2", {{21954, 2}}},
      {"a,b@", {{0, 0}}},
      {"", {}},
      {"@@@", {}},
      {" 12 , -7 @", {{12, -7}}},
      {"5,1@5,9@", {{5, 9}}},               // a later entry of the same id wins
      {"7,3x@8,4,5@", {{7, 3}, {8, 4}}},    // conversion stops at the first non-digit
      {"21954,0@", {{21954, 0}}},           // a stored 0 is kept as read
      // Beyond their range the numbers stop at its end instead of overflowing.
      {"1,99999999999999999999@", {{1, LONG_MAX}}},
      {"2,-99999999999999999999@", {{2, LONG_MIN}}},
      {"99999999999,1@", {{UINT32_MAX, 1}}},
      {"-99999999999,1@", {{static_cast<unsigned>(INT32_MIN), 1}}},
      {"-5,1@", {{static_cast<unsigned>(-5), 1}}},
  };
  for (const Case& c : cases) {
    TestLvPlain lv;
    lv.SetOption(4711, 1);  // replaced by the read
    lv.DeSerializeOption(c.text);
    EXPECT_EQ(MapOf(lv), c.expected) << c.text;
  }
}

TEST(LvOptionText, StoredTextReadsBackEqual) {
  TestLvPlain lv;
  lv.SetOption(21954, 2);
  lv.SetOption(15494, -1);
  lv.SetOption(16064, LONG_MAX);
  lv.SetOption(1, LONG_MIN);
  lv.SetOption(UINT32_MAX, 1);
  lv.SetOption(static_cast<unsigned>(-5), 2);
  // SetOptionText only stores the text. The map of the second LV is filled by DeSerializeOption
  // without an argument, which reads that stored text.
  lv.SetOptionText(lv.SerializeOption());
  TestLvPlain back;
  back.SetOptionText(lv.GetOptionText());
  back.DeSerializeOption();
  EXPECT_EQ(MapOf(back), MapOf(lv));
  EXPECT_EQ(back.SerializeOption(), lv.SerializeOption());
  EXPECT_FALSE(back.IsModified());  // reading is no change
}

// ---- map operations ------------------------------------------------------------------------

TEST(LvOptionMap, SetOptionStoresChangesOnly) {
  TestLvPlain lv;
  EXPECT_EQ(lv.GetOption(21954), 0);

  // An absent option already reads as 0, so storing 0 adds no entry and sets no mark.
  lv.SetOption(21954, 0);  // absent id, value 0
  EXPECT_TRUE(lv.GetOptionMap().IsEmpty());
  EXPECT_FALSE(lv.IsModified());

  lv.SetOption(21954, 2);
  EXPECT_EQ(lv.GetOption(21954), 2);
  EXPECT_TRUE(lv.IsModified());

  lv.SetModified(0);
  lv.SetOption(21954, 2);  // same value
  EXPECT_FALSE(lv.IsModified());

  // Setting 0 removes the entry, whereas a 0 read from a text stays in the map. GetOption answers
  // 0 either way, so only the map shows the difference.
  lv.SetOption(21954, 0);  // present id: removed
  EXPECT_TRUE(lv.GetOptionMap().IsEmpty());
  EXPECT_TRUE(lv.IsModified());
}

TEST(LvOptionMap, DefaultsComeFromTheLVsCategory) {
  OptionScope options;
  // The category is built from the class of the offer spy. A default set for it wins over the
  // application's value for LVs of that class, so 21955 gives 2 for the offer and 1 for the plain
  // LV.
  ZRBOCategory category(LvSpyOf<ZRLVAngebot>::GetThisClass(), 0, 0, 0, 0, 0);
  options.Set(21955, "1");             // the application's value
  options.Set(21955, "2", &category);  // the offer LV's
  options.Set(15494, "6");

  LvSpyOf<ZRLVAngebot> lv;
  lv.SetOption(4711, 3);
  lv.SetOptionText("4711,3@");
  // The reset builds the map anew and empties the stored text. If the text stayed, a later read
  // would bring 4711 back.
  lv.SetAllOptionsToDefault();
  EXPECT_EQ(lv.SerializeOption(), "15494,6@21954,2@");
  EXPECT_TRUE(lv.GetOptionText().IsEmpty());
  // GetDefaultOption takes the id used by the option manager, 21955, and not 21954, under which
  // the LV keeps the value.
  EXPECT_EQ(lv.GetDefaultOption(21955), 2);
  EXPECT_EQ(lv.GetDefaultOption(99999), 0);

  TestLvPlain plain;
  plain.SetAllOptionsToDefault();
  EXPECT_EQ(plain.SerializeOption(), "21954,1@");
  // The reset of a plain LV left 15494 out although it has a default; asked for by id, the 6 is
  // taken.
  plain.SetDefaultOption(15494);
  EXPECT_EQ(plain.GetOption(15494), 6);
}

TEST(LvOptionMap, NoOptionManagerValueGivesAnEmptyMap) {
  OptionScope options;
  TestLvPlain lv;
  lv.SetOption(5, 5);
  lv.SetAllOptionsToDefault();
  EXPECT_TRUE(lv.GetOptionMap().IsEmpty());
  EXPECT_EQ(lv.GetTextFormat(), 0);
  // The text format has no store of its own: it is kept as option 21954, and an absent entry reads
  // as format 0.
  lv.SetTextFormat(1);
  EXPECT_EQ(lv.GetOption(21954), 1);
}

// ---- decimals ------------------------------------------------------------------------------

TEST(LvDecimals, OptionTextGivesThreeValuesInRange) {
  struct Case {
    const char* text;  // null: the option is absent
    int menge, kasMenge, kosten;
  };
  // Values from 0 to 9 are accepted. In "12 3" the 12 is out of range and becomes 3, the 3 stays,
  // and the missing third field reads 0. The fallback 2 for the costs appears only when the whole
  // option is absent. Letters read as 0, which is in range and therefore stays.
  const Case cases[] = {
      {"4 5 1", 4, 5, 1},
      {"12 3", 3, 3, 0},
      {nullptr, 3, 3, 2},
      {"0 9 9", 0, 9, 9},
      {"-1 10 5", 3, 3, 5},
      {"99999999999999999999 2 2", 3, 2, 2},  // saturates, then out of range
      {"7", 7, 0, 0},
      {"1  2", 1, 0, 2},  // two blanks: an empty field between them
      {"x y z", 0, 0, 0},
  };
  for (const Case& c : cases) {
    OptionScope options;
    if (c.text) options.Set(ZRLVDecimalsOption::kOptionId, c.text);
    ZRLVDecimalsOption reader;
    reader.Read();
    EXPECT_EQ(reader.GetDecimalsMenge(), c.menge) << (c.text ? c.text : "absent");
    EXPECT_EQ(reader.GetDecimalsKASMenge(), c.kasMenge) << (c.text ? c.text : "absent");
    EXPECT_EQ(reader.GetDecimalsKosten(), c.kosten) << (c.text ? c.text : "absent");
  }
}

TEST(LvDecimals, FieldReadersMoveFieldByField) {
  ZRLVDecimalsOption reader;
  // SetText supplies the text without the option manager. Each read uses up one field, whether
  // ReadDouble or ReadInt asks, so the calls have to follow the order of the fields.
  reader.SetText("80 -2.5 +7 x");
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), 80.0);
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), -2.5);
  EXPECT_EQ(reader.ReadInt(), 7);
  EXPECT_EQ(reader.ReadInt(), 0);
  // Past the end every field reads empty.
  EXPECT_EQ(reader.ReadInt(), 0);
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), 0.0);
}

TEST(LvDecimals, LVKeepsItsDecimalsUntilTheCacheIsReset) {
  OptionScope options;
  options.Set(ZRLVDecimalsOption::kOptionId, "4 5 1");
  TestLvPlain lv;
  EXPECT_EQ(lv.GetDecimalsMenge(), 4);
  // The first get has read and kept the decimals, so a changed option has no effect on this LV
  // until ResetDecimals.
  options.Set(ZRLVDecimalsOption::kOptionId, "6 5 1");
  EXPECT_EQ(lv.GetDecimalsMenge(), 4);
  lv.ResetDecimals();
  EXPECT_EQ(lv.GetDecimalsMenge(), 6);
  theOptMgrPtr->RemoveDefault(ZRLVDecimalsOption::kOptionId);
  lv.ResetDecimals();
  EXPECT_EQ(lv.GetDecimalsMenge(), 3);
}

// ---- evaluation settings ---------------------------------------------------------------------

TEST(LvEvaluationOptions, EvaluationUnitTakesTheFirstBitSet) {
  struct Case {
    int bits;
    int unit;  // the unit was 2 before
    int workingDays;
  };
  // The four lowest bits are tried from the lowest up: 0x8 | 0x2 gives unit 1, because 0x2 comes
  // first. If none of them is set, the earlier unit stays. 0x10 stands apart and switches on the
  // working days, so 0x11 gives unit 0 and working days 1.
  const Case cases[] = {
      {0x1 | 0x4, 0, 0}, {0x2, 1, 0}, {0x4, 2, 0}, {0x8 | 0x2, 1, 0}, {0x8, 3, 0},
      {0x0, 2, 0},       {0x10, 2, 1}, {0x11, 0, 1},
      {0x100, 2, 0},  // only the low byte counts
  };
  for (const Case& c : cases) {
    OptionScope options;
    options.Set(23021, ZRString(std::to_string(c.bits)));
    TestLvPlain lv;
    // A new LV has unit 0, so starting from 2 separates a unit that was kept from one that was set
    // to 0.
    lv.SetEvaluationUnit(2);
    lv.UpdateDueToOption();
    EXPECT_EQ(lv.GetEvaluationUnit(), c.unit) << c.bits;
    EXPECT_EQ(lv.GetChkOnlyWorkingDays(), c.workingDays) << c.bits;
  }
}

TEST(LvEvaluationOptions, CriteriaFollowTheirBits) {
  OptionScope options;
  // 31 has the five lowest bits set, one for each criterion.
  options.Set(23531, "31");
  TestLvPlain plain;
  plain.UpdateDueToOption();
  EXPECT_EQ(plain.GetEvalCritBoQ(), 1);
  EXPECT_EQ(plain.GetEvalCritCTK(), 1);
  EXPECT_EQ(plain.GetEvalCritCTKCat(), 1);
  EXPECT_EQ(plain.GetEvalCritProcess(), 1);
  EXPECT_EQ(plain.GetEvalCritComponent(), 1);

  // No component criterion in an order LV.
  LvSpyOf<ZRLVAuftrag> order;
  order.UpdateDueToOption();
  EXPECT_EQ(order.GetEvalCritBoQ(), 1);
  EXPECT_EQ(order.GetEvalCritComponent(), 0);

  // A clear bit keeps the criterion as it was.
  options.Set(23531, "2");
  TestLvPlain kept;
  kept.SetEvalCritProcess(1);
  kept.UpdateDueToOption();
  EXPECT_EQ(kept.GetEvalCritBoQ(), 0);
  EXPECT_EQ(kept.GetEvalCritCTK(), 1);
  EXPECT_EQ(kept.GetEvalCritProcess(), 1);
}

TEST(LvEvaluationOptions, CriteriaCollectTheirListEntries) {
  OptionScope options;
  options.Set(23531, ZRString(std::to_string(0x1 | 0x4 | 0x10)));
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Angebot);
  ZRLV* vw = project.AddSpyLV(LvKind::Vorwert, "VW");
  // The link has to exist before the update, since the component list is collected from the
  // previous values at that time.
  ASSERT_EQ(lv->GetLVGrunddaten()->AddVorwert(vw), 1);
  lv->UpdateDueToOption();
  ASSERT_EQ(lv->GetEvalComponents().GetSize(), 1);
  EXPECT_EQ(lv->GetEvalComponents().GetAt(0), vw);
  EXPECT_EQ(lv->GetEvalBoQCurrency(), "EUR");
  EXPECT_EQ(lv->GetEvalCTKCatCurrency(), "EUR");
  // The manager is shared by the process, so the currency must not stay behind for later tests.
  theCurrencyConversionManager.SetBOKeyKAW("");
}

TEST(LvEvaluationOptions, EvaluationQuantityOnlyWhenTheOptionExists) {
  OptionScope options;
  TestLvPlain lv;
  lv.SetEvalQty(7);
  lv.UpdateDueToOption();
  EXPECT_EQ(lv.GetEvalQty(), 7);
  // A present "0" overwrites the 7, so an option set to 0 is not the same as an absent one.
  options.Set(23548, "0");
  lv.UpdateDueToOption();
  EXPECT_EQ(lv.GetEvalQty(), 0);
}

TEST(LvEvaluationOptions, EvaluationValuesFromTheCharactersOf23547) {
  struct Case {
    const char* text;  // null: absent
    int values[5];
  };
  // The position decides the target: BoQ, CTK, CTKCat, process, component. A character that is no
  // digit counts as 0, so "a1-b2" gives 0, 1, 0, 0, 2, and characters after the fifth are ignored.
  const Case cases[] = {
      {"1234", {1, 2, 3, 4, 0}},
      {"12345", {1, 2, 3, 4, 5}},
      {"9876543", {9, 8, 7, 6, 5}},
      // Shorter texts read 0 beyond their end instead of failing.
      {"12", {1, 2, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0}},
      {nullptr, {0, 0, 0, 0, 0}},
      {"a1-b2", {0, 1, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    OptionScope options;
    if (c.text) options.Set(23547, c.text);
    TestLvPlain lv;
    // The 8 must not survive: where the fifth character or the whole option is missing, the value
    // becomes 0. This differs from the evaluation quantity, which an absent option leaves alone.
    lv.SetEvalComponentVal(8);
    ASSERT_NO_THROW(lv.UpdateDueToOption()) << (c.text ? c.text : "absent");
    const int got[5] = {lv.GetEvalBoQVal(), lv.GetEvalCTKVal(), lv.GetEvalCTKCatVal(), lv.GetEvalProcessVal(),
                        lv.GetEvalComponentVal()};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.values[i]) << (c.text ? c.text : "absent") << " " << i;
  }
}

TEST(LvEvaluationOptions, ShortOptionTextDoesNotStopANewLV) {
  OptionScope options;
  options.Set(23547, "1");
  TestLvPlain lv;
  // InitNewBO and ReInitialize both read the evaluation options, so a text of one character has to
  // pass on either way.
  ASSERT_NO_THROW(lv.InitNewBO());
  EXPECT_EQ(lv.GetEvalBoQVal(), 1);
  // The text is stored first because ReInitialize fills the option map from it.
  lv.SetOptionText(lv.SerializeOption());
  ASSERT_NO_THROW(lv.ReInitialize());
  EXPECT_EQ(lv.GetEvalCTKVal(), 0);
}

}  // namespace lv_options_test
