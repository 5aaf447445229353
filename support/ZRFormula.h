#pragma once
// The formula language of quantities, factors and prices.
//
// A user may type a small calculation instead of a number: one or more lines,
// each an arithmetic expression over numbers ("1.234,5" with the locale's
// separators), variables between ampersands (&Laenge&) and references after a
// ">" (>12), with comments between hash signs and bare words (units such as
// "Stk") ignored. The value of a formula is the sum of the values of its lines,
// so a quantity take-off can be typed line by line.
//
// Operators, strongest first: the signs + and - before a factor (-2^2 is
// (-2)^2); "^" (power) and "\" (root: a\b is the b-th root of a); "*", "/" and
// the postfix "%" (which divides everything the term holds so far by 100, so
// 200*5% is 10 and 100+5% is 100.05); "+" and "-". All infix operators are
// left-associative: 2^3^2 is (2^3)^2 and 64\3\2 is (64\3)\2.
//
// The formula does not know variables or references: a resolver function of the
// model gets each symbol with a context pointer (usually the item whose field
// holds the formula) and stores its value. ZRFormulaSymbolResolver offers the
// same as an interface with virtual operations for callers that prefer one.
//
// Evaluation never throws: it answers false and leaves an error code (below)
// with the position of the token concerned.
//
// Pieces: ZRFormulaScanner (characters to tokens), ZRFormulaParser (tokens to
// a postfix token list), ZRFormulaInterpreter (postfix list to values) and
// ZRFormula (the text with its resolver and last error).

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/ZRNumber.h"
#include "support/ZRString.h"

// A number literal, variable or reference of a formula, with its value once
// known.
class ZRFormulaSymbol {
 public:
  enum Type : int { TypeNone = 0, TypeNumber = 1, TypeVariable = 2, TypeReference = 3 };

  ZRFormulaSymbol() = default;
  explicit ZRFormulaSymbol(const ZRString& name) : m_name(name) {}
  ZRFormulaSymbol(const ZRFormulaSymbol&) = default;
  ZRFormulaSymbol& operator=(const ZRFormulaSymbol&) = default;
  ZRFormulaSymbol(ZRFormulaSymbol&&) noexcept = default;
  ZRFormulaSymbol& operator=(ZRFormulaSymbol&&) noexcept = default;
  virtual ~ZRFormulaSymbol() = default;

  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  // The characters of the token: a variable includes its ampersands, a
  // reference does not include its ">".
  const ZRString& GetName() const { return m_name; }
  void SetName(const ZRString& name) { m_name = name; }
  void SetName(ZRString&& name) { m_name = std::move(name); }

  // Stores the number; the symbol has a value when the number is not empty.
  void SetValue(const ZRNumber& value) {
    m_value = value;
    m_hasValue = !value.IsEmpty();
  }
  // Copies the value out and answers whether the symbol has one.
  bool GetValue(ZRNumber& value) const {
    value = m_value;
    return m_hasValue;
  }
  const ZRNumber& Value() const { return m_value; }
  bool HasValue() const { return m_hasValue; }

  // The type in decimal followed by the name ("2&Laenge&").
  ZRString GetKey() const;

  void Reset();

  // Type, value (empty equals empty), has-value flag and name (case-sensitive).
  bool operator==(const ZRFormulaSymbol& other) const;
  bool operator!=(const ZRFormulaSymbol& other) const { return !(*this == other); }

 private:
  int m_type = TypeNone;
  ZRString m_name;
  ZRNumber m_value{0};
  bool m_hasValue = false;
};

// One token of a formula text.
class ZRFormulaToken {
 public:
  enum Kind : int {
    KindError = -2,     // no token fits here; covers the rest of the text
    KindEnd = 0,        // end of the text
    KindLineBreak = 1,  // the character 10: ends a line
    KindNumber = 2,
    KindVariable = 3,
    KindReference = 4,
    KindWord = 5,       // a bare word; the parser ignores it
    KindSignPlus = 6,   // made by the parser for a "+" before a factor
    KindSignMinus = 7,  // made by the parser for a "-" before a factor
    KindPlus = 8,
    KindMinus = 9,
    KindMultiply = 10,
    KindDivide = 11,
    KindPercent = 12,
    KindPower = 13,
    KindRoot = 14,
    KindOpen = 16,
    KindClose = 17
  };

