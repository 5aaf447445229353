// The grid column tables of the subcontractor LV: the variants of the item
// grid and the other grids, the column groups, the phase's hidden columns,
// the per-bidder blocks of the bidder-award grid (whose field ids the field
// interface must read back as the same bidder and share) and the cap of
// 49 bidders.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/NuFixture.h"
#include "common/ScopedSwitch.h"
#include "fields/ZRLVNUFieldBlocks.h"
#include "fields/ZRLVNUInterface.h"
#include "platform/Host.h"
#include "platform/ZRMessages.h"
#include "platform/ZRTableColumn.h"
#include "subcontract/ZRLVNuGridTables.h"

namespace subcontract_nu_grid_tables_test {

using namespace korvel::test;

namespace {

using Columns = std::vector<ZRTableColumnDescription>;

Columns ItemGrid(ZRLVNachUnternehmer& lv, unsigned id) {
  ZRArray<ZRTableColumnDescription> out;
  lv.SetInitTableId(id);
  lv.InitItemTabDef(out);
  Columns columns;
  for (int i = 0; i < out.GetSize(); ++i) columns.push_back(out[i]);
  return columns;
}

const ZRTableColumnDescription* Find(const Columns& columns, int fieldId) {
  for (const auto& c : columns)
    if (c.fieldId == fieldId) return &c;
  return nullptr;
}

std::vector<int> Ids(const Columns& columns) {
  std::vector<int> ids;
  for (const auto& c : columns) ids.push_back(c.fieldId);
  return ids;
}

// Every row of every table passes the installation switches.
struct AllColumns {
  ScopedSwitch material{"WithMaterialSpecials", true};
  ScopedSwitch quellmar{"WithQuellmarSpecials", true};
  ScopedSwitch zr{"WithZRSpecials", false};
};

// Records the messages shown while it lives.
class MessageLog {
 public:
  MessageLog() {
    m_previous = SetMessageSink([this](const ZRUserMessage& m) {
      ids.push_back(m.messageId);
      return 1;
    });
  }
  ~MessageLog() { SetMessageSink(m_previous); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;
  std::vector<unsigned> ids;

 private:
  ZRMessageSink m_previous;
};

// A unit whose positions come from the number of order LVs the test sets.
class SourcesUnit : public StubEinheit {
 public:
  std::vector<ZRLV*> sources;
  int GetSourceAuftragLVs(ZRPtrArray<ZRLV*>& lvs) override {
    for (ZRLV* lv : sources) lvs.Add(lv);
    return static_cast<int>(sources.size());
  }
};

}  // namespace

TEST(NuGridTablesPlain, EveryGridAppendsItsWholeTable) {
  AllColumns all;
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 1);
  ZRLVNachUnternehmer& lv = *nu.lv;
  using Builder = void (ZRLVNachUnternehmer::*)(ZRArray<ZRTableColumnDescription>&);
  struct Case {
    Builder build;
    int size;
    int first;
  };
  const Case cases[] = {
      {&ZRLVNachUnternehmer::InitNuAnfrageStatusTabDef, 9, 7686},
      {&ZRLVNachUnternehmer::InitKasTabDef, 10, 4730},
      {&ZRLVNachUnternehmer::InitBieterPreiseTabDef, 19, 3053},
      {&ZRLVNachUnternehmer::InitBieterRangfolgeTabDef, 8, 4571},
      {&ZRLVNachUnternehmer::InitNuAuftragsVergabeTabDef, 10, 3210},
  };
  for (const Case& c : cases) {
    ZRArray<ZRTableColumnDescription> out;
    ZRTableColumnDescription kept;
    kept.fieldId = 1;
    out.Add(kept);
    (lv.*c.build)(out);
    ASSERT_EQ(out.GetSize(), c.size + 1) << c.first;
    EXPECT_EQ(out[0].fieldId, 1) << "the builder appends without emptying";
    EXPECT_EQ(out[1].fieldId, c.first);
  }
  // The order phase has its own order-award table with 16631, 16634, 16635.
  ASSERT_EQ(lv.SetAuftragsPhase(1), 1);
  ZRArray<ZRTableColumnDescription> order;
  lv.InitNuAuftragsVergabeTabDef(order);
  ASSERT_EQ(order.GetSize(), 11);
  EXPECT_EQ(order[5].fieldId, 16631);
  EXPECT_EQ(order[6].fieldId, 16634);

