// The field interface of the subcontractor LV: construction, the
// classification of field ids, the order in which every typed entry point
// serves a row, the bidder dates and the item objects. Every entry point
// empties its output first and lets no exception out: a read that fails
// answers 1 with an empty output, a write that fails answers 2.

#include "fields/ZRLVNUInterface.h"

#include <algorithm>
#include <array>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeAnsatzAdapter.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "fields/ZRLVNUFieldBlocks.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "support/ZRFastCast.h"
#include "support/ZRStringUtil.h"

namespace {

// The award values of an item, sorted.
constexpr std::array<unsigned, 21> kNuItemFieldIds = {2907, 2908, 2909, 5217,  5222,  5223,  5225,
                                                      5226, 5241, 5242, 5243,  5255,  9214,  9216,
                                                      9217, 9218, 9219, 21924, 21925, 21926, 21927};

// The bidder dates by field id.
constexpr unsigned kDateAusgang = 12662;
// The date setter accepts ids by the range 12662 to 12666 and lets its default case take the last
// one, so these five ids must stay contiguous and kDateBindeFrist must stay the highest that can
// be written.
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
  // The value is handed over whatever the status, so a formula read that empties its output and
  // answers 1 empties the plain output too. The status passes through unchanged.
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

// GetDataFilter must already work when the base constructor returns. A virtual call inside a
// constructor stops at the class being built, so this runs the InitFilter of this class; an
// override in a further derived class would not be reached from here.
ZRLVNUInterface::ZRLVNUInterface(ZRLV* lv) : ZRLVInterface(lv) { InitFilter(); }

ZRLVNUInterface::~ZRLVNUInterface() = default;

// ---- classification ------------------------------------------------------------------------------

int ZRLVNUInterface::IsNuFieldId(unsigned id) {
  // binary_search needs the ids in ascending order: an id inserted out of place could be missed,
  // and others with it, and the field would then take the route of an ordinary item field.
  return std::binary_search(kNuItemFieldIds.begin(), kNuItemFieldIds.end(), id) ? 1 : 0;
}

int ZRLVNUInterface::BieterNumFromFieldId(unsigned id) {
  // Only the numbers the grid hands out (0 to 48 and 99) name a bidder.
  for (unsigned start : nu_fields::kBidderBlocks) {
    // Each block is a hundred ids wide, so id minus start is the number. In a block starting at
    // 77300, id 77312 gives 12, 77399 gives 99, and 77350 gives -1 because 50 lies between the
    // last grid number and the award number. Such a gap ends the search; it is not tried as a
    // share id.
    if (id < start || id > start + 99) continue;
    const int number = static_cast<int>(id - start);
    return number <= nu_fields::kMaxBidderNumber || number == nu_fields::kAwardNumber ? number : -1;
  }
  // Ids outside the blocks may still be share columns, which encode a bidder number and a share
  // index together. Only the number counts here; the share index is dropped and read again later
  // with ShareIndexOf.
  int number = 0, share = 0;
  return nu_fields::DecodeShareId(id, number, share) ? number : -1;
}

// ---- helpers -------------------------------------------------------------------------------------

ZRLVNachUnternehmer* ZRLVNUInterface::NuLV() const { return korvel::FastCast<ZRLVNachUnternehmer*>(GetLV()); }

ZRVergabeEinheit* ZRLVNUInterface::ActiveUnit() const {
  ZRLVNachUnternehmer* lv = NuLV();
  return lv ? lv->GetActiveVergabeEinheit() : nullptr;
}

ZRVergabeAnsatz* ZRLVNUInterface::GetVergabeBieterAnsatz(ZRLVLeistungsItem* item, bool create) {
  if (!GetLV() || !item || !korvel::FastCast<ZRLVNuLeistungsItem*>(item)) return nullptr;
  ZRVergabeEinheit* unit = ActiveUnit();
  ZRVergabeBieter* bidder = unit ? unit->GetVergabeBieter() : nullptr;
  if (!bidder) return nullptr;
  ZRVergabeAnsatz* parent = nullptr;
  if (ZRVergabeAnsatz* approach = item->GetVergabeAnsatz(unit, bidder, parent)) return approach;
  if (!create) return nullptr;
  ZRVergabeAnsatz* made = nullptr;
  // Null is possible even with `create` set, when the item reports that it could not make an
  // approach, so callers have to test the result in both modes.
  return item->CreateVergabeAnsatz(unit, bidder, made) ? made : nullptr;
}

unsigned char ZRLVNUInterface::QT() const { return GetLV() ? GetLV()->GetMengenTyp() : 0; }

void ZRLVNUInterface::FireWriteActions(ZRLVLeistungsItem& item) {
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
  FireForVariantPartner(item, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
}

int ZRLVNUInterface::GetNuWert(const ZRRowId& row, unsigned id, ZRCurrencyNumber& out) {
  return NuReadAsCurrency(out, [&](ZRFormulaCurrencyNumber& v) { return GetNuWert(row, id, v); });
}

int ZRLVNUInterface::GetNuWert(const ZRRowId& row, unsigned id, ZRNumber& out) {
  return NuReadAsNumber(out, [&](ZRFormulaNumber& v) { return GetNuWert(row, id, v); });
}

int ZRLVNUInterface::GetNuBieterWert(const ZRRowId& row, unsigned id, ZRCurrencyNumber& out) {
  return NuReadAsCurrency(out, [&](ZRFormulaCurrencyNumber& v) { return GetNuBieterWert(row, id, v); });
}

int ZRLVNUInterface::GetNuBieterWert(const ZRRowId& row, unsigned id, ZRNumber& out) {
  return NuReadAsNumber(out, [&](ZRFormulaNumber& v) { return GetNuBieterWert(row, id, v); });
}

// ---- getters -------------------------------------------------------------------------------------

int ZRLVNUInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber& out) {
  out = EmptyNuAmount();
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      // For amounts the bidder columns and the award values come ahead of GetItemCurrency, so an
      // id of either class does not reach the item fields. The number getter asks the item fields
      // first, so there an id that GetItemNumber claims wins over both classes.
      if (nu_fields::IsBidderColumnId(id)) return GetNuBieterWert(row, id, out);
      if (IsNuFieldId(id)) return GetNuWert(row, id, out);
      // Placed after the two routes above: a text position can still answer in a bidder or award
      // column, but every other amount of it ends here with 1, without asking the item fields or
      // the base.
      if (item->IsLVNuItemTextPosition()) return 1;
      bool handled = false;
      const int answer = GetItemCurrency(row, *item, id, out, handled);
      // An answer counts only with `handled` set. Otherwise it is ignored and the id goes on to
      // the base, so a helper that serves a field must set the flag even when its answer is 1.
      if (handled) return answer;
    } else if (auto* approach = korvel::FastCast<ZRVergabeAnsatzAdapter*>(object)) {
      bool handled = false;
      const int answer = GetApproachCurrency(*approach, id, out, handled);
      if (handled) return answer;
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
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      bool handled = false;
      const int answer = GetItemNumber(row, *item, id, out, handled);
      if (handled) return answer;
      if (nu_fields::IsBidderColumnId(id)) return GetNuBieterWert(row, id, out);
      if (IsNuFieldId(id)) return GetNuWert(row, id, out);
    } else if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(object); bidder && id == 12668) {
      // The bidder's total as a bare number: the cast leaves the currency behind. The answer is 2
      // even if the total is empty. A bidder row with any other id falls through to the base.
      out = ZRFormulaNumber(static_cast<const ZRNumber&>(bidder->GetGP(1, 255)));
      return 2;
    } else if (auto* approach = korvel::FastCast<ZRVergabeAnsatzAdapter*>(object)) {
      bool handled = false;
      const int answer = GetApproachNumber(*approach, id, out, handled);
      if (handled) return answer;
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
  // The string GetNuBieterWert does not clear its output itself and can answer 2 without writing
  // it, as it does in the position counter row for a bidder that is not real. The text emptied
  // here is then what the caller receives.
  out.clear();
  try {
    ZRModelObject* object = row.GetObject();
    auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object);
    // The caption row has no object, so this test comes ahead of the null check; an item row
    // carrying the caption key is served too. Without an active unit the first answers 1, while
    // the item row goes on to its ordinary texts.
    if ((!object || item) && row.GetKey() == ROWKEY_VERGABEEINHEIT_CAPTION && id == 2830) {
      // The caption of the award units: the first active unit's designations.
      ZRPtrArray<ZRVergabeEinheit*> units;
      ZRLVNachUnternehmer* lv = NuLV();
      if (lv && lv->GetActiveVergabeEinheiten(units) && units.GetSize() > 0 && units[0]) {
        out = units[0]->GetKurzBez() + " " + units[0]->GetBez();
        return 2;
      }
      if (!object) return 1;
    }
    if (!object) return 1;
    bool handled = false;
    if (item) {
      const int answer = GetItemText(row, *item, id, out, handled);
      if (handled) return answer;
    } else {
      const int answer = GetRowText(*object, id, out, handled);
      if (handled) return answer;
    }
    // The string getter has no route to the award values of an item.
    if (item && nu_fields::IsBidderColumnId(id)) return GetNuBieterWert(row, id, out);
    return ZRLVInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out.clear();
    return 1;
  }
}

