// The breakdown structure (GLD) over the host's sample, the real LV kinds
// read back over a new connection: the calculation does not depend on when
// the GLD was activated, its groups sum their positions (internal positions
// included), an order LV generated from the offer gets every leaf, and a
// copy's own name survives its LV's save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "evaluation/ZRLVGLDAuswExclusion.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVCalcDump.h"
#include "lv/ZRLVGrunddaten.h"
#include "common/RoundTrip.h"
#include "common/ScopedSwitch.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLVSample.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace breakdown_gld_sample_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.IsEmpty() ? 0.0 : n.GetRawValue(); }

ZRGLD* FirstGld(ZRLV* lv) {
  ZRPtrArray<ZRGLD*> glds;
  lv->GetGLDSYSArray(glds);
  return glds.GetSize() > 0 ? glds.GetAt(0) : nullptr;
}

std::string Dump(ZRLV* lv) {
  std::string out;
  korvel::AppendCalcDump(*lv, out);
  return out;
}

// Every node below the GLD's root in pre-order: "G key" for a group, "H" for
// a holder leaf, "L oz share" for a leaf of an LV item; `ownItems` is set to
// false when a leaf's item belongs to another LV than `owner`.
std::vector<std::string> Leaves(ZRGLD* gld, ZRLV* owner, bool& ownItems) {
  std::vector<std::string> out;
  ownItems = true;
  ZRGLDItem* root = gld ? gld->GetRoot() : nullptr;
  if (!root) return out;
  std::vector<std::pair<ZRGLDItem*, int>> work;
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) work.push_back({ZRGLDItem::FromNode(root->ZRNode::GetChildAt(i)), 1});
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node)) {
      line += "G " + std::string(g->GetKey());
    } else if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(node)) {
      if (leaf->IsHolder()) {
        line += "H";
      } else {
        auto* item = dynamic_cast<ZRLVLeistungsItem*>(leaf->GetBOItem());
        line += "L " + std::string(item ? item->GetOrdnungsZahl() : ZRString("?")) + " " +
                std::string(leaf->GetAnteil().Output());
        if (!item || item->GetLv(0) != owner) ownItems = false;
      }
    }
    out.push_back(line);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      work.push_back({ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)), depth + 1});
  }
  return out;
}

// The order LV generated from the offer with its GLD to merge, as the host
// generates it; held until the test ends.
struct GeneratedOrder {
  ZRLVAuftrag* order = nullptr;
  ~GeneratedOrder() {
    if (order) order->Delete();
  }
};

bool GenerateOrder(ZRDatabase& db, ZRLV& offer, ZRGLD* gld, GeneratedOrder& held) {
  auto* order = new ZRLVAuftrag;
  db.GetNewObjectId(order);
  if (ZRProjekt* project = offer.GetProject()) project->AddBO(order);
  order->IncrRefCounter();
  held.order = order;
  order->SetName(offer.GetName());
  order->GetLVGrunddaten()->SetKostenstruktur(offer.GetLVGrunddaten()->GetKostenstrukturPtr());
  ZRPtrArray<ZRLV*> sources;
  sources.Add(&offer);
  ZRGenerateAufLv param;
  param.m_quellLVs = &sources;
  param.m_kostenstrukturUebernehmen = 1;
  param.m_gld = gld;
  return order->GenerateAuftragsLvFromAngebot(&param, order->GetTextFormat(), nullptr) == 1;
}

// The position of the LV with the OZ, or null.
ZRLVPosition* PositionOf(ZRLV* lv, const char* oz) {
  std::vector<ZRNode*> work{lv->GetLVItemTree()->GetRoot()};
  while (!work.empty()) {
    ZRNode* node = work.back();
    work.pop_back();
    if (auto* p = dynamic_cast<ZRLVPosition*>(node); p && p->GetOrdnungsZahl() == oz) return p;
    for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(node->GetChildAt(i));
  }
  return nullptr;
}

ZRLVLeistungsItem* LvRoot(ZRLV* lv) { return dynamic_cast<ZRLVLeistungsItem*>(lv->GetLVItemTree()->GetRoot()); }

