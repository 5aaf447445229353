/*
 * Builds the rows of two subcontractor evaluations: the units already awarded, and the bidders of
 * a unit by rank. In both classes GetAuswertungsItemArray first builds and then answers the base's
 * array, so the code reaches that array through the base-qualified call whenever nothing is to be
 * built. The rows are made with new here and deleted in the two destructors, before the base frees
 * the array itself.
 */
#include "evaluation/ZRLVExNuVergabe.h"

#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace {

void DeleteNuAdapterRows(ZRPtrArray<ZRModelObject*>* rows) {
  if (!rows) return;
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
}

ZRLVLeistungsItem* NuRootItemOf(ZRLV* lv) {
  ZRLVItemTree* tree = lv && lv->IsLVItemTree() ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

}  // namespace

// ---- award overview ------------------------------------------------------------------------

ZRLVExNuAuftragsVergabe::ZRLVExNuAuftragsVergabe(ZRLVNachUnternehmer* lv) : m_nuLv(lv) {}

// The base-qualified call is needed: the class's own GetAuswertungsItemArray would build a fresh
// set of rows during destruction.
ZRLVExNuAuftragsVergabe::~ZRLVExNuAuftragsVergabe() { DeleteNuAdapterRows(ZRLVExtraction::GetAuswertungsItemArray()); }

ZRPtrArray<ZRModelObject*>* ZRLVExNuAuftragsVergabe::GetAuswertungsItemArray() {
  CreateAuswertungsItemArray();
  return ZRLVExtraction::GetAuswertungsItemArray();
}

void ZRLVExNuAuftragsVergabe::CreateAuswertungsItemArray() {
  m_root = NuRootItemOf(m_nuLv);
  if (!m_nuLv) return;
  ZRPtrArray<ZRModelObject*>* rows = ZRLVExtraction::GetAuswertungsItemArray();
  ZRPtrArray<ZRVergabeEinheit*> units;
  m_nuLv->GetVergabeEinheiten(units, true);
  for (ZRVergabeEinheit* unit : units) {
    if (!unit) continue;
    ZRVergabeBieter* award = unit->GetVergabeBieter();
    if (!award || !unit->IsVergabeDone(nullptr)) continue;
    auto* row = new ZRVergabeAnsatzAdapter(unit, award, m_root);
    // AddHead puts the active unit's row before those already there; the others keep the order of
    // GetVergabeEinheiten.
    if (unit->IsActive())
      rows->AddHead(row);
    else
      rows->Add(row);
  }
}

// ---- bidder ranking ------------------------------------------------------------------------

ZRLVExNuBieterRangfolge::ZRLVExNuBieterRangfolge(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVExNuBieterRangfolge::~ZRLVExNuBieterRangfolge() { DeleteNuAdapterRows(ZRLVExtraction::GetAuswertungsItemArray()); }

ZRPtrArray<ZRModelObject*>* ZRLVExNuBieterRangfolge::GetAuswertungsItemArray() {
  CreateAuswertungsItemArray();
  return ZRLVExtraction::GetAuswertungsItemArray();
}

void ZRLVExNuBieterRangfolge::RankedBidders(ZRVergabeEinheit* unit, ZRLVItem* item,
                                            ZRPtrArray<ZRVergabeBieter*>& out) {
  ZRPtrArray<ZRVergabeBieter*> ranked;
  ZRPtrArray<ZRVergabeBieter*> all;
  unit->GetBieter(ranked, NuBieterReal, 1, NuSortRang, item);
  unit->GetBieter(all, NuBieterRealAndVergabe, 1, NuSortName, nullptr);
  // With ranked B, A and all A, B, C the result is B, A, C: a bidder without a rank goes behind,
  // in name order.
  if (all.GetSize() > ranked.GetSize())
    for (ZRVergabeBieter* bidder : all)
      if (ranked.Find(bidder) < 0) ranked.Add(bidder);
  for (ZRVergabeBieter* bidder : ranked) out.Add(bidder);
}

void ZRLVExNuBieterRangfolge::CreateAuswertungsItemArray() {
  ZRLVLeistungsItem* start = GetStartItem();
  if (!start) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  start->GetNUVergabeEinheitenProItem(units);
  if (units.GetSize() == 0) return;
  // The first unit keeps its place and only those after it are sorted, hence the shifted index
  // rest[i - 1].
  if (units.GetSize() >= 2) {
    ZRPtrArray<ZRVergabeEinheit*> rest;
    for (int i = 1; i < units.GetSize(); ++i) rest.Add(units[i]);
    ZRVergabeEinheit::SortVergabeEinheitenArray(rest);
    for (int i = 1; i < units.GetSize(); ++i) units[i] = rest[i - 1];
  }
  // For the root only the first unit gets rows.
  const int count = start->IsRoot() ? 1 : units.GetSize();
  ZRPtrArray<ZRModelObject*>* rows = ZRLVExtraction::GetAuswertungsItemArray();
  for (int u = 0; u < count; ++u) {
    ZRVergabeEinheit* unit = units[u];
    if (!unit) continue;
    // Ranks come from the root item of the unit's own LV, while the rows are made over the start
    // item.
    ZRLVLeistungsItem* unitRoot = NuRootItemOf(unit->GetLV());
    rows->Add(new ZRVergabeAnsatzAdapter(unit, nullptr, start));
    ZRPtrArray<ZRVergabeBieter*> bidders;
    RankedBidders(unit, unitRoot, bidders);
    unit->GetBieter(bidders, NuBieterKalkuliert, 1, NuSortRang, unitRoot);
    for (ZRVergabeBieter* bidder : bidders) rows->Add(new ZRVergabeAnsatzAdapter(unit, bidder, start));
  }
}

unsigned ZRLVExNuBieterRangfolge::CreateAuswertungsItemArrayForRpt(ZRPtrArray<ZRVergabeBieter*>& out) {
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(GetLv());
  ZRVergabeEinheit* active = lv ? lv->GetActiveVergabeEinheit() : nullptr;
  // Nothing is cleared: bidders already in out stay in front and count in the answer, which
  // without an active unit is just their number.
  if (active) RankedBidders(active, GetStartItem(), out);
  return static_cast<unsigned>(out.GetSize());
}
