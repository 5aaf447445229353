/*
 * Checks how ZRFormatInterpreter splits a picture into elements and fills them from a value, and
 * how ZREval scans a calculation into numbers and operators. Building an interpreter parses the
 * picture and takes the separators; Format then fills the open elements and returns the text, or
 * nothing if one stays open. Some tests drive that walk by hand with NextOpenToken and
 * FillCurrent. Results also depend on global separators, digit words, the currency decimals
 * provider and resource strings, which the fixtures set up and put back. NextToken answers kEnd
 * for the end and for an error alike, so scanner tests ask HasError too.
 */
#include "support/ZRFormatInterpreter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/CurrencyDecimals.h"
#include "platform/Host.h"
#include "platform/Locale.h"
#include "platform/LocaleWords.h"
#include "support/ZREval.h"
#include "support/ZRException.h"

namespace support_picture_test {

namespace {

// German separators, groups of 3, the default words and currency decimals.
class PictureTest : public ::testing::Test {
 protected:
  // The words have no scope object here, so they are reset before and after each test; otherwise
  // the names set by the word test would reach later ones.
  void SetUp() override { theLocaleWords.Reset(); }
  void TearDown() override { theLocaleWords.Reset(); }

  // Builds a new interpreter at each call, so the picture is parsed under the separators in force
  // at that moment and no filled element is carried over.
  static ZRString Print(double value, const char* picture) {
    ZRFormatInterpreter interpreter(picture);
    return interpreter.Format(ZRNumber(value));
  }

