// Surcharge positions: the siblings a surcharge applies to, the surcharges
// of a position and their factors, the list texts, the percentage, the base
// amount and the supplement sums per claim type.

#include <gtest/gtest.h>

#include "platform/ZRMasterData.h"

#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/ItemFixture.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace positions_surcharge_positions_test {

using namespace korvel::test;

namespace {

// Lays out a flat row of sibling positions and checks what is derived from their order and from
// flag 6. Which surcharge meets which position follows from the sequence of Pos calls, so that
// sequence is the real input of each test: moving one call changes the expected factors, lists and
// texts.
class Surcharges : public ItemFixture {
 protected:
  // A position with flag 6 (' ', 'E', 'Z' or 'A') and, for a surcharge, its percentage.
  ZRLVPosition* Pos(const char* oz, char kind = ' ', double percent = 0, ZRLVItem* parent = nullptr) {
    ZRLVPosition* p = Tree().AddPosition(parent ? parent : Tree().Root(), oz);
    if (kind != ' ') {
      EXPECT_EQ(p->SetFlag(6, kind), 1) << oz;
    }
    // Only surcharges receive a percentage; for ' ' and 'E' the percent argument is ignored.
    if (kind == 'Z' || kind == 'A') p->SetZuschlagsProzentsatz(ZRNumber(percent));
    return p;
  }
  // An empty factor comes back as -1, so that "no surcharge applies" cannot be mistaken for a
  // factor of 0. In the tests below mode 1 yields the Z part, mode 2 the A part and mode 0 both
  // compounded.
  static double Factor(ZRLVPosition* p, long mode, int respectFilter = 0) {
    const ZRNumber f = p->GetZuschlagsGesamtFaktor(mode, respectFilter);
    return f.IsEmpty() ? -1 : f.GetRawValue();
  }
  static std::vector<std::string> Ozs(const ZRPtrArray<ZRLVLeistungsItem*>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i) out.emplace_back(list.GetAt(i)->GetOrdnungsZahl().c_str());
    return out;
  }
  // Tree and condition filter state are switched together, so an item is never in by one and out
  // by the other.
  static void InFilter(ZRLVItem* item, bool in) {
    item->SetTreeFilterState(in ? 2 : 0);
    item->SetConditionFilterState(in ? 1 : 0);
  }
};

TEST_F(Surcharges, ZRunsAddAndARunsApplyToEverythingBeforeThem) {
  ZRLVPosition* unmarked = Pos("01.0010");
  ZRLVPosition* marked = Pos("01.0020", 'E');
  Pos("01.0030", 'Z', 10);
  Pos("01.0040", 'Z', 5);
  Pos("01.0050");
  Pos("01.0060", 'A', 2);
  Pos("01.0070", 'A', 3);

  // Rates inside one run add up: 10 % + 5 % = 0.15 for the Z run, 2 % + 3 % = 0.05 for the A run.
  EXPECT_NEAR(Factor(marked, 1), 0.15, 1e-12);
  EXPECT_NEAR(Factor(marked, 2), 0.05, 1e-12);
  // The Z and A parts multiply: 1.15 x 1.05 - 1 = 0.2075. Adding them would give only 0.20.
  EXPECT_NEAR(Factor(marked, 0), 0.2075, 1e-12);
  EXPECT_NEAR(Factor(unmarked, 0), 0.05, 1e-12);
  // Without 'E' the Z run passes the position by, so the factor is empty and Factor returns -1.
  EXPECT_EQ(Factor(unmarked, 1), -1);

  ZRPtrArray<ZRLVLeistungsItem*> list;
  // Both kinds land in one list in sibling order; the normal position 01.0050 between the runs is
  // left out.
  EXPECT_EQ(marked->GetZuschlagsPos(list, 0, false, nullptr, 0), 4);
  EXPECT_EQ(Ozs(list), (std::vector<std::string>{"01.0030", "01.0040", "01.0060", "01.0070"}));
  EXPECT_EQ(marked->GetZuschlagsPos()->GetOrdnungsZahl(), "01.0030");
}

