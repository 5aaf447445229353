// The reports per cost type walked completely: report 7347 (construction
// performance) and report 8221 (award factors) over an order LV with 300
// cost types in 4 levels and three years in days (1,096 day buckets and the
// total bucket). Every element of the source's description is entered as
// the report engine enters it and every value is read. The baseline asks the
// root the same questions (per row and summary object, per bucket: costs,
// KAS quantity, personal requirement) in a plain loop over the rows' cost
// types and the buckets' days and formats the answers the same way; both
// hash the bucket texts in the same order and the walk checks its hash
// against the baseline's. A third benchmark times building the rows alone
// (the evaluation), the part of a walk that is not the root's.
//
// The root answers the values over time from prefix sums per cost type (own
// and with the cost types below it), as a calculation leaves them in
// interval tables, so a range costs as much as a day.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRBauLeistungItem.h"
#include "evaluation/ZRLVExEvalExtraction.h"
#include "evaluation/ZRLVExKAS.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVRoot.h"
#include "reports/ZRLVKasAuswInterface.h"
#include "reports/ZRLVKasNFInterface.h"

namespace {

constexpr int kKasBenchTypes = 300;

// Values per cost type and day as prefix sums from the first day on.
class KasBenchRoot : public ZRLVRoot {
 public:
  std::map<std::pair<int, int>, ZRLVKostenTable> kosten, mengen;
  std::unordered_map<const ZRKostenart*, int> index;
  std::vector<std::vector<double>> own, subtree;  // per type index
  std::vector<double> total;
  long first = 0;

