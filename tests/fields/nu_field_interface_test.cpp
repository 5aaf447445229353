// The field interface of the subcontractor LV: classification of field ids,
// the dispatch of per-bidder and award fields, the bidder dates, the item
// objects, the award approach for the award bidder, and the refusal of
// writes to locked rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "award/ZRBieterAdresse.h"
#include "award/ZRVergabeAnsatzAdapter.h"
#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDataFilter.h"
#include "common/ScopedSwitch.h"
#include "platform/ZRMasterData.h"
#include "order/ZRNuNachtragItem.h"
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

  // Quantities, reporting, hiding and the recorded mark checks.
  ZRFormulaNumber menge, reMenge;
  bool hide = false;
  int markChecks = 0;
  ZRLVNachtragItem* supplement = nullptr;
  ZRLVNachtragItem* GetNachtragItem() override { return supplement; }

  int IsLVNUItemPosition() override { return 1; }
  ZRFormulaNumber GetMenge(unsigned char) override { return menge; }
  ZRFormulaNumber GetReMengeNeu() override { return reMenge; }
  int IsREmeldepflichtig(int, int) override { return 1; }
  bool MustHideGP(MengenTyp) override { return hide; }
  int CheckBieterNuKennzeichen(int) override {
    ++markChecks;
    return 0;
  }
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

// An LV root whose award values are what the test sets (the subcontracting
// calculation of the LV fills them in the application).
class TestNuRoot : public ZRLVRoot {
 public:
  ZRExtendedNumber invoice;
  ZRNumber factor;
  ZRExtendedCurrencyNumber ep;
  std::map<ZRVergabeBieter*, ZRFormulaNumber> written;
  ZRExtendedNumber GetNuRechnungsWert(int, unsigned char, ZRVergabeEinheit*, ZRVergabeBieter*) override {
    return invoice;
  }
  ZRExtendedNumber GetBieterAAF(ZRVergabeEinheit*, ZRVergabeBieter*) override { return ZRExtendedNumber(factor); }
  ZRExtendedCurrencyNumber GetNuEP(int, unsigned char, ZRVergabeEinheit*, ZRVergabeBieter*) override { return ep; }
  void SetNuAAF(const ZRFormulaNumber& v, ZRVergabeEinheit*, ZRVergabeBieter* b) override { written[b] = v; }
};

// The phase switch of the subcontractor LV (bit 0 of its flags).
struct NuPhase : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::SetNuFlagBits;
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
  // The grid numbers bidders 0 to 48 and the award block 99: 49 to 98 name
  // no bidder, so bidder 49's share ids never read as the award block's.
  const std::pair<unsigned, int> bidders[] = {
      {77000, 0},  {77099, 99}, {75200, 0},  {75299, 99}, {78799, 99}, {76600, 0},  {76649, -1},
      {77048, 48}, {77049, -1}, {77098, -1},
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
  ZRVergabeAnsatzAdapter approach(m_unit, m_bidder, m_nu.g1);
  for (unsigned id : {16632u, 16634u}) {
    EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), id, date), 2) << id;
    EXPECT_EQ(date, awardDay);
  }
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 16633, date), 1);
  ZRVergabeAnsatzAdapter withoutUnit(nullptr, m_bidder, m_nu.g1);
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
  // The award block's share k (76699 + 50 k) reads the award bidder's share k.
  ZRVergabeBieter* award = m_unit->GetVergabeBieter();
  pos->shares[{award, &wage}] = Own(5);
  pos->shares[{award, &material}] = Own(6);
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 76699, read), ZRStatusOwn);
  EXPECT_EQ(read.GetValue(), ZRNumber(5));
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 76749, read), ZRStatusOwn);
  EXPECT_EQ(read.GetValue(), ZRNumber(6));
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
  // No recalculation of the bidder by the write itself: the one further
  // call is the LV's recalculation running every unit's bidders.
  EXPECT_EQ(m_unit->recalcs, 2);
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

TEST_F(NuFieldInterfaceTest, QuantityDeviationBeyondATenth) {
  TestNuPos* pos = AddPosition();
  pos->menge = ZRFormulaNumber(ZRNumber(100));
  struct Case {
    double invoiced;
    int answer;
    double deviation;
  };
  // Below the LV quantity the tolerance is a tenth on top of it.
  const Case cases[] = {{115, 1, 0}, {125, 8, -15}, {85, 8, 15}, {95, 1, 0}};
  for (const Case& c : cases) {
    pos->reMenge = ZRFormulaNumber(ZRNumber(c.invoiced));
    ZRFormulaNumber out;
    EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 10645, out), c.answer) << c.invoiced;
    if (c.answer == 8) {
      EXPECT_NEAR(out.ToDouble(), c.deviation, 1e-9) << c.invoiced;
    } else {
      EXPECT_TRUE(out.IsEmpty());
    }
  }
}

