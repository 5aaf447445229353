/*
 * Runs the result-group evaluation over the item tree of an LV and hands its rows to a report
 * field by field. InitializeForReport builds the evaluation and collects the rows and main cost
 * types. GotoChild then picks the row or field, Reset, Next and IsDone step through the groups or
 * the cost types, and GetValue formats the field in m_fieldId. m_current and m_costType are the
 * shared position, and costs and hours need both. A new run and the destructor both go through
 * Release.
 */
#include "reports/ZRLVErgGrpLvInterface.h"

#include <algorithm>

#include "evaluation/ZRLVExErgL.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRReportHeaderFields.h"

namespace {

constexpr unsigned kErgHeaderFields[] = {4371, 5817, 12548, 5979, 5980, 5981, 5982,
                                         5983, 5335, 7174, 7707, 4506, 5281, 8997};
constexpr unsigned kErgGroupFields[] = {7342, 2830, 7120, 5380, 10724, 3408, 3407,
                                        3412, 3411, 10405, 10404, 21492, 21586};
constexpr unsigned kErgCostTypeFields[] = {2857, 7826, 5011, 5373, 6902};

// The group fields and the nested list of main cost types under an element.
void AddErgGroupFields(ZRRefObjectDescriptionItem* parent, unsigned parentId) {
  using Item = ZRRefObjectDescriptionItem;
  for (unsigned id : kErgGroupFields) parent->AddChild(new Item(id, parentId, Item::eValue));
  auto* costTypes = new Item(ZRLVErgGrpLvInterface::kCostTypeList, parentId, Item::eList);
  for (unsigned id : kErgCostTypeFields)
    costTypes->AddChild(new Item(id, ZRLVErgGrpLvInterface::kCostTypeList, Item::eValue));
  parent->AddChild(costTypes);
}

ZRString ErgText(unsigned id) {
  ZRString text;
  text.LoadOrDefault(id, "");
  return text;
}

}  // namespace

ZRLVErgGrpLvRefObjDescr::ZRLVErgGrpLvRefObjDescr() {
  using Item = ZRRefObjectDescriptionItem;
  auto* root = new Item(ZRLVErgGrpLvInterface::kInterfaceId, 0, Item::eRoot);
  for (unsigned id : kErgHeaderFields) root->AddChild(new Item(id, 0, Item::eValue));
  for (unsigned object : {4801u, 8224u, 8225u, 8226u, 8227u}) {
    auto* item = new Item(object, 0, Item::eValue);
    AddErgGroupFields(item, object);
    root->AddChild(item);
  }
  // Only the list puts 2826 and 7281 ahead of the shared group fields; the five single objects do
  // without them.
  auto* list = new Item(ZRLVErgGrpLvInterface::kGroupList, 0, Item::eList);
  list->AddChild(new Item(2826, ZRLVErgGrpLvInterface::kGroupList, Item::eValue));
  list->AddChild(new Item(7281, ZRLVErgGrpLvInterface::kGroupList, Item::eValue));
  AddErgGroupFields(list, ZRLVErgGrpLvInterface::kGroupList);
  root->AddChild(list);
  SetObjectDescriptionTree(root);
  SetRefObjectId(7346);
}

ZRLVErgGrpLvInterface::ZRLVErgGrpLvInterface(ZRLV* lv) : ZRLVReportSource(lv) {}

ZRLVErgGrpLvInterface::~ZRLVErgGrpLvInterface() {
  Release();
}

ZRRefObjectDescription* ZRLVErgGrpLvInterface::NewRefObjectDescription() const { return new ZRLVErgGrpLvRefObjDescr; }

