// Calc items and their holder, the value of a cost-estimate line and its
// entries, and the accumulation of child values into the parent.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "breakdown/ZRGLDItem.h"

#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace korvel::test::calc_values_test {
namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

class CalcValues : public CostFixture {
 protected:
  CalcValues() : CostFixture(LvKind::Angebot) { m_calc = m_lv->GetLVCalculations(); }
  // A line with quantity, rate in EUR, factor type and factor on m_pos2.
  ZRLVKostenAnsatzItem* Plain(ZRKostenart* k, double q, double rate, unsigned char type, const ZRNumber& f) {
    ZRLVKostenAnsatzItem* line = LineOn(m_pos2, k, q);
    line->SetAnsatz(ZRCurrencyNumber(ZRNumber(rate), "EUR"), 0);
    line->SetFaktorType(type);
    line->SetFaktor(ZRFormulaNumber(f));
    return line;
  }
  ZRLVCalculations* m_calc = nullptr;
};

TEST_F(CalcValues, CalcItemsOfAModeAreMadeOnceAndSharedHoldersLiveUntilTheLastRelease) {
  ZRLVCalcItem* c2 = m_pos2->GetCalculation(2);
  ASSERT_NE(dynamic_cast<ZRLVCalcPosition*>(c2), nullptr);
  EXPECT_EQ(m_pos2->GetCalculation(2), c2);
  const ZRLVCalcValuesOfLVItem* array = m_pos2->GetCalcArray();
  ASSERT_EQ(array->GetSize(), 3);
  EXPECT_EQ(array->GetAt(0), nullptr);
  EXPECT_EQ(array->GetAt(1), nullptr);
  EXPECT_NE(dynamic_cast<ZRLVCalcGroup*>(m_group->GetCalculation(-1)), nullptr);
  EXPECT_THROW(m_pos2->GetCalculation(-2), ZRRangeException);
  EXPECT_THROW(m_group->GetCalculation(-2), ZRRangeException);
  // Without LV: null, nothing made.
  ZRLVPosition loose;
  EXPECT_EQ(loose.GetCalculation(-1), nullptr);
  EXPECT_EQ(loose.GetCalcArraySmartPtr(), nullptr);

  // A holder shared by two items survives the first release.
  auto* holder = new ZRLVCalcValuesOfLVItem();
  holder->SetAt(0, new ZRLVCalcPosition());
  holder->AddRef();
  EXPECT_FALSE(holder->Release());
  EXPECT_NE(holder->GetAt(0), nullptr);
  EXPECT_TRUE(holder->Release());
  EXPECT_EQ(holder->GetCalcArray(), nullptr);
  delete holder;

  // The base: 1 for the factors, empty or null elsewhere.
  ZRLVCalcItem base;
  EXPECT_EQ(Raw(ZRNumber(base.GetCalcFaktor(1, 0))), 1);
  EXPECT_EQ(Raw(ZRNumber(base.GetCalcFaktorVTW(1, 0))), 1);
  EXPECT_EQ(base.GetCreateKosten(1, 0), nullptr);
  EXPECT_EQ(base.GetKosten(1, 0), nullptr);
  EXPECT_TRUE(base.GetEKTSum(1, 0).IsEmpty());
  EXPECT_TRUE(base.GetKostenPerCategory(0, 1, 0).IsEmpty());
}

