// The subcontractor reports: the award-unit and position cursors, the
// bidder-ranking and award-overview extractions, the bidder-ranking report
// (3397) and the supplements report (19783). The LV root and the units
// answer the values the test gives them; the rest is the real LV.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatzAdapter.h"
#include "common/NuFixture.h"
#include "evaluation/ZRLVExNuVergabe.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "reports/ZRLVNuRptInterface.h"
#include "reports/ZRLvRptNuNTInterface.h"
#include "reports/ZRNuLvRptIterators.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRException.h"

namespace reports_nu_ranking_reports_test {

using namespace korvel::test;

// A unit that answers its bidder lists by kind as the test gives them.
class RankUnit : public StubEinheit {
 public:
  // Lists the test fills by hand, independent of the bidder tree that Bidder builds. A kind
  // without an entry gives an empty list, because operator[] inserts an empty vector for it.
  std::map<int, std::vector<ZRVergabeBieter*>> byKind;
  using StubEinheit::GetBieter;
  // Ignores the arguments after the kind. It appends in the order the test gave, so that order is
  // the ranking the reports see, and the result counts entries the list already held.
  int GetBieter(ZRPtrArray<ZRVergabeBieter*>& list, int kind, int, int, ZRLVItem*) override {
    for (ZRVergabeBieter* b : byKind[kind]) list.Add(b);
    return list.GetSize();
  }
};

// The LV root with the subcontracting values of the test, per bidder.
class RankRoot : public ZRLVRoot {
 public:
  std::vector<ZRVergabeEinheit*> units;
  // Keyed by bidder alone. A bidder without an entry has an empty number, which the reports show
  // differently from 0.
  std::map<ZRVergabeBieter*, double> rank, ep, gp, aaf;
  // Appends the units in the order given, which the extraction tests use to check which unit stays
  // first and how the others are sorted.
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& out) override {
    for (ZRVergabeEinheit* u : units) out.Add(u);
    return out.GetSize();
  }
  // Looks the bidder up with find, so asking for a missing one adds nothing to the map. Missing
  // gives the default ZRExtendedNumber and a stored 0 gives the number 0.
  static ZRExtendedNumber Of(const std::map<ZRVergabeBieter*, double>& m, ZRVergabeBieter* b) {
    auto it = m.find(b);
    return it == m.end() ? ZRExtendedNumber() : ZRExtendedNumber(ZRNumber(it->second));
  }
  // Quantity type, unit and position index are ignored here and in the getters below, so a value
  // depends on the bidder alone.
  ZRExtendedNumber GetNuBieterRangfolge(int, QT, AE, B b) override { return Of(rank, b); }
  ZRExtendedNumber GetNuGP(int, QT, AE, B b) override { return Of(gp, b); }
  ZRExtendedCurrencyNumber GetNuEP(int, QT, AE, B b) override { return ZRCurrencyNumber(Of(ep, b), ""); }
  ZRFormulaNumber GetNuAAF(AE, B b) override { return ZRFormulaNumber(Of(aaf, b)); }
  using ZRLVRoot::GetNuGP;
  using ZRLVRoot::GetNuEP;
};

// A subcontractor position that names the units the test gives it.
class UnitPosition : public ZRLVNUPosition {
 public:
  // Empty means a position that belongs to no unit, which the LV-wide position cursor is expected
  // to list.
  std::vector<ZRVergabeEinheit*> units;
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& out) override {
    for (ZRVergabeEinheit* u : units) out.Add(u);
    return static_cast<int>(units.size());
  }
  // Compares pointers, not ids or names, so a unit matches when the very object is in the list.
  int HasNUVergabeEinheit(ZRVergabeEinheit* u) override {
    for (ZRVergabeEinheit* x : units)
      if (x == u) return 1;
    return 0;
  }
};

// Swaps the LV's item tree root for a RankRoot, so the reports run on the real LV but get their
// subcontracting values from the maps. The LV starts without units, and each test adds its own
// with Unit and Bidder.
class NuReports : public ::testing::Test {
 protected:
  NuReports() {
    // These texts turn up in the expected values: 12471 and 15151 are the prefixes in "Auftrag:
    // Maier" and "Vergabe: Maier", and 14461 stands in for a missing rank.
    korvel::host::SetResourceString(12470, "Teil: ");
    korvel::host::SetResourceString(12471, "Auftrag: ");
    korvel::host::SetResourceString(15151, "Vergabe: ");
    korvel::host::SetResourceString(14461, "ohne Rang");
    korvel::host::SetResourceString(14138, "ja");
    korvel::host::SetResourceString(14139, "nein");
    m_tree = m_nu.lv->GetLVItemTree();
    // Kept so that the destructor can put it back.
    m_oldRoot = m_tree->GetRoot();
    m_root.SetLv(m_nu.lv);
    m_tree->SetRoot(&m_root);
  }
  // The old root has to return before the members go: m_root is a plain member destroyed ahead of
  // m_nu and m_project, and the tree would otherwise keep a pointer to a dead root.
  ~NuReports() override { m_tree->SetRoot(m_oldRoot); }

