#include "support/ZRCurrencyNumber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/Locale.h"
#include "support/ZRException.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRFormatInterpreter.h"
#include "support/ZRFormulaNumber.h"

namespace support_currency_number_test {

namespace {

class CurrencyNumberTest : public ::testing::Test {
 protected:
  ZRLocaleScope m_locale{'.', ',', 3};
};

const ZRNumber kInfinity(std::numeric_limits<double>::infinity());

bool ResolveL(ZRFormulaSymbol& symbol, void*, ZRString&) {
  if (symbol.GetName() != "&L&") return false;
  symbol.SetValue(ZRNumber(4));
  return true;
}

// ---------------------------------------------------------------------------
// ZRCurrencyNumber

TEST_F(CurrencyNumberTest, ParseTextTakesTheNumberFirstAndTheCodeAfterIt) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    const char* code;
  };
  const Case cases[] = {
      {"12,50 EUR", true, 12.5, "EUR"},
      {"12,50EUR", true, 12.5, "EUR"},
      {"12,50", true, 12.5, ""},
      {"-12EUR", true, -12, "EUR"},
      {"  1.234,5   CHF  ", true, 1234.5, "CHF"},
      {"EUR 12,50", false, 0, nullptr},
      {"EUR", false, 0, nullptr},
      {"", false, 0, nullptr},
      {"   ", false, 0, nullptr},
      {"1,2,3 EUR", false, 0, nullptr},
      {"12a,5", true, 12, "a,5"},
  };
  for (const Case& c : cases) {
    ZRCurrencyNumber number(ZRNumber(7), "USD");
    EXPECT_EQ(number.ParseText(c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(number.GetValue(), ZRNumber(c.value)) << c.text;
      EXPECT_EQ(number.GetCurrency(), c.code) << c.text;
    } else {
      // Refused: value and code unchanged.
      EXPECT_EQ(number.GetValue(), ZRNumber(7)) << c.text;
      EXPECT_EQ(number.GetCurrency(), "USD") << c.text;
    }
  }
}

TEST_F(CurrencyNumberTest, ParseTextRefusesANumberTooLongForADouble) {
  ZRCurrencyNumber number(ZRNumber(7), "USD");
  const std::string huge = std::string(400, '9') + " EUR";
  bool ok = true;
  ASSERT_NO_THROW(ok = number.ParseText(huge));
  EXPECT_FALSE(ok);
  EXPECT_EQ(number, ZRCurrencyNumber(ZRNumber(7), "USD"));
}

TEST_F(CurrencyNumberTest, TextConstructorAndTexts) {
  const ZRCurrencyNumber price(ZRString("12,50 EUR"));
  EXPECT_EQ(price.GetValue(), ZRNumber(12.5));
  EXPECT_EQ(price.GetText(2), "12,50 EUR");
  EXPECT_EQ(price.GetText(), "12,5 EUR");
  EXPECT_EQ(price.FormatById(3421), "12,50 EUR");
  EXPECT_EQ(price.FormatPicture(""), "12,5 EUR");

  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(3), "").GetText(), "3");       // no code: number only
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(), "EUR").GetText(), "");      // empty: no code either
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(), "EUR").FormatById(3421), "");
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(), "EUR").FormatPicture("0,00"), "");
  EXPECT_TRUE(ZRCurrencyNumber(ZRString("Euro")).IsEmpty());
}

TEST_F(CurrencyNumberTest, EqualityNeedsEqualValuesAndExactCodes) {
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(5), "EUR"), ZRCurrencyNumber(ZRNumber(5), "EUR"));
  EXPECT_NE(ZRCurrencyNumber(ZRNumber(5), "EUR"), ZRCurrencyNumber(ZRNumber(5), "eur"));
  EXPECT_NE(ZRCurrencyNumber(ZRNumber(5), "EUR"), ZRCurrencyNumber(ZRNumber(6), "EUR"));
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(), "EUR"), ZRCurrencyNumber(ZRNumber(), "EUR"));
  EXPECT_NE(ZRCurrencyNumber(ZRNumber(), "EUR"), ZRCurrencyNumber(ZRNumber(0), "EUR"));
}

