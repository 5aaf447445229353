/*
 * Converts texts between plain, RTF and GXML with hand-written scanners that run once from front
 * to back. ConvertGxml2Ascii is the base of the other GXML readers: the short form joins its
 * lines, the RTF form wraps its result. In the other direction EscapedLines first reduces RTF
 * through ConvertRtf2Ascii, then escapes the text and puts it between the given tags. The
 * converters keep no state between calls; the one shared setting is the converter pointer in
 * theGXMLConverter.
 */
#include "platform/ZRTextConverter.h"

#include <cwchar>
#include <string>

#include "support/ZRStringUtil.h"

ZRGXMLConverterHolder theGXMLConverter;

ZRGXMLConverter* ZRGXMLConverterHolder::GetConverter() {
  // Built on the first call and kept for the life of the program, so callers must not delete what
  // they get.
  static ZRGXMLConverter builtIn;
  return m_converter ? m_converter : &builtIn;
}

namespace {

void AppendCodePoint(ZRString& out, unsigned long cp) {
  // Latin-1 holds the first 256 code points; anything else has no byte.
  out.push_back(cp <= 0xFF ? static_cast<char>(static_cast<unsigned char>(cp)) : '?');
}

bool IsWs(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The tag name in lower case (without '/' and attributes), from text[i] = '<'.
std::wstring TagName(const wchar_t* text, std::size_t i, std::size_t end, bool& closing) {
  std::size_t k = i + 1;
  closing = k < end && text[k] == L'/';
  if (closing) ++k;
  std::wstring name;
  // The cap of 16 characters bounds the work on a long name; a cut name still cannot equal br, p
  // or div, the names compared later.
  for (; k < end && name.size() < 16; ++k) {
    wchar_t c = text[k];
    if (IsWs(c) || c == L'>' || c == L'/') break;
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    name.push_back(c);
  }
  return name;
}

// Decodes one entity starting at text[i] = '&'; answers the characters used
// (0 when it is no entity: the '&' then stands for itself).
std::size_t DecodeEntity(const wchar_t* text, std::size_t i, std::size_t end, ZRString& out) {
  // The search for ';' gives up after a body of 12 characters, so a text full of bare '&' does not
  // lead to a scan to its end for each of them.
  std::size_t semi = i + 1;
  while (semi < end && semi - i <= 12 && text[semi] != L';') ++semi;
  if (semi >= end || text[semi] != L';') return 0;
  const std::wstring body(text + i + 1, text + semi);
  static const struct {
    const wchar_t* name;
    char c;
  } kNamed[] = {{L"amp", '&'}, {L"lt", '<'}, {L"gt", '>'}, {L"quot", '"'}, {L"apos", '\''}, {L"nbsp", ' '}};
  for (const auto& e : kNamed) {
    if (body == e.name) {
      out.push_back(e.c);
      return semi - i + 1;
    }
  }
  if (body.size() >= 2 && body[0] == L'#') {
    // A traced case: for &#x41; the body is #x41, the digits start at index 2, and 4 * 16 + 1
    // gives 65, the letter A.
    const bool hex = body[1] == L'x' || body[1] == L'X';
    unsigned long cp = 0;
    std::size_t k = hex ? 2 : 1;
    if (k >= body.size()) return 0;
    for (; k < body.size(); ++k) {
      const wchar_t c = body[k];
      int d;
      if (c >= L'0' && c <= L'9') d = c - L'0';
      else if (hex && c >= L'a' && c <= L'f') d = c - L'a' + 10;
      else if (hex && c >= L'A' && c <= L'F') d = c - L'A' + 10;
      else return 0;
      cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(d);
      if (cp > 0x10FFFF) cp = 0x110000;  // saturates: no overflow on long digit runs
    }
    AppendCodePoint(out, cp);
    return semi - i + 1;
  }
  return 0;
}

// Blanks are removed at the end only; at the front just line breaks go, so the indentation of the
// first line survives.
void TrimLineEnds(ZRString& s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.pop_back();
  std::size_t b = 0;
  while (b < s.size() && (s[b] == '\r' || s[b] == '\n')) ++b;
  s.erase(0, b);
}

}  // namespace

ZRString ZRGXMLConverter::ConvertGxml2Ascii(const wchar_t* text) {
  ZRString out;
  if (!text) return out;
  const std::size_t end = std::wcslen(text);
  for (std::size_t i = 0; i < end;) {
    const wchar_t c = text[i];
    if (c == L'<') {
      // A '<' without a closing '>' runs to the end of the text, and everything after it is
      // dropped as markup.
      std::size_t close = i + 1;
      while (close < end && text[close] != L'>') ++close;
      bool closing = false;
      const std::wstring name = TagName(text, i, end, closing);
      const bool selfClosing = close < end && close > i && text[close - 1] == L'/';
      // Lines end at closing tags, not at opening ones, so <p>a</p><p>b</p> gives a, one break, b
      // and a last break that TrimLineEnds removes. Breaks before the first character are not
      // written.
      if (name == L"br" || (closing && (name == L"p" || name == L"div")) || (selfClosing && name == L"p")) {
        if (!out.empty()) out += "\r\n";
      }
      i = close < end ? close + 1 : end;
      continue;
    }
    if (c == L'&') {
      const std::size_t used = DecodeEntity(text, i, end, out);
      if (used) {
        i += used;
        continue;
      }
    }
    // Raw line breaks in the source are layout of the markup, not text. An '&' that starts no
    // entity also arrives here and is copied as it is.
    if (c != L'\r' && c != L'\n') AppendCodePoint(out, static_cast<unsigned long>(c));
    ++i;
  }
  TrimLineEnds(out);
  return out;
}

ZRString ZRGXMLConverter::ConvertGxmlKT2Ascii(const wchar_t* text) {
  ZRString out = ConvertGxml2Ascii(text);
  // The breaks at both ends are already trimmed, so blanks arise only between lines.
  out.ReplaceAll("\r\n", " ");
  return out;
}

ZRString ZRGXMLConverter::PlainToRtf(const ZRString& plain) {
  ZRString out = "{\\rtf1\\ansi\\deff0 ";
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(plain[i]);
    if (c == '\\' || c == '{' || c == '}') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\r') {
      // A CR LF pair counts as one paragraph break; a lone CR or a lone LF gives one as well.
      if (i + 1 < plain.size() && plain[i + 1] == '\n') ++i;
      out += "\\par ";
    } else if (c == '\n') {
      out += "\\par ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c >= 0x80 || c < 0x20) {
      ZRString hex;
      // Two hex digits are required by the RTF escape: byte 0xE4 becomes \'e4 and byte 0x01
      // becomes \'01.
      hex.Format("\\'%02x", c);
      out += hex;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  out += "}";
  return out;
}

ZRString ZRGXMLConverter::ConvertGxml2Rtf(const wchar_t* text, const ZRString&, int, bool) {
  return PlainToRtf(ConvertGxml2Ascii(text));
}

ZRString ZRGXMLConverter::ConvertRtf2Ascii(const char* text, bool) {
  ZRString out;
  if (!text) return out;
  const std::string s(text);
  const std::size_t end = s.size();
  // Depth of the group being skipped (0: none); destinations are skipped whole.
  int depth = 0;
  // Holds the depth of the group where skipping began. In {\rtf1{\fonttbl{\f0 Arial;}}Hi} it
  // becomes 2 at fonttbl; the brace closing depth 3 leaves it, the one closing depth 2 clears it,
  // and Hi is read as text.
  int skipFrom = 0;
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // True only for the token directly after '{', since a destination word opens a destination just
  // there; elsewhere it is dropped like an unknown control word.
  bool groupStart = false;
  for (std::size_t i = 0; i < end;) {
    const char c = s[i];
    const bool skipping = skipFrom > 0;
    if (c == '{') {
      ++depth;
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      // Must be compared before the depth is lowered, while `depth` still names the group being
      // closed.
      if (skipFrom > 0 && depth <= skipFrom) skipFrom = 0;
      if (depth > 0) --depth;
      groupStart = false;
      ++i;
      continue;
    }
    const bool atGroupStart = groupStart;
    groupStart = false;
    if (c == '\\') {
      if (i + 1 >= end) break;
      const char n = s[i + 1];
      if (n == '\\' || n == '{' || n == '}') {
        if (!skipping) out.push_back(n);
        i += 2;
        continue;
      }
      // Marks a destination that a reader may ignore if it does not know it; the rest of the group
      // is skipped.
      if (n == '*') {
        if (!skipping) skipFrom = depth;
        i += 2;
        continue;
      }
      if (n == '~') {
        if (!skipping) out.push_back(' ');
        i += 2;
        continue;
      }
      if (n == '\'') {
        const int h = i + 2 < end ? hexValue(s[i + 2]) : -1;
        const int l = i + 3 < end ? hexValue(s[i + 3]) : -1;
        if (h >= 0 && l >= 0) {
          if (!skipping) out.push_back(static_cast<char>(h * 16 + l));
          i += 4;
        } else {
          // Without two hex digits only the backslash and the quote are dropped, and what follows
          // is read as text.
          i += 2;
        }
        continue;
      }
      if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) {
        i += 2;  // another control symbol: no text
        continue;
      }
      std::size_t k = i + 1;
      std::string word;
      while (k < end && ((s[k] >= 'a' && s[k] <= 'z') || (s[k] >= 'A' && s[k] <= 'Z')) && word.size() < 32)
        word.push_back(s[k++]);
      while (k < end && ((s[k] >= 'a' && s[k] <= 'z') || (s[k] >= 'A' && s[k] <= 'Z'))) ++k;
      bool negative = false;
      long value = 0;
      bool hasValue = false;
      if (k < end && s[k] == '-') {
        negative = true;
        ++k;
      }
      while (k < end && s[k] >= '0' && s[k] <= '9') {
        // Stops growing at seven digits, so `value` cannot overflow, while the loop still consumes
        // the remaining digits.
        if (value < 1000000) value = value * 10 + (s[k] - '0');
        hasValue = true;
        ++k;
      }
      // One blank after a control word is its delimiter and no text; a second one would be kept.
      if (k < end && s[k] == ' ') ++k;
      i = k;
      // The word has to be consumed even while skipping, or its letters would be scanned one by
      // one.
      if (skipping) continue;
      static const char* const kDestinations[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                                  "header", "footer", "listtable", "listoverridetable",
                                                  "rsidtbl", "generator", "bkmkstart", "bkmkend"};
      bool destination = false;
      for (const char* d : kDestinations) destination = destination || word == d;
      if (destination && atGroupStart) {
        skipFrom = depth;
        continue;
      }
      if (word == "par" || word == "line") {
        out += "\r\n";
      } else if (word == "tab") {
        out.push_back('\t');
      } else if (word == "u" && hasValue) {
        // RTF writes the number as a signed 16-bit value, so those above 32767 come negative:
        // -4096 stands for 61440, which becomes '?'. A result still below zero is sent to '?' too.
        long cp = negative ? 65536 - value : value;
        AppendCodePoint(out, cp < 0 ? 0x110000ul : static_cast<unsigned long>(cp));
        // One fallback character follows \uN.
        if (i < end && s[i] != '\\' && s[i] != '{' && s[i] != '}') ++i;
      }
      continue;
    }
    // Line breaks in the RTF source carry no text, and characters outside the outermost group are
    // dropped.
    if (!skipping && c != '\r' && c != '\n' && depth > 0) out.push_back(c);
    ++i;
  }
  TrimLineEnds(out);
  return out;
}

