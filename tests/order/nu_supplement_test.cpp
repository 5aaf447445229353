// The supplements of a subcontractor LV: the record with its award unit,
// order-supplement index and client claim, its status list, its sums over
// the assigned subcontractor positions, and its storage.

#include <gtest/gtest.h>

#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNuNachtragInterface.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

namespace korvel::test::order_nu_supplement_test {
namespace {

// A subcontractor position with its GdV, quantities and supplement as the test sets them.
class SupplementNuPos : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  ZRExtendedCurrencyNumber gdv;
  ZRFormulaNumber menge, leNeu;
  ZRLVNachtragItem* supplement = nullptr;
  bool inTotals = true, hidden = false;
  ZRExtendedCurrencyNumber epGesamt;
  int IsLVNUItemPosition() override { return 1; }
  ZRExtendedCurrencyNumber GetNuGdV() override { return gdv; }
  ZRFormulaNumber GetMenge(unsigned char) override { return menge; }
  ZRFormulaNumber GetLeMengeNeu() override { return leNeu; }
  ZRLVNachtragItem* GetNachtragItem() override { return supplement; }
  int IsPartOfGesamtsummePreise(ZRLVCalculations*, int, MengenTyp, int, int, int, int) override {
    return inTotals ? 1 : 0;
  }
  bool MustHideGP(MengenTyp) override { return hidden; }
  ZRExtendedCurrencyNumber GetNuEPGesamt(ZRVergabeEinheit*, ZRVergabeBieter*) override { return epGesamt; }
};

class NuSupplements : public ::testing::Test {
 protected:
  NuSupplements() : m_nu(MakeNuLv(m_project, 1, 2)) {
    theCurrencyConversionManager.SetBOKeyKAW("EUR");
    m_record = new ZRNuNachtragItem(m_nu.lv);
    m_nu.lv->GetNachtragAggr().Add(m_record);
  }
  SupplementNuPos* AddPosition(double gdv, double menge, double leNeu) {
    auto* pos = new SupplementNuPos;
    pos->gdv = ZRExtendedCurrencyNumber(ZRNumber(gdv), "EUR");
    pos->menge = ZRFormulaNumber(ZRNumber(menge));
    pos->leNeu = ZRFormulaNumber(ZRNumber(leNeu));
    pos->supplement = m_record;
    m_nu.lv->GetLVItemTree()->AddChild(m_nu.g2, pos);
    m_nu.lv->GetLeistItemAggr().Add(pos);
    return pos;
  }