TEST_F(Surcharges, ASecondARunCompoundsOnTheFirst) {
  ZRLVPosition* p = Pos("01", 'E');
  Pos("02", 'A', 10);
  // This normal position splits the two A surcharges into separate runs. Without it they would
  // form one run and add up to 0.2 instead of compounding.
  Pos("03");
  Pos("04", 'A', 10);
  // 0.1, then (1 + 0.1) x 0.1.
  EXPECT_NEAR(Factor(p, 0), 0.21, 1e-12);
  // An A surcharge itself is not surcharged by its own run.
  auto* a = dynamic_cast<ZRLVPosition*>(Tree().Root()->GetChildItemAt(1));
  // Child 1 is position 02, the first A. Its 0.1 comes from position 04 alone.
  EXPECT_NEAR(Factor(a, 2), 0.1, 1e-12);
}

TEST_F(Surcharges, TextPositionsNeitherEndTheBlockNorJoinIt) {
  ZRLVPosition* p = Pos("01", 'E');
  Tree().AddTextPosition(Tree().Root());
  ZRLVPosition* z = Pos("02", 'Z', 10);
  EXPECT_NEAR(Factor(p, 1), 0.1, 1e-12);
  ZRPtrArray<ZRLVLeistungsItem*> base;
  EXPECT_EQ(z->GetZuBezuschlagende(base, true), 1);
  EXPECT_EQ(Ozs(base), (std::vector<std::string>{"01"}));

  // After a surcharge run a text position starts a new collection.
  Pos("03", 'E');
  Tree().AddTextPosition(Tree().Root());
  Pos("04", 'E');
  ZRLVPosition* z2 = Pos("05", 'Z', 5);
  // The list filled above is passed in again and must hold only the new result. Position 01 is
  // missing because the run of position 02 has already closed its block.
  EXPECT_EQ(z2->GetZuBezuschlagende(base, true), 2);
  EXPECT_EQ(Ozs(base), (std::vector<std::string>{"03", "04"}));
  // An unmarked list of the same Z.
  EXPECT_EQ(z2->GetZuBezuschlagende(base, false), 0);
}

TEST_F(Surcharges, AnARunAppliesToAllButTheRunDirectlyBeforeIt) {
  Pos("01");
  Pos("02", 'Z', 10);
  Pos("03", 'A', 1);
  Pos("04");
  Pos("05", 'A', 2);
  ZRLVPosition* last = Pos("06", 'A', 3);
  ZRPtrArray<ZRLVLeistungsItem*> base;
  // Positions 05 and 06 form one run, so 05 is left out. Position 03 is also an A, but 04
  // separates it from that run, so it counts as base just like the Z in 02.
  EXPECT_EQ(last->GetZuBezuschlagende(base, true), 4);
  EXPECT_EQ(Ozs(base), (std::vector<std::string>{"01", "02", "03", "04"}));
}

TEST_F(Surcharges, AFilteredOutZIsSkippedWithoutEndingTheBlock) {
  ZRLVPosition* p = Pos("01", 'E');
  ZRLVPosition* hidden = Pos("02", 'Z', 10);
  ZRLVPosition* normal = Pos("03");
  ZRLVPosition* z = Pos("04", 'Z', 5);
  for (ZRLVItem* i : {static_cast<ZRLVItem*>(p), static_cast<ZRLVItem*>(normal), static_cast<ZRLVItem*>(z)})
    InFilter(i, true);
  InFilter(hidden, false);
  Lv()->SetFilterState(1);
  // The hidden Z counts without the filter; with it the normal position ends the block first.
  EXPECT_NEAR(Factor(p, 1, 0), 0.1, 1e-12);
  // Position 02 is passed over, and 03 does not stop the search because no run has begun yet, so
  // the 5 % of 04 applies. Without the filter the run begins at 02 and ends at 03, which is why
  // the line above expects 0.1 and not 0.15.
  EXPECT_NEAR(Factor(p, 1, 1), 0.05, 1e-12);
  Lv()->SetFilterState(0);
}

