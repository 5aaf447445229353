// Links of an LV to master data and referenced business objects: the
// assignment records the dialog edits, the checks of a choice and of a
// removal, applying an edited list, locks on the objects that refer to the
// LV, the LV's own reference handling (GLD copies) and the answers to the
// framework's questions about references to the LV's items.

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDocFactory.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRSchema.h"
#include "positions/ZRLVPosition.h"

namespace {

// Kinds of the assignment records (also the ids of their captions).
constexpr int kKindKostenstruktur = 4492;
constexpr int kKindGLD = 4413;
constexpr int kKindStundenstruktur = 4495;
constexpr int kKindRezeptverzeichnis = 4466;
constexpr int kKindVorwert = 4686;
// CreateZuordnungsArray makes no record of this kind. The checks of a choice accept it beside
// kKindVorwert when they look for the selected previous-value LVs.
constexpr int kKindSFComp = 8611;
constexpr int kKindTimeSchedule = 22736;

// The stored count of references to an item searches the previous-value
// reference of the service items: that column carries an index.
[[maybe_unused]] const bool kVorwertRefIndexed = (korvel::platform::RegisterSearchedColumn("LVLEIST", "VWLSTREF"), true);

// Registration numbers of the quantity take-off directory and its quantity directory.
constexpr unsigned short kPrivateLAVerzNumber = 8003;
constexpr unsigned short kMengenVerzeichnisNumber = 6231;

bool IsClass(const ZRModelObject* object, const char* className) {
  return object && className && object->IsKindOf(className);
}

// Exact class (by record or by name).
bool IsExactly(const ZRModelObject* object, const ZRRuntimeClass* rc) {
  // A derived class does not match here, unlike in IsClass. The names are compared when the
  // records differ, so two records of one class still count as equal.
  if (!object || !rc) return false;
  const ZRRuntimeClass* own = object->GetRuntimeClass();
  return own == rc || (own && own->m_className && rc->m_className && std::strcmp(own->m_className, rc->m_className) == 0);
}

unsigned short NumberOf(const ZRModelObject* object) {
  return object ? theClassManager.GetNumberOfClassId(object->GetClassId()) : 0;
}

// The last record of one of the kinds, null when none.
const ZRBOZuordnung* FindRecord(const ZRBOZuordnungArray& list, int kind, int otherKind = -1) {
  const ZRBOZuordnung* found = nullptr;
  for (int i = 0; i < list.GetSize(); ++i) {
    const ZRBOZuordnung* r = list.GetAt(i);
    if (r && (r->GetKind() == kind || r->GetKind() == otherKind)) found = r;
  }
  return found;
}

bool HasSelection(const ZRBOZuordnung* record) {
  return record && record->GetSelection() && record->GetSelection()->GetSize() > 0;
}

bool IsSelected(const ZRBOZuordnung* record, const ZRBO* bo) {
  if (!record || !record->GetSelection()) return false;
  for (ZRBO* s : *record->GetSelection())
    if (s == bo) return true;
  return false;
}

// Accepts null, so callers can pass the result of a failed cast straight in. A null result
// therefore means either no LV or an LV without a cost structure.
ZRBO* KostenstrukturOfLinks(ZRLV* lv) { return lv ? lv->GetLVGrunddaten()->GetKostenstrukturPtr() : nullptr; }

// The check functions of the records call the LV's members.
ZRLV* AsLV(ZRBO* owner) { return dynamic_cast<ZRLV*>(owner); }

// The records hold plain function pointers, so the owner comes in as an argument and is cast back
// to the LV. An owner that is no LV gets 0, which means no objection.
unsigned CheckKostenstrukturThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  ZRLV* lv = AsLV(owner);
  return lv ? lv->CheckKostenstrukturVerknuepfung(chosen, list) : 0;
}
unsigned CheckRezeptThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  ZRLV* lv = AsLV(owner);
  return lv ? lv->CheckRezeptVerknuepfung(dynamic_cast<ZRRezeptverzeichnis*>(chosen), list) : 0;
}
unsigned CheckVorwertThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  ZRLV* lv = AsLV(owner);
  return lv ? lv->CheckVorwertVerknuepfung(chosen, list) : 0;
}
unsigned CheckTimeScheduleThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  ZRLV* lv = AsLV(owner);
  return lv ? lv->CheckTimeScheduleVerknuepfung(chosen, list) : 0;
}
unsigned CheckRemoveThunk(ZRBO* owner, ZRBO* object, const ZRBOZuordnungArray& list, RemoveRefState& state) {
  ZRLV* lv = AsLV(owner);
  return lv ? lv->CheckRemoveAssoc(object, list, state) : 0;
}

// A new record with the project's objects of the class as candidates.
ZRBOZuordnung* MakeRecord(ZRProjekt* project, const char* className, int kind, int multiple,
                          ZRBOZuordnung::CheckFn check) {
  // Each record gets the same removal check, while the check of a choice may be null. The
  // selection starts empty and is filled by the caller; ReleaseZuordnungsArray later deletes the
  // record and both arrays.
  auto* record = new ZRBOZuordnung(kind, multiple, check, &CheckRemoveThunk);
  auto* candidates = new ZRPtrArray<ZRBO*>;
  if (const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(className))
    for (ZRBO* bo : project->GetBOArr(rc)) candidates->Add(bo);
  record->SetArrays(candidates, new ZRPtrArray<ZRBO*>);
  return record;
}

