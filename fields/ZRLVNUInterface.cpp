// The field interface of the subcontractor LV: construction, the
// classification of field ids, the order in which every typed entry point
// serves a row, the bidder dates and the item objects. Every entry point
// empties its output first and lets no exception out: a read that fails
// answers 1 with an empty output, a write that fails answers 2.

#include "fields/ZRLVNUInterface.h"

#include <algorithm>
#include <array>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

namespace {

// The award values of an item, sorted.
constexpr std::array<unsigned, 21> kNuItemFieldIds = {2907, 2908, 2909, 5217,  5222,  5223,  5225,
                                                      5226, 5241, 5242, 5243,  5255,  9214,  9216,
                                                      9217, 9218, 9219, 21924, 21925, 21926, 21927};

// The per-bidder blocks of 100 ids, in the order they are tested.
constexpr std::array<unsigned, 15> kBidderBlocks = {77000, 77100, 77200, 78600, 78700, 78500, 77800, 77900,
                                                    77300, 77400, 77500, 77600, 77700, 76900, 75200};
// The unit-price shares: five blocks of 50 from here.
constexpr unsigned kShareBlocksStart = 76600;

// The bidder dates by field id.
constexpr unsigned kDateAusgang = 12662;
constexpr unsigned kDateFaxAusgang = 12663;
constexpr unsigned kDateAngebotsFrist = 12664;
constexpr unsigned kDateEingang = 12665;
constexpr unsigned kDateBindeFrist = 12666;
constexpr unsigned kDateVergabe = 12667;
// The date of award of the approach's unit, in two columns.
constexpr unsigned kDateAnsatzVergabe = 16632;
constexpr unsigned kDateAnsatzVergabe2 = 16634;

ZRFormulaCurrencyNumber EmptyNuAmount() {
  return ZRFormulaCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
}

// The plain number and currency reads go through their formula forms.
template <class Read>
int NuReadAsCurrency(ZRCurrencyNumber& out, Read read) {
  ZRFormulaCurrencyNumber value;
  const int status = read(value);
  out = ZRCurrencyNumber(value.GetValue(), value.GetCurrency());
  return status;
}
template <class Read>
int NuReadAsNumber(ZRNumber& out, Read read) {
  ZRFormulaNumber value;
  const int status = read(value);
  out = static_cast<const ZRNumber&>(value);
  return status;
}

}  // namespace

ZRLVNUInterface::ZRLVNUInterface(ZRLV* lv) : ZRLVInterface(lv) { InitFilter(); }

ZRLVNUInterface::~ZRLVNUInterface() = default;

// ---- classification ------------------------------------------------------------------------------

int ZRLVNUInterface::IsNuFieldId(unsigned id) {
  return std::binary_search(kNuItemFieldIds.begin(), kNuItemFieldIds.end(), id) ? 1 : 0;
}

int ZRLVNUInterface::BieterNumFromFieldId(unsigned id) {
  for (unsigned start : kBidderBlocks)
    if (id >= start && id <= start + 99) return static_cast<int>(id - start);
  // The share blocks overlap: each block of 50 reads its ids from 0, and
  // the id 99 above a block's start (the last of the next block) reads as
  // the awarded bidder.
  for (unsigned i = 0; i < 5; ++i) {
    const unsigned s = kShareBlocksStart + 50 * i;
    if (id >= s && id <= s + 49) return static_cast<int>(id - s);
    if (id == s + 99) return 99;
  }
  return -1;
}

// ---- helpers -------------------------------------------------------------------------------------

ZRLVNachUnternehmer* ZRLVNUInterface::NuLV() const { return dynamic_cast<ZRLVNachUnternehmer*>(GetLV()); }

ZRVergabeEinheit* ZRLVNUInterface::ActiveUnit() const {
  ZRLVNachUnternehmer* lv = NuLV();
  return lv ? lv->GetActiveVergabeEinheit() : nullptr;
}

ZRVergabeAnsatz* ZRLVNUInterface::GetVergabeBieterAnsatz(ZRLVLeistungsItem* item, bool create) {
  if (!GetLV() || !item || !dynamic_cast<ZRLVNuLeistungsItem*>(item)) return nullptr;
  ZRVergabeEinheit* unit = ActiveUnit();
  ZRVergabeBieter* bidder = unit ? unit->GetVergabeBieter() : nullptr;
  if (!bidder) return nullptr;
  ZRVergabeAnsatz* parent = nullptr;
  if (ZRVergabeAnsatz* approach = item->GetVergabeAnsatz(unit, bidder, parent)) return approach;
  if (!create) return nullptr;
  ZRVergabeAnsatz* made = nullptr;
  return item->CreateVergabeAnsatz(unit, bidder, made) ? made : nullptr;
}

