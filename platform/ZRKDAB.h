#pragma once
// ZRKDAB: the change journal between linked LVs of different projects, open
// for one LV while it prepares its save or its deletion, or while it reads
// the entries addressed to its items.
//
// The entries are rows of the table ZR_KDAB of a project database, always
// written with bound values. An entry goes into the database of the project
// that its addressee's id names (korvel::pid::ProjectNo) when that project
// is open in the process, else into the writer's own database; a reader
// reads its own database. Reading answers, per addressed object, the latest
// open entry; accepting or denying it settles every open entry of that
// addressee up to it, so a change is applied once.

#include <memory>
#include <vector>

#include "platform/ZRObjIdUtil.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

class ZRBO;
class ZRDatabase;
class ZRPersistent;

// One entry as the writer fills it.
struct ZRKDABEntry {
  ZRPObjId itemId{};             // the writer's item (or cost line)
  unsigned short itemClass = 0;  // its class id
  ZRPObjId parentId{};           // a cost line's position, else empty
  unsigned short parentClass = 0;
  ZRPObjId linkedId{};  // the addressee: the linked item in the other LV
  ZRNumber value;       // the item's journal value (empty: none)
  ZRString flags;       // the item's journal flag text (empty: none)
  long kind = 0;        // 0 change, 1 deletion towards where to, 0x1000000 towards where from
};

// An entry as a reader gets it.
class ZRKDABReadEntry {
 public:
  enum : long { KIND_CHANGE = 0, KIND_DELETE_WOHIN = 1, KIND_DELETE_WOHER = 0x1000000 };
  ZRKDABReadEntry(long number, const ZRKDABEntry& entry) : m_number(number), m_entry(entry) {}
  long GetNumber() const { return m_number; }
  const ZRKDABEntry& GetEntry() const { return m_entry; }
  long GetKind() const { return m_entry.kind; }
  // The writer reports its item as deleted (either direction).
  bool IsDeletion() const { return m_entry.kind == KIND_DELETE_WOHIN || m_entry.kind == KIND_DELETE_WOHER; }
  ZRNumber GetLatestValue() const { return m_entry.value; }
  ZRString GetLatestFlags() const { return m_entry.flags; }
  // The writer's item and its parent, found through the open project their
  // ids name; null when that project is not open or the object is gone.
  ZRPersistent* GetSourceObject() const;
  ZRPersistent* GetSecondObject() const;

 private:
  long m_number;
  ZRKDABEntry m_entry;
};

class ZRKDAB {
 public:
  // The journal of the owner; `db` is the database read from and written to
  // when the addressee's project is not open (the owner's when null).
  explicit ZRKDAB(ZRBO* owner, ZRDatabase* db = nullptr);
  // Commits what is still held (see Close); a failure is not raised here.
  ~ZRKDAB();
  ZRKDAB(const ZRKDAB&) = delete;
  ZRKDAB& operator=(const ZRKDAB&) = delete;
  ZRBO* GetOwner() const { return m_owner; }
  // Journals opened in this process.
  static int& OpenCount() {
    static int count = 0;
    return count;
  }

  // Stores the entry; false when no database takes it (none, or read only).
  bool Write(const ZRKDABEntry& entry);
  // From now until Close, the entries written into a database that runs no
  // transaction are held in one transaction of the journal, so a save that
  // writes an entry per linked item commits once per database, not once per
  // entry. Nothing else may start a transaction on those databases
  // meanwhile (no save there).
  void BeginBatch() { m_batch = true; }
  // Commits the entries held and ends the batch; raises when a commit fails
  // (the entries of that database are then not stored).
  void Close();
  // The latest open entry per addressee, in the order they were written.
  std::vector<std::unique_ptr<ZRKDABReadEntry>> Read();
  void AcceptEntry(const ZRKDABReadEntry& entry) { Settle(entry, 1); }
  void DenyEntry(const ZRKDABReadEntry& entry) { Settle(entry, 2); }
  // 0 open, 1 accepted, 2 denied of every stored entry addressed to the id,
  // in the order written (for the host and tests).
  std::vector<int> GetStates(const ZRPObjId& linkedId);

 private:
  ZRDatabase* OwnDatabase() const;
  void Settle(const ZRKDABReadEntry& entry, int state);
  ZRBO* m_owner;
  ZRDatabase* m_db;
  // The databases in which this journal holds a transaction.
  std::vector<ZRDatabase*> m_held;
  bool m_batch = false;
};
