#include "tools/ReportAdjust.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/Host.h"
#include "platform/Locale.h"
#include "platform/ZRPersistentNode.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "tools/ReportFields.h"
#include "tools/ReportWriters.h"

namespace korvel::report {

namespace {

using format::FieldKind;
using Raw = std::map<unsigned, FieldKind>;

std::string* FieldText(ReportRecord& record, unsigned id) {
  for (auto& [field, text] : record.fields)
    if (field == id) return &text;
  return nullptr;
}

const std::string* FieldText(const ReportRecord& record, unsigned id) {
  for (const auto& [field, text] : record.fields)
    if (field == id) return &text;
  return nullptr;
}

double Scale(FieldKind kind) { return std::pow(10.0, format::Decimals(kind)); }

// Rounds the values (in units of their last decimal) so that they add up to
// `total` units: each is rounded down, and the units left over go one each
// to the values with the largest remainders.
std::vector<long long> SplitByLargestRemainder(const std::vector<double>& values, long long total) {
  const auto n = static_cast<long long>(values.size());
  std::vector<long long> out(values.size());
  std::vector<double> remainder(values.size());
  long long sum = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double down = std::floor(values[i] + 1e-6);
    out[i] = std::llround(down);
    remainder[i] = values[i] - down;
    sum += out[i];
  }
  if (n == 0) return out;
  const long long left = total - sum;
  const long long each = left >= 0 ? left / n : -((-left + n - 1) / n);
  const long long rest = left - each * n;  // 0 .. n-1
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
  for (long long& v : out) v += each;
  for (long long k = 0; k < rest; ++k) out[order[static_cast<std::size_t>(k)]] += 1;
  return out;
}

// Rounds every unrounded figure of the record that is not yet done.
void RoundAlone(ReportRecord& record, const Raw& raw, const std::set<const std::string*>& done) {
  for (auto& [id, text] : record.fields) {
    auto kind = raw.find(id);
    if (kind == raw.end() || done.count(&text)) continue;
    double value = 0;
    text = format::ReadRaw(text, value) ? format::FromUnits(std::llround(value * Scale(kind->second)), kind->second)
                                         : std::string();
  }
}

bool IsBucketList(unsigned id) { return id == 23661 || id == 23088; }

// The texts of buckets (grouped by their kind of date) written anew so that
// each group adds up to the total's units: each gets its share of the
// rounding difference by largest remainder.
void SplitByKind(std::map<std::string, std::vector<std::string*>>& byKind, long long totalUnits, double scale,
                 FieldKind kind, std::set<const std::string*>& done) {
  for (auto& [dateKind, texts] : byKind) {
    std::vector<double> values;
    for (std::string* text : texts) {
      double value = 0;
      format::ReadRaw(*text, value);
      values.push_back(value * scale);
    }
    const std::vector<long long> units = SplitByLargestRemainder(values, totalUnits);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      *texts[i] = format::FromUnits(units[i], kind);
      done.insert(texts[i]);
    }
  }
}

// The buckets of the list, by kind of date (23365) where the rows name one,
// get their total's rounding difference. The total is the list's last row
// (the total bucket), or where the list's owner row carries the value of the
// total bucket (23645, the cash flow's rows) that value: those lists hold no
// total bucket.
void SplitBuckets(ReportList& list, ReportRecord& owner, const Raw& raw, std::set<const std::string*>& done) {
  if (list.rows.empty()) return;
  const bool ownerTotal = list.id == 23661 && FieldText(owner, 23645) != nullptr;
  if (!ownerTotal && list.rows.size() < 2) return;
  const std::size_t buckets = ownerTotal ? list.rows.size() : list.rows.size() - 1;
  for (const auto& [id, kind] : raw) {
    const std::string* totalText =
        ownerTotal ? (id == 23663 ? FieldText(owner, 23645) : nullptr) : FieldText(list.rows.back(), id);
    double totalValue = 0;
    if (!totalText || !format::ReadRaw(*totalText, totalValue)) continue;
    const double scale = Scale(kind);
    const long long totalUnits = std::llround(totalValue * scale);
    std::map<std::string, std::vector<std::string*>> byKind;
    for (std::size_t i = 0; i < buckets; ++i) {
      std::string* text = FieldText(list.rows[i], id);
      double value = 0;
      if (!text || !format::ReadRaw(*text, value)) continue;
      const std::string* dateKind = FieldText(list.rows[i], 23365);
      byKind[dateKind ? *dateKind : std::string()].push_back(text);
    }
    SplitByKind(byKind, totalUnits, scale, kind, done);
  }
}

