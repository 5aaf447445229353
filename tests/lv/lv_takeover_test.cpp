// The take-over maps (cost types, hour types, previous values, recipes,
// tasks), the item check helper and the drop check of an LV.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVAssocExchange.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMessages.h"
#include "platform/ZRObjectClipboard.h"
#include "platform/ZRStructure.h"

namespace korvel::test::lv_takeover_test {
namespace {

// Adds a second, at first empty cost structure as the target of a take-over. One m_exchange serves
// all calls of a test, so the tests also see whether its counters start again at 0 with each call.
class TakeOver : public CostFixture {
 protected:
  TakeOver() {
    m_targetCosts = new ZRKostenstruktur;
    m_targetCosts->SetName("KS2");
    m_project.AdoptBO(m_targetCosts);
  }
  // Adds a cost type to the target; without a parent it becomes a main type. The order of the
  // calls matters when two types carry the same code.
  ZRKostenart* TargetType(const char* kas, ZRKostenart* parent = nullptr) {
    auto* k = new ZRKostenart;
    k->SetKey(kas);
    m_targetCosts->AddKostenart(k, parent);
    return k;
  }
  ZRKostenstruktur* m_targetCosts = nullptr;
  ZRLVAssocExchange m_exchange;
};

TEST_F(TakeOver, MissingCostTypesAreListedWithTheirMissingParents) {
  // POLIER (sub of LOHN) is used; neither code is in the target.
  ZRKostenart* mat = TargetType("MAT");
  TargetType("NU");
  ZRPtrArray<ZRKostenart*> missing;
  // The call below looks only at m_pos2, so POLIER is the one cost type in use there.
  LineOn(m_pos2, m_polier, 1);
  // The map comes back as a raw pointer that the caller has to delete, hence the unique_ptr. The
  // last argument collects the cost types that were not found.
  std::unique_ptr<ZRLV::KostenartMap> map(
      m_exchange.GenerateKostenartenDictFromKas(m_costs, m_targetCosts, m_lv, nullptr, m_pos2, &missing));
  EXPECT_EQ(map, nullptr);
  // One line is used, yet two types are missing: POLIER and its parent LOHN, without which POLIER
  // could not be placed in the target. As nothing matched, there is no map at all.
  EXPECT_EQ(m_exchange.m_fehlendeKostenarten, 2);
  ASSERT_EQ(missing.GetSize(), 2);

  // The whole tree: MAT and NU are found.
  ZRPtrArray<ZRKostenart*> missing2;
  map.reset(m_exchange.GenerateKostenartenDictFromKas(m_costs, m_targetCosts, m_lv, nullptr, m_root, &missing2));
  // A single match is enough for a map, even though LOHN and POLIER are still missing.
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(m_mat), mat);
  EXPECT_EQ(m_exchange.m_fehlendeKostenarten, 2);  // reset, then counted again
}

TEST_F(TakeOver, AMainCostTypeWhoseNamesakeIsASubTypeIsAMismatchNotMissingAndTheLaterCodeCounts) {
  // X exists only to give MAT a parent, which makes the target's MAT a sub type while the source's
  // MAT is a main type.
  ZRKostenart* parent = TargetType("X");
  TargetType("MAT", parent);  // a sub type in the target
  LineOn(m_pos2, m_mat, 1);
  std::unique_ptr<ZRLV::KostenartMap> map(
      m_exchange.GenerateKostenartenDictFromKas(m_costs, m_targetCosts, m_lv, nullptr, m_pos2, nullptr));
  EXPECT_EQ(map, nullptr);
  // The code was found at the wrong level, so it raises the counter for deviating main types and
  // not the one for missing types.
  EXPECT_EQ(m_exchange.m_abweichendeHauptkostenarten, 1);
  EXPECT_EQ(m_exchange.m_fehlendeKostenarten, 0);

  // The target now has MAT twice. The later one is taken, it is a main type like the source's, and
  // the deviation counted before is gone.
  ZRKostenart* later = TargetType("MAT");  // a main type with the same code, later
  map.reset(m_exchange.GenerateKostenartenDictFromKas(m_costs, m_targetCosts, m_lv, nullptr, m_pos2, nullptr));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(m_mat), later);
  EXPECT_EQ(m_exchange.m_abweichendeHauptkostenarten, 0);
}