int ZRLVNUInterface::GetDateOfBidder(ZRVergabeBieter& bidder, unsigned id, ZRDate& out) {
  // The five stored dates are passed on with 2 without a test whether they were ever set; only the
  // date of award depends on a condition and can answer 1 for a known id.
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
      // Both parts are needed: the unit must report the award as done and name this very bidder.
      // For another bidder of an awarded unit `done` stays false, the partial award is tested
      // next, and if that does not name it either, the answer is 1.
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
    if (auto* bidder = korvel::FastCast<ZRVergabeBieter*>(object)) return GetDateOfBidder(*bidder, id, out);
    if (auto* approach = korvel::FastCast<ZRVergabeAnsatzAdapter*>(object)) {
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
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      if (const VoidPtrCObjectActionItem* e = GetVoidPtrCObjectDictItem().Lookup(id)) {
        // An entry without getter still answers 2 and leaves the null set on entry. Having an
        // entry is what keeps an id from the base.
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
    ZRModelObject* object = row.GetObject();
    if (auto* approach = korvel::FastCast<ZRVergabeAnsatzAdapter*>(object)) {
      bool handled = false;
      const CheckDataType answer = SetApproachNumber(*approach, id, value, handled);
      if (handled) return answer;
    }
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      // The three numbers SetItemNumber is asked for. Testing the ids first confines this
      // permission check to them, so an id meant for the base is passed on without it.
      if (id == 17259 || id == 2827 || id == 2828) {
        if (!MayChange(*item)) return 2;
        bool handled = false;
        const CheckDataType answer = SetItemNumber(row, *item, id, value, handled);
        if (handled) return answer;
      }
      // SetNuBieterWert does not test the permission itself, so a caller has to ask MayChange
      // first, as here.
      if (nu_fields::IsBidderColumnId(id)) return MayChange(*item) ? SetNuBieterWert(row, id, value) : 2;
      if (IsNuFieldId(id)) return MayChange(*item) ? SetNuWert(row, id, value) : 2;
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
    ZRModelObject* object = row.GetObject();
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      const bool bidderField = nu_fields::IsBidderColumnId(id);
      const bool nuField = IsNuFieldId(id) != 0;
      bool handled = false;
      if (!bidderField && !nuField) {
        // SetItemCurrency is called for each id that is not a bidder or award column, but only the
        // ids in this list are checked for permission first. An id it learns to write has to be
        // added here as well, or it would be written on an item that may not change.
        const bool served = id == 2890 || id == 16770 || id == 17258 || id == 18498 || id == 18499 ||
                            id == 18500 || id == 19587 || id == 23801;
        if (served && !MayChange(*item)) return 2;
        const CheckDataType answer = SetItemCurrency(row, *item, id, value, handled);
        if (handled) return answer;
        return 0;
      }
      if (!MayChange(*item)) return 2;
      return bidderField ? SetNuBieterWert(row, id, value) : SetNuWert(row, id, value);
    }
    if (auto* approach = korvel::FastCast<ZRVergabeAnsatzAdapter*>(object)) {
      bool handled = false;
      return SetApproachCurrency(*approach, id, value, handled);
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
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object)) {
      // The item's texts (OZ, kinds, short text, remark, currency) are the
      // LV field interface's, written once by it below.
      if (nu_fields::IsBidderColumnId(id)) return MayChange(*item) ? SetNuBieterWert(row, id, value) : 2;
    } else {
      bool handled = false;
      const CheckDataType answer = SetRowText(*object, id, value, handled);
      if (handled) return answer;
    }
    return ZRLVInterface::SetFieldValue(row, id, value);
  } catch (...) {
    return 2;
  }
}

