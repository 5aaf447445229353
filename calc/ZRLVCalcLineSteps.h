#pragma once
// The base strategy's two steps of a cost-estimate line (ZRLVCalculations::
// CalcWert and CalcCost) as plain functions, for the estimate walk: a leaf
// line of a strategy that keeps both steps is valued and entered with its
// key made once and its children asked once, where the two virtual steps
// each make the key again.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"

class ZRKostenart;
class ZRLV;
class ZRLVKostenAnsatzItem;
class ZRLVLeistungsItem;
class ZRNode;

namespace korvel::calcline {

// The places at which the additions of one walk over an estimate found their
// keys in its cost maps, one per addition in the order of the walk (kNone
// where the place does not fit or nothing was found). A walk over the same
// lines adds to the same keys in the same order, and a run changes values,
// not keys: each addition looks at its place of the walk before first, and
// takes it only when the pair there holds its key, so a place that moved (a
// line added, removed or changed, a key inserted or dropped) costs only the
// search it saves otherwise. The walk writes the place it found back.
struct Places {
  static constexpr std::uint8_t kNone = 0xFF;
  // Additions beyond the places kept that one walk notes.
  static constexpr std::size_t kFresh = 256;
  // A block of places: their count (four bytes), then one byte per addition.
  static constexpr std::size_t kHeader = sizeof(std::uint32_t);
  std::uint8_t* kept = nullptr;  // the places of the walk before
  std::size_t keptCount = 0;
  std::size_t next = 0;  // the walk's next addition
  std::uint8_t fresh[kFresh];  // the places of additions from keptCount on
  // A run empties the values of the root's maps before its walk and drops
  // the pairs left empty after it. The leaf lines that add at their places
  // count the pairs whose value they found empty (each pair once: a finite
  // sum stays present) and their additions. When every addition of the walk
  // was such a one (none by another road, no sum that was not finite:
  // others), a count equal to a map's size means no pair is left empty.
  std::size_t filledPerCurrency = 0;
  std::size_t filledCosts = 0;
  std::size_t inPlace = 0;
  bool others = false;
  // Whether the pairs of the walk's maps are all present again, counted as above.
  bool AllFilled(std::size_t filled, int size) const {
    return !others && inPlace == next && filled == static_cast<std::size_t>(size);
  }

  // Takes the places of a block (null: none).
  void Keep(std::uint8_t* block) {
    if (!block) return;
    std::uint32_t count = 0;
    std::memcpy(&count, block, kHeader);
    kept = block + kHeader;
    keptCount = count;
  }
  // Notes the place of addition j.
  void Note(std::size_t j, std::uint8_t place) {
    if (j < keptCount) kept[j] = place;
    else if (j - keptCount < kFresh) fresh[j - keptCount] = place;
  }
  // The places to keep after a walk that went beyond those kept: those kept,
  // then the fresh ones noted, in a block of their size.
  std::unique_ptr<std::uint8_t[]> Grown() const {
    const std::size_t added = next - keptCount < kFresh ? next - keptCount : kFresh;
    const std::uint32_t count = static_cast<std::uint32_t>(keptCount + added);
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kHeader + count]);
    std::memcpy(block.get(), &count, kHeader);
    if (keptCount > 0) std::memcpy(block.get() + kHeader, kept, keptCount);
    std::memcpy(block.get() + kHeader + keptCount, fresh, added);
    return block;
  }
};

// A line's key as ZRLVKostenartKey(line, "") makes it, from what the walk
// knows of the line above it: parent and cost type, the empty currency.
struct KeyParts {
  ZRKostenart* parent = nullptr;
  ZRKostenart* kostenart = nullptr;
  ZRLVKostenartKey Key() const {
    return ZRLVKostenartKey::WithCurrencyIndex(parent, kostenart, ZRLVKostenartKey::EmptyCurrencyIndex());
  }
};

