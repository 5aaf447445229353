// The child bands of the LV report under an item row: the costs and
// cost-estimate quantities per cost type (5317, 5539), the GLD systems and
// their leaves (9023, 9083), the currency rows and their cost types (18596,
// 18603), the basis data (15512) and the SF cost elements (10886); each walked
// as the report engine walks it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/LvFixture.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLvExWaehrung.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lvkinds/ZRLVAngebot.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "reports/ZRLVWaehrungAuswItem.h"

namespace reports_lv_report_item_bands_test {

using namespace korvel::test;

namespace {

// An item whose tables and values the test sets.
template <class Base>
class Item : public Base {
 public:
  std::map<int, ZRFormulaNumber> menge;
  ZRLVKostenTable kosten, kasMengen, proCurrency, anteile;
  bool hasKosten = false, hasKas = false, hasProCurrency = false, hasAnteile = false;
  ZRCurrencyNumber fixed;
  ZRNumber zuschlag;
  ZRLVLeistungsItem* vorwert = nullptr;
  ZRExtendedNumber ekt;

  ZRFormulaNumber GetMenge(unsigned char t) override {
    auto it = menge.find(t);
    return it == menge.end() ? ZRFormulaNumber() : it->second;
  }
  ZRLVKostenTable* GetKosten(int, MengenTyp) override { return hasKosten ? &kosten : nullptr; }
  using Base::GetKosten;
  ZRLVKostenTable* GetKASMengen(int, MengenTyp) override { return hasKas ? &kasMengen : nullptr; }
  ZRLVKostenTable* GetKostenProCurrency(int, MengenTyp) override { return hasProCurrency ? &proCurrency : nullptr; }
  ZRLVKostenTable* GetEinheitsPreisAnteil(int, MengenTyp) override { return hasAnteile ? &anteile : nullptr; }
  ZRNumber GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart*, int, MengenTyp) override {
    const ZRExtendedNumber* v = hasAnteile ? anteile.FindValue(ZRLVKostenartKey(nullptr, nullptr, currency)) : nullptr;
    return v ? ZRNumber(*v) : ZRNumber();
  }
  ZRCurrencyNumber GetEinheitsPreisFixed() override { return fixed; }
  ZRNumber GetCurrentZuschlag(ZRKostenart*, const ZRString&, int) override { return zuschlag; }
  ZRLVLeistungsItem* GetVorwert() const override { return vorwert; }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ekt; }
};

using Pos = Item<ZRLVPosition>;

ZRLVKostenartKey Main(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
ZRLVKostenartKey Sub(ZRKostenart* main, ZRKostenart* k) { return ZRLVKostenartKey(main, k, ZRString()); }
ZRLVKostenartKey InCurrency(const std::string& currency) { return ZRLVKostenartKey(nullptr, nullptr, ZRString(currency)); }

// A special currency text of the foreign ("F") or the second group.
std::string Special(char group, const char* name) { return std::string("\xFF") + group + name; }

class LvReportItemBands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
    for (auto [id, text] : std::vector<std::pair<unsigned, const char*>>{
             {3028, "HKA"}, {3029, "UKA"}, {3032, "EL"}, {3033, "FL"}, {3368, "Std"}, {3369, "Geld"},
             {5395, "Summe"}, {13755, "Fremd"}, {13756, "Zweit"}})
      korvel::host::SetResourceString(id, text);
  }
  void TearDown() override {
    m_source.reset();
    m_fields.reset();
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::ClearResourceStrings();
    theCurrencyConversionManager.Reset();
  }
  // root > 01 (group) > 01.10, 01.20 (positions); 01.10 > 01.10.1 (internal).
  void Use(ZRLV* lv) {
    m_lv = lv;
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
    m_g = Stored<ZRLVGroup>("01", m_root, 0);
    m_p = Stored<Pos>("01.10", m_g, 0);
    m_ip = Stored<Item<ZRLVInternPosition>>("01.10.1", m_p, 0);
    m_p2 = Stored<Pos>("01.20", m_g, 1);
  }
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // A cost structure: L (main, hours), M (main), M1 under M, M11 under M1.
  void Structure() {
    m_structure = new ZRKostenstruktur;
    m_project.AdoptBO(m_structure);
    m_l = CostType("L", nullptr, ZRKostenart::KIND_STUNDEN | ZRKostenart::KIND_EIGENLEISTUNG);
    m_m = CostType("M", nullptr, ZRKostenart::KIND_GELD);
    m_m1 = CostType("M1", m_m, ZRKostenart::KIND_GELD);
    m_m11 = CostType("M11", m_m1, ZRKostenart::KIND_GELD);
    m_lv->GetLVGrunddaten()->SetKostenstruktur(m_structure);
  }
  ZRKostenart* CostType(const char* key, ZRKostenart* parent, int art) {
    auto* k = new ZRKostenart;
    k->SetKey(key);
    k->SetKurzBez(std::string("K") + key);
    k->SetArt(art);
    m_structure->AddKostenart(k, parent);
    return k;
  }
  ZRLVReportInterface& Source() {
    if (!m_source) {
      EXPECT_NE(m_lv->GetLVItemTree(), nullptr);
      m_fields = std::make_unique<ZRLVInterface>(m_lv);
      m_source = std::make_unique<ZRLVReportInterface>(m_fields.get());
      m_source->InitializeForReport();
    }
    return *m_source;
  }
  // Goes to the target's row of band 4670 (true when found).
  bool ToRow(ZRLVItem* target) {
    ZRLVReportInterface& s = Source();
    s.InitializeForReport();
    s.GotoChild(4669, nullptr);
    for (s.Reset(); !s.IsDone(); s.Next()) {
      if (!s.GotoChild(4670, nullptr)) continue;
      for (s.Reset(); !s.IsDone(); s.Next())
        if (s.GetCurrentItem() == target) return true;
      s.GotoParent(4669);
    }
    return false;
  }
  std::string Field(unsigned enclosing, unsigned id, const char* picture = "") {
    ZRLVReportInterface& s = Source();
    s.GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(s.GetValue(oz, ZRString(picture)));
    s.GotoParent(enclosing);
    return text;
  }
  // The rows of a child band of the target's row: per row the fields' texts joined by "|".
  std::vector<std::string> Band(ZRLVItem* target, unsigned band, const std::vector<unsigned>& ids,
                                const char* picture = "", ZRPtrArray<ZRParameterWithRTTI*>* params = nullptr) {
    std::vector<std::string> rows;
    if (!ToRow(target)) return {"<no row>"};
    ZRLVReportInterface& s = Source();
    if (!s.GotoChild(band, params)) return {"<refused>"};
    for (s.Reset(); !s.IsDone() && rows.size() < 50; s.Next()) {
      std::string row;
      for (unsigned id : ids) row += (row.empty() ? "" : "|") + Field(band, id, picture);
      rows.push_back(row);
    }
    s.GotoParent(4670);
    return rows;
  }

  korvel::host::MessageBoxHook m_previousBox;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_g = nullptr;
  Pos *m_p = nullptr, *m_p2 = nullptr;
  Item<ZRLVInternPosition>* m_ip = nullptr;
  ZRKostenstruktur* m_structure = nullptr;
  ZRKostenart *m_l = nullptr, *m_m = nullptr, *m_m1 = nullptr, *m_m11 = nullptr;
  std::unique_ptr<ZRLVInterface> m_fields;
  std::unique_ptr<ZRLVReportInterface> m_source;
};

using Rows = std::vector<std::string>;

// ---- cost-type bands ----------------------------------------------------------------------------------

TEST_F(LvReportItemBands, CostBandsListTheCostTypesByLvKind) {
  struct Case {
    LvKind kind;
    unsigned band;
    Rows expected;  // 2856 | 4859 per row
  };
  const std::vector<Case> cases = {
      // An order LV: every cost type with a value, sub types too.
      {LvKind::Auftrag, 5317, {"M|20", "M11|5"}},
      {LvKind::Auftrag, 5539, {"M|3", "M11|1"}},
      // Other kinds: main types only, 5317 also those without value.
      {LvKind::Plain, 5317, {"L|", "M|20"}},
      {LvKind::Plain, 5539, {"M|3"}},
      // 5539 lists a main type without quantity in an offer LV only.
      {LvKind::Angebot, 5539, {"L|", "M|3"}},
      {LvKind::Angebot, 5317, {"L|", "M|20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10000 + int(c.band));
    m_source.reset();
    m_fields.reset();
    Use(c.kind == LvKind::Plain ? m_project.AddLV(c.kind, "LV") : m_project.AddSpyLV(c.kind, "LV"));
    Structure();
    m_p->hasKosten = m_p->hasKas = true;
    m_p->kosten.SetAt(Main(m_m), ZRExtendedNumber(20));
    m_p->kosten.SetAt(Sub(m_m1, m_m11), ZRExtendedNumber(5));
    m_p->kasMengen.SetAt(Main(m_m), ZRExtendedNumber(3));
    m_p->kasMengen.SetAt(Sub(m_m1, m_m11), ZRExtendedNumber(1));
    EXPECT_EQ(Band(m_p, c.band, {2856, 4859}), c.expected);
  }
  // The last LV is an offer LV; in an order LV 5221 gives one tab per level:
  // three for the cost type on level 3.
  m_source.reset();
  m_fields.reset();
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  Structure();
  m_p->hasKosten = true;
  m_p->kosten.SetAt(Sub(m_m1, m_m11), ZRExtendedNumber(5));
  EXPECT_EQ(Band(m_p, 5317, {2856, 5221}), (Rows{"M11|\t\t\t"}));
}

TEST_F(LvReportItemBands, CostBandFieldsAsATable) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  Structure();
  m_lv->SetMengenTyp(0);
  m_l->SetBezeichnung("Lohn");
  m_l->SetZuschlag(ZRFormulaNumber(12.5));
  m_p->hasKosten = true;
  m_p->kosten.SetAt(Main(m_l), ZRExtendedNumber(40));
  m_p->menge[0] = ZRFormulaNumber(3);
  m_p->zuschlag = ZRNumber(10);
  struct Case {
    unsigned id;
    const char* picture;
    Rows expected;  // rows L, M
  };
  const std::vector<Case> cases = {
      {2808, "", {"Lohn", ""}},
      {2857, "", {"KL", "KM"}},
      {2966, "0", {"1", "1"}},
      {3025, "", {"EL", "FL"}},
      {3027, "", {"Std", "Geld"}},
      {7381, "", {"HKA", "HKA"}},
      {4400, "0,00", {"12,50", ""}},
      {5221, "", {"\t", "\t"}},
      {5331, "0", {"2", "2"}},
      {5382, "0", {"120", ""}},
      {5441, "0,0", {"4,0", ""}},
      {20730, "0", {"44", ""}},
      // Without org row: 20653 and 20655 empty, 20654 is v.
      {20653, "0", {"", ""}},
      {20654, "0", {"40", ""}},
      {20655, "0", {"", ""}},
      {12345, "0", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Band(m_p, 5317, {c.id}, c.picture), c.expected);
  }
}

TEST_F(LvReportItemBands, CostBandComparesAnOfferItemWithItsOrgItem) {
  ZRLV* org = m_project.AddSpyLV(LvKind::Angebot, "Org");
  Use(m_project.AddSpyLV(LvKind::Angebot, "LV"));
  Structure();
  org->GetLVGrunddaten()->SetKostenstruktur(m_structure);
  auto* offer = dynamic_cast<ZRLVAngebot*>(m_lv);
  ASSERT_NE(offer, nullptr);
  offer->SetOrgLv(dynamic_cast<ZRLVAngebot*>(org));
  ASSERT_EQ(m_lv->GetOrgLv(), org);
  m_p->hasKosten = true;
  m_p->kosten.SetAt(Main(m_m), ZRExtendedNumber(20));
  Pos orgItem;
  orgItem.hasKosten = true;
  orgItem.kosten.SetAt(Main(m_l), ZRExtendedNumber(16));
  orgItem.kosten.SetAt(Main(m_m), ZRExtendedNumber(0));
  m_p->SetOrgLeistItem(&orgItem);
  struct Case {
    unsigned id;
    Rows expected;  // rows L (no own value, org 16), M (20, org 0)
  };
  const std::vector<Case> cases = {
      {4859, {"", "20"}},
      {20653, {"16", "0"}},
      {20654, {"-16", "20"}},    // an empty own value gives the negated org value
      {20655, {"-100", "0"}},    // an org value of 0 prints 0 itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Band(m_p, 5317, {c.id}, "0"), c.expected);
  }
  // Without an org item there are no org rows.
  m_p->SetOrgLeistItem(nullptr);
  m_source.reset();
  m_fields.reset();
  EXPECT_EQ(Band(m_p, 5317, {20653}, "0"), (Rows{"", ""}));
  EXPECT_EQ(Band(m_p, 5317, {20654}, "0"), (Rows{"", "20"}));
  EXPECT_EQ(Band(m_p, 5317, {20655}, "0"), (Rows{"", ""}));
}

// ---- GLD systems ------------------------------------------------------------------------------------

TEST_F(LvReportItemBands, GldSystemsGiveOneBlockPerGldAndOneRowPerLeafWithoutChangingTheLv) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  m_lv->SetMengenTyp(0);
  m_p->menge[0] = ZRFormulaNumber(10);
  auto gld = [&](const char* name) {
    auto* g = new ZRGLD;
    g->SetName(name);
    m_lv->GetGLDAggr().Add(g);
    g->SetLV(m_lv);
    return g;
  };
  ZRGLD* a = gld("Abschnitte");
  ZRGLD* b = gld("Bauteile");
  ZRGLDGroupItem* a1 = a->AddGroup(nullptr, "A1");
  ZRGLDGroupItem* a2 = a->AddGroup(nullptr, "A2");
  a1->SetKurzText("Erster");
  a->GetTree()->ConnectLVItemWithGSGroup(m_p, a1);
  a->GetTree()->ConnectLVItemWithGSGroup(m_p, a2);
  b->AddGroup(nullptr, "B1");
  // Shares 50 and 30 on quantity 10.
  ZRPtrArray<ZRGLDItem*>* leaves = a->GetTree()->GetGroupItemArrayForLVItem(m_p);
  ASSERT_NE(leaves, nullptr);
  ASSERT_EQ(leaves->GetSize(), 2);
  std::vector<ZRGLDItem*> own(leaves->begin(), leaves->end());
  own[0]->SetAnteil(ZRNumber(50));
  own[1]->SetAnteil(ZRNumber(30));
  m_lv->ZRBO::SetModified(0);

  ASSERT_TRUE(ToRow(m_p));
  ZRLVReportInterface& s = Source();
  std::vector<std::string> blocks;
  ASSERT_TRUE(s.GotoChild(9023, nullptr));
  for (s.Reset(); !s.IsDone(); s.Next()) {
    std::string block = Field(9023, 9150) + ":";
    ASSERT_TRUE(s.GotoChild(9083, nullptr));
    for (s.Reset(); !s.IsDone(); s.Next())
      block += " " + Field(9083, 9024) + "/" + Field(9083, 9764) + "/" + Field(9083, 9026, "0,0");
    s.GotoParent(9023);
    blocks.push_back(block);
  }
  s.GotoParent(4670);
  EXPECT_EQ(blocks, (Rows{"Abschnitte: A1/Erster/5,0 A2//3,0"}));
  // The run read each GLD once and left the LV as it was.
  EXPECT_EQ(m_lv->IsModified(), 0);
  ASSERT_NE(s.GetGLDLeafIndex(), nullptr);
  EXPECT_EQ(s.GetGLDLeafIndex()->GetSystems().size(), 2u);
  s.AfterGenerateReport();
  EXPECT_EQ(s.GetGLDLeafIndex(), nullptr);

  // An item no GLD reaches: one entry per GLD, none with leaves, no rows.
  ZRGLDSysIterator none(m_fields.get(), m_p2);
  EXPECT_EQ(none.SystemCount(), 2);
  EXPECT_EQ(none.GetLeafCount(), 0);
  EXPECT_EQ(none.IsDone(), 1);
  EXPECT_FALSE(none.HasGroupList());
  // Without an iterator the GLD fields of a row are empty.
  m_source.reset();
  ASSERT_TRUE(ToRow(m_p));
  EXPECT_EQ(Field(4670, 9024), "");
}

TEST_F(LvReportItemBands, ShareQuantityOfAnInternalPositionFollowsItsAncestors) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  m_lv->SetMengenTyp(0);
  auto* g = new ZRGLD;
  m_lv->GetGLDAggr().Add(g);
  g->SetLV(m_lv);
  ZRGLDGroupItem* group = g->AddGroup(nullptr, "G");
  g->GetTree()->ConnectLVInternItemWithGSGroup(m_ip, group);
  Source();
  ZRGLDSysIterator systems(m_fields.get(), m_ip);
  ASSERT_EQ(systems.SystemCount(), 1);
  ASSERT_EQ(systems.GroupCount(), 1);
  ZRGLDPosItem* leaf = (*systems.GetEntries().GetAt(0)->leaves)[0];
  ASSERT_NE(leaf, nullptr);
  leaf->SetAnteil(ZRNumber(50));
  m_ip->menge[0] = ZRFormulaNumber(4);
  struct Case {
    const char* name;
    ZRFormulaNumber parentQuantity;
    bool mengenbezug;
    double expected;
  };
  const std::vector<Case> cases = {
      {"parent quantity 3", ZRFormulaNumber(3), false, 6.0},
      {"ancestor without quantity", ZRFormulaNumber(), false, 0.0},
      {"quantity-related: own quantity only", ZRFormulaNumber(3), true, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_p->menge.clear();
    if (!c.parentQuantity.IsEmpty()) m_p->menge[0] = c.parentQuantity;
    m_ip->SetFlag(28, c.mengenbezug ? 'G' : ' ');
    const ZRNumber share = systems.GetShareQuantity(leaf);
    ASSERT_FALSE(share.IsEmpty());
    EXPECT_DOUBLE_EQ(share.ToDouble(), c.expected);
  }
}

// ---- currencies ---------------------------------------------------------------------------------------

TEST_F(LvReportItemBands, CurrencyRowsByTheItemsCurrencies) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  Structure();
  struct Case {
    const char* name;
    std::vector<std::string> costs;  // currency texts with costs
    const char* fixedCurrency;       // "" none
    Rows expected;                   // 18607 | 18597 per row
  };
  const std::vector<Case> cases = {
      {"only a fixed price", {}, "CHF", {"0|CHF"}},
      {"two ordinary, one foreign", {"CHF", "EUR", Special('F', "USD")}, "", {"0|CHF", "0|EUR", "1|Summe", "2|Fremd (FUSD)"}},
      {"three foreign, one of the second group",
       {Special('F', "A"), Special('F', "B"), Special('F', "C"), Special('Z', "D")},
       "",
       {"2|Fremd (FA)", "2|Fremd (FB)", "2|Fremd (FC)", "4|Fremd", "3|Zweit (ZD)"}},
      {"fixed price in an ordinary currency", {"CHF", "EUR"}, "EUR", {"0|CHF", "0|EUR"}},
      {"nothing", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_p->proCurrency = ZRLVKostenTable();
    m_p->hasProCurrency = !c.costs.empty();
    for (const std::string& currency : c.costs) m_p->proCurrency.SetAt(InCurrency(currency), ZRExtendedNumber(10));
    m_p->fixed = *c.fixedCurrency ? ZRCurrencyNumber(ZRNumber(5), c.fixedCurrency) : ZRCurrencyNumber();
    m_source.reset();
    m_fields.reset();
    EXPECT_EQ(Band(m_p, 18596, {18607, 18597}), c.expected);
  }
}

TEST_F(LvReportItemBands, CurrencyValuesAndTheCostTypesOfARow) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  Structure();
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(2));
  m_p->hasProCurrency = m_p->hasAnteile = true;
  m_p->proCurrency.SetAt(InCurrency("CHF"), ZRExtendedNumber(10));
  m_p->proCurrency.SetAt(ZRLVKostenartKey(m_m, nullptr, ZRString("CHF")), ZRExtendedNumber(4));
  m_p->anteile.SetAt(InCurrency("CHF"), ZRExtendedNumber(3));
  // 18598 TRW, 18599 KAW (rate 2), 18600 unit price TRW, 18601 KAW, 18602 in
  // the contract currency (the calculation currency here).
  EXPECT_EQ(Band(m_p, 18596, {18597, 18598, 18599, 18600, 18601, 18602, 4711}, "0"), (Rows{"CHF|10|20|3|6|6|"}));
  // Under the currency row: every cost type of the list (main types L, M), whatever its value.
  ASSERT_TRUE(ToRow(m_p));
  ZRLVReportInterface& s = Source();
  ASSERT_TRUE(s.GotoChild(18596, nullptr));
  s.Reset();
  ASSERT_EQ(s.IsDone(), 0);
  ASSERT_TRUE(s.GotoChild(18603, nullptr));
  Rows kinds;
  for (s.Reset(); !s.IsDone(); s.Next())
    kinds.push_back(Field(18603, 18604) + "|" + Field(18603, 18605, "0") + "|" + Field(18603, 18606, "0"));
  EXPECT_EQ(kinds, (Rows{"KL||", "KM|4|8"}));
  // The cost-type list stays that of the first item.
  ZRLvExWaehrung* extraction = s.GetCurrencyExtraction();
  ASSERT_NE(extraction, nullptr);
  ZRPtrArray<ZRKostenart*>* list = extraction->GetKostenartenArray();
  extraction->SetNewCurItem(m_p2);
  EXPECT_EQ(extraction->GetKostenartenArray(), list);
  EXPECT_EQ(list->GetSize(), 2);
  // 18603 without a currency row is an empty band.
  ZRLVCurrencyKASIterator empty(nullptr, nullptr);
  EXPECT_EQ(empty.IsDone(), 1);
  // A position without basis data: an empty 15512.
  EXPECT_EQ(Band(m_p2, 15512, {2826}), Rows{});
}

TEST_F(LvReportItemBands, BasisDataFieldsAsATable) {
  Use(m_project.AddSpyLV(LvKind::Vorwert, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  auto* record = new ZRLVBasisdatenIpd;
  m_p->AddToBasisDatenIpd(record);
  ASSERT_EQ(m_p->GetBasisDatenIpd()->GetSize(), 1);
  record->SetOz(ZRNumber(3));
  record->SetBeschreibung("Bagger");
  record->SetHerkunft("Liste 7");
  record->SetBemerkung("gemietet");
  record->SetKennzeichen("B1");
  record->SetDatum(ZRDate(2024, 5, 17));
  record->SetMenge(ZRNumber(2.5));
  struct Case {
    unsigned id;
    const char* picture;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {2826, "", "3"},          {2829, "", ""},           {12158, "", ""},          {12162, "", "Liste 7"},
      {12163, "", ""},          {12164, "", "gemietet"},  {12165, "", "B1"},        {12166, "TT.MM.JJJJ", "17.05.2024"},
      {18316, "", "Bagger"},    {18317, "0,00", "2,50"},  {4711, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Band(m_p, 15512, {c.id}, c.picture), Rows{c.expected});
  }
}

// ---- SF cost elements ----------------------------------------------------------------------------------

TEST_F(LvReportItemBands, SfCostElementsFollowPreviousValuesToTheirEnd) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  // Previous values outside the LV's tree: V > a (1), b (2) > c (level 2 under b's previous value W).
  auto leaf = [](const char* text, double quantity) {
    auto* item = new Item<ZRLVInternPosition>;
    item->SetKurzText(text);
    item->menge[0] = ZRFormulaNumber(quantity);
    return item;
  };
  Pos w, v;
  v.SetOrdnungsZahl("V");
  w.SetOrdnungsZahl("W");
  auto* a = leaf("a", 2);
  auto* b = leaf("b", 3);
  auto* c = leaf("c", 5);
  // Previous values own their children (deleted with them).
  auto* wPos = new Pos;  // a position under V leads to W but is no element
  wPos->vorwert = &w;
  static_cast<ZRNode&>(v).AddChild(a);
  static_cast<ZRNode&>(v).AddChild(b);
  static_cast<ZRNode&>(v).AddChild(wPos);
  static_cast<ZRNode&>(w).AddChild(c);
  b->vorwert = nullptr;
  m_p->vorwert = &v;
  m_p->menge[0] = ZRFormulaNumber(10);
  ZRSFKostenElementeIterator elements(m_fields ? m_fields.get() : nullptr, nullptr, m_p);
  std::vector<std::string> got;
  for (int i = 0; i < elements.GetElements().GetSize(); ++i)
    got.push_back(std::string(elements.GetElements().GetAt(i)->GetKurzText()) + "@" +
                  std::to_string(elements.GetElementLevel(i)));
  EXPECT_EQ(got, (Rows{"a@1", "b@1", "c@2"}));
  // c's quantity: 10 × 5 × the nearest earlier level-1 element (b, 3, not a).
  EXPECT_DOUBLE_EQ(elements.GetElementMenge(2).ToDouble(), 150.0);
  EXPECT_DOUBLE_EQ(elements.GetElementMenge(0).ToDouble(), 20.0);
  // A cycle of references ends: W refers back to V.
  w.vorwert = &v;
  c->vorwert = &v;
  ZRSFKostenElementeIterator cycle(nullptr, nullptr, m_p);
  EXPECT_EQ(cycle.GetElements().GetSize(), 3);
  // No referenced previous value, no elements; a group row: every quantity empty.
  ZRSFKostenElementeIterator none(nullptr, nullptr, m_p2);
  EXPECT_EQ(none.IsDone(), 1);
  Item<ZRLVGroup> group;
  group.vorwert = &v;
  ZRSFKostenElementeIterator ofGroup(nullptr, nullptr, &group);
  ASSERT_GT(ofGroup.GetElements().GetSize(), 0);
  EXPECT_TRUE(ofGroup.GetElementMenge(0).IsEmpty());
}

TEST_F(LvReportItemBands, SfCostElementFieldsAsATable) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  Structure();
  m_lv->SetMengenTyp(0);
  Source();
  // V > a (quantity 2, itself referring to W, which holds nothing).
  Pos v, w;
  v.SetOrdnungsZahl("V");
  w.SetOrdnungsZahl("W");
  auto* a = new Item<ZRLVInternPosition>;
  static_cast<ZRNode&>(v).AddChild(a);
  a->SetKurzText("a");
  a->menge[0] = ZRFormulaNumber(2);
  a->ekt = ZRExtendedNumber(7);
  a->vorwert = &w;
  // Costs per unit: only main cost types count (a sub type's entry is left out).
  a->hasKosten = true;
  a->kosten.SetAt(Main(m_l), ZRExtendedNumber(40));
  a->kosten.SetAt(Sub(m_m1, m_m11), ZRExtendedNumber(5));
  m_p->vorwert = &v;
  m_p->menge[0] = ZRFormulaNumber(10);
  ZRSFKostenElementeIterator elements(m_fields.get(), m_source.get(), m_p);
  ASSERT_EQ(elements.GetElements().GetSize(), 1);
  struct Case {
    unsigned id;
    const char* picture;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {2826, "", "W"},  // the element's previous-value position
      {2829, "", ""},   // no unit
      {2830, "", "a"},  {7281, "", "1"},     {10588, "0", "2"},
      {10916, "0", "20"},                    // the row's 10 times the element's 2
      {10836, "0", "40"},                    // no surcharge, no factor
      {11323, "0", "7"},  {9869, "", ""},    {4711, "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    elements.GotoChild(c.id, nullptr);
    elements.Reset();
    EXPECT_EQ(std::string(elements.GetValue(ZRString(c.picture))), c.expected);
  }
  // Past the elements every field is empty.
  elements.GotoChild(2830, nullptr);
  elements.Next();
  EXPECT_EQ(elements.IsDone(), 1);
  EXPECT_EQ(std::string(elements.GetValue(ZRString())), "");
}

TEST_F(LvReportItemBands, SfCostElementsOutsideTheFilterAreNeitherListedNorSearched) {
  Use(m_project.AddLV(LvKind::Plain, "LV"));
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  Source();
  // V > in (refers to W > deep), out (refers to X > hidden); out is outside the filter.
  Pos v, w, x;
  auto element = [](ZRNode& parent, const char* text, bool inFilter) {
    auto* item = new Item<ZRLVInternPosition>;
    parent.AddChild(item);
    item->SetKurzText(text);
    item->SetConditionFilterState(inFilter ? 1 : 0);
    if (inFilter) item->SetTreeFilterState(2);
    return item;
  };
  element(v, "in", true)->vorwert = &w;
  element(v, "out", false)->vorwert = &x;
  element(w, "deep", true);
  element(x, "hidden", true);
  m_p->vorwert = &v;
  auto texts = [&] {
    ZRSFKostenElementeIterator elements(m_fields.get(), m_source.get(), m_p);
    Rows got;
    for (int i = 0; i < elements.GetElements().GetSize(); ++i)
      got.push_back(std::string(elements.GetElements().GetAt(i)->GetKurzText()));
    return got;
  };
  EXPECT_EQ(texts(), (Rows{"in", "deep", "out", "hidden"}));
  m_lv->SetFilterState(1);
  ASSERT_TRUE(m_lv->IsFiltered());
  EXPECT_EQ(texts(), (Rows{"in", "deep"}));
}

}  // namespace
}  // namespace reports_lv_report_item_bands_test
