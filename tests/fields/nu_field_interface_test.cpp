// The field interface of the subcontractor LV: classification of field ids,
// the dispatch of per-bidder and award fields, the bidder dates, the item
// objects, the award approach for the award bidder, and the refusal of
// writes to locked rows.

#include <gtest/gtest.h>

#include <memory>

#include "award/ZRVergabeAnsatzAdapter.h"
#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "fields/ZRLVNUInterface.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"

namespace korvel::test::fields_nu_field_interface_test {
namespace {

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
      EXPECT_EQ(m_fields->SetFieldValue(Row(object), id, ZRCurrencyNumber(ZRNumber(7), "EUR")), 0) << id;
      // (A number write of an unknown id is the LV field interface's.)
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

}  // namespace
}  // namespace korvel::test::fields_nu_field_interface_test