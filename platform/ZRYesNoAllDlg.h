#pragma once
// The framework's yes/no/all question: a text and a caption (resource texts
// by number), the buttons and icon as a message-box style, whether an "all"
// answer is offered, a help id and the parent window. The host answers it:
// by default as a message box of the same text, caption and style (so the
// message-box hook sees it); a host or test may install a hook of its own
// that sees every argument.

#include <functional>
#include <string>
#include <utility>

#include "platform/Host.h"
#include "support/ZRString.h"

// The application's window (opaque here: only passed on to the host).
class CWnd;

class ZRYesNoAllDlg {
 public:
  using Hook = std::function<int(const ZRYesNoAllDlg&)>;

  ZRYesNoAllDlg(unsigned textId, unsigned captionId, unsigned style, int withAll, unsigned helpId, CWnd* parent)
      : m_textId(textId), m_captionId(captionId), m_style(style), m_withAll(withAll), m_helpId(helpId),
        m_parent(parent) {}

  unsigned GetTextId() const { return m_textId; }
  unsigned GetCaptionId() const { return m_captionId; }
  unsigned GetStyle() const { return m_style; }
  int GetWithAll() const { return m_withAll; }
  unsigned GetHelpId() const { return m_helpId; }
  CWnd* GetParent() const { return m_parent; }

  // Shows the question and answers the button chosen (IDYES 6, IDNO 7,
  // IDCANCEL 2, ...).
  int DoModal() const {
    if (const Hook& hook = HookSlot()) return hook(*this);
    ZRString text, caption;
    text.LoadOrDefault(m_textId, "");
    caption.LoadOrDefault(m_captionId, "");
    return korvel::host::ShowMessageBox(text, caption, m_style);
  }

  // Installs a hook (an empty one restores the message box) and answers the previous one.
  static Hook SetHook(Hook hook) {
    Hook previous = std::move(HookSlot());
    HookSlot() = std::move(hook);
    return previous;
  }

 private:
  static Hook& HookSlot() {
    static Hook hook;
    return hook;
  }

  unsigned m_textId;
  unsigned m_captionId;
  unsigned m_style;
  int m_withAll;
  unsigned m_helpId;
  CWnd* m_parent;
};
