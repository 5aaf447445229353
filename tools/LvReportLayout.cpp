/*
 * Describes the LV report as a tree of elements and answers the navigation and value requests made
 * on it. The constructor builds the tree: header values, then the groups list with the items list
 * nested in it. Moves between rows go to m_rows, while entering a value only records its id in
 * m_field for the next GetValue. Without an LV there is no m_rows: iteration is done at once and
 * values are empty.
 */
#include "tools/LvReportLayout.h"

#include <initializer_list>

#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "reports/ZRLVReportInterface.h"
#include "tools/Formatter.h"
#include "tools/TenderPrices.h"

namespace korvel::report {

namespace {

using Item = ZRRefObjectDescriptionItem;

enum : unsigned {
  kRoot = 4657,
  // GotoChild passes these two list ids to m_rows unchanged, so they must stay the ids its bands
  // go by.
  kGroups = 4669,
  kItems = 4670,
  // header
  kLV = 5335,
  kContractCurrency = 9869,
  kCalculationCurrency = 8997,
  // rows
  kOZ = 2826,
  kShortText = 2830,
  kQuantity = 2827,
  kUnit = 2829,
  kUnitPrice = 9639,  // incl. AAF, contract currency
  kSum = 5395,        // a group's sum of its children, where its own terms change it
  kFactor = 10855,
  kDiscount = 23076,
  kFixedTotal = 23087,
  kTotal = 9640,  // contract currency
};

// Both bands get these columns; a field added here also needs a case in GetValue, or its column
// stays empty.
constexpr std::initializer_list<unsigned> kRowFields = {kOZ,    kShortText, kQuantity,   kUnit,  kUnitPrice,
                                                        kSum,   kFactor,    kDiscount,   kFixedTotal, kTotal};

Item* List(unsigned id, unsigned parent) {
  auto* list = new Item(id, parent, Item::eList);
  for (unsigned field : kRowFields) list->AddChild(new Item(field, id, Item::eValue));
  return list;
}

bool IsList(unsigned id) { return id == kGroups || id == kItems; }

}  // namespace

TenderReportSource::TenderReportSource(ZRLV* lv) : m_lv(lv), m_rows(lv ? new ZRLVInterface(lv) : nullptr) {
  auto* root = new Item(kRoot, 0, Item::eRoot);
  // The casts give the braced list one element type; enumerators mixed with unsigned constants
  // would not compile.
  for (unsigned id : {unsigned(kLV), unsigned(kContractCurrency), kLvTotal, unsigned(kCalculationCurrency), kLvTotalKAW})
    root->AddChild(new Item(id, kRoot, Item::eValue));
  Item* groups = List(kGroups, 0);
  groups->AddChild(List(kItems, kGroups));
  root->AddChild(groups);
  m_description.SetObjectDescriptionTree(root);
  m_description.SetRefObjectId(kRoot);
}

// Defined here because the header only forward-declares ZRLVInterface, and unique_ptr needs the
// complete type to delete it.
TenderReportSource::~TenderReportSource() = default;

ZRModelObject* TenderReportSource::GetBO() { return m_lv; }

void TenderReportSource::InitializeForReport() {
  if (m_rows) m_rows->InitializeForReport();
}

void TenderReportSource::AfterGenerateReport() {
  if (m_rows) m_rows->AfterGenerateReport();
}

int TenderReportSource::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_field = elementId;
  m_inValue = !IsList(elementId);
  if (m_inValue) return 1;
  return m_rows ? m_rows->GotoChild(elementId, parameters) : 0;
}

void TenderReportSource::GotoParent(unsigned elementId) {
  // Back from a value: the row source stayed where it was.
  if (m_inValue) {
    // Cleared so that the next call reaches m_rows: after entering 4669 and then 2826, the first
    // GotoParent only resets the flag, the second leaves the list.
    m_inValue = false;
    return;
  }
  if (m_rows) m_rows->GotoParent(elementId);
}

void TenderReportSource::Reset() {
  if (m_rows) m_rows->Reset();
}
void TenderReportSource::Next() {
  if (m_rows) m_rows->Next();
}
int TenderReportSource::IsDone() { return m_rows ? m_rows->IsDone() : 1; }
int TenderReportSource::GetLevel() { return m_rows ? m_rows->GetLevel() : 0; }

ZRString TenderReportSource::GetValue(ZRString&, const ZRString&) {
  if (!m_lv) return ZRString();
  const unsigned char qt = m_lv->GetMengenTyp();
  ZRLVItemTree* tree = m_lv->GetLVItemTree();
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  // Header fields come first because they need no current row.
  switch (m_field) {
    case kLV: return m_lv->GetName();
    case kContractCurrency: return theCurrencyConversionManager.GetBOKeyVTW();
    case kCalculationCurrency: return theCurrencyConversionManager.GetBOKeyKAW();
    case kLvTotal: return root ? ZRString(TenderFiguresOf(*root, qt).total) : ZRString();
    case kLvTotalKAW: return root ? ZRString(TenderFiguresOf(*root, qt).totalKAW) : ZRString();
    default: break;
  }
  ZRLVReportInterface* rows = m_rows ? m_rows->GetReportInterface() : nullptr;
  auto* item = rows ? dynamic_cast<ZRLVLeistungsItem*>(rows->GetCurrentItem()) : nullptr;
  if (!item) return ZRString();
  // Worked out anew on each call, so a row with its ten columns computes its figures ten times.
  const TenderFigures f = TenderFiguresOf(*item, qt);
  switch (m_field) {
    case kOZ: return f.oz;
    case kShortText: return f.shortText;
    case kQuantity: return f.quantity;
    case kUnit: return f.unit;
    case kUnitPrice: return f.unitPrice;
    case kSum: return f.sum;
    case kFactor: return f.factor;
    case kDiscount: return f.discount;
    case kFixedTotal: return f.fixedTotal;
    case kTotal: return f.total;
    default: return ZRString();
  }
}

// Names go by id alone, so kSum reads the same in both bands.
std::map<unsigned, std::string> TenderReportSource::FieldNames() {
  return {{kLvTotal, "LV-Summe"},
          {kLvTotalKAW, "LV-Summe in Kalkulationswährung"},
          {kSum, "Summe"},
          {kGroups, "Positionen"}};
}

}  // namespace korvel::report