TEST(CalcValuesHolder, AnswersEveryModeAsItsArrayHoldsItUnderRandomChanges) {
  // Calc items set, replaced, emptied and released at random over a few
  // modes: the holder answers its places as a plain list of them would, bit
  // for bit the same pointer, one place past the highest mode ever set, and
  // nothing once its items are gone.
  std::mt19937 random(1301);
  auto* holder = new ZRLVCalcValuesOfLVItem();
  std::vector<ZRLVCalcItem*> places;
  auto check = [&holder, &places](int step) {
    const ZRLVCalcValuesOfLVItem* array = holder->GetCalcArray();
    ASSERT_EQ(array != nullptr, !places.empty()) << "step " << step;
    ASSERT_EQ(holder->GetSize(), static_cast<int>(places.size())) << "step " << step;
    for (int mode = -1; mode < 5; ++mode) {
      ZRLVCalcItem* inList = mode >= 0 && mode < static_cast<int>(places.size()) ? places[mode] : nullptr;
      ASSERT_EQ(holder->GetAt(mode), inList) << "step " << step << " mode " << mode;
    }
  };
  auto set = [&holder, &places](int mode, ZRLVCalcItem* calc) {
    holder->SetAt(mode, calc);
    if (places.size() <= static_cast<std::size_t>(mode)) places.resize(mode + 1, nullptr);
    places[mode] = calc;
  };
  check(-1);
  for (int step = 0; step < 400; ++step) {
    const int mode = static_cast<int>(random() % 4);
    switch (random() % 8) {
      case 0:
        set(mode, nullptr);
        break;
      case 1:
        // The last reference goes: the items and their places with them.
        holder->AddRef();
        EXPECT_FALSE(holder->Release());
        check(step);
        EXPECT_TRUE(holder->Release());
        places.clear();
        check(step);
        delete holder;
        holder = new ZRLVCalcValuesOfLVItem();
        break;
      case 2:
        // The item a mode holds set again stays.
        set(mode, holder->GetAt(mode));
        break;
      case 3: {
        // A negative mode is no place: the holder neither keeps nor deletes the item.
        ZRLVCalcPosition loose;
        holder->SetAt(-1 - mode, &loose);
        break;
      }
      default:
        set(mode, new ZRLVCalcPosition());
        break;
    }
    check(step);
  }
  delete holder;
}

TEST_F(CalcValues, CostsPerCategory) {
  m_lohn->SetCurCTypeIndex(1);
  m_polier->SetCurCTypeIndex(2);
  ZRLVCalcPosition calc;
  ZRLVKostenTable* k = calc.GetCreateKosten(1, 0);
  // A main type of category 1 whose value equals its sub types of another category.
  k->SetAt(ZRLVKostenartKey(m_lohn, nullptr, ""), ZRExtendedNumber(ZRNumber(30)));
  k->SetAt(ZRLVKostenartKey(m_lohn, m_polier, ""), ZRExtendedNumber(ZRNumber(30)));
  EXPECT_TRUE(calc.GetKostenPerCategory(1, 1, 0).IsEmpty());
  EXPECT_EQ(Raw(calc.GetKostenPerCategory(2, 1, 0)), 30);
  k->SetAt(ZRLVKostenartKey(m_lohn, nullptr, ""), ZRExtendedNumber(ZRNumber(50)));
  EXPECT_EQ(Raw(calc.GetKostenPerCategory(1, 1, 0)), 20);
}

struct WertCase {
  const char* name;
  unsigned char type;
  double factor;  // NaN: empty
  double expected;  // NaN: empty
  bool entries;
};
void PrintTo(const WertCase& c, std::ostream* os) { *os << c.name; }

class CalcWertCases : public CalcValues, public ::testing::WithParamInterface<WertCase> {};