int CircularFrom(ZRLV* target, ZRLV* lv, std::set<ZRLV*>& visited) {
  // Searches depth first along the previous-value references for target. The visited set ends
  // loops that do not contain target and keeps an LV from being walked twice. With B referring to
  // C and C to A, a search for A that starts at B goes to C, meets A there and returns 1.
  if (!lv || !visited.insert(lv).second) return 0;
  ZRLVGrunddaten* data = lv->GetLVGrunddaten();
  const int n = data->GetAnzVorwert();
  for (int i = 0; i < n; ++i) {
    ZRLV* vorwert = data->GetVorwertPtr(i);
    if (vorwert == target || CircularFrom(target, vorwert, visited)) return 1;
  }
  return 0;
}

long DepthBelow(ZRLV* lv, long deepest, long depth, std::set<ZRLV*>& path) {
  ZRLVGrunddaten* data = lv->GetLVGrunddaten();
  const int n = data->GetAnzVorwert();
  if (n == 0) return deepest;
  // An LV with previous values lies one level above them. For A referring to B and B to C, started
  // with 0 and 0, A gives 1, B gives 2, and C has no references and hands the 2 back.
  long result = std::max(deepest, depth + 1);
  path.insert(lv);
  for (int i = 0; i < n; ++i) {
    ZRLV* vorwert = data->GetVorwertPtr(i);
    if (!vorwert || path.count(vorwert)) continue;  // a cycle ends here
    result = std::max(result, DepthBelow(vorwert, result, depth + 1, path));
  }
  // The path holds just the LVs above the current one, so an LV reached over two branches is
  // measured in both. Left in the set, it would be skipped the second time, and a longer way
  // through it would be lost.
  path.erase(lv);
  return result;
}

// The time schedule that decides for the LVs a business object refers to:
// the schedule of the first LV (of the classes, in this order) that has one.
ZRBO* DecidingSchedule(ZRBO* bo, std::initializer_list<const char*> lvClasses) {
  for (const char* name : lvClasses) {
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(name);
    if (!rc) continue;
    for (ZRBO* ref : bo->GetReferences(rc))
      if (auto* lv = dynamic_cast<ZRLV*>(ref))
        if (ZRBO* schedule = lv->GetLVGrunddaten()->GetTimeSchedulePtr()) return schedule;
  }
  return nullptr;
}

}  // namespace

// ---- assignment records ------------------------------------------------------------------------

void ZRLV::CreateZuordnungsArray(ZRBOZuordnungArray& list) {
  ZRProjekt* project = GetProject();
  if (!project) return;
  // Without a project the list stays as it was. The records added below belong to the caller until
  // ReleaseZuordnungsArray frees them.
  list.RemoveAll();
  ZRLVGrunddaten* data = GetLVGrunddaten();

  // The cost structure record comes first, and ApplyVerknuepfungen depends on that: it must know
  // of an exchange before it reaches the recipe directory and the previous-value LVs. The 0 is the
  // multiple argument; GLDs and previous-value LVs pass 1.
  ZRBOZuordnung* record = MakeRecord(project, "ZRKostenstruktur", kKindKostenstruktur, 0, &CheckKostenstrukturThunk);
  if (ZRBO* ks = data->GetKostenstrukturPtr()) record->GetSelection()->Add(ks);
  list.Add(record);

  if (!IsNachUnternehmerLV()) {
    record = MakeRecord(project, "ZRGLD", kKindGLD, 1, nullptr);
    const int n = data->GetAnzGldSys();
    for (int i = 0; i < n; ++i)
      if (ZRBO* gld = data->GetGldSysPtr(i)) record->GetSelection()->Add(gld);
    list.Add(record);
  }

  // An order LV gets the schedule record through either of two settings, WithLeMeldgVorgang here
  // or WithZeitschiene below. The other kinds of LV depend on the second one alone.
  bool withSchedule = false;
  if (IsAuftragsLV()) {
    record = MakeRecord(project, "ZRStundenstruktur", kKindStundenstruktur, 0, nullptr);
    if (ZRBO* ss = data->GetStundenstrukturPtr()) record->GetSelection()->Add(ss);
    list.Add(record);
    record = MakeRecord(project, "ZRRezeptverzeichnis", kKindRezeptverzeichnis, 0, &CheckRezeptThunk);
    if (ZRBO* rv = data->GetRezeptVerzPtr()) record->GetSelection()->Add(rv);
    list.Add(record);
    withSchedule = theConfiguration.WithLeMeldgVorgang();
  }

  if (!IsAuftragsLV() && !IsNachUnternehmerLV() && !IsSFLV() && !IsSFCompLV()) {
    record = MakeRecord(project, "ZRLVVorwert", kKindVorwert, 1, &CheckVorwertThunk);
    const int n = data->GetAnzVorwert();
    for (int i = 0; i < n; ++i)
      if (ZRLV* vw = data->GetVorwertPtr(i)) record->GetSelection()->Add(vw);
    // A previous-value LV is itself among the project's objects of this class and must not be
    // offered as its own previous value. The loop runs backward because RemoveAt moves the later
    // entries down.
    if (IsVorwertLV()) {
      ZRPtrArray<ZRBO*>* candidates = record->GetCandidates();
      for (int i = candidates->GetSize() - 1; i >= 0; --i)
        if (candidates->GetAt(i) == this) candidates->RemoveAt(i);
    }
    list.Add(record);
  }

  if (withSchedule ||
      (theConfiguration.WithZeitschiene() && (IsAuftragsLV() || IsGemeinkostenLV() || (IsAngebotLV() && !IsSFLV())))) {
    record = MakeRecord(project, "ZRTimeSchedule", kKindTimeSchedule, 0, &CheckTimeScheduleThunk);
    if (ZRBO* ts = data->GetTimeSchedulePtr()) record->GetSelection()->Add(ts);
    list.Add(record);
  }
}

