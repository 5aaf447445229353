#include "support/ZRFormula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Locale.h"

namespace support_formula_test {

namespace {

// The locale's German defaults for every test, whatever a test changed.
class FormulaTest : public ::testing::Test {
 protected:
  ZRLocaleScope m_locale{'.', ',', 3};
};

struct Evaluation {
  bool ok;
  ZRNumber value;
  int code;
  int position;
};

Evaluation Eval(const std::string& text, ZRFormulaResolver resolver = nullptr,
                void* context = nullptr) {
  ZRFormula formula(text);
  Evaluation e;
  e.ok = formula.Evaluate(e.value, resolver, context);
  e.code = formula.GetErrorCode();
  e.position = formula.GetErrorPosition();
  return e;
}

// A resolver over a map from variable names (with ampersands) or reference
// names to values; counts its calls per name.
struct Variables {
  std::map<std::string, double> values;
  std::map<std::string, int> calls;
  std::string message;

  static bool Resolve(ZRFormulaSymbol& symbol, void* context, ZRString& message) {
    auto* self = static_cast<Variables*>(context);
    ++self->calls[symbol.GetName()];
    if (!self->message.empty()) message = self->message;
    const auto found = self->values.find(symbol.GetName());
    if (found == self->values.end()) return false;
    symbol.SetValue(ZRNumber(found->second));
    return true;
  }
};

struct ValueCase {
  const char* text;
  double expected;
};

TEST_F(FormulaTest, EvaluatesArithmeticAndPercent) {
  const ValueCase cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"200*5%", 10},
      {"200/5%", 0.4},     // (200/5)%
      {"100+5%", 100.05},  // 100+(5%)
      {"100-5%", 99.95},
      {"50%", 0.5},
      {"2+3*4%", 2.12},    // % takes the whole term 3*4
      {"10-2-3", 5},
      {"64/4/2", 8},
      {"+3", 3},
      {"--2", 2},
      {"-(1+2)*2", -6},
      {"1.234,5*2", 2469},  // locale separators
      {"0,5", 0.5},
  };
  for (const ValueCase& c : cases) {
    const Evaluation e = Eval(c.text);
    EXPECT_TRUE(e.ok) << c.text << " code " << e.code;
    EXPECT_NEAR(e.value.ToDouble(), c.expected, 1e-9) << c.text;
    EXPECT_EQ(e.code, 0) << c.text;
    EXPECT_EQ(e.position, -1) << c.text;
  }
}

// Signs bind strongest, then ^ and \ (left-associative with each other), then
// * / %, then + -. Powers go through logarithms, so compare with a tolerance.
TEST_F(FormulaTest, PrecedenceAndAssociativityOfPowerAndRoot) {
  const ValueCase cases[] = {
      {"2^3^2", 64},         // (2^3)^2, not 2^(3^2) = 512
      {"2^(3^2)", 512},
      {"64\\3\\2", 2},       // (64\3)\2 = 4\2
      {"64\\(3\\2)", std::pow(64.0, 1.0 / std::pow(3.0, 0.5))},
      {"2^6\\3", 4},         // (2^6)\3
      {"64\\2^3", 512},      // (64\2)^3
      {"2*3^2", 18},         // ^ before *
      {"2^3*2", 16},
      {"8\\3*2", 4},         // \ before *
      {"2*8\\3", 4},
      {"1+8\\3", 3},
      {"-2^2", 4},           // (-2)^2: the sign binds strongest
      {"2^-1", 0.5},
      {"2^-2*4", 1},
      {"-8\\3", -2},         // (-8)\3, an odd root of a negative base
      {"2^3%", 0.08},        // (2^3)%
      {"8\\3", 2},
  };
  for (const ValueCase& c : cases) {
    const Evaluation e = Eval(c.text);
    EXPECT_TRUE(e.ok) << c.text << " code " << e.code;
    EXPECT_NEAR(e.value.ToDouble(), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)))
        << c.text;
  }
}

