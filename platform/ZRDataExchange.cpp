#include "platform/ZRDataExchange.h"

#include <link.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>

#include "platform/ZRDbException.h"
#include "platform/ZRMessages.h"
#include "platform/ZRNumberCodec.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRSchema.h"

using korvel::platform::ClassSchema;
using korvel::platform::ColumnDecl;

namespace korvel::platform {

bool IsIdentifier(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  for (char c : name)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

const char* SqlType(ZRColType type) {
  switch (type) {
    case ZRColType::Text: return "TEXT";
    case ZRColType::Integer: case ZRColType::Date: case ZRColType::Time: return "INTEGER";
    case ZRColType::Number: case ZRColType::Timestamp: case ZRColType::Double: return "REAL";
    case ZRColType::ObjId: case ZRColType::Blob: return "BLOB";
  }
  return "BLOB";
}

std::string ObjIdIndexSql(const std::string& table, const std::string& column) {
  // Rows without an owner hold no entry. The object id behind the column
  // reads the rows of one owner in id order, as the load of its children
  // wants them.
  return "CREATE INDEX IF NOT EXISTS IX_" + table + "_" + column + " ON " + table + " (" + column +
         ", OBJID) WHERE " + column + " IS NOT NULL";
}

std::string ChildLoadSql(const std::string& table, const std::vector<std::string>& columns,
                         const std::string& fkColumn) {
  std::string sql = "SELECT OBJID, CLASSNO";
  for (const auto& c : columns)
    if (c != "OBJID" && c != "CLASSNO") sql += ", " + c;
  sql += " FROM " + table + " WHERE " + fkColumn + " = ?1 ORDER BY OBJID";
  return sql;
}

namespace {

// The address ranges of the loaded images' segments that are mapped without
// write access (code and constants, string literals among them).
struct ReadOnlyRange {
  std::uintptr_t from, to;
};

int CollectReadOnly(dl_phdr_info* info, std::size_t, void* data) {
  auto& out = *static_cast<std::vector<ReadOnlyRange>*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W)) continue;
    const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    out.push_back({from, from + ph.p_memsz});
  }
  return 0;
}

}  // namespace

bool IsImmutableText(const char* text) {
  if (!text) return false;
  static const std::vector<ReadOnlyRange> ranges = [] {
    std::vector<ReadOnlyRange> r;
    dl_iterate_phdr(CollectReadOnly, &r);
    return r;
  }();
  const auto at = reinterpret_cast<std::uintptr_t>(text);
  for (const ReadOnlyRange& r : ranges)
    if (at >= r.from && at < r.to) return true;
  return false;
}

int TableSchema::FindColumn(const std::string& c) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == c) return static_cast<int>(i);
  return -1;
}

int ClassSchema::FindTable(const std::string& name) const {
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (tables[i].name == name) return static_cast<int>(i);
  return -1;
}

const ColumnDecl* ClassSchema::FindMember(const std::string& member) const {
  for (auto& d : decls)
    if (d.member == member) return &d;
  return nullptr;
}

void ClassSchema::AddDecl(const char* table, const char* column, const char* member, ZRColType type,
                          unsigned short classId) {
  std::string t = table ? table : "", c = column ? column : "";
  if ((t != ZR_ALL_TABLES && !IsIdentifier(t)) || !IsIdentifier(c))
    throw ZRDbException("DeclareColumn", "invalid table or column name '" + ZRString(t) + "." + c +
                                             "' in class " + rc->m_className);
  if (c == "OBJID" || c == "CLASSNO")
    throw ZRDbException("DeclareColumn", "column name '" + ZRString(c) + "' is reserved (class " +
                                             rc->m_className + ")");
  ColumnDecl d{t, c, member ? member : "", type, classId};
  if (IsImmutableText(table) && IsImmutableText(column)) {
    d.tableAt = table;
    d.columnAt = column;
  }
  if (t != ZR_ALL_TABLES) {
    d.tableIdx = FindTable(t);
    if (d.tableIdx < 0) {
      tables.push_back(TableSchema{t, {}, {}});
      d.tableIdx = static_cast<int>(tables.size() - 1);
    }
    auto& ts = tables[d.tableIdx];
    d.colIdx = ts.FindColumn(c);
    if (d.colIdx < 0) {
      ts.columns.push_back(c);
      ts.types.push_back(type);
      d.colIdx = static_cast<int>(ts.columns.size() - 1);
    }
  }
  decls.push_back(std::move(d));
}

void ClassSchema::Finish() {
  if (tables.empty()) {
    // Only ALL_TABLES columns (or none): the class's own table carries its name.
    tables.push_back(TableSchema{rc->m_className, {}, {}});
  }
  for (auto& d : decls) {
    if (d.tableIdx >= 0) continue;
    d.tableIdx = 0;
    auto& ts = tables[0];
    d.colIdx = ts.FindColumn(d.column);
    if (d.colIdx < 0) {
      ts.columns.push_back(d.column);
      ts.types.push_back(d.type);
      d.colIdx = static_cast<int>(ts.columns.size() - 1);
    }
  }
}

const ClassSchema& GetClassSchema(const ZRRuntimeClass* rc) {
  static std::map<std::string, std::unique_ptr<ClassSchema>> cache;
  static std::unordered_map<const ZRRuntimeClass*, const ClassSchema*> byRecord;
  auto hit = byRecord.find(rc);
  if (hit != byRecord.end()) return *hit->second;
  auto it = cache.find(rc->m_className);
  if (it != cache.end()) {
    byRecord[rc] = it->second.get();
    return *it->second;
  }
  ZRModelObject* mo = rc->CreateObject();
  ZRPersistent* p = dynamic_cast<ZRPersistent*>(mo);
  if (!p) {
    if (mo) mo->Delete();
    throw ZRDbException("GetClassSchema", ZRString("class ") + rc->m_className +
                                              " cannot be created as a persistent object");
  }
  auto schema = std::make_unique<ClassSchema>();
  schema->rc = rc;
  schema->number = theClassManager.GetNumber(rc->m_className);
  try {
    ZRDataExchange dx(ZRDataExchange::DX_DECLARE, p, nullptr);
    dx.SetSchemaForDeclare(schema.get());
    p->DoDataExchange(dx);
    schema->Finish();
  } catch (...) {
    p->Delete();
    throw;
  }
  p->Delete();
  auto& ref = *schema;
  cache.emplace(rc->m_className, std::move(schema));
  byRecord[rc] = &ref;
  return ref;
}

namespace {
std::set<std::pair<std::string, std::string>>& SearchedColumns() {
  static std::set<std::pair<std::string, std::string>> columns;
  return columns;
}
}  // namespace

void RegisterSearchedColumn(const std::string& table, const std::string& column) {
  SearchedColumns().emplace(table, column);
}

bool IsIndexedColumn(const std::string& table, const std::string& column) {
  return SearchedColumns().count({table, column}) > 0 || IsOwnerColumn(table, column);
}

