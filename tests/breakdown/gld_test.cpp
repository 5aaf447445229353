// The breakdown structure (GLD): its storage through the LV, keys, dates,
// activation, connections of LV positions, the reverse dictionary, copies
// that follow their source, sorting and deletion.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDLEMeldungsItem.h"
#include "breakdown/ZRLVGLDMerge.h"
#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "common/StructuralFixture.h"
#include "evaluation/ZRLVGLDAuswExclusion.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAggregates.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRSecurityManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "lv/ZRLVGrunddaten.h"
#include "reports/ZRLVGLDAuswRptIntface.h"
#include "tools/ReportEngine.h"

namespace breakdown_gld_test {

using namespace korvel::test;

namespace {

// Replaces the message sink for its own lifetime and records what arrives. The three vectors are
// parallel: entry i of each belongs to the same message, as long as a test doesn't clear one of
// them alone, as the key test does with ids.
class MessageLog {
 public:
  // The lambda captures this, so the log must stay at its address while it is installed. Nested
  // logs have to end in reverse order of creation, because each one puts back the sink it found.
  MessageLog() {
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      ids.push_back(m.messageId);
      severities.push_back(m.severity);
      texts.push_back(m.text);
      // Answer handed back to whoever raised the message; the same 1 for any message, so code
      // under test never waits for a user.
      return 1;
    });
  }
  ~MessageLog() { SetMessageSink(m_previous); }
  std::vector<unsigned> ids;
  std::vector<int> severities;
  std::vector<ZRString> texts;

 private:
  ZRMessageSink m_previous;
};

// Common ground for the tests: an LV with root > "01" > "01.2", "01.10", "01.3" and a GLD with the
// groups "A" and "B" > "B1", nothing connected yet. The stored order of the positions differs from
// their text order, which is what makes a sort visible.
class Gld : public ::testing::Test {
 protected:
  // Order matters here: the LV items are stored with parent and child number first, then
  // GetLVItemTree is asked for the tree over them, and the GLD is in the LV's aggregate and knows
  // its LV before groups are added.
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "Rohbau");
    m_lv->realLoad = true;
    // Goes through the virtual NewRoot. That works because gtest calls SetUp on the finished
    // object, so an override in a derived fixture is the one that runs.
    m_root = NewRoot();
    m_group = Stored<ZRLVGroup>("01", m_root, 0);
    m_p1 = Stored<ZRLVPosition>("01.2", m_group, 0);
    m_p2 = Stored<ZRLVPosition>("01.10", m_group, 1);
    m_p3 = Stored<ZRLVPosition>("01.3", m_group, 2);
    ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
    m_gld = new ZRGLD;
    m_gld->SetName("Bauabschnitte");
    m_lv->GetGLDAggr().Add(m_gld);
    m_gld->SetLV(m_lv);
    m_a = m_gld->AddGroup(nullptr, "A");
    m_b = m_gld->AddGroup(nullptr, "B");
    // Nested below B, so tests can tell a group with a subgroup (B) from one without (A).
    m_b1 = m_gld->AddGroup(m_b, "B1");
  }
  // The LV's root item (a fixture of priced items gives its own).
  virtual ZRLVRoot* NewRoot() { return Stored<ZRLVRoot>("", nullptr, 0); }
  // Creates an LV item, fills in number, parent and place among its siblings, and only then adds
  // it to the LV's aggregate. A null parent leaves the parent reference unset, as for the root.
  // The caller gets a plain pointer and does not delete it.
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  ZRGLDTree& Tree() { return *m_gld->GetTree(); }
  // Lists the direct children of a node in their order, not the deeper ones: a group by its key, a
  // leaf by the number of its LV item, "?" when the leaf has no such item. A child that is neither
  // group nor leaf is left out of the list.
  static std::vector<std::string> Keys(ZRGLDItem* node) {
    std::vector<std::string> out;
    for (int i = 0; i < node->GetNumChilds(); ++i) {
      ZRGLDItem* child = ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i));
      if (auto* g = dynamic_cast<ZRGLDGroupItem*>(child)) {
        out.push_back(g->GetKey());
      } else if (auto* leaf = dynamic_cast<ZRGLDPosItem*>(child)) {
        auto* item = dynamic_cast<ZRLVLeistungsItem*>(leaf->GetBOItem());
        // IsHolder is asked first, so a holder reads as "holder" even while activation has given
        // it an LV position of its own.
        out.push_back(leaf->IsHolder() ? std::string("holder") : std::string(item ? item->GetOrdnungsZahl() : "?"));
      }
    }
    return out;
  }

  // Declared before m_project, hence constructed before it and destroyed after it: the option
  // scope encloses the whole life of the project.
  OptionScope m_options;
  LvProject m_project;
  // Plain pointers from here on: the fixture deletes none of them, and a test that deletes a group
  // must not use its pointer as an object afterwards.
  LvKindDouble* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVGroup* m_group = nullptr;
  ZRLVPosition *m_p1 = nullptr, *m_p2 = nullptr, *m_p3 = nullptr;
  ZRGLD* m_gld = nullptr;
  ZRGLDGroupItem *m_a = nullptr, *m_b = nullptr, *m_b1 = nullptr;
};

// Fills the GLD with values that differ from the defaults, saves, and reads everything back
// through a second connection to the same file, so that the compared objects come from storage and
// not from memory.
TEST_F(Gld, TreeComesBackOverANewConnectionAndTheSaveAnnouncesIt) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  Tree().ConnectLVItemWithGSGroup(m_p2, m_b1);
  // The array holds the leaves that stand for the LV item; p2 was connected once, so its leaf is
  // entry 0.
  auto* leaf = dynamic_cast<ZRGLDPosItem*>(Tree().GetGroupItemArrayForLVItem(m_p2)->GetAt(0));
  // A new leaf starts with share 100 and conversion 1.0, so 40 and 2.5 can only come back if they
  // were really stored.
  leaf->SetAnteil(ZRNumber(40));
  leaf->SetUmrechnungEinheit(ZRNumber(2.5));
  m_b->SetKurzText("Bauteil B");
  m_b->SetLeNeuProz(ZRNumber(50));
  m_b1->SetStartFrueh(ZRDate(2026, 3, 2));
  m_b1->SetEndeSpaet(ZRDate(2026, 9, 30));
  m_b1->SetWbs("1.2");
  // Seven bytes: the first six are switches, the seventh is the deepest level an evaluation shows.
  m_gld->SetAuswertungParm(ZRString("\x01\x01\x01\x01\x01\x01\x02"));
  m_gld->SetTpPfad("plan.xml");
  m_gld->GetRoot()->SetGLDFlag(true);
  // Listens for this one action, so the size check below means one announcement per save, however
  // many groups and leaves were changed.
  ActionLog log({ACTION_GLD_SAVED});
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(log.Of(ACTION_GLD_SAVED).size(), 1u);
  EXPECT_EQ(log.Of(ACTION_GLD_SAVED)[0], (FiredAction{m_lv, ACTION_GLD_SAVED, ACTION_GLD_SAVED, m_gld}));

  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  // Set on the loaded LV before its tree is asked for, in the same order as in the fixture.
  lv->realLoad = true;
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  std::vector<ZRGLD*> glds;
  lv->GetGLDAggr().GetAll(glds);
  ASSERT_EQ(glds.size(), 1u);
  ZRGLD* back = glds[0];
  EXPECT_EQ(back->GetInternalName(), "Bauabschnitte");
  EXPECT_EQ(back->GetLV(), lv);
  EXPECT_EQ(back->GetAuswertungParm(), ZRString("\x01\x01\x01\x01\x01\x01\x02"));
  EXPECT_EQ(back->GetTpPfad(), "plan.xml");
  // No overall date was set by hand. Start and end come from B1, the one group that carries dates,
  // which shows that a nested group counts too.
  EXPECT_EQ(back->GetGesamtStart(), ZRDate(2026, 3, 2));
  EXPECT_EQ(back->GetGesamtEnde(), ZRDate(2026, 9, 30));
  ZRGLDItem* root = back->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->GetGLDFlag());
  EXPECT_EQ(Keys(root), (std::vector<std::string>{"A", "B"}));
  auto* a = dynamic_cast<ZRGLDGroupItem*>(back->FindItem("A"));
  auto* b = dynamic_cast<ZRGLDGroupItem*>(back->FindItem("B"));
  auto* b1 = dynamic_cast<ZRGLDGroupItem*>(back->FindItem("B1"));
  ASSERT_TRUE(a && b && b1);
  EXPECT_EQ(Keys(a), (std::vector<std::string>{"01.2"}));
  EXPECT_EQ(Keys(b), (std::vector<std::string>{"B1"}));
  EXPECT_EQ(Keys(b1), (std::vector<std::string>{"01.10"}));
  EXPECT_EQ(b->GetKurzText(), "Bauteil B");
  EXPECT_EQ(b->GetLeNeuProz(), ZRNumber(50));
  EXPECT_EQ(b1->GetWbs(), "1.2");
  auto* backLeaf = dynamic_cast<ZRGLDPosItem*>(b1->ZRNode::GetChildAt(0));
  ASSERT_NE(backLeaf, nullptr);
  EXPECT_EQ(backLeaf->GetAnteil(), ZRNumber(40));
  EXPECT_EQ(backLeaf->GetUmrechnungEinheit(), ZRNumber(2.5));
  // Leaves find their way to the loaded GLD, not to the one that was saved.
  EXPECT_EQ(backLeaf->GetGLD(), back);
  // Every stored column of the GLD row and of a group row comes back.
  RoundTripOptions options;
  for (const char* kept : {"BOREF", "GLDSOURCE", "BO_CREATED", "PARENTREF", "CHILDNUM"}) options.keep.insert(kept);
  // RoundTrip answers with a text; empty means no difference, and on failure gtest prints what it
  // names.
  EXPECT_EQ(RoundTrip(back, lv, ReloadById(), options), "");
}

