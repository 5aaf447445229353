// The award approach: its defaults, marks, prices and shares, factor,
// alignment, copies and the key order.

#include <gtest/gtest.h>

#include <memory>

#include "award/ZRVergabeAnsatz.h"
#include "common/NuFixture.h"
#include "subcontract/ZRLvNuEpAnteil.h"

namespace award_vergabe_ansatz_test {

using namespace korvel::test;

namespace {

// Both amount and currency belong to the value, so tests that vary only the currency build their
// number by hand instead of using this helper.
ZRCurrencyNumber Eur(double v) { return ZRCurrencyNumber(ZRNumber(v), "EUR"); }

// An approach of a unit and a real bidder outside any item, held by the test.
struct Approach {
  StubEinheit unit;
  StubBieter bidder;
  ZRVergabeAnsatz* a = new ZRVergabeAnsatz;
  Approach() {
    // The unit and bidder are plain members, not heap objects. The fixture takes one reference on
    // each and does not give it back, so their counts stay above what the approach itself holds.
    unit.IncrRefCounter();
    bidder.IncrRefCounter();
    a->IncrRefCounter();
    a->SetVergabeEinheit(&unit);
    a->SetVergabeBieter(&bidder);
  }
  // The destructor body runs before the members are destroyed, so the approach is released while
  // the unit and the bidder it points to still exist.
  ~Approach() { a->Delete(); }
};

}  // namespace

TEST(VergabeAnsatz, NewApproachHasItsDefaultsAndValidMarks) {
  ZRVergabeAnsatz a;
  EXPECT_EQ(a.GetNuKennzeichen(), 6);
  EXPECT_EQ(a.GetBieterFaktor().ToDouble(), 1.0);
  EXPECT_FALSE(a.GetBieterFaktor().HasFormula());
  EXPECT_EQ(a.GetNuEPAngleichungRefTyp(), 0);
  EXPECT_TRUE(a.GetBieterPreis().IsEmpty());
  EXPECT_TRUE(a.GetBieterMenge().IsEmpty());
  EXPECT_TRUE(a.GetNuEPAngleichung().IsEmpty());
  EXPECT_TRUE(a.GetBemerkung().empty());
  EXPECT_EQ(a.GetVergabeEinheit(), nullptr);
  EXPECT_EQ(a.IsRootItem(), 0);
  EXPECT_EQ(a.GetLvLeistungsItemRef(), nullptr);
  EXPECT_EQ(a.GetLV(), nullptr);

  struct Case {
    long code;
    bool valid;
  };
  // The accepted codes are 0 and 2 to 6. Code 1 is a gap inside that range, so a plain check from
  // 0 to 6 would wrongly accept it; 7, 8 and -1 probe the outer ends.
  for (const Case& c : {Case{0, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, true}, Case{6, true},
                        Case{1, false}, Case{7, false}, Case{8, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.code);
    ZRVergabeAnsatz b;
    // Starting from 3 instead of the default 6 makes a refusal visible: after code 7 the setter
    // answers 0 and the mark still reads 3. Code 3 itself answers 1, so the answer means accepted,
    // not changed.
    b.SetNuKennzeichen(3);
    EXPECT_EQ(ZRVergabeAnsatz::IsValidNuKennzeichen(c.code), c.valid);
    EXPECT_EQ(b.SetNuKennzeichen(c.code), c.valid ? 1 : 0);
    EXPECT_EQ(b.GetNuKennzeichen(), c.valid ? c.code : 3);
  }
  ZRVergabeAnsatz lump;
  lump.SetNuKennzeichen(4);
  EXPECT_TRUE(lump.IsPauschalAns());
}

TEST(VergabeAnsatz, SharesAreMadeOnceUpdatedAndKeptWhenTheUnitPriceChanges) {
  StubEpAnteilDef lohn("Lohn"), stoff("Stoff");  // outlive the shares that price them
  Approach t;
  t.unit.defs = {&lohn, &stoff};
  // Without definitions every share counts as missing, none as one missing.
  {
    Approach bare;
    EXPECT_TRUE(bare.a->IsEPAnteileNaN());
    EXPECT_FALSE(bare.a->IsOneEPAnteilNaN());
    EXPECT_EQ(bare.a->GetNumEPAnteile(), 0);
  }
  // The count comes from the unit's definitions, not from stored shares: it is 2 although no share
  // has been priced yet.
  EXPECT_EQ(t.a->GetNumEPAnteile(), 2);
  // IsEPAnteileNaN asks whether all shares lack a value, IsOneEPAnteilNaN whether at least one
  // does. With 0 of 2 priced both hold; once lohn has a price only the second one does.
  EXPECT_TRUE(t.a->IsEPAnteileNaN());
  EXPECT_TRUE(t.a->IsOneEPAnteilNaN());

  t.a->SetBieterPreis(Eur(10), &lohn);
  ZRPtrArray<ZRLvNuEpAnteil*> shares;
  t.a->GetLvNuEpAnteilArray(shares);
  EXPECT_EQ(shares.GetSize(), 1);
  // The second price must update the existing share: the value goes from 10 to 12 and the size
  // stays 1. The array still holds the entry of the first query, so a query that merely appended
  // would show 2.
  t.a->SetBieterPreis(Eur(12), &lohn);
  t.a->GetLvNuEpAnteilArray(shares);
  ASSERT_EQ(shares.GetSize(), 1);
  EXPECT_EQ(t.a->GetBieterPreis(&lohn).GetValue().ToDouble(), 12.0);
  EXPECT_TRUE(t.a->GetBieterPreis(&stoff).IsEmpty());
  EXPECT_FALSE(t.a->IsEPAnteileNaN());
  EXPECT_TRUE(t.a->IsOneEPAnteilNaN());

  // The unit price leaves the shares as they are.
  t.a->SetBieterPreis(Eur(30));
  EXPECT_EQ(t.a->GetBieterPreis().GetValue().ToDouble(), 30.0);
  EXPECT_EQ(t.a->GetBieterPreis(&lohn).GetValue().ToDouble(), 12.0);
  t.a->GetLvNuEpAnteilArray(shares);
  EXPECT_EQ(shares.GetSize(), 1);

  // The effective delta adds to a price that has a value.
  t.a->SetEffektivDelta(ZRNumber(0.5));
  EXPECT_EQ(t.a->GetBieterPreisPS().GetValue().ToDouble(), 30.5);
  EXPECT_EQ(t.a->GetBieterPreisPS().GetCurrency(), "EUR");
  // stoff has no price, so the delta does not become a price of its own: the result stays empty
  // and is not 0.5.
  EXPECT_TRUE(t.a->GetBieterPreisPS(&stoff).IsEmpty());

  // A definition in use is kept unless asked to remove it.
  EXPECT_FALSE(t.a->CheckRemoveEpAnteilDef(&lohn, false));
  t.a->GetLvNuEpAnteilArray(shares);
  EXPECT_EQ(shares.GetSize(), 1);
  // No share was made for stoff, so its definition may go without force. For lohn only the call
  // with true agrees, and it takes the share away with its price of 12.
  EXPECT_TRUE(t.a->CheckRemoveEpAnteilDef(&stoff, false));
  EXPECT_TRUE(t.a->CheckRemoveEpAnteilDef(&lohn, true));
  t.a->GetLvNuEpAnteilArray(shares);
  EXPECT_EQ(shares.GetSize(), 0);
  EXPECT_TRUE(t.a->GetBieterPreis(&lohn).IsEmpty());
}

TEST(VergabeAnsatz, PricesAndFactorStayWhileTheBidderIsFixedOrWithoutUnit) {
  // A price set before the unit is dropped without an exception, so the unit has to come first.
  // The fixture follows that order.
  ZRVergabeAnsatz loose;
  loose.SetBieterPreis(Eur(5));
  EXPECT_TRUE(loose.GetBieterPreis().IsEmpty());  // no award unit

  StubEpAnteilDef lohn("Lohn");
  Approach t;
  t.unit.defs = {&lohn};
  // The approach keeps no lock of its own here: changing the flag on the bidder is enough to make
  // GetPricesFixed true.
  t.bidder.pricesFixed = true;
  EXPECT_TRUE(t.a->GetPricesFixed());
  t.a->SetBieterPreis(Eur(5));
  t.a->SetBieterPreis(Eur(5), &lohn);
  EXPECT_TRUE(t.a->GetBieterPreis().IsEmpty());
  EXPECT_TRUE(t.a->GetBieterPreis(&lohn).IsEmpty());
  // The factor setter answers 0 both for a locked bidder and, further down, for an equal factor.
  // So 0 says only that nothing changed, not why.
  EXPECT_EQ(t.a->SetBieterFaktor(ZRFormulaNumber(ZRNumber(2))), 0);
  EXPECT_EQ(t.a->GetBieterFaktor().ToDouble(), 1.0);

  t.bidder.pricesFixed = false;
  EXPECT_EQ(t.a->SetBieterFaktor(ZRFormulaNumber(ZRNumber(2))), 1);
  EXPECT_EQ(t.a->SetBieterFaktor(ZRFormulaNumber(ZRNumber(2))), 0);  // equal value and formula
  ZRFormulaNumber withFormula(ZRNumber(2));
  withFormula.SetFormulaText("1+1");
  // The number is still 2 and only the formula text is new, yet this counts as a change. Comparing
  // the numbers alone would lose the text "1+1".
  EXPECT_EQ(t.a->SetBieterFaktor(withFormula), 1);
  EXPECT_EQ(t.a->GetBieterFaktor().GetFormulaText(), "1+1");
  // An empty factor reads as 1.
  EXPECT_EQ(t.a->SetBieterFaktor(ZRFormulaNumber()), 1);
  EXPECT_EQ(t.a->GetBieterFaktor().ToDouble(), 1.0);
}

TEST(VergabeAnsatz, AlignmentCountsOnlyRealChanges) {
  struct Case {
    const char* name;
    ZRCurrencyNumber from;
    ZRCurrencyNumber to;
    int changed;
  };
  // The tolerance lies between 5e-8 and 1e-6: going from 1 to 1.00000005 answers 0, from 1 to
  // 1.000001 answers 1. Empty and 0 differ, and so do 2 EUR and 2 CHF.
  const Case cases[] = {
      {"empty to 0", ZRCurrencyNumber(ZRNumber(), "EUR"), Eur(0), 1},
      {"0 to empty", Eur(0), ZRCurrencyNumber(ZRNumber(), "EUR"), 1},
      {"below 1e-7", Eur(1), Eur(1 + 5e-8), 0},
      {"1e-6", Eur(1), Eur(1 + 1e-6), 1},
      {"same", Eur(2), Eur(2), 0},
      {"other currency", Eur(2), ZRCurrencyNumber(ZRNumber(2), "CHF"), 1},
      {"empty to empty", ZRCurrencyNumber(ZRNumber(), "EUR"), ZRCurrencyNumber(ZRNumber(), "EUR"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZRVergabeAnsatz a;
    a.SetNuEPAngleichung(c.from);
    EXPECT_EQ(a.SetNuEPAngleichung(c.to), c.changed);
    // Only the CHF case can tell the two currencies apart: there the new currency must be stored
    // together with the amount.
    EXPECT_EQ(a.GetNuEPAngleichung().GetCurrency(), c.changed ? c.to.GetCurrency() : c.from.GetCurrency());
  }
  ZRVergabeAnsatz a;
  EXPECT_FALSE(a.HasNuEPAngleichung());
  a.SetNuEPAngleichung(Eur(3));
  EXPECT_TRUE(a.HasNuEPAngleichung());
}

TEST(VergabeAnsatz, ReferenceBidderIsStoredRealAndResolvedByKind) {
  Approach t;
  StubBieter real2, ownCosting;
  // Both bidders live on the stack, so the test holds a reference on each while the approach and
  // the unit point to them.
  real2.IncrRefCounter();
  ownCosting.IncrRefCounter();
  ownCosting.type = ZRVergabeBieter::TYPE_EIGENKALK;
  t.unit.computed[ZRVergabeBieter::TYPE_EIGENKALK] = &ownCosting;

  EXPECT_EQ(t.a->SetNuEPAngleichungRef(&real2), 1);
  EXPECT_EQ(t.a->GetNuEPAngleichungRefTyp(), ZRVergabeBieter::TYPE_REAL);
  EXPECT_EQ(t.a->GetNuEPAngleichungRef(), &real2);
  EXPECT_EQ(t.a->SetNuEPAngleichungRef(&real2), 0);
  EXPECT_TRUE(t.a->IsUmgelegt());
  EXPECT_TRUE(t.a->IsEPUmgelegt());
  // IsEPUmgelegt looks at the mark as well as the reference. Mark 4, the lump sum, turns it off
  // although no call has changed the reference bidder.
  t.a->SetNuKennzeichen(4);
  EXPECT_FALSE(t.a->IsEPUmgelegt());
  t.a->SetNuKennzeichen(0);

  // A computed bidder is not stored: its kind names it, the unit resolves it.
  EXPECT_EQ(t.a->SetNuEPAngleichungRef(&ownCosting), 1);
  EXPECT_EQ(t.a->GetNuEPAngleichungRefTyp(), ZRVergabeBieter::TYPE_EIGENKALK);
  EXPECT_EQ(t.a->GetNuEPAngleichungRef(), &ownCosting);
  // A reference bidder alone is not an alignment: this asks for an amount, and none has been set
  // on this approach.
  EXPECT_FALSE(t.a->HasNuEPAngleichung());
  // A unit without a bidder of that kind: none.
  t.unit.computed.clear();
  // The unit is asked at each read, so clearing its table changes the answer without any call to a
  // setter of the approach. Callers must expect null even after a computed kind was set.
  EXPECT_EQ(t.a->GetNuEPAngleichungRef(), nullptr);

  // Clearing the reference also matters for lifetime: real2 and ownCosting are declared after the
  // fixture and are destroyed before it.
  EXPECT_EQ(t.a->SetNuEPAngleichungRef(nullptr), 1);
  EXPECT_EQ(t.a->GetNuEPAngleichungRefTyp(), 0);
  EXPECT_FALSE(t.a->IsUmgelegt());
}

TEST(VergabeAnsatz, CopyTakesTheValuesButKeepsUnitAndBidder) {
  StubEpAnteilDef lohn("Lohn");  // outlives the shares that price it
  Approach source;
  source.unit.defs = {&lohn};
  source.a->SetBieterPreis(Eur(7));
  source.a->SetBieterPreis(Eur(3), &lohn);
  source.a->SetBieterMenge(ZRNumber(4));
  source.a->SetBieterFaktor(ZRFormulaNumber(ZRNumber(1.5)));
  source.a->SetNuKennzeichen(5);
  source.a->SetNuEPAngleichung(Eur(0.25));
  source.a->SetBemerkung("Nebenangebot");
  source.a->SetEffektivDelta(ZRNumber(0.1));

  Approach target;
  // The target's unit must know the same definition object, since the copied share is looked up by
  // the pointer to lohn.
  target.unit.defs = {&lohn};
  target.a->Copy(*source.a);
  EXPECT_EQ(target.a->GetVergabeEinheit(), &target.unit);
  EXPECT_EQ(target.a->GetVergabeBieter(), &target.bidder);
  EXPECT_EQ(target.a->GetBieterPreis().GetValue().ToDouble(), 7.0);
  EXPECT_EQ(target.a->GetBieterPreis(&lohn).GetValue().ToDouble(), 3.0);
  EXPECT_EQ(target.a->GetBieterMenge().ToDouble(), 4.0);
  EXPECT_EQ(target.a->GetBieterFaktor().ToDouble(), 1.5);
  EXPECT_EQ(target.a->GetNuKennzeichen(), 5);
  EXPECT_EQ(target.a->GetNuEPAngleichung().GetValue().ToDouble(), 0.25);
  EXPECT_EQ(target.a->GetBemerkung(), "Nebenangebot");
  EXPECT_EQ(target.a->GetEffektivDelta().ToDouble(), 0.1);

  // The copy constructor is a new approach followed by Copy.
  std::unique_ptr<ZRVergabeAnsatz> dup(static_cast<ZRVergabeAnsatz*>(source.a->Dup()));
  // The duplicate has no unit, and SetBieterPreis drops prices in that state. The price of 7
  // therefore has to be copied directly and cannot go through the setter.
  EXPECT_EQ(dup->GetVergabeEinheit(), nullptr);
  EXPECT_EQ(dup->GetBieterPreis().GetValue().ToDouble(), 7.0);
  EXPECT_EQ(dup->HasParent(), 0);

  // A copied root is an empty root without item.
  ZRVergabeAnsatzRoot root;
  EXPECT_EQ(root.IsRootItem(), 1);
  std::unique_ptr<ZRVergabeAnsatzRoot> rootCopy(static_cast<ZRVergabeAnsatzRoot*>(root.Dup()));
  EXPECT_EQ(rootCopy->IsRootItem(), 1);
  EXPECT_EQ(rootCopy->GetLvLeistungsItemRef(), nullptr);
}

TEST(VergabeAnsatz, KeysOrderByUnitThenBidderAsUnsignedAddresses) {
  auto* u = reinterpret_cast<ZRVergabeEinheit*>(std::uintptr_t{0x1000});
  // These addresses are only compared, not dereferenced. This one has all high bits set, so a
  // signed comparison would read it as negative and put it before 0x1000.
  auto* uHigh = reinterpret_cast<ZRVergabeEinheit*>(~std::uintptr_t{0} - 0xF);
  auto* b1 = reinterpret_cast<ZRVergabeBieter*>(std::uintptr_t{0x2000});
  auto* b2 = reinterpret_cast<ZRVergabeBieter*>(~std::uintptr_t{0} - 0xF);
  const ZRVergabeAnsatzKey k1(u, b1), k2(u, b2), k3(uHigh, b1), same(u, b1);
  // k1 and k2 share the unit 0x1000, so the bidder decides. k3 has the smaller bidder address than
  // k2 but the higher unit, and therefore still comes after it.
  EXPECT_TRUE(k1 < k2);
  EXPECT_TRUE(k2 < k3);  // the unit decides first, high addresses last
  EXPECT_TRUE(k3 > k1);
  EXPECT_TRUE(k1 == same);
  // Equal keys must not be less than each other in either direction; ordered containers rely on
  // this to recognise duplicates.
  EXPECT_FALSE(k1 < same);
  EXPECT_FALSE(same < k1);
  EXPECT_TRUE(k1 >= same);
  // The cast selects the constructor that takes an approach. A null approach gives the same key as
  // the default constructor, so a key can be built without a null check.
  EXPECT_TRUE(ZRVergabeAnsatzKey(static_cast<ZRVergabeAnsatz*>(nullptr)) == ZRVergabeAnsatzKey());

  Approach t;
  const ZRVergabeAnsatzKey fromApproach(t.a);
  EXPECT_EQ(fromApproach.GetVergabeEinheit(), &t.unit);
  EXPECT_EQ(fromApproach.GetVergabeBieter(), &t.bidder);
}

}  // namespace award_vergabe_ansatz_test
