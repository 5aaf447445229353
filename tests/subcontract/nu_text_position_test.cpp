// The text position of a subcontractor LV: its class, its award units (the
// newest node first, registered with the groups above, removal clearing
// the groups' calculations but not the root's), the RE/LE bit in its NU
// extension, its kinds of flag 3, copies, and its LVLEIST row.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/NuGroupFixture.h"
#include "common/RoundTrip.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRObjIdUtil.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLvNuTextPosition.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVCopyParam.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

namespace subcontract_nu_text_position_test {

using namespace korvel::test;

class NuTextPos : public ::testing::Test {
 protected:
  NuTextPos() : m_nu(MakeNuLv(m_project, 2, 2)) {
    m_unit = m_nu.units[0];
    m_other = m_nu.units[1];
    m_text = AddNuChild<ZRLvNuTextPosition>(m_nu, m_nu.g2);
  }
  LvProject m_project;
  NuLv m_nu;
  StubEinheit* m_unit = nullptr;
  StubEinheit* m_other = nullptr;
  ZRLvNuTextPosition* m_text = nullptr;
};

TEST(NuTextPosClass, RegisteredUnderTheTextPosition) {
  EXPECT_EQ(theClassManager.GetNumber("ZRLvNuTextPosition"), 13491);
  const char* base = theClassManager.GetBaseClassName("ZRLvNuTextPosition");
  EXPECT_STREQ(base ? base : "", "ZRLVTextPosition");
  std::unique_ptr<ZRModelObject> made(ZRLvNuTextPosition::CreateObject());
  auto* text = dynamic_cast<ZRLvNuTextPosition*>(made.get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->IsLVNuItemTextPosition(), 1);
  EXPECT_EQ(text->IsLVItemTextPosition(), 1);
}

TEST_F(NuTextPos, AwardUnitsNewestNodeFirstActiveListedFirst) {
  EXPECT_EQ(m_text->AddToVergabeEinheit(m_unit), 1);
  EXPECT_EQ(m_text->AddToVergabeEinheit(m_unit), 0);
  EXPECT_EQ(m_text->AddToVergabeEinheit(m_other), 1);
  ZRVergabeAnsatzRoot* root = dynamic_cast<ZRVergabeAnsatzRoot*>(m_text->GetVergabeAnsatz());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetNumChilds(), 2);
  EXPECT_EQ(dynamic_cast<ZRVergabeAnsatz*>(root->GetChildAt(0))->GetVergabeEinheit(), m_other);
  ZRPtrArray<ZRVergabeEinheit*> units;
  ASSERT_EQ(m_text->GetNUVergabeEinheitenProItem(units), 2);
  EXPECT_EQ(units[0], m_unit);  // the active one
  EXPECT_EQ(m_text->HasNUVergabeEinheit(m_other), 1);
  EXPECT_TRUE(m_text->HasAndMayEditNuReLePos(m_unit));
  for (ZRLVItem* g : {static_cast<ZRLVItem*>(m_nu.g2), static_cast<ZRLVItem*>(m_nu.root)})
    EXPECT_EQ(g->HasNUVergabeEinheit(m_other), 1);
  // A text position has no prices.
  EXPECT_TRUE(m_text->GetNuGP(1, 0, m_unit, m_nu.bidders[0][0]).IsEmpty());
}

TEST_F(NuTextPos, RemovingAUnitClearsTheGroupsAboveButNotTheRoot) {
  MaskCalcs calcs;
  TabledNuPos* priced = AddNuChild<TabledNuPos>(m_nu, m_nu.g2, m_unit);
  priced->Set(1, m_unit, m_nu.bidders[0][0], 10);
  ASSERT_EQ(m_text->AddToVergabeEinheit(m_unit), 1);
  CalcNuTree(m_nu, &calcs);
  auto value = [this](ZRLVItem* item) { return item->GetNuGP(1, 0, m_unit, m_nu.bidders[0][0]); };
  EXPECT_EQ(m_text->RemoveFromVergabeEinheit(m_other), 0);
  EXPECT_FALSE(value(m_nu.g2).IsEmpty());
  EXPECT_EQ(m_text->RemoveFromVergabeEinheit(m_unit), 1);
  EXPECT_EQ(m_text->HasNUVergabeEinheit(m_unit), 0);
  EXPECT_TRUE(value(m_nu.g2).IsEmpty());
  EXPECT_TRUE(value(m_nu.g1).IsEmpty());
  EXPECT_DOUBLE_EQ(value(m_nu.root).GetRawValue(), 10);
  // The position still registers the unit with the groups.
  EXPECT_EQ(m_nu.g2->HasNUVergabeEinheit(m_unit), 1);
}

