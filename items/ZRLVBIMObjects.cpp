// BIM object ids of the items: the owned bag of positions and groups, the
// service item's operations over it, its text form in the free string, the
// gathering over a subtree and the relationship search.

#include <vector>

#include "items/ZRLVBIMBag.h"
#include "items/ZRLVLeistungsItem.h"
#include "platform/ZRApp.h"
#include "support/ZRHash.h"
#include "support/ZRSColl.h"

ZRBag<ZRString>* ZRLVBIMBag::GetOrCreate() {
  if (!m_bag) m_bag = new ZRBag<ZRString>(HashString, 4, "ZRBag");
  return m_bag;
}

long ZRLVBIMBag::GetNumElements() const { return m_bag ? static_cast<long>(m_bag->GetTotalCount()) : -1; }

void ZRLVBIMBag::Merge(ZRBag<ZRString>& into, const ZRBag<ZRString>& from) {
  if (&into == &from) return;
  // Collected first: adding may grow the table that an iterator would walk.
  std::vector<std::pair<ZRString, long>> add;
  ZRBagIterator<ZRString> it(from);
  for (it.First(); !it.IsDone(); it.Next())
    if (!into.Contains(it.Current())) add.emplace_back(it.Current(), it.CurrentCount());
  for (const auto& [id, count] : add)
    for (long k = 0; k < count; ++k) into.Add(id);
}

bool ZRLVLeistungsItem::IsBIMPrototyp() {
  return theAppPtr && theAppPtr->GetProfileInt("Globals", "BIM_Prototyp", 0) != 0;
}

long ZRLVLeistungsItem::GetNumElementsOfBIMObjects() {
  ZRBag<ZRString>* bag = GetBIMObjects();
  return bag ? static_cast<long>(bag->GetTotalCount()) : -1;
}

int ZRLVLeistungsItem::HasBIMObject(const ZRString& id) {
  ZRBag<ZRString>* bag = GetBIMObjects();
  return bag && bag->Contains(id) ? 1 : 0;
}

void ZRLVLeistungsItem::InitializeBIMObjectsByString(const ZRString& text) {
  if (IsLVItemPosition()) DeSerializeBIMObjects(text, true);
}

void ZRLVLeistungsItem::SerializeBIMObjects() {
  if (!IsBIMPrototyp()) return;
  if (!IsLVItemPosition() && !IsLVItemGroup()) return;
  ZRString text;
  if (ZRBag<ZRString>* bag = GetBIMObjects()) {
    ZRSColl<ZRString> ids;
    ZRBagIterator<ZRString> it(*bag);
    for (it.First(); !it.IsDone(); it.Next()) ids.Add(it.Current());
    text = ZRString::Join(ids, ";");
  }
  // Written as it stands (reading it back would lose the counts of the bag);
  // the save that asks for it writes the row anyway.
  m_freeString = text;
}

void ZRLVLeistungsItem::DeSerializeBIMObjects(const ZRString& text, bool replace) {
  if (!IsBIMPrototyp()) return;
  if (replace) RemoveAllBIMObjects();
  if (!IsLVItemPosition()) return;
  ZRSColl<ZRString> parts;
  ZRString::Split(text, parts, ";");
  for (int i = 0; i < parts.GetSize(); ++i)
    if (!parts.GetAt(i).IsEmpty()) AddBIMObject(parts.GetAt(i));
}

void ZRLVLeistungsItem::AccumulateItemsHavingBIMObjectRelationship(ZRBag<ZRLVLeistungsItem*>* result,
                                                                   ZRBag_Relationship relationship,
                                                                   ZRBag<ZRString>& ids, int filteredOnly) {
  if (!result || (filteredOnly && !IsInFilter())) return;
  if (IsLVItemTextPosition() || IsLVItemInternPosition()) return;
  if (IsLVItemGroup()) {
    for (int i = 0; i < GetNumChilds(); ++i)
      if (auto* child = dynamic_cast<ZRLVLeistungsItem*>(GetChildAt(i)))
        child->AccumulateItemsHavingBIMObjectRelationship(result, relationship, ids, filteredOnly);
    return;
  }
  if (!IsLVItemPosition()) return;
  ZRBag<ZRString>* bag = GetBIMObjects();
  if (bag && bag->HasRelationship(&ids, relationship, 0)) result->Add(this);
}
