// The award values and the BDE text file of an order LV of 20,000 positions
// in 400 groups with 10 cost-estimate lines each (200,000 lines, 6 cost
// types, each with an hour type), each next to a baseline in the same run:
//
// - SetVergabe: the award factors of the 6 cost types from an award business
//   object and the award value of every line. It calculates the LV's costs
//   three times and walks every line once. Baseline: one CalcKosten of the
//   same LV (the goal is within 5x of it).
// - BDE export and import: the LV's file written (header, a position line and
//   10 cost-estimate lines per position) and read back into 20,000 detached
//   positions with their lines. Baseline: the same text written from flat
//   arrays with a plain stream and read back with a plain stream into flat
//   arrays (lines split at "###", the numbers parsed), as a careful
//   programmer writes it (the goal is within 3x).
//
// Every run checks its result: each cost type's factor against the LV's
// costs, every line's award value against its value times the factor, the
// number of positions and lines the import made, and the baseline's counts.
//
// Counters (thread CPU time): the ratio layer / baseline.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr int kOrderGroups = 400;
constexpr int kOrderPositionsPerGroup = 50;
constexpr int kOrderPositions = kOrderGroups * kOrderPositionsPerGroup;
constexpr int kOrderLines = 10;
constexpr int kOrderCostTypes = 6;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

class BenchAward : public ZRBO {
 public:
  std::vector<ZRKostenart*> types;
  int GetValue(long, void* data) override {
    auto* request = static_cast<ZRAuftragVergabeAnfrage*>(data);
    for (size_t k = 0; k < types.size(); ++k)
      request->values.SetAt(types[k], ZRCurrencyNumber(ZRNumber(1.0e6 * double(k + 1)), "EUR"));
    return 1;
  }
};

struct OrderBench {
  // The project the LV and its structures belong to (it owns them).
  std::unique_ptr<ZRDatabase> db;
  ZRLVAuftrag* lvPtr = nullptr;
  ZRKostenstruktur* costs = nullptr;
  ZRStundenstruktur* hours = nullptr;
  std::vector<ZRKostenart*> types;
  std::vector<ZRLVPosition*> positions;
  std::vector<ZRLVKostenAnsatzItem*> lines;
  ZRSmallHash<ZRKostenart*, ZRStundenart*> hourMap;
  BenchAward award;
  std::string dir;
  // The flat form of the file's content.
  std::vector<std::string> oz, text;
  std::vector<double> qty, lineQty;
  std::vector<int> lineType;
};