TEST_P(CalcWertCases, ValueAndEntries) {
  const WertCase& c = GetParam();
  m_lv->SetVergabeFaktor(m_nu, ZRNumber(1.5));
  ZRLVKostenAnsatzItem* line =
      Plain(m_nu, 3, 10, c.type, c.factor == c.factor ? ZRNumber(c.factor) : ZRNumber());
  ZRLVCostMap perCurrency;
  const ZRExtendedNumber v = m_calc->CalcWert(line, 0, perCurrency, nullptr, 1);
  if (c.expected != c.expected) {
    EXPECT_TRUE(v.IsEmpty());
  } else {
    EXPECT_DOUBLE_EQ(Raw(v), c.expected);
    EXPECT_EQ(v.GetStatus(), ZRStatusDefault);
  }
  EXPECT_EQ(perCurrency.GetCount() > 0, c.entries);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();
// The position's award factor for the cost type (the offer LV's, 1.5) applies.
INSTANTIATE_TEST_SUITE_P(Factors, CalcWertCases,
                         ::testing::Values(WertCase{"F2", 'F', 2, 90, true}, WertCase{"L4", 'L', 4, 11.25, true},
                                           WertCase{"FEmpty", 'F', kNaN, 45, true},
                                           WertCase{"LEmpty", 'L', kNaN, 45, true},
                                           WertCase{"L0", 'L', 0, 0, false}, WertCase{"F0", 'F', 0, 0, true}));

// A position whose award factor for a cost type is its own.
class AwardPosition : public ZRLVPosition {
 public:
  ZRNumber GetVergabeFaktorAngebot(ZRKostenart*) override { return ZRNumber(3); }
};

// A run walks a position's estimate and values its lines in one pass,
// keeping what the lines ask alike (their position, and per currency text
// its interned index, rate and currency-type text): every leaf line must
// come out as the strategy's own step values it alone, and the estimate's
// per-currency map as those steps enter it, bit for bit, also after a rate
// changed between two runs, and after a line went or came between them
// (a key no line reaches any more leaves the maps), and in the run after.
// The last line of a case differs from the others as its kind tells.
enum class Last { Plain, PerformanceFactor, ZeroPerformanceFactor, TypeOfTheCostType, FactorOfTheCostType,
                  OtherMultiplicity, NoQuantity, InfiniteQuantity, InfiniteRate, InfiniteFactor };
enum class Between { Nothing, LastLineGoes, FirstLineGoes, LineComes, AwardFactorChanges };
struct WalkCase {
  const char* name;
  std::vector<const char*> currencies;  // per line, in the order of the walk
  bool subLines;        // the lines after the first hang under the first
  bool ownPositionRef;  // the second line names a position of its own (with its own award factor)
  Last last = Last::Plain;
  Between between = Between::Nothing;  // what changes in the tree after the first run
  bool backAtTheRoot = false;  // one more line hangs at the root behind the first (and its sub lines)
  // Per line, the currencies of a position walked next in the same run (none: no such position).
  std::vector<const char*> nextPosition = {};
  // The lines' cost types come in falling order: each line's keys go in
  // front of those of the lines before it, which the next run then finds
  // behind where the first run found them.
  bool typesFalling = false;
  // The next position answers award factors of its own, not its LV's.
  bool nextOwnAward = false;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkCases : public CalcValues, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkCases, EveryLineIsValuedAsTheStrategysStepValuesItAlone) {
  const WalkCase& c = GetParam();
  Spy(m_lv)->realCalc = true;
  ZRKostenart* types[] = {m_mat, m_nu, m_lohn};
  ZRLVKostenAnsatzItem* first = LineOn(m_pos2, types[c.typesFalling ? 2 : 0], 1.5);
  auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(m_pos2->GetRealKostenAnsatzTree());
  ASSERT_NE(root, nullptr);
  std::vector<ZRLVKostenAnsatzItem*> lines{first};
  // A line at the root of the foreman's type with the walk's factor 1.1.
  auto rootLine = [&](double quantity, double rate, const char* currency) {
    ZRLVKostenAnsatzItem* line = Line(root, m_polier);
    line->SetMenge(ZRNumber(quantity), 0);
    line->SetAnsatz(ZRCurrencyNumber(ZRNumber(rate), currency), 0);
    line->SetFaktorType('F');
    line->SetFaktor(ZRFormulaNumber(ZRNumber(1.1)));
    lines.push_back(line);
  };
  for (size_t i = 1; i < c.currencies.size(); ++i) {
    ZRLVKostenAnsatzItem* line = Line(c.subLines ? first : root, types[c.typesFalling ? 2 - i % 3 : i % 3]);
    line->SetMenge(ZRNumber(1.5 + static_cast<double>(i)), 0);
    lines.push_back(line);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i]->SetAnsatz(ZRCurrencyNumber(ZRNumber(10.37 + 3.1 * static_cast<double>(i)), c.currencies[i]), 0);
    lines[i]->SetFaktorType('F');
    lines[i]->SetFaktor(ZRFormulaNumber(ZRNumber(1.1)));
  }
  if (c.backAtTheRoot) rootLine(3.75, 8.25, "EUR");
  ZRLVKostenAnsatzItem* last = lines.back();
  switch (c.last) {
    case Last::Plain: break;
    case Last::PerformanceFactor:
      last->SetFaktorType('L');
      last->SetFaktor(ZRFormulaNumber(ZRNumber(4)));
      break;
    case Last::ZeroPerformanceFactor:
      last->SetFaktorType('L');
      last->SetFaktor(ZRFormulaNumber(ZRNumber(0)));
      break;
    case Last::TypeOfTheCostType: last->SetFaktorType(ZRLVKostenAnsatzItem::FAKTOR_NONE); break;
    case Last::FactorOfTheCostType:
      last->SetFaktorType(ZRLVKostenAnsatzItem::FAKTOR_NONE);
      last->SetFaktor(ZRFormulaNumber());
      break;
    case Last::OtherMultiplicity: last->SetATF(ZRNumber(2)); break;
    case Last::NoQuantity: last->SetMenge(ZRNumber(), 0); break;
    // An infinite quantity, rate or factor is refused where it is given: the
    // line keeps its value.
    case Last::InfiniteQuantity: EXPECT_THROW(last->SetMenge(ZRNumber(kInfinity), 0), ZRArithOverflowException); break;
    case Last::InfiniteRate:
      EXPECT_THROW(last->SetAnsatz(ZRCurrencyNumber(ZRNumber(kInfinity), last->GetAnsatz().GetCurrency()), 0),
                   ZRArithOverflowException);
      break;
    case Last::InfiniteFactor:
      EXPECT_THROW(last->SetFaktor(ZRFormulaNumber(ZRNumber(kInfinity))), ZRArithOverflowException);
      break;
  }
  if (c.ownPositionRef) {
    auto* award = new AwardPosition;
    m_lv->GetLVItemTree()->AddChild(m_group, award);
    lines[1]->SetPositionRef(award);
  }
  // The next position's lines hang at its root, in the order of their currencies.
  std::vector<ZRLVKostenAnsatzItem*> nextLines;
  ZRLVKostenAnsatzRoot* nextRoot = nullptr;
  if (!c.nextPosition.empty()) {
    ZRLVPosition* next = c.nextOwnAward ? new AwardPosition : new ZRLVPosition;
    m_lv->GetLVItemTree()->AddChild(m_group, next);
    nextLines.push_back(LineOn(next, types[1], 2.5));
    nextRoot = dynamic_cast<ZRLVKostenAnsatzRoot*>(next->GetRealKostenAnsatzTree());
    ASSERT_NE(nextRoot, nullptr);
    for (size_t i = 1; i < c.nextPosition.size(); ++i) {
      nextLines.push_back(Line(nextRoot, types[(i + 1) % 3]));
      nextLines.back()->SetMenge(ZRNumber(2.5 + static_cast<double>(i)), 0);
    }
    for (size_t i = 0; i < nextLines.size(); ++i) {
      nextLines[i]->SetAnsatz(ZRCurrencyNumber(ZRNumber(6.25 + 1.5 * static_cast<double>(i)), c.nextPosition[i]), 0);
      nextLines[i]->SetFaktorType('F');
      nextLines[i]->SetFaktor(ZRFormulaNumber(ZRNumber(1.2)));
    }
  }
  m_lv->SetVergabeFaktor(m_nu, ZRNumber(1.5));
  m_lv->SetVergabeFaktor(m_lohn, ZRNumber(0.75));
  auto bits = [](const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); };
  // Every leaf line of an estimate valued as the strategy's own step values
  // it alone, and both maps of the estimate as those steps make them.
  auto checkWalk = [&](ZRLVKostenAnsatzRoot* tree, const std::vector<ZRLVKostenAnsatzItem*>& treeLines,
                       ZRLVKostenAnsatzItem* head) {
    ZRLVCalcItem* calc = tree->GetCalculation(-1);
    ASSERT_NE(calc, nullptr);
    ZRLVKostenTable* walked = calc->GetKostenProCurrency(1, 0);
    ASSERT_NE(walked, nullptr);
    // The steps alone, over the leaves in the order of the walk (children first).
    ZRLVCostMap alone;
    std::vector<ZRLVKostenAnsatzItem*> leaves;
    for (ZRLVKostenAnsatzItem* line : treeLines)
      if (!line->HasChilds()) leaves.push_back(line);
    for (ZRLVKostenAnsatzItem* leaf : leaves) {
      SCOPED_TRACE(leaf->GetAnsatz().GetCurrency());
      const ZRExtendedNumber v = m_calc->CalcWert(leaf, 0, alone, nullptr, 1);
      // A line keeps its value times its ATF.
      const double atf = Raw(leaf->GetATF());
      EXPECT_EQ(bits(ZRNumber(leaf->GetWert())), bits(atf == 1 ? ZRNumber(v) : ZRNumber(Raw(v) * atf)));
    }
    ASSERT_EQ(walked->GetCount(), alone.GetCount());
    for (int i = 0; i < alone.GetCount(); ++i) {
      EXPECT_TRUE(walked->GetKeyAt(i) == alone.GetKeyAt(i)) << i;
      EXPECT_EQ(bits(ZRNumber(walked->GetValueAt(i))), bits(ZRNumber(alone.GetValueAt(i)))) << i;
    }
    // The costs hold each line's value under its key, added in the order of
    // the walk (a line with children after them).
    ZRLVKostenTable* costs = calc->GetKosten(1, 0);
    ASSERT_NE(costs, nullptr);
    ZRLVCostMap entered;
    for (ZRLVKostenAnsatzItem* leaf : leaves) entered.AddValue(ZRLVKostenartKey(leaf, ZRString()), leaf->GetWert());
    if (head->HasChilds()) entered.AddValue(ZRLVKostenartKey(head, ZRString()), head->GetWert());
    entered.RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
    ASSERT_EQ(costs->GetCount(), entered.GetCount());
    for (int i = 0; i < entered.GetCount(); ++i) {
      EXPECT_TRUE(costs->GetKeyAt(i) == entered.GetKeyAt(i)) << i;
      EXPECT_EQ(bits(ZRNumber(costs->GetValueAt(i))), bits(ZRNumber(entered.GetValueAt(i)))) << i;
    }
  };
  // A third run finds the maps as the second left them: keys a line no
  // longer reaches gone, the keys behind them a place further ahead.
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const double chf = run == 0 ? kChfRate : 1.3125;
    if (run == 1) {
      ZRLVKostenAnsatzItem* goes = nullptr;
      switch (c.between) {
        case Between::Nothing: break;
        case Between::LastLineGoes: goes = lines.back(); break;
        case Between::FirstLineGoes: goes = lines.front(); break;
        case Between::LineComes: rootLine(2.25, 7.5, "CHF"); break;
        case Between::AwardFactorChanges: m_lv->SetVergabeFaktor(m_nu, ZRNumber(1.25)); break;
      }
      if (goes) {
        lines.erase(std::find(lines.begin(), lines.end(), goes));
        ZRNode* parent = goes->ZRNode::GetParent();
        parent->RemoveChildAt(parent->IndexOfChild(goes), 1);
        first = lines.front();
      }
    }
    theCurrencyConversionManager.SetCurrency("CHF", ZRNumber(chf));
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    checkWalk(root, lines, first);
    if (nextRoot) {
      SCOPED_TRACE("next position");
      checkWalk(nextRoot, nextLines, nextLines.front());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WalkCases,
    ::testing::Values(WalkCase{"OneCurrency", {"EUR", "EUR", "EUR"}, false, false},
                      WalkCase{"TwoCurrenciesInTurn", {"EUR", "CHF", "EUR", "CHF", "EUR"}, false, false},
                      WalkCase{"UnknownAndEmptyCode", {"XYZ", "", "EUR", "XYZ"}, false, false},
                      WalkCase{"CodeTooLongToKeep", {"CHFCHFCHF", "EUR", "CHFCHFCHF"}, false, false},
                      WalkCase{"FiveCodes", {"EUR", "CHF", "XYZ", "USD", "GBP", "CHF", "EUR"}, false, false},
                      WalkCase{"SubLines", {"EUR", "CHF", "EUR", "CHF"}, true, false},
                      WalkCase{"LineWithItsOwnPosition", {"CHF", "EUR", "CHF"}, false, true},
                      WalkCase{"PerformanceFactor", {"EUR", "CHF", "EUR", "CHF"}, false, false, Last::PerformanceFactor},
                      WalkCase{"ZeroPerformanceFactor", {"EUR", "CHF", "EUR", "CHF"}, false, false,
                               Last::ZeroPerformanceFactor},
                      WalkCase{"TypeOfTheCostType", {"EUR", "CHF", "EUR", "CHF"}, false, false, Last::TypeOfTheCostType},
                      WalkCase{"FactorOfTheCostType", {"EUR", "CHF", "EUR", "CHF"}, false, false,
                               Last::FactorOfTheCostType},
                      WalkCase{"OtherMultiplicity", {"EUR", "CHF", "EUR", "CHF"}, false, false, Last::OtherMultiplicity},
                      WalkCase{"NoQuantity", {"EUR", "CHF", "EUR", "CHF"}, false, false, Last::NoQuantity},
                      WalkCase{"InfiniteQuantity", {"EUR", "CHF", "EUR"}, false, false, Last::InfiniteQuantity},
                      WalkCase{"InfiniteRate", {"EUR", "CHF", "CHF"}, false, false, Last::InfiniteRate},
                      WalkCase{"InfiniteFactor", {"EUR", "CHF", "EUR"}, false, false, Last::InfiniteFactor},
                      WalkCase{"LastLineGoes", {"CHF", "CHF", "CHF"}, false, false, Last::Plain, Between::LastLineGoes},
                      WalkCase{"FirstLineGoes", {"CHF", "CHF", "CHF"}, false, false, Last::Plain,
                               Between::FirstLineGoes},
                      WalkCase{"LineComes", {"CHF", "EUR", "CHF"}, false, false, Last::Plain, Between::LineComes},
                      WalkCase{"SubLineGoes", {"CHF", "CHF", "CHF", "CHF"}, true, false, Last::Plain,
                               Between::LastLineGoes},
                      WalkCase{"BackAtTheRoot", {"EUR", "CHF", "EUR", "CHF"}, true, false, Last::Plain,
                               Between::Nothing, true},
                      WalkCase{"BackAtTheRootWithoutQuantity", {"EUR", "CHF", "EUR"}, true, false, Last::NoQuantity,
                               Between::Nothing, true},
                      WalkCase{"BackAtTheRootAfterALineCame", {"CHF", "EUR", "CHF"}, true, false, Last::Plain,
                               Between::LineComes, true},
                      WalkCase{"NextPositionMeetsTheCodesAgain", {"EUR", "CHF", "EUR"}, false, false, Last::Plain,
                               Between::Nothing, false, {"CHF", "EUR", "CHF", "EUR"}},
                      WalkCase{"NextPositionMeetsAFifthCode", {"EUR", "CHF", "XYZ", "USD"}, false, false,
                               Last::Plain, Between::Nothing, false, {"GBP", "CHF", "GBP", "EUR"}},
                      WalkCase{"NextPositionAfterSubLines", {"CHF", "EUR", "CHF"}, true, false, Last::NoQuantity,
                               Between::LastLineGoes, true, {"EUR", "", "CHF"}},
                      WalkCase{"KeysComeInFront", {"XYZ", "CHF", "EUR", "USD", "CHF", "EUR"}, false, false,
                               Last::Plain, Between::Nothing, false, {}, true},
                      WalkCase{"KeysComeInFrontThenALineComes", {"CHF", "EUR", "CHF", "EUR"}, false, false,
                               Last::Plain, Between::LineComes, false, {}, true},
                      WalkCase{"KeysComeInFrontThenFirstLineGoes", {"CHF", "EUR", "USD", "EUR", "CHF"}, false, false,
                               Last::Plain, Between::FirstLineGoes, false, {}, true},
                      WalkCase{"NextPositionWithItsOwnAwardFactors", {"EUR", "CHF", "EUR"}, false, false, Last::Plain,
                               Between::Nothing, false, {"CHF", "EUR", "CHF", "EUR"}, false, true},
                      WalkCase{"AwardFactorChangesBetweenRuns", {"EUR", "CHF", "EUR"}, false, false, Last::Plain,
                               Between::AwardFactorChanges, false, {"CHF", "EUR", "CHF", "EUR"}}));