  // Adds a unit to the LV's award tree together with a bidder of type TYPE_VERGABE as the root of
  // its bidders. Units come out of the plain unit cursor in the order of these calls, whichever is
  // active.
  RankUnit* Unit(const char* shortName, bool active = false) {
    auto* unit = new RankUnit;
    unit->active = active;
    m_nu.lv->GetVergabeTree()->AddChildNode(m_nu.lv->GetVergabeTree()->GetRoot(), unit);
    unit->SetKurzBez(shortName, 0);
    unit->bez = ZRString(std::string("Bez ") + shortName);
    auto* award = new StubBieter;
    award->type = ZRVergabeBieter::TYPE_VERGABE;
    award->unit = unit;
    award->bez = "Vergabe";
    // Tests mark a unit as awarded by pointing awarded or partlyAwarded at this bidder. Bidder
    // hangs further bidders below it.
    unit->bidderRoot = award;
    unit->SetVergabeBieter(award);
    m_nu.lv->GetVergabeBieterAggr().Add(award);
    return unit;
  }
  // Needs a unit made by Unit, since the new bidder becomes a child of its bidderRoot. It does not
  // enter byKind; a test that wants the bidder in a ranking must list it there too.
  StubBieter* Bidder(RankUnit* unit, const char* name, int type = ZRVergabeBieter::TYPE_REAL) {
    auto* b = new StubBieter;
    b->unit = unit;
    b->type = type;
    b->bez = name;
    unit->bidderRoot->AddChildNode(b);
    m_nu.lv->GetVergabeBieterAggr().Add(b);
    return b;
  }
  // Renders a row as "unit:bidder", with "-" for a unit's own row that has no bidder, as in
  // "AE2:-". The rows must be ZRVergabeAnsatzAdapter objects with a unit set.
  static std::vector<std::string> Names(ZRPtrArray<ZRModelObject*>* rows) {
    std::vector<std::string> out;
    for (ZRModelObject* row : *rows) {
      auto* a = dynamic_cast<ZRVergabeAnsatzAdapter*>(row);
      ZRVergabeBieter* b = a->GetActiveVergabeBieter();
      out.push_back(std::string(a->GetActiveVergabeEinheit()->GetKurzBez()) + ":" +
                    (b ? std::string(b->GetBez()) : std::string("-")));
    }
    return out;
  }

  // The declaration order counts: the project must exist before MakeNuLv uses it, and m_root,
  // declared last of the three, is destroyed first.
  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 0, 0);
  RankRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRNode* m_oldRoot = nullptr;
};

// ---- cursors -------------------------------------------------------------------------------

TEST_F(NuReports, UnitCursorsListAllOrTheAwardedUnitsAndEndAtOnceWithoutUnits) {
  // A cursor over an LV without units must be done straight after Reset, so a report loop never
  // enters its body.
  ZRNuLvRptAEIterator none(m_nu.lv);
  none.Reset();
  EXPECT_EQ(none.IsDone(), 1);
  EXPECT_EQ(none.GetCurrent(), nullptr);
  ZRNuLvRptNTAEIterator noneAwarded(m_nu.lv);
  noneAwarded.Reset();
  EXPECT_EQ(noneAwarded.IsDone(), 1);

  RankUnit* a = Unit("A");
  RankUnit* b = Unit("B");
  RankUnit* c = Unit("C", true);
  RankUnit* d = Unit("D");
  // A is awarded and C partly awarded, while B and D are neither and must drop out of the second
  // cursor.
  a->awarded = a->bidderRoot;
  c->partlyAwarded = c->bidderRoot;
  (void)b;
  (void)d;
  // Takes the base type, so the same loop drives ZRNuLvRptNTAEIterator as well. Reset comes first,
  // which lets a cursor be walked again.
  auto walk = [](ZRNuLvRptAEIterator& it) {
    std::string out;
    for (it.Reset(); !it.IsDone(); it.Next()) out += it.GetCurrent()->GetKurzBez();
    return out;
  };
  ZRNuLvRptAEIterator all(m_nu.lv);
  // C is active but stays third: this cursor keeps the order of creation, unlike the awarded one
  // below.
  EXPECT_EQ(walk(all), "ABCD");
  // Only awarded or partly awarded units, the active one first.
  ZRNuLvRptNTAEIterator awarded(m_nu.lv);
  EXPECT_EQ(walk(awarded), "CA");
  // Past the end: no current unit, a value raises the range error.
  EXPECT_EQ(awarded.GetCurrent(), nullptr);
  // Choosing a field past the end is allowed; it is reading the value that throws.
  awarded.GotoChild(12678);
  EXPECT_THROW(awarded.GetValue(""), ZRException);
}

