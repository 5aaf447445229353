// Building an order LV from offers: final-sheet overhead positions and the
// previous-value designations of copied items; the item check of its update
// from the award.

#include <gtest/gtest.h>

#include <memory>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lvkinds/ZRLVAngebot.h"
#include "order/ZRAufLVUpdateCheckHelper.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZREndblattGmkPos.h"
#include "platform/Host.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"

namespace order_generate_test {

namespace {

using korvel::test::LvKind;
using korvel::test::LvProject;
using korvel::test::OptionScope;

// Each test starts with its own project, an empty order LV "AU" and a cost structure of three
// saved cost kinds. GK is the kind overhead is booked under, LOHN and STOFF are those its
// percentages refer to. The tests hang groups and positions below Root() and call single steps of
// the order LV directly: the overhead positions, the designation records and the check before an
// update.
class OrderGenerate : public ::testing::Test {
 protected:
  OrderGenerate() {
    // Has to be registered before the overhead positions are made, because group 99 takes its
    // short text from this resource.
    korvel::host::SetResourceString(16720, "Gemeinkosten");
    m_lv = m_project.Adopt(new ZRLVAuftrag);
    m_lv->SetName("AU");
    auto* costs = new ZRKostenstruktur;
    m_project.AdoptBO(costs);
    m_gk = Kostenart(costs, "GK");
    m_lohn = Kostenart(costs, "LOHN");
    m_stoff = Kostenart(costs, "STOFF");
  }
  // Adds the kind to the structure and saves it at once. The returned pointer is itself the key of
  // the percentage and cost maps, so a test has to use the same pointer on both sides.
  ZRKostenart* Kostenart(ZRKostenstruktur* s, const char* key) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    s->AddKostenart(k);
    m_project.GetDatabase()->Save(k);
    return k;
  }
  ZRLVItem* Root() { return ZRLVItem::FromNode(m_lv->GetLVItemTree()->GetRoot()); }
  // The cast is not checked, so the item must be a service item such as a group or a position.
  static ZRString Oz(ZRLVItem* item) { return dynamic_cast<ZRLVLeistungsItem*>(item)->GetOrdnungsZahl(); }

