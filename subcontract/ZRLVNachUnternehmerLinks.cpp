// The subcontractor LV's phases and its links to source LVs and the cost
// structure: which business objects it may reference in which phase, the
// numbered reference list, the records of the link dialog, and the drop checks.

#include <algorithm>
#include <initializer_list>
#include <set>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "items/ZRLVItemTree.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNuLeistungsItem.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRTreeIterator.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjectClipboard.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRException.h"

namespace {

// The source kinds of the inquiry phase, in the order of the reference list.
constexpr const char* kNuInquiryKinds[] = {"ZRLVAngebot", "ZRLVVorwert", "ZRLVGemeinkosten", "ZRSFLV", "ZRSFLVComp"};
// Their text ids in the link dialog.
constexpr int kNuInquiryTextIds[] = {4683, 4686, 4685, 8531, 8528};
constexpr const char* kNuOrderKind = "ZRLVAuftrag";
constexpr int kNuOrderTextId = 4684;

// Whether the object is of the class (by its registered class chain, so an
// SF LV is no offer LV here).
bool NuIsKind(const ZRBO* bo, const char* className) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className);
  return bo && rc && bo->IsKindOf(rc);
}

// The classes of the numbered reference list of the phase.
std::vector<const ZRRuntimeClass*> NuRefClasses(bool orderPhase) {
  // The cost structure comes first, then the kinds of the phase. GetRefLV and GetAnzRefLVs both go
  // by this list, so its order fixes the index of a reference.
  std::vector<const ZRRuntimeClass*> classes{ZRKostenstruktur::GetThisClass()};
  if (orderPhase) {
    if (const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(kNuOrderKind)) classes.push_back(rc);
  } else {
    for (const char* name : kNuInquiryKinds)
      if (const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(name)) classes.push_back(rc);
  }
  return classes;
}

int NuLvReferenceCount(ZRLV* lv) { return lv->GetNumReferences(ZRLV::GetThisClass()); }

unsigned NuCheckAufLvThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(owner);
  return lv ? lv->CheckAufLvRefs(dynamic_cast<ZRLVAuftrag*>(chosen), list) : 0;
}

unsigned NuCheckRemoveThunk(ZRBO* owner, ZRBO* object, const ZRBOZuordnungArray& list, RemoveRefState& state) {
  auto* lv = dynamic_cast<ZRLV*>(owner);
  return lv ? lv->CheckRemoveAssoc(object, list, state) : 0;
}

// Whether the LV reaches a previous-value LV or a recipe directory over its
// references; each LV is asked once, so stored cycles end.
bool NuHasDeepReference(ZRLV* lv, std::set<const ZRBO*>& visited) {
  if (!lv || !visited.insert(lv).second) return false;
  for (ZRBO* ref : lv->GetReferences(nullptr)) {
    // A subcontractor LV does not count by itself but passes the question on to the LVs it
    // references. A chain of subcontractor LV, offer LV and previous-value LV gives true; a
    // previous-value LV referenced directly counts only if it references another one.
    if (lv->IsNachUnternehmerLV() &&
        (NuIsKind(ref, "ZRLVGemeinkosten") || NuIsKind(ref, "ZRLVAngebot") || NuIsKind(ref, kNuOrderKind) ||
         NuIsKind(ref, "ZRLVVorwert")) &&
        NuHasDeepReference(dynamic_cast<ZRLV*>(ref), visited))
      return true;
    if (NuIsKind(lv, kNuOrderKind) && ref->IsKindOf(ZRRezeptverzeichnis::GetThisClass())) return true;
    if (NuIsKind(ref, "ZRLVVorwert") &&
        (NuIsKind(lv, "ZRLVAngebot") || NuIsKind(lv, "ZRLVGemeinkosten") || NuIsKind(lv, "ZRLVVorwert")))
      return true;
  }
  return false;
}

// Whether the LV or an LV it references (at any depth) references a cost structure.
bool NuReachesKostenstruktur(ZRLV* lv, std::set<const ZRBO*>& visited) {
  if (!lv || !visited.insert(lv).second) return false;
  const std::vector<ZRBO*> refs = lv->GetReferences(nullptr);
  // Direct references are checked before the search goes deeper.
  for (ZRBO* ref : refs)
    if (ref->IsKindOf(ZRKostenstruktur::GetThisClass())) return true;
  for (ZRBO* ref : refs)
    if (NuReachesKostenstruktur(dynamic_cast<ZRLV*>(ref), visited)) return true;
  return false;
}

}  // namespace

