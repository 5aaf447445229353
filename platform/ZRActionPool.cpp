#include "platform/ZRActionPool.h"

#include <algorithm>

namespace {

struct Entry {
  ZRActionBase* action;
  const void* source;
  unsigned id;
  bool removed;
  std::uint64_t serial;
};

struct PoolState {
  std::vector<std::shared_ptr<Entry>> entries;
  std::vector<std::unique_ptr<ZRActionBase>> owned;  // each action once
  int delivering = 0;
  std::uint64_t serial = 0;
};

// Made on first use and never destroyed: objects that live to the end of
// the process (static ones of a host, or those a static database still holds)
// unregister their actions in their destructors, which may run after every
// other static of the library is gone.
PoolState& State() {
  static PoolState* s = new PoolState;
  return *s;
}

// Deletes actions no longer registered under any id (not while a delivery runs,
// since a handler of the running delivery may still be on the stack).
void Collect() {
  PoolState& s = State();
  if (s.delivering > 0) return;
  s.entries.erase(std::remove_if(s.entries.begin(), s.entries.end(), [](auto& e) { return e->removed; }),
                  s.entries.end());
  s.owned.erase(std::remove_if(s.owned.begin(), s.owned.end(),
                               [&](auto& a) {
                                 return std::none_of(s.entries.begin(), s.entries.end(),
                                                     [&](auto& e) { return e->action == a.get(); });
                               }),
                s.owned.end());
}

template <class Pred>
void RemoveWhere(Pred pred) {
  for (auto& e : State().entries)
    if (!e->removed && pred(*e)) e->removed = true;
  Collect();
}

}  // namespace

ZRActionPool theActionPool;

void ZRActionPool::AddAction(ZRActionBase* action, const void* source, unsigned id) {
  if (!action) return;
  PoolState& s = State();
  if (std::none_of(s.owned.begin(), s.owned.end(), [&](auto& a) { return a.get() == action; }))
    s.owned.emplace_back(action);
  s.entries.push_back(std::make_shared<Entry>(Entry{action, source, id, false, ++s.serial}));
}

void ZRActionPool::RemoveAllActionsOf(const void* target) {
  RemoveWhere([&](const Entry& e) { return e.action->GetTarget() == target; });
}

void ZRActionPool::RemoveAllActionsOf(const void* target, unsigned id) {
  RemoveWhere([&](const Entry& e) { return e.action->GetTarget() == target && e.id == id; });
}

void ZRActionPool::RemoveAction(ZRActionBase* action) {
  RemoveWhere([&](const Entry& e) { return e.action == action; });
}

void ZRActionPool::ExecuteActionsFor(const void* source, unsigned id, long parameter, void* data) {
  PoolState& s = State();
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (auto& e : s.entries)
    if (!e->removed && e->id == id && (e->source == nullptr || e->source == source)) snapshot.push_back(e);
  if (snapshot.empty()) return;
  struct Depth {
    Depth() { ++State().delivering; }
    ~Depth() {
      --State().delivering;
      Collect();
    }
  } depth;
  for (auto& e : snapshot) {
    if (e->removed) continue;  // removed by an earlier handler of this delivery
    e->action->Invoke(const_cast<void*>(source), id, parameter, data);
  }
}

int ZRActionPool::GetNumActions() const {
  int n = 0;
  for (auto& e : State().entries) n += e->removed ? 0 : 1;
  return n;
}

int ZRActionPool::GetNumActions(const void* target) const {
  int n = 0;
  for (auto& e : State().entries) n += (!e->removed && e->action->GetTarget() == target) ? 1 : 0;
  return n;
}
