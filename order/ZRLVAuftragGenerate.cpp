// The generation of an order LV from offer LVs (and overhead-cost LVs): the
// new, empty order LV takes options, text format, a copy of the sources'
// schedules and calendars, cost and OZ structure and basic data, then the
// trees of all sources one after the other (copied as an order LV needs
// them), adjusted by the kind of their source, overhead positions of a final
// sheet, a cost-type replacement, a remark naming the sources and the merged
// breakdown structures; it is saved in its project and recalculated.

#include <algorithm>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRLVGLDMerge.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStructure.h"
#include "platform/ZRYesNoAllDlg.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRTreeIterator.h"
#include "support/ZRWaitCursor.h"

// ---- the parameter record -----------------------------------------------------------------------

ZRGenerateAufLv::ZRGenerateAufLv(const ZRGenerateAufLv& other)
    : m_quellLVs(other.m_quellLVs),
      m_faktor(other.m_faktor),
      m_kostenstrukturUebernehmen(other.m_kostenstrukturUebernehmen),
      m_reserve(other.m_reserve),
      m_faktorenBeibehalten(other.m_faktorenBeibehalten),
      m_aktionsText(other.m_aktionsText),
      m_variantenUebernehmen(other.m_variantenUebernehmen),
      m_gld(other.m_gld),
      m_glds(other.m_glds),
      m_kostenStundenartenMap(other.m_kostenStundenartenMap),
      m_kostenWerteModus(other.m_kostenWerteModus),
      m_meldeCode(other.m_meldeCode),
      m_terminplanName(other.m_terminplanName),
      m_kalenderSuffix(other.m_kalenderSuffix),
      m_itemMap(other.m_itemMap) {
  CopyOwned(other);
}

ZRGenerateAufLv& ZRGenerateAufLv::operator=(const ZRGenerateAufLv& other) {
  if (this == &other) return *this;
  m_quellLVs = other.m_quellLVs;
  m_faktor = other.m_faktor;
  m_kostenstrukturUebernehmen = other.m_kostenstrukturUebernehmen;
  m_reserve = other.m_reserve;
  m_faktorenBeibehalten = other.m_faktorenBeibehalten;
  m_aktionsText = other.m_aktionsText;
  m_variantenUebernehmen = other.m_variantenUebernehmen;
  m_gld = other.m_gld;
  m_glds = other.m_glds;
  m_kostenStundenartenMap = other.m_kostenStundenartenMap;
  m_kostenWerteModus = other.m_kostenWerteModus;
  m_meldeCode = other.m_meldeCode;
  m_terminplanName = other.m_terminplanName;
  m_kalenderSuffix = other.m_kalenderSuffix;
  m_itemMap = other.m_itemMap;
  FreeOwned();
  CopyOwned(other);
  return *this;
}

ZRGenerateAufLv::~ZRGenerateAufLv() { FreeOwned(); }

void ZRGenerateAufLv::CopyOwned(const ZRGenerateAufLv& other) {
  m_endblattGmkPositionen = nullptr;
  m_kostenJeKostenart = nullptr;
  if (other.m_endblattGmkPositionen) {
    m_endblattGmkPositionen = new ZRPtrArray<ZREndblattGmkPos*>;
    for (int i = 0; i < other.m_endblattGmkPositionen->GetSize(); ++i) {
      ZREndblattGmkPos* record = other.m_endblattGmkPositionen->GetAt(i);
      m_endblattGmkPositionen->Add(record ? new ZREndblattGmkPos(*record) : nullptr);
    }
  }
  if (other.m_kostenJeKostenart) m_kostenJeKostenart = new KostenMap(*other.m_kostenJeKostenart);
}

void ZRGenerateAufLv::FreeOwned() {
  if (m_endblattGmkPositionen) {
    for (int i = 0; i < m_endblattGmkPositionen->GetSize(); ++i) delete m_endblattGmkPositionen->GetAt(i);
    delete m_endblattGmkPositionen;
    m_endblattGmkPositionen = nullptr;
  }
  delete m_kostenJeKostenart;
  m_kostenJeKostenart = nullptr;
}

// ---- basic data ---------------------------------------------------------------------------------

