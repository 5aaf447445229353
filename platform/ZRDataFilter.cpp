/*
 * Evaluates a grid filter's and/or conditions against the values a caller supplies for one item.
 * AddCondition gives each distinct attribute id one slot in two parallel vectors, and the walk
 * (Reset, then Next until IsDone) visits those slots. At each stop the caller reads the
 * attribute's id or kind and hands over a value, a list, or the mark that it is unused. Evaluate
 * then combines the single answers of Holds through HoldsAll, per row or for the item as a whole.
 * Reset must come before each item, or values of the previous one still count.
 */
#include "platform/ZRDataFilter.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "support/ZRDate.h"
#include "support/ZRException.h"

void ZRDataFilter::SetAttrib(AttributeDescription& description, int kind, unsigned id, const ZRString& caption,
                             const ZRString& text2) {
  description.id = id;
  description.kind = kind;
  description.name = caption;
  description.text2 = text2;
}

void ZRDataFilter::SetAllAttributesNew(void*, int) { m_attributes.clear(); }

void ZRDataFilter::AddAttribute(const AttributeDescription& description, int, const ZRString&) {
  m_attributes.push_back(description);
}

void ZRDataFilter::AddAttribute(unsigned id, int kind, int, int, int, const ZRString& name) {
  AttributeDescription d;
  d.id = id;
  d.kind = kind;
  d.name = name;
  m_attributes.push_back(d);
}

// Equal names are ordered by id, so the order does not depend on the order of registration unless
// both agree.
void ZRDataFilter::SortAllAttributes() {
  std::stable_sort(m_attributes.begin(), m_attributes.end(),
                   [](const AttributeDescription& a, const AttributeDescription& b) {
                     if (a.name != b.name) return a.name < b.name;
                     return a.id < b.id;
                   });
}

const ZRDataFilter::AttributeDescription* ZRDataFilter::FindAttribute(unsigned id) const {
  for (const AttributeDescription& a : m_attributes)
    if (a.id == id) return &a;
  return nullptr;
}

// Boxes are numbered from 1 to 3; a text for another number is dropped, and reading one gives an
// empty text.
void ZRDataFilter::SetVarChkBoxText(int box, const ZRString& text) {
  if (box >= 1 && box <= 3) m_boxTexts[box - 1] = text;
}

ZRString ZRDataFilter::GetVarChkBoxText(int box) const {
  return box >= 1 && box <= 3 ? m_boxTexts[box - 1] : ZRString();
}

// A second condition on the same attribute shares its slot, so the caller is asked for that value
// once. Both vectors must grow together: Holds uses an index found in m_used to read m_values.
void ZRDataFilter::AddCondition(const Condition& condition) {
  m_conditions.push_back(condition);
  if (std::find(m_used.begin(), m_used.end(), condition.attributeId) == m_used.end()) {
    m_used.push_back(condition.attributeId);
    m_values.emplace_back();
  }
}

// The registered attributes and the box texts stay; only what belongs to one particular filter
// goes.
void ZRDataFilter::Empty() {
  m_conditions.clear();
  m_used.clear();
  m_values.clear();
  m_walk = 0;
  m_text = ZRString();
  m_name = ZRString();
}

void ZRDataFilter::Reset() {
  m_walk = 0;
  for (Value& v : m_values) v = Value();
}

unsigned ZRDataFilter::GetAttributeId() const { return IsDone() ? 0 : m_used[m_walk]; }

int ZRDataFilter::GetAttributeType() const {
  const AttributeDescription* a = FindAttribute(GetAttributeId());
  return a ? a->kind : kNone;
}

void ZRDataFilter::GetArguments(std::vector<ParameterDescriptor>& arguments) const {
  arguments.clear();
  const unsigned id = GetAttributeId();
  for (const Condition& c : m_conditions)
    if (c.attributeId == id) {
      arguments = c.arguments;
      return;
    }
}

// The pointer leads into m_values, so it must not be held across AddCondition or Empty. Past the
// end of the walk it is null, and the setters then do nothing.
ZRDataFilter::Value* ZRDataFilter::CurrentValue() { return IsDone() ? nullptr : &m_values[m_walk]; }

void ZRDataFilter::SetValue(double number) {
  if (Value* v = CurrentValue()) {
    *v = Value();
    Cell c;
    // NaN is the one number unequal to itself.
    c.has = number == number;  // an empty number is no value
    c.number = number;
    v->cells.push_back(c);
  }
}

void ZRDataFilter::SetValue(const ZRString& text) {
  if (Value* v = CurrentValue()) {
    *v = Value();
    Cell c;
    c.has = true;
    c.isText = true;
    c.text = text;
    v->cells.push_back(c);
  }
}

void ZRDataFilter::SetValue(const ZRDate& date) {
  // Kept as the day count; conditions on a date attribute read their operand as a date.
  SetValue(date.IsValid() ? static_cast<double>(date.GetDayCount()) : std::numeric_limits<double>::quiet_NaN());
}

