// The calc group: its values and lifecycle, what each child adds to the sum
// categories, and the group's unit and total prices.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalculations.h"
#include "common/ItemFixture.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "common/ScopedSwitch.h"

namespace korvel::test::calc_group_test {
namespace {

ZRNumber N(double v) { return ZRNumber(v); }
double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// A strategy whose masks are set per item by the test (0 for every other item).
class MaskStrategy : public ZRLVCalculations {
 public:
  // Keyed by item pointer, so a mask belongs to one item and not to its code. An item that was not
  // entered gets 0 and therefore adds to no category, which lets a test leave irrelevant children
  // out.
  std::map<ZRLVLeistungsItem*, long> preise, kosten, mengen;
  // Each look-up overwrites the entry, whichever of the three relations was asked. A test that
  // wants the code of one step must read it before the next step runs.
  std::map<ZRLVLeistungsItem*, ZRString> codes;  // the code each look-up got
  long GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem* item, unsigned char) override {
    codes[item] = code;
    return Of(preise, item);
  }
  long GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem* item, unsigned char) override {
    codes[item] = code;
    return Of(kosten, item);
  }
  long GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem* item, unsigned char) override {
    codes[item] = code;
    return Of(mengen, item);
  }
  // Records the categories of each call.
  struct Call {
    ZRLVLeistungsItem* child;
    int childCat;
    int parentCat;
  };
  std::vector<Call> costCalls;
  // Records the call and does not pass it to the base, so this strategy fills no cost table in
  // this step. Tests that need real cost sums use RecordingStrategy further down, which does call
  // its base.
  void CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char, ZRLVLeistungsItem*, int parentCat,
                         int, ZRGLDItem*) override {
    costCalls.push_back({child, childCat, parentCat});
  }

 private:
  static long Of(const std::map<ZRLVLeistungsItem*, long>& m, ZRLVLeistungsItem* item) {
    // find rather than operator[], since the map is const here and a look-up must not insert an
    // item the test never named.
    auto it = m.find(item);
    return it == m.end() ? 0 : it->second;
  }
};

// A position whose position-kind code the test sets.
class CodedPosition : public ZRLVPosition {
 public:
  ZRString code = "N";
  bool surcharge = false;
  ZRString GetPosArtsAsString() override { return code; }
  // With surcharge off the answer falls back to the base class instead of a plain 0, so the
  // position still reports whatever its own state says.
  int IsZuschlag() override { return surcharge ? 1 : ZRLVPosition::IsZuschlag(); }
};

// A group with a distribution over time of its own.
class DistributedGroup : public ZRLVGroup {
 public:
  ZRDistribution distribution;
  // The same member is returned for whatever quantity type and kind is asked, so weights set once
  // on it apply to each request. The pointer refers into the group and lives as long as the group
  // does.
  ZRDistribution* GetDistribution(long, MengenTyp) override { return &distribution; }
};

// Sets a child's total price (and in contract currency) of qt.
void Price(ZRLVItem* item, double gp, unsigned char qt = 0, const ZRString& currency = "EUR") {
  // Only category 1 is written. A parent that counts the position under another bit still draws on
  // this value: a total of 100 with mask 0x1 | 0x20 ends up as 100 in both parent categories.
  ZRLVCalcItem* calc = item->GetCalculation(-1);
  calc->SetGesamtPreis(1, qt, ZRExtendedNumber(N(gp)));
  calc->SetGesamtPreisVTW(1, qt, ZRCurrencyNumber(N(gp), currency));
}

// Shared setup for the group tests: one empty group below the root, the currency rates, and the
// mask strategy. Tests store totals on children, run one of the group's Calc or Add steps with
// m_calcs, and read the result back from the same calc item.
class CalcGroupTest : public ItemFixture {
 protected:
  explicit CalcGroupTest(LvKind kind = LvKind::Plain) : ItemFixture(kind) {
    // The conversion manager is a global, so it is reset before the rates go in. EUR is the base
    // currency, and the CHF rate of 1.25 means that 1 EUR converts to 1 / 1.25 = 0.8 CHF.
    theCurrencyConversionManager.Reset();
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    theCurrencyConversionManager.SetCurrency("CHF", N(1.25));
    m_group = Tree().AddGroup(Tree().Root());
  }
  // Resets the global again, so that the CHF rate does not carry over into tests that run later in
  // the same process.
  ~CalcGroupTest() override { theCurrencyConversionManager.Reset(); }
  // The dynamic_cast gives null if the group's calc item is of another type; callers use the
  // result without a check.
  ZRLVCalcGroup* Calc(ZRLVGroup* g) { return dynamic_cast<ZRLVCalcGroup*>(g->GetCalculation(-1)); }
  ZRLVCalcGroup* Calc() { return Calc(m_group); }
  CodedPosition* Pos(ZRLVItem* parent, long priceMask, double gp = 0, unsigned char qt = 0) {
    auto* p = Tree().Add(parent, new CodedPosition());
    // The mask goes in under the new item's pointer, so it must be set after the position exists.
    // With the default gp a total of 0 is stored, which is not the same as storing no total.
    m_calcs.preise[p] = priceMask;
    Price(p, gp, qt);
    return p;
  }
  // The group's price sums of every category that holds one.
  std::map<int, double> Sums(ZRLVCalcGroup* calc, unsigned char qt = 0) {
    // Categories whose sum is empty are left out of the map. Comparing the whole map with an
    // expected one therefore also proves that no other category of the list received a sum, which
    // checking single categories would not show.
    std::map<int, double> out;
    // The list of category bits ends with a 0 entry, so the loop stops on the value and needs no
    // length.
    for (const long* c = SumKatBitList; *c; ++c) {
      const ZRExtendedNumber v = calc->GetEinheitsPreis(static_cast<int>(*c), qt);
      if (!v.IsEmpty()) out[static_cast<int>(*c)] = Raw(v);
    }
    return out;
  }

  MaskStrategy m_calcs;
  ZRLVGroup* m_group = nullptr;
};

// ---- values and lifecycle ----------------------------------------------------------------------