// The sample saved into an offer LV of a project file; each Open reads it
// back over a new connection.
class GldSample : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCostResourceStrings();
    korvel::host::SetResourceString(18110, "Berechnung");
    for (auto [id, text] : std::map<unsigned, const char*>{
             {2729, "Summe"}, {2769, "Rest"}, {2800, "LV"}, {9968, "Faktor"}, {9969, "Aufschlag"}, {9970, "LV mit Aufschlag"}})
      korvel::host::SetResourceString(id, text);
    m_lv = m_project.AddAnyLV(LvKind::Angebot, "LV");
    korvel::SaveSampleLV(*m_project.GetDatabase(), *m_lv, 0);
    m_id = m_lv->GetObjId();
  }
  void TearDown() override {
    theCurrencyConversionManager.Reset();
    korvel::host::ClearResourceStrings();
  }
  // The offer LV as a new connection reads it (its tree not yet loaded).
  ZRLV* Open() {
    m_dbs.push_back(ZRDatabase::Open(ZRString(m_project.GetPath().string())));
    auto* lv = dynamic_cast<ZRLV*>(m_dbs.back()->LoadObject(m_id));
    EXPECT_NE(lv, nullptr);
    return lv;
  }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRPObjId m_id;
  std::vector<std::unique_ptr<ZRDatabase>> m_dbs;
};

// The dump of the LV's values, named by the first line in which it differs
// from `other` (the whole dumps are too long to show).
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "";
  const std::size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "first difference at: " + a.substr(line, 160) + " | " + b.substr(line, 160);
}

// The LV calculated and then its first GLD activated, or the other way round.
ZRLV* Prepared(ZRLV* lv, bool activateFirst) {
  if (activateFirst) {
    lv->SetActiveGLD(FirstGld(lv), 1);
    lv->MustRecalc(lv, 5129, nullptr);
  } else {
    EXPECT_NE(lv->GetLVItemTree(), nullptr);
    lv->MustRecalc(lv, 5129, nullptr);
    lv->SetActiveGLD(FirstGld(lv), 1);
  }
  EXPECT_NE(lv->GetActiveGLD(), nullptr);
  lv->MustRecalc(lv, 5129, nullptr);
  return lv;
}