TEST_F(NuReports, UnitCursorFieldsReadTheUnitAndItsAwardedBidder) {
  // The order phase decides the prefix of field 4622: "Auftrag: " here, "Vergabe: " once the phase
  // is set back to 0 further down.
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(1), 1);
  RankUnit* unit = Unit("AE1", true);
  RankUnit* open = Unit("AE2");
  // The cast holds because Unit creates the bidderRoot as a StubBieter.
  StubBieter* award = static_cast<StubBieter*>(unit->bidderRoot);
  award->bez = "Maier";
  award->kennzeichen = "M";
  award->zusatzkosten = ZRExtendedNumber(ZRNumber(7));
  unit->awarded = award;
  unit->vergabeDatum = ZRDate(2026, 3, 1);
  unit->SetVergabeBearbeiter("Kunz");
  m_root.ep[award] = 12;
  m_root.gp[award] = 600;
  // Field 6367 is the total divided by this factor: 600 / 1.5 = 400. The unit price in 3169 stays
  // at 12, undivided.
  m_root.aaf[award] = 1.5;
  ZRNuLvRptAEIterator it(m_nu.lv);
  it.Reset();
  struct Case {
    unsigned field;
    std::string expected;
  };
  // The expected date goes through the same Format call as the code's own dates, so the case does
  // not depend on how dates are written.
  const std::vector<Case> cases = {
      {12678, "AE1"}, {3634, "Bez AE1"}, {20056, "1"}, {4622, "Auftrag: Maier"}, {12507, "M"},
      {19358, "Maier"}, {19359, "1"}, {3169, "12"}, {6367, "400"}, {15591, ""}, {15590, ""},
      {16082, "7"}, {16633, "Kunz"}, {16632, std::string(ZRDate(2026, 3, 1).Format(ZRString()))}, {9351, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    it.GotoChild(c.field);
    EXPECT_EQ(std::string(it.GetValue("")), c.expected);
  }
  // Extra costs spread over the prices stand in parentheses.
  unit->effZusatzkosten = true;
  it.GotoChild(16082);
  EXPECT_EQ(std::string(it.GetValue("")), "(7)");
  // A factor of 0 or none leaves the total undivided.
  for (double factor : {0.0, -1.0}) {
    // The -1 is a marker, not a factor: it removes the entry so the getter answers an empty
    // number, while 0.0 is stored as a real zero.
    if (factor < 0)
      m_root.aaf.erase(award);
    else
      m_root.aaf[award] = factor;
    it.GotoChild(6367);
    EXPECT_EQ(std::string(it.GetValue("")), "600");
  }
  // Partly awarded outside the order phase; a unit without award has no bidder.
  unit->awarded = nullptr;
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(0), 1);
  // Set after the phase change, with awarded already cleared, so the bidder shown can come from
  // the partial award alone.
  unit->partlyAwarded = award;
  it.Reset();
  it.GotoChild(4622);
  EXPECT_EQ(std::string(it.GetValue("")), "Vergabe: Maier");
  it.Next();
  ASSERT_EQ(it.GetCurrent(), open);
  // These fields read the awarded bidder or the award, so the open unit answers empty texts; 19359
  // is a flag and answers "0".
  for (unsigned field : {4622u, 12507u, 19359u, 3169u, 6367u, 16632u}) {
    it.GotoChild(field);
    EXPECT_EQ(std::string(it.GetValue("")), field == 19359 ? "0" : "") << field;
  }
}

// Works on an LV of its own with real units, because the activation and the database lock are
// under test. The fixture's stubs are not used.
TEST_F(NuReports, ReadingFieldActivateMakesTheUnitActiveOnlyWhenTheLvMayChange) {
  NuAward award;
  RealAward second = AddRealAward(award.nu, "AE2", 0);
  award.a.unit->SetActive(1);
  ASSERT_EQ(award.nu.lv->GetActiveVergabeEinheit(), award.a.unit);
  ZRNuLvRptAEIterator it(award.nu.lv);
  it.Reset();
  it.Next();
  ASSERT_EQ(it.GetCurrent(), second.unit);
  // Reading this field has a side effect: it makes the cursor's current unit the active one.
  // GotoChild alone changes nothing yet.
  it.GotoChild(21546);

  // Another session holds the LV: nothing changes.
  ASSERT_EQ(award.project.GetDatabase()->Save(award.nu.lv), 1);
  // A second session on the same project path stands for another user. The LV was saved just
  // before so that this session can load it by its id.
  std::unique_ptr<ZRDatabase> session = ZRDatabase::Open(ZRString(award.project.GetPath().string()));
  ZRPersistent* other = session->LoadObject(award.nu.lv->GetObjId());
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->Lock(nullptr, nullptr, 0, 0), 1);
  // The text is empty whether or not the activation succeeds, so the outcome has to be checked on
  // the LV's active unit.
  EXPECT_EQ(std::string(it.GetValue("")), "");
  EXPECT_EQ(award.nu.lv->GetActiveVergabeEinheit(), award.a.unit);
  other->Unlock();

  // The same read again, without moving the cursor, now succeeds because the lock is gone.
  EXPECT_EQ(std::string(it.GetValue("")), "");
  EXPECT_EQ(award.nu.lv->GetActiveVergabeEinheit(), second.unit);
}

