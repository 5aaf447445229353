#pragma once
// The project database: one SQLite file per project.
//
// - Opening checks that the file is a Korvel project (application id and
//   framework tables) before anything is written; a corrupt or foreign file
//   raises ZRDbException and is left as it is.
// - The schema is made from the declarations of the persistent classes: one
//   table per declared table, OBJID (10-byte BLOB) as primary key, CLASSNO (the
//   class's registration number) and the typed columns.
// - One in-memory object per object id (identity map).
// - Save() of a business object runs in one transaction (WAL journal,
//   synchronous=FULL); any fault rolls back, the file keeps its state and the
//   objects keep their modified marks.
// - Locks are rows of ZR_LOCKS owned by this connection's session, so two
//   processes on one file cannot both change one object.
// - ZRSqlStmt carries values only as bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRDbException.h"
#include "platform/ZRIdentityMap.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRPersistent.h"

class ZRDatabase;
class ZRProjekt;
class ZRDbAssocBase;

class ZRSqlStmt {
 public:
  explicit ZRSqlStmt(ZRDatabase* db);
  ~ZRSqlStmt();
  ZRSqlStmt(const ZRSqlStmt&) = delete;
  ZRSqlStmt& operator=(const ZRSqlStmt&) = delete;

  // The statement text with "?" (or "?NNN") where values go; flags are unused.
  void SetSqlStmtText(const ZRString& text, int flags = 0);
  void Prepare();
  // Values, 1-based. An empty number and a NaN are NULL; the null id is NULL.
  void BindParam(int index, long long value);
  void BindParam(int index, int value) { BindParam(index, static_cast<long long>(value)); }
  void BindParam(int index, double value);
  void BindParam(int index, const ZRNumber& value);
  void BindParam(int index, const ZRString& value);
  void BindParam(int index, const char* value) { BindParam(index, ZRString(value)); }
  void BindParam(int index, const ZRPObjId& value);
  void BindNull(int index);
  // Output binding: the column (1-based) is copied into *target by FetchNext.
  void Bind(int column, long* target);
  // Runs the statement up to its first row.
  void Execute();
  // 1 when a row is there (outputs filled), 0 at the end.
  int FetchNext();
  // Columns of the current row, 0-based.
  bool IsNull(int col) const;
  long long GetInt64(int col) const;
  double GetDouble(int col) const;
  ZRString GetText(int col) const;
  ZRPObjId GetObjId(int col) const;
  int GetChanges() const;

 private:
  void Check(int rc, const char* method) const;
  ZRDatabase* m_db;
  ZRString m_text;
  sqlite3_stmt* m_stmt = nullptr;
  bool m_rowPending = false;
  bool m_done = false;
  std::vector<std::pair<int, long*>> m_outputs;
};

class ZRDatabase {
 public:
  // ZRDB_READONLY reads an existing project without changing a byte of it
  // (no journal switch, no session, no save).
  enum OpenMode : int { ZRDB_OPEN_EXISTING = 0, ZRDB_CREATE = 1, ZRDB_READONLY = 2 };

  // Opens (or with ZRDB_CREATE makes) a project file. Before anything is
  // read, the schema is vetted (no trigger, view or virtual table; framework
  // tables complete; every column name an identifier); opened for writing,
  // the sessions and locks of ended processes are cleaned.
  static std::unique_ptr<ZRDatabase> Open(const ZRString& path, int mode = ZRDB_OPEN_EXISTING);
  bool IsReadOnly() const { return m_readOnly; }
  ~ZRDatabase();
  ZRDatabase(const ZRDatabase&) = delete;
  ZRDatabase& operator=(const ZRDatabase&) = delete;

  int GetDbIdx() const { return m_dbIdx; }
  const ZRString& GetDatabaseName() const { return m_path; }
  sqlite3* GetHandle() const { return m_db; }
  ZRSqlStmt* CreateSqlStmt() { return new ZRSqlStmt(this); }
  void SetProjectEnviroment() {}
  void SetBOEnviroment() {}

