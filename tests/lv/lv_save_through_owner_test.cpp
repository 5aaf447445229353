// What an LV stores when the application saves it: the LV alone, with every
// new, changed or deleted item and cost line prepared and written in the same
// save, and every column of its rows read back over a new connection.

#include <gtest/gtest.h>

#include <memory>

#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRDate.h"

namespace lv_save_through_owner_test {

using namespace korvel::test;

namespace {

// Fixes "now" and the user name for the length of a test.
class UserAndDay {
 public:
  UserAndDay() {
    m_previousClock = ZRSetClockHook([] {
      ZRClockReading r;
      r.year = 2026;
      r.month = 12;
      r.day = 14;
      r.hour = 10;
      return r;
    });
    m_previousUser = theAppPtr->GetUserName();
    theAppPtr->SetUserName("Meier");
  }
  ~UserAndDay() {
    ZRSetClockHook(m_previousClock);
    theAppPtr->SetUserName(m_previousUser);
  }
  UserAndDay(const UserAndDay&) = delete;
  UserAndDay& operator=(const UserAndDay&) = delete;

 private:
  ZRClockHook m_previousClock;
  ZRString m_previousUser;
};

class LvSaveThroughOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
  }
  // A stored item of the LV, linked by its parent reference.
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // The LV as a new connection loads it, with its tree.
  LvKindDouble* Open(std::unique_ptr<ZRDatabase>& db) {
    db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    if (!lv) return nullptr;
    lv->realLoad = true;
    return lv->GetLVItemTree() ? lv : nullptr;
  }
  static ZRLVLeistungsItem* Item(ZRDatabase& db, const ZRPObjId& id) {
    return dynamic_cast<ZRLVLeistungsItem*>(db.LookUp(id));
  }

  OptionScope m_options;
  LvProject m_project;
  LvKindDouble* m_lv = nullptr;
};

TEST_F(LvSaveThroughOwner, FlagsStatusEditorAndDateOfAChangedItemReachTheFile) {
  UserAndDay now;
  theAppPtr->SetUserName("Schulz");
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  auto* group = Stored<ZRLVGroup>("01", root, 0);
  auto* position = Stored<ZRLVPosition>("01.1", group, 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  const ZRPObjId id = position->GetObjId();

  // Another user loads the LV, edits the position and saves the LV.
  theAppPtr->SetUserName("Meier");
  std::unique_ptr<ZRDatabase> second;
  LvKindDouble* lv = Open(second);
  ASSERT_NE(lv, nullptr);
  ZRLVLeistungsItem* loaded = Item(*second, id);
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loaded->GetFlag(3), 'R');
  ASSERT_EQ(loaded->SetFlag(3, 'R'), 1);
  loaded->AddStatus(4);
  loaded->AddStatus(7);
  ASSERT_TRUE(loaded->IsModified());
  ASSERT_EQ(second->Save(lv), 1);
  EXPECT_FALSE(loaded->IsModified());
  second.reset();

  std::unique_ptr<ZRDatabase> third;
  LvKindDouble* back = Open(third);
  ASSERT_NE(back, nullptr);
  ZRLVLeistungsItem* item = Item(*third, id);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetFlag(3), 'R');
  ASSERT_GE(item->GetStatusList().GetSize(), 2);
  EXPECT_EQ(item->GetStatusList().GetAt(0), 4);
  EXPECT_EQ(item->GetStatusList().GetAt(1), 7);
  EXPECT_EQ(item->GetBearbeiter(), "Meier");
  EXPECT_EQ(item->GetAenderungsDatum(), ZRDate(2026, 12, 14));
  // The group, which nobody changed, kept its stamps.
  ZRLVLeistungsItem* unchanged = Item(*third, group->GetObjId());
  ASSERT_NE(unchanged, nullptr);
  EXPECT_EQ(unchanged->GetBearbeiter(), "Schulz");
}

// Every LVBO and LVLEIST column of every item kind, and every LVANSATZ
// column, comes back over a new connection when the LV is saved.
TEST_F(LvSaveThroughOwner, EveryColumnOfTheLvRowComesBack) {
  UserAndDay now;
  RoundTripOptions options;
  // The save writes the editor and the change date of a changed LV itself.
  options.expect["BEARBEITER"] = RtValue::OfText("Meier");
  options.expect["BEARBDAT1"] = RtValue::OfInt(ZRDate(2026, 12, 14).GetDbValue());
  // Texts the LV builds from its options, status and settings at every
  // save: set through the LV, they must come back as built.
  m_lv->SetOption(3024, 7);
  m_lv->SetName("Rohbau Los 1");
  for (const char* built : {"STATUS", "BO_OPTION", "SPOSOPTION", "IMPORTBEZ", "TP_OPTION"}) options.keep.insert(built);
  // The creation stamp follows the creation date.
  options.keep.insert("BO_CREATED");
  EXPECT_EQ(RoundTrip(m_lv, m_lv, ReloadById(), options), "");
}

}  // namespace

