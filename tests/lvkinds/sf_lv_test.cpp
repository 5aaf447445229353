// The SF LV and the SF component LV: registration and kind, flag states and
// fresh copies, their links to SF component LVs (lists, the assignment
// record, applying it, the checks), the rescaling of child quantities, the
// generation of an SF LV from a source LV and the SF structure report.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "common/ScopedSwitch.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRMessages.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRLVCopyParam.h"
#include "lvkinds/ZRSFGenerateLV.h"
#include "lvkinds/ZRSFLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRPMSBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRSFStruktKEInterface.h"
#include "support/ZRException.h"

namespace lvkinds_sf_lv_test {

namespace {

using namespace korvel::test;

ZRNumber N(double v) { return ZRNumber(v); }

TEST(SFLvKinds, AreRegisteredWithTheirCategoriesAndAnswerTheirKinds) {
  struct Case {
    const char* name;
    unsigned short number;
    ZRBOCategory* category;
    unsigned nameId, shortNameId, iconId, flags;
  };
  // One row per class, with the expected ids written out as literals. Both classes share the base
  // ZRLV and the same command ids.
  for (const Case& c : {Case{"ZRSFLV", 8532, &ZRSFLV::Category(), 8531, 8530, 16552, 8772},
                        Case{"ZRSFLVComp", 8529, &ZRSFLVComp::Category(), 8528, 8712, 16551, 8773}}) {
    const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(c.name);
    ASSERT_NE(rc, nullptr) << c.name;
    EXPECT_EQ(theClassManager.GetNumber(c.name), c.number);
    EXPECT_STREQ(theClassManager.GetBaseClassName(c.name), "ZRLV");
    EXPECT_EQ(ZRBOCategory::Find(rc), c.category);
    EXPECT_EQ(c.category->GetNameId(), c.nameId);
    EXPECT_EQ(c.category->GetShortNameId(), c.shortNameId);
    EXPECT_EQ(c.category->GetIconId(), c.iconId);
    EXPECT_EQ(c.category->GetFlags(), c.flags);
    EXPECT_EQ(c.category->GetCommandIds(), (std::vector<unsigned>{4492, 8528, 4413}));
  }

  ZRSFLV sf;
  ZRSFLVComp comp;
  EXPECT_EQ(sf.GetLvType(), 0);
  EXPECT_EQ(comp.GetLvType(), 1);
  // The answers are added up: 2 means that both questions are answered with 1, and 0 that neither
  // is. An SF LV thus also counts as an offer LV, and an SF component LV as a previous-value LV.
  EXPECT_EQ(sf.IsSFLV() + sf.IsAngebotLV(), 2);
  EXPECT_EQ(sf.IsSFCompLV() + sf.IsVorwertLV(), 0);
  EXPECT_EQ(comp.IsSFCompLV() + comp.IsVorwertLV(), 2);
  EXPECT_EQ(comp.IsSFLV() + comp.IsAngebotLV(), 0);
  for (ZRLV* lv : {static_cast<ZRLV*>(&sf), static_cast<ZRLV*>(&comp)}) {
    for (int id = -1; id <= 57; ++id) {
      // These are the ids that are off for the offer LV, and 22 in addition.
      const bool off = id < 0 || id > 56 || id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
      EXPECT_EQ(lv->GetFlagState(id), off ? 0 : 2) << id;
      EXPECT_EQ(lv->IsValidFlagState(id), !off) << id;
    }
    ZRPtrArray<const ZRRuntimeClass*> base, own;
    // The qualified call bypasses the override and gives the base list alone. The kind's own list
    // must be that list followed by exactly two more classes, in this order.
    lv->ZRLV::NeedStammdatenTypes(base);
    lv->NeedStammdatenTypes(own);
    ASSERT_EQ(own.GetSize(), base.GetSize() + 2);
    EXPECT_EQ(own.GetAt(base.GetSize()), ZRAusbaustufe::GetThisClass());
    EXPECT_EQ(own.GetAt(base.GetSize() + 1), ZRPMSBO::GetThisClass());
    // References are one-sided: both kinds accept a component LV and a cost structure, but neither
    // accepts an SF LV.
    EXPECT_EQ(lv->CanReference(ZRSFLVComp::GetThisClass()), 1);
    EXPECT_EQ(lv->CanReference(ZRKostenstruktur::GetThisClass()), 1);
    EXPECT_EQ(lv->CanReference(ZRSFLV::GetThisClass()), 0);
  }
}

TEST(SFLvKinds, CopiesAreFreshAndTheSFLvKeepsItsProtectionOverReInitialize) {
  // The protection depends on this switch, so it has to be on before the LV is made and toggled.
  ScopedSwitch protection("WithLSTBSchutz", true);
  LvProject project;
  auto* sf = dynamic_cast<ZRSFLV*>(project.AddAnyLV(LvKind::SFLV, "SF"));
  ASSERT_NE(sf, nullptr);
  // The name and this quantity type differ from a new LV's values, so the empty name and the 0 on
  // the copy show that Dup builds a fresh object.
  sf->SetMengenTyp(2);
  ASSERT_TRUE(sf->IsModifyAllowedGroupOrPosition());
  sf->ToggleModifyAllowedGroupOrPosition();
  ASSERT_FALSE(sf->IsModifyAllowedGroupOrPosition());

  std::unique_ptr<ZRModelObject> dup(sf->Dup());
  auto* copy = dynamic_cast<ZRSFLV*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "");
  EXPECT_EQ(copy->GetMengenTyp(), 0);
  ZRLV* comp = project.AddAnyLV(LvKind::SFLVComp, "K");
  std::unique_ptr<ZRModelObject> compDup(comp->Dup());
  ASSERT_NE(dynamic_cast<ZRSFLVComp*>(compDup.get()), nullptr);
  EXPECT_EQ(static_cast<ZRLV*>(compDup.get())->GetName(), "");

  // The protection was toggled on above, and reinitialising must not fall back to the state of a
  // new LV, in which changes are allowed.
  sf->ReInitialize();
  EXPECT_FALSE(sf->IsModifyAllowedGroupOrPosition());
}

// An SF LV and SF component LVs with real trees in one project.
class SFLinks : public ::testing::Test {
 protected:
  // Makes a spy LV in the project and turns on its real loading straight away, before a test asks
  // for the tree.
  ZRLV* Lv(LvKind kind, const char* name) {
    ZRLV* lv = m_project.AddSpyLV(kind, name);
    Spy(lv)->realLoad = true;
    return lv;
  }
  static ZRLVItem* Root(ZRLV* lv) { return ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()); }
  // Hangs a new position below the given parent and sets its LV quantity only once it is in the
  // tree. The number goes in as it stands, so a caller must pass the full OZ, such as "1.10" below
  // group "1".
  static ZRLVPosition* Position(ZRLV* lv, ZRLVItem* parent, const char* oz, double quantity = 1) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(parent, p);
    p->SetLVMenge(N(quantity), 0);
    return p;
  }
  // Starts the walk at the LV itself. With 0 only its direct references are listed, with 1 also
  // what those refer to, in the order in which they are reached.
  static std::vector<ZRLV*> Array(ZRLV* lv, int recursive) {
    ZRPtrArray<ZRLV*> out;
    lv->GetVorwertArray(lv, out, recursive);
    return std::vector<ZRLV*>(out.begin(), out.end());
  }
  // Turns a record's list into a vector that can be compared in one step. A null list counts as
  // empty.
  static std::vector<ZRBO*> Bos(const ZRPtrArray<ZRBO*>* list) {
    return list ? std::vector<ZRBO*>(list->begin(), list->end()) : std::vector<ZRBO*>();
  }
  // Answers the first record of the kind, or null if there is none. Most callers use the result
  // unchecked, as kind 8611 must be present for them.
  ZRBOZuordnung* Record(ZRBOZuordnungArray& list, int kind) {
    for (ZRBOZuordnung* r : list)
      if (r->GetKind() == kind) return r;
    return nullptr;
  }
  ZRKostenstruktur* CostStructure(const char* name) {
    auto* ks = new ZRKostenstruktur;
    ks->SetName(name);
    m_project.AdoptBO(ks);
    return ks;
  }

  LvProject m_project;
};

