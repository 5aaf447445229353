// Merging two lines of one cost type, values taken from another line or a
// former cost type, the member copies and the write-back into the cost type.

#include <gtest/gtest.h>

#include "common/CostFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "costestimate/KostenartenTabItem.h"

namespace costestimate_cost_line_merge_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }
// Reduces the line's rate to plain value and currency, dropping the formula part, so that the
// tests can compare it with == whether the rate is the line's own or comes from its cost type.
ZRCurrencyNumber Rate(ZRLVKostenAnsatzItem* line) {
  const ZRFormulaExtendedCurrencyNumber r = line->GetAnsatz();
  return ZRCurrencyNumber(r.GetValue(), r.GetCurrency());
}

// One line as table data. For menge, rate and faktor a negative number means the setter is not
// called at all, which differs from setting 0. The remaining fields are set in each case.
struct LineSpec {
  double menge;  // < 0: empty
  double rate;   // < 0: empty
  const char* currency;
  unsigned char type;
  double faktor;  // < 0: empty
  double wert;
  double atf;
};

class LineMerge : public CostFixture {
 protected:
  // Builds a line on NU, a cost type with neither rate nor KFL, so a rate or factor read from it
  // later is not supplied by the cost type. The value is given by hand and no calculation runs, so
  // the sums expected after a merge follow from the table alone.
  ZRLVKostenAnsatzItem* Make(const LineSpec& s) {
    ZRLVKostenAnsatzItem* line = Line(m_kasRoot, m_nu);
    line->SetATF(ZRNumber(s.atf));
    if (s.menge >= 0) line->SetMenge(ZRNumber(s.menge), 0);
    if (s.rate >= 0) line->SetAnsatz(ZRCurrencyNumber(ZRNumber(s.rate), s.currency), 0);
    line->SetFaktorType(s.type);
    if (s.faktor >= 0) line->SetFaktor(ZRNumber(s.faktor));
    line->SetWert(ZRExtendedNumber(ZRNumber(s.wert)));
    return line;
  }
};

}  // namespace

// A merge has to preserve the money: the values are added, and the rate is worked back from that
// sum, the merged quantity and the factor. Two lines of 2 x 10 and 3 x 20 give 80 over quantity 5,
// hence rate 16. Averaging the rates to 15 would lose 5.
TEST_F(LineMerge, MergedLineKeepsTheSumOfBothValues) {
  struct Case {
    const char* name;
    LineSpec t, o;
    double menge, rate;
    const char* currency;
    double faktor;  // < 0: empty
    unsigned char type;
    double atf, wert;
  };
  // Rows worth tracing: with quantity 4 on both sides and ATFs 2 and 1, the quantity stays and the
  // ATFs add up, 4 x 10 x 3 = 120. An 'L' factor divides, so 6/2 + 6/3 = 5 and the merged factor
  // is 12/5 = 2.4, which leaves the rate at 10. For an empty rate beside CHF, 12.5 over 2 is 6.25,
  // converted back into CHF. Without quantities the merged quantity is 1 and the rate equals the
  // sum.
  const Case cases[] = {
      {"same rate", {2, 10, "EUR", 'F', -1, 20, 1}, {3, 10, "EUR", 'F', -1, 30, 1}, 5, 10, "EUR", -1, 'F', 1, 50},
      {"rates differ", {2, 10, "EUR", 'F', 1, 20, 1}, {3, 20, "EUR", 'F', 1, 60, 1}, 5, 16, "EUR", -1, 'F', 1, 80},
      {"same quantity, ATFs", {4, 10, "EUR", 'F', -1, 80, 2}, {4, 10, "EUR", 'F', -1, 40, 1}, 4, 10, "EUR", -1, 'F', 3,
       120},
      {"L factors", {6, 10, "EUR", 'L', 2, 30, 1}, {6, 10, "EUR", 'L', 3, 20, 1}, 12, 50.0 / 12 * 2.4, "EUR", 2.4, 'L',
       1, 50},
      {"EUR with CHF", {1, 10, "EUR", 'F', -1, 10, 1}, {1, 10, "CHF", 'F', -1, 12.5, 1}, 2, 11.25, "EUR", -1, 'F', 1,
       22.5},
      {"empty with CHF", {1, -1, "", 'F', -1, 0, 1}, {1, 10, "CHF", 'F', -1, 12.5, 1}, 2, 6.25 / kChfRate, "CHF", -1,
       'F', 1, 12.5},
      {"no quantities", {-1, 10, "EUR", 'F', -1, 5, 1}, {-1, 20, "EUR", 'F', -1, 7, 1}, 1, 12, "EUR", -1, 'F', 1, 12},
      {"types differ", {2, 10, "EUR", 'F', 2, 40, 1}, {2, 10, "EUR", 'L', 2, 10, 1}, 4, 12.5, "EUR", -1, 'F', 1, 50},
  };
  for (const Case& c : cases) {
    ZRLVKostenAnsatzItem* t = Make(c.t);
    ZRLVKostenAnsatzItem* o = Make(c.o);
    *t += *o;
    EXPECT_DOUBLE_EQ(Raw(t->GetMenge()), c.menge) << c.name;
    EXPECT_NEAR(Raw(Rate(t).GetValue()), c.rate, 1e-9) << c.name;
    EXPECT_EQ(Rate(t).GetCurrency(), c.currency) << c.name;
    if (c.faktor < 0) EXPECT_TRUE(ZRNumber(t->GetFaktor()).IsEmpty()) << c.name;
    else EXPECT_NEAR(Raw(t->GetFaktor()), c.faktor, 1e-9) << c.name;
    EXPECT_EQ(t->GetFaktorType(), c.type) << c.name;
    EXPECT_DOUBLE_EQ(Raw(t->GetATF()), c.atf) << c.name;
    EXPECT_NEAR(Raw(t->GetWert()), c.wert, 1e-9) << c.name;
    // The other line stays as it was.
    EXPECT_DOUBLE_EQ(Raw(o->GetWert()), c.o.wert) << c.name;
  }
}