TEST_F(NuReports, PositionCursorListsTheUnitsPositionsOrThoseOfNoUnit) {
  RankUnit* unit = Unit("AE1", true);
  // Puts a position below m_root and into the LV's item aggregate. An empty units list makes it a
  // position of no unit.
  auto add = [&](const char* oz, std::vector<ZRVergabeEinheit*> units) {
    auto* p = new UnitPosition;
    p->units = std::move(units);
    m_tree->AddChild(&m_root, p);
    m_nu.lv->GetLeistItemAggr().Add(p);
    p->SetOrdnungsZahl(oz);
    p->SetKurzText(ZRString(std::string("Text ") + oz));
    return p;
  };
  add("01", {unit});
  add("02", {});
  add("03", {unit});
  add("04", {});
  // The field is chosen once before the loop and stays chosen across Next.
  auto walk = [](ZRNuLvRptPosIterator& it, unsigned field) {
    std::string out;
    it.Reset();
    it.GotoChild(field);
    for (; !it.IsDone(); it.Next()) out += std::string(it.GetValue("")) + ";";
    return out;
  };
  ZRNuLvRptPosIterator ofLv(m_nu.lv);
  // Built on the LV, the cursor lists the positions that no unit names: 02 and 04. Built on a
  // unit, it lists that unit's positions, 01 and 03.
  EXPECT_EQ(walk(ofLv, 2826), "02;04;");
  ZRNuLvRptPosIterator ofUnit(unit);
  EXPECT_EQ(walk(ofUnit, 2830), "Text 01;Text 03;");
  // An unknown field gives an empty text per position, hence two bare separators for the two
  // positions.
  EXPECT_EQ(walk(ofUnit, 9999), ";;");
  EXPECT_THROW(ofUnit.GetValue(""), ZRException);
  // The cast selects the constructor that takes a unit. With a null unit the cursor is done even
  // before a Reset.
  ZRNuLvRptPosIterator ofNone(static_cast<ZRVergabeEinheit*>(nullptr));
  EXPECT_TRUE(ofNone.IsDone());
  // Removing the positions again keeps the root as the test made it.
  while (m_root.ZRNode::GetNumChilds() > 0) m_root.ZRNode::RemoveChildAt(0, 0);
}

// ---- extractions ---------------------------------------------------------------------------

TEST_F(NuReports, RankingListsPerUnitItsOwnRowTheRankedTheLeftOutAndThePseudoBidders) {
  RankUnit* active = Unit("AE2", true);
  RankUnit* first = Unit("AE1");
  RankUnit* empty = Unit("AE3");
  StubBieter* b1 = Bidder(active, "B1");
  StubBieter* b2 = Bidder(active, "B2");
  StubBieter* b3 = Bidder(active, "B3");
  StubBieter* own = Bidder(active, "EK", ZRVergabeBieter::TYPE_EIGENKALK);
  // B2 stands before B1 on purpose: the rows must follow this list, not the names or the order of
  // creation.
  active->byKind[NuBieterReal] = {b2, b1};
  // B3 is in this list but not in the ranked one, which makes it a left-out bidder that follows
  // the ranked ones. B1 and B2 are in both and still get one row each.
  active->byKind[NuBieterRealAndVergabe] = {b1, b2, b3};
  active->byKind[NuBieterKalkuliert] = {own};
  StubBieter* c1 = Bidder(first, "C1");
  first->byKind[NuBieterReal] = {c1};
  first->byKind[NuBieterRealAndVergabe] = {c1};

  // At the LV's root only the active (first) unit counts.
  RankRoot* root = &m_root;
  // AE3 comes before AE1 here, so that the sorted result further down differs from the input
  // order.
  root->units = {active, empty, first};
  ZRLVExNuBieterRangfolge atRoot(root);
  EXPECT_EQ(Names(atRoot.GetAuswertungsItemArray()),
            (std::vector<std::string>{"AE2:-", "AE2:B2", "AE2:B1", "AE2:B3", "AE2:EK"}));
  // A second build doubles the rows.
  EXPECT_EQ(atRoot.GetAuswertungsItemArray()->GetSize(), 10);

  // Below the root every unit counts: the first stays, the rest sorted.
  RankRoot below;
  below.SetLv(m_nu.lv);
  below.units = {active, empty, first};
  // Being a child of m_root makes this item count as below the root. It is a local object, so the
  // loop further down detaches it before the test ends and it is destroyed.
  m_tree->AddChild(&m_root, &below);
  ZRLVExNuBieterRangfolge atItem(&below);
  // From the input AE2, AE3, AE1 the first stays in place and the others are sorted to AE1, AE3.
  // AE3 has no bidders and keeps just its own row.
  EXPECT_EQ(Names(atItem.GetAuswertungsItemArray()),
            (std::vector<std::string>{"AE2:-", "AE2:B2", "AE2:B1", "AE2:B3", "AE2:EK", "AE1:-", "AE1:C1", "AE3:-"}));
  // The report header's bidders: the active unit's ranked and left-out ones.
  ZRPtrArray<ZRVergabeBieter*> header;
  // The three are B2, B1 and B3. The unit's own row and the pseudo bidder EK are left out, as are
  // the bidders of AE1.
  ASSERT_EQ(atItem.CreateAuswertungsItemArrayForRpt(header), 3u);
  EXPECT_EQ(header[0], b2);
  EXPECT_EQ(header[2], b3);
  while (m_root.ZRNode::GetNumChilds() > 0) m_root.ZRNode::RemoveChildAt(0, 0);
  // No units: no rows.
  root->units.clear();
  // A fresh object, because the earlier one still holds its ten rows.
  ZRLVExNuBieterRangfolge noUnits(root);
  EXPECT_EQ(noUnits.GetAuswertungsItemArray()->GetSize(), 0);
}

