// The subcontractor position: its stored prices, the subcontracting marks
// of the position and of each bidder with their texts, lump sums and
// alternatives, hidden and bracketed totals, RE/LE positions, award units
// and the checks.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/NuFixture.h"
#include "common/RoundTrip.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRSColl.h"

namespace subcontract_nu_position_test {

using namespace korvel::test;

// A subcontractor LV with two stub units (the first active) of three real
// bidders each; positions are added below G2.
class NuPosition : public ::testing::Test {
 protected:
  NuPosition() : m_nu(MakeNuLv(m_project, 2, 3)) {
    m_unit = m_nu.units[0];
    m_b1 = m_nu.bidders[0][0];
    m_b2 = m_nu.bidders[0][1];
  }
  // A subcontractor position below G2 (kind character 'A' makes an alternative).
  ZRLVNUPosition* AddPosition(char kind = 'N', ZRLVItem* parent = nullptr) {
    auto* pos = new ZRLVNUPosition;
    m_nu.lv->GetLVItemTree()->AddChild(parent ? parent : m_nu.g2, pos);
    m_nu.lv->GetLeistItemAggr().Add(pos);
    if (kind != 'N') {
      EXPECT_EQ(pos->SetFlag(0, kind), 1);
    }
    return pos;
  }
  // A position of the first unit with the given position-level mark.
  ZRLVNUPosition* Member(int mark = 0, char kind = 'N') {
    ZRLVNUPosition* pos = AddPosition(kind);
    EXPECT_EQ(pos->AddToVergabeEinheit(m_unit), 1);
    if (mark) {
      EXPECT_EQ(pos->CreateNuPosExt()->SetNuKennzeichen(mark), 1);
    }
    return pos;
  }
  ZRVergabeAnsatz* Approach(ZRLVNUPosition* pos, ZRVergabeBieter* b) {
    ZRVergabeAnsatz* approach = nullptr;
    EXPECT_EQ(pos->CreateVergabeAnsatz(m_unit, b, approach), 1);
    return approach;
  }

