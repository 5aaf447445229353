#pragma once
// ZRLVPosition: the priced position of an LV tree. Flags 0 to 26 (kinds,
// surcharges, reporting, subcontracting, long-text complements).

#include <vector>

#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVFlagsById.h"

class ZRLVPosition : public ZRLVFlagsById<ZRLVPosItem, 0> {
 public:
  ZRLVPosition();
  // Converting copy: the source's data; its flags only from the same kind.
  explicit ZRLVPosition(ZRLVLeistungsItem& source);
  ZRLVPosition(const ZRLVPosition& other) = default;
  ZRLVPosition& operator=(const ZRLVPosition& other) = default;
  ~ZRLVPosition() override = default;

  ZR_DECLARE_DYNCREATE(ZRLVPosition)
  ZRModelObject* Dup() const override { return new ZRLVPosition(*this); }

  int IsLVItemPosition() const override { return 1; }
  int GetLevelType() const override { return LEVTYPE_POSITION; }

  // Kind 1 and 2: the characters of flags 0 and 1.
  ZRString GetPositionsArt1() override { return ZRString(1, static_cast<char>(GetFlagChar(0))); }
  ZRString GetPositionsArt2() override { return ZRString(1, static_cast<char>(GetFlagChar(1))); }
  int IsEntfaellt() override { return GetFlagChar(3) == 'R' ? 1 : 0; }
  bool IsLangTextTEAExisting() override { return GetFlagChar(24) == 'J'; }
  bool IsLangTextTEBExisting() override { return GetFlagChar(25) == 'J'; }

  // Links to the revenue position and to the next surcharge position. The priced
  // positions keep them; until then a position has neither.
  virtual ZRLVPosition* GetErloesPos() { return nullptr; }
  virtual void SetErloesPos(ZRLVPosition*) {}
  virtual ZRLVPosition* GetZuschlagsPos() { return nullptr; }
  virtual void SetZuschlagsPos(ZRLVPosition*) {}
  using ZRLVPosItem::GetZuschlagsPos;

  // Base-data records of the position (not owned: the LV holds them). A copy
  // of the position starts without records.
  void AddToBasisDatenIpd(ZRLVBasisdatenIpd* record);
  // The record with the number, null when none.
  ZRLVBasisdatenIpd* GetBasisdatenReferenz(const ZRNumber& number) override;
  // The quantity of the record with the number, empty when none.
  ZRNumber GetBasisdatenMenge(const ZRNumber& number) override;

 private:
  struct BasisdatenList {
    BasisdatenList() = default;
    BasisdatenList(const BasisdatenList&) {}
    BasisdatenList& operator=(const BasisdatenList&) { return *this; }
    std::vector<ZRLVBasisdatenIpd*> records;
  };
  BasisdatenList m_basisdatenIpd;
};
