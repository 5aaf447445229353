#pragma once
// Text layouts of the number types that have no column type of their own:
// a number with a formula, a currency number, a currency number with a
// formula. The parts are separated by a tab; the value is the shortest text
// that reads back bit for bit, the empty text for the empty number. A value
// part that is no number reads as the empty number, never as 0.

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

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

inline constexpr std::size_t kNumberTextRoom = 40;

// The text into `out` (room for kNumberTextRoom bytes); its length.
inline std::size_t WriteNumberText(const ZRNumber& n, char* out) {
  if (n.IsEmpty()) return 0;
  const double v = n.GetRawValue();
  if (std::isfinite(v) && NumericLocaleWritesDot()) {
    const auto written = std::to_chars(out, out + kNumberTextRoom, v, std::chars_format::general, 17);
    if (written.ec == std::errc()) return static_cast<std::size_t>(written.ptr - out);
  }
  std::snprintf(out, kNumberTextRoom, "%.17g", v);
  return std::strlen(out);
}

inline ZRString NumberText(const ZRNumber& n) {
  char buf[kNumberTextRoom];
  const std::size_t length = WriteNumberText(n, buf);
  return ZRString(std::string_view(buf, length));
}

// The value of a number text into `out`; false when the text is no number
// (a damaged cell), which reads as the empty number, never as 0. The text is
// the whole number: what the shortest form writes, or what printf wrote
// under a numeric locale of its own. No save writes an infinite value or a
// NaN (the empty number is the empty text): "inf", "nan", "infinity" in any
// case are damage like any other text, never a value.
inline bool ParseNumberPart(std::string_view text, ZRNumber& out) {
  out = ZRNumber();
  if (text.empty()) return true;
  double v = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto read = std::from_chars(first, last, v);
  if (read.ec == std::errc() && read.ptr == last) {
    if (!std::isfinite(v)) return false;
    out = ZRNumber(v);
    return true;
  }
  if (read.ec == std::errc::result_out_of_range) return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  v = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  out = ZRNumber(v);
  return true;
}

