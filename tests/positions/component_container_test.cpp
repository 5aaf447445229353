// Component containers: the mirror of a component's subtree, its depths, the
// way back to the referencing position, shared calculated values, and the
// position's ownership of its mirror.

#include <gtest/gtest.h>

#include <memory>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "common/ItemFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "positions/ZRLVComponentContainer.h"

namespace positions_component_container_test {

using namespace korvel::test;

namespace {

// An LV that records the register calls of component-container roots.
class RegisterLv : public TestLvPlain {
 public:
  int added = 0, cleared = 0;
  // Each call counts, even one with a null root, so the counter tells of calls made rather than
  // roots held; the result is 1 only for a real root.
  int ComponentContainerHelperAddRoot(ZRLVComponentContainerRoot* root) override {
    ++added;
    return root ? 1 : 0;
  }
  void ComponentContainerHelperClear(ZRLVComponentContainerRoot*) override { ++cleared; }
};

// The common starting tree: component "10" with two internal positions as its children 0 and 1,
// and position "01" beside it. Nothing links "01" to the component yet, so a test names both when
// it generates a mirror.
class ComponentContainers : public ItemFixture {
 protected:
  ComponentContainers() {
    m_component = Tree().AddPosition(Tree().Root(), "10");
    m_first = Tree().AddInternPosition(m_component, "10.1");
    m_second = Tree().AddInternPosition(m_component, "10.2");
    m_referencing = Tree().AddPosition(Tree().Root(), "01");
  }
  // The qualified call runs ZRNode's own GetChildAt even where a derived class overrides it. The
  // cast gives null for a child of another type.
  static ZRLVComponentContainer* Child(ZRNode* node, int i) {
    return dynamic_cast<ZRLVComponentContainer*>(node->ZRNode::GetChildAt(i));
  }

