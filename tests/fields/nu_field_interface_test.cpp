// The field interface of the subcontractor LV: classification of field ids,
// the dispatch of per-bidder and award fields, the bidder dates, the item
// objects, the award approach for the award bidder, and the refusal of
// writes to locked rows.

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "award/ZRVergabeAnsatzAdapter.h"
#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRStringUtil.h"

namespace korvel::test::fields_nu_field_interface_test {
namespace {

// A subcontractor position whose award values are what the test sets.
class TestNuPos : public ZRLVPosition, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;
  std::map<B, ZRExtendedCurrencyNumber> ep;
  std::map<B, ZRFormulaNumber> aaf;
  std::map<std::pair<B, ZRLvNuEpAnteilDefinition*>, ZRExtendedCurrencyNumber> shares;
  ZRExtendedNumber gp;
  ZRFormulaExtendedCurrencyNumber own;
  ZRNumber gdvFactor;
  long mark = 0;
  bool bracket = false;

  int IsLVNUItemPosition() override { return 1; }
  ZRExtendedCurrencyNumber GetNuEP(int, QT, AE, B b) override { return ep[b]; }
  ZRExtendedCurrencyNumber GetNuEP(AE, B b, ZRVergabeAnsatz*) override { return ep[b]; }
  void SetNuEP(const ZRCurrencyNumber& v, AE, B b) override {
    ep[b] = v;
    ep[b].SetStatus(ZRStatusOwn);
  }
  ZRFormulaNumber GetNuAAF(AE, B b) override {
    auto it = aaf.find(b);
    return it == aaf.end() ? ZRFormulaNumber(ZRNumber(1)) : it->second;
  }
  void SetNuAAF(const ZRFormulaNumber& v, AE, B b) override { aaf[b] = v; }
  ZRExtendedCurrencyNumber GetNuEPAnteil(AE, B b, ZRLvNuEpAnteilDefinition* d) override { return shares[{b, d}]; }
  ZRExtendedNumber GetNuGP(int, QT, AE, B) override { return gp; }
  bool MustBracketGP(unsigned char, B) override { return bracket; }
  long GetNuKennzeichen(AE, B, ZRVergabeAnsatz*) override { return mark; }
  ZRFormulaExtendedCurrencyNumber GetNuEigenKalkulation(int, QT) override { return own; }
  void SetNuEigenKalkulation(const ZRFormulaCurrencyNumber& v) override { own = v; }
  ZRNumber GetNuGdVFaktor() override { return gdvFactor; }
  void SetNuGdVFaktor(const ZRNumber& v, int) override { gdvFactor = v; }
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  int CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) override { return NuCreateVergabeAnsatz(ae, b, out); }
};

ZRExtendedCurrencyNumber Own(double value) {
  ZRExtendedCurrencyNumber v(ZRNumber(value), theCurrencyConversionManager.GetBOKeyKAW());
  v.SetStatus(ZRStatusOwn);
  return v;
}

class NuFieldInterfaceTest : public ::testing::Test {
 protected:
  NuFieldInterfaceTest() : m_nu(MakeNuLv(m_project, 1, 3)) {
    m_fields = dynamic_cast<ZRLVNUInterface*>(m_nu.lv->GetLVInterface());
    m_unit = m_nu.units[0];
    m_bidder = m_nu.bidders[0][1];
    m_m2 = new ZRUnit;
    m_m2->IncrRefCounter();
    m_m2->SetKey("m2");
    m_project.GetDatabase()->Save(m_m2);
  }
  ~NuFieldInterfaceTest() override { m_m2->Delete(); }
  static ZRRowId Row(ZRModelObject* object, std::uintptr_t key = 0) { return ZRRowId(object, key); }
  // A subcontractor position below G1.
  TestNuPos* AddPosition() {
    auto* pos = new TestNuPos;
    m_nu.lv->GetLVItemTree()->AddChild(m_nu.g1, pos);
    m_nu.lv->GetLeistItemAggr().Add(pos);
    return pos;
  }
  // Locks the object for a second connection to the saved project.
  std::unique_ptr<ZRDatabase> LockElsewhere(ZRPersistent* object) {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_nu.lv), 1);
    if (!object->IsStored()) {
      EXPECT_EQ(m_project.GetDatabase()->Save(object), 1);
    }
    auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    EXPECT_NE(db2->LockObject(object, nullptr), 0);
    EXPECT_EQ(object->IsModifyAllowed(0), 0);
    return db2;
  }

  LvProject m_project;
  NuLv m_nu;
  ZRLVNUInterface* m_fields = nullptr;
  StubEinheit* m_unit = nullptr;
  StubBieter* m_bidder = nullptr;
  ZRUnit* m_m2 = nullptr;
};

