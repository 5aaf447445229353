// The update of a subcontractor LV from its sources: the two options, the
// quantities of source positions and cost-estimate lines, shared sources,
// positions of a unit with real bidders, and the counters.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_update_test {

using namespace korvel::test;

// A subcontractor LV with three positions under G2 and an offer LV with two
// positions (10 / 12 and 20 / 24) and a cost-estimate line of the first.
class NuUpdate : public ::testing::Test {
 protected:
  // The project and the subcontractor LV already exist here, since the member initializers build
  // them. The quantities 10/12 and 20/24 differ in both kinds and both positions, so a wrong
  // source or a swapped LV and VA quantity shows in the checks.
  void SetUp() override {
    m_source = m_project.AddAnyLV(LvKind::Angebot, "Quelle");
    auto* root = dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot());
    m_s1 = Add<ZRLVPosition>(m_source, root);
    m_s1->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
    m_s1->SetVAMenge(ZRFormulaNumber(ZRNumber(12)), 0);
    m_s2 = Add<ZRLVPosition>(m_source, root);
    m_s2->SetLVMenge(ZRFormulaNumber(ZRNumber(20)), 0);
    m_s2->SetVAMenge(ZRFormulaNumber(ZRNumber(24)), 0);
    // The fixture holds a reference of its own on the cost type, because the lines and links of
    // the tests use it too. TearDown gives it up with Delete.
    m_costType = new ZRKostenart;
    m_costType->SetKey("LOHN");
    m_costType->IncrRefCounter();
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    m_line = new ZRLVKostenAnsatzItem;
    kasRoot->AddChild(m_line);
    m_line->SetKostenArt(m_costType, 0);
    m_line->SetMenge(ZRNumber(6), 0);
    m_s1->SetKostenAnsatzTree(kasRoot);
    // The loop variable is a reference to the pointer, so the new positions land in m_pos itself.
    for (auto*& p : m_pos) p = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    // The hook records the text and answers IDOK, so an update that reports something runs on
    // without a user. It captures this, which is why TearDown must put the old hook back before
    // the fixture is gone.
    m_oldHook = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      m_boxes.push_back(r.text);
      return korvel::host::IDOK;
    });
    // Two distinct texts let Count tell the messages apart: the first is expected for a position
    // shared as source, the second for a shared cost-estimate line.
    korvel::host::SetResourceString(20982, "Quelle mehrfach");
    korvel::host::SetResourceString(20984, "Zeile mehrfach");
  }
  void TearDown() override {
    // The option manager is global. A default left behind by one test would switch parts of the
    // update off in the next one.
    for (unsigned id : {16542u, 16543u}) theOptMgrPtr->RemoveDefault(id, &ZRLVNachUnternehmer::Category());
    korvel::host::SetMessageBoxHook(m_oldHook);
    m_costType->Delete();
  }

  // Puts the item under its parent in the LV's tree and also into the LV's item aggregate. The
  // caller gets a plain pointer for further setup and does not delete it.
  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // The assertion leaves only this helper when it fails. The calling test is marked as failed but
  // runs on with the position unlinked.
  void Link(ZRLVNUPosition* pos, ZRLVItem* reference) {
    ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, m_nu.lv, reference, 0, 0, 0, 0), 1);
  }
  // Counts recorded boxes, not occurrences: a box whose text holds the part twice still adds one.
  int Count(const std::string& part) const {
    int n = 0;
    for (const std::string& b : m_boxes) n += b.find(part) != std::string::npos ? 1 : 0;
    return n;
  }
  // Sets the default at the category of the subcontractor LV class, the same category from which
  // TearDown removes it.
  static void Option(unsigned id, const char* value) {
    theOptMgrPtr->SetDefault(id, value, &ZRLVNachUnternehmer::Category());
  }

  LvProject m_project;
  // Must stay behind m_project, because members are initialized in the order of their declaration
  // and this initializer uses the project.
  NuLv m_nu = MakeNuLv(m_project, 0, 0);
  ZRLV* m_source = nullptr;
  ZRLVPosition* m_s1 = nullptr;
  ZRLVPosition* m_s2 = nullptr;
  ZRLVKostenAnsatzItem* m_line = nullptr;
  ZRKostenart* m_costType = nullptr;
  ZRLVNUPosition* m_pos[3] = {};
  korvel::host::MessageBoxHook m_oldHook;
  std::vector<std::string> m_boxes;
};

