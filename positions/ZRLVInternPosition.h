#pragma once
// ZRLVInternPosition: an internal position below a position (or below another
// internal position). Flags 28 to 38.

#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVFlagsById.h"
#include "positions/ZRLVPosition.h"

class ZRLVInternPosition : public ZRLVFlagsById<ZRLVPosItem, 28> {
 public:
  ZRLVInternPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVInternPosition(ZRLVLeistungsItem& source);
  ZRLVInternPosition(const ZRLVInternPosition& other) = default;
  ZRLVInternPosition& operator=(const ZRLVInternPosition& other) = default;
  ~ZRLVInternPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVInternPosition)
  ZRModelObject* Dup() const override { return new ZRLVInternPosition(*this); }

  int IsLVItemInternPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_INTERN; }

  // The position the internal position belongs to (the nearest position above it), or null.
  ZRLVPosition* GetPosition() const;
  using ZRLVPosItem::GetKeyVTW;
  ZRString GetKeyVTW() override { return {}; }
  int IsEntfaellt() override { return GetFlagChar(38) == 'R' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(35) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(36) == 'J'; }
  // The base data of its position; without position none, and the quantity 0.
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& number) override;
  ZRNumber GetBasisdatenMenge(const ZRNumber& number) override;
};
