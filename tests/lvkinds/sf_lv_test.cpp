// The SF LV and the SF component LV: registration and kind, flag states and
// fresh copies, their links to SF component LVs (lists, the assignment
// record, applying it, the checks) and the rescaling of child quantities.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/LvFixture.h"
#include "common/ScopedSwitch.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRSFLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRPMSBO.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRException.h"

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
  EXPECT_EQ(sf.IsSFLV() + sf.IsAngebotLV(), 2);
  EXPECT_EQ(sf.IsSFCompLV() + sf.IsVorwertLV(), 0);
  EXPECT_EQ(comp.IsSFCompLV() + comp.IsVorwertLV(), 2);
  EXPECT_EQ(comp.IsSFLV() + comp.IsAngebotLV(), 0);
  for (ZRLV* lv : {static_cast<ZRLV*>(&sf), static_cast<ZRLV*>(&comp)}) {
    for (int id = -1; id <= 57; ++id) {
      const bool off = id < 0 || id > 56 || id == 2 || id == 17 || id == 22 || id == 27 || id == 39 || id == 49;
      EXPECT_EQ(lv->GetFlagState(id), off ? 0 : 2) << id;
      EXPECT_EQ(lv->IsValidFlagState(id), !off) << id;
    }
    ZRPtrArray<const ZRRuntimeClass*> base, own;
    lv->ZRLV::NeedStammdatenTypes(base);
    lv->NeedStammdatenTypes(own);
    ASSERT_EQ(own.GetSize(), base.GetSize() + 2);
    EXPECT_EQ(own.GetAt(base.GetSize()), ZRAusbaustufe::GetThisClass());
    EXPECT_EQ(own.GetAt(base.GetSize() + 1), ZRPMSBO::GetThisClass());
    EXPECT_EQ(lv->CanReference(ZRSFLVComp::GetThisClass()), 1);
    EXPECT_EQ(lv->CanReference(ZRKostenstruktur::GetThisClass()), 1);
    EXPECT_EQ(lv->CanReference(ZRSFLV::GetThisClass()), 0);
  }
}

TEST(SFLvKinds, CopiesAreFreshAndTheSFLvKeepsItsProtectionOverReInitialize) {
  ScopedSwitch protection("WithLSTBSchutz", true);
  LvProject project;
  auto* sf = dynamic_cast<ZRSFLV*>(project.AddAnyLV(LvKind::SFLV, "SF"));
  ASSERT_NE(sf, nullptr);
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

  sf->ReInitialize();
  EXPECT_FALSE(sf->IsModifyAllowedGroupOrPosition());
}

// An SF LV and SF component LVs with real trees in one project.
class SFLinks : public ::testing::Test {
 protected:
  ZRLV* Lv(LvKind kind, const char* name) {
    ZRLV* lv = m_project.AddSpyLV(kind, name);
    Spy(lv)->realLoad = true;
    return lv;
  }
  static ZRLVItem* Root(ZRLV* lv) { return ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()); }
  static ZRLVPosition* Position(ZRLV* lv, ZRLVItem* parent, const char* oz, double quantity = 1) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(parent, p);
    p->SetLVMenge(N(quantity), 0);
    return p;
  }
  static std::vector<ZRLV*> Array(ZRLV* lv, int recursive) {
    ZRPtrArray<ZRLV*> out;
    lv->GetVorwertArray(lv, out, recursive);
    return std::vector<ZRLV*>(out.begin(), out.end());
  }
  static std::vector<ZRBO*> Bos(const ZRPtrArray<ZRBO*>* list) {
    return list ? std::vector<ZRBO*>(list->begin(), list->end()) : std::vector<ZRBO*>();
  }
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
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1.1"), nullptr);
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, "1"), nullptr);  // a group is no answer
  EXPECT_EQ(sf->GetVorwertItemPtr(comp, ""), nullptr);
  EXPECT_THROW(sf->GetVorwertItemPtr(other, "1.10"), ZRRangeException);
}

TEST_F(SFLinks, TheAssignmentRecordListsTheProjectsComponentsButTheLvItself) {
  ZRLV* comp = Lv(LvKind::SFLVComp, "K");
  ZRLV* second = Lv(LvKind::SFLVComp, "L");
  ZRLV* third = Lv(LvKind::SFLVComp, "M");
  Lv(LvKind::Vorwert, "VW");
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
  EXPECT_EQ(record->CheckRemove(comp, second, list, state), 9774u);
  EXPECT_EQ(state, REMOVEREF_IN_USE);
  comp->ReleaseZuordnungsArray(list);
}

