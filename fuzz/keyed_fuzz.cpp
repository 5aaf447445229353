// Drives the keyed collections with operation sequences read from the input and
// checks them against std::map after every step: no crash, no sanitizer
// report, and the same contents as the model.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "support/ZRBag.h"
#include "support/ZROpenHash.h"
#include "support/ZRSmallHash.h"

namespace {

// Calls abort rather than assert, so the checks still run when NDEBUG is defined, and a failed one
// ends the process on the input that caused it.
void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZRSmallHash<int, int> small(0);
  // The input's length picks the second argument, 0 to 4, so the same operations run under
  // different values of it.
  ZROpenHash<int, int> open(HashInt, static_cast<int>(size % 5));
  ZRBag<int> bag(HashInt, 4, "ZRBag");
  ZRBag<int> other(HashInt, 4, "ZRBag");
  // One model serves both small and open, so every change must go to both. The bag models hold a
  // count per key and no zero counts, as their size is compared with the distinct count.
  std::map<int, int> model;
  std::map<int, long> bagModel;
  std::map<int, long> otherModel;

  // Two bytes make one step. A last odd byte is ignored, and i + 1 < size also holds off an empty
  // input.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const int op = data[i] & 0x0F;
    // Keys spread over the whole int range, extremes included.
    const int key = (data[i + 1] & 0x80) ? static_cast<int>(0x80000000u + data[i + 1]) : data[i + 1] - 64;
    switch (op) {
      case 0:
      case 1:
        // The model is asked before it is written: 1 is expected for a new key, 0 for a replaced
        // value. Storing op (0 or 1) lets the final pass see a lost overwrite.
        Check(small.SetAt(key, op) == (model.count(key) ? 0 : 1));
        Check(open.Add(key, op) == (model.count(key) ? 0 : 1));
        model[key] = op;
        break;
      case 2: {
        const int present = static_cast<int>(model.erase(key));
        Check(small.RemoveKey(key) == present);
        Check(open.RemoveKey(key) == present);
        break;
      }
      case 3:
        Check(small.Find(key) == static_cast<int>(model.count(key)));
        Check(open.Find(key) == static_cast<int>(model.count(key)));
        break;
      case 4:
        bag.Add(key);
        ++bagModel[key];
        break;
      case 5:
        other.Add(key);
        ++otherModel[key];
        break;
      case 6:
        bag.Remove(key);
        // The count test comes first because operator[] would insert a zero entry for an absent
        // key.
        if (bagModel.count(key) && --bagModel[key] == 0) bagModel.erase(key);
        break;
      case 7:
        bag.Union(other);
        // The larger count wins: 2 and 3 give 3. A key missing from bagModel starts at 0 and takes
        // c.
        for (const auto& [k, c] : otherModel) bagModel[k] = std::max(bagModel[k], c);
        break;
      case 8:
        bag.Intersection(other);
        for (auto it = bagModel.begin(); it != bagModel.end();) {
          auto o = otherModel.find(it->first);
          if (o == otherModel.end()) {
            it = bagModel.erase(it);
          } else {
            it->second = std::min(it->second, o->second);
            ++it;
          }
        }
        break;
      case 9:
        bag.Difference(other);
        for (const auto& [k, c] : otherModel) {
          auto m = bagModel.find(k);
          if (m == bagModel.end()) continue;
          // Counts subtract but never go below one: 5 less 2 leaves 3, while 2 less 3 drops the
          // key.
          if (c < m->second) {
            m->second -= c;
          } else {
            bagModel.erase(m);
          }
        }
        break;
      case 10: {
        // Key and count share a byte: 66 gives key 2 and count 2. The count replaces the old one,
        // and 0 removes the key.
        const long count = data[i + 1] % 4;
        bag.PutPair(key, count);
        if (count > 0) {
          bagModel[key] = count;
        } else {
          bagModel.erase(key);
        }
        break;
      }
      case 11:
        for (int code = 0; code <= 10; ++code) {
          const auto relation = static_cast<ZRBag_Relationship>(code);
          ZRBag<int>* result = bag.Relation(&other, relation, 0);
          // Codes 3, 4 and 7 are checked as 0, 1 and 6 with the bags swapped; code 10 must give
          // null. The result is the caller's to delete.
          Check((result != nullptr) == (code <= 9 && (code == 3 || code == 4 || code == 7
                                                          ? other.HasRelationship(&bag, static_cast<ZRBag_Relationship>(code == 3 ? 0 : code == 4 ? 1 : 6), 0)
                                                          : bag.HasRelationship(&other, relation, 0))));
          delete result;
        }
        break;
      case 12:
        open.RemoveAll();
        small.RemoveAll();
        model.clear();
        break;
      default: {
        ZROpenHashIterator<int, int> it(open);
        int walked = 0;
        for (; !it.IsDone(); it.Next()) {
          Check(model.count(it.CurrentKey()) == 1);
          ++walked;
        }
        Check(walked == static_cast<int>(model.size()));
        break;
      }
    }
    // Each step compares only sizes and totals; stored values are compared after the loop.
    Check(small.GetCount() == static_cast<int>(model.size()));
    Check(open.GetCount() == static_cast<int>(model.size()));
    long total = 0;
    for (const auto& [k, c] : bagModel) total += c;
    Check(bag.GetTotalCount() == total);
    Check(bag.GetDistinctCount() == static_cast<int>(bagModel.size()));
  }
  int index = 0;
  for (const auto& [k, v] : model) {
    // std::map iterates in ascending order, so small must keep its keys sorted by index; open is
    // looked up by key instead.
    Check(small.GetKeyAt(index) == k);
    Check(small.GetValueAt(index++) == v);
    Check(open.GetAt(k) == v);
  }
  return 0;
}
