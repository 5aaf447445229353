#pragma once
// The award situation of a subcontractor LV as rows of award approaches
// (ZRVergabeAnsatzAdapter: one award unit, one bidder or none, one item).
//
// ZRLVExNuAuftragsVergabe: per unit whose award is done its award bidder
// over the LV's root item, the active unit's row first (the award overview).
// ZRLVExNuBieterRangfolge: per award unit of a start item the unit's own row
// (no bidder), then its bidders by rank, the active real bidders the rank
// left out, and the pseudo bidders (own costing, GdV): the bidder ranking.
//
// Both own their rows. Every GetAuswertungsItemArray builds again and
// appends: a report builds once per run.

#include "evaluation/ZRLVExtraction.h"
#include "support/ZRPtrArray.h"

class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVNachUnternehmer;
class ZRVergabeBieter;
class ZRVergabeEinheit;

class ZRLVExNuAuftragsVergabe : public ZRLVExtraction {
 public:
  explicit ZRLVExNuAuftragsVergabe(ZRLVNachUnternehmer* lv);
  ~ZRLVExNuAuftragsVergabe() override;

  void CreateAuswertungsItemArray() override;
  // Builds (again) and answers the rows.
  virtual ZRPtrArray<ZRModelObject*>* GetAuswertungsItemArray();

 private:
  ZRLVNachUnternehmer* m_nuLv;
  ZRLVLeistungsItem* m_root = nullptr;
};

class ZRLVExNuBieterRangfolge : public ZRLVExtraction {
 public:
  explicit ZRLVExNuBieterRangfolge(ZRLVLeistungsItem* start);
  ~ZRLVExNuBieterRangfolge() override;

  void CreateAuswertungsItemArray() override;
  // Builds (again) and answers the rows.
  virtual ZRPtrArray<ZRModelObject*>* GetAuswertungsItemArray();
  // Appends the bidders of the LV's active award unit (ranked real bidders,
  // then the active real ones the rank left out) and answers out's count.
  virtual unsigned CreateAuswertungsItemArrayForRpt(ZRPtrArray<ZRVergabeBieter*>& out);

  // The ranked bidders of the unit (kind 3, by rank, over `item`) followed by
  // the active real bidders and award bidder (kind 6) missing from them.
  static void RankedBidders(ZRVergabeEinheit* unit, ZRLVItem* item, ZRPtrArray<ZRVergabeBieter*>& out);
};