TEST_F(NuReports, AwardOverviewListsTheDoneUnitsTheActiveFirst) {
  RankUnit* a = Unit("A");
  RankUnit* b = Unit("B");
  RankUnit* c = Unit("C", true);
  a->awarded = a->bidderRoot;
  // B is partly awarded and must not appear, although the awarded-unit cursor would list such a
  // unit.
  b->partlyAwarded = b->bidderRoot;
  c->awarded = c->bidderRoot;
  ZRLVExNuAuftragsVergabe overview(m_nu.lv);
  EXPECT_EQ(Names(overview.GetAuswertungsItemArray()), (std::vector<std::string>{"C:Vergabe", "A:Vergabe"}));
  auto* row = dynamic_cast<ZRVergabeAnsatzAdapter*>(overview.GetAuswertungsItemArray()->GetAt(0));
  // The rows carry the LV's root as their position, so values read through them are those of the
  // whole LV.
  EXPECT_EQ(row->GetActiveLvLeistItemPtr(), &m_root);
}

// ---- bidder ranking report -----------------------------------------------------------------

TEST_F(NuReports, RankingReportGivesARowPerUnitAndBidderWithTheirFields) {
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(1), 1);
  m_nu.lv->SetName("NU Rohbau");
  RankUnit* unit = Unit("AE1", true);
  StubBieter* b1 = Bidder(unit, "B1");
  StubBieter* b2 = Bidder(unit, "B2");
  StubBieter* b3 = Bidder(unit, "B3");
  StubBieter* gdv = Bidder(unit, "GdV", ZRVergabeBieter::TYPE_GDV);
  // Field 21868 takes its 900 from the bidder itself; m_root.gp has no entry for b1.
  b1->gp = ZRExtendedNumber(ZRNumber(900));
  b1->zusatzkosten = ZRExtendedNumber(ZRNumber(5));
  unit->byKind[NuBieterReal] = {b1, b2, b3};
  unit->byKind[NuBieterKalkuliert] = {gdv};
  unit->awarded = b1;
  unit->bidderRoot = b1;  // b1 is the unit's award bidder
  m_root.units = {unit};
  m_root.rank[b1] = 1;
  // b3 gets no rank, which should show as "ohne Rang" rather than as an empty text.
  m_root.rank[b2] = 2;
  m_root.ep[b1] = 10;
  m_root.aaf[b1] = 1.1;
  ZRLVNuRptInterface source(m_nu.lv);
  EXPECT_EQ(source.GetInterfaceId(), 3397u);
  EXPECT_EQ(source.GetBO(), m_nu.lv);
  source.InitializeForReport();
  // The order is select the list, then Reset, then walk: Reset, IsDone and Next act on the list
  // chosen last.
  source.GotoChild(ZRLVNuRptInterface::kRowList, nullptr);
  source.Reset();
  int rows = 0;
  for (; !source.IsDone(); source.Next()) ++rows;
  EXPECT_EQ(rows, 5);  // the unit's own row, three bidders, the pseudo bidder

  struct Case {
    int row;
    unsigned field;
    const char* expected;
  };
  // Rows 0 to 4 are the unit, b1, b2, b3 and the pseudo bidder. Field 3144 is empty for the unit
  // and the pseudo bidder but "ohne Rang" for the unranked b3, and the "Auftrag: " prefix goes to
  // the awarded b1 alone. The factor 1.1 is written with a decimal comma.
  const std::vector<Case> cases = {
      {0, 5335, "NU Rohbau"}, {0, 9817, "0"}, {0, 3053, "AE1"}, {0, 4572, "Bez AE1"}, {0, 3144, ""},
      {0, 3167, ""}, {0, 3179, ""}, {0, 15952, ""}, {1, 3144, "1"}, {1, 3167, "Auftrag: B1"},
      {1, 6367, "10"}, {1, 3179, "1,1"}, {1, 21868, "900"}, {1, 15952, "5"}, {1, 15953, ""},
      {2, 3144, "2"}, {2, 3167, "B2"}, {3, 3144, "ohne Rang"}, {4, 3144, ""}, {4, 3167, "GdV"},
      {1, 3146, ""}, {1, 4571, "AE1"}, {4, 21868, ""}, {0, 7707, "0"}, {2, 21633, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.field));
    source.GotoChild(ZRLVNuRptInterface::kRowList, nullptr);
    source.Reset();
    for (int i = 0; i < c.row; ++i) source.Next();
    source.GotoChild(c.field, nullptr);
    ZRString text;
    EXPECT_EQ(std::string(source.GetValue(text, "")), c.expected);
    // Goes back up to the row list, so that the next case can select the list and start over from
    // row 0.
    source.GotoParent(ZRLVNuRptInterface::kRowList);
  }
  // Partly awarded outside the order phase.
  unit->awarded = nullptr;
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(0), 1);
  unit->partlyAwarded = b1;
  // No new InitializeForReport: the rows stay as built, and the prefix is worked out when the
  // value is read.
  source.Reset();
  source.Next();
  source.GotoChild(3167, nullptr);
  ZRString text;
  EXPECT_EQ(std::string(source.GetValue(text, "")), "Vergabe: B1");

  // Without units: no rows and an empty header.
  m_root.units.clear();
  source.InitializeForReport();
  source.GotoChild(ZRLVNuRptInterface::kRowList, nullptr);
  source.Reset();
  EXPECT_EQ(source.IsDone(), 1);
  source.GotoChild(5335, nullptr);
  EXPECT_EQ(std::string(source.GetValue(text, "")), "");
  // The description: root 2415 with fifteen values and the row list.
  auto* description = dynamic_cast<ZRLVNuRefObjDescr*>(source.GetRefObjectDescription());
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->GetRootItem()->GetId(), 2415u);
  // The sixteenth entry is the row list, found at index 15 after the fifteen values.
  EXPECT_EQ(description->GetRootItem()->GetItemCount(), 16);
  EXPECT_EQ(description->GetRootItem()->GetItemAt(15)->GetItemCount(), 14);
}

