// The item filter of the field interface: the attributes each LV kind offers
// and the evaluation of an item against the data filter's conditions.

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSColl.h"
#include "support/ZRSmallHash.h"
#include "support/ZRStringUtil.h"

namespace {

constexpr int T = ZRDataFilter::kText;
constexpr int N = ZRDataFilter::kNumber;
constexpr int I = ZRDataFilter::kInteger;
constexpr int D = ZRDataFilter::kDate;
constexpr int LT = ZRDataFilter::kLineText;
constexpr int LN = ZRDataFilter::kLineNumber;
constexpr int LI = ZRDataFilter::kLineInteger;
constexpr int C = ZRDataFilter::kCondition;

// One row of the attribute tables below: the id, which the code also uses as a resource id for
// some captions, and the kind under which the filter later asks for it.
struct Attr {
  unsigned id;
  int kind;
};

// The kind beside an id must match the code that answers it. {4730, LT}, for example, is filled by
// LineText for each cost line; registered as T it would go through SpecialText and GetFieldValue
// instead and get one value for the whole item. The order of the entries is not final, because
// SetFilterAttributes sorts after registering.
const Attr kOrderList[] = {{16820, T}, {4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {9911, T}, {20064, T}, {20594, T}, {20593, N}, {2830, T}, {2829, T}, {5464, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {10565, T}, {9730, T}, {19973, N}, {21360, T}, {14297, T}, {4730, LT}, {4728, LT}, {4861, LT}, {7299, LT}, {6342, LT}, {4860, LT}, {4784, LT}, {5943, LT}, {5040, LT}, {10546, LT}, {20090, LT}, {22047, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {23056, C}, {23023, T}, {23831, T}, {2827, N}, {2828, N}, {7147, N}, {10196, N}, {4780, N}, {16191, N}, {16192, N}, {21602, N}, {21603, N}, {14274, LN}, {7120, N}, {4855, N}, {23076, N}, {23087, N}, {3642, N}, {21485, N}, {10707, N}, {4454, N}, {3643, N}, {21486, N}, {5167, N}, {10644, N}, {10645, N}, {10646, N}, {4783, N}, {5521, N}, {9365, N}, {4864, LN}, {4862, LN}, {17711, LN}, {4863, LN}, {10177, LN}, {5228, LN}, {4732, LN}, {9383, LN}, {5547, LN}, {3906, LN}, {4857, LN}, {9274, LN}, {9638, T}, {3944, N}, {9639, N}, {9640, N}, {9241, N}, {10575, N}, {2896, N}, {13959, T}, {14142, T}, {17610, LI}, {18005, T}, {4859, LN}, {4729, LN}, {9179, LN}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kSFCompList[] = {{2824, T}, {2825, T}, {4783, N}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {10589, T}, {10247, LT}, {10248, LT}, {9228, T}, {4730, LT}, {4728, LT}, {22047, LT}, {4784, LT}, {9643, C}, {2465, LT}, {3388, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {8765, N}, {11323, N}, {4732, LN}, {9383, LN}, {11322, T}, {10835, N}, {17610, LI}, {17622, LI}, {18005, T}, {2896, N}, {5040, LT}, {5547, LN}, {4859, LN}, {4729, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kSFList[] = {{11322, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {10589, T}, {10247, LT}, {10248, LT}, {9228, T}, {4730, LT}, {4784, LT}, {4728, LT}, {22047, LT}, {5040, LT}, {2465, LT}, {3388, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {8765, N}, {2890, N}, {4780, N}, {9866, N}, {4855, N}, {23076, N}, {23087, N}, {9383, LN}, {10670, N}, {10671, N}, {10669, N}, {4857, LN}, {4732, LN}, {5547, LN}, {7147, N}, {9638, T}, {3944, N}, {4779, N}, {9639, N}, {9640, N}, {10128, N}, {17610, LI}, {17622, LI}, {18005, T}, {4859, LN}, {4729, LN}, {2896, N}, {14297, T}, {11323, N}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kOverheadList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {2855, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {4730, LT}, {4728, LT}, {22047, LT}, {10546, LT}, {20090, LT}, {4784, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {23056, C}, {23023, T}, {2827, N}, {7147, N}, {6901, N}, {9866, N}, {7529, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15994, N}, {15995, T}, {4859, LN}, {4729, LN}, {14297, T}, {5040, LT}, {5547, LN}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kVorwertList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {4730, LT}, {4728, LT}, {4784, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {2827, N}, {6901, N}, {6902, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15878, N}, {2855, T}, {15994, N}, {15995, T}, {9170, T}, {17661, T}, {22047, LT}, {4729, LN}, {4732, LN}, {9383, LN}, {5040, LT}, {5547, LN}, {4859, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kGeneralList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {20948, T}, {20997, T}, {12117, T}, {2855, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {9486, T}, {9730, T}, {21360, T}, {19973, N}, {9643, C}, {23056, C}, {23023, T}, {4730, LT}, {4728, LT}, {22047, LT}, {4784, LT}, {5040, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {2827, N}, {7529, N}, {7147, N}, {2890, N}, {4779, N}, {4780, N}, {6901, N}, {9866, N}, {4855, N}, {23076, N}, {23087, N}, {20426, N}, {3408, N}, {3407, N}, {3412, N}, {3411, N}, {4857, LN}, {4732, LN}, {9383, LN}, {5547, LN}, {9638, T}, {3944, N}, {9639, N}, {9640, N}, {9700, N}, {9699, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15242, T}, {15994, N}, {15995, T}, {4859, LN}, {4729, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}, {23896, LN}};

// Added to the list of an offer or overhead LV, and only when the document factory knows the menu
// command kCatalogueMenuCommand.
const Attr kCatalogueGroup[] = {{19637, N}, {21294, T}, {19638, N}, {19639, T}};
const Attr kCatalogueOfferGroup[] = {{20455, N}, {20456, N}};
// 19273 and 19541 have branches of their own in IsInFilter because they are of integer and date
// kind. The text ids of this group have no case in SpecialText, so they are answered by
// GetFieldValue.
const Attr kMaterialGroup[] = {{19273, I},  {19541, D},  {11302, T}, {11303, T}, {19265, T}, {19266, T},
                               {19267, T},  {19268, T},  {19269, T}, {19270, T}, {19271, T}, {19272, T}};
// Registered for every LV kind. SpecialNumber answers the three ids together, since they differ
// only in which price of the position is read.
const Attr kPriceRangeGroup[] = {{18498, N}, {18499, N}, {18500, N}};

constexpr unsigned kCatalogueMenuCommand = 34107;
// Ids from here on stand for the LV's GLD systems by position in the list: 49000 is system 0 and
// 49002 is system 2. IsInFilter subtracts this base again to get the index for GldShare, so
// registration and evaluation must use the same base. The range up to kGldLastId covers the
// indices 0 to 999.
constexpr unsigned kGldFirstId = 49000;
constexpr unsigned kGldLastId = 49999;

// The table is taken by reference to the array, so its length is deduced and a table can grow
// without a count to maintain.
template <size_t Count>
void Register(ZRDataFilter& filter, const Attr (&list)[Count]) {
  for (const Attr& a : list) {
    ZRDataFilter::AttributeDescription d;
    d.id = a.id;
    d.kind = a.kind;
    // These two ids get a caption composed of the text of 21618, a colon and their own text. The
    // other ids are added without a caption of their own.
    if (a.id == 21619 || a.id == 21620) d.text1 = LoadResourceString(21618) + ":" + LoadResourceString(a.id);
    filter.AddAttribute(d, 1, ZRString());
  }
}

// The root of the cost lines counts as well as the lines. IsInFilter turns such items away because
// lines are judged through the item they belong to, while IsInRezeptFilter demands one as its
// line.
bool IsKas(const ZRLVItem* item) { return item->IsLVItemKostenAnsatz() || item->IsLVItemKostenAnsatzRoot(); }

// Sets both flags together so that they agree for a line. The final pass of IsInFilter reads the
// condition state back to decide about main lines.
void Mark(ZRLVItem* line, bool in) {
  line->SetConditionFilterState(in ? 1 : 0);
  line->SetInKernFilter(in ? 1 : 0);
}

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

}  // namespace

// Rebuilds the attribute list from nothing for the current LV. The first kind test that holds
// picks the base table, with kGeneralList for all remaining kinds; optional groups and one
// attribute per GLD system are added after it. Without a filter or an LV nothing changes.
void ZRLVInterface::SetFilterAttributes() {
  if (!m_dataFilter || !m_lv) return;
  ZRDataFilter& filter = *m_dataFilter;
  // The list is replaced by an empty one first, so that repeated calls, as from InitFilter and
  // RemoveFilter, start afresh instead of adding to what an earlier call registered.
  filter.SetAllAttributesNew(nullptr, 0);
  if (m_lv->IsAuftragsLV())
    Register(filter, kOrderList);
  else if (m_lv->IsSFCompLV())
    Register(filter, kSFCompList);
  else if (m_lv->IsSFLV())
    Register(filter, kSFList);
  else if (m_lv->IsGemeinkostenLV())
    Register(filter, kOverheadList);
  else if (m_lv->IsVorwertLV())
    Register(filter, kVorwertList);
  else
    Register(filter, kGeneralList);

  if (theDocFactory.GetMenuCmdTemplate(kCatalogueMenuCommand) && (m_lv->IsAngebotLV() || m_lv->IsGemeinkostenLV())) {
    Register(filter, kCatalogueGroup);
    // Nested in the catalogue test on purpose: an overhead LV gets the four catalogue attributes,
    // an offer LV gets these two in addition.
    if (m_lv->IsAngebotLV()) Register(filter, kCatalogueOfferGroup);
  }
  if (theConfiguration.WithMaterialSpecials() && (m_lv->IsAngebotLV() || m_lv->IsAuftragsLV() || m_lv->IsVorwertLV()))
    Register(filter, kMaterialGroup);
  Register(filter, kPriceRangeGroup);

  ZRPtrArray<ZRGLD*> systems;
  m_lv->GetGLDSYSArray(systems);
  for (int n = 0; n < systems.GetSize(); ++n) {
    ZRString name = LoadResourceString(16946);
    // The system's name is the user's text: it only fills the marker.
    ZRSColl<ZRString> texts;
    // A null entry still gets an attribute, with an empty name. Skipping it here would not shift
    // the ids, as n is the loop index, but the attribute for that index would be absent from the
    // list.
    texts.Add(systems[n] ? systems[n]->GetName() : ZRString());
    name.ReplacePlaceholders(texts);
    // The id carries the index n, so the order returned by GetGLDSYSArray links the attribute to
    // its system. The attribute is a number because GldShare answers it with a percentage.
    filter.AddAttribute(kGldFirstId + static_cast<unsigned>(n), N, 0, 0, 0, name);
  }
  // Sorting comes last so that the optional groups and the GLD systems are placed among the base
  // attributes and not left at the end.
  filter.SortAllAttributes();
}

bool ZRLVInterface::BuildFilterList() {
  SetFilterAttributes();
  return true;
}

// Sets up the attribute list and the captions of the filter's variable check boxes for the LV
// kind. Box 1 is named for each LV handled here, box 2 for all but order LVs, box 3 for offer and
// order LVs. An order LV thus names 1 and 3, an offer LV all three.
void ZRLVInterface::InitFilter() {
  if (!m_lv || !m_dataFilter || m_lv->IsNachUnternehmerLV()) return;
  SetFilterAttributes();
  m_dataFilter->SetVarChkBoxText(1, LoadResourceString(10441));
  if (!m_lv->IsAuftragsLV()) m_dataFilter->SetVarChkBoxText(2, LoadResourceString(18508));
  if (m_lv->IsAngebotLV() || m_lv->IsAuftragsLV()) m_dataFilter->SetVarChkBoxText(3, LoadResourceString(21350));
}

int ZRLVInterface::EditFilter(void*, void*) { return 0; }

// Clears the conditions but keeps the filter object, then registers the attributes again so that a
// new filter can be composed at once.
void ZRLVInterface::RemoveFilter() {
  if (m_dataFilter) m_dataFilter->Empty();
  BuildFilterList();
}

ZRString ZRLVInterface::GetFilterName() { return m_dataFilter ? m_dataFilter->GetFilterName() : ZRString(); }
ZRString ZRLVInterface::GetFilterString() { return m_dataFilter ? m_dataFilter->GetFilterText() : ZRString(); }

// Collects the item's cost lines as a flat list in which each main line is followed directly by
// its sub-lines: main A with a1 and a2, then main B, gives A, a1, a2, B. Deeper levels are not
// visited. The result is null when there is no item, no tree or no children; otherwise the caller
// must delete the array.
ZRPtrArray<ZRLVItem*>* ZRLVInterface::GetKASFilterArray(ZRLVLeistungsItem* item) {
  ZRLVItem* root = item ? item->GetRealKostenAnsatzTree() : nullptr;
  if (!root || root->GetNumChilds() == 0) return nullptr;
  auto* lines = new ZRPtrArray<ZRLVItem*>();
  for (int i = 0; i < root->GetNumChilds(); ++i) {
    ZRLVItem* main = root->GetChildItemAt(i);
    if (!main) continue;
    lines->Add(main);
    for (int k = 0; k < main->GetNumChilds(); ++k)
      if (ZRLVItem* sub = main->GetChildItemAt(k)) lines->Add(sub);
  }
  return lines;
}

// ---- values of the evaluation -------------------------------------------------------

namespace {

// What a value rule answers: a value to hand over, nothing, or the field
// interface's own value of the id.
enum class Supply { kValue, kNone, kDefault };

// The inputs of one evaluation of an item.
struct Subject {
  ZRLV* lv = nullptr;
  ZRLVItem* item = nullptr;
  ZRLVLeistungsItem* service = nullptr;  // the item as a service item (null for others)
  // Optional companion of the item. When it is set, some values are read from it instead of from
  // the item, and others change to a fixed code such as "VW" for 4722.
  ZRLVItem* second = nullptr;
  // The quantity type of the LV, passed on to the price and sum getters so that all values of one
  // evaluation refer to the same quantity.
  MengenTyp qt = 0;
};

// Leads from an item to the position it belongs to: a position gives itself, an internal position
// gives its owner. Groups, text items and null give null, so callers have to test the result.
ZRLVPosition* PositionOf(ZRLVItem* item) {
  if (!item) return nullptr;
  if (item->IsLVItemPosition()) return dynamic_cast<ZRLVPosition*>(item);
  if (item->IsLVItemInternPosition())
    if (auto* intern = dynamic_cast<ZRLVInternPosition*>(item)) return intern->GetPosition();
  return nullptr;
}

// The performance quantities of an order LV: a reportable position with
// children has none of its own (its internal positions carry them); an
// internal position counts through its position.
Supply PerformanceQuantity(const Subject& s, unsigned id, ZRNumber& out) {
  ZRLVCalculations* calc = s.lv->GetLVCalculations();
  // Two ways to count: the item takes part in the total of costs, or it has a supplement item. A
  // supplement is therefore enough even when the total leaves the item out.
  auto counts = [&](ZRLVLeistungsItem* p) {
    return p->IsPartOfGesamtsummeKosten(calc, 1, 5, 1, 0, 0, 0) || p->GetNachtragItem() != nullptr;
  };
  if (s.item->IsLVItemPosition()) {
    if (s.item->GetNumChilds() > 0 && s.service->IsMeldepflichtig()) return Supply::kNone;
    if (!counts(s.service)) return Supply::kNone;
  } else if (s.item->IsLVItemInternPosition()) {
    ZRLVPosition* p = PositionOf(s.item);
    if (!p || !p->IsMeldepflichtig()) return Supply::kNone;
    // With flag 17 set to X, the quantity sits on one fixed level of internal positions: if
    // GetLMILevel gives 1, only those whose type level is 2 answer. Without the flag, only
    // internal positions without children answer, so that a parent does not repeat what its
    // children report.
    if (p->FlagChar(17) == 'X') {
      if (s.item->GetTypeLevel() - 1 != p->GetLMILevel()) return Supply::kNone;
    } else if (s.item->GetNumChilds() > 0) {
      return Supply::kNone;
    }
    // The owning position is tested here, while the quantity below is still read from the internal
    // position itself.
    if (!counts(p)) return Supply::kNone;
  } else {
    return Supply::kNone;
  }
  if (id == 3642) out = s.service->GetLeMengeNeu();
  else if (id == 4454) out = s.service->GetLeMengeAlt();
  else out = s.service->GetLeMengeZuwachs();
  return Supply::kValue;
}

// Numbers that the filter reads otherwise than the field interface shows them.
Supply SpecialNumber(const Subject& s, unsigned id, ZRNumber& out) {
  ZRLVLeistungsItem* x = s.service;
  if (!x) return Supply::kDefault;
  const bool posItem = s.item->IsLVItemPosItem() != 0;
  const bool group = s.item->IsLVItemGroup() != 0;
  const bool position = s.item->IsLVItemPosition() != 0;
  const bool order = s.lv->IsAuftragsLV() != 0;
  switch (id) {
    case 23800:
      if (!posItem && !group) return Supply::kNone;
      out = x->GetFreeNumber();
      return Supply::kValue;
    case 23801:
      if (!posItem && !group) return Supply::kNone;
      out = x->GetFreeNumberTRW().GetValue();
      return Supply::kValue;
    case 4855: {
      if (!posItem) return Supply::kDefault;
      // The factor comes from the companion if there is one. An internal position is replaced by
      // its position, so the factor read is the position's. If nothing remains after that, the
      // attribute gets no value.
      ZRLVItem* source = s.second ? s.second : s.item;
      if (source->IsLVItemInternPosition()) source = PositionOf(source);
      auto* owner = dynamic_cast<ZRLVLeistungsItem*>(source);
      if (!owner) return Supply::kNone;
      out = owner->GetFaktor();
      return Supply::kValue;
    }
    case 18498:
    case 18499:
    case 18500: {
      // Only a position offers all three prices. Other service items answer just the middle one,
      // 18499; for 18498 and 18500 the price stays as constructed and is handed over like that.
      ZRCurrencyNumber price;
      if (auto* p = dynamic_cast<ZRLVPosition*>(s.item))
        price = id == 18498 ? p->GetHeinzeMinEP() : id == 18499 ? p->GetHeinzeMittelEP() : p->GetHeinzeMaxEP();
      else if (id == 18499)
        price = x->GetHeinzeMittelEP();
      out = price.GetValue();
      return Supply::kValue;
    }
    case 2896:
      // The same attribute means different quantities by item type: an internal position gives its
      // total for the LV's quantity type, a position its VA quantity, and everything else an empty
      // number.
      if (s.item->IsLVItemInternPosition()) out = x->GetGesamtMenge(s.qt);
      else if (position) out = x->GetVAMenge();
      else out = ZRNumber();
      return Supply::kValue;
    case 10835:
      if (!s.lv->IsSFCompLV()) return Supply::kDefault;
      out = x->GetEKTGesamtSum(1, s.qt);
      return Supply::kValue;
    case 11323:
      if (!s.lv->IsSFCompLV() && !s.lv->IsSFLV()) return Supply::kDefault;
      out = x->GetEKTSum(1, s.qt);
      return Supply::kValue;
    case 10128:
      out = x->GetGesamtStundenProEinheit();
      return Supply::kValue;
    case 9639:
      out = position ? x->GetEinheitsPreisInclAAFVTW(1, s.qt).GetValue() : ZRNumber();
      return Supply::kValue;
    case 9640: {
      auto* p = dynamic_cast<ZRLVPosition*>(s.item);
      out = p ? p->GetGesamtPreisVTWInclAllAAF(1, s.qt).GetValue() : ZRNumber();
      return Supply::kValue;
    }
    case 10196:
      if (!order) return Supply::kDefault;
      out = x->GetEinheitsPreisFixed(s.qt).GetValue();
      return Supply::kValue;
    case 2890:
      out = x->GetEinheitsPreisFixed(s.qt).GetValue();
      return Supply::kValue;
    case 23076:
      out = x->GetDiscountAmt().GetValue();
      return Supply::kValue;
    case 23087:
      out = x->GetTotalSUM().GetValue();
      return Supply::kValue;
    case 7120:
      if (order) {
        const ZRNumber quantity = x->GetGKTMenge();
        const ZRNumber sum = x->GetAngebotsEktSummeKAW();
        // A missing factor must stay visible as an empty result. Multiplying regardless would risk
        // turning "not entered" into an ordinary number that a comparison could match.
        out = quantity.IsEmpty() || sum.IsEmpty() ? ZRNumber() : quantity * sum;
      } else {
        out = x->GetEKTGesamtSum(1, s.qt);
      }
      return Supply::kValue;
    case 3642:
    case 4454:
    case 21485:
      if (!order) return Supply::kDefault;
      // The three ids share their admission rules and differ only in the getter, so
      // PerformanceQuantity receives the id. It uses the service item without a test, which the
      // null check at the top of this method covers.
      return PerformanceQuantity(s, id, out);
    case 10707:
      if (!order) return Supply::kDefault;
      if (!position || !x->IsPartOfGesamtsummePreise(s.lv->GetLVCalculations(), 1, 5, 1, 0, 0, 0)) return Supply::kNone;
      out = x->GetMindestrechnungswert();
      return Supply::kValue;
    case 3643:
    case 5167:
    case 21486:
      if (!order) return Supply::kDefault;
      // Only positions that take part in the total of prices have these quantities. Any other item
      // yields kNone, so the filter gets no value for it, not a zero.
      if (!position || !x->IsPartOfGesamtsummePreise(s.lv->GetLVCalculations(), 1, 4, 1, 0, 0, 0)) return Supply::kNone;
      if (id == 3643) out = x->GetReMengeNeu();
      else if (id == 5167) out = x->GetReMengeAlt();
      else out = x->GetReMengeZuwachs();
      return Supply::kValue;
    default:
      return Supply::kDefault;
  }
}

// Whether the item's time-schedule task can be completed by the day after the
// new key date; only a definite no gives the warning text.
ZRString CompletionText(const Subject& s) {
  ZRTimeScheduleItem* task = s.service->HasTsItemPtr() ? s.service->GetTsItemPtr() : nullptr;
  ZRLVItem* root = task ? s.lv->GetRootForITL() : nullptr;
  if (!root) return ZRString();
  ZRDate date = s.lv->GetLVGrunddaten()->GetStichtagNeu();
  if (!date.IsValid() || !date.AddDays(1)) return ZRString();
  return root->IsTSItemCompletionPossible(task, 1, 5, date) ? ZRString() : LoadResourceString(23832);
}

// Texts that the filter reads otherwise than the field interface shows them.
Supply SpecialText(const Subject& s, unsigned id, ZRString& out) {
  ZRLVLeistungsItem* x = s.service;
  if (!x) return Supply::kDefault;
  const bool posItem = s.item->IsLVItemPosItem() != 0;
  const bool group = s.item->IsLVItemGroup() != 0;
  switch (id) {
    case 23799:
      if (!posItem && !group) return Supply::kNone;
      out = x->GetFreeString();
      return Supply::kValue;
    case 16820:
      out = s.item->GetWeitergabeStatusString();
      return Supply::kValue;
    case 23023: {
      ZRTimeScheduleItem* task = x->HasTsItemPtr() ? x->GetTsItemPtr() : nullptr;
      out = task ? task->GetKey() : ZRString();
      return Supply::kValue;
    }
    case 23831:
      out = CompletionText(s);
      return Supply::kValue;
    case 14297: {
      auto* p = dynamic_cast<ZRLVPosItem*>(s.item);
      out = p ? p->GetSTLBKennung() : ZRString();
      return Supply::kValue;
    }
    case 11322: {
      if (!s.lv->IsSFCompLV() && !s.lv->IsSFLV()) return Supply::kDefault;
      out = s.second ? ZRString("KE") : x->GetShortCutofItemType();
      // An item of another LV shows its internal code as a cost-element code.
      if (s.item->GetLv() != s.lv && !out.empty() && out[0] == 'I') out = "KE" + out.substr(1);
      return Supply::kValue;
    }
    case 9638:
      // The companion's key replaces the item's own only for positions and groups; other items
      // show their own key even when a companion is given.
      out = s.second && (s.item->IsLVItemPosition() || group) ? s.second->GetKeyVTW() : s.item->GetKeyVTW();
      return Supply::kValue;
    case 10565:
      out = x->GetEinheitsPreisFixed().GetCurrency();
      return Supply::kValue;
    case 2824:
      out = s.item->IsLVItemInternPosition() ? x->GetFlagExtern(28) : x->GetPositionsArt1Extern();
      return Supply::kValue;
    case 4722:
      if (!s.second) return Supply::kDefault;
      out = "VW";
      return Supply::kValue;
    case 14142: {
      ZRLVPosition* p = PositionOf(s.item);
      if (!p || !p->GetAnspruchsArt()) return Supply::kNone;
      out = p->GetAnspruchsArt()->GetKey();
      return Supply::kValue;
    }
    case 13959: {
      ZRLVPosition* p = PositionOf(s.item);
      ZRLVNachtragItem* supplement = p ? p->GetNachtragItem() : nullptr;
      if (!supplement) return Supply::kNone;
      out = supplement->GetLfdNr();
      return Supply::kValue;
    }
    case 2825: {
      if (!posItem) return Supply::kDefault;
      if (!s.second) {
        out = x->GetPositionsArt2Extern();
        return Supply::kValue;
      }
      auto* other = dynamic_cast<ZRLVLeistungsItem*>(s.second);
      // A companion from a different LV gives no value at all, rather than falling back on the
      // item's own text.
      if (!other || other->GetLv() != s.item->GetLv()) return Supply::kNone;
      out = other->GetPositionsArt2Extern();
      return Supply::kValue;
    }
    case 23230:
      out = x->GetBearbeiter();
      return Supply::kValue;
    default:
      return Supply::kDefault;
  }
}

// The line type text: the resource text holds the cost-type and the recipe
// code separated by a tab.
ZRString LineKindText(bool recipe) {
  const ZRString text = LoadResourceString(23410);
  const size_t tab = text.find('\t');
  if (recipe) {
    if (tab == std::string::npos) return ZRString("R");
    const size_t end = text.find('\t', tab + 1);
    return text.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
  }
  const ZRString first = text.substr(0, tab);
  return text.empty() ? ZRString("K") : first;
}

ZRString UnitText(const ZRUnit* unit) { return unit ? unit->GetUnit() : ZRString(); }

// The value of a line for a number attribute; `known` false for ids that have none.
double LineNumber(ZRLV* lv, ZRLVItem* line, unsigned id, bool& known) {
  known = true;
  auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
  const double empty = ZRNumber().GetRawValue();
  // This first switch settles whether the id is a line attribute, the second one reads the value.
  // An id must be in both: listed only here it always gives an empty number, listed only below it
  // is never reached.
  switch (id) {
    case 3906: case 4729: case 4732: case 4857: case 4859: case 4862: case 4863: case 4864: case 5228:
    case 5547: case 9179: case 9274: case 9383: case 10177: case 14274: case 17711:
      break;
    default:
      known = false;
      return empty;
  }
  // A line with children has no value of its own here, but it stays known and gives an empty
  // number. The caller therefore still stores one entry for it, which keeps entry i of the array
  // belonging to line i of the list.
  if (!kas || kas->GetNumChilds() > 0) return empty;
  switch (id) {
    case 3906: return kas->GetATF().GetRawValue();
    case 4729: return kas->GetMenge().GetRawValue();
    case 4732: return kas->GetAnsatz().GetValue().GetRawValue();
    case 4857: {
      // An order LV stores this factor with the line. In other LVs it hangs on the cost type, so
      // the line's cost type is looked up in the LV's dictionary; a line without a type, or a type
      // without an entry, gives an empty number.
      if (lv->IsAuftragsLV()) return kas->GetVergabeFaktorAngebot().GetRawValue();
      ZRLVKartenWerteDict* awards = lv->GetKartenWerteDict();
      ZRKostenart* type = kas->GetKostenArt();
      ZRLVKartDaten* entry = awards && type && awards->Contains(type) ? awards->Lookup(type) : nullptr;
      return entry ? entry->GetFaktor().GetRawValue() : empty;
    }
    case 4859: return kas->GetWert().GetRawValue();
    case 4862: return kas->GetGrenzwertDerVergabe().GetValue().GetRawValue();
    case 4863: return kas->GetVergabe().GetValue().GetRawValue();
    case 4864: return kas->GetVergabeFaktorAuftrag().GetRawValue();
    case 5228: return kas->GetBedarfProEinheit().GetRawValue();
    case 5547: return kas->GetFaktor().GetRawValue();
    case 9179: return kas->GetVkWert().GetRawValue();
    case 9274: return kas->GetKF().GetRawValue();
    case 9383: return kas->GetAnsatzKAW().GetValue().GetRawValue();
    case 10177: return kas->GetVergabeKAW().GetValue().GetRawValue();
    case 14274: return kas->GetErwRest().GetValue().GetRawValue();
    case 17711: {
      if (kas->IsNuPosRef()) return empty;
      const ZRFormulaCurrencyNumber limit = kas->GetGrenzwertDerVergabe();
      // The limit is held in the currency of its formula. Converting it makes the limits of
      // different lines comparable with one another, whatever currency each was entered in.
      return korvel::currency::ConvertToKAW(limit.GetValue(), limit.GetCurrency()).GetRawValue();
    }
    default: return empty;
  }
}

// The text of a line for a text attribute; `known` false for ids that have none.
ZRString LineText(ZRLVItem* line, unsigned id, bool& known) {
  known = true;
  auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
  switch (id) {
    case 4728: case 4730: case 4784: case 4860: case 4861: case 5040: case 5943: case 6342: case 7299:
    case 9426: case 9487: case 9710: case 10546: case 17607: case 20090: case 22047:
      break;
    default:
      known = false;
      return ZRString();
  }
  if (!kas) return ZRString();
  switch (id) {
    case 4728: return kas->GetKurzBez();
    case 4730: return kas->GetKAS();
    case 4784: return UnitText(kas->GetEinheit());
    case 4860: return LineKindText(kas->IsRezeptReferenced() != 0);
    case 4861: {
      ZRStundenart* hours = kas->GetBAS();
      return hours ? hours->GetBas() : ZRString();
    }
    case 5040: {
      // The factor type is a single character code. Zero means none and becomes an empty text, not
      // a text holding a null character.
      const unsigned char code = kas->GetFaktorType();
      return code ? ZRString(1, static_cast<char>(code)) : ZRString();
    }
    case 5943: return kas->GetNuPosRefOrdnungszahl();
    case 6342: {
      ZRStundenart* hours = kas->GetBAS();
      return hours ? UnitText(hours->GetEinh()) : ZRString();
    }
    case 7299: return kas->GetBAS() ? kas->GetBezeichnungBASString() : ZRString();
    case 9426: return kas->GetInfo();
    case 9487: return kas->GetAnsatz().GetCurrency();
    case 9710: return kas->GetMatNr();
    case 10546: return kas->GetBemerkung();
    case 17607: return kas->GetNuInfo();
    case 20090: return kas->GetEkId();
    case 22047: return kas->GetBezeichnung();
    default: return ZRString();
  }
}

// Lists of texts that belong to the item, not to its lines; false for other ids.
bool ItemTextList(const Subject& s, unsigned id, std::vector<ZRString>& texts) {
  ZRLVLeistungsItem* x = s.service;
  switch (id) {
    case 2465:
    case 3388:
      if (x)
        for (int k = 0; k < x->GetNumBauarten(); ++k)
          if (ZRPMSItem* type = x->GetBauart(k)) texts.push_back(id == 2465 ? type->GetBezeichnung() : type->GetKey());
      return true;
    case 10247:
      if (ZRLVGrunddaten* basics = s.lv->GetLVGrunddaten())
        for (int k = 0; k < basics->GetNumAusbaustufen(); ++k) {
          ZRAusbaustufe* stage = basics->GetAusbaustufe(k);
          // A null stage still adds an empty text, so the index in the list remains the number of
          // the stage. The status list of 10248 is built by index in the same manner: statuses 1,
          // 0, 1 give "X", "", "X".
          texts.push_back(stage ? stage->GetBezeichnung() : ZRString());
        }
      return true;
    case 10248:
      if (x)
        for (int k = 0; k < x->GetNumStati(); ++k) texts.push_back(x->GetStatus(k) == 1 ? ZRString("X") : ZRString());
      return true;
    default:
      return false;
  }
}

// The condition of an attribute with arguments: exactly two text arguments.
bool TwoTextArguments(const ZRDataFilter& filter, ZRString& first, ZRString& second) {
  std::vector<ZRDataFilter::ParameterDescriptor> arguments;
  filter.GetArguments(arguments);
  if (arguments.size() != 2) return false;
  for (const auto& a : arguments)
    if (a.kind != ZRDataFilter::kText) return false;
  first = arguments[0].text;
  second = arguments[1].text;
  return true;
}

// Lets several attribute ids share the value of one id. The last step works on the result of the
// earlier ones: 16191 first becomes 6901 and then, for a group, 6902, so moving it to the front
// would change the answer for groups.
unsigned MappedId(unsigned id, const ZRLVItem* item) {
  if (id == 8765) id = 2827;
  else if (id == 9866 || id == 16192) id = 6902;
  else if (id == 16191) id = 6901;
  if (id == 6901 && item->IsLVItemGroup()) id = 6902;
  return id;
}

}  // namespace

// Decides whether the item passes, and marks its cost lines on the way. Each attribute used by the
// filter is given its value, then the filter evaluates all of them at once and reports a result
// per row. Recipe lines may rescue an item that failed, and the optional hash of admitted
// positions narrows the result at the end.
int ZRLVInterface::IsInFilter(ZRLVItem* item, ZRLVItem* second, void* hash) {
  if (!item) return 0;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (item->IsLVItemPosItem() && service) {
    std::unique_ptr<ZRPtrArray<ZRLVItem*>> all(GetKASFilterArray(service));
    // All lines are marked as in before anything is decided. The early returns below then leave no
    // marks behind from an earlier evaluation with other conditions.
    if (all)
      for (ZRLVItem* line : *all) Mark(line, true);
  }
  item->SetKASfilterStatus(1);
  auto* admitted = static_cast<ZRSmallHash<ZRLVItem*, ZRLVItem*>*>(hash);
  // An empty filter lets everything pass only if no hash is given. With a hash the method must go
  // on, since the hash alone can still exclude the item.
  if ((!m_dataFilter || m_dataFilter->IsEmpty()) && !admitted) return 1;
  if (!m_lv || !m_lv->IsFiltered()) return 1;
  if (IsKas(item)) return 0;
  item->SetKASfilterStatus(0);

  int result = 0;
  if (m_dataFilter && !m_dataFilter->IsEmpty()) {
    ZRDataFilter& filter = *m_dataFilter;
    // The line list lives for this call only; it is fetched when a line
    // attribute first needs it.
    std::unique_ptr<ZRPtrArray<ZRLVItem*>> lines;
    bool linesFetched = false;
    // Several line attributes share one list, so the tree is walked once per call. The separate
    // flag is needed because null is a valid outcome of the fetch and would otherwise cause a new
    // attempt for each attribute.
    auto lineList = [&]() -> ZRPtrArray<ZRLVItem*>* {
      if (!linesFetched) {
        linesFetched = true;
        lines.reset(GetKASFilterArray(service));
      }
      return lines.get();
    };
    Subject subject;
    subject.lv = m_lv;
    subject.item = item;
    subject.service = service;
    subject.second = second;
    subject.qt = m_lv->GetMengenTyp();
    // For a position with a companion, the four quantity attributes are read from the companion;
    // in all other cases from the item. If neither is a service item, choice is null and those ids
    // fall through to SpecialNumber and GetFieldValue.
    ZRLVLeistungsItem* choiceSource =
        (second && item->IsLVItemPosition()) ? dynamic_cast<ZRLVLeistungsItem*>(second) : nullptr;
    ZRLVLeistungsItem* choice = choiceSource ? choiceSource : service;
    const ZRRowId row(item);
    bool recipeTest = false;
    int listRows = -1;  // rows of the last item list, when there are no lines
    for (filter.Reset(); !filter.IsDone(); filter.Next()) {
      const unsigned id = MappedId(filter.GetAttributeId(), item);
      const int kind = filter.GetAttributeType();
      if (kind == ZRDataFilter::kNumber) {
        // Text positions carry no numbers. The attribute is reported as unused, which differs from
        // handing over zero or an empty number.
        if (item->IsLVItemTextPosition()) {
          filter.SetValueUnused();
        } else if (id >= kGldFirstId && id <= kGldLastId) {
          filter.SetValue(GldShare(item, second, static_cast<int>(id - kGldFirstId)));
        } else if ((id == 2827 || id == 2828 || id == 7529 || id == 7147) && choice) {
          ZRNumber n;
          if (id == 2827) n = choice->GetLVMenge();
          else if (id == 7147) n = choice->GetDEMenge();
          else n = choice->GetVAMenge();
          filter.SetValue(Raw(n));
        } else {
          ZRNumber n;
          const Supply supply = SpecialNumber(subject, id, n);
          if (supply == Supply::kDefault) GetFieldValue(row, id, n);
          // With kNone no value is set. With kDefault the number comes from GetFieldValue under
          // the mapped id, so the group rule of MappedId applies there too.
          if (supply != Supply::kNone) filter.SetValue(Raw(n));
        }
      } else if (kind == ZRDataFilter::kText) {
        ZRString text;
        const Supply supply = SpecialText(subject, id, text);
        if (supply == Supply::kDefault) GetFieldValue(row, id, text);
        if (supply != Supply::kNone) filter.SetValue(text);
      } else if (kind == ZRDataFilter::kInteger) {
        // The material match flag is asked as the yes or no it is.
        if (id == 19273 && service) filter.SetValue(service->GetAbgleich() ? 1 : 0);
      } else if (kind == ZRDataFilter::kDate) {
        if (id == 19541 && service && (item->IsLVItemPosItem() || item->IsLVItemGroup()))
          filter.SetValue(service->GetAktDatum());
        else if (id == 23231 && service)
          filter.SetValue(service->GetAenderungsDatum());
      } else if (kind == ZRDataFilter::kCondition) {
        ZRString first, other;
        if ((id == 9643 || id == 23056) && TwoTextArguments(filter, first, other))
          filter.SetValue(static_cast<long>(id == 9643 ? IsGLDCondition(item, first, other)
                                                       : IsTSCondition(item, first, other)));
      } else if (kind == ZRDataFilter::kLineNumber) {
        std::vector<double> values;
        if (id == 23896) {
          // The errors and hints the LV knows for the item, or one empty entry.
          std::vector<unsigned> ids;
          if (m_lv->GetKnownErrorOrHintIDsOfItem(ids, item))
            for (unsigned known : ids) values.push_back(known);
          else
            values.push_back(ZRNumber().GetRawValue());
        } else if (ZRPtrArray<ZRLVItem*>* list = lineList()) {
          for (ZRLVItem* line : *list) {
            bool known = false;
            const double v = LineNumber(m_lv, line, id, known);
            // An unknown id adds nothing for any line, so the array stays empty. A known id adds
            // an entry for each line, empty ones included, which keeps the array in step with the
            // line list.
            if (known) values.push_back(v);
          }
        }
        filter.SetArray(values);
      } else if (kind == ZRDataFilter::kLineText) {
        std::vector<ZRString> texts;
        if (ItemTextList(subject, id, texts)) {
          // Only the two stage lists set the row count. It is used further down when no cost lines
          // were fetched, so that the result vector has one place per stage.
          if (id == 10247 || id == 10248) listRows = static_cast<int>(texts.size());
          filter.SetArray(texts);
        } else {
          if (ZRPtrArray<ZRLVItem*>* list = lineList())
            for (ZRLVItem* line : *list) {
              bool known = false;
              ZRString text = LineText(line, id, known);
              if (known) texts.push_back(text);
            }
          filter.SetArray(texts);
          // A condition on this line text can also be met by the lines inside a recipe. The flag
          // permits the second attempt with IsInRezeptFilter after the evaluation.
          if (id == 4730) recipeTest = true;
        }
      } else if (kind == ZRDataFilter::kLineInteger) {
        std::vector<int> values;
        if (id == 17610) {
          if (ZRPtrArray<ZRLVItem*>* list = lineList())
            for (ZRLVItem* line : *list) {
              auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
              values.push_back(kas && kas->IsAnsatzReferenced() ? 1 : 0);
            }
          filter.SetArray(values);
        } else if (id == 17621 || id == 17622) {
          if (item->IsLVItemPosItem() || item->IsLVItemGroup() || item->IsLVItemTextPosition()) {
            // A companion takes precedence even if it is not a service item; source is then null
            // and the entry is 0, without falling back on the item.
            auto* source = second ? dynamic_cast<ZRLVLeistungsItem*>(second) : service;
            values.push_back(source && source->GetVorwert() && source->IsVorwertReferenced() ? 1 : 0);
          }
          filter.SetArray(values);
        }
      }
    }
    if (filter.IsEvaluatable()) {
      size_t rows = 0;
      if (lines) rows = static_cast<size_t>(lines->GetSize());
      else if (listRows > 0) rows = static_cast<size_t>(listRows);
      // Evaluate writes one answer per row, so the vector needs its full size beforehand. If cost
      // lines were fetched, their number counts, and results[i] below is the answer for line i.
      std::vector<int> results(rows, 0);
      result = filter.Evaluate(results, 1) ? 1 : 0;
      if (m_lv->IsAuftragsLV()) {
        // Order LVs build the recipe lines anew for every evaluation.
        std::unique_ptr<ZRPtrArray<ZRLVItem*>> again(GetKASFilterArray(service));
        if (again)
          for (ZRLVItem* line : *again)
            if (auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line); kas && kas->GetRezept())
              kas->ResetRezeptKostenAnsatzArray();
      }
      if (lines) {
        for (int i = 0; i < lines->GetSize(); ++i) {
          ZRLVItem* line = (*lines)[i];
          // The row answers were copied into results before this loop. That matters because
          // IsInRezeptFilter refills and evaluates the same filter object, after which the filter
          // no longer holds the values of this item's lines.
          const bool rowIn = results[static_cast<size_t>(i)] != 0;
          Mark(line, rowIn);
          auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
          if (!kas || !kas->GetRezept()) continue;
          // A matching recipe line of a matching item switches the recipe test off for the lines
          // that follow. Until then, each recipe line that falls short is tried through its
          // recipe, and one success is enough to let the whole item pass.
          if (result != 0 && rowIn) {
            recipeTest = false;  // the item matched on its own lines
          } else if (recipeTest && IsInRezeptFilter(kas, item)) {
            Mark(line, true);
            result = 1;
          }
        }
        // A main line is in as soon as one of its sub-lines is.
        for (ZRLVItem* line : *lines)
          for (int k = 0; k < line->GetNumChilds(); ++k) {
            ZRLVItem* sub = line->GetChildItemAt(k);
            if (sub && sub->GetConditionFilterState() == 1) {
              Mark(line, true);
              break;
            }
          }
        // The status was set to 0 before the evaluation and becomes 1 again only for a match that
        // has cost lines. A matching item without lines keeps 0.
        if (lines->GetSize() > 0 && result == 1) item->SetKASfilterStatus(1);
      }
    }
  } else {
    result = 1;  // only the admitted positions decide
  }

  // The hash acts differently by type. A position needs both a match and an entry in the hash. An
  // internal position follows its position's entry alone, whatever the conditions gave. Groups and
  // text positions are out whenever a hash is given, and other item types keep their result.
  if (admitted) {
    if (item->IsLVItemPosition()) {
      if (result == 1 && !admitted->Find(item)) result = 0;
    } else if (item->IsLVItemInternPosition()) {
      ZRLVItem* position = PositionOf(item);
      result = position && admitted->Find(position) ? 1 : 0;
    } else if (item->IsLVItemGroup() || item->IsLVItemTextPosition()) {
      result = 0;
    }
  }
  return result;
}

// Runs the filter for one item and stores the outcome in its two flags. The return value only says
// that an item was given; whether it was found is in the last argument, which is reset to 0 first.
int ZRLVInterface::FindItemInFilterKern(ZRLVItem* item, ZRLVItem* second, void* hash, int& found) {
  found = 0;
  if (!item) return 0;
  if (IsInFilter(item, second, hash)) {
    item->SetInKernFilter(1);
    // Passing the filter is not sufficient for a find. The item is marked first and then asked for
    // its own view through IsInFilterKern; if that denies it, the condition state goes to 0
    // although the mark stays set.
    if (item->IsInFilterKern()) {
      item->SetConditionFilterState(1);
      found = 1;
    } else {
      item->SetConditionFilterState(0);
    }
    return 1;
  }
  item->SetInKernFilter(0);
  item->SetConditionFilterState(0);
  return 1;
}

// Gives the percentage of the item not yet assigned to groups of the system. Shares of 30 and 45
// leave 25, no assignment at all leaves 100, and shares that add up to 110 give -10. Empty shares
// are skipped.
double ZRLVInterface::GldShare(ZRLVItem* item, ZRLVItem* second, int index) {
  ZRGLD* system = GldSystemAt(index);
  if (!system || !item->IsLVItemPosItem() || second) return 0;
  // Among items with children only a position has a remainder of its own; other parents answer 0,
  // as do items with a companion and indices without a system.
  if (item->GetNumChilds() > 0 && !item->IsLVItemPosition()) return 0;
  double assigned = 0;
  if (ZRGLDTree* tree = system->GetTree())
    if (ZRPtrArray<ZRGLDItem*>* parts = tree->GetGroupItemArrayForLVItem(item))
      for (ZRGLDItem* part : *parts)
        if (part && !part->GetAnteil().IsEmpty()) assigned += part->GetAnteil().GetRawValue();
  return 100 - assigned;
}

// Tests the filter once more with the lines of one recipe in place of the item's cost lines. The
// item still supplies its own values, such as prices and quantities. IsInFilter calls this after
// its own evaluation, since the filter's values are overwritten here.
int ZRLVInterface::IsInRezeptFilter(ZRLVKostenAnsatzItem* line, ZRLVItem* item) {
  if (!m_dataFilter || m_dataFilter->IsEmpty()) return 1;
  if (!m_lv || !m_lv->IsFiltered()) return 1;
  if (!line || !item || !IsKas(line)) return 0;
  ZRDataFilter& filter = *m_dataFilter;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  const bool order = m_lv->IsAuftragsLV() != 0;
  // The recipe's own lines are made on first need and kept by the line.
  auto recipeLines = [&]() {
    if (!line->GetRezeptKostenAnsatzArray()) line->CreateRezeptKostenAnsatzArray();
    return line->GetRezeptKostenAnsatzArray();
  };
  const ZRRowId row(item);
  for (filter.Reset(); !filter.IsDone(); filter.Next()) {
    unsigned id = filter.GetAttributeId();
    // Only two of the replacements of MappedId are made here; the other ids are used as the filter
    // gives them.
    if (id == 8765) id = 2827;
    else if (id == 9866) id = 6902;
    const int kind = filter.GetAttributeType();
    if ((id == 10196 && order) || id == 2890) {
      if (service) filter.SetValue(Raw(service->GetEinheitsPreisFixed().GetValue()));
    } else if (id == 10565) {
      if (service) filter.SetValue(service->GetEinheitsPreisFixed().GetCurrency());
    } else if (id == 7529) {
      if (service) filter.SetValue(Raw(service->GetVAMenge()));
    } else if (id == 7120) {
      if (!service) continue;
      if (order) {
        const ZRNumber quantity = service->GetGKTMenge();
        const ZRNumber sum = service->GetAngebotsEktSumme();
        filter.SetValue(Raw(quantity.IsEmpty() || sum.IsEmpty() ? ZRNumber() : quantity * sum));
      } else {
        filter.SetValue(Raw(service->GetEKTGesamtSum(1, m_lv->GetMengenTyp())));
      }
    } else if (id == 9643) {
      ZRString first, other;
      if (TwoTextArguments(filter, first, other)) filter.SetValue(static_cast<long>(IsGLDCondition(item, first, other)));
    } else if (kind == ZRDataFilter::kLineText) {
      std::vector<ZRString> texts;
      // Only the cost type and the line kind are read from the recipe's lines. Other line texts
      // get an empty array. The lines inside a recipe are reported with the cost-type code, hence
      // false for LineKindText.
      if (id == 4730 || id == 4860)
        if (ZRPtrArray<ZRLVKostenAnsatzItem*>* lines = recipeLines())
          for (ZRLVKostenAnsatzItem* r : *lines) texts.push_back(id == 4730 ? r->GetKAS() : LineKindText(false));
      filter.SetArray(texts);
    } else if (kind == ZRDataFilter::kText) {
      ZRString text;
      GetFieldValue(row, id, text);
      filter.SetValue(text);
    } else if (kind == ZRDataFilter::kNumber) {
      ZRNumber n;
      GetFieldValue(row, id, n);
      filter.SetValue(Raw(n));
    }
  }
  if (!filter.IsEvaluatable()) return 0;
  ZRPtrArray<ZRLVKostenAnsatzItem*>* lines = recipeLines();
  std::vector<int> results(lines ? static_cast<size_t>(lines->GetSize()) : 0, 0);
  const int answer = filter.Evaluate(results, 1) ? 1 : 0;
  // The recipe's lines get marks of their own, separate from the line that refers to the recipe;
  // IsInFilter marks that one if the answer is 1.
  if (lines)
    for (int i = 0; i < lines->GetSize(); ++i) Mark((*lines)[i], results[static_cast<size_t>(i)] == 1);
  return answer;
}

// Answers whether the item is connected to the group with the given key in the GLD system of the
// given name. Empty arguments give 0. The first system with that name decides: if it lacks the
// group or a tree, later systems are not searched.
int ZRLVInterface::IsGLDCondition(ZRLVItem* item, ZRString gldName, ZRString key) {
  if (!item || gldName.empty() || key.empty() || !m_lv) return 0;
  ZRPtrArray<ZRGLD*> systems;
  m_lv->GetGLDSYSArray(systems);
  for (ZRGLD* gld : systems) {
    if (!gld || gld->GetName() != gldName) continue;  // letter case counts
    ZRGLDItem* group = gld->FindItem(key);
    ZRGLDTree* tree = gld->GetTree();
    if (!group || !tree) return 0;
    auto* position = dynamic_cast<ZRLVPosItem*>(item);
    auto* groupItem = dynamic_cast<ZRGLDGroupItem*>(group);
    // The connection can only be asked between a position item and a real group, so both casts
    // must succeed; a key that finds another kind of entry gives 0.
    return position && groupItem && tree->IsConnect(position, groupItem) ? 1 : 0;
  }
  return 0;
}

// Answers whether the item's task has the given key, provided the LV's schedule bears the given
// name. Both comparisons are exact. An item without a task gives 0, as does an LV without a
// schedule.
int ZRLVInterface::IsTSCondition(ZRLVItem* item, ZRString scheduleName, ZRString taskText) {
  if (!item || scheduleName.empty() || taskText.empty() || !m_lv) return 0;
  ZRBO* schedule = m_lv->GetLVGrunddaten()->GetTimeSchedulePtr();
  if (!schedule || schedule->GetName() != scheduleName) return 0;
  ZRTimeScheduleItem* task = item->HasTsItemPtr() ? item->GetTsItemPtr() : nullptr;
  return task && task->GetKey() == taskText ? 1 : 0;
}
