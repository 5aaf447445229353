#pragma once
// The host application's services that the library calls on: message boxes,
// resource strings by number, the wait cursor and the clipboard. Each is a
// replaceable in-process hook, so the korvel host prints and tests observe.
// This header knows only the standard library: support/ builds on it.

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace korvel::host {

// Message box styles and answers, numbered as the application expects them.
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
  MB_TASKMODAL = 0x2000
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned style = 0;
};

// Answers a message box; the default prints it to stderr and answers IDOK.
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
// Installs a hook and returns the previous one (an empty hook restores the default).
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
int ShowMessageBox(const std::string& text, const std::string& caption = std::string(),
                   unsigned style = MB_OK);

// Resource strings of the application, by number. The library carries its
// own texts for the ids it loads; the host or a test sets texts of its own,
// which take their place. Clearing drops only the texts set, so the
// library's own read again.
void SetResourceString(unsigned id, const std::string& text);
void ClearResourceStrings();
// True and the text when the host set one for the id or the library has its own.
bool FindResourceString(unsigned id, std::string& text);

// Wait cursor: the host may show one; a counted begin/end pair.
using WaitCursorHook = std::function<void(bool on)>;
WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);
void BeginWaitCursor();
void EndWaitCursor();
int WaitCursorDepth();

// Showing a file the library wrote for the user (the problem report): the
// host's viewer. Never a shell; the default prints the path to stderr.
using FileViewerHook = std::function<void(const std::string& path)>;
FileViewerHook SetFileViewerHook(FileViewerHook hook);
void ShowFileToUser(const std::string& path);

// Clipboard: 8-bit text only, in process. SetClipboardText and
// GetClipboardText stand for another program: they put and read the text
// directly. The library goes step by step, as on the desktop: open, empty,
// allocate a block, put it, or read it, then close. Each step can be made to
// fail (tests), and every text put is counted.
enum class ClipboardStep { Open, Empty, Allocate, Put, Read };
void SetClipboardText(const std::string& text);
std::string GetClipboardText();
// Empties the clipboard (no text at all, as opposed to an empty text).
void ClearClipboard();
// Makes a step fail (true) or succeed again; ResetClipboardHook clears every
// scripted failure, closes the clipboard and zeroes the counters.
void SetClipboardFailure(ClipboardStep step, bool fail);
void ResetClipboardHook();
// false when scripted to fail or already open.
bool OpenClipboard();
// Each needs an open clipboard.
bool EmptyClipboard();
// A block for the text; false (nothing allocated) when scripted to fail.
bool AllocateClipboardBlock(std::size_t size);
// Hands the allocated block with the text over; false when refused (the block is freed).
bool PutClipboardText(const std::string& text);
// The whole text as it stands (NULs included); false without text.
bool ReadClipboardText(std::string& text);
void CloseClipboard();
bool IsClipboardOpen();
// Texts the library put since the last reset, and blocks still allocated and not handed over.
int ClipboardPutCount();
int ClipboardBlocksOutstanding();

}  // namespace korvel::host