TEST_F(CurrencyNumberTest, ArithmeticKeepsTheCode) {
  const ZRCurrencyNumber price(ZRNumber(10), "EUR");
  EXPECT_EQ(ZRNumber(3) * price, ZRCurrencyNumber(ZRNumber(30), "EUR"));
  EXPECT_EQ(price * ZRNumber(3), ZRCurrencyNumber(ZRNumber(30), "EUR"));
  EXPECT_EQ(price / ZRNumber(4), ZRCurrencyNumber(ZRNumber(2.5), "EUR"));
  EXPECT_EQ(-price, ZRCurrencyNumber(ZRNumber(-10), "EUR"));
  EXPECT_TRUE((price * ZRNumber()).IsEmpty());
  EXPECT_EQ((price * ZRNumber()).GetCurrency(), "EUR");
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(), "EUR").ValueOrZero(), ZRCurrencyNumber(ZRNumber(0), "EUR"));
  EXPECT_THROW(price / ZRNumber(0), ZRArithDivideException);

  ZRCurrencyNumber sum(ZRNumber(1.005), "CHF");
  sum.Round(2);
  EXPECT_EQ(sum, ZRCurrencyNumber(ZRNumber(1.01), "CHF"));
  sum *= ZRNumber(2);
  EXPECT_EQ(sum, ZRCurrencyNumber(ZRNumber(2.02), "CHF"));
  sum.SetEmpty();
  sum.AssignIfInvalid(ZRNumber(9));
  EXPECT_EQ(sum, ZRCurrencyNumber(ZRNumber(9), "CHF"));
  EXPECT_FALSE(sum.HasNoCurrency());
}

TEST_F(CurrencyNumberTest, StaticEmptyCurrencyNumber) {
  const ZRCurrencyNumber& empty = ZRCurrencyNumber::GetEmpty();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.HasNoCurrency());
  EXPECT_EQ(&empty, &ZRCurrencyNumber::GetEmpty());
}

// ---------------------------------------------------------------------------
// Status byte

TEST_F(CurrencyNumberTest, StatusOfExtendedNumbers) {
  ZRExtendedNumber number;
  EXPECT_EQ(number.GetRawStatus(), ZRStatusDefault);
  EXPECT_EQ(number.GetStatus(), ZRStatusEmpty);  // empty: 1 whatever the byte
  number.SetStatus(ZRStatusReferenced);
  EXPECT_EQ(number.GetStatus(), ZRStatusEmpty);
  EXPECT_EQ(number.GetRawStatus(), ZRStatusReferenced);
  number = ZRNumber(5);  // a value keeps the status
  EXPECT_EQ(number.GetStatus(), ZRStatusReferenced);
  number.SetStatus(ZRStatusOwn);
  EXPECT_EQ(number.GetStatus(), ZRStatusOwn);

  const ZRExtendedNumber copy(number);  // copies carry the raw byte
  EXPECT_EQ(copy.GetRawStatus(), ZRStatusOwn);
  ZRExtendedNumber assigned(ZRNumber(1));
  EXPECT_EQ(assigned.GetRawStatus(), ZRStatusDefault);
  assigned.Assign(number);
  EXPECT_EQ(assigned.GetRawStatus(), ZRStatusOwn);
  EXPECT_EQ(static_cast<const ZRNumber&>(assigned), ZRNumber(5));
  assigned.SetValue(2.5);  // the value alone
  EXPECT_EQ(static_cast<const ZRNumber&>(assigned), ZRNumber(2.5));
  EXPECT_EQ(assigned.GetRawStatus(), ZRStatusOwn);
  assigned.ResetStatus();
  EXPECT_EQ(assigned.GetRawStatus(), ZRStatusDefault);

  EXPECT_TRUE(ZRExtendedNumber(-1e19).IsEmpty());
  ZRExtendedNumber sum(ZRNumber(2));
  sum += ZRNumber(3);  // the ZRNumber operations act on the value
  EXPECT_EQ(static_cast<const ZRNumber&>(sum), ZRNumber(5));

  ZRExtendedCurrencyNumber price;
  EXPECT_EQ(price.GetStatus(), ZRStatusEmpty);
  price = ZRCurrencyNumber(ZRNumber(3), "EUR");
  price.SetStatus(ZRStatusReferenced);
  EXPECT_EQ(price.GetStatus(), ZRStatusReferenced);
  price = ZRCurrencyNumber(ZRNumber(4), "CHF");  // value and code; the status stays
  EXPECT_EQ(price.GetRawStatus(), ZRStatusReferenced);
  EXPECT_EQ(price.GetCurrency(), "CHF");
}

