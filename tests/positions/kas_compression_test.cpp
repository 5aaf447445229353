// Cost-line compression of position items in order LVs, the removal of
// duplicate subcontractor lines, and the elimination of fixed-value cost types.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/StructuralFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace positions_kas_compression_test {

using namespace korvel::test;

namespace {

class KasCompression : public ItemFixture {
 protected:
  KasCompression() {
    m_order = m_project.AddSpyLV(LvKind::Auftrag);
    m_orderTree = std::make_unique<ItemTree>(m_order);
    m_pos = m_orderTree->AddPosition(m_orderTree->Root(), "01");
    m_other = m_orderTree->AddPosition(m_orderTree->Root(), "02");
    // The fixture takes a reference of its own on each cost type, because several lines share them
    // and the destructor still needs both pointers.
    m_lohn = Held(new ZRKostenart);
    m_lohn->SetArt(ZRKostenart::KIND_STUNDEN);
    m_mat = Held(new ZRKostenart);
    m_mat->SetArt(ZRKostenart::KIND_GELD);
  }
  ~KasCompression() override {
    // The lines in the tree refer to the cost types, so the tree goes first. Left to the normal
    // order, the member would be destroyed only after this body had deleted them.
    m_orderTree.reset();
    for (ZRKostenart* k : {m_lohn, m_mat}) k->Delete();
  }
  static ZRKostenart* Held(ZRKostenart* k) {
    k->IncrRefCounter();
    return k;
  }
  static ZRCurrencyNumber Kaw(double v) {
    return ZRCurrencyNumber(ZRNumber(v), theCurrencyConversionManager.GetBOKeyKAW());
  }
  // The defaults set here make two lines with the same cost type and rate alike. A test then
  // changes one property to see whether it keeps the lines apart.
  ZRLVKostenAnsatzItem* Line(ZRLVPosItem* item, ZRKostenart* k, double quantity, double rate) {
    ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
    // The first line of an item also creates the root that holds its cost lines; later calls find
    // it there.
    if (!root) {
      root = new ZRLVKostenAnsatzRoot;
      item->SetKostenAnsatzTree(root);
    }
    auto* line = new ZRLVKostenAnsatzItem;
    root->AddChild(line);
    line->SetKostenArt(k, 1);
    line->SetFaktorType('F');
    line->SetMenge(ZRNumber(quantity), 1);
    // NaN is the one value that differs from itself, so passing NaN as the rate leaves the line
    // without one.
    if (rate == rate) line->SetAnsatz(Kaw(rate), 0);
    return line;
  }
  // The lines come in tree order, which the tests compare as well. An item without a cost tree
  // gives an empty vector.
  std::vector<ZRLVKostenAnsatzItem*> Lines(ZRLVPosItem* item) {
    std::vector<ZRLVKostenAnsatzItem*> out;
    ZRLVKostenAnsatzItem* root = item->GetRealKostenAnsatzTree();
    for (int i = 0; root && i < root->GetNumChilds(); ++i)
      out.push_back(dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(i)));
    return out;
  }
  ZRLV* m_order = nullptr;
  std::unique_ptr<ItemTree> m_orderTree;
  ZRLVPosition* m_pos = nullptr;
  ZRLVPosition* m_other = nullptr;
  ZRKostenart* m_lohn = nullptr;
  ZRKostenart* m_mat = nullptr;
};

// The quantities of the like lines add up in the first: 2 + 3 = 5. The third has the same cost
// type and rate, but its limit of 50 keeps it apart; the last has another cost type.
TEST_F(KasCompression, LikeLinesMergeIntoTheFirstAndOthersStay) {
  ZRLVKostenAnsatzItem* first = Line(m_pos, m_lohn, 2, 40);
  ZRLVKostenAnsatzItem* second = Line(m_pos, m_lohn, 3, 40);
  ZRLVKostenAnsatzItem* limited = Line(m_pos, m_lohn, 1, 40);
  limited->SetGrenzwertDerVergabe(Kaw(50), 1, false);
  ZRLVKostenAnsatzItem* other = Line(m_pos, m_mat, 1, 10);
  ActionLog log({6163});
  EXPECT_EQ(m_pos->CompressKasItems(false), 1);
  EXPECT_EQ(Lines(m_pos), (std::vector<ZRLVKostenAnsatzItem*>{first, limited, other}));
  EXPECT_DOUBLE_EQ(ZRNumber(first->GetMenge()).GetRawValue(), 5);
  ASSERT_EQ(log.Of(6163).size(), 1u);
  // The action is fired once, with the line that was merged away as its data. The pointer is only
  // compared and not followed, since that line has left the tree.
  EXPECT_EQ(log.Of(6163)[0].data, second);
}

// An ATF that was never set reads as 1, yet the line with an ATF set to 1 is not merged with the
// first. The line with 1.5 is the one that disappears.
TEST_F(KasCompression, WithFoldAtfAnAtfOfOneStaysApart) {
  ZRLVKostenAnsatzItem* first = Line(m_pos, m_lohn, 2, 40);
  ZRLVKostenAnsatzItem* one = Line(m_pos, m_lohn, 3, 40);
  one->SetATF(ZRNumber(1));
  ZRLVKostenAnsatzItem* more = Line(m_pos, m_lohn, 3, 40);
  more->SetATF(ZRNumber(1.5));
  EXPECT_EQ(m_pos->CompressKasItems(true), 1);
  const std::vector<ZRLVKostenAnsatzItem*> left = Lines(m_pos);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], first);
  EXPECT_EQ(left[1], one);
}

TEST_F(KasCompression, TheFirstLineTakesAnAtfAboveOne) {
  ZRLVKostenAnsatzItem* first = Line(m_pos, m_lohn, 3, 40);
  first->SetATF(ZRNumber(2));
  EXPECT_EQ(m_pos->CompressKasItems(false), 1);
  // The ATF goes into the quantity, 3 x 2 = 6, even though there is no second line to merge with.
  EXPECT_DOUBLE_EQ(ZRNumber(first->GetMenge()).GetRawValue(), 6);
  // The ATF is emptied (an empty ATF reads as 1).
  EXPECT_DOUBLE_EQ(first->GetATF().GetRawValue(), 1);

  ZRLVKostenAnsatzItem* half = Line(m_other, m_lohn, 3, 40);
  half->SetATF(ZRNumber(0.5));
  // An ATF below 1 is not folded in: 3 and 0.5 both stay. The result is 1 all the same, so it does
  // not say that a line was changed.
  EXPECT_EQ(m_other->CompressKasItems(false), 1);
  EXPECT_DOUBLE_EQ(ZRNumber(half->GetMenge()).GetRawValue(), 3);
  EXPECT_DOUBLE_EQ(half->GetATF().GetRawValue(), 0.5);
}

// The three lines have the same cost type and rate; only the reference to the other position sets
// two of them apart. The plain line lies between them, so it could be merged in either direction
// if the reference did not count.
TEST_F(KasCompression, SubcontractorLinesNeitherMergeNorAbsorb) {
  ZRLVKostenAnsatzItem* nu = Line(m_pos, m_lohn, 2, 40);
  nu->SetNuPosRef(m_other);
  ZRLVKostenAnsatzItem* plain = Line(m_pos, m_lohn, 3, 40);
  ZRLVKostenAnsatzItem* nu2 = Line(m_pos, m_lohn, 4, 40);
  nu2->SetNuPosRef(m_other);
  EXPECT_EQ(m_pos->CompressKasItems(false), 1);
  EXPECT_EQ(Lines(m_pos), (std::vector<ZRLVKostenAnsatzItem*>{nu, plain, nu2}));
  // The position referred to is in the same tree as the lines, so the references are dropped
  // before the tree is taken down.
  nu->SetNuPosRef(nullptr);
  nu2->SetNuPosRef(nullptr);
}

TEST_F(KasCompression, OnlyOrderLvsCompress) {
  ZRLV* offer = m_project.AddSpyLV(LvKind::Angebot);
  ItemTree tree(offer);
  ZRLVPosition* p = tree.AddPosition(tree.Root(), "01");
  Line(p, m_lohn, 2, 40);
  Line(p, m_lohn, 3, 40);
  // These two lines would merge in an order LV. In an offer the call answers 0 and leaves both.
  EXPECT_EQ(p->CompressKasItems(false), 0);
  EXPECT_EQ(Lines(p).size(), 2u);
  // This position is in the order LV but has no cost lines, and that gives 0 too.
  EXPECT_EQ(m_other->CompressKasItems(false), 0);
  EXPECT_EQ(m_other->CompressNUKasItems(), 0);
}

TEST_F(KasCompression, OneSubcontractorLinePerCostTypeNoPlainLineHas) {
  ZRLVKostenAnsatzItem* plain = Line(m_pos, m_mat, 1, 10);
  ZRLVKostenAnsatzItem* nuMat = Line(m_pos, m_mat, 1, 10);
  nuMat->SetNuPosRef(m_other);
  ZRLVKostenAnsatzItem* nuFirst = Line(m_pos, m_lohn, 1, 40);
  nuFirst->SetNuPosRef(m_other);
  ZRLVKostenAnsatzItem* nuLater = Line(m_pos, m_lohn, 2, 40);
  nuLater->SetNuPosRef(m_other);
  // The subcontractor line for m_mat goes because a plain line already has that cost type. Of the
  // two for m_lohn the first stays, and it loses its reference, so it is a plain line afterwards.
  EXPECT_EQ(m_pos->CompressNUKasItems(), 1);
  EXPECT_EQ(Lines(m_pos), (std::vector<ZRLVKostenAnsatzItem*>{plain, nuFirst}));
  EXPECT_EQ(nuFirst->GetNuPosRef(), nullptr);
}

// The fixed value 7 replaces the rate 10. A line of type 'L' loses its quantity, and its factor 0
// becomes 1. A line of type 'F' takes its factor into the quantity: 3 x 2 = 6. A cost type without
// a fixed value leaves its line as it was.
TEST_F(KasCompression, FixedValueCostTypesGiveTheirValueAsRate) {
  ZRKostenart* fixed = Held(new ZRKostenart);
  fixed->SetArt(ZRKostenart::KIND_GELD);
  fixed->SetWertFix(Kaw(7));
  ZRLVKostenAnsatzItem* l = Line(m_pos, fixed, 3, 10);
  l->SetFaktorType('L');
  l->SetFaktor(ZRNumber(0));
  ZRLVKostenAnsatzItem* f = Line(m_pos, fixed, 3, 10);
  f->SetFaktor(ZRNumber(2));
  ZRLVKostenAnsatzItem* untouched = Line(m_pos, m_mat, 3, 10);
  m_pos->EliminateForWertFixKLF();
  EXPECT_TRUE(ZRNumber(l->GetMenge()).IsEmpty());
  EXPECT_DOUBLE_EQ(ZRNumber(l->GetFaktor()).GetRawValue(), 1);
  EXPECT_DOUBLE_EQ(l->GetAnsatzKAW().GetValue().GetRawValue(), 7);
  EXPECT_DOUBLE_EQ(ZRNumber(f->GetMenge()).GetRawValue(), 6);
  EXPECT_DOUBLE_EQ(ZRNumber(untouched->GetMenge()).GetRawValue(), 3);
  EXPECT_DOUBLE_EQ(untouched->GetAnsatzKAW().GetValue().GetRawValue(), 10);
  // The fixture's destructor knows only its own two cost types, so this one is deleted here, after
  // the tree whose lines use it. The reset there then finds an empty pointer and does nothing.
  m_orderTree.reset();
  fixed->Delete();
}

}  // namespace

}  // namespace positions_kas_compression_test
