// The LV as an observer of the action pool: its registrations and the
// handlers that react to changes of what it references.

#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVPosItem.h"

namespace {

// InitBO removes the actions under these ids before it registers them again. An id that is
// registered again there but missing here would leave the old action beside the new one, and its
// handler would run twice.
constexpr unsigned kProjectBoundIds[] = {ACTION_STAMMDATEN_CHANGED, 18297, 7274, 7275, 2493, 7794, 7676};

using LvAction = ZRAction<ZRLV>;

bool HasCurrencyTypeFlag(ZRProjekt* project) {
  if (!project) return false;
  const int flag = project->GetTypeFlag();
  return flag == 1 || flag == 2;
}

// The business object behind an event's source. Sources are model objects or
// the project (which is none); anything else is not looked into.
ZRBO* SourceBO(void* source, ZRLV* lv) {
  // A void pointer carries no type, so the project has to be sorted out by address before the
  // static_cast; the dynamic_cast then gives null for model objects that are no business objects.
  if (!source || source == lv->GetProject()) return nullptr;
  return dynamic_cast<ZRBO*>(static_cast<ZRModelObject*>(source));
}

}  // namespace

// An index outside the array reads as not set, and so does any stored value other than 1.
int ZRLV::ChangedFlag(int index) const {
  if (index < 0 || index >= m_changedFlags.GetSize()) return 0;
  return m_changedFlags.GetAt(index) == 1 ? 1 : 0;
}

// OnDataUpdate is registered under many ids and tells them apart by the id it receives. Changes
// here to an id listed in kProjectBoundIds must be matched in InitBO, which replaces those
// registrations.
void ZRLV::RegisterActions() {
  ZRProjekt* project = GetProject();
  theActionPool.AddAction(new LvAction(this, &ZRLV::MustRecalc), nullptr, ACTION_MUST_RECALC);
  theActionPool.AddAction(new LvAction(this, &ZRLV::MustActualizeKostenAndMengen), nullptr,
                          ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
  theActionPool.AddAction(new LvAction(this, &ZRLV::MustActualizeKostenAndMengen), nullptr, ACTION_VORWERT_ASSIGNED);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), project, ACTION_STAMMDATEN_CHANGED);
  if (HasCurrencyTypeFlag(project)) theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), nullptr, 18297);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnStammdatenChanged), nullptr, ACTION_STAMMDATEN_CHANGED);
  for (unsigned id : {7274u, 7275u})
    theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), nullptr, id);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), project, 2493);
  for (unsigned id : {7794u, 7676u, ACTION_GLD_SAVED})
    theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), nullptr, id);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnDeleteGLDPosItems), nullptr, ACTION_ITEM_REMOVED);
  theActionPool.AddAction(new LvAction(this, &ZRLV::MustActualizeMengenAns), nullptr, 6364);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnUpdateDecimals), nullptr, 16936);
}

void ZRLV::RegisterProjectActions() {
  auto* action = new LvAction(this, &ZRLV::OnDataUpdate);
  theActionPool.AddAction(action, GetProject(), ACTION_STAMMDATEN_CHANGED);
  // Kept so that the project-bound action can be found later; InitBO must clear it whenever it
  // removes the action itself.
  m_projectAction = action;
}

void ZRLV::InitBO() {
  ZRBO::InitBO();
  // Removal has to come before the registrations below, or it would take the new actions away as
  // well. Ids outside the list, such as ACTION_GLD_SAVED and ACTION_ITEM_REMOVED, keep their
  // registration.
  for (unsigned id : kProjectBoundIds) theActionPool.RemoveAllActionsOf(this, id);
  // The action AfterLoad kept went with them: the new project-bound one takes
  // its place, so that nothing touches the removed one.
  m_projectAction = nullptr;
  // 2895 and 2433 are registered here only: a repeated InitBO replaces them.
  theActionPool.RemoveAllActionsOf(this, ACTION_CHECK_UNIQUE_OZ);
  theActionPool.RemoveAllActionsOf(this, ACTION_OPTIONS_CHANGED);

  ZRProjekt* project = GetProject();
  RegisterProjectActions();
  if (HasCurrencyTypeFlag(project)) theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), nullptr, 18297);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnStammdatenChanged), nullptr, ACTION_STAMMDATEN_CHANGED);
  // 2493 is registered with a null source here, whereas RegisterActions passes the project.
  for (unsigned id : {7274u, 7275u, 2493u, 7794u, 7676u})
    theActionPool.AddAction(new LvAction(this, &ZRLV::OnDataUpdate), nullptr, id);
  theActionPool.AddAction(new LvAction(this, &ZRLV::OnCheckUniqueOz), this, ACTION_CHECK_UNIQUE_OZ);
  theActionPool.AddAction(new LvAction(this, &ZRLV::UpdateOptions), nullptr, ACTION_OPTIONS_CHANGED);
}

