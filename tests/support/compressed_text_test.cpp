/*
 * Checks that long texts are compressed to a printable header plus data and come back exactly,
 * while short, incompressible, foreign-version, damaged or oversized input is left as it is. Texts
 * come from a repeated sentence or from seeded random bytes, so each run sees the same input. Most
 * tests compress with mode 1, sometimes alter the stored form at fixed header offsets, then expand
 * and compare. The expansion limit is state outside the texts, so the test that lowers it has to
 * put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "support/ZRCompressedText.h"
#include "support/ZRString.h"

namespace support_compressed_text_test {

namespace {

// Ordinary prose that compresses well.
ZRString Prose(size_t length) {
  static const std::string words =
      "Liefern und Einbauen von Beton C25/30 fuer Fundamente, Schalung nach Wahl des AN, "
      "einschliesslich Bewehrung und Nachbehandlung. ";
  // Whole copies are appended until the length is reached, then the surplus is cut: the sentence
  // has 128 characters, so 513 takes five copies (640) and drops 127.
  std::string text;
  while (text.size() < length) text += words;
  text.resize(length);
  return ZRString(text);
}

ZRString RandomBytes(size_t length, unsigned seed) {
  std::mt19937 rng(seed);
  std::string text(length, '\0');
  for (auto& c : text) c = static_cast<char>(rng() & 0xFF);
  return ZRString(text);
}

// SetExpandLimit hands back the limit it replaces; the guard keeps that value and restores it on
// leaving the scope, even when a failed assertion ends the test early.
class ExpandLimitGuard {
 public:
  explicit ExpandLimitGuard(size_t limit) : previous_(SetExpandLimit(limit)) {}
  ~ExpandLimitGuard() { SetExpandLimit(previous_); }

 private:
  size_t previous_;
};

}  // namespace

// 512 is the longest length that stays plain; the next test starts at 513, so the two pin the
// threshold from both sides.
TEST(CompressedText, ShortTextsStayPlain) {
  ZRString text = Prose(512);
  ZRString target;
  CompressLongTextTo(text, target, 1);
  EXPECT_EQ(text, target);
  ZRString inPlace = text;
  inPlace.CompressLongText(1);
  EXPECT_EQ(text, inPlace);
  EXPECT_FALSE(inPlace.IsCompressed());
}

TEST(CompressedText, HeaderOfA513CharacterText) {
  ZRString text = Prose(513);
  ZRString compressed;
  CompressLongTextTo(text, compressed, 1);
  // The parts add up to 43: magic 15, version 4, size hint 7, and a preview of 15 characters in
  // braces, 17.
  const std::string expectedHeader = "{ZRSCOMPRESSED}{01}{00001}{" + text.substr(0, 15) + "}";
  ASSERT_GT(compressed.size(), expectedHeader.size());
  EXPECT_EQ(expectedHeader, compressed.substr(0, 43));
  EXPECT_EQ(43u, expectedHeader.size());
  EXPECT_LT(compressed.size(), text.size());
  int version = 0;
  EXPECT_TRUE(compressed.IsCompressed(&version));
  EXPECT_EQ(1, version);

  ZRString back;
  EXPECT_TRUE(ExpandLongTextTo(compressed, back));
  EXPECT_EQ(text, back);
}

// The hint is length / 1024 + 1 in five digits: 1023 gives 1, 1024 gives 2, and 70000 gives 68 + 1
// = 69. Its digits stand at offsets 20 to 24.
TEST(CompressedText, SizeHints) {
  const struct {
    size_t length;
    const char* hint;
  } cases[] = {{1023, "00001"}, {1024, "00002"}, {2600, "00003"}, {70000, "00069"}};
  for (const auto& c : cases) {
    ZRString compressed;
    CompressLongTextTo(Prose(c.length), compressed, 1);
    ASSERT_TRUE(IsCompressedText(compressed)) << c.length;
    EXPECT_EQ(c.hint, compressed.substr(20, 5)) << c.length;
  }
}

TEST(CompressedText, RoundTripsAreExact) {
  std::string tricky;
  // Backslashes fall on multiples of 7 and zero bytes on the remaining multiples of 11, so the
  // bytes that need care are scattered among ordinary letters.
  for (int i = 0; i < 3000; ++i) tricky += (i % 7 == 0) ? '\\' : (i % 11 == 0) ? '\0' : char('a' + i % 5);
  const ZRString cases[] = {
      Prose(513),
      Prose(200000),  // many 32 KB steps
      ZRString(tricky),
      ZRString(std::string(600, '\\')),
      ZRString(std::string(600, '\0')),
      ZRString(std::string("\0\\{}\0\0", 6) + std::string(1000, '0')),  // zero bytes in the preview
  };
  for (const ZRString& text : cases) {
    ZRString s = text;
    s.CompressLongText(1);
    ASSERT_TRUE(s.IsCompressed()) << text.size();
    EXPECT_EQ(std::string::npos, s.find('\0')) << "the stored form is zero-free";
    EXPECT_TRUE(ExpandLongText(s));
    EXPECT_EQ(text, s) << text.size();
  }
}

TEST(CompressedText, ZeroBytesInThePreviewShowAsBlanks) {
  ZRString text(std::string("a\0b", 3) + std::string(1000, 'c'));
  ZRString compressed;
  CompressLongTextTo(text, compressed, 1);
  // Offset 26 is the preview's opening brace. Only the preview shows a blank for the zero byte;
  // the expansion below still returns the original byte.
  EXPECT_EQ("{a b" + std::string(12, 'c') + "}", compressed.substr(26, 17));
  EXPECT_TRUE(ExpandLongText(compressed));
  EXPECT_EQ(text, compressed);
}

TEST(CompressedText, UnchangedCases) {
  ZRString compressed;
  CompressLongTextTo(Prose(4000), compressed, 1);
  ZRString again;
  CompressLongTextTo(compressed, again, 1);
  EXPECT_EQ(compressed, again);  // already compressed

  ZRString plain = Prose(4000);
  ZRString copy;
  CompressLongTextTo(plain, copy, 0);  // only mode 1 compresses
  EXPECT_EQ(plain, copy);
  EXPECT_FALSE(ExpandLongText(plain));
  EXPECT_EQ(Prose(4000), plain);

  // Random bytes do not shrink: the text stays plain.
  ZRString noise = RandomBytes(5000, 7);
  ZRString target;
  EXPECT_FALSE(DeflateLongText(noise, target));
  CompressLongTextTo(noise, target, 1);
  EXPECT_EQ(noise, target);
}

TEST(CompressedText, OtherVersionsAreNotExpanded) {
  ZRString compressed;
  CompressLongTextTo(Prose(3000), compressed, 1);
  // Offset 17 is the second version digit, so "01" becomes "02": the text is still recognised, but
  // expansion is refused.
  compressed[17] = '2';
  int version = 0;
  EXPECT_TRUE(IsCompressedText(compressed, &version));
  EXPECT_EQ(2, version);
  ZRString before = compressed;
  EXPECT_FALSE(ExpandLongText(compressed));
  EXPECT_EQ(before, compressed);
  ZRString target = "old";
  EXPECT_FALSE(ExpandLongTextTo(compressed, target));
  // Even when it returns false, ExpandLongTextTo overwrites the target with the unexpanded source.
  EXPECT_EQ(before, target);
}

TEST(CompressedText, RecognitionNeedsMoreThanTheHeader) {
  EXPECT_FALSE(IsCompressedText("{ZRSCOMPRESSED}{01}{00001}{123456789012345}"));  // 43 characters
  EXPECT_TRUE(IsCompressedText("{ZRSCOMPRESSED}{01}{00001}{123456789012345}x"));
  EXPECT_FALSE(IsCompressedText("{ZRSCOMPRESSED}(01}{00001}{123456789012345}x"));
  int version = 5;
  EXPECT_FALSE(IsCompressedText("plain", &version));
  // A text that is not recognised sets the version to 0 instead of leaving the caller's 5.
  EXPECT_EQ(0, version);
  EXPECT_EQ(15, kCompressedMagicLength);
  EXPECT_EQ(43, kCompressedHeaderLength);
}

TEST(CompressedText, DamagedDataStaysCompressed) {
  ZRString good;
  CompressLongTextTo(Prose(10000), good, 1);
  std::vector<ZRString> damaged;
  ZRString flipped = good;
  // Starting at 60 leaves the 43-character header intact, so the refusal must come from the data.
  for (size_t i = 60; i < flipped.size(); i += 17) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  damaged.push_back(flipped);
  damaged.push_back(good.substr(0, good.size() / 2));  // truncated stream
  damaged.push_back(good.substr(0, 44));               // one data byte
  ZRString garbage = good.substr(0, 43) + std::string(500, 'x');
  damaged.push_back(garbage);
  ZRString lone = good + "\\";  // a backslash without its character
  lone = lone.substr(0, 43) + "\\";
  damaged.push_back(lone);
  for (const ZRString& text : damaged) {
    ZRString s = text;
    EXPECT_FALSE(ExpandLongText(s)) << text.size();
    EXPECT_EQ(text, s);
  }
}

TEST(CompressedText, TheHintIsOnlyAHint) {
  ZRString text = Prose(100000);
  ZRString compressed;
  CompressLongTextTo(text, compressed, 1);
  const char* hints[] = {"00001", "00000", "99999", "abcde"};
  for (const char* hint : hints) {
    ZRString s = compressed;
    // The true hint for 100000 characters is 00098; too small, zero, too large and non-numeric
    // values must all give the same text.
    s.replace(20, 5, hint);
    EXPECT_TRUE(ExpandLongText(s)) << hint;
    EXPECT_EQ(text, s) << hint;
  }
}

TEST(CompressedText, ExpansionBeyondTheLimitStaysCompressed) {
  ZRString text(std::string(300000, 'a'));
  ZRString compressed;
  CompressLongTextTo(text, compressed, 1);
  ASSERT_TRUE(compressed.IsCompressed());
  {
    ExpandLimitGuard limit(100000);
    ZRString s = compressed;
    // With the hint zeroed, the refusal has to come from the 300000 characters actually produced,
    // not from the announced size.
    s.replace(20, 5, "00000");
    EXPECT_FALSE(ExpandLongText(s));
    EXPECT_EQ(std::string(compressed.substr(0, 20)), s.substr(0, 20));
  }
  // The guard's scope has ended, so the earlier limit applies again and the same data expands.
  ZRString s = compressed;
  EXPECT_TRUE(ExpandLongText(s));
  EXPECT_EQ(text, s);
}

}  // namespace support_compressed_text_test