// The texts rounded so that they add up to their own rounded sum: each gets
// its share of the rounding difference by largest remainder.
void SplitToOwnSum(const std::vector<std::string*>& texts, double scale, FieldKind kind,
                   std::set<const std::string*>& done) {
  std::vector<double> values;
  double sum = 0;
  for (std::string* text : texts) {
    double value = 0;
    format::ReadRaw(*text, value);
    values.push_back(value * scale);
    sum += value * scale;
  }
  const std::vector<long long> units = SplitByLargestRemainder(values, std::llround(sum));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    *texts[i] = format::FromUnits(units[i], kind);
    done.insert(texts[i]);
  }
}

// The buckets' values per currency (the list 23378 in each bucket, a row per
// currency 23414). A bucket whose values are all in the calculation currency
// lists no currency, so a currency's rows cover only the buckets that list
// it: each currency's rows are rounded to their own sum, bucket kind by
// bucket kind, never to the total bucket's row of the currency (that would
// put the values of the unlisted buckets on the listed ones). The row of the
// calculation currency is what the bucket's printed direct costs (23052)
// hold beyond the printed other currencies, so that a bucket's rows add up
// to its direct costs to the cent.
void SplitCurrencyRows(ReportList& list, const Raw& raw, std::set<const std::string*>& done) {
  if (list.id != 23088 || list.rows.empty()) return;
  const std::string kaw = format::CurrencyCode(ZRString());
  auto currencyRows = [](ReportRecord& bucket) {
    std::map<std::string, ReportRecord*> rows;
    for (ReportList& inner : bucket.lists)
      if (inner.id == 23378)
        for (ReportRecord& row : inner.rows)
          if (const std::string* code = FieldText(row, 23414)) rows[*code] = &row;
    return rows;
  };
  const std::size_t buckets = list.rows.size() - 1;  // the last one is the total bucket
  std::set<std::string> codes;
  for (std::size_t i = 0; i < buckets; ++i)
    for (const auto& [code, row] : currencyRows(list.rows[i])) codes.insert(code);
  for (const std::string& code : codes) {
    if (code == kaw) continue;
    for (unsigned id : {23260u, 23261u}) {
      auto kind = raw.find(id);
      if (kind == raw.end()) continue;
      std::map<std::string, std::vector<std::string*>> byKind;
      for (std::size_t i = 0; i < buckets; ++i) {
        auto rows = currencyRows(list.rows[i]);
        auto found = rows.find(code);
        double value = 0;
        std::string* text = found == rows.end() ? nullptr : FieldText(*found->second, id);
        if (!text || !format::ReadRaw(*text, value)) continue;
        const std::string* dateKind = FieldText(list.rows[i], 23365);
        byKind[dateKind ? *dateKind : std::string()].push_back(text);
      }
      for (auto& [dateKind, texts] : byKind) SplitToOwnSum(texts, Scale(kind->second), kind->second, done);
    }
  }
  // The total bucket's rows are rounded alone; then every bucket's row of the
  // calculation currency takes what its direct costs hold beyond the others.
  auto kawKind = raw.find(23261);
  auto costsKind = raw.find(23052);
  if (kawKind == raw.end() || costsKind == raw.end()) return;
  const double scale = Scale(kawKind->second);
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    auto rows = currencyRows(list.rows[i]);
    auto own = rows.find(kaw);
    const std::string* costsText = FieldText(list.rows[i], 23052);
    double costs = 0;
    if (own == rows.end() || !costsText || !format::ReadRaw(*costsText, costs)) continue;
    if (done.count(costsText) == 0) costs = static_cast<double>(std::llround(costs * scale)) / scale;
    long long units = std::llround(costs * scale);
    for (auto& [code, row] : rows) {
      if (code == kaw) continue;
      std::string* text = FieldText(*row, 23261);
      double value = 0;
      if (!text || !format::ReadRaw(*text, value)) continue;
      if (done.count(text) == 0) {
        *text = format::FromUnits(std::llround(value * scale), kawKind->second);
        done.insert(text);
        format::ReadRaw(*text, value);
      }
      units -= std::llround(value * scale);
    }
    for (unsigned id : {23260u, 23261u})
      if (std::string* text = FieldText(*own->second, id); text && !text->empty()) {
        *text = format::FromUnits(units, kawKind->second);
        done.insert(text);
      }
  }
}