TEST_F(FormulaTest, WordsCommentsBlanksAndLines) {
  const ValueCase cases[] = {
      {"3 Stk * 2", 6},      // bare words are ignored
      {"2 m", 2},
      {"5 #x#", 5},
      {"#nur Kommentar#", 0},
      {"   \t ", 0},
      {"#a# #b# 4 #c", 4},   // an open comment runs to the end
      {"1\n2", 3},
      {"1\n\n\n2", 3},       // empty lines change nothing
      {"\n\n1", 1},          // a formula may begin with empty lines
      {"1+\n2", 3},          // a line break after an operator continues the line
      {"1\n", 1},            // a trailing line break
      {"1\r\n2\r\n", 3},     // carriage returns are blanks
      {"2*3\n4 #c#\n5+1", 16},
  };
  for (const ValueCase& c : cases) {
    const Evaluation e = Eval(c.text);
    EXPECT_TRUE(e.ok) << c.text << " code " << e.code;
    EXPECT_NEAR(e.value.ToDouble(), c.expected, 1e-12) << c.text;
  }
}

TEST_F(FormulaTest, EmptyTextIsValidWithValueZero) {
  ZRFormula formula;
  ZRNumber value;
  EXPECT_TRUE(formula.Evaluate(value));
  EXPECT_FALSE(value.IsEmpty());
  EXPECT_EQ(value, ZRNumber(0));
  EXPECT_EQ(formula.GetTokenCount(), 0);
}

struct ErrorCase {
  const char* text;
  int code;
  int position;  // -2: not checked
};

TEST_F(FormulaTest, ErrorsAnswerFalseWithCodeAndEmptyValue) {
  const ErrorCase cases[] = {
      {"1/0", FormulaNoValue, -2},      // division sets 3, the short stack then 6
      {"8\\0", FormulaNoValue, -2},
      {"1/(2-2)", FormulaNoValue, -2},
      {"(1+2", FormulaOpenParen, 4},
      {"((1)", FormulaOpenParen, 4},
      {"1+", FormulaSyntax, 2},
      {"1+\n", FormulaSyntax, 3},
      {"1 2", FormulaSyntax, 2},
      {"1)", FormulaSyntax, 1},
      {"*3", FormulaSyntax, 0},
      {"(", FormulaSyntax, 1},
      {"2m", FormulaSyntax, 0},
      {"1+2m", FormulaSyntax, 2},
      {"5#x#", FormulaSyntax, 0},       // a comment directly behind a number
      {"1,2,3", FormulaSyntax, 0},
      {"Stk.", FormulaSyntax, 0},
      {"1 $ 2", FormulaSyntax, 2},
      {"&a&", FormulaUnresolved, 0},    // no resolver
      {"1+>7", FormulaUnresolved, 3},
      {"10^400", FormulaNoValue, 2},    // power overflow
      {"(0-8)^0,5", FormulaNoValue, 5}, // power outside its domain
      {"10^200*10^200", FormulaNoValue, -1},  // the line is infinite
      {"10^300*10^300\n1", FormulaNoValue, -1},
  };
  for (const ErrorCase& c : cases) {
    Evaluation e;
    ASSERT_NO_THROW(e = Eval(c.text)) << c.text;
    EXPECT_FALSE(e.ok) << c.text;
    EXPECT_EQ(e.code, c.code) << c.text;
    if (c.position != -2) { EXPECT_EQ(e.position, c.position) << c.text; }
    EXPECT_TRUE(e.value.IsEmpty()) << c.text;
  }
}

TEST_F(FormulaTest, DivisionByZeroFollowedByAnotherLineKeepsItsOwnCode) {
  // The line break pops nothing once an error is set, so the division's code
  // is the last one.
  const Evaluation e = Eval("1/0\n2");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.code, FormulaDivideByZero);
  EXPECT_EQ(e.position, 1);
}

TEST_F(FormulaTest, FailureOnALaterLineKeepsTheSumOfTheLinesBeforeIt) {
  struct Case {
    const char* text;
    int code;
    double sumBefore;  // NaN: no line was computed before the fault
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"1\n2\n1/0", FormulaNoValue, 3},       // the division leaves the last line short
      {"2*3\n&x&+1", FormulaUnresolved, 6},    // the failing line's partial value is not counted
      {"1\n2+&x&\n5", FormulaUnresolved, 1},  // nor are the lines after it
      {"4\n10^400", FormulaNoValue, 4},        // an arithmetic fault on the second line
      {"1/0\n2", FormulaDivideByZero, none},  // the first line fails: nothing before it
  };
  for (const Case& c : cases) {
    const Evaluation e = Eval(c.text);
    EXPECT_FALSE(e.ok) << c.text;
    EXPECT_EQ(e.code, c.code) << c.text;
    if (std::isnan(c.sumBefore)) {
      EXPECT_TRUE(e.value.IsEmpty()) << c.text;
    } else {
      EXPECT_EQ(e.value, ZRNumber(c.sumBefore)) << c.text;
    }
  }
}

