#pragma once
// Refilling a small hash with the pairs of another in their order, each
// value made by a function from the source's; a pair whose made value is
// empty stays out.
//
// The share tables of a calc item are refilled with every run, and a run
// mostly brings the keys the table holds already, in the same order (they
// follow the item's cost types and currencies, the values its quantities).
// Then the values are made over the pairs in place: emptying the table
// gives a block above the room of ten pairs back, and the appends made it
// again, twice per position and run. Any other key sequence empties the
// table and appends, as a fresh fill does.

#include "support/ZRSmallHash.h"

// make(out, in) sets out to the value made from in (out may hold anything
// before).
template <class K, class V, class Make>
void ZRRefillInOrder(ZRSmallHash<K, V>& target, const ZRSmallHash<K, V>& source, Make make) {
  if (&target != &source) {
    const int had = target.GetCount();
    int at = 0;
    bool same = true;
    for (const auto& pair : source.GetPairs()) {
      if (at == had) {
        // A made value beyond the pairs held must be empty.
        V value;
        make(value, pair.value);
        if (zr_keyed::IsEmptyValue(value)) continue;
        same = false;
        break;
      }
      // Made in the place of the next pair held; an empty value leaves the
      // place to the next source pair.
      V& value = target.GetValueAt(at);
      make(value, pair.value);
      if (zr_keyed::IsEmptyValue(value)) continue;
      if (!ZRKeyEqual(target.GetKeyAt(at), pair.key)) {
        same = false;
        break;
      }
      ++at;
    }
    if (same && at == had) return;
  }
  // A table refilled from itself ends empty, as emptying it first leaves
  // nothing to take.
  target.RemoveAll();
  for (const auto& pair : source.GetPairs()) {
    typename ZRSmallHash<K, V>::Pair made(pair.key, V());
    make(made.value, pair.value);
    if (!zr_keyed::IsEmptyValue(made.value)) target.AppendPair(made);
  }
}
