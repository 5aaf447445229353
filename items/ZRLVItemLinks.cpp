// The registry of pointers into items of other LVs.

#include "items/ZRLVItemLinks.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "items/ZRLVItem.h"

namespace korvel::itemlinks {

namespace {

struct Entry {
  void* holder;
  GoneFn gone;
};

// Made once and never freed: items may go after static objects at the end
// of the program.
std::unordered_map<const ZRLVItem*, std::vector<Entry>>& Holders() {
  static auto* holders = new std::unordered_map<const ZRLVItem*, std::vector<Entry>>;
  return *holders;
}

}  // namespace

void Watch(const ZRLVItem* target, void* holder, GoneFn gone) {
  if (!target || !holder || !gone) return;
  Holders()[target].push_back({holder, gone});
}

void Unwatch(const ZRLVItem* target, void* holder) {
  if (!target || !holder) return;
  auto& holders = Holders();
  auto it = holders.find(target);
  if (it == holders.end()) return;
  std::vector<Entry>& entries = it->second;
  auto e = std::find_if(entries.begin(), entries.end(), [holder](const Entry& x) { return x.holder == holder; });
  if (e == entries.end()) return;
  entries.erase(e);
  if (entries.empty()) holders.erase(it);
}

void TargetGone(const ZRLVItem* target) {
  auto& holders = Holders();
  if (!target || holders.empty()) return;
  auto it = holders.find(target);
  if (it == holders.end()) return;
  // Taken out first: a holder told may unwatch or watch anew meanwhile.
  std::vector<Entry> entries = std::move(it->second);
  holders.erase(it);
  const bool rowStays = target->IsStored() && !target->IsDeleted();
  for (const Entry& e : entries) e.gone(e.holder, target, rowStays);
}

bool IsWatching(const ZRLVItem* target, const void* holder) {
  const auto& holders = Holders();
  auto it = holders.find(target);
  return it != holders.end() && std::any_of(it->second.begin(), it->second.end(),
                                            [holder](const Entry& e) { return e.holder == holder; });
}

}  // namespace korvel::itemlinks