  LvProject m_project;
  NuLv m_nu;
  StubEinheit* m_unit = nullptr;
  StubBieter* m_b1 = nullptr;
  StubBieter* m_b2 = nullptr;
};

TEST_F(NuPosition, StoredPricesMarkOnlyChangesAndDeriveTheGdV) {
  ZRLVNUPosition* pos = AddPosition();
  const ZRCurrencyNumber eur100(ZRNumber(100), "EUR");
  pos->SetNuGdVEPAG(eur100);
  pos->SetNuGdVFaktor(ZRNumber(1.2), 0);
  EXPECT_NEAR(pos->GetNuGdV().GetValue().GetRawValue(), 120, 1e-9);
  EXPECT_EQ(pos->GetNuGdV().GetCurrency(), "EUR");
  // A GdV set by hand empties the factor; with keepFactor 1 it stays.
  pos->SetNuGdV(ZRCurrencyNumber(ZRNumber(130), "EUR"), 1);
  EXPECT_EQ(pos->GetNuGdVFaktor(), ZRNumber(1.2));
  pos->SetNuGdV(ZRCurrencyNumber(ZRNumber(140), "EUR"), 0);
  EXPECT_TRUE(pos->GetNuGdVFaktor().IsEmpty());
  // An empty base price empties the factor; a factor without base price is not taken.
  pos->SetNuGdVFaktor(ZRNumber(2), 1);
  EXPECT_EQ(pos->GetNuGdVFaktor(), ZRNumber(2));
  EXPECT_NEAR(pos->GetNuGdV().GetValue().GetRawValue(), 140, 1e-9);
  pos->SetNuGdVEPAG(ZRCurrencyNumber());
  EXPECT_TRUE(pos->GetNuGdVFaktor().IsEmpty());
  pos->SetNuGdVFaktor(ZRNumber(3), 0);
  EXPECT_TRUE(pos->GetNuGdVFaktor().IsEmpty());

  pos->SetNuVergabe(ZRCurrencyNumber(ZRNumber(95), "EUR"));
  EXPECT_EQ(pos->GetNuVergabe().GetStatus(), 2);
  pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(12), "EUR"));
  // The same values again leave the position unmarked; another code marks it.
  pos->SetModified(0);
  pos->SetNuVergabe(ZRCurrencyNumber(ZRNumber(95), "EUR"));
  pos->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(12), "EUR"));
  pos->SetNuGdV(ZRCurrencyNumber(ZRNumber(140), "EUR"), 0);
  pos->SetNuGdVEPAG(ZRCurrencyNumber());
  EXPECT_FALSE(pos->IsModified());
  pos->SetNuVergabe(ZRCurrencyNumber(ZRNumber(95), "CHF"));
  EXPECT_TRUE(pos->IsModified());

  // Assignment takes the stored prices but neither extension nor approaches;
  // a copy starts with none of them.
  pos->CreateNuPosExt()->SetNuKennzeichen(2);
  ASSERT_EQ(pos->AddToVergabeEinheit(m_unit), 1);
  ZRLVNUPosition assigned;
  assigned = *pos;
  EXPECT_EQ(assigned.GetNuVergabe().GetValue(), ZRNumber(95));
  EXPECT_EQ(assigned.GetNuEigenKalkulation().GetValue(), ZRNumber(12));
  EXPECT_EQ(assigned.GetNuPosExt(), nullptr);
  EXPECT_EQ(assigned.GetVergabeAnsatz(), nullptr);
  std::unique_ptr<ZRModelObject> dup(pos->Dup());
  auto* copy = dynamic_cast<ZRLVNUPosition*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->GetNuVergabe().GetValue().IsEmpty());
  EXPECT_EQ(copy->GetNuPosExt(), nullptr);
  EXPECT_EQ(copy->GetVergabeAnsatz(), nullptr);
  // A null extension is refused.
  ZRLVNuPosItemExt* ext = pos->GetNuPosExt();
  pos->SetNuPosExt(nullptr);
  EXPECT_EQ(pos->GetNuPosExt(), ext);
}

TEST_F(NuPosition, ValidMarksOfPositionAndBidders) {
  struct Case {
    int positionMark;
    bool withUnit;
    int code;
    int valid;
  };
  const Case cases[] = {
      {2, true, 2, 1}, {2, true, 3, 1}, {2, true, 4, 0}, {2, true, 6, 0}, {2, true, 0, 1},
      {4, true, 6, 0}, {4, true, 3, 1}, {7, true, 6, 0}, {0, true, 6, 1}, {0, true, 1, 0},
      {0, true, 5, 0}, {0, false, 3, 0}, {0, false, 6, 0}, {0, false, 5, 0}, {0, false, 4, 1},
      {0, false, 8, 1}, {0, false, 9, 0},
  };
  for (const Case& c : cases) {
    ZRLVNUPosition* pos = Member(c.positionMark);
    EXPECT_EQ(pos->IsValidNuKennzeichen(c.code, c.withUnit ? m_unit : nullptr, m_b1), c.valid)
        << "position mark " << c.positionMark << ", unit " << c.withUnit << ", code " << c.code;
  }
  // 4 is refused while the position is lump-summed for a bidder of the active unit.
  ZRLVNUPosition* lumpSum = Member(4);
  ZRLVNUPosition* pos = Member();
  ASSERT_EQ(pos->SetPauschalPos(lumpSum, m_unit, m_b2), 1);
  EXPECT_EQ(pos->IsPauschaliert(m_unit, nullptr), m_b2);
  EXPECT_EQ(pos->IsValidNuKennzeichen(4, nullptr, nullptr), 0);
}

