// The LV report's fields of the LV as a whole, read in the LV total band:
// kinds and names, OZ headings, settings, the root's totals, the surcharge
// and overhead figures of the cost structure, the LV value, the evaluation
// texts and the commands, as tables of cases over a root whose values the
// test sets.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRProjektDB.h"
#include "platform/ZRRefObjectDescription.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVRoot.h"
#include "reports/ZRLVReportInterface.h"

namespace reports_lv_report_lv_fields_test {

using namespace korvel::test;

namespace {

// A root whose totals the test sets, by (sum category, quantity type).
class TotalsRoot : public ZRLVRoot {
 public:
  std::map<std::pair<int, int>, ZRLVKostenTable> kosten;
  std::map<std::pair<int, int>, ZRNumber> gp, ekt;
  std::map<std::pair<int, int>, ZRCurrencyNumber> gpVTW;
  ZRNumber hours;
  ZRLVKostenTable* GetKosten(int c, MengenTyp qt) override { return &kosten[{c, qt}]; }
  ZRExtendedNumber GetGesamtPreis(int c, MengenTyp qt) override { return Of(gp, c, qt); }
  ZRExtendedNumber GetEKTSum(int c, MengenTyp qt) override { return Of(ekt, c, qt); }
  ZRCurrencyNumber GetGesamtPreisVTW(int c, MengenTyp qt) override {
    auto it = gpVTW.find({c, qt});
    return it == gpVTW.end() ? ZRCurrencyNumber() : it->second;
  }
  ZRNumber GetGesamtStundenProEinheit() override { return hours; }
  // The EKT totals of the categories the test sets; others as a root answers them.
  std::map<std::pair<int, int>, ZRNumber> ektGesamt;
  ZRExtendedNumber GetEKTGesamtSum(int c, MengenTyp qt) override {
    auto it = ektGesamt.find({c, qt});
    return it == ektGesamt.end() ? ZRLVRoot::GetEKTGesamtSum(c, qt) : ZRExtendedNumber(it->second);
  }
  using ZRLVRoot::GetEKTGesamtSum;

 private:
  static ZRExtendedNumber Of(const std::map<std::pair<int, int>, ZRNumber>& m, int c, int qt) {
    auto it = m.find({c, qt});
    return it == m.end() ? ZREmptyExtendedNumber : ZRExtendedNumber(it->second);
  }
};

class LvReportLvFields : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
    for (auto [id, text] : std::vector<std::pair<unsigned, const char*>>{
             {4907, "Los"}, {4908, "Pos"}, {4026, "LV-Menge"}, {4034, "VA-Menge"}, {4567, "AU-Menge"},
             {23685, "Bewertet"}, {23525, "Alle"}, {23526, "Eins"}, {23527, "Zwei"}, {23528, "Waehrung"},
             {23529, "KT1"}, {23530, "KT2"}, {8310, "  Vertrag \t"}, {17147, "Arbeit"}, {17148, "Arbeit AU"}})
      korvel::host::SetResourceString(id, text);
  }
  void TearDown() override {
    if (m_lv) m_lv->SetLVItemTree(nullptr);
    delete m_tree;
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::ClearResourceStrings();
  }
  // An LV of the kind with the test's root (no tree for withTree false).
  void Use(LvKind kind, bool withTree = true) {
    if (m_lv) m_lv->SetLVItemTree(nullptr);
    delete m_tree;
    m_tree = nullptr;
    m_structure = nullptr;
    m_lv = m_project.AddAnyLV(kind, "Rohbau");
    m_lv->SetMengenTyp(0);
    if (!withTree) return;
    m_tree = new ZRLVItemTree(m_lv);
    m_root.SetLv(m_lv);
    m_tree->SetRoot(&m_root);
    m_lv->SetLVItemTree(m_tree);
  }
  ZRKostenart* Type(const char* key, double surcharge, ZRKostenart* parent = nullptr) {
    if (!m_structure) {
      m_structure = new ZRKostenstruktur;
      m_project.AdoptBO(m_structure);
      m_lv->GetLVGrunddaten()->SetKostenstruktur(m_structure);
    }
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetZuschlag(ZRFormulaNumber(surcharge));
    m_structure->AddKostenart(k, parent);
    return k;
  }
  void Costs(ZRKostenart* k, double v) {
    m_root.kosten[{1, 0}].SetAt(ZRLVKostenartKey(k, nullptr, ZRString()), ZRExtendedNumber(v));
  }
  // The field in the LV total band, as the engine asks it.
  std::string Field(unsigned id, const std::vector<std::string>& params = {}, const char* picture = "") {
    ZRLVInterface fields(m_lv);
    ZRLVReportInterface source(&fields);
    source.InitializeForReport();
    source.GotoChild(ZRLVReportInterface::BAND_LV_TOTAL, nullptr);
    std::vector<std::unique_ptr<ZRParameterWithRTTI>> owned;
    ZRPtrArray<ZRParameterWithRTTI*> array;
    for (const std::string& p : params) {
      owned.push_back(std::make_unique<ZRParameterWithRTTI>(std::vector<ZRString>{ZRString(p)}));
      array.Add(owned.back().get());
    }
    source.GotoChild(id, params.empty() ? nullptr : &array);
    ZRString oz;
    const std::string text(source.GetValue(oz, ZRString(picture)));
    source.GotoParent(ZRLVReportInterface::BAND_LV_TOTAL);
    source.AfterGenerateReport();
    return text;
  }
  struct Case {
    unsigned id;
    const char* expected;
  };
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Field(c.id), c.expected) << "field " << c.id;
  }

  korvel::host::MessageBoxHook m_previousBox;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  TotalsRoot m_root;
  ZRLVItemTree* m_tree = nullptr;
  ZRKostenstruktur* m_structure = nullptr;
};

}  // namespace

TEST_F(LvReportLvFields, KindOfTheLvByTheFirstQuestionItAnswers) {
  const std::pair<LvKind, const char*> kinds[] = {
      {LvKind::Angebot, "1"}, {LvKind::Auftrag, "2"}, {LvKind::Gemeinkosten, "3"}, {LvKind::Vorwert, "4"},
      {LvKind::NachUnternehmer, "5"},
      // The SF LV is an offer LV, the SF component LV a previous-value LV: the first answer wins.
      {LvKind::SFLV, "1"}, {LvKind::SFLVComp, "4"}};
  for (auto [kind, expected] : kinds) {
    Use(kind, false);
    EXPECT_EQ(Field(23375), expected) << expected;
  }
  // A plain LV answers none of the questions: the name of its category.
  Use(LvKind::Plain, false);
  ZRBOCategory* category = m_lv->GetCategory();
  EXPECT_EQ(Field(23375), category ? std::string(category->GetName()) : std::string());
  EXPECT_EQ(Field(23376), Field(23375));
}

TEST_F(LvReportLvFields, OzLevelHeadingsAndGroupLevelFlags) {
  Use(LvKind::Plain, false);
  // A new LV has the default OZ structure: two group levels.
  EXPECT_EQ(Field(3287), "Los\tG1\tG2\tPos");
  EXPECT_EQ(Field(8229), "1");
  EXPECT_EQ(Field(21934), "1");
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("112233PPPP")));
  EXPECT_EQ(Field(3287), "Los\tG1\tG2\tG3\tPos");
  EXPECT_EQ(Field(8229), "1");
  EXPECT_EQ(Field(21934), "1");
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("PPPP")));
  EXPECT_EQ(Field(3287), "");
  EXPECT_EQ(Field(21934), "0");
}

TEST_F(LvReportLvFields, SettingsOfTheLv) {
  Use(LvKind::Angebot);
  m_lv->SetMengenTyp(1);
  EXPECT_EQ(Field(9817), "0");
  EXPECT_EQ(Field(23686), "");  // an offer LV has no evaluated-quantity switch
  m_lv->SetMengenTyp(0);
  EXPECT_EQ(Field(9817), "1");
  EXPECT_EQ(Field(10651), "0");
  EXPECT_EQ(Field(11359), "");  // without parameters
  // The conversion factor between two named currencies; an unknown name gives none.
  ASSERT_TRUE(theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.5)));
  ASSERT_TRUE(theCurrencyConversionManager.SetCurrency("GBP", ZRNumber(2)));
  EXPECT_EQ(Field(11359, {"GBP", "USD"}), "4");
  EXPECT_EQ(Field(11359, {"GBP", "\x01;DROP"}), "");
  EXPECT_EQ(Field(11359, {"", "USD"}), "");  // an empty name is no currency, not the calculation one
  theCurrencyConversionManager.ClearRates();
  EXPECT_EQ(Field(4711), "");   // an id the LV does not know
  // The commands recalculate and answer nothing.
  EXPECT_EQ(Field(23145), "");
  EXPECT_EQ(Field(23147), "");
  Use(LvKind::Auftrag);
  EXPECT_EQ(Field(23686), "0");
}

TEST_F(LvReportLvFields, CalculationKindText) {
  Use(LvKind::Plain, false);
  EXPECT_EQ(Field(7714), "");
  m_lv->SetArbeitsKalkulationsLV(1);
  EXPECT_EQ(Field(7714), "Arbeit");
  m_lv->SetVertragsKalkulationsLV(1);
  EXPECT_EQ(Field(7714), "Vertrag");
}

TEST_F(LvReportLvFields, ProjectTypeIsTheProjectsFlagOutsideAnOrderLv) {
  Use(LvKind::Plain, false);
  m_project.GetDatabase()->SetTypeFlag(0);
  EXPECT_EQ(Field(21575), "0");
  m_project.GetDatabase()->SetTypeFlag(3);
  EXPECT_EQ(Field(21575), "3");
}

TEST_F(LvReportLvFields, EvaluationSettingTexts) {
  Use(LvKind::Gemeinkosten, false);
  m_lv->SetMengenTyp(0);
  m_lv->SetEvalBoQCurrency("USD");
  struct Row {
    int boq;
    const char* expected;
  };
  // In an overhead-cost LV every value from 1 counts as 3.
  for (const Row& r : {Row{0, "Alle - LV-Menge"}, Row{1, "Waehrung [ USD ] - Alle - LV-Menge"},
                       Row{3, "Waehrung [ USD ] - Alle - LV-Menge"}, Row{4, "Waehrung [ USD ] - Alle - LV-Menge"}}) {
    m_lv->SetEvalBoQVal(r.boq);
    EXPECT_EQ(Field(23787), r.expected) << r.boq;
  }
  Use(LvKind::Angebot, false);
  m_lv->SetMengenTyp(1);
  for (const Row& r : {Row{0, "Alle - VA-Menge"}, Row{1, "Eins - VA-Menge"}, Row{2, "Zwei - VA-Menge"}, Row{4, ""}}) {
    m_lv->SetEvalBoQVal(r.boq);
    EXPECT_EQ(Field(23787), r.expected) << r.boq;
  }
  m_lv->SetEvalCTKVal(2);
  EXPECT_EQ(Field(23794), "KT2 - VA-Menge");
  m_lv->SetEvalCTKVal(5);
  EXPECT_EQ(Field(23794), "");
  m_lv->SetEvalCTKCatVal(1);
  m_lv->SetEvalCTKCatCurrency("CHF");
  EXPECT_EQ(Field(23795), "Waehrung [ CHF ] - Alle - VA-Menge");
}

TEST_F(LvReportLvFields, SurchargeAndOverheadFiguresOfTheCostStructure) {
  Use(LvKind::Plain);
  // Without a cost structure all of them are empty.
  for (unsigned id : {5441u, 20666u, 20667u, 20668u, 20669u, 20670u, 20671u, 20672u, 20738u})
    EXPECT_EQ(Field(id), "") << id;
  ZRKostenart* a = Type("A", 10);
  ZRKostenart* b = Type("B", 20);
  ZRKostenart* a1 = Type("A1", 50, a);  // a sub type adds nothing
  a->SetGKProz(ZRNumber(5));
  a->SetErgProz(ZRNumber(3));
  a->SetWagProz(ZRNumber(2));
  a->SetStundenkostenart(1);
  Costs(a, 1000);
  Costs(b, 500);
  Costs(a1, 999);
  m_root.ekt[{1, 0}] = ZRNumber(800);
  m_root.hours = ZRNumber(50);
  // Surcharges 100 + 100; S = 200 + 800; P = 10.
  Check({{5441, "200"},
         {20730, "1.000"},
         {20666, "50"},
         {20667, "20"},
         {20668, "30"},
         {20670, "900"},
         {20669, "100"},
         {20671, "10"},
         {20672, "5"},
         {20673, "3"},
         {20674, "2"},
         {20738, "22"}});  // 1000 x 1.1 / 50 hours
  // A zero base gives no percentage, no hours no rate.
  m_root.kosten.clear();
  m_root.ekt[{1, 0}] = ZRNumber(0);
  m_root.hours = ZRNumber(0);
  Check({{5441, ""}, {20671, ""}, {20738, ""}});
}

TEST_F(LvReportLvFields, TotalsOfTheRootAndTheLvValue) {
  Use(LvKind::Auftrag);
  m_root.gp[{1, 0}] = ZRNumber(1000);
  m_root.gp[{0x100, 0}] = ZRNumber(100);
  m_root.gp[{1, 1}] = ZRNumber(1300);
  m_root.gpVTW[{1, 0}] = ZRCurrencyNumber(ZRNumber(1000), ZRString());
  m_root.ekt[{1, 0}] = ZRNumber(600);
  m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber(2));
  Check({{5381, "1.000"},
         {7903, "2.000"},
         {7909, "2.000"},
         {21885, "300"},
         {20743, "400"},
         {7120, "600"},
         {5015, "2"},
         // (1000 + other invoices 100) x 2, then the other invoices once more.
         {14026, "2.300"}});
  // Without a factor the value stays.
  m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber());
  Check({{7903, "1.000"}, {7909, ""}});
  Use(LvKind::Auftrag, false);
  Check({{7909, ""}, {14026, ""}, {5381, ""}});
}

TEST_F(LvReportLvFields, ResidualProfitIsRoundedAfterEachStep) {
  Use(LvKind::Plain);
  m_root.gpVTW[{1, 0}] = ZRCurrencyNumber(ZRNumber(100.004), ZRString());
  m_root.ektGesamt[{16, 0}] = ZRNumber(0.006);
  m_root.ektGesamt[{32, 0}] = ZRNumber(0.006);
  // 100.00, then 99.99, then 99.98 (rounded once at the end it would be 99.99).
  EXPECT_EQ(Field(20737, {}, "0,00"), "99,98");
}

// The construction-performance figures of the LV: the LE value for the
// quantity type 5, else the VA value (an LV on quantity type 1, no other
// invoices, overhead 10 %).
TEST_F(LvReportLvFields, ConstructionPerformanceFiguresByQuantityType) {
  Use(LvKind::Plain);
  m_lv->SetMengenTyp(1);
  m_lv->GetLVGrunddaten()->SetProzGeschk(ZRNumber(10));
  m_root.gp[{1, 1}] = ZRNumber(1000);
  m_root.ekt[{1, 1}] = ZRNumber(600);
  m_root.ekt[{1, 5}] = ZRNumber(70);
  // Overhead 100, cost 600: the expected result 300 is 30 % of 1000.
  struct Case {
    unsigned id;
    const char* va;
    const char* le;
  };
  const std::vector<Case> cases = {
      {4142, "700,00", "81,67"},    // prime cost: 600 + 100; 70 + 700 / 60
      {7350, "100,00", "11,67"},    // overhead: 0.7 x 1000 / 60
      {13879, "300,00", "35,00"},   // expected result: 30 % x 70 / 60 %
      {13880, "1000,00", "116,67"}, // order value: 70 x (1 + 40 / 60)
      {13878, "30,00", "30,00"},    // the expected-result percentage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Field(c.id, {}, "0,00"), c.va);
    EXPECT_EQ(Field(c.id, {"3642"}, "0,00"), c.le);  // quantity type 5
  }
}

TEST_F(LvReportLvFields, TheRootAgainstItsOrgItem) {
  Use(LvKind::Plain);
  m_root.ekt[{1, 0}] = ZRNumber(300);
  m_root.hours = ZRNumber(12);
  // Without an org item: the root's values alone, percentages empty.
  Check({{20656, ""}, {20657, "12"}, {20658, ""}, {20662, ""}, {20663, "300"}, {20664, ""}});
  TotalsRoot org;
  org.ekt[{1, 0}] = ZRNumber(200);
  org.hours = ZRNumber(0);
  m_root.SetOrgLeistItem(&org);
  Check({{20656, "0"}, {20657, "12"}, {20658, ""}, {20662, "200"}, {20663, "100"}, {20664, "50"}});
  org.hours = ZRNumber(8);
  Check({{20657, "4"}, {20658, "50"}});
  m_root.SetOrgLeistItem(nullptr);
}

// Builder-owner and client fields read the project database's firms through
// the address view; without a project database or participant they are empty.
TEST_F(LvReportLvFields, BuilderOwnerAndClientOfTheProjectDatabase) {
  Use(LvKind::Plain, false);
  Check({{31462, ""}, {31463, ""}, {31465, ""}, {10712, ""}});
  ZRDatabase* db = m_project.GetDatabase();
  auto* firm = new ZRFirmenAdresse;
  firm->IncrRefCounter();
  firm->SetKurzBez("BH");
  firm->SetName("Bauherr GmbH");
  firm->SetOrt("Bremen");
  ASSERT_EQ(db->Save(firm), 1);
  auto* database = new ZRProjektDBBO;
  database->SetName("Projektdatenbank");
  m_project.AdoptBO(database);
  ASSERT_EQ(database->SetBauherrFirma(firm), 1);
  ASSERT_EQ(db->Save(database), 1);
  Check({{31462, "Bauherr GmbH"},
         {31463, "Bauherr GmbH"},
         {10712, "Bremen"},
         {10708, ""},  // company addresses keep no street
         {31464, ""},
         {31465, ""},
         {10717, ""}});
  firm->Delete();
}

}  // namespace reports_lv_report_lv_fields_test
