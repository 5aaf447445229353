// The previous-value extension record of a position: its two values and
// their marks, its copies, and its road through the LV's save: written with
// the position, read back over a new connection, replaced and deleted with
// the position.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "support/ZRDate.h"

namespace positions_vorwert_extension_test {

using namespace korvel::test;

namespace {

long long VwExtRows(ZRDatabase* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db->GetHandle(), "SELECT COUNT(*) FROM VWPOSEXT", -1, &s, nullptr) != SQLITE_OK) return -1;
  const long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

ZRTimestamp At(int day, int hour) { return ZRTimestamp(ZRDate(2026, 12, day), ZRTime(hour, 0, 0, 0)); }

TEST(VorwertExtension, ValuesMarkTheRecordOnlyWhenTheyChange) {
  ZRLVVorwertPosItemExt record;
  EXPECT_TRUE(record.GetVorwertGesamtmenge().IsEmpty());
  EXPECT_FALSE(record.GetTimestampGesamtmenge().IsValid());
  record.SetVorwertGesamtmenge(ZRNumber());
  EXPECT_FALSE(record.IsModified());
  // A new total is a stored value: without the mark a save would lose it.
  record.SetVorwertGesamtmenge(ZRNumber(12.5));
  EXPECT_TRUE(record.IsModified());
  record.SetModified(0);
  record.SetVorwertGesamtmenge(ZRNumber(12.5));
  EXPECT_FALSE(record.IsModified());
  record.SetTimestampGesamtmenge(At(14, 10));
  EXPECT_TRUE(record.IsModified());
  record.SetModified(0);
  record.SetTimestampGesamtmenge(At(14, 10));
  EXPECT_FALSE(record.IsModified());
  record.SetTimestampGesamtmenge(At(14, 11));  // the time alone differs
  EXPECT_TRUE(record.IsModified());

  // Copy and Initialize change nothing.
  ZRLVVorwertPosItemExt other;
  record.Copy(other);
  record.Initialize();
  EXPECT_EQ(record.GetVorwertGesamtmenge(), ZRNumber(12.5));
  EXPECT_EQ(record.GetTimestampGesamtmenge(), At(14, 11));
}

TEST(VorwertExtension, CopiesStartEmptyAndAssignmentTakesBothValues) {
  ZRLVVorwertPosItemExt record;
  record.SetVorwertGesamtmenge(ZRNumber(7));
  record.SetTimestampGesamtmenge(At(1, 8));
  ZRLVVorwertPosItemExt copy(record);
  std::unique_ptr<ZRModelObject> dup(record.Dup());
  auto* dupRecord = dynamic_cast<ZRLVVorwertPosItemExt*>(dup.get());
  ASSERT_NE(dupRecord, nullptr);
  for (ZRLVVorwertPosItemExt* fresh : {&copy, dupRecord}) {
    EXPECT_TRUE(fresh->GetVorwertGesamtmenge().IsEmpty());
    EXPECT_FALSE(fresh->GetTimestampGesamtmenge().IsValid());
  }
  copy = record;
  EXPECT_EQ(copy.GetVorwertGesamtmenge(), ZRNumber(7));
  EXPECT_EQ(copy.GetTimestampGesamtmenge(), At(1, 8));
  EXPECT_TRUE(copy.IsModified());
}

class VorwertExtensionOfLv : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    ASSERT_NE(tree, nullptr);
    m_position = new ZRLVPosition;
    m_position->SetOrdnungsZahl("01");
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), m_position);
    m_group = new ZRLVGroup;
    m_group->SetOrdnungsZahl("02");
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), m_group);
  }
  // The LV as a new connection loads it, and its item of the id.
  ZRLVPosition* Reopen(std::unique_ptr<ZRDatabase>& db, const ZRPObjId& id) {
    db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
    if (!lv) return nullptr;
    lv->realLoad = true;
    if (!lv->GetLVItemTree()) return nullptr;
    m_reopened = lv;
    return dynamic_cast<ZRLVPosition*>(db->LookUp(id));
  }

  OptionScope m_options;
  LvProject m_project;
  LvKindDouble* m_lv = nullptr;
  LvKindDouble* m_reopened = nullptr;
  ZRLVPosition* m_position = nullptr;
  ZRLVGroup* m_group = nullptr;
};