TEST_F(NuUpdate, BothOptionsOffAnswerOneAndChangeNothing) {
  Link(m_pos[0], m_s1);
  // The 1 differs from the source's 10, so a quantity taken despite the switched-off options would
  // show.
  m_pos[0]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  Option(16542, "0");
  Option(16543, "0");
  int cost = 0, qty = 0;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(1));
  EXPECT_EQ(cost + qty, 0);
}

// Update looks at the first link of a position for its values, but a source counts as shared
// through its links as a whole. m_s1 has three, one of them the second link of m_pos[0], so
// m_pos[1] and m_pos[2] are passed over with a single message for both.
TEST_F(NuUpdate, QuantitiesComeFromTheFirstLinkAndSharedSourcesAreSkippedWithOneMessage) {
  Link(m_pos[0], m_s2);
  Link(m_pos[0], m_s1);  // a second link: the first decides
  Link(m_pos[1], m_s1);
  Link(m_pos[2], m_s1);  // m_s1 is the first source of two positions
  m_pos[0]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  m_pos[1]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  // Changed after the link was made: the expected 21 shows that the update reads the source when
  // it runs and not a value remembered by the link.
  m_s2->SetLVMenge(ZRFormulaNumber(ZRNumber(21)), 0);
  // Starting at 5 shows that Update adds to the caller's counter. One position takes quantities,
  // which gives 6.
  int cost = 0, qty = 5;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(21));
  EXPECT_EQ(ZRNumber(m_pos[0]->GetVAMenge()), ZRNumber(24));
  EXPECT_EQ(ZRNumber(m_pos[1]->GetLVMenge()), ZRNumber(1));  // m_s1 has three links: skipped
  EXPECT_EQ(Count("Quelle mehrfach"), 1);           // once per run
  EXPECT_EQ(qty, 6);                                // counters only grow
}

TEST_F(NuUpdate, OnlyThePositionOfAUnitWithRealBiddersKeepsItsQuantities) {
  RealAward award = AddRealAward(m_nu, "AE1", 1);
  Link(m_pos[0], m_s1);
  Link(m_pos[1], m_s2);
  // Only m_pos[0] joins the award unit. m_pos[1] comes later in the same LV and proves that the
  // update skips one position instead of ending its run there.
  ASSERT_EQ(m_pos[0]->AddToVergabeEinheit(award.unit), 1);
  m_pos[0]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  int cost = 0, qty = 0;
  m_nu.lv->Update(cost, qty);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(1));
  EXPECT_EQ(ZRNumber(m_pos[1]->GetLVMenge()), ZRNumber(20));  // the next position still gets its quantities
  EXPECT_EQ(qty, 1);
}

TEST_F(NuUpdate, ACostLineWithFactorZeroKeepsItsQuantitiesAndLinesSharedAreSkipped) {
  Link(m_pos[0], m_line);
  m_line->SetFaktorType('L');
  m_line->SetFaktor(ZRNumber(0));
  // The expected quantity is asked from the line itself after the factor is set, so the test does
  // not repeat the formula. The assertion after it makes sure that the zero factor has not simply
  // produced an empty number.
  const ZRNumber lvq = m_line->GetAnteiligeMengeNU(0, 3);
  ASSERT_FALSE(lvq.IsEmpty());
  int cost = 0, qty = 0;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), lvq);

  // The second link turns the line into a shared source. The quantity is set back to 1 first,
  // because the earlier run already left the right value there and a skipped position could not be
  // told from an updated one.
  Link(m_pos[1], m_line);
  m_pos[0]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  m_nu.lv->Update(cost, qty);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(1));
  EXPECT_EQ(Count("Zeile mehrfach"), 1);
}

TEST_F(NuUpdate, TheSourceKeepsItsQuantityTypeAndCostKindAndTheInquiryPhaseSetsNoAwardLimit) {
  struct Case {
    const char* name;
    bool costType;
  };
  const Case cases[] = {{"position source", false}, {"cost-type source", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds a position of its own. That of the first case stays linked, so the second run
    // goes over both kinds of source.
    auto* pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    if (c.costType)
      ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, m_nu.lv, m_costType, 0, 0, 0, 0), 1);
    else
      Link(pos, m_s2);
    // Neither is what the evaluations switch to last.
    m_source->SetMengenTyp(2);
    // Both settings belong to the source LV and are visible to its other users. The evaluation may
    // switch them while it runs but has to restore what it found, here 2 and 3.
    m_source->SetKostenTyp(3);
    int cost = 0, qty = 0;
    m_nu.lv->Update(cost, qty);
    EXPECT_EQ(m_source->GetMengenTyp(), 2);
    EXPECT_EQ(m_source->GetKostenTyp(), 3);
    // The LV has not been moved to the order phase, so the award limit has to stay empty for
    // either kind of source.
    EXPECT_TRUE(pos->GetNuGdV().GetValue().IsEmpty());
    if (!c.costType) {
      EXPECT_EQ(ZRNumber(pos->GetLVMenge()), ZRNumber(20));
    }
  }
}