// Each group row of the LV's GLD evaluation against the sums over the LV
// positions its leaves stand for (directly or through the internal
// positions under a holder leaf): costs, quantity and total price; the rest
// row is the LV minus the top-level groups. Answers the costs by group key.
std::map<std::string, double> CheckGroupsSumTheirPositions(ZRLV* lv) {
  std::map<std::string, double> costsOf;
  ZRGLD* gld = lv->GetActiveGLD();
  if (!gld) {
    ADD_FAILURE() << "no active GLD";
    return costsOf;
  }
  const unsigned char qt = lv->GetMengenTyp();
  struct Sums {
    double costs = 0, quantity = 0, price = 0;
  };
  std::map<std::string, Sums> expected;
  std::vector<ZRGLDItem*> work{gld->GetRoot()};
  while (!work.empty()) {
    ZRGLDItem* node = work.back();
    work.pop_back();
    for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)));
    auto* group = dynamic_cast<ZRGLDGroupItem*>(node);
    if (!group) continue;
    std::set<ZRLVPosition*> positions;
    for (int i = 0; i < group->GetNumChilds(); ++i) {
      auto* leaf = dynamic_cast<ZRGLDPosItem*>(ZRGLDItem::FromNode(group->ZRNode::GetChildAt(i)));
      if (!leaf) continue;
      if (!leaf->IsHolder()) {
        EXPECT_EQ(Raw(leaf->GetAnteil()), 100.0);
      }
      if (auto* p = dynamic_cast<ZRLVPosition*>(leaf->GetBOItem()); p && !leaf->IsHolder()) positions.insert(p);
      if (leaf->IsHolder())
        for (int k = 0; k < leaf->GetNumChilds(); ++k)
          if (auto* inner = ZRGLDItem::FromNode(leaf->ZRNode::GetChildAt(k)))
            if (auto* intern = dynamic_cast<ZRLVInternPosition*>(inner->GetBOItem()))
              positions.insert(dynamic_cast<ZRLVPosition*>(intern->GetParentItem()));
    }
    Sums& sums = expected[std::string(group->GetKey())];
    for (ZRLVPosition* p : positions) {
      sums.costs += Raw(ZRNumber(p->GetEKTSum(1, qt))) * Raw(ZRNumber(p->GetMenge(qt)));
      sums.quantity += Raw(ZRNumber(p->GetMenge(qt)));
      sums.price += Raw(ZRNumber(p->GetGesamtPreis(1, qt)));
    }
  }
  ZRLVGLDAuswExclusion evaluation(lv, gld);
  evaluation.CreateAuswertungsItemArray();
  double topCosts = 0, topPrices = 0, restCosts = 0, restPrice = 0, lvCosts = 0, lvPrice = 0;
  for (ZRModelObject* object : *evaluation.GetAuswertungsItemArray()) {
    std::unique_ptr<ZRGLDAuswertungItem> row(static_cast<ZRGLDAuswertungItem*>(object));
    const std::string key(row->GetKey());
    switch (row->GetItemTyp()) {
      case ZRGLDAuswertungItem::eItemTyp(6): {
        if (!expected.count(key)) break;
        const Sums& e = expected[key];
        if (e.quantity == 0) break;  // a group of groups: its row holds only its own share
        SCOPED_TRACE(key);
        EXPECT_NEAR(Raw(row->GetKosten()), e.costs, 1e-6);
        EXPECT_NEAR(Raw(row->GetMenge()), e.quantity, 1e-9);
        EXPECT_NEAR(Raw(row->GetGP()), e.price, 1e-6);
        costsOf[key] = Raw(row->GetKosten());
        break;
      }
      case ZRGLDAuswertungItem::eItemTyp(1):
        if (row->GetLevel() == 1) {
          topCosts += Raw(row->GetKosten());
          topPrices += Raw(row->GetGP());
        }
        break;
      case ZRGLDAuswertungItem::eItemTyp(2):
        restCosts = Raw(row->GetKosten());
        restPrice = Raw(row->GetGP());
        break;
      case ZRGLDAuswertungItem::eItemTyp(0):
        lvCosts = Raw(row->GetKosten());
        lvPrice = Raw(row->GetGP());
        break;
      default:
        break;
    }
  }
  evaluation.GetAuswertungsItemArray()->RemoveAll();
  ZRLVLeistungsItem* root = LvRoot(lv);
  EXPECT_NEAR(lvCosts, Raw(ZRNumber(root->GetEKTSum(1, qt))), 1e-6);
  EXPECT_NEAR(lvPrice, Raw(ZRNumber(root->GetGesamtPreis(1, qt))), 1e-6);
  EXPECT_GT(lvCosts, 0);
  EXPECT_NEAR(restCosts, lvCosts - topCosts, 1e-6);
  EXPECT_NEAR(restPrice, lvPrice - topPrices, 1e-6);
  return costsOf;
}

// Every position with internal positions of the LV connected again to its
// group through ConnectGLDLVPos: its internal positions under the group's
// holder leaf.
void ConnectThroughHolders(ZRLV* lv) {
  ZRGLD* gld = FirstGld(lv);
  ZRGLDTree* tree = gld->GetTree();
  tree->UpdateKeyDictionary();
  for (const char* oz : {"01.0020", "02.01.0010"}) {
    ZRLVPosition* p = PositionOf(lv, oz);
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->GetNumChilds(), 0);
    tree->ConnectGLDLVPos(p, oz[1] == '1' ? "A" : "B1");
  }
}

}  // namespace

