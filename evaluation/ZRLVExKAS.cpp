// The construction-performance evaluation: which cost types get rows and
// where the subtotals close.

#include "evaluation/ZRLVExKAS.h"

#include <set>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace {

// Switches the LV into calculation mode 1 for one read and back to the
// default mode on every path, a raise included.
class CalculationModeOneKas {
 public:
  explicit CalculationModeOneKas(ZRLV& lv) : m_lv(lv) { m_lv.SetCalculationMode(1); }
  ~CalculationModeOneKas() { m_lv.SetCalculationModeDefault(); }
  CalculationModeOneKas(const CalculationModeOneKas&) = delete;
  CalculationModeOneKas& operator=(const CalculationModeOneKas&) = delete;

 private:
  ZRLV& m_lv;
};

// Whether the cost type has costs, a KAS quantity or performed costs (and
// for an LV of cost kind 5 costs in calculation mode 1).
bool HasDataKas(ZRLV& lv, ZRKostenart* k, unsigned char mt) {
  const ZRLVKostenartKey key = kas_eval::KeyOf(k);
  if (lv.IsKostenTyp(5)) {
    CalculationModeOneKas mode(lv);
    if (!lv.GetKosten(key, 1, mt).IsEmpty()) return true;
  }
  return !lv.GetKosten(key, 1, mt).IsEmpty() || !lv.GetKASMenge(key, 1, mt).IsEmpty() ||
         !lv.GetKosten(key, 1, 5).IsEmpty();
}

}  // namespace

ZRLVExKAS::ZRLVExKAS(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVExKAS::~ZRLVExKAS() { DeleteRows(); }

void ZRLVExKAS::DeleteRows() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
}

void ZRLVExKAS::CreateAuswertungsItemArray() {
  DeleteRows();
  ZRLV* lv = GetLv();
  ZRKostenstruktur* structure = kas_eval::StructureOf(lv);
  if (!lv || !structure) return;
  const unsigned char mt = lv->GetMengenTyp();
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();

  // Candidates: every cost type with data at or below it, in the structure's order.
  const std::vector<ZRKostenart*> all = structure->GetKostenarten();
  std::vector<ZRBauLeistungItem*> candidates;
  std::set<ZRKostenart*> withRows;
  for (ZRKostenart* c : all) {
    for (ZRKostenart* n : structure->GetSubtreeKostenarten(c)) {
      if (HasDataKas(*lv, n, mt)) {
        candidates.push_back(new ZRBauLeistungItem(c, lv, ZRBauLeistungItem::KOSTENART));
        withRows.insert(c);
        break;
      }
    }
  }

  // Closes the subtree of a stacked row: a subtotal when a cost type below
  // carries costs or a quantity, placed at `at` (the end when -1); the flag
  // when one below has costs other than 0.
  auto close = [&](ZRBauLeistungItem* w, int at) {
    const std::vector<ZRKostenart*> subtree = structure->GetSubtreeKostenarten(w->GetKostenart());
    for (std::size_t i = 1; i < subtree.size(); ++i) {
      const ZRLVKostenartKey key = kas_eval::KeyOf(subtree[i]);
      if (!lv->GetKosten(key, 1, mt).IsEmpty() || !lv->GetKASMenge(key, 1, mt).IsEmpty()) {
        auto* sum = new ZRBauLeistungItem(w->GetKostenart(), lv, ZRBauLeistungItem::ZWISCHENSUMME);
        if (at < 0) {
          rows->Add(sum);
        } else {
          rows->InsertAt(at, sum);
        }
        break;
      }
    }
    for (std::size_t i = 1; i < subtree.size(); ++i) {
      const ZRNumber costs = lv->GetKosten(kas_eval::KeyOf(subtree[i]), 1, mt);
      if (!costs.IsEmpty() && !costs.IsZero()) {
        w->SetHasKASChildKosten(true);
        break;
      }
    }
  };

  std::vector<ZRBauLeistungItem*> open;
  int previous = 1;
  for (ZRBauLeistungItem* x : candidates) {
    rows->Add(x);
    const int level = structure->GetLevelOf(x->GetKostenart());
    while (level < previous && !open.empty()) {
      ZRBauLeistungItem* w = open.back();
      open.pop_back();
      close(w, rows->GetSize() - 1);
      previous = structure->GetLevelOf(w->GetKostenart());
    }
    for (ZRKostenart* child : structure->GetChildKostenarten(x->GetKostenart())) {
      if (withRows.count(child)) {
        open.push_back(x);
        break;
      }
    }
    previous = level;
  }
  while (!open.empty()) {
    ZRBauLeistungItem* w = open.back();
    open.pop_back();
    close(w, -1);
  }

  // The summary rows of the build before go with it.
  for (ZRBauLeistungItem** row : {&m_herstellkosten, &m_geschaeftskosten, &m_selbstkosten, &m_erSoll,
                                  &m_auftragswert, &m_sonstRechnung})
    delete *row;
  m_herstellkosten = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::HERSTELLKOSTEN);
  m_geschaeftskosten = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::GESCHAEFTSKOSTEN);
  m_selbstkosten = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::SELBSTKOSTEN);
  m_erSoll = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::ERSOLL);
  m_auftragswert = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::AUFTRAGSWERT);
  m_sonstRechnung = new ZRBauLeistungItem(nullptr, lv, ZRBauLeistungItem::SONSTRECHNUNG);
}