bool IsOwnerColumn(const std::string& table, const std::string& column) {
  // Made from the keyed sets every registered class declares; made again
  // when classes were registered since.
  static std::set<std::pair<std::string, std::string>> owners;
  static std::size_t classesSeen = static_cast<std::size_t>(-1);
  if (theClassManager.GetClassCount() != classesSeen) {
    const std::size_t count = theClassManager.GetClassCount();
    const std::vector<const ZRRuntimeClass*> classes = theClassManager.GetDerivedClasses("ZRPersistent");
    std::set<std::pair<std::string, std::string>> found;
    auto schemaOf = [](const ZRRuntimeClass* rc) -> const ClassSchema* {
      if (!rc->m_pfnCreateObject) return nullptr;
      try {
        return &GetClassSchema(rc);
      } catch (const ZRException&) {
        return nullptr;  // a class that cannot be declared keeps no set either
      }
    };
    for (const ZRRuntimeClass* rc : classes) {
      const ClassSchema* schema = schemaOf(rc);
      if (!schema) continue;
      for (const KeyedSetDecl& set : schema->sets)
        for (const ZRRuntimeClass* child : theClassManager.GetDerivedClasses(set.childClass.c_str())) {
          const ClassSchema* cs = schemaOf(child);
          const ColumnDecl* d = cs ? cs->FindMember(set.fkMember) : nullptr;
          if (d) found.emplace(cs->tables[d->tableIdx].name, d->column);
        }
    }
    owners.swap(found);
    classesSeen = count;
  }
  return owners.count({table, column}) > 0;
}

}  // namespace korvel::platform

// ---------------------------------------------------------------------------

namespace {

// A store notes which parameters of its targets the row gave a value: every
// parameter is NULL when a row begins (the targets' statements are reset and
// cleared after each row), so binding NULL to one that got no value changes
// nothing and is left out. The note lies at the end of the exchange's buffer
// of kept values; columns beyond its bits always count as given a value.
struct BoundParams {
  static constexpr std::size_t kTables = 4, kWords = 4;
  std::uint64_t bits[kTables][kWords];
  std::size_t table, column;  // the parameter the last StoreParam found
};

template <std::size_t N>
BoundParams* BoundIn(char (&keep)[N]) {
  static_assert(N > 2 * sizeof(BoundParams) && (N - sizeof(BoundParams)) % alignof(BoundParams) == 0);
  return std::launder(reinterpret_cast<BoundParams*>(keep + (N - sizeof(BoundParams))));
}

// The bytes of the buffer that keep values.
template <std::size_t N>
constexpr std::size_t KeepBytesDataExchange(char (&)[N]) {
  return N - sizeof(BoundParams);
}

void MarkBound(BoundParams* b) {
  if (b->table < BoundParams::kTables && b->column < 64 * BoundParams::kWords)
    b->bits[b->table][b->column >> 6] |= std::uint64_t{1} << (b->column & 63);
}

bool StillNull(const BoundParams* b) {
  return b->table < BoundParams::kTables && b->column < 64 * BoundParams::kWords &&
         !(b->bits[b->table][b->column >> 6] & (std::uint64_t{1} << (b->column & 63)));
}

// The same questions for a statement whose bindings stay between rows.
struct ParamBit {
  std::size_t word;
  std::uint64_t mask;
};
inline ParamBit BitOf(int param) {
  return {static_cast<std::size_t>(param) >> 6, std::uint64_t{1} << (static_cast<unsigned>(param) & 63)};
}

using korvel::platform::StoreBindings;

// A value that is not kept in the parameter's slot is about to be bound.
inline void NoteValue(StoreBindings& sb, int p) {
  const ParamBit at = BitOf(p);
  sb.given[at.word] |= at.mask;
  sb.held[at.word] |= at.mask;
  sb.slotted[at.word] &= ~at.mask;
}

// True when NULL must be bound (false: the parameter is NULL already).
inline bool NeedsNull(StoreBindings& sb, int p) {
  const ParamBit at = BitOf(p);
  sb.given[at.word] |= at.mask;
  const bool held = (sb.held[at.word] & at.mask) != 0;
  sb.held[at.word] &= ~at.mask;
  sb.slotted[at.word] &= ~at.mask;
  return held;
}

// The longest value a parameter keeps in its slot, and the slot's kinds.
constexpr std::size_t kSlotted = StoreBindings::kSlotBytes - 2;
enum SlotKind : unsigned char { kSlotText = 1, kSlotBytes = 2, kSlotInteger = 3, kSlotReal = 4 };

inline unsigned char* SlotOf(StoreBindings& sb, int p) {
  return sb.slots.data() + static_cast<std::size_t>(p) * StoreBindings::kSlotBytes;
}

// The same n bytes (at most kSlotted) in both places, told by a few loads of
// whole words instead of a call: the two words of a length overlap.
inline bool SameShortBytes(const unsigned char* a, const unsigned char* b, std::size_t n) {
  auto word = [](const unsigned char* at, auto size) {
    decltype(size) w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  if (n >= 8) return word(a, std::uint64_t{}) == word(b, std::uint64_t{}) &&
                     word(a + n - 8, std::uint64_t{}) == word(b + n - 8, std::uint64_t{});
  if (n >= 4) return word(a, std::uint32_t{}) == word(b, std::uint32_t{}) &&
                     word(a + n - 4, std::uint32_t{}) == word(b + n - 4, std::uint32_t{});
  return n == 0 || (a[0] == b[0] && a[n >> 1] == b[n >> 1] && a[n - 1] == b[n - 1]);
}

// True when the parameter's slot holds the short value from an earlier row
// already (nothing to bind); the row gave the parameter a value either way.
// Most rows repeat most of their short columns (empty texts, codes, the
// owner's id).
inline bool SlotHolds(StoreBindings& sb, int p, const void* data, std::size_t n, SlotKind kind) {
  const ParamBit at = BitOf(p);
  sb.given[at.word] |= at.mask;
  const unsigned char* slot = SlotOf(sb, p);
  return (sb.slotted[at.word] & at.mask) && slot[0] == n && slot[1] == kind &&
         SameShortBytes(slot + 2, static_cast<const unsigned char*>(data), n);
}

// Binds a short value from the parameter's own slot (after SlotHolds).
[[gnu::noinline]] void BindSlotted(StoreBindings& sb, sqlite3_stmt* s, int p, const void* data, std::size_t n,
                                   SlotKind kind) {
  const ParamBit at = BitOf(p);
  unsigned char* slot = SlotOf(sb, p);
  slot[0] = static_cast<unsigned char>(n);
  slot[1] = kind;
  if (n) std::memcpy(slot + 2, data, n);
  sb.held[at.word] |= at.mask;
  sb.slotted[at.word] |= at.mask;
  if (kind == kSlotText) sqlite3_bind_text(s, p, reinterpret_cast<const char*>(slot + 2), static_cast<int>(n), SQLITE_STATIC);
  else sqlite3_bind_blob(s, p, slot + 2, static_cast<int>(n), SQLITE_STATIC);
}

// The same for a number (an integer, or a real by its bits): true when the
// parameter holds that number from an earlier row already, else the caller
// binds it. Most rows repeat most of their numbers (flags, child numbers,
// factors of one, codes).
inline bool NumberHeld(StoreBindings& sb, int p, std::uint64_t bits, SlotKind kind) {
  const ParamBit at = BitOf(p);
  sb.given[at.word] |= at.mask;
  unsigned char* slot = SlotOf(sb, p);
  std::uint64_t held;
  std::memcpy(&held, slot + 2, sizeof held);
  if ((sb.slotted[at.word] & at.mask) && slot[1] == kind && held == bits) return true;
  slot[0] = sizeof bits;
  slot[1] = kind;
  std::memcpy(slot + 2, &bits, sizeof bits);
  sb.held[at.word] |= at.mask;
  sb.slotted[at.word] |= at.mask;
  return false;
}
}  // namespace

// The damaged cells objects keep, by object (few objects keep any: a map
// beside them costs an intact object nothing). Never destroyed: an object
// a program holds in a static may go after it.
struct ZRDataExchange::KeptCells {
  struct Cell {
    std::string table, column;
    KeptCell stored, readAs;
  };
  std::vector<Cell> cells;
};

namespace {

std::unordered_map<const ZRPersistent*, ZRDataExchange::KeptCells>& KeptRegistry() {
  static auto* registry = new std::unordered_map<const ZRPersistent*, ZRDataExchange::KeptCells>;
  return *registry;
}

bool SameCell(const ZRDataExchange::KeptCell& a, const ZRDataExchange::KeptCell& b) {
  const int ta = a.type == 0 ? SQLITE_NULL : a.type, tb = b.type == 0 ? SQLITE_NULL : b.type;
  if (ta != tb) return false;
  switch (ta) {
    case SQLITE_INTEGER: return a.integer == b.integer;
    case SQLITE_FLOAT: return std::memcmp(&a.real, &b.real, sizeof a.real) == 0;
    case SQLITE_TEXT:
    case SQLITE_BLOB: return a.bytes == b.bytes;
    default: return true;
  }
}

ZRDataExchange::KeptCell KeptOf(sqlite3_value* value) {
  ZRDataExchange::KeptCell kept;
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  switch (t) {
    case SQLITE_INTEGER: kept.integer = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT: kept.real = sqlite3_value_double(value); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const void* p = t == SQLITE_BLOB ? sqlite3_value_blob(value) : static_cast<const void*>(sqlite3_value_text(value));
      const int n = sqlite3_value_bytes(value);
      if (p && n > 0) kept.bytes.assign(static_cast<const char*>(p), static_cast<std::size_t>(n));
      break;
    }
    default: break;
  }
  kept.type = t;
  return kept;
}

void AddKeptCell(ZRPersistent* object, const char* table, const char* column, ZRDataExchange::KeptCell stored,
                 const ZRDataExchange::KeptCell& readAs) {
  if (!object) return;
  auto& cells = KeptRegistry()[object].cells;
  const std::string t = table ? table : "", c = column ? column : "";
  for (auto& cell : cells)
    if (cell.table == t && cell.column == c) {
      cell.stored = std::move(stored);
      cell.readAs = readAs;
      return;
    }
  cells.push_back({t, c, std::move(stored), readAs});
  object->SetStateBits(ZRPersistent::ZRP_KEPTCELLS, true);
}

}  // namespace

