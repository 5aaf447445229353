#pragma once
// Element classes of LV aggregates whose own columns come with their
// subsystems: the award-calculation factors of the KSIV (cost estimates) are a
// persistent item of an LV without columns of its own, so that the LV's
// exchange can name its aggregate and keep its members; the subsystem moves it
// next to its code and gives it its table and foreign key. The formula
// parameters of the positions have their own class.

#include "platform/ZRBO.h"
#include "positions/ZRLVParameter.h"

class ZRLVKSIVVergabeBerechnungsFaktor : public ZRBOItem {
 public:
  ZRLVKSIVVergabeBerechnungsFaktor() = default;
  ZRModelObject* Dup() const override { return new ZRLVKSIVVergabeBerechnungsFaktor(*this); }
};