  LvProject m_project;
  NuLv m_nu;
  ZRNuNachtragItem* m_record = nullptr;
};

TEST(NuSupplementRecord, NewRecordAndStatusList) {
  EXPECT_EQ(theClassManager.GetClassId("ZRNuNachtragItem"), ZRNuNachtragItem::ClassId());
  ZRNuNachtragItem record;
  EXPECT_EQ(record.GetAufLvRefNachtragIndex(), 0);
  EXPECT_EQ(record.GetAnspruchAG(), 1);
  EXPECT_EQ(record.GetAePtr(), nullptr);
  const std::pair<long, long> indexToCode[] = {{-1, 16},       {0, 16},       {1, 256},      {2, 4096},
                                               {3, 0x100000},  {4, 0x400000}, {5, 0x1000000}, {6, 0x200000},
                                               {7, 0x10000},   {8, -1},       {-2, -1}};
  for (const auto& [index, code] : indexToCode) EXPECT_EQ(ZRNuNachtragItem::MapIndex2NuStatus(index), code) << index;
  const std::pair<long, long> codeToIndex[] = {{0, 0}, {16, 0}, {256, 1}, {0x10000, 7}, {0x200000, 6}, {17, -1}};
  for (const auto& [code, index] : codeToIndex) EXPECT_EQ(ZRNuNachtragItem::MapNuStatus2Index(code), index) << code;
  // The supplements' own list knows neither.
  EXPECT_EQ(ZRLVNachtragItem::MapIndex2Status(-1), -1);
}

TEST_F(NuSupplements, SettersMarkTheRecordOnlyOnAChange) {
  m_record->SetModified(0);
  m_record->SetAnspruchAG(1);
  m_record->SetAufLvRefNachtragIndex(0);
  EXPECT_FALSE(m_record->IsModified());
  m_record->SetAufLvRefNachtragIndex(2);
  EXPECT_TRUE(m_record->IsModified());
  // A new award unit must be saved as well.
  m_record->SetModified(0);
  m_record->SetAePtr(m_nu.units[0]);
  EXPECT_TRUE(m_record->IsModified());
  EXPECT_EQ(m_record->GetAePtr(), m_nu.units[0]);
}

TEST_F(NuSupplements, EveryColumnComesBackOverANewConnection) {
  m_record->SetLfdNr("N1");
  RoundTripOptions options;
  options.keep = {"LVREF", "NACHTRAGREF", "STATUS_AG_REF", "NTSTATUS2_REF", "NTTYP2_REF"};
  // The history text is written by the save itself.
  options.use["HISTORY"] = RtValue::OfText("V1.1");
  options.expect["HISTORY"] = RtValue::OfText("V1.1");
  options.use["NTSTATUS2_HISTORIE"] = RtValue::OfText("");
  EXPECT_EQ(RoundTrip(m_record, m_nu.lv, ReloadById(), options), "");
}

TEST_F(NuSupplements, RecalcSumsTheOrderedPositionsOfTheRecord) {
  SupplementNuPos* counted = AddPosition(100, 3, 2);
  // Another record's position, a hidden total and one outside the price totals add nothing.
  ZRNuNachtragItem other(m_nu.lv);
  AddPosition(1000, 1, 1)->supplement = &other;
  AddPosition(1000, 1, 1)->hidden = true;
  AddPosition(1000, 1, 1)->inTotals = false;

  m_record->SetStatus(4096);
  m_record->Recalc();
  EXPECT_TRUE(m_record->GetNuNachtragGDV().IsEmpty());
  EXPECT_TRUE(m_record->GetNuNachtragREGDV().IsEmpty());

  m_record->SetStatus(0x10000);
  EXPECT_TRUE(m_record->IsPartOfNuReLeSumme());
  m_record->Recalc();
  EXPECT_EQ(m_record->GetNuNachtragGDV(), ZRNumber(300));
  EXPECT_EQ(m_record->GetNuNachtragREGDV().GetValue(), ZRNumber(200));
  // Without award unit, or a unit without bidder, no accrual.
  counted->epGesamt = ZRExtendedCurrencyNumber(ZRNumber(40), "EUR");
  EXPECT_TRUE(m_record->GetAbgrenzung().IsEmpty());
  m_nu.units[0]->bidderRoot = nullptr;
  m_record->SetAePtr(m_nu.units[0]);
  m_record->Recalc();
  EXPECT_TRUE(m_record->GetAbgrenzung().IsEmpty());
  m_nu.units[0]->bidderRoot = m_nu.bidders[0][0];
  m_record->Recalc();
  EXPECT_EQ(m_record->GetAbgrenzung(), ZRNumber(80));
  m_record->Reset();
  EXPECT_TRUE(m_record->GetNuNachtragGDV().IsEmpty());
  EXPECT_EQ(m_record->GetNuNachtragREGDV().GetCurrency(), "EUR");
}

TEST_F(NuSupplements, GridTotalsCountTheActiveUnitsSupplements) {
  ZRLVNuNachtragInterface grid(m_nu.lv, nullptr);
  const ZRRowId total(nullptr, std::uintptr_t{ZRLVNuNachtragInterface::TOTAL_ROW});
  struct Case {
    long status;
    bool ownUnit;
    double sum;
  };
  // Status 0 and 0x10000 count; cancelled ones and other units' do not.
  const Case cases[] = {{0, true, 1}, {0x10000, true, 10}, {16, true, 100},
                        {0x100000, true, 1000}, {0x400000, true, 10000}, {16, false, 100000}};
  m_record->SetAePtr(m_nu.units[0]);
  m_record->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(0.5), "EUR"));
  for (const Case& c : cases) {
    auto* n = new ZRNuNachtragItem(m_nu.lv);
    n->SetStatus(c.status);
    n->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(c.sum), "EUR"));
    n->SetAePtr(c.ownUnit ? m_nu.units[0] : nullptr);
    m_nu.lv->GetNachtragAggr().Add(n);
  }
  ZRCurrencyNumber sum;
  EXPECT_EQ(grid.GetFieldValue(total, 13963, sum), 2);
  EXPECT_EQ(sum.GetValue(), ZRNumber(111.5));
  // Claim columns beyond the used claim types have no value.
  ZRNumber number;
  EXPECT_EQ(grid.GetFieldValue(total, 75400, number), 1);
  EXPECT_EQ(grid.GetFieldValue(ZRRowId(m_record), 75400, number), 1);
}