TEST_F(VorwertExtensionOfLv, TheTotalSetOnThePositionComesBackOverANewConnection) {
  // Only positions carry the total; a group takes none.
  m_group->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(3)));
  EXPECT_EQ(m_group->GetVorwertPosExt(), nullptr);
  EXPECT_TRUE(m_group->GetVorwertGesamtmenge().IsEmpty());

  m_position->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(12.5)));
  ZRLVVorwertPosItemExt* record = m_position->GetVorwertPosExt();
  ASSERT_NE(record, nullptr);
  record->SetTimestampGesamtmenge(At(14, 10));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(VwExtRows(m_project.GetDatabase()), 1);

  // A later change of the record alone marks the position and the LV, so the save writes it.
  m_position->SetModified(0);
  m_lv->SetModified(0);
  record->SetVorwertGesamtmenge(ZRNumber(20));
  EXPECT_TRUE(m_position->IsModified());
  EXPECT_TRUE(m_lv->IsModified());
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  std::unique_ptr<ZRDatabase> second;
  ZRLVPosition* back = Reopen(second, m_position->GetObjId());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetVorwertGesamtmenge(), ZRFormulaNumber(ZRNumber(20)));
  ASSERT_NE(back->GetVorwertPosExt(), nullptr);
  EXPECT_EQ(back->GetVorwertPosExt()->GetTimestampGesamtmenge(), At(14, 10));
  // Reading loaded the record and changed nothing.
  EXPECT_FALSE(back->IsModified());
  EXPECT_FALSE(back->GetVorwertPosExt()->IsModified());

  // Every column of the record, saved through the LV of the second connection.
  back->SetModified(1);
  EXPECT_EQ(RoundTrip(back->GetVorwertPosExt(), m_reopened, ReloadById()), "");
}

TEST_F(VorwertExtensionOfLv, AReplacedRecordAndThatOfADeletedPositionLeaveTheFile) {
  m_position->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(1)));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(VwExtRows(m_project.GetDatabase()), 1);

  auto* fresh = new ZRLVVorwertPosItemExt;
  fresh->IncrRefCounter();
  fresh->SetVorwertGesamtmenge(ZRNumber(2));
  m_position->SetVorwertPosExt(fresh);
  fresh->Delete();
  ASSERT_EQ(m_position->GetVorwertPosExt(), fresh);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(VwExtRows(m_project.GetDatabase()), 1);
  {
    std::unique_ptr<ZRDatabase> second;
    ZRLVPosition* back = Reopen(second, m_position->GetObjId());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetVorwertGesamtmenge(), ZRFormulaNumber(ZRNumber(2)));
  }

  // A record belongs to one position: another position cannot take it.
  auto* other = new ZRLVPosition;
  other->SetOrdnungsZahl("03");
  m_lv->GetLVItemTree()->AddChild(dynamic_cast<ZRLVItem*>(m_lv->GetLVItemTree()->GetRoot()), other);
  other->SetVorwertPosExt(fresh);
  EXPECT_EQ(other->GetVorwertPosExt(), nullptr);

  m_lv->GetLVItemTree()->DeleteItem(m_position);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(VwExtRows(m_project.GetDatabase()), 0);
}

// An assigned position keeps its own record: the assignment takes the values, not the record.
TEST_F(VorwertExtensionOfLv, AnAssignedPositionKeepsItsOwnRecord) {
  m_position->SetVorwertGesamtmenge(ZRFormulaNumber(ZRNumber(4)));
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto* target = new ZRLVPosition;
  target->IncrRefCounter();
  *static_cast<ZRLVPosItem*>(target) = *m_position;
  EXPECT_EQ(target->GetVorwertPosExt(), nullptr);
  target->Delete();
  EXPECT_EQ(m_position->GetVorwertGesamtmenge(), ZRFormulaNumber(ZRNumber(4)));
}

}  // namespace

}  // namespace positions_vorwert_extension_test
