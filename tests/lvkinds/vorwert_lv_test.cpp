// The previous-value LV as a kind: registration and initial state, copies,
// flag states, its base-data records on the road of a save, a copy and a
// reopen, the lists of its positions, formulas, the project's references and
// the element-assignment dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "common/RoundTrip.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVVorwert.h"
#include "lvkinds/ZRLvUrsLockItem.h"
#include "calc/ZRLVCalculations.h"
#include "platform/ZRBOElementZuordnungDlg.h"
#include "platform/ZRDatabase.h"

namespace lvkinds_vorwert_lv_test {

namespace {

using namespace korvel::test;

TEST(VorwertLv, IsRegisteredWithItsCategoryAndStartsInItsInitialState) {
  const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass("ZRLVVorwert");
  // The pointer looked up by name must be the class's own descriptor, since the category lookup
  // below goes by this same pointer.
  ASSERT_EQ(rc, ZRLVVorwert::GetThisClass());
  EXPECT_EQ(theClassManager.GetNumber("ZRLVVorwert"), 4682);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLVVorwert"), "ZRLV");
  ZRBOCategory& category = ZRLVVorwert::Category();
  EXPECT_EQ(ZRBOCategory::Find(rc), &category);
  EXPECT_EQ(category.GetNameId(), 4686u);
  EXPECT_EQ(category.GetShortNameId(), 4690u);
  EXPECT_EQ(category.GetIconId(), 16451u);
  EXPECT_EQ(category.GetFlags(), 3203u);
  EXPECT_EQ(category.GetCommandIds(), (std::vector<unsigned>{4492, 4686, 4413}));
  EXPECT_TRUE(category.GetOptionIds().empty());
  EXPECT_EQ(theClassManager.GetNumber("ZRLvUrsLockItem"), 19790);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLvUrsLockItem"), "ZRPersistent");
  ZRLvUrsLockItem lock;
  EXPECT_TRUE(lock.GetNumber().IsEmpty());
  lock.SetNumber(ZRNumber(4));
  // The caller owns what Dup returns, so the copy sits in a unique_ptr. The number 4 must come
  // along with it.
  std::unique_ptr<ZRModelObject> lockCopy(lock.Dup());
  EXPECT_EQ(static_cast<ZRLvUrsLockItem*>(lockCopy.get())->GetNumber(), ZRNumber(4));

  LvProject project;
  ZRLV* vw = project.AddAnyLV(LvKind::Vorwert, "VW");
  ZRLV* second = project.AddAnyLV(LvKind::Vorwert, "VW2");
  EXPECT_EQ(vw->GetMengenTyp(), 0);
  EXPECT_EQ(vw->GetKostenTyp(), 3);
  EXPECT_EQ(vw->GetLvType(), 1);
  EXPECT_EQ(vw->IsVorwertLV(), 1);
  // The four kind flags are added up so that one comparison covers them: with flags of 0 or 1 the
  // sum is 0 when none of them is set.
  EXPECT_EQ(vw->IsAngebotLV() + vw->IsAuftragsLV() + vw->IsSFCompLV() + vw->IsNachUnternehmerLV(), 0);
  // All previous-value LVs calculate with the one shared strategy.
  EXPECT_EQ(vw->GetLVCalculations(), &SharedVorwertLVCalculations());
  // Compared by address: a second LV must answer the very same strategy object, not an equal one
  // of its own.
  EXPECT_EQ(second->GetLVCalculations(), vw->GetLVCalculations());
}

TEST(VorwertLv, FlagStatesAndFreshCopies) {
  ZRLVVorwert lv;
  struct Case {
    int id;
    int state;
  };
  // Of the ids tried, 0, 23 and 56 answer state 2 and the rest 0. The id 57, right after 56, and
  // the negative -1 stand for ids that must fall back to 0.
  for (const Case& c : {Case{2, 0}, Case{11, 0}, Case{17, 0}, Case{20, 0}, Case{21, 0}, Case{22, 0}, Case{27, 0},
                        Case{31, 0}, Case{39, 0}, Case{49, 0}, Case{0, 2}, Case{23, 2}, Case{56, 2}, Case{57, 0},
                        Case{-1, 0}}) {
    EXPECT_EQ(lv.GetFlagState(c.id), c.state) << c.id;
    // A state counts as valid when it is not 0: id 23 with state 2 is valid, id 2 with state 0 is
    // not.
    EXPECT_EQ(lv.IsValidFlagState(c.id), c.state != 0) << c.id;
  }

  LvProject project;
  auto* source = project.Adopt(new ZRLVVorwert);
  source->SetName("VW");
  // Set away from the initial 0, so that the 0 expected of the copy below shows a fresh start and
  // not a value taken over.
  source->SetMengenTyp(1);
  auto* record = new ZRLVBasisdatenIpd;
  source->AddToBasisDatenIpd(record);
  // Makes sure the source really holds a record; otherwise the empty lists expected of the copy
  // and of the assigned LV would prove nothing.
  ASSERT_EQ(source->GetBasisDatenIpd()->GetSize(), 1);
  // Dup gives an LV in its initial state: quantity type 0, cost type 3, no name and no records.
  // Filling it is left to CopyLv, as the test of the copy further down shows.
  std::unique_ptr<ZRModelObject> dup(source->Dup());
  auto* copy = dynamic_cast<ZRLVVorwert*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetMengenTyp(), 0);
  EXPECT_EQ(copy->GetKostenTyp(), 3);
  EXPECT_EQ(copy->GetName(), "");
  EXPECT_EQ(copy->GetBasisDatenIpd()->GetSize(), 0);
  // Assignment takes the LV's part, never the other's records.
  ZRLVVorwert assigned;
  // Unlike Dup, assignment carries the name over; the two agree only in leaving the records
  // behind.
  assigned = *source;
  EXPECT_EQ(assigned.GetName(), "VW");
  EXPECT_EQ(assigned.GetBasisDatenIpd()->GetSize(), 0);
}

// A previous-value LV with the cost fixture's tree: records 2 and 4 of 01.10.
class VorwertRecords : public CostFixture {
 protected:
  // m_vw is the fixture's m_lv under its concrete type, not a second LV. The cast gives null if
  // the fixture made another kind, which the first test checks for all.
  VorwertRecords() : CostFixture(LvKind::Vorwert) { m_vw = dynamic_cast<ZRLVVorwert*>(m_lv); }
  // Reads the LV by its id over a new connection, so that only what was saved can show up. Each
  // call replaces m_second and with it the connection of the call before, so take no LV from an
  // earlier call any further. Null if the object is missing or of another class.
  ZRLVVorwert* Reopen(ZRLV* lv) {
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* back = dynamic_cast<ZRLVVorwert*>(m_second->LoadObject(lv->GetObjId()));
    // Called for its effect: the tree has to be read before positions can be looked up by their OZ
    // and asked for their records.
    if (back) back->GetLVItemTree();
    return back;
  }
  // The record numbers in list order, so that a test compares content and order at once. A null
  // list gives an empty vector, just as an empty list does.
  static std::vector<double> Numbers(ZRPtrArray<ZRLVBasisdatenIpd*>* records) {
    std::vector<double> out;
    for (int i = 0; records && i < records->GetSize(); ++i) out.push_back(records->GetAt(i)->GetOz().GetRawValue());
    return out;
  }
  // Null both for an unknown OZ and for an item that is no position, such as a group.
  static ZRLVPosition* PositionOf(ZRLV* lv, const char* oz) { return dynamic_cast<ZRLVPosition*>(lv->GetItemPtr(oz)); }