// The rows are deleted here, but not the array that held them: it comes from m_extraction, so it
// is emptied while that still exists and then only forgotten. The five single rows must not stand
// in the array as well, or they would be deleted twice. The cost types come from the LV's cost
// structure and are only dropped from the list. With the pointers null afterwards, a second call
// finds nothing to delete.
void ZRLVErgGrpLvInterface::Release() {
  for (ZRErgebnisGruppenLvItem** row : {&m_gesamtLV, &m_bedarfOhneGP, &m_bedarfMitGP, &m_stundenLohn, &m_zuschlagFrei}) {
    delete *row;
    *row = nullptr;
  }
  m_costTypes.clear();
  if (m_rows) {
    for (ZRModelObject* row : *m_rows) delete row;
    m_rows->RemoveAll();
  }
  delete m_extraction;
  m_extraction = nullptr;
  m_rows = nullptr;
  m_current = nullptr;
  m_costType = nullptr;
}

unsigned ZRLVErgGrpLvInterface::GroupCount() const { return m_rows ? static_cast<unsigned>(m_rows->GetSize()) : 0; }

void ZRLVErgGrpLvInterface::InitializeForReport() {
  Release();
  m_groupIndex = 0;
  m_costTypeIndex = 0;
  ZRLVItemTree* tree = m_lv ? m_lv->GetLVItemTree() : nullptr;
  m_extraction = new ZRLVExErgL(tree ? tree->GetRootItem() : nullptr);
  m_extraction->CreateAuswertungsItemArray();
  m_rows = m_extraction->GetAuswertungsItemArray();
  m_gesamtLV = m_extraction->GetGesamtLV();
  m_bedarfOhneGP = m_extraction->GetBedarfOhneGP();
  m_bedarfMitGP = m_extraction->GetBedarfMitGP();
  m_stundenLohn = m_extraction->GetStundenLohnArbeit();
  m_zuschlagFrei = m_extraction->GetZuschlagFrei();
  // The first group is current from the start, so group fields have a row even before GotoChild or
  // Reset picks one.
  if (GroupCount() > 0) m_current = static_cast<ZRErgebnisGruppenLvItem*>(m_rows->GetAt(0));
  auto* structure = m_lv ? dynamic_cast<ZRKostenstruktur*>(m_lv->GetKostenstruktur()) : nullptr;
  // The first null from the structure ends the main cost types; no count is asked.
  if (structure)
    for (int i = 0; ZRKostenart* k = structure->GetHauptkostenartenAt(i); ++i) m_costTypes.push_back(k);
}

// Ids other than the five objects leave m_current alone, so nested elements refer to the row
// entered before: 8225, then 4727, then 6902 gives costs of m_bedarfMitGP. A plain field also
// overwrites m_objectId, so GotoParent has to restore the list id before Next or IsDone can step
// on.
int ZRLVErgGrpLvInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>*) {
  m_fieldId = elementId;
  m_objectId = elementId;
  switch (elementId) {
    case 4801: m_current = m_gesamtLV; break;
    case 8224: m_current = m_bedarfOhneGP; break;
    case 8225: m_current = m_bedarfMitGP; break;
    case 8226: m_current = m_stundenLohn; break;
    case 8227: m_current = m_zuschlagFrei; break;
    default: break;
  }
  return 1;
}

// The range takes in the group list 8228 as well as the objects 8224 to 8227. The current row is
// left as it is, so returning from the cost types stays on the same group.
void ZRLVErgGrpLvInterface::GotoParent(unsigned elementId) {
  if (elementId == kCostTypeList || elementId == 4801 || (elementId >= 8224 && elementId <= 8228))
    m_objectId = elementId;
}

void ZRLVErgGrpLvInterface::Reset() {
  if (m_objectId == kGroupList) {
    m_groupIndex = 0;
    if (m_groupIndex < GroupCount()) m_current = static_cast<ZRErgebnisGruppenLvItem*>(m_rows->GetAt(0));
  } else if (m_objectId == kCostTypeList) {
    m_costTypeIndex = 0;
    if (!m_costTypes.empty()) m_costType = m_costTypes[0];
  }
}

