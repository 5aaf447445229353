#pragma once
// ZRVergabeAnsatz: the award approach, the offer record of one item of a
// subcontractor LV for one award unit and one real bidder: the bidder's unit
// price with its unit-price shares, its own quantity, its factor (AAF), the
// item's NU mark for the bidder, the alignment of the unit price to a
// reference bidder, the lump-sum position the item is apportioned to, and a
// remark. Every subcontractor group, position and text position owns a tree
// of approaches: its root (ZRVergabeAnsatzRoot, bound to the item), under it
// one node per award unit (unit set, no bidder), under each of those one
// approach per bidder. All nodes are rows of VERGANSATZ in the subcontractor
// LV's approach aggregate.
//
// ZRVergabeAnsatzKey: the pair (award unit, bidder) that names an approach
// and keys the subcontracting values kept per unit and bidder.

#include <cstdint>
#include <functional>

#include "platform/ZRDbAssoc.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRPersistentNode.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVLeistungsItem;
class ZRLVPosition;
class ZRLvNuEpAnteil;
class ZRLvNuEpAnteilDefinition;
class ZRVergabeEinheit;
class ZRVergabeBieter;

class ZRVergabeAnsatz : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeAnsatz)
 public:
  // Empty EP, own quantity, alignment, effective delta and remark; then Initialize.
  ZRVergabeAnsatz();
  // A new approach (as the default constructor) followed by Copy: award unit
  // and bidder stay unset, the node stands outside any tree.
  ZRVergabeAnsatz(const ZRVergabeAnsatz& other);
  // The node's assignment, then every member including unit, bidder and effective delta.
  ZRVergabeAnsatz& operator=(const ZRVergabeAnsatz& other);
  ~ZRVergabeAnsatz() override;
  ZRModelObject* Dup() const override { return new ZRVergabeAnsatz(*this); }

  // Factor 1, no alignment, NU mark 6 ("u.A."), no award unit.
  virtual void Initialize();
  // Takes over the values of another approach; unit and bidder stay.
  virtual void Copy(ZRVergabeAnsatz& other);
  // The node reached by following the parents.
  virtual ZRVergabeAnsatz* GetRoot();
  // The item's LV, null without item.
  virtual ZRLV* GetLV();
  // The item that owns the tree (through the root), null without.
  virtual ZRLVLeistungsItem* GetLvLeistungsItemRef();
  // Marks LV, item and the approach modified.
  virtual void SetModified();
  using ZRPersistentNode::SetModified;

  void DoDataExchange(ZRDataExchange& dx) override;
  // The node's part only.
  void ReInitialize() override { ZRPersistentNode::ReInitialize(); }
  ZRLV* GetBo() { return GetLV(); }
  int IsRootItem() const override { return 0; }

  // ---- unit, bidder, lump-sum position ----------------------------------------------
  ZRVergabeEinheit* GetVergabeEinheit();
  ZRVergabeBieter* GetVergabeBieter();
  ZRLVPosition* GetNuPauschalPos();
  void SetVergabeEinheit(ZRVergabeEinheit* unit);
  void SetVergabeBieter(ZRVergabeBieter* bidder);
  // 0 when unchanged, else 1.
  int SetNuPauschalPos(ZRLVPosition* position);

  // ---- prices, shares, quantity, factor, remark ---------------------------------------
  // The share's value for the definition (empty when the approach has no
  // share of it); without definition the EP.
  // The column whose stored reference (unit or bidder) names no row, with
  // the id it names; null when both resolve or were never set.
  const char* UnresolvedRef(ZRPObjId& named);
  ZRCurrencyNumber GetBieterPreis(ZRLvNuEpAnteilDefinition* def = nullptr);
  // GetBieterPreis plus the effective delta when both have values.
  ZRCurrencyNumber GetBieterPreisPS(ZRLvNuEpAnteilDefinition* def = nullptr);
  // Sets the share of the definition (made when missing) or, without
  // definition, the EP; shares are never dropped here. Nothing without award
  // unit, or when the bidder's prices are fixed and the item is no RE/LE position.
  void SetBieterPreis(const ZRCurrencyNumber& value, ZRLvNuEpAnteilDefinition* def = nullptr);
  // The number of share definitions of the award unit (0 without unit).
  int GetNumEPAnteile();
  // Empties the array and appends the approach's shares.
  bool GetLvNuEpAnteilArray(ZRPtrArray<ZRLvNuEpAnteil*>& shares);
  // At least one share definition of the unit has no value (false without definitions).
  bool IsOneEPAnteilNaN();
  // No share definition of the unit has a value (true without definitions).
  bool IsEPAnteileNaN();
  // Whether a share uses the definition (false then, without remove); with
  // remove, those shares go and the answer is true.
  bool CheckRemoveEpAnteilDef(ZRLvNuEpAnteilDefinition* def, bool remove);
  ZRNumber GetBieterMenge() const { return m_bieterMenge; }
  void SetBieterMenge(const ZRNumber& value);
  ZRNumber GetEffektivDelta() const { return m_effektivDelta; }
  void SetEffektivDelta(const ZRNumber& value);
  // A copy of the factor; 1 without formula when its value is empty.
  ZRFormulaNumber GetBieterFaktor() const;
  // 0 (nothing changes) when the bidder's prices are fixed or the factor is
  // equal in value and formula, else 1.
  int SetBieterFaktor(const ZRFormulaNumber& factor);
  // The bidder's; false without bidder.
  bool GetPricesFixed();
  const ZRString& GetBemerkung() const { return m_bemerkung; }
  void SetBemerkung(const ZRString& text);

  // ---- NU mark ---------------------------------------------------------------------------------
  long GetNuKennzeichen() const { return m_nuKennzeichen; }
  // 0, 2, 3, 4, 5 and 6.
  static bool IsValidNuKennzeichen(long code);
  // 0 for an invalid code, else 1 (the code stored when it differs).
  int SetNuKennzeichen(long code);
  bool IsPauschalAns() const { return m_nuKennzeichen == 4; }
  bool IsPauschaliert();

  // ---- alignment -------------------------------------------------------------------------------
  // Stores the reference bidder (a bidder that is not real as null) with its
  // kind; 1 when either changed.
  int SetNuEPAngleichungRef(ZRVergabeBieter* bidder);
  // A real reference (kind 0 or 2) as stored; another kind resolves to the
  // unit's computed bidder of that kind.
  ZRVergabeBieter* GetNuEPAngleichungRef();
  int GetNuEPAngleichungRefTyp() const { return m_epAngleichungRefTyp; }
  ZRCurrencyNumber GetNuEPAngleichung() const { return m_epAngleichung; }
  // 0 when the value is no change, else 1.
  int SetNuEPAngleichung(const ZRCurrencyNumber& value);
  bool HasNuEPAngleichung();
  bool IsUmgelegt() { return GetNuEPAngleichungRef() != nullptr; }
  bool IsEPUmgelegt();
  // The check of the mark 6 ("u.A.", incomplete offer) of a subcontractor position.
  void CheckuA();

 protected:
  // The item as a subcontractor position, null when it is none.
  ZRLVLeistungsItem* NuPosition();

 private:
  bool HasPrice();
  ZRLvNuEpAnteil* FindShare(ZRLvNuEpAnteilDefinition* def);
  void UnitDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs);

  ZRDbAssoc<ZRLV, 1> m_foreignKey;
  ZRDbAssoc<ZRVergabeEinheit> m_vergabeEinheitPtr;
  ZRDbAssoc<ZRVergabeBieter> m_vergabeBieterPtr;
  // The unit and bidder ids the row was read with (written back while unresolved).
  ZRPObjId m_storedUnitId{};
  ZRPObjId m_storedBidderId{};
  ZRCurrencyNumber m_einheitsPreis;
  ZRNumber m_bieterMenge;
  ZRFormulaNumber m_aufAbschlagsfaktor;
  long m_nuKennzeichen = 6;
  // Items hold their approach trees: a reference back to an item holds nothing.
  ZRDbAssoc<ZRLVPosition, 1> m_pauschPosPtr;
  long m_epAngleichungRefTyp = 0;
  ZRDbAssoc<ZRVergabeBieter> m_nuEpAnglRefPtr;
  ZRCurrencyNumber m_epAngleichung;
  ZRDbAggrSet<ZRLvNuEpAnteil> m_nuEpAnteilAggr;
  ZRString m_bemerkung;
  ZRNumber m_effektivDelta;
};