// ---- supplements report --------------------------------------------------------------------

// The sums per claim type of the subcontractor LV (protected there).
struct NuSupplementSums : ZRLVNachUnternehmer {
  using ZRLVNachUnternehmer::CalcNachtragSum;
};

// Adds three units and four supplements to the base fixture, whose constructor has already put
// m_root in place. AE1 is awarded and AE2 partly awarded; AE3 is neither, so its N4 must not show
// up in a list.
class NuSupplementsReport : public NuReports {
 protected:
  NuSupplementsReport() {
    // The report shows this status as "Angemeldet", without the leading number, while "Ab" is
    // shown unchanged.
    korvel::host::SetResourceString(14245, "1 Angemeldet");
    korvel::host::SetResourceString(14246, "Ab");
    // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(m_nu.lv->SetAuftragsPhase(1), 1);
    m_active = Unit("AE1", true);
    m_other = Unit("AE2");
    m_open = Unit("AE3");
    // The active unit's flag governs the supplement lists of all units: clearing it here also
    // empties the list of AE2.
    m_active->reLe = true;
    m_active->awarded = m_active->bidderRoot;
    m_other->partlyAwarded = m_other->bidderRoot;
    m_n1 = Supplement(m_active, "N1", 16, 100);
    m_n1->SetWorstCase(ZRCurrencyNumber(ZRNumber(120), ""));
    m_n1->SetStatusDatum(ZRDate(2026, 2, 1));
    // Leaves one history entry, which Walk counts as "h1" for N1; the current status is still
    // shown. The date is set beforehand so that it is there when the status is moved.
    m_n1->MoveStatus2History();
    // A supplement with this status counts as set aside: the list shows its sum as "(50)", and the
    // header leaves it out.
    m_n2 = Supplement(m_active, "N2", ZRLVNachtragItem::STATUS_0x400000, 50);
    m_n3 = Supplement(m_other, "N3", 256, 30);
    Supplement(m_open, "N4", 16, 7);
    m_claim = new ZRAnspruchsart;
    m_claim->SetKey("AG");
    m_nu.lv->GetUsedAnspruchsarten().Add(m_claim);
    // With a claim-type amount present the report shows 40 as N1's sum, not the 100 passed to
    // Supplement.
    m_n1->GetSummenGPMap()->SetAt(m_claim, ZRCurrencyNumber(ZRNumber(40), ""));
    // The LV's sums per claim type as its supplement calculation leaves
    // them; the status records are the test's own.
    (m_nu.lv->*(&NuSupplementSums::CalcNachtragSum))();
    // Drops the status records the calculation produced, so the single record added below is the
    // only one the report can list.
    m_nu.lv->GetGesAnArtStatiSumArr().RemoveAll();
    ZRNachtragStatiSummen record;
    record.m_text = "offen";
    record.m_summen.SetAt(m_claim, ZRCurrencyNumber(ZRNumber(25), ""));
    m_nu.lv->GetGesAnArtStatiSumArr().Add(record);
  }
  // The LV's list is emptied before the claim type is deleted, so that it does not keep a dangling
  // pointer. The fixture owns m_claim.
  ~NuSupplementsReport() override {
    m_nu.lv->GetUsedAnspruchsarten().RemoveAll();
    delete m_claim;
  }
  // Registers the supplement with the LV and ties it to the unit through SetAePtr, which decides
  // under which unit the report lists it.
  ZRNuNachtragItem* Supplement(RankUnit* unit, const char* number, long status, double sum) {
    auto* n = new ZRNuNachtragItem(m_nu.lv);
    m_nu.lv->GetNachtragAggr().Add(n);
    n->SetAePtr(unit);
    n->SetLfdNr(number);
    n->SetStatus(status);
    n->SetNachtragsSumme(ZRCurrencyNumber(ZRNumber(sum), ""));
    return n;
  }
  // Leaves the source on the chosen field. Sibling fields can be read one after another, but the
  // caller has to use GotoParent before walking on or entering a list.
  std::string Value(ZRLvRptNuNTInterface& source, unsigned field) {
    source.GotoChild(field, nullptr);
    ZRString text;
    std::string value = source.GetValue(text, "");
    return value;
  }
  // The lists as the engine walks them: per unit its short designation and
  // per supplement the fields, its history and its claim-type totals.
  std::string Walk(ZRLvRptNuNTInterface& source, const std::vector<unsigned>& fields) {
    std::string out;
    // Four lists are nested: units (18496), their supplements (19797), and below each supplement
    // its history (19805) and claim totals (19841).
    source.GotoChild(18496, nullptr);
    for (source.Reset(); !source.IsDone(); source.Next()) {
      out += Value(source, 12678) + "[";
      source.GotoParent(18496);
      source.GotoChild(19797, nullptr);
      for (source.Reset(); !source.IsDone(); source.Next()) {
        for (unsigned f : fields) out += Value(source, f) + "|";
        // Every inner read or list ends with a GotoParent to the level above it. Without that the
        // IsDone and Next of the enclosing loop would act on the wrong list.
        source.GotoParent(19797);
        source.GotoChild(19805, nullptr);
        int history = 0;
        for (source.Reset(); !source.IsDone(); source.Next()) ++history;
        out += "h" + std::to_string(history);
        source.GotoParent(19797);
        source.GotoChild(19841, nullptr);
        for (source.Reset(); !source.IsDone(); source.Next()) out += " " + Value(source, 14142) + "=" + Value(source, 13963);
        source.GotoParent(19797);
        out += ";";
      }
      source.GotoParent(18496);
      out += "]";
    }
    // Returns to the top level, so that header fields can be read right after a walk.
    source.GotoParent(0);
    return out;
  }