TEST_F(TakeOver, HourTypesWithoutTargetStructureAreAllListed) {
  // Only an order LV reports hour types: a stand-in that does.
  struct Hours : public LvKindDouble {
    ZRStundenart* used = nullptr;
    // Reports one used hour type whatever item is asked for, so the result depends on the
    // structures alone.
    void GetUsedBAS(ZRLVItem*, UsedMap& map) override { map.SetAt(used, 1); }
  } lv;
  lv.used = m_stunde;
  ZRPtrArray<ZRStundenart*> missing;
  // With a null target nothing can match: no map, and the used hour type is counted and listed as
  // missing.
  EXPECT_EQ(m_exchange.GenerateStundenartenDictFromBas(m_hours, nullptr, &lv, nullptr, m_root, &missing), nullptr);
  EXPECT_EQ(m_exchange.m_fehlendeStundenarten, 1);
  EXPECT_EQ(missing.GetSize(), 1);
  auto* target = new ZRStundenstruktur;
  m_project.AdoptBO(target);
  auto* same = new ZRStundenart;
  // Another object with the same key as the fixture's m_stunde, which is what the match goes by.
  same->SetKey("N");
  target->AddStundenart(same);
  std::unique_ptr<ZRLV::KostenartMap> map(
      m_exchange.GenerateStundenartenDictFromBas(m_hours, target, &lv, nullptr, m_root, nullptr));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(m_stunde), same);
  EXPECT_EQ(m_exchange.m_fehlendeStundenarten, 0);
}

TEST_F(TakeOver, PreviousValuesOfSharedLvsGiveNoMapOthersGoByOz) {
  ZRLV* shared = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  ZRLV* other = m_project.AddSpyLV(LvKind::Vorwert, "VW2");
  LvKindDouble* target = m_project.AddLV(LvKind::Plain, "Ziel");
  // The cast gives the three list elements one common type; without it the loop's element type
  // could not be deduced.
  for (ZRLV* lv : {shared, other, static_cast<ZRLV*>(target)}) Spy(lv)->realLoad = true;
  // Hangs a position with the given OZ directly under the root of an LV and returns it for later
  // comparison.
  auto add = [](ZRLV* lv, const char* oz) {
    auto* p = new ZRLVPosition;
    p->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(ZRLVItem::FromNode(lv->GetLVItemTree()->GetRoot()), p);
    return p;
  };
  ZRLVPosition* vw = add(shared, "3.0");
  m_lv->GetLVGrunddaten()->AddVorwert(shared);
  target->GetLVGrunddaten()->AddVorwert(shared);
  m_pos2->SetVorwertPtr(vw, 1);
  // Source and target both list the same previous-value LV, so the reference of m_pos2 stays valid
  // as it is and nothing has to be mapped.
  EXPECT_EQ(m_exchange.GenerateVorwerteDictFromOZ(m_lv, target, m_root, nullptr), nullptr);

  // A previous value of an LV the target lacks: matched by OZ in the target's LVs.
  ZRLV* own = m_project.AddSpyLV(LvKind::Vorwert, "VW3");
  Spy(own)->realLoad = true;
  // Two positions of the target's own LV have the OZ 3.1; the first one must win.
  ZRLVPosition* first = add(own, "3.1");
  add(own, "3.1");
  // Its LV is known to the source only, so the reference cannot be kept and has to be replaced by
  // a position with the same OZ.
  ZRLVPosition* foreign = add(other, "3.1");
  m_lv->GetLVGrunddaten()->AddVorwert(other);
  target->GetLVGrunddaten()->AddVorwert(own);
  m_pos2->SetVorwertPtr(foreign, 1);
  std::unique_ptr<ZRLV::VorwertMap> map(m_exchange.GenerateVorwerteDictFromOZ(m_lv, target, m_root, nullptr));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(foreign), first);
  EXPECT_EQ(m_exchange.m_fehlendeVorwerte, 0);
}

TEST_F(TakeOver, OfTwoRecipesWithOneOzTheFirstCounts) {
  struct Recipes : public LvKindDouble {
    ZRRezept* used = nullptr;
    void GetUsedREZ(ZRLVItem*, UsedMap& map) override { map.SetAt(used, 1); }
  } lv;
  lv.used = m_rezept;
  auto* target = new ZRRezeptverzeichnis;
  m_project.AdoptBO(target);
  // Both recipes carry 9.01. The first is taken here, the opposite of the cost types, where the
  // later code counts.
  ZRRezept* first = target->AddRezept("A", "9.01");
  target->AddRezept("B", "9.01");
  std::unique_ptr<ZRLV::RezeptMap> map(m_exchange.GenerateRezeptDictFromOz(m_recipes, target, &lv, nullptr, m_root, nullptr));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(m_rezept), first);
}