ZRDataExchange::ZRDataExchange(int command, ZRPersistent* object, ZRDatabase* db)
    : m_command(command), m_object(object), m_database(db) {
  static_assert(alignof(ZRDataExchange) >= alignof(BoundParams));
  if (command == DX_STORE) new (BoundIn(m_keep)) BoundParams{{}, BoundParams::kTables, 0};
  if (object && (object->GetState() & ZRPersistent::ZRP_KEPTCELLS)) [[unlikely]] {
    if (command == DX_STORE) {
      auto found = KeptRegistry().find(object);
      if (found != KeptRegistry().end()) m_keptCells = &found->second;
    } else if (command == DX_LOAD) {
      // The load reads every cell anew, and keeps what it finds damaged then.
      ForgetKeptCells(object);
    }
  }
}

void ZRDataExchange::ForgetKeptCells(const ZRPersistent* object) {
  if (!object) return;
  KeptRegistry().erase(object);
  const_cast<ZRPersistent*>(object)->SetStateBits(ZRPersistent::ZRP_KEPTCELLS, false);
}

void ZRDataExchange::KeepStoredCell(ZRPersistent* object, const char* table, const char* column,
                                    const KeptCell& stored, const KeptCell& readAs) {
  AddKeptCell(object, table, column, stored, readAs);
}

void ZRDataExchange::KeepDamagedCell(const char* table, const char* column, const KeptCell& readAs) {
  if (m_command != DX_LOAD || !m_object) return;
  sqlite3_value* value = LoadValue(table, column);
  if (!value || sqlite3_value_type(value) == SQLITE_NULL) return;
  AddKeptCell(m_object, table, column, KeptOf(value), readAs);
}

bool ZRDataExchange::StoreKeptInstead(const char* table, const char* column, const KeptCell& given) {
  auto& cells = m_keptCells->cells;
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    if (it->column != (column ? column : "") || it->table != (table ? table : "")) continue;
    if (SameCell(given, it->readAs)) {
      StoreKeptCell(table, column, it->stored);
      return true;
    }
    // The member gives another value: the user set it, and it is written from now on.
    cells.erase(it);
    if (cells.empty()) {
      m_keptCells = nullptr;
      ForgetKeptCells(m_object);
    }
    return false;
  }
  return false;
}

namespace {

bool SameName(const std::string& a, const char* b) { return b && std::strcmp(a.c_str(), b) == 0; }

}  // namespace

namespace {

// A call names its column by the literal it declared it with: the expected
// declarations (the next one, or the last hit again) are recognised by the
// address alone. Null when neither is the one.
inline const ColumnDecl* ByAddress(const ClassSchema* schema, std::size_t& cursor, const char* table,
                                   const char* column) {
  if (!schema || !column) return nullptr;
  const auto& decls = schema->decls;
  if (cursor < decls.size()) {
    const ColumnDecl& d = decls[cursor];
    if (d.columnAt == column && d.tableAt == table) {
      ++cursor;
      return &d;
    }
  }
  if (cursor > 0) {
    const ColumnDecl& d = decls[cursor - 1];
    if (d.columnAt == column && d.tableAt == table) return &d;
  }
  return nullptr;
}

}  // namespace