inline ZRNumber NumberOfText(const ZRString& text) {
  ZRNumber n;
  ParseNumberPart(std::string_view(text.c_str(), text.GetLength()), n);
  return n;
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
  ZRNumber n;
  ParseNumberPart(text, n);
  return n;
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
// Each decoding answers false when the value part is no number (it reads as
// empty); the other parts are read all the same.
inline bool Decode(const ZRString& text, ZRFormulaNumber& v) {
  std::string_view formula;
  const std::string_view value = HeadPart(text, formula);
  ZRNumber n;
  const bool ok = ParseNumberPart(value, n);
  v = n;
  if (!formula.empty()) v.SetFormulaText(ZRString(formula));
  return ok;
}

// "<value>\t<code>".
inline ZRString Encode(const ZRCurrencyNumber& v) {
  ZRString text = NumberText(v.GetValue());
  text += '\t';
  text += v.GetCurrency();
  return text;
}
inline bool Decode(const ZRString& text, ZRCurrencyNumber& v) {
  std::string_view code;
  const std::string_view value = HeadPart(text, code);
  ZRNumber n;
  const bool ok = ParseNumberPart(value, n);
  v = ZRCurrencyNumber(n, ZRString(code));
  return ok;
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
inline bool Decode(const ZRString& text, ZRFormulaCurrencyNumber& v) {
  std::string_view rest, formula;
  const std::string_view value = HeadPart(text, rest);
  const std::string_view code = HeadPart(rest, formula);
  ZRNumber n;
  const bool ok = ParseNumberPart(value, n);
  v = ZRCurrencyNumber(n, ZRString(code));
  if (!formula.empty()) v.SetFormulaText(ZRString(formula));
  return ok;
}

// The same layouts written into a buffer of `room` bytes: a save encodes
// several numbers per row, most of them short, and needs no text object for
// them. Their length, or npos when the text does not fit (or the type has
// no layout here).
class EncodedText {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  template <class T>
  std::size_t Write(const T& v) {
    m_length = 0;
    if constexpr (std::is_same_v<T, ZRFormulaNumber>) {
      Number(v);
      if (v.HasFormula()) Part(v.GetFormulaText());
    } else if constexpr (std::is_same_v<T, ZRCurrencyNumber> || std::is_same_v<T, ZRFormulaCurrencyNumber>) {
      Number(v.GetValue());
      Part(v.GetCurrency());
      if constexpr (std::is_same_v<T, ZRFormulaCurrencyNumber>)
        if (v.HasFormula()) Part(v.GetFormulaText());
    } else {
      m_length = npos;
    }
    return m_length;
  }
  const char* Data() const { return m_text; }

 private:
  static constexpr std::size_t kRoom = 120;
  void Number(const ZRNumber& n) { m_length = WriteNumberText(n, m_text); }
  // A tab and the part after it.
  void Part(std::string_view part) {
    if (m_length == npos || part.size() >= kRoom - m_length) {
      m_length = npos;
      return;
    }
    m_text[m_length++] = '\t';
    if (!part.empty()) std::memcpy(m_text + m_length, part.data(), part.size());
    m_length += part.size();
  }
  static_assert(kRoom > kNumberTextRoom);
  char m_text[kRoom];
  std::size_t m_length = 0;
};

}  // namespace korvel::codec

#include "platform/ZRDataExchange.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRSchema.h"

namespace korvel::codec {

// A stored cell whose number part is no number: read as empty, and the user
// is told which row and column hold it. The cell itself stays as it is.
void ReportDamagedNumber(ZRDataExchange& dx, const char* table, const char* column, const ZRString& text);
// The same for a cell of another kind ("integer", "object id").
void ReportDamagedCell(ZRDataExchange& dx, const char* table, const char* column, const ZRString& text,
                       const char* kind);
// A row whose reference column names an id that no row of the project
// holds: the user is told table, row, column and the id (and `owner`, the
// object the row belongs to, when not empty). `outcome` says what that means
// for the figures; the row itself is kept as it is stored. `named` says what
// the id names when it names a row that cannot serve (a loop, say).
void ReportUnresolvedReference(const char* table, const ZRPObjId& row, const char* column, const ZRPObjId& ref,
                               const ZRString& owner, const char* outcome, const char* named = nullptr);

// One number, integer, date, timestamp or object-id column through the whole exchange
// protocol, whose load never fails on a damaged cell: the cell reads as the
// empty value (0, no reference) and the user is told table, column and row.
// An integer that does not fit the member is damaged as well.
// Answers false when the load found the cell damaged.
template <class T>
bool ExchangeChecked(ZRDataExchange& dx, const char* table, const char* column, const char* member, T& v,
                     unsigned short classId) {
  if (dx.GetCommand() != ZRDataExchange::DX_LOAD) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, long long> && !std::is_same_v<T, long> &&
                  !std::is_same_v<T, int> && !std::is_same_v<T, short> && !std::is_same_v<T, unsigned char>) {
      // Widths without an exchange of their own travel as long long.
      long long wide = static_cast<long long>(v);
      dx.Exchange(table, column, member, wide, classId);
      if (dx.GetCommand() == ZRDataExchange::DX_STORE) v = static_cast<T>(wide);
    } else {
      dx.Exchange(table, column, member, v, classId);
    }
    return true;
  }
  ZRString cell;
  bool ok = true;
  if constexpr (std::is_integral_v<T>) {
    long long wide = 0;
    ok = dx.ReadCell(table, column, wide, cell);
    if (ok && (wide < static_cast<long long>(std::numeric_limits<T>::min()) ||
               (wide > 0 && static_cast<unsigned long long>(wide) > std::numeric_limits<T>::max()))) {
      ok = false;
      cell = ZRString(std::to_string(wide));
      wide = 0;
      dx.KeepDamagedCell(table, column, ZRDataExchange::ReadAsInteger(0));
    }
    v = static_cast<T>(wide);
    if (!ok) ReportDamagedCell(dx, table, column, cell, "integer");
  } else if constexpr (std::is_same_v<T, ZRPObjId>) {
    ok = dx.ReadCell(table, column, v, cell);
    if (!ok) ReportDamagedCell(dx, table, column, cell, "object id");
  } else if constexpr (std::is_same_v<T, ZRDate>) {
    ok = dx.ReadCell(table, column, v, cell);
    if (!ok) ReportDamagedCell(dx, table, column, cell, "date");
  } else if constexpr (std::is_same_v<T, ZRTimestamp>) {
    ok = dx.ReadCell(table, column, v, cell);
    if (!ok) ReportDamagedCell(dx, table, column, cell, "timestamp");
  } else {
    ok = dx.ReadCell(table, column, v, cell);
    if (!ok) ReportDamagedCell(dx, table, column, cell, "number");
  }
  return ok;
}