CheckDataType ZRLVNUInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRDate value) {
  try {
    auto* bidder = korvel::FastCast<ZRVergabeBieter*>(row.GetObject());
    // Dates can be written on bidder rows only, and anything else is refused with 2, where the
    // amount and object setters would accept it silently. The range also shuts out the date of
    // award, 12667, which can only be read.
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
      // Only kDateBindeFrist is left at this point; the range check above has excluded all ids
      // without a case. A further date put into the range would land here unless it gets a case of
      // its own.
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
    auto* item = korvel::FastCast<ZRLVLeistungsItem*>(row.GetObject());
    const VoidPtrCObjectActionItem* e = item ? GetVoidPtrCObjectDictItem().Lookup(id) : nullptr;
    if (!e || !e->set) return 0;
    if (!MayChange(*item)) return 2;
    e->set(*item, value);
    // Sent after the set so that a listener reads the new object. Old and new value are not
    // compared, so writing the same object again also reports a change.
    Fire(ACTION_ITEM_VALUE_CHANGED, 0, item);
    return 0;
  } catch (...) {
    return 2;
  }
}

// ---- filter --------------------------------------------------------------------------------------

namespace {

using NuAttrib = ZRDataFilter::AttributeDescription;

// One attribute: kind, field id, label (a resource text, 0 for none) and second text.
void NuAddAttribute(ZRDataFilter& filter, int kind, unsigned id, unsigned label = 0,
                    const ZRString& text2 = ZRString()) {
  NuAttrib description;
  ZRDataFilter::SetAttrib(description, kind, id, label ? LoadResourceString(label) : ZRString(), text2);
  filter.AddAttribute(description, 1, ZRString());
}

void NuAddAll(ZRDataFilter& filter, int kind, std::initializer_list<unsigned> ids) {
  for (unsigned id : ids) NuAddAttribute(filter, kind, id);
}

constexpr int kNuNumber = ZRDataFilter::kNumber;
constexpr int kNuText = ZRDataFilter::kText;
constexpr int kNuDate = ZRDataFilter::kDate;

// The per-bidder attributes: block, kind, label, only for real bidders.
struct NuBidderAttribute {
  // The first id of the block. The bidder's number is added to it, so 77300 becomes 77305 for
  // number 5 and 77399 for the awarded bidder.
  unsigned block;
  int kind;
  unsigned label;
  bool realOnly;
};
// A real bidder gets all thirteen attributes, any other only four: 77900, 77300, 77400 and 77500.
// They are added in the order given here.
constexpr NuBidderAttribute kNuBidderAttributes[] = {
    {77700, kNuText, 17522, true},    {77000, kNuNumber, 2913, true},  {77100, kNuNumber, 2914, true},
    {77200, kNuNumber, 2915, true},   {78600, kNuNumber, 21632, true}, {78700, kNuNumber, 21633, true},
    {78500, kNuNumber, 21867, true},  {77800, kNuNumber, 12642, true}, {77900, kNuNumber, 12643, false},
    {77300, kNuNumber, 2919, false},  {77400, kNuNumber, 2917, false}, {77500, kNuNumber, 2918, false},
    {75200, kNuText, 17312, true}};

}  // namespace