  // The item-grid variants by id, in the order phase (nothing hidden).
  struct Variant {
    unsigned id;
    NuGrid grid;
  };
  const Variant variants[] = {{4666, NuGrid::BieterPreise}, {4667, NuGrid::BieterRangfolge}, {4694, NuGrid::Kas},
                              {6960, NuGrid::AnfrageStatus}, {16057, NuGrid::QuellMengen}, {0, NuGrid::Standard},
                              {12345, NuGrid::Standard}};
  for (const Variant& v : variants) {
    int count = 0;
    const LvTableDef* rows = NuGridTable(v.grid, count);
    const Columns columns = ItemGrid(lv, v.id);
    ASSERT_EQ(static_cast<int>(columns.size()), count) << v.id;
    for (int i = 0; i < count; ++i) EXPECT_EQ(columns[i].fieldId, rows[i].fieldId) << v.id;
  }
  // The item grid appends too, and groups only what it appended.
  {
    ZRArray<ZRTableColumnDescription> out;
    ZRTableColumnDescription kept;
    kept.fieldId = 1;
    kept.groupIndex = 77;
    out.Add(kept);
    lv.SetInitTableId(0);
    lv.InitItemTabDef(out);
    ASSERT_EQ(out.GetSize(), 47);
    EXPECT_EQ(out[0].fieldId, 1);
    EXPECT_EQ(out[0].groupIndex, 77);
    EXPECT_EQ(out[1].groupIndex, 0);
  }
  // Sizes of the tables as the switches find them.
  const std::pair<NuGrid, int> sizes[] = {
      {NuGrid::AnfrageStatus, 9}, {NuGrid::Standard, 46},     {NuGrid::Kas, 10},
      {NuGrid::BieterVergabe, 30}, {NuGrid::BieterPreise, 19}, {NuGrid::BieterRangfolge, 8},
      {NuGrid::AuftragsVergabeAnfrage, 10}, {NuGrid::AuftragsVergabeAuftrag, 11}, {NuGrid::QuellMengen, 50}};
  for (const auto& [grid, size] : sizes) {
    int count = 0;
    NuGridTable(grid, count);
    EXPECT_EQ(count, size);
  }
}

TEST(NuGridTablesPlain, WithoutActiveUnitTheItemGridStaysEmpty) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 2);
  nu.units[0]->active = false;
  nu.lv->SetItemTabKeyFieldId(7);
  for (unsigned id : {0u, 4665u, 4666u, 4667u, 4694u, 6960u, 16057u, 12345u}) {
    ZRArray<ZRTableColumnDescription> out;
    ZRTableColumnDescription kept;
    out.Add(kept);
    nu.lv->SetInitTableId(id);
    nu.lv->InitItemTabDef(out);
    EXPECT_EQ(out.GetSize(), 1) << id;
  }
  EXPECT_EQ(nu.lv->GetItemTabKeyFieldId(), 7);
}

TEST(NuGridTablesPlain, ItemTableKeyIsSetForTheAwardAndStandardGrids) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 0);
  for (unsigned id : {4666u, 4667u, 4694u, 6960u, 16057u}) {
    nu.lv->SetItemTabKeyFieldId(7);
    ItemGrid(*nu.lv, id);
    EXPECT_EQ(nu.lv->GetItemTabKeyFieldId(), 7) << id;
  }
  for (unsigned id : {4665u, 0u, 99999u}) {
    nu.lv->SetItemTabKeyFieldId(7);
    ItemGrid(*nu.lv, id);
    EXPECT_EQ(nu.lv->GetItemTabKeyFieldId(), 2830) << id;
  }
}

