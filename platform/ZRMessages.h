#pragma once
// Messages for the user. The model hands message objects to a replaceable
// sink: the korvel host prints them and answers from its defaults; tests
// install a sink that records them and scripts the answers.

#include <functional>
#include <vector>

#include "support/ZRString.h"

// What the sink sees of one message.
struct ZRUserMessage {
  int severity = 0;        // 0 info, 1 warning, 2 error, 3 question
  unsigned range = 0;      // message range (the sender's subsystem)
  unsigned messageId = 0;  // resource string id of the text
  std::vector<ZRString> inserts;
  ZRString text;           // the composed text (resource text with inserts, or literal)
  ZRString sender;
  unsigned buttons = 0;    // message-box style of the question
};

// Answers a message (IDOK, IDYES, IDNO, IDCANCEL of platform/Host.h).
using ZRMessageSink = std::function<int(const ZRUserMessage&)>;
// Installs a sink and returns the previous one; an empty sink restores the default,
// which shows the message through korvel::host::ShowMessageBox.
ZRMessageSink SetMessageSink(ZRMessageSink sink);
int DeliverUserMessage(const ZRUserMessage& message);

// The framework's error message: severity, range, message id, sender.
class ZRErrorMessage {
 public:
  ZRErrorMessage(int severity, unsigned range, unsigned messageId, const ZRString& sender = ZRString())
      : m_severity(severity), m_range(range), m_messageId(messageId), m_sender(sender) {}
  void AddInsert(const ZRString& text) { m_inserts.push_back(text); }
  // A composed text shown instead of the resource text.
  void SetText(const ZRString& text) { m_text = text; }
  // The resource text with %1, %2, ... replaced by the inserts; the id and
  // the inserts when the text is missing.
  ZRString GetText() const;
  // Shows the message; answers the sink's answer.
  int NotifyUser() const;
  // Asks the user (yes/no by default); answers the sink's answer.
  int QueryUser(unsigned buttons = 0x4) const;
  int GetSeverity() const { return m_severity; }
  unsigned GetRange() const { return m_range; }
  unsigned GetMessageId() const { return m_messageId; }

 private:
  int m_severity;
  unsigned m_range;
  unsigned m_messageId;
  ZRString m_sender;
  std::vector<ZRString> m_inserts;
  ZRString m_text;
};
