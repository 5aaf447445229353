/*
 * Keeps one stack per thread of the positions whose previous values are being calculated, so that
 * a stored loop of references ends. An Entry pushes its position and its destructor takes off the
 * top, so entries must go in reverse order. ClosesLoop looks a previous value up there and notes a
 * loop that the outermost Entry tells or forgets.
 */
#include "calc/ZRLVVorwertChain.h"

#include <algorithm>

#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRMessages.h"

namespace korvel::vorwertchain {

namespace {

struct ChainState {
  std::vector<const ZRLVLeistungsItem*> items;
  ZRString loopAt;  // OZ of the first position that closed a loop, empty when none
};

ChainState& State() {
  thread_local ChainState state;
  return state;
}

}  // namespace

bool IsOnChain(const ZRLVLeistungsItem* item) {
  const auto& items = State().items;
  return std::find(items.begin(), items.end(), item) != items.end();
}

bool ClosesLoop(const ZRLVLeistungsItem* item, const ZRLVLeistungsItem* previous) {
  if (!previous || (previous != item && !IsOnChain(previous))) return false;
  ChainState& state = State();
  // Later loops of the same run keep the first OZ.
  if (state.loopAt.IsEmpty() && item) state.loopAt = item->GetOrdnungsZahl();
  return true;
}

Entry::Entry(const ZRLVLeistungsItem* item) : m_outermost(State().items.empty()) { State().items.push_back(item); }

Entry::~Entry() {
  ChainState& state = State();
  state.items.pop_back();
  if (m_outermost) state.loopAt.clear();
}

void Entry::Tell() {
  ChainState& state = State();
  if (!m_outermost || state.loopAt.IsEmpty()) return;
  ZRUserMessage message;
  message.severity = 1;
  message.sender = "ZRLVLeistungsItem";
  message.text = "The previous-value references of \"" + state.loopAt +
                 "\" form a loop: the position was calculated without its previous value.";
  // Cleared before the delivery, so the loop is not told again if the sink comes back here.
  state.loopAt.clear();
  DeliverUserMessage(message);
}

}  // namespace korvel::vorwertchain
