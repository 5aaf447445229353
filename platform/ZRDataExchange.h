#pragma once
// The exchange object handed to every DoDataExchange. A persistent class calls
// its base class's DoDataExchange first, then acts member by member on the
// command:
//   DX_DECLARE   (0) declares the member's column (table, column, member, class)
//   DX_LOAD      (1) maps the member to its column and loads it from the row
//   DX_STORE     (2) stores it; when an object id is registered for the path
//                    "<member>.<class name>" (ZRPersistent::GetForeignKeyValue2)
//                    that id is written instead and read back into the member
//   DX_REDECLARE (3) declares the column again when GetMemberName() names it
// Exchange() does all four for one plain member. Values travel only as bound
// parameters; table and column names must be identifiers.
//
// Stored forms: texts UTF-8 TEXT; numbers REAL, empty as NULL; dates the packed
// integer (0 empty); times the integer (8,640,001 empty); timestamps the double
// (8,847,360,000,000 empty); object ids 10-byte BLOBs (NULL for the null id).

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ZRPersistent.h"
#include "support/ZRDate.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"
#include "support/ZRTime.h"

struct sqlite3_stmt;
struct sqlite3_value;
class ZRDbAssocBase;

enum class ZRColType : int { Text, Integer, Number, Date, Time, Timestamp, ObjId, Blob, Double };

// Table name under which a column is declared for whichever table is the
// object's main table (the item tables all have CHILDNUM).
inline constexpr const char* ZR_ALL_TABLES = "ALL_TABLES";

namespace korvel::platform {
struct ClassSchema;
struct ColumnDecl;
class SaveSession;

// The parameters of a cached store statement as they stand between its rows:
// a row rebinds only what it changes. A parameter holding a short value (a
// text or bytes of up to kSlotBytes - 2, most often the empty text) keeps it
// in its own slot, and the next row giving the same value there binds
// nothing; one the next row leaves out is set NULL before that row runs.
// Longer bytes bound without a copy lie in `keep`. All of it lives as long as
// the statement. Bits are indexed by parameter number.
struct StoreBindings {
  static constexpr std::size_t kSlotBytes = 16;  // length, kind, bytes
  std::vector<std::uint64_t> held;     // not NULL
  std::vector<std::uint64_t> slotted;  // bound from its slot
  std::vector<std::uint64_t> given;    // given a value or NULL by the row being written
  std::vector<unsigned char> slots;    // kSlotBytes per parameter
  std::vector<char> keep;
  std::size_t kept = 0;
  unsigned char id[16] = {};  // the row's id (parameter 1)
};
}  // namespace korvel::platform

class ZRDataExchange {
 public:
  enum Command : int { DX_DECLARE = 0, DX_LOAD = 1, DX_STORE = 2, DX_REDECLARE = 3 };

  int GetCommand() const { return m_command; }
  // The member asked for by a re-declaration (command 3).
  const ZRString& GetMemberName() const { return m_memberName; }
  ZRPersistent* GetObject() const { return m_object; }
  ZRDatabase* GetDatabase() const { return m_database; }

  // --- whole protocol for one plain member -------------------------------
  void Exchange(const char* table, const char* column, const char* member, ZRString& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, ZRNumber& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, ZRDate& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, ZRTime& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, ZRTimestamp& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, int& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, long& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, long long& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, short& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, unsigned char& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, double& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, ZRPObjId& v, unsigned short classId = 0);
  void Exchange(const char* table, const char* column, const char* member, std::vector<std::uint8_t>& v, unsigned short classId = 0);

  // --- the single steps --------------------------------------------------
  void AddTabCol(const char* table, const char* column, const char* member, ZRColType type, unsigned short classId = 0);
  void SetTabCol(const char* table, const char* column, const char* member, ZRColType type, unsigned short classId = 0);
  // Maps a member to its column for loading; true when the row holds that column.
  bool MapFk(const char* member, const char* table, const char* column);