  // --- objects ------------------------------------------------------------
  // Raises the database exception with the message, the method and the code
  // (a preparation that refuses a save ends it so).
  [[noreturn]] static void ThrowException(const ZRString& message, const ZRString& method, int code);
  // A new id for the object (kept by the object and the identity map).
  ZRPObjId GetNewObjectId(ZRPersistent* object);
  // Room in the identity map for `more` objects about to get their ids (a
  // save that knows how many of its objects are new): the map takes the
  // size it would have grown to, at once.
  void ReserveObjects(std::size_t more) { m_objects.ReserveMore(more); }
  // Saves the object (with its owned children when withChildren is 1) in one
  // transaction. Every object written or deleted is prepared by its BeforeSave
  // first (the object itself before the transaction, each child once, after
  // its owner), unless its state has the skip bit 0x10; after the commit every
  // child, then the object, hears AfterSave. Raises ZRDbException
  // (ZRDbLockException for a locked object, one naming the child whose
  // preparation failed); the file then is as before and every object keeps
  // its modified mark.
  int Save(ZRPersistent* object, int withChildren = 1);
  // Reads the object's row again (its own members; loaded sets are emptied).
  int Reload(ZRPersistent* object);
  // Whether the object's stored row is no longer the one it was read from
  // (another connection saved it since; false for a table without stamps).
  bool IsRowChanged(ZRPersistent* object);

  // Everything read while one lives is read from one state of the file,
  // whatever another process saves meanwhile: the outermost opens a read
  // transaction and ends it; loads nested in it (hooks, resolvers) share it.
  // A write of this connection meanwhile (a save, a lock, a new session,
  // an option) ends it first and opens a new one after the write, so the
  // write is stored at once and sees the latest state. A failure to end the
  // transaction is raised (unless another exception is on its way out).
  class ReadScope {
   public:
    explicit ReadScope(ZRDatabase* db);
    ~ReadScope() noexcept(false);
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    ZRDatabase* m_db;
    int m_uncaught;
  };
  // Whether a read transaction of a ReadScope is open now.
  bool InReadScope() const { return m_readTxn; }
  // The object with this id: the one in memory, or loaded. `expected` limits
  // the search to that class and its derived classes (null: every class).
  // Null when there is no such row; ZRDbException for a malformed row or an
  // unknown class number (the row is left as it is).
  ZRPersistent* LoadObject(const ZRPObjId& id, const ZRRuntimeClass* expected = nullptr);
  ZRPersistent* LookUp(const ZRPObjId& id) const;
  // Objects of class childClass (and derived) whose member fkMember holds ownerId.
  std::vector<ZRPersistent*> LoadChildren(const char* childClass, const char* fkMember,
                                          const ZRPObjId& ownerId);
  // Stored rows in `table` whose `column` holds the id (0 when none).
  long RefExist(const char* table, const char* column, const ZRPObjId& id);
  // True when no object with the id is in memory and `table` holds no row
  // with it. A read that fails raises (ZRDbException): it is no answer.
  bool RowMissing(const char* table, const ZRPObjId& id);
  // Stored rows of any class that refer both to `owner` and to `object` (the
  // references to a master-data object within an LV, say).
  long RefExist(ZRPersistent* owner, ZRPersistent* object);
  // A stored row of another table that refers to `object` in one of its id
  // columns: its table, column and id; false when none does. Tables named
  // in `skip` (rows that belong to the object's own keeping) are not asked.
  bool FindReferrer(const ZRPersistent* object, const std::vector<std::string>& skip, std::string& table,
                    std::string& column, ZRPObjId& row);
  // Whether the file has the table (a table is made by the first save that needs it).
  bool HasTable(const char* table);

  // A reference column that alone ties its rows to their owner (the LV of a
  // breakdown structure, the bidder of a condition): a row whose id there
  // names no row of `target` belongs to nothing the model loads. Opening a
  // project tells of each such row once (table, row, column, id, `outcome`);
  // the rows stay as they are. Registered by the classes of those tables.
  struct OwnerReference {
    const char* table;
    const char* column;
    const char* target;
    const char* outcome;
  };
  static void RegisterOwnerReference(const OwnerReference& reference);
  // The table and column of a member of a class, found by the re-declaration
  // pass (command 3); false when the class has no such member.
  static bool GetColumnOfMember(const ZRRuntimeClass* rc, const char* member, ZRString& table, ZRString& column);

  // --- business objects of the project -------------------------------------
  // Ids and registration numbers of the business objects stored, in id order.
  std::vector<std::pair<ZRPObjId, unsigned short>> ListBusinessObjects();
  ZRProjekt* GetProject();

  // --- links (references that are no column), ordered per kind -------------
  void SetLinks(const ZRPObjId& from, const char* kind, const std::vector<ZRPObjId>& to);
  std::vector<ZRPObjId> GetLinks(const ZRPObjId& from, const char* kind);
  std::vector<ZRPObjId> GetLinkSources(const ZRPObjId& to);

  // --- options -----------------------------------------------------------
  bool ReadOption(unsigned id, const ZRString& context, ZRString& value);
  void WriteOption(unsigned id, const ZRString& context, const ZRString& value);

