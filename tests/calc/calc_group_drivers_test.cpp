// The drivers of a group's costs, KAS and BAS quantities and hours, EKT and
// difference sums: which children they hand on (with which GLD node), the
// emptying and dropping of the group's values around a run, the group's
// quantity under a GLD node, the summaries below a group, and the run of a
// real offer LV through them.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "breakdown/ZRGLDLEMeldungsItem.h"
#include "calc/ZRLVCalcGroup.h"
#include "calc/ZRLVCalcValuesOfLVItem.h"
#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "items/ZRLVItemTree.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRCurrencyConversionManager.h"

namespace calc_group_drivers_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// A calc group whose per-child operations record the child and node they
// got and add 1 under fixed keys, so that the drivers are seen alone.
class SpyCalcGroup : public ZRLVCalcGroup {
 public:
  using ZRLVCalcGroup::ZRLVCalcGroup;
  struct Call {
    std::string op;
    ZRLVItem* child;
    ZRGLDItem* node;
    bool operator==(const Call& o) const { return op == o.op && child == o.child && node == o.node; }
  };
  std::vector<Call> calls;
  // The keys each child adds to (category 1): costs, KAS quantities and hours.
  std::map<ZRLVItem*, std::vector<ZRLVKostenartKey>> keys;
  ZRStundenart* hour = nullptr;

  void AddPositionKosten(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, int, ZRGLDItem* n) override {
    Add("PK", c, n, GetCreateKosten(1, qt));
  }
  void AddGroupKosten(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, int, ZRGLDItem* n) override {
    Add("GK", c, n, GetCreateKosten(1, qt));
  }
  void AddPositionKASMengen(ZRLVPosItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    Add("PM", c, n, GetCreateKASMengen(1, qt));
  }
  void AddGroupKASMengen(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    Add("GM", c, n, GetCreateKASMengen(1, qt));
  }
  void AddPositionKASStunden(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    Add("PS", c, n, GetCreateKASStunden(1, qt));
  }
  void AddGroupKASStunden(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    Add("GS", c, n, GetCreateKASStunden(1, qt));
  }
  void AddPositionBASMengen(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    AddBas("PB", c, n, GetCreateBASMengen(1, qt));
  }
  void AddGroupBASMengen(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    AddBas("GB", c, n, GetCreateBASMengen(1, qt));
  }
  void AddPositionBASStunden(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    AddBas("PH", c, n, GetCreateBASStunden(1, qt));
  }
  void AddGroupBASStunden(ZRLVLeistungsItem* c, ZRLVCalculations*, unsigned char qt, ZRGLDItem* n) override {
    AddBas("GH", c, n, GetCreateBASStunden(1, qt));
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.op);
    return out;
  }

 private:
  void Add(const char* op, ZRLVItem* c, ZRGLDItem* n, ZRLVKostenTable* table) {
    calls.push_back({op, c, n});
    for (const ZRLVKostenartKey& k : keys[c]) table->AddValue(k, ZRExtendedNumber(1));
  }
  void AddBas(const char* op, ZRLVItem* c, ZRGLDItem* n, ZRLVStundenartTable* table) {
    calls.push_back({op, c, n});
    if (hour) table->AddValue(hour, ZRExtendedNumber(1));
  }
};

// Takes the children off a stack node on every path (they are not deleted).
struct Detach {
  ZRGLDItem* parent;
  ~Detach() {
    for (int i = parent->GetNumChilds() - 1; i >= 0; --i) parent->RemoveChildAt(i, 0);
  }
};

class GroupDrivers : public CostFixture {
 protected:
  explicit GroupDrivers(LvKind kind = LvKind::Plain) : CostFixture(kind) {
    // The group "01" holds m_pos (with its internal position), m_pos2 and a
    // sub-group "01.30" with a position.
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    m_sub = new ZRLVGroup;
    m_sub->SetOrdnungsZahl("01.30");
    tree->AddChild(m_group, m_sub);
    m_subPos = new ZRLVPosition;
    m_subPos->SetOrdnungsZahl("01.30.10");
    tree->AddChild(m_sub, m_subPos);
    m_spy = new SpyCalcGroup(m_group);
    m_group->GetCalculation(0);
    m_group->GetCalcValues()->SetAt(0, m_spy);
    m_groupNode.SetActive(true);
    m_gld.SetLV(m_lv);
    m_groupNode.SetGLD(&m_gld);
  }
  ~GroupDrivers() override {
    m_pos->SetNachtragItem(nullptr);
    m_group->SetGLDItem(nullptr);
  }
  static ZRLVKostenartKey Key(ZRKostenart* k) { return ZRLVKostenartKey(k, nullptr, ZRString()); }
  ZRLVCalculations* Calcs() { return m_lv->GetLVCalculations(); }
  // References the group from a GLD node (the group's quantity is its own then).
  void ReferenceGroup(bool on) { m_group->SetGLDItem(on ? &m_groupNode : nullptr); }

  ZRLVGroup* m_sub = nullptr;
  ZRLVPosition* m_subPos = nullptr;
  SpyCalcGroup* m_spy = nullptr;
  ZRLVNachtragItem m_supplement;
  ZRGLD m_gld;
  ZRGLDItem m_groupNode;
};

