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
#include "support/ZRExtendedNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLVItem;
class ZRLVLeistungsItem;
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
  virtual ZRExtendedCurrencyNumber GetNuEpAnteilSum(ZRVergabeAnsatz*) { return {}; }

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