  ZRLocaleScope m_locale{'.', ',', 3};
  // Scopes opened in a test body end before this member does, so they nest inside it and fall back
  // to it.
  korvel::host::CurrencyDecimalsScope m_currency{nullptr};
};

const double kInfinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Number pictures

TEST_F(PictureTest, PrintsNumbersByPicture) {
  struct Case {
    double value;
    const char* picture;
    // Empty text means the picture was refused as a whole, not printed in part; the last row is
    // the exception, as its picture is itself empty.
    const char* expected;
  };
  // Two rules are easy to misread. "-" prints a sign for both directions while "+" prints a minus
  // alone, so 42 gives "+42" with "-0" and "42" with "+0". Marks directly before the decimal mark,
  // or at the end of the number, each divide by one group: 1234567 with "#.##0.,00" becomes
  // 1234.567 and prints "1.234,57". In the exponent form the exponent is settled after rounding,
  // so 9.996 becomes 10.00 and prints "1,00E01".
  const Case cases[] = {
      // grouping, decimals, blanks
      {1234567.891, "#.##0,00", "1.234.567,89"},
      {-1234.5, "#.##0,00", "-1.234,50"},
      {5, "#.##0,00", "5,00"},
      {5, "0.000", "0.005"},  // marks among the filling zeros too
      {1234567, "0", "1234567"},
      {0.5, "?0,00", " 0,50"},
      {123.456, "?0,00", "123,46"},
      {5, "???0", "   5"},
      {12345, "00", "12345"},  // a number is never cut
      {0.4, "#", "0"},         // the digit the plain output writes before its point
      {2.345, "0,00", "2,35"},
      {1.5, "0,000.000", "1,500.000"},  // a mark after the decimal mark stays
      {12.5, ",00", ",50"},             // no integer places: no integer digits
      {1.25, "0,0#", "1,25"},
      {1.5, "0,##", "1,50"},  // the plain output gives every place a digit
      // signs
      {-5, "0,0-", "5,0-"},
      {5, "0,0-", "5,0+"},
      {42, "-0", "+42"},
      {-42, "+0", "-42"},
      {42, "+0", "42"},
      {-0.001, "0,00", "-0,00"},  // the sign of the unrounded value
      {0.0, "0,00", "0,00"},
      // scaling by the marks before the decimal mark
      {1234, "#.", "1"},
      {1234567, "#.##0.", "1.235"},
      {1234567, "#.##0.,00", "1.234,57"},
      {5, "#.##0.,00", "0,01"},
      {0.5, "0.,0000", "0,0005"},
      {2500000000.0, "0...,0", "2,5"},
      {2500000000.0, "0..,0", "2500,0"},
      // exponent form
      {1500, "0,00E-00", "1,50E+03"},
      {1500, "0,00E+00", "1,50E03"},
      {0.015, "0,0E-00", "1,5E-02"},
      {-1500, "0,00E-00", "-1,50E+03"},  // exponent signs do not carry the value's
      {-1500, "-0,00E-00", "-1,50E+03"},
      {1e-30, "0,0E-00", "1,0E-30"},
      {1e300, "0,0E+000", "1,0E300"},
      {0.0, "0,00E-00", "0,00E+00"},
      {9.996, "0,00E+00", "1,00E01"},  // a rounding carry moves the exponent
      {1500, "00,0E-0", "01,5E+3"},
      {1500, "0,0E00", "1,5E03"},
      {0.015, "0,0E00", "1,5E-02"},  // no sign element: a negative exponent keeps its minus
      {1500, "0,0E", ""},            // no places for the exponent
      {1500, "0,0E-", ""},
      // literals, quotes and escapes
      {12.5, "\"EUR \"0,00", "EUR 12,50"},
      {12.5, "0,00 \"EUR", "12,50 "},  // an unclosed quote is dropped
      {5, "\\#0", "#5"},
      {5, "0\\", "5"},
      {5, "0 x", "5 x"},
      {12.5, "0,00 \"E\"", "12,50 E"},
      {5, "Nr\\. 0", "Nr. 5"},
      {1.5, "0,0 .", "1,5 ."},  // "." outside the number prints the mark
      // what cannot be filled prints nothing
      {12.5, "0,0,0", ""},     // two decimal marks
      {12, "0 TT", ""},        // a day element
      {12, "TT.MM.JJJJ", ""},  // a date picture
      {12, "JJJ", ""},
      {12.5, "0,00 EUR", ""},  // "E" away from the number: letters must be quoted
      {12, "0 x 0", ""},       // digit places outside the number
      {5, "Nr. 0", ""},        // the "." begins the number, so the "0" is outside it
      {kInfinity, "0,00", ""},
      {-kInfinity, "0,00E+00", ""},
      // no number part
      {12, "\"abc\"", "abc"},
      {12, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Print(c.value, c.picture), c.expected) << c.value << " with " << c.picture;
  }
}

TEST_F(PictureTest, WordDigitsUseTheLocaleWords) {
  struct Case {
    double value;
    const char* picture;
    const char* expected;
  };
  // A dash follows the sign and each digit word, but not the last digit after a decimal mark. With
  // "+" a positive sign prints no word and yet keeps its dash, hence "-eins-zwei-". A negative
  // number without a sign element still begins with "minus". In the literals \xFC is one byte, and
  // the escape ends there because n is no hex digit.
  const Case cases[] = {
      {12.5, "ZZ,Z", "eins-zwei-Komma-f\xFCnf"},
      {5, "ZZZ", "null-null-f\xFCnf-"},
      {123, "Z", "eins-zwei-drei-"},
      {-12, "-ZZ", "minus-eins-zwei-"},
      {12, "-ZZ", "plus-eins-zwei-"},
      {-12, "+ZZ", "minus-eins-zwei-"},
      {12, "+ZZ", "-eins-zwei-"},
      {-3, "Z", "minus-drei-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Print(c.value, c.picture), c.expected) << c.value << " with " << c.picture;
  }

  // Changed after the table has run. Both places of 1.1 draw on the same digit word, so the new
  // name must appear twice.
  theLocaleWords.SetDigitName(1, "one");
  theLocaleWords.SetWordComma("point");
  EXPECT_EQ(Print(1.1, "Z,Z"), "one-point-one");
}

TEST_F(PictureTest, SeparatorsComeFromTheLocaleAsTheInterpreterIsBuilt) {
  {
    ZRLocaleScope english(',', '.', 3);
    // The picture language is fixed: "." and "," keep their meaning in the picture under any
    // locale, and just the printed marks change.
    EXPECT_EQ(Print(1234567.891, "#.##0,00"), "1,234,567.89");
    EXPECT_EQ(Print(1500, "0,00E-00"), "1.50E+03");
  }
  {
    ZRLocaleScope noGroups('.', ',', 0);
    // Without a group size the "." elements print nothing.
    EXPECT_EQ(Print(1234567.891, "#.##0,00"), "1234567,89");
    EXPECT_EQ(Print(1234, "#."), "1234");  // no group size, no scaling
  }
  {
    ZRLocaleScope indian(' ', ',', 4);
    // Groups are counted from the right, so nine digits in fours leave one in front: 1, 2345,
    // 6789.
    EXPECT_EQ(Print(123456789, "#.##0"), "1 2345 6789");
  }

  // Must be built before the English scope opens: it holds on to the separators found at
  // construction, and the later change does not reach it.
  ZRFormatInterpreter interpreter("#.##0,00");
  ZRLocaleScope english(',', '.', 3);
  EXPECT_EQ(interpreter.Format(ZRNumber(1234.5)), "1.234,50");
}

TEST_F(PictureTest, CurrencyElementsAskTheProvider) {
  struct Case {
    const char* code;
    const char* picture;
    const char* expected;
  };
  // The count of places comes from the code: 1234.567 prints two for EUR, three for BHD and none
  // for JPY, where it rounds to 1.235. The lookup ignores case, but "$" prints the code as given,
  // so "bhd" stays in small letters. An empty code gets two places.
  const Case cases[] = {
      {"EUR", "#.##0,@??", "1.234,57"},
      {"JPY", "#.##0,@??", "1.235"},  // no places: no decimal mark either
      {"BHD", "#.##0,@??", "1.234,567"},
      {"bhd", "0,@ $", "1234,567 bhd"},
      {"", "0,@??", "1234,57"},
      {"EUR", "0,*??", "1234,57"},
      {"EUR", "0,00 $", "1234,57 EUR"},
      {"EUR", "$ 0,00", "EUR 1234,57"},
  };
  for (const Case& c : cases) {
    ZRFormatInterpreter interpreter(c.picture);
    EXPECT_EQ(interpreter.Format(ZRCurrencyNumber(ZRNumber(1234.567), c.code)), c.expected)
        << c.code << " with " << c.picture;
  }

  // A provider of the host: sees the code and the flag of the element.
  std::vector<std::pair<std::string, int>> asked;
  // Replaces the provider and records each question by reference; the vector is declared first, so
  // it outlives the scope.
  korvel::host::CurrencyDecimalsScope scope([&](const std::string& code, int flag) {
    asked.emplace_back(code, flag);
    return flag == korvel::host::kCurrencyDecimalsStar ? 4 : -3;
  });
  ZRFormatInterpreter star("0,*");
  // The star element asks with the star flag and gets 4, so 1.5 is filled up to "1,5000".
  EXPECT_EQ(star.Format(ZRCurrencyNumber(ZRNumber(1.5), "CHF")), "1,5000");
  ZRFormatInterpreter at("0,@??");
  // The answer -3 counts as zero places, so 1.5 rounds up to 2 and the mark goes too.
  EXPECT_EQ(at.Format(ZRCurrencyNumber(ZRNumber(1.5), "CHF")), "2");  // negative answer: no places
  {
    // An absurd answer is bounded.
    korvel::host::CurrencyDecimalsScope absurd([](const std::string&, int) { return 2147483647; });
    ZRFormatInterpreter huge("0,@");
    // One digit and the mark leave 99 of the 101 characters, so that is where the places are
    // capped.
    EXPECT_EQ(huge.Format(ZRCurrencyNumber(ZRNumber(1.5), "XXX")).GetLength(), 101);
  }
  // Two entries prove that each Format above asked once; the third question went to the inner
  // provider, which records nothing.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("CHF"), 1));
  EXPECT_EQ(asked[1], std::make_pair(std::string("CHF"), 0));
}

TEST_F(PictureTest, CurrencyDecimalsDefaultTableAndScope) {
  using korvel::host::DefaultCurrencyDecimals;
  EXPECT_EQ(DefaultCurrencyDecimals("EUR", 0), 2);
  // Blanks around the code and its case do not matter. Text that is no known code, such as "Euro",
  // falls back to 2.
  EXPECT_EQ(DefaultCurrencyDecimals(" jpy ", 1), 0);
  EXPECT_EQ(DefaultCurrencyDecimals("KWD", 0), 3);
  EXPECT_EQ(DefaultCurrencyDecimals("", 0), 2);
  EXPECT_EQ(DefaultCurrencyDecimals("Euro", 0), 2);
  {
    korvel::host::CurrencyDecimalsScope scope([](const std::string&, int) { return 7; });
    EXPECT_EQ(korvel::host::GetCurrencyDecimals("EUR", 0), 7);
  }
  // The inner provider is gone with its scope, and the fixture's setting answers again.
  EXPECT_EQ(korvel::host::GetCurrencyDecimals("EUR", 0), 2);
}

TEST_F(PictureTest, EveryNumberTypeFillsItsParts) {
  ZRFormulaNumber quantity(12.5);
  quantity.SetFormulaText("2*6,25");
  ZRFormatInterpreter withFormula("0,00\" = \"F");
  EXPECT_EQ(withFormula.Format(quantity), "12,50 = 2*6,25");

  ZRFormatInterpreter withoutFormula("0,00\" = \"F");
  // A plain number has no formula, which leaves "F" filled with nothing. This differs from a day
  // element, which cannot be filled and empties the whole text.
  EXPECT_EQ(withoutFormula.Format(ZRNumber(12.5)), "12,50 = ");

  ZRFormulaCurrencyNumber price(ZRNumber(3), "EUR");
  price.SetFormulaText("1+2");
  ZRFormatInterpreter all("F\" \"0,00$");
  EXPECT_EQ(all.Format(price), "1+2 3,00EUR");

  ZRFormulaExtendedCurrencyNumber cost(ZRCurrencyNumber(ZRNumber(-2), "USD"));
  ZRFormatInterpreter code("0 $");
  EXPECT_EQ(code.Format(cost), "-2 USD");

  ZRFormulaExtendedNumber factor(ZRNumber(0.25));
  ZRFormatInterpreter percent("0,0##");
  // "#" after the decimal mark writes a digit like "0" does, so 0.25 in three places ends in a
  // zero.
  EXPECT_EQ(percent.Format(factor), "0,250");

  ZRFormatInterpreter common("0,00 $ F");
  // The currency comes from the argument, as a formula number carries none, while "F" still takes
  // the formula from the value.
  EXPECT_EQ(common.FormatValue(quantity, "CHF"), "12,50 CHF 2*6,25");
}

// The value types reach the interpreter through their picture operations.
TEST_F(PictureTest, ValueTypesPrintThroughPictures) {
  EXPECT_EQ(ZRNumber(1234567.891).GetTextWithFormat("#.##0,00"), "1.234.567,89");
  // The date element cannot be filled from a number, and the call returns empty text rather than
  // falling back to plain output.
  EXPECT_EQ(ZRNumber(12).GetTextWithFormat("0 TT"), "");
  EXPECT_EQ(ZRNumber().GetTextWithFormat("0,00"), "");
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(12.5), "EUR").FormatPicture("0,00 $"), "12,50 EUR");
  EXPECT_EQ(ZRCurrencyNumber(ZRNumber(12.5), "EUR").FormatPicture("0,00 TT"), "");
  ZRFormulaNumber quantity(7);
  quantity.SetFormulaText("3+4");
  EXPECT_EQ(quantity.FormatPicture("0,0 (F)"), "7,0 (3+4)");
  EXPECT_EQ(quantity.FormatPicture("0,0 MM"), "");
}

// ---------------------------------------------------------------------------
// Elements of a picture

TEST_F(PictureTest, SplitsThePictureIntoElements) {
  struct Expected {
    int kind;
    int position;
    // Counts characters of the picture, so it may differ from the text: the quoted ab takes four,
    // with both quotes, and the escaped y takes two.
    int length;
    const char* text;
    // Literals and group marks hold their text from the start, so a fill walk passes them by;
    // digits, signs and date parts begin open.
    bool filled;
    // Places to fill, not characters: the currency element spans three characters but has width 2,
    // and signs or literals have 0.
    int width;
  };
  using I = ZRFormatInterpreter;
  // The backslash between the question marks keeps the compiler from reading them with the "-" as
  // a trigraph before C++17. The comma appears twice on purpose: after the number places it is the
  // decimal mark, after "s" a literal that makes the following "ss" hundredths.
  ZRFormatInterpreter interpreter("#.##0,00\"ab\"\\y@?\?-E+Zs,ssJJ");
  const Expected expected[] = {
      {I::kDigitHash, 0, 1, "", false, 1},
      {I::kGroup, 1, 1, ".", true, 0},
      {I::kDigitHash, 2, 2, "", false, 2},
      {I::kDigitZero, 4, 1, "", false, 1},
      {I::kDecimal, 5, 1, "", false, 0},
      {I::kDigitZero, 6, 2, "", false, 2},
      {I::kLiteral, 8, 4, "ab", true, 0},
      {I::kLiteral, 12, 2, "y", true, 0},
      {I::kCurrencyDecimals, 14, 3, "", false, 2},
      {I::kSignAlways, 17, 1, "", false, 0},
      {I::kExponent, 18, 1, "", false, 0},
      {I::kSignMinusOnly, 19, 1, "", false, 0},
      {I::kDigitWord, 20, 1, "", false, 1},
      {I::kSecond, 21, 1, "", false, 1},
      {I::kLiteral, 22, 1, ",", true, 0},
      {I::kHundredths, 23, 2, "", false, 2},
      {I::kYear2, 25, 2, "", false, 2},
  };
  // Fatal, because the loop indexes the expected array by token number and would run past its end
  // if there were more tokens.
  ASSERT_EQ(interpreter.GetTokenCount(), static_cast<int>(std::size(expected)));
  for (int j = 0; j < interpreter.GetTokenCount(); ++j) {
    const ZRFormatInterpreter::Token& t = interpreter.GetToken(j);
    const Expected& e = expected[j];
    EXPECT_EQ(t.kind, e.kind) << j;
    EXPECT_EQ(t.position, e.position) << j;
    EXPECT_EQ(t.length, e.length) << j;
    EXPECT_EQ(t.text, e.text) << j;
    EXPECT_EQ(t.filled != 0, e.filled) << j;
    EXPECT_EQ(t.width, e.width) << j;
  }
  // The stored picture has one blank appended. It yields no element: the last one starts at 25,
  // spans two characters and so ends with the picture as given.
  EXPECT_EQ(interpreter.GetPicture(), "#.##0,00\"ab\"\\y@?\?-E+Zs,ssJJ ");

  // Runs with no meaning are never filled; letters of no element are literals.
  ZRFormatInterpreter odd("JJJ MMMMM abc");
  // A run such as JJJ is one element, but a, b and c are three, so with the two blanks there are
  // seven.
  ASSERT_EQ(odd.GetTokenCount(), 7);
  EXPECT_EQ(odd.GetToken(0).kind, I::kLiteral);
  // A literal that stays unfilled keeps AllFilled false, which is why a picture with such a run
  // prints nothing.
  EXPECT_FALSE(odd.GetToken(0).filled);
  EXPECT_EQ(odd.GetToken(2).kind, I::kLiteral);
  EXPECT_FALSE(odd.GetToken(2).filled);
  EXPECT_EQ(odd.GetToken(4).text, "a");
  EXPECT_TRUE(odd.GetToken(4).filled);
}

TEST_F(PictureTest, FillWalkAndTokenTexts) {
  using I = ZRFormatInterpreter;
  ZRFormatInterpreter interpreter("TT.MM \"x\" 0");
  std::vector<int> open;
  interpreter.ResetCursor();
  // NextOpenToken moves the cursor to the next unfilled element and FillCurrent writes to that
  // one, so the two must alternate. ResetCursor has to come first to start at the beginning.
  for (int kind = interpreter.NextOpenToken(); kind != I::kEnd; kind = interpreter.NextOpenToken()) {
    open.push_back(kind);
    interpreter.FillCurrent("7");
  }
  EXPECT_EQ(open, (std::vector<int>{I::kDay, I::kMonth, I::kDigitZero}));
  EXPECT_EQ(interpreter.NextOpenToken(), I::kEnd);  // stays past the last
  ASSERT_TRUE(interpreter.AllFilled());
  // The day and month have width 2, so "7" is padded to "07"; the single digit place takes it
  // unchanged.
  EXPECT_EQ(interpreter.GetText(), "07.07 x 7");

  // The third argument turns the zero filling off, so "5" stays one character although the element
  // is two wide. The next call keeps the filling and widens it to 4, which gives "0003".
  interpreter.SetTokenText(0, "5", true);
  interpreter.SetTokenText(2, "3", false, 4);
  EXPECT_EQ(interpreter.GetText(), "5.0003 x 7");

  EXPECT_THROW(interpreter.SetTokenText(-1, "1"), ZRRangeException);
  EXPECT_THROW(interpreter.SetTokenText(interpreter.GetTokenCount(), "1"), ZRRangeException);

  ZRFormatInterpreter ampm("hh tt t");
  ampm.SetTokenText(2, "AM");
  ampm.SetTokenText(4, "AM");
  EXPECT_EQ(ampm.GetToken(2).text, "AM");
  // Text longer than the element is cut to its width, so "t" keeps just the first letter.
  EXPECT_EQ(ampm.GetToken(4).text, "A");
  // The "hh" element was never given a text.
  EXPECT_FALSE(ampm.AllFilled());
  EXPECT_EQ(ampm.GetText(), "");  // an open element empties the whole text
}

TEST_F(PictureTest, AnInterpreterFormatsSeveralValuesAfterAnother) {
  ZRFormatInterpreter interpreter("#.##0,00 $");
  EXPECT_EQ(interpreter.Format(ZRCurrencyNumber(ZRNumber(1234.5), "EUR")), "1.234,50 EUR");
  // Filling starts afresh at each Format: a plain number has no currency code, and the EUR of the
  // call before must not show through.
  EXPECT_EQ(interpreter.Format(ZRNumber(-7)), "-7,00 ");
  // The empty number prints nothing, and the interpreter stays usable for the next value.
  EXPECT_EQ(interpreter.Format(ZRNumber()), "");
  EXPECT_EQ(interpreter.Format(ZRNumber(1)), "1,00 ");
}

TEST_F(PictureTest, CopiesAreIndependent) {
  ZRFormatInterpreter original("0,00");
  ZRFormatInterpreter copy(original);
  EXPECT_EQ(copy.Format(ZRNumber(1)), "1,00");
  // Checked before the original is used: filling the copy must not mark the elements of its source
  // as filled. The last check proves the other direction.
  EXPECT_FALSE(original.AllFilled());
  EXPECT_EQ(original.Format(ZRNumber(2)), "2,00");
  EXPECT_EQ(copy.GetText(), "1,00");
}

// Long pictures and extreme values stay bounded and never throw.
TEST_F(PictureTest, ExtremePicturesStayBounded) {
  const ZRString manyPlaces = "0," + ZRString(6000, '0');
  const ZRString text = Print(1.5, manyPlaces.c_str());
  // One digit, the mark and 6000 places; the places beyond the value's digits are filled with
  // zeros.
  ASSERT_EQ(text.GetLength(), 6002);
  EXPECT_EQ(text.Left(4), "1,50");
  EXPECT_EQ(text.Right(3), "000");

  const ZRString manyMarks = "0" + ZRString(3000, '.');
  // With groups of 3, 3000 marks divide by 10^9000, far more than a double can express, and the
  // result must still be a clean "0".
  EXPECT_EQ(Print(1e300, manyMarks.c_str()), "0");
  EXPECT_EQ(Print(1e300, "0").GetLength(), 301);
  EXPECT_EQ(Print(std::numeric_limits<double>::denorm_min(), "0,0E-000"), "4,9E-324");
  // Rounded to two digits this exceeds the largest double, so a result rounded back into a double
  // would become infinite.
  EXPECT_EQ(Print(std::numeric_limits<double>::max(), "0,0E+000"), "1,8E308");
}

// ---------------------------------------------------------------------------
// The scanner

class EvalTest : public ::testing::Test {
 protected:
  // Supplies the text that GetErrorText is expected to return; the string table is global and
  // therefore cleared again afterwards.
  void SetUp() override { korvel::host::SetResourceString(2059, "Unerwartetes Zeichen"); }
  void TearDown() override { korvel::host::ClearResourceStrings(); }

  ZRLocaleScope m_locale{'.', ',', 3};
};

TEST_F(EvalTest, ReadsNumbersAndOperators) {
  struct Case {
    const char* text;
    // An operator is answered as its own character code, a number as kNumber.
    std::vector<int> tokens;    // until the first end answer
    std::vector<double> numbers;  // each number read, in order
    // Counted from 1, with -1 for no error: in "12 EUR" the E is the fourth character.
    int errorPosition;
  };
  const int N = ZREval::kNumber;
  // The scanner checks characters, not grammar, so a row of bare operators is accepted.
  const Case cases[] = {
      {"1.234,5*2", {N, '*', N}, {1234.5, 2}, -1},
      {"  (3 + 4) / 2 ", {'(', N, '+', N, ')', '/', N}, {3, 4, 2}, -1},
      {"#%>^-", {'#', '%', '>', '^', '-'}, {}, -1},
      {"12 EUR", {N}, {12}, 4},
      {"", {}, {}, -1},
      {"\t\n", {}, {}, -1},
      {"3x", {N}, {3}, 2},
  };
  for (const Case& c : cases) {
    ZREval eval(c.text);
    std::vector<int> tokens;
    std::vector<double> numbers;
    // The loop ends at the first kEnd, so what follows an unknown character is not collected;
    // HasError below tells the two endings apart.
    for (int t = eval.NextToken(); t != ZREval::kEnd; t = eval.NextToken()) {
      tokens.push_back(t);
      if (t == N) numbers.push_back(eval.GetNumber().ToDouble());
    }
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_EQ(numbers, c.numbers) << c.text;
    EXPECT_EQ(eval.GetErrorPosition(), c.errorPosition) << c.text;
    EXPECT_EQ(eval.HasError(), c.errorPosition >= 0) << c.text;
    EXPECT_EQ(eval.GetErrorText(), c.errorPosition >= 0 ? "Unerwartetes Zeichen" : "") << c.text;
  }
}

TEST_F(EvalTest, KeepsTheFirstErrorAndTheLastNumber) {
  ZREval eval("5 a b 6");
  // Before the first number is read there is none to give, and the number is empty rather than 0.
  EXPECT_TRUE(eval.GetNumber().IsEmpty());
  EXPECT_EQ(eval.NextToken(), ZREval::kNumber);
  // The scanner steps over the unknown character, so later calls go on behind it: "b" is met next
  // and then the 6 is read, although the error remains.
  EXPECT_EQ(eval.NextToken(), ZREval::kEnd);  // "a"
  EXPECT_EQ(eval.GetErrorPosition(), 3);
  EXPECT_EQ(eval.NextToken(), ZREval::kEnd);  // "b": the first error stays
  EXPECT_EQ(eval.GetErrorPosition(), 3);
  EXPECT_EQ(eval.NextToken(), ZREval::kNumber);
  EXPECT_EQ(eval.GetNumber(), ZRNumber(6));

  // A number too long for a double is an error, not a throw.
  ZREval huge("7 " + std::string(400, '9'));
  EXPECT_EQ(huge.NextToken(), ZREval::kNumber);
  EXPECT_EQ(huge.NextToken(), ZREval::kEnd);
  EXPECT_TRUE(huge.HasError());
  // FromText raises for 400 nines; the scanner turns that into its error state and keeps the last
  // number it read in full.
  EXPECT_EQ(huge.GetNumber(), ZRNumber(7));
}

TEST_F(EvalTest, CharacterClassesFollowTheLocale) {
  EXPECT_EQ(ZREval::CharClass('7'), ZREval::kClassNumber);
  EXPECT_EQ(ZREval::CharClass(','), ZREval::kClassNumber);
  EXPECT_EQ(ZREval::CharClass('.'), ZREval::kClassNumber);
  EXPECT_EQ(ZREval::CharClass('\''), ZREval::kClassOther);
  EXPECT_EQ(ZREval::CharClass('/'), ZREval::kClassOperator);
  // This byte is negative where char is signed, so the class must not come from an unchecked table
  // index.
  EXPECT_EQ(ZREval::CharClass('\xFC'), ZREval::kClassOther);
  ZRLocaleScope swiss('\'', '.', 3);
  // The class is looked up in the current locale at each call: under these separators the
  // apostrophe belongs to numbers and the comma no longer does.
  EXPECT_EQ(ZREval::CharClass('\''), ZREval::kClassNumber);
  EXPECT_EQ(ZREval::CharClass(','), ZREval::kClassOther);
  ZREval eval("1'234.5");
  EXPECT_EQ(eval.NextToken(), ZREval::kNumber);
  EXPECT_EQ(eval.GetNumber(), ZRNumber(1234.5));
}

}  // namespace

}  // namespace support_picture_test
