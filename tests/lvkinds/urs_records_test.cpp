// The records of the URS catalogue take-over: the derived texts of a
// catalogue position and the ownership of its lines over copies.

#include <gtest/gtest.h>

#include "lvkinds/URSRecords.h"
#include "platform/Host.h"

namespace lvkinds_urs_records_test {

namespace {

// Only kind, number and maker are set here; a test that needs the codes behind the catalogue info
// sets them on the returned position.
URSPosition Pos(int kind, int number, const char* maker = "") {
  URSPosition p;
  p.SetKatType(kind);
  p.SetPositionsnummer(number);
  p.SetHersteller(maker);
  return p;
}

TEST(URSRecords, DerivedTextsOfACataloguePosition) {
  // The expected "SPCM" and "MTZ" below are these registered strings, so they must be set before
  // the texts are read.
  korvel::host::SetResourceString(19633, "POP/TOV");
  korvel::host::SetResourceString(19634, "SPCM");
  korvel::host::SetResourceString(21245, "MTZ");
  struct Case {
    int kind, number;
    const char* maker;
    const char* numberText;
    const char* classification;
  };
  // The maker is appended to the number for kind 5 but not for kind 1, though both rows pass "AB".
  // The classification of 12345678 is "123" for kind 5 but "012" for kind 1, as if the number were
  // padded to 012345678. Zero and negative numbers give "000", while the number text keeps the
  // sign.
  for (const Case& c : {Case{1, 12345678, "AB", "12345678", "012"}, Case{5, 12345678, "AB", "12345678AB", "123"},
                        Case{4, 0, "", "0", "000"}, Case{1, -25, "", "-25", "000"}}) {
    const URSPosition p = Pos(c.kind, c.number, c.maker);
    EXPECT_EQ(p.GetPositionsnummerStr(), c.numberText) << c.kind << " " << c.number;
    EXPECT_EQ(p.GetKlassifizierung(), c.classification) << c.kind << " " << c.number;
  }
  URSPosition pop = Pos(1, 1);
  pop.SetUnterscheidungsCode(3);
  pop.SetKatCode(12);
  pop.SetKatTeilString("x");
  EXPECT_EQ(pop.GetURSKatalogInfo(), "3 - 12 - x");
  EXPECT_EQ(Pos(4, 1).GetURSKatalogInfo(), "SPCM");
  EXPECT_EQ(Pos(5, 1).GetKatBez(), "MTZ");
  EXPECT_EQ(Pos(2, 1).GetURSKatalogInfo(), "");
  EXPECT_TRUE(pop.IsPOPTOV());
  EXPECT_TRUE(Pos(4, 1).IsSPCM());
  EXPECT_TRUE(Pos(5, 1).IsMTZ724C());
  korvel::host::ClearResourceStrings();
}

TEST(URSRecords, CopiesOwnCopiesOfTheirLines) {
  auto* original = new URSPosition;
  auto* line = new URSKostenansatz;
  line->SetBedarfsnummer("L1");
  original->AddUrsKostenansatz(line);
  URSPosition copy(*original);
  URSPosition assigned;
  // The target already holds a line, so the count of 1 below shows that assignment replaces lines
  // instead of appending them.
  assigned.AddUrsKostenansatz(new URSKostenansatz);
  assigned = *original;
  URSPosition replaced;
  replaced.SetKostenansaetze(*original->GetKostenansaetze());
  // Replacing a position's lines by its own list keeps them.
  replaced.SetKostenansaetze(*replaced.GetKostenansaetze());
  delete original;  // frees its line; the others hold their own
  for (URSPosition* p : {&copy, &assigned, &replaced}) {
    ASSERT_EQ(p->GetNumKostenansaetze(), 1);
    // The copies were made while the original line still existed, so a deep copy must have a
    // different address. Only the pointer value is compared, since the line itself is already
    // freed.
    EXPECT_NE(p->GetKostenansaetze()->GetAt(0), line);
    EXPECT_EQ(p->GetKostenansaetze()->GetAt(0)->GetBedarfsnummer(), "L1");
  }
  copy.RemoveAllKostenansaetze();
  EXPECT_EQ(copy.GetNumKostenansaetze(), 0);

  URSKostenart kind;
  kind.SetBedarfsnummer("K");
  kind.SetPreis(ZRNumber(4));
  const URSKostenart from(&kind);
  EXPECT_EQ(from.GetBedarfsnummer(), "K");
  EXPECT_EQ(from.GetPreis(), ZRNumber(4));
}

}  // namespace

}  // namespace lvkinds_urs_records_test