TEST_F(GroupDrivers, CostsVisitPositionsAndGroupsAndDropWhatVanished) {
  m_spy->keys[m_pos] = {Key(m_lohn), Key(m_mat)};
  m_spy->keys[m_sub] = {Key(m_lohn)};
  m_spy->CalcKosten(Calcs(), 0, 3, 1, nullptr);
  EXPECT_EQ(m_spy->Ops(), (std::vector<std::string>{"PK", "PK", "GK"}));
  ZRLVKostenTable* costs = m_spy->GetKosten(1, 0);
  ASSERT_NE(costs, nullptr);
  EXPECT_DOUBLE_EQ(Raw(*costs->FindValue(Key(m_lohn))), 2);
  EXPECT_EQ(costs->GetCount(), 2);

  // MAT vanished from every child: no entry after the next run, and the
  // sums start anew in the same table.
  m_spy->keys[m_pos] = {Key(m_lohn)};
  m_spy->CalcKosten(Calcs(), 0, 3, 1, nullptr);
  EXPECT_EQ(m_spy->GetKosten(1, 0), costs);
  EXPECT_EQ(costs->GetCount(), 1);
  EXPECT_EQ(costs->FindValue(Key(m_mat)), nullptr);
  EXPECT_DOUBLE_EQ(Raw(*costs->FindValue(Key(m_lohn))), 2);

  // Positions only: group children stay out of the costs.
  m_spy->calls.clear();
  m_lv->SetCalcPositionsOnly(1);
  m_spy->CalcKosten(Calcs(), 0, 3, 1, nullptr);
  m_lv->SetCalcPositionsOnly(0);
  EXPECT_EQ(m_spy->Ops(), (std::vector<std::string>{"PK", "PK"}));
  EXPECT_DOUBLE_EQ(Raw(*costs->FindValue(Key(m_lohn))), 1);
}

TEST_F(GroupDrivers, KasQuantitiesAndHoursKeepTheirKeysWithEmptyValues) {
  m_spy->keys[m_pos] = {Key(m_lohn), Key(m_mat)};
  m_spy->CalcKASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcKASStunden(Calcs(), 0, 1, nullptr);
  m_spy->keys[m_pos] = {Key(m_lohn)};
  m_spy->CalcKASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcKASStunden(Calcs(), 0, 1, nullptr);
  for (ZRLVKostenTable* t : {m_spy->GetKASMengen(1, 0), m_spy->GetKASStunden(1, 0)}) {
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->FindValue(Key(m_mat)), nullptr);
    EXPECT_TRUE(t->FindValue(Key(m_mat))->IsEmpty());
    EXPECT_DOUBLE_EQ(Raw(*t->FindValue(Key(m_lohn))), 1);
  }
}

