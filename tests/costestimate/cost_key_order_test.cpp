// The order of cost-type keys follows the creation numbers of the cost types,
// not where they live: the same LV built with its cost types at other
// addresses gives the same tables in the same order and the same bits.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "common/ScratchDir.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRSmallHash.h"

namespace costestimate_cost_key_order_test {

namespace {

// Cost types made one by one in a block of slots, slot `at[i]` for the i-th:
// their creation order and their address order are set apart. Destroyed in
// the opposite order of creation (sub types before their main types).
class CostTypeSlots {
 public:
  explicit CostTypeSlots(const std::vector<int>& at) : m_slots(m_alloc.allocate(at.size())), m_count(at.size()) {
    // Leftover bytes in the slots: nothing may read them as a value.
    std::memset(static_cast<void*>(m_slots), 0xA5, sizeof(ZRKostenart) * m_count);
    for (int slot : at) {
      m_made.push_back(new (m_slots + slot) ZRKostenart);
      m_made.back()->IncrRefCounter();  // held here: a sub type's link lets go of its main type, never deletes it
    }
  }
  ~CostTypeSlots() {
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) (*it)->~ZRKostenart();
    m_alloc.deallocate(m_slots, m_count);
  }
  CostTypeSlots(const CostTypeSlots&) = delete;
  CostTypeSlots& operator=(const CostTypeSlots&) = delete;
  // The i-th made.
  ZRKostenart* operator[](std::size_t i) const { return m_made[i]; }