void RoundRecord(ReportRecord& record, const Raw& raw, std::set<const std::string*>& done) {
  for (ReportList& list : record.lists) {
    if (IsBucketList(list.id)) {
      SplitBuckets(list, record, raw, done);
      SplitCurrencyRows(list, raw, done);
    }
    for (ReportRecord& row : list.rows) RoundRecord(row, raw, done);
  }
  RoundAlone(record, raw, done);
}

const ReportList* FirstList(const ReportRecord& record, unsigned id) {
  for (const ReportList& list : record.lists) {
    if (list.id == id) return &list;
    for (const ReportRecord& row : list.rows)
      if (const ReportList* found = FirstList(row, id)) return found;
  }
  return nullptr;
}

void SetCount(ReportRecord& record, const std::string& count) {
  for (auto& [id, text] : record.fields)
    if (id == 23900 && !text.empty()) text = count;
  for (ReportList& list : record.lists)
    for (ReportRecord& row : list.rows) SetCount(row, count);
}

// Whether a row of the list (or of a list below it) holds a figure.
bool HasFigure(const ReportRecord& record, const Raw& kinds) {
  for (const auto& [id, text] : record.fields)
    if (!text.empty() && kinds.count(id)) return true;
  for (const ReportList& list : record.lists)
    for (const ReportRecord& row : list.rows)
      if (HasFigure(row, kinds)) return true;
  return false;
}

bool HasFigure(const ReportList& list, const Raw& kinds) {
  for (const ReportRecord& row : list.rows)
    if (HasFigure(row, kinds)) return true;
  return false;
}

// ---- GLD evaluation ----------------------------------------------------------------------------

constexpr unsigned kGldRows = 8716, kKey = 2667, kUnit = 2669, kQuantity = 2676, kMeanCosts = 2673,
                   kMeanPerformanceCosts = 11240, kMeanPrice = 2675, kPrice = 2671, kPerformanceCosts = 11239;

// The units of the positions below each GLD group, by the group's key.
void CollectUnits(ZRGLD& gld, std::map<std::string, std::set<std::string>>& units) {
  ZRGLDItem* root = gld.GetRoot();
  if (!root) return;
  ZRPersTreePreOrderIterator groups(root);
  for (groups.Next(); !groups.IsDone(); groups.Next()) {
    auto* group = dynamic_cast<ZRGLDGroupItem*>(groups.CurrentNode());
    if (!group) continue;
    std::set<std::string>& of = units[std::string(group->GetKey())];
    ZRPersTreePreOrderIterator leaves(group);
    for (leaves.Next(); !leaves.IsDone(); leaves.Next()) {
      auto* leaf = dynamic_cast<ZRGLDPosItem*>(leaves.CurrentNode());
      auto* item = leaf ? dynamic_cast<ZRLVLeistungsItem*>(leaf->GetBOItem()) : nullptr;
      if (!item) continue;
      if (ZRUnit* unit = item->GetEinheit(); unit && !ZRString(unit->GetUnit()).IsEmpty())
        of.insert(std::string(unit->GetUnit()));
    }
  }
}

void Clear(ReportRecord& row, std::initializer_list<unsigned> ids) {
  for (unsigned id : ids)
    if (std::string* text = FieldText(row, id)) text->clear();
}

void Set(ReportRecord& row, unsigned id, const std::string& value) {
  if (std::string* text = FieldText(row, id)) {
    *text = value;
  } else {
    row.fields.emplace_back(id, value);
  }
}

}  // namespace

// ---- construction performance ---------------------------------------------------------------

