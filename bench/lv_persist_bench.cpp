// Saving an LV with its items and their cost-estimate lines through the real
// classes, then reopening it and building its item tree (which hangs the
// lines back), next to two raw SQLite baselines run in the same iteration:
//
// - the fair baseline: the item and line tables exactly as the layer made
//   them (every column, same types) but with one index, on the owner column;
//   the rows the layer wrote are copied into memory first, then inserted in
//   one transaction and selected back (every column) into plain rows;
// - the old light baseline: seven columns per row (id, class, parent, owner,
//   child number, OZ, short text; lines: id, class, parent, owner, item, cost
//   type, child number).
//
// Rows carry varied values (texts, quantities, rates differ from row to
// row), so that neither side profits from repeated values. The reopen of
// both sides counts from opening the file (the layer's checks of a project
// file included) to the rows in memory. Three sizes with two lines per
// position show that save and load grow linearly; a fourth shape is 20,000
// positions with 10 lines each. Counters: seconds of each step and the
// ratios layer / raw. A lost item or line fails the run.
//
// A second benchmark loads an LV of 50,000 positions with two cost lines each
// and one of 20,000 positions with 10 lines each in a child process and
// reports the resident memory the load added, per position, next to the
// bytes of column data stored per position.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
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

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int ItemsOf(int groups) { return groups * (kPositionsPerGroup + 1); }
int LinesOf(int groups, int lines) { return groups * kPositionsPerGroup * (lines + 1); }

// --- the layer -----------------------------------------------------------------------------

// Makes and saves the LV; answers its id.
ZRPObjId SaveLv(const std::string& path, int groups, int linesPerPosition, double& seconds) {
  auto db = ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE);
  std::vector<ZRKostenart*> costTypes;
  for (int l = 0; l < linesPerPosition; ++l) {
    costTypes.push_back(new ZRKostenart);
    costTypes.back()->SetKey("K" + std::to_string(l));
    costTypes.back()->IncrRefCounter();
    db->Save(costTypes.back());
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
      const int n = g * kPositionsPerGroup + p;
      pos->SetOrdnungsZahl(std::to_string(g) + "." + std::to_string(p));
      pos->SetKurzText("Kurztext " + std::to_string(n));
      tree->AddChild(group, pos);
      lv->GetLeistItemAggr().Add(pos);
      // Values that differ from row to row.
      pos->SetMenge(0, ZRNumber(1 + n % 97 + 0.001 * (n % 13)), 1);
      pos->SetMenge(1, ZRNumber(2 + n % 89), 1);
      auto* kasRoot = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kasRoot);
      kasRoot->SetPosition(pos);
      int l = 0;
      for (ZRKostenart* k : costTypes) {
        auto* line = new ZRLVKostenAnsatzItem;
        line->SetKostenArt(k, 0);
        kasRoot->AddChild(line);
        line->SetMenge(ZRNumber(1 + (n + l) % 31 + 0.25 * (l % 4)), 0);
        line->SetAnsatz(ZRCurrencyNumber(ZRNumber(10 + (n * 7 + l) % 53 + 0.01 * (n % 100)), "EUR"), 0);
        ++l;
      }
    }
  }
  const auto t0 = Clock::now();
  db->Save(lv);
  seconds = Seconds(t0, Clock::now());
  const ZRPObjId id = lv->GetObjId();
  lv->Delete();
  for (ZRKostenart* k : costTypes) k->Delete();
  return id;
}

// Reopens the file (its checks included) and builds the tree; false when an
// item or a line is missing.
bool LoadLv(const std::string& path, const ZRPObjId& id, int groups, int linesPerPosition, double& seconds) {
  const auto t0 = Clock::now();
  auto db = ZRDatabase::Open(path);
  auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  seconds = Seconds(t0, Clock::now());
  if (!tree || tree->GetNumAllItems() != ItemsOf(groups)) return false;
  std::vector<ZRLVKostenAnsatzItem*> lines;
  lv->GetKostItemAggr().GetAll(lines);
  return lines.size() == static_cast<size_t>(LinesOf(groups, linesPerPosition));
}

// --- the fair raw baseline ------------------------------------------------------------------

// One column value, kept by its SQLite storage class.
struct Cell {
  int type = SQLITE_NULL;
  long long i = 0;
  double d = 0;
  std::string bytes;
};
using Row = std::vector<Cell>;