void ZRLV::ReleaseZuordnungsArray(ZRBOZuordnungArray& list) {
  for (int i = 0; i < list.GetSize(); ++i) {
    ZRBOZuordnung* record = list.GetAt(i);
    if (!record) continue;
    // MakeRecord allocated both arrays, so they go with the record. The business objects they
    // point to are not touched.
    delete record->GetSelection();
    delete record->GetCandidates();
    delete record;
  }
  list.SetSize(0);
}

// ---- checks of a choice ------------------------------------------------------------------------

unsigned ZRLV::CheckKostenstrukturVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& list) {
  ZRLVGrunddaten* data = GetLVGrunddaten();
  // Referenced previous-value LVs decide before the edited list does. Looking at the first is
  // enough as long as they share one cost structure, which CheckVorwertVerknuepfung demands of the
  // selected ones. A return of 0 allows the choice, another value is the message.
  if (data->GetAnzVorwert() > 0) return KostenstrukturOfLinks(data->GetVorwertPtr(0)) == chosen ? 0 : 2344;
  const ZRBOZuordnung* vw = FindRecord(list, kKindVorwert, kKindSFComp);
  if (!HasSelection(vw)) return 0;
  return KostenstrukturOfLinks(dynamic_cast<ZRLV*>(vw->GetFirstSelected())) == chosen ? 0 : 2344;
}

unsigned ZRLV::CheckRezeptVerknuepfung(ZRRezeptverzeichnis* chosen, const ZRBOZuordnungArray& list) {
  if (!chosen) return 0;
  // A directory that is fixed or holds no recipes is refused before its cost structure is looked
  // at.
  if (chosen->IsFixed() || chosen->GetRezeptArray().empty()) return 6004;
  ZRBO* own = KostenstrukturOfLinks(this);
  if (chosen->GetKostenstruktur() == own) return 0;
  const ZRBOZuordnung* ks = FindRecord(list, kKindKostenstruktur);
  // With no cost structure on the LV and none selected, the directory is accepted whatever
  // structure it has, since ApplyVerknuepfungen then takes that structure over.
  if (!own && !HasSelection(ks)) return 0;
  // When the directory does not fit the LV's present structure, it can still fit the one selected
  // in the edited list, which will replace it.
  return HasSelection(ks) && ks->GetFirstSelected() == chosen->GetKostenstruktur() ? 0 : 6004;
}

unsigned ZRLV::CheckVorwertVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& list) {
  auto* candidate = dynamic_cast<ZRLV*>(chosen);
  ZRBO* candidateKs = KostenstrukturOfLinks(candidate);
  // The previous-value LVs already selected must all have the candidate's cost structure, so one
  // that differs is enough to refuse.
  if (const ZRBOZuordnung* vw = FindRecord(list, kKindVorwert, kKindSFComp); vw && vw->GetSelection())
    for (ZRBO* selected : *vw->GetSelection())
      if (KostenstrukturOfLinks(dynamic_cast<ZRLV*>(selected)) != candidateKs) return 6183;
  ZRBO* own = KostenstrukturOfLinks(this);
  const ZRBOZuordnung* ks = FindRecord(list, kKindKostenstruktur);
  // A candidate with another cost structure passes only if the edited list selects that structure,
  // or if the LV has none and none is selected. With own K1 and K2 selected, a candidate with K2
  // passes and one with K3 gets 6183. A candidate with K1 passes without a look at the selection.
  if (candidateKs != own && (own || ks) && !(!own && !HasSelection(ks))) {
    if (!HasSelection(ks) || ks->GetFirstSelected() != candidateKs) return 6183;
  }
  // The circular search compares only the LVs referenced from the candidate and not the candidate
  // itself, so choosing this LV needs a test of its own.
  if (candidate == this || (candidate && CheckForCircularReference(candidate))) return 6183;
  return 0;
}

