// The outlier option of a subcontractor LV: its stored text per category,
// reading damaged texts, the filter over positions, and that closing an LV
// writes the setting only when it changed.

#include <gtest/gtest.h>

#include <memory>

#include "common/NuFixture.h"
#include "platform/ZROptionManager.h"
#include "subcontract/ZRNuAusreisserOption.h"

namespace subcontract_nu_outlier_option_test {

using namespace korvel::test;

namespace {

// The option store of the project while the test runs.
class OptionStore {
 public:
  explicit OptionStore(LvProject& project) { theOptMgrPtr->SetDatabase(project.GetDatabase()); }
  ~OptionStore() { theOptMgrPtr->SetDatabase(nullptr); }
  OptionStore(const OptionStore&) = delete;
  OptionStore& operator=(const OptionStore&) = delete;
};

ZRString Stored() {
  ZRString text;
  theOptMgrPtr->GetOption(OPTION_NU_AUSREISSER, text, &ZRLVNachUnternehmer::Category());
  return text;
}

ZRString DbText(double v) { return ZRNumber(v).GetDbValue(); }

// A position that is an outlier for the bidders the test names.
class OutlierPosition : public ZRLVPosItem {
 public:
  ZRVergabeBieter* outlierFor = nullptr;
  bool IsAusreisserPosition(ZRVergabeEinheit*, ZRVergabeBieter* b) override { return b == outlierFor; }
};

}  // namespace

TEST(NuOutlierOption, FreshOptionStoresDefaultsUnderTheCategory) {
  LvProject project;
  OptionScope scope;
  OptionStore store(project);
  ZRLVNachUnternehmer lv;
  ZRNuAusreisserOption& option = lv.GetAusreisserOption();
  EXPECT_EQ(option.GetLV(), &lv);
  EXPECT_EQ(lv.GetAusreisserSchwelle(), ZRNumber(10));
  ASSERT_TRUE(option.Save());
  EXPECT_EQ(Stored(), ZRString("0;0;0;") + DbText(10));

  // Another LV of the category reads what this one stored.
  option.SetValue1(-3);
  option.SetFilterActive(1);
  option.SetValue3(2147483647);
  option.SetThreshold(ZRNumber(12.5));
  ASSERT_TRUE(option.Save());
  ZRLVNachUnternehmer other;
  EXPECT_TRUE(other.UpdateFilterAusreisser());
  EXPECT_EQ(other.GetAusreisserOption().GetValue1(), -3);
  EXPECT_TRUE(other.IsAusreisserFilterOn());
  EXPECT_EQ(other.GetAusreisserOption().GetValue3(), 2147483647);
  EXPECT_EQ(other.GetAusreisserSchwelle(), ZRNumber(12.5));
}

TEST(NuOutlierOption, WithoutLvOrStoreNothingIsReadOrWritten) {
  OptionScope scope;
  ZRNuAusreisserOption loose;
  EXPECT_FALSE(loose.Load());
  EXPECT_FALSE(loose.Save());
  // An LV without project database has nowhere to write.
  ZRLVNachUnternehmer lv;
  EXPECT_FALSE(lv.GetAusreisserOption().Save());
  EXPECT_FALSE(lv.UpdateFilterAusreisser());
}

TEST(NuOutlierOption, StoredTextsAreReadAsFarAsTheyRead) {
  struct Case {
    const char* name;
    ZRString text;
    bool answer;
    int v1, filter, v3;
    double threshold;
  };
  const Case cases[] = {
      {"complete", ZRString("4;1;5;") + DbText(7.5), true, 4, 1, 5, 7.5},
      {"number part missing", "4;1;5;", false, 4, 1, 5, 10},
      {"blanks before fields", ZRString(" 4; 1; 5;  ") + DbText(3), true, 4, 1, 5, 3},
      {"only one integer", "8", false, 8, 0, 0, 10},
      {"separator missing", "8;9", false, 8, 9, 0, 10},
      {"not a number", "x;1;1;N", false, 0, 0, 0, 10},
      {"integer out of range ends the read", "99999999999;1;1;N", false, 0, 0, 0, 10},
      {"second integer out of range", "6;-99999999999;1;N", false, 6, 0, 0, 10},
      {"unreadable threshold", "1;1;1;???", false, 1, 1, 1, 10},
      {"empty text", "", false, 0, 0, 0, 10},
      {"overlong threshold", ZRString("1;0;1;") + ZRString(std::string(500, '9')), false, 1, 0, 1, 10},
      // Keys with leading zeros or more digits than the option writes: the
      // threshold is what the option then stores.
      {"threshold key with leading zeros", "984;9;2;K299299", true, 984, 9, 2, -7e-299},
      {"threshold key with 17 digits", "1;1;1;U112345678901234567", true, 1, 1, 1, 12.3456789012346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionScope scope;
    scope.Set(OPTION_NU_AUSREISSER, c.text, &ZRLVNachUnternehmer::Category());
    ZRLVNachUnternehmer lv;
    ZRNuAusreisserOption& option = lv.GetAusreisserOption();
    EXPECT_EQ(option.Load(), c.answer);
    EXPECT_EQ(option.GetValue1(), c.v1);
    EXPECT_EQ(option.IsFilterActive(), c.filter);
    EXPECT_EQ(option.GetValue3(), c.v3);
    EXPECT_EQ(option.GetThreshold(), ZRNumber(c.threshold));
    // What was read is not a change of the user's.
    EXPECT_FALSE(option.IsChanged());
    // What it writes reads back the same.
    if (c.answer) {
      OptionScope again;
      again.Set(OPTION_NU_AUSREISSER, option.FormatText(), &ZRLVNachUnternehmer::Category());
      ZRLVNachUnternehmer other;
      ASSERT_TRUE(other.GetAusreisserOption().Load());
      EXPECT_EQ(other.GetAusreisserOption().GetThreshold(), option.GetThreshold());
    }
  }
}

TEST(NuOutlierOption, FilterKeepsPositionsThatAreOutliersForARealBidder) {
  NuAward t;
  ZRNuAusreisserOption& option = t.nu.lv->GetAusreisserOption();
  OutlierPosition pos;
  // Off: every position passes, also without an active unit.
  EXPECT_TRUE(option.IsInFilter(&pos));
  EXPECT_TRUE(t.nu.lv->IsInAusreisserFilter(&pos));
  option.SetFilterActive(1);
  EXPECT_FALSE(option.IsInFilter(&pos));  // no active unit
  t.a.unit->SetActive(1);
  ASSERT_EQ(t.nu.lv->GetActiveVergabeEinheit(), t.a.unit);
  EXPECT_FALSE(option.IsInFilter(&pos));  // an outlier for no bidder
  pos.outlierFor = t.a.bidders[2];
  EXPECT_TRUE(option.IsInFilter(&pos));
  EXPECT_TRUE(t.nu.lv->IsInAusreisserFilter(&pos));
  pos.outlierFor = t.a.award;  // the award bidder is no real bidder
  EXPECT_FALSE(option.IsInFilter(&pos));

  // An active unit without real bidders shows nothing.
  RealAward empty = AddRealAward(t.nu, "AE2", 0);
  t.a.unit->SetActive(0);
  empty.unit->SetActive(1);
  ASSERT_EQ(t.nu.lv->GetActiveVergabeEinheit(), empty.unit);
  EXPECT_FALSE(option.IsInFilter(&pos));

  // A copy answers for the same LV.
  ZRNuAusreisserOption copy;
  copy = option;
  EXPECT_EQ(copy.GetLV(), t.nu.lv);
  EXPECT_EQ(copy.IsFilterActive(), 1);
}

TEST(NuOutlierOption, ClosingAnLvWritesTheSettingOnlyWhenItChanged) {
  LvProject project;
  OptionScope scope;
  OptionStore store(project);
  {
    ZRLVNachUnternehmer user;
    user.GetAusreisserOption().SetFilterActive(1);
    user.GetAusreisserOption().SetThreshold(ZRNumber(25));
  }
  const ZRString written = ZRString("0;1;0;") + DbText(25);
  EXPECT_EQ(Stored(), written);
  // An LV closed with its defaults, or with what it read, leaves it alone.
  { ZRLVNachUnternehmer untouched; }
  EXPECT_EQ(Stored(), written);
  {
    ZRLVNachUnternehmer reader;
    ASSERT_TRUE(reader.UpdateFilterAusreisser());
    EXPECT_EQ(reader.GetAusreisserSchwelle(), ZRNumber(25));
  }
  EXPECT_EQ(Stored(), written);
  // A change back to the defaults is a change too.
  {
    ZRLVNachUnternehmer reader;
    ASSERT_TRUE(reader.UpdateFilterAusreisser());
    reader.GetAusreisserOption().SetFilterActive(0);
    reader.GetAusreisserOption().SetThreshold(ZRNumber(10));
  }
  EXPECT_EQ(Stored(), ZRString("0;0;0;") + DbText(10));
}

}  // namespace subcontract_nu_outlier_option_test
