// What a position item answers from its calc items and about subcontracting:
// EKT totals and differences, the text of its subcontractor references and
// whether it may refer to a subcontractor position.

#include <gtest/gtest.h>

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/ItemFixture.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMessages.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace positions_position_item_values_test {

using namespace korvel::test;

namespace {

// Routes user messages into m_messages for the lifetime of a test and starts with one position,
// "01", below the root. A test reads the list to see which refusals were reported.
class PosItemValues : public ItemFixture {
 protected:
  PosItemValues() {
    // The lambda captures this, so it must not stay installed beyond the fixture. The sink it
    // replaces is kept for the destructor, and returning 1 answers each message without a dialog.
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m.messageId);
      return 1;
    });
    m_pos = Tree().AddPosition(Tree().Root(), "01");
  }
  // Without this, a message raised after the test would write into a destroyed vector.
  ~PosItemValues() override { SetMessageSink(m_previousSink); }

  ZRMessageSink m_previousSink;
  std::vector<unsigned> m_messages;
  ZRLVPosition* m_pos = nullptr;
};

TEST_F(PosItemValues, EktTotalIsTheSumTimesTheCalculationQuantityWithStatus8) {
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 0);
  m_pos->GetCalculation(-1)->SetEKTSum(1, 0, ZRExtendedNumber(ZRNumber(10)));
  const ZRExtendedNumber total = m_pos->GetEKTGesamtSum(1, 0);
  // 10 per unit times the LV quantity 3 gives 30; the status is checked apart from the value,
  // because comparing with a plain number says nothing about it.
  EXPECT_EQ(total, ZRNumber(30));
  EXPECT_EQ(total.GetStatus(), 8);
  // The group answers its EKT sum unchanged.
  ZRLVGroup* group = Tree().AddGroup(Tree().Root(), "02");
  // No EKT sum was set on the group, so the unchanged answer is empty, not 0.
  EXPECT_TRUE(group->GetEKTGesamtSum(1, 0).IsEmpty());
}

TEST_F(PosItemValues, EktDifferenceBelowTheToleranceIsEmpty) {
  m_pos->SetAngebotsEktSumme(ZRNumber(10));
  struct Case {
    double ekt;
    ZRNumber expected;
  };
  // The offer sum stays 10 for both rows: 10 - (10 - 5e-8) leaves 5e-8, which counts as no
  // difference and must read empty, while 10 - 8 gives 2.
  for (const Case& c : {Case{10 - 5e-8, ZRNumber()}, Case{8, ZRNumber(2)}}) {
    m_pos->GetCalculation(-1)->SetEKTSum(1, 1, ZRExtendedNumber(ZRNumber(c.ekt)));
    EXPECT_EQ(m_pos->GetEktDifferenz(), c.expected) << c.ekt;
  }
  // A position outside any tree has no sums to compare and must still answer, with an empty
  // number.
  ZRLVPosition alone;
  EXPECT_TRUE(alone.GetEktDifferenz().IsEmpty());
}

TEST_F(PosItemValues, SubcontractorReferencesAsText) {
  // Sets the template itself, so the expected text does not hang on the installed resources: %1
  // takes the count, %2 the list of LVs.
  korvel::host::SetResourceString(22488, "(%1 ohne Position: %2)");
  ZRLV* lvA = m_project.AddAnyLV(LvKind::NachUnternehmer, "A");
  ZRLV* lvB = m_project.AddAnyLV(LvKind::NachUnternehmer, "B");
  ZRLVPosition nuPos;
  nuPos.SetOrdnungsZahl("01.02");
  // If the skipped link were not left out, it would show up as a further "B::01.02" entry.
  ZRLVNuPosItemZuordnung withPosition(&nuPos, lvA), withoutPosition(nullptr, lvB), skipped(&nuPos, lvB);
  skipped.SetSkipped(true);
  // Links that point to the item name it and its LV as their source.
  for (ZRLVNuPosItemZuordnung* l : {&withPosition, &withoutPosition, &skipped}) {
    l->SetSourceItem(m_pos);
    l->SetSourceLv(m_pos->GetLv(0));
  }
  m_pos->AddZuordnung(&withPosition);
  m_pos->AddZuordnung(&withoutPosition);
  m_pos->AddZuordnung(&skipped);
  // The link with a position yields "+ A::01.02; ". The one without is counted and named by its
  // LV, so %1 becomes 1 and %2 becomes "B; ".
  EXPECT_EQ(m_pos->GetNUPosZuordnung(), "+ A::01.02; (1 ohne Position: B; )");
  // The links are locals of this test, so they must be taken off before they go out of scope;
  // m_pos outlives them.
  m_pos->RemoveZuordnung(&withPosition);
  m_pos->RemoveZuordnung(&withoutPosition);
  m_pos->RemoveZuordnung(&skipped);
}