TEST(NuGridTablesPlain, InquiryPhaseHidesAwardColumnsAndGroupsTheRest) {
  AllColumns all;
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 0);
  ASSERT_EQ(nu.lv->IsAuftragsPhase(), 0);
  const Columns inquiry = ItemGrid(*nu.lv, 0);
  for (int hidden : {2908, 5222, 21924, 21925, 9216}) EXPECT_EQ(Find(inquiry, hidden), nullptr) << hidden;
  EXPECT_EQ(inquiry.size(), 46u - 5u);
  ASSERT_NE(Find(inquiry, 2828), nullptr);
  EXPECT_EQ(Find(inquiry, 2828)->textId, 7529);

  // Unit-price group: one group for its three columns, closed by 5217.
  const auto* ep = Find(inquiry, 2907);
  const auto* ep1 = Find(inquiry, 9214);
  const auto* ep2 = Find(inquiry, 5217);
  ASSERT_TRUE(ep && ep1 && ep2);
  EXPECT_EQ(ep->groupTextId, 8347);
  EXPECT_EQ(ep1->groupIndex, ep->groupIndex);
  EXPECT_EQ(ep2->groupIndex, ep->groupIndex);
  EXPECT_EQ(std::vector<int>({ep->subIndex, ep1->subIndex, ep2->subIndex}), std::vector<int>({0, 1, 2}));
  // Every other column closes a group of its own: the columns before count up by one.
  EXPECT_EQ(Find(inquiry, 4722)->groupIndex, 0);
  EXPECT_EQ(Find(inquiry, 2824)->groupIndex, 1);
  EXPECT_EQ(ep->groupIndex, Find(inquiry, 10654)->groupIndex + 1);
  // 17730 and 20082 share place 0 of the group that 17731 closes.
  const auto* a = Find(inquiry, 17730);
  const auto* b = Find(inquiry, 20082);
  const auto* c = Find(inquiry, 17731);
  EXPECT_EQ(a->groupIndex, c->groupIndex);
  EXPECT_EQ(b->groupIndex, c->groupIndex);
  EXPECT_EQ(c->groupTextId, 17732);
  EXPECT_EQ(c->subIndex, 0);
  EXPECT_EQ(Find(inquiry, 18499)->subIndex, 4);

  // The order phase shows them all, with the quantity header of its own.
  ASSERT_EQ(nu.lv->SetAuftragsPhase(1), 1);
  const Columns order = ItemGrid(*nu.lv, 0);
  EXPECT_EQ(order.size(), 46u);
  EXPECT_EQ(Find(order, 2828)->textId, 2828);
  const auto* gp = Find(order, 2908);
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ(gp->groupTextId, 8348);
  EXPECT_EQ(Find(order, 21925)->groupIndex, gp->groupIndex);
  EXPECT_EQ(Find(order, 5222)->subIndex, 2);
}

TEST(NuGridTablesPlain, SourceQuantityGridDropsSingleSourceColumnsForTwoOrderLvs) {
  AllColumns all;
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 0);
  nu.units[0]->active = false;
  auto* unit = new SourcesUnit;
  unit->active = true;
  nu.lv->GetVergabeTree()->AddChildNode(nu.lv->GetVergabeTree()->GetRoot(), unit);
  ASSERT_EQ(nu.lv->GetActiveVergabeEinheit(), unit);
  ZRLV* first = project.AddAnyLV(LvKind::Auftrag, "A1");
  ZRLV* second = project.AddAnyLV(LvKind::Auftrag, "A2");

  unit->sources = {first};
  const Columns one = ItemGrid(*nu.lv, 16057);
  EXPECT_EQ(one.size(), 50u);

  unit->sources = {first, second};
  const Columns two = ItemGrid(*nu.lv, 16057);
  EXPECT_EQ(two.size(), 46u);
  for (int dropped : {3642, 4454, 16886, 16887}) EXPECT_EQ(Find(two, dropped), nullptr) << dropped;
  // No grouping: even the inquiry phase keeps its order-phase columns there.
  for (const auto& col : two) {
    EXPECT_EQ(col.groupIndex, 0) << col.fieldId;
    EXPECT_EQ(col.groupTextId, 0) << col.fieldId;
  }
  EXPECT_NE(Find(two, 17264), nullptr);
  EXPECT_EQ(Find(two, 2828)->textId, 2828);
}

namespace {

// A unit with an award, two real bidders and the three computed bidders
// (listed after them), seven share definitions (the second without
// designation).
struct AwardGrid {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 2);
  StubEinheit* unit = nu.units[0];
  std::vector<std::unique_ptr<StubEpAnteilDef>> defs;