unsigned ZRLV::CheckTimeScheduleVerknuepfung(ZRBO* chosen, const ZRBOZuordnungArray& /*list*/) {
  if (auto* schedule = dynamic_cast<ZRTimeSchedule*>(chosen))
    if (schedule->IsVertragsKalkulation() || schedule->IsArbeitsKalkulation()) return 23418;
  ZRProjekt* project = GetProject();
  if (!project) return 0;
  struct Holder {
    const char* className;
    std::initializer_list<const char*> lvClasses;
  };
  // The LVs under one ZREndblatt or ZRAngebot are meant to agree on a schedule. For each such
  // object that refers to this LV, the first schedule found among its LVs must be the chosen one.
  // Without such a schedule, or with nothing chosen, there is no objection.
  for (const Holder& h : {Holder{"ZREndblatt", {"ZRLVAngebot", "ZRLVGemeinkosten"}},
                          Holder{"ZRAngebot", {"ZRLVAngebot"}}}) {
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(h.className);
    if (!rc) continue;
    for (ZRBO* bo : project->GetBOArr(rc)) {
      if (!bo->IsReferenced(this)) continue;
      ZRBO* deciding = DecidingSchedule(bo, h.lvClasses);
      if (deciding && chosen && deciding != chosen) return 23418;
    }
  }
  return 0;
}

unsigned ZRLV::CheckRemoveAssoc(ZRBO* object, const ZRBOZuordnungArray& /*list*/, RemoveRefState& state) {
  // The state is set first, so a return of 0 goes with REMOVEREF_NONE. Each message below sets
  // either REMOVEREF_IN_USE or REMOVEREF_REFUSED along with it.
  state = REMOVEREF_NONE;
  if (!object) return 0;
  ZRLVGrunddaten* data = GetLVGrunddaten();
  if (IsClass(object, "ZRKostenstruktur") && object == data->GetKostenstrukturPtr()) {
    std::vector<ZRBO*> referring;
    if (ZRProjekt* project = GetProject()) project->GetBORefList(this, referring);
    auto holds = [&](const char* name) {
      return std::any_of(referring.begin(), referring.end(), [&](ZRBO* bo) { return IsClass(bo, name); });
    };
    // An object referring to the LV turns the removal of its cost structure from in use into
    // refused. ZRAngebot is tested first, so its message wins when both kinds refer to the LV.
    if (holds("ZRAngebot")) {
      state = REMOVEREF_REFUSED;
      return 17655;
    }
    if (holds("ZREndblatt")) {
      state = REMOVEREF_REFUSED;
      return 17656;
    }
    state = REMOVEREF_IN_USE;
    return 6100;
  }
  struct Own {
    const char* className;
    ZRBO* current;
    unsigned message;
  };
  for (const Own& o : {Own{"ZRStundenstruktur", data->GetStundenstrukturPtr(), 6102},
                       Own{"ZRTimeSchedule", data->GetTimeSchedulePtr(), 22996},
                       Own{"ZRRezeptverzeichnis", data->GetRezeptVerzPtr(), 6103}}) {
    // Being of the class is not enough: just the object the LV holds at present counts as in use,
    // and another one goes on to the tests below.
    if (IsClass(object, o.className) && object == o.current) {
      state = REMOVEREF_IN_USE;
      return o.message;
    }
  }
  auto* lv = dynamic_cast<ZRLV*>(object);
  if (lv && data->IsVorwertLVReferenced(lv)) {
    state = REMOVEREF_IN_USE;
    return 6101;
  }
  if (auto* gld = dynamic_cast<ZRGLD*>(object)) {
    ZRGLD* active = GetActiveGLD();
    // The active GLD is compared by its source, because the LV works on copies that AddReference
    // makes and the list shows the originals. RemoveReference refuses the same case with the same
    // message.
    const bool source = active && active->GetSourceBO() == gld;
    state = source ? REMOVEREF_REFUSED : REMOVEREF_IN_USE;
    return source ? 2455 : 2440;
  }
  if (IsNachUnternehmerLV() && lv &&
      (lv->IsVorwertLV() || lv->IsAuftragsLV() || lv->IsAngebotLV() || lv->IsGemeinkostenLV())) {
    state = REMOVEREF_IN_USE;
    return 19717;
  }
  return 0;
}

// ---- applying an edited list -------------------------------------------------------------------

