// The LV's active breakdown structure (GLD) and its previous-value LVs.

#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

// ---- active GLD -----------------------------------------------------------------------------

ZRGLD* ZRLV::GetActiveGLD() {
  // Clearing the pointer here leaves m_previousActiveGLD as it is, so a later SetActiveGLD still
  // sees that a system was active and skips the recalculation of the position totals.
  if (!m_activeGLD) return nullptr;
  // A GLD that switched itself off is no longer the active one.
  if (!m_activeGLD->IsActive()) m_activeGLD = nullptr;
  return m_activeGLD;
}

// Detaches the system without SetActive(0), without actions and without a recalculation;
// ResetActiveGLD is the counterpart that puts it back. m_previousActiveGLD is untouched by both.
void ZRLV::RemoveActiveGLD() {
  if (m_activeGLD) m_activeGLD->SetActiveItems(0);
  m_activeGLD = nullptr;
}

void ZRLV::ResetActiveGLD(ZRGLD* gld) {
  m_activeGLD = gld;
  if (gld) gld->SetActiveItems(1);
}

// Switches to the LV's own system that belongs to gld, or switches the active one off when gld is
// null. A gld that matches none of the LV's systems leaves m_activeGLD as it was.
void ZRLV::SetActiveGLD(ZRGLD* gld, int noRefresh) {
  // Returning here also guarantees that the branch for a null gld further down finds an active
  // system to switch off.
  if (!m_activeGLD && !gld) {
    m_previousActiveGLD = nullptr;
    theActionPool.ExecuteActionsFor(this, ACTION_GLD_SWITCHING, ACTION_GLD_SWITCHING, nullptr);
    if (IsCalculationAllowed()) MustRecalc(this, 0, nullptr);
    return;
  }
  theActionPool.ExecuteActionsFor(this, ACTION_GLD_SWITCHING, ACTION_GLD_SWITCHING, nullptr);

  if (gld) {
    std::vector<ZRGLD*> systems;
    m_aggr->m_GLDAggr.GetAll(systems);
    ZRGLD* chosen = nullptr;
    // gld may be the object an own system was made from; such a match comes first, and only
    // without one is gld looked for among the own systems themselves.
    for (ZRGLD* own : systems) {
      if (own->GetSourceBO() == gld) {
        chosen = own;
        break;
      }
    }
    if (!chosen) {
      for (ZRGLD* own : systems)
        if (own == gld) chosen = own;
    }
    // Must run before m_previousActiveGLD is set below: the totals are recalculated when going
    // from no system to one, not when changing from one system to another.
    if (!m_previousActiveGLD && chosen) MustRecalcGesamtPreiseForPositions();
    if (chosen) {
      m_activeGLD = chosen;
      m_previousActiveGLD = chosen;
    }
    if (m_activeGLD) {
      m_activeGLD->SetLV(this);
      m_activeGLD->SetActive(1);
      if (ZRGLDItem* root = m_activeGLD->GetRoot())
        if (auto* lvRoot = dynamic_cast<ZRLVRoot*>(root->GetBOItem())) lvRoot->SetLv(this);
    }
  } else {
    ZRGLD* old = m_activeGLD;
    old->SetActive(0);
    // Cleared before the action is sent, so that handlers asking for the active GLD already get
    // null.
    m_activeGLD = nullptr;
    m_previousActiveGLD = nullptr;
    theActionPool.ExecuteActionsFor(this, ACTION_GLD_DEACTIVATED, ACTION_GLD_DEACTIVATED, nullptr);
  }

  if (noRefresh == 0) {
    MustRecalc(this, 5701, nullptr);
    theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, ACTION_LV_REFRESH, nullptr);
  } else {
    MustRecalc(this, 0, nullptr);
  }
  // Tests the member and not gld, so nothing is sent after a deactivation.
  if (m_activeGLD) theActionPool.ExecuteActionsFor(this, ACTION_GLD_ACTIVATED, 0, nullptr);
}

// ---- previous-value LVs ---------------------------------------------------------------------

void ZRLV::GetVorwertArrayAlphaNumOrder(ZRLV* lv, ZRPtrArray<ZRLV*>& array) {
  array.RemoveAll();
  if (!lv) return;
  ZRPtrArray<ZRLV*> collected;
  lv->GetVorwertArray(this, collected, 1);
  for (int i = 0; i < collected.GetSize(); ++i) {
    ZRLV* vw = collected.GetAt(i);
    const ZRString name = vw->GetName();
    int at = array.GetSize();
    // Insertion sort by name: B going into A, C stops at C and is inserted at index 1. Among equal
    // names the one collected later comes first.
    for (int j = 0; j < array.GetSize(); ++j) {
      if (!(array.GetAt(j)->GetName() < name)) {
        at = j;
        break;
      }
    }
    if (at == array.GetSize()) {
      array.Add(vw);
    } else {
      array.InsertAt(at, vw);
    }
  }
}

ZRLVPosition* ZRLV::FindPositionByOz(ZRLV* lv, const ZRString& oz) {
  if (!lv) return nullptr;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return nullptr;
  std::vector<ZRNode*> stack{root};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node)) {
      if (item->IsLVItemPosition() && item->GetOrdnungsZahl() == oz) {
        if (auto* pos = dynamic_cast<ZRLVPosition*>(item)) return pos;
      }
    }
    // Pushed from last to first, so the stack yields the children in tree order and the first
    // position with this OZ wins.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRNode* child = node->GetChildAt(i)) stack.push_back(child);
  }
  return nullptr;
}

ZRLVPosition* ZRLV::GetVorwertItemPtr(const ZRString& oz) {
  if (oz.IsEmpty() || GetLVGrunddaten()->GetAnzVorwert() == 0) return nullptr;
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVVorwert");
  if (!rc) return nullptr;
  // The first referenced LV that holds the OZ decides. An entry that is no ZRLV becomes null in
  // the cast, which FindPositionByOz answers with null.
  for (ZRBO* bo : GetReferences(rc)) {
    if (ZRLVPosition* pos = FindPositionByOz(dynamic_cast<ZRLV*>(bo), oz)) return pos;
  }
  return nullptr;
}

ZRLVPosition* ZRLV::GetVorwertItemPtr(ZRLV* vorwertLV, const ZRString& oz) {
  if (!vorwertLV || oz.IsEmpty()) return nullptr;
  // Only the LV's own previous-value LVs are searched; any other LV has none
  // of its positions.
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVVorwert");
  if (!rc) return nullptr;
  bool isOwn = false;
  for (ZRBO* bo : GetReferences(rc))
    if (bo == vorwertLV) isOwn = true;
  if (!isOwn) return nullptr;
  return FindPositionByOz(vorwertLV, oz);
}
