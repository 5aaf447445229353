#pragma once
// An award unit (AE) of a subcontractor LV and the tree of award units, as
// far as the LV, its items and their award approaches ask them. The unit is a
// node of the LV's award-unit tree (the units are the children of its root)
// and a stored record (table VERGEINHEIT) with its short designation and
// order number, which an order LV names as the unit it was awarded through
// (LVBO.NUAEREF). The award-unit operations of the award fill the other
// answers in; here a unit answers neutrally: no share definitions, no
// bidders, not active, no RE/LE quantities.

#include <memory>

#include "platform/ZRPersistentNode.h"
#include "support/ZRDate.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRAuftragsLvUpdateHelper;
class ZRLV;
class ZRLVLeistungsItem;
class ZRLvNuEpAnteilDefinition;
class ZRVergabeBieter;

class ZRVergabeEinheit : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeEinheit)
 public:
  ZRVergabeEinheit() = default;
  ZRVergabeEinheit(const ZRVergabeEinheit&) = default;
  ZRVergabeEinheit& operator=(const ZRVergabeEinheit&) = default;
  ~ZRVergabeEinheit() override = default;
  void DoDataExchange(ZRDataExchange& dx) override;

  ZRString GetKurzBez() const { return m_kurzBez; }
  // A change marks the unit modified.
  void SetKurzBez(const ZRString& text);
  int GetPos() const { return m_pos; }
  void SetPos(int pos);

  // Appends the unit's share definitions to the array and answers how many
  // it appended (none here).
  virtual int GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& /*defs*/) { return 0; }
  // The root of the unit's bidder subtree (the award bidder), null when none.
  virtual ZRVergabeBieter* GetVergabeBieter() { return nullptr; }
  // Whether the bidder is one of the unit's real bidders.
  virtual int HasRealBieter(ZRVergabeBieter* /*bidder*/) { return 0; }
  // The first computed bidder whose kind holds the mask, into `out` (which
  // keeps its value when the unit has none); answers non-zero when found.
  virtual int GetBieter(ZRVergabeBieter*& /*out*/, int /*mask*/) { return 0; }
  // The reference bidders of the quantity type into the array; true when the
  // unit names any.
  virtual bool GetBezugsBieter(unsigned char /*qt*/, ZRPtrArray<ZRVergabeBieter*>& /*out*/) { return false; }
  // The bidder that incomplete offers are aligned to by default, null when none.
  virtual ZRVergabeBieter* GetDefaultNuEPAngleichungRef() { return nullptr; }
  // The active unit among the unit and its siblings, null when none is.
  virtual ZRVergabeEinheit* GetVergabeEinheitActive() { return nullptr; }
  // Whether the unit keeps RE/LE quantities of the subcontractor.
  virtual bool IsNuReLeMengen() { return false; }
  // Whether the unit is awarded completely or partly, and to which bidder
  // (into `bidder` when given).
  virtual bool IsVergabeDone(ZRVergabeBieter** bidder) {
    if (bidder) *bidder = nullptr;
    return false;
  }
  virtual bool IsTeilVergabe(ZRVergabeBieter** bidder) {
    if (bidder) *bidder = nullptr;
    return false;
  }
  // Whether the award results go back into the cost estimates of the LVs.
  virtual bool IsRueckInKasVonLVs() { return false; }
  // The order LVs the unit takes its positions from, appended to the array.
  virtual int GetSourceAuftragLVs(ZRPtrArray<ZRLV*>& /*lvs*/) { return 0; }
  // The unit's subcontractor positions, appended to the array.
  virtual int GetPositionArray(ZRPtrArray<ZRLVLeistungsItem*>& /*positions*/) { return 0; }
  // The update of the unit's single source order LV from its results.
  virtual std::unique_ptr<ZRAuftragsLvUpdateHelper> CreateAuftragsLvUpdateHelper();
  // The date of the award, empty when none.
  virtual ZRDate GetVergabeDatum() { return {}; }

  // ---- what the field interface of the LV reads and writes --------------------------------
  // The bidder at an index of the unit's bidder list (99: the award
  // bidder), null out of range; the list itself (kind mask, flags, order).
  virtual ZRVergabeBieter* GetBieter(int number);
  virtual int GetBieter(ZRPtrArray<ZRVergabeBieter*>& /*list*/, int /*type*/, int /*flag*/, int /*sort*/,
                        int /*flag2*/) {
    return 0;
  }
  // Switches: effective prices include the AAF; additional costs and general
  // conditions are apportioned by effective price; lump sums are aligned.
  virtual int IsEffPreisEpInclAAF() { return 1; }
  virtual int IsEffPreisZusatzkostenUmlage() { return 0; }
  virtual int IsEffPreisGeneralienUmlage() { return 0; }
  virtual int IsPauschposAngleichung() { return 0; }
  // Recalculation of the bidder's values (all bidders for null), and of the
  // lump-sum alignment; the latter answers whether something changed.
  virtual void Recalc(ZRVergabeBieter* /*bidder*/, ZRLVLeistungsItem* /*position*/) {}
  virtual bool RecalcPauschAngl(ZRVergabeBieter* /*bidder*/, ZRLVLeistungsItem* /*lumpSum*/,
                                ZRLVLeistungsItem* /*apportioned*/, bool /*flag*/) {
    return false;
  }
  // Sums of the unit: the bidder's alignment, the award volume, the supplements.
  virtual ZRExtendedNumber GetEPAngleichungsSummeProBieter(int /*calc*/, unsigned char /*qt*/,
                                                           ZRVergabeBieter* /*bidder*/) {
    return {};
  }
  virtual ZRExtendedNumber GetVergabeVolumen(int /*flag*/, unsigned char /*qt*/, bool /*vtw*/) { return {}; }
  virtual ZRExtendedNumber GetNachtragsSumme() { return {}; }
  // Texts of the unit.
  virtual ZRString GetBez() { return {}; }
  virtual void SetBez(const ZRString& /*text*/) {}
  virtual void SetKurzBez(const ZRString& text, int /*flag*/) { SetKurzBez(text); }
  virtual ZRString GetVergabeBearbeiter() { return {}; }
  virtual ZRString GetZielKAS() { return {}; }
  virtual ZRString GetBezBezugsBieter() { return {}; }

 private:
  ZRString m_kurzBez;
  int m_pos = 0;
};

// The root of the award-unit tree (its children are the units).
class ZRVergabeEinheitRoot : public ZRVergabeEinheit {
  ZR_DECLARE_DYNCREATE(ZRVergabeEinheitRoot)
 public:
  int IsRootItem() const override { return 1; }
};

// The award-unit tree of a subcontractor LV.
class ZRVergabeEinheitTree : public ZRDBAggrTree {
 public:
  explicit ZRVergabeEinheitTree(ZRPersistent* owner = nullptr) : ZRDBAggrTree(owner) {}
  // A new award-unit root bound to this tree.
  ZRPersistentNode* CreateRootNode() override;
};