  // Load from the current row; a NULL or missing column gives the empty value.
  void GetData(const char* table, const char* column, ZRString& v);
  void GetData(const char* table, const char* column, ZRNumber& v);
  void GetData(const char* table, const char* column, ZRDate& v);
  void GetData(const char* table, const char* column, ZRTime& v);
  void GetData(const char* table, const char* column, ZRTimestamp& v);
  void GetData(const char* table, const char* column, long long& v);
  void GetData(const char* table, const char* column, double& v);
  void GetData(const char* table, const char* column, ZRPObjId& v);
  void GetData(const char* table, const char* column, std::vector<std::uint8_t>& v);

  // The reads of a cell that may be damaged: they never raise. A cell of
  // another kind (a text or bytes in a number or integer column, anything but
  // an object id in an id column, an infinite number) gives the empty value
  // (0, the null id) and false; `cell` then gets the cell as text for the
  // message that names it. A NULL or missing column is the empty value.
  bool ReadCell(const char* table, const char* column, ZRNumber& v, ZRString& cell);
  bool ReadCell(const char* table, const char* column, long long& v, ZRString& cell);
  bool ReadCell(const char* table, const char* column, ZRPObjId& v, ZRString& cell);
  // A date: an integer that packs no valid date is damaged as well.
  bool ReadCell(const char* table, const char* column, ZRDate& v, ZRString& cell);
  bool ReadCell(const char* table, const char* column, ZRTimestamp& v, ZRString& cell);

  // A cell the load could not read, as SQLite held it (its type and its
  // value), so that a store can write it back unchanged: a damaged cell is
  // read as empty, but no save may turn it into that empty value unasked.
  struct KeptCell {
    int type = 0;  // SQLite's type of the value; 0: nothing kept
    double real = 0;
    long long integer = 0;
    std::string bytes;
  };
  // The cell of the current row as it is stored (nothing kept for a NULL or
  // missing column).
  void KeepCell(const char* table, const char* column, KeptCell& kept);
  // Writes a kept cell into the row being written, exactly as it was read.
  void StoreKeptCell(const char* table, const char* column, const KeptCell& kept);
  // Keeps the current row's cell of the column, which the load found
  // damaged, with the object being loaded: every later store of the object
  // writes that cell back as it was stored while the member still gives
  // `readAs` (the stored form of the value the damaged cell was read as);
  // a store of another value drops it (the user set that value). A load of
  // the object starts afresh.
  void KeepDamagedCell(const char* table, const char* column, const KeptCell& readAs);
  // The stored forms of the values a damaged cell reads as.
  static KeptCell ReadAsNull() { return KeptCell{5 /* SQLITE_NULL */, 0, 0, {}}; }
  static KeptCell ReadAsInteger(long long v) { return KeptCell{1 /* SQLITE_INTEGER */, 0, v, {}}; }
  static KeptCell ReadAsReal(double v) { return KeptCell{2 /* SQLITE_FLOAT */, v, 0, {}}; }
  static KeptCell ReadAsText(std::string text) { return KeptCell{3 /* SQLITE_TEXT */, 0, 0, std::move(text)}; }
  static KeptCell BlobCell(const void* data, std::size_t n) {
    return KeptCell{4 /* SQLITE_BLOB */, 0, 0, std::string(static_cast<const char*>(data), n)};
  }
  // Keeps a cell outside a load: for a reference found to name no row after
  // the load, whose member forgot the id (`readAs` then is NULL).
  static void KeepStoredCell(ZRPersistent* object, const char* table, const char* column, const KeptCell& stored,
                             const KeptCell& readAs);
  // The damaged cells one object keeps.
  struct KeptCells;
  // Drops the damaged cells kept with the object (it goes, or loads anew).
  static void ForgetKeptCells(const ZRPersistent* object);

