// The result-group evaluation, the result of one position and the
// result-group report: the sum category each row reads, the variant
// comparison, prices rounded as unit prices, costs and hours per main cost
// type, and the report's objects, lists and nested cost-type lists.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ItemFixture.h"
#include "evaluation/ZRLVExErgL.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVErgGrpLvInterface.h"
#include "tools/ReportEngine.h"

namespace evaluation_result_groups_test {

using namespace korvel::test;

namespace {

using Key = std::pair<int, int>;  // sum category, quantity type

// Sums per category and quantity type the test sets; costs and hours per cost type.
template <class Base>
class SumsOf : public Base {
 public:
  // The first three maps are keyed by sum category and quantity type; the two below by cost type
  // and category, so costs and hours do not vary with the quantity type.
  std::map<Key, double> gp, ep, ekt;
  std::map<std::pair<ZRKostenart*, int>, double> kosten, stunden;
  // A key that was not set yields an empty number, not 0. Tests use this to tell "no value" from a
  // value of nothing.
  static ZRNumber At(const std::map<Key, double>& m, int c, int q) {
    auto it = m.find({c, q});
    return it == m.end() ? ZRNumber() : ZRNumber(it->second);
  }
  ZRExtendedNumber GetGesamtPreis(int c, MengenTyp q) override { return At(gp, c, q); }
  ZRExtendedNumber GetEinheitsPreis(int c, MengenTyp q) override { return At(ep, c, q); }
  ZRExtendedNumber GetEKTSum(int c, MengenTyp q) override { return At(ekt, c, q); }
  // The currency variants return the same figures with "EUR" attached, so both ways of reading a
  // price can be checked against one stored number.
  ZRCurrencyNumber GetGesamtPreisVTW(int c, MengenTyp q) override { return {At(gp, c, q), "EUR"}; }
  ZRCurrencyNumber GetEinheitsPreisVTW(int c, MengenTyp q) override { return {At(ep, c, q), "EUR"}; }
  ZRNumber GetKosten(ZRKostenart* k, int c, MengenTyp) override {
    auto it = kosten.find({k, c});
    return it == kosten.end() ? ZRNumber() : ZRNumber(it->second);
  }
  ZRNumber GetKASMenge(ZRKostenart* k, int c, MengenTyp) override {
    auto it = stunden.find({k, c});
    return it == stunden.end() ? ZRNumber() : ZRNumber(it->second);
  }
};
using SumGroup = SumsOf<ZRLVGroup>;
using SumRoot = SumsOf<ZRLVRoot>;

// The hours per unit are one fixed figure whatever cost type or category is asked for, while costs
// and prices still come from the maps of the base.
class SumPos : public SumsOf<ZRLVPosition> {
 public:
  // The LV's quantity type is the LV quantity: one quantity serves both.
  ZRNumber quantity, hoursPerUnit;
  ZRNumber GetMengeCalculation(unsigned char) override { return quantity; }
  ZRNumber GetKASStunde(ZRKostenart*, int, MengenTyp) override { return hoursPerUnit; }
};

// Numbers are compared as text with six decimals, which ignores tiny floating-point differences
// and keeps empty apart from zero.
std::string Text(const ZRNumber& n) { return n.IsEmpty() ? "<empty>" : std::to_string(n.ToDouble()); }

class ResultGroupsTest : public ItemFixture {
 protected:
  ResultGroupsTest() {
    // The rows take their designations and titles from the host's resource strings. The texts are
    // set here so that the expectations do not depend on other resources.
    for (auto [id, text] : std::vector<std::pair<unsigned, const char*>>{
             {7431, "Gesamt-LV"}, {8312, "NE"}, {8313, "Bedarf ohne GP"}, {8314, "Bedarf mit GP"},
             {8315, "Stundenlohn"}, {8316, "Zuschlagsfrei"}, {13471, "BoG"}, {13472, "BmG"}, {13473, "StL"},
             {5019, "Gesamt"}, {4732, "je Einheit"}, {7828, "Geld"}, {7829, "Stunden"}})
      korvel::host::SetResourceString(id, text);
    m_lvr = m_project.Adopt(new ZRLV);
    // The tree points to m_root, a member of the fixture, so it is taken off the LV and deleted in
    // the destructor while the root still exists.
    m_tree = new ZRLVItemTree(m_lvr);
    m_root.SetLv(m_lvr);
    m_tree->SetRoot(&m_root);
    m_lvr->SetLVItemTree(m_tree);
    m_costs = new ZRKostenstruktur;
    m_project.AdoptBO(m_costs);
    // The order of these two calls matters: LOHN becomes main cost type 0 and MAT 1. The field
    // numbers 47000 and 47001 and the row numbers in the report transcript rely on it.
    m_lohn = CostType("LOHN", ZRKostenart::KIND_STUNDEN);
    m_mat = CostType("MAT", ZRKostenart::KIND_GELD);
    m_lvr->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  }
  ~ResultGroupsTest() override {
    // The root deletes its items with itself.
    m_lvr->SetLVItemTree(nullptr);
    delete m_tree;
  }
  // The short text is derived from the key, as in "Kurz LOHN", and the kind decides whether a row
  // reports hours for the cost type.
  ZRKostenart* CostType(const char* key, int art) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(std::string("Kurz ") + key);
    k->SetArt(art);
    m_costs->AddKostenart(k);
    return k;
  }
  // The parent takes the new item over; the returned pointer is only for setting values and must
  // not be deleted by the test.
  template <class T>
  T* Add(ZRLVItem* parent, const char* oz) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    parent->AddChild(item);
    return item;
  }