  ZRFormulaToken() = default;
  ZRFormulaToken(const ZRFormulaToken&) = default;
  ZRFormulaToken& operator=(const ZRFormulaToken&) = default;
  ZRFormulaToken(ZRFormulaToken&&) noexcept = default;
  ZRFormulaToken& operator=(ZRFormulaToken&&) noexcept = default;
  virtual ~ZRFormulaToken() = default;

  void Init(int kind, int position, int length, int line) {
    m_kind = kind;
    m_position = position;
    m_length = length;
    m_line = line;
  }
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  // Index of the token's first character in the text.
  int GetPosition() const { return m_position; }
  int GetLength() const { return m_length; }
  // Line of the text, counted from 0 by the scanner.
  int GetLine() const { return m_line; }

  void SetSymbol(const ZRFormulaSymbol& symbol) { m_symbol = symbol; }
  void GetSymbol(ZRFormulaSymbol& symbol) const { symbol = m_symbol; }
  const ZRFormulaSymbol& Symbol() const { return m_symbol; }
  ZRFormulaSymbol& Symbol() { return m_symbol; }

 private:
  int m_kind = -1;
  int m_position = -1;
  int m_length = -1;
  int m_line = -1;
  ZRFormulaSymbol m_symbol;
};

// The resolver function of the model (the form of every EvalFormulaSymbol): it
// reads the symbol's type and name and, when it knows the symbol, stores its
// value with ZRFormulaSymbol::SetValue. It may put a message into the third
// argument (empty on entry).
using ZRFormulaResolver = bool (*)(ZRFormulaSymbol& symbol, void* context, ZRString& message);

// The same as an interface: pass ZRFormulaSymbolResolver::Resolve as the
// resolver function and the object as the context. The default knows nothing.
class ZRFormulaSymbolResolver {
 public:
  virtual ~ZRFormulaSymbolResolver() = default;
  virtual bool ResolveVariable(ZRFormulaSymbol& /*symbol*/, ZRString& /*message*/) { return false; }
  virtual bool ResolveReference(ZRFormulaSymbol& /*symbol*/, ZRString& /*message*/) { return false; }

  // Resolver function over a context that points to a ZRFormulaSymbolResolver.
  static bool Resolve(ZRFormulaSymbol& symbol, void* context, ZRString& message);
};

// Error codes of parsing and evaluation.
enum ZRFormulaError : int {
  FormulaOk = 0,
  FormulaSyntax = 1,          // no token fits, a misplaced token, a missing operand,
                              // tokens left over, nesting too deep
  FormulaOpenParen = 2,       // a "(" without its ")"
  FormulaDivideByZero = 3,    // "/" or "\" with a divisor of 0
  FormulaUnresolved = 4,      // a variable or reference without a value
  FormulaUnknownToken = 5,    // a token kind the interpreter does not know
  FormulaNoValue = 6          // a line that leaves no value, or an arithmetic fault
};

// Characters to tokens.
class ZRFormulaScanner {
 public:
  ZRFormulaScanner() = default;
  explicit ZRFormulaScanner(const ZRString& text) { SetText(text); }
  // A copy scans its own copy of an owned text.
  ZRFormulaScanner(const ZRFormulaScanner& other) { *this = other; }
  ZRFormulaScanner& operator=(const ZRFormulaScanner& other);
  virtual ~ZRFormulaScanner() = default;

  // Sets the text and starts at its beginning (line 0). Reads the locale's
  // number separators.
  void SetText(const ZRString& text);
  ZRString GetText() const { return ZRString(m_view); }

  // The next token; false (and a token of kind -2 over the rest of the text)
  // when no token fits at the current place.
  bool NextToken(ZRFormulaToken& token);

  // The substring at the token's position and length; the empty text when the
  // token does not lie inside the text.
  ZRString GetTokenText(const ZRFormulaToken& token) const;