// The cases run one after the other on the same group, so each expected key depends on the row
// before. "  A1 " is trimmed and accepted with 0. Refused keys answer 2, leave "A1" standing and
// raise 1978 for "?" or blanks and 1979 for "B", which another group has. With force the same keys
// are stored without a message, though the answer is still 2.
TEST_F(Gld, KeysAreTrimmedCheckedAndForced) {
  MessageLog messages;
  struct Case {
    const char* key;
    int force;
    int answer;
    const char* stored;
    unsigned message;
  };
  const Case cases[] = {
      {"  A1 ", 0, 0, "A1", 0}, {"?", 0, 2, "A1", 1978},   {"   ", 0, 2, "A1", 1978},
      {"B", 0, 2, "A1", 1979},  {"?", 1, 2, "?", 0},       {"B", 1, 2, "B", 0},
  };
  for (const Case& c : cases) {
    // Emptied per case, so that a message of an earlier case can't satisfy or spoil the
    // comparison.
    messages.ids.clear();
    EXPECT_EQ(m_a->SetKey(c.key, c.force), c.answer) << c.key;
    EXPECT_EQ(m_a->GetKey(), c.stored) << c.key;
    EXPECT_EQ(messages.ids, c.message ? std::vector<unsigned>{c.message} : std::vector<unsigned>{}) << c.key;
  }
  // Needs force or a valid key to get away from the duplicate "B" left by the last case.
  m_a->SetKey("A", 1);
  EXPECT_EQ(m_gld->FindItem("A1"), nullptr);  // a forced key leaves the dictionary as it was
  // A fresh group carries the very key that SetKey refuses without force.
  EXPECT_EQ(ZRGLDGroupItem().GetKey(), "?");
  // The number in the shortcut is the level plus one: level 2 gives "G3", level 0 gives "G1".
  EXPECT_EQ(ZRGLDTree::GetLevelShortcut(2), "G3");
  EXPECT_EQ(ZRGLDTree::GetLevelShortcut(0), "G1");
}

// The overall span can be wider than the groups' dates but not narrower. A start of 1 June is
// pulled back to A's 1 May, while 1 April stays; an end of 1 August is pushed out to B1's 1
// October.
TEST_F(Gld, OverallDatesFollowTheGroups) {
  m_a->SetStartFrueh(ZRDate(2026, 5, 1));
  EXPECT_EQ(m_gld->GetGesamtStart(), ZRDate(2026, 5, 1));
  m_gld->SetGesamtStart(ZRDate(2026, 6, 1));  // later than a group's early start
  EXPECT_EQ(m_gld->GetGesamtStart(), ZRDate(2026, 5, 1));
  m_gld->SetGesamtStart(ZRDate(2026, 4, 1));
  EXPECT_EQ(m_gld->GetGesamtStart(), ZRDate(2026, 4, 1));
  m_b1->SetEndeSpaet(ZRDate(2026, 10, 1));
  m_gld->SetGesamtEnde(ZRDate(2026, 8, 1));  // earlier than a group's late end
  EXPECT_EQ(m_gld->GetGesamtEnde(), ZRDate(2026, 10, 1));
}

// Dup takes over neither the display flag, nor the type, nor the tree: ShowAll is 1 again instead
// of 0, the type 0 instead of 3, and the root is null.
TEST_F(Gld, CopiesKeepTheirOwnNameAndInitialFlags) {
  m_gld->SetShowAll(0);
  m_gld->SetTpTyp(static_cast<ZRGLD::TP_Typ>(3));
  // The copy is never added to an LV's aggregate, so the test owns it.
  std::unique_ptr<ZRGLD> copy(static_cast<ZRGLD*>(m_gld->Dup()));
  EXPECT_EQ(copy->GetShowAll(), 1);
  EXPECT_EQ(copy->GetTpTyp(), 0);
  EXPECT_EQ(copy->GetRoot(), nullptr);
  copy->SetName("eigene");
  // Once a source is set, GetName answers with the source's name, while the copy's own name
  // remains readable through GetInternalName.
  copy->SetSourceBO(m_gld);
  EXPECT_EQ(copy->GetName(), "Bauabschnitte");
  EXPECT_EQ(copy->GetInternalName(), "eigene");
  ZRString text;
  ZRGLDPosItem leaf;
  // A bare leaf without LV item still counts as a reference; its line in the text is then just the
  // line break.
  EXPECT_EQ(m_gld->HasExternalReferences(&leaf, &text, 0), 1);
  EXPECT_EQ(text, "\n");
}

