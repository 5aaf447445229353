#pragma once
// ZREndblattGmkPos: one overhead of a final sheet handed to the order LV,
// which turns it into a position whose cost lines carry the overhead cost
// type, a percentage of a base cost type as quantity and that base cost as
// rate.
//
// The record owns its map of percentages per base cost type: a copy holds a
// map of its own, so that two records never free the same map.

#include <memory>

#include "support/ZRNumber.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRKostenart;

using ZRGmkProzentDict = ZRSmallHash<ZRKostenart*, ZRNumber>;

class ZREndblattGmkPos {
 public:
  ZREndblattGmkPos() = default;
  ZREndblattGmkPos(const ZREndblattGmkPos& other);
  ZREndblattGmkPos& operator=(const ZREndblattGmkPos& other);
  ~ZREndblattGmkPos() = default;

  ZRString m_kurzText;
  ZRKostenart* m_kostenart = nullptr;
  ZRString m_waehrung;
  // Percentages per base cost type (15 stands for 15 %); may be null.
  std::unique_ptr<ZRGmkProzentDict> m_prozentJeKostenart;
};
