// The award factors (AAF) of a bidder on the root, on groups at two levels
// and on a position: every group's and the root's totals, the bidders'
// totals, ranks and cheapest bidders count each factor once, at every index,
// in the calculation and in the contract currency, before and after the LV is
// saved and reopened over a new connection.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUPosition.h"

namespace subcontract_nu_factor_totals_test {

using namespace korvel::test;

// Calculation and contract currency EUR.
class EurOnly {
 public:
  EurOnly() {
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetBOKeyVTW("EUR");
  }
  ~EurOnly() { theCurrencyConversionManager.Reset(); }
  EurOnly(const EurOnly&) = delete;
  EurOnly& operator=(const EurOnly&) = delete;
};

ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }
ZRFormulaNumber Factor(double f) { return ZRFormulaNumber(ZRNumber(f)); }

::testing::AssertionResult Is(const ZRNumber& actual, double expected) {
  if (actual.IsEmpty()) return ::testing::AssertionFailure() << "no value, expected " << expected;
  if (std::abs(actual.GetRawValue() - expected) > 1e-9)
    return ::testing::AssertionFailure() << actual.GetRawValue() << ", expected " << expected;
  return ::testing::AssertionSuccess();
}

// The LV's items by their OZ: root, G1 "1", G2 "1.1" below G1, the position
// P1 "1.1.1" below G2 (quantity 10) and P2 "1.2" below G1 (quantity 5).
struct Items {
  ZRLVNUGroup* root = nullptr;
  ZRLVNUGroup* g1 = nullptr;
  ZRLVNUGroup* g2 = nullptr;
  ZRLVNUPosition* p1 = nullptr;
  ZRLVNUPosition* p2 = nullptr;
};

Items ItemsOf(ZRLVNachUnternehmer* lv) {
  Items out;
  out.root = dynamic_cast<ZRLVNUGroup*>(lv->GetLVItemTree()->GetRootItem());
  for (ZRLVItem* item : korvel::rawtree::Items(lv->GetLVItemTree()->GetRootItem())) {
    auto* x = dynamic_cast<ZRLVLeistungsItem*>(item);
    if (!x) continue;
    const ZRString oz = x->GetOrdnungsZahl();
    if (oz == "1") out.g1 = dynamic_cast<ZRLVNUGroup*>(item);
    if (oz == "1.1") out.g2 = dynamic_cast<ZRLVNUGroup*>(item);
    if (oz == "1.1.1") out.p1 = dynamic_cast<ZRLVNUPosition*>(item);
    if (oz == "1.2") out.p2 = dynamic_cast<ZRLVNUPosition*>(item);
  }
  return out;
}

std::vector<ZRVergabeBieter*> BiddersOf(ZRVergabeEinheit* unit) {
  std::vector<ZRVergabeBieter*> out;
  ZRVergabeBieter* award = unit->GetVergabeBieter();
  for (long i = 0; award && i < award->GetNumChilds(); ++i)
    out.push_back(dynamic_cast<ZRVergabeBieter*>(award->GetChildAt(static_cast<int>(i))));
  return out;
}

// The totals worked by hand. B1: unit prices 10 (P1) and 20 (P2), factors
// 1.2 on P1, 1.25 on G2, 0.8 on G1 and 1.5 on the root. B2: 20 and 23, no
// factor. B3: 30 and 40, the factor 0.5 on the root.
//   The total prices of the positions (quantity x unit price x every factor
//   above and on the position): B1 10 x 1.2 x 1.25 x 0.8 x 1.5 x 10 = 180
//   and 20 x 0.8 x 1.5 x 5 = 120; B2 200 and 115; B3 150 and 100. Each
//   group and the root sums them (indexes 1, 0x800 and 0x1000).
//   The price with the position's own factor (0x4000) gets the factor of each
//   group once on the way up: B1 P1 120, P2 100; G2 120 x 1.25 = 150, G1
//   (150 + 100) x 0.8 = 200, root 200 x 1.5 = 300. B3 P1 300, P2 200; G2
//   300, G1 500, root 500 x 0.5 = 250.
struct Expected {
  double g2, g1, root;        // indexes 1, 0x800 and 0x1000
  double g2x, g1x, rootx;     // index 0x4000
  double rootBeforeFactor;    // the root's sum at 0x4000 before its factor
  int rank;
};
const Expected kExpected[3] = {
    {180, 300, 300, 150, 200, 300, 200, 2},
    {200, 315, 315, 200, 315, 315, 315, 3},
    {150, 250, 250, 300, 500, 250, 500, 1},
};

