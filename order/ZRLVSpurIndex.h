#pragma once
// The order LV's in-memory index of its lineage records, per item: the
// where-from record, the non-weak where-to record, and whether the item has a
// weak where-to record. Rebuilt by InitSpurDicts, extended by AddSpurItem.

#include <unordered_map>
#include <unordered_set>

class ZRLVItem;
class ZRLVSpur;

struct ZRLVSpurIndex {
  std::unordered_map<ZRLVItem*, ZRLVSpur*> woher;
  std::unordered_map<ZRLVItem*, ZRLVSpur*> wohin;
  std::unordered_set<ZRLVItem*> weakWohin;
};
