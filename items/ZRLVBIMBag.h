#pragma once
// ZRLVBIMBag: the owned bag of BIM object ids of a position or group, null
// until first needed. Copies start without a bag and an assignment keeps the
// target's own, so two items never share one.

#include "support/ZRBag.h"
#include "support/ZRString.h"

class ZRLVBIMBag {
 public:
  ZRLVBIMBag() = default;
  ZRLVBIMBag(const ZRLVBIMBag&) {}
  ZRLVBIMBag& operator=(const ZRLVBIMBag&) { return *this; }
  ~ZRLVBIMBag() { delete m_bag; }

  ZRBag<ZRString>* Get() const { return m_bag; }
  // Made on first use: hash of texts, size 4, named "ZRBag".
  ZRBag<ZRString>* GetOrCreate();
  // -1 without bag, else the number of ids held (each occurrence counted).
  long GetNumElements() const;
  int Has(const ZRString& id) const { return m_bag && m_bag->Contains(id) ? 1 : 0; }
  // Empties the bag when there is one (the bag stays).
  void RemoveAll() {
    if (m_bag) m_bag->RemoveAll();
  }

  // Takes every id of `from` that `into` lacks, with its count in `from`; an
  // id already in `into` keeps its count.
  static void Merge(ZRBag<ZRString>& into, const ZRBag<ZRString>& from);

  // Set while ids are read from the free string: the owner is not marked
  // modified by what loading restores.
  bool reading = false;

 private:
  ZRBag<ZRString>* m_bag = nullptr;
};
