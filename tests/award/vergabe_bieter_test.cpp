// The bidder (kinds, flags, designations, copies, filter) and the bidder
// arrays of an award unit (kinds, orders, comparators, cheapest bidders,
// default alignment reference).

#include <gtest/gtest.h>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "common/NuFixture.h"
#include "platform/Host.h"
#include "platform/ZROptionManager.h"

namespace award_vergabe_bieter_test {

using namespace korvel::test;

namespace {

using Bidders = ZRPtrArray<ZRVergabeBieter*>;

using Award = NuAward;

// Switches the LV into the order phase.
struct PhaseSwitch : ZRLVNachUnternehmer {
  // Taking the member's address through the derived struct satisfies the access rule for protected
  // members. The resulting pointer still applies to the given LV, which need not be a PhaseSwitch.
  static void ToOrderPhase(ZRLVNachUnternehmer* lv) { (lv->*&PhaseSwitch::SetNuFlagBits)(1, true); }
};

// Turns the array into a vector so that content and order compare in one step. The comparison is
// by pointer, so two bidders with equal values still count as different.
std::vector<ZRVergabeBieter*> Items(const Bidders& array) {
  std::vector<ZRVergabeBieter*> out;
  for (int i = 0; i < array.GetSize(); ++i) out.push_back(array.GetAt(i));
  return out;
}

}  // namespace

TEST(VergabeBieter, KindsAndStatesFollowTheirRules) {
  ZRVergabeBieter b;
  EXPECT_EQ(b.GetBieterState(), 0x2003u);
  EXPECT_EQ(b.GetNummer(), 0);
  EXPECT_FALSE(b.GetAusgangAm().IsValid());
  EXPECT_EQ(b.GetType(), 2);
  EXPECT_EQ(b.IsKalkuliert(), 0);
  EXPECT_EQ(b.IsFiktiv(), 0);
  b.SetModified(0);
  // The kind bit 0x2 is swapped for 0x4 while 0x2001 stays, so 0x2003 becomes 0x2005. Taking ideal
  // away again does not bring 0x2 back: 0x2001 is left and the type reads 0x100.
  b.SetIdeal(1);
  EXPECT_EQ(b.GetBieterState(), 0x2005u);
  // The mark was cleared just before, so this shows that a change of kind does not mark the bidder
  // as modified.
  EXPECT_FALSE(b.IsModified());
  b.SetIdeal(0);
  EXPECT_EQ(b.GetBieterState(), 0x2001u);
  EXPECT_EQ(b.GetType(), 0x100);

  // The award may go only to real, ideal, average and maximum bidders.
  struct Case {
    int (ZRVergabeBieter::*kind)(int);
    int answer;
  };
  for (const Case& c : {Case{&ZRVergabeBieter::SetEigenKalkulation, 0}, Case{&ZRVergabeBieter::SetGdV, 0},
                        Case{&ZRVergabeBieter::SetVergabe, 0}, Case{&ZRVergabeBieter::SetReal, 1},
                        Case{&ZRVergabeBieter::SetMaxima, 1}}) {
    ZRVergabeBieter k;
    (k.*c.kind)(1);
    // The state is read after the kind was set, so a refused award can be compared with it: the
    // two setters must answer 0 and leave the whole word alone.
    const unsigned before = k.GetBieterState();
    EXPECT_EQ(k.SetVergabeDone(1), c.answer);
    EXPECT_EQ(k.SetTeilVergabeDone(1), c.answer);
    if (!c.answer) {
      EXPECT_EQ(k.GetBieterState(), before);
    }
  }
  ZRVergabeBieter awarded;
  awarded.SetVergabeDone(1);
  awarded.SetPricesFixed(true);
  // Only the award is withdrawn here, yet both bits of the mask must be clear afterwards: the
  // fixed prices go together with the award.
  awarded.SetVergabeDone(0);
  EXPECT_EQ(awarded.GetBieterState() & 0x10100u, 0u);

  ZRVergabeBieter real;
  // The second argument is the quantity type. Type 1 sets 0x800 and leaves type 0 unset, and the
  // same call is enough for IsGuenstigster(1) to answer 1.
  EXPECT_EQ(real.SetBezugMengenabhaengig(1, 1), 1);
  EXPECT_EQ(real.GetBieterState() & 0x800u, 0x800u);
  EXPECT_EQ(real.IsBezugMengenabhaengig(0), 0);
  EXPECT_EQ(real.IsGuenstigster(1), 1);
  const unsigned before = real.GetBieterState();
  // The answer tells whether the kind of bidder allows the setting, not whether a bit was set: a
  // real bidder gets 1 even for type 2, a GdV bidder gets 0 even for type 0.
  EXPECT_EQ(real.SetBezugMengenabhaengig(1, 2), 1);  // no bit for this quantity type
  EXPECT_EQ(real.GetBieterState(), before);
  ZRVergabeBieter gdv;
  gdv.SetGdV(1);
  EXPECT_EQ(gdv.SetBezugMengenabhaengig(1, 0), 0);
  // A stored word with several kinds reads the lowest.
  ZRVergabeBieter both;
  both.SetMaxima(1);
  EXPECT_EQ(both.GetType(), ZRVergabeBieter::TYPE_MAXIMA);

  ZRVergabeBieterRoot root;
  EXPECT_EQ(root.GetBieterState(), 0x2003u);
  EXPECT_EQ(root.IsRootItem(), 1);
}

TEST(VergabeBieter, DesignationsShowKindNameMarkAndAward) {
  korvel::host::SetResourceString(8344, "Ideal");
  korvel::host::SetResourceString(12471, "Auftrag");
  korvel::host::SetResourceString(15151, "Vergabe");
  Award t;
  ZRVergabeBieter* b = t.a.bidders[0];
  ZRVergabeBieter* ideal = t.a.unit->GetIdealBieter();
  // Computed bidders show the text of their kind, so a stored name has no effect on the
  // designation.
  ideal->SetBieterName("whatever");
  EXPECT_EQ(ideal->GetBez(), "Ideal");

  struct Case {
    const char* mark;
    const char* full;
  };
  for (const Case& c : {Case{"M", "B1 (M)"}, Case{"", "B1"}}) {
    b->SetKennzeichen(c.mark);
    // The first flag adds the mark in brackets. An empty mark must not leave an empty pair behind,
    // so the result is "B1" and not "B1 ()".
    EXPECT_EQ(b->GetFullBez(true, false), c.full);
  }
  // The award bidder of an awarded unit tells the phase.
  t.a.award->SetBieterName("AW");
  // The second flag alone adds nothing. The prefix appears once a bidder of the unit has the
  // award, here B3, and the award bidder shows it while B3 itself stays "B3".
  EXPECT_EQ(t.a.award->GetFullBez(true, true), "AW");
  t.a.bidders[2]->SetVergabeDone(1);
  EXPECT_EQ(t.a.award->GetFullBez(true, true), "Vergabe: AW");
  PhaseSwitch::ToOrderPhase(t.nu.lv);
  EXPECT_EQ(t.a.award->GetFullBez(true, true), "Auftrag: AW");
  EXPECT_EQ(t.a.bidders[2]->GetFullBez(false, true), "B3");

  // Option 21395 shows the short designation of the address: none here.
  ZRVergabeBieter alone;
  alone.SetBieterName("N");
  // InvalidateOptions follows each change of the option, so that the next designation is based on
  // the new value and not on one read earlier.
  ZRVergabeBieter::InvalidateOptions();
  EXPECT_TRUE(alone.GetShowShortTerm());  // no LV: left unread
  theOptMgrPtr->SetDefault(21395, "1", t.nu.lv->GetCategory());
  ZRVergabeBieter::InvalidateOptions();
  // With the option on, the missing short designation is shown as empty; there is no fallback to
  // the name "B1".
  EXPECT_EQ(b->GetBez(), "");
  theOptMgrPtr->SetDefault(21395, "0", t.nu.lv->GetCategory());
  ZRVergabeBieter::InvalidateOptions();
  EXPECT_EQ(b->GetBez(), "B1");
  // The default would otherwise outlive this test and change the designations read by later ones.
  theOptMgrPtr->RemoveDefault(21395, t.nu.lv->GetCategory());
  ZRVergabeBieter::InvalidateOptions();
  korvel::host::ClearResourceStrings();
}

TEST(VergabeBieter, CopyTakesValuesButNotTheDates) {
  ZRVergabeBieter source;
  source.SetBieterName("N");
  source.SetKennzeichen("K");
  source.SetBemerkung("R");
  source.SetNummer(7);
  source.SetBindeFrist(ZRDate(2024, 1, 2));
  source.SetVergabeDone(1);
  ZRVergabeBieter copy(source);
  EXPECT_EQ(copy.GetBieterName(), "N");
  EXPECT_EQ(copy.GetKennzeichen(), "K");
  EXPECT_EQ(copy.GetBemerkung(), "R");
  EXPECT_EQ(copy.GetNummer(), 7);
  EXPECT_EQ(copy.GetBieterState(), source.GetBieterState());
  EXPECT_FALSE(copy.GetBindeFrist().IsValid());
  // The copy counts as modified from the start, although no setter has been called on it.
  EXPECT_TRUE(copy.IsModified());
  // Passing no filter lets the bidder through.
  EXPECT_TRUE(copy.IsInFilter(nullptr));
}

TEST(BieterArrays, KindsCollectTheirBiddersInTheirOrder) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  auto& r = t.a.bidders;  // B1, B2, B3, numbered 1, 2, 3
  // With the names c, B2 and a, the name order is the reverse of the number order, so a sort by
  // the wrong key shows. B2 falls between a and c only if case is ignored; by character codes it
  // would come first.
  r[0]->SetBieterName("c");
  r[2]->SetBieterName("a");
  ZRVergabeBieter* ideal = u->GetIdealBieter();
  ZRVergabeBieter* avg = u->GetMittelwertBieter();
  ZRVergabeBieter* max = u->GetMaximaBieter();
  ZRVergabeBieter* dummy = u->GetGdVBieter();