TEST_F(NuPosition, AnAlternativeTakesMarkFiveOnlyWhenNoNeighbourHasIt) {
  ZRLVNUPosition* normal = Member();
  ZRLVNUPosition* a1 = Member(0, 'A');
  ZRLVNUPosition* a2 = Member(0, 'A');
  ZRLVNUPosition* other = Member();
  ZRLVNUPosition* a3 = Member(0, 'A');
  EXPECT_EQ(normal->IsValidNuKennzeichen(5, nullptr, nullptr), 0);
  EXPECT_EQ(a1->IsValidNuKennzeichen(2, nullptr, nullptr), 0);
  EXPECT_EQ(a2->IsValidNuKennzeichen(5, nullptr, nullptr), 1);
  ASSERT_EQ(a1->SetNuKennzeichen(5, nullptr, nullptr), 1);
  EXPECT_EQ(a2->IsValidNuKennzeichen(5, nullptr, nullptr), 0);
  // The walk stops at the first position that is no alternative.
  EXPECT_EQ(a3->IsValidNuKennzeichen(5, nullptr, nullptr), 1);
  (void)other;

  // Siblings: the first alternative after a position, all of them, and the normal one before.
  EXPECT_EQ(normal->GetFirstAlternativPosition(nullptr), a1);
  ZRPtrArray<ZRLVNUPosition*> alternatives;
  EXPECT_EQ(normal->GetAllAlternativPositions(alternatives, nullptr), 2);
  EXPECT_EQ(a2->GetNormalPositionForAlternativPosition(nullptr), normal);
  EXPECT_EQ(a3->GetNormalPositionForAlternativPosition(nullptr), other);
  EXPECT_EQ(a3->GetFirstAlternativPosition(nullptr), nullptr);

  // Hidden totals: the normal position followed by the active alternative,
  // and every alternative that is not the active one.
  EXPECT_TRUE(normal->MustHideGP(nullptr, nullptr, 0));
  EXPECT_FALSE(a1->MustHideGP(nullptr, nullptr, 0));
  EXPECT_TRUE(a2->MustHideGP(nullptr, nullptr, 0));
  EXPECT_FALSE(other->MustHideGP(nullptr, nullptr, 0));
  // Bracketed likewise for the active unit (a computed bidder reads the position's mark).
  ZRVergabeBieter* award = m_unit->bidderRoot;
  EXPECT_TRUE(normal->MustBracketGP(0, award));
  EXPECT_TRUE(a2->MustBracketGP(0, award));
  EXPECT_FALSE(a1->MustBracketGP(0, award));
  EXPECT_FALSE(other->MustBracketGP(0, award));
  // A contingency position without total is bracketed.
  ASSERT_EQ(other->SetFlag(1, 'E'), 1);
  EXPECT_TRUE(other->MustBracketGP(0, award));
}

TEST_F(NuPosition, BidderMarksFromTheApproach) {
  ZRLVNUPosition* bare = AddPosition();
  EXPECT_EQ(bare->GetNuKennzeichen(nullptr, nullptr, nullptr), 0);
  ZRLVNUPosition* pos = Member();
  // Without approach: a real bidder's offer is incomplete, a computed bidder has none.
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_b1, nullptr), 6);
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_unit->bidderRoot, nullptr), 0);
  ASSERT_EQ(pos->SetNuKennzeichen(3, m_unit, m_b1), 1);
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_b1, nullptr), 3);
  EXPECT_TRUE(pos->MustHideGP(m_unit, m_b1, 0));
  EXPECT_EQ(pos->SetNuKennzeichen(1, m_unit, m_b1), 0);  // no bidder mark
  EXPECT_EQ(pos->SetNuKennzeichen(2, m_unit, m_unit->bidderRoot), 0);

  // Lump-summed for a bidder: mark 1, the total hidden without alignment
  // reference; mark 0 removes the lump-sum assignment.
  ZRLVNUPosition* lumpSum = Member(4);
  ASSERT_EQ(pos->SetPauschalPos(lumpSum, m_unit, m_b2), 1);
  EXPECT_EQ(pos->GetPauschalPos(m_unit, m_b2), lumpSum);
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_b2, nullptr), 1);
  EXPECT_TRUE(pos->MustHideGP(m_unit, m_b2, 0));
  EXPECT_TRUE(pos->IsBieterNOTNaN(m_unit, m_b2));
  ZRPtrArray<ZRLVNUPosition*> apportioned;
  EXPECT_EQ(lumpSum->GetAllPauschalPos(apportioned, m_unit, m_b2), 1);
  EXPECT_TRUE(lumpSum->HasPauschaliertePositions(m_unit, m_b2));
  EXPECT_FALSE(lumpSum->HasPauschaliertePositions(m_unit, m_b1));
  EXPECT_EQ(pos->SetNuKennzeichen(0, m_unit, m_b2), 1);
  EXPECT_EQ(pos->GetPauschalPos(m_unit, m_b2), nullptr);

  // On a lump-sum position an incomplete offer reads as lump sum, and is stored so.
  ZRVergabeAnsatz* approach = Approach(lumpSum, m_b1);
  ASSERT_NE(approach, nullptr);
  ASSERT_EQ(approach->GetNuKennzeichen(), 6);
  EXPECT_EQ(lumpSum->GetNuKennzeichen(m_unit, m_b1, nullptr), 4);
  EXPECT_EQ(approach->GetNuKennzeichen(), 4);
  EXPECT_TRUE(lumpSum->IsPauschalPos(m_unit, m_b1));
  EXPECT_TRUE(lumpSum->IsPauschalPos(nullptr, nullptr));
}