// The LV's values do not depend on whether its GLD was activated before
// its first calculation or after it: the same dump, the sample's total.
TEST_F(GldSample, ActivationBeforeOrAfterTheFirstCalculationGivesTheSameValues) {
  ZRLV* after = Prepared(Open(), false);
  ZRLV* before = Prepared(Open(), true);
  const std::string dumpAfter = Dump(after);
  ASSERT_FALSE(dumpAfter.empty());
  EXPECT_EQ(FirstDifference(dumpAfter, Dump(before)), "");
  const unsigned char qt = before->GetMengenTyp();
  EXPECT_NEAR(Raw(ZRNumber(LvRoot(before)->GetGesamtPreis(1, qt))), 26370.86, 0.005);
  // Recalculated again, still the same.
  before->MustRecalc(before, 5129, nullptr);
  EXPECT_EQ(FirstDifference(dumpAfter, Dump(before)), "");

  // The order LV generated from the offer, its GLD copy activated before or
  // after its first calculation.
  GeneratedOrder orders[2];
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    ZRLV* offer = Open();
    ASSERT_NE(offer->GetLVItemTree(), nullptr);
    ASSERT_TRUE(GenerateOrder(*m_dbs.back(), *offer, FirstGld(offer), orders[i]));
    Prepared(orders[i].order, i == 1);
    dumps[i] = Dump(orders[i].order);
  }
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(FirstDifference(dumps[0], dumps[1]), "");
}

// A group's costs, quantity and price are the sums over its positions, a
// position with internal positions included, connected directly or with
// its internal positions under a holder leaf; in the offer LV and in the
// order LV generated from it.
TEST_F(GldSample, GroupsSumTheirPositionsWithInternalPositions) {
  for (bool holders : {false, true}) {
    SCOPED_TRACE(holders ? "through holder leaves" : "connected directly");
    ZRLV* offer = Open();
    ASSERT_NE(offer->GetLVItemTree(), nullptr);
    if (holders) ConnectThroughHolders(offer);
    Prepared(offer, false);
    const std::map<std::string, double> costs = CheckGroupsSumTheirPositions(offer);
    EXPECT_NEAR(costs.at("A"), 7900.60, 0.005);
    EXPECT_NEAR(costs.at("B1"), 11270.87, 0.005);

    GeneratedOrder held;
    ZRLV* source = Open();
    ASSERT_NE(source->GetLVItemTree(), nullptr);
    if (holders) ConnectThroughHolders(source);
    ASSERT_TRUE(GenerateOrder(*m_dbs.back(), *source, FirstGld(source), held));
    Prepared(held.order, false);
    SCOPED_TRACE("order LV");
    const std::map<std::string, double> orderCosts = CheckGroupsSumTheirPositions(held.order);
    EXPECT_EQ(orderCosts.size(), 2u);
  }
}

// An order LV generated from the offer gets every leaf of the GLD the offer
// holds itself, a position with internal positions with its holder leaf,
// each pointing at the order LV's copy of the item; the offer keeps its own.
// Also while the offer's GLD is active.
TEST_F(GldSample, OrderLvGetsEveryLeafOfTheOffersOwnGld) {
  for (bool active : {false, true}) {
    SCOPED_TRACE(active ? "the offer's GLD active" : "the offer's GLD inactive");
    ZRLV* offer = Open();
    ASSERT_NE(offer, nullptr);
    ASSERT_NE(offer->GetLVItemTree(), nullptr);
    ZRGLD* gld = FirstGld(offer);
    ASSERT_NE(gld, nullptr);
    ASSERT_EQ(gld->GetSourceBO(), nullptr);  // held by the offer itself
    // The first basement wall goes to B1 with its internal positions in a holder.
    ZRLVPosition* wall = PositionOf(offer, "02.01.0010");
    ASSERT_NE(wall, nullptr);
    gld->GetTree()->UpdateKeyDictionary();
    gld->GetTree()->ConnectGLDLVPos(wall, "B1");
    if (active) offer->SetActiveGLD(gld, 1);
    bool own = false;
    const std::vector<std::string> expected = Leaves(gld, offer, own);
    ASSERT_TRUE(own);
    ASSERT_EQ(expected, (std::vector<std::string>{"  G A", "    L 01.0010 100", "    L 01.0020 100", "  G B", "    G B1",
                                                  "      L 02.01.0010 100", "      L 02.01.0020 100", "      H",
                                                  "        L 02.01.0010.1 100", "        L 02.01.0010.2 100"}));

    GeneratedOrder held;
    ASSERT_TRUE(GenerateOrder(*m_dbs.back(), *offer, gld, held));
    ZRGLD* copy = FirstGld(held.order);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSourceBO(), gld);
    bool orderItems = false;
    EXPECT_EQ(Leaves(copy, held.order, orderItems), expected);
    EXPECT_TRUE(orderItems);
    // The offer's GLD has its leaves back where they were.
    bool offerItems = false;
    EXPECT_EQ(Leaves(gld, offer, offerItems), expected);
    EXPECT_TRUE(offerItems);
    // Its positions keep their internal positions in the copy.
    EXPECT_EQ(PositionOf(held.order, "01.0020") ? PositionOf(held.order, "01.0020")->GetNumChilds() : -1, 2);
    EXPECT_EQ(offer->GetActiveGLD(), active ? gld : nullptr);

    // The order LV as saved by its generation, read over a new connection.
    m_dbs.push_back(ZRDatabase::Open(ZRString(m_project.GetPath().string())));
    auto* back = dynamic_cast<ZRLV*>(m_dbs.back()->LoadObject(held.order->GetObjId()));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetLVItemTree(), nullptr);
    ZRGLD* backCopy = FirstGld(back);
    ASSERT_NE(backCopy, nullptr);
    bool backItems = false;
    EXPECT_EQ(Leaves(backCopy, back, backItems), expected);
    EXPECT_TRUE(backItems);
    ASSERT_NE(backCopy->GetSourceBO(), nullptr);
    EXPECT_EQ(backCopy->GetSourceBO()->GetObjId(), gld->GetObjId());
  }
}