  // Store into the row being written.
  void SetData(const char* table, const char* column, const ZRString& v);
  void SetData(const char* table, const char* column, const ZRNumber& v);
  void SetData(const char* table, const char* column, const ZRDate& v);
  void SetData(const char* table, const char* column, const ZRTime& v);
  void SetData(const char* table, const char* column, const ZRTimestamp& v);
  void SetData(const char* table, const char* column, long long v);
  void SetData(const char* table, const char* column, double v);
  void SetData(const char* table, const char* column, const ZRPObjId& v);
  void SetData(const char* table, const char* column, const std::vector<std::uint8_t>& v);
  void SetNull(const char* table, const char* column);
  // A text given by its bytes (n of them at text), stored as SetData stores
  // a ZRString of those bytes: for a caller that builds the text in place.
  void SetText(const char* table, const char* column, const char* text, std::size_t n);

  // The same steps naming the member as well (integers of every width).
  template <class T>
  void GetData(const char* table, const char* column, const char* /*member*/, T& v) {
    if constexpr (std::is_integral_v<T>) {
      long long x = 0;
      GetData(table, column, x);
      v = static_cast<T>(x);
    } else {
      GetData(table, column, v);
    }
  }
  template <class T>
  void SetData(const char* table, const char* column, const char* /*member*/, const T& v) {
    if constexpr (std::is_integral_v<T>) SetData(table, column, static_cast<long long>(v));
    else SetData(table, column, v);
  }

  // The id registered for "<member>.<class name of the object>", if any.
  bool GetRegisteredId(const char* member, ZRPObjId& id) const;

  // --- associations (used by the association templates) -----------------
  // During a store: an aggregate or set whose members are to be saved after
  // the owner's row, and a single owned child.
  void AddPendingSet(ZRDbAssocBase* set);
  void AddPendingChild(ZRPersistent* child);
  // During a declare: a keyed set of the class (its children carry the owner's id).
  void DeclareKeyedSet(const char* childClass, const char* fkMember, const char* setMember);
  // Declares an owned single child that is written only with its owner (a
  // change of the child marks the owner) and deleted with it: unlike a
  // declared set, an unchanged owner is not visited to look for its children.
  void DeclareChildWrittenWithOwner();

  // --- set up by the database ---------------------------------------------
  struct TableLoad {
    sqlite3_stmt* stmt = nullptr;
    const int* colMap = nullptr;  // schema column -> statement column, -1 when absent
  };
  struct TableStore {
    sqlite3_stmt* stmt = nullptr;
    int firstParam = 0;  // bound parameter of schema column 0
    // The statement's parameters between rows; null: every parameter is NULL
    // when the row begins, and the bindings are cleared after it.
    korvel::platform::StoreBindings* bindings = nullptr;
  };

  ZRDataExchange(int command, ZRPersistent* object, ZRDatabase* db);
  void SetSchemaForDeclare(korvel::platform::ClassSchema* schema) { m_declSchema = schema; }
  void SetSchema(const korvel::platform::ClassSchema* schema) { m_schema = schema; }
  void SetMemberName(const ZRString& member) { m_memberName = member; }
  void SetLoadSources(const TableLoad* tables) { m_load = tables; }
  // For a class with one table: the statement column of each declaration
  // (-1 when the row lacks it), so that a read in declaration order finds
  // its value without looking the column up.
  void SetLoadColumns(const int* declColumns) { m_declCols = declColumns; }
  void SetStoreTargets(const TableStore* tables) {
    m_store = tables;
    SettleStoreTo();
  }
  // Collect only: a store that writes no values (used to find the owned sets).
  void SetCollectOnly(bool on) {
    m_collectOnly = on;
    SettleStoreTo();
  }
  // Binds bytes to a parameter of a store target. Up to a few kilobytes per
  // row are copied into the exchange and bound without a further copy
  // (SQLITE_STATIC): whoever runs a store keeps the exchange alive until the
  // row's statements have run and their bindings are cleared. Larger values
  // are bound as SQLite's own copy.
  void BindBytes(sqlite3_stmt* stmt, int param, const void* data, std::size_t n, bool text);
  std::vector<ZRDbAssocBase*>& PendingSets() { return m_pendingSets; }
  std::vector<ZRPersistent*>& PendingChildren() { return m_pendingChildren; }

