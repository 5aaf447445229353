// The SF LV and the SF component LV: registration, categories, flag states,
// and the links to SF component LVs with their assignment record.

#include "lvkinds/ZRSFLV.h"

#include <new>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVKindTables.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRBO.h"
#include "platform/ZRPMSBO.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"

// Registers two LV kinds and holds the rules by which they link SF component LVs. The ZRSFLinks
// functions get the LV as an argument, so one body can serve both kinds, and they read the links
// afresh through SFCompReferences instead of storing them. CreateZuordnungsArray offers candidates
// and the present selection in a record with two check functions; ApplyVerknuepfungen takes such a
// record and brings the references in line with its selection. The component LV also carries a
// changed quantity on to its child positions.
ZR_IMPLEMENT_DYNCREATE(ZRSFLV, ZRLV, 8532)
ZR_IMPLEMENT_DYNCREATE(ZRSFLVComp, ZRLV, 8529)

namespace {

const unsigned kSFCategoryCommands[] = {4492, 8528, 4413, 0};

// Message of a refused removal of an SF component link, and of a refused choice.
constexpr unsigned kSFRemoveCompMessage = 9774;
constexpr unsigned kSFCompRefused = 6183;

// The assignment record's checks call the owner's members.
unsigned SFCompCheckThunk(ZRBO* owner, ZRBO* chosen, const ZRBOZuordnungArray& list) {
  auto* lv = dynamic_cast<ZRLV*>(owner);
  return lv ? lv->CheckVorwertVerknuepfung(chosen, list) : 0;
}
unsigned SFCompRemoveThunk(ZRBO* /*owner*/, ZRBO* object, const ZRBOZuordnungArray& list, RemoveRefState& state) {
  return ZRSFLinks::CheckRemoveComp(object, list, state);
}

// The SF component LVs `lv` references, in reference order.
std::vector<ZRLV*> SFCompReferences(ZRLV* lv) {
  // A separate list, so ApplyVerknuepfungen can remove references from the LV while walking
  // through it.
  std::vector<ZRLV*> out;
  const ZRRuntimeClass* rc = ZRSFLinks::CompClass();
  if (!lv || !rc) return out;
  for (ZRBO* bo : lv->GetReferences(rc))
    if (auto* comp = dynamic_cast<ZRLV*>(bo); comp && comp->IsSFCompLV()) out.push_back(comp);
  return out;
}

bool SFSelected(const ZRBOZuordnung* record, const ZRBO* bo) {
  if (!record || !record->GetSelection()) return false;
  for (ZRBO* s : *record->GetSelection())
    if (s == bo) return true;
  return false;
}

}  // namespace

// ---- the links both kinds share ---------------------------------------------------------------

const ZRRuntimeClass* ZRSFLinks::CompClass() { return ZRSFLVComp::GetThisClass(); }

void ZRSFLinks::GetVorwertArray(ZRLV* lv, ZRPtrArray<ZRLV*>& array, int recursive) {
  for (ZRLV* comp : SFCompReferences(lv)) {
    // This check also ends the recursion: comp is entered before its own links are followed, so a
    // cycle stops at the second meeting. With A linked to B and C, and B linked to C, the result
    // for A is B, C.
    if (array.Find(comp) >= 0) continue;
    array.Add(comp);
    if (recursive) GetVorwertArray(comp, array, recursive);
  }
}

// Null for a null owner, an empty OZ, an LV without previous values or an OZ that is not found. A
// comp the owner does not link raises the range error instead; that also stops a null comp, which
// is not in the list, before it is used.
ZRLVPosition* ZRSFLinks::GetVorwertItemPtr(ZRLV* owner, ZRLV* comp, const ZRString& oz) {
  if (!owner || oz.IsEmpty() || !owner->GetLVGrunddaten()->HasVorwert()) return nullptr;
  const std::vector<ZRLV*> refs = SFCompReferences(owner);
  bool referenced = false;
  for (ZRLV* r : refs) referenced = referenced || r == comp;
  if (!referenced) throw ZRRangeException(0, static_cast<int>(refs.size()) - 1, -1);
  ZRLVItemTree* tree = comp->GetLVItemTree();
  std::vector<ZRNode*> stack;
  if (tree && tree->GetRoot()) stack.push_back(tree->GetRoot());
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node); item && item->IsLVItemPosition())
      if (item->GetOrdnungsZahlRef() == oz)
        if (auto* pos = dynamic_cast<ZRLVPosition*>(item)) return pos;
    // Pushed from last to first, so the first child is taken next. The walk is in pre-order, and
    // the first match in that order is returned.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRNode* child = node->GetChildAt(i)) stack.push_back(child);
  }
  return nullptr;
}