  // Operator table lookup: the token kind of an operator character, or -1.
  static int OperatorKind(char c);
  // A blank: isspace and not an operator character (so the line break is none).
  static bool IsBlank(char c);
  // A blank or an operator character.
  static bool IsDelimiter(char c);

 private:
  void SkipBlanksAndComments();
  bool ScanOperator(ZRFormulaToken& token);
  bool ScanNumber(ZRFormulaToken& token);
  bool ScanVariable(ZRFormulaToken& token);
  bool ScanReference(ZRFormulaToken& token);
  bool ScanWord(ZRFormulaToken& token);
  bool AtDelimiterOrEnd(int position) const;
  // Scans the caller's text without copying it; the text must outlive the scan.
  void SetTextView(std::string_view text);
  friend class ZRFormulaParser;

  ZRString m_text;        // the text when the scanner owns it
  std::string_view m_view;  // the text scanned
  int m_position = 0;
  int m_length = 0;
  int m_line = 0;
  char m_decimal = ',';
  char m_grouping = '.';
};

// Tokens to a postfix token list (operands before their operator).
class ZRFormulaParser {
 public:
  // Deepest nesting of parentheses and signs that a formula may have; deeper
  // nesting is a syntax error (it would otherwise exhaust the stack).
  static constexpr int kMaxNesting = 100;

  ZRFormulaParser() = default;
  virtual ~ZRFormulaParser() = default;

  // Parses the text into the postfix list. With skipLineBreaks set, line breaks
  // are skipped everywhere (the library passes false). True without error.
  bool Parse(const ZRString& text, bool skipLineBreaks = false);

  // Hand out the postfix tokens one by one.
  bool First(ZRFormulaToken& token);
  bool Next(ZRFormulaToken& token);

  int GetErrorCode() const { return m_errorCode; }
  const ZRFormulaToken& GetErrorToken() const { return m_errorToken; }
  const std::vector<ZRFormulaToken>& GetTokens() const { return m_tokens; }
  std::vector<ZRFormulaToken> TakeTokens() { return std::move(m_tokens); }

 private:
  bool NextToken();
  bool NextTokenSkippingLineBreaks();
  bool ParseLines();
  bool ParseSum();
  bool ParseTerm();
  bool ParsePower();
  bool ParseFactor();
  // Where an operator stood, kept until its operands are written.
  struct OperatorPlace {
    int kind;
    int position;
    int length;
    int line;
  };
  OperatorPlace CurrentPlace() const {
    return {m_current.GetKind(), m_current.GetPosition(), m_current.GetLength(), m_current.GetLine()};
  }
  void Emit(const ZRFormulaToken& token);
  void EmitOperator(int kind, const OperatorPlace& at);
  bool Fail(int code, const ZRFormulaToken& at);

  ZRFormulaScanner m_scanner;
  ZRFormulaToken m_current;
  std::vector<ZRFormulaToken> m_tokens;
  size_t m_readIndex = 0;
  ZRFormulaToken m_errorToken;
  int m_errorCode = 0;
  bool m_skipLineBreaks = true;
  bool m_skipDefault = false;
  int m_depth = 0;
};

class ZRFormula;

// Postfix token list to values: one value per line.
class ZRFormulaInterpreter {
 public:
  ZRFormulaInterpreter() = default;
  virtual ~ZRFormulaInterpreter() = default;

  // Runs the formula's tokens (parsing its text first when it is not parsed)
  // with the resolver and context. Line values and the line numbers of their
  // first tokens are appended to the lists. A message that a resolver returned
  // is handed out through message when asked for. True without error.
  bool Run(const ZRFormula& formula, std::vector<ZRNumber>& values, std::vector<int>& lines,
           ZRFormulaResolver resolver, void* context, ZRString* message = nullptr);

  int GetErrorCode() const { return m_errorCode; }
  const ZRFormulaToken& GetErrorToken() const { return m_errorToken; }
  const ZRString& GetMessage() const { return m_message; }