TEST(NuFieldIds, BidderNumbersAndAwardValueIds) {
  const std::pair<unsigned, int> bidders[] = {
      {77000, 0},  {77099, 99}, {75200, 0},  {75299, 99}, {78799, 99}, {76600, 0},  {76649, 49},
      {76650, 0},  {76698, 48}, {76699, 99}, {76700, 0},  {76749, 99}, {76800, 0},  {76848, 48}, {76849, 99},
      {76850, -1}, {76898, -1}, {76899, 99}, {76900, 0},  {76999, 99}, {78800, -1}, {75199, -1},
      {78400, -1}, {0, -1},     {2907, -1},  {4294967295u, -1}};
  for (const auto& [id, number] : bidders) EXPECT_EQ(ZRLVNUInterface::BieterNumFromFieldId(id), number) << id;
  const std::pair<unsigned, int> award[] = {{2907, 1},  {9214, 1},  {9215, 0},  {5224, 0},  {21927, 1},
                                            {21928, 0}, {2906, 0},  {5255, 1},  {77000, 0}, {9219, 1}};
  for (const auto& [id, is] : award) EXPECT_EQ(ZRLVNUInterface::IsNuFieldId(id), is) << id;
}

TEST_F(NuFieldInterfaceTest, MadeByTheLVAndFieldsWithoutValueChangeNothing) {
  ASSERT_NE(m_fields, nullptr);
  EXPECT_EQ(m_fields->GetBO(), m_nu.lv);
  EXPECT_EQ(m_fields->EditFilter(nullptr, nullptr), 0);
  EXPECT_EQ(m_nu.lv->UpdateInterfaceObjects(), 1);
  ActionLog log({ACTION_ITEM_VALUE_CHANGED, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_RECALC});
  const bool modified = m_nu.g1->IsModified();
  // A per-bidder column of a bidder the unit does not have, an award value
  // not computed yet, and a field no one serves: currency reads start empty
  // in the calculation currency and answer 1; writes are accepted and change nothing.
  for (unsigned id : {77050u, 77399u, 76650u, 9214u, 21925u, 99999u}) {
    for (ZRModelObject* object : std::vector<ZRModelObject*>{m_nu.g1, m_nu.root, m_bidder, m_unit, nullptr}) {
      ZRFormulaCurrencyNumber amount(ZRNumber(5), "CHF");
      EXPECT_EQ(m_fields->GetFieldValue(Row(object), id, amount), 1) << id;
      EXPECT_TRUE(amount.IsEmpty());
      EXPECT_EQ(amount.GetCurrency(), theCurrencyConversionManager.GetBOKeyKAW());
      ZRNumber number(3);
      EXPECT_EQ(m_fields->GetFieldValue(Row(object), id, number), 1) << id;
      EXPECT_TRUE(number.IsEmpty());
      ZRString text("x");
      EXPECT_EQ(m_fields->GetFieldValue(Row(object), id, text), 1) << id;
      EXPECT_EQ(text, "");
      // (Award values are written below; a number write of an unknown id is
      // the LV field interface's.)
      if (id == 9214 || id == 21925) continue;
      EXPECT_EQ(m_fields->SetFieldValue(Row(object), id, ZRCurrencyNumber(ZRNumber(7), "EUR")), 0) << id;
      if (id != 99999) {
        EXPECT_EQ(m_fields->SetFieldValue(Row(object), id, ZRNumber(7)), 0) << id;
      }
    }
  }
  EXPECT_EQ(m_nu.g1->IsModified(), modified);
  EXPECT_TRUE(log.fired.empty());
  // The fields of the LV field interface still answer through it.
  m_nu.g1->SetKurzText("Erdarbeiten");
  ZRString text;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.g1), 2830, text), 2);
  EXPECT_EQ(text, "Erdarbeiten");
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g1), 2830, ZRString("Mauerwerk")), 0);
  EXPECT_EQ(m_nu.g1->GetKurzText(), "Mauerwerk");
}