// With A to B to C, the recursive list of A is B, C and the direct one is just B. Once B refers
// back to A, the start LV itself is listed once, and the walk ends there instead of circling.
TEST_F(SFLinks, VorwertArrayFollowsChainsAndStopsAtCycles) {
  ZRLV* a = Lv(LvKind::SFLVComp, "A");
  ZRLV* b = Lv(LvKind::SFLVComp, "B");
  ZRLV* c = Lv(LvKind::SFLVComp, "C");
  ASSERT_EQ(a->AddReference(b), 1);
  ASSERT_EQ(b->AddReference(c), 1);
  EXPECT_EQ(Array(a, 1), (std::vector<ZRLV*>{b, c}));
  EXPECT_EQ(Array(a, 0), (std::vector<ZRLV*>{b}));
  ASSERT_EQ(b->RemoveReference(c), 1);
  ASSERT_EQ(b->AddReference(a), 1);
  EXPECT_EQ(Array(a, 1), (std::vector<ZRLV*>{b, a}));
}

TEST_F(SFLinks, PositionsAreFoundByExactOzInReferencedComponentsOnly) {
  ZRLV* sf = Lv(LvKind::SFLV, "SF");
  ZRLV* comp = Lv(LvKind::SFLVComp, "K");
  ZRLV* other = Lv(LvKind::SFLVComp, "L");
  auto* group = new ZRLVGroup;
  group->SetOrdnungsZahl("1");
  comp->GetLVItemTree()->AddChild(Root(comp), group);
  ZRLVPosition* p = Position(comp, group, "1.10");
  // Without any reference nothing is asked of the component.
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1.10"), nullptr);
  ASSERT_EQ(sf->AddReference(comp), 1);
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1.10"), p);
  // The numbers are compared as text: "1.1" is neither a shorter way to write "1.10" nor a prefix
  // match.
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1.1"), nullptr);
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1"), nullptr);  // a group is no answer
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, ""), nullptr);
  // The LV now has a reference, but not to this component, and that raises an exception. With no
  // reference at all, as further up, the answer is simply null.
  EXPECT_THROW(sf->GetVorwertItemPtr(other, "1.10"), ZRRangeException);
}

TEST_F(SFLinks, TheAssignmentRecordListsTheProjectsComponentsButTheLvItself) {
  ZRLV* comp = Lv(LvKind::SFLVComp, "K");
  ZRLV* second = Lv(LvKind::SFLVComp, "L");
  ZRLV* third = Lv(LvKind::SFLVComp, "M");
  Lv(LvKind::Vorwert, "VW");
  // The third component is referenced before the second on purpose. The selection must then read
  // third, second, while the candidates come as second, third, so the two orders can be told
  // apart.
  ASSERT_EQ(comp->AddReference(third), 1);
  ASSERT_EQ(comp->AddReference(second), 1);
  // The candidates are the stored business objects of the project.
  for (ZRLV* lv : {comp, second, third}) m_project.GetDatabase()->Save(lv);
  ZRBOZuordnungArray list;
  comp->CreateZuordnungsArray(list);
  ZRBOZuordnung* record = Record(list, 8611);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(list.GetAt(list.GetSize() - 1), record);
  EXPECT_EQ(record->IsMultiple(), 1);
  EXPECT_EQ(Bos(record->GetCandidates()), (std::vector<ZRBO*>{second, third}));
  EXPECT_EQ(Bos(record->GetSelection()), (std::vector<ZRBO*>{third, second}));
  EXPECT_EQ(Record(list, 4686), nullptr);
  RemoveRefState state = REMOVEREF_NONE;
  // The return value is a message id, and the reason comes back through the state argument, which
  // is therefore set to none beforehand.
  EXPECT_EQ(record->CheckRemove(comp, second, list, state), 9774u);
  EXPECT_EQ(state, REMOVEREF_IN_USE);
  // Each CreateZuordnungsArray is paired with a release on the same LV, which also lets one list
  // variable serve several LVs in turn.
  comp->ReleaseZuordnungsArray(list);
}

// A check answers 0 when the link may be made and 6183 when it is refused. Three causes are
// covered for a component: the LV itself, one whose chain leads back to it, and one with another
// cost structure.
TEST_F(SFLinks, ChecksRefuseTheLvItselfCyclesAndOtherCostStructures) {
  ZRKostenstruktur* ks = CostStructure("KS");
  ZRKostenstruktur* other = CostStructure("KS2");
  auto* sf = dynamic_cast<ZRSFLV*>(Lv(LvKind::SFLV, "SF"));
  auto* a = dynamic_cast<ZRSFLVComp*>(Lv(LvKind::SFLVComp, "A"));
  ZRLV* b = Lv(LvKind::SFLVComp, "B");
  ZRLV* c = Lv(LvKind::SFLVComp, "C");
  ZRLV* foreign = Lv(LvKind::SFLVComp, "F");
  // These four share one cost structure, so the refusal of B can only come from its reference to
  // A. Only the foreign component has a different one.
  for (ZRLV* lv : {static_cast<ZRLV*>(sf), static_cast<ZRLV*>(a), b, c})
    lv->GetLVGrunddaten()->SetKostenstruktur(ks);
  foreign->GetLVGrunddaten()->SetKostenstruktur(other);
  ASSERT_EQ(b->AddReference(a), 1);  // b's chain reaches a
  ZRBOZuordnungArray list;
  a->CreateZuordnungsArray(list);
  EXPECT_EQ(a->CheckCompVerknuepfung(c, list), 0u);
  EXPECT_EQ(a->CheckCompVerknuepfung(a, list), 6183u);
  EXPECT_EQ(a->CheckCompVerknuepfung(b, list), 6183u);
  EXPECT_EQ(a->CheckCompVerknuepfung(foreign, list), 6183u);
  // The record must give the same answer as the direct call, since it is the record that an edited
  // assignment list asks.
  EXPECT_EQ(Record(list, 8611)->Check(a, b, list), 6183u);
  a->ReleaseZuordnungsArray(list);
  sf->CreateZuordnungsArray(list);
  EXPECT_EQ(sf->CheckCompVerknuepfung(c, list), 0u);
  EXPECT_EQ(sf->CheckCompVerknuepfung(foreign, list), 6183u);
  RemoveRefState state = REMOVEREF_NONE;
  EXPECT_EQ(sf->CheckRemoveComp(c, list, state), 9774u);
  EXPECT_EQ(state, REMOVEREF_IN_USE);
  sf->ReleaseZuordnungsArray(list);
}

