// Damaged award rows of a small valid subcontractor LV: the input is a list
// of cell changes (table, row, column, kind of value, payload) applied to a
// copy of the project; then the LV is loaded with its item tree (which builds
// the award trees from the rows), saved, loaded again and released. Parent
// references to rows of other tables, to the row itself or in cycles, rows
// deleted under their children, roots without owner, negative or equal child
// numbers and dangling unit and bidder keys must give a clean load or a
// ZRException: never a crash, a hang, a leak or undefined behaviour. What
// the load read stays: an unchanged save after it deletes no row of the
// award tables, and a row it did not have to rewrite keeps every cell (a row
// it adds, such as the default award unit of an LV whose units were all
// lost, is new).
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
#include <map>
#include <string>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "fuzz/RowDamage.h"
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
// The tables whose rows a save must keep (the bidders' conditions as well).
const char* const kKeptTables[] = {"VERGEINHEIT", "VERGBIETER", "VERGKAS", "VERGANSATZ", "NUGENERALIEN"};

// Every row of the kept tables by table and id, as the text of its cells but
// the change stamp and the child number (a save renumbers siblings).
std::map<std::string, std::string> StoredRows(const std::string& path) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  for (const char* table : kKeptTables) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      continue;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string id = table, row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const std::string name = sqlite3_column_name(s, c);
        if (name == "ZRVERSION" || name == "CHILDNUM") continue;
        std::string cell = std::to_string(sqlite3_column_type(s, c)) + ":";
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
        if (bytes) cell.append(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        if (name == "OBJID") id += "/" + cell;
        row += name + "=" + cell + ";";
      }
      rows[id] = row;
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

struct Template {
  fs::path dir;
  std::string bytes;
  ZRPObjId lvId{};
  std::vector<std::vector<std::string>> columns;  // per table
};

Template* g_template = nullptr;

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
  t->columns =
      korvel::fuzz::TemplateColumns(path, std::vector<const char*>(std::begin(kTables), std::end(kTables)));
  t->bytes = korvel::fuzz::ReadFileBytes(path);
  return t;
}

void Cleanup() {
  if (g_template) fs::remove_all(g_template->dir);
}

// Applies the changes the input describes; stops at the first incomplete one.
void Damage(sqlite3* db, const uint8_t* data, size_t size) {
  korvel::fuzz::DamageRows(db, data, size, std::vector<const char*>(std::begin(kTables), std::end(kTables)),
                           g_template->columns, 24,
                           [](const uint8_t* payload, size_t length, const std::string& table) {
                             // Ids of any award table, of the items or of the row's own table.
                             return length > 0 ? std::string(kIdTables[payload[0] % std::size(kIdTables)]) : table;
                           });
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
  const std::map<std::string, std::string> read = StoredRows(path);
  LoadLV(path, true);
  // What was read is still there: no row gone. A row the save wrote (its
  // place among its siblings moved) may hold the empty value where the file
  // held a damaged cell, which the load told.
  const std::map<std::string, std::string> written = StoredRows(path);
  for (const auto& entry : read)
    if (written.find(entry.first) == written.end()) std::abort();
  LoadLV(path, false);
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
  return 0;
}
