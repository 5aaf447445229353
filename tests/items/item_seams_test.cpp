// The neighbouring services the items stand on: the cost-type key, the calc
// values holder, the subcontracting interface defaults, the model message.

#include <gtest/gtest.h>

#include <vector>

#include "award/ZRVergabeBieter.h"
#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "common/ItemFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRKorvelException.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRMasterData.h"

namespace items_item_seams_test {

namespace {

// Tests small helper types on hand-built objects, without a project or LV. Keys are built directly
// and from cost-estimate lines, then compared; a holder of calc items is taken from filling to its
// last release. The subcontracting calls go through a ZRLVNUItem reference, so a plain position
// shows the defaults, and a subclass that overrides one price method shows what is derived from
// it. The message test registers a handler with the shared action pool and has to remove it before
// the handler goes out of scope.
TEST(CostTypeKeyTest, OrderByParentThenCostTypeThenCurrencyText) {
  ZRKostenart k[2];
  // Pointer order is only defined within one array, so both cost types come from k, and lo and hi
  // end up in address order.
  ZRKostenart* lo = &k[0] < &k[1] ? &k[0] : &k[1];
  ZRKostenart* hi = lo == &k[0] ? &k[1] : &k[0];
  // Interned in an order unlike their text order.
  const ZRLVKostenartKey usd(lo, nullptr, "USD"), chf(lo, nullptr, "CHF"), none(lo, nullptr, "");
  // USD was interned before CHF, so an order by table position would fail here.
  EXPECT_TRUE(chf < usd);
  EXPECT_TRUE(none < chf);
  EXPECT_FALSE(usd < usd);
  EXPECT_TRUE(usd <= usd && usd >= usd);
  EXPECT_TRUE(ZRLVKostenartKey(lo, hi, "") > ZRLVKostenartKey(lo, nullptr, "USD"));  // main before its sub types
  // The parent is compared first: a null parent sorts before lo, although hi in the second place
  // is greater than null.
  EXPECT_TRUE(ZRLVKostenartKey(nullptr, hi, "") < ZRLVKostenartKey(lo, nullptr, ""));
  EXPECT_TRUE(ZRLVKostenartKey(hi, nullptr, "CHF") == ZRLVKostenartKey(hi, nullptr, "CHF"));
  EXPECT_EQ(usd.GetCurrencyStr(), "USD");
  EXPECT_EQ(ZRLVKostenartKey().GetCurrencyStr(), "");
  // The tables stay consistent.
  const ZRString report = ZRLVKostenartKey::GetStringToHashTraceInfo();
  // Find gives -1 when the text does not occur, so the first check wants the text present and the
  // second wants it absent.
  EXPECT_NE(report.Find("ist ok."), -1);
  EXPECT_EQ(report.Find("NICHT ok"), -1);
}

TEST(CostTypeKeyTest, KeyOfALineNamesItsMainAndSubCostTypes) {
  korvel::test::SetItemResourceStrings();
  ZRKostenart main, sub;
  ZRLVKostenAnsatzRoot root;
  auto* mainLine = new ZRLVKostenAnsatzItem;
  auto* subLine = new ZRLVKostenAnsatzItem;
  root.AddChild(mainLine);
  mainLine->AddChild(subLine);
  mainLine->SetKostenArt(&main, 0);
  subLine->SetKostenArt(&sub, 0);
  // A main line puts its own cost type in the parent place and leaves the second place null. A sub
  // line takes the parent from the line above it.
  const ZRLVKostenartKey km(mainLine, "EUR"), ks(subLine, "EUR");
  EXPECT_EQ(km.GetParent(), &main);
  EXPECT_EQ(km.GetKostenart(), nullptr);
  EXPECT_EQ(ks.GetParent(), &main);
  EXPECT_EQ(ks.GetKostenart(), &sub);
}

TEST(CalcValuesTest, HolderReleasesItsCalcItemsOnTheLastReference) {
  auto* holder = new ZRLVCalcValuesOfLVItem;
  auto* calc = new ZRLVCalcItem;
  calc->SetEKTSum(1, 0, ZRExtendedNumber(5));
  holder->SetAt(2, calc);
  EXPECT_EQ(holder->GetAt(2), calc);
  EXPECT_EQ(holder->GetAt(0), nullptr);
  // An index beyond the filled places answers null, just like an unfilled place within them.
  EXPECT_EQ(holder->GetAt(9), nullptr);
  holder->ClearAllCalculations();
  EXPECT_TRUE(calc->GetEKTSum(1, 0).IsEmpty());
  holder->AddRef();
  // A new holder already counts one reference, so after AddRef the first Release leaves one and
  // only the second returns true. Release does not delete the holder itself, which is why the test
  // does.
  EXPECT_FALSE(holder->Release());
  EXPECT_TRUE(holder->Release());
  EXPECT_EQ(holder->GetCalcArray(), nullptr);
  delete holder;
}

TEST(CalcValuesTest, CalcItemCopiesValuesNotItsItem) {
  ZRLVItem item;
  ZRLVCalcItem a(&item);
  a.SetEinheitsPreis(1, 0, ZRExtendedNumber(12));
  a.Table(ZRLVCalcItem::KOSTEN, 1, 0).SetAt(ZRLVKostenartKey(), ZRExtendedNumber(3));
  ZRLVCalcItem b(a);
  EXPECT_EQ(b.GetItem(), nullptr);
  EXPECT_DOUBLE_EQ(b.GetEinheitsPreis(1, 0).GetRawValue(), 12);
  ASSERT_NE(b.GetKosten(1, 0), nullptr);
  EXPECT_EQ(b.GetKosten(1, 0)->GetCount(), 1);
  // Reading a category that was not filled gives null, not an empty table.
  EXPECT_EQ(b.GetKosten(2, 0), nullptr);
}

TEST(SubcontractingInterfaceTest, DefaultsAnswerNeutrallyOrDeriveFromTheOthers) {
  korvel::test::SetItemResourceStrings();
  ZRLVPosition pos;
  ZRLVNUItem& nu = pos;
  EXPECT_EQ(nu.IsNU(), 0);
  EXPECT_TRUE(nu.GetNuEP(1, 0, nullptr, nullptr).IsEmpty());
  // A factor is neutral at 1, whereas the prices and deltas are neutral when empty.
  EXPECT_DOUBLE_EQ(nu.GetNuAAF(nullptr, nullptr).GetRawValue(), 1);
  EXPECT_TRUE(nu.GetNuDeltaEP(nullptr, nullptr).IsEmpty());
  EXPECT_TRUE(nu.GetNuDeltaGP(1, 0, nullptr, nullptr, nullptr).IsEmpty());
  EXPECT_EQ(nu.GetNuGP(1, 0), nullptr);
  EXPECT_FALSE(nu.IsLVNUItemGroup());
  korvel::test::ItemTree tree;
  EXPECT_TRUE(static_cast<ZRLVNUItem*>(tree.Root())->IsLVNUItemGroup());
}

// A position whose bidders have total prices.
class TBidderPrices : public ZRLVPosition {
 public:
  ZRExtendedNumber GetNuGP(int, QT, AE, B b) override {
    return b ? ZRExtendedNumber(b == Second() ? 80.0 : 100.0) : ZRExtendedNumber();
  }
  // Two bidders that are no real bidders: their prices are the item's.
  static ZRVergabeBieter* First() {
    // The static object keeps one address over all calls, which the comparison with Second() in
    // GetNuGP relies on.
    static ZRVergabeBieter b;
    return &b;
  }
  static ZRVergabeBieter* Second() {
    static ZRVergabeBieter b;
    return &b;
  }
};

TEST(SubcontractingInterfaceTest, DeltasOfTwoBiddersDeriveFromTheirPrices) {
  korvel::test::SetItemResourceStrings();
  TBidderPrices pos;
  ZRLVNUItem& nu = pos;
  EXPECT_DOUBLE_EQ(nu.GetNuDeltaGP(1, 0, nullptr, TBidderPrices::First(), TBidderPrices::Second()).GetRawValue(), 20);
  // The difference of 20 is related to the second bidder's price: 20 / 80 is 25 %, while 20 / 100
  // would give 20 %.
  EXPECT_DOUBLE_EQ(nu.GetNuDeltaProzent(1, 0, nullptr, TBidderPrices::First(), TBidderPrices::Second()).GetRawValue(),
                   25);
  EXPECT_TRUE(nu.GetNuDeltaGP(1, 0, nullptr, TBidderPrices::First(), nullptr).IsEmpty());
}

// Plays the application: it gets the message as untyped data, notes its error id and writes the
// answer into the same object, from which Show returns it.
class MessageRecorder {
 public:
  std::vector<unsigned> ids;
  void OnMessage(void*, unsigned, long, void* data) {
    auto* msg = static_cast<ZRKorvelException*>(data);
    ids.push_back(msg->GetErrorId());
    msg->SetUserAnswer(6);
  }
};

TEST(ModelMessageTest, FieldsAndTheAnswerOfTheApplication) {
  ZRKorvelException plain(3, 2, 19707, 1);
  EXPECT_EQ(plain.GetModuleNumber(), 42);
  // Without a second id of its own, a message answers its error id here; the question below is
  // given 200 beside its error id 100.
  EXPECT_EQ(plain.GetSecondId(), 19707u);
  EXPECT_EQ(plain.GetUserAnswer(), 1);
  plain.GetParameterArr().Add("A");
  ZRKorvelException copy(plain);
  EXPECT_EQ(copy.GetParameterArr().GetSize(), 1);
  ZRSColl<ZRString> inserts;
  inserts.Add("x");
  ZRKorvelException question(3, 2, 100, 7, inserts, 4, 200);
  EXPECT_EQ(question.GetSecondId(), 200u);
  EXPECT_EQ(question.GetStyle(), 4u);
  EXPECT_EQ(question.GetParameterArr()[0], "x");

  MessageRecorder recorder;
  int source = 0;
  theActionPool.AddAction(new ZRAction<MessageRecorder>(&recorder, &MessageRecorder::OnMessage), &source,
                          ACTION_SHOW_MODEL_MESSAGE);
  EXPECT_EQ(question.Show(&source), 6);
  EXPECT_EQ(recorder.ids, std::vector<unsigned>{100});
  // The pool outlives this test, so it would otherwise keep a pointer to the destroyed recorder.
  theActionPool.RemoveAllActionsOf(&recorder);
}

}  // namespace

}  // namespace items_item_seams_test
