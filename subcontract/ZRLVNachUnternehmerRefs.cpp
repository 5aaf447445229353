// ZRLVNachUnternehmer: the links of its subcontractor positions as a whole:
// the one-time check, the remarks in the source lines, removal, the links
// of a copied LV, and the map from source item to links.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"
#include "support/ZRStringUtil.h"

namespace {

constexpr unsigned kNuRefsChanged = 5442;
constexpr unsigned kNuRefsKeepBit = 0x08;

// The subcontractor positions of a tree in pre-order, the tree loaded first:
// dropping or mapping the links of a freshly opened LV must reach the links
// its stored positions hold, not an empty tree.
std::vector<ZRLVNUPosition*> NuRefsPositions(ZRLV* lv) {
  std::vector<ZRLVNUPosition*> out;
  if (!lv) return out;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  if (!tree || !tree->GetRoot()) return out;
  korvel::rawtree::WalkItems(tree->GetRoot(), [&](ZRLVItem* item) {
    if (auto* p = dynamic_cast<ZRLVNUPosition*>(item)) out.push_back(p);
  });
  return out;
}

// Every link of the position (what its GetAllNuRefs answers without
// filters), read from its extension without an array in between.
std::vector<ZRLVNuPosItemZuordnung*> NuRefsLinks(ZRLVNUPosition* position) {
  std::vector<ZRLVNuPosItemZuordnung*> out;
  if (ZRLVNuPosItemExt* ext = position->GetNuPosExt()) ext->GetZuordnungAggr().GetAll(out);
  return out;
}

bool NuRefsContains(const ZRPtrArray<ZRLV*>& lvs, ZRLV* lv) {
  for (int i = 0; i < lvs.GetSize(); ++i)
    if (lvs[i] == lv) return true;
  return false;
}

using NuRefMap = ZRSmallHash<ZRLVItem*, ZRPtrArray<ZRLVNuPosItemZuordnung*>*>;

void NuRefsForgetIn(ZRPtrArray<ZRLVNuPosItemZuordnung*>* list, ZRLVNuPosItemZuordnung* link) {
  for (int j = list ? list->GetSize() - 1 : -1; j >= 0; --j)
    if (list->GetAt(j) == link) list->RemoveAt(j);
}

// Removes the link from its extension; the source service item lets go of
// it too, and so does the map from source items to links, since the link
// does not outlive the next save.
void NuRefsDrop(NuRefMap& map, ZRLVNuPosItemExt* ext, ZRLVNuPosItemZuordnung* link) {
  ZRLVItem* source = link->GetSourceItem();
  if (ZRLVLeistungsItem* service = link->GetQuellLVItem()) service->RemoveZuordnung(link);
  if (map.GetSize() > 0) {
    if (source && map.Find(source)) {
      NuRefsForgetIn(map.GetAt(source), link);
    } else {
      for (int i = 0; i < map.GetSize(); ++i) NuRefsForgetIn(map.GetValueAt(i), link);
    }
  }
  ext->RemoveZuordnung(link);
}

// Writes the remark into the source lines the link takes over (a line, or
// every line of the cost type in the source LV; lines with the cost-return
// flag never), or with reset detaches the link from a source position.
// True when a line was written.
bool NuRefsMark(ZRLV* source, ZRLVNuPosItemZuordnung* link, const ZRString& text, bool reset) {
  ZRLVItem* s = link->GetSourceItem();
  ZRKostenart* k = link->GetSourceKostenart();
  bool registered = false;
  if (s && s->IsLVItemKostenAnsatz()) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(s);
    if (line && !line->GetKostenrueckfuehrungFlag()) {
      line->SetNuInfo(text);
      registered = true;
    }
  } else if (s && s->IsLVItemPosItem()) {
    if (reset)
      if (auto* svc = dynamic_cast<ZRLVLeistungsItem*>(s)) svc->RemoveZuordnung(link);
  } else if (!s && k) {
    ZRLVItemTree* tree = source->GetLVItemTree();
    if (tree && tree->GetRoot())
      korvel::rawtree::WalkItems(tree->GetRoot(), [&](ZRLVItem* each) {
        if (!each->IsLVItemPosItem()) return;
        auto* svc = dynamic_cast<ZRLVLeistungsItem*>(each);
        ZRLVKostenAnsatzItem* root = svc ? svc->GetRealKostenAnsatzTree() : nullptr;
        if (!root) return;
        for (ZRLVItem* node : korvel::rawtree::Items(root)) {
          auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
          if (!line || line == root || line->GetKostenArt() != k || line->GetKostenrueckfuehrungFlag()) continue;
          line->SetNuInfo(text);
          registered = true;
        }
      });
  }
  return registered;
}

// Whether the link's remarks lie in its source LV (a line or a cost type);
// a link to a source position only has the position let go of it.
bool NuRefsWritesRemarks(ZRLVNuPosItemZuordnung* link) {
  ZRLVItem* s = link->GetSourceItem();
  if (s) return s->IsLVItemKostenAnsatz() || !s->IsLVItemPosItem();
  return link->GetSourceKostenart() != nullptr;
}

// A source LV that may not be changed: named once per call (the array is
// emptied by each outermost call).
void NuRefsReportRefused(ZRPtrArray<ZRLV*>& refused, ZRLV* source) {
  if (NuRefsContains(refused, source)) return;
  refused.Add(source);
  ZRErrorMessage message(6, 4, 5442);
  message.SetText(LoadResourceString(2417) + ": " + source->GetName());
  message.NotifyUser();
}

// The depth of SetRefKas, which walks the tree by calling itself.
int g_nuRefsSetRefKasDepth = 0;
class NuRefsSetRefKasDepth {
 public:
  NuRefsSetRefKasDepth() { ++g_nuRefsSetRefKasDepth; }
  ~NuRefsSetRefKasDepth() { --g_nuRefsSetRefKasDepth; }
  NuRefsSetRefKasDepth(const NuRefsSetRefKasDepth&) = delete;
  NuRefsSetRefKasDepth& operator=(const NuRefsSetRefKasDepth&) = delete;
};

}  // namespace

void ZRLVNachUnternehmer::VerknuepfungenLaden() {
  if (m_verknuepfungenGeladen) return;
  m_verknuepfungenGeladen = 1;
  if (!IsItemTreeLoaded()) GetLVItemTree();
  ZRLVItemTree* tree = IsItemTreeLoaded() ? GetLVItemTree() : nullptr;
  if (!tree || !tree->GetRoot()) return;
  const std::vector<ZRLVItem*> items = korvel::rawtree::Items(tree->GetRoot());
  if (theAppPtr) {
    theAppPtr->SetProgressText(LoadResourceString(20406));
    theAppPtr->SetProgressRange(0, static_cast<int>(tree->GetNumAllItems()));
  }
  std::vector<ZRLV*> loaded;
  std::vector<std::pair<ZRLVNUPosition*, ZRLVNuPosItemZuordnung*>> dangling;
  int step = 0;
  for (ZRLVItem* item : items) {
    if (theAppPtr) theAppPtr->SetProgressPos(++step);
    auto* position = dynamic_cast<ZRLVNUPosition*>(item);
    if (!position) continue;
    for (ZRLVNuPosItemZuordnung* link : NuRefsLinks(position)) {
      // Each source LV's tree is loaded once, so that its items resolve.
      if (ZRLV* source = link->GetSourceLv()) {
        if (std::find(loaded.begin(), loaded.end(), source) == loaded.end()) {
          loaded.push_back(source);
          if (!source->GetLVGrunddaten()->HasVorwert()) source->GetLVItemTree();
        }
      }
      if (link->IsDangling()) dangling.emplace_back(position, link);
    }
  }
  if (theAppPtr) theAppPtr->FinishProgress();
  if (dangling.empty()) return;
  ZRString text = "Hinweis: \n";
  text += std::to_string(dangling.size());
  text += " Referenz(en) auf ungültige (Quell-)Positionen wurden entfernt.";
  text += " Die Änderungen müssen noch gespeichert werden.";
  korvel::host::ShowMessageBox(text, std::string(), korvel::host::MB_OK | korvel::host::MB_TASKMODAL);
  for (auto& [position, link] : dangling)
    if (ZRLVNuPosItemExt* ext = position->GetNuPosExt()) NuRefsDrop(m_nuRefMap, ext, link);
}

void ZRLVNachUnternehmer::SetRefKas(ZRLVItem* item, bool reset, bool notify) {
  // Every call names the source LVs it may not change: a later deletion or
  // copy while the LV is still held must not skip its remarks silently.
  if (g_nuRefsSetRefKasDepth == 0) m_refusedSourceLvs.RemoveAll();
  NuRefsSetRefKasDepth depth;
  if (!item) {
    ZRLVItemTree* tree = GetLVItemTree();
    item = tree ? dynamic_cast<ZRLVItem*>(tree->GetRoot()) : nullptr;
    if (!item) return;
  }
  for (int i = korvel::rawtree::NumChilds(item) - 1; i >= 0; --i)
    if (ZRLVItem* child = korvel::rawtree::ItemChildAt(item, i)) SetRefKas(child, reset, notify);
  auto* position = dynamic_cast<ZRLVNUPosition*>(item);
  if (!position) return;
  for (ZRLVNuPosItemZuordnung* link : NuRefsLinks(position)) {
    ZRLV* source = link->GetSourceLv();
    if (!source) continue;
    ZRLVItem* s = link->GetSourceItem();
    ZRKostenart* k = link->GetSourceKostenart();
    if (!s && !k) continue;
    // A source position only lets go of the link (its list of links lives
    // in memory): nothing of its LV changes, so nothing is asked or refused.
    if (!NuRefsWritesRemarks(link)) {
      NuRefsMark(source, link, ZRString(), reset);
      continue;
    }
    // Remarks go into another LV: only when that LV may be changed.
    if (!source->IsModifyAllowed(1)) {
      NuRefsReportRefused(m_refusedSourceLvs, source);
      continue;
    }
    source->GetLVItemTree();
    ZRString text;
    if (!reset) text = LoadResourceString(2417) + ": " + GetName() + "; " + position->GetOrdnungsZahl();
    const bool registered = NuRefsMark(source, link, text, reset);
    if (!registered) continue;
    if (!NuRefsContains(m_sourceLvArr, source)) m_sourceLvArr.Add(source);
    if (notify) theActionPool.ExecuteActionsFor(source, kNuRefsChanged, 0, nullptr);
  }
}

bool ZRLVNachUnternehmer::RemoveAllNuRefs() {
  for (ZRLVNUPosition* position : NuRefsPositions(this)) {
    ZRLVNuPosItemExt* ext = position->GetNuPosExt();
    if (!ext) continue;
    for (ZRLVNuPosItemZuordnung* link : NuRefsLinks(position)) NuRefsDrop(m_nuRefMap, ext, link);
  }
  return true;
}

void ZRLVNachUnternehmer::RemoveAllNuRefsToSrcLV(ZRLV* source) {
  if (!source) return;
  m_refusedSourceLvs.RemoveAll();
  for (ZRLVNUPosition* position : NuRefsPositions(this)) {
    ZRLVNuPosItemExt* ext = position->GetNuPosExt();
    if (!ext) continue;
    for (ZRLVNuPosItemZuordnung* link : NuRefsLinks(position)) {
      if (link->GetSourceLv() != source || (link->GetState() & kNuRefsKeepBit)) continue;
      // Only the remarks of the link that goes are reset: links to other
      // source LVs keep theirs.
      // A source LV that may not be changed keeps its remarks and is named.
      if (NuRefsWritesRemarks(link) && !source->IsModifyAllowed(1)) {
        NuRefsReportRefused(m_refusedSourceLvs, source);
      } else if (NuRefsMark(source, link, ZRString(), true)) {
        if (!NuRefsContains(m_sourceLvArr, source)) m_sourceLvArr.Add(source);
        theActionPool.ExecuteActionsFor(source, kNuRefsChanged, 0, nullptr);
      }
      NuRefsDrop(m_nuRefMap, ext, link);
    }
  }
}

int ZRLVNachUnternehmer::CopyNuRefs(ZRBO* sourceBo, ZRSmallHash<ZRLVItem*, ZRLVItem*>& itemMap,
                                    ZRSmallHash<ZRLV*, ZRLV*>& lvMap) {
  auto* source = dynamic_cast<ZRLVNachUnternehmer*>(sourceBo);
  if (!source || !IsItemTreeLoaded() || !source->IsItemTreeLoaded()) return 0;
  ZRLVItemTree* mine = GetLVItemTree();
  ZRLVItemTree* theirs = source->GetLVItemTree();
  if (!mine || !mine->GetRoot() || !theirs || !theirs->GetRoot()) return 0;
  const std::vector<ZRLVItem*> a = korvel::rawtree::Items(mine->GetRoot());
  const std::vector<ZRLVItem*> b = korvel::rawtree::Items(theirs->GetRoot());
  const bool nullKeyed = lvMap.GetSize() == 1 && lvMap.GetKeyAt(0) == nullptr;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    auto* to = dynamic_cast<ZRLVNUPosition*>(a[i]);
    auto* from = dynamic_cast<ZRLVNUPosition*>(b[i]);
    if (!to || !from) continue;
    if (ZRLVNuPosItemExt* ext = to->GetNuPosExt())
      for (ZRLVNuPosItemZuordnung* link : NuRefsLinks(to)) NuRefsDrop(m_nuRefMap, ext, link);
    std::vector<ZRLVNuPosItemZuordnung*> links = NuRefsLinks(from);
    for (auto it = links.rbegin(); it != links.rend(); ++it) {
      ZRLVNuPosItemZuordnung* link = *it;
      if (link->GetNuLv() != source) continue;
      ZRModelObject* newSource = nullptr;
      ZRLV* newLv = nullptr;
      ZRLVItem* s = link->GetSourceItem();
      if (s && itemMap.Find(s)) {
        ZRLVItem* mapped = itemMap.GetAt(s);
        if (!mapped) continue;
        newSource = mapped;
        ZRLV* oldLv = link->GetSourceLv();
        newLv = oldLv && lvMap.Find(oldLv) ? lvMap.GetAt(oldLv) : mapped->GetLv(0);
      } else if (s) {
        ZRLVItem* v = link->GetSourceVorwert();
        ZRLV* l = nullKeyed ? nullptr : link->GetSourceLv();
        if (!v || !lvMap.Find(l)) continue;
        newSource = v;
        newLv = lvMap.GetAt(l);
      } else {
        ZRKostenart* k = link->GetSourceKostenart();
        ZRLV* l = nullKeyed ? nullptr : link->GetSourceLv();
        if (!lvMap.Find(l)) continue;
        ZRLV* n = lvMap.GetAt(l);
        if (!n || !k) continue;
        if (auto* ks = dynamic_cast<ZRKostenstruktur*>(n->GetKostenstruktur())) k = ks->GetKostenart(k->GetKas());
        if (!k) continue;
        newSource = k;
        newLv = n;
      }
      to->CreateZuordnung(nullptr, newLv, this, newSource, 0, 0, 0, 0);
    }
  }
  return 0;
}

void ZRLVNachUnternehmer::CreateRefMap() {
  DeleteRefMap();
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return;
  VerknuepfungenLaden();
  // The pairs in the order AddPositionToMap enters them (positions in
  // pre-order, each one's links from the last to the first); sorted by
  // source item (stable, so each array keeps that order), the sorted map
  // only ever appends instead of moving its entries for every new item.
  std::vector<std::pair<ZRLVItem*, ZRLVNuPosItemZuordnung*>> pairs;
  for (ZRLVNUPosition* position : NuRefsPositions(this)) {
    std::vector<ZRLVNuPosItemZuordnung*> links = NuRefsLinks(position);
    for (auto it = links.rbegin(); it != links.rend(); ++it)
      if (ZRLVItem* s = (*it)->GetSourceItem()) pairs.emplace_back(s, *it);
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return std::less<ZRLVItem*>()(a.first, b.first); });
  for (std::size_t i = 0; i < pairs.size();) {
    ZRLVItem* s = pairs[i].first;
    auto* list = new ZRPtrArray<ZRLVNuPosItemZuordnung*>;
    for (; i < pairs.size() && pairs[i].first == s; ++i) {
      bool held = false;
      for (int j = 0; j < list->GetSize() && !held; ++j) held = list->GetAt(j) == pairs[i].second;
      if (!held) list->Add(pairs[i].second);
    }
    m_nuRefMap.SetAt(s, list);
  }
}

void ZRLVNachUnternehmer::AddPositionToMap(ZRLVNUPosition* position) {
  if (!position) return;
  std::vector<ZRLVNuPosItemZuordnung*> links = NuRefsLinks(position);
  for (auto it = links.rbegin(); it != links.rend(); ++it) {
    ZRLVItem* s = (*it)->GetSourceItem();
    if (!s) continue;
    ZRPtrArray<ZRLVNuPosItemZuordnung*>* list = m_nuRefMap.Find(s) ? m_nuRefMap.GetAt(s) : nullptr;
    if (!list) {
      list = new ZRPtrArray<ZRLVNuPosItemZuordnung*>;
      m_nuRefMap.SetAt(s, list);
    }
    bool held = false;
    for (int i = 0; i < list->GetSize() && !held; ++i) held = list->GetAt(i) == *it;
    if (!held) list->Add(*it);
  }
}

void ZRLVNachUnternehmer::DeleteRefMap() {
  for (int i = m_nuRefMap.GetSize() - 1; i >= 0; --i) delete m_nuRefMap.GetValueAt(i);
  m_nuRefMap.RemoveAll();
}

int ZRLVNachUnternehmer::GetAllNuRefs(ZRLVItem* item, ZRPtrArray<ZRLVNuPosItemZuordnung*>& out, ZRLVItem* sourceItem,
                                      ZRLV* sourceLv) {
  // The kind test first: a source item is no subcontractor position, and a failing cast is dear.
  if (item && item->IsLVNUItemPosition())
    if (auto* position = dynamic_cast<ZRLVNUPosition*>(item)) return position->GetAllNuRefs(out, sourceItem, sourceLv, 0);
  // The map lives until the next CreateRefMap: a link freed since (its
  // position deleted and saved) or one whose source went is not handed out.
  int added = 0;
  if (item) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*>* list = m_nuRefMap.Find(item) ? m_nuRefMap.GetAt(item) : nullptr;
    for (int i = list ? list->GetSize() - 1 : -1; i >= 0; --i) {
      ZRLVNuPosItemZuordnung* link = list->GetAt(i);
      if (!link || !ZRLVNuPosItemZuordnung::Holds(item, link)) continue;
      if (!link->IsLive()) continue;
      out.Add(link);
      ++added;
    }
    return added;
  }
  for (int i = 0; i < m_nuRefMap.GetSize(); ++i)
    if (ZRPtrArray<ZRLVNuPosItemZuordnung*>* list = m_nuRefMap.GetValueAt(i))
      for (int j = 0; j < list->GetSize(); ++j) {
        if (!ZRLVNuPosItemZuordnung::Holds(m_nuRefMap.GetKeyAt(i), list->GetAt(j))) continue;
        out.Add(list->GetAt(j));
        ++added;
      }
  return added;
}