OrderBench* MakeOrderBench() {
  korvel::host::SetResourceString(18110, "Berechnung");
  theCurrencyConversionManager.Reset();
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  auto* b = new OrderBench;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/korvel-bench-XXXXXX";
  if (mkdtemp(pattern.data())) b->dir = pattern;
  b->db = ZRDatabase::Open(ZRString(b->dir + "/project.kvp"), ZRDatabase::ZRDB_CREATE);
  b->lvPtr = new ZRLVAuftrag;
  b->costs = new ZRKostenstruktur;
  b->hours = new ZRStundenstruktur;
  for (ZRBO* bo : std::vector<ZRBO*>{b->lvPtr, b->costs, b->hours}) {
    b->db->GetNewObjectId(bo);
    b->db->GetProject()->AddBO(bo);
  }
  for (int k = 0; k < kOrderCostTypes; ++k) {
    auto* t = new ZRKostenart;
    t->SetKey(ZRString("K" + std::to_string(k)));
    t->SetBezeichnung(ZRString("Kostenart " + std::to_string(k)));
    t->SetArt(ZRKostenart::KIND_STUNDEN);
    b->costs->AddKostenart(t);
    auto* h = new ZRStundenart;
    h->SetKey(ZRString("S" + std::to_string(k)));
    h->SetKurzBez(ZRString("Stunde " + std::to_string(k)));
    b->hours->AddStundenart(h);
    b->types.push_back(t);
    b->hourMap.SetAt(t, h);
  }
  b->award.types = b->types;
  b->lvPtr->SetName("Bench");
  b->lvPtr->GetLVGrunddaten()->SetKostenstruktur(b->costs);
  b->lvPtr->GetLVGrunddaten()->SetStundenstruktur(b->hours);
  ZRLVItemTree* tree = b->lvPtr->GetLVItemTree();
  ZRLVItem* root = tree->GetRootItem();
  for (int g = 0; g < kOrderGroups; ++g) {
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl(ZRString(std::to_string(g + 1)));
    tree->AddChild(root, group);
    for (int p = 0; p < kOrderPositionsPerGroup; ++p) {
      auto* pos = new ZRLVPosition;
      const std::string oz = std::to_string(g + 1) + "." + std::to_string(p + 1);
      pos->SetOrdnungsZahl(ZRString(oz));
      pos->SetKurzText(ZRString("Position " + oz));
      tree->AddChild(group, pos);
      const double q = 1 + (p % 7) + 0.25 * (p % 3);
      pos->SetLVMenge(ZRNumber(q), 1);
      for (unsigned char qt : {0, 1, 4, 5}) pos->SetMenge(qt, ZRNumber(q), 0);
      b->oz.push_back(oz);
      b->text.push_back("Position " + oz);
      b->qty.push_back(q);
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      kas->SetPosition(pos);
      for (int l = 0; l < kOrderLines; ++l) {
        auto* line = new ZRLVKostenAnsatzItem;
        const int k = l % kOrderCostTypes;
        line->SetKostenArt(b->types[size_t(k)], 0);
        line->SetMenge(ZRNumber(1 + l), 0);
        line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + k + 0.5 * (p % 5)), "EUR"), 0);
        kas->AddChild(line);
        b->lines.push_back(line);
        b->lineType.push_back(k);
        b->lineQty.push_back(1 + l);
      }
      b->positions.push_back(pos);
    }
  }
  return b;
}

OrderBench& TheOrderBench() {
  static OrderBench* b = MakeOrderBench();
  return *b;
}

void BM_SetVergabe(benchmark::State& state) {
  OrderBench& b = TheOrderBench();
  double layer = 0, baseline = 0;
  for (auto _ : state) {
    // One full cost calculation of the award's cost quantity type.
    const unsigned char kostenTyp = b.lvPtr->GetKostenTyp();
    const double t0 = ThreadSeconds();
    b.lvPtr->SetKostenTyp(5);
    b.lvPtr->CalcKosten(0, 5, nullptr);
    b.lvPtr->SetKostenTyp(kostenTyp);
    const double t1 = ThreadSeconds();
    b.lvPtr->SetVergabe(&b.award, 1);
    const double t2 = ThreadSeconds();
    baseline += t1 - t0;
    layer += t2 - t1;
    state.SetIterationTime(t2 - t1);
  }
  // Each factor is the amount over the LV's costs; each line's award value
  // its value times its type's factor.
  b.lvPtr->CalcKosten(1, 5, nullptr);
  for (int k = 0; k < kOrderCostTypes; ++k) {
    const double costs = b.lvPtr->GetKosten(ZRLVKostenartKey(b.types[size_t(k)], nullptr, ZRString()), 1, 1).GetRawValue();
    const double f = b.lvPtr->GetKSIVVergabeFaktor(b.types[size_t(k)]).GetRawValue();
    if (!(costs > 0) || std::fabs(f - 1.0e6 * (k + 1) / costs) > 1e-9 * f) {
      state.SkipWithError("wrong award factor");
      return;
    }
  }
  for (size_t i = 0; i < b.lines.size(); ++i) {
    ZRLVKostenAnsatzItem* line = b.lines[i];
    const double f = b.lvPtr->GetKSIVVergabeFaktor(line->GetKostenArt()).GetRawValue();
    const double want = ZRNumber(line->GetWert()).GetRawValue() * f;
    const double got = ZRCurrencyNumber(line->GetVergabe()).GetValue().GetRawValue();
    if (!(std::fabs(got - want) <= 1e-6 * std::fabs(want))) {
      state.SkipWithError("wrong award value");
      return;
    }
  }
  state.counters["ratio"] = baseline > 0 ? layer / baseline : 0;
}
BENCHMARK(BM_SetVergabe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

std::string FlatNumber(double v) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
  return std::string(buffer, r.ptr);
}

