// The previous-value designations of an order LV's items on the road to the
// file: made by the copy of items and by the generation from offers, saved
// through the order LV and read back over a new connection, where every item
// names the same record of the LV's designations again and no record is left
// without an item.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRYesNoAllDlg.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "positions/ZRLVPosition.h"

namespace korvel::test::order_designation_test {
namespace {

// Every service item below the item, in pre-order, by OZ.
void CollectByOz(ZRLVItem* item, std::map<std::string, ZRLVLeistungsItem*>& out) {
  for (int i = 0; item && i < item->GetNumChilds(); ++i) {
    ZRLVItem* child = item->GetChildItemAt(i);
    if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(child); s && s->IsLVItemPosItem())
      out[std::string(s->GetOrdnungsZahl())] = s;
    CollectByOz(child, out);
  }
}

// One integer the statement answers (-1 when it answers none).
long long Count(ZRDatabase& db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db.GetHandle(), sql, -1, &s, nullptr) != SQLITE_OK) return -1;
  long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// What a position shows of its designation.
struct Named {
  std::string oz;
  std::string designation;  // GetVorwertLVBez
};

class OrderDesignations : public CostFixture {
 protected:
  OrderDesignations() : CostFixture(LvKind::Angebot) {
    m_order = m_project.Adopt(new ZRLVAuftrag);
    m_order->SetName("AU");
    m_order->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    // The previous-value LV "VW" with one position; 01.10 and 01.20 take it
    // by reference, a new 01.30 takes it without (named in parentheses).
    m_vwLv = m_project.AddAnyLV(LvKind::Angebot, "VW");
    m_vw = new ZRLVPosition;
    m_vw->SetOrdnungsZahl("7.1");
    m_vwLv->GetLVItemTree()->AddChild(ZRLVItem::FromNode(m_vwLv->GetLVItemTree()->GetRoot()), m_vw);
    m_pos3 = new ZRLVPosition;
    m_pos3->SetOrdnungsZahl("01.30");
    m_lv->GetLVItemTree()->AddChild(m_group, m_pos3);
    for (ZRLVPosition* p : {m_pos, m_pos2, m_pos3}) p->SetVorwertPtr(m_vw, 1);
    m_project.GetDatabase()->SetCheckingPersistentReferences(true);
    m_pos3->SetFlag(19, 'X');
    EXPECT_FALSE(m_pos3->IsVorwertReferenced());
  }

  // The order LV read over a new connection: each position's designation,
  // the items sharing one record where they shared it before, the records
  // those of the LV's set, and every record named by an item.
  void ExpectReadBack(const std::vector<Named>& expected, int records) {
    std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_order->GetObjId()));
    ASSERT_NE(back, nullptr);
    std::map<std::string, ZRLVLeistungsItem*> items;
    CollectByOz(ZRLVItem::FromNode(back->GetLVItemTree()->GetRoot()), items);
    std::vector<ZRLVPosVWLvBezMapObj*> held;
    back->GetVWLvBezAggr().GetAll(held);
    EXPECT_EQ(static_cast<int>(held.size()), records);
    std::map<std::string, ZRLVPosVWLvBezMapObj*> byDesignation;
    for (const Named& n : expected) {
      SCOPED_TRACE(n.oz);
      ASSERT_EQ(items.count(n.oz), 1u);
      ZRLVLeistungsItem* item = items[n.oz];
      EXPECT_EQ(std::string(item->GetVorwertLVBez()), n.designation);
      ZRLVPosVWLvBezMapObj* row = item->GetVWLvBezObj();
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(std::string(row->GetLVBez()), n.designation);
      EXPECT_NE(std::find(held.begin(), held.end(), row), held.end()) << "not a record of the LV";
      auto [at, added] = byDesignation.emplace(n.designation, row);
      if (!added) {
        EXPECT_EQ(at->second, row) << "one record per designation";
      }
      EXPECT_EQ(std::string(item->GetVorwertOz()), "7.1");
    }
    EXPECT_EQ(Count(*second, "SELECT COUNT(*) FROM VWLVTEXT"), records);
    EXPECT_EQ(Count(*second,
                    "SELECT COUNT(*) FROM VWLVTEXT WHERE OBJID NOT IN "
                    "(SELECT VWLVBEZREF FROM LVLEIST WHERE VWLVBEZREF IS NOT NULL)"),
              0)
        << "a designation record no item names";
  }

  ZRLVAuftrag* m_order = nullptr;
  ZRLV* m_vwLv = nullptr;
  ZRLVPosition* m_vw = nullptr;
  ZRLVPosition* m_pos3 = nullptr;
};

