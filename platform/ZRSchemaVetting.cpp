/*
 * Restricts a SQLite connection and checks a project file's schema before its tables are used.
 * VetProjectSchema walks sqlite_schema once, refusing triggers, views and virtual tables and
 * collecting the other table names. It then checks the framework tables for their columns and
 * passes each collected table to ReadVettedTable, which checks the column names. Statements are
 * finalized by hand, so a path that throws while one is open must finalize it first.
 */
#include "platform/ZRSchemaVetting.h"

#include <algorithm>
#include <cstring>

#include "platform/ZRDbException.h"
#include "platform/ZRSchema.h"

namespace korvel::platform {

namespace {

[[noreturn]] void Refuse(const std::string& why) { throw ZRDbException("Open", ZRString(why)); }

std::string Text(sqlite3_stmt* s, int col) {
  // SQL NULL comes back as a null pointer and becomes the empty string. The length is taken from
  // SQLite, so a zero byte inside the text does not cut it short.
  const unsigned char* t = sqlite3_column_text(s, col);
  return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s, col)) : std::string();
}

// The printable form of a name read from the file (control characters and
// very long names do not reach a message as they stand).
std::string Shown(const std::string& name) {
  // A name of 64 characters is shown whole; one of 70 is shown as its first 64 followed by three
  // dots.
  std::string out;
  for (char c : name.substr(0, 64)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (name.size() > 64) out += "...";
  return out;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// SQLite reserves this prefix for its own objects, such as sqlite_sequence.
bool IsInternal(const std::string& name) { return StartsWithNoCase(name, "sqlite_"); }

}  // namespace

void HardenConnection(sqlite3* db) {
  int ignored = 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
}

const std::vector<FrameworkTable>& FrameworkTables() {
  static const std::vector<FrameworkTable> tables = {
      {"ZR_PROJECT", {"KEY", "VALUE"}},
      {"ZR_SESSIONS", {"SESSION", "STARTED", "PID", "HOST"}},
      {"ZR_LOCKS", {"OBJID", "SESSION"}},
      {"ZR_BOLIST", {"OBJID", "CLASSNO"}},
      {"ZR_LINKS", {"FROMID", "KIND", "POS", "TOID"}},
      {"ZR_OPTIONS", {"OPTID", "CONTEXT", "VALUE"}},
      {"STAMMMAP", {"PRJID", "BOID", "STAMMID", "KIND"}},
      {"MULTIASSOC", {"BOID", "OWNERID", "COLNAME", "POS", "REFID"}},
  };
  return tables;
}

VettedTable ReadVettedTable(sqlite3* db, const std::string& table) {
  VettedTable out;
  sqlite3_stmt* s = nullptr;
  // The kind of the object by that name, then its columns; both by a bound name.
  if (sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE", -1, &s,
                         nullptr) != SQLITE_OK)
    throw ZRDbException("Open", ZRString(sqlite3_errmsg(db)), sqlite3_errcode(db));
  sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s);
  // Both texts are copied out here because the statement's column memory is gone after the
  // finalize.
  std::string type = rc == SQLITE_ROW ? Text(s, 0) : std::string();
  std::string sql = rc == SQLITE_ROW ? Text(s, 1) : std::string();
  sqlite3_finalize(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw ZRDbException("Open", ZRString(sqlite3_errmsg(db)), rc);
  // Nothing has this name: exists stays false and the caller decides what that means.
  // VetProjectSchema refuses a missing framework table.
  if (rc == SQLITE_DONE) return out;
  // SQLite lists a virtual table with type "table" too, so only the start of its CREATE text tells
  // it apart. An index or view of this name is refused by its type.
  if (type != "table" || StartsWithNoCase(sql, "CREATE VIRTUAL"))
    Refuse("the project file holds a " + std::string(type == "table" ? "virtual table" : type) + " named " +
           Shown(table) + " where a table belongs");
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1)", -1, &s, nullptr) != SQLITE_OK)
    throw ZRDbException("Open", ZRString(sqlite3_errmsg(db)), sqlite3_errcode(db));
  sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string name = Text(s, 0);
    if (!IsIdentifier(name)) {
      sqlite3_finalize(s);
      Refuse("table " + Shown(table) + " of the project file has a column named '" + Shown(name) +
             "', which no project file has");
    }
    out.columns.push_back(std::move(name));
  }
  sqlite3_finalize(s);
  // The loop also ends on an error, and a column list cut short must not pass for the whole table.
  if (rc != SQLITE_DONE) throw ZRDbException("Open", ZRString(sqlite3_errmsg(db)), rc);
  out.exists = true;
  return out;
}

void VetProjectSchema(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &s, nullptr) != SQLITE_OK)
    Refuse("its schema cannot be read (" + std::string(sqlite3_errmsg(db)) + ")");
  std::vector<std::string> tables;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::string type = Text(s, 0), name = Text(s, 1), sql = Text(s, 2);
    if (type == "trigger" || type == "view") {
      sqlite3_finalize(s);
      Refuse("the project file holds a " + type + " (" + Shown(name) + "); project files hold none");
    }
    // Indexes and SQLite's own tables are passed over; their names are not collected.
    if (type != "table" || IsInternal(name)) continue;
    if (StartsWithNoCase(sql, "CREATE VIRTUAL")) {
      sqlite3_finalize(s);
      Refuse("the project file holds a virtual table (" + Shown(name) + "); project files hold none");
    }
    tables.push_back(name);
  }
  // The message is copied before the finalize, since sqlite3_errmsg speaks of the connection's
  // latest call.
  std::string err = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) Refuse("its schema cannot be read (" + err + ")");
  for (const FrameworkTable& ft : FrameworkTables()) {
    VettedTable t = ReadVettedTable(db, ft.name);
    if (!t.exists) Refuse(std::string("the framework table ") + ft.name + " is missing");
    // Extra columns are accepted. The comparison is case-sensitive, so a column "key" does not
    // count as "KEY", although the table itself is found in any case.
    for (const char* column : ft.columns)
      if (std::find(t.columns.begin(), t.columns.end(), column) == t.columns.end())
        Refuse(std::string("the framework table ") + ft.name + " lacks its column " + column);
  }
  // The result is dropped: the call is made for the exception it raises on a column name that is
  // no identifier.
  for (const std::string& name : tables) ReadVettedTable(db, name);
}

}  // namespace korvel::platform