// ---- handlers ----------------------------------------------------------------------------

void ZRLV::OnDataUpdate(void* source, unsigned id, void* data) {
  auto resetFlags = [this] {
    for (int i = 0; i < m_changedFlags.GetSize(); ++i) m_changedFlags.SetAt(i, 0);
  };
  auto setFlag = [this](int index) {
    if (index < m_changedFlags.GetSize()) m_changedFlags.SetAt(index, 1);
  };
  // The local Reset object clears m_inUpdateLV when the scope is left, even if UpdateLV throws.
  auto runUpdate = [this] {
    m_inUpdateLV = 1;
    struct Reset {
      int& flag;
      ~Reset() { flag = 0; }
    } reset{m_inUpdateLV};
    UpdateLV();
  };

  // The flags collect changes over a batch: 7274 clears them, ACTION_STAMMDATEN_CHANGED and 2493
  // set them, 7275 evaluates and then clears them. 2493 also evaluates at once but leaves them
  // set.
  if (id == 7274) resetFlags();
  if (source) {
    if (m_angebotsKopie) return;
    if (source == this) {
      // The LV suspends its own updates with 7794 and resumes them with 7676; the same ids from
      // another source don't touch the switch.
      if (id == 7794) m_updatesSuspended = 1;
      if (id == 7676) m_updatesSuspended = 0;
    }
    // Leaves the whole handler, so a 7275 that has a source neither evaluates nor clears the flags
    // while updates are suspended.
    if (m_updatesSuspended == 1) return;
    if ((id == ACTION_STAMMDATEN_CHANGED || id == 2493) && source != this) {
      ZRProjekt* project = GetProject();
      if (!project) return;
      // The project announces a change of one of its objects as the data of
      // the event; anyone else announces its own change as the source.
      void* changedPtr = data ? data : source;
      ZRBO* changed = SourceBO(changedPtr, this);
      // Data that is no business object, such as a schedule task, falls back to the source.
      // changedPtr still holds the raw pointer, which the schedule test below needs.
      if (!changed && data) changed = SourceBO(source, this);
      std::vector<ZRBO*> refs;
      // The project's list shows which references still stand. A change to any listed object sets
      // at least flag 5, the weakest one, which leads to a notification but no update.
      project->GetBORefList(this, refs);
      bool endblattListed = false;
      bool angebotListed = false;
      for (ZRBO* bo : refs) {
        if (bo == m_endblatt) endblattListed = true;
        if (bo == m_angebot) angebotListed = true;
        if (bo == changed) setFlag(5);
      }
      // The reference is dropped when the project no longer lists it or when 2493 names it as the
      // changed object. Flag 0 then makes the evaluation below run an update. m_endblatt is
      // handled the same way.
      if (m_angebot && ((!angebotListed && !m_angebotsKopie) || (id == 2493 && changed == m_angebot))) {
        m_angebot = nullptr;
        SetModified(1);
        setFlag(0);
      }
      if (m_endblatt && (!endblattListed || (id == 2493 && changed == m_endblatt))) {
        m_endblatt = nullptr;
        SetModified(1);
        setFlag(0);
      }
      // Catches another LV object in memory that carries the same object id as this one.
      if (auto* lv = dynamic_cast<ZRLV*>(changed); lv && lv != this && korvel::pid::Equal(lv->GetObjId(), GetObjId()))
        setFlag(0);
      ZRLVGrunddaten* gd = GetLVGrunddaten();
      // A source that is no business object (a schedule task) matches none
      // of the references below, also not one that is unset.
      if (changed && changed == gd->GetStundenstrukturPtr()) setFlag(1);
      ZRBO* costStructure = gd->GetKostenstrukturPtr();
      if (changed && changed == costStructure) setFlag(2);
      if (changed && !IsAuftragsLV())
        if (auto* ks = dynamic_cast<ZRKostenstruktur*>(costStructure); ks && ks->GetMLVerz() == changed) setFlag(5);
      if (changed && changed == gd->GetRezeptVerzPtr()) setFlag(3);
      if (ZRBO* schedule = gd->GetTimeSchedulePtr()) {
        auto* ts = dynamic_cast<ZRTimeSchedule*>(schedule);
        // HasItem gets changedPtr and not changed, because for a task changed is the event's
        // source or null.
        if (changed == schedule || (ts && ts->HasItem(changedPtr))) setFlag(9);
      }
      if (auto* currency = dynamic_cast<ZRWaehrung*>(changed); currency && currency->IsActive()) setFlag(8);
      ZRPtrArray<ZRLV*> vorwerte;
      GetVorwertArray(this, vorwerte, 1);
      if (auto* lv = dynamic_cast<ZRLV*>(changed); lv && vorwerte.Find(lv) >= 0) setFlag(4);
      if (auto* gld = dynamic_cast<ZRGLD*>(changed)) {
        std::vector<ZRGLD*> glds;
        m_aggr->m_GLDAggr.GetAll(glds);
        for (ZRGLD* own : glds)
          if (own == gld) setFlag(7);
      }
    }
  }

  // Runs after the flags were set above, so a 2493 acts on its own change in the same call.
  if (id == 7275 || id == 2493) {
    int found = -1;
    for (int i = 0; i < m_changedFlags.GetSize(); ++i) {
      // Flag 5 alone only sends 5908. If flags 2 and 5 are both set, the update branch is taken
      // and 5908 is not sent.
      if (i == 5) continue;
      if (m_changedFlags.GetAt(i) == 1) {
        found = i;
        break;
      }
    }
    if (found >= 0) {
      // A reaction to a change: a tree that is not loaded is calculated with
      // the changed settings when it is, so it is not loaded for this.
      if (IsItemTreeLoaded()) {
        ZRLVGrunddaten* gd = GetLVGrunddaten();
        const int n = gd->GetAnzVorwert();
        if (n > 0) {
          // The returned trees are not used; GetLVItemTree is called for its effect on each
          // referenced LV before this LV is updated.
          for (int i = 0; i < n; ++i)
            if (ZRLV* vw = gd->GetVorwertPtr(i)) vw->GetLVItemTree();
          SetComponentContainerForSubtree(ZRLVItem::FromNode(m_lvItemTree->GetRoot()));
        }
        runUpdate();
      }
    } else if (ChangedFlag(5)) {
      theActionPool.ExecuteActionsFor(this, 5908, 5908, nullptr);
    }
  }

  if (id == ACTION_GLD_SAVED) {
    // Only the LV's own save event counts. Without data no GLD matches, but the notification at
    // the end is still sent.
    if (source != this) return;
    std::vector<ZRGLD*> glds;
    m_aggr->m_GLDAggr.GetAll(glds);
    for (ZRGLD* gld : glds) {
      if (!data || gld->GetSourceBO() != data) continue;
      if (ZRGLDTree* tree = gld->GetTree()) {
        tree->UpdateKeyDictionary();
        tree->UpdateCopiedTree();
        tree->UpdateKeyDictionary();
      }
      SetModified(1);
    }
    if (m_activeGLD) {
      theActionPool.ExecuteActionsFor(this, 8759, 8759, nullptr);
    } else {
      theActionPool.ExecuteActionsFor(this, ACTION_GLD_VALUES_CHANGED, 0, nullptr);
    }
  } else if (id == 18297 && dynamic_cast<ZRWaehrung*>(SourceBO(source, this)) && IsItemTreeLoaded()) {
    // Works without the flags: a currency as the source and a loaded tree are enough.
    runUpdate();
  } else if (id == 7275) {
    // Must stay behind the evaluation above, which still reads the flags.
    resetFlags();
  }
}

