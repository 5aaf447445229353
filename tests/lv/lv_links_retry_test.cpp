// A save that changes an LV's references to other business objects and
// fails at any statement leaves the change pending: the retry writes it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbException.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVPosition.h"

namespace korvel::test::lv_links_retry_test {
namespace {

std::vector<std::string> Hex(std::vector<ZRPObjId> ids) {
  std::vector<std::string> out;
  for (const ZRPObjId& id : ids) out.push_back(korvel::pid::Hex(id));
  std::sort(out.begin(), out.end());
  return out;
}

class LinksRetry : public ::testing::TestWithParam<LvKind> {};

TEST_P(LinksRetry, AFailedSaveIsRetriedWithItsReferenceChanges) {
  LvProject project;
  ZRDatabase* db = project.GetDatabase();
  ZRLV* lv = project.AddSpyLV(GetParam(), "LV");
  Spy(lv)->realLoad = true;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ASSERT_NE(tree, nullptr);
  auto* a = new ZRKostenstruktur;
  a->SetName("A");
  project.AdoptBO(a);
  auto* b = new ZRKostenstruktur;
  b->SetName("B");
  project.AdoptBO(b);
  ASSERT_EQ(db->Save(a), 1);
  ASSERT_EQ(db->Save(b), 1);
  ASSERT_EQ(lv->ZRBO::AddReference(a), 1);
  ASSERT_EQ(db->Save(lv), 1);

  // Each round exchanges the reference (a removal and an addition) and adds
  // a position (rows written after the links), lets the save fail at
  // statement n and saves again.
  bool failed = true;
  for (int n = 1; failed && n < 400; ++n) {
    SCOPED_TRACE("failing statement " + std::to_string(n));
    ZRBO* from = n % 2 ? a : b;
    ZRBO* to = n % 2 ? b : a;
    ASSERT_EQ(lv->ZRBO::RemoveReference(from), 1);
    ASSERT_EQ(lv->ZRBO::AddReference(to), 1);
    auto* position = new ZRLVPosition;
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), position);
    lv->GetLeistItemAggr().Add(position);
    db->SetFailAtStatement(n);
    failed = false;
    try {
      db->Save(lv);
    } catch (const ZRDbException&) {
      failed = true;
    }
    db->SetFailAtStatement(0);
    if (failed) {
      ASSERT_EQ(db->Save(lv), 1);
    }
    // What the file holds, read over a new connection.
    auto other = ZRDatabase::Open(ZRString(project.GetPath().string()));
    EXPECT_EQ(Hex(other->GetLinks(lv->GetObjId(), "BOREF")), Hex({to->GetObjId()}));
  }
  EXPECT_FALSE(failed) << "the save never got through";
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinksRetry,
                         ::testing::Values(LvKind::Plain, LvKind::Auftrag, LvKind::NachUnternehmer),
                         [](const ::testing::TestParamInfo<LvKind>& info) {
                           switch (info.param) {
                             case LvKind::Auftrag: return std::string("Order");
                             case LvKind::NachUnternehmer: return std::string("Subcontractor");
                             default: return std::string("Plain");
                           }
                         });

}  // namespace
}  // namespace korvel::test::lv_links_retry_test