TEST_F(OrderDesignations, TheCopyOfItemsKeepsEachPositionsDesignationThroughASaveAndAReopen) {
  ZRLVItem* copy = nullptr;
  m_order->CopyItemTree(m_group, copy, nullptr, 1, nullptr, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  m_order->GetLVItemTree()->AddChild(ZRLVItem::FromNode(m_order->GetLVItemTree()->GetRoot()), copy);
  ASSERT_EQ(m_order->GetVWLvBezAggr().GetCount(), 2);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_order), 1);
  ExpectReadBack({{"01.10", "VW"}, {"01.20", "VW"}, {"01.30", "(VW)"}}, 2);

  // A second save over the reopened LV keeps them (nothing is dropped or renamed).
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_order->GetObjId()));
  ASSERT_NE(back, nullptr);
  std::map<std::string, ZRLVLeistungsItem*> items;
  CollectByOz(ZRLVItem::FromNode(back->GetLVItemTree()->GetRoot()), items);
  ASSERT_EQ(items.count("01.20"), 1u);
  items["01.20"]->SetKurzText("changed");
  back->SetModified(1);
  ASSERT_EQ(second->Save(back), 1);
  second.reset();
  ExpectReadBack({{"01.10", "VW"}, {"01.20", "VW"}, {"01.30", "(VW)"}}, 2);
}

TEST_F(OrderDesignations, TheGenerationFromAnOfferKeepsEachPositionsDesignationThroughASaveAndAReopen) {
  ZRPtrArray<ZRLV*> sources;
  sources.Add(m_lv);
  ZRGenerateAufLv param;
  param.m_quellLVs = &sources;
  ASSERT_EQ(m_order->GenerateAuftragsLvFromAngebot(&param, m_order->GetTextFormat(), nullptr), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_order), 1);
  ExpectReadBack({{"01.10", "VW"}, {"01.20", "VW"}, {"01.30", "(VW)"}}, 2);
}

TEST_F(OrderDesignations, ADroppedRecordIsNamedByNoItemAndTheSavesAfterItKeepTheRest) {
  ZRLVItem* copy = nullptr;
  m_order->CopyItemTree(m_group, copy, nullptr, 1, nullptr, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  m_order->GetLVItemTree()->AddChild(ZRLVItem::FromNode(m_order->GetLVItemTree()->GetRoot()), copy);
  std::map<std::string, ZRLVLeistungsItem*> items;
  CollectByOz(copy, items);
  ASSERT_EQ(items.count("01.30"), 1u);
  ZRLVPosVWLvBezMapObj* unreferenced = items["01.30"]->GetVWLvBezObj();
  ASSERT_NE(unreferenced, nullptr);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_order), 1);
  ASSERT_TRUE(m_order->DestroyMapObj(unreferenced));
  EXPECT_EQ(items["01.30"]->GetVWLvBezObj(), nullptr);
  EXPECT_EQ(std::string(items["01.30"]->GetVorwertLVBez()), "");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_order), 1);
  items["01.30"]->SetKurzText("again");
  ASSERT_EQ(m_project.GetDatabase()->Save(m_order), 1);
  ExpectReadBack({{"01.10", "VW"}, {"01.20", "VW"}}, 1);
}

}  // namespace
}  // namespace korvel::test::order_designation_test