TEST_F(NuFieldInterfaceTest, BidderDatesAndTheDateOfAward) {
  const ZRDate sent(2026, 3, 2), received(2026, 3, 20), awardDay(2026, 4, 1);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_bidder), 12662, sent), 0);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_bidder), 12665, received), 0);
  ZRDate date;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12662, date), 2);
  EXPECT_EQ(date, sent);
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12665, date), 2);
  EXPECT_EQ(date, received);
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12666, date), 2);
  EXPECT_FALSE(date.IsValid());

  // The date of award belongs to the bidder the unit was (partly) awarded to.
  m_unit->vergabeDatum = awardDay;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12667, date), 1);
  m_unit->awarded = m_nu.bidders[0][0];
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12667, date), 1);
  m_unit->partlyAwarded = m_bidder;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12667, date), 2);
  EXPECT_EQ(date, awardDay);
  m_unit->partlyAwarded = nullptr;
  m_unit->awarded = m_bidder;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12667, date), 2);
  m_bidder->unit = nullptr;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 12667, date), 1);
  EXPECT_FALSE(date.IsValid());

  // Dates are written only on bidder rows and only the five of the inquiry.
  for (unsigned id : {12661u, 12667u, 16632u}) EXPECT_EQ(m_fields->SetFieldValue(Row(m_bidder), id, sent), 2) << id;
  for (ZRModelObject* object : std::vector<ZRModelObject*>{m_nu.g1, m_unit, nullptr}) {
    EXPECT_EQ(m_fields->SetFieldValue(Row(object), 12662, sent), 2);
    EXPECT_EQ(m_fields->GetFieldValue(Row(object), 12662, date), 1);
  }
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_bidder), 2827, date), 1);

  // An approach row reads its unit's date of award in two columns.
  ZRVergabeAnsatzAdapter approach(m_nu.g1, m_unit, m_bidder);
  for (unsigned id : {16632u, 16634u}) {
    EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), id, date), 2) << id;
    EXPECT_EQ(date, awardDay);
  }
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 16633, date), 1);
  ZRVergabeAnsatzAdapter withoutUnit(m_nu.g1, nullptr, m_bidder);
  EXPECT_EQ(m_fields->GetFieldValue(Row(&withoutUnit), 16632, date), 1);
  EXPECT_EQ(m_fields->SetFieldValue(Row(&approach), 16632, awardDay), 2);
}

TEST_F(NuFieldInterfaceTest, UnitObjectOfAnItemFiresItsChange) {
  ActionLog log({ACTION_ITEM_VALUE_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g2), 2829, m_m2), 0);
  ASSERT_EQ(log.fired.size(), 1u);
  EXPECT_EQ(log.fired[0].source, m_nu.lv);
  EXPECT_EQ(log.fired[0].data, m_nu.g2);
  ZRModelObject* out = nullptr;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.g2), 2829, out), 2);
  EXPECT_EQ(out, m_m2);
  // Another object field, or a row that is no item, is accepted without effect.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g2), 12158, m_m2), 0);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_bidder), 2829, m_m2), 0);
  EXPECT_EQ(log.fired.size(), 1u);
  out = m_nu.g2;
  EXPECT_EQ(m_fields->GetFieldValue(Row(nullptr), 2829, out), 1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(NuFieldInterfaceTest, LockedRowsRefuseWritesAndKeepTheirValues) {
  const ZRDate before(2026, 1, 5);
  m_bidder->dates[0] = before;
  auto db2 = LockElsewhere(m_bidder);
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_bidder), 12662, ZRDate(2026, 2, 1)), 2);
  EXPECT_EQ(m_bidder->dates[0], before);

  auto db3 = LockElsewhere(m_nu.g2);
  ActionLog log({ACTION_ITEM_VALUE_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g2), 2829, m_m2), 2);
  EXPECT_EQ(m_nu.g2->GetEinheit(), nullptr);
  for (unsigned id : {77001u, 9214u})
    EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g2), id, ZRCurrencyNumber(ZRNumber(1), "EUR")), 2) << id;
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g2), 77001, ZRString("x")), 2);
  EXPECT_TRUE(log.fired.empty());
}

