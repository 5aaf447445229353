// Unit-price share definitions and shares: their marks, equality and copies,
// the award unit's list of definitions (checked and replaced by key), and
// both records stored beside their owners through the LV.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLvNuEpAnteil.h"
#include "subcontract/ZRLvNuEpAnteilDefinition.h"

namespace subcontract_nu_ep_anteil_test {

using namespace korvel::test;

namespace {

// The currency is always spelled out because two amounts with equal numbers but different
// currencies count as different.
ZRCurrencyNumber Money(double value, const char* code) { return ZRCurrencyNumber(ZRNumber(value), code); }

// A subcontractor position of every award unit, with its own approaches.
class SharePos : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  // Both answers are a fixed yes, so any unit counts this position among its own without further
  // setup.
  int IsLVNUItemPosition() override { return 1; }
  int HasNUVergabeEinheit(ZRVergabeEinheit*) override { return 1; }
  // This call and the next pass to the Nu versions, which handle the approaches for an award unit
  // and a bidder.
  ZRVergabeAnsatz* GetVergabeAnsatz(ZRVergabeEinheit* ae, ZRVergabeBieter* b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  int CreateVergabeAnsatz(ZRVergabeEinheit* ae, ZRVergabeBieter* b, ZRVergabeAnsatz*& out) override {
    return NuCreateVergabeAnsatz(ae, b, out);
  }
};

// The award of NuAward with one subcontractor position below G1.
struct ShareAward : NuAward {
  // Created after the NuAward base, whose LV and group G1 the constructor body needs, and then
  // entered in the tree and in the aggregate of service items.
  SharePos* pos = new SharePos;
  ShareAward() {
    nu.lv->GetLVItemTree()->AddChild(nu.g1, pos);
    nu.lv->GetLeistItemAggr().Add(pos);
  }
  // The approach of the position for the unit's first bidder.
  ZRVergabeAnsatz* Approach() {
    // Stays null if the creation fails. A function with a return value cannot use ASSERT, so the
    // failure is reported and the caller still gets the pointer.
    ZRVergabeAnsatz* out = nullptr;
    EXPECT_EQ(pos->CreateVergabeAnsatz(a.unit, a.bidders[0], out), 1);
    return out;
  }
  // Finds the unit's own definition and not the proposed one. The answer is null for an unknown
  // key, which the tests use to show that a definition is gone.
  ZRLvNuEpAnteilDefinition* Def(const ZRString& key) {
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    a.unit->GetEpAnteilDefs(defs);
    for (int i = 0; i < defs.GetSize(); ++i)
      if (defs[i]->GetKey() == key) return defs[i];
    return nullptr;
  }
};

// Definitions proposed by the user: (key, designation) pairs.
struct Proposal {
  // Owns the definitions, while the list holds plain pointers to them. Growing the vector moves
  // the unique_ptrs but not the objects, so pointers already in the list stay valid. The list must
  // not be used after its Proposal is gone.
  std::vector<std::unique_ptr<ZRLvNuEpAnteilDefinition>> owned;
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> list;
  Proposal(std::initializer_list<std::pair<const char*, const char*>> defs) {
    for (const auto& [key, bez] : defs) {
      owned.push_back(std::make_unique<ZRLvNuEpAnteilDefinition>());
      owned.back()->SetKey(key);
      owned.back()->SetBez(bez);
      list.Add(owned.back().get());
    }
  }
};

}  // namespace

// The classes of the subcontractor LV built so far (the link records and the
// subcontractor positions add theirs).
TEST(NuEpAnteilRecords, SubcontractorClassesRegisteredUnderTheirBaseWithTheirNumbers) {
  struct Case {
    const char *name, *base;
    unsigned short number;
  };
  for (const Case& c : {Case{"ZRLVNachUnternehmer", "ZRLV", 2415}, Case{"ZRLvNuEpAnteilDefinition", "ZRPrjItem", 15440},
                        Case{"ZRLvNuEpAnteil", "ZRPrjItem", 15413}, Case{"ZRLvNuGeneralie", "ZRPrjItem", 15993},
                        Case{"ZRLVNUGroup", "ZRLVGroup", 12758}}) {
    EXPECT_EQ(theClassManager.GetNumber(c.name), c.number) << c.name;
    // A missing base name is turned into an empty text, so an unregistered class shows up as a
    // readable mismatch.
    const char* base = theClassManager.GetBaseClassName(c.name);
    EXPECT_STREQ(base ? base : "", c.base) << c.name;
  }
}

TEST(NuEpAnteilDefinition, TextsMarkOnlyChangesAndCompareExactly) {
  NuAward t;
  ZRLvNuEpAnteilDefinition def(t.a.unit);
  def.SetKey("L");
  def.SetBez("Lohn");
  EXPECT_TRUE(def.IsModified());
  // With the mark cleared, setting the same key and designation again must leave it cleared.
  def.SetModified(0);
  def.SetKey("L");
  def.SetBez("Lohn");
  EXPECT_FALSE(def.IsModified());
  def.SetKey("M");
  EXPECT_TRUE(def.IsModified());
  // Back to L, because the comparisons below start from the pair L / Lohn.
  def.SetKey("L");

  struct Case {
    const char *key, *bez;
    bool equal;
  };
  // Key and designation both count, including upper and lower case, and an empty designation does
  // not match a filled one.
  for (const Case& c : {Case{"L", "Lohn", true}, Case{"L", "lohn", false}, Case{"l", "Lohn", false},
                        Case{"S", "Lohn", false}, Case{"L", "", false}}) {
    ZRLvNuEpAnteilDefinition other;
    other.SetKey(c.key);
    other.SetBez(c.bez);
    EXPECT_EQ(def == other, c.equal) << c.key << " " << c.bez;
  }

  // A copy is a new record of the same unit; assignment keeps the target's unit.
  std::unique_ptr<ZRModelObject> dup(def.Dup());
  auto* copy = dynamic_cast<ZRLvNuEpAnteilDefinition*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(*copy == def);
  EXPECT_EQ(copy->GetAeRef(), t.a.unit);
  // The null id makes the copy a record not yet stored, although its content equals the original.
  EXPECT_TRUE(korvel::pid::IsNull(copy->GetObjId()));
  ZRLvNuEpAnteilDefinition loose;
  // Cleared first, so that the mark after the assignment comes from the assignment alone. The
  // second assignment brings equal texts and must not mark.
  loose.SetModified(0);
  loose = def;
  EXPECT_TRUE(loose == def);
  EXPECT_TRUE(loose.IsModified());
  EXPECT_EQ(loose.GetAeRef(), nullptr);
  loose.SetModified(0);
  loose = def;
  EXPECT_FALSE(loose.IsModified());

  // The business object is the unit's LV; without unit there is none.
  EXPECT_EQ(def.GetBo(), t.nu.lv);
  EXPECT_EQ(loose.GetBo(), nullptr);
}

TEST(NuEpAnteil, ValueWithAnotherCurrencyIsAChange) {
  NuAward t;
  StubEpAnteilDef lohn("Lohn");
  // The share has no unit of its own: its business object is reached through the definition, which
  // therefore needs one.
  lohn.SetAeRef(t.a.unit);
  ZRLvNuEpAnteil share;
  EXPECT_TRUE(share.GetAnteil().IsEmpty());
  EXPECT_EQ(share.GetEpDef(), nullptr);
  // Without a definition there is no way to a unit, so the answer is null.
  EXPECT_EQ(share.GetBo(), nullptr);
  share.SetAnteil(Money(10, "EUR"));
  share.SetEpDef(&lohn);
  share.SetModified(0);
  share.SetAnteil(Money(10, "EUR"));
  share.SetEpDef(&lohn);
  EXPECT_FALSE(share.IsModified());
  // The number stays 10 and just the currency differs, which must be enough to mark the share.
  share.SetAnteil(Money(10, "USD"));
  EXPECT_TRUE(share.IsModified());
  EXPECT_EQ(share.GetAnteil().GetCurrency(), "USD");
  EXPECT_EQ(share.GetBo(), t.nu.lv);

  // Copies price the same definition.
  std::unique_ptr<ZRModelObject> dup(share.Dup());
  auto* copy = dynamic_cast<ZRLvNuEpAnteil*>(dup.get());
  ASSERT_NE(copy, nullptr);
  // The pointer itself is compared: the definition is shared by both shares and not copied along.
  EXPECT_EQ(copy->GetEpDef(), &lohn);
  EXPECT_TRUE(copy->GetAnteil() == Money(10, "USD"));
  ZRLvNuEpAnteil assigned;
  assigned = share;
  EXPECT_EQ(assigned.GetEpDef(), &lohn);
  EXPECT_TRUE(assigned.GetAnteil() == share.GetAnteil());
}

TEST(NuEpAnteilDefs, UnitChecksAProposedListInOrder) {
  ShareAward t;
  // The temporary Proposal lives until the end of the whole expression, so its list is valid for
  // the duration of the call.
  ASSERT_TRUE(t.a.unit->SetEpAnteilDefs(Proposal{{"L", "Lohn"}, {"S", "Stoff"}}.list));
  // A price on L, and none on S, is what makes leaving out L a refusal and leaving out S
  // acceptable.
  t.Approach()->SetBieterPreis(Money(5, "EUR"), t.Def("L"));
  struct Case {
    Proposal proposal;
    int answer;
  };
  // The first rows have several faults at once to fix the order of the checks. The first one lacks
  // a key, lacks a designation, repeats B and leaves out L, yet the empty key is reported. The
  // second then reports the missing designation before the doubled B, and the third reports the
  // doubled key.
  const Case cases[] = {
      {Proposal{{"", "Lohn"}, {"A", ""}, {"B", "x"}, {"B", "y"}}, 15584},
      {Proposal{{"L", "Lohn"}, {"A", ""}, {"B", "x"}, {"B", "y"}}, 19456},
      {Proposal{{"L", "Lohn"}, {"B", "x"}, {"B", "y"}}, 15583},
      {Proposal{{"S", "Stoff"}}, 15806},  // the first bidder priced L
      {Proposal{{"L", "Lohn"}}, 0},       // S is priced nowhere
      {Proposal{{"L", "Löhne"}, {"G", "Gerät"}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.a.unit->CheckEpAnteilDefs(c.proposal.list), c.answer);
}

TEST(NuEpAnteilDefs, UnitTakesNewValuesByKeyAndCopiesNewDefinitions) {
  ShareAward t;
  ZRVergabeEinheit* u = t.a.unit;
  EXPECT_FALSE(u->HasEpAnteile());
  Proposal first{{"L", "Lohn"}, {"S", "Stoff"}};
  ASSERT_TRUE(u->SetEpAnteilDefs(first.list));
  EXPECT_TRUE(u->IsModified());
  EXPECT_EQ(u->GetAnzEpAnt(), 2);
  ZRLvNuEpAnteilDefinition* lohn = t.Def("L");
  ASSERT_NE(lohn, nullptr);
  EXPECT_NE(lohn, first.list[0]);  // a copy of the proposal
  EXPECT_EQ(lohn->GetBez(), "Lohn");
  EXPECT_EQ(lohn->GetAeRef(), u);

  // The same list again changes nothing.
  u->SetModified(0);
  // False together with a cleared mark: an equal list must not make the unit look changed.
  EXPECT_FALSE(u->SetEpAnteilDefs(Proposal{{"L", "Lohn"}, {"S", "Stoff"}}.list));
  EXPECT_FALSE(u->IsModified());
  // A new designation under a known key is taken in place: the set stays.
  EXPECT_FALSE(u->SetEpAnteilDefs(Proposal{{"L", "Löhne"}, {"S", "Stoff"}}.list));
  // The same object, not a replacement, so shares that point to it keep their definition.
  EXPECT_EQ(t.Def("L"), lohn);
  EXPECT_EQ(lohn->GetBez(), "Löhne");
  EXPECT_TRUE(u->IsModified());

  // A definition left out goes, with the shares priced for it.
  ZRVergabeAnsatz* approach = t.Approach();
  // One share for the definition about to go and one for the definition that stays.
  approach->SetBieterPreis(Money(5, "EUR"), lohn);
  approach->SetBieterPreis(Money(7, "EUR"), t.Def("S"));
  // L goes and G comes, so the count stays at 2 and the lookups by key have to show the exchange.
  // From here on lohn is no longer in the unit's list and is not used again.
  ASSERT_TRUE(u->SetEpAnteilDefs(Proposal{{"S", "Stoff"}, {"G", "Gerät"}}.list));
  EXPECT_EQ(u->GetAnzEpAnt(), 2);
  EXPECT_EQ(t.Def("L"), nullptr);
  ASSERT_NE(t.Def("G"), nullptr);
  ZRPtrArray<ZRLvNuEpAnteil*> shares;
  approach->GetLvNuEpAnteilArray(shares);
  // The 5 EUR share went with L. The one left must be the share for S.
  ASSERT_EQ(shares.GetSize(), 1);
  EXPECT_EQ(shares[0]->GetEpDef(), t.Def("S"));
}

TEST(NuEpAnteilDefs, UnitListsItsPositionsAndComputesConditionsOnlyWithAnLv) {
  ShareAward t;
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  EXPECT_EQ(t.a.unit->GetPositionArray(positions), 1);
  ASSERT_EQ(positions.GetSize(), 1);
  // The unit lists the position because SharePos answers yes for every unit.
  EXPECT_EQ(positions[0], t.pos);
  EXPECT_TRUE(t.a.unit->CalcGeneralien(255));
  // A unit built by itself belongs to no LV, so it finds no positions and refuses the calculation.
  ZRVergabeEinheit loose;
  EXPECT_EQ(loose.GetPositionArray(positions), 0);
  EXPECT_FALSE(loose.CalcGeneralien(255));
}

TEST(NuEpAnteilDefs, DefinitionsAndSharesComeBackThroughTheLv) {
  ShareAward t;
  ASSERT_TRUE(t.a.unit->SetEpAnteilDefs(Proposal{{"L", "Lohn"}, {"S", "Stoff"}}.list));
  ZRVergabeAnsatz* approach = t.Approach();
  // Priced in CHF and not in EUR, so a currency lost on the way to the database and back would
  // show.
  approach->SetBieterPreis(Money(12.5, "CHF"), t.Def("S"));
  ZRPtrArray<ZRLvNuEpAnteil*> shares;
  approach->GetLvNuEpAnteilArray(shares);
  ASSERT_EQ(shares.GetSize(), 1);
  ZRLvNuEpAnteil* share = shares[0];
  // One save of the LV has to store the unit, its definitions and the shares. None of them is
  // saved separately.
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu.lv));
  // Read after the save, because the second connection finds the records by these ids.
  const ZRPObjId unitId = t.a.unit->GetObjId(), shareId = share->GetObjId(), stoffId = t.Def("S")->GetObjId();

  {
    // The block ends the second connection before the round trips below work on the original
    // objects again.
    auto db = ZRDatabase::Open(t.project.GetPath().string());
    ASSERT_NE(db->LoadObject(t.nu.lv->GetObjId()), nullptr);
    auto* unit = dynamic_cast<ZRVergabeEinheit*>(db->LoadObject(unitId));
    ASSERT_NE(unit, nullptr);
    ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
    ASSERT_EQ(unit->GetEpAnteilDefs(defs), 2);
    for (int i = 0; i < defs.GetSize(); ++i) {
      // The owner must be the very unit loaded on this connection, not a second instance of it.
      EXPECT_EQ(defs[i]->GetAeRef(), unit);
      // Chosen by key because the order of the definitions after loading is not part of the test.
      EXPECT_EQ(defs[i]->GetBez(), defs[i]->GetKey() == "L" ? "Lohn" : "Stoff");
    }
    auto* back = dynamic_cast<ZRLvNuEpAnteil*>(db->LoadObject(shareId));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetAnteil() == Money(12.5, "CHF"));
    ASSERT_NE(back->GetEpDef(), nullptr);
    // The share has to find the definition for S again and not just any of the two. L would be the
    // wrong one.
    EXPECT_EQ(back->GetEpDef()->GetObjId(), stoffId);
  }

  // Every column of both records.
  RoundTripOptions defOptions;
  defOptions.keep = {"VEREF"};
  EXPECT_EQ(RoundTrip(t.Def("L"), t.nu.lv, ReloadById(), defOptions), "");
  RoundTripOptions shareOptions;
  shareOptions.keep = {"VAREF", "EPDEFREF"};
  // The column holds amount and currency in one text, separated by a tab, so it gets a value in
  // that form.
  shareOptions.use = {{"EPANTEIL", RtValue::OfText("3.25\tEUR")}};
  EXPECT_EQ(RoundTrip(share, t.nu.lv, ReloadById(), shareOptions), "");
}

}  // namespace subcontract_nu_ep_anteil_test