TEST_F(FormulaTest, DeepNestingIsASyntaxErrorNotACrash) {
  const std::string deep = std::string(200000, '(') + "1" + std::string(200000, ')');
  Evaluation e = Eval(deep);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.code, FormulaSyntax);
  EXPECT_TRUE(e.value.IsEmpty());

  e = Eval(std::string(200000, '-') + "1");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.code, FormulaSyntax);

  // Nesting at the limit still evaluates.
  const int levels = ZRFormulaParser::kMaxNesting - 1;
  e = Eval(std::string(levels, '(') + "2" + std::string(levels, ')') + "*3");
  EXPECT_TRUE(e.ok);
  EXPECT_EQ(e.value, ZRNumber(6));
  e = Eval(std::string(ZRFormulaParser::kMaxNesting, '(') + "2" +
           std::string(ZRFormulaParser::kMaxNesting, ')'));
  EXPECT_EQ(e.code, FormulaSyntax);
}

TEST_F(FormulaTest, LinesWithVariablesAddUp) {
  Variables vars;
  vars.values["&a&"] = 10;
  ZRFormula formula("2*3\n4 #c#\n&a&+1");
  std::vector<ZRNumber> values;
  std::vector<int> lines;
  ASSERT_TRUE(formula.EvaluateLines(values, lines, &Variables::Resolve, &vars));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], ZRNumber(6));
  EXPECT_EQ(values[1], ZRNumber(4));
  EXPECT_EQ(values[2], ZRNumber(11));
  EXPECT_EQ(lines, (std::vector<int>{0, 1, 2}));

  ZRNumber value;
  ASSERT_TRUE(formula.Evaluate(value, &Variables::Resolve, &vars));
  EXPECT_EQ(value, ZRNumber(21));
}

TEST_F(FormulaTest, EachVariableIsAskedOncePerEvaluationWhenItHasAValue) {
  Variables vars;
  vars.values["&L&"] = 2;
  vars.values["&B&"] = 3;
  const Evaluation e = Eval("2*&L&+&B&*0,5 #Rand#\n&L&*&L&", &Variables::Resolve, &vars);
  ASSERT_TRUE(e.ok);
  EXPECT_DOUBLE_EQ(e.value.ToDouble(), 2 * 2 + 3 * 0.5 + 2 * 2);
  EXPECT_EQ(vars.calls["&L&"], 1);
  EXPECT_EQ(vars.calls["&B&"], 1);

  // Without a value it is asked at every use, and the first miss is reported.
  Variables none;
  const Evaluation miss = Eval("1+&x&+&x&*&x&", &Variables::Resolve, &none);
  EXPECT_FALSE(miss.ok);
  EXPECT_EQ(miss.code, FormulaUnresolved);
  EXPECT_EQ(miss.position, 10);  // later errors overwrite earlier ones: the last &x&
  EXPECT_EQ(none.calls["&x&"], 3);
  EXPECT_TRUE(miss.value.IsEmpty());
}

TEST_F(FormulaTest, ManyDistinctVariablesResolveThroughTheIndex) {
  Variables vars;
  std::string text;
  double expected = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "&v" + std::to_string(i) + "&";
    vars.values[name] = i;
    text += (i ? "+" : "") + name + "+" + name;
    expected += 2 * i;
  }
  const Evaluation e = Eval(text, &Variables::Resolve, &vars);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.value, ZRNumber(expected));
  for (const auto& [name, count] : vars.calls) EXPECT_EQ(count, 1) << name;
}

TEST_F(FormulaTest, ReferencesAndResolverFaults) {
  Variables vars;
  vars.values["12"] = 4;  // a reference's name has no ">"
  Evaluation e = Eval(">12*2", &Variables::Resolve, &vars);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.value, ZRNumber(8));

  // A resolver that throws leaves the symbol without value; nothing escapes.
  auto throwing = [](ZRFormulaSymbol&, void*, ZRString&) -> bool {
    throw std::runtime_error("resolver fault");
  };
  ASSERT_NO_THROW(e = Eval("&a&+1", throwing));
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.code, FormulaUnresolved);

  // A resolver's message reaches the caller.
  vars.message = "Parameter unbekannt";
  ZRFormula formula("&zz&");
  ZRNumber value;
  EXPECT_FALSE(formula.Evaluate(value, &Variables::Resolve, &vars));
  EXPECT_EQ(formula.GetMessage(), "Parameter unbekannt");
}