// ---- phases -----------------------------------------------------------------------------------

unsigned ZRLVNachUnternehmer::CheckPhasePossible(int orderPhase) {
  // Answers 0 if the switch is possible or none is needed, otherwise the id of the message that
  // tells why not. Three things hold the LV in its phase: a directory of the project that
  // references it, source LVs that belong to the present phase, and an award unit that is wholly
  // or partly awarded.
  const bool wanted = orderPhase != 0;
  if (wanted == (IsAuftragsPhase() != 0)) return 0;
  if (ZRProjekt* project = GetProject())
    if (const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLAVerz"))
      for (ZRBO* directory : project->GetBOArr(rc))
        for (ZRBO* ref : directory->GetReferences(ZRLVNachUnternehmer::GetThisClass()))
          if (ref == this) return 18809;
  if (wanted) {
    for (const char* name : {"ZRLVAngebot", "ZRLVVorwert", "ZRLVGemeinkosten", "ZRSFLV"})
      if (GetNumReferences(theClassManager.GetRuntimeClass(name)) > 0) return 14971;
  } else if (GetNumReferences(theClassManager.GetRuntimeClass(kNuOrderKind)) > 0) {
    return 14972;
  }
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  for (int i = 0; i < units.GetSize(); ++i)
    if (units[i] && (units[i]->IsVergabeDone(nullptr) || units[i]->IsTeilVergabe(nullptr))) return 15150;
  return 0;
}

// Returns 1 also when the LV is already in the wanted phase, which needs no right to modify. 0
// means that the switch was refused and nothing changed.
int ZRLVNachUnternehmer::SetAuftragsPhase(int orderPhase) {
  if (CheckPhasePossible(orderPhase) != 0) return 0;
  const int flags = GetNuFlags();
  // The phase is the lowest bit and the other bits stay: flags of 6 become 7 for the order phase
  // and 6 again on the way back.
  const int next = orderPhase ? (flags | 1) : (flags & ~1);
  if (next == flags) return 1;
  // The switch changes the LV: only where it may be changed.
  if (!IsModifyAllowed(1)) return 0;
  SetNuFlagBits(1, orderPhase != 0);
  SetModified(1);
  // The quantity type follows the phase. The actions run last, so that whatever they trigger finds
  // both already switched.
  SetMengenTyp(orderPhase ? 1 : 0);
  for (unsigned id : {20088u, 20089u, 20092u, ACTION_LV_REFRESH, 19898u}) theActionPool.ExecuteActionsFor(this, id, 0);
  return 1;
}

// Copies the values of one bidder into the award entry of the unit, then marks the bidder as
// awarded. A real bidder hands over its whole approach for each item; a computed one (ideal, mean
// or maximum) delivers only the prices of positions, taken from GetNuEP. 0 means that nothing was
// transferred, and the bidder's own state is then left alone.
int ZRLVNachUnternehmer::TransferBieterPreiseToVergabe(ZRVergabeEinheit* unit, ZRVergabeBieter* bidder,
                                                       bool fixPrices, int align) {
  ZRVergabeBieter* award = nullptr;
  if (!unit || !bidder || !unit->GetBieter(award, ZRVergabeBieter::TYPE_VERGABE) || !award) return 0;
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return 0;
  const bool real = bidder->IsReal() != 0;
  const bool computed = bidder->IsIdeal() || bidder->IsMittelwert() || bidder->IsMaxima();
  if (!real && !computed) return 0;
  bool transferred = false;
  ZRPtrArray<ZRVergabeEinheit*> units;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || !item->HasNUVergabeEinheit(unit)) continue;
    if (item->IsLVItemPosition()) {
      // A position awarded through another unit keeps its award values.
      units.RemoveAll();
      item->GetNUVergabeEinheitenProItem(units);
      bool elsewhere = false;
      for (int i = 0; i < units.GetSize() && !elsewhere; ++i)
        elsewhere = units[i] && units[i] != unit && units[i]->IsVergabeDone(nullptr);
      if (elsewhere) continue;
    }
    ZRVergabeAnsatz* target = nullptr;
    if (!item->CreateVergabeAnsatz(unit, award, target) || !target) continue;
    auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
    const bool nuPosition = nuItem && item->IsLVNUItemPosition();
    if (real) {
      ZRVergabeAnsatz* source = nullptr;
      if (item->CreateVergabeAnsatz(unit, bidder, source) && source) {
        target->Copy(*source);
        transferred = true;
      }
      // Has to follow the copy above, which would bring the alignment back. The reference is
      // dropped and mark 6 set unless the position has mark 4 or is covered by a lump sum; the
      // alignment amount is emptied either way.
      if (nuPosition && align) {
        if (nuItem->GetNuEPAngleichungRef(unit, bidder) && nuItem->GetNuKennzeichen(nullptr, nullptr, nullptr) != 4 &&
            !nuItem->GetPauschalPos(unit, bidder)) {
          target->SetNuEPAngleichungRef(nullptr);
          nuItem->SetNuKennzeichen(6, unit, bidder);
        }
        target->SetNuEPAngleichung(ZRCurrencyNumber());
      }
    } else if (nuPosition) {
      target->SetBieterPreis(item->GetNuEP(unit, bidder, nullptr), nullptr);
      transferred = true;
    }
  }
  if (!transferred) return 0;
  // The bidder gets its state first, because the award entry is then copied from it. SetReal
  // follows the copy, so that the entry counts as real even if it came from a computed bidder.
  bidder->SetActive(1);
  bidder->SetVergabeDone(1);
  award->Copy(*bidder, true);
  award->SetReal(1);
  bidder->SetPricesFixed(fixPrices);
  award->SetPricesFixed(fixPrices);
  return 1;
}