// Equal numbers are equal bytes, whatever the memory they were made in held:
// cost tables of a calculation run are kept as bytes and the next run's
// compared with them byte for byte.
TEST_F(CurrencyNumberTest, EqualExtendedNumbersHoldEqualBytesWhereverTheyAreMade) {
  const ZRExtendedNumber source(ZRNumber(7.25));
  struct Case {
    const char* how;
    void (*make)(void* at, const ZRExtendedNumber& source);
  };
  const Case cases[] = {
      {"default", [](void* at, const ZRExtendedNumber&) { ::new (at) ZRExtendedNumber(); }},
      {"number", [](void* at, const ZRExtendedNumber&) { ::new (at) ZRExtendedNumber(ZRNumber(3.5)); }},
      {"int", [](void* at, const ZRExtendedNumber&) { ::new (at) ZRExtendedNumber(4); }},
      {"double", [](void* at, const ZRExtendedNumber&) { ::new (at) ZRExtendedNumber(-1e19); }},
      {"copy", [](void* at, const ZRExtendedNumber& s) { ::new (at) ZRExtendedNumber(s); }},
      {"copy assigned",
       [](void* at, const ZRExtendedNumber& s) {
         auto* n = ::new (at) ZRExtendedNumber(1);
         *n = s;
         n->SetStatus(ZRStatusOwn);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    alignas(ZRExtendedNumber) unsigned char clean[sizeof(ZRExtendedNumber)];
    alignas(ZRExtendedNumber) unsigned char dirty[sizeof(ZRExtendedNumber)];
    std::memset(clean, 0, sizeof clean);
    std::memset(dirty, 0xA5, sizeof dirty);
    c.make(clean, source);
    c.make(dirty, source);
    EXPECT_EQ(std::memcmp(clean, dirty, sizeof clean), 0);
  }
  // The base of a formula number, too.
  alignas(ZRFormulaExtendedNumber) unsigned char clean[sizeof(ZRFormulaExtendedNumber)];
  alignas(ZRFormulaExtendedNumber) unsigned char dirty[sizeof(ZRFormulaExtendedNumber)];
  std::memset(clean, 0, sizeof clean);
  std::memset(dirty, 0xA5, sizeof dirty);
  auto* a = ::new (static_cast<void*>(clean)) ZRFormulaExtendedNumber();
  auto* b = ::new (static_cast<void*>(dirty)) ZRFormulaExtendedNumber();
  EXPECT_EQ(std::memcmp(static_cast<const void*>(static_cast<const ZRExtendedNumber*>(a)),
                        static_cast<const void*>(static_cast<const ZRExtendedNumber*>(b)), sizeof(ZRExtendedNumber)),
            0);
  std::destroy_at(a);
  std::destroy_at(b);
}

TEST_F(CurrencyNumberTest, FormulaWithoutValueCountsAsOwnValue) {
  ZRFormulaExtendedNumber number;
  EXPECT_EQ(number.GetStatus(), ZRStatusEmpty);
  number.SetFormulaText("");  // a formula object without text is no formula
  EXPECT_EQ(number.GetStatus(), ZRStatusEmpty);
  number.SetFormulaText("&L&*2");
  EXPECT_EQ(number.GetStatus(), ZRStatusOwn);
  ASSERT_TRUE(number.Evaluate(&ResolveL, nullptr));
  EXPECT_EQ(static_cast<const ZRNumber&>(number), ZRNumber(8));
  EXPECT_EQ(number.GetStatus(), ZRStatusDefault);

  ZRFormulaExtendedCurrencyNumber price;
  price.SetFormulaText("1+");
  EXPECT_EQ(price.GetStatus(), ZRStatusOwn);
  price.SetStatus(ZRStatusReferenced);
  EXPECT_FALSE(price.Evaluate());
  EXPECT_EQ(price.GetStatus(), ZRStatusOwn);
}

// A formula number answers its own status also where it is seen as a plain
// extended number; a copy into a plain one is a plain number.
TEST_F(CurrencyNumberTest, FormulaNumberSeenAsItsBaseKeepsItsOwnStatus) {
  ZRFormulaExtendedNumber number;
  number.SetFormulaText("&L&*2");
  const ZRExtendedNumber& seen = number;
  EXPECT_EQ(seen.GetStatus(), ZRStatusOwn);
  ZRExtendedNumber copy = number;
  EXPECT_EQ(copy.GetStatus(), ZRStatusEmpty);
  EXPECT_EQ(copy.GetRawStatus(), ZRStatusDefault);
  ZRExtendedNumber assigned(ZRNumber(5));
  assigned = number;
  EXPECT_EQ(assigned.GetStatus(), ZRStatusEmpty);
  // Assigning a plain number into the formula one keeps what it is.
  ZRExtendedNumber plain;
  plain.SetStatus(ZRStatusReferenced);
  number = plain;
  EXPECT_EQ(seen.GetStatus(), ZRStatusEmpty);  // the assignment cleared the formula
  number.SetFormulaText("1+1");
  EXPECT_EQ(seen.GetStatus(), ZRStatusOwn);
  const ZRFormulaExtendedNumber copied(number);
  EXPECT_EQ(static_cast<const ZRExtendedNumber&>(copied).GetStatus(), ZRStatusOwn);
  EXPECT_EQ(sizeof(ZRExtendedNumber), 16u);
}

// ---------------------------------------------------------------------------
// Formula numbers

TEST_F(CurrencyNumberTest, EmptyValueWithFormulaPrintsTheMarker) {
  ZRFormulaNumber quantity;
  quantity.SetFormulaText("&unbekannt&*2");
  EXPECT_EQ(quantity.GetText(), "&&&");
  EXPECT_EQ(quantity.FormatById(3421), "&&&");
  EXPECT_EQ(quantity.FormatPicture("#.##0,00"), "&&&");
  EXPECT_EQ(quantity.FormatPicture(""), "&&&");

  // Assigning a plain number empties the formula text; an empty value then
  // prints nothing.
  quantity = ZRNumber();
  EXPECT_FALSE(quantity.HasFormula());
  EXPECT_EQ(quantity.GetFormulaText(), "");
  EXPECT_EQ(quantity.GetText(), "");
  EXPECT_NE(quantity.GetFormulaObject(), nullptr);  // the object is kept

  ZRFormulaCurrencyNumber price;
  price.SetCurrency("EUR");
  price.SetFormulaText("&x&");
  EXPECT_EQ(price.GetText(), "&&&");
  EXPECT_EQ(price.FormatById(0), "&&&");
  ZRFormulaExtendedCurrencyNumber cost;
  cost.SetFormulaText("&x&");
  EXPECT_EQ(cost.FormatPicture("0,00"), "&&&");
  ZRFormulaExtendedNumber factor;
  factor.SetFormulaText("&x&");
  EXPECT_EQ(factor.GetText(), "&&&");

  // With a value the number prints as usual.
  price.SetValue(ZRNumber(2.5));
  EXPECT_EQ(price.GetText(2), "2,50 EUR");
}

TEST_F(CurrencyNumberTest, EvaluateSetsTheValueOrLeavesItEmpty) {
  ZRFormulaNumber quantity(ZRNumber(3));
  EXPECT_TRUE(quantity.Evaluate());  // no formula: the value stays
  EXPECT_EQ(static_cast<const ZRNumber&>(quantity), ZRNumber(3));

  quantity.SetFormulaText("2*&L&+0,5 #Zuschlag#");
  ASSERT_TRUE(quantity.Evaluate(&ResolveL, nullptr));
  EXPECT_EQ(static_cast<const ZRNumber&>(quantity), ZRNumber(8.5));

  quantity.SetFormulaText("2*&B&");
  EXPECT_FALSE(quantity.Evaluate(&ResolveL, nullptr));
  EXPECT_TRUE(quantity.IsEmpty());
  EXPECT_EQ(quantity.GetFormulaObject()->GetErrorCode(), FormulaUnresolved);
  EXPECT_EQ(quantity.GetFormulaObject()->GetErrorPosition(), 2);
  EXPECT_EQ(quantity.GetText(), "&&&");

  // The resolver stored with the formula serves when none is given.
  quantity.SetFormulaText("&L&");
  quantity.SetSymbolResolver(&ResolveL, nullptr);
  ASSERT_TRUE(quantity.Evaluate());
  EXPECT_EQ(static_cast<const ZRNumber&>(quantity), ZRNumber(4));

  ZRFormulaCurrencyNumber price(ZRNumber(1), "EUR");
  price.SetFormulaText("1.000*1,5");
  ASSERT_TRUE(price.Evaluate());
  EXPECT_EQ(price, [] {
    ZRFormulaCurrencyNumber expected(ZRNumber(1500), "EUR");
    expected.SetFormulaText("1.000*1,5");
    return expected;
  }());
}

// A resolver whose context is the value of "&L&".
bool ResolveLFromContext(ZRFormulaSymbol& symbol, void* context, ZRString&) {
  if (symbol.GetName() != "&L&" || context == nullptr) return false;
  symbol.SetValue(ZRNumber(*static_cast<const double*>(context)));
  return true;
}

TEST_F(CurrencyNumberTest, ResolverSetBeforeAnyFormulaServesTheFormulaMadeLater) {
  double seven = 7, nine = 9;

  // Installing a resolver makes no formula; the first text brings it along.
  ZRFormulaNumber quantity;
  quantity.SetSymbolResolver(&ResolveLFromContext, &seven);
  EXPECT_EQ(quantity.GetFormulaObject(), nullptr);
  EXPECT_FALSE(quantity.HasFormula());
  EXPECT_TRUE(quantity.Evaluate());  // no formula: the value stays
  quantity.SetSymbolResolver(&ResolveLFromContext, &nine);  // the later one holds
  quantity.SetFormulaText("&L&*2");
  ASSERT_TRUE(quantity.Evaluate());
  EXPECT_EQ(static_cast<const ZRNumber&>(quantity), ZRNumber(18));

  // A copy of a number that has only a resolver takes it over with its first
  // formula, as it does from a number that has a formula.
  ZRFormulaExtendedCurrencyNumber price;
  price.SetSymbolResolver(&ResolveLFromContext, &seven);
  ZRFormulaExtendedCurrencyNumber copy(price);
  copy.SetFormulaText("&L&");
  ASSERT_TRUE(copy.Evaluate());
  EXPECT_EQ(copy.GetValue(), ZRNumber(7));
  // A target with its own resolver keeps it.
  ZRFormulaExtendedCurrencyNumber own;
  own.SetSymbolResolver(&ResolveLFromContext, &nine);
  own = price;
  own.SetFormulaText("&L&");
  ASSERT_TRUE(own.Evaluate());
  EXPECT_EQ(own.GetValue(), ZRNumber(9));
  // Assigning a number without formula keeps the target's existing formula
  // object and resolver, and empties the text.
  own = ZRFormulaExtendedCurrencyNumber();
  EXPECT_FALSE(own.HasFormula());
  own.SetFormulaText("&L&+1");
  ASSERT_TRUE(own.Evaluate());
  EXPECT_EQ(own.GetValue(), ZRNumber(10));

  // Handing the formula out hands the resolver to a formula that has none.
  ZRFormula out("1+1");
  price.GetFormula(out);
  EXPECT_EQ(out.GetText(), "");
  EXPECT_EQ(out.GetContext(), &seven);

  // Releasing the formula drops the resolver with it.
  ZRFormulaCurrencyNumber dropped;
  dropped.SetSymbolResolver(&ResolveLFromContext, &seven);
  dropped.ReleaseFormula();
  dropped.SetFormulaText("&L&");
  EXPECT_FALSE(dropped.Evaluate());
  EXPECT_EQ(dropped.GetFormulaObject()->GetErrorCode(), FormulaUnresolved);
}

TEST_F(CurrencyNumberTest, InvalidValuesAreNotTaken) {
  ZRFormulaNumber quantity(ZRNumber(5));
  quantity = kInfinity;
  EXPECT_TRUE(quantity.IsEmpty());
  quantity.SetValue(ZRNumber(2));
  quantity.SetValue(kInfinity);
  EXPECT_TRUE(quantity.IsEmpty());

  ZRFormulaCurrencyNumber price(ZRNumber(5), "EUR");
  price.SetValueAndCode(ZRCurrencyNumber(kInfinity, "USD"));
  EXPECT_TRUE(price.IsEmpty());
  EXPECT_EQ(price.GetCurrency(), "EUR");  // the code only comes with a valid value
  price.SetValueAndCode(ZRCurrencyNumber(ZRNumber(7), "USD"));
  EXPECT_EQ(price.GetValue(), ZRNumber(7));
  EXPECT_EQ(price.GetCurrency(), "USD");
}

TEST_F(CurrencyNumberTest, SetValueWithClearFlagDropsTheFormulaText) {
  ZRFormulaNumber quantity;
  quantity.SetFormulaText("1+1");
  quantity.SetValue(ZRNumber(3), false);
  EXPECT_TRUE(quantity.HasFormula());
  quantity.SetValue(ZRNumber(3), true);
  EXPECT_FALSE(quantity.HasFormula());
  EXPECT_EQ(static_cast<const ZRNumber&>(quantity), ZRNumber(3));
}

TEST_F(CurrencyNumberTest, CopiesNeverShareTheFormula) {
  ZRFormulaNumber source(ZRNumber(2));
  source.SetFormulaText("1+1");
  ZRFormulaNumber copy(source);
  EXPECT_TRUE(copy == source);
  ASSERT_NE(copy.GetFormulaObject(), source.GetFormulaObject());
  source.SetFormulaText("5*5");
  EXPECT_EQ(copy.GetFormulaText(), "1+1");
  EXPECT_FALSE(copy == source);

  ZRFormulaExtendedCurrencyNumber cost;
  cost.SetFormulaText("3*3");
  cost.SetStatus(ZRStatusReferenced);
  ZRFormulaExtendedCurrencyNumber costCopy(cost);
  EXPECT_EQ(costCopy.GetRawStatus(), ZRStatusReferenced);
  cost.ReleaseFormula();
  EXPECT_EQ(costCopy.GetFormulaText(), "3*3");

  // Self-assignment keeps value and formula.
  ZRFormulaNumber& alias = copy;
  copy = alias;
  EXPECT_EQ(copy.GetFormulaText(), "1+1");
  EXPECT_EQ(static_cast<const ZRNumber&>(copy), ZRNumber(2));
  copy = static_cast<const ZRNumber&>(alias);
  EXPECT_EQ(static_cast<const ZRNumber&>(copy), ZRNumber(2));
}

TEST_F(CurrencyNumberTest, AssignmentsFollowTheirSourcesRules) {
  ZRFormulaExtendedCurrencyNumber target;
  target.SetCurrency("EUR");
  target.SetFormulaText("1+2");
  target.SetStatus(ZRStatusOwn);

  // A plain number: code cleared, status kept, formula text cleared.
  target = ZRNumber(4);
  EXPECT_EQ(target.GetValue(), ZRNumber(4));
  EXPECT_TRUE(target.HasNoCurrency());
  EXPECT_EQ(target.GetRawStatus(), ZRStatusOwn);
  EXPECT_FALSE(target.HasFormula());

  // An extended number: raw status copied, code cleared.
  ZRExtendedNumber referenced(ZRNumber(6));
  referenced.SetStatus(ZRStatusReferenced);
  target.SetCurrency("EUR");
  target = referenced;
  EXPECT_EQ(target.GetRawStatus(), ZRStatusReferenced);
  EXPECT_TRUE(target.HasNoCurrency());

  // A formula currency number: code and formula copied, status kept.
  ZRFormulaCurrencyNumber formulaPrice(ZRNumber(9), "CHF");
  formulaPrice.SetFormulaText("3*3");
  target = formulaPrice;
  EXPECT_EQ(target.GetValue(), ZRNumber(9));
  EXPECT_EQ(target.GetCurrency(), "CHF");
  EXPECT_EQ(target.GetFormulaText(), "3*3");
  EXPECT_EQ(target.GetRawStatus(), ZRStatusReferenced);

  // An extended currency number: code and raw status, formula text cleared.
  ZRExtendedCurrencyNumber own(ZRCurrencyNumber(ZRNumber(1), "USD"));
  own.SetStatus(ZRStatusOwn);
  target = own;
  EXPECT_EQ(target.GetCurrency(), "USD");
  EXPECT_EQ(target.GetRawStatus(), ZRStatusOwn);
  EXPECT_FALSE(target.HasFormula());

  // Formula extended number from a formula number: status kept, formula copied;
  // from a source without formula the formula ends empty.
  ZRFormulaExtendedNumber factor;
  factor.SetStatus(ZRStatusReferenced);
  ZRFormulaNumber withFormula(ZRNumber(2));
  withFormula.SetFormulaText("1+1");
  factor = withFormula;
  EXPECT_EQ(factor.GetFormulaText(), "1+1");
  EXPECT_EQ(factor.GetRawStatus(), ZRStatusReferenced);
  factor = ZRFormulaNumber(ZRNumber(3));
  EXPECT_FALSE(factor.HasFormula());
  EXPECT_EQ(static_cast<const ZRNumber&>(factor), ZRNumber(3));

  // A formula number from a formula currency number takes value and formula.
  const ZRFormulaNumber fromPrice(formulaPrice);
  EXPECT_EQ(static_cast<const ZRNumber&>(fromPrice), ZRNumber(9));
  EXPECT_EQ(fromPrice.GetFormulaText(), "3*3");
}

TEST_F(CurrencyNumberTest, FormulaAccessors) {
  ZRFormulaCurrencyNumber price;
  EXPECT_EQ(price.GetFormulaObject(), nullptr);
  price = ZRCurrencyNumber(ZRNumber(1), "EUR");  // a plain value creates no formula
  EXPECT_EQ(price.GetFormulaObject(), nullptr);
  price.SetFormulaText(static_cast<const char*>(nullptr));  // only creates the formula
  ASSERT_NE(price.GetFormulaObject(), nullptr);
  EXPECT_FALSE(price.HasFormula());

  ZRFormula formula("2*2");
  price.SetFormula(formula);
  EXPECT_EQ(price.GetFormulaText(), "2*2");
  ZRFormula out("unchanged");
  ZRFormulaCurrencyNumber none;
  none.GetFormula(out);  // without a formula the object is left alone
  EXPECT_EQ(out.GetText(), "unchanged");
  price.GetFormula(out);
  EXPECT_EQ(out.GetText(), "2*2");

  // Equality counts a missing formula as an empty text.
  ZRFormulaCurrencyNumber a(ZRNumber(1), "EUR");
  ZRFormulaCurrencyNumber b(ZRNumber(1), "EUR");
  b.SetFormulaText("");
  EXPECT_TRUE(a == b);
  b.SetFormulaText("1");
  EXPECT_TRUE(a != b);
}

TEST_F(CurrencyNumberTest, PicturesPrintValueCodeAndFormula) {
  const ZRCurrencyNumber price(ZRNumber(1234567.891), "EUR");
  EXPECT_EQ(price.FormatPicture("#.##0,00"), "1.234.567,89");
  EXPECT_EQ(price.FormatPicture("#.##0,00 $"), "1.234.567,89 EUR");
  EXPECT_EQ(price.FormatPicture("TT.MM.JJJJ"), "");  // an element the value cannot fill
  ZRFormatInterpreter interpreter("0,0 $");
  EXPECT_EQ(price.Format(interpreter), "1234567,9 EUR");

  ZRFormulaNumber quantity(ZRNumber(2.5));
  quantity.SetFormulaText("2*1,25");
  EXPECT_EQ(quantity.FormatPicture("0,00"), "2,50");
  EXPECT_EQ(quantity.FormatPicture("0,00 [F]"), "2,50 [2*1,25]");
  EXPECT_EQ(quantity.FormatPicture(""), "2,5");
  EXPECT_EQ(ZRFormulaNumber().FormatPicture("0,00"), "");

  ZRFormulaCurrencyNumber formulaPrice(ZRNumber(-5), "CHF");
  EXPECT_EQ(formulaPrice.FormatPicture("0,0- $"), "5,0- CHF");
  EXPECT_EQ(formulaPrice.FormatPicture(""), "-5 CHF");
  ZRFormulaExtendedCurrencyNumber cost(formulaPrice);
  EXPECT_EQ(cost.FormatPicture("0,00"), "-5,00");
  ZRFormulaExtendedNumber factor(ZRNumber(0.5));
  EXPECT_EQ(factor.FormatPicture("?0,00"), " 0,50");
}

}  // namespace

namespace {

// Resolvers that answer "&L&" with their number times the double at the context.
template <int N>
bool ResolveNth(ZRFormulaSymbol& symbol, void* context, ZRString&) {
  if (symbol.GetName() != "&L&" || context == nullptr) return false;
  double v;
  std::memcpy(&v, context, sizeof v);
  symbol.SetValue(ZRNumber(N * v));
  return true;
}

}  // namespace

// A waiting resolver is kept in the number when it can be and in a record of
// its own otherwise (many different resolvers, a context at an odd address):
// each serves the formula made later with its own context.
TEST_F(CurrencyNumberTest, EveryKindOfWaitingResolverServesTheLaterFormula) {
  alignas(8) unsigned char bytes[24] = {};
  const double two = 2;
  std::memcpy(bytes, &two, sizeof two);
  std::memcpy(bytes + 9, &two, sizeof two);  // the same value at an odd address
  const ZRFormulaResolver resolvers[] = {&ResolveNth<1>, &ResolveNth<2>, &ResolveNth<3>, &ResolveNth<4>,
                                         &ResolveNth<5>, &ResolveNth<6>, &ResolveNth<7>, &ResolveNth<8>,
                                         &ResolveNth<9>, &ResolveNth<10>};
  for (int odd = 0; odd < 2; ++odd) {
    for (int n = 0; n < 10; ++n) {
      void* context = bytes + 9 * odd;
      ZRFormulaNumber quantity;
      // A first binding of another kind is replaced by the second.
      quantity.SetSymbolResolver(resolvers[(n + 5) % 10], odd ? static_cast<void*>(bytes) : bytes + 9);
      quantity.SetSymbolResolver(resolvers[n], context);
      EXPECT_EQ(quantity.GetFormulaObject(), nullptr);
      ZRFormulaNumber copy(quantity);
      for (ZRFormulaNumber* number : {&quantity, &copy}) {
        number->SetFormulaText("&L&");
        ASSERT_TRUE(number->Evaluate()) << n << odd;
        EXPECT_EQ(static_cast<const ZRNumber&>(*number), ZRNumber(2.0 * (n + 1))) << n << odd;
        EXPECT_EQ(number->GetFormulaObject()->GetContext(), context);
      }
      ZRFormulaNumber none;
      none.SetSymbolResolver(nullptr, context);
      ZRFormula out("1");
      none.GetFormula(out);
      EXPECT_EQ(out.GetResolver(), nullptr);
      EXPECT_EQ(out.GetContext(), context);
    }
  }
}

}  // namespace support_currency_number_test