TEST_F(CalcGroupTest, ANewCalcGroupAnswersEmptyAndNull) {
  // Built directly instead of taken from the group, so nothing has been stored or calculated in it
  // before the getters are asked.
  ZRLVCalcGroup calc(m_group);
  for (const long* c = SumKatBitList; *c; ++c) {
    const int cat = static_cast<int>(*c);
    EXPECT_TRUE(calc.GetEinheitsPreis(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetGesamtPreis(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetUrsGp(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetUrsEinheitsPreis(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetEKTSum(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetGKTDiffSum(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetEKTDiffVAMSum(cat, 0).IsEmpty());
    EXPECT_TRUE(calc.GetGesamtPreisOhneAAF(cat, 0).IsEmpty());
    // The unset contract-currency values must lack a currency as well as an amount. A reader can
    // then tell "nothing stored" from an amount of 0 in a known currency.
    for (const ZRCurrencyNumber& v : {calc.GetEinheitsPreisVTW(cat, 0), calc.GetGesamtPreisVTW(cat, 0),
                                      calc.GetEinheitsPreisVTWforGLD(cat, 0), calc.GetGesamtPreisVTWforGLD(cat, 0),
                                      calc.GetGesamtPreisOhneAAFVTW(cat, 0)}) {
      EXPECT_TRUE(v.IsEmpty());
      EXPECT_TRUE(v.GetCurrency().IsEmpty());
    }
    // The table getters answer null as long as no table exists for the category and quantity type,
    // so callers have to test the pointer before they use it. The GetCreate variants used further
    // down are the ones that make a table.
    EXPECT_EQ(calc.GetKosten(cat, 0), nullptr);
    EXPECT_EQ(calc.GetKostenProCurrency(cat, 0), nullptr);
    EXPECT_EQ(calc.GetKASMengen(cat, 0), nullptr);
    EXPECT_EQ(calc.GetKASStunden(cat, 0), nullptr);
    EXPECT_EQ(calc.GetKASMengenForAllLeistungsItem(cat, 0), nullptr);
    EXPECT_EQ(calc.GetBASMengen(cat, 0), nullptr);
    EXPECT_EQ(calc.GetBASStunden(cat, 0), nullptr);
    EXPECT_EQ(calc.GetEinheitsPreisAnteil(cat, 0), nullptr);
    EXPECT_EQ(calc.GetGesamtPreisAnteil(cat, 0), nullptr);
  }
  EXPECT_TRUE(calc.GetAbweichungAAF(0).IsEmpty());
  EXPECT_TRUE(calc.GetAbweichungEPFest(0).IsEmpty());
  EXPECT_EQ(calc.GetGroup(), m_group);
}

TEST_F(CalcGroupTest, StoredValuesCarryStatusAndTheContractCurrencyKey) {
  // The amounts below are stored with an empty currency. They read back with CHF because the
  // group's key fills the gap, so the key has to be set before the values are checked.
  m_group->SetKeyVTW("CHF");
  ZRLVCalcGroup* calc = Calc();
  // A store never raises, whatever category had no entry yet.
  calc->SetEinheitsPreis(0x4000, 1, ZRExtendedNumber(N(7)));
  calc->SetEinheitsPreisVTW(0x20, 1, ZRCurrencyNumber(N(8), ""));
  calc->SetEinheitsPreisVTWforGLD(0x2, 1, ZRCurrencyNumber(N(9), ""));
  EXPECT_EQ(Raw(calc->GetEinheitsPreis(0x4000, 1)), 7);
  EXPECT_EQ(calc->GetEinheitsPreisVTW(0x20, 1), ZRCurrencyNumber(N(8), "CHF"));
  EXPECT_EQ(calc->GetEinheitsPreisVTWforGLD(0x2, 1), ZRCurrencyNumber(N(9), "CHF"));
  // Through the group item too.
  m_group->SetEinheitsPreisVTWforGLD(0x4, 1, ZRExtendedNumber(N(3)));
  EXPECT_EQ(m_group->GetEinheitsPreisVTWforGLD(0x4, 1), ZRCurrencyNumber(N(3), "CHF"));
  // The value stored for category 0x4 through the group is visible in the GLD variant and absent
  // from the ordinary one: the two are separate stores, and writing one does not touch the other.
  EXPECT_TRUE(m_group->GetEinheitsPreisVTW(0x4, 1).IsEmpty());

  calc->SetGesamtPreis(1, 1, ZRExtendedNumber(N(100)));
  calc->SetGesamtPreis(2, 1, ZRExtendedNumber());
  // The status comes with the reading: a total with a value reports 8, and storing an empty number
  // leaves the empty status instead of an amount of 0.
  EXPECT_EQ(calc->GetGesamtPreis(1, 1).GetStatus(), 8);
  EXPECT_EQ(calc->GetGesamtPreis(2, 1).GetStatus(), ZRStatusEmpty);

  // Deviation of fixed unit prices: beyond the stored types or 0 reads empty.
  calc->SetAbweichungEPFest(2, N(0));
  calc->SetAbweichungEPFest(3, N(5));
  // Type 2 was stored as 0 and type 9 was never stored and lies above the highest type in use.
  // Both read as empty, so a caller cannot tell a deviation of 0 from a missing one.
  EXPECT_TRUE(calc->GetAbweichungEPFest(2).IsEmpty());
  EXPECT_TRUE(calc->GetAbweichungEPFest(9).IsEmpty());
  EXPECT_EQ(Raw(calc->GetAbweichungEPFest(3)), 5);
}

// Checks storage by quantity type across the range of an unsigned char, including both ends, and
// that copying a calc item duplicates the deviations in both directions.
TEST_F(CalcGroupTest, DeviationsAreKeptPerQuantityTypeAndCopiedApart) {
  // Small quantity types and large ones, each with its own pair of deviations
  // (with a total and no factor the AAF deviation is the stored one).
  const unsigned char types[] = {0, 1, 6, 9, 10, 37, 255};
  ZRLVCalcGroup* calc = Calc();
  for (unsigned char qt : types) {
    // The AAF deviation is read against a total, so each type needs one before its stored
    // deviation can be seen.
    calc->SetGesamtPreis(1, qt, ZRExtendedNumber(N(1000)));
    // The two offsets keep the values distinct for each type and each kind of deviation: type 37
    // gets 37.5 here and 37.25 below. Halves and quarters are exact in binary, so the later
    // comparisons can demand equality.
    calc->SetAbweichungEPFest(qt, N(qt + 0.5));
    calc->SetAbweichungAAF(qt, N(qt + 0.25));
  }
  // A type never stored reads empty next to stored ones.
  for (unsigned char qt : {2, 8, 11, 254}) {
    // These types lie directly beside stored ones, for example 8 before 9 and 11 after 10, so a
    // lookup that landed on a neighbouring entry would return a value instead of empty.
    EXPECT_TRUE(calc->GetAbweichungEPFest(qt).IsEmpty());
    EXPECT_TRUE(calc->GetAbweichungAAF(qt).IsEmpty());
  }
  ZRLVCalcGroup copy(*calc);
  for (unsigned char qt : types) {
    // Overwriting the source after the copy was made is what exposes shared storage: if the copy
    // referred to the same data, it would read -1 and -2 in the next loop.
    calc->SetAbweichungEPFest(qt, N(-1));
    calc->SetAbweichungAAF(qt, N(-2));
  }
  for (unsigned char qt : types) {
    SCOPED_TRACE(int(qt));
    EXPECT_EQ(Raw(copy.GetAbweichungEPFest(qt)), qt + 0.5);
    EXPECT_EQ(Raw(copy.GetAbweichungAAF(qt)), qt + 0.25);
    EXPECT_EQ(Raw(calc->GetAbweichungEPFest(qt)), -1);
    EXPECT_EQ(Raw(calc->GetAbweichungAAF(qt)), -2);
  }
  // The same question the other way round: clearing the copy must leave the source at its
  // overwritten values.
  copy.ClearAllCalculations();
  for (unsigned char qt : types) {
    SCOPED_TRACE(int(qt));
    EXPECT_TRUE(copy.GetAbweichungEPFest(qt).IsEmpty());
    EXPECT_EQ(Raw(calc->GetAbweichungEPFest(qt)), -1);
  }
}

// The lifetime of the share tables differs from that of the prices. Clearing empties the prices,
// totals and deviations at once, while the shares stay readable until the next CalcEinheitsPreise
// resets them.
TEST_F(CalcGroupTest, ClearingKeepsTheShareMapsUntilTheNextPriceSums) {
  CodedPosition* p = Pos(m_group, 0x1, 100);
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  // The share is stored among the position's total shares, because a parent builds its unit shares
  // from its children's totals. The path checked here runs from the child's GP_ANTEIL to the
  // group's unit share and then to the group's total share.
  p->GetCalculation(-1)->Table(ZRLVCalcItem::GP_ANTEIL, 1, 0).SetAt(eur, ZRExtendedNumber(N(60)));
  ZRLVCalcGroup* calc = Calc();
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  // Must follow CalcEinheitsPreise, since the totals are derived from the price sums that step
  // leaves behind. No factor is set, so sums and shares pass through unchanged: 100 stays 100 and
  // 60 stays 60.
  calc->CalcGesamtPreise(&m_calcs, 0, nullptr);
  ASSERT_EQ(Raw(calc->GetGesamtPreis(1, 0)), 100);
  EXPECT_EQ(Raw(calc->GetEinheitsPreisAnteil("EUR", nullptr, 1, 0)), 60);
  EXPECT_EQ(Raw(calc->GetGesamtPreisAnteil("EUR", nullptr, 1, 0)), 60);
  calc->SetAbweichungEPFest(0, N(4));

  calc->ClearAllCalculations();
  EXPECT_TRUE(calc->GetEinheitsPreis(1, 0).IsEmpty());
  EXPECT_TRUE(calc->GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_TRUE(calc->GetEinheitsPreisVTW(1, 0).IsEmpty());
  EXPECT_TRUE(calc->GetUrsEinheitsPreis(1, 0).IsEmpty());
  EXPECT_TRUE(calc->GetAbweichungEPFest(0).IsEmpty());
  ASSERT_NE(calc->GetEinheitsPreisAnteil(1, 0), nullptr);
  EXPECT_EQ(Raw(calc->GetEinheitsPreisAnteil("EUR", nullptr, 1, 0)), 60);

  // The next price sums reset the shares before the children add again.
  m_calcs.preise[p] = 0;
  // The position's mask is now 0, so it adds nothing in this run. The old 60 can therefore
  // disappear only because the run resets the shares before it walks the children.
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  EXPECT_TRUE(calc->GetEinheitsPreisAnteil("EUR", nullptr, 1, 0).IsEmpty());
}

// A copied calc item owns its own tables and is no longer tied to a group: its item pointer is
// null, yet the stored values came along.
TEST_F(CalcGroupTest, CopiesShareNoTable) {
  ZRLVCalcGroup* calc = Calc();
  calc->GetCreateKosten(1, 0)->SetAt(ZRLVKostenartKey(nullptr, nullptr, "EUR"), ZRExtendedNumber(N(5)));
  calc->SetEinheitsPreisVTWforGLD(1, 0, ZRCurrencyNumber(N(2), ""));
  ZRLVCalcGroup copy(*calc);
  EXPECT_EQ(copy.GetLVItem(), nullptr);
  ASSERT_NE(copy.GetKosten(1, 0), nullptr);
  EXPECT_NE(copy.GetKosten(1, 0), calc->GetKosten(1, 0));
  // Emptying the copy's table is the real test. The pointers could differ and still share entries,
  // but then the source's count would drop from 1 to 0.
  copy.GetKosten(1, 0)->RemoveAll();
  EXPECT_EQ(calc->GetKosten(1, 0)->GetCount(), 1);
  EXPECT_EQ(Raw(copy.GetEinheitsPreisVTWforGLD(1, 0).GetValue()), 2);
}

TEST_F(CalcGroupTest, CalcLVOfAGldReferencedGroupIsItsGldsLV) {
  ZRLVCalcGroup* calc = Calc();
  EXPECT_EQ(calc->GetCalcLV(), Lv());
  // A second LV that the group is not part of, so the result of GetCalcLV shows which route was
  // taken: the group's own LV without a GLD item, the LV of the GLD with one.
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "GLD owner");
  ZRGLD gld;
  gld.SetLV(other);
  ZRGLDGroupItem node;
  node.SetActive(true);
  node.SetGLD(&gld);
  m_group->SetGLDItem(&node);
  EXPECT_EQ(calc->GetCalcLV(), other);
  // The node and the GLD are locals while the group belongs to the fixture and outlives them, so
  // the pointer is taken back before they go out of scope.
  m_group->SetGLDItem(nullptr);
}

// The B is replaced only in a code of one exact length with the B at its end. Codes one character
// shorter or longer stay as they are, and so does one of the right length that ends in A.
TEST_F(CalcGroupTest, SummationCodeReadsABasePositionOfVariantsAsNormal) {
  CodedPosition* p = Pos(m_group, 0);
  struct Case {
    const char* code;
    const char* summation;
  };
  for (const Case& c : {Case{"NNNNNNNNNNNB", "NNNNNNNNNNNN"}, Case{"NNNNNNNNNNNA", "NNNNNNNNNNNA"},
                        Case{"NNNNNNNNNNB", "NNNNNNNNNNB"}, Case{"NNNNNNNNNNNBX", "NNNNNNNNNNNBX"}}) {
    p->code = c.code;
    EXPECT_EQ(ZRLVCalcGroup::GetSummationPosArtsString(p), ZRString(c.summation)) << c.code;
  }
  // Prices keep the code as it stands, costs use the summation code.
  p->code = "NNNNNNNNNNNB";
  m_calcs.preise[p] = 1;
  m_calcs.kosten[p] = 1;
  // Both steps write to the same codes entry, so the price code is checked before the cost step
  // runs and overwrites it.
  Calc()->AddPositionPreise(p, "", &m_calcs, 0, nullptr);
  EXPECT_EQ(m_calcs.codes[p], ZRString("NNNNNNNNNNNB"));
  Calc()->AddPositionKosten(p, &m_calcs, 0, 0, nullptr);
  EXPECT_EQ(m_calcs.codes[p], ZRString("NNNNNNNNNNNN"));
}

// ---- sums per category ------------------------------------------------------------------------

TEST_F(CalcGroupTest, APositionAddsItsTotalToTheCategoriesOfItsMask) {
  // Two bits in the mask mean that the full total is added twice, once per category, and not
  // split. With the next position, 0x1 becomes 100 + 50 = 150 while 0x20 stays at 100.
  Pos(m_group, 0x1 | 0x20, 100);
  Pos(m_group, 0x1, 50);
  Pos(m_group, 0, 1000);  // counts nowhere
  // A text position between the others has to be passed over by the walk without affecting the
  // sums.
  Tree().AddTextPosition(m_group);
  ZRLVCalcGroup* calc = Calc();
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  EXPECT_EQ(Sums(calc), (std::map<int, double>{{0x1, 150}, {0x20, 100}}));
  EXPECT_EQ(Raw(calc->GetEinheitsPreisVTW(0x20, 0).GetValue()), 100);
  // A second run gives the same sums.
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  EXPECT_EQ(Sums(calc), (std::map<int, double>{{0x1, 150}, {0x20, 100}}));
}

TEST_F(CalcGroupTest, QuantityTypeFiveNeedsTheBitInPriceAndCostMask) {
  CodedPosition* p = Pos(m_group, 0x1 | 0x2 | 0x20, 100, 5);
  // For quantity type 5 the two masks are intersected: 0x1, 0x2 and 0x20 for prices with 0x1 and
  // 0x20 for costs leave 0x1 and 0x20. Category 0x2 drops out although the price mask names it.
  m_calcs.kosten[p] = 0x1 | 0x20;
  Calc()->CalcEinheitsPreise(&m_calcs, 5, nullptr);
  EXPECT_EQ(Sums(Calc(), 5), (std::map<int, double>{{0x1, 100}, {0x20, 100}}));
  // Urs GP keeps the price mask.
  p->GetCalculation(-1)->SetUrsGp(1, 5, ZRExtendedNumber(N(30)));
  Calc()->CalcEinheitsPreise(&m_calcs, 5, nullptr);
  // Category 0x2 is the one the cost mask lacks, so a value of 30 here shows that the Urs sum is
  // not subject to the intersection.
  EXPECT_EQ(Raw(Calc()->GetUrsEinheitsPreis(0x2, 5)), 30);
}

// A supplement with status 0x10000 counts in each case listed. With status 16 the answer depends
// on what is being summed, on the quantity type, on the option bit 2 and on the calculation mode
// of the LV.
TEST_F(CalcGroupTest, SupplementPositionsCountByStatusQuantityTypeModeAndOption) {
  struct Case {
    int status;
    long options;
    int kind;  // 0 prices, 1 costs, 2 KAS quantities, 3 KAS hours, 4 BAS
    unsigned char qt;
    bool counts;
  };
  // For status 16 these rows give yes for prices of quantity types 4 and 5 and no for type 0. BAS
  // quantities count as long as option 2 is off. Costs and the KAS sums do not count here, because
  // this LV has not been put into mode 1.
  const Case cases[] = {
      {0x10000, 0, 0, 0, true},  {16, 0, 0, 0, false},     {16, 0, 0, 4, true},      {16, 0, 0, 5, true},
      {0x10000, 2, 1, 0, true},  {16, 0, 1, 0, false},     {0x10000, 0, 2, 0, true}, {16, 0, 2, 0, false},
      {0x10000, 0, 3, 0, true},  {16, 0, 3, 0, false},     {16, 0, 4, 0, true},      {16, 2, 4, 0, false},
      {0x10000, 2, 4, 0, true},
  };
  CodedPosition* p = Pos(m_group, 1);
  ZRLVNachtragItem supplement;
  // The position stores a pointer to this local object, so it has to be detached before the test
  // ends. The loop changes the object in place and the position sees each new status at once.
  p->SetNachtragItem(&supplement);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " kind " << c.kind << " qt " << int(c.qt));
    supplement.SetStatus(c.status);
    supplement.SetOptions(c.options);
    EXPECT_EQ(Calc()->SupplementCounts(p, c.kind, c.qt), c.counts);
  }
  // Costs and KAS quantities of unsettled supplements count in mode 1.
  ZRLV* order = m_project.AddSpyLV(LvKind::Auftrag, "order");
  // The mode is a property of the LV, so a separate order LV with its own tree is used and the
  // fixture's LV keeps its mode.
  ItemTree tree(order);
  ZRLVGroup* g = tree.AddGroup(tree.Root());
  auto* q = tree.Add(g, new CodedPosition());
  q->SetNachtragItem(&supplement);
  supplement.SetStatus(16);
  supplement.SetOptions(0);
  order->SetCalculationMode(1);
  auto* cg = dynamic_cast<ZRLVCalcGroup*>(g->GetCalculation(-1));
  EXPECT_TRUE(cg->SupplementCounts(q, 1, 0));
  EXPECT_TRUE(cg->SupplementCounts(q, 2, 0));
  supplement.SetOptions(2);
  // Option 2 takes the costs out even in mode 1, while the KAS quantities go on counting.
  EXPECT_FALSE(cg->SupplementCounts(q, 1, 0));
  EXPECT_TRUE(cg->SupplementCounts(q, 2, 0));
  order->SetCalculationMode(0);
  q->SetNachtragItem(nullptr);
  p->SetNachtragItem(nullptr);

  // In the price sums: an unsettled supplement adds for quantity type 4 only.
  p->SetNachtragItem(&supplement);
  Price(p, 40, 4);
  Calc()->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  Calc()->CalcEinheitsPreise(&m_calcs, 4, nullptr);
  EXPECT_TRUE(Calc()->GetEinheitsPreis(1, 0).IsEmpty());
  EXPECT_EQ(Raw(Calc()->GetEinheitsPreis(1, 4)), 40);
  p->SetNachtragItem(nullptr);
}

// The category 1 total of an alternative child group does not go to the parent's category 1 by
// default but to 0x80. Options of the LV redirect it, separately for prices, costs and BAS
// quantities.
TEST_F(CalcGroupTest, AlternativeGroupsAreRemapped) {
  struct Case {
    LvKind kind;
    long option;  // 16064 of an order LV, 15494 (KAS-NF) of an offer LV
    unsigned char qt;
    int priceTarget;
    int costTarget;
    int basTarget;
  };
  // By default all three targets are 0x80. The offer option moves only the costs, to 0x400. In an
  // order LV, 0x4 brings prices back to 0x1 and 0x2 does so for costs and BAS. For quantity type 5
  // the price needs both: 0x4 alone leaves it at 0x80, 0x6 gives 0x1.
  const Case cases[] = {
      {LvKind::Angebot, 0, 0, 0x80, 0x80, 0x80},   {LvKind::Angebot, 1, 0, 0x80, 0x400, 0x80},
      {LvKind::Auftrag, 0x4, 0, 0x1, 0x80, 0x80},  {LvKind::Auftrag, 0x2, 0, 0x80, 0x1, 0x1},
      {LvKind::Auftrag, 0x4, 5, 0x80, 0x80, 0x80}, {LvKind::Auftrag, 0x6, 5, 0x1, 0x1, 0x1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << " qt " << int(c.qt));
    // A fresh LV per row, so neither the option nor the sums of one row can influence the next.
    ZRLV* lv = m_project.AddSpyLV(c.kind, "kind");
    if (c.kind == LvKind::Auftrag) lv->SetAuLVOption(c.option);
    else lv->SetKASNFOption(c.option);
    ItemTree tree(lv);
    ZRLVGroup* parent = tree.AddGroup(tree.Root());
    ZRLVGroup* alt = tree.AddGroup(parent);
    ASSERT_EQ(alt->SetFlag(40, 'A'), 1);
    auto* altCalc = dynamic_cast<ZRLVCalcGroup*>(alt->GetCalculation(-1));
    altCalc->SetGesamtPreis(1, c.qt, ZRExtendedNumber(N(70)));
    // This total must not show up in the parent: the price sums below are expected to hold nothing
    // but the remapped 70. The Urs value of the same category does arrive, and it stays in 0x20
    // without being remapped.
    altCalc->SetGesamtPreis(0x20, c.qt, ZRExtendedNumber(N(20)));
    altCalc->SetGesamtPreisVTW(1, c.qt, ZRCurrencyNumber(N(70), ""));
    altCalc->SetUrsGp(0x20, c.qt, ZRExtendedNumber(N(5)));
    altCalc->GetCreateKosten(1, c.qt)->SetAt(ZRLVKostenartKey(), ZRExtendedNumber(N(1)));
    // An empty table is enough. A child group that has no per-currency table at all is skipped by
    // the cost step, as the child cost test further down shows, and no call would then be
    // recorded.
    altCalc->GetCreateKostenProCurrency(1, c.qt);
    altCalc->GetCreateKASStunden(1, c.qt)->SetAt(ZRLVKostenartKey(), ZRExtendedNumber(N(3)));
    altCalc->GetCreateBASMengen(1, c.qt)->SetAt(nullptr, ZRExtendedNumber(N(4)));
    auto* calc = dynamic_cast<ZRLVCalcGroup*>(parent->GetCalculation(-1));
    calc->CalcEinheitsPreise(&m_calcs, c.qt, nullptr);
    EXPECT_EQ(Sums(calc, c.qt), (std::map<int, double>{{c.priceTarget, 70}}));
    EXPECT_EQ(Raw(calc->GetEinheitsPreisVTW(c.priceTarget, c.qt).GetValue()), 70);
    EXPECT_EQ(Raw(calc->GetUrsEinheitsPreis(0x20, c.qt)), 5);
    // m_calcs is shared by all rows, so the calls of the previous row are dropped before the count
    // of one call is checked.
    m_calcs.costCalls.clear();
    calc->AddGroupKosten(alt, &m_calcs, c.qt, 0, nullptr);
    ASSERT_EQ(m_calcs.costCalls.size(), 1u);
    EXPECT_EQ(m_calcs.costCalls[0].childCat, 1);
    EXPECT_EQ(m_calcs.costCalls[0].parentCat, c.costTarget);
    calc->AddGroupKASStunden(alt, &m_calcs, c.qt, nullptr);
    // Hours follow the cost target and BAS quantities have a target of their own. The second row
    // separates them: hours go to 0x400 there and BAS stays at 0x80.
    ASSERT_NE(calc->GetKASStunden(c.costTarget, c.qt), nullptr);
    EXPECT_EQ(calc->GetKASStunden(c.costTarget, c.qt)->GetCount(), 1);
    calc->AddGroupBASMengen(alt, &m_calcs, c.qt, nullptr);
    ASSERT_NE(calc->GetBASMengen(c.basTarget, c.qt), nullptr);
    EXPECT_EQ(Raw(*calc->GetBASMengen(c.basTarget, c.qt)->FindValue(nullptr)), 4);
  }
}

// A GLD node scales the positions it lists by their percentage and leaves child groups at their
// full amount, even when a leaf with a percentage is paired with the group.
TEST_F(CalcGroupTest, GldSharesApplyToPositionsNotToGroups) {
  CodedPosition* p = Pos(m_group, 0x1, 200);
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  p->GetCalculation(-1)->Table(ZRLVCalcItem::GP_ANTEIL, 1, 0).SetAt(eur, ZRExtendedNumber(N(80)));
  ZRLVGroup* child = Tree().AddGroup(m_group);
  Calc(child)->SetGesamtPreis(1, 0, ZRExtendedNumber(N(1000)));

  ZRGLDGroupItem node;
  auto* leaf = new ZRGLDPosItem();
  leaf->SetBOItem(p);
  // 25 is a percentage: the position's total of 200 counts as 50, and its EUR share of 80 as 20.
  leaf->SetAnteil(N(25));
  node.AddChild(leaf);
  auto* groupLeaf = new ZRGLDPosItem();
  groupLeaf->SetBOItem(child);
  // The same percentage on the group must have no effect. If it were applied, the sum would be 50
  // + 250 = 300 instead of 1050.
  groupLeaf->SetAnteil(N(25));
  node.AddChild(groupLeaf);
  auto* unloaded = new ZRGLDPosItem();  // stands for an item that is not there
  unloaded->SetLVItemReferenced(true);
  node.AddChild(unloaded);

  ZRLVCalcGroup* calc = Calc();
  calc->CalcEinheitsPreise(&m_calcs, 0, &node);
  EXPECT_EQ(Raw(calc->GetEinheitsPreis(1, 0)), 50 + 1000);
  EXPECT_EQ(Raw(calc->GetEinheitsPreisAnteil("EUR", nullptr, 1, 0)), 20);
  // The contract-currency sum under the node holds the position's share only.
  EXPECT_EQ(Raw(calc->GetEinheitsPreisVTWforGLD(1, 0).GetValue()), 50);
  // A node that stands for no item gives nothing (a leaf stands for the
  // position it is paired with).
  leaf->SetBOItem(nullptr);
  calc->CalcEinheitsPreise(&m_calcs, 0, &node);
  EXPECT_EQ(Raw(calc->GetEinheitsPreis(1, 0)), 1000);
}

TEST_F(CalcGroupTest, AChildInAnotherCurrencyAddsTheRoundedConvertedAmount) {
  m_group->SetKeyVTW("CHF");
  ZRLVGroup* child = Tree().AddGroup(m_group);
  // A child group's totals are in its contract currency: its own key here
  // (without one it would take over the parent's CHF).
  child->SetKeyVTW("EUR");
  Calc(child)->SetGesamtPreisVTW(1, 0, ZRCurrencyNumber(N(10.01), "EUR"));
  Pos(m_group, 0x1, 0);
  // Replaces the total of 0 that Pos stored. The index is 1 because the child group was added
  // first.
  Price(m_group->GetChildItemAt(1), 1.0, 0, "EUR");
  ZRLVCalcGroup* calc = Calc();
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  // 10.01 EUR = 8.008 CHF -> 8.01; 1 EUR = 0.8 CHF.
  const ZRCurrencyNumber v = calc->GetEinheitsPreisVTW(1, 0);
  EXPECT_EQ(v.GetCurrency(), ZRString("CHF"));
  // The rounding takes place on each child's converted amount before it is added. Summing first
  // would give 8.008 + 0.8 = 8.808, which the narrow tolerance rejects.
  EXPECT_NEAR(Raw(v.GetValue()), 8.81, 1e-9);
}

// Floating-point addition depends on order, so the sums are compared exactly against additions
// made in child order. The data makes lower categories appear after higher ones have been summed,
// such as 0x1 arriving after 0x200.
TEST_F(CalcGroupTest, ChildGroupTotalsAddInChildOrderWhenCategoriesComeInBetween) {
  // Each child group's totals per category (KAW and contract currency); a
  // category first brought by a later child lands before those already summed.
  struct Total {
    int category;
    double gp;
    double gpv;
  };
  const std::vector<std::vector<Total>> children = {
      {{0x200, 0.1, 0.7}},
      {{0x1, 0.2, 0.11}, {0x200, 0.3, 0.13}},
      {{0x2, 5, 3}, {0x200, 1e-3, 0.01}},
      {{0x1, 0.6, 0.17}, {0x2, 0.01, 0.02}, {0x200, 7, 0.19}},
  };
  std::map<int, double> sums, sumsVTW;
  for (const auto& totals : children) {
    ZRLVCalcGroup* child = Calc(Tree().AddGroup(m_group));
    for (const Total& t : totals) {
      child->SetGesamtPreis(t.category, 0, ZRExtendedNumber(N(t.gp)));
      child->SetGesamtPreisVTW(t.category, 0, ZRCurrencyNumber(N(t.gpv), ""));
      // The first value is taken as it is and later ones are added to it. The right-hand side is
      // evaluated before operator[] on the left inserts the entry, so count still answers 0 for a
      // new category.
      sums[t.category] = sums.count(t.category) ? sums[t.category] + t.gp : t.gp;
      sumsVTW[t.category] = sumsVTW.count(t.category) ? sumsVTW[t.category] + t.gpv : t.gpv;
    }
  }
  ZRLVCalcGroup* calc = Calc();
  // In the second run the entries of all categories exist already, which is a different path from
  // inserting them. The exact same sums must result, without the first run's amounts left in.
  for (int run = 0; run < 2; ++run) {
    calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
    EXPECT_EQ(Sums(calc), sums);
    for (const auto& [category, v] : sumsVTW)
      EXPECT_EQ(Raw(calc->GetEinheitsPreisVTW(category, 0).GetValue()), v) << category;
  }
}

// An internal position counts only when it has a GLD item. It then adds its total to each category
// of its mask, but nothing to the contract-currency sum, although Price stored a total there too.
TEST_F(CalcGroupTest, InternalPositionWithAGldItemAddsItsTotalToEachCategoryOfItsMask) {
  ZRLVInternPosition* intern = Tree().AddInternPosition(m_group);
  m_calcs.preise[intern] = 0x1 | 0x2;
  Price(intern, 30);
  ZRLVCalcGroup* calc = Calc();
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  // The mask and the total are already in place at this point, so the empty result is due to the
  // absent GLD item alone.
  EXPECT_TRUE(Sums(calc).empty());
  // The GLD item sits below a node that stands for the group.
  ZRGLDGroupItem node;
  node.SetBOItem(m_group);
  auto* gldItem = new ZRGLDPosItem();
  node.AddChild(gldItem);
  gldItem->SetActive(true);
  intern->SetGLDItem(gldItem);
  calc->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  EXPECT_EQ(Sums(calc), (std::map<int, double>{{0x1, 30}, {0x2, 30}}));
  EXPECT_TRUE(calc->GetEinheitsPreisVTW(1, 0).IsEmpty());
  // The GLD item hangs below a local node, so the position has to let go of it before the node is
  // destroyed.
  intern->SetGLDItem(nullptr);
}

// One call is made for each bit of the cost mask, lowest bit first. The child's category is 1 in
// the call for 0x10 as well: the mask chooses where the costs go in the parent, not where they are
// read from.
TEST_F(CalcGroupTest, PositionCostsGoToEachCategoryOfTheCostMask) {
  CodedPosition* p = Pos(m_group, 0);
  m_calcs.kosten[p] = 0x1 | 0x10;
  Calc()->AddPositionKosten(p, &m_calcs, 0, 0, nullptr);
  ASSERT_EQ(m_calcs.costCalls.size(), 2u);
  EXPECT_EQ(m_calcs.costCalls[0].parentCat, 0x1);
  EXPECT_EQ(m_calcs.costCalls[1].parentCat, 0x10);
  EXPECT_EQ(m_calcs.costCalls[1].childCat, 1);
}

// A strategy that records each child-cost step it is asked for and then
// takes its base's step.
template <class Base>
class RecordingStrategy : public Base {
 public:
  std::vector<std::pair<ZRLVLeistungsItem*, int>> calls;  // child, parent category
  void CalcCostWithChild(ZRLVLeistungsItem* child, int childCat, unsigned char qt, ZRLVLeistungsItem* parent,
                         int parentCat, int unused, ZRGLDItem* node) override {
    // Recorded before the base runs, so a child appears in the list even if the base step then
    // adds nothing for it. Because the base is called, the tables are filled as they would be
    // without the recorder.
    calls.emplace_back(child, parentCat);
    Base::CalcCostWithChild(child, childCat, qt, parent, parentCat, unused, node);
  }
};
using RecordingOfferStrategy = RecordingStrategy<ZRAngebotLVCalculations>;

TEST_F(CalcGroupTest, ChildGroupCostsAddAlikeThroughALibraryKindAndAKindThatOverridesTheStep) {
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  const ZRLVKostenartKey chf(nullptr, nullptr, "CHF");
  // Stores costs under category 1 of a child group. The per-currency table is created even when no
  // values are given for it, because its mere existence decides whether the group takes part;
  // withPerCurrency set to false leaves it out entirely.
  auto costs = [&](ZRLVGroup* g, std::map<const ZRLVKostenartKey*, double> k,
                   std::map<const ZRLVKostenartKey*, double> perCurrency, bool withPerCurrency) {
    ZRLVCalcGroup* calc = Calc(g);
    for (auto [key, v] : k) calc->GetCreateKosten(1, 0)->SetAt(*key, ZRExtendedNumber(N(v)));
    if (!withPerCurrency) return;
    ZRLVKostenTable* table = calc->GetCreateKostenProCurrency(1, 0);
    for (auto [key, v] : perCurrency) table->SetAt(*key, ZRExtendedNumber(N(v)));
  };
  ZRLVGroup* a = Tree().AddGroup(m_group);
  ZRLVGroup* b = Tree().AddGroup(m_group);
  ZRLVGroup* withoutPerCurrency = Tree().AddGroup(m_group);
  ZRLVGroup* c = Tree().AddGroup(m_group);
  costs(a, {{&eur, 10}}, {{&eur, 10}, {&chf, 4}}, true);
  costs(b, {{&eur, 0.1}, {&chf, 0.2}}, {}, true);  // an empty per-currency table
  // The large amount is deliberate: if this group were counted by mistake, 1000 would stand out in
  // the EUR sum, which is expected to be 10.8.
  costs(withoutPerCurrency, {{&eur, 1000}}, {}, false);
  costs(c, {{&eur, 0.7}}, {{&eur, 0.3}}, true);

  ZRAngebotLVCalculations library;
  RecordingOfferStrategy overriding;
  ZRLVCalculations* const kinds[] = {&library, &overriding};
  for (ZRLVCalculations* calcs : kinds) {
    SCOPED_TRACE(calcs == &library ? "library kind" : "overriding kind");
    // Two runs per strategy on the same group show that CalcKosten starts from clean tables each
    // time. Otherwise the second run would double the sums.
    for (int run = 0; run < 2; ++run) {
      Calc()->CalcKosten(calcs, 0, 3, 1, nullptr);
      ZRLVKostenTable* k = Calc()->GetKosten(1, 0);
      ZRLVKostenTable* perCurrency = Calc()->GetKostenProCurrency(1, 0);
      ASSERT_NE(k, nullptr);
      ASSERT_NE(perCurrency, nullptr);
      EXPECT_EQ(k->GetCount(), 2);
      // The parentheses repeat the order of the children, since the comparison is exact and
      // another grouping could differ in the last bit.
      EXPECT_EQ(Raw(*k->FindValue(eur)), (10 + 0.1) + 0.7);
      EXPECT_EQ(Raw(*k->FindValue(chf)), 0.2);
      EXPECT_EQ(perCurrency->GetCount(), 2);
      EXPECT_EQ(Raw(*perCurrency->FindValue(eur)), 10 + 0.3);
      EXPECT_EQ(Raw(*perCurrency->FindValue(chf)), 4);
    }
  }
  using Calls = std::vector<std::pair<ZRLVLeistungsItem*, int>>;
  // Three calls per run and two runs. The group without a per-currency table is absent, so it is
  // dropped before the strategy is asked and not inside its step.
  EXPECT_EQ(overriding.calls, (Calls{{a, 1}, {b, 1}, {c, 1}, {a, 1}, {b, 1}, {c, 1}}));
}

// A plain strategy (a library kind) and one that overrides the child-cost
// step, with the same cost relations: the walk of a library kind holds the
// group's calc item and tables for its positions, the other asks per call.
using RecordingPlainStrategy = RecordingStrategy<ZRLVCalculations>;

// Runs mixed positions and child groups through both strategies and requires identical tables.
// Positions are scaled by their quantity and spread over their relation's categories; child groups
// add unscaled to category 0x1.
TEST_F(CalcGroupTest, PositionCostsAddAlikeThroughALibraryKindAndAKindThatOverridesTheStep) {
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  const ZRLVKostenartKey chf(nullptr, nullptr, "CHF");
  const ZRLVKostenartKey usd(nullptr, nullptr, "USD");
  using Values = std::vector<std::pair<const ZRLVKostenartKey*, double>>;
  struct Child {
    const char* code;  // a position's kind code; null for a child group
    double quantity;   // NaN: none
    Values costs, perCurrency;
  };
  const double none = std::nan("");
  const Child children[] = {
      {"N", 1.5, {{&eur, 10.1}, {&chf, 3.3}}, {{&eur, 7.7}, {&chf, 2.2}}},
      {nullptr, 0, {{&eur, 10}}, {{&eur, 10}, {&chf, 4}}},
      {"E", 0.37, {{&eur, 0.3}}, {}},
      {"N", none, {{&eur, 1000}}, {{&eur, 1000}}},  // no quantity: adds nothing
      {"X", 2, {{&eur, 1000}}, {{&eur, 1000}}},     // a code without relation
      {"N", -2.25, {{&chf, 1.1}, {&usd, 0.013}}, {{&usd, 0.5}}},
      {nullptr, 0, {{&eur, 0.7}}, {{&eur, 0.3}}},
  };
  // Code N leads to two categories and E to one, while X has no row and so no relation. Child
  // groups are not looked up here. The row with an empty code and mask 0 closes the table.
  static const SUMKAT relations[] = {{"N", 0x1 | 0x10}, {"E", 0x1}, {"", 0}};
  std::vector<ZRLVItem*> items;
  for (const Child& c : children) {
    ZRLVCalcItem* calc = nullptr;
    if (c.code) {
      CodedPosition* p = Pos(m_group, 0);
      p->code = c.code;
      // A NaN in the data means that no quantity is set at all, which differs from setting 0: the
      // position's quantity stays empty.
      if (!std::isnan(c.quantity)) p->SetMenge(0, N(c.quantity), 0);
      calc = p->GetCalculation(-1);
      items.push_back(p);
    } else {
      ZRLVGroup* g = Tree().AddGroup(m_group);
      calc = Calc(g);
      items.push_back(g);
    }
    for (auto [key, v] : c.costs) calc->GetCreateKosten(1, 0)->SetAt(*key, ZRExtendedNumber(N(v)));
    ZRLVKostenTable* perCurrency = calc->GetCreateKostenProCurrency(1, 0);
    for (auto [key, v] : c.perCurrency) perCurrency->SetAt(*key, ZRExtendedNumber(N(v)));
  }
  // The quantity is read back from the item rather than taken from the data, so the expected
  // products use the value the calculation sees. It must be called with the index of a position:
  // the static_cast would be wrong for the child groups at 1 and 6.
  auto quantity = [&](int i) { return Raw(static_cast<ZRLVPosItem*>(items[i])->GetMengeWithGLDAufteilung(0, nullptr)); };

  ZRLVCalculations library;
  RecordingPlainStrategy overriding;
  library.InitRelationTableKosten(relations);
  overriding.InitRelationTableKosten(relations);
  using Table = std::vector<std::pair<ZRLVKostenartKey, double>>;
  auto read = [](const ZRLVKostenTable* t) {
    Table out;
    // A missing table becomes an empty list, so a category without a table can be compared like
    // any other. The pairs keep the order in which the table stores them.
    if (t)
      for (const auto& pair : t->GetPairs()) out.emplace_back(pair.key, Raw(pair.value));
    return out;
  };
  std::map<int, Table> answers[2][2];  // kind, table (costs, per currency): per category
  for (int kind = 0; kind < 2; ++kind) {
    ZRLVCalculations* calcs = kind == 0 ? &library : &overriding;
    SCOPED_TRACE(kind == 0 ? "library kind" : "overriding kind");
    for (int run = 0; run < 2; ++run) {
      Calc()->CalcKosten(calcs, 0, 3, 1, nullptr);
      for (int c : {0x1, 0x10}) {
        answers[kind][0][c] = read(Calc()->GetKosten(c, 0));
        answers[kind][1][c] = read(Calc()->GetKostenProCurrency(c, 0));
      }
      // Each key's additions in child order, scaled by the position's quantity.
      const double q0 = quantity(0), q2 = quantity(2), q5 = quantity(5);
      // For EUR with quantities 1.5 and 0.37 this is 15.15 + 10 + 0.111 + 0.7 = 25.961. Category
      // 0x10 below gets the N positions only, so its EUR sum is 15.15. The negative quantity at
      // index 5 makes its CHF and USD amounts subtract.
      const Table costs1{{eur, ((10.1 * q0 + 10) + 0.3 * q2) + 0.7}, {chf, 3.3 * q0 + 1.1 * q5}, {usd, 0.013 * q5}};
      const Table costs10{{eur, 10.1 * q0}, {chf, 3.3 * q0 + 1.1 * q5}, {usd, 0.013 * q5}};
      auto sorted = [](Table t) {
        // The expected values are written in a readable order, while the tables hold theirs by
        // key. Sorting with the key's own comparison brings both into the same order.
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return t;
      };
      EXPECT_EQ(answers[kind][0][0x1], sorted(costs1));
      EXPECT_EQ(answers[kind][0][0x10], sorted(costs10));
      EXPECT_EQ(answers[kind][1][0x1], sorted(Table{{eur, (7.7 * q0 + 10) + 0.3}, {chf, 2.2 * q0 + 4}, {usd, 0.5 * q5}}));
      EXPECT_EQ(answers[kind][1][0x10], sorted(Table{{eur, 7.7 * q0}, {chf, 2.2 * q0}, {usd, 0.5 * q5}}));
    }
  }
  // The two strategies must agree exactly, including the order of the keys, in the cost table and
  // in the per-currency table.
  for (int t = 0; t < 2; ++t) EXPECT_EQ(answers[0][t], answers[1][t]);
  using Calls = std::vector<std::pair<ZRLVLeistungsItem*, int>>;
  auto s = [&](int i) { return static_cast<ZRLVLeistungsItem*>(items[i]); };
  // The position without a quantity (index 3) is still handed to the step, once per category, and
  // adds nothing there. The one with code X (index 4) never reaches it, because it has no
  // category.
  const Calls once{{s(0), 0x1}, {s(0), 0x10}, {s(1), 0x1}, {s(2), 0x1}, {s(3), 0x1},
                   {s(3), 0x10}, {s(5), 0x1}, {s(5), 0x10}, {s(6), 0x1}};
  Calls twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(overriding.calls, twice);
}

// For a surcharge position only cost types of the hour kind count towards the KAS quantities. The
// test adds a material entry first, then an hour entry, and finally turns the surcharge off.
TEST_F(CalcGroupTest, ASurchargePositionAddsOnlyItsHourCostTypesToTheKasQuantities) {
  ZRKostenart hour;
  ZRKostenart material;
  hour.SetArt(ZRKostenart::KIND_STUNDEN);
  material.SetArt(ZRKostenart::KIND_GELD);
  auto* p = Tree().Add(m_group, new CodedPosition());
  m_calcs.mengen[p] = 0x1 | 0x10;
  // The position's quantity of 2 scales the entries, so an hour value of 3 arrives in the group as
  // 6.
  p->SetLVMenge(ZRFormulaNumber(N(2)), 0);
  ZRLVKostenTable& kas = p->GetCalculation(-1)->Table(ZRLVCalcItem::KAS_MENGEN, 1, 0);
  kas.SetAt(ZRLVKostenartKey(nullptr, &material, ""), ZRExtendedNumber(N(10)));
  p->surcharge = true;
  ZRLVCalcGroup* calc = Calc();
  calc->AddPositionKASMengen(p, &m_calcs, 0, nullptr);
  // With nothing but a material entry there is nothing to add, and no table is created for it: the
  // getter answers null and not an empty table.
  EXPECT_EQ(calc->GetKASMengen(1, 0), nullptr);
  // With an hour cost type (as main type of a key) only that entry counts, scaled by the quantity.
  kas.SetAt(ZRLVKostenartKey(&hour, nullptr, ""), ZRExtendedNumber(N(3)));
  calc->AddPositionKASMengen(p, &m_calcs, 0, nullptr);
  for (int c : {0x1, 0x10}) {
    ZRLVKostenTable* sums = calc->GetKASMengen(c, 0);
    ASSERT_NE(sums, nullptr);
    ASSERT_EQ(sums->GetCount(), 1);
    EXPECT_EQ(Raw(*sums->FindValue(ZRLVKostenartKey(&hour, nullptr, ""))), 6);
  }
  // Not a surcharge: every entry.
  calc->ClearAllCalculations();
  p->surcharge = false;
  calc->AddPositionKASMengen(p, &m_calcs, 0, nullptr);
  EXPECT_EQ(calc->GetKASMengen(1, 0)->GetCount(), 2);
}

// Where the earlier supplement test asks SupplementCounts directly, this one runs the three driver
// methods and checks that their results obey the same answers.
TEST_F(CalcGroupTest, TheDriversCountAnUnsettledSupplementByModeAndOption) {
  // Costs only in mode 1 with option 2 off, KAS quantities only in mode 1,
  // KAS hours never (the BAS sums: calc_group_drivers_test.cpp).
  CodedPosition* p = Pos(m_group, 0);
  m_calcs.kosten[p] = 0x1 | 0x20;
  m_calcs.mengen[p] = 0x1;
  p->SetLVMenge(ZRFormulaNumber(N(2)), 0);
  const ZRLVKostenartKey key(nullptr, nullptr, "");
  ZRLVNachtragItem supplement;
  supplement.SetStatus(16);
  p->SetNachtragItem(&supplement);
  struct Case {
    int mode;
    long options;
    bool costs, quantities;
  };
  for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, true, true}, Case{1, 2, false, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " options " << c.options);
    Lv()->SetCalculationMode(c.mode);
    supplement.SetOptions(c.options);
    ZRLVCalcItem* own = p->GetCalculation(-1);
    // The position's own tables are the source the group reads. With the quantity of 2, the 5
    // becomes 10 in the group's quantities and the 3 would become 6 in its hours.
    own->Table(ZRLVCalcItem::KAS_MENGEN, 1, 0).SetAt(key, ZRExtendedNumber(N(5)));
    own->Table(ZRLVCalcItem::KAS_STUNDEN, 1, 0).SetAt(key, ZRExtendedNumber(N(3)));
    m_calcs.costCalls.clear();
    ZRLVCalcGroup* calc = Calc();
    calc->CalcKosten(&m_calcs, 0, 3, 1, nullptr);
    calc->CalcKASMengen(&m_calcs, 0, 1, nullptr);
    calc->CalcKASStunden(&m_calcs, 0, 1, nullptr);
    // The cost mask has two bits, so a supplement that counts yields two calls and one that does
    // not yields none.
    EXPECT_EQ(m_calcs.costCalls.size(), c.costs ? 2u : 0u);
    const ZRLVKostenTable* kas = calc->GetKASMengen(1, 0);
    // After a run that counts, a later one may leave a table or an entry without a value. A
    // missing table, a missing key and an empty value are therefore all taken as "does not count".
    EXPECT_EQ(kas != nullptr && kas->FindValue(key) && !kas->FindValue(key)->IsEmpty(), c.quantities);
    if (c.quantities) {
      EXPECT_EQ(Raw(*kas->FindValue(key)), 10);
    }
    EXPECT_EQ(calc->GetKASStunden(1, 0), nullptr);
  }
  // Settled: it counts in the hours too.
  supplement.SetStatus(0x10000);
  Calc()->CalcKASStunden(&m_calcs, 0, 1, nullptr);
  ASSERT_NE(Calc()->GetKASStunden(1, 0), nullptr);
  EXPECT_EQ(Raw(*Calc()->GetKASStunden(1, 0)->FindValue(key)), 6);
  // Mode and supplement are put back by hand: the LV belongs to the fixture, and the supplement is
  // a local that the position must not go on pointing to.
  Lv()->SetCalculationMode(0);
  p->SetNachtragItem(nullptr);
}

// ---- unit and total prices ------------------------------------------------------------------------

class GroupPrices : public CalcGroupTest {
 protected:
  explicit GroupPrices(LvKind kind = LvKind::Plain) : CalcGroupTest(kind) {}
  // Price sums of category 1 (and 0x100 when given) in both currencies, then the totals.
  void Run(const ZRNumber& sum, const ZRNumber& fixedPart = ZRNumber()) {
    ZRLVCalcGroup* calc = Calc();
    calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(sum));
    calc->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(sum, ""));
    if (!fixedPart.IsEmpty()) {
      calc->SetEinheitsPreis(0x100, 0, ZRExtendedNumber(fixedPart));
      calc->SetEinheitsPreisVTW(0x100, 0, ZRCurrencyNumber(fixedPart, ""));
    }
    calc->CalcGesamtPreise(&m_calcs, 0, nullptr);
  }
  double Total(int c = 1) { return Raw(Calc()->GetGesamtPreis(c, 0)); }
  double TotalVTW(int c = 1) { return Raw(Calc()->GetGesamtPreisVTW(c, 0).GetValue()); }
};

