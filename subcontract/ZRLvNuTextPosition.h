#pragma once
// ZRLvNuTextPosition: the text position of a subcontractor LV. It has no
// prices (its subcontracting getters answer the interface's neutral values);
// it belongs to award units through its approach tree (one node per unit,
// the newest first), takes part in the RE/LE marking through its NU
// extension (LVLEIST column NUPOSREF) and registers its units with the
// subcontractor groups above.
//
// A copy takes the text-position part only: an empty approach tree and no
// extension. Assignment takes the text-position part and keeps the target's
// own tree and extension (two items never share them).

#include "platform/ZRDbAssoc.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

class ZRLVNuPosItemExt;

class ZRLvNuTextPosition : public ZRLVTextPosition, public ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;

  ZRLvNuTextPosition();
  // Turns a plain text position into a subcontractor one: its text-position data.
  explicit ZRLvNuTextPosition(ZRLVTextPosition& source);
  ZRLvNuTextPosition(const ZRLvNuTextPosition& other);
  ZRLvNuTextPosition& operator=(const ZRLvNuTextPosition& other);
  ~ZRLvNuTextPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLvNuTextPosition)
  ZRModelObject* Dup() const override { return new ZRLvNuTextPosition(*this); }
  void Initialize() override {}
  // The approach tree and its cache go, then the text position's.
  void ReInitialize() override;
  void DoDataExchange(ZRDataExchange& dx) override;
  void AfterLoad() override;
  // The kinds of flag 3 under any parent; nothing without one.
  void GetPositionsArt2Strings(ZRSColl<ZRString>& texts, int internal) override;

  // ---- NU extension ------------------------------------------------------------------------
  // The extension, null without one.
  virtual ZRLVNuPosItemExt* GetNuPosExt();
  // Installs the extension (null empties the link); marks the item modified.
  virtual void SetNuPosExt(ZRLVNuPosItemExt* ext);
  // Makes the extension when missing; answers it.
  virtual ZRLVNuPosItemExt* CreateNuPosExt();
  // The RE/LE bit of the extension; false without one (nothing is made).
  bool IsReLePos() override;
  // Sets the RE/LE bit (the extension is made when missing); the argument
  // is not looked at: the bit is only ever set. Answers the bit as it was.
  bool SetReLePos(bool on);

  // ---- award units -------------------------------------------------------------------------
  // The units of the approach tree's nodes, the active ones in front; answers how many.
  int GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) override;
  int HasNUVergabeEinheit(AE ae) override;
  bool HasAndMayEditNuReLePos(AE ae) override { return HasNUVergabeEinheit(ae) != 0; }
  // A new node for the unit at the head of the tree, registered with the
  // parent group; 0 when the item already belongs to the unit.
  int AddToVergabeEinheit(AE ae) override;
  // The unit's node goes, the groups above lose the registration and their
  // calculations (the LV root keeps its); 0 when the item is not in the unit.
  int RemoveFromVergabeEinheit(AE ae) override;

  // ---- both interfaces answer alike -----------------------------------------------------------
  int IsLVNuItemTextPosition() override { return 1; }
  int IsLVNUItemPosition() override { return 0; }
  bool IsLVNUItemGroup() override { return false; }
  ZRVergabeAnsatz* GetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent) override {
    return NuGetVergabeAnsatz(ae, b, parent);
  }
  ZRVergabeAnsatz* GetVergabeAnsatz() override { return NuGetVergabeAnsatz(); }
  void SetVergabeAnsatz(ZRVergabeAnsatzRoot* root) override { NuSetVergabeAnsatz(root); }
  void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key) override {
    ZRLVNuLeistungsItem::RemoveFromVergabeAnsatzSH(key);
  }
  void RemoveAllVergabeAnsatzSH() override { ZRLVNuLeistungsItem::RemoveAllVergabeAnsatzSH(); }
  using ZRLVTextPosition::GetNuEP;
  ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) override { return {}; }
  ZRString GetNuBemerkung(AE ae, B b) override { return ZRLVNuLeistungsItem::GetNuBemerkung(ae, b); }
  using ZRLVTextPosition::MustBracketGP;
  using ZRLVNuLeistungsItem::MustBracketGP;
  using ZRLVTextPosition::MustHideGP;
  using ZRLVNuLeistungsItem::MustHideGP;
  using ZRLVItem::GetNuEPAngleichung;
  using ZRLVNuLeistungsItem::GetNuEPAngleichung;

 private:
  ZRDbAggr<ZRLVNuPosItemExt> m_nuPosItemExtPtr;
  // NUPOSREF names a row that cannot be read: the id is kept, edits refused.
  bool m_nuPosExtUnresolved = false;
};