  Bidders out;
  // The entry put in beforehand shows what happens to old contents: kind none adds nothing and
  // keeps it, giving 1, while the next call must answer 6 and not 7.
  out.Add(dummy);
  EXPECT_EQ(u->GetBieter(out, NuBieterNone, 0, NuSortNone, nullptr), 1);
  EXPECT_EQ(u->GetBieter(out, NuBieterAll, 0, NuSortName, nullptr), 6);  // emptied first
  // Sorting by name moves only the real bidders. Ideal, average and maximum stay in front in this
  // fixed order, and the GdV and own costing bidders are not part of this kind.
  EXPECT_EQ(Items(out), (std::vector<ZRVergabeBieter*>{ideal, avg, max, r[2], r[1], r[0]}));
  EXPECT_EQ(u->GetBieter(out, NuBieterAll, 0, NuSortNummer, nullptr), 6);
  EXPECT_EQ(Items(out), (std::vector<ZRVergabeBieter*>{ideal, avg, max, r[0], r[1], r[2]}));
  // NuSortDefault takes its order from the unit. The value 7 gives the number order, not the name
  // order.
  u->SetDefaultSortierung(7);
  u->GetBieter(out, NuBieterAll, 0, NuSortDefault, nullptr);
  EXPECT_EQ(Items(out), (std::vector<ZRVergabeBieter*>{ideal, avg, max, r[0], r[1], r[2]}));
  // Sort 5 orders computed and real bidders together by name.
  ideal->SetBieterName("ignored");  // computed bidders are named by their kind texts
  korvel::host::SetResourceString(8344, "b0");
  korvel::host::SetResourceString(8345, "z");
  korvel::host::SetResourceString(8346, "0");
  // Ignoring case, the texts sort as 0, a, b0, B2, c, z: maximum, third bidder, ideal, second,
  // first, average. The stored name "ignored" plays no part.
  u->GetBieter(out, NuBieterAll, 0, NuSortMixedName, nullptr);
  EXPECT_EQ(Items(out), (std::vector<ZRVergabeBieter*>{max, r[2], ideal, r[1], r[0], avg}));
  korvel::host::ClearResourceStrings();