// Answers 1 at the first position with mark 1. A null unit means the whole LV, and an LV without
// an item tree gives 0.
int ZRLVNachUnternehmer::CheckFreieMengen(ZRVergabeEinheit* unit) {
  ZRLVItem* top = IsLVItemTree() ? GetLVItemTree()->GetRootItem() : nullptr;
  if (!top) return 0;
  for (ZRTreePreOrderIterator it(top); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    auto* nuItem = dynamic_cast<ZRLVNuLeistungsItem*>(item);
    if (!nuItem || !item->IsLVNUItemPosition()) continue;
    if (unit && !item->HasNUVergabeEinheit(unit)) continue;
    if (nuItem->GetNuKennzeichen(nullptr, nullptr, nullptr) == 1) return 1;
  }
  return 0;
}

// Takes back the coefficient and both quantities in the order LV items that the position is linked
// to. DeleteItemWithChildren calls it before the position is deleted, as the items are found
// through its links.
void ZRLVNachUnternehmer::ResetNuLeKoeffizient(ZRLVLeistungsItem* position) {
  auto* nuPosition = dynamic_cast<ZRLVNuLeistungsItem*>(position);
  if (!nuPosition) return;
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  nuPosition->GetAllNuRefs(links, nullptr, nullptr);
  // Remembers the LVs already reported, so that the message appears once per LV and not once per
  // link.
  std::vector<ZRLV*> refused;
  for (int i = 0; i < links.GetSize(); ++i) {
    ZRLVNuPosItemZuordnung* link = links[i];
    auto* source = link ? dynamic_cast<ZRLVPosItem*>(link->GetQuellLVItem()) : nullptr;
    ZRLV* orderLv = source ? source->GetLv(0) : nullptr;
    // An item without a coefficient is passed over before the permission is asked, so an order LV
    // with nothing to reset causes no message.
    if (!orderLv || !NuIsKind(orderLv, kNuOrderKind) || source->GetNuLeKoeffizient().IsEmpty()) continue;
    // The order LV is written: only where this session may change it.
    if (!orderLv->IsModifyAllowed(1)) {
      if (std::find(refused.begin(), refused.end(), orderLv) == refused.end()) {
        refused.push_back(orderLv);
        ZRKorvelException(2, 2, 7643, 6, 0).Show(orderLv);
      }
      continue;
    }
    source->SetNuLeKoeffizient(ZRNumber());
    source->SetLeMengeNeu(ZRNumber(), 1, 0);
    source->SetLeMengeAlt(ZRNumber());
    theActionPool.ExecuteActionsFor(orderLv, ACTION_LV_REFRESH, ACTION_LV_REFRESH);
  }
}

// ---- references ----------------------------------------------------------------------------

