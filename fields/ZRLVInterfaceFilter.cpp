// The item filter of the field interface: the attributes each LV kind offers
// and the evaluation of an item against the data filter's conditions.

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRApp.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRDocFactory.h"
#include "positions/ZRLVInternPosition.h"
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

struct Attr {
  unsigned id;
  int kind;
};

const Attr kOrderList[] = {{16820, T}, {4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {9911, T}, {20064, T}, {20594, T}, {20593, N}, {2830, T}, {2829, T}, {5464, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {10565, T}, {9730, T}, {19973, N}, {21360, T}, {14297, T}, {4730, LT}, {4728, LT}, {4861, LT}, {7299, LT}, {6342, LT}, {4860, LT}, {4784, LT}, {5943, LT}, {5040, LT}, {10546, LT}, {20090, LT}, {22047, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {23056, C}, {23023, T}, {23831, T}, {2827, N}, {2828, N}, {7147, N}, {10196, N}, {4780, N}, {16191, N}, {16192, N}, {21602, N}, {21603, N}, {14274, LN}, {7120, N}, {4855, N}, {23076, N}, {23087, N}, {3642, N}, {21485, N}, {10707, N}, {4454, N}, {3643, N}, {21486, N}, {5167, N}, {10644, N}, {10645, N}, {10646, N}, {4783, N}, {5521, N}, {9365, N}, {4864, LN}, {4862, LN}, {17711, LN}, {4863, LN}, {10177, LN}, {5228, LN}, {4732, LN}, {9383, LN}, {5547, LN}, {3906, LN}, {4857, LN}, {9274, LN}, {9638, T}, {3944, N}, {9639, N}, {9640, N}, {9241, N}, {10575, N}, {2896, N}, {13959, T}, {14142, T}, {17610, LI}, {18005, T}, {4859, LN}, {4729, LN}, {9179, LN}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kSFCompList[] = {{2824, T}, {2825, T}, {4783, N}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {10589, T}, {10247, LT}, {10248, LT}, {9228, T}, {4730, LT}, {4728, LT}, {22047, LT}, {4784, LT}, {9643, C}, {2465, LT}, {3388, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {8765, N}, {11323, N}, {4732, LN}, {9383, LN}, {11322, T}, {10835, N}, {17610, LI}, {17622, LI}, {18005, T}, {2896, N}, {5040, LT}, {5547, LN}, {4859, LN}, {4729, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kSFList[] = {{11322, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {10589, T}, {10247, LT}, {10248, LT}, {9228, T}, {4730, LT}, {4784, LT}, {4728, LT}, {22047, LT}, {5040, LT}, {2465, LT}, {3388, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {8765, N}, {2890, N}, {4780, N}, {9866, N}, {4855, N}, {23076, N}, {23087, N}, {9383, LN}, {10670, N}, {10671, N}, {10669, N}, {4857, LN}, {4732, LN}, {5547, LN}, {7147, N}, {9638, T}, {3944, N}, {4779, N}, {9639, N}, {9640, N}, {10128, N}, {17610, LI}, {17622, LI}, {18005, T}, {4859, LN}, {4729, LN}, {2896, N}, {14297, T}, {11323, N}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kOverheadList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {2855, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {4730, LT}, {4728, LT}, {22047, LT}, {10546, LT}, {20090, LT}, {4784, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {23056, C}, {23023, T}, {2827, N}, {7147, N}, {6901, N}, {9866, N}, {7529, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15994, N}, {15995, T}, {4859, LN}, {4729, LN}, {14297, T}, {5040, LT}, {5547, LN}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kVorwertList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {4730, LT}, {4728, LT}, {4784, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {9643, C}, {2827, N}, {6901, N}, {6902, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15878, N}, {2855, T}, {15994, N}, {15995, T}, {9170, T}, {17661, T}, {22047, LT}, {4729, LN}, {4732, LN}, {9383, LN}, {5040, LT}, {5547, LN}, {4859, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}};
const Attr kGeneralList[] = {{4722, T}, {2824, T}, {2825, T}, {2826, T}, {21619, T}, {21620, T}, {2830, T}, {2829, T}, {20948, T}, {20997, T}, {12117, T}, {2855, T}, {5297, T}, {21621, T}, {21622, T}, {21623, T}, {21624, T}, {9228, T}, {9486, T}, {9730, T}, {21360, T}, {19973, N}, {9643, C}, {23056, C}, {23023, T}, {4730, LT}, {4728, LT}, {22047, LT}, {4784, LT}, {5040, LT}, {10546, LT}, {20090, LT}, {9426, LT}, {9710, LT}, {17607, LT}, {22442, T}, {9487, LT}, {2827, N}, {7529, N}, {7147, N}, {2890, N}, {4779, N}, {4780, N}, {6901, N}, {9866, N}, {4855, N}, {23076, N}, {23087, N}, {20426, N}, {3408, N}, {3407, N}, {3412, N}, {3411, N}, {4857, LN}, {4732, LN}, {9383, LN}, {5547, LN}, {9638, T}, {3944, N}, {9639, N}, {9640, N}, {9700, N}, {9699, N}, {17610, LI}, {17621, LI}, {18005, T}, {2896, N}, {15242, T}, {15994, N}, {15995, T}, {4859, LN}, {4729, LN}, {14297, T}, {23230, T}, {23231, D}, {23799, T}, {23800, N}, {23801, N}, {23896, LN}};

const Attr kCatalogueGroup[] = {{19637, N}, {21294, T}, {19638, N}, {19639, T}};
const Attr kCatalogueOfferGroup[] = {{20455, N}, {20456, N}};
const Attr kMaterialGroup[] = {{19273, I},  {19541, D},  {11302, T}, {11303, T}, {19265, T}, {19266, T},
                               {19267, T},  {19268, T},  {19269, T}, {19270, T}, {19271, T}, {19272, T}};
const Attr kPriceRangeGroup[] = {{18498, N}, {18499, N}, {18500, N}};

constexpr unsigned kCatalogueMenuCommand = 34107;
constexpr unsigned kGldFirstId = 49000;
constexpr unsigned kGldLastId = 49999;

template <size_t Count>
void Register(ZRDataFilter& filter, const Attr (&list)[Count]) {
  for (const Attr& a : list) {
    ZRDataFilter::AttributeDescription d;
    d.id = a.id;
    d.kind = a.kind;
    if (a.id == 21619 || a.id == 21620) d.text1 = LoadResourceString(21618) + ":" + LoadResourceString(a.id);
    filter.AddAttribute(d, 1, ZRString());
  }
}

bool IsKas(const ZRLVItem* item) { return item->IsLVItemKostenAnsatz() || item->IsLVItemKostenAnsatzRoot(); }

void Mark(ZRLVItem* line, bool in) {
  line->SetConditionFilterState(in ? 1 : 0);
  line->SetInKernFilter(in ? 1 : 0);
}

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

}  // namespace

void ZRLVInterface::SetFilterAttributes() {
  if (!m_dataFilter || !m_lv) return;
  ZRDataFilter& filter = *m_dataFilter;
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
    texts.Add(systems[n] ? systems[n]->GetName() : ZRString());
    name.ReplacePlaceholders(texts);
    filter.AddAttribute(kGldFirstId + static_cast<unsigned>(n), N, 0, 0, 0, name);
  }
  filter.SortAllAttributes();
}

bool ZRLVInterface::BuildFilterList() {
  SetFilterAttributes();
  return true;
}

void ZRLVInterface::InitFilter() {
  if (!m_lv || !m_dataFilter || m_lv->IsNachUnternehmerLV()) return;
  SetFilterAttributes();
  m_dataFilter->SetVarChkBoxText(1, LoadResourceString(10441));
  if (!m_lv->IsAuftragsLV()) m_dataFilter->SetVarChkBoxText(2, LoadResourceString(18508));
  if (m_lv->IsAngebotLV() || m_lv->IsAuftragsLV()) m_dataFilter->SetVarChkBoxText(3, LoadResourceString(21350));
}

int ZRLVInterface::EditFilter(void*, void*) { return 0; }

void ZRLVInterface::RemoveFilter() {
  if (m_dataFilter) m_dataFilter->Empty();
  BuildFilterList();
}

ZRString ZRLVInterface::GetFilterName() { return m_dataFilter ? m_dataFilter->GetFilterName() : ZRString(); }
ZRString ZRLVInterface::GetFilterString() { return m_dataFilter ? m_dataFilter->GetFilterText() : ZRString(); }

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

int ZRLVInterface::IsInFilter(ZRLVItem* item, ZRLVItem* second, void* hash) {
  if (!item) return 0;
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (item->IsLVItemPosItem() && service) {
    std::unique_ptr<ZRPtrArray<ZRLVItem*>> all(GetKASFilterArray(service));
    if (all)
      for (ZRLVItem* line : *all) Mark(line, true);
  }
  item->SetKASfilterStatus(1);
  auto* admitted = static_cast<ZRSmallHash<ZRLVItem*, ZRLVItem*>*>(hash);
  if ((!m_dataFilter || m_dataFilter->IsEmpty()) && !admitted) return 1;
  if (!m_lv || !m_lv->IsFiltered()) return 1;
  if (IsKas(item)) return 0;
  item->SetKASfilterStatus(0);

  int result = 0;
  std::unique_ptr<ZRPtrArray<ZRLVItem*>> lines;
  if (m_dataFilter && !m_dataFilter->IsEmpty()) {
    ZRDataFilter& filter = *m_dataFilter;
    bool linesFetched = false;
    auto lineList = [&]() -> ZRPtrArray<ZRLVItem*>* {
      if (!linesFetched) {
        linesFetched = true;
        lines.reset(GetKASFilterArray(service));
      }
      return lines.get();
    };
    ZRLVLeistungsItem* choiceSource = (second && item->IsLVItemPosition()) ? dynamic_cast<ZRLVLeistungsItem*>(second) : nullptr;
    ZRLVLeistungsItem* choice = choiceSource ? choiceSource : service;
    const ZRRowId row(item);
    for (filter.Reset(); !filter.IsDone(); filter.Next()) {
      unsigned id = filter.GetAttributeId();
      if (id == 8765) id = 2827;
      else if (id == 9866 || id == 16192) id = 6902;
      else if (id == 16191) id = 6901;
      if (id == 6901 && item->IsLVItemGroup()) id = 6902;
      const int kind = filter.GetAttributeType();
      if (kind == ZRDataFilter::kNumber) {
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
          GetFieldValue(row, id, n);
          filter.SetValue(Raw(n));
        }
      } else if (kind == ZRDataFilter::kText) {
        if (id == 4722 && second) {
          filter.SetValue(ZRString("VW"));
        } else {
          ZRString text;
          GetFieldValue(row, id, text);
          filter.SetValue(text);
        }
      } else if (kind == ZRDataFilter::kLineNumber) {
        std::vector<double> values;
        if (ZRPtrArray<ZRLVItem*>* list = lineList())
          for (ZRLVItem* item2 : *list) values.push_back(LineNumber(item2, id));
        filter.SetArray(values);
      } else if (kind == ZRDataFilter::kLineText) {
        std::vector<ZRString> texts;
        bool known = true;
        if (ZRPtrArray<ZRLVItem*>* list = lineList())
          for (ZRLVItem* item2 : *list) texts.push_back(LineText(item2, id, known));
        if (known) filter.SetArray(texts);
      } else if (kind == ZRDataFilter::kLineInteger && id == 17610) {
        std::vector<int> values;
        if (ZRPtrArray<ZRLVItem*>* list = lineList())
          for (ZRLVItem* line : *list) {
            auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
            values.push_back(kas && kas->IsAnsatzReferenced() ? 1 : 0);
          }
        filter.SetArray(values);
      }
    }
    if (filter.IsEvaluatable()) {
      std::vector<int> results(lines ? static_cast<size_t>(lines->GetSize()) : 0, 0);
      result = filter.Evaluate(results, 1) ? 1 : 0;
      if (lines) {
        for (int i = 0; i < lines->GetSize(); ++i) Mark((*lines)[i], results[static_cast<size_t>(i)] == 1);
        // A main line is in as soon as one of its sub-lines is.
        for (ZRLVItem* line : *lines)
          for (int k = 0; k < line->GetNumChilds(); ++k) {
            ZRLVItem* sub = line->GetChildItemAt(k);
            if (sub && sub->GetConditionFilterState() == 1) {
              Mark(line, true);
              break;
            }
          }
        if (lines->GetSize() > 0 && result == 1) item->SetKASfilterStatus(1);
      }
    }
  } else {
    result = 1;  // only the admitted positions decide
  }

  if (admitted) {
    if (item->IsLVItemPosition()) {
      if (result == 1 && !admitted->Find(item)) result = 0;
    } else if (item->IsLVItemInternPosition()) {
      auto* intern = dynamic_cast<ZRLVInternPosition*>(item);
      ZRLVItem* position = intern ? intern->GetPosition() : nullptr;
      result = position && admitted->Find(position) ? 1 : 0;
    } else if (item->IsLVItemGroup() || item->IsLVItemTextPosition()) {
      result = 0;
    }
  }
  return result;
}

int ZRLVInterface::FindItemInFilterKern(ZRLVItem* item, ZRLVItem* second, void* hash, int& found) {
  found = 0;
  if (!item) return 0;
  if (IsInFilter(item, second, hash)) {
    item->SetInKernFilter(1);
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

double ZRLVInterface::GldShare(ZRLVItem* item, ZRLVItem* second, int index) {
  ZRGLD* system = GldSystemAt(index);
  if (!system || !item->IsLVItemPosItem() || second) return 0;
  if (item->GetNumChilds() > 0 && !item->IsLVItemPosition()) return 0;
  double assigned = 0;
  if (ZRGLDTree* tree = system->GetTree())
    if (ZRPtrArray<ZRGLDItem*>* parts = tree->GetGroupItemArrayForLVItem(item))
      for (ZRGLDItem* part : *parts)
        if (part && !part->GetAnteil().IsEmpty()) assigned += part->GetAnteil().GetRawValue();
  return 100 - assigned;
}

double ZRLVInterface::LineNumber(ZRLVItem* line, unsigned id) {
  auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
  const double empty = ZRNumber().GetRawValue();
  if (!kas || kas->GetNumChilds() > 0) return empty;
  switch (id) {
    case 3906: return kas->GetATF().GetRawValue();
    case 4729: return kas->GetMenge().GetRawValue();
    case 4732: return kas->GetAnsatz().GetValue().GetRawValue();
    case 4859: return kas->GetWert().GetRawValue();
    case 5547: return kas->GetFaktor().GetRawValue();
    case 9383: return kas->GetAnsatzKAW().GetValue().GetRawValue();
    default: return empty;
  }
}

ZRString ZRLVInterface::LineText(ZRLVItem* line, unsigned id, bool& known) {
  auto* kas = dynamic_cast<ZRLVKostenAnsatzItem*>(line);
  switch (id) {
    case 4728: return kas ? kas->GetKurzBez() : ZRString();
    case 4730: return kas ? kas->GetKAS() : ZRString();
    case 9487: return kas ? kas->GetAnsatz().GetCurrency() : ZRString();
    case 10546: return kas ? kas->GetBemerkung() : ZRString();
    case 22047: return kas ? kas->GetBezeichnung() : ZRString();
    default: known = false; return ZRString();
  }
}
