// The item factories of the subcontractor LV, the deletion of an item with
// its source remarks and lump sums, the copy of a whole subcontractor LV,
// and the breakdown structure made from a cost structure.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lv/ZRLVCopyParam.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRUnit.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_item_factories_test {

using namespace korvel::test;

// Gives each test a project with a subcontractor LV of one award unit without bidders, and an
// "Angebot" LV whose single position serves as the template or source. The tests pass that
// position, or a cost line hung below it, to the subcontractor LV's factories and copy methods,
// then check both the item made and the traces left on the source.
class NuItemFactories : public ::testing::Test {
 protected:
  void SetUp() override {
    m_source = m_project.AddAnyLV(LvKind::Angebot, "Quelle");
    auto* root = dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot());
    m_srcPos = Add<ZRLVPosition>(m_source, root);
    m_srcPos->SetKurzText("Kurz");
    m_srcPos->SetSapMatNr("MAT-7");
    m_srcPos->SetSapWG("WG-3");
  }
  // The configuration is global, so switches set by one test would otherwise change the factories'
  // results in the next.
  void TearDown() override { theConfiguration.Clear(); }

  // Enters the item in the tree and in the LV's item aggregate. A test that wants an item in the
  // tree alone calls AddChild itself.
  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }

  // Has to stand before m_nu, whose initializer already uses the project; members are initialized
  // in the order of their declaration.
  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 1, 0);
  ZRLV* m_source = nullptr;
  ZRLVPosition* m_srcPos = nullptr;
};

// The factories hand back items that belong to no tree, so the test owns them through unique_ptr.
// The dynamic casts matter because the declared return types are only the general group and
// position classes.
TEST_F(NuItemFactories, EveryItemIsOfTheSubcontractingKind) {
  ZRLVTextPosition text;
  ZRLVGroup group;
  group.SetKurzText("Gruppe");
  // A text position is no template for a subcontractor position, and the factory answers null
  // instead of an empty item.
  EXPECT_EQ(m_nu.lv->CreatePosition(&text), nullptr);
  std::unique_ptr<ZRLVGroup> fromPosition(m_nu.lv->CreateGroup(m_srcPos));
  ASSERT_NE(dynamic_cast<ZRLVNUGroup*>(fromPosition.get()), nullptr);
  // The source position does have a short text, "Kurz", but a group takes over the text only from
  // another group, as the next case shows.
  EXPECT_EQ(fromPosition->GetKurzText(), "");
  std::unique_ptr<ZRLVGroup> fromGroup(m_nu.lv->CreateGroup(&group));
  ASSERT_NE(dynamic_cast<ZRLVNUGroup*>(fromGroup.get()), nullptr);
  EXPECT_EQ(fromGroup->GetKurzText(), "Gruppe");
  std::unique_ptr<ZRLVGroup> fresh(m_nu.lv->CreateGroup(nullptr));
  EXPECT_NE(dynamic_cast<ZRLVNUGroup*>(fresh.get()), nullptr);

  std::unique_ptr<ZRLVPosition> plain(m_nu.lv->CreatePosition(m_srcPos));
  ASSERT_NE(dynamic_cast<ZRLVNUPosition*>(plain.get()), nullptr);
  EXPECT_EQ(plain->GetKurzText(), "Kurz");  // a template of another LV: its texts converted
  // The template carries "MAT-7", yet nothing arrives while the material switch is off; the next
  // test turns it on.
  EXPECT_EQ(plain->GetMatNr(), "");
  EXPECT_EQ(plain->GetVorwert(), nullptr);

  // A template that references a revenue position: the copy does not.
  auto* revenue = Add<ZRLVPosition>(m_source, dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot()));
  m_srcPos->SetErloesPos(revenue);
  // Makes sure the template really is a referencing one; otherwise the check on the copy would
  // prove nothing.
  ASSERT_TRUE(m_srcPos->IsErloesReferenz());
  std::unique_ptr<ZRLVPosition> fromReferencing(m_nu.lv->CreatePosition(m_srcPos));
  ASSERT_NE(fromReferencing, nullptr);
  EXPECT_FALSE(fromReferencing->IsErloesReferenz());
  m_srcPos->SetErloesPos(nullptr);
}