  ZRLV* m_lvr = nullptr;
  SumRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRKostenstruktur* m_costs = nullptr;
  ZRKostenart* m_lohn = nullptr;
  ZRKostenart* m_mat = nullptr;
};

}  // namespace

TEST_F(ResultGroupsTest, EachRowReadsItsSumCategory) {
  // Every category carries its own values: the row shows the one of its type.
  for (int c : {0x1, 0x2, 0x4, 0x10, 0x20}) {
    // The hundreds show which getter was used and the remainder which category. For category 0x10
    // the four values are 116, 216, 316 and 416, so a mixed-up source shows in the failing number.
    m_root.ekt[{c, 0}] = 100 + c;
    m_root.ep[{c, 0}] = 200 + c;
    m_root.kosten[{m_mat, c}] = 300 + c;
    m_root.stunden[{m_lohn, c}] = 400 + c;
    m_root.stunden[{m_mat, c}] = 999;  // never read: MAT is no hour cost type
  }
  struct Case {
    int type, category;
    const char* kurztext;
    const char* art1;
  };
  // Type and category do not run in parallel: type 3 reads 0x4 and type 4 reads 0x2. Each type is
  // therefore paired with its category explicitly.
  const Case cases[] = {{1, 0x1, "Gesamt-LV", ""}, {3, 0x4, "Bedarf ohne GP", "BoG"}, {4, 0x2, "Bedarf mit GP", "BmG"},
                        {5, 0x10, "Stundenlohn", "StL"}, {6, 0x20, "Zuschlagsfrei", ""}};
  ZRLVExErgL ex(&m_root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ZRErgebnisGruppenLvItem row(c.type, &m_root);
    EXPECT_EQ(row.GetCategory(), c.category);
    EXPECT_EQ(row.GetKurztext(), c.kurztext);
    EXPECT_EQ(row.GetPositionsart1(), c.art1);
    EXPECT_EQ(row.GetOrdnungszahl(), "");
    EXPECT_EQ(Text(row.GetGesamt()), Text(ZRNumber(100 + c.category)));
    EXPECT_EQ(Text(row.GetKosten(m_mat)), Text(ZRNumber(300 + c.category)));
    EXPECT_EQ(Text(row.GetStunden(m_lohn)), Text(ZRNumber(400 + c.category)));
    EXPECT_TRUE(row.GetStunden(m_mat).IsEmpty());
    // Asking with a null cost type must give an empty number instead of failing.
    EXPECT_TRUE(row.GetKosten(nullptr).IsEmpty());
    // Contingency without total price has no price; the others their unit price.
    EXPECT_EQ(Text(row.GetPreis()), Text(c.type == 3 ? ZRNumber() : ZRNumber(200 + c.category)));
  }
  // The NE row answers only its designation.
  std::unique_ptr<ZRErgebnisGruppenLvItem> ne(ex.GetNE());
  // The row is built over a root that holds values in every category used above, so the empty
  // answers below come from the row's type and not from missing data.
  EXPECT_EQ(ne->GetType(), ZRErgebnisGruppenLvItem::NE);
  EXPECT_EQ(ne->GetKurztext(), "NE");
  EXPECT_TRUE(ne->GetGesamt().IsEmpty());
  EXPECT_TRUE(ne->GetKosten(m_mat).IsEmpty());
  EXPECT_TRUE(ne->GetStunden(m_lohn).IsEmpty());
  EXPECT_TRUE(ne->GetPreis().IsEmpty());
  EXPECT_TRUE(ne->GetPreisVTW().GetValue().IsEmpty());
  EXPECT_TRUE(ne->GetGesamtPreisVV().IsEmpty());
}