// The blocks of the construction performance: Herstellkosten plus
// Geschäftskosten make the Selbstkosten, Selbstkosten plus ErSoll the
// Auftragswert. The library rounds each block alone, so that a printed sum
// may miss its parts by a cent. Herstellkosten and Auftragswert are the LV's
// own figures and Selbstkosten its own rounding; the two surcharges are shown
// as what lies between them, in the header and in each bucket: the rounding
// difference of a surcharge is at most a cent, and every printed line adds up.
void AlignCostBlocks(ReportRun& run) {
  constexpr unsigned kProduction = 4140, kBusiness = 7350, kOwn = 4142, kProfit = 4143, kOrder = 4797;
  ReportRecord& top = run.top;
  auto headerText = [&](unsigned object, unsigned id) -> std::string* {
    for (std::size_t i = 0; i < top.fields.size() && i < top.owners.size(); ++i)
      if (top.owners[i] == object && top.fields[i].first == id) return &top.fields[i].second;
    return nullptr;
  };
  const double scale = Scale(FieldKind::Money);
  auto units = [&](const std::string* text, long long& out) {
    double value = 0;
    if (!text || !format::ReadRaw(*text, value)) return false;
    out = std::llround(value * scale);
    return true;
  };
  // The surcharges as the differences of the printed blocks around them.
  auto align = [&](std::string* production, std::string* business, std::string* own, std::string* profit,
                   std::string* order) {
    long long p = 0, o = 0, a = 0;
    if (business && units(production, p) && units(own, o)) *business = format::FromUnits(o - p, FieldKind::Money);
    if (profit && units(own, o) && units(order, a)) *profit = format::FromUnits(a - o, FieldKind::Money);
  };
  for (unsigned id : {4799u, 4798u, 5509u})
    align(headerText(kProduction, id), headerText(kBusiness, id), headerText(kOwn, id), headerText(kProfit, id),
          headerText(kOrder, id));
  std::map<unsigned, ReportList*> buckets;
  for (ReportList& list : top.lists)
    if (list.id == 23661 && list.owner != 0) buckets[list.owner] = &list;
  for (unsigned object : {kProduction, kBusiness, kOwn, kProfit, kOrder})
    if (!buckets.count(object)) return;
  const std::size_t n = buckets[kProduction]->rows.size();
  for (unsigned object : {kBusiness, kOwn, kProfit, kOrder})
    if (buckets[object]->rows.size() != n) return;
  for (std::size_t i = 0; i < n; ++i)
    align(FieldText(buckets[kProduction]->rows[i], 23663), FieldText(buckets[kBusiness]->rows[i], 23663),
          FieldText(buckets[kOwn]->rows[i], 23663), FieldText(buckets[kProfit]->rows[i], 23663),
          FieldText(buckets[kOrder]->rows[i], 23663));
}

// The buckets of all activities together (the list under the sum object)
// carry the sum's name in the activity name's column, so that each of their
// rows says what it is.
void NameSumBuckets(ReportRun& run) {
  std::string sum;
  for (std::size_t i = 0; i < run.top.fields.size(); ++i)
    if (run.top.fields[i].first == 23024 && i < run.top.owners.size() && run.top.owners[i] == 4801)
      sum = run.top.fields[i].second;
  if (sum.empty()) return;
  for (ReportList& list : run.top.lists) {
    if (list.id != 23661) continue;
    for (ReportRecord& row : list.rows) {
      if (FieldText(row, 23024)) continue;
      row.fields.insert(row.fields.begin(), {23024, sum});
      if (!row.owners.empty()) row.owners.insert(row.owners.begin(), 0);
    }
  }
}

void RoundRawFigures(ReportRun& run, const Raw& raw) {
  if (raw.empty()) return;
  std::set<const std::string*> done;
  RoundRecord(run.top, raw, done);
}

void CountTimeBuckets(ReportRun& run) {
  const ReportList* buckets = FirstList(run.top, 23661);
  if (!buckets || buckets->rows.empty()) return;
  // The last bucket is the total of the others.
  SetCount(run.top, std::to_string(buckets->rows.size() - 1));
}

void NameAndDropSections(ReportRun& run, const Raw& kinds) {
  std::vector<ReportList> kept;
  std::set<unsigned> emptyObjects;
  unsigned index = 0;
  for (ReportList& list : run.top.lists) {
    if (list.rows.empty()) continue;
    if (list.owner == 0) {
      kept.push_back(std::move(list));
      continue;
    }
    if (!HasFigure(list, kinds)) {
      emptyObjects.insert(list.owner);
      continue;
    }
    const std::string block = FieldName(run, list.owner);
    const std::string name = list.id == 23661 ? block + " je Zeitraum" : FieldName(run, list.id) + " " + block;
    list.id = kFirstBlockList + index++;
    run.names[list.id] = name;
    for (ReportRecord& row : list.rows) {
      row.fields.insert(row.fields.begin(), {kBlockField, block});
      if (!row.owners.empty()) row.owners.insert(row.owners.begin(), 0);
    }
    kept.push_back(std::move(list));
  }
  run.top.lists = std::move(kept);
  // The fields of an object whose block was left out go with it when they hold no figure either.
  ReportRecord& top = run.top;
  for (unsigned object : emptyObjects) {
    bool figure = false;
    for (std::size_t i = 0; i < top.fields.size(); ++i)
      if (i < top.owners.size() && top.owners[i] == object && kinds.count(top.fields[i].first) &&
          !top.fields[i].second.empty())
        figure = true;
    if (figure) continue;
    std::vector<std::pair<unsigned, std::string>> fields;
    std::vector<unsigned> owners;
    for (std::size_t i = 0; i < top.fields.size(); ++i) {
      const unsigned owner = i < top.owners.size() ? top.owners[i] : 0;
      if (owner == object) continue;
      fields.push_back(std::move(top.fields[i]));
      owners.push_back(owner);
    }
    top.fields = std::move(fields);
    top.owners = std::move(owners);
  }
  run.names[kBlockField] = "Block";
}

