// The LV exception: its texts, its place in the exception family, copies.

#include <gtest/gtest.h>

#include "items/ZRLVException.h"

namespace items_lv_exception_test {

namespace {

// Checks how an LV exception builds its strings from three constructor texts: message, class and
// operation. The message goes into the error string behind a fixed prefix, the other two into the
// caption. Further tests read the same strings through the base class and from copies.
TEST(LVExceptionTest, ErrorStringAndCaptionCarryTextClassAndOperation) {
  const ZRLVException e("fehlender LV Tree", "ZRLV", "AddChild");
  EXPECT_EQ(e.ErrorString(), "Interner Fehler: fehlender LV Tree");
  EXPECT_EQ(e.CaptionString(), "Exception ausgeloest, Klasse: ZRLV, Methode: AddChild");
  EXPECT_EQ(e.GetClassText(), "ZRLV");
  EXPECT_EQ(e.GetMethodText(), "AddChild");
  // An empty message leaves the prefix with its trailing blank.
  EXPECT_EQ(ZRLVException("", "ZRLVItemTree", "InsertChildAt").ErrorString(), "Interner Fehler: ");
}

TEST(LVExceptionTest, HandlerOfTheFamilyGetsTheOverride) {
  try {
    throw ZRLVException("fehlerhafte Parameter", "ZRLVItemTree", "InsertChildAt");
  } catch (const ZRException& e) {
    // Read through a base reference, so the prefix shows that the derived override runs.
    EXPECT_EQ(e.ErrorString(), "Interner Fehler: fehlerhafte Parameter");
    EXPECT_EQ(e.GetCaption(), "Exception ausgeloest, Klasse: ZRLVItemTree, Methode: InsertChildAt");
    EXPECT_STREQ(e.what(), "Interner Fehler: fehlerhafte Parameter");
  }
}

TEST(LVExceptionTest, CopiesAndAssignmentsCarryAllThreeTexts) {
  const ZRLVException source("Null pointer from iterator", "ZRLVOZArray", "LoadItems");
  const ZRLVException copy(source);
  // Starts with three different texts, so a text missed by the assignment would show.
  ZRLVException assigned("a", "b", "c");
  assigned = source;
  // The cast gives both pointers one type; without it the braced list could not be deduced.
  for (const ZRLVException* e : {&copy, static_cast<const ZRLVException*>(&assigned)}) {
    EXPECT_EQ(e->GetText(), "Null pointer from iterator");
    EXPECT_EQ(e->GetClassText(), "ZRLVOZArray");
    EXPECT_EQ(e->GetMethodText(), "LoadItems");
  }
}

}  // namespace

}  // namespace items_lv_exception_test
