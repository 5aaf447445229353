// Band 4727 of the LV report: the lines of a position's cost estimate in
// pre-order under the root, each field as text and as number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "fields/ZRLVInterface.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"

namespace reports_lv_report_lines_test {

using namespace korvel::test;

namespace {

class LvReportLines : public CostFixture {
 protected:
  LvReportLines() {
    m_lohnLine->SetMenge(ZRNumber(2), 0);
    m_lohnLine->SetWert(ZRExtendedNumber(ZRNumber(80)));
    m_polierLine->SetMenge(ZRNumber(3), 0);
    m_polierLine->SetWert(ZRExtendedNumber(ZRNumber(30)));
    m_matLine->SetMenge(ZRNumber(4), 0);
    m_matLine->SetWert(ZRExtendedNumber(ZRNumber(35)));
    m_chfLine->SetMenge(ZRNumber(1), 0);
    m_fields = std::make_unique<ZRLVInterface>(m_lv);
  }
  // The texts (or number texts) of the field for every line of the tree.
  std::vector<std::string> Column(ZRLVKostenAnsatzItem* root, unsigned id, bool number = false,
                                  const char* picture = "") {
    ZRKostenAnsatzIterator lines(root, m_fields.get());
    lines.GotoChild(id, nullptr);
    std::vector<std::string> out;
    for (lines.Reset(); !lines.IsDone(); lines.Next()) {
      if (number) {
        const ZRNumber n = lines.GetNumValue();
        out.push_back(n.IsEmpty() ? "<empty>" : std::string(n.Output()));
      } else {
        out.push_back(std::string(lines.GetValue(ZRString(picture))));
      }
    }
    return out;
  }
  std::unique_ptr<ZRLVInterface> m_fields;
};

using Texts = std::vector<std::string>;

TEST_F(LvReportLines, LinesComeInPreOrderWithoutTheRoot) {
  ZRKostenAnsatzIterator lines(m_kasRoot, m_fields.get());
  std::vector<ZRLVKostenAnsatzItem*> seen;
  for (lines.Reset(); !lines.IsDone(); lines.Next()) seen.push_back(lines.GetKostenAnsatz());
  EXPECT_EQ(seen, (std::vector<ZRLVKostenAnsatzItem*>{m_lohnLine, m_polierLine, m_matLine, m_rezeptLine, m_chfLine}));
  // A root without lines yields no rows and empty texts.
  ZRLVKostenAnsatzRoot empty;
  ZRKostenAnsatzIterator none(&empty, m_fields.get());
  none.GotoChild(2856, nullptr);
  none.Reset();
  EXPECT_EQ(none.IsDone(), 1);
  EXPECT_EQ(std::string(none.GetValue(ZRString())), "");
  EXPECT_TRUE(none.GetNumValue().IsEmpty());
  ZRKostenAnsatzIterator nothing(nullptr, m_fields.get());
  EXPECT_EQ(nothing.IsDone(), 1);
}

// Per field id: the text of each line (LOHN, POLIER under it, MAT, the
// recipe line, the CHF line) and its number form.
TEST_F(LvReportLines, FieldsOfEveryLineAsTextAndNumber) {
  struct Case {
    unsigned id;
    Texts text;
    Texts number;
  };
  const Case cases[] = {
      // The recipe line's key "9.01" reads with the locale's separators ("." groups thousands).
      {2856, {"LOHN", "POLIER", "MAT", "9.01", "NU"}, {"0", "0", "0", "901", "0"}},
      {4860, {"KA", "KA", "KA", "RZ", "KA"}, {"0", "0", "0", "0", "0"}},
      {4859, {"80", "30", "35", "", ""}, {"80", "30", "35", "<empty>", "<empty>"}},
      {5373, {"30", "0", "0", "0", "0"}, {"30", "0", "0", "0", "0"}},
      {6902, {"90", "0", "0", "0", "0"}, {"90", "0", "0", "0", "0"}},
      {7381, {"1", "0", "1", "0", "1"}, {"1", "0", "1", "0", "1"}},
      {7827, {"1", "0", "0", "0", "0"}, {"1", "0", "0", "0", "0"}},
      {7015, {"2", "3", "", "", ""}, {"2", "3", "<empty>", "<empty>", "<empty>"}},
      {17720, {"0", "0", "0", "0", "0"}, {"0", "0", "0", "0", "0"}},
      {13468, {"", "", "", "", ""}, {"<empty>", "<empty>", "<empty>", "<empty>", "<empty>"}},
      {2808, {"LOHN lang", "POLIER lang", "MAT lang", "", "NU lang"}, {"0", "0", "0", "<empty>", "0"}},
      {2857, {"LOHN kurz", "POLIER kurz", "MAT kurz", "Mauerwerk", "NU kurz"}, {"0", "0", "0", "0", "0"}},
      {2861, {"", "", "m2", "", ""}, {"<empty>", "<empty>", "0", "<empty>", "<empty>"}},
      {3906, {"1", "1", "1", "1", "1"}, {"1", "1", "1", "1", "1"}},
      {5355, {"2", "3", "4", "", "1"}, {"2", "3", "4", "<empty>", "1"}},
      {5357, {"Leistung", "Leistung", "Faktor", "Faktor", "Leistung"}, {"0", "0", "0", "0", "0"}},
      // The rate in the line's own currency times the quantity: 4 x 35 EUR, 1 x 10 CHF.
      {7076, {"", "", "140 EUR", "", "10 CHF"}, {"<empty>", "<empty>", "140", "<empty>", "10"}},
      // The main line's own share: 80 less the sub-line's 30.
      {7825, {"50", "", "", "", ""}, {"50", "<empty>", "<empty>", "<empty>", "<empty>"}},
      {17721, {"0", "0", "0", "0", "0"}, {"0", "0", "0", "0", "0"}},
      {20060, {"80 EUR", "30 EUR", "35 EUR", "", ""}, {"80", "30", "35", "<empty>", "<empty>"}},
      // The position has internal positions: the value in KAW; no number form.
      {22401, {"80 EUR", "30 EUR", "35 EUR", "", ""}, {"<empty>", "<empty>", "<empty>", "<empty>", "<empty>"}},
      {99999, {"", "", "", "", ""}, {"<empty>", "<empty>", "<empty>", "<empty>", "<empty>"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Column(m_kasRoot, c.id), c.text) << c.id;
    EXPECT_EQ(Column(m_kasRoot, c.id, true), c.number) << c.id;
  }
}

TEST_F(LvReportLines, KindLettersFollowTheResourceList) {
  for (auto [list, plain, recipe] : {std::tuple<const char*, const char*, const char*>{"", "K", "R"},
                                     {"X", "X", "R"},
                                     {"A\tB", "A", "B"}}) {
    korvel::host::SetResourceString(23410, list);
    const Texts kinds = Column(m_kasRoot, 4860);
    EXPECT_EQ(kinds[0], plain) << list;
    EXPECT_EQ(kinds[3], recipe) << list;
  }
}

TEST_F(LvReportLines, AwardFactorZeroPrintsZeroAndNumbersReadTheirLeadingDigits) {
  m_lv->SetKostenTyp(5);
  EXPECT_EQ(Column(m_kasRoot, 7805)[0], "0");
  // 22401 has no number form.
  EXPECT_EQ(Column(m_kasRoot, 22401, true), Texts(5, "<empty>"));
}

TEST_F(LvReportLines, MinutesOnlyWithTheMaterialSwitch) {
  theConfiguration.Set("WithMaterialSpecials", true);
  const Texts minutes = Column(m_kasRoot, 13468);
  theConfiguration.Set("WithMaterialSpecials", false);
  EXPECT_EQ(minutes[1], "180");  // 3 hours of the sub-line
  EXPECT_EQ(minutes[2], "");     // no hour cost type
}

TEST_F(LvReportLines, AMainLineWithSubLinesAndNoHourUnitHasNoUnitRate) {
  EXPECT_EQ(Column(m_kasRoot, 5356)[0], "");
  EXPECT_EQ(Column(m_kasRoot, 17610)[0], "0");
}

// Under a position row the band reads a sorted copy of the position's cost
// estimate, owns it and deletes it once: when the band opens again and with
// the source. The position's own tree stays as it was.
TEST_F(LvReportLines, TheBandListsASortedCopyItOwns) {
  MoveInternPositionOut();  // the position keeps its own lines
  m_fields = std::make_unique<ZRLVInterface>(m_lv);
  ZRLVReportInterface& source = *m_fields->GetReportInterface();
  source.InitializeForReport();
  ASSERT_EQ(source.GotoChild(4669, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GotoChild(4670, nullptr), 1);
  source.Reset();
  ASSERT_EQ(source.GetCurrentItem(), m_pos);
  for (int open = 0; open < 2; ++open) {
    ASSERT_EQ(source.GotoChild(4727, nullptr), 1);
    EXPECT_NE(source.GetCostLineTree(), nullptr);
    EXPECT_NE(source.GetCostLineTree(), m_pos->GetRealKostenAnsatzTree());
    ASSERT_EQ(source.GotoChild(2856, nullptr), 1);
    source.GotoParent(4727);
    std::vector<std::string> kas;
    for (source.Reset(); !source.IsDone(); source.Next()) {
      source.GotoChild(2856, nullptr);
      ZRString oz;
      kas.push_back(std::string(source.GetValue(oz, ZRString())));
      source.GotoParent(4727);
    }
    EXPECT_EQ(kas, (Texts{"LOHN", "POLIER", "MAT", "NU"}));
    source.GotoParent(4670);
  }
  m_fields.reset();
  EXPECT_EQ(Lines(m_pos).size(), 6u);
}

TEST_F(LvReportLines, CalculationModeIsSetBackAfterAReadThatSwitchedIt) {
  m_lv->SetCalculationMode(0);
  (void)Column(m_kasRoot, 21588);
  (void)Column(m_kasRoot, 21587);
  EXPECT_EQ(m_lv->GetCalculationMode(), 0);
}

}  // namespace

}  // namespace reports_lv_report_lines_test