  // Kind 6: the award bidder first only when awarded or partly awarded.
  Bidders six;
  EXPECT_EQ(u->GetBieter(six, NuBieterRealAndVergabe, 0, NuSortNone, nullptr), 3);
  Bidders withAward;
  t.a.award->SetTeilVergabeDone(1);  // the award bidder keeps the kind of a real one
  EXPECT_EQ(u->GetBieter(withAward, NuBieterRealAndVergabe, 0, NuSortNone, nullptr), 4);
  EXPECT_EQ(withAward.GetAt(0), t.a.award);

  // Inactive bidders stay out when asked for active ones only.
  r[0]->SetActive(0);
  Bidders active;
  EXPECT_EQ(u->GetBieter(active, NuBieterReal, 1, NuSortNone, nullptr), 2);
  // This form takes a code, not an index into the real bidders: 99 names the award bidder, 0 the
  // ideal one, and an unused code such as 5 gives null.
  EXPECT_EQ(u->GetBieter(99), t.a.award);
  EXPECT_EQ(u->GetBieter(0), ideal);
  EXPECT_EQ(u->GetBieter(5), nullptr);

  ZRVergabeBieter* found = dummy;
  EXPECT_EQ(u->GetBieter(found, ZRVergabeBieter::TYPE_MITTEL), 1);
  EXPECT_EQ(found, avg);
  EXPECT_EQ(u->GetBieter(found, ZRVergabeBieter::TYPE_VERGABE), 1);
  EXPECT_EQ(found, t.a.award);
  // A failed search overwrites the pointer with null and does not leave the previous hit, the
  // award bidder, in place.
  EXPECT_EQ(u->GetBieter(found, 0x400), 0);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(u->HasRealBieter(r[0]), 1);
  EXPECT_EQ(u->HasRealBieter(ideal), 0);
  EXPECT_EQ(u->HasBieter(ideal), 1);
  EXPECT_EQ(u->HasBieter(nullptr), 0);
}

