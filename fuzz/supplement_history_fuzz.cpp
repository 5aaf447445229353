// Stored status histories of a supplement as a damaged or foreign file may
// hold them: reading never raises, keeps what it can, and what was read
// writes and reads back equal.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "order/ZRLVNachtragItem.h"
#include "platform/ZRApp.h"
#include "platform/ZRMessages.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The texts written for the entries read from the two texts.
void ReadAndWrite(const ZRString& history, const ZRString& history2, ZRString& out, ZRString& out2, int& n, int& n2) {
  ZRLVNachtragItem record;
  record.SetStoredHistoryTexts(history, history2);
  record.AfterLoad();
  n = record.GetAnzHistory();
  n2 = record.GetAnzHistory2();
  for (int i = 0; i < n; ++i) (void)record.GetHistoryText(i);
  record.BeforeSave();
  out = record.GetHistoryText();
  out2 = record.GetHistory2StoredText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static const bool quiet = [] {
    SetMessageSink([](const ZRUserMessage&) { return 1; });
    return true;
  }();
  (void)quiet;
  // Layout: [switch][HISTORY bytes][NUL][NTSTATUS2_HISTORIE bytes].
  const bool withSecond = size > 0 && (data[0] & 1);
  const char* rest = size > 0 ? reinterpret_cast<const char*>(data) + 1 : reinterpret_cast<const char*>(data);
  const size_t restSize = size > 0 ? size - 1 : 0;
  const void* nul = std::memchr(rest, '\0', restSize);
  const size_t first = nul ? static_cast<size_t>(static_cast<const char*>(nul) - rest) : restSize;
  const ZRString history(std::string(rest, first));
  const ZRString history2(nul ? std::string(rest + first + 1, restSize - first - 1) : std::string());
  theConfiguration.Set("WithNTStatusQRD", withSecond);

  ZRString w1, w1b, w2, w2b;
  int n1 = 0, n1b = 0, n2 = 0, n2b = 0;
  try {
    ReadAndWrite(history, history2, w1, w1b, n1, n1b);
    ReadAndWrite(w1, w1b, w2, w2b, n2, n2b);
  } catch (...) {
    Check(false);  // reading and writing never raise
  }
  Check(n1 == n2 && n1b == n2b);
  Check(w1 == w2);
  if (withSecond) Check(w1b == w2b);
  return 0;
}
