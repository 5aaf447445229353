// Opening a saved subcontractor LV whose positions take over the positions
// of an offer LV, at 1,000, 4,000 and 16,000 positions (in groups of 50),
// one link per position, and the report of the offer LV's positions about
// the subcontractor positions that take them over while the subcontractor
// LV stays closed.
//
// BM_NuOpenGrowth, timed over a new connection: the subcontractor LV is
// loaded with its items and award data (with the check of link rows that no
// item reaches), and its link map is built (the check of the links, which
// opens the offer LV and resolves every link). Checked: every position is
// there with its one link, whose source is the offer position of the same
// OZ, and nothing is told.
//
// BM_NuClosedReportGrowth, timed over a new connection: the offer LV alone
// is opened and every position's field 22442 read. Checked: each reads
// "+ NU::" and its own OZ.
//
// Baseline of each, in the same run: what any program must do for the same
// result on the same file: the rows of the positions of both LVs, of the
// extensions and of the links read once over SQLite's own interface and
// matched in hash maps.
//
// Counters (thread CPU time, the quickest of three runs per size): the
// milliseconds at each size, the growth from each size to the next (four
// times the work), the baseline's, and the ratio to the baseline at 16,000.
// A growth above 4.5 per step, or a wrong result, ends the benchmark with an
// error.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRTreeIterator.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNuOpenSizes[] = {1000, 4000, 16000};
constexpr int kNuOpenPerGroup = 50;
constexpr double kNuOpenMaxGrowth = 4.5;

double NuOpenSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::string NuOpenOz(int p) {
  return std::to_string(p / kNuOpenPerGroup + 1) + "." + std::to_string(p % kNuOpenPerGroup + 1);
}

// The saved project of one size: the offer LV "Q" and the subcontractor LV
// "NU", position i of NU taking over position i of Q.
struct NuOpenFile {
  fs::path path;
  ZRPObjId offerId{}, nuId{};
  int count = 0;

  NuOpenFile(const fs::path& dir, int positions) : path(dir / ("nu-open-" + std::to_string(positions) + ".kvp")),
                                                   count(positions) {
    fs::remove(path);
    auto db = ZRDatabase::Open(ZRString(path.string()), ZRDatabase::ZRDB_CREATE);
    auto adopt = [&](ZRLV* lv, const char* name) {
      db->GetNewObjectId(lv);
      db->GetProject()->AddBO(lv);
      lv->SetName(name);
      return lv;
    };
    ZRLV* offer = adopt(new ZRLVAngebot, "Q");
    auto* nu = static_cast<ZRLVNachUnternehmer*>(adopt(new ZRLVNachUnternehmer, "NU"));
    const auto fill = [&](ZRLV* lv, bool sub) {
      std::vector<ZRLVPosition*> out;
      ZRLVItemTree* tree = lv->GetLVItemTree();
      ZRLVItem* root = tree->GetRootItem();
      ZRLVLeistungsItem* group = nullptr;
      for (int p = 0; p < positions; ++p) {
        if (p % kNuOpenPerGroup == 0) {
          group = sub ? static_cast<ZRLVLeistungsItem*>(new ZRLVNUGroup) : static_cast<ZRLVLeistungsItem*>(new ZRLVGroup);
          group->SetOrdnungsZahl(std::to_string(p / kNuOpenPerGroup + 1));
          tree->AddChild(root, group);
          lv->GetLeistItemAggr().Add(group);
        }
        ZRLVPosition* pos = sub ? static_cast<ZRLVPosition*>(new ZRLVNUPosition) : new ZRLVPosition;
        pos->SetOrdnungsZahl(NuOpenOz(p));
        tree->AddChild(group, pos);
        lv->GetLeistItemAggr().Add(pos);
        pos->SetLVMenge(ZRNumber(1), 0);
        out.push_back(pos);
      }
      return out;
    };
    const std::vector<ZRLVPosition*> sources = fill(offer, false);
    const std::vector<ZRLVPosition*> nuPositions = fill(nu, true);
    for (int p = 0; p < positions; ++p)
      static_cast<ZRLVNUPosition*>(nuPositions[p])->CreateZuordnung(nullptr, offer, nu, sources[p], 0, 0, 0, 0);
    if (db->Save(offer) != 1 || db->Save(nu) != 1) throw std::runtime_error("the project could not be saved");
    offerId = offer->GetObjId();
    nuId = nu->GetObjId();
  }
};