TEST(BieterArrays, ComparatorsBreakTiesByMarkAndAwardBidder) {
  ZRVergabeBieter a, b;
  ZRVergabeBieterRoot award;
  struct Case {
    const char* nameA;
    const char* markA;
    const char* nameB;
    const char* markB;
    int greater;
  };
  // Names are compared without case, then marks without case: Y is greater than x, although its
  // character code is lower. A mark decides only when both bidders have one; otherwise equal names
  // answer 0, as the last two cases show.
  for (const Case& c : {Case{"B", "", "a", "", 1}, Case{"a", "Y", "A", "x", 1}, Case{"a", "x", "A", "Y", 0},
                        Case{"a", "", "A", "x", 0}, Case{"a", "z", "A", "", 0}}) {
    a.SetBieterName(c.nameA);
    a.SetKennzeichen(c.markA);
    b.SetBieterName(c.nameB);
    b.SetKennzeichen(c.markB);
    EXPECT_EQ(ZRVergabeEinheit::BieterNameIsGreaterThanFunc(&a, &b), c.greater) << c.nameA << c.markA;
  }
  a.SetKennzeichen("");
  b.SetKennzeichen("");
  a.SetBieterName("b");
  b.SetBieterName("a");
  // Only one of the two has a rank, so ranks cannot decide and the names do: b comes after a.
  a.SetTempRang(ZRExtendedNumber(ZRNumber(1)));
  EXPECT_EQ(ZRVergabeEinheit::BieterRangIsGreaterThanFunc(&a, &b), 1);  // b without rank: by name
  b.SetTempRang(ZRExtendedNumber(ZRNumber(1)));
  award.SetTempRang(ZRExtendedNumber(ZRNumber(1)));
  // With equal ranks the names are not consulted: the answer is 0 although b comes after a. Only
  // the award bidder breaks such a tie, by going first.
  EXPECT_EQ(ZRVergabeEinheit::BieterRangIsGreaterThanFunc(&a, &b), 0);
  EXPECT_EQ(ZRVergabeEinheit::BieterRangIsGreaterThanFunc(&a, &award), 1);
  EXPECT_EQ(ZRVergabeEinheit::BieterRangIsGreaterThanFunc(&award, &a), 0);
  b.SetTempRang(ZRExtendedNumber(ZRNumber(2)));
  EXPECT_EQ(ZRVergabeEinheit::BieterRangIsGreaterThanFunc(&b, &a), 1);
}

