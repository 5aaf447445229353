// Rows of the cost-estimate grid: virtual rows, the quantity and rate rules,
// factors shown empty, assembly minutes, the limit value with a first work
// calculation, the control sum and the refusal of writes to a locked item.

#include <gtest/gtest.h>

#include "common/CostFixture.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"

namespace korvel::test::costestimate_kas_view_item_test {
namespace {

// Each test gets a fresh fixture, so m_leaf starts again at 2.5 hours whatever another test wrote
// to it. The tests build rows over these shared lines and positions, write through the row or
// directly to the line, and then read the other side to see whether the change came through.
class KasViewItemTest : public CostFixture {
 protected:
  KasViewItemTest() {
    // The texts are registered before any row exists, because the control sum and sum row tests
    // compare against exactly these strings.
    host::SetResourceString(16973, "Grenzwerte zu hoch");
    host::SetResourceString(17221, "Grenzwerte zu niedrig");
    host::SetResourceString(4801, "Summe\tZeile");
    // A childless position with one leaf line of 2.5 hours.
    m_leaf = LineOn(m_pos2, m_lohn, 2.5);
  }
  // Takes the cost type from the line, so a null line also gives a null cost type. Tests that need
  // any other pairing, such as a cost type without a line, call the constructor directly.
  ZRLVKasViewItem Row(ZRLVKostenAnsatzItem* line, ZRLVLeistungsItem* item, int type = 0) {
    return ZRLVKasViewItem(m_lv, nullptr, line, line ? line->GetKostenArt() : nullptr, item, type);
  }
  ZRLVKostenAnsatzItem* m_leaf = nullptr;
};

TEST_F(KasViewItemTest, AGroupRowIsVirtualAndChangesNothing) {
  ZRLVKasViewItem row = Row(m_matLine, m_group);
  EXPECT_TRUE(row.IsVirtualKostenansatz());
  // The line gets 2 directly, so a 9 that slipped through the row would show in the check below.
  m_matLine->SetMenge(ZRNumber(2), 0);
  row.SetMenge(ZRNumber(9));
  row.SetFaktor(ZRNumber(3));
  EXPECT_DOUBLE_EQ(ZRNumber(m_matLine->GetMenge()).ToDouble(), 2);
  // The starting factor is not pinned down: an empty one passes, and so does any value other than
  // the 3 just written.
  EXPECT_TRUE(ZRNumber(m_matLine->GetFaktor()).IsEmpty() || ZRNumber(m_matLine->GetFaktor()).ToDouble() != 3);
  EXPECT_EQ(row.GetFaktorType(), ' ');
  // A position with an internal position below it is virtual as well.
  EXPECT_TRUE(Row(m_matLine, m_pos).IsVirtualKostenansatz());
}

TEST_F(KasViewItemTest, ALeafLineShowsItsQuantityAndADerivedValue) {
  ZRLVKasViewItem row = Row(m_leaf, m_pos2);
  ASSERT_FALSE(row.IsVirtualKostenansatz());
  const ZRFormulaExtendedNumber q = row.GetMenge();
  EXPECT_DOUBLE_EQ(q.ToDouble(), 2.5);
  EXPECT_EQ(q.GetRawStatus(), m_leaf->GetMenge().GetRawStatus());
  // Has to be checked before SetWert, since setting the value moves the status from 1 to 8.
  EXPECT_EQ(row.GetWert().GetRawStatus(), 1);  // not calculated yet
  m_leaf->SetWert(ZRExtendedNumber(100));
  EXPECT_DOUBLE_EQ(row.GetWert().ToDouble(), 100);
  EXPECT_EQ(row.GetWert().GetRawStatus(), 8);
  // Editable: the row writes the line.
  row.SetMenge(ZRNumber(4));
  EXPECT_DOUBLE_EQ(ZRNumber(m_leaf->GetMenge()).ToDouble(), 4);
  EXPECT_EQ(row.GetFaktorType(), m_leaf->GetFaktorType());
}

TEST_F(KasViewItemTest, ARowOfTypeTwoShowsTheOwnShare) {
  ZRLVKostenAnsatzItem* sub = Line(m_leaf, m_polier);
  sub->SetMenge(ZRNumber(1), 0);
  m_leaf->SetWert(ZRExtendedNumber(100));
  sub->SetWert(ZRExtendedNumber(40));
  // Both rows sit on the same line and differ only in type, so any difference in value comes from
  // the type.
  ZRLVKasViewItem own = Row(m_leaf, m_pos2, ZRLVKasViewItem::TYPE_EIGENANTEIL);
  ZRLVKasViewItem plain = Row(m_leaf, m_pos2);
  const ZRExtendedNumber share = m_leaf->GetEigenanteil();
  EXPECT_EQ(own.GetWert().IsEmpty(), share.IsEmpty());
  // The share is compared with what the line itself reports, not with a fixed number; when it is
  // empty, only the emptiness is compared.
  if (!share.IsEmpty()) {
    EXPECT_DOUBLE_EQ(own.GetWert().ToDouble(), share.ToDouble());
  }
  EXPECT_DOUBLE_EQ(plain.GetWert().ToDouble(), 100);
}

TEST_F(KasViewItemTest, AMainLineWithSubLinesWithoutUnitShowsNoQuantityOrRate) {
  ZRLVKostenAnsatzItem* sub = Line(m_leaf, m_polier);
  sub->SetMenge(ZRNumber(3), 0);
  // Built directly because Row() would pass on the line's own cost type, and this case needs it
  // null.
  ZRLVKasViewItem row(m_lv, nullptr, m_leaf, nullptr, m_pos2, 0);
  EXPECT_TRUE(row.GetMenge().IsEmpty());
  EXPECT_EQ(row.GetMenge().GetRawStatus(), 1);
  EXPECT_TRUE(row.GetAnsatz().IsEmpty());
  EXPECT_EQ(row.GetAnsatz().GetRawStatus(), 1);
  // The factor of a line with sub lines is not shown either.
  EXPECT_EQ(row.GetFaktor().GetRawStatus(), 1);
}

TEST_F(KasViewItemTest, FactorsOfExactlyOneShowEmpty) {
  ZRLVKasViewItem row = Row(m_leaf, m_pos2);
  // A plain LV gives every line the factor 1.
  EXPECT_TRUE(row.GetVergabeFaktorAngebot().IsEmpty());
  EXPECT_EQ(row.GetVergabeFaktorAngebot().GetRawStatus(), 1);
  // Without line: the offer factor empty with 2, the order factor empty with 8.
  ZRLVKasViewItem none(m_lv, nullptr, nullptr, m_mat, m_pos2, 0);
  // The raw status is checked as well because emptiness alone would not tell these cases apart: 1
  // with a line, 2 or 8 without one.
  EXPECT_EQ(none.GetVergabeFaktorAngebot().GetRawStatus(), 2);
  EXPECT_TRUE(none.GetVergabeFaktorAuftrag().IsEmpty());
  EXPECT_EQ(none.GetVergabeFaktorAuftrag().GetRawStatus(), 8);
  EXPECT_EQ(none.GetKF().GetRawStatus(), 1);
}

TEST_F(KasViewItemTest, AssemblyMinutesOfHourCostTypesOnly) {
  ZRLVKasViewItem hours = Row(m_leaf, m_pos2);
  // 2.5 hours times 60 gives 150 minutes.
  EXPECT_DOUBLE_EQ(hours.GetMontMin().ToDouble(), 150);
  ZRLVKostenAnsatzItem* money = Line(m_pos2->GetRealKostenAnsatzTree(), m_mat);
  // The same 2.5 as the hour line, so the empty result can only come from the cost type.
  money->SetMenge(ZRNumber(2.5), 0);
  ZRLVKasViewItem material = Row(money, m_pos2);
  EXPECT_TRUE(material.GetMontMin().IsEmpty());
  EXPECT_EQ(material.GetMontMin().GetRawStatus(), 1);
}

TEST_F(KasViewItemTest, ClearingTheLimitWithAFirstWorkCalculationTakesTheRowValue) {
  ZRLVKasViewItem row = Row(m_leaf, m_pos2);
  // The value is already there for the first clearing below, which shows that it is not used as
  // the limit until a first work calculation exists.
  m_leaf->SetWert(ZRExtendedNumber(250));
  row.SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(80), "EUR"));
  EXPECT_DOUBLE_EQ(m_leaf->GetGrenzwertDerVergabe().GetValue().ToDouble(), 80);
  // Without a first work calculation an empty limit empties the line's.
  row.SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(), "EUR"));
  EXPECT_TRUE(m_leaf->GetGrenzwertDerVergabe().IsEmpty());

  LvKindDouble* ak = m_project.AddLV(LvKind::Plain, "AK");
  ak->SetArbeitsKalkulationsLV(1);
  ak->SetSourceLV(m_lv);
  // The work calculation is flagged, linked to m_lv and saved before InitErsteAK runs. The
  // assertion after it matters: without a first work calculation the last step would merely repeat
  // the emptying case.
  ASSERT_EQ(m_project.GetDatabase()->Save(ak), 1);
  m_lv->InitErsteAK();
  ASSERT_EQ(m_lv->GetErsteAK(), ak);
  row.SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(), "EUR"));
  // The limit was empty just before, so 250 cannot be left over from the 80 set earlier; it is the
  // row's value, in the currency of the empty amount passed in.
  EXPECT_DOUBLE_EQ(m_leaf->GetGrenzwertDerVergabe().GetValue().ToDouble(), 250);
  EXPECT_EQ(m_leaf->GetGrenzwertDerVergabe().GetCurrency(), "EUR");
}