void ZRDataFilter::SetArray(const std::vector<double>& numbers) {
  if (Value* v = CurrentValue()) {
    *v = Value();
    v->isList = true;
    for (double n : numbers) {
      Cell c;
      // An empty entry keeps its place in the list, so that later entries still line up with their
      // rows.
      c.has = n == n;
      c.number = n;
      v->cells.push_back(c);
    }
  }
}

void ZRDataFilter::SetArray(const std::vector<ZRString>& texts) {
  if (Value* v = CurrentValue()) {
    *v = Value();
    v->isList = true;
    for (const ZRString& t : texts) {
      Cell c;
      c.has = true;
      c.isText = true;
      c.text = t;
      v->cells.push_back(c);
    }
  }
}

void ZRDataFilter::SetArray(const std::vector<int>& values) {
  std::vector<double> numbers(values.begin(), values.end());
  SetArray(numbers);
}

void ZRDataFilter::SetValueUnused() {
  if (Value* v = CurrentValue()) {
    *v = Value();
    v->unused = true;
  }
}

// A filter without conditions is not evaluatable, although HoldsAll would answer true for it.
bool ZRDataFilter::IsEvaluatable() const {
  if (m_conditions.empty()) return false;
  for (const Condition& c : m_conditions)
    if (!FindAttribute(c.attributeId)) return false;
  return true;
}

namespace {
// Needs only == and < of the type; the other comparisons are derived from these two. Contains is
// settled by Holds before it gets here.
template <class T>
bool Compare(const T& a, const T& b, ZRDataFilter::Comparison comparison) {
  switch (comparison) {
    case ZRDataFilter::kEqual: return a == b;
    case ZRDataFilter::kNotEqual: return !(a == b);
    case ZRDataFilter::kLess: return a < b;
    case ZRDataFilter::kLessEqual: return !(b < a);
    case ZRDataFilter::kGreater: return b < a;
    case ZRDataFilter::kGreaterEqual: return !(a < b);
    default: return false;
  }
}
}  // namespace

// row -1: the item's own values (a list then holds when one of its entries does).
bool ZRDataFilter::Holds(const Condition& condition, int row) const {
  size_t index = std::find(m_used.begin(), m_used.end(), condition.attributeId) - m_used.begin();
  // An attribute that no AddCondition entered has no slot, which find reports as the end position.
  if (index >= m_values.size()) return false;
  const Value& v = m_values[index];
  if (v.unused) return false;
  const AttributeDescription* attribute = FindAttribute(condition.attributeId);
  const bool isDate = attribute && attribute->kind == kDate;
  auto holds = [&](const Cell& cell) {
    if (!cell.has) return false;
    if (cell.isText) {
      if (condition.comparison == kContains) return cell.text.find(condition.operand) != std::string::npos;
      return Compare<std::string>(cell.text, condition.operand, condition.comparison);
    }
    if (condition.comparison == kContains) return false;
    double operand = 0;
    if (isDate) {
      // Dates arrive as day counts; the operand is a date text.
      try {
        const ZRDate date(condition.operand);
        if (!date.IsValid()) return false;
        operand = date.GetDayCount();
      } catch (const ZRException&) {
        return false;  // not a date: no match
      }
    } else {
      const char* begin = condition.operand.c_str();
      char* end = nullptr;
      operand = std::strtod(begin, &end);
      // The whole operand must be a number: "12" is accepted, while "12a" and an empty operand
      // match nothing.
      if (end == begin || *end != '\0') return false;  // not a number: no match
    }
    return Compare<double>(cell.number, operand, condition.comparison);
  };
  if (v.isList && row < 0) {
    for (const Cell& cell : v.cells)
      if (holds(cell)) return true;
    return false;
  }
  // A row beyond the end of a shorter list fails its condition; a single value, below, serves
  // every row alike.
  if (v.isList) return static_cast<size_t>(row) < v.cells.size() && holds(v.cells[static_cast<size_t>(row)]);
  return !v.cells.empty() && holds(v.cells[0]);
}

// `term` gathers the current and-group, `any` the groups already closed by an "or". For A and B or
// C with A true, B false, C true, the "or" closes a false group, C starts a new one, and the
// result is true. The flag on the first condition is ignored.
bool ZRDataFilter::HoldsAll(int row) const {
  bool any = false;
  bool term = true;
  for (size_t i = 0; i < m_conditions.size(); ++i) {
    if (i > 0 && m_conditions[i].orWithPrevious) {
      any = any || term;
      term = true;
    }
    term = term && Holds(m_conditions[i], row);
  }
  return any || term;
}

int ZRDataFilter::Evaluate(std::vector<int>& results, int) {
  bool hasList = false;
  for (const Value& v : m_values) hasList = hasList || v.isList;
  // Without rows the item's own values decide (a list by any of its entries).
  if (!hasList || results.empty()) {
    const int result = HoldsAll(-1) ? 1 : 0;
    std::fill(results.begin(), results.end(), result);
    return result;
  }
  int result = 0;
  for (size_t row = 0; row < results.size(); ++row) {
    results[row] = HoldsAll(static_cast<int>(row)) ? 1 : 0;
    // With the list 5, 20, the condition "> 10" and three rows, the results are 0, 1, 0 and the
    // item answers 1.
    result = result || results[row];
  }
  return result;
}
