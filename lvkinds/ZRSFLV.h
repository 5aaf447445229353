#pragma once
// The two generated LV kinds. ZRSFLV is an offer LV whose positions draw
// their quantities and cost estimates from positions of SF component LVs;
// ZRSFLVComp, the SF component LV, is a previous-value LV that may in turn
// draw from other SF component LVs. The links are business-object
// references of class ZRSFLVComp, edited through an assignment record of
// kind 8611.
//
// Neither kind adds members or columns. A copy (Dup, copy constructor) is a
// new LV of the kind in its initial state; assignment copies the base's part.

#include "lvkinds/ZRLVAngebot.h"
#include "lvkinds/ZRLVVorwert.h"

class ZRBOCategory;

// What both kinds add to their bases: the SF component links.
class ZRSFLinks {
 public:
  // Kind of the assignment record of the SF component LVs.
  static constexpr int kKindSFComp = 8611;

  // The runtime class of the SF component LV.
  static const ZRRuntimeClass* CompClass();
  // Appends the SF component LVs `lv` references that `array` lacks, each
  // followed by its own when `recursive` is set; an LV listed already is
  // neither appended nor descended into.
  static void GetVorwertArray(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int recursive);
  // The first position with exactly the OZ in the referenced component LV
  // `comp` (pre-order). Null for an empty OZ or an LV without previous
  // values; ZRRangeException when `comp` is not referenced by `owner`.
  static ZRLVPosition* GetVorwertItemPtr(ZRLV* owner, ZRLV* comp, const ZRString& oz);
  // The base's records, then the 8611 record: candidates are the project's
  // SF component LVs but `owner`, the selection its current references.
  static void CreateZuordnungsArray(ZRLV* owner, ZRBOZuordnungArray& list);
  // Applies the 8611 records (after the base's records); 1. Refused (nothing
  // changes) when the LV may not be changed.
  static int ApplyVerknuepfungen(ZRLV* owner, const ZRBOZuordnungArray& list);
  // 0 when `owner` may take `bo` as SF component LV, else 6183.
  static unsigned CheckCompVerknuepfung(ZRLV* owner, ZRBO* bo, const ZRBOZuordnungArray& list);
  // Removing an SF component link is always refused with message 9774.
  static unsigned CheckRemoveComp(ZRBO* bo, const ZRBOZuordnungArray& list, RemoveRefState& state);
  // The LV base's master-data types, then expansion stages and the
  // project-management structure.
  static void AddStammdatenTypes(ZRPtrArray<const ZRRuntimeClass*>& classes);
  // 0 at the flags 2, 17, 22, 27, 39 and 49 and outside 0..56, else 2.
  static int FlagState(int flagId);
  // The LV base's classes and the SF component LV (and derived).
  static int CanReference(ZRLV* owner, const ZRRuntimeClass* rc);
};

// The overrides both kinds share, over the kind's base (offer LV or
// previous-value LV).
template <class Base>
class ZRSFLinked : public Base {
 public:
  // The base's master-data types, then ZRAusbaustufe and ZRPMSBO.
  void NeedStammdatenTypes(ZRPtrArray<const ZRRuntimeClass*>& classes) override {
    Base::NeedStammdatenTypes(classes);
    ZRSFLinks::AddStammdatenTypes(classes);
  }
  int CanReference(const ZRRuntimeClass* rc) override { return ZRSFLinks::CanReference(this, rc); }
  using ZRLV::CanReference;
  int GetFlagState(int flagId) const override { return ZRSFLinks::FlagState(flagId); }
  bool IsValidFlagState(int flagId) const override { return GetFlagState(flagId) != 0; }

  void GetVorwertArray(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int recursive) override {
    ZRSFLinks::GetVorwertArray(lv, array, recursive);
  }
  using ZRLV::GetVorwertItemPtr;
  ZRLVPosition* GetVorwertItemPtr(ZRLV* comp, const ZRString& oz) override {
    return ZRSFLinks::GetVorwertItemPtr(this, comp, oz);
  }
  void CreateZuordnungsArray(ZRBOZuordnungArray& list) override { ZRSFLinks::CreateZuordnungsArray(this, list); }
  int ApplyVerknuepfungen(const ZRBOZuordnungArray& list) override {
    return ZRSFLinks::ApplyVerknuepfungen(this, list);
  }
  unsigned CheckCompVerknuepfung(ZRBO* bo, const ZRBOZuordnungArray& list) {
    return ZRSFLinks::CheckCompVerknuepfung(this, bo, list);
  }
  unsigned CheckRemoveComp(ZRBO* bo, const ZRBOZuordnungArray& list, RemoveRefState& state) {
    return ZRSFLinks::CheckRemoveComp(bo, list, state);
  }
};

class ZRSFLV : public ZRSFLinked<ZRLVAngebot> {
  ZR_DECLARE_DYNCREATE(ZRSFLV)
 public:
  ZRSFLV();
  // A new SF LV in its initial state (nothing of `other` is taken).
  ZRSFLV(const ZRSFLV& other);
  ZRSFLV& operator=(const ZRSFLV& other) = default;
  ~ZRSFLV() override;
  ZRModelObject* Dup() const override { return new ZRSFLV(*this); }

  static ZRBOCategory& Category();

  // The plain LV's re-initialisation: the component-container map and the
  // protection state stay.
  void ReInitialize() override;
  int IsSFLV() override { return 1; }
  // The kind's grids; the item grid sets the item-table field id 2830.
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;
};

class ZRSFLVComp : public ZRSFLinked<ZRLVVorwert> {
  ZR_DECLARE_DYNCREATE(ZRSFLVComp)
 public:
  ZRSFLVComp();
  // A new SF component LV in its initial state (nothing of `other` is taken).
  ZRSFLVComp(const ZRSFLVComp& other);
  ZRSFLVComp& operator=(const ZRSFLVComp& other) = default;
  ~ZRSFLVComp() override;
  ZRModelObject* Dup() const override { return new ZRSFLVComp(*this); }

  static ZRBOCategory& Category();

  int IsSFCompLV() override { return 1; }
  // The kind's grids; the item grid sets the item-table field id 2830.
  void InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) override;
  void InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) override;

  // Sets the item's quantity of the type and rescales its direct children
  // by old over new (internal positions with a quantity reference keep
  // theirs); 5674 fires for every child. Only position items.
  void CalcChildQuantities(unsigned char type, ZRLVItem* item, ZRNumber quantity);
};