// What the lines of one walk ask alike, kept for the walk. A line without a
// position of its own and without a breakdown node answers the position
// its parent answers for its children (GetPosition walks up from the
// parent): asked once per node the lines hang in, with the LV of the
// position. A rate's currency text is interned for the life of the process,
// its rate into KAW holds while no currency changes, and an open run answers
// the currency-type text of a currency alike all along: each is kept per
// text (a position's lines mostly use one or two currencies).
struct LineLookups {
  // Takes the currency entries of the walks before in the run's pass open
  // now (see Currencies).
  LineLookups();
  LineLookups(const LineLookups&) = delete;
  LineLookups& operator=(const LineLookups&) = delete;

  // The position and LV of the lines whose parent is the node (null: none kept).
  const ZRNode* node = nullptr;
  ZRLVLeistungsItem* position = nullptr;
  ZRLV* lv = nullptr;

  // Every member is set when the entry is made (Find).
  struct Currency {
    std::size_t length;
    char text[8];
    // A text of three characters (a currency code) with its terminating
    // zero as one word, told apart in one step; kNoWord for other lengths.
    std::uint32_t word;
    int index;  // interned index, -1 while not asked
    // The index of its currency-type text as the run asked it (typeRun null: not asked).
    const void* typeRun;
    int typeIndex;
    bool rateKnown;
    unsigned long stamp;  // korvel::currency::ChangeStamp() of the rate
    double rate;
  };
  // No text of three characters has this word: its last byte is not zero.
  static constexpr std::uint32_t kNoWord = 0xFFFFFFFFu;
  static constexpr int kCurrencies = 4;
  // The entries of the texts met. Each answers only while what it was asked
  // under holds (the rate while the currencies' stamp is the same, the
  // currency-type index for its run, the interned index always), so the
  // walks of one pass of a run share them (per thread): the lines of every
  // position of an LV mostly use the same few currencies. Nothing is kept
  // beyond the pass; a walk outside a pass keeps its own.
  struct Currencies {
    Currency entries[kCurrencies];
    int count;  // set by the constructor of the lookups that own them
  };
  Currencies own;
  Currencies* currencies = &own;

  // The award factors of the service item the factors are of, per cost type
  // as its GetVergabeFaktorAngebot answered them (valuing lines changes
  // neither the item nor the factors of its LV), each in the entry its cost
  // type's creation number picks (null: none kept there). A plain position
  // answers its LV's factors: the walks of a pass share those per LV (see
  // EnterLeafNode); awards names the entries the walk looks in.
  struct Award {
    const ZRKostenart* kostenart = nullptr;
    ZRNumber factor;
  };
  static constexpr int kAwards = 8;
  const ZRLVLeistungsItem* awardItem = nullptr;  // null: none kept
  bool awardItemIsPosItem = false;
  Award ownAwards[kAwards];
  Award* awards = ownAwards;

  // What ValuePlainLeaf asks once per node its lines hang in (leafNode;
  // null: none asked): the open run its lines enter under (null: the node's
  // lines take the other road, for a position that is no priced item, an LV
  // that spreads values over intervals, diagnostics on or no run open) and
  // the currencies' change stamp. Nothing a walk does opens or closes a run,
  // changes a currency or turns diagnostics on.
  const ZRNode* leafNode = nullptr;
  void* leafRun = nullptr;
  unsigned long leafStamp = 0;

  // The entry of a text, made when new; null for a text too long to keep
  // or when every entry is taken.
  Currency* Find(const std::string& code) {
    Currency* const entries = currencies->entries;
    const int count = currencies->count;
    const std::size_t n = code.size();
    const char* t = code.data();
    std::uint32_t word = kNoWord;
    if (n == 3) {
      // The three characters and the terminating zero the text holds.
      std::memcpy(&word, t, sizeof word);
      for (int i = 0; i < count; ++i)
        if (entries[i].word == word) return &entries[i];
    } else {
      for (int i = 0; i < count; ++i) {
        Currency& c = entries[i];
        if (c.length != n) continue;
        std::size_t j = 0;
        while (j < n && c.text[j] == t[j]) ++j;
        if (j == n) return &c;
      }
    }
    if (n > sizeof(Currency::text) || count == kCurrencies) return nullptr;
    Currency& c = entries[currencies->count++];
    c.length = n;
    c.word = word;
    if (n > 0) std::memcpy(c.text, t, n);
    c.index = -1;
    c.typeRun = nullptr;
    c.typeIndex = -1;
    c.rateKnown = false;
    c.stamp = 0;
    c.rate = 0;
    return &c;
  }
};

