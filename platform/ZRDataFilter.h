#pragma once
// The framework's data filter of a grid: a list of attributes (field ids with
// their kind and display texts), conditions over those attributes, and the
// evaluation of the conditions over the values a caller supplies per item.
//
// Conditions are kept as a flat list read left to right, "and" binding
// tighter than "or". A condition compares the value of its attribute with an
// operand; an attribute that received no value, or was marked unused, makes
// its condition false. Values given as a list are per-row values: a row
// matches when the conditions hold with the row's entries, and the item then
// matches when at least one row does; without rows a list condition holds
// when one of its entries does. A date compares with an operand written as a
// date ("TT.MM.JJJJ").

#include <vector>

#include "support/ZRString.h"

class ZRDate;

class ZRDataFilter {
 public:
  // Kinds of attribute values (0x100: one value per cost-estimate line,
  // 0x200: a condition with arguments).
  enum KindOfAttribute {
    kNone = 0,
    kInteger = 2,
    kNumber = 3,
    kText = 4,
    kDate = 7,
    kLineInteger = 0x102,
    kLineNumber = 0x103,
    kLineText = 0x104,
    kCondition = 0x202,
  };
  enum Comparison { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kContains };

  struct AttributeDescription {
    unsigned id = 0;
    int kind = kNone;
    ZRString text1;
    ZRString text2;
    ZRString name;
  };
  struct ParameterDescriptor {
    int kind = kText;
    ZRString text;
  };
  struct Condition {
    unsigned attributeId = 0;
    Comparison comparison = kEqual;
    ZRString operand;
    std::vector<ParameterDescriptor> arguments;
    bool orWithPrevious = false;  // joined to the conditions before by "or" (else "and")
  };

  const ZRString& GetFilterText() const { return m_text; }
  void SetFilterText(const ZRString& text) { m_text = text; }
  const ZRString& GetFilterName() const { return m_name; }
  void SetFilterName(const ZRString& name) { m_name = name; }

  // ---- attributes ---------------------------------------------------------------
  // Fills a description: its kind, field id, caption and second text.
  static void SetAttrib(AttributeDescription& description, int kind, unsigned id, const ZRString& caption,
                        const ZRString& text2);
  // Removes every attribute (the arguments are the framework's and unused here).
  void SetAllAttributesNew(void* attributes, int count);
  void AddAttribute(const AttributeDescription& description, int visible, const ZRString& group);
  void AddAttribute(unsigned id, int kind, int a, int b, int c, const ZRString& name);
  // Display order: by name, then id.
  void SortAllAttributes();
  const std::vector<AttributeDescription>& GetAttributes() const { return m_attributes; }
  const AttributeDescription* FindAttribute(unsigned id) const;
  void SetVarChkBoxText(int box, const ZRString& text);
  ZRString GetVarChkBoxText(int box) const;

  // ---- conditions -----------------------------------------------------------------
  void AddCondition(const Condition& condition);
  // Removes every condition, the text and the name of the filter.
  void Empty();
  bool IsEmpty() const { return m_conditions.empty(); }

  // ---- the walk over the attributes the conditions use ------------------------------
  // Reset also forgets the values of the previous evaluation.
  void Reset();
  bool IsDone() const { return m_walk >= m_used.size(); }
  void Next() { ++m_walk; }
  unsigned GetAttributeId() const;
  int GetAttributeType() const;
  // The arguments of the (first) condition on the current attribute.
  void GetArguments(std::vector<ParameterDescriptor>& arguments) const;
  void SetValue(double number);
  void SetValue(const ZRString& text);
  void SetValue(long value) { SetValue(static_cast<double>(value)); }
  void SetValue(int value) { SetValue(static_cast<double>(value)); }
  // An invalid date is no value.
  void SetValue(const ZRDate& date);
  void SetArray(const std::vector<double>& numbers);
  void SetArray(const std::vector<ZRString>& texts);
  void SetArray(const std::vector<int>& values);
  void SetValueUnused();

  // Whether every condition names a registered attribute.
  bool IsEvaluatable() const;
  // Answers 1 when the item matches; fills one 0/1 result per row of results
  // (the size the caller gave it).
  int Evaluate(std::vector<int>& results, int withRows);

 private:
  struct Cell {
    bool has = false;
    bool isText = false;
    double number = 0;
    ZRString text;
  };
  struct Value {
    bool unused = false;
    bool isList = false;
    std::vector<Cell> cells;
  };
  Value* CurrentValue();
  bool Holds(const Condition& condition, int row) const;
  bool HoldsAll(int row) const;

  ZRString m_text;
  ZRString m_name;
  std::vector<AttributeDescription> m_attributes;
  ZRString m_boxTexts[3];
  std::vector<Condition> m_conditions;
  std::vector<unsigned> m_used;    // attribute ids of the conditions, first use first
  std::vector<Value> m_values;     // parallel to m_used
  size_t m_walk = 0;
};
