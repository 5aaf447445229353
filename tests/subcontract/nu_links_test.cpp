// The subcontractor LV's phases and its links to source LVs and the cost
// structure: what it may reference in which phase, the first link deciding
// the phase, the numbered reference list, the link dialog's records and
// their application, the removal of links, the drop checks and the deep
// references.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "common/StructuralFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjectClipboard.h"
#include "common/TestRefBO.h"

namespace subcontract_nu_links_test {

using namespace korvel::test;

namespace {

// The quantity take-off directory of another module, known by its class name.
KORVEL_TEST_REF_BO(TestLAVerz, "ZRLAVerz", 8003)

// A subcontractor LV whose removal of position links the test watches.
class LinkedNuLv : public ZRLVNachUnternehmer {
  ZR_DECLARE_DYNCREATE(LinkedNuLv)
 public:
  // Keeps every call in order and with repeats. The override does not pass the call on, so a test
  // sees which LV was to be unlinked while the base class's removal does not run.
  std::vector<ZRLV*> unlinked;
  void RemoveAllNuRefsToSrcLV(ZRLV* lv) override { unlinked.push_back(lv); }
};
ZR_IMPLEMENT_DYNCREATE(LinkedNuLv, ZRLVNachUnternehmer, 62241)

// An item that answers as an RE/LE subcontractor position.
class ReLeItem : public ZRLVNUGroup {
 public:
  // The first answer is fixed, while the other two read plain fields, so one item already in the
  // tree can change its behaviour between two checks.
  int IsLVNUItemPosition() override { return 1; }
  bool IsReLePos() override { return reLe; }
  int IsAllowedToReferenceNuPosition() override { return mayReference; }
  bool reLe = true;
  int mayReference = 1;
};

// Starts each test with nothing linked and the LV in the inquiry phase. The offer, the order LV
// and the cost structure exist only as candidates in the project. The pointers are plain because
// the objects are handed to the project.
struct Links {
  LvProject project;
  LinkedNuLv* nu = nullptr;
  ZRLV* offer = nullptr;
  ZRLV* order = nullptr;
  ZRKostenstruktur* ks = nullptr;
  Links() {
    nu = project.Adopt(new LinkedNuLv);
    nu->SetName("NU");
    offer = project.AddAnyLV(LvKind::Angebot, "A");
    order = project.AddAnyLV(LvKind::Auftrag, "B");
    ks = new ZRKostenstruktur;
    ks->SetName("KS");
    project.AdoptBO(ks);
    nu->GetLVItemTree();
  }
  ZRLV* Add(LvKind kind, const char* name) { return project.AddAnyLV(kind, name); }
};

// Reads the list the way a caller does, by count and index, so comparing the result checks the
// numbering as well as the membership.
std::vector<ZRBO*> Refs(ZRLVNachUnternehmer* lv) {
  std::vector<ZRBO*> out;
  for (int i = 0; i < lv->GetAnzRefLVs(); ++i) out.push_back(lv->GetRefLV(i));
  return out;
}

// Serves twice: as the ids given to the log and as the expected sequence. Since whole vectors are
// compared, a switch must fire all five, once each and in this order.
const std::vector<unsigned> kSwitchEvents{20088, 20089, 20092, 5707, 19898};

// Keeps order and duplicates, so an event fired twice makes the comparison fail.
std::vector<unsigned> Ids(const ActionLog& log) {
  std::vector<unsigned> ids;
  for (const FiredAction& f : log.fired) ids.push_back(f.id);
  return ids;
}

}  // namespace

// Each case needs its own fixture, because only the first link decides. The offer LV pulls an LV
// in the order phase back to phase 0, whereas the cost structure leaves either phase as it was.
TEST(NuSourceLvLinks, TheFirstLinkedLvDecidesThePhase) {
  struct Case {
    const char* name;
    bool startInOrder;
    int first;  // 0 order LV, 1 offer LV, 2 cost structure
    int phase;
  };
  for (const Case& c : {Case{"order LV", false, 0, 1}, Case{"offer LV", false, 1, 0},
                        Case{"offer LV in the order phase", true, 1, 0}, Case{"cost structure", false, 2, 0},
                        Case{"cost structure in the order phase", true, 2, 1}}) {
    SCOPED_TRACE(c.name);
    Links t;
    if (c.startInOrder) {
      ASSERT_EQ(t.nu->SetAuftragsPhase(1), 1);
    }
    // Created after the start phase is set, so the events of that preparatory switch are not
    // counted against the link.
    ActionLog log(kSwitchEvents);
    ZRBO* first = c.first == 0 ? static_cast<ZRBO*>(t.order) : c.first == 1 ? static_cast<ZRBO*>(t.offer) : t.ks;
    EXPECT_EQ(t.nu->AddReference(first), 1);
    EXPECT_EQ(t.nu->IsAuftragsPhase(), c.phase);
    EXPECT_EQ(t.nu->GetMengenTyp(), c.phase);
    // For the offer LV in the order phase the start is 1 and the result 0, so all five events are
    // due. For the cost structure in the same phase 1 stays 1 and the log must remain empty.
    const bool switched = c.phase != (c.startInOrder ? 1 : 0);
    EXPECT_EQ(Ids(log), switched ? kSwitchEvents : std::vector<unsigned>{});
    // Linking the same object again counts as success, so callers need not ask beforehand whether
    // the link exists.
    EXPECT_EQ(t.nu->AddReference(first), 1);  // already referenced
  }
}

TEST(NuSourceLvLinks, WhatMayBeReferencedDependsOnThePhaseAndTheLinksSoFar) {
  Links t;
  ZRLV* vorwert = t.Add(LvKind::Vorwert, "V");
  ZRLV* overhead = t.Add(LvKind::Gemeinkosten, "G");
  ZRLV* sf = t.Add(LvKind::SFLV, "SF");
  ZRLV* sfComp = t.Add(LvKind::SFLVComp, "SFC");
  ZRLV* contract = t.Add(LvKind::Auftrag, "VK");
  contract->SetVertragsKalkulationsLV(1);
  ZRLV* work = t.Add(LvKind::Auftrag, "AK");
  work->SetArbeitsKalkulationsLV(1);
  auto* otherNu = t.project.Adopt(new ZRLVNachUnternehmer);
  // A business object that is no LV and no cost structure, to show that the kind of the object is
  // checked too.
  ZRBO* plain = MakeRefBO(t.project, "ZRTestRefNuLinks", 62242);
  struct Case {
    ZRBO* bo;
    int inquiry;  // answer of a fresh LV in the inquiry phase
  };
  // The one unlinked LV serves all twelve rows, because CanReference only asks. If it left a link
  // behind, the order LV in the sixth row would already be refused.
  for (const Case& c : {Case{t.offer, 1}, Case{vorwert, 1}, Case{overhead, 1}, Case{sf, 1}, Case{sfComp, 1},
                        Case{t.order, 1}, Case{t.ks, 1}, Case{otherNu, 1}, Case{contract, 0}, Case{work, 0},
                        Case{plain, 0}, Case{nullptr, 0}}) {
    SCOPED_TRACE(c.bo ? std::string(c.bo->GetName()) : "null");
    EXPECT_EQ(t.nu->CanReference(c.bo, nullptr), c.inquiry);
  }
  const ZRBOZuordnungArray noRecords;
  // The record list is empty, so the refusal comes from the LV's own calculation mark. The plain
  // order LV passes with the same list.
  EXPECT_EQ(t.nu->CheckAufLvRefs(dynamic_cast<ZRLVAuftrag*>(contract), noRecords), 21872u);
  EXPECT_EQ(t.nu->CheckAufLvRefs(dynamic_cast<ZRLVAuftrag*>(work), noRecords), 21872u);
  EXPECT_EQ(t.nu->CheckAufLvRefs(dynamic_cast<ZRLVAuftrag*>(t.order), noRecords), 0u);
  EXPECT_EQ(t.nu->AddReference(contract), 0);

  // Once an LV is linked in the inquiry phase no order LV may follow.
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  // The same order LV was acceptable in the table above. What changed is the offer link, which
  // holds the LV in the inquiry phase.
  EXPECT_EQ(t.nu->CanReference(t.order, nullptr), 0);
  EXPECT_EQ(t.nu->AddReference(t.order), 0);
  // An LV cannot be its own source.
  EXPECT_EQ(t.nu->AddReference(t.nu), 0);

  // In the order phase offer-kind LVs are refused while an LV is linked,
  // and another subcontractor LV only in the same phase.
  Links o;
  ASSERT_EQ(o.nu->AddReference(o.order), 1);
  ASSERT_EQ(o.nu->IsAuftragsPhase(), 1);
  EXPECT_EQ(o.nu->CanReference(o.offer, nullptr), 0);
  EXPECT_EQ(o.nu->CanReference(o.Add(LvKind::Auftrag, "B2"), nullptr), 1);
  // A new subcontractor LV starts in the inquiry phase, so it differs from the order phase of
  // o.nu. After the switch below the same object is accepted, which shows that the phases are
  // compared and not the objects.
  auto* inquiryNu = o.project.Adopt(new ZRLVNachUnternehmer);
  EXPECT_EQ(o.nu->CanReference(inquiryNu, nullptr), 0);
  ASSERT_EQ(inquiryNu->SetAuftragsPhase(1), 1);
  EXPECT_EQ(o.nu->CanReference(inquiryNu, nullptr), 1);

  // Which source an item may come from in the phase.
  EXPECT_EQ(o.nu->CheckItemZuordnung(nullptr, o.offer), 14971u);
  EXPECT_EQ(o.nu->CheckItemZuordnung(nullptr, o.Add(LvKind::SFLV, "SF")), 14971u);
  EXPECT_EQ(o.nu->CheckItemZuordnung(nullptr, o.order), 0u);
  // No source at all is not an error, even in the order phase.
  EXPECT_EQ(o.nu->CheckItemZuordnung(nullptr, nullptr), 0u);
  // The refusal number tells the phase: 14971 for an offer-kind source in the order phase, 14972
  // for an order LV in the inquiry phase. CheckPhasePossible answers with the same two numbers for
  // links that stand in the way of a switch.
  EXPECT_EQ(t.nu->CheckItemZuordnung(nullptr, t.order), 14972u);
  EXPECT_EQ(t.nu->CheckItemZuordnung(nullptr, sfComp), 0u);
}

// The cost structure is never linked directly here. It belongs to the offer LV and arrives with
// that link. The previous-value LV is linked first on purpose, so a list in order of linking would
// fail.
TEST(NuSourceLvLinks, TheReferenceListIsNumberedCostStructureFirstAndTakesOverTheSourcesCostStructure) {
  Links t;
  ZRLV* vorwert = t.Add(LvKind::Vorwert, "V");
  t.offer->GetLVGrunddaten()->SetKostenstruktur(t.ks);
  // Cleared beforehand, so that the 1 read after linking can only have been set since then.
  t.nu->GetChangedFlags().SetAt(2, 0);
  ASSERT_EQ(t.nu->GetKostenstruktur(), nullptr);
  ASSERT_EQ(t.nu->AddReference(vorwert), 1);
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  EXPECT_EQ(t.nu->GetKostenstruktur(), t.ks);
  EXPECT_EQ(t.nu->GetChangedFlags().GetAt(2), 1);
  // Cost structure, then the inquiry kinds in their order (offers before previous values).
  EXPECT_EQ(Refs(t.nu), (std::vector<ZRBO*>{t.ks, t.offer, vorwert}));
  // Three entries occupy the indexes 0 to 2. An index just past the end or below zero gives null.
  EXPECT_EQ(t.nu->GetRefLV(3), nullptr);
  EXPECT_EQ(t.nu->GetRefLV(-1), nullptr);
}

// The lock is taken through a second database handle on the same file, as another user would hold
// it. The LV must be saved first, since the second handle can load only what is stored.
TEST(NuSourceLvLinks, ALvThatMayNotBeChangedTakesNoLinkAndNoPhase) {
  Links t;
  ASSERT_TRUE(t.project.GetDatabase()->Save(t.nu));
  auto other = ZRDatabase::Open(t.project.GetPath().string());
  ZRPersistent* foreign = other->LoadObject(t.nu->GetObjId());
  ASSERT_NE(foreign, nullptr);
  ASSERT_EQ(foreign->Lock(), 1);
  ActionLog log(kSwitchEvents);
  // On a free LV this link would also switch the phase. Under the lock neither may happen, so the
  // list, the phase and the event log are all checked afterwards.
  EXPECT_EQ(t.nu->AddReference(t.order), 0);
  EXPECT_EQ(t.nu->SetAuftragsPhase(1), 0);
  EXPECT_EQ(t.nu->IsAuftragsPhase(), 0);
  EXPECT_TRUE(Refs(t.nu).empty());
  EXPECT_TRUE(log.fired.empty());
}

TEST(NuSourceLvLinks, RemovingTheCostStructureReplacesEveryUnitByADefaultUnit) {
  // The text that the replacement unit must carry as its short name. It is told apart below from
  // AE2, the unit added by the test.
  korvel::host::SetResourceString(8358, "AE");
  Links t;
  ASSERT_EQ(t.nu->AddReference(t.ks), 1);
  std::vector<ZRPersistentNode*> old;
  ZRPersistentNode* unitRoot = t.nu->GetVergabeTree()->GetRoot();
  ASSERT_NE(unitRoot, nullptr);
  // A second unit with bidders and approaches on an item.
  NuLv view;
  view.lv = t.nu;
  RealAward a = AddRealAward(view, "AE2", 2);
  ZRLVItemTree* tree = t.nu->GetLVItemTree();
  auto* item = new ZRLVNUGroup;
  tree->AddChild(tree->GetRootItem(), item);
  // The item is entered both in the tree and in the LV's item aggregate.
  t.nu->GetLeistItemAggr().Add(item);
  ZRVergabeAnsatz* approach = nullptr;
  // Ties the item to a unit that is about to go, so the removal has an approach to clear away.
  ASSERT_EQ(item->CreateVergabeAnsatz(a.unit, a.bidders[0], approach), 1);
  // One unit was there before AE2 was added. After the removal a single unit must be left in place
  // of both.
  ASSERT_EQ(t.nu->GetVergabeTree()->GetNumVergabeEinheiten(), 2);

  ActionLog log({ACTION_LV_REFRESH});
  EXPECT_EQ(t.nu->RemoveReference(t.ks), 1);
  EXPECT_EQ(t.nu->GetKostenstruktur(), nullptr);
  ZRPtrArray<ZRVergabeEinheit*> units;
  ASSERT_EQ(t.nu->GetVergabeEinheiten(units, false), 1u);
  EXPECT_EQ(units[0]->GetKurzBez(), "AE");
  EXPECT_EQ(units[0]->IsActive(), 1);
  // The approach goes with its unit; otherwise the item would keep pointing at an award unit that
  // no longer exists.
  EXPECT_EQ(item->NuGetVergabeAnsatz(), nullptr);
  EXPECT_EQ(log.Of(ACTION_LV_REFRESH).size(), 1u);
  korvel::host::ClearResourceStrings();

  // A removed LV takes its position links with it; a second removal does nothing.
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  EXPECT_EQ(t.nu->RemoveReference(t.offer), 1);
  EXPECT_EQ(t.nu->unlinked, (std::vector<ZRLV*>{t.offer}));
  // Removing what is not linked still answers 1, but it unlinks no positions and fires no refresh.
  // The two refreshes counted below belong to the cost structure and to the first removal of the
  // offer.
  EXPECT_EQ(t.nu->RemoveReference(t.offer), 1);
  EXPECT_EQ(t.nu->unlinked.size(), 1u);
  EXPECT_EQ(log.Of(ACTION_LV_REFRESH).size(), 2u);
}

TEST(NuSourceLvLinks, TheDialogRecordsFollowThePhaseAndAreAppliedOnlyWhenComplete) {
  Links t;
  ZRLV* vorwert = t.Add(LvKind::Vorwert, "V");
  ZRLV* sf = t.Add(LvKind::SFLV, "SF");
  ASSERT_EQ(t.nu->AddReference(t.ks), 1);
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  ASSERT_EQ(t.nu->AddReference(sf), 1);
  // The candidates are the stored business objects of each kind.
  ASSERT_TRUE(t.project.GetDatabase()->Save(vorwert));
  ZRBOZuordnungArray list;
  t.nu->CreateZuordnungsArray(list);
  std::vector<int> kinds;
  for (int i = 0; i < list.GetSize(); ++i) kinds.push_back(list[i]->GetKind());
  // One record for the cost structure and one for each of the five inquiry kinds. The first is
  // recognised by its selection, so only the kinds behind it are compared.
  ASSERT_EQ(kinds.size(), 6u);
  EXPECT_EQ(std::vector<int>(kinds.begin() + 1, kinds.end()), (std::vector<int>{4683, 4686, 4685, 8531, 8528}));
  EXPECT_EQ(list[0]->GetFirstSelected(), t.ks);
  // The SF LV stands only in its own record.
  ASSERT_EQ(list[1]->GetSelection()->GetSize(), 1);
  EXPECT_EQ(list[1]->GetFirstSelected(), t.offer);
  EXPECT_EQ(list[4]->GetFirstSelected(), sf);
  // Only the previous-value LV was saved, so it is offered as a candidate although it is not
  // linked yet.
  EXPECT_EQ(list[2]->GetCandidates()->GetSize(), 1);
  for (int i = 1; i < list.GetSize(); ++i) EXPECT_EQ(list[i]->IsMultiple(), 1);

  // The offer goes, the previous-value LV comes.
  list[1]->GetSelection()->RemoveAll();
  list[2]->GetSelection()->Add(vorwert);
  ActionLog log({4725});
  // The selections describe the wanted end state. Applying them removes the offer with its
  // position links, adds the previous-value LV and leaves the cost structure and the SF LV alone.
  EXPECT_EQ(t.nu->ApplyVerknuepfungen(list), 1);
  EXPECT_EQ(Refs(t.nu), (std::vector<ZRBO*>{t.ks, vorwert, sf}));
  EXPECT_EQ(t.nu->unlinked, (std::vector<ZRLV*>{t.offer}));
  // One event for the whole application, not one for each changed link.
  EXPECT_EQ(log.fired.size(), 1u);

  // A list that lacks a record of the phase changes nothing.
  ZRBOZuordnungArray shortList;
  // Takes over the cost structure and the first two inquiry kinds, three records of six. The
  // pointers are shared with the full list, which is the one released afterwards.
  for (int i = 0; i < 3; ++i) shortList.Add(list[i]);
  EXPECT_EQ(t.nu->ApplyVerknuepfungen(shortList), 0);
  EXPECT_EQ(Refs(t.nu), (std::vector<ZRBO*>{t.ks, vorwert, sf}));
  EXPECT_EQ(log.fired.size(), 1u);
  t.nu->ReleaseZuordnungsArray(list);

  // The order phase has one record of order LVs, checked on adding.
  Links o;
  ASSERT_EQ(o.nu->AddReference(o.order), 1);
  ZRLV* contract = o.Add(LvKind::Auftrag, "VK");
  contract->SetVertragsKalkulationsLV(1);
  ZRBOZuordnungArray orderList;
  o.nu->CreateZuordnungsArray(orderList);
  ASSERT_EQ(orderList.GetSize(), 2);
  EXPECT_EQ(orderList[1]->GetKind(), 4684);
  EXPECT_EQ(orderList[1]->GetFirstSelected(), o.order);
  // The record gives the same refusal as CheckAufLvRefs, while the order LV already selected
  // passes.
  EXPECT_EQ(orderList[1]->Check(o.nu, contract, orderList), 21872u);
  EXPECT_EQ(orderList[1]->Check(o.nu, o.order, orderList), 0u);
  o.nu->ReleaseZuordnungsArray(orderList);
}

TEST(NuSourceLvLinks, DropsOfForeignItemsReLePositionsAndUnits) {
  korvel::host::SetResourceString(18796, "nicht verknuepfbar");
  Links t;
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  ZRLVItem* orderItem = t.order->GetLVItemTree()->GetRootItem();
  // Emptied so that the text found below must come from the refused drop.
  theAppPtr->SetStatusText("");
  EXPECT_EQ(t.nu->IsDropAllowed(nullptr, nullptr, orderItem, 1), 0u);
  EXPECT_EQ(theAppPtr->GetStatusText(), "nicht verknuepfbar");

  ZRLVItemTree* tree = t.nu->GetLVItemTree();
  // Placed in this LV's own tree, so a refusal cannot be blamed on the item coming from another
  // LV.
  auto* reLe = new ReLeItem;
  tree->AddChild(tree->GetRootItem(), reLe);
  t.nu->GetLeistItemAggr().Add(reLe);
  EXPECT_EQ(t.nu->IsDropAllowed(nullptr, nullptr, reLe, 1), 0u);
  ZRVergabeEinheit* unit = t.nu->GetActiveVergabeEinheit();
  ASSERT_NE(unit, nullptr);
  // With the RE/LE answer switched off and the active unit as target, the same item may be
  // dropped.
  reLe->reLe = false;
  EXPECT_EQ(t.nu->IsDropAllowed(nullptr, unit, reLe, 1), 1u);

  // The two-argument form: a unit onto a unit, items by their reference check.
  NuLv view;
  view.lv = t.nu;
  RealAward second = AddRealAward(view, "AE2", 0);
  ZRDataObject unitData(unit);
  EXPECT_EQ(t.nu->IsDropAllowed(&unitData, second.unit), 2u);
  ZRLVDragContainer container(1, orderItem);
  ZRDataObject foreign(&container);
  EXPECT_EQ(t.nu->IsDropAllowed(&foreign, nullptr), 0u);
  ZRLVDragContainer own(1, reLe);
  ZRDataObject ownData(&own);
  // The item's own reference check comes first. With 0 the drop is refused, and with 1 the answer
  // is whatever the general LV check says.
  reLe->mayReference = 0;
  EXPECT_EQ(t.nu->IsDropAllowed(&ownData, reLe), 0u);
  reLe->mayReference = 1;
  // The qualified call goes round the override and fetches the base class's answer for comparison,
  // so the test does not depend on its value.
  const unsigned lvAnswer = t.nu->ZRLV::IsDropAllowed(&ownData, reLe, nullptr, 0);
  EXPECT_EQ(t.nu->IsDropAllowed(&ownData, reLe), lvAnswer);
  ZRDataObject unreadable;
  unreadable.SetUnreadable(true);
  // Data that cannot be read is also left to the base class's check.
  EXPECT_EQ(t.nu->IsDropAllowed(&unreadable, reLe), t.nu->ZRLV::IsDropAllowed(&unreadable, reLe, nullptr, 0));
  korvel::host::ClearResourceStrings();
}

TEST(NuSourceLvLinks, DeepReferencesFollowTheLinkedLvs) {
  Links t;
  ZRLV* vorwert = t.Add(LvKind::Vorwert, "V");
  EXPECT_EQ(t.nu->HasDeepReference(nullptr), 0);
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  // A direct link alone is not deep. The answer turns to 1 only when the linked offer has a link
  // of its own, as the next lines set up.
  EXPECT_EQ(t.nu->HasDeepReference(nullptr), 0);
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(nullptr), 0);
  ASSERT_EQ(t.offer->AddReference(vorwert), 1);
  EXPECT_EQ(t.nu->HasDeepReference(nullptr), 1);
  EXPECT_EQ(t.nu->HasDeepReference(t.offer), 1);
  EXPECT_EQ(t.nu->HasDeepReference(t.ks), 0);
  // A stored cycle between previous-value LVs ends.
  ZRLV* vorwert2 = t.Add(LvKind::Vorwert, "V2");
  // Calls the ZRBO version directly, so a check in a derived class cannot refuse the cycle. V
  // refers to V2 and V2 back to V; the search must stop there and answer 0.
  vorwert->ZRBO::AddReference(vorwert2);
  vorwert2->ZRBO::AddReference(vorwert);
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(nullptr), 0);
  // The cost structure now sits at the end of the chain from the LV through the offer and V to V2,
  // and must be found through all these steps.
  vorwert2->GetLVGrunddaten()->SetKostenstruktur(t.ks);
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(nullptr), 1);
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(t.nu), 1);
  // Given an LV, its own cost structure counts.
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(vorwert2), 1);
  EXPECT_EQ(t.nu->HasDeepReferenceKostenstruktur(t.ks), 0);
}