TEST_F(ResultGroupsTest, GroupsGetRowsAndTheFixedRowsCarryTheLvTotals) {
  // Four decimals make the rounding visible: 12.3456 must come out as 12.35.
  m_root.ep[{1, 0}] = 12.3456;
  m_root.ekt[{1, 0}] = 500;
  {
    // Without groups there are no rows, while the fixed rows carry the LV's totals.
    ZRLVExErgL ex(&m_root);
    ex.CreateAuswertungsItemArray();
    EXPECT_EQ(ex.GetAuswertungsItemArray()->GetSize(), 0);
    std::unique_ptr<ZRErgebnisGruppenLvItem> whole(ex.GetGesamtLV());
    EXPECT_EQ(whole->GetItem(), &m_root);
    EXPECT_EQ(Text(whole->GetGesamt()), Text(ZRNumber(500)));
    // The whole LV's price is the root's unit price, rounded as a unit price.
    EXPECT_EQ(Text(whole->GetPreis()), Text(ZRNumber(12.35)));
    EXPECT_EQ(Text(whole->GetPreisVTW().GetValue()), Text(ZRNumber(12.35)));
  }
  auto* g1 = Add<SumGroup>(&m_root, "01");
  // Rounding has to carry over into the whole number here: 99.999 becomes 100.
  g1->gp[{1, 0}] = 99.999;
  // A position between the groups must not get a row of its own.
  Add<ZRLVPosition>(g1, "01.10");
  auto* g2 = Add<SumGroup>(g1, "01.02");
  ZRLVExErgL ex(g2);  // whatever the start item: the whole LV
  ex.CreateAuswertungsItemArray();
  ex.CreateAuswertungsItemArray();  // a second build appends
  // Two groups times two builds make four rows. The size is asserted because the indexes below
  // depend on it.
  ASSERT_EQ(ex.GetAuswertungsItemArray()->GetSize(), 4);
  std::vector<std::unique_ptr<ZRModelObject>> rows;
  // The test takes over the rows and deletes them itself. The vector is declared after the
  // evaluation, so the rows go first, while its array still holds their addresses.
  for (ZRModelObject* row : *ex.GetAuswertungsItemArray()) rows.emplace_back(row);
  auto* first = static_cast<ZRErgebnisGruppenLvItem*>(rows[0].get());
  EXPECT_EQ(first->GetItem(), g1);
  // Rows come in tree order, a group before the groups nested in it.
  EXPECT_EQ(static_cast<ZRErgebnisGruppenLvItem*>(rows[1].get())->GetItem(), g2);
  EXPECT_EQ(first->GetOrdnungszahl(), "01");
  // A group's price is its total price, rounded as a unit price.
  EXPECT_EQ(Text(first->GetPreis()), Text(ZRNumber(100)));
}