  RankUnit* m_active = nullptr;
  RankUnit* m_other = nullptr;
  RankUnit* m_open = nullptr;
  ZRNuNachtragItem* m_n1 = nullptr;
  ZRNuNachtragItem* m_n2 = nullptr;
  ZRNuNachtragItem* m_n3 = nullptr;
  ZRAnspruchsart* m_claim = nullptr;
};

TEST_F(NuSupplementsReport, ListsTheAwardedUnitsWithTheirSupplementsHistoryAndClaimTotals) {
  ZRLvRptNuNTInterface source(nullptr, m_nu.lv);
  EXPECT_EQ(source.GetInterfaceId(), 19783u);
  EXPECT_EQ(source.GetBO(), m_nu.lv);
  source.InitializeForReport();
  // 16800 number, 13963 sum, 20097 sum in KAW, 14252 GdV, 16805 status, 14254, 14141, 16817, 16816.
  EXPECT_EQ(Walk(source, {16800, 13963, 20097, 14252, 16805, 14254, 14141, 16817, 16816}),
            "AE1[N1|40|40||Angemeldet||nein|1||h1 AG=40;N2|(50)|(50)|()|||nein|1||h0 AG=;]"
            "AE2[N3|30|30||Ab||nein|1||h0 AG=;]");
  // The header sums the active unit's supplements that are not set aside
  // (N1's sum is that of its claim types).
  EXPECT_EQ(Value(source, 19844), "40");
  EXPECT_EQ(Value(source, 19852), "120");
  EXPECT_EQ(Value(source, 19856), "");
  EXPECT_EQ(Value(source, 19855), "");
  // The claim types in use with the active unit's sum, and the status sums.
  std::string claims;
  source.GotoChild(19817, nullptr);
  for (source.Reset(); !source.IsDone(); source.Next()) {
    // Field 19375 is read at two levels: here it is the claim type's sum for the active unit (40),
    // in the inner list the sum per status record (25).
    claims += Value(source, 14142) + "=" + Value(source, 19375) + " [";
    source.GotoParent(19817);
    source.GotoChild(19842, nullptr);
    for (source.Reset(); !source.IsDone(); source.Next()) claims += Value(source, 14255) + ":" + Value(source, 19375);
    source.GotoParent(19817);
    claims += "]";
  }
  EXPECT_EQ(claims, "AG=40 [offen:25]");
  // Other fields and lists answer empty texts.
  source.GotoParent(0);
  EXPECT_EQ(Value(source, 4711), "");
  // An unknown field chosen as if it were a list counts as finished at once, so a loop over it
  // ends without a row.
  EXPECT_EQ(source.IsDone(), 1);
}