TEST_F(NuItemFactories, MaterialAndQuellmarSpecials) {
  // Both switches are set before the factory runs. The template is the same as in the test above,
  // so the material number and goods group come from the switches alone.
  theConfiguration.Set("WithMaterialSpecials", true);
  theConfiguration.Set("WithQuellmarSpecials", true);
  std::unique_ptr<ZRLVPosition> made(m_nu.lv->CreatePosition(m_srcPos));
  auto* position = dynamic_cast<ZRLVNUPosition*>(made.get());
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->GetMatNr(), "MAT-7");
  EXPECT_EQ(position->GetWarenGrp(), "WG-3");
  // The LV's only award unit takes the new position.
  EXPECT_EQ(position->HasNUVergabeEinheit(m_nu.units[0]), 1);
}

TEST_F(NuItemFactories, DeletingAPositionResetsTheRemarksOfItsSourceLines) {
  korvel::host::SetResourceString(2417, "NU-LV");
  auto* costType = new ZRKostenart;
  costType->SetKey("LOHN");
  // The test keeps a reference of its own, so the cost type outlasts whatever the line does with
  // it; Delete at the end gives it back.
  costType->IncrRefCounter();
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* line = new ZRLVKostenAnsatzItem;
  kasRoot->AddChild(line);
  line->SetKostenArt(costType, 0);
  m_srcPos->SetKostenAnsatzTree(kasRoot);
  // Only in the tree: the deletion frees it.
  auto* pos = new ZRLVNUPosition;
  m_nu.lv->GetLVItemTree()->AddChild(m_nu.g2, pos);
  // Links the new position to the cost line as its source. The line itself stays in the estimate
  // tree of m_srcPos, so it is still there to be checked after the position is gone.
  ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, m_nu.lv, line, 0, 0, 0, 0), 1);
  m_nu.lv->SetRefKas(nullptr, false, false);
  // The remark must exist before the deletion, or the empty string expected afterwards would also
  // hold for a line that never had one.
  ASSERT_FALSE(line->GetNuInfo().empty());
  ASSERT_EQ(m_nu.lv->DeleteItemWithChildren(pos), 1);
  EXPECT_EQ(line->GetNuInfo(), "");
  costType->Delete();
}

// CopyLv is called on the target and gets the source as its argument; the result depends on the
// kind of that source.
TEST_F(NuItemFactories, CopyLvAnswersOneOnlyFromASubcontractorLv) {
  ZRLVCopyParam param;
  ZRLV* target = MakeNuLv(m_project, 0, 0, "Ziel").lv;
  // m_source is an "Angebot" LV, so the answer is 0 although the target is a subcontractor LV.
  EXPECT_EQ(target->CopyLv(m_source, &param, nullptr, 0, 0), 0);
  auto* pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
  // Gives the source LV one link, so that there is something to find when its map is queried after
  // the copy.
  ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, m_nu.lv, m_srcPos, 0, 0, 0, 0), 1);
  EXPECT_EQ(target->CopyLv(m_nu.lv, &param, nullptr, 0, 0), 1);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> mapped;
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_srcPos, mapped, nullptr, nullptr), 1);  // the source's map rebuilt
}

// ---- copies of items of other LVs ------------------------------------------------------------

