// The hour-type evaluation and its rows.

#include "evaluation/ZRLVExBAS.h"

#include <algorithm>
#include <set>
#include <vector>

#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

// Lists the hour types of an LV with their quantities and hours, follows a parent's subtree with a
// sum row where its sub-hour types carry values, and keeps five totals beside the list.
// CreateAuswertungsItemArray first picks the hour types, then walks them once with a stack of open
// parents to place the sums. A row stores no values: its type decides which sum the LV is asked
// for at each call, so the LV has to outlive its rows. Zero sums leave the row as empty, and the
// differences and quotients build on that.
ZR_IMPLEMENT_DYNCREATE(ZRBasAuswItem, ZRModelObject, 60822)

namespace {

ZRStundenstruktur* HourStructureOfBas(ZRLV* lv) {
  return lv ? dynamic_cast<ZRStundenstruktur*>(lv->GetLVGrunddaten()->GetStundenstrukturPtr()) : nullptr;
}

ZRNumber EmptyIfZeroBas(ZRNumber v) {
  if (v.IsZero()) v.SetEmpty();
  return v;
}

ZRNumber OrZeroBas(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(0) : v; }

// a / b, empty when a is empty or b is empty or 0.
ZRNumber PerUnitBas(const ZRNumber& a, const ZRNumber& b) {
  // Zero is tested as well as empty, so the division below never sees 0. 30 hours over a quantity
  // of 12 give 2.5; 30 hours without a quantity give empty.
  if (a.IsEmpty() || b.IsEmpty() || b.IsZero()) return ZRNumber();
  return a / b;
}

ZRString FirstFieldBas(unsigned id) {
  ZRString text;
  text.LoadTabField(id, "", 0);
  return text;
}

bool HasValuesBas(ZRLV& lv, ZRStundenart* h) {
  // The last argument is 1, as for a SUM row, and the quantity types 1 and 5 are the ones the VA
  // and LE getters read. One filled value of the four is enough.
  auto filled = [](const ZRNumber& v) { return !v.IsEmpty() && !v.IsZero(); };
  return filled(lv.GetBASMenge(h, 1, 1, 1)) || filled(lv.GetBASMenge(h, 1, 5, 1)) ||
         filled(lv.GetBASStunden(h, 1, 1, 1)) || filled(lv.GetBASStunden(h, 1, 5, 1));
}

}  // namespace

// ---- the row -----------------------------------------------------------------------------------

ZRNumber ZRBasAuswItem::GetMenge(int category, MengenTyp qt) const {
  // The five totals carry no hour type and end here: they have hours but no quantity.
  if (!m_lv || !m_stundenart) return ZRNumber();
  switch (m_type) {
    case OWN:
    case OWN_WITH_SUM: return EmptyIfZeroBas(m_lv->GetBASMenge(m_stundenart, category, qt, 0));
    case SUM: return EmptyIfZeroBas(m_lv->GetBASMenge(m_stundenart, category, qt, 1));
    default: return ZRNumber();
  }
}

ZRNumber ZRBasAuswItem::GetStunden(int category, MengenTyp qt) const {
  // Unlike in GetMenge, the hour type is tested case by case, because the totals have none and
  // must still reach their LV sums.
  if (!m_lv) return ZRNumber();
  switch (m_type) {
    case OWN:
    case OWN_WITH_SUM:
      return m_stundenart ? EmptyIfZeroBas(m_lv->GetBASStunden(m_stundenart, category, qt, 0)) : ZRNumber();
    case SUM: return m_stundenart ? EmptyIfZeroBas(m_lv->GetBASStunden(m_stundenart, category, qt, 1)) : ZRNumber();
    case TOTAL_LV: return EmptyIfZeroBas(m_lv->GetBASStundenSumme(ZRLV::STUNDENSUM_NONE, qt));
    case TOTAL_INFO: return EmptyIfZeroBas(m_lv->GetBASStundenSumme(ZRLV::STUNDENSUM_NACHRICHTLICH, qt));
    case TOTAL_HOURS: return EmptyIfZeroBas(m_lv->GetBASStundenSumme(ZRLV::STUNDENSUM_NUR_GESAMTSTUNDEN, qt));
    case TOTAL_QUANTITY: return EmptyIfZeroBas(m_lv->GetBASStundenSumme(ZRLV::STUNDENSUM_NUR_GESAMTMENGE, qt));
    case TOTAL_ALLOWANCE: return EmptyIfZeroBas(m_lv->GetBASStundenSumme(ZRLV::STUNDENSUM_ZULAGE, qt));
    default: return ZRNumber();
  }
}

