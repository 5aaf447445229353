// Edits of the LV over the cost lines of a subtree: replacing a cost or hour
// type, fixing costs, import AAFs, and the levels of the cost types in use.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"

namespace korvel::test::lv_cost_edits_test {
namespace {

class LvCostEdits : public CostFixture {
 protected:
  std::vector<ZRKostenart*> TypesOf(ZRLVLeistungsItem* item) {
    std::vector<ZRKostenart*> types;
    for (ZRLVKostenAnsatzItem* line : Lines(item))
      if (line != item->GetRealKostenAnsatzTree()) types.push_back(line->GetKostenArt());
    return types;
  }
};

TEST_F(LvCostEdits, WithoutReplacementChildlessLinesOfTheTypeGoAndParentsLeftEmptyWithThem) {
  EXPECT_EQ(m_lv->ElementErsetzen(m_root, m_polier, nullptr, 1, false, nullptr), 1);
  // POLIER went, and LOHN with it when it lost its only child.
  EXPECT_EQ(TypesOf(m_pos), (std::vector<ZRKostenart*>{m_mat, nullptr, m_nu}));
  // A position whose tree ends empty has none.
  LineOn(m_pos2, m_nu, 1);
  m_lv->ElementErsetzen(m_root, m_nu, nullptr, 1, false, nullptr);
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(TypesOf(m_pos), (std::vector<ZRKostenart*>{m_mat, nullptr}));
}

TEST_F(LvCostEdits, ReplacedTypeLeavesTheOldRateWithTheLineUnlessValuesAreKept) {
  ASSERT_TRUE(m_matLine->IsAnsatzReferenced());
  m_lv->ElementErsetzen(m_pos, m_mat, m_nu, 1, true, nullptr);
  EXPECT_EQ(m_matLine->GetKostenArt(), m_nu);
  EXPECT_TRUE(m_matLine->IsAnsatzReferenced());

  ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_mat, 1);
  m_lv->ElementErsetzen(m_pos2, m_mat, m_nu, 1, false, nullptr);
  EXPECT_EQ(line->GetKostenArt(), m_nu);
  EXPECT_FALSE(line->IsAnsatzReferenced());
  EXPECT_EQ(ZRNumber(line->GetAnsatz().GetValue()), ZRNumber(35));
  // From a type without rate to one with: the rate becomes 0.
  ZRLVKostenAnsatzItem* nuLine = Line(m_pos2->GetRealKostenAnsatzTree(), m_nu);
  ASSERT_TRUE(nuLine->IsAnsatzReferenced());
  m_lv->ElementErsetzen(nuLine, m_nu, m_lohn, 1, false, nullptr);
  EXPECT_EQ(ZRNumber(nuLine->GetAnsatz().GetValue()), ZRNumber(0));
}

// An offer LV keeps main lines of their own (a plain LV's trees are flat).
class LvCostEditsOffer : public CostFixture {
 protected:
  LvCostEditsOffer() : CostFixture(LvKind::Angebot) {}
};

TEST_F(LvCostEditsOffer, NewMainCostTypeMovesTheLineUnderItsLineMadeWhenMissing) {
  m_lv->ElementErsetzen(m_pos, m_polier, m_polier, 1, true, m_mat);
  EXPECT_EQ(m_polierLine->GetParentItem(), m_matLine);
  ZRKostenart* extra = CostType("EXTRA");
  m_lv->ElementErsetzen(m_pos, m_polier, m_polier, 1, true, extra);
  auto* moved = dynamic_cast<ZRLVKostenAnsatzItem*>(m_polierLine->GetParentItem());
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetKostenArt(), extra);
  EXPECT_EQ(moved->GetParentItem(), m_kasRoot);
}

TEST_F(LvCostEdits, HourTypesAreReplacedInMode0AndFilteredItemsAreLeftAlone) {
  auto* other = new ZRStundenart;
  other->SetKey("X");
  m_hours->AddStundenart(other);
  m_lohnLine->SetBAS(m_stunde);
  m_lv->SetFilterState(1);
  m_pos->SetConditionFilterState(0);
  m_lv->ElementErsetzen(m_pos, m_stunde, other, 0, false, nullptr);
  EXPECT_EQ(m_lohnLine->GetBAS(), m_stunde);
  m_lv->SetFilterState(0);
  m_lv->ElementErsetzen(m_pos, m_stunde, other, 0, false, nullptr);
  EXPECT_EQ(m_lohnLine->GetBAS(), other);
}