// CopyGLDTree hands the new tree back through its second parameter. With a map, a leaf points at
// the mapped item; without one it keeps the item of the source leaf.
TEST_F(Gld, CopiedTreesPointAtTheMappedItemsAndAreNew) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b1);
  // Saved first, so the null object ids checked on the copy say something: they were not taken
  // over from stored nodes.
  m_lv->GetDatabase()->Save(m_lv);
  ZRSmallHash<ZRLVItem*, ZRLVItem*> map(8);
  // Belongs to no LV, so the test has to delete it itself at the end.
  auto* other = new ZRLVPosition;
  map.SetAt(m_p1, other);
  ZRGLDItem* copy = nullptr;
  ZRGLD::CopyGLDTree(m_b, copy, &map);
  ASSERT_NE(copy, nullptr);
  std::unique_ptr<ZRGLDItem> owned(copy);
  auto* b1 = dynamic_cast<ZRGLDGroupItem*>(copy->ZRNode::GetChildAt(0));
  ASSERT_NE(b1, nullptr);
  auto* leaf = dynamic_cast<ZRGLDPosItem*>(b1->ZRNode::GetChildAt(0));
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->GetBOItem(), other);
  EXPECT_TRUE(korvel::pid::IsNull(copy->GetObjId()));
  EXPECT_TRUE(korvel::pid::IsNull(leaf->GetObjId()));
  ZRGLDItem* unmapped = nullptr;
  ZRGLD::CopyGLDTree(m_b, unmapped, nullptr);
  std::unique_ptr<ZRGLDItem> owned2(unmapped);
  auto* leaf2 = dynamic_cast<ZRGLDPosItem*>(unmapped->ZRNode::GetChildAt(0)->GetChildAt(0));
  EXPECT_EQ(leaf2->GetBOItem(), m_p1);
  // Starts with a non-null pointer on purpose: the check for null then proves that a null source
  // overwrites the result rather than leaving it untouched.
  ZRGLDItem* none = copy;
  ZRGLD::CopyGLDTree(nullptr, none, nullptr);
  EXPECT_EQ(none, nullptr);
  // Both trees go before the position, so no leaf is left pointing at a deleted item.
  owned2.reset();
  owned.reset();
  delete other;
}

// While a GLD is active, its nodes have partners among the LV items: the root an LV root, a group
// an LV group, a holder a position, and a real leaf its own position. Deactivation has to release
// them in both directions.
TEST_F(Gld, ActivationPairsEveryNodeAndKeepsTheLvsPermission) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  Tree().ConnectLVInternItemWithGSGroup(nullptr, m_a);  // nothing for no item
  // Despite its name the call creates the holder leaf when the group has none, and returns it.
  auto* holder = Tree().HasChildPosition(m_b1);
  // Gives the holder a leaf below it, so it isn't an empty one, which a rebuild of the reverse
  // dictionary would remove.
  holder->AddChildNode(new ZRGLDPosItem);
  // Cleared right before activation, so the later check shows that pairing alone does not make the
  // LV look changed.
  m_lv->SetModified(0);
  m_lv->ToggleModifyAllowedGroupOrPosition();  // the LV forbids group changes
  m_gld->SetActive(1);
  // Pairing took place although group changes were forbidden, and the prohibition is in force
  // again afterwards.
  EXPECT_FALSE(m_lv->IsModifyAllowedGroupOrPosition());
  EXPECT_FALSE(m_lv->IsModified());
  auto* rootItem = dynamic_cast<ZRLVRoot*>(m_gld->GetRoot()->GetBOItem());
  ASSERT_NE(rootItem, nullptr);
  EXPECT_EQ(rootItem->GetLv(0), m_lv);
  auto* lvGroup = dynamic_cast<ZRLVGroup*>(m_a->GetBOItem());
  ASSERT_NE(lvGroup, nullptr);
  EXPECT_EQ(lvGroup->GetGLDItem(), m_a);
  // A paired group has an empty quantity, a holder's position the quantity 1.
  EXPECT_TRUE(lvGroup->GetLVMenge().IsEmpty());
  auto* holderPos = dynamic_cast<ZRLVPosition*>(holder->GetBOItem());
  ASSERT_NE(holderPos, nullptr);
  EXPECT_EQ(ZRNumber(holderPos->GetLVMenge()), ZRNumber(1));
  // For a real position the link runs from the item back to its leaf, which is what evaluation
  // through the LV item relies on after activation.
  EXPECT_EQ(m_p1->GetGLDItem(), Tree().GetGroupItemArrayForLVItem(m_p1)->GetAt(0));
  m_gld->SetActive(0);
  EXPECT_EQ(m_a->GetBOItem(), nullptr);
  EXPECT_EQ(holder->GetBOItem(), nullptr);
  EXPECT_EQ(m_gld->GetRoot()->GetBOItem(), nullptr);
  EXPECT_EQ(m_p1->GetGLDItem(), nullptr);
}

// Two ways to connect are compared. ConnectLVItemWithGSGroup adds a further leaf unless the group
// is the position's first one; ConnectGLDLVPos works by key and moves the position instead.
TEST_F(Gld, ConnectingAddsMovesAndStaysWithTheFirstGroup) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b);
  EXPECT_EQ(Keys(m_b), (std::vector<std::string>{"01.2", "B1"}));  // before the first subgroup
  auto* leaf = dynamic_cast<ZRGLDPosItem*>(m_b->ZRNode::GetChildAt(0));
  EXPECT_EQ(leaf->GetAnteil(), ZRNumber(100));
  EXPECT_EQ(leaf->GetUmrechnungEinheit(), ZRNumber(1.0));
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b);  // the first group again: nothing
  EXPECT_EQ(m_b->GetNumChilds(), 2);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);  // another group: multiple assignment
  // Counts leaves, not groups in the tree: one under B and one under A.
  EXPECT_EQ(Tree().GetGLDItemNrForLVItem(m_p1), 2);
  // By key the position moves: its leaf in its first group goes first.
  Tree().ConnectGLDLVPos(m_p2, "A");
  // Coming from A, the position leaves that group, so A is back to "01.2" alone.
  Tree().ConnectGLDLVPos(m_p2, "B1");
  EXPECT_EQ(Keys(m_a), (std::vector<std::string>{"01.2"}));
  EXPECT_EQ(Keys(m_b1), (std::vector<std::string>{"01.10"}));
  Tree().ConnectGLDLVPos(m_p2, "");  // an empty key disconnects
  EXPECT_EQ(Keys(m_b1), (std::vector<std::string>{}));
  Tree().ConnectGLDLVPos(m_p2, "unknown");  // an unknown key changes nothing
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p2), 0);
  // A group connects its positions that are connected nowhere yet.
  Tree().ConnectGLDLVGroup(m_group, "B1");
  // p1 already has leaves under B and A and is therefore passed over; p2 and p3 are free and
  // follow in the order of the LV.
  EXPECT_EQ(Keys(m_b1), (std::vector<std::string>{"01.10", "01.3"}));
  EXPECT_EQ(Tree().IsConnect(m_p3, m_b1), 1);
  EXPECT_EQ(Tree().IsConnect(m_p3, m_a), 0);
  // One call removes the position everywhere, here both of its leaves.
  Tree().DisconnectLVItemFromGSGroup(m_p1);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p1), 0);
}

// The multi-edit's breakdown key connects the item to the group of the key
// in the group's own system, through the LV's field interface.
TEST_F(Gld, MultiEditBreakdownKeyConnectsInTheGroupsOwnSystem) {
  auto* second = new ZRGLD;
  second->SetName("Kostenstellen");
  m_lv->GetGLDAggr().Add(second);
  second->SetLV(m_lv);
  ZRGLDGroupItem* x = second->AddGroup(nullptr, "X");
  // A null group is accepted and connects nothing.
  m_p1->SetMFGliederungsschluessel(nullptr);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p1), 0);
  m_p1->SetMFGliederungsschluessel(m_b1);
  EXPECT_EQ(Tree().IsConnect(m_p1, m_b1), 1);
  EXPECT_EQ(second->GetTree()->IsLVGLDConnect(m_p1), 0);
  m_p2->SetMFGliederungsschluessel(x);
  EXPECT_EQ(second->GetTree()->IsConnect(m_p2, x), 1);
  EXPECT_EQ(Tree().IsLVGLDConnect(m_p2), 0);
}

