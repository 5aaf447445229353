#pragma once
// ZRAngebot: the application's offer business object, the tender that offer
// LVs are priced for. The library meets it as a business object of the
// project that refers to offer LVs (found by its class name) and as the
// source of a line's final-sheet surcharge (value 8104, request record
// ZRLVUmlageRequest). How an offer derives that surcharge is the
// application's: this object answers none (result left empty, answer 0), so
// the allocation falls back to the final sheet or the cost type; the
// application overrides GetValue.

#include "platform/ZRBO.h"

class ZRAngebot : public ZRBO {
  ZR_DECLARE_DYNCREATE(ZRAngebot)
 public:
  ZRAngebot() = default;
  ZRAngebot(const ZRAngebot& other) = default;
  ZRAngebot& operator=(const ZRAngebot& other) = default;
  ~ZRAngebot() override = default;
  ZRModelObject* Dup() const override { return new ZRAngebot(*this); }
};