TEST_F(NuPosition, PositionMarkChecksTheBiddersAndRecalculatesTheUnits) {
  ZRLVNUPosition* pos = Member();
  const int before = m_unit->recalcs + m_nu.units[1]->recalcs;
  ASSERT_EQ(pos->SetNuKennzeichen(2, nullptr, nullptr), 1);
  EXPECT_EQ(m_unit->recalcs + m_nu.units[1]->recalcs, before + 2);
  // The check set every bidder's incomplete offer (6, not valid with mark 2) to 0.
  for (ZRVergabeBieter* b : m_nu.bidders[0]) EXPECT_EQ(pos->GetNuKennzeichen(m_unit, b, nullptr), 0);
  EXPECT_EQ(pos->CheckBieterNuKennzeichen(1), 0);
  ASSERT_EQ(pos->SetNuKennzeichen(3, m_unit, m_b1), 1);
  EXPECT_EQ(pos->CheckBieterNuKennzeichen(0), 0);

  // A bidder mark that is no longer valid: reported, and repaired up to a lump-summed bidder.
  ZRLVNUPosition* other = Member(2);
  ZRLVNUPosition* lumpSum = Member(4);
  ASSERT_EQ(other->SetPauschalPos(lumpSum, m_unit, m_b2), 1);
  EXPECT_EQ(other->CheckBieterNuKennzeichen(0), 1);
  EXPECT_EQ(other->GetNuKennzeichen(m_unit, m_b1, nullptr), 6);
  EXPECT_EQ(other->CheckBieterNuKennzeichen(1), 1);
  EXPECT_EQ(other->GetNuKennzeichen(m_unit, m_b1, nullptr), 0);
  EXPECT_EQ(other->GetNuKennzeichen(m_unit, m_nu.bidders[0][2], nullptr), 6);

  // A mark that is refused changes nothing; flag 0 resets the position mark first.
  EXPECT_EQ(pos->SetNuKennzeichen(3, nullptr, nullptr), 0);
  EXPECT_EQ(pos->GetNuKennzeichen(nullptr, nullptr, nullptr), 2);
  ASSERT_EQ(pos->SetNuKennzeichen(1, nullptr, nullptr), 1);
  EXPECT_EQ(pos->GetFlag(8), 'X');
  EXPECT_EQ(pos->SetFlag(0, 'N'), 1);
  EXPECT_EQ(pos->GetNuKennzeichen(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pos->GetFlag(8), ' ');
  EXPECT_EQ(pos->SetNuKennzeichen(ZRString("pausch."), nullptr, nullptr), 1);
  EXPECT_EQ(pos->GetNuKennzeichen(nullptr, nullptr, nullptr), 4);
}

TEST_F(NuPosition, RepairOfAPlainPositionChecksEveryIncompleteOffer) {
  m_unit->defaultRef = m_b2;
  ZRLVNUPosition* pos = Member();
  ZRVergabeAnsatz* approach = Approach(pos, m_b1);
  ASSERT_EQ(approach->SetNuKennzeichen(0), 1);
  // No price and no alignment: an incomplete offer aligned to the unit's default reference.
  pos->CheckBieterNuKennzeichen(1);
  EXPECT_EQ(approach->GetNuKennzeichen(), 6);
  EXPECT_EQ(approach->GetNuEPAngleichungRef(), m_b2);
  // Its price is now taken from the reference: it reads as apportioned.
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_b1, nullptr), 1);
  // A price and a quantity complete it and drop the reference.
  approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(10), "EUR"), nullptr);
  pos->SetLVMenge(ZRFormulaNumber(ZRNumber(5)), 1);
  pos->CheckBieterNuKennzeichen(1);
  EXPECT_EQ(pos->GetNuKennzeichen(m_unit, m_b1, nullptr), 0);
  EXPECT_EQ(approach->GetNuEPAngleichungRef(), nullptr);
}