// Checks the column setup, the tree nodes and the table rows the GLD puts into the dialog.
TEST_F(Gld, AssignmentDialogShowsTheGroupsUnderTheRoot) {
  ZRSColl<ZRListCtrlColumn> columns;
  // A column is already there, so a size of 3 after the call, not 4, shows that the old content is
  // replaced.
  columns.Add(ZRListCtrlColumn(1, 0, 1));
  ZRGLD::InitZuordnungsDlgColumns(columns);
  ASSERT_EQ(columns.GetSize(), 3);
  const unsigned ids[] = {1740, 7674, 1741};
  const int widths[] = {80, 150, 90};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(columns.GetAt(i).GetHeaderId(), ids[i]);
    EXPECT_EQ(columns.GetAt(i).GetWidth(), widths[i]);
    EXPECT_EQ(columns.GetAt(i).GetAlignment(), 0);
  }

  m_a->SetKurzText("Erdbau");
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  m_gld->AddGroup(m_b1, "B11")->SetDeleted(1);  // left out of a GLD without source
  ZRBOElementZuordnungDlg dlg;
  m_gld->InitZuordnungsDlg(&dlg);
  ZRGLDItem* root = m_gld->GetRoot();
  struct Entry {
    const void* parent;
    const void* element;
    const char* text;
    int leaf;
    unsigned image, selected;
  };
  // Nodes come parent first, each naming its parent's element. The text is key, blank, short text,
  // which is why "B " ends in a blank. Nodes with a subgroup have the image pair 2528 and 2527, a
  // group without one has 1967 for both states.
  const Entry want[] = {{nullptr, root, "Bauabschnitte", 0, 2528, 2527},
                        {root, m_a, "A Erdbau", 0, 1967, 1967},  // only a leaf below it
                        {root, m_b, "B ", 0, 2528, 2527},
                        {m_b, m_b1, "B1 ", 0, 2528, 2527}};  // its deleted child is still a group
  ASSERT_EQ(dlg.GetNodes().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].text);
    const ZRBOElementZuordnungDlg::Node& n = dlg.GetNodes()[i];
    EXPECT_EQ(n.parent, want[i].parent);
    EXPECT_EQ(n.element, want[i].element);
    EXPECT_EQ(n.text, want[i].text);
    EXPECT_EQ(n.leaf, want[i].leaf);
    EXPECT_EQ(n.image, want[i].image);
    EXPECT_EQ(n.selectedImage, want[i].selected);
  }
  // The table has one row per listed group and none for the root or the deleted B11: A, B, B1.
  ASSERT_EQ(dlg.GetRows().size(), 3u);
  EXPECT_EQ(dlg.GetRows()[0].element, m_a);
  EXPECT_EQ(dlg.GetRows()[0].columns, (std::vector<ZRString>{"A", "Erdbau", ""}));
  EXPECT_EQ(dlg.GetRows()[2].columns, (std::vector<ZRString>{"B1", "", ""}));
  m_gld->InitZuordnungsDlg(nullptr);  // nothing to fill
}

// Rebuilds the map from LV items to leaves twice: over a clean tree, where nothing may change, and
// over one with an empty holder and a leaf of another LV, both of which the rebuild removes from
// the tree itself.
TEST_F(Gld, ReverseDictionaryRemovesEmptyHoldersAndForeignLeavesAndMarksTheLv) {
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  m_project.GetDatabase()->Save(m_lv);
  m_lv->SetModified(0);
  // Refresh and Initialize belong together here: the first call precedes the walk from the root
  // that enters the leaves again.
  Tree().RefreshRSLVItemGldPosItemArray();
  Tree().InitializeRSLVItemGldPosItemArray(m_gld->GetRoot());
  EXPECT_FALSE(m_lv->IsModified());  // a clean tree stays as it was
  ASSERT_NE(Tree().GetGroupItemArrayForLVItem(m_p1), nullptr);
  EXPECT_EQ(dynamic_cast<ZRGLDPosItem*>(Tree().GetGroupItemArrayForLVItem(m_p1)->GetAt(0))->GetParentGLDGroupPtr(),
            m_a);

  Tree().HasChildPosition(m_b1);  // an empty holder
  // Needs a complete LV with a root and a tree of its own, so that the position clearly belongs
  // elsewhere.
  LvKindDouble* other = m_project.AddLV(LvKind::Plain, "Fremd");
  other->realLoad = true;
  auto* otherRoot = new ZRLVRoot;
  other->GetLeistItemAggr().Add(otherRoot);
  auto* foreign = new ZRLVPosition;
  foreign->SetParentRef(otherRoot);
  other->GetLeistItemAggr().Add(foreign);
  ASSERT_NE(other->GetLVItemTree(), nullptr);
  Tree().ConnectLVItemWithGSGroup(foreign, m_b);
  Tree().RefreshRSLVItemGldPosItemArray();
  Tree().InitializeRSLVItemGldPosItemArray(m_gld->GetRoot());
  // Removing leaves is a change to the LV's data and has to mark it, unlike the clean rebuild
  // above.
  EXPECT_TRUE(m_lv->IsModified());
  EXPECT_EQ(Keys(m_b1), (std::vector<std::string>{}));
  EXPECT_EQ(Keys(m_b), (std::vector<std::string>{"B1"}));
  EXPECT_EQ(Keys(m_a), (std::vector<std::string>{"01.2"}));
}

// Numbers are compared as text: "01.10" comes before "01.2" because '1' is less than '2' at the
// first differing character. The holder ends up in front and the subgroup B1 stays behind the
// leaves.
TEST_F(Gld, SortingByOzPutsTextOrderAndGivesInternalPositionsHolders) {
  auto* intern = Stored<ZRLVInternPosition>("", m_p3, 0);
  m_lv->GetLVItemTree();
  // The item tree was already built in SetUp, so the new internal position is hung below its
  // parent by hand.
  m_p3->ZRNode::AddChild(intern);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b);
  Tree().ConnectLVItemWithGSGroup(m_p2, m_b);
  Tree().ConnectLVInternItemWithGSGroup(intern, m_b);
  EXPECT_EQ(Keys(m_b), (std::vector<std::string>{"01.2", "01.10", "holder", "B1"}));
  EXPECT_EQ(Tree().SortByOZ(m_b), 1);
  EXPECT_EQ(Keys(m_b), (std::vector<std::string>{"holder", "01.10", "01.2", "B1"}));
  // Without a node there is nothing to sort, and the answer is 0.
  EXPECT_EQ(Tree().Sort(nullptr, true), 0);
}

// X and Y are unreferenced neighbours. When X is removed, Y moves up to its index, and a loop that
// simply steps on would miss it; only Z, which has a leaf, may remain.
TEST_F(Gld, NonReferencedGroupsOfACopyGoWithoutSkippingAny) {
  auto* copy = new ZRGLD;
  m_lv->GetGLDAggr().Add(copy);
  copy->SetLV(m_lv);
  copy->SetSourceBO(m_gld);
  copy->AddGroup(nullptr, "X");
  copy->AddGroup(nullptr, "Y");
  ZRGLDGroupItem* z = copy->AddGroup(nullptr, "Z");
  copy->GetTree()->ConnectLVItemWithGSGroup(m_p1, z);
  copy->GetTree()->DeleteNonReferencedItems(copy->GetRoot());
  EXPECT_EQ(Keys(copy->GetRoot()), (std::vector<std::string>{"Z"}));
  // A key known only in the source is made in the copy, then connected.
  copy->GetTree()->ConnectGLDLVPos(m_p2, "B1");
  auto* b1 = dynamic_cast<ZRGLDGroupItem*>(copy->FindItem("B1"));
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(Keys(b1), (std::vector<std::string>{"01.10"}));
  // Not just the requested key is now found in the copy: "A", which had not been added there by
  // hand, is found as well.
  EXPECT_NE(copy->FindItem("A"), nullptr);
}