void MarkAwardedBidders(ReportRun& run, ZRLV& lv, const Raw& kinds) {
  // The name of the bidder each award unit (by its short name) is awarded to.
  std::map<std::string, std::pair<std::vector<std::string>, bool>> awarded;
  // The units' real bidders stay even without a price (they have not offered yet).
  std::set<std::string> realBidders;
  if (auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(&lv)) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    nu->GetVergabeEinheiten(units, true);
    for (ZRVergabeEinheit* unit : units) {
      if (!unit) continue;
      ZRVergabeBieter* bidder = nullptr;
      bool partly = false;
      if (!unit->IsVergabeDone(&bidder)) partly = unit->IsTeilVergabe(&bidder);
      if (bidder)
        awarded[std::string(unit->GetKurzBez())] = {
            {std::string(bidder->GetFullBez(true, false)), std::string(bidder->GetFullBez(false, false))}, partly};
      ZRPtrArray<ZRVergabeBieter*> real;
      unit->GetBieter(real, NuBieterRealAndVergabe, 1, NuSortName, nullptr);
      for (ZRVergabeBieter* b : real)
        if (b) {
          realBidders.insert(std::string(b->GetFullBez(true, false)));
          realBidders.insert(std::string(b->GetFullBez(false, false)));
        }
    }
  }
  bool anyMark = false;
  for (ReportList& list : run.top.lists) {
    std::erase_if(list.rows, [&](const ReportRecord& row) {
      const std::string* bidder = FieldText(row, 3167);
      if (!bidder || bidder->empty()) return true;
      if (realBidders.count(*bidder)) return false;
      for (const auto& [id, text] : row.fields) {
        auto kind = kinds.find(id);
        if (kind != kinds.end() && !text.empty() && kind->second != FieldKind::Factor &&
            kind->second != FieldKind::Percent)
          return false;
      }
      return true;
    });
    for (ReportRecord& row : list.rows) {
      const std::string* unit = FieldText(row, 4571);
      const std::string* bidder = FieldText(row, 3167);
      auto found = unit ? awarded.find(*unit) : awarded.end();
      if (!bidder || found == awarded.end()) continue;
      const auto& [names, partly] = found->second;
      if (std::find(names.begin(), names.end(), *bidder) == names.end()) continue;
      row.fields.emplace_back(kAwardField, partly ? "teilweise beauftragt" : "beauftragt");
      anyMark = true;
    }
  }
  if (anyMark) run.names[kAwardField] = "Vergabe";
}

namespace {

// A quantity as prices shows it: no trailing zeros after the decimal comma.
std::string TrimmedQuantity(std::string text) {
  const char comma = theLocale.GetNumComma();
  const std::size_t at = text.find(comma);
  if (at == std::string::npos || text.find_first_not_of("0123456789.,-+ ") != std::string::npos) return text;
  std::size_t end = text.size();
  while (end > at + 1 && text[end - 1] == '0') --end;
  if (end == at + 1) end = at;
  return text.substr(0, end);
}

bool EndsWithCode(const std::string& text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text.back()));
}

// The currency of a cash-flow row per currency ("GKT in CHF"): its amounts,
// and its buckets', are in that currency, not in KAW. Empty for other rows.
std::string CashFlowRowCurrency(const ReportRecord& record) {
  const std::string* title = FieldText(record, 23643);
  std::string prefix;
  if (!title || !korvel::host::FindResourceString(23681, prefix) || prefix.empty()) return {};
  if (title->size() <= prefix.size() || title->compare(0, prefix.size(), prefix) != 0) return {};
  return title->substr(prefix.size());
}