// An SF LV that records the change flags its refresh sees.
class FlagProbeSFLV : public ZRSFLV {
 public:
  std::vector<std::vector<int>> seen;
  // Replaces the refresh and does not call the base. The flags are copied one by one because they
  // are already back at 0 when ApplyVerknuepfungen returns, so this is the moment to see them.
  void UpdateLV() override {
    std::vector<int> flags;
    for (int i = 0; i < GetChangedFlags().GetSize(); ++i) flags.push_back(GetChangedFlags().GetAt(i));
    seen.push_back(flags);
  }
};

TEST_F(SFLinks, ApplyingTheRecordRelinksCutsDeselectedLinksAndTakesACostStructure) {
  ZRKostenstruktur* ks = CostStructure("KS");
  // The probe class is not made by the Lv helper, so its name and its tree have to be set up by
  // hand.
  auto* sf = m_project.Adopt(new FlagProbeSFLV);
  sf->SetName("SF");
  sf->LoadLVTree(false);
  ZRLV* k1 = Lv(LvKind::SFLVComp, "K1");
  ZRLV* k2 = Lv(LvKind::SFLVComp, "K2");
  k2->GetLVGrunddaten()->SetKostenstruktur(ks);
  ZRLVPosition* source1 = Position(k1, Root(k1), "1");
  ZRLVPosition* source2 = Position(k2, Root(k2), "2");
  ASSERT_NE(sf->GetLVItemTree(), nullptr);
  ZRLVPosition* p1 = Position(sf, Root(sf), "01");
  ZRLVPosition* p2 = Position(sf, Root(sf), "02");
  // The reference comes first and the position's link second: a position is linked only into a
  // component that its LV refers to.
  ASSERT_EQ(sf->AddReference(k1), 1);
  p1->SetVorwertPtr(source1, 1);

  // The first newly referenced component with a cost structure lends it.
  ZRBOZuordnungArray list;
  sf->CreateZuordnungsArray(list);
  // K1 is already in the selection, so the record now names K1 and K2. Neither the SF LV nor K1
  // was given a cost structure, which leaves K2 to lend its own.
  Record(list, 8611)->GetSelection()->Add(k2);
  EXPECT_EQ(sf->ApplyVerknuepfungen(list), 1);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(sf->GetLVGrunddaten()->GetKostenstrukturPtr(), ks);
  p2->SetVorwertPtr(source2, 1);

  // The same selection in another order: every reference is re-added in
  // that order, flag 4 is up while the LV refreshes, no link is cut.
  sf->seen.clear();
  sf->CreateZuordnungsArray(list);
  ZRPtrArray<ZRBO*>* selection = Record(list, 8611)->GetSelection();
  // Emptying and refilling the selection changes only its order, from K1, K2 to K2, K1. The
  // references must follow that order, while both position links survive the relinking.
  selection->RemoveAll();
  selection->Add(k2);
  selection->Add(k1);
  EXPECT_EQ(sf->ApplyVerknuepfungen(list), 1);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k2, k1}));
  ASSERT_EQ(sf->seen.size(), 1u);
  EXPECT_EQ(sf->seen[0].at(4), 1);
  EXPECT_EQ(sf->seen[0].at(2), 0);
  // The change flags are raised only for the refresh. Each must be down again afterwards, or the
  // next refresh would see changes that are long done.
  for (int index : {2, 4, 7}) EXPECT_EQ(sf->GetChangedFlags().GetAt(index), 0) << index;
  EXPECT_EQ(p1->GetVorwert(), source1);
  EXPECT_EQ(p2->GetVorwert(), source2);

  // Deselecting K1 cuts the link into it; selecting it again does not relink.
  sf->CreateZuordnungsArray(list);
  Record(list, 8611)->GetSelection()->RemoveAll();
  Record(list, 8611)->GetSelection()->Add(k2);
  sf->ApplyVerknuepfungen(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k2}));
  EXPECT_EQ(p1->GetVorwert(), nullptr);
  EXPECT_EQ(p2->GetVorwert(), source2);
  // Works on with the same list instead of a new one. K1 is appended behind K2, and the order of
  // the references shows this.
  Record(list, 8611)->GetSelection()->Add(k1);
  sf->ApplyVerknuepfungen(list);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k2, k1}));
  EXPECT_EQ(p1->GetVorwert(), nullptr);
}

TEST_F(SFLinks, ApplyingIsRefusedWhenTheLvMayNotBeChanged) {
  ZRLV* sf = Lv(LvKind::SFLV, "SF");
  ZRLV* k1 = Lv(LvKind::SFLVComp, "K1");
  ZRLV* k2 = Lv(LvKind::SFLVComp, "K2");
  ZRLVPosition* source = Position(k1, Root(k1), "1");
  ZRLVPosition* p = Position(sf, Root(sf), "01");
  ASSERT_EQ(sf->AddReference(k1), 1);
  p->SetVorwertPtr(source, 1);
  // The edited list drops K1 and takes K2.
  ZRBOZuordnungArray list;
  sf->CreateZuordnungsArray(list);
  Record(list, 8611)->GetSelection()->RemoveAll();
  Record(list, 8611)->GetSelection()->Add(k2);
  // Stored only after the list was edited, and stored at all so that the second connection can
  // load the LV and take its lock.
  m_project.GetDatabase()->Save(sf);
  // Another session holds the LV's lock.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(sf->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  // Makes sure that the lock really blocks changes. Without this the unchanged references below
  // would prove nothing.
  ASSERT_EQ(sf->IsModifyAllowed(1), 0);
  // The answer is 1 although nothing is applied, so the return value does not reveal a refusal.
  // The old reference and the position's link are what to look at.
  EXPECT_EQ(sf->ApplyVerknuepfungen(list), 1);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k1}));
  EXPECT_EQ(p->GetVorwert(), source);
}

struct ActualizeRecorder {
  std::vector<void*> fired;
  // Has the signature the action pool calls. Only the data pointer is kept, which here is the item
  // concerned, so the vector shows which items were reported and in what order.
  void On(void* /*source*/, unsigned /*id*/, long /*parameter*/, void* data) { fired.push_back(data); }
};