TEST_F(GroupPrices, WithoutFlagsAndFactorTheTotalIsThePriceSum) {
  // An empty number means that the group has no factor at all, so no deviation arises either.
  m_group->SetFaktor(ZRFormulaNumber());
  Run(N(1234.567));
  EXPECT_DOUBLE_EQ(Total(), 1234.567);
  EXPECT_DOUBLE_EQ(TotalVTW(), 1234.57);  // rounded as a total price
  EXPECT_DOUBLE_EQ(Raw(Calc()->GetGesamtPreisOhneAAF(1, 0)), 1234.567);
  EXPECT_TRUE(Calc()->GetAbweichungAAF(0).IsEmpty());
  // A category without price sum has no total.
  EXPECT_TRUE(Calc()->GetGesamtPreis(0x20, 0).IsEmpty());
}

TEST_F(GroupPrices, TheFactorLeavesThe0x100PartAlone) {
  m_group->SetFaktor(ZRFormulaNumber(N(1.1)));
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  Calc()->Table(ZRLVCalcItem::EP_ANTEIL, 1, 0).SetAt(eur, ZRExtendedNumber(N(500)));
  Calc()->Table(ZRLVCalcItem::EP_ANTEIL, 0x100, 0).SetAt(eur, ZRExtendedNumber(N(100)));
  Run(N(1000), N(100));
  // The factor applies to the part outside 0x100: (1000 - 100) * 1.1 + 100 = 1090. Scaling the
  // whole sum would give 1100.
  EXPECT_NEAR(Total(), 1090, 1e-9);
  EXPECT_NEAR(Total(0x100), 100, 1e-9);
  EXPECT_NEAR(TotalVTW(), 1090, 1e-9);
  EXPECT_NEAR(TotalVTW(0x100), 100, 1e-9);
  // The shares are not split in this way. The category 1 share is multiplied as a whole, 500 * 1.1
  // = 550, while the share of category 0x100 keeps its 100.
  EXPECT_NEAR(Raw(Calc()->GetGesamtPreisAnteil("EUR", nullptr, 1, 0)), 550, 1e-9);
  EXPECT_NEAR(Raw(Calc()->GetGesamtPreisAnteil("EUR", nullptr, 0x100, 0)), 100, 1e-9);
  // This price is obtained by dividing the finished total by the factor, about 990.91, and is not
  // the original sum of 1000. The deviation is the difference between the two totals, about 99.09.
  EXPECT_NEAR(Raw(Calc()->GetGesamtPreisOhneAAF(1, 0)), 1090 / 1.1, 1e-9);
  EXPECT_NEAR(Raw(Calc()->GetAbweichungAAF(0)), 1090 - 1090 / 1.1, 1e-9);
}

