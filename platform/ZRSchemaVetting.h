#pragma once
// A project file comes from outside (mail, backup, an older version): before
// the layer reads anything from it, its schema is vetted, and every
// connection runs hardened, so that a file can never bring code the library
// would run, never hand it a name it would splice into a statement, and never
// keep a statement running without end.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace korvel::platform {

// SQLite's defensive mode on, schema functions untrusted, triggers and views
// switched off. Called right after a connection is opened.
void HardenConnection(sqlite3* db);

// Vets the whole schema of an opened project: no trigger, no view, no
// virtual table; the framework tables are tables with their columns; every
// column of every table has an identifier as its name. Raises ZRDbException
// (method "Open") whose message says what is wrong; reads only.
void VetProjectSchema(sqlite3* db);

// The columns of a table the layer is about to use, read through a bound
// name; every name passes the identifier check. `exists` is false when there
// is no such table. Raises ZRDbException for a table that is no plain table
// or has a column whose name is no identifier.
struct VettedTable {
  bool exists = false;
  std::vector<std::string> columns;
};
VettedTable ReadVettedTable(sqlite3* db, const std::string& table);

// The framework tables and the columns each must have.
struct FrameworkTable {
  const char* name;
  std::vector<const char*> columns;
};
const std::vector<FrameworkTable>& FrameworkTables();

}  // namespace korvel::platform
