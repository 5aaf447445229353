// Pastes arbitrary clipboard bytes onto a small LV through the clipboard hook:
// no crash, no sanitizer report, bounded time, and either every line of the
// text is pasted (answer 1) or the tree is exactly as it was (answer 0).
// Then the input as a short text: copied and pasted back, it names the same
// kind, short text and quantity.
//
// The first input byte chooses the target (group, position or internal
// position), the rest is the clipboard text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct SmallLV {
  std::unique_ptr<ZRLV> lv = std::make_unique<ZRLV>();
  std::unique_ptr<ZRLVRoot> root = std::make_unique<ZRLVRoot>();
  std::unique_ptr<ZRLVItemTree> tree;
  ZRLVGroup* group = nullptr;
  ZRLVPosition* position = nullptr;
  ZRLVInternPosition* intern = nullptr;

  SmallLV() {
    root->SetLv(lv.get());
    tree = std::make_unique<ZRLVItemTree>(lv.get());
    tree->SetRoot(root.get());
    lv->SetLVItemTree(tree.get());
    group = new ZRLVGroup;
    root->AddChild(group);
    auto* sub = new ZRLVGroup;
    group->AddChild(sub);
    position = new ZRLVPosition;
    sub->AddChild(position);
    intern = new ZRLVInternPosition;
    position->AddChild(intern);
    tree->CountItems();
  }
  ~SmallLV() {
    lv->SetLVItemTree(nullptr);
    tree.reset();
    root.reset();
  }

  std::vector<const ZRNode*> Snapshot() const {
    std::vector<const ZRNode*> nodes;
    std::vector<const ZRNode*> stack{root.get()};
    while (!stack.empty()) {
      const ZRNode* n = stack.back();
      stack.pop_back();
      nodes.push_back(n);
      for (int i = n->ZRNode::GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->ZRNode::GetChildAt(i));
    }
    return nodes;
  }
};

const bool kQuiet = [] {
  korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return korvel::host::IDOK; });
  korvel::host::SetResourceString(16827, "offen");
  korvel::host::SetResourceString(16828, "weitergegeben");
  korvel::host::SetResourceString(16829, "zurueck");
  return true;
}();

// The lines of a text: the unescaped "|" from the start.
std::size_t CountLines(const std::string& text) {
  std::size_t lines = 0;
  const std::size_t end = text.find('\0') == std::string::npos ? text.size() : text.find('\0');
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\\' && i + 1 < end && (text[i + 1] == ';' || text[i + 1] == '|' || text[i + 1] == '\\')) {
      ++i;
      continue;
    }
    if (text[i] == '|') ++lines;
  }
  return lines;
}

void FuzzPaste(std::uint8_t choice, const std::string& text) {
  SmallLV small;
  ZRLVLeistungsItem* targets[] = {small.group, small.position, small.intern};
  ZRLVLeistungsItem* target = targets[choice % 3];
  korvel::host::ResetClipboardHook();
  korvel::host::SetClipboardText(text);
  const std::vector<const ZRNode*> before = small.Snapshot();
  const int answer = small.tree->EditPaste(target);
  const std::vector<const ZRNode*> after = small.Snapshot();
  Check(!korvel::host::IsClipboardOpen());
  if (answer == 1)
    Check(after.size() == before.size() + CountLines(text));
  else
    Check(after == before);
}

void FuzzRoundTrip(const std::string& text) {
  // A short text as the clipboard carries it: one line, no NUL, no CR LF.
  std::string shortText;
  for (char c : text)
    if (c != '\0' && c != '\r' && c != '\n') shortText.push_back(c);
  SmallLV small;
  small.position->SetKurzText(shortText);
  small.position->SetLVMenge(ZRFormulaNumber(static_cast<double>(text.size()) / 8.0), 1);
  korvel::host::ResetClipboardHook();
  small.tree->EditCopy(small.position);
  Check(small.tree->EditPaste(small.position) == 1);
  auto* sub = small.position->ZRNode::GetParent();
  auto* copy = dynamic_cast<ZRLVPosition*>(sub->ZRNode::GetChildAt(0));
  Check(copy != nullptr && copy != small.position);
  Check(copy->GetKurzText() == small.position->GetKurzTextANSI() + " ");
  Check(ZRNumber(copy->GetMenge(0)).IsNearlyEqual(ZRNumber(small.position->GetMenge(0)), 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kQuiet;
  if (size == 0 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  FuzzPaste(data[0], text);
  if (data[0] & 0x80) FuzzRoundTrip(text);
  return 0;
}
