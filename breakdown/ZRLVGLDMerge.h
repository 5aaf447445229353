#pragma once
// ZRLVGLDMerge: the positions of several LVs under one breakdown structure.
// Every LV holds its own copy of a common GLD; the merge moves the position
// leaves of all those copies under the groups of the same keys in the GLD
// copy of a temporary LV (a new object of the layout LV's class), and the
// moves are undone when the merge goes.
//
// A moved leaf leaves its own tree while the merge lasts and is put back at
// its former place among its former siblings, so the other LVs' GLD copies
// are exactly as before afterwards. The merge owns its temporary LV: it can
// be moved, not copied, so only one merge ever undoes the moves and deletes
// the LV.

#include <string>
#include <unordered_map>
#include <vector>

#include "support/ZRPtrArray.h"

class ZRGLD;
class ZRGLDGroupItem;
class ZRGLDItem;
class ZRGLDTree;
class ZRHierBOItem;
class ZRLV;

class ZRLVGLDMerge {
 public:
  // The common GLD, the LV whose GLD copy gives the layout, the further LVs
  // (the list is copied; the LVs are not owned).
  ZRLVGLDMerge(ZRGLD* gld, ZRLV* lv, const ZRPtrArray<ZRLV*>& lvs);
  ZRLVGLDMerge(const ZRLVGLDMerge&) = delete;
  ZRLVGLDMerge& operator=(const ZRLVGLDMerge&) = delete;
  // The moved-from merge keeps no LV copy and undoes nothing.
  ZRLVGLDMerge(ZRLVGLDMerge&& other) noexcept;
  ZRLVGLDMerge& operator=(ZRLVGLDMerge&&) = delete;
  // Gives every moved leaf its former place back, then deletes the LV copy.
  ~ZRLVGLDMerge();

  // Builds the LV copy and moves the further LVs' leaves into its GLD copy.
  // 1 when the LV copy got a GLD copy of the common GLD, else 0. A merge is
  // built once: a second call answers what the first one built.
  int Merge();
  // Merge, then the LV copy's tree follows its GLD copy.
  int MergeLVs();
  // The root and the tree of the LV copy's GLD copy, null when there is none.
  ZRGLDItem* GetRoot();
  ZRGLDTree* GetTree();
  // The LV copy's tree follows its GLD copy (the argument is not used).
  void SetAktiveGLD(ZRGLD* gld);

  ZRLV* GetLV() const { return m_lv; }
  ZRLV* GetLVCopy() const { return m_lvCopy; }
  const ZRPtrArray<ZRLV*>& GetLVs() const { return m_lvs; }
  ZRGLD* GetGLD() const { return m_gld; }

  // The first GLD of the LV (in its stable order) whose source is the given
  // GLD; without one the given GLD itself when the LV holds it; else null.
  static ZRGLD* GetGldCopy(ZRLV* lv, ZRGLD* gld);

 protected:
  void SetActiveGLDSys();
  void GenerateLVCopy();
  // Enters every group below the node under its key (groups only; the first
  // group of a key wins).
  void GenerateGldDict(ZRHierBOItem* item);
  // Moves the leaves of a further LV's GLD copy below the node under the
  // target groups of their parents' keys.
  void MergeTree(ZRGLDItem* item);
  // Takes the position leaves out of the target tree below the node: moved
  // ones go back to their places. 1 for a position leaf, else 0.
  int Restore(ZRGLDItem* item);

 private:
  // Where a moved leaf stood.
  struct FormerPlace {
    ZRGLDItem* parent = nullptr;
    int index = 0;
  };
  void Activate(int noRefresh);

  ZRLV* m_lv = nullptr;
  ZRLV* m_lvCopy = nullptr;
  ZRPtrArray<ZRLV*> m_lvs;
  // Every moved leaf with its former parent and place (a leaf moves once).
  std::unordered_map<ZRGLDItem*, FormerPlace> m_formerParents;
  std::unordered_map<std::string, ZRGLDGroupItem*> m_groupDict;
  ZRGLD* m_gld = nullptr;
  // The target tree was activated: its leaves were paired with LV items.
  bool m_activated = false;
  bool m_merged = false;
  int m_mergeResult = 0;
};