void ShowFigures(ReportRecord& record, const Raw& kinds, const std::string& kaw) {
  // A row per currency of a bucket holds its amounts in that currency (23260),
  // the others in KAW; a cash-flow row per currency holds all of them in it.
  const std::string* own = FieldText(record, 23414);
  const std::string rowCurrency = CashFlowRowCurrency(record);
  const std::string& rowCode = rowCurrency.empty() ? kaw : rowCurrency;
  for (auto& [id, text] : record.fields) {
    const std::string& code = id == 23260 && own && !own->empty() ? *own : rowCode;
    auto kind = kinds.find(id);
    if (kind == kinds.end() || text.empty()) continue;
    switch (kind->second) {
      case FieldKind::Quantity: text = TrimmedQuantity(text); break;
      case FieldKind::Percent:
        if (text.back() != '%') text += " %";
        break;
      case FieldKind::Money:
      case FieldKind::UnitPrice:
        if (EndsWithCode(text)) break;
        // A whole amount a source wrote without its decimals ("0") gets them.
        if (text.find(theLocale.GetNumComma()) == std::string::npos &&
            text.find_first_not_of("0123456789.-") == std::string::npos) {
          const int decimals = format::Decimals(kind->second);
          if (decimals > 0) text += theLocale.GetNumComma() + std::string(static_cast<std::size_t>(decimals), '0');
        }
        text += " " + code;
        break;
      default: break;
    }
  }
  for (ReportList& list : record.lists)
    for (ReportRecord& row : list.rows) ShowFigures(row, kinds, rowCode);
}

// Words for the codes of the reports' header and bucket fields.
std::string YesNo(const std::string& text) {
  if (text == "1") return FieldName(14138);
  if (text == "0") return FieldName(14139);
  return text;
}

std::string UnitWord(const std::string& text) {
  static const std::map<std::string, std::string> words = {{"0", "Tag"}, {"1", "Woche"}, {"2", "Monat"}, {"3", "Jahr"}};
  auto found = words.find(text);
  return found == words.end() ? text : found->second;
}

std::string DateKindWord(const std::string& text) {
  static const std::map<std::string, std::string> words = {{"5", "Tag"}, {"4", "Woche"}, {"3", "Monat"}, {"1", "Jahr"}};
  auto found = words.find(text);
  return found == words.end() ? text : found->second;
}

// What the LV evaluates over time (its settings 0, 1, 2): the costs, the
// costs per cost type, or per cost type after the award.
std::string EvaluatedValue(const std::string& text) {
  if (text == "0") return FieldName(23525);
  if (text == "1") return FieldName(23529);
  if (text == "2") return FieldName(23530);
  return text;
}

// The switches the reports print as 0 or 1.
bool IsSwitch(unsigned id) {
  switch (id) {
    case 7707:   // filtered
    case 11828:  // order LV
    case 20056:  // active
    case 23788:  // printed
    case 21574:  // with costs below
    case 7381:   // main cost type
    case 7438:   // on level 1
    case 23686:  // evaluated on the time-distributed quantity
    case 16817:  // claim of the client
    case 9817:   // LV quantity
    case 2793:   // a subtotal of a cost type on the top level
    case 8000:
      return true;
    default:
      return false;
  }
}

void ShowWords(ReportRecord& record, const std::string& kind) {
  for (auto& [id, text] : record.fields) {
    if (id == 23375) text = kind;
    else if (id == 23382) text = UnitWord(text);
    else if (id == 23365) text = DateKindWord(text);
    else if (IsSwitch(id)) text = YesNo(text);
    else if (id == 21575 && text == "0") text = "keiner";  // the order LV's project type
    else if (id >= 23667 && id <= 23670) text = EvaluatedValue(text);
  }
  // The category's name is the LV's kind above: it is not shown twice.
  for (std::size_t i = record.fields.size(); i-- > 0;)
    if (record.fields[i].first == 23376) {
      record.fields.erase(record.fields.begin() + static_cast<std::ptrdiff_t>(i));
      if (i < record.owners.size()) record.owners.erase(record.owners.begin() + static_cast<std::ptrdiff_t>(i));
    }
  for (ReportList& list : record.lists)
    for (ReportRecord& row : list.rows) ShowWords(row, kind);
}

}  // namespace

void ShowGldSurchargeFactor(ReportRun& run, ZRLV& lv) {
  const ZRLVGrunddaten* basics = lv.GetLVGrunddaten();
  const ZRNumber factor = basics ? basics->GetFaktor() : ZRNumber();
  if (factor.IsEmpty() || std::fabs(factor.ToDouble()) < 1e-9) return;
  const std::string factorRow = FieldName(9968);
  for (ReportList& list : run.top.lists) {
    if (list.id != kGldRows) continue;
    for (ReportRecord& row : list.rows)
      if (const std::string* key = FieldText(row, kKey); key && *key == factorRow)
        Set(row, kPrice, format::Factor(factor));
  }
}

