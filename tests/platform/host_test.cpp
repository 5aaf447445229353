/*
 * Exercises the host hooks by putting lambdas and texts in place, calling the library functions
 * that use them and checking what arrives. Hooks and resource strings are process-wide state, so
 * the tests put back or clear what they set.
 */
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
  // The lambda holds a reference to the local seen, so it must not stay installed after the test
  // returns.
  SetMessageBoxHook(previous);
}

TEST(Host, ResourceStringsAndWaitCursor) {
  std::string text;
  EXPECT_FALSE(FindResourceString(4711, text));
  SetResourceString(4711, "Hallo");
  EXPECT_TRUE(FindResourceString(4711, text));
  EXPECT_EQ("Hallo", text);
  ClearResourceStrings();

  // The library's own texts stand without the host; a text the host sets
  // takes their place until the host's texts are cleared.
  ASSERT_TRUE(FindResourceString(1345, text));
  EXPECT_EQ("~#A#~", text);
  ASSERT_TRUE(FindResourceString(8358, text));
  EXPECT_EQ("AE", text);
  SetResourceString(8358, "VE");
  ASSERT_TRUE(FindResourceString(8358, text));
  EXPECT_EQ("VE", text);
  ClearResourceStrings();
  ASSERT_TRUE(FindResourceString(8358, text));
  EXPECT_EQ("AE", text);

  // Two nested begins and three ends give two hook calls: depth 0 to 1 and depth 1 to 0.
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
