// Saving and loading 200,000 rows of a 20-column class through the platform
// layer, next to raw SQLite prepared statements doing the same in one
// transaction. Counters: seconds of each and the ratios layer / raw.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbAssoc.h"

namespace fs = std::filesystem;

class BPRow;

class BPOwner : public ZRBO {
  ZR_DECLARE_DYNCREATE(BPOwner)
 public:
  ZRDbAggrSet<BPRow> m_rows{this};
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    // The member name given here must match the one BPRow registers for its key, since this is
    // what ties the set to the rows that refer to this owner.
    m_rows.HandleKeytabFor(dx, "BPRow", "m_foreignKey", nullptr, this, "m_rows", 0, 0, -1);
  }
};
ZR_IMPLEMENT_DYNCREATE(BPOwner, ZRBO, 62001)

// 20 columns: the owner's key, 5 texts, 8 numbers, 2 dates, a time, a timestamp, 2 integers.
class BPRow : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(BPRow)
 public:
  ZRDbAssoc<ZRBO, 1> m_foreignKey;
  ZRString t[5];
  ZRNumber n[8];
  ZRDate d[2];
  ZRTime tm;
  ZRTimestamp ts;
  int i[2] = {0, 0};
  // Assigns each member its column. The raw statements further down spell out the same column
  // names against the table the layer creates, so a column added, renamed or removed here has to
  // be changed there as well.
  void DoDataExchange(ZRDataExchange& dx) override {
    static const char* tc[] = {"T0", "T1", "T2", "T3", "T4"};
    static const char* tmem[] = {"t0", "t1", "t2", "t3", "t4"};
    static const char* nc[] = {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7"};
    static const char* nmem[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7"};
    ZRBOItem::DoDataExchange(dx);
    m_foreignKey.HandleKeytabThis(dx, "BPROW", "OWNERREF", "ZRBO", "m_foreignKey", nullptr, this, m_classId);
    for (int k = 0; k < 5; ++k) dx.Exchange("BPROW", tc[k], tmem[k], t[k], m_classId);
    for (int k = 0; k < 8; ++k) dx.Exchange("BPROW", nc[k], nmem[k], n[k], m_classId);
    dx.Exchange("BPROW", "D0", "d0", d[0], m_classId);
    dx.Exchange("BPROW", "D1", "d1", d[1], m_classId);
    dx.Exchange("BPROW", "TM", "tm", tm, m_classId);
    dx.Exchange("BPROW", "TS", "ts", ts, m_classId);
    dx.Exchange("BPROW", "I0", "i0", i[0], m_classId);
    dx.Exchange("BPROW", "I1", "i1", i[1], m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(BPRow, ZRBOItem, 62002)

namespace {

constexpr int kRows = 200000;

// The plain form of a BPRow for the raw run, holding dates, times and numbers as the values that
// go into the columns. A NaN in n stands for an empty number.
struct RawRow {
  std::string t[5];
  double n[8];
  int d[2];
  int tm;
  double ts;
  int i[2];
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Derives everything from k, so the layer and the raw run store the same contents without sharing
// objects.
void Fill(BPRow& r, int k) {
  for (int j = 0; j < 5; ++j) r.t[j] = "Text " + std::to_string(j) + " of row " + std::to_string(k);
  // Every fifth row leaves its last number empty, so both sides also handle missing values. Row 6
  // gets 1.5 to 8.5.
  for (int j = 0; j < 8; ++j) r.n[j] = (j == 7 && k % 5 == 0) ? ZRNumber() : ZRNumber(k * 0.25 + j);
  // The day stays within 1 to 28, so it exists in every month: k = 30 gives month 7, day 3.
  r.d[0] = ZRDate(2020, 1 + k % 12, 1 + k % 28);
  r.d[1] = ZRDate(2021, 1 + k % 12, 1 + k % 28);
  r.tm = ZRTime(k % 24, k % 60, k % 60, k % 100);
  // Needs d[0] and tm, so it has to follow them.
  r.ts = ZRTimestamp(r.d[0], r.tm);
  r.i[0] = k;
  r.i[1] = -k;
}

void Exec(sqlite3* db, const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

void BM_PersistenceLayerVsRawSqlite(benchmark::State& state) {
  // The process id keeps simultaneous runs out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("korvel_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string layerPath = (dir / "layer.kvp").string();
  std::string rawPath = (dir / "raw.db").string();
  // Overwritten, not summed, in each iteration: the counters show the last one.
  double layerSave = 0, layerLoad = 0, rawSave = 0, rawLoad = 0;
  for (auto _ : state) {
    // Both databases must start out absent, since the table is created anew in each.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // --- through the layer --------------------------------------------------
    ZRPObjId ownerId;
    std::string ddl;
    {
      auto db = ZRDatabase::Open(layerPath, ZRDatabase::ZRDB_CREATE);
      auto* owner = new BPOwner;
      owner->IncrRefCounter();
      owner->m_rows.GetCount();
      for (int k = 0; k < kRows; ++k) {
        auto* r = new BPRow;
        Fill(*r, k);
        owner->m_rows.Add(r);
      }
      // The clock starts after the rows are built, so only Save() is measured.
      auto t0 = std::chrono::steady_clock::now();
      db->Save(owner);
      auto t1 = std::chrono::steady_clock::now();
      layerSave = Seconds(t0, t1);
      // Read after saving and before the owner is released; the load below finds the object by it.
      ownerId = owner->GetObjId();
      owner->Delete();
    }
    {
      // Opened anew after the saving database has gone out of scope, so the load does not draw on
      // the objects just saved.
      auto db = ZRDatabase::Open(layerPath);
      auto t0 = std::chrono::steady_clock::now();
      auto* owner = dynamic_cast<BPOwner*>(db->LoadObject(ownerId));
      owner->IncrRefCounter();
      // Counted before the clock stops, so that fetching the rows falls inside the measured time
      // even if the set does it on first use.
      int count = owner->m_rows.GetCount();
      auto t1 = std::chrono::steady_clock::now();
      layerLoad = Seconds(t0, t1);
      if (count != kRows) state.SkipWithError("layer lost rows");
      owner->Delete();
    }
    // The same table layout for the raw run.
    {
      sqlite3* db = nullptr;
      sqlite3_open(layerPath.c_str(), &db);
      sqlite3_stmt* s = nullptr;
      // Descending type puts "table" before "index". The CREATE INDEX text would fail if it ran
      // before its table existed.
      sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name IN ('BPROW', 'IX_BPROW_OWNERREF') ORDER BY type DESC", -1, &s, nullptr);
      while (sqlite3_step(s) == SQLITE_ROW) ddl += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ";";
      sqlite3_finalize(s);
      sqlite3_close(db);
    }
    // --- raw SQLite ------------------------------------------------------------
    std::vector<RawRow> rows(kRows);
    // The raw values are taken from filled BPRow objects before the clock starts, so the raw run
    // is not charged for the conversion.
    for (int k = 0; k < kRows; ++k) {
      BPRow r;
      Fill(r, k);
      for (int j = 0; j < 5; ++j) rows[k].t[j] = r.t[j];
      for (int j = 0; j < 8; ++j) rows[k].n[j] = r.n[j].GetRawValue();
      rows[k].d[0] = r.d[0].GetDbValue();
      rows[k].d[1] = r.d[1].GetDbValue();
      rows[k].tm = r.tm.GetDbValue();
      rows[k].ts = r.ts.GetDbValue();
      rows[k].i[0] = r.i[0];
      rows[k].i[1] = r.i[1];
    }
    // Bound by both the INSERT and the SELECT, which is how the load finds all rows again.
    unsigned char owner[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    {
      sqlite3* db = nullptr;
      sqlite3_open(rawPath.c_str(), &db);
      // The journal mode cannot be switched to WAL inside a transaction, so it is set first. With
      // synchronous=FULL, SQLite syncs the log at each commit, which makes the timed COMMIT
      // include the disk.
      Exec(db, "PRAGMA journal_mode=WAL");
      Exec(db, "PRAGMA synchronous=FULL");
      // Creates the index too, so the raw inserts also pay for maintaining it.
      Exec(db, ddl.c_str());
      auto t0 = std::chrono::steady_clock::now();
      // Without one surrounding transaction every INSERT would commit and sync by itself.
      Exec(db, "BEGIN IMMEDIATE");
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db,
                         "INSERT INTO BPROW (OBJID, CLASSNO, OWNERREF, T0, T1, T2, T3, T4, N0, N1, N2, N3, N4, N5, "
                         "N6, N7, D0, D1, TM, TS, I0, I1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                         "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)",
                         -1, &s, nullptr);
      for (int k = 0; k < kRows; ++k) {
        unsigned char id[10] = {0, 0, 0, 0, 0, 2, 0, 0, 0, 0};
        // Bytes 6 to 8 hold k / 256 and the last byte tells apart the 256 rows sharing it, so no
        // two ids are equal: k = 1000 ends in 0, 0, 3, 233.
        id[6] = static_cast<unsigned char>(k >> 24);
        id[7] = static_cast<unsigned char>(k >> 16);
        id[8] = static_cast<unsigned char>(k >> 8);
        id[9] = static_cast<unsigned char>(k + 1);
        const RawRow& r = rows[k];
        // SQLite copies the id because the array lives for one pass only; owner outlives the
        // statement and is bound without a copy.
        sqlite3_bind_blob(s, 1, id, 10, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, 62002);
        sqlite3_bind_blob(s, 3, owner, 10, SQLITE_STATIC);
        for (int j = 0; j < 5; ++j) sqlite3_bind_text(s, 4 + j, r.t[j].data(), static_cast<int>(r.t[j].size()), SQLITE_TRANSIENT);
        for (int j = 0; j < 8; ++j) {
          // Only NaN differs from itself, so this stores empty numbers as NULL.
          if (r.n[j] != r.n[j]) sqlite3_bind_null(s, 9 + j);
          else sqlite3_bind_double(s, 9 + j, r.n[j]);
        }
        sqlite3_bind_int(s, 17, r.d[0]);
        sqlite3_bind_int(s, 18, r.d[1]);
        sqlite3_bind_int(s, 19, r.tm);
        sqlite3_bind_double(s, 20, r.ts);
        sqlite3_bind_int(s, 21, r.i[0]);
        sqlite3_bind_int(s, 22, r.i[1]);
        sqlite3_step(s);
        // Makes the statement ready for the next row. Bindings survive a reset, so each pass must
        // set all 22 parameters, NULLs included.
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
      // Inside the timed span, because this is where the transaction becomes durable.
      Exec(db, "COMMIT");
      auto t1 = std::chrono::steady_clock::now();
      rawSave = Seconds(t0, t1);
      sqlite3_close(db);
    }
    {
      // A new connection starts with an empty page cache of its own, matching the reopened layer
      // database.
      sqlite3* db = nullptr;
      sqlite3_open(rawPath.c_str(), &db);
      auto t0 = std::chrono::steady_clock::now();
      std::vector<RawRow> back;
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db,
                         "SELECT OBJID, CLASSNO, T0, T1, T2, T3, T4, N0, N1, N2, N3, N4, N5, N6, N7, D0, D1, TM, TS, "
                         "I0, I1 FROM BPROW WHERE OWNERREF = ?1 ORDER BY OBJID",
                         -1, &s, nullptr);
      sqlite3_bind_blob(s, 1, owner, 10, SQLITE_STATIC);
      // Result columns count from 0, parameters from 1. OWNERREF is not selected either, so T0 is
      // column 2 here but parameter 4 in the INSERT.
      while (sqlite3_step(s) == SQLITE_ROW) {
        RawRow r;
        for (int j = 0; j < 5; ++j)
          r.t[j].assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 2 + j)), sqlite3_column_bytes(s, 2 + j));
        // The type is checked first because SQLite returns 0.0 for a NULL read as a double, which
        // would turn an empty number into a zero.
        for (int j = 0; j < 8; ++j)
          r.n[j] = sqlite3_column_type(s, 7 + j) == SQLITE_NULL ? ZRNumber::MakeEmptyDouble() : sqlite3_column_double(s, 7 + j);
        r.d[0] = sqlite3_column_int(s, 15);
        r.d[1] = sqlite3_column_int(s, 16);
        r.tm = sqlite3_column_int(s, 17);
        r.ts = sqlite3_column_double(s, 18);
        r.i[0] = sqlite3_column_int(s, 19);
        r.i[1] = sqlite3_column_int(s, 20);
        back.push_back(std::move(r));
      }
      sqlite3_finalize(s);
      auto t1 = std::chrono::steady_clock::now();
      rawLoad = Seconds(t0, t1);
      if (back.size() != static_cast<std::size_t>(kRows)) state.SkipWithError("raw lost rows");
      sqlite3_close(db);
    }
  }
  fs::remove_all(dir);
  state.counters["layer_save_s"] = layerSave;
  state.counters["raw_save_s"] = rawSave;
  // Above 1 the layer is slower; 0 means that no raw time was measured.
  state.counters["save_ratio"] = rawSave > 0 ? layerSave / rawSave : 0;
  state.counters["layer_load_s"] = layerLoad;
  state.counters["raw_load_s"] = rawLoad;
  state.counters["load_ratio"] = rawLoad > 0 ? layerLoad / rawLoad : 0;
}

}  // namespace

// The framework's own time also covers building rows and reading the schema, so the counters are
// the figures to compare.
BENCHMARK(BM_PersistenceLayerVsRawSqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
