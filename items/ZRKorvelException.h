#pragma once
// ZRKorvelException: the model message. Whenever an operation of the model has
// to tell the user something or ask a question, it fills one of these and hands
// it to the application with action 12386 (ACTION_SHOW_MODEL_MESSAGE); the
// application shows it and writes the user's answer back into it. In spite of
// its name it is never thrown.

#include "support/ZRSColl.h"
#include "support/ZRString.h"

class ZRModelObject;

using ZRErrorSeverity = int;
using ZRErrorRange = int;

inline constexpr unsigned ACTION_SHOW_MODEL_MESSAGE = 12386;

class ZRKorvelException {
 public:
  // severity, range, message id, default answer, style (message-box buttons),
  // second id (0: the message id), sender (not owned).
  ZRKorvelException(ZRErrorSeverity severity, ZRErrorRange range, unsigned messageId, int defaultAnswer,
                    unsigned style = 0, unsigned secondId = 0, const ZRModelObject* sender = nullptr);
  // The same with insert strings for the placeholders of the message text.
  ZRKorvelException(ZRErrorSeverity severity, ZRErrorRange range, unsigned messageId, int defaultAnswer,
                    const ZRSColl<ZRString>& parameters, unsigned style = 0, unsigned secondId = 0,
                    const ZRModelObject* sender = nullptr);
  ZRKorvelException(const ZRKorvelException&) = default;
  ZRKorvelException& operator=(const ZRKorvelException&) = default;
  ~ZRKorvelException() = default;

  int GetModuleNumber() const { return m_module; }
  ZRErrorSeverity GetSeverity() const { return m_severity; }
  ZRErrorRange GetRange() const { return m_range; }
  unsigned GetErrorId() const { return m_messageId; }
  unsigned GetSecondId() const { return m_secondId; }
  int GetUserAnswer() const { return m_userAnswer; }
  void SetUserAnswer(int answer) { m_userAnswer = answer; }
  unsigned GetStyle() const { return m_style; }
  const ZRModelObject* GetSenderPtr() const { return m_sender; }
  // Writable, so that a caller may add insert strings after construction.
  ZRSColl<ZRString>& GetParameterArr() { return m_parameters; }
  const ZRSColl<ZRString>& GetParameterArr() const { return m_parameters; }

  // Hands the message to the application (action 12386, parameter 0) with the
  // given source object and answers the user's answer.
  int Show(const void* source);

 private:
  int m_module = 42;
  ZRErrorSeverity m_severity;
  ZRErrorRange m_range;
  unsigned m_messageId;
  unsigned m_secondId;
  int m_userAnswer;
  unsigned m_style;
  const ZRModelObject* m_sender;
  ZRSColl<ZRString> m_parameters;
};