TEST_F(NuItemFactories, ACostLineBecomesOneLinkedPositionNamedAfterIt) {
  auto* costType = new ZRKostenart;
  costType->SetKey("LOHN");
  costType->SetKurzBez("Lohn");
  costType->IncrRefCounter();
  // The two quantities differ, so a copy that mixed up LV and VA quantity would fail below.
  m_srcPos->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  m_srcPos->SetVAMenge(ZRFormulaNumber(ZRNumber(12)), 0);
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* line = new ZRLVKostenAnsatzItem;
  kasRoot->AddChild(line);
  line->SetKostenArt(costType, 0);
  line->SetMenge(ZRNumber(4), 0);
  line->SetWert(ZRExtendedNumber(100));
  line->SetFaktorType('L');
  line->SetFaktor(ZRNumber(2));
  m_srcPos->SetKostenAnsatzTree(kasRoot);
  kasRoot->SetPosition(m_srcPos);  // as loading the estimate tells its root
  ZRLVCopyParam param;
  ZRLVItem* made = nullptr;
  ZRSmallHash<ZRLVItem*, ZRLVItem*> map;
  // The result comes back through the second argument, which stays null when nothing is made.
  m_nu.lv->CopyItemTree(line, made, &map, &param);
  auto* pos = dynamic_cast<ZRLVNUPosition*>(made);
  ASSERT_NE(pos, nullptr);
  // The copy hangs in no tree, so the test has to free it.
  std::unique_ptr<ZRLVItem> owned(made);
  EXPECT_EQ(pos->GetOrdnungsZahl(), line->GetKAS());
  // The line's short name is preferred, and its long name steps in only when the short one is
  // empty.
  EXPECT_EQ(pos->GetKurzText(), line->GetKurzBez().empty() ? line->GetBezeichnung() : line->GetKurzBez());
  // Factor type "L" divides the proportional quantities and the line's own
  // quantity: the unit cost is its value over 4 / 2.
  const ZRNumber lvq = line->GetAnteiligeMengeNU(0, 3), vaq = line->GetAnteiligeMengeNU(1, 3);
  // An empty quantity would make the comparisons below meaningless.
  ASSERT_FALSE(lvq.IsEmpty());
  EXPECT_NEAR(pos->GetLVMenge().GetRawValue(), lvq.GetRawValue() / 2, 1e-9);
  EXPECT_NEAR(pos->GetVAMenge().GetRawValue(), vaq.GetRawValue() / 2, 1e-9);
  // Quantity 4 over factor 2 leaves 2 units, and the value 100 over 2 gives 50.
  EXPECT_NEAR(pos->GetNuEigenKalkulation().GetValue().GetRawValue(), 50, 1e-9);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  EXPECT_EQ(links[0]->GetSourceItem(), line);
  EXPECT_EQ(map.GetSize(), 0);  // lines are not mapped
  // No valid id yet: copying alone does not store the position.
  EXPECT_FALSE(korvel::pid::IsValid(pos->GetObjId()));
  // Takes the links out of the copy before it is freed. The loop runs over the test's own array,
  // so removing them does not shift the index.
  for (int i = 0; i < links.GetSize(); ++i) pos->GetNuPosExt()->RemoveZuordnung(links[i]);
  costType->Delete();
}