 private:
  std::allocator<ZRKostenart> m_alloc;
  ZRKostenart* m_slots;
  std::size_t m_count;
  std::vector<ZRKostenart*> m_made;
};

int Sign(int v) { return (v > 0) - (v < 0); }

// A key whose cost types carry numbers past the limit: every cost type made
// after the limit shares the last number. Written over a key made as usual.
ZRLVKostenartKey PastTheLimit(ZRKostenart* parent, ZRKostenart* type, const char* currency) {
  ZRLVKostenartKey key(parent, type, currency);
  const std::uint64_t n = ZRKostenart::kMaxCreationNumber;
  const std::uint64_t word = (n << 40) | (n << 16) | static_cast<std::uint64_t>(key.GetCurrencyIndex());
  static_assert(sizeof(ZRLVKostenartKey) == 3 * sizeof(std::uint64_t));
  std::memcpy(reinterpret_cast<unsigned char*>(&key) + 2 * sizeof(std::uint64_t), &word, sizeof word);
  return key;
}

TEST(CostKeyOrder, KeysOrderByCreationNumbersNotByAddress) {
  // a is made first in the higher slot, b second in the lower one.
  CostTypeSlots k({1, 0});
  ZRKostenart* a = k[0];
  ZRKostenart* b = k[1];
  ASSERT_LT(a->GetCreationNumber(), b->GetCreationNumber());
  ASSERT_GT(a, b);
  using Key = ZRLVKostenartKey;
  struct Case {
    Key lo, hi;
  };
  const Case cases[] = {
      {Key(), Key(a, nullptr, "")},                         // none first
      {Key(nullptr, b, ""), Key(a, nullptr, "")},           // parent before cost type
      {Key(a, nullptr, "EUR"), Key(a, b, "")},              // cost type before currency
      {Key(a, nullptr, ""), Key(a, nullptr, "CHF")},        // currency by text
      {Key(a, nullptr, "CHF"), Key(a, nullptr, "EUR")},
      {Key(a, a, ""), Key(a, b, "")},                       // by number, b lives lower
      {Key(a, b, "EUR"), Key(b, nullptr, "")},
      // Equal numbers: by currency, then by address.
      {PastTheLimit(a, a, ""), PastTheLimit(a, a, "CHF")},
      {PastTheLimit(b, nullptr, ""), PastTheLimit(a, nullptr, "")},
      {PastTheLimit(a, b, "EUR"), PastTheLimit(a, a, "EUR")},
      {PastTheLimit(a, a, "CHF"), PastTheLimit(b, b, "EUR")},
      {Key(b, b, ""), PastTheLimit(a, nullptr, "")},  // a number below the limit first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << &c - cases);
    EXPECT_TRUE(c.lo < c.hi && c.hi > c.lo && c.lo <= c.hi && !(c.lo >= c.hi));
    EXPECT_FALSE(c.lo == c.hi);
    EXPECT_EQ(Sign(c.lo.compare(c.hi)), -1);
    EXPECT_EQ(Sign(c.hi.compare(c.lo)), 1);
    for (const Key& x : {c.lo, c.hi}) {
      EXPECT_TRUE(x == Key(x) && x.compare(x) == 0 && !(x < x));
    }
  }
}

// Keys made in every way, over leftover bytes, hold the same bytes when they
// name the same cost types and currency: the kept cost maps compare keys byte
// for byte.
TEST(CostKeyOrder, EveryWayOfMakingAKeySetsEveryByte) {
  CostTypeSlots k({0, 1});
  ZRKostenart* main = k[0];
  ZRKostenart* sub = k[1];
  sub->SetParentKostenart(main);
  const int eur = ZRLVKostenartKey::InternCurrency("EUR");
  alignas(ZRLVKostenartKey) unsigned char raw[6][sizeof(ZRLVKostenartKey)];
  std::memset(raw, 0x5A, sizeof raw);
  auto* byText = new (raw[0]) ZRLVKostenartKey(main, sub, "EUR");
  auto* byIndex = new (raw[1]) ZRLVKostenartKey(ZRLVKostenartKey::WithCurrencyIndex(main, sub, eur));
  auto* bySetters = new (raw[2]) ZRLVKostenartKey();
  bySetters->SetParent(sub);  // replaced below
  bySetters->SetKostenart(main);
  bySetters->SetParent(main);
  bySetters->SetKostenart(sub);
  bySetters->SetCurrencyStr("EUR");
  auto* copied = new (raw[3]) ZRLVKostenartKey(*byText);
  EXPECT_EQ(std::memcmp(byText, byIndex, sizeof *byText), 0);
  EXPECT_EQ(std::memcmp(byText, bySetters, sizeof *byText), 0);
  EXPECT_EQ(std::memcmp(byText, copied, sizeof *byText), 0);
  auto* none = new (raw[4]) ZRLVKostenartKey();
  auto* noneByText = new (raw[5]) ZRLVKostenartKey(nullptr, nullptr, "");
  EXPECT_EQ(std::memcmp(none, noneByText, sizeof *none), 0);

  // The key of a sub line: the main type as parent, the sub type as cost type.
  auto* root = new ZRLVKostenAnsatzRoot;
  auto* mainLine = new ZRLVKostenAnsatzItem;
  mainLine->SetKostenArt(main, 0);
  auto* subLine = new ZRLVKostenAnsatzItem;
  subLine->SetKostenArt(sub, 0);
  root->AddChild(mainLine);
  mainLine->AddChild(subLine);
  std::memset(raw[0], 0x5A, sizeof raw[0]);
  auto* ofLine = new (raw[0]) ZRLVKostenartKey(subLine, "EUR");
  EXPECT_EQ(std::memcmp(ofLine, byIndex, sizeof *ofLine), 0);
  delete root;
}

TEST(CostKeyOrder, ACopyIsANewCostTypeAndAssignmentKeepsTheNumber) {
  ZRKostenart a;
  ZRKostenart b(a);
  EXPECT_GT(b.GetCreationNumber(), a.GetCreationNumber());
  ZRKostenart c;
  const std::uint32_t number = c.GetCreationNumber();
  c = a;
  EXPECT_EQ(c.GetCreationNumber(), number);
  EXPECT_TRUE(ZRLVKostenartKey(&a, nullptr, "") < ZRLVKostenartKey(&b, nullptr, ""));
}

// Cost tables summed into each other (the sums of a group over its children)
// compare the keys of a run by their order words: with equal, missing and
// interleaved keys the sums and the key order are those of a key-by-key sum,
// and the last key merged is the last hit.
TEST(CostKeyOrder, CostTablesMergeAsKeyByKeySums) {
  CostTypeSlots k({1, 0});
  ZRKostenart* a = k[0];
  ZRKostenart* b = k[1];
  using Key = ZRLVKostenartKey;
  const Key keys[] = {Key(nullptr, a, ""), Key(nullptr, a, "EUR"), Key(nullptr, b, ""),
                      Key(a, nullptr, ""), Key(a, b, ""),          Key(a, b, "EUR")};
  for (std::size_t i = 1; i < std::size(keys); ++i) ASSERT_TRUE(keys[i - 1] < keys[i]);
  ASSERT_TRUE(Key::OrderWordsDistinguish());
  using Table = ZRSmallHash<Key, ZRExtendedNumber>;
  struct Case {
    std::vector<int> mine, theirs;  // indexes into keys
  };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 1, 2, 3}},  // the same keys: one run
      {{0, 1}, {0, 1, 2, 3}},        // more behind
      {{0, 2, 5}, {0, 1, 2, 3, 5}},  // more in between
      {{1, 2, 3}, {0, 1, 3}},        // one in front, one missing
      {{0, 1, 2, 3, 4, 5}, {1, 4}},
      {{0, 2, 4}, {1, 3, 5}},
      {{3}, {}},
      {{}, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << &c - cases);
    Table mine(0), theirs(0);
    std::vector<double> sums(std::size(keys), 0), scaled(std::size(keys), 0);
    std::vector<bool> held(std::size(keys), false);
    for (int i : c.mine) {
      mine.SetAt(keys[i], ZRExtendedNumber(ZRNumber(1 + i)));
      sums[i] = scaled[i] = 1 + i;
      held[i] = true;
    }
    for (int i : c.theirs) {
      theirs.SetAt(keys[i], ZRExtendedNumber(ZRNumber(10.0 * (i + 1))));
      sums[i] += 10.0 * (i + 1);
      scaled[i] += 0.5 * 10.0 * (i + 1);
      held[i] = true;
    }
    Table scaledMine(mine);
    mine.AddAll(theirs);
    scaledMine.AddAllScaled(theirs, ZRExtendedNumber(ZRNumber(0.5)));
    for (const Table* t : {&mine, &scaledMine}) {
      const std::vector<double>& want = t == &mine ? sums : scaled;
      int at = 0;
      for (std::size_t i = 0; i < std::size(keys); ++i) {
        if (!held[i]) continue;
        ASSERT_LT(at, t->GetCount());
        EXPECT_TRUE(t->GetKeyAt(at) == keys[i]) << i;
        EXPECT_EQ(want[i], t->GetValueAt(at).GetRawValue()) << i;
        ++at;
      }
      EXPECT_EQ(at, t->GetCount());
      if (!c.mine.empty() && !c.theirs.empty()) {
        ASSERT_NE(t->GetLastHit(), nullptr);
        EXPECT_TRUE(t->GetLastHit()->key == keys[c.theirs.back()]);
      }
    }
  }
}