// The index stops at the count, while m_current stays on the last group. With three groups it runs
// 0, 1, 2, 3, and at 3 IsDone reports the end. The cost types work the same way.
void ZRLVErgGrpLvInterface::Next() {
  if (m_objectId == kGroupList) {
    if (m_groupIndex < GroupCount()) ++m_groupIndex;
    if (m_groupIndex < GroupCount())
      m_current = static_cast<ZRErgebnisGruppenLvItem*>(m_rows->GetAt(static_cast<int>(m_groupIndex)));
  } else if (m_objectId == kCostTypeList) {
    if (m_costTypeIndex < m_costTypes.size()) ++m_costTypeIndex;
    if (m_costTypeIndex < m_costTypes.size()) m_costType = m_costTypes[m_costTypeIndex];
  }
}

int ZRLVErgGrpLvInterface::IsDone() {
  if (m_objectId == kGroupList) return m_groupIndex >= GroupCount() ? 1 : 0;
  if (m_objectId == kCostTypeList) return m_costTypeIndex >= m_costTypes.size() ? 1 : 0;
  // Single objects and plain fields have nothing to step through and count as done at once.
  return 1;
}

ZRString ZRLVErgGrpLvInterface::GetValue(ZRString&, const ZRString& picture) {
  ZRString text;
  // Fields of the header and of the cost type itself are answered first, as they need no current
  // row.
  switch (m_fieldId) {
    case 5281: {
      ZRLVInterface* fields = m_lv ? m_lv->GetLVInterface() : nullptr;
      return fields ? fields->GetFilterString() : ZRString();
    }
    case 8997: return theCurrencyConversionManager.GetBOKeyKAW();
    case 7437:  // answered although the description does not list it
    case 4371: case 5817: case 12548: case 5979: case 5980: case 5981: case 5982: case 5983:
    case 5335: case 7174: case 7707: case 4506:
      GetHeaderField(m_fieldId, picture, text);
      return text;
    case 2857: return m_costType ? m_costType->GetKurzBez() : ZRString();
    case 7826: return m_costType ? ErgText(m_costType->IsGeldkostenart() ? 7828 : 7829) : ZRString();
    default: break;
  }
  ZRErgebnisGruppenLvItem* row = m_current;
  if (!row) return ZRString();
  const MengenTyp qt = m_lv ? m_lv->GetMengenTyp() : 0;
  auto number = [&](const ZRNumber& v) { return v.GetTextWithFormat(picture); };
  switch (m_fieldId) {
    case 2826: return row->GetOrdnungszahl();
    case 7281: return row->GetItem() ? number(ZRNumber(row->GetItem()->GetLevel())) : ZRString();
    case 7342: return row->GetPositionsart1();
    // The prefix goes only before a text that is there, so an empty short text stays empty.
    case 2830: {
      const ZRString shortText = row->GetKurztext();
      return shortText.IsEmpty() ? shortText : ZRString("{\\KT}" + shortText);
    }
    case 7120: return number(row->GetGesamt());
    case 5380: return number(row->GetPreis());
    case 10724: return row->GetPreisVTW().FormatPicture(picture);
    case 3408: return number(row->GetDiffGesamtPreisVariantPosLV());
    case 3407: return number(row->GetGesamtPreisVariantPosVV());
    case 3412: return number(row->GetGesamtPreisVV());
    case 3411: return number(row->GetDiffGesamtPreisVariantPosVV());
    case 10405: return number(row->GetDiffGesamtPreisVariantPosLVProzent());
    case 10404: return number(row->GetDiffGesamtPreisVariantPosVVProzent());
    // A row without an item gives "0", the same as one that needs no brackets.
    case 21492: return ZRString(row->GetItem() && row->GetItem()->MustBracketGKT(qt, 1) ? "1" : "0");
    case 21586: return ZRString(row->GetItem() && row->GetItem()->MustBracketGP(qt, 1) ? "1" : "0");
    // Costs and hours belong to the pair of current row and current cost type; without a cost type
    // they are empty.
    case 6902: return m_costType ? number(row->GetKosten(m_costType)) : ZRString();
    case 5011: return m_costType ? number(row->GetStunden(m_costType)) : ZRString();
    default: return ZRString();
  }
}
