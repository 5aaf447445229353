/*
 * Turns an error message object into a filled ZRUserMessage and routes it through one process-wide
 * sink, or to the host's message box when no sink is set. Both NotifyUser and QueryUser compose
 * the text first with GetText, so a sink receives finished text beside the raw id and inserts. The
 * integer answered by the sink or the box goes back to the caller unchanged.
 */
#include "platform/ZRMessages.h"

#include <string>

#include "platform/Host.h"

namespace {

ZRMessageSink& Sink() {
  static ZRMessageSink sink;
  return sink;
}

}  // namespace

ZRMessageSink SetMessageSink(ZRMessageSink sink) {
  ZRMessageSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

int DeliverUserMessage(const ZRUserMessage& message) {
  if (Sink()) return Sink()(message);
  unsigned icon = message.severity >= 3   ? korvel::host::MB_ICONQUESTION
                  : message.severity == 2 ? korvel::host::MB_ICONERROR
                  : message.severity == 1 ? korvel::host::MB_ICONWARNING
                                          : korvel::host::MB_ICONINFORMATION;
  return korvel::host::ShowMessageBox(message.text, message.sender, message.buttons | icon);
}

ZRString ZRErrorMessage::GetText() const {
  if (!m_text.IsEmpty()) return m_text;
  std::string text;
  if (!korvel::host::FindResourceString(m_messageId, text)) {
    ZRString fallback = ZRString("Meldung ") + ZRString(std::to_string(m_messageId));
    for (auto& i : m_inserts) fallback += ZRString(" ") + i;
    return fallback;
  }
  // %1 .. %9 take the inserts.
  ZRString out;
  // With inserts A and B, "%2: %1" becomes "B: A". A "%3" then has no insert and vanishes, while
  // "%0" or a final "%" is copied as it stands. One digit is read, so "%12" is the first insert
  // followed by "2".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < m_inserts.size()) out += m_inserts[n];
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

int ZRErrorMessage::NotifyUser() const {
  ZRUserMessage m;
  m.severity = m_severity;
  m.range = m_range;
  m.messageId = m_messageId;
  m.inserts = m_inserts;
  m.text = GetText();
  m.sender = m_sender;
  m.buttons = korvel::host::MB_OK;
  return DeliverUserMessage(m);
}

int ZRErrorMessage::QueryUser(unsigned buttons) const {
  ZRUserMessage m;
  // The fixed 3 replaces the object's own severity, which makes the default box show the question
  // icon.
  m.severity = 3;
  m.range = m_range;
  m.messageId = m_messageId;
  m.inserts = m_inserts;
  m.text = GetText();
  m.sender = m_sender;
  m.buttons = buttons;
  return DeliverUserMessage(m);
}
