/*
 * Turns text into numbers and back, fetches resource strings and system error texts, recognizes
 * markup in long texts, converts between code pages and searches a text for a pattern. The free
 * functions keep nothing between calls. UTF-8 goes through DecodeUtf8 and EncodeUtf8, which put
 * U+FFFD in place of what is not a valid code point. The markup tests are plain substring checks,
 * not parsing. ZRStringFinder does keep state: a search first makes sure the skip table exists,
 * then starts from the stored position and moves it when it finds a hit.
 */
#include "support/ZRStringUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Host.h"
#include "support/ZRException.h"

// ---- numbers and characters ------------------------------------------------

std::int64_t ParseInt64(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate the magnitude unsigned; the negative limit is one larger.
  const std::uint64_t limit = negative ? static_cast<std::uint64_t>(INT64_MAX) + 1u
                                       : static_cast<std::uint64_t>(INT64_MAX);
  std::uint64_t value = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (saturated) continue;
    unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tests whether value * 10 + digit would pass the limit without computing it, as the product
    // itself could wrap. With the limit 9223372036854775807 and the value 922337203685477580, the
    // digit 7 still fits, because (limit - 7) / 10 equals the value; the digit 8 gives a quotient
    // one smaller and saturates.
    if (value > (limit - digit) / 10) {
      value = limit;
      saturated = true;
    } else {
      value = value * 10 + digit;
    }
  }
  if (negative) {
    // The magnitude 2^63 does not fit in a signed 64-bit integer, so it cannot be converted and
    // negated like the others.
    if (value == static_cast<std::uint64_t>(INT64_MAX) + 1u) return INT64_MIN;
    return -static_cast<std::int64_t>(value);
  }
  return static_cast<std::int64_t>(value);
}

std::int64_t ParseInt64(const char* text) { return ParseInt64(std::string_view(text ? text : "")); }