// A child's quantity is multiplied by the parent's old quantity over its new one: 4 with a change
// from 10 to 20 gives 4 * 10 / 20 = 2. If the old quantity is empty or the new one is 0 there is
// no usable ratio, and the child keeps its 4 while the parent still takes the new value.
TEST_F(SFLinks, ChildQuantitiesAreRescaledOldOverNew) {
  auto* comp = dynamic_cast<ZRSFLVComp*>(Lv(LvKind::SFLVComp, "K"));
  ZRLVPosition* parent = Position(comp, Root(comp), "1", 10);
  ZRLVPosition* child = Position(comp, parent, "1.1", 4);
  auto* bound = new ZRLVInternPosition;
  comp->GetLVItemTree()->AddChild(parent, bound);
  bound->SetLVMenge(N(4), 0);
  // This flag makes the internal position one with a quantity reference, which exempts it from the
  // rescaling.
  bound->SetFlag(28, 'G');
  ActualizeRecorder rec;
  std::vector<void*>& fired = rec.fired;
  theActionPool.AddAction(new ZRAction<ActualizeRecorder>(&rec, &ActualizeRecorder::On), comp,
                          ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
  struct Case {
    double oldQuantity;  // NaN: empty
    double newQuantity;
    double childAfter;
  };
  // The table holds plain doubles, so an empty quantity is stored as its raw value, and FromRaw
  // turns it back into an empty number.
  const double empty = ZRNumber().GetRawValue();
  for (const Case& c : {Case{10, 20, 2}, Case{empty, 20, 4}, Case{10, 0, 4}}) {
    parent->SetLVMenge(ZRNumber::FromRaw(c.oldQuantity), 0);
    child->SetLVMenge(N(4), 0);
    // Setting up the quantities may already report items, so the record is emptied directly before
    // the call under test.
    fired.clear();
    comp->CalcChildQuantities(0, parent, N(c.newQuantity));
    EXPECT_DOUBLE_EQ(ZRNumber(parent->GetLVMenge()).GetRawValue(), c.newQuantity);
    EXPECT_DOUBLE_EQ(ZRNumber(child->GetLVMenge()).GetRawValue(), c.childAfter) << c.oldQuantity;
    // An internal position with a quantity reference keeps its quantity.
    EXPECT_DOUBLE_EQ(ZRNumber(bound->GetLVMenge()).GetRawValue(), 4);
    // Both children are reported in tree order in each case, including the one that keeps its
    // quantity and the cases in which no rescaling takes place.
    EXPECT_EQ(fired, (std::vector<void*>{child, bound}));
  }
  // Only position items are rescaled.
  fired.clear();
  // The root is no position item, so the call must return without reporting anything.
  comp->CalcChildQuantities(0, Root(comp), N(5));
  EXPECT_TRUE(fired.empty());
  // The pool is global and the recorder is a local variable. Its action has to go before the test
  // ends, or a later event would call into a dead object.
  theActionPool.RemoveAllActionsOf(&rec);
}

// ---- generation ---------------------------------------------------------------------------------------

// The generator with its steps at hand.
class OpenGenerator : public ZRSFGenerateLV {
 public:
  using ZRSFGenerateLV::ChangeKostTreeForAuftrag;
};

// The cost fixture's offer LV as source; the positions 01.10 (with an
// internal position) and 01.20 carry the LV quantities 3 and 5.
class SFGenerate : public CostFixture {
 protected:
  SFGenerate() : CostFixture(LvKind::Angebot) {
    m_pos->SetLVMenge(N(3), 0);
    m_pos2->SetLVMenge(N(5), 0);
    m_gen.SetLV(m_lv);
    // The generator is given a pointer, not a copy of its own to fill, so a test can still change
    // fields of m_param right up to Run.
    m_gen.SetCopyParamPtr(&m_param);
    m_gen.SetNewLVName("SF neu");
  }
  // A new SF LV with the test's own hold and the one Run lets go of.
  ZRSFLV* NewSF() {
    auto* sf = new ZRSFLV;
    sf->IncrRefCounter();
    sf->IncrRefCounter();
    m_gen.SetNewLVPtr(sf);
    return sf;
  }
  // Walks the tree with a stack of its own and lists the position items in tree order, internal
  // positions included. For this fixture's offer that makes three: 01.10, its internal position
  // and 01.20.
  static std::vector<ZRLVLeistungsItem*> PosItems(ZRLV* lv) {
    std::vector<ZRLVLeistungsItem*> out;
    std::vector<ZRNode*> stack{lv->GetLVItemTree()->GetRoot()};
    while (!stack.empty()) {
      ZRNode* node = stack.back();
      stack.pop_back();
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node); item && item->IsLVItemPosItem()) out.push_back(item);
      // Children are pushed from last to first, so that the first one is popped next and the order
      // stays that of the tree.
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
    }
    return out;
  }
  // Answers the first item in tree order with exactly this OZ, or null. Where duplicates matter, a
  // test has to look for them separately.
  ZRLVLeistungsItem* ByOz(ZRLV* lv, const char* oz) {
    for (ZRLVLeistungsItem* item : PosItems(lv))
      if (item->GetOrdnungsZahl() == oz) return item;
    return nullptr;
  }
  // The generated LV let go of, then read back over a new connection with
  // its tree; null when it was not stored or does not come back.
  ZRLV* Reopened(ZRSFLV* sf) {
    // The stored state and the id are read before Delete, since the LV may be gone after it.
    // Callers must not use their pointer after this call either.
    const bool stored = sf->IsStored();
    const ZRPObjId id = sf->GetObjId();
    sf->Delete();
    if (!stored) return nullptr;
    m_reopened = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* back = dynamic_cast<ZRLV*>(m_reopened->LoadObject(id));
    // Asks for the tree here, so that an LV that loads without one is answered as null too.
    return back && back->GetLVItemTree() ? back : nullptr;
  }
  // A previous-value LV of the offer with the position "7" and below it the
  // internal positions "7.1", "7.2", ... with these short texts, each with a
  // MAT line of the quantity; answers the position.
  ZRLVPosition* PreviousValueWithInternals(const char* name, const std::vector<const char*>& texts,
                                           const std::vector<double>& quantities) {
    ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, name);
    Spy(vw)->realLoad = true;
    vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ZRLVItemTree* vwTree = vw->GetLVItemTree();
    auto* source = new ZRLVPosition;
    source->SetOrdnungsZahl("7");
    vwTree->AddChild(ZRLVItem::FromNode(vwTree->GetRoot()), source);
    source->SetLVMenge(N(1), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
      auto* inner = new ZRLVInternPosition;
      // The numbering starts at 1 while the index starts at 0: the first text goes to "7.1", the
      // second to "7.2".
      inner->SetOrdnungsZahl(ZRString("7.") + ZRString(std::to_string(i + 1)));
      inner->SetKurzText(texts[i]);
      vwTree->AddChild(source, inner);
      inner->SetLVMenge(N(1), 0);
      LineOn(inner, m_mat, quantities[i]);
    }
    // The LV must be registered as a previous value of the offer before a position can be linked
    // into it. EXPECT is used because ASSERT would need a function that returns nothing.
    EXPECT_EQ(m_lv->GetLVGrunddaten()->AddVorwert(vw), 1);
    return source;
  }

  OpenGenerator m_gen;
  ZRLVCopyParam m_param;
  std::unique_ptr<ZRDatabase> m_reopened;
};