// A GLD copy keeps its own name through its LV's save: the one AddReference
// gave it and one the user typed; the row is written from that name.
TEST_F(GldSample, CopiesKeepTheirOwnNamesThroughSaveAndReopen) {
  ZRDatabase* db = m_project.GetDatabase();
  auto source = [&](const char* name) {
    auto* gld = new ZRGLD;
    gld->SetName(name);
    m_project.AdoptBO(gld);
    EXPECT_EQ(db->Save(gld), 1);
    return gld;
  };
  ZRGLD* quelle = source("Quelle");
  ZRGLD* bauteil = source("Bauteil 1");
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  ASSERT_EQ(m_lv->AddReference(quelle), 1);
  ASSERT_EQ(m_lv->AddReference(bauteil), 1);
  ZRPtrArray<ZRGLD*> glds;
  m_lv->GetGLDSYSArray(glds);
  ZRGLD* userCopy = nullptr;
  for (ZRGLD* g : glds)
    if (g->GetSourceBO() == bauteil) userCopy = g;
  ASSERT_NE(userCopy, nullptr);
  userCopy->SetName("Kopie Bauteil 1");
  ASSERT_EQ(db->Save(m_lv), 1);

  ZRLV* back = Open();
  ASSERT_NE(back, nullptr);
  std::map<std::string, std::string> names;  // internal name -> answered name
  ZRPtrArray<ZRGLD*> backGlds;
  back->GetGLDSYSArray(backGlds);
  ZRGLD* backCopy = nullptr;
  for (ZRGLD* g : backGlds) {
    names[std::string(g->GetInternalName())] = std::string(g->GetName());
    if (g->GetSourceBO()) backCopy = g;
  }
  EXPECT_EQ(names, (std::map<std::string, std::string>{
                       {"Bauabschnitte", "Bauabschnitte"}, {"Quelle (2)", "Quelle"}, {"Kopie Bauteil 1", "Bauteil 1"}}));
  // Every column of a copy's row comes back as the row held it.
  ASSERT_NE(backCopy, nullptr);
  RoundTripOptions options;
  for (const char* kept : {"BOREF", "GLDSOURCE", "BO_CREATED", "PARENTREF", "CHILDNUM"}) options.keep.insert(kept);
  EXPECT_EQ(RoundTrip(backCopy, back, ReloadById(), options), "");
}

// ---- an edit and its actualisation against a full recalculation ------------------------------------

