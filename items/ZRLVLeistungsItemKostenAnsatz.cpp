// The service item's cost-estimate trees: which tree it stands for, trees
// computed from costs per cost-type key, the sorted views, the generation and
// deletion of lines, and line edits through the item.

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVCostTreeViews.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVComponentContainer.h"

namespace {

// The explicit ZRNode:: calls the base method even if the line class overrides it. A child that is
// no cost line comes back as null, so callers test the result.
ZRLVKostenAnsatzItem* LineAtLeistungsItemKostenAnsatz(const ZRNode* node, int index) {
  return dynamic_cast<ZRLVKostenAnsatzItem*>(node->ZRNode::GetChildAt(index));
}

// Gives null when the LV, its base data or a structure of the expected class is missing.
ZRKostenstruktur* KostenstrukturOf(ZRLV* lv) {
  if (!lv || !lv->GetLVGrunddaten()) return nullptr;
  return dynamic_cast<ZRKostenstruktur*>(lv->GetLVGrunddaten()->GetKostenstrukturPtr());
}

// The second character of option 21261 read as a digit, else 0.
int SortModeOfOption(ZRLV* lv) {
  ZRString text;
  if (lv && theOptMgrPtr) theOptMgrPtr->GetOption(21261, text, lv->GetCategory());
  if (text.GetLength() < 2) return 0;
  // A text of "02" gives 2, while "1x" and any text shorter than two characters give 0.
  const char c = text[1];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The order of a sort: the mode's key, then the value (an empty value first).
struct SortKey {
  // Filled only for modes other than 1 and 2, where the text decides the order.
  ZRString kas;
  // Decides the order in modes 1 and 2: the cost type's place in the structure, or the line's
  // place under its parent.
  int rank = 0;
  // Breaks ties between equal texts or ranks in every mode.
  double value = 0;
  ZRLVKostenAnsatzItem* line = nullptr;
};

SortKey KeyOfLeistungsItemKostenAnsatz(ZRLVKostenAnsatzItem* line, int mode, ZRLV* itemLv) {
  SortKey key;
  key.line = line;
  const ZRNumber value = line->GetWert();
  // Minus infinity puts an empty value before every real number, negative ones included.
  key.value = value.IsEmpty() ? -std::numeric_limits<double>::infinity() : value.ToDouble();
  if (mode == 1) {
    ZRKostenart* k = line->GetKostenArt();
    ZRLV* lv = line->GetLv();
    // The line's own LV is asked first; the item's LV steps in for a line that has none.
    ZRKostenstruktur* ks = KostenstrukturOf(lv ? lv : itemLv);
    // Lines without a cost type or structure get rank 0 and so tie with the cost type at index 0;
    // the value then decides between them.
    key.rank = k && ks ? ks->GetPreOrderIndex(k) : 0;
  } else if (mode == 2) {
    ZRNode* parent = line->ZRNode::GetParent();
    // The place is read from the parent as it is now, so lines must be sorted before they are
    // detached. Lines from different parents can share a rank: the first children of two main
    // lines both have 0 and are then ordered by value.
    key.rank = parent ? parent->ZRNode::IndexOfChild(line) : -1;
  } else {
    key.kas = line->GetKAS();
  }
  return key;
}

void SortLines(std::vector<ZRLVKostenAnsatzItem*>& lines, int mode, ZRLV* itemLv) {
  // The keys are computed once per line before sorting, so the comparisons call no getters and
  // each line's key stays the same throughout the sort.
  std::vector<SortKey> keys;
  keys.reserve(lines.size());
  for (ZRLVKostenAnsatzItem* line : lines) keys.push_back(KeyOfLeistungsItemKostenAnsatz(line, mode, itemLv));
  const bool byText = mode != 1 && mode != 2;
  // The sort is stable: lines equal in key and value keep the order in which they came in.
  std::stable_sort(keys.begin(), keys.end(), [byText](const SortKey& a, const SortKey& b) {
    if (byText) {
      const int c = a.kas.compare(b.kas);
      if (c != 0) return c < 0;
    } else if (a.rank != b.rank) {
      return a.rank < b.rank;
    }
    return a.value < b.value;
  });
  for (size_t i = 0; i < keys.size(); ++i) lines[i] = keys[i].line;
}

// A new line of the cost type (none for null).
ZRLVKostenAnsatzItem* NewLine(ZRKostenart* kostenart) {
  // The new line belongs to nobody until the caller puts it under a parent.
  auto* line = new ZRLVKostenAnsatzItem;
  if (kostenart) line->SetKostenArt(kostenart, 0);
  return line;
}

// The estimate's lines in the order an order LV shows them: every line of the
// tree (depth first), recipe lines after the others, each part sorted by the
// LV's option (a project of type 1 or 2 always by mode 2; recipe lines by 0).
void OrderLinesSorted(ZRLVKostenAnsatzItem* tree, ZRLV* lv, std::vector<ZRLVKostenAnsatzItem*>& others,
                      std::vector<ZRLVKostenAnsatzItem*>& recipes) {
  std::vector<ZRNode*> stack;
  // Children are pushed last to first, so the first one is popped first. A tree of A with a1 and
  // a2, followed by B, is visited as A, a1, a2, B.
  for (int i = tree->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(tree->ZRNode::GetChildAt(i));
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node))
      (line->IsRezeptReferenced() ? recipes : others).push_back(line);
    // The children are visited even if the node itself is no cost line.
    for (int i = node->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->ZRNode::GetChildAt(i));
  }
  int mode = SortModeOfOption(lv);
  // The project type overrides the option, so the mode is settled before the first sort.
  if (ZRProjekt* project = lv ? lv->GetProject() : nullptr) {
    const int type = project->GetTypeFlag();
    if (type == 1 || type == 2) mode = 2;
  }
  // Both sorts run while the lines still hang in the tree, because mode 2 reads their places
  // there.
  SortLines(others, mode, lv);
  SortLines(recipes, 0, lv);
}

}  // namespace

// ---- which tree the item stands for -----------------------------------------------------------------

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GetKostenAnsatzTree(int index, MengenTyp qt, bool keep) {
  // The first case that fits wins. The first three compute a tree from costs: with keep the item
  // holds it, without keep the caller has to release it. The last returns the stored tree itself,
  // which may be null and must not be released by the caller.
  if (IsZuschlag())
    return CreateKostenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, qt), nullptr, keep, nullptr);
  if (HasChildsIgnoringTextpos()) return CreateKostenAnsatzTreeOfChilds(index, qt, keep, nullptr);
  if (GetVorwert() && IsVorwertReferenced()) return CreateVorwertKostenAnsatzTree(index, qt, keep, nullptr);
  return m_realKostenAnsatzTree;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GetKostenMengenAnsatzTree(int index, MengenTyp qt, ZRLV* lv) {
  if (lv) {
    // The current component container supplies the costs and quantities, but the tree is still
    // made and kept by this item. This case comes before all the item's own ones.
    if (ZRLVItem* container = lv->GetCurComponentContainer())
      return CreateKostenMengenAnsatzTreeFromCosts(container->GetKosten(index, qt), container->GetKASMengen(index, qt),
                                                   nullptr, true, lv);
  }
  if (IsZuschlag())
    return CreateKostenMengenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, qt), nullptr, true, nullptr);
  if (HasChildsIgnoringTextpos()) return CreateKostenMengenAnsatzTreeOfChilds(index, qt, nullptr);
  if (GetVorwert() && IsVorwertReferenced()) return CreateVorwertKostenMengenAnsatzTree(index, qt, nullptr);
  // The stored tree is returned as it is, so changes made through it change the estimate.
  return m_realKostenAnsatzTree;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateKostenAnsatzTreeOfChilds(int index, MengenTyp qt, bool keep,
                                                                         ZRLV* lv) {
  return CreateKostenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, qt), nullptr, keep, lv);
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateVorwertKostenAnsatzTree(int index, MengenTyp qt, bool keep, ZRLV* lv) {
  // The costs follow qt, but the quantities are those of type 0 whatever qt is; the variant with
  // quantities below does the same.
  return CreateKostenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, 0), GetVorwert(), keep, lv);
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateKostenMengenAnsatzTreeOfChilds(int index, MengenTyp qt, ZRLV* lv) {
  return CreateKostenMengenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, qt), nullptr, true, lv);
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateVorwertKostenMengenAnsatzTree(int index, MengenTyp qt, ZRLV* lv) {
  return CreateKostenMengenAnsatzTreeFromCosts(GetKosten(index, qt), GetKASMengen(index, 0), GetVorwert(), true, lv);
}

// ---- trees computed from costs ------------------------------------------------------------------------

namespace {

// The main lines made by the walk over the costs, by main cost type.
using MainLines = std::map<ZRKostenart*, ZRLVKostenAnsatzItem*>;

// Lines for the costs under `root` in key order (main cost type, sub cost
// type with none first, currency): a sub entry whose main line the walk made
// last goes under it, any other entry becomes a main line.
void BuildCostLines(ZRLVKostenAnsatzItem* root, ZRLVKostenTable& costs, ZRLVKostenTable* quantities, ZRLV* lv,
                    MainLines* mains) {
  // Works because the entries come in key order: the sub entries of a main cost type follow its
  // main entry directly, so remembering one line is enough.
  ZRLVKostenAnsatzItem* lastMain = nullptr;
  for (int i = 0; i < costs.GetCount(); ++i) {
    const ZRAssoc<ZRLVKostenartKey, ZRExtendedNumber>& entry = costs.GetPairs().ElementAt(i);
    ZRKostenart* main = entry.key.GetParent();
    ZRKostenart* sub = entry.key.GetKostenart();
    const ZRString currency = entry.key.GetCurrencyStr();
    const ZRExtendedNumber& value = entry.value;

    ZRLVKostenAnsatzItem* line;
    // Keys (M1, none), (M1, S1), (M2, none) give a line M1 with S1 under it, then a line M2. A
    // main entry in a second currency has no sub type and becomes a main line of its own.
    if (sub && lastMain && lastMain->GetKostenArt() == main) {
      line = NewLine(sub);
      lastMain->ZRNode::AddChild(line);
    } else {
      line = NewLine(main ? main : sub);
      root->ZRNode::AddChild(line);
      lastMain = line;
      // emplace keeps the first line of a cost type, so with two currencies the line made first is
      // the one found later.
      if (mains && line->GetKostenArt()) mains->emplace(line->GetKostenArt(), line);
    }
    line->SetWert(value);

    ZRKostenart* k = line->GetKostenArt();
    // The cost type's own rate is the starting point; it stays when the line has no quantity, or a
    // zero or empty one.
    ZRCurrencyNumber rate = k ? ZRCurrencyNumber(k->GetKosten()) : ZRCurrencyNumber();
    ZRNumber number = value;
    ZRNumber quantity;
    const ZRLVKostenartKey lineKey(line, ZRString());
    if (const ZRExtendedNumber* q = quantities ? quantities->FindValue(lineKey) : nullptr) {
      // For such an LV the factor is taken out of the value before the rate is derived; the line
      // keeps the full value set above. A value of 110 with a factor of 1.1 and a quantity of 4
      // gives 100 / 4 = 25, if no conversion changes the amount.
      if (lv && lv->IsAngebotLV() && k) {
        const ZRNumber factor = lv->GetBerechnungNFOption() ? ZRNumber(lv->GetVergabeFaktorKumulativ(k))
                                                            : ZRNumber(lv->GetVergabeFaktor(k));
        // An empty or zero factor leaves the number as it is, which also avoids dividing by zero.
        if (!factor.IsEmpty() && !factor.IsZero() && !number.IsEmpty()) number = number / factor;
      }
      quantity = *q;
      // The quantity is stored even when it is zero, but it serves as a divisor only when it is
      // neither empty nor zero.
      if (!quantity.IsEmpty() && !quantity.IsZero()) {
        const ZRCurrencyNumber kaw = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(number, currency));
        rate = ZRCurrencyNumber(kaw.GetValue().IsEmpty() ? ZRNumber() : kaw.GetValue() / quantity, kaw.GetCurrency());
      }
    }
    line->SetMenge(quantity, 1);
    // A rate of zero (or none) gives way to the value itself.
    if (rate.GetValue().IsEmpty() || rate.GetValue().IsZero())
      rate = theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(number, currency));
    line->SetAnsatz(rate, 0);
    // Cleared after the last setter, so that the filled line does not count as an edited one.
    line->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  }
}

}  // namespace

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateKostenAnsatzTreeFromCosts(ZRLVKostenTable* costs,
                                                                          ZRLVKostenTable* quantities,
                                                                          ZRLVLeistungsItem*, bool keep, ZRLV* lv) {
  if (!costs || costs->IsEmpty()) {
    // A computation that keeps nothing leaves the kept tree where it is.
    if (keep) ReplaceVirtualKostenAnsatzTree(nullptr);
    return nullptr;
  }
  ZRLV* own = GetLv();
  // The state is read before the first node is made and set back on leaving, after the old kept
  // tree has been deleted, so neither step shows on the LV.
  const bool wasModified = own && own->IsModified();
  korvel::ScopeExit restore([own, wasModified] {
    if (own) own->SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  });
  auto* root = new ZRLVKostenAnsatzRoot;
  root->SetPosition(this);
  // The LV passed in decides about the factors; without one the item's own LV does. The modified
  // state above is in both cases that of the item's own LV.
  BuildCostLines(root, *costs, quantities, lv ? lv : own, nullptr);
  root->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  // The tree is handed over when it is complete. With keep, the item holds it until the next kept
  // computation; without keep, the caller is responsible for it.
  if (keep) ReplaceVirtualKostenAnsatzTree(root);
  return root;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::CreateKostenMengenAnsatzTreeFromCosts(ZRLVKostenTable* costs,
                                                                                ZRLVKostenTable* quantities,
                                                                                ZRLVLeistungsItem*, bool keep,
                                                                                ZRLV* lv) {
  // Only two missing tables give null here. Tables that exist but are empty give a root without
  // lines, unlike CreateKostenAnsatzTreeFromCosts, which returns null for empty costs.
  if (!costs && !quantities) {
    if (keep) ReplaceVirtualKostenAnsatzTree(nullptr);
    return nullptr;
  }
  ZRLV* own = GetLv();
  const bool wasModified = own && own->IsModified();
  korvel::ScopeExit restore([own, wasModified] {
    if (own) own->SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  });
  auto* root = new ZRLVKostenAnsatzRoot;
  root->SetPosition(this);
  MainLines mains;
  // The costs come first: the second pass adds lines just for quantities without costs and needs
  // the main lines collected here.
  if (costs) BuildCostLines(root, *costs, quantities, lv ? lv : own, &mains);
  if (quantities) {
    ZRLVKostenAnsatzItem* current = nullptr;
    for (int i = 0; i < quantities->GetCount(); ++i) {
      const ZRAssoc<ZRLVKostenartKey, ZRExtendedNumber>& entry = quantities->GetPairs().ElementAt(i);
      // An entry with costs already got its line and quantity in the first pass; a second line
      // would show it twice. Empty quantities get no line.
      if ((costs && costs->FindValue(entry.key)) || entry.value.IsEmpty()) continue;
      ZRKostenart* main = entry.key.GetParent();
      ZRKostenart* sub = entry.key.GetKostenart();
      ZRLVKostenAnsatzItem* line;
      if (!sub) {
        line = NewLine(main);
        root->ZRNode::AddChild(line);
        current = line;
      } else {
        ZRLVKostenAnsatzItem* parent = nullptr;
        // The parent is the main line this pass made last, else the one from the cost pass, else a
        // new one. If M1 has costs and only its sub type S2 has a quantity, S2 goes under the
        // existing M1 line.
        if (current && current->GetKostenArt() == main) {
          parent = current;
        } else if (auto found = mains.find(main); found != mains.end()) {
          parent = found->second;
        } else {
          // The new parent carries neither value nor quantity. It is remembered as current, so the
          // next sub types of the same main type go under it too.
          parent = NewLine(main);
          root->ZRNode::AddChild(parent);
          parent->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
          current = parent;
        }
        line = NewLine(sub);
        parent->ZRNode::AddChild(line);
      }
      line->SetMenge(entry.value, 1);
      line->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
    }
  }
  root->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  if (keep) ReplaceVirtualKostenAnsatzTree(root);
  return root;
}

void ZRLVLeistungsItem::ReplaceVirtualKostenAnsatzTree(ZRLVKostenAnsatzItem* root) {
  // The member gets the new tree before the old one is deleted. A tree obtained earlier with keep
  // is gone after this, so callers must not hold on to it across another kept computation. Passing
  // the tree already held deletes nothing.
  ZRLVKostenAnsatzItem* old = std::exchange(m_virtualKostenAnsatzTree, root);
  if (old && old != root) DeleteKostenansatzTree(old);
}

// ---- sorted views ------------------------------------------------------------------------------------------

namespace {

// Every line of a computed view knows its parent and is not marked modified.
void WalkSortedView(ZRLVKostenAnsatzItem* root) {
  std::vector<ZRLVKostenAnsatzItem*> stack{root};
  while (!stack.empty()) {
    ZRLVKostenAnsatzItem* line = stack.back();
    stack.pop_back();
    for (int i = 0; i < line->ZRNode::GetNumChilds(); ++i)
      if (auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(line->ZRNode::GetChildAt(i))) {
        child->SetParentRef(line);
        stack.push_back(child);
      }
    // A line is cleared when it is taken from the stack, after its own SetParentRef call, so a
    // mark left by that call goes as well.
    line->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  }
}

}  // namespace

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GetSortedKostenAnsatzTree(int index, MengenTyp qt) {
  // The source stays with the item; what is returned is a separate tree of copies that the caller
  // has to release.
  ZRLVKostenAnsatzItem* source = GetKostenAnsatzTree(index, qt, true);
  if (!source) return nullptr;
  ZRLV* lv = GetLv();
  // Checked before anything is made, so that no copy is left without owner.
  ZRKostenstruktur* structure = KostenstrukturOf(lv);
  if (!structure) return nullptr;
  const int mode = SortModeOfOption(lv);
  // A computed view: building it leaves the LV's modified state as found.
  const bool wasModified = lv && lv->IsModified();
  korvel::ScopeExit restore([lv, wasModified] {
    if (lv) lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  });

  std::vector<ZRLVKostenAnsatzItem*> mains;
  // Going through the structure's cost types means that lines without a cost type, or with one the
  // structure does not list as a main type, do not appear in the view.
  for (ZRKostenart* k : structure->GetKostenarten()) {
    if (!k || !k->IsHauptkostenart()) continue;
    for (int i = 0; i < source->ZRNode::GetNumChilds(); ++i) {
      ZRLVKostenAnsatzItem* line = LineAtLeistungsItemKostenAnsatz(source, i);
      if (!line || line->GetKostenArt() != k) continue;
      std::vector<ZRLVKostenAnsatzItem*> subs;
      for (int j = 0; j < line->ZRNode::GetNumChilds(); ++j) {
        ZRLVKostenAnsatzItem* sub = LineAtLeistungsItemKostenAnsatz(line, j);
        ZRKostenart* subType = sub ? sub->GetKostenArt() : nullptr;
        // A sub line is shown if its cost type is no main type and is found in the structure; a
        // negative index means it is not.
        if (subType && !subType->IsHauptkostenart() && structure->GetPreOrderIndex(subType) >= 0) subs.push_back(sub);
      }
      // The original sub lines are sorted, not their copies, because mode 2 reads a line's place
      // under its parent.
      SortLines(subs, mode, lv);
      auto* copy = new ZRLVKostenAnsatzItem(*line);
      for (ZRLVKostenAnsatzItem* sub : subs) copy->ZRNode::AddChild(new ZRLVKostenAnsatzItem(*sub));
      mains.push_back(copy);
    }
  }
  SortLines(mains, mode, lv);
  auto* root = new ZRLVKostenAnsatzRoot;
  root->SetPosition(this);
  for (ZRLVKostenAnsatzItem* main : mains) root->ZRNode::AddChild(main);
  // The copies know their parents from the start (a later read does not look
  // them up and mark them), and nothing of the view counts as a change.
  WalkSortedView(root);
  return root;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GetSortedAuftragsKostenAnsatzTree(int index, MengenTyp qt) {
  // The stored tree goes first, even for an item for which GetKostenAnsatzTree would compute one.
  ZRLVKostenAnsatzItem* tree = m_realKostenAnsatzTree ? m_realKostenAnsatzTree : GetKostenAnsatzTree(index, qt, true);
  // A single main line needs no sorting and is returned with its sub lines still under it.
  if (!tree || tree->ZRNode::GetNumChilds() == 1) return tree;

  std::vector<ZRLVKostenAnsatzItem*> others, recipes;
  // The order has to be settled before the tree is taken apart below, since it depends on the
  // lines' places.
  OrderLinesSorted(tree, GetLv(), others, recipes);

  // This rebuilds the tree itself, not a copy: afterwards all lines stand directly under the root
  // and the grouping by main line is gone. The lines are added again below, so the removal must
  // detach them without deleting them. SortedOrderCopy gives the same order and leaves the tree
  // alone.
  tree->ZRNode::RemoveAllChildren(0);
  // Each line gives up its sub lines first; otherwise a sub line would hang both under its main
  // line and under the root.
  for (ZRLVKostenAnsatzItem* line : others) line->ZRNode::RemoveAllChildren(0);
  for (ZRLVKostenAnsatzItem* line : recipes) line->ZRNode::RemoveAllChildren(0);
  for (ZRLVKostenAnsatzItem* line : others) tree->ZRNode::AddChild(line);
  for (ZRLVKostenAnsatzItem* line : recipes) tree->ZRNode::AddChild(line);
  return tree;
}

namespace {

// A copy of the line with copies of everything under it.
ZRLVKostenAnsatzItem* DeepLineCopy(ZRLVKostenAnsatzItem* line) {
  // The copy is unattached; the caller adds it to a parent, as the recursion does for each child.
  auto* copy = new ZRLVKostenAnsatzItem(*line);
  for (int i = 0; i < line->ZRNode::GetNumChilds(); ++i)
    if (ZRLVKostenAnsatzItem* child = LineAtLeistungsItemKostenAnsatz(line, i)) copy->ZRNode::AddChild(DeepLineCopy(child));
  return copy;
}

}  // namespace

ZRLVKostenAnsatzItem* korvel::costviews::SortedOrderCopy(ZRLVLeistungsItem& item, int index, MengenTyp qt) {
  // The choice of tree matches GetSortedAuftragsKostenAnsatzTree, so both show the same lines.
  ZRLVKostenAnsatzItem* real = item.GetRealKostenAnsatzTree();
  ZRLVKostenAnsatzItem* tree = real ? real : item.GetKostenAnsatzTree(index, qt, true);
  if (!tree) return nullptr;
  ZRLV* lv = item.GetLv();
  // A computed view: making it leaves the LV's modified state as found.
  const bool wasModified = lv && lv->IsModified();
  korvel::ScopeExit restore([lv, wasModified] {
    if (lv) lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, wasModified);
  });
  std::vector<ZRLVKostenAnsatzItem*> ordered;
  // A single main line keeps its sub lines, as in the version that reorders the tree, so it is
  // copied with everything under it.
  if (tree->ZRNode::GetNumChilds() == 1) {
    if (ZRLVKostenAnsatzItem* only = LineAtLeistungsItemKostenAnsatz(tree, 0)) ordered.push_back(DeepLineCopy(only));
  } else {
    // The stored lines are sorted where they stand (the sort reads their
    // places), then copied in that order.
    std::vector<ZRLVKostenAnsatzItem*> others, recipes;
    OrderLinesSorted(tree, lv, others, recipes);
    // With several main lines the result is flat. The sub lines are already in the ordered lists,
    // so each line is copied on its own.
    for (ZRLVKostenAnsatzItem* line : others) ordered.push_back(new ZRLVKostenAnsatzItem(*line));
    for (ZRLVKostenAnsatzItem* line : recipes) ordered.push_back(new ZRLVKostenAnsatzItem(*line));
  }
  auto* root = new ZRLVKostenAnsatzRoot;
  root->SetPosition(&item);
  for (ZRLVKostenAnsatzItem* line : ordered) root->ZRNode::AddChild(line);
  WalkSortedView(root);
  // The caller gets a tree the item does not keep and has to release it.
  return root;
}

// ---- deleting lines -------------------------------------------------------------------------------------------

void ZRLVLeistungsItem::DeleteKostenansatzTree(ZRLVKostenAnsatzItem* line) {
  // Deletes the line with the lines under it, children before parents. The null test also covers
  // children that are no cost lines, which LineAtLeistungsItemKostenAnsatz returns as null.
  if (!line) return;
  // Each deleted child removes itself from this line, so counting down keeps the remaining indexes
  // right.
  for (int i = line->ZRNode::GetNumChilds() - 1; i >= 0; --i) DeleteKostenansatzTree(LineAtLeistungsItemKostenAnsatz(line, i));
  // What is left under it is no line of an estimate: it goes with the line.
  if (ZRNode* parent = line->ZRNode::GetParent()) {
    const int at = parent->ZRNode::IndexOfChild(line);
    if (at >= 0) parent->ZRNode::RemoveChildAt(at, 0);
    line->ZRNode::SetParent(nullptr);
  }
  if (auto* root = dynamic_cast<ZRLVKostenAnsatzRoot*>(line)) {
    // The root lets go of the item and the item of the root, before the root is handed over or
    // deleted.
    root->SetPosition(nullptr);
    // The item never keeps pointing at a root that goes.
    if (m_realKostenAnsatzTree == line) m_realKostenAnsatzTree = nullptr;
    if (m_virtualKostenAnsatzTree == line) m_virtualKostenAnsatzTree = nullptr;
  }
  // A line with a row, or one the LV holds, leaves through the LV: its next
  // save removes the row. A line nobody holds (computed, or never saved) goes now.
  ZRLV* lv = GetLv();
  if (lv && (line->IsStored() || line->GetRefCounter() > 0))
    lv->TrashKostenAnsatzLine(line);
  else
    line->Delete();
}

void ZRLVLeistungsItem::DeleteKostenansatzItemWithParents(ZRLVKostenAnsatzItem* line) {
  if (!line) return;
  // Read before the deletion, because the line loses its parent there and may no longer exist
  // afterwards.
  auto* parent = dynamic_cast<ZRLVKostenAnsatzItem*>(line->ZRNode::GetParent());
  DeleteKostenansatzTree(line);
  // Parents left empty go too, up to and including the root. If root, M and S form a single chain,
  // deleting S removes all three, and RealKostenAnsatzRoot makes a new root when one is next
  // needed.
  while (parent && parent->ZRNode::GetNumChilds() == 0) {
    // The next parent is read while this one still exists.
    auto* next = dynamic_cast<ZRLVKostenAnsatzItem*>(parent->ZRNode::GetParent());
    DeleteKostenansatzTree(parent);
    parent = next;
  }
}

// ---- finding and generating lines -------------------------------------------------------------------------------

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GetKostenansatzForKAS(ZRKostenart* kostenart) {
  // Searches the stored tree only. A main line is checked before its sub lines, and all of these
  // before the next main line, so with several lines of one cost type the first in this order is
  // returned.
  ZRLVKostenAnsatzItem* root = m_realKostenAnsatzTree;
  if (!root) return nullptr;
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
    ZRLVKostenAnsatzItem* main = LineAtLeistungsItemKostenAnsatz(root, i);
    if (!main) continue;
    if (main->GetKostenArt() == kostenart) return main;
    for (int j = 0; j < main->ZRNode::GetNumChilds(); ++j) {
      ZRLVKostenAnsatzItem* sub = LineAtLeistungsItemKostenAnsatz(main, j);
      if (sub && sub->GetKostenArt() == kostenart) return sub;
    }
  }
  return nullptr;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::RealKostenAnsatzRoot() {
  // The root is made on first use, so an item without an estimate has none until a line is
  // generated. The return statement reads the member, so SetKostenAnsatzTree has to have stored
  // the root there.
  if (!m_realKostenAnsatzTree) {
    auto* root = new ZRLVKostenAnsatzRoot;
    SetKostenAnsatzTree(root);
    root->SetPosition(this);
  }
  return m_realKostenAnsatzTree;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::GenerateKostenansatz(ZRKostenart* main, ZRKostenart* sub) {
  ZRLVKostenAnsatzItem* root = RealKostenAnsatzRoot();
  ZRLVKostenAnsatzItem* line = root;
  // In an LV of type 3, or without a main cost type, the line stays the root and the new line goes
  // directly under it. Otherwise an existing main line of this cost type is used again before a
  // new one is made.
  if (main && GetLvType() != 3) {
    line = nullptr;
    for (int i = 0; i < root->ZRNode::GetNumChilds() && !line; ++i) {
      ZRLVKostenAnsatzItem* child = LineAtLeistungsItemKostenAnsatz(root, i);
      if (child && child->GetKostenArt() == main) line = child;
    }
    if (!line) {
      line = NewLine(main);
      root->ZRNode::AddChild(line);
    }
  }
  // Equal cost types ask for the main line alone, so no sub line is made.
  if (main == sub) return line;
  // No search is made for the sub type: calling this twice with the same pair gives one main line
  // with two sub lines.
  ZRLVKostenAnsatzItem* subLine = NewLine(sub);
  line->ZRNode::AddChild(subLine);
  return subLine;
}

void ZRLVLeistungsItem::GenerateKostenansatz(ZRLVKostenAnsatzItem*& main, ZRLVKostenAnsatzItem*& sub,
                                             const ZRString& kas, int first, int mainOnly) {
  ZRLVKostenAnsatzItem* root = RealKostenAnsatzRoot();
  const bool flat = GetLvType() == 3;
  // A main line passed in by the caller is used as it is. Otherwise one is searched by its KAS,
  // except in a flat LV, where a new line is made straight away.
  if (!main) {
    if (!flat)
      for (int i = 0; i < root->ZRNode::GetNumChilds() && !main; ++i) {
        ZRLVKostenAnsatzItem* child = LineAtLeistungsItemKostenAnsatz(root, i);
        if (child && child->GetKAS() == kas) main = child;
      }
    if (!main) {
      // kas serves just for the search above; a new main line gets neither a KAS nor a cost type
      // here, so the caller has to fill it.
      main = NewLine(nullptr);
      root->ZRNode::AddChild(main);
    }
  }
  // The caller's sub pointer is left as it was.
  if (mainOnly) return;
  if (!sub) sub = NewLine(nullptr);
  if (flat) {
    // In a flat LV the sub line becomes the next sibling of the main line instead of its child.
    // With main lines A and B, a sub line for A ends up between them. A main line without a parent
    // takes it as a child.
    ZRNode* parent = main->ZRNode::GetParent();
    const int at = parent ? parent->ZRNode::IndexOfChild(main) : -1;
    if (at >= 0)
      parent->ZRNode::InsertChildAfter(at, sub);
    else
      main->ZRNode::AddChild(sub);
  } else if (main->ZRNode::GetNumChilds() > 0 && first) {
    // The sub line goes in front of the existing ones when first is set; otherwise, or when there
    // are none yet, it goes to the end.
    main->ZRNode::InsertChildAt(0, sub);
  } else {
    main->ZRNode::AddChild(sub);
  }
}

// ---- line edits through the item ----------------------------------------------------------------------------------

bool ZRLVLeistungsItem::IsLockedForKASEdits() {
  // In both cases GetKostenAnsatzTree computes the lines from costs instead of returning the
  // stored ones, so an edit would go to a line that the next computation replaces.
  return HasChildsIgnoringTextpos() || (GetVorwert() && IsVorwertReferenced());
}

// The getters from here on accept a null line and answer with a null pointer, an empty value or 0,
// so callers need not test for a selected line.
ZRRezept* ZRLVLeistungsItem::KASItemGetRezept(ZRLVKostenAnsatzItem* line) { return line ? line->GetRezept() : nullptr; }
ZRKostenart* ZRLVLeistungsItem::KASItemGetKostenArt(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetKostenArt() : nullptr;
}
ZRStundenart* ZRLVLeistungsItem::KASItemGetBAS(ZRLVKostenAnsatzItem* line) { return line ? line->GetBAS() : nullptr; }
ZRUnit* ZRLVLeistungsItem::KASItemGetEinheit(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetEinheit() : nullptr;
}
ZRNumber ZRLVLeistungsItem::KASItemGetBedarfProEinheit(ZRLVKostenAnsatzItem* line) {
  return line ? ZRNumber(line->GetBedarfProEinheit()) : ZRNumber();
}
ZRNumber ZRLVLeistungsItem::KASItemGetFaktor(ZRLVKostenAnsatzItem* line) {
  return line ? ZRNumber(line->GetFaktor()) : ZRNumber();
}
unsigned char ZRLVLeistungsItem::KASItemGetFaktorType(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetFaktorType() : 0;
}
ZRNumber ZRLVLeistungsItem::KASItemGetVergabeFaktorAngebot(ZRLVKostenAnsatzItem* line) {
  return line ? ZRNumber(line->GetVergabeFaktorAngebot()) : ZRNumber();
}
ZRNumber ZRLVLeistungsItem::KASItemGetVergabeFaktorAuftrag(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetVergabeFaktorAuftrag() : ZRNumber();
}
ZRExtendedNumber ZRLVLeistungsItem::KASItemGetWert(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetWert() : ZRExtendedNumber();
}
ZRString ZRLVLeistungsItem::KASItemGetKAS(ZRLVKostenAnsatzItem* line) { return line ? line->GetKAS() : ZRString(); }
ZRString ZRLVLeistungsItem::KASItemGetBezeichnung(ZRLVKostenAnsatzItem* line) {
  return line ? line->GetBezeichnung() : ZRString();
}
ZRCurrencyNumber ZRLVLeistungsItem::KASItemGetAnsatz(ZRLVKostenAnsatzItem* line) {
  return line ? ZRCurrencyNumber(line->GetAnsatz()) : ZRCurrencyNumber();
}
ZRCurrencyNumber ZRLVLeistungsItem::KASItemGetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line) {
  return line ? ZRCurrencyNumber(line->GetGrenzwertDerVergabe()) : ZRCurrencyNumber();
}
ZRCurrencyNumber ZRLVLeistungsItem::KASItemGetVergabe(ZRLVKostenAnsatzItem* line) {
  return line ? ZRCurrencyNumber(line->GetVergabe()) : ZRCurrencyNumber();
}

void ZRLVLeistungsItem::KASItemSetRezept(ZRLVKostenAnsatzItem* line, ZRRezept* rezept) {
  // On a locked item the call is dropped without notice, as in the other setters that test
  // IsLockedForKASEdits. Callers that need to know in advance have to ask first.
  if (line && !IsLockedForKASEdits()) line->SetRezept(rezept);
}
void ZRLVLeistungsItem::KASItemSetBAS(ZRLVKostenAnsatzItem* line, ZRStundenart* bas) {
  if (line && !IsLockedForKASEdits()) line->SetBAS(bas);
}
void ZRLVLeistungsItem::KASItemSetBedarfProEinheit(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value) {
  if (line && !IsLockedForKASEdits()) line->SetBedarfProEinheit(value);
}
void ZRLVLeistungsItem::KASItemSetBedarfProEinheit(ZRLVKostenAnsatzItem* line, const ZRNumber& value) {
  // A plain number is wrapped as a formula number and takes the same path, so the lock is tested
  // in one place.
  KASItemSetBedarfProEinheit(line, ZRFormulaNumber(value));
}
void ZRLVLeistungsItem::KASItemSetFaktor(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value) {
  if (line && !IsLockedForKASEdits()) line->SetFaktor(value);
}
void ZRLVLeistungsItem::KASItemSetFaktor(ZRLVKostenAnsatzItem* line, const ZRNumber& value) {
  KASItemSetFaktor(line, ZRFormulaNumber(value));
}
void ZRLVLeistungsItem::KASItemSetFaktorType(ZRLVKostenAnsatzItem* line, unsigned char code) {
  if (line && !IsLockedForKASEdits()) line->SetFaktorType(code);
}
void ZRLVLeistungsItem::KASItemSetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line,
                                                      const ZRFormulaCurrencyNumber& value) {
  // This value and the Vergabe below are also accepted on a locked item; a null line is the one
  // case that is ignored.
  if (line) line->SetGrenzwertDerVergabe(value, 1, false);
}
void ZRLVLeistungsItem::KASItemSetGrenzwertDerVergabe(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value) {
  KASItemSetGrenzwertDerVergabe(line, ZRFormulaCurrencyNumber(value));
}
void ZRLVLeistungsItem::KASItemSetVergabe(ZRLVKostenAnsatzItem* line, const ZRFormulaCurrencyNumber& value) {
  if (line) line->SetVergabe(value);
}
void ZRLVLeistungsItem::KASItemSetVergabe(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value) {
  KASItemSetVergabe(line, ZRFormulaCurrencyNumber(value));
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetKostenArt(ZRLVKostenAnsatzItem* line, ZRKostenart* kostenart) {
  if (line && HasChildsIgnoringTextpos()) return line;
  // With a referenced previous value nothing is changed or made, so a null line comes back as
  // null.
  if (GetVorwert() && IsVorwertReferenced()) return line;
  if (line) {
    line->SetKostenArt(kostenart, 1);
    return line;
  }
  line = NewLine(kostenart);
  // The root is made here if the item has none yet. The new line is returned, and the caller has
  // to go on with it in place of the null it passed.
  RealKostenAnsatzRoot()->ZRNode::AddChild(line);
  return line;
}

// Carries the common rules for setting the quantity and the rate; apply does the actual change.
// The result is the line to go on with: the one passed in, a new one for null, or null when a
// previous value refuses the change.
template <class Apply>
ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetValue(ZRLVKostenAnsatzItem* line, Apply apply) {
  if (line && HasChildsIgnoringTextpos()) return line;
  // Lines of a previous value take only values of lines with a cost type.
  if (GetVorwert() && IsVorwertReferenced() && (!line || !line->GetKostenArt())) return nullptr;
  if (!line) {
    line = NewLine(nullptr);
    // The new line is put into the stored tree before the value is applied, so apply works on a
    // line that already has its place there.
    RealKostenAnsatzRoot()->ZRNode::AddChild(line);
  }
  apply(line);
  return line;
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetMenge(ZRLVKostenAnsatzItem* line, const ZRFormulaNumber& value) {
  // The lambda holds a reference to value; this is enough because it is called before
  // KASItemSetValue returns.
  return KASItemSetValue(line, [&value](ZRLVKostenAnsatzItem* l) { l->SetMenge(value, 1); });
}
ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetMenge(ZRLVKostenAnsatzItem* line, const ZRNumber& value) {
  return KASItemSetMenge(line, ZRFormulaNumber(value));
}
ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetAnsatz(ZRLVKostenAnsatzItem* line,
                                                          const ZRFormulaCurrencyNumber& value, int asWage) {
  return KASItemSetValue(line, [&value, asWage](ZRLVKostenAnsatzItem* l) { l->SetAnsatz(value, asWage); });
}
ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetAnsatz(ZRLVKostenAnsatzItem* line, const ZRCurrencyNumber& value) {
  return KASItemSetAnsatz(line, ZRFormulaCurrencyNumber(value), 0);
}

ZRLVKostenAnsatzItem* ZRLVLeistungsItem::KASItemSetKAS(ZRLVKostenAnsatzItem* line, const ZRString& kas) {
  // The KAS is set only on a line made here; an existing line comes back unchanged, whatever kas
  // says.
  if (line) return line;
  if (GetVorwert() && IsVorwertReferenced()) return line;
  line = NewLine(nullptr);
  RealKostenAnsatzRoot()->ZRNode::AddChild(line);
  line->SetKAS(kas);
  return line;
}

// Answers 1 or 0 without changing anything. The test for a previous value is the same as in
// KASItemSetValue, so a line that setter would refuse for this reason is reported as not editable.
int ZRLVLeistungsItem::KASItemCanEdit(ZRLVKostenAnsatzItem* line) {
  if (HasChildsIgnoringTextpos()) return 0;
  if (GetVorwert() && IsVorwertReferenced() && (!line || !line->GetKostenArt())) return 0;
  // A line with lines under it is not editable itself; its sub lines are asked one by one. A null
  // line passes this test, which fits the setters that make a new line for null.
  if (line && line->ZRNode::GetNumChilds() > 0) return 0;
  return 1;
}
