#include "tools/TenderPrices.h"

#include <algorithm>
#include <set>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRCurrencyNumber.h"
#include "tools/Formatter.h"
#include "tools/ReportEngine.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVCashFlowVorgaengeRPTInt.h"
#include "reports/ZRTimePhasedReport.h"

namespace korvel {

namespace {

// The action id of a full recalculation.
constexpr unsigned kRecalculate = 5129;

// Past this depth the indentation stops growing.
constexpr int kMaxIndentLevel = 32;

// An amount the library rounded in its currency: with that currency's
// decimals (unit prices or totals) and its code.
std::string RoundedAmountText(const ZRCurrencyNumber& amount, bool total) {
  return format::Money(amount.GetValue(), format::CurrencyCode(amount.GetCurrency()), total);
}

// An unrounded amount in the calculation currency. A total shows the
// currency's total decimals; a unit price the currency's unit-price decimals
// and as many more as it needs, up to four, so that it can be followed to
// its total.
std::string CalculatedAmountText(const ZRNumber& amount, bool total) {
  if (amount.IsEmpty()) return "-";
  const std::string code = format::CurrencyCode(ZRString());
  if (total) return format::Money(amount, code, true);
  const double v = amount.GetRawValue();
  int decimals = format::MoneyDecimals(code, false);
  double scale = std::pow(10.0, decimals);
  for (; decimals < 4; ++decimals, scale *= 10)
    if (std::fabs(std::round(v * scale) / scale - v) <= 1e-9 * std::max(1.0, std::fabs(v))) break;
  return std::string(amount.Output(decimals)) + ' ' + code;
}

// One price line's values: the contract-currency texts in the line and the
// calculation-currency texts in brackets after it, only those that differ.
struct PriceLine {
  std::string text;
  std::vector<std::string> calculated;
  void Add(const char* label, const std::string& contract, const std::string& kaw) {
    text += std::string(" | ") + label + ' ' + contract;
    if (kaw != contract) calculated.push_back(std::string(label) + ' ' + kaw);
  }
  std::string Finish() const {
    std::string out = text;
    for (std::size_t i = 0; i < calculated.size(); ++i) out += (i ? ", " : " (KAW: ") + calculated[i];
    if (!calculated.empty()) out += ')';
    return out + '\n';
  }
};

}  // namespace

namespace {

// A subcontractor LV's prices are its bidders': per award unit (active units
// first) a line with its short name, name and award, then a line per real
// bidder in the order of their ranks with its rank ("-" without one), its
// total in the calculation currency and the marks "cheapest" (rank 1) and
// "awarded".
std::string FormatSubcontractorPrices(ZRLVNachUnternehmer& lv) {
  const unsigned char qt = lv.GetMengenTyp();
  std::string out = "prices: per award unit its bidders by rank with their totals in the calculation currency (KAW)\n";
  if (!lv.IsLoadedVergabeTrees()) lv.LoadVergabeTrees();
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  ZRPtrArray<ZRVergabeEinheit*> units;
  lv.GetVergabeEinheiten(units, true);
  const std::string kaw = format::CurrencyCode(ZRString());
  if (units.GetSize() == 0) return out + "no award units\n";
  for (ZRVergabeEinheit* unit : units) {
    if (!unit) continue;
    std::string line = "  " + std::string(unit->GetKurzBez());
    if (!unit->GetBez().IsEmpty()) line += ' ' + std::string(unit->GetBez());
    // The bidder the unit is awarded to, wholly or in part.
    ZRVergabeBieter* awarded = nullptr;
    bool partly = false;
    if (!unit->IsVergabeDone(&awarded)) partly = unit->IsTeilVergabe(&awarded);
    auto name = [](ZRVergabeBieter* bidder) { return std::string(bidder->GetFullBez(true, false)); };
    if (!awarded) line += " | not awarded";
    else line += (partly ? " | partly awarded to " : " | awarded to ") + name(awarded);
    out += line + '\n';
    // The unit's real bidders: those ranked over the LV, then those without rank.
    ZRPtrArray<ZRVergabeBieter*> real, all;
    unit->GetBieter(real, NuBieterReal, 1, NuSortRang, root);
    unit->GetBieter(all, NuBieterRealAndVergabe, 1, NuSortName, nullptr);
    for (ZRVergabeBieter* bidder : all)
      if (bidder && real.Find(bidder) < 0) real.Add(bidder);
    // The bidders by rank; those without one (no prices) after them.
    std::vector<std::pair<ZRNumber, ZRVergabeBieter*>> bidders;
    for (ZRVergabeBieter* bidder : real)
      if (bidder) bidders.emplace_back(root ? ZRNumber(root->GetNuBieterRangfolge(1, qt, unit, bidder)) : ZRNumber(), bidder);
    std::stable_sort(bidders.begin(), bidders.end(), [](const auto& a, const auto& b) {
      if (a.first.IsEmpty() || b.first.IsEmpty()) return !a.first.IsEmpty() && b.first.IsEmpty();
      return a.first.GetRawValue() < b.first.GetRawValue();
    });
    if (bidders.empty()) out += "    no bidders\n";
    for (const auto& [rank, bidder] : bidders) {
      std::string text = "    " + (rank.IsEmpty() ? std::string("-") : std::string(rank.Output(0)) + '.') + ' ' + name(bidder);
      text += " | total " + format::Money(ZRNumber(bidder->GetGP(1, 255)), kaw, true);
      if (!rank.IsEmpty() && rank.GetRawValue() == 1.0) text += " | cheapest";
      if (bidder == awarded) text += " | awarded";
      out += text + '\n';
    }
  }
  return out;
}

}  // namespace

TenderFigures TenderFiguresOf(ZRLVLeistungsItem& item, unsigned char qt) {
  TenderFigures f;
  f.group = item.IsLVItemGroup() != 0;
  f.oz = std::string(item.GetOrdnungsZahl());
  f.shortText = std::string(item.GetKurzText());
  if (item.IsLVItemTextPosition()) return f;
  auto text = [](const std::string& amount) { return amount == "-" ? std::string() : amount; };
  if (f.group) {
    // What makes a group's total besides the sum of its children: its fixed
    // total (flag 48), its discount (flag 47) or its factor (1 changes nothing).
    if (item.GetFlag(48) != 0) {
      f.fixedTotal = text(RoundedAmountText(item.GetTotalSUM(), true));
    } else if (item.GetFlag(47) != 0) {
      f.discount = text(RoundedAmountText(item.GetDiscountAmt(), true));
    } else {
      const ZRFormulaNumber factor = item.GetFaktor();
      const ZRNumber value = factor.IsValid() ? ZRNumber(factor) : ZRNumber();
      if (!value.IsEmpty() && value.GetRawValue() != 1.0) f.factor = format::Factor(value);
    }
    if (!f.fixedTotal.empty() || !f.discount.empty() || !f.factor.empty()) {
      f.sum = RoundedAmountText(item.GetEinheitsPreisVTW(1, qt), true);
      f.sumKAW = CalculatedAmountText(item.GetEinheitsPreis(1, qt), true);
    }
  } else {
    f.quantity = format::Quantity(item.GetMenge(qt));
    if (ZRUnit* unit = item.GetEinheit()) f.unit = std::string(unit->GetUnit());
    auto* position = dynamic_cast<ZRLVPosItem*>(&item);
    f.unitPrice = RoundedAmountText(item.GetEinheitsPreisInclAAFVTW(1, qt), false);
    f.unitPriceKAW = CalculatedAmountText(position ? position->GetEinheitsPreisInclAAF(1, qt) : ZRNumber(), false);
  }
  f.total = RoundedAmountText(item.GetGesamtPreisVTW(1, qt), true);
  f.totalKAW = CalculatedAmountText(item.GetGesamtPreis(1, qt), true);
  return f;
}

std::string FormatLVPrices(ZRLV& lv) {
  if (auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(&lv)) return FormatSubcontractorPrices(*nu);
  const unsigned char qt = lv.GetMengenTyp();
  std::string out =
      "prices: unit price incl. AAF and total in the contract currency (VTW); in brackets the calculation "
      "currency's (KAW) values where they differ\n";
  ZRLVItemTree* tree = lv.GetLVItemTree();
  auto* root = tree ? dynamic_cast<ZRLVLeistungsItem*>(tree->GetRoot()) : nullptr;
  if (!root) return out;
  // The print changes nothing: like a run, it asks each item's contract
  // currency once (not by a walk up to the root per group).
  ZRLVCalculations::RunScope answers(&lv);
  std::vector<std::pair<ZRNode*, int>> stack;
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) stack.emplace_back(root->GetChildAt(i), 1);
  while (!stack.empty()) {
    auto [node, level] = stack.back();
    stack.pop_back();
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(node);
    if (!item) continue;
    const bool group = item->IsLVItemGroup() != 0;
    if (group || item->IsLVItemPosition()) {
      const TenderFigures f = TenderFiguresOf(*item, qt);
      PriceLine line;
      line.text.append(static_cast<std::size_t>(2 * std::min(level, kMaxIndentLevel)), ' ');
      line.text += f.oz + ' ' + f.shortText;
      if (group) {
        // The sum of the children is shown where the group's own terms make
        // its total differ from it.
        if (!f.sum.empty()) {
          line.Add("sum", f.sum, f.sumKAW);
          if (!f.fixedTotal.empty()) line.text += " | fixed total " + f.fixedTotal;
          if (!f.discount.empty()) line.text += " | discount " + f.discount;
          if (!f.factor.empty()) line.text += " | factor " + f.factor;
        }
      } else {
        line.text += " | " + f.quantity;
        if (!f.unit.empty()) line.text += ' ' + f.unit;
        line.Add("unit price", f.unitPrice, f.unitPriceKAW);
      }
      line.Add("total", f.total, f.totalKAW);
      out += line.Finish();
    }
    if (group)
      for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.emplace_back(item->GetChildAt(i), level + 1);
  }
  PriceLine total;
  total.text = "LV " + std::string(lv.GetName());
  total.Add("total", RoundedAmountText(root->GetGesamtPreisVTW(1, qt), true),
            CalculatedAmountText(root->GetGesamtPreis(1, qt), true));
  out += total.Finish();
  return out;
}