TEST_F(NuSupplements, GridFieldsOfARecord) {
  ZRLVNuNachtragInterface grid(m_nu.lv, nullptr);
  const ZRRowId row(m_record);
  // The accrual as a ratio of the supplement sum.
  SupplementNuPos* pos = AddPosition(100, 3, 5);
  pos->epGesamt = ZRExtendedCurrencyNumber(ZRNumber(10), "EUR");
  m_record->SetAePtr(m_nu.units[0]);
  m_nu.units[0]->bidderRoot = m_nu.bidders[0][0];
  m_record->SetStatus(0x10000);
  m_record->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(200), "EUR"));
  m_record->Recalc();
  ZRNumber ratio;
  EXPECT_EQ(grid.GetFieldValue(row, 14254, ratio), 2);
  EXPECT_EQ(ratio, ZRNumber(0.25));
  // Without order supplement the running number stays as passed in.
  ZRString text("x");
  EXPECT_EQ(grid.GetFieldValue(row, 16816, text), 2);
  EXPECT_EQ(text, "x");
  int claim = 0;
  EXPECT_EQ(grid.GetFieldValue(row, 16817, claim), 2);
  EXPECT_EQ(claim, 1);
}

TEST_F(NuSupplements, GridFilter) {
  // The LV's supplement filter (made when the LV is set up) carries the 22 attributes.
  m_nu.lv->InitBO();
  ZRLVNuNachtragInterface grid(m_nu.lv, nullptr);
  ZRDataFilter* filter = m_nu.lv->GetZRNachtragDataFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->GetAttributes().size(), 22u);
  EXPECT_EQ(grid.IsInFilter(m_record), 1);
  // A condition on the client-claim flag reads the record's flag.
  ZRDataFilter::Condition claim;
  claim.attributeId = 16817;
  claim.operand = "1";
  filter->AddCondition(claim);
  EXPECT_EQ(grid.IsInFilter(m_record), 1);
  m_record->SetAnspruchAG(0);
  EXPECT_EQ(grid.IsInFilter(m_record), 0);
  // Without a data filter: nothing to offer, nothing passes.
  ZRLVNuNachtragInterface none(nullptr, nullptr);
  EXPECT_EQ(none.IsInFilter(m_record), 0);
  EXPECT_EQ(none.GetFilterName(), "");
  none.RemoveFilter();
  EXPECT_TRUE(none.BuildFilterList());
}

TEST_F(NuSupplements, TheOrderSupplementOfARecord) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_project.AddAnyLV(LvKind::Auftrag, "AU"));
  ASSERT_NE(order, nullptr);
  for (const char* lfdNr : {"A1", "A2", "A3"}) {
    ZRLVNachtragItem* n = order->CreateNachtrag();
    n->SetLfdNr(lfdNr);
    order->AddNachtrag(n, -1);
  }
  m_nu.lv->AddReference(order);
  ZRLVNuNachtragInterface grid(m_nu.lv, nullptr);
  m_record->SetAufLvRefNachtragIndex(2);
  ZRString text("x");
  EXPECT_EQ(grid.GetFieldValue(ZRRowId(m_record), 16816, text), 2);
  EXPECT_EQ(text, "A2");
  // On load an index beyond the order LV's supplements is dropped, unmarked.
  m_record->SetAufLvRefNachtragIndex(5);
  m_record->SetModified(0);
  m_record->AfterLoad();
  EXPECT_EQ(m_record->GetAufLvRefNachtragIndex(), 0);
  EXPECT_FALSE(m_record->IsModified());
  for (const char* lfdNr : {"A4", "A5"}) {
    ZRLVNachtragItem* n = order->CreateNachtrag();
    n->SetLfdNr(lfdNr);
    order->AddNachtrag(n, -1);
  }
  m_record->SetAufLvRefNachtragIndex(5);
  m_record->AfterLoad();
  EXPECT_EQ(m_record->GetAufLvRefNachtragIndex(), 5);
}

}  // namespace
}  // namespace korvel::test::order_nu_supplement_test