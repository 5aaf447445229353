/*
 * Checks the text class and the helpers around it against fixed inputs and results: splitting and
 * joining, member access, searching, formatting, resource texts, number texts, markup tests,
 * object ids, code pages and the string finder. Before the first test runs, a global environment
 * sets up a scratch directory, which is released after the last one. Results held in collections
 * are turned into vectors of std::string, so that one comparison covers count, order and content.
 * Resource strings and the message box hook are shared by the whole process, so tests that touch
 * them put them back before they end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/ScratchDir.h"
#include "platform/Host.h"
#include "support/ZRArray.h"
#include "support/ZRException.h"
#include "support/ZRPObjId.h"
#include "support/ZRSColl.h"
#include "support/ZRString.h"
#include "support/ZRStringUtil.h"

namespace support_string_test {

namespace {

// Keeps the error trace of this test program out of the user's directories,
// in a directory of its own that goes when the program ends.
class TraceInTempDir : public ::testing::Environment {
 public:
  // The directory is made here and not in a constructor, because the environment object itself is
  // already created during static initialization, before main. An empty path counts as a failed
  // set-up and is fatal.
  void SetUp() override {
    m_dir = std::make_unique<korvel::test::ScratchDir>(true);
    ASSERT_FALSE(m_dir->Path().empty());
  }
  void TearDown() override { m_dir.reset(); }

 private:
  std::unique_ptr<korvel::test::ScratchDir> m_dir;
};
// The variable exists for its initializer, which registers the environment before main can start
// the tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kTraceEnv = ::testing::AddGlobalTestEnvironment(new TraceInTempDir);

// Copies the texts out as std::string, so that EXPECT_EQ can compare them with a braced list and
// print both sides on a mismatch.
std::vector<std::string> Parts(const ZRSColl<ZRString>& coll) {
  std::vector<std::string> out;
  for (int i = 0; i < coll.GetSize(); ++i) out.push_back(coll.GetAt(i));
  return out;
}

// Collects the message boxes shown while alive.
struct MessageSpy {
  std::vector<korvel::host::MessageBoxRequest> seen;
  korvel::host::MessageBoxHook previous;
  MessageSpy() {
    // The hook captures this, so a spy must stay where it was built and must not be copied or
    // moved while it is installed. Answering IDOK lets the code that raised the message carry on
    // without a user.
    previous = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      seen.push_back(r);
      return korvel::host::IDOK;
    });
  }
  // Puts back the hook found at construction. Nested spies therefore have to end in reverse order,
  // which local variables do by themselves.
  ~MessageSpy() { korvel::host::SetMessageBoxHook(previous); }
};

}  // namespace

// ---- split and join ---------------------------------------------------------

struct SplitCase {
  const char* text;
  const char* separator;
  // When false, empty pieces are dropped: "a;;b;" gives two parts instead of four.
  bool keepEmpty;
  std::vector<std::string> parts;
};

TEST(StringSplit, TableOfCases) {
  // An empty text gives no part even when empty ones are kept, whereas a lone ";" gives two, one
  // on each side. An empty separator does not return the text as a single part: "abc" yields
  // nothing, or one empty part when those are kept.
  const SplitCase cases[] = {
      {"a;;b;", ";", false, {"a", "b"}},
      {"a;;b;", ";", true, {"a", "", "b", ""}},
      {"", ";", true, {}},
      {";", ";", false, {}},
      {";", ";", true, {"", ""}},
      {"abc", "", false, {}},
      {"abc", "", true, {""}},
      {"one--two--", "--", true, {"one", "two", ""}},
      {"no separator", ",", false, {"no separator"}},
      {";a", ";", true, {"", "a"}},
  };
  for (const auto& c : cases) {
    ZRSColl<ZRString> parts;
    // A leftover element shows that Split empties the collection first; otherwise "stale" would
    // turn up in front of the parts.
    parts.Add("stale");
    int n = ZRString::Split(c.text, parts, c.separator, c.keepEmpty);
    EXPECT_EQ(static_cast<int>(c.parts.size()), n) << c.text << " keep=" << c.keepEmpty;
    EXPECT_EQ(c.parts, Parts(parts)) << c.text << " keep=" << c.keepEmpty;
  }
}

TEST(StringSplit, WorksForZRArrayAndJoinsBack) {
  ZRArray<ZRString> parts;
  EXPECT_EQ(3, ZRString::Split("x, y, z", parts, ", "));
  EXPECT_EQ("y", std::string(parts.GetAt(1)));
  EXPECT_EQ("x, y, z", std::string(ZRString::Join(parts, ", ")));
  ZRSColl<ZRString> empty;
  EXPECT_EQ("", std::string(ZRString::Join(empty, ";")));
}

TEST(StringEscaped, JoinAndSplitRoundTrip) {
  ZRSColl<ZRString> parts;
  // One element holds the separator and the other ends in a backslash, so both characters need
  // escaping. Were the backslash left alone, an element ending in one would turn the separator
  // after it into an escaped one, and two elements would run together.
  parts.Add("a,b");
  parts.Add("c\\");
  ZRString joined = ZRString::JoinEscaped(parts, ',');
  EXPECT_EQ("a\\,b,c\\\\", std::string(joined));
  ZRSColl<ZRString> back;
  EXPECT_EQ(2, ZRString::SplitEscaped(joined, back, ','));
  EXPECT_EQ(Parts(parts), Parts(back));

  // Awkward texts survive: empty elements, lone separators and backslashes.
  ZRSColl<ZRString> odd;
  // The first element is empty, so the joined text begins with a bare separator, and splitting has
  // to turn that back into an element.
  for (const char* t : {"", ",", "\\", "\\,", ",,", "end\\"}) odd.Add(t);
  ZRSColl<ZRString> oddBack;
  EXPECT_EQ(odd.GetSize(), ZRString::SplitEscaped(ZRString::JoinEscaped(odd, ','), oddBack, ','));
  EXPECT_EQ(Parts(odd), Parts(oddBack));
}

TEST(StringEscaped, SplitKeepsTrailingEmptyAndLeavesCollectionOnEmptyText) {
  ZRSColl<ZRString> parts;
  EXPECT_EQ(3, ZRString::SplitEscaped("a,b,", parts, ','));
  EXPECT_EQ((std::vector<std::string>{"a", "b", ""}), Parts(parts));
  // Unlike Split, an empty text leaves the collection alone: the result is 0, yet the three parts
  // from the call before are still there.
  EXPECT_EQ(0, ZRString::SplitEscaped("", parts, ','));
  EXPECT_EQ(3, parts.GetSize());
}

TEST(StringPlaceholders, ReplacesMarkersWithinTheTextCount) {
  ZRSColl<ZRString> one;
  one.Add("X");
  // With one text in the collection just %1 has a replacement; %2 and %0 lie outside the count and
  // stay. The escaped marker stays too, and keeps its backslash. The result counts the
  // replacements made, here 1.
  ZRString s = "%1 and \\%1 and %2 and %0";
  EXPECT_EQ(1, s.ReplacePlaceholders(one));
  EXPECT_EQ("X and \\%1 and %2 and %0", std::string(s));

  // An inserted text that holds a marker is not expanded again.
  ZRSColl<ZRString> two;
  two.Add("%2");
  two.Add("B");
  ZRString t = "%1-%2";
  EXPECT_EQ(2, t.ReplacePlaceholders(two));
  EXPECT_EQ("%2-B", std::string(t));

  // With ten texts nothing is replaced, not even %1, for which a text exists; the call returns 0
  // and leaves the string as it was.
  ZRSColl<ZRString> ten;
  for (int i = 0; i < 10; ++i) ten.Add("v");
  ZRString u = "%1";
  EXPECT_EQ(0, u.ReplacePlaceholders(ten));
  EXPECT_EQ("%1", std::string(u));
  ZRSColl<ZRString> none;
  EXPECT_EQ(0, u.ReplacePlaceholders(none));
}

// ---- members ----------------------------------------------------------------

TEST(StringMembers, BoundedCharacterAccess) {
  ZRString s = "abc";
  EXPECT_EQ('c', s.GetAt(2));
  // The index equal to the length is still readable and gives the terminating zero, so the upper
  // bound reported below is 3 for a text of three characters.
  EXPECT_EQ('\0', s.GetAt(3));
  try {
    s.GetAt(4);
    FAIL() << "no range error";
  } catch (const ZRRangeException& e) {
    EXPECT_EQ(0, e.GetLower());
    EXPECT_EQ(3, e.GetUpper());
    EXPECT_EQ(4, e.GetIndex());
    EXPECT_EQ("Exception ausgeloest, Klasse: , Methode: ", std::string(e.GetCaption()));
  }
  EXPECT_THROW(s.GetAt(-1), ZRRangeException);
  s.SetAt(0, 'X');
  EXPECT_EQ("Xbc", std::string(s));
  // The terminating zero can be read, never overwritten.
  EXPECT_THROW(s.SetAt(3, 'd'), ZRRangeException);
  EXPECT_EQ(3, s.GetLength());
}

TEST(StringMembers, SearchingAndMeasuring) {
  ZRString s = "abcabc";
  EXPECT_EQ(3, s.Find("abc", 1));
  // A negative start counts as the beginning, and a start past the end simply finds nothing.
  EXPECT_EQ(0, s.Find("abc", -5));
  EXPECT_EQ(-1, s.Find("abc", 99));
  EXPECT_EQ(3, s.ReverseFind("abc"));
  // The second argument limits where a hit may start, not where it ends. The hits in "abcabc"
  // start at 0 and 3: a limit of 2 leaves the one at 0, while a limit of 3 admits the one at 3
  // although it runs on to 5.
  EXPECT_EQ(0, s.ReverseFind("abc", 2));
  EXPECT_EQ(3, s.ReverseFind("abc", 3));
  EXPECT_EQ(-1, s.ReverseFind(""));
  EXPECT_EQ(-1, ZRString().ReverseFind("a"));
  EXPECT_EQ(-1, s.ReverseFind("abcabcabc"));
  EXPECT_EQ(5, s.ReverseFind('c'));

  // Kind 0 measures without the blanks at both ends, 9 - 2 - 2 = 5, and keeps those inside; kind 1
  // measures the whole text. For kind 2 just a lower bound is checked, and an unknown kind gives
  // -1.
  EXPECT_EQ(5, ZRString("  a b c  ").GetLengthByKind(0));
  EXPECT_EQ(0, ZRString(" \t ").GetLengthByKind(0));
  EXPECT_EQ(9, ZRString("  a b c  ").GetLengthByKind(1));
  EXPECT_GE(ZRString("abc").GetLengthByKind(2), 3);
  EXPECT_EQ(-1, s.GetLengthByKind(3));

  ZRString t = " \t x y \n";
  EXPECT_EQ("x y", std::string(t.Trim()));
  EXPECT_EQ("bc", std::string(s.Mid(4)));
  // Ranges that reach outside the text are cut to it instead of raising an error: a start past the
  // end gives an empty text, and too large a count gives what is there.
  EXPECT_EQ("", std::string(s.Mid(10, 2)));
  EXPECT_EQ("ab", std::string(s.Left(2)));
  EXPECT_EQ("abcabc", std::string(s.Right(99)));
}

TEST(StringMembers, CaseChangesOnlyAsciiLetters) {
  ZRString s = "Größe abc";
  s.MakeUpper();
  EXPECT_EQ("GRößE ABC", std::string(s));  // the UTF-8 bytes stay whole
  EXPECT_EQ(0, ZRString("Hallo").CompareNoCase("hALLO"));
  EXPECT_LT(ZRString("abc").CompareNoCase("ABD"), 0);
}

TEST(StringMembers, Replacing) {
  ZRString s = "a-b-c";
  // The replacement contains the search text, so the search has to go on behind what was inserted;
  // looking at it again would never come to an end.
  EXPECT_EQ(2, s.ReplaceAll("-", "--"));
  EXPECT_EQ("a--b--c", std::string(s));
  EXPECT_EQ(1, s.Replace("--", "+"));
  EXPECT_EQ("a+b--c", std::string(s));
  EXPECT_EQ(0, s.Replace("?", "!"));
  // An empty search text ends: every gap gets one replacement.
  ZRString e = "ab";
  EXPECT_EQ(3, e.ReplaceAll("", "x"));
  EXPECT_EQ("xaxbx", std::string(e));
  ZRString r = "0123456789";
  // Takes out the three characters 2, 3 and 4 and puts two in their place, so the text shrinks
  // from ten to nine.
  r.ReplaceAt(2, 3, "AB");
  EXPECT_EQ("01AB56789", std::string(r));
  // Just one character is left from position 8, so the count of 100 is cut to 1 and the 9 becomes
  // "!".
  r.ReplaceAt(8, 100, "!");
  EXPECT_EQ("01AB5678!", std::string(r));
}

TEST(StringMembers, FormattingHasNoFixedLimit) {
  ZRString s;
  std::string longText(5000, 'x');
  // 5000 characters, the hyphen and three digits make 5004, the length returned.
  EXPECT_EQ(5004, s.Format("%s-%03d", longText.c_str(), 7));
  EXPECT_EQ(longText + "-007", std::string(s));
  EXPECT_EQ(5, s.FormatSized(10, "%d", 12345));
  EXPECT_EQ("12345", std::string(s));
}

// ---- resource strings -------------------------------------------------------

TEST(ResourceStrings, MissingStringGivesEmptyTextAndMessage) {
  korvel::host::ClearResourceStrings();
  MessageSpy spy;
  EXPECT_EQ("", std::string(LoadResourceString(4711)));
  // Fatal on a mismatch, because the next check reads the first element.
  ASSERT_EQ(1u, spy.seen.size());
  EXPECT_EQ("Ressource-String für '4711' not found", spy.seen[0].text);
  EXPECT_EQ("", std::string(LoadResourceString(0)));  // id 0 is silent
  korvel::host::SetResourceString(4711, "Hallo");
  EXPECT_EQ("Hallo", std::string(LoadResourceString(4711)));
  EXPECT_EQ(1u, spy.seen.size());

  ZRString s;
  s.LoadOrDefault(4712, "Vorgabe");
  EXPECT_EQ("Vorgabe", std::string(s));
  s.LoadOrDefault(4711, "Vorgabe");
  EXPECT_EQ("Hallo", std::string(s));
  // Still the one message from the first lookup: LoadOrDefault falls back to its default without
  // showing a box.
  EXPECT_EQ(1u, spy.seen.size());
  korvel::host::ClearResourceStrings();
}

TEST(ResourceStrings, FormatResourceChecksEveryConversion) {
  korvel::host::ClearResourceStrings();
  korvel::host::SetResourceString(100, "Position %s hat %d Zeilen, Summe %.2f (%5.1f%%)");
  korvel::host::SetResourceString(101, "Text %s Zahl %d");
  korvel::host::SetResourceString(102, "Gefährlich %n %s %*d %1$s %q");
  ZRString s;
  s.FormatResource(0, 100, ZRString("1.2"), 3, 12.345, 99.5);
  EXPECT_EQ("Position 1.2 hat 3 Zeilen, Summe 12.35 ( 99.5%)", std::string(s));
  // Values of the wrong kind or missing values leave the conversion as text.
  s.FormatResource(0, 101, 42, 7);
  EXPECT_EQ("Text %s Zahl 7", std::string(s));
  s.FormatResource(0, 101, "abc");
  EXPECT_EQ("Text abc Zahl %d", std::string(s));
  // Conversions a resource text must never reach printf with stay literal.
  s.FormatResource(0, 102, "x", 1, 2);
  EXPECT_EQ("Gefährlich %n x %*d %1$s %q", std::string(s));
  // A missing resource formats the default text.
  s.FormatResource(0, 999, 1);
  EXPECT_EQ("String nicht gefunden!", std::string(s));
  korvel::host::ClearResourceStrings();
}

TEST(SystemErrorText, FromTheCLibrary) {
  EXPECT_EQ(std::string(std::strerror(ENOENT)), std::string(GetSystemErrorText(ENOENT)));
  // Common C libraries answer an unknown number with a filler such as "Unknown error 2345"; here
  // the result has to be empty.
  EXPECT_EQ("", std::string(GetSystemErrorText(2345)));  // a code without text
}

// ---- numbers and digits -----------------------------------------------------

TEST(NumberTexts, ParseInt64) {
  // Leading blanks are skipped but a tab is not, unlike with strtoll, so "\t5" gives 0. One sign
  // is accepted, and reading stops at the first character that is no digit: "  -42x" gives -42 and
  // "--3" gives 0. The smallest value has to come out exactly, although its magnitude does not fit
  // a positive int64.
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"  -42x", -42},
      {"+", 0},
      {"\t5", 0},
      {"", 0},
      {"+17", 17},
      {"--3", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", INT64_MAX},            // saturates, never wraps
      {"-99999999999999999999999", INT64_MIN},
      {"123456789012345678901234567890", INT64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, ParseInt64(c.text)) << c.text;
  EXPECT_EQ(0, ParseInt64(static_cast<const char*>(nullptr)));
}

TEST(NumberTexts, DoublesAndUnsigned) {
  EXPECT_DOUBLE_EQ(1.5, ParseDouble("1.5abc"));
  EXPECT_DOUBLE_EQ(0.0, ParseDouble("abc"));
  EXPECT_DOUBLE_EQ(-250.0, ParseDouble(std::string_view("-2.5e2 rest")));
  // The text is the short form, without the digits that the binary value of 0.1 would add at full
  // precision, and large whole numbers appear without an exponent.
  EXPECT_EQ("0.1", std::string(DoubleToString(0.1)));
  EXPECT_EQ("123456789012345", std::string(DoubleToString(123456789012345.0)));
  EXPECT_EQ("1000000000", std::string(UInt64ToString(1000000000ull)));
  EXPECT_EQ("18446744073709551615", std::string(UInt64ToString(UINT64_MAX)));
  EXPECT_EQ("0", std::string(UInt64ToString(0)));
}

TEST(NumberTexts, Digits) {
  EXPECT_TRUE(IsAsciiDigit('7'));
  EXPECT_FALSE(IsAsciiDigit('a'));
  EXPECT_EQ('F', HexDigitChar(15));
  EXPECT_EQ('9', DigitChar(9));
  EXPECT_EQ(7, DigitValue('7'));
  try {
    DigitChar(10);
    FAIL();
  } catch (const ZRRangeException& e) {
    EXPECT_EQ(0, e.GetLower());
    EXPECT_EQ(9, e.GetUpper());
    EXPECT_EQ(10, e.GetIndex());
  }
  try {
    DigitValue('x');
    FAIL();
  } catch (const ZRRangeException& e) {
    // The bounds are character codes, 48 for '0' and 57 for '9', because the checked value is the
    // character itself; for DigitChar above they are the digits 0 to 9.
    EXPECT_EQ(48, e.GetLower());
    EXPECT_EQ(57, e.GetUpper());
    EXPECT_EQ('x', e.GetIndex());
  }
  EXPECT_THROW(HexDigitChar(16), ZRRangeException);
}

// ---- long-text tests --------------------------------------------------------

TEST(LongTextTests, MarkupKinds) {
  // The header has to be followed by a further character, here a blank; the bare header at the end
  // of a text is not enough.
  EXPECT_FALSE(IsRtfText("{\\rtf1"));
  EXPECT_TRUE(IsRtfText("{\\rtf1 "));
  EXPECT_FALSE(IsRtfText("{\\rtf2 x"));
  const std::string rtf = "{\\rtf1 {\\*\\bkmkstart TA1} <DetailTxt";
  EXPECT_FALSE(HasDetailTextTag(rtf));
  EXPECT_TRUE(HasDetailTextTag("<DetailTxt>x</DetailTxt>"));
  EXPECT_TRUE(HasOwnerTextComplementRtf(rtf));
  EXPECT_FALSE(HasBidderTextComplementRtf(rtf));
  // The same marker as in the text above, but without the RTF header in front it does not count.
  EXPECT_FALSE(HasOwnerTextComplementRtf("bkmkstart TA"));  // not RTF
  // The second word counts only after the first.
  EXPECT_FALSE(HasOwnerTextComplementXml("Owner TextComplement"));
  EXPECT_TRUE(HasOwnerTextComplementXml("<TextComplement Kind=\"Owner\">"));
  EXPECT_TRUE(HasBidderTextComplement("text [TB 1]"));
  EXPECT_FALSE(HasOwnerTextComplement("text [TB 1]"));
  // The same tag satisfies both the outline test and the label test, so the two do not exclude
  // each other.
  EXPECT_TRUE(HasOutlineTextTag("<LblTx>"));
  EXPECT_TRUE(HasLabelTextTag("<LblTx>"));
  EXPECT_TRUE(HasXmlTextTags("<Description>"));
  EXPECT_TRUE(HasXmlTextTags("<DetailAddText>"));
  EXPECT_FALSE(HasXmlTextTags("plain text"));
  EXPECT_FALSE(HasXmlTextTags("<outlinetext>"));  // case-sensitive
}

// ---- object ids -------------------------------------------------------------

TEST(ObjectId, HexFormsAndComparisons) {
  const std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ZRPObjId id(bytes);
  EXPECT_EQ("0102030405060708090A", std::string(id.ToHexString()));
  // The hex text falls into groups: bytes 0 to 3 form the prefix and bytes 4 and 5 the middle.
  // Bytes 6 to 9 hold the number that decides whether the id is valid.
  EXPECT_EQ("01020304", std::string(id.GetHexPrefix()));
  EXPECT_EQ("0506", std::string(id.GetHexMiddle()));
  EXPECT_TRUE(id.IsValid());
  EXPECT_FALSE(id.IsEmpty());

  ZRPObjId copy;
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_TRUE(copy.FromHexString("0102030405060708090a"));
  EXPECT_EQ(id, copy);
  // The length is right and the bad digit comes in the ninth byte, after eight good ones. The text
  // must therefore be checked in full before the id changes, or the comparison below would meet a
  // half-written id.
  EXPECT_FALSE(copy.FromHexString("01020304050607080Z0A"));
  EXPECT_FALSE(copy.FromHexString("0102"));
  EXPECT_EQ(id, copy);  // unchanged by bad texts

  ZRPObjId high;
  high.SetByte(0, 0x80);  // unsigned comparison: 0x80 sorts above 0x01
  EXPECT_TRUE(id < high);
  EXPECT_FALSE(high < id);
  EXPECT_FALSE(high.IsValid());  // bytes 6..9 zero
  // The number goes into bytes 6 to 9 with its highest byte last, so 0x01000000 puts the 1 into
  // byte 9.
  high.SetNumber(0x01000000u);
  EXPECT_EQ(1, high.GetByte(9));
  EXPECT_TRUE(high.IsValid());
  high.Clear();
  EXPECT_EQ(ZRPObjId::EmptyId(), high);
}

// ---- code pages -------------------------------------------------------------

TEST(CodePages, WideAndUtf8) {
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow;
  // unsplit, \x9F and the e would be read as one escape that is too large for a char.
  auto wide = ToWideString("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", kCodePageUtf8);
  EXPECT_EQ(std::wstring(L"Gr\u00F6\u00DFe \u20AC"), std::wstring(wide.get()));
  auto latin = ToWideString("Gr\xF6\xDF" "e", 1252);
  EXPECT_EQ(std::wstring(L"Gr\u00F6\u00DFe"), std::wstring(latin.get()));
  auto back = WideToUtf8(wide.get());
  EXPECT_STREQ("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC", back.get());
  EXPECT_EQ(nullptr, ToWideString(nullptr, kCodePageUtf8));
  EXPECT_EQ(nullptr, WideToUtf8(nullptr));
  // Broken UTF-8 (truncated sequence, overlong form, lone continuation) becomes U+FFFD.
  auto broken = ToWideString("a\xC3" "b\xC0\xAF\x80", kCodePageUtf8);
  EXPECT_EQ(std::wstring(L"a\uFFFDb\uFFFD\uFFFD\uFFFD"), std::wstring(broken.get()));
  EXPECT_EQ("Gr\xC3\xB6\xC3\x9F" "e", std::string(AnsiToUtf8("Gr\xF6\xDF" "e")));
  // The euro sign comes out as "?", so a way there and back does not restore every text.
  EXPECT_EQ("Gr\xF6\xDF" "e ?", std::string(Utf8ToAnsi("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC")));
}

// ---- string finder ----------------------------------------------------------

TEST(StringFinder, FindsOverlappingHitsInOrderAndRestarts) {
  ZRString text = "aaaXaaaa";
  ZRStringFinder finder(text, "aaa");
  std::vector<int> hits;
  for (int i = 0; i < 4; ++i) hits.push_back(finder.FindNext());
  // The search goes on one character after the start of a hit, not after its end, which is why 5
  // follows 4. From 6 on, two characters are left, too few for the pattern.
  EXPECT_EQ((std::vector<int>{0, 4, 5, -1}), hits);
  EXPECT_EQ(-1, finder.FindNext());  // stays without hit

  ZRString t2 = "xxab";
  ZRStringFinder tail(t2, "b");
  EXPECT_EQ(3, tail.FindNext());
  EXPECT_EQ(3, tail.FindNext());  // after a hit on the last character it starts again

  // The skip over runs never jumps over a hit.
  ZRString t3 = "aabaaab";
  ZRStringFinder runs(t3, "aab");
  // The partial match at 3 fails on its third character, yet the hit begins at 4, inside the same
  // run of a's. Skipping the whole run would miss it.
  EXPECT_EQ(0, runs.FindNext());
  EXPECT_EQ(4, runs.FindNext());
}

TEST(StringFinder, PositionsAndEmptyPattern) {
  ZRString text = "abcabc";
  ZRStringFinder finder(text, "bc");
  // The result is not a hit position: the next hit behind the new position is the 4 that FindNext
  // then returns.
  EXPECT_EQ(1, finder.SetPosition(3));
  EXPECT_EQ(4, finder.FindNext());
  // Positions 0 and 7 are both refused in a text of six characters, although hits themselves are
  // counted from 0.
  EXPECT_THROW(finder.SetPosition(0), ZRRangeException);
  EXPECT_THROW(finder.SetPosition(7), ZRRangeException);
  // Moves to the end and returns 1, not the place of the last hit. Searching backwards from there
  // gives 4, then 1, then none.
  EXPECT_EQ(1, finder.Last());
  EXPECT_EQ(4, finder.FindPrevious());
  EXPECT_EQ(1, finder.FindPrevious());
  EXPECT_EQ(-1, finder.FindPrevious());

  ZRStringFinder empty(text, "");
  // An empty pattern has no hits, so First reports 0 and FindNext -1.
  EXPECT_EQ(0, empty.First());
  EXPECT_EQ(-1, empty.FindNext());

  ZRSColl<ZRString> parts;
  ZRStringFinder splitter(text, "ca");
  // The separator "ca" sits at 2 and is dropped, leaving "ab" and "bc"; the result is the number
  // of parts.
  EXPECT_EQ(2, splitter.Split(parts));
  EXPECT_EQ((std::vector<std::string>{"ab", "bc"}), Parts(parts));
}

}  // namespace support_string_test