TEST_F(CalcValues, EmptyInputsAwardFactorsAndCurrencies) {
  ZRLVCostMap c;
  ZRLVKostenAnsatzItem* line = Plain(m_nu, 2, 5, 'F', ZRNumber(1));
  line->SetMenge(ZRNumber(), 0);
  EXPECT_TRUE(m_calc->CalcWert(line, 0, c, nullptr, 1).IsEmpty());
  line->SetMenge(ZRNumber(2), 0);
  line->SetAnsatz(ZRCurrencyNumber(ZRNumber(), "EUR"), 0);
  EXPECT_TRUE(m_calc->CalcWert(line, 0, c, nullptr, 1).IsEmpty());
  line->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  ZRFormulaNumber noValue;
  noValue.SetFormulaText("&X&");
  line->SetFaktor(noValue);
  EXPECT_TRUE(m_calc->CalcWert(line, 0, c, nullptr, 1).IsEmpty());
  EXPECT_EQ(c.GetCount(), 0);
  // perCurrency 0 leaves the maps alone.
  line->SetFaktor(ZRFormulaNumber(ZRNumber(1)));
  EXPECT_DOUBLE_EQ(Raw(m_calc->CalcWert(line, 0, c, nullptr, 0)), 10);
  EXPECT_EQ(c.GetCount(), 0);

  // The service item's factor for the cost type wins over the line's.
  auto* award = new AwardPosition;
  m_lv->GetLVItemTree()->AddChild(m_group, award);
  m_lv->SetVergabeFaktor(m_nu, ZRNumber(2));
  ZRLVKostenAnsatzItem* awarded = LineOn(award, m_nu, 2);
  awarded->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  EXPECT_DOUBLE_EQ(Raw(m_calc->CalcWert(awarded, 0, c, nullptr, 0)), 30);

  // A CHF rate: its CHF value under "CHF", its KAW value under CHF's currency-type text
  // (the cost type without award factor now).
  m_lv->SetVergabeFaktor(m_nu, ZRNumber());
  ZRLVCostMap perCurrency;
  const ZRExtendedNumber v = m_calc->CalcWert(m_chfLine, 0, perCurrency, nullptr, 1);
  m_chfLine->SetMenge(ZRNumber(2), 0);
  perCurrency.RemoveAll();
  const ZRExtendedNumber w = m_calc->CalcWert(m_chfLine, 0, perCurrency, nullptr, 1);
  (void)v;
  EXPECT_DOUBLE_EQ(Raw(w), 2 * 10 * kChfRate);
  const ZRString type = theCurrencyConversionManager.GetLoFrCurrencyTyp("CHF", 1);
  const ZRLVKostenartKey lineKey(m_chfLine, "");
  for (const ZRString& cur : {ZRString("CHF"), type}) {
    const double expected = cur == "CHF" ? 20 : 2 * 10 * kChfRate;
    for (const ZRLVKostenartKey& key : {ZRLVKostenartKey(nullptr, nullptr, cur), ZRLVKostenartKey(nullptr, m_nu, cur),
                                        ZRLVKostenartKey(lineKey.GetParent(), nullptr, cur)}) {
      const ZRExtendedNumber* found = perCurrency.FindValue(key);
      ASSERT_NE(found, nullptr) << cur;
      EXPECT_DOUBLE_EQ(Raw(*found), expected) << cur;
    }
  }
  EXPECT_EQ(perCurrency.GetCount(), 6);
}