TEST_F(Surcharges, ListTextsNameTheKindsAndOzs) {
  ZRLVPosition* alone = Pos("01.0010", 'E');
  Pos("01.0015");
  // A marked position with no surcharge after it shows its kind in brackets.
  EXPECT_EQ(alone->GetZuschlagsPosOrdnungsZahl(), "(E)");

  ZRLVPosition* marked = Pos("01.0020", 'E');
  Pos("01.0030", 'Z', 10);
  Pos("01.0040", 'Z', 5);
  EXPECT_EQ(marked->GetZuschlagsPosOrdnungsZahl(), "E Z: 01.0030, 01.0040");
  EXPECT_EQ(marked->GetZuschlagsPosOrdnungsZahlWithoutPreInfo(), "01.0030, 01.0040");
  Pos("01.0045");
  ZRLVPosition* plain = Pos("01.0046");
  // An unmarked position that no surcharge follows gets an empty text, unlike the "(E)" of a
  // marked one.
  EXPECT_EQ(plain->GetZuschlagsPosOrdnungsZahl(), "");
  Pos("01.0050", 'A', 2);
  // The A position added last already shows up here, so the text has to follow the current
  // siblings and must not be kept from the earlier call.
  EXPECT_EQ(marked->GetZuschlagsPosOrdnungsZahl(), "E Z: 01.0030, 01.0040; A: 01.0050");
  EXPECT_EQ(plain->GetZuschlagsPosOrdnungsZahl(), "N A: 01.0050");
  auto* z = dynamic_cast<ZRLVPosition*>(marked->GetZuschlagsPos());
  ASSERT_NE(z, nullptr);
  // Seen from a surcharge the text runs both ways: first the marked siblings it applies to, then
  // the A surcharges that apply to it. The unmarked 01.0015 and the other Z of the run, 01.0040,
  // are not named.
  EXPECT_EQ(z->GetZuschlagsPosOrdnungsZahl(), "Z E: 01.0010, 01.0020; A: 01.0050");
}

TEST_F(Surcharges, ThePercentageLivesInTheLvQuantityOfSurchargePositionsOnly) {
  ZRLVPosition* z = Pos("01", 'Z', 0);
  // The qualified call reaches the base class setter past any override, so a VA quantity really is
  // stored before the percentage replaces it.
  z->ZRLVPosItem::SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  z->SetModified(0);
  z->SetZuschlagsProzentsatz(ZRNumber(10));
  // 10 % is stored as the fraction 0.1, and the VA quantity of 4 set above is emptied.
  EXPECT_DOUBLE_EQ(ZRNumber(z->ZRLVPosItem::GetLVMenge()).GetRawValue(), 0.1);
  EXPECT_TRUE(ZRNumber(z->ZRLVPosItem::GetVAMenge()).IsEmpty());
  EXPECT_TRUE(z->IsModified());
  EXPECT_DOUBLE_EQ(z->GetZuschlagsProzentsatz().GetRawValue(), 10);
  // The position's own getters answer empty, so the stored 0.1 cannot be taken for a quantity.
  // Only the qualified base calls above show it.
  EXPECT_TRUE(ZRNumber(z->GetLVMenge()).IsEmpty());
  EXPECT_TRUE(ZRNumber(z->GetVAMenge()).IsEmpty());
  // The same percentage again is no change; a normal position takes none.
  z->SetModified(0);
  z->SetZuschlagsProzentsatz(ZRNumber(10));
  EXPECT_FALSE(z->IsModified());
  ZRLVPosition* p = Pos("02");
  p->SetLVMenge(ZRNumber(3), 0);
  p->SetZuschlagsProzentsatz(ZRNumber(10));
  EXPECT_TRUE(p->GetZuschlagsProzentsatz().IsEmpty());
  // The refused percentage must leave the real quantity of 3 as it was.
  EXPECT_DOUBLE_EQ(ZRNumber(p->GetLVMenge()).GetRawValue(), 3);
  // Marking and unmarking through the next surcharge.
  p->SetZuschlagsPos(z);
  EXPECT_TRUE(p->IsZuBezuschlagen());
  // A null surcharge takes the mark away again, which puts flag 6 back to blank.
  p->SetZuschlagsPos(nullptr);
  EXPECT_EQ(p->GetFlag(6), ' ');
}

