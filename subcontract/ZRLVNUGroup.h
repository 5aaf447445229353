#pragma once
// ZRLVNUGroup: the group of a subcontractor LV and the base of the LV root.
// It carries the subcontracting mix-in: its tree of award approaches and the
// cache of its bidder approaches. The subcontracting values of the group
// (own costing, GdV, award values, bidder prices and ranks) are computed by
// the subcontractor LV's calculation; until then the group answers the
// neutral defaults of the subcontracting interface, which the root calls
// unchanged.

#include "positions/ZRLVGroup.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

class ZRLVNUGroup : public ZRLVGroup, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;

  ZRLVNUGroup() = default;
  explicit ZRLVNUGroup(ZRLVLeistungsItem& source) : ZRLVGroup(source) {}
  // The copy starts without approach tree; assignment keeps the target's own.
  ZRLVNUGroup(const ZRLVNUGroup& other) : ZRLVGroup(other), ZRLVNuLeistungsItem() {}
  ZRLVNUGroup& operator=(const ZRLVNUGroup& other) {
    ZRLVGroup::operator=(other);
    return *this;
  }
  ~ZRLVNUGroup() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVNUGroup)
  ZRModelObject* Dup() const override { return new ZRLVNUGroup(*this); }
  // The group's, then the approach tree and its cache go.
  void ReInitialize() override;

  // ---- the approaches, through the mix-in ------------------------------------------
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  ZRVergabeAnsatz* GetVergabeAnsatz() override { return NuGetVergabeAnsatz(); }
  void SetVergabeAnsatz(ZRVergabeAnsatzRoot* root) override { NuSetVergabeAnsatz(root); }
  int CreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out) override { return NuCreateVergabeAnsatz(ae, b, out); }
  ZRExtendedNumber GetNuParentGesamtAAF(AE ae, B b) override { return NuGetNuParentGesamtAAF(ae, b); }
  ZRString GetNuBemerkung(AE ae, B b) override { return ZRLVNuLeistungsItem::GetNuBemerkung(ae, b); }
  void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) override {
    ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(key);
  }
  void RemoveAllVergabeAnsatzSH() override { ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH(); }

  // Both bases name these; the item's and the subcontracting forms stand side by side.
  using ZRLVGroup::MustBracketGP;
  using ZRLVNuLeistungsItem::MustBracketGP;
  using ZRLVGroup::MustHideGP;
  using ZRLVNuLeistungsItem::MustHideGP;
  using ZRLVItem::GetNuEPAngleichung;
  using ZRLVNuLeistungsItem::GetNuEPAngleichung;

  // ---- both interfaces answer alike ----------------------------------------------------
  bool IsLVNUItemGroup() override { return true; }
  int IsLVNUItemPosition() override { return 0; }
  int IsLVNuItemTextPosition() override { return 0; }
  int HasNUVergabeEinheit(AE) override { return 0; }
  using ZRLVItem::GetNuEP;
  ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) override { return {}; }
  bool IsReLePos() override { return false; }
  bool HasAndMayEditNuReLePos(AE) override { return false; }
  void RemoveFromVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>&) override {}
  // Empties the group's award-unit dictionary (the group keeps none yet).
  virtual void ResetVergabeEinheitenDict() {}
};
