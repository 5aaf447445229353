#pragma once
// The persistent associations of an LV (its aggregates, the source-LV
// reference) and the state that goes with them. Kept out of lv/ZRLV.h so that
// the LV's header needs no item class; included by the LV's sources and by
// whoever walks the aggregates.

#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggrElements.h"
#include "platform/ZRDbAssoc.h"
#include "support/ZRPointerSet.h"

struct ZRLVAggregates {
  explicit ZRLVAggregates(ZRLV* owner)
      : m_lvLeistItemAggr(owner),
        m_lvKostItemAggr(owner),
        m_KSIVVergabeFaktorenAggr(owner),
        m_enblattUmlageAggr(owner),
        m_formelParameterdAggr(owner),
        m_GLDAggr(owner),
        m_sourceLVPtr(owner) {}

  // All items of the tree (foreign key m_foreignKey).
  ZRDbAggrSet<ZRLVLeistungsItem> m_lvLeistItemAggr;
  // Cost-estimate lines of all positions (foreign key m_foreignKey). Declared
  // after the items so that it lets go of its lines first: a position deletes
  // its estimate tree outright when it goes, so the lines must not be
  // released after their positions. Lines standing in an estimate tree carry
  // the tree's hold (m_treeHeld), which keeps them alive for their position.
  ZRDbAggrSet<ZRLVKostenAnsatzItem> m_lvKostItemAggr;
  ZRDbAggrSet<ZRLVKSIVVergabeBerechnungsFaktor> m_KSIVVergabeFaktorenAggr;
  // The final-sheet surcharge rows of an offer LV (foreign key m_foreignKey).
  ZRDbAggrSet<ZRLVUmlagePersistent> m_enblattUmlageAggr;
  // Caches over the two sets: the final-sheet rows by key and the award
  // factors by cost type, made on first demand (rows held by the set).
  std::unique_ptr<ZRLVEndblattUmlageDict> m_endblattUmlageDict;
  std::unique_ptr<ZRLVKSIVDict> m_ksivDict;
  ZRDbAggrSet<ZRLVParameter> m_formelParameterdAggr;
  // The LV's GLD systems (foreign key m_lvPtr).
  ZRDbAggrSet<ZRGLD> m_GLDAggr;
  // The LV this one was made from. No hold: LVs are kept by their project.
  ZRDbAssoc<ZRLV, 1> m_sourceLVPtr;
  // Items standing in the tree carry one hold of the tree besides the
  // aggregate's: the tree lets go of it when it deletes an item, the LV when
  // it drops the tree. These are the items that got it (pointers compared,
  // never followed); renewed at every save preparation.
  ZRPointerSet<const ZRLVItem*> m_treeHeld;
  // The same for the lines of the estimate trees; a root line keeps its hold
  // while its position carries it, since the position deletes it outright.
  ZRPointerSet<ZRLVItem*> m_lineHeld;
  // Stored items and lines that the last tree build could not place (their
  // parent or position row is missing, a loop of parents, a level the tree
  // does not allow). They stay members as they were read: a save neither
  // rewrites nor deletes them.
  std::vector<ZRLVLeistungsItem*> m_unplacedItems;
  std::vector<ZRLVKostenAnsatzItem*> m_unplacedLines;
  // Lines the build moved from a second estimate root of a position into the
  // estimate it carries (a damaged position reference). Until they are
  // changed, a save leaves their rows as they were read.
  ZRPointerSet<const ZRLVItem*> m_mergeMoved;
};