// Adds a second LV of the offer kind with its own tree, where positions can carry prices.
class OfferSurcharges : public Surcharges {
 protected:
  OfferSurcharges() {
    m_offer = m_project.AddSpyLV(LvKind::Angebot);
    m_offerTree = std::make_unique<ItemTree>(m_offer);
  }
  // The tree goes first, while the project that a base class holds still exists.
  ~OfferSurcharges() override { m_offerTree.reset(); }
  ZRLVPosition* OfferPos(const char* oz, char kind, double price) {
    ZRLVPosition* p = m_offerTree->AddPosition(m_offerTree->Root(), oz);
    if (kind != ' ') {
      EXPECT_EQ(p->SetFlag(6, kind), 1);
    }
    // A price of 0 means that no price is set at all.
    if (price > 0) {
      const ZRString key = theCurrencyConversionManager.GetBOKeyVTW();
      // Both quantity types get the same price, so an empty base amount for type 4 comes from the
      // type and not from missing prices.
      for (unsigned char qt : {0, 4}) p->GetCalculation(-1)->SetGesamtPreisVTW(1, qt, ZRCurrencyNumber(ZRNumber(price), key));
    }
    return p;
  }
  ZRLV* m_offer = nullptr;
  std::unique_ptr<ItemTree> m_offerTree;
};

TEST_F(OfferSurcharges, TheBaseAmountIsSetForTheLvQuantityTypeOnly) {
  OfferPos("01", 'E', 100);
  OfferPos("02", 'E', 50);
  ZRLVPosition* z = OfferPos("03", 'Z', 0);
  z->SetModified(0);
  z->UpdateZuschlagsPos(4, nullptr);
  EXPECT_TRUE(z->GetEinheitsPreisFixed().IsEmpty());
  z->UpdateZuschlagsPos(0, nullptr);
  // 100 + 50 of the two marked positions before it.
  EXPECT_DOUBLE_EQ(z->GetEinheitsPreisFixed().GetValue().GetRawValue(), 150);
  // A computed base amount is no edit.
  EXPECT_FALSE(z->IsModified());

  // Without surcharged siblings since the last surcharge the base amount is empty.
  OfferPos("04", ' ', 30);
  // Positions 01 and 02 belong to the surcharge in 03, and 04 has a price of 30 but no mark, so
  // nothing is left to sum. The result is empty, not 0.
  ZRLVPosition* lone = OfferPos("05", 'Z', 0);
  lone->UpdateZuschlagsPos(0, nullptr);
  EXPECT_TRUE(lone->GetEinheitsPreisFixed().IsEmpty());
  // A position that is no surcharge keeps its fixed price.
  ZRLVPosition* plain = OfferPos("06", ' ', 0);
  plain->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(7), ""), ZRString());
  plain->UpdateZuschlagsPos(0, nullptr);
  EXPECT_DOUBLE_EQ(plain->GetEinheitsPreisFixed().GetValue().GetRawValue(), 7);
}

TEST_F(Surcharges, SupplementSumsComeBackAndNeverGoBelowZero) {
  ZRLVPosition* p = Pos("01");
  p->SetLVMenge(ZRNumber(2), 0);
  ZRLVNachtragItem supplement;
  ZRAnspruchsart claimType;
  auto* claim = &claimType;
  p->SetNachtragItem(&supplement);
  p->SetAnspruchsArt(claim);
  const ZRString key = theCurrencyConversionManager.GetBOKeyVTW();
  supplement.GetSummenGPMap()->SetAt(claim, ZRCurrencyNumber(ZRNumber(1000), key));
  supplement.GetSummenGdVMap()->SetAt(claim, ZRCurrencyNumber(ZRNumber(0), key));
  const unsigned char before = Lv()->GetMengenTyp();
  p->SetSummeNt(1);
  p->SetSummeNt(0);
  // The two calls have to cancel out, leaving both sums where they started: 1000 and 0.
  EXPECT_DOUBLE_EQ(supplement.GetSummenGPMap()->GetAt(claim).GetValue().GetRawValue(), 1000);
  EXPECT_DOUBLE_EQ(supplement.GetSummenGdVMap()->GetAt(claim).GetValue().GetRawValue(), 0);
  // The quantity type of the LV must also be the same as before the calls.
  EXPECT_EQ(Lv()->GetMengenTyp(), before);
  // The claim type and the supplement live on the stack, while the position stays in the fixture's
  // tree after the test body. Both pointers are taken off before their targets go away.
  p->SetAnspruchsArt(nullptr);
  p->SetNachtragItem(nullptr);
}

}  // namespace

}  // namespace positions_surcharge_positions_test