// ---- values of one item: the award values and the per-bidder columns ------------------------------
// Until the values are filled in, no field has a value and a write changes nothing.

int ZRLVNUInterface::GetNuWert(ZRLVLeistungsItem&, unsigned, ZRFormulaCurrencyNumber& out) {
  out = EmptyNuAmount();
  return 1;
}

int ZRLVNUInterface::GetNuWert(ZRLVLeistungsItem& item, unsigned id, ZRCurrencyNumber& out) {
  return NuReadAsCurrency(out, [&](ZRFormulaCurrencyNumber& v) { return GetNuWert(item, id, v); });
}

int ZRLVNUInterface::GetNuWert(ZRLVLeistungsItem&, unsigned, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  return 1;
}

int ZRLVNUInterface::GetNuWert(ZRLVLeistungsItem& item, unsigned id, ZRNumber& out) {
  return NuReadAsNumber(out, [&](ZRFormulaNumber& v) { return GetNuWert(item, id, v); });
}

CheckDataType ZRLVNUInterface::SetNuWert(ZRLVLeistungsItem&, unsigned, const ZRFormulaCurrencyNumber&) { return 0; }

CheckDataType ZRLVNUInterface::SetNuWert(ZRLVLeistungsItem&, unsigned, const ZRFormulaNumber&) { return 0; }

int ZRLVNUInterface::GetNuBieterWert(ZRLVLeistungsItem&, unsigned, ZRFormulaCurrencyNumber& out) {
  out = EmptyNuAmount();
  return 1;
}

int ZRLVNUInterface::GetNuBieterWert(ZRLVLeistungsItem& item, unsigned id, ZRCurrencyNumber& out) {
  return NuReadAsCurrency(out, [&](ZRFormulaCurrencyNumber& v) { return GetNuBieterWert(item, id, v); });
}

int ZRLVNUInterface::GetNuBieterWert(ZRLVLeistungsItem&, unsigned, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  return 1;
}

int ZRLVNUInterface::GetNuBieterWert(ZRLVLeistungsItem& item, unsigned id, ZRNumber& out) {
  return NuReadAsNumber(out, [&](ZRFormulaNumber& v) { return GetNuBieterWert(item, id, v); });
}

int ZRLVNUInterface::GetNuBieterWert(ZRLVLeistungsItem&, unsigned, ZRString& out) {
  out.clear();
  return 1;
}

CheckDataType ZRLVNUInterface::SetNuBieterWert(ZRLVLeistungsItem&, unsigned, const ZRFormulaCurrencyNumber&) {
  return 0;
}

CheckDataType ZRLVNUInterface::SetNuBieterWert(ZRLVLeistungsItem&, unsigned, const ZRFormulaNumber&) { return 0; }

CheckDataType ZRLVNUInterface::SetNuBieterWert(ZRLVLeistungsItem&, unsigned, const ZRString&) { return 0; }

// ---- getters -------------------------------------------------------------------------------------

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber& out) {
  out = EmptyNuAmount();
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      if (BieterNumFromFieldId(id) >= 0) return GetNuBieterWert(*item, id, out);
      if (IsNuFieldId(id)) return GetNuWert(*item, id, out);
      if (item->IsLVNuItemTextPosition()) return 1;
    }
    return ZRLVInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out = EmptyNuAmount();
    return 1;
  }
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRCurrencyNumber& out) {
  return NuReadAsCurrency(out, [&](ZRFormulaCurrencyNumber& v) { return GetFieldValue(row, id, v); });
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      if (BieterNumFromFieldId(id) >= 0) return GetNuBieterWert(*item, id, out);
      if (IsNuFieldId(id)) return GetNuWert(*item, id, out);
    }
    return ZRLVInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out = ZRFormulaNumber();
    return 1;
  }
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRNumber& out) {
  return NuReadAsNumber(out, [&](ZRFormulaNumber& v) { return GetFieldValue(row, id, v); });
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRString& out) {
  out.clear();
  try {
    ZRModelObject* object = row.GetObject();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      // The string getter has no route to the award values of an item.
      if (BieterNumFromFieldId(id) >= 0) return GetNuBieterWert(*item, id, out);
    }
    return ZRLVInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out.clear();
    return 1;
  }
}

