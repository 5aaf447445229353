// Base-data records: their row, the setters that change only on a change,
// copies, and the formulas over lower-numbered records.

#include <gtest/gtest.h>

#include "common/CostFixture.h"
#include "common/RoundTrip.h"
#include "platform/ZRDatabase.h"

namespace costestimate_basisdaten_test {

using namespace korvel::test;

namespace {

class Basisdaten : public CostFixture {};

TEST_F(Basisdaten, NumberIsWholeAndSettersMarkOnlyChanges) {
  ZRLVBasisdatenIpd r;
  EXPECT_DOUBLE_EQ(r.GetOz().GetRawValue(), 0);
  r.SetOz(ZRNumber(3.7));
  EXPECT_DOUBLE_EQ(r.GetOz().GetRawValue(), 3);
  // Clears the flag so that only the setters below can raise it again.
  r.SetModified(0);
  // 3.2 is cut to 3, the number already held, so this counts as no change; the empty values that
  // follow equal what a new record holds.
  r.SetOz(ZRNumber(3.2));
  r.SetBemerkung("");
  r.SetBeschreibung("");
  r.SetMenge(ZRNumber());
  EXPECT_FALSE(r.IsModified());
  EXPECT_FALSE(r.HasBemerkungText());
  r.SetBemerkung("x");
  EXPECT_TRUE(r.IsModified());
}

// The formula >2+>4 in record 5 adds the quantities of records 2 and 4, which come to 17 here.
TEST_F(Basisdaten, FormulasReachOnlyLowerRecordsOfAPosition) {
  ZRFormulaNumber f;
  f.SetFormulaText(">2+>4");
  ZRLVBasisdatenIpd* five = Record(m_pos, 5, f);
  five->RecalcMenge();
  EXPECT_DOUBLE_EQ(ZRNumber(five->GetMenge()).GetRawValue(), 17);
  // A reference to the record's own number or to a higher one gives an empty quantity, which rules
  // out circular formulas.
  for (const char* text : {">5", ">7"}) {
    ZRFormulaNumber g;
    g.SetFormulaText(text);
    five->SetMenge(g);
    five->RecalcMenge();
    EXPECT_TRUE(ZRNumber(five->GetMenge()).IsEmpty()) << text;
  }
  // Under an item that is no position nothing resolves.
  ZRLVBasisdatenIpd loose;
  // Same number and formula as record 5, so only the kind of the parent item can make the
  // difference.
  loose.SetOz(ZRNumber(5));
  loose.SetPosRef(m_group);
  loose.SetMenge(f);
  loose.RecalcMenge();
  EXPECT_TRUE(ZRNumber(loose.GetMenge()).IsEmpty());
  // Unties the local record from the group before it is destroyed at the end of the test.
  loose.SetPosRef(nullptr);
  // A copy has no position.
  std::unique_ptr<ZRLVBasisdatenIpd> copy(static_cast<ZRLVBasisdatenIpd*>(five->Dup()));
  EXPECT_EQ(copy->GetPosRef(), nullptr);
  EXPECT_DOUBLE_EQ(copy->GetOz().GetRawValue(), 5);
}

TEST_F(Basisdaten, EveryColumnSurvivesASaveAndReopen) {
  ZRLVBasisdatenIpd* r = m_records[0];
  r->SetBeschreibung("Beton");
  // The value and the formula agree, 10+2 being 12, and the comparison after loading covers the
  // formula number as a whole.
  ZRFormulaNumber q(ZRNumber(12));
  q.SetFormulaText("10+2");
  r->SetMenge(q);
  r->SetWaehrung(m_chf);
  r->SetKennzeichen("K");
  r->SetEinheit(m_m2);
  r->SetHerkunft("Werk");
  r->SetBasis(m_fob);
  r->SetBemerkung("lang");
  r->SetDatum(ZRDate(2024, 5, 2));
  r->SetIndex(ZRNumber(3));
  r->SetAnzahlGeraete(ZRNumber(2));
  ZRDatabase* db = m_project.GetDatabase();
  // The LV is saved along with the record because the record's position must also be found through
  // the second connection.
  db->Save(m_lv);
  db->Save(r);
  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVBasisdatenIpd*>(db2->LoadObject(r->GetObjId()));
  // Stops the test here when loading fails, since the lines below follow the pointer.
  ASSERT_NE(back, nullptr);
  EXPECT_DOUBLE_EQ(back->GetOz().GetRawValue(), 2);
  EXPECT_EQ(back->GetBeschreibung(), "Beton");
  EXPECT_TRUE(back->GetMenge() == q);
  EXPECT_EQ(back->GetWaehrungStr(), "CHF");
  EXPECT_EQ(back->GetKennzeichen(), "K");
  EXPECT_EQ(back->GetEinheitStr(), "m2");
  EXPECT_EQ(back->GetHerkunft(), "Werk");
  EXPECT_EQ(back->GetBasisStr(), "FOB");
  EXPECT_EQ(back->GetBemerkung(), "lang");
  EXPECT_TRUE(back->GetDatum() == ZRDate(2024, 5, 2));
  EXPECT_DOUBLE_EQ(back->GetIndex().GetRawValue(), 3);
  EXPECT_DOUBLE_EQ(back->GetAnzahlGeraete().GetRawValue(), 2);
  ASSERT_NE(back->GetPosRef(), nullptr);
  EXPECT_EQ(back->GetPosRef()->GetOrdnungsZahl(), "01.10");
}

TEST_F(Basisdaten, TheRowComesBackColumnByColumn) {
  ZRLVBasisdatenIpd* r = m_records[0];
  // RoundTrip leaves reference columns as the object holds them, so they are filled first;
  // otherwise they would only be compared while empty.
  r->SetWaehrung(m_chf);
  r->SetEinheit(m_m2);
  r->SetBasis(m_fob);
  m_project.GetDatabase()->Save(m_lv);
  m_project.GetDatabase()->Save(r);
  RoundTripOptions options;
  // The number is a whole number; the quantity is value, tab, formula.
  options.use["OZ"] = RtValue::OfReal(6);
  // The value matches its formula, 2+0.5 being 2.5, and differs from what the record held.
  options.use["MENGE"] = RtValue::OfText("2.5\t2+0.5");
  // The record is passed as its own owner, so it is saved directly and not through the LV. An
  // empty text means no difference; otherwise the failure message names the first one.
  EXPECT_EQ(RoundTrip(r, r, ReloadById(), options), "");
}

}  // namespace

}  // namespace costestimate_basisdaten_test