// Seconds of the library's open of the subcontractor LV; negative when a
// position, a link or its source is wrong, or something was told.
double NuOpenRun(const NuOpenFile& file, int& told) {
  auto db = ZRDatabase::Open(ZRString(file.path.string()));
  const double t0 = NuOpenSeconds();
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(file.nuId));
  if (!nu) return -1;
  nu->GetLVItemTree();
  if (!nu->IsLoadedVergabeTrees()) nu->LoadVergabeTrees();
  nu->CreateRefMap();
  const double t1 = NuOpenSeconds();
  int found = 0;
  for (ZRTreePreOrderIterator it(nu->GetLVItemTree()->GetRootItem()); !it.IsDone(); it.Next()) {
    auto* pos = dynamic_cast<ZRLVNUPosition*>(ZRLVItem::FromNode(it.Current()));
    if (!pos) continue;
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    if (pos->GetAllNuRefs(links, nullptr, nullptr, 0) != 1) return -1;
    ZRLVItem* source = links.GetAt(0)->GetSourceItem();
    auto* service = dynamic_cast<ZRLVLeistungsItem*>(source);
    if (!service || service->GetOrdnungsZahl() != pos->GetOrdnungsZahl()) return -1;
    ++found;
  }
  if (found != file.count || told != 0) return -1;
  return t1 - t0;
}

// Seconds of reading field 22442 of every offer position with the
// subcontractor LV closed; negative when one reads wrong.
double NuClosedReportRun(const NuOpenFile& file, int& told) {
  auto db = ZRDatabase::Open(ZRString(file.path.string()));
  const double t0 = NuOpenSeconds();
  auto* offer = dynamic_cast<ZRLV*>(db->LoadObject(file.offerId));
  if (!offer) return -1;

  std::vector<ZRString> texts;
  std::vector<ZRString> ozs;
  texts.reserve(file.count);
  for (ZRTreePreOrderIterator it(offer->GetLVItemTree()->GetRootItem()); !it.IsDone(); it.Next()) {
    auto* pos = dynamic_cast<ZRLVPosition*>(ZRLVItem::FromNode(it.Current()));
    if (!pos || !pos->IsLVItemPosition()) continue;
    texts.push_back(pos->GetNUPosZuordnung());
    ozs.push_back(pos->GetOrdnungsZahl());
  }
  const double t1 = NuOpenSeconds();
  if (static_cast<int>(texts.size()) != file.count || told != 0) return -1;
  if (db->LookUp(file.nuId) && dynamic_cast<ZRLV*>(db->LookUp(file.nuId))->IsItemTreeLoaded()) return -1;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (texts[i] != "+ NU::" + ozs[i] + "; ") return -1;
  return t1 - t0;
}

struct NuOpenKeyHash {
  std::size_t operator()(const std::string& s) const { return std::hash<std::string>()(s); }
};

std::string NuOpenBlob(sqlite3_stmt* s, int c) {
  return sqlite3_column_type(s, c) == SQLITE_BLOB
             ? std::string(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c))
             : std::string();
}