// A deleted group leaves the key dictionary under every key it stands
// there with: its own and one it had before a forced key change (which
// leaves the dictionary alone), while the other groups keep theirs. (A
// dictionary entry left behind would name freed memory.)
TEST_F(Gld, DeletedGroupLeavesTheKeyDictionaryUnderEveryKey) {
  ZRGLDTree& tree = Tree();
  m_b1->SetKey("B9", 1);
  EXPECT_EQ(tree.LookupKey("B1"), m_b1);
  m_gld->AddChild(m_a, m_b1);  // moved: now listed under its new key too
  EXPECT_EQ(tree.LookupKey("B9"), m_b1);
  EXPECT_EQ(tree.LookupKey("B1"), m_b1);
  // Without force the rename does maintain the dictionary: the old key "B" is gone and "C" leads
  // to the group.
  ASSERT_EQ(m_b->SetKey("C", 0), 0);
  EXPECT_EQ(tree.LookupKey("B"), nullptr);
  // From here on m_b1 is a deleted object and is no longer used.
  m_gld->DeleteItemWithChildren(m_b1);
  EXPECT_EQ(tree.LookupKey("B1"), nullptr);
  EXPECT_EQ(tree.LookupKey("B9"), nullptr);
  EXPECT_EQ(tree.LookupKey("A"), m_a);
  EXPECT_EQ(tree.LookupKey("C"), m_b);
  m_gld->DeleteItemWithChildren(m_a);
  EXPECT_EQ(tree.LookupKey("A"), nullptr);
  EXPECT_EQ(tree.LookupKey("C"), m_b);
  EXPECT_EQ(m_gld->FindItem("C"), m_b);
}

// Puts a row for the GLD into the association table by hand, removes the GLD from its LV and
// saves. The save has to report one deleted id and take the row along.
TEST_F(Gld, DeletionToldToTheSecurityManagerRemovesTheMapRows) {
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRDatabase* db = m_project.GetDatabase();
  {
    ZRSqlStmt insert(db);
    insert.SetSqlStmtText("INSERT INTO MULTIASSOC (BOID, COLNAME) VALUES (?, 'X')");
    insert.Prepare();
    insert.BindParam(1, m_gld->GetObjId());
    insert.Execute();
  }
  // A global object that may still hold ids from earlier work, so it is emptied for the count
  // below to be exact.
  theSecurityManager.Clear();
  m_lv->GetGLDAggr().Remove(m_gld);
  ASSERT_EQ(db->Save(m_lv), 1);
  ASSERT_EQ(theSecurityManager.GetDeletedIds().size(), 1u);
  ZRSqlStmt count(db);
  count.SetSqlStmtText("SELECT COUNT(*) FROM MULTIASSOC");
  count.Prepare();
  // Starts at -1, so a query that delivers no row can't be mistaken for a count of 0.
  long n = -1;
  count.Bind(1, &n);
  count.Execute();
  count.FetchNext();
  EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

// The leaf that connects the position with the group. Mind the order of the arguments, which is
// the reverse of FindGldPos.
ZRGLDPosItem* LeafOf(ZRGLDGroupItem* group, ZRLVPosItem* position) {
  return ZRGLDLEMeldungsItem::FindGldPos(position, group);
}

}  // namespace

// The position p1 is split 60 to 40 between A and B1. A percentage reported for one group must
// lead to a quantity for the whole position, with the state of the other group included.
TEST_F(Gld, PerformanceReportSpreadsPercentagesOverTheSharesOfEveryGroup) {
  // All three start as countable, kind "N" twice and quantity 100; the two changes below then take
  // out p2 and p3 for one reason each.
  for (ZRLVPosition* p : {m_p1, m_p2, m_p3}) {
    p->SetPositionsArt1("N");
    p->SetPositionsArt2("N");
    p->SetVAMenge(ZRFormulaNumber(100), 1);
  }
  m_p2->SetPositionsArt1("A");  // an alternative counts nowhere
  m_p3->SetPositionsArt2("E");  // nor does a second kind other than "N"
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_b1);
  Tree().ConnectLVItemWithGSGroup(m_p2, m_b1);
  Tree().ConnectLVItemWithGSGroup(m_p3, m_b1);
  ASSERT_NE(LeafOf(m_a, m_p1), nullptr);
  ASSERT_NE(LeafOf(m_b1, m_p1), nullptr);
  LeafOf(m_a, m_p1)->SetAnteil(ZRNumber(60));
  LeafOf(m_b1, m_p1)->SetAnteil(ZRNumber(40));
  LeafOf(m_b1, m_p1)->SetUmrechnungEinheit(ZRNumber(2));
  m_b1->SetLeNeuProz(ZRNumber(100));

  ZRGLDLEMeldungsItem a(m_a, m_lv);
  ZRGLDLEMeldungsItem b1(m_b1, m_lv);
  // 100 x 1 x 60 %: the conversion factor of this leaf is still the default.
  EXPECT_EQ(a.GetMaxLEMengeAbs(), ZRNumber(60));
  EXPECT_EQ(b1.GetMaxLEMengeAbs(), ZRNumber(80));  // 100 x 2 x 40 %, the others count not

  ZRGLDLEMeldungsItem::QuantityHash hash;
  // A known value beforehand, so that a refused entry can be seen to leave it alone.
  m_a->SetLeNeuProz(ZRNumber(20));
  // Percentages outside 0 to 100 are refused with 1, and so is an empty number; neither writes to
  // the hash.
  for (double refused : {100.5, -1.0}) {
    EXPECT_EQ(a.SetLEMengeProz(ZRNumber(refused), &hash), 1) << refused;
    EXPECT_EQ(a.SetLEMengeProz(ZRNumber(), &hash), 1);
  }
  EXPECT_EQ(m_a->GetLeNeuProz(), ZRNumber(20));
  EXPECT_EQ(hash.GetCount(), 0);

  EXPECT_EQ(a.SetLEMengeProz(ZRNumber(50), &hash), 0);
  // The hash is keyed by the base class pointer, hence the cast before the lookup.
  const ZRNumber* q = hash.FindValue(static_cast<ZRLVLeistungsItem*>(m_p1));
  ASSERT_NE(q, nullptr);
  // The 1.0 is B1's percentage of 100 set above. Its conversion factor 2 does not enter here,
  // unlike in the group's maximum.
  EXPECT_NEAR(q->ToDouble(), 70.0, 1e-9);  // (0.6 x 0.5 + 0.4 x 1.0) x VA 100
  ZRNumber abs;
  EXPECT_EQ(a.GetLEMengeAbs(abs), 2);
  // Half of the group's maximum of 60.
  EXPECT_EQ(abs, ZRNumber(30));

  // An absolute quantity: the maximum is 100 %, more is refused.
  EXPECT_EQ(a.SetLEMengeAbs(ZRNumber(61), nullptr), 1);
  EXPECT_EQ(m_a->GetLeNeuProz(), ZRNumber(50));
  EXPECT_EQ(a.SetLEMengeAbs(ZRNumber(60), nullptr), 0);
  EXPECT_EQ(m_a->GetLeNeuProz(), ZRNumber(100));
}

