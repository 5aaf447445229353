#pragma once
// The construction-performance evaluation of an LV (KAS evaluation): every
// cost type of the LV's cost structure with values at or below it, in the
// structure's pre-order; after the rows of a cost type's subtree a subtotal
// row when a cost type below carries costs or quantities; and six LV-level
// summary rows kept apart from the array (production costs, business costs,
// prime costs, target result, order value, other invoices). The rows compute
// their values on request (ZRBauLeistungItem).
//
// Ownership: the extraction deletes the rows of its array (with it, and at a
// rebuild). The six summary rows belong to whoever asked for them (the
// report data source deletes them); a rebuild deletes the six of the build
// before, so a caller that keeps summary rows builds once.

#include "evaluation/ZRBauLeistungItem.h"
#include "evaluation/ZRLVExtraction.h"
#include "support/ZRString.h"

class ZRKostenart;
class ZRKostenstruktur;
class ZRLV;
class ZRLVLeistungsItem;
class ZRLVKostenartKey;

class ZRLVExKAS : public ZRLVExtraction {
 public:
  explicit ZRLVExKAS(ZRLVLeistungsItem* start);
  ~ZRLVExKAS() override;

  // Builds the rows and the six summary rows; no rows without LV or cost
  // structure (the summary rows then stay as they were).
  void CreateAuswertungsItemArray() override;

  virtual ZRBauLeistungItem* GetHerstellkosten() { return m_herstellkosten; }
  virtual ZRBauLeistungItem* GetGeschaeftskosten() { return m_geschaeftskosten; }
  virtual ZRBauLeistungItem* GetSelbstkosten() { return m_selbstkosten; }
  virtual ZRBauLeistungItem* GetErSoll() { return m_erSoll; }
  virtual ZRBauLeistungItem* GetSonstRechnung() { return m_sonstRechnung; }
  virtual ZRBauLeistungItem* GetAuftragswert() { return m_auftragswert; }

 private:
  void DeleteRows();

  ZRBauLeistungItem* m_herstellkosten = nullptr;
  ZRBauLeistungItem* m_geschaeftskosten = nullptr;
  ZRBauLeistungItem* m_selbstkosten = nullptr;
  ZRBauLeistungItem* m_erSoll = nullptr;
  ZRBauLeistungItem* m_sonstRechnung = nullptr;
  ZRBauLeistungItem* m_auftragswert = nullptr;
};

// What the rows and the extraction share.
namespace kas_eval {
ZRLVLeistungsItem* RootOf(ZRLV* lv);
ZRKostenstruktur* StructureOf(ZRLV* lv);
// The key of a cost type's values: main type, no sub type, no currency.
ZRLVKostenartKey KeyOf(ZRKostenart* k);
// Option 9166 of an order LV's category (0 for every other LV).
long Option9166(ZRLV* lv);
// Whether the summary values are switched off: calculation mode 1 without
// either installation switch and (when asked) with option 9166 at 0.
bool Blocked(ZRLV* lv, bool withOption);
}  // namespace kas_eval