int ZRLVNachUnternehmer::CanReference(ZRBO* bo, unsigned* messageId) {
  if (messageId) *messageId = 0;
  if (!bo) return 0;
  if (auto* other = dynamic_cast<ZRLVNachUnternehmer*>(bo)) return other->IsAuftragsPhase() == IsAuftragsPhase() ? 1 : 0;
  if (bo->IsKindOf(ZRKostenstruktur::GetThisClass())) return 1;
  if (NuIsKind(bo, kNuOrderKind)) {
    auto* lv = dynamic_cast<ZRLV*>(bo);
    if (!lv || lv->IsVertragsKalkulationsLV() || lv->IsArbeitsKalkulationsLV()) return 0;
    // In the inquiry phase an order LV is still accepted as the first linked LV, because
    // AddReference then switches the phase to match. The inquiry kinds below get the same chance
    // in the order phase, provided that CheckPhasePossible lets the phase go back.
    if (IsAuftragsPhase()) return 1;
    return NuLvReferenceCount(this) == 0 ? 1 : 0;
  }
  for (const char* name : kNuInquiryKinds) {
    if (!NuIsKind(bo, name)) continue;
    if (!IsAuftragsPhase()) return 1;
    if (CheckPhasePossible(0) != 0) return 0;
    return NuLvReferenceCount(this) == 0 ? 1 : 0;
  }
  return 0;
}

int ZRLVNachUnternehmer::AddReference(ZRBO* bo) {
  // Every step below changes the LV; the LV never references itself.
  if (!bo || bo == this || !IsModifyAllowed(1)) return 0;
  // Counted before the link is made, because afterwards the new LV would be included and the first
  // link could not be told from later ones.
  const int linkedBefore = NuLvReferenceCount(this);
  if (!CanReference(bo, nullptr)) return 0;
  int result = 1;
  if (!IsReferenced(bo)) {
    result = ZRLV::AddReference(bo);
    if (!result) return 0;
  }
  auto* lv = dynamic_cast<ZRLV*>(bo);
  // An LV without a cost structure takes over that of the linked LV; one it already has is not
  // replaced here.
  if (lv && !GetKostenstruktur())
    if (ZRBO* ks = lv->GetLVGrunddaten()->GetKostenstrukturPtr()) {
      GetLVGrunddaten()->SetKostenstruktur(ks);
      if (GetChangedFlags().GetSize() > 2) GetChangedFlags().SetAt(2, 1);
    }
  // The first linked LV decides the phase. An order LV added to an inquiry-phase LV without linked
  // LVs passes CanReference, is linked, and then turns the phase to order. A cost structure
  // changes nothing here.
  if (linkedBefore == 0) {
    if (NuIsKind(bo, kNuOrderKind))
      SetAuftragsPhase(1);
    else if (lv)
      SetAuftragsPhase(0);
  }
  return result;
}

int ZRLVNachUnternehmer::RemoveReference(ZRBO* bo) {
  if (!ZRLV::RemoveReference(bo)) return 1;
  if (auto* lv = dynamic_cast<ZRLV*>(bo)) {
    // The links of the positions go too, since they would otherwise lead into an LV that is no
    // longer referenced.
    RemoveAllNuRefsToSrcLV(lv);
    theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, 0);
  } else if (bo->IsKindOf(ZRKostenstruktur::GetThisClass())) {
    // The units name cost types of the structure: they go with it.
    ZRPtrArray<ZRVergabeEinheit*> units;
    if (GetVergabeEinheiten(units, true) > 0) {
      for (int i = 0; i < units.GetSize(); ++i) {
        ZRVergabeEinheit* unit = units[i];
        if (!unit) continue;
        // The unit is emptied before it is deleted: first its bidders, then its cost type, then
        // the approaches that items hold for it.
        if (ZRVergabeBieter* bidderRoot = unit->GetVergabeBieter()) {
          bidderRoot->Clear(1);
          unit->SetVergabeBieter(nullptr);
        }
        unit->SetVergabeKAS(nullptr);
        RemoveVergabeAnsatz(unit, nullptr);
        GetVergabeTree()->DeleteItemWithChildren(unit);
      }
      // Runs after the loop, so that the default is not deleted together with the old units.
      CreateDefaultAE();
      theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, 0);
    }
  }
  return 1;
}

ZRBO* ZRLVNachUnternehmer::GetRefLV(int index) {
  if (index < 0) return nullptr;
  // Despite the method's name, cost structures are numbered too. With one cost structure and two
  // offer LVs, index 2 becomes 1 after the first class and finds the second offer LV. An index
  // past the end gives null.
  for (const ZRRuntimeClass* rc : NuRefClasses(IsAuftragsPhase() != 0)) {
    const int n = GetNumReferences(rc);
    if (index < n) return GetReference(rc, index);
    index -= n;
  }
  return nullptr;
}