TEST_F(NuUpdate, OrderLinesGiveOwnCostingAndAwardLimitAndALimitDrivenByAFactorStays) {
  // The phase decides whether an award limit is taken over. In the preceding test, which leaves it
  // alone, the limit stays empty.
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(1), 1);
  ZRLV* order = m_project.AddAnyLV(LvKind::Auftrag, "Auftrag");
  auto* root = dynamic_cast<ZRLVItem*>(order->GetLVItemTree()->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* source = Add<ZRLVPosition>(order, root);
  source->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  source->SetVAMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  source->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(source);
  ZRLVKostenAnsatzItem* lines[2] = {};
  // Two equal lines are needed because a line linked from two positions would be skipped as
  // shared. Quantity 4, value 100 and limit 50 are the figures behind the expected results below.
  for (auto*& line : lines) {
    line = new ZRLVKostenAnsatzItem;
    kasRoot->AddChild(line);
    line->SetKostenArt(m_costType, 0);
    line->SetMenge(ZRNumber(4), 0);
    line->SetWert(ZRExtendedNumber(100));
    line->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0, true);
  }
  ZRLVNUPosition* own = m_pos[0];
  ZRLVNUPosition* driven = m_pos[1];
  ASSERT_EQ(own->CreateZuordnung(nullptr, order, m_nu.lv, lines[0], 0, 0, 0, 0), 1);
  ASSERT_EQ(driven->CreateZuordnung(nullptr, order, m_nu.lv, lines[1], 0, 0, 0, 0), 1);
  // The base 100 and the factor 1.2 give a limit of 120. This makes it a limit driven by a factor,
  // which the update must not replace by the one of the line.
  driven->SetNuGdVEPAG(ZRCurrencyNumber(ZRNumber(100), "EUR"));
  driven->SetNuGdVFaktor(ZRNumber(1.2), 0);
  ASSERT_NEAR(driven->GetNuGdV().GetValue().GetRawValue(), 120, 1e-9);
  // Both costings start at 1, so the expected 25, which is 100 / 4, can only come from the update.
  own->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(1), "EUR"));
  driven->SetNuEigenKalkulation(ZRFormulaCurrencyNumber(ZRNumber(1), "EUR"));

  int cost = 0, qty = 0;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  // Both positions count for the cost, although the second one keeps its limit: the factor
  // protects the limit only, not the own costing.
  EXPECT_EQ(cost, 2);
  // Own costing: the line's value per its quantity.
  EXPECT_NEAR(own->GetNuEigenKalkulation().GetValue().GetRawValue(), 25, 1e-9);
  EXPECT_NEAR(driven->GetNuEigenKalkulation().GetValue().GetRawValue(), 25, 1e-9);
  // The award limit: the line's limit over its absolute VA quantity per the taken VA quantity.
  const ZRNumber y = lines[0]->GetAbsVAMenge();
  const ZRNumber va = ZRNumber(own->GetVAMenge());
  // Without two usable quantities the line's limit is expected unchanged at 50. Otherwise it is
  // rescaled by y / va, and the test on zero keeps the division defined.
  double limit = 50;
  if (!y.IsEmpty() && y != ZRNumber(0) && !va.IsEmpty() && va != ZRNumber(0))
    limit = 50 * y.GetRawValue() / va.GetRawValue();
  ASSERT_FALSE(own->GetNuGdV().GetValue().IsEmpty());
  EXPECT_NEAR(own->GetNuGdV().GetValue().GetRawValue(), limit, 1e-6);
  EXPECT_NEAR(driven->GetNuGdV().GetValue().GetRawValue(), 120, 1e-9);
  EXPECT_EQ(driven->GetNuGdVFaktor(), ZRNumber(1.2));
}

