// The approach adapter: what it answers over positions, groups and the LV
// root for real and computed bidders, that its writes ask the item first,
// and the table of adapters per award unit and item.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "award/ZRVergabeAnsatzAdapter.h"
#include "common/NuFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRException.h"

namespace award_vergabe_ansatz_adapter_test {

using namespace korvel::test;

namespace {

using QT = unsigned char;
using AE = ZRVergabeEinheit*;
using B = ZRVergabeBieter*;

// Wraps a plain number in the calculation currency that is set at the moment of the call.
ZRExtendedCurrencyNumber Kaw(double v) {
  return ZRExtendedCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW());
}

// Values of the subcontracting interface by calculation index, as the
// calculation would leave them.
struct Values {
  std::map<int, double> ep, gp, effective, withFactor;
  // An index without an entry gives an empty number, not 0, so the tests can tell "no value" from
  // a value of zero.
  static ZRExtendedNumber Of(const std::map<int, double>& m, int index) {
    auto it = m.find(index);
    return it == m.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
};

// A position that answers from its tables and ignores the unit, bidder and quantity type it is
// asked with, so a test can fix the value for each index. The using declarations are needed
// because overriding one overload hides the base class's others of the same name.
class AdapterPos : public ZRLVNUPosition {
 public:
  Values v;
  ZRExtendedCurrencyNumber align;
  ZRFormulaNumber aaf;
  long ownMark = 0;
  bool modifiable = true;
  int epWrites = 0;
  ZRExtendedCurrencyNumber GetNuEP(int i, QT, AE, B) override {
    const ZRExtendedNumber n = Values::Of(v.ep, i);
    // Emptiness is passed on by hand, since wrapping the number with Kaw would turn "no price"
    // into a number with a currency.
    return n.IsEmpty() ? ZRExtendedCurrencyNumber() : Kaw(n.ToDouble());
  }
  using ZRLVNUPosition::GetNuEP;
  ZRExtendedNumber GetNuGP(int i, QT, AE, B) override { return Values::Of(v.gp, i); }
  using ZRLVNUPosition::GetNuGP;
  ZRExtendedNumber GetNuEPeffektiv(int i, QT, AE, B) override { return Values::Of(v.effective, i); }
  using ZRLVNUPosition::GetNuEPeffektiv;
  ZRExtendedNumber GetNuEPmitAAF(int i, QT, AE, B) override { return Values::Of(v.withFactor, i); }
  using ZRLVNUPosition::GetNuEPmitAAF;
  ZRExtendedCurrencyNumber GetNuEPAngleichung(AE, B) override { return align; }
  using ZRLVNUPosition::GetNuEPAngleichung;
  // The own mark is answered only when no unit is passed; a query with a unit gets 0.
  long GetNuKennzeichen(AE ae, B, ZRVergabeAnsatz*) override { return ae ? 0 : ownMark; }
  ZRFormulaNumber GetNuAAF(AE, B) override { return aaf; }
  // Counts the call and stores nothing, so a test can see whether the adapter forwarded a price
  // but cannot read that price back.
  void SetNuEP(const ZRCurrencyNumber&, AE, B) override { ++epWrites; }
  using ZRLVNUPosition::SetNuEP;
  bool IsModifyAllowedGroupOrPosition() override { return modifiable; }
};

// The group counterpart, with a switch for whether the group is an alternative; that decides
// whether additional-cost positions below it count.
class AdapterGroup : public ZRLVNUGroup {
 public:
  Values v;
  bool alternative = false;
  ZRExtendedCurrencyNumber GetNuEP(int i, QT, AE, B) override {
    const ZRExtendedNumber n = Values::Of(v.ep, i);
    return n.IsEmpty() ? ZRExtendedCurrencyNumber() : Kaw(n.ToDouble());
  }
  using ZRLVNUGroup::GetNuEP;
  ZRExtendedNumber GetNuEPeffektiv(int i, QT, AE, B) override { return Values::Of(v.effective, i); }
  using ZRLVNUGroup::GetNuEPeffektiv;
  ZRExtendedNumber GetNuEPmitAAF(int i, QT, AE, B) override { return Values::Of(v.withFactor, i); }
  using ZRLVNUGroup::GetNuEPmitAAF;
  bool IsAlternativ() override { return alternative; }
};

// The root with fixed values. Its unit price and its total come from separate tables, so a test
// can see which of the two the adapter asked for.
class AdapterRoot : public ZRLVRoot {
 public:
  Values v;
  ZRExtendedCurrencyNumber GetNuEP(int i, QT, AE, B) override {
    const ZRExtendedNumber n = Values::Of(v.ep, i);
    return n.IsEmpty() ? ZRExtendedCurrencyNumber() : Kaw(n.ToDouble());
  }
  using ZRLVRoot::GetNuEP;
  ZRExtendedNumber GetNuGP(int i, QT, AE, B) override { return Values::Of(v.gp, i); }
  using ZRLVRoot::GetNuGP;
  ZRExtendedNumber GetNuEPeffektiv(int i, QT, AE, B) override { return Values::Of(v.effective, i); }
  using ZRLVRoot::GetNuEPeffektiv;
};

// Answers the same conditions sum for any index. It starts empty, which stands for a bidder
// without conditions.
class ConditionBidder : public ZRVergabeBieter {
 public:
  ZRExtendedNumber conditions;
  ZRExtendedNumber GetGeneralienSum(int) override { return conditions; }
};

// An award unit with three real bidders; a group G below the root holds
// two positions, a third position sits below G1.
class AnsatzAdapterTest : public ::testing::Test {
 protected:
  AnsatzAdapterTest() {
    // The group must be in the tree before its positions are, because it is passed as their
    // parent.
    m_group = Add(new AdapterGroup, m_t.nu.root);
    m_p1 = Add(new AdapterPos, m_group);
    m_p2 = Add(new AdapterPos, m_group);
    m_p3 = Add(new AdapterPos, m_t.nu.g1);
    m_unit = m_t.a.unit;
    m_real = m_t.a.bidders[0];
    m_unit->GetBieter(m_ideal, 4);
  }
  template <class T>
  T* Add(T* item, ZRLVItem* parent) {
    // An item is entered twice: in the tree, which gives it its parent, and in the LV's aggregate
    // of items.
    m_t.nu.lv->GetLVItemTree()->AddChild(parent, item);
    m_t.nu.lv->GetLeistItemAggr().Add(item);
    return item;
  }
  NuAward m_t;
  AdapterGroup* m_group = nullptr;
  AdapterPos* m_p1 = nullptr;
  AdapterPos* m_p2 = nullptr;
  AdapterPos* m_p3 = nullptr;
  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_real = nullptr;
  ZRVergabeBieter* m_ideal = nullptr;
};

}  // namespace

TEST_F(AnsatzAdapterTest, PricesAnswerByKindOfItem) {
  // No number occurs twice, so each answer names its source: 12 is the unit price of index 0x4000,
  // while the 11 under index 1 must not appear.
  m_p1->v.ep = {{0x4000, 12}, {1, 11}};
  m_p1->v.effective = {{1, 13}};
  m_p1->v.withFactor = {{0x4000, 14}};
  m_p1->v.gp = {{1, 100}, {0x1000, 110}, {0x4000, 120}};
  // The group is given a unit price and a price with factor as well, so the empty answers below
  // show that the adapter withholds them, not that they are absent.
  m_group->v.ep = {{0x4000, 5}, {1, 6}};
  m_group->v.effective = {{1, 7}};
  m_group->v.withFactor = {{0x4000, 8}};

  ZRVergabeAnsatzAdapter pos(m_unit, m_real, m_p1);
  EXPECT_EQ(pos.GetNuEP().GetValue(), ZRNumber(12));
  EXPECT_EQ(pos.GetNuEPeffektiv(), ZRNumber(13));
  EXPECT_EQ(pos.GetNuEPmitAAF(), ZRNumber(14));
  EXPECT_EQ(pos.GetNuGP(), ZRNumber(100));
  EXPECT_EQ(pos.GetNuGPVTW(), ZRNumber(110));
  EXPECT_EQ(pos.GetNuGPAAFVTW(), ZRNumber(120));

  // Over a group no unit price and none with factor; the effective one it has.
  ZRVergabeAnsatzAdapter group(m_unit, m_real, m_group);
  EXPECT_TRUE(group.GetNuEP().IsEmpty());
  EXPECT_TRUE(group.GetNuEPmitAAF().IsEmpty());
  EXPECT_EQ(group.GetNuEPeffektiv(), ZRNumber(7));
  EXPECT_TRUE(group.GetNuEPGesamt().IsEmpty());
  EXPECT_TRUE(group.GetNuEPGesamtVTW().IsEmpty());
  EXPECT_TRUE(group.GetBieterMenge().IsEmpty());
}

TEST_F(AnsatzAdapterTest, RootAnswersItsUnitPriceForARealBidderAndItsTotalOtherwise) {
  auto* root = new AdapterRoot;
  // This root is not added to an LV, so the test holds a reference itself and ends it with Delete.
  root->IncrRefCounter();
  root->v.ep = {{1, 500}};
  root->v.gp = {{1, 800}};
  root->v.effective = {{1, 9}};
  ZRVergabeAnsatzAdapter real(m_unit, m_real, root);
  // A real bidder gets the 500 of the unit price table although a total of 800 is there too.
  EXPECT_EQ(real.GetNuGP(), ZRNumber(500));
  EXPECT_EQ(real.GetNuGP().GetStatus(), 16);
  // The root does hold an effective price of 9, but the adapter does not pass it on.
  EXPECT_TRUE(real.GetNuEPeffektiv().IsEmpty());
  EXPECT_TRUE(real.GetNuEP().IsEmpty());
  ZRVergabeAnsatzAdapter ideal(m_unit, m_ideal, root);
  // For a bidder that is not real, the same root answers from its totals, hence 800.
  EXPECT_EQ(ideal.GetNuGP(), ZRNumber(800));
  root->Delete();
}

TEST_F(AnsatzAdapterTest, TotalWithoutFactorDividesOnlyByAUsableFactor) {
  m_p1->v.gp = {{0x4000, 240}};
  ZRVergabeAnsatzAdapter a(m_unit, m_real, m_p1);
  // 240 / 1.2 = 200. A factor of zero or an empty one leaves the 240 undivided.
  const std::pair<ZRFormulaNumber, double> cases[] = {
      {ZRFormulaNumber(1.2), 200}, {ZRFormulaNumber(0), 240}, {ZRFormulaNumber(), 240}};
  for (const auto& [factor, expected] : cases) {
    m_p1->aaf = factor;
    EXPECT_EQ(a.GetNuGPohneAAF(), ZRNumber(expected));
  }
  m_p1->v.gp.clear();
  // A usable factor does not create a value: with no total to divide, the answer stays empty.
  m_p1->aaf = ZRFormulaNumber(2);
  EXPECT_TRUE(a.GetNuGPohneAAF().IsEmpty());
}

TEST_F(AnsatzAdapterTest, AlignmentShareAndCountOfAlignedPositions) {
  ZRVergabeAnsatzAdapter group(m_unit, m_real, m_group);
  // No aligned child: 0 in the calculation currency, not no value.
  ZRExtendedCurrencyNumber none = group.GetNuAngleichungsAnteil();
  EXPECT_EQ(none.GetValue(), ZRNumber(0));
  EXPECT_EQ(none.GetCurrency(), theCurrencyConversionManager.GetBOKeyKAW());
  EXPECT_EQ(group.GetNuAnzAngleglichenerPositionen(), ZRNumber(0));

  // The group adds up its own children, 3 + 4.5 = 7.5, and counts two; the 100 lies below G1 and
  // must not show up in either answer.
  m_p1->align = Kaw(3);
  m_p2->align = Kaw(4.5);
  m_p3->align = Kaw(100);  // not a child of the group
  EXPECT_EQ(group.GetNuAngleichungsAnteil().GetValue(), ZRNumber(7.5));
  EXPECT_EQ(group.GetNuAnzAngleglichenerPositionen(), ZRNumber(2));
  ZRVergabeAnsatzAdapter pos(m_unit, m_real, m_p1);
  EXPECT_EQ(pos.GetNuAngleichungsAnteil().GetValue(), ZRNumber(3));

  // An additional-cost position counts only where its group is no alternative.
  m_p1->ownMark = 7;
  EXPECT_EQ(pos.GetNuAnzAngleglichenerPositionen(), ZRNumber(1));
  // Now the mark 7 position drops out, on its own and in the group's count, where only the second
  // position is left: 2 - 1 = 1.
  m_group->alternative = true;
  EXPECT_EQ(pos.GetNuAnzAngleglichenerPositionen(), ZRNumber(0));
  EXPECT_EQ(group.GetNuAnzAngleglichenerPositionen(), ZRNumber(1));
  // The group is still an alternative here, so the count of 1 shows that being in such a group
  // does not exclude a position without mark 7.
  m_p1->ownMark = 0;
  EXPECT_EQ(pos.GetNuAnzAngleglichenerPositionen(), ZRNumber(1));
  // Without alignment or award unit: 0.
  m_p1->align = ZRExtendedCurrencyNumber();
  EXPECT_EQ(pos.GetNuAnzAngleglichenerPositionen(), ZRNumber(0));
  // The second position still has its alignment of 4.5, so this 0 comes from the null unit alone.
  ZRVergabeAnsatzAdapter withoutUnit(nullptr, m_real, m_p2);
  EXPECT_EQ(withoutUnit.GetNuAnzAngleglichenerPositionen(), ZRNumber(0));
}

TEST_F(AnsatzAdapterTest, AwardSumOfAGroupIsItsPriceLessARealBiddersConditions) {
  m_group->v.ep = {{1, 1000}};
  // This bidder is built on its own and not added to the unit; the adapter works with the pointer
  // it is given.
  ConditionBidder real;  // a real bidder by default
  ASSERT_TRUE(real.IsReal());
  ZRVergabeAnsatzAdapter a(m_unit, &real, m_group);
  // The conditions are still empty, which deducts nothing and does not make the sum empty.
  EXPECT_EQ(a.GetNuVergabeSumme().GetValue(), ZRNumber(1000));
  real.conditions = ZRExtendedNumber(ZRNumber(150));
  // 1000 - 150 = 850. The adapter was built before the conditions were set, so the sum is worked
  // out at each call.
  EXPECT_EQ(a.GetNuVergabeSumme().GetValue(), ZRNumber(850));
  EXPECT_EQ(a.GetNuVergabeSumme().GetCurrency(), theCurrencyConversionManager.GetBOKeyKAW());
  ZRVergabeAnsatzAdapter ideal(m_unit, m_ideal, m_group);
  // The bidder that is not real gets the group's price without any deduction.
  EXPECT_EQ(ideal.GetNuVergabeSumme().GetValue(), ZRNumber(1000));
  ZRVergabeAnsatzAdapter pos(m_unit, &real, m_p1);
  EXPECT_TRUE(pos.GetNuVergabeSumme().IsEmpty());
}

TEST_F(AnsatzAdapterTest, WritesAskTheItemFirst) {
  // Built before the approach exists and still reads and writes it below, so the adapter looks the
  // approach up when asked.
  ZRVergabeAnsatzAdapter a(m_unit, m_real, m_p1);
  ZRVergabeAnsatz* approach = nullptr;
  // The position joins the unit first; the approach is then created for this unit and bidder.
  m_p1->AddToVergabeEinheit(m_unit);
  ASSERT_EQ(m_p1->CreateVergabeAnsatz(m_unit, m_real, approach), 1);
  a.SetNuEP(Kaw(5));
  a.SetBieterMenge(ZRNumber(3));
  a.SetBemerkung("teuer");
  EXPECT_EQ(m_p1->epWrites, 1);
  EXPECT_EQ(a.GetBieterMenge(), ZRNumber(3));
  EXPECT_EQ(a.GetBemerkung(), "teuer");

  // From here on the item refuses changes, and the three setters must return without effect: the
  // write count stays at 1, and quantity and remark keep their first values.
  m_p1->modifiable = false;
  a.SetNuEP(Kaw(6));
  a.SetBieterMenge(ZRNumber(4));
  a.SetBemerkung("anders");
  EXPECT_EQ(m_p1->epWrites, 1);
  EXPECT_EQ(a.GetBieterMenge(), ZRNumber(3));
  EXPECT_EQ(a.GetBemerkung(), "teuer");

  // Without an approach of the bidder nothing is read or written.
  ZRVergabeAnsatzAdapter other(m_unit, m_t.a.bidders[1], m_p2);
  other.SetBemerkung("x");
  EXPECT_EQ(other.GetBemerkung(), "");
  EXPECT_TRUE(other.GetBieterMenge().IsEmpty());
}

TEST(AnsatzAdapterTable, AddsReplacesAndCountsPerUnit) {
  ZRVergabeEinheit u1, u2;
  AdapterPos item;
  // The item lives on the stack, so the test keeps a reference of its own for as long as adapters
  // point to it.
  item.IncrRefCounter();
  ZRAEVergabeAnsatzAdapterSH table;
  EXPECT_EQ(table.GetAdapterAt(nullptr, nullptr), nullptr);
  EXPECT_EQ(table.GetNumLVItems(&u1), 0);
  // A unit without an item table answers null for index 0; the range check applies once the unit
  // has a table.
  EXPECT_EQ(table.GetLVItemAdapterAtIndex(&u1, 0), nullptr);

  // The second adapter without item for one unit replaces the first (which goes).
  auto* first = new ZRVergabeAnsatzAdapter(&u1, nullptr, nullptr);
  auto* second = new ZRVergabeAnsatzAdapter(&u1, nullptr, nullptr);
  table.Add(first);
  table.Add(first);  // the same again: kept
  table.Add(second);
  EXPECT_EQ(table.GetNumAEs(), 1);
  EXPECT_EQ(table.GetAdapterAt(&u1, nullptr), second);
  // Despite its name this answers the unit stored at the index, not an adapter.
  EXPECT_EQ(table.GetAeAdapterAtIndex(0), &u1);
  // An index past the end answers null, while a negative one throws.
  EXPECT_EQ(table.GetAeAdapterAtIndex(1), nullptr);
  EXPECT_THROW(table.GetAeAdapterAtIndex(-1), ZRRangeException);
  EXPECT_EQ(table.GetNumLVItems(&u1), 0);

  // An adapter with item counts in no unit but gives its unit an item table.
  auto* withItem = new ZRVergabeAnsatzAdapter(&u2, nullptr, &item);
  table.Add(withItem);
  // Still 1, because u2 so far has an adapter with an item but none without.
  EXPECT_EQ(table.GetNumAEs(), 1);
  EXPECT_EQ(table.GetNumLVItems(&u2), 1);
  EXPECT_EQ(table.GetAdapterAt(&u2, &item), withItem);
  // The two kinds are kept apart: a search without item does not fall back to the unit's item
  // adapters.
  EXPECT_EQ(table.GetAdapterAt(&u2, nullptr), nullptr);
  EXPECT_EQ(table.GetAdapterAt(&u1, &item), nullptr);
  EXPECT_EQ(table.GetLVItemAdapterAtIndex(&u2, 0), withItem);
  // Index 1 equals the count and throws, in contrast to the unit index, where the same step past
  // the end gives null.
  EXPECT_THROW(table.GetLVItemAdapterAtIndex(&u2, 1), ZRRangeException);
  EXPECT_THROW(table.GetLVItemAdapterAtIndex(&u2, -1), ZRRangeException);
  auto* replacement = new ZRVergabeAnsatzAdapter(&u2, nullptr, &item);
  table.Add(replacement);
  // Same unit and same item, so the new adapter takes the old one's place and the count stays at
  // 1.
  EXPECT_EQ(table.GetNumLVItems(&u2), 1);
  EXPECT_EQ(table.GetAdapterAt(&u2, &item), replacement);

  // A move takes the adapters over; the source is empty and releases nothing.
  ZRAEVergabeAnsatzAdapterSH moved(std::move(table));
  // Reading the moved-from table is intended: it must be validly empty, since its destructor still
  // runs at the end of the test.
  EXPECT_EQ(table.GetNumAEs(), 0);
  EXPECT_EQ(moved.GetAdapterAt(&u1, nullptr), second);
  EXPECT_EQ(moved.GetAdapterAt(&u2, &item), replacement);
  // Clears both levels, the adapters without item and the item tables of the units.
  moved.ReleaseAll();
  EXPECT_EQ(moved.GetNumAEs(), 0);
  EXPECT_EQ(moved.GetNumLVItems(&u2), 0);
  // Comes after the adapters were released. The stack object gives back its count with
  // DecrRefCounter, where the heap-allocated root above ends with Delete.
  item.DecrRefCounter();
}

}  // namespace award_vergabe_ansatz_adapter_test
