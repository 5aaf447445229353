/*
 * Checks that the columns of a persistent object survive a save and a reopen. The object's own
 * DoDataExchange is run against a scratch SQLite statement: a store pass turns members into column
 * values (Capture), a load pass turns values into members (Inject), so no class needs accessors
 * for the test. RoundTrip captures, makes changed values, injects them, saves the owner, and then
 * compares the expected values with the raw rows and with the object loaded over a second
 * connection. Values are addressed throughout by table and column position in the class schema.
 */
#include "common/RoundTrip.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "common/LvFixture.h"
#include "lv/ZRLV.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRSchema.h"
#include "support/ZRDate.h"
#include "support/ZRTime.h"

namespace korvel::test {

using korvel::platform::ClassSchema;
using korvel::platform::GetClassSchema;

// The kind is compared first, so integer 1 and real 1.0 differ, as do a text and a blob of the
// same bytes. That way a column stored with the wrong storage class is noticed. Two NULLs are
// equal here, unlike in SQL.
bool RtValue::operator==(const RtValue& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Null: return true;
    case Int: return i == o.i;
    case Real: return d == o.d;
    default: return bytes == o.bytes;
  }
}

std::string RtValue::Describe() const {
  switch (kind) {
    case Null: return "NULL";
    case Int: return std::to_string(i);
    case Real: {
      char buf[64];
      // 17 significant digits tell any two different doubles apart, so a mismatch never prints the
      // same number twice; 0.1 shows as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", d);
      return buf;
    }
    case Text: return "'" + bytes + "'";
    default: {
      std::string hex = "x'";
      static const char* digits = "0123456789abcdef";
      // The bytes are taken as unsigned because a negative char would index before the digits. The
      // high half comes first: byte 0xC3 gives "c3".
      for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
      }
      return hex + "'";
    }
  }
}

namespace {

RtValue FromColumn(sqlite3_stmt* s, int col) {
  switch (sqlite3_column_type(s, col)) {
    case SQLITE_INTEGER: return RtValue::OfInt(sqlite3_column_int64(s, col));
    case SQLITE_FLOAT: return RtValue::OfReal(sqlite3_column_double(s, col));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
      // The length comes from SQLite rather than from a terminator, so text with embedded zero
      // bytes is kept whole. It is asked for after the text pointer, since fetching the text may
      // convert the value.
      return RtValue::OfText(std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
      // SQLite answers a null pointer for a blob of length zero, and std::string must not be built
      // from null.
      return RtValue::OfBlob(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, col))));
    }
    default: return RtValue::OfNull();
  }
}