struct RawTable {
  std::string name;
  std::string create;   // the layer's CREATE TABLE statement
  std::string owner;    // the owner column
  std::vector<Row> rows;
};

std::string Text(sqlite3_stmt* s, int c) {
  const unsigned char* t = sqlite3_column_text(s, c);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// The table (statement and rows) as the layer wrote it.
bool ReadLayerTable(sqlite3* db, RawTable& t) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) t.create = Text(st, 0);
  sqlite3_finalize(st);
  if (t.create.empty()) return false;
  const std::string select = "SELECT * FROM " + t.name;
  if (sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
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
    t.rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return !t.rows.empty();
}

// The item and line tables of the layer's file with their owner columns.
bool ReadLayerTables(const std::string& path, std::vector<RawTable>& tables) {
  for (const char* cls : {"ZRLVLeistungsItem", "ZRLVKostenAnsatzItem"}) {
    ZRString table, column;
    if (!ZRDatabase::GetColumnOfMember(theClassManager.GetRuntimeClass(cls), "m_foreignKey", table, column))
      return false;
    tables.push_back(RawTable{table.c_str(), "", column.c_str(), {}});
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  bool ok = true;
  for (RawTable& t : tables) ok = ok && ReadLayerTable(db, t);
  sqlite3_close(db);
  return ok;
}

// Bytes of column data (8 for a number, the length of a text or blob).
double ColumnBytes(const std::vector<RawTable>& tables) {
  double bytes = 0;
  for (const RawTable& t : tables)
    for (const Row& row : t.rows)
      for (const Cell& c : row)
        bytes += c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT ? 8.0 : static_cast<double>(c.bytes.size());
  return bytes;
}

void OpenRaw(const std::string& path, sqlite3*& db) {
  // The layer's connection mode: one thread, no mutex of SQLite's own.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The layer's journal and durability.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

// Inserts every row in one transaction, then reads the owner's rows (every
// column) into plain rows; answers the rows read.
size_t RawRunFair(const std::string& path, const std::vector<RawTable>& tables, const ZRPObjId& owner,
                  double& save, double& load) {
  sqlite3* db = nullptr;
  OpenRaw(path, db);
  for (const RawTable& t : tables) {
    sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr);
    const std::string index = "CREATE INDEX IX_RAW_" + t.name + " ON " + t.name + " (" + t.owner + ")";
    sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
  }
  const auto t0 = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const RawTable& t : tables) {
    const size_t columns = t.rows.front().size();
    std::string insert = "INSERT INTO " + t.name + " VALUES (?";
    for (size_t c = 1; c < columns; ++c) insert += ",?";
    insert += ")";
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &ins, nullptr);
    for (const Row& row : t.rows) {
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
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const auto t1 = Clock::now();
  // The writing connection closes outside both timings (closing writes the
  // journal back into the file); the reopen counts from opening the file,
  // as the layer's does.
  sqlite3_close(db);
  db = nullptr;
  const auto reopen = Clock::now();
  OpenRaw(path, db);

  // Plain rows: a number field per numeric column, a string per text or
  // blob column, all rows of a table in two flat arrays.
  size_t read = 0;
  for (const RawTable& t : tables) {
    sqlite3_stmt* sel = nullptr;
    const std::string select = "SELECT * FROM " + t.name + " WHERE " + t.owner + " = ?1";
    sqlite3_prepare_v2(db, select.c_str(), -1, &sel, nullptr);
    sqlite3_bind_blob(sel, 1, &owner, 10, SQLITE_STATIC);
    const int columns = sqlite3_column_count(sel);
    std::vector<bool> isText(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      const char* type = sqlite3_column_decltype(sel, c);
      isText[static_cast<size_t>(c)] = type && (std::strcmp(type, "TEXT") == 0 || std::strcmp(type, "BLOB") == 0);
    }
    union Number {
      long long i;
      double d;
    };
    // As a vector of structs reserved for the rows expected.
    const size_t textColumns = static_cast<size_t>(std::count(isText.begin(), isText.end(), true));
    std::vector<Number> numbers;
    std::vector<std::string> texts;
    numbers.reserve(t.rows.size() * (static_cast<size_t>(columns) - textColumns));
    texts.reserve(t.rows.size() * textColumns);
    while (sqlite3_step(sel) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        if (isText[static_cast<size_t>(c)]) {
          std::string& text = texts.emplace_back();
          if (const void* p = sqlite3_column_blob(sel, c))
            text.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(sel, c)));
        } else {
          Number n;
          if (sqlite3_column_type(sel, c) == SQLITE_FLOAT) n.d = sqlite3_column_double(sel, c);
          else n.i = sqlite3_column_int64(sel, c);
          numbers.push_back(n);
        }
      }
      ++read;
    }
    sqlite3_finalize(sel);
    benchmark::DoNotOptimize(numbers.data());
    benchmark::DoNotOptimize(texts.data());
  }
  const auto t2 = Clock::now();
  sqlite3_close(db);
  save = Seconds(t0, t1);
  load = Seconds(reopen, t2);
  return read;
}