TEST_F(GroupPrices, TotalSharesFollowTheUnitSharesWhenTheirKeysChange) {
  // Unit shares of consecutive runs whose keys move against the total
  // shares the run before left: each total share is its unit share under
  // the factor, wherever the key stands in either table, and the total
  // shares stay in key order.
  m_group->SetFaktor(ZRFormulaNumber(N(1.1)));
  const ZRLVKostenartKey chf(nullptr, nullptr, "CHF"), eur(nullptr, nullptr, "EUR"), usd(nullptr, nullptr, "USD");
  const std::vector<std::vector<std::pair<ZRLVKostenartKey, double>>> runs = {
      {{eur, 500}},
      {{chf, 200}, {eur, 300}},
      {{eur, 40}, {usd, 60}},
      {{usd, 7}},
      {{chf, 1}, {eur, 2}, {usd, 3}},
  };
  for (std::size_t r = 0; r < runs.size(); ++r) {
    SCOPED_TRACE(r);
    ZRLVKostenTable& unit = Calc()->Table(ZRLVCalcItem::EP_ANTEIL, 1, 0);
    // Only the unit shares are replaced. The total shares of the previous run stay in place, so
    // the calculation has to match changed keys against them, for example when CHF appears before
    // an existing EUR in the second run.
    unit.RemoveAll();
    for (const auto& [key, v] : runs[r]) unit.SetAt(key, ZRExtendedNumber(N(v)));
    Run(N(1000));
    const ZRLVKostenTable* total = Calc()->GetGesamtPreisAnteil(1, 0);
    ASSERT_NE(total, nullptr);
    for (const auto& [key, v] : runs[r]) {
      const ZRExtendedNumber* share = total->FindValue(key);
      ASSERT_NE(share, nullptr);
      // The expected value is formed with ZRNumber's own multiplication, so it goes through the
      // same number type as the calculation and can be compared exactly.
      EXPECT_EQ(Raw(*share), Raw(N(v) * N(1.1)));
    }
    for (int i = 1; i < total->GetCount(); ++i) EXPECT_TRUE(total->GetKeyAt(i - 1) < total->GetKeyAt(i));
  }
}

