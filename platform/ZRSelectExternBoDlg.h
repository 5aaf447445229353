#pragma once
// The selection of a business object in another project database. The
// library opens no database by a name it is given: a database name resolves
// only against the project databases the host has registered here, and the
// selection itself is the host's (a hook that tests observe). Without a host
// nothing can be offered.

#include "support/ZRString.h"

class CWnd;
class ZRBO;
class ZRDatabase;
class ZRProjekt;

class ZRSelectExternBoDlg {
 public:
  // The host's side of the selection. Names are passed by reference: the
  // host may change them, and the caller keeps what it leaves.
  class Host {
   public:
    virtual ~Host() = default;
    // Loads the object into the dialog; non-null when it can be offered.
    virtual ZRBO* LoadBO(ZRDatabase& db, ZRString& dbName, ZRString& projName, ZRString& boName,
                         const ZRString& title, ZRProjekt* project) = 0;
    // The object the user chose (null for none) and the dialog's second answer.
    virtual void GetSelExternBo(ZRDatabase& db, ZRString& dbName, ZRString& projName, ZRString& boName,
                                ZRBO*& selected, ZRBO*& other) = 0;
  };
  // Installs the host's selection; answers the previous one (null: none).
  static Host* SetHost(Host* host);
  // The project databases a name may resolve to (not owned); a name registered
  // again names the new database, a null database takes the name back.
  static void RegisterProjectDatabase(const ZRString& name, ZRDatabase* db);
  static ZRDatabase* FindProjectDatabase(const ZRString& name);

  explicit ZRSelectExternBoDlg(CWnd* parent) : m_parent(parent) {}
  ZRSelectExternBoDlg(const ZRSelectExternBoDlg&) = delete;
  ZRSelectExternBoDlg& operator=(const ZRSelectExternBoDlg&) = delete;

  CWnd* GetParent() const { return m_parent; }
  // Null when no host is installed, the database is not registered or the
  // host cannot offer the object.
  ZRBO* LoadBO(ZRString& dbName, ZRString& projName, ZRString& boName, const ZRString& title, ZRProjekt* project);
  // The chosen object, null unless LoadBO offered one and the choice lives in
  // the database it was loaded from.
  void GetSelExternBo(ZRString& dbName, ZRString& projName, ZRString& boName, ZRBO*& selected, ZRBO*& other);

 private:
  CWnd* m_parent;
  ZRDatabase* m_db = nullptr;
};