// --- the old light baseline -----------------------------------------------------------------

void RawRunLight(const std::string& path, int groups, int linesPerPosition, double& save, double& load) {
  sqlite3* db = nullptr;
  OpenRaw(path, db);
  sqlite3_exec(db,
               "CREATE TABLE ITEMS (OBJID BLOB PRIMARY KEY, CLASSNO INTEGER, PARENT BLOB, OWNER BLOB, "
               "CHILDNUM INTEGER, OZ TEXT, KURZTEXT TEXT); CREATE INDEX IX_OWNER ON ITEMS(OWNER);"
               "CREATE TABLE LINES (OBJID BLOB PRIMARY KEY, CLASSNO INTEGER, PARENT BLOB, OWNER BLOB, "
               "ITEM BLOB, KAS BLOB, CHILDNUM INTEGER); CREATE INDEX IX_LOWNER ON LINES(OWNER);",
               nullptr, nullptr, nullptr);
  const auto t0 = Clock::now();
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
      for (int l = 0; l < linesPerPosition; ++l) insertLine(next++, 4727, rootLine, pid, l + 1, l);
    }
  }
  sqlite3_finalize(ins);
  sqlite3_finalize(insLine);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const auto t1 = Clock::now();
  // The writing connection closes outside both timings.
  sqlite3_close(db);
  db = nullptr;
  const auto reopen = Clock::now();
  OpenRaw(path, db);
  sqlite3_stmt* sel = nullptr;
  long rows = 0;
  for (const char* sql : {"SELECT * FROM ITEMS WHERE OWNER = ?1", "SELECT * FROM LINES WHERE OWNER = ?1"}) {
    sqlite3_prepare_v2(db, sql, -1, &sel, nullptr);
    sqlite3_bind_blob(sel, 1, &owner, sizeof owner, SQLITE_TRANSIENT);
    while (sqlite3_step(sel) == SQLITE_ROW) rows += sqlite3_column_int(sel, 4) >= 0 ? 1 : 0;
    sqlite3_finalize(sel);
  }
  const auto t2 = Clock::now();
  sqlite3_close(db);
  save = Seconds(t0, t1);
  load = Seconds(reopen, t2);
  benchmark::DoNotOptimize(rows);
}

fs::path BenchDir(const char* name) {
  return fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
}

void BM_LvSaveAndLoadVsRawSqlite(benchmark::State& state) {
  const int groups = static_cast<int>(state.range(0));
  const int linesPerPosition = static_cast<int>(state.range(1));
  const fs::path dir = BenchDir("korvel_lvbench");
  double layerSave = 0, layerLoad = 0, rawSave = 0, rawLoad = 0, lightSave = 0, lightLoad = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lv.kvp").string();
    const ZRPObjId id = SaveLv(path, groups, linesPerPosition, layerSave);
    if (!LoadLv(path, id, groups, linesPerPosition, layerLoad)) {
      state.SkipWithError("items or cost lines lost");
      break;
    }
    std::vector<RawTable> tables;
    if (!ReadLayerTables(path, tables)) {
      state.SkipWithError("the layer's tables cannot be read");
      break;
    }
    if (RawRunFair((dir / "raw.db").string(), tables, id, rawSave, rawLoad) !=
        static_cast<size_t>(ItemsOf(groups) + 1 + LinesOf(groups, linesPerPosition))) {
      state.SkipWithError("raw SQLite lost rows");
      break;
    }
    RawRunLight((dir / "light.db").string(), groups, linesPerPosition, lightSave, lightLoad);
  }
  fs::remove_all(dir);
  state.counters["lv_save_s"] = layerSave;
  state.counters["lv_load_s"] = layerLoad;
  state.counters["raw_save_s"] = rawSave;
  state.counters["raw_load_s"] = rawLoad;
  state.counters["save_ratio"] = rawSave > 0 ? layerSave / rawSave : 0;
  state.counters["load_ratio"] = rawLoad > 0 ? layerLoad / rawLoad : 0;
  state.counters["light_save_ratio"] = lightSave > 0 ? layerSave / lightSave : 0;
  state.counters["light_load_ratio"] = lightLoad > 0 ? layerLoad / lightLoad : 0;
}

