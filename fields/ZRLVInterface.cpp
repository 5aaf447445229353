// The LV field interface: construction, the report protocol, the row helpers
// and the typed entry points. Every entry point empties its output first and
// lets no exception out: a read that fails answers 1 with an empty output, a
// write that fails answers 2 (refused).

#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"

#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRPtrArray.h"

// Gives access to an LV's values by row and field id. A read or write looks at the runtime class
// of the row's object and passes on to the method for that kind of row, or to a dictionary entry
// found by the field id. Plain number and currency calls are converted and run through the formula
// overloads, which hold the exception handling. The report calls go to m_reportInterface, which
// exists only when the object was constructed with the LV constructor; otherwise they do nothing
// or answer a neutral value.
ZRLVInterface::ZRLVInterface() = default;

// The filter pointer refers to an object inside the LV, so it is valid only as long as the LV is.
// The report source receives this object while it is still under construction. A null LV is
// accepted and leaves the filter pointer null.
ZRLVInterface::ZRLVInterface(ZRLV* lv) : m_lv(lv) {
  m_dataFilter = lv ? &lv->GetZRDataFilter() : nullptr;
  ZRLVInterface::InitFilter();
  m_reportInterface = new ZRLVReportInterface(this);
  InitDictionaries();
}

// Only the report source is owned here; the filter belongs to the LV. After the default
// constructor the pointer is null and the delete does nothing.
ZRLVInterface::~ZRLVInterface() { delete m_reportInterface; }

ZRModelObject* ZRLVInterface::GetBO() { return m_lv; }

// ---- report protocol -------------------------------------------------------------------------

void ZRLVInterface::InitializeForReport() {
  if (m_reportInterface) m_reportInterface->InitializeForReport();
}
void ZRLVInterface::AfterGenerateReport() {
  if (m_reportInterface) m_reportInterface->AfterGenerateReport();
}
// Without a report source the text argument stays as it was and an empty string is returned.
ZRString ZRLVInterface::GetValue(ZRString& text, const ZRString& picture) {
  return m_reportInterface ? m_reportInterface->GetValue(text, picture) : ZRString();
}
void ZRLVInterface::SetValue(int value) {
  if (m_reportInterface) m_reportInterface->SetValue(value);
}
void ZRLVInterface::Next() {
  if (m_reportInterface) m_reportInterface->Next();
}
void ZRLVInterface::GotoParent(unsigned elementId) {
  if (m_reportInterface) m_reportInterface->GotoParent(elementId);
}
int ZRLVInterface::GotoChild(unsigned elementId, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  return m_reportInterface ? m_reportInterface->GotoChild(elementId, parameters) : 0;
}
void ZRLVInterface::Reset() {
  if (m_reportInterface) m_reportInterface->Reset();
}
// Answers 1 without a report source, so a loop that runs until IsDone ends before its first step.
int ZRLVInterface::IsDone() { return m_reportInterface ? m_reportInterface->IsDone() : 1; }
int ZRLVInterface::GetLevel() { return m_reportInterface ? m_reportInterface->GetLevel() : 0; }

// ---- the item filter (neutral until the item filter fills it) ---------------------------------


// ---- links of an item ---------------------------------------------------------------------------

int ZRLVInterface::CheckKASVerknuepfung(ZRLVLeistungsItem* item) {
  return item && item->GetRealKostenAnsatzTree() ? 1 : 0;
}

// Stops at the first system whose tree answers a group array for the item; systems without a tree
// are passed over.
int ZRLVInterface::CheckGLDSYSVerknuepfung(ZRLVLeistungsItem* item) {
  if (!m_lv || !item) return 0;
  ZRPtrArray<ZRGLD*> systems;
  m_lv->GetGLDSYSArray(systems);
  for (ZRGLD* gld : systems) {
    ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
    if (tree && tree->GetGroupItemArrayForLVItem(item)) return 1;
  }
  return 0;
}

ZRKostenart* ZRLVInterface::GetKartPtr(int index) { return m_lv && index >= 0 ? m_lv->GetKartPtr(index) : nullptr; }
ZRKostenart* ZRLVInterface::GetHKartPtr(int index) { return m_lv && index >= 0 ? m_lv->GetHKartPtr(index) : nullptr; }

// ---- row helpers ------------------------------------------------------------------------------

bool ZRLVInterface::IsGLDMode() { return m_lv && m_lv->GetActiveGLD(); }

bool ZRLVInterface::IsKind3CostType3() { return m_lv && m_lv->GetLvType() == 3 && m_lv->GetKostenTyp() == 3; }

ZRGLDPosItem* ZRLVInterface::LeafOf(const ZRRowId& row) {
  // The key names a leaf only while a GLD is active, and only one of the
  // leaves that hold the row's item: a key from the grid is never taken as an
  // object without that test.
  const std::uintptr_t key = row.GetKey();
  if (key == 0 || !IsGLDMode()) return nullptr;
  auto* item = dynamic_cast<ZRLVItem*>(row.GetObject());
  // IsGLDMode has already made sure that both the LV and its active GLD exist.
  ZRGLDTree* tree = item ? m_lv->GetActiveGLD()->GetTree() : nullptr;
  ZRPtrArray<ZRGLDItem*>* leaves = tree ? tree->GetGroupItemArrayForLVItem(item) : nullptr;
  if (!leaves) return nullptr;
  // The addresses are compared as numbers, so the key itself is never dereferenced; the object
  // returned comes from the tree's own list.
  for (ZRGLDItem* leaf : *leaves)
    if (reinterpret_cast<std::uintptr_t>(leaf) == key) return dynamic_cast<ZRGLDPosItem*>(leaf);
  return nullptr;
}

// The index is a position in the array the LV fills anew on each call, so the upper bound can be
// tested only after the fill.
ZRGLD* ZRLVInterface::GldSystemAt(int index) {
  if (!m_lv || index < 0) return nullptr;
  ZRPtrArray<ZRGLD*> systems;
  m_lv->GetGLDSYSArray(systems);
  return index < systems.GetSize() ? systems[index] : nullptr;
}

ZRLV* ZRLVInterface::VorwertLVAt(int index) {
  if (!m_lv || index < 0) return nullptr;
  ZRPtrArray<ZRLV*> lvs;
  m_lv->GetVorwertArray(m_lv, lvs, 1);
  return index < lvs.GetSize() ? lvs[index] : nullptr;
}

// Both tests must agree; the second is not asked once the first has refused.
bool ZRLVInterface::MayChange(ZRLVLeistungsItem& item) {
  return item.IsModifyAllowedGroupOrPosition() && item.IsModifyAllowed(0) != 0;
}

void ZRLVInterface::Fire(unsigned id, long parameter, void* data) {
  theActionPool.ExecuteActionsFor(m_lv, id, parameter, data);
}

// Uses its own stack instead of recursion. Children are pushed last to first so that they are
// popped first to last: for children A and B, where A has A1 and A2, the result is A, A1, A2, B.
// The item itself is not in the list, and null nodes are dropped with whatever would hang below
// them.
std::vector<ZRLVItem*> ZRLVInterface::Descendants(ZRLVItem& item) {
  std::vector<ZRLVItem*> below;
  std::vector<ZRLVItem*> stack;
  for (int i = item.GetNumChilds() - 1; i >= 0; --i) stack.push_back(ZRLVItem::FromNode(item.GetChildAt(i)));
  while (!stack.empty()) {
    ZRLVItem* it = stack.back();
    stack.pop_back();
    if (!it) continue;
    below.push_back(it);
    for (int i = it->GetNumChilds() - 1; i >= 0; --i) stack.push_back(ZRLVItem::FromNode(it->GetChildAt(i)));
  }
  return below;
}

// The list is complete before the first action runs, so an action that rearranges the tree does
// not disturb the walk. The entries are plain pointers, so no action may delete an item that is
// still to come.
void ZRLVInterface::FireForDescendants(ZRLVLeistungsItem& item, unsigned id, long parameter) {
  for (ZRLVItem* it : Descendants(item)) Fire(id, parameter, it);
}

// An item that has a variant position reports to that one, even if it is a variant itself; without
// a partner nothing is fired.
void ZRLVInterface::FireForVariantPartner(ZRLVLeistungsItem& item, unsigned id) {
  ZRLVLeistungsItem* partner = nullptr;
  if (item.HasVariantpos()) {
    partner = item.GetVariantpos();
  } else if (item.IsVariantpos()) {
    partner = item.GetBasispos();
  }
  if (partner) Fire(id, 0, partner);
}

// ---- typed entry points ---------------------------------------------------------------------

int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRDate& out) {
  return ZRInterface::GetFieldValue(row, id, out);
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRDate value) {
  return ZRInterface::SetFieldValue(row, id, value);
}

// The qualified call is not virtual: an override of the formula overload in a derived class is not
// reached from here. Only the number part of the result is handed out, with the status unchanged.
int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRNumber& out) {
  ZRFormulaNumber value;
  const int status = ZRLVInterface::GetFieldValue(row, id, value);
  out = static_cast<const ZRNumber&>(value);
  return status;
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRNumber value) {
  return ZRLVInterface::SetFieldValue(row, id, ZRFormulaNumber(value));
}

// After a failed read the result is still an empty amount in the calculation currency, because the
// formula overload sets that before it does anything else.
int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRCurrencyNumber& out) {
  ZRFormulaCurrencyNumber value;
  const int status = ZRLVInterface::GetFieldValue(row, id, value);
  out = ZRCurrencyNumber(value.GetValue(), value.GetCurrency());
  return status;
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRCurrencyNumber value) {
  return ZRLVInterface::SetFieldValue(row, id, ZRFormulaCurrencyNumber(value));
}

// Objects of a kind not named here go to the base, unlike in the currency overload. The output is
// emptied again in the catch block, since a handler may have written to it before it threw.
int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaNumber& out) {
  out = ZRFormulaNumber();
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) return GetNumberOfItem(row, *item, id, out);
    if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) return GetNumberOfViewRow(*viewRow, id, out);
    if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) return GetNumberOfBasisdaten(row, *record, id, out);
    return ZRInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out = ZRFormulaNumber();
    return 1;
  }
}

// Only service items report their own result. For a row without object, another kind of object or
// an id without setter, nothing is stored and the answer is 0.
CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaNumber value) {
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 0;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) return SetNumberOfItem(row, *item, id, value);
    if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) {
      // The plain number dictionary wins: an id found there is not looked up among the formulas,
      // even when its entry has no setter.
      if (const NumberActionBasisdatenIpd* e = m_numberDictBasisIpd.Lookup(id)) {
        if (e->set) e->set(*record, value);
      } else if (const FormulaNumberActionBasisdatenIpd* f = m_formulaNumberDictBasisIpd.Lookup(id)) {
        if (f->set) {
          // Evaluated before it is stored, with the record as the context for the symbols, so that
          // the setter receives the computed value.
          value.Evaluate(&ZRLVBasisdatenIpd::EvalSymbol, record);
          f->set(*record, value);
        }
      }
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber& out) {
  // Without a case of its own a field answers an empty amount in the
  // calculation currency; the base is never asked.
  out = ZRFormulaCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
  try {
    ZRModelObject* object = row.GetObject();
    // A row without object needs no test of its own: the casts of a null pointer give null and the
    // read ends with 1.
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) return GetCurrencyOfItem(row, *item, id, out);
    if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) return GetCurrencyOfViewRow(*viewRow, id, out);
    return 1;
  } catch (...) {
    out = ZRFormulaCurrencyNumber(ZRNumber(), theCurrencyConversionManager.GetBOKeyKAW());
    return 1;
  }
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRFormulaCurrencyNumber value) {
  try {
    ZRModelObject* object = row.GetObject();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      // SetCurrencyOfItem returns nothing, so a refusal can show in the answer only through an
      // exception, as 2.
      SetCurrencyOfItem(*item, id, value);
    } else if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) {
      // Through the row, so a virtual row or a locked item refuses it too.
      if (id == 4732 && viewRow->GetKostenansatzItem()) viewRow->SetAnsatz(value);
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRModelObject*& out) {
  out = nullptr;
  try {
    ZRModelObject* object = row.GetObject();
    if (!object) return 1;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      if (const VoidPtrCObjectActionItem* e = m_voidPtrCObjectDictItem.Lookup(id)) {
        // An id found in the dictionary answers 2 even when it has no getter or the getter gives
        // null; callers have to test the pointer as well as the status.
        if (e->get) out = e->get(*item);
        return 2;
      }
      // The id carries the index of the GLD system: 50003 asks for index 3.
      if (id >= 50000 && id <= 50999) {
        ZRGLD* gld = GldSystemAt(static_cast<int>(id - 50000));
        ZRGLDTree* tree = gld ? gld->GetTree() : nullptr;
        if (!tree || !(item->IsLVItemPosition() || item->IsLVItemInternPosition())) return 1;
        ZRPtrArray<ZRGLDGroupItem*> groups;
        // The item must be connected to exactly one group; with several there is no single unit to
        // answer.
        if (!tree->GetGroupItemArrayForLVItem(item, groups) || groups.GetSize() != 1 || !groups[0]) return 1;
        // The unit is not taken from the LV's own system. The group's key is looked up in the tree
        // of the source GLD, and the group found there supplies it; a missing source, tree or
        // group means no value.
        ZRGLD* source = gld->GetSourceBO();
        ZRGLDTree* sourceTree = source ? source->GetTree() : nullptr;
        auto* group = sourceTree ? dynamic_cast<ZRGLDGroupItem*>(sourceTree->GetItem(groups[0]->GetKeyValue()))
                                 : nullptr;
        if (!group) return 1;
        out = group->GetEinh();
        return 2;
      }
      return 1;
    }
    if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) {
      const VoidPtrCObjectActionKasViewItem* e = m_voidPtrCObjectDictKasViewItem.Lookup(id);
      if (!e) return 1;
      if (e->get) out = e->get(*viewRow);
      // View rows answer 4 where items and records answer 2.
      return 4;
    }
    if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) {
      // An id outside the dictionary has no value: it is asked for first, so
      // no empty entry ever enters the process-wide table.
      const VoidPtrCObjectActionBasisdatenIpd* e = m_voidPtrCObjectDictBasisIpd.Lookup(id);
      if (!e) return 1;
      if (e->get) out = e->get(*record);
      return 2;
    }
    return 1;
  } catch (...) {
    out = nullptr;
    return 1;
  }
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRModelObject* value) {
  try {
    ZRModelObject* object = row.GetObject();
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) {
      const VoidPtrCObjectActionItem* e = m_voidPtrCObjectDictItem.Lookup(id);
      if (e && e->set) {
        e->set(*item, value);
        // Fired after the setter, so that receivers of the action find the new value. Without a
        // setter nothing has changed and nothing is fired; base-data records are stored without an
        // action.
        Fire(ACTION_ITEM_VALUE_CHANGED, 0, item);
      }
    } else if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) {
      const VoidPtrCObjectActionBasisdatenIpd* e = m_voidPtrCObjectDictBasisIpd.Lookup(id);
      if (e && e->set) e->set(*record, value);
    }
    return 0;
  } catch (...) {
    return 2;
  }
}

int ZRLVInterface::GetFieldValue(const ZRRowId& row, unsigned id, ZRString& out) {
  out.clear();
  try {
    ZRModelObject* object = row.GetObject();
    // A row without object is not an error for texts: its key selects the header row. The number
    // overload answers 1 for the same row.
    if (!object) return GetTextOfHeader(row.GetKey(), id, out);
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) return GetTextOfItem(row, *item, id, out);
    if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) return GetTextOfViewRow(row, *viewRow, id, out);
    if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) {
      const StringActionBasisdatenIpd* e = m_stringDictBasisIpd.Lookup(id);
      if (!e) return 1;
      if (e->get) out = e->get(*record);
      return 2;
    }
    return ZRInterface::GetFieldValue(row, id, out);
  } catch (...) {
    out.clear();
    return 1;
  }
}

CheckDataType ZRLVInterface::SetFieldValue(const ZRRowId& row, unsigned id, ZRString value) {
  try {
    // The base is tried first, and a write it accepts with 0 ends here. Any other answer leads on
    // to the handling by row kind below.
    if (ZRInterface::SetFieldValue(row, id, value) == 0) return 0;
    ZRModelObject* object = row.GetObject();
    if (!object) return 0;
    if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(object)) return SetTextOfItem(row, *item, id, value);
    if (auto* viewRow = dynamic_cast<ZRLVKasViewItem*>(object)) {
      ZRLVKostenAnsatzItem* line = viewRow->GetKostenansatzItem();
      ZRLVLeistungsItem* owner = viewRow->GetLeistungsItem();
      // Without a cost line there is nothing to write to, and a locked owner blocks the write;
      // both still answer 0. A line without an owning item is written without the permission test.
      if (!line || (owner && !MayChange(*owner))) return 0;
      if (id == 9229) {
        line->SetBemerkung(value);
      } else if (id == 17607) {
        line->SetNuInfo(value);
      } else if (id == 20090) {
        line->SetEkId(value);
      }
      return 0;
    }
    if (auto* record = dynamic_cast<ZRLVBasisdatenIpd*>(object)) {
      const StringActionBasisdatenIpd* e = m_stringDictBasisIpd.Lookup(id);
      if (e && e->set) e->set(*record, value);
    }
    return 0;
  } catch (...) {
    return 2;
  }
}