void ShowFiguresByKind(ReportRun& run, const Raw& kinds) {
  ShowFigures(run.top, kinds, format::CurrencyCode(ZRString()));
}

void PrepareFigures(ReportRun& run, const std::string& name, ZRLV& lv) {
  const Raw raw = RawFieldsFor(name);
  if (name == "gld") {
    AdjustGldEvaluation(run, lv, raw);
  } else {
    RoundRawFigures(run, raw);
  }
  if (name == "kas") AlignCostBlocks(run);
  if (name == "cashflow-activities") NameSumBuckets(run);
  // An award unit's supplements carry its fields: it needs no line of its own.
  if (name == "nu-supplements") run.ownLines = false;
  Raw kinds = FieldKindsFor(name);
  kinds.insert(raw.begin(), raw.end());
  if (name == "kas" || name == "nf" || name == "nf-timeline") CountTimeBuckets(run);
  if (name == "kas" || name == "nf" || name == "result-groups" || name == "nu-supplements")
    NameAndDropSections(run, kinds);
  if (name == "bidders") MarkAwardedBidders(run, lv, kinds);
  ShowFiguresByKind(run, kinds);
  if (name == "gld") ShowGldSurchargeFactor(run, lv);
}

void ShowCodesAsWords(ReportRun& run, ZRLV& lv) {
  // The LV's kind: its category's name where it has one.
  std::string kind;
  for (const auto& [id, text] : run.top.fields)
    if (id == 23376 && !text.empty()) kind = text;
  if (kind.empty()) {
    kind = lv.IsNachUnternehmerLV() ? "Nachunternehmer-LV"
           : lv.IsAuftragsLV()      ? "Auftrags-LV"
           : lv.IsAngebotLV()       ? "Angebots-LV"
                                    : std::string(lv.GetName());
  }
  ShowWords(run.top, kind);
  // The current calculation mode (its number from 1) by the name of the mode.
  const ReportList* modes = nullptr;
  for (const ReportList& list : run.top.lists)
    if (list.id == 21556) modes = &list;
  if (std::string* current = FieldText(run.top, 21560); current && modes) {
    const std::size_t number = static_cast<std::size_t>(std::strtoul(current->c_str(), nullptr, 10));
    if (number >= 1 && number <= modes->rows.size())
      if (const std::string* name = FieldText(modes->rows[number - 1], 21557))
        *current = *name;
  }
}