TEST(NuSourceLvLinks, APhaseChangeIsCheckedInItsOrder) {
  Links t;
  ActionLog log(kSwitchEvents);
  // Asking for the phase the LV already has is no change: the check passes, the setter reports
  // success and no event is fired.
  EXPECT_EQ(t.nu->CheckPhasePossible(0), 0u);
  EXPECT_EQ(t.nu->SetAuftragsPhase(0), 1);
  EXPECT_TRUE(log.fired.empty());
  ASSERT_EQ(t.nu->AddReference(t.offer), 1);
  EXPECT_EQ(t.nu->CheckPhasePossible(1), 14971u);
  EXPECT_EQ(t.nu->SetAuftragsPhase(1), 0);
  EXPECT_EQ(t.nu->IsAuftragsPhase(), 0);
  // A quantity take-off directory that refers to the LV is asked first.
  auto* directory = new TestLAVerz;
  t.project.AdoptBO(directory);
  ASSERT_EQ(directory->AddReference(t.nu), 1);
  ASSERT_TRUE(t.project.GetDatabase()->Save(directory));
  // Two obstacles exist now, the linked offer (14971) and the directory. The answer 18809 shows
  // that the directory is looked at before the links.
  EXPECT_EQ(t.nu->CheckPhasePossible(1), 18809u);
  EXPECT_EQ(t.nu->CheckPhasePossible(0), 0u);
  EXPECT_TRUE(log.fired.empty());

  Links o;
  ASSERT_EQ(o.nu->AddReference(o.order), 1);
  EXPECT_EQ(o.nu->CheckPhasePossible(0), 14972u);
  // An awarded unit refuses both ways.
  Links a;
  NuLv view;
  view.lv = a.nu;
  RealAward award = AddRealAward(view, "AE2", 2);
  // A unit with bidders does not block the switch by itself. Only an award does, and it may sit on
  // any of the bidders.
  EXPECT_EQ(a.nu->CheckPhasePossible(1), 0u);
  award.bidders[1]->SetVergabeDone(1);
  EXPECT_EQ(a.nu->CheckPhasePossible(1), 15150u);
  // Taken back so that the next refusal can come only from the partial award of the other bidder.
  award.bidders[1]->SetVergabeDone(0);
  award.bidders[0]->SetTeilVergabeDone(1);
  EXPECT_EQ(a.nu->CheckPhasePossible(1), 15150u);
}

}  // namespace subcontract_nu_links_test