TEST_F(SFGenerate, ACreatedLvIsSavedWithVaQuantitiesAndBlankMarks) {
  // The source gets a mark and a DE quantity that the generated LV must not show. Without them the
  // blank and empty values below would hold anyway.
  m_pos2->SetFlag(19, 'X');
  m_pos2->SetDEMenge(N(7), 0);
  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  ASSERT_EQ(sf->GetRefCounter(), 2);  // the test's hold and the project's
  EXPECT_EQ(sf->GetName(), "SF neu");
  EXPECT_TRUE(sf->IsStored());
  EXPECT_EQ(sf->GetSourceLV(), m_lv);
  const std::vector<ZRLVLeistungsItem*> items = PosItems(sf);
  ASSERT_EQ(items.size(), 3u);
  for (ZRLVLeistungsItem* item : items) {
    EXPECT_EQ(ZRNumber(item->GetVAMenge()), ZRNumber(item->GetLVMenge())) << item->GetOrdnungsZahl();
    EXPECT_TRUE(ZRNumber(item->GetDEMenge()).IsEmpty()) << item->GetOrdnungsZahl();
    // The blank mark sits under a different id for each sort of item: 30 for internal positions,
    // 19 for the others.
    EXPECT_EQ(item->GetFlag(item->IsLVItemInternPosition() ? 30 : 19), ' ') << item->GetOrdnungsZahl();
  }
  EXPECT_DOUBLE_EQ(ZRNumber(ByOz(sf, "01.20")->GetVAMenge()).GetRawValue(), 5);
  sf->Delete();
}

// The run is asked to structure by a GLD, but the offer has no active one. It answers 0 and takes
// the new LV out of the project again, so the counter falls to the test's single hold and nothing
// is stored.
TEST_F(SFGenerate, WithoutActiveGldTheGldCopyFailsAndTheLvLeavesTheProject) {
  m_gen.SetGldGliederung(1);
  ZRSFLV* sf = NewSF();
  EXPECT_EQ(m_gen.Run(), 0);
  EXPECT_EQ(sf->GetRefCounter(), 1);  // only the test's hold is left
  EXPECT_FALSE(sf->IsStored());
  sf->Delete();

  // With the previous-value copy switched on as well, that copy is made.
  m_gen.SetVWGld(1);
  // A failed run leaves an LV that is no longer wanted, so the second attempt starts with a new
  // one and new holds.
  sf = NewSF();
  EXPECT_EQ(m_gen.Run(), 1);
  EXPECT_EQ(sf->GetRefCounter(), 2);
  sf->Delete();
}

// A, B and C are nested, which gives the GLD three levels. The new LV's mask then has one pair of
// digits for each level, 11, 22 and 33, followed by PPPP.
TEST_F(SFGenerate, AGldCopyTakesAnOzStructureOfTheGldsGroupLevels) {
  auto* gld = new ZRGLD;
  gld->SetName("Bauabschnitte");
  m_lv->GetGLDAggr().Add(gld);
  gld->SetLV(m_lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  ZRGLDGroupItem* b = gld->AddGroup(a, "B");
  gld->AddGroup(b, "C");
  m_lv->SetActiveGLD(gld, 1);
  ASSERT_EQ(m_lv->GetActiveGLD(), gld);
  ASSERT_EQ(gld->GetTree()->GetNumLevel(), 3);
  m_gen.SetGldGliederung(1);
  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  ZRStructure* structure = sf->GetLVGrunddaten()->GetOZStruktPtr();
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure->GetMask(), "112233PPPP");
  // The offer lets go of the active GLD before the test ends, as it was set only for this run.
  m_lv->SetActiveGLD(nullptr, 1);
  sf->Delete();
}

TEST_F(SFGenerate, UnitPricesAreFixedOnlyWithTheSwitch) {
  LineOn(m_pos2, m_mat, 2);
  // The source needs a calculated unit price first, so real calculation is switched on and a
  // recalculation is run. The assertion below makes sure there is a price that could be fixed.
  m_spy->realCalc = true;
  m_lv->MustRecalc(m_lv, 5701, nullptr);
  ASSERT_FALSE(m_pos2->GetEinheitsPreisVTW(1, 0).IsEmpty());
  for (int fix : {0, 1}) {
    m_param.m_einheitsPreiseFixieren = fix;
    ZRSFLV* sf = NewSF();
    ASSERT_EQ(m_gen.Run(), 1);
    auto* pos = dynamic_cast<ZRLVPosition*>(ByOz(sf, "01.20"));
    ASSERT_NE(pos, nullptr);
    // Turns "a fixed price is held" into 0 or 1, so it can be compared directly with the switch of
    // this pass.
    EXPECT_EQ(pos->GetEinheitsPreisFixedHeld().IsEmpty() ? 0 : 1, fix);
    sf->Delete();
  }
}

// In update mode the generator still fills the new LV but uses it only as the source of quantities
// for an existing target. 01.20 exists in both and goes from 1 to 5. 09.99 has no partner and
// keeps its 1.
TEST_F(SFGenerate, UpdateModeChangesOnlyTheTargetsQuantitiesOfEqualOzs) {
  ZRLV* target = m_project.AddSpyLV(LvKind::SFLV, "Ziel");
  Spy(target)->realLoad = true;
  auto* t1 = new ZRLVPosition;
  t1->SetOrdnungsZahl("01.20");
  target->GetLVItemTree()->AddChild(ZRLVItem::FromNode(target->GetLVItemTree()->GetRoot()), t1);
  t1->SetLVMenge(N(1), 0);
  auto* t2 = new ZRLVPosition;
  t2->SetOrdnungsZahl("09.99");
  target->GetLVItemTree()->AddChild(ZRLVItem::FromNode(target->GetLVItemTree()->GetRoot()), t2);
  t2->SetLVMenge(N(1), 0);
  ActualizeRecorder rec;
  theActionPool.AddAction(new ZRAction<ActualizeRecorder>(&rec, &ActualizeRecorder::On), target, 5129);

  m_gen.SetUpdate(true);
  m_gen.SetTargetLV(target);
  // The switch for fixing prices is on deliberately, to show that it has no effect in update mode.
  m_param.m_einheitsPreiseFixieren = 1;
  auto* fresh = new ZRSFLV;
  fresh->IncrRefCounter();
  fresh->IncrRefCounter();
  m_gen.SetNewLVPtr(fresh);
  EXPECT_EQ(m_gen.Run(), 1);
  theActionPool.RemoveAllActionsOf(&rec);
  EXPECT_DOUBLE_EQ(ZRNumber(t1->GetLVMenge()).GetRawValue(), 5);
  EXPECT_DOUBLE_EQ(ZRNumber(t2->GetLVMenge()).GetRawValue(), 1);
  // The target is announced once for the whole update, not once per item.
  EXPECT_EQ(rec.fired.size(), 1u);
  // Nothing was saved and no price fixed.
  EXPECT_FALSE(fresh->IsStored());
  EXPECT_EQ(fresh->GetRefCounter(), 1);
  auto* copied = dynamic_cast<ZRLVPosition*>(ByOz(fresh, "01.20"));
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->GetEinheitsPreisFixedHeld().IsEmpty());
  fresh->Delete();
}

