#include "support/ZRFormatInterpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/CurrencyDecimals.h"
#include "platform/Locale.h"
#include "platform/LocaleWords.h"

namespace {

using Interp = ZRFormatInterpreter;

bool IsDigitKind(int kind) {
  return kind == Interp::kDigitHash || kind == Interp::kDigitZero || kind == Interp::kDigitBlank ||
         kind == Interp::kDigitWord;
}

bool IsCurrencyDecimalsKind(int kind) {
  return kind == Interp::kCurrencyDecimals || kind == Interp::kCurrencyDecimalsAlt;
}

bool IsSignKind(int kind) { return kind == Interp::kSignMinusOnly || kind == Interp::kSignAlways; }

// Elements that make up a number: digits, signs, "." and ",".
bool IsNumberKind(int kind) {
  return IsDigitKind(kind) || IsSignKind(kind) || kind == Interp::kGroup || kind == Interp::kDecimal;
}

// A "." run at the end of the integer part scales by this many digits at most;
// beyond it every double is 0 anyway, and the bound keeps the arithmetic small.
constexpr std::int64_t kMaxScale = 4000;

// The most decimal places a currency element prints.
constexpr int kMaxCurrencyPlaces = 99;

// The exponent form's mantissa: the magnitude brought into [1, 10) and its
// decimal exponent, by powers of ten of at most 10^22 at a time.
double Normalize(double m, int& e) {
  e = 0;
  if (m == 0.0) return 0.0;  // 0 has no exponent: it prints as 0 with exponent 0
  const double big = PowerOfTen(22);
  if (m >= 1.0) {
    while (m >= big) {
      m /= big;
      e += 22;
    }
    int k = 21;
    while (k > 0 && PowerOfTen(k) > m) --k;
    m /= PowerOfTen(k);
    e += k;
  } else {
    const double tiny = PowerOfTen(-22);
    while (m < tiny) {
      m *= big;
      e -= 22;
    }
    int k = 0;
    while (k < 21 && m * PowerOfTen(k + 1) < 1.0) ++k;
    m *= PowerOfTen(k + 1);
    e -= k + 1;
  }
  return m;
}

ZRString DigitName(char digit) { return ZRString(theLocaleWords.GetDigitName(digit - '0')); }

}  // namespace

// ---------------------------------------------------------------------------
// Construction and splitting of the picture

ZRFormatInterpreter::ZRFormatInterpreter(const ZRString& picture)
    : m_picture(picture),
      m_groupSize(theLocale.GetNumStep()),
      m_groupSeparator(1, theLocale.GetNumPeriod()),
      m_decimalSeparator(1, theLocale.GetNumComma()) {
  // The closing blank ends the last run and is never printed.
  m_picture.push_back(' ');
  ParsePicture();
}

ZRFormatInterpreter::~ZRFormatInterpreter() = default;

void ZRFormatInterpreter::AddToken(int kind, int position, int length, const ZRString& text,
                                   bool filled, int width) {
  Token token;
  token.kind = kind;
  token.position = position;
  token.length = length;
  token.text = text;
  token.filled = filled ? 1 : 0;
  token.width = width;
  m_tokens.Add(std::move(token));
}