const ColumnDecl* ZRDataExchange::Resolve(const char* table, const char* column, bool nextFirst) {
  if (!m_schema) return nullptr;
  const auto& decls = m_schema->decls;
  // Declarations come in the same order on every pass: try the last hit and
  // the next one first. A store names each column once, a load maps a column
  // and then reads it: the map finds the next one, the read the last hit.
  const bool lastFirst = !nextFirst;
  if (lastFirst && m_cursor > 0) {
    const ColumnDecl& d = decls[m_cursor - 1];
    if (SameName(d.column, column) && SameName(d.table, table)) return &d;
  }
  if (m_cursor < decls.size()) {
    const ColumnDecl& d = decls[m_cursor];
    if (SameName(d.column, column) && SameName(d.table, table)) {
      ++m_cursor;
      return &d;
    }
  }
  if (!lastFirst && m_cursor > 0) {
    const ColumnDecl& d = decls[m_cursor - 1];
    if (SameName(d.column, column) && SameName(d.table, table)) return &d;
  }
  for (std::size_t i = 0; i < decls.size(); ++i) {
    if (SameName(decls[i].column, column) && SameName(decls[i].table, table)) {
      m_cursor = i + 1;
      return &decls[i];
    }
  }
  return nullptr;
}

void ZRDataExchange::Declare(const char* table, const char* column, const char* member, ZRColType type,
                             unsigned short classId) {
  if (m_declSchema) m_declSchema->AddDecl(table, column, member, type, classId);
}

void ZRDataExchange::AddTabCol(const char* table, const char* column, const char* member, ZRColType type,
                               unsigned short classId) {
  if (m_command == DX_DECLARE) Declare(table, column, member, type, classId);
}

void ZRDataExchange::SetTabCol(const char* table, const char* column, const char* member, ZRColType type,
                               unsigned short classId) {
  if (m_command == DX_REDECLARE) Declare(table, column, member, type, classId);
}

bool ZRDataExchange::MapFk(const char*, const char* table, const char* column) {
  int col = -1;
  return LoadColumn(table, column, col, true) != nullptr;
}

sqlite3_stmt* ZRDataExchange::LoadColumn(const char* table, const char* column, int& col, bool mapping) {
  if (m_command != DX_LOAD || !m_load) return nullptr;
  // Only the order of the first guesses depends on it: every hit is checked by name.
  const bool readAfterMap = !mapping && m_justMapped;
  m_justMapped = mapping;
  const ColumnDecl* d = ByAddress(m_schema, m_cursor, table, column);
  if (!d) d = Resolve(table, column, !readAfterMap);
  if (!d) return nullptr;
  const TableLoad& tl = m_load[d->tableIdx];
  if (!tl.stmt || !tl.colMap) return nullptr;
  col = tl.colMap[d->colIdx];
  return col < 0 ? nullptr : tl.stmt;
}

// Where the value of the column being stored goes.
struct ZRDataExchange::StoreAt {
  sqlite3_stmt* stmt;
  // The statement's bindings between rows; null: the row's own note (at the
  // end of the buffer) tells what it gave, and names the parameter.
  StoreBindings* between;
  int param;
};

// The declaration of the column a store names, told by its literals'
// addresses alone (the next one, or the last one again): null when it is
// neither, or the exchange writes no values.
[[gnu::always_inline]] inline const ColumnDecl* ZRDataExchange::ExpectedStore(const char* table, const char* column) {
  return m_storeTo ? ByAddress(m_schema, m_cursor, table, column) : nullptr;
}

// The parameter of the column `d` (found by ExpectedStore, else looked up here).
bool ZRDataExchange::StoreParamOf(const ColumnDecl* d, const char* table, const char* column, StoreAt& at) {
  if (!m_storeTo) return false;
  if (!d) {
    d = Resolve(table, column, true);
    if (!d) return false;
  }
  const TableStore& ts = m_storeTo[d->tableIdx];
  if (!ts.stmt) return false;
  at.stmt = ts.stmt;
  at.between = ts.bindings;
  at.param = ts.firstParam + d->colIdx;
  if (!at.between) {
    BoundParams* b = BoundIn(m_keep);
    b->table = static_cast<std::size_t>(d->tableIdx);
    b->column = static_cast<std::size_t>(d->colIdx);
  }
  return true;
}

[[gnu::always_inline]] inline bool ZRDataExchange::StoreParam(const char* table, const char* column, StoreAt& at) {
  return StoreParamOf(ExpectedStore(table, column), table, column, at);
}

// --- loads ------------------------------------------------------------------

// The value is the current row's own (valid until the statement steps on):
// each connection is used by one thread only, so reading it through the
// value functions is the same as through the column functions, without
// finding the column again for every question.
sqlite3_value* ZRDataExchange::LoadValue(const char* table, const char* column) {
  if (m_declCols) {
    // The declaration expected (the next one, or the one a mapping just
    // found), recognised by its literals' addresses.
    const std::size_t at = m_justMapped ? m_cursor - 1 : m_cursor;
    const auto& decls = m_schema->decls;
    if (column && at < decls.size() && decls[at].columnAt == column && decls[at].tableAt == table) {
      m_cursor = at + 1;
      m_justMapped = false;
      const int col = m_declCols[at];
      return col < 0 ? nullptr : sqlite3_column_value(m_load->stmt, col);
    }
  }
  int col;
  sqlite3_stmt* s = LoadColumn(table, column, col);
  return s ? sqlite3_column_value(s, col) : nullptr;
}

void ZRDataExchange::GetData(const char* table, const char* column, ZRString& v) {
  sqlite3_value* value = LoadValue(table, column);
  // A NULL column has no text (an empty text is "", not null).
  const unsigned char* text = value ? sqlite3_value_text(value) : nullptr;
  if (!text) { v.Empty(); return; }
  const int n = sqlite3_value_bytes(value);
  v.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n));
}

// A cell of another kind than its column's reads as the empty value, and
// the user is told which row and column hold it (DamagedValue): one damaged
// cell never keeps the rest of a row, or of a project, from loading.

void ZRDataExchange::GetData(const char* table, const char* column, ZRNumber& v) {
  sqlite3_value* value = LoadValue(table, column);
  if (!value) { v.SetEmpty(); return; }
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: v.SetEmpty(); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: v = sqlite3_value_double(value); return;  // NaN and -1e19 read as empty
    default:
      v.SetEmpty();
      DamagedValue(table, column, value, "number", ReadAsNull());
  }
}

void ZRDataExchange::GetData(const char* table, const char* column, long long& v) {
  sqlite3_value* value = LoadValue(table, column);
  if (!value) { v = 0; return; }
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: v = 0; return;
    case SQLITE_INTEGER: v = sqlite3_value_int64(value); return;
    default:
      v = 0;
      DamagedValue(table, column, value, "integer", ReadAsInteger(0));
  }
}