void AdjustGldEvaluation(ReportRun& run, ZRLV& lv, const Raw& raw) {
  ReportList* list = nullptr;
  for (ReportList& l : run.top.lists)
    if (l.id == kGldRows) list = &l;
  if (!list) {
    RoundRawFigures(run, raw);
    return;
  }
  std::vector<ReportRecord>& rows = list->rows;
  const std::string sumPrefix = FieldName(2729) + " ";
  const std::string rest = FieldName(2769), lvTotal = FieldName(2800), factorRow = FieldName(9968),
                    amountRow = FieldName(9969), inclRow = FieldName(9970);
  auto key = [&](std::size_t i) {
    const std::string* text = FieldText(rows[i], kKey);
    return text ? *text : std::string();
  };
  auto isClosing = [&](std::size_t i) {
    const std::string k = key(i);
    return k == rest || k == lvTotal || k == factorRow || k == amountRow || k == inclRow;
  };
  auto isSum = [&](std::size_t i) { return !isClosing(i) && key(i).rfind(sumPrefix, 0) == 0; };
  auto find = [&](const std::string& k) -> long {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (key(i) == k) return static_cast<long>(i);
    return -1;
  };

  // Each group row's sum row, where it has one.
  std::map<std::size_t, std::size_t> sumOf;
  for (std::size_t s = 0; s < rows.size(); ++s) {
    if (!isSum(s)) continue;
    const std::string k = key(s).substr(sumPrefix.size());
    for (std::size_t g = s; g-- > 0;)
      if (!isSum(g) && !isClosing(g) && key(g) == k) {
        sumOf[g] = s;
        break;
      }
  }
  // The direct parts of the rows from..to: a group with a sum row counts by it.
  auto parts = [&](std::size_t from, std::size_t to) {
    std::vector<std::size_t> out;
    for (std::size_t i = from; i < to;) {
      if (isClosing(i)) break;
      auto sum = sumOf.find(i);
      if (sum != sumOf.end()) {
        out.push_back(sum->second);
        i = sum->second + 1;
      } else {
        out.push_back(i++);
      }
    }
    return out;
  };

  std::set<const std::string*> done;
  for (const auto& [id, kind] : raw) {
    const double scale = Scale(kind);
    std::vector<std::optional<long long>> units(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      double value = 0;
      if (const std::string* text = FieldText(rows[i], id); text && format::ReadRaw(*text, value))
        units[i] = std::llround(value * scale);
    }
    auto sumOfParts = [&](const std::vector<std::size_t>& of) {
      long long total = 0;
      for (std::size_t p : of) total += units[p].value_or(0);
      return total;
    };
    // A group's own share is what its sum row holds beyond its direct children.
    for (const auto& [group, sum] : sumOf) {
      if (!units[sum] || !units[group]) continue;
      units[group] = *units[sum] - sumOfParts(parts(group + 1, sum));
    }
    // The rest is what the LV total holds beyond the top-level groups; the
    // performance costs have no rest: their total is the groups' sum.
    const long restAt = find(rest), totalAt = find(lvTotal);
    if (restAt >= 0 && totalAt >= 0) {
      const long long groups = sumOfParts(parts(0, rows.size()));
      if (id == kPerformanceCosts) {
        units[totalAt] = groups + units[restAt].value_or(0);
      } else if (units[totalAt] && units[restAt]) {
        units[restAt] = *units[totalAt] - groups;
      }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string* text = FieldText(rows[i], id);
      if (!text) continue;
      *text = units[i] ? format::FromUnits(*units[i], kind) : std::string();
      done.insert(text);
    }
  }

  // The closing rows: the surcharge rows hold only their figure in the
  // price column; no closing row has a quantity or mean values.
  const ZRLVGrunddaten* basics = lv.GetLVGrunddaten();
  const ZRNumber factor = basics ? basics->GetFaktor() : ZRNumber();
  const bool noFactor = factor.IsEmpty() || std::fabs(factor.ToDouble()) < 1e-9;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!isClosing(i)) continue;
    Clear(rows[i], {kQuantity, kMeanCosts, kMeanPerformanceCosts, kMeanPrice});
    const std::string k = key(i);
    if (k == factorRow || k == amountRow || k == inclRow) Clear(rows[i], {2670, 20866, kPerformanceCosts});
    if (k == factorRow) Clear(rows[i], {kPrice});  // a factor, written by ShowGldSurchargeFactor
    if (k == amountRow && noFactor) Clear(rows[i], {kPrice});
  }
  // The surcharge amount is the total including it minus the LV total, to the cent.
  if (const long at = find(amountRow), incl = find(inclRow), total = find(lvTotal);
      !noFactor && at >= 0 && incl >= 0 && total >= 0) {
    double a = 0, b = 0;
    const std::string* inclText = FieldText(rows[incl], kPrice);
    const std::string* totalText = FieldText(rows[total], kPrice);
    ZRNumber x, y;
    if (inclText && totalText) {
      x.FromText(ZRString(*inclText));
      y.FromText(ZRString(*totalText));
      a = x.IsEmpty() ? 0 : x.GetRawValue();
      b = y.IsEmpty() ? 0 : y.GetRawValue();
      const double scale = Scale(FieldKind::Money);
      Set(rows[at], kPrice, format::FromUnits(std::llround(a * scale) - std::llround(b * scale), FieldKind::Money));
    }
  }

  // A group's quantity adds the quantities of its positions: it is shown
  // only where they have one unit.
  std::map<std::string, std::set<std::string>> units;
  if (ZRGLD* gld = lv.GetActiveGLD()) CollectUnits(*gld, units);
  bool anyNote = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (isClosing(i)) continue;
    const std::string k = isSum(i) ? key(i).substr(sumPrefix.size()) : key(i);
    auto found = units.find(k);
    if (found == units.end() || found->second.empty()) continue;
    const std::set<std::string>& of = found->second;
    if (of.size() == 1) {
      if (std::string* unit = FieldText(rows[i], kUnit); unit && unit->empty()) *unit = *of.begin();
      continue;
    }
    Clear(rows[i], {kQuantity, kMeanCosts, kMeanPrice});
    std::string names;
    for (const std::string& u : of) names += (names.empty() ? "" : ", ") + u;
    Set(rows[i], kNoteField, "Menge leer: Positionen in " + names);
    anyNote = true;
  }
  if (anyNote) run.names[kNoteField] = "Hinweis";
  RoundAlone(run.top, raw, done);
}

}  // namespace korvel::report