void CheckTotals(ZRLVNachUnternehmer* lv, ZRVergabeEinheit* unit) {
  const Items it = ItemsOf(lv);
  ASSERT_TRUE(it.root && it.g1 && it.g2 && it.p1 && it.p2);
  const std::vector<ZRVergabeBieter*> b = BiddersOf(unit);
  ASSERT_EQ(b.size(), 3u);
  const unsigned char qt = lv->GetMengenTyp();
  // The positions' prices as they were: the effective price carries every
  // factor above, the price with factor only the position's own.
  EXPECT_TRUE(Is(it.p1->GetNuEPeffektiv(1, qt, unit, b[0]), 18));
  EXPECT_TRUE(Is(it.p1->GetNuGP(1, qt, unit, b[0]), 180));
  EXPECT_TRUE(Is(it.p1->GetNuGP(0x4000, qt, unit, b[0]), 120));
  EXPECT_TRUE(Is(it.p2->GetNuGP(0x1000, qt, unit, b[0]), 120));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("B" + std::to_string(i + 1));
    const Expected& e = kExpected[i];
    ZRVergabeBieter* x = b[static_cast<size_t>(i)];
    for (int index : {1, 0x800, 0x1000}) {
      SCOPED_TRACE(index);
      EXPECT_TRUE(Is(it.g2->GetNuGP(index, qt, unit, x), e.g2));
      EXPECT_TRUE(Is(it.g1->GetNuGP(index, qt, unit, x), e.g1));
      EXPECT_TRUE(Is(it.root->GetNuGP(index, qt, unit, x), e.root));
    }
    EXPECT_TRUE(Is(it.g2->GetNuGP(0x4000, qt, unit, x), e.g2x));
    EXPECT_TRUE(Is(it.g1->GetNuGP(0x4000, qt, unit, x), e.g1x));
    EXPECT_TRUE(Is(it.root->GetNuGP(0x4000, qt, unit, x), e.rootx));
    // What the root's discount and total rows of the contract currency
    // show: the sum before the root's factor and the total with it.
    EXPECT_TRUE(Is(it.root->GetNuEP(0x4000, qt, unit, x).GetValue(), e.rootBeforeFactor));
    // The bidder's totals: calculation and contract currency agree.
    EXPECT_TRUE(Is(x->GetGP(1, qt), e.root));
    EXPECT_TRUE(Is(x->GetGP(0x1000, qt), e.root));
    EXPECT_TRUE(Is(x->GetGP(0x4000, qt), e.rootx));
    EXPECT_TRUE(Is(it.root->GetNuBieterRangfolge(1, qt, unit, x), e.rank));
  }
  // G1 ranks by its own totals: B3 250, B1 300, B2 315.
  EXPECT_TRUE(Is(it.g1->GetNuBieterRangfolge(1, qt, unit, b[2]), 1));
  EXPECT_TRUE(Is(it.g1->GetNuBieterRangfolge(1, qt, unit, b[0]), 2));
  ZRPtrArray<ZRVergabeBieter*> cheapest;
  ASSERT_EQ(unit->GetGuenstigteRealeBieter(qt, cheapest), 1);
  ASSERT_EQ(cheapest.GetSize(), 1);
  EXPECT_EQ(cheapest[0], b[2]);
}

TEST(NuFactorTotals, EachFactorCountsOnceInEveryTotalBeforeAndAfterAReopen) {
  EurOnly currencies;
  NuAward award;
  ZRLVNachUnternehmer* lv = award.nu.lv;
  ZRVergabeEinheit* unit = award.a.unit;
  const std::vector<ZRVergabeBieter*>& b = award.a.bidders;
  award.nu.g1->SetOrdnungsZahl("1");
  award.nu.g2->SetOrdnungsZahl("1.1");
  ZRLVNUPosition* p1 = AddNuPosition(award.nu, unit, ZRNumber(10), award.nu.g2);
  ZRLVNUPosition* p2 = AddNuPosition(award.nu, unit, ZRNumber(5), award.nu.g1);
  p1->SetOrdnungsZahl("1.1.1");
  p2->SetOrdnungsZahl("1.2");
  const double prices[3][2] = {{10, 20}, {20, 23}, {30, 40}};
  for (int i = 0; i < 3; ++i) {
    p1->SetNuEP(Eur(prices[i][0]), unit, b[static_cast<size_t>(i)]);
    p2->SetNuEP(Eur(prices[i][1]), unit, b[static_cast<size_t>(i)]);
  }
  p1->SetNuAAF(Factor(1.2), unit, b[0]);
  award.nu.g2->SetNuAAF(Factor(1.25), unit, b[0]);
  award.nu.g1->SetNuAAF(Factor(0.8), unit, b[0]);
  auto* root = dynamic_cast<ZRLVNUGroup*>(lv->GetLVItemTree()->GetRootItem());
  ASSERT_NE(root, nullptr);
  root->SetNuAAF(Factor(1.5), unit, b[0]);
  root->SetNuAAF(Factor(0.5), unit, b[2]);

  lv->MustRecalc(lv, 0, nullptr);
  {
    SCOPED_TRACE("calculated");
    CheckTotals(lv, unit);
  }
  // A calculation run twice gives what it gives once.
  lv->MustRecalc(lv, 0, nullptr);
  {
    SCOPED_TRACE("calculated twice");
    CheckTotals(lv, unit);
  }
  ASSERT_EQ(award.project.GetDatabase()->Save(lv), 1);

  auto db = ZRDatabase::Open(ZRString(award.project.GetPath().string()));
  auto* again = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  again->IncrRefCounter();
  ASSERT_NE(again->GetLVItemTree(), nullptr);
  ZRPtrArray<ZRVergabeEinheit*> units;
  again->GetVergabeEinheiten(units, true);
  ASSERT_EQ(units.GetSize(), 1);
  {
    SCOPED_TRACE("reopened");
    CheckTotals(again, units[0]);
  }
  again->MustRecalc(again, 0, nullptr);
  {
    SCOPED_TRACE("reopened and calculated");
    CheckTotals(again, units[0]);
  }
  again->Delete();
}

}  // namespace subcontract_nu_factor_totals_test