 private:
  // `nextFirst`: the column is most likely the declaration after the last
  // hit (a store, or a load mapping a column before reading it).
  const korvel::platform::ColumnDecl* Resolve(const char* table, const char* column, bool nextFirst);
  // The statement and its column that hold the member's value in the
  // current row (null when the row has no such column). `mapping`: called
  // by MapFk, which a read of the same column follows.
  sqlite3_stmt* LoadColumn(const char* table, const char* column, int& col, bool mapping = false);
  // The value of that column, asked of SQLite once: every later question
  // (type, bytes, text) goes to the value itself (null when absent).
  sqlite3_value* LoadValue(const char* table, const char* column);
  // The parameter that stores the column (false: the row writes no such
  // column, or the exchange writes no values).
  struct StoreAt;
  const korvel::platform::ColumnDecl* ExpectedStore(const char* table, const char* column);
  bool StoreParamOf(const korvel::platform::ColumnDecl* d, const char* table, const char* column, StoreAt& at);
  bool StoreParam(const char* table, const char* column, StoreAt& at);
  // The whole way of a store after ExpectedStore (`d` its answer).
  void StoreBytesAfter(const korvel::platform::ColumnDecl* d, const char* table, const char* column, const void* data,
                       std::size_t n, bool text);
  void StoreNumberAfter(const korvel::platform::ColumnDecl* d, const char* table, const char* column, const ZRNumber& v);
  void StoreIntegerAfter(const korvel::platform::ColumnDecl* d, const char* table, const char* column, long long v);
  void StoreIdAfter(const korvel::platform::ColumnDecl* d, const char* table, const char* column, const ZRPObjId& v);
  void StoreBytes(const StoreAt& at, const void* data, std::size_t n, bool text);
  void BindLong(const StoreAt& at, const void* data, std::size_t n, bool text);
  void StoreNull(const StoreAt& at);
  void StoreInteger(const StoreAt& at, long long v);
  void StoreReal(const StoreAt& at, double v);
  // Every stored column asks whether the exchange writes values: one question.
  void SettleStoreTo() { m_storeTo = m_command == DX_STORE && !m_collectOnly ? m_store : nullptr; }
  void Declare(const char* table, const char* column, const char* member, ZRColType type, unsigned short classId);
  // The load of a damaged cell: the member gets the empty value (done by
  // the caller), the user is told, and the cell is kept (see KeepDamagedCell).
  void DamagedValue(const char* table, const char* column, sqlite3_value* value, const char* kind,
                    const KeptCell& readAs);
  // A store of a column whose damaged cell the object keeps: true when the
  // kept cell was written in place of `given` (the value the member gives).
  bool StoreKeptInstead(const char* table, const char* column, const KeptCell& given);

  int m_command;
  ZRPersistent* m_object;
  ZRDatabase* m_database;
  ZRString m_memberName;
  korvel::platform::ClassSchema* m_declSchema = nullptr;
  const korvel::platform::ClassSchema* m_schema = nullptr;
  const TableLoad* m_load = nullptr;
  const int* m_declCols = nullptr;
  const TableStore* m_store = nullptr;
  const TableStore* m_storeTo = nullptr;  // m_store while the exchange writes values
  bool m_collectOnly = false;
  std::size_t m_cursor = 0;
  bool m_justMapped = false;  // the last load lookup was a MapFk
  KeptCells* m_keptCells = nullptr;  // a store of an object that keeps damaged cells
  std::size_t m_kept = 0;
  char m_keep[4096];
  std::vector<ZRDbAssocBase*> m_pendingSets;
  std::vector<ZRPersistent*> m_pendingChildren;
};
