// Derived figures of a service item that need the LV's cost structure or the
// calc item: hours per unit, wage and other costs, the unit price incl. AAF
// and the AAF share of the total in contract currency.

#include <gtest/gtest.h>

#include "calc/ZRLVCalcItem.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "support/ZRCompressedText.h"

namespace items_derived_prices_test {

using namespace korvel::test;

namespace {

class DerivedPrices : public CostFixture {
 protected:
  void Put(ZRLVCalcItem::TableKind kind, MengenTyp qt, ZRKostenart* k, double value) {
    m_pos2->GetCalculation(-1)->Table(kind, 1, qt).SetAt(ZRLVKostenartKey(k, nullptr, ""),
                                                         ZRExtendedNumber(ZRNumber(value)));
  }
};

TEST_F(DerivedPrices, HoursWagesAndOtherCostsFollowTheCostStructure) {
  const MengenTyp qt = m_lv->GetMengenTyp();
  Put(ZRLVCalcItem::KAS_MENGEN, qt, m_lohn, 2);
  Put(ZRLVCalcItem::KAS_MENGEN, qt, m_mat, 5);  // no hour cost type
  EXPECT_EQ(m_pos2->GetStundenProEinheit(m_lohn, nullptr), ZRNumber(2));
  EXPECT_EQ(m_pos2->GetGesamtStundenProEinheit(), ZRNumber(2));

  m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 0);
  Put(ZRLVCalcItem::KOSTEN, 0, m_lohn, 40);
  Put(ZRLVCalcItem::KOSTEN, 0, m_mat, 100);
  Put(ZRLVCalcItem::KOSTEN, 0, m_nu, 10);
  EXPECT_EQ(m_pos2->GetLohnkosten(), ZRNumber(3 * 40));
  EXPECT_EQ(m_pos2->GetSonstigeHKOA(), ZRNumber(3 * 110));

  // Without cost structure there is nothing to sum.
  m_lv->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  EXPECT_TRUE(m_pos2->GetGesamtStundenProEinheit().IsEmpty());
  EXPECT_TRUE(m_pos2->GetLohnkosten().IsEmpty());
  EXPECT_TRUE(m_pos2->GetSonstigeHKOA().IsEmpty());
  // Without LV neither.
  ZRLVPosition alone;
  EXPECT_TRUE(alone.GetGesamtStundenProEinheit().IsEmpty());
}

TEST_F(DerivedPrices, UnitPriceInclAafInContractCurrencyIsRoundedAsAUnitPrice) {
  ZRLVCalcItem* calc = m_pos2->GetCalculation(-1);
  EXPECT_TRUE(m_pos2->GetEinheitsPreisInclAAFVTW(1, 0).GetValue().IsEmpty());
  calc->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10.004), "EUR"));
  // No factor: 1.
  EXPECT_EQ(m_pos2->GetEinheitsPreisInclAAFVTW(1, 0).GetValue(), ZRNumber(10.0));
  m_pos2->SetFaktor(ZRNumber(1.5));
  const ZRCurrencyNumber ep = m_pos2->GetEinheitsPreisInclAAFVTW(1, 0);
  EXPECT_EQ(ep.GetValue(), ZRNumber(15.01));
  EXPECT_EQ(ep.GetCurrency(), "EUR");
}

TEST_F(DerivedPrices, AafShareOfTheTotalIsEmptyWhenTheTotalsAgree) {
  ZRLVCalcItem* calc = m_pos2->GetCalculation(-1);
  calc->SetGesamtPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(0), ""));
  EXPECT_TRUE(m_pos2->GetGesamtPreisAnteilAAFVTW(1, 0).GetValue().IsEmpty());
  calc->SetGesamtPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(100.004), "EUR"));
  // Factor 1: the totals with and without it agree.
  EXPECT_TRUE(m_pos2->GetGesamtPreisAnteilAAFVTW(1, 0).GetValue().IsEmpty());
  // Factor 2: the total without it is half.
  m_pos2->SetFaktor(ZRNumber(2));
  const ZRCurrencyNumber share = m_pos2->GetGesamtPreisAnteilAAFVTW(1, 0);
  EXPECT_EQ(share.GetValue(), ZRNumber(50.0));
  EXPECT_EQ(share.GetCurrency(), "EUR");
}