void ZRLVNUInterface::InitFilter() {
  ZRDataFilter* filter = GetDataFilter();
  if (!filter || !GetLV()) return;
  SetFilterAttributes();
  filter->SetVarChkBoxText(1, LoadResourceString(10441));
  if (!GetLV()->IsAuftragsLV()) filter->SetVarChkBoxText(2, LoadResourceString(18508));
}

void ZRLVNUInterface::SetFilterAttributes() {
  ZRDataFilter* filter = GetDataFilter();
  ZRLVNachUnternehmer* lv = NuLV();
  if (!filter || !lv) return;
  ZRDataFilter& f = *filter;
  // UpdateFilter runs this method again after the active unit has changed, so the list has to
  // start from nothing; otherwise the old bidders' attributes would stay beside the new ones.
  f.SetAllAttributesNew(nullptr, 0);
  NuAddAll(f, kNuText, {4722, 2824, 2825, 2826});
  NuAddAttribute(f, kNuText, 12641, 20359);
  NuAddAll(f, kNuText, {2830, 2829, 5297, 9315, 9316, 9317});
  NuAddAttribute(f, 514, 9643, 10106);
  NuAddAttribute(f, 514, 23056, 23057);
  NuAddAttribute(f, kNuText, 23023);
  NuAddAttribute(f, 260, 3053);
  NuAddAttribute(f, kNuNumber, 2827);
  NuAddAttribute(f, kNuNumber, 7529, lv->IsAuftragsPhase() ? 2828 : 0);
  NuAddAll(f, kNuNumber, {18498, 18499, 18500, 2907, 21924, 21925, 2908, 2909, 9214, 9216, 9219});
  NuAddAll(f, kNuText, {12678});
  NuAddAttribute(f, kNuText, 16636, 16636);
  NuAddAttribute(f, kNuText, 16637);
  NuAddAttribute(f, kNuText, 13952, 13952);
  NuAddAttribute(f, kNuText, 17730, 17732, LoadResourceString(17730));
  NuAddAll(f, kNuText, {20082, 17731});
  NuAddAttribute(f, kNuNumber, 7147);
  NuAddAttribute(f, kNuNumber, 3642, 16876);
  NuAddAttribute(f, kNuNumber, 4454, 16877);
  NuAddAttribute(f, kNuNumber, 3643, 16878);
  NuAddAttribute(f, kNuNumber, 5167, 16879);
  NuAddAll(f, kNuNumber, {10645, 16880, 16882, 16906, 20103, 16884, 16885, 16887, 16886});
  NuAddAll(f, kNuText, {16800, 3634, 3345, 17848, 3346, 9345, 3349, 3350, 3351, 9354, 9355, 12464, 12670});
  NuAddAll(f, kNuDate, {12662, 12663, 12664, 12665, 12666});
  NuAddAttribute(f, kNuText, 12668);
  NuAddAttribute(f, kNuDate, 12667);
  NuAddAll(f, kNuText, {7693, 7692, 7735, 12672, 12671, 9228, 14142, 9170, 10654, 18005});
  if (theConfiguration.WithMaterialSpecials()) {
    NuAddAll(f, kNuText, {19265, 19266, 19267, 19268, 19269, 19270, 19271, 19272});
    NuAddAttribute(f, ZRDataFilter::kInteger, 19273);
    NuAddAttribute(f, kNuDate, 19541);
  }
  ZRVergabeEinheit* unit = ActiveUnit();
  // Without active unit the list ends here: neither the bidder attributes nor the closing ones
  // from 23231 to 23801 are added.
  if (!unit) return;
  // The awarded bidder leads the list with the number 99; the others count from 0.
  ZRPtrArray<ZRVergabeBieter*> list;
  unit->GetBieter(list, 0, 1, 8, 0);
  ZRVergabeBieter* awarded = nullptr;
  // A finished award is looked for first, then a partial one. The pointer is reset after each no,
  // so a value left in it by the call cannot be taken for an award.
  if (!unit->IsVergabeDone(&awarded) || !awarded) {
    awarded = nullptr;
    if (!unit->IsTeilVergabe(&awarded)) awarded = nullptr;
  }
  std::vector<std::pair<ZRVergabeBieter*, int>> numbered;
  if (awarded) numbered.emplace_back(awarded, 99);
  // With 60 bidders 49 are listed, numbered 0 to 48; a higher number would give a column id that
  // BieterNumFromFieldId answers with -1. The awarded bidder under 99 does not count towards this
  // limit, and if the list holds it too, it appears a second time under its position.
  const int shown = std::min(list.GetSize(), nu_fields::kMaxBidderNumber + 1);
  for (int i = 0; i < shown; ++i) numbered.emplace_back(list[i], i);
  for (const auto& [bidder, number] : numbered) {
    // Skipping a null or nameless bidder leaves its number unused, and the bidders after it keep
    // theirs. The number must stay the position in the list, since the column ids are built from
    // it.
    if (!bidder) continue;
    const ZRString name = bidder->GetFullBez(1, 0);
    if (name.empty()) continue;
    const bool real = bidder->IsReal() != 0;
    for (const NuBidderAttribute& a : kNuBidderAttributes) {
      if (a.realOnly && !real) continue;
      NuAddAttribute(f, a.kind, a.block + static_cast<unsigned>(number), a.label, name);
    }
  }
  NuAddAttribute(f, kNuDate, 23231);
  NuAddAll(f, kNuText, {23230, 23799});
  NuAddAll(f, kNuNumber, {23800, 23801});
}