TEST_F(NuItemFactories, PositionsCopiedWithTheirFlagsAndRevenueAndSurchargePositionsLeftOut) {
  struct Case {
    const char* name;
    int reset;
    char flag8;
    int mark;
  };
  // The first two rows differ only in the reset: flag 8 'X' gives mark 1 when flags are kept, but
  // 0 when they are reset. The third shows that a blank flag 8 gives no mark even without a reset.
  const Case cases[] = {{"reset", 1, 'X', 0}, {"mark from flag 8", 0, 'X', 1}, {"plain", 0, ' ', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set to 'J' so that the 'N' expected after a reset differs from what the source holds.
    m_srcPos->SetFlag(0, 'J');
    m_srcPos->SetFlag(8, c.flag8);
    ZRLVCopyParam param;
    param.m_kennzeichenZuruecksetzen = c.reset;
    ZRLVItem* made = nullptr;
    m_nu.lv->CopyItemTree(m_srcPos, made, nullptr, &param);
    auto* pos = dynamic_cast<ZRLVNUPosition*>(made);
    ASSERT_NE(pos, nullptr);
    if (c.reset) {
      for (int id : {0, 1, 2, 4}) EXPECT_EQ(pos->GetFlag(id), 'N') << id;
    }
    // Blank in all three cases, whether or not the flags are reset.
    EXPECT_EQ(pos->GetFlag(6), ' ');
    EXPECT_EQ(pos->GetNuKennzeichen(nullptr, nullptr, nullptr), c.mark);
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
    EXPECT_EQ(links[0]->GetSourceItem(), m_srcPos);
    // Source and copy each hold the link. Both entries go before the copy is deleted, so neither
    // side keeps a pointer to it and the next round starts with an unlinked source.
    for (int i = 0; i < links.GetSize(); ++i) {
      m_srcPos->RemoveZuordnung(links[i]);
      pos->GetNuPosExt()->RemoveZuordnung(links[i]);
    }
    delete made;
  }
  ZRLVCopyParam param;
  // The same source was copied in every round above, so it is this flag that makes CopyItemTree
  // leave the result null.
  m_srcPos->SetFlag(2, 'E');  // revenue
  ZRLVItem* none = nullptr;
  m_nu.lv->CopyItemTree(m_srcPos, none, nullptr, &param);
  EXPECT_EQ(none, nullptr);
}

// Copying from another project still converts the items and their texts, but neither side records
// where they came from.
TEST_F(NuItemFactories, AGroupOfAnotherProjectGetsNoLinksAndLeavesNoRemarks) {
  LvProject other;
  ZRLV* foreign = other.AddAnyLV(LvKind::Angebot, "Fremd");
  auto* root = dynamic_cast<ZRLVItem*>(foreign->GetLVItemTree()->GetRoot());
  auto* group = Add<ZRLVGroup>(foreign, root);
  auto* position = Add<ZRLVPosition>(foreign, group);
  position->SetKurzText("fremd");
  ZRLVCopyParam param;
  ZRLVItem* made = nullptr;
  ZRSmallHash<ZRLVItem*, ZRLVItem*> map;
  m_nu.lv->CopyItemTree(group, made, &map, &param);
  ASSERT_NE(dynamic_cast<ZRLVNUGroup*>(made), nullptr);
  std::unique_ptr<ZRLVItem> owned(made);
  // The child is reached through the raw tree helpers, since the copied group is not part of an
  // LV's tree.
  ASSERT_EQ(korvel::rawtree::NumChilds(made), 1);
  auto* copied = dynamic_cast<ZRLVNUPosition*>(korvel::rawtree::ItemChildAt(made, 0));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetKurzText(), "fremd");
  // Without a link the copy does not even get the extension object that would hold one.
  EXPECT_EQ(copied->GetNuPosExt(), nullptr);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> held;
  position->GetZuordnungsArray(held, nullptr, nullptr);
  EXPECT_EQ(held.GetSize(), 0);
  // One entry for the group and one for its position; a copied cost line, by contrast, adds none.
  EXPECT_EQ(map.GetSize(), 2);
  ZRPtrArray<ZRLV*> changed;
  m_nu.lv->GetSourceLvArr(changed);
  // No source LV is reported, so the foreign LV does not count as one that the copy touched.
  EXPECT_EQ(changed.GetSize(), 0);
}

// The same order position is copied twice. Only the reference on its cost line changes in between,
// so that reference decides whether a position is made.
TEST_F(NuItemFactories, AnOrderPositionWhoseLineReferencesASubcontractorPositionGivesNothing) {
  ZRLV* order = m_project.AddAnyLV(LvKind::Auftrag, "Auftrag");
  auto* root = dynamic_cast<ZRLVItem*>(order->GetLVItemTree()->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* source = Add<ZRLVPosition>(order, root);
  source->SetKurzText("Auftrag");
  auto* kasRoot = new ZRLVKostenAnsatzRoot;
  auto* line = new ZRLVKostenAnsatzItem;
  kasRoot->AddChild(line);
  source->SetKostenAnsatzTree(kasRoot);
  // Tells the estimate its position by hand, which loading would otherwise do.
  kasRoot->SetPosition(source);
  ZRLVCopyParam param;
  ZRLVItem* made = nullptr;
  // Without the reference the order position is copied and linked.
  m_nu.lv->CopyItemTree(source, made, nullptr, &param);
  auto* pos = dynamic_cast<ZRLVNUPosition*>(made);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->GetFlag(18), 'N');
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  // Clears the first link on both sides before the copy is freed. It also leaves the source
  // without links, so the count of 0 at the end speaks for the second attempt alone.
  source->RemoveZuordnung(links[0]);
  pos->GetNuPosExt()->RemoveZuordnung(links[0]);
  delete made;

  // A line already taken over by a subcontractor position: nothing is made.
  auto* taken = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
  line->SetNuPosRef(taken);
  // Still points to the deleted copy; without this the null check below could not tell that
  // nothing was made.
  made = nullptr;
  m_nu.lv->CopyItemTree(source, made, nullptr, &param);
  EXPECT_EQ(made, nullptr);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> held;
  source->GetZuordnungsArray(held, nullptr, nullptr);
  EXPECT_EQ(held.GetSize(), 0);
}