TEST_F(LineMerge, AwardValueOfTheOtherLineComesInKaw) {
  ZRLVKostenAnsatzItem* t = Make({2, 10, "EUR", 'F', -1, 20, 1});
  ZRLVKostenAnsatzItem* o = Make({3, 10, "EUR", 'F', -1, 30, 1});
  // Only the other line has an award value, and in a foreign currency, so the merge must both take
  // it over and convert it.
  o->SetVergabe(ZRCurrencyNumber(ZRNumber(100), "CHF"));
  *t += *o;
  const ZRCurrencyNumber award(t->GetVergabe());
  EXPECT_DOUBLE_EQ(Raw(award.GetValue()), 100 * kChfRate);
  EXPECT_EQ(award.GetCurrency(), "EUR");
  // The award limit was set on neither line; the merge must leave it empty rather than turn it
  // into 0.
  EXPECT_TRUE(ZRCurrencyNumber(t->GetGrenzwertDerVergabe()).GetValue().IsEmpty());
}

namespace {

// Lines of an order LV, where the award factor belongs to the line itself. Here award is that
// factor, not an amount, and all numbers are set, zero included.
class OrderLines : public CostFixture {
 protected:
  OrderLines() : CostFixture(LvKind::Auftrag) {}
  ZRLVKostenAnsatzItem* Make(double menge, double rate, double wert, double award) {
    ZRLVKostenAnsatzItem* line = Line(m_kasRoot, m_nu);
    line->SetMenge(ZRNumber(menge), 0);
    line->SetAnsatz(ZRCurrencyNumber(ZRNumber(rate), "EUR"), 0);
    line->SetFaktorType('F');
    line->SetVergabeFaktor(ZRNumber(award));
    line->SetWert(ZRExtendedNumber(ZRNumber(wert)));
    return line;
  }
};

}  // namespace

TEST_F(OrderLines, AwardFactorsOfTheMergeAreGuarded) {
  // Differing award factors are emptied.
  ZRLVKostenAnsatzItem* t = Make(2, 10, 18, 0.9);
  ZRLVKostenAnsatzItem* o = Make(3, 20, 60, 1);
  *t += *o;
  EXPECT_TRUE(ZRNumber(t->GetNachlassFaktor()).IsEmpty());
  // Equal factors divide the rate; a zero factor is not divided by.
  ZRLVKostenAnsatzItem* a = Make(2, 10, 20, 2);
  // The sum 20 + 60 over quantity 5 gives 16, and the common award factor 2 brings the rate down
  // to 8.
  ZRLVKostenAnsatzItem* b = Make(3, 20, 60, 2);
  *a += *b;
  EXPECT_DOUBLE_EQ(Raw(Rate(a).GetValue()), 8);
  ZRLVKostenAnsatzItem* z = Make(2, 10, 20, 0);
  ZRLVKostenAnsatzItem* y = Make(3, 20, 60, 0);
  // With factor 0 on both lines the division is skipped: the rate stays at 80 / 5 = 16, and
  // quantity and value are merged as usual.
  EXPECT_NO_THROW(*z += *y);
  EXPECT_DOUBLE_EQ(Raw(Rate(z).GetValue()), 16);
  EXPECT_DOUBLE_EQ(Raw(z->GetMenge()), 5);
  EXPECT_DOUBLE_EQ(Raw(z->GetWert()), 80);
}

// ---- values from another line and from a former cost type ----------------------------------------------

