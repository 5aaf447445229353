#pragma once
// Element classes of two LV aggregates whose own columns come with their
// subsystems: the award-calculation factors of the KSIV (cost estimates) and
// the formula parameters of the positions. Here they are persistent items of
// an LV without columns of their own, so that the LV's exchange can name its
// aggregates and keep its members; the subsystems move them next to their
// code and give them their tables and foreign keys.

#include "platform/ZRBO.h"

class ZRLVKSIVVergabeBerechnungsFaktor : public ZRBOItem {
 public:
  ZRLVKSIVVergabeBerechnungsFaktor() = default;
  ZRModelObject* Dup() const override { return new ZRLVKSIVVergabeBerechnungsFaktor(*this); }
};

class ZRLVParameter : public ZRBOItem {
 public:
  ZRLVParameter() = default;
  ZRModelObject* Dup() const override { return new ZRLVParameter(*this); }
};
