#pragma once
// ZRLVMegaRoot: a synthetic group above the roots of several LVs. The
// application makes one, hangs LV roots below it (AddMegaChildNode: each root
// keeps being the root of its own tree) and calculates it
// (CalculateMegaTreePart). It is never stored, so it has no class record of
// its own; a copy is a fresh mega root without children, texts or values.

#include "positions/ZRLVGroup.h"

class ZRLVMegaRoot : public ZRLVGroup {
 public:
  ZRLVMegaRoot() = default;
  // Nothing of the source is taken over.
  ZRLVMegaRoot(const ZRLVMegaRoot&) : ZRLVGroup() {}
  ZRLVMegaRoot& operator=(const ZRLVMegaRoot& other) {
    ZRLVGroup::operator=(other);
    return *this;
  }
  ~ZRLVMegaRoot() override = default;
  ZRModelObject* Dup() const override { return new ZRLVMegaRoot(*this); }

  void Initialize() override {}
  void ReInitialize() override {}
  int IsLVItemMegaRoot() const override { return 1; }
  // The calc item's cost of the category (per currency); empty without calc item.
  ZRNumber GetKostenPerCategory(short category, int index, MengenTyp qt) override;
  ZRNumber GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int index,
                                              MengenTyp qt) override;
};
