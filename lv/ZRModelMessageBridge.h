#pragma once
// Hands the model's messages (action 12386, a ZRKorvelException as data) to
// the platform's message sink and writes the sink's answer back into the
// message. The host keeps one for its lifetime; tests make one to script the
// answers. Without a bridge (and without another handler) a message keeps its
// default answer: nothing ever blocks.

class ZRModelMessageBridge {
 public:
  ZRModelMessageBridge();
  ~ZRModelMessageBridge();
  ZRModelMessageBridge(const ZRModelMessageBridge&) = delete;
  ZRModelMessageBridge& operator=(const ZRModelMessageBridge&) = delete;

 private:
  void OnMessage(void* source, unsigned id, long parameter, void* data);
};