TEST_F(CalcValues, CalcCostSelectorsAndSpreading) {
  ZRLVKostenAnsatzItem* line = Plain(m_nu, 2, 5, 'F', ZRNumber(1));
  ZRLVCostMap scratch;
  line->CalcWert(m_calc, 0, scratch, nullptr, 0);
  for (int selector : {1, 2}) {
    ZRLVCostMap k, c;
    m_calc->CalcCost(line, m_pos2, 0, k, c, nullptr, nullptr, m_lv, selector);
    EXPECT_EQ(k.GetCount(), 0) << selector;
  }
  ZRLVCostMap k, c;
  m_calc->CalcCost(line, m_pos2, 0, k, c, nullptr, nullptr, m_lv, 0);
  ASSERT_EQ(k.GetCount(), 1);
  EXPECT_DOUBLE_EQ(Raw(k.GetValueAt(0)), 10);

  // AddScaled of 8 over the weights 1, 1, 2.
  ZRDistribution dist;
  dist.SetWeight(1, ZRNumber(1));
  dist.SetWeight(2, ZRNumber(1));
  dist.SetWeight(3, ZRNumber(2));
  ZRLVPeriodMap spread;
  ZRLVPeriodMap::AddScaled(spread, dist.GetWeights(), ZRNumber(8), dist.GetTotal());
  ASSERT_EQ(spread.GetCount(), 3);
  EXPECT_DOUBLE_EQ(Raw(spread.GetValueAt(0)), 2);
  EXPECT_DOUBLE_EQ(Raw(spread.GetValueAt(1)), 2);
  EXPECT_DOUBLE_EQ(Raw(spread.GetValueAt(2)), 4);

  // AddAllScaled: an empty factor changes nothing; absent keys come in.
  ZRLVCostMap target;
  ZRLVCostMap source;
  source.SetAt(ZRLVKostenartKey(m_nu, nullptr, ""), ZRExtendedNumber(ZRNumber(4)));
  target.AddAllScaled(source, ZRExtendedNumber());
  EXPECT_EQ(target.GetCount(), 0);
  target.AddAllScaled(source, ZRExtendedNumber(ZRNumber(3)));
  target.AddAllScaled(source, ZRExtendedNumber(ZRNumber(1)));
  EXPECT_DOUBLE_EQ(Raw(target.GetValueAt(0)), 16);
}