TEST(BieterArrays, CheapestBiddersAndTheDefaultAlignmentReference) {
  Award t;
  ZRVergabeEinheit* u = t.a.unit;
  auto& r = t.a.bidders;
  Bidders none;
  // Answer 0 means that no list was stored for this quantity type. Once one is set the same query
  // answers 1.
  EXPECT_EQ(u->GetGuenstigteRealeBieter(0, none), 0);
  int changed = 0;
  Bidders first;
  first.Add(r[0]);
  first.Add(r[1]);
  EXPECT_EQ(u->SetGuenstigteRealeBieter(first, 0, changed), 1);
  EXPECT_EQ(changed, 1);
  // The flag is written on each call, not only raised: storing the same list again takes it from 1
  // back to 0.
  u->SetGuenstigteRealeBieter(first, 0, changed);
  EXPECT_EQ(changed, 0);
  Bidders swapped;
  swapped.Add(r[1]);
  swapped.Add(r[0]);
  // The order belongs to the list, so the same two bidders the other way round count as a change.
  u->SetGuenstigteRealeBieter(swapped, 0, changed);
  EXPECT_EQ(changed, 1);
  Bidders back;
  EXPECT_EQ(u->GetGuenstigteRealeBieter(0, back), 1);
  EXPECT_EQ(Items(back), Items(swapped));
  Bidders empty;
  u->SetGuenstigteRealeBieter(empty, 1, changed);
  EXPECT_EQ(changed, 0);  // missing and empty count as equal
  // After the calculation the LV's root item names the cheapest ones (none here).
  EXPECT_EQ(u->SetGuenstigteRealeBieterAfterCalCulation(0, changed), 1);
  // Two bidders were stored for type 0 and the calculation brings none, so the list has changed.
  EXPECT_EQ(changed, 1);
  ZRVergabeEinheit outside;
  // This unit stands outside any LV, so there is no root item to ask and the call answers 0.
  EXPECT_EQ(outside.SetGuenstigteRealeBieterAfterCalCulation(0, changed), 0);
  // Without alignments the sum is empty and not 0. A null bidder is accepted and gives the same
  // result.
  EXPECT_TRUE(u->GetEPAngleichungsSummeProBieter(1, 0, r[0]).IsEmpty());
  EXPECT_TRUE(u->GetEPAngleichungsSummeProBieter(1, 0, nullptr).IsEmpty());

  const ZRBOCategory* category = t.nu.lv->GetCategory();
  struct Case {
    const char* value;
    ZRVergabeBieter* ref;
  };
  // Values 1 to 5 each name one computed bidder; 0 and the first value past the end, 6, name none.
  for (const Case& c : {Case{"0", nullptr}, Case{"1", u->GetEigenKalkulationBieter()}, Case{"2", u->GetGdVBieter()},
                        Case{"3", u->GetIdealBieter()}, Case{"4", u->GetMittelwertBieter()},
                        Case{"5", u->GetMaximaBieter()}, Case{"6", nullptr}}) {
    theOptMgrPtr->SetDefault(14292, c.value, category);
    // The option is set for the LV's category. If the LV has none, null is expected for each
    // value, so the test does not depend on how the fixture fills it.
    EXPECT_EQ(u->GetDefaultNuEPAngleichungRef(), category ? c.ref : nullptr) << c.value;
  }
  theOptMgrPtr->RemoveDefault(14292, category);
  EXPECT_EQ(u->GetDefaultNuEPAngleichungRef(), nullptr);

  // The maximum bidder goes last.
  Bidders mixed;
  mixed.Add(u->GetMaximaBieter());
  mixed.Add(r[0]);
  // The maximum bidder was added first and this test sets no ranks, so only the special rule for
  // its kind can move it to the end.
  u->SortMixedRang(mixed);
  EXPECT_EQ(mixed.GetAt(1), u->GetMaximaBieter());
}

}  // namespace award_vergabe_bieter_test
