#pragma once
// The order LV's in-memory index of its lineage records, per item: the
// where-from record, the non-weak where-to record, and whether the item has a
// weak where-to record. Rebuilt by InitSpurDicts, extended by AddSpurItem.

#include <unordered_map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ZRKDAB.h"
#include "support/ZRString.h"

class ZRLVItem;
class ZRLVSpur;

struct ZRLVSpurIndex {
  std::unordered_map<ZRLVItem*, ZRLVSpur*> woher;
  std::unordered_map<ZRLVItem*, ZRLVSpur*> wohin;
  std::unordered_set<ZRLVItem*> weakWohin;
};

// What the order LV's reading of the change journal keeps: while a read
// runs, the entries read by the id they address; the OZ of the positions the
// last read deleted; whether a save is reading.
struct ZRLVKdabState {
  bool reading = false;
  bool saving = false;
  std::vector<std::unique_ptr<ZRKDABReadEntry>> entries;
  std::unordered_map<std::string, ZRKDABReadEntry*> byItem;
  std::vector<ZRString> notes;
  ZRKDABReadEntry* Find(const ZRPObjId& id) {
    auto it = byItem.find(korvel::pid::Hex(id));
    return it == byItem.end() ? nullptr : it->second;
  }
};