TEST_F(KasViewItemTest, TheControlSumNamesItsDeviation) {
  // An amount of 0 means that the call is skipped. 100 against 100 balances and gives no text, 100
  // against 0 leaves a surplus and reads too high, 0 against 100 leaves a deficit and reads too
  // low.
  struct Case {
    double add, sub;
    const char* text;
  };
  for (const Case& c : {Case{100, 100, ""}, Case{100, 0, "Grenzwerte zu hoch"}, Case{0, 100, "Grenzwerte zu niedrig"}}) {
    ZRLVKasViewItem row(m_lv, nullptr, nullptr, nullptr, m_pos2, ZRLVKasViewItem::TYPE_SUMME);
    EXPECT_EQ(row.GetSummenErrorText(), "");
    if (c.add) row.AddToKontrollSumGrenzWert(ZRCurrencyNumber(ZRNumber(c.add), "EUR"));
    if (c.sub) row.SubToKontrollSumGrenzWert(ZRCurrencyNumber(ZRNumber(c.sub), "EUR"));
    EXPECT_EQ(row.GetSummenErrorText(), c.text) << c.add << " " << c.sub;
    row.ResetKontrollSumGrenzWert();
    EXPECT_EQ(row.GetSummenErrorText(), "");
  }
}

TEST_F(KasViewItemTest, TextsComeFromTheLineOrTheCostType) {
  ZRLVKasViewItem withLine = Row(m_leaf, m_pos2);
  EXPECT_EQ(withLine.GetKAS(), "LOHN");
  EXPECT_EQ(withLine.GetKurzBez(), "LOHN kurz");
  ZRLVKasViewItem typeOnly(m_lv, nullptr, nullptr, m_mat, m_group, 0);
  EXPECT_EQ(typeOnly.GetKAS(), "MAT");
  EXPECT_EQ(typeOnly.GetEinheitBez(), "m2");
  EXPECT_EQ(typeOnly.GetAnsatz().GetRawStatus(), 8);  // the group has children
  // The sum type wins over the cost type passed in: the row shows the part of resource 4801 before
  // the tab, not "MAT".
  ZRLVKasViewItem sum(m_lv, nullptr, nullptr, m_mat, m_group, ZRLVKasViewItem::TYPE_SUMME);
  EXPECT_EQ(sum.GetKAS(), "Summe");
  EXPECT_EQ(sum.GetInfo(), "");
  ZRLVKasViewItem empty(m_lv, nullptr, nullptr, nullptr, m_pos2, 0);
  EXPECT_EQ(empty.GetKAS(), "");
  // With neither line nor cost type the text is empty but the unit is a null pointer, so callers
  // must check it before use.
  EXPECT_EQ(empty.GetEinheit(), nullptr);
}