void ZRLVAuftrag::CopyGrunddaten(ZRLVGrunddaten* source) {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  if (!source || !gd || gd == source) return;
  gd->SetBearbeiter(source->GetBearbeiter());
  gd->SetAnlageDatum(source->GetAnlageDatum());
  gd->SetAenderung(ZRDate(ZRDate::SPECIAL_TODAY));
  gd->SetFaktor(source->GetFaktor());
  gd->SetProzGeschk(source->GetProzGeschk());
  gd->SetAuftraggeber(source->GetAuftraggeber());
  gd->SetAuftragnehmer(source->GetAuftragnehmer());
  gd->SetImportDatum(source->GetImportDatum());
  gd->SetImportBezeichnung(source->GetImportBezeichnung());
  gd->SetWaehrungsPtr(source->GetWaehrungsPtr());
  gd->SetBemerkung(source->GetBemerkung());
}

// ---- the generation -----------------------------------------------------------------------------

namespace {

constexpr unsigned kActionAuftragsLvGenerated = 2001;

// The items of a subtree in pre-order (the start included).
std::vector<ZRLVItem*> AufGenPreOrder(ZRLVItem* start) {
  std::vector<ZRLVItem*> out;
  for (ZRTreePreOrderIterator it(start); !it.IsDone(); it.Next())
    if (ZRLVItem* item = ZRLVItem::FromNode(it.Current())) out.push_back(item);
  return out;
}

// Moves `child` (detached) below `parent` as its last child.
void AufGenAppend(ZRLVItem* parent, ZRLVItem* child) {
  parent->ZRNode::AddChild(child);
  child->SetParentRef(parent);
}

}  // namespace