void ZRDataExchange::GetData(const char* table, const char* column, double& v) {
  sqlite3_value* value = LoadValue(table, column);
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  v = ZRNumber::MakeEmptyDouble();
  if (t == SQLITE_NULL) return;
  if (t != SQLITE_INTEGER && t != SQLITE_FLOAT) return DamagedValue(table, column, value, "number", ReadAsNull());
  v = sqlite3_value_double(value);
}

void ZRDataExchange::GetData(const char* table, const char* column, ZRDate& v) {
  sqlite3_value* value = LoadValue(table, column);
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  long long packed = 0;  // NULL: the empty date
  if (t == SQLITE_INTEGER) packed = sqlite3_value_int64(value);
  if (t == SQLITE_NULL || t == SQLITE_INTEGER) {
    if (packed >= 0 && packed <= 0x7FFFFFFF) {
      try {
        v.SetDbValue(static_cast<int32_t>(packed));
        return;
      } catch (const ZRException&) {
      }
    }
  }
  v.SetDbValue(0);
  DamagedValue(table, column, value, "date", ReadAsInteger(v.GetDbValue()));
}

void ZRDataExchange::GetData(const char* table, const char* column, ZRTime& v) {
  sqlite3_value* value = LoadValue(table, column);
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  long long packed = ZRTime::kEmpty;  // NULL: the empty time
  if (t == SQLITE_INTEGER) packed = sqlite3_value_int64(value);
  if (t == SQLITE_NULL || t == SQLITE_INTEGER) {
    if (packed >= 0 && packed <= ZRTime::kEmpty) {
      try {
        v.SetDbValue(static_cast<int32_t>(packed));
        return;
      } catch (const ZRException&) {
      }
    }
  }
  v.SetDbValue(ZRTime::kEmpty);
  DamagedValue(table, column, value, "time", ReadAsInteger(v.GetDbValue()));
}

void ZRDataExchange::GetData(const char* table, const char* column, ZRTimestamp& v) {
  sqlite3_value* value = LoadValue(table, column);
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  double stamp = ZRTimestamp::kEmptyDbValue;  // NULL: the empty stamp
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) stamp = sqlite3_value_double(value);
  if (std::isnan(stamp)) stamp = ZRTimestamp::kEmptyDbValue;
  if (t == SQLITE_NULL || t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    try {
      v.SetDbValue(stamp);
      return;
    } catch (const ZRException&) {
    }
  }
  v.SetDbValue(ZRTimestamp::kEmptyDbValue);
  DamagedValue(table, column, value, "timestamp", ReadAsReal(v.GetDbValue()));
}

void ZRDataExchange::GetData(const char* table, const char* column, ZRPObjId& v) {
  sqlite3_value* value = LoadValue(table, column);
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  v = korvel::pid::Null();
  if (t == SQLITE_NULL) return;
  const void* bytes = t == SQLITE_BLOB ? sqlite3_value_blob(value) : nullptr;
  if (bytes && sqlite3_value_bytes(value) == 10) {
    v = korvel::pid::FromBytes(bytes);
    return;
  }
  DamagedValue(table, column, value, "object id", ReadAsNull());
}

void ZRDataExchange::GetData(const char* table, const char* column, std::vector<std::uint8_t>& v) {
  sqlite3_value* value = LoadValue(table, column);
  v.clear();
  if (!value || sqlite3_value_type(value) == SQLITE_NULL) return;
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
  int n = sqlite3_value_bytes(value);
  if (p && n > 0) v.assign(p, p + n);
}

namespace {

// What a damaged cell holds, as text (bytes shown as hex).
ZRString CellText(sqlite3_value* value) {
  if (sqlite3_value_type(value) == SQLITE_BLOB) {
    const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    const int n = sqlite3_value_bytes(value);
    std::string hex = "x'";
    static const char* digits = "0123456789ABCDEF";
    for (int i = 0; p && i < n && i < 16; ++i) {
      hex += digits[p[i] >> 4];
      hex += digits[p[i] & 15];
    }
    if (n > 16) hex += "...";
    hex += "'";
    return ZRString(hex);
  }
  const unsigned char* text = sqlite3_value_text(value);
  return text ? ZRString(std::string(reinterpret_cast<const char*>(text), sqlite3_value_bytes(value))) : ZRString();
}

}  // namespace

void ZRDataExchange::DamagedValue(const char* table, const char* column, sqlite3_value* value, const char* kind,
                                  const KeptCell& readAs) {
  if (!value) return;
  korvel::codec::ReportDamagedCell(*this, table, column, CellText(value), kind);
  AddKeptCell(m_object, table, column, KeptOf(value), readAs);
}

// The reads of a cell that may be damaged keep what they cannot read; their
// callers tell the user.

bool ZRDataExchange::ReadCell(const char* table, const char* column, ZRNumber& v, ZRString& cell) {
  sqlite3_value* value = LoadValue(table, column);
  v.SetEmpty();
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    const double d = sqlite3_value_double(value);
    if (std::isfinite(d)) {
      v = d;
      return true;
    }
  }
  cell = CellText(value);
  AddKeptCell(m_object, table, column, KeptOf(value), ReadAsNull());
  return false;
}

bool ZRDataExchange::ReadCell(const char* table, const char* column, long long& v, ZRString& cell) {
  sqlite3_value* value = LoadValue(table, column);
  v = 0;
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_INTEGER) {
    v = sqlite3_value_int64(value);
    return true;
  }
  cell = CellText(value);
  AddKeptCell(m_object, table, column, KeptOf(value), ReadAsInteger(0));
  return false;
}

bool ZRDataExchange::ReadCell(const char* table, const char* column, ZRPObjId& v, ZRString& cell) {
  sqlite3_value* value = LoadValue(table, column);
  v = korvel::pid::Null();
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_BLOB && sqlite3_value_blob(value) && sqlite3_value_bytes(value) == 10) {
    v = korvel::pid::FromBytes(sqlite3_value_blob(value));
    return true;
  }
  cell = CellText(value);
  AddKeptCell(m_object, table, column, KeptOf(value), ReadAsNull());
  return false;
}

bool ZRDataExchange::ReadCell(const char* table, const char* column, ZRDate& v, ZRString& cell) {
  sqlite3_value* value = LoadValue(table, column);
  v = ZRDate();
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_INTEGER) {
    const long long packed = sqlite3_value_int64(value);
    if (packed >= 0 && packed <= 0x7FFFFFFF) {
      try {
        v.SetDbValue(static_cast<int32_t>(packed));
        return true;
      } catch (const ZRException&) {
        v = ZRDate();
      }
    }
  }
  cell = CellText(value);
  AddKeptCell(m_object, table, column, KeptOf(value), ReadAsInteger(ZRDate().GetDbValue()));
  return false;
}