int ZRLVNachUnternehmer::GetAnzRefLVs() {
  int count = 0;
  for (const ZRRuntimeClass* rc : NuRefClasses(IsAuftragsPhase() != 0)) count += GetNumReferences(rc);
  return count;
}

// ---- the link dialog -------------------------------------------------------------------------

void ZRLVNachUnternehmer::CreateZuordnungsArray(ZRBOZuordnungArray& list) {
  // The base class's part of the list comes first and the kinds of the phase follow.
  // ApplyVerknuepfungen relies on the resulting length: at least two records in the order phase
  // and six in the inquiry phase.
  ZRLV::CreateZuordnungsArray(list);
  ZRProjekt* project = GetProject();
  if (!project) return;
  std::vector<ZRBO*> current;
  for (int i = 0, n = GetAnzRefLVs(); i < n; ++i)
    if (ZRBO* bo = GetRefLV(i)) current.push_back(bo);
  auto add = [&](const char* className, int textId, ZRBOZuordnung::CheckFn check) {
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className);
    // The record is added with empty arrays even for a class that is not registered, because
    // leaving it out would make the list too short for ApplyVerknuepfungen.
    auto* record = new ZRBOZuordnung(textId, 1, check, &NuCheckRemoveThunk);
    auto* candidates = new ZRPtrArray<ZRBO*>;
    auto* selection = new ZRPtrArray<ZRBO*>;
    if (rc) {
      for (ZRBO* bo : project->GetBOArr(rc)) candidates->Add(bo);
      for (ZRBO* bo : current)
        if (bo->IsKindOf(rc)) selection->Add(bo);
    }
    record->SetArrays(candidates, selection);
    list.Add(record);
  };
  if (IsAuftragsPhase()) {
    add(kNuOrderKind, kNuOrderTextId, &NuCheckAufLvThunk);
  } else {
    for (std::size_t i = 0; i < std::size(kNuInquiryKinds); ++i) add(kNuInquiryKinds[i], kNuInquiryTextIds[i], nullptr);
  }
}

int ZRLVNachUnternehmer::ApplyVerknuepfungen(const ZRBOZuordnungArray& list) {
  if (!IsModifyAllowed(1)) return 1;
  // Every record the phase needs must be there before a reference goes:
  // a short list would leave the LV without its sources.
  const int needed = IsAuftragsPhase() ? 2 : 1 + static_cast<int>(std::size(kNuInquiryKinds));
  if (list.GetSize() < needed) return 0;
  for (int i = 0; i < needed; ++i)
    if (!list.GetAt(i)) return 0;

  std::vector<ZRBO*> before;
  for (int i = 0, n = GetAnzRefLVs(); i < n; ++i)
    if (ZRBO* bo = GetRefLV(i)) before.push_back(bo);
  // The base method is called on purpose. This class's own RemoveReference would also drop
  // position links and award units, although the same object may be chosen again in the next step.
  for (auto it = before.rbegin(); it != before.rend(); ++it) ZRLV::RemoveReference(*it);
  for (int i = 0; i < needed; ++i)
    if (ZRPtrArray<ZRBO*>* chosen = list.GetAt(i)->GetSelection())
      for (ZRBO* bo : *chosen) AddReference(bo);

  std::vector<ZRBO*> after;
  for (int i = 0, n = GetAnzRefLVs(); i < n; ++i)
    if (ZRBO* bo = GetRefLV(i)) after.push_back(bo);
  // Only LVs that are really gone lose their position links: with A and B before and B and C
  // after, that is A alone.
  for (ZRBO* bo : before)
    if (std::find(after.begin(), after.end(), bo) == after.end())
      if (auto* lv = dynamic_cast<ZRLV*>(bo)) RemoveAllNuRefsToSrcLV(lv);
  theActionPool.ExecuteActionsFor(this, 4725, 0);
  return 1;
}

// The same exclusion as in CanReference, here answered with a message id. A null LV raises no
// objection.
unsigned ZRLVNachUnternehmer::CheckAufLvRefs(ZRLVAuftrag* lv, const ZRBOZuordnungArray&) {
  return lv && (lv->IsVertragsKalkulationsLV() || lv->IsArbeitsKalkulationsLV()) ? 21872 : 0;
}