namespace {

std::string DumpWithGld(ZRLV* lv) {
  std::string out;
  korvel::AppendCalcDump(*lv, out);
  out += "GLD\n";
  korvel::AppendGldCalcDump(*lv, out);
  return out;
}

ZRLVLeistungsItem* ItemOf(ZRLV* lv, const char* oz) {
  std::vector<ZRNode*> work{lv->GetLVItemTree()->GetRoot()};
  while (!work.empty()) {
    ZRNode* node = work.back();
    work.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node); item && item->GetOrdnungsZahl() == oz) return item;
    for (int i = 0; i < node->ZRNode::GetNumChilds(); ++i) work.push_back(node->ZRNode::GetChildAt(i));
  }
  return nullptr;
}

ZRLVKostenAnsatzItem* LineOf(ZRLVLeistungsItem* item, const char* costType) {
  ZRLVKostenAnsatzItem* root = item ? item->GetRealKostenAnsatzTree() : nullptr;
  for (int i = 0; root && i < root->ZRNode::GetNumChilds(); ++i)
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->ZRNode::GetChildAt(i)))
      if (line->GetKostenArt() && line->GetKostenArt()->GetKey() == costType) return line;
  return nullptr;
}

// One edit through the public setters: the item it changes (by OZ), what it
// does to it.
struct SampleEdit {
  const char* name;
  const char* oz;
  void (*apply)(ZRLVLeistungsItem*);
};

const SampleEdit kSampleEdits[] = {
    // A position holding internal positions, nothing edited.
    {"nothing edited", "01.0020", [](ZRLVLeistungsItem*) {}},
    {"quantity of a position", "01.0010",
     [](ZRLVLeistungsItem* i) { i->SetLVMenge(ZRFormulaNumber(ZRNumber(400)), 1); }},
    {"quantity of a position in the CHF group", "02.01.0020",
     [](ZRLVLeistungsItem* i) { i->SetLVMenge(ZRFormulaNumber(ZRNumber(91.5)), 1); }},
    {"quantity of a position holding internal positions", "02.01.0010",
     [](ZRLVLeistungsItem* i) { i->SetLVMenge(ZRFormulaNumber(ZRNumber(130)), 1); }},
    {"quantity of an internal position", "01.0020.1",
     [](ZRLVLeistungsItem* i) { i->SetLVMenge(ZRFormulaNumber(ZRNumber(510)), 1); }},
    {"quantity of a line", "02.0030",
     [](ZRLVLeistungsItem* i) {
       if (ZRLVKostenAnsatzItem* line = LineOf(i, "MAT")) line->SetMenge(ZRFormulaNumber(ZRNumber(0.2)), 1);
     }},
    {"rate of a line in CHF", "02.01.0010.1",
     [](ZRLVLeistungsItem* i) {
       if (ZRLVKostenAnsatzItem* line = LineOf(i, "MAT")) line->SetAnsatz(ZRCurrencyNumber(ZRNumber(26.1), ZRString("CHF")), 0);
     }},
    // As the field write does it: the group's subtree calculated, then the group actualised.
    {"currency of a group", "02",
     [](ZRLVLeistungsItem* i) {
       i->SetKeyVTW("CHF");
       i->GetLv(0)->CalculateTreePart(i, nullptr);
     }},
    {"fixed unit price", "02.0030",
     [](ZRLVLeistungsItem* i) { i->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(150), ZRString("EUR")), ZRString()); }},
};

// The sample in an LV of each kind, read over a new connection, its group
// 02.01 priced in CHF (1.25 EUR), with and without its GLD active: each edit
// followed by the actualisation of its item (action 5674) leaves exactly the
// values a full recalculation gives (every value of the LV's items and of the
// GLD's groups, bit for bit, with and without the values per schedule task):
// one edit at a time, and all in a row before the comparison.
class GldSampleActualize : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCostResourceStrings();
    korvel::host::SetResourceString(18110, "Berechnung");
    for (auto [id, text] : std::map<unsigned, const char*>{
             {2729, "Summe"}, {2769, "Rest"}, {2800, "LV"}, {9968, "Faktor"}, {9969, "Aufschlag"}, {9970, "LV mit Aufschlag"}})
      korvel::host::SetResourceString(id, text);
  }
  void TearDown() override {
    theCurrencyConversionManager.Reset();
    korvel::host::ClearResourceStrings();
  }
};

