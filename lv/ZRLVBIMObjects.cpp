// The LV's entry points to the BIM objects of its items and the collection of
// the positions whose BIM objects stand in a relation to a set of ids.

#include <memory>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "support/ZRHash.h"

namespace {

// Asking for the tree may load it first. A null result goes on into the overloads that take an
// item, which answer it with null, -1 or 0.
ZRLVLeistungsItem* RootItemOf(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  return tree ? tree->GetRootItem() : nullptr;
}

// Hashes the pointer, not what the item holds, so editing an item leaves its hash unchanged.
int HashItem(ZRLVLeistungsItem* const& item) { return GetHashValueOfAddress(item); }

}  // namespace

ZRBag<ZRString>* ZRLV::GetBIMObjects(ZRLVLeistungsItem* item) { return item ? item->GetBIMObjects() : nullptr; }

ZRBag<ZRString>* ZRLV::GetBIMObjects() { return GetBIMObjects(RootItemOf(*this)); }

// A null item gives -1, not 0, so a caller that adds up counts must test for it first.
long ZRLV::GetNumElementsOfBIMObjects(ZRLVLeistungsItem* item) {
  return item ? item->GetNumElementsOfBIMObjects() : -1;
}

long ZRLV::GetNumElementsOfBIMObjects() { return GetNumElementsOfBIMObjects(RootItemOf(*this)); }

int ZRLV::HasBIMObject(ZRLVLeistungsItem* item, const ZRString& id) { return item ? item->HasBIMObject(id) : 0; }

int ZRLV::HasBIMObject(const ZRString& id) { return HasBIMObject(RootItemOf(*this), id); }

int ZRLV::AddBIMObject(ZRLVLeistungsItem* item, const ZRString& id) { return item ? item->AddBIMObject(id) : 0; }

int ZRLV::AddBIMObjects(ZRLVLeistungsItem* item, ZRBag<ZRString>* ids) {
  return item ? item->AddBIMObjects(ids) : 0;
}

void ZRLV::AccumulateBIMObjectsOfChildren(ZRLVLeistungsItem* item, int filteredOnly) {
  if (item) item->AccumulateBIMObjectsOfChildren(filteredOnly);
}

// Compares nothing itself: it looks the item up in what the last
// AccumulateItemsHavingBIMObjectRelationship collected, and is false before the first such run.
bool ZRLV::HasBIMObjectRelationship(ZRLVLeistungsItem* item) const {
  return m_itemsWithBIMRelationship && item && m_itemsWithBIMRelationship->Contains(item);
}

void ZRLV::AccumulateItemsHavingBIMObjectRelationship(ZRBag_Relationship relationship, ZRBag<ZRString>& ids,
                                                      int filteredOnly) {
  ZRLVLeistungsItem* root = RootItemOf(*this);
  if (!root) return;
  // The bag is kept between runs but emptied here, so a run replaces the earlier result instead of
  // adding to it.
  if (m_itemsWithBIMRelationship)
    m_itemsWithBIMRelationship->RemoveAll();
  else
    m_itemsWithBIMRelationship = std::make_unique<ZRBag<ZRLVLeistungsItem*>>(&HashItem, 4, "ZRBag");
  root->AccumulateItemsHavingBIMObjectRelationship(m_itemsWithBIMRelationship.get(), relationship, ids,
                                                   filteredOnly);
}

ZRString ZRLV::CheckZRBagRelationship() {
  // A self-check of the bag relations: it asks every relation of two bags and
  // combines three of them, and uses none of the answers.
  auto makeBag = [](std::initializer_list<const char*> texts) {
    auto bag = std::make_unique<ZRBag<ZRString>>(&HashString, 4, "ZRBag");
    for (const char* t : texts) bag->Add(t);
    return bag;
  };
  // The texts fill each region of three overlapping sets once: "1" is in all three, "2" in a and
  // b, "3" in a and c, "4" in b and c, and "5", "6" and "7" in one bag each.
  auto a = makeBag({"1", "2", "3", "5"});
  auto b = makeBag({"1", "2", "4", "6"});
  auto c = makeBag({"1", "3", "4", "7"});
  bool any = false;
  for (int kind = 0; kind <= 9; ++kind) any |= a->HasRelationship(b.get(), static_cast<ZRBag_Relationship>(kind));
  for (ZRBag_Relationship kind : {ZRBag_Union, ZRBag_Overlap, ZRBag_Difference, ZRBag_SymmetricDifference}) {
    // Relation hands over a bag that the caller must delete. A null first result skips the second
    // step.
    std::unique_ptr<ZRBag<ZRString>> ab(a->Relation(b.get(), kind));
    std::unique_ptr<ZRBag<ZRString>> abc(ab ? ab->Relation(c.get(), kind) : nullptr);
    if (abc) any |= abc->HasRelationship(abc.get(), ZRBag_Equal);
  }
  (void)any;
  return ZRString();
}