// A line survives only if it has a value other than 0. LOHN has none and goes, but POLIER below it
// has 7 and moves up to the root. MAT has 0 and goes despite its award factor, and the line with
// value 4 stays with an empty factor.
TEST_F(SFGenerate, OrderEstimatesKeepOnlyLinesWithAValueWithTheirAwardFactor) {
  auto* offer = dynamic_cast<ZRLVAngebot*>(m_lv);
  ASSERT_NE(offer, nullptr);
  offer->SetVergabeFaktor(m_polier, ZRNumber(0.9));
  offer->SetVergabeFaktor(m_mat, ZRNumber(0.8));
  // LOHN (main, no value) holds POLIER (value 7) and a sub line without
  // value; MAT has 0, NU has 4 without award factor.
  auto* emptySub = Line(m_lohnLine, m_lohn);
  m_polierLine->SetWert(ZRNumber(7));
  m_matLine->SetWert(ZRNumber(0));
  m_chfLine->SetWert(ZRNumber(4));
  (void)emptySub;
  // Calls the single step directly on the fixture's tree, without a run, so the outcome does not
  // depend on the other steps of the generation.
  m_gen.ChangeKostTreeForAuftrag(m_kasRoot);
  std::vector<ZRLVKostenAnsatzItem*> lines;
  for (int i = 0; i < m_kasRoot->ZRNode::GetNumChilds(); ++i)
    lines.push_back(dynamic_cast<ZRLVKostenAnsatzItem*>(m_kasRoot->ZRNode::GetChildAt(i)));
  EXPECT_EQ(lines, (std::vector<ZRLVKostenAnsatzItem*>{m_polierLine, m_chfLine}));
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->GetVergabeFaktorAngebot()).GetRawValue(), 0.9);
  EXPECT_TRUE(ZRNumber(m_chfLine->GetVergabeFaktorAngebot()).IsEmpty());
  EXPECT_EQ(m_polierLine->ZRNode::GetParent(), m_kasRoot);

  // A tree whose lines all lack a value keeps none.
  m_polierLine->SetWert(ZRNumber());
  m_chfLine->SetWert(ZRNumber(0));
  m_gen.ChangeKostTreeForAuftrag(m_kasRoot);
  EXPECT_EQ(m_kasRoot->ZRNode::GetNumChilds(), 0);
}

TEST_F(SFGenerate, CostTypeModeThreeTakesTheTargetStructure) {
  auto* target = new ZRKostenstruktur;
  target->SetName("Ziel-KS");
  m_project.AdoptBO(target);
  // The structure in the next field is the one the new LV must end up with in this mode, in place
  // of the source's own.
  m_param.m_kostenstrukturModus = 3;
  m_param.m_kostenstruktur = target;
  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  EXPECT_EQ(sf->GetLVGrunddaten()->GetKostenstrukturPtr(), target);
  sf->Delete();
}

// A position linked to a previous value must not stay linked in the generated LV. It gets its own
// estimate tree with the lines of the previous value instead, here the MAT line, and its mark 19
// is blank.
TEST_F(SFGenerate, PreviousValuesAreReplacedByTheirCopies) {
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  Spy(vw)->realLoad = true;
  vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  auto* source = new ZRLVPosition;
  source->SetOrdnungsZahl("7");
  vw->GetLVItemTree()->AddChild(ZRLVItem::FromNode(vw->GetLVItemTree()->GetRoot()), source);
  source->SetLVMenge(N(1), 0);
  LineOn(source, m_mat, 2);
  ASSERT_EQ(m_lv->GetLVGrunddaten()->AddVorwert(vw), 1);
  m_pos2->SetVorwertPtr(source, 1);
  ASSERT_NE(m_pos2->GetVorwert(), nullptr);

  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  ZRLVLeistungsItem* copy = ByOz(sf, "01.20");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVorwert(), nullptr);
  EXPECT_EQ(copy->GetFlag(19), ' ');
  ASSERT_NE(copy->GetRealKostenAnsatzTree(), nullptr);
  std::vector<ZRLVKostenAnsatzItem*> lines = Lines(copy);
  ASSERT_EQ(lines.size(), 2u);  // the root and the MAT line
  EXPECT_EQ(lines[1]->GetKostenArt(), m_mat);
  // The source keeps its link.
  EXPECT_EQ(m_pos2->GetVorwert(), source);
  sf->Delete();
}

TEST_F(SFGenerate, APreviousValueWithInternalPositionsMovesThemIntoTheNewLv) {
  const char* texts[] = {"Innen A", "Innen B"};
  const double quantities[] = {2, 4};
  ZRLVPosition* source = PreviousValueWithInternals("VW", {texts[0], texts[1]}, {quantities[0], quantities[1]});
  m_pos2->SetVorwertPtr(source, 1);
  ASSERT_NE(m_pos2->GetVorwert(), nullptr);

  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  // The internal positions of the previous value, in order, each with its line.
  auto check = [&](ZRLV* lv) {
    ZRLVLeistungsItem* copy = ByOz(lv, "01.20");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetVorwert(), nullptr);
    ASSERT_EQ(copy->ZRNode::GetNumChilds(), 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(texts[i]);
      auto* inner = dynamic_cast<ZRLVInternPosition*>(ZRLVItem::FromNode(copy->ZRNode::GetChildAt(i)));
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(inner->ZRNode::GetParent(), static_cast<ZRNode*>(copy));
      EXPECT_EQ(inner->GetKurzText(), texts[i]);
      EXPECT_EQ(inner->GetVorwert(), nullptr);
      std::vector<ZRLVKostenAnsatzItem*> lines = Lines(inner);
      ASSERT_EQ(lines.size(), 2u);
      // Compared by key, because the cost type of the reopened LV is another object than m_mat.
      EXPECT_EQ(lines[1]->GetKostenArt()->GetKey(), "MAT");
      EXPECT_DOUBLE_EQ(ZRNumber(lines[1]->GetMenge()).GetRawValue(), quantities[i]);
    }
  };
  check(sf);
  // The saved LV, reopened over a new connection, holds them.
  ZRLV* back = Reopened(sf);
  ASSERT_NE(back, nullptr);
  check(back);
}

// Two positions refer to one previous value with two internal positions:
// each gets its own copies, numbered below it, and the saved LV holds no OZ
// twice. The structure gets an internal level when it has none.
TEST_F(SFGenerate, MovedInternalPositionsAreNumberedBelowTheirNewParents) {
  for (bool withInternLevel : {false, true}) {
    SCOPED_TRACE(withInternLevel ? "the structure has an internal level" : "no internal level");
    ZRLVPosition* source =
        PreviousValueWithInternals(withInternLevel ? "VW2" : "VW1", {"Innen A", "Innen B"}, {2, 2});
    ZRStructure* structure = m_lv->GetLVGrunddaten()->GetOZStruktPtr();
    ASSERT_NE(structure, nullptr);
    if (!withInternLevel) { ASSERT_EQ(structure->GetNumLevel(ZRStructure::LEVEL_INTERN), 0); }
    if (withInternLevel && structure->GetNumLevel(ZRStructure::LEVEL_INTERN) == 0)
      structure->InsertLevel(-1, ZRStructure::LEVEL_INTERN);
    auto* third = new ZRLVPosition;
    third->SetOrdnungsZahl("01.40");
    m_lv->GetLVItemTree()->AddChild(m_group, third);
    third->SetLVMenge(N(2), 0);
    for (ZRLVPosition* p : {m_pos2, third}) {
      p->SetVorwertPtr(source, 1);
      ASSERT_EQ(p->GetVorwert(), source);
    }

    ZRSFLV* sf = NewSF();
    ASSERT_EQ(m_gen.Run(), 1);
    ASSERT_NE(sf->GetLVGrunddaten()->GetOZStruktPtr(), nullptr);
    EXPECT_GE(sf->GetLVGrunddaten()->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN), 1);
    ZRLV* back = Reopened(sf);
    ASSERT_NE(back, nullptr);
    std::set<std::string> seen;
    // insert answers false in its second part when the number is already in the set, so each
    // duplicate is reported with its OZ.
    for (ZRLVLeistungsItem* item : PosItems(back))
      EXPECT_TRUE(seen.insert(std::string(item->GetOrdnungsZahl())).second) << "twice: " << item->GetOrdnungsZahl();
    for (const char* parentOz : {"01.20", "01.40"}) {
      SCOPED_TRACE(parentOz);
      ZRLVLeistungsItem* parent = ByOz(back, parentOz);
      ASSERT_NE(parent, nullptr);
      ASSERT_EQ(parent->ZRNode::GetNumChilds(), 2);
      for (int i = 0; i < 2; ++i) {
        auto* inner = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(parent->ZRNode::GetChildAt(i)));
        ASSERT_NE(inner, nullptr);
        const std::string oz(inner->GetOrdnungsZahl());
        // Searching backwards from index 0 can match only at the start, so this is a prefix test:
        // "01.20.01" passes for "01.20". The size check after it rules out a copy that merely
        // repeats its parent's number.
        EXPECT_EQ(oz.rfind(parentOz, 0), 0u) << oz;
        EXPECT_GT(oz.size(), std::string(parentOz).size()) << oz;
      }
    }
    third->SetVorwertPtr(nullptr, 1);
    m_pos2->SetVorwertPtr(nullptr, 1);
    // The links are cut first and then the extra position is deleted, so the next pass can add its
    // own 01.40 to the same offer.
    m_lv->GetLVItemTree()->DeleteItemWithChildren(third, false);
  }
}