void AddPriceWithoutTask(ZRLV& lv, report::ReportRun& run, const std::string& picture) {
  constexpr unsigned kTaskKey = 23023, kTaskName = 23024, kCosts = 23791, kPrice = 23792, kSum = 4801;
  ZRLVItemTree* tree = lv.IsItemTreeLoaded() ? lv.GetLVItemTree() : nullptr;
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  report::ReportList* tasks = nullptr;
  for (report::ReportList& list : run.top.lists)
    if (list.id == ZRLVCashFlowVorgaengeRPTInt::kActivityList) tasks = &list;
  if (!root || !tasks || tasks->rows.empty()) return;
  const unsigned char qt = lv.GetMengenTypForITL();
  const ZRNumber total = root->GetGesamtPreis(1, qt);
  if (total.IsEmpty()) return;
  const ZRNumber costs = root->GetEKTSum(1, qt);
  // In cents as each task's figures and the totals are printed.
  auto cents = [](const ZRNumber& n) { return n.IsEmpty() ? 0LL : std::llround(n.GetRawValue() * 100.0); };
  // The tasks the report lists (of the LV's schedule, by key): a price or
  // costs on a task it does not list belong to the rest.
  std::set<std::string> listed;
  for (const report::ReportRecord& row : tasks->rows)
    for (const auto& [field, text] : row.fields)
      if (field == kTaskKey) listed.insert(text);
  long long carried = 0, carriedCosts = 0;
  if (auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv.GetLVGrunddaten()->GetTimeSchedulePtr())) {
    std::vector<ZRTimeScheduleItem*> all;
    schedule->GetProcessArray(all);
    for (ZRTimeScheduleItem* task : all)
      if (listed.count(std::string(task->GetKeyValue()))) {
        carried += cents(root->GetGesamtPreisPerTSItem(1, qt, task));
        carriedCosts += cents(root->GetKostenPerTSItem(1, qt, task));
      }
  }
  const long long lvTotal = cents(total), lvCosts = cents(costs);
  auto text = [&picture](long long c) {
    return std::string(reports::ReportNumberText(ZRNumber(static_cast<double>(c) / 100.0), picture));
  };
  report::ReportRecord row;
  row.level = tasks->rows.back().level;
  row.fields = {{kTaskName, "Ohne Vorgang (Gruppenfaktoren, Nachlässe, Positionen ohne Vorgang)"},
                {kCosts, costs.IsEmpty() ? std::string() : text(lvCosts - carriedCosts)},
                {kPrice, text(lvTotal - carried)}};
  tasks->rows.push_back(std::move(row));
  for (std::size_t i = 0; i < run.top.fields.size() && i < run.top.owners.size(); ++i) {
    if (run.top.owners[i] != kSum) continue;
    if (run.top.fields[i].first == kPrice) run.top.fields[i].second = text(lvTotal);
    if (run.top.fields[i].first == kCosts && !costs.IsEmpty()) run.top.fields[i].second = text(lvCosts);
  }
}

bool RecalculateInMemory(ZRLV& lv) {
  if (!lv.GetLVCalculations()) return false;
  lv.MustRecalc(&lv, kRecalculate, nullptr);
  return true;
}

std::string RecalculateAndFormatPrices(ZRLV& lv) { return RecalculateInMemory(lv) ? FormatLVPrices(lv) : std::string(); }


}  // namespace korvel
