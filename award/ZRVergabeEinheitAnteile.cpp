// The award unit's unit-price share definitions, its positions and the
// conditions of its bidders.

#include <memory>
#include <vector>

#include "award/ZRVergabeAnsatz.h"
#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "support/ZRTreeIterator.h"
#include "support/ZRFastCast.h"

// Keeps the unit's share definitions in one aggregate and reaches the positions and bidders that
// depend on them. A new list can be tested with the check method, which answers with a code, while
// the setter matches entries by key and changes the aggregate. Both ask the approaches of the
// unit's positions whether a definition may go, the first as a mere question, the second with the
// remove flag set. Each definition refers back to its unit, and that reference is set here after
// loading and again for every definition added later.
void ZRVergabeEinheit::AfterLoad() {
  ZRPersistentNode::AfterLoad();
  std::vector<ZRLvNuEpAnteilDefinition*> defs;
  m_nuAnteilDefAggr.GetAll(defs);
  for (ZRLvNuEpAnteilDefinition* def : defs) def->SetAeRef(this);
}

// Returns by how much the array grew, so entries it held before the call are not counted: 2 before
// and 5 after gives 3.
int ZRVergabeEinheit::GetEpAnteilDefs(ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs) {
  const int before = defs.GetSize();
  m_nuAnteilDefAggr.GetAll(defs);
  return defs.GetSize() - before;
}

int ZRVergabeEinheit::GetAnzEpAnt() {
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> defs;
  return GetEpAnteilDefs(defs);
}

// Returns 0 when the list is acceptable, otherwise the code of the first rule broken. The null
// test must stay in the first loop, because the later loops use the entries unchecked.
int ZRVergabeEinheit::CheckEpAnteilDefs(const ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs) {
  const int n = defs.GetSize();
  for (int i = 0; i < n; ++i)
    if (!defs[i] || defs[i]->GetKey().IsEmpty()) return 15584;
  for (int i = 0; i < n; ++i)
    if (defs[i]->GetBez().IsEmpty()) return 19456;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (defs[i]->GetKey() == defs[j]->GetKey()) return 15583;
  // A present definition whose key is missing from the new list would be dropped, so its removal
  // is only asked for here, with remove set to false.
  ZRPtrArray<ZRLvNuEpAnteilDefinition*> present;
  GetEpAnteilDefs(present);
  for (int p = 0; p < present.GetSize(); ++p) {
    bool kept = false;
    for (int i = 0; i < n && !kept; ++i) kept = defs[i]->GetKey() == present[p]->GetKey();
    if (!kept && !CheckRemoveEpAnteilDef(present[p], false)) return 15806;
  }
  return 0;
}

// With A and B present and B and C passed in, B is overwritten in place, A is removed and C is
// added as a copy. The passed objects stay with the caller.
bool ZRVergabeEinheit::SetEpAnteilDefs(const ZRPtrArray<ZRLvNuEpAnteilDefinition*>& defs) {
  std::vector<ZRLvNuEpAnteilDefinition*> leftOver;
  m_nuAnteilDefAggr.GetAll(leftOver);
  std::vector<std::unique_ptr<ZRLvNuEpAnteilDefinition>> added;
  for (int i = 0; i < defs.GetSize(); ++i) {
    ZRLvNuEpAnteilDefinition* def = defs[i];
    if (!def) continue;
    auto match = leftOver.begin();
    while (match != leftOver.end() && (*match)->GetKey() != def->GetKey()) ++match;
    if (match != leftOver.end()) {
      ZRLvNuEpAnteilDefinition* present = *match;
      // The comparison has to come before the assignment, since afterwards both sides would be
      // equal.
      const bool differs = !(*present == *def);
      *present = *def;
      if (differs) SetModified(1);
      // A matched definition leaves the list, so what remains at the end is exactly what has to be
      // removed.
      leftOver.erase(match);
    } else {
      added.push_back(std::make_unique<ZRLvNuEpAnteilDefinition>(*def));
    }
  }
  // The result tells only of definitions added or removed; a change of values alone marks the unit
  // as modified but returns false.
  if (added.empty() && leftOver.empty()) return false;
  // Shares priced for a definition that goes would lose their values.
  for (ZRLvNuEpAnteilDefinition* def : leftOver)
    if (!CheckRemoveEpAnteilDef(def, true)) return false;
  for (ZRLvNuEpAnteilDefinition* def : leftOver) m_nuAnteilDefAggr.Remove(def);
  for (std::unique_ptr<ZRLvNuEpAnteilDefinition>& def : added) {
    def->SetAeRef(this);
    m_nuAnteilDefAggr.Add(def.release());  // the aggregate holds it from now on
  }
  SetModified(1);
  return true;
}

// Asks the approach of each position and bidder pair and stops at the first refusal. Without
// bidders there is nothing to ask, so removal is allowed.
bool ZRVergabeEinheit::CheckRemoveEpAnteilDef(ZRLvNuEpAnteilDefinition* def, bool remove) {
  ZRPtrArray<ZRVergabeBieter*> bidders;
  GetBieter(bidders, NuBieterReal, 0);
  if (bidders.GetSize() == 0) return true;
  ZRPtrArray<ZRLVLeistungsItem*> positions;
  GetPositionArray(positions);
  for (int p = 0; p < positions.GetSize(); ++p) {
    for (int b = 0; b < bidders.GetSize(); ++b) {
      ZRVergabeAnsatz* parent = nullptr;
      ZRVergabeAnsatz* approach = positions[p]->GetVergabeAnsatz(this, bidders[b], parent);
      if (approach && !approach->CheckRemoveEpAnteilDef(def, remove)) return false;
    }
  }
  return true;
}

// Appends in tree order and returns only the number appended; without an LV, tree or root item it
// is 0.
int ZRVergabeEinheit::GetPositionArray(ZRPtrArray<ZRLVLeistungsItem*>& positions) {
  ZRLV* lv = GetLV();
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  ZRLVItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return 0;
  int appended = 0;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || !item->IsLVNUItemPosition() || !item->HasNUVergabeEinheit(this)) continue;
    if (auto* position = korvel::FastCast<ZRLVLeistungsItem*>(item)) {
      positions.Add(position);
      ++appended;
    }
  }
  return appended;
}

bool ZRVergabeEinheit::CalcGeneralien(unsigned char qt) {
  ZRLV* lv = GetLV();
  if (!lv || !lv->GetLVItemTree()) return false;
  // The value 255 selects the quantity type set in the LV.
  if (qt == 255) qt = lv->GetMengenTyp();
  ZRPtrArray<ZRVergabeBieter*> bidders;
  GetBieter(bidders, NuBieterRealAndVergabe, 0);
  for (int i = 0; i < bidders.GetSize(); ++i) bidders[i]->CalcGeneralien(qt);
  return true;
}