void ZRFormatInterpreter::ParsePicture() {
  enum class State { Start, Quoted, Escaped, Literal, Run, CurrencyRun };
  const int end = m_picture.GetLength() - 1;  // index of the closing blank
  State state = State::Start;
  int start = 0;
  char runChar = 0;
  ZRString literal;

  // A run of date or time letters: the element the date language makes of it;
  // a length that has no meaning gives an element that is never filled.
  auto emitRun = [&](char c, int position, int length) {
    int kind = kLiteral;
    switch (c) {
      case '#': kind = kDigitHash; break;
      case '0': kind = kDigitZero; break;
      case '?': kind = kDigitBlank; break;
      case 'Z': kind = kDigitWord; break;
      case 'J': kind = length == 4 ? kYear4 : length == 2 ? kYear2 : kLiteral; break;
      case 'M':
        kind = length <= 2 ? kMonth : length == 3 ? kMonthAbbrev : length == 4 ? kMonthName : kLiteral;
        break;
      case 'T':
        kind = length <= 2 ? kDay : length == 3 ? kWeekdayAbbrev : length == 4 ? kWeekdayName : kLiteral;
        break;
      case 'H': kind = kHour24; break;
      case 'h': kind = kHour12; break;
      case 't': kind = kAmPm; break;
      case 'm': kind = length <= 2 ? kMinute : kLiteral; break;
      case 's': kind = length <= 2 ? kSecond : kLiteral; break;
      case 'd': kind = length <= 2 ? kHundredths : kLiteral; break;
      default: break;
    }
    AddToken(kind, position, length, ZRString(), false, length);
  };

  int i = 0;
  while (i <= end) {
    const bool atEnd = i == end;
    const char c = m_picture[static_cast<size_t>(i)];
    switch (state) {
      case State::Start:
        if (atEnd) {
          ++i;
          break;
        }
        start = i;
        switch (c) {
          case '$': AddToken(kCurrencyCode, i, 1, ZRString(), false, 0); break;
          case '+': AddToken(kSignMinusOnly, i, 1, ZRString(), false, 0); break;
          case '-': AddToken(kSignAlways, i, 1, ZRString(), false, 0); break;
          case '.': AddToken(kGroup, i, 1, m_groupSeparator, true, 0); break;
          case ',': AddToken(kDecimal, i, 1, ZRString(), false, 0); break;
          case 'E': AddToken(kExponent, i, 1, ZRString(), false, 0); break;
          case 'F': AddToken(kFormulaText, i, 1, ZRString(), false, 0); break;
          case '"':
            literal.clear();
            state = State::Quoted;
            break;
          case '\\':
            literal.clear();
            state = State::Escaped;
            break;
          case '#': case '0': case '?': case 'Z': case 'J': case 'M': case 'T':
          case 'H': case 'h': case 't': case 'm': case 's': case 'd':
            runChar = c;
            state = State::Run;
            break;
          case '@': case '*':
            runChar = c;
            state = State::CurrencyRun;
            break;
          default:
            literal.assign(1, c);
            state = State::Literal;
            break;
        }
        ++i;
        break;

      case State::Quoted:
        // A quoted text that is never closed is dropped.
        if (!atEnd) {
          if (c == '"') {
            AddToken(kLiteral, start, i - start + 1, literal, true, 0);
            state = State::Start;
          } else {
            literal.push_back(c);
          }
        }
        ++i;
        break;

      case State::Escaped:
        if (atEnd) {
          // A backslash at the end escapes nothing.
          if (!literal.empty()) AddToken(kLiteral, start, i - start, literal, true, 0);
          ++i;
          break;
        }
        literal.push_back(c);
        state = State::Literal;
        ++i;
        break;

      case State::Literal:
        if (!atEnd && c == '\\') {
          state = State::Escaped;
          ++i;
          break;
        }
        AddToken(kLiteral, start, i - start, literal, true, 0);
        state = State::Start;  // the character is read again
        break;

      case State::Run:
        if (!atEnd && (c == runChar || (runChar == 'd' && c == 's'))) {
          ++i;
          break;
        }
        emitRun(runChar, start, i - start);
        state = State::Start;
        if (runChar == 's' && !atEnd && c == ',') {
          // "ss,ss": the comma is printed as it stands and the run behind it
          // is the hundredths element.
          AddToken(kLiteral, i, 1, ZRString(","), true, 0);
          ++i;
          if (i < end && (m_picture[static_cast<size_t>(i)] == 's' || m_picture[static_cast<size_t>(i)] == 'd')) {
            start = i;
            runChar = 'd';
            state = State::Run;
          }
        }
        break;

      case State::CurrencyRun:
        if (!atEnd && c == '?') {
          ++i;
          break;
        }
        AddToken(runChar == '@' ? kCurrencyDecimals : kCurrencyDecimalsAlt, start, i - start,
                 ZRString(), false, i - start - 1);
        state = State::Start;
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Fill walk

int ZRFormatInterpreter::NextOpenToken() {
  const int count = GetTokenCount();
  while (m_cursor < count) {
    ++m_cursor;
    if (m_cursor < count && !m_tokens[m_cursor].filled) return m_tokens[m_cursor].kind;
  }
  return kEnd;
}

void ZRFormatInterpreter::FillCurrent(const ZRString& text) { SetTokenText(m_cursor, text, false, -1); }

void ZRFormatInterpreter::SetTokenText(int index, const ZRString& text, bool direct, int width) {
  Token& token = m_tokens.ElementAt(index);
  if (direct) {
    token.text = text;
  } else {
    const int w = width < 0 ? token.width : width;
    if (token.kind == kAmPm) {
      token.text = (w == 1 && !text.empty()) ? text.Left(1) : text;
    } else if (text.GetLength() < w) {
      token.text = ZRString(w - text.GetLength(), '0') + text;
    } else {
      token.text = text;
    }
  }
  token.filled = 1;
}

bool ZRFormatInterpreter::AllFilled() const {
  for (const Token& token : m_tokens) {
    if (!token.filled) return false;
  }
  return true;
}

ZRString ZRFormatInterpreter::GetText() const {
  if (!AllFilled()) return ZRString();
  ZRString text;
  for (const Token& token : m_tokens) text.append(token.text);
  return text;
}

// ---------------------------------------------------------------------------
// Format

ZRString ZRFormatInterpreter::Format(const ZRNumber& value) {
  Fill(value, ZRString(), ZRString());
  return GetText();
}

ZRString ZRFormatInterpreter::Format(const ZRFormulaNumber& value) {
  Fill(value, value.GetFormulaText(), ZRString());
  return GetText();
}

ZRString ZRFormatInterpreter::Format(const ZRFormulaExtendedNumber& value) {
  Fill(value, value.GetFormulaText(), ZRString());
  return GetText();
}

ZRString ZRFormatInterpreter::Format(const ZRCurrencyNumber& value) {
  Fill(value.GetValue(), ZRString(), value.GetCurrency());
  return GetText();
}

ZRString ZRFormatInterpreter::Format(const ZRFormulaCurrencyNumber& value) {
  Fill(value.GetValue(), value.GetFormulaText(), value.GetCurrency());
  return GetText();
}

ZRString ZRFormatInterpreter::Format(const ZRFormulaExtendedCurrencyNumber& value) {
  Fill(value.GetValue(), value.GetFormulaText(), value.GetCurrency());
  return GetText();
}

ZRString ZRFormatInterpreter::FormatValue(const ZRFormulaNumber& value, const ZRString& currency) {
  Fill(value, value.GetFormulaText(), currency);
  return GetText();
}

bool ZRFormatInterpreter::LocateNumber(NumberLayout& layout) const {
  layout = NumberLayout();
  const int count = GetTokenCount();
  int first = 0;
  while (first < count && !IsNumberKind(m_tokens[first].kind)) ++first;
  if (first == count) return false;
  int last = first;
  while (last + 1 < count &&
         (IsNumberKind(m_tokens[last + 1].kind) || IsCurrencyDecimalsKind(m_tokens[last + 1].kind))) {
    ++last;
  }
  layout.first = first;
  layout.last = last;
  for (int j = last; j >= first; --j) {
    if (m_tokens[j].kind == kDecimal) {
      layout.decimal = j;
      break;
    }
  }
  if (last + 1 < count && m_tokens[last + 1].kind == kExponent) {
    layout.marker = last + 1;
    layout.expFirst = last + 2;
    int expLast = last + 1;
    while (expLast + 1 < count && IsNumberKind(m_tokens[expLast + 1].kind)) ++expLast;
    layout.expLast = expLast;  // expLast < expFirst: the exponent part is empty
  }
  return true;
}

void ZRFormatInterpreter::Fill(const ZRNumber& value, const ZRString& formula, const ZRString& currency) {
  if (m_used) {
    // A second value starts again from the elements as the picture made them.
    m_tokens.RemoveAll();
    ParsePicture();
  }
  m_used = true;

  for (int j = 0; j < GetTokenCount(); ++j) {
    if (m_tokens[j].kind == kCurrencyCode) SetTokenText(j, currency, true);
    if (m_tokens[j].kind == kFormulaText) SetTokenText(j, formula, true);
  }

  NumberLayout layout;
  if (!LocateNumber(layout)) return;
  // An empty or infinite value has no digits: its elements stay open, so the
  // text is empty.
  if (!value.IsValid()) return;
  FillNumber(value.GetRawValue(), layout, currency);
}

void ZRFormatInterpreter::FillNumber(double x, const NumberLayout& layout, const ZRString& currency) {
  const int groupSize = m_groupSize > 0 ? m_groupSize : 0;
  const int intEnd = layout.decimal >= 0 ? layout.decimal : layout.last + 1;  // one past

  // Scaling: the "." elements right before the decimal mark (or at the end of
  // the mantissa) each divide by 10^group size and print nothing.
  int scaleStart = intEnd;
  while (scaleStart - 1 >= layout.first && m_tokens[scaleStart - 1].kind == kGroup) --scaleStart;
  const std::int64_t scale = std::min<std::int64_t>(
      static_cast<std::int64_t>(intEnd - scaleStart) * groupSize, kMaxScale);
  for (int j = scaleStart; j < intEnd; ++j) SetTokenText(j, ZRString(), true);
  const int intLast = scaleStart - 1;

  // Exponent form.
  double m = std::fabs(x);
  int e = 0;
  const bool exponentForm = layout.marker >= 0;
  if (exponentForm) m = Normalize(m, e);

  // Decimals: the places after the decimal mark, the currency elements asking
  // the currency-decimals provider for theirs.
  std::int64_t places = 0;
  if (layout.decimal >= 0) {
    for (int j = layout.decimal + 1; j <= layout.last; ++j) {
      Token& token = m_tokens[j];
      if (IsCurrencyDecimalsKind(token.kind)) {
        const int flag = token.kind == kCurrencyDecimals ? korvel::host::kCurrencyDecimalsAt
                                                         : korvel::host::kCurrencyDecimalsStar;
        // A negative answer means no places; no currency has more than a few,
        // so an absurd answer cannot blow the text up.
        token.width = std::clamp(korvel::host::GetCurrencyDecimals(currency, flag), 0, kMaxCurrencyPlaces);
      }
      if (IsDigitKind(token.kind) || IsCurrencyDecimalsKind(token.kind)) places += token.width;
    }
  }
  std::int64_t n = places - scale;
  if (n < 0) {
    m /= PowerOfTen(static_cast<int>(-n));
    n = 0;
  }
  // The scale not yet taken out of the value: it moves the decimal point of
  // the digits instead, which keeps the digits exact.
  const std::int64_t pending = std::min(scale, places);
  const int decimals = static_cast<int>(std::min<std::int64_t>(n, 1 << 20));

  // A rounding carry (9,996 to 10,00) must not leave the mantissa of the
  // exponent form at 10.
  if (exponentForm && scale == 0 && m != 0.0 && RoundToDecimals(m, decimals) >= 10.0) {
    m /= 10.0;
    ++e;
  }

  const ZRString plain = ZRNumber::FromRaw(m).Output(decimals, ZRNumber::TextPlain, ZRNumber::AlignLeft, -1);
  ZRString intDigits;
  ZRString fracDigits;
  const int point = plain.Find('.');
  if (point < 0) {
    intDigits = plain;
  } else {
    intDigits = plain.Left(point);
    fracDigits = plain.Mid(point + 1);
  }
  for (const char c : intDigits + fracDigits) {
    if (c < '0' || c > '9') return;  // no digits to print: the elements stay open
  }
  ZRString g;
  int i = 0;  // the integer digits are g[0, i)
  if (pending > 0) {
    size_t lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == '0') ++lead;
    intDigits.erase(0, lead);
    const std::int64_t len = intDigits.GetLength();
    if (len <= pending) {
      g = ZRString(static_cast<int>(pending - len), '0') + intDigits + fracDigits;
      i = 0;
    } else {
      g = intDigits + fracDigits;
      i = static_cast<int>(len - pending);
    }
  } else {
    g = intDigits + fracDigits;
    i = intDigits.GetLength();
  }

  // Decimal part, left to right.
  if (layout.decimal >= 0) {
    bool words = false;
    bool digitFollows = false;
    size_t pos = static_cast<size_t>(i);
    for (int j = layout.decimal + 1; j <= layout.last; ++j) {
      Token& token = m_tokens[j];
      if (!IsDigitKind(token.kind) && !IsCurrencyDecimalsKind(token.kind)) continue;
      if (token.width > 0) digitFollows = true;
      if (token.kind == kDigitWord) words = true;
      ZRString text;
      for (int p = 0; p < token.width; ++p) {
        if (pos < g.size()) {
          const char d = g[pos++];
          if (token.kind == kDigitWord) {
            text += '-';
            text += DigitName(d);
          } else {
            text += d;
          }
        } else if (token.kind == kDigitZero) {
          text += '0';
        } else if (token.kind == kDigitBlank) {
          text += ' ';
        }
      }
      SetTokenText(j, text, true);
    }
    const int next = layout.decimal + 1;
    const bool zeroCurrencyPlaces =
        next <= layout.last && IsCurrencyDecimalsKind(m_tokens[next].kind) && m_tokens[next].width < 1;
    ZRString mark;
    if (digitFollows && !zeroCurrencyPlaces) {
      mark = words ? ZRString(theLocaleWords.GetWordComma()) : m_decimalSeparator;
    }
    SetTokenText(layout.decimal, mark, true);
  }

  // Integer part, right to left.
  bool grouping = false;
  if (groupSize > 0) {
    for (int j = layout.first; j <= intLast; ++j) {
      if (m_tokens[j].kind == kGroup) grouping = true;
    }
  }
  FillDigitsRightToLeft(layout.first, intLast, g.Left(i), grouping);

  // Exponent part.
  bool wordsInMantissa = false;
  for (int j = layout.first; j <= layout.last; ++j) {
    if (m_tokens[j].kind == kDigitWord) wordsInMantissa = true;
  }
  if (exponentForm) {
    bool expHasDigits = false;
    bool expHasSign = false;
    for (int j = layout.expFirst; j <= layout.expLast; ++j) {
      if (IsDigitKind(m_tokens[j].kind)) expHasDigits = true;
      if (IsSignKind(m_tokens[j].kind)) expHasSign = true;
    }
    // Without places for the exponent the mantissa alone would print a wrong
    // number: the marker stays open and the text empty.
    if (expHasDigits) {
      SetTokenText(layout.marker, ZRString("E"), true);
      ZRString expDigits;
      expDigits.Format("%d", e < 0 ? -e : e);
      FillDigitsRightToLeft(layout.expFirst, layout.expLast, expDigits, false);
      FillSigns(layout.expFirst, layout.expLast, e < 0, false);
      // A negative exponent keeps its minus even where the picture has no sign.
      if (e < 0 && !expHasSign) {
        Token& token = m_tokens[layout.expFirst];
        token.text = ZRString("-") + token.text;
      }
    }
  }

  // Signs of the value: every sign element outside the exponent part.
  const bool negative = x < 0.0;
  bool hasSign = false;
  for (int j = 0; j < GetTokenCount(); ++j) {
    if (exponentForm && j >= layout.expFirst && j <= layout.expLast) continue;
    if (IsSignKind(m_tokens[j].kind)) {
      hasSign = true;
      FillSigns(j, j, negative, wordsInMantissa);
    }
  }
  if (negative && !hasSign) {
    Token& token = m_tokens[layout.first];
    const ZRString minus =
        wordsInMantissa ? ZRString(theLocaleWords.GetSignNameMinus()) + "-" : ZRString("-");
    token.text = minus + token.text;
  }
}

void ZRFormatInterpreter::FillDigitsRightToLeft(int from, int to, const ZRString& digits, bool grouping) {
  int leftmost = -1;
  for (int j = from; j <= to; ++j) {
    if (IsDigitKind(m_tokens[j].kind)) {
      leftmost = j;
      break;
    }
  }
  int r = digits.GetLength();  // digits[0, r) are still to place
  int placed = 0;              // digit places printed so far, for grouping
  for (int j = to; j >= from; --j) {
    Token& token = m_tokens[j];
    if (token.kind == kGroup) {
      // The grouping itself puts the marks among the digits.
      SetTokenText(j, ZRString(), true);
      continue;
    }
    if (!IsDigitKind(token.kind)) continue;
    const int places = j == leftmost ? std::max(token.width, r) : token.width;
    // Built from the right; the pieces are joined once at the end.
    ZRString reversed;
    auto putDigitPlace = [&](char d) {
      if (grouping && placed > 0 && placed % m_groupSize == 0) {
        for (auto it = m_groupSeparator.rbegin(); it != m_groupSeparator.rend(); ++it) reversed += *it;
      }
      reversed += d;
      ++placed;
    };
    ZRString words;  // word digits are written left to right
    for (int p = 0; p < places; ++p) {
      if (r > 0) {
        const char d = digits[static_cast<size_t>(--r)];
        if (token.kind == kDigitWord) {
          words = DigitName(d) + "-" + words;
        } else {
          putDigitPlace(d);
        }
      } else if (token.kind == kDigitZero) {
        putDigitPlace('0');
      } else if (token.kind == kDigitBlank) {
        reversed += ' ';
      } else if (token.kind == kDigitWord) {
        words = DigitName('0') + "-" + words;
      }
    }
    if (token.kind == kDigitWord) {
      SetTokenText(j, words, true);
    } else {
      SetTokenText(j, ZRString(std::string(reversed.rbegin(), reversed.rend())), true);
    }
  }
}

void ZRFormatInterpreter::FillSigns(int from, int to, bool negative, bool words) {
  for (int j = from; j <= to; ++j) {
    const int kind = m_tokens[j].kind;
    if (!IsSignKind(kind)) continue;
    ZRString text;
    if (words) {
      if (kind == kSignAlways) {
        text = ZRString(negative ? theLocaleWords.GetSignNameMinus() : theLocaleWords.GetSignNamePlus()) + "-";
      } else {
        text = negative ? ZRString(theLocaleWords.GetSignNameMinus()) + "-" : ZRString("-");
      }
    } else if (negative) {
      text.assign(1, '-');
    } else if (kind == kSignAlways) {
      text.assign(1, '+');
    }
    SetTokenText(j, text, true);
  }
}