  ZRLVVorwert* m_vw = nullptr;
  // Keeps the connection of the last Reopen alive while its LV is in use. As a member of the
  // derived class it is destroyed before the base fixture's project.
  std::unique_ptr<ZRDatabase> m_second;
};

TEST_F(VorwertRecords, RecordsAreSavedThroughTheLvAndReachTheirPositionsOnLoad) {
  ASSERT_NE(m_vw, nullptr);
  EXPECT_EQ(m_vw->GetBasisDatenIpd()->GetSize(), 2);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  ZRLVVorwert* back = Reopen(m_lv);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBasisDatenIpd()->GetSize(), 2);
  ZRLVPosition* pos = PositionOf(back, "01.10");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(Numbers(pos->GetBasisDatenIpd()), (std::vector<double>{2, 4}));
  // Goes from the position to its record by number: record 4 must come back with its quantity 5,
  // not merely be counted.
  EXPECT_DOUBLE_EQ(ZRNumber(pos->GetBasisdatenReferenz(ZRNumber(4))->GetMenge()).GetRawValue(), 5);
  // Every record placed: the load leaves the LV unmodified.
  EXPECT_FALSE(back->IsModified());

  // Every column of a record, saved through the LV.
  m_records[0]->SetWaehrung(m_chf);
  m_records[0]->SetEinheit(m_m2);
  m_records[0]->SetBasis(m_fob);
  RoundTripOptions options;
  options.keep = {"LVREF", "LVPOSREF"};
  options.use["OZ"] = RtValue::OfReal(6);
  // The text holds a result and its formula, parted by a tab. The two have to agree: 2+0.5 gives
  // 2.5.
  options.use["MENGE"] = RtValue::OfText("2.5\t2+0.5");
  EXPECT_EQ(RoundTrip(m_records[0], m_lv, ReloadById(), options), "");
}

