/*
 * Routes message boxes, file display and the wait cursor to replaceable hooks, and keeps resource
 * strings and a simulated clipboard in memory. The state sits in function-local statics built on
 * first use, so static initialisers elsewhere can already call in. With no hook set, message boxes
 * and files go to stderr and the wait cursor is only counted. Clipboard steps share one state
 * object, in which an open flag, scripted failures and counters decide each answer.
 */
#include "platform/Host.h"

#include <cstdio>
#include <unordered_map>
#include <utility>

#include "platform/LibraryTexts.h"

namespace korvel::host {
namespace {

int DefaultMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
  return IDOK;
}

MessageBoxHook& MessageHook() {
  static MessageBoxHook hook;
  return hook;
}

std::map<unsigned, std::string>& Resources() {
  static std::map<unsigned, std::string> table;
  return table;
}

WaitCursorHook& CursorHook() {
  static WaitCursorHook hook;
  return hook;
}

int& CursorDepth() {
  static int depth = 0;
  return depth;
}

struct ClipboardState {
  std::string text;
  // Kept apart from the text because an empty string can be valid clipboard content.
  bool hasText = false;
  bool open = false;
  // Indexed by the ClipboardStep value, so a new step needs a larger array.
  bool fail[5] = {false, false, false, false, false};
  int putCount = 0;
  int blocks = 0;
};

ClipboardState& Clip() {
  static ClipboardState state;
  return state;
}

bool Fails(ClipboardStep step) { return Clip().fail[static_cast<int>(step)]; }

}  // namespace

namespace {
FileViewerHook& ViewerHook() {
  static FileViewerHook hook;
  return hook;
}
}  // namespace

FileViewerHook SetFileViewerHook(FileViewerHook hook) { return std::exchange(ViewerHook(), std::move(hook)); }

void ShowFileToUser(const std::string& path) {
  if (ViewerHook()) {
    ViewerHook()(path);
    return;
  }
  std::fprintf(stderr, "[file] %s\n", path.c_str());
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(MessageHook(), std::move(hook));
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  MessageBoxRequest request{text, caption, style};
  if (MessageHook()) return MessageHook()(request);
  return DefaultMessageBox(request);
}

void SetResourceString(unsigned id, const std::string& text) { Resources()[id] = text; }
void ClearResourceStrings() { Resources().clear(); }

namespace {
// The library's own texts by id, made on first use.
const std::unordered_map<unsigned, const char*>& LibraryTexts() {
  static const std::unordered_map<unsigned, const char*> table = [] {
    std::unordered_map<unsigned, const char*> made;
    for (const library_texts::Entry& e : library_texts::kEntries) made.emplace(e.id, e.text);
    return made;
  }();
  return table;
}
}  // namespace

// Texts set by the host are searched first and so hide the library's own. When neither table has
// the id, text keeps its old value.
bool FindResourceString(unsigned id, std::string& text) {
  auto it = Resources().find(id);
  if (it != Resources().end()) {
    text = it->second;
    return true;
  }
  auto own = LibraryTexts().find(id);
  if (own == LibraryTexts().end()) return false;
  text = own->second;
  return true;
}

WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
  return std::exchange(CursorHook(), std::move(hook));
}

void BeginWaitCursor() {
  // The depth rises even without a hook, and only the outermost begin reports: two nested begins
  // and two ends give one true and one false.
  if (CursorDepth()++ == 0 && CursorHook()) CursorHook()(true);
}

void EndWaitCursor() {
  // An unmatched end is ignored; a negative depth would keep the next begin from counting as the
  // outermost.
  if (CursorDepth() == 0) return;
  if (--CursorDepth() == 0 && CursorHook()) CursorHook()(false);
}

int WaitCursorDepth() { return CursorDepth(); }

void SetClipboardText(const std::string& text) {
  Clip().text = text;
  Clip().hasText = true;
}
std::string GetClipboardText() { return Clip().text; }

void ClearClipboard() {
  Clip().text.clear();
  Clip().hasText = false;
}

void SetClipboardFailure(ClipboardStep step, bool fail) { Clip().fail[static_cast<int>(step)] = fail; }

// The text and its presence flag survive the reset; ClearClipboard drops those.
void ResetClipboardHook() {
  ClipboardState& c = Clip();
  for (bool& f : c.fail) f = false;
  c.open = false;
  c.putCount = 0;
  c.blocks = 0;
}

bool OpenClipboard() {
  if (Clip().open || Fails(ClipboardStep::Open)) return false;
  Clip().open = true;
  return true;
}

bool EmptyClipboard() {
  if (!Clip().open || Fails(ClipboardStep::Empty)) return false;
  ClearClipboard();
  return true;
}

// Only the number of blocks is tracked, so the size is ignored and the clipboard need not be open.
bool AllocateClipboardBlock(std::size_t) {
  if (Fails(ClipboardStep::Allocate)) return false;
  ++Clip().blocks;
  return true;
}

bool PutClipboardText(const std::string& text) {
  ClipboardState& c = Clip();
  if (c.blocks > 0) --c.blocks;  // handed over or freed: either way no longer ours
  // A refused put leaves the previous text and the put count alone, though the block is already
  // counted off: blocks goes from 1 to 0 either way.
  if (!c.open || Fails(ClipboardStep::Put)) return false;
  SetClipboardText(text);
  ++c.putCount;
  return true;
}

bool ReadClipboardText(std::string& text) {
  const ClipboardState& c = Clip();
  if (!c.open || !c.hasText || Fails(ClipboardStep::Read)) return false;
  text = c.text;
  return true;
}

void CloseClipboard() { Clip().open = false; }
bool IsClipboardOpen() { return Clip().open; }
int ClipboardPutCount() { return Clip().putCount; }
int ClipboardBlocksOutstanding() { return Clip().blocks; }

}  // namespace korvel::host
