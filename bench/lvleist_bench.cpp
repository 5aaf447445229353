// 50,000 LVLEIST rows (the LV root and 2,000 groups of up to 24 positions;
// every service item, the root among them, is one row)
// saved through ZRDatabase::Save and loaded again through the LV's item tree,
// next to raw SQLite prepared statements inserting and selecting the very same
// rows in one transaction. The raw side copies the table (with its indexes)
// and the rows from the file the layer wrote, so both move identical data.
// One iteration; counters: seconds of each step and the layer/raw ratios.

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
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 50000;
constexpr int kPositionsPerGroup = 24;
// Items below the root: every row but the root's.
constexpr int kItems = kRows - 1;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One column value of a row, kept by its SQLite storage class.
struct Cell {
  int type = SQLITE_NULL;
  long long i = 0;
  double d = 0;
  std::string bytes;
};
using Row = std::vector<Cell>;

// The LV with its items, saved; answers the LV's id (0 rows when it failed).
ZRPObjId SaveLv(const std::string& path, double& seconds) {
  auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  db->GetNewObjectId(lv);
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
  int items = 0;
  for (int g = 0; items < kItems; ++g) {
    auto* group = new ZRLVGroup;
    const std::string groupOz = std::to_string(1000 + g);
    group->SetOrdnungsZahl(groupOz.c_str());
    group->SetKurzText("Gruppe");
    tree->AddChild(root, group);
    lv->GetLeistItemAggr().Add(group);
    ++items;
    for (int p = 0; p < kPositionsPerGroup && items < kItems; ++p, ++items) {
      auto* pos = new ZRLVPosition;
      pos->SetOrdnungsZahl((groupOz + "." + std::to_string(1000 + p * 10)).c_str());
      pos->SetKurzText("Mauerwerk der Innenwand, 24 cm");
      pos->SetLangTextAsUncompressed("Mauerwerk der Innenwand aus Kalksandstein, Dicke 24 cm, Mörtelgruppe II.");
      tree->AddChild(group, pos);
      lv->GetLeistItemAggr().Add(pos);
    }
  }
  const auto t0 = Clock::now();
  db->Save(lv);
  seconds = Seconds(t0, Clock::now());
  const ZRPObjId id = lv->GetObjId();
  lv->Delete();
  return id;
}

// Reopens the file and builds the LV's item tree; answers the items found.
int LoadLv(const std::string& path, const ZRPObjId& id, double& seconds) {
  auto db = ZRDatabase::Open(path);
  const auto t0 = Clock::now();
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  seconds = Seconds(t0, Clock::now());
  return tree ? tree->GetNumAllItems() : 0;
}

// The schema statements of LVLEIST (table first, then its indexes) and its
// rows, as the layer wrote them.
bool ReadLayerRows(const std::string& path, std::vector<std::string>& schema, std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT sql FROM sqlite_master WHERE tbl_name = 'LVLEIST' AND sql IS NOT NULL "
                     "ORDER BY type = 'table' DESC",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  if (!schema.empty() && sqlite3_prepare_v2(db, "SELECT * FROM LVLEIST", -1, &st, nullptr) == SQLITE_OK) {
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      Row row(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        Cell& cell = row[static_cast<size_t>(c)];
        cell.type = sqlite3_column_type(st, c);
        if (cell.type == SQLITE_INTEGER) cell.i = sqlite3_column_int64(st, c);
        else if (cell.type == SQLITE_FLOAT) cell.d = sqlite3_column_double(st, c);
        else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB) {
          const void* p = cell.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, c))
                                                   : sqlite3_column_blob(st, c);
          const int n = sqlite3_column_bytes(st, c);
          if (p && n > 0) cell.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(n));
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return !schema.empty() && !rows.empty();
}

// Inserts the rows into a fresh copy of the table in one transaction, then
// selects them all back; answers the rows read.
long RawRun(const std::string& path, const std::vector<std::string>& schema, const std::vector<Row>& rows,
            double& save, double& load) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  for (const std::string& sql : schema) sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  const size_t columns = rows.front().size();
  std::string insert = "INSERT INTO LVLEIST VALUES (?";
  for (size_t c = 1; c < columns; ++c) insert += ",?";
  insert += ")";

  const auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, insert.c_str(), -1, &ins, nullptr);
  for (const Row& row : rows) {
    for (size_t c = 0; c < columns; ++c) {
      const Cell& cell = row[c];
      const int index = static_cast<int>(c) + 1;
      switch (cell.type) {
        case SQLITE_INTEGER: sqlite3_bind_int64(ins, index, cell.i); break;
        case SQLITE_FLOAT: sqlite3_bind_double(ins, index, cell.d); break;
        case SQLITE_TEXT:
          sqlite3_bind_text(ins, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(ins, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
          break;
        default: sqlite3_bind_null(ins, index); break;
      }
    }
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const auto t1 = Clock::now();

  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM LVLEIST", -1, &sel, nullptr);
  long read = 0;
  size_t bytes = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) {
    for (int c = 0; c < static_cast<int>(columns); ++c) {
      if (sqlite3_column_type(sel, c) == SQLITE_BLOB) sqlite3_column_blob(sel, c);
      else sqlite3_column_text(sel, c);
      bytes += static_cast<size_t>(sqlite3_column_bytes(sel, c));
    }
    ++read;
  }
  sqlite3_finalize(sel);
  const auto t2 = Clock::now();
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  save = Seconds(t0, t1);
  load = Seconds(t1, t2);
  return read;
}

void BM_LvleistSaveLoadVsRawSqlite(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("korvel_lvleist_" + std::to_string(::getpid()));
  double layerSave = 0, layerLoad = 0, rawSave = 0, rawLoad = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lv.kvp").string();
    const ZRPObjId id = SaveLv(path, layerSave);
    if (LoadLv(path, id, layerLoad) != kItems) {
      state.SkipWithError("the layer lost items");
      break;
    }
    std::vector<std::string> schema;
    std::vector<Row> rows;
    if (!ReadLayerRows(path, schema, rows) || rows.size() != static_cast<size_t>(kRows)) {
      state.SkipWithError("LVLEIST does not hold one row per item");
      break;
    }
    if (RawRun((dir / "raw.db").string(), schema, rows, rawSave, rawLoad) != kRows) {
      state.SkipWithError("raw SQLite lost rows");
      break;
    }
  }
  fs::remove_all(dir);
  state.counters["rows"] = kRows;
  state.counters["lv_save_s"] = layerSave;
  state.counters["lv_load_s"] = layerLoad;
  state.counters["raw_save_s"] = rawSave;
  state.counters["raw_load_s"] = rawLoad;
  state.counters["save_ratio"] = rawSave > 0 ? layerSave / rawSave : 0;
  state.counters["load_ratio"] = rawLoad > 0 ? layerLoad / rawLoad : 0;
}

}  // namespace

BENCHMARK(BM_LvleistSaveLoadVsRawSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