TEST_F(FormulaTest, FormulaOwnResolverIsUsedWhenNoneIsGiven) {
  Variables vars;
  vars.values["&a&"] = 5;
  ZRFormula formula("&a&*2");
  formula.SetSymbolResolver(&Variables::Resolve, &vars);
  ZRNumber value;
  ASSERT_TRUE(formula.Evaluate(value));
  EXPECT_EQ(value, ZRNumber(10));

  // Copy takes the other's resolver only when it has none of its own.
  ZRFormula copy;
  copy.Copy(formula);
  EXPECT_EQ(copy.GetResolver(), formula.GetResolver());
  EXPECT_TRUE(copy == formula);
  Variables other;
  ZRFormula withOwn;
  withOwn.SetSymbolResolver(&Variables::Resolve, &other);
  withOwn.Copy(formula);
  EXPECT_EQ(withOwn.GetContext(), &other);
  EXPECT_EQ(withOwn.GetText(), "&a&*2");
}

TEST_F(FormulaTest, InterfaceResolverAnswersVariablesAndReferences) {
  struct Item : ZRFormulaSymbolResolver {
    bool ResolveVariable(ZRFormulaSymbol& symbol, ZRString&) override {
      if (symbol.GetName() != "&L&") return false;
      symbol.SetValue(ZRNumber(7));
      return true;
    }
  } item;
  Evaluation e = Eval("&L&*2", &ZRFormulaSymbolResolver::Resolve, &item);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.value, ZRNumber(14));
  // The neutral default knows no references.
  e = Eval(">1", &ZRFormulaSymbolResolver::Resolve, &item);
  EXPECT_EQ(e.code, FormulaUnresolved);
}

TEST_F(FormulaTest, SetTextDropsErrorAndTokens) {
  ZRFormula formula("(1");
  ZRNumber value;
  EXPECT_FALSE(formula.Evaluate(value));
  EXPECT_EQ(formula.GetErrorCode(), FormulaOpenParen);
  formula.SetText("1+2*3");
  EXPECT_EQ(formula.GetErrorCode(), 0);
  EXPECT_EQ(formula.GetErrorPosition(), -1);
  EXPECT_EQ(formula.GetTokenCount(), 0);

  ASSERT_TRUE(formula.Parse());
  // Postfix: 1 2 3 * +
  const int expected[] = {ZRFormulaToken::KindNumber, ZRFormulaToken::KindNumber,
                          ZRFormulaToken::KindNumber, ZRFormulaToken::KindMultiply,
                          ZRFormulaToken::KindPlus};
  ASSERT_EQ(formula.GetTokenCount(), 5);
  for (int i = 0; i < 5; ++i) {
    ZRFormulaToken token;
    ASSERT_TRUE(formula.GetToken(i, token));
    EXPECT_EQ(token.GetKind(), expected[i]) << i;
  }
  ZRFormulaToken token;
  EXPECT_FALSE(formula.GetToken(5, token));
  EXPECT_FALSE(formula.GetToken(-1, token));

  formula.Clear();
  EXPECT_TRUE(formula.IsEmpty());
  EXPECT_EQ(formula.GetTokenCount(), 0);
}

TEST_F(FormulaTest, ParserWritesSignsAndPercentInPostfix) {
  ZRFormulaParser parser;
  ASSERT_TRUE(parser.Parse("-&a&^2 + 5%"));
  std::vector<int> kinds;
  ZRFormulaToken token;
  for (bool more = parser.First(token); more; more = parser.Next(token)) {
    kinds.push_back(token.GetKind());
  }
  EXPECT_EQ(kinds, (std::vector<int>{ZRFormulaToken::KindVariable, ZRFormulaToken::KindSignMinus,
                                     ZRFormulaToken::KindNumber, ZRFormulaToken::KindPower,
                                     ZRFormulaToken::KindNumber, ZRFormulaToken::KindPercent,
                                     ZRFormulaToken::KindPlus}));
  ASSERT_TRUE(parser.First(token));
  EXPECT_EQ(token.Symbol().GetType(), ZRFormulaSymbol::TypeVariable);
  EXPECT_EQ(token.Symbol().GetName(), "&a&");

  // Skipping line breaks everywhere joins the lines into one expression.
  ASSERT_TRUE(parser.Parse("1\n*2", true));
  ASSERT_FALSE(parser.Parse("1\n*2", false));
  EXPECT_EQ(parser.GetErrorCode(), FormulaSyntax);
}