TEST_F(ResultGroupsTest, VariantComparison) {
  struct Case {
    const char* name;
    ZRNumber variantLV, plainLV, variantVA, plainVA;
    ZRNumber diffLV, percentLV, diffVV, percentVV;
  };
  const ZRNumber E;
  // In the first case the LV difference is 120 - 100 = 20, which is 20 % of 100, and the other
  // quantity gives 60 - 50 = 10, which is 20 % of 50. A difference of zero is shown as empty. At
  // exactly 100 % the percentage is empty while the difference stays, and a plain total of 0
  // leaves no base for a percentage.
  const Case cases[] = {
      {"variants raise the total", ZRNumber(120), ZRNumber(100), ZRNumber(60), ZRNumber(50), ZRNumber(20),
       ZRNumber(20), ZRNumber(10), ZRNumber(20)},
      {"equal totals", ZRNumber(100), ZRNumber(100), ZRNumber(50), ZRNumber(50), E, E, E, E},
      {"exactly 100 %", ZRNumber(200), ZRNumber(100), ZRNumber(100), ZRNumber(50), ZRNumber(100), E, ZRNumber(50), E},
      // No price with variants: no difference to it, in either quantity.
      {"variant total 0", E, ZRNumber(100), E, ZRNumber(50), E, E, E, E},
      {"plain total 0", ZRNumber(30), E, ZRNumber(30), E, ZRNumber(30), E, ZRNumber(30), E},
  };
  auto* g = Add<SumGroup>(&m_root, "01");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values from the previous case must go, because a total meant to be missing is expressed by
    // leaving its key out.
    g->gp.clear();
    // Category 0x200 holds the total with variants and category 1 the plain one. Quantity type 0
    // feeds the LV figures and 1 the VV figures.
    if (!c.variantLV.IsEmpty()) g->gp[{0x200, 0}] = c.variantLV.ToDouble();
    if (!c.plainLV.IsEmpty()) g->gp[{1, 0}] = c.plainLV.ToDouble();
    if (!c.variantVA.IsEmpty()) g->gp[{0x200, 1}] = c.variantVA.ToDouble();
    if (!c.plainVA.IsEmpty()) g->gp[{1, 1}] = c.plainVA.ToDouble();
    for (int type : {0, 1}) {
      ZRErgebnisGruppenLvItem row(type, type == 0 ? static_cast<ZRLVLeistungsItem*>(g) : &m_root);
      if (type == 1) continue;  // the root carries no values in this test
      EXPECT_EQ(Text(row.GetDiffGesamtPreisVariantPosLV()), Text(c.diffLV));
      EXPECT_EQ(Text(row.GetDiffGesamtPreisVariantPosLVProzent()), Text(c.percentLV));
      EXPECT_EQ(Text(row.GetDiffGesamtPreisVariantPosVV()), Text(c.diffVV));
      EXPECT_EQ(Text(row.GetDiffGesamtPreisVariantPosVVProzent()), Text(c.percentVV));
      EXPECT_EQ(Text(row.GetGesamtPreisVariantPosVV()), Text(c.variantVA));
      EXPECT_EQ(Text(row.GetGesamtPreisVV()), Text(c.plainVA));
      // Values of the comparison carry status 8.
      for (const ZRExtendedNumber& v : {row.GetDiffGesamtPreisVariantPosLV(), row.GetDiffGesamtPreisVariantPosVV(),
                                        row.GetGesamtPreisVariantPos(0, 0)})
        if (!v.IsEmpty()) {
          // An empty result has no status to check, so only numbers that are present are tested.
          EXPECT_EQ(v.GetStatus(), 8);
        }
    }
  }
  // The fixed result groups have no comparison.
  g->gp[{0x200, 0}] = 5;
  // The group still has comparison values, the 5 just set and a variant total of 30 under quantity
  // type 1 from the last case. The empty answers therefore follow from the row's type alone.
  ZRErgebnisGruppenLvItem hourly(ZRErgebnisGruppenLvItem::HOURLY_WAGE, g);
  EXPECT_TRUE(hourly.GetGesamtPreisVariantPos(0, 0).IsEmpty());
  EXPECT_TRUE(hourly.GetDiffGesamtPreisVariantPosVV().IsEmpty());
}

