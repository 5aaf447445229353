// Clipboard text of items: one line per item of a copied subtree, in
// pre-order, "kind;short text ;quantity 0;quantity 1;level|" CR LF. The kind
// is "G" and the tree level for a group, "I" and the internal-position level
// for an internal position, "P" for every other item.
//
// The short text escapes ";", "|" and "\" with "\"; the reader undoes that
// and keeps a "\" before any other character, so texts written before the
// escaping read as they did.
//
// Clipboard text is outside input: the reader takes it up to its end or its
// first NUL, checks every line and plans every placement before it inserts
// anything, so a paste either inserts every line or leaves the tree as it was.

#include <memory>
#include <string>
#include <vector>

#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace raw = korvel::rawtree;

namespace {

constexpr unsigned kMessageClipboardRefused = 7525;
constexpr unsigned kMessageBadClipboardText = 7526;
constexpr int kQuantityDecimals = 3;  // NK_MENGE
const char* const kFormulaMarker = "&&&";

bool IsEscapable(char c) { return c == ';' || c == '|' || c == '\\'; }

ZRString Escape(const ZRString& text) {
  ZRString out;
  for (char c : text) {
    if (IsEscapable(c)) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

ZRString Unescape(const std::string& text) {
  ZRString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && IsEscapable(text[i + 1])) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// The index of the next `c` from `pos` that no "\" escapes; npos when none.
std::size_t FindUnescaped(const std::string& text, char c, std::size_t pos) {
  for (std::size_t i = pos; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && IsEscapable(text[i + 1])) {
      ++i;
      continue;
    }
    if (text[i] == c) return i;
  }
  return std::string::npos;
}

ZRString KindText(ZRLVItemTree& tree, ZRLVLeistungsItem* item) {
  if (item->IsLVItemGroup()) return "G" + ZRNumber(raw::Level(item)).Output(0, ZRNumber::TextNumber);
  if (item->IsLVItemInternPosition())
    return "I" + ZRNumber(tree.GetInternPositionLevel(item)).Output(0, ZRNumber::TextNumber);
  return "P";
}

// A quantity field read with the locale's separators; the formula marker and
// text that is no number give the empty quantity.
bool ReadQuantity(const ZRString& field, ZRNumber& value) {
  value = ZRNumber();
  if (field == kFormulaMarker) return true;
  try {
    value.FromText(field, ZRNumber::TextNumber);
  } catch (const ZRException&) {
    return false;  // too long to be a quantity
  }
  return true;
}

void ShowMessage(ZRLV* lv, unsigned id) {
  ZRKorvelException message(3, 2, id, 1);
  message.Show(lv);
}

}  // namespace

// ---- writing ------------------------------------------------------------------------------------------

ZRString ZRLVItemTree::SerializeItem(ZRLVLeistungsItem* item) {
  if (!item) return ZRString();
  ZRString line = KindText(*this, item);
  line += ";";
  line += Escape(item->GetKurzTextANSI());
  line += " ;";
  line += item->GetMenge(0).GetText(kQuantityDecimals, ZRNumber::TextNumber);
  line += ";";
  line += item->GetMenge(1).GetText(kQuantityDecimals, ZRNumber::TextNumber);
  line += ";";
  line += ZRString(std::to_string(raw::Level(item)));
  line += "|\r\n";
  return line;
}

ZRString ZRLVItemTree::SerializeAllItems(ZRLVLeistungsItem* item) {
  ZRString text;
  if (!item) return text;
  raw::WalkItems(item, [&](ZRLVItem* it) {
    if (auto* service = dynamic_cast<ZRLVLeistungsItem*>(it)) text += SerializeItem(service);
  });
  return text;
}

int ZRLVItemTree::CopyStringToClipboard(ZRString& text) {
  namespace host = korvel::host;
  if (!host::OpenClipboard()) return 0;
  // Every step decides by its own answer; a failing step closes the clipboard.
  if (!host::EmptyClipboard() || !host::AllocateClipboardBlock(text.size() + 1)) {
    host::CloseClipboard();
    return 0;
  }
  const bool put = host::PutClipboardText(text);
  host::CloseClipboard();
  if (!put) {
    ShowMessage(m_lv, kMessageClipboardRefused);
    return 0;
  }
  return 1;
}

void ZRLVItemTree::EditCopy(ZRLVLeistungsItem* item) {
  if (!item) return;
  ZRString text = SerializeAllItems(item);
  CopyStringToClipboard(text);
}

int ZRLVItemTree::EditCut(ZRLVLeistungsItem* item) {
  if (!item || (m_lv && !m_lv->IsModifyAllowed())) return 0;
  ZRString text = SerializeAllItems(item);
  if (!CopyStringToClipboard(text)) return 0;
  if (m_lv)
    m_lv->DeleteItemWithChildren(item);
  else
    DeleteItemWithChildren(item, true);
  return 1;
}

// ---- reading ------------------------------------------------------------------------------------------

ZRLVLeistungsItem* ZRLVItemTree::GenerateItem(ZRSColl<ZRString>& fields) {
  if (fields.GetSize() < 5 || fields.GetAt(0).empty()) return nullptr;
  ZRNumber q0, q1;
  if (!ReadQuantity(fields.GetAt(2), q0) || !ReadQuantity(fields.GetAt(3), q1)) return nullptr;
  ZRLVLeistungsItem* item = nullptr;
  switch (fields.GetAt(0)[0]) {
    case 'G': item = m_lv ? m_lv->CreateGroup(nullptr) : new ZRLVGroup; break;
    case 'I': item = m_lv ? m_lv->CreateInternPosition(nullptr) : new ZRLVInternPosition; break;
    case 'P': item = m_lv ? m_lv->CreatePosition(nullptr) : new ZRLVPosition; break;
    default: return nullptr;
  }
  item->SetKurzText(fields.GetAt(1));
  item->SetMenge(0, q0, 0);
  item->SetMenge(1, q1, 0);
  return item;
}

namespace {

// One line of a paste: its item (not yet inserted) and where it goes. A place
// names an item of the tree or an earlier line.
struct PasteLine {
  enum How { BeforeTarget, After, LastChildOf };
  ZRString kind;
  long long level = 0;
  std::unique_ptr<ZRLVLeistungsItem> item;
  How how = BeforeTarget;
  ZRLVItem* treeRef = nullptr;  // the reference when it stands in the tree
  int lineRef = -1;             // else the earlier line
  ZRLVItem* treeParent = nullptr;  // the line's parent when it stands in the tree
  int lineParent = -1;             // else the earlier line that is its parent
};

}  // namespace

int ZRLVItemTree::EditPaste(ZRLVLeistungsItem* target) {
  namespace host = korvel::host;
  if (!target || !host::OpenClipboard()) return 0;
  std::string text;
  const bool read = host::ReadClipboardText(text);
  host::CloseClipboard();
  if (!read) return 0;
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);

  auto refuse = [this] {
    ShowMessage(m_lv, kMessageBadClipboardText);
    return 0;
  };
  if (m_lv && !m_lv->IsModifyAllowed()) return 0;

  // 1. Every line read and checked, every item made, every place planned.
  std::vector<PasteLine> lines;
  for (std::size_t pos = 0;;) {
    const std::size_t bar = FindUnescaped(text, '|', pos);
    if (bar == std::string::npos) break;
    const std::string body = text.substr(pos, bar - pos);
    pos = bar + 1;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    ZRSColl<ZRString> fields;
    for (std::size_t start = 0;;) {
      const std::size_t semi = FindUnescaped(body, ';', start);
      fields.Add(Unescape(body.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    if (fields.GetSize() != 5) return refuse();

    PasteLine line;
    line.kind = fields.GetAt(0);
    if (lines.empty()) {
      // The first line must be of the target's own kind, and the target must
      // stand under a parent to take it.
      if (line.kind != KindText(*this, target) || !raw::Parent(target)) return refuse();
    }
    line.item.reset(GenerateItem(fields));
    if (!line.item) return refuse();
    ZRNumber level;
    if (!ReadQuantity(fields.GetAt(4), level)) return refuse();
    // A level beyond what a whole number holds is damage, not a level.
    try {
      line.level = level.Long();
    } catch (const ZRArithOverflowException&) {
      return refuse();
    }

    if (lines.empty()) {
      line.how = PasteLine::BeforeTarget;
      line.treeParent = ZRLVItem::FromNode(raw::Parent(target));
    } else {
      const int prev = static_cast<int>(lines.size()) - 1;
      const PasteLine& p = lines.back();
      if (line.kind == p.kind) {
        line.how = PasteLine::After;
        line.lineRef = prev;
        line.treeParent = p.treeParent;
        line.lineParent = p.lineParent;
      } else if (line.level > p.level) {
        line.how = PasteLine::LastChildOf;
        line.lineRef = prev;
        line.lineParent = prev;
      } else {
        // Climb from the previous line's item while the level is below the
        // current one; the climb ends at the tree, never above its top items.
        int refLine = prev;
        ZRLVItem* refItem = nullptr;
        for (long long current = p.level; line.level < current; --current) {
          if (refLine >= 0) {
            const PasteLine& r = lines[static_cast<std::size_t>(refLine)];
            refItem = r.treeParent;
            refLine = r.lineParent;
          } else {
            refItem = refItem ? ZRLVItem::FromNode(raw::Parent(refItem)) : nullptr;
          }
          if (refLine < 0 && (!refItem || !raw::Parent(refItem))) return refuse();
        }
        line.how = PasteLine::After;
        line.lineRef = refLine;
        line.treeRef = refLine >= 0 ? nullptr : refItem;
        if (refLine >= 0) {
          line.treeParent = lines[static_cast<std::size_t>(refLine)].treeParent;
          line.lineParent = lines[static_cast<std::size_t>(refLine)].lineParent;
        } else {
          line.treeParent = ZRLVItem::FromNode(raw::Parent(refItem));
        }
      }
    }
    lines.push_back(std::move(line));
  }

  // 2. Insertion: every place was checked, so each step succeeds.
  std::vector<ZRLVLeistungsItem*> pasted;
  auto itemOf = [&](int index) { return pasted[static_cast<std::size_t>(index)]; };
  auto fire = [this](unsigned id, void* data) { theActionPool.ExecuteActionsFor(m_lv, id, id, data); };
  for (PasteLine& line : lines) {
    ZRLVLeistungsItem* item = line.item.get();
    int done = 0;
    switch (line.how) {
      case PasteLine::BeforeTarget: {
        ZRLVItem* parent = ZRLVItem::FromNode(raw::Parent(target));
        done = m_lv ? m_lv->InsertChildAt(raw::IndexOf(target), parent, item)
                    : InsertChildAt(raw::IndexOf(target), parent, item);
        if (done) fire(ACTION_ITEM_INSERTED, item);
        break;
      }
      case PasteLine::After: {
        auto* reference = line.lineRef >= 0 ? itemOf(line.lineRef) : dynamic_cast<ZRLVLeistungsItem*>(line.treeRef);
        done = m_lv ? m_lv->InsertSiblingAfter(reference, item) : InsertSiblingAfter(reference, item, true);
        break;
      }
      case PasteLine::LastChildOf:
        done = m_lv ? m_lv->AddChild(itemOf(line.lineRef), item) : AddChild(itemOf(line.lineRef), item);
        if (done) fire(ACTION_ITEM_INSERTED, item);
        break;
    }
    if (!done) {
      // Not expected after the plan: the lines pasted so far go again.
      for (auto it = pasted.rbegin(); it != pasted.rend(); ++it) DeleteItemWithChildren(*it, false);
      return refuse();
    }
    line.item.release();
    pasted.push_back(item);
    fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, item);
  }
  return 1;
}
