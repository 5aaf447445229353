#pragma once
// ZRLVNuLeistungsItem: the mix-in of the subcontractor group, position and
// text position. It keeps the item's tree of award approaches (its root, a
// ZRVergabeAnsatzRoot bound to the item: under the root one node per award
// unit the item belongs to, under each of those one approach per bidder)
// and a cache from the key (award unit, bidder) to the bidder approach. The
// cache owns nothing: the approaches belong to the tree. The mix-in holds
// its root while it keeps it.
//
// A copy starts without root and with an empty cache, and assignment keeps
// the target's own: two items never share one approach tree (clearing one
// item's tree must not empty another's).

#include "award/ZRVergabeAnsatz.h"
#include "support/ZRArray.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRSColl.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLvNuEpAnteilDefinition;
class ZRVergabeEinheit;
class ZRVergabeBieter;

using ZRVergabeAnsatzCache = ZRSmallHash<ZRVergabeAnsatzKey, ZRVergabeAnsatz*>;

class ZRLVNuLeistungsItem {
 public:
  using AE = ZRVergabeEinheit*;
  using B = ZRVergabeBieter*;

  ZRLVNuLeistungsItem() = default;
  ZRLVNuLeistungsItem(const ZRLVNuLeistungsItem&) {}
  ZRLVNuLeistungsItem& operator=(const ZRLVNuLeistungsItem&) { return *this; }
  // NuReInitialize; the root forgets the item.
  virtual ~ZRLVNuLeistungsItem();

  virtual int HasNUVergabeEinheit(AE) { return 0; }
  virtual ZRVergabeAnsatz* GetVergabeAnsatz(AE, B, ZRVergabeAnsatz*& /*parent*/) { return nullptr; }
  virtual ZRVergabeAnsatz* GetVergabeAnsatz() { return nullptr; }
  virtual int CreateVergabeAnsatz(AE, B, ZRVergabeAnsatz*&) { return 0; }
  virtual ZRExtendedCurrencyNumber GetNuEP(AE, B, ZRVergabeAnsatz*) { return {}; }
  virtual int IsLVNUItemPosition() { return 0; }
  virtual int IsLVNuItemTextPosition() { return 0; }
  virtual bool IsLVNUItemGroup() { return false; }
  // Drops the key's cache entry.
  virtual void RemoveFromVergabeAnsatzSH(const ZRVergabeAnsatzKey& key);
  // Drops every cache entry of the award unit.
  virtual void RemoveFromVergabeAnsatzSHAt(AE ae);
  // Empties the cache.
  virtual void RemoveAllVergabeAnsatzSH();
  // The remark of a real bidder's approach; empty without.
  virtual ZRString GetNuBemerkung(AE ae, B b);
  // Stores the remark in the real bidder's approach (made when needed).
  virtual void SetNuBemerkung(const ZRString& text, AE ae, B b);
  virtual bool IsReLePos() { return false; }
  virtual bool IstReLeAgNtPos() { return false; }
  virtual int GetAllNuRefs(ZRPtrArray<class ZRLVNuPosItemZuordnung*>&, ZRLVItem*, class ZRLV*) { return 0; }
  virtual bool HasAndMayEditNuReLePos(AE) { return false; }
  virtual int AddToVergabeEinheit(AE) { return 0; }

  // What an approach asks of its subcontractor position (the position
  // answers; the group and text position have no mark and no shares): the
  // NU mark of the unit, bidder and approach (all null: the position's own
  // mark), and the sum of the bidder's unit-price shares of the approach.
  virtual long GetNuKennzeichen(AE, B, ZRVergabeAnsatz*) { return 0; }
  // Sets the mark of the unit and bidder (null: the position's own); 0 when refused.
  virtual int SetNuKennzeichen(int /*code*/, AE, B) { return 0; }
  virtual ZRExtendedCurrencyNumber GetNuEpAnteilSum(ZRVergabeAnsatz*) { return {}; }

