#include "items/ZRLVItem.h"

#include <cmath>

#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemLinks.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRCurrencyKAW.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRDatabase.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "order/ZRLVSpur.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRException.h"
#include "support/ZRStringUtil.h"
#include "support/ZRFastCast.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVItem, ZRPersistent, 4667)

const ZRExtendedNumber ZREmptyExtendedNumber;

namespace {

// The three pass-on labels (resource strings 16827 to 16829), loaded once.
ZRString g_weitergabeLabels[3];

constexpr std::uint32_t kFilterDefaults = 0x3u | (0x1u << 4) | (0x1u << 8);  // tree 3, condition 1, kernel
constexpr std::uint32_t kFilterMask = 0xFFFu;                                 // the four filter fields

}  // namespace

// ---------------------------------------------------------------------------
// construction

ZRLVItem::ZRLVItem() {
  m_parentRef.SetOwner(this);
  Initialize();
}

ZRLVItem::ZRLVItem(const ZRLVItem& other) : ZRBOItem(other), ZRNode(other), ZRLVNUItem(other) {
  m_parentRef.SetOwner(this);
  // A copy starts as a new item and takes over only what Copy takes over: the
  // kernel bit, the KAS filter status and the new-in-UP flag stay those of a
  // new item.
  Initialize();
  ZRLVItem::Copy(const_cast<ZRLVItem&>(other));
}

ZRLVItem& ZRLVItem::operator=(const ZRLVItem& other) {
  if (this == &other) return *this;
  ZRBOItem::operator=(other);
  ZRNode::operator=(other);
  ZRLVNUItem::operator=(other);
  m_aktMengenfeld = other.m_aktMengenfeld;
  m_filterWord = other.m_filterWord;
  m_newInUP = other.m_newInUP;
  m_kasFilterStatus = other.m_kasFilterStatus;
  m_childNum = other.m_childNum;
  m_ownOrChildTS = other.m_ownOrChildTS;
  SetAllocatedMemoryITL2(other.GetAllocatedMemoryITL2());
  // Node links, parent reference, GLD item and calc values stay the target's own.
  return *this;
}

ZRLVItem::~ZRLVItem() {
  // Links of subcontractor positions that hold this item let go of it.
  ZRLVNuPosItemZuordnung::SourceGone(this);
  // So do the lineage records of order LVs that cache it.
  ZRLVSpur::ItemGone(this);
  // So do the items of other LVs and the evaluation rows that point at it.
  korvel::itemlinks::TargetGone(this);
  ReleaseCalcValues();
}

ZRModelObject* ZRLVItem::Dup() const { return new ZRLVItem(*this); }

void ZRLVItem::Initialize() {
  m_filterWord = (m_filterWord & ~kFilterMask) | kFilterDefaults;
  m_kasFilterStatus = 0;
  m_ownOrChildTS = 0;
  m_parentRef = static_cast<ZRLVItem*>(nullptr);
  m_childNum = 0;
  m_aktMengenfeld = 0;
  // No GLD item and no memory figure.
  m_rare.Reset();
  LoadLvWeitergabeFlagsExtern();
  m_newInUP = false;
  m_calcValues = nullptr;  // nothing is released: a new item holds none
}

void ZRLVItem::ReInitialize() {
  ZRBOItem::ReInitialize();
  m_kasFilterStatus = 0;
  m_ownOrChildTS = 0;
  m_parentRef = static_cast<ZRLVItem*>(nullptr);
  SetWeitergabeStatus(0);
  m_aktMengenfeld = 0;
  // No GLD item and no memory figure.
  m_rare.Reset();
  LoadLvWeitergabeFlagsExtern();
  m_newInUP = false;
  if (m_calcValues) m_calcValues->ClearAllCalculations();
}

void ZRLVItem::Copy(ZRLVItem& source) {
  SetTreeFilterState(source.GetTreeFilterState());
  SetConditionFilterState(source.GetConditionFilterState());
  m_aktMengenfeld = source.m_aktMengenfeld;
  ReleaseCalcValues();
}

void ZRLVItem::ReleaseCalcValues() {
  ZRLVCalcValuesOfLVItem* values = m_calcValues;
  m_calcValues = nullptr;
  if (values && values->Release()) delete values;
}

void ZRLVItem::SetCalcValues(ZRLVCalcValuesOfLVItem* values) {
  if (values == m_calcValues) return;
  ReleaseCalcValues();
  m_calcValues = values;
}

const ZRLVCalcValuesOfLVItem* ZRLVItem::GetCalcArray() const {
  return m_calcValues ? m_calcValues->GetCalcArray() : nullptr;
}

// ---------------------------------------------------------------------------
// persistence

void ZRLVItem::DoDataExchange(ZRDataExchange& dx) {
  ZRPersistent::DoDataExchange(dx);
  // The child number is kept in every item table under the class id of the
  // item base, whatever the dynamic class.
  const unsigned short classId = ClassId();
  switch (dx.GetCommand()) {
    case ZRDataExchange::DX_DECLARE:
      dx.AddTabCol(ZR_ALL_TABLES, "CHILDNUM", "m_childNum", ZRColType::Integer, classId);
      break;
    case ZRDataExchange::DX_LOAD: {
      dx.MapFk("m_childNum", ZR_ALL_TABLES, "CHILDNUM");
      long long v = 0;
      dx.GetData(ZR_ALL_TABLES, "CHILDNUM", v);
      m_childNum = static_cast<unsigned short>(v);
      break;
    }
    case ZRDataExchange::DX_STORE: {
      ZRPObjId id{};
      bool registered = false;
      if (ZRPersistent::HasForeignKeyValues()) {
        const ZRRuntimeClass* rc = theClassManager.GetRuntimeClassById(classId);
        registered = ZRPersistent::FindForeignKeyValue("m_childNum", rc ? rc->m_className : "ZRLVItem", id);
      }
      if (registered && korvel::pid::IsValid(id)) {
        dx.SetData(ZR_ALL_TABLES, "CHILDNUM", id);
        long long v = 0;
        dx.GetData(ZR_ALL_TABLES, "CHILDNUM", v);
        m_childNum = static_cast<unsigned short>(v);
      } else {
        dx.SetData(ZR_ALL_TABLES, "CHILDNUM", static_cast<long long>(m_childNum));
      }
      break;
    }
    case ZRDataExchange::DX_REDECLARE:
      if (dx.GetMemberName() == "m_childNum")
        dx.SetTabCol(ZR_ALL_TABLES, "CHILDNUM", "m_childNum", ZRColType::Integer, classId);
      break;
    default:
      break;
  }
  // The creation stamp beside it: an object stored without one gets the
  // present, written as it was taken (the kept form reads back the same).
  const bool fresh = dx.GetCommand() == ZRDataExchange::DX_STORE && !m_timestamp.IsValid();
  ZRTimestamp stamp = fresh ? ZRTimestamp(ZRTimestamp::SPECIAL_NOW) : m_timestamp.Get();
  if (fresh) m_timestamp = stamp;
  dx.Exchange(ZR_ALL_TABLES, "TSTAMP", "m_timestamp", stamp, classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_timestamp = stamp;
}

ZRBO* ZRLVItem::GetBo() { return GetLv(0); }

// ---------------------------------------------------------------------------
// state

void ZRLVItem::SetModified(int flag) {
  if (flag == 1) {
    if (ZRLV* lv = GetLv(0)) lv->SetModified(1);
  }
  ZRBOItem::SetModified(flag & 1);
}

void ZRLVItem::LoadLvWeitergabeFlagsExtern() {
  // Once per process, also when a label is missing: a missing resource text is
  // reported once, not at every new item.
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  g_weitergabeLabels[0] = LoadResourceString(16827);
  g_weitergabeLabels[1] = LoadResourceString(16828);
  g_weitergabeLabels[2] = LoadResourceString(16829);
}

ZRString ZRLVItem::GetWeitergabeStatusString() {
  const int status = GetWeitergabeStatus();
  if (status > 2) return {};
  ZRString label = g_weitergabeLabels[status];
  if (m_newInUP) label += "!";
  return label;
}

// ---------------------------------------------------------------------------
// LV and parent

ZRLV* ZRLVItem::GetLv(int) const { return nullptr; }

void ZRLVItem::SetParentRef(ZRLVItem* item) {
  if (m_parentRef.Get() != item) {
    m_parentRef = item;
    SetModified(1);
  }
}

void ZRLVItem::SetParentRef() {
  ZRLVItem* parent = FromNode(ZRNode::GetParent());
  if (parent && parent != m_parentRef.Get()) {
    m_parentRef = parent;
    SetModified(1);
  }
}

ZRLVItem* ZRLVItem::GetParentRef() {
  // A load asks every item for its parent once, while all of them are in
  // memory: a parent found by its id needs no description of the reference
  // (24 bytes per item kept for the life of the LV). Anything else goes the
  // usual way, which loads, checks and remembers.
  ZRLVItem* ref = nullptr;
  if (!m_parentRef.GetDescription() && korvel::pid::IsValid(m_parentRef.GetObjId())) {
    const int idx = m_parentRef.GetDbIdx() >= 0 ? m_parentRef.GetDbIdx() : GetDbIdx();
    if (ZRDatabase* db = theDatabaseManager.SafeGetDatabase(idx))
      if (ZRPersistent* found = db->LookUp(m_parentRef.GetObjId()); found && found->IsKindOf(ZRLVItem::GetThisClass()))
        ref = korvel::FastCast<ZRLVItem*>(found);
  }
  if (!ref) ref = m_parentRef.Get();
  if (!ref) {
    if (ZRLVItem* parent = FromNode(ZRNode::GetParent())) {
      m_parentRef = parent;
      SetModified(1);
      ref = parent;
    }
  }
  return ref;
}

// ---------------------------------------------------------------------------
// breakdown structure and node interface

ZRGLDItem* ZRLVItem::ActiveGLDItem(ZRGLDItem* item) { return item->IsActive() ? item : nullptr; }

int ZRLVItem::IsVirtualGLDContainerItem() const {
  ZRGLDItem* g = GetGLDItem();
  if (!g) return 0;
  return (g->IsLVItemReferenced() && !g->IsGLDGroupItem()) ? 0 : 1;
}

namespace {
// The LV item a GLD node stands for (null for none).
ZRNode* BoNodeOf(ZRNode* gldNode) {
  ZRGLDItem* g = ZRGLDItem::FromNode(gldNode);
  ZRLVItem* item = g ? g->GetBOItem() : nullptr;
  return item;  // the item's node part
}
}  // namespace

ZRNode* ZRLVItem::GetParent() const {
  if (ZRGLDItem* g = GetGLDItem()) {
    ZRGLDItem* gp = g->GetGLDParent();
    if (!gp) return nullptr;
    if (gp->IsLVItemReferenced()) return gp->GetBOItem();
    return ZRNode::GetParent();
  }
  return ZRNode::GetParent();
}

int ZRLVItem::GetIndex() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->GetIndex();
  return ZRNode::GetIndex();
}

ZRNode* ZRLVItem::GetPrevious() const {
  if (ZRGLDItem* g = GetGLDItem()) return BoNodeOf(g->GetPrevious());
  return ZRNode::GetPrevious();
}

ZRNode* ZRLVItem::GetNext() const {
  if (ZRGLDItem* g = GetGLDItem()) return BoNodeOf(g->GetNext());
  return ZRNode::GetNext();
}

ZRNode* ZRLVItem::GetPreviousSibling() const {
  if (GetGLDItem()) return nullptr;
  return ZRNode::GetPreviousSibling();
}

ZRNode* ZRLVItem::GetNextSibling() const {
  if (GetGLDItem()) return nullptr;
  return ZRNode::GetNextSibling();
}

int ZRLVItem::GetNumChilds() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->GetNumChilds();
  return ZRNode::GetNumChilds();
}

int ZRLVItem::GetLevel() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->GetLevel();
  // Climbs the breakdown-aware parents; a parent that cannot be reached ends the climb.
  int level = 0;
  const ZRLVItem* item = this;
  while (item->HasParent()) {
    const ZRLVItem* parent = FromNode(item->GetParent());
    if (!parent) break;
    ++level;
    item = parent;
  }
  return level;
}

int ZRLVItem::HasParent() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->HasParent();
  return ZRNode::HasParent();
}

int ZRLVItem::HasChilds() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->HasChilds();
  return ZRNode::HasChilds();
}

int ZRLVItem::IsRoot() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->IsRoot();
  return ZRNode::IsRoot();
}

ZRNode* ZRLVItem::GetChildAt(int index) const {
  if (IsVirtualGLDContainerItem()) return BoNodeOf(GetGLDItem()->GetChildAt(index));
  return ZRNode::GetChildAt(index);
}

ZRNode* ZRLVItem::GetFirstChild() const {
  if (IsVirtualGLDContainerItem()) return BoNodeOf(GetGLDItem()->GetFirstChild());
  return ZRNode::GetFirstChild();
}

ZRNode* ZRLVItem::GetLastChild() const {
  if (IsVirtualGLDContainerItem()) return BoNodeOf(GetGLDItem()->GetLastChild());
  return ZRNode::GetLastChild();
}

ZRLVItem* ZRLVItem::GetRoot() const {
  const ZRLVItem* item = this;
  while (item->HasParent()) {
    const ZRLVItem* parent = FromNode(item->GetParent());
    if (!parent) break;  // a GLD parent without loaded item: stop where we are
    item = parent;
  }
  return const_cast<ZRLVItem*>(item);
}

ZRLVItem* ZRLVItem::GetOrigLVRoot() const {
  const ZRNode* top = this;
  for (const ZRNode* p = top->ZRNode::GetParent(); p; p = p->ZRNode::GetParent()) top = p;
  if (const ZRLVItem* item = FromNode(top)) return const_cast<ZRLVItem*>(item);
  // A topmost node that is no item: the topmost item below it.
  const ZRLVItem* found = this;
  for (const ZRNode* p = ZRNode::GetParent(); p; p = p->ZRNode::GetParent())
    if (const ZRLVItem* item = FromNode(p)) found = item;
  return const_cast<ZRLVItem*>(found);
}

ZRLVItem* ZRLVItem::GetPreviousSiblingIgnoringTextpos() const {
  ZRLVItem* p = FromNode(GetPreviousSibling());
  while (p && p->IsLVItemTextPosition()) p = FromNode(p->GetPreviousSibling());
  return p;
}

ZRLVItem* ZRLVItem::GetNextSiblingIgnoringTextpos() const {
  ZRLVItem* p = FromNode(GetNextSibling());
  while (p && p->IsLVItemTextPosition()) p = FromNode(p->GetNextSibling());
  return p;
}

int ZRLVItem::GetNumChildsIgnoringTextpos() const {
  if (ZRGLDItem* g = GetGLDItem()) return g->GetNumChilds();
  const int n = GetNumChilds();
  int count = n;
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && child->IsLVItemTextPosition()) --count;
  }
  return count;
}

bool ZRLVItem::HasChildsIgnoringTextpos() const {
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && !child->IsLVItemTextPosition()) return true;
  }
  return false;
}

int ZRLVItem::GetTypeLevel() const {
  if (!HasParent()) return 0;
  const int ownType = GetLevelType();
  int count = 0;
  const ZRLVItem* item = this;
  while (item->HasParent()) {
    const ZRLVItem* parent = FromNode(item->GetParent());
    if (!parent) break;  // a parent that cannot be reached ends the climb
    ++count;
    if (parent->GetLevelType() != ownType) break;
    item = parent;
  }
  return count;
}

// ---------------------------------------------------------------------------
// child number and structure

void ZRLVItem::SetChildNum(const long& num) {
  if (static_cast<long>(m_childNum) != num) {
    m_childNum = static_cast<unsigned short>(num);
    SetModified(1);
  }
}

int ZRLVItem::InsertSiblingBeforeAfter(int before, ZRLVItem* item) {
  if (!item || !HasParent()) return 0;
  ZRNode* parent = GetParent();
  if (!parent) return 0;
  const int n = parent->GetNumChilds();
  bool inserted = false;
  for (int i = 0; i < n; ++i) {
    if (parent->GetChildAt(i) == static_cast<const ZRNode*>(this)) {
      if (before)
        parent->InsertChildAt(i, item);
      else
        parent->InsertChildAfter(i, item);
      inserted = true;
      break;
    }
  }
  // Nothing inserted (the item is not among its parent's children): nothing
  // changed, so nothing is marked and the caller learns it.
  if (!inserted) return 0;
  if (ZRLV* lv = GetLv(0)) lv->SetModified(1);
  return 1;
}

int ZRLVItem::IsDeletable() {
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && !child->IsDeletable()) return 0;
  }
  return 1;
}

int ZRLVItem::IsMoveable() {
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (child && !child->IsMoveable()) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// LV and calculation

void ZRLVItem::LVMustRecalc() { theActionPool.ExecuteActionsFor(this, ACTION_MUST_RECALC, ACTION_MUST_RECALC, nullptr); }

void ZRLVItem::AddToItemsMehrfachverarbeitung() {
  if (ZRLV* lv = GetLv()) lv->AddToItemsMehrfachverarbeitung(this);
}

ZRLVPosition* ZRLVItem::GetActiveComponent() { return IsComponentReferenced() ? GetComponent() : nullptr; }

// ---------------------------------------------------------------------------
// cost look-ups

namespace {
ZRNumber LookUp(ZRLVKostenTable* table, const ZRLVKostenartKey& key) {
  if (!table) return {};
  if (const ZRExtendedNumber* v = table->FindValue(key)) return ZRNumber(*v);
  return {};
}

// (main = k, no sub, "") then (main = sub = k, "").
ZRNumber LookUpMainThenBoth(ZRLVKostenTable* table, ZRKostenart* k) {
  if (!table) return {};
  if (const ZRExtendedNumber* v = table->FindValue(ZRLVKostenartKey(k, nullptr, ZRString())))
    return ZRNumber(*v);
  if (const ZRExtendedNumber* v = table->FindValue(ZRLVKostenartKey(k, k, ZRString()))) return ZRNumber(*v);
  return {};
}
}  // namespace

ZRNumber ZRLVItem::GetKosten(ZRKostenart* kostenart, int category, MengenTyp qt) {
  if (!kostenart) return {};
  return LookUpMainThenBoth(GetKosten(category, qt), kostenart);
}

ZRNumber ZRLVItem::GetKosten(const ZRString& currency, int category, MengenTyp qt) {
  if (currency.IsEmpty()) return {};
  return LookUp(GetKostenProCurrency(category, qt), ZRLVKostenartKey(nullptr, nullptr, currency));
}

ZRNumber ZRLVItem::GetKosten(const ZRString& currency, ZRKostenart* kostenart, int subType, int category,
                             MengenTyp qt) {
  if (currency.IsEmpty()) return {};
  const ZRLVKostenartKey key =
      subType ? ZRLVKostenartKey(nullptr, kostenart, currency) : ZRLVKostenartKey(kostenart, nullptr, currency);
  return LookUp(GetKostenProCurrency(category, qt), key);
}

ZRNumber ZRLVItem::GetKostenInKAW(const ZRString& currency, ZRKostenart* kostenart, int subType, int category,
                                  MengenTyp qt) {
  const ZRNumber value = GetKosten(currency, kostenart, subType, category, qt);
  return korvel::currency::ConvertToKAW(value, currency);
}

ZRNumber ZRLVItem::GetKASMenge(ZRKostenart* kostenart, int category, MengenTyp qt) {
  if (!kostenart) return {};
  return LookUpMainThenBoth(GetKASMengen(category, qt), kostenart);
}

ZRNumber ZRLVItem::GetKASStunde(ZRKostenart* kostenart, int category, MengenTyp qt) {
  if (!kostenart) return {};
  return LookUpMainThenBoth(GetKASStunden(category, qt), kostenart);
}

ZRNumber ZRLVItem::GetBASMenge(ZRStundenart* stundenart, int category, MengenTyp qt) {
  if (!stundenart) return {};
  ZRLVStundenartTable* table = GetBASMengen(category, qt);
  if (!table) return {};
  const ZRExtendedNumber* v = table->FindValue(stundenart);
  return v ? ZRNumber(*v) : ZRNumber();
}

ZRNumber ZRLVItem::GetBASStunden(ZRStundenart* stundenart, int category, MengenTyp qt) {
  if (!stundenart) return {};
  ZRLVStundenartTable* table = GetBASStunden(category, qt);
  if (!table) return {};
  const ZRExtendedNumber* v = table->FindValue(stundenart);
  return v ? ZRNumber(*v) : ZRNumber();
}

// ---------------------------------------------------------------------------
// formula symbols

bool ZRLVItem::EvalFormulaSymbol(ZRFormulaSymbol& symbol, void* context, ZRString& message) {
  try {
    ZRLVItem* item = static_cast<ZRLVItem*>(context);
    if (!item) return false;
    switch (symbol.GetType()) {
      case ZRFormulaSymbol::TypeVariable: {
        ZRString name = symbol.GetName();
        if (name.IsEmpty()) return false;
        if (!name.empty() && name.front() == '&') name.erase(0, 1);
        if (!name.empty() && name.back() == '&') name.pop_back();
        symbol.SetValue(item->GetParamValue(name));
        return true;
      }
      case ZRFormulaSymbol::TypeReference: {
        ZRNumber number;
        number.FromText(symbol.GetName(), ZRNumber::TextNumber);
        if (item->IsLVItemKostenAnsatz()) {
          symbol.SetValue(item->GetBasisdatenMenge(number));
          ZRLVBasisdatenIpd* record = item->GetBasisdatenReferenz(number);
          if (record && record->GetWaehrung()) message = LoadResourceString(19707);
          return true;
        }
        ZRLVItem* position = nullptr;
        if (item->IsLVItemPosition()) {
          position = item;
        } else if (item->IsLVItemInternPosition()) {
          position = static_cast<ZRLVInternPosition*>(item)->GetPosition();
        }
        if (!position) return false;
        symbol.SetValue(position->GetBasisdatenMenge(number));
        return true;
      }
      default:
        return false;
    }
  } catch (const ZRException&) {
    // An unreadable base-data number leaves the symbol unresolved.
    return false;
  }
}

// ---------------------------------------------------------------------------
// time schedule and mega root

void ZRLVItem::SetOwnOrChildWithOwnTSItemPtr() {
  m_ownOrChildTS = 0;
  ZRLV* lv = GetLv(0);
  const bool filtered = lv && lv->IsFiltered();
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (!child) continue;
    if (!filtered || child->IsInFilter()) {
      child->SetOwnOrChildWithOwnTSItemPtr();
      if (child->GetOwnOrChildWithOwnTSItemPtr()) m_ownOrChildTS = 1;
    }
  }
  if (HasTsItemPtr()) m_ownOrChildTS = 1;
}

int ZRLVItem::AddMegaChildNode(ZRLVItem* item) {
  if (!IsLVItemMegaRoot() || !item || !item->IsLVItemRoot()) return 0;
  // The LV root keeps its own parent: it still belongs to its LV.
  ZRPtrArray<ZRNode*>* children = GetChildArray();
  if (!children) {
    // Create the array through an append, then restore the root's parent.
    ZRNode* formerParent = item->ZRNode::GetParent();
    AddChild(item);
    item->ZRNode::SetParent(formerParent);
    return 1;
  }
  children->Add(item);
  return 1;
}

void ZRLVItem::CalculateMegaTreePart() {
  if (!IsLVItemMegaRoot() || !HasChilds()) return;
  ZRLV* lv = nullptr;
  const int n = GetNumChilds();
  for (int i = 0; i < n; ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (!child) continue;
    if (i == 0) {
      lv = child->GetLv(0);
      if (auto* self = korvel::FastCast<ZRLVLeistungsItem*>(this)) self->SetLVCache(lv);
    }
    if (child->IsLVItemMegaRoot()) child->CalculateMegaTreePart();
  }
  if (lv) {
    if (ZRLVCalculations* calc = lv->GetLVCalculations())
      ActualizeKostenAndMengen(calc, nullptr, lv->GetLvType(), 0, 255, nullptr);
  }
}