TEST_F(DerivedPrices, AnItemThatListsNoSurchargePositionsAnswersMinusOne) {
  ZRPtrArray<ZRLVLeistungsItem*> list;
  EXPECT_EQ(m_group->GetZuschlagsPos(list, 0L, false, nullptr, 0), -1);
  EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(DerivedPrices, AwardLimitsOfTheEstimateOrOfTheChildren) {
  m_matLine->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(100), "EUR"), 1, false);
  m_lohnLine->SetWert(ZRExtendedNumber(ZRNumber(50)));  // no limit: its value counts
  m_chfLine->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(10), "CHF"), 1, false);
  EXPECT_EQ(m_pos->GetSummeGrenzwert(0, false), ZRNumber(100 + 50 + 10 * kChfRate));
  EXPECT_TRUE(m_pos2->GetSummeGrenzwert(0, false).IsEmpty());

  // A position without estimate sums its internal positions' limits times their quantities.
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("01.30");
  m_lv->GetLVItemTree()->AddChild(m_group, pos);
  auto* intern = new ZRLVInternPosition;
  intern->SetOrdnungsZahl("01.30.1");
  m_lv->GetLVItemTree()->AddChild(pos, intern);
  LineOn(intern, m_mat, 1)->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(40), "EUR"), 1, false);
  intern->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 0);
  EXPECT_EQ(pos->GetSummeGrenzwert(0, false), ZRNumber(120));
}

TEST_F(DerivedPrices, UnitPricesInContractCurrencyCompare) {
  m_pos->GetCalculation(-1)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10), "EUR"));
  m_pos2->GetCalculation(-1)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10 + 1e-9), "EUR"));
  EXPECT_EQ(m_pos->CompareEPinVTW(m_pos2, 0, 0), 1);
  m_pos2->GetCalculation(-1)->SetEinheitsPreisVTW(1, 0, ZRCurrencyNumber(ZRNumber(10), "CHF"));
  EXPECT_EQ(m_pos->CompareEPinVTW(m_pos2, 0, 0), 0);
  EXPECT_EQ(m_pos->CompareEPinVTW(nullptr, 0, 0), 0);
}

TEST_F(DerivedPrices, OwnWorkOfTheCostTypes) {
  korvel::host::SetResourceString(3033, "N");
  EXPECT_EQ(m_pos2->HasEigenleistungN(), 0);  // no costs
  ZRKostenart* own = CostType("EL", ZRKostenart::KIND_EIGENLEISTUNG);
  Put(ZRLVCalcItem::KOSTEN, 0, own, 10);
  EXPECT_EQ(m_pos2->HasEigenleistungN(), 0);
  Put(ZRLVCalcItem::KOSTEN, 0, m_lohn, 10);
  EXPECT_EQ(m_pos2->HasEigenleistungN(), 1);
}

TEST_F(DerivedPrices, LongTextComplementsSetTheirFlags) {
  korvel::host::SetResourceString(22283, "Textergaenzungen");
  m_pos2->SetLangTextAsCompressed("Mauerwerk [TA 1]");
  EXPECT_EQ(m_pos2->GetFlag(24), 'J');
  EXPECT_EQ(m_pos2->GetFlag(25), 'N');
  // A compressed text is read expanded.
  ZRString compressed;
  ZRString text;
  for (int i = 0; i < 20; ++i) text += "Mauerwerk aus Kalksandstein, Wandstaerke 24 cm. ";
  CompressLongTextTo(text + "[TB 1]", compressed, 1);
  ASSERT_TRUE(compressed.IsCompressed());
  m_pos2->SetLangTextAsCompressed(compressed);
  EXPECT_EQ(m_pos2->GetFlag(24), 'N');
  EXPECT_EQ(m_pos2->GetFlag(25), 'J');
  // The plain forms decide only an undetermined flag, and tell the host.
  ASSERT_EQ(m_pos2->SetFlag(24, 'U'), 1);
  theAppPtr->SetStatusText("");
  m_pos2->DetermineLangTextTEAExisting();
  EXPECT_EQ(m_pos2->GetFlag(24), 'N');
  EXPECT_EQ(theAppPtr->GetStatusText(), "Textergaenzungen");
  theAppPtr->SetStatusText("");
  m_pos2->DetermineLangTextTEBExisting();  // 'J' is decided: nothing happens
  EXPECT_EQ(theAppPtr->GetStatusText(), "");
}

}  // namespace

}  // namespace items_derived_prices_test
