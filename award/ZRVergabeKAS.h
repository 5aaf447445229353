#pragma once
// The cost types or trades an award unit covers: entries of a subtree of
// their own below a root that links back to the unit, rows of table VERGKAS.
// The first entry decides whether the subtree holds cost types or trades.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRPersistentNode.h"
#include "award/ZRVergabeEinheit.h"
#include "support/ZRString.h"

class ZRLV;
class ZRVergabeEinheit;

class ZRVergabeKAS : public ZRPersistentNode {
  ZR_DECLARE_DYNCREATE(ZRVergabeKAS)
 public:
  ZRVergabeKAS();
  // A copy starts without links.
  ZRVergabeKAS(const ZRVergabeKAS& other);
  // Takes the node's state and both links.
  ZRVergabeKAS& operator=(const ZRVergabeKAS& other);
  ZRModelObject* Dup() const override { return new ZRVergabeKAS(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  int IsRootItem() const override { return 0; }

  virtual void Initialize() {}
  virtual void Copy(ZRVergabeKAS& /*source*/) {}
  // The top node of the subtree.
  virtual ZRVergabeKAS* GetRoot();
  // The award unit's LV, null without unit.
  virtual ZRLV* GetLV();
  // The top node's unit when the top node is a root, else null.
  virtual ZRVergabeEinheit* GetVergabeEinheit();
  // What the root of the subtree answers; 0 when the top node is no root.
  virtual int IsKasType();
  virtual int IsGewerkType();

  // A change links the object and marks the entry (not the unit) modified.
  void SetKostenArt(ZRKostenart* costType);
  void SetGewerk(ZRGewerk* trade);
  ZRKostenart* GetKostenart() { return m_kostenartPtr.Get(); }
  ZRGewerk* GetGewerk() { return m_gewerkPtr.Get(); }

  // Texts: from the cost type when one is linked, else from the trade.
  ZRString GetKAS();
  // The trade's number, also when a cost type is linked.
  ZRString GetNr();
  ZRString GetKurzBezeichnung();
  ZRString GetBezeichnung();
  // Code (or number), a blank and the designation.
  ZRString GetDefaultString();

 protected:
  ZRDbAssoc<ZRLV, 1> m_foreignKey;

 private:
  ZRDbAssoc<ZRKostenart> m_kostenartPtr;
  ZRDbAssoc<ZRGewerk> m_gewerkPtr;
};

class ZRVergabeKASRoot : public ZRVergabeKAS {
  ZR_DECLARE_DYNCREATE(ZRVergabeKASRoot)
 public:
  ZRVergabeKASRoot();
  ZRVergabeKASRoot(const ZRVergabeKASRoot& other);
  ZRVergabeKASRoot& operator=(const ZRVergabeKASRoot& other);
  ZRModelObject* Dup() const override { return new ZRVergabeKASRoot(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;
  int IsRootItem() const override { return 1; }
  virtual void Copy(ZRVergabeKASRoot& /*source*/) {}
  using ZRVergabeKAS::Copy;

  ZRVergabeEinheit* GetVergabeEinheit() override { return m_vergabeEinheitPtr.Get(); }
  // The id the row names its unit by (before a load of the unit tried it).
  const ZRPObjId& GetVergabeEinheitId() const { return m_vergabeEinheitPtr.GetObjId(); }
  // A change marks the root modified.
  void SetVergabeEinheit(ZRVergabeEinheit* unit);
  // 1 when the first child links a cost type (a trade); 0 without children.
  int IsKasType() override;
  int IsGewerkType() override;

 private:
  ZRDbAssoc<ZRVergabeEinheit> m_vergabeEinheitPtr;
};
