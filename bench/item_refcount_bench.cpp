// The stored reference count of previous-value positions: GetItemRefCount of
// an LV (persistent references checked) for 1,000 positions of a
// previous-value LV, against 100,000 rows of LVLEIST that belong to ten LVs
// (each position is referred to by ten rows of every LV), next to the same
// prepared statement run directly in SQLite in the same iteration.
//
// The file is made through the layer (one saved LV makes the tables and the
// index of the owner column), the bulk rows are inserted raw. Counters: µs per
// call of each and their ratio. A wrong count fails the run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVPosition.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLvs = 10;
constexpr int kPositions = 1000;
constexpr int kRows = 100000;

using Clock = std::chrono::steady_clock;

// Ids of a session no connection will ever have.
ZRPObjId BenchId(std::uint32_t n) {
  ZRPObjId id;
  for (int i = 0; i < 6; ++i) id.SetByte(i, 0xEE);
  id.SetNumber(n);
  return id;
}

void BindId(sqlite3_stmt* s, int index, const ZRPObjId& id) {
  sqlite3_bind_blob(s, index, id.GetBytes(), ZRPObjId::kSize, SQLITE_TRANSIENT);
}

struct Project {
  fs::path dir;
  std::string path;
  ZRPObjId lvId{};
  std::vector<ZRPObjId> lvIds;
  std::vector<ZRPObjId> positionIds;
};

// Saves one LV through the layer, then adds the rows of ten LVs directly.
bool MakeProject(Project& p) {
  p.dir = fs::temp_directory_path() / ("korvel-refcount-" + std::to_string(::getpid()));
  fs::create_directories(p.dir);
  p.path = (p.dir / "refcount.kpr").string();
  {
    auto db = ZRDatabase::Open(p.path, ZRDatabase::ZRDB_CREATE);
    auto* lv = new ZRLV;
    lv->IncrRefCounter();
    db->GetNewObjectId(lv);
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* pos = new ZRLVPosition;
    tree->AddChild(dynamic_cast<ZRLVItem*>(tree->GetRoot()), pos);
    lv->GetLeistItemAggr().Add(pos);
    db->Save(lv);
    p.lvId = lv->GetObjId();
    lv->Delete();
  }
  sqlite3* raw = nullptr;
  if (sqlite3_open(p.path.c_str(), &raw) != SQLITE_OK) return false;
  const int classNo = theClassManager.GetNumber("ZRLVPosition");
  p.lvIds.push_back(p.lvId);
  for (int i = 1; i < kLvs; ++i) p.lvIds.push_back(BenchId(static_cast<std::uint32_t>(i)));
  const ZRPObjId vorwertLv = BenchId(100);
  for (int i = 0; i < kPositions; ++i) p.positionIds.push_back(BenchId(static_cast<std::uint32_t>(1000 + i)));
  sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO LVLEIST (OBJID, CLASSNO, LVREF, VWLSTREF) VALUES (?, ?, ?, ?)", -1, &ins,
                     nullptr);
  auto insert = [&](const ZRPObjId& id, const ZRPObjId& owner, const ZRPObjId* previous) {
    BindId(ins, 1, id);
    sqlite3_bind_int(ins, 2, classNo);
    BindId(ins, 3, owner);
    if (previous)
      BindId(ins, 4, *previous);
    else
      sqlite3_bind_null(ins, 4);
    const int rc = sqlite3_step(ins);
    sqlite3_reset(ins);
    return rc == SQLITE_DONE;
  };
  bool ok = ins != nullptr;
  for (int i = 0; ok && i < kPositions; ++i) ok = insert(p.positionIds[static_cast<size_t>(i)], vorwertLv, nullptr);
  for (int r = 0; ok && r < kRows; ++r)
    ok = insert(BenchId(static_cast<std::uint32_t>(100000 + r)), p.lvIds[static_cast<size_t>(r % kLvs)],
                &p.positionIds[static_cast<size_t>((r / kLvs) % kPositions)]);
  sqlite3_finalize(ins);
  sqlite3_exec(raw, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  return ok;
}

void BM_ItemRefCountVsRawSqlite(benchmark::State& state) {
  Project p;
  if (!MakeProject(p)) {
    state.SkipWithError("project not made");
    return;
  }
  const long expected = kRows / kLvs / kPositions;
  double layerSeconds = 0, rawSeconds = 0;
  long calls = 0;
  {
    auto db = ZRDatabase::Open(p.path);
    db->SetCheckingPersistentReferences(true);
    auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(p.lvId));
    std::vector<ZRPersistent*> items;
    for (const ZRPObjId& id : p.positionIds) items.push_back(db->LoadObject(id));
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db->GetHandle(), "SELECT COUNT(*) FROM LVLEIST WHERE VWLSTREF = ? AND LVREF = ?", -1, &raw,
                       nullptr);
    if (!lv || !raw || items.size() != static_cast<size_t>(kPositions) || !items.front()) {
      sqlite3_finalize(raw);
      state.SkipWithError("objects not loaded");
      return;
    }
    for (auto _ : state) {
      const auto t0 = Clock::now();
      for (ZRPersistent* item : items) {
        const int n = lv->GetItemRefCount(item);
        if (n != expected) {
          state.SkipWithError("wrong count");
          break;
        }
      }
      const auto t1 = Clock::now();
      for (const ZRPObjId& id : p.positionIds) {
        BindId(raw, 1, id);
        BindId(raw, 2, p.lvId);
        long n = sqlite3_step(raw) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(raw, 0)) : -1;
        sqlite3_reset(raw);
        if (n != expected) {
          state.SkipWithError("wrong raw count");
          break;
        }
      }
      const auto t2 = Clock::now();
      layerSeconds += std::chrono::duration<double>(t1 - t0).count();
      rawSeconds += std::chrono::duration<double>(t2 - t1).count();
      calls += kPositions;
    }
    sqlite3_finalize(raw);
  }
  fs::remove_all(p.dir);
  if (calls == 0) return;
  state.counters["layer_us_per_call"] = layerSeconds * 1e6 / static_cast<double>(calls);
  state.counters["raw_us_per_call"] = rawSeconds * 1e6 / static_cast<double>(calls);
  state.counters["layer_to_raw"] = rawSeconds > 0 ? layerSeconds / rawSeconds : 0;
}

}  // namespace

BENCHMARK(BM_ItemRefCountVsRawSqlite)->Iterations(3)->Unit(benchmark::kMillisecond);
