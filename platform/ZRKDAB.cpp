// The change journal between linked LVs: rows of ZR_KDAB, values always bound.

#include "platform/ZRKDAB.h"

#include <sqlite3.h>

#include <map>

#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"

namespace {

// Write runs this before each insert; once the table exists it changes nothing. AUTOINCREMENT
// never hands out a number twice, which the ordering in Read and the upper bound in Settle rely
// on. STATE defaults to 0, so an inserted row starts open.
void KdabEnsureTable(ZRDatabase& db) {
  ZRSqlStmt stmt(&db);
  stmt.SetSqlStmtText(
      "CREATE TABLE IF NOT EXISTS ZR_KDAB (ENTRYNO INTEGER PRIMARY KEY AUTOINCREMENT, LINKEDID BLOB NOT NULL, "
      "ITEMID BLOB, ITEMCLASS INTEGER, PARENTID BLOB, PARENTCLASS INTEGER, VALUE REAL, FLAGS TEXT, "
      "KIND INTEGER NOT NULL, STATE INTEGER NOT NULL DEFAULT 0)");
  stmt.Execute();
}

// Read, Settle and GetStates ask this first, since their statements would fail on a database
// without the table, and creating it there would turn a read into a write.
bool KdabHasTable(ZRDatabase& db) {
  ZRSqlStmt stmt(&db);
  stmt.SetSqlStmtText("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'ZR_KDAB'");
  stmt.Execute();
  return stmt.FetchNext() != 0;
}

ZRPersistent* KdabFind(const ZRPObjId& id) {
  return korvel::pid::IsNull(id) ? nullptr : theDatabaseManager.FindObject(id);
}

}  // namespace

ZRPersistent* ZRKDABReadEntry::GetSourceObject() const { return KdabFind(m_entry.itemId); }

ZRPersistent* ZRKDABReadEntry::GetSecondObject() const { return KdabFind(m_entry.parentId); }

// The count only rises: neither Close nor the destructor lowers it.
ZRKDAB::ZRKDAB(ZRBO* owner, ZRDatabase* db) : m_owner(owner), m_db(db) { ++OpenCount(); }