TEST_F(NuFieldInterfaceTest, ItemFieldsOfTheAwardBidderAndTheirWrites) {
  TestNuPos* pos = AddPosition();
  // A hidden GdV total is bracketed and has no value.
  pos->hide = true;
  ZRFormulaCurrencyNumber amount;
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17264, amount), 40);
  EXPECT_TRUE(amount.IsEmpty());
  // The award bidder's factor is read, never written.
  StubBieter* first = m_nu.bidders[0][0];
  m_unit->bidderRoot = first;
  pos->aaf[first] = ZRFormulaNumber(ZRNumber(1.2));
  ZRFormulaNumber factor;
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17259, factor), 2);
  EXPECT_EQ(factor, ZRFormulaNumber(ZRNumber(1.2)));
  ActionLog log({ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_RECALC, ACTION_ITEM_VALUE_CHANGED});
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 17259, ZRNumber(3)), 0);
  EXPECT_EQ(pos->aaf[first], ZRFormulaNumber(ZRNumber(1.2)));
  EXPECT_TRUE(log.fired.empty());
  // The award bidder's price: a lump sum of mark 4 without lump-summed positions keeps it.
  pos->mark = 4;
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 17258, ZRCurrencyNumber(ZRNumber(9), "EUR")), 0);
  EXPECT_TRUE(pos->ep[first].IsEmpty());
  EXPECT_EQ(m_unit->recalcs, 0);
  pos->mark = 0;
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 17258, ZRCurrencyNumber(ZRNumber(9), "EUR")), 0);
  EXPECT_EQ(pos->ep[first].GetValue(), ZRNumber(9));
  EXPECT_EQ(m_unit->recalcs, 1);
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 1u);
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17258, amount), 2);
  // The fixed unit price is stored rounded.
  log.fired.clear();
  EXPECT_EQ(m_fields->SetFieldValue(Row(pos), 2890, ZRCurrencyNumber(ZRNumber(12.345), "EUR")), 0);
  EXPECT_EQ(pos->GetEinheitsPreisFixed().GetValue(), ZRNumber(12.35));
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 1u);
  // A group has no fixed unit price.
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.g1), 2890, amount), 1);
  // The award bidder's total is bracketed while the position's supplement is not ordered.
  pos->gp = ZRExtendedNumber(ZRNumber(70));
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17261, amount), 8);
  ZRNuNachtragItem supplement(m_nu.lv);
  supplement.SetStatus(16);
  pos->supplement = &supplement;
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17261, amount), 40);
  supplement.SetStatus(0x10000);
  EXPECT_EQ(m_fields->GetFieldValue(Row(pos), 17261, amount), 8);
  EXPECT_EQ(amount.GetValue(), ZRNumber(70));
  pos->supplement = nullptr;
}

TEST_F(NuFieldInterfaceTest, QuantityWritesCheckTheMarksAndRecalculate) {
  TestNuPos* pos = AddPosition();
  ActionLog log({ACTION_MUST_RECALC});
  struct Case {
    unsigned char qt;
    unsigned id;
    bool orderPhase;
    long mark;
    int checks;
    size_t recalcs;
  };
  // Own quantity type: the full write (mark 7 recalculates); the other
  // type written plainly in its phase; otherwise the general route.
  const Case cases[] = {{0, 2827, false, 0, 1, 0}, {0, 2827, false, 7, 1, 1}, {1, 2827, false, 7, 1, 0},
                        {1, 2827, true, 7, 0, 0},  {1, 2828, false, 0, 1, 0}, {0, 2828, true, 0, 1, 0},
                        {0, 2828, false, 0, 0, 0}};
  for (const Case& c : cases) {
    m_nu.lv->SetMengenTyp(c.qt);
    (m_nu.lv->*&NuPhase::SetNuFlagBits)(1, c.orderPhase);
    pos->mark = c.mark;
    pos->markChecks = 0;
    log.fired.clear();
    EXPECT_EQ(m_fields->SetFieldValue(Row(pos), c.id, ZRNumber(12)), 0);
    EXPECT_EQ(pos->markChecks, c.checks) << int(c.qt) << " " << c.id << " " << c.orderPhase;
    EXPECT_EQ(log.Of(ACTION_MUST_RECALC).size(), c.recalcs) << int(c.qt) << " " << c.id;
  }
}