TEST_F(PosItemValues, WhoMayReferToASubcontractorPosition) {
  EXPECT_EQ(m_pos->IsAllowedToReferenceNuPosition(), 1);
  ZRLVInternPosition* intern = Tree().AddInternPosition(m_pos, "01.1");
  EXPECT_EQ(intern->IsAllowedToReferenceNuPosition(), 1);
  ZRLVPosition nuPos;
  ZRLVNuPosItemZuordnung live(&nuPos, nullptr);
  live.SetSourceItem(m_pos);
  live.SetSourceLv(m_pos->GetLv(0));
  m_pos->AddZuordnung(&live);
  // The live link sits on the parent, yet it blocks the intern position below it. The single
  // message also shows that the two permitted queries before reported nothing.
  EXPECT_EQ(intern->IsAllowedToReferenceNuPosition(), 0);
  EXPECT_EQ(m_messages, (std::vector<unsigned>{22396}));
  // A skipped link no longer counts, so the same query is allowed again without removing the link.
  live.SetSkipped(true);
  EXPECT_EQ(intern->IsAllowedToReferenceNuPosition(), 1);
  m_pos->RemoveZuordnung(&live);

  ZRLVPosition* surcharge = Tree().AddPosition(Tree().Root(), "02");
  ASSERT_EQ(surcharge->SetFlag(6, 'Z'), 1);
  ZRLVPosition* revenue = Tree().AddPosition(Tree().Root(), "03");
  ASSERT_EQ(revenue->SetFlag(2, 'E'), 1);
  // Drops the 22396 from above, so that the final comparison sees just the two refusals by kind.
  m_messages.clear();
  EXPECT_EQ(surcharge->IsAllowedToReferenceNuPosition(), 0);
  EXPECT_EQ(revenue->IsAllowedToReferenceNuPosition(), 0);
  EXPECT_EQ(m_messages, (std::vector<unsigned>{20279, 20279}));
}

TEST_F(PosItemValues, DerivedPricesAndFactors) {
  // Index value: EKT total / reference quantity, empty for a reference quantity of 0.
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(2)), 0);
  m_pos->GetCalculation(-1)->SetEKTSum(1, 0, ZRExtendedNumber(ZRNumber(10)));
  m_pos->SetBezugsmenge(ZRNumber(0));
  EXPECT_TRUE(m_pos->GetKennwert().IsEmpty());
  m_pos->SetBezugsmenge(ZRNumber(4));
  // The EKT total is 2 x 10 = 20, and 20 / 4 = 5.
  EXPECT_EQ(m_pos->GetKennwert(), ZRNumber(5));

  // Import AAF: the own times those of the ancestors up to the root.
  ZRLVGroup* group = Tree().AddGroup(Tree().Root(), "02");
  ZRLVPosition* inGroup = Tree().AddPosition(group, "02.01");
  ZRLVInternPosition* intern = Tree().AddInternPosition(inGroup, "02.01.1");
  intern->SetImportAAF(ZRNumber(2));
  group->SetImportAAF(ZRNumber(1.5));
  Tree().Root()->SetImportAAF(ZRNumber(3));
  // 2 x 1.5 x 3 = 9. The position between intern and group has no import factor set and must leave
  // the product alone.
  EXPECT_EQ(intern->GetTotalImportAAF(), ZRNumber(9));
  EXPECT_EQ(Tree().Root()->GetTotalImportAAF(), ZRNumber(3));

  // Total AAF: the factors of the position and group ancestors.
  ZRNumber none;
  // The argument is read and written in place: an empty number comes back as 1.
  group->GetGesamtAAF(none);  // the root's factor is always 1
  EXPECT_EQ(none, ZRNumber(1));
  inGroup->SetFaktor(ZRNumber(1.25));
  ZRNumber aaf(2);
  // The caller's 2 is the starting value and is multiplied, not replaced: 2 x 1.25 = 2.5.
  intern->GetGesamtAAF(aaf);
  EXPECT_EQ(aaf, ZRNumber(2.5));
}

TEST_F(PosItemValues, EqualUnitPricesOfAVariantGiveNoDifference) {
  ZRLVPosition* base = Tree().AddPosition(Tree().Root(), "02");
  ZRLVPosition* variant = Tree().AddPosition(Tree().Root(), "03");
  ASSERT_EQ(base->SetFlag(22, 'B'), 1);
  base->SetVariantpos(variant, 0);
  base->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(7)));
  variant->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(7)));
  // 7 against 7 reads as empty rather than 0; with 9 on the variant the answer is variant less
  // base, 9 - 7 = 2.
  EXPECT_TRUE(base->GetDiffEinheitsPreisVariantPosLV().IsEmpty());
  variant->GetCalculation(-1)->SetEinheitsPreis(1, 0, ZRExtendedNumber(ZRNumber(9)));
  EXPECT_EQ(base->GetDiffEinheitsPreisVariantPosLV(), ZRNumber(2));
}

}  // namespace

}  // namespace positions_position_item_values_test