TEST_F(NuTextPos, ReLeBitLivesInTheExtension) {
  EXPECT_FALSE(m_text->IsReLePos());
  EXPECT_EQ(m_text->GetNuPosExt(), nullptr);  // asking made nothing
  // The argument is not looked at: the bit is only ever set.
  EXPECT_FALSE(m_text->SetReLePos(false));
  ASSERT_NE(m_text->GetNuPosExt(), nullptr);
  EXPECT_TRUE(m_text->IsReLePos());
  EXPECT_TRUE(m_text->SetReLePos(false));
  EXPECT_TRUE(m_text->IsReLePos());
  // A group holding it with the unit is an RE/LE group now.
  m_text->AddToVergabeEinheit(m_unit);
  EXPECT_TRUE(m_nu.g2->IsReLeGroupForAE(m_unit));
}

TEST_F(NuTextPos, KindsOfFlagThreeUnderAnyParent) {
  ZRSColl<ZRString> texts;
  m_text->GetPositionsArt2Strings(texts, 0);
  ZRSColl<ZRString> expected;
  m_text->GetAllFlagDescriptions(3, expected, 0);
  ASSERT_GT(expected.GetSize(), 0);
  EXPECT_EQ(texts.GetSize(), expected.GetSize());
  ZRLvNuTextPosition loose;
  ZRSColl<ZRString> none;
  loose.GetPositionsArt2Strings(none, 0);
  EXPECT_EQ(none.GetSize(), 0);
}

TEST_F(NuTextPos, CopiesOwnNeitherTreeNorExtension) {
  m_text->AddToVergabeEinheit(m_unit);
  m_text->SetReLePos(true);
  std::unique_ptr<ZRModelObject> dup(m_text->Dup());
  auto* copy = dynamic_cast<ZRLvNuTextPosition*>(dup.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVergabeAnsatz(), nullptr);
  EXPECT_EQ(copy->GetNuPosExt(), nullptr);
  ZRLvNuTextPosition assigned;
  assigned = *m_text;
  EXPECT_EQ(assigned.GetVergabeAnsatz(), nullptr);
  EXPECT_EQ(assigned.GetNuPosExt(), nullptr);
  dup.reset();
  // The original keeps its tree and extension.
  EXPECT_EQ(m_text->HasNUVergabeEinheit(m_unit), 1);
  EXPECT_TRUE(m_text->IsReLePos());
}

TEST_F(NuTextPos, ExtensionComesBackOverANewConnection) {
  m_text->SetReLePos(true);
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  const ZRPObjId id = m_text->GetObjId();
  {
    auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    auto* back = dynamic_cast<ZRLvNuTextPosition*>(second->LookUp(id));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsReLePos());
  }
  // Every LVLEIST column of the text position, edited over a new connection and saved with the LV.
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  auto* loaded = dynamic_cast<ZRLvNuTextPosition*>(second->LookUp(id));
  ASSERT_NE(loaded, nullptr);
  RoundTripOptions options = LvLeistRowOptions();
  for (const char* column : {"BEARBEITER", "BEARBDAT1"}) options.keep.insert(column);
  EXPECT_EQ(RoundTrip(loaded, lv, ReloadThroughLv(m_nu.lv->GetObjId()), options), "");
}