TEST_F(NuFieldInterfaceTest, ApproachBidderAndUnitRows) {
  TestNuPos* pos = AddPosition();
  StubBieter* first = m_nu.bidders[0][0];
  first->bez = "Bau AG";
  m_unit->SetKurzBez("AE1");
  m_unit->bez = "Rohbau";
  korvel::host::SetResourceString(8318, "<ohne>");
  korvel::host::SetResourceString(14461, "-");
  korvel::host::SetResourceString(12471, "* ");
  korvel::host::SetResourceString(15151, "+ ");

  // Without a bidder the approach answers for its unit alone.
  ZRVergabeAnsatzAdapter unitOnly(m_unit, nullptr, pos);
  const std::pair<unsigned, const char*> unitTexts[] = {{3053, "AE1"}, {4571, "AE1"}, {3055, "Rohbau"},
                                                        {4572, "Rohbau"}};
  for (const auto& [id, text] : unitTexts) {
    ZRString out;
    EXPECT_EQ(m_fields->GetFieldValue(Row(&unitOnly), id, out), 2) << id;
    EXPECT_EQ(out, text) << id;
  }
  ZRFormulaNumber number;
  EXPECT_EQ(m_fields->GetFieldValue(Row(&unitOnly), 2913, number), 1);

  ZRVergabeAnsatzAdapter approach(m_unit, first, pos);
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 2913, number), 2);
  EXPECT_TRUE(number.IsEmpty());
  ZRString out;
  // The designation with the award marker, and the mark in brackets when there is one.
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 3167, out), 2);
  EXPECT_EQ(out, "Bau AG");
  m_unit->bidderRoot = first;
  m_unit->awarded = first;
  first->kennzeichen = "B";
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 3167, out), 2);
  EXPECT_EQ(out, "+ Bau AG (B)");
  // No rank: the placeholder; no address: no creditor number.
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 3144, out), 8);
  EXPECT_EQ(out, "-");
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 16630, out), 1);
  EXPECT_EQ(out, "");

  // Bidder rows: an empty mark reads as the placeholder; marks and remarks are written.
  StubBieter* second = m_nu.bidders[0][1];
  EXPECT_EQ(m_fields->GetFieldValue(Row(second), 12670, out), 2);
  EXPECT_EQ(out, "<ohne>");
  EXPECT_EQ(m_fields->SetFieldValue(Row(second), 12670, ZRString("X")), 0);
  EXPECT_EQ(m_fields->SetFieldValue(Row(second), 12671, ZRString("teuer")), 0);
  EXPECT_EQ(second->kennzeichen, "X");
  EXPECT_EQ(second->bemerkung, "teuer");
  second->gp = ZRExtendedNumber(ZRNumber(500));
  EXPECT_EQ(m_fields->GetFieldValue(Row(second), 12668, number), 2);
  EXPECT_EQ(static_cast<ZRNumber>(number), ZRNumber(500));
  // Unit rows.
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_unit), 12678, ZRString("AE9")), 0);
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_unit), 12678, out), 2);
  EXPECT_EQ(out, "AE9");
  // The caption row of the award units.
  EXPECT_EQ(m_fields->GetFieldValue(Row(nullptr, ROWKEY_VERGABEEINHEIT_CAPTION), 2830, out), 2);
  EXPECT_EQ(out, "AE9 Rohbau");
  korvel::host::ClearResourceStrings();
}