  // Members are destroyed in reverse order, so the project with its LVs goes before the option
  // scope.
  OptionScope m_options;
  LvProject m_project;
  ZRLVAuftrag* m_lv = nullptr;
  ZRKostenart* m_gk = nullptr;
  ZRKostenart* m_lohn = nullptr;
  ZRKostenart* m_stoff = nullptr;
};

TEST_F(OrderGenerate, OverheadRecordsBecomePositionsOfGroup99) {
  // Without a root item there is nowhere to put group 99, and the call answers false.
  EXPECT_FALSE(m_lv->AddGMKPositions(nullptr, nullptr, nullptr));

  ZRLVItem* root = Root();
  ZRLVGroup* first = m_lv->CreateGroup();
  first->SetOrdnungsZahl("01");
  root->AddChild(first);

  ZREndblattGmkPos withCosts;
  withCosts.m_kurzText = "Baustellengemeinkosten";
  withCosts.m_kostenart = m_gk;
  withCosts.m_waehrung = "EUR";
  withCosts.m_prozentJeKostenart = std::make_unique<ZRGmkProzentDict>();
  withCosts.m_prozentJeKostenart->SetAt(m_lohn, ZRNumber(15.0));
  withCosts.m_prozentJeKostenart->SetAt(m_stoff, ZRNumber(4.0));  // no base cost: no rate
  ZREndblattGmkPos empty;
  empty.m_kurzText = "Wagnis";
  empty.m_prozentJeKostenart = std::make_unique<ZRGmkProzentDict>();
  ZRPtrArray<ZREndblattGmkPos*> records;
  records.Add(&withCosts);
  records.Add(&empty);
  ZRSmallHash<ZRKostenart*, ZRNumber> costs;
  // Only LOHN has a base cost here. STOFF has a percentage but no entry in this map, which makes
  // its line come out without a rate.
  costs.SetAt(m_lohn, ZRNumber(2000.0));

  ASSERT_TRUE(m_lv->AddGMKPositions(root, &records, &costs));
  // Only groups on the top level: nothing moves, group 99 comes last.
  ASSERT_EQ(root->GetNumChilds(), 2);
  EXPECT_EQ(root->GetChildItemAt(0), first);
  auto* group = dynamic_cast<ZRLVGroup*>(root->GetChildItemAt(1));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetOrdnungsZahl(), "99");
  EXPECT_EQ(group->GetKurzText(), "Gemeinkosten");
  ASSERT_EQ(group->GetNumChilds(), 2);
  // The positions follow the order of the records and are numbered from 1 below the group: record
  // 0 becomes 99.1, record 1 becomes 99.2.
  for (int k = 0; k < 2; ++k) {
    auto* pos = dynamic_cast<ZRLVPosition*>(group->GetChildItemAt(k));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetOrdnungsZahl(), k == 0 ? "99.1" : "99.2");
    EXPECT_EQ(pos->GetKurzText(), k == 0 ? "Baustellengemeinkosten" : "Wagnis");
    EXPECT_DOUBLE_EQ(pos->GetLVMenge().GetRawValue(), 1.0);
    EXPECT_EQ(pos->GetFlag(2), 'G');
    EXPECT_EQ(pos->GetLv(), m_lv);
  }
  auto* pos = dynamic_cast<ZRLVPosition*>(group->GetChildItemAt(0));
  ZRLVKostenAnsatzItem* kas = pos->GetRealKostenAnsatzTree();
  ASSERT_NE(kas, nullptr);
  EXPECT_EQ(kas->GetPosition(), pos);
  ASSERT_EQ(kas->GetNumChilds(), 2);
  // The lines may come in either order, so each is recognised by its quantity. This flag keeps two
  // STOFF lines from passing as a full result.
  bool sawLohn = false;
  for (int i = 0; i < 2; ++i) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(kas->GetChildItemAt(i));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetKostenArt(), m_gk);
    const double q = line->GetMenge().GetRawValue();
    // The percentage becomes the quantity as a fraction, 15 / 100 = 0.15, and the base cost
    // becomes the rate. Quantity times rate then gives the overhead: 0.15 * 2000 EUR = 300 EUR.
    if (q == 0.15) {
      sawLohn = true;
      EXPECT_TRUE(ZRCurrencyNumber(line->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(2000.0), "EUR"));
    } else {
      EXPECT_DOUBLE_EQ(q, 0.04);
      EXPECT_TRUE(ZRCurrencyNumber(line->GetAnsatz()).IsEmpty());
    }
  }
  EXPECT_TRUE(sawLohn);
  // An empty percentage map: a position without cost estimate.
  EXPECT_EQ(dynamic_cast<ZRLVPosition*>(group->GetChildItemAt(1))->GetRealKostenAnsatzTree(), nullptr);
}

// Groups and positions are mixed on the top level here. Only the first loose position, "4", is
// wrapped in a group; "5" stays where it is. Five children less one, plus the new group and group
// 99, make six.
TEST_F(OrderGenerate, AFirstTopLevelPositionMovesIntoAGroupOfItsOwn) {
  ZRLVItem* root = Root();
  for (const char* oz : {"01", "02", "03"}) {
    ZRLVGroup* g = m_lv->CreateGroup();
    g->SetOrdnungsZahl(oz);
    root->AddChild(g);
  }
  ZRLVPosition* loose = m_lv->CreatePosition();
  loose->SetOrdnungsZahl("4");
  root->AddChild(loose);
  ZRLVPosition* second = m_lv->CreatePosition();
  second->SetOrdnungsZahl("5");
  root->AddChild(second);

  // Missing records and costs are accepted as long as there is a root; group 99 is then still
  // made, but stays empty.
  ASSERT_TRUE(m_lv->AddGMKPositions(root, nullptr, nullptr));
  // 01 02 03 5, the new group holding 4, then group 99 (no records: empty).
  ASSERT_EQ(root->GetNumChilds(), 6);
  EXPECT_EQ(Oz(root->GetChildItemAt(2)), "03");
  EXPECT_EQ(root->GetChildItemAt(3), second);
  ZRLVItem* holder = root->GetChildItemAt(4);
  ASSERT_TRUE(holder->IsLVItemGroup());
  ASSERT_EQ(holder->GetNumChilds(), 1);
  // The move has to be right in both directions: the holder lists the position, and the position
  // names the holder as its parent.
  EXPECT_EQ(holder->GetChildItemAt(0), loose);
  EXPECT_EQ(loose->GetParentItem(), holder);
  EXPECT_EQ(Oz(root->GetChildItemAt(5)), "99");
  EXPECT_EQ(root->GetChildItemAt(5)->GetNumChilds(), 0);
}

// The percentage map is held by a unique_ptr, so copying a record has to duplicate the map.
// Changing b to 20 and then destroying it must leave a and c at 10; a shared map would show 20 or
// be gone.
TEST_F(OrderGenerate, CopiesOfAnOverheadRecordOwnTheirPercentages) {
  ZREndblattGmkPos a;
  a.m_kurzText = "A";
  a.m_kostenart = m_gk;
  a.m_prozentJeKostenart = std::make_unique<ZRGmkProzentDict>();
  a.m_prozentJeKostenart->SetAt(m_lohn, ZRNumber(10.0));
  auto b = std::make_unique<ZREndblattGmkPos>(a);
  ZREndblattGmkPos c;
  // Assigning to an existing record takes a different path from the copy construction above, so
  // both are covered.
  c = *b;
  ASSERT_NE(b->m_prozentJeKostenart.get(), a.m_prozentJeKostenart.get());
  ASSERT_NE(c.m_prozentJeKostenart.get(), b->m_prozentJeKostenart.get());
  b->m_prozentJeKostenart->SetAt(m_lohn, ZRNumber(20.0));
  b.reset();
  EXPECT_DOUBLE_EQ(a.m_prozentJeKostenart->GetAt(m_lohn).GetRawValue(), 10.0);
  EXPECT_DOUBLE_EQ(c.m_prozentJeKostenart->GetAt(m_lohn).GetRawValue(), 10.0);
  EXPECT_EQ(c.m_kurzText, "A");
  EXPECT_EQ(c.m_kostenart, m_gk);
}

// The record count tells the story: two made by hand, a third for the parenthesised name, two
// again after the drop. Asking for the dropped name afterwards makes a new record.
TEST_F(OrderGenerate, DesignationRecordsAreMadeSharedAndDropped) {
  ZRLVPosVWLvBezMapObj* made = m_lv->CreateMapObj("VW 1");
  EXPECT_EQ(made->GetLVBez(), "VW 1");
  // A record made without a name is called "?".
  EXPECT_EQ(m_lv->CreateMapObj()->GetLVBez(), "?");
  EXPECT_EQ(m_lv->GetVWLvBezAggr().GetCount(), 2);
  EXPECT_TRUE(m_lv->IsModified());

  // Copied groups whose previous values lie in one LV share one record; an
  // unreferenced previous value is named in parentheses.
  auto* vwLv = m_project.Adopt(new ZRLVAngebot);
  vwLv->SetName("VW 1");
  ZRLVItem* vwRoot = ZRLVItem::FromNode(vwLv->GetLVItemTree()->GetRoot());
  ZRLVPosition* v1 = vwLv->CreatePosition();
  v1->SetOrdnungsZahl("1.1");
  vwRoot->AddChild(v1);
  ZRLV* offer = m_project.AddSpyLV(LvKind::Angebot, "AN");
  ZRLVItem* offerRoot = ZRLVItem::FromNode(offer->GetLVItemTree()->GetRoot());
  ZRLVGroup* sources[3];
  for (int i = 0; i < 3; ++i) {
    sources[i] = offer->CreateGroup();
    offerRoot->AddChild(sources[i]);
    sources[i]->SetVorwertPtr(v1, 1);
    sources[i]->SetVorwertOz("1.1");
  }
  // This flag makes the third group's previous value count as unreferenced, so its copy needs a
  // record of its own, "(VW 1)", instead of sharing "VW 1".
  sources[2]->SetFlag(43, 'X');
  ASSERT_EQ(sources[0]->GetVorwert(), v1);
  ASSERT_EQ(v1->GetLv(), vwLv);
  ZRLVGroup* copies[3];
  for (int i = 0; i < 3; ++i) {
    copies[i] = m_lv->CreateGroup();
    Root()->AddChild(copies[i]);  // the tree owns the copy
    // The designation is the name of the LV that holds the source's previous value. The order LV
    // looks for a record of that name first and makes one only when there is none.
    m_lv->SetVWLvOZBez(sources[i], copies[i]);
    EXPECT_EQ(copies[i]->GetVorwertOz(), "1.1");
  }
  ASSERT_NE(copies[0]->GetVWLvBezObj(), nullptr);
  EXPECT_EQ(copies[0]->GetVWLvBezObj(), made);  // found among the existing records
  EXPECT_EQ(copies[1]->GetVWLvBezObj(), made);
  ASSERT_NE(copies[2]->GetVWLvBezObj(), nullptr);
  EXPECT_EQ(copies[2]->GetVWLvBezObj()->GetLVBez(), "(VW 1)");
  // The three records are "VW 1", "?" and "(VW 1)"; the first two copies added none.
  EXPECT_EQ(m_lv->GetVWLvBezAggr().GetCount(), 3);

  // A record of another order LV is not this LV's to drop.
  auto* other = m_project.Adopt(new ZRLVAuftrag);
  ZRLVPosVWLvBezMapObj* foreign = other->CreateMapObj("X");
  EXPECT_FALSE(m_lv->DestroyMapObj(foreign));
  EXPECT_FALSE(m_lv->DestroyMapObj(nullptr));
  EXPECT_EQ(other->GetVWLvBezAggr().GetCount(), 1);
  // Cleared so that the flag seen after the drop can only come from the drop itself.
  m_lv->SetModified(0);
  EXPECT_TRUE(m_lv->DestroyMapObj(made));
  EXPECT_TRUE(m_lv->IsModified());
  EXPECT_EQ(m_lv->GetVWLvBezAggr().GetCount(), 2);
  // The dropped record is no longer handed out.
  ZRLVGroup* later = m_lv->CreateGroup();
  Root()->AddChild(later);
  // The first source still has its previous value in "VW 1", so the same name is asked for again.
  m_lv->SetVWLvOZBez(sources[0], later);
  ASSERT_NE(later->GetVWLvBezObj(), nullptr);
  EXPECT_NE(later->GetVWLvBezObj(), made);
  EXPECT_EQ(later->GetVWLvBezObj()->GetLVBez(), "VW 1");
}

TEST_F(OrderGenerate, TheUpdateCheckReportsServiceItemsWithoutPerformanceReport) {
  ZRLVItem* root = Root();
  ZRLVTextPosition* text = m_lv->CreateTextPosition();
  root->AddChild(text);
  ZRLVPosition* detached = m_lv->CreatePosition();  // outside an LV it takes a report
  // The position never enters a tree, so the test has to own it.
  std::unique_ptr<ZRLVPosition> owner(detached);
  ZRLVKostenAnsatzItem line;

  ZRAufLVUpdateCheckHelper check;
  LVItemCheckState state = LVITEMCHECK_OK;
  // True means the item is reported, with the reason in state. The calls below start with state at
  // 1, so finding LVITEMCHECK_OK there shows that the check resets it.
  EXPECT_TRUE(check.ItemCheck(text, state, nullptr));
  EXPECT_EQ(state, 1);
  // Precondition of the next check: this position does take a performance report, so it must not
  // be reported.
  ASSERT_NE(detached->IsLEmeldepflichtig(0, 1), 0);
  EXPECT_FALSE(check.ItemCheck(detached, state, nullptr));
  EXPECT_EQ(state, LVITEMCHECK_OK);
  EXPECT_FALSE(check.ItemCheck(&line, state, nullptr));
  EXPECT_EQ(state, LVITEMCHECK_OK);
}

}  // namespace

}  // namespace order_generate_test
