/*
 * Collects the items of an LV tree in a flat array, sorts them by OZ and checks them for
 * duplicates, malformed numbers and order; a comparison object does this for two trees and for the
 * overlap between them. Loading gives each element its source index, by which findings return to
 * tree order after a sort. The duplicate check sorts the array itself, the other checks take it as
 * it stands, and the binary search needs it sorted by plain bytes. Findings are lists on the heap
 * that belong to the list of lists, while the items in them are only pointed to.
 */
#include "items/ZRLVOZArray.h"

#include <algorithm>
#include <string_view>

#include "items/ZRLVException.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructure.h"
#include "platform/ZRStructureOz.h"
#include "support/ZRWaitCursor.h"

namespace {

const ZRString& OzOf(const ZRLVLeistungsItem* item) { return item->GetOrdnungsZahlRef(); }

// Byte comparison as unsigned characters; a text that ends first is smaller.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Without the cast, bytes from 128 up would sort before ASCII wherever char is signed.
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // "10" comes before "100".
  return a.size() < b.size() ? -1 : 1;
}

// A part that reads completely as an integer (leading blanks, one sign,
// digits): its sign and its digits without leading zeros.
bool AsInteger(std::string_view part, bool& negative, std::string_view& digits) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  // " -007" gives negative with the digits "7". An empty part, or a sign with nothing behind it,
  // is no integer.
  negative = false;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
  if (i == part.size()) return false;
  for (std::size_t k = i; k < part.size(); ++k)
    if (part[k] < '0' || part[k] > '9') return false;
  while (i + 1 < part.size() && part[i] == '0') ++i;
  digits = part.substr(i);
  // "-0" and "0" must compare as equal.
  if (digits == "0") negative = false;
  return true;
}

// Integers of any length compare by value, without overflow.
int CompareParts(std::string_view a, std::string_view b) {
  bool na = false, nb = false;
  std::string_view da, db;
  if (AsInteger(a, na, da) && AsInteger(b, nb, db)) {
    if (na != nb) return na ? -1 : 1;
    // Without leading zeros the longer number is the larger, and equal lengths can be compared
    // byte by byte: "9" comes before "10", which bytes alone would reverse. For two negatives the
    // result is turned round, so -12 comes before -5.
    int magnitude = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : CompareBytes(da, db);
    return na ? -magnitude : magnitude;
  }
  // One part that is no integer is enough to compare both as text.
  return CompareBytes(a, b);
}

// The level parts of an item's OZ by its own LV's structure; false without LV
// or structure or when the structure cannot split it.
bool SplitByOwnStructure(ZRLVLeistungsItem* item, std::vector<ZRString>& parts) {
  ZRLV* lv = item->GetLv(0);
  ZRStructure* structure = lv ? lv->GetOZStruktPtr() : nullptr;
  if (!structure) return false;
  try {
    structure->SplitOZ(OzOf(item), parts);
  } catch (const ZRException&) {
    return false;
  }
  return true;
}

// The first level that differs decides. If all shared levels are equal, the OZ with fewer levels
// comes first, so a group precedes what lies below it.
int CompareSplit(const std::vector<ZRString>& a, const std::vector<ZRString>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (int c = CompareParts(a[i], b[i])) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool ZRLVItemColElement::operator==(const ZRLVItemColElement& other) const {
  // An element without item equals nothing, not even itself.
  return m_item && other.m_item && OzOf(m_item) == OzOf(other.m_item);
}

void ClearOZListOfLists(ZRLVOZListOfLists& lists) {
  // Deletes the lists only; the items in them are left alone.
  for (int i = 0; i < lists.GetSize(); ++i) delete lists[i];
  lists.RemoveAll();
}

// ---- comparisons ------------------------------------------------------------------------------------

int ZRLVOZArray::ComparePlain(const ZRLVItemColElement& a, const ZRLVItemColElement& b) {
  ZRLVLeistungsItem* ia = a.GetLeistungsItem();
  ZRLVLeistungsItem* ib = b.GetLeistungsItem();
  // The answer is -1 in either order, so it does not rank elements without an item. Sort places
  // those itself before it compares.
  if (!ia || !ib) return -1;
  const int c = CompareBytes(OzOf(ia), OzOf(ib));
  if (c != 0) return c;
  // Puts a variant behind its base position when both have the same OZ. The reversed call gives 0
  // and not -1, so callers should only test for a result above 0.
  if (ib->HasVariantpos() && ia->IsVariantpos() && ia->GetBasispos() == ib) return 1;
  return 0;
}

bool ZRLVOZArray::IsGreaterPlain(const ZRLVItemColElement& a, const ZRLVItemColElement& b) {
  return ComparePlain(a, b) > 0;
}

bool ZRLVOZArray::IsGreaterLevelWise(const ZRLVItemColElement& a, const ZRLVItemColElement& b) {
  ZRLVLeistungsItem* ia = a.GetLeistungsItem();
  ZRLVLeistungsItem* ib = b.GetLeistungsItem();
  if (!ia || !ib) return false;
  // Equal OZs go to the plain comparison, which still puts a variant behind its base; so do pairs
  // where either OZ cannot be split.
  if (OzOf(ia) == OzOf(ib)) return IsGreaterPlain(a, b);
  std::vector<ZRString> pa, pb;
  if (!SplitByOwnStructure(ia, pa) || !SplitByOwnStructure(ib, pb)) return IsGreaterPlain(a, b);
  return CompareSplit(pa, pb) > 0;
}

// ---- loading ------------------------------------------------------------------------------------------

int ZRLVOZArray::IsOZItem(ZRLVLeistungsItem* item, int intern, int text, int variants) {
  if (!item) return 0;
  // Asked before the general position test, so that intern alone decides about internal positions.
  if (item->IsLVItemInternPosition()) return intern ? 1 : 0;
  if (item->IsLVItemPosition()) return variants || !item->IsVariantpos() ? 1 : 0;
  if (item->IsLVItemTextPosition()) return text ? 1 : 0;
  if (item->IsLVItemGroup()) return 1;
  return 0;
}

// Walks the tree below start depth first and adds the items that qualify. The source index starts
// at 0 on each call, also when clear is 0 and the new elements are appended to existing ones.
// Returns 1 only if this call added something.
int ZRLVOZArray::LoadItems(ZRLVLeistungsItem* start, int clear, int intern, int, int filter, int variants) {
  if (clear) RemoveAll();
  if (!start) return 0;
  m_lv = start->GetLv(0);
  const bool filtered = m_lv && m_lv->IsFiltered();
  long taken = 0;
  std::vector<ZRNode*> stack{start};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (!node) throw ZRLVException("Null pointer from iterator", "ZRLVOZArray", "LoadItems");
    // Children are pushed last to first, so they come off the stack in tree order. This happens
    // before the tests below, so the children of a skipped node are still visited. The qualified
    // calls bypass overrides in derived classes.
    for (int i = node->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(node);
    // A node without parent, such as the root, is not taken itself.
    if (!item || !node->ZRNode::GetParent()) continue;
    if (filter && filtered && !item->IsInFilter()) continue;
    // The 0 for text means that text positions are never loaded.
    if (!IsOZItem(item, intern, 0, variants)) continue;
    Add(ZRLVItemColElement(item, taken++));
  }
  return taken > 0 ? 1 : 0;
}

int ZRLVOZArray::AddItem(ZRLVLeistungsItem* item) {
  // Accepts internal positions and variants but no text positions. Each element added this way has
  // the source index 0.
  if (!IsOZItem(item, 1, 0, 1)) return 0;
  Add(ZRLVItemColElement(item, 0));
  return 1;
}

// ---- sorting --------------------------------------------------------------------------------------------

void ZRLVOZArray::Sort(int levelWise) {
  const int n = GetSize();
  if (n < 2) return;
  // Any sort will do (equal elements keep no defined order); the level-wise
  // comparison splits each OZ once.
  struct Entry {
    ZRLVItemColElement element;
    std::vector<ZRString> parts;
    bool split = false;
  };
  std::vector<Entry> entries(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Entry& e = entries[static_cast<std::size_t>(i)];
    e.element = ElementAt(i);
    // An element without item keeps split false, as does one whose OZ cannot be split.
    if (levelWise && e.element.GetLeistungsItem()) e.split = SplitByOwnStructure(e.element.GetLeistungsItem(), e.parts);
  }
  auto greater = [levelWise](const Entry& a, const Entry& b) {
    ZRLVLeistungsItem* ia = a.element.GetLeistungsItem();
    ZRLVLeistungsItem* ib = b.element.GetLeistungsItem();
    if (!ia || !ib) return ia && !ib;  // elements without item first
    // Same choice as in IsGreaterLevelWise, but with the parts split beforehand.
    if (!levelWise || OzOf(ia) == OzOf(ib) || !a.split || !b.split) return IsGreaterPlain(a.element, b.element);
    return CompareSplit(a.parts, b.parts) > 0;
  };
  // std::sort wants a "less", so greater is asked with its arguments exchanged; the result is
  // ascending.
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return greater(b, a); });
  for (int i = 0; i < n; ++i) ElementAt(i) = entries[static_cast<std::size_t>(i)].element;
}

// ---- checks ---------------------------------------------------------------------------------------------

void ZRLVOZArray::AddEqualList(ZRLVOZListOfLists& lists, ZRLVOZEqualList*& equal) {
  // Turns a finished run into a list of items and takes over the run: it is deleted and the
  // caller's pointer set to null, so the next finding starts a new one.
  if (!equal) return;
  // The array may have been sorted by OZ, so the source index restores the order in which the
  // items were loaded.
  std::stable_sort(equal->begin(), equal->end(),
                   [](const ZRLVOZEqualListElement& a, const ZRLVOZEqualListElement& b) {
                     return a.sourceIndex < b.sourceIndex;
                   });
  auto* items = new ZRPtrArray<ZRLVLeistungsItem*>;
  for (const ZRLVOZEqualListElement& e : *equal) items->Add(e.item);
  lists.Add(items);
  delete equal;
  equal = nullptr;
}

int ZRLVOZArray::IsUnique(ZRLVOZListOfLists* lists) {
  // Sorting brings equal OZs next to each other, so comparing neighbours is enough. The array
  // stays sorted afterwards.
  Sort(0);
  if (GetSize() < 2) return 1;
  int unique = 1;
  ZRLVOZEqualList* run = nullptr;
  auto element = [](const ZRLVItemColElement& e) {
    return ZRLVOZEqualListElement{e.GetLeistungsItem(), e.GetSourceIndex()};
  };
  for (int i = 0; i + 1 < GetSize(); ++i) {
    const ZRLVItemColElement& a = ElementAt(i);
    const ZRLVItemColElement& b = ElementAt(i + 1);
    if (a == b) {
      unique = 0;
      // Without lists only the answer counts, so the first duplicate ends the search.
      if (!lists) return 0;
      // The first pair of a run adds both elements, each later pair only its second. Three equal
      // OZs thus give one list of three items.
      if (!run) run = new ZRLVOZEqualList{element(a)};
      run->push_back(element(b));
    } else if (run) {
      AddEqualList(*lists, run);
    }
  }
  // A run that reaches the end of the array has no unequal neighbour to close it.
  if (run) AddEqualList(*lists, run);
  return unique;
}

int ZRLVOZArray::IsCorrectIDs(ZRLVOZListOfLists* lists) {
  if (GetSize() == 0) return 1;
  ZRLVLeistungsItem* first = ElementAt(0).GetLeistungsItem();
  ZRLV* lv = first ? first->GetLv(0) : nullptr;
  // The structure of the first element's LV is used for all elements. Without it the conversion
  // test is left out.
  ZRStructure* structure = lv ? lv->GetOZStruktPtr() : nullptr;
  int correct = 1;
  ZRLVOZEqualList* run = nullptr;
  for (int i = 0; i < GetSize(); ++i) {
    const ZRLVItemColElement& e = ElementAt(i);
    ZRLVLeistungsItem* item = e.GetLeistungsItem();
    // A missing item or an empty OZ is wrong without further tests.
    bool wrong = !item || OzOf(item).empty();
    if (!wrong && structure) {
      ConvertOzOptions options;
      wrong = !item->IsOZEqualToConvertedOZ(structure, &options);
    }
    // Text positions and items above level 2 are not compared with their parent's OZ.
    if (!wrong && !item->IsLVItemTextPosition() && item->ZRNode::GetLevel() >= 2)
      wrong = !item->IsParentPartOfOZEqualToParentOZ();
    if (wrong) {
      correct = 0;
      if (!lists) return 0;
      // Neighbouring wrong elements share a list, and a correct one closes it: wrong, wrong,
      // correct, wrong gives a list of two and a list of one.
      if (!run) run = new ZRLVOZEqualList;
      run->push_back({item, e.GetSourceIndex()});
    } else if (run) {
      AddEqualList(*lists, run);
    }
  }
  if (run) AddEqualList(*lists, run);
  return correct;
}

// Compares neighbours in the present order of the array without sorting it. A pair in which an
// item is missing is passed over.
int ZRLVOZArray::IsInAscendingOrder(ZRPtrArray<ZRLVLeistungsItem*>* outOfOrder) {
  if (GetSize() < 2) return 1;
  ZRLVLeistungsItem* first = ElementAt(0).GetLeistungsItem();
  ZRLV* lv = first ? first->GetLv(0) : nullptr;
  ZRStructure* structure = lv ? lv->GetOZStruktPtr() : nullptr;
  int ascending = 1;
  for (int i = 0; i + 1 < GetSize(); ++i) {
    ZRLVLeistungsItem* a = ElementAt(i).GetLeistungsItem();
    ZRLVLeistungsItem* b = ElementAt(i + 1).GetLeistungsItem();
    if (!a || !b) continue;
    bool wrong = false;
    if (structure) {
      const long c = a->CompareOZBySeparateLevelsRaw(*structure, b);
      // With a structure, equal OZs count as out of order too, as does the result -2 although it
      // is negative.
      wrong = c >= 0 || c == -2;
    } else {
      // Without a structure, equal OZs are accepted and empty ones are not judged.
      wrong = !OzOf(a).empty() && !OzOf(b).empty() && CompareBytes(OzOf(a), OzOf(b)) > 0;
    }
    if (!wrong) continue;
    ascending = 0;
    if (!outOfOrder) continue;
    if (structure) {
      const int n = outOfOrder->GetSize();
      // Both items of a pair are reported, but one that ended the pair before is not added again:
      // if A, B and C fall in both steps, the list is A, B, C.
      if (n == 0 || (*outOfOrder)[n - 1] != a) outOfOrder->Add(a);
      outOfOrder->Add(b);
    } else {
      outOfOrder->Add(a);
    }
  }
  return ascending;
}

int ZRLVOZArray::CheckDupe(const ZRString& oz) {
  // Looks at every element, so the array need not be sorted; elements without item are skipped.
  for (int i = 0; i < GetSize(); ++i) {
    ZRLVLeistungsItem* item = ElementAt(i).GetLeistungsItem();
    if (item && OzOf(item) == oz) return 1;
  }
  return 0;
}

int ZRLVOZArray::CheckDupeOnSorted(const ZRString& oz) {
  // Binary search that returns an index, where 0 is a hit and -1 means not found. It needs the
  // byte order of Sort(0); a level-wise sort can put "9" before "10" and mislead it. Among equal
  // OZs it may return any one.
  int low = 0, high = GetSize() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    ZRLVLeistungsItem* item = ElementAt(mid).GetLeistungsItem();
    // An element without item counts as smaller, which matches Sort placing such elements first.
    const int c = item ? CompareBytes(OzOf(item), oz) : -1;
    if (c == 0) return mid;
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return -1;
}

// ---- comparison object -------------------------------------------------------------------------------------

ZR_IMPLEMENT_RUNTIME(ZRLVLeistungsItemOZCmp, CObject, nullptr)

ZRLVLeistungsItemOZCmp::ZRLVLeistungsItemOZCmp(ZRLVLeistungsItem* start1, ZRLVLeistungsItem* start2) {
  Init();
  // Both trees are loaded with internal positions and variants and without regard to a filter.
  LoadTree1(start1, 0, 1, 1, 0, 1);
  LoadTree2(start2, 0, 1, 1, 0, 1);
}

ZRLVLeistungsItemOZCmp::~ZRLVLeistungsItemOZCmp() {
  ClearOZListOfLists(m_overlapTree1);
  ClearOZListOfLists(m_overlapTree2);
  ClearOZListOfLists(m_overlapMerge);
  ClearOZListOfLists(m_wrongIds);
}

// Every answer stands at 1 until its check has run.
void ZRLVLeistungsItemOZCmp::Init() { m_tree1Unique = m_tree2Unique = m_mergeUnique = m_idsCorrect = 1; }

int ZRLVLeistungsItemOZCmp::LoadTree1(ZRLVLeistungsItem* start, int clear, int intern, int unused, int filter,
                                      int variants) {
  return m_tree1.LoadItems(start, clear, intern, unused, filter, variants);
}

int ZRLVLeistungsItemOZCmp::LoadTree2(ZRLVLeistungsItem* start, int clear, int intern, int unused, int filter,
                                      int variants) {
  return m_tree2.LoadItems(start, clear, intern, unused, filter, variants);
}

int ZRLVLeistungsItemOZCmp::IsTree1Unique() {
  ZRWaitCursor wait;
  // Findings of an earlier call are freed first, so the lists describe only the latest check. The
  // check leaves the tree's array sorted by OZ.
  ClearOZListOfLists(m_overlapTree1);
  m_tree1Unique = m_tree1.IsUnique(&m_overlapTree1);
  return m_tree1Unique;
}

int ZRLVLeistungsItemOZCmp::IsTree2Unique() {
  ZRWaitCursor wait;
  ClearOZListOfLists(m_overlapTree2);
  m_tree2Unique = m_tree2.IsUnique(&m_overlapTree2);
  return m_tree2Unique;
}

int ZRLVLeistungsItemOZCmp::IsTreeCorrectIDs() {
  ZRWaitCursor wait;
  ClearOZListOfLists(m_wrongIds);
  // Only the first tree is checked, in its present order: tree order after loading, OZ order once
  // IsTree1Unique has run.
  m_idsCorrect = m_tree1.IsCorrectIDs(&m_wrongIds);
  return m_idsCorrect;
}

int ZRLVLeistungsItemOZCmp::IsMergeUnique() {
  ZRWaitCursor wait;
  int answer = 1;
  // Both trees are always checked, so both overlap lists are filled even if the first already
  // fails.
  if (!IsTree1Unique()) answer = 0;
  if (!IsTree2Unique()) answer = 0;
  ClearOZListOfLists(m_overlapMerge);
  m_mergeUnique = 1;
  for (int i = 0; i < m_tree1.GetSize(); ++i) {
    const ZRLVItemColElement& e = m_tree1.ElementAt(i);
    ZRPtrArray<ZRLVLeistungsItem*>* list = nullptr;
    // Compares every element of the first tree with every element of the second, so the effort
    // grows with the product of their sizes.
    for (int k = 0; k < m_tree2.GetSize(); ++k) {
      if (!(e == m_tree2.ElementAt(k))) continue;
      if (!list) {
        list = new ZRPtrArray<ZRLVLeistungsItem*>;
        // Each list begins with the item of the first tree, followed by its matches from the
        // second. If the first tree holds an OZ twice, each of the two gets its own list.
        list->Add(e.GetLeistungsItem());
      }
      list->Add(m_tree2.ElementAt(k).GetLeistungsItem());
    }
    if (list) {
      m_mergeUnique = 0;
      m_overlapMerge.Add(list);
    }
  }
  // m_mergeUnique speaks only of overlaps between the trees, while the answer is 1 only if each
  // tree is also unique in itself.
  if (!m_mergeUnique) answer = 0;
  return answer;
}
