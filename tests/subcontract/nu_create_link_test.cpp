// A subcontractor position filled from a source object of another LV and
// linked to it: service items, cost-estimate lines with factors, previous-
// value and award-factor rows, the combined long texts, the refusals, and
// the link saved with the LV and read back over a new connection.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "evaluation/ZRLVExNF.h"
#include "items/ZRLVItemTree.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace subcontract_nu_create_link_test {

using namespace korvel::test;

// An award-factor row that answers what the test sets.
class RowStub : public ZRKasVFAuswItem {
 public:
  // The kind KOSTENART and the null second argument make this a row that names just a cost type.
  // The links made from it are therefore expected to carry a cost type and no source item.
  explicit RowStub(ZRKostenart* k) : ZRKasVFAuswItem(k, nullptr, KOSTENART) {}
  // A number left unset stays empty, as a default ZRNumber holds no value.
  ZRNumber lv, va, special, cost;
  ZRNumber GetLvMengeOEK() const override { return lv; }
  ZRNumber GetVaMengeOEK() const override { return va; }
  ZRNumber GetMengeSonderfall() const override { return special; }
  ZRNumber GetKostenEinheitOEK() const override { return cost; }
};

// A subcontractor LV with one position under G2 and a source LV of the
// chosen kind with a position (OZ 01.0010, quantities 10 / 12), an internal
// position below it (OZ 01.0010.1, 3 / 4) and a cost-estimate line of the
// position naming the stored cost type LOHN.
class NuCreateLink : public ::testing::Test {
 protected:
  // Tests that need a source of another kind add their own LV beside this one.
  void SetUp() override { MakeSource(LvKind::Angebot); }
  // Pairs with the IncrRefCounter in MakeSource. TearDown runs before the fixture's members are
  // destroyed, so the project and its database still exist at this point.
  void TearDown() override { m_costType->Delete(); }

  // Returns void because the ASSERT macros leave the function with a plain return. The order
  // follows the dependencies: root, position, internal position, stored cost type, then the
  // cost-estimate line that names it.
  void MakeSource(LvKind kind) {
    m_source = m_project.AddAnyLV(kind, "Quelle");
    ZRLVItemTree* tree = m_source->GetLVItemTree();
    ASSERT_NE(tree, nullptr);
    auto* root = dynamic_cast<ZRLVItem*>(tree->GetRoot());
    ASSERT_NE(root, nullptr);
    m_srcPos = Add<ZRLVPosition>(m_source, root);
    m_srcPos->SetOrdnungsZahl("01.0010");
    m_srcPos->SetKurzText("Mauerwerk");
    m_srcPos->SetLangTextAsUncompressed("Langtext der Position");
    // The quantities 10 / 12 differ from each other and from the 3 / 4 of the internal position,
    // so a mixed-up source or quantity kind shows in the result.
    m_srcPos->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
    m_srcPos->SetVAMenge(ZRFormulaNumber(ZRNumber(12)), 0);
    // The parent is the source position and not the root. This is the one child whose text the
    // combined long text picks up.
    m_intern = Add<ZRLVInternPosition>(m_source, m_srcPos);
    m_intern->SetOrdnungsZahl("01.0010.1");
    m_intern->SetKurzText("Teil");
    m_intern->SetLangTextAsUncompressed("Innen");
    m_intern->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 0);
    m_intern->SetVAMenge(ZRFormulaNumber(ZRNumber(4)), 0);
    m_costType = new ZRKostenart;
    // The tests expect this key as the OZ of a position filled from the cost type or from the
    // line, and the short name "Lohn" as the short text of a position filled from an award-factor
    // row.
    m_costType->SetKey("LOHN");
    m_costType->SetKurzBez("Lohn");
    m_costType->IncrRefCounter();
    // The cost type is saved by itself, outside any LV, so that a link read over another
    // connection can find it again by its id.
    ASSERT_EQ(m_project.GetDatabase()->Save(m_costType), 1);
    // The line hangs under its own root, and the source position takes the finished tree as a
    // whole through SetKostenAnsatzTree.
    auto* kasRoot = new ZRLVKostenAnsatzRoot;
    m_line = new ZRLVKostenAnsatzItem;
    kasRoot->AddChild(m_line);
    m_line->SetKostenArt(m_costType, 0);
    m_line->SetMenge(ZRNumber(6), 0);
    m_srcPos->SetKostenAnsatzTree(kasRoot);
  }

  // Enters a new item in both places an LV keeps it: the tree, which gives it its parent, and the
  // aggregate of service items. T must be default-constructible and usable as a tree item. The raw
  // pointer returned is for access, and the tests never delete it.
  template <class T>
  static T* Add(ZRLV* lv, ZRLVItem* parent) {
    auto* item = new T;
    lv->GetLVItemTree()->AddChild(parent, item);
    lv->GetLeistItemAggr().Add(item);
    return item;
  }
  // Null stands for no link as well as for several, so a test that asserts a non-null result also
  // proves that there is exactly one.
  ZRLVNuPosItemZuordnung* OnlyLink() {
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    m_pos->GetAllNuRefs(links, nullptr, nullptr, 0);
    return links.GetSize() == 1 ? links[0] : nullptr;
  }

  // The declaration order of the next three members matters: m_nu is built from m_project, and
  // m_pos from the LV and the group G2 in m_nu. Default initializers run in this order, before
  // SetUp.
  LvProject m_project;
  NuLv m_nu = MakeNuLv(m_project, 1, 0);
  ZRLVNUPosition* m_pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
  // This and the following pointers stay null until MakeSource fills them.
  ZRLV* m_source = nullptr;
  ZRLVPosition* m_srcPos = nullptr;
  ZRLVInternPosition* m_intern = nullptr;
  ZRLVKostenAnsatzItem* m_line = nullptr;
  ZRKostenart* m_costType = nullptr;
};

TEST_F(NuCreateLink, RefusalsChangeNothingAndLeaveNoCreatingLv) {
  // A marker text: had a refused call already begun to fill the position, "Mauerwerk" would stand
  // here instead.
  m_pos->SetKurzText("vorher");
  // A subcontractor LV other than the target, used below as a source that must be refused for its
  // kind.
  ZRLV* otherNu = MakeNuLv(m_project, 0, 0, "NU2").lv;
  // The three refusals in turn: no source LV, no subcontractor LV, and a source LV that is itself
  // a subcontractor LV. Each answers 0.
  EXPECT_EQ(m_pos->CreateZuordnung(m_srcPos, nullptr, m_nu.lv, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(m_pos->CreateZuordnung(m_srcPos, m_source, nullptr, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(m_pos->CreateZuordnung(m_srcPos, otherNu, m_nu.lv, nullptr, 0, 0, 0, 0), 0);
  EXPECT_EQ(m_pos->GetKurzText(), "vorher");
  // The extension that holds the links must not be created by a refused call either.
  EXPECT_EQ(m_pos->GetNuPosExt(), nullptr);
  EXPECT_EQ(ZRLVNUPosition::GetCreatingNuLv(), nullptr);
}

// A row whose quantity cannot be read: the creating LV is set while the
// position is filled and cleared when the call raises.
TEST_F(NuCreateLink, TheCreatingLvIsSetOnlyDuringTheCallAlsoWhenItRaises) {
  // Overrides one getter of RowStub and inherits its constructor, so the failure comes from the
  // middle of filling the position and not from the checks before it.
  struct Raising : RowStub {
    using RowStub::RowStub;
    // Mutable because the overridden getter is const and still has to record what it saw.
    mutable ZRLVNachUnternehmer* seen = nullptr;
    ZRNumber GetLvMengeOEK() const override {
      // Recorded before the throw, as this is the one moment at which the test can look inside the
      // running call.
      seen = ZRLVNUPosition::GetCreatingNuLv();
      throw std::runtime_error("unreadable row");
    }
  };
  Raising row(m_costType);
  EXPECT_THROW(m_pos->CreateZuordnung(&row, m_source, m_nu.lv, nullptr, 0, 0, 0, 0), std::runtime_error);
  // Also proves that the getter was reached: seen would still be null if the call had raised
  // earlier.
  EXPECT_EQ(row.seen, m_nu.lv);
  EXPECT_EQ(ZRLVNUPosition::GetCreatingNuLv(), nullptr);
}

TEST_F(NuCreateLink, APositionSourceGivesTextsQuantitiesFlagsAndTheLink) {
  // Set before the call, so that the check below can tell a kept OZ from one copied from the
  // source, which has 01.0010.
  m_pos->SetOrdnungsZahl("NU.1");
  ASSERT_EQ(m_pos->CreateZuordnung(m_srcPos, m_source, m_nu.lv, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(ZRLVNUPosition::GetCreatingNuLv(), nullptr);
  EXPECT_EQ(m_pos->GetKurzText(), "Mauerwerk");
  EXPECT_EQ(m_pos->GetLangTextUncompressed(), m_srcPos->GetLangTextUncompressed());
  EXPECT_EQ(ZRNumber(m_pos->GetLVMenge()), ZRNumber(10));
  EXPECT_EQ(ZRNumber(m_pos->GetVAMenge()), ZRNumber(12));
  EXPECT_EQ(m_pos->GetOrdnungsZahl(), "NU.1");  // a position keeps its own OZ
  // GetFlag answers 0 for the character '0'.
  const std::vector<std::pair<int, int>> flags = {{0, 'N'}, {1, 'N'}, {2, 'N'}, {4, 'N'}, {10, 0},
                                                  {12, 0},  {26, 0},  {5, ' '}, {8, ' '}};
  // The flag id goes into the message because all ids share this one check.
  for (auto [id, c] : flags) EXPECT_EQ(m_pos->GetFlag(id), c) << "flag " << id;

  ZRLVNuPosItemZuordnung* link = OnlyLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetNuLv(), m_nu.lv);
  EXPECT_EQ(link->GetSourceLv(), m_source);
  EXPECT_EQ(link->GetSourceItem(), m_srcPos);
  EXPECT_EQ(link->GetSourceKostenart(), nullptr);
  EXPECT_EQ(link->GetNuPosItem(), m_pos);
  EXPECT_TRUE(korvel::pid::IsValid(m_srcPos->GetObjId()));  // the source got an id first
  EXPECT_TRUE(korvel::pid::IsValid(m_pos->GetNuPosExt()->GetObjId()));
  // The source lists the link, the LV references the source and maps the position.
  ZRPtrArray<ZRLVNuPosItemZuordnung*> listed;
  m_srcPos->GetZuordnungsArray(listed, nullptr, nullptr);
  ASSERT_EQ(listed.GetSize(), 1);
  EXPECT_EQ(listed[0], link);
  EXPECT_TRUE(m_nu.lv->IsReferenced(m_source));
  EXPECT_TRUE(m_nu.lv->IsModified());
  ZRPtrArray<ZRLVNuPosItemZuordnung*> mapped;
  // The lookup runs the other way here: from the source item through the subcontractor LV to the
  // links that use it.
  EXPECT_EQ(m_nu.lv->GetAllNuRefs(m_srcPos, mapped, nullptr, nullptr), 1);

  // A second source makes a second link; nothing is merged.
  ASSERT_EQ(m_pos->CreateZuordnung(m_intern, m_source, m_nu.lv, nullptr, 0, 0, 0, 0), 1);
  // The extension created by the first call is used again and now holds both links.
  EXPECT_EQ(m_pos->GetNuPosExt()->GetNumZuordnungen(), 2);
  // An internal position sets the OZ and the total quantities.
  EXPECT_EQ(m_pos->GetOrdnungsZahl(), "01.0010.1");
  // Compared with the total quantity that the internal position works out itself, not with the
  // plain 3 set in the fixture.
  EXPECT_EQ(ZRNumber(m_pos->GetLVMenge()), ZRNumber(m_intern->GetGesamtLVMenge()));
}

TEST_F(NuCreateLink, AnOrderLvSourceSetsFlag18) {
  ZRLV* order = m_project.AddAnyLV(LvKind::Auftrag, "Auftrag");
  auto* root = dynamic_cast<ZRLVItem*>(order->GetLVItemTree()->GetRoot());
  ASSERT_NE(root, nullptr);
  auto* orderPos = Add<ZRLVPosition>(order, root);
  // The source carries 'X', so the 'N' expected below cannot have been copied from it.
  orderPos->SetFlag(18, 'X');
  ASSERT_EQ(m_pos->CreateZuordnung(orderPos, order, m_nu.lv, nullptr, 0, 0, 0, 0), 1);
  EXPECT_EQ(m_pos->GetFlag(18), 'N');
}

// Type L divides by the factor and type F multiplies by it: a factor of 2 gives 0.5 or 2 times the
// quantity. An empty factor, or a division by zero, leaves the quantity as it is.
TEST_F(NuCreateLink, ACostLineScalesItsQuantitiesByItsFactor) {
  struct Case {
    const char* name;
    ZRNumber factor;
    unsigned char type;
    double scale;
  };
  const Case cases[] = {{"L halves", ZRNumber(2), 'L', 0.5}, {"F doubles", ZRNumber(2), 'F', 2.0},
                        {"empty factor", ZRNumber(), 'L', 1.0}, {"L by zero", ZRNumber(0), 'L', 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh position for each case, so that one link is expected each time and no quantity of an
    // earlier case remains.
    auto* pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    // The same line serves all cases. Type and factor are both set in every round, so nothing
    // carries over from the round before.
    m_line->SetFaktorType(c.type);
    m_line->SetFaktor(c.factor);
    // Read with the factor already set and before the call. The expected result is this share
    // times the scale, so the factor is applied on top of it when the position is filled.
    const ZRNumber lvq = m_line->GetAnteiligeMengeNU(0, 3), vaq = m_line->GetAnteiligeMengeNU(1, 3);
    // An empty number would make the comparisons of raw values below meaningless.
    ASSERT_FALSE(lvq.IsEmpty());
    ASSERT_EQ(pos->CreateZuordnung(m_line, m_source, m_nu.lv, m_line, 0, 0, 0, 0), 1);
    EXPECT_NEAR(pos->GetLVMenge().GetRawValue(), lvq.GetRawValue() * c.scale, 1e-9);
    EXPECT_NEAR(pos->GetVAMenge().GetRawValue(), vaq.GetRawValue() * c.scale, 1e-9);
    EXPECT_EQ(pos->GetOrdnungsZahl(), "LOHN");
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
    EXPECT_EQ(links[0]->GetSourceItem(), m_line);
    EXPECT_EQ(links[0]->GetSourceKostenart(), m_costType);
  }
}

// A previous-value row's costs are a total over its quantity: the own
// costing is the unit cost, left undivided by an empty or zero quantity.
TEST_F(NuCreateLink, APreviousValueRowGivesItsCostsPerUnitAsOwnCosting) {
  struct Case {
    ZRNumber quantity;
    double ownCosting;
  };
  // The costs are 40 in every case: 40 / 4 = 10 per unit, while a quantity of zero or an empty one
  // leaves the full 40.
  const Case cases[] = {{ZRNumber(4), 10}, {ZRNumber(0), 40}, {ZRNumber(), 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownCosting);
    auto* pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    ZRvorwertItem row;
    row.SetItemPtr(m_srcPos);
    row.SetTyp(ZRvorwertItem::ITEM);
    row.SetMenge(c.quantity);
    auto* costs = new ZRLVKostenTable(8);
    // A single entry under the cost type, so the row's total equals this one value.
    costs->SetAt(ZRLVKostenartKey(m_costType, nullptr, ZRString()), ZRExtendedNumber(40));
    row.SetCosts(costs);
    // Confirms the total before the call, so that a wrong own costing points to the division and
    // not to the cost table.
    ASSERT_EQ(row.GetEkt(), ZRNumber(40));
    ASSERT_EQ(pos->CreateZuordnung(&row, m_source, m_nu.lv, m_srcPos, 0, 0, 0, 0), 1);
    EXPECT_EQ(pos->GetNuEigenKalkulation().GetValue(), ZRNumber(c.ownCosting));
  }
}

TEST_F(NuCreateLink, RowsOfThePreviousValueAndAwardFactorEvaluations) {
  ZRvorwertItem row;
  row.SetItemPtr(m_srcPos);
  row.SetTyp(ZRvorwertItem::ITEM);
  row.SetMenge(ZRNumber(4));
  // The row's own quantity 4 becomes the LV quantity and this 5 the VA quantity. Both differ from
  // the 10 / 12 of the position behind the row.
  row.SetLvVaMenge(ZRNumber(5));
  ASSERT_EQ(m_pos->CreateZuordnung(&row, m_source, m_nu.lv, m_srcPos, 0, 0, 0, 0), 1);
  EXPECT_EQ(ZRNumber(m_pos->GetLVMenge()), ZRNumber(4));
  EXPECT_EQ(ZRNumber(m_pos->GetVAMenge()), ZRNumber(5));
  EXPECT_EQ(m_pos->GetOrdnungsZahl(), row.GetOrdnungsZahl());
  ZRLVNuPosItemZuordnung* link = OnlyLink();
  ASSERT_NE(link, nullptr);
  // The position passed as the reference beside the row becomes the previous-value source of the
  // link.
  EXPECT_EQ(link->GetSourceVorwert(), m_srcPos);

  // The special-case quantity sets flag 0 to "A"; else the row's quantities.
  for (int special : {1, 0}) {
    SCOPED_TRACE(special);
    auto* pos = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
    RowStub e(m_costType);
    // Three different values, so that each expected quantity tells which getter it came from. With
    // the special case on, 9 replaces both 7 and 8.
    e.lv = ZRNumber(7);
    e.va = ZRNumber(8);
    e.special = ZRNumber(9);
    e.cost = ZRNumber(2.5);
    ASSERT_EQ(pos->CreateZuordnung(&e, m_source, m_nu.lv, nullptr, 0, 0, special, 0), 1);
    EXPECT_EQ(ZRNumber(pos->GetLVMenge()), ZRNumber(special ? 9 : 7));
    EXPECT_EQ(ZRNumber(pos->GetVAMenge()), ZRNumber(special ? 9 : 8));
    if (special) {
      EXPECT_EQ(pos->GetFlag(0), 'A');
    }
    EXPECT_EQ(pos->GetOrdnungsZahl(), "LOHN");
    EXPECT_EQ(pos->GetKurzText(), "Lohn");
    // The row's cost is already a unit cost: 2.5 is taken over undivided in both rounds, whatever
    // the quantity.
    EXPECT_EQ(pos->GetNuEigenKalkulation().GetValue(), ZRNumber(2.5));
    ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
    ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
    EXPECT_EQ(links[0]->GetSourceKostenart(), m_costType);
    // The row has no item behind it, so the cost type alone identifies the source.
    EXPECT_EQ(links[0]->GetSourceItem(), nullptr);
  }
}

TEST_F(NuCreateLink, AReferenceAloneMakesTheLinkAndWithChildTextsTheCombinedLongText) {
  m_pos->SetKurzText("eigen");
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  // Without a source object there is nothing to copy: the position keeps its short text and
  // quantity and gets just the link.
  ASSERT_EQ(m_pos->CreateZuordnung(nullptr, m_source, m_nu.lv, m_srcPos, 0, 0, 0, 0), 1);
  EXPECT_EQ(m_pos->GetKurzText(), "eigen");
  EXPECT_EQ(ZRNumber(m_pos->GetLVMenge()), ZRNumber(1));
  EXPECT_TRUE(m_pos->GetLangTextUncompressed().empty());

  auto* other = Add<ZRLVNUPosition>(m_nu.lv, m_nu.g2);
  // The last argument, now 1, asks for the texts of the reference and its internal positions. It
  // was 0 in the call above, which left the long text empty.
  ASSERT_EQ(other->CreateZuordnung(nullptr, m_source, m_nu.lv, m_srcPos, 0, 0, 0, 1), 1);
  const std::string text = other->GetLangTextUncompressed();
  // The separator is a line of its own: ten groups of three asterisks and five spaces between two
  // line breaks.
  std::string sep = "\r\n";
  for (int i = 0; i < 10; ++i) sep += "***     ";
  sep += "\r\n";
  // The head of an internal position's block: OZ, tab, formatted quantity, tab, then the short
  // text on the next line. Its long text "Innen" must follow directly.
  const std::string block = "01.0010.1\t" + m_intern->GetMenge(0).GetText(2, 2, 0, -1) + "\t\r\nTeil\r\n";
  EXPECT_NE(text.find(sep + block + "Innen"), std::string::npos) << text;
  EXPECT_EQ(text.find(sep), text.rfind(sep));  // one internal position: one separator
  // Searching backwards from position 0 can match at the very start alone, so the reference's own
  // long text has to come first.
  EXPECT_EQ(text.rfind("Langtext der Position", 0), 0u) << text;
  EXPECT_EQ(other->GetKurzText(), "");
}

TEST_F(NuCreateLink, APositionOfAPreviousValueLvAsReferenceBecomesThePreviousValueItem) {
  ZRLV* vorwert = m_project.AddAnyLV(LvKind::Vorwert, "VW");
  auto* root = dynamic_cast<ZRLVItem*>(vorwert->GetLVItemTree()->GetRoot());
  auto* vwPos = Add<ZRLVPosition>(vorwert, root);
  // The call has the same form as the one with a plain reference, and the kind of the LV decides:
  // the position is entered both as source item and as previous-value item.
  ASSERT_EQ(m_pos->CreateZuordnung(nullptr, vorwert, m_nu.lv, vwPos, 0, 0, 0, 0), 1);
  ZRLVNuPosItemZuordnung* link = OnlyLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetSourceVorwert(), vwPos);
  EXPECT_EQ(link->GetSourceItem(), vwPos);
}

TEST_F(NuCreateLink, TheLinkComesBackWithTheLvOverANewConnection) {
  ASSERT_EQ(m_pos->CreateZuordnung(m_line, m_source, m_nu.lv, m_line, 0, 0, 0, 0), 1);
  ZRDatabase* db = m_project.GetDatabase();
  // Both LVs are saved because the link leads from one into the other. Below, just the
  // subcontractor LV is loaded explicitly, and the source is reached through the link.
  ASSERT_EQ(db->Save(m_source), 1);
  ASSERT_EQ(db->Save(m_nu.lv), 1);
  const ZRPObjId posId = m_pos->GetObjId();
  auto second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<ZRLV*>(second->LoadObject(m_nu.lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  auto* pos = dynamic_cast<ZRLVNUPosition*>(second->LookUp(posId));
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->GetOrdnungsZahl(), "LOHN");
  ZRPtrArray<ZRLVNuPosItemZuordnung*> links;
  ASSERT_EQ(pos->GetAllNuRefs(links, nullptr, nullptr, 0), 1);
  ASSERT_NE(links[0]->GetSourceItem(), nullptr);
  // Ids are compared, not pointers: the second connection builds its own objects, so m_line and
  // the loaded item are different instances of one record.
  EXPECT_EQ(links[0]->GetSourceItem()->GetObjId(), m_line->GetObjId());
  ASSERT_NE(links[0]->GetSourceKostenart(), nullptr);
  EXPECT_EQ(links[0]->GetSourceKostenart()->GetObjId(), m_costType->GetObjId());
  ASSERT_NE(links[0]->GetSourceLv(), nullptr);
  EXPECT_EQ(links[0]->GetSourceLv()->GetObjId(), m_source->GetObjId());
}

}  // namespace subcontract_nu_create_link_test