TEST_F(GroupDrivers, UnsettledSupplementsStayOutOfKasHoursAndOfBasSumsWithOption2) {
  m_supplement.SetStatus(0x100);
  m_supplement.SetOptions(0);
  m_pos->SetNachtragItem(&m_supplement);
  m_spy->CalcKASStunden(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASStunden(Calcs(), 0, 1, nullptr);
  // KAS hours: m_pos2 and the sub-group; BAS: option 2 is off, so m_pos counts.
  EXPECT_EQ(m_spy->Ops(), (std::vector<std::string>{"PS", "GS", "PB", "PB", "GB", "PH", "PH", "GH"}));
  EXPECT_EQ(m_spy->calls[0].child, m_pos2);

  m_spy->calls.clear();
  m_supplement.SetOptions(2);
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASStunden(Calcs(), 0, 1, nullptr);
  EXPECT_EQ(m_spy->Ops(), (std::vector<std::string>{"PB", "GB", "PH", "GH"}));
  EXPECT_EQ(m_spy->calls[0].child, m_pos2);

  // Settled: it counts everywhere, option 2 or not.
  m_spy->calls.clear();
  m_supplement.SetStatus(0x10000);
  m_spy->CalcKASStunden(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  EXPECT_EQ(m_spy->Ops(), (std::vector<std::string>{"PS", "PS", "GS", "PB", "PB", "GB"}));
}

TEST_F(GroupDrivers, BasSumsDropEmptiedEntriesButHoursKeepThemWhenNothingWasVisited) {
  m_spy->hour = m_stunde;
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASStunden(Calcs(), 0, 1, nullptr);
  ASSERT_EQ(m_spy->GetBASMengen(1, 0)->GetCount(), 1);
  m_spy->hour = nullptr;
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASStunden(Calcs(), 0, 1, nullptr);
  EXPECT_EQ(m_spy->GetBASMengen(1, 0)->GetCount(), 0);
  EXPECT_EQ(m_spy->GetBASStunden(1, 0)->GetCount(), 0);

  // A GLD node without children: the hours keep the emptied entry, the
  // quantities drop it.
  m_spy->hour = m_stunde;
  m_spy->CalcBASMengen(Calcs(), 0, 1, nullptr);
  m_spy->CalcBASStunden(Calcs(), 0, 1, nullptr);
  ZRGLDItem node;
  m_spy->CalcBASMengen(Calcs(), 0, 1, &node);
  m_spy->CalcBASStunden(Calcs(), 0, 1, &node);
  EXPECT_EQ(m_spy->GetBASMengen(1, 0)->GetCount(), 0);
  ASSERT_EQ(m_spy->GetBASStunden(1, 0)->GetCount(), 1);
  EXPECT_TRUE(m_spy->GetBASStunden(1, 0)->FindValue(m_stunde)->IsEmpty());
}

TEST_F(GroupDrivers, AGroupWithoutChildrenAndNodeClearsOnlyWhenItHeldCosts) {
  auto* lone = new ZRLVGroup;
  lone->SetOrdnungsZahl("02");
  m_lv->GetLVItemTree()->AddChild(m_root, lone);
  auto* calc = dynamic_cast<ZRLVCalcGroup*>(lone->GetCalculation(0));
  ASSERT_NE(calc, nullptr);
  calc->SetGesamtPreis(1, 0, ZRExtendedNumber(5));
  calc->CalcKosten(Calcs(), 0, 3, 1, nullptr);
  EXPECT_DOUBLE_EQ(Raw(calc->GetGesamtPreis(1, 0)), 5);  // no costs stored: nothing cleared
  EXPECT_EQ(calc->GetKosten(1, 0), nullptr);

  calc->GetCreateKosten(1, 0)->SetAt(Key(m_lohn), ZRExtendedNumber(3));
  calc->CalcKosten(Calcs(), 0, 3, 1, nullptr);
  EXPECT_TRUE(calc->GetGesamtPreis(1, 0).IsEmpty());
  EXPECT_EQ(calc->GetKosten(1, 0)->GetCount(), 0);
  // The other drivers give empty sums.
  calc->CalcKASMengen(Calcs(), 0, 1, nullptr);
  calc->CalcBASMengen(Calcs(), 0, 1, nullptr);
  EXPECT_TRUE(calc->GetKASMengen(1, 0) == nullptr || calc->GetKASMengen(1, 0)->GetCount() == 0);
  EXPECT_EQ(calc->GetBASMengen(1, 0), nullptr);
}

TEST_F(GroupDrivers, GldChildNodesThatStandForNothingOrForSummedItemsAreSkipped) {
  ZRGLDItem top, nothing, summed, part, missing, intern;
  summed.SetBOItem(m_sub);  // references an item with children: summed below it
  part.SetBOItem(m_sub);
  part.SetLVItemReferenced(false);
  missing.SetLVItemReferenced(true);  // its LV item is not there
  intern.SetBOItem(m_ipos);           // an internal position counts by itself
  for (ZRGLDItem* n : {&nothing, &summed, &part, &missing, &intern}) top.AddChild(n);
  Detach detach{&top};
  m_spy->CalcKASMengen(Calcs(), 0, 1, &top);
  m_spy->CalcKosten(Calcs(), 0, 3, 1, &top);  // no active GLD: the own children
  EXPECT_EQ(m_spy->calls, (std::vector<SpyCalcGroup::Call>{{"GM", m_sub, &part},
                                                            {"PM", m_ipos, &intern},
                                                            {"PK", m_pos, nullptr},
                                                            {"PK", m_pos2, nullptr},
                                                            {"GK", m_sub, nullptr}}));
}

TEST_F(GroupDrivers, UnderAnActiveGldTheCostsWalkTheNodesChildNodes) {
  ZRGLDItem top, leaf, part;
  leaf.SetBOItem(m_pos2);
  part.SetBOItem(m_sub);
  part.SetLVItemReferenced(false);
  top.AddChild(&leaf);
  top.AddChild(&part);
  Detach detach{&top};
  m_gld.SetActive(1);
  m_lv->SetActiveGLDPtr(&m_gld);
  m_spy->CalcKosten(Calcs(), 0, 3, 1, &top);
  EXPECT_EQ(m_spy->calls, (std::vector<SpyCalcGroup::Call>{{"PK", m_pos2, &leaf}, {"GK", m_sub, &part}}));

  // Positions only; an unsettled supplement stays out of mode 0 only.
  m_spy->calls.clear();
  m_lv->SetCalcPositionsOnly(1);
  m_supplement.SetStatus(0x100);
  m_pos2->SetNachtragItem(&m_supplement);
  m_spy->CalcKosten(Calcs(), 0, 3, 1, &top);
  m_lv->SetCalculationMode(1);
  m_spy->CalcKosten(Calcs(), 0, 3, 1, &top);
  m_lv->SetCalculationMode(0);
  m_pos2->SetNachtragItem(nullptr);
  m_lv->SetCalcPositionsOnly(0);
  m_lv->SetActiveGLDPtr(nullptr);
  EXPECT_EQ(m_spy->calls, (std::vector<SpyCalcGroup::Call>{{"PK", m_pos2, &leaf}}));
}

TEST_F(GroupDrivers, AFlaggedNodeWithChildrenHandsItsChildNodesToTheKasHours) {
  ZRGLDItem top, flagged, leaf, plain;
  flagged.SetBOItem(m_pos2);
  flagged.SetGLDFlag(true);
  flagged.AddChild(&leaf);
  Detach detachLeaf{&flagged};
  leaf.SetBOItem(m_subPos);
  plain.SetBOItem(m_pos2);
  top.AddChild(&flagged);
  top.AddChild(&plain);
  Detach detach{&top};
  m_spy->CalcKASStunden(Calcs(), 0, 1, &top);
  EXPECT_EQ(m_spy->calls, (std::vector<SpyCalcGroup::Call>{{"PS", m_pos2, &leaf}, {"PS", m_pos2, &plain}}));

  // An unsettled supplement keeps the flagged node's item out.
  m_spy->calls.clear();
  m_supplement.SetStatus(0x100);
  m_pos2->SetNachtragItem(&m_supplement);
  m_spy->CalcKASStunden(Calcs(), 0, 1, &top);
  m_pos2->SetNachtragItem(nullptr);
  EXPECT_TRUE(m_spy->calls.empty());
}

class OrderGroupDrivers : public GroupDrivers {
 protected:
  OrderGroupDrivers() : GroupDrivers(LvKind::Auftrag) {}
};

TEST_F(GroupDrivers, DifferenceSumsAreKeptInOrderLvsOnly) {
  m_pos->GetCalculation(0)->SetGKTDiffSum(1, 0, ZRExtendedNumber(3));
  m_spy->CalcGKTDiffSums(Calcs(), 0);
  EXPECT_TRUE(m_spy->GetGKTDiffSum(1, 0).IsEmpty());
}

TEST_F(OrderGroupDrivers, DifferenceSumsAreOneNumberUnderEveryCategory) {
  m_pos->GetCalculation(0)->SetGKTDiffSum(1, 0, ZRExtendedNumber(3));
  m_pos2->GetCalculation(0)->SetGKTDiffSum(1, 0, ZRExtendedNumber(4));
  m_pos->GetCalculation(0)->SetEKTDiffVAMSum(1, 0, ZRExtendedNumber(2));
  m_spy->CalcGKTDiffSums(Calcs(), 0);
  m_spy->CalcEKTDiffVAMSums(Calcs(), 0);
  for (const long* c = SumKatBitList; *c; ++c) {
    SCOPED_TRACE(*c);
    EXPECT_DOUBLE_EQ(Raw(m_spy->GetGKTDiffSum(static_cast<int>(*c), 0)), 7);
    EXPECT_DOUBLE_EQ(Raw(m_spy->GetEKTDiffVAMSum(static_cast<int>(*c), 0)), 2);
  }
  // Nothing left to sum: the entries go.
  m_pos->GetCalculation(0)->SetGKTDiffSum(1, 0, ZRExtendedNumber());
  m_pos2->GetCalculation(0)->SetGKTDiffSum(1, 0, ZRExtendedNumber());
  m_spy->CalcGKTDiffSums(Calcs(), 0);
  EXPECT_TRUE(m_spy->GetGKTDiffSum(0x20, 0).IsEmpty());
}

TEST_F(GroupDrivers, GroupQuantityFromItsChildrenOnlyUnderAGldReference) {
  ReferenceGroup(true);
  m_group->SetMenge(0, ZRNumber(7));
  ReferenceGroup(false);
  m_pos2->SetMenge(0, ZRNumber(4), 0);
  m_spy->CalcMenge(0, nullptr);
  ReferenceGroup(true);
  EXPECT_DOUBLE_EQ(Raw(m_group->GetMenge(0)), 7);  // no GLD node referred to the group

  // m_pos has a child and the sub-group is a group: only m_pos2 counts.
  m_spy->CalcMenge(0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(m_group->GetMenge(0)), 4);

  // Under a node: a leaf's share and unit conversion apply; a part node takes
  // the total quantity of its first child node's item.
  ZRGLDItem top;
  ZRGLDPosItem leaf;
  leaf.SetBOItem(m_pos2);
  leaf.SetAnteil(ZRNumber(50));
  leaf.SetUmrechnungEinheit(ZRNumber(3));
  top.AddChild(&leaf);
  Detach detach{&top};
  m_spy->CalcMenge(0, &top);
  EXPECT_DOUBLE_EQ(Raw(m_group->GetMenge(0)), 4 * 0.5 * 3);
}

TEST_F(GroupDrivers, CostQuantityCountsFlaggedItemsAndGroupsWithZero) {
  ReferenceGroup(true);
  m_pos->SetMenge(0, ZRNumber(5), 0);
  m_pos2->SetMenge(0, ZRNumber(4), 0);
  const double own = Raw(ZRNumber(m_pos->GetMenge(0)));
  m_spy->CalcMengeForKosten(0, nullptr);
  EXPECT_DOUBLE_EQ(Raw(m_group->GetMenge(0)), own + 4);
  struct Flag {
    int index;
    char value;
  };
  for (Flag f : {Flag{0, 'A'}, Flag{1, 'E'}, Flag{3, 'R'}}) {
    SCOPED_TRACE(f.value);
    const ZRString before = m_pos->GetFlagArray();
    ZRString flags = before;
    flags.SetAt(f.index, f.value);
    ASSERT_TRUE(m_pos->SetFlagArray(flags));
    m_spy->CalcMengeForKosten(0, nullptr);
    EXPECT_DOUBLE_EQ(Raw(m_group->GetMenge(0)), 4);
    ASSERT_TRUE(m_pos->SetFlagArray(before));
  }
}

TEST_F(OrderGroupDrivers, PreviousValueSumsWeighTheQuantityByTheFactor) {
  struct Case {
    ZRLVPosition* pos;
    const char* key;
    const char* type;
    double factor, expected;
  };
  const Case cases[] = {{m_pos, "A", "M", 2, 20}, {m_pos2, "B", "D", 2, 5}, {m_subPos, "C", "M", 0, 0}};
  for (const Case& c : cases) {
    c.pos->SetMenge(0, ZRNumber(10), 0);
    c.pos->SetVorwertOz(c.key);
    c.pos->SetVWFaktLeistTyp(c.type);
    c.pos->SetVWFaktLeist(ZRNumber(c.factor));
  }
  ZRLVVorwertSummenTable sums;
  sums.SetAt("old", ZRAssoc<ZRNumber, ZRNumber>(ZRNumber(1), ZRNumber(1)));
  m_spy->GetVorwertSummen(1, 0, sums);
  EXPECT_EQ(sums.FindValue("old"), nullptr);  // emptied first
  EXPECT_EQ(sums.GetCount(), 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const ZRAssoc<ZRNumber, ZRNumber>* pair = sums.FindValue(c.key);
    ASSERT_NE(pair, nullptr);
    EXPECT_TRUE(pair->key.IsEmpty());  // the value sum stays empty
    EXPECT_DOUBLE_EQ(Raw(pair->value), c.expected);
  }
}

TEST_F(GroupDrivers, HourSummariesAddTheLinesOfEveryItemBelowTimesItsTotalQuantity) {
  m_pos->SetMenge(0, ZRNumber(2), 0);
  m_subPos->SetMenge(0, ZRNumber(3), 0);
  m_lohnLine->SetMenge(ZRNumber(4), 0);
  m_lohnLine->SetBAS(m_stunde);
  ZRLVKostenAnsatzItem* other = LineOn(m_subPos, m_lohn, 5);
  other->SetBAS(m_stunde);
  ZRLVStundenSummenTable sums;
  m_group->GetStundenSummen(1, 0, sums);
  ASSERT_EQ(sums.GetCount(), 1);  // the lines without hour type count nowhere
  const ZRAssoc<ZRNumber, ZRNumber>* pair = sums.FindValue(m_stunde);
  ASSERT_NE(pair, nullptr);
  const double q1 = Raw(m_pos->GetGesamtMenge(0));
  const double q2 = Raw(m_subPos->GetGesamtMenge(0));
  EXPECT_DOUBLE_EQ(Raw(pair->value), 4 * q1 + 5 * q2);
  // The need per unit (empty while the lines are not calculated) times the same quantity.
  const ZRNumber need = ZRNumber(m_lohnLine->GetBedarfProEinheit()) * ZRNumber(q1) +
                        ZRNumber(other->GetBedarfProEinheit()) * ZRNumber(q2);
  EXPECT_EQ(pair->key.IsEmpty(), need.IsEmpty());
  if (!need.IsEmpty()) {
    EXPECT_DOUBLE_EQ(Raw(pair->key), Raw(need));
  }
}

TEST_F(GroupDrivers, OnlyGroupsMakeTheCostsPerCategoryOverTime) {
  ZRLVCalcItem* position = m_pos2->GetCalculation(0);
  EXPECT_EQ(position->GetCreateDistributedKostenPerCategory(1, 0), nullptr);
  EXPECT_EQ(position->GetCreateDistributedKostenForAllCurrenciesPerCategory(1, 0), nullptr);
  EXPECT_EQ(m_spy->GetDistributedKostenPerCategory(0x20, 0), nullptr);
  ZRLVCategoryIntervalTable* perCategory = m_spy->GetCreateDistributedKostenPerCategory(0x20, 0);
  ASSERT_NE(perCategory, nullptr);
  EXPECT_EQ(m_spy->GetDistributedKostenPerCategory(0x20, 0), perCategory);
  EXPECT_EQ(m_spy->GetCreateDistributedKostenPerCategory(0x20, 0), perCategory);
  ZRLVCurrencyCategoryTable* perCurrency = m_spy->GetCreateDistributedKostenForAllCurrenciesPerCategory(1, 0);
  ASSERT_NE(perCurrency, nullptr);
  EXPECT_EQ(m_spy->GetDistributedKostenForAllCurrenciesPerCategory(1, 0), perCurrency);
}

// ---- the run of a real offer LV ------------------------------------------------------------------------------

class GroupDriversInTheRun : public CostFixture {
 protected:
  GroupDriversInTheRun() : CostFixture(LvKind::Angebot) {
    Spy(m_lv)->realCalc = true;
    MoveInternPositionOut();  // m_pos priced from its own estimate
    m_pos->SetMenge(0, ZRNumber(2), 0);
    m_pos2->SetMenge(0, ZRNumber(3), 0);
    m_polierLine->SetMenge(ZRNumber(1), 0);
    m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(50), "EUR"), 0);
    ZRLVKostenAnsatzItem* nu = LineOn(m_pos2, m_nu, 1);
    nu->SetAnsatz(ZRCurrencyNumber(ZRNumber(7), "EUR"), 0);
  }
  static ZRNumber Of(ZRLVKostenTable* t, ZRKostenart* main) {
    const ZRExtendedNumber* v = t ? t->FindValue(ZRLVKostenartKey(main, nullptr, "")) : nullptr;
    return v ? ZRNumber(*v) : ZRNumber();
  }
};

