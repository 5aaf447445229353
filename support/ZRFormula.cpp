/*
 * Computes formula text, giving a number per formula line. The scanner cuts the text into tokens
 * one at a time; the parser pulls them by recursive descent and lists them in postfix order,
 * operands before their operator, so "1+2*3" becomes 1 2 3 * +. The interpreter walks that list
 * with a stack of numbers and asks a resolver callback for the values of variables and references.
 * ZRFormula keeps the text, the tokens and the last error; its evaluation parses first, then runs
 * the tokens, and Evaluate adds up the lines.
 */
#include "support/ZRFormula.h"

#include <algorithm>
#include <string>

#include "platform/Locale.h"

// ---------------------------------------------------------------------------
// ZRFormulaSymbol

ZRString ZRFormulaSymbol::GetKey() const {
  // The type goes in front because a name alone is ambiguous: the variable &a& and the reference
  // >&a& both carry the name "&a&". FindSymbol compares the same two parts when it walks the list
  // instead of the index.
  ZRString key(std::to_string(m_type));
  key.append(m_name);
  return key;
}

void ZRFormulaSymbol::Reset() {
  m_type = TypeNone;
  m_name.clear();
  m_value = ZRNumber(0);
  m_hasValue = false;
}

bool ZRFormulaSymbol::operator==(const ZRFormulaSymbol& other) const {
  return m_type == other.m_type && m_value == other.m_value && m_hasValue == other.m_hasValue &&
         m_name == other.m_name;
}