// ---- accumulation ------------------------------------------------------------------------------

TEST_F(CalcValues, ChildValuesAddIntoTheParent) {
  const ZRLVKostenartKey key(m_nu, nullptr, "");
  auto put = [&](ZRLVLeistungsItem* item, double v) {
    ZRLVKostenTable* t = item->GetCalculation(-1)->GetCreateKosten(1, 0);
    t->RemoveAll();
    t->SetAt(key, ZRExtendedNumber(ZRNumber(v)));
  };
  auto value = [&](ZRLVLeistungsItem* item) {
    ZRLVKostenTable* t = item->GetCalculation(-1)->GetKosten(1, 0);
    const ZRExtendedNumber* v = t ? t->FindValue(key) : nullptr;
    return v ? ZRNumber(*v) : ZRNumber();
  };
  // A group child adds its costs whatever its quantity.
  put(m_group, 100);
  m_calc->CalcCostWithChild(m_group, 1, 0, m_root, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(value(m_root)), 100);
  // A position child: unit costs times its quantity; an empty quantity adds nothing.
  put(m_pos2, 10);
  m_group->GetCalculation(-1)->GetCreateKosten(1, 0)->RemoveAll();
  m_calc->CalcCostWithChild(m_pos2, 1, 0, m_group, 1, 0, nullptr);
  EXPECT_TRUE(value(m_group).IsEmpty());
  m_pos2->SetMenge(0, ZRNumber(3), 0);
  m_calc->CalcCostWithChild(m_pos2, 1, 0, m_group, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(value(m_group)), 30);
  // An internal position relative to its position ('G'): 6 under 3 gives x2.
  m_pos->SetMenge(0, ZRNumber(3), 0);
  m_ipos->SetMenge(0, ZRNumber(6), 0);
  m_ipos->SetFlag(28, 'G');
  put(m_ipos, 5);
  m_pos->GetCalculation(-1)->GetCreateKosten(1, 0)->RemoveAll();
  m_calc->CalcCostWithChild(m_ipos, 1, 0, m_pos, 1, 0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(value(m_pos)), 10);
  // An omitted internal position adds no costs.
  m_ipos->SetFlag(38, 'R');
  ASSERT_TRUE(m_ipos->IsEntfaellt());
  m_pos->GetCalculation(-1)->GetCreateKosten(1, 0)->RemoveAll();
  m_calc->CalcCostWithChild(m_ipos, 1, 0, m_pos, 1, 0, nullptr);
  EXPECT_TRUE(value(m_pos).IsEmpty());
}

