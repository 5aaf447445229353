// The previous-value assignment of position items: by reference, removal,
// the questions about an own cost estimate, items with children, and the
// designation record of a previous-value LV.

#include <gtest/gtest.h>

#include <memory>

#include "common/CostFixture.h"
#include "common/RoundTrip.h"
#include "common/StructuralFixture.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"

namespace positions_vorwert_assignment_test {

using namespace korvel::test;

namespace {

// Answers that ScriptedAnswers gives when the assignment asks a question.
constexpr int kCancel = 2, kYes = 6, kNo = 7;

// Adds a previous-value LV with a single source position to the cost fixture. The tests assign
// that source to m_pos, which has a child position, or to m_pos2, and then look at the result,
// flag 19, the logged actions and the questions asked.
class VorwertAssignment : public CostFixture {
 protected:
  VorwertAssignment() {
    m_vwLv = m_project.AddSpyLV(LvKind::Vorwert);
    m_vwTree = std::make_unique<ItemTree>(m_vwLv);
    m_source = m_vwTree->AddPosition(m_vwTree->Root(), "99.10");
    m_source->SetKurzText("Quelle");
    m_source->SetLVMenge(ZRNumber(5), 0);
  }
  ~VorwertAssignment() override {
    // Both positions belong to the base fixture and outlive this destructor, so their pointers to
    // m_source are cleared before its tree goes. The qualified call uses the ZRLVLeistungsItem
    // version even if a derived class overrides it.
    for (ZRLVPosition* p : {m_pos, m_pos2}) p->ZRLVLeistungsItem::SetVorwertPtr(nullptr, 0);
    m_vwTree.reset();
  }
  ZRLV* m_vwLv = nullptr;
  std::unique_ptr<ItemTree> m_vwTree;
  ZRLVPosition* m_source = nullptr;
};

TEST_F(VorwertAssignment, ByReferenceWithoutOption) {
  ActionLog log({4931});
  EXPECT_TRUE(m_pos2->SetVorwert(m_source, 1, nullptr, true));
  EXPECT_EQ(m_pos2->GetVorwert(), m_source);
  // Blank is the state of a plain reference; the removal and refusal tests expect 'X' instead.
  EXPECT_EQ(m_pos2->GetFlag(19), ' ');
  EXPECT_TRUE(m_pos2->IsVorwertReferenced());
  ASSERT_EQ(log.Of(4931).size(), 1u);
  EXPECT_EQ(log.Of(4931)[0].data, m_pos2);
  // The same previous value again changes nothing.
  m_pos2->SetModified(0);
  // The return value tells whether something changed, so a repeated assignment answers false.
  EXPECT_FALSE(m_pos2->SetVorwert(m_source, 1, nullptr, true));
  EXPECT_FALSE(m_pos2->IsModified());
}

TEST_F(VorwertAssignment, RemovalEmptiesTheFactorAndMarksTheFlag) {
  // With no previous value set there is nothing to remove, which also counts as no change.
  EXPECT_FALSE(m_pos2->SetVorwert(nullptr, 1, nullptr, true));
  ASSERT_TRUE(m_pos2->SetVorwert(m_source, 1, nullptr, true));
  m_pos2->SetVorwertFaktorLeistung(ZRNumber(2));
  m_pos2->SetModified(0);
  EXPECT_TRUE(m_pos2->SetVorwert(nullptr, 1, nullptr, true));
  EXPECT_EQ(m_pos2->GetVorwert(), nullptr);
  // The factor of 2 belonged to the removed value and must not carry over to a later one.
  EXPECT_TRUE(m_pos2->GetVorwertFaktorLeistung().IsEmpty());
  EXPECT_EQ(m_pos2->GetFlag(19), 'X');
  EXPECT_TRUE(m_pos2->IsModified());
}

TEST_F(VorwertAssignment, AnItemWithChildrenRefuses) {
  ScriptedAnswers answers(kYes);
  // m_pos holds the internal position.
  ASSERT_TRUE(m_pos->HasChildsIgnoringTextpos());
  EXPECT_FALSE(m_pos->SetVorwert(m_source, 1, nullptr, true));
  // The scripted yes does not help: the message appears once and the assignment is still refused.
  EXPECT_EQ(answers.ids, (std::vector<unsigned>{5935}));
  EXPECT_EQ(m_pos->GetFlag(19), 'X');
  EXPECT_EQ(m_pos->GetVorwert(), nullptr);
  // Without ask nothing is shown.
  answers.ids.clear();
  EXPECT_FALSE(m_pos->SetVorwert(m_source, 0, nullptr, true));
  EXPECT_TRUE(answers.ids.empty());
}

// One answer with its expected outcome. The flag is compared only when result is true.
struct OwnKasCase {
  const char* name;
  int answer;
  bool result;
  bool keepsTree;
  char flag;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name in place of the
// raw bytes.
void PrintTo(const OwnKasCase& c, std::ostream* os) { *os << c.name; }

// The fixture already brings the test base class, so only the parameter interface is added for
// TEST_P.
class OwnCostEstimate : public VorwertAssignment, public ::testing::WithParamInterface<OwnKasCase> {};

TEST_P(OwnCostEstimate, TheQuestionDecides) {
  // Gives the position a cost estimate of its own, which is what the question is about.
  LineOn(m_pos2, m_lohn, 2);
  // Kept for comparing addresses at the end. When the answer deletes the tree this pointer
  // dangles, so it must not be dereferenced after the assignment.
  ZRLVKostenAnsatzItem* root = m_pos2->GetRealKostenAnsatzTree();
  ASSERT_NE(root, nullptr);
  ScriptedAnswers answers(GetParam().answer);
  ActionLog log({6163});
  EXPECT_EQ(m_pos2->SetVorwert(m_source, 1, nullptr, true), GetParam().result);
  EXPECT_EQ(answers.ids, (std::vector<unsigned>{7380}));
  EXPECT_EQ(m_pos2->GetRealKostenAnsatzTree() != nullptr, GetParam().keepsTree);
  if (GetParam().result) {
    EXPECT_EQ(m_pos2->GetFlag(19), GetParam().flag);
    EXPECT_EQ(m_pos2->GetVorwert(), m_source);
  } else {
    EXPECT_EQ(m_pos2->GetVorwert(), nullptr);
  }
  const bool deleted = !GetParam().keepsTree;
  // The action is logged only when the estimate is really deleted, and it then carries the old
  // root.
  ASSERT_EQ(log.Of(6163).size(), deleted ? 1u : 0u);
  if (deleted) {
    EXPECT_EQ(log.Of(6163)[0].data, root);
  }
}

// Cancel leaves everything alone, yes assigns and keeps the estimate with flag 'X', and no assigns
// and deletes it with a blank flag. The lambda turns each name into the test's suffix, so names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Answers, OwnCostEstimate,
                         ::testing::Values(OwnKasCase{"cancel", kCancel, false, true, 'X'},
                                           OwnKasCase{"yes_keeps_it", kYes, true, true, 'X'},
                                           OwnKasCase{"no_deletes_it", kNo, true, false, ' '}),
                         [](const ::testing::TestParamInfo<OwnKasCase>& info) { return std::string(info.param.name); });

TEST_F(VorwertAssignment, TheDesignationRecordStartsWithAQuestionMark) {
  EXPECT_EQ(theClassManager.GetNumber("ZRLVPosVWLvBezMapObj"), 20068);
  ZRLVPosVWLvBezMapObj record;
  EXPECT_EQ(record.GetLVBez(), "?");
  record.SetOwner(m_lv);
  // Record and owner are both cleared, so the marks checked below can come only from SetLVBez.
  m_lv->ZRBO::SetModified(0);
  record.SetModified(0);
  record.SetLVBez("?");
  EXPECT_FALSE(record.IsModified());
  record.SetLVBez("VW 2024");
  EXPECT_TRUE(record.IsModified());
  // The change of the record is passed on to the LV that owns it.
  EXPECT_TRUE(m_lv->IsModified());
}

// The designation and the LV it belongs to come back over a new connection.
TEST_F(VorwertAssignment, TheDesignationRecordComesBackColumnByColumn) {
  auto* record = new ZRLVPosVWLvBezMapObj;
  record->IncrRefCounter();
  record->SetOwner(m_lv);
  record->SetLVBez("VW 2024; Los 2");
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(record), 1);
  // RoundTrip answers with an empty text when no difference is found.
  EXPECT_EQ(RoundTrip(record, record, ReloadById()), "");
  record->Delete();
}

}  // namespace

}  // namespace positions_vorwert_assignment_test