bool ZRDataExchange::ReadCell(const char* table, const char* column, ZRTimestamp& v, ZRString& cell) {
  sqlite3_value* value = LoadValue(table, column);
  v = ZRTimestamp();
  const int t = value ? sqlite3_value_type(value) : SQLITE_NULL;
  if (t == SQLITE_NULL) return true;
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    double stamp = sqlite3_value_double(value);
    if (std::isnan(stamp)) stamp = ZRTimestamp::kEmptyDbValue;
    try {
      v.SetDbValue(stamp);
      return true;
    } catch (const ZRException&) {
      v = ZRTimestamp();
    }
  }
  cell = CellText(value);
  AddKeptCell(m_object, table, column, KeptOf(value), ReadAsReal(ZRTimestamp().GetDbValue()));
  return false;
}

// --- stores -----------------------------------------------------------------

namespace {

// Binds bytes kept in the buffer (while they fit) without a further copy.
template <std::size_t N>
[[gnu::always_inline]] inline void BindKept(char (&keep)[N], std::size_t& kept, sqlite3_stmt* s, int p,
                                            const void* data, std::size_t n, bool text) {
  const void* bound = data;
  sqlite3_destructor_type how = SQLITE_TRANSIENT;
  if (n <= KeepBytesDataExchange(keep) - kept) {
    bound = keep + kept;
    if (n) std::memcpy(keep + kept, data, n);
    kept += n;
    how = SQLITE_STATIC;
  }
  if (text) sqlite3_bind_text(s, p, static_cast<const char*>(bound), static_cast<int>(n), how);
  else sqlite3_bind_blob(s, p, bound, static_cast<int>(n), how);
}

// The same into the statement's own buffer, which lives as long as the
// statement: what stays bound after the row never points into a gone exchange.
inline void BindKeptBetween(korvel::platform::StoreBindings& sb, sqlite3_stmt* s, int p, const void* data,
                            std::size_t n, bool text) {
  const void* bound = data;
  sqlite3_destructor_type how = SQLITE_TRANSIENT;
  if (n <= sb.keep.size() - sb.kept) {
    bound = sb.keep.data() + sb.kept;
    if (n) std::memcpy(sb.keep.data() + sb.kept, data, n);
    sb.kept += n;
    how = SQLITE_STATIC;
  }
  if (text) sqlite3_bind_text(s, p, static_cast<const char*>(bound), static_cast<int>(n), how);
  else sqlite3_bind_blob(s, p, bound, static_cast<int>(n), how);
}

// The null id (all ten bytes zero), told by two loads.
inline bool IsNullId(const ZRPObjId& id) {
  static_assert(sizeof(ZRPObjId) >= 10);
  std::uint64_t head;
  std::uint16_t tail;
  std::memcpy(&head, &id, sizeof head);
  std::memcpy(&tail, reinterpret_cast<const char*>(&id) + sizeof head, sizeof tail);
  return (head | tail) == 0;
}

}  // namespace

void ZRDataExchange::BindBytes(sqlite3_stmt* s, int p, const void* data, std::size_t n, bool text) {
  // A statement of the row whose bindings stay between rows keeps the bytes itself.
  if (m_command == DX_STORE && m_store && m_schema)
    for (std::size_t t = 0; t < m_schema->tables.size(); ++t)
      if (m_store[t].stmt == s && m_store[t].bindings) {
        NoteValue(*m_store[t].bindings, p);
        BindKeptBetween(*m_store[t].bindings, s, p, data, n, text);
        return;
      }
  BindKept(m_keep, m_kept, s, p, data, n, text);
}

// Binds a text or bytes value that is not kept in a slot (a long one, or
// any of a statement without bindings between rows) after noting it as given.
void ZRDataExchange::BindLong(const StoreAt& at, const void* data, std::size_t n, bool text) {
  if (at.between) {
    NoteValue(*at.between, at.param);
    BindKeptBetween(*at.between, at.stmt, at.param, data, n, text);
    return;
  }
  MarkBound(BoundIn(m_keep));
  BindKept(m_keep, m_kept, at.stmt, at.param, data, n, text);
}

// A short value is bound from its parameter's slot, unless the slot holds it already.
[[gnu::always_inline]] inline void ZRDataExchange::StoreBytes(const StoreAt& at, const void* data, std::size_t n,
                                                             bool text) {
  if (at.between && n <= kSlotted) [[likely]] {
    const SlotKind kind = text ? kSlotText : kSlotBytes;
    if (SlotHolds(*at.between, at.param, data, n, kind)) return;
    BindSlotted(*at.between, at.stmt, at.param, data, n, kind);
    return;
  }
  BindLong(at, data, n, text);
}

// A NULL is bound only over a value the parameter holds: the statement
// starts each row with every parameter NULL, or without bindings between
// rows, with none this row gave.
[[gnu::always_inline]] inline void ZRDataExchange::StoreNull(const StoreAt& at) {
  if (at.between ? NeedsNull(*at.between, at.param) : !StillNull(BoundIn(m_keep))) sqlite3_bind_null(at.stmt, at.param);
}

[[gnu::always_inline]] inline void ZRDataExchange::StoreInteger(const StoreAt& at, long long v) {
  if (at.between) {
    if (!NumberHeld(*at.between, at.param, static_cast<std::uint64_t>(v), kSlotInteger))
      sqlite3_bind_int64(at.stmt, at.param, v);
    return;
  }
  MarkBound(BoundIn(m_keep));
  sqlite3_bind_int64(at.stmt, at.param, v);
}

[[gnu::always_inline]] inline void ZRDataExchange::StoreReal(const StoreAt& at, double v) {
  if (at.between) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (!NumberHeld(*at.between, at.param, bits, kSlotReal)) sqlite3_bind_double(at.stmt, at.param, v);
    return;
  }
  MarkBound(BoundIn(m_keep));
  sqlite3_bind_double(at.stmt, at.param, v);
}

// The stores of the common kinds first try the column expected next in a
// statement that keeps its bindings between rows, with no call but the bind
// itself (most columns repeat the value of the row before and bind
// nothing); any other case takes the whole way after it.

[[gnu::noinline]] void ZRDataExchange::StoreBytesAfter(const ColumnDecl* d, const char* table, const char* column, const void* data,
                                     std::size_t n, bool text) {
  StoreAt at;
  if (StoreParamOf(d, table, column, at)) StoreBytes(at, data, n, text);
}

namespace {

// The store of the table of an expected column `d` (ExpectedStore's
// answer) when its statement and its bindings between rows are ready for the
// short way, with the column's parameter in `p`; null: the whole way.
[[gnu::always_inline]] inline const ZRDataExchange::TableStore* ReadyStore(const ZRDataExchange::TableStore* storeTo,
                                                                         const ColumnDecl* d, int& p) {
  if (!d) [[unlikely]] return nullptr;
  const ZRDataExchange::TableStore& ts = storeTo[d->tableIdx];
  if (!ts.bindings || !ts.stmt) [[unlikely]] return nullptr;
  p = ts.firstParam + d->colIdx;
  return &ts;
}

}  // namespace