// Three rows over the same group and position differ in their kind alone: the group row changes
// the share, the position row ignores changes, the shown row just displays.
TEST_F(Gld, SplitRowsShowAndChangeTheShareOfAPosition) {
  m_lv->SetMengenTyp(1);
  m_p1->SetVAMenge(ZRFormulaNumber(200), 1);
  Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
  korvel::host::SetResourceString(2626, "Rest");
  ZRGLDAufteilungsItem group(m_a, m_p1, ZRGLDAufteilungsItem::SPLIT_GROUP);
  ZRGLDAufteilungsItem own(m_a, m_p1, ZRGLDAufteilungsItem::SPLIT_POSITION);
  ZRGLDAufteilungsItem shown(m_a, m_p1, ZRGLDAufteilungsItem::SPLIT_SHOW);
  ASSERT_NE(group.GetLeaf(), nullptr);

  ZRNumber n;
  EXPECT_EQ(group.GetAbsAnteil(n), 2);
  // The new leaf has a share of 100 %, so the group row starts with the full quantity of 200.
  EXPECT_EQ(n, ZRNumber(200));
  EXPECT_EQ(group.SetAbsAnteil(ZRNumber(50)), 0);
  // 50 of 200 is 25 %: the absolute amount is turned into a percentage before it is stored in the
  // leaf.
  EXPECT_EQ(group.GetLeaf()->GetAnteil(), ZRNumber(25));
  // The position's own row answers its total and changes nothing.
  EXPECT_EQ(own.SetAnteil(ZRNumber(10)), 0);
  EXPECT_EQ(own.SetAbsAnteil(ZRNumber(10)), 0);
  EXPECT_EQ(group.GetLeaf()->GetAnteil(), ZRNumber(25));
  EXPECT_EQ(own.GetAbsAnteil(n), 2);
  EXPECT_EQ(n, ZRNumber(200));
  // A shown row is not editable and carries the rest text.
  EXPECT_EQ(shown.GetAnteil(n), 8);
  EXPECT_EQ(n, ZRNumber(25));
  ZRString text;
  EXPECT_EQ(shown.GetKurztext(text), 2);
  EXPECT_EQ(text, "Rest");
  // The strings are set outside the fixture and would otherwise remain for later tests.
  korvel::host::ClearResourceStrings();
}

namespace {

// LV items whose sums the test sets (the calculation's values stand-in).
template <class Base>
class Priced : public Base {
 public:
  ZRNumber gp, costs, costsPlus, quantity;
  int level = 0;
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp) override { return gp; }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return costs; }
  ZRNumber GetKostenPlusZ(int, MengenTyp) override { return costsPlus; }
  ZRFormulaNumber GetMenge(unsigned char) override { return ZRFormulaNumber(quantity); }
  int GetLevel() const override { return level; }
};
using PricedGroup = Priced<ZRLVGroup>;
using PricedRoot = Priced<ZRLVRoot>;

// A GLD "A", "B" > "B1" and "C" over an LV of total price 500, active, its
// groups paired with priced LV groups.
class GldEvaluation : public Gld {
 protected:
  // Runs from within the base SetUp, before the groups exist, and keeps the priced root in its own
  // type for later access.
  ZRLVRoot* NewRoot() override {
    m_pricedRoot = Stored<PricedRoot>("", nullptr, 0);
    m_pricedRoot->gp = ZRNumber(500);
    m_pricedRoot->costs = ZRNumber(350);
    m_pricedRoot->costsPlus = ZRNumber(400);
    return m_pricedRoot;
  }
  void SetUp() override {
    Gld::SetUp();
    m_c = m_gld->AddGroup(nullptr, "C");
    Tree().ConnectLVItemWithGSGroup(m_p1, m_a);
    Tree().ConnectLVItemWithGSGroup(m_p2, m_b1);
    m_lv->GetLVGrunddaten()->SetFaktor(ZRNumber(1.1));
    // The length is given because the string contains a zero byte, at which a plain C string would
    // end. Switch 5 is off here, so groups without a share are left out, and levels up to 5 are
    // shown.
    m_gld->SetAuswertungParm(ZRString("\x01\x01\x01\x01\x01\x00\x05", 7));
    // Activation pairs the groups with LV groups of its own. Pair must therefore come afterwards,
    // or its priced groups would be replaced.
    m_lv->SetActiveGLD(m_gld, 1);
    ASSERT_EQ(m_lv->GetActiveGLD(), m_gld);
    Pair(m_a, 100, 60, 10, 1);
    Pair(m_b, 300, 200, 30, 1);
    Pair(m_b1, 120, 80, 12, 2);
    // The price is made empty rather than zero, the state of a group that has no share at all.
    Pair(m_c, 0, 0, 0, 1)->gp = ZRNumber();
    korvel::host::SetResourceString(2729, "Summe");
    korvel::host::SetResourceString(2769, "Rest");
    korvel::host::SetResourceString(2800, "LV");
    korvel::host::SetResourceString(9968, "Faktor");
    korvel::host::SetResourceString(9969, "Aufschlag");
    korvel::host::SetResourceString(9970, "LV mit Aufschlag");
  }
  // Takes the priced groups out of the tree before m_spies destroys them; the GLD groups live
  // longer, with the project, and would keep pointers to deleted objects.
  void TearDown() override {
    for (ZRGLDGroupItem* g : {m_a, m_b, m_b1, m_c}) g->SetBOItem(nullptr);
    korvel::host::ClearResourceStrings();
  }
  // Creates a priced LV group, pairs it with the GLD group and returns it for further changes.
  // m_spies owns it, and since it stores pointers, the address stays valid when the vector grows.
  PricedGroup* Pair(ZRGLDGroupItem* group, double gp, double costs, double quantity, int level) {
    auto& spy = m_spies.emplace_back(std::make_unique<PricedGroup>());
    spy->gp = ZRNumber(gp);
    spy->costs = ZRNumber(costs);
    spy->costsPlus = ZRNumber(costs + 10);
    spy->quantity = ZRNumber(quantity);
    spy->level = level;
    group->SetBOItem(spy.get());
    return spy.get();
  }
  // key | type | level | total price | costs | quantity per row
  static std::vector<std::string> Rows(ZRPtrArray<ZRModelObject*>* rows) {
    std::vector<std::string> out;
    for (ZRModelObject* object : *rows) {
      auto* row = static_cast<ZRGLDAuswertungItem*>(object);
      out.push_back(std::string(row->GetKey()) + "|" + std::to_string(row->GetItemTyp()) + "|" +
                    std::to_string(row->GetLevel()) + "|" + std::string(row->GetGP().Output()) + "|" +
                    std::string(row->GetKosten().Output()) + "|" + std::string(row->GetMenge().Output()));
    }
    return out;
  }

  PricedRoot* m_pricedRoot = nullptr;
  ZRGLDGroupItem* m_c = nullptr;
  std::vector<std::unique_ptr<PricedGroup>> m_spies;
};

// The rows an evaluation builds; deletes them with itself.
struct BuiltEvaluation {
  BuiltEvaluation(ZRLV* lv, ZRGLD* gld) : extraction(lv, gld) { extraction.CreateAuswertungsItemArray(); }
  // The extraction leaves its rows to the caller. The destructor body runs before the member is
  // destroyed, so the array can still be walked here.
  ~BuiltEvaluation() {
    for (ZRModelObject* row : *extraction.GetAuswertungsItemArray()) delete row;
  }
  ZRLVGLDAuswExclusion extraction;
};

}  // namespace

