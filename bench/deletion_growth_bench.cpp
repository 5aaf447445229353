// Deleting many items, adding after the deletions and saving after them
// must cost the same per item at any size. Each benchmark builds and saves
// its structure in a project file at 2,000 and at 32,000 items, then times,
// in the thread's CPU time:
//
// (a) every second item deleted, one by one;
// (b) as many new items added as were deleted (the deleted ones still wait
//     for the save);
// (c) the save that writes the additions and deletes the rows.
//
// BM_GldDeleteGroupsGrowth: a breakdown structure (GLD) of an LV whose
// groups stand 40 to a top group; its subgroups are the items.
// BM_LvDeletePositionsGrowth: an LV whose positions stand 40 to a group;
// its positions are the items.
//
// Counters: microseconds per item of each step at both sizes and their
// growth from the small to the large size (the same cost per item: 1; goal:
// at most 1.5), next to the growth of a baseline that does the same on the
// same data as a careful program without the library would: the items in a
// hash map by key and in the child lists of their parents, their rows in an
// SQLite table (the tree's columns and a blob for the rest, so that a row
// takes as many bytes as the layer's file takes per item), deleted and
// inserted by id in one transaction. In both the items to add are made
// before the step, which times their adding. Each size takes the quickest
// of its runs (the machine may be shared). After the save the file is read
// over a new connection: another number of items than kept and added, or a
// deleted item that comes back, fails the run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"

namespace fs = std::filesystem;

