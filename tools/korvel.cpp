// korvel: the command-line host of the library. It stands in for the
// application: it opens a project file (an embedded SQLite database), installs
// the host services (messages, resource strings) and drives the model.

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KorvelVersion.h"
#include "platform/Host.h"

namespace {

void PrintUsage() {
  std::printf(
      "usage: korvel [--version] [--help] [--project FILE] [COMMAND]\n"
      "\n"
      "Commands:\n"
      "  info     show what the project file holds (the default)\n"
      "  demo     create the project file when missing and show what it holds\n"
      "\n"
      "A project file is an SQLite database; it is created on first use.\n");
}

int ShowProject(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "korvel: cannot open project '%s': %s\n", path.c_str(),
                 db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return 1;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* sql = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "korvel: '%s' is not a project file: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  std::vector<std::string> tables;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "korvel: '%s' is not a project file: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  std::printf("project %s: %zu table(s)\n", path.c_str(), tables.size());
  for (const auto& t : tables) std::printf("  %s\n", t.c_str());
  sqlite3_close(db);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string project;
  std::string command = "info";
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!std::strcmp(arg, "--version")) {
      std::printf("korvel %s (%s)\n", KORVEL_VERSION_STRING, KORVEL_GIT_REVISION);
      return 0;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      PrintUsage();
      return 0;
    } else if (!std::strcmp(arg, "--project")) {
      if (++i >= argc) {
        std::fprintf(stderr, "korvel: --project needs a file name\n");
        return 2;
      }
      project = argv[i];
    } else if (arg[0] == '-') {
      std::fprintf(stderr, "korvel: unknown option '%s'\n", arg);
      PrintUsage();
      return 2;
    } else {
      command = arg;
    }
  }
  if (command != "info" && command != "demo") {
    std::fprintf(stderr, "korvel: unknown command '%s'\n", command.c_str());
    return 2;
  }
  if (project.empty()) {
    PrintUsage();
    return 0;
  }
  return ShowProject(project, command == "demo");
}
