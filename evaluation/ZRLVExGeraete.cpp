// The equipment evaluation of previous values.

#include "evaluation/ZRLVExGeraete.h"

#include <vector>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "items/ZRLVLeistungsItem.h"
#include "lvkinds/ZRLVVWGeraeteAuswItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "support/ZRFastCast.h"

namespace {

// The marks of equipment records, in the order their rows are listed.
constexpr const char* kEquipmentMarks[] = {"N", "U1", "U2", "U3"};

// The index returned is also the row's place in CreateArray; -1 keeps the record out of the rows
// and the sums.
int EquipmentMarkPlace(const ZRString& mark) {
  for (int i = 0; i < 4; ++i)
    if (mark == kEquipmentMarks[i]) return i;
  return -1;
}

// Adds every sum of `from` into `into` (new currencies in sorted place).
void AddEquipmentSums(ZRLVExGeraete::SumTable& into, const ZRLVExGeraete::SumTable& from) {
  for (const auto& pair : from.GetPairs()) into.AddValue(pair.key, pair.value);
}

}  // namespace

ZRLVExGeraete::ZRLVExGeraete(ZRLVLeistungsItem* startItem) : ZRLVExtraction(startItem) {}

ZRLVExGeraete::~ZRLVExGeraete() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  for (ZRModelObject* row : *rows) delete row;
  // The array belongs to the base class, whose destructor runs later, so it must not keep pointers
  // to deleted rows.
  rows->RemoveAll();
}

void ZRLVExGeraete::CreateAuswertungsItemArray() {
  // This table only receives what the start item passes up and is then dropped. When the start
  // item is a position, no sum rows appear.
  SumTable sums(8);
  if (GetStartItem()) CreateArray(GetStartItem(), sums);
}

// Works depth first: a position adds its values straight to parentTable, while a group collects
// its children in its own table, lists the sums and then passes them up.
void ZRLVExGeraete::CreateArray(ZRLVLeistungsItem* item, SumTable& parentTable) {
  if (!item) return;
  SumTable own(8);
  if (item->IsLVItemGroup()) {
    for (int i = 0; i < item->ZRNode::GetNumChilds(); ++i)
      if (auto* child = korvel::FastCast<ZRLVLeistungsItem*>(item->ZRNode::GetChildAt(i))) CreateArray(child, own);
  }
  if (item->IsLVItemPosition()) {
    ZRLVVorwertPosItemExt* extension = item->GetVorwertPosExt();
    // Without a total quantity the position contributes neither rows nor sums.
    if (!extension || extension->GetVorwertGesamtmenge().IsEmpty()) return;
    auto* position = korvel::FastCast<ZRLVPosition*>(item);
    ZRPtrArray<ZRLVBasisdatenIpd*>* records = position ? position->GetBasisDatenIpd() : nullptr;
    if (!records) return;
    // Rows by mark; a second record of the same mark is listed after the first.
    std::vector<ZRLVVWGeraeteAuswItem*> places[4];
    for (int i = 0; i < records->GetSize(); ++i) {
      ZRLVBasisdatenIpd* record = records->GetAt(i);
      const int place = record ? EquipmentMarkPlace(record->GetKennzeichen()) : -1;
      if (place < 0) continue;
      auto* row = new ZRLVVWGeraeteAuswItem(item, record, ZRLVVWGeraeteAuswItem::FIRST_RECORD);
      parentTable.AddValue(record->GetWaehrungStr(), row->GetGesamtwert().GetValue());
      // The row is held back here until all records are read, because the listing follows the
      // marks and not the record order.
      places[place].push_back(row);
    }
    bool first = true;
    for (const auto& rows : places)
      for (ZRLVVWGeraeteAuswItem* row : rows) {
        // Every row was created as FIRST_RECORD, and only the first one listed keeps that type.
        // Records U1, N, U1 are listed as N, U1, U1, so the N row stays first although it was read
        // second.
        if (!first) row->SetType(ZRLVVWGeraeteAuswItem::FURTHER_RECORD);
        first = false;
        GetAuswertungsItemArray()->Add(row);
      }
    return;
  }
  if (!item->IsLVItemGroup()) return;
  const bool root = item->IsLVItemRoot() != 0;
  // Sums in different currencies cannot be added directly, so each is converted before it is
  // added. The total must be complete before the rows are made, as the first of them carries it.
  ZRNumber totalKAW;
  for (const auto& pair : own.GetPairs())
    totalKAW += theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(pair.value, pair.key)).GetValue();
  bool first = true;
  for (const auto& pair : own.GetPairs()) {
    int type = root ? ZRLVVWGeraeteAuswItem::FIRST_LV_TOTAL : ZRLVVWGeraeteAuswItem::FIRST_GROUP_TOTAL;
    auto* row = new ZRLVVWGeraeteAuswItem(item, nullptr, type);
    row->SetWaehrungStr(pair.key);
    row->SetGesamtwert(ZRCurrencyNumber(pair.value, pair.key));
    if (first) {
      row->SetGesamtwertKAW(ZRCurrencyNumber(totalKAW, theCurrencyConversionManager.GetBOKeyKAW()));
    } else {
      row->SetType(root ? ZRLVVWGeraeteAuswItem::FURTHER_LV_TOTAL : ZRLVVWGeraeteAuswItem::FURTHER_GROUP_TOTAL);
    }
    first = false;
    GetAuswertungsItemArray()->Add(row);
  }
  // Passing the sums up by currency lets the enclosing group list its own currency rows. The root
  // has no group above it to receive them.
  if (!root) AddEquipmentSums(parentTable, own);
}
