#pragma once
// Shared builder of item tests: an LV of the LV test builder with an LV root
// and groups, positions, text positions and internal positions linked below it
// as tree nodes (the root owns its subtree). The pass-on labels and the
// message of a base-data currency are set as resource strings.

#include <gtest/gtest.h>

#include <memory>

#include "common/LvFixture.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"

namespace korvel::test {

// Resource strings the items read: 16827-16829 (pass-on labels), 19707.
void SetItemResourceStrings();

// A tree of items under an LV root; the root owns every item added.
class ItemTree {
 public:
  // A root bound to the LV (null: a root without LV).
  explicit ItemTree(ZRLV* lv = nullptr);
  ~ItemTree();
  ItemTree(const ItemTree&) = delete;
  ItemTree& operator=(const ItemTree&) = delete;

  ZRLVRoot* Root() const { return m_root.get(); }
  ZRLVGroup* AddGroup(ZRLVItem* parent, const ZRString& oz = ZRString());
  ZRLVPosition* AddPosition(ZRLVItem* parent, const ZRString& oz = ZRString());
  ZRLVTextPosition* AddTextPosition(ZRLVItem* parent);
  ZRLVInternPosition* AddInternPosition(ZRLVItem* parent, const ZRString& oz = ZRString());
  // Any item made by the test.
  template <class T>
  T* Add(ZRLVItem* parent, T* item) {
    parent->AddChild(item);
    return item;
  }

 private:
  std::unique_ptr<ZRLVRoot> m_root;
};

// A project with a plain LV and an item tree under it; the tree goes before the LV.
class ItemFixture : public ::testing::Test {
 protected:
  // A project with an LV of the kind (the plain LV by default).
  explicit ItemFixture(LvKind kind = LvKind::Plain);
  ZRLV* Lv() const { return m_lv; }
  ItemTree& Tree() { return *m_tree; }
  // Clears the modified marks of the LV.
  void ClearLvModified() { m_lv->ZRBO::SetModified(0); }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
  std::unique_ptr<ItemTree> m_tree;
};

}  // namespace korvel::test