  ZRLVPosition* m_component = nullptr;
  ZRLVInternPosition* m_first = nullptr;
  ZRLVInternPosition* m_second = nullptr;
  ZRLVPosition* m_referencing = nullptr;
};

TEST_F(ComponentContainers, AComponentWithoutActiveComponentsMirrorsItsChildren) {
  // The generated root belongs to the caller until a position takes it over, hence the unique_ptr.
  std::unique_ptr<ZRLVComponentContainerRoot> root(
      ZRLVComponentContainerRoot::GenerateContainerTree(m_component, m_referencing));
  ASSERT_NE(root, nullptr);
  // Depth follows nested components, not tree levels: the root and its direct children all have 1
  // here, while an active component and its child in the next test both have 2.
  EXPECT_EQ(root->GetDepth(), 1);
  EXPECT_EQ(root->GetComponentItem(), m_component);
  // Asserted rather than expected, because the results of Child are dereferenced straight away
  // below.
  ASSERT_EQ(root->ZRNode::GetNumChilds(), 2);
  EXPECT_EQ(Child(root.get(), 0)->GetDepth(), 1);
  EXPECT_EQ(Child(root.get(), 0)->GetComponentItem(), m_first);
  EXPECT_EQ(Child(root.get(), 1)->GetDepth(), 1);
  EXPECT_EQ(Child(root.get(), 1)->GetComponentItem(), m_second);
  // A mirrored child leads back to the position that refers to the component, not to the item it
  // mirrors.
  EXPECT_EQ(Child(root.get(), 1)->GetLvItem(), m_referencing);
  EXPECT_EQ(Child(root.get(), 1)->GetLv(), Lv());
  EXPECT_EQ(ZRLVComponentContainerRoot::GenerateContainerTree(nullptr, m_referencing), nullptr);
}

TEST_F(ComponentContainers, AnActiveComponentIsMirroredInPlaceOfTheOwnChildren) {
  // The first child of the component takes its content from another position.
  ZRLVPosition* previous = Tree().AddPosition(Tree().Root(), "99");
  ZRLVInternPosition* previousChild = Tree().AddInternPosition(previous, "99.1");
  // Added after the two children from the fixture, so its mirror is found at index 2.
  auto* carrier = Tree().AddPosition(m_component, "10.3");
  Tree().AddInternPosition(carrier, "10.3.1");  // its own child: not mirrored
  carrier->SetVorwertPtr(previous, 1);
  ASSERT_EQ(carrier->GetActiveComponent(), previous);
  std::unique_ptr<ZRLVComponentContainerRoot> root(
      ZRLVComponentContainerRoot::GenerateContainerTree(m_component, m_referencing));
  ZRLVComponentContainer* mirror = Child(root.get(), 2);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(mirror->GetComponentItem(), carrier);
  // The single child is the active component itself, not "10.3.1". The children of that component
  // hang one node further down, at the same depth 2.
  ASSERT_EQ(mirror->ZRNode::GetNumChilds(), 1);
  ZRLVComponentContainer* active = Child(mirror, 0);
  EXPECT_EQ(active->GetComponentItem(), previous);
  EXPECT_EQ(active->GetDepth(), 2);
  ASSERT_EQ(active->ZRNode::GetNumChilds(), 1);
  EXPECT_EQ(Child(active, 0)->GetComponentItem(), previousChild);
  EXPECT_EQ(Child(active, 0)->GetDepth(), 2);
  EXPECT_EQ(Child(active, 0)->GetLvItem(), m_referencing);
}

TEST_F(ComponentContainers, QuantitiesAndSharedCalculatedValues) {
  // Without a component item there is nothing to ask, and the getters answer with an empty number
  // or null instead of failing.
  ZRLVComponentContainer empty;
  EXPECT_TRUE(empty.GetMengeCalculation(0).IsEmpty());
  EXPECT_EQ(empty.GetLvItem(), nullptr);
  EXPECT_EQ(empty.GetLv(), nullptr);
  m_component->SetLVMenge(ZRFormulaNumber(ZRNumber(7)), 0);
  ZRLVComponentContainer mirror(m_component);
  EXPECT_EQ(mirror.GetMengeCalculation(0), ZRNumber(7));

  // A calculation has to be there before the holder is fetched, since the reference counts below
  // are read through that pointer.
  ASSERT_NE(m_component->GetCalculation(-1), nullptr);
  ZRLVCalcValuesOfLVItem* shared = m_component->GetCalcArraySmartPtr();
  // Taking the values from itself while it holds none must leave the mirror without a holder.
  mirror.SetCalcArrayUsingLVItem(mirror);
  EXPECT_EQ(mirror.GetCalcArraySmartPtr(), nullptr);
  mirror.SetCalcArrayUsingLVItem(*m_component);
  EXPECT_EQ(mirror.GetCalcArraySmartPtr(), shared);
  // One reference belongs to the component and one to the mirror.
  EXPECT_EQ(shared->GetRefCount(), 2);
  // Setting the holder already held must not count it twice; adding a reference without giving one
  // back would make this 3.
  mirror.SetCalcArraySmartPtr(shared);  // the same holder again
  EXPECT_EQ(shared->GetRefCount(), 2);
  // Null gives back the mirror's reference, and the component keeps the holder alive with the
  // remaining one.
  mirror.SetCalcArraySmartPtr(nullptr);
  EXPECT_EQ(shared->GetRefCount(), 1);
}

TEST_F(ComponentContainers, ThePositionOwnsItsMirrorAndTellsItsLv) {
  auto* lv = m_project.Adopt(new RegisterLv);
  ItemTree tree(lv);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  ZRLVPosition* component = tree.AddPosition(tree.Root(), "02");
  tree.AddInternPosition(component, "02.1");
  // The position takes over the raw root and registers it with its LV. The second call replaces
  // the root, so the old one is cleared and the new one added: 2 added, 1 cleared.
  p->SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(component, p));
  EXPECT_EQ(lv->added, 1);
  p->SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(component, p));
  EXPECT_EQ(lv->added, 2);
  EXPECT_EQ(lv->cleared, 1);
  // Without an active component the mirror goes on request.
  EXPECT_EQ(p->GetComponentContainer(), nullptr);
  // The getter has a side effect: p was never linked to the component by SetVorwertPtr, so asking
  // for the mirror dropped it and raised the count from 1 to 2.
  EXPECT_EQ(lv->cleared, 2);
}

// An offer LV whose register hands out a first root and may have NF factors other than 1.
class MirrorLv : public LvSpyOf<ZRLVAngebot> {
 public:
  // Null stands for no mirror registered earlier. The LV does not own the root; the test sets and
  // resets it.
  ZRLVComponentContainerRoot* first = nullptr;
  bool nf = false;
  int added = 0;
  // The item asked for is ignored: whatever first points to is handed out.
  ZRLVComponentContainerRoot* ComponentContainerHelperGetFirstRoot(ZRLVLeistungsItem*) override { return first; }
  int ComponentContainerHelperAddRoot(ZRLVComponentContainerRoot*) override { return ++added; }
  bool HasNFPossiblyDifferentToOne() override { return nf; }
};

TEST_F(ComponentContainers, MirrorsTakeTheCalculatedValuesOfTheirComponentItems) {
  auto* lv = m_project.Adopt(new MirrorLv);
  ItemTree tree(lv);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  ZRLVPosition* component = tree.AddPosition(tree.Root(), "02");
  ZRLVInternPosition* intern = tree.AddInternPosition(component, "02.1");
  // The internal position needs calculated values of its own first, because the mirror is later
  // compared with its holder.
  ASSERT_NE(intern->GetCalculation(-1), nullptr);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  intern->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(intern);
  auto* values = new ZRLVCalcValuesOfLVItem();
  // The calculated item is built on the estimate root and refers back to it; a copy must refer to
  // the mirror's estimate root instead, as checked further down.
  values->SetAt(0, new ZRLVCalcItem(kasRoot));
  kasRoot->SetCalcValues(values);
  // The link comes before the mirror is requested, since GetComponentContainer drops a mirror that
  // has no active component behind it.
  p->SetVorwertPtr(component, 1);
  p->SetComponentContainer(ZRLVComponentContainerRoot::GenerateContainerTree(component, p));
  ZRLVComponentContainerRoot* root = p->GetComponentContainer();
  ASSERT_NE(root, nullptr);
  ZRLVComponentContainer* mirror = Child(root, 0);
  ASSERT_EQ(mirror->GetComponentItem(), intern);

  // Shared: the holders of the internal position and of its estimate root.
  const int registered = lv->added;
  EXPECT_EQ(p->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(false), 1);
  // Setting the mirror has already registered the root once, so the count is taken from there;
  // copying the values registers it one more time.
  EXPECT_EQ(lv->added, registered + 1);
  EXPECT_EQ(mirror->GetCalcArraySmartPtr(), intern->GetCalcArraySmartPtr());
  ASSERT_NE(mirror->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(mirror->GetRealKostenAnsatzTree()->GetCalcValues(), values);

  // NF factors that may differ from 1: copies.
  lv->nf = true;
  EXPECT_EQ(p->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(false), 1);
  // The second run replaces the holder shared by the first, so a changed NF setting takes effect
  // on a mirror that is already filled.
  EXPECT_NE(mirror->GetCalcArraySmartPtr(), intern->GetCalcArraySmartPtr());
  ASSERT_NE(mirror->GetCalcArraySmartPtr(), nullptr);
  ZRLVCalcValuesOfLVItem* copied = mirror->GetRealKostenAnsatzTree()->GetCalcValues();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, values);
  // The copied values point at the mirror's own estimate root, not at the one of the internal
  // position.
  EXPECT_EQ(copied->GetAt(0)->GetItem(), mirror->GetRealKostenAnsatzTree());

  // A mirror registered first for the component serves the others.
  ZRLVPosition* q = tree.AddPosition(tree.Root(), "03");
  std::unique_ptr<ZRLVComponentContainerRoot> firstRoot(ZRLVComponentContainerRoot::GenerateContainerTree(component, q));
  // The first root must be filled before the LV hands it out, because the other mirror takes its
  // values from there.
  Child(firstRoot.get(), 0)->CopyCalcValues(*intern);
  lv->first = firstRoot.get();
  EXPECT_EQ(p->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(false), 1);
  // Although nf is still true, the mirror ends up with the very holder of the first root's child,
  // not with a further copy.
  EXPECT_EQ(mirror->GetCalcArraySmartPtr(), Child(firstRoot.get(), 0)->GetCalcArraySmartPtr());
  // The root dies at the end of this test while the LV lives on in the project, so the pointer is
  // taken back.
  lv->first = nullptr;

  // Only offer LVs have mirrors that take values.
  EXPECT_EQ(Tree().AddPosition(Tree().Root(), "05")->CopyCalcValuesFromReferencedComponentItemsToComponentContainerItems(false), 0);
}

}  // namespace

}  // namespace positions_component_container_test