TEST_F(VorwertRecords, ARecordWhosePositionIsGoneLeavesTheLvAndMarksIt) {
  // A third record on the second position, which is then deleted with its row.
  Record(m_pos2, 7, ZRNumber(1));
  // This save has to come before the deletion, so that record 7 is stored with a reference to a
  // row that then goes away.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(m_lv->DeleteItemWithChildren(m_pos2), 1);
  // The stored record still names the deleted position's row.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  ZRLVVorwert* back = Reopen(m_lv);
  ASSERT_NE(back, nullptr);
  // The load dropped record 7, so the LV in memory differs from the file and must count as
  // modified; records 2 and 4 stay.
  EXPECT_TRUE(back->IsModified());
  EXPECT_EQ(Numbers(back->GetBasisDatenIpd().get()), (std::vector<double>{2, 4}));
  // Saving the LV as loaded brings the file in line with it. The next load then finds nothing to
  // drop and leaves the LV unmodified.
  ASSERT_EQ(m_second->Save(back), 1);
  ZRLVVorwert* again = Reopen(m_lv);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsModified());
  EXPECT_EQ(again->GetBasisDatenIpd()->GetSize(), 2);
}

TEST_F(VorwertRecords, RecordsAllMarkedDeletedGiveAnEmptyArray) {
  for (ZRLVBasisdatenIpd* r : m_records) m_pos->RemoveFromBasisDatenIpd(r);
  // The LV hands over an array that the caller owns. With no record left it must still be an array
  // of size 0, not null.
  std::unique_ptr<ZRPtrArray<ZRLVBasisdatenIpd*>> records = m_vw->GetBasisDatenIpd();
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(records->GetSize(), 0);
  EXPECT_EQ(m_pos->GetBasisDatenIpd()->GetSize(), 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ZRLVVorwert* back = Reopen(m_lv);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBasisDatenIpd()->GetSize(), 0);
}

TEST_F(VorwertRecords, ACopyThroughCopyLvOwnsCopiesOfTheRecords) {
  std::unique_ptr<ZRModelObject> made(m_vw->Dup());
  // Adopted by the project before the copy runs; release() gives up the local ownership, so that
  // the LV has one owner.
  auto* target = m_project.Adopt(dynamic_cast<ZRLVVorwert*>(made.release()));
  ASSERT_NE(target, nullptr);
  target->SetName("Kopie");
  ZRLVCopyParam param(m_lv, target);
  ASSERT_EQ(target->CopyLv(m_lv, &param, nullptr, 1, 0), 1);
  std::unique_ptr<ZRPtrArray<ZRLVBasisdatenIpd*>> copies = target->GetBasisDatenIpd();
  ASSERT_EQ(copies->GetSize(), 2);
  for (int i = 0; i < copies->GetSize(); ++i) {
    // New objects are needed, not the source's two records, and each must refer to a position of
    // the target. A reference left on the source would tie the two LVs together.
    EXPECT_NE(copies->GetAt(i), m_records[0]);
    EXPECT_NE(copies->GetAt(i), m_records[1]);
    ASSERT_NE(copies->GetAt(i)->GetPosRef(), nullptr);
    EXPECT_EQ(copies->GetAt(i)->GetPosRef()->GetLv(0), target);
  }
  ASSERT_EQ(m_project.GetDatabase()->Save(target), 1);
  // Reopens the target and not m_lv, so that the records found are those stored for the copy.
  ZRLVVorwert* back = Reopen(target);
  ASSERT_NE(back, nullptr);
  ZRLVPosition* pos = PositionOf(back, "01.10");
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(Numbers(pos->GetBasisDatenIpd()), (std::vector<double>{2, 4}));
  // The source keeps its own.
  EXPECT_EQ(Numbers(m_pos->GetBasisDatenIpd()), (std::vector<double>{2, 4}));
}