// Uses the same message ids as CheckPhasePossible, but goes by the present phase alone and does
// not consider a switch.
unsigned ZRLVNachUnternehmer::CheckItemZuordnung(void*, ZRLV* lv) {
  if (!lv) return 0;
  if (!IsAuftragsPhase()) return NuIsKind(lv, kNuOrderKind) ? 14972 : 0;
  for (const char* name : {"ZRLVAngebot", "ZRLVVorwert", "ZRLVGemeinkosten", "ZRSFLV"})
    if (NuIsKind(lv, name)) return 14971;
  return 0;
}

// ---- drops ----------------------------------------------------------------------------------------

unsigned ZRLVNachUnternehmer::IsDropAllowed(ZRDataObject* data, ZRPersistent* target, ZRPersistent* dragged,
                                            unsigned effect) {
  // The item's LV must be one that this LV could reference; if not, the status line says so. The
  // test comes before the one for the award unit, so that a unit does not accept an item from an
  // unsuitable LV.
  if (auto* item = dynamic_cast<ZRLVItem*>(dragged)) {
    if (ZRLV* source = item->GetLv(0); source && !CanReference(source, nullptr)) {
      ZRString text;
      text.LoadOrDefault(18796, "");
      theAppPtr->SetStatusText(text);
      return 0;
    }
    if ((item->IsLVNUItemPosition() || item->IsLVNuItemTextPosition()) && item->IsReLePos()) return 0;
  }
  if (dynamic_cast<ZRVergabeEinheit*>(target)) return 1;
  return ZRLV::IsDropAllowed(data, target, dragged, effect);
}

unsigned ZRLVNachUnternehmer::IsDropAllowed(ZRDataObject* data, ZRPersistent* target) {
  // The dragged object has to be read out of the data first. Content that cannot be read counts as
  // nothing carried, which leaves the decision to the base class.
  ZRPersistent* carried = nullptr;
  if (data) {
    try {
      carried = ZRObjectClipboard(data).Get();
    } catch (const ZRException&) {
      carried = nullptr;
    }
  }
  if (carried) {
    // A drag container of kind 1 stands for the object it wraps, so the LV checks below go by that
    // object.
    ZRPersistent* object = carried;
    if (auto* container = dynamic_cast<ZRLVDragContainer*>(carried); container && container->GetKind() == 1)
      object = container->GetDraggedObject();
    if (auto* item = dynamic_cast<ZRLVItem*>(object)) {
      ZRLV* source = item->GetLv(0);
      if (source && source != this && !CanReference(source, nullptr)) return 0;
      auto* targetItem = dynamic_cast<ZRLVItem*>(target);
      ZRLV* targetLv = targetItem ? targetItem->GetLv(0) : nullptr;
      // An item that may not reference a subcontractor position is refused.
      if (targetLv && targetLv->IsNachUnternehmerLV() && !item->IsAllowedToReferenceNuPosition()) return 0;
    }
    if (dynamic_cast<ZRVergabeEinheit*>(carried) && dynamic_cast<ZRVergabeEinheit*>(target)) return 2;
  }
  return ZRLV::IsDropAllowed(data, target, nullptr, 0);
}

// ---- deep references -----------------------------------------------------------------------------

int ZRLVNachUnternehmer::HasDeepReference(ZRBO* bo) {
  // A null object asks about this LV itself, and an object that is no LV gives 0.
  std::set<const ZRBO*> visited;
  return NuHasDeepReference(dynamic_cast<ZRLV*>(bo ? bo : this), visited) ? 1 : 0;
}

int ZRLVNachUnternehmer::HasDeepReferenceKostenstruktur(ZRBO* bo) {
  auto* lv = dynamic_cast<ZRLV*>(bo ? bo : this);
  if (!lv) return 0;
  // For a given object its own cost structure counts as well. When this LV is asked about itself,
  // only one reached through a linked LV does.
  if (bo)
    for (ZRBO* ref : lv->GetReferences(nullptr))
      if (ref->IsKindOf(ZRKostenstruktur::GetThisClass())) return 1;
  // The LV starts out as visited, so a cycle leading back to it does not let its own direct cost
  // structure count.
  std::set<const ZRBO*> visited{lv};
  for (ZRBO* ref : lv->GetReferences(nullptr))
    if (auto* source = dynamic_cast<ZRLV*>(ref); source && NuReachesKostenstruktur(source, visited)) return 1;
  return 0;
}