int ZRLVNUInterface::GetDateOfBidder(ZRVergabeBieter& bidder, unsigned id, ZRDate& out) {
  switch (id) {
    case kDateAusgang:
      out = bidder.GetAusgangAm();
      return 2;
    case kDateFaxAusgang:
      out = bidder.GetFaxAusgangAm();
      return 2;
    case kDateAngebotsFrist:
      out = bidder.GetAngebotsFrist();
      return 2;
    case kDateEingang:
      out = bidder.GetEingangAm();
      return 2;
    case kDateBindeFrist:
      out = bidder.GetBindeFrist();
      return 2;
    case kDateVergabe: {
      // Only the bidder the unit was awarded (or partly awarded) to has a date of award.
      ZRVergabeEinheit* unit = bidder.GetVergabeEinheit();
      if (!unit) return 1;
      ZRVergabeBieter* awarded = nullptr;
      const bool done = unit->IsVergabeDone(&awarded) && awarded == &bidder;
      ZRVergabeBieter* partly = nullptr;
      if (!done && !(unit->IsTeilVergabe(&partly) && partly == &bidder)) return 1;
      out = unit->GetVergabeDatum();
      return 2;
    }
    default:
      return 1;
  }
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRDate& out) {
  out = ZRDate();
  try {
    ZRModelObject* object = row.GetObject();
    if (auto* bidder = dynamic_cast<ZRVergabeBieter*>(object)) return GetDateOfBidder(*bidder, id, out);
    if (auto* approach = dynamic_cast<ZRVergabeAnsatzAdapter*>(object)) {
      ZRVergabeEinheit* unit = approach->GetActiveVergabeEinheit();
      if (!unit || (id != kDateAnsatzVergabe && id != kDateAnsatzVergabe2)) return 1;
      out = unit->GetVergabeDatum();
      return 2;
    }
    return 1;
  } catch (...) {
    out = ZRDate();
    return 1;
  }
}

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRModelObject*& out) {
  out = nullptr;
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      if (const VoidPtrCObjectActionItem* e = GetVoidPtrCObjectDictItem().Lookup(id)) {
        if (e->get) out = e->get(*item);
        return 2;
      }
    }
    return ZRLVInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out = nullptr;
    return 1;
  }
}

// ---- setters -------------------------------------------------------------------------------------

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaNumber value) {
  try {
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject())) {
      if (BieterNumFromFieldId(id) >= 0) return MayChange(*item) ? SetNuBieterWert(*item, id, value) : 2;
      if (IsNuFieldId(id)) return MayChange(*item) ? SetNuWert(*item, id, value) : 2;
    }
    return ZRLVInterface::SetFieldValue(row, id, value);
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRNumber value) {
  return SetFieldValue(row, id, ZRFormulaNumber(value));
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber value) {
  // The base's currency setter is never asked: a field served nowhere here
  // is accepted and changes nothing.
  try {
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject())) {
      if (BieterNumFromFieldId(id) >= 0) return MayChange(*item) ? SetNuBieterWert(*item, id, value) : 2;
      if (IsNuFieldId(id)) return MayChange(*item) ? SetNuWert(*item, id, value) : 2;
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRCurrencyNumber value) {
  return SetFieldValue(row, id, ZRFormulaCurrencyNumber(value));
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRString value) {
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 0;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      if (BieterNumFromFieldId(id) >= 0) return MayChange(*item) ? SetNuBieterWert(*item, id, value) : 2;
    }
    return ZRLVInterface::SetFieldValue(row, id, value);
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRDate value) {
  try {
    auto* bidder = dynamic_cast<ZRVergabeBieter*>(row.GetObject());
    if (!bidder || id < kDateAusgang || id > kDateBindeFrist) return 2;
    // A bidder locked elsewhere or without the right to change it keeps its dates.
    if (!bidder->IsModifyAllowed(0)) return 2;
    switch (id) {
      case kDateAusgang:
        bidder->SetAusgangAm(value);
        break;
      case kDateFaxAusgang:
        bidder->SetFaxAusgangAm(value);
        break;
      case kDateAngebotsFrist:
        bidder->SetAngebotsFrist(value);
        break;
      case kDateEingang:
        bidder->SetEingangAm(value);
        break;
      default:
        bidder->SetBindeFrist(value);
        break;
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRModelObject* value) {
  // Only the item objects of the dictionary; the base's object setter is
  // never asked, and anything else is accepted without effect.
  try {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject());
    const VoidPtrCObjectActionItem* e = item ? GetVoidPtrCObjectDictItem().Lookup(id) : nullptr;
    if (!e || !e->set) return 0;
    if (!MayChange(*item)) return 2;
    e->set(*item, value);
    Fire(ACTION_ITEM_VALUE_CHANGED, 0, item);
    return 0;
  } catch (...) {
    return 2;
  }
}

// ---- filter --------------------------------------------------------------------------------------

int ZRLVNUInterface::EditFilter(void*, void*) { return 0; }

int ZRLVNUInterface::UpdateFilter() {
  SetFilterAttributes();
  return 1;
}
