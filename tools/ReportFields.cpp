#include "tools/ReportFields.h"

#include "tools/Formatter.h"
#include "tools/LvReportLayout.h"

namespace korvel::report {

namespace {

using format::FieldKind;

// Fields several reports read: the same id holds the same kind of number.
const std::map<unsigned, FieldKind>& CommonKinds() {
  static const std::map<unsigned, FieldKind> kinds = {
      // quantities
      {2827, FieldKind::Quantity}, {2828, FieldKind::Quantity}, {3642, FieldKind::Quantity},
      {2676, FieldKind::Quantity}, {11465, FieldKind::Quantity}, {4729, FieldKind::Quantity},
      {7147, FieldKind::Quantity}, {15425, FieldKind::Quantity}, {15426, FieldKind::Quantity},
      {5355, FieldKind::Quantity}, {23664, FieldKind::Quantity}, {23089, FieldKind::Quantity},
      // hours
      {5011, FieldKind::Hours}, {5211, FieldKind::Hours}, {5212, FieldKind::Hours},
      {5510, FieldKind::Hours}, {5872, FieldKind::Hours}, {5873, FieldKind::Hours},
      {23665, FieldKind::Hours}, {23090, FieldKind::Hours},
      // amounts in the calculation currency
      {7120, FieldKind::Money}, {5381, FieldKind::Money}, {3407, FieldKind::Money}, {3408, FieldKind::Money},
      {3411, FieldKind::Money}, {3412, FieldKind::Money}, {6902, FieldKind::Money}, {5373, FieldKind::Money},
      {2670, FieldKind::Money}, {20866, FieldKind::Money}, {11239, FieldKind::Money}, {2671, FieldKind::Money},
      {2673, FieldKind::Money}, {11240, FieldKind::Money}, {2675, FieldKind::Money}, {9969, FieldKind::Money},
      {23052, FieldKind::Money}, {23091, FieldKind::Money}, {23053, FieldKind::Money}, {23791, FieldKind::Money},
      {23792, FieldKind::Money}, {23644, FieldKind::Money}, {23645, FieldKind::Money}, {23663, FieldKind::Money}, {4140, FieldKind::Money},
      {4799, FieldKind::Money}, {4798, FieldKind::Money}, {5509, FieldKind::Money}, {7350, FieldKind::Money},
      {4142, FieldKind::Money}, {4143, FieldKind::Money}, {4797, FieldKind::Money}, {7344, FieldKind::Money},
      {20870, FieldKind::Money}, {15427, FieldKind::Money}, {15428, FieldKind::Money}, {5388, FieldKind::Money},
      {5054, FieldKind::Money}, {3209, FieldKind::Money}, {21633, FieldKind::Money},
      {21868, FieldKind::Money}, {13963, FieldKind::Money}, {20097, FieldKind::Money}, {13964, FieldKind::Money},
      {20098, FieldKind::Money}, {13965, FieldKind::Money}, {20099, FieldKind::Money}, {14251, FieldKind::Money},
      {20100, FieldKind::Money}, {14252, FieldKind::Money}, {20433, FieldKind::Money}, {14258, FieldKind::Money},
      {20101, FieldKind::Money}, {14259, FieldKind::Money}, {20102, FieldKind::Money},
      // the direct costs of a time bucket in one currency and in the calculation currency
      {23260, FieldKind::Money}, {23261, FieldKind::Money},
      // amounts per unit
      {4732, FieldKind::UnitPrice}, {4782, FieldKind::UnitPrice}, {23826, FieldKind::UnitPrice},
      {3169, FieldKind::UnitPrice},
      // amounts with their currency
      {10724, FieldKind::CurrencyTotal}, {6367, FieldKind::CurrencyUnitPrice},
      // percentages and factors
      {5375, FieldKind::Percent}, {10404, FieldKind::Percent}, {10405, FieldKind::Percent},
      {11466, FieldKind::Percent}, {3204, FieldKind::Percent}, {14568, FieldKind::Percent},
      {14254, FieldKind::Percent}, {9968, FieldKind::Factor}, {5538, FieldKind::Factor},
      {16819, FieldKind::Factor}, {3179, FieldKind::Factor},
      // the result groups' bracketed costs and prices, the supplements' sum
      {21492, FieldKind::Money}, {21586, FieldKind::Money}, {19844, FieldKind::Money},
  };
  return kinds;
}

}  // namespace

std::map<unsigned, FieldKind> FieldKindsFor(const std::string& name) {
  // The LV report's figures are written by the host itself.
  if (name == "lv") return {};
  std::map<unsigned, FieldKind> kinds = CommonKinds();
  // The result groups' 5380 is the group's price, a total.
  if (name == "result-groups") kinds[5380] = FieldKind::Money;
  return kinds;
}

EngineOptions ReportOptionsFor(const std::string& name) {
  if (name == "lv") return {};
  EngineOptions options;
  options.pictures = format::Pictures(FieldKindsFor(name));
  for (const auto& [id, kind] : RawFieldsFor(name)) options.pictures[id] = format::RawPicture();
  // An activity's buckets from its first to its last value: the empty ones
  // outside its dates would be most of the report at scale.
  if (name == "cashflow-activities") options.trimEmptyEnds[23661] = 23663;
  return options;
}

std::map<unsigned, FieldKind> RawFieldsFor(const std::string& name) {
  if (name == "gld")
    return {{2670, FieldKind::Money}, {20866, FieldKind::Money}, {11239, FieldKind::Money}, {2671, FieldKind::Money}};
  if (name == "values-per-time" || name == "cashflow" || name == "cashflow-activities" || name == "kas" ||
      name == "nf" || name == "nf-timeline")
    return {{23663, FieldKind::Money},    {23664, FieldKind::Quantity}, {23665, FieldKind::Hours},
            {23052, FieldKind::Money},    {23091, FieldKind::Money},    {23053, FieldKind::Money},
            {23089, FieldKind::Quantity}, {23090, FieldKind::Hours},   {23645, FieldKind::Money},
            {23260, FieldKind::Money},    {23261, FieldKind::Money}};
  return {};
}

std::map<unsigned, std::string> ReportNamesFor(const std::string& name) {
  if (name == "lv") return TenderReportSource::FieldNames();
  std::map<unsigned, std::string> names;
  // The row list of the reports per cost type holds cost types, not hour types.
  if (name == "kas" || name == "nf" || name == "nf-timeline") names[7348] = "Kostenarten";
  // The award factors' sum object is the whole LV ("Summe Summe Ebene 1" would say nothing).
  if (name == "nf" || name == "nf-timeline") names[4801] = "Gesamt-LV";
  // The result groups' 5380 holds the group's total price, not a unit price.
  if (name == "result-groups") names[5380] = "GP";
  return names;
}

}  // namespace korvel::report