TEST_F(ResultGroupsTest, PositionResultPerUnitOrInTotal) {
  auto* p = Add<SumPos>(&m_root, "01.10");
  p->kosten[{m_lohn, 1}] = 8;
  p->kosten[{m_mat, 1}] = 3;
  p->ekt[{1, 0}] = 11;
  p->ep[{1, 0}] = 15;
  p->hoursPerUnit = ZRNumber(0.5);
  // A total of 0 asks for values per unit and 1 for values of the whole quantity. The field
  // combines a range and an index: 47000 starts the costs and 53000 the hours per main cost type.
  struct Case {
    const char* name;
    int total;
    double quantity;
    int field;
    ZRNumber expected;
  };
  const ZRNumber E;
  // With quantity 4 the totals are 8 x 4 = 32, 3 x 4 = 12 and 0.5 x 4 = 2 hours; per unit the
  // hours are 2 / 4 = 0.5. Index 5 has no cost type, and 50000 is answered by neither range. A
  // quantity of 0 empties the per-unit hours as well, although 0.5 is stored.
  const Case cases[] = {
      {"costs of the first main cost type per unit", 0, 4, 47000, ZRNumber(8)},
      {"costs in total", 1, 4, 47000, ZRNumber(32)},
      {"second main cost type", 1, 4, 47001, ZRNumber(12)},
      {"hours per unit: per-unit hours times LV quantity, by the quantity", 0, 4, 53000, ZRNumber(0.5)},
      {"hours in total", 1, 4, 53000, ZRNumber(2)},
      {"no main cost type at the index", 1, 4, 47005, E},
      {"field outside the ranges", 1, 4, 50000, E},
      {"quantity 0 gives empty costs", 1, 0, 47000, E},
      {"quantity 0 per unit too", 0, 0, 53000, E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p->quantity = ZRNumber(c.quantity);
    ZRErgebnisPositionItem row(p, c.total);
    EXPECT_EQ(Text(row.GetKosten(c.field)), Text(c.expected));
  }
  // The last case left the quantity at 0, which would make the costs empty, so it is set to 4
  // again.
  p->quantity = ZRNumber(4);
  ZRErgebnisPositionItem perUnit(p, 0), total(p, 1);
  EXPECT_EQ(perUnit.GetTitle(), "je Einheit");
  EXPECT_EQ(total.GetTitle(), "Gesamt");
  EXPECT_EQ(Text(perUnit.GetKostenProEinheit(0)), Text(ZRNumber(11)));
  // The total is the per-unit figure times the quantity: 11 x 4 = 44, and for the price below 15 x
  // 4 = 60.
  EXPECT_EQ(Text(total.GetKostenProEinheit(0)), Text(ZRNumber(44)));
  EXPECT_EQ(Text(total.GetPreis(0)), Text(ZRNumber(60)));
  EXPECT_FALSE(total.MustBracketAAF());
  // Without item every value is empty; SetCurItem gives the row another item.
  ZRErgebnisPositionItem none(nullptr, 1);
  EXPECT_TRUE(none.GetKosten(47000).IsEmpty());
  EXPECT_TRUE(none.GetFestpreis(0).GetValue().IsEmpty());
  // This row had just delivered values, so the empty price shows that it reads from its current
  // item at each call and keeps nothing from the former one.
  perUnit.SetCurItem(nullptr);
  EXPECT_TRUE(perUnit.GetPreis(0).IsEmpty());
}

TEST_F(ResultGroupsTest, EveryFieldOfTheReportByItsId) {
  m_lvr->SetName("Rohbau");
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  // The root's totals give the comparison 110 - 100 = 10, or 10 %, for the LV quantity and 60 - 50
  // = 10, or 20 %, for the other one.
  m_root.ekt[{1, 0}] = 80;
  m_root.ep[{1, 0}] = 100;
  m_root.gp[{1, 0}] = 100;
  m_root.gp[{0x200, 0}] = 110;
  m_root.gp[{1, 1}] = 50;
  m_root.gp[{0x200, 1}] = 60;
  m_root.kosten[{m_mat, 1}] = 70;
  m_root.stunden[{m_lohn, 1}] = 12;
  auto* g = Add<SumGroup>(&m_root, "01");
  g->SetKurzText("Erdarbeiten");
  g->gp[{1, 0}] = 40;
  // The level is read from the group, so the test does not fix how levels are counted. The string
  // must outlive the table below, which stores only a pointer to its characters.
  const std::string level = std::to_string(g->GetLevel());
  ZRLVErgGrpLvInterface source(m_lvr);
  // The source must be initialized before the first step into an object or field.
  source.InitializeForReport();
  struct Case {
    std::vector<unsigned> path;  // objects and lists entered, then the field
    const char* expected;
  };
  // The first row of the nested list is LOHN: its hours are 12, but its costs are empty because
  // only MAT has costs in category 1. Object 8226 reads the hourly-wage designation, and the list
  // 8228 starts with group "01".
  const Case cases[] = {
      {{5335}, "Rohbau"}, {{7707}, "0"}, {{8997}, "EUR"}, {{5281}, ""},
      {{4801, 2830}, "{\\KT}Gesamt-LV"}, {{4801, 7342}, ""}, {{4801, 7120}, "80"}, {{4801, 5380}, "100"},
      {{4801, 10724}, "100 EUR"}, {{4801, 3408}, "10"}, {{4801, 3407}, "60"}, {{4801, 3412}, "50"},
      {{4801, 3411}, "10"}, {{4801, 10405}, "10"}, {{4801, 10404}, "20"}, {{4801, 21492}, "0"},
      {{4801, 21586}, "0"}, {{4801, 5373}, ""}, {{4801, 2826}, ""},
      {{4801, 4727, 2857}, "Kurz LOHN"}, {{4801, 4727, 7826}, "Stunden"}, {{4801, 4727, 5011}, "12"},
      {{4801, 4727, 6902}, ""}, {{4801, 4727, 5373}, ""},
      {{8226, 7342}, "StL"}, {{8226, 2830}, "{\\KT}Stundenlohn"},
      {{8228, 2826}, "01"}, {{8228, 2830}, "{\\KT}Erdarbeiten"}, {{8228, 5380}, "40"},
      {{8228, 7281}, level.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.path.front()) + "/" + std::to_string(c.path.back()));
    for (unsigned id : c.path) {
      source.GotoChild(id, nullptr);
      // Entering a list does not yet select a row; Reset places the source on the first one, which
      // the following ids then read.
      if (id == ZRLVErgGrpLvInterface::kGroupList || id == ZRLVErgGrpLvInterface::kCostTypeList) source.Reset();
    }
    ZRString text;
    EXPECT_EQ(source.GetValue(text, ""), c.expected);
    // Steps back out once for every object or list entered, innermost first, so each case starts
    // at the top again. For {4801, 4727, 5011} that is 4727 and then 4801; a path with a single
    // field needs no step.
    for (std::size_t i = c.path.size() - 1; i > 0; --i) source.GotoParent(c.path[i - 1]);
  }
}

