// The currency evaluation of an item.

#include "evaluation/ZRLvExWaehrung.h"

#include <algorithm>
#include <vector>

#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVWaehrungAuswItem.h"
#include "support/ZRCurrencyNumber.h"

// Turns an item's cost and unit-price-share tables, keyed by currency and cost type, into a flat
// list of rows. SetNewCurItem changes the item and empties the list, CreateAuswertungsItemArray
// appends the new rows, and GetRow reads them. The builder does not empty the list itself, so a
// second build for the same item needs ClearItemArray first. The rows receive the address of the
// one cost-type list that CreateKostenartenArray fills.
ZRLvExWaehrung::ZRLvExWaehrung(ZRLVLeistungsItem* item) : ZRLVExtraction(item), m_item(item) {}

// Frees the rows here, while the base part of the object still exists.
ZRLvExWaehrung::~ZRLvExWaehrung() { ClearItemArray(); }

void ZRLvExWaehrung::ClearItemArray() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (!rows) return;
  for (ZRModelObject* row : *rows) delete row;
  rows->RemoveAll();
}

// The old rows were built with the old item, so they go with it; CreateAuswertungsItemArray has to
// be called afterwards to get new ones.
void ZRLvExWaehrung::SetNewCurItem(ZRLVLeistungsItem* item) {
  m_item = item;
  SetStartItem(item);
  ClearItemArray();
}

// The cast relies on the array holding ZRLVWaehrungAuswItem objects, as addRow puts there. A
// returned row is valid until the next ClearItemArray.
ZRLVWaehrungAuswItem* ZRLvExWaehrung::GetRow(int index) {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (!rows || index < 0 || index >= rows->GetSize()) return nullptr;
  return static_cast<ZRLVWaehrungAuswItem*>(rows->GetAt(index));
}

void ZRLvExWaehrung::CreateKostenartenArray() {
  m_kostenarten.RemoveAll();
  ZRLV* lv = m_item ? m_item->GetLv(0) : nullptr;
  auto* structure = lv ? dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur()) : nullptr;
  if (!structure) return;
  if (!lv->IsAuftragsLV()) {
    std::vector<ZRKostenart*> mains;
    structure->GetHauptkostenarten(mains);
    for (ZRKostenart* main : mains) m_kostenarten.Add(main);
    return;
  }
  // An order LV: the structure's cost types that are main cost type of a cost
  // of the item in some currency, in the structure's order.
  std::vector<ZRKostenart*> marked;
  if (ZRLVKostenTable* perCurrency = m_item->GetKostenProCurrency(1, 0)) {
    // Repeats in the marked list do no harm, because it is only searched.
    for (const auto& pair : perCurrency->GetPairs())
      if (pair.key.GetParent() && !pair.key.GetKostenart()) marked.push_back(pair.key.GetParent());
  }
  for (ZRKostenart* k : structure->GetKostenarten())
    if (std::find(marked.begin(), marked.end(), k) != marked.end()) m_kostenarten.Add(k);
}

// With no fixed price and keys sorted as two ordinary currencies, two of the foreign group and two
// other special ones, the row types come out as 0, 0, 1, 2, 2, 4, 3, 3, 5.
void ZRLvExWaehrung::CreateAuswertungsItemArray() {
  ZRLVLeistungsItem* item = m_item;
  ZRLV* lv = item ? item->GetLv(0) : nullptr;
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (!lv || !rows) return;
  const unsigned char q = lv->GetMengenTyp();
  auto addRow = [&](int type, const ZRString& text) {
    auto* row = new ZRLVWaehrungAuswItem(type, item, text, &m_kostenarten);
    rows->Add(row);
    return row;
  };
  ZRLVKostenTable* costs = item->GetKostenProCurrency(1, q);
  ZRLVKostenTable* shares = item->GetEinheitsPreisAnteil(1, q);
  const ZRCurrencyNumber fixed = item->GetEinheitsPreisFixed();
  const bool hasCosts = costs && costs->GetSize() > 0;
  const bool hasShares = shares && shares->GetSize() > 0;
  const bool hasFixed = !fixed.IsEmpty();
  if (!hasCosts && !hasShares) {
    if (hasFixed) addRow(0, fixed.GetCurrency());
    return;
  }
  // The keys to walk, in key order: the costs' (with the shares' the costs
  // lack when there is no fixed price), or the shares' alone.
  std::vector<ZRLVKostenartKey> keys;
  // The table must not be null; the callers test hasCosts or hasShares first.
  auto take = [&](const ZRLVKostenTable* table) {
    for (const auto& pair : table->GetPairs()) {
      const bool known = std::any_of(keys.begin(), keys.end(), [&](const ZRLVKostenartKey& k) { return k.Equals(pair.key); });
      if (!known) keys.push_back(pair.key);
    }
  };
  if (hasCosts) {
    take(costs);
    if (hasShares && !hasFixed) take(shares);
  } else {
    take(shares);
  }
  std::sort(keys.begin(), keys.end(), [](const ZRLVKostenartKey& a, const ZRLVKostenartKey& b) { return a.compare(b) < 0; });

  int ordinary = 0, foreignCount = 0, secondCount = 0;
  bool fixedSeen = false, specialSeen = false;
  ZRArray<ZRString> foreignList, secondList;
  for (const ZRLVKostenartKey& key : keys) {
    if (key.GetKostenart() || key.GetParent()) continue;
    const ZRString text = key.GetCurrencyStr();
    if (text.empty()) continue;
    if (!ZRLVWaehrungAuswItem::IsSpecialCurrency(text)) {
      ++ordinary;
      if (hasFixed && fixed.GetCurrency() == text) fixedSeen = true;
      addRow(0, text);
      continue;
    }
    // Runs once, at the first special currency, and counts the ordinary ones met so far, so it
    // depends on the key order.
    if (!specialSeen) {
      specialSeen = true;
      if (hasFixed && !fixedSeen) addRow(0, fixed.GetCurrency());
      if (ordinary > 1) addRow(1, ZRString());
    }
    if (ZRLVWaehrungAuswItem::IsForeignGroup(text)) {
      foreignList.Add(text);
      ++foreignCount;
      addRow(2, text);
    } else {
      // Closes the foreign group before the next group's row; the zeroed count keeps the end of
      // the method from adding that sum again.
      if (foreignCount > 1) {
        addRow(4, ZRString())->SetCurrencyStrArr(foreignList);
        foreignCount = 0;
      }
      secondList.Add(text);
      ++secondCount;
      addRow(3, text);
    }
  }
  // A group of one gets no sum row.
  if (secondCount > 1) {
    addRow(5, ZRString())->SetCurrencyStrArr(secondList);
  } else if (foreignCount > 1) {
    addRow(4, ZRString())->SetCurrencyStrArr(foreignList);
  }
}
