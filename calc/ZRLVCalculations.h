#pragma once
// ZRLVCalculations: the calculation strategy of an LV kind. The LV asks its
// kind for one on first use (ZRLV::CreateLVCalculations); the kind that made
// it deletes it. The calculation engine fills in the strategy; until then an
// object of this class computes nothing.
//
// The summation relations: by position-kind code (and the item and quantity
// type), the sum-category mask in which an item with that code counts. The
// engine's strategies derive them; here they are a table by code, filled by
// whoever makes the strategy, and a code the table does not hold counts in
// every category.

#include <map>

#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVKostenAnsatzItem;
class ZRLVKostenartKey;
class ZRLVLeistungsItem;

class ZRLVCalculations {
 public:
  enum RelationKind : int { KOSTEN = 0, PREISE = 1, MENGEN = 2 };

  ZRLVCalculations() = default;
  // A strategy is shared or owned by one kind; it is never copied.
  ZRLVCalculations(const ZRLVCalculations&) = delete;
  ZRLVCalculations& operator=(const ZRLVCalculations&) = delete;
  virtual ~ZRLVCalculations() = default;
  // Whether the strategy keeps a calculation item per mode in the items it
  // calculates. Until then no item has one, and its absence means nothing.
  virtual int KeepsCalcItems() const { return 0; }
  // The value of a cost-estimate line with a cost type or recipe for the
  // quantity type; the strategy enters it into the sums per cost-type key
  // (and per currency with perCurrency) and into the period sums. Without a
  // strategy of its kind nothing is computed: empty.
  virtual ZRNumber CalcWert(ZRLVKostenAnsatzItem* /*line*/, unsigned char /*qt*/,
                            ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>& /*sums*/,
                            ZRSmallHash<ZRLVKostenartKey, ZRSmallHash<long, ZRNumber>*>* /*periodSums*/,
                            int /*perCurrency*/) {
    return {};
  }

  virtual int GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
    return Relation(KOSTEN, code);
  }
  virtual int GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
    return Relation(PREISE, code);
  }
  virtual int GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
    return Relation(MENGEN, code);
  }
  void SetSummationRelation(RelationKind kind, const ZRString& code, int mask) { m_relations[kind][code] = mask; }
  // The EKT sum of a position restricted to one of its internal positions.
  virtual ZRExtendedNumber CalcEKTSum(ZRLVLeistungsItem* /*position*/, int /*category*/, unsigned char /*qt*/,
                                      int /*flag*/, ZRLVLeistungsItem* /*internPosition*/) {
    return {};
  }

 private:
  int Relation(int kind, const ZRString& code) const {
    const auto& table = m_relations[kind];
    auto it = table.find(code);
    return it == table.end() ? ~0 : it->second;
  }
  std::map<ZRString, int> m_relations[3];
};
