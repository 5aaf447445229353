// Links of subcontractor positions to items and lines of a source LV when
// either side goes or is read again: deleting a linked source item, dropping
// a link, saving and updating in any order, in the run that made the links
// and over a new connection; and what a source item answers about the links
// pointing at it after a reopen, whichever LV is loaded first.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRMessages.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_link_lifetime_test {

using namespace korvel::test;

// The LVs read over a new connection.
struct Opened {
  std::unique_ptr<ZRDatabase> db;
  ZRLVNachUnternehmer* nu = nullptr;
  ZRLV* source = nullptr;
  template <class T>
  T* Find(const ZRPObjId& id) const {
    return dynamic_cast<T*>(db->LookUp(id));
  }
};

// An offer LV "Q" with 01 (a cost-estimate line of LOHN) and 02 (with the
// internal position 02.1), and a subcontractor LV "NU" with 1.1, 1.2, 1.3.
class NuLinkLifetime : public ::testing::Test {
 protected:
  void SetUp() override {
    korvel::host::SetResourceString(2417, "NU-LV");
    m_costType = new ZRKostenart;
    m_costType->SetKey("LOHN");
    m_costType->IncrRefCounter();
    ASSERT_EQ(m_project.GetDatabase()->Save(m_costType), 1);
    m_source = m_project.AddAnyLV(LvKind::Angebot, "Q");
    auto* root = dynamic_cast<ZRLVItem*>(m_source->GetLVItemTree()->GetRoot());
    m_p1 = Add<ZRLVPosition>(m_source, root, "01");
    auto* kas = new ZRLVKostenAnsatzRoot;
    m_line = new ZRLVKostenAnsatzItem;
    kas->AddChild(m_line);
    m_line->SetKostenArt(m_costType, 0);
    m_line->SetMenge(ZRNumber(2), 0);
    m_p1->SetKostenAnsatzTree(kas);
    m_p2 = Add<ZRLVPosition>(m_source, root, "02");
    m_i1 = Add<ZRLVInternPosition>(m_source, m_p2, "02.1");
    for (int i = 0; i < 3; ++i) m_n[i] = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2, ("1." + std::to_string(i + 1)).c_str());
    m_oldHook = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      m_boxes.push_back(r.text);
      return korvel::host::IDOK;
    });
    m_oldSink = SetMessageSink([this](const ZRUserMessage& m) {
      m_messages.push_back(m.messageId);
      return 1;
    });
  }
  void TearDown() override {
    SetMessageSink(m_oldSink);
    korvel::host::SetMessageBoxHook(m_oldHook);
    m_costType->Delete();
  }

  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent, const char* oz) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    item->SetOrdnungsZahl(oz);
    return item;
  }
  void Link(ZRLVNUPosition* pos, ZRModelObject* reference) {
    ASSERT_EQ(pos->CreateZuordnung(nullptr, m_source, m_nu.lv, reference, 0, 0, 0, 0), 1);
  }
  static int Links(ZRLVNUPosition* pos) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    return pos ? pos->GetAllNuRefs(links, nullptr, nullptr, 0) : -1;
  }
  void SaveBoth() {
    ASSERT_EQ(m_project.GetDatabase()->Save(m_source), 1);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_nu.lv), 1);
  }
  Opened Reopen(bool nuFirst) {
    Opened o;
    o.db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    const auto nu = [&] {
      o.nu = dynamic_cast<ZRLVNachUnternehmer*>(o.db->LoadObject(m_nu.lv->GetObjId()));
      if (o.nu) o.nu->GetLVItemTree();
    };
    const auto source = [&] {
      o.source = dynamic_cast<ZRLV*>(o.db->LoadObject(m_source->GetObjId()));
      if (o.source) o.source->GetLVItemTree();
    };
    if (nuFirst) {
      nu();
      source();
    } else {
      source();
      nu();
    }
    EXPECT_NE(o.nu, nullptr);
    EXPECT_NE(o.source, nullptr);
    return o;
  }
  // The message boxes of the link check, each with its count.
  std::vector<std::string> Checks() const {
    std::vector<std::string> out;
    for (const std::string& b : m_boxes)
      if (b.find("Referenz(en) auf ung") != std::string::npos) out.push_back(b);
    return out;
  }
  static std::string Check(int count) {
    return "Hinweis: \n" + std::to_string(count) +
           " Referenz(en) auf ungültige (Quell-)Positionen wurden entfernt. Die Änderungen müssen noch gespeichert "
           "werden.";
  }

  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 0, 0, "NU");
  ZRKostenart* m_costType = nullptr;
  ZRLV* m_source = nullptr;
  ZRLVPosition* m_p1 = nullptr;
  ZRLVPosition* m_p2 = nullptr;
  ZRLVInternPosition* m_i1 = nullptr;
  ZRLVKostenAnsatzItem* m_line = nullptr;
  ZRLVNUPosition* m_n[3] = {};
  korvel::host::MessageBoxHook m_oldHook;
  ZRMessageSink m_oldSink;
  std::vector<std::string> m_boxes;
  std::vector<unsigned> m_messages;
};

// What the source items answer about the links that point at them.
struct Answers {
  int p1Links = -1;
  std::string p1Text;  // field 22442
  int i1Links = -1;
  bool p2HasLinkedIntern = false;
  int p2Allowed = -1;
  std::vector<unsigned> p2Messages;
  bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answers& a) {
  os << "{" << a.p1Links << ", '" << a.p1Text << "', " << a.i1Links << ", " << a.p2HasLinkedIntern << ", "
     << a.p2Allowed << ", [";
  for (unsigned m : a.p2Messages) os << m << " ";
  return os << "]}";
}

TEST_F(NuLinkLifetime, SourceItemsAnswerTheLinksPointingAtThemAfterAReopenInEitherLoadOrder) {
  Link(m_n[0], m_p1);
  Link(m_n[2], m_i1);
  const auto answers = [this](ZRLVPosition* p1, ZRLVInternPosition* i1, ZRLVPosition* p2) {
    Answers a;
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    a.p1Links = p1->GetAllNuRefs(refs, nullptr, nullptr, 0);
    a.p1Text = p1->GetNUPosZuordnung();
    ZRPtrArray<ZRLVNuPosItemZuordnung*> irefs;
    a.i1Links = i1->GetAllNuRefs(irefs, nullptr, nullptr, 0);
    a.p2HasLinkedIntern = p2->HasInternPosNuPosRef();
    m_messages.clear();
    a.p2Allowed = p2->IsAllowedToReferenceNuPosition();
    a.p2Messages = m_messages;
    return a;
  };
  const Answers made = answers(m_p1, m_i1, m_p2);
  EXPECT_EQ(made.p1Links, 1);
  EXPECT_EQ(made.p1Text, "+ NU::1.1; ");
  EXPECT_EQ(made.i1Links, 1);
  EXPECT_TRUE(made.p2HasLinkedIntern);
  EXPECT_EQ(made.p2Allowed, 0);
  EXPECT_EQ(made.p2Messages, (std::vector<unsigned>{22396}));
  ASSERT_NO_FATAL_FAILURE(SaveBoth());

  for (bool nuFirst : {true, false}) {
    SCOPED_TRACE(nuFirst ? "subcontractor LV loaded first" : "source LV loaded first");
    Opened o = Reopen(nuFirst);
    ASSERT_NE(o.nu, nullptr);
    o.nu->CreateRefMap();
    auto* p1 = o.Find<ZRLVPosition>(m_p1->GetObjId());
    auto* p2 = o.Find<ZRLVPosition>(m_p2->GetObjId());
    auto* i1 = o.Find<ZRLVInternPosition>(m_i1->GetObjId());
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    ASSERT_NE(i1, nullptr);
    EXPECT_EQ(answers(p1, i1, p2), made);
    EXPECT_TRUE(Checks().empty());
  }
}

// Deleting a linked source position (with the line another position links
// to) never lets a link reach the freed items: the check removes both links
// with its message, now or at the next reopen, and the file keeps none.
struct DeleteCase {
  const char* name;
  bool reopened;          // the LVs are read over a new connection first
  bool resolvedBefore;    // the subcontractor LV read its links before the deletion
  bool sourceSavedFirst;  // the source LV is saved (the items freed) before the update
};

class NuLinkLifetimeDelete : public NuLinkLifetime, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(NuLinkLifetimeDelete, ADeletedSourceItemEndsAsADanglingLinkRemovedByTheCheck) {
  const DeleteCase c = GetParam();
  Link(m_n[0], m_p1);
  Link(m_n[1], m_line);
  ASSERT_NO_FATAL_FAILURE(SaveBoth());
  const ZRPObjId n0 = m_n[0]->GetObjId(), n1 = m_n[1]->GetObjId(), p1 = m_p1->GetObjId();

  Opened o;
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVNachUnternehmer* nu = m_nu.lv;
  ZRLV* source = m_source;
  if (c.reopened) {
    o = Reopen(!c.resolvedBefore);
    ASSERT_NE(o.nu, nullptr);
    db = o.db.get();
    nu = o.nu;
    source = o.source;
  }
  int costs = 0, quantities = 0;
  if (c.resolvedBefore) {
    nu->Update(costs, quantities);
    ASSERT_TRUE(Checks().empty());
  }
  auto* doomed = dynamic_cast<ZRLVItem*>(db->LookUp(p1));
  ASSERT_NE(doomed, nullptr);
  ASSERT_EQ(source->DeleteItemWithChildren(doomed), 1);
  if (c.sourceSavedFirst) {
    ASSERT_EQ(db->Save(source), 1);
  }
  nu->Update(costs, quantities);
  if (!c.resolvedBefore) {
    ASSERT_EQ(Checks(), (std::vector<std::string>{Check(2)}));
    auto* a = dynamic_cast<ZRLVNUPosition*>(db->LookUp(n0));
    auto* b = dynamic_cast<ZRLVNUPosition*>(db->LookUp(n1));
    EXPECT_EQ(Links(a), 0);
    EXPECT_EQ(Links(b), 0);
  }
  ASSERT_EQ(db->Save(nu), 1);
  if (!c.sourceSavedFirst) {
    ASSERT_EQ(db->Save(source), 1);
  }
  o.db.reset();

  // Read again: links the check did not see yet are removed now, with the
  // message; after a save nothing is left and nothing is said.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    m_boxes.clear();
    Opened again = Reopen(true);
    ASSERT_NE(again.nu, nullptr);
    EXPECT_EQ(again.db->LookUp(p1), nullptr);
    again.nu->CreateRefMap();
    if (round == 0 && c.resolvedBefore)
      EXPECT_EQ(Checks(), (std::vector<std::string>{Check(2)}));
    else
      EXPECT_TRUE(Checks().empty());
    EXPECT_EQ(Links(again.Find<ZRLVNUPosition>(n0)), 0);
    EXPECT_EQ(Links(again.Find<ZRLVNUPosition>(n1)), 0);
    ASSERT_EQ(again.db->Save(again.nu), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NuLinkLifetimeDelete,
    ::testing::Values(DeleteCase{"SameRun", false, false, false}, DeleteCase{"SameRunSourceSaved", false, false, true},
                      DeleteCase{"SameRunResolved", false, true, false},
                      DeleteCase{"SameRunResolvedSourceSaved", false, true, true},
                      DeleteCase{"Reopened", true, false, false}, DeleteCase{"ReopenedSourceSaved", true, false, true},
                      DeleteCase{"ReopenedResolved", true, true, false},
                      DeleteCase{"ReopenedResolvedSourceSaved", true, true, true}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// A link to a cost-estimate line dropped by the subcontractor LV: the line's
// remark is cleared, both LVs are saved in either order without reaching
// the freed link, and the file holds the cleared remark and no link.
struct DropCase {
  const char* name;
  int how;  // 0 the position is deleted, 1 RemoveReference, 2 RemoveAllNuRefsToSrcLV
  bool reopened;
  bool nuSavedFirst;
};

class NuLinkLifetimeDrop : public NuLinkLifetime, public ::testing::WithParamInterface<DropCase> {};

TEST_P(NuLinkLifetimeDrop, ADroppedLineLinkClearsTheRemarkWhichTheSourceLvSaves) {
  const DropCase c = GetParam();
  Link(m_n[1], m_line);
  Link(m_n[0], m_p1);
  m_nu.lv->SetRefKas(nullptr, false, false);
  ASSERT_EQ(std::string(m_line->GetNuInfo()), "NU-LV: NU; 1.2");
  ASSERT_NO_FATAL_FAILURE(SaveBoth());
  const ZRPObjId line = m_line->GetObjId(), n1 = m_n[1]->GetObjId(), p1 = m_p1->GetObjId();

  Opened o;
  ZRDatabase* db = m_project.GetDatabase();
  ZRLVNachUnternehmer* nu = m_nu.lv;
  ZRLV* source = m_source;
  if (c.reopened) {
    o = Reopen(true);
    ASSERT_NE(o.nu, nullptr);
    db = o.db.get();
    nu = o.nu;
    source = o.source;
    nu->CreateRefMap();
  }
  switch (c.how) {
    case 0:
      ASSERT_EQ(nu->DeleteItemWithChildren(dynamic_cast<ZRLVItem*>(db->LookUp(n1))), 1);
      break;
    case 1:
      nu->RemoveReference(source);
      break;
    default:
      nu->RemoveAllNuRefsToSrcLV(source);
      break;
  }
  auto* held = dynamic_cast<ZRLVKostenAnsatzItem*>(db->LookUp(line));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(std::string(held->GetNuInfo()), "");
  if (c.nuSavedFirst) {
    ASSERT_EQ(db->Save(nu), 1);
    ASSERT_EQ(db->Save(source), 1);
  } else {
    ASSERT_EQ(db->Save(source), 1);
    ASSERT_EQ(db->Save(nu), 1);
  }
  // The source position linked by another position answers what is left.
  auto* position = dynamic_cast<ZRLVPosition*>(db->LookUp(p1));
  ASSERT_NE(position, nullptr);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  EXPECT_EQ(position->GetAllNuRefs(refs, nullptr, nullptr, 0), c.how == 0 ? 1 : 0);
  // So does the subcontractor LV's map from source items to links.
  ZRPtrArray<ZRLVNuPosItemZuordnung*> mapped;
  EXPECT_EQ(nu->GetAllNuRefs(held, mapped, nullptr, nullptr), 0);
  EXPECT_EQ(nu->GetAllNuRefs(position, mapped, nullptr, nullptr), c.how == 0 ? 1 : 0);
  o.db.reset();

  Opened again = Reopen(true);
  ASSERT_NE(again.nu, nullptr);
  auto* back = again.Find<ZRLVKostenAnsatzItem>(line);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back->GetNuInfo()), "");
  again.nu->CreateRefMap();
  EXPECT_TRUE(Checks().empty());
  if (c.how != 0) {
    EXPECT_EQ(Links(again.Find<ZRLVNUPosition>(n1)), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NuLinkLifetimeDrop,
    ::testing::Values(DropCase{"DeletedPosition", 0, false, true}, DropCase{"DeletedPositionReopened", 0, true, true},
                      DropCase{"DeletedPositionReopenedSourceSavedFirst", 0, true, false},
                      DropCase{"RemoveReference", 1, false, true}, DropCase{"RemoveReferenceReopened", 1, true, true},
                      DropCase{"RemoveReferenceReopenedSourceSavedFirst", 1, true, false},
                      DropCase{"RemoveAllToSource", 2, false, true},
                      DropCase{"RemoveAllToSourceReopened", 2, true, true},
                      DropCase{"RemoveAllToSourceReopenedSourceSavedFirst", 2, true, false}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace subcontract_nu_link_lifetime_test