TEST_F(CalcValues, KASChildSumsWithAndWithoutGLDNode) {
  const ZRLVKostenartKey key(m_nu, nullptr, "");
  m_ipos->GetCalculation(-1)->GetCreateKASMengen(1, 9)->SetAt(key, ZRExtendedNumber(ZRNumber(4)));
  m_pos->GetCalculation(-1)->GetCreateKASMengen(1, 9);
  m_calc->CalcKASMengenChilds(m_pos, 9, ZRExtendedNumber(ZRNumber(3)), nullptr);
  EXPECT_DOUBLE_EQ(Raw(*m_pos->GetKASMengen(1, 9)->FindValue(key)), 4);  // factor ignored

  // Through a GLD node each child node carries the caller's factor and its own share.
  ZRGLDItem node;
  ZRGLDPosItem a, b;
  a.SetBOItem(m_ipos);
  a.SetAnteil(ZRNumber(50));
  b.SetBOItem(m_ipos);
  b.SetAnteil(ZRNumber(25));
  node.AddChild(&a);
  node.AddChild(&b);
  m_pos->GetKASMengen(1, 9)->RemoveAll();
  m_calc->CalcKASMengenChilds(m_pos, 9, ZRExtendedNumber(ZRNumber(2)), &node);
  // 4 x 2 x 0.5 + 4 x 2 x 0.25 (not x 0.5 x 0.25).
  EXPECT_DOUBLE_EQ(Raw(*m_pos->GetKASMengen(1, 9)->FindValue(key)), 6);
  node.RemoveAllChildren(0);
}

}  // namespace
}  // namespace korvel::test::calc_values_test