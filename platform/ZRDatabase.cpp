#include "platform/ZRDatabase.h"

#include <filesystem>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>

#include "platform/ZRBO.h"
#include "platform/ZRBlockList.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRSchema.h"
#include "platform/ZRSchemaVetting.h"
#include "support/ZRPrefetch.h"

using korvel::platform::ClassSchema;
using korvel::platform::GetClassSchema;

namespace {

// The object as its user knows it in a message: a business object by its
// name, with its class and id.
std::string LockedObjectText(const ZRPersistent* obj) {
  std::string text = std::string(obj->GetClassName()) + " " + korvel::pid::Hex(obj->GetObjId());
  if (auto* bo = dynamic_cast<const ZRBO*>(obj)) {
    const ZRString name = bo->GetName();
    if (!name.empty()) return "'" + std::string(name.c_str()) + "' (" + text + ")";
  }
  return text;
}

// Who holds a lock, as its session row tells: the process, its host and
// since when. A row that cannot be read leaves the session's number alone.
std::string LockHolderText(sqlite3* db, long long session) {
  std::string text = "session " + std::to_string(session);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT PID, HOST, strftime('%Y-%m-%d %H:%M:%S', STARTED) FROM ZR_SESSIONS "
                         "WHERE SESSION = ?1",
                         -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return text;
  }
  sqlite3_bind_int64(s, 1, session);
  if (sqlite3_step(s) == SQLITE_ROW) {
    const auto* host = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    const auto* since = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    std::string who = "process " + std::to_string(sqlite3_column_int64(s, 0));
    if (host && *host) who += std::string(" on ") + host;
    if (since && *since) who += std::string(" since ") + since + " UTC";
    text = who + " (" + text + ")";
  }
  sqlite3_finalize(s);
  return text;
}

constexpr int kApplicationId = 0x4B52564C;  // "KRVL"
// The format record: "2" since object-id indexes hold only their non-NULL rows
// and carry the object id. A file of format "1" (indexes over the whole
// column) opens as it is and is brought to "2" by its first save.
constexpr const char* kFormatDatabase = "2";
constexpr const char* kFormerFormat = "1";
// Virtual-machine steps between two looks at the running statement, and the
// steps one statement may take (some seconds of work; the project's own
// statements stay far below).
constexpr int kProgressInterval = 1000;
// The change stamp of a row: raised by every update of the row, checked by
// the update and the delete against the stamp the object read.
constexpr const char* kVersionColumn = "ZRVERSION";
constexpr long long kDefaultStepLimit = 2000000000LL;

// Runs a function when the scope ends (unless dismissed).
class ScopeGuard {
 public:
  explicit ScopeGuard(std::function<void()> f) : m_f(std::move(f)) {}
  ~ScopeGuard() {
    if (m_f) m_f();
  }
  void Dismiss() { m_f = nullptr; }

 private:
  std::function<void()> m_f;
};

std::string HostName() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
  return buf;
}

using korvel::platform::StoreBindings;

// Forgets what a statement's parameters hold: all are NULL after this.
void ClearBindings(sqlite3_stmt* s, StoreBindings* between) {
  sqlite3_clear_bindings(s);
  if (between) {
    std::fill(between->held.begin(), between->held.end(), 0);
    std::fill(between->slotted.begin(), between->slotted.end(), 0);
  }
}

// Resets the statements of a row when the scope ends. A statement without
// bindings kept between rows has them cleared: values bound without a copy
// never outlive what they point into. One with them keeps them (they point
// into its own buffers) unless the row failed (the scope ended before the
// row told it was written), when nothing is known about them any more.
struct UnbindOnExit {
  ZRDataExchange::TableStore* targets;
  std::size_t count;
  bool written = false;
  ~UnbindOnExit() {
    const bool failed = !written;
    for (std::size_t t = 0; t < count; ++t)
      if (sqlite3_stmt* s = targets[t].stmt) {
        sqlite3_reset(s);
        if (failed || !targets[t].bindings) ClearBindings(s, targets[t].bindings);
      }
  }
};

inline void NoteGiven(StoreBindings& b, int param) {
  const std::uint64_t mask = std::uint64_t{1} << (static_cast<unsigned>(param) & 63);
  b.given[static_cast<std::size_t>(param) >> 6] |= mask;
  b.held[static_cast<std::size_t>(param) >> 6] |= mask;
  b.slotted[static_cast<std::size_t>(param) >> 6] &= ~mask;
}

// Before the row runs: what an earlier row bound and this one left out
// becomes NULL, as if the row had begun with every parameter NULL.
void SettleBindings(const ZRDataExchange::TableStore& target) {
  StoreBindings* b = target.bindings;
  if (!b) return;
  for (std::size_t w = 0; w < b->held.size(); ++w) {
    std::uint64_t stale = b->held[w] & ~b->given[w];
    if (!stale) continue;
    b->held[w] &= ~stale;
    b->slotted[w] &= ~stale;
    for (; stale; stale &= stale - 1)
      sqlite3_bind_null(target.stmt, static_cast<int>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(stale))));
  }
}

// Never destroyed: a program may hold a database in a static of its own
// made before the first database (and so destroyed after this list would
// be); its objects still ask for their database as they go.
std::vector<ZRDatabase*>& Databases() {
  static auto* v = new std::vector<ZRDatabase*>;
  return *v;
}

}  // namespace

ZRDatabaseManager theDatabaseManager;
ZRDatabaseGlobals theDatabaseGlobals;

ZRDatabase* ZRDatabaseManager::SafeGetDatabase(int idx) const {
  auto& v = Databases();
  if (idx < 0 || idx >= static_cast<int>(v.size())) return nullptr;
  return v[idx];
}

ZRDatabase* ZRDatabaseManager::GetDatabase(int idx) const {
  ZRDatabase* db = SafeGetDatabase(idx);
  if (!db) throw ZRDbException("GetDatabase", "no open database has the index " + std::to_string(idx));
  return db;
}

int ZRDatabaseManager::Register(ZRDatabase* db) {
  auto& v = Databases();
  v.push_back(db);
  return static_cast<int>(v.size() - 1);
}

void ZRDatabaseManager::Unregister(int idx) {
  auto& v = Databases();
  if (idx >= 0 && idx < static_cast<int>(v.size())) v[idx] = nullptr;
}

ZRDatabase* ZRDatabaseManager::FindProjectDatabase(unsigned projectNo) const {
  if (projectNo == 0) return nullptr;
  for (ZRDatabase* db : Databases())
    if (db && db->GetProjectNo() == projectNo) return db;
  return nullptr;
}

bool ZRDatabaseManager::IsLive(const ZRPersistent* object, const ZRPObjId& id, const ZRDatabase* first) const {
  if (!object || !korvel::pid::IsValid(id)) return false;
  if (first && first->LookUp(id) == object) return true;
  for (ZRDatabase* db : Databases())
    if (db && db != first && db->LookUp(id) == object) return true;
  return false;
}

std::vector<unsigned> ZRDatabaseManager::GetOpenProjectNumbers() const {
  std::vector<unsigned> numbers;
  for (ZRDatabase* db : Databases())
    if (db && db->GetProjectNo() != 0) numbers.push_back(db->GetProjectNo());
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

ZRPersistent* ZRDatabaseManager::FindObject(const ZRPObjId& id, const ZRRuntimeClass* expected) const {
  if (!korvel::pid::IsValid(id)) return nullptr;
  ZRDatabase* db = FindProjectDatabase(korvel::pid::ProjectNo(id));
  if (!db) return nullptr;
  ZRPersistent* object = nullptr;
  try {
    object = db->LoadObject(id, expected);
  } catch (const ZRException&) {
    return nullptr;
  }
  return object && !object->IsDeleted() ? object : nullptr;
}

// --- ZRSqlStmt ------------------------------------------------------------------------

ZRSqlStmt::ZRSqlStmt(ZRDatabase* db) : m_db(db) {}

ZRSqlStmt::~ZRSqlStmt() { sqlite3_finalize(m_stmt); }

void ZRSqlStmt::Check(int rc, const char* method) const {
  if (rc != SQLITE_OK) m_db->ThrowError(method, rc);
}

void ZRSqlStmt::SetSqlStmtText(const ZRString& text, int) {
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  m_text = text;
  m_rowPending = m_done = false;
}

void ZRSqlStmt::Prepare() {
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(m_db->GetHandle(), m_text.c_str(), static_cast<int>(m_text.size()), &m_stmt, &tail);
  Check(rc, "Prepare");
  // One statement per text: a second one could only be text spliced in.
  while (tail && *tail && (*tail == ' ' || *tail == '\n' || *tail == '\t' || *tail == ';' || *tail == '\r')) ++tail;
  if (tail && *tail) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    throw ZRDbException("Prepare", "only one SQL statement per text");
  }
  if (!m_stmt) throw ZRDbException("Prepare", "empty SQL statement");
}

// Binding again after a run starts the statement over (keeping the other values).
#define ZR_NEED_STMT(method)          \
  if (!m_stmt) {                      \
    Prepare();                        \
  } else if (m_rowPending || m_done) { \
    sqlite3_reset(m_stmt);            \
    m_rowPending = m_done = false;    \
  }

void ZRSqlStmt::BindParam(int index, long long value) {
  ZR_NEED_STMT("BindParam");
  Check(sqlite3_bind_int64(m_stmt, index, value), "BindParam");
}

void ZRSqlStmt::BindParam(int index, double value) {
  ZR_NEED_STMT("BindParam");
  if (std::isnan(value)) Check(sqlite3_bind_null(m_stmt, index), "BindParam");
  else Check(sqlite3_bind_double(m_stmt, index, value), "BindParam");
}

void ZRSqlStmt::BindParam(int index, const ZRNumber& value) {
  if (value.IsEmpty()) BindNull(index);
  else BindParam(index, value.GetRawValue());
}

void ZRSqlStmt::BindParam(int index, const ZRString& value) {
  ZR_NEED_STMT("BindParam");
  Check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
        "BindParam");
}

void ZRSqlStmt::BindParam(int index, const ZRPObjId& value) {
  ZR_NEED_STMT("BindParam");
  if (korvel::pid::IsNull(value)) Check(sqlite3_bind_null(m_stmt, index), "BindParam");
  else Check(sqlite3_bind_blob(m_stmt, index, &value, 10, SQLITE_TRANSIENT), "BindParam");
}

void ZRSqlStmt::BindNull(int index) {
  ZR_NEED_STMT("BindNull");
  Check(sqlite3_bind_null(m_stmt, index), "BindNull");
}

void ZRSqlStmt::Bind(int column, long* target) { m_outputs.emplace_back(column, target); }

void ZRSqlStmt::Execute() {
  ZR_NEED_STMT("Execute");
  sqlite3_reset(m_stmt);
  m_rowPending = m_done = false;
  int rc = m_db->Step(m_stmt);
  if (rc == SQLITE_ROW) m_rowPending = true;
  else if (rc == SQLITE_DONE) m_done = true;
  else {
    sqlite3_reset(m_stmt);
    m_db->ThrowError("Execute", rc);
  }
}

int ZRSqlStmt::FetchNext() {
  if (!m_stmt || m_done) return 0;
  if (!m_rowPending) {
    int rc = m_db->Step(m_stmt);
    if (rc == SQLITE_DONE) { m_done = true; return 0; }
    if (rc != SQLITE_ROW) {
      sqlite3_reset(m_stmt);
      m_db->ThrowError("FetchNext", rc);
    }
  }
  m_rowPending = false;
  for (auto& [col, target] : m_outputs)
    if (target) *target = static_cast<long>(sqlite3_column_int64(m_stmt, col - 1));
  return 1;
}

bool ZRSqlStmt::IsNull(int col) const { return !m_stmt || sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
long long ZRSqlStmt::GetInt64(int col) const { return m_stmt ? sqlite3_column_int64(m_stmt, col) : 0; }
double ZRSqlStmt::GetDouble(int col) const { return m_stmt ? sqlite3_column_double(m_stmt, col) : 0.0; }
ZRString ZRSqlStmt::GetText(int col) const {
  if (!m_stmt) return ZRString();
  const unsigned char* t = sqlite3_column_text(m_stmt, col);
  return t ? ZRString(reinterpret_cast<const char*>(t), sqlite3_column_bytes(m_stmt, col)) : ZRString();
}
ZRPObjId ZRSqlStmt::GetObjId(int col) const {
  if (!m_stmt || sqlite3_column_type(m_stmt, col) != SQLITE_BLOB || sqlite3_column_bytes(m_stmt, col) != 10)
    return korvel::pid::Null();
  return korvel::pid::FromBytes(sqlite3_column_blob(m_stmt, col));
}
int ZRSqlStmt::GetChanges() const { return sqlite3_changes(m_db->GetHandle()); }

// --- ZRDatabase: opening ----------------------------------------------------------------

struct ZRDatabase::SaveContext {
  ZRPersistent* top = nullptr;  // prepared before the transaction began
  bool foreignLocks = false;
  // One entry per object the save reaches: kept in blocks (see ZRBlockList.h).
  korvel::platform::BlockList<ZRPersistent*> written;
  korvel::platform::BlockList<ZRPersistent*> updated;  // rows whose stamp the save raised
  korvel::platform::BlockList<ZRPersistent*> deleted;
  korvel::platform::BlockList<ZRBO*> linked;  // business objects whose links the save wrote
  std::set<std::string> ensured;
  // The schemas whose tables this save found ready (few classes per save,
  // asked once per row): the rows after the first of a class are told by the
  // schema's address.
  std::vector<const korvel::platform::ClassSchema*> ensuredSchemas;
  bool IsEnsured(const korvel::platform::ClassSchema* schema) const {
    return std::find(ensuredSchemas.begin(), ensuredSchemas.end(), schema) != ensuredSchemas.end();
  }
  bool ddl = false;
  // The class schema of the object the next StoreObject writes, when its
  // caller has it at hand (a set's walk asks for it of every member).
  const korvel::platform::ClassSchema* schemaOfNext = nullptr;
  korvel::platform::BlockList<ZRDbAssocBaseDesc*> sets;  // sets whose members were written
  korvel::platform::BlockList<ZRPersistent*> visited;    // marked with ZRP_VISITED until the save ends
  bool Visit(ZRPersistent* p) {
    if (p->GetState() & ZRPersistent::ZRP_VISITED) return false;
    p->SetStateBits(ZRPersistent::ZRP_VISITED, true);
    visited.push_back(p);
    return true;
  }
  void ClearVisits() {
    for (ZRPersistent* p : visited) p->SetStateBits(ZRPersistent::ZRP_VISITED, false);
    visited.clear();
  }
  ~SaveContext() { ClearVisits(); }
};

void ZRDatabase::ThrowError(const char* method, int rc) const {
  if (m_stoppedByLimit && (rc & 0xff) == SQLITE_INTERRUPT)
    throw ZRDbException(method, "a statement on '" + m_path + "' ran past the limit of " +
                                    ZRString(std::to_string(m_stepLimit)) + " steps and was stopped",
                        rc);
  ZRString msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
  throw ZRDbException(method, msg, rc);
}

void ZRDatabase::SetStatementStepLimit(long long steps) { m_stepLimit = steps > 0 ? steps : kDefaultStepLimit; }

int ZRDatabase::OnTrace(unsigned, void* self, void*, void*) {
  // A statement starts running: its own count of steps begins.
  auto* db = static_cast<ZRDatabase*>(self);
  db->m_stepsRun = 0;
  db->m_stoppedByLimit = false;
  return 0;
}

int ZRDatabase::OnProgress(void* self) {
  auto* db = static_cast<ZRDatabase*>(self);
  if (++db->m_stepsRun * kProgressInterval < db->m_stepLimit) return 0;
  db->m_stoppedByLimit = true;
  return 1;
}

int ZRDatabase::Step(sqlite3_stmt* stmt) {
  ++m_statementCount;
  if (m_failAt > 0 && m_statementCount == m_failAt) {
    m_failAt = 0;
    sqlite3_reset(stmt);
    return SQLITE_IOERR;  // the test hook's refusal
  }
  return sqlite3_step(stmt);
}

void ZRDatabase::Exec(const char* sql, const char* method) {
  char* err = nullptr;
  int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    sqlite3_free(err);
    ThrowError(method, rc);
  }
}

// --- one state per load -------------------------------------------------------------

void ZRDatabase::BeginRead() {
  // Inside a save (or the journal's batch) the reads already share its
  // transaction.
  if (m_readTxn || !m_db || !sqlite3_get_autocommit(m_db)) return;
  const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ThrowError("Load", rc);
  m_readTxn = true;
}

void ZRDatabase::EndRead() {
  if (!m_readTxn) return;
  m_readTxn = false;
  // A read transaction writes nothing; a write some caller ran through a
  // statement meanwhile is kept, as it would have been without the scope.
  const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    ThrowError("Load", rc);
  }
}

ZRDatabase::ReadScope::ReadScope(ZRDatabase* db) : m_db(db), m_uncaught(std::uncaught_exceptions()) {
  if (!m_db) return;
  if (m_db->m_readDepth == 0) m_db->BeginRead();
  ++m_db->m_readDepth;
}

ZRDatabase::ReadScope::~ReadScope() noexcept(false) {
  if (!m_db || --m_db->m_readDepth > 0) return;
  if (std::uncaught_exceptions() > m_uncaught) {
    // Another fault is on its way out: it is the one the caller hears.
    try {
      m_db->EndRead();
    } catch (const ZRException&) {
    }
    return;
  }
  m_db->EndRead();
}

// A write of the connection inside a read scope: the read transaction ends
// before it and a new one begins after it.
class ZRDatabase::WriteGap {
 public:
  explicit WriteGap(ZRDatabase* db) : m_db(db), m_uncaught(std::uncaught_exceptions()) {
    if (m_db->m_readTxn) {
      m_db->EndRead();
      m_resume = true;
    }
  }
  ~WriteGap() noexcept(false) {
    if (!m_resume || m_db->m_readDepth == 0) return;
    if (std::uncaught_exceptions() > m_uncaught) {
      try {
        m_db->BeginRead();
      } catch (const ZRException&) {
      }
      return;
    }
    m_db->BeginRead();
  }
  WriteGap(const WriteGap&) = delete;
  WriteGap& operator=(const WriteGap&) = delete;

 private:
  ZRDatabase* m_db;
  int m_uncaught;
  bool m_resume = false;
};

namespace {

// Why the process cannot write `path`, or empty when it can. A project is
// written with its journal beside it: the directory must take new files.
std::string WhyNotWritable(const std::string& path, bool exists) {
  if (exists && ::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return std::string("its directory: ") + std::strerror(errno);
  return std::string();
}

// The path as a file URI (every byte but unreserved ones and '/' escaped).
std::string FileUri(const std::string& path) {
  static const char* digits = "0123456789ABCDEF";
  std::string absolute = std::filesystem::absolute(path).string();
  std::string out = "file:";
  for (unsigned char c : absolute) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<ZRDatabase> ZRDatabase::Open(const ZRString& path, int mode) {
  if (path.empty()) throw ZRDbException("Open", "no project file was named");
  const bool readOnly = mode == ZRDB_READONLY;
  std::error_code ec;
  // A link that leads nowhere is refused: following it would make a file
  // wherever it points.
  auto linkStatus = std::filesystem::symlink_status(path.c_str(), ec);
  bool exists = std::filesystem::exists(path.c_str(), ec);
  if (!exists && std::filesystem::is_symlink(linkStatus))
    throw ZRDbException("Open", "project file '" + path + "' is a symbolic link to nothing");
  if (exists && std::filesystem::is_directory(path.c_str(), ec))
    throw ZRDbException("Open", "'" + path + "' is a directory, not a Korvel project file");
  if (exists && !std::filesystem::is_regular_file(path.c_str(), ec))
    throw ZRDbException("Open", "'" + path + "' is not a Korvel project file (not a regular file)");
  bool fresh = !exists || std::filesystem::file_size(path.c_str(), ec) == 0;
  if (!exists && mode != ZRDB_CREATE)
    throw ZRDbException("Open", "project file '" + path + "' does not exist");
  if (fresh && mode != ZRDB_CREATE)
    throw ZRDbException("Open", "'" + path + "' is not a Korvel project file (empty file)");
  if (!readOnly) {
    std::string why = WhyNotWritable(path, exists);
    if (!why.empty()) throw ZRDbException("Open", "cannot write project '" + path + "': " + why);
  }

  std::unique_ptr<ZRDatabase> db(new ZRDatabase);
  db->m_path = path;
  db->m_readOnly = readOnly;
  db->m_stepLimit = kDefaultStepLimit;
  // The library runs on one thread: each connection is used by one thread only.
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
              (fresh ? SQLITE_OPEN_CREATE : 0);
  // A read-only open of a file that no connection has open (no write-ahead
  // log beside it) reads it as immutable: no lock and no companion file is
  // made. With a log beside it, the log and its index are read as they are.
  std::error_code walError;
  const bool immutable = readOnly && !std::filesystem::exists(path + "-wal", walError);
  const std::string name = immutable ? FileUri(path) + "?immutable=1" : std::string(path);
  if (immutable) flags |= SQLITE_OPEN_URI;
  int rc = sqlite3_open_v2(name.c_str(), &db->m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    ZRString msg = db->m_db ? sqlite3_errmsg(db->m_db) : sqlite3_errstr(rc);
    sqlite3_close(db->m_db);
    db->m_db = nullptr;
    throw ZRDbException("Open", "cannot open project '" + path + "': " + msg, rc);
  }
  korvel::platform::HardenConnection(db->m_db);
  sqlite3_progress_handler(db->m_db, kProgressInterval, &ZRDatabase::OnProgress, db.get());
  sqlite3_trace_v2(db->m_db, SQLITE_TRACE_STMT, &ZRDatabase::OnTrace, db.get());
  sqlite3_extended_result_codes(db->m_db, 1);
  sqlite3_busy_timeout(db->m_db, 5000);
  if (!readOnly && sqlite3_db_readonly(db->m_db, "main") == 1) {
    sqlite3_close(db->m_db);
    db->m_db = nullptr;
    throw ZRDbException("Open", "cannot write project '" + path + "': the file can only be read");
  }
  if (fresh) {
    db->Exec("PRAGMA journal_mode=WAL", "Open");
    db->CreateFrameworkTables();
  } else {
    db->CheckProject();  // reads only; a foreign file is left as it is
    db->ReportOwnerlessRows();
    if (!readOnly) {
      db->Exec("PRAGMA journal_mode=WAL", "Open");
      db->CleanEndedSessions();
    }
  }
  if (!readOnly) db->Exec("PRAGMA synchronous=FULL", "Open");
  db->m_dbIdx = theDatabaseManager.Register(db.get());
  return db;
}

namespace {

std::vector<ZRDatabase::OwnerReference>& OwnerReferences() {
  static std::vector<ZRDatabase::OwnerReference> references;
  return references;
}

}  // namespace

void ZRDatabase::RegisterOwnerReference(const OwnerReference& reference) { OwnerReferences().push_back(reference); }

void ZRDatabase::ReportOwnerlessRows() {
  // Whether the file has the table now; not kept, since a table is made by
  // the first save that needs it (a later save of another connection).
  auto hasTable = [this](const char* table) {
    try {
      return korvel::platform::ReadVettedTable(m_db, table).exists;
    } catch (const ZRDbException&) {
      return false;
    }
  };
  for (const OwnerReference& ref : OwnerReferences()) {
    if (!hasTable(ref.table)) continue;
    const bool targetExists = hasTable(ref.target);
    const std::string column = ref.column;
    // The names are the registering classes' own literals. A cell that holds
    // no object id ties its row to nothing either.
    const std::string sql =
        "SELECT OBJID, " + column + " FROM " + ref.table + " WHERE " + column + " IS NOT NULL AND (typeof(" + column +
        ") <> 'blob' OR length(" + column + ") <> 10" +
        (targetExists ? " OR " + column + " NOT IN (SELECT OBJID FROM " + ref.target + " WHERE OBJID IS NOT NULL)"
                      : std::string(" OR 1")) +
        ")";
    sqlite3_stmt* s = nullptr;
    // A file whose rows cannot be read here is read as far as it can be; the
    // loads that need the rows tell of them.
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      continue;
    }
    struct Row {
      ZRPObjId row, id;
      bool isId;
      ZRString cell;
    };
    std::vector<Row> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (sqlite3_column_type(s, 0) != SQLITE_BLOB || sqlite3_column_bytes(s, 0) != 10) continue;
      Row r{korvel::pid::FromBytes(sqlite3_column_blob(s, 0)), korvel::pid::Null(), false, ZRString()};
      if (sqlite3_column_type(s, 1) == SQLITE_BLOB && sqlite3_column_bytes(s, 1) == 10) {
        r.id = korvel::pid::FromBytes(sqlite3_column_blob(s, 1));
        r.isId = true;
      } else if (const unsigned char* text = sqlite3_column_text(s, 1)) {
        std::string shown(reinterpret_cast<const char*>(text));
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        for (char& c : shown)
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        r.cell = ZRString(shown);
      }
      rows.push_back(r);
    }
    sqlite3_finalize(s);
    for (const Row& r : rows) {
      if (r.isId) {
        korvel::codec::ReportUnresolvedReference(ref.table, r.row, ref.column, r.id, ZRString(), ref.outcome);
        continue;
      }
      ZRUserMessage message;
      message.severity = 1;
      message.sender = ref.table;
      message.text = "Row " + ZRString(korvel::pid::Hex(r.row)) + " of table " + ref.table + ": column " +
                     ref.column + " holds \"" + r.cell + "\", which is no object id; " + ref.outcome +
                     ", and the row is kept as it is stored.";
      DeliverUserMessage(message);
    }
  }
}

void ZRDatabase::CleanEndedSessions() {
  // Sessions (and their locks) of processes of this host that ended without
  // closing the project.
  std::vector<long long> sessions;
  {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT SESSION FROM ZR_SESSIONS UNION SELECT SESSION FROM ZR_LOCKS", -1, &s,
                           nullptr) != SQLITE_OK)
      ThrowError("Open", sqlite3_errcode(m_db));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) sessions.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) ThrowError("Open", rc);
  }
  std::vector<long long> ended;
  for (long long session : sessions)
    if (!IsSessionAlive(session)) ended.push_back(session);
  if (ended.empty()) return;
  Exec("BEGIN IMMEDIATE", "Open");
  try {
    for (long long session : ended) DropSession(session);
    Exec("COMMIT", "Open");
  } catch (...) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    ClearCaches();
    throw;
  }
  ClearCaches();
}

void ZRDatabase::CheckProject() {
  auto fail = [&](const ZRString& why) {
    sqlite3_close(m_db);
    m_db = nullptr;
    throw ZRDbException("Open", "'" + m_path + "' is not a Korvel project file: " + why);
  };
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(m_db, "PRAGMA application_id", -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(m_db));
  int rc = sqlite3_step(s);
  long long appId = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  if (rc != SQLITE_ROW) {
    ZRString msg = sqlite3_errmsg(m_db);
    sqlite3_finalize(s);
    fail(msg);
  }
  sqlite3_finalize(s);
  if (appId != kApplicationId) fail("foreign database");
  try {
    korvel::platform::VetProjectSchema(m_db);
  } catch (const ZRDbException& e) {
    sqlite3_close(m_db);
    m_db = nullptr;
    throw ZRDbException("Open", "'" + m_path + "' is refused as a project file: " + e.GetMessage());
  }
  if (sqlite3_prepare_v2(m_db, "SELECT VALUE FROM ZR_PROJECT WHERE KEY = 'FORMAT'", -1, &s, nullptr) != SQLITE_OK)
    fail(sqlite3_errmsg(m_db));
  rc = sqlite3_step(s);
  ZRString format = rc == SQLITE_ROW && sqlite3_column_text(s, 0)
                        ? ZRString(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))
                        : ZRString();
  ZRString msg = sqlite3_errmsg(m_db);
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW) fail(rc == SQLITE_DONE ? ZRString("no format record") : msg);
  if (format != kFormatDatabase && format != kFormerFormat) fail("unknown file format '" + format + "'");
  m_formerFormat = format == kFormerFormat;
  // The file's own integrity check of its pages (quick form).
  if (sqlite3_prepare_v2(m_db, "PRAGMA quick_check(1)", -1, &s, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(m_db));
  rc = sqlite3_step(s);
  ZRString check = rc == SQLITE_ROW && sqlite3_column_text(s, 0)
                       ? ZRString(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)))
                       : ZRString(sqlite3_errmsg(m_db));
  sqlite3_finalize(s);
  if (check != "ok") fail("damaged file (" + check + ")");
}

void ZRDatabase::RunCounted(const std::string& sql, const char* method) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) ThrowError(method, rc);
  rc = Step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) ThrowError(method, rc);
}

void ZRDatabase::UpgradeFormerFormat() {
  if (!m_formerFormat) return;
  if (m_inTransaction) throw ZRDbException("Upgrade", "the file cannot be upgraded inside a save");
  Exec("BEGIN IMMEDIATE", "Upgrade");
  try {
    // Read again under the write lock: another connection may have done it.
    bool former = false;
    {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(m_db, "SELECT VALUE FROM ZR_PROJECT WHERE KEY = 'FORMAT'", -1, &s, nullptr) != SQLITE_OK)
        ThrowError("Upgrade", sqlite3_errcode(m_db));
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        former = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) == kFormerFormat;
      sqlite3_finalize(s);
    }
    if (former) {
      // The former object-id indexes: "IX_<table>_<column>" over the whole column.
      struct Index {
        std::string name, table, column;
      };
      std::vector<Index> indexes;
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(m_db,
                             "SELECT m.name, m.tbl_name, i.name FROM sqlite_master AS m, pragma_index_info(m.name) "
                             "AS i WHERE m.type = 'index' AND m.sql IS NOT NULL AND m.sql NOT LIKE '% WHERE %' "
                             "AND m.name LIKE 'IX\\_%' ESCAPE '\\' ORDER BY m.name, i.seqno",
                             -1, &s, nullptr) != SQLITE_OK)
        ThrowError("Upgrade", sqlite3_errcode(m_db));
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto text = [s](int c) {
          const unsigned char* t = sqlite3_column_text(s, c);
          return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        Index ix{text(0), text(1), text(2)};
        if (!indexes.empty() && indexes.back().name == ix.name) {
          indexes.back().column.clear();  // more than one column: none of the former set
          continue;
        }
        indexes.push_back(std::move(ix));
      }
      sqlite3_finalize(s);
      if (rc != SQLITE_DONE) ThrowError("Upgrade", rc);
      for (const Index& ix : indexes) {
        // Only indexes of the former set by their name; names from the file
        // go into SQL text only as checked identifiers.
        if (ix.column.empty() || ix.name != "IX_" + ix.table + "_" + ix.column || ix.table.rfind("ZR_", 0) == 0 ||
            !korvel::platform::IsIdentifier(ix.table) || !korvel::platform::IsIdentifier(ix.column))
          continue;
        RunCounted("DROP INDEX " + ix.name, "Upgrade");
        if (korvel::platform::IsIndexedColumn(ix.table, ix.column))
          RunCounted(korvel::platform::ObjIdIndexSql(ix.table, ix.column), "Upgrade");
      }
      RunCounted(std::string("UPDATE ZR_PROJECT SET VALUE = '") + kFormatDatabase + "' WHERE KEY = 'FORMAT'", "Upgrade");
    }
    Exec("COMMIT", "Upgrade");
  } catch (...) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  m_formerFormat = false;
}

void ZRDatabase::CreateFrameworkTables() {
  Exec("BEGIN IMMEDIATE", "Create");
  try {
    Exec("PRAGMA application_id = 1263687244", "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_PROJECT (KEY TEXT PRIMARY KEY NOT NULL, VALUE TEXT)", "Create");
    Exec((std::string("INSERT OR IGNORE INTO ZR_PROJECT (KEY, VALUE) VALUES ('FORMAT', '") + kFormatDatabase + "')").c_str(),
         "Create");
    Exec("INSERT OR IGNORE INTO ZR_PROJECT (KEY, VALUE) VALUES ('TYPEFLAG', '0')", "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_SESSIONS (SESSION INTEGER PRIMARY KEY AUTOINCREMENT, STARTED REAL, "
         "PID INTEGER, HOST TEXT)",
         "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_LOCKS (OBJID BLOB PRIMARY KEY NOT NULL, SESSION INTEGER NOT NULL)",
         "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_BOLIST (OBJID BLOB PRIMARY KEY NOT NULL, CLASSNO INTEGER NOT NULL)",
         "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_LINKS (FROMID BLOB NOT NULL, KIND TEXT NOT NULL, POS INTEGER NOT NULL, "
         "TOID BLOB NOT NULL, PRIMARY KEY (FROMID, KIND, POS))",
         "Create");
    Exec("CREATE INDEX IF NOT EXISTS IX_ZR_LINKS_TOID ON ZR_LINKS (TOID)", "Create");
    Exec("CREATE TABLE IF NOT EXISTS ZR_OPTIONS (OPTID INTEGER NOT NULL, CONTEXT TEXT NOT NULL, VALUE TEXT, "
         "PRIMARY KEY (OPTID, CONTEXT))",
         "Create");
    // Framework tables that later parts of the model address by name.
    Exec("CREATE TABLE IF NOT EXISTS STAMMMAP (PRJID TEXT, BOID TEXT, STAMMID BLOB, KIND TEXT)", "Create");
    Exec("CREATE TABLE IF NOT EXISTS MULTIASSOC (BOID BLOB, OWNERID BLOB, COLNAME TEXT, POS INTEGER, REFID BLOB)",
         "Create");
    Exec("COMMIT", "Create");
  } catch (...) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

ZRDatabase::~ZRDatabase() {
  m_project.reset();  // lets go of the business objects it holds
  // Loaded objects that nobody holds would be lost with the database: they go now.
  // (Objects with holders stay alive, without a database.)
  std::vector<std::pair<korvel::pid::Key, ZRPersistent*>> unheld;
  m_objects.ForEach([&](const korvel::pid::Key& key, ZRPersistent* obj) {
    if (obj->GetRefCounter() <= 0 && (obj->GetState() & ZRPersistent::ZRP_LOADED)) unheld.emplace_back(key, obj);
  });
  for (auto& [key, obj] : unheld) {
    if (m_objects.Find(key) != obj) continue;  // already gone with another
    delete obj;
  }
  theDatabaseManager.Unregister(m_dbIdx);  // objects still alive see no database from now on
  m_objects.Clear();
  ClearCaches();
  for (sqlite3_stmt* s : m_retired) sqlite3_finalize(s);
  m_retired.clear();
  if (m_db && m_session != 0) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, "DELETE FROM ZR_LOCKS WHERE SESSION = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(s, 1, m_session);
      sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (sqlite3_prepare_v2(m_db, "DELETE FROM ZR_SESSIONS WHERE SESSION = ?1", -1, &s, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(s, 1, m_session);
      sqlite3_step(s);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(m_db);
}

void ZRDatabase::ClearCaches() {
  // A statement a load is stepping (a save inside a load hook that changed a
  // table) goes when that load lets go of it.
  for (auto& [k, s] : m_stmts) {
    if (m_stepping.count(s)) m_retired.push_back(s);
    else sqlite3_finalize(s);
  }
  m_stmts.clear();
  m_classStmts.clear();
  m_tableInfo.clear();
}

void ZRDatabase::ForgetStoreStmts() {
  // The statements may live on in m_stmts: nothing stays bound into the
  // buffers that go now.
  for (auto& [schema, cs] : m_classStmts)
    for (auto* v : {&cs.insert, &cs.update})
      for (sqlite3_stmt* s : *v)
        if (s) {
          sqlite3_reset(s);
          sqlite3_clear_bindings(s);
        }
  m_classStmts.clear();
}

sqlite3_stmt* ZRDatabase::StoreStmt(const ClassSchema& schema, std::size_t t, bool insert, StoreBindings** bindings) {
  ClassStmts& cs = m_classStmts[&schema];
  auto& v = insert ? cs.insert : cs.update;
  auto& between = insert ? cs.insertBindings : cs.updateBindings;
  if (v.size() < schema.tables.size()) {
    v.resize(schema.tables.size(), nullptr);
    between.resize(schema.tables.size());
  }
  if (v[t]) {  // reset after its last row; cleared, or its bindings noted
    if (bindings) *bindings = between[t].get();
    return v[t];
  }
  const auto& ts = schema.tables[t];
  std::string key = std::string(insert ? "I|" : "U|") + ts.name + "|" + schema.rc->m_className;
  std::string sql;
  if (insert) {
    sql = "INSERT INTO " + ts.name + " (OBJID, CLASSNO";
    for (auto& c : ts.columns) sql += ", " + c;
    sql += ") VALUES (?1, ?2";
    for (std::size_t i = 0; i < ts.columns.size(); ++i) sql += ", ?" + std::to_string(i + 3);
    sql += ")";
  } else {
    sql = "UPDATE " + ts.name + " SET CLASSNO = ?2";
    for (std::size_t i = 0; i < ts.columns.size(); ++i) sql += ", " + ts.columns[i] + " = ?" + std::to_string(i + 3);
    sql += " WHERE OBJID = ?1";
    // The main table's row carries the stamp: the update finds the row only
    // as this object read it, and raises the stamp.
    if (t == 0) {
      const std::string last = std::to_string(ts.columns.size() + 3);
      sql = sql.substr(0, sql.size() - std::string(" WHERE OBJID = ?1").size()) + ", " + kVersionColumn + " = " +
            kVersionColumn + " + 1 WHERE OBJID = ?1 AND " + kVersionColumn + " = ?" + last;
    }
  }
  v[t] = CachedStmt(key, sql);  // (reset and cleared)
  auto b = std::make_unique<StoreBindings>();
  const std::size_t params = static_cast<std::size_t>(sqlite3_bind_parameter_count(v[t]));
  const std::size_t words = params / 64 + 1;
  b->held.assign(words, 0);
  b->slotted.assign(words, 0);
  b->given.assign(words, 0);
  b->slots.assign((params + 1) * StoreBindings::kSlotBytes, 0);
  b->keep.resize(4096);
  between[t] = std::move(b);
  if (bindings) *bindings = between[t].get();
  return v[t];
}

sqlite3_stmt* ZRDatabase::CachedStmt(const std::string& key, const std::string& sql) {
  auto [from, to] = m_stmts.equal_range(key);
  for (auto it = from; it != to; ++it) {
    if (!m_stepping.empty() && m_stepping.count(it->second)) continue;
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr);
  if (rc != SQLITE_OK) ThrowError("Prepare", rc);
  m_stmts.emplace_hint(to, key, s);
  return s;
}

// The statements a load steps through its rows while the objects of those
// rows are read and hear AfterLoad: marked so that no load nested in it gets
// them, reset and let go of on every way out.
class ZRDatabase::Stepping {
 public:
  explicit Stepping(ZRDatabase* db) : m_db(db) {}
  Stepping(ZRDatabase* db, sqlite3_stmt* s) : m_db(db) { Add(s); }
  Stepping(const Stepping&) = delete;
  Stepping& operator=(const Stepping&) = delete;
  ~Stepping() {
    for (sqlite3_stmt* s : m_held) {
      sqlite3_reset(s);
      m_db->m_stepping.erase(s);
      auto it = std::find(m_db->m_retired.begin(), m_db->m_retired.end(), s);
      if (it != m_db->m_retired.end()) {
        m_db->m_retired.erase(it);
        sqlite3_finalize(s);
      }
    }
  }
  void Add(sqlite3_stmt* s) {
    if (!s || !m_db->m_stepping.insert(s).second) return;
    m_held.push_back(s);
  }

 private:
  ZRDatabase* m_db;
  std::vector<sqlite3_stmt*> m_held;
};

std::string ZRDatabase::SelectHead(const TableInfo& info) {
  const bool stamped = std::find(info.columns.begin(), info.columns.end(), kVersionColumn) != info.columns.end();
  return stamped ? std::string("SELECT OBJID, CLASSNO, ") + kVersionColumn : std::string("SELECT OBJID, CLASSNO");
}

const ZRDatabase::TableInfo& ZRDatabase::GetTableInfo(const std::string& table) {
  auto it = m_tableInfo.find(table);
  if (it != m_tableInfo.end()) return it->second;
  TableInfo info;
  // Read through a bound name; a column whose name is no identifier (and so
  // could never be spliced into a statement) refuses the table.
  korvel::platform::VettedTable vetted = korvel::platform::ReadVettedTable(m_db, table);
  info.exists = vetted.exists;
  info.columns = std::move(vetted.columns);
  // Every table of the model has its row's id and class number.
  for (const char* column : {"OBJID", "CLASSNO"})
    if (info.exists && std::find(info.columns.begin(), info.columns.end(), column) == info.columns.end())
      throw ZRDbException("Load", "table " + ZRString(table) + " of project '" + m_path + "' lacks its column " +
                                      column);
  return m_tableInfo[table] = std::move(info);
}

void ZRDatabase::EnsureSession() {
  if (m_session != 0 && m_idCounter != 0xFFFFFFFFu) return;
  if (m_readOnly) throw ZRDbException("EnsureSession", "project '" + m_path + "' is open for reading only");
  if (m_inTransaction) throw ZRDbException("EnsureSession", "no session can be started inside a save");
  WriteGap gap(this);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "INSERT INTO ZR_SESSIONS (STARTED, PID, HOST) VALUES (julianday('now'), ?1, ?2)",
                              -1, &s, nullptr);
  if (rc != SQLITE_OK) ThrowError("EnsureSession", rc);
  std::string host = HostName();
  sqlite3_bind_int64(s, 1, static_cast<long long>(::getpid()));
  sqlite3_bind_text(s, 2, host.data(), static_cast<int>(host.size()), SQLITE_TRANSIENT);
  rc = sqlite3_step(s);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) ThrowError("EnsureSession", rc);
  m_session = sqlite3_last_insert_rowid(m_db);
  m_idCounter = 0;
}

ZRPObjId ZRDatabase::GetNewObjectId(ZRPersistent* object) {
  EnsureSession();
  const std::uint64_t project = static_cast<std::uint64_t>(GetProjectNo()) << 32;
  ZRPObjId id = korvel::pid::Make(project | static_cast<std::uint64_t>(m_session), ++m_idCounter);
  if (object) {
    if (object->GetDbIdx() != m_dbIdx) object->SetDbIdx(m_dbIdx);
    object->SetObjId(id);
  }
  // The next id goes to the next object written: its slot in the identity
  // map is asked for now and is at hand when that object is registered.
  m_objects.Prefetch(korvel::pid::ToKey(korvel::pid::Make(project | static_cast<std::uint64_t>(m_session), m_idCounter + 1)));
  return id;
}

void ZRDatabase::RegisterObject(ZRPersistent* object) {
  const ZRPObjId& id = object->GetObjId();
  if (korvel::pid::IsNull(id)) return;
  m_objects.Set(korvel::pid::ToKey(id), object);
}

void ZRDatabase::UnregisterObject(ZRPersistent* object) {
  const ZRPObjId& id = object->GetObjId();
  if (korvel::pid::IsNull(id)) return;
  m_objects.Erase(korvel::pid::ToKey(id), object);
}

ZRPersistent* ZRDatabase::LookUp(const ZRPObjId& id) const {
  return m_objects.Find(korvel::pid::ToKey(id));
}

const ClassSchema& ZRDatabase::SchemaOf(ZRPersistent* obj) { return GetClassSchema(obj->GetRuntimeClass()); }

// --- loading -----------------------------------------------------------------------------

namespace {

// The stamp of the row a load statement stands on (its third column, when
// the table carries stamps), else 0.
long long RowVersionOf(sqlite3_stmt* stmt) {
  if (sqlite3_column_count(stmt) < 3) return 0;
  const char* name = sqlite3_column_name(stmt, 2);
  return name && std::strcmp(name, kVersionColumn) == 0 ? sqlite3_column_int64(stmt, 2) : 0;
}

// Schema column -> statement column by name, for a statement over `table`.
std::vector<int> MapColumns(const korvel::platform::TableSchema& ts, sqlite3_stmt* stmt) {
  std::vector<int> map(ts.columns.size(), -1);
  int n = sqlite3_column_count(stmt);
  for (int c = 2; c < n; ++c) {
    int i = ts.FindColumn(sqlite3_column_name(stmt, c));
    if (i >= 0) map[i] = c;
  }
  return map;
}

// The statement column of each declaration of a class with one table
// (-1 where the row lacks the column); empty for a class with more tables.
std::vector<int> DeclColumns(const ClassSchema& schema, const std::vector<int>& map) {
  std::vector<int> columns;
  if (schema.tables.size() != 1) return columns;
  columns.reserve(schema.decls.size());
  for (const auto& d : schema.decls)
    columns.push_back(d.tableIdx == 0 && d.colIdx >= 0 ? map[static_cast<std::size_t>(d.colIdx)] : -1);
  return columns;
}

// The column maps of one class over one statement.
struct RowMaps {
  std::vector<int> columns;  // schema column -> statement column
  std::vector<int> decls;    // declaration -> statement column (one-table classes)
};

}  // namespace

void ZRDatabase::LoadExtraTables(const ClassSchema& schema, ZRPersistent* obj,
                                 std::vector<ZRDataExchange::TableLoad>& loads,
                                 std::vector<std::vector<int>>& maps, Stepping& stepping) {
  for (std::size_t t = 1; t < schema.tables.size(); ++t) {
    const auto& ts = schema.tables[t];
    const TableInfo& info = GetTableInfo(ts.name);
    if (!info.exists) continue;
    std::string sql = "SELECT OBJID, CLASSNO";
    for (auto& c : ts.columns)
      if (std::find(info.columns.begin(), info.columns.end(), c) != info.columns.end()) sql += ", " + c;
    sql += " FROM " + ts.name + " WHERE OBJID = ?1";
    sqlite3_stmt* s = CachedStmt("S|" + ts.name + "|" + schema.rc->m_className, sql);
    stepping.Add(s);
    sqlite3_bind_blob(s, 1, &obj->GetObjId(), 10, SQLITE_TRANSIENT);
    int rc = Step(s);
    if (rc == SQLITE_ROW) {
      maps[t] = MapColumns(ts, s);
      loads[t] = {s, maps[t].data()};
    } else if (rc != SQLITE_DONE) {
      ThrowError("Load", rc);
    }
  }
}

ZRPersistent* ZRDatabase::LoadRow(const ClassSchema& schema, const ZRPObjId& id, sqlite3_stmt* mainStmt,
                                  const int* mainMap, const int* declColumns) {
  ZRModelObject* mo = schema.rc->CreateObject();
  if (!mo) throw ZRDbException("Load", ZRString("class ") + schema.rc->m_className + " cannot be created");
  // The class has a schema only because an object it created was found
  // persistent when the schema was made: each of its objects is one, so
  // the cast needs no run-time look-up of the class tree per row.
  auto* obj = static_cast<ZRPersistent*>(mo);
  obj->SetStateBits(ZRPersistent::ZRP_LOADED, true);
  obj->SetObjId(id);
  obj->SetRowVersion(RowVersionOf(mainStmt));
  obj->SetDbIdx(m_dbIdx);  // registers it under its id
  try {
    if (schema.tables.size() == 1) {
      ZRDataExchange::TableLoad load{mainStmt, mainMap};
      ZRDataExchange dx(ZRDataExchange::DX_LOAD, obj, this);
      dx.SetSchema(&schema);
      dx.SetLoadSources(&load);
      dx.SetLoadColumns(declColumns);
      obj->DoDataExchange(dx);
    } else {
      std::vector<ZRDataExchange::TableLoad> loads(schema.tables.size());
      std::vector<std::vector<int>> maps(schema.tables.size());
      loads[0] = {mainStmt, mainMap};
      Stepping extra(this);
      LoadExtraTables(schema, obj, loads, maps, extra);
      ZRDataExchange dx(ZRDataExchange::DX_LOAD, obj, this);
      dx.SetSchema(&schema);
      dx.SetLoadSources(loads.data());
      obj->DoDataExchange(dx);
    }
    obj->SetStateBits(ZRPersistent::ZRP_STORED, true);
    obj->SetStateBits(ZRPersistent::ZRP_MODIFIED | ZRPersistent::ZRP_DELETED, false);
    obj->AfterLoad();
  } catch (...) {
    UnregisterObject(obj);
    obj->Delete();
    throw;
  }
  return obj;
}

ZRPersistent* ZRDatabase::LoadObject(const ZRPObjId& id, const ZRRuntimeClass* expected) {
  if (!korvel::pid::IsValid(id)) return nullptr;
  if (ZRPersistent* p = LookUp(id)) return !expected || p->IsKindOf(expected) ? p : nullptr;
  // The row, the rows of its other tables and whatever its hooks load: one state.
  ReadScope oneState(this);
  // The main tables of every class that may hold the row.
  std::vector<std::string> tables;
  for (const ZRRuntimeClass* rc : theClassManager.GetDerivedClasses(expected ? expected->m_className : "ZRPersistent")) {
    if (!rc->m_pfnCreateObject) continue;
    const ClassSchema* schema = nullptr;
    try {
      schema = &GetClassSchema(rc);
    } catch (const ZRException&) {
      continue;  // no persistent class
    }
    const std::string& t = schema->tables[0].name;
    if (std::find(tables.begin(), tables.end(), t) == tables.end()) tables.push_back(t);
  }
  for (const std::string& t : tables) {
    if (!GetTableInfo(t).exists) continue;
    sqlite3_stmt* s = CachedStmt("C|" + t, "SELECT CLASSNO FROM " + t + " WHERE OBJID = ?1");
    sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
    int rc = Step(s);
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) ThrowError("LoadObject", rc);
    long long number = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    const ZRRuntimeClass* cls =
        number > 0 && number <= 0xFFFF ? theClassManager.GetRuntimeClassByNumber(static_cast<unsigned short>(number))
                                       : nullptr;
    if (!cls || !cls->m_pfnCreateObject)
      throw ZRDbException("LoadObject", "row " + korvel::pid::Hex(id) + " of table " + t +
                                            " names the unknown class number " + std::to_string(number));
    if (expected && !cls->IsDerivedFrom(expected)) return nullptr;
    const ClassSchema& schema = GetClassSchema(cls);
    const auto& ts = schema.tables[0];
    const TableInfo& info = GetTableInfo(ts.name);
    std::string sql = SelectHead(info);
    for (auto& c : ts.columns)
      if (std::find(info.columns.begin(), info.columns.end(), c) != info.columns.end()) sql += ", " + c;
    sql += " FROM " + ts.name + " WHERE OBJID = ?1";
    sqlite3_stmt* m = CachedStmt("S|" + ts.name + "|" + cls->m_className, sql);
    sqlite3_bind_blob(m, 1, &id, 10, SQLITE_TRANSIENT);
    rc = Step(m);
    if (rc != SQLITE_ROW) {
      sqlite3_reset(m);
      if (rc == SQLITE_DONE) return nullptr;
      ThrowError("LoadObject", rc);
    }
    std::vector<int> map = MapColumns(ts, m);
    Stepping stepping(this, m);
    return LoadRow(schema, id, m, map.data());
  }
  return nullptr;
}

std::vector<ZRPersistent*> ZRDatabase::LoadChildren(const char* childClass, const char* fkMember,
                                                    const ZRPObjId& ownerId) {
  ReadScope oneState(this);
  std::vector<ZRPersistent*> out;
  // Where the children keep their foreign key: (table, column) pairs over all derived classes.
  std::vector<std::pair<std::string, std::string>> keys;
  // The columns the classes declare per table.
  std::map<std::string, std::vector<std::string>> declared;
  for (const ZRRuntimeClass* rc : theClassManager.GetDerivedClasses(childClass)) {
    if (!rc->m_pfnCreateObject) continue;
    const ClassSchema& schema = GetClassSchema(rc);
    const korvel::platform::ColumnDecl* d = schema.FindMember(fkMember);
    if (!d) continue;
    std::pair<std::string, std::string> key{schema.tables[d->tableIdx].name, d->column};
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    for (const auto& ts : schema.tables) {
      auto& cols = declared[ts.name];
      for (const auto& c : ts.columns)
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
    }
  }
  const ZRRuntimeClass* base = theClassManager.GetRuntimeClass(childClass);
  for (auto& [table, column] : keys) {
    const TableInfo& info = GetTableInfo(table);
    if (!info.exists) continue;
    // Only columns some class declares for the table are read: names come
    // from the declarations, never from the file.
    std::vector<std::string> columns;
    if (std::find(info.columns.begin(), info.columns.end(), kVersionColumn) != info.columns.end())
      columns.emplace_back(kVersionColumn);
    for (const std::string& c : declared[table])
      if (std::find(info.columns.begin(), info.columns.end(), c) != info.columns.end()) columns.push_back(c);
    sqlite3_stmt* s = CachedStmt("K|" + table + "|" + column, korvel::platform::ChildLoadSql(table, columns, column));
    Stepping stepping(this, s);
    sqlite3_bind_blob(s, 1, &ownerId, 10, SQLITE_TRANSIENT);
    std::unordered_map<unsigned short, RowMaps> maps;
    int rc;
    while ((rc = Step(s)) == SQLITE_ROW) {
      if (sqlite3_column_type(s, 0) != SQLITE_BLOB || sqlite3_column_bytes(s, 0) != 10)
        throw ZRDbException("LoadChildren", "table " + table + " holds a row without a valid object id");
      ZRPObjId id = korvel::pid::FromBytes(sqlite3_column_blob(s, 0));
      if (ZRPersistent* p = LookUp(id)) {
        if (!base || p->IsKindOf(base)) out.push_back(p);
        continue;
      }
      long long number = sqlite3_column_int64(s, 1);
      const ZRRuntimeClass* cls =
          number > 0 && number <= 0xFFFF ? theClassManager.GetRuntimeClassByNumber(static_cast<unsigned short>(number))
                                         : nullptr;
      if (!cls || !cls->m_pfnCreateObject)
        throw ZRDbException("LoadChildren", "row " + korvel::pid::Hex(id) + " of table " + table +
                                                " names the unknown class number " + std::to_string(number));
      if (base && !cls->IsDerivedFrom(base)) continue;  // a row of another set in a shared table
      const ClassSchema& schema = GetClassSchema(cls);
      auto it = maps.find(static_cast<unsigned short>(number));
      if (it == maps.end()) {
        RowMaps m;
        m.columns = MapColumns(schema.tables[0], s);
        m.decls = DeclColumns(schema, m.columns);
        it = maps.emplace(static_cast<unsigned short>(number), std::move(m)).first;
      }
      const RowMaps& m = it->second;
      out.push_back(LoadRow(schema, id, s, m.columns.data(), m.decls.empty() ? nullptr : m.decls.data()));
    }
    if (rc != SQLITE_DONE) ThrowError("LoadChildren", rc);
  }
  return out;
}

int ZRDatabase::Reload(ZRPersistent* object) {
  if (!object || !object->IsStored()) return 0;
  ReadScope oneState(this);
  const ClassSchema& schema = SchemaOf(object);
  const auto& ts = schema.tables[0];
  const TableInfo& info = GetTableInfo(ts.name);
  if (!info.exists) return 0;
  std::string sql = SelectHead(info);
  for (auto& c : ts.columns)
    if (std::find(info.columns.begin(), info.columns.end(), c) != info.columns.end()) sql += ", " + c;
  sql += " FROM " + ts.name + " WHERE OBJID = ?1";
  sqlite3_stmt* m = CachedStmt("S|" + ts.name + "|" + schema.rc->m_className, sql);
  Stepping stepping(this, m);
  sqlite3_bind_blob(m, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
  int rc = Step(m);
  if (rc == SQLITE_DONE) return 0;
  if (rc != SQLITE_ROW) ThrowError("Reload", rc);
  std::vector<int> map = MapColumns(ts, m);
  std::vector<ZRDataExchange::TableLoad> loads(schema.tables.size());
  std::vector<std::vector<int>> maps(schema.tables.size());
  loads[0] = {m, map.data()};
  LoadExtraTables(schema, object, loads, maps, stepping);
  object->ReInitialize();
  object->SetRowVersion(RowVersionOf(m));
  ZRDataExchange dx(ZRDataExchange::DX_LOAD, object, this);
  dx.SetSchema(&schema);
  dx.SetLoadSources(loads.data());
  object->DoDataExchange(dx);
  object->SetStateBits(ZRPersistent::ZRP_MODIFIED | ZRPersistent::ZRP_DELETED, false);
  object->AfterLoad();
  return 1;
}

bool ZRDatabase::HasTable(const char* table) {
  return table && korvel::platform::IsIdentifier(table) && GetTableInfo(table).exists;
}

long ZRDatabase::RefExist(const char* table, const char* column, const ZRPObjId& id) {
  if (!table || !column || !korvel::platform::IsIdentifier(table) || !korvel::platform::IsIdentifier(column))
    throw ZRDbException("RefExist", "invalid table or column name");
  if (!GetTableInfo(table).exists) return 0;
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText(ZRString("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = ?1");
  stmt.BindParam(1, id);
  long count = 0;
  stmt.Bind(1, &count);
  stmt.Execute();
  stmt.FetchNext();
  return count;
}

// A fault of the look-up fails the caller: read as "there" it would hide a
// damaged row, read as "missing" it would tell one that is not.
bool ZRDatabase::RowMissing(const char* table, const ZRPObjId& id) {
  if (korvel::pid::IsNull(id) || LookUp(id)) return false;
  return RefExist(table, "OBJID", id) == 0;
}

// --- saving ------------------------------------------------------------------------------

void ZRDatabase::EnsureTables(const ClassSchema& schema, SaveContext& ctx) {
  if (ctx.IsEnsured(&schema)) return;
  if (m_ensuredFast.count(&schema)) {
    ctx.ensuredSchemas.push_back(&schema);
    return;
  }
  std::string key = schema.rc->m_className;
  if (ctx.ensured.count(key)) {
    ctx.ensuredSchemas.push_back(&schema);
    return;
  }
  if (m_ensured.count(key)) {
    m_ensuredFast.insert(&schema);
    ctx.ensuredSchemas.push_back(&schema);
    return;
  }
  for (const auto& ts : schema.tables) {
    m_tableInfo.erase(ts.name);  // another connection may have changed it since it was read
    const TableInfo& info = GetTableInfo(ts.name);
    bool changed = false;
    if (!info.exists) {
      std::string sql = "CREATE TABLE " + ts.name + " (OBJID BLOB PRIMARY KEY NOT NULL, CLASSNO INTEGER NOT NULL, " +
                        kVersionColumn + " INTEGER NOT NULL DEFAULT 0";
      for (std::size_t i = 0; i < ts.columns.size(); ++i)
        sql += ", " + ts.columns[i] + " " + korvel::platform::SqlType(ts.types[i]);
      sql += ")";
      Exec(sql.c_str(), "CreateTable");
      changed = true;
    } else {
      // Files written before rows carried their stamp get it, 0 for every row.
      if (std::find(info.columns.begin(), info.columns.end(), kVersionColumn) == info.columns.end()) {
        std::string sql =
            "ALTER TABLE " + ts.name + " ADD COLUMN " + kVersionColumn + " INTEGER NOT NULL DEFAULT 0";
        Exec(sql.c_str(), "AlterTable");
        changed = true;
      }
      for (std::size_t i = 0; i < ts.columns.size(); ++i) {
        if (std::find(info.columns.begin(), info.columns.end(), ts.columns[i]) != info.columns.end()) continue;
        std::string sql = "ALTER TABLE " + ts.name + " ADD COLUMN " + ts.columns[i] + " " +
                          korvel::platform::SqlType(ts.types[i]);
        Exec(sql.c_str(), "AlterTable");
        changed = true;
      }
    }
    for (std::size_t i = 0; i < ts.columns.size(); ++i) {
      if (ts.types[i] != ZRColType::ObjId) continue;
      if (korvel::platform::IsIndexedColumn(ts.name, ts.columns[i])) {
        Exec(korvel::platform::ObjIdIndexSql(ts.name, ts.columns[i]).c_str(), "CreateIndex");
      } else {
        // Files written before kept an index on every reference column; it
        // is never searched by and only slows the saves down.
        Exec(("DROP INDEX IF EXISTS IX_" + ts.name + "_" + ts.columns[i]).c_str(), "CreateIndex");
      }
    }
    if (changed) {
      ctx.ddl = true;
      m_tableInfo.erase(ts.name);
      // Statements over the table were made for its former columns.
      ForgetStoreStmts();
      for (auto it = m_stmts.begin(); it != m_stmts.end();) {
        if (it->first.find("|" + ts.name) != std::string::npos) {
          // One a load is stepping goes when the load lets go of it.
          if (m_stepping.count(it->second)) m_retired.push_back(it->second);
          else sqlite3_finalize(it->second);
          it = m_stmts.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  ctx.ensured.insert(key);
  ctx.ensuredSchemas.push_back(&schema);
}

bool ZRDatabase::IsSessionAlive(long long session) {
  if (session == m_session) return true;
  sqlite3_stmt* s = CachedStmt("L|ZR_SESSIONS|alive", "SELECT PID, HOST FROM ZR_SESSIONS WHERE SESSION = ?1");
  sqlite3_bind_int64(s, 1, session);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) ThrowError("IsSessionAlive", rc);
    return false;  // a lock without its session: left behind
  }
  long long pid = sqlite3_column_int64(s, 0);
  std::string host = sqlite3_column_text(s, 1) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) : "";
  sqlite3_reset(s);
  // Only a process of this host can be looked at; another host's session counts as alive.
  if (host != HostName() || pid <= 0) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void ZRDatabase::DropSession(long long session) {
  WriteGap gap(this);
  for (const char* sql : {"DELETE FROM ZR_LOCKS WHERE SESSION = ?1", "DELETE FROM ZR_SESSIONS WHERE SESSION = ?1"}) {
    sqlite3_stmt* s = CachedStmt(std::string("L|drop|") + sql, sql);
    sqlite3_bind_int64(s, 1, session);
    int rc = Step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) ThrowError("DropSession", rc);
  }
}

long long ZRDatabase::GetLiveLockOwner(const ZRPObjId& id) {
  long long owner = GetLockOwner(id);
  return owner != 0 && owner != m_session && !IsSessionAlive(owner) ? 0 : owner;
}

long long ZRDatabase::GetLockOwner(const ZRPObjId& id) {
  if (korvel::pid::IsNull(id)) return 0;
  sqlite3_stmt* s = CachedStmt("L|ZR_LOCKS", "SELECT SESSION FROM ZR_LOCKS WHERE OBJID = ?1");
  sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  long long owner = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowError("GetLockOwner", rc);
  return owner;
}

void ZRDatabase::CheckWriteAllowed(ZRPersistent* obj, SaveContext& ctx) {
  if (!ctx.foreignLocks || !obj->IsStored()) return;
  long long owner = GetLiveLockOwner(obj->GetObjId());
  if (owner != 0 && owner != m_session)
    throw ZRDbLockException("Save", ZRString(LockedObjectText(obj) + " is locked by " +
                                             LockHolderText(m_db, owner) + " and cannot be saved"));
}

int ZRDatabase::LockObject(ZRPersistent* object, ZRString* reason) {
  if (!object || korvel::pid::IsNull(object->GetObjId()) || !object->IsStored()) return 1;
  WriteGap gap(this);
  EnsureSession();
  // The locks of a process that ended without giving them back go first.
  long long holder = GetLockOwner(object->GetObjId());
  if (holder != 0 && holder != m_session && !IsSessionAlive(holder)) DropSession(holder);
  sqlite3_stmt* s = CachedStmt("L|ZR_LOCKS|insert", "INSERT OR IGNORE INTO ZR_LOCKS (OBJID, SESSION) VALUES (?1, ?2)");
  sqlite3_bind_blob(s, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, m_session);
  int rc = Step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) ThrowError("Lock", rc);
  long long owner = GetLockOwner(object->GetObjId());
  if (owner == m_session) return 1;
  if (reason) *reason = ZRString(LockedObjectText(object) + " is locked by " + LockHolderText(m_db, owner));
  return 0;
}

int ZRDatabase::UnlockObject(ZRPersistent* object) {
  if (!object || m_session == 0) return 1;
  WriteGap gap(this);
  sqlite3_stmt* s = CachedStmt("L|ZR_LOCKS|delete", "DELETE FROM ZR_LOCKS WHERE OBJID = ?1 AND SESSION = ?2");
  sqlite3_bind_blob(s, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, m_session);
  int rc = Step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) ThrowError("Unlock", rc);
  return 1;
}

// Every object a save writes or deletes is prepared by its BeforeSave once,
// just before its row is written: an owner's rows (and so its preparation)
// come before its children's, so an owner can still prepare them. The saved
// object itself was prepared before the transaction began. Objects with the
// skip bit (0x10) keep their state as it is.
void ZRDatabase::Prepare(ZRPersistent* obj, SaveContext& ctx) {
  if (obj == ctx.top || (obj->GetState() & ZRPersistent::ZRP_NOPREPARE)) return;
  try {
    obj->BeforeSave();
  } catch (const ZRDbException&) {
    throw;
  } catch (const std::exception& e) {
    throw ZRDbException("Save", ZRString("preparing ") + obj->GetClassName() + " " +
                                    ZRString(korvel::pid::Hex(obj->GetObjId())) + " for saving failed: " + e.what());
  }
}

bool ZRDatabase::IsRowChanged(ZRPersistent* object) {
  if (!object || !object->IsStored() || korvel::pid::IsNull(object->GetObjId())) return false;
  const std::string& table = SchemaOf(object).tables[0].name;
  const TableInfo& info = GetTableInfo(table);
  if (!info.exists || std::find(info.columns.begin(), info.columns.end(), kVersionColumn) == info.columns.end())
    return false;
  sqlite3_stmt* s = CachedStmt("V|" + table, "SELECT " + std::string(kVersionColumn) + " FROM " + table +
                                                 " WHERE OBJID = ?1");
  sqlite3_bind_blob(s, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
  // Not counted as a statement of the load: the test hook's count stays that of the rows read.
  const int rc = sqlite3_step(s);
  const long long now = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowError("Load", rc);
  return rc == SQLITE_ROW && now != object->GetRowVersion();
}

void ZRDatabase::CheckRowVersion(ZRPersistent* obj, const ClassSchema& schema) {
  const std::string& table = schema.tables[0].name;
  const TableInfo& info = GetTableInfo(table);
  if (!info.exists) return;
  const bool stamped = std::find(info.columns.begin(), info.columns.end(), kVersionColumn) != info.columns.end();
  sqlite3_stmt* s = CachedStmt("V|" + table, "SELECT " + std::string(stamped ? kVersionColumn : "0") + " FROM " +
                                                 table + " WHERE OBJID = ?1");
  sqlite3_bind_blob(s, 1, &obj->GetObjId(), 10, SQLITE_TRANSIENT);
  int rc = Step(s);
  const long long now = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowError("Save", rc);
  const ZRString what = ZRString("object ") + obj->GetClassName() + " " + ZRString(korvel::pid::Hex(obj->GetObjId()));
  if (rc == SQLITE_DONE) {
    // Gone: a delete has nothing left to do; an update would bring it back.
    if (obj->IsDeleted()) return;
    throw ZRDbConflictException("Save", what + " was deleted by another user since it was read; the save was "
                                               "refused and the changes are kept");
  }
  if (now != obj->GetRowVersion())
    throw ZRDbConflictException("Save", what + " was changed by another user since it was read; the save was "
                                               "refused and the changes are kept");
}

void ZRDatabase::DeleteObject(ZRPersistent* obj, SaveContext& ctx) {
  if (!ctx.Visit(obj)) return;
  ctx.deleted.push_back(obj);
  if (!obj->IsStored()) return;
  CheckWriteAllowed(obj, ctx);
  Prepare(obj, ctx);
  const ClassSchema& schema = SchemaOf(obj);
  CheckRowVersion(obj, schema);
  // Owned children go with their owner.
  if (schema.hasOwnedChildren || schema.deletesOwnedChildren) {
    ZRDataExchange dx(ZRDataExchange::DX_STORE, obj, this);
    dx.SetSchema(&schema);
    dx.SetCollectOnly(true);
    obj->DoDataExchange(dx);
    for (ZRDbAssocBase* set : dx.PendingSets()) {
      if (!set->IsAggregation()) continue;
      std::vector<ZRPersistent*> members;
      if (!set->GetDescription()->GetPool()) set->Load();
      set->GetDescription()->GetAll(members);
      for (ZRPersistent* m : members) DeleteObject(m, ctx);
      for (ZRPersistent* m : set->GetDescription()->Trash()) DeleteObject(m, ctx);
    }
    for (ZRPersistent* c : dx.PendingChildren()) DeleteObject(c, ctx);
  }
  obj->OnDelete();
  auto run = [&](const std::string& key, const std::string& sql) {
    sqlite3_stmt* s = CachedStmt(key, sql);
    sqlite3_bind_blob(s, 1, &obj->GetObjId(), 10, SQLITE_TRANSIENT);
    int rc = Step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) ThrowError("Delete", rc);
  };
  for (const auto& ts : schema.tables)
    if (GetTableInfo(ts.name).exists) run("D|" + ts.name, "DELETE FROM " + ts.name + " WHERE OBJID = ?1");
  run("D|ZR_LINKS", "DELETE FROM ZR_LINKS WHERE FROMID = ?1");
  run("D|ZR_BOLIST", "DELETE FROM ZR_BOLIST WHERE OBJID = ?1");
  run("D|ZR_LOCKS", "DELETE FROM ZR_LOCKS WHERE OBJID = ?1");
}

void ZRDatabase::StoreObject(ZRPersistent* obj, SaveContext& ctx, bool withChildren) {
  const ClassSchema* known = std::exchange(ctx.schemaOfNext, nullptr);
  if (obj->IsDeleted()) {
    DeleteObject(obj, ctx);
    return;
  }
  if (!ctx.Visit(obj)) return;
  if (obj->GetDbIdx() != m_dbIdx) obj->SetDbIdx(m_dbIdx);
  if (korvel::pid::IsNull(obj->GetObjId())) GetNewObjectId(obj);
  CheckWriteAllowed(obj, ctx);
  Prepare(obj, ctx);
  const ClassSchema& schema = known ? *known : SchemaOf(obj);
  EnsureTables(schema, ctx);

  const std::size_t nTables = schema.tables.size();
  // Most classes have one or two tables: no allocation for those.
  ZRDataExchange::TableStore inlineTargets[4];
  std::vector<ZRDataExchange::TableStore> moreTargets;
  if (nTables > 4) moreTargets.resize(nTables);
  ZRDataExchange::TableStore* targets = nTables > 4 ? moreTargets.data() : inlineTargets;
  bool insert = !obj->IsStored();
  // The row's id as it is bound: it lives until the row's statements have run.
  const ZRPObjId id = obj->GetObjId();
  auto prepare = [&](ZRDataExchange::TableStore* into, std::size_t t, bool ins) {
    StoreBindings* between = nullptr;
    sqlite3_stmt* st = StoreStmt(schema, t, ins, &between);
    // A new row: nothing given yet, the buffer free again.
    std::fill(between->given.begin(), between->given.end(), 0);
    between->kept = 0;
    std::memcpy(between->id, &id, 10);
    sqlite3_bind_blob(st, 1, between->id, 10, SQLITE_STATIC);
    NoteGiven(*between, 1);
    // (The class number is the statement's own.)
    const bool numbered = (between->held[0] & 4) != 0;
    if (!numbered) sqlite3_bind_int(st, 2, schema.number);
    NoteGiven(*between, 2);
    into[t] = {st, 3, between};
  };
  for (std::size_t t = 0; t < nTables; ++t) prepare(targets, t, insert);
  std::vector<ZRPersistent*> pendingChildren;
  std::vector<ZRDbAssocBase*> pendingSets;
  {
    ZRDataExchange dx(ZRDataExchange::DX_STORE, obj, this);
    // Values are bound from copies in the exchange: the statements are reset
    // and their bindings cleared before it goes, also when the store fails.
    UnbindOnExit unbind{targets, nTables};
    dx.SetSchema(&schema);
    dx.SetStoreTargets(targets);
    obj->DoDataExchange(dx);
    // The update finds the row only with the stamp the object read.
    if (!insert) {
      const int stamp = static_cast<int>(schema.tables[0].columns.size()) + 3;
      sqlite3_bind_int64(targets[0].stmt, stamp, obj->GetRowVersion());
      NoteGiven(*targets[0].bindings, stamp);
    }
    for (std::size_t t = 0; t < nTables; ++t) {
      sqlite3_stmt* s = targets[t].stmt;
      SettleBindings(targets[t]);
      int rc = Step(s);
      if (rc != SQLITE_DONE) ThrowError("Save", rc);
      bool missing = !insert && sqlite3_changes(m_db) == 0;
      if (missing && t == 0) CheckRowVersion(obj, schema);  // raises: another session changed the row
      if (missing) {
        // The row of this table is not there (the class gained a table): insert it.
        std::vector<ZRDataExchange::TableStore> one(nTables);
        prepare(one.data(), t, true);
        ZRDataExchange again(ZRDataExchange::DX_STORE, obj, this);
        UnbindOnExit unbindOne{one.data(), nTables};
        again.SetSchema(&schema);
        again.SetStoreTargets(one.data());
        obj->DoDataExchange(again);
        SettleBindings(one[t]);
        rc = Step(one[t].stmt);
        if (rc != SQLITE_DONE) ThrowError("Save", rc);
        unbindOne.written = true;
      }
    }
    pendingChildren.swap(dx.PendingChildren());
    pendingSets.swap(dx.PendingSets());
    unbind.written = true;
  }
  if (insert && obj->IsBusinessObject()) {
    sqlite3_stmt* s = CachedStmt("B|ZR_BOLIST", "INSERT OR REPLACE INTO ZR_BOLIST (OBJID, CLASSNO) VALUES (?1, ?2)");
    sqlite3_bind_blob(s, 1, &obj->GetObjId(), 10, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, schema.number);
    int rc = Step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) ThrowError("Save", rc);
  }
  if (obj->IsBusinessObject()) {
    auto* bo = static_cast<ZRBO*>(obj);
    if (bo->WriteLinks(*this)) ctx.linked.push_back(bo);
  }
  ctx.written.push_back(obj);
  if (!insert) ctx.updated.push_back(obj);
  if (!withChildren) return;
  for (ZRPersistent* child : pendingChildren) {
    if (child->IsDeleted()) DeleteObject(child, ctx);
    else if (!child->IsStored() || child->IsModified() || GetClassSchema(child->GetRuntimeClass()).hasOwnedChildren)
      StoreObject(child, ctx, true);
  }
  StoreSets(obj, pendingSets, ctx);
}

