#pragma once
// Plain pointers from one object to an object of another LV (a position's
// previous value, the item a position was made from, an evaluation row's
// item and base-data record) never outlive that object: each holder
// registers the object it points at, and an object that goes tells its
// holders first. A holder then lets go of the object and keeps its key: an
// object whose row stays (its LV closed or read again) is found again by
// that key, one deleted is gone for good.
//
// The registry keeps a function per entry instead of a base class of the
// holders: a service item carries no table pointer for it.

class ZRPersistent;

namespace korvel::itemlinks {

// Told when `target` goes; `rowStays` when its row is stored and not deleted.
using GoneFn = void (*)(void* holder, const ZRPersistent* target, bool rowStays);

// `holder` points at `target` (an entry per call; Unwatch takes one back).
// Both cost the same however many holders point at the target.
void Watch(const ZRPersistent* target, void* holder, GoneFn gone);
void Unwatch(const ZRPersistent* target, void* holder);
// Every holder of `target` is told, once per entry, and forgotten. Called by
// the destructors of the objects pointed at (items, base-data records).
void TargetGone(const ZRPersistent* target);
// Whether `holder` is registered as pointing at `target` (tests).
bool IsWatching(const ZRPersistent* target, const void* holder);

}  // namespace korvel::itemlinks
