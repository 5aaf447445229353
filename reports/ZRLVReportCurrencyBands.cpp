// The bands of the LV report under an item row for basis data (15512), the
// item's currency rows (18596) and a currency row's shares per cost type
// (18603).

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "evaluation/ZRLvExWaehrung.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "reports/ZRLVWaehrungAuswItem.h"
#include "support/ZRDate.h"
#include "support/ZRFormulaNumber.h"

namespace {

// An empty number gives an empty text and never reaches FormatPicture, so a missing amount stays
// distinct from a real zero, which is formatted.
ZRString CurrencyBandNumber(const ZRNumber& value, const ZRString& picture) {
  return value.IsEmpty() ? ZRString() : ZRFormulaNumber(value).FormatPicture(picture);
}

}  // namespace

// ---- band 15512 -------------------------------------------------------------------------------------

ZRLVBDIterator::ZRLVBDIterator(ZRLVInterface* owner, ZRLVItem* item) : ZRLVReportListFrame(owner, item) {
  // Both the kind test and the cast have to succeed before records are fetched. A null item or a
  // row of another kind leaves m_records as it was initialised.
  if (item && item->IsLVItemPosition())
    if (auto* position = dynamic_cast<ZRLVPosition*>(item)) m_records = position->GetBasisDatenIpd();
}

// The field is chosen by m_fieldId and the record by m_index, both set outside this method. The
// range test has to stay ahead of the access to m_records, which the constructor fills for
// positions only.
ZRString ZRLVBDIterator::GetValue(const ZRString& picture) {
  if (m_index < 0 || m_index >= Count()) return ZRString();
  ZRLVBasisdatenIpd* record = m_records->GetAt(m_index);
  if (!record) return ZRString();
  switch (m_fieldId) {
    case 2826: {
      const ZRNumber oz = record->GetOz();
      // The caller's picture is ignored here; the number is put out with fixed arguments.
      return oz.IsEmpty() ? ZRString() : oz.Output(0, 2, 0, -1);
    }
    case 2829: return record->GetEinheitStr();
    case 12158: return record->GetWaehrungStr();
    case 12162: return record->GetHerkunft();
    case 12163: return record->GetBasisStr();
    case 12164: return record->GetBemerkung();
    case 12165: return record->GetKennzeichen();
    case 12166: {
      const ZRDate date = record->GetDatum();
      // The picture is used as a date picture for this field, and an invalid date prints nothing.
      return date.IsValid() ? date.Format(picture) : ZRString();
    }
    case 18316: return record->GetBeschreibung();
    case 18317: {
      const ZRFormulaNumber quantity = record->GetMenge();
      // "&&&" marks a quantity that has a formula but no value; without a formula the field stays
      // blank.
      if (quantity.IsEmpty()) return quantity.HasFormula() ? ZRString("&&&") : ZRString();
      return quantity.FormatPicture(picture);
    }
    default: return ZRString();
  }
}

// ---- band 18596 -------------------------------------------------------------------------------------

ZRLVCurrencyIterator::ZRLVCurrencyIterator(ZRLVInterface* owner, ZRLvExWaehrung* extraction)
    : ZRLVReportListFrame(owner, nullptr), m_extraction(extraction) {
  if (!m_extraction) return;
  // The rows have to be created before the array is fetched, as the iterator only reads what the
  // extraction holds.
  m_extraction->CreateAuswertungsItemArray();
  m_rowArray = m_extraction->GetAuswertungsItemArray();
}

// The row still belongs to the extraction, so the pointer must not be deleted or kept beyond the
// extraction's current rows. The static cast relies on the array holding nothing but
// ZRLVWaehrungAuswItem.
ZRLVWaehrungAuswItem* ZRLVCurrencyIterator::GetCurrentItem() {
  if (m_index < 0 || m_index >= Count()) return nullptr;
  return static_cast<ZRLVWaehrungAuswItem*>(m_rowArray->GetAt(m_index));
}

ZRString ZRLVCurrencyIterator::GetValue(const ZRString& picture) {
  ZRLVWaehrungAuswItem* row = GetCurrentItem();
  if (!row) return ZRString();
  switch (m_fieldId) {
    case 18597: return row->GetTitle();
    case 18598: return CurrencyBandNumber(row->GetSummeTRW(), picture);
    case 18599: return CurrencyBandNumber(row->GetSummeKAW(), picture);
    case 18600: return CurrencyBandNumber(row->GetEpGpTRW(), picture);
    case 18601: return CurrencyBandNumber(row->GetEpGpKAW(), picture);
    case 18602: return CurrencyBandNumber(row->GetEpGpVTW(), picture);
    // The type is written as a plain decimal integer, whatever the picture says.
    case 18607: return ZRString(std::to_string(row->GetType()));
    default: return ZRString();
  }
}

// ---- band 18603 -------------------------------------------------------------------------------------

ZRLVCurrencyKASIterator::ZRLVCurrencyKASIterator(ZRLVInterface* owner, ZRLVWaehrungAuswItem* currencyRow)
    : ZRLVReportListFrame(owner, nullptr), m_currencyRow(currencyRow) {
  if (m_currencyRow) m_kostenarten = m_currencyRow->GetKostenarten();
}

// One index serves two sources: position m_index in the cost type list is also the index of the
// share asked from the currency row. Reordering or filtering only one of them would print shares
// beside the wrong cost type.
ZRString ZRLVCurrencyKASIterator::GetValue(const ZRString& picture) {
  if (!m_currencyRow || m_index < 0 || m_index >= Count()) return ZRString();
  switch (m_fieldId) {
    case 18604: {
      ZRKostenart* k = m_kostenarten->GetAt(m_index);
      return k ? k->GetKurzBez() : ZRString();
    }
    case 18605: return CurrencyBandNumber(m_currencyRow->GetWaehrungAnteilTRW(m_index), picture);
    case 18606: return CurrencyBandNumber(m_currencyRow->GetWaehrungAnteilKAW(m_index), picture);
    default: return ZRString();
  }
}

// ---- the source's side ------------------------------------------------------------------------------

void ZRLVReportInterface::OpenCurrencies(ZRLVItem* item) {
  // The iterators below point into the extraction's rows: they go first.
  delete m_currenciesKas;
  // It stays null on return, since only the currency rows are opened here. GetValue answers the
  // share band with an empty text while this pointer is null.
  m_currenciesKas = nullptr;
  delete m_currencies;
  m_currencies = nullptr;
  auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!m_currencyExtraction) {
    // The extraction is built once, together with its cost types, and later calls merely switch
    // its item. For a row that is no service item the cast gives null, which is passed on as it
    // is.
    m_currencyExtraction = new ZRLvExWaehrung(leist);
    m_currencyExtraction->CreateKostenartenArray();
  } else {
    m_currencyExtraction->SetNewCurItem(leist);
  }
  // This has to follow the change of item, because the iterator's constructor creates the rows at
  // once from the extraction's state.
  m_currencies = new ZRLVCurrencyIterator(m_owner, m_currencyExtraction);
}
