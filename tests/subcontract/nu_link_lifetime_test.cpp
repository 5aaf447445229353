// Links of subcontractor positions to items and lines of a source LV when
// either side goes or is read again: deleting a linked source item, dropping
// a link, saving and updating in any order, in the run that made the links
// and over a new connection; and what a source item answers about the links
// pointing at it after a reopen, whichever LV is loaded first.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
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
    return AddLvItem<T>(lv, parent, oz);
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
  Opened Reopen(bool nuFirst, bool nuTree = true) {
    Opened o;
    o.db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    const auto nu = [&] {
      o.nu = dynamic_cast<ZRLVNachUnternehmer*>(o.db->LoadObject(m_nu.lv->GetObjId()));
      if (o.nu && nuTree) o.nu->GetLVItemTree();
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

// What 01, 02.1 and 02 answer; the refusal messages are those the sink
// records into `messages` meanwhile.
Answers AnswersOf(ZRLVPosition* p1, ZRLVInternPosition* i1, ZRLVPosition* p2, std::vector<unsigned>& messages) {
  Answers a;
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  a.p1Links = p1->GetAllNuRefs(refs, nullptr, nullptr, 0);
  a.p1Text = p1->GetNUPosZuordnung();
  ZRPtrArray<ZRLVNuPosItemZuordnung*> irefs;
  a.i1Links = i1->GetAllNuRefs(irefs, nullptr, nullptr, 0);
  a.p2HasLinkedIntern = p2->HasInternPosNuPosRef();
  messages.clear();
  a.p2Allowed = p2->IsAllowedToReferenceNuPosition();
  a.p2Messages = messages;
  return a;
}

TEST_F(NuLinkLifetime, SourceItemsAnswerTheLinksPointingAtThemAfterAReopenInEitherLoadOrder) {
  Link(m_n[0], m_p1);
  Link(m_n[2], m_i1);
  const auto answers = [this](ZRLVPosition* p1, ZRLVInternPosition* i1, ZRLVPosition* p2) {
    return AnswersOf(p1, i1, p2, m_messages);
  };
  const Answers made = answers(m_p1, m_i1, m_p2);
  EXPECT_EQ(made.p1Links, 1);
  EXPECT_EQ(made.p1Text, "+ NU::1.1; ");
  EXPECT_EQ(made.i1Links, 1);
  EXPECT_TRUE(made.p2HasLinkedIntern);
  EXPECT_EQ(made.p2Allowed, 0);
  EXPECT_EQ(made.p2Messages, (std::vector<unsigned>{22396}));
  ASSERT_NO_FATAL_FAILURE(SaveBoth());

  // Opening both LVs is enough; building the link map changes nothing.
  for (bool withMap : {false, true}) {
    for (bool nuFirst : {true, false}) {
      SCOPED_TRACE(nuFirst ? "subcontractor LV loaded first" : "source LV loaded first");
      SCOPED_TRACE(withMap ? "with the link map" : "without the link map");
      Opened o = Reopen(nuFirst);
      ASSERT_NE(o.nu, nullptr);
      if (withMap) o.nu->CreateRefMap();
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
}

// With only the source LV open the links of the subcontractor LV are found
// by their stored rows, and the order copy with the subcontractor switch
// moves them to the copy.
TEST_F(NuLinkLifetime, TheLinksOfASubcontractorLvThatIsNotOpenAreFoundByTheirRows) {
  Link(m_n[0], m_p1);
  Link(m_n[2], m_i1);
  auto* order = m_project.Adopt(new ZRLVAuftrag);
  order->SetName("AU");
  ASSERT_EQ(m_project.GetDatabase()->Save(order), 1);
  ASSERT_NO_FATAL_FAILURE(SaveBoth());

  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* source = dynamic_cast<ZRLV*>(db->LoadObject(m_source->GetObjId()));
  ASSERT_NE(source, nullptr);
  source->GetLVItemTree();
  EXPECT_EQ(db->LookUp(m_nu.lv->GetObjId()), nullptr);
  auto* p1 = dynamic_cast<ZRLVPosition*>(db->LookUp(m_p1->GetObjId()));
  auto* i1 = dynamic_cast<ZRLVInternPosition*>(db->LookUp(m_i1->GetObjId()));
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(i1, nullptr);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
  ASSERT_EQ(p1->GetAllNuRefs(refs, p1, source, 0), 1);
  ASSERT_NE(refs.GetAt(0)->GetNuLv(), nullptr);
  EXPECT_EQ(refs.GetAt(0)->GetNuLv()->GetObjId(), m_nu.lv->GetObjId());
  ZRPtrArray<ZRLVNuPosItemZuordnung*> irefs;
  EXPECT_EQ(i1->GetAllNuRefs(irefs, i1, source, 0), 1);
  auto* au = dynamic_cast<ZRLVAuftrag*>(db->LoadObject(order->GetObjId()));
  ASSERT_NE(au, nullptr);
  ZRLVItem* made1 = nullptr;
  au->CopyItemTree(p1, made1, nullptr, 1, nullptr, 0, 1, 0);
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(made1);
  ASSERT_NE(copy, nullptr);
  ZRLVNuPosItemZuordnung* link = refs.GetAt(0);
  EXPECT_EQ(link->GetQuellLVItem(), copy);
  EXPECT_EQ(link->GetSourceLv(), au);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> left, moved;
  EXPECT_EQ(p1->GetAllNuRefs(left, nullptr, nullptr, 0), 0);
  copy->GetZuordnungsArray(moved, copy, nullptr);
  EXPECT_EQ(moved.GetSize(), 1);
  copy->Delete();
}

// Re-pointing a link in any way keeps the sets of the source items right at
// once, and the file names the last source.
TEST_F(NuLinkLifetime, ARePointedLinkIsKnownToItsNewSourceOnlyInTheSameRun) {
  Link(m_n[0], m_p1);
  ZRPtrArray<ZRLVNuPosItemZuordnung*> all;
  ASSERT_EQ(m_n[0]->GetAllNuRefs(all, nullptr, nullptr, 0), 1);
  ZRLVNuPosItemZuordnung* link = all.GetAt(0);
  const auto count = [](ZRLVLeistungsItem* item) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    item->GetZuordnungsArray(refs, item, nullptr);
    return refs.GetSize();
  };
  struct Step {
    const char* how;
    std::function<void()> run;
    int p1, p2, i1;
  };
  const std::vector<Step> steps = {
      {"SetSourceItem to 02.1", [&] { link->SetSourceItem(m_i1); }, 0, 0, 1},
      {"SetSourceItem to a line", [&] { link->SetSourceItem(m_line); }, 0, 0, 0},
      {"SetQuellLVItem to 02", [&] { link->SetQuellLVItem(m_p2); }, 0, 1, 0},
      {"SwapSourceReference to 01", [&] { link->SwapSourceReference(m_source, m_p1); }, 1, 0, 0},
      {"SetSourceItem to 02", [&] { link->SetSourceItem(m_p2); }, 0, 1, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.how);
    step.run();
    EXPECT_EQ(count(m_p1), step.p1);
    EXPECT_EQ(count(m_p2), step.p2);
    EXPECT_EQ(count(m_i1), step.i1);
  }
  ASSERT_NO_FATAL_FAILURE(SaveBoth());
  for (bool nuFirst : {true, false}) {
    SCOPED_TRACE(nuFirst ? "subcontractor LV opened first" : "source LV opened first");
    Opened o = Reopen(nuFirst);
    auto* p1 = o.Find<ZRLVPosition>(m_p1->GetObjId());
    auto* p2 = o.Find<ZRLVPosition>(m_p2->GetObjId());
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(count(p1), 0);
    EXPECT_EQ(count(p2), 1);
  }
}

// A source LV read again (Reload) keeps the links to its items: they resolve
// by their keys to the items read anew, the check finds none dangling, and
// the next save keeps every link row.
TEST_F(NuLinkLifetime, LinksToASourceLvReadAgainResolveToItsNewItemsAndStayInTheFile) {
  Link(m_n[0], m_p1);
  Link(m_n[1], m_line);
  Link(m_n[2], m_i1);
  ASSERT_NO_FATAL_FAILURE(SaveBoth());
  const auto linkRows = [this] {
    auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()), ZRDatabase::ZRDB_READONLY);
    return db->RefExist("LVNUITEMREF", "LVNUREF", m_nu.lv->GetObjId());
  };
  ASSERT_EQ(linkRows(), 3);
  for (bool nuFirst : {true, false}) {
    SCOPED_TRACE(nuFirst ? "subcontractor LV opened first" : "source LV opened first");
    Opened o = Reopen(nuFirst);
    ASSERT_NE(o.nu, nullptr);
    // Every link resolved to the items read first.
    for (int k = 0; k < 3; ++k) {
      auto* pos = o.Find<ZRLVNUPosition>(m_n[k]->GetObjId());
      ASSERT_NE(pos, nullptr);
      ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
      ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1) << k;
      ASSERT_NE(links.GetAt(0)->GetSourceItem(), nullptr) << k;
    }
    ASSERT_EQ(o.db->Reload(o.source), 1);
    o.source->GetLVItemTree();
    auto* p1 = o.Find<ZRLVPosition>(m_p1->GetObjId());
    ASSERT_NE(p1, nullptr);
    // The link check sees every source.
    o.nu->CreateRefMap();
    EXPECT_TRUE(Checks().empty());
    const ZRPObjId ids[] = {m_p1->GetObjId(), m_line->GetObjId(), m_i1->GetObjId()};
    for (int k = 0; k < 3; ++k) {
      auto* pos = o.Find<ZRLVNUPosition>(m_n[k]->GetObjId());
      ASSERT_NE(pos, nullptr);
      ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
      ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1) << k;
      ZRLVItem* src = links.GetAt(0)->GetSourceItem();
      ASSERT_NE(src, nullptr) << k;
      EXPECT_EQ(src, o.db->LookUp(ids[k])) << k;
    }
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    EXPECT_EQ(p1->GetAllNuRefs(refs, p1, nullptr, 0), 1);
    EXPECT_EQ(p1->GetNUPosZuordnung(), "+ NU::1.1; ");
    ASSERT_EQ(o.db->Save(o.nu), 1);
    ASSERT_EQ(o.db->Save(o.source), 1);
    o.db.reset();
    EXPECT_EQ(linkRows(), 3);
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
  // Reopened: the subcontractor LV's tree and link map are asked for before
  // the drop (false: the drop is the first thing done with the LV).
  bool nuTreeAsked = true;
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
    o = Reopen(true, c.nuTreeAsked);
    ASSERT_NE(o.nu, nullptr);
    db = o.db.get();
    nu = o.nu;
    source = o.source;
    if (c.nuTreeAsked) nu->CreateRefMap();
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
                      DropCase{"RemoveAllToSourceReopenedSourceSavedFirst", 2, true, false},
                      DropCase{"RemoveReferenceFreshlyOpened", 1, true, true, false},
                      DropCase{"RemoveAllToSourceFreshlyOpened", 2, true, true, false}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

}  // namespace subcontract_nu_link_lifetime_test
