#include <gtest/gtest.h>

#include "platform/Host.h"

namespace platform_host_test {

using namespace korvel::host;

TEST(Host, MessageBoxHookIsObservableAndRestorable) {
  std::vector<MessageBoxRequest> seen;
  auto previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  EXPECT_EQ(IDNO, ShowMessageBox("text", "caption", MB_YESNO));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("text", seen[0].text);
  EXPECT_EQ("caption", seen[0].caption);
  EXPECT_EQ(unsigned(MB_YESNO), seen[0].style);
  SetMessageBoxHook(previous);
}

TEST(Host, ResourceStringsAndWaitCursor) {
  std::string text;
  EXPECT_FALSE(FindResourceString(4711, text));
  SetResourceString(4711, "Hallo");
  EXPECT_TRUE(FindResourceString(4711, text));
  EXPECT_EQ("Hallo", text);
  ClearResourceStrings();

  int changes = 0;
  SetWaitCursorHook([&](bool) { ++changes; });
  BeginWaitCursor();
  BeginWaitCursor();
  EndWaitCursor();
  EndWaitCursor();
  EndWaitCursor();  // unbalanced end is harmless
  EXPECT_EQ(2, changes);
  EXPECT_EQ(0, WaitCursorDepth());
  SetWaitCursorHook(nullptr);
}

}  // namespace platform_host_test
