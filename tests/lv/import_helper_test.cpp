// The creation functions of the import module.

#include <gtest/gtest.h>

#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVImportHelper.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace lv_import_helper_test {

using namespace korvel::test;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so every test starts with a project of its own.
// Members are constructed in declaration order and destroyed in reverse, so m_options is in place
// before m_project and outlives it.
class ImportHelperTest : public ::testing::Test {
 protected:
  OptionScope m_options;
  LvProject m_project;
};

TEST_F(ImportHelperTest, ItemsAreNewObjectsOfTheirKind) {
  struct Case {
    const char* what;
    ZRModelObject* (*make)();
    const ZRRuntimeClass* expected;
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Case::make. The static_casts bring the different return types to the one that pointer returns.
  const Case cases[] = {
      {"group", [] { return static_cast<ZRModelObject*>(ZRLVImportHelper::CreateLVGroup()); },
       ZRLVGroup::GetThisClass()},
      {"internal position", [] { return static_cast<ZRModelObject*>(ZRLVImportHelper::CreateLVInternPosition()); },
       ZRLVInternPosition::GetThisClass()},
      {"position", [] { return static_cast<ZRModelObject*>(ZRLVImportHelper::CreateLVPosition()); },
       ZRLVPosition::GetThisClass()},
      {"position by class",
       [] { return ZRLVImportHelper::CreateObject(ZRLVPosition::GetThisClass()); }, ZRLVPosition::GetThisClass()},
      {"group by class", [] { return ZRLVImportHelper::CreateObject(ZRLVGroup::GetThisClass()); },
       ZRLVGroup::GetThisClass()},
  };
  for (const Case& c : cases) {
    ZRModelObject* object = c.make();
    // An ASSERT leaves the whole test body, so a null here also ends the cases after it, while a
    // failed EXPECT lets the loop go on.
    ASSERT_NE(object, nullptr) << c.what;
    EXPECT_EQ(object->GetRuntimeClass(), c.expected) << c.what;
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(object);
    ASSERT_NE(item, nullptr) << c.what;
    // A new item: no id, not stored, outside any tree, with the kind's default flags.
    EXPECT_TRUE(korvel::pid::IsNull(item->GetObjId())) << c.what;
    EXPECT_FALSE(item->IsStored()) << c.what;
    EXPECT_EQ(item->GetParentItem(), nullptr) << c.what;
    EXPECT_NE(item->GetFlagArray(), nullptr) << c.what;
    object->Delete();
  }
  // Two calls give two objects.
  ZRLVPosition* a = ZRLVImportHelper::CreateLVPosition();
  ZRLVPosition* b = ZRLVImportHelper::CreateLVPosition();
  // Both objects are alive here, so different addresses prove two objects. If a were deleted
  // first, b could be given the same address.
  EXPECT_NE(a, b);
  a->Delete();
  b->Delete();
  // A class that creates nothing, and no class.
  EXPECT_EQ(ZRLVImportHelper::CreateObject(ZRStammdatum::GetThisClass()), nullptr);
  EXPECT_EQ(ZRLVImportHelper::CreateObject(nullptr), nullptr);
}

TEST_F(ImportHelperTest, ItemTreeIsEmptyAndBoundToTheLV) {
  LvKindDouble* lv = m_project.AddLV(LvKind::Plain);
  ZRLVItemTree* tree = ZRLVImportHelper::CreateLVItemTree(lv);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetLV(), lv);
  EXPECT_EQ(tree->GetRoot(), nullptr);
  EXPECT_EQ(tree->GetNumAllItems(), 0);
  EXPECT_NE(lv->GetLVItemTree(), tree);  // the LV keeps its own tree
  // The LV does not point to this tree, so the test owns it and frees it with delete, whereas the
  // items go through Delete().
  delete tree;
}

TEST_F(ImportHelperTest, StructureFromTheMaskWithTypeZero) {
  ZRStructure* s = ZRLVImportHelper::CreateZRStructure("1122PPPPI");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetMask(), "1122PPPPI");
  EXPECT_EQ(s->GetStructType(), 0);
  EXPECT_EQ(s->GetNumLevel(), 3);
  EXPECT_EQ(s->GetLevelType(2), ZRStructure::LEVEL_POSITION);
  s->Delete();
  // A mask that is none gives a structure without levels, not a failure.
  ZRStructure* bad = ZRLVImportHelper::CreateZRStructure("1?P");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->GetNumLevel(), 0);
  bad->Delete();
}

TEST_F(ImportHelperTest, UnitFromTextNameAndDatabaseSurvivesAReopen) {
  ZRDatabase* db = m_project.GetDatabase();
  ZRUnit* unit = ZRLVImportHelper::CreateZRUnit("m2", "Quadratmeter", static_cast<short>(db->GetDbIdx()));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetUnit(), "m2");
  EXPECT_EQ(unit->GetName(), "Quadratmeter");
  EXPECT_EQ(unit->GetDatabase(), db);
  EXPECT_FALSE(unit->IsStored());
  unit->IncrRefCounter();
  ASSERT_EQ(db->Save(unit), 1);
  // The id exists only after the save and is copied out before Delete, because the unit is gone
  // when the second connection looks for it.
  const ZRPObjId id = unit->GetObjId();
  unit->Delete();

  // A second connection has to build the unit from the file, so the checks compare stored values.
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRUnit*>(second->LoadObject(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetUnit(), "m2");
  EXPECT_EQ(back->GetName(), "Quadratmeter");

  // Without a database (-1) the unit belongs to none.
  ZRUnit* loose = ZRLVImportHelper::CreateZRUnit("St", "Stueck", -1);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetDatabase(), nullptr);
  loose->Delete();
}

}  // namespace

}  // namespace lv_import_helper_test