// Referrers of every OZ shape the default structure allows (directly below a
// first-level group, below a second-level group, directly below the root)
// refer to one previous value with two internal levels: the SF generation
// and the replacement in the offer give each copy an OZ below its referrer,
// none twice, before and after a reopen. A previous value with more internal
// positions than their level can number is refused with a message, and
// nothing changes.
class CopiesBelowReferrers : public SFGenerate {
 protected:
  // The previous value "7" with the internal positions 7.0010.1 (holding
  // 7.0010.1.1) and 7.0010.2 (the previous-value LV's own numbers), or with
  // `flat` internal positions side by side.
  ZRLVPosition* PreviousValue(const char* name, int flat = 0) {
    ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, name);
    Spy(vw)->realLoad = true;
    vw->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ZRLVItemTree* vwTree = vw->GetLVItemTree();
    auto* source = new ZRLVPosition;
    source->SetOrdnungsZahl("7");
    vwTree->AddChild(ZRLVItem::FromNode(vwTree->GetRoot()), source);
    source->SetLVMenge(N(1), 0);
    // Builds one internal position with a MAT line and returns it, so that a call can serve as the
    // parent argument of another.
    auto add = [&](ZRLVItem* parent, const std::string& oz) {
      auto* inner = new ZRLVInternPosition;
      inner->SetOrdnungsZahl(ZRString(oz));
      vwTree->AddChild(parent, inner);
      inner->SetLVMenge(N(1), 0);
      LineOn(inner, m_mat, 2);
      return inner;
    };
    if (flat > 0) {
      for (int i = 1; i <= flat; ++i) add(source, "7.0010." + std::to_string(i));
    } else {
      // The inner call runs first and makes 7.0010.1, which then becomes the parent of 7.0010.1.1.
      // The next line puts 7.0010.2 beside it, giving two levels with three internal positions.
      add(add(source, "7.0010.1"), "7.0010.1.1");
      add(source, "7.0010.2");
    }
    EXPECT_EQ(m_lv->GetLVGrunddaten()->AddVorwert(vw), 1);
    return source;
  }
  // The referrers: 01.20 and 01.40 directly below group 01, 02.01.0020
  // below group 02.01, 0050 directly below the root.
  std::vector<ZRLVPosition*> Referrers(ZRLVPosition* source) {
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    auto position = [&](ZRLVItem* parent, const char* oz) {
      auto* p = new ZRLVPosition;
      p->SetOrdnungsZahl(oz);
      tree->AddChild(parent, p);
      p->SetLVMenge(N(2), 0);
      return p;
    };
    auto* g2 = new ZRLVGroup;
    g2->SetOrdnungsZahl("02");
    tree->AddChild(m_root, g2);
    auto* g21 = new ZRLVGroup;
    g21->SetOrdnungsZahl("02.01");
    tree->AddChild(g2, g21);
    // 01.20 comes from the fixture and the other three are made here. The list can be filled only
    // now, since the position below 02.01 needs that group to be in the tree.
    std::vector<ZRLVPosition*> out = {m_pos2, position(m_group, "01.40"), position(g21, "02.01.0020"),
                                      position(m_root, "0050")};
    for (ZRLVPosition* p : out) {
      p->SetVorwertPtr(source, 1);
      EXPECT_EQ(p->GetVorwert(), source);
    }
    return out;
  }
  // Each referrer's children and grandchildren by OZ, in pre-order, and no
  // OZ of the LV twice.
  void ExpectNumberedBelow(ZRLV* lv) {
    std::set<std::string> seen;
    for (ZRLVLeistungsItem* item : PosItems(lv))
      EXPECT_TRUE(seen.insert(std::string(item->GetOrdnungsZahl())).second) << "twice: " << item->GetOrdnungsZahl();
    for (const char* oz : {"01.20", "01.40", "02.01.0020", "0050"}) {
      SCOPED_TRACE(oz);
      ZRLVLeistungsItem* referrer = ByOz(lv, oz);
      ASSERT_NE(referrer, nullptr);
      std::vector<std::string> below;
      // The list includes the referrer itself, so it is skipped, and only internal positions are
      // collected.
      for (ZRLVItem* item : korvel::rawtree::Items(referrer))
        if (item != referrer)
          if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(item); s && s->IsLVItemInternPosition())
            below.emplace_back(s->GetOrdnungsZahl());
      const std::string r(oz);
      // The previous value's own numbers are not carried over. For referrer 0050, 7.0010.1 becomes
      // 0050.01, 7.0010.1.1 becomes 0050.01.01 and 7.0010.2 becomes 0050.02.
      EXPECT_EQ(below, (std::vector<std::string>{r + ".01", r + ".01.01", r + ".02"}));
    }
  }
};

TEST_F(CopiesBelowReferrers, TheSfGenerationNumbersEveryCopyBelowItsReferrer) {
  Referrers(PreviousValue("VW"));
  ZRSFLV* sf = NewSF();
  ASSERT_EQ(m_gen.Run(), 1);
  // Checked in memory and again after the reopen, so a number that is right now but stored
  // differently would be noticed.
  ExpectNumberedBelow(sf);
  ZRLV* back = Reopened(sf);
  ASSERT_NE(back, nullptr);
  ExpectNumberedBelow(back);
}