// ---- the same LV with its cost types at other addresses -----------------------------------

class OfferLv : public ZRLV {
 public:
  int IsAngebotLV() override { return 1; }
  void CreateLVCalculations() override { SetLVCalculations(&m_calc); }

 private:
  ZRAngebotLVCalculations m_calc;
};

constexpr int kCostTypes = 7;

std::string Hex(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(u));
  return text;
}

std::string Text(const ZRExtendedNumber& n) { return Hex(n.GetRawValue()) + "/" + std::to_string(n.GetRawStatus()); }

template <class T>
void AddTable(std::string& out, const char* what, T* table) {
  if (!table) return;
  out += std::string(" ") + what + "[" + std::to_string(table->GetCount()) + "]";
  for (const auto& e : table->GetPairs()) {
    const ZRLVKostenartKey& k = e.key;
    out += std::string(" (") + (k.GetParent() ? k.GetParent()->GetKey().c_str() : "-") + "/" +
           (k.GetKostenart() ? k.GetKostenart()->GetKey().c_str() : "-") + "/" + k.GetCurrencyStr().c_str() +
           ")=" + Text(e.value);
  }
}

// Builds an LV of groups and positions whose lines use cost types (two of
// them sub types) and currencies in turn, with cost types made in creation
// order into the slots given, runs it and answers every price and table of
// its items as text (values as raw bits, keys in table order).
std::string RunLv(const std::vector<int>& slots) {
  CostTypeSlots types(slots);
  for (int k = 0; k < kCostTypes; ++k) {
    types[k]->SetKey(ZRString("K") + ZRString(std::to_string(k)));
    types[k]->SetZuschlag(ZRFormulaNumber(ZRNumber(3.5 + 2.25 * k)));
    if (k >= 5) types[k]->SetParentKostenart(types[k - 5]);
  }
  std::string out;
  {
    auto lv = std::make_unique<OfferLv>();
    auto* tree = new ZRLVItemTree(lv.get());  // the LV's from here on
    auto root = std::make_unique<ZRLVRoot>();
    root->SetLv(lv.get());
    tree->SetRoot(root.get());
    lv->SetLVItemTree(tree);
    std::vector<ZRLVItem*> items{root.get()};
    const char* currencies[] = {"EUR", "CHF", "USD", "", "EUR"};
    for (int g = 0; g < 3; ++g) {
      auto* group = new ZRLVGroup;
      tree->AddChild(root.get(), group);
      items.push_back(group);
      for (int p = 0; p < 5; ++p) {
        auto* pos = new ZRLVPosition;
        tree->AddChild(group, pos);
        items.push_back(pos);
        pos->SetMenge(0, ZRNumber(1 + (p % 7) * 0.333 + 0.125 * (p % 3)), 0);
        auto* kas = new ZRLVKostenAnsatzRoot;
        pos->SetKostenAnsatzTree(kas);
        kas->SetPosition(pos);
        for (int l = 0; l < 6 + (p + g) % 5; ++l) {
          auto* line = new ZRLVKostenAnsatzItem;
          const int k = (l * 3 + p + g) % kCostTypes;
          line->SetKostenArt(types[k], 0);
          kas->AddChild(line);
          line->SetMenge(ZRNumber(1 + l * 0.7), 0);
          line->SetAnsatz(
              ZRCurrencyNumber(ZRNumber(10 + k + 0.37 * (p % 5) + 0.011 * l), currencies[(l + p + g) % 5]), 0);
          line->SetFaktorType((l + p) % 4 == 3 ? 'L' : 'F');
          line->SetFaktor(ZRFormulaNumber(ZRNumber(1 + 0.05 * (l % 3))));
        }
      }
    }
    lv->MustRecalc(lv.get(), 5129, nullptr);
    for (ZRLVItem* item : items) {
      ZRLVCalcItem* c = item->GetCalculation();
      if (!c) continue;
      for (int cat : {0, 1, 2, 4}) {
        out += "\ncat " + std::to_string(cat) + " ekt=" + Text(c->GetEKTSum(cat, 0)) +
               " ep=" + Text(c->GetEinheitsPreis(cat, 0)) + " gp=" + Text(c->GetGesamtPreis(cat, 0));
        AddTable(out, "K", c->GetKosten(cat, 0));
        AddTable(out, "KC", c->GetKostenProCurrency(cat, 0));
        AddTable(out, "KM", c->GetKASMengen(cat, 0));
        AddTable(out, "KS", c->GetKASStunden(cat, 0));
        AddTable(out, "EA", c->GetEinheitsPreisAnteil(cat, 0));
        AddTable(out, "GA", c->GetGesamtPreisAnteil(cat, 0));
      }
    }
    // The root owns its subtree; the LV its tree.
    tree->SetRoot(nullptr);
    root.reset();
  }
  return out;
}

TEST(CostKeyOrder, CostTypesAtOtherAddressesGiveTheSameTablesAndBits) {
  // The run's price check may write its report: into a directory of this test.
  const korvel::test::ScratchDir traces(true);
  korvel::test::SetCostResourceStrings();
  korvel::host::SetResourceString(18110, "Berechnung");
  theCurrencyConversionManager.SetCurrency("USD", ZRNumber(0.9137));
  std::vector<int> rising, falling, mixed;
  for (int k = 0; k < kCostTypes; ++k) {
    rising.push_back(k);
    falling.push_back(kCostTypes - 1 - k);
    mixed.push_back((k * 3) % kCostTypes);
  }
  const std::string want = RunLv(rising);
  ASSERT_NE(want.find("K[7]"), std::string::npos);  // the root's table holds every cost type
  EXPECT_EQ(RunLv(falling), want);
  EXPECT_EQ(RunLv(mixed), want);
  theCurrencyConversionManager.Reset();
}

}  // namespace

}  // namespace costestimate_cost_key_order_test