TEST_F(TakeOver, TasksAreMatchedByKey) {
  auto* source = new ZRTimeSchedule;
  auto* target = new ZRTimeSchedule;
  m_project.AdoptBO(source);
  m_project.AdoptBO(target);
  ZRTimeScheduleItem* used = source->CreateRootItem("R")->AddChild("T1");
  // T9 has no counterpart in the target and must end up among the missing tasks.
  ZRTimeScheduleItem* lost = source->GetRootItem()->AddChild("T9");
  ZRTimeScheduleItem* match = target->CreateRootItem("R")->AddChild("T1");
  struct Tasks : public LvKindDouble {
    std::vector<ZRTimeScheduleItem*> used;
    void GetUsedTSItems(ZRLVItem*, UsedMap& map) override {
      for (auto* t : used) map.SetAt(t, 1);
    }
  } lv;
  lv.used = {used, lost};
  ZRPtrArray<ZRTimeScheduleItem*> missing;
  std::unique_ptr<ZRLV::TaskMap> map(m_exchange.GenerateVorgangDictFromKey(source, target, &lv, nullptr, m_root, &missing));
  // A partial result is still delivered: T1 is in the map, while T9 is counted and listed.
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetAt(used), match);
  EXPECT_EQ(m_exchange.m_fehlendeVorgaenge, 1);
  ASSERT_EQ(missing.GetSize(), 1);
  EXPECT_EQ(missing.GetAt(0), lost);
}

// A checker that reports every position.
class PositionChecker : public ZRLVCheckHelper {
 public:
  // The return value decides whether an item is reported; the state counts only then. A group also
  // gets 7 here but returns false and stays out of the result map.
  bool ItemCheck(ZRLVItem* item, LVItemCheckState& state, void*) override {
    state = static_cast<LVItemCheckState>(7);
    return item->IsLVItemPosition() != 0;
  }
};

TEST_F(TakeOver, CheckLvWalksRegisteredItemsAndResultTextsJoinOzAndShortText) {
  PositionChecker checker;
  // Nothing is registered, so nothing is checked, and a check without findings returns true.
  EXPECT_TRUE(checker.CheckLV(m_lv, nullptr));
  // With false only the group itself is checked, and that is no position. With true, below, the
  // walk also takes in the items under it and finds positions.
  checker.AddTestItem(m_group, false);
  EXPECT_TRUE(checker.CheckLV(m_lv, nullptr));
  checker.AddTestItem(m_group, true);
  EXPECT_FALSE(checker.CheckLV(m_lv, nullptr));
  // The results are kept by item, each with the state that ItemCheck set for it.
  EXPECT_EQ(checker.GetResultMap().GetCount(), 2);
  EXPECT_EQ(checker.GetResultMap().GetAt(m_pos2), 7);

  m_pos2->SetKurzText("Mauerwerk");
  // The separator appears only between two texts: once the OZ is empty, the short text stands
  // alone, without a leading semicolon. A cost line gives an empty text.
  EXPECT_EQ(checker.Result2String(m_pos2, LVITEMCHECK_OK, false), "01.20; Mauerwerk");
  m_pos2->SetOrdnungsZahl("");
  EXPECT_EQ(checker.Result2String(m_pos2, LVITEMCHECK_OK, false), "Mauerwerk");
  EXPECT_EQ(checker.Result2String(m_lohnLine, LVITEMCHECK_OK, false), "");
  // The base class reports nothing of its own, so even a check of the whole tree returns true.
  ZRLVCheckHelper base;
  base.AddTestItem(m_root, true);
  EXPECT_TRUE(base.CheckLV(m_lv, nullptr));
}

// Gives the LV an OZ structure, without which every drop is refused, and records the ids of
// messages instead of showing them.
class DropCheck : public CostFixture {
 protected:
  DropCheck() {
    m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("11PPPPX"), 0));
    // The sink answers each message with 1. The one installed before is kept, so that it can be
    // put back.
    m_previousSink = SetMessageSink([this](const ZRUserMessage& m) {
      messages.push_back(m.messageId);
      return 1;
    });
  }
  // The sink captures this, so it must not stay installed after the fixture is gone.
  ~DropCheck() override { SetMessageSink(m_previousSink); }
  std::vector<unsigned> messages;
  ZRMessageSink m_previousSink;
};

