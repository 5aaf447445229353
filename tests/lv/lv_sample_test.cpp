// The sample project of the host: saved, reopened and printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "common/ScratchDir.h"
#include "lv/ZRLVSample.h"
#include "tools/TenderPrices.h"
#include "platform/ZRDbException.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "positions/ZRLVGroup.h"
#include <cmath>
#include <map>
#include <vector>
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"
#include <cstring>
#include <sstream>

namespace lv_sample_test {

namespace {

class SampleProject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_scratch.Path().empty());
    m_dir = m_scratch.Path();
  }
  korvel::test::ScratchDir m_scratch;
  std::filesystem::path m_dir;
};

TEST_F(SampleProject, PrintsTheTreeReadBackOverANewConnection) {
  const std::string path = (m_dir / "sample.kvp").string();
  const std::string expected =
      "LV Rohbau\n"
      "  01 Erdarbeiten\n"
      "    Boden der Klasse 3 bis 5\n"
      "    01.0010 Oberboden abtragen | 350 m2\n"
      "    01.0020 Baugrube ausheben | 480 m3\n"
      "      01.0020.1 Aushub laden | 480 m3\n"
      "      01.0020.2 Abfuhr zur Deponie | 288 m3\n"
      "  02 Mauerarbeiten\n"
      "    02.01 Kellergeschoss\n"
      "      02.01.0010 Mauerwerk KS 24 cm | 120 m2\n"
      "        02.01.0010.1 Kalksandstein 24 cm | 126 m2\n"
      "        02.01.0010.2 D\xC3\xBCnnbettm\xC3\xB6rtel | 1.440 kg\n"
      "      02.01.0020 Mauerwerk KS 17,5 cm | 85,5 m2\n"
      "    02.0030 Ringbalken | 42 m\n"
      "    Ausf\xC3\xBChrung nach DIN 1053\n";
  EXPECT_EQ(korvel::WriteSampleProject(ZRString(path)), expected);
  // An existing file is never overwritten.
  EXPECT_THROW(korvel::WriteSampleProject(ZRString(path)), ZRDbException);
}

}  // namespace


namespace {

// A chain of nested groups as deep as a file may hold prints without
// recursion; past a depth the indentation stops and the level shows.
TEST(SampleTree, ADeepChainPrintsInOnePassWithItsLevelShown) {
  constexpr int kDepth = 100000;
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  lv->SetName("deep");
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRLVItem* parent = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  for (int i = 1; i <= kDepth; ++i) {
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl(ZRString(std::to_string(i)));
    parent->ZRNode::AddChild(group);
    parent = group;
  }
  const std::string text = korvel::FormatLVTree(*lv);
  EXPECT_EQ(static_cast<long>(std::count(text.begin(), text.end(), '\n')), kDepth + 1);
  EXPECT_NE(text.find("\n  1 \n    2 \n"), std::string::npos);
  EXPECT_NE(text.find("[100000] 100000 \n"), std::string::npos);
  EXPECT_LT(text.size(), static_cast<std::size_t>(kDepth) * 100);  // linear, not quadratic
  lv->Delete();
}

}  // namespace

// ---- the sample priced as an offer ---------------------------------------------------------------