  AwardGrid() {
    korvel::host::SetResourceString(12470, "Teilauftrag: ");
    korvel::host::SetResourceString(12471, "Auftrag: ");
    korvel::host::SetResourceString(15151, "Vergabe: ");
    const char* names[] = {"Lohn", "", "Stoffe", "Geraet", "NU", "Sonst", "Rest"};
    for (const char* n : names) {
      defs.push_back(std::make_unique<StubEpAnteilDef>(n));
      unit->defs.push_back(defs.back().get());
    }
    nu.bidders[0][0]->bez = "Alpha";
    nu.bidders[0][1]->bez = "Beta";
    for (const char* n : {"Ideal", "Mittel", "Max"}) {
      auto* b = new StubBieter;
      b->fiktiv = true;
      b->type = ZRVergabeBieter::TYPE_IDEAL;
      b->bez = n;
      nu.lv->GetVergabeBieterAggr().Add(b);
      unit->others.push_back(b);
    }
    unit->bidderRoot->SetActive(1);
    static_cast<StubBieter*>(unit->bidderRoot)->bez = "Alpha";
    unit->computed[ZRVergabeBieter::TYPE_VERGABE] = unit->bidderRoot;
  }
  AwardGrid(const AwardGrid&) = delete;
  AwardGrid& operator=(const AwardGrid&) = delete;
};

// The per-bidder columns of the grid (those after the table's 30 rows).
Columns BidderColumns(const Columns& all) {
  Columns out;
  for (const auto& c : all)
    if ((c.flags & 0x100) != 0) out.push_back(c);
  return out;
}

}  // namespace

TEST(NuGridTablesBidders, AwardBlockFirstThenEveryBidderByNumber) {
  AwardGrid g;
  ASSERT_EQ(g.nu.lv->SetAuftragsPhase(1), 1);
  g.unit->awarded = g.nu.bidders[0][0];
  g.unit->vergabeDatum = ZRDate(2026, 3, 14);

  const Columns columns = BidderColumns(ItemGrid(*g.nu.lv, 4665));
  ASSERT_FALSE(columns.empty());
  // Award block: 77799, its five shares, ..., no 77499 / 77599.
  const std::vector<int> award = {77799, 76699, 76749, 76799, 76849, 76899, 77099, 77199, 77299,
                                  78699, 78799, 78599, 77899, 77999, 77399, 75299};
  const std::vector<int> ids = Ids(columns);
  ASSERT_GE(ids.size(), award.size());
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(award.size())), award);
  EXPECT_EQ(columns[0].groupText, ZRString("Auftrag: 14.03.2026: Alpha"));
  for (size_t i = 0; i < award.size(); ++i) {
    EXPECT_EQ(columns[i].subIndex, static_cast<int>(i));
    EXPECT_EQ(columns[i].groupIndex, columns[0].groupIndex);
  }

  // The first real bidder is still number 0: exactly five shares of the
  // seven definitions, an empty designation shown as a blank.
  const Columns bidder0(columns.begin() + static_cast<long>(award.size()), columns.end());
  ASSERT_EQ(bidder0[0].fieldId, 77700);
  EXPECT_EQ(bidder0[0].groupIndex, columns[0].groupIndex + 1);
  EXPECT_EQ(bidder0[0].groupText, g.nu.bidders[0][0]->GetFullBez(true, false));
  std::vector<int> shares;
  for (const auto& c : columns)
    if (c.fieldId >= 76600 && c.fieldId < 76900 && (c.fieldId - 76600) % 50 == 0) shares.push_back(c.fieldId);
  EXPECT_EQ(shares, std::vector<int>({76600, 76650, 76700, 76750, 76800}));
  EXPECT_EQ(Find(columns, 76650)->secondText, ZRString(" "));
  EXPECT_EQ(Find(columns, 76600)->secondText, ZRString("Lohn"));
  EXPECT_EQ(Find(columns, 76600)->textId, 0);
  // No free quantities: no 76900 column.
  EXPECT_EQ(Find(columns, 76900), nullptr);
  // Settings of the block's columns.
  const auto* aaf = Find(columns, 77100);
  EXPECT_EQ(aaf->flags, 0x100 | 0x800);
  EXPECT_EQ(aaf->decimals, NK_AAF);
  EXPECT_EQ(aaf->colAttr10, 1);
  EXPECT_EQ(aaf->colAttr11, 12);
  EXPECT_EQ(aaf->textId, 2914);
  EXPECT_EQ(Find(columns, 77200)->width, -65);
  EXPECT_EQ(Find(columns, 78600)->colAttr2, 3);
  EXPECT_EQ(Find(columns, 77400)->alignment, 2);
  EXPECT_EQ(Find(columns, 77400)->width, 60);

  // The computed bidders (numbers 2, 3, 4): four narrow columns each.
  for (int m : {2, 3, 4}) {
    std::vector<int> own;
    for (const auto& c : columns)
      if (c.fieldId % 100 == m && c.fieldId >= 75200) own.push_back(c.fieldId);
    EXPECT_EQ(own, std::vector<int>({77900 + m, 77300 + m, 77400 + m, 77500 + m})) << m;
    for (int id : own) EXPECT_EQ(Find(columns, id)->width, -60) << id;
  }
}