TEST_F(NuSupplementsReport, WithoutSubcontractorQuantitiesOrOutsideTheOrderPhaseTheListsAreEmpty) {
  ZRLvRptNuNTInterface source(nullptr, m_nu.lv);
  // The units themselves stay in the report and so does the header sum; just the supplements below
  // them disappear.
  m_active->reLe = false;
  source.InitializeForReport();
  EXPECT_EQ(Walk(source, {16800}), "AE1[]AE2[]");
  EXPECT_EQ(Value(source, 19844), "40");
  // A supplement's status history and claim types are read on the unit then current.
  m_active->reLe = true;
  source.InitializeForReport();
  EXPECT_EQ(Walk(source, {16800}), "AE1[N1|h1 AG=40;N2|h0 AG=;]AE2[N3|h0 AG=;]");
  // In the inquiry phase the awarded units come without supplements; the header still sums.
  m_active->awarded = nullptr;
  // Both awards are cleared before the phase changes, and only AE1 gets its award back afterwards,
  // which is why AE2 is missing from the walk.
  m_other->partlyAwarded = nullptr;
  ASSERT_EQ(m_nu.lv->SetAuftragsPhase(0), 1);
  m_active->awarded = m_active->bidderRoot;
  source.InitializeForReport();
  EXPECT_EQ(Walk(source, {16800}), "AE1[]");
  EXPECT_EQ(Value(source, 19844), "40");
}

// Every field of a supplement row, read on N3 (the second awarded unit's).
TEST_F(NuSupplementsReport, SupplementFieldsOneRowPerFieldId) {
  auto* order = dynamic_cast<ZRLVAuftrag*>(m_project.AddAnyLV(LvKind::Auftrag, "AU"));
  ASSERT_NE(order, nullptr);
  // Added in turn with -1, they stand in this order, so A2 is the second supplement of the order
  // LV.
  for (const char* number : {"A1", "A2"}) {
    ZRLVNachtragItem* n = order->CreateNachtrag();
    n->SetLfdNr(number);
    order->AddNachtrag(n, -1);
  }
  // Links the order LV to the subcontractor LV, so that a supplement's index can be resolved to
  // one of the order's supplements.
  m_nu.lv->AddReference(order);
  // The index counts from 1: 2 gives "A2" in field 16816, and 0 means no reference.
  m_n3->SetAufLvRefNachtragIndex(2);
  m_n3->SetBezeichnung("Drainage");
  m_n3->SetBemerkung("laut Aufmass");
  m_n3->SetWorstCase(ZRCurrencyNumber(ZRNumber(45), ""));
  m_n3->SetBestCase(ZRCurrencyNumber(ZRNumber(25), ""));
  m_n3->SetRealCase(ZRCurrencyNumber(ZRNumber(27), ""));
  m_n3->SetZahlung(ZRCurrencyNumber(ZRNumber(10), ""));
  m_n3->SetBeginn(ZRDate(2026, 4, 1));
  m_n3->SetEnde(ZRDate(2026, 4, 30));
  // With this and the option below, fields 14141 and 16817 answer "ja" and "0", where the walk
  // over the untouched supplements gives "nein" and "1".
  m_n3->SetAnspruchAG(0);
  m_n3->SetOption(2, 0);
  ZRLvRptNuNTInterface source(nullptr, m_nu.lv);
  source.InitializeForReport();
  source.GotoChild(18496, nullptr);
  source.Reset();
  // The active AE1 comes first, so one step reaches AE2, whose single supplement is N3.
  source.Next();  // AE2
  source.GotoParent(18496);
  source.GotoChild(19797, nullptr);
  source.Reset();
  ASSERT_EQ(source.IsDone(), 0);
  const std::string begin = ZRDate(2026, 4, 1).Format(ZRString()), end = ZRDate(2026, 4, 30).Format(ZRString());
  struct Case {
    unsigned field;
    std::string expected;
  };
  // N3 has no claim-type amounts, so its sum is the 30 it was given. The amounts come in pairs of
  // fields, and both of a pair show the same value here.
  const std::vector<Case> cases = {
      {16800, "N3"}, {16802, "Drainage"}, {15233, "laut Aufmass"}, {16803, begin}, {16804, end},
      {16805, "Ab"}, {14141, "ja"}, {13963, "30"}, {20097, "30"}, {13964, "45"}, {20098, "45"},
      {13965, "25"}, {20099, "25"}, {14251, "27"}, {20100, "27"}, {14259, "10"}, {20102, "10"},
      {14252, ""}, {20433, ""}, {14254, ""}, {16819, ""}, {16816, "A2"}, {16817, "0"}, {4711, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(Value(source, c.field), c.expected);
    source.GotoParent(19797);
  }
  // Without an index the referenced supplement is empty.
  m_n3->SetAufLvRefNachtragIndex(0);
  // Read without another InitializeForReport: the reference is resolved when the value is asked
  // for.
  EXPECT_EQ(Value(source, 16816), "");
}

}  // namespace reports_nu_ranking_reports_test