 private:
  bool RunTokens(const std::vector<ZRFormulaToken>& tokens, std::vector<ZRNumber>& values,
                 std::vector<int>& lines);
  void ExecuteToken(const ZRFormulaToken& token);
  ZRNumber Pop();
  void Push(const ZRNumber& value) { m_stack.push_back(value); }
  void SetError(int code, const ZRFormulaToken& token);
  bool ResolveSymbol(const ZRFormulaToken& token, ZRNumber& value);
  bool ResolveValue(ZRFormulaSymbol& symbol);
  // Index of the symbol with the same type and name, or -1.
  long FindSymbol(const ZRFormulaSymbol& symbol) const;
  size_t AddSymbol(const ZRFormulaSymbol& symbol);

  std::vector<ZRNumber> m_stack;
  // Symbols resolved during this run; a variable used several times is asked
  // for once.
  std::vector<ZRFormulaSymbol> m_symbols;
  // Key index of m_symbols, built only for formulas with many symbols.
  std::unordered_map<std::string, size_t> m_symbolIndex;
  ZRFormulaResolver m_resolver = nullptr;
  void* m_context = nullptr;
  ZRFormulaToken m_errorToken;
  int m_errorCode = 0;
  ZRString m_message;
};

// A formula text with its resolver, last error and parse state.
class ZRFormula {
 public:
  ZRFormula() = default;
  explicit ZRFormula(const ZRString& text) : m_text(text) {}
  ZRFormula(const ZRFormula&) = default;
  ZRFormula& operator=(const ZRFormula&) = default;
  virtual ~ZRFormula() = default;

  // Drops the error state and the token list, then sets the text.
  void SetText(const ZRString& text);
  const ZRString& GetText() const { return m_text; }
  bool IsEmpty() const { return m_text.empty(); }
  bool IsText(const ZRString& text) const { return m_text == text; }
  // Empty text, no error, no token list.
  void Clear();
  // The texts are equal (case-sensitive); resolver and error state do not count.
  bool operator==(const ZRFormula& other) const { return m_text == other.m_text; }
  bool operator!=(const ZRFormula& other) const { return !(*this == other); }
  // Clear, then the other's text; the other's resolver and context are taken
  // only when this formula has no resolver.
  void Copy(const ZRFormula& other);

  void SetSymbolResolver(ZRFormulaResolver resolver, void* context) {
    m_resolver = resolver;
    m_context = context;
  }
  ZRFormulaResolver GetResolver() const { return m_resolver; }
  void* GetContext() const { return m_context; }

  // Builds the postfix token list; false with the error recorded on a syntax
  // error (the list then stays empty).
  bool Parse();
  bool IsParsed() const { return m_parsed; }
  int GetTokenCount() const { return static_cast<int>(m_tokens.size()); }
  bool GetToken(int index, ZRFormulaToken& token) const;
  const std::vector<ZRFormulaToken>& GetTokens() const { return m_tokens; }

  // Evaluates every line with the given resolver and context (the formula's own
  // when null). True without error; on failure the error code and position are
  // kept and the lists hold what was computed before the error.
  bool EvaluateLines(std::vector<ZRNumber>& values, std::vector<int>& lines,
                     ZRFormulaResolver resolver = nullptr, void* context = nullptr);
  bool EvaluateValues(std::vector<ZRNumber>& values, ZRFormulaResolver resolver = nullptr,
                      void* context = nullptr);
  // The sum of the line values; the empty text gives 0. On failure false and
  // the sum of the lines computed before the faulty one (empty when the first
  // line fails). Never throws.
  bool Evaluate(ZRNumber& result, ZRFormulaResolver resolver = nullptr, void* context = nullptr);

  // Last error: code 0 for none; position of the token concerned, -1 for none.
  int GetErrorCode() const { return m_errorCode; }
  int GetErrorPosition() const { return m_errorPosition; }
  // A message that a resolver returned during the last evaluation.
  const ZRString& GetMessage() const { return m_message; }

 private:
  void ResetState();

  ZRString m_text;
  ZRFormulaResolver m_resolver = nullptr;
  void* m_context = nullptr;
  int m_errorCode = 0;
  int m_errorPosition = -1;
  std::vector<ZRFormulaToken> m_tokens;
  bool m_parsed = false;
  ZRString m_message;
};
