// OZ renumbering, re-formatting, conversion between structures, extension of
// the structure for deeper subtrees, sorting of the tree by OZ and the LV's
// uniqueness test. What the OZ structure computes is its own business; these
// operations decide which item is asked what and what is done with the answer.

#include <algorithm>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "items/ZRLVOZArray.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "lv/ZROZDI.h"
#include "lv/ZRLVOzCopies.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRStructure.h"
#include "platform/ZRStructureOz.h"
#include "support/ZRException.h"

namespace raw = korvel::rawtree;

namespace {

constexpr unsigned kActionOzChangedOzRenum = 7623;

ZRLVLeistungsItem* ServiceOf(ZRNode* node) { return dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(node)); }

bool IsSubDescription(ZRLVLeistungsItem* item) {
  return item->IsLVItemTextPosition() && item->GetFlag(53) == static_cast<unsigned char>('U');
}

// Groups, positions, internal positions and sub-descriptions carry a number.
bool IsNumbered(ZRLVLeistungsItem* item) {
  if (item->IsLVItemRoot()) return false;
  return item->IsLVItemGroup() || item->IsLVItemPosition() || item->IsLVItemInternPosition() ||
         IsSubDescription(item);
}

// The structure level of an item; -1 for an item without level of its own.
int StructureLevelOfOzRenum(ZRLVLeistungsItem* item, const ZRStructure& structure) {
  if (item->IsLVItemGroup() || item->IsLVItemPosition() || item->IsLVItemInternPosition() || IsSubDescription(item))
    return item->GetStructureLevel(structure);
  return -1;
}

// The number of an OZ part (fill characters and blanks around it); false for
// a part that holds anything else or is too long to step.
bool OzRenumPartNumber(const ZRString& part, char fill, unsigned long long& value) {
  value = 0;
  for (char c : part) {
    if (c >= '0' && c <= '9') {
      if (value > 100000000000000000ULL) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    } else if (c != ' ' && c != fill) {
      return false;
    }
  }
  return true;
}

// The number of an item's own part (the last part of its OZ, its index left
// out); false when the part holds no number of the level.
bool OwnNumberOzRenum(const ZRString& oz, int level, const ZRStructure& structure, unsigned long long& value) {
  std::vector<ZRString> parts;
  structure.SplitOZ(oz, parts);
  if (parts.empty()) return false;
  ZRString part = parts.back();
  if (structure.GetIdxLength(level) > 0) {
    if (const char sep = structure.GetIdxSepChar(level)) {
      const int p = part.Find(sep);
      if (p >= 0) part = part.Left(p);
    } else if (static_cast<int>(part.size()) > structure.GetLevelLength(level)) {
      part = part.Left(structure.GetLevelLength(level));
    }
  }
  part.Trim();
  return !part.empty() && OzRenumPartNumber(part, structure.GetFillChar(level), value);
}

// The OZ an item gets from its predecessor: the levels above its own are its
// parent's OZ as it stands (an OZ that leaves out a level, as a position
// directly below a first-level group may, keeps leaving it out, so every road
// numbers such an item alike and no level is made up that another item holds);
// its own part is the next number after the nearest item before it at the
// same structure level within its parent, or the level's first number. False
// when there is no such OZ: the parent has no OZ or stands at no level above
// the item, the level is not numeric, the number before is none or the new one
// outgrows the level.
bool NextOzBelowParent(ZRLVLeistungsItem* item, int level, const ZRStructure& structure, ZRString& oz) {
  if (!structure.IsValidLevelNumber(level) || !structure.IsNumeric(level)) return false;
  ZRNode* parentNode = raw::Parent(item);
  ZRLVLeistungsItem* parent = parentNode ? ServiceOf(parentNode) : nullptr;
  ZRString prefix;
  if (parent && IsNumbered(parent)) {
    const int parentLevel = StructureLevelOfOzRenum(parent, structure);
    prefix = parent->GetOrdnungsZahl();
    if (parentLevel < 0 || parentLevel >= level || prefix.empty()) return false;
    std::vector<ZRString> parts;
    structure.SplitOZ(prefix, parts);
    if (static_cast<int>(parts.size()) > level) return false;
  }
  const unsigned long long step = static_cast<unsigned long long>(std::max(1, structure.GetLevelInc(level)));
  unsigned long long number = step;
  for (ZRNode* node = raw::Previous(item); node && node != parentNode; node = raw::Previous(node)) {
    ZRLVLeistungsItem* candidate = ServiceOf(node);
    if (!candidate || !IsNumbered(candidate) || StructureLevelOfOzRenum(candidate, structure) != level) continue;
    unsigned long long before = 0;
    if (!OwnNumberOzRenum(candidate->GetOrdnungsZahl(), level, structure, before)) return false;
    number = before + step;
    break;
  }
  ZRString part(std::to_string(number));
  const int length = structure.GetLevelLength(level);
  if (static_cast<int>(part.size()) > length) return false;  // the number outgrows its level
  if (static_cast<int>(part.size()) < length) part = ZRString(length - part.GetLength(), structure.GetFillChar(level)) + part;
  if (prefix.empty()) {
    oz = part;
  } else {
    const ZRString sep = structure.GetPreText(level);
    oz = prefix + (sep.empty() ? ZRString(".") : sep) + part;
  }
  return true;
}

std::vector<ZRLVLeistungsItem*> Children(ZRLVItem* item) {
  std::vector<ZRLVLeistungsItem*> out;
  for (int i = 0; i < raw::NumChilds(item); ++i)
    if (ZRLVLeistungsItem* c = ServiceOf(raw::ChildAt(item, i))) out.push_back(c);
  return out;
}

}  // namespace

// ---- re-formatting and conversion ------------------------------------------------------------------

void ZRLVItemTree::UpdateOrdnungszahlen() {
  ZRStructure* structure = m_lv ? m_lv->GetOZStruktPtr() : nullptr;
  if (!structure || !GetRoot()) return;
  raw::WalkItems(GetRoot(), [&](ZRLVItem* it) {
    ZRLVLeistungsItem* item = dynamic_cast<ZRLVLeistungsItem*>(it);
    if (!item) return;
    // A group's own part stands at its structure level (its tree level - 1).
    int level = -1;
    if (item->IsLVItemGroup())
      level = structure->GetLevel(ZRStructure::LEVEL_GROUP, raw::Level(item) - 1);
    else if (item->IsLVItemPosition())
      level = structure->GetLevel(ZRStructure::LEVEL_POSITION, 0);
    else if (item->IsLVItemInternPosition())
      level = structure->GetLevel(ZRStructure::LEVEL_INTERN, GetInternPositionLevel(item) - 1);
    ZRString oz = item->GetOrdnungsZahl();
    structure->FormatOZ(oz, level);
    item->SetOrdnungsZahl(oz);
  });
}

void ZRLV::ConvertOZStruct(ZRStructure* source, ZRStructure* target) {
  if (!source || !target) return;
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return;
  ZRNode* root = tree->GetRoot();
  raw::WalkItems(root, [&](ZRLVItem* it) {
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(it);
    if (!item || it == root || item->GetOrdnungsZahl().empty()) return;
    try {
      ZRString oz = item->GetOrdnungsZahl();
      ConvertOzOptions options;
      if (ConvertOZ(*target, oz, source, StructureLevelOfOzRenum(item, *source), &options, 1)) item->SetOrdnungsZahl(oz);
    } catch (const ZRException& e) {
      e.Trace();  // this item keeps its OZ; the others go on
    }
  });
}

// ---- renumbering -------------------------------------------------------------------------------------

int ZRLV::RenumOZKeepIndex(ZRLVLeistungsItem* item, ZRStructure* structure, ZRLVItemTree* tree, int fromPredecessor,
                           int children, int keepIndex, ZRLVLeistungsItem* reference) {
  if (!structure || !item || !tree || !structure->HasNumericLevel()) return 0;
  if (item->IsLVItemTextPosition() && !IsSubDescription(item)) return 1;
  try {
    const bool variant = item->IsVariantpos() != 0;
    if (variant)
      if (ZRLVLeistungsItem* base = item->GetBasispos()) item->SetOrdnungsZahl(base->GetOrdnungsZahl());
    const int level = StructureLevelOfOzRenum(item, *structure);
    if (level < 0 || item->IsLVItemRoot()) return 1;

    if (fromPredecessor) {
      ZRLVLeistungsItem* before = nullptr;
      for (ZRNode* node = raw::Previous(item); node && !before; node = raw::Previous(node)) {
        ZRLVLeistungsItem* candidate = ServiceOf(node);
        if (candidate && IsNumbered(candidate)) before = candidate;
      }
      if (!before) {
        ZRString oz = item->GetOrdnungsZahl();
        if (structure->FormatOZ(oz, level)) item->SetOrdnungsZahl(oz);
        return 1;
      }
      ZRString oz;
      if (reference) {
        oz = keepIndex == 1 ? reference->GetOrdnungsZahlWithoutIndex() : reference->GetOrdnungsZahl();
      } else if (!NextOzBelowParent(item, level, *structure, oz)) {
        return 0;
      }
      if (!variant) {
        if (keepIndex == 1) {
          const ZRString index = item->GetTeilOzIndex();
          if (!index.empty()) {
            if (const char sep = structure->GetIdxSepChar(level)) oz += sep;
            oz += index;
          }
        }
        item->SetOrdnungsZahl(oz);
      }
    } else {
      ZRString oz = item->GetOrdnungsZahl();
      if (structure->FormatOZ(oz, level)) item->SetOrdnungsZahl(oz);
    }

    if (children) {
      const std::vector<ZRLVLeistungsItem*> list = Children(item);
      ZRLVLeistungsItem* ref = nullptr;
      for (std::size_t i = 0; i < list.size(); ++i) {
        ZRLVLeistungsItem* child = list[i];
        ZRLVLeistungsItem* nextRef = nullptr;
        // Siblings that shared a number and differ by their index keep sharing one.
        if (keepIndex == 1 && i + 1 < list.size()) {
          ZRLVLeistungsItem* next = list[i + 1];
          if (child->GetTeilOz() == next->GetTeilOz() &&
              (!child->GetTeilOzIndex().empty() || !next->GetTeilOzIndex().empty()))
            nextRef = child;
        }
        if (!RenumOZKeepIndex(child, structure, tree, 1, 1, keepIndex, ref)) break;
        ref = nextRef;
      }
    }
  } catch (const ZRException&) {
    return 0;
  }
  return 1;
}

int ZRLV::RenumOZ(ZRLVLeistungsItem* item, ZRStructure* structure, ZRLVItemTree* tree, int fromPredecessor,
                  int children) {
  return RenumOZKeepIndex(item, structure, tree, fromPredecessor, children, 0, nullptr);
}

int ZRLV::RenumOZ(ZRLVLeistungsItem* item) {
  ZRStructure* structure = GetOZStruktPtr();
  ZRLVItemTree* tree = GetLVItemTree();
  if (!structure || !tree || !structure->HasNumericLevel() || !IsModifyAllowed()) return 0;
  if (item) return item->IsLVItemTextPosition() ? 0 : RenumOZ(item, structure, tree, 0, 1);

  ZRLVLeistungsItem* root = tree->GetRootItem();
  if (!root) return 0;
  const std::vector<ZRLVLeistungsItem*> list = Children(root);
  if (list.empty()) return 1;
  long step = 1;
  for (ZRLVLeistungsItem* c : list) {
    if (c->IsLVItemTextPosition() || c->IsVariantpos()) continue;
    if (c->IsLVItemPosition())
      step = structure->GetLevelInc(structure->GetLevel(ZRStructure::LEVEL_POSITION, 0));
    else if (c->IsLVItemGroup())
      step = structure->GetLevelInc(0);
    break;
  }
  long counter = 1;
  for (ZRLVLeistungsItem* c : list) {
    if (c->IsLVItemTextPosition()) continue;
    if (c->IsVariantpos()) {
      if (ZRLVLeistungsItem* base = c->GetBasispos()) c->SetOrdnungsZahl(base->GetOrdnungsZahl());
      continue;
    }
    c->SetOrdnungsZahl(ZRString(std::to_string(counter)));
    counter += step;
    RenumOZ(c, structure, tree, 0, 1);
  }
  return 1;
}

int ZRLV::RenumOZItemWithChildren(ZRLVLeistungsItem* item, int fromPredecessor) {
  ZRStructure* structure = GetOZStruktPtr();
  ZRLVItemTree* tree = GetLVItemTree();
  if (!structure || !tree || !item || item->IsLVItemTextPosition()) return 0;
  return RenumOZ(item, structure, tree, fromPredecessor, 1);
}

void ZRLV::ExtendOzForNewItems(ZRLVLeistungsItem* item, int renumber, int fromPredecessor) {
  ZRStructure* structure = GetOZStruktPtr();
  if (!item || !structure) return;
  int maxGroup = 0, maxIntern = 0;
  raw::WalkItems(item, [&](ZRLVItem* it) {
    if (it == item) return;
    if (it->IsLVItemGroup()) maxGroup = std::max(maxGroup, it->GetTypeLevel());
    if (it->IsLVItemInternPosition()) maxIntern = std::max(maxIntern, it->GetTypeLevel());
  });
  const int groups = structure->GetNumLevel(ZRStructure::LEVEL_GROUP);
  for (int i = groups; i < maxGroup; ++i) structure->InsertLevel(groups, ZRStructure::LEVEL_GROUP);
  for (int i = structure->GetNumLevel(ZRStructure::LEVEL_INTERN); i < maxIntern; ++i)
    structure->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
  theActionPool.ExecuteActionsFor(this, kActionOzChangedOzRenum, kActionOzChangedOzRenum, nullptr);
  if (renumber) RenumOZItemWithChildren(item, fromPredecessor);
}

// ---- sorting ----------------------------------------------------------------------------------------------

int ZRLV::SortAlphaByOZ(ZRLVLeistungsItem* item, ZRStructure* structure) {
  if (!item || !structure) return 0;
  try {
    ZRLVOZArray array;
    int answer = 1;
    long index = 0;
    for (ZRLVLeistungsItem* c : Children(item)) {
      if (!ZRLVOZArray::IsOZItem(c, 1, 0, 1)) continue;
      array.Add(ZRLVItemColElement(c, index++));
      if (!SortAlphaByOZ(c, structure)) answer = 0;
    }
    if (array.GetSize() < 2) return answer;
    array.Sort(structure->IsNumeric(0) ? 0 : 1);

    // Each OZ item takes the text positions standing right before it along.
    int target = 0;
    for (int i = 0; i < array.GetSize(); ++i) {
      ZRLVLeistungsItem* oz = array.ElementAt(i).GetLeistungsItem();
      int at = item->ZRNode::IndexOfChild(oz);
      if (at < 0) return 0;  // no longer a child: the placing ends
      int first = at;
      while (first > target && ServiceOf(raw::ChildAt(item, first - 1)) &&
             ServiceOf(raw::ChildAt(item, first - 1))->IsLVItemTextPosition())
        --first;
      std::vector<ZRNode*> run;
      for (int k = first; k <= at; ++k) run.push_back(raw::ChildAt(item, k));
      for (ZRNode* node : run) {
        const int from = item->ZRNode::IndexOfChild(node);
        if (from < 0) return 0;
        if (from != target) {
          item->ZRNode::RemoveChildAt(from, 0);
          if (target >= raw::NumChilds(item))
            item->ZRNode::AddChild(node);
          else
            item->ZRNode::InsertChildAt(target, node);
        }
        ++target;
      }
    }
    return answer;
  } catch (const ZRException&) {
    return 0;
  }
}

namespace {

using Levels = ZRPtrArray<ZRPtrArray<ZRLVLeistungsItem*>*>;

// Whether the candidate's OZ is a prefix (by level parts) of the item's; the
// number of matched parts goes to `matched`.
bool PrefixMatches(ZRLVLeistungsItem* candidate, ZRLVLeistungsItem* item, const ZRStructure& structure, int& matched) {
  matched = 0;
  if (raw::Level(candidate) == 0) return true;
  if (!ZRLVOZArray::IsOZItem(candidate, 1, 0, 1) || !ZRLVOZArray::IsOZItem(item, 1, 0, 1)) return false;
  std::vector<ZRString> c, x;
  structure.SplitOZ(candidate->GetOrdnungsZahl(), c);
  structure.SplitOZ(item->GetOrdnungsZahl(), x);
  if (c.empty() || x.size() < c.size()) return false;
  for (std::size_t i = 0; i < c.size(); ++i)
    if (c[i].empty() || c[i] != x[i]) return false;
  matched = static_cast<int>(c.size());
  return true;
}

}  // namespace

int ZRLV::ChangeParentByOZ(ZRLVLeistungsItem* item, ZRStructure* structure, Levels& levels,
                           ZRPtrArray<ZRLVLeistungsItem*>& newParents, ZRPtrArray<ZRLVLeistungsItem*>& moved,
                           ZRPtrArray<ZRLVLeistungsItem*>& orphans) {
  if (!item || !structure) return 0;
  int answer = 1;
  const std::vector<ZRLVLeistungsItem*> list = Children(item);
  for (ZRLVLeistungsItem* x : list) {
    if (!ZRLVOZArray::IsOZItem(x, 1, 0, 1)) continue;
    int matched = 0;
    if (PrefixMatches(item, x, *structure, matched)) continue;
    const int slot = x->IsLVItemPosition() ? 0 : raw::Level(x) - 1;
    if (slot < 0 || slot >= levels.GetSize() || !levels[slot]) continue;
    ZRPtrArray<ZRLVLeistungsItem*>& candidates = *levels[slot];
    std::vector<ZRString> own;
    structure->SplitOZ(x->GetOrdnungsZahl(), own);
    const int ozLevel = structure->GetLevel(x->GetOrdnungsZahl(), ZRStructure::LEVEL_ANY);
    ZRLVLeistungsItem* winner = nullptr;
    int best = -1;
    for (int k = 0; k < candidates.GetSize(); ++k) {
      ZRLVLeistungsItem* c = candidates[k];
      if (!c || c == x || raw::IsBelow(c, x)) continue;
      int m = 0;
      if (!PrefixMatches(c, x, *structure, m)) continue;
      // A group goes under the deepest group whose OZ is a proper prefix of its own.
      if (!x->IsLVItemPosition() && (m >= static_cast<int>(own.size()) || !c->IsLVItemGroup())) continue;
      if (m > best) {
        best = m;
        winner = c;
      }
      if (x->IsLVItemPosition() && best >= ozLevel) break;
    }
    if (winner) {
      newParents.Add(winner);
      moved.Add(x);
    } else {
      orphans.Add(x);
    }
  }
  for (ZRLVLeistungsItem* x : list)
    if (ZRLVOZArray::IsOZItem(x, 1, 0, 1)) answer = ChangeParentByOZ(x, structure, levels, newParents, moved, orphans);
  return answer;
}

int ZRLV::SortByOZ(ZRLVLeistungsItem* item, int changeParent) {
  try {
    ZRLVItemTree* tree = GetLVItemTree();
    if (!tree || !IsModifyAllowed()) return 0;
    if (!item) item = tree->GetRootItem();
    ZRStructure* structure = GetOZStruktPtr();
    if (!item || !structure) return 0;

    if (changeParent) {
      Levels levels;
      ZRPtrArray<ZRLVLeistungsItem*> newParents, moved, orphans;
      auto clearLevels = [&levels] {
        for (int i = 0; i < levels.GetSize(); ++i) delete levels[i];
        levels.RemoveAll();
      };
      korvel::ScopeExit freeLevels([&clearLevels] { clearLevels(); });
      for (int pass = 0; pass < 2; ++pass) {
        clearLevels();
        newParents.RemoveAll();
        moved.RemoveAll();
        orphans.RemoveAll();
        raw::WalkItems(item, [&](ZRLVItem* it) {
          auto* g = dynamic_cast<ZRLVLeistungsItem*>(it);
          if (!g || !g->IsLVItemGroup() || raw::Level(g) == 0) return;
          const std::vector<ZRLVLeistungsItem*> kids = Children(g);
          const bool take = !std::any_of(kids.begin(), kids.end(), [pass](ZRLVLeistungsItem* c) {
            return pass == 0 ? c->IsLVItemGroup() != 0 : c->IsLVItemPosition() != 0;
          });
          if (!take) return;
          const int slot = pass == 0 ? 0 : raw::Level(g);
          while (levels.GetSize() <= slot) levels.Add(new ZRPtrArray<ZRLVLeistungsItem*>);
          levels[slot]->Add(g);
        });
        if (!ChangeParentByOZ(item, structure, levels, newParents, moved, orphans)) break;
        for (int i = 0; i < moved.GetSize(); ++i) {
          ZRLVLeistungsItem* m = moved[i];
          ZRLVLeistungsItem* p = newParents[i];
          if (!m || !p || p == m || raw::IsBelow(p, m) || raw::Parent(m) == p) continue;  // passed over
          ZRNode* old = raw::Parent(m);
          if (old) old->ZRNode::RemoveChildAt(old->ZRNode::IndexOfChild(m), 0);
          m->ZRNode::SetParent(nullptr);
          p->ZRNode::AddChild(m);
          m->SetParentRef(p);
        }
      }
    }
    const int answer = SortAlphaByOZ(item, structure);
    SetModified(1);
    return answer;
  } catch (const ZRException&) {
    return 0;
  }
}

// ---- checks and the OZ callback ------------------------------------------------------------------------------

int ZRLV::IsUniqueOzLV() {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRootItem()) return 1;
  ZRLVLeistungsItemOZCmp cmp;
  cmp.LoadTree1(tree->GetRootItem(), 1, 1, 1, 0, 1);
  return cmp.IsTree1Unique();
}

void ZRLV::OnCheckUniqueOz(void*, unsigned, long, void* data) {
  if (auto* answer = static_cast<int*>(data)) *answer = IsUniqueOzLV();
}

int ZRLV::ProceedOZData(ZROZDI& data) {
  ZRLVItemTree* tree = GetLVItemTree();
  return ProceedOZData(data, tree ? tree->GetRootItem() : nullptr);
}

int ZRLV::ProceedOZData(ZROZDI& data, ZRLVLeistungsItem* start) {
  if (!data.structure) data.structure = GetOZStruktPtr();
  auto* structure = dynamic_cast<ZRStructure*>(data.structure);
  if (data.switches & ZROZDI::FILL_UNIQUE) data.uniqueAnswer = IsUniqueOzLV();
  std::vector<ZRLVLeistungsItem*> items;
  if (start)
    raw::WalkItems(start, [&](ZRLVItem* it) {
      if (it == start) return;
      if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(it)) items.push_back(s);
    });
  if (data.switches & ZROZDI::COUNT_ITEMS) {
    data.itemCount = static_cast<int>(items.size());
    data.hasItems = data.itemCount > 0 ? 1 : 0;
  }
  if (!(data.switches & ZROZDI::RUN_OZ_CALLBACK) || !structure || !data.ozCallback) return 1;
  data.itemCount = static_cast<int>(items.size());
  data.progressCounter = 0;
  data.progressExtra = 0;
  data.work.clear();
  for (ZRLVLeistungsItem* item : items) {
    int level = -1;
    if (item->IsLVItemGroup())
      level = item->GetTypeLevel() - 1;
    else if (item->IsLVItemPosition())
      level = structure->GetLevel(ZRStructure::LEVEL_POSITION, 0);
    else if (item->IsLVItemInternPosition())
      level = structure->GetLevel(ZRStructure::LEVEL_INTERN, item->GetTypeLevel() - 1);
    const int go = data.ozCallback(structure, item->GetOrdnungsZahl(), &data.work, level);
    ++data.progressCounter;
    if (data.progress) data.progress(data.progressCounter, data.itemCount, data.progressExtra);
    if (!go) break;
  }
  return 1;
}

// ---- numbering of copies below an item --------------------------------------------------------------------

namespace {

bool NumberedCopyOzRenum(ZRLVLeistungsItem* item) {
  return item && (item->IsLVItemInternPosition() || IsSubDescription(item));
}

// The deepest internal level below `holder` (its children at level 1);
// without recursion, as a chain read from a file may be deep.
int CopyDepthOzRenum(ZRLVItem* holder) {
  int deepest = 0;
  std::vector<std::pair<ZRLVItem*, int>> work{{holder, 1}};
  while (!work.empty()) {
    auto [node, depth] = work.back();
    work.pop_back();
    for (ZRLVLeistungsItem* child : Children(node)) {
      if (!NumberedCopyOzRenum(child)) continue;
      deepest = std::max(deepest, depth);
      work.push_back({child, depth + 1});
    }
  }
  return deepest;
}

// Why the numbered children below `holder` would not fit their levels: the
// children of `holder` stand at internal level `first` and follow the number
// `after` (0 for none), those below them start afresh. Empty when they fit.
ZRString CopyFitsOzRenum(ZRLVItem* holder, int first, const ZRStructure& structure, unsigned long long after) {
  struct Entry {
    ZRLVItem* node;
    int depth;
    unsigned long long after;
  };
  std::vector<Entry> work{{holder, first, after}};
  while (!work.empty()) {
    const Entry e = work.back();
    work.pop_back();
    const int level = structure.GetLevel(ZRStructure::LEVEL_INTERN, e.depth - 1);
    const unsigned long long step = static_cast<unsigned long long>(std::max(1, structure.GetLevelInc(level)));
    unsigned long long number = e.after;
    for (ZRLVLeistungsItem* child : Children(e.node)) {
      if (!NumberedCopyOzRenum(child)) continue;
      if (level < 0 || !structure.IsNumeric(level)) return ZRString("the OZ structure has no numeric level for them");
      number += step;
      if (static_cast<int>(std::to_string(number).size()) > structure.GetLevelLength(level))
        return ZRString("more internal positions than their OZ level can number");
      work.push_back({child, e.depth + 1, 0});
    }
  }
  return ZRString();
}

}  // namespace

ZRString korvel::OzProblemBelow(ZRLV& lv, ZRLVLeistungsItem& parent, ZRLVItem& holder) {
  const ZRStructure* own = lv.GetOZStruktPtr();
  if (!own || !own->HasNumericLevel()) return ZRString("the OZ structure has no numeric level");
  const int base = parent.IsLVItemInternPosition() ? parent.GetTypeLevel() : 0;
  const int needed = base + CopyDepthOzRenum(&holder);
  if (needed == base) return ZRString();  // nothing to number
  // The structure as it will be once it holds the levels they need.
  ZRStructure structure(*own);
  int existing = 0;
  if (ZRLVItemTree* tree = lv.GetLVItemTree()) tree->GetMaxLevel(&parent, existing, 0);
  for (int i = structure.GetNumLevel(ZRStructure::LEVEL_INTERN); i < std::max(needed, existing); ++i)
    structure.InsertLevel(-1, ZRStructure::LEVEL_INTERN);

  const ZRString oz = parent.GetOrdnungsZahl();
  const int parentLevel = parent.GetStructureLevel(structure);
  const int level = structure.GetLevel(ZRStructure::LEVEL_INTERN, base);
  if (oz.empty()) return ZRString("the item has no OZ");
  std::vector<ZRString> parts;
  structure.SplitOZ(oz, parts);
  if (parentLevel < 0 || level <= parentLevel || static_cast<int>(parts.size()) > level)
    return ZRString("its OZ has no level below it in the OZ structure");
  // The copies follow what already stands below the item at their level.
  unsigned long long after = 0;
  for (ZRLVLeistungsItem* child : Children(&parent)) {
    if (!IsNumbered(child) || child->GetStructureLevel(structure) != level) continue;
    if (!OwnNumberOzRenum(child->GetOrdnungsZahl(), level, structure, after))
      return ZRString("the OZ \"") + child->GetOrdnungsZahl() + "\" below it holds no number to follow";
  }
  return CopyFitsOzRenum(&holder, base + 1, structure, after);
}