  using ZRLVRoot::GetPartOfKASMengen;
  ZRLVKostenTable* GetKosten(int c, MengenTyp qt) override { return &kosten[{c, qt}]; }
  ZRLVKostenTable* GetKASMengen(int c, MengenTyp qt) override { return &mengen[{c, qt}]; }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ZRExtendedNumber(Range(total, first, LastDay())); }

  ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool ownOnly, int, MengenTyp, long f, long l) override {
    return Of(k, ownOnly, f, l, 1.0);
  }
  ZRExtendedNumber GetPartOfKosten(ZRKostenart* k, bool ownOnly, int, MengenTyp, long d) override {
    return Of(k, ownOnly, d, d, 1.0);
  }
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool ownOnly, int, MengenTyp, long f, long l) override {
    return Of(k, ownOnly, f, l, 0.5);
  }
  ZRExtendedNumber GetPartOfKASMengen(ZRKostenart* k, bool ownOnly, int, MengenTyp, long d) override {
    return Of(k, ownOnly, d, d, 0.5);
  }
  ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool ownOnly, int, MengenTyp, long f,
                                                           long l) override {
    return Of(k, ownOnly, f, l, 0.1);
  }
  ZRExtendedNumber GetPartOfKASMengenOfPersonalRequirement(ZRKostenart* k, bool ownOnly, int, MengenTyp,
                                                           long d) override {
    return Of(k, ownOnly, d, d, 0.1);
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int, MengenTyp, long f, long l) override {
    return ZRExtendedNumber(ZRNumber(Range(total, f, l) * (row ? row->GetTyp() : 1)));
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(ZRBauLeistungItem* row, int c, MengenTyp qt, long d) override {
    return GetGKTSumsPerEvalIval(row, c, qt, d, d);
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(int, MengenTyp, long f, long l) override {
    return ZRExtendedNumber(ZRNumber(Range(total, f, l)));
  }
  ZRExtendedNumber GetGKTSumsPerEvalIval(int c, MengenTyp qt, long d) override {
    return GetGKTSumsPerEvalIval(c, qt, d, d);
  }
  ZRExtendedNumber GetTotalOfPersonalRequirement(int, MengenTyp, long f, long l) override {
    return ZRExtendedNumber(ZRNumber(Range(total, f, l) * 0.1));
  }
  ZRExtendedNumber GetTotalOfPersonalRequirement(int c, MengenTyp qt, long d) override {
    return GetTotalOfPersonalRequirement(c, qt, d, d);
  }

  long LastDay() const { return first + static_cast<long>(total.size()) - 2; }
  double Range(const std::vector<double>& p, long f, long l) const {
    if (f < first || l > LastDay() || l < f) return 0;
    return p[static_cast<size_t>(l - first + 1)] - p[static_cast<size_t>(f - first)];
  }

 private:
  ZRExtendedNumber Of(ZRKostenart* k, bool ownOnly, long f, long l, double factor) const {
    auto it = index.find(k);
    if (it == index.end()) return ZRExtendedNumber();
    const std::vector<double>& p = (ownOnly ? own : subtree)[static_cast<size_t>(it->second)];
    return ZRExtendedNumber(ZRNumber(Range(p, f, l) * factor));
  }
};

struct KasBench {
  std::string dir;
  std::unique_ptr<ZRDatabase> db;
  ZRLVAuftrag* lv = nullptr;
  KasBenchRoot* root = nullptr;
  ZRKostenstruktur* structure = nullptr;

  KasBench() {
    char pattern[] = "/tmp/korvel-kas-bench-XXXXXX";
    dir = mkdtemp(pattern) ? pattern : "";
    db = ZRDatabase::Open(dir + "/bench.korvel", ZRDatabase::ZRDB_CREATE);
    lv = new ZRLVAuftrag;
    db->GetNewObjectId(lv);
    db->GetProject()->AddBO(lv);
    lv->SetMengenTyp(1);
    structure = new ZRKostenstruktur;
    db->GetNewObjectId(structure);
    db->GetProject()->AddBO(structure);
    lv->GetLVGrunddaten()->SetKostenstruktur(structure);
    auto* schedule = new ZRTimeSchedule;
    db->GetNewObjectId(schedule);
    db->GetProject()->AddBO(schedule);
    const ZRDate start(2026, 1, 1), end(2028, 12, 31);
    schedule->CreateRootItem("S")->SetDates(start, end);
    lv->GetLVGrunddaten()->SetTimeSchedule(schedule);
    lv->SetLVStartDate(start);
    lv->SetLVEndDate(end);
    lv->SetEvaluationUnit(ZRLVExEvalExtraction::UNIT_DAY);
    auto* tree = new ZRLVItemTree(lv);
    root = new KasBenchRoot;
    root->SetLv(lv);
    tree->SetRoot(root);
    lv->SetLVItemTree(tree);
    root->first = start.GetDayNumber();
    const long days = end.GetDayNumber() - root->first + 1;

    // 4 main types, 16 below them, 64 below those and 216 on the fourth level.
    std::vector<ZRKostenart*> types, parents;
    std::vector<int> parentOf;
    auto add = [&](ZRKostenart* parent, int parentIndex) {
      auto* k = new ZRKostenart;
      k->SetKey(ZRString("K" + std::to_string(types.size())));
      structure->AddKostenart(k, parent);
      root->index[k] = static_cast<int>(types.size());
      types.push_back(k);
      parentOf.push_back(parentIndex);
    };
    for (int i = 0; i < 4; ++i) add(nullptr, -1);
    for (int level = 1, from = 0, count = 4; level < 4; ++level) {
      const int children = level < 3 ? count * 4 : kKasBenchTypes - static_cast<int>(types.size());
      for (int i = 0; i < children; ++i) add(types[static_cast<size_t>(from + i % count)], from + i % count);
      from += count;
      count = children;
    }
    // Costs on the fourth level; per day a value of each of them.
    root->own.assign(types.size(), std::vector<double>(static_cast<size_t>(days + 1), 0.0));
    root->subtree = root->own;
    root->total.assign(static_cast<size_t>(days + 1), 0.0);
    for (size_t t = 0; t < types.size(); ++t) {
      if (t < 84) continue;
      root->kosten[{1, 1}].SetAt(ZRLVKostenartKey(types[t], nullptr, ZRString()), ZRExtendedNumber(ZRNumber(100.0 + t)));
      root->kosten[{1, 5}].SetAt(ZRLVKostenartKey(types[t], nullptr, ZRString()), ZRExtendedNumber(ZRNumber(50.0 + t)));
      for (long d = 0; d < days; ++d) {
        const double v = 1 + static_cast<double>((static_cast<long>(t) * 7 + d) % 11);
        for (int a = static_cast<int>(t); a >= 0; a = parentOf[static_cast<size_t>(a)])
          root->subtree[static_cast<size_t>(a)][static_cast<size_t>(d + 1)] += v;
        root->own[t][static_cast<size_t>(d + 1)] += v;
        root->total[static_cast<size_t>(d + 1)] += v;
      }
    }
    for (auto* table : {&root->own, &root->subtree})
      for (std::vector<double>& p : *table)
        for (size_t d = 1; d < p.size(); ++d) p[d] += p[d - 1];
    for (size_t d = 1; d < root->total.size(); ++d) root->total[d] += root->total[d - 1];
  }
};

// Made once and kept to the end of the process: the model's objects are not
// torn down behind the framework's own statics; only the scratch project goes.
KasBench& TheKasBench() {
  static KasBench* bench = [] {
    auto* b = new KasBench;
    static const std::string dir = b->dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return b;
  }();
  return *bench;
}

// FNV-1a over the texts read.
void KasHash(std::uint64_t& hash, const ZRString& text) {
  for (const char* c = text.c_str(); *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
  hash = (hash ^ 0xff) * 1099511628211ull;
}

bool IsKasBucketValue(unsigned id) { return id == 23662 || id == 23663 || id == 23664 || id == 23665; }

// The description as the engine keeps it while it walks: ids, kinds and children.
struct KasElement {
  unsigned id = 0;
  unsigned kind = 0;
  std::vector<KasElement> children;
};

KasElement KasElementOf(const ZRRefObjectDescriptionItem& item) {
  KasElement element{item.GetId(), item.GetKind(), {}};
  for (int i = 0; i < item.GetItemCount(); ++i) element.children.push_back(KasElementOf(*item.GetItemAt(i)));
  return element;
}

// Enters the element as the report engine does and reads every value below it.
void KasWalk(ZRInterface& source, const KasElement& element, unsigned enclosing, std::uint64_t& hash, long& reads) {
  ZRString text;
  const ZRString picture;
  switch (element.kind) {
    case ZRRefObjectDescriptionItem::eRoot:
      for (const KasElement& child : element.children) KasWalk(source, child, element.id, hash, reads);
      return;
    case ZRRefObjectDescriptionItem::eParameter:
      source.GotoChild(element.id, nullptr);
      source.SetValue(0);
      source.GotoParent(enclosing);
      return;
    case ZRRefObjectDescriptionItem::eList:
      source.GotoChild(element.id, nullptr);
      for (source.Reset(); !source.IsDone(); source.Next())
        for (const KasElement& child : element.children) KasWalk(source, child, element.id, hash, reads);
      source.GotoParent(enclosing);
      return;
    default: {
      source.GotoChild(element.id, nullptr);
      const ZRString value = source.GetValue(text, picture);
      ++reads;
      if (IsKasBucketValue(element.id)) KasHash(hash, value);
      for (const KasElement& child : element.children) KasWalk(source, child, element.id, hash, reads);
      source.GotoParent(enclosing);
      return;
    }
  }
}

std::uint64_t KasWalkReport(ZRInterface& source, long& reads) {
  std::uint64_t hash = 14695981039346656037ull;
  source.InitializeForReport();
  const KasElement root = KasElementOf(*source.GetRefObjectDescription()->GetObjectDescriptionTree());
  KasWalk(source, root, 0, hash, reads);
  return hash;
}

// The days of the buckets of the flat axis (the total bucket over the range).
struct KasBucketDays {
  long first, last;
  ZRString label;
};
std::vector<KasBucketDays> KasDays(ZRLV* lv) {
  ZRLVExEvalExtraction axis(lv);
  axis.SetEvalUnit(lv->GetEvaluationUnit());
  axis.CreateValuePerTimeUnitItemArrayForOnlyEvalUnit();
  std::vector<KasBucketDays> days;
  for (int i = 0; i < axis.GetCount(); ++i) {
    ZRValuePerTimeUnitItem* b = axis.GetBucket(i);
    if (b->GetTyp() == ZRValuePerTimeUnitItem::TOTAL)
      days.push_back({b->GetStartDate().GetDayNumber(), b->GetEndDate().GetDayNumber(), b->GetValuePerTimeUnitItemName()});
    else
      days.push_back({b->GetItemDate().GetDayNumber(), b->GetItemDate().GetDayNumber(), b->GetValuePerTimeUnitItemDate()});
  }
  return days;
}

ZRString KasText(const ZRExtendedNumber& value) {
  return value.IsEmpty() ? ZRString() : ZRNumber(value).GetTextWithFormat(ZRString());
}

// The one-day form for a day, the range form for the total bucket.
template <class Day, class Range>
ZRExtendedNumber KasAsk(const KasBucketDays& d, Day day, Range range) {
  return d.first == d.last ? day(d.first) : range(d.first, d.last);
}

// The bucket texts of a row with a cost type: label, costs, KAS quantity, personal requirement.
void KasRowBuckets(std::uint64_t& hash, KasBenchRoot& r, ZRKostenart* k, bool own, MengenTyp qt,
                   const std::vector<KasBucketDays>& days) {
  for (const KasBucketDays& d : days) {
    KasHash(hash, d.label);
    KasHash(hash, KasText(KasAsk(d, [&](long x) { return r.GetPartOfKosten(k, own, 1, qt, x); },
                                 [&](long f, long l) { return r.GetPartOfKosten(k, own, 1, qt, f, l); })));
    KasHash(hash, KasText(KasAsk(d, [&](long x) { return r.GetPartOfKASMengen(k, own, 1, qt, x); },
                                 [&](long f, long l) { return r.GetPartOfKASMengen(k, own, 1, qt, f, l); })));
    KasHash(hash, KasText(KasAsk(
                      d, [&](long x) { return r.GetPartOfKASMengenOfPersonalRequirement(k, own, 1, qt, x); },
                      [&](long f, long l) { return r.GetPartOfKASMengenOfPersonalRequirement(k, own, 1, qt, f, l); })));
  }
}

// The baseline of report 7347: the summary rows, then per row per bucket the three root questions.
std::uint64_t KasBaseline7347(KasBench& b, const std::vector<ZRBauLeistungItem*>& summaries,
                              const std::vector<ZRBauLeistungItem*>& rows, const std::vector<KasBucketDays>& days) {
  std::uint64_t hash = 14695981039346656037ull;
  KasBenchRoot& r = *b.root;
  const MengenTyp qt = b.lv->GetMengenTypForITL();
  for (ZRBauLeistungItem* s : summaries)
    for (const KasBucketDays& d : days) {
      KasHash(hash, d.label);
      KasHash(hash, KasText(KasAsk(d, [&](long x) { return r.GetGKTSumsPerEvalIval(s, 1, qt, x); },
                                   [&](long f, long l) { return r.GetGKTSumsPerEvalIval(s, 1, qt, f, l); })));
      KasHash(hash, ZRString());
      KasHash(hash, s->GetTyp() == ZRBauLeistungItem::HERSTELLKOSTEN
                        ? KasText(KasAsk(d, [&](long x) { return r.GetTotalOfPersonalRequirement(1, qt, x); },
                                         [&](long f, long l) { return r.GetTotalOfPersonalRequirement(1, qt, f, l); }))
                        : ZRString());
    }
  for (ZRBauLeistungItem* row : rows) {
    ZRKostenart* k = row->GetKostenart();
    const bool own = row->GetTyp() != ZRBauLeistungItem::ZWISCHENSUMME;
    KasRowBuckets(hash, r, k, own, qt, days);
  }
  return hash;
}

// The baseline of report 8221: the LV sum row, then the rows.
std::uint64_t KasBaseline8221(KasBench& b, const std::vector<ZRKasVFAuswItem*>& rows,
                              const std::vector<KasBucketDays>& days) {
  std::uint64_t hash = 14695981039346656037ull;
  KasBenchRoot& r = *b.root;
  const MengenTyp qt = b.lv->GetMengenTypForITL();
  for (const KasBucketDays& d : days) {
    KasHash(hash, d.label);
    KasHash(hash, KasText(KasAsk(d, [&](long x) { return r.GetGKTSumsPerEvalIval(1, qt, x); },
                                 [&](long f, long l) { return r.GetGKTSumsPerEvalIval(1, qt, f, l); })));
    KasHash(hash, ZRString());
    KasHash(hash, KasText(KasAsk(d, [&](long x) { return r.GetTotalOfPersonalRequirement(1, qt, x); },
                                 [&](long f, long l) { return r.GetTotalOfPersonalRequirement(1, qt, f, l); })));
  }
  for (ZRKasVFAuswItem* row : rows) {
    ZRKostenart* k = row->GetKostenart();
    const bool own = row->GetType() == ZRKasVFAuswItem::KOSTENART || row->GetType() == ZRKasVFAuswItem::KOPF;
    KasRowBuckets(hash, r, k, own, qt, days);
  }
  return hash;
}

// The rows and summary rows of 7347 as the baseline walks them (built once, outside the timing).
struct KasRowsOf7347 {
  ZRLVExKAS extraction;
  std::vector<std::unique_ptr<ZRBauLeistungItem>> owned;
  std::vector<ZRBauLeistungItem*> summaries, rows;
  explicit KasRowsOf7347(KasBench& b) : extraction(b.root) {
    extraction.CreateAuswertungsItemArray();
    for (ZRBauLeistungItem* s : {extraction.GetHerstellkosten(), extraction.GetGeschaeftskosten(),
                                 extraction.GetSelbstkosten(), extraction.GetErSoll(), extraction.GetAuftragswert(),
                                 extraction.GetSonstRechnung()}) {
      owned.emplace_back(s);
      summaries.push_back(s);
    }
    for (ZRModelObject* o : *extraction.GetAuswertungsItemArray()) rows.push_back(static_cast<ZRBauLeistungItem*>(o));
  }
};

void BM_KasReportWalk(benchmark::State& state) {
  KasBench& b = TheKasBench();
  long reads = 0;
  std::uint64_t hash = 0;
  int rows = 0;
  for (auto _ : state) {
    ZRLVKasAuswInterface source(b.lv);
    reads = 0;
    hash = KasWalkReport(source, reads);
    rows = source.GetRowCount();
  }
  KasRowsOf7347 baseline(b);
  if (hash != KasBaseline7347(b, baseline.summaries, baseline.rows, KasDays(b.lv)) || rows < kKasBenchTypes) {
    state.SkipWithError("the report's bucket values differ from the root's");
    return;
  }
  state.counters["rows"] = rows;
  state.counters["reads"] = static_cast<double>(reads);
}

void BM_KasReportBaseline(benchmark::State& state) {
  KasBench& b = TheKasBench();
  KasRowsOf7347 rows(b);
  const std::vector<KasBucketDays> days = KasDays(b.lv);
  for (auto _ : state) benchmark::DoNotOptimize(KasBaseline7347(b, rows.summaries, rows.rows, days));
}

void BM_KasBuildRows(benchmark::State& state) {
  KasBench& b = TheKasBench();
  for (auto _ : state) {
    KasRowsOf7347 rows(b);
    benchmark::DoNotOptimize(rows.rows.size());
  }
}

void BM_NFReportWalk(benchmark::State& state) {
  KasBench& b = TheKasBench();
  long reads = 0;
  std::uint64_t hash = 0;
  int rows = 0;
  for (auto _ : state) {
    ZRLVKasNFInterface source(b.lv);
    reads = 0;
    hash = KasWalkReport(source, reads);
    rows = source.GetRowCount();
  }
  ZRLVExNF extraction(b.root);
  extraction.CreateAuswertungsItemArray();
  std::vector<ZRKasVFAuswItem*> list;
  for (ZRModelObject* o : *extraction.GetAuswertungsItemArray()) list.push_back(static_cast<ZRKasVFAuswItem*>(o));
  if (hash != KasBaseline8221(b, list, KasDays(b.lv)) || rows < kKasBenchTypes) {
    state.SkipWithError("the report's bucket values differ from the root's");
    return;
  }
  state.counters["rows"] = rows;
  state.counters["reads"] = static_cast<double>(reads);
}

void BM_NFReportBaseline(benchmark::State& state) {
  KasBench& b = TheKasBench();
  ZRLVExNF extraction(b.root);
  extraction.CreateAuswertungsItemArray();
  std::vector<ZRKasVFAuswItem*> list;
  for (ZRModelObject* o : *extraction.GetAuswertungsItemArray()) list.push_back(static_cast<ZRKasVFAuswItem*>(o));
  const std::vector<KasBucketDays> days = KasDays(b.lv);
  for (auto _ : state) benchmark::DoNotOptimize(KasBaseline8221(b, list, days));
}

void BM_NFBuildRows(benchmark::State& state) {
  KasBench& b = TheKasBench();
  for (auto _ : state) {
    ZRLVExNF extraction(b.root);
    extraction.CreateAuswertungsItemArray();
    benchmark::DoNotOptimize(extraction.GetAuswertungsItemArray()->GetSize());
  }
}

}  // namespace

BENCHMARK(BM_KasReportWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KasReportBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KasBuildRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NFReportWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NFReportBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NFBuildRows)->Unit(benchmark::kMillisecond);