// The same text written from flat arrays and read back into flat arrays.
size_t FlatWriteRead(const OrderBench& b, const std::string& path, std::vector<double>& qtyBack,
                     std::vector<double>& lineQtyBack) {
  {
    std::ofstream out(path, std::ios::binary);
    out << "\r\n\r\n\r\nBench\r\n0.1.0\r\n";
    std::string line;
    for (size_t p = 0; p < b.oz.size(); ++p) {
      line.assign("NEWPOSITION\r\n");
      line += b.oz[p] + "###" + b.text[p] + "###" + FlatNumber(b.qty[p]) + "###\r\n";
      for (int l = 0; l < kOrderLines; ++l) {
        const size_t i = p * kOrderLines + size_t(l);
        const int k = b.lineType[i];
        const std::string q = FlatNumber(b.lineQty[i] * b.qty[p]);
        line += "K" + std::to_string(k) + "###Kostenart " + std::to_string(k) + "###" + q + "### ###S" +
                std::to_string(k) + "###Stunde " + std::to_string(k) + "### ###" + q + "\r\n";
      }
      out << line;
    }
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  size_t positions = 0;
  for (int h = 0; h < 5 && std::getline(in, line); ++h) {
  }
  std::vector<std::string_view> fields;
  bool positionLine = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "NEWPOSITION") {
      positionLine = true;
      continue;
    }
    fields.clear();
    std::string_view rest(line);
    for (size_t at; (at = rest.find("###")) != std::string_view::npos; rest.remove_prefix(at + 3))
      fields.push_back(rest.substr(0, at));
    fields.push_back(rest);
    double v = 0;
    if (positionLine) {
      std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), v);
      qtyBack.push_back(v);
      ++positions;
      positionLine = false;
    } else if (fields.size() >= 8) {
      std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), v);
      lineQtyBack.push_back(v);
    }
  }
  return positions;
}

void BM_BdeExportImport(benchmark::State& state) {
  OrderBench& b = TheOrderBench();
  b.lvPtr->CalcKosten(1, 5, nullptr);
  const ZRString path(b.dir + "/lv.bde");
  double layer = 0, baseline = 0;
  for (auto _ : state) {
    ZRPtrArray<ZRLVLeistungsItem*> fresh, known;
    const double t0 = ThreadSeconds();
    const int wrote = b.lvPtr->BDEExport(path, &b.hourMap);
    const int read = b.lvPtr->BDEImport(path, &fresh, &known, false);
    const double t1 = ThreadSeconds();
    std::vector<double> qtyBack, lineQtyBack;
    const size_t flatPositions = FlatWriteRead(b, b.dir + "/flat.bde", qtyBack, lineQtyBack);
    const double t2 = ThreadSeconds();
    layer += t1 - t0;
    baseline += t2 - t1;
    state.SetIterationTime(t1 - t0);
    long linesBack = 0;
    for (int i = 0; i < fresh.GetSize(); ++i) {
      linesBack += fresh.GetAt(i)->GetRealKostenAnsatzTree()->GetNumChilds();
      fresh.GetAt(i)->Delete();
    }
    for (int i = 0; i < known.GetSize(); ++i) {
      linesBack += known.GetAt(i)->GetRealKostenAnsatzTree()->GetNumChilds();
      known.GetAt(i)->Delete();
    }
    if (wrote != 1 || read != 1 || fresh.GetSize() + known.GetSize() != kOrderPositions ||
        linesBack != long(kOrderPositions) * kOrderLines || flatPositions != size_t(kOrderPositions) ||
        lineQtyBack.size() != size_t(kOrderPositions) * kOrderLines) {
      state.SkipWithError("the file did not come back whole");
      return;
    }
  }
  std::remove((b.dir + "/lv.bde").c_str());
  std::remove((b.dir + "/flat.bde").c_str());
  state.counters["ratio"] = baseline > 0 ? layer / baseline : 0;
}
BENCHMARK(BM_BdeExportImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