namespace {

// The text's plain form (RTF read as plain), XML-escaped, line by line.
std::string EscapedLines(ZRGXMLConverter& converter, const ZRString& text, const char* open, const char* close,
                         bool oneLine) {
  std::string plain = IsRtfText(text) ? std::string(converter.ConvertRtf2Ascii(text.c_str(), false)) : std::string(text);
  std::string out = open;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    const char c = plain[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      // Dropped so that CR LF makes one break, counted at the LF.
      case '\r': break;
      case '\n':
        // In paragraph form the break closes one element and opens the next, so a text of two
        // lines gives two paragraphs and an empty text one empty paragraph.
        out += oneLine ? std::string(" ") : std::string(close) + open;
        break;
      default: out += c;
    }
  }
  out += close;
  return out;
}

}  // namespace

std::unique_ptr<wchar_t[]> ZRGXMLConverter::ConvertKurzText2Gxml(const ZRString& text, bool, bool) {
  const std::string xml = "<OutlineText><OutlTxt><TextOutlTxt>" +
                          EscapedLines(*this, text, "<span>", "</span>", true) +
                          "</TextOutlTxt></OutlTxt></OutlineText>";
  return ToWideString(xml.c_str(), kCodePageUtf8);
}

std::unique_ptr<wchar_t[]> ZRGXMLConverter::ConvertLangText2Gxml(const ZRString& text, bool, bool) {
  const std::string xml =
      "<DetailTxt><Text>" + EscapedLines(*this, text, "<p><span>", "</span></p>", false) + "</Text></DetailTxt>";
  return ToWideString(xml.c_str(), kCodePageUtf8);
}

ZRString ZRGXMLConverter::CombineText(const ZRString& first, const ZRString& second) {
  // Each text is reduced on its own, because two RTF documents set end to end are not one
  // document: the first one's last brace ends it.
  const auto plain = [this](const ZRString& t) {
    return IsRtfText(t) ? ConvertRtf2Ascii(t.c_str(), false) : t;
  };
  return plain(first) + plain(second);
}

ZRString ZRRTFToStringConv::CombineText(const ZRString& first, const ZRString& second) {
  // Uses a built-in converter of its own, so one installed in theGXMLConverter has no effect here.
  ZRGXMLConverter converter;
  return converter.CombineText(first, second);
}