TEST_F(NuFieldInterfaceTest, ApproachOfTheAwardBidder) {
  // The fixture's award bidder is no real bidder: no approach is made for it.
  EXPECT_EQ(m_fields->GetVergabeBieterAnsatz(m_nu.g1, true), nullptr);
  m_unit->bidderRoot = m_bidder;
  EXPECT_EQ(m_fields->GetVergabeBieterAnsatz(m_nu.g1, false), nullptr);
  ZRVergabeAnsatz* made = m_fields->GetVergabeBieterAnsatz(m_nu.g1, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(m_fields->GetVergabeBieterAnsatz(m_nu.g1, false), made);
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(m_nu.g1->GetVergabeAnsatz(m_unit, m_bidder, parent), made);
  EXPECT_EQ(m_fields->GetVergabeBieterAnsatz(nullptr, true), nullptr);
  // Without an active unit there is none.
  m_unit->active = false;
  EXPECT_EQ(m_fields->GetVergabeBieterAnsatz(m_nu.g1, false), nullptr);
}

TEST_F(NuFieldInterfaceTest, BidderUnitPricesAreReadAndWrittenPerColumn) {
  TestNuPos* pos = AddPosition();
  StubBieter* second = m_nu.bidders[0][1];
  const unsigned epOfSecond = 77001, aafOfSecond = 77101;
  // Writes round to cents and an empty price stays empty; the column reads
  // the bidder's price with its status.
  const std::pair<ZRNumber, ZRNumber> writes[] = {{ZRNumber(12.345), ZRNumber(12.35)}, {ZRNumber(), ZRNumber()}};
  for (const auto& [written, stored] : writes) {
    EXPECT_EQ(m_fields->SetFieldValue(Row(pos), epOfSecond, ZRCurrencyNumber(written, "EUR")), 0);
    EXPECT_EQ(pos->ep[second].GetValue(), stored);
    ZRFormulaCurrencyNumber read;
    EXPECT_EQ(m_fields->GetFieldValue(Row(pos), epOfSecond, read), stored.IsEmpty() ? 1 : 2);
    EXPECT_EQ(read.GetValue(), stored);
  }
  // Without a price the column adds up the bidder's unit-price shares.
  StubEpAnteilDef wage("Lohn"), material("Material");
  m_unit->defs = {&wage, &material};
  pos->shares[{second, &wage}] = Own(3);
  pos->shares[{second, &material}] = Own(4);
  ZRFormulaCurrencyNumber read;
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), epOfSecond, read), ZRStatusOwn);
  EXPECT_EQ(read.GetValue(), ZRNumber(7));
  EXPECT_EQ(read.GetCurrency(), theCurrencyConversionManager.GetBOKeyKAW());
  // A share column reads its definition's share; one beyond the unit's definitions has none.
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 76651, read), ZRStatusOwn);
  EXPECT_EQ(read.GetValue(), ZRNumber(4));
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 76701, read), 1);
  // Factor and differences are numbers: asked as amounts they have none.
  pos->aaf[second] = ZRFormulaNumber(ZRNumber(1.1));
  for (unsigned id : {aafOfSecond, 77401u, 77501u}) EXPECT_EQ(m_fields->GetFieldValue(Row(pos), id, read), 1) << id;
  ZRNumber factor;
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), aafOfSecond, factor), 2);
  EXPECT_EQ(factor, ZRNumber(1.1));
  // A bidder the unit does not have reads nothing and takes nothing.
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 77005, read), 1);
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 77005, ZRCurrencyNumber(ZRNumber(1), "EUR")), 0);
  EXPECT_EQ(pos->ep.count(nullptr), 0u);
}

TEST_F(NuFieldInterfaceTest, BidderTotalsAreBracketedAsThePositionSays) {
  TestNuPos* pos = AddPosition();
  ZRExtendedNumber gp(ZRNumber(250));
  gp.SetStatus(ZRStatusOwn);
  pos->gp = gp;
  struct Case {
    bool bracket;
    long mark;
    int answer;
  };
  const Case cases[] = {{false, 0, ZRStatusOwn}, {true, 0, ZRStatusOwn | 0x20}, {false, 7, ZRStatusOwn | 0x20}};
  for (const Case& c : cases) {
    pos->bracket = c.bracket;
    pos->mark = c.mark;
    ZRFormulaCurrencyNumber read;
    EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 77300, read), c.answer) << c.bracket << c.mark;
    EXPECT_EQ(read.GetValue(), ZRNumber(250));
  }
  // The summary rows of the root: a real bidder's own total, computed; the
  // additional costs bracketed when the unit apportions them.
  StubBieter* first = m_nu.bidders[0][0];
  first->gp = gp;
  first->zusatzkosten = gp;
  ZRFormulaCurrencyNumber read;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 15591), 77300, read), ZRStatusOwn | 8);
  EXPECT_EQ(read.GetValue(), ZRNumber(250));
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 16082), 77300, read), ZRStatusOwn | 8);
  m_unit->effZusatzkosten = true;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 16082), 77300, read), ZRStatusOwn | 8 | 0x20);
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 16083), 77300, read), 1);
}