// Adapter with the signature of a resolver callback: the object travels as the untyped context.
// The cast is unchecked, so context must have been made from a ZRFormulaSymbolResolver pointer; a
// pointer to a derived class has to be converted to that base first. Types other than variable and
// reference answer false.
bool ZRFormulaSymbolResolver::Resolve(ZRFormulaSymbol& symbol, void* context, ZRString& message) {
  if (context == nullptr) return false;
  auto* resolver = static_cast<ZRFormulaSymbolResolver*>(context);
  switch (symbol.GetType()) {
    case ZRFormulaSymbol::TypeVariable:
      return resolver->ResolveVariable(symbol, message);
    case ZRFormulaSymbol::TypeReference:
      return resolver->ResolveReference(symbol, message);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// ZRFormulaScanner

namespace {

// Character table of the scanner: the token kind of each operator character
// (+ - * / % ^ \ ( ) and the line break), -1 for the others, and which
// characters are blanks (the C runtime's white space that is no operator:
// blank, tab, vertical tab, form feed, carriage return).
struct CharTable {
  // Signed, because -1 marks "no operator"; the callers test for >= 0, so a token kind of 0 would
  // still count as an operator. The kinds stored here have to fit into a signed char.
  signed char operatorKind[256];
  bool blank[256];
};

// Built at compile time. The table is indexed through unsigned char here and in the lookups, since
// a plain char may be signed and a character above 127 would then give a negative index.
constexpr CharTable MakeCharTable() {
  CharTable table{};
  for (int i = 0; i < 256; ++i) {
    table.operatorKind[i] = -1;
    table.blank[i] = false;
  }
  table.operatorKind[static_cast<unsigned char>('+')] = ZRFormulaToken::KindPlus;
  table.operatorKind[static_cast<unsigned char>('-')] = ZRFormulaToken::KindMinus;
  table.operatorKind[static_cast<unsigned char>('*')] = ZRFormulaToken::KindMultiply;
  table.operatorKind[static_cast<unsigned char>('/')] = ZRFormulaToken::KindDivide;
  table.operatorKind[static_cast<unsigned char>('%')] = ZRFormulaToken::KindPercent;
  table.operatorKind[static_cast<unsigned char>('^')] = ZRFormulaToken::KindPower;
  table.operatorKind[static_cast<unsigned char>('\\')] = ZRFormulaToken::KindRoot;
  table.operatorKind[static_cast<unsigned char>('(')] = ZRFormulaToken::KindOpen;
  table.operatorKind[static_cast<unsigned char>(')')] = ZRFormulaToken::KindClose;
  table.operatorKind[static_cast<unsigned char>('\n')] = ZRFormulaToken::KindLineBreak;
  for (char c : {' ', '\t', '\v', '\f', '\r'}) table.blank[static_cast<unsigned char>(c)] = true;
  return table;
}

constexpr CharTable kChars = MakeCharTable();

inline int OperatorOf(char c) { return kChars.operatorKind[static_cast<unsigned char>(c)]; }
inline bool BlankChar(char c) { return kChars.blank[static_cast<unsigned char>(c)]; }
// "#", "&" and ">" are not delimiters. A comment right behind a number, as in "12#x#", therefore
// makes the number unreadable, while "12 #x#" scans well.
inline bool DelimiterChar(char c) { return BlankChar(c) || OperatorOf(c) >= 0; }

}  // namespace

int ZRFormulaScanner::OperatorKind(char c) { return OperatorOf(c); }

bool ZRFormulaScanner::IsBlank(char c) { return BlankChar(c); }

bool ZRFormulaScanner::IsDelimiter(char c) { return DelimiterChar(c); }

// Keeps its own copy, so the caller's text may go away afterwards; SetTextView only borrows the
// text.
void ZRFormulaScanner::SetText(const ZRString& text) {
  m_text = text;
  SetTextView(m_text);
}

// A plain member copy would leave the view pointing into the other scanner's m_text. When the
// other one views its own text, the view is rebuilt over the copy; a borrowed text stays borrowed
// by both.
ZRFormulaScanner& ZRFormulaScanner::operator=(const ZRFormulaScanner& other) {
  if (this == &other) return *this;
  const bool ownsText = other.m_view.data() == other.m_text.data();
  m_text = other.m_text;
  m_view = ownsText ? std::string_view(m_text) : other.m_view;
  m_position = other.m_position;
  m_length = other.m_length;
  m_line = other.m_line;
  m_decimal = other.m_decimal;
  m_grouping = other.m_grouping;
  return *this;
}

void ZRFormulaScanner::SetTextView(std::string_view text) {
  m_view = text;
  m_position = 0;
  m_length = static_cast<int>(m_view.size());
  m_line = 0;
  m_decimal = theLocale.GetNumComma();
  m_grouping = theLocale.GetNumPeriod();
}

ZRString ZRFormulaScanner::GetTokenText(const ZRFormulaToken& token) const {
  const int position = token.GetPosition();
  const int length = token.GetLength();
  // Compares the length with what is left instead of adding position and length, which could
  // overflow an int. A token that reaches beyond the current text, such as one from a longer
  // earlier text, gives an empty string.
  if (position < 0 || length < 0 || position > m_length || length > m_length - position) {
    return ZRString();
  }
  return ZRString(m_view.substr(static_cast<size_t>(position), static_cast<size_t>(length)));
}

// Loops because blanks and comments may alternate. A line break outside a comment stops the loop,
// as it is a token of its own; inside a comment it is skipped with the rest and does not end the
// formula line.
void ZRFormulaScanner::SkipBlanksAndComments() {
  while (m_position < m_length) {
    const char c = m_view[static_cast<size_t>(m_position)];
    if (BlankChar(c)) {
      ++m_position;
    } else if (c == '#') {
      // A comment runs to the next "#" or to the end of the text.
      const size_t close = m_view.find('#', static_cast<size_t>(m_position) + 1);
      m_position = close == std::string_view::npos ? m_length : static_cast<int>(close) + 1;
    } else {
      break;
    }
  }
}

bool ZRFormulaScanner::AtDelimiterOrEnd(int position) const {
  return position >= m_length || DelimiterChar(m_view[static_cast<size_t>(position)]);
}

bool ZRFormulaScanner::ScanOperator(ZRFormulaToken& token) {
  const int kind = OperatorOf(m_view[static_cast<size_t>(m_position)]);
  if (kind < 0) return false;
  // The token is set up before m_line goes up, so a line break carries the number of the line it
  // closes.
  token.Init(kind, m_position, 1, m_line);
  ++m_position;
  if (kind == ZRFormulaToken::KindLineBreak) ++m_line;
  return true;
}

// With "," as decimal and "." as grouping character, "1.234,50" is one token of length 8. Grouping
// characters are accepted anywhere in the run, without a check of the group sizes. The run must
// end at a delimiter: "12m" and "1,2,3" are refused, and m_position then stays where it was.
bool ZRFormulaScanner::ScanNumber(ZRFormulaToken& token) {
  int end = m_position;
  bool decimalSeen = false;
  while (end < m_length) {
    const char c = m_view[static_cast<size_t>(end)];
    if (c >= '0' && c <= '9') {
      ++end;
    } else if (c == m_decimal) {
      if (decimalSeen) break;  // a second decimal character ends the run
      decimalSeen = true;
      ++end;
    } else if (c == m_grouping) {
      ++end;
    } else {
      break;
    }
  }
  if (end == m_position || !AtDelimiterOrEnd(end)) return false;
  token.Init(ZRFormulaToken::KindNumber, m_position, end - m_position, m_line);
  m_position = end;
  return true;
}

// Accepts "&name&", where the name starts with a letter or "_". What follows the closing ampersand
// is not checked: "&a&&b&" gives two variable tokens, which the parser refuses as two operands in
// a row.
bool ZRFormulaScanner::ScanVariable(ZRFormulaToken& token) {
  if (m_view[static_cast<size_t>(m_position)] != '&') return false;
  int end = m_position + 1;
  if (end >= m_length) return false;
  char c = m_view[static_cast<size_t>(end)];
  if (!theLocale.IsAlpha(c) && c != '_') return false;
  ++end;
  while (end < m_length) {
    c = m_view[static_cast<size_t>(end)];
    if (!theLocale.IsAlnum(c) && c != '_') break;
    ++end;
  }
  if (end >= m_length || m_view[static_cast<size_t>(end)] != '&') return false;
  ++end;  // the closing ampersand belongs to the token
  token.Init(ZRFormulaToken::KindVariable, m_position, end - m_position, m_line);
  m_position = end;
  return true;
}

// The name runs up to the next blank, operator or line break and may hold other characters. ">a-1"
// therefore reads as the reference "a", a minus and the number 1. The token's position is that of
// the name, one behind the ">".
bool ZRFormulaScanner::ScanReference(ZRFormulaToken& token) {
  if (m_view[static_cast<size_t>(m_position)] != '>') return false;
  const int first = m_position + 1;  // the ">" is not part of the name
  int end = first;
  while (!AtDelimiterOrEnd(end)) ++end;
  token.Init(ZRFormulaToken::KindReference, first, end - first, m_line);
  m_position = end;
  return true;
}

// A word such as "m2" must end at a delimiter, otherwise the text is an error. The parser drops
// words, so they never reach the postfix list.
bool ZRFormulaScanner::ScanWord(ZRFormulaToken& token) {
  char c = m_view[static_cast<size_t>(m_position)];
  if (!theLocale.IsAlpha(c) && c != '_') return false;
  int end = m_position + 1;
  while (end < m_length) {
    c = m_view[static_cast<size_t>(end)];
    if (!theLocale.IsAlnum(c) && c != '_') break;
    ++end;
  }
  if (!AtDelimiterOrEnd(end)) return false;
  token.Init(ZRFormulaToken::KindWord, m_position, end - m_position, m_line);
  m_position = end;
  return true;
}

bool ZRFormulaScanner::NextToken(ZRFormulaToken& token) {
  // The parser passes the same token object again and again; without the reset, an operator could
  // carry the symbol left in it from an earlier use.
  token.Symbol().Reset();
  SkipBlanksAndComments();
  if (m_position >= m_length) {
    // The position stays at the end of the text, so further calls keep answering the end token.
    token.Init(ZRFormulaToken::KindEnd, m_length, 0, m_line);
    return true;
  }
  // The alternatives may be tried one after the other because each moves m_position only when it
  // succeeds.
  if (ScanOperator(token) || ScanNumber(token) || ScanVariable(token) || ScanReference(token) ||
      ScanWord(token)) {
    return true;
  }
  // The error token covers the rest of the text, and the scanner jumps to the end, so a further
  // call answers the end token instead of the same fault.
  token.Init(ZRFormulaToken::KindError, m_position, m_length - m_position, m_line);
  m_position = m_length;
  return false;
}

// ---------------------------------------------------------------------------
// ZRFormulaParser

namespace {

// Counts the nesting of factors for the parser and gives the level back on
// every way out.
class NestingGuard {
 public:
  // Counts up before the caller compares with the limit; the destructor counts down on the early
  // returns as well.
  explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
  ~NestingGuard() { --m_depth; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& m_depth;
};

}  // namespace

// Keeps the first fault, the one closest to its cause, while the calling levels unwind. The answer
// is false in both cases, so callers can return it directly.
bool ZRFormulaParser::Fail(int code, const ZRFormulaToken& at) {
  if (m_errorCode == 0) {
    m_errorCode = code;
    m_errorToken = at;
  }
  return false;
}

// Reads on until a token that matters to the grammar is in m_current. Since bare words are
// dropped, "3 m * 2 m" is parsed as "3 * 2".
bool ZRFormulaParser::NextToken() {
  for (;;) {
    if (!m_scanner.NextToken(m_current)) return Fail(FormulaSyntax, m_current);
    const int kind = m_current.GetKind();
    if (kind == ZRFormulaToken::KindWord) continue;  // units and other bare words
    if (kind == ZRFormulaToken::KindLineBreak && m_skipLineBreaks) continue;
    return true;
  }
}

// Used where a formula line cannot end yet, as after a binary operator: "1 +" with "2" on the next
// line is one formula line with the value 3. The flag goes back to the default on failure too; as
// Parse begins with this call, it also sets the flag for the new run.
bool ZRFormulaParser::NextTokenSkippingLineBreaks() {
  m_skipLineBreaks = true;
  const bool ok = NextToken();
  m_skipLineBreaks = m_skipDefault;
  return ok;
}

// Appends a copy to the postfix list and gives operands their symbol. The name has to be copied
// out here, because the scanner lets go of the text when Parse returns.
void ZRFormulaParser::Emit(const ZRFormulaToken& token) {
  m_tokens.push_back(token);
  ZRFormulaToken& out = m_tokens.back();
  ZRFormulaSymbol& symbol = out.Symbol();
  switch (token.GetKind()) {
    case ZRFormulaToken::KindNumber: {
      symbol.SetType(ZRFormulaSymbol::TypeNumber);
      symbol.SetName(m_scanner.GetTokenText(token));
      // A literal too long for a double gets no value here; evaluation reads it
      // again and reports the fault there.
      try {
        ZRNumber value;
        value.FromText(symbol.GetName(), ZRNumber::TextNumber);
        symbol.SetValue(value);
      } catch (...) {
        symbol.SetValue(ZRNumber());
      }
      break;
    }
    case ZRFormulaToken::KindVariable:
      symbol.SetType(ZRFormulaSymbol::TypeVariable);
      symbol.SetName(m_scanner.GetTokenText(token));
      break;
    case ZRFormulaToken::KindReference:
      symbol.SetType(ZRFormulaSymbol::TypeReference);
      symbol.SetName(m_scanner.GetTokenText(token));
      break;
    default:
      break;
  }
}

// Operators need no symbol; their place in the text is kept so that a fault during evaluation can
// be located.
void ZRFormulaParser::EmitOperator(int kind, const OperatorPlace& at) {
  m_tokens.emplace_back().Init(kind, at.position, at.length, at.line);
}

bool ZRFormulaParser::Parse(const ZRString& text, bool skipLineBreaks) {
  m_tokens.clear();
  m_readIndex = 0;
  m_errorCode = 0;
  m_errorToken = ZRFormulaToken();
  m_depth = 0;
  m_skipDefault = skipLineBreaks;
  // The scanner reads the caller's text in place, and lets go of it on every
  // way out.
  m_scanner.SetTextView(text);
  struct ReleaseText {
    ZRFormulaScanner& scanner;
    ~ReleaseText() { scanner.SetTextView(std::string_view()); }
  } release{m_scanner};
  // A token rarely takes fewer than two characters; spares regrowing the list.
  m_tokens.reserve(std::min<size_t>(text.size() / 2 + 2, 64));

  // A formula may begin with empty lines.
  if (!NextTokenSkippingLineBreaks()) return false;
  if (m_current.GetKind() == ZRFormulaToken::KindEnd) {
    // Only blanks and comments: one end token and no error.
    Emit(m_current);
    return true;
  }
  return ParseLines();
}

// Several line breaks in a row leave a single line break token, since the call after Emit skips
// the others. No end token is added after real content, so the last line is recognised by the list
// running out.
bool ZRFormulaParser::ParseLines() {
  for (;;) {
    if (!ParseSum()) return false;
    const int kind = m_current.GetKind();
    if (kind == ZRFormulaToken::KindEnd) return true;
    if (kind != ZRFormulaToken::KindLineBreak) {
      // Two operands without an operator, a ")" too many, ...
      return Fail(FormulaSyntax, m_current);
    }
    Emit(m_current);
    if (!NextTokenSkippingLineBreaks()) return false;
    if (m_current.GetKind() == ZRFormulaToken::KindEnd) return true;  // trailing line breaks
  }
}

// The operator is emitted after its right operand, and the loop makes it left-associative:
// "10-4-3" becomes 10 4 - 3 - and gives 3, not 9.
bool ZRFormulaParser::ParseSum() {
  if (!ParseTerm()) return false;
  for (;;) {
    const int kind = m_current.GetKind();
    if (kind != ZRFormulaToken::KindPlus && kind != ZRFormulaToken::KindMinus) return true;
    // The place is saved before reading on, because m_current is overwritten by the tokens of the
    // right operand.
    const OperatorPlace op = CurrentPlace();
    if (!NextTokenSkippingLineBreaks() || !ParseTerm()) return false;
    EmitOperator(kind, op);
  }
}

// In "200*10%" the percent sign follows the finished product: 200 10 * % gives 20. In "50+10%" the
// term is only the 10, so the result is 50.1.
bool ZRFormulaParser::ParseTerm() {
  if (!ParsePower()) return false;
  for (;;) {
    const int kind = m_current.GetKind();
    if (kind == ZRFormulaToken::KindMultiply || kind == ZRFormulaToken::KindDivide) {
      const OperatorPlace op = CurrentPlace();
      if (!NextTokenSkippingLineBreaks() || !ParsePower()) return false;
      EmitOperator(kind, op);
    } else if (kind == ZRFormulaToken::KindPercent) {
      // Postfix: applies to everything the term holds so far.
      EmitOperator(kind, CurrentPlace());
      // Line breaks are not skipped here, unlike after "*" and "/": a percent sign completes its
      // operand and may be the last token of a line.
      if (!NextToken()) return false;
    } else {
      return true;
    }
  }
}

// Powers and roots share one level and group from the left, so "2^3^2" is 8^2 = 64, not 2^9.
bool ZRFormulaParser::ParsePower() {
  if (!ParseFactor()) return false;
  for (;;) {
    const int kind = m_current.GetKind();
    if (kind != ZRFormulaToken::KindPower && kind != ZRFormulaToken::KindRoot) return true;
    const OperatorPlace op = CurrentPlace();
    if (!NextTokenSkippingLineBreaks() || !ParseFactor()) return false;
    EmitOperator(kind, op);
  }
}

bool ZRFormulaParser::ParseFactor() {
  // Parentheses and signs both come back into this method, so the depth limit bounds the recursion
  // for long runs of "(" as well as of "-"; without it, such a text could exhaust the call stack.
  NestingGuard guard(m_depth);
  if (m_depth > kMaxNesting) return Fail(FormulaSyntax, m_current);

  switch (m_current.GetKind()) {
    case ZRFormulaToken::KindNumber:
    case ZRFormulaToken::KindVariable:
    case ZRFormulaToken::KindReference:
      Emit(m_current);
      return NextToken();
    case ZRFormulaToken::KindPlus:
    case ZRFormulaToken::KindMinus: {
      const OperatorPlace sign = CurrentPlace();
      // The sign applies to the next factor alone and so binds tighter than a power: "-2^2" is
      // (-2)^2 = 4. As a sign is read as a factor, "2^-1" works without parentheses.
      if (!NextToken() || !ParseFactor()) return false;
      EmitOperator(sign.kind == ZRFormulaToken::KindPlus ? ZRFormulaToken::KindSignPlus
                                                          : ZRFormulaToken::KindSignMinus,
                   sign);
      return true;
    }
    case ZRFormulaToken::KindOpen: {
      // With line breaks not skipped by default, one directly after "(" is a syntax error, and one
      // before the ")" is reported as an open parenthesis, unless it follows a binary operator.
      if (!NextToken() || !ParseSum()) return false;
      if (m_current.GetKind() != ZRFormulaToken::KindClose) {
        return Fail(FormulaOpenParen, m_current);
      }
      return NextToken();
    }
    default:
      return Fail(FormulaSyntax, m_current);
  }
}

bool ZRFormulaParser::First(ZRFormulaToken& token) {
  m_readIndex = 0;
  return Next(token);
}

bool ZRFormulaParser::Next(ZRFormulaToken& token) {
  if (m_readIndex >= m_tokens.size()) return false;
  token = m_tokens[m_readIndex++];
  return true;
}

// ---------------------------------------------------------------------------
// ZRFormulaInterpreter

ZRNumber ZRFormulaInterpreter::Pop() {
  // An empty stack answers 0 instead of failing, so the remaining operators of a line can still
  // run after one of them left no result.
  if (m_stack.empty()) return ZRNumber(0);
  const ZRNumber value = m_stack.back();
  m_stack.pop_back();
  return value;
}

void ZRFormulaInterpreter::SetError(int code, const ZRFormulaToken& token) {
  m_errorCode = code;
  m_errorToken = token;
}

namespace {
// A few symbols are found fastest by a plain walk; beyond this many the key
// index takes over, so a long take-off stays linear in its length.
constexpr size_t kLinearSymbols = 16;
}  // namespace

// Answers the index in m_symbols or -1. The index map is empty up to kLinearSymbols entries, so
// the size test decides which of the two searches is valid; AddSymbol switches at the same count.
long ZRFormulaInterpreter::FindSymbol(const ZRFormulaSymbol& symbol) const {
  if (m_symbols.size() <= kLinearSymbols) {
    for (size_t i = 0; i < m_symbols.size(); ++i) {
      const ZRFormulaSymbol& entry = m_symbols[i];
      if (entry.GetType() == symbol.GetType() && entry.GetName() == symbol.GetName()) {
        return static_cast<long>(i);
      }
    }
    return -1;
  }
  const auto found = m_symbolIndex.find(symbol.GetKey());
  return found == m_symbolIndex.end() ? -1 : static_cast<long>(found->second);
}

size_t ZRFormulaInterpreter::AddSymbol(const ZRFormulaSymbol& symbol) {
  m_symbols.push_back(symbol);
  const size_t count = m_symbols.size();
  // The 17th symbol brings all entries so far into the map at once; later ones are added singly.
  // Changing one of these conditions alone would leave symbols that FindSymbol cannot find.
  if (count == kLinearSymbols + 1) {
    for (size_t i = 0; i < count; ++i) m_symbolIndex.emplace(m_symbols[i].GetKey(), i);
  } else if (count > kLinearSymbols + 1) {
    m_symbolIndex.emplace(symbol.GetKey(), count - 1);
  }
  return count - 1;
}

bool ZRFormulaInterpreter::ResolveValue(ZRFormulaSymbol& symbol) {
  if (symbol.GetType() == ZRFormulaSymbol::TypeNumber) {
    ZRNumber value;
    value.FromText(symbol.GetName(), ZRNumber::TextNumber);  // may raise: caught by the caller
    symbol.SetValue(value);
    return true;
  }
  // Without a resolver, variables and references stay unresolved with an empty value; literals are
  // handled above and need none.
  if (m_resolver == nullptr) {
    symbol.SetValue(ZRNumber());
    return false;
  }
  ZRString message;
  bool resolved = false;
  try {
    resolved = m_resolver(symbol, m_context, message);
  } catch (...) {
    // An exception from the resolver counts as "not resolved" and does not leave the evaluation.
    symbol.SetValue(ZRNumber());
    resolved = false;
  }
  // A later message replaces an earlier one, and an empty one leaves it alone. The message is
  // taken over for resolved symbols as well.
  if (!message.empty()) m_message = message;
  return resolved;
}

// Looks a symbol up once per run and shares its value among all its uses, so a variable used three
// times is asked for once if it resolves. Literals with a value bypass the table.
bool ZRFormulaInterpreter::ResolveSymbol(const ZRFormulaToken& token, ZRNumber& value) {
  const ZRFormulaSymbol& own = token.Symbol();
  if (own.GetType() == ZRFormulaSymbol::TypeNumber && own.HasValue()) {
    value = own.Value();  // a literal read by the parser
    return true;
  }
  const long found = FindSymbol(own);
  const size_t index = found >= 0 ? static_cast<size_t>(found) : AddSymbol(own);
  if (!m_symbols[index].HasValue()) {
    // A symbol that got its value is written back; one without is asked for
    // again at its next use.
    ZRFormulaSymbol symbol = m_symbols[index];
    // The resolver works on a copy; its answer decides whether the copy is stored, while the
    // result of this method depends on whether the copy holds a value.
    if (ResolveValue(symbol)) m_symbols[index] = symbol;
    value = symbol.Value();
    return symbol.HasValue();
  }
  value = m_symbols[index].Value();
  return true;
}

// Expects postfix order: operands are pushed, operators replace their operands by the result. Line
// breaks are handled by RunTokens and do not come here.
void ZRFormulaInterpreter::ExecuteToken(const ZRFormulaToken& token) {
  switch (token.GetKind()) {
    case ZRFormulaToken::KindEnd:
    case ZRFormulaToken::KindSignPlus:
      return;
    case ZRFormulaToken::KindNumber:
    case ZRFormulaToken::KindVariable:
    case ZRFormulaToken::KindReference: {
      ZRNumber value;
      if (!ResolveSymbol(token, value)) SetError(FormulaUnresolved, token);
      // The value is pushed even when unresolved, so that the operators that follow find the
      // expected number of operands.
      Push(value);
      return;
    }
    case ZRFormulaToken::KindSignMinus:
      Push(ZRNumber::MultiplyInto(Pop(), ZRNumber(-1)));
      return;
    case ZRFormulaToken::KindPercent:
      Push(Pop() / ZRNumber(100));
      return;
    default:
      break;
  }

  // The right operand was pushed last and comes off first; swapping these two lines would turn
  // "5-3" into 3-5.
  const ZRNumber b = Pop();
  const ZRNumber a = Pop();
  switch (token.GetKind()) {
    case ZRFormulaToken::KindPlus:
      Push(SumIgnoringEmpty(a, b));
      return;
    case ZRFormulaToken::KindMinus:
      Push(a - b);
      return;
    case ZRFormulaToken::KindMultiply:
      Push(ZRNumber::MultiplyInto(a, b));
      return;
    case ZRFormulaToken::KindDivide:
      if (b == ZRNumber(0)) {
        SetError(FormulaDivideByZero, token);
        return;
      }
      Push(a / b);
      return;
    case ZRFormulaToken::KindPower:
      Push(a ^ b);
      return;
    case ZRFormulaToken::KindRoot:
      // The exponent is 1/b, so a root degree of 0 has to be caught first. "9\2" is 9^(1/2) = 3.
      if (b == ZRNumber(0)) {
        SetError(FormulaDivideByZero, token);
        return;
      }
      Push(a ^ (ZRNumber(1) / b));
      return;
    default:
      SetError(FormulaUnknownToken, token);
      return;
  }
}

// Appends to values and lines in step, so both lists keep matching indexes. After a fault the
// remaining tokens are still executed, but no further value is added.
bool ZRFormulaInterpreter::RunTokens(const std::vector<ZRFormulaToken>& tokens,
                                     std::vector<ZRNumber>& values, std::vector<int>& lines) {
  int executed = 0;     // tokens executed since the last line break
  int firstLine = -1;   // line of the first of them
  const ZRFormulaToken* last = nullptr;
  for (const ZRFormulaToken& token : tokens) {
    last = &token;
    if (token.GetKind() == ZRFormulaToken::KindLineBreak) {
      // The break counts itself, so executed >= 2 below means that something else ran on this
      // line.
      ++executed;
      if (m_errorCode == 0) {
        const bool wasEmpty = m_stack.empty();
        const ZRNumber value = Pop();
        if (wasEmpty && executed >= 2) {
          SetError(FormulaNoValue, token);
        } else {
          values.push_back(value);
          lines.push_back(firstLine);
        }
      }
      // Operands left over from one line must not become operands of the next.
      m_stack.clear();
      executed = 0;
      firstLine = -1;
      continue;
    }
    if (executed == 0) firstLine = token.GetLine();
    ++executed;
    try {
      ExecuteToken(token);
    } catch (...) {
      // Overflow, underflow and domain faults of the arithmetic.
      SetError(FormulaNoValue, token);
    }
  }
  // The count has to exceed 1 because a text of blanks and comments yields a lone end token:
  // executed is 1, the stack is empty, and Pop supplies the value 0. After a trailing line break
  // executed is 0 and nothing is added.
  if (m_stack.empty() && executed > 1) {
    SetError(FormulaNoValue, *last);
  } else if (executed > 0 && m_errorCode == 0) {
    // A line that failed leaves no value: the values are those of the lines
    // computed before the first fault.
    values.push_back(Pop());
    lines.push_back(firstLine);
  }
  return m_errorCode == 0;
}

// Starts from a clean state, so symbol values do not carry over between runs. The caller must
// empty values and lines beforehand. An unparsed formula is parsed here into a local parser, and a
// syntax fault found there becomes the error of the run.
bool ZRFormulaInterpreter::Run(const ZRFormula& formula, std::vector<ZRNumber>& values,
                               std::vector<int>& lines, ZRFormulaResolver resolver, void* context,
                               ZRString* message) {
  m_stack.clear();
  m_symbols.clear();
  m_symbolIndex.clear();
  m_resolver = resolver;
  m_context = context;
  m_errorCode = 0;
  m_errorToken = ZRFormulaToken();
  m_message.clear();
  m_stack.reserve(8);
  m_symbols.reserve(4);

  bool ok = false;
  if (formula.IsParsed()) {
    ok = RunTokens(formula.GetTokens(), values, lines);
  } else {
    ZRFormulaParser parser;
    if (!parser.Parse(formula.GetText(), false)) {
      m_errorCode = parser.GetErrorCode();
      m_errorToken = parser.GetErrorToken();
    } else {
      ok = RunTokens(parser.GetTokens(), values, lines);
    }
  }
  // Written only when there is a message; otherwise the caller's string stays as it was.
  if (message != nullptr && !m_message.empty()) *message = m_message;
  return ok;
}

// ---------------------------------------------------------------------------
// ZRFormula

void ZRFormula::ResetState() {
  m_errorCode = 0;
  m_errorPosition = -1;
  m_tokens.clear();
  m_parsed = false;
}

void ZRFormula::SetText(const ZRString& text) {
  // The tokens belong to the old text. If m_parsed stayed set, Run would compute the old formula.
  ResetState();
  m_text = text;
}

void ZRFormula::Clear() {
  ResetState();
  m_text.clear();
}

// Takes over the text but not the tokens, so the copy starts unparsed. Resolver and context move
// as a pair, and only when this formula has no resolver; an existing one is kept.
void ZRFormula::Copy(const ZRFormula& other) {
  if (this == &other) return;
  Clear();
  m_text = other.m_text;
  if (m_resolver == nullptr) {
    m_resolver = other.m_resolver;
    m_context = other.m_context;
  }
}

// Replaces the old tokens in any case; after a failure there are none, and the error code and
// position tell where the text was refused.
bool ZRFormula::Parse() {
  m_tokens.clear();
  m_parsed = false;
  ZRFormulaParser parser;
  if (parser.Parse(m_text, false)) {
    m_tokens = parser.TakeTokens();
    m_parsed = true;
    return true;
  }
  m_errorCode = parser.GetErrorCode();
  m_errorPosition = parser.GetErrorToken().GetPosition();
  return false;
}

bool ZRFormula::GetToken(int index, ZRFormulaToken& token) const {
  if (index < 0 || index >= GetTokenCount()) return false;
  token = m_tokens[static_cast<size_t>(index)];
  return true;
}

bool ZRFormula::EvaluateLines(std::vector<ZRNumber>& values, std::vector<int>& lines,
                              ZRFormulaResolver resolver, void* context) {
  m_errorCode = 0;
  m_errorPosition = -1;
  m_message.clear();
  values.clear();
  lines.clear();
  // An empty text is no fault: it succeeds without a line, and Evaluate makes 0 of it.
  if (m_text.empty()) return true;

  try {
    // The answer is not needed here: if parsing fails, the formula stays unparsed, and Run parses
    // the text again and reports the fault.
    Parse();
    ZRFormulaInterpreter interpreter;
    // Resolver and context fall back separately: a call that passes a resolver but a null context
    // gets the stored context.
    const bool ok = interpreter.Run(*this, values, lines, resolver ? resolver : m_resolver,
                                    context ? context : m_context, &m_message);
    if (!ok) {
      m_errorCode = interpreter.GetErrorCode();
      m_errorPosition = interpreter.GetErrorToken().GetPosition();
    }
    return ok;
  } catch (...) {
    // Out of memory or another fault outside the arithmetic: still no throw.
    m_errorCode = FormulaNoValue;
    m_errorPosition = -1;
    return false;
  }
}

bool ZRFormula::EvaluateValues(std::vector<ZRNumber>& values, ZRFormulaResolver resolver,
                               void* context) {
  std::vector<int> lines;
  return EvaluateLines(values, lines, resolver, context);
}

// The lines "1" and "2" give 3. If "5" is followed by a line "1/0", the result is 5 and the answer
// false, so callers have to check the answer before they rely on the sum.
bool ZRFormula::Evaluate(ZRNumber& result, ZRFormulaResolver resolver, void* context) {
  std::vector<ZRNumber> values;
  std::vector<int> lines;
  values.reserve(4);
  lines.reserve(4);
  const bool ok = EvaluateLines(values, lines, resolver, context);
  // A failed evaluation still answers the sum of the lines computed before
  // the faulty one; with no such line the result is empty, never a made-up 0.
  if (!ok && values.empty()) {
    result.SetEmpty();
    return false;
  }
  ZRNumber sum(0);
  try {
    for (const ZRNumber& value : values) sum += value;
  } catch (...) {
    // The lines add up to more than a double holds.
    if (ok) {
      // Set only when the lines themselves were computed without a fault; otherwise the code and
      // position of the faulty line are kept.
      m_errorCode = FormulaNoValue;
      m_errorPosition = -1;
    }
    result.SetEmpty();
    return false;
  }
  result = sum;
  return ok;
}
