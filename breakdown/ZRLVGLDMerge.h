#pragma once
// ZRLVGLDMerge: the positions of several LVs under one breakdown structure.
// Every LV holds its own copy of a common GLD; the merge moves the position
// leaves of all those copies under the groups of the same keys in the GLD
// copy of a temporary LV, and the moves are undone when the merge goes.
//
// Until the merge is built it builds nothing: Merge answers 0 and there is
// no merged tree, so callers keep the GLD copies as they are.

#include "support/ZRPtrArray.h"

class ZRGLD;
class ZRGLDItem;
class ZRGLDTree;
class ZRLV;

class ZRLVGLDMerge {
 public:
  // The common GLD, the LV whose GLD copy gives the layout, the further LVs
  // (the list is copied; the LVs are not owned).
  ZRLVGLDMerge(ZRGLD* gld, ZRLV* lv, const ZRPtrArray<ZRLV*>& lvs) : m_lv(lv), m_lvs(lvs), m_gld(gld) {}
  // The merge owns its temporary LV: it is not copied.
  ZRLVGLDMerge(const ZRLVGLDMerge&) = delete;
  ZRLVGLDMerge& operator=(const ZRLVGLDMerge&) = delete;
  ~ZRLVGLDMerge() = default;

  // Non-zero when a merged tree was built.
  int Merge() { return 0; }
  // The root and the tree of the merged GLD copy, null when there is none.
  ZRGLDItem* GetRoot() { return nullptr; }
  ZRGLDTree* GetTree() { return nullptr; }

  ZRLV* GetLV() const { return m_lv; }
  const ZRPtrArray<ZRLV*>& GetLVs() const { return m_lvs; }
  ZRGLD* GetGLD() const { return m_gld; }

 private:
  ZRLV* m_lv;
  ZRPtrArray<ZRLV*> m_lvs;
  ZRGLD* m_gld;
};