TEST_F(LineMerge, SetKostenWerteFollowsTheModeRules) {
  ZRLVKostenAnsatzItem* source = Line(m_kasRoot, m_nu);  // no own rate, cost type without rate
  ZRLVKostenAnsatzItem* t = Line(m_kasRoot, m_mat);       // factor from the cost type
  t->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  // Guards the check after the call: the factor must come from the cost type beforehand, or its
  // unchanged status would prove nothing.
  ASSERT_EQ(t->GetFaktor().GetStatus(), ZRStatusReferenced);
  // Mode 3 with a source that has no rate discards the line's own 5 EUR, and the line falls back
  // to the rate of its cost type.
  t->SetKostenWerte(source, 3);
  EXPECT_TRUE(t->IsAnsatzReferenced());
  EXPECT_EQ(t->GetFaktor().GetStatus(), ZRStatusReferenced);
  EXPECT_EQ(t->GetFaktorType(), 'F');  // MAT is a factor cost type

  ZRLVKostenAnsatzItem* u = Line(m_kasRoot, m_nu);
  // Mode 1 turns the missing rate into 0 EUR, where modes 3 and -1 leave the line referring to its
  // cost type.
  u->SetKostenWerte(source, 1);
  EXPECT_DOUBLE_EQ(Raw(Rate(u).GetValue()), 0);
  EXPECT_EQ(Rate(u).GetCurrency(), "EUR");
  ZRLVKostenAnsatzItem* v = Line(m_kasRoot, m_nu);
  v->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  v->SetKostenWerte(source, -1);
  EXPECT_TRUE(v->IsAnsatzReferenced());  // the source's resolved rate: none

  // An own rate of the source is taken in every mode.
  source->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "CHF"), 0);
  // MAT has a rate of 35 EUR, so reading 7 CHF shows that the source's rate wins over the cost
  // type's and is not converted.
  for (int mode : {0, 1, 3, 5}) {
    ZRLVKostenAnsatzItem* w = Line(m_kasRoot, m_mat);
    w->SetKostenWerte(source, mode);
    EXPECT_EQ(Rate(w), ZRCurrencyNumber(ZRNumber(7), "CHF")) << mode;
  }
}

TEST_F(LineMerge, SetKostenWerteOfAFormerCostType) {
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, m_nu);  // NU has neither rate nor KFL
  // The line sits on NU, so the 35 EUR and the factor 1 can only have come from MAT, the cost type
  // passed in.
  line->SetKostenWerte(m_mat, 1);
  EXPECT_EQ(Rate(line), ZRCurrencyNumber(ZRNumber(35), "EUR"));
  EXPECT_DOUBLE_EQ(Raw(line->GetFaktor()), 1);
  EXPECT_EQ(line->GetFaktorType(), 'F');
  ZRLVKostenAnsatzItem* other = Line(m_kasRoot, m_nu);
  // A cost type without a rate gives 0 EUR in mode 1, the same result as a source line without
  // one.
  other->SetKostenWerte(m_nu, 1);
  EXPECT_EQ(Rate(other), ZRCurrencyNumber(ZRNumber(0), "EUR"));
  ZRLVKostenAnsatzItem* keep = Line(m_kasRoot, m_nu);
  keep->SetKostenWerte(m_mat, 0);
  EXPECT_EQ(Rate(keep), ZRCurrencyNumber(ZRNumber(35), "EUR"));
}

// ---- copies ---------------------------------------------------------------------------------------------------

TEST_F(LineMerge, CopyMarksNothingAndLeavesOutTheLinksAndTheAtf) {
  ZRLVKostenAnsatzItem* o = Make({3, 10, "EUR", 'L', 2, 15, 2});
  o->SetVkWert(ZRCurrencyNumber(ZRNumber(9), "EUR"));
  o->SetBemerkung("note");
  o->SetBAS(m_stunde);
  ZRLVKostenAnsatzItem* t = Line(m_kasRoot, m_mat);
  // Building the lines may already have marked both objects as modified. Clearing the bits first
  // means that a mark found afterwards comes from the copy.
  t->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  t->Copy(*o);
  EXPECT_FALSE(t->IsModified());
  EXPECT_FALSE(m_lv->IsModified());
  EXPECT_EQ(t->GetKostenArt(), m_nu);
  EXPECT_EQ(t->GetBAS(), m_stunde);
  EXPECT_DOUBLE_EQ(Raw(t->GetMenge()), 3);
  EXPECT_EQ(t->GetFaktorType(), 'L');
  EXPECT_EQ(t->GetBemerkung(), "note");
  // The source has ATF 2 and a VkWert of 9 EUR; neither reaches the target.
  EXPECT_DOUBLE_EQ(Raw(t->GetATF()), 1);
  EXPECT_TRUE(t->GetVkWertKAW().GetValue().IsEmpty());
}