// B shows what is left after its subgroup: 300 - 120 = 180, 200 - 80 = 120, 30 - 12 = 18, while
// its sum row has the full values. C is missing as long as switch 5 is off.
TEST_F(GldEvaluation, GroupRowsSumRowsAndClosingRows) {
  BuiltEvaluation built(m_lv, m_gld);
  EXPECT_EQ(Rows(built.extraction.GetAuswertungsItemArray()),
            (std::vector<std::string>{
                "A|6|1|100|60|10", "Summe A|1|1|100|60|10",  // top level, no subgroups: equal values
                "B|6|1|180|120|18",                          // its own share
                "B1|6|2|120|80|12",                          // nested without subgroups: its row only
                "Summe B|1|1|300|200|30",
                "Rest|2|0|100|90|0",  // 500 - (100 + 300), 350 - (60 + 200)
                "LV|0|0|500|350|0", "Faktor|3|0|1,1|0|0",
                "Aufschlag|4|0|50|0|0",  // (1.1 - 1) x 500
                "LV mit Aufschlag|5|0|550|0|0"}));
  // Switch 5 lists the group without any share too, with its sum row.
  m_gld->SetAuswertungParm(ZRString("\x01\x01\x01\x01\x01\x01\x05", 7));
  BuiltEvaluation all(m_lv, m_gld);
  const auto rows = Rows(all.extraction.GetAuswertungsItemArray());
  // The ten rows from before plus two for C, which stand behind "Summe B" at index 4.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[5], "C|6|1|0|0|0");
  EXPECT_EQ(rows[6], "Summe C|1|1|0|0|0");
}

TEST_F(GldEvaluation, SurchargeRowsByFactor) {
  struct Case {
    ZRNumber factor;
    double amount, total;
  };
  // Just above 1 the surcharge counts as 0, while the total is still multiplied: 500 x 1.00000001
  // = 500.000005. Factor 0 gives a surcharge of (0 - 1) x 500 but leaves the total at 500, and an
  // empty factor behaves like 1.
  const Case cases[] = {{ZRNumber(1), 0, 500}, {ZRNumber(1.00000001), 0, 500.000005}, {ZRNumber(0.9), -50, 450},
                        {ZRNumber(0), -500, 500}, {ZRNumber(), 0, 500}};
  for (const Case& c : cases) {
    m_lv->GetLVGrunddaten()->SetFaktor(c.factor);
    BuiltEvaluation built(m_lv, m_gld);
    auto* rows = built.extraction.GetAuswertungsItemArray();
    // The surcharge and the total are the last two rows, so they are addressed from the end,
    // whatever number of groups comes before.
    const int n = rows->GetSize();
    EXPECT_NEAR(static_cast<ZRGLDAuswertungItem*>(rows->GetAt(n - 2))->GetGP().ToDouble(), c.amount, 1e-6)
        << c.factor.Output();
    EXPECT_NEAR(static_cast<ZRGLDAuswertungItem*>(rows->GetAt(n - 1))->GetGP().ToDouble(), c.total, 1e-6)
        << c.factor.Output();
  }
}

// Runs the report three times over the same source with different parameters; each run has to take
// up the parameter set just before it.
TEST_F(GldEvaluation, ReportWalksTheRowsByLevelAndSwitches) {
  ZRLVGLDAuswRptIntface source(m_lv);
  EXPECT_EQ(source.GetInterfaceId(), 8714u);
  EXPECT_EQ(source.GetRefObjectDescription()->GetRefObjectId(), 4664u);
  // Level byte 1 keeps levels 0 and 1: B1 goes.
  m_gld->SetAuswertungParm(ZRString("\x01\x00\x01\x01\x01\x00\x01", 7));
  korvel::report::ReportRun run = korvel::report::RunReport(source);
  ASSERT_EQ(run.top.lists.size(), 1u);
  const auto& rows = run.top.lists[0].rows;
  // Ten evaluation rows less B1, the one row on level 2.
  ASSERT_EQ(rows.size(), 9u);
  // 9634 level, 2667 key, 2676 quantity (switch 1 off), 2671 price
  auto field = [&](std::size_t row, unsigned id) {
    for (const auto& [fid, text] : rows[row].fields)
      if (fid == id) return text;
    return std::string("?");
  };
  EXPECT_EQ(field(2, 2667), "B");
  EXPECT_EQ(field(3, 2667), "Summe B");
  EXPECT_EQ(field(3, 9634), "1");
  EXPECT_EQ(field(3, 2671), "300");
  EXPECT_EQ(field(3, 2676), "");
  EXPECT_EQ(field(3, 2670), "200");
  // Header: the active GLD's name and the order-LV mark.
  EXPECT_EQ(run.top.fields.size(), 12u);
  // A parameter of six characters keeps level 0 only; a short one is read
  // with its missing characters off (no row is lost, nothing raises).
  m_gld->SetAuswertungParm(ZRString("\x01\x01\x00\x01\x01\x00", 6));
  run = korvel::report::RunReport(source);
  // Rest, LV, factor, surcharge and LV with surcharge are the five rows on level 0.
  EXPECT_EQ(run.top.lists[0].rows.size(), 5u);
  EXPECT_EQ(run.top.lists[0].rows[0].fields[5].second, "");  // 2670 costs, switch 2 off
  m_gld->SetAuswertungParm(ZRString());
  EXPECT_NO_THROW(run = korvel::report::RunReport(source));
  EXPECT_EQ(run.top.lists[0].rows.size(), 5u);
  EXPECT_EQ(run.top.lists[0].rows[4].fields[8].second, "");  // 2671 price, switch 0 missing: empty
}

// With no GLD active the report must end by itself: no text, no row array, no child to go to, and
// done from the start.
TEST_F(Gld, ReportWithoutActiveGldBuildsNothing) {
  ZRLVGLDAuswRptIntface source(m_lv);
  const korvel::report::ReportRun run = korvel::report::RunReport(source);
  EXPECT_EQ(korvel::report::Transcript(run), "");
  EXPECT_EQ(source.GetRows(), nullptr);
  EXPECT_EQ(source.GotoChild(8716, nullptr), 0);
  EXPECT_EQ(source.IsDone(), 1);
}

