#pragma once
// The records of the period change of an order LV: the share of one item (or
// of the whole LV) and the collection of shares of one period change. The
// order LV gives the slots their meaning (ZRLVAuftragPeriode.cpp); the records
// own what they hold, tell whether they hold anything and release it. Copies
// own deep copies of every collection, so a copy and its source never free
// one collection twice.

#include "costestimate/ZRLVKostenartKey.h"
#include "support/ZRCurrencyNumber.h"
#include "support/ZRDate.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"

class ZRKostenart;
class ZRPersistent;
class ZRStundenart;

class ZRLVAnteilPeriodenWechselInfo {
 public:
  // Values per cost-type key (slots 1 to 11 and 15).
  using CostHash = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
  // NT costs (slots 12 to 14): per cost type, currency numbers by a long key.
  using NtInner = ZRSmallHash<long, ZRCurrencyNumber>;
  using NtHash = ZRSmallHash<ZRKostenart*, NtInner*>;
  // Hour-type quantities and hours (slots 16 to 19).
  using HourHash = ZRSmallHash<ZRStundenart*, ZRExtendedNumber>;
  // The further collections (slots 20 to 23): numbers by a long key.
  using Collection = ZRSmallHash<long, ZRNumber>;
  // A percentage per cost type (slot 24).
  using PercentHash = ZRSmallHash<ZRKostenart*, ZRNumber>;

  ZRLVAnteilPeriodenWechselInfo() = default;
  ZRLVAnteilPeriodenWechselInfo(const ZRLVAnteilPeriodenWechselInfo& other);
  ZRLVAnteilPeriodenWechselInfo& operator=(const ZRLVAnteilPeriodenWechselInfo& other);
  ~ZRLVAnteilPeriodenWechselInfo();

  // The slots; a record owns what its pointer slots hold (assign a new
  // collection, or null after releasing it yourself).
  CostHash*& CostSlot(int slot);        // 1 .. 11 and 15
  NtHash*& NtSlot(int slot);            // 12 .. 14
  HourHash*& HourSlot(int slot);        // 16 .. 19
  Collection*& CollectionSlot(int slot);  // 20 .. 23
  PercentHash*& PercentSlot() { return m_percents; }  // 24
  ZRNumber& NumberSlot(int slot);       // 25 .. 31
  long& ValueSlot() { return m_value; }  // 32

  // Every value empty or zero (also without entries).
  static bool IsAllNaN(const CostHash& hash);
  static bool IsAllNaNnt(const NtHash& hash);
  // True when the record holds nothing that counts (slot 16 and the number
  // in slot 25 do not).
  bool IsEmpty() const;
  // Deletes every inner hash and then the hash; nothing for null.
  static void ClearNTCosts(NtHash* hash);

 private:
  void Release();
  void CopyFrom(const ZRLVAnteilPeriodenWechselInfo& other);

  CostHash* m_cost[11] = {};
  NtHash* m_nt[3] = {};
  CostHash* m_cost15 = nullptr;
  HourHash* m_hours[4] = {};
  Collection* m_collections[4] = {};
  PercentHash* m_percents = nullptr;
  ZRNumber m_numbers[7];
  long m_value = 0;
};

class ZRLVPeriodenWechselInfo {
 public:
  // Keyed by the item or the LV the share belongs to.
  using ShareHash = ZRSmallHash<ZRPersistent*, ZRLVAnteilPeriodenWechselInfo*>;
  using ShareArray = ZRPtrArray<ZRLVAnteilPeriodenWechselInfo*>;

  ZRLVPeriodenWechselInfo() = default;
  ZRLVPeriodenWechselInfo(const ZRLVPeriodenWechselInfo& other);
  ZRLVPeriodenWechselInfo& operator=(const ZRLVPeriodenWechselInfo& other);
  ~ZRLVPeriodenWechselInfo();

  // Owned: the hashes, the array and every record in them. The period
  // change keeps the shares of the LV (and of the parent projects' LVs) in
  // Shares and those of the child projects' LVs in ChildShares.
  ShareHash*& Shares() { return m_shares; }
  ShareHash*& ChildShares() { return m_childShares; }
  ShareArray*& ShareArraySlot() { return m_shareArray; }
  // The old and the new cut-off date of the period.
  ZRDate& From() { return m_from; }
  ZRDate& To() { return m_to; }
  // Not owned.
  void*& Reference() { return m_reference; }

 private:
  void Release();
  void CopyFrom(const ZRLVPeriodenWechselInfo& other);

  ShareHash* m_shares = nullptr;
  ShareHash* m_childShares = nullptr;
  ShareArray* m_shareArray = nullptr;
  ZRDate m_from;
  ZRDate m_to;
  void* m_reference = nullptr;
};
