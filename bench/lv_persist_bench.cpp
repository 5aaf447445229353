// Saving an LV with its items and their cost-estimate lines through the real
// classes, then reopening it and building its item tree (which hangs the
// lines back), next to raw SQLite inserting and selecting rows of the same
// shape (items: id, class, parent, owner, child number, OZ, short text; lines:
// id, class, parent, owner, item, cost type, child number) in one transaction.
// Two sizes show how the load time grows with the LV. Counters: seconds of
// each step and the ratios to raw SQLite.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPositionsPerGroup = 25;
constexpr int kLinesPerPosition = 2;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

void RawRun(const std::string& path, int groups, double& save, double& load) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE ITEMS (OBJID BLOB PRIMARY KEY, CLASSNO INTEGER, PARENT BLOB, OWNER BLOB, "
               "CHILDNUM INTEGER, OZ TEXT, KURZTEXT TEXT); CREATE INDEX IX_OWNER ON ITEMS(OWNER);"
               "CREATE TABLE LINES (OBJID BLOB PRIMARY KEY, CLASSNO INTEGER, PARENT BLOB, OWNER BLOB, "
               "ITEM BLOB, KAS BLOB, CHILDNUM INTEGER); CREATE INDEX IX_LOWNER ON LINES(OWNER);",
               nullptr, nullptr, nullptr);
  auto t0 = std::chrono::steady_clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ITEMS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &ins, nullptr);
  long long next = 1;
  const long long owner = 0;
  auto insert = [&](long long id, long long parent, int childNum, const std::string& oz) {
    sqlite3_bind_blob(ins, 1, &id, sizeof id, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, 4669);
    sqlite3_bind_blob(ins, 3, &parent, sizeof parent, SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 4, &owner, sizeof owner, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 5, childNum);
    sqlite3_bind_text(ins, 6, oz.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 7, "Kurztext", -1, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  };
  sqlite3_stmt* insLine = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO LINES VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &insLine, nullptr);
  auto insertLine = [&](long long id, int classNo, long long parent, long long item, long long kas, int childNum) {
    sqlite3_bind_blob(insLine, 1, &id, sizeof id, SQLITE_TRANSIENT);
    sqlite3_bind_int(insLine, 2, classNo);
    sqlite3_bind_blob(insLine, 3, &parent, sizeof parent, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insLine, 4, &owner, sizeof owner, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insLine, 5, &item, sizeof item, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insLine, 6, &kas, sizeof kas, SQLITE_TRANSIENT);
    sqlite3_bind_int(insLine, 7, childNum);
    sqlite3_step(insLine);
    sqlite3_reset(insLine);
  };
  for (int g = 0; g < groups; ++g) {
    const long long gid = next++;
    insert(gid, 0, g, std::to_string(g));
    for (int p = 0; p < kPositionsPerGroup; ++p) {
      const long long pid = next++;
      insert(pid, gid, p, std::to_string(g) + "." + std::to_string(p));
      const long long rootLine = next++;
      insertLine(rootLine, 5340, 0, pid, 0, 0);
      for (int l = 0; l < kLinesPerPosition; ++l) insertLine(next++, 4727, rootLine, pid, l + 1, l);
    }
  }
  sqlite3_finalize(ins);
  sqlite3_finalize(insLine);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  auto t1 = std::chrono::steady_clock::now();
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM ITEMS WHERE OWNER = ?1", -1, &sel, nullptr);
  sqlite3_bind_blob(sel, 1, &owner, sizeof owner, SQLITE_TRANSIENT);
  long rows = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) rows += sqlite3_column_int(sel, 4) >= 0 ? 1 : 0;
  sqlite3_finalize(sel);
  sqlite3_prepare_v2(db, "SELECT * FROM LINES WHERE OWNER = ?1", -1, &sel, nullptr);
  sqlite3_bind_blob(sel, 1, &owner, sizeof owner, SQLITE_TRANSIENT);
  while (sqlite3_step(sel) == SQLITE_ROW) rows += sqlite3_column_int(sel, 6) >= 0 ? 1 : 0;
  sqlite3_finalize(sel);
  auto t2 = std::chrono::steady_clock::now();
  sqlite3_close(db);
  save = Seconds(t0, t1);
  load = Seconds(t1, t2);
  benchmark::DoNotOptimize(rows);
}

void BM_LvSaveAndLoadVsRawSqlite(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("korvel_lvbench_" + std::to_string(::getpid()));
  double layerSave = 0, layerLoad = 0, rawSave = 0, rawLoad = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lv.kvp").string();
    ZRPObjId id;
    {
      auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
      ZRKostenart* costTypes[kLinesPerPosition];
      for (int l = 0; l < kLinesPerPosition; ++l) {
        costTypes[l] = new ZRKostenart;
        costTypes[l]->SetKey(l == 0 ? "LOHN" : "MAT");
        costTypes[l]->IncrRefCounter();
        db->Save(costTypes[l]);
      }
      auto* lv = new ZRLV;
      lv->IncrRefCounter();
      db->GetNewObjectId(lv);
      ZRLVItemTree* tree = lv->GetLVItemTree();
      auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
      for (int g = 0; g < groups; ++g) {
        auto* group = new ZRLVGroup;
        group->SetOrdnungsZahl(std::to_string(g));
        tree->AddChild(root, group);
        lv->GetLeistItemAggr().Add(group);
        for (int p = 0; p < kPositionsPerGroup; ++p) {
          auto* pos = new ZRLVPosition;
          pos->SetOrdnungsZahl(std::to_string(g) + "." + std::to_string(p));
          pos->SetKurzText("Kurztext");
          tree->AddChild(group, pos);
          lv->GetLeistItemAggr().Add(pos);
          auto* kasRoot = new ZRLVKostenAnsatzRoot;
          pos->SetKostenAnsatzTree(kasRoot);
          kasRoot->SetPosition(pos);
          for (ZRKostenart* k : costTypes) {
            auto* line = new ZRLVKostenAnsatzItem;
            line->SetKostenArt(k, 0);
            kasRoot->AddChild(line);
          }
        }
      }
      auto t0 = std::chrono::steady_clock::now();
      db->Save(lv);
      layerSave = Seconds(t0, std::chrono::steady_clock::now());
      id = lv->GetObjId();
      lv->Delete();
      for (ZRKostenart* k : costTypes) k->Delete();
    }
    {
      auto db = ZRDatabase::Open(path);
      auto t0 = std::chrono::steady_clock::now();
      auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
      ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
      layerLoad = Seconds(t0, std::chrono::steady_clock::now());
      if (!tree || tree->GetNumAllItems() != groups * (kPositionsPerGroup + 1)) state.SkipWithError("items lost");
      std::vector<ZRLVKostenAnsatzItem*> lines;
      if (lv) lv->GetKostItemAggr().GetAll(lines);
      if (lines.size() != static_cast<size_t>(groups * kPositionsPerGroup * (kLinesPerPosition + 1)))
        state.SkipWithError("cost lines lost");
    }
    RawRun((dir / "raw.db").string(), groups, rawSave, rawLoad);
  }
  fs::remove_all(dir);
  state.counters["lv_save_s"] = layerSave;
  state.counters["lv_load_s"] = layerLoad;
  state.counters["raw_save_s"] = rawSave;
  state.counters["raw_load_s"] = rawLoad;
  state.counters["save_ratio"] = rawSave > 0 ? layerSave / rawSave : 0;
  state.counters["load_ratio"] = rawLoad > 0 ? layerLoad / rawLoad : 0;
}

}  // namespace

BENCHMARK(BM_LvSaveAndLoadVsRawSqlite)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