TEST_F(SFLinks, ChecksRefuseTheLvItselfCyclesAndOtherCostStructures) {
  ZRKostenstruktur* ks = CostStructure("KS");
  ZRKostenstruktur* other = CostStructure("KS2");
  auto* sf = dynamic_cast<ZRSFLV*>(Lv(LvKind::SFLV, "SF"));
  auto* a = dynamic_cast<ZRSFLVComp*>(Lv(LvKind::SFLVComp, "A"));
  ZRLV* b = Lv(LvKind::SFLVComp, "B");
  ZRLV* c = Lv(LvKind::SFLVComp, "C");
  ZRLV* foreign = Lv(LvKind::SFLVComp, "F");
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
  void UpdateLV() override {
    std::vector<int> flags;
    for (int i = 0; i < GetChangedFlags().GetSize(); ++i) flags.push_back(GetChangedFlags().GetAt(i));
    seen.push_back(flags);
  }
};

TEST_F(SFLinks, ApplyingTheRecordRelinksCutsDeselectedLinksAndTakesACostStructure) {
  ZRKostenstruktur* ks = CostStructure("KS");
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
  ASSERT_EQ(sf->AddReference(k1), 1);
  p1->SetVorwertPtr(source1, 1);

  // The first newly referenced component with a cost structure lends it.
  ZRBOZuordnungArray list;
  sf->CreateZuordnungsArray(list);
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
  selection->RemoveAll();
  selection->Add(k2);
  selection->Add(k1);
  EXPECT_EQ(sf->ApplyVerknuepfungen(list), 1);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k2, k1}));
  ASSERT_EQ(sf->seen.size(), 1u);
  EXPECT_EQ(sf->seen[0].at(4), 1);
  EXPECT_EQ(sf->seen[0].at(2), 0);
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
  m_project.GetDatabase()->Save(sf);
  // Another session holds the LV's lock.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(sf->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  ASSERT_EQ(sf->IsModifyAllowed(1), 0);
  EXPECT_EQ(sf->ApplyVerknuepfungen(list), 1);
  sf->ReleaseZuordnungsArray(list);
  EXPECT_EQ(Array(sf, 0), (std::vector<ZRLV*>{k1}));
  EXPECT_EQ(p->GetVorwert(), source);
}

struct ActualizeRecorder {
  std::vector<void*> fired;
  void On(void* /*source*/, unsigned /*id*/, long /*parameter*/, void* data) { fired.push_back(data); }
};

TEST_F(SFLinks, ChildQuantitiesAreRescaledOldOverNew) {
  auto* comp = dynamic_cast<ZRSFLVComp*>(Lv(LvKind::SFLVComp, "K"));
  ZRLVPosition* parent = Position(comp, Root(comp), "1", 10);
  ZRLVPosition* child = Position(comp, parent, "1.1", 4);
  auto* bound = new ZRLVInternPosition;
  comp->GetLVItemTree()->AddChild(parent, bound);
  bound->SetLVMenge(N(4), 0);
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
  const double empty = ZRNumber().GetRawValue();
  for (const Case& c : {Case{10, 20, 2}, Case{empty, 20, 4}, Case{10, 0, 4}}) {
    parent->SetLVMenge(ZRNumber::FromRaw(c.oldQuantity), 0);
    child->SetLVMenge(N(4), 0);
    fired.clear();
    comp->CalcChildQuantities(0, parent, N(c.newQuantity));
    EXPECT_DOUBLE_EQ(ZRNumber(parent->GetLVMenge()).GetRawValue(), c.newQuantity);
    EXPECT_DOUBLE_EQ(ZRNumber(child->GetLVMenge()).GetRawValue(), c.childAfter) << c.oldQuantity;
    // An internal position with a quantity reference keeps its quantity.
    EXPECT_DOUBLE_EQ(ZRNumber(bound->GetLVMenge()).GetRawValue(), 4);
    EXPECT_EQ(fired, (std::vector<void*>{child, bound}));
  }
  // Only position items are rescaled.
  fired.clear();
  comp->CalcChildQuantities(0, Root(comp), N(5));
  EXPECT_TRUE(fired.empty());
  theActionPool.RemoveAllActionsOf(&rec);
}

}  // namespace