// With flag 48 set, the total is given and the factor follows from it: 5000 / 4000 = 1.25. The
// price without the deviation goes back to the sum of 4000.
TEST_F(GroupPrices, AFixedTotalSumGivesTheFactor) {
  ASSERT_EQ(m_group->SetFlag(48, 1), 1);
  m_group->SetTotalSUM(ZRCurrencyNumber(N(5000), "EUR"));
  Run(N(4000));
  EXPECT_NEAR(Raw(Calc()->GetCalcFaktor(1, 0)), 1.25, 1e-12);
  EXPECT_NEAR(Total(), 5000, 1e-9);
  EXPECT_NEAR(TotalVTW(), 5000, 1e-9);
  EXPECT_NEAR(Raw(Calc()->GetGesamtPreisOhneAAF(1, 0)), 4000, 1e-9);
  Calc()->SetAbweichungAAF(0, N(3));
  // The value just stored is not reported: under a fixed total sum the getter answers empty,
  // whatever was set.
  EXPECT_TRUE(Calc()->GetAbweichungAAF(0).IsEmpty());

  // On a price sum of 0 the total is the total sum.
  Run(N(0));
  EXPECT_NEAR(Total(), 5000, 1e-9);
  // No factor can be formed with a sum of 0 as divisor, so it stays empty and the total is taken
  // over directly.
  EXPECT_TRUE(Calc()->GetCalcFaktor(1, 0).IsEmpty());
  // Without price sums: the total sum for category 1 only.
  Calc()->ClearAllCalculations();
  // The entry exists but holds no value, which is not the same as a sum of 0. It must not gain a
  // total, because the fixed sum is assigned to category 1 alone.
  Calc()->SetEinheitsPreis(0x20, 0, ZRExtendedNumber());
  Calc()->CalcGesamtPreise(&m_calcs, 0, nullptr);
  EXPECT_NEAR(Total(), 5000, 1e-9);
  EXPECT_NEAR(TotalVTW(), 5000, 1e-9);
  EXPECT_TRUE(Calc()->GetGesamtPreis(0x20, 0).IsEmpty());
}