void ZRSFLinks::CreateZuordnungsArray(ZRLV* owner, ZRBOZuordnungArray& list) {
  // Called with its class name, so the base version runs even if the owner's class overrides it;
  // an override that delegates here is not entered again.
  owner->ZRLV::CreateZuordnungsArray(list);
  ZRProjekt* project = owner->GetProject();
  if (!project) return;
  auto* record = new ZRBOZuordnung(kKindSFComp, 1, &SFCompCheckThunk, &SFCompRemoveThunk);
  auto* candidates = new ZRPtrArray<ZRBO*>;
  for (ZRBO* bo : project->GetBOArr(CompClass()))
    if (bo != owner) candidates->Add(bo);
  auto* selection = new ZRPtrArray<ZRBO*>;
  for (ZRLV* comp : SFCompReferences(owner)) selection->Add(comp);
  record->SetArrays(candidates, selection);
  list.Add(record);
}

int ZRSFLinks::ApplyVerknuepfungen(ZRLV* owner, const ZRBOZuordnungArray& list) {
  // A change of links is a change of the LV: nothing when it may not be changed.
  if (!owner->IsModifyAllowed(1)) return 1;
  owner->ZRLV::ApplyVerknuepfungen(list);
  ZRLVGrunddaten* data = owner->GetLVGrunddaten();
  bool ksChanged = false, vwChanged = false;
  for (int i = 0; i < list.GetSize(); ++i) {
    const ZRBOZuordnung* record = list.GetAt(i);
    if (!record || record->GetKind() != kKindSFComp) continue;
    const std::vector<ZRLV*> current = SFCompReferences(owner);
    for (auto it = current.rbegin(); it != current.rend(); ++it) {
      ZRLV* comp = *it;
      // Every link goes first, even one that stays, and the selected ones are added again below,
      // so the reference order follows the selection. With links B, C and the selection C, D, both
      // B and C are removed, only B also loses the references into it, and then C and D are added.
      owner->RemoveReference(comp);
      if (SFSelected(record, comp)) continue;
      owner->DropReferencesInto(comp);
      vwChanged = true;
    }
    if (!record->GetSelection()) continue;
    for (ZRBO* bo : *record->GetSelection()) {
      auto* comp = dynamic_cast<ZRLV*>(bo);
      if (!comp || owner->IsReferenced(comp)) continue;
      if (!owner->AddReference(comp)) continue;
      // Also set for a link that was only removed and put back, so an unchanged selection that is
      // not empty still leads to the update below.
      vwChanged = true;
      // An LV without a cost structure takes that of the first added component that has one.
      if (!data->GetKostenstrukturPtr())
        if (ZRBO* ks = comp->GetLVGrunddaten()->GetKostenstrukturPtr()) {
          data->SetKostenstruktur(ks);
          ksChanged = true;
        }
    }
  }
  if (!ksChanged && !vwChanged) return 1;
  ZRSColl<int>& flags = owner->GetChangedFlags();
  auto setFlag = [&flags](int index, bool on) {
    if (index < flags.GetSize()) flags.SetAt(index, on ? 1 : 0);
  };
  if (ksChanged) setFlag(2, true);
  if (vwChanged) setFlag(4, true);
  // Set up before the update, so the flags are cleared even when UpdateLVGuarded throws. Flag 7 is
  // not set in this function but is cleared with the other two.
  korvel::ScopeExit clear([&setFlag] {
    for (int index : {2, 4, 7}) setFlag(index, false);
  });
  owner->UpdateLVGuarded();
  return 1;
}

unsigned ZRSFLinks::CheckCompVerknuepfung(ZRLV* owner, ZRBO* bo, const ZRBOZuordnungArray& list) {
  // The same rules as for the choice in the dialog: one cost structure for
  // all, not the LV itself, no cycle.
  return owner->CheckVorwertVerknuepfung(bo, list) ? kSFCompRefused : 0;
}

// Refuses whatever the arguments are. ApplyVerknuepfungen does not call it itself when it removes
// links.
unsigned ZRSFLinks::CheckRemoveComp(ZRBO* /*bo*/, const ZRBOZuordnungArray& /*list*/, RemoveRefState& state) {
  state = REMOVEREF_IN_USE;
  return kSFRemoveCompMessage;
}

void ZRSFLinks::AddStammdatenTypes(ZRPtrArray<const ZRRuntimeClass*>& classes) {
  classes.Add(ZRAusbaustufe::GetThisClass());
  classes.Add(ZRPMSBO::GetThisClass());
}