// The root of an item's approach tree, bound to the item (LVITEMREF); its
// own approach values are never used.
class ZRVergabeAnsatzRoot : public ZRVergabeAnsatz {
  ZR_DECLARE_DYNCREATE(ZRVergabeAnsatzRoot)
 public:
  ZRVergabeAnsatzRoot() { m_lvLeistungsItemPtr.SetOwner(this); }
  // An empty root: default approach values, no item.
  ZRVergabeAnsatzRoot(const ZRVergabeAnsatzRoot&) : ZRVergabeAnsatzRoot() {}
  // The approach part and the item reference.
  ZRVergabeAnsatzRoot& operator=(const ZRVergabeAnsatzRoot& other);
  ZRModelObject* Dup() const override { return new ZRVergabeAnsatzRoot(); }

  void Initialize() override {}
  void ReInitialize() override {}
  // Does nothing.
  virtual void Copy(ZRVergabeAnsatzRoot&) {}
  using ZRVergabeAnsatz::Copy;
  ZRLVLeistungsItem* GetLvLeistungsItemRef() override { return m_lvLeistungsItemPtr.Get(); }
  // The id the row names its item by (before a load of the item tried it).
  const ZRPObjId& GetLvLeistungsItemId() const { return m_lvLeistungsItemPtr.GetObjId(); }
  // Stores the item and marks the approach modified when it differs.
  virtual void SetLvLeistungsItemRef(ZRLVLeistungsItem* item);
  int IsRootItem() const override { return 1; }
  void DoDataExchange(ZRDataExchange& dx) override;
  // The item goes: the root forgets it without a change mark.
  void ForgetLvLeistungsItem() { m_lvLeistungsItemPtr = static_cast<ZRLVLeistungsItem*>(nullptr); }
  // Appends the units of the approaches below the root, the active ones at
  // the head, the others in order; answers how many were appended.
  int GetVergabeEinheiten(ZRPtrArray<ZRVergabeEinheit*>& units) const;
  // Whether an approach below the root belongs to the unit.
  bool HasVergabeEinheit(const ZRVergabeEinheit* unit) const;