TEST(NuGridTablesBidders, AwardTextFollowsPhaseAndKindOfAward) {
  AwardGrid g;
  // Inquiry phase, partly awarded, no date: 15151 and the bidder.
  g.unit->partlyAwarded = g.nu.bidders[0][1];
  Columns columns = BidderColumns(ItemGrid(*g.nu.lv, 4665));
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns[0].fieldId, 77799);
  EXPECT_EQ(columns[0].groupText, ZRString("Vergabe: : Beta"));

  // Order phase, partly awarded: 12470.
  g.unit->partlyAwarded = nullptr;
  ASSERT_EQ(g.nu.lv->SetAuftragsPhase(1), 1);
  g.unit->partlyAwarded = g.nu.bidders[0][1];
  columns = BidderColumns(ItemGrid(*g.nu.lv, 4665));
  EXPECT_EQ(columns[0].groupText, ZRString("Teilauftrag: : Beta"));

  // An inactive award bidder root: no award block at all, bidder 0 first.
  g.unit->bidderRoot->SetActive(0);
  columns = BidderColumns(ItemGrid(*g.nu.lv, 4665));
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(columns[0].fieldId, 77700);
  EXPECT_EQ(Find(columns, 77799), nullptr);
}

TEST(NuGridTablesBidders, FreeQuantitiesAddTheirColumn) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 2);
  if (nu.lv->GetActiveVergabeEinheit() != a.unit) nu.lv->SetActiveVergabeEinheit(a.unit);
  ASSERT_EQ(nu.lv->GetActiveVergabeEinheit(), a.unit);
  ZRLVNUPosition* pos = AddNuPosition(nu, a.unit, ZRNumber(3));
  Columns columns = BidderColumns(ItemGrid(*nu.lv, 4665));
  // The computed bidders come first in the list; the first real bidder's number.
  int m = -1;
  for (const auto& c : columns)
    if (c.fieldId >= 77700 && c.fieldId < 77799) {
      m = c.fieldId - 77700;
      break;
    }
  ASSERT_GE(m, 0);
  EXPECT_EQ(Find(columns, 76900 + m), nullptr);
  pos->SetNuKennzeichen(1, nullptr, nullptr);
  ASSERT_EQ(nu.lv->CheckFreieMengen(a.unit), 1);
  columns = BidderColumns(ItemGrid(*nu.lv, 4665));
  EXPECT_NE(Find(columns, 76900 + m), nullptr);
  EXPECT_NE(Find(columns, 76900 + m + 1), nullptr);
  // Only real bidders have it, right after their unit price.
  for (int computed = 0; computed < m; ++computed) EXPECT_EQ(Find(columns, 76900 + computed), nullptr);
  const std::vector<int> ids = Ids(columns);
  const auto at = std::find(ids.begin(), ids.end(), 76900 + m);
  ASSERT_NE(at, ids.end());
  ASSERT_NE(at, ids.begin());
  EXPECT_EQ(*(at - 1), 77000 + m);
}