TEST_F(NuUpdate, APreviousValuePositionTakesWhatTheSourceLvDrawsFromIt) {
  ZRLV* vorwert = m_project.AddAnyLV(LvKind::Vorwert, "VW");
  auto* vwRoot = dynamic_cast<ZRLVItem*>(vorwert->GetLVItemTree()->GetRoot());
  ASSERT_NE(vwRoot, nullptr);
  auto* vwPos = Add<ZRLVPosition>(vorwert, vwRoot);
  // The position's own quantity of 1 must not turn up in the result. What counts is the sum drawn
  // from it, 30 and 36.
  vwPos->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  ASSERT_EQ(m_source->GetLVGrunddaten()->AddVorwert(vorwert), 1);
  // The offer's two positions draw on it: 10 + 20 in LV and 12 + 24 in VA quantity.
  m_s1->SetVorwertPtr(vwPos, 1);
  m_s2->SetVorwertPtr(vwPos, 1);
  // The source LV passed here is the offer, although the referenced position lies in the
  // previous-value LV. This pairing asks for what the offer draws from that position.
  ASSERT_EQ(m_pos[0]->CreateZuordnung(nullptr, m_source, m_nu.lv, vwPos, 0, 0, 0, 0), 1);
  int cost = 0, qty = 0;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  EXPECT_EQ(qty, 1);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(30));
  EXPECT_EQ(ZRNumber(m_pos[0]->GetVAMenge()), ZRNumber(36));
}

TEST_F(NuUpdate, ASourceOutsideItsLvsActiveFilterIsSkipped) {
  Link(m_pos[0], m_s1);
  Link(m_pos[1], m_s2);
  m_pos[1]->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  // The filter of the source LV is switched on after linking, so the links themselves are intact
  // and only the update has to respect it.
  m_source->SetFilterState(1);
  m_s1->SetTreeFilterState(2);  // m_s1 passes the filter, m_s2 does not
  m_s1->SetConditionFilterState(1);
  m_s2->SetConditionFilterState(0);
  // These assertions pin the precondition: without one position inside and one outside the filter
  // the results below would prove nothing.
  ASSERT_TRUE(m_s1->IsInFilter());
  ASSERT_FALSE(m_s2->IsInFilter());
  int cost = 0, qty = 0;
  EXPECT_EQ(m_nu.lv->Update(cost, qty), 1);
  EXPECT_EQ(ZRNumber(m_pos[0]->GetLVMenge()), ZRNumber(10));
  EXPECT_EQ(ZRNumber(m_pos[1]->GetLVMenge()), ZRNumber(1));
  EXPECT_EQ(qty, 1);
  m_source->SetFilterState(0);
}

// A source LV that draws on a previous-value LV is not loaded by the link
// check: reopened over a new connection, the update has it recalculated
// (which loads its tree) before it reads the source position.
TEST_F(NuUpdate, AnUnloadedSourceLvIsRecalculatedFirst) {
  ZRLV* vorwert = m_project.AddAnyLV(LvKind::Vorwert, "VW");
  ASSERT_EQ(m_source->GetLVGrunddaten()->AddVorwert(vorwert), 1);
  Link(m_pos[0], m_s1);
  ZRDatabase* db = m_project.GetDatabase();
  // The three LVs are saved separately, the two that are referred to before the subcontractor LV.
  ASSERT_EQ(db->Save(vorwert), 1);
  ASSERT_EQ(db->Save(m_source), 1);
  ASSERT_EQ(db->Save(m_nu.lv), 1);

  // The second connection builds its own objects from the file. The trees already loaded through
  // the first one therefore do not hide whether the update loads anything.
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  auto* pos = dynamic_cast<ZRLVNUPosition*>(second->LookUp(m_pos[0]->GetObjId()));
  ASSERT_NE(pos, nullptr);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  ZRLV* source = links[0]->GetSourceLv();
  ASSERT_NE(source, nullptr);
  // Neither loading the subcontractor LV nor following the link may have loaded the source's tree.
  // Otherwise the check after the update would hold without the update doing anything.
  ASSERT_FALSE(source->IsItemTreeLoaded());
  int cost = 0, qty = 0;
  EXPECT_EQ(lv->Update(cost, qty), 1);
  EXPECT_TRUE(source->IsItemTreeLoaded());
  EXPECT_EQ(qty, 1);
  EXPECT_EQ(ZRNumber(pos->GetLVMenge()), ZRNumber(10));
  EXPECT_EQ(ZRNumber(pos->GetVAMenge()), ZRNumber(12));
}

}  // namespace subcontract_nu_update_test