void ZRLV::OnStammdatenChanged(void* source, unsigned, void*) {
  auto* stamm = dynamic_cast<ZRStammdatenBO*>(SourceBO(source, this));
  if (!stamm) return;
  const ZRRuntimeClass* rc = stamm->GetStammdatenClass();
  // Only master data of the unit class or a class derived from it causes a refresh; other master
  // data is ignored here.
  if (rc && rc->IsDerivedFrom(ZRUnit::GetThisClass()))
    theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, 0, nullptr);
}

// Only resets the value; -1 can't be confused with a decimals count from 0 to 9.
void ZRLV::OnUpdateDecimals(void*, unsigned, void*) { m_decimalsMenge = -1; }

void ZRLV::OnDeleteGLDPosItems(void*, unsigned, void* data) {
  if (GetDoNotDeleteGLDPosItems()) return;
  // The cast is unchecked, so whoever raises the event must pass a ZRLVItem pointer as its data.
  auto* item = static_cast<ZRLVItem*>(data);
  if (!item) return;
  auto* pos = dynamic_cast<ZRLVPosItem*>(item);
  // The action is registered without a source, so removals in other LVs have to be filtered out
  // here.
  if (!pos || pos->GetLv(0) != this) return;
  std::vector<ZRGLD*> glds;
  m_aggr->m_GLDAggr.GetAll(glds);
  for (ZRGLD* gld : glds) {
    ZRGLDTree* tree = gld->GetTree();
    if (!tree) continue;
    ZRPtrArray<ZRGLDItem*>* connected = tree->GetGroupItemArrayForLVItem(item);
    if (!connected) continue;
    // The count is taken before the loop, and the array isn't touched again, because the deletions
    // may change it. There is one delete call for each entry found at the start.
    const int n = connected->GetSize();
    for (int i = 0; i < n; ++i) tree->DelLVPosItemWithGLDGroupIfConnected(item, nullptr);
  }
}