namespace {

// How far a set's walk fetches ahead, and how much of an object: an item
// or a line takes between 8 and 19 cache lines, and its row reads most of them.
constexpr std::size_t kFetchAhead = 2;
constexpr std::size_t kFetchBytes = 1024;

inline void FetchObject(const void* object) { korvel::PrefetchAround(object, 0, kFetchBytes); }

}  // namespace

void ZRDatabase::StoreSets(ZRPersistent* owner, std::vector<ZRDbAssocBase*>& sets, SaveContext& ctx) {
  for (ZRDbAssocBase* set : sets) {
    ZRDbAssocBaseDesc* d = set->GetDescription();
    if (!d) continue;
    ctx.sets.push_back(d);
    // (Asked first: a set without a trash list gets no side part made for one.)
    if (d->HasTrash())
      for (ZRPersistent* gone : d->Trash())
        if (gone->IsDeleted()) DeleteObject(gone, ctx);  // (one taken back elsewhere lives on)
    if (!d->GetPool()) continue;  // never loaded: nothing changed
    std::vector<ZRPersistent*> members;
    d->GetAll(members);
    // The children's foreign key names the owner: registered per concrete class.
    std::vector<ZRString> paths;
    ScopeGuard unregister([&paths] {
      for (auto& p : paths) ZRPersistent::RemoveForeignKeyValue(p);
    });
    const ZRRuntimeClass* lastClass = nullptr;
    // The classes whose path is registered: members of a few classes take
    // turns (groups and positions, roots and lines), and each turn asks
    // only this short list, not a path made anew.
    std::vector<const ZRRuntimeClass*> registered;
    for (std::size_t at = 0; at < members.size(); ++at) {
      ZRPersistent* child = members[at];
      // The members lie far apart in memory and are written one after the
      // other: the one after next is fetched while this one is written.
      if (at + kFetchAhead < members.size()) FetchObject(members[at + kFetchAhead]);
      if (child->IsDeleted()) {
        DeleteObject(child, ctx);
        continue;
      }
      const ClassSchema& cs = GetClassSchema(child->GetRuntimeClass());
      bool dirty = !child->IsStored() || child->IsModified() || d->IsAdded(child);
      if (!dirty && !cs.hasOwnedChildren) continue;
      if (child->GetRuntimeClass() != lastClass) {
        lastClass = child->GetRuntimeClass();
        if (std::find(registered.begin(), registered.end(), lastClass) == registered.end()) {
          registered.push_back(lastClass);
          ZRString path = ZRString(d->FkMember()) + "." + lastClass->m_className;
          if (std::find(paths.begin(), paths.end(), path) == paths.end()) {
            ZRPersistent::SetForeignKeyValue(path, owner->GetObjId());
            paths.push_back(path);
          }
        }
      }
      if (dirty) {
        ctx.schemaOfNext = &cs;
        StoreObject(child, ctx, true);
      } else {
        // Unchanged itself: only its own owned children may need writing.
        if (!ctx.Visit(child)) continue;
        ZRDataExchange dx(ZRDataExchange::DX_STORE, child, this);
        dx.SetSchema(&cs);
        dx.SetCollectOnly(true);
        child->DoDataExchange(dx);
        for (ZRPersistent* c : dx.PendingChildren()) {
          if (c->IsDeleted()) DeleteObject(c, ctx);
          else if (!c->IsStored() || c->IsModified()) StoreObject(c, ctx, true);
        }
        StoreSets(child, dx.PendingSets(), ctx);
      }
    }
  }
}

void ZRDatabase::ThrowException(const ZRString& message, const ZRString& method, int code) {
  throw ZRDbException(method, message, code);
}

int ZRDatabase::Save(ZRPersistent* object, int withChildren) {
  if (!object) return 0;
  if (object->GetDbIdx() >= 0 && object->GetDbIdx() != m_dbIdx)
    throw ZRDbException("Save", "the object belongs to another database");
  if (m_inTransaction) throw ZRDbException("Save", "a save is already running");
  if (m_readOnly) throw ZRDbException("Save", "project '" + m_path + "' is open for reading only");
  // A save inside a load writes outside the load's read transaction: it
  // sees the latest state and is stored at once.
  WriteGap gap(this);
  if (object->GetDbIdx() != m_dbIdx) object->SetDbIdx(m_dbIdx);
  EnsureSession();
  // Only the lock (the session's permission) decides whether the object may be
  // written. Whether it may be edited right now is another question: an LV
  // refuses edits while a breakdown is active, yet saving it must still work.
  if (object->GetPermission() != 2) {
    const long long holder = object->IsStored() ? GetLiveLockOwner(object->GetObjId()) : 0;
    throw ZRDbLockException("Save", ZRString(LockedObjectText(object) + " is locked by " +
                                             (holder != 0 ? LockHolderText(m_db, holder) : std::string("another user")) +
                                             " and cannot be saved"));
  }
  UpgradeFormerFormat();
  ++m_saving;
  bool savingEnded = false;
  auto endSaving = [this, &savingEnded] {
    if (!std::exchange(savingEnded, true)) --m_saving;
  };
  ScopeGuard saving(endSaving);
  if (!(object->GetState() & ZRPersistent::ZRP_NOPREPARE)) {
    if (object->IsDeleted()) object->BeforeDelete();
    object->BeforeSave();
  }

  SaveContext ctx;
  ctx.top = object;
  {
    sqlite3_stmt* s = CachedStmt("L|ZR_LOCKS|foreign", "SELECT COUNT(*) FROM ZR_LOCKS WHERE SESSION <> ?1");
    sqlite3_bind_int64(s, 1, m_session);
    int rc = sqlite3_step(s);
    ctx.foreignLocks = rc == SQLITE_ROW && sqlite3_column_int64(s, 0) > 0;
    sqlite3_reset(s);
  }
  Exec("BEGIN IMMEDIATE", "Save");
  m_inTransaction = true;
  try {
    StoreObject(object, ctx, withChildren != 0);
    Exec("COMMIT", "Save");
  } catch (...) {
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
    ClearCaches();  // table layouts may have been rolled back
    m_ensuredFast.clear();
    throw;
  }
  m_inTransaction = false;
  // In the file: what the objects hear from now on cannot fail the save.
  endSaving();
  if (ctx.ddl) ClearCaches();
  m_ensured.insert(ctx.ensured.begin(), ctx.ensured.end());

  // The save is in the file: now the objects' marks follow (before any object
  // is let go below).
  ctx.ClearVisits();
  for (ZRDbAssocBaseDesc* d : ctx.sets) d->ClearAdded();
  for (ZRPersistent* p : ctx.updated) p->SetRowVersion(p->GetRowVersion() + 1);
  for (ZRBO* bo : ctx.linked) bo->LinksSaved();
  for (ZRPersistent* p : ctx.written) {
    p->SetStateBits(ZRPersistent::ZRP_STORED, true);
    if (p != object) p->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  }
  for (ZRPersistent* p : ctx.deleted) {
    p->SetStateBits(ZRPersistent::ZRP_STORED, false);
    UnregisterObject(p);
  }
  // The children hear of the save in the order they were written, deleted
  // ones last and while they still live; the saved object hears it after them.
  for (ZRPersistent* p : ctx.written)
    if (p != object) p->AfterSave();
  for (ZRPersistent* p : ctx.deleted)
    if (p != object) p->AfterSave();
  // Deleted children leave the sets and trash lists that held them; children
  // taken back by another owner leave the trash without being deleted.
  std::vector<ZRPersistent*> release;
  std::set<ZRPersistent*> deleted(ctx.deleted.begin(), ctx.deleted.end());
  for (ZRDbAssocBaseDesc* d : ctx.sets) {
    if (d->HasTrash()) {
      std::vector<ZRPersistent*> trash = d->Trash();
      for (ZRPersistent* t : trash)
        if (deleted.count(t) || !t->IsDeleted()) d->ReleaseFromTrash(t);
    }
    // Members leave only when the save deleted some: no copy of every member list otherwise.
    if (deleted.empty()) continue;
    if (ZRObjectPool* pool = d->GetPool()) {
      std::vector<ZRPersistent*> members = pool->Members();
      for (ZRPersistent* m : members)
        if (deleted.count(m) && pool->Remove(m)) release.push_back(m);
    }
  }
  object->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  object->AfterSave();
  for (ZRPersistent* p : release) p->Delete();
  return 1;
}