// With flag 47 set, the discount is a signed amount that is added to the sum: (1000 - 100) / 1000
// = 0.9. On a sum of 0 there is nothing to divide by, and the total becomes the discount itself,
// -100.
TEST_F(GroupPrices, ADiscountAmountGivesTheFactor) {
  ASSERT_EQ(m_group->SetFlag(47, 1), 1);
  m_group->SetDiscountAmt(ZRCurrencyNumber(N(-100), "EUR"));
  Run(N(1000));
  EXPECT_NEAR(Raw(Calc()->GetCalcFaktor(1, 0)), 0.9, 1e-12);
  EXPECT_NEAR(Total(), 900, 1e-9);
  EXPECT_NEAR(TotalVTW(), 900, 1e-9);
  Run(N(0));
  EXPECT_NEAR(Total(), -100, 1e-9);
  EXPECT_NEAR(TotalVTW(), -100, 1e-9);
  // An empty or zero discount gives factor 1.
  m_group->SetDiscountAmt(ZRCurrencyNumber(N(0), "EUR"));
  Run(N(1000));
  EXPECT_NEAR(Raw(Calc()->GetCalcFaktor(1, 0)), 1, 1e-12);
  EXPECT_NEAR(Total(), 1000, 1e-9);
}

TEST_F(GroupPrices, TotalsFollowTheChildrenAndDeviationsAddUp) {
  ZRLVGroup* a = Tree().AddGroup(m_group);
  ZRLVGroup* b = Tree().AddGroup(m_group);
  Calc(a)->SetGesamtPreis(1, 0, ZRExtendedNumber(N(300)));
  Calc(b)->SetGesamtPreis(1, 0, ZRExtendedNumber(N(700)));
  // Each child's deviation is stored before the parent's totals are calculated, since
  // CalcGesamtPreise also collects the deviations: 2 + 3 = 5.
  Calc(a)->SetAbweichungEPFest(0, N(2));
  Calc(b)->SetAbweichungEPFest(0, N(3));
  Calc()->CalcEinheitsPreise(&m_calcs, 0, nullptr);
  Calc()->CalcGesamtPreise(&m_calcs, 0, nullptr);
  EXPECT_NEAR(Total(), 1000, 1e-9);
  EXPECT_EQ(m_group->GetGesamtPreis(1, 0).GetStatus(), 8);
  EXPECT_NEAR(Raw(Calc()->GetAbweichungEPFest(0)), 5, 1e-9);
}