// The plain SQLite calls report failure by return code; an exception thrown here during unwinding
// would end the process. After Close the list is empty and nothing happens.
ZRKDAB::~ZRKDAB() {
  // Only on a path that left without Close (an exception is on its way):
  // what was written so far is kept, as single statements would have kept it.
  for (ZRDatabase* db : m_held)
    if (sqlite3_exec(db->GetHandle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(db->GetHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void ZRKDAB::Close() {
  m_batch = false;
  std::vector<ZRDatabase*> held;
  // Emptied before the first commit, so that the destructor does not commit or roll back these
  // databases again when a commit throws.
  held.swap(m_held);
  for (std::size_t i = 0; i < held.size(); ++i) {
    try {
      held[i]->Exec("COMMIT", "KDAB");
    } catch (...) {
      // Starts at i, because a failed COMMIT can leave its transaction open. With three databases
      // and a failure at the second, the first stays committed and the other two are rolled back.
      for (std::size_t j = i; j < held.size(); ++j)
        sqlite3_exec(held[j]->GetHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

ZRDatabase* ZRKDAB::OwnDatabase() const {
  if (m_db) return m_db;
  return m_owner ? m_owner->GetDatabase() : nullptr;
}

// True means the insert ran; within a batch the row becomes durable only with the later commit.
bool ZRKDAB::Write(const ZRKDABEntry& entry) {
  ZRDatabase* db = theDatabaseManager.FindProjectDatabase(korvel::pid::ProjectNo(entry.linkedId));
  if (!db || db->IsReadOnly()) db = OwnDatabase();
  if (!db || db->IsReadOnly()) return false;
  // A connection without a running transaction takes the journal's own.
  if (m_batch && sqlite3_get_autocommit(db->GetHandle())) {
    // Autocommit is off once this has run, so a second entry for the same database neither begins
    // again nor adds it to the list twice. A transaction that was already running is joined and
    // left for its owner to commit.
    db->Exec("BEGIN IMMEDIATE", "KDAB");
    m_held.push_back(db);
  }
  KdabEnsureTable(*db);
  ZRSqlStmt stmt(db);
  stmt.SetSqlStmtText(
      "INSERT INTO ZR_KDAB (LINKEDID, ITEMID, ITEMCLASS, PARENTID, PARENTCLASS, VALUE, FLAGS, KIND) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  stmt.BindParam(1, entry.linkedId);
  stmt.BindParam(2, entry.itemId);
  stmt.BindParam(3, static_cast<int>(entry.itemClass));
  stmt.BindParam(4, entry.parentId);
  stmt.BindParam(5, static_cast<int>(entry.parentClass));
  stmt.BindParam(6, entry.value);
  // Empty flags are stored as NULL, which Read turns back into the empty default.
  if (entry.flags.IsEmpty())
    stmt.BindNull(7);
  else
    stmt.BindParam(7, entry.flags);
  stmt.BindParam(8, static_cast<long long>(entry.kind));
  stmt.Execute();
  return true;
}

std::vector<std::unique_ptr<ZRKDABReadEntry>> ZRKDAB::Read() {
  std::vector<std::unique_ptr<ZRKDABReadEntry>> out;
  ZRDatabase* db = OwnDatabase();
  if (!db || !KdabHasTable(*db)) return out;
  ZRSqlStmt stmt(db);
  stmt.SetSqlStmtText(
      "SELECT ENTRYNO, LINKEDID, ITEMID, ITEMCLASS, PARENTID, PARENTCLASS, VALUE, FLAGS, KIND FROM ZR_KDAB "
      "WHERE STATE = 0 ORDER BY ENTRYNO");
  stmt.Execute();
  // The latest entry of each addressee, kept at the place of its first.
  std::map<std::string, std::size_t> at;
  while (stmt.FetchNext()) {
    ZRKDABEntry e;
    // Columns count from 0, unlike bound parameters, which count from 1.
    e.linkedId = stmt.GetObjId(1);
    e.itemId = stmt.IsNull(2) ? ZRPObjId{} : stmt.GetObjId(2);
    e.itemClass = static_cast<unsigned short>(stmt.GetInt64(3));
    e.parentId = stmt.IsNull(4) ? ZRPObjId{} : stmt.GetObjId(4);
    e.parentClass = static_cast<unsigned short>(stmt.GetInt64(5));
    if (!stmt.IsNull(6)) e.value = ZRNumber(stmt.GetDouble(6));
    if (!stmt.IsNull(7)) e.flags = stmt.GetText(7);
    e.kind = static_cast<long>(stmt.GetInt64(8));
    auto entry = std::make_unique<ZRKDABReadEntry>(static_cast<long>(stmt.GetInt64(0)), e);
    const std::string key = korvel::pid::Hex(e.linkedId);
    auto it = at.find(key);
    if (it == at.end()) {
      at.emplace(key, out.size());
      out.push_back(std::move(entry));
    } else {
      // Rows 1 for A, 2 for B and 3 for A give the result 3, 2: A keeps its first place but
      // carries its latest entry.
      out[it->second] = std::move(entry);
    }
  }
  return out;
}

void ZRKDAB::Settle(const ZRKDABReadEntry& entry, int state) {
  ZRDatabase* db = OwnDatabase();
  if (!db || db->IsReadOnly() || !KdabHasTable(*db)) return;
  ZRSqlStmt stmt(db);
  // The bound on ENTRYNO spares entries written after the read: settling 3 for A closes 1 and 3,
  // while a later 5 stays open. The test for STATE = 0 keeps earlier decisions.
  stmt.SetSqlStmtText("UPDATE ZR_KDAB SET STATE = ?1 WHERE LINKEDID = ?2 AND STATE = 0 AND ENTRYNO <= ?3");
  stmt.BindParam(1, state);
  stmt.BindParam(2, entry.GetEntry().linkedId);
  stmt.BindParam(3, static_cast<long long>(entry.GetNumber()));
  stmt.Execute();
}

std::vector<int> ZRKDAB::GetStates(const ZRPObjId& linkedId) {
  std::vector<int> states;
  ZRDatabase* db = theDatabaseManager.FindProjectDatabase(korvel::pid::ProjectNo(linkedId));
  if (!db) db = OwnDatabase();
  if (!db || !KdabHasTable(*db)) return states;
  ZRSqlStmt stmt(db);
  stmt.SetSqlStmtText("SELECT STATE FROM ZR_KDAB WHERE LINKEDID = ?1 ORDER BY ENTRYNO");
  stmt.BindParam(1, linkedId);
  stmt.Execute();
  while (stmt.FetchNext()) states.push_back(static_cast<int>(stmt.GetInt64(0)));
  return states;
}
