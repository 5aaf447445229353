#pragma once
// ZRKostenZuordnung: a cost assignment pairs a source item with a target
// item of hierarchical business objects. The library keeps the pair for the
// application; it does not use it itself.

#include "platform/ZRDbAssoc.h"
#include "platform/ZRMasterDataBO.h"

class ZRKostenZuordnung {
 public:
  ZRKostenZuordnung() = default;
  // Refers to the other's source and target.
  ZRKostenZuordnung(ZRKostenZuordnung& other) { Copy(other); }
  ZRKostenZuordnung& operator=(ZRKostenZuordnung& other) {
    Copy(other);
    return *this;
  }
  virtual ~ZRKostenZuordnung();

  // The new object is retained, the former one released.
  virtual void SetSource(ZRHierBOItem* item) { m_source = item; }
  virtual ZRHierBOItem* GetSource() { return m_source.Get(); }
  virtual void SetTarget(ZRHierBOItem* item) { m_target = item; }
  virtual ZRHierBOItem* GetTarget() { return m_target.Get(); }
  virtual void Reserved() {}
  virtual void Copy(ZRKostenZuordnung& other);

 private:
  ZRDbAssoc<ZRHierBOItem> m_source;
  ZRDbAssoc<ZRHierBOItem> m_target;
};