// The expected sums are built from what each child group's getters answer and not from the stored
// numbers, because the two can differ: a group with a fixed total reports no AAF deviation
// although 7 was stored.
TEST_F(GroupPrices, DeviationsSumTheChildGroupsThatCountInChildOrder) {
  // Child groups: plain, an alternative, a fixed total sum, a factor, a
  // discount; each with a total and both deviations of its own.
  struct Child {
    double gp, epFest, aaf;
    int flag;  // 0, or the flag set: 40 (alternative), 47 (discount), 48 (fixed total)
    double factor;
  };
  const Child children[] = {{300, 2, 0.5, 0, 0},      {700, 3, 0.25, 40, 0}, {500, 5, 7, 48, 0},
                            {110, 0.125, 1, 0, 1.1}, {900, 11, 13, 47, 0}};
  std::vector<ZRLVGroup*> groups;
  for (const Child& c : children) {
    ZRLVGroup* g = Tree().AddGroup(m_group);
    if (c.flag == 40) {
      ASSERT_EQ(g->SetFlag(40, 'A'), 1);
    }
    if (c.flag == 47 || c.flag == 48) {
      ASSERT_EQ(g->SetFlag(c.flag, 1), 1);
    }
    if (c.flag == 47) g->SetDiscountAmt(ZRCurrencyNumber(N(-50), "EUR"));
    if (c.factor != 0) g->SetFaktor(ZRFormulaNumber(N(c.factor)));
    Calc(g)->SetEinheitsPreis(1, 0, ZRExtendedNumber(N(c.gp)));
    Calc(g)->SetGesamtPreis(1, 0, ZRExtendedNumber(N(c.gp)));
    Calc(g)->SetAbweichungEPFest(0, N(c.epFest));
    Calc(g)->SetAbweichungAAF(0, N(c.aaf));
    groups.push_back(g);
  }
  // Factor 1: the group's own deviation is the sum of its children's.
  Calc()->SetGesamtPreis(1, 0, ZRExtendedNumber(N(1)));
  for (int filtered : {0, 1}) {
    SCOPED_TRACE(filtered);
    // The state is set on the LV and also passed to IsPartOfGesamtsummePreise, so the test and the
    // calculation judge the children under the same filter.
    Lv()->SetFilterState(filtered);
    // What each child answers of itself, added in child order.
    ZRNumber aaf, epFest;
    int counted = 0;
    for (ZRLVGroup* g : groups) {
      if (!g->IsPartOfGesamtsummePreise(Lv()->GetLVCalculations(), 0, 0, 1, 1, filtered, 0)) continue;
      ++counted;
      aaf = aaf + g->GetAbweichungAAF(1, 0);
      epFest = epFest + g->GetAbweichungEPFest(1, 0);
    }
    EXPECT_EQ(counted, 4);  // the alternative does not count in category 1
    Calc()->CalcAbweichungAAF(0);
    Calc()->CalcAbweichungEPFest(0);
    EXPECT_EQ(Raw(Calc()->GetAbweichungAAF(0)), Raw(aaf));
    EXPECT_EQ(Raw(Calc()->GetAbweichungEPFest(0)), Raw(epFest));
  }
  Lv()->SetFilterState(0);
}