TEST_F(NuFieldInterfaceTest, FilterAttributesPerBidder) {
  ZRDataFilter& filter = m_nu.lv->GetZRDataFilter();
  auto ids = [&]() {
    std::vector<unsigned> out;
    for (const auto& a : filter.GetAttributes()) out.push_back(a.id);
    return out;
  };
  auto count = [&](unsigned id) {
    const std::vector<unsigned> all = ids();
    return std::count(all.begin(), all.end(), id);
  };
  // Without an active unit the list ends with the material fields or before them.
  m_unit->active = false;
  for (bool material : {false, true}) {
    ScopedSwitch on("WithMaterialSpecials", material);
    m_fields->UpdateFilter();
    EXPECT_EQ(ids().back(), material ? 19541u : 18005u);
    EXPECT_EQ(count(23231), 0);
  }
  // With one: every named bidder gets its block; the awarded bidder also as 99.
  m_unit->active = true;
  auto* fictitious = new StubBieter;
  fictitious->fiktiv = true;
  fictitious->type = 0;
  fictitious->bez = "Schaetzung";
  m_nu.lv->GetVergabeBieterAggr().Add(fictitious);
  m_unit->others.push_back(fictitious);
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) m_nu.bidders[0][i]->bez = names[i];
  m_unit->awarded = m_nu.bidders[0][2];
  m_fields->UpdateFilter();
  EXPECT_EQ(ids().back(), 23801u);
  for (unsigned id : {77002u, 77099u, 77300u, 75201u, 77702u}) EXPECT_EQ(count(id), 1) << id;
  EXPECT_EQ(filter.FindAttribute(77099)->text2, "C");
  // The fictitious bidder (number 3) has only its totals and differences.
  for (unsigned block : {77900u, 77300u, 77400u, 77500u}) EXPECT_EQ(count(block + 3), 1) << block;
  for (unsigned block : {77700u, 77000u, 77100u, 77200u, 78600u, 78700u, 78500u, 77800u, 75200u})
    EXPECT_EQ(count(block + 3), 0) << block;
  // A bidder without designation gets none.
  m_nu.bidders[0][1]->bez = "";
  m_fields->UpdateFilter();
  EXPECT_EQ(count(77001), 0);
}

TEST_F(NuFieldInterfaceTest, SummaryRowsOfTheRoot) {
  // Captions are the first tab part of the row's resource text.
  korvel::host::SetResourceString(2922, "Nachlass\tNL");
  ZRString text;
  EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 2922), 2830, text), 2);
  EXPECT_EQ(text, "Nachlass");
  korvel::host::ClearResourceStrings();
  // The award value in the discount row is the LV's factor.
  ActionLog log({ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN});
  EXPECT_EQ(m_fields->SetFieldValue(Row(m_nu.root, 2922), 5255, ZRCurrencyNumber(ZRNumber(0.97), "EUR")), 0);
  EXPECT_EQ(m_nu.lv->GetLVGrunddaten()->GetFaktor(), ZRNumber(0.97));
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).size(), 1u);
  // An approach of a position without unit price adds up the bidder's shares.
  TestNuPos* pos = AddPosition();
  StubBieter* first = m_nu.bidders[0][0];
  StubEpAnteilDef wage("Lohn"), material("Material");
  m_unit->defs = {&wage, &material};
  pos->shares[{first, &wage}] = Own(3);
  pos->shares[{first, &material}] = Own(4.5);
  ZRVergabeAnsatzAdapter approach(m_unit, first, pos);
  ZRFormulaCurrencyNumber amount;
  EXPECT_EQ(m_fields->GetFieldValue(Row(&approach), 2913, amount), 8);
  EXPECT_EQ(amount.GetValue(), ZRNumber(7.5));
}

// The unit's commissioned supplement sum carries its own currency code: the
// root's supplement row converts by it (1 USD = 0.5 EUR, contract currency USD).
TEST_F(NuFieldInterfaceTest, SupplementSumRowOfTheRootConvertsByTheSumsCurrency) {
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  theCurrencyConversionManager.Reset();
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5));
  theCurrencyConversionManager.SetBOKeyVTW("USD");
  m_unit->bidderRoot = m_nu.bidders[0][0];
  struct Case {
    const char* code;
    double sum;
  };
  for (const Case& c : {Case{"USD", 1000}, Case{"EUR", 500}}) {
    m_unit->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(c.sum), c.code));
    ZRFormulaCurrencyNumber amount;
    EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 16084), 17261, amount), 8) << c.code;
    EXPECT_EQ(amount.GetValue(), ZRNumber(500)) << c.code;
    EXPECT_EQ(amount.GetCurrency(), "EUR");
    EXPECT_EQ(m_fields->GetFieldValue(Row(m_nu.root, 16084), 21525, amount), 8) << c.code;
    EXPECT_EQ(amount.GetValue(), ZRNumber(1000)) << c.code;
    EXPECT_EQ(amount.GetCurrency(), "USD");
  }
  theCurrencyConversionManager.Reset();
  if (!kaw.IsEmpty()) theCurrencyConversionManager.SetBOKeyKAW(kaw);
}

