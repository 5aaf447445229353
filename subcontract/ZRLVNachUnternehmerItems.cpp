// ZRLVNachUnternehmer: its item factories (every group and position of the
// LV is of the subcontracting kind), the deletion of items with their links
// and lump sums, and the copy of a whole subcontractor LV.

#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace {

// A copy made from an item of another LV carries its texts in this LV's format.
void NuItemsTextsForThisLv(ZRLVLeistungsItem* copy, ZRLVLeistungsItem* source, ZRLV* lv) {
  if (!copy || !source) return;
  ZRLV* sourceLv = source->GetLv(0);
  if (!sourceLv || sourceLv == lv) return;
  copy->SetKurzText(copy->ConvertKurzText(source->GetKurzText(), lv));
  copy->SetLangTextAsUncompressed(copy->ConvertLangText(source->GetLangTextUncompressed(), lv));
}

}  // namespace

ZRLVGroup* ZRLVNachUnternehmer::CreateGroup(ZRLVLeistungsItem* source) {
  ZRLVGroup* group = nullptr;
  if (source && (source->IsLVNUItemGroup() || source->IsLVItemGroup())) {
    group = new ZRLVNUGroup(*source);
    NuItemsTextsForThisLv(group, source, this);
  } else {
    group = new ZRLVNUGroup;
  }
  return group;
}

ZRLVPosition* ZRLVNachUnternehmer::CreatePosition(ZRLVLeistungsItem* source) {
  ZRLVNUPosition* position = nullptr;
  if (!source) {
    position = new ZRLVNUPosition;
  } else if (source->IsLVNUItemPosition() || source->IsLVItemPosition()) {
    position = new ZRLVNUPosition(*source);
    if (!source->IsLVNUItemPosition() && theConfiguration.WithMaterialSpecials()) {
      position->SetMatNr(source->GetSapMatNr());
      position->SetWarenGrp(source->GetSapWG());
    }
    NuItemsTextsForThisLv(position, source, this);
  } else {
    return nullptr;
  }
  position->SetVorwert(nullptr, 1, nullptr, true);
  if (position->IsErloesReferenz()) position->SetErloesPos(nullptr);
  if (theConfiguration.WithQuellmarSpecials()) {
    ZRPtrArray<ZRVergabeEinheit*> units;
    if (GetVergabeEinheiten(units, true) == 1 && units[0]) position->AddToVergabeEinheit(units[0]);
  }
  return position;
}

int ZRLVNachUnternehmer::DeleteItemWithChildren(ZRLVItem* item) {
  if (item) {
    SetRefKas(item, true, true);
    if (auto* position = dynamic_cast<ZRLVNUPosition*>(item)) ResetNuLeKoeffizient(position);
  }
  return ZRLV::DeleteItemWithChildren(item);
}

void ZRLVNachUnternehmer::ResetPauschOnDelete(ZRLVNUPosition* position) {
  if (!position) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  bool undone = false;
  for (int u = 0; u < units.GetSize(); ++u) {
    ZRVergabeEinheit* unit = units[u];
    if (!unit) continue;
    if (position->IsPauschalPos(unit, nullptr)) {
      ZRPtrArray<ZRVergabeBieter*> bidders;
      GetVergabeBieter(unit, bidders, static_cast<NuBieterArrayTyp>(6), 0, NuSortNone, nullptr);
      for (int b = 0; b < bidders.GetSize(); ++b) {
        ZRVergabeBieter* bidder = bidders[b];
        ZRPtrArray<ZRLVNUPosition*> covered;
        position->GetAllPauschalPos(covered, unit, bidder);
        for (int i = 0; i < covered.GetSize(); ++i) {
          covered[i]->SetPauschalPos(nullptr, unit, bidder);
          covered[i]->SetNuEPAngleichungRef(nullptr, unit, bidder);
          covered[i]->SetNuEPAngleichung(ZRCurrencyNumber(), unit, bidder);
          undone = true;
        }
        position->SetNuKennzeichen(0, unit, bidder);
        position->SetNuEPAngleichungRef(nullptr, unit, bidder);
      }
    } else {
      // Bounded by the unit's bidders, in case a bidder's lump sum cannot be undone.
      for (int guard = 0; guard < 1000; ++guard) {
        ZRVergabeBieter* bidder = position->IsPauschaliert(unit, nullptr);
        if (!bidder) break;
        ZRLVLeistungsItem* lumpSum = position->GetPauschalPos(unit, bidder);
        position->SetNuEPAngleichungRef(nullptr, unit, bidder);
        position->SetNuEPAngleichung(ZRCurrencyNumber(), unit, bidder);
        unit->RecalcPauschAngl(bidder, lumpSum, nullptr, true);
        position->SetPauschalPos(nullptr, unit, bidder);
        undone = true;
      }
    }
  }
  if (undone) MustRecalc(this, 5701, nullptr);
}

int ZRLVNachUnternehmer::CopyLv(ZRLV* source, ZRLVCopyParam* param, VorwertMap* map, int save, int recalc) {
  if (!ZRLV::CopyLv(source, param, map, save, recalc)) return 0;
  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(source);
  if (!nu) return 0;
  nu->CreateRefMap();
  return 1;
}