// Whether a member holds the empty value a damaged cell reads as.
template <class T>
bool HoldsEmptyValue(const T& v) {
  if constexpr (std::is_integral_v<T>) return v == 0;
  else if constexpr (std::is_same_v<T, ZRPObjId>) return korvel::pid::IsNull(v);
  else return v.IsEmpty();
}

// ExchangeChecked that also keeps a damaged cell as it was stored: a store
// writes it back unchanged while the member still holds the empty value the
// load gave it (the user has not set another). `kept` is made only for a
// damaged cell, so an intact row costs no more than a pointer.
template <class T>
bool ExchangeKept(ZRDataExchange& dx, const char* table, const char* column, const char* member, T& v,
                  std::unique_ptr<ZRDataExchange::KeptCell>& kept, unsigned short classId) {
  if (dx.GetCommand() == ZRDataExchange::DX_STORE && kept) {
    if (HoldsEmptyValue(v)) {
      dx.StoreKeptCell(table, column, *kept);
      return true;
    }
    kept.reset();  // set anew: the new value is written from now on
  }
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) kept.reset();
  const bool ok = ExchangeChecked(dx, table, column, member, v, classId);
  if (!ok) {
    kept = std::make_unique<ZRDataExchange::KeptCell>();
    dx.KeepCell(table, column, *kept);
    if (kept->type == 0) kept.reset();
  }
  return ok;
}

// A stored text whose number part is no number (Decode failed, `v` holds
// what it read): told, and the cell is kept as it is stored while the
// member keeps that value.
template <class T>
void ReportDamagedEncoded(ZRDataExchange& dx, const char* table, const char* column, const ZRString& text,
                          const T& v) {
  ReportDamagedNumber(dx, table, column, text);
  dx.KeepDamagedCell(table, column, ZRDataExchange::ReadAsText(std::string(Encode(v))));
}

// One encoded column through the whole exchange protocol.
template <class T>
void ExchangeEncoded(ZRDataExchange& dx, const char* table, const char* column, const char* member, T& v,
                     unsigned short classId) {
  // A store of a member that no registered id names writes the text as it
  // is encoded, without a text object (what Exchange would store).
  if (dx.GetCommand() == ZRDataExchange::DX_STORE && !korvel::platform::IsRegisteredMember(member)) {
    EncodedText encoded;
    const std::size_t n = encoded.Write(v);
    if (n != EncodedText::npos) {
      dx.SetText(table, column, encoded.Data(), n);
      return;
    }
  }
  ZRString text;
  if (dx.GetCommand() == ZRDataExchange::DX_STORE) text = Encode(v);
  dx.Exchange(table, column, member, text, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD && !Decode(text, v)) ReportDamagedEncoded(dx, table, column, text, v);
}

}  // namespace korvel::codec
