#pragma once
// Text layouts of the number types that have no column type of their own:
// a number with a formula, a currency number, a currency number with a
// formula. The parts are separated by a tab; the value is the shortest text
// that reads back bit for bit, the empty text for the empty number. A text
// that is no number reads as the empty number.

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"
#include "support/ZRStringUtil.h"

namespace korvel::codec {

// The value as "%.17g" writes it. A save writes several numbers per row, and
// std::to_chars gives printf's text of the C locale at a fraction of the
// cost; under a numeric locale with another decimal point printf writes the
// text, as it always did.
inline bool NumericLocaleWritesDot() {
  const char* point = std::localeconv()->decimal_point;
  return point && point[0] == '.' && point[1] == '\0';
}

inline ZRString NumberText(const ZRNumber& n) {
  if (n.IsEmpty()) return {};
  const double v = n.GetRawValue();
  char buf[40];
  if (std::isfinite(v) && NumericLocaleWritesDot()) {
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    if (written.ec == std::errc()) return ZRString(std::string_view(buf, static_cast<std::size_t>(written.ptr - buf)));
  }
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return ZRString(buf);
}

inline ZRNumber NumberOfText(const ZRString& text) {
  if (text.IsEmpty()) return {};
  return ZRNumber(ParseDouble(text.c_str()));
}

// The part before the first tab (all when none); rest gets the remainder.
inline ZRString Head(const ZRString& text, ZRString& rest) {
  const int tab = text.Find('\t');
  if (tab < 0) {
    rest.Empty();
    return text;
  }
  rest = text.Mid(tab + 1);
  return text.Left(tab);
}

// Head and NumberOfText on parts of the text itself: a load decodes many
// columns, most of them empty, and needs no copy of each part.
inline std::string_view HeadPart(std::string_view text, std::string_view& rest) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = text.substr(tab + 1);
  return text.substr(0, tab);
}

inline ZRNumber NumberOfPart(std::string_view text) {
  if (text.empty()) return {};
  return ZRNumber(ParseDouble(text));
}

// "<value>" or "<value>\t<formula>". Each encoding grows one text in place:
// a save encodes several numbers per row, most of them empty.
inline ZRString Encode(const ZRFormulaNumber& v) {
  ZRString text = NumberText(v);
  if (v.HasFormula()) {
    text += '\t';
    text += v.GetFormulaText();
  }
  return text;
}
inline void Decode(const ZRString& text, ZRFormulaNumber& v) {
  std::string_view formula;
  const std::string_view value = HeadPart(text, formula);
  v = NumberOfPart(value);
  if (!formula.empty()) v.SetFormulaText(ZRString(formula));
}

// "<value>\t<code>".
inline ZRString Encode(const ZRCurrencyNumber& v) {
  ZRString text = NumberText(v.GetValue());
  text += '\t';
  text += v.GetCurrency();
  return text;
}
inline void Decode(const ZRString& text, ZRCurrencyNumber& v) {
  std::string_view code;
  const std::string_view value = HeadPart(text, code);
  v = ZRCurrencyNumber(NumberOfPart(value), ZRString(code));
}

// "<value>\t<code>" or "<value>\t<code>\t<formula>".
inline ZRString Encode(const ZRFormulaCurrencyNumber& v) {
  ZRString text = Encode(static_cast<const ZRCurrencyNumber&>(v));
  if (v.HasFormula()) {
    text += '\t';
    text += v.GetFormulaText();
  }
  return text;
}
inline void Decode(const ZRString& text, ZRFormulaCurrencyNumber& v) {
  std::string_view rest, formula;
  const std::string_view value = HeadPart(text, rest);
  const std::string_view code = HeadPart(rest, formula);
  v = ZRCurrencyNumber(NumberOfPart(value), ZRString(code));
  if (!formula.empty()) v.SetFormulaText(ZRString(formula));
}

}  // namespace korvel::codec

#include "platform/ZRDataExchange.h"

namespace korvel::codec {

// One encoded column through the whole exchange protocol.
template <class T>
void ExchangeEncoded(ZRDataExchange& dx, const char* table, const char* column, const char* member, T& v,
                     unsigned short classId) {
  ZRString text;
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) text = Encode(v);
  dx.Exchange(table, column, member, text, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) Decode(text, v);
}

}  // namespace korvel::codec