// The subcontractor LV makes, copies and stores its text positions as its
// own kind, so that each can join an award unit: made fresh or from a plain
// template, copied from an offer LV with CopyItemTree, copied with the whole
// LV by CopyLv, and after a reopen over a new connection.
TEST(NuTextPosKinds, MadeCopiedAndStoredAsTheSubcontractingKind) {
  LvProject project;
  ZRLV* offer = project.AddAnyLV(LvKind::Angebot, "Q");
  auto* offerGroup = new ZRLVGroup;
  offer->GetLVItemTree()->AddChild(dynamic_cast<ZRLVItem*>(offer->GetLVItemTree()->GetRoot()), offerGroup);
  offer->GetLeistItemAggr().Add(offerGroup);
  auto* offerText = new ZRLVTextPosition;
  offerText->SetKurzText("Hinweis Q");
  offer->GetLVItemTree()->AddChild(offerGroup, offerText);
  offer->GetLeistItemAggr().Add(offerText);

  auto* nu = dynamic_cast<ZRLVNachUnternehmer*>(project.AddAnyLV(LvKind::NachUnternehmer, "NU"));
  ASSERT_NE(nu, nullptr);
  auto unitOf = [](ZRLVNachUnternehmer* lv) {
    ZRPersistentNode* units = lv->GetVergabeTree()->GetRoot();
    return units && units->GetNumChilds() == 1 ? dynamic_cast<ZRVergabeEinheit*>(units->GetChildAt(0)) : nullptr;
  };
  auto* root = dynamic_cast<ZRLVItem*>(nu->GetLVItemTree()->GetRoot());
  ZRVergabeEinheit* unit = unitOf(nu);  // the default unit, made with the tree
  ASSERT_NE(unit, nullptr);
  auto append = [](ZRLV* lv, ZRLVItem* parent, ZRLVItem* made) {
    lv->GetLVItemTree()->AddChild(parent, made);
    for (ZRLVItem* item : korvel::rawtree::Items(made)) lv->GetLeistItemAggr().Add(dynamic_cast<ZRLVLeistungsItem*>(item));
  };

  auto* fresh = dynamic_cast<ZRLvNuTextPosition*>(nu->CreateTextPosition(nullptr));
  ASSERT_NE(fresh, nullptr);
  fresh->SetKurzText("frisch");
  append(nu, root, fresh);
  EXPECT_EQ(fresh->AddToVergabeEinheit(unit), 1);

  ZRLVTextPosition plain;
  plain.SetKurzText("Vorlage");
  std::unique_ptr<ZRLVTextPosition> fromPlain(nu->CreateTextPosition(&plain));
  ASSERT_NE(dynamic_cast<ZRLvNuTextPosition*>(fromPlain.get()), nullptr);
  EXPECT_EQ(fromPlain->GetKurzText(), "Vorlage");
  ZRLVGroup notText;
  EXPECT_EQ(nu->CreateTextPosition(&notText), nullptr);

  ZRLVCopyParam param;
  ZRLVItem* copied = nullptr;
  nu->CopyItemTree(offerGroup, copied, nullptr, &param);
  ASSERT_NE(copied, nullptr);
  append(nu, root, copied);
  ASSERT_EQ(korvel::rawtree::NumChilds(copied), 1);
  auto* copiedText = dynamic_cast<ZRLvNuTextPosition*>(korvel::rawtree::ItemChildAt(copied, 0));
  ASSERT_NE(copiedText, nullptr);
  EXPECT_EQ(copiedText->GetKurzText(), "Hinweis Q");
  EXPECT_EQ(copiedText->AddToVergabeEinheit(unit), 1);

  ZRLVNachUnternehmer* copy = dynamic_cast<ZRLVNachUnternehmer*>(project.AddAnyLV(LvKind::NachUnternehmer, "Kopie"));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->CopyLv(nu, &param, nullptr, 0, 0), 1);
  ZRDatabase* db = project.GetDatabase();
  ASSERT_EQ(db->Save(offer), 1);
  ASSERT_EQ(db->Save(nu), 1);
  ASSERT_EQ(db->Save(copy), 1);

  // Over a new connection: every text position of both LVs is of the
  // subcontracting kind, the two that joined the unit are still in it, and
  // every one can join the unit of its LV.
  auto second = ZRDatabase::Open(ZRString(project.GetPath().string()));
  for (ZRPObjId id : {nu->GetObjId(), copy->GetObjId()}) {
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(second->LoadObject(id));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    ZRVergabeEinheit* loadedUnit = unitOf(lv);
    ASSERT_NE(loadedUnit, nullptr);
    std::vector<std::string> texts;
    for (ZRLVItem* item : korvel::rawtree::Items(lv->GetLVItemTree()->GetRootItem())) {
      if (!item->IsLVItemTextPosition()) continue;
      auto* text = dynamic_cast<ZRLvNuTextPosition*>(item);
      ASSERT_NE(text, nullptr) << korvel::pid::Hex(item->GetObjId());
      texts.push_back(std::string(text->GetKurzText()));
      if (id == nu->GetObjId()) { EXPECT_EQ(text->HasNUVergabeEinheit(loadedUnit), 1) << texts.back(); }
      if (!text->HasNUVergabeEinheit(loadedUnit)) { EXPECT_EQ(text->AddToVergabeEinheit(loadedUnit), 1); }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"frisch", "Hinweis Q"}));
  }
}

}  // namespace subcontract_nu_text_position_test