int ZRSFLinks::CanReference(ZRLV* owner, const ZRRuntimeClass* rc) {
  return owner->ZRLV::CanReference(rc) || (rc && rc->IsDerivedFrom(CompClass())) ? 1 : 0;
}

int ZRSFLinks::FlagState(int flagId) {
  static const std::vector<int> states = [] {
    // Built once, on the first call: 57 entries, 0 for the six ids named here and 2 for the
    // others. Id 17 gives 0, id 18 gives 2, and id 57 is out of range and gives 0.
    std::vector<int> s;
    for (int id = 0; id <= 56; ++id) {
      const bool off = id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
      s.push_back(off ? 0 : 2);
    }
    return s;
  }();
  if (flagId < 0 || flagId >= static_cast<int>(states.size())) return 0;
  return states[static_cast<size_t>(flagId)];
}

// ---- the SF LV ----------------------------------------------------------------------------------

ZRBOCategory& ZRSFLV::Category() {
  // A local static is made on the first call, so the category is ready even if another static
  // object asks for it before the constants below are initialised.
  static ZRBOCategory category(ZRSFLV::GetThisClass(), 8531, 8530, 16552, 0, 8772, kSFCategoryCommands, nullptr);
  return category;
}

ZRBOCategory& ZRSFLVComp::Category() {
  static ZRBOCategory category(ZRSFLVComp::GetThisClass(), 8528, 8712, 16551, 0, 8773, kSFCategoryCommands,
                               nullptr);
  return category;
}

namespace {
// The categories exist from the library's start, like the class registrations.
const ZRBOCategory& g_sfCategory = ZRSFLV::Category();
const ZRBOCategory& g_sfCompCategory = ZRSFLVComp::Category();
}  // namespace

ZRSFLV::ZRSFLV() = default;
// Takes nothing from the other LV: the result is like a newly constructed one, and a member added
// later would not be copied here either.
ZRSFLV::ZRSFLV(const ZRSFLV& /*other*/) : ZRSFLV() {}
ZRSFLV::~ZRSFLV() = default;

void ZRSFLV::ReInitialize() { ZRLV::ReInitialize(); }


// ---- the SF component LV ---------------------------------------------------------------------

ZRSFLVComp::ZRSFLVComp() = default;
ZRSFLVComp::ZRSFLVComp(const ZRSFLVComp& /*other*/) : ZRSFLVComp() {}
ZRSFLVComp::~ZRSFLVComp() = default;


void ZRSFLVComp::CalcChildQuantities(unsigned char type, ZRLVItem* item, ZRNumber quantity) {
  auto* own = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!own || !own->IsLVItemPosItem()) return;
  // Read before SetMenge overwrites it, since the ratio below needs the old quantity.
  const ZRNumber old = own->GetMenge(type);
  own->SetMenge(type, ZRFormulaNumber(quantity), 0);
  for (int i = 0; i < own->GetNumChilds(); ++i) {
    auto* child = dynamic_cast<ZRLVLeistungsItem*>(own->GetChildAt(i));
    if (!child) continue;
    if (!child->IsMengenbezug()) {
      // A parent that goes from 10 to 20 turns a child's 4 into 4 * 10 / 20 = 2, so child times
      // parent stays 40. If one of the three quantities is empty or the new one is zero, the child
      // keeps its value; this also rules out a division by zero.
      const ZRNumber c = child->GetMenge(type);
      // Old over new: the child's share of the parent's old quantity.
      if (!c.IsEmpty() && !old.IsEmpty() && !quantity.IsEmpty() && quantity.GetRawValue() != 0)
        child->SetMenge(type, ZRFormulaNumber(c * old / quantity), 0);
    }
    // Outside the condition: children with a quantity reference are not rescaled but are still
    // notified.
    theActionPool.ExecuteActionsFor(this, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, child);
  }
}

// ---- grid tables ---------------------------------------------------------------------------------

void ZRSFLV::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  InitLvKindGrid(*this, LvKindGrid::SFItem, out);
  m_itemTabKeyFieldId = 2830;
}

void ZRSFLV::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { InitLvKindGrid(*this, LvKindGrid::SFKas, out); }

// ---- grid tables ---------------------------------------------------------------------------------

void ZRSFLVComp::InitItemTabDef(ZRArray<ZRTableColumnDescription>& out) {
  InitLvKindGrid(*this, LvKindGrid::SFCompItem, out);
  m_itemTabKeyFieldId = 2830;
}

void ZRSFLVComp::InitKasTabDef(ZRArray<ZRTableColumnDescription>& out) { InitLvKindGrid(*this, LvKindGrid::SFCompKas, out); }