int ZRLVAuftrag::GenerateAuftragsLvFromAngebot(ZRGenerateAufLv* param, int textFormat, CWnd* parent) {
  if (!param) return 0;
  std::vector<ZRLV*> sources;
  if (param->m_quellLVs)
    for (int i = 0; i < param->m_quellLVs->GetSize(); ++i)
      if (ZRLV* lv = param->m_quellLVs->GetAt(i)) sources.push_back(lv);
  // The reference LV gives cost structure and basic data: the last offer LV.
  ZRLV* reference = nullptr;
  for (ZRLV* lv : sources)
    if (lv->IsAngebotLV()) reference = lv;
  // Refused before anything changes: no offer to start from, nowhere to save, no right to change.
  ZRDatabase* db = theDatabaseManager.SafeGetDatabase(GetDbIdx());
  if (!reference || !db || !IsModifyAllowed(1)) return 0;

  if (param->m_kostenWerteModus == -1) param->m_kostenWerteModus = 1;
  SetAllOptionsToDefault();
  if (textFormat != GetTextFormat()) {
    const int answer = ZRYesNoAllDlg(22132, 18705, 0x33, 1, 22132, parent).DoModal();
    if (answer == korvel::host::IDCANCEL) return 0;
    if (answer == korvel::host::IDYES) SetTextFormat(textFormat);
  }

  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
  if (!root) return 0;
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  ZRProjekt* project = GetProject();

  // Schedules of the sources, each once.
  ZRWaitCursor wait;
  const int firstDbIdx = sources.empty() ? 0 : sources.front()->GetDbIdx();
  std::vector<ZRTimeSchedule*> schedules;
  if (!param->m_terminplanName.IsEmpty()) {
    for (ZRLV* lv : sources) {
      auto* schedule = dynamic_cast<ZRTimeSchedule*>(lv->GetLVGrunddaten()->GetTimeSchedulePtr());
      if (schedule && std::find(schedules.begin(), schedules.end(), schedule) == schedules.end())
        schedules.push_back(schedule);
    }
  }

  // Their copy, with every calendar they refer to (each once), into this project.
  ZRTimeSchedule* scheduleCopy = nullptr;
  if (!schedules.empty()) {
    std::vector<ZRBO*> objects;
    auto list = [&objects](ZRBO* bo) {
      if (bo && std::find(objects.begin(), objects.end(), bo) == objects.end()) objects.push_back(bo);
    };
    for (ZRTimeSchedule* schedule : schedules) {
      list(schedule);
      for (ZRBO* calendar : schedule->GetReferences(ZRCalendar::GetThisClass())) list(calendar);
      list(schedule->GetCalPtr());
    }
    ZRCopyPool pool;
    ZRPrjContext context;
    for (ZRBO* bo : objects) context.GenBoContext(bo->GetDbIdx(), project);
    std::vector<ZRBO*> copies = CopyObject(objects, pool, context);
    // Every copy is released on every path; the project keeps those it took.
    korvel::ScopeExit release([&copies] {
      for (ZRBO* copy : copies)
        if (copy) copy->Delete();
    });
    scheduleCopy = dynamic_cast<ZRTimeSchedule*>(copies.front());
    if (scheduleCopy) {
      scheduleCopy->SetName(param->m_terminplanName);
      AddReference(scheduleCopy);
    }
    for (ZRBO* copy : copies) {
      if (!copy) continue;
      if (dynamic_cast<ZRCalendar*>(copy) && !param->m_kalenderSuffix.IsEmpty())
        copy->SetName(ZRString(copy->GetName() + " " + param->m_kalenderSuffix));
      if (project) project->AddBO(copy);
    }
    for (ZRBO* copy : copies)
      if (copy) db->Save(copy, 1);
  }
  ZRWaitCursor wait2;

  if (param->m_kostenstrukturUebernehmen)
    if (ZRBO* structure = reference->GetKostenstruktur()) gd->SetKostenstruktur(structure);

  // One OZ structure for the OZ of all sources.
  std::vector<const ZRStructure*> structures;
  for (ZRLV* lv : sources)
    if (ZRStructure* s = lv->GetOZStruktPtr()) structures.push_back(s);
  auto* structure = new ZRStructure(structures, 0);
  structure->IncrRefCounter();
  gd->SetOZStrukt(structure);
  structure->Delete();

  CopyGrunddaten(reference->GetLVGrunddaten());
  gd->SetFaktor(param->m_faktor);
  gd->SetAnlageDatum(ZRDate(ZRDate::SPECIAL_TODAY));
  gd->SetAenderung(ZRDate(ZRDate::SPECIAL_TODAY));

  // Whether any source has a group on its top level.
  bool topGroups = false;
  for (ZRLV* lv : sources) {
    ZRLVItemTree* t = lv->GetLVItemTree();
    ZRNode* r = t ? t->GetRoot() : nullptr;
    for (int i = 0; r && i < r->GetNumChilds() && !topGroups; ++i) {
      ZRLVItem* child = ZRLVItem::FromNode(r->GetChildAt(i));
      topGroups = child && child->IsLVItemGroup();
    }
  }

  const ZRString meldeCode = param->m_meldeCode;
  for (ZRLV* lv : sources) {
    ZRLVItemTree* sourceTree = lv->GetLVItemTree();
    ZRLVItem* sourceRoot = sourceTree ? ZRLVItem::FromNode(sourceTree->GetRoot()) : nullptr;
    if (!sourceRoot) continue;
    // The source's own items are copied: under an active GLD a position
    // would show none of its internal positions (they stand under the GLD's
    // holder leaves). The GLD is switched on again on every path.
    ZRGLD* activeGld = lv->GetActiveGLD();
    if (activeGld) lv->RemoveActiveGLD();
    korvel::ScopeExit gldBack([lv, activeGld] {
      if (activeGld) lv->ResetActiveGLD(activeGld);
    });
    auto* sourceSchedule = dynamic_cast<ZRTimeSchedule*>(lv->GetLVGrunddaten()->GetTimeSchedulePtr());
    const int scheduleSwitch =
        !param->m_terminplanName.IsEmpty() && sourceSchedule && sourceSchedule->GetCalPtr() ? 1 : 0;
    ZRLVItem* top = nullptr;
    CopyItemTree(sourceRoot, top, &param->m_itemMap, 1, nullptr, param->m_variantenUebernehmen, 0, scheduleSwitch);
    if (!top) continue;
    // The copy of the source root goes at the end of this step: no pair may name it.
    param->m_itemMap.RemoveIf([top](ZRLVItem* v) { return v == top; });
    korvel::ScopeExit dropTop([&top] {
      if (top) top->Delete();
    });

    const std::vector<ZRLVItem*> items = AufGenPreOrder(top);
    std::vector<ZRLVTextPosition*> ausfBeschr;
    for (ZRLVItem* item : items)
      if (auto* text = dynamic_cast<ZRLVTextPosition*>(item); text && text->IsAusfBeschrText()) ausfBeschr.push_back(text);

    const bool overhead = lv->IsGemeinkostenLV() != 0;
    const bool offer = lv->IsAngebotLV() != 0;
    for (ZRLVItem* item : items) {
      auto* pos = dynamic_cast<ZRLVPosition*>(item);
      // Repeat positions point at the copy of the position they repeat.
      if (pos && pos->IsWdhPos()) {
        ZRLVLeistungsItem* ref = pos->GetBezugPos();
        ZRLVItem* parentItem = pos->GetParentItem();
        if (ref && parentItem) {
          for (int i = 0; i < parentItem->GetNumChilds(); ++i) {
            auto* sibling = dynamic_cast<ZRLVLeistungsItem*>(parentItem->GetChildItemAt(i));
            if (sibling && sibling->GetOrdnungsZahl() == ref->GetOrdnungsZahl()) {
              pos->SetBezugPos(sibling);
              break;
            }
          }
        }
      } else if (pos && pos->IsWdhAusfBeschrPos()) {
        if (ZRLVLeistungsItem* ref = pos->GetBezugPos()) {
          for (ZRLVTextPosition* text : ausfBeschr) {
            if (text->GetAusfNr() == ref->GetAusfNr()) {
              pos->SetBezugPos(text);
              break;
            }
          }
        }
      }
      auto* svc = dynamic_cast<ZRLVLeistungsItem*>(item);
      if (!svc) continue;
      if (overhead) {
        if (pos) {
          pos->SetEinheitsPreisFixed(ZRCurrencyNumber(), ZRString());
          ApplyReportingCode(*pos, meldeCode, '1');
        }
        if (svc->IsLVItemPosItem()) svc->SetGKTMenge(ZRNumber(svc->GetLVMenge()));
        if (!svc->IsLVItemTextPosition()) svc->SetFlag(2, 'G');
      }
      if (offer && svc->IsLVItemPosItem()) {
        if (pos) {
          ApplyReportingCode(*pos, meldeCode, '1');
          if (!param->m_faktorenBeibehalten) {
            // The factor goes into the fixed unit price (an empty factor reads as 1).
            const ZRNumber factor(pos->GetFaktor());
            ZRCurrencyNumber price(pos->GetEinheitsPreisFixed());
            if (!price.IsEmpty() && !factor.IsEmpty()) {
              price *= factor;
              pos->SetEinheitsPreisFixed(theCurrencyConversionManager.RoundEPPreis(price), ZRString());
            }
            pos->SetFaktor(ZRNumber(1));
          }
        }
        if (ZRLVKostenAnsatzItem* kasRoot = svc->GetRealKostenAnsatzTree()) {
          const bool cumulative = lv->GetBerechnungNFOption() != 0;
          for (ZRTreePreOrderIterator it(kasRoot); !it.IsDone(); it.Next()) {
            if (it.Current() == kasRoot) continue;
            auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(it.Current()));
            if (!line) continue;
            ZRKostenart* kostenart = line->GetKostenArt();
            line->SetVergabeFaktor(cumulative ? lv->GetVergabeFaktorKumulativ(kostenart)
                                              : lv->GetVergabeFaktor(kostenart));
          }
        }
      }
    }

    // The top-level copies go to the root, or into a new group when groups
    // and positions would otherwise stand side by side there.
    if (top->GetNumChilds() > 0) {
      ZRLVGroup* group = nullptr;
      if (topGroups) {
        for (int i = 0; i < top->GetNumChilds() && !group; ++i) {
          ZRLVItem* child = top->GetChildItemAt(i);
          if (child && child->IsLVItemPosItem()) group = CreateGroup();
        }
      }
      std::vector<ZRLVItem*> children;
      for (int i = 0; i < top->GetNumChilds(); ++i)
        if (ZRLVItem* child = top->GetChildItemAt(i)) children.push_back(child);
      top->ZRNode::RemoveAllChildren(0);
      for (ZRLVItem* child : children) AufGenAppend(group ? static_cast<ZRLVItem*>(group) : root, child);
      if (group) AufGenAppend(root, group);
      ZRLVItemTree::NoteLinksChanged();
    }
  }

  if (scheduleCopy) {
    VorgaengeAustauschen(scheduleCopy);
    if (ZRTimeScheduleItem* scheduleRoot = scheduleCopy->GetRootItem()) scheduleRoot->ActualizeParentData();
  }
  if (param->m_endblattGmkPositionen)
    AddGMKPositions(root, param->m_endblattGmkPositionen, param->m_kostenJeKostenart);
  SetLVCacheForLeistItems(this);
  if (param->m_kostenStundenartenMap && !param->m_kostenstrukturUebernehmen)
    KostenStundenartenErsetzen(root, param->m_kostenStundenartenMap, 0, param->m_kostenWerteModus, 1);

  ZRString remark;
  for (ZRLV* lv : sources) {
    remark += lv->GetName();
    remark += "\r\n";
  }
  gd->SetBemerkung(remark);

  // Breakdown structures merged over the sources.
  std::vector<ZRGLD*> glds;
  if (param->m_gld) {
    glds.push_back(param->m_gld);
  } else if (param->m_glds) {
    for (int i = 0; i < param->m_glds->GetSize(); ++i)
      if (ZRGLD* gld = param->m_glds->GetAt(i)) glds.push_back(gld);
  }
  if (!sources.empty()) {
    ZRPtrArray<ZRLV*> sourceList;
    for (ZRLV* lv : sources) sourceList.Add(lv);
    for (ZRGLD* gld : glds) {
      ZRLVGLDMerge merge(gld, this, sourceList);
      if (gld->GetDbIdx() == 0) gld->SetDbIdx(firstDbIdx);
      AddReference(gld);
      ZRPtrArray<ZRGLD*> copies;
      GetGLDSYSArray(copies);
      ZRGLD* copy = nullptr;
      for (int i = 0; i < copies.GetSize() && !copy; ++i)
        if (copies.GetAt(i) && copies.GetAt(i)->GetSourceBO() == gld) copy = copies.GetAt(i);
      if (!copy || !merge.Merge() || !merge.GetRoot()) continue;
      ZRGLDTree* gldTree = copy->GetTree();
      // A fresh copy has no tree yet: the merged one gets a root to hang in.
      ZRGLDItem* gldRoot = copy->GetRoot();
      if (!gldRoot && gldTree) gldRoot = dynamic_cast<ZRGLDItem*>(gldTree->CreateRootItem());
      if (!gldTree || !gldRoot) continue;
      while (gldRoot->GetNumChilds() > 0)
        gldTree->DeleteItem(ZRGLDItem::FromNode(gldRoot->ZRNode::GetChildAt(0)), nullptr);
      gldTree->UpdateKeyDictionary();
      // The merged root's subtrees are copied (a root is no node to copy),
      // their positions mapped onto this LV's copies of them.
      ZRGLDItem* mergedRoot = merge.GetRoot();
      for (int i = 0; i < mergedRoot->GetNumChilds(); ++i) {
        ZRGLDItem* merged = nullptr;
        ZRGLD::CopyGLDTree(ZRGLDItem::FromNode(mergedRoot->ZRNode::GetChildAt(i)), merged, &param->m_itemMap);
        if (!merged) continue;
        // Held while it is hung in: a copy the tree refuses goes here.
        merged->IncrRefCounter();
        copy->AddChild(gldRoot, merged);
        merged->Delete();
      }
      gldTree->RefreshRSLVItemGldPosItemArray();
      gldTree->InitializeRSLVItemGldPosItemArray(gldRoot);
    }
  }

  db->Save(this, 1);
  if (project) project->AddBO(this);
  MustRecalc(this, 0, nullptr);
  if (ZRLVItemTree* t = GetLVItemTree()) t->CountItems();

  if (!param->m_aktionsText.IsEmpty()) {
    ZRGenerateAufLvActionData data{&param->m_itemMap, param->m_quellLVs, param->m_aktionsText};
    theActionPool.ExecuteActionsFor(this, kActionAuftragsLvGenerated, kActionAuftragsLvGenerated, &data);
    theActionPool.ExecuteActionsFor(this, kActionAuftragsLvGenerated, 0, &data);
  }
  return 1;
}
