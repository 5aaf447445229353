#pragma once
// Helpers of the tests that damage a saved project file with SQL and read it
// back: the rows of a table as text, and a statement run on the file.

#include <map>
#include <string>

namespace korvel::test {

// Every row of a table by its id, as text of its columns but the change
// stamp and the child number (a save renumbers the siblings of a row left
// out). Empty when the table is missing.
std::map<std::string, std::string> TableRows(const std::string& path, const char* table);

// Runs SQL on the file over a connection of its own; a failure fails the test.
void RunSqlOn(const std::string& path, const std::string& sql);

// A copy of the project file beside it (the n-th, counted in `copies`),
// damaged by the SQL.
std::string DamagedCopyOf(const std::string& path, int& copies, const std::string& sql);

// Whether the message names the table and the column of "TABLE.COLUMN".
bool NamesTableColumn(const std::string& message, const std::string& told);

}  // namespace korvel::test
