// The order LV's copy of items of offer and overhead-cost LVs: flattened cost
// estimates, fixed prices, surcharges, variants, previous-value designations,
// copy parameters and subcontractor links, saved through the order LV and
// read back over a new connection.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRLVGLDMerge.h"
#include "common/CostFixture.h"
#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVAngebot.h"
#include "order/ZRGenerateAufLv.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRYesNoAllDlg.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRObjIdUtil.h"
#include "positions/ZRLVPosVWLvBezMapObj.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace korvel::test::order_copy_test {
namespace {

// Frees an unattached copy.
struct CopyOf {
  // CopyItemTree fills this pointer through its reference argument. It starts null, so a test that
  // stops before copying deletes nothing. A test that puts the copy into a tree must set it back
  // to null first, or the copy would be deleted while the tree still holds it.
  ZRLVItem* item = nullptr;
  ~CopyOf() {
    if (item) item->Delete();
  }
};

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// One flattened line as the tests read it.
struct FlatLine {
  // Compared by address within one connection. After reading back over a second connection the
  // test compares the cost type's key instead.
  ZRKostenart* kostenart;
  double quantity;
  double rate;  // NaN: not compared
};

// Adds an empty order LV to the project of the offer fixture. The tests copy items straight from
// m_lv, with its group m_group and the positions m_pos (01.10) and m_pos2 (01.20), into this order
// LV.
class OrderCopy : public CostFixture {
 protected:
  OrderCopy() : CostFixture(LvKind::Angebot) {
    m_order = m_project.Adopt(new ZRLVAuftrag);
    m_order->SetName("AU");
    // The order LV shares the cost structure m_costs with the sources, so a copied line can name
    // the same cost type object as its source line, which ExpectLines checks by address.
    m_order->GetLVGrunddaten()->SetKostenstruktur(m_costs);
  }
  // The number is set before the position enters the tree. Callers keep using the returned pointer
  // but do not delete it.
  ZRLVPosition* NewPosition(ZRLV* lv, ZRLVItem* parent, const char* oz) {
    auto* pos = new ZRLVPosition;
    pos->SetOrdnungsZahl(oz);
    lv->GetLVItemTree()->AddChild(parent, pos);
    return pos;
  }
  ZRLVItem* OrderRoot() { return ZRLVItem::FromNode(m_order->GetLVItemTree()->GetRoot()); }
  // The lines directly below the item's root (the flattened list).
  static std::vector<ZRLVKostenAnsatzItem*> Flat(ZRLVLeistungsItem* item) {
    std::vector<ZRLVKostenAnsatzItem*> out;
    // A null item or an item without an estimate yields an empty list, since the loop condition
    // tests root before using it.
    ZRLVKostenAnsatzItem* root = item ? item->GetRealKostenAnsatzTree() : nullptr;
    for (int i = 0; root && i < root->GetNumChilds(); ++i) {
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(i));
      EXPECT_NE(line, nullptr);
      EXPECT_EQ(line->GetNumChilds(), 0) << "line " << i << " is not flat";
      out.push_back(line);
    }
    return out;
  }
  static void ExpectLines(ZRLVLeistungsItem* item, const std::vector<FlatLine>& expected) {
    const std::vector<ZRLVKostenAnsatzItem*> lines = Flat(item);
    // A fatal assertion leaves this helper but not the calling test. Without the equal sizes the
    // loop below would index past the end of expected.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]->GetKostenArt(), expected[i].kostenart) << "line " << i;
      EXPECT_NEAR(Raw(ZRNumber(lines[i]->GetMenge())), expected[i].quantity, 1e-9) << "line " << i;
      // NaN is unequal to itself, so this condition is false exactly for the lines whose rate is
      // not to be compared.
      if (expected[i].rate == expected[i].rate) {
        EXPECT_NEAR(Raw(ZRCurrencyNumber(lines[i]->GetAnsatz()).GetValue()), expected[i].rate, 1e-9) << "line " << i;
      }
    }
  }
  // Must run after a test has set its quantities, prices and factors and before it reads a
  // computed unit price from m_lv. It covers m_lv alone; the generation tests recalculate their
  // second offer themselves.
  void Recalc() {
    m_spy->realCalc = true;
    m_lv->MustRecalc(m_lv, 5129, nullptr);
  }

  OptionScope m_options;
  ZRLVAuftrag* m_order = nullptr;
};

// Builds a nested estimate, copies the position and checks the flat lines twice: on the copy in
// memory, then on the position that a second connection loads from the file after the order LV was
// saved.
TEST_F(OrderCopy, CostEstimatesBecomeOneLevelOfLinesThatKeepTheirValuesAndReachTheFile) {
  // 2 x 5 = 10 with a sub-line of 0.5 worth 2.5; a lump sum of 100 at
  // quantity 0; a line with neither value nor quantity.
  auto* root = new ZRLVKostenAnsatzRoot;
  // The link is set in both directions, position to estimate and estimate to position. The copy is
  // later checked for the same back link, pointing to itself and not to the source.
  m_pos2->SetKostenAnsatzTree(root);
  root->SetPosition(m_pos2);
  ZRLVKostenAnsatzItem* main = Line(root, m_lohn);
  main->SetMenge(ZRNumber(2), 0);
  main->SetWert(ZRNumber(10));
  ZRLVKostenAnsatzItem* sub = Line(main, m_polier);
  sub->SetMenge(ZRNumber(0.5), 0);
  sub->SetWert(ZRNumber(2.5));
  ZRLVKostenAnsatzItem* lump = Line(root, m_nu);
  lump->SetMenge(ZRNumber(0), 0);
  lump->SetWert(ZRNumber(100));
  Line(root, m_mat);

  ZRLVAuftrag::ItemMap map(8);
  CopyOf c;
  // The copy is returned through c.item and the map receives the pair of source and copy. Of the
  // trailing arguments, the sixth selects the variant's price and the seventh moves subcontractor
  // links, as tests further down show; here both are off.
  m_order->CopyItemTree(m_pos2, c.item, &map, 1, nullptr, 0, 0, 0);
  auto* copy = dynamic_cast<ZRLVPosition*>(c.item);
  ASSERT_NE(copy, nullptr);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The main line keeps what its sub-line leaves over: 2 - 0.5 = 1.5 at rate 5 is 7.5, and with
  // the sub-line's 2.5 the total stays 10. The lump sum becomes 1 x 100 and -1 x 0, so the
  // quantities still add up to 0 and the value to 100. The empty m_mat line has no entry because
  // it is dropped.
  const std::vector<FlatLine> expected = {
      {m_lohn, 1.5, 5}, {m_polier, 0.5, nan}, {m_nu, 1, 100}, {m_nu, -1, 0}};
  ExpectLines(copy, expected);
  EXPECT_EQ(copy->GetRealKostenAnsatzTree()->GetPosition(), copy);
  // The source keeps its estimate.
  EXPECT_EQ(main->GetNumChilds(), 1);
  // The three lines directly below the source root are the main line, the lump sum and the empty
  // line, so flattening worked on the copy alone.
  EXPECT_EQ(root->GetNumChilds(), 3);
  ASSERT_TRUE(map.Find(m_pos2));
  EXPECT_EQ(map.GetAt(m_pos2), copy);
  // The map holds the position but no entries for its cost lines.
  EXPECT_EQ(map.GetCount(), 1);
  // The copy does not take over an object id from its source; it has none until it is saved.
  EXPECT_TRUE(korvel::pid::IsNull(copy->GetObjId()));

  // Attached to the order LV and saved through it: a new connection reads it back.
  m_order->GetLVItemTree()->AddChild(OrderRoot(), copy);
  // The order LV's tree holds the copy from here on, so CopyOf must let go of it.
  c.item = nullptr;
  copy->SetOrdnungsZahl("01.20");
  ASSERT_NO_THROW(m_project.GetDatabase()->Save(m_order));
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_order->GetObjId()));
  ASSERT_NE(back, nullptr);
  ZRNode* backRoot = back->GetLVItemTree()->GetRoot();
  ASSERT_EQ(backRoot->GetNumChilds(), 1);
  auto* backPos = dynamic_cast<ZRLVPosition*>(backRoot->GetChildAt(0));
  ASSERT_NE(backPos, nullptr);
  EXPECT_EQ(backPos->GetOrdnungsZahl(), "01.20");
  const std::vector<ZRLVKostenAnsatzItem*> lines = Flat(backPos);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The second connection loads its own cost type objects, so the keys are compared and not the
    // addresses.
    EXPECT_EQ(lines[i]->GetKostenArt()->GetKey(), expected[i].kostenart->GetKey()) << "line " << i;
    EXPECT_NEAR(Raw(ZRNumber(lines[i]->GetMenge())), expected[i].quantity, 1e-9) << "line " << i;
  }
}

// Three kinds of source go through the same copy call: a normal offer position, a percentage
// surcharge and a position of an overhead-cost LV. Each takes its price and quantity from a
// different place.
TEST_F(OrderCopy, PricesComeFromTheSourceByItsKind) {
  // Offer position: quantity 3, VA quantity 4, factor 1.5, 2 h of LOHN at 40.
  m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 1);
  // Differs from the LV quantity 3 on purpose of the checks below: the copy must carry 3 as its VA
  // quantity, while the 4 survives as the offer's VV quantity.
  m_pos2->SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  m_pos2->SetFaktor(ZRNumber(1.5));
  LineOn(m_pos2, m_lohn, 2);
  // A 12 % surcharge position beside it.
  ZRLVPosition* surcharge = NewPosition(m_lv, m_group, "01.30");
  // Flag 6 with the value Z marks the position as a surcharge, and the copy must still report
  // itself as one through IsZuschlag.
  surcharge->SetFlag(6, 'Z');
  surcharge->SetZuschlagsProzentsatz(ZRNumber(12));
  Recalc();
  // The computed price is read before copying, as the copy must carry it as its fixed price. If it
  // were empty, the comparison below would prove nothing.
  const ZRCurrencyNumber price = m_pos2->GetEinheitsPreisVTW(1, 0);
  ASSERT_FALSE(price.IsEmpty());

  CopyOf offerCopy, surchargeCopy;
  m_order->CopyItemTree(m_pos2, offerCopy.item, nullptr, 1, nullptr, 0, 0, 0);
  m_order->CopyItemTree(surcharge, surchargeCopy.item, nullptr, 1, nullptr, 0, 0, 0);
  auto* pos = dynamic_cast<ZRLVPosition*>(offerCopy.item);
  ASSERT_NE(pos, nullptr);
  EXPECT_TRUE(pos->GetEinheitsPreisFixed().GetValue() == price.GetValue());
  // The factor stays a separate value beside the fixed price here. Generation without kept factors
  // behaves differently and multiplies it into the price.
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(pos->GetFaktor())), 1.5);
  EXPECT_DOUBLE_EQ(Raw(pos->GetGKTMenge()), 3);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(pos->GetVAMenge())), 3);
  EXPECT_DOUBLE_EQ(Raw(pos->GetVVMengeAngebot()), 4);
  // Guards the next comparison, which two empty numbers could otherwise satisfy.
  ASSERT_FALSE(ZRNumber(m_pos2->GetEKTSum(1, 0)).IsEmpty());
  EXPECT_TRUE(pos->GetAngebotsEktSummeKAW() == ZRNumber(m_pos2->GetEKTSum(1, 0)));
  auto* sur = dynamic_cast<ZRLVPosition*>(surchargeCopy.item);
  ASSERT_NE(sur, nullptr);
  // The percentage turns into a quantity: 12 / 100 = 0.12. The percentage itself is kept as well.
  EXPECT_NEAR(Raw(sur->GetGKTMenge()), 0.12, 1e-12);
  EXPECT_TRUE(sur->IsZuschlag());
  EXPECT_DOUBLE_EQ(Raw(sur->GetZuschlagsProzentsatz()), 12);
  EXPECT_EQ(sur->GetRealKostenAnsatzTree(), nullptr);

  // A position of an overhead-cost LV: kind "P:G" and no fixed price.
  ZRLV* overhead = m_project.AddAnyLV(LvKind::Gemeinkosten, "GK");
  ZRLVPosition* gk = NewPosition(overhead, ZRLVItem::FromNode(overhead->GetLVItemTree()->GetRoot()), "1");
  // The source is given a fixed price of 7 so that the empty price of the copy shows it was left
  // out and not merely missing from the start.
  gk->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(7), "EUR"), ZRString());
  CopyOf gkCopy;
  m_order->CopyItemTree(gk, gkCopy.item, nullptr, 1, nullptr, 0, 0, 0);
  auto* gkPos = dynamic_cast<ZRLVPosition*>(gkCopy.item);
  ASSERT_NE(gkPos, nullptr);
  EXPECT_EQ(gkPos->GetFlag(2), 'G');
  EXPECT_TRUE(gkPos->GetEinheitsPreisFixed().IsEmpty());
}

// Copies the same group twice, once with the variant argument off and once with it on. Both runs
// leave the variant out; they differ in whose price and factor the copied base position gets.
TEST_F(OrderCopy, VariantsStayBehindAndLendTheirPriceToTheirBase) {
  ZRLVPosition* variant = NewPosition(m_lv, m_group, "01.20.V");
  // Base and variant refer to each other, so both sides are set. IsVariantpos is then asserted,
  // since the rest of the test depends on it.
  m_pos2->SetVariantpos(variant, 1);
  variant->SetBasispos(m_pos2, 1);
  ASSERT_TRUE(variant->IsVariantpos());
  m_pos2->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(10), "EUR"), ZRString());
  variant->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(12), "EUR"), ZRString());
  variant->SetFaktor(ZRNumber(2));
  Recalc();
  for (int variants : {0, 1}) {
    SCOPED_TRACE(variants);
    CopyOf c;
    // The loop value is passed as the sixth argument: 0 takes price and factor from the base
    // position, 1 takes them from its variant.
    m_order->CopyItemTree(m_group, c.item, nullptr, 1, nullptr, variants, 0, 0);
    ASSERT_NE(c.item, nullptr);
    // 01.10 and 01.20; the variant is not copied.
    ASSERT_EQ(c.item->GetNumChilds(), 2);
    // Child 1 is the base position 01.20, as the copies keep the order of their sources below the
    // group.
    auto* base = dynamic_cast<ZRLVPosition*>(c.item->GetChildItemAt(1));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetOrdnungsZahl(), "01.20");
    ZRLVPosition* from = variants ? variant : m_pos2;
    EXPECT_TRUE(base->GetEinheitsPreisFixed().GetValue() == from->GetEinheitsPreisVTW(1, 0).GetValue());
    // With 1 the factor 2 comes from the variant; with 0 it is the base position's own factor 1,
    // which the test never set.
    EXPECT_DOUBLE_EQ(Raw(ZRNumber(base->GetFaktor())), variants ? 2 : 1);
  }
}

// A source position points to a previous-value position in another LV. Its copy has no such
// pointer and carries two pieces of text instead: the position number, and a designation object
// with the LV's name that the order LV keeps and shares between positions.
TEST_F(OrderCopy, PreviousValuesBecomeSharedDesignations) {
  ZRLV* vwLv = m_project.AddAnyLV(LvKind::Angebot, "VW");
  ZRLVPosition* v1 = NewPosition(vwLv, ZRLVItem::FromNode(vwLv->GetLVItemTree()->GetRoot()), "7.1");
  ZRLVPosition* a = NewPosition(m_lv, m_group, "01.30");
  ZRLVPosition* b = NewPosition(m_lv, m_group, "01.40");
  ZRLVPosition* unreferenced = NewPosition(m_lv, m_group, "01.50");
  for (ZRLVPosition* p : {a, b, unreferenced}) p->SetVorwertPtr(v1, 1);
  // Checking is switched on after the pointers are set. With it, flag 19 set to X makes the third
  // position count as not referenced, which the assertion confirms before copying.
  m_project.GetDatabase()->SetCheckingPersistentReferences(true);
  unreferenced->SetFlag(19, 'X');
  ASSERT_FALSE(unreferenced->IsVorwertReferenced());

  CopyOf c;
  m_order->CopyItemTree(m_group, c.item, nullptr, 1, nullptr, 0, 0, 0);
  ASSERT_NE(c.item, nullptr);
  // The fixture's 01.10 and 01.20 come first, so the three positions added here are children 2 to
  // 4.
  ASSERT_EQ(c.item->GetNumChilds(), 5);
  auto copied = [&](int i) { return dynamic_cast<ZRLVPosition*>(c.item->GetChildItemAt(i)); };
  ASSERT_NE(copied(2)->GetVWLvBezObj(), nullptr);
  EXPECT_EQ(copied(2)->GetVWLvBezObj()->GetLVBez(), "VW");
  // Address equality: both positions of the same LV use one designation object, not two with equal
  // text.
  EXPECT_EQ(copied(3)->GetVWLvBezObj(), copied(2)->GetVWLvBezObj());
  ASSERT_NE(copied(4)->GetVWLvBezObj(), nullptr);
  // The parentheses mark a previous value that is not referenced. Its text differs from plain VW,
  // so it needs a designation of its own.
  EXPECT_EQ(copied(4)->GetVWLvBezObj()->GetLVBez(), "(VW)");
  // Three positions but two designations: VW for the first two and the one in parentheses for the
  // third.
  EXPECT_EQ(m_order->GetVWLvBezAggr().GetCount(), 2);
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(copied(i)->GetVorwert(), nullptr) << i;
    EXPECT_EQ(copied(i)->GetVorwertOz(), "7.1") << i;
  }
  // The sources keep theirs.
  EXPECT_EQ(a->GetVorwert(), v1);
}

// Runs the copy with a parameter record three times: against an active filter, with the record's
// defaults, and with flags reset and billing quantities dropped.
TEST_F(OrderCopy, CopyParametersFilterResetAndEmpty) {
  m_pos2->SetReMengeNeu(ZRFormulaNumber(ZRNumber(5)), 1, 0);
  m_pos2->SetLeMengeAlt(ZRNumber(6));
  m_pos2->SetConfirmMengeNeu(ZRNumber(7));
  m_pos2->SetProdLeMengeAlt(ZRNumber(8));
  m_pos2->SetFlag(0, 'A');
  m_pos2->SetFlag(3, 'R');
  m_options.Set(21320, "21");

  // A filtered LV: an item outside the filter copies nothing; the out pointer stays.
  m_lv->SetFilterState(1);
  // Both filter states have to be 0 here for the item to count as outside the filter.
  m_pos2->SetTreeFilterState(0);
  m_pos2->SetConditionFilterState(0);
  // The out pointer starts with a valid item and not with null, so an unwanted write of null would
  // be noticed too. It is not owned, hence no CopyOf.
  ZRLVItem* sentinel = m_pos;
  ZRLVCopyParam param;
  m_order->CopyItemTree(m_pos2, sentinel, nullptr, 0, &param, 0, 0, 0);
  EXPECT_EQ(sentinel, m_pos);
  m_lv->SetFilterState(0);

  // Kept quantities, then reset flags and emptied quantities.
  CopyOf kept, reset;
  // The record is untouched up to here, so this call shows its defaults: flags and billing
  // quantities are kept.
  m_order->CopyItemTree(m_pos2, kept.item, nullptr, 0, &param, 0, 0, 0);
  auto* k = dynamic_cast<ZRLVPosition*>(kept.item);
  ASSERT_NE(k, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(k->GetReMengeNeu())), 5);
  EXPECT_EQ(k->GetFlag(0), 'A');
  // Both switches are changed for one call. The reset concerns the flags, the other switch the
  // four quantities set at the start of the test.
  param.m_kennzeichenZuruecksetzen = 1;
  param.m_abrechnungsMengenKopieren = 0;
  m_order->CopyItemTree(m_pos2, reset.item, nullptr, 0, &param, 0, 0, 0);
  auto* r = dynamic_cast<ZRLVPosition*>(reset.item);
  ASSERT_NE(r, nullptr);
  // The reset has three different empty values, depending on the flag: N, a blank or 0. Flags 0
  // and 3 were set to A and R above, so for these two a real change is visible. Flag 17 is missing
  // from the table because an option fills it afterwards.
  const struct {
    int id;
    int c;
  } flags[] = {{0, 'N'}, {1, 'N'}, {2, 'N'},  {5, ' '},  {6, ' '},  {4, 'N'},  {7, ' '},  {3, ' '},
               {9, ' '}, {10, 0},  {12, 0},   {20, ' '}, {8, ' '},  {11, ' '}, {26, 0}};
  for (const auto& f : flags) EXPECT_EQ(r->GetFlag(f.id), f.c) << "flag " << f.id;
  // Flag 17 from option 21320 after the reset: "21" reports with LMI level 1.
  EXPECT_EQ(r->GetFlag(17), 'X');
  EXPECT_EQ(r->GetLMILevel(), 1);
  EXPECT_TRUE(ZRNumber(r->GetReMengeNeu()).IsEmpty());
  EXPECT_TRUE(r->GetLeMengeAlt().IsEmpty());
  EXPECT_TRUE(r->GetConfirmMengeNeu().IsEmpty());
  EXPECT_TRUE(r->GetProdLeMengeAlt().IsEmpty());
  // The source keeps everything.
  EXPECT_EQ(m_pos2->GetFlag(0), 'A');
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(m_pos2->GetReMengeNeu())), 5);
}

// Copies the same position twice, with the seventh argument off and then on, and follows two
// links: one that knows its subcontractor LV and one that does not.
TEST_F(OrderCopy, SubcontractorLinksMoveToTheCopyOnlyWhenAsked) {
  ZRLV* nuLv = m_project.AddAnyLV(LvKind::NachUnternehmer, "NU");
  ZRLVNUPosition nuPos;
  ZRLVNuPosItemExt* ext = nuPos.CreateNuPosExt();
  ASSERT_NE(ext, nullptr);
  // The position's extension owns its links.
  auto* link = new ZRLVNuPosItemZuordnung(nullptr, nuLv);
  auto* orphan = new ZRLVNuPosItemZuordnung;
  // A link is tied to its source from both sides: it stores the item and its LV, and the item
  // lists the link. Moving it must change all of these together, as the checks on item, LV and
  // count below show.
  for (ZRLVNuPosItemZuordnung* l : {link, orphan}) {
    ext->AddZuordnung(l);
    l->SetSourceItem(m_pos2);
    l->SetSourceLv(m_pos2->GetLv(0));
    m_pos2->AddZuordnung(l);
  }
  // Counts the links an item lists itself, which is independent of what the links say about their
  // item.
  auto links = [](ZRLVLeistungsItem* item) {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> refs;
    item->GetZuordnungsArray(refs, item, nullptr);
    return refs.GetSize();
  };
  CopyOf stay, moved;
  m_order->CopyItemTree(m_pos2, stay.item, nullptr, 1, nullptr, 0, 0, 0);
  EXPECT_EQ(link->GetQuellLVItem(), m_pos2);
  EXPECT_EQ(links(m_pos2), 2);
  m_order->CopyItemTree(m_pos2, moved.item, nullptr, 1, nullptr, 0, 1, 0);
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(moved.item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(link->GetQuellLVItem(), copy);
  // The link names the order LV as its source LV although the copy was never attached to that LV's
  // tree.
  EXPECT_EQ(link->GetSourceLv(), m_order);
  EXPECT_EQ(links(copy), 1);
  // A link without subcontractor LV is not moved.
  EXPECT_EQ(orphan->GetQuellLVItem(), m_pos2);
  EXPECT_EQ(links(m_pos2), 1);
  // Takes each link off the item that lists it now, the copy for one and m_pos2 for the other. The
  // links are freed with nuPos at the end of the test, and the fixture's m_pos2 outlives them and
  // would keep a dangling pointer.
  for (ZRLVNuPosItemZuordnung* l : {link, orphan})
    if (l->GetQuellLVItem()) l->GetQuellLVItem()->RemoveZuordnung(l);
}

// ---- generation from offer LVs --------------------------------------------------------------------

// Records action 2001 with its parameter and a copy of its data.
class GeneratedLog {
 public:
  // The global action pool keeps a pointer to this object, so the destructor has to remove the
  // registration and copying is disabled.
  GeneratedLog() { theActionPool.AddAction(new ZRAction<GeneratedLog>(this, &GeneratedLog::On), nullptr, 2001); }
  ~GeneratedLog() { theActionPool.RemoveAllActionsOf(this); }
  GeneratedLog(const GeneratedLog&) = delete;
  GeneratedLog& operator=(const GeneratedLog&) = delete;
  void On(void* source, unsigned, long parameter, void* data) {
    // The cast is valid because the object is registered for action 2001 alone, whose data has
    // this type.
    auto* d = static_cast<ZRGenerateAufLvActionData*>(data);
    fired.push_back({source, parameter, d->m_itemMap, d->m_quellLVs, d->m_aktionsText});
  }
  // The text is a copy, but map and sources stay pointers into the generation's record. Tests
  // compare their addresses, so what they point to is not preserved as of the time of the call.
  struct Fired {
    void* source;
    long parameter;
    ZRGenerateAufLv::ItemMap* map;
    ZRPtrArray<ZRLV*>* sources;
    ZRString text;
  };
  std::vector<Fired> fired;
};

// Answers the text-format question and keeps what it was asked.
class QuestionHook {
 public:
  // SetHook returns the hook that was active before, and the destructor puts it back. The lambda
  // captures this object, so the object must stay in place while the hook is set, and nested hooks
  // must end in reverse order.
  explicit QuestionHook(int answer) {
    m_previous = ZRYesNoAllDlg::SetHook([this, answer](const ZRYesNoAllDlg& d) {
      // The order of the values is text id, caption id, style, the flag for an answer to all, and
      // help id. Tests compare the whole row at once.
      asked.push_back({d.GetTextId(), d.GetCaptionId(), d.GetStyle(), static_cast<unsigned>(d.GetWithAll()),
                       d.GetHelpId()});
      parents.push_back(d.GetParent());
      return answer;
    });
  }
  ~QuestionHook() { ZRYesNoAllDlg::SetHook(m_previous); }
  QuestionHook(const QuestionHook&) = delete;
  QuestionHook& operator=(const QuestionHook&) = delete;
  std::vector<std::vector<unsigned>> asked;
  std::vector<CWnd*> parents;

 private:
  ZRYesNoAllDlg::Hook m_previous;
};

// Prepares two offers and the record that generation works from. The first offer has a group at
// top level, the second has a position directly below its root, so both ways of placing items in
// the order LV occur.
class OrderGeneration : public OrderCopy {
 protected:
  OrderGeneration() {
    // A second offer whose top level holds only a position: 10.00 fixed, factor 1.5.
    m_offer2 = m_project.AddAnyLV(LvKind::Angebot, "AN2");
    m_offer2->GetLVGrunddaten()->SetKostenstruktur(m_costs);
    m_offer2->GetLVGrunddaten()->SetAuftraggeber("Zweiter");
    m_top = NewPosition(m_offer2, ZRLVItem::FromNode(m_offer2->GetLVItemTree()->GetRoot()), "1");
    m_top->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(10), "EUR"), ZRString());
    m_top->SetFaktor(ZRNumber(1.5));
    m_top->SetLVMenge(ZRFormulaNumber(ZRNumber(2)), 1);
    m_lohn2 = LineOn(m_top, m_lohn, 3);
    m_lv->GetLVGrunddaten()->SetAuftraggeber("Erster");
    // The order matters: the order LV's top-level items follow it, and the basic data comes from
    // the second offer.
    m_sources.Add(m_lv);
    m_sources.Add(m_offer2);
    // The record refers to the member array, so a source that a test adds later is seen by
    // Generate as well.
    m_param.m_quellLVs = &m_sources;
  }
  // A negative format stands for the order LV's own one, in which case no question comes up.
  // m_order is read at the time of the call, so a test may replace it beforehand.
  int Generate(int textFormat = -1) {
    return m_order->GenerateAuftragsLvFromAngebot(&m_param, textFormat < 0 ? m_order->GetTextFormat() : textFormat,
                                                  nullptr);
  }
  ZRLV* m_offer2 = nullptr;
  ZRLVPosition* m_top = nullptr;
  ZRLVKostenAnsatzItem* m_lohn2 = nullptr;
  ZRPtrArray<ZRLV*> m_sources;
  ZRGenerateAufLv m_param;
};

// Follows one complete generation: placement of the items, price and factor, cost lines, basic
// data, item map, notifications, and finally the saved state over a new connection.
TEST_F(OrderGeneration, TwoOffersMakeOneOrderLvThatIsSavedAndReadBack) {
  dynamic_cast<ZRLVAngebot*>(m_offer2)->SetVergabeFaktor(m_lohn, ZRNumber(0.9));
  m_param.m_meldeCode = "21";
  m_param.m_aktionsText = "erzeugt";
  GeneratedLog log;
  // Installed although no question is expected, so that one asked by mistake is recorded and
  // answered instead of opening a dialog.
  QuestionHook question(korvel::host::IDNO);
  m_offer2->MustRecalc(m_offer2, 5129, nullptr);
  // Read before generation, as the expected fixed price is derived from it further down.
  const ZRCurrencyNumber topPrice = m_top->GetEinheitsPreisVTW(1, 0);
  ASSERT_FALSE(topPrice.IsEmpty());

  ASSERT_EQ(Generate(), 1);
  EXPECT_TRUE(question.asked.empty());  // equal text format: nothing asked
  EXPECT_EQ(m_param.m_kostenWerteModus, 1);

  // The first offer's group, then the second's top-level position in a group of its own.
  ZRLVItem* root = OrderRoot();
  ASSERT_EQ(root->GetNumChilds(), 2);
  auto* group = dynamic_cast<ZRLVGroup*>(root->GetChildItemAt(0));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetOrdnungsZahl(), "01");
  ZRLVItem* holder = root->GetChildItemAt(1);
  ASSERT_TRUE(holder->IsLVItemGroup());
  ASSERT_EQ(holder->GetNumChilds(), 1);
  auto* top = dynamic_cast<ZRLVPosition*>(holder->GetChildItemAt(0));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetOrdnungsZahl(), "1");
  // The factor went into the fixed price; reporting code "21".
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(top->GetFaktor())), 1);
  // Price times 1.5, rounded as a unit price. Since the factor is now part of the price, the
  // copy's own factor must be 1, or it would count twice.
  const ZRCurrencyNumber expected = theCurrencyConversionManager.RoundEPPreis(topPrice * ZRNumber(1.5));
  EXPECT_TRUE(top->GetEinheitsPreisFixed().GetValue() == expected.GetValue());
  EXPECT_EQ(top->GetFlag(17), 'X');
  EXPECT_EQ(top->GetLMILevel(), 1);
  // Cost lines take the offer's award factor of their cost type.
  const std::vector<ZRLVKostenAnsatzItem*> lines = Flat(top);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(lines[0]->GetNachlassFaktor())), 0.9);
  // Basic data from the second offer, the remark names both.
  ZRLVGrunddaten* gd = m_order->GetLVGrunddaten();
  EXPECT_EQ(gd->GetAuftraggeber(), "Zweiter");
  // One source name per line, in source order, each followed by a line break; LV is the name of
  // the first offer.
  EXPECT_EQ(gd->GetBemerkung(), "LV\r\nAN2\r\n");
  // The item map: source item -> new item, never the sources' roots.
  ASSERT_TRUE(m_param.m_itemMap.Find(m_top));
  EXPECT_EQ(m_param.m_itemMap.GetAt(m_top), top);
  EXPECT_EQ(m_param.m_itemMap.GetAt(m_group), group);
  EXPECT_FALSE(m_param.m_itemMap.Find(m_root));
  // Action 2001 with parameter 2001, then 0.
  ASSERT_EQ(log.fired.size(), 2u);
  EXPECT_EQ(log.fired[0].parameter, 2001);
  EXPECT_EQ(log.fired[1].parameter, 0);
  EXPECT_EQ(log.fired[0].source, static_cast<void*>(m_order));
  // Listeners get the record's own map and source array, not copies.
  EXPECT_EQ(log.fired[0].map, &m_param.m_itemMap);
  EXPECT_EQ(log.fired[0].sources, &m_sources);
  EXPECT_EQ(log.fired[0].text, "erzeugt");

  // Saved: a new connection reads the generated tree and basic data.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLVAuftrag*>(second->LoadObject(m_order->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLVGrunddaten()->GetBemerkung(), "LV\r\nAN2\r\n");
  ZRNode* backRoot = back->GetLVItemTree()->GetRoot();
  ASSERT_EQ(backRoot->GetNumChilds(), 2);
  auto* backTop = dynamic_cast<ZRLVPosition*>(backRoot->GetChildAt(1)->GetChildAt(0));
  ASSERT_NE(backTop, nullptr);
  EXPECT_TRUE(backTop->GetEinheitsPreisFixed().GetValue() == expected.GetValue());
  EXPECT_EQ(backTop->GetFlag(17), 'X');
  ASSERT_NE(backTop->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(backTop->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
}

// The order LV has format 0 and the call asks for 3, so the question appears. The answers are the
// Windows codes 2 for cancel, 6 for yes and 7 for no: cancel generates nothing, yes switches to 3,
// and no generates but stays at 0.
TEST_F(OrderGeneration, TheTextFormatQuestionDecides) {
  const struct {
    int answer;
    int result;
    long format;  // the order LV's text format afterwards
  } cases[] = {{2, 0, 0}, {6, 1, 3}, {7, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // A new order LV for each answer, so that the child count and the text format do not carry
    // over from the previous round.
    auto* order = m_project.Adopt(new ZRLVAuftrag);
    m_order = order;
    // GetTextFormat reads this option, so the call fixes the starting format at 0.
    m_order->SetOption(21954, 0);
    QuestionHook question(c.answer);
    // The record is reused while the order LV is new; entries left from the previous round would
    // point to items of the previous order LV.
    m_param.m_itemMap.RemoveAll();
    EXPECT_EQ(Generate(3), c.result);
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0], (std::vector<unsigned>{22132, 18705, 0x33, 1, 22132}));
    EXPECT_EQ(m_order->GetTextFormat(), c.format);
    EXPECT_EQ(OrderRoot()->GetNumChilds(), c.result ? 2 : 0);
  }
}

TEST_F(OrderGeneration, FactorsKeptAndOverheadSourcesAndRefusals) {
  // Kept factors: the fixed price is the copy's and the factor stays.
  m_param.m_faktorenBeibehalten = 1;
  ZRLV* overhead = m_project.AddAnyLV(LvKind::Gemeinkosten, "GK");
  ZRLVPosition* gk = NewPosition(overhead, ZRLVItem::FromNode(overhead->GetLVItemTree()->GetRoot()), "9");
  gk->SetLVMenge(ZRFormulaNumber(ZRNumber(4)), 1);
  m_sources.Add(overhead);
  // A GLD to merge: the second offer's copy holds its position under "A".
  auto* gld = new ZRGLD;
  gld->SetName("Abschnitte");
  m_project.AdoptBO(gld);
  gld->AddGroup(nullptr, "A");
  m_param.m_gld = gld;
  // Referencing the GLD gives the offer a copy of its own, which GetGldCopy returns. The position
  // is connected in that copy and not in the GLD itself.
  ASSERT_EQ(m_offer2->AddReference(gld), 1);
  ZRGLD* offerCopy = ZRLVGLDMerge::GetGldCopy(m_offer2, gld);
  ASSERT_NE(offerCopy, nullptr);
  offerCopy->GetTree()->ConnectGLDLVPos(m_top, "A");
  // Walks from the root to its first group and on to that group's single leaf, and returns the
  // item the leaf stands for. A missing step or a second leaf gives null, so a comparison fails
  // instead of crashing.
  auto leafOf = [](ZRGLD* system) -> ZRLVItem* {
    ZRGLDItem* root = system->GetRoot();
    ZRGLDItem* a = root && root->GetNumChilds() > 0 ? ZRGLDItem::FromNode(root->ZRNode::GetChildAt(0)) : nullptr;
    ZRGLDItem* leaf = a && a->GetNumChilds() == 1 ? ZRGLDItem::FromNode(a->ZRNode::GetChildAt(0)) : nullptr;
    return leaf ? leaf->GetBOItem() : nullptr;
  };
  ASSERT_EQ(leafOf(offerCopy), m_top);
  m_offer2->MustRecalc(m_offer2, 5129, nullptr);
  const ZRCurrencyNumber topPrice = m_top->GetEinheitsPreisVTW(1, 0);
  ASSERT_FALSE(topPrice.IsEmpty());
  ASSERT_EQ(Generate(), 1);
  // Each source without top-level groups gets a group of its own.
  ASSERT_EQ(OrderRoot()->GetNumChilds(), 3);
  ZRLVItem* holder = OrderRoot()->GetChildItemAt(1);
  ASSERT_EQ(holder->GetNumChilds(), 1);
  auto* top = dynamic_cast<ZRLVPosition*>(holder->GetChildItemAt(0));
  ASSERT_NE(top, nullptr);
  EXPECT_DOUBLE_EQ(Raw(ZRNumber(top->GetFaktor())), 1.5);
  // The price is the computed one without the factor, because the factor stays at 1.5 beside it.
  // In the run without kept factors the same offer yields the price times 1.5 and a factor of 1.
  EXPECT_TRUE(top->GetEinheitsPreisFixed().GetValue() == topPrice.GetValue());
  ASSERT_EQ(OrderRoot()->GetChildItemAt(2)->GetNumChilds(), 1);
  auto* overheadPos = dynamic_cast<ZRLVPosition*>(OrderRoot()->GetChildItemAt(2)->GetChildItemAt(0));
  ASSERT_NE(overheadPos, nullptr);
  EXPECT_EQ(overheadPos->GetFlag(2), 'G');
  EXPECT_EQ(overheadPos->GetFlag(17), 1);  // code "0"
  EXPECT_DOUBLE_EQ(Raw(overheadPos->GetGKTMenge()), 4);
  EXPECT_TRUE(overheadPos->GetEinheitsPreisFixed().IsEmpty());
  ZRPtrArray<ZRGLD*> glds;
  m_order->GetGLDSYSArray(glds);
  ASSERT_EQ(glds.GetSize(), 1);
  // The order LV's GLD refers to the project's GLD as its source, not to the offer's copy it was
  // merged from.
  EXPECT_EQ(glds.GetAt(0)->GetSourceBO(), gld);
  // The merged leaf stands for the order LV's copy of the position; the
  // offer's copy has its leaf back.
  EXPECT_EQ(leafOf(glds.GetAt(0)), top);
  EXPECT_EQ(leafOf(offerCopy), m_top);

  // Refused before anything changes: no record, no offer among the sources.
  auto* fresh = m_project.Adopt(new ZRLVAuftrag);
  EXPECT_EQ(fresh->GenerateAuftragsLvFromAngebot(nullptr, 0, nullptr), 0);
  ZRPtrArray<ZRLV*> overheadOnly;
  overheadOnly.Add(overhead);
  ZRGenerateAufLv noOffer;
  noOffer.m_quellLVs = &overheadOnly;
  // A format other than 0 makes a reset of the options visible. Passing the same 5 to the call
  // below means the formats agree.
  fresh->SetOption(21954, 5);
  EXPECT_EQ(fresh->GenerateAuftragsLvFromAngebot(&noOffer, 5, nullptr), 0);
  // A successful generation leaves 1 here, so the -1 shows that the refusal came before the record
  // was written.
  EXPECT_EQ(noOffer.m_kostenWerteModus, -1);
  EXPECT_EQ(fresh->GetTextFormat(), 5);  // options not reset
  EXPECT_EQ(fresh->GetLVItemTree()->GetRoot()->GetNumChilds(), 0);
}

// Both offers have their own schedule, but the two schedules use one calendar. Generation must
// combine them into one new schedule with one calendar copy and leave the originals alone.
TEST_F(OrderGeneration, SchedulesAndTheirSharedCalendarAreCopiedOnce) {
  auto* calendar = new ZRCalendar;
  calendar->SetName("Kal");
  m_project.AdoptBO(calendar);
  ZRTimeSchedule* schedules[2];
  for (int i = 0; i < 2; ++i) {
    schedules[i] = new ZRTimeSchedule;
    schedules[i]->SetName(i == 0 ? "TP1" : "TP2");
    m_project.AdoptBO(schedules[i]);
    schedules[i]->SetCalPtr(calendar);
    ZRTimeScheduleItem* task = schedules[i]->CreateRootItem("R")->AddChild(i == 0 ? "A" : "B");
    task->SetDates(ZRDate(2026, 1, 5), ZRDate(2026, 1, 9));
  }
  m_lv->GetLVGrunddaten()->SetTimeSchedule(schedules[0]);
  m_offer2->GetLVGrunddaten()->SetTimeSchedule(schedules[1]);
  // Ties the position to task A of the first schedule. The copied position must later point to the
  // task with the same key in the new schedule.
  m_pos2->SetTsItemPtr(schedules[0]->GetRootItem()->GetChildAt(0));
  m_param.m_terminplanName = "TP neu";
  m_param.m_kalenderSuffix = "Kopie";

  ASSERT_EQ(Generate(), 1);
  auto* copy = dynamic_cast<ZRTimeSchedule*>(m_order->GetLVGrunddaten()->GetTimeSchedulePtr());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, schedules[0]);
  EXPECT_EQ(copy->GetName(), "TP neu");
  ASSERT_NE(copy->GetCalPtr(), nullptr);
  EXPECT_NE(copy->GetCalPtr(), calendar);
  // The new name is the calendar's name, a blank and the suffix from the record.
  EXPECT_EQ(copy->GetCalPtr()->GetName(), "Kal Kopie");
  EXPECT_EQ(calendar->GetName(), "Kal");
  // The copied position's task is the copy's task of the same key.
  auto* pos2 = dynamic_cast<ZRLVPosition*>(m_param.m_itemMap.GetAt(m_pos2));
  ASSERT_NE(pos2, nullptr);
  ASSERT_NE(pos2->GetTsItemPtr(), nullptr);
  EXPECT_EQ(pos2->GetTsItemPtr()->GetTimeSchedule(), copy);
  EXPECT_EQ(pos2->GetTsItemPtr()->GetKey(), "A");
  // One calendar copy in the project's file.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  int calendars = 0;
  // The comparison adds 1 for a match and 0 otherwise. A copy made per schedule would give 2.
  for (ZRBO* bo : second->GetProject()->GetBOArr(ZRCalendar::GetThisClass())) calendars += bo->GetName() == "Kal Kopie";
  EXPECT_EQ(calendars, 1);
}

// Covers the copy constructor and the assignment operator with the same record, which holds its
// overheads and its cost map through pointers.
TEST_F(OrderGeneration, CopiesOfTheRecordOwnTheirOverheads) {
  auto record = std::make_unique<ZRGenerateAufLv>();
  record->m_endblattGmkPositionen = new ZRPtrArray<ZREndblattGmkPos*>;
  auto* overhead = new ZREndblattGmkPos;
  overhead->m_kurzText = "BGK";
  record->m_endblattGmkPositionen->Add(overhead);
  record->m_kostenJeKostenart = new ZRGenerateAufLv::KostenMap;
  record->m_kostenJeKostenart->SetAt(m_lohn, ZRNumber(100));
  record->m_itemMap.SetAt(m_pos, m_pos2);
  ZRGenerateAufLv copy(*record);
  ZRGenerateAufLv assigned;
  assigned = *record;
  // The source record goes away before the copies are read, so a copy that merely shared its
  // pointers would not survive the checks below.
  record.reset();
  for (ZRGenerateAufLv* r : {&copy, &assigned}) {
    ASSERT_NE(r->m_endblattGmkPositionen, nullptr);
    ASSERT_EQ(r->m_endblattGmkPositionen->GetSize(), 1);
    EXPECT_EQ(r->m_endblattGmkPositionen->GetAt(0)->m_kurzText, "BGK");
    EXPECT_DOUBLE_EQ(Raw(r->m_kostenJeKostenart->GetAt(m_lohn)), 100);
    EXPECT_EQ(r->m_itemMap.GetAt(m_pos), m_pos2);
  }
  // Each copy has overhead objects of its own, so destroying one record cannot take them away from
  // the other.
  EXPECT_NE(copy.m_endblattGmkPositionen->GetAt(0), assigned.m_endblattGmkPositionen->GetAt(0));
}

}  // namespace
}  // namespace korvel::test::order_copy_test
