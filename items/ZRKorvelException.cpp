/*
 * Carries a message to the application and its answer back: Show passes the object itself to the
 * action's handlers and reads the answer from it once they return.
 */
#include "items/ZRKorvelException.h"

#include "platform/ZRActionPool.h"

ZRKorvelException::ZRKorvelException(ZRErrorSeverity severity, ZRErrorRange range, unsigned messageId,
                                     int defaultAnswer, unsigned style, unsigned secondId,
                                     const ZRModelObject* sender)
    : m_severity(severity),
      m_range(range),
      m_messageId(messageId),
      m_secondId(secondId != 0 ? secondId : messageId),
      m_userAnswer(defaultAnswer),
      m_style(style),
      m_sender(sender) {}

// A delegating constructor can't initialise members itself, so the insert strings are assigned in
// the body.
ZRKorvelException::ZRKorvelException(ZRErrorSeverity severity, ZRErrorRange range, unsigned messageId,
                                     int defaultAnswer, const ZRSColl<ZRString>& parameters, unsigned style,
                                     unsigned secondId, const ZRModelObject* sender)
    : ZRKorvelException(severity, range, messageId, defaultAnswer, style, secondId, sender) {
  m_parameters = parameters;
}

int ZRKorvelException::Show(const void* source) {
  theActionPool.ExecuteActionsFor(source, ACTION_SHOW_MODEL_MESSAGE, 0, this);
  // Still the default answer if no handler has set another.
  return m_userAnswer;
}