  // --- project settings ----------------------------------------------------
  // Text settings of the project by key; false when the key is not there.
  bool ReadSetting(const ZRString& key, ZRString& value);
  void WriteSetting(const ZRString& key, const ZRString& value);
  // The project's type flag (read once per connection; SetTypeFlag keeps it).
  int GetTypeFlag();
  void SetTypeFlag(int flag);
  // The project's number (1 to 65535; 0 for a project without one): related
  // projects are told apart by it, and every id made from now on carries it
  // (korvel::pid::ProjectNo).
  unsigned GetProjectNo();
  void SetProjectNo(unsigned number);

  // --- locks --------------------------------------------------------------
  int LockObject(ZRPersistent* object, ZRString* reason);
  int UnlockObject(ZRPersistent* object);
  // The session holding the object's lock, 0 when none.
  long long GetLockOwner(const ZRPObjId& id);
  // The same, but 0 for the lock of a session whose process has ended.
  long long GetLiveLockOwner(const ZRPObjId& id);
  // False for a session whose process on this host has ended (or that is gone).
  bool IsSessionAlive(long long session);
  // This connection's session number (0 until one was needed).
  long long GetSession() const { return m_session; }

  // Whether the connection checks persistent references (whether a stored "not
  // referenced" mark decides); off unless set.
  bool IsCheckingPersistentReferences() const { return m_checkPersistentReferences; }
  void SetCheckingPersistentReferences(bool on) { m_checkPersistentReferences = on; }

  // --- test hook ------------------------------------------------------------
  // The n-th statement (1-based) run from now on fails; 0 switches it off.
  void SetFailAtStatement(int n) { m_failAt = n; m_statementCount = 0; }

  // --- limits ----------------------------------------------------------------
  // No statement runs longer than this many virtual-machine steps: one that
  // would is stopped with a ZRDbException. 0 restores the default.
  void SetStatementStepLimit(long long steps);
  long long GetStatementStepLimit() const { return m_stepLimit; }

  // --- used by the layer ------------------------------------------------------
  void RegisterObject(ZRPersistent* object);
  void UnregisterObject(ZRPersistent* object);
  bool InTransaction() const { return m_inTransaction; }
  // Whether a save runs: from the saved object's preparation to the commit.
  // A look-up that fails on a fault of the file then fails the save.
  bool IsSaving() const { return m_saving > 0; }
  [[noreturn]] void ThrowError(const char* method, int rc) const;
  int Step(sqlite3_stmt* stmt);  // counts statements for the test hook
  void Exec(const char* sql, const char* method);

 private:
  friend class ZRDatabaseManager;
  bool m_checkPersistentReferences = false;
  struct SaveContext;
  class Stepping;
  class WriteGap;
  void BeginRead();
  void EndRead();
  struct TableInfo {
    bool exists = false;
    std::vector<std::string> columns;
  };

  ZRDatabase() = default;
  void CheckProject();
  void CleanEndedSessions();
  // Tells of the rows whose registered owner reference names no row.
  void ReportOwnerlessRows();
  static int OnProgress(void* self);
  static int OnTrace(unsigned kind, void* self, void*, void*);
  void CreateFrameworkTables();
  // A file of the former format gets the present indexes and format record
  // in one transaction of its own (the first save of the connection does it).
  void UpgradeFormerFormat();
  // A statement run through Step (the test hook counts it).
  void RunCounted(const std::string& sql, const char* method);
  void EnsureSession();
  void DropSession(long long session);
  const TableInfo& GetTableInfo(const std::string& table);
  // "SELECT OBJID, CLASSNO" and, when the table carries it, the row's stamp.
  static std::string SelectHead(const TableInfo& info);
  void EnsureTables(const korvel::platform::ClassSchema& schema, SaveContext& ctx);
  // A prepared statement of the key, reset and cleared: one that no load is
  // stepping now (a spare is prepared when each of the key is).
  sqlite3_stmt* CachedStmt(const std::string& key, const std::string& sql);
  sqlite3_stmt* StoreStmt(const korvel::platform::ClassSchema& schema, std::size_t table, bool insert,
                          korvel::platform::StoreBindings** bindings = nullptr);
  void ClearCaches();
  // Drops the insert and update statements per class (they stay cached by
  // their text) with what their parameters hold.
  void ForgetStoreStmts();
  // `declColumns`: for a class with one table, the statement column of
  // each declaration (null to look every column up).
  ZRPersistent* LoadRow(const korvel::platform::ClassSchema& schema, const ZRPObjId& id,
                        sqlite3_stmt* mainStmt, const int* mainMap, const int* declColumns = nullptr);
  void LoadExtraTables(const korvel::platform::ClassSchema& schema, ZRPersistent* obj,
                       std::vector<ZRDataExchange::TableLoad>& loads,
                       std::vector<std::vector<int>>& maps, Stepping& stepping);
  void StoreObject(ZRPersistent* obj, SaveContext& ctx, bool withChildren);
  void DeleteObject(ZRPersistent* obj, SaveContext& ctx);
  // Raises ZRDbConflictException when the object's row is not as the object
  // read it (another session changed or deleted it).
  void CheckRowVersion(ZRPersistent* obj, const korvel::platform::ClassSchema& schema);
  void StoreSets(ZRPersistent* owner, std::vector<ZRDbAssocBase*>& sets, SaveContext& ctx);
  void CheckWriteAllowed(ZRPersistent* obj, SaveContext& ctx);
  void Prepare(ZRPersistent* obj, SaveContext& ctx);
  const korvel::platform::ClassSchema& SchemaOf(ZRPersistent* obj);