TEST_F(NuFieldInterfaceTest, BidderFactorWritesRecalculateOnlyWhenTheyChange) {
  TestNuPos* pos = AddPosition();
  StubBieter* first = m_nu.bidders[0][0];
  pos->aaf[first] = ZRFormulaNumber(ZRNumber(1.05));
  ActionLog log({ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_RECALC, ACTION_LV_VALUES_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 77100, ZRNumber(1.05)), 0);
  EXPECT_TRUE(log.fired.empty());
  EXPECT_EQ(m_unit->recalcs, 0);

  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 77100, ZRNumber(1.1)), 0);
  EXPECT_EQ(pos->aaf[first], ZRFormulaNumber(ZRNumber(1.1)));
  // (The LV's own handler of 5674 reports its values changed, too.)
  ASSERT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 1u);
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN)[0].data, pos);
  ASSERT_FALSE(log.Of(ACTION_LV_VALUES_CHANGED).empty());
  EXPECT_EQ(log.fired.back().id, ACTION_LV_VALUES_CHANGED);
  EXPECT_EQ(log.fired.back().data, pos);
  EXPECT_TRUE(log.Of(ACTION_MUST_RECALC).empty());
  EXPECT_EQ(m_unit->recalcs, 1);

  // Under apportioning by effective price the LV recalculates instead.
  log.fired.clear();
  m_unit->effGeneralien = true;
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 77100, ZRNumber(1.2)), 0);
  ASSERT_EQ(log.Of(ACTION_MUST_RECALC).size(), 1u);
  EXPECT_EQ(log.Of(ACTION_MUST_RECALC)[0].data, m_nu.lv);
  EXPECT_EQ(m_unit->recalcs, 1);
  // Pseudo bidders take no writes.
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 77199, ZRNumber(2)), 0);
  EXPECT_EQ(pos->aaf.count(m_unit->bidderRoot), 0u);
}

TEST_F(NuFieldInterfaceTest, BidderRemarksLiveInTheApproach) {
  TestNuPos* pos = AddPosition();
  StubBieter* first = m_nu.bidders[0][0];
  ZRString text;
  // No approach yet: the mark column shows the placeholder, remarks none.
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 77700, text), 2);
  EXPECT_EQ(text, LoadResourceString(14461));
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 77600, text), 1);
  // A group keeps no remark without an approach; a position makes one.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.g1), 77600, ZRString("zu teuer")), 0);
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(m_nu.g1->GetVergabeAnsatz(m_unit, first, parent), nullptr);
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 75200, ZRString("zu teuer")), 0);
  ZRVergabeAnsatz* approach = pos->GetVergabeAnsatz(m_unit, first, parent);
  ASSERT_NE(approach, nullptr);
  EXPECT_EQ(approach->GetBemerkung(), "zu teuer");
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 77600, text), 2);
  EXPECT_EQ(text, "zu teuer");
}

TEST_F(NuFieldInterfaceTest, AwardValuesOfAnItem) {
  TestNuPos* pos = AddPosition();
  ActionLog log({ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_RECALC});
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 2907, ZRCurrencyNumber(ZRNumber(80), "EUR")), 0);
  EXPECT_EQ(pos->own.GetValue(), ZRNumber(80));
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 1u);
  ZRFormulaCurrencyNumber read;
  EXPECT_NE(m_fields->GetFieldValue(Row(pos), 2907, read), 1);
  EXPECT_EQ(read.GetValue(), ZRNumber(80));
  // The GdV factor actualizes twice; without an active unit a value is still stored.
  log.fired.clear();
  m_unit->active = false;
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 21925, ZRCurrencyNumber(ZRNumber(1.2), "EUR")), 0);
  EXPECT_EQ(pos->gdvFactor, ZRNumber(1.2));
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 2u);
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 5225, ZRCurrencyNumber(ZRNumber(90), "EUR")), 0);
  EXPECT_EQ(pos->own.GetValue(), ZRNumber(90));
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 3u);
  EXPECT_TRUE(log.Of(ACTION_MUST_RECALC).empty());
  // An item that is no subcontractor item has no award values.
  ZRLVPosition plain;
  EXPECT_EQ(m_fields->GetNuWert(Row(&plain), 2907, read), 1);
}

}  // namespace
}  // namespace korvel::test::fields_nu_field_interface_test