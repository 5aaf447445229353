// The key positions of an LV: candidates ranked by value and taken until
// their running sum crosses the option's share of the LV total; the bidder
// a subcontractor LV's selection uses; the re-sort of the result.

#include <gtest/gtest.h>

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/LvFixture.h"
#include "common/NuFixture.h"
#include "evaluation/ZRLVSchwerpunktPosArray.h"
#include "evaluation/ZRLVSchwerpunktPosOption.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRException.h"

namespace evaluation_schwerpunkt_pos_array_test {

using namespace korvel::test;

class SchwerpunktPos : public ::testing::Test {
 protected:
  SchwerpunktPos() {
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    m_lv = m_project.AddSpyLV(LvKind::Plain, "LV");
    Spy(m_lv)->realLoad = true;
    m_tree = m_lv->GetLVItemTree();
    m_root = dynamic_cast<ZRLVRoot*>(m_tree->GetRoot());
    m_group = new ZRLVGroup;
    m_group->SetOrdnungsZahl("01");
    m_tree->AddChild(m_root, m_group);
  }
  ~SchwerpunktPos() override { theCurrencyConversionManager.Reset(); }

  unsigned char Qt() const { return m_lv->GetMengenTyp(); }
  ZRLVSchwerpunktPosOption& Option() { return m_lv->GetLVGrunddaten()->SPosOption(); }
  // A position below the group with its total price (empty: none).
  ZRLVPosition* Pos(const char* oz, ZRNumber gp, ZRLVItem* parent = nullptr) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    m_tree->AddChild(parent ? parent : m_group, p);
    p->GetCalculation(-1)->SetGesamtPreis(1, Qt(), ZRExtendedNumber(gp));
    return p;
  }
  void LvSum(ZRNumber gp) { m_root->GetCalculation(-1)->SetGesamtPreis(1, Qt(), ZRExtendedNumber(gp)); }
  static std::vector<std::string> Ozs(ZRLVSchwerpunktPosArray& a) {
    std::vector<std::string> out;
    for (long i = 0; i < a.GetNumElements(); ++i) out.push_back(std::string(a.GetAt(i)->GetOrdnungsZahl()));
    return out;
  }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVItemTree* m_tree = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_group = nullptr;
};

TEST_F(SchwerpunktPos, PositionsAreTakenUntilTheirSumCrossesTheLimit) {
  // Values 20, 50, 30 of an LV worth 100; the one that crosses the limit counts.
  Pos("01.10", ZRNumber(20));
  Pos("01.20", ZRNumber(50));
  Pos("01.30", ZRNumber(30));
  Pos("01.40", ZRNumber());   // no price: never a candidate
  Pos("01.50", ZRNumber(0));  // zero: never a candidate
  LvSum(ZRNumber(100));
  struct Case {
    double percent;
    std::vector<std::string> keys;
    double sum;
  };
  for (const Case& c : std::vector<Case>{{70, {"01.20", "01.30"}, 80},
                                         {40, {"01.20"}, 50},
                                         {0, {}, 0},
                                         {100, {"01.20", "01.30", "01.10"}, 100}}) {
    SCOPED_TRACE(c.percent);
    Option().SetGrenzProzentGP(c.percent);
    ZRLVSchwerpunktPosArray a;
    EXPECT_EQ(a.LoadPositions(m_lv), 0);
    EXPECT_EQ(Ozs(a), c.keys);
    EXPECT_DOUBLE_EQ(a.GetArraySummeGP().GetValue().GetRawValue(), c.sum);
    EXPECT_DOUBLE_EQ(a.GetLVSummeGPOhneSPosFilter().GetRawValue(), 100);
    EXPECT_THROW(a.GetAt(static_cast<long>(c.keys.size())), ZRRangeException);
    EXPECT_THROW(a.GetAt(-1), ZRRangeException);
  }
}

TEST_F(SchwerpunktPos, ZeroValueStopsTheWalkAndANegativeOneIsReported) {
  // The group's factor 0 makes 01.20 worth 0 after its price: it is counted and ends the walk.
  auto* zeroGroup = new ZRLVGroup;
  zeroGroup->SetOrdnungsZahl("02");
  m_tree->AddChild(m_root, zeroGroup);
  zeroGroup->SetFaktor(ZRNumber(0));
  Pos("01.10", ZRNumber(50));
  Pos("02.20", ZRNumber(30), zeroGroup);
  Pos("01.30", ZRNumber(-10));
  LvSum(ZRNumber(100));
  Option().SetGrenzProzentGP(100);
  ZRLVSchwerpunktPosArray a;
  EXPECT_EQ(a.LoadPositions(m_lv), 1);
  EXPECT_EQ(Ozs(a), (std::vector<std::string>{"01.10", "02.20"}));
}

TEST_F(SchwerpunktPos, EmptyLvSumStopsAfterTheFirst) {
  Pos("01.10", ZRNumber(20));
  Pos("01.20", ZRNumber(50));
  LvSum(ZRNumber());
  ZRLVSchwerpunktPosArray a;
  EXPECT_EQ(a.LoadPositions(m_lv), 0);
  EXPECT_EQ(Ozs(a), std::vector<std::string>{"01.20"});
  // Loading again starts afresh.
  EXPECT_EQ(a.LoadPositions(m_lv), 0);
  EXPECT_EQ(a.GetNumElements(), 1);
}

TEST_F(SchwerpunktPos, VariantPositionsAreDroppedByTheLvsVariantSetting) {
  ZRLVPosition* variant = Pos("01.10", ZRNumber(60));
  variant->SetFlag(22, 'V');
  Pos("01.20", ZRNumber(40));
  LvSum(ZRNumber(100));
  Option().SetGrenzProzentGP(100);
  ZRLVSchwerpunktPosArray a;
  a.LoadPositions(m_lv);
  EXPECT_EQ(Ozs(a), std::vector<std::string>{"01.20"});
}

TEST_F(SchwerpunktPos, ResortFollowsThePostSortMode) {
  Pos("01.30", ZRNumber(20))->SetKurzText("b");
  Pos("01.10", ZRNumber(50))->SetKurzText("c");
  Pos("01.20", ZRNumber(30))->SetKurzText("a");
  LvSum(ZRNumber(100));
  Option().SetGrenzProzentGP(100);
  ZRLVSchwerpunktPosArray a;
  a.LoadPositions(m_lv);
  ASSERT_EQ(Ozs(a), (std::vector<std::string>{"01.10", "01.20", "01.30"}));
  struct Case {
    int mode;
    ZRLVSchwerpunktPosArray::SortState defaultDirection;
    std::vector<std::string> sorted;  // in the default direction
  };
  using S = ZRLVSchwerpunktPosArray;
  for (const Case& c : std::vector<Case>{{1, S::SortAscending, {"01.10", "01.20", "01.30"}},
                                         {4, S::SortAscending, {"01.20", "01.30", "01.10"}},
                                         {0, S::SortDescending, {"01.10", "01.20", "01.30"}},
                                         {3, S::SortAscending, {"01.10", "01.20", "01.30"}}}) {
    SCOPED_TRACE(c.mode);
    a.SetNachSortierungsModus(c.mode);
    EXPECT_EQ(a.GetDefaultSortDirection(), c.defaultDirection);
    a.NachSortPositions(c.defaultDirection);
    EXPECT_EQ(Ozs(a), c.sorted);
  }
  // Descending by OZ.
  a.SetNachSortierungsModus(1);
  a.NachSortPositions(S::SortDescending);
  EXPECT_EQ(Ozs(a), (std::vector<std::string>{"01.30", "01.20", "01.10"}));
  EXPECT_EQ(Option().GetNachSortierung(), 1);
}

// A position of an order LV with the cost total the test gives it.
class CostedPosition : public ZRLVPosition {
 public:
  double cost = 0;
  ZRExtendedNumber GetEKTGesamtSum(int, MengenTyp) override { return ZRExtendedNumber(ZRNumber(cost)); }
  using ZRLVPosition::GetEKTGesamtSum;
};

// In an order LV a position whose supplement is not settled is no key
// position by price; by costs it stays when the supplement's option bit 1
// is set, unless the LV calculates cost kind 5.
TEST(SchwerpunktPosOrder, UnsettledSupplementsLeaveThePriceSelection) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Auftrag, "AU");
  Spy(lv)->realLoad = true;
  ASSERT_TRUE(lv->IsAuftragsLV());
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVRoot*>(tree->GetRoot());
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("01");
  tree->AddChild(root, group);
  const unsigned char qt = lv->GetMengenTyp();
  std::vector<ZRLVNachtragItem*> supplements;
  auto pos = [&](const char* oz, double value, long status, long options) {
    auto* p = new CostedPosition;
    p->SetOrdnungsZahl(oz);
    tree->AddChild(group, p);
    p->GetCalculation(-1)->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(value)));
    p->cost = value;
    if (status != 0) {
      auto* supplement = new ZRLVNachtragItem(lv);
      supplement->IncrRefCounter();
      supplement->SetStatus(status);
      supplement->SetOptions(options);
      supplements.push_back(supplement);
      p->SetNachtragItem(supplement);
    }
  };
  pos("01.10", 40, 0, 0);                      // no supplement
  pos("01.20", 30, ZRLVNachtragItem::STATUS_SETTLED, 0);
  pos("01.30", 20, 16, 1);                     // open, option bit 1
  pos("01.40", 10, 16, 0);                     // open
  root->GetCalculation(-1)->SetGesamtPreis(1, qt, ZRExtendedNumber(ZRNumber(100)));
  root->GetCalculation(-1)->SetEKTSum(1, qt, ZRExtendedNumber(ZRNumber(100)));
  ZRLVSchwerpunktPosOption& option = lv->GetLVGrunddaten()->SPosOption();
  option.SetGrenzProzentGP(100);
  option.SetGrenzProzentGKT(100);
  // Cost kind 3 calculates in mode 1, where the costs of a position with an
  // open supplement count in the LV's totals; kind 5 in mode 0, where they do not.
  root->GetCalculation(1)->SetEKTSum(1, qt, ZRExtendedNumber(ZRNumber(100)));
  struct Case {
    const char* what;
    int mode;
    unsigned char costKind;
    std::vector<std::string> keys;
  };
  for (const Case& c : std::vector<Case>{{"by price", 0, 5, {"01.10", "01.20"}},
                                         {"by costs of kind 3", 1, 3, {"01.10", "01.20", "01.30"}},
                                         {"by costs of kind 5", 1, 5, {"01.10", "01.20"}}}) {
    SCOPED_TRACE(c.what);
    option.SetErmittlungsModus(c.mode);
    lv->SetKostenTyp(c.costKind);
    ZRLVSchwerpunktPosArray a;
    a.LoadPositions(lv);
    std::vector<std::string> keys;
    for (long i = 0; i < a.GetNumElements(); ++i) keys.push_back(std::string(a.GetAt(i)->GetOrdnungsZahl()));
    EXPECT_EQ(keys, c.keys);
  }
  lv->SetKostenTyp(5);
  for (int i = 0; i < group->GetNumChilds(); ++i)
    if (auto* p = dynamic_cast<ZRLVPosition*>(group->GetChildItemAt(i))) p->SetNachtragItem(nullptr);
  for (ZRLVNachtragItem* supplement : supplements) supplement->Delete();
  theCurrencyConversionManager.Reset();
}

TEST(SchwerpunktPosNu, BidderComesFromTheActiveUnitAndTheOption) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 2, 2);
  nu.units[0]->SetKurzBez("AE1", 0);
  ZRLVSchwerpunktPosOption& option = nu.lv->GetLVGrunddaten()->SPosOption();
  ZRLVSchwerpunktPosArray a;
  a.Init(nu.lv);
  // No match: the first bidder listed.
  EXPECT_TRUE(a.FindBieterPointer());
  EXPECT_EQ(a.GetVergabePtr(), nu.units[0]);
  EXPECT_EQ(a.GetBieterPtr(), nu.bidders[0][0]);
  // The option's unit and bidder number pick the bidder.
  option.SetAEStr("AE1");
  option.SetBieterNummer(1);
  EXPECT_TRUE(a.FindBieterPointer());
  EXPECT_EQ(a.GetBieterPtr(), nu.bidders[0][1]);
  // The factors of the ancestors below the root, without the item's own.
  nu.g1->SetNuAAF(ZRFormulaNumber(ZRNumber(2)), a.GetVergabePtr(), a.GetBieterPtr());
  nu.g2->SetNuAAF(ZRFormulaNumber(ZRNumber(3)), a.GetVergabePtr(), a.GetBieterPtr());
  EXPECT_DOUBLE_EQ(a.GetNUGesamtAAFohneBieterAAF(nu.g2).GetRawValue(), 2);
  EXPECT_TRUE(a.GetNUGesamtAAFohneBieterAAF(nu.g1).IsEmpty());
  EXPECT_TRUE(a.GetNUGesamtAAFohneBieterAAF(nu.root).IsEmpty());

  // Without an active unit: no bidder, no key positions, answer 0.
  nu.units[0]->active = false;
  EXPECT_FALSE(a.FindBieterPointer());
  EXPECT_EQ(a.GetVergabePtr(), nullptr);
  EXPECT_EQ(a.LoadPositions(nu.lv), 0);
  EXPECT_EQ(a.GetNumElements(), 0);
}

}  // namespace evaluation_schwerpunkt_pos_array_test
