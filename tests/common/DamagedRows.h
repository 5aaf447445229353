#pragma once
// Helpers of the tests that damage a saved project file with SQL and read it
// back: the rows of a table as text, and a statement run on the file.

#include <map>
#include <string>
#include <utility>
#include <vector>

class ZRDatabase;

namespace korvel::test {

// Every row of a table by its id, as text of its columns but the change
// stamp and the child number (a save renumbers the siblings of a row left
// out). Empty when the table is missing.
std::map<std::string, std::string> TableRows(const std::string& path, const char* table);

// The columns of a table with their declared types, in the table's order.
std::vector<std::pair<std::string, std::string>> ColumnsOf(const std::string& path, const std::string& table);

// One cell as SQLite holds it: its type and its bytes in hex ("<no row>"
// when the row is missing).
std::string CellOf(const std::string& path, const std::string& table, const std::string& column,
                   const std::string& rowWhere);

// Runs SQL on the file over a connection of its own; a failure fails the test.
void RunSqlOn(const std::string& path, const std::string& sql);

// A copy of the project file beside it (the n-th, counted in `copies`),
// damaged by the SQL.
std::string DamagedCopyOf(const std::string& path, int& copies, const std::string& sql);

// Marks every object the database holds loaded from a row of the table as
// changed, so that the next save writes each of those rows again (what a
// save does after edits the user never made to them); answers how many.
int MarkLoadedRowsChanged(ZRDatabase& db, const std::string& path, const char* table);

// Whether the message names the table and the column of "TABLE.COLUMN".
bool NamesTableColumn(const std::string& message, const std::string& told);

}  // namespace korvel::test