TEST_F(VorwertRecords, BuildArrayListsTheRootAndPositionsUntilTheNextSave) {
  ZRPtrArray<ZRLVItem*>& items = m_vw->GetBuildItemArray();
  // Copied into a vector of its own, as the call answers a reference to the LV's own array, which
  // the save further down empties.
  std::vector<ZRLVItem*> got;
  for (int i = 0; i < items.GetSize(); ++i) got.push_back(items.GetAt(i));
  // The internal position below 01.10 is left out.
  EXPECT_EQ(got, (std::vector<ZRLVItem*>{m_root, m_pos, m_pos2}));
  // Not kept in step with edits; the save empties it and the next call rebuilds.
  auto* late = new ZRLVPosition;
  late->SetOrdnungsZahl("01.30");
  ASSERT_EQ(m_lv->AddChild(m_group, late), 1);
  // Still the root and two positions, although 01.30 is already in the tree. After the save the
  // array is built again and counts 4.
  EXPECT_EQ(m_vw->GetBuildItemArray().GetSize(), 3);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(m_vw->GetBuildItemArray().GetSize(), 4);
}

TEST_F(VorwertRecords, TheDialogOffersItemsButInternalAndDeletedOnes) {
  ZRSColl<ZRListCtrlColumn> columns;
  // A column put in beforehand: the 5 expected after the call, and not 6, shows that the list is
  // cleared before it is filled.
  columns.Add(ZRListCtrlColumn(1, 1, 1));
  ZRLVVorwert::InitZuordnungsDlgColumns(columns);
  ASSERT_EQ(columns.GetSize(), 5);
  struct Col {
    unsigned id;
    int align, width;
  };
  const Col expected[] = {{6308, 0, 70}, {1091, 0, 60}, {6309, 0, 150}, {7589, 1, 100}, {7588, 1, 100}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(columns.GetAt(i).GetHeaderId(), expected[i].id);
    EXPECT_EQ(columns.GetAt(i).GetAlignment(), expected[i].align);
    EXPECT_EQ(columns.GetAt(i).GetWidth(), expected[i].width);
  }

  // Marked deleted only while the dialog is filled and then restored. The nodes read below are
  // those gathered during that call.
  m_pos2->SetDeleted(1);
  ZRBOElementZuordnungDlg dlg;
  m_vw->InitZuordnungsDlg(&dlg, false);
  m_pos2->SetDeleted(0);
  std::vector<const void*> offered;
  for (const auto& node : dlg.GetNodes()) offered.push_back(node.element);
  // Parents come before their children. 01.20 is missing as deleted, and so is the internal
  // position below 01.10, though 01.10 still gets the image of a position with children.
  EXPECT_EQ(offered, (std::vector<const void*>{m_root, m_group, m_pos}));
  ASSERT_EQ(dlg.GetRows().size(), 2u);
  EXPECT_EQ(dlg.GetRows()[1].columns[0], "01.10");
  EXPECT_EQ(dlg.GetNodes()[0].text, "LV");
  EXPECT_EQ(dlg.GetNodes()[2].image, 3705u);  // a position with children
  EXPECT_EQ(dlg.GetNodes()[1].image, 2528u);  // a group

  // An LV whose load makes no tree offers nothing.
  LvSpyOf<ZRLVVorwert> empty;
  // With the tree held back, the call has to cope with an LV that has no root and leave the dialog
  // empty.
  empty.makeTree = false;
  ZRBOElementZuordnungDlg none;
  empty.InitZuordnungsDlg(&none, false);
  EXPECT_TRUE(none.GetNodes().empty());
}