TEST_F(KasViewItemTest, ALockedPositionRefusesEveryRowWrite) {
  ZRLVKasViewItem row = Row(m_leaf, m_pos2);
  // Saved first so that the second database handle can load the position by its id.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* other = dynamic_cast<ZRPersistent*>(db2->LoadObject(m_pos2->GetObjId()));
  ASSERT_NE(other, nullptr);
  // The lock is taken through a separate object from a second handle on the same file, so to the
  // row it is a foreign lock. It sits on the position, yet it must stop writes to the line below
  // it.
  ASSERT_NE(other->Lock(nullptr, nullptr, 0, 0), 0);
  row.SetMenge(ZRNumber(7));
  row.SetAnsatz(ZRCurrencyNumber(ZRNumber(99), "EUR"));
  row.SetVergabe(ZRCurrencyNumber(ZRNumber(5), "EUR"));
  row.SetKostenartKey("X");
  // 2.5 is still the fixture's quantity; each value written above differs from what the line
  // holds, so a write that got through would be seen.
  EXPECT_DOUBLE_EQ(ZRNumber(m_leaf->GetMenge()).ToDouble(), 2.5);
  EXPECT_TRUE(m_leaf->GetVergabe().IsEmpty());
  EXPECT_EQ(m_leaf->GetKostenartKey(), "");
}

}  // namespace
}  // namespace korvel::test::costestimate_kas_view_item_test