TEST_F(NuPosition, MarkTextsAndTheirIndex) {
  EXPECT_EQ(ZRLVNUPosition::StringToKennzeichen("pausch."), 4);
  EXPECT_EQ(ZRLVNUPosition::StringToKennzeichen("Pausch."), 0);
  EXPECT_EQ(ZRLVNUPosition::StringToKennzeichen("unbekannt"), 0);

  ZRLVNUPosition* pos = Member(4);
  ZRSColl<ZRString> texts;
  EXPECT_EQ(pos->GetNuKennzeichenStringArr(&texts, nullptr, nullptr), 6);
  const std::vector<ZRString> expected = {" ", "fr. Mng.", "S.V.", "pausch.", "Zus.k.", "ergänzt"};
  for (int i = 0; i < texts.GetSize(); ++i) EXPECT_EQ(texts.GetAt(i), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(pos->GetNuKennzeichenIndex(nullptr, nullptr), 3);
  ZRString text;
  EXPECT_EQ(pos->GetNuKennzeichenString(text, -1, nullptr, nullptr), 1);
  EXPECT_EQ(text, "pausch.");
  text = "kept";
  EXPECT_EQ(pos->GetNuKennzeichenString(text, 6, nullptr, nullptr), 0);
  EXPECT_EQ(text, "kept");
  EXPECT_ANY_THROW(pos->GetNuKennzeichenString(text, -2, nullptr, nullptr));

  // An apportioned price lists mark 0 and the apportioning text only.
  korvel::host::SetResourceString(21870, "umgelegt");
  ZRLVNUPosition* member = Member();
  ZRVergabeAnsatz* approach = Approach(member, m_b1);
  ASSERT_NE(approach, nullptr);
  approach->SetNuKennzeichen(2);
  approach->SetNuEPAngleichungRef(m_b2);
  ASSERT_EQ(member->IsEPUmgelegt(m_unit, m_b1), 1);
  ZRSColl<ZRString> apportioned;
  EXPECT_EQ(member->GetNuKennzeichenStringArr(&apportioned, m_unit, m_b1), 2);
  EXPECT_EQ(apportioned.GetAt(0), " ");
  EXPECT_EQ(apportioned.GetAt(1), "umgelegt");

  // A loaded resource text replaces the short text by its first 15 characters.
  korvel::host::SetResourceString(14457, "Selbstvornahme durch AG");
  ZRSColl<ZRString> localised;
  pos->GetNuKennzeichenStringArr(&localised, nullptr, nullptr);
  EXPECT_EQ(localised.GetAt(2), "Selbstvornahme ");
  EXPECT_EQ(ZRLVNUPosition::StringToKennzeichen("Selbstvornahme "), 2);
  // (The table is process-wide: the initial text is put back.)
  korvel::host::SetResourceString(14457, "S.V.");
  pos->GetNuKennzeichenStringArr(&localised, nullptr, nullptr);
  korvel::host::SetResourceString(14457, "");
  korvel::host::SetResourceString(21870, "");
  EXPECT_EQ(ZRLVNUPosition::StringToKennzeichen("S.V."), 2);
}

TEST_F(NuPosition, ReLePositionsAndReporting) {
  ZRLVNUPosition* pos = Member();
  EXPECT_FALSE(pos->SetReLePos(true));
  EXPECT_TRUE(pos->IsReLePos());
  // The argument is not used: the bit is never reset.
  EXPECT_TRUE(pos->SetReLePos(false));
  EXPECT_TRUE(pos->IsReLePos());
  EXPECT_FALSE(pos->SetReLeAgNtPos(true));
  EXPECT_TRUE(pos->IstReLeAgNtPos());
  EXPECT_TRUE(pos->SetReLeAgNtPos(false));
  EXPECT_FALSE(pos->IstReLeAgNtPos());
  EXPECT_FALSE(pos->HatBeauftragtenNT());
  // A commissioned supplement of an RE/LE position.
  ZRNuNachtragItem supplement;
  supplement.SetStatus(0x10000);
  pos->SetNachtragItem(&supplement);
  EXPECT_TRUE(pos->HatBeauftragtenNT());
  supplement.SetStatus(16);
  EXPECT_FALSE(pos->HatBeauftragtenNT());
  pos->SetNachtragItem(nullptr);

  // The kind code: a leading "A" reads "N", then "_R" for an RE/LE position, else "_N".
  ZRLVNUPosition* alternative = AddPosition('A');
  const ZRString code = alternative->GetPosArtsAsString();
  ASSERT_GE(code.GetLength(), 3);
  EXPECT_EQ(code[0], 'N');
  EXPECT_EQ(code.Right(2), "_N");
  EXPECT_EQ(pos->GetPosArtsAsString().Right(2), "_R");

  ZRLVNUPosition alone;
  EXPECT_EQ(alone.IsLEmeldepflichtig(0, 1), 1);
  EXPECT_EQ(alone.IsREmeldepflichtig(0, 1), 1);
  // In the LV: reported unless bracketed (an alternative that is not the
  // active one) for the award bidder of the active unit.
  ZRLVNUPosition* normal = Member();
  EXPECT_EQ(normal->IsLEmeldepflichtig(0, 1), 1);
  EXPECT_EQ(normal->IsREmeldepflichtig(0, 1), 1);
  ZRLVNUPosition* inactive = Member(0, 'A');
  EXPECT_EQ(inactive->IsLEmeldepflichtig(0, 1), 0);
  // Outside the 0x800 price total (a contingency position counts only in 0x4): not reported.
  {
    LvProject project;
    NuLv bare = MakeNuLv(project, 0, 0);
    auto* p = new ZRLVNUPosition;
    bare.lv->GetLVItemTree()->AddChild(bare.g2, p);
    bare.lv->GetLeistItemAggr().Add(p);
    EXPECT_EQ(p->IsLEmeldepflichtig(0, 1), 1);
    ASSERT_EQ(p->SetFlag(1, 'E'), 1);
    EXPECT_EQ(p->IsLEmeldepflichtig(0, 1), 0);
  }

  EXPECT_TRUE(pos->HasAndMayEditNuReLePos(m_unit));
  EXPECT_FALSE(pos->HasAndMayEditNuReLePos(m_nu.units[1]));
  ASSERT_EQ(pos->AddToVergabeEinheit(m_nu.units[1]), 1);
  m_unit->awarded = m_b1;
  m_unit->partlyAwarded = m_b1;
  EXPECT_FALSE(pos->HasAndMayEditNuReLePos(m_unit));
  EXPECT_TRUE(pos->HasAndMayEditNuReLePos(m_nu.units[1]));
}

TEST_F(NuPosition, AnAwardedPositionKeepsItsKindInAMultiEdit) {
  ZRLVNUPosition* pos = Member();
  ZRSColl<ZRString> kinds;
  pos->GetPositionsArt1Strings(kinds, 1);
  int alternative = -1;
  for (int i = 0; i < kinds.GetSize(); ++i)
    if (kinds.GetAt(i) == "A") alternative = i;
  ASSERT_GE(alternative, 0);
  m_unit->partlyAwarded = m_b1;
  pos->SetMFPositionsArt1(static_cast<short>(alternative));
  EXPECT_FALSE(pos->IsAlternativ());
  m_unit->partlyAwarded = nullptr;
  pos->SetMFPositionsArt1(static_cast<short>(alternative));
  EXPECT_TRUE(pos->IsAlternativ());
}

TEST_F(NuPosition, MembershipInAwardUnits) {
  ZRLVNUPosition* pos = AddPosition();
  StubEinheit* second = m_nu.units[1];
  ZRVergabeAnsatz* approach = nullptr;
  EXPECT_EQ(pos->CreateVergabeAnsatz(m_unit, m_b1, approach), 0);
  EXPECT_EQ(pos->AddToVergabeEinheit(second), 1);
  EXPECT_EQ(pos->AddToVergabeEinheit(second), 0);
  EXPECT_EQ(pos->AddToVergabeEinheit(m_unit), 1);
  ZRPtrArray<ZRVergabeEinheit*> units;
  ASSERT_EQ(pos->GetNUVergabeEinheitenProItem(units), 2);
  EXPECT_EQ(units.GetAt(0), m_unit);  // the active one first
  EXPECT_EQ(units.GetAt(1), second);

  // A foreign unit: nothing; its own: the unit node and its approaches go.
  ASSERT_NE(Approach(pos, m_b1), nullptr);
  ZRVergabeEinheit* foreign = new StubEinheit;
  EXPECT_EQ(pos->RemoveFromVergabeEinheit(foreign), 0);
  EXPECT_EQ(pos->GetNUVergabeEinheitenProItem(units), 2);
  delete foreign;
  EXPECT_EQ(pos->RemoveFromVergabeEinheit(m_unit), 1);
  EXPECT_EQ(pos->HasNUVergabeEinheit(m_unit), 0);
  ZRVergabeAnsatz* parent = nullptr;
  EXPECT_EQ(pos->GetVergabeAnsatz(m_unit, m_b1, parent), nullptr);
  EXPECT_EQ(pos->CreateVergabeAnsatz(m_unit, m_b1, approach), 0);
  EXPECT_EQ(pos->RemoveFromVergabeEinheit(m_unit), 0);
}

TEST_F(NuPosition, OriginTextsFromTheFirstLink) {
  korvel::host::SetResourceString(4670, "Position");
  ZRLV* source = m_project.AddAnyLV(LvKind::Plain, "Quelle");
  auto* srcPos = new ZRLVPosition;
  srcPos->SetOrdnungsZahl("01.0010");
  source->GetLeistItemAggr().Add(srcPos);
  auto* costType = new ZRKostenart;
  costType->SetKey("LOHN");
  costType->IncrRefCounter();
  ZRLVNUPosition* pos = AddPosition();
  EXPECT_EQ(pos->GetHerkunftSpezString(19909), "");
  auto* link = new ZRLVNuPosItemZuordnung;
  pos->CreateNuPosExt()->AddZuordnung(link);
  link->SetSourceLv(source);
  link->SetSourceItem(srcPos);
  EXPECT_EQ(pos->GetHerkunftSpezString(19904), "Position");
  EXPECT_EQ(pos->GetHerkunftSpezString(19906), "Quelle");
  EXPECT_EQ(pos->GetHerkunftSpezString(19909), "01.0010");
  EXPECT_EQ(pos->GetHerkunftSpezString(19907), "");
  EXPECT_EQ(pos->GetHerkunftSpezString(19903), "");
  // Without source item the cost type names the origin.
  auto* other = new ZRLVNuPosItemZuordnung;
  ZRLVNUPosition* second = AddPosition();
  second->CreateNuPosExt()->AddZuordnung(other);
  other->SetSourceKostenart(costType);
  EXPECT_EQ(second->GetHerkunftSpezString(19909), "LOHN");
  other->SetSourceKostenart(nullptr);
  costType->Delete();
  korvel::host::SetResourceString(4670, "");
}

TEST_F(NuPosition, ChecksOfABidder) {
  ZRLVNUPosition* pos = Member(1);
  const bool all[5] = {true, true, true, true, true};
  bool out[5] = {};
  EXPECT_FALSE(pos->CheckPos(4, all, out, 1, 0, m_unit, m_b1));
  ASSERT_TRUE(pos->CheckPos(5, all, out, 1, 0, m_unit, m_b1));
  // No price, no total, no share definition, mark 6, no bidder quantity.
  EXPECT_TRUE(out[0]);
  EXPECT_TRUE(out[1]);
  EXPECT_FALSE(out[2]);
  EXPECT_TRUE(out[3]);
  EXPECT_TRUE(out[4]);
  const bool none[5] = {};
  ZRPtrArray<ZRVergabeBieter*> bidders;
  bidders.Add(m_b1);
  bool any = true;
  EXPECT_TRUE(pos->CheckPos(5, none, any, 1, 0, m_unit, bidders));
  EXPECT_FALSE(any);
  EXPECT_TRUE(pos->CheckPos(5, all, any, 1, 0, m_unit, bidders));
  EXPECT_TRUE(any);
  EXPECT_FALSE(pos->CheckPos(3, all, any, 1, 0, m_unit, bidders));
  EXPECT_TRUE(any);
}

// A quantity the user enters on a subcontractor position is the position's
// own, whatever its links could give: it reads back for every quantity type,
// the bidder totals take it, and a save and reopen writes and reads the same
// row.
TEST_F(NuPosition, EnteredQuantitiesReadBackPriceTheBiddersAndSurviveAReopen) {
  ZRLVNUPosition* pos = Member();
  const struct {
    unsigned char qt;
    double value;
  } entered[] = {{0, 12.5}, {1, 7}, {2, 2.5}, {3, 3.5}, {4, 4.5}, {5, 5.5}, {6, 6.5}};
  for (const auto& e : entered) pos->SetMenge(e.qt, ZRFormulaNumber(ZRNumber(e.value)), 0);
  for (const auto& e : entered) EXPECT_EQ(ZRNumber(pos->GetMenge(e.qt)), ZRNumber(e.value)) << int(e.qt);
  pos->SetNuEP(ZRCurrencyNumber(ZRNumber(10), "EUR"), m_unit, m_b1);
  pos->CalcNuLVItem(nullptr, 0);
  pos->CalcNuLVItem(nullptr, 1);
  EXPECT_NEAR(ZRNumber(pos->GetNuGP(1, 0, m_unit, m_b1)).GetRawValue(), 125, 1e-9);
  EXPECT_NEAR(ZRNumber(pos->GetNuGP(1, 1, m_unit, m_b1)).GetRawValue(), 70, 1e-9);

  ASSERT_EQ(m_project.GetDatabase()->Save(m_nu.lv), 1);
  const auto written = CaptureColumns(pos);
  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  auto* again = dynamic_cast<ZRLVNUPosition*>(db->LoadObject(pos->GetObjId()));
  ASSERT_NE(again, nullptr);
  for (const auto& e : entered) EXPECT_EQ(ZRNumber(again->GetMenge(e.qt)), ZRNumber(e.value)) << int(e.qt);
  const auto read = CaptureColumns(again);
  ASSERT_EQ(read.size(), written.size());
  for (const auto& [column, value] : written) {
    const auto found = read.find(column);
    ASSERT_NE(found, read.end()) << column;
    EXPECT_EQ(found->second, value) << column << ": " << found->second.Describe() << " read, " << value.Describe()
                                    << " written";
  }
}

}  // namespace subcontract_nu_position_test
