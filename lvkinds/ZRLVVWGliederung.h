#pragma once
// ZRLVVWGliederung: the previous-value breakdown. It copies the item tree of
// one previous-value LV into a private evaluation tree, walks the positions
// of a referencing LV (or of several), follows each position's previous-value
// reference (with its factor, through chains of previous values and internal
// positions) and adds the referencing quantities, prices, costs, cost-estimate
// quantities, hours, costs per currency and the values per evaluation
// interval onto the copies of the referenced positions. What received
// nothing is pruned, so the tree shows exactly the used part.
//
// Ownership: the breakdown owns its evaluation tree, the item map and every
// hash it makes. The inner hashes of the four per-item dictionaries stay the
// breakdown's until a user takes one over (TakeKosten and its siblings,
// which remove the entry); whatever no one took is released with the
// breakdown. A breakdown is never copied.

#include <memory>
#include <vector>

#include "items/ZRLVItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "lv/ZRLV.h"
#include "support/ZRPtrArray.h"
#include "support/ZRSmallHash.h"

class ZRLVCopyParam;
class ZRLVItemTree;
class ZRLVLeistungsItem;
class ZRLVPosition;

class ZRLVVWGliederung {
 public:
  using ItemMap = ZRSmallHash<ZRLVItem*, ZRLVItem*>;
  using PerItem = ZRSmallHash<ZRLVLeistungsItem*, ZRLVKostenTable*>;
  using IntervalPerItem = ZRSmallHash<ZRLVLeistungsItem*, ZRLVIntervalTable*>;
  using KeyIntervalPerItem = ZRSmallHash<ZRLVLeistungsItem*, ZRLVKostenIntervalTable*>;

  explicit ZRLVVWGliederung(ZRLV* lv);
  // The LVs whose positions are walked; the first is the breakdown's LV. An
  // empty array raises the container's range error.
  explicit ZRLVVWGliederung(const ZRPtrArray<ZRLV*>& lvs);
  ~ZRLVVWGliederung();
  ZRLVVWGliederung(const ZRLVVWGliederung&) = delete;
  ZRLVVWGliederung& operator=(const ZRLVVWGliederung&) = delete;

  // Copies the tree of the previous-value LV under a fresh root, gathers the
  // referencing values onto it and prunes what stayed unused. A second call
  // replaces the tree and the item map and keeps the gathered dictionaries.
  void CreateAuswertungsTree(ZRLV* vorwertLv, ZRLVCopyParam* param);
  // (Re)computes quantities, prices and costs of the evaluation tree from
  // the LV list; the LV's modified mark and SIV state are as before.
  void AktualizeMengen();
  // Removes position items without LV quantity and groups left empty below `item`.
  void DeleteZeros(ZRLVItem* item);

  // The accumulating walks (see the class comment): `flag` 0 while walking
  // the referencing LV, 1 after following a previous-value reference.
  void SetMengen(ZRLVItem* item, int flag, ZRLVItem* referencingItem, ZRLV* lv, ZRLVItem* topItem, ZRNumber lvMenge,
                 ZRNumber vaMenge, ZRLVPosition* referencingPosition, int sfFlag);
  void SetKosten(ZRLVItem* item, int flag, ZRLVItem* referencingItem, ZRLV* lv, ZRLVItem* topItem, ZRNumber menge,
                 ZRNumber second);
  // The EKT sum of the position under its own and its ancestors' factors, as
  // the breakdown LV's strategy computes it; empty without position or when
  // the position has a fixed unit price.
  ZRNumber GetEinheitsPreisInclusiveAAF(ZRLVLeistungsItem* position, ZRLVLeistungsItem* target);

  ZRLVItem* GetRoot() const;
  // Makes the item the evaluation tree's root (null: none); the former root
  // stays with the caller.
  void SetRoot(ZRLVItem* item);
  ZRLV* GetAktVWLV() const;
  ZRLV* GetLv() const { return m_lv; }

  // Item of the previous-value LV -> its copy in the evaluation tree; null
  // before the tree is built.
  ItemMap* GetItemDictPtr() const { return m_itemMap.get(); }
  // Copy position -> costs per cost-type key (times the referencing quantity).
  PerItem* GetKostenDictPtr() { return &m_kosten; }
  PerItem* GetStundenDictPtr() { return &m_stunden; }
  PerItem* GetKASMengenDictPtr() { return &m_kasMengen; }
  PerItem* GetCurrencyDictPtr() { return &m_currency; }
  // The values per evaluation interval (null while nothing was distributed).
  IntervalPerItem* GetDistributedQuantities() const { return m_distQuantities.get(); }
  KeyIntervalPerItem* GetDistributedTotalCostsPerCTK() const { return m_distCostsPerKey.get(); }
  IntervalPerItem* GetDistributedTotalCosts() const { return m_distTotalCosts.get(); }
  KeyIntervalPerItem* GetDistributedTotalCostsPerCurrency() const { return m_distCostsPerCurrency.get(); }

  // Hands the inner hash of an item over to the caller (who then owns it);
  // null when the item has none.
  std::unique_ptr<ZRLVKostenTable> TakeKosten(ZRLVLeistungsItem* item) { return Take(m_kosten, item); }
  std::unique_ptr<ZRLVKostenTable> TakeStunden(ZRLVLeistungsItem* item) { return Take(m_stunden, item); }
  std::unique_ptr<ZRLVKostenTable> TakeKASMengen(ZRLVLeistungsItem* item) { return Take(m_kasMengen, item); }
  std::unique_ptr<ZRLVKostenTable> TakeCurrency(ZRLVLeistungsItem* item) { return Take(m_currency, item); }

 private:
  static std::unique_ptr<ZRLVKostenTable> Take(PerItem& dict, ZRLVLeistungsItem* item);
  static void FreePerItem(PerItem& dict);
  static void FreeKeyIntervals(KeyIntervalPerItem* dict);
  static void FreeIntervals(IntervalPerItem* dict);
  // Forgets every entry of the items of a subtree that leaves the tree.
  void ForgetSubtree(ZRLVItem* item);
  void ReleaseTree();
  ZRLVLeistungsItem* TargetFor(ZRLVLeistungsItem* vorwert);
  ZRLVLeistungsItem* MappedVorwert(ZRLVLeistungsItem* vorwert);

  ZRLV* m_lv = nullptr;
  std::unique_ptr<ZRLVItemTree> m_tree;
  std::unique_ptr<ItemMap> m_itemMap;
  ZRPtrArray<ZRLV*> m_lvList;
  ZRLVCopyParam* m_param = nullptr;
  PerItem m_kosten{8};
  PerItem m_stunden{8};
  PerItem m_kasMengen{8};
  PerItem m_currency{8};
  std::unique_ptr<IntervalPerItem> m_distQuantities;
  std::unique_ptr<KeyIntervalPerItem> m_distCostsPerKey;
  std::unique_ptr<IntervalPerItem> m_distTotalCosts;
  std::unique_ptr<KeyIntervalPerItem> m_distCostsPerCurrency;
  // The previous values on the reference chain being followed: a stored
  // loop of references ends at the first item met twice.
  std::vector<ZRLVItem*> m_chain;
};