int ZRLVNUInterface::IsInFilter(ZRLVItem* item, ZRLVItem* second, void* hash) {
  ZRLVNachUnternehmer* lv = NuLV();
  auto* service = korvel::FastCast<ZRLVLeistungsItem*>(item);
  // A position the outlier option rejects is out without asking the base. Anything that is not
  // such a position goes on to the base's own test.
  if (lv && service && service->IsLVNUItemPosition() && !lv->IsInAusreisserFilter(service)) return 0;
  const int answer = ZRLVInterface::IsInFilter(item, second, hash);
  // The outlier filter shows positions only.
  if (lv && item && lv->IsAusreisserFilterOn() && (item->IsLVItemGroup() || item->IsLVItemTextPosition())) return 0;
  return answer;
}

int ZRLVNUInterface::GetBieterRangString(ZRVergabeAnsatzAdapter* adapter, ZRString& text) {
  if (!adapter) return 1;
  const ZRExtendedNumber rank = adapter->GetBieterRang();
  if (rank.IsEmpty()) return 1;
  text = rank.Output(0, 2, 0, -1);
  return 8;
}

int ZRLVNUInterface::EditFilter(void*, void*) { return 0; }

int ZRLVNUInterface::UpdateFilter() {
  SetFilterAttributes();
  return 1;
}
