// Look-ups of service items by OZ, component containers over a subtree and
// the release of repeat-position references.

#include <gtest/gtest.h>

#include "award/ZRVergabeEinheit.h"
#include "common/StructuralFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace korvel::test::lv_oz_lookup_test {
namespace {

// The tree is one group 01 with two positions that share the OZ 01.0010 and one with its own,
// 01.0020. The tests below differ in what they change before or between the look-ups.
class LvOzLookupTest : public StructuralFixture {
 protected:
  LvOzLookupTest() {
    // The note is made from this text: the OZ, the number of the item among those that share it,
    // and how many there are. The expected notes below are written after it.
    korvel::host::SetResourceString(13456, "OZ %s: %d von %d");
    m_group = Tree().AddGroup(Root(), "01");
    m_first = Tree().AddPosition(m_group, "01.0010");
    m_second = Tree().AddPosition(m_group, "01.0010");
    m_unique = Tree().AddPosition(m_group, "01.0020");
  }
  // Runs before the base fixture is torn down, so the dictionary is dropped while the LV is still
  // there.
  ~LvOzLookupTest() override { Lv()->DelOzItemMap(); }

  // A step of 1 moves the running index on and gives the item it reaches; 0 gives the item at the
  // present index. Notes collect in m_note, so a test has to clear it before it checks a later one
  // alone.
  ZRLVLeistungsItem* Step(const char* oz, int step = 1) {
    ZRString text = oz;
    return Lv()->GetLvLeistungsItem(text, step, nullptr, m_note);
  }

  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_first = nullptr;
  ZRLVPosition* m_second = nullptr;
  ZRLVPosition* m_unique = nullptr;
  ZRString m_note;
};

// The index runs through the two items and then past the end, where it stays: it does not wrap
// round to the first.
TEST_F(LvOzLookupTest, RepeatedOzStepsThroughItsItemsInPreOrderWithANote) {
  EXPECT_EQ(Step("01.0010"), m_first);
  EXPECT_EQ(m_note, "OZ 01.0010: 1 von 2");
  EXPECT_EQ(Step("01.0010"), m_second);
  // The second note is appended to the first without a separator.
  EXPECT_EQ(m_note, "OZ 01.0010: 1 von 2OZ 01.0010: 2 von 2");
  m_note.clear();
  EXPECT_EQ(Step("01.0010"), nullptr);
  EXPECT_EQ(Step("01.0010"), nullptr);
  // Without the step switch the index stays where it is: still past the end.
  EXPECT_EQ(Step("01.0010", 0), nullptr);
  EXPECT_EQ(m_note, "");
  // Dropping the dictionary also drops the index, so the next step begins again at the first item.
  Lv()->DelOzItemMap();
  EXPECT_EQ(Step("01.0010"), m_first);
}

TEST_F(LvOzLookupTest, UniqueOzComesWithoutNoteAndNoStepAnswersNull) {
  // Before any step the running index stands before the first item.
  EXPECT_EQ(Step("01.0020", 0), nullptr);
  EXPECT_EQ(Step("01.0020"), m_unique);
  // Step 0 after a step repeats the same item, in contrast to the null before the first step.
  EXPECT_EQ(Step("01.0020", 0), m_unique);
  EXPECT_EQ(m_note, "");
  // A group is found by its OZ, an absent or empty OZ is not.
  EXPECT_EQ(Step("01"), m_group);
  EXPECT_EQ(Step("02"), nullptr);
  EXPECT_EQ(Step(""), nullptr);
}

TEST_F(LvOzLookupTest, OzsThatDifferOnlyInTheirFillShareOneKey) {
  ZRStructure structure("1122PPPP");
  // The LV gets its own heap copy, as the local structure ends with the test body, before the
  // fixture's LV does.
  Lv()->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(structure));
  m_second->SetOrdnungsZahl("1.10");
  EXPECT_EQ(Step("01.0010"), m_first);
  // With the mask, 1.10 fills up to the key of 01.0010. The index is shared too, so this query
  // goes on from the step made with the other spelling and reaches item 2.
  EXPECT_EQ(Step("1.10"), m_second);
  EXPECT_EQ(m_note, "OZ 01.0010: 1 von 2OZ 1.10: 2 von 2");
}

TEST_F(LvOzLookupTest, DictionaryIsBuiltAgainWhenTheFilterStateChanges) {
  // Items start in the filter; the first one leaves it.
  m_first->SetConditionFilterState(0);
  EXPECT_EQ(Step("01.0010"), m_first);
  Lv()->SetFilterState(1);
  // Only the item in the filter counts now, from the first step on.
  m_note.clear();
  EXPECT_EQ(Step("01.0010"), m_second);
  // The old dictionary would also have given m_second as its next item, but with a note "2 von 2".
  // The empty note shows that the dictionary was rebuilt with one item.
  EXPECT_EQ(m_note, "");
  EXPECT_EQ(Step("01.0010"), nullptr);
  // Puts the filter state back before the fixture is torn down.
  Lv()->SetFilterState(0);
}

class OneUnit : public ZRVergabeEinheit {};

// Belongs to exactly the unit set in its field, compared by address, so the test can decide
// membership without building real award data.
class UnitItem : public ZRLVPosition {
 public:
  ZRVergabeEinheit* unit = nullptr;
  int HasNUVergabeEinheit(ZRVergabeEinheit* u) override { return u == unit ? 1 : 0; }
};

// With &unit the dictionary holds the member but not 01.0020, with &other it lacks the member, and
// with a null unit nothing is limited. The last look-up finds the member as a first item again, so
// the index started over as well.
TEST_F(LvOzLookupTest, AnAwardUnitLimitsTheDictionaryAndAnotherUnitRebuildsIt) {
  OneUnit unit, other;
  auto* member = Tree().Add(m_group, new UnitItem);
  member->SetOrdnungsZahl("01.0030");
  member->unit = &unit;
  ZRString oz = "01.0030";
  EXPECT_EQ(Lv()->GetLvLeistungsItem(oz, 1, &unit, m_note), member);
  oz = "01.0020";
  EXPECT_EQ(Lv()->GetLvLeistungsItem(oz, 1, &unit, m_note), nullptr);
  oz = "01.0030";
  EXPECT_EQ(Lv()->GetLvLeistungsItem(oz, 1, &other, m_note), nullptr);
  EXPECT_EQ(Lv()->GetLvLeistungsItem(oz, 1, nullptr, m_note), member);
}

TEST_F(LvOzLookupTest, GetItemPtrComparesCaseSensitivelyAndInFull) {
  ZRLVPosition* lettered = Tree().AddPosition(m_group, "01.A");
  EXPECT_EQ(Lv()->GetItemPtr("01.A"), lettered);
  EXPECT_EQ(Lv()->GetItemPtr("01.a"), nullptr);
  // A mere beginning of 01.0010 must not match.
  EXPECT_EQ(Lv()->GetItemPtr("01.001"), nullptr);
  // For a repeated OZ this look-up gives the first item in the tree; it keeps no running index.
  EXPECT_EQ(Lv()->GetItemPtr("01.0010"), m_first);
  EXPECT_EQ(Lv()->GetMFItemPtr(""), nullptr);
  EXPECT_EQ(Lv()->GetMFItemPtr("01"), m_group);
}

TEST_F(LvOzLookupTest, ComponentContainersNeedPreviousValueLvs) {
  EXPECT_EQ(Lv()->GetLVGrunddaten()->GetAnzVorwert(), 0);
  // With no previous-value LVs the call answers 0 and leaves the positions without a container.
  EXPECT_EQ(Lv()->SetComponentContainerForSubtree(Root()), 0);
  EXPECT_EQ(m_first->GetComponentContainerRoot(), nullptr);
}

TEST_F(LvOzLookupTest, RepeatReferencesAreReleasedOutsideInternalPositions) {
  m_second->SetBezugPos(m_first);
  m_second->SetFlag(5, 'W');
  // A position that refers to m_first is put below an internal position. The release does not go
  // down there, so this reference must survive.
  ZRLVInternPosition* intern = Tree().AddInternPosition(m_unique, "01.0020.1");
  auto* hidden = Tree().Add(intern, new ZRLVPosition);
  hidden->SetBezugPos(m_first);

  // The answer tells whether a reference was released. The second call finds only the one below
  // the internal position and therefore answers false, as do a null position and a null start
  // item.
  EXPECT_TRUE(Lv()->CheckBezugWdhPos(m_first, Root()));
  EXPECT_EQ(m_second->GetBezugPos(), nullptr);
  // The release also sets the flag from 'W' back to a blank, so flag and reference stay in step.
  EXPECT_EQ(m_second->GetFlagChar(5), ' ');
  EXPECT_EQ(hidden->GetBezugPos(), m_first);
  EXPECT_FALSE(Lv()->CheckBezugWdhPos(m_first, Root()));
  EXPECT_FALSE(Lv()->CheckBezugWdhPos(nullptr, Root()));
  EXPECT_FALSE(Lv()->CheckBezugWdhPos(m_first, nullptr));
}

}  // namespace
}  // namespace korvel::test::lv_oz_lookup_test
