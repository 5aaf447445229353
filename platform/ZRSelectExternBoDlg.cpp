/*
 * Offers an object of another project database by passing the questions on to an installed host.
 * The host and the name registry are shared by all dialogs, while each dialog keeps in m_db the
 * database of its last offer. LoadBO must come first: until it has offered an object,
 * GetSelExternBo answers null for both results.
 */
#include "platform/ZRSelectExternBoDlg.h"

#include <map>
#include <string>

#include "platform/ZRBO.h"

namespace {

ZRSelectExternBoDlg::Host*& ExternHost() {
  static ZRSelectExternBoDlg::Host* host = nullptr;
  return host;
}

std::map<std::string, ZRDatabase*>& ProjectDatabases() {
  static std::map<std::string, ZRDatabase*> databases;
  return databases;
}

}  // namespace

ZRSelectExternBoDlg::Host* ZRSelectExternBoDlg::SetHost(Host* host) {
  Host* previous = ExternHost();
  ExternHost() = host;
  return previous;
}

void ZRSelectExternBoDlg::RegisterProjectDatabase(const ZRString& name, ZRDatabase* db) {
  if (db)
    ProjectDatabases()[name] = db;
  else
    ProjectDatabases().erase(name);
}

ZRDatabase* ZRSelectExternBoDlg::FindProjectDatabase(const ZRString& name) {
  auto found = ProjectDatabases().find(name);
  return found == ProjectDatabases().end() ? nullptr : found->second;
}

ZRBO* ZRSelectExternBoDlg::LoadBO(ZRString& dbName, ZRString& projName, ZRString& boName, const ZRString& title,
                                  ZRProjekt* project) {
  // Cleared first, so that a failed load does not leave an earlier offer's database for
  // GetSelExternBo to use.
  m_db = nullptr;
  Host* host = ExternHost();
  // Resolved before the host is called, because the host may change dbName.
  ZRDatabase* db = FindProjectDatabase(dbName);
  if (!host || !db) return nullptr;
  ZRBO* offered = host->LoadBO(*db, dbName, projName, boName, title, project);
  if (offered) m_db = db;
  return offered;
}

void ZRSelectExternBoDlg::GetSelExternBo(ZRString& dbName, ZRString& projName, ZRString& boName, ZRBO*& selected,
                                         ZRBO*& other) {
  selected = nullptr;
  other = nullptr;
  Host* host = ExternHost();
  if (!host || !m_db) return;
  host->GetSelExternBo(*m_db, dbName, projName, boName, selected, other);
  // Only an object of the database the selection was opened on is taken.
  if (selected && selected->GetDatabase() != m_db) selected = nullptr;
}