// ZRLVCalculations::CalcWert. hasChilds is the line's HasChilds() when the
// caller knows it, else -1 (asked where needed). The line's key, where the
// value is entered per currency, is made into lineKey (made there alone, so
// the currency texts are interned in the same order as by the virtual step).
// With places, the additions into perCurrencyMap look at them first; with
// parts, the line's key is made from them (the line then hangs in its
// parent's node, without breakdown node). With lookups, what the lines of
// the walk ask alike is kept there.
ZRExtendedNumber ValueOf(ZRLVKostenAnsatzItem* line, ZRLVCostMap& perCurrencyMap, ZRLVDistributionMap* d,
                         int perCurrency, int hasChilds, std::optional<ZRLVKostenartKey>& lineKey,
                         Places* places = nullptr, const KeyParts* parts = nullptr, LineLookups* lookups = nullptr);

// ZRLVCalculations::CalcCost with the line's key made before and its
// HasChilds() (-1: asked where needed).
void EnterCost(ZRLVKostenAnsatzItem* line, const ZRLVKostenartKey& key, ZRLVCostMap& k, ZRLVDistributionMap* d1,
               ZRLV* lv, int selector, int hasChilds, Places* places = nullptr);

// A leaf line of a strategy that keeps the base's two steps, valued and
// entered as ValueOf, the walk's keeping of its value and EnterCost do it one
// after the other, in one step for the commonest line: the line is exactly a
// ZRLVKostenAnsatzItem without children and without breakdown node, hangs
// in its parent's node (parts are its key's), the walk is over a quantity
// type other than 9 and spreads nothing over intervals (d: the distributed
// per-currency map the walk hands on). Every other line, and every line that
// would leave the common road anywhere (own: its GetLeafValues, answered
// only for finite numbers; a zero performance factor, a run not open,
// diagnostics, a line without parent cost type or whose two currencies are
// one), is answered false with nothing changed but what lookups keeps: it
// takes ValueOf and EnterCost.
bool ValuePlainLeaf(ZRLVKostenAnsatzItem* line, const ZRLVKostenAnsatzItem::LeafValues& own, const ZRNode* parentNode,
                    const KeyParts& parts, ZRLVCostMap& perCurrencyMap, ZRLVDistributionMap* d, ZRLVCostMap& costs,
                    int selector, Places* places, LineLookups& lookups);

// What the plain leaf lines among a node's children share (see
// ValuePlainLeaves): the node, the tree's root line (never one of them),
// whether the node is a line of the tree (not its root) and then its cost
// type, and ValuePlainLeaf's maps, selector, places and lookups.
struct LeafNode {
  const ZRNode* node = nullptr;
  const ZRLVKostenAnsatzItem* root = nullptr;
  bool isLine = false;
  ZRKostenart* kostenart = nullptr;
  ZRLVCostMap* perCurrency = nullptr;
  ZRLVDistributionMap* d = nullptr;
  ZRLVCostMap* costs = nullptr;
  int selector = 0;
  Places* places = nullptr;
  LineLookups* lookups = nullptr;
};

// ValuePlainLeaf for the node's children from index `from` on, one after
// the other, while each is a plain leaf line (exactly a
// ZRLVKostenAnsatzItem that is not the root line, without children, whose
// GetLeafValues answers, hanging in the node, without breakdown item) that
// ValuePlainLeaf values: answers the index of the first child it leaves to
// the walk (count when none), changing nothing for it but what lookups
// keeps. For a walk whose every child line takes part.
int ValuePlainLeaves(ZRNode* const* children, int from, int count, const LeafNode& leaves);

// The strategy is of a kind known to keep the base's CalcWert and CalcCost
// (told by its type's address; any other kind takes the virtual steps).
bool KeepsBaseLineSteps(const ZRLVCalculations* calcs);

}  // namespace korvel::calcline