namespace {

// Two further LVs whose GLD copies of the fixture's GLD hold leaves: the
// first LV's under "B" and "A" and under a key of its own ("Z"), the second
// LV's under "B" and "B1".
class GldMerge : public Gld {
 protected:
  void SetUp() override {
    Gld::SetUp();
    // Brings the keys of the common GLD up to date before the copies are made from it.
    m_gld->GetTree()->UpdateKeyDictionary();
    for (int i = 0; i < 2; ++i) {
      LvKindDouble* lv = m_project.AddLV(LvKind::Plain, i == 0 ? "Los 1" : "Los 2");
      lv->realLoad = true;
      auto* root = new ZRLVRoot;
      lv->GetLeistItemAggr().Add(root);
      for (int k = 0; k < 3; ++k) {
        auto* pos = new ZRLVPosition;
        pos->SetOrdnungsZahl(ZRString(std::string(i == 0 ? "1." : "2.") + std::to_string(k + 1)));
        pos->SetParentRef(root);
        pos->SetChildNum(k);
        lv->GetLeistItemAggr().Add(pos);
        m_positions[i].push_back(pos);
      }
      ASSERT_NE(lv->GetLVItemTree(), nullptr);
      // The reference comes first; the LV's own copy of the GLD is then fetched with GetGldCopy.
      ASSERT_EQ(lv->AddReference(m_gld), 1);
      m_copies[i] = ZRLVGLDMerge::GetGldCopy(lv, m_gld);
      ASSERT_NE(m_copies[i], nullptr);
      m_lvs.Add(lv);
    }
    ZRGLDTree* t1 = m_copies[0]->GetTree();
    t1->ConnectGLDLVPos(m_positions[0][0], "B");
    t1->ConnectGLDLVPos(m_positions[0][1], "A");
    m_copies[0]->AddGroup(nullptr, "Z");
    // The key of the new group must be known before the next line, because connecting with an
    // unknown key does nothing.
    t1->UpdateKeyDictionary();
    t1->ConnectGLDLVPos(m_positions[0][2], "Z");
    ZRGLDTree* t2 = m_copies[1]->GetTree();
    t2->ConnectGLDLVPos(m_positions[1][0], "B");
    t2->ConnectGLDLVPos(m_positions[1][1], "B1");
  }
  // Every node below the root in pre-order: its key or OZ, its parent's
  // key and its place among its siblings.
  static std::vector<std::string> Shape(ZRGLDItem* root) {
    std::vector<std::string> out;
    std::vector<ZRGLDItem*> work{root};
    while (!work.empty()) {
      ZRGLDItem* node = work.back();
      work.pop_back();
      // Pushed from last to first, so the first child is taken from the stack next and the order
      // is pre-order.
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) work.push_back(ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)));
      if (node == root) continue;
      std::string name;
      if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node)) name = g->GetKey();
      // The number replaces the name for leaves alone; a group that is paired with an LV item by
      // activation keeps its key.
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node->GetBOItem()); item && node->IsGLDPosItem())
        name = item->GetOrdnungsZahl();
      auto* parent = dynamic_cast<ZRGLDGroupItem*>(node->GetGLDParent());
      out.push_back(name + "<" + (parent ? std::string(parent->GetKey()) : std::string("root")) + "@" +
                    std::to_string(node->GetIndex()));
    }
    return out;
  }
  // Searches the whole tree by key and gives null if no group has it. Children are visited last
  // first, which makes no difference while a key occurs once.
  static ZRGLDGroupItem* Group(ZRGLDItem* root, const char* key) {
    std::vector<ZRGLDItem*> work{root};
    while (!work.empty()) {
      ZRGLDItem* node = work.back();
      work.pop_back();
      if (auto* g = dynamic_cast<ZRGLDGroupItem*>(node); g && g->GetKey() == key) return g;
      for (int i = 0; i < node->GetNumChilds(); ++i) work.push_back(ZRGLDItem::FromNode(node->ZRNode::GetChildAt(i)));
    }
    return nullptr;
  }

  // The order of this list decides the order of the merged leaves within a group.
  ZRPtrArray<ZRLV*> m_lvs;
  ZRGLD* m_copies[2] = {nullptr, nullptr};
  std::vector<ZRLVPosition*> m_positions[2];
};

}  // namespace

// The merge borrows the leaves from both LVs' copies and gives them back when it is destroyed, so
// the shapes before and after must be equal, places included.
TEST_F(GldMerge, LeavesOfAllLvsGoUnderTheTargetGroupsAndComeBack) {
  const std::vector<std::string> before[2] = {Shape(m_copies[0]->GetRoot()), Shape(m_copies[1]->GetRoot())};
  ASSERT_EQ(before[0], (std::vector<std::string>{"A<root@0", "1.2<A@0", "B<root@1", "1.1<B@0", "B1<B@1",
                                                 "Z<root@2", "1.3<Z@0"}));
  {
    ZRLVGLDMerge merge(m_gld, m_lv, m_lvs);
    // No root before Merge has run.
    EXPECT_EQ(merge.GetRoot(), nullptr);
    ASSERT_EQ(merge.Merge(), 1);
    ZRGLDItem* root = merge.GetRoot();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(merge.GetLVCopy(), nullptr);
    EXPECT_NE(merge.GetLVCopy(), m_lv);
    EXPECT_EQ(merge.GetLVCopy()->GetName(), m_lv->GetName());
    EXPECT_EQ(merge.GetTree(), ZRLVGLDMerge::GetGldCopy(merge.GetLVCopy(), m_gld)->GetTree());
    // Before the first subgroup, in the order of the LV list; the key the
    // target lacks keeps its leaf.
    EXPECT_EQ(Keys(Group(root, "B")), (std::vector<std::string>{"1.1", "2.1", "B1"}));
    EXPECT_EQ(Keys(Group(root, "B1")), (std::vector<std::string>{"2.2"}));
    EXPECT_EQ(Keys(Group(root, "A")), (std::vector<std::string>{"1.2"}));
    EXPECT_EQ(Group(root, "Z"), nullptr);
    EXPECT_EQ(Keys(Group(m_copies[0]->GetRoot(), "Z")), (std::vector<std::string>{"1.3"}));
    // Moving the merge hands the undoing over: the moved-from one does nothing.
    ZRLVGLDMerge moved(std::move(merge));
    // Reading the moved-from object is intended: its LV copy is gone, so its destructor has
    // nothing left to undo.
    EXPECT_EQ(merge.GetLVCopy(), nullptr);
    EXPECT_EQ(moved.GetRoot(), root);
  }
  EXPECT_EQ(Shape(m_copies[0]->GetRoot()), before[0]);
  EXPECT_EQ(Shape(m_copies[1]->GetRoot()), before[1]);
  EXPECT_EQ(Shape(m_gld->GetRoot()), (std::vector<std::string>{"A<root@0", "B<root@1", "B1<B@0"}));
}

// MergeLVs also activates the merged GLD in the LV copy, so its destructor has to release the
// pairings with the positions as well as return the leaves.
TEST_F(GldMerge, ActivatedMergeReleasesThePairingsAndFailsWithoutACopy) {
  {
    ZRLVGLDMerge merge(m_gld, m_lv, m_lvs);
    ASSERT_EQ(merge.MergeLVs(), 1);
    ZRLV* copy = merge.GetLVCopy();
    ASSERT_NE(copy->GetActiveGLDPtr(), nullptr);
    EXPECT_EQ(copy->GetActiveGLDPtr()->GetRoot(), merge.GetRoot());
    EXPECT_NE(m_positions[1][0]->GetGLDItem(), nullptr);  // paired through the merged tree
  }
  EXPECT_EQ(m_positions[1][0]->GetGLDItem(), nullptr);
  EXPECT_EQ(Keys(Group(m_copies[1]->GetRoot(), "B")), (std::vector<std::string>{"2.1", "B1"}));

  // Without a common GLD the LV copy gets no GLD copy: nothing is merged.
  ZRLVGLDMerge none(nullptr, m_lv, m_lvs);
  EXPECT_EQ(none.Merge(), 0);
  EXPECT_EQ(none.GetRoot(), nullptr);
  // A, B and Z are still there, so the failed merge left the copy alone.
  EXPECT_EQ(m_copies[0]->GetRoot()->GetNumChilds(), 3);
}

// A breakdown row whose LV reference is no object id reads as naming no LV:
// the row loads, the user is told table, column and row, and the cell stays.
TEST_F(Gld, ADamagedLvReferenceReadsAsNoneAndIsTold) {
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  const std::string path = m_project.GetPath().string();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "UPDATE GLDSYS SET BOREF = 'Rohbau'", nullptr, nullptr, nullptr), SQLITE_OK);
  // Closed before the project's classes open the file again.
  sqlite3_close(raw);
  // Installed before the load, since the message is raised while the row is read.
  MessageLog log;
  auto db = ZRDatabase::Open(ZRString(path));
  ZRPersistent* back = nullptr;
  ASSERT_NO_THROW(back = db->LoadObject(m_gld->GetObjId()));
  auto* gld = dynamic_cast<ZRGLD*>(back);
  ASSERT_NE(gld, nullptr);
  EXPECT_EQ(gld->GetInternalName(), "Bauabschnitte");
  ASSERT_FALSE(log.texts.empty());
  const std::string told(log.texts[0]);
  // The text is searched for parts instead of compared whole, so the wording around table, column,
  // value and row id may change.
  EXPECT_NE(told.find("table GLDSYS: column BOREF holds \"Rohbau\""), std::string::npos) << told;
  EXPECT_NE(told.find(korvel::pid::Hex(m_gld->GetObjId())), std::string::npos) << told;
}

}  // namespace breakdown_gld_test