// ---- deleting lump sums -----------------------------------------------------------------------

TEST_F(NuItemFactories, DeletingLumpSumsUndoesTheirReferencesAndAHeldLvRefusesFirst) {
  // The fixture's own LV has no bidders, and the lump-sum references below are kept for a unit and
  // a bidder, so this test builds an LV with two of them.
  NuLv nu = MakeNuLv(m_project, 1, 2, "P");
  StubEinheit* unit = nu.units[0];
  StubBieter* b1 = nu.bidders[0][0];
  StubBieter* b2 = nu.bidders[0][1];
  // Mark 0 means an ordinary position, which is left without the extension that SetNuKennzeichen
  // needs; mark 4 is used for the lump sum.
  auto member = [&](int mark) {
    ZRLVNUPosition* pos = AddNuPosition(nu, unit, ZRNumber(1));
    if (mark) {
      EXPECT_EQ(pos->CreateNuPosExt()->SetNuKennzeichen(mark), 1);
    }
    return pos;
  };
  ZRLVNUPosition* lumpSum = member(4);
  ZRLVNUPosition* covered1 = member(0);
  ZRLVNUPosition* covered2 = member(0);
  // Each covered position refers to the same lump sum but for a different bidder, so one can be
  // deleted while the other's reference stays to be checked.
  ASSERT_EQ(covered1->SetPauschalPos(lumpSum, unit, b1), 1);
  ASSERT_EQ(covered2->SetPauschalPos(lumpSum, unit, b2), 1);

  // An LV that another session holds deletes nothing and undoes nothing.
  ZRDatabase* db = m_project.GetDatabase();
  // The second connection loads the LV by its id, so it has to be stored first.
  ASSERT_EQ(db->Save(nu.lv), 1);
  {
    auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* held = dynamic_cast<ZRPersistent*>(second->LoadObject(nu.lv->GetObjId()));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
    // The refusal has to come before any reference is undone, which is why covered1 must still
    // name its lump sum afterwards.
    EXPECT_EQ(nu.lv->DeleteItemWithChildren(lumpSum), 0);
    EXPECT_EQ(covered1->GetPauschalPos(unit, b1), lumpSum);
    // Released here because the deletions below would be refused as well.
    held->Unlock();
  }

  // A covered position that goes gives its share back to the lump sum's alignment.
  const int alignments = unit->pauschAngls;
  ASSERT_EQ(nu.lv->DeleteItemWithChildren(covered2), 1);
  EXPECT_GT(unit->pauschAngls, alignments);  // the LV's recalculation may run the lump-sum pass again
  // The lump-sum position that goes frees every position it covered.
  ASSERT_EQ(nu.lv->DeleteItemWithChildren(lumpSum), 1);
  // Asked once for the exact bidder and once without one, so no reference may remain under either
  // query.
  EXPECT_EQ(covered1->GetPauschalPos(unit, b1), nullptr);
  EXPECT_EQ(covered1->IsPauschaliert(unit, nullptr), nullptr);
}

// ---- a breakdown structure from the cost structure ----------------------------------------------

