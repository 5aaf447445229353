// Damaged award rows of a small valid subcontractor LV: the input is a list
// of cell changes (table, row, column, kind of value, payload) applied to a
// copy of the project; then the LV is loaded with its item tree (which builds
// the award trees from the rows), saved, loaded again and released. Parent
// references to rows of other tables, to the row itself or in cycles, rows
// deleted under their children, roots without owner, negative or equal child
// numbers and dangling unit and bidder keys must give a clean load or a
// ZRException: never a crash, a hang, a leak or undefined behaviour.
//
// One change: table byte, row byte, column byte, kind byte, length byte,
// payload. Kinds: 0 NULL, 1 integer, 2 real, 3 text, 4 blob, 5 the id of
// another row, 6 a long text, 7 the row deleted, 8 a number text.

#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVRoot.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace fs = std::filesystem;

namespace {

const char* const kTables[] = {"VERGEINHEIT", "VERGBIETER", "VERGKAS", "VERGANSATZ"};
const char* const kIdTables[] = {"VERGEINHEIT", "VERGBIETER", "VERGKAS", "VERGANSATZ", "LVLEIST"};

struct Template {
  fs::path dir;
  std::string bytes;
  ZRPObjId lvId{};
  std::vector<std::vector<std::string>> columns;  // per table
};

Template* g_template = nullptr;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The valid project: a subcontractor LV with two groups, two award units of
// two bidders each, cost-type links of the first unit, and approaches of
// both units on both groups.
Template* MakeTemplate() {
  auto* t = new Template;
  std::string pattern = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                        "/korvel_nuaward_fuzz_XXXXXX";
  if (!::mkdtemp(pattern.data())) std::abort();
  t->dir = pattern;
  const std::string path = (t->dir / "template.korvel").string();
  {
    auto db = ZRDatabase::Open(ZRString(path), ZRDatabase::ZRDB_CREATE);
    auto* lv = new ZRLVNachUnternehmer;
    lv->IncrRefCounter();
    db->GetNewObjectId(lv);
    lv->SetName("NU");
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    std::vector<ZRLVNUGroup*> groups;
    ZRLVItem* parent = root;
    for (int i = 0; i < 2; ++i) {
      auto* group = new ZRLVNUGroup;
      tree->AddChild(parent, group);
      lv->GetLeistItemAggr().Add(group);
      groups.push_back(group);
      parent = group;
    }
    ZRVergabeEinheitTree* units = lv->GetVergabeTree();
    for (int u = 0; u < 2; ++u) {
      auto* unit = new ZRVergabeEinheit;
      units->AddChildNode(units->GetRoot(), unit);
      unit->SetKurzBez(u == 0 ? "AE1" : "AE2", 0);
      ZRVergabeBieter* first = lv->CreateNewVergabeBieter(unit, nullptr);
      lv->CreateNewVergabeBieter(unit, unit->GetVergabeBieter());
      if (u == 0) {
        auto* kas = new ZRVergabeKASRoot;
        unit->SetVergabeKAS(kas);
        lv->GetVergabeKASAggr().Add(kas);
        kas->AddChildNode(new ZRVergabeKAS);
        kas->AddChildNode(new ZRVergabeKAS);
      }
      for (ZRLVNUGroup* group : groups) {
        ZRVergabeAnsatz* approach = nullptr;
        if (group->CreateVergabeAnsatz(unit, first, approach))
          approach->SetBieterPreis(ZRCurrencyNumber(ZRNumber(10 + u), "EUR"));
      }
    }
    db->Save(lv);
    t->lvId = lv->GetObjId();
    lv->Delete();
  }
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  for (const char* table : kTables) {
    std::vector<std::string> cols;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    t->columns.push_back(cols);
  }
  sqlite3_close(raw);
  t->bytes = ReadBytes(path);
  return t;
}

void Cleanup() {
  if (g_template) fs::remove_all(g_template->dir);
}

// Applies the changes the input describes; stops at the first incomplete one.
void Damage(sqlite3* db, const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 5 <= size) {
    const std::size_t tableIndex = data[at] % (sizeof kTables / sizeof kTables[0]);
    const int row = data[at + 1] % 24;
    const auto& cols = g_template->columns[tableIndex];
    if (cols.empty()) return;
    const std::string& column = cols[data[at + 2] % cols.size()];
    const int kind = data[at + 3] % 9;
    const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
    const uint8_t* payload = data + at + 5;
    at += 5 + length;
    const std::string table = kTables[tableIndex];
    // Names come from the template's own schema; every value is bound.
    const std::string sql =
        kind == 7 ? "DELETE FROM " + table + " WHERE ?1 IS NULL AND rowid = (SELECT rowid FROM " + table +
                        " ORDER BY rowid LIMIT 1 OFFSET ?2)"
                  : "UPDATE " + table + " SET " + column + " = ?1 WHERE rowid = (SELECT rowid FROM " + table +
                        " ORDER BY rowid LIMIT 1 OFFSET ?2)";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
    long long number = 0;
    std::memcpy(&number, payload, std::min<size_t>(length, sizeof number));
    std::string longText;
    switch (kind) {
      case 0: sqlite3_bind_null(s, 1); break;
      case 1: sqlite3_bind_int64(s, 1, length == 1 ? static_cast<long long>(payload[0]) - 128 : number); break;
      case 2: {
        const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 1e308, -1e19, 8847360000000.0};
        double value = 0;
        if (length >= sizeof value) std::memcpy(&value, payload, sizeof value);
        else value = specials[number % 6 < 0 ? 0 : number % 6];
        sqlite3_bind_double(s, 1, value);
        break;
      }
      case 3: sqlite3_bind_text(s, 1, reinterpret_cast<const char*>(payload), static_cast<int>(length), SQLITE_TRANSIENT); break;
      case 4: sqlite3_bind_blob(s, 1, payload, static_cast<int>(length), SQLITE_TRANSIENT); break;
      case 5: {
        // The id of another row (any award table, the items, the row itself) by its position.
        sqlite3_stmt* q = nullptr;
        const std::string other = length > 0 ? kIdTables[payload[0] % std::size(kIdTables)] : table;
        sqlite3_prepare_v2(db, ("SELECT OBJID FROM " + other + " ORDER BY rowid LIMIT 1 OFFSET ?1").c_str(), -1, &q,
                           nullptr);
        sqlite3_bind_int(q, 1, length > 1 ? payload[1] % 24 : 0);
        if (sqlite3_step(q) == SQLITE_ROW)
          sqlite3_bind_value(s, 1, sqlite3_column_value(q, 0));
        else
          sqlite3_bind_null(s, 1);
        sqlite3_finalize(q);
        break;
      }
      case 6:
        longText.assign(std::size_t(1) << 16, length > 0 ? static_cast<char>(payload[0]) : 'x');
        sqlite3_bind_text(s, 1, longText.data(), static_cast<int>(longText.size()), SQLITE_TRANSIENT);
        break;
      case 7: sqlite3_bind_null(s, 1); break;
      default: {
        // Number cells as the codec writes them, damaged: value, tab, code, tab, formula.
        const char* values[] = {"abc", "1e308", "-1e308", "1e154", "1e400", "", "inf", "nan", "0x1p3", "2.5xyz"};
        const char* codes[] = {"", "EUR", "XYZ", "\xFF"};
        longText = std::string(values[number % 10 < 0 ? 0 : number % 10]) + "\t" +
                   codes[length > 1 ? payload[1] % 4 : 0] + (length > 2 && payload[2] % 2 ? "\t2*3" : "");
        sqlite3_bind_text(s, 1, longText.data(), static_cast<int>(longText.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    sqlite3_bind_int(s, 2, row);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
}

// Loads the LV with its tree (and so its award trees); saves it when asked.
// Faults of the file are ZRExceptions and fine.
void LoadLV(const std::string& path, bool save) {
  try {
    auto db = ZRDatabase::Open(ZRString(path));
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(g_template->lvId));
    if (!lv) return;
    lv->IncrRefCounter();
    struct Release {
      ZRLV* lv;
      ~Release() { lv->Delete(); }
    } release{lv};
    lv->GetLVItemTree();
    ZRPtrArray<ZRVergabeEinheit*> units;
    lv->GetVergabeEinheiten(units, true);
    for (int i = 0; i < units.GetSize(); ++i) lv->IsReferenced(units[i], nullptr);
    if (save) db->Save(lv);
  } catch (const ZRException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  SetMessageSink([](const ZRUserMessage&) { return korvel::host::IDYES; });
  g_template = MakeTemplate();
  std::atexit(Cleanup);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = (g_template->dir / ("run-" + std::to_string(::getpid()) + ".korvel")).string();
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  {
    std::ofstream out(path, std::ios::binary);
    out.write(g_template->bytes.data(), static_cast<std::streamsize>(g_template->bytes.size()));
  }
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) Damage(raw, data, size);
  sqlite3_close(raw);
  LoadLV(path, true);
  LoadLV(path, false);
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  return 0;
}