 private:
  ZRDbAssoc<ZRLVLeistungsItem, 1> m_lvLeistungsItemPtr;
};

// The pair (award unit, bidder).
class ZRVergabeAnsatzKey {
 public:
  ZRVergabeAnsatzKey() = default;
  ZRVergabeAnsatzKey(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder) : m_vergabeEinheit(unit), m_vergabeBieter(bidder) {}
  // The approach's unit and bidder; a null approach gives the empty key.
  explicit ZRVergabeAnsatzKey(ZRVergabeAnsatz* approach);
  void Copy(const ZRVergabeAnsatzKey& other) { *this = other; }

  ZRVergabeEinheit* GetVergabeEinheit() const { return m_vergabeEinheit; }
  ZRVergabeBieter* GetVergabeBieter() const { return m_vergabeBieter; }

  // By the unit's address, then the bidder's, both as unsigned numbers.
  friend bool operator<(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) {
    const auto ua = reinterpret_cast<std::uintptr_t>(a.m_vergabeEinheit);
    const auto ub = reinterpret_cast<std::uintptr_t>(b.m_vergabeEinheit);
    if (ua != ub) return ua < ub;
    return reinterpret_cast<std::uintptr_t>(a.m_vergabeBieter) < reinterpret_cast<std::uintptr_t>(b.m_vergabeBieter);
  }
  friend bool operator>(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) { return b < a; }
  friend bool operator>=(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) { return !(a < b); }
  friend bool operator<=(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) { return !(b < a); }
  friend bool operator==(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) {
    return a.m_vergabeEinheit == b.m_vergabeEinheit && a.m_vergabeBieter == b.m_vergabeBieter;
  }
  friend bool operator!=(const ZRVergabeAnsatzKey& a, const ZRVergabeAnsatzKey& b) { return !(a == b); }

 private:
  ZRVergabeEinheit* m_vergabeEinheit = nullptr;
  ZRVergabeBieter* m_vergabeBieter = nullptr;
};
