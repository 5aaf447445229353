#pragma once
// The chain of previous values being followed by the calculation on this
// thread. A stored loop of previous-value references (A's previous value is
// B and B's is A) would have each position calculate the other again
// without end. Every step that calculates a position's previous value holds
// an entry for the position while it does; a position whose previous value
// is on the chain already goes without it (nothing stored changes), and the
// outermost entry tells the user once which position closed the loop.

#include <vector>

#include "support/ZRString.h"

class ZRLVLeistungsItem;

namespace korvel::vorwertchain {

// True when the item is on the chain, that is its previous value is being calculated.
bool IsOnChain(const ZRLVLeistungsItem* item);

// Whether following the item's previous value closes a loop: the previous
// value is the item itself or on the chain. A loop is noted (the first one
// with the item's OZ) for the outermost entry to tell.
bool ClosesLoop(const ZRLVLeistungsItem* item, const ZRLVLeistungsItem* previous);

// Holds the item on the chain for its scope. The outermost entry forgets a
// noted loop on every path; Tell delivers it first on the normal one.
class Entry {
 public:
  explicit Entry(const ZRLVLeistungsItem* item);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  // On the outermost entry: tells the user of a noted loop (a warning
  // through the message sink) and forgets it.
  void Tell();

 private:
  bool m_outermost;
};

}  // namespace korvel::vorwertchain