// --- memory -------------------------------------------------------------------------------

// VmRSS or VmHWM of this process in bytes (0 when unknown).
double StatusBytes(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
      return std::strtod(line.c_str() + n + 1, nullptr) * 1024.0;
  return 0;
}

// In a child process: the resident bytes the load of the LV added at its
// peak, and the peak of the whole process. Answers false when the load
// failed or the child could not report.
bool MeasureLoad(const std::string& path, const ZRPObjId& id, int groups, int linesPerPosition, double& added,
                 double& peak) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(fds[0]);
    ::malloc_trim(0);
    const double before = StatusBytes("VmRSS");
    // The peak counts from here (where the kernel allows resetting it).
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    double result[2] = {-1, -1};
    {
      auto db = ZRDatabase::Open(path);
      auto* lv = dynamic_cast<ZRLV*>(db->LoadObject(id));
      ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
      std::vector<ZRLVKostenAnsatzItem*> lines;
      if (lv) lv->GetKostItemAggr().GetAll(lines);
      if (tree && tree->GetNumAllItems() == ItemsOf(groups) && lines.size() == static_cast<size_t>(LinesOf(groups, linesPerPosition))) {
        result[1] = StatusBytes("VmHWM");
        result[0] = result[1] - before;
      }
      ssize_t w = ::write(fds[1], result, sizeof result);
      (void)w;
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  double result[2] = {-1, -1};
  const bool got = ::read(fds[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  added = result[0];
  peak = result[1];
  return got && added >= 0;
}

void BM_LvLoadMemoryPerPosition(benchmark::State& state) {
  // 50,000 positions with two cost lines each, 20,000 with ten.
  const int groups = static_cast<int>(state.range(0));
  const int linesPerPosition = static_cast<int>(state.range(1));
  const double positions = groups * kPositionsPerGroup;
  const fs::path dir = BenchDir("korvel_lvmem");
  double added = 0, peak = 0, columnBytes = 0;
  for (auto _ : state) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lv.kvp").string();
    double seconds = 0;
    ZRPObjId id{};
    // Made in a child too, so that the measuring child starts from a lean parent.
    {
      int fds[2];
      if (::pipe(fds) != 0) break;
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(fds[0]);
        ZRPObjId made = SaveLv(path, groups, linesPerPosition, seconds);
        ssize_t w = ::write(fds[1], &made, sizeof made);
        (void)w;
        ::_exit(0);
      }
      ::close(fds[1]);
      const bool got = child > 0 && ::read(fds[0], &id, sizeof id) == static_cast<ssize_t>(sizeof id);
      ::close(fds[0]);
      int status = 0;
      if (child > 0) ::waitpid(child, &status, 0);
      if (!got) {
        state.SkipWithError("the LV could not be made");
        break;
      }
    }
    if (!MeasureLoad(path, id, groups, linesPerPosition, added, peak)) {
      state.SkipWithError("items or cost lines lost, or no memory figures");
      break;
    }
    std::vector<RawTable> tables;
    if (ReadLayerTables(path, tables)) columnBytes = ColumnBytes(tables);
  }
  fs::remove_all(dir);
  state.counters["positions"] = positions;
  state.counters["lines_per_position"] = linesPerPosition;
  state.counters["load_bytes_per_position"] = added / positions;
  state.counters["peak_bytes_per_position"] = peak / positions;
  state.counters["column_bytes_per_position"] = columnBytes / positions;
}

}  // namespace

BENCHMARK(BM_LvSaveAndLoadVsRawSqlite)
    ->Args({1000, 2})
    ->Args({2000, 2})
    ->Args({4000, 2})
    ->Args({800, 10})  // 20,000 positions with 10 lines each
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LvLoadMemoryPerPosition)->Args({2000, 2})->Args({800, 10})->Iterations(1)->Unit(benchmark::kMillisecond);
