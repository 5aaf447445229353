// The take-over of cost estimates between offer LVs (pairing by STLB keys,
// whole or shortened) and the preparation of an order copy with the
// element-assignment dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "costestimate/KostenartenTabItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBOElementZuordnungDlg.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace lvkinds_offer_copy_test {

namespace {

using korvel::test::LvProject;
using korvel::test::OptionScope;

// Counts the actions of one id fired for one source.
struct ActionCounter {
  int count = 0;
  void* data = nullptr;
  void On(void* /*source*/, unsigned /*id*/, long /*parameter*/, void* d) {
    ++count;
    // Keeps the data of the last action fired, so a test can check which object was announced.
    data = d;
  }
};

class OfferCopy : public ::testing::Test {
 protected:
  OfferCopy() {
    // Set before an option object is built, because the option takes its default remark text from
    // this resource; OptionChecksAndCompares sees it right after construction.
    korvel::host::SetResourceString(15813, "uebernommen");
    m_costs = Structure("KS");
    m_lohn = Kostenart(m_costs, "LOHN");
    // Both offers share one cost structure, so copied lines can keep their cost type.
    // OtherStructuresReplaceOnlyInCopiedTrees moves the source to a second one.
    m_target = Offer("ZIEL", m_costs);
    m_source = Offer("QUELLE", m_costs);
  }
  // The pool outlives the test and would keep pointing at the counter, which is a member of this
  // object.
  ~OfferCopy() override { theActionPool.RemoveAllActionsOf(&m_counter); }
  ZRKostenstruktur* Structure(const char* name) {
    auto* s = new ZRKostenstruktur;
    s->SetName(name);
    m_project.AdoptBO(s);
    return s;
  }
  ZRKostenart* Kostenart(ZRKostenstruktur* s, const char* kas) {
    auto* k = new ZRKostenart;
    k->SetKey(kas);
    s->AddKostenart(k);
    m_project.GetDatabase()->Save(k);
    return k;
  }
  ZRLVAngebot* Offer(const char* name, ZRKostenstruktur* s) {
    ZRLVAngebot* lv = m_project.Adopt(new ZRLVAngebot);
    lv->SetName(name);
    lv->GetLVGrunddaten()->SetKostenstruktur(s);
    return lv;
  }
  // A position with the key and, when given, one line of the cost type.
  ZRLVPosition* Position(ZRLVAngebot* lv, const char* key, ZRKostenart* k = nullptr) {
    ZRLVItemTree* tree = lv->GetLVItemTree();
    auto* pos = new ZRLVPosition;
    pos->SetTextForStLB(key);
    // Positions are appended under the root, so the order of the Position calls is the order of
    // the walk. The case with two equal keys relies on it.
    tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
    // Without a cost type the position gets no tree at all, not an empty one; Lines tells the two
    // apart.
    if (k) {
      auto* kas = new ZRLVKostenAnsatzRoot;
      pos->SetKostenAnsatzTree(kas);
      // The link is needed in both directions: the position holds the tree and the tree knows its
      // position.
      kas->SetPosition(pos);
      auto* line = new ZRLVKostenAnsatzItem;
      line->SetKostenArt(k, 0);
      kas->AddChild(line);
    }
    return pos;
  }
  static int Lines(ZRLVPosition* pos) {
    ZRLVKostenAnsatzItem* kas = pos->GetRealKostenAnsatzTree();
    // -1 means that there is no tree, 0 would be a tree without lines. The qualified call takes
    // the count of direct children from ZRNode itself.
    return kas ? kas->ZRNode::GetNumChilds() : -1;
  }
  // Takes over from m_source to m_target with a fresh option, so minimum 1 and maximum 16 apply. 0
  // compares whole keys only, 1 also tries shortened ones. The call must report success even when
  // nothing is copied.
  ZRLVKostAnsatzUebernehmenResult Run(int shortened) {
    ZRLVKostAnsatzUebernehmenOption option(m_target);
    option.SetQuellLV(m_source);
    option.SetVergleichSTLNr(shortened);
    ZRLVKostAnsatzUebernehmenResult result;
    EXPECT_TRUE(m_target->KostenansatzUebernehmen(option, result));
    return result;
  }
  void Count(void* source, unsigned id) {
    theActionPool.AddAction(new ZRAction<ActionCounter>(&m_counter, &ActionCounter::On), source, id);
  }

  // Members are built from top to bottom and destroyed in reverse, so the option scope is there
  // before the project and goes after it.
  OptionScope m_options;
  LvProject m_project;
  ZRKostenstruktur* m_costs = nullptr;
  ZRKostenart* m_lohn = nullptr;
  ZRLVAngebot* m_target = nullptr;
  ZRLVAngebot* m_source = nullptr;
  ActionCounter m_counter;
};

TEST_F(OfferCopy, ShortenedKeysPairPositionsAndWriteTheRemark) {
  // The five target keys cover one case each. With the default minimum of 1 a key needs three
  // characters, so "AB" gets nothing although the source holds the very same key.
  ZRLVPosition* six = Position(m_target, "ABCDEFGH");     // finds "ABCDEF" two steps down
  ZRLVPosition* whole = Position(m_target, "KLMNOPQR");   // the whole key
  ZRLVPosition* prefix = Position(m_target, "STUVWXYZ");  // a prefix of a longer source key
  ZRLVPosition* shortKey = Position(m_target, "XYZ1");    // two source positions share the key
  ZRLVPosition* tiny = Position(m_target, "AB");          // shorter than minimum + 2
  Position(m_source, "ABCDEF", m_lohn);
  Position(m_source, "KLMNOPQR", m_lohn);
  Position(m_source, "STUVWXYZ12", m_lohn);
  // Of the two positions with this key the first one has the tree. The target must still receive a
  // line, so the later position without a tree must not displace it.
  ZRLVPosition* first = Position(m_source, "XYZ1", m_lohn);
  Position(m_source, "XYZ1");  // the same key later in the walk: no tree
  Position(m_source, "AB", m_lohn);
  Count(m_target, 5129);
  // Building the positions may mark the LV as changed. Cleared here, the flag tells at the end
  // what the run alone did.
  m_target->SetModified(0);

  ZRLVKostAnsatzUebernehmenResult r = Run(1);
  // Whole keys: KLMNOPQR and XYZ1. Shortened: ABCDEFGH, cut to ABCDEF, and STUVWXYZ, with which
  // the source key STUVWXYZ12 begins. Together they make the 4 copied trees.
  EXPECT_EQ(r.NumExaktTreffer(), 2);
  EXPECT_EQ(r.NumReduzTreffer(), 2);
  EXPECT_EQ(r.NumPosKAnsKopiert(), 4);
  for (ZRLVPosition* p : {six, whole, prefix, shortKey}) EXPECT_EQ(Lines(p), 1);
  EXPECT_EQ(Lines(tiny), -1);
  // The remark marks pairs found by a shortened key, for they are less certain; a pair with equal
  // keys stays without one.
  EXPECT_EQ(six->GetBemerkung(), "uebernommen");
  EXPECT_EQ(prefix->GetBemerkung(), "uebernommen");
  EXPECT_TRUE(whole->GetBemerkung().IsEmpty());
  // The target owns a copy. A shared tree would let a change in one LV reach the other.
  EXPECT_NE(shortKey->GetRealKostenAnsatzTree(), first->GetRealKostenAnsatzTree());
  // One action for the whole run, not one for each of the four copied trees.
  EXPECT_EQ(m_counter.count, 1);
  EXPECT_TRUE(m_target->IsModified());
}

TEST_F(OfferCopy, SearchOfShortenedKeys) {
  ZRSmallHash<ZRString, ZRLVPosition*> hash(8);
  ZRLVPosition a, b;
  hash.SetAt("ABCDEF", &a);
  hash.SetAt("ABCDEFXY", &b);
  int reduced = 0;
  // Minimum 3, maximum 18 and an 8-character key: six candidate texts.
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "ABCDEFGH", 3, 18, reduced), &a);
  EXPECT_EQ(reduced, 1);
  // Put back so that a 1 left from the search before cannot blur the check after the whole-key
  // hit.
  reduced = 0;
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "ABCDEF", 3, 18, reduced), &a);
  EXPECT_EQ(reduced, 0);
  // The stored key may also be longer than the text: ABCDEFXY begins with ABCDEFX and is found
  // before the text is cut to ABCDEF, which would give the other position.
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "ABCDEFX", 3, 18, reduced), &b);
  EXPECT_EQ(reduced, 1);
  // Two characters are below the minimum of 3, so no text is tried although both stored keys begin
  // with "AB".
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "AB", 3, 18, reduced), nullptr);
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "QQQQQQ", 3, 18, reduced), nullptr);
  // With minimum 5 the shortest text is ABCQQ. ABC, with which both stored keys begin, is too
  // short to be tried.
  EXPECT_EQ(ZRLVAngebot::SearchMinMax(hash, "ABCQQQQQ", 5, 18, reduced), nullptr);
}

TEST_F(OfferCopy, ExactComparisonAndARunThatCopiesNothing) {
  ZRLVPosition* pos = Position(m_target, "ABCDEFGH");
  Position(m_source, "ABCDEF", m_lohn);
  Count(m_target, 5129);
  m_target->SetModified(0);
  // The same two keys pair in the shortened run above; compared whole they do not.
  ZRLVKostAnsatzUebernehmenResult r = Run(0);
  EXPECT_EQ(r.NumExaktTreffer() + r.NumReduzTreffer() + r.NumPosKAnsKopiert(), 0);
  EXPECT_EQ(Lines(pos), -1);
  // A run that copies nothing stays silent: no action is fired and the LV is not marked as
  // changed.
  EXPECT_EQ(m_counter.count, 0);
  EXPECT_FALSE(m_target->IsModified());

  // Without a source nothing is taken.
  ZRLVKostAnsatzUebernehmenOption option(m_target);
  ZRLVKostAnsatzUebernehmenResult none;
  EXPECT_TRUE(m_target->KostenansatzUebernehmen(option, none));
  EXPECT_EQ(none.NumPosKAnsKopiert(), 0);
}

// With two cost structures only the trees copied in the run take the
// target's cost types; a candidate that received nothing keeps its own lines.
TEST_F(OfferCopy, OtherStructuresReplaceOnlyInCopiedTrees) {
  ZRKostenstruktur* other = Structure("KS2");
  // It has the same key as m_lohn but is a different object in a different structure, so the
  // copied line has to be moved from one to the other by the key.
  ZRKostenart* sourceLohn = Kostenart(other, "LOHN");
  // The target's structure has no cost type with this key, so there is nothing to replace it with.
  ZRKostenart* unknown = Kostenart(other, "SONDER");
  m_source->GetLVGrunddaten()->SetKostenstruktur(other);
  ZRLVPosition* paired = Position(m_target, "PAIRED01");
  ZRLVPosition* ownLines = Position(m_target, "ALONE001", m_lohn);
  ZRLVPosition* refused = Position(m_target, "REFUSED1");
  Position(m_source, "PAIRED01", sourceLohn);
  Position(m_source, "REFUSED1", unknown);
  ZRLVKostAnsatzUebernehmenResult r = Run(0);
  EXPECT_EQ(r.NumPosKAnsKopiert(), 1);
  // The pair REFUSED1 is found, but its line needs SONDER. The position is counted as ignored and
  // is left without a tree, as the last check shows.
  EXPECT_EQ(r.NumPosKAnsIgnoriert(), 1);
  ASSERT_EQ(Lines(paired), 1);
  auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(paired->GetRealKostenAnsatzTree()->GetChildAt(0)));
  ASSERT_NE(line, nullptr);
  // Compared by address: the line must hold the target's own object and not the one from the
  // source's structure.
  EXPECT_EQ(line->GetKostenArt(), m_lohn);
  EXPECT_EQ(Lines(ownLines), 1);
  EXPECT_EQ(Lines(refused), -1);
}

TEST_F(OfferCopy, OptionChecksAndCompares) {
  ZRLVKostAnsatzUebernehmenOption a(m_target);
  EXPECT_EQ(a.GetMin(), 1);
  EXPECT_EQ(a.GetMax(), 16);
  EXPECT_EQ(a.GetBemerkungsText(), "uebernommen");
  // Four values outside their ranges, for Check to correct.
  a.SetKostenArtenBehandlung(7);
  a.SetVergleichSTLNr(5);
  a.SetMin(-2);
  a.SetMax(40);
  // Check turns 7 into 1 and the comparison mode 5 into 0, and brings the limits -2 and 40 back to
  // 1 and 16.
  a.Check();
  EXPECT_EQ(a.GetKostenArtenBehandlung(), 1);
  EXPECT_EQ(a.GetVergleichSTLNrExakt(), 0);
  EXPECT_EQ(a.GetMin(), 1);
  EXPECT_EQ(a.GetMax(), 16);
  ZRLVKostAnsatzUebernehmenOption b(m_source);
  // Assignment takes over the settings but not the target LV: b still belongs to m_source.
  // Equality ignores the target as well, so a and b are equal in spite of it.
  b = a;
  EXPECT_EQ(b.GetZielLVPtr(), m_source);
  EXPECT_TRUE(a == b);
  b.SetBemerkungsText("x");
  EXPECT_TRUE(a != b);
}

// ---- order copy ----------------------------------------------------------------------------------

TEST_F(OfferCopy, OrderCopyWithoutSourceChangesNothing) {
  m_target->SetVergabeFaktor(m_lohn, ZRNumber(0.7));
  // Cleared after the factor is set, so that the flag below speaks for ModifyAnLv alone.
  m_target->SetModified(0);
  ZRPtrArray<KostenartenTabItem*> reset, rows;
  ZRPtrArray<ZRLVPosition*> failed;
  // SetOrgLv was not called, so the target counts as a copy of nothing, and factor, structure name
  // and changed flag all stay as they are.
  m_target->ModifyAnLv(reset, rows, failed);
  EXPECT_FALSE(m_target->IsModified());
  EXPECT_DOUBLE_EQ(m_target->GetVergabeFaktor(m_lohn).GetRawValue(), 0.7);
  EXPECT_EQ(m_costs->GetName(), "KS");
}

TEST_F(OfferCopy, OrderCopyRenamesItsStructureAndReducesCosts) {
  ZRBOCategory category(ZRKostenstruktur::GetThisClass(), 1, 2, 3, 0, 0);
  ZRKostenstruktur* own = Structure("EIGEN");
  ZRKostenart* ownLohn = Kostenart(own, "LOHN");
  ownLohn->SetArt(ZRKostenart::KIND_STUNDEN);
  ownLohn->SetKosten(ZRCurrencyNumber(ZRNumber(40), "EUR"));
  ownLohn->SetWertFix(ZRCurrencyNumber(ZRNumber(45), "EUR"));
  // Saved a second time because Kostenart stored it before its kind and prices were set.
  m_project.GetDatabase()->Save(ownLohn);
  // The copy needs a structure of its own: ModifyAnLv renames it and empties its fixed values, and
  // KS must stay intact for the source.
  m_target->GetLVGrunddaten()->SetKostenstruktur(own);
  m_target->SetOrgLv(m_source);
  m_target->SetVergabeFaktor(ownLohn, ZRNumber(0.7));
  m_target->SetFaktorAufEinsSetzen(true);
  // "1": 2 hours of LOHN, its fixed unit price half its price; "2": a fixed
  // unit price without costs, which no reduction can reach.
  ZRLVItemTree* tree = m_target->GetLVItemTree();
  auto position = [&](const char* oz) {
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(oz);
    tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
    pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
    pos->SetFaktor(ZRNumber(2));
    return pos;
  };
  ZRLVPosition* reduced = position("1");
  auto* kas = new ZRLVKostenAnsatzRoot;
  reduced->SetKostenAnsatzTree(kas);
  kas->SetPosition(reduced);
  auto* line = new ZRLVKostenAnsatzItem;
  line->SetKostenArt(ownLohn, 0);
  kas->AddChild(line);
  line->SetMenge(ZRNumber(2), 0);
  ZRLVPosition* unreachable = position("2");
  // The unit price is a calculated value; without a recalculation it could not be read in the next
  // step.
  m_target->MustRecalc(m_target, 5701, nullptr);
  const double price = reduced->GetEinheitsPreis(1, 0).GetRawValue();
  // Half of a zero price would be no target for a reduction, so the test stops here in that case.
  ASSERT_GT(price, 0);
  // Half the calculated price forces the only line down from 2 hours to 1, the quantity checked
  // below.
  reduced->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(price / 2), "EUR"), ZRString());
  unreachable->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(50), "EUR"), ZRString());
  m_project.GetDatabase()->Save(Structure("KS: Auf-Lv"));  // the name is taken: the copy's gets a unique one
  Count(own, ACTION_STAMMDATEN_CHANGED);
  std::vector<std::string> progress;
  // The hook lambda captures nothing, so it reaches the local vector through a static pointer,
  // which is set anew before the hook goes in.
  static std::vector<std::string>* seen = nullptr;
  seen = &progress;
  auto old = theAppPtr->SetProgressHook([](char op, const ZRString& text, int, int) {
    if (op == 'T') seen->push_back(text.c_str());
  });
  ZRPtrArray<KostenartenTabItem*> reset, rows;
  ZRPtrArray<ZRLVPosition*> failed;
  m_target->ModifyAnLv(reset, rows, failed);
  // Taken out right after the run, since the hook writes into a vector that ends with this test.
  theAppPtr->SetProgressHook(old);
  // The new name is built on KS, the structure name of the original LV, and not on EIGEN. Its
  // first ten characters are the plain form; something must follow them because that form is
  // already taken.
  EXPECT_EQ(own->GetName().Left(10), "KS: Auf-Lv");
  EXPECT_NE(own->GetName(), "KS: Auf-Lv");
  EXPECT_EQ(m_counter.count, 1);
  EXPECT_EQ(m_counter.data, own);
  // The two walks, each with its display (the recalculations between them show their own).
  std::vector<std::string> walks;
  for (const std::string& text : progress)
    if (text == "Eliminierung KLF" || text == "Kostenreduktion durchführen") walks.push_back(text);
  // The order counts: the elimination walk comes before the cost reduction.
  EXPECT_EQ(walks, (std::vector<std::string>{"Eliminierung KLF", "Kostenreduktion durchführen"}));
  // An empty first array leaves every factor.
  EXPECT_DOUBLE_EQ(m_target->GetVergabeFaktor(ownLohn).GetRawValue(), 0.7);
  // The fixed values of the cost types are emptied.
  EXPECT_TRUE(ownLohn->GetWertFix().IsEmpty());
  // The costs are reduced to the fixed unit price, which is then emptied; the
  // position that cannot be reduced keeps its fixed price and is reported.
  EXPECT_NEAR(ZRNumber(line->GetMenge()).GetRawValue(), 1, 1e-9);
  EXPECT_TRUE(reduced->GetEinheitsPreisFixed(0).GetValue().IsEmpty());
  ASSERT_EQ(failed.GetSize(), 1);
  EXPECT_EQ(failed[0], unreachable);
  EXPECT_DOUBLE_EQ(unreachable->GetEinheitsPreisFixed(0).GetValue().GetRawValue(), 50);
  // The switch sets every reduced position's factor to 1.
  EXPECT_DOUBLE_EQ(ZRNumber(reduced->GetFaktor()).GetRawValue(), 1);
  // The factor goes from 2 to 1 here too, although this position could not be reduced.
  EXPECT_DOUBLE_EQ(ZRNumber(unreachable->GetFaktor()).GetRawValue(), 1);

  // Saved: a new connection finds the structure's name and the reduced LV.
  EXPECT_FALSE(m_target->IsModified());
  // A second connection reads what was stored, where the objects in memory would also show unsaved
  // changes.
  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAngebot*>(db->LoadObject(m_target->GetObjId()));
  ASSERT_NE(back, nullptr);
  auto* backStructure = dynamic_cast<ZRKostenstruktur*>(back->GetKostenstruktur());
  ASSERT_NE(backStructure, nullptr);
  EXPECT_EQ(backStructure->GetName(), own->GetName());
  ZRLVItemTree* backTree = back->GetLVItemTree();
  ASSERT_NE(backTree, nullptr);
  ZRNode* backRoot = backTree->GetRoot();
  ASSERT_EQ(backRoot->GetNumChilds(), 2);
  auto* one = dynamic_cast<ZRLVPosition*>(ZRLVItem::FromNode(backRoot->GetChildAt(0)));
  auto* two = dynamic_cast<ZRLVPosition*>(ZRLVItem::FromNode(backRoot->GetChildAt(1)));
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->GetOrdnungsZahl(), "1");
  EXPECT_TRUE(one->GetEinheitsPreisFixed(0).GetValue().IsEmpty());
  EXPECT_DOUBLE_EQ(ZRNumber(one->GetFaktor()).GetRawValue(), 1);
  ZRLVKostenAnsatzItem* backKas = one->GetRealKostenAnsatzTree();
  ASSERT_NE(backKas, nullptr);
  ASSERT_EQ(backKas->ZRNode::GetNumChilds(), 1);
  auto* backLine = dynamic_cast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(backKas->ZRNode::GetChildAt(0)));
  ASSERT_NE(backLine, nullptr);
  // The reduced quantity comes out of a calculation, hence a tolerance in place of an exact
  // comparison.
  EXPECT_NEAR(ZRNumber(backLine->GetMenge()).GetRawValue(), 1, 1e-9);
  EXPECT_DOUBLE_EQ(two->GetEinheitsPreisFixed(0).GetValue().GetRawValue(), 50);
}

TEST_F(OfferCopy, OrderCopyResetsTheAwardFactorsOfTheFirstRowsOnly) {
  ZRKostenstruktur* own = Structure("EIGEN");
  ZRKostenart* ownLohn = Kostenart(own, "LOHN");
  ZRKostenart* ownMat = Kostenart(own, "MAT");
  m_target->GetLVGrunddaten()->SetKostenstruktur(own);
  m_target->SetOrgLv(m_source);
  m_target->SetVergabeFaktor(ownLohn, ZRNumber(0.7));
  m_target->SetVergabeFaktor(ownMat, ZRNumber(0.8));
  KostenartenTabItem lohnRow(ownLohn, ownLohn, m_target);
  KostenartenTabItem matRow(ownMat, ownMat, m_target);
  ZRPtrArray<KostenartenTabItem*> reset, rows;
  ZRPtrArray<ZRLVPosition*> failed;
  // LOHN goes into the first array and MAT into the second. Only the first decides which factors
  // are reset: 0.7 becomes 1, while 0.8 stays.
  reset.Add(&lohnRow);
  rows.Add(&matRow);
  m_target->ModifyAnLv(reset, rows, failed);
  EXPECT_DOUBLE_EQ(m_target->GetVergabeFaktor(ownLohn).GetRawValue(), 1);
  EXPECT_DOUBLE_EQ(m_target->GetVergabeFaktor(ownMat).GetRawValue(), 0.8);
  EXPECT_EQ(failed.GetSize(), 0);
  // Saved with them.
  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAngebot*>(db->LoadObject(m_target->GetObjId()));
  ASSERT_NE(back, nullptr);
  auto* backStructure = dynamic_cast<ZRKostenstruktur*>(back->GetKostenstruktur());
  ASSERT_NE(backStructure, nullptr);
  // The loaded LV has its own cost type objects, so the factors are looked up through the loaded
  // structure by key and not with ownLohn and ownMat.
  EXPECT_DOUBLE_EQ(back->GetVergabeFaktor(backStructure->GetKostenart("LOHN")).GetRawValue(), 1);
  EXPECT_DOUBLE_EQ(back->GetVergabeFaktor(backStructure->GetKostenart("MAT")).GetRawValue(), 0.8);
}

TEST_F(OfferCopy, DialogColumnsAndRows) {
  ZRSColl<ZRListCtrlColumn> columns;
  ZRLVAngebot::InitZuordnungsDlgColumns(columns);
  // The three arrays run in parallel: the fourth column, for example, has header 2827, alignment 1
  // and width 100.
  const unsigned ids[] = {4722, 6308, 6309, 2827, 7529, 1091, 7589, 4782};
  const int align[] = {0, 0, 0, 1, 1, 0, 1, 1};
  const int width[] = {40, 100, 150, 100, 100, 50, 100, 50};
  ASSERT_EQ(columns.GetSize(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(columns.GetAt(i).GetHeaderId(), ids[i]);
    EXPECT_EQ(columns.GetAt(i).GetAlignment(), align[i]);
    EXPECT_EQ(columns.GetAt(i).GetWidth(), width[i]);
    EXPECT_EQ(columns.GetAt(i).GetFlag(), 1);
  }

  ZRLVPosition* in = Position(m_target, "IN", m_lohn);
  ZRLVPosition* out = Position(m_target, "OUT", m_lohn);
  m_target->SetFilterState(1);
  // In the filter: the tree state 2 and the condition state 1.
  in->SetTreeFilterState(2);
  in->SetConditionFilterState(static_cast<ZRLVItem::FilterState>(1));
  if (ZRLVKostenAnsatzItem* kas = in->GetRealKostenAnsatzTree()) {
    // The cost line carries filter states of its own, so it has to be put into the filter
    // separately from its position. The root above it is left as it is and must still appear in
    // the dialog.
    ZRLVItem* line = ZRLVItem::FromNode(kas->ZRNode::GetChildAt(0));
    line->SetTreeFilterState(2);
    line->SetConditionFilterState(static_cast<ZRLVItem::FilterState>(1));
  }
  out->SetConditionFilterState(static_cast<ZRLVItem::FilterState>(2));
  // Both states are checked first; otherwise a missing row below could come from a wrong setup and
  // not from the dialog.
  ASSERT_EQ(in->IsInFilter(), 1);
  ASSERT_EQ(out->IsInFilter(), 0);
  ZRBOElementZuordnungDlg dlg;
  m_target->InitZuordnungsDlg(&dlg, false);
  // Switched off only after the rows are filled, since InitZuordnungsDlg works with the active
  // filter.
  m_target->SetFilterState(0);
  bool sawIn = false, sawOut = false, sawRoot = false, sawLine = false;
  for (const auto& row : dlg.GetRows()) {
    if (row.element == in) sawIn = true;
    // Neither the filtered-out position nor the root of its cost tree may show up.
    if (row.element == out || row.element == out->GetRealKostenAnsatzTree()) sawOut = true;
    if (row.element == in->GetRealKostenAnsatzTree()) sawRoot = true;
    // Rows of cost lines are recognised by the text of their first column. The test for empty
    // columns must come before the access to index 0.
    if (!row.columns.empty() && row.columns[0] == "--U") sawLine = true;
  }
  EXPECT_TRUE(sawIn);
  EXPECT_FALSE(sawOut);
  EXPECT_TRUE(sawRoot);
  EXPECT_TRUE(sawLine);
  ASSERT_FALSE(dlg.GetNodes().empty());
  // The first node stands for the LV itself and carries its name.
  EXPECT_EQ(dlg.GetNodes()[0].text, "ZIEL");
  EXPECT_EQ(dlg.GetNodes()[0].image, 4087u);
}

}  // namespace

}  // namespace lvkinds_offer_copy_test