TEST_F(ResultGroupsTest, TheReportNestsTheMainCostTypesUnderEveryObjectAndGroup) {
  m_lvr->SetName("Rohbau");
  m_root.kosten[{m_mat, 1}] = 70;
  m_root.stunden[{m_lohn, 1}] = 12;
  // Only category 0x10 holds LOHN costs. The 5 in the transcript can therefore come only from the
  // hourly-wage object and not from the whole LV.
  m_root.kosten[{m_lohn, 0x10}] = 5;
  auto* g = Add<SumGroup>(&m_root, "01");
  g->SetKurzText("Erdarbeiten");
  g->kosten[{m_mat, 1}] = 30;
  // This group gets no short text, to show that the "{\KT}" prefix is left out when there is
  // nothing to put after it.
  auto* untitled = Add<SumGroup>(&m_root, "02");
  ZRLVErgGrpLvInterface source(m_lvr);
  korvel::report::RunReport(source);  // a first run; the second builds anew
  const korvel::report::ReportRun run = korvel::report::RunReport(source);
  const std::string transcript = korvel::report::Transcript(run);
  // Adding the line break anchors the match at the end of the line, so a value of 5 is not found
  // in 50 and an expected empty value really has to be empty.
  auto has = [&](const std::string& line) { return transcript.find(line + "\n") != std::string::npos; };
  // A transcript line holds the path of ids, the row number, the field id and the value, separated
  // by tabs. Row number -1 stands for fields read outside a list.
  EXPECT_TRUE(has("8223\t-1\t5335\tRohbau")) << transcript;
  EXPECT_TRUE(has("8223\t-1\t2830\t{\\KT}Gesamt-LV")) << transcript;
  // The whole LV's costs and hours per main cost type, then those of the hourly-wage work.
  EXPECT_TRUE(has("8223/4727\t0\t2857\tKurz LOHN")) << transcript;
  EXPECT_TRUE(has("8223/4727\t0\t7826\tStunden")) << transcript;
  EXPECT_TRUE(has("8223/4727\t0\t5011\t12")) << transcript;
  EXPECT_TRUE(has("8223/4727\t1\t7826\tGeld")) << transcript;
  EXPECT_TRUE(has("8223/4727\t1\t6902\t70")) << transcript;
  EXPECT_TRUE(has("8223/4727\t0\t6902\t5")) << transcript;
  EXPECT_TRUE(has("8223/4727\t0\t5373\t")) << transcript;
  // The groups, each with its own nested list; an empty short text stays empty.
  EXPECT_TRUE(has("8223/8228\t0\t2826\t01")) << transcript;
  EXPECT_TRUE(has("8223/8228\t0\t2830\t{\\KT}Erdarbeiten")) << transcript;
  // The nested list shows the group's own 30 for MAT, not the 70 of the whole LV, so the cost
  // types are read from the row that encloses them.
  EXPECT_TRUE(has("8223/8228/4727\t1\t6902\t30")) << transcript;
  EXPECT_TRUE(has("8223/8228\t1\t2830\t")) << transcript;
  (void)untitled;
  // Asserted, not just expected, because the next line indexes the sixth list.
  ASSERT_EQ(run.top.lists.size(), 6u);  // 4727 under each of the five objects, then 8228
  EXPECT_EQ(run.top.lists[5].rows.size(), 2u);

  // 7437 answers although undeclared; an unknown id is empty.
  ZRString text;
  source.GotoChild(7437, nullptr);
  EXPECT_EQ(source.GetValue(text, ""), "");
  source.GotoChild(10395, nullptr);
  EXPECT_EQ(source.GetValue(text, ""), "");

  // Without a cost structure the nested list is done at once.
  m_lvr->GetLVGrunddaten()->SetKostenstruktur(nullptr);
  // The source is initialized again so that it takes note of the removed cost structure.
  source.InitializeForReport();
  source.GotoChild(4801, nullptr);
  source.GotoChild(ZRLVErgGrpLvInterface::kCostTypeList, nullptr);
  source.Reset();
  // IsDone must already answer 1 straight after Reset, before any row is read, so a report loop
  // over this list does not run even once.
  EXPECT_EQ(source.IsDone(), 1);
}

}  // namespace evaluation_result_groups_test