TEST_F(LineMerge, CopyRestrictedTakesTheHourTypeOnlyWithinOneHourStructure) {
  ZRLVKostenAnsatzItem* o = Make({3, 10, "EUR", 'F', -1, 30, 1});
  o->SetBAS(m_stunde);
  // This line starts without a cost type, so it takes over NU and the rate of 10 EUR along with
  // it.
  ZRLVKostenAnsatzItem* t = Line(m_kasRoot, nullptr);
  t->CopyRestricted(*o);
  EXPECT_EQ(t->GetBAS(), nullptr);  // the LV has no hour structure
  EXPECT_EQ(t->GetKostenArt(), m_nu);
  EXPECT_EQ(Rate(t), ZRCurrencyNumber(ZRNumber(10), "EUR"));
  // From here on the LV has the hour structure, so the same source now passes on its hour type.
  m_lv->GetLVGrunddaten()->SetStundenstruktur(m_hours);
  ZRLVKostenAnsatzItem* u = Line(m_kasRoot, m_mat);
  u->CopyRestricted(*o);
  EXPECT_EQ(u->GetBAS(), m_stunde);
  EXPECT_TRUE(u->IsAnsatzReferenced());  // MAT has a rate of its own
}

// ---- write-back ---------------------------------------------------------------------------------------------------

TEST_F(LineMerge, WriteBackMovesTheOwnRateIntoTheCostType) {
  ZRKostenart* k = CostType("WB");
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, k);
  line->SetAnsatz(ZRCurrencyNumber(ZRNumber(12), "EUR"), 0);
  // Both questions are answered for the line's own cost type only; asked about MAT, the same line
  // says no.
  EXPECT_TRUE(line->HasUnreferencedValues(k));
  EXPECT_TRUE(line->HasReferencedValues(k));
  EXPECT_FALSE(line->HasUnreferencedValues(m_mat));
  EXPECT_FALSE(line->HasReferencedValues(m_mat));
  EXPECT_FALSE(line->WriteBackRefValues(nullptr));
  // The rate moves rather than being copied: the cost type receives 12 EUR, the line gives up its
  // own and reads the same 12 through the reference. The return value tells whether anything was
  // written, so a repeated call gives false.
  EXPECT_TRUE(line->WriteBackRefValues(k));
  EXPECT_EQ(ZRCurrencyNumber(k->GetKosten()), ZRCurrencyNumber(ZRNumber(12), "EUR"));
  EXPECT_TRUE(line->IsAnsatzReferenced());
  EXPECT_EQ(Rate(line), ZRCurrencyNumber(ZRNumber(12), "EUR"));
  EXPECT_FALSE(line->WriteBackRefValues(k));  // nothing of its own left
  EXPECT_FALSE(line->WriteBackRefValuesUpdate(k));

  // CopyRefValues takes the cost type's values back as the line's own.
  EXPECT_TRUE(line->CopyRefValues(k));
  EXPECT_FALSE(line->IsAnsatzReferenced());
  // MAT is not the cost type of this line, so its values are refused.
  EXPECT_FALSE(line->CopyRefValues(m_mat));
}

TEST_F(LineMerge, CostTypeLockedByAnotherSessionStaysAsItIs) {
  // A second session on the same database loads its own object for MAT and locks it, so the lock
  // is foreign to the first session.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(m_mat->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, m_mat);
  line->SetAnsatz(ZRCurrencyNumber(ZRNumber(12), "EUR"), 0);
  // A refused write-back must also leave the line's own 12 EUR in place, or the rate would be lost
  // on both sides.
  EXPECT_FALSE(line->WriteBackRefValues(m_mat));
  EXPECT_FALSE(line->WriteBackRefValuesUpdate(m_mat));
  EXPECT_FALSE(line->IsAnsatzReferenced());
  // The table row is another way to change a cost type; its 50 must not get past the lock either.
  KostenartenTabItem row(m_mat, m_mat, nullptr);
  row.SetGMKProz(ZRNumber(50));
  row.UpdateKostenart(m_costs);
  EXPECT_EQ(m_mat->SetKFL(ZRNumber(7)), 0);
  EXPECT_EQ(ZRCurrencyNumber(m_mat->GetKosten()), ZRCurrencyNumber(ZRNumber(35), "EUR"));
  EXPECT_TRUE(m_mat->GetGMKProz().IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(m_mat->GetKFL()), 1);
  // The identical call succeeds once the lock is gone, which shows that the lock alone caused the
  // refusals above.
  theirs->Unlock();
  EXPECT_TRUE(line->WriteBackRefValues(m_mat));
  EXPECT_EQ(ZRCurrencyNumber(m_mat->GetKosten()), ZRCurrencyNumber(ZRNumber(12), "EUR"));
}

}  // namespace costestimate_cost_line_merge_test