TEST_F(LvCostEdits, FixKostenMakesValuesTheLinesOwnAndPassesGroupsOn) {
  m_pos->SetLeMengeNeu(ZRNumber(5), 1, 0);
  m_chfLine->SetVergabe(ZRCurrencyNumber(ZRNumber(9), "EUR"));
  m_kasRoot->SetVergabe(ZRCurrencyNumber(ZRNumber(7), "EUR"));
  ASSERT_TRUE(m_matLine->IsAnsatzReferenced());
  m_lv->FixKosten(m_group, true);
  EXPECT_TRUE(ZRNumber(m_pos->GetLeMengeNeu()).IsEmpty());
  EXPECT_FALSE(m_matLine->IsAnsatzReferenced());
  EXPECT_EQ(ZRNumber(m_matLine->GetAnsatz().GetValue()), ZRNumber(35));
  // An empty factor becomes 1.
  EXPECT_EQ(ZRNumber(m_chfLine->GetFaktor()), ZRNumber(1));
  EXPECT_TRUE(ZRNumber(m_chfLine->GetVergabe().GetValue()).IsEmpty());
  // The root keeps its award values.
  EXPECT_EQ(ZRNumber(m_kasRoot->GetVergabe().GetValue()), ZRNumber(7));
}

TEST_F(LvCostEdits, ImportAafBecomesTheFactorOfTheSingleQuantityLine) {
  struct Case {
    const char* name;
    double quantity;
    bool recipe;
    bool subLine;
    double aaf;
    bool written;
  } cases[] = {
      {"plain", 1, false, false, 1.2, true},  {"aaf 1", 1, false, false, 1, true},
      {"quantity 2", 2, false, false, 1.2, false}, {"recipe", 1, true, false, 1.2, false},
      {"sub lines", 1, false, true, 1.2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // NU has no factor of its own to fall back to.
    ZRLVKostenAnsatzItem* line = LineOn(m_pos2, m_nu, c.quantity);
    if (c.recipe) line->SetRezept(m_rezept);
    if (c.subLine) Line(line, m_mat);
    m_pos2->SetImportAAF(ZRNumber(c.aaf));
    EXPECT_TRUE(m_lv->SetImportAAFtoKLF(m_nu));
    if (c.written) {
      EXPECT_EQ(line->GetFaktorType(), 'F');
      if (c.aaf == 1)
        EXPECT_TRUE(ZRNumber(line->GetFaktor()).IsEmpty());
      else
        EXPECT_EQ(ZRNumber(line->GetFaktor()), ZRNumber(c.aaf));
    } else {
      EXPECT_TRUE(ZRNumber(line->GetFaktor()).IsEmpty());
      // A recipe line has the factor type F of its own.
      if (!c.recipe) {
        EXPECT_NE(line->GetFaktorType(), 'F');
      }
    }
  }
  EXPECT_TRUE(m_lv->InitImportAAFs());
  EXPECT_TRUE(m_pos2->GetImportAAF().IsEmpty());
}

TEST_F(LvCostEdits, LevelsAndCostTypesOfTheStructure) {
  EXPECT_EQ(m_lv->GetMaxLevelofUsedKASinKSTR(false), 2);  // POLIER below LOHN
  EXPECT_EQ(m_lv->GetAnzKart(), 4);
  EXPECT_EQ(m_lv->GetKartPtr(1), m_polier);
  EXPECT_EQ(m_lv->GetHKartPtr(1), m_mat);
  EXPECT_EQ(m_lv->GetHKartPtr(3), nullptr);
}

TEST(LvImportAafs, WithoutTreeRootNothingIsDone) {
  LvProject project;
  ZRLV* lv = project.AddSpyLV(LvKind::Plain);
  Spy(lv)->makeTree = false;
  EXPECT_FALSE(lv->SetImportAAFtoKLF(nullptr));
  EXPECT_FALSE(lv->InitImportAAFs());
  EXPECT_TRUE(lv->ConvertTextOfLeistungsItems(1));
  EXPECT_EQ(lv->GetTextFormat(), 0);
}

}  // namespace
}  // namespace korvel::test::lv_cost_edits_test