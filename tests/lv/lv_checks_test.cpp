// Known-error checks, BIM entry points and the text conversion of an LV, and
// the period-change records.

#include <gtest/gtest.h>

#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "common/StructuralFixture.h"
#include "lv/ZRLVPeriodenWechselInfo.h"
#include "platform/ZRApp.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRHash.h"
#include "support/ZRStringUtil.h"

namespace korvel::test::lv_checks_test {
namespace {

// ---- known errors ---------------------------------------------------------------------------------

class KnownErrors : public StructuralFixture {
 protected:
  // Builds the smallest tree the checks need: group 01 under the root and position 01.0010 in it.
  // The tests add further items and quantities themselves.
  KnownErrors() {
    m_group = Tree().AddGroup(Root(), "01");
    m_position = Tree().AddPosition(m_group, "01.0010");
  }
  // Gives the items reported under an id as a vector, so that a test can compare them in one
  // expression. A null message also gives an empty vector, so the caller can't tell it from a
  // message without items.
  std::vector<void*> Found(unsigned id) {
    ZRKnownErrorOrHintMessage* m = Lv()->GetOrCreateKnownErrorOrHintMessage(id);
    return m ? m->GetInfo().GetItems() : std::vector<void*>{};
  }
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition* m_position = nullptr;
};

TEST_F(KnownErrors, NegativeLvQuantityUnderCase1Variant1) {
  Lv()->RegisterKnownErrorOrHintID(1);
  ZRLVPosition* empty = Tree().AddPosition(m_group, "01.0020");
  (void)empty;
  m_position->SetLVMenge(ZRFormulaNumber(ZRNumber(-1)), 1);
  EXPECT_TRUE(Lv()->CheckForExistingKnownErrorsOrHints(1, 1));
  // The list holds void pointers, so the expected address has to be taken from the same static
  // type as the stored one. The cast to ZRLVItem* does that, since a base part can lie at another
  // address than the whole object.
  EXPECT_EQ(Found(1), (std::vector<void*>{static_cast<ZRLVItem*>(m_position)}));
  // This position never had an LV quantity set, and a missing quantity is not taken for a negative
  // one.
  EXPECT_FALSE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0001(empty, 1));
  // An unregistered id finds nothing.
  EXPECT_FALSE(Lv()->CheckForExistingKnownErrorsOrHints(3, 1));
}

TEST_F(KnownErrors, SurchargeWithOwnCostTreeUnderCase1Variant2) {
  m_position->SetFlag(6, 'Z');
  // Two conditions have to meet: flag 6 set to 'Z' is not enough while the position has no cost
  // tree, and the same call answers true once the tree is attached below.
  EXPECT_FALSE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0001(m_position, 2));
  auto* root = new ZRLVKostenAnsatzRoot;
  m_position->SetKostenAnsatzTree(root);
  // The link has two ends and the test sets both: the position knows its root, and the root knows
  // its position.
  root->SetPosition(m_position);
  EXPECT_TRUE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0001(m_position, 2));
  EXPECT_FALSE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0001(m_group, 2));
}

TEST_F(KnownErrors, QuantityReferenceUnderAZeroQuantityUnderCase3) {
  ZRLVInternPosition* intern = Tree().AddInternPosition(m_position, "01.0010.1");
  intern->SetFlag(28, 'G');
  intern->SetLVMenge(ZRFormulaNumber(ZRNumber(2)), 1);
  intern->SetVAMenge(ZRNumber(2), 1);
  m_position->SetLVMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  // The parent's VA quantity decides. With 0 here and 2 in the internal position, variants 1 and 2
  // report an error. After it is set to 1 below, variant 1 finds nothing, although no other
  // quantity has changed.
  m_position->SetVAMenge(ZRNumber(0), 1);
  for (int variant : {1, 2}) EXPECT_TRUE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0003(intern, variant));
  for (int variant : {0, 3}) EXPECT_FALSE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0003(intern, variant));
  m_position->SetVAMenge(ZRNumber(1), 1);
  EXPECT_FALSE(Lv()->CheckItemForExistingKnownErrorsOrHintsCase0003(intern, 1));
}

// A GLD tree that records the calls of the check and answers one item twice.
class RecordingGldTree : public ZRGLDTree {
 public:
  // Holds one letter for each overridden call, in the order of the calls. The test compares the
  // whole sequence, so a missing, repeated or reordered call fails it.
  std::vector<char> calls;
  ZRLVItem* twice = nullptr;
  ZRPtrArray<ZRGLDItem*> entries;
  // Null tells the caller that an item has no group entries. The array is a member of this tree,
  // so whoever receives it must not free it.
  ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item) override {
    return item == twice ? &entries : nullptr;
  }
  void RefreshRSLVItemGldPosItemArray() override { calls.push_back('R'); }
  void InitializeRSLVItemGldPosItemArray(ZRGLDItem*) override { calls.push_back('I'); }
  void UpdateKeyDictionary() override { calls.push_back('U'); }
};

// Hands out the recording tree, so that a check run by the LV reaches it through the normal
// GetTree call. The tree is a member and lives exactly as long as its GLD.
class RecordingGld : public ZRGLD {
 public:
  RecordingGldTree tree;
  ZRGLDTree* GetTree() override { return &tree; }
};

TEST_F(KnownErrors, AllIdsRunCase2OnlyWithGldSystems) {
  for (unsigned id : {1u, 2u, 3u}) Lv()->RegisterKnownErrorOrHintID(id);
  m_position->SetLVMenge(ZRFormulaNumber(ZRNumber(-1)), 1);
  m_position->SetVAMenge(ZRNumber(-1), 1);
  // Id 0 runs the registered ids together. Id 1 reports the position with quantity -1, while id 2
  // reports nothing, since the LV has no GLD yet.
  EXPECT_TRUE(Lv()->CheckForExistingKnownErrorsOrHints(0, 1));
  EXPECT_EQ(Found(1).size(), 1u);
  EXPECT_TRUE(Found(2).empty());

  auto* gld = new RecordingGld;
  Lv()->GetGLDAggr().Add(gld);
  gld->tree.twice = m_position;
  auto* gldItem = reinterpret_cast<ZRGLDItem*>(gld);  // only compared, never used
  gld->tree.entries.Add(gldItem);
  // The array for m_position now holds two entries, the condition that case 2 reports. The item
  // still appears just once in the result.
  gld->tree.entries.Add(gldItem);
  EXPECT_TRUE(Lv()->CheckForExistingKnownErrorsOrHints(2, 2));
  EXPECT_EQ(Found(2), (std::vector<void*>{static_cast<ZRLVItem*>(m_position)}));
  EXPECT_EQ(gld->tree.calls, (std::vector<char>{'R', 'I', 'U'}));
}

// ---- BIM objects ---------------------------------------------------------------------------------------

class BimPosition : public ZRLVPosition {
 public:
  BimPosition() : bag(&HashString, 4, "ZRBag") {}
  ZRBag<ZRString> bag;
  // A plain position keeps no bag, so the tests need this override to have something to compare.
  // Callers get a pointer to a member and must not free it.
  ZRBag<ZRString>* GetBIMObjects() override { return &bag; }
};

TEST_F(KnownErrors, BimCollectionsReplaceTheBagAndNullItemsAnswerNeutrally) {
  // The count answers -1 for a missing bag, which can't be mistaken for a number of elements.
  EXPECT_EQ(Lv()->GetNumElementsOfBIMObjects(nullptr), -1);
  EXPECT_EQ(Lv()->GetBIMObjects(nullptr), nullptr);
  EXPECT_EQ(Lv()->HasBIMObject(nullptr, "a"), 0);
  EXPECT_EQ(Lv()->AddBIMObject(nullptr, "a"), 0);
  EXPECT_EQ(Lv()->GetNumElementsOfBIMObjects(m_position), -1);  // a plain position keeps none

  auto* a = Tree().Add(m_group, new BimPosition);
  auto* b = Tree().Add(m_group, new BimPosition);
  a->bag.Add("A");
  b->bag.Add("B");
  // Before the first accumulation there is no collection at all: the question about an item
  // answers false, and the list is null, not empty.
  EXPECT_FALSE(Lv()->HasBIMObjectRelationship(a));
  EXPECT_EQ(Lv()->GetItemsHavingBIMObjectRelationship(), nullptr);
  ZRBag<ZRString> ids(&HashString, 4, "ZRBag");
  ids.Add("A");
  // The bag of a is {A} and shares an element with ids, the bag of b is {B} and does not, so the
  // overlap run collects a alone.
  Lv()->AccumulateItemsHavingBIMObjectRelationship(ZRBag_Overlap, ids, 0);
  EXPECT_TRUE(Lv()->HasBIMObjectRelationship(a));
  EXPECT_FALSE(Lv()->HasBIMObjectRelationship(b));
  // The second run replaces the first result and does not add to it: {B} differs from {A}, so b
  // comes in, and a, collected before, drops out.
  Lv()->AccumulateItemsHavingBIMObjectRelationship(ZRBag_Difference, ids, 0);
  EXPECT_FALSE(Lv()->HasBIMObjectRelationship(a));
  EXPECT_TRUE(Lv()->HasBIMObjectRelationship(b));
  EXPECT_EQ(Lv()->GetNumElementsOfBIMObjects(a), 1);
  EXPECT_EQ(Lv()->HasBIMObject(a, "A"), 1);
  EXPECT_EQ(ZRLV::CheckZRBagRelationship(), "");
}

// ---- text conversion ------------------------------------------------------------------------------------

TEST_F(KnownErrors, ConversionToShortGxmlRewritesOnlyShortTextsOfGroupsPositionsAndTextPositions) {
  ZRLVTextPosition* text = Tree().AddTextPosition(m_group);
  ZRLVInternPosition* intern = Tree().AddInternPosition(m_position, "01.0010.1");
  // All four kinds get the same texts, so a difference after the conversion can come only from the
  // kind of item.
  for (ZRLVLeistungsItem* item : std::vector<ZRLVLeistungsItem*>{m_group, m_position, text, intern}) {
    item->SetKurzText("kurz");
    item->SetLangTextAsUncompressed("lang");
  }
  // The progress state belongs to the global application object and may hold counts from earlier
  // work. It is reset before the counting and again at the end, so that nothing is left for the
  // next test.
  theAppPtr->ResetProgressState();
  EXPECT_TRUE(Lv()->ConvertTextOfLeistungsItems(0));  // the current format
  // Converting to the format the LV already has succeeds without a progress run. The real
  // conversion below brings the count to 1.
  EXPECT_EQ(theAppPtr->GetProgressState().finishCount, 0);

  EXPECT_TRUE(Lv()->ConvertTextOfLeistungsItems(1));
  EXPECT_EQ(Lv()->GetTextFormat(), 1);
  for (ZRLVLeistungsItem* item : std::vector<ZRLVLeistungsItem*>{m_group, m_position, text}) {
    EXPECT_TRUE(HasXmlTextTags(item->GetKurzText()));
    ZRString longText;
    EXPECT_EQ(item->GetLangTextUncompressed(longText), "lang");
  }
  EXPECT_EQ(intern->GetKurzText(), "kurz");
  EXPECT_EQ(theAppPtr->GetProgressState().finishCount, 1);
  EXPECT_EQ(theAppPtr->GetProgressState().pos, 4);
  theAppPtr->ResetProgressState();
}

// ---- period-change records -------------------------------------------------------------------------------

using Share = ZRLVAnteilPeriodenWechselInfo;

TEST(PeriodRecords, EmptinessCountsOnlyValuesThatMatter) {
  Share fresh;
  EXPECT_TRUE(fresh.IsEmpty());
  struct Case {
    const char* name;
    ZRNumber value;  // of one entry of slot 2
    bool empty;
  } cases[] = {{"empty value", ZRNumber(), true}, {"zero", ZRNumber(0), true}, {"one", ZRNumber(1), false}};
  for (const Case& c : cases) {
    Share share;
    share.CostSlot(2) = new Share::CostHash;
    // The hash in slot 2 holds one entry in each of the three cases, so it is the value that
    // decides: having an entry is not enough here.
    share.CostSlot(2)->SetAt(ZRLVKostenartKey(), ZRExtendedNumber(c.value));
    EXPECT_EQ(share.IsEmpty(), c.empty) << c.name;
  }
  Share numbers;
  // The same 5 goes into two neighbouring slots to mark the boundary: slot 25 is ignored, slot 26
  // makes the share count as filled.
  numbers.NumberSlot(25) = ZRNumber(5);
  EXPECT_TRUE(numbers.IsEmpty());
  numbers.NumberSlot(26) = ZRNumber(5);
  EXPECT_FALSE(numbers.IsEmpty());
  // Slot 1 counts by holding anything, slot 16 never.
  Share first;
  first.CostSlot(1) = new Share::CostHash;
  first.CostSlot(1)->SetAt(ZRLVKostenartKey(), ZRExtendedNumber(ZRNumber(0)));
  EXPECT_FALSE(first.IsEmpty());
  Share sixteen;
  sixteen.HourSlot(16) = new Share::HourHash;
  sixteen.HourSlot(16)->SetAt(nullptr, ZRExtendedNumber(ZRNumber(3)));
  EXPECT_TRUE(sixteen.IsEmpty());
  // A null collection has to be accepted. There is no result to compare, so the check is that the
  // call returns.
  Share::ClearNTCosts(nullptr);
}

TEST(PeriodRecords, CopiesOwnTheirCollections) {
  ZRLVPeriodenWechselInfo info;
  info.Shares() = new ZRLVPeriodenWechselInfo::ShareHash;
  // The value sits deep: slot 12 holds a hash, its null key leads to an inner hash, and key 1
  // there holds 3 EUR. This is the one value that makes the share non-empty, so a copy that lost
  // an inner level would show up as empty.
  auto* share = new Share;
  share->NtSlot(12) = new Share::NtHash;
  share->NtSlot(12)->SetAt(nullptr, new Share::NtInner);
  share->NtSlot(12)->GetAt(nullptr)->SetAt(1, ZRCurrencyNumber(ZRNumber(3), "EUR"));
  info.Shares()->SetAt(nullptr, share);
  info.ShareArraySlot() = new ZRLVPeriodenWechselInfo::ShareArray;
  // The array gets a copy of the share, because the hash already holds the original and one object
  // must not have two owners.
  info.ShareArraySlot()->Add(new Share(*share));
  {
    // The inner scope destroys both copies before the last two checks. If a copy shared a
    // collection with info, its destructor would free that collection, and the checks would read
    // freed memory.
    ZRLVPeriodenWechselInfo copy(info);
    EXPECT_NE(copy.Shares(), info.Shares());
    EXPECT_NE(copy.Shares()->GetAt(nullptr), share);
    EXPECT_FALSE(copy.Shares()->GetAt(nullptr)->IsEmpty());
    ZRLVPeriodenWechselInfo assigned;
    assigned = copy;
    EXPECT_NE(assigned.ShareArraySlot(), copy.ShareArraySlot());
  }
  // The original still holds what it held.
  EXPECT_FALSE(info.Shares()->GetAt(nullptr)->IsEmpty());
  EXPECT_FALSE(info.ShareArraySlot()->GetAt(0)->IsEmpty());
}

}  // namespace
}  // namespace korvel::test::lv_checks_test