void ZRDataExchange::SetData(const char* table, const char* column, const ZRString& v) {
  SetText(table, column, v.data(), v.size());
}

void ZRDataExchange::SetText(const char* table, const char* column, const char* text, std::size_t n) {
  if (m_keptCells && StoreKeptInstead(table, column, ReadAsText(std::string(text, n)))) [[unlikely]]
    return;
  const ColumnDecl* d = ExpectedStore(table, column);
  int p = 0;
  if (const TableStore* ts = ReadyStore(m_storeTo, d, p); ts && n <= kSlotted) [[likely]] {
    if (SlotHolds(*ts->bindings, p, text, n, kSlotText)) return;
    return BindSlotted(*ts->bindings, ts->stmt, p, text, n, kSlotText);
  }
  return StoreBytesAfter(d, table, column, text, n, true);
}

[[gnu::noinline]] void ZRDataExchange::StoreNumberAfter(const ColumnDecl* d, const char* table, const char* column, const ZRNumber& v) {
  StoreAt at;
  if (!StoreParamOf(d, table, column, at)) return;
  // SQLite would turn a NaN into NULL silently; empty is NULL on purpose.
  if (v.IsEmpty()) StoreNull(at);
  else StoreReal(at, v.GetRawValue());
}

void ZRDataExchange::SetData(const char* table, const char* column, const ZRNumber& v) {
  if (m_keptCells && StoreKeptInstead(table, column, v.IsEmpty() ? ReadAsNull() : ReadAsReal(v.GetRawValue())))
      [[unlikely]]
    return;
  const ColumnDecl* d = ExpectedStore(table, column);
  int p = 0;
  if (const TableStore* ts = ReadyStore(m_storeTo, d, p)) [[likely]] {
    if (v.IsEmpty()) {
      if (NeedsNull(*ts->bindings, p)) sqlite3_bind_null(ts->stmt, p);
      return;
    }
    const double raw = v.GetRawValue();
    std::uint64_t bits;
    std::memcpy(&bits, &raw, sizeof bits);
    if (!NumberHeld(*ts->bindings, p, bits, kSlotReal)) sqlite3_bind_double(ts->stmt, p, raw);
    return;
  }
  return StoreNumberAfter(d, table, column, v);
}

[[gnu::noinline]] void ZRDataExchange::StoreIntegerAfter(const ColumnDecl* d, const char* table, const char* column, long long v) {
  StoreAt at;
  if (StoreParamOf(d, table, column, at)) StoreInteger(at, v);
}

void ZRDataExchange::SetData(const char* table, const char* column, long long v) {
  if (m_keptCells && StoreKeptInstead(table, column, ReadAsInteger(v))) [[unlikely]]
    return;
  const ColumnDecl* d = ExpectedStore(table, column);
  int p = 0;
  if (const TableStore* ts = ReadyStore(m_storeTo, d, p)) [[likely]] {
    if (!NumberHeld(*ts->bindings, p, static_cast<std::uint64_t>(v), kSlotInteger)) sqlite3_bind_int64(ts->stmt, p, v);
    return;
  }
  return StoreIntegerAfter(d, table, column, v);
}

void ZRDataExchange::SetData(const char* table, const char* column, double v) {
  if (m_keptCells && StoreKeptInstead(table, column, std::isnan(v) ? ReadAsNull() : ReadAsReal(v))) [[unlikely]]
    return;
  StoreAt at;
  if (!StoreParam(table, column, at)) return;
  if (std::isnan(v)) StoreNull(at);
  else StoreReal(at, v);
}

void ZRDataExchange::SetData(const char* table, const char* column, const ZRDate& v) {
  SetData(table, column, static_cast<long long>(v.GetDbValue()));
}

void ZRDataExchange::SetData(const char* table, const char* column, const ZRTime& v) {
  SetData(table, column, static_cast<long long>(v.GetDbValue()));
}

void ZRDataExchange::SetData(const char* table, const char* column, const ZRTimestamp& v) {
  if (m_keptCells && StoreKeptInstead(table, column, ReadAsReal(v.GetDbValue()))) [[unlikely]]
    return;
  StoreAt at;
  if (StoreParam(table, column, at)) StoreReal(at, v.GetDbValue());
}

[[gnu::noinline]] void ZRDataExchange::StoreIdAfter(const ColumnDecl* d, const char* table, const char* column, const ZRPObjId& v) {
  StoreAt at;
  if (!StoreParamOf(d, table, column, at)) return;
  if (IsNullId(v)) StoreNull(at);
  else StoreBytes(at, &v, 10, false);
}

void ZRDataExchange::SetData(const char* table, const char* column, const ZRPObjId& v) {
  if (m_keptCells && StoreKeptInstead(table, column,
                                      IsNullId(v) ? ReadAsNull()
                                                  : KeptCell{SQLITE_BLOB, 0, 0, std::string(reinterpret_cast<const char*>(&v), 10)}))
      [[unlikely]]
    return;
  const ColumnDecl* d = ExpectedStore(table, column);
  int p = 0;
  if (const TableStore* ts = ReadyStore(m_storeTo, d, p)) [[likely]] {
    if (IsNullId(v)) {
      if (NeedsNull(*ts->bindings, p)) sqlite3_bind_null(ts->stmt, p);
      return;
    }
    if (SlotHolds(*ts->bindings, p, &v, 10, kSlotBytes)) return;
    return BindSlotted(*ts->bindings, ts->stmt, p, &v, 10, kSlotBytes);
  }
  return StoreIdAfter(d, table, column, v);
}

void ZRDataExchange::SetData(const char* table, const char* column, const std::vector<std::uint8_t>& v) {
  if (m_keptCells &&
      StoreKeptInstead(table, column, KeptCell{SQLITE_BLOB, 0, 0, std::string(v.begin(), v.end())})) [[unlikely]]
    return;
  StoreAt at;
  if (StoreParam(table, column, at)) StoreBytes(at, v.data(), v.size(), false);
}

void ZRDataExchange::SetNull(const char* table, const char* column) {
  if (m_keptCells && StoreKeptInstead(table, column, ReadAsNull())) [[unlikely]]
    return;
  StoreAt at;
  if (StoreParam(table, column, at)) StoreNull(at);
}

void ZRDataExchange::KeepCell(const char* table, const char* column, KeptCell& kept) {
  kept = KeptOf(LoadValue(table, column));
  // Nothing is kept for a NULL or missing column.
  if (kept.type == SQLITE_NULL) kept = KeptCell{};
}