TEST_F(DropCheck, VariantsAreRefusedWhateverTheTarget) {
  // The link is set on both sides. Each end of it is then tried, the variant without a target and
  // the basis position onto a group.
  m_pos->SetVariantpos(m_pos2, 1);
  m_pos2->SetBasispos(m_pos, 1);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, nullptr, m_pos2, 1), 0u);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, m_group, m_pos, 1), 0u);
}

TEST_F(DropCheck, ACostLineCopiedOntoTheRootIsRefusedOntoAChildlessPositionAllowed) {
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, m_root, m_matLine, 1), 0u);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, m_pos2, m_matLine, 1), 1u);
}

TEST_F(DropCheck, TheDragContainerSetsTheOfferedEffects) {
  ZRLVDragContainer move(1, m_pos2), copy(2, m_pos2);
  ZRDataObject moveData(&move), copyData(&copy), empty;
  // The result is a set of effects: a container made with 1 offers both, 1 + 2 = 3, and one made
  // with 2 offers just 1.
  EXPECT_EQ(m_lv->IsDropAllowed(&moveData, nullptr, nullptr, 1), 3u);
  EXPECT_EQ(m_lv->IsDropAllowed(&copyData, nullptr, nullptr, 1), 1u);
  // Without a data object the item passed directly is judged instead.
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, nullptr, m_pos2, 1), 1u);
  // No object, an unreadable one, or no container: refused.
  EXPECT_EQ(m_lv->IsDropAllowed(&empty, nullptr, nullptr, 1), 0u);
  moveData.SetUnreadable(true);
  EXPECT_EQ(m_lv->IsDropAllowed(&moveData, nullptr, nullptr, 1), 0u);
  // The data object is readable here but carries a position and no drag container, which is
  // refused too.
  ZRDataObject notAContainer(m_pos2);
  EXPECT_EQ(m_lv->IsDropAllowed(&notAContainer, nullptr, nullptr, 1), 0u);
  // A position onto a position.
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, m_pos, m_pos2, 1), 1u);
}

// Each obstacle is removed before the next is set up, so every refusal has exactly one cause.
TEST_F(DropCheck, AnLvThatMayNotChangeIsFixedOrHasNoStructureRefuses) {
  m_lv->SetFixed(1);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, nullptr, m_pos2, 1), 0u);
  m_lv->SetFixed(0);
  ZRGLD gld;
  m_lv->SetActiveGLDPtr(&gld);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, nullptr, m_pos2, 1), 0u);
  // The GLD lives on the stack, so the LV must drop its pointer before the test ends.
  m_lv->SetActiveGLDPtr(nullptr);
  m_lv->GetLVGrunddaten()->SetOZStrukt(nullptr);
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, nullptr, m_pos2, 1), 0u);
}

TEST_F(DropCheck, TheCheckChangesNothingAndTheStructureIsTakenOverOnlyWhenTheDropIsCarriedOut) {
  LvKindDouble* other = m_project.AddLV(LvKind::Plain, "Ander");
  other->realLoad = true;
  // A different mask from the one of m_lv, so that a take-over of the structure can be seen.
  other->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("1122PPPPXX"), 0));
  auto* item = new ZRLVPosition;
  other->GetLVItemTree()->AddChild(ZRLVItem::FromNode(other->GetLVItemTree()->GetRoot()), item);
  ZRStructure* before = m_lv->GetLVGrunddaten()->GetOZStruktPtr();
  // A copy of the text: comparing with the structure object itself would not show a change made in
  // place.
  const ZRString mask = before->GetMask();
  m_pos2->SetVariantpos(item, 1);  // refused later: a position with variants
  item->SetBasispos(m_pos2, 1);
  // The group as target and effect 2 would invite adapting the structure. The check must refuse
  // without having touched the mask or sent a message.
  EXPECT_EQ(m_lv->IsDropAllowed(nullptr, m_group, item, 2), 0u);
  EXPECT_EQ(m_lv->GetLVGrunddaten()->GetOZStruktPtr()->GetMask(), mask);
  EXPECT_TRUE(messages.empty());

  // The change happens here, in a separate call: it returns 1, the LV gets the mask of the item's
  // own LV, and one message reports it.
  EXPECT_EQ(m_lv->AdaptOZStructureForDrop(item, 2), 1);
  EXPECT_EQ(m_lv->GetLVGrunddaten()->GetOZStruktPtr()->GetMask(), ZRString("1122PPPPXX"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], 21814u);
  // A copy takes nothing over.
  EXPECT_EQ(m_lv->AdaptOZStructureForDrop(item, 1), 0);
}

}  // namespace
}  // namespace korvel::test::lv_takeover_test
