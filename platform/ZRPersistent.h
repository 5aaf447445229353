#pragma once
// Persistent objects: the object id, the database they belong to, the state
// word, locks and permissions, and the exchange of their members with their
// table rows (DoDataExchange).

#include "platform/ZRModelObject.h"
#include "platform/ZRObjIdUtil.h"
#include "support/ZRString.h"

class ZRDataExchange;
class ZRDatabase;

class ZRPersistent : public ZRModelObject {
 public:
  // Bits of the state word.
  enum : unsigned {
    ZRP_DELETED = 0x1,    // saving removes the object's rows
    ZRP_STORED = 0x2,     // the object has rows in its database
    ZRP_MODIFIED = 0x4,   // a stored value changed since load or save
    ZRP_NOPREPARE = 0x10,  // saving preparation and load-time recalculation skip
    ZRP_LOADED = 0x100,    // made by the database when loading
    ZRP_VISITED = 0x200,   // reached by the save that is running
    ZRP_KEPTCELLS = 0x400  // keeps damaged cells of its rows (ZRDataExchange::KeepDamagedCell)
  };

  ZRPersistent();
  // A copy is a new object: empty id, no database rows, not modified.
  ZRPersistent(const ZRPersistent& other);
  ZRPersistent& operator=(const ZRPersistent& other);
  ~ZRPersistent() override;

  ZR_DECLARE_DYNCREATE(ZRPersistent)

  // --- identity --------------------------------------------------------
  virtual const ZRPObjId& GetObjId() const { return m_objId; }
  // Sets the id; the identity map of the object's database follows.
  virtual void SetObjId(const ZRPObjId& id);
  int GetDbIdx() const { return m_dbIdx; }
  void SetDbIdx(int idx);
  ZRDatabase* GetDatabase() const;

  // --- state word ------------------------------------------------------
  unsigned GetState() const { return m_state; }
  void SetStateBits(unsigned bits, bool on) { m_state = on ? (m_state | bits) : (m_state & ~bits); }
  bool IsModified() const { return (m_state & ZRP_MODIFIED) != 0; }
  // Sets the modified bit to the lowest bit of `modified`.
  virtual void SetModified(int modified);
  bool IsDeleted() const { return (m_state & ZRP_DELETED) != 0; }
  // 1 marks the object for deletion at the next save, 0 takes the mark back.
  virtual void SetDeleted(int deleted);
  bool IsStored() const { return (m_state & ZRP_STORED) != 0; }
  // The change stamp of the object's row as this object last read or wrote
  // it; a save is refused when the row's stamp has moved on since.
  long long GetRowVersion() const { return m_rowVersion; }
  void SetRowVersion(long long version) { m_rowVersion = version; }

  // --- permissions and locks -------------------------------------------
  // 2 when this session may change the object, 1 when another session holds
  // a lock on it (read only).
  virtual int GetPermission() const;
  // Non-zero when the object may be changed (no other session holds its lock).
  virtual int IsModifyAllowed(int kind = 0);
  // Takes the object's lock for this session; 0 when another session holds it
  // (its reason in `reason` when given).
  virtual int Lock(ZRString* reason = nullptr, void* parent = nullptr, int wait = 1, int ask = 1);
  virtual int Unlock();
  bool IsLockedByMe() const;

  // --- lifecycle ---------------------------------------------------------
  virtual void DoDataExchange(ZRDataExchange& dx);
  virtual void AfterLoad() {}
  virtual void BeforeSave() {}
  // Runs before the save of an object marked deleted (before its BeforeSave).
  virtual void BeforeDelete() {}
  virtual void AfterSave() {}
  virtual void ReInitialize() {}
  // The save that deletes the object's stored rows calls this first, inside
  // its transaction (rows of the object's own that the framework does not
  // know go here).
  virtual void OnDelete() {}
  // Business objects are listed in the project (ZRBO answers true).
  virtual bool IsBusinessObject() const { return false; }

  // Registered object ids by member path ("%s.%s": member, class name) that a
  // store writes in place of the member's own value. A saver registers the
  // foreign key of aggregated children this way. True and the id when registered.
  static bool GetForeignKeyValue2(const char* path, ZRPObjId& id);
  static void SetForeignKeyValue(const ZRString& path, const ZRPObjId& id);
  static void RemoveForeignKeyValue(const ZRString& path);
  static bool HasForeignKeyValues();
  // The same lookup for the path "<member>.<className>", without building it.
  static bool FindForeignKeyValue(const char* member, const char* className, ZRPObjId& id);

 private:
  ZRPObjId m_objId;
  int m_dbIdx = -1;
  unsigned m_state = 0;
  long long m_rowVersion = 0;
};

class ZRPrjItem : public ZRPersistent {
 public:
  ZRPrjItem() = default;
  ZRPrjItem(const ZRPrjItem&) = default;
  ZRPrjItem& operator=(const ZRPrjItem&) = default;
  ZR_DECLARE_DYNCREATE(ZRPrjItem)
};
