#include "tools/LvReportLayout.h"

#include "platform/ZRRefObjectDescription.h"

namespace korvel::report {

namespace {

using Item = ZRRefObjectDescriptionItem;

constexpr unsigned kRowFields[] = {2826, 2830, 2829, 2827, 5380, 5381};
constexpr unsigned kLineFields[] = {2856, 2808, 4859};

Item* List(unsigned id, unsigned parent, const unsigned* fields, std::size_t count) {
  auto* list = new Item(id, parent, Item::eList);
  for (std::size_t i = 0; i < count; ++i) list->AddChild(new Item(fields[i], id, Item::eValue));
  return list;
}

// The header: fields of the LV as a whole (name, kind, calculation currency,
// total price with the factor, total costs), read before the rows.
constexpr unsigned kHeaderFields[] = {5335, 23375, 8997, 7903, 7120};

// Under a position: its costs per cost type (5317: short name, value) and
// where it stands in the LV's breakdown structures (9023 one block per GLD
// with its name, 9083 one row per leaf: group key, group text, share
// quantity).
void AddItemBands(Item* positions) {
  const unsigned costFields[] = {2857, 4859};
  positions->AddChild(List(5317, 4670, costFields, std::size(costFields)));
  const unsigned systemFields[] = {9150};
  const unsigned leafFields[] = {9024, 9764, 9026};
  Item* systems = List(9023, 4670, systemFields, std::size(systemFields));
  systems->AddChild(List(9083, 9023, leafFields, std::size(leafFields)));
  positions->AddChild(systems);
}

}  // namespace

std::unique_ptr<ZRRefObjectDescriptionItem> NewLVReportLayout() {
  auto root = std::make_unique<Item>(4657, 0, Item::eRoot);
  for (unsigned id : kHeaderFields) root->AddChild(new Item(id, 4657, Item::eValue));
  const unsigned groupFields[] = {2826, 2830};
  Item* groups = List(4669, 0, groupFields, std::size(groupFields));
  Item* positions = List(4670, 4669, kRowFields, std::size(kRowFields));
  positions->AddChild(List(4727, 4670, kLineFields, std::size(kLineFields)));
  AddItemBands(positions);
  positions->AddChild(List(4671, 4670, kRowFields, std::size(kRowFields)));
  groups->AddChild(positions);
  root->AddChild(groups);
  return root;
}

EngineOptions LVReportOptions() {
  EngineOptions options;
  for (unsigned money : {5380u, 5381u, 4859u, 7903u, 7120u}) options.pictures[money] = "#.##0,00";
  options.pictures[9026] = "#.##0,000";
  // Quantities without a picture: with every decimal they have.
  return options;
}

}  // namespace korvel::report