// Parameters count from 1, while the result columns read by FromColumn count from 0.
// SQLITE_TRANSIENT makes SQLite copy the bytes, so the value need not outlive the call.
void Bind(sqlite3_stmt* s, int param, const RtValue& v) {
  switch (v.kind) {
    case RtValue::Null: sqlite3_bind_null(s, param); break;
    case RtValue::Int: sqlite3_bind_int64(s, param, v.i); break;
    case RtValue::Real: sqlite3_bind_double(s, param, v.d); break;
    case RtValue::Text:
      sqlite3_bind_text(s, param, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
    case RtValue::Blob:
      sqlite3_bind_blob(s, param, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
      break;
  }
}

// A private in-memory database that evaluates "SELECT ?1, ?2, ..." statements:
// the store pass binds into them, the load pass reads from them.
class Scratch {
 public:
  Scratch() {
    if (sqlite3_open(":memory:", &m_db) != SQLITE_OK) throw std::runtime_error("no scratch database");
  }
  ~Scratch() {
    // Statements go before the connection, because sqlite3_close refuses to close while any of
    // them is still open.
    for (sqlite3_stmt* s : m_stmts) sqlite3_finalize(s);
    sqlite3_close(m_db);
  }
  // A copy would finalize the same statements and close the same connection a second time.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  // A statement with n parameters answering them as n columns.
  sqlite3_stmt* Select(std::size_t n) {
    // For n = 3 this builds "SELECT ?1, ?2, ?3", whose single row hands back whatever was bound.
    std::string sql = "SELECT ";
    for (std::size_t i = 1; i <= n; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(m_db));
    // The scratch owns the statement: callers must not finalize it, nor use it after the scratch
    // is gone.
    m_stmts.push_back(s);
    return s;
  }

 private:
  sqlite3* m_db = nullptr;
  std::vector<sqlite3_stmt*> m_stmts;
};

// Column values by table, in the schema's column order.
using TableValues = std::vector<std::vector<RtValue>>;

TableValues Capture(ZRPersistent* object, const ClassSchema& schema) {
  Scratch scratch;
  std::vector<ZRDataExchange::TableStore> targets(schema.tables.size());
  for (std::size_t t = 0; t < schema.tables.size(); ++t) {
    // Two places precede the schema's columns, for the object id and the class number. With 4
    // columns there are 6 parameters: the store pass binds from ?3 on, and the values are read
    // back from result columns 2 to 5.
    sqlite3_stmt* s = scratch.Select(schema.tables[t].columns.size() + 2);
    targets[t] = {s, 3};
  }
  ZRDataExchange dx(ZRDataExchange::DX_STORE, object, object->GetDatabase());
  dx.SetSchema(&schema);
  dx.SetStoreTargets(targets.data());
  object->DoDataExchange(dx);
  TableValues out(schema.tables.size());
  for (std::size_t t = 0; t < schema.tables.size(); ++t) {
    sqlite3_stmt* s = targets[t].stmt;
    // The step must follow DoDataExchange, since the row is evaluated from what is bound at that
    // moment.
    if (sqlite3_step(s) != SQLITE_ROW) throw std::runtime_error("capture failed");
    for (std::size_t c = 0; c < schema.tables[t].columns.size(); ++c)
      out[t].push_back(FromColumn(s, static_cast<int>(c + 2)));
  }
  return out;
}

// Gives the object's members the values of a row through its load pass.
void Inject(ZRPersistent* object, const ClassSchema& schema, const TableValues& values) {
  Scratch scratch;
  std::vector<ZRDataExchange::TableLoad> loads(schema.tables.size());
  // The load sources point into these column maps, so each map is filled before its pointer is
  // taken, and all of them must live until the load pass is over.
  std::vector<std::vector<int>> maps(schema.tables.size());
  for (std::size_t t = 0; t < schema.tables.size(); ++t) {
    const std::size_t n = schema.tables[t].columns.size();
    sqlite3_stmt* s = scratch.Select(n + 2);
    // The row leads with the object's own id and class number, so the load pass sees a row of this
    // very object.
    sqlite3_bind_blob(s, 1, &object->GetObjId(), 10, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, schema.number);
    for (std::size_t c = 0; c < n; ++c) Bind(s, static_cast<int>(c + 3), values[t][c]);
    // Puts the statement on its row before the load pass, which reads columns from it.
    if (sqlite3_step(s) != SQLITE_ROW) throw std::runtime_error("inject failed");
    for (std::size_t c = 0; c < n; ++c) maps[t].push_back(static_cast<int>(c + 2));
    loads[t] = {s, maps[t].data()};
  }
  ZRDataExchange dx(ZRDataExchange::DX_LOAD, object, object->GetDatabase());
  dx.SetSchema(&schema);
  dx.SetLoadSources(loads.data());
  object->DoDataExchange(dx);
}

// A value of the column's type that differs from `current`, distinct per column.
RtValue MakeValue(ZRColType type, const RtValue& current, std::size_t n) {
  // Limiting k to 0..19 keeps every date and time below valid: days reach at most 21, hours 18 and
  // minutes 19. For n = 25, k is 5 and the date becomes 6 June 2023.
  const int k = static_cast<int>(n % 20);
  switch (type) {
    case ZRColType::Text:
      // A filled text gets a "+" appended; an empty or NULL one gets "Wert", the column number and
      // two non-ASCII letters in UTF-8, so the encoding is put to the test too.
      return RtValue::OfText(current.kind == RtValue::Text && !current.bytes.empty() ? current.bytes + "+"
                                                                                  : "Wert " + std::to_string(n) + " \xC3\xA4\xC3\x9F");
    case ZRColType::Integer:
      // 0 and 1 suit switches as well as counters and codes.
      return RtValue::OfInt(current.kind == RtValue::Int && current.i != 0 ? 0 : 1);
    case ZRColType::Number:
    case ZRColType::Double:
      // A real 2.0 becomes 3.5; a NULL in column 3 becomes 2.75.
      return RtValue::OfReal(current.kind == RtValue::Real ? current.d + 1.5 : 1.25 + n * 0.5);
    case ZRColType::Date: {
      RtValue v = RtValue::OfInt(ZRDate(2023, 1 + k % 12, 1 + k).GetDbValue());
      // The made date may be the one the object already holds, which would prove nothing; a fixed
      // date from another year then takes its place. Time and timestamp do the same.
      return v == current ? RtValue::OfInt(ZRDate(2022, 2, 3).GetDbValue()) : v;
    }
    case ZRColType::Time: {
      RtValue v = RtValue::OfInt(ZRTime(7 + k % 12, k, 30, 50).GetDbValue());
      return v == current ? RtValue::OfInt(ZRTime(6, 5, 4, 3).GetDbValue()) : v;
    }
    case ZRColType::Timestamp: {
      RtValue v = RtValue::OfReal(ZRTimestamp(ZRDate(2024, 1 + k % 12, 2 + k), ZRTime(9, k, 15, 0)).GetDbValue());
      return v == current ? RtValue::OfReal(ZRTimestamp(ZRDate(2021, 7, 8), ZRTime(1, 2, 3, 0)).GetDbValue()) : v;
    }
    default:
      return current;  // references: kept
  }
}

std::string Where(const ClassSchema& schema, std::size_t t, std::size_t c) {
  return "column " + schema.tables[t].columns[c] + " of table " + schema.tables[t].name;
}

}  // namespace

std::map<std::string, RtValue> CaptureColumns(ZRPersistent* object) {
  const ClassSchema& schema = GetClassSchema(object->GetRuntimeClass());
  TableValues values = Capture(object, schema);
  std::map<std::string, RtValue> out;
  // The key is the column name alone, so if two tables share a name the later table's value stays.
  for (std::size_t t = 0; t < schema.tables.size(); ++t)
    for (std::size_t c = 0; c < schema.tables[t].columns.size(); ++c) out[schema.tables[t].columns[c]] = values[t][c];
  return out;
}

std::string RoundTrip(ZRPersistent* object, ZRPersistent* owner, const RtReload& reload,
                      const RoundTripOptions& options) {
  // Returns an empty string on success, otherwise a description of the first failure. Saving the
  // owner must also save the object. Afterwards the object keeps the test values; its former ones
  // are not restored.
  ZRDatabase* db = owner->GetDatabase();
  if (!db) return "the owner has no database";
  // The id has to exist before Inject binds it, and it is what finds the row and the reloaded
  // object later.
  if (korvel::pid::IsNull(object->GetObjId())) db->GetNewObjectId(object);
  const ClassSchema& schema = GetClassSchema(object->GetRuntimeClass());

  // What the object holds now, and what it is to hold.
  const TableValues before = Capture(object, schema);
  TableValues wanted = before;
  std::vector<std::vector<bool>> kept(schema.tables.size());
  // Counts on across the tables, so columns at the same position in two tables get different
  // numbers.
  std::size_t n = 0;
  for (std::size_t t = 0; t < schema.tables.size(); ++t) {
    const auto& ts = schema.tables[t];
    for (std::size_t c = 0; c < ts.columns.size(); ++c, ++n) {
      const std::string& name = ts.columns[c];
      const bool reference = ts.types[c] == ZRColType::ObjId || ts.types[c] == ZRColType::Blob;
      auto use = options.use.find(name);
      // An explicit value wins over both the keep list and the reference rule, and such a column
      // does not count as kept, so it is expected back exactly as given.
      if (use != options.use.end()) wanted[t][c] = use->second;
      else if (!options.keep.count(name) && !reference) wanted[t][c] = MakeValue(ts.types[c], before[t][c], n);
      kept[t].push_back(use == options.use.end() && (options.keep.count(name) || reference));
    }
  }
  Inject(object, schema, wanted);
  // The members were filled by a load pass, not by setters, so the object is marked as changed by
  // hand for the save.
  object->SetStateBits(ZRPersistent::ZRP_MODIFIED, true);
  if (!db->Save(owner)) return "the save answered 0";

  // Kept columns must come back as the saved object holds them (the save
  // may have filled owners and parents); the rest as set or as expected.
  const TableValues saved = Capture(object, schema);
  TableValues expected = wanted;
  for (std::size_t t = 0; t < schema.tables.size(); ++t)
    for (std::size_t c = 0; c < schema.tables[t].columns.size(); ++c) {
      // An explicit expectation wins over the saved state; it serves columns that come back in
      // another form than they were given.
      auto e = options.expect.find(schema.tables[t].columns[c]);
      if (e != options.expect.end()) expected[t][c] = e->second;
      else if (kept[t][c]) expected[t][c] = saved[t][c];
    }

  const ZRPObjId id = object->GetObjId();
  // Reads over a connection of its own, so the comparison sees what reached the database and not
  // what the first connection's objects hold.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(db->GetDatabaseName());
  // The stored rows.
  for (std::size_t t = 0; t < schema.tables.size(); ++t) {
    const auto& ts = schema.tables[t];
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < ts.columns.size(); ++c) sql += (c ? ", " : "") + ts.columns[c];
    sql += " FROM " + ts.name + " WHERE OBJID = ?1";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(second->GetHandle(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
      return "table " + ts.name + " cannot be read: " + sqlite3_errmsg(second->GetHandle());
    // Finalizes the statement on the early returns as well as at the end of each table.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(s, sqlite3_finalize);
    sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_ROW) return "no row of the object in table " + ts.name;
    for (std::size_t c = 0; c < ts.columns.size(); ++c) {
      // No offset of 2 here: this query selects just the schema's columns.
      RtValue stored = FromColumn(s, static_cast<int>(c));
      if (!(stored == expected[t][c]))
        return Where(schema, t, c) + " stored " + stored.Describe() + ", expected " + expected[t][c].Describe();
    }
  }
  // The members, as the object loaded over the new connection holds them.
  ZRPersistent* back = reload(*second, id);
  // The stored rows have already matched, so a difference found from here on points to loading
  // rather than storing.
  if (!back) return "the object was not found after the reopen";
  const TableValues read = Capture(back, schema);
  for (std::size_t t = 0; t < schema.tables.size(); ++t)
    for (std::size_t c = 0; c < schema.tables[t].columns.size(); ++c)
      if (!(read[t][c] == expected[t][c])) {
        // Finds the member declared for the column, to name it in the message; it stays empty if
        // no declaration matches.
        const char* member = "";
        for (const auto& d : schema.decls)
          if (d.tableIdx == static_cast<int>(t) && d.colIdx == static_cast<int>(c)) member = d.member.c_str();
        return "member " + std::string(member) + " (" + Where(schema, t, c) + ") read back " + read[t][c].Describe() +
               ", expected " + expected[t][c].Describe();
      }
  return "";
}

RoundTripOptions LvLeistRowOptions() {
  // One set serves several item classes, because RoundTrip looks options up by column name and
  // entries for columns a class lacks have no effect. The numbers below are columns of type text,
  // for which MakeValue's "Wert ..." would not be a number.
  RoundTripOptions options;
  for (const char* column : {"CHILDNUM", "STATUS", "KENNZ"}) options.keep.insert(column);
  // Numbers with a formula or a currency are stored as value, tab, rest.
  options.use["EKTSUMME"] = RtValue::OfText("12.5\tCHF");
  options.use["REMENGENEU"] = RtValue::OfText("2.5\t2+0.5");
  for (const char* column : {"LEMENGENEU", "PRODLEMENGENEU", "FREENUM"}) options.use[column] = RtValue::OfText("4.25");
  options.use["FREENUMTRW"] = RtValue::OfText("7.75\tEUR");
  // The position item's and the position's numbers with a formula or a currency.
  options.use["LVMENGE"] = RtValue::OfText("12\t3*4");
  options.use["VAMENGE"] = RtValue::OfText("10");
  options.use["VWFAKTLEIST"] = RtValue::OfText("1.5");
  options.use["GDVPOS"] = RtValue::OfText("99.5\tEUR");
  options.use["AUFABFAK"] = RtValue::OfText("1.25");
  // Value, currency and formula together; the formula yields the value (10+7 = 17), as in the
  // quantities above.
  options.use["EPFEST"] = RtValue::OfText("17\tEUR\t10+7");
  for (const char* column : {"HEINZEMINEP", "HEINZEMITTELEP", "HEINZEMAXEP"})
    options.use[column] = RtValue::OfText("2.5\tUSD");
  return options;
}

RtReload ReloadById() {
  return [](ZRDatabase& db, const ZRPObjId& id) { return db.LoadObject(id); };
}

RtReload ReloadThroughLv(const ZRPObjId& lvId) {
  // The LV's id is captured by value because the function runs later, inside RoundTrip.
  return [lvId](ZRDatabase& db, const ZRPObjId& id) -> ZRPersistent* {
    auto* lv = dynamic_cast<ZRLV*>(db.LoadObject(lvId));
    // Set before the item tree is asked for on the next line. The object is then looked up by id
    // only once the LV and its tree are there; otherwise the answer is null, which RoundTrip
    // reports as not found.
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    if (!lv || !lv->GetLVItemTree()) return nullptr;
    return db.LookUp(id);
  };
}

}  // namespace korvel::test