namespace {

double Raw(const ZRNumber& n) { return n.IsEmpty() ? 0.0 : n.GetRawValue(); }

// Every group below the root, children before their parents, the root last.
void GroupsBottomUp(ZRLVLeistungsItem* item, std::vector<ZRLVLeistungsItem*>& out) {
  for (int i = 0; i < item->GetNumChilds(); ++i)
    if (auto* child = dynamic_cast<ZRLVLeistungsItem*>(item->GetChildAt(i)); child && child->IsLVItemGroup())
      GroupsBottomUp(child, out);
  out.push_back(item);
}

// The sample, saved into an offer LV, read back over a new connection and
// recalculated: every group's price sum of a category is the sum of its
// children's totals whose masks hold the bit (an alternative group's
// category-1 total goes to 0x80), its total is that sum under its factor
// (the 0x100 part untouched), and the LV total is the root's, which is every
// position's total under the factors of the groups above it.
TEST(SamplePrices, GroupTotalsFollowTheSumCategoriesOfTheirChildren) {
  using namespace korvel::test;
  SetCostResourceStrings();
  struct ResetCurrencies {
    ~ResetCurrencies() { theCurrencyConversionManager.Reset(); }
  } reset;
  LvProject project;
  korvel::host::SetResourceString(18110, "Berechnung");
  ZRLV* lv = project.AddSpyLV(LvKind::Angebot, "LV");
  Spy(lv)->realLoad = true;
  korvel::SaveSampleLV(*project.GetDatabase(), *lv, 0);
  auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
  // The offer comes back as the real kind, which loads and calculates for real.
  auto* back = dynamic_cast<ZRLV*>(second->LoadObject(lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  back->MustRecalc(back, 5129, nullptr);
  ZRLVCalculations* calcs = back->GetLVCalculations();
  ASSERT_NE(calcs, nullptr);
  const unsigned char qt = back->GetMengenTyp();
  auto* root = dynamic_cast<ZRLVLeistungsItem*>(back->GetLVItemTree()->GetRoot());
  ASSERT_NE(root, nullptr);

  std::vector<ZRLVLeistungsItem*> groups;
  GroupsBottomUp(root, groups);
  ASSERT_EQ(groups.size(), 4u);  // 01, 02.01, 02 and the root
  int positions = 0, categoriesSeen = 0;
  bool factorApplied = false;
  for (ZRLVLeistungsItem* g : groups) {
    SCOPED_TRACE(std::string(g->GetOrdnungsZahl()));
    std::map<long, double> sum;
    std::map<long, bool> any;
    for (int i = 0; i < g->GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVLeistungsItem*>(g->GetChildAt(i));
      if (!child) continue;
      if (auto* p = dynamic_cast<ZRLVPosition*>(child)) {
        ++positions;
        const long mask = calcs->GetSummationRelationPreise(p->GetPosArtsAsString(), child, qt);
        EXPECT_NE(mask & 0x1, 0) << std::string(child->GetOrdnungsZahl());
        const ZRExtendedNumber gp = child->GetGesamtPreis(1, qt);
        ASSERT_FALSE(gp.IsEmpty()) << std::string(child->GetOrdnungsZahl());
        for (const long* c = SumKatBitList; *c; ++c)
          if (mask & *c) {
            sum[*c] += Raw(gp);
            any[*c] = true;
          }
      } else if (child->IsLVItemGroup()) {
        for (const long* c = SumKatBitList; *c; ++c) {
          const ZRExtendedNumber gp = child->GetGesamtPreis(static_cast<int>(*c), qt);
          if (gp.IsEmpty()) continue;
          long target = *c;
          if (child->IsAlternativ()) {
            if (*c != 0x1) continue;
            target = (back->GetAuLVOption() & 0x4) ? 0x1 : 0x80;
          }
          sum[target] += Raw(gp);
          any[target] = true;
        }
      }
    }
    ZRNumber factor = g->GetFaktor();
    const double a = factor.IsEmpty() ? 1.0 : factor.GetRawValue();
    const double part256 = sum.count(0x100) ? sum[0x100] : 0.0;
    for (const long* c = SumKatBitList; *c; ++c) {
      SCOPED_TRACE(*c);
      const int cat = static_cast<int>(*c);
      if (!any[*c]) {
        EXPECT_TRUE(g->GetGesamtPreis(cat, qt).IsEmpty());
        continue;
      }
      ++categoriesSeen;
      EXPECT_NEAR(Raw(g->GetEinheitsPreis(cat, qt)), sum[*c], 1e-6);
      const double total = (*c == 0x100 || a == 1.0) ? sum[*c] : (sum[*c] - part256) * a + part256;
      EXPECT_NEAR(Raw(g->GetGesamtPreis(cat, qt)), total, 1e-6);
      if (*c == 0x1 && a != 1.0) factorApplied = std::fabs(total - sum[*c]) > 1;
    }
  }
  EXPECT_EQ(positions, 5);
  EXPECT_GT(categoriesSeen, 4);
  EXPECT_TRUE(factorApplied);

  // The LV total, once more from the positions up: each total times the
  // factors of the groups above it.
  double fromPositions = 0;
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* n = stack.back();
    stack.pop_back();
    for (int i = 0; i < n->GetNumChilds(); ++i) stack.push_back(n->GetChildAt(i));
    auto* p = dynamic_cast<ZRLVPosition*>(n);
    if (!p) continue;
    double v = Raw(p->GetGesamtPreis(1, qt));
    for (ZRLVItem* up = p->GetParentItem(); up; up = up->GetParentItem())
      if (auto* g = dynamic_cast<ZRLVLeistungsItem*>(up); g && !g->GetFaktor().IsEmpty()) v *= g->GetFaktor().GetRawValue();
    fromPositions += v;
  }
  EXPECT_NEAR(Raw(root->GetGesamtPreis(1, qt)), fromPositions, 1e-6);
  EXPECT_NEAR(Raw(root->GetGesamtPreis(1, qt)), 26370.86, 0.005);
}

}  // namespace

// ---- the printed prices add up ---------------------------------------------------------------------


namespace {

// A printed amount "1.736,00 EUR" as a number and its code.
struct Amount {
  double value = 0;
  std::string code;
};

Amount ParseAmount(const std::string& text) {
  Amount a;
  const std::size_t blank = text.rfind(' ');
  std::string digits = text.substr(0, blank);
  a.code = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  std::replace(digits.begin(), digits.end(), ',', '.');
  a.value = std::stod(digits);
  return a;
}

// One printed price line: its depth, its fields "label value" up to the
// brackets, and the quantity of a position.
struct Line {
  int level = 0;
  std::map<std::string, std::string> fields;
  double quantity = 0;
  bool position = false;
};

std::vector<Line> ParsePrices(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string s;
  std::getline(in, s);  // the heading
  while (std::getline(in, s)) {
    Line line;
    const std::size_t indent = s.find_first_not_of(' ');
    line.level = static_cast<int>(indent / 2);
    const std::size_t bracket = s.find(" (KAW: ");
    std::string body = s.substr(0, bracket);
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
      const std::size_t bar = body.find(" | ", at);
      parts.push_back(body.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
      static const char* kLabels[] = {"unit price ", "total ", "sum ", "factor ", "discount ", "fixed total "};
      bool labelled = false;
      for (const char* label : kLabels)
        if (parts[i].rfind(label, 0) == 0) {
          line.fields[std::string(label, std::strlen(label) - 1)] = parts[i].substr(std::strlen(label));
          labelled = true;
          break;
        }
      if (!labelled) {  // the quantity and unit of a position
        line.position = true;
        line.quantity = ParseAmount(parts[i]).value;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

double Cents(double v) { return std::round(v * 100) / 100; }

// The sample with a discount on 01, a fixed total on 02.01 and the factor
// 1.05 on 02, calculated in EUR from lines in EUR and CHF and tendered in
// EUR: every
// printed line adds up as a tender's must. A position's unit price times its
// quantity is its total to the cent; a group's total is the sum of its
// children's printed totals under its printed factor, discount or fixed
// total; the LV's total is the sum of its groups'.
TEST(SamplePrices, ThePrintedTenderAddsUpLineByLine) {
  using namespace korvel::test;
  SetCostResourceStrings();
  struct ResetCurrencies {
    ~ResetCurrencies() { theCurrencyConversionManager.Reset(); }
  } reset;
  theCurrencyConversionManager.SetBOKeyVTW("EUR");
  LvProject project;
  korvel::host::SetResourceString(18110, "Berechnung");
  ZRLV* lv = project.AddSpyLV(LvKind::Angebot, "LV");
  Spy(lv)->realLoad = true;
  korvel::SaveSampleLV(*project.GetDatabase(), *lv, 0);
  auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
  auto* back = dynamic_cast<ZRLV*>(second->LoadObject(lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  std::map<std::string, ZRLVGroup*> groups;
  std::vector<ZRNode*> walk{back->GetLVItemTree()->GetRoot()};
  while (!walk.empty()) {
    ZRNode* n = walk.back();
    walk.pop_back();
    for (int i = 0; i < n->GetNumChilds(); ++i) walk.push_back(n->GetChildAt(i));
    if (auto* g = dynamic_cast<ZRLVGroup*>(n)) groups[std::string(g->GetOrdnungsZahl())] = g;
  }
  ASSERT_EQ(groups.count("01") + groups.count("02.01"), 2u);
  ASSERT_EQ(groups["01"]->SetFlag(47, 1), 1);
  groups["01"]->SetDiscountAmt(ZRCurrencyNumber(ZRNumber(-100), "EUR"));
  ASSERT_EQ(groups["02.01"]->SetFlag(48, 1), 1);
  groups["02.01"]->SetTotalSUM(ZRCurrencyNumber(ZRNumber(13000), "EUR"));

  const std::string text = korvel::RecalculateAndFormatPrices(*back);
  SCOPED_TRACE(text);
  const std::vector<Line> lines = ParsePrices(text);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_NE(text.find("01 Erdarbeiten | sum 8.969,60 EUR | discount -100,00 EUR | total 8.869,60 EUR"),
            std::string::npos);
  EXPECT_NE(text.find("02.01 Kellergeschoss | sum 13.114,28 EUR | fixed total 13.000,00 EUR | total 13.000,00 EUR"),
            std::string::npos);
  EXPECT_NE(text.find("02 Mauerarbeiten | sum 16.458,70 EUR | factor 1,05 | total 17.281,64 EUR"), std::string::npos);
  int positions = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    SCOPED_TRACE(i);
    ASSERT_TRUE(l.fields.count("total"));
    const Amount total = ParseAmount(l.fields.at("total"));
    EXPECT_EQ(total.code, "EUR");
    if (l.position) {
      ++positions;
      const Amount ep = ParseAmount(l.fields.at("unit price"));
      EXPECT_EQ(ep.code, total.code);
      EXPECT_NEAR(Cents(ep.value * l.quantity), total.value, 1e-6);
      continue;
    }
    // The children of a group are the lines one level deeper up to the next
    // line of its level; those of the LV (the last line) are the lines of level 1.
    const bool lvLine = i + 1 == lines.size();
    double children = 0;
    for (std::size_t j = lvLine ? 0 : i + 1; j < lines.size() && (lvLine || lines[j].level > l.level); ++j)
      if (lines[j].level == (lvLine ? 1 : l.level + 1)) children += ParseAmount(lines[j].fields.at("total")).value;
    if (lvLine) {
      EXPECT_NEAR(Cents(children), total.value, 1e-6);
      continue;
    }
    const double sum = l.fields.count("sum") ? ParseAmount(l.fields.at("sum")).value : total.value;
    EXPECT_NEAR(Cents(children), sum, 1e-6);
    if (l.fields.count("factor")) {
      EXPECT_NEAR(Cents(sum * ParseAmount(l.fields.at("factor")).value), total.value, 1e-6);
    }
    if (l.fields.count("discount")) {
      EXPECT_NEAR(Cents(sum + ParseAmount(l.fields.at("discount")).value), total.value, 1e-6);
    }
    if (l.fields.count("fixed total")) {
      EXPECT_NEAR(ParseAmount(l.fields.at("fixed total")).value, total.value, 1e-6);
    }
  }
  EXPECT_EQ(positions, 5);
}

}  // namespace

}  // namespace lv_sample_test
