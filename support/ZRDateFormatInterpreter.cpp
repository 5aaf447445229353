/*
 * Splits a picture into tokens once, in the constructor, and later joins their texts into the
 * result. Literals and separators are stored as filled at once, while value elements stay open. A
 * caller then alternates NextOpenToken, which moves the cursor to the next open element and
 * answers its kind, with FillCurrent, which stores a value there, until kEnd comes back. GetText
 * joins whatever is stored, so AllFilled has to be asked separately to tell a complete text from a
 * partial one.
 */
#include "support/ZRDateFormatInterpreter.h"

#include "platform/Locale.h"
#include "support/ZRException.h"

namespace {

bool IsHundredthsChar(char c) { return c == 's' || c == 'd'; }

}  // namespace

ZRDateFormatInterpreter::ZRDateFormatInterpreter(const ZRString& picture)
    : m_picture(picture + " "), m_dateSeparator(1, theLocale.GetDateSeparator()) {
  // Both members must be set before this call: the picture is scanned here, and the separator is
  // copied into the tokens.
  ParsePicture();
}

ZRDateFormatInterpreter::~ZRDateFormatInterpreter() = default;

void ZRDateFormatInterpreter::AddLiteral(int position, int length, const ZRString& text, bool filled) {
  Token t;
  t.kind = kLiteral;
  t.position = position;
  t.length = length;
  t.text = text;
  t.filled = filled ? 1 : 0;
  t.width = 0;
  m_tokens.push_back(std::move(t));
}

void ZRDateFormatInterpreter::ParsePicture() {
  // The closing blank of m_picture only ends the last run; it is never emitted.
  const int n = m_picture.GetLength() - 1;
  const char* p = m_picture.c_str();
  int i = 0;
  auto addValue = [this](int kind, int position, int length, int width) {
    Token t;
    t.kind = kind;
    t.position = position;
    t.length = length;
    t.width = width;
    m_tokens.push_back(std::move(t));
  };
  // An unusable run: a literal that is never filled, so the whole text stays empty.
  auto addDead = [this](int position, int length) { AddLiteral(position, length, ZRString(), false); };

  while (i < n) {
    const char c = p[i];
    // Equal letters form one run, and its length selects the element. "TT.MM.JJJJ" gives five
    // tokens: day at 0, separator at 2, month at 3, separator at 5 and year at 6.
    int run = 1;
    while (i + run < n && p[i + run] == c) ++run;
    switch (c) {
      case 'J':
        if (run == 4) addValue(kYear4, i, run, 4);
        else if (run == 2) addValue(kYear2, i, run, 2);
        else addDead(i, run);
        break;
      case 'M':
        // Width 0 means no padding, so the month text "3" stays "3" under "M" and becomes "03"
        // under "MM".
        if (run == 1) addValue(kMonth, i, run, 0);
        else if (run == 2) addValue(kMonth, i, run, 2);
        else if (run == 3) addValue(kMonthAbbrev, i, run, 0);
        else if (run == 4) addValue(kMonthName, i, run, 0);
        else addDead(i, run);
        break;
      case 'T':
        if (run <= 2) addValue(kDay, i, run, run);
        else if (run == 3) addValue(kWeekdayAbbrev, i, run, 0);
        else if (run == 4) addValue(kWeekdayName, i, run, 4);
        else addDead(i, run);
        break;
      case 'H':
        addValue(kHour24, i, run, run);
        break;
      case 'h':
        addValue(kHour12, i, run, run);
        break;
      case 't':
        addValue(kAmPm, i, run, run);
        break;
      case 'm':
        if (run <= 2) addValue(kMinute, i, run, run);
        else addDead(i, run);
        break;
      case 's': {
        if (run <= 2) addValue(kSecond, i, run, run);
        else addDead(i, run);
        // This case may take in up to three tokens, so it moves i itself and leaves by continue;
        // the shared step at the bottom would otherwise add run a second time.
        i += run;
        // "ss,ss": the comma is a literal and the run behind it the hundredths.
        if (i < n && p[i] == ',') {
          AddLiteral(i, 1, ZRString(","), true);
          ++i;
          int h = 0;
          while (i + h < n && IsHundredthsChar(p[i + h])) ++h;
          if (h > 0) {
            if (h <= 2) addValue(kHundredths, i, h, h);
            else addDead(i, h);
            i += h;
          }
        }
        continue;
      }
      case 'd': {
        // A hundredths run starts with "d" and may continue with "d" or "s".
        run = 1;
        while (i + run < n && IsHundredthsChar(p[i + run])) ++run;
        if (run <= 2) addValue(kHundredths, i, run, run);
        else addDead(i, run);
        break;
      }
      case '.':
        // Literals are stored one character at a time, so a counted run such as ".." is cut back
        // to 1 and gives two separators.
        run = 1;
        AddLiteral(i, 1, m_dateSeparator, true);
        m_tokens.back().kind = kDateSeparator;
        break;
      default:
        run = 1;
        AddLiteral(i, 1, ZRString(1, c), true);
        break;
    }
    i += run;
  }
}

// The cursor moves before it looks, so an element the caller leaves open is passed over and comes
// up again only after ResetCursor. An unusable run is open too and is answered as kLiteral. Past
// the last token the cursor rests at the token count, where FillCurrent raises ZRRangeException.
int ZRDateFormatInterpreter::NextOpenToken() {
  const int count = GetTokenCount();
  if (m_cursor < -1) m_cursor = -1;
  while (m_cursor < count) {
    ++m_cursor;
    if (m_cursor >= count) break;
    if (!m_tokens[static_cast<size_t>(m_cursor)].filled) return m_tokens[static_cast<size_t>(m_cursor)].kind;
  }
  return kEnd;
}

void ZRDateFormatInterpreter::FillCurrent(const ZRString& text) { SetTokenText(m_cursor, text, false, -1); }

void ZRDateFormatInterpreter::SetTokenText(int index, const ZRString& text, bool direct, int width) {
  if (index < 0 || index >= GetTokenCount()) {
    throw ZRRangeException(0, GetTokenCount() - 1, index);
  }
  Token& t = m_tokens[static_cast<size_t>(index)];
  if (direct) {
    t.text = text;
  } else {
    // A short text gets zeros in front: "7" with w 2 becomes "07". A longer one is kept whole,
    // except for the morning/afternoon element at width 1.
    const int w = width < 0 ? t.width : width;
    if (t.kind == kAmPm) {
      t.text = (w == 1 && !text.empty()) ? text.Left(1) : text;
    } else if (text.GetLength() < w) {
      t.text = ZRString(w - text.GetLength(), '0') + text;
    } else {
      t.text = text;
    }
  }
  // An empty text counts as filled too, so AllFilled tells only whether each element was given a
  // value.
  t.filled = 1;
}

bool ZRDateFormatInterpreter::AllFilled() const {
  for (const Token& t : m_tokens) {
    if (!t.filled) return false;
  }
  return true;
}

ZRString ZRDateFormatInterpreter::GetText() const {
  ZRString r;
  for (const Token& t : m_tokens) r.append(t.text);
  return r;
}

const ZRDateFormatInterpreter::Token& ZRDateFormatInterpreter::GetToken(int index) const {
  if (index < 0 || index >= GetTokenCount()) {
    throw ZRRangeException(0, GetTokenCount() - 1, index);
  }
  return m_tokens[static_cast<size_t>(index)];
}
