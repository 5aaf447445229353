// The links of a subcontractor LV's positions as a whole: the one-time
// check of dangling links, the remarks in the source lines, removal per
// source LV, the map from source item to links, and the links of a copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_source_refs_test {

using namespace korvel::test;

struct Heard {
  std::vector<std::pair<const void*, long>> calls;
  void On(void* source, unsigned, long parameter, void*) { calls.emplace_back(source, parameter); }
};

// A source LV with two positions: P1 with two lines of the cost type LOHN
// (the second carries the cost-return flag) and P2 with one line of LOHN.
struct Source {
  ZRLV* lv = nullptr;
  ZRLVPosition* p1 = nullptr;
  ZRLVPosition* p2 = nullptr;
  ZRLVKostenAnsatzItem* line = nullptr;
  ZRLVKostenAnsatzItem* returned = nullptr;
  ZRLVKostenAnsatzItem* p2line = nullptr;
};

class NuSourceRefs : public ::testing::Test {
 protected:
  void SetUp() override {
    korvel::host::SetResourceString(2417, "NU-LV");
    m_costType = new ZRKostenart;
    m_costType->SetKey("LOHN");
    m_costType->IncrRefCounter();
    ASSERT_EQ(m_project.GetDatabase()->Save(m_costType), 1);
    m_a = MakeSource("A");
    m_b = MakeSource("B");
    m_pos1 = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    m_pos1->SetOrdnungsZahl("1.1");
    m_pos2 = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    m_pos2->SetOrdnungsZahl("1.2");
    m_oldHook = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      m_boxes.push_back(r.text);
      return korvel::host::IDOK;
    });
  }
  void TearDown() override {
    korvel::host::SetMessageBoxHook(m_oldHook);
    theActionPool.RemoveAllActionsOf(&m_heard);
    m_costType->Delete();
  }

  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  ZRLVKostenAnsatzItem* Line(ZRLVKostenAnsatzItem* root) {
    auto* line = new ZRLVKostenAnsatzItem;
    root->AddChild(line);
    line->SetKostenArt(m_costType, 0);
    return line;
  }
  Source MakeSource(const char* name) {
    Source s;
    s.lv = m_project.AddAnyLV(LvKind::Angebot, name);
    auto* root = dynamic_cast<ZRLVItem*>(s.lv->GetLVItemTree()->GetRoot());
    s.p1 = Add<ZRLVPosition>(s.lv, root);
    s.p1->SetOrdnungsZahl("01");
    s.p2 = Add<ZRLVPosition>(s.lv, root);
    s.p2->SetOrdnungsZahl("02");
    auto* k1 = new ZRLVKostenAnsatzRoot;
    s.line = Line(k1);
    s.returned = Line(k1);
    s.returned->SetKostenrueckfuehrungFlag(true);
    s.p1->SetKostenAnsatzTree(k1);
    auto* k2 = new ZRLVKostenAnsatzRoot;
    s.p2line = Line(k2);
    s.p2->SetKostenAnsatzTree(k2);
    return s;
  }
  ZRLVNuPosItemZuordnung* Link(ZRLVNUPosition* pos, ZRLV* lv, ZRModelObject* reference) {
    EXPECT_EQ(pos->CreateZuordnung(nullptr, lv, m_nu.lv, reference, 0, 0, 0, 0), 1);
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    pos->GetAllNuRefs(links, nullptr, nullptr, 0);
    return links.GetSize() ? links[links.GetSize() - 1] : nullptr;
  }
  int Links(ZRLVNUPosition* pos) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    return pos->GetAllNuRefs(links, nullptr, nullptr, 0);
  }
  // The message boxes whose text holds the part.
  std::vector<std::string> Boxes(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& b : m_boxes)
      if (b.find(part) != std::string::npos) out.push_back(b);
    return out;
  }
  void Listen(ZRLV* lv) {
    theActionPool.AddAction(new ZRAction<Heard>(&m_heard, &Heard::On), lv, 5442);
  }

  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 1, 0);
  ZRKostenart* m_costType = nullptr;
  Source m_a, m_b;
  ZRLVNUPosition* m_pos1 = nullptr;
  ZRLVNUPosition* m_pos2 = nullptr;
  korvel::host::MessageBoxHook m_oldHook;
  std::vector<std::string> m_boxes;
  Heard m_heard;
};

TEST_F(NuSourceRefs, TheCheckRemovesOnlyLinksThatLeadNowhereAndSaysSoOnce) {
  Link(m_pos1, m_a.lv, m_a.p1);
  Link(m_pos1, m_a.lv, m_costType);  // a cost type alone is a valid link
  // A link without any source.
  auto* empty = new ZRLVNuPosItemZuordnung;
  m_pos2->CreateNuPosExt()->AddZuordnung(empty);
  empty->SetNuLv(m_nu.lv);
  empty->SetSourceLv(m_a.lv);
  ASSERT_EQ(Links(m_pos1), 2);
  m_nu.lv->VerknuepfungenLaden();
  ASSERT_EQ(Boxes("Referenz").size(), 1u);
  EXPECT_EQ(Boxes("Referenz")[0],
            "Hinweis: \n1 Referenz(en) auf ungültige (Quell-)Positionen wurden entfernt. Die Änderungen müssen noch "
            "gespeichert werden.");
  EXPECT_EQ(Links(m_pos1), 2);
  EXPECT_EQ(Links(m_pos2), 0);
  // Once until the next re-initialisation.
  auto* again = new ZRLVNuPosItemZuordnung;
  m_pos2->GetNuPosExt()->AddZuordnung(again);
  m_nu.lv->VerknuepfungenLaden();
  EXPECT_EQ(Boxes("Referenz").size(), 1u);
  EXPECT_EQ(Links(m_pos2), 1);
}

TEST_F(NuSourceRefs, NoMessageWithoutDanglingLinks) {
  Link(m_pos1, m_a.lv, m_a.line);
  m_nu.lv->VerknuepfungenLaden();
  EXPECT_TRUE(Boxes("Referenz").empty());
  EXPECT_EQ(Links(m_pos1), 1);
}

TEST_F(NuSourceRefs, RemarksAreWrittenAndResetAndEachSourceLvIsListedOnce) {
  Listen(m_a.lv);
  Listen(m_b.lv);
  Link(m_pos1, m_a.lv, m_a.line);
  Link(m_pos1, m_a.lv, m_a.p2);
  Link(m_pos2, m_b.lv, m_costType);
  Link(m_pos2, m_a.lv, m_a.returned);
  m_nu.lv->SetRefKas(nullptr, false, false);
  EXPECT_EQ(m_a.line->GetNuInfo(), "NU-LV: NU; 1.1");
  EXPECT_EQ(m_a.returned->GetNuInfo(), "");  // the cost-return flag: never a remark
  EXPECT_EQ(m_a.p2line->GetNuInfo(), "");
  // A cost-type link marks every line of the cost type in its source LV.
  EXPECT_EQ(m_b.line->GetNuInfo(), "NU-LV: NU; 1.2");
  EXPECT_EQ(m_b.p2line->GetNuInfo(), "NU-LV: NU; 1.2");
  EXPECT_EQ(m_b.returned->GetNuInfo(), "");
  ZRPtrArray<ZRLV*> changed;
  m_nu.lv->GetSourceLvArr(changed);
  ASSERT_EQ(changed.GetSize(), 2);
  EXPECT_EQ(changed[0], m_b.lv);  // children from the last to the first
  EXPECT_EQ(changed[1], m_a.lv);
  EXPECT_TRUE(m_heard.calls.empty());

  // With reset the remarks go and the source positions let go of their links;
  // notify reaches every registration.
  m_nu.lv->SetRefKas(nullptr, true, true);
  EXPECT_EQ(m_a.line->GetNuInfo(), "");
  EXPECT_EQ(m_b.p2line->GetNuInfo(), "");
  ZRPtrArray<ZRLVNuPosItemZuordnung*> held;
  m_a.p2->GetZuordnungsArray(held, nullptr, nullptr);
  EXPECT_EQ(held.GetSize(), 0);
  EXPECT_EQ(m_heard.calls.size(), 2u);
  for (auto& [source, parameter] : m_heard.calls) EXPECT_EQ(parameter, 0);
  m_nu.lv->GetSourceLvArr(changed);
  EXPECT_EQ(changed.GetSize(), 2);
  m_nu.lv->ResetSourceLvArr();
  m_nu.lv->GetSourceLvArr(changed);
  EXPECT_EQ(changed.GetSize(), 0);
}

TEST_F(NuSourceRefs, ASourceLvHeldElsewhereKeepsItsLinesAndIsNamedOnce) {
  Link(m_pos1, m_a.lv, m_a.line);
  Link(m_pos2, m_a.lv, m_a.p2line);
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_a.lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* held = dynamic_cast<ZRPersistent*>(second->LoadObject(m_a.lv->GetObjId()));
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  m_nu.lv->SetRefKas(nullptr, false, false);
  EXPECT_EQ(m_a.line->GetNuInfo(), "");
  EXPECT_EQ(m_a.p2line->GetNuInfo(), "");
  ZRPtrArray<ZRLV*> changed;
  m_nu.lv->GetSourceLvArr(changed);
  EXPECT_EQ(changed.GetSize(), 0);
  EXPECT_EQ(Boxes("NU-LV: A").size(), 1u);
  // Each later call names it again (a deletion resets the position's remarks,
  // the removal of the source LV those of its links): none is skipped silently.
  m_nu.lv->SetRefKas(m_pos1, true, true);
  EXPECT_EQ(Boxes("NU-LV: A").size(), 2u);
  m_nu.lv->RemoveAllNuRefsToSrcLV(m_a.lv);
  EXPECT_EQ(Boxes("NU-LV: A").size(), 3u);
  EXPECT_EQ(Links(m_pos1), 0);
  EXPECT_EQ(Links(m_pos2), 0);
  held->Unlock();
}

// A source position's list of links lives in memory only: a position about
// to go lets go of it also while another session holds the source LV (the
// list would otherwise keep a link that is freed), and nothing is refused.
TEST_F(NuSourceRefs, APositionLinkIsDetachedFromAHeldSourceWithoutAMessage) {
  Link(m_pos2, m_a.lv, m_a.p2);
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_a.lv), 1);
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* held = dynamic_cast<ZRPersistent*>(second->LoadObject(m_a.lv->GetObjId()));
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held->Lock(nullptr, nullptr, 0, 0), 0);
  m_nu.lv->SetRefKas(m_pos2, true, true);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> listed;
  m_a.p2->GetZuordnungsArray(listed, nullptr, nullptr);
  EXPECT_EQ(listed.GetSize(), 0);
  EXPECT_TRUE(Boxes("NU-LV: A").empty());
  held->Unlock();
}

TEST_F(NuSourceRefs, RemovingOneSourceLvLeavesTheOthersAndKeptLinks) {
  Link(m_pos1, m_a.lv, m_a.line);
  ZRLVNuPosItemZuordnung* toB = Link(m_pos1, m_b.lv, m_b.line);
  ZRLVNuPosItemZuordnung* kept = Link(m_pos2, m_a.lv, m_a.p2);
  kept->SetStateBits(0x08, true);
  m_nu.lv->SetRefKas(nullptr, false, false);
  m_nu.lv->RemoveAllNuRefsToSrcLV(m_a.lv);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> left;
  ASSERT_EQ(m_pos1->GetAllNuRefs(left, nullptr, nullptr, 0), 1);
  EXPECT_EQ(left[0], toB);
  EXPECT_EQ(m_a.line->GetNuInfo(), "");
  EXPECT_EQ(m_b.line->GetNuInfo(), "NU-LV: NU; 1.1");  // the other source keeps its remark
  EXPECT_EQ(Links(m_pos2), 1);

  EXPECT_TRUE(m_nu.lv->RemoveAllNuRefs());
  EXPECT_EQ(Links(m_pos1), 0);
  EXPECT_EQ(Links(m_pos2), 0);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> held;
  m_a.p2->GetZuordnungsArray(held, nullptr, nullptr);
  EXPECT_EQ(held.GetSize(), 0);  // no source holds a link that is gone
}

TEST_F(NuSourceRefs, TheMapAnswersTheLinksOfASourceItemWithoutSkippedOnes) {
  ZRLVNuPosItemZuordnung* l1 = Link(m_pos1, m_a.lv, m_a.p1);
  ZRLVNuPosItemZuordnung* l2 = Link(m_pos2, m_a.lv, m_a.p1);
  Link(m_pos2, m_a.lv, m_a.line);
  m_nu.lv->CreateRefMap();
  ZRPtrArray<ZRLVNuPosItemZuordnung*> out;
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_a.p1, out, nullptr, nullptr), 2);
  l2->SetSkipped(true);
  out.RemoveAll();
  ASSERT_EQ(m_nu.lv->GetAllNuRefs(m_a.p1, out, nullptr, nullptr), 1);
  EXPECT_EQ(out[0], l1);
  out.RemoveAll();
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(nullptr, out, nullptr, nullptr), 3);
  out.RemoveAll();
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_pos2, out, nullptr, nullptr), 2);
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_b.p1, out, nullptr, nullptr), 0);
  m_nu.lv->DeleteRefMap();
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_a.p1, out, nullptr, nullptr), 0);
}

TEST_F(NuSourceRefs, CopiedLinksFollowTheItemAndLvMaps) {
  // A second subcontractor LV of the same shape: its positions pair with ours.
  NuLv copy = MakeNuLv(m_project, 1, 0, "NU-Kopie");
  auto* c1 = Add<ZRLVNUPosition>(copy.lv, copy.g2);
  auto* c2 = Add<ZRLVNUPosition>(copy.lv, copy.g2);
  Link(m_pos1, m_a.lv, m_a.p1);       // mapped item
  Link(m_pos2, m_a.lv, m_costType);   // cost type into the mapped LV
  ZRSmallHash<ZRLVItem*, ZRLVItem*> items;
  items.SetAt(m_a.p1, m_b.p2);
  ZRSmallHash<ZRLV*, ZRLV*> lvs;
  lvs.SetAt(nullptr, m_b.lv);
  EXPECT_EQ(copy.lv->CopyNuRefs(m_nu.lv, items, lvs), 0);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(c1->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  EXPECT_EQ(links[0]->GetSourceItem(), m_b.p2);
  EXPECT_EQ(links[0]->GetSourceLv(), m_b.lv);
  EXPECT_EQ(links[0]->GetNuLv(), copy.lv);
  links.RemoveAll();
  // Without a cost structure in the new LV the cost type stays the same.
  ASSERT_EQ(c2->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  EXPECT_EQ(links[0]->GetSourceKostenart(), m_costType);
  EXPECT_EQ(links[0]->GetSourceLv(), m_b.lv);
  // Not from an LV of another kind.
  EXPECT_EQ(copy.lv->CopyNuRefs(m_a.lv, items, lvs), 0);
  EXPECT_EQ(Links(c1), 1);
}

TEST_F(NuSourceRefs, ACopiedCostTypeLinkFindsItsCostTypeByCodeInTheNewLvsStructureOrIsLeftOut) {
  NuLv copy = MakeNuLv(m_project, 1, 0, "NU-Kopie");
  Add<ZRLVNUPosition>(copy.lv, copy.g2);
  auto* c2 = Add<ZRLVNUPosition>(copy.lv, copy.g2);
  Link(m_pos2, m_a.lv, m_costType);
  auto* structure = new ZRKostenstruktur;
  structure->SetName("KS");
  m_project.AdoptBO(structure);
  auto* lohn = new ZRKostenart;  // held by the structure
  lohn->SetKey("LOHN");
  structure->AddKostenart(lohn);
  ASSERT_EQ(m_project.GetDatabase()->Save(lohn), 1);
  m_b.lv->GetLVGrunddaten()->SetKostenstruktur(structure);
  ASSERT_EQ(m_b.lv->GetKostenstruktur(), structure);
  ZRSmallHash<ZRLVItem*, ZRLVItem*> items;
  ZRSmallHash<ZRLV*, ZRLV*> lvs;
  lvs.SetAt(m_a.lv, m_b.lv);
  copy.lv->CopyNuRefs(m_nu.lv, items, lvs);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(c2->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  EXPECT_EQ(links[0]->GetSourceKostenart(), lohn);
  EXPECT_EQ(links[0]->GetSourceLv(), m_b.lv);

  // The new LV's structure lacks the code: the link is left out.
  auto* bare = new ZRKostenstruktur;
  bare->SetName("leer");
  m_project.AdoptBO(bare);
  m_b.lv->GetLVGrunddaten()->SetKostenstruktur(bare);
  ASSERT_EQ(m_b.lv->GetKostenstruktur(), bare);
  copy.lv->CopyNuRefs(m_nu.lv, items, lvs);
  EXPECT_EQ(Links(c2), 0);
}

// On the real road: the links come back over a new connection, the check
// keeps every link that still resolves (a cost type alone included) and
// drops the one without any source, and the LV's save makes that last.
TEST_F(NuSourceRefs, TheCheckAfterAReopenKeepsResolvingLinksAndTheSaveDropsOnlyTheEmptyOne) {
  Link(m_pos1, m_a.lv, m_a.p1);
  Link(m_pos1, m_a.lv, m_a.line);
  Link(m_pos1, m_a.lv, m_costType);
  auto* empty = new ZRLVNuPosItemZuordnung;
  m_pos2->CreateNuPosExt()->AddZuordnung(empty);
  empty->SetNuLv(m_nu.lv);
  empty->SetSourceLv(m_a.lv);
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_a.lv), 1);
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  const ZRPObjId ids[] = {m_pos1->GetObjId(), m_pos2->GetObjId()};

  const auto reopen = [&](std::unique_ptr<ZRDatabase>& conn, ZRLVNachUnternehmer*& lv, ZRLVNUPosition*& p1,
                          ZRLVNUPosition*& p2) {
    conn = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    lv = dynamic_cast<ZRLVNachUnternehmer*>(conn->LoadObject(m_nu.lv->GetObjId()));
    ASSERT_NE(lv, nullptr);
    ASSERT_NE(lv->GetLVItemTree(), nullptr);
    p1 = dynamic_cast<ZRLVNUPosition*>(conn->LookUp(ids[0]));
    p2 = dynamic_cast<ZRLVNUPosition*>(conn->LookUp(ids[1]));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
  };
  const auto sources = [](ZRLVNUPosition* p) {
    std::vector<ZRPObjId> out;
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    p->GetAllNuRefs(links, nullptr, nullptr, 0);
    for (int i = 0; i < links.GetSize(); ++i) {
      ZRLVItem* s = links[i]->GetSourceItem();
      ZRKostenart* k = links[i]->GetSourceKostenart();
      out.push_back(s ? s->GetObjId() : k ? k->GetObjId() : ZRPObjId());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<ZRPObjId> expected = {m_a.p1->GetObjId(), m_a.line->GetObjId(), m_costType->GetObjId()};
  std::sort(expected.begin(), expected.end());

  std::unique_ptr<ZRDatabase> second;
  ZRLVNachUnternehmer* lv = nullptr;
  ZRLVNUPosition *p1 = nullptr, *p2 = nullptr;
  ASSERT_NO_FATAL_FAILURE(reopen(second, lv, p1, p2));
  ASSERT_EQ(Links(p2), 1);
  lv->CreateRefMap();
  ASSERT_EQ(Boxes("Referenz").size(), 1u);
  EXPECT_EQ(Boxes("Referenz")[0].rfind("Hinweis: \n1 Referenz", 0), 0u);
  EXPECT_EQ(sources(p1), expected);
  EXPECT_EQ(Links(p2), 0);
  ASSERT_EQ(second->Save(lv), 1);

  std::unique_ptr<ZRDatabase> third;
  ASSERT_NO_FATAL_FAILURE(reopen(third, lv, p1, p2));
  EXPECT_EQ(sources(p1), expected);
  EXPECT_EQ(Links(p2), 0);
  lv->CreateRefMap();
  EXPECT_EQ(Boxes("Referenz").size(), 1u);
}

}  // namespace subcontract_nu_source_refs_test