ZRNumber ZRBasAuswItem::GetReststunden() const {
  // A missing side counts as 0: VA 10 with LE empty leaves 10, VA empty with LE 4 gives -4. Equal
  // sides, or two missing ones, give empty.
  return EmptyIfZeroBas(OrZeroBas(GetStundenVA()) - OrZeroBas(GetStundenLE()));
}

ZRNumber ZRBasAuswItem::GetRestMenge() const {
  return EmptyIfZeroBas(OrZeroBas(GetMengeVA()) - OrZeroBas(GetMengeLE()));
}

ZRNumber ZRBasAuswItem::GetStundenVAProEinheit() const { return PerUnitBas(GetStundenVA(), GetMengeVA()); }
ZRNumber ZRBasAuswItem::GetStundenLEProEinheit() const { return PerUnitBas(GetStundenLE(), GetMengeLE()); }

ZRString ZRBasAuswItem::GetBas() const {
  // A SUM row has an hour type too, so this test must come first; otherwise the sum would show the
  // same key as the hour type's own row.
  if (m_type == SUM) return FirstFieldBas(4801);
  if (m_stundenart) return m_stundenart->GetBas();
  return FirstFieldBas(4921);
}

ZRString ZRBasAuswItem::GetStundenartBez() const {
  if (m_stundenart) return m_stundenart->GetKurzText();
  switch (m_type) {
    case TOTAL_INFO: return FirstFieldBas(5875);
    case TOTAL_HOURS: return FirstFieldBas(5877);
    case TOTAL_QUANTITY: return FirstFieldBas(5878);
    case TOTAL_ALLOWANCE: return FirstFieldBas(5876);
    default: return ZRString();
  }
}

ZRString ZRBasAuswItem::GetEinheitBez() const {
  ZRUnit* unit = m_stundenart ? m_stundenart->GetEinh() : nullptr;
  return unit ? unit->GetUnit() : ZRString();
}

ZRString ZRBasAuswItem::GetStundenKennzeichen() const {
  return m_stundenart ? m_stundenart->GetKennzeichen() : ZRString();
}

ZRNumber ZRBasAuswItem::GetBasLevel() const {
  if (!m_stundenart) return ZRNumber(-1);
  ZRStundenstruktur* structure = HourStructureOfBas(m_lv);
  return ZRNumber(structure ? structure->GetLevelOf(m_stundenart) : -1);
}

bool ZRBasAuswItem::HasSubStundenarten() const {
  ZRStundenstruktur* structure = m_stundenart ? HourStructureOfBas(m_lv) : nullptr;
  return structure && !structure->GetChildStundenarten(m_stundenart).empty();
}

// ---- the extraction ----------------------------------------------------------------------------

ZRLVExBAS::ZRLVExBAS(ZRLVLeistungsItem* start) : ZRLVExtraction(start) {}

ZRLVExBAS::~ZRLVExBAS() { DeleteTotals(); }

void ZRLVExBAS::DeleteTotals() {
  // Loops over the addresses of the members so that the pointers themselves become null. A rebuild
  // and the destructor can then both call this without deleting a total twice.
  for (ZRBasAuswItem** total : {&m_summeN, &m_summeZ, &m_summeM, &m_summeS, &m_summeLV}) {
    delete *total;
    *total = nullptr;
  }
}

