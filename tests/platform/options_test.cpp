// Options: present and absent answers per type and context, project options
// over host defaults, categories falling back to the application.

#include <gtest/gtest.h>

#include "common/ScratchDir.h"

#include <filesystem>
#include <optional>

#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"

namespace platform_options_test {


// Sets option texts on the process-wide option manager and reads them back as typed values, with
// and without a context. Defaults are kept in memory, while project options go to a database
// handed to the manager. A read with a category tries that category first and then the
// application. The fixture clears the shared manager around each test, and a database must be
// attached before an option is stored in it.
class TOBo : public ZRBO {
  ZR_DECLARE_DYNCREATE(TOBo)
};
ZR_IMPLEMENT_DYNCREATE(TOBo, ZRBO, 61101)

namespace {

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_dir.Path() + "/project.kvp";
    theOptMgrPtr->ClearDefaults();
  }
  // The manager outlives the fixture, so defaults or a database left here would answer in the next
  // test.
  void TearDown() override {
    theOptMgrPtr->SetDatabase(nullptr);
    theOptMgrPtr->ClearDefaults();
  }
  korvel::test::ScratchDir m_dir;
  std::string m_path;
  // Options are set and looked up by this object's address, and Find on its class returns the same
  // address.
  ZRBOCategory m_category{TOBo::GetThisClass(), 0, 0, 0, 0, 0};
};

}  // namespace

TEST_F(OptionsTest, EachTypeAnswersOnlyWhenTheOptionExists) {
  theOptMgrPtr->SetDefault(16776, "3");
  theOptMgrPtr->SetDefault(7494, "12.5");
  theOptMgrPtr->SetDefault(100, "Kalkulation");
  theOptMgrPtr->SetDefault(101, "70000");  // too big for a short

  short s = -1;
  int i = -1;
  long l = -1;
  double d = -1;
  ZRString t = "x";
  EXPECT_EQ(theOptMgrPtr->GetOption(16776, s), 1);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(theOptMgrPtr->GetOption(16776, i), 1);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(theOptMgrPtr->GetOption(16776, l), 1);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(theOptMgrPtr->GetOption(7494, d), 1);
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(theOptMgrPtr->GetOption(100, t), 1);
  EXPECT_EQ(t, "Kalkulation");

  // Absent, or not of the asked type: 0 and the value untouched.
  s = 9;
  EXPECT_EQ(theOptMgrPtr->GetOption(9166, s), 0);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(theOptMgrPtr->GetOption(100, i), 0);
  // 70000 is above the short limit of 32767, so this read answers 0, while the same text read as
  // an int succeeds below.
  EXPECT_EQ(theOptMgrPtr->GetOption(101, s), 0);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(theOptMgrPtr->GetOption(101, i), 1);
  // "12.5" reads as a double, but it is no whole number, so the long read is refused rather than
  // cut to 12.
  EXPECT_EQ(theOptMgrPtr->GetOption(7494, l), 0);
  EXPECT_EQ(theOptMgrPtr->GetOption(100, d), 0);
  EXPECT_EQ(theOptMgrPtr->GetOption(16776, i, theAppPtr), 1);
}

TEST_F(OptionsTest, CategoryContextFallsBackToTheApplication) {
  theOptMgrPtr->SetDefault(500, "1");
  theOptMgrPtr->SetDefault(501, "2", &m_category);
  int v = 0;
  EXPECT_EQ(theOptMgrPtr->GetOption(500, v, &m_category), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(theOptMgrPtr->GetOption(501, v, &m_category), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(theOptMgrPtr->GetOption(501, v), 0);  // the application has none
  EXPECT_EQ(ZRBOCategory::Find(TOBo::GetThisClass()), &m_category);
}

TEST_F(OptionsTest, ProjectOptionsOverrideDefaultsAndPersist) {
  theOptMgrPtr->SetDefault(600, "1", &m_category);
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    theOptMgrPtr->SetDatabase(db.get());
    theOptMgrPtr->SetOption(600, "4", &m_category);
    theOptMgrPtr->SetOption(601, "7");
  }
  int v = 0;
  EXPECT_EQ(theOptMgrPtr->GetOption(600, v, &m_category), 1);  // database closed: the default
  EXPECT_EQ(v, 1);
  auto db = ZRDatabase::Open(m_path);
  theOptMgrPtr->SetDatabase(db.get());
  EXPECT_EQ(theOptMgrPtr->GetOption(600, v, &m_category), 1);
  EXPECT_EQ(v, 4);
  // Option 601 was stored without a context, so the category read falls back to the application's
  // stored value, just as it does for defaults.
  EXPECT_EQ(theOptMgrPtr->GetOption(601, v, &m_category), 1);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(theOptMgrPtr->GetOption(602, v, &m_category), 0);
}

TEST_F(OptionsTest, AnOptionRecordIsFoundPerContextAndReadsAsASmallNumber) {
  theOptMgrPtr->SetDefault(700, "0", &m_category);
  theOptMgrPtr->SetDefault(701, "1");
  theOptMgrPtr->SetDefault(702, "an");
  theOptMgrPtr->SetDefault(703, "300");  // too big for a char
  EXPECT_FALSE(theOptMgrPtr->FindOption(700).has_value());  // only the category has it
  struct Case {
    unsigned id;
    int found;
    char value;
  };
  // For 702 and 703 the record exists but its text does not fit a char, so GetValue answers 0 and
  // the 9 set before the call stays.
  const Case cases[] = {{700, 1, 0}, {701, 1, 1}, {702, 0, 9}, {703, 0, 9}};
  for (const Case& c : cases) {
    const std::optional<ZROption> option = theOptMgrPtr->FindOption(c.id, &m_category);
    ASSERT_TRUE(option.has_value()) << c.id;
    EXPECT_EQ(option->GetId(), c.id);
    char value = 9;
    EXPECT_EQ(option->GetValue(value), c.found) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
  }
  EXPECT_EQ(theOptMgrPtr->FindOption(702)->GetText(), "an");
  EXPECT_FALSE(theOptMgrPtr->FindOption(704, &m_category).has_value());
}

// No fixture clears the profile or the configuration, so the test empties both itself. The last
// argument of GetProfileInt is the answer for a missing entry.
TEST(HostSettingsTest, ProfileAndSwitchesDefaultOff) {
  EXPECT_EQ(theAppPtr->GetProfileInt("Globals", "LVCalc0030Off", 0), 0);
  theAppPtr->SetProfileInt("Globals", "LVCalc0030Off", 1);
  EXPECT_EQ(theAppPtr->GetProfileInt("Globals", "LVCalc0030Off", 0), 1);
  theAppPtr->ClearProfile();
  EXPECT_FALSE(theConfiguration.WithZeitschiene());
  theConfiguration.Set("WithZeitschiene", true);
  EXPECT_TRUE(theConfiguration.WithZeitschiene());
  theConfiguration.Clear();
}

}  // namespace platform_options_test