TEST_F(GldSampleActualize, EachEditAndItsActualisationGiveTheValuesOfAFullRecalculation) {
  const std::pair<LvKind, const char*> kinds[] = {
      {LvKind::Angebot, "offer"},       {LvKind::Auftrag, "order"},
      {LvKind::Plain, "plain"},         {LvKind::Vorwert, "previous value"},
      {LvKind::Gemeinkosten, "overhead"}, {LvKind::SFLV, "SF"}, {LvKind::SFLVComp, "SF component"},
  };
  for (auto [kind, kindName] : kinds) {
    LvProject project;
    // The plain LV itself, not the test double that stands for it elsewhere.
    ZRLV* stored = kind == LvKind::Plain ? project.Adopt(new ZRLV) : project.AddAnyLV(kind, "LV");
    korvel::SaveSampleLV(*project.GetDatabase(), *stored, 0);
    const ZRPObjId id = stored->GetObjId();
    for (int run = 0; run < 16; ++run) {
      const bool gldActive = run & 1, inARow = run & 2, timeLine = run & 4, holders = run & 8;
      // Internal positions connected through holder leaves, in the offer and the order LV.
      if (holders && (!gldActive || (kind != LvKind::Angebot && kind != LvKind::Auftrag))) continue;
      {
        SCOPED_TRACE(std::string(kindName) + (gldActive ? ", GLD active" : ", no GLD") +
                     (inARow ? ", in a row" : ", one at a time") + (timeLine ? ", with the time line" : "") +
                     (holders ? ", through holder leaves" : ""));
        // The values per schedule task (quantity type 9) where the kind has them.
        ScopedSwitch withTimeLine("WithZeitschiene", timeLine);
        std::unique_ptr<ZRDatabase> db = ZRDatabase::Open(ZRString(project.GetPath().string()));
        auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
        ASSERT_NE(lv, nullptr);
        ASSERT_NE(lv->GetLVItemTree(), nullptr);
        lv->SetCalculateValuesForITL(timeLine);
        ZRLVLeistungsItem* chfGroup = ItemOf(lv, "02.01");
        ASSERT_NE(chfGroup, nullptr);
        chfGroup->SetKeyVTW("CHF");
        if (holders) ConnectThroughHolders(lv);
        if (gldActive) {
          lv->SetActiveGLD(FirstGld(lv), 1);
          ASSERT_NE(lv->GetActiveGLD(), nullptr);
        }
        lv->MustRecalc(lv, 5129, nullptr);
        const std::string start = DumpWithGld(lv);
        // The LV's items hold values, and so do the GLD's groups while it is
        // active (not in a previous-value LV, an SF component LV among them,
        // whose values are its referrers', nor in the plain LV, whose full run
        // leaves them empty too).
        const std::size_t gldPart = start.find("GLD\n");
        ASSERT_GT(gldPart, 0u);
        if (!lv->IsVorwertLV() && kind != LvKind::Plain) {
          EXPECT_EQ(start.size() > gldPart + 4, gldActive);
        }
        if (timeLine && (kind == LvKind::Angebot || kind == LvKind::Auftrag)) {
          EXPECT_NE(start.find(" q9 "), std::string::npos);
        }
        for (const SampleEdit& edit : kSampleEdits) {
          SCOPED_TRACE(edit.name);
          ZRLVLeistungsItem* item = ItemOf(lv, edit.oz);
          ASSERT_NE(item, nullptr);
          edit.apply(item);
          lv->MustActualizeKostenAndMengen(lv, 5674, item);
          if (inARow) continue;
          const std::string actualised = DumpWithGld(lv);
          lv->MustRecalc(lv, 5129, nullptr);
          EXPECT_EQ(FirstDifference(actualised, DumpWithGld(lv)), "");
        }
        if (inARow) {
          const std::string actualised = DumpWithGld(lv);
          EXPECT_NE(actualised, start);
          lv->MustRecalc(lv, 5129, nullptr);
          EXPECT_EQ(FirstDifference(actualised, DumpWithGld(lv)), "");
        }
      }
    }
  }
}

}  // namespace

}  // namespace breakdown_gld_sample_test
