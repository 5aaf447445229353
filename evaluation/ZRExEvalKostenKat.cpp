// The cost-category evaluation of the cash-flow statement.

#include "evaluation/ZRExEvalKostenKat.h"

#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "support/ZRArray.h"
#include "support/ZRHash.h"
#include "support/ZRSet.h"
#include "support/ZRStringUtil.h"

// Fills the inherited row array in a fixed order, categories first, then the fixed rows and the
// currencies, and adds up what the category rows hold. A build drops the former rows through
// DeleteRows and asks the LV for its used categories, starting from the root answered here. The
// rows are created without costs, so SetCosts has to supply them before GetSummeKosten has
// anything to add.
ZRLVItem* ZRExEvalKostenKat::GetRootForITL() { return m_evalLv ? m_evalLv->GetRootForITL() : nullptr; }

int ZRExEvalKostenKat::GetCount() const {
  const ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  return rows ? rows->GetSize() : 0;
}

ZRKostenKatAuswItem* ZRExEvalKostenKat::GetRow(int index) const {
  const ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (!rows || !rows->IsValidIndex(index)) return nullptr;
  // The cast is unchecked and relies on the array holding nothing but ZRKostenKatAuswItem rows,
  // the only kind added here.
  return static_cast<ZRKostenKatAuswItem*>(rows->GetAt(index));
}

void ZRExEvalKostenKat::DeleteRows() {
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  // After ReleaseRows both the rows and the array are left alone, since they then belong to
  // someone else.
  if (!rows || !m_ownsRows) return;
  for (int i = 0; i < rows->GetSize(); ++i) delete rows->GetAt(i);
  rows->RemoveAll();
}

void ZRExEvalKostenKat::CreateAuswertungsItemArray() {
  m_ownsRows = true;
  DeleteRows();
  ZRPtrArray<ZRModelObject*>* rows = GetAuswertungsItemArray();
  if (!rows || !m_evalLv) return;
  ZRArray<short> categories;
  if (ZRLVItem* root = GetRootForITL())
    m_evalLv->GetUsedCostCategories(categories, root, 1, m_evalLv->GetMengenTyp());
  const ZRKostenart names;
  for (int i = 0; i < categories.GetSize(); ++i) {
    const short k = categories.GetAt(i);
    // Categories count from 1 and the name lookups from 0, so category 1 asks for index 0. The row
    // itself keeps the unshifted k.
    const ZRString code = names.GetCTypeString(static_cast<short>(k - 1));
    ZRString description = names.GetCTypeDescription(static_cast<short>(k - 1));
    const int dash = description.Find('-');
    // "1 - Lohn" names the category "Lohn": the blanks around the dash are no part of it.
    if (dash >= 0) description = description.Mid(dash + 1);
    description.Trim();
    // A category with neither code nor description would give a blank row, so it gets a fixed
    // text.
    if (code.IsEmpty() && description.IsEmpty()) description = LoadResourceString(23676);
    rows->Add(new ZRKostenKatAuswItem(code, description, ZRKostenKatAuswItem::CATEGORY, k, ZRString()));
  }
  if (rows->GetSize() == 0) return;
  auto fixed = [&](ZRKostenKatAuswItem::eItemTyp type, unsigned text) {
    rows->Add(new ZRKostenKatAuswItem(ZRString(), LoadResourceString(text), type, -1, ZRString()));
  };
  auto currencyRow = [&](const ZRString& key) {
    rows->Add(new ZRKostenKatAuswItem(ZRString(), LoadResourceString(23681) + key, ZRKostenKatAuswItem::CURRENCY, -1,
                                      key));
  };
  switch (m_evalLv->GetEvalCTKCatVal()) {
    case 0: {
      fixed(ZRKostenKatAuswItem::GKT, 23677);
      if (!m_evalLv->IsGemeinkostenLV()) {
        fixed(ZRKostenKatAuswItem::GP, 23678);
        fixed(ZRKostenKatAuswItem::GP_VTW, 23679);
      }
      ZRSet<ZRString> used(HashString);
      // Leaves the switch with the fixed rows already added; only the currency rows are dropped.
      if (m_evalLv->GetUsedTCYBasedOnDistributedCosts(used, 1, m_evalLv->GetMengenTyp()) == 0) break;
      const std::vector<ZRString> keys = theCurrencyConversionManager.GetSortedBOKeys();
      const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
      // When the KAW currency is the only one known, a row for it is left out.
      if (keys.size() == 1 && keys.front() == kaw) break;
      // Walking the sorted keys rather than the set gives the currency rows a stable order.
      for (const ZRString& key : keys)
        if (used.Contains(key)) currencyRow(key);
      break;
    }
    case 1: {
      const ZRString key = m_evalLv->GetEvalCTKCatCurrency();
      currencyRow(key.IsEmpty() ? LoadResourceString(23682) : key);
      break;
    }
    default: break;
  }
}

ZRNumber ZRExEvalKostenKat::GetSummeKosten() {
  ZRNumber sum;
  // Costs set on fixed or currency rows don't enter this sum.
  for (int i = 0; i < GetCount(); ++i)
    if (ZRKostenKatAuswItem* row = GetRow(i); row && row->GetTyp() == ZRKostenKatAuswItem::CATEGORY)
      sum += row->GetCosts();
  return sum;
}

ZRNumber ZRExEvalKostenKat::GetSummeCurrencyShares() {
  ZRNumber sum;
  for (int i = 0; i < GetCount(); ++i)
    if (ZRKostenKatAuswItem* row = GetRow(i); row && row->GetTyp() != ZRKostenKatAuswItem::CURRENCY)
      sum += ZRNumber();
  return sum;
}
