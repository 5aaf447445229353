#include "tools/OutputText.h"

#include <cstdio>

namespace korvel::output {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at `at` with its code point,
// 0 when the byte there starts none (stray continuation byte, overlong form,
// surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// A control character, or a mark that turns the direction of the text after
// it (embedding, override, isolate): a name holding one could show as
// another name, so it is shown as an escape.
bool IsControl(char32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

void AppendEscape(std::string& out, char32_t code) {
  char escape[8];
  std::snprintf(escape, sizeof escape, code < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(code));
  out += escape;
}

// Appends the text as valid UTF-8; a control character is kept when `kept`
// holds it, dropped when it is NUL and `dropNul`, else shown as an escape.
void AppendCleaned(std::string& out, std::string_view text, std::string_view kept, bool dropNul) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8Sequence(text, at, code);
    if (length == 0) {
      out += kReplacement;
      ++at;
      continue;
    }
    if (!IsControl(code) || (code < 0x80 && kept.find(static_cast<char>(code)) != std::string_view::npos)) {
      out.append(text.substr(at, length));
    } else if (!(code == 0 && dropNul)) {
      AppendEscape(out, code);
    }
    at += length;
  }
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCleaned(out, text, "\n", false);
  return out;
}

std::string TerminalName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendCleaned(out, text, std::string_view(), false);
  return out;
}

void AppendDocumentText(std::string& out, std::string_view text) { AppendCleaned(out, text, "\n\r", true); }

}  // namespace korvel::output