TEST(NuGridTablesBidders, OnlyCompleteOffersLeaveTheOthersOut) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 0, 0);
  RealAward a = AddRealAward(nu, "AE1", 2);
  if (nu.lv->GetActiveVergabeEinheit() != a.unit) nu.lv->SetActiveVergabeEinheit(a.unit);
  ASSERT_EQ(nu.lv->GetActiveVergabeEinheit(), a.unit);
  ZRLVNUPosition* pos = AddNuPosition(nu, a.unit, ZRNumber(3));
  const ZRString code = theCurrencyConversionManager.GetBOKeyKAW();
  for (ZRVergabeBieter* b : a.bidders) pos->SetNuEP(ZRCurrencyNumber(ZRNumber(10), code), a.unit, b);
  auto blocks = [&] {
    std::vector<int> numbers;  // the bidder numbers with a unit-price column
    for (const auto& c : BidderColumns(ItemGrid(*nu.lv, 4665)))
      if (c.fieldId >= 77700 && c.fieldId < 77799) numbers.push_back(c.fieldId - 77700);
    return numbers;
  };
  const std::vector<int> all = blocks();
  ASSERT_EQ(all.size(), 2u);
  a.unit->SetNurVollstaendigeAngebote(1);
  a.unit->SetNurVollstaendigVerpreisteAngebote(1);
  EXPECT_EQ(blocks(), all);  // both offers are complete and priced
  pos->SetNuKennzeichen(6, a.unit, a.bidders[0]);  // the first offer leaves the position out
  EXPECT_EQ(blocks(), std::vector<int>({all[1]}));
  a.unit->SetNurVollstaendigeAngebote(0);
  EXPECT_EQ(blocks(), all);  // a bidder with mark 6 has still priced everything it offers
}

TEST(NuGridTablesBidders, AtMost49BiddersAndTheFieldInterfaceReadsEveryIdBack) {
  LvProject project;
  NuLv nu = MakeNuLv(project, 1, 52);
  StubEinheit* unit = nu.units[0];
  std::vector<std::unique_ptr<StubEpAnteilDef>> defs;
  for (const char* n : {"S0", "S1", "S2", "S3", "S4"}) {
    defs.push_back(std::make_unique<StubEpAnteilDef>(n));
    unit->defs.push_back(defs.back().get());
  }
  unit->bidderRoot->SetActive(1);
  unit->computed[ZRVergabeBieter::TYPE_VERGABE] = unit->bidderRoot;
  unit->awarded = nu.bidders[0][0];

  MessageLog log;
  const Columns columns = BidderColumns(ItemGrid(*nu.lv, 4665));
  EXPECT_EQ(std::count(log.ids.begin(), log.ids.end(), 24650u), 1);
  // Every bidder column decodes to its block's bidder, and a share column
  // to its share, also where the award block's ids meet bidder 48's.
  std::vector<int> numbers;
  for (const auto& c : columns) {
    const auto id = static_cast<unsigned>(c.fieldId);
    const int number = ZRLVNUInterface::BieterNumFromFieldId(id);
    const int expected = c.groupIndex == columns[0].groupIndex ? 99 : c.groupIndex - columns[0].groupIndex - 1;
    ASSERT_EQ(number, expected) << id;
    if (id >= 76600 && id < 76900) {
      EXPECT_EQ(nu_fields::ShareIndexOf(id), (c.fieldId - 76600 - number) / 50) << id;
      EXPECT_EQ(c.secondText, ZRString("S") + ZRString(std::to_string(nu_fields::ShareIndexOf(id)))) << id;
    }
    if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
  }
  ASSERT_EQ(numbers.size(), 50u);
  EXPECT_EQ(numbers.front(), 99);
  EXPECT_EQ(numbers.back(), 48);
  // Numbers the grid never hands out name no bidder.
  for (unsigned id : {77049u, 77098u, 76649u, 76850u, 76898u})
    EXPECT_EQ(ZRLVNUInterface::BieterNumFromFieldId(id), -1) << id;

  // The user is told once per LV.
  ItemGrid(*nu.lv, 4665);
  EXPECT_EQ(std::count(log.ids.begin(), log.ids.end(), 24650u), 1);
}

}  // namespace subcontract_nu_grid_tables_test
