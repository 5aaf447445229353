/*
 * Reads saved project files over SQLite connections of its own, so that a test sees the stored
 * cells and not the objects loaded from them. The readers open the file read-only, and RunSqlOn is
 * the one function that writes. A test typically takes a damaged copy, loads it, and compares rows
 * or cells before and after a save. A table that can't be read yields an empty result, not a
 * failure, so callers must check for emptiness themselves.
 */
#include "common/DamagedRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/ZRDatabase.h"
#include "platform/ZRObjIdUtil.h"

namespace korvel::test {

// Rows are keyed by the text of their OBJID cell, so two rows with the same id leave only the
// later one, and a table without that column collapses to a single entry under the empty key.
std::map<std::string, std::string> TableRows(const std::string& path, const char* table) {
  std::map<std::string, std::string> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string id, row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        const std::string name = sqlite3_column_name(s, c);
        if (name == "ZRVERSION" || name == "CHILDNUM") continue;
        std::string value = "<null>";
        if (sqlite3_column_type(s, c) == SQLITE_BLOB) {
          const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
          value = "x";
          // The dot after each byte keeps different blobs apart: bytes 1 and 23 give "x1.23.",
          // bytes 12 and 3 give "x12.3.".
          for (int i = 0; i < sqlite3_column_bytes(s, c); ++i) value += std::to_string(b[i]) + ".";
        } else if (const unsigned char* t = sqlite3_column_text(s, c)) {
          value = std::to_string(sqlite3_column_type(s, c)) + ":" + reinterpret_cast<const char*>(t);
        }
        if (name == "OBJID") id = value;
        row += name + "=" + value + ";";
      }
      out[id] = row;
    }
  }
  // Finalizing a null statement does nothing, so this also serves the case where the prepare
  // failed.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

std::vector<std::pair<std::string, std::string>> ColumnsOf(const std::string& path, const std::string& table) {
  std::vector<std::pair<std::string, std::string>> out;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// rowWhere is pasted in as the right side of "OBJID =", so it must be an SQL expression such as a
// blob literal. hex() works on the text form of a number: an integer 12 comes back as
// "integer:3132", and a NULL as "null:". A misspelt table or column fails the prepare and also
// answers "<no row>".
std::string CellOf(const std::string& path, const std::string& table, const std::string& column,
                   const std::string& rowWhere) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string out = "<no row>";
  const std::string sql =
      "SELECT typeof(" + column + "), hex(" + column + ") FROM " + table + " WHERE OBJID = " + rowWhere;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ":" +
          reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

void RunSqlOn(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // Without the create flag a wrong path makes the statement fail instead of leaving a new empty
  // database behind.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  char* err = nullptr;
  // EXPECT, not ASSERT, lets the function go on to free the message and close the connection.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

std::string DamagedCopyOf(const std::string& path, int& copies, const std::string& sql) {
  // The counter goes up first, so with copies at 0 the first copy ends in ".damaged1". copy_file
  // throws when the target exists, so calls for the same path need the same running counter.
  const std::string copy = path + ".damaged" + std::to_string(++copies);
  std::filesystem::copy_file(path, copy);
  RunSqlOn(copy, sql);
  return copy;
}

int MarkLoadedRowsChanged(ZRDatabase& db, const std::string& path, const char* table) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  int marked = 0;
  if (sqlite3_prepare_v2(raw, (std::string("SELECT OBJID FROM ") + table).c_str(), -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      // Only a 10-byte blob is passed on as an object id; damaged ids of another type or length
      // are skipped.
      if (sqlite3_column_type(s, 0) != SQLITE_BLOB || sqlite3_column_bytes(s, 0) != 10) continue;
      if (ZRPersistent* object = db.LookUp(korvel::pid::FromBytes(sqlite3_column_blob(s, 0)))) {
        object->SetModified(1);
        ++marked;
      }
    }
  }
  sqlite3_finalize(s);
  sqlite3_close(raw);
  return marked;
}

bool NamesTableColumn(const std::string& message, const std::string& told) {
  // "LV.NAME" splits into LV and NAME. Without a dot both parts are the whole text, because npos +
  // 1 wraps to 0.
  const std::string table = told.substr(0, told.find('.')), column = told.substr(told.find('.') + 1);
  return message.find("table " + table) != std::string::npos &&
         message.find("column " + column + " ") != std::string::npos;
}

}  // namespace korvel::test