TEST_F(FormulaTest, ScannerTokensAndTexts) {
  ZRFormulaScanner scanner("&L\xe4nge_1& >A-1 Stk 1.234,5");
  ZRFormulaToken token;
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindVariable);
  EXPECT_EQ(scanner.GetTokenText(token), "&L\xe4nge_1&");
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindReference);
  EXPECT_EQ(scanner.GetTokenText(token), "A");  // "-" is a delimiter
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindMinus);
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindNumber);
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindWord);
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindNumber);
  EXPECT_EQ(scanner.GetTokenText(token), "1.234,5");
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindEnd);

  ZRFormulaToken outside;
  outside.Init(ZRFormulaToken::KindNumber, 40, 2, 0);
  EXPECT_EQ(scanner.GetTokenText(outside), "");

  // The line counter and the error token over the rest of the text.
  scanner.SetText("1\n2\n3x");
  int lastLine = -1;
  while (scanner.NextToken(token)) {
    if (token.GetKind() == ZRFormulaToken::KindEnd) break;
    lastLine = token.GetLine();
  }
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindError);
  EXPECT_EQ(token.GetPosition(), 4);
  EXPECT_EQ(token.GetLength(), 2);
  EXPECT_EQ(lastLine, 1);
  EXPECT_EQ(token.GetLine(), 2);
}

TEST_F(FormulaTest, CopiedScannerScansItsOwnText) {
  auto* source = new ZRFormulaScanner(ZRString("12 + &a&"));
  ZRFormulaToken token;
  ASSERT_TRUE(source->NextToken(token));
  const ZRFormulaScanner copy(*source);
  delete source;
  ZRFormulaScanner scanner = copy;
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(token.GetKind(), ZRFormulaToken::KindPlus);
  ASSERT_TRUE(scanner.NextToken(token));
  EXPECT_EQ(scanner.GetTokenText(token), "&a&");
  EXPECT_EQ(scanner.GetText(), "12 + &a&");
}

TEST_F(FormulaTest, NumbersFollowTheLocaleSeparators) {
  ZRLocaleScope english(',', '.', 3);
  Evaluation e = Eval("1,234.5*2");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.value, ZRNumber(2469));
  e = Eval("0.5+0.25");
  EXPECT_EQ(e.value, ZRNumber(0.75));
}

TEST_F(FormulaTest, SymbolKeyValueAndEquality) {
  ZRFormulaSymbol symbol(ZRString("&Laenge&"));
  symbol.SetType(ZRFormulaSymbol::TypeVariable);
  EXPECT_EQ(symbol.GetKey(), "2&Laenge&");
  ZRNumber value;
  EXPECT_FALSE(symbol.GetValue(value));
  EXPECT_EQ(value, ZRNumber(0));  // a new symbol holds 0 without a value

  symbol.SetValue(ZRNumber(3));
  EXPECT_TRUE(symbol.GetValue(value));
  EXPECT_EQ(value, ZRNumber(3));
  ZRFormulaSymbol copy(symbol);
  EXPECT_TRUE(copy == symbol);
  copy.SetName("&laenge&");
  EXPECT_FALSE(copy == symbol);  // names are case-sensitive

  symbol.SetValue(ZRNumber());  // an empty number is no value
  EXPECT_FALSE(symbol.HasValue());
  symbol.Reset();
  EXPECT_EQ(symbol.GetType(), ZRFormulaSymbol::TypeNone);
  EXPECT_TRUE(symbol.GetName().empty());
}

TEST_F(FormulaTest, CopiedFormulasEvaluateIndependently) {
  ZRFormula a("1+1");
  ASSERT_TRUE(a.Parse());
  ZRFormula b(a);
  b.SetText("2+2");
  ZRNumber va, vb;
  ASSERT_TRUE(a.Evaluate(va));
  ASSERT_TRUE(b.Evaluate(vb));
  EXPECT_EQ(va, ZRNumber(2));
  EXPECT_EQ(vb, ZRNumber(4));
  EXPECT_FALSE(a == b);
}

}  // namespace

}  // namespace support_formula_test
