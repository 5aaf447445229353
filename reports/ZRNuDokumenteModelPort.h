#pragma once
// The documents model port of a subcontractor LV (port id 16378): the LV's
// documents as a flat list in which the documents attached to an award unit
// are gathered under an item for that unit. Through a unit item the unit's
// short designation (12678) and name (3634) are read and changed.

#include "platform/ZRModelPortItem.h"

class ZRVergabeEinheit;

class ZRNuDokumenteModelPort : public ZRBODokumenteModelPort {
 public:
  static constexpr unsigned kPortId = 16378;
  explicit ZRNuDokumenteModelPort(ZRBO* bo) : ZRBODokumenteModelPort(bo, false) { m_portId = kPortId; }

  ZRBOModelPortItem* InstanciatePortItem(ZRBOModelPortItem* parent, void* data) override;
  IZRModelObjectImpl* CreateImplWrapInstance() override;
  // Unattached documents first (in the LV's order), then per award unit with
  // documents its item followed by its documents.
  void InitializeModelData(ZRBO* bo) override;
};

class ZRNuDokumenteModelPortItem : public ZRBODokumenteModelPortItem {
 public:
  ZRNuDokumenteModelPortItem(ZRBOModelPortFlat* port, void* data, bool initialize);

  void SetVESource(ZRVergabeEinheit* unit) { m_source = unit; }
  ZRVergabeEinheit* GetVESource() const { return m_source; }

  // The unit's name (3634) and short designation (12678); empty without unit.
  ZRString GetGwkBez(void* state = nullptr);
  ZRString GetAEKey(void* state = nullptr);
  // Rename the unit; false for a document item, or when the unit's LV may
  // not be changed now (no permission, or another session holds its lock).
  bool SetGwkBez(const ZRString& text, void* state = nullptr);
  bool SetAEKey(const ZRString& text, void* state = nullptr);

  bool ZRMapSetCustom(const ZRString& value, void* state, int entry, int level, unsigned bits) override;
  bool ZRMapGetCustom(ZRString& out, void* state, int entry, int level, unsigned bits) override;
  bool ZRMapGetPersistInfo(int entry, int level, unsigned bits, ZRString& name1, ZRString& name2) override;
  ZRAttributeHash* CreateLocalZROffsetHash(void* start, ZRAttributeHash* hash, int level, unsigned bits,
                                           int flag) override;
  ZRAttributeHash* GetLocalZROffsetHash() override { return &s_offsetHash; }
  static bool GetZRMapTabInitialized() { return s_tabInitialized; }

  static const ZRAttributeEntry kAttributes[2];

 private:
  bool MayRename() const;

  ZRString m_gwkbez;
  ZRString m_aekey;
  ZRVergabeEinheit* m_source = nullptr;
  static ZRAttributeHash s_offsetHash;
  static bool s_tabInitialized;
};
