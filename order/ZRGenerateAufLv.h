#pragma once
// ZRGenerateAufLv: what the generation of an order LV from offer LVs is to
// do (ZRLVAuftrag::GenerateAuftragsLvFromAngebot): the source LVs, the LV
// factor, the cost-structure and factor switches, the reporting code, the
// schedule copy, final-sheet overheads, the cost-type replacement and the
// GLDs to merge. The generation fills the item map (source item -> new item).
//
// The record owns its final-sheet overheads and its costs per cost type: a
// copy holds copies of its own, so that two records never free the same
// objects. The source LVs, the GLD list and the replacement map are the
// caller's.

#include "lv/ZRLV.h"
#include "order/ZREndblattGmkPos.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"
#include "support/ZRString.h"

class ZRGLD;
class ZRKostenart;
class ZRLVItem;

class ZRGenerateAufLv {
 public:
  using ItemMap = ZRSmallHash<ZRLVItem*, ZRLVItem*>;
  using KostenMap = ZRSmallHash<ZRKostenart*, ZRNumber>;

  ZRGenerateAufLv() = default;
  ZRGenerateAufLv(const ZRGenerateAufLv& other);
  ZRGenerateAufLv& operator=(const ZRGenerateAufLv& other);
  ~ZRGenerateAufLv();

  // The source LVs in the order their trees are appended (not owned).
  ZRPtrArray<ZRLV*>* m_quellLVs = nullptr;
  // The new LV's factor.
  ZRNumber m_faktor;
  // Non-zero: the cost structure of the reference offer LV, no replacement.
  int m_kostenstrukturUebernehmen = 0;
  int m_reserve = 0;
  // 0: an offer position's factor goes into its fixed unit price.
  int m_faktorenBeibehalten = 0;
  // Non-empty: action 2001 is fired at the end with this text.
  ZRString m_aktionsText;
  // Base positions take the price of their variant.
  int m_variantenUebernehmen = 0;
  // One GLD to merge, else the list (not owned).
  ZRGLD* m_gld = nullptr;
  ZRPtrArray<ZRGLD*>* m_glds = nullptr;
  // Cost-type replacement, old -> new (not owned).
  ZRLV::KostenartMap* m_kostenStundenartenMap = nullptr;
  // Take-over mode of the replacement; -1 becomes 1 when the generation starts.
  int m_kostenWerteModus = -1;
  // Reporting code: first digit for flag 17, second the LMI level.
  ZRString m_meldeCode = "0";
  // Name of the schedule copy; empty: no schedule is copied.
  ZRString m_terminplanName;
  // Appended, after a blank, to the names of copied calendars.
  ZRString m_kalenderSuffix;
  // Final-sheet overheads (owned, entries too).
  ZRPtrArray<ZREndblattGmkPos*>* m_endblattGmkPositionen = nullptr;
  // Costs per cost type that price the overheads (owned).
  KostenMap* m_kostenJeKostenart = nullptr;
  // Source item -> new item, filled by the generation.
  ItemMap m_itemMap{8};

 private:
  void CopyOwned(const ZRGenerateAufLv& other);
  void FreeOwned();
};

// The data of action 2001 (order LV generated): the record's item map, its
// source LVs and a copy of its action text.
struct ZRGenerateAufLvActionData {
  ZRGenerateAufLv::ItemMap* m_itemMap = nullptr;
  ZRPtrArray<ZRLV*>* m_quellLVs = nullptr;
  ZRString m_aktionsText;
};
