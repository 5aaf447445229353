#pragma once
// Plain pointers from one object to an item of another LV (a position's
// previous value, the item a position was made from, an evaluation row's
// item) never outlive the item: each holder registers the item it points at,
// and an item that goes tells its holders first. A holder then lets go of
// the object and keeps its key: an item whose row stays (its LV closed or
// read again) is found again by that key, one deleted is gone for good.
//
// The registry keeps a function per entry instead of a base class of the
// holders: a service item carries no table pointer for it.

class ZRLVItem;

namespace korvel::itemlinks {

// Told when `target` goes; `rowStays` when its row is stored and not deleted.
using GoneFn = void (*)(void* holder, const ZRLVItem* target, bool rowStays);

// `holder` points at `target` (an entry per call; Unwatch takes one back).
void Watch(const ZRLVItem* target, void* holder, GoneFn gone);
void Unwatch(const ZRLVItem* target, void* holder);
// Every holder of `target` is told, once per entry, and forgotten. Called by
// the item base's destructor.
void TargetGone(const ZRLVItem* target);
// Whether `holder` is registered as pointing at `target` (tests).
bool IsWatching(const ZRLVItem* target, const void* holder);

}  // namespace korvel::itemlinks