// The baseline: the same rows read once and matched in hash maps; the
// number of links whose position and source position carry the same OZ.
double NuOpenBaselineRun(const NuOpenFile& file, int& matched) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  const double t0 = NuOpenSeconds();
  const auto each = [&](const char* sql, const ZRPObjId* bound, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (bound) sqlite3_bind_blob(s, 1, bound, 10, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
  };
  std::unordered_map<std::string, std::string, NuOpenKeyHash> ozByExt, ozBySource;
  each("SELECT NUPOSREF, OZ FROM LVLEIST WHERE LVREF = ?1", &file.nuId, [&](sqlite3_stmt* s) {
    if (sqlite3_column_type(s, 0) == SQLITE_BLOB)
      ozByExt[NuOpenBlob(s, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  });
  std::unordered_map<std::string, bool, NuOpenKeyHash> exts;
  each("SELECT OBJID FROM NUPOSEXT", nullptr, [&](sqlite3_stmt* s) { exts[NuOpenBlob(s, 0)] = true; });
  each("SELECT OBJID, OZ FROM LVLEIST WHERE LVREF = ?1", &file.offerId, [&](sqlite3_stmt* s) {
    if (const unsigned char* oz = sqlite3_column_text(s, 1))
      ozBySource[NuOpenBlob(s, 0)] = reinterpret_cast<const char*>(oz);
  });
  matched = 0;
  each("SELECT LVNUPOSREF, LVQPOSREF FROM LVNUITEMREF WHERE LVNUREF = ?1", &file.nuId, [&](sqlite3_stmt* s) {
    const std::string ext = NuOpenBlob(s, 0);
    auto position = ozByExt.find(ext);
    auto source = ozBySource.find(NuOpenBlob(s, 1));
    if (exts.count(ext) && position != ozByExt.end() && source != ozBySource.end() &&
        position->second == source->second)
      ++matched;
  });
  const double t1 = NuOpenSeconds();
  sqlite3_close(db);
  return t1 - t0;
}

void NuOpenGrowth(benchmark::State& state, double (*run)(const NuOpenFile&, int&), const char* wrong) {
  theCurrencyConversionManager.SetBOKeyKAW("EUR");
  int told = 0;
  const auto oldHook = korvel::host::SetMessageBoxHook([&](const korvel::host::MessageBoxRequest&) {
    ++told;
    return korvel::host::IDOK;
  });
  const auto oldSink = SetMessageSink([&](const ZRUserMessage&) {
    ++told;
    return 1;
  });
  const fs::path dir = fs::temp_directory_path() / ("korvel-nu-open-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  constexpr int kSizes = 3;
  double best[kSizes] = {-1, -1, -1}, base[kSizes] = {-1, -1, -1};
  bool failed = false;
  for (auto _ : state) {
    for (int k = 0; k < kSizes && !failed; ++k) {
      NuOpenFile file(dir, kNuOpenSizes[k]);
      for (int round = 0; round < 3 && !failed; ++round) {
        const double t = run(file, told);
        int matched = 0;
        const double b = NuOpenBaselineRun(file, matched);
        if (t < 0 || b < 0 || matched != file.count) {
          state.SkipWithError(wrong);
          failed = true;
          break;
        }
        if (best[k] < 0 || t < best[k]) best[k] = t;
        if (base[k] < 0 || b < base[k]) base[k] = b;
      }
      fs::remove(file.path);
    }
  }
  korvel::host::SetMessageBoxHook(oldHook);
  SetMessageSink(oldSink);
  fs::remove_all(dir);
  if (failed) return;
  state.counters["ms_1k"] = best[0] * 1e3;
  state.counters["ms_4k"] = best[1] * 1e3;
  state.counters["ms_16k"] = best[2] * 1e3;
  const double growth4 = best[0] > 0 ? best[1] / best[0] : 0;
  const double growth16 = best[1] > 0 ? best[2] / best[1] : 0;
  state.counters["growth_1k_4k"] = growth4;
  state.counters["growth_4k_16k"] = growth16;
  state.counters["baseline_ms_16k"] = base[2] * 1e3;
  state.counters["baseline_growth_4k_16k"] = base[1] > 0 ? base[2] / base[1] : 0;
  state.counters["per_baseline_16k"] = base[2] > 0 ? best[2] / base[2] : 0;
  if (growth4 > kNuOpenMaxGrowth || growth16 > kNuOpenMaxGrowth) {
    static std::string why;
    why = "the time grows faster than the work: x" + std::to_string(growth4) + " from 1k to 4k, x" +
          std::to_string(growth16) + " from 4k to 16k (baseline x" + std::to_string(base[1] / base[0]) + ", x" +
          std::to_string(base[2] / base[1]) + ")";
    state.SkipWithError(why.c_str());
  }
}

void BM_NuOpenGrowth(benchmark::State& state) {
  NuOpenGrowth(state, NuOpenRun, "a position, a link or its source was wrong, or the open told something");
}

void BM_NuClosedReportGrowth(benchmark::State& state) {
  NuOpenGrowth(state, NuClosedReportRun, "a source position read a wrong text, or something was told");
}

}  // namespace

BENCHMARK(BM_NuOpenGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NuClosedReportGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