int ZRLV::ApplyVerknuepfungen(const ZRBOZuordnungArray& list) {
  // The result is 1 on each path, also when changes are not allowed, so it does not tell whether
  // something was applied.
  if (!IsModifyAllowed(1)) return 1;
  ZRLVGrunddaten* data = GetLVGrunddaten();
  // The old links are read once before the loop. A record may set the cost structure as a side
  // effect, and the later ones must still compare with the state at the start.
  ZRBO* const oldKs = data->GetKostenstrukturPtr();
  ZRBO* const oldSs = data->GetStundenstrukturPtr();
  ZRBO* const oldRv = data->GetRezeptVerzPtr();
  ZRBO* const oldTs = data->GetTimeSchedulePtr();
  auto rootItem = [this]() -> ZRLVItem* {
    ZRLVItemTree* tree = GetLVItemTree();
    return tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
  };
  bool ksExchanged = false, ksChanged = false, vwChanged = false, gldChanged = false, tsChanged = false;

  for (int i = 0; i < list.GetSize(); ++i) {
    const ZRBOZuordnung* record = list.GetAt(i);
    if (!record) continue;
    ZRBO* chosen = record->GetFirstSelected();
    switch (record->GetKind()) {
      case kKindKostenstruktur:
        if (chosen == oldKs) break;
        // The items give up their cost types while the old structure is still assigned. A first
        // assignment has nothing to replace and leaves ksExchanged false, so the recipe directory
        // and previous-value LVs chosen with it are kept.
        if (oldKs) {
          if (ZRLVItem* root = rootItem()) KostenStundenartenErsetzen(root, nullptr, 0, 0, 0);
          ksExchanged = true;
        }
        data->SetKostenstruktur(chosen);
        ksChanged = true;
        break;

      case kKindGLD: {
        bool removed = false, added = false;
        // Runs backward because RemoveReference shortens the list behind the index. It returns 0
        // for the source of the active GLD, which then stays and does not count as removed.
        for (int g = data->GetAnzGldSys() - 1; g >= 0; --g) {
          ZRBO* gld = data->GetGldSysPtr(g);
          if (gld && !IsSelected(record, gld) && RemoveReference(gld)) removed = true;
        }
        if (record->GetSelection())
          for (ZRBO* gld : *record->GetSelection())
            if (gld && !IsReferenced(gld) && data->AddGldSys(gld)) added = true;
        if (!removed && !added) break;
        if (m_lvInterface) m_lvInterface->BuildFilterList();
        if (removed) {
          GetZRDataFilter().SetFilterText(ZRString());
          if (IsFiltered()) {
            // The current item may have a counterpart in m_vorwertCopyMap. It is looked up before
            // the filter goes and the references are restored, and is made current again
            // afterwards.
            ZRLVLeistungsItem* current = GetCurItem();
            if (current && m_vorwertCopyMap.Find(current))
              current = dynamic_cast<ZRLVLeistungsItem*>(m_vorwertCopyMap.GetAt(current));
            SetFilterState(0);
            SetFilterWithChildren(0);
            RestoreVorwertReferences();
            SetCurItem(current);
            if (m_lvInterface) m_lvInterface->RemoveFilter();
          }
        }
        gldChanged = true;
        break;
      }

      case kKindStundenstruktur:
        if (!IsAuftragsLV() || chosen == oldSs) break;
        if (oldSs)
          if (ZRLVItem* root = rootItem()) KostenStundenartenErsetzen(root, nullptr, 1, 0, 0);
        data->SetStundenstruktur(chosen);
        break;

      case kKindRezeptverzeichnis: {
        if (!IsAuftragsLV()) break;
        // An exchange of the cost structure clears the directory even if the list still selects
        // one.
        ZRBO* directory = ksExchanged ? nullptr : chosen;
        if (directory == oldRv) break;
        if (oldRv)
          if (ZRLVItem* root = rootItem()) RezepteErsetzen(root, nullptr, 0);
        data->SetRezept(directory);
        // An LV that started without a cost structure takes the directory's. The test is on oldKs,
        // so this also applies when the cost structure record has just set one;
        // CheckRezeptVerknuepfung accepts only a directory that fits that selection.
        if (!oldKs && directory)
          if (auto* rv = dynamic_cast<ZRRezeptverzeichnis*>(directory); rv && rv->GetKostenstruktur()) {
            data->SetKostenstruktur(rv->GetKostenstruktur());
            ksChanged = true;
          }
        break;
      }

      case kKindVorwert: {
        if (IsAuftragsLV()) break;
        std::vector<ZRLV*> removedLvs;
        // All previous-value references are taken out and the selected ones added again, so that
        // they follow the selection. The removed LVs are remembered to find afterwards which of
        // them did not come back.
        for (int v = data->GetAnzVorwert() - 1; v >= 0; --v) {
          ZRLV* vorwert = data->GetVorwertPtr(v);
          if (!vorwert) continue;
          RemoveReference(vorwert);
          removedLvs.push_back(vorwert);
        }
        if (!ksExchanged && record->GetSelection()) {
          for (ZRBO* bo : *record->GetSelection()) {
            auto* vorwert = dynamic_cast<ZRLV*>(bo);
            if (!vorwert || data->IsVorwertLVReferenced(vorwert)) continue;
            data->AddVorwert(vorwert);
            // Set for an LV that merely comes back, too, so a record with a selected
            // previous-value LV leads to an update even if the selection is the same as before.
            vwChanged = true;
            // The first LV added that has a cost structure gives it to an LV without one; for the
            // LVs after it the test fails.
            if (!data->GetKostenstrukturPtr())
              if (ZRBO* ks = KostenstrukturOfLinks(vorwert)) {
                data->SetKostenstruktur(ks);
                ksChanged = true;
              }
          }
        }
        // Items of this LV lose their references into every previous-value
        // LV that is no longer referenced (also the ones that stayed
        // selected but could not come back after a change of the cost structure).
        for (ZRLV* vorwert : removedLvs) {
          if (data->IsVorwertLVReferenced(vorwert)) continue;
          vwChanged = true;
          DropReferencesInto(vorwert);
        }
        break;
      }

      case kKindTimeSchedule: {
        if (!IsAuftragsLV() && !IsNachUnternehmerLV() && !IsGemeinkostenLV() && !IsAngebotLV()) break;
        if (chosen == oldTs) break;
        // The items let go of the old schedule's entries before the new schedule is set, as with
        // the cost types above.
        if (oldTs)
          if (ZRLVItem* root = rootItem()) {
            VorgaengeErsetzen(root, nullptr);
            if (IsAuftragsLV()) theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, 0, root);
          }
        data->SetTimeSchedule(chosen);
        if (auto* schedule = dynamic_cast<ZRTimeSchedule*>(chosen))
          if (ZRTimeScheduleItem* root = schedule->GetRootItem()) root->ActualizeParentData();
        tsChanged = true;
        break;
      }

      default:
        break;
    }
  }

  // A new hour structure or recipe directory raises none of these flags, so such a change alone
  // does not run UpdateLV. A directory that brought its cost structure along does, through
  // ksChanged.
  if (ksChanged || vwChanged || gldChanged || tsChanged) {
    auto setFlag = [this](int index, bool on) {
      if (index < m_changedFlags.GetSize()) m_changedFlags.SetAt(index, on ? 1 : 0);
    };
    setFlag(2, ksChanged);
    setFlag(4, vwChanged);
    setFlag(7, gldChanged);
    setFlag(9, tsChanged);
    {
      m_inUpdateLV = 1;
      // The flags and m_inUpdateLV hold only while UpdateLV runs. The reset sits in a scope guard
      // so that they are also taken back when UpdateLV throws, and the block ends before the
      // evaluation components are set.
      korvel::ScopeExit reset([this, &setFlag] {
        m_inUpdateLV = 0;
        for (int index : {2, 4, 7, 9}) setFlag(index, false);
      });
      UpdateLV();
    }
    if (vwChanged) {
      ZRPtrArray<ZRLV*> vorwerte;
      GetVorwertArray(this, vorwerte, 0);
      SetEvalComponents(vorwerte);
    }
  }
  return 1;
}