// --- business objects, links, options, settings ---------------------------------------------

std::vector<std::pair<ZRPObjId, unsigned short>> ZRDatabase::ListBusinessObjects() {
  std::vector<std::pair<ZRPObjId, unsigned short>> out;
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("SELECT OBJID, CLASSNO FROM ZR_BOLIST ORDER BY OBJID");
  stmt.Execute();
  while (stmt.FetchNext())
    out.emplace_back(stmt.GetObjId(0), static_cast<unsigned short>(stmt.GetInt64(1)));
  return out;
}

ZRProjekt* ZRDatabase::GetProject() {
  if (!m_project) m_project = std::make_unique<ZRProjekt>(this);
  return m_project.get();
}

void ZRDatabase::SetLinks(const ZRPObjId& from, const char* kind, const std::vector<ZRPObjId>& to) {
  bool own = !m_inTransaction;
  WriteGap gap(this);
  if (own) Exec("BEGIN IMMEDIATE", "SetLinks");
  try {
    ZRSqlStmt del(this);
    del.SetSqlStmtText("DELETE FROM ZR_LINKS WHERE FROMID = ?1 AND KIND = ?2");
    del.BindParam(1, from);
    del.BindParam(2, ZRString(kind ? kind : ""));
    del.Execute();
    ZRSqlStmt ins(this);
    ins.SetSqlStmtText("INSERT INTO ZR_LINKS (FROMID, KIND, POS, TOID) VALUES (?1, ?2, ?3, ?4)");
    for (std::size_t i = 0; i < to.size(); ++i) {
      if (korvel::pid::IsNull(to[i])) continue;
      ins.BindParam(1, from);
      ins.BindParam(2, ZRString(kind ? kind : ""));
      ins.BindParam(3, static_cast<long long>(i));
      ins.BindParam(4, to[i]);
      ins.Execute();
    }
    if (own) Exec("COMMIT", "SetLinks");
  } catch (...) {
    if (own) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<ZRPObjId> ZRDatabase::GetLinks(const ZRPObjId& from, const char* kind) {
  std::vector<ZRPObjId> out;
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("SELECT TOID FROM ZR_LINKS WHERE FROMID = ?1 AND KIND = ?2 ORDER BY POS");
  stmt.BindParam(1, from);
  stmt.BindParam(2, ZRString(kind ? kind : ""));
  stmt.Execute();
  while (stmt.FetchNext()) out.push_back(stmt.GetObjId(0));
  return out;
}

std::vector<ZRPObjId> ZRDatabase::GetLinkSources(const ZRPObjId& to) {
  std::vector<ZRPObjId> out;
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("SELECT DISTINCT FROMID FROM ZR_LINKS WHERE TOID = ?1 ORDER BY FROMID");
  stmt.BindParam(1, to);
  stmt.Execute();
  while (stmt.FetchNext()) out.push_back(stmt.GetObjId(0));
  return out;
}

bool ZRDatabase::ReadOption(unsigned id, const ZRString& context, ZRString& value) {
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("SELECT VALUE FROM ZR_OPTIONS WHERE OPTID = ?1 AND CONTEXT = ?2");
  stmt.BindParam(1, static_cast<long long>(id));
  stmt.BindParam(2, context);
  stmt.Execute();
  if (!stmt.FetchNext()) return false;
  value = stmt.GetText(0);
  return true;
}

void ZRDatabase::WriteOption(unsigned id, const ZRString& context, const ZRString& value) {
  WriteGap gap(this);
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("INSERT OR REPLACE INTO ZR_OPTIONS (OPTID, CONTEXT, VALUE) VALUES (?1, ?2, ?3)");
  stmt.BindParam(1, static_cast<long long>(id));
  stmt.BindParam(2, context);
  stmt.BindParam(3, value);
  stmt.Execute();
}

int ZRDatabase::GetTypeFlag() {
  if (m_typeFlag < 0) {
    ZRSqlStmt stmt(this);
    stmt.SetSqlStmtText("SELECT VALUE FROM ZR_PROJECT WHERE KEY = 'TYPEFLAG'");
    stmt.Execute();
    m_typeFlag = stmt.FetchNext() ? static_cast<int>(std::strtol(stmt.GetText(0).c_str(), nullptr, 10)) : 0;
  }
  return m_typeFlag;
}

void ZRDatabase::SetTypeFlag(int flag) {
  WriteGap gap(this);
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("INSERT OR REPLACE INTO ZR_PROJECT (KEY, VALUE) VALUES ('TYPEFLAG', ?1)");
  stmt.BindParam(1, ZRString(std::to_string(flag)));
  stmt.Execute();
  m_typeFlag = flag;
}

unsigned ZRDatabase::GetProjectNo() {
  if (m_projectNo < 0) {
    ZRString text;
    long number = 0;
    if (ReadSetting("PROJECTNO", text)) number = std::strtol(text.c_str(), nullptr, 10);
    m_projectNo = number > 0 && number <= 0xFFFF ? number : 0;
  }
  return static_cast<unsigned>(m_projectNo);
}

void ZRDatabase::SetProjectNo(unsigned number) {
  if (number > 0xFFFF) throw ZRDbException("SetProjectNo", "a project number goes up to 65535");
  WriteSetting("PROJECTNO", ZRString(std::to_string(number)));
  m_projectNo = static_cast<long>(number);
}

bool ZRDatabase::ReadSetting(const ZRString& key, ZRString& value) {
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("SELECT VALUE FROM ZR_PROJECT WHERE KEY = ?1");
  stmt.BindParam(1, key);
  stmt.Execute();
  if (!stmt.FetchNext()) return false;
  value = stmt.GetText(0);
  return true;
}

void ZRDatabase::WriteSetting(const ZRString& key, const ZRString& value) {
  WriteGap gap(this);
  ZRSqlStmt stmt(this);
  stmt.SetSqlStmtText("INSERT OR REPLACE INTO ZR_PROJECT (KEY, VALUE) VALUES (?1, ?2)");
  stmt.BindParam(1, key);
  stmt.BindParam(2, value);
  stmt.Execute();
}

namespace {

// The id columns of every persistent class's tables, by table (the row id
// OBJID only with `withRowId`).
std::map<std::string, std::set<std::string>> IdColumnsByTable(bool withRowId) {
  std::map<std::string, std::set<std::string>> idColumns;
  for (const ZRRuntimeClass* rc : theClassManager.GetDerivedClasses("ZRPersistent")) {
    if (!rc->m_pfnCreateObject) continue;
    const ClassSchema* schema = nullptr;
    try {
      schema = &GetClassSchema(rc);
    } catch (const ZRException&) {
      continue;
    }
    for (const auto& ts : schema->tables)
      for (std::size_t i = 0; i < ts.columns.size(); ++i)
        if (ts.types[i] == ZRColType::ObjId && (withRowId || ts.columns[i] != "OBJID"))
          idColumns[ts.name].insert(ts.columns[i]);
  }
  return idColumns;
}

}  // namespace

long ZRDatabase::RefExist(ZRPersistent* owner, ZRPersistent* object) {
  if (!owner || !object || !korvel::pid::IsValid(owner->GetObjId()) || !korvel::pid::IsValid(object->GetObjId()))
    return 0;
  // Every table with at least two id columns, over all persistent classes.
  const std::map<std::string, std::set<std::string>> idColumns = IdColumnsByTable(true);
  long total = 0;
  for (auto& [table, columns] : idColumns) {
    if (columns.size() < 2) continue;
    const TableInfo& info = GetTableInfo(table);
    if (!info.exists) continue;
    std::string any1, any2;
    for (const auto& c : columns) {
      if (std::find(info.columns.begin(), info.columns.end(), c) == info.columns.end()) continue;
      any1 += (any1.empty() ? "" : " OR ") + c + " = ?1";
      any2 += (any2.empty() ? "" : " OR ") + c + " = ?2";
    }
    if (any1.empty()) continue;
    ZRSqlStmt stmt(this);
    stmt.SetSqlStmtText(ZRString("SELECT COUNT(*) FROM " + table + " WHERE (" + any1 + ") AND (" + any2 + ")"));
    stmt.BindParam(1, owner->GetObjId());
    stmt.BindParam(2, object->GetObjId());
    long count = 0;
    stmt.Bind(1, &count);
    stmt.Execute();
    stmt.FetchNext();
    total += count;
  }
  return total;
}

bool ZRDatabase::FindReferrer(const ZRPersistent* object, const std::vector<std::string>& skip, std::string& table,
                              std::string& column, ZRPObjId& row) {
  if (!object || !korvel::pid::IsValid(object->GetObjId())) return false;
  const std::map<std::string, std::set<std::string>> idColumns = IdColumnsByTable(false);
  for (auto& [name, columns] : idColumns) {
    if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    const TableInfo& info = GetTableInfo(name);
    if (!info.exists) continue;
    for (const auto& c : columns) {
      if (std::find(info.columns.begin(), info.columns.end(), c) == info.columns.end()) continue;
      sqlite3_stmt* s = CachedStmt("R|" + name + "|" + c, "SELECT OBJID FROM " + name + " WHERE " + c + " = ?1 LIMIT 1");
      sqlite3_bind_blob(s, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
      const int rc = Step(s);
      bool found = false;
      if (rc == SQLITE_ROW) {
        found = true;
        row = ZRPObjId{};
        if (sqlite3_column_bytes(s, 0) == 10) std::memcpy(&row, sqlite3_column_blob(s, 0), 10);
      }
      sqlite3_reset(s);
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) ThrowError("FindReferrer", rc);
      if (found) {
        table = name;
        column = c;
        return true;
      }
    }
  }
  return false;
}

bool ZRDatabase::GetColumnOfMember(const ZRRuntimeClass* rc, const char* member, ZRString& table,
                                   ZRString& column) {
  if (!rc || !member) return false;
  ZRModelObject* mo = rc->CreateObject();
  auto* p = dynamic_cast<ZRPersistent*>(mo);
  if (!p) {
    if (mo) mo->Delete();
    return false;
  }
  korvel::platform::ClassSchema found;
  found.rc = rc;
  try {
    ZRDataExchange dx(ZRDataExchange::DX_REDECLARE, p, nullptr);
    dx.SetMemberName(member);
    dx.SetSchemaForDeclare(&found);
    p->DoDataExchange(dx);
  } catch (...) {
    p->Delete();
    throw;
  }
  p->Delete();
  if (found.decls.empty()) return false;
  const auto& d = found.decls.front();
  if (d.table == ZR_ALL_TABLES) {
    table = GetClassSchema(rc).tables[0].name;
  } else {
    table = d.table;
  }
  column = d.column;
  return true;
}
