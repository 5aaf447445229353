#pragma once
// ZRLVSpur: the lineage record of one order-LV item (a row of LVSPUR): where
// the item came from and where it went to across LVs and projects. The
// record names its own item (a service item or a cost line of the order LV)
// through associations and the foreign items by their object and class ids;
// the foreign items are found on demand through the open project they were
// made in and cached. Bit 0 of the status word marks the where-to side as
// SCC; other bits stay as loaded.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRPersistent.h"

class ZRBO;
class ZRLVItem;
class ZRLVLeistungsItem;
class ZRLVKostenAnsatzItem;
class ZRProjekt;

class ZRLVSpur : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRLVSpur)
 public:
  ZRLVSpur();
  // A record with the other's ids, flags and cached items; its associations
  // refer to the same items (not its owner).
  ZRLVSpur(const ZRLVSpur& other);
  ZRLVSpur& operator=(const ZRLVSpur& other);
  ~ZRLVSpur() override;
  ZRModelObject* Dup() const override { return new ZRLVSpur(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // ---- the record's own item ------------------------------------------------------------------
  virtual ZRLVLeistungsItem* GetCurrentLeistItem();
  virtual ZRLVKostenAnsatzItem* GetCurrentKostItem();
  // The service item when set, else the cost line (null when neither).
  virtual ZRLVItem* GetCurrentItem();
  // A cost line goes to KOSTREF, any other item to LEISTREF.
  virtual void SetCurrentItem(ZRLVItem* item);
  virtual void SetCurrentLeistItem(ZRLVLeistungsItem* item);
  virtual void SetCurrentKostItem(ZRLVKostenAnsatzItem* line);

  // ---- where from ----------------------------------------------------------------------------------
  virtual ZRPObjId GetWoherLeistObjId() const { return m_woherLeistObjId; }
  virtual ZRPObjId GetWoherKostObjId() const { return m_woherKostObjId; }
  int GetWoherLeistClsId() const { return m_woherLeistClsId; }
  // False only when both where-from ids are empty.
  virtual bool HasWoher() const;
  // The cached item, else the one of the stored id (null when the id is
  // empty, the record has no own item or database, or the item cannot be
  // found: deleted in its project, or its project is not open). The cache
  // never outlives its item: an item that goes (its deletion saved, its LV
  // read again or let go of) is dropped from every record, which then finds
  // the item read anew by the stored id; one deleted but not yet saved
  // answers null.
  virtual ZRLVLeistungsItem* GetWoherLeistItem();
  virtual ZRLVKostenAnsatzItem* GetWoherKostItem();
  // Caches the item and copies its object id (and the service item's class
  // id); a change marks the record.
  virtual void SetWoherLeistItem(ZRLVLeistungsItem* item);
  virtual void SetWoherKostItem(ZRLVKostenAnsatzItem* line);

  // ---- where to --------------------------------------------------------------------------------------
  virtual ZRPObjId GetWohinLeistObjId() const { return m_wohinLeistObjId; }
  virtual ZRPObjId GetWohinKostObjId() const { return m_wohinKostObjId; }
  int GetWohinLeistClsId() const { return m_wohinLeistClsId; }
  // False only when both where-to ids are empty and no where-to item is cached.
  virtual bool HasWohin() const;
  virtual ZRLVLeistungsItem* GetWohinLeistItem();
  virtual ZRLVKostenAnsatzItem* GetWohinKostItem();
  virtual void SetWohinLeistItem(ZRLVLeistungsItem* item);
  virtual void SetWohinKostItem(ZRLVKostenAnsatzItem* line);
  // The number of the project of the where-to item's LV, 0 when any link is missing.
  virtual unsigned long GetWohinProjektId();

  // ---- flags ---------------------------------------------------------------------------------------------
  virtual bool GetWeakWohin() const { return m_weakWohin != 0; }
  virtual void SetWeakWohin(bool on);
  virtual bool GetWohinSCC() const { return (m_statusFlag & 0x1) != 0; }
  virtual void SetWohinSCC(bool on);
  // The whole status word; a change marks the record.
  long GetFlags() const { return m_statusFlag; }
  void SetFlags(long flags);

  // ---- the linked side's project ---------------------------------------------------------------------
  // The project of the linked item's LV on the side (where to: true) answers
  // its acquisition, offer or order number or designation; when that is
  // empty, the project the item's id names is asked. Empty without a linked item.
  virtual ZRString GetProjektAkqNr(bool wohin);
  virtual ZRString GetProjektAngNr(bool wohin);
  virtual ZRString GetProjektAufNr(bool wohin);
  virtual ZRString GetProjektBez(bool wohin);
  // The name of the linked item's LV; empty without item or LV.
  virtual ZRString GetBOName(bool wohin);
  // The business object of the own service item, null without one.
  virtual ZRBO* GetBo();

  // The item or line is going away: every record that caches it lets go of
  // it and keeps the stored id. Called by the item base's destructor.
  static void ItemGone(const ZRLVItem* item);

 private:
  ZRLVItem* LinkedItem(bool wohin);
  ZRString ProjectText(bool wohin, ZRString (ZRProjekt::*text)() const);
  ZRLVLeistungsItem* FindLeistItem(ZRLVLeistungsItem*& cache, const ZRPObjId& id);
  ZRLVKostenAnsatzItem* FindKostItem(ZRLVKostenAnsatzItem*& cache, const ZRPObjId& id);
  // Keeps the register of cached items in step with the four caches.
  void Rewatch();
  void Unwatch();

  ZRDbAssoc<ZRLVLeistungsItem, 1> m_leistPtr;
  ZRDbAssoc<ZRLVKostenAnsatzItem, 1> m_kostPtr;
  ZRPObjId m_foreignKey{};
  ZRPObjId m_woherLeistObjId{};
  int m_woherLeistClsId = 0;
  ZRPObjId m_woherKostObjId{};
  ZRPObjId m_wohinLeistObjId{};
  int m_wohinLeistClsId = 0;
  ZRPObjId m_wohinKostObjId{};
  int m_weakWohin = 0;
  long m_statusFlag = 0;
  ZRLVLeistungsItem* m_woherLeist = nullptr;
  ZRLVKostenAnsatzItem* m_woherKost = nullptr;
  ZRLVLeistungsItem* m_wohinLeist = nullptr;
  ZRLVKostenAnsatzItem* m_wohinKost = nullptr;
  // The items the register lists for this record (where from / to, service / line).
  ZRLVItem* m_watched[4] = {};
};
