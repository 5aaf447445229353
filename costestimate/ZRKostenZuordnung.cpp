/*
 * Copies a pair through the virtual accessors and lets go of both items on destruction.
 */
#include "costestimate/ZRKostenZuordnung.h"

ZRKostenZuordnung::~ZRKostenZuordnung() {
  m_target = static_cast<ZRHierBOItem*>(nullptr);
  m_source = static_cast<ZRHierBOItem*>(nullptr);
}

void ZRKostenZuordnung::Copy(ZRKostenZuordnung& other) {
  if (&other == this) return;
  SetSource(other.GetSource());
  SetTarget(other.GetTarget());
}