namespace {

// Each item kind's LVLEIST row, the item edited in a second session and the
// LV saved there.
TEST_F(LvSaveThroughOwner, EveryColumnOfEveryItemKindComesBack) {
  UserAndDay now;
  auto* root = Stored<ZRLVRoot>("", nullptr, 0);
  auto* group = Stored<ZRLVGroup>("01", root, 0);
  auto* position = Stored<ZRLVPosition>("01.1", group, 0);
  auto* text = Stored<ZRLVTextPosition>("", group, 1);
  auto* intern = Stored<ZRLVInternPosition>("01.1.1", position, 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  for (ZRLVLeistungsItem* item : std::initializer_list<ZRLVLeistungsItem*>{root, group, position, text, intern}) {
    SCOPED_TRACE(item->GetClassName());
    std::unique_ptr<ZRDatabase> second;
    LvKindDouble* lv = Open(second);
    ASSERT_NE(lv, nullptr);
    ZRLVLeistungsItem* loaded = Item(*second, item->GetObjId());
    ASSERT_NE(loaded, nullptr);
    // The save numbers the children by their place in the tree; flags and
    // status list are written from the item's own arrays; the numbers with a
    // formula or a currency are given in their stored form.
    RoundTripOptions options = LvLeistRowOptions();
    options.expect["BEARBEITER"] = RtValue::OfText("Meier");
    options.expect["BEARBDAT1"] = RtValue::OfInt(ZRDate(2026, 12, 14).GetDbValue());
    loaded->AddStatus(3);
    // The group's discount amount and total sum (its factor shares AUFABFAK).
    options.use["DISCOUNTAMT"] = RtValue::OfText("12.5\tEUR");
    options.use["TOTALSUM"] = RtValue::OfText("1000\tEUR\t800+200");
    EXPECT_EQ(RoundTrip(loaded, lv, ReloadThroughLv(lv->GetObjId()), options), "");
  }
}

// LVANSATZ: the root and a line of a position's estimate, edited in a second
// session and saved with the LV.
TEST_F(LvSaveThroughOwner, EveryColumnOfACostLineComesBack) {
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  auto* position = new ZRLVPosition;
  position->SetOrdnungsZahl("01");
  tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), position);
  // A line is kept only with a cost type (or a recipe) to name its costs.
  auto* costType = new ZRKostenart;
  costType->SetKey("LOHN");
  costType->IncrRefCounter();
  ASSERT_EQ(m_project.GetDatabase()->Save(costType), 1);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* line = new ZRLVKostenAnsatzItem;
  kasRoot->AddChild(line);
  line->SetKostenArt(costType, 0);
  position->SetKostenAnsatzTree(kasRoot);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_FALSE(korvel::pid::IsNull(line->GetObjId()));

  for (const ZRPObjId& id : {kasRoot->GetObjId(), line->GetObjId()}) {
    std::unique_ptr<ZRDatabase> second;
    LvKindDouble* lv = Open(second);
    ASSERT_NE(lv, nullptr);
    auto* loaded = dynamic_cast<ZRLVKostenAnsatzItem*>(second->LookUp(id));
    ASSERT_NE(loaded, nullptr);
    SCOPED_TRACE(loaded->GetClassName());
    RoundTripOptions options;
    options.keep.insert("CHILDNUM");
    // The factor-type code is one character of F, L and '-'.
    options.use["KENNZ"] = RtValue::OfText("L");
    // Numbers with a formula or a currency are stored as value, tab, rest.
    options.use["MENGE"] = RtValue::OfText("2.5\t2+0.5");
    options.use["FAKTOR"] = RtValue::OfText("1.5");
    options.use["NFFAKTOR"] = RtValue::OfText("0.75");
    options.use["BEDARF"] = RtValue::OfText("3.25\t3+0.25");
    options.use["KOSTEN"] = RtValue::OfText("12.5\tCHF\t10+2.5");
    for (const char* column : {"GRENZWERT", "VERGABE", "KALKIST"}) options.use[column] = RtValue::OfText("40.5\tEUR");
    options.use["VKWERT"] = RtValue::OfText("50.25\tEUR");
    EXPECT_EQ(RoundTrip(loaded, lv, ReloadThroughLv(lv->GetObjId()), options), "");
  }
  costType->Delete();
}

}  // namespace

}  // namespace lv_save_through_owner_test
