// The LV's calculation run: the walk over the item tree (or the active GLD's
// tree) children first, the entries that start it, the actualisation of one
// changed item, the bookkeeping of calculated components and the spreading
// of the condition-filter state.

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "calc/ZRLVRunPass.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMessages.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRStringUtil.h"
#include "support/ZRFastCast.h"
#include "support/ZRPrefetch.h"

namespace {

constexpr unsigned ACTION_RECALCULATED = 5191;
constexpr unsigned ID_UPDATE_LV = 5701;

// Opens the currency context of the project's active currency and closes it
// on every path. A run started inside another one (the tree that an outer run
// asks for is loaded and calculated first) belongs to the outer run: it
// neither opens the context afresh nor closes it under the outer run, which
// would look up every later rate outside the context and tell of no code
// without a rate; the outer run's currency is restored after it.
class CurrencyContext {
 public:
  explicit CurrencyContext(ZRLV* lv)
      : m_nested(theCurrencyConversionManager.GetCheckContext() == 0),
        m_outer(theCurrencyConversionManager.GetBOKalkulationswaehrung()) {
    ZRProjekt* project = lv->GetProject();
    ZRWaehrung* currency = project ? project->GetActiveWaehrung() : nullptr;
    theCurrencyConversionManager.SetBOKalkulationswaehrung(currency);
    if (!m_nested) theCurrencyConversionManager.SetCheckContext(0, currency);
  }
  ~CurrencyContext() {
    if (m_nested) {
      theCurrencyConversionManager.SetBOKalkulationswaehrung(m_outer);
    } else {
      theCurrencyConversionManager.SetCheckContext(1, nullptr);
    }
  }
  CurrencyContext(const CurrencyContext&) = delete;
  CurrencyContext& operator=(const CurrencyContext&) = delete;

 private:
  const bool m_nested;
  ZRWaehrung* const m_outer;
};

// Switches calculation off and restores the switch found, on every path.
class SwitchOff {
 public:
  explicit SwitchOff(ZRLV* lv) : m_lv(lv), m_saved(lv->IsCalculationAllowed()) { lv->SetCalculationAllowed(0); }
  ~SwitchOff() { m_lv->SetCalculationAllowed(m_saved); }
  SwitchOff(const SwitchOff&) = delete;
  SwitchOff& operator=(const SwitchOff&) = delete;

 private:
  ZRLV* m_lv;
  int m_saved;
};

// Back to the default mode on every path.
class ModeDefault {
 public:
  explicit ModeDefault(ZRLV* lv) : m_lv(lv) {}
  ~ModeDefault() { m_lv->SetCalculationModeDefault(); }
  ModeDefault(const ModeDefault&) = delete;
  ModeDefault& operator=(const ModeDefault&) = delete;

 private:
  ZRLV* m_lv;
};

// 1 without cost structure, + 2 without hour structure.
int StructureFlags(ZRLV* lv) {
  int flags = 0;
  if (!lv->GetKostenstruktur()) flags |= 1;
  if (!lv->GetLVGrunddaten()->GetStundenstrukturPtr()) flags |= 2;
  return flags;
}

ZRString QuantityTypeText(unsigned char qt) {
  ZRString text = qt == 0 ? LoadResourceString(2827) : qt == 1 ? LoadResourceString(2828)
                  : qt == 5 ? LoadResourceString(3642) : ZRString("????");
  const int keep = static_cast<int>(text.GetLength()) / 2 - 1;
  return keep > 0 ? text.Left(keep) : ZRString();
}

bool PassesFilterCalculationRun(ZRLV* lv, ZRLVItem* item) {
  return !lv->IsFiltered() || item->IsInFilter() || item->IsInFilterForCalculation();
}

// The item whose calculation raised last (null when none did): the run that
// fails names it. One thread runs the library.
thread_local ZRLVItem* t_failedItem = nullptr;

// Runs one item's calculation; a raise remembers the item (the innermost one
// that raised, when a calculation starts another).
template <class F>
void CalculateItem(ZRLVItem* item, F&& work) {
  try {
    work();
  } catch (const ZRException&) {
    if (!t_failedItem) t_failedItem = item;
    throw;
  }
}

// How a message names an item: its OZ, else its kind and stored id.
ZRString DescribeItem(ZRLVItem* item) {
  if (!item) return "an item";
  if (auto* service = korvel::FastCast<ZRLVLeistungsItem*>(item)) {
    const ZRString oz = service->GetOrdnungsZahl();
    if (!oz.IsEmpty()) return "item " + oz;
    if (service->IsLVItemRoot()) return "the LV root";
  }
  const ZRPObjId& id = item->GetObjId();
  return korvel::pid::IsNull(id) ? ZRString("an unsaved item") : "item " + ZRString(korvel::pid::Hex(id));
}

// A run that raised leaves no value of its own behind: every item of the
// tree loses its calculated values in every mode, the LV's caches are gone,
// and the user is told which item failed (the one that raised, else
// `changed`) and why. The LV stays usable.
void RecoverFromFailedRun(ZRLV* lv, const ZRException& e, ZRLVItem* changed) {
  ZRLVItem* failed = t_failedItem ? t_failedItem : changed;
  t_failedItem = nullptr;
  lv->DeleteResultCache();
  lv->RemoveAllCalculatedComponents(false);
  if (lv->IsItemTreeLoaded()) {
    if (ZRNode* root = lv->GetLVItemTree()->GetRoot()) {
      ModeDefault back(lv);
      std::vector<ZRNode*> stack{root};
      while (!stack.empty()) {
        ZRNode* node = stack.back();
        stack.pop_back();
        if (ZRLVItem* item = ZRLVItem::FromNode(node)) {
          for (const int* m = lv->GetGlobalCalculationModes(); m && *m >= 0; ++m) {
            lv->SetCalculationMode(*m);
            item->ClearAllCalculations();
          }
        }
        if (node->GetChildArray())
          for (int i = 0; i < node->GetNumChilds(); ++i)
            if (ZRNode* child = node->GetChildAt(i)) stack.push_back(child);
      }
    }
  }
  lv->SetEvaluationUpToDate(0);
  ZRUserMessage message;
  message.severity = 2;
  message.sender = lv->GetName();
  message.text = "The calculation of the LV stopped at " + DescribeItem(failed) + ": " + e.ErrorString() +
                 ". The LV shows no calculated values until the value is corrected and the LV calculated again.";
  DeliverUserMessage(message);
}

}  // namespace

// ---- small members ----------------------------------------------------------------------------------

ZRBO* ZRLV::GetKostenstruktur() { return GetLVGrunddaten()->GetKostenstrukturPtr(); }

const ZRSColl<unsigned int>* ZRLV::GetAllCalculationModes() {
  ZRSColl<unsigned int>& modes = CalculationModesIndex();
  if (modes.GetSize() == 0) modes.Add(0);
  return &modes;
}

ZRString ZRLV::GetNameOfCalculationMode(unsigned mode) { return LoadResourceString(mode == 0 ? 21562 : 21563); }

void ZRLV::SetSpecialCalculationMode(unsigned bits, bool on) {
  unsigned now = static_cast<unsigned>(m_specialCalculationMode);
  now = on ? (now | bits) : (now & ~bits);
  m_specialCalculationMode = static_cast<int>(now);
  if ((now & 2u) == 2u) SetNumOfItemsUsingPreOrder();
}

void ZRLV::SetNumOfItemsUsingPreOrder() {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return;
  unsigned n = 0;
  std::vector<ZRNode*> stack{tree->GetRoot()};
  while (!stack.empty()) {
    ZRNode* node = stack.back();
    stack.pop_back();
    if (auto* item = korvel::FastCast<ZRLVLeistungsItem*>(node)) item->SetNumOfItemUsingPreOrder(++n);
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
  }
}

bool ZRLV::CheckItem1AfterItem2(ZRLVLeistungsItem* a, ZRLVLeistungsItem* b) {
  if (a && b) return b->GetNumOfItemUsingPreOrder() < a->GetNumOfItemUsingPreOrder();
  return a != nullptr && a != b;
}

// ---- the walk -----------------------------------------------------------------------------------------

namespace {

// One node of the walk whose children are being calculated: the LV item it
// stands for (its GLD node's item in a GLD), the children still to go and
// the progress it reports.
struct WalkFrame {
  ZRNode* node;
  ZRLVItem* r;
  ZRGLDItem* gld;
  int n;
  int next;
  bool progress;       // this node reports its children's progress
  bool childProgress;  // its only child reports in its place
  bool ownArray;
  std::ptrdiff_t nodeOffset;
};

}  // namespace

// The walk keeps its own stack of nodes instead of the program's: a stored
// chain of nested groups may be as deep as a file can hold.
void ZRLV::CalculateTreePart(ZRNode* node, int& lvType, int& phase, ZRLVCalculations*& calcs, bool& progress,
                             ZRLVCalculationInfo* info, unsigned char qt, int kind, ZRLV* lv) {
  (void)info;  // handed on unread: the items' work takes none
  if (!node) return;
  // What the node is: its LV item, its GLD node and its number of children;
  // false when the walk ends at the node.
  auto classify = [](ZRNode* at, ZRLVItem*& r, ZRGLDItem*& gld, int& n) {
    r = nullptr;
    gld = nullptr;
    n = 0;
    // A plain position, the most common node of a walk, is told by its type
    // alone: it is no GLD node, and the LV item it is needs no cast.
    if (&typeid(*at) == &typeid(ZRLVPosition)) {
      r = static_cast<ZRLVPosition*>(at);
      n = r->GetChildArray() ? r->GetNumChilds() : 0;
      return true;
    }
    if (auto* gldNode = korvel::FastCast<ZRGLDItem*>(at)) {
      gld = gldNode;
      r = gldNode->GetBOItem();
      if (!r) return false;
      if (r->IsLVItemPosItem() && gldNode->IsLVItemReferenced()) {
        auto* service = korvel::FastCast<ZRLVLeistungsItem*>(r);
        ZRLV* owner = r->GetLv(0);
        return r->IsLVItemPosition() && service && service->HasVariantpos() && owner && owner->IsCalcWithVariantPos();
      }
      n = gldNode->GetNumChilds();
      return true;
    }
    if (auto* item = ZRLVItem::FromNode(at)) {
      r = item;
      n = item->GetChildArray() ? item->GetNumChilds() : 0;
      return true;
    }
    return false;
  };
  // The node's own values, after its children's.
  auto calculateItem = [&](ZRLVItem* r, ZRGLDItem* gld) {
    auto* service = korvel::ExactOrCast<ZRLVPosition, ZRLVLeistungsItem>(r);
    if (PassesFilterCalculationRun(this, r)) {
      if (phase == 8) {
        ModeDefault back(this);
        for (const int* m = GetGlobalCalculationModes(); m && *m >= 0; ++m) {
          SetCalculationMode(*m);
          r->CalcKosten(calcs, qt, kind, 1, gld);
          r->CalcEKTSums(calcs, qt);
        }
      } else if (phase == 16) {
        if (service && !service->IsSonstigeRechnungen())
          service->ActualizeGesamtPreiseForPositions(calcs, gld, lvType, 16, 255);
      } else {
        r->ActualizeKostenAndMengen(calcs, gld, lvType, phase, 255, lv);
      }
      return;
    }
    ModeDefault back(this);
    for (const int* m = GetGlobalCalculationModes(); m && *m >= 0; ++m) {
      SetCalculationMode(*m);
      r->ClearAllCalculations();
    }
  };
  auto calculate = [&](ZRLVItem* r, ZRGLDItem* gld) { CalculateItem(r, [&] { calculateItem(r, gld); }); };
  // A node with children opens a frame (its progress text and range shown
  // when it reports); one without is calculated at once. False when the
  // walk ends at the node.
  std::vector<WalkFrame> stack;
  auto enter = [&](ZRNode* at, bool reports) {
    ZRLVItem* r;
    ZRGLDItem* gld;
    int n;
    if (!classify(at, r, gld, n)) return;
    if (n <= 0) {
      calculate(r, gld);
      return;
    }
    WalkFrame f{at, r, gld, n, 0, reports, false, false, 0};
    if (reports && theAppPtr) {
      if (n > 1) {
        ZRString text = LoadResourceString(18110);
        text += ": ";
        text += GetName();
        if (qt != 255) {
          ZRString more;
          more.Format(" (%s, %d)", QuantityTypeText(qt).c_str(), kind);
          text += more;
        }
        theAppPtr->SetProgressText(text);
        theAppPtr->SetProgressRange(0, n);
      } else {
        f.childProgress = true;
      }
    }
    // An item's children are calculated one after the other, each mostly out
    // of every cache when its turn comes: while one is calculated, the object
    // of the sibling two ahead is asked for (an item's node sits at the same
    // offset from its start as this item's; a position is the largest kind).
    // Only addresses are computed for it; nothing in it is read.
    f.nodeOffset = gld ? 0 : reinterpret_cast<const char*>(at) - reinterpret_cast<const char*>(r);
    // An LV item that is no GLD container holds its children in its own
    // array (ZRLVItem::GetChildAt answers from it): the walk reads them
    // there, three times per child, instead of through the virtual getter.
    f.ownArray = !gld && !r->IsVirtualGLDContainerItem();
    stack.push_back(f);
  };
  auto childAt = [](const WalkFrame& f, int at) -> ZRNode* {
    if (f.ownArray)
      if (ZRPtrArray<ZRNode*>* children = f.node->GetChildArray()) return children->GetAt(at);
    return f.node->GetChildAt(at);
  };

  enter(node, progress);
  while (!stack.empty()) {
    // The top frame is copied: entering a child may move the stack.
    const std::size_t top = stack.size() - 1;
    if (stack[top].next >= stack[top].n) {
      const WalkFrame done = stack[top];
      stack.pop_back();
      calculate(done.r, done.gld);
      if (!stack.empty() && stack.back().progress && theAppPtr) theAppPtr->SetProgressPos(stack.back().next);
      continue;
    }
    const WalkFrame f = stack[top];
    const int i = stack[top].next++;
    ZRNode* child = childAt(f, i);
    if (!f.gld) {
      auto object = [&](int at) {
        korvel::PrefetchAround(childAt(f, at), static_cast<std::size_t>(f.nodeOffset),
                               sizeof(ZRLVPosition) - static_cast<std::size_t>(f.nodeOffset));
      };
      if (i == 0 && f.n > 1) object(1);
      if (i + 2 < f.n) object(i + 2);
      // The next sibling's object came in while this child's predecessor
      // was calculated: what it points to is asked for now.
      if (i + 1 < f.n)
        if (auto* next = korvel::ExactOrCast<ZRLVPosition, ZRLVLeistungsItem>(childAt(f, i + 1))) {
          if (const ZRLVCalcValuesOfLVItem* holder = next->GetCalcValues())
            korvel::PrefetchAround(holder, 0, sizeof(ZRLVCalcValuesOfLVItem));
          if (const ZRLVKostenAnsatzItem* tree = next->GetRealKostenAnsatzTree())
            korvel::PrefetchAround(tree, 0, sizeof(ZRLVKostenAnsatzRoot));
        }
    }
    const std::size_t depth = stack.size();
    if (f.gld) {
      if (child) enter(child, f.childProgress);
    } else if (ZRLVItem* c = child ? ZRLVItem::FromNode(child) : nullptr; c && !c->IsLVItemTextPosition()) {
      enter(child, f.childProgress);
    }
    // A child with children reports its parent's progress when it is done.
    if (stack.size() == depth && f.progress && theAppPtr) theAppPtr->SetProgressPos(i + 1);
  }
}

void ZRLV::CalculateTreePart(ZRGLDItem* node) {
  if (!node) return;
  struct Entry {
    ZRGLDItem* node;
    int level;
  };
  std::vector<Entry> all;
  std::vector<Entry> stack{{node, 0}};
  while (!stack.empty()) {
    Entry e = stack.back();
    stack.pop_back();
    all.push_back(e);
    for (int i = e.node->GetNumChilds() - 1; i >= 0; --i)
      if (ZRGLDItem* c = ZRGLDItem::FromNode(e.node->GetChildAt(i))) stack.push_back({c, e.level + 1});
  }
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.level > b.level; });
  const long lvType = GetLvType();
  ZRLVCalculations* calcs = GetLVCalculations();
  for (const Entry& e : all) {
    ZRLVItem* item = e.node->GetBOItem();
    if (!item) continue;
    if (IsFiltered() && !item->IsInFilter() && !item->IsInFilterForCalculation()) {
      item->ClearAllCalculations();
    } else {
      item->ActualizeKostenAndMengen(calcs, e.node, lvType, 0, 255, nullptr);
    }
  }
}

// ---- entries ------------------------------------------------------------------------------------------

namespace {

// The root of the LV's own item tree, calculated before the active GLD's
// tree: the GLD walk passes over a leaf that stands for a position (the
// position is no node of the GLD), and the LV's totals are its item tree's.
// The item tree is calculated as without the GLD (see GLDSwitchedOff), so a
// position's values, and the LV's, are the same whether the GLD was
// activated before the first calculation or after it.
ZRNode* ItemRootBeforeGLD(ZRLV* lv) {
  ZRLVItemTree* tree = lv->GetLVItemTree();
  return tree ? tree->GetRoot() : nullptr;
}

// Whether the item stands in the LV's own item tree (a GLD group's item, or
// an item not yet placed, does not); asks nothing that would load the tree.
bool InOwnItemTree(ZRLV* lv, ZRLVItem* item) {
  if (!item || !lv->IsItemTreeLoaded()) return false;
  const ZRNode* top = item;
  while (top->ZRNode::GetParent()) top = top->ZRNode::GetParent();
  ZRLVItemTree* tree = lv->GetLVItemTree();
  return tree && top == tree->GetRoot();
}

// The LV's active GLD switched off while the LV's own item tree is walked
// (its nodes answer no item's GLD question), and on again on every path.
class GLDSwitchedOff {
 public:
  GLDSwitchedOff(ZRLV* lv, bool on) : m_lv(lv), m_gld(on ? lv->GetActiveGLD() : nullptr) {
    if (m_gld) m_lv->RemoveActiveGLD();
  }
  ~GLDSwitchedOff() {
    if (m_gld) m_lv->ResetActiveGLD(m_gld);
  }
  GLDSwitchedOff(const GLDSwitchedOff&) = delete;
  GLDSwitchedOff& operator=(const GLDSwitchedOff&) = delete;

 private:
  ZRLV* m_lv;
  ZRGLD* m_gld;
};

}  // namespace

void ZRLV::CalculateTreePart(ZRLVItem* item, ZRLV* lv) {
  int flags = StructureFlags(this);
  int lvType = static_cast<int>(GetLvType());
  ZRLVCalculations* calcs = GetLVCalculations();
  bool progress = false;
  // An item of the LV's own tree is calculated as the full run calculates
  // it, with the GLD switched off: with it on, the item's parent and children
  // would be the GLD's (a position would take a GLD group's currency, a
  // position holding internal positions the children of its GLD leaf).
  GLDSwitchedOff off(this, GetActiveGLD() && InOwnItemTree(this, item));
  CalculateTreePart(item, lvType, flags, calcs, progress, nullptr, 255, 7, lv);
}

void ZRLV::CalcKosten(unsigned char qt, int kind, ZRLVCalculationInfo* info) {
  SwitchOff off(this);
  if (!GetKostenstruktur()) return;
  CurrencyContext context(this);
  int lvType = static_cast<int>(GetLvType());
  int phase = 8;
  ZRLVCalculations* calcs = GetLVCalculations();
  ZRNode* root = nullptr;
  ZRNode* itemRoot = nullptr;  // walked before the GLD's tree while one is active
  if (ZRGLD* gld = GetActiveGLD()) {
    ZRGLDTree* tree = gld->GetTree();
    if (!tree) return;
    root = tree->GetRootItem();
    itemRoot = ItemRootBeforeGLD(this);
  } else {
    ZRLVItemTree* tree = GetLVItemTree();
    root = tree ? tree->GetRoot() : nullptr;
  }
  for (ZRNode* walked : {itemRoot, root}) {
    if (!walked) continue;
    GLDSwitchedOff off(this, walked == itemRoot);
    bool progress = true;
    CalculateTreePart(walked, lvType, phase, calcs, progress, info, qt, kind, nullptr);
  }
  if (theAppPtr) theAppPtr->FinishProgress();
}

void ZRLV::MustRecalc(void* source, unsigned id, void* data) {
  if (source != this || (GetState() & ZRPersistent::ZRP_NOPREPARE)) return;
  const int sivInvalid = IsSIVInvalid();
  {
    CurrencyContext context(this);
    if (IsCalculationAllowed()) {
      DeleteResultCache();
      int flags = StructureFlags(this);
      SwitchOff off(this);
      ZRLVCalculations::RunScope run(this);
      korvel::runpass::Open pass(&run);
      int lvType = static_cast<int>(GetLvType());
      ZRLVCalculations* calcs = GetLVCalculations();
      ZRNode* root = nullptr;
      ZRNode* itemRoot = nullptr;  // walked before the GLD's tree while one is active
      bool walk = true;
      if (ZRGLD* gld = GetActiveGLD()) {
        ZRGLDTree* tree = gld->GetTree();
        if (!tree) walk = false;
        else root = tree->GetRootItem();
        if (walk) itemRoot = ItemRootBeforeGLD(this);
      } else {
        ZRLVItemTree* tree = GetLVItemTree();
        root = tree ? tree->GetRoot() : nullptr;
      }
      if (!walk) return;
      auto* info = static_cast<ZRLVCalculationInfo*>(nullptr);
      (void)data;  // the action's data is no calculation info of ours
      t_failedItem = nullptr;
      try {
        // The acting schedule tasks decide where values are accumulated per task.
        if (HaveToCalculateValuesForITL()) CreateHelperForEvaluationOfTSItems();
        RemoveAllCalculatedComponents(false);
        for (ZRNode* walked : {itemRoot, root}) {
          if (!walked) continue;
          GLDSwitchedOff gldOff(this, walked == itemRoot);
          bool progress = true;
          CalculateTreePart(walked, lvType, flags, calcs, progress, info, 255, 7, this);
        }
        RemoveAllCalculatedComponents(true);
      } catch (const ZRException& e) {
        // A value the calculation cannot handle (an overflow) stops the run,
        // never the caller: the load of an LV always delivers it.
        RecoverFromFailedRun(this, e, nullptr);
      }
      if (theAppPtr) theAppPtr->FinishProgress();
      SetEvaluationUpToDate(0);
    }
    if (id != ID_UPDATE_LV && !m_inUpdateLV) theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, nullptr);
  }
  if (!sivInvalid) SetSIVInvalid(0);
}

void ZRLV::MustRecalcGesamtPreiseForPositions() {
  CurrencyContext context(this);
  if (!IsCalculationAllowed()) return;
  SwitchOff off(this);
  if (GetActiveGLD()) return;
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree) return;
  int lvType = static_cast<int>(GetLvType());
  int phase = 16;
  ZRLVCalculations* calcs = GetLVCalculations();
  bool progress = true;
  CalculateTreePart(tree->GetRoot(), lvType, phase, calcs, progress, nullptr, 255, 7, nullptr);
  if (theAppPtr) theAppPtr->FinishProgress();
}

void ZRLV::MustActualizeKostenAndMengen(void* source, unsigned id, void* data) {
  if (source != this || !IsCalculationAllowed()) return;
  DeleteResultCache();
  ZRLVItem* p = nullptr;
  {
    CurrencyContext context(this);
    // Field writes send the LV item also while a GLD is active: an LV item
    // is taken to its GLD node; what is neither is left alone.
    auto* object = data ? korvel::FastCast<ZRNode*>(static_cast<ZRModelObject*>(data)) : nullptr;
    auto* node = korvel::FastCast<ZRGLDItem*>(object);
    auto* item = korvel::FastCast<ZRLVLeistungsItem*>(object);
    t_failedItem = nullptr;
    try {
      if (ZRGLD* gld = GetActiveGLD()) {
        if (!node && item) node = item->GetGLDItem();
        // What follows an edit is what a full run gives: the LV's own tree
        // first, as without the GLD (a position's values and its groups' and
        // the LV's totals do not depend on the GLD), then the GLD's tree,
        // whose groups sum what their leaves stand for. The item of a GLD
        // group or root is no item of the LV's tree: only the GLD's walk has it.
        ZRLVItem* lvItem = item;
        if (!lvItem && node && node->IsGLDPosItem()) lvItem = node->GetBOItem();
        if (lvItem && InOwnItemTree(this, lvItem)) {
          GLDSwitchedOff off(this, true);
          ActualizeKostenAndMengen(lvItem, 0);
        }
        if (ZRGLDTree* tree = gld->GetTree()) {
          int flags = StructureFlags(this);
          int lvType = static_cast<int>(GetLvType());
          ZRLVCalculations* calcs = GetLVCalculations();
          bool progress = false;
          RemoveAllCalculatedComponents(false);
          CalculateTreePart(tree->GetRootItem(), lvType, flags, calcs, progress, nullptr, 255, 7, this);
          RemoveAllCalculatedComponents(true);
        }
        p = node ? node->GetBOItem() : item;
      } else if (item) {
        ActualizeKostenAndMengen(item, 0);
        p = item;
      }
    } catch (const ZRException& e) {
      // The item's ancestors hold sums of values before the change: a
      // failed actualisation clears the whole LV and tells the user.
      SwitchOff off(this);
      RecoverFromFailedRun(this, e, node ? node->GetBOItem() : item);
      p = nullptr;
    }
  }
  if (id != ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN) return;
  SetEvaluationUpToDate(0);
  theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, data);
  auto* service = korvel::FastCast<ZRLVLeistungsItem*>(p);
  if (!service) return;
  if (service->IsZuBezuschlagen()) {
    ZRPtrArray<ZRLVLeistungsItem*> surcharges;
    service->GetZuschlagsPos(surcharges, 0, false, nullptr, 0);
    for (int i = 0; i < surcharges.GetSize(); ++i)
      theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, surcharges.GetAt(i));
  }
  if (!service->IsLVItemKostenAnsatz() && service->HasVariantpos())
    theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, service->GetVariantpos());
}

void ZRLV::ActualizeKostenAndMengen(ZRLVItem* item, unsigned char) {
  if (!item || item->IsLVItemTextPosition()) return;
  const int flags = StructureFlags(this);
  const long lvType = GetLvType();
  ZRLVCalculations* calcs = GetLVCalculations();
  RemoveAllCalculatedComponents(false);
  auto passes = [this](ZRLVItem* i) { return !IsFiltered() || IsVorwertLV() || i->IsInFilter() || i->IsInFilterForCalculation(); };
  if (item->IsLVItemPosItem() && item->HasChildsIgnoringTextpos()) {
    for (int i = 0; i < item->GetNumChilds(); ++i) {
      auto* child = korvel::FastCast<ZRLVLeistungsItem*>(item->GetChildItemAt(i));
      if (!child || !child->IsLVItemInternPosition() || !child->IsMengenbezug() || !passes(child)) continue;
      CalculateItem(child, [&] { child->ActualizeKostenAndMengen(calcs, nullptr, lvType, flags, 255, this); });
      theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, child);
    }
  }
  for (ZRLVItem* cur = item; cur; cur = cur->GetParentItem()) {
    auto* service = korvel::FastCast<ZRLVLeistungsItem*>(cur);
    if (IsFiltered() && !IsVorwertLV() && !cur->IsInFilter() && !cur->IsInFilterForCalculation()) {
      ModeDefault back(this);
      for (const int* m = GetGlobalCalculationModes(); m && *m >= 0; ++m) {
        SetCalculationMode(*m);
        cur->ClearAllCalculations();
      }
    } else {
      CalculateItem(cur, [&] { cur->ActualizeKostenAndMengen(calcs, nullptr, lvType, flags, 255, this); });
    }
    if (service) {
      ZRPtrArray<ZRLVLeistungsItem*> surcharges;
      service->GetZuschlagsPos(surcharges, 0, false, nullptr, 0);
      for (int i = 0; i < surcharges.GetSize(); ++i) {
        ZRLVLeistungsItem* s = surcharges.GetAt(i);
        if (!s) continue;
        CalculateItem(s, [&] { s->ActualizeKostenAndMengen(calcs, nullptr, lvType, flags, 255, nullptr); });
        theActionPool.ExecuteActionsFor(this, ACTION_RECALCULATED, ACTION_RECALCULATED, s);
      }
    }
  }
  RemoveAllCalculatedComponents(true);
}

void ZRLV::ActualizeKostenAndMengen(ZRGLDItem* node, unsigned char) {
  if (!node) return;
  ZRLVItem* item = node->GetBOItem();
  if (!item || item->IsLVItemTextPosition()) return;
  const int flags = StructureFlags(this);
  const long lvType = GetLvType();
  ZRLVCalculations* calcs = GetLVCalculations();
  auto passes = [this](ZRLVItem* i) { return !IsFiltered() || IsVorwertLV() || i->IsInFilter() || i->IsInFilterForCalculation(); };
  if (item->IsLVItemPosItem()) {
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* c = ZRGLDItem::FromNode(node->GetChildAt(i));
      auto* child = c ? korvel::FastCast<ZRLVLeistungsItem*>(c->GetBOItem()) : nullptr;
      if (!child || !passes(child) || !child->IsLVItemInternPosition() || !child->IsMengenbezug()) continue;
      child->ActualizeKostenAndMengen(calcs, node, lvType, flags, 255, nullptr);
    }
  }
  for (ZRGLDItem* cur = node; cur; cur = cur->GetGLDParent()) {
    ZRLVItem* i = cur->GetBOItem();
    if (!i) continue;
    if (IsFiltered() && !IsVorwertLV() && !i->IsInFilter() && !i->IsInFilterForCalculation()) {
      ModeDefault back(this);
      for (const int* m = GetGlobalCalculationModes(); m && *m >= 0; ++m) {
        SetCalculationMode(*m);
        i->ClearAllCalculations();
      }
    } else {
      i->ActualizeKostenAndMengen(calcs, cur, lvType, flags, 255, nullptr);
    }
  }
}

void ZRLV::MustActualizeMengenAns(void* source, unsigned, void*) {
  ZRBO* directory = GetPrivateLAVerz();
  if (source && directory && source == static_cast<void*>(directory)) MustRecalc(this, 0, nullptr);
}

void ZRLV::UpdateLV() {
  MustRecalc(this, ID_UPDATE_LV, nullptr);
  if (IsNachUnternehmerLV())
    for (unsigned id : {20088u, 20089u, 20092u}) theActionPool.ExecuteActionsFor(this, id, id, nullptr);
  for (unsigned id : {5707u, 4934u, 18314u}) theActionPool.ExecuteActionsFor(this, id, id, nullptr);
}

// ---- calculated components ------------------------------------------------------------------------------

namespace {
int ProfileSwitch(const char* key) { return theAppPtr ? theAppPtr->GetProfileInt("Globals", key, 0) : 0; }
}  // namespace

int ZRLV::IsComponentCalculated(const void* item) const {
  return m_calculatedComponents && m_calculatedComponents->Contains(const_cast<void*>(item)) ? 1 : 0;
}

int ZRLV::HasComponentFlagAQon(const void* item) const {
  return m_componentsFlagAQ && m_componentsFlagAQ->Contains(const_cast<void*>(item)) ? 1 : 0;
}

void ZRLV::SetComponentCalculated(ZRLVItem* component, int on) {
  if (!m_calculatedComponents) {
    if (!on || ProfileSwitch("LVCalc0030Off") != 0) return;
    m_calculatedComponents = std::make_unique<ZRBag<void*>>(&HashItemAddress, 16, "ZRBag");
  } else if (m_calculatedComponents->IsEmpty() && ProfileSwitch("LVCalc0030Off") != 0) {
    return;
  }
  if (on) {
    if (HasComponentFlagAQon(component)) return;
    bool aq = false;
    if (ProfileSwitch("LVCalc0030_CheckS1Off") == 0 && component) {
      for (int i = 0; i < component->GetNumChilds() && !aq; ++i) {
        auto* child = korvel::FastCast<ZRLVLeistungsItem*>(component->GetChildItemAt(i));
        aq = child && child->IsLVItemInternPosition() && child->IsMengenbezug();
      }
    }
    if (aq) {
      if (!m_componentsFlagAQ) m_componentsFlagAQ = std::make_unique<ZRBag<void*>>(&HashItemAddress, 16, "ZRBag");
      m_componentsFlagAQ->Add(component);
    } else {
      m_calculatedComponents->Add(component);
    }
    return;
  }
  m_calculatedComponents->Remove(component);
}

void ZRLV::RemoveAllCalculatedComponents(bool afterRun) {
  if (afterRun && IsAllowedToRecalculateComponentsAfterCalculation()) {
    if (!m_calculatedComponents) return;
    if (IsAngebotLV()) {
      if (HasNFPossiblyDifferentToOne()) {
        // The bag is read from a copy: the recalculation may mark again.
        std::vector<ZRLVItem*> components;
        m_calculatedComponents->ForEach([&](void* c, int) { components.push_back(static_cast<ZRLVItem*>(c)); });
        for (ZRLVItem* c : components)
          if (ZRLV* owner = c->GetLv(0)) owner->CalculateTreePart(c, nullptr);
      }
      if (m_componentsFlagAQ) m_componentsFlagAQ->RemoveAll();
    }
    m_calculatedComponents->RemoveAll();
    return;
  }
  if (m_calculatedComponents) m_calculatedComponents->RemoveAll();
  if (m_componentsFlagAQ) m_componentsFlagAQ->RemoveAll();
}

// ---- condition-filter state --------------------------------------------------------------------------

int ZRLV::ActualizeItemConditionFilterState(ZRLVItem* item, int incoming) {
  if (!item) return 0;
  int answer = 0;
  int down = incoming;
  auto isMatch = [](ZRLVItem* i) { return i->GetConditionFilterState() == 1 && i->IsInFilterKern(); };
  ZRLV* owner = item->GetLv(0);
  if (owner && owner->IsNachUnternehmerLV()) {
    if (!item->IsLVItemRoot()) {
      if (isMatch(item)) {
        answer = 1;
        down = 1;
      } else if (incoming == 1 && GetFilterWithChildren()) {
        item->SetConditionFilterState(1);
      }
    }
  } else if (!item->IsLVItemRoot() && !item->IsLVItemKostenAnsatzRoot()) {
    if (isMatch(item)) {
      answer = 1;
      down = 1;
    } else if (incoming == 1 && !item->IsLVItemKostenAnsatz()) {
      item->SetConditionFilterState(GetFilterWithChildren() ? 1 : 2);
    }
  }
  if (item->GetChildArray() && item->GetNumChilds() > 0) {
    for (int i = 0; i < item->GetNumChilds(); ++i) {
      if (ActualizeItemConditionFilterState(item->GetChildItemAt(i), down) == 1) {
        item->SetConditionFilterState(1);
        answer = 1;
      }
    }
    return answer;
  }
  ZRLVItem* next = nullptr;
  auto* service = korvel::FastCast<ZRLVLeistungsItem*>(item);
  auto* position = korvel::FastCast<ZRLVPosition*>(item);
  if (position && position->GetVorwert() && position->IsVorwertReferenced()) {
    next = position->GetVorwert();
  } else if (service && !item->IsLVItemKostenAnsatz() && !item->IsLVItemKostenAnsatzRoot() &&
             service->GetRealKostenAnsatzTree() && item->GetKASfilterStatus() == 1) {
    next = service->GetRealKostenAnsatzTree();
  }
  if (next && ActualizeItemConditionFilterState(next, down) == 1) {
    item->SetConditionFilterState(1);
    answer = 1;
  }
  return answer;
}