TEST_F(VorwertRecords, LastGroupForInsertIsTheDeepestLastGroup) {
  auto* a = new ZRLVGroup;
  auto* b = new ZRLVGroup;
  auto* c = new ZRLVGroup;
  auto* p = new ZRLVPosition;
  a->SetOrdnungsZahl("02");
  b->SetOrdnungsZahl("03");
  c->SetOrdnungsZahl("03.01");
  p->SetOrdnungsZahl("04");
  ASSERT_EQ(m_lv->AddChild(m_root, a), 1);
  ASSERT_EQ(m_lv->AddChild(m_root, b), 1);
  ASSERT_EQ(m_lv->AddChild(b, c), 1);
  ASSERT_EQ(m_lv->AddChild(m_root, p), 1);
  // Under the root, 04 comes last but is a position, so the last group is 03; its own last group
  // is 03.01, which has none below it and is the answer.
  EXPECT_EQ(m_vw->GetLastGroupForInsertPositions(m_root), c);
  EXPECT_EQ(m_vw->GetLastGroupForInsertPositions(m_pos2), nullptr);
  // A group without groups below it answers null and not itself, just as a position does. Callers
  // have to handle that case.
  EXPECT_EQ(m_vw->GetLastGroupForInsertPositions(c), nullptr);
}

// A cost line that records its recalculations.
class RecordingLine : public ZRLVKostenAnsatzItem {
 public:
  explicit RecordingLine(std::vector<std::string>& log) : m_log(log) {}
  void RecalcAnsatz() override { m_log.push_back(m_name + " Ansatz"); }
  void RecalcKLF() override { m_log.push_back(m_name + " KLF"); }
  void RecalcMenge() override { m_log.push_back(m_name + " Menge"); }
  std::string m_name;

 private:
  std::vector<std::string>& m_log;
};

TEST_F(VorwertRecords, RecalcFormulasRecomputesLeafLinesOnly) {
  std::vector<std::string> log;
  auto* parent = new RecordingLine(log);
  parent->m_name = "parent";
  auto* leaf = new RecordingLine(log);
  leaf->m_name = "leaf";
  parent->SetKostenArt(m_mat, 0);
  leaf->SetKostenArt(m_mat, 0);
  // 01.20 has no children: its estimate is visited. 01.10 has an internal
  // position, so its own estimate is not.
  auto* root = new ZRLVKostenAnsatzRoot;
  m_pos2->SetKostenAnsatzTree(root);
  root->SetPosition(m_pos2);
  root->AddChild(parent);
  // Having a child makes the parent line a non-leaf, so it must be missing from the log although
  // it has a cost type like the leaf.
  parent->AddChild(leaf);
  auto* unvisited = new RecordingLine(log);
  unvisited->m_name = "01.10";
  unvisited->SetKostenArt(m_mat, 0);
  // Hung into the estimate of 01.10. If the walk went into positions that have children, this line
  // would show up in the log.
  m_kasRoot->AddChild(unvisited);
  m_vw->RecalcFormulas(m_root);
  // The order counts as well as the set: Ansatz, then KLF, then Menge, each once for the leaf.
  EXPECT_EQ(log, (std::vector<std::string>{"leaf Ansatz", "leaf KLF", "leaf Menge"}));
  log.clear();
  // A null start item is allowed and does nothing; it does not stand for the whole LV.
  m_vw->RecalcFormulas(nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(VorwertRecords, IsReferencedFollowsTheProjectsStoredLinks) {
  EXPECT_FALSE(m_vw->IsReferenced());
  ZRLV* offer = m_project.AddAnyLV(LvKind::Angebot, "AN");
  ASSERT_EQ(offer->GetLVGrunddaten()->AddVorwert(m_lv), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  // Both LVs are saved before asking again, since the answer is expected to come from the stored
  // links and not from the one just made in memory.
  ASSERT_EQ(m_project.GetDatabase()->Save(offer), 1);
  EXPECT_TRUE(m_vw->IsReferenced());
}

}  // namespace

}  // namespace lvkinds_vorwert_lv_test