double ParseDouble(std::string_view text) {
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy. The
  // decimal point it accepts is the one of the current C locale.
  std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

double ParseDouble(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }

// Fifteen significant digits hide binary rounding noise: 0.1 gives "0.1". More digits than that
// are lost, so reading the text back need not give the identical double.
ZRString DoubleToString(double value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return ZRString(buffer, n);
}

ZRString UInt64ToString(std::uint64_t value) { return ZRString(std::to_string(value)); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

char HexDigitChar(int value) {
  if (value < 0 || value > 15) RaiseStringRangeError(0, 15, value);
  return "0123456789ABCDEF"[value];
}

char DigitChar(int value) {
  if (value < 0 || value > 9) RaiseStringRangeError(0, 9, value);
  return static_cast<char>('0' + value);
}

int DigitValue(char c) {
  // The code is passed as unsigned char, so a byte above 127 is reported as a positive number even
  // where char is signed.
  if (!IsAsciiDigit(c)) RaiseStringRangeError(48, 57, static_cast<unsigned char>(c));
  return c - '0';
}

// ---- resource strings and system texts --------------------------------------

ZRString LoadResourceString(unsigned resourceId) {
  if (resourceId == 0) return ZRString();
  std::string text;
  if (korvel::host::FindResourceString(resourceId, text)) return ZRString(std::move(text));
  korvel::host::ShowMessageBox("Ressource-String für '" + std::to_string(resourceId) + "' not found",
                               std::string(), korvel::host::MB_OK);
  return ZRString();
}

// Unlike LoadResourceString, this shows no message when the string is not found; the default text
// takes its place, and a null default gives the empty text.
void ZRString::LoadOrDefault(unsigned resourceId, const char* defaultText) {
  std::string text;
  if (resourceId != 0 && korvel::host::FindResourceString(resourceId, text)) {
    assign(std::move(text));
  } else {
    assign(defaultText ? defaultText : "");
  }
}

// Fields count from 0 and are separated by tabs; a negative field keeps the whole text. For
// "a\tb\tc" and field 1, the loop moves start to 2, the next tab is at 3, and "b" remains. The
// default text is cut in the same way when it is used.
void ZRString::LoadTabField(unsigned resourceId, const char* defaultText, int field) {
  LoadOrDefault(resourceId, defaultText);
  if (field < 0) return;
  std::size_t start = 0;
  for (int i = 0; i < field; ++i) {
    const std::size_t tab = find('\t', start);
    // Fewer fields than asked: the text stays whole.
    if (tab == npos) return;
    start = tab + 1;
  }
  const std::size_t end = find('\t', start);
  // The last field has no tab after it and runs to the end of the text. substr makes a new string
  // first, so assigning it to the text it came from does no harm.
  assign(substr(start, end == npos ? npos : end - start));
}

ZRString GetSystemErrorText(int code) {
  char buffer[512];
  buffer[0] = '\0';
  // The XSI form answers 0 and fills the buffer; the GNU form answers a pointer.
  auto result = strerror_r(code, buffer, sizeof buffer);
  const char* text;
  if constexpr (std::is_same_v<decltype(result), int>) {
    text = result == 0 ? buffer : "";
  } else {
    text = result ? result : "";
  }
  ZRString message(text);
  // glibc answers "Unknown error <n>" for codes without a text.
  if (message.rfind("Unknown error", 0) == 0) message.clear();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// ---- long-text markup tests -------------------------------------------------

namespace {

bool ContainsStringUtil(std::string_view text, std::string_view search, size_t from = 0) {
  return text.find(search, from) != std::string_view::npos;
}

// "first" somewhere, then "second" at or after that position.
bool ContainsThen(std::string_view text, std::string_view first, std::string_view second) {
  // The second search begins where the first word starts, not where it ends. Only the first
  // occurrence of the first word matters, as a later one could not reveal more of the second word.
  size_t at = text.find(first);
  return at != std::string_view::npos && ContainsStringUtil(text, second, at);
}

}  // namespace

// At least one character must follow the six of the prefix, so the bare prefix alone does not
// count as RTF.
bool IsRtfText(std::string_view text) { return text.size() >= 7 && text.substr(0, 6) == "{\\rtf1"; }

bool HasOwnerTextComplementXml(std::string_view text) { return ContainsThen(text, "TextComplement", "Owner"); }
bool HasBidderTextComplementXml(std::string_view text) { return ContainsThen(text, "TextComplement", "Bidder"); }
// Needs the RTF prefix as well as the words, so a plain text that merely mentions "bkmkstart" and
// "TA" gives false.
bool HasOwnerTextComplementRtf(std::string_view text) {
  return IsRtfText(text) && ContainsThen(text, "bkmkstart", "TA");
}
bool HasBidderTextComplementRtf(std::string_view text) {
  return IsRtfText(text) && ContainsThen(text, "bkmkstart", "TB");
}
bool HasOwnerTextComplementMark(std::string_view text) { return ContainsStringUtil(text, "[TA"); }
bool HasBidderTextComplementMark(std::string_view text) { return ContainsStringUtil(text, "[TB"); }
bool HasOwnerTextComplement(std::string_view text) {
  return HasOwnerTextComplementXml(text) || HasOwnerTextComplementRtf(text) || HasOwnerTextComplementMark(text);
}
bool HasBidderTextComplement(std::string_view text) {
  return HasBidderTextComplementXml(text) || HasBidderTextComplementRtf(text) ||
         HasBidderTextComplementMark(text);
}
// The tag names are searched without a closing bracket, so a tag with attributes is found too. RTF
// is excluded first, whatever it contains. The label tag "<LblTx" counts as outline text here,
// although HasLabelTextTag also tests it separately.
bool HasOutlineTextTag(std::string_view text) {
  return !IsRtfText(text) && (ContainsStringUtil(text, "<OutlineText") || ContainsStringUtil(text, "<LblTx"));
}
bool HasOutlineAddTextTag(std::string_view text) { return !IsRtfText(text) && ContainsStringUtil(text, "<OutlineAddText"); }
bool HasLabelTextTag(std::string_view text) { return !IsRtfText(text) && ContainsStringUtil(text, "<LblTx"); }
bool HasDetailTextTag(std::string_view text) { return !IsRtfText(text) && ContainsStringUtil(text, "<DetailTxt"); }
bool HasDetailAddTextTag(std::string_view text) { return !IsRtfText(text) && ContainsStringUtil(text, "<DetailAddText"); }
bool HasDescriptionTag(std::string_view text) { return !IsRtfText(text) && ContainsStringUtil(text, "<Description"); }
bool HasXmlTextTags(std::string_view text) {
  return HasOutlineTextTag(text) || HasDetailTextTag(text) || HasDescriptionTag(text) ||
         HasOutlineAddTextTag(text) || HasLabelTextTag(text) || HasDetailAddTextTag(text);
}

// ---- code pages -------------------------------------------------------------

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The range 0xD800 to 0xDFFF is reserved for UTF-16 surrogates, which are not characters on their
// own.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input gives
// U+FFFD and consumes one byte.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  unsigned char b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t c;
  // The smallest code point that needs this sequence length. It serves to reject overlong forms:
  // the bytes C0 80 decode to 0, which is below 0x80, and so give U+FFFD.
  char32_t minimum;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1; c = b0 & 0x1F; minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2; c = b0 & 0x0F; minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3; c = b0 & 0x07; minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // The last continuation byte is at i + extra and must lie inside the text. A sequence cut off at
  // the end therefore consumes only its lead byte, and the bytes after it are decoded again by
  // themselves.
  if (i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    unsigned char b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits. For C3 A4 the lead byte leaves 3, and 3 * 64 + 0x24 is
    // 0xE4.
    c = (c << 6) | (b & 0x3F);
  }
  if (c < minimum || !IsScalar(c)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(extra) + 1;
  return c;
}

void EncodeUtf8(char32_t c, std::string& out) {
  // After this line the value is at most 0x10FFFF, so the four-byte branch below is enough for the
  // rest.
  if (!IsScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::unique_ptr<wchar_t[]> ToWideString(const char* text, unsigned codePage) {
  if (!text) return nullptr;
  std::string_view in(text);
  std::vector<wchar_t> out;
  // A sufficient reserve: no UTF-8 sequence gives more wide units than it has bytes, and one more
  // is for the terminator.
  out.reserve(in.size() + 1);
  if (codePage == kCodePageUtf8) {
    for (size_t i = 0; i < in.size();) {
      char32_t c = DecodeUtf8(in, i);
      if constexpr (sizeof(wchar_t) >= 4) {
        out.push_back(static_cast<wchar_t>(c));
      } else if (c >= 0x10000) {
        // Where wchar_t is narrower than four bytes, a code point above 0xFFFF becomes a surrogate
        // pair. For 0x1F600 the rest is 0xF600, which gives 0xD83D and 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
      } else {
        out.push_back(static_cast<wchar_t>(c));
      }
    }
  } else {
    for (char c : in) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  }
  out.push_back(L'\0');
  std::unique_ptr<wchar_t[]> result(new wchar_t[out.size()]);
  std::memcpy(result.get(), out.data(), out.size() * sizeof(wchar_t));
  return result;
}

std::unique_ptr<char[]> WideToUtf8(const wchar_t* text) {
  if (!text) return nullptr;
  std::string out;
  for (const wchar_t* p = text; *p; ++p) {
    char32_t c = static_cast<char32_t>(*p);
    if constexpr (sizeof(wchar_t) < 4) {
      // Reading p[1] stays within the text, because *p is not the terminator. A surrogate without
      // its partner is passed on as it is, and EncodeUtf8 turns it into U+FFFD.
      if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
        ++p;
      }
    }
    EncodeUtf8(c, out);
  }
  std::unique_ptr<char[]> result(new char[out.size() + 1]);
  std::memcpy(result.get(), out.c_str(), out.size() + 1);
  return result;
}

ZRString AnsiToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The cast to unsigned char keeps bytes from 0x80 up at their Latin-1 code points; a negative
  // char would become a huge value and end as U+FFFD.
  for (char c : text) EncodeUtf8(static_cast<unsigned char>(c), out);
  return ZRString(std::move(out));
}

ZRString Utf8ToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = DecodeUtf8(text, i);
    // U+FFFD is above 0xFF as well, so malformed bytes also end as '?', one for each byte that
    // DecodeUtf8 gives up on.
    out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return ZRString(std::move(out));
}

// ---- string finder ----------------------------------------------------------

ZRStringFinder::ZRStringFinder(const ZRString& text, const char* pattern)
    : m_patternLength(pattern ? static_cast<int>(std::strlen(pattern)) : 0),
      m_textLength(text.GetLength()),
      m_text(&text),
      m_pattern(pattern ? pattern : "") {}

ZRStringFinder::~ZRStringFinder() = default;

// Builds the table once and keeps it. An empty or null pattern and a failed allocation both give
// false, and m_skip is set only after the whole table is filled.
bool ZRStringFinder::BuildSkipTable() {
  if (m_skip) return true;
  if (m_patternLength <= 0) return false;
  try {
    std::unique_ptr<Skip[]> table(new Skip[static_cast<size_t>(m_patternLength)]);
    for (int i = 0; i < m_patternLength; ++i) {
      // Length of the run of equal characters that ends at i. For "aab" the values are 1, 2, 1.
      table[i].forward = (i > 0 && m_pattern[i] == m_pattern[i - 1]) ? table[i - 1].forward + 1 : 1;
    }
    for (int i = m_patternLength - 1; i >= 0; --i) {
      table[i].backward =
          (i + 1 < m_patternLength && m_pattern[i] == m_pattern[i + 1]) ? table[i + 1].backward + 1 : 1;
    }
    m_skip = std::move(table);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ZRStringFinder::Matches(int start) const {
  // The text length was taken in the constructor, so the text must not be shortened while the
  // finder is in use.
  if (start < 0 || start + m_patternLength > m_textLength) return false;
  return std::memcmp(m_text->data() + start, m_pattern, static_cast<size_t>(m_patternLength)) == 0;
}

int ZRStringFinder::First() {
  m_position = 0;
  return BuildSkipTable() ? 1 : 0;
}

int ZRStringFinder::Last() {
  m_position = m_textLength - 1;
  return BuildSkipTable() ? 1 : 0;
}

int ZRStringFinder::SetPosition(int position) {
  if (position < 1 || position > m_textLength) RaiseStringRangeError(1, m_textLength, position);
  m_position = position - 1;
  return BuildSkipTable() ? 1 : 0;
}

int ZRStringFinder::FindNext() {
  if (m_position < 0 || m_position >= m_textLength) {
    if (!First()) return -1;
  }
  if (!BuildSkipTable()) return -1;
  // The skip moves the candidate by the run of equal characters that ends at
  // the mismatching pattern position: no hit can start inside that run.
  int candidate = m_position;
  while (candidate + m_patternLength <= m_textLength) {
    int i = 0;
    while (i < m_patternLength && (*m_text)[static_cast<size_t>(candidate + i)] == m_pattern[i]) ++i;
    if (i == m_patternLength) {
      // Going on one character after the start, not after the end, keeps overlapping hits: "aa" in
      // "aaa" is found at 0 and then at 1.
      m_position = candidate + 1;
      return candidate;
    }
    // Example: "aab" in "acaab" fails at i = 1, where the run has length 2. A start at 1 would
    // compare the same 'c' with an 'a' again, so the search goes straight to 2 and finds the hit.
    candidate += m_skip[i].forward;
  }
  return -1;
}

int ZRStringFinder::FindPrevious() {
  if (!BuildSkipTable()) return -1;
  if (m_position < 0 || m_position > m_textLength) m_position = m_textLength;
  // Steps back one character at a time from the last start at which the pattern still fits. If the
  // pattern is longer than the text, that start is negative and the loop does not run.
  for (int candidate = std::min(m_position - 1, m_textLength - m_patternLength); candidate >= 0; --candidate) {
    if (Matches(candidate)) {
      m_position = candidate;
      return candidate;
    }
  }
  return -1;
}
