#pragma once
// The award data per cost type that offer and order LVs keep: the aggregate
// of ZRLVKartDaten rows (table LVANVER, owner column LVREF) and the
// dictionary by cost type built over it on first demand. Both LV kinds hold
// one and answer the LV's seams (GetKartenWerteDict and its companions)
// through it.

#include <memory>

#include "lv/ZRLV.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "platform/ZRDbAssoc.h"

class ZRLVKartenWerte {
 public:
  explicit ZRLVKartenWerte(ZRPersistent* owner) : m_aggr(owner) {}
  ZRLVKartenWerte(const ZRLVKartenWerte&) = delete;
  ZRLVKartenWerte& operator=(const ZRLVKartenWerte&) = delete;

  // The aggregate in the owner's exchange (class "ZRLVKartDaten", key "m_foreignKey").
  void Exchange(ZRDataExchange& dx, ZRPersistent* owner);
  ZRDbAggrSet<ZRLVKartDaten>& GetAggr() { return m_aggr; }
  // Built on first call from the rows in aggregate order: a later row of a
  // cost type replaces an earlier one. Never null.
  ZRLVKartenWerteDict* GetDict();
  // The dictionary when built, else null.
  ZRLVKartenWerteDict* GetBuilt() { return m_dict.get(); }
  void Discard() { m_dict.reset(); }
  // Takes the row into the aggregate (which then holds it) and, when the
  // dictionary is built, under its cost type. 1.
  int Add(ZRLVKartDaten* row);
  // Drops the row from the aggregate (the next save removes its row) and
  // from the dictionary.
  void Remove(ZRLVKartDaten* row);
  // The row of the cost type, null when none.
  ZRLVKartDaten* Find(ZRKostenart* k);
  // The row of the cost type; a new one (in dictionary and aggregate) when none.
  ZRLVKartDaten* FindOrCreate(ZRKostenart* k);

 private:
  ZRDbAggrSet<ZRLVKartDaten> m_aggr;
  std::unique_ptr<ZRLVKartenWerteDict> m_dict;
};