  // What the field interface of the LV asks of a subcontractor position or
  // group per award unit and bidder (the classes that store or compute them
  // answer; here no value, no mark, false, null, nothing):
  // the bidder's unit-price share of a definition, the bidder's total unit
  // price and quantity, the unit-price alignment and its reference bidder.
  virtual ZRExtendedCurrencyNumber GetNuEPAnteil(AE, B, ZRLvNuEpAnteilDefinition*) { return {}; }
  virtual void SetNuEPAnteil(const ZRCurrencyNumber&, AE, B, ZRLvNuEpAnteilDefinition*) {}
  virtual ZRExtendedCurrencyNumber GetNuEPGesamt(AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuBieterMenge(AE, B) { return {}; }
  virtual void SetNuBieterMenge(const ZRNumber&, AE, B) {}
  virtual B GetNuEPAngleichungRef(AE, B) { return nullptr; }
  virtual void SetNuEPAngleichung(const ZRCurrencyNumber&, AE, B) {}
  // A group's alignment sum of the calculation index, and its bidder factor.
  virtual ZRExtendedCurrencyNumber GetNuEPAngleichung(AE, B, int /*calc*/) { return {}; }
  virtual ZRExtendedNumber GetBieterAAF(AE, B) { return {}; }
  // The NU mark texts of the bidder, the index of the mark among them, the
  // text of an index, and the check of the bidders' marks after a change.
  virtual long GetNuKennzeichenIndex(AE, B) { return 0; }
  virtual void GetNuKennzeichenStringArr(AE, B, ZRSColl<ZRString>& /*texts*/) {}
  virtual ZRString GetNuKennzeichenString(long /*index*/) { return {}; }
  virtual int CheckBieterNuKennzeichen(int /*repair*/) { return 0; }
  // Lump sums: the lump-sum position the bidder put this one under, whether
  // this one is such a lump sum, is lump-summed, is apportioned, or has
  // lump-summed positions; whether the bidder's price is a number.
  virtual ZRLVLeistungsItem* GetPauschalPos(AE, B) { return nullptr; }
  virtual bool IsPauschalPos(AE, B) { return false; }
  // The bidder the position is lump-summed for (null: none).
  virtual B IsPauschaliert(AE, B) { return nullptr; }
  virtual bool IsUmgelegt(AE, B) { return false; }
  virtual bool HasPauschaliertePositions(AE, B) { return false; }
  virtual bool IsBieterNOTNaN(AE, B) { return false; }
  // Whether the bidder's total is shown in brackets or hidden.
  virtual bool MustBracketGP(unsigned char /*qt*/, B) { return false; }
  virtual bool MustHideGP(AE, B, unsigned char /*qt*/) { return false; }
  // Invoice values of the award bidder: before invoicing, invoiced, the
  // previous invoice and the accrual (calculation index, quantity type).
  virtual ZRExtendedNumber GetNuVorAbrechnung(int, unsigned char, AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuRechnungsWert(int, unsigned char, AE, B) { return {}; }
  virtual ZRExtendedNumber GetNuRechnungsWertAlt(int, unsigned char, AE, B) { return {}; }
  virtual ZRExtendedNumber GetAbgrenzungNU(int, unsigned char, AE, B) { return {}; }
  // The award state of the position over units (flags per unit: awarded
  // to it); 0 or 1, higher when mixed.
  virtual int GetNUVergabeStatus(ZRPtrArray<ZRVergabeEinheit*>& /*units*/, ZRArray<int>& /*flags*/) { return 2; }
  // What the award returned into the position.
  virtual ZRString GetRueckBieterName() { return {}; }
  virtual ZRString GetRueckInfo() { return {}; }
  virtual ZRNumber GetRueckKostEinheit() { return {}; }

  // ---- the tree and the cache --------------------------------------------------------
  ZRVergabeAnsatzRoot* NuGetVergabeAnsatz() const { return m_vergabeAnsatzRoot; }
  // Installs the root (null: none); a service item binds the root to itself.
  void NuSetVergabeAnsatz(ZRVergabeAnsatzRoot* root);
  // The bidder approach of (unit, bidder), or with a null bidder the unit's
  // node; parent receives the unit's node. Bidder approaches found are cached.
  ZRVergabeAnsatz* NuGetVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& parent);
  // Finds or makes the bidder approach of a real bidder; 0 when refused.
  int NuCreateVergabeAnsatz(AE ae, B b, ZRVergabeAnsatz*& out);
  // The product of the factors of the ancestors up to the LV root; empty
  // when none has one (no value for the LV root itself).
  ZRExtendedNumber NuGetNuParentGesamtAAF(AE ae, B b);
  // Clears and forgets the root, empties the cache.
  void NuReInitialize();
  // The item as a service item (the three subcontractor classes are).
  ZRLVLeistungsItem* CastToLeistungItem();
  const ZRVergabeAnsatzCache& GetVergabeAnsatzCache() const { return m_vergabeAnsatzSH; }

 private:
  ZRVergabeAnsatzRoot* m_vergabeAnsatzRoot = nullptr;
  ZRVergabeAnsatzCache m_vergabeAnsatzSH{8};
};
