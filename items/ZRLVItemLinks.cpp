// The registry of pointers into objects of other LVs.

#include "items/ZRLVItemLinks.h"

#include <unordered_map>

#include "platform/ZRPersistent.h"

namespace korvel::itemlinks {

namespace {

// The holders of one target, by holder: one previous value may be held by
// thousands of positions, and each lets go of it on its own.
using HolderMap = std::unordered_multimap<void*, GoneFn>;

// Made once and never freed: objects may go after static objects at the end
// of the program.
std::unordered_map<const ZRPersistent*, HolderMap>& Holders() {
  static auto* holders = new std::unordered_map<const ZRPersistent*, HolderMap>;
  return *holders;
}

}  // namespace

void Watch(const ZRPersistent* target, void* holder, GoneFn gone) {
  if (!target || !holder || !gone) return;
  Holders()[target].emplace(holder, gone);
}

void Unwatch(const ZRPersistent* target, void* holder) {
  if (!target || !holder) return;
  auto& holders = Holders();
  auto it = holders.find(target);
  if (it == holders.end()) return;
  HolderMap& entries = it->second;
  auto e = entries.find(holder);
  if (e == entries.end()) return;
  entries.erase(e);
  if (entries.empty()) holders.erase(it);
}

void TargetGone(const ZRPersistent* target) {
  auto& holders = Holders();
  if (!target || holders.empty()) return;
  const bool rowStays = target->IsStored() && !target->IsDeleted();
  // One entry at a time, each taken out before its holder is told: a holder
  // told may let go of other holders of the same target (a position drops
  // the mirror whose containers hold its previous value too), and those are
  // then no longer told.
  for (auto it = holders.find(target); it != holders.end(); it = holders.find(target)) {
    auto e = it->second.begin();
    const auto [holder, gone] = *e;
    it->second.erase(e);
    if (it->second.empty()) holders.erase(it);
    gone(holder, target, rowStays);
  }
}

bool IsWatching(const ZRPersistent* target, const void* holder) {
  const auto& holders = Holders();
  auto it = holders.find(target);
  return it != holders.end() && it->second.count(const_cast<void*>(holder)) > 0;
}

}  // namespace korvel::itemlinks
