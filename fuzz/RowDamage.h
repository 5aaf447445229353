#pragma once
// Shared by the fuzz targets that load damaged files: reading their template
// project (its bytes, the columns of its tables) and damaging its stored rows:
// values of every kind bound into any column of a row (null, integers, special
// doubles, text, blobs, ids of other rows, long texts, number cells in the
// codec's form gone wrong) or the row deleted. Table and column names come
// from the template's own schema; every value is bound.

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace korvel::fuzz {

// The bytes of a file (empty when it cannot be read).
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The columns of each table as the project's schema names them (same order
// as tables), after the project's write-ahead log has gone into the file, so
// that the file alone is the template.
inline std::vector<std::vector<std::string>> TemplateColumns(const std::string& path,
                                                             const std::vector<const char*>& tables) {
  std::vector<std::vector<std::string>> columns;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  for (const char* table : tables) {
    std::vector<std::string> cols;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, (std::string("PRAGMA table_info(") + table + ")").c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    columns.push_back(cols);
  }
  sqlite3_close(raw);
  return columns;
}

// Applies the changes the input describes to the rows of the tables; stops at
// the first incomplete one. Each change is five bytes (table, row, column, kind,
// payload length) and its payload; columns are those the template's schema
// named for the table (same order as tables); rows counts the rows a change
// reaches; idTable names the table whose row id a change of kind 5 writes
// (from the payload and the table changed).
inline void DamageRows(sqlite3* db, const uint8_t* data, size_t size, const std::vector<const char*>& tables,
                       const std::vector<std::vector<std::string>>& columns, int rows,
                       const std::function<std::string(const uint8_t*, size_t, const std::string&)>& idTable) {
  size_t at = 0;
  while (at + 5 <= size) {
    const std::size_t tableIndex = data[at] % tables.size();
    const int row = data[at + 1] % rows;
    const auto& cols = columns[tableIndex];
    if (cols.empty()) return;
    const std::string& column = cols[data[at + 2] % cols.size()];
    const int kind = data[at + 3] % 9;
    const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
    const uint8_t* payload = data + at + 5;
    at += 5 + length;
    const std::string table = tables[tableIndex];
    // Names come from the template's own schema; every value is bound.
    const std::string sql =
        kind == 7 ? "DELETE FROM " + table + " WHERE ?1 IS NULL AND rowid = (SELECT rowid FROM " + table +
                        " ORDER BY rowid LIMIT 1 OFFSET ?2)"
                  : "UPDATE " + table + " SET " + column + " = ?1 WHERE rowid = (SELECT rowid FROM " + table +
                        " ORDER BY rowid LIMIT 1 OFFSET ?2)";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) continue;
    long long number = 0;
    std::memcpy(&number, payload, std::min<size_t>(length, sizeof number));
    std::string longText;
    switch (kind) {
      case 0: sqlite3_bind_null(s, 1); break;
      case 1: sqlite3_bind_int64(s, 1, length == 1 ? static_cast<long long>(payload[0]) - 128 : number); break;
      case 2: {
        const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), 1e308, -1e19, 8847360000000.0};
        double value = 0;
        if (length >= sizeof value) std::memcpy(&value, payload, sizeof value);
        else value = specials[number % 6 < 0 ? 0 : number % 6];
        sqlite3_bind_double(s, 1, value);
        break;
      }
      case 3: sqlite3_bind_text(s, 1, reinterpret_cast<const char*>(payload), static_cast<int>(length), SQLITE_TRANSIENT); break;
      case 4: sqlite3_bind_blob(s, 1, payload, static_cast<int>(length), SQLITE_TRANSIENT); break;
      case 5: {
        // The id of another row by its position.
        sqlite3_stmt* q = nullptr;
        const std::string other = idTable(payload, length, table);
        sqlite3_prepare_v2(db, ("SELECT OBJID FROM " + other + " ORDER BY rowid LIMIT 1 OFFSET ?1").c_str(), -1, &q,
                           nullptr);
        sqlite3_bind_int(q, 1, length > 1 ? payload[1] % rows : 0);
        if (sqlite3_step(q) == SQLITE_ROW)
          sqlite3_bind_value(s, 1, sqlite3_column_value(q, 0));
        else
          sqlite3_bind_null(s, 1);
        sqlite3_finalize(q);
        break;
      }
      case 6:
        longText.assign(std::size_t(1) << 16, length > 0 ? static_cast<char>(payload[0]) : 'x');
        sqlite3_bind_text(s, 1, longText.data(), static_cast<int>(longText.size()), SQLITE_TRANSIENT);
        break;
      case 7: sqlite3_bind_null(s, 1); break;
      default: {
        // Number cells as the codec writes them, damaged: value, tab, code, tab, formula.
        const char* values[] = {"abc", "1e308", "-1e308", "1e154", "1e400", "", "inf", "nan", "0x1p3", "2.5xyz"};
        const char* codes[] = {"", "EUR", "XYZ", "\xFF"};
        longText = std::string(values[number % 10 < 0 ? 0 : number % 10]) + "\t" +
                   codes[length > 1 ? payload[1] % 4 : 0] + (length > 2 && payload[2] % 2 ? "\t2*3" : "");
        sqlite3_bind_text(s, 1, longText.data(), static_cast<int>(longText.size()), SQLITE_TRANSIENT);
        break;
      }
    }
    sqlite3_bind_int(s, 2, row);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
}

}  // namespace korvel::fuzz