TEST_F(GroupDriversInTheRun, GroupsAndTheLvTakeTheirSumsFromTheDrivers) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVCalculations* calcs = m_lv->GetLVCalculations();
  ASSERT_NE(calcs, nullptr);
  // Every category of the children's cost masks holds the costs, the others none.
  for (const long* c = SumKatBitList; *c; ++c) {
    const int cat = static_cast<int>(*c);
    SCOPED_TRACE(cat);
    const bool inMask = (calcs->GetSummationRelationKosten(ZRLVCalcGroup::GetSummationPosArtsString(m_pos2), m_pos2,
                                                           0) & cat) != 0;
    const ZRNumber nu = Of(m_group->GetKosten(cat, 0), m_nu);
    if (inMask) {
      EXPECT_DOUBLE_EQ(Raw(nu), Raw(ZRNumber(3 * 7) + ZRNumber(2) * Of(m_pos->GetKosten(1, 0), m_nu)));
      EXPECT_DOUBLE_EQ(Raw(Of(m_root->GetKosten(cat, 0), m_nu)), Raw(nu));
    } else {
      EXPECT_TRUE(nu.IsEmpty());
    }
  }
  // EKT sums of the group: the strategy's sum over its costs.
  const ZRExtendedNumber ekt = m_group->GetEKTSum(1, 0);
  ASSERT_FALSE(ekt.IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(ekt), Raw(calcs->CalcEKTSum(m_group, 1, 0, 0, nullptr)));
  EXPECT_DOUBLE_EQ(Raw(m_root->GetEKTSum(1, 0)), Raw(ekt));
  // KAS quantities of the hours: the positions' weighted by their quantities.
  const ZRNumber kas = Of(m_pos->GetKASMengen(1, 0), m_lohn);
  ASSERT_FALSE(kas.IsEmpty());
  EXPECT_DOUBLE_EQ(Raw(Of(m_group->GetKASMengen(1, 0), m_lohn)), 2 * Raw(kas));
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEKTsummeStunden(m_lohn)), 2 * Raw(kas));

  // A second run reuses the tables and gives the same values.
  ZRLVKostenTable* costs = m_group->GetKosten(1, 0);
  ZRLVKostenTable* quantities = m_group->GetKASMengen(1, 0);
  const ZRNumber lohn = Of(costs, m_lohn);
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  EXPECT_EQ(m_group->GetKosten(1, 0), costs);
  EXPECT_EQ(m_group->GetKASMengen(1, 0), quantities);
  EXPECT_DOUBLE_EQ(Raw(Of(costs, m_lohn)), Raw(lohn));
  EXPECT_DOUBLE_EQ(Raw(m_group->GetEKTSum(1, 0)), Raw(ekt));
}

// In calculation mode 0 a child position whose supplement is not settled
// yet brings no costs into its group; a settled one brings them.
// Under an active GLD the LV's tree is the breakdown: each GLD group's LV
// group sums the costs of its positions' leaves (unit costs times quantity)
// by the leaves' shares, a group the sums of its subgroups, and the root the
// whole LV. The positions keep the values of the LV's own run.
TEST_F(GroupDriversInTheRun, UnderAnActiveGldEveryGroupSumsItsLeavesByTheirShares) {
  auto* gld = new ZRGLD;
  gld->SetName("Abschnitte");
  m_lv->GetGLDAggr().Add(gld);
  gld->SetLV(m_lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  ZRGLDGroupItem* b = gld->AddGroup(nullptr, "B");
  ZRGLDGroupItem* b1 = gld->AddGroup(b, "B1");
  ZRGLDTree* tree = gld->GetTree();
  tree->ConnectLVItemWithGSGroup(m_pos, a);
  tree->ConnectLVItemWithGSGroup(m_pos2, a);
  tree->ConnectLVItemWithGSGroup(m_pos2, b1);
  ZRGLDLEMeldungsItem::FindGldPos(m_pos2, a)->SetAnteil(ZRNumber(60));
  ZRGLDLEMeldungsItem::FindGldPos(m_pos2, b1)->SetAnteil(ZRNumber(40));
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  m_lv->SetActiveGLD(gld, 0);
  m_lv->MustRecalc(m_lv, 5129, nullptr);

  auto* groupA = dynamic_cast<ZRLVLeistungsItem*>(a->GetBOItem());
  auto* groupB = dynamic_cast<ZRLVLeistungsItem*>(b->GetBOItem());
  auto* groupB1 = dynamic_cast<ZRLVLeistungsItem*>(b1->GetBOItem());
  auto* root = dynamic_cast<ZRLVLeistungsItem*>(gld->GetRoot()->GetBOItem());
  ASSERT_TRUE(groupA && groupB && groupB1 && root);
  auto value = [](ZRLVKostenTable* t, ZRKostenart* k) {
    const ZRNumber n = Of(t, k);
    return n.IsEmpty() ? 0.0 : Raw(n);
  };
  struct Case {
    const char* node;
    ZRLVLeistungsItem* item;
    double pos, pos2;  // shares of m_pos (quantity 2) and m_pos2 (quantity 3)
  };
  for (ZRKostenart* k : {m_nu, m_lohn}) {
    const double p1 = 2 * value(m_pos->GetKosten(1, 0), k), p2 = 3 * value(m_pos2->GetKosten(1, 0), k);
    ASSERT_GT(p1 + p2, 0);
    for (const Case& c : {Case{"A", groupA, 1, 0.6}, Case{"B1", groupB1, 0, 0.4}, Case{"B", groupB, 0, 0.4},
                          Case{"root", root, 1, 1}}) {
      SCOPED_TRACE(std::string(c.node) + " " + std::string(k->GetKas()));
      EXPECT_NEAR(value(c.item->GetKosten(1, 0), k), c.pos * p1 + c.pos2 * p2, 1e-9);
    }
  }
  // The EKT sums of the top groups add up to the LV's.
  EXPECT_NEAR(Raw(groupA->GetEKTSum(1, 0)) + Raw(groupB->GetEKTSum(1, 0)), Raw(root->GetEKTSum(1, 0)), 1e-9);
  m_lv->SetActiveGLD(nullptr, 0);
}

TEST_F(GroupDriversInTheRun, OnlyASettledSupplementBringsItsPositionsCostsIntoTheGroup) {
  ZRLVNachtragItem supplement;
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled);
    supplement.SetStatus(settled ? long{ZRLVNachtragItem::STATUS_SETTLED} : 0x100L);
    m_pos2->SetNachtragItem(&supplement);
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    m_pos2->SetNachtragItem(nullptr);
    const ZRNumber own = ZRNumber(2) * Of(m_pos->GetKosten(1, 0), m_nu);
    const ZRNumber want = settled ? ZRNumber(3 * 7) + own : own;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(Of(m_group->GetKosten(1, 0), m_nu))),
              std::bit_cast<std::uint64_t>(Raw(want)));
  }
}

TEST_F(GroupDriversInTheRun, EktSumsOfEveryCategoryAreTheStrategysSumsAndDropStaleOnes) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVCalculations* calcs = m_lv->GetLVCalculations();
  auto* calc = dynamic_cast<ZRLVCalcGroup*>(m_group->GetCalculation(-1));
  ASSERT_NE(calc, nullptr);
  // Types with cost tables and types without any.
  int withCosts = 0, without = 0;
  for (const unsigned char qt : {0, 1, 2}) {
    // A sum left from before under every category: those without costs must lose it.
    for (const long* c = SumKatBitList; *c; ++c) calc->SetEKTSum(static_cast<int>(*c), qt, ZRExtendedNumber(99));
    calc->CalcEKTSums(calcs, qt);
    for (const long* c = SumKatBitList; *c; ++c) {
      const int cat = static_cast<int>(*c);
      SCOPED_TRACE(testing::Message() << "type " << int(qt) << " category " << cat);
      (m_group->GetKosten(cat, qt) ? withCosts : without) += 1;
      const ZRExtendedNumber want = calcs->CalcEKTSum(m_group, cat, qt, 0, nullptr);
      const ZRExtendedNumber got = calc->GetEKTSum(cat, qt);
      EXPECT_EQ(got.IsEmpty(), want.IsEmpty());
      EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(got)), std::bit_cast<std::uint64_t>(Raw(want)));
    }
  }
  EXPECT_GT(withCosts, 0);
  EXPECT_GT(without, 0);
}

TEST_F(GroupDriversInTheRun, CostSummariesFollowTheGroupsEstimateTree) {
  m_lv->MustRecalc(m_lv, 5129, nullptr);
  ZRLVKostenSummenTable sums;
  sums.SetAt(m_mat, ZRAssoc<ZRNumber, ZRNumber>(ZRNumber(9), ZRNumber(9)));
  m_group->GetKostenSummen(1, 0, sums);
  EXPECT_EQ(sums.FindValue(m_mat), nullptr);
  const ZRAssoc<ZRNumber, ZRNumber>* nu = sums.FindValue(m_nu);
  ASSERT_NE(nu, nullptr);
  EXPECT_DOUBLE_EQ(Raw(nu->key), Raw(Of(m_group->GetKosten(1, 0), m_nu)));
}

// ---- the costs and price sums of a later quantity type ----------------------------------------------------------

// A group's costs and price sums of types 1 and 6 follow from the walks of
// the type before when every child brings the same. Each case changes one
// child (or the group) between two runs; after every run each sum and table
// must hold what the walks of its type on their own give: the same keys,
// values, statuses and codes.
enum class CostCase {
  Nothing, Quantity1, Quantity6, NoQuantity6, NewCostType, NoLines, ChildGroup, CostsOfChildren,
  Factor2, FixedPrice, OwnCurrency, InfiniteQuantity6, UnsettledSupplement, SettledSupplement,
  FirstOtherKind, SecondOtherKind, BothOtherKind
};

class GroupSumsOfTheTypeBefore : public GroupDriversInTheRun, public ::testing::WithParamInterface<CostCase> {
 protected:
  static constexpr unsigned char kTypes[] = {0, 1, 6};
  GroupSumsOfTheTypeBefore() {
    for (unsigned char qt : kTypes) {
      m_pos->SetMenge(qt, ZRNumber(2), 0);
      m_pos2->SetMenge(qt, ZRNumber(3), 0);
    }
  }
  ~GroupSumsOfTheTypeBefore() override { m_pos2->SetNachtragItem(nullptr); }
  void Change(CostCase c) {
    switch (c) {
      case CostCase::Nothing:
        break;
      case CostCase::Quantity1:
        m_pos->SetMenge(1, ZRNumber(5), 0);
        break;
      case CostCase::Quantity6:
        m_pos2->SetMenge(6, ZRNumber(0.5), 0);
        break;
      case CostCase::NoQuantity6:
        m_pos->SetMenge(6, ZRNumber(), 0);
        break;
      case CostCase::NewCostType:
        Line(m_pos2->GetRealKostenAnsatzTree(), m_mat)->SetMenge(ZRNumber(2), 0);
        break;
      case CostCase::NoLines:
        LineOn(m_pos2, m_nu, 0);
        break;
      case CostCase::ChildGroup: {
        auto* sub = new ZRLVGroup;
        sub->SetOrdnungsZahl("01.40");
        m_lv->GetLVItemTree()->AddChild(m_group, sub);
        auto* pos = new ZRLVPosition;
        pos->SetOrdnungsZahl("01.40.10");
        m_lv->GetLVItemTree()->AddChild(sub, pos);
        for (unsigned char qt : kTypes) pos->SetMenge(qt, ZRNumber(4), 0);
        LineOn(pos, m_nu, 1)->SetAnsatz(ZRCurrencyNumber(ZRNumber(9), "CHF"), 0);
        break;
      }
      case CostCase::CostsOfChildren: {
        // The position above the internal one brings costs of its own per type.
        auto* holder = static_cast<ZRLVPosition*>(m_ipos->GetParentItem());
        for (unsigned char qt : kTypes) {
          holder->SetMenge(qt, ZRNumber(qt == 6 ? 3 : 2), 0);
          m_ipos->SetMenge(qt, ZRNumber(1), 0);
        }
        LineOn(m_ipos, m_nu, 1)->SetAnsatz(ZRCurrencyNumber(ZRNumber(4), "EUR"), 0);
        break;
      }
      case CostCase::Factor2:
        m_pos->SetFaktor(ZRFormulaNumber(ZRNumber(2)));
        break;
      case CostCase::FixedPrice:
        m_pos2->SetEinheitsPreisFixed(ZRCurrencyNumber(ZRNumber(7), "EUR"), ZRString());
        break;
      case CostCase::OwnCurrency:
        m_pos2->SetKeyVTW("CHF");
        break;
      case CostCase::InfiniteQuantity6:
        // Refused where it is given: the quantity stays as it was.
        EXPECT_THROW(m_pos2->SetMenge(6, ZRNumber(std::numeric_limits<double>::infinity()), 0),
                     ZRArithOverflowException);
        break;
      case CostCase::UnsettledSupplement:
      case CostCase::SettledSupplement:
        // Its prices count in none of the types, or in all of them.
        m_supplement.SetStatus(c == CostCase::SettledSupplement ? long{ZRLVNachtragItem::STATUS_SETTLED} : 0x100L);
        m_pos2->SetNachtragItem(&m_supplement);
        break;
      case CostCase::FirstOtherKind:
      case CostCase::SecondOtherKind:
        // A position kind whose prices go into one category more.
        (c == CostCase::FirstOtherKind ? m_pos : m_pos2)->SetPositionsArt1("G");
        break;
      case CostCase::BothOtherKind:
        // Both of that kind: the second position has the code of the first.
        m_pos->SetPositionsArt1("G");
        m_pos2->SetPositionsArt1("G");
        break;
    }
  }
  ZRLVNachtragItem m_supplement;
  struct Tables {
    std::vector<const ZRLVKostenTable*> found;
    std::vector<ZRLVKostenTable> held;
    // Per category and type: the price sum (bits and status), the sum in
    // the contract currency (bits and code), the Urs sum and both totals;
    // then per type both deviation sums (bits).
    std::vector<std::string> sums;
  };
  Tables Snapshot() {
    Tables t;
    ZRLVCalcGroup* calc = m_group->GetCalcGroup();
    for (const long* c = SumKatBitList; *c; ++c)
      for (unsigned char qt : kTypes) {
        const int cat = int(*c);
        for (ZRLVKostenTable* table : {calc->GetKosten(cat, qt), calc->GetKostenProCurrency(cat, qt),
                                       calc->GetEinheitsPreisAnteil(cat, qt)}) {
          t.found.push_back(table);
          t.held.push_back(table ? *table : ZRLVKostenTable());
        }
        const ZRExtendedNumber ep = calc->GetEinheitsPreis(cat, qt);
        const ZRCurrencyNumber epv = calc->GetEinheitsPreisVTW(cat, qt);
        t.sums.push_back(std::to_string(std::bit_cast<std::uint64_t>(Raw(ep))) + "/" +
                         std::to_string(ep.GetRawStatus()) + " " +
                         std::to_string(std::bit_cast<std::uint64_t>(Raw(epv.GetValue()))) + epv.GetCurrency().c_str() +
                         " " + std::to_string(std::bit_cast<std::uint64_t>(Raw(calc->GetUrsEinheitsPreis(cat, qt)))));
        const ZRExtendedNumber gp = calc->GetGesamtPreis(cat, qt);
        const ZRCurrencyNumber gpv = calc->GetGesamtPreisVTW(cat, qt);
        t.sums.push_back(std::to_string(std::bit_cast<std::uint64_t>(Raw(gp))) + "/" +
                         std::to_string(gp.GetRawStatus()) + " " +
                         std::to_string(std::bit_cast<std::uint64_t>(Raw(gpv.GetValue()))) + gpv.GetCurrency().c_str());
      }
    for (unsigned char qt : kTypes)
      t.sums.push_back(std::to_string(std::bit_cast<std::uint64_t>(Raw(calc->GetAbweichungAAF(qt)))) + " " +
                       std::to_string(std::bit_cast<std::uint64_t>(Raw(calc->GetAbweichungEPFest(qt)))));
    return t;
  }
  // Each type's walks on their own (the first type of a pass takes nothing);
  // outside a run no walk is written down, so each adds every child into
  // every category of its mask itself.
  void WalkEachTypeAlone(bool inRun = true) {
    std::optional<ZRLVCalculations::RunScope> run;
    if (inRun) run.emplace(m_lv);
    ZRLVCalculations* calcs = m_lv->GetLVCalculations();
    for (unsigned char qt : kTypes) {
      m_group->GetCalcGroup()->CalcKosten(calcs, qt, 3, 1, nullptr);
      m_group->GetCalcGroup()->CalcEinheitsPreise(calcs, qt, nullptr);
      m_group->GetCalcGroup()->CalcGesamtPreise(calcs, qt, nullptr);
    }
  }
  static void ExpectSame(const Tables& a, const Tables& b) {
    EXPECT_EQ(a.sums, b.sums);
    ASSERT_EQ(a.found.size(), b.found.size());
    for (size_t i = 0; i < a.found.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(a.found[i] == nullptr, b.found[i] == nullptr);
      const ZRLVKostenTable& x = a.held[i];
      const ZRLVKostenTable& y = b.held[i];
      ASSERT_EQ(x.GetCount(), y.GetCount());
      for (int k = 0; k < x.GetCount(); ++k) {
        EXPECT_TRUE(ZRKeyEqual(x.GetKeyAt(k), y.GetKeyAt(k)));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(x.GetValueAt(k))), std::bit_cast<std::uint64_t>(Raw(y.GetValueAt(k))));
        EXPECT_EQ(x.GetValueAt(k).GetRawStatus(), y.GetValueAt(k).GetRawStatus());
      }
    }
  }
};

TEST_P(GroupSumsOfTheTypeBefore, EveryTypeHoldsWhatItsOwnWalksGive) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) Change(GetParam());
    m_lv->MustRecalc(m_lv, 5129, nullptr);
    const Tables afterRun = Snapshot();
    WalkEachTypeAlone();
    ExpectSame(afterRun, Snapshot());
    WalkEachTypeAlone(false);
    ExpectSame(afterRun, Snapshot());
  }
  ASSERT_NE(m_group->GetKosten(1, 6), nullptr);
  EXPECT_FALSE(m_group->GetKosten(1, 6)->IsEmpty());
  EXPECT_FALSE(m_group->GetCalcGroup()->GetEinheitsPreis(1, 6).IsEmpty());
  // The categories only the other kind goes into hold the totals of exactly
  // the positions of that kind (the walks above all ask a position's mask
  // the same way, so they cannot tell a mask taken from the wrong position).
  const CostCase c = GetParam();
  if (c != CostCase::FirstOtherKind && c != CostCase::SecondOtherKind && c != CostCase::BothOtherKind) return;
  ZRLVCalculations* calcs = m_lv->GetLVCalculations();
  auto maskOf = [&](ZRLVPosition* p) {
    return calcs->GetSummationRelationPreise(ZRLVCalcGroup::GetPosArtsString(p), p, 0);
  };
  ZRLVPosition* other = c == CostCase::SecondOtherKind ? m_pos2 : m_pos;
  ZRLVPosition* plain = c == CostCase::SecondOtherKind ? m_pos : m_pos2;
  const long extra = maskOf(other) & ~(c == CostCase::BothOtherKind ? 0L : maskOf(plain));
  ASSERT_NE(extra & (extra - 1), extra) << "the kind adds no category";
  const int cat = static_cast<int>(extra & -extra);
  for (unsigned char qt : kTypes) {
    SCOPED_TRACE(int(qt));
    ZRNumber expected = other->GetGesamtPreis(1, qt);
    if (c == CostCase::BothOtherKind) expected = m_pos->GetGesamtPreis(1, qt) + m_pos2->GetGesamtPreis(1, qt);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Raw(m_group->GetCalcGroup()->GetEinheitsPreis(cat, qt))),
              std::bit_cast<std::uint64_t>(Raw(expected)));
  }
}

INSTANTIATE_TEST_SUITE_P(OneChildDiffers, GroupSumsOfTheTypeBefore,
                         ::testing::Values(CostCase::Nothing, CostCase::Quantity1, CostCase::Quantity6,
                                           CostCase::NoQuantity6, CostCase::NewCostType, CostCase::NoLines,
                                           CostCase::ChildGroup, CostCase::CostsOfChildren, CostCase::Factor2,
                                           CostCase::FixedPrice, CostCase::OwnCurrency,
                                           CostCase::InfiniteQuantity6, CostCase::UnsettledSupplement,
                                           CostCase::SettledSupplement, CostCase::FirstOtherKind,
                                           CostCase::SecondOtherKind, CostCase::BothOtherKind));

}  // namespace

}  // namespace calc_group_drivers_test
