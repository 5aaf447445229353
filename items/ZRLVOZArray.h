#pragma once
// OZ arrays: flat arrays of the items of a tree whose OZ matters, in tree
// order, sorted by OZ, searched for an OZ and tested for duplicates, order
// and correctly formed OZs; and the comparison object over two such arrays
// for two trees that are to be merged. An element names its item (not owned)
// and reads the OZ from it when needed.

#include <vector>

#include "platform/ZRModelObject.h"
#include "support/ZRArray.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVLeistungsItem;

class ZRLVItemColElement {
 public:
  ZRLVItemColElement() = default;
  ZRLVItemColElement(ZRLVLeistungsItem* item, long sourceIndex) : m_item(item), m_sourceIndex(sourceIndex) {}
  ZRLVLeistungsItem* GetLeistungsItem() const { return m_item; }
  // The item's place in the order of loading (0 for items added one by one).
  long GetSourceIndex() const { return m_sourceIndex; }
  void SetSourceIndex(long index) { m_sourceIndex = index; }
  // Both have an item and their OZs are byte for byte equal.
  bool operator==(const ZRLVItemColElement& other) const;
  bool operator!=(const ZRLVItemColElement& other) const { return !(*this == other); }

 private:
  ZRLVLeistungsItem* m_item = nullptr;
  long m_sourceIndex = 0;
};

// An element of a list of equal OZs.
struct ZRLVOZEqualListElement {
  ZRLVLeistungsItem* item = nullptr;
  long sourceIndex = 0;
};
using ZRLVOZEqualList = std::vector<ZRLVOZEqualListElement>;
// One pointer array of items per finding; the list owns the inner arrays.
using ZRLVOZListOfLists = ZRPtrArray<ZRPtrArray<ZRLVLeistungsItem*>*>;
// Deletes the inner arrays and empties the list.
void ClearOZListOfLists(ZRLVOZListOfLists& lists);

class ZRLVOZArray : public ZRArray<ZRLVItemColElement> {
 public:
  ZRLVOZArray() : ZRArray<ZRLVItemColElement>(0, "ZRLVOZArray") {}
  ZRLVOZArray(const ZRLVOZArray& other) = default;
  ZRLVOZArray& operator=(const ZRLVOZArray& other) = default;
  ~ZRLVOZArray() override = default;

  // The LV of the loaded items (null before LoadItems).
  ZRLV* GetLV() const { return m_lv; }
  ZRLVOZArray& GetOZItems() { return *this; }
  int GetNumElements() const { return GetSize(); }

  // Whether an item takes part: a position unless it is a variant (variants
  // with the switch), a group always, internal and text positions with their
  // switches, nothing else.
  static int IsOZItem(ZRLVLeistungsItem* item, int intern, int text, int variants);
  // Loads the OZ items of the start item's subtree (never the root; in a
  // filtered LV with `filter` only items in the filter), each with its running
  // number as source index. 1 when at least one item was added. A null node
  // raises ZRLVException ("Null pointer from iterator").
  int LoadItems(ZRLVLeistungsItem* start, int clear, int intern, int unused, int filter, int variants);
  // Appends the item (source index 0) when it passes IsOZItem (1, 0, 1).
  int AddItem(ZRLVLeistungsItem* item);
  // Sorts by OZ: level-wise (1.2 before 1.10) with the switch, else byte-wise.
  void Sort(int levelWise);
  // 1 when no two elements have the same OZ; the lists get one array per
  // duplicated OZ, its items in load order.
  int IsUnique(ZRLVOZListOfLists* lists);
  // 1 when every OZ is correctly formed; runs of wrong items form one list each.
  int IsCorrectIDs(ZRLVOZListOfLists* lists);
  // 1 when the elements stand in ascending OZ order; the array gets the items
  // of the pairs out of order.
  int IsInAscendingOrder(ZRPtrArray<ZRLVLeistungsItem*>* outOfOrder);
  int CheckDupe(const ZRString& oz);
  // On a sorted array: the index of an element with this OZ, -1 when none.
  int CheckDupeOnSorted(const ZRString& oz);
  // Orders the equal list by source index, appends an array of its items to
  // the lists and deletes the equal list (the pointer becomes null).
  static void AddEqualList(ZRLVOZListOfLists& lists, ZRLVOZEqualList*& equal);

  // -1, 0 or 1; equal OZs put a base position before its variant.
  static int ComparePlain(const ZRLVItemColElement& a, const ZRLVItemColElement& b);
  // The greater tests of the two sorts.
  static bool IsGreaterPlain(const ZRLVItemColElement& a, const ZRLVItemColElement& b);
  static bool IsGreaterLevelWise(const ZRLVItemColElement& a, const ZRLVItemColElement& b);

 private:
  ZRLV* m_lv = nullptr;
};

class ZRLVLeistungsItemOZCmp {
 public:
  ZRLVLeistungsItemOZCmp() { Init(); }
  // Loads tree 1 and tree 2 with LoadItems (item, 0, 1, 1, 0, 1).
  ZRLVLeistungsItemOZCmp(ZRLVLeistungsItem* start1, ZRLVLeistungsItem* start2);
  ZRLVLeistungsItemOZCmp(const ZRLVLeistungsItemOZCmp&) = delete;
  ZRLVLeistungsItemOZCmp& operator=(const ZRLVLeistungsItemOZCmp&) = delete;
  virtual ~ZRLVLeistungsItemOZCmp();
  static const ZRRuntimeClass* GetThisClass();
  virtual const ZRRuntimeClass* GetRuntimeClass() const { return GetThisClass(); }

  void Init();
  int LoadTree1(ZRLVLeistungsItem* start, int clear, int intern, int unused, int filter, int variants);
  int LoadTree2(ZRLVLeistungsItem* start, int clear, int intern, int unused, int filter, int variants);
  int IsTree1Unique();
  int IsTree2Unique();
  int IsTreeCorrectIDs();
  int IsMergeUnique();
  int CheckTree1Dupe(const ZRString& oz) { return m_tree1.CheckDupe(oz); }
  int CheckTree2Dupe(const ZRString& oz) { return m_tree2.CheckDupe(oz); }
  int CheckMergeDupe(const ZRString& oz) { return CheckTree1Dupe(oz) || CheckTree2Dupe(oz) ? 1 : 0; }

  ZRLVOZListOfLists& GetOverlapTree1() { return m_overlapTree1; }
  ZRLVOZListOfLists& GetOverlapTree2() { return m_overlapTree2; }
  ZRLVOZListOfLists& GetOverlapMerge() { return m_overlapMerge; }
  ZRLVOZListOfLists& GetWrongIds() { return m_wrongIds; }
  ZRLV* GetLVTree1() const { return m_tree1.GetLV(); }
  ZRLV* GetLVTree2() const { return m_tree2.GetLV(); }
  void GetReasonNotUnique(int& tree1, int& tree2, int& merge) const {
    tree1 = m_tree1Unique;
    tree2 = m_tree2Unique;
    merge = m_mergeUnique;
  }
  void GetReasonNotCorrectIDs(int& correct) const { correct = m_idsCorrect; }

 private:
  ZRLVOZArray m_tree1;
  ZRLVOZArray m_tree2;
  ZRLVOZListOfLists m_overlapTree1;
  ZRLVOZListOfLists m_overlapTree2;
  ZRLVOZListOfLists m_overlapMerge;
  ZRLVOZListOfLists m_wrongIds;
  int m_tree1Unique = 1;
  int m_tree2Unique = 1;
  int m_mergeUnique = 1;
  int m_idsCorrect = 1;
};
