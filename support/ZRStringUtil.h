#pragma once
// Free text helpers of the support library: number texts, digits, resource
// strings, system error texts, the long-text markup tests, code-page
// conversion and the string finder.

#include <cstdint>
#include <memory>
#include <string_view>

#include "support/ZRString.h"

// ---- numbers and characters ------------------------------------------------

// Skips leading blanks (the space character only), takes one sign and the
// decimal digits up to the first non-digit. No digits give 0. A value beyond
// the 64-bit range saturates at INT64_MAX / INT64_MIN instead of wrapping.
std::int64_t ParseInt64(std::string_view text);
std::int64_t ParseInt64(const char* text);
// The double that strtod reads from the start of the text; trailing characters are ignored.
double ParseDouble(std::string_view text);
double ParseDouble(const char* text);
// "%.15g"
ZRString DoubleToString(double value);
// Decimal text without leading zeros, for the whole unsigned 64-bit range.
ZRString UInt64ToString(std::uint64_t value);

bool IsAsciiDigit(char c);
// '0'..'9', 'A'..'F'; a value outside 0..15 raises the string range error (0, 15, value).
char HexDigitChar(int value);
// '0'..'9'; a value outside 0..9 raises the string range error (0, 9, value).
char DigitChar(int value);
// The value of a digit character; a non-digit raises the string range error (48, 57, code).
int DigitValue(char c);

// ---- resource strings and system texts --------------------------------------

// The resource string with that number. Id 0 gives the empty text silently; a
// missing string gives the empty text and the message
// "Ressource-String für '<id>' not found".
ZRString LoadResourceString(unsigned resourceId);
// The system's message text for an errno value (strerror); the empty text for
// a code without message.
ZRString GetSystemErrorText(int code);

// ---- long-text markup tests -------------------------------------------------

bool IsRtfText(std::string_view text);
bool HasOwnerTextComplementXml(std::string_view text);
bool HasBidderTextComplementXml(std::string_view text);
bool HasOwnerTextComplementRtf(std::string_view text);
bool HasBidderTextComplementRtf(std::string_view text);
bool HasOwnerTextComplementMark(std::string_view text);
bool HasBidderTextComplementMark(std::string_view text);
bool HasOwnerTextComplement(std::string_view text);
bool HasBidderTextComplement(std::string_view text);
bool HasOutlineTextTag(std::string_view text);
bool HasOutlineAddTextTag(std::string_view text);
bool HasLabelTextTag(std::string_view text);
bool HasDetailTextTag(std::string_view text);
bool HasDetailAddTextTag(std::string_view text);
bool HasDescriptionTag(std::string_view text);
bool HasXmlTextTags(std::string_view text);

// ---- code pages -------------------------------------------------------------

constexpr unsigned kCodePageUtf8 = 65001;

// A new zero-terminated wide text of the 8-bit text: decoded as UTF-8 for code
// page 65001, else as the "ANSI" code page (Latin-1, byte = code point).
// Invalid UTF-8 sequences become U+FFFD. Null for a null argument.
std::unique_ptr<wchar_t[]> ToWideString(const char* text, unsigned codePage);
// A new zero-terminated UTF-8 text of the wide text; code points that are not
// valid Unicode scalar values become U+FFFD. Null for a null argument.
std::unique_ptr<char[]> WideToUtf8(const wchar_t* text);
// Convenience forms between the two 8-bit encodings; characters that Latin-1
// cannot hold become '?'.
ZRString AnsiToUtf8(std::string_view text);
ZRString Utf8ToAnsi(std::string_view text);

// ---- string finder ----------------------------------------------------------

// Searches one text for one pattern with a skip table built on first use. The
// text and the pattern belong to the caller and must outlive the finder.
class ZRStringFinder {
 public:
  ZRStringFinder(const ZRString& text, const char* pattern);
  virtual ~ZRStringFinder();
  ZRStringFinder(const ZRStringFinder&) = delete;
  ZRStringFinder& operator=(const ZRStringFinder&) = delete;

  // Position to the first / last character; 1, or 0 when no table can be built.
  virtual int First();
  virtual int Last();
  // 1-based position; outside 1..text length raises the string range error.
  // Answers whether a skip table exists.
  virtual int SetPosition(int position);
  // Start of the next occurrence at or after the position (overlapping hits
  // are found in order), -1 when none.
  virtual int FindNext();
  // Start of the previous occurrence that begins before the position, -1 when none.
  virtual int FindPrevious();
  // Splits the text at the pattern into the collection, like ZRString::Split.
  template <class Coll>
  int Split(Coll& parts, bool keepEmpty = false) {
    return ZRString::Split(*m_text, parts, m_pattern, keepEmpty);
  }

  int GetPosition() const { return m_position; }

 protected:
  bool BuildSkipTable();
  bool Matches(int start) const;

  int m_patternLength = 0;
  int m_textLength = 0;
  struct Skip {
    int forward;
    int backward;
  };
  std::unique_ptr<Skip[]> m_skip;
  const ZRString* m_text = nullptr;
  const char* m_pattern = nullptr;
  int m_position = 0;
};