TEST_F(CopiesBelowReferrers, TheReplacementInTheOfferNumbersEveryCopyBelowItsReferrer) {
  Referrers(PreviousValue("VW"));
  ZRLV::VorwertMap none(8);
  // Here the links are replaced in the offer itself, with no new LV involved, and an empty map is
  // passed in.
  m_lv->VorwerteErsetzen(m_root, none, 1, 1, 0);
  ExpectNumberedBelow(m_lv);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  // Done by hand, as the Reopened helper would let go of the LV it is given, and the offer belongs
  // to the fixture.
  m_reopened = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLV*>(m_reopened->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  ExpectNumberedBelow(back);
}

TEST_F(CopiesBelowReferrers, CopiesThatCannotBeNumberedAreRefusedWithAMessageBeforeAnythingChanges) {
  // 100 internal positions side by side do not fit a level of two digits.
  ZRLVPosition* source = PreviousValue("VW", 100);
  const std::vector<ZRLVPosition*> referrers = Referrers(source);
  std::vector<std::string> messages;
  // Collects the messages instead of showing them and answers each with 1. The sink used until now
  // is kept, so it can be put back.
  ZRMessageSink previous = SetMessageSink([&](const ZRUserMessage& m) {
    messages.emplace_back(m.text);
    return 1;
  });
  // The new sink refers to the local message list, so it has to be replaced on every way out of
  // the test, a failed ASSERT included.
  korvel::ScopeExit back([&] { SetMessageSink(std::move(previous)); });
  // Read before the attempt, to show later that the refusal did not leave an added internal level
  // in the structure.
  const int internLevels = m_lv->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN);

  ZRLV::VorwertMap none(8);
  m_lv->VorwerteErsetzen(m_root, none, 1, 1, 0);
  ASSERT_EQ(messages.size(), 1u);
  // The one message names 01.20, the first of the four referrers. There is no further message for
  // the other three.
  EXPECT_NE(messages[0].find("01.20"), std::string::npos) << messages[0];
  for (ZRLVPosition* p : referrers) {
    EXPECT_EQ(p->GetVorwert(), source);
    EXPECT_EQ(p->ZRNode::GetNumChilds(), 0);
  }
  EXPECT_EQ(m_lv->GetOZStruktPtr()->GetNumLevel(ZRStructure::LEVEL_INTERN), internLevels);

  ZRSFLV* sf = NewSF();
  // The generation meets the same obstacle, so the run fails and adds a second message to the
  // list.
  EXPECT_EQ(m_gen.Run(), 0);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(sf->GetRefCounter(), 1);  // out of the project again: only the test's hold is left
  EXPECT_FALSE(sf->IsStored());
  sf->Delete();
  for (ZRLVPosition* p : referrers) EXPECT_EQ(p->GetVorwert(), source);
}

// ---- the SF structure report ------------------------------------------------------------------------

// The cost fixture's offer LV refers to the previous-value LV A (group 1 with
// the positions 1.1 and 1.2); 01.10 of the offer takes 1.1 ten times.
class SFStructureReport : public CostFixture {
 protected:
  SFStructureReport() : CostFixture(LvKind::Angebot) {
    m_a = m_project.AddSpyLV(LvKind::Vorwert, "A");
    Spy(m_a)->realLoad = true;
    m_a->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    ZRLVItem* root = ZRLVItem::FromNode(m_a->GetLVItemTree()->GetRoot());
    auto* group = new ZRLVGroup;
    group->SetOrdnungsZahl("1");
    m_a->GetLVItemTree()->AddChild(root, group);
    for (const char* oz : {"1.1", "1.2"}) {
      auto* p = new ZRLVPosition;
      p->SetOrdnungsZahl(oz);
      m_a->GetLVItemTree()->AddChild(group, p);
      p->SetLVMenge(N(1), 0);
      // Kept in the order they are made, so index 0 is position 1.1 and index 1 is position 1.2.
      m_a1.push_back(p);
    }
    m_lv->GetLVGrunddaten()->AddVorwert(m_a);
  }
  // Walks the list as the report engine does; the OZ and root mark of each row.
  static std::vector<std::pair<std::string, std::string>> Walk(ZRSFStruktKEInterface& source) {
    std::vector<std::pair<std::string, std::string>> rows;
    ZRString text;
    source.GotoChild(ZRSFStruktKEInterface::kRowList, nullptr);
    source.Reset();
    while (!source.IsDone()) {
      source.GotoChild(10830, nullptr);
      const ZRString oz = source.GetValue(text, ZRString());
      source.GotoChild(10839, nullptr);
      rows.emplace_back(std::string(oz.c_str()), std::string(source.GetValue(text, ZRString()).c_str()));
      source.Next();
    }
    return rows;
  }

  ZRLV* m_a = nullptr;
  std::vector<ZRLVPosition*> m_a1;
};

TEST_F(SFStructureReport, WithoutCurrentPreviousValueLvOrPricesTheListIsEmpty) {
  // The source is made for the offer but holds no rows until InitializeForReport has been called.
  // It has to be called again after a change to the offer, as below.
  ZRSFStruktKEInterface source(m_lv);
  EXPECT_EQ(source.GetInterfaceId(), 10826u);
  EXPECT_EQ(source.GetRefObjectDescription()->GetRefObjectId(), 10827u);
  source.InitializeForReport();
  EXPECT_TRUE(Walk(source).empty());
  // Nothing is priced: no row, not even the root.
  m_lv->SetAktVWLV(m_a);
  source.InitializeForReport();
  EXPECT_TRUE(Walk(source).empty());
  // The row store is checked as well as the walk, so an empty answer cannot come from the stepping
  // alone.
  EXPECT_TRUE(source.GetRows().empty());
}

// The prices come from the MAT lines on 1.1 and 1.2, and two positions of the offer take these
// with the quantities 10 and 4. The report then lists the group, its two positions and finally the
// root.
TEST_F(SFStructureReport, PricedItemsAreListedWithTheRootLast) {
  LineOn(m_a1[0], m_mat, 2);
  LineOn(m_a1[1], m_mat, 1);
  auto* r1 = new ZRLVPosition;
  r1->SetOrdnungsZahl("01.30");
  m_lv->GetLVItemTree()->AddChild(m_group, r1);
  r1->SetLVMenge(N(10), 0);
  r1->SetVorwertPtr(m_a1[0], 1);
  auto* r2 = new ZRLVPosition;
  r2->SetOrdnungsZahl("01.40");
  m_lv->GetLVItemTree()->AddChild(m_group, r2);
  r2->SetLVMenge(N(4), 0);
  r2->SetVorwertPtr(m_a1[1], 1);
  m_spy->realCalc = true;
  // Recalculated only when the lines, quantities and links are all in place, and before the report
  // is built, which lists only what has a price.
  m_lv->MustRecalc(m_lv, 5701, nullptr);
  m_lv->SetAktVWLV(m_a);

  ZRSFStruktKEInterface source(m_lv);
  source.InitializeForReport();
  const auto rows = Walk(source);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"1", "0"}));
  EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"1.1", "0"}));
  EXPECT_EQ(rows[2], (std::pair<std::string, std::string>{"1.2", "0"}));
  // Only the last row carries the mark 1, so a reader of the list can tell the root from the items
  // before it.
  EXPECT_EQ(rows[3].second, "1");
  // After the list the key answers the currency manager's contract currency.
  ZRString text;
  source.GotoChild(9869, nullptr);
  EXPECT_EQ(source.GetValue(text, ZRString()), theCurrencyConversionManager.GetBOKeyVTW());
  // A second build replaces the rows (the first evaluation goes with them).
  source.InitializeForReport();
  EXPECT_EQ(source.GetRows().size(), 4u);
}

}  // namespace

}  // namespace lvkinds_sf_lv_test