void ZRLV::UpdateLVGuarded() {
  m_inUpdateLV = 1;
  korvel::ScopeExit reset([this] { m_inUpdateLV = 0; });
  UpdateLV();
}

void ZRLV::DropReferencesInto(ZRLV* vorwertLV) {
  if (!vorwertLV) return;
  // The positions of the other LV are collected first, so that each item of this LV needs one
  // lookup instead of a walk through the other tree.
  VorwertMap positions(8);
  vorwertLV->CreateDictOfAllPositions(positions);
  if (positions.IsEmpty()) return;
  ZRLVItemTree* tree = GetLVItemTree();
  std::vector<ZRNode*> stack;
  if (tree && tree->GetRoot()) stack.push_back(tree->GetRoot());
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node)) {
      ZRLVLeistungsItem* previous = item->GetVorwert();
      if (previous && positions.Find(previous)) {
        item->SetVorwert(nullptr, 1, nullptr, true);
        // An item whose kind keeps no assignment of its own loses the pointer.
        if (item->GetVorwert() == previous) item->SetVorwertPtr(nullptr, 1);
      }
    }
    // The children are pushed from last to first, so the stack hands them out in tree order. An
    // explicit stack keeps a deep tree from using up the call stack.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

void ZRLV::CreateDictOfAllPositions(VorwertMap& dict) {
  ZRLVItemTree* tree = GetLVItemTree();
  std::vector<ZRNode*> stack;
  if (tree && tree->GetRoot()) stack.push_back(tree->GetRoot());
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    // Key and value are the same item, as the map serves as a set for Find. Entries already in
    // dict stay.
    if (auto* item = ZRLVItem::FromNode(node); item && item->IsLVItemPosition()) dict.SetAt(item, item);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

// ---- locks on the objects that refer to the LV --------------------------------------------------

int ZRLV::LockReferenceBo(const ZRRuntimeClass* rc, ZRPtrArray<ZRBO*>& locked) {
  ZRProjekt* project = GetProject();
  if (!project) return 0;
  std::vector<ZRBO*> referring;
  project->GetBORefList(this, referring);
  for (ZRBO* bo : referring) {
    if (!IsExactly(bo, rc)) continue;
    ZRBO* object = bo;
    // An object open in a document is represented by the document's own instance, so that one is
    // locked and reloaded instead of the one from the reference list.
    if (ZRDocument* doc = theDocFactory.LookupDoc(bo); doc && doc->GetObject()) object = doc->GetObject();
    // Objects this session holds the lock of may be changed already.
    if (object->IsLockedByMe()) continue;
    // A successful Lock alone is not enough: the object must also allow changes and be held by
    // this session. If one object fails, the locks taken so far are given back and the list is
    // emptied, so the caller gets all or nothing.
    if (!object->Lock(nullptr, nullptr, 1, 1) || !object->IsModifyAllowed(1) || !object->IsLockedByMe()) {
      ZRKorvelException(2, 2, 7643, 6, 0).Show(this);
      // Nothing stays locked by a lock that failed half-way.
      for (ZRBO* done : locked)
        if (done) done->Unlock();
      locked.RemoveAll();
      return 0;
    }
    // Reloaded only once the lock is held, because another session could have changed the object
    // until then. The other way round, a change between reload and lock would be missed and later
    // overwritten.
    if (ZRDatabase* db = object->GetDatabase()) db->Reload(object);
    locked.Add(object);
  }
  return 1;
}

void ZRLV::UnLockReferenceBo(ZRPtrArray<ZRBO*>& locked, int /*unused*/) {
  for (ZRBO* object : locked) {
    if (!object) continue;
    // Saved before the lock is released, so that the next holder does not read the old state.
    // Objects this session had already locked before LockReferenceBo are not in the list; they are
    // neither saved nor unlocked here.
    ZRDatabase* db = object->GetDatabase();
    if (db) {
      db->SetProjectEnviroment();
      db->SetBOEnviroment();
      db->Save(object, 1);
    }
    object->Unlock();
  }
}

// ---- the LV's references ---------------------------------------------------------------------

int ZRLV::CanReference(const ZRRuntimeClass* rc) {
  if (!rc || !rc->m_className) return 0;
  for (const char* base : {"ZRKostenstruktur", "ZRStundenstruktur", "ZRRezeptverzeichnis", "ZRGLD", "ZRLVVorwert",
                           "ZRTimeSchedule"})
    if (theClassManager.IsKindOf(rc->m_className, base)) return 1;
  return 0;
}

int ZRLV::AddReference(ZRBO* bo) {
  if (!bo || !IsModifyAllowed(1) || !CanReference(bo, nullptr)) return 0;
  const int result = ZRBO::AddReference(bo);
  if (!result) return 0;
  if (auto* gld = dynamic_cast<ZRGLD*>(bo)) {
    // Besides the reference, the LV gets a copy of the GLD with a unique name of its own. If the
    // copying yields nothing, the reference still stands and its result is returned.
    ZRPrjContext context;
    context.Init(this);
    if (auto* copy = dynamic_cast<ZRGLD*>(gld->CopyBo(context))) {
      if (ZRBOCategory* category = gld->GetCategory())
        copy->SetName(category->CreateUniqueBOName(gld->GetName(), GetProject()));
      if (ZRGLDTree* tree = copy->GetTree()) tree->UpdateKeyDictionary();
      GetGLDAggr().Add(copy);
      // Gives back this function's hold on the copy, which from now on lives in the aggregate. It
      // has to follow Add, or the copy would be without a holder in between.
      copy->Delete();
      SetModified(1);
    }
  }
  return result;
}

int ZRLV::RemoveReference(ZRBO* bo) {
  auto* gld = dynamic_cast<ZRGLD*>(bo);
  if (gld) {
    ZRGLD* active = GetActiveGLD();
    // The source of the active GLD cannot be removed. The caller gets 0 and the user a message,
    // before anything has changed.
    if (active && active->GetSourceBO() == gld) {
      ZRKorvelException(2, 2, 2455, 6, 0).Show(this);
      return 0;
    }
  }
  if (!bo || !IsModifyAllowed(1)) return 0;
  if (gld) {
    // The copies are gathered in a vector of their own, because the loop removes entries from the
    // aggregate. Each copy made from this GLD goes, and the reference itself is dropped last.
    std::vector<ZRGLD*> systems;
    GetGLDAggr().GetAll(systems);
    for (ZRGLD* copy : systems) {
      if (copy->GetSourceBO() != gld) continue;
      GetGLDAggr().Remove(copy);
      SetModified(1);
    }
  }
  return ZRBO::RemoveReference(bo);
}

int ZRLV::CheckForCircularReference(ZRLV* other) {
  std::set<ZRLV*> visited;
  return CircularFrom(this, other, visited);
}

int ZRLV::GetVorwertTiefe(ZRLV* lv, long deepest, long depth) {
  if (!lv) return static_cast<int>(deepest);
  std::set<ZRLV*> path;
  return static_cast<int>(DepthBelow(lv, deepest, depth, path));
}

// ---- references to the LV's items ---------------------------------------------------------------

ZRBO* ZRLV::GetPrivateLAVerz() {
  ZRProjekt* project = GetProject();
  if (!project) return nullptr;
  // The directory refers to the LV and not the other way round, so it is looked for among the
  // objects that refer to the LV. It is known by its class number, and the first match is taken.
  std::vector<ZRBO*> referring;
  project->GetBORefList(this, referring);
  for (ZRBO* bo : referring)
    if (NumberOf(bo) == kPrivateLAVerzNumber) return bo;
  return nullptr;
}

ZRBO* ZRLV::GetMengenVerzeichnis() {
  ZRBO* directory = GetPrivateLAVerz();
  if (!directory) return nullptr;
  // Here the direction is reversed: the quantity directory is one of the objects that the take-off
  // directory itself refers to.
  for (ZRBO* bo : directory->GetReferences(nullptr))
    if (NumberOf(bo) == kMengenVerzeichnisNumber) return bo;
  return nullptr;
}

int ZRLV::HasExternalReferences(ZRPersistent* object) {
  auto* item = dynamic_cast<ZRLVItem*>(object);
  // For an item with an active quantity field only the take-off directory is asked, and without a
  // directory the answer is 0. The overload with a text adds these references to the count of the
  // base class instead.
  if (item && item->GetAktMengenfeld() != 0) {
    ZRBO* directory = GetPrivateLAVerz();
    return directory ? directory->GetItemRefCount(object) : 0;
  }
  return ZRBO::HasExternalReferences(object, nullptr, 0);
}

int ZRLV::HasExternalReferences(ZRPersistent* object, ZRString* text, int /*stop*/) {
  int count = ZRBO::HasExternalReferences(object, text, 0);
  auto* item = dynamic_cast<ZRLVItem*>(object);
  if (!item || item->GetAktMengenfeld() == 0) return count;
  ZRBO* directory = GetPrivateLAVerz();
  if (!directory) return count;
  const int refs = directory->GetItemRefCount(object);
  count += refs;
  // The text gets a line only when there is something to count: three references give "3x im", a
  // tab, the short name of the category, a colon, a tab and the directory's name.
  if (refs > 0 && text) {
    ZRBOCategory* category = directory->GetCategory();
    *text += ZRString(std::to_string(refs)) + "x im \t" + (category ? category->GetShortName() : ZRString()) + ":\t" +
             directory->GetName() + "\n";
  }
  return count;
}

int ZRLV::RefExistLV(ZRPersistent* lv, ZRPersistent* item) {
  ZRDatabase* db = GetDatabase();
  // A database without the table counts as having no references, so the statement is not sent to
  // it.
  if (!db || !lv || !item || !db->HasTable("LVLEIST")) return 0;
  // Both ids are bound as values: no text of the statement comes from them.
  std::unique_ptr<ZRSqlStmt> stmt(db->CreateSqlStmt());
  long count = 0;
  stmt->SetSqlStmtText("SELECT COUNT(*) FROM LVLEIST WHERE VWLSTREF = ? AND LVREF = ?", 0);
  stmt->Prepare();
  stmt->BindParam(1, item->GetObjId());
  stmt->BindParam(2, lv->GetObjId());
  // The result column is bound to count, so FetchNext fills it. If no row comes, it is set back to
  // 0 below.
  stmt->Bind(1, &count);
  stmt->Execute();
  if (!stmt->FetchNext()) count = 0;
  return static_cast<int>(count);
}

int ZRLV::GetItemRefCount(ZRPersistent* object) {
  // Values below zero are not counts: -1 stands for null or a class not handled here, -2 for a GLD
  // item.
  if (!object) return -1;
  auto countInTree = [this, object](void (ZRLV::*walk)(ZRLVItem*, UsedMap&), bool load) {
    // With load false, an LV that has no item tree yet counts 0 here and the tree is not fetched
    // for the question. Recipes pass true, because no stored count is taken for them that could
    // make up for a missing tree.
    if (!load && !IsLVItemTree()) return 0;
    ZRLVItemTree* tree = GetLVItemTree();
    ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
    if (!root) return 0;
    UsedMap used(8);
    (this->*walk)(root, used);
    return used.Find(object) ? used.GetAt(object) : 0;
  };
  auto stored = [this, object] {
    ZRDatabase* db = GetDatabase();
    return db ? static_cast<int>(db->RefExist(this, object)) : 0;
  };
  // The larger of the two counts is taken and not the sum, since a saved reference shows up both
  // in the tree and in the database. Three uses in the tree and two stored ones give 3. The tree
  // knows unsaved changes, and the stored count helps when the tree is not there.
  if (dynamic_cast<ZRStundenart*>(object)) return std::max(countInTree(&ZRLV::GetUsedBAS, false), stored());
  if (dynamic_cast<ZRKostenart*>(object)) return std::max(countInTree(&ZRLV::GetUsedKAS, false), stored());
  if (dynamic_cast<ZRTimeScheduleItem*>(object)) return std::max(countInTree(&ZRLV::GetUsedTSItems, false), stored());
  if (dynamic_cast<ZRRezept*>(object)) return countInTree(&ZRLV::GetUsedREZ, true);
  if (dynamic_cast<ZRLVItem*>(object)) {
    const int inTree = countInTree(&ZRLV::GetUsedVorwerte, false);
    ZRDatabase* db = GetDatabase();
    // The rows are searched only while the database is checking persistent references; otherwise
    // the count from the tree stands alone.
    const int inRows = db && db->IsCheckingPersistentReferences() ? RefExistLV(this, object) : 0;
    return std::max(inTree, inRows);
  }
  if (dynamic_cast<ZRGLDItem*>(object)) return -2;
  return -1;
}