void ZRLVExBAS::CreateAuswertungsItemArray() {
  ZRLV* lv = GetLv();
  ZRStundenstruktur* structure = HourStructureOfBas(lv);
  if (!structure) return;
  // A second build replaces what the first made.
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  // RemoveAll only drops the pointers, so the rows are deleted first. Row or total pointers
  // fetched before a rebuild are invalid after it.
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
  DeleteTotals();

  // Candidates: every hour type with values at or below it, in pre-order.
  std::vector<ZRBasAuswItem*> candidates;
  std::set<ZRStundenart*> withRows;
  for (ZRStundenart* h : structure->GetStundenarten()) {
    const std::vector<ZRStundenart*> subtree = structure->GetSubtreeStundenarten(h);
    // A parent without values of its own still gets a row when something below it has values, so
    // its children do not stand in the list without it.
    if (std::any_of(subtree.begin(), subtree.end(), [&](ZRStundenart* n) { return HasValuesBas(*lv, n); })) {
      candidates.push_back(new ZRBasAuswItem(lv, h, ZRBasAuswItem::OWN));
      withRows.insert(h);
    }
  }
  auto level = [&](const ZRBasAuswItem* row) { return structure->GetLevelOf(row->GetStundenart()); };
  // Whether the hour type's descendants (not itself) carry values.
  auto descendantsHaveValues = [&](ZRStundenart* h) {
    const std::vector<ZRStundenart*> subtree = structure->GetSubtreeStundenarten(h);
    // The subtree list is expected to start with the hour type itself, which is skipped here. An
    // empty list keeps the offset 0, so the iterator does not pass the end.
    return std::any_of(subtree.begin() + (subtree.empty() ? 0 : 1), subtree.end(),
                       [&](ZRStundenart* n) { return HasValuesBas(*lv, n); });
  };

  std::vector<ZRBasAuswItem*> open;
  int previous = 1;
  for (ZRBasAuswItem* row : candidates) {
    rows->Add(row);
    const int rowLevel = level(row);
    // A drop in level closes the open parents, innermost first. With levels A1, B2, C3, D1, the
    // arrival of D closes B and then A, giving A, B, C, sum B, sum A, D. Taking over the level of
    // the closed parent ends the loop in time: a level 2 row after C closes B but leaves A open.
    while (rowLevel < previous && !open.empty()) {
      ZRBasAuswItem* top = open.back();
      open.pop_back();
      if (descendantsHaveValues(top->GetStundenart())) {
        // The current row is already appended, so size - 1 places the sum directly before it and
        // behind sums inserted in earlier passes.
        rows->InsertAt(rows->GetSize() - 1, new ZRBasAuswItem(lv, top->GetStundenart(), ZRBasAuswItem::SUM));
        top->SetType(ZRBasAuswItem::OWN_WITH_SUM);
      }
      previous = level(top);
    }
    const std::vector<ZRStundenart*> children = structure->GetChildStundenarten(row->GetStundenart());
    if (std::any_of(children.begin(), children.end(), [&](ZRStundenart* c) { return withRows.count(c) != 0; }))
      open.push_back(row);
    previous = rowLevel;
  }
  // No later row closes the parents still open at the end, so their sums are appended here, again
  // innermost first.
  while (!open.empty()) {
    ZRBasAuswItem* top = open.back();
    open.pop_back();
    if (descendantsHaveValues(top->GetStundenart())) {
      rows->Add(new ZRBasAuswItem(lv, top->GetStundenart(), ZRBasAuswItem::SUM));
      top->SetType(ZRBasAuswItem::OWN_WITH_SUM);
    }
  }

  m_summeLV = new ZRBasAuswItem(lv, nullptr, ZRBasAuswItem::TOTAL_LV);
  m_summeN = new ZRBasAuswItem(lv, nullptr, ZRBasAuswItem::TOTAL_INFO);
  m_summeZ = new ZRBasAuswItem(lv, nullptr, ZRBasAuswItem::TOTAL_ALLOWANCE);
  m_summeM = new ZRBasAuswItem(lv, nullptr, ZRBasAuswItem::TOTAL_HOURS);
  m_summeS = new ZRBasAuswItem(lv, nullptr, ZRBasAuswItem::TOTAL_QUANTITY);
}