TEST_F(NuFieldInterfaceTest, DiscountRowOfTheRootReadsAndWritesTheAwardFactor) {
  auto root = std::make_unique<TestNuRoot>();
  root->SetLv(m_nu.lv);
  ZRExtendedNumber invoice(ZRNumber(1000));
  invoice.SetStatus(8);
  root->invoice = invoice;
  root->factor = ZRNumber(1.05);
  // The invoice value in the discount row is the part the factor adds, in
  // the row below the whole.
  ZRFormulaNumber number;
  EXPECT_EQ(m_fields->GetFieldValue(Row(root.get(), 2922), 16906, number), 8);
  EXPECT_NEAR(static_cast<ZRNumber>(number).ToDouble(), 50.0, 1e-9);
  EXPECT_EQ(m_fields->GetFieldValue(Row(root.get(), 2923), 16906, number), 8);
  EXPECT_NEAR(static_cast<ZRNumber>(number).ToDouble(), 1050.0, 1e-9);
  root->invoice = ZRExtendedNumber();
  EXPECT_EQ(m_fields->GetFieldValue(Row(root.get(), 2922), 16906, number), 1);

  // A total entered in the discount row becomes the factor that gives it.
  StubBieter* first = m_nu.bidders[0][0];
  root->ep = Own(200);
  ActionLog log({ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN});
  EXPECT_EQ(m_fields->SetFieldValue(Row(root.get(), 2922), 77300, ZRCurrencyNumber(ZRNumber(10), "EUR")), 0);
  ASSERT_EQ(root->written.count(first), 1u);
  EXPECT_NEAR(static_cast<ZRNumber>(root->written[first]).ToDouble(), 1.05, 1e-12);
  ASSERT_FALSE(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN).empty());
  EXPECT_EQ(log.Of(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN)[0].data, root.get());
  EXPECT_EQ(m_unit->recalcs, 1);
  // Without a unit price at the root there is no factor to give.
  root->written.clear();
  root->ep = ZRExtendedCurrencyNumber();
  EXPECT_EQ(m_fields->SetFieldValue(Row(root.get(), 2922), 77300, ZRCurrencyNumber(ZRNumber(10), "EUR")), 0);
  EXPECT_TRUE(root->written.empty());
}

TEST_F(NuFieldInterfaceTest, AddressRowsAnswerAndWriteThroughTheAddress) {
  auto* address = new ZRBieterAdresse;
  address->SetName("Muster Bau");
  address->SetOrt("Musterstadt");
  m_nu.lv->GetBieterAdressenAggr().Add(address);
  RealAward real = AddRealAward(m_nu, "AE2", 1);
  real.bidders[0]->SetBieterAdr(address);
  ZRString out;
  // The address's own fields: a field of its map, the kind of address, others none.
  EXPECT_EQ(m_fields->GetFieldValue(Row(address), ZRFirmenAdresse::FIELD_ORT, out), 2);
  EXPECT_EQ(out, "Musterstadt");
  EXPECT_EQ(m_fields->GetFieldValue(Row(address), ZRBieterAdresse::kFieldAddressKind, out), 2);
  EXPECT_EQ(m_fields->GetFieldValue(Row(address), 3167, out), 1);

  // A write goes to the address and marks the bidder that uses it.
  real.bidders[0]->SetModified(0);
  EXPECT_EQ(m_fields->SetFieldValue(Row(address), ZRFirmenAdresse::FIELD_ORT, ZRString("Neustadt")), 0);
  EXPECT_EQ(address->GetOrt(), "Neustadt");
  EXPECT_TRUE(real.bidders[0]->IsModified());
  EXPECT_EQ(m_fields->SetFieldValue(Row(address), ZRBieterAdresse::kFieldAddressKind, ZRString("x")), 2);

  // A master-data address is read the same way.
  ZRFirmenAdresse company;
  company.IncrRefCounter();
  company.SetName("Stamm GmbH");
  EXPECT_EQ(m_fields->GetFieldValue(Row(&company), ZRFirmenAdresse::FIELD_NAME, out), 2);
  EXPECT_EQ(out, "Stamm GmbH");

  // An address locked elsewhere keeps its values.
  auto db2 = LockElsewhere(address);
  EXPECT_EQ(m_fields->SetFieldValue(Row(address), ZRFirmenAdresse::FIELD_ORT, ZRString("Altstadt")), 2);
  EXPECT_EQ(address->GetOrt(), "Neustadt");
}

}  // namespace
}  // namespace korvel::test::fields_nu_field_interface_test