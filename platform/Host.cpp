#include "platform/Host.h"

#include <cstdio>
#include <utility>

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

std::string& Clipboard() {
  static std::string text;
  return text;
}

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

bool FindResourceString(unsigned id, std::string& text) {
  auto it = Resources().find(id);
  if (it == Resources().end()) return false;
  text = it->second;
  return true;
}

WaitCursorHook SetWaitCursorHook(WaitCursorHook hook) {
  return std::exchange(CursorHook(), std::move(hook));
}

void BeginWaitCursor() {
  if (CursorDepth()++ == 0 && CursorHook()) CursorHook()(true);
}

void EndWaitCursor() {
  if (CursorDepth() == 0) return;
  if (--CursorDepth() == 0 && CursorHook()) CursorHook()(false);
}

int WaitCursorDepth() { return CursorDepth(); }

void SetClipboardText(const std::string& text) { Clipboard() = text; }
std::string GetClipboardText() { return Clipboard(); }

}  // namespace korvel::host