void ZRDataExchange::StoreKeptCell(const char* table, const char* column, const KeptCell& kept) {
  StoreAt at;
  if (!StoreParam(table, column, at)) return;
  switch (kept.type) {
    case SQLITE_INTEGER: StoreInteger(at, kept.integer); break;
    // A NaN was never read from a cell (SQLite holds none): the double is the stored one.
    case SQLITE_FLOAT: StoreReal(at, kept.real); break;
    case SQLITE_TEXT: StoreBytes(at, kept.bytes.data(), kept.bytes.size(), true); break;
    case SQLITE_BLOB: StoreBytes(at, kept.bytes.data(), kept.bytes.size(), false); break;
    default: StoreNull(at); break;
  }
}

bool ZRDataExchange::GetRegisteredId(const char* member, ZRPObjId& id) const {
  // The look-up tells an unregistered member first (by its remembered answer)
  // and only then compares the class.
  return m_object && korvel::platform::IsRegisteredMember(member) &&
         ZRPersistent::FindForeignKeyValue(member, m_object->GetRuntimeClass()->m_className, id);
}

void ZRDataExchange::AddPendingSet(ZRDbAssocBase* set) {
  if (m_command == DX_STORE && set) m_pendingSets.push_back(set);
}

void ZRDataExchange::AddPendingChild(ZRPersistent* child) {
  if (m_command == DX_STORE && child) m_pendingChildren.push_back(child);
}

void ZRDataExchange::DeclareKeyedSet(const char* childClass, const char* fkMember, const char* setMember) {
  if (m_command != DX_DECLARE || !m_declSchema) return;
  m_declSchema->sets.push_back({childClass ? childClass : "", fkMember ? fkMember : "", setMember ? setMember : ""});
  m_declSchema->hasOwnedChildren = true;
}

void ZRDataExchange::DeclareChildWrittenWithOwner() {
  if (m_command == DX_DECLARE && m_declSchema) m_declSchema->deletesOwnedChildren = true;
}

// --- the whole protocol ------------------------------------------------------

namespace {

template <class T>
void Protocol(ZRDataExchange& dx, const char* table, const char* column, const char* member, T& v,
              ZRColType type, unsigned short classId) {
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(table, column, member, type, classId);
      break;
    case ZRDataExchange::DX_LOAD:
      // GetData maps the member to its column itself (and gives the empty value when it is absent).
      if constexpr (std::is_integral_v<T>) {
        long long x = 0;
        dx.GetData(table, column, x);
        v = static_cast<T>(x);
      } else {
        dx.GetData(table, column, v);
      }
      break;
    case ZRDataExchange::DX_STORE: {
      ZRPObjId id;
      // Only ids and texts can take a registered id in place of their value.
      constexpr bool overridable = std::is_same_v<T, ZRPObjId> || std::is_same_v<T, ZRString>;
      if (overridable && dx.GetRegisteredId(member, id)) {
        // The registered id is what the row gets; the member then reads it back.
        if constexpr (std::is_same_v<T, ZRPObjId>) {
          dx.SetData(table, column, id);
          v = id;
          break;
        } else if constexpr (std::is_same_v<T, ZRString>) {
          ZRString hex(korvel::pid::Hex(id));
          dx.SetData(table, column, hex);
          v = hex;
          break;
        }
      }
      if constexpr (std::is_integral_v<T>) dx.SetData(table, column, static_cast<long long>(v));
      else dx.SetData(table, column, v);
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (member && dx.GetMemberName() == member) dx.SetTabCol(table, column, member, type, classId);
      break;
    default:
      break;
  }
}

}  // namespace

// Every stored column of a row comes through here, one overload per member
// type, each handing the column's type to the one protocol.
#define ZR_EXCHANGE(T, TYPE)                                                                        \
  void ZRDataExchange::Exchange(const char* table, const char* column, const char* member, T& v,   \
                                unsigned short classId) {                                           \
    Protocol(*this, table, column, member, v, TYPE, classId);                                       \
  }
ZR_EXCHANGE(ZRString, ZRColType::Text)
ZR_EXCHANGE(ZRNumber, ZRColType::Number)
ZR_EXCHANGE(ZRDate, ZRColType::Date)
ZR_EXCHANGE(ZRTime, ZRColType::Time)
ZR_EXCHANGE(ZRTimestamp, ZRColType::Timestamp)
ZR_EXCHANGE(int, ZRColType::Integer)
ZR_EXCHANGE(long, ZRColType::Integer)
ZR_EXCHANGE(long long, ZRColType::Integer)
ZR_EXCHANGE(short, ZRColType::Integer)
ZR_EXCHANGE(unsigned char, ZRColType::Integer)
ZR_EXCHANGE(double, ZRColType::Double)
ZR_EXCHANGE(ZRPObjId, ZRColType::ObjId)
ZR_EXCHANGE(std::vector<std::uint8_t>, ZRColType::Blob)
#undef ZR_EXCHANGE

namespace korvel::codec {

void ReportDamagedNumber(ZRDataExchange& dx, const char* table, const char* column, const ZRString& text) {
  ReportDamagedCell(dx, table, column, text, "number");
}

void ReportDamagedCell(ZRDataExchange& dx, const char* table, const char* column, const ZRString& text,
                       const char* kind) {
  ZRPersistent* object = dx.GetObject();
  // A column of whichever table is the object's main table is named by that table.
  std::string named = table ? table : "";
  if (object && named == ZR_ALL_TABLES) {
    try {
      const korvel::platform::ClassSchema& schema = korvel::platform::GetClassSchema(object->GetRuntimeClass());
      if (!schema.tables.empty()) named = schema.tables[0].name;
    } catch (const ZRException&) {
    }
  }
  table = named.c_str();
  const ZRString row = object ? ZRString(korvel::pid::Hex(object->GetObjId())) : ZRString("?");
  // A damaged cell may hold anything: the message shows a short, printable part.
  ZRString shown;
  for (char c : std::string(text)) {
    if (shown.GetLength() >= 40) {
      shown += "...";
      break;
    }
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  }
  ZRUserMessage message;
  message.severity = 1;
  message.sender = table;
  message.text = "Row " + row + " of table " + table + ": column " + column + " holds \"" + shown +
                 "\", which is no " + kind + "; the value reads as empty, and the stored cell is kept as it is.";
  DeliverUserMessage(message);
}


void ReportUnresolvedReference(const char* table, const ZRPObjId& row, const char* column, const ZRPObjId& ref,
                               const ZRString& owner, const char* outcome, const char* named) {
  ZRUserMessage message;
  message.severity = 1;
  message.sender = table;
  message.text = "Row " + ZRString(korvel::pid::Hex(row)) + " of table " + table +
                 (owner.IsEmpty() ? ZRString() : ZRString(" in ") + owner) + ": column " + column + " names " +
                 ZRString(korvel::pid::Hex(ref)) + ", " + (named ? named : "which no row of the project holds") + "; " +
                 (outcome && *outcome ? ZRString(outcome) + ", and " : ZRString()) +
                 "the row is kept as it is stored.";
  DeliverUserMessage(message);
}

}  // namespace korvel::codec