TEST_F(NuItemFactories, ACostStructureBecomesASavedBreakdownStructureOfNestedGroups) {
  ZRDatabase* db = m_project.GetDatabase();
  auto* structure = new ZRKostenstruktur;
  structure->SetName("KS");
  m_project.AdoptBO(structure);
  auto* unit = new ZRUnit;  // held by the cost type's link
  unit->SetKey("h");
  // Stored ahead of the cost type that links to it.
  ASSERT_EQ(db->Save(unit), 1);
  struct Type {
    const char* code;
    const char* text;
    const char* parent;
  };
  // A parent has to stand before its children: made[t.parent] finds "L" for "L1" only because L
  // was added in an earlier round. In the other order the map would insert a null and L1 would
  // land at the top level.
  const Type types[] = {{"L", "Lohn", nullptr}, {"L1", "Facharbeiter", "L"}, {"M", "Material", nullptr}};
  std::map<std::string, ZRKostenart*> made;  // held by the structure
  for (const Type& t : types) {
    auto* k = new ZRKostenart;
    k->SetKey(t.code);
    k->SetKurzBez(t.text);
    // Only L gets a unit, so the loaded groups show both a unit carried over and one left empty.
    if (std::string(t.code) == "L") k->SetEinh(unit);
    structure->AddKostenart(k, t.parent ? made[t.parent] : nullptr);
    ASSERT_EQ(db->Save(k), 1);
    made[t.code] = k;
  }
  EXPECT_EQ(m_nu.lv->Kstr2GLD(nullptr), nullptr);
  // Clears the flag right before the conversion, so that IsModified below can only come from
  // Kstr2GLD.
  m_nu.lv->SetModified(0);

  ZRGLD* gld = m_nu.lv->Kstr2GLD(structure);
  ASSERT_NE(gld, nullptr);
  // "GLD" put in front of the structure's name "KS".
  EXPECT_EQ(gld->GetName(), "GLDKS");
  EXPECT_TRUE(m_nu.lv->IsModified());
  EXPECT_EQ(gld->GetLV(), m_nu.lv);
  std::vector<ZRGLD*> glds;
  m_nu.lv->GetGLDAggr().GetAll(glds);
  // The new structure is registered twice, in the LV's aggregate and among the objects the project
  // holds, and both are checked.
  ASSERT_EQ(glds.size(), 1u);
  EXPECT_EQ(glds[0], gld);
  const std::vector<ZRBO*>& held = m_project.GetProject()->GetHeldBOs();
  EXPECT_NE(std::find(held.begin(), held.end(), gld), held.end());

  // The groups come back over a new connection: L with L1 below it, then M.
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  // The test never saves the breakdown structure itself, so finding it here shows that Kstr2GLD
  // stored it.
  auto* loaded = dynamic_cast<ZRGLD*>(second->LoadObject(gld->GetObjId()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetInternalName(), "GLDKS");
  ZRGLDItem* root = loaded->GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->GetNumChilds(), 2);
  auto* lohn = dynamic_cast<ZRGLDGroupItem*>(root->GetChildAt(0));
  auto* material = dynamic_cast<ZRGLDGroupItem*>(root->GetChildAt(1));
  ASSERT_NE(lohn, nullptr);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(lohn->GetKey(), "L");
  EXPECT_EQ(lohn->GetKurzText(), "Lohn");
  ASSERT_NE(lohn->GetEinh(), nullptr);
  // Compared by id, because the second connection builds its own unit object and the pointers
  // would differ.
  EXPECT_EQ(lohn->GetEinh()->GetObjId(), unit->GetObjId());
  EXPECT_EQ(material->GetKey(), "M");
  EXPECT_EQ(material->GetEinh(), nullptr);
  ASSERT_EQ(lohn->GetNumChilds(), 1);
  auto* skilled = dynamic_cast<ZRGLDGroupItem*>(lohn->GetChildAt(0));
  ASSERT_NE(skilled, nullptr);
  EXPECT_EQ(skilled->GetKey(), "L1");
  EXPECT_EQ(skilled->GetKurzText(), "Facharbeiter");

  // An LV that another session holds makes none.
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  // The save above lets the other session load the LV and lock it.
  auto* heldLv = dynamic_cast<ZRPersistent*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(heldLv, nullptr);
  ASSERT_NE(heldLv->Lock(nullptr, nullptr, 0, 0), 0);
  // The same cost structure gave a result earlier, so the null comes from the lock and not from
  // the input.
  EXPECT_EQ(m_nu.lv->Kstr2GLD(structure), nullptr);
  heldLv->Unlock();
}

}  // namespace subcontract_nu_item_factories_test