// Each case repeats four positions of which the third is varied. The calculation's sums must
// match, bit for bit, what a loop over the children's own getters produces.
TEST_F(GroupPrices, DeviationsSumThePositionsThatCountAsTheirGettersAnswer) {
  // Near-copies of one group of positions; in each case the third child differs.
  struct Case {
    const char* name;
    double factor;  // 0: none
    bool fixed;     // a fixed unit price
    double gp;
    bool noTotal;
    bool derived;     // a kind derived from the plain position
    bool filtered;  // the LV filtered and this child out of the filter: it does not count
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"plain", 0, false, 100, false, false, false},          {"factor 1", 1, false, 100, false, false, false},
      {"factor 2", 2, false, 100, false, false, false},       {"fixed price", 0, true, 100, false, false, false},
      {"fixed price, factor 2", 2, true, 100, false, false, false},
      {"no total", 1, false, 0, true, false, false},          {"infinite total", 1, false, inf, false, false, false},
      {"infinite total, factor 2", 2, false, inf, false, false, false},
      {"derived, factor 2", 2, false, 100, false, true, false},
      {"derived, fixed price", 0, true, 100, false, true, false},
      {"out of the filter", 0, false, 100, false, false, true},
      {"out of the filter, fixed price, factor 2", 2, true, 100, false, false, true},
  };
  // Comparing bits makes results from an infinite total usable: such arithmetic can give NaN,
  // which is unequal to itself under ==. An empty number is mapped to 0 bits, the same as a
  // positive zero.
  auto bits = [](const ZRNumber& n) { return n.IsEmpty() ? std::uint64_t{0} : std::bit_cast<std::uint64_t>(n.GetRawValue()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZRLVGroup* g = Tree().AddGroup(Tree().Root());
    std::vector<ZRLVPosition*> children;
    for (int i = 0; i < 4; ++i) {
      const bool varied = i == 2;
      ZRLVPosition* p = varied && c.derived ? new CodedPosition() : new ZRLVPosition();
      Tree().Add(g, p);
      // The first child has a factor of 1.5 and a fixed unit price in each case. The group thus
      // has something to sum even when the varied child contributes nothing.
      const double factor = varied ? c.factor : (i == 0 ? 1.5 : 0);
      if (factor != 0) p->SetFaktor(ZRFormulaNumber(N(factor)));
      // Marks the child as outside the filter. This takes effect only once the LV itself is
      // switched to the filtered state further down.
      if (varied && c.filtered) p->SetTreeFilterState(0);
      if (varied ? c.fixed : i == 0) p->SetEinheitsPreisFixed(ZRCurrencyNumber(N(7), "EUR"), ZRString());
      p->SetMenge(0, N(3), 0);
      ZRLVCalcItem* calc = p->GetCalculation(-1);
      calc->SetEinheitsPreis(1, 0, ZRExtendedNumber(N(2 + i)));
      if (!varied || !c.noTotal) {
        const double gp = varied ? c.gp : 10.0 * (i + 1);
        // Infinity is put in through FromRaw, while finite totals use the ordinary constructor.
        // The other children have totals of 10, 20 and 40.
        calc->SetGesamtPreis(1, 0, ZRExtendedNumber(std::isfinite(gp) ? N(gp) : ZRNumber::FromRaw(gp)));
      }
      children.push_back(p);
    }
    // What each child that counts answers of itself, added in child order.
    Lv()->SetFilterState(c.filtered ? 1 : 0);
    ZRNumber aaf, epFest;
    int counted = 0;
    for (ZRLVPosition* p : children) {
      if (!p->IsPartOfGesamtsummePreise(Lv()->GetLVCalculations(), 0, 0, 1, 1, c.filtered ? 1 : 0, 0)) continue;
      ++counted;
      aaf = aaf + p->GetAbweichungAAF(1, 0);
      epFest = epFest + p->GetAbweichungEPFest(1, 0);
    }
    EXPECT_EQ(counted, c.filtered ? 3 : 4);
    // The first child's fixed price guarantees a value here. Without this check, two empty sums
    // would compare as equal and the test would prove nothing.
    EXPECT_FALSE(epFest.IsEmpty());
    // The group needs a total of its own before its AAF deviation can be read, as in the tests
    // above.
    Calc(g)->SetGesamtPreis(1, 0, ZRExtendedNumber(N(1)));
    Calc(g)->CalcAbweichungAAF(0);
    Calc(g)->CalcAbweichungEPFest(0);
    EXPECT_EQ(bits(Calc(g)->GetAbweichungAAF(0)), bits(aaf));
    EXPECT_EQ(bits(Calc(g)->GetAbweichungEPFest(0)), bits(epFest));
  }
  Lv()->SetFilterState(0);
}

// Values over time are computed in offer, order and overhead-cost LVs only.
class GroupPricesOverTime : public GroupPrices {
 protected:
  // The offer kind replaces the fixture's plain default, in which the interval values would not be
  // calculated.
  GroupPricesOverTime() : GroupPrices(LvKind::Angebot) {}
};

TEST_F(GroupPricesOverTime, IntervalValuesFollowTheFactorOrTheFixedTotal) {
  ScopedSwitch timeLine("WithZeitschiene", true);
  Lv()->SetCalculateValuesForITL(1);
  m_group->SetFaktor(ZRFormulaNumber(N(2)));
  // The reference stays in use across Run, which works because the calculation changes this table
  // in place. Factor 2 turns 10 and 20 into 20 and 40, in step with the total of 30 becoming 60.
  ZRLVIntervalTable& iv = Calc()->IntervalTable(ZRLVCalcItem::IV_GP, 1, 0);
  iv.SetAt(1, N(10));
  iv.SetAt(2, N(20));
  Run(N(30));
  EXPECT_NEAR(Total(), 60, 1e-9);
  EXPECT_NEAR(Raw(*iv.FindValue(1)), 20, 1e-9);
  EXPECT_NEAR(Raw(*iv.FindValue(2)), 40, 1e-9);
  Lv()->SetCalculateValuesForITL(0);
}

TEST_F(GroupPricesOverTime, AFixedTotalWithoutFactorIsSpreadOverTheDistribution) {
  ScopedSwitch timeLine("WithZeitschiene", true);
  Lv()->SetCalculateValuesForITL(1);
  auto* group = Tree().Add(Tree().Root(), new DistributedGroup());
  // Weights are relative. With 1 and 3 the fixed total of 400 is divided into 400 * 1 / 4 = 100
  // and 400 * 3 / 4 = 300.
  group->distribution.SetWeight(1, N(1));
  group->distribution.SetWeight(2, N(3));
  ASSERT_EQ(group->SetFlag(48, 1), 1);
  group->SetTotalSUM(ZRCurrencyNumber(N(400), "EUR"));
  ZRLVCalcGroup* calc = Calc(group);
  // A leftover interval value in a category that gets no total. The calculation has to empty this
  // table, and the last check expects it to remain present with no entries.
  calc->IntervalTable(ZRLVCalcItem::IV_GP, 0x20, 0).SetAt(7, N(5));
  // No price sums were set, so there is no factor with which to scale existing intervals. The
  // fixed total is used as it stands and is spread by the group's distribution.
  calc->CalcGesamtPreise(&m_calcs, 0, nullptr);
  EXPECT_NEAR(Raw(calc->GetGesamtPreis(1, 0)), 400, 1e-9);
  const ZRLVIntervalTable* iv = calc->GetDistributedGesamtPreisPerEvalIval(1, 0);
  ASSERT_NE(iv, nullptr);
  EXPECT_NEAR(Raw(*iv->FindValue(1)), 100, 1e-9);
  EXPECT_NEAR(Raw(*iv->FindValue(2)), 300, 1e-9);
  EXPECT_EQ(calc->GetDistributedGesamtPreisPerEvalIval(0x20, 0)->GetCount(), 0);
  Lv()->SetCalculateValuesForITL(0);
}

}  // namespace
}  // namespace korvel::test::calc_group_test