  sqlite3* m_db = nullptr;
  ZRString m_path;
  int m_dbIdx = -1;
  long long m_session = 0;
  std::uint32_t m_idCounter = 0;
  long m_projectNo = -1;  // read from the settings on first use
  int m_typeFlag = -1;    // the same: the calculation asks it per position
  bool m_inTransaction = false;
  // Read scopes open, and whether the outermost holds a read transaction.
  int m_readDepth = 0;
  bool m_readTxn = false;
  int m_saving = 0;
  bool m_formerFormat = false;  // the file still has the former index set
  int m_failAt = 0;
  int m_statementCount = 0;
  bool m_readOnly = false;
  long long m_stepLimit = 0;
  long long m_stepsRun = 0;       // of the statement running now, in progress calls
  bool m_stoppedByLimit = false;
  korvel::platform::IdentityMap m_objects;
  std::map<std::string, TableInfo> m_tableInfo;
  std::set<std::string> m_ensured;  // classes whose tables were checked against their columns
  // Prepared statements by key; a key holds more than one statement when a
  // load ran inside another that was stepping the first (see Stepping).
  std::multimap<std::string, sqlite3_stmt*> m_stmts;
  // Statements a load is stepping now: CachedStmt never hands them out, so
  // a load nested in another (a hook, a resolver) cannot reset its rows.
  std::unordered_set<sqlite3_stmt*> m_stepping;
  // Stepping statements whose table changed meanwhile: finalized when their
  // load lets go of them.
  std::vector<sqlite3_stmt*> m_retired;
  // Insert and update statements per class and table (owned by m_stmts).
  struct ClassStmts {
    std::vector<sqlite3_stmt*> insert, update;
    // What each statement's parameters hold between its rows.
    std::vector<std::unique_ptr<korvel::platform::StoreBindings>> insertBindings, updateBindings;
  };
  std::unordered_map<const korvel::platform::ClassSchema*, ClassStmts> m_classStmts;
  std::unordered_set<const korvel::platform::ClassSchema*> m_ensuredFast;
  std::unique_ptr<ZRProjekt> m_project;
};

class ZRDatabaseManager {
 public:
  constexpr ZRDatabaseManager() = default;
  // Raises ZRDbException when no database has the index.
  ZRDatabase* GetDatabase(int idx) const;
  ZRDatabase* SafeGetDatabase(int idx) const;
  int Register(ZRDatabase* db);
  void Unregister(int idx);
  // The open database of the project with the number (0 finds none).
  ZRDatabase* FindProjectDatabase(unsigned projectNo) const;
  // The numbers of the open projects, each once, ascending.
  std::vector<unsigned> GetOpenProjectNumbers() const;
  // The object of the id from the open database of the project the id names,
  // of the class (and derived) when given: the one in memory or loaded. Null
  // when that project is not open, there is no such row, the row cannot be
  // read, or the object is marked deleted.
  ZRPersistent* FindObject(const ZRPObjId& id, const ZRRuntimeClass* expected = nullptr) const;
  // Whether an open database keeps `object` under the id (compared, never
  // read): a reference that holds an object and its id asks before it uses
  // the object, which may have gone meanwhile (read again, or let go of).
  bool IsLive(const ZRPersistent* object, const ZRPObjId& id, const ZRDatabase* first = nullptr) const;
};

extern ZRDatabaseManager theDatabaseManager;

// Process-wide settings of the persistence: the text that progress displays show.
class ZRDatabaseGlobals {
 public:
  const ZRString& GetProgressContext() const { return m_progressContext; }
  void SetProgressContext(const ZRString& text) { m_progressContext = text; }

 private:
  ZRString m_progressContext;
};

extern ZRDatabaseGlobals theDatabaseGlobals;