namespace {

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kSizes[] = {2000, 32000};
constexpr int kRounds[] = {3, 1};
constexpr int kPerParent = 40;

// Seconds of the three steps; negative `deleted` when a result is wrong.
struct Steps {
  double deleted = 0, added = 0, saved = 0;
  // The bytes of the project file per item after the first save.
  std::size_t bytesPerItem = 0;
};

struct TempFile {
  fs::path dir;
  fs::path path;
  TempFile() {
    dir = fs::temp_directory_path() / ("korvel-deletion-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    path = dir / "project.db";
    fs::remove(path);
  }
  ~TempFile() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

ZRLV* NewLv(ZRDatabase& db) {
  auto* lv = new ZRLV;
  lv->IncrRefCounter();
  db.GetNewObjectId(lv);
  db.GetProject()->AddBO(lv);
  return lv;
}

// ---- the library ------------------------------------------------------------------------------

Steps GldRun(int count) {
  TempFile file;
  Steps steps;
  auto db = ZRDatabase::Open(ZRString(file.path.string()), ZRDatabase::ZRDB_CREATE);
  ZRLV* lv = NewLv(*db);
  auto* gld = new ZRGLD;
  gld->SetName("Abschnitte");
  lv->GetGLDAggr().Add(gld);
  gld->SetLV(lv);
  std::vector<ZRGLDGroupItem*> tops, subs;
  for (int i = 0; i < count; ++i) {
    if (i % kPerParent == 0) tops.push_back(gld->AddGroup(nullptr, "T" + std::to_string(i / kPerParent)));
    subs.push_back(gld->AddGroup(tops.back(), "S" + std::to_string(i)));
  }
  db->Save(lv);
  steps.bytesPerItem = static_cast<std::size_t>(fs::file_size(file.path)) / static_cast<std::size_t>(count);
  const ZRPObjId lvId = lv->GetObjId();
  // The new groups are made beforehand: the step times their adding.
  std::vector<ZRGLDGroupItem*> fresh;
  for (std::size_t i = 0; i < subs.size(); i += 2) {
    fresh.push_back(gld->CreateItem());
    fresh.back()->SetKey("N" + std::to_string(i), 1);
  }
  double t0 = CpuNow();
  for (std::size_t i = 0; i < subs.size(); i += 2) gld->DeleteItemWithChildren(subs[i]);
  double t1 = CpuNow();
  for (std::size_t i = 0; i < subs.size(); i += 2) gld->AddChild(tops[i / kPerParent], fresh[i / 2]);
  double t2 = CpuNow();
  db->Save(lv);
  double t3 = CpuNow();
  steps.deleted = t1 - t0;
  steps.added = t2 - t1;
  steps.saved = t3 - t2;
  lv->Delete();
  db.reset();
  // Read anew: every kept and added group, none of the deleted.
  auto back = ZRDatabase::Open(ZRString(file.path.string()));
  auto* reread = dynamic_cast<ZRLV*>(back->LoadObject(lvId));
  ZRPtrArray<ZRGLD*> glds;
  if (reread) reread->GetGLDSYSArray(glds);
  ZRGLD* gldBack = glds.GetSize() == 1 ? glds.GetAt(0) : nullptr;
  int groups = 0;
  if (gldBack)
    for (ZRHierBOItem* node : gldBack->GetTree()->PreOrder())
      if (dynamic_cast<ZRGLDGroupItem*>(node)) ++groups;
  const int expected = count + static_cast<int>(tops.size());
  if (!gldBack || groups != expected || gldBack->FindItem("S0") || !gldBack->FindItem("S1") || !gldBack->FindItem("N0"))
    steps.deleted = -1;
  return steps;
}

Steps LvRun(int count) {
  TempFile file;
  Steps steps;
  auto db = ZRDatabase::Open(ZRString(file.path.string()), ZRDatabase::ZRDB_CREATE);
  ZRLV* lv = NewLv(*db);
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = ZRLVItem::FromNode(tree->GetRoot());
  std::vector<ZRLVGroup*> groups;
  std::vector<ZRLVPosition*> positions;
  for (int i = 0; i < count; ++i) {
    if (i % kPerParent == 0) {
      groups.push_back(new ZRLVGroup);
      groups.back()->SetOrdnungsZahl(std::to_string(i / kPerParent + 1));
      tree->AddChild(root, groups.back());
    }
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(std::to_string(i / kPerParent + 1) + "." + std::to_string(i % kPerParent + 1));
    pos->SetKurzText("Position " + std::to_string(i));
    tree->AddChild(groups.back(), pos);
    positions.push_back(pos);
  }
  db->Save(lv);
  steps.bytesPerItem = static_cast<std::size_t>(fs::file_size(file.path)) / static_cast<std::size_t>(count);
  const ZRPObjId lvId = lv->GetObjId();
  // The new positions are made beforehand: the step times their adding.
  std::vector<ZRLVPosition*> fresh;
  for (std::size_t i = 0; i < positions.size(); i += 2) {
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(std::to_string(i / kPerParent + 1) + "." + std::to_string(i % kPerParent + 1) + "N");
    pos->SetKurzText("Neu " + std::to_string(i));
    fresh.push_back(pos);
  }
  // Deleted as a program deletes many positions at once: through the item
  // tree without notice, so that no calculation runs per position.
  double t0 = CpuNow();
  for (std::size_t i = 0; i < positions.size(); i += 2) tree->DeleteItemWithChildren(positions[i], false);
  double t1 = CpuNow();
  for (std::size_t i = 0; i < positions.size(); i += 2) {
    tree->AddChild(groups[i / kPerParent], fresh[i / 2]);
    lv->GetLeistItemAggr().Add(fresh[i / 2]);
  }
  double t2 = CpuNow();
  db->Save(lv);
  double t3 = CpuNow();
  steps.deleted = t1 - t0;
  steps.added = t2 - t1;
  steps.saved = t3 - t2;
  lv->Delete();
  db.reset();
  auto back = ZRDatabase::Open(ZRString(file.path.string()));
  auto* reread = dynamic_cast<ZRLV*>(back->LoadObject(lvId));
  int kept = 0, added = 0, other = 0;
  if (reread) {
    std::vector<ZRNode*> work{reread->GetLVItemTree()->GetRoot()};
    while (!work.empty()) {
      ZRNode* node = work.back();
      work.pop_back();
      for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(node->GetChildAt(i));
      auto* pos = dynamic_cast<ZRLVPosition*>(node);
      if (!pos) continue;
      const std::string text(pos->GetKurzText());
      if (text.rfind("Neu ", 0) == 0) {
        ++added;
      } else if (std::stoi(text.substr(9)) % 2 == 1) {
        ++kept;
      } else {
        ++other;
      }
    }
  }
  if (!reread || kept != count / 2 || added != count / 2 || other != 0) steps.deleted = -1;
  return steps;
}

// ---- the baseline -------------------------------------------------------------------------------

// The same three steps as a careful program would make them: items in a hash
// map by key and in their parent's child list, their rows in an SQLite table
// with the columns of the layer's item rows that a tree needs (id, class,
// parent, child number, owner, key, text), deleted and inserted by id in one
// transaction.
struct Item {
  std::string key;
  Item* parent = nullptr;
  std::vector<Item*> children;
  long long id = 0;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

Steps BaselineRun(int count, std::size_t bytesPerItem) {
  TempFile file;
  Steps steps;
  sqlite3* db = nullptr;
  if (sqlite3_open(file.path.string().c_str(), &db) != SQLITE_OK) return {-1, 0, 0, 0};
  // The rest of a row of the layer's size (its other columns) in one blob,
  // so that the file holds as many bytes per item as the layer's.
  const std::string rest(bytesPerItem > 80 ? bytesPerItem - 80 : 0, 'x');
  Exec(db, "CREATE TABLE ITEMS (OBJID BLOB PRIMARY KEY, CLASSNO INTEGER, PARENTREF BLOB, CHILDNUM INTEGER, "
           "BOREF BLOB, OZ TEXT, KURZTEXT TEXT, ZR_ROWVERSION INTEGER, REST BLOB)");
  Exec(db, "CREATE INDEX ITEMS_BOREF ON ITEMS (BOREF)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO ITEMS VALUES (?1, 1, ?2, ?3, ?4, ?5, ?6, 0, ?7)", -1, &insert, nullptr);
  sqlite3_prepare_v2(db, "DELETE FROM ITEMS WHERE OBJID = ?1", -1, &remove, nullptr);
  long long nextId = 1;
  auto idBlob = [](long long id) {
    std::string b(10, '\0');
    for (int k = 0; k < 8; ++k) b[9 - k] = static_cast<char>((id >> (8 * k)) & 0xff);
    return b;
  };
  const std::string owner = idBlob(0x7fffffff);
  auto write = [&](const Item& item, int childNum) {
    const std::string id = idBlob(item.id), parent = idBlob(item.parent ? item.parent->id : 0);
    sqlite3_bind_blob(insert, 1, id.data(), 10, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, parent.data(), 10, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, childNum);
    sqlite3_bind_blob(insert, 4, owner.data(), 10, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, item.key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, item.key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 7, rest.data(), static_cast<int>(rest.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
    return ok;
  };
  std::vector<std::unique_ptr<Item>> owned;
  std::unordered_map<std::string, Item*> byKey;
  std::vector<Item*> tops, items;
  Item root;
  root.id = nextId++;
  auto create = [&](const std::string& key) {
    owned.push_back(std::make_unique<Item>());
    Item* item = owned.back().get();
    item->key = key;
    item->id = nextId++;
    return item;
  };
  auto place = [&](Item* parent, Item* item) {
    item->parent = parent;
    parent->children.push_back(item);
    byKey.emplace(item->key, item);
    return item;
  };
  auto make = [&](Item* parent, const std::string& key) { return place(parent, create(key)); };
  Exec(db, "BEGIN");
  for (int i = 0; i < count; ++i) {
    if (i % kPerParent == 0) {
      tops.push_back(make(&root, "T" + std::to_string(i / kPerParent)));
      write(*tops.back(), static_cast<int>(tops.size()) - 1);
    }
    items.push_back(make(tops.back(), "S" + std::to_string(i)));
    write(*items.back(), i % kPerParent);
  }
  Exec(db, "COMMIT");
  std::vector<long long> gone;
  std::vector<Item*> fresh;
  for (std::size_t i = 0; i < items.size(); i += 2) fresh.push_back(create("N" + std::to_string(i)));
  double t0 = CpuNow();
  for (std::size_t i = 0; i < items.size(); i += 2) {
    Item* item = items[i];
    auto& siblings = item->parent->children;
    for (std::size_t k = 0; k < siblings.size(); ++k)
      if (siblings[k] == item) {
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    byKey.erase(item->key);
    gone.push_back(item->id);
  }
  double t1 = CpuNow();
  for (std::size_t i = 0; i < items.size(); i += 2) place(tops[i / kPerParent], fresh[i / 2]);
  double t2 = CpuNow();
  bool ok = Exec(db, "BEGIN");
  for (long long id : gone) {
    const std::string b = idBlob(id);
    sqlite3_bind_blob(remove, 1, b.data(), 10, SQLITE_TRANSIENT);
    ok = sqlite3_step(remove) == SQLITE_DONE && ok;
    sqlite3_reset(remove);
  }
  for (Item* item : fresh) ok = write(*item, static_cast<int>(item->parent->children.size()) - 1) && ok;
  ok = Exec(db, "COMMIT") && ok;
  double t3 = CpuNow();
  steps.deleted = t1 - t0;
  steps.added = t2 - t1;
  steps.saved = t3 - t2;
  sqlite3_finalize(insert);
  sqlite3_finalize(remove);
  sqlite3_stmt* countRows = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ITEMS", -1, &countRows, nullptr);
  const long long rows = sqlite3_step(countRows) == SQLITE_ROW ? sqlite3_column_int64(countRows, 0) : -1;
  sqlite3_finalize(countRows);
  sqlite3_close(db);
  if (!ok || rows != static_cast<long long>(count + tops.size()) || byKey.size() != static_cast<std::size_t>(count) + tops.size())
    steps.deleted = -1;
  return steps;
}

// Runs the library's steps and the baseline's at both sizes and reports
// the quickest run of each step per item, and the growths.
template <class Run>
void DeletionGrowth(benchmark::State& state, Run run) {
  Steps best[2], base[2];
  bool first[2] = {true, true};
  auto keep = [](Steps& into, const Steps& s, bool firstRun) {
    if (firstRun || s.deleted < into.deleted) into.deleted = s.deleted;
    if (firstRun || s.added < into.added) into.added = s.added;
    if (firstRun || s.saved < into.saved) into.saved = s.saved;
  };
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k)
      for (int round = 0; round < kRounds[k]; ++round) {
        const Steps s = run(kSizes[k]);
        const Steps b = BaselineRun(kSizes[k], s.bytesPerItem);
        if (s.deleted < 0 || b.deleted < 0) {
          state.SkipWithError("the file read anew holds other items than were kept and added");
          return;
        }
        keep(best[k], s, first[k]);
        keep(base[k], b, first[k]);
        first[k] = false;
      }
  }
  // Per item: half of the items are deleted and as many added.
  auto perItem = [](double seconds, int k) { return seconds / (kSizes[k] / 2) * 1e6; };
  auto growth = [&](double small, double large) {
    return small > 0 ? perItem(large, 1) / perItem(small, 0) : 0;
  };
  state.counters["delete_us_2k"] = perItem(best[0].deleted, 0);
  state.counters["delete_us_32k"] = perItem(best[1].deleted, 1);
  state.counters["delete_growth"] = growth(best[0].deleted, best[1].deleted);
  state.counters["add_us_2k"] = perItem(best[0].added, 0);
  state.counters["add_us_32k"] = perItem(best[1].added, 1);
  state.counters["add_growth"] = growth(best[0].added, best[1].added);
  state.counters["save_us_2k"] = perItem(best[0].saved, 0);
  state.counters["save_us_32k"] = perItem(best[1].saved, 1);
  state.counters["save_growth"] = growth(best[0].saved, best[1].saved);
  state.counters["baseline_delete_growth"] = growth(base[0].deleted, base[1].deleted);
  state.counters["baseline_add_growth"] = growth(base[0].added, base[1].added);
  state.counters["baseline_save_us_2k"] = perItem(base[0].saved, 0);
  state.counters["baseline_save_us_32k"] = perItem(base[1].saved, 1);
  state.counters["baseline_save_growth"] = growth(base[0].saved, base[1].saved);
}

void BM_GldDeleteGroupsGrowth(benchmark::State& state) { DeletionGrowth(state, GldRun); }
void BM_LvDeletePositionsGrowth(benchmark::State& state) { DeletionGrowth(state, LvRun); }

}  // namespace

BENCHMARK(BM_GldDeleteGroupsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LvDeletePositionsGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
