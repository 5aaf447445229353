/*
 * Adds a handler to theActionPool for as long as the bridge lives; the handler turns a received
 * message into a ZRUserMessage, delivers it and stores the answer in the same message object.
 */
#include "lv/ZRModelMessageBridge.h"

#include "items/ZRKorvelException.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMessages.h"

ZRModelMessageBridge::ZRModelMessageBridge() {
  theActionPool.AddAction(new ZRAction<ZRModelMessageBridge>(this, &ZRModelMessageBridge::OnMessage), nullptr,
                          ACTION_SHOW_MODEL_MESSAGE);
}

// The pooled action points to this bridge, so it must go first.
ZRModelMessageBridge::~ZRModelMessageBridge() { theActionPool.RemoveAllActionsOf(this); }

void ZRModelMessageBridge::OnMessage(void*, unsigned, long, void* data) {
  auto* message = static_cast<ZRKorvelException*>(data);
  if (!message) return;
  ZRErrorMessage composed(message->GetSeverity(), static_cast<unsigned>(message->GetRange()),
                          message->GetErrorId());
  ZRUserMessage out;
  out.severity = message->GetSeverity();
  out.range = static_cast<unsigned>(message->GetRange());
  out.messageId = message->GetErrorId();
  out.buttons = message->GetStyle();
  const ZRSColl<ZRString>& inserts = message->GetParameterArr();
  // The inserts go to both objects; composed needs them before GetText.
  for (int i = 0; i < inserts.GetSize(); ++i) {
    out.inserts.push_back(inserts.GetAt(i));
    composed.AddInsert(inserts.GetAt(i));
  }
  out.text = composed.GetText();
  message->SetUserAnswer(DeliverUserMessage(out));
}
