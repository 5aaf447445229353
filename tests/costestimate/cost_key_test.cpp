// Cost-type keys: interned currency texts, the order of keys and the keys of
// cost-estimate lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRAssoc.h"

namespace costestimate_cost_key_test {

namespace {

// The tables are process-wide: this executable is the only one that interns
// here, and the first test runs first.
TEST(CostKey, InterningGivesIndexesByFirstUseAndOrderByText) {
  const ZRLVKostenartKey eur(nullptr, nullptr, "EUR");
  const ZRLVKostenartKey chf(nullptr, nullptr, "CHF");
  const ZRLVKostenartKey none(nullptr, nullptr, "");
  EXPECT_EQ(eur.GetCurrencyIndex(), 0);
  EXPECT_EQ(chf.GetCurrencyIndex(), 1);
  EXPECT_EQ(none.GetCurrencyIndex(), 2);
  EXPECT_EQ(ZRLVKostenartKey::OrderOfIndex(0), 2);
  EXPECT_EQ(ZRLVKostenartKey::OrderOfIndex(1), 1);
  EXPECT_EQ(ZRLVKostenartKey::OrderOfIndex(2), 0);
  EXPECT_TRUE(none < chf && chf < eur);
  // A lower-case code sorts after the same code in upper case.
  EXPECT_TRUE(ZRLVKostenartKey(nullptr, nullptr, "EUR") < ZRLVKostenartKey(nullptr, nullptr, "eur"));
  EXPECT_EQ(ZRLVKostenartKey(nullptr, nullptr, "CHF").GetCurrencyIndex(), 1);  // found, not interned again
  EXPECT_EQ(ZRLVKostenartKey::GetNumCurrencies(), 4);
  const ZRString report = ZRLVKostenartKey::GetStringToHashTraceInfo();
  EXPECT_NE(report.find("(4), Index->TRW-Elemente: (4)"), ZRString::npos);
  EXPECT_NE(report.find("ist ok."), ZRString::npos);
  EXPECT_NE(report.find("{[CHF],(1)}->(1)"), ZRString::npos);
}

TEST(CostKey, OrderByParentThenCostTypeThenCurrency) {
  ZRKostenart k[2];
  ZRKostenart* lo = &k[0] < &k[1] ? &k[0] : &k[1];
  ZRKostenart* hi = lo == &k[0] ? &k[1] : &k[0];
  const ZRLVKostenartKey def1, def2;
  EXPECT_TRUE(def1 == def2);
  EXPECT_TRUE(def1 < ZRLVKostenartKey(lo, nullptr, ""));
  const std::vector<ZRLVKostenartKey> sorted = {
      {lo, nullptr, ""}, {lo, nullptr, "CHF"}, {lo, hi, ""}, {hi, nullptr, "EUR"}, {hi, lo, ""}};
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(sorted[i] < sorted[i + 1]);
    EXPECT_TRUE(sorted[i + 1] > sorted[i]);
    EXPECT_TRUE(sorted[i] <= sorted[i + 1] && !(sorted[i] >= sorted[i + 1]));
    EXPECT_FALSE(sorted[i] == sorted[i + 1]);
  }
  ZRLVKostenartKey bad;
  bad.SetCurrencyStr("CHF");
  EXPECT_EQ(bad.GetCurrencyStr(), "CHF");
  // An index no text was interned for.
  struct Raw {
    void* a;
    void* b;
    int index;
  } raw{nullptr, nullptr, 999};
  ZRLVKostenartKey outOfRange;
  static_assert(sizeof(Raw) == sizeof(ZRLVKostenartKey));
  std::memcpy(static_cast<void*>(&outOfRange), &raw, sizeof raw);
  EXPECT_EQ(outOfRange.GetCurrencyStr(), "???");
}

TEST(CostKey, KeysOfMainAndSubLinesAndItemKeys) {
  ZRKostenart main, sub;
  auto* root = new ZRLVKostenAnsatzRoot;
  auto* mainLine = new ZRLVKostenAnsatzItem;
  mainLine->SetKostenArt(&main, 0);
  auto* subLine = new ZRLVKostenAnsatzItem;
  subLine->SetKostenArt(&sub, 0);
  root->AddChild(mainLine);
  mainLine->AddChild(subLine);
  const ZRLVKostenartKey km(mainLine, "EUR"), ks(subLine, "EUR");
  EXPECT_EQ(km.GetParent(), &main);
  EXPECT_EQ(km.GetKostenart(), nullptr);
  EXPECT_EQ(ks.GetParent(), &main);
  EXPECT_EQ(ks.GetKostenart(), &sub);
  delete root;

  ZRLVPosition a, b;
  ZRLVPosition* first = &a < &b ? &a : &b;
  ZRLVPosition* second = first == &a ? &b : &a;
  const ZRLVKostenartKey key(&main, nullptr, "");
  EXPECT_TRUE(ZRLVKostenartLeistungsItemKey(key, first) < ZRLVKostenartLeistungsItemKey(key, second));
  EXPECT_TRUE(ZRLVKostenartLeistungsItemKey(ZRLVKostenartKey(), second) < ZRLVKostenartLeistungsItemKey(key, first));
  main.SetKey("LOHN");
  first->SetOrdnungsZahl("01.10");
  EXPECT_EQ(ZRLVKostenartLeistungsItemKey(key, first).GetString(), "\r\nPAR-KAS: LOHN KAS: <NULL> Item-OZ: 01.10 ");
}

TEST(CostKey, KeysMadeFromAnIndexEqualKeysMadeFromTheText) {
  ZRKostenart k;
  const int usd = ZRLVKostenartKey::InternCurrency("USD");
  EXPECT_TRUE(ZRLVKostenartKey::WithCurrencyIndex(&k, nullptr, usd) == ZRLVKostenartKey(&k, nullptr, "USD"));
  EXPECT_EQ(ZRLVKostenartKey::WithCurrencyIndex(nullptr, &k, usd).GetCurrencyStr(), "USD");
  // The empty text keeps one index, however the key is made.
  const int none = ZRLVKostenartKey::EmptyCurrencyIndex();
  EXPECT_EQ(ZRLVKostenartKey(nullptr, nullptr, "").GetCurrencyIndex(), none);
  EXPECT_EQ(ZRLVKostenartKey().GetCurrencyIndex(), none);
  EXPECT_EQ(ZRLVKostenartKey::InternCurrency(ZRString()), none);
}

// The sorted tables bisect with the three-way comparison: its sign is the
// order of < and == for every pair of keys, currencies interned out of their
// text order ("AAA" after "EUR") included.
TEST(CostKey, ThreeWayComparisonFollowsTheOrder) {
  ZRKostenart k[2];
  ZRKostenart* lo = &k[0] < &k[1] ? &k[0] : &k[1];
  ZRKostenart* hi = lo == &k[0] ? &k[1] : &k[0];
  std::vector<ZRLVKostenartKey> keys;
  for (ZRKostenart* parent : {static_cast<ZRKostenart*>(nullptr), lo, hi})
    for (ZRKostenart* type : {static_cast<ZRKostenart*>(nullptr), lo, hi})
      for (const char* currency : {"", "EUR", "CHF", "AAA", "eur"}) keys.emplace_back(parent, type, currency);
  for (const ZRLVKostenartKey& a : keys)
    for (const ZRLVKostenartKey& b : keys) {
      const int want = a < b ? -1 : (a == b ? 0 : 1);
      const int got = a.compare(b);
      EXPECT_EQ((got > 0) - (got < 0), want) << a.GetCurrencyStr() << " / " << b.GetCurrencyStr();
      EXPECT_EQ(ZRKeyCompare(a, b), got);
    }
}

// Interns the texts in order, twice over: each answer names its own text,
// and two answers are the same index exactly when their texts are equal.
void ExpectEachTextItsOwnIndex(std::initializer_list<const char*> texts) {
  std::vector<std::pair<std::string, int>> seen;
  for (int round = 0; round < 2; ++round)
    for (const char* text : texts) {
      const int index = ZRLVKostenartKey::InternCurrency(text);
      EXPECT_EQ(ZRLVKostenartKey::WithCurrencyIndex(nullptr, nullptr, index).GetCurrencyStr(), ZRString(text));
      for (const auto& [other, otherIndex] : seen) EXPECT_EQ(other == text, otherIndex == index) << other << " / " << text;
      seen.emplace_back(text, index);
    }
}

// Interning remembers its last answer: a text asked right after another one
// (same length, same first character, a prefix, the empty text, one not seen
// before) still gets its own index, the same every time it is asked.
TEST(CostKey, InterningAnswersEachTextItsOwnIndexInAnyOrder) {
  ExpectEachTextItsOwnIndex({"EUR", "EUX", "EU", "EURO", "", "\xFF" "EUR", "XEU", "EUR", "", "CHF", "EUX", "JPY", "JPY"});
}

// Two currencies asked in turn, a third between them, texts one character
// apart and the empty text: each answer is the index of its own text.
TEST(CostKey, InterningAnswersTextsAskedInTurn) {
  ExpectEachTextItsOwnIndex({"EUR", "CHF", "EUR", "CHF", "CHF", "EUR", "USD", "EUR", "CHF", "CHG",
                             "CHF", "EUR", "",    "EUR", "",    "CH",  "CHF", "CH",  "\xFF" "CHF", "CHF"});
}

}  // namespace

}  // namespace costestimate_cost_key_test
