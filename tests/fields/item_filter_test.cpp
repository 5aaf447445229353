// The item filter: the attributes each LV kind registers, the check-box
// captions, and the evaluation of items and cost-estimate lines against the
// data filter's conditions (kernel bit, condition state, line filter status).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "platform/Host.h"
#include "platform/ZRApp.h"
#include "platform/ZRDataFilter.h"
#include "platform/ZRDocFactory.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVTextPosition.h"
#include "support/ZRSmallHash.h"

namespace korvel::test::fields_item_filter_test {
namespace {

using Cond = ZRDataFilter::Condition;

Cond Make(unsigned id, ZRDataFilter::Comparison comparison, const char* operand, bool orWithPrevious = false) {
  Cond c;
  c.attributeId = id;
  c.comparison = comparison;
  c.operand = operand;
  c.orWithPrevious = orWithPrevious;
  return c;
}

int KindOf(const ZRDataFilter& filter, unsigned id) {
  const ZRDataFilter::AttributeDescription* a = filter.FindAttribute(id);
  return a ? a->kind : -1;
}

// ---- the attribute lists --------------------------------------------------------

struct ListCase {
  LvKind kind;
  size_t count;  // the kind's list plus the price-range group
  unsigned onlyHere;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << static_cast<int>(c.kind) << "/" << c.count; }

class FilterListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(FilterListTest, EachKindRegistersItsListThenThePriceRange) {
  LvProject project;
  ZRLV* lv = project.AddAnyLV(GetParam().kind);
  ZRLVInterface* fields = lv->GetLVInterface();
  ASSERT_NE(fields, nullptr);
  fields->BuildFilterList();
  const ZRDataFilter& filter = lv->GetZRDataFilter();
  EXPECT_EQ(filter.GetAttributes().size(), GetParam().count);
  EXPECT_NE(filter.FindAttribute(GetParam().onlyHere), nullptr);
  for (unsigned id : {18498u, 18499u, 18500u}) EXPECT_EQ(KindOf(filter, id), ZRDataFilter::kNumber);
  // No id twice, no GLD attribute without GLD systems.
  std::vector<unsigned> ids;
  for (const auto& a : filter.GetAttributes()) ids.push_back(a.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(filter.FindAttribute(49000), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FilterListTest,
                         ::testing::Values(ListCase{LvKind::Auftrag, 107, 3642}, ListCase{LvKind::SFLVComp, 49, 10835},
                                           ListCase{LvKind::SFLV, 64, 10670}, ListCase{LvKind::Gemeinkosten, 53, 15994},
                                           ListCase{LvKind::Vorwert, 54, 15878}, ListCase{LvKind::Angebot, 82, 23896},
                                           ListCase{LvKind::Plain, 82, 9700}));

TEST(FilterAttributes, KindsTextsGroupsAndGLDSystems) {
  host::SetResourceString(21618, "Feld");
  host::SetResourceString(21619, "Eins");
  host::SetResourceString(21620, "Zwei");
  host::SetResourceString(16946, "Gliederung %1");
  LvProject project;
  ZRLV* vorwert = project.AddAnyLV(LvKind::Vorwert);
  ASSERT_NE(vorwert->GetLVInterface(), nullptr);  // made on first use; it registers the list
  const ZRDataFilter& vf = vorwert->GetZRDataFilter();
  // The previous-value list offers 15995 as a plain text, which receives a value.
  EXPECT_EQ(KindOf(vf, 15995), ZRDataFilter::kText);
  EXPECT_EQ(KindOf(vf, 4730), ZRDataFilter::kLineText);
  EXPECT_EQ(KindOf(vf, 9643), ZRDataFilter::kCondition);
  EXPECT_EQ(KindOf(vf, 17621), ZRDataFilter::kLineInteger);
  EXPECT_EQ(KindOf(vf, 23231), ZRDataFilter::kDate);
  ASSERT_NE(vf.FindAttribute(21619), nullptr);
  EXPECT_EQ(vf.FindAttribute(21619)->text1, "Feld:Eins");
  EXPECT_EQ(vf.FindAttribute(21619)->text2, "");
  EXPECT_EQ(vf.FindAttribute(2824)->text1, "");

  // Catalogue group with the menu command (offer LVs also 20455/20456), material group
  // with the installation switch, and one attribute per GLD system named after it.
  theDocFactory.SetMenuCmdTemplate(34107, true);
  theConfiguration.Set("WithMaterialSpecials", true);
  ZRLV* offer = project.AddAnyLV(LvKind::Angebot);
  for (const char* name : {"Bau", "%2 100%"}) {
    auto* gld = new ZRGLD;
    gld->SetName(name);
    offer->GetGLDAggr().Add(gld);
  }
  ZRLV* overhead = project.AddAnyLV(LvKind::Gemeinkosten);
  offer->GetLVInterface()->BuildFilterList();
  overhead->GetLVInterface()->BuildFilterList();
  theDocFactory.SetMenuCmdTemplate(34107, false);
  theConfiguration.Set("WithMaterialSpecials", false);
  const ZRDataFilter& of = offer->GetZRDataFilter();
  EXPECT_EQ(of.GetAttributes().size(), 79u + 6 + 12 + 3 + 2);
  EXPECT_EQ(KindOf(of, 19273), ZRDataFilter::kInteger);
  EXPECT_EQ(KindOf(of, 20456), ZRDataFilter::kNumber);
  ASSERT_NE(of.FindAttribute(49001), nullptr);
  // The user's name only fills the marker: its own markers stay as they are.
  std::vector<ZRString> names{of.FindAttribute(49000)->name, of.FindAttribute(49001)->name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<ZRString>{"Gliederung %2 100%", "Gliederung Bau"}));
  EXPECT_EQ(of.FindAttribute(49002), nullptr);
  const ZRDataFilter& gf = overhead->GetZRDataFilter();
  EXPECT_EQ(gf.GetAttributes().size(), 50u + 4 + 3);
  EXPECT_EQ(gf.FindAttribute(20455), nullptr);
  EXPECT_EQ(gf.FindAttribute(19273), nullptr);
}

TEST(FilterAttributes, CaptionsPerKindAndRemoveFilter) {
  host::SetResourceString(10441, "Box1");
  host::SetResourceString(18508, "Box2");
  host::SetResourceString(21350, "Box3");
  LvProject project;
  struct Case {
    LvKind kind;
    const char* box1;
    const char* box2;
    const char* box3;
  };
  for (const Case& c : {Case{LvKind::Auftrag, "Box1", "", "Box3"}, Case{LvKind::Angebot, "Box1", "Box2", "Box3"},
                        Case{LvKind::Vorwert, "Box1", "Box2", ""}, Case{LvKind::NachUnternehmer, "Box1", "Box2", ""}}) {
    ZRLV* lv = project.AddAnyLV(c.kind);
    lv->GetLVInterface();
    const ZRDataFilter& f = lv->GetZRDataFilter();
    SCOPED_TRACE(static_cast<int>(c.kind));
    EXPECT_EQ(f.GetVarChkBoxText(1), c.box1);
    EXPECT_EQ(f.GetVarChkBoxText(2), c.box2);
    EXPECT_EQ(f.GetVarChkBoxText(3), c.box3);
    // The subcontractor LV's interface offers its own attributes.
    if (c.kind == LvKind::NachUnternehmer) {
      EXPECT_NE(f.FindAttribute(16636), nullptr);
    }
  }
  ZRLV* lv = project.AddAnyLV(LvKind::Plain);
  ZRLVInterface* fields = lv->GetLVInterface();
  ZRDataFilter& f = lv->GetZRDataFilter();
  f.AddCondition(Make(2827, ZRDataFilter::kGreater, "1"));
  f.SetFilterName("Mein Filter");
  EXPECT_EQ(fields->GetFilterName(), "Mein Filter");
  f.SetAllAttributesNew(nullptr, 0);
  fields->RemoveFilter();
  EXPECT_TRUE(f.IsEmpty());
  EXPECT_EQ(fields->GetFilterName(), "");
  EXPECT_EQ(f.GetAttributes().size(), 82u);
}

// ---- the data filter stand-in -----------------------------------------------------

TEST(DataFilter, AndBindsTighterThanOrAndMissingValuesAreFalse) {
  ZRDataFilter f;
  f.AddAttribute(1, ZRDataFilter::kNumber, 0, 0, 0, "a");
  f.AddAttribute(2, ZRDataFilter::kText, 0, 0, 0, "b");
  f.AddAttribute(3, ZRDataFilter::kLineNumber, 0, 0, 0, "c");
  EXPECT_FALSE(f.IsEvaluatable());  // no conditions
  f.AddCondition(Make(1, ZRDataFilter::kGreater, "5"));
  f.AddCondition(Make(2, ZRDataFilter::kEqual, "x"));
  f.AddCondition(Make(3, ZRDataFilter::kLess, "2", true));
  ASSERT_TRUE(f.IsEvaluatable());
  auto supply = [&](double a, const char* b, std::vector<double> c, bool unusedA) {
    f.Reset();
    for (; !f.IsDone(); f.Next()) {
      if (f.GetAttributeId() == 1) unusedA ? f.SetValueUnused() : f.SetValue(a);
      if (f.GetAttributeId() == 2 && b) f.SetValue(ZRString(b));
      if (f.GetAttributeId() == 3) f.SetArray(c);
    }
  };
  std::vector<int> rows(3);
  supply(6, "x", {5, 5, 5}, false);
  EXPECT_EQ(f.Evaluate(rows, 1), 1);  // item terms hold for every row
  EXPECT_EQ(rows, (std::vector<int>{1, 1, 1}));
  supply(6, nullptr, {5, 1, 5}, false);
  EXPECT_EQ(f.Evaluate(rows, 1), 1);  // only row 1 through the "or"
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 0}));
  supply(6, "x", {5, 5}, true);  // a unused, row 2 has no line value
  EXPECT_EQ(f.Evaluate(rows, 1), 0);
  EXPECT_EQ(rows, (std::vector<int>{0, 0, 0}));
  // Without rows the item's own values decide; the list conditions are false.
  std::vector<int> none;
  supply(6, nullptr, {}, false);
  EXPECT_EQ(f.Evaluate(none, 1), 0);
  supply(1, nullptr, {}, false);
  f.AddCondition(Make(1, ZRDataFilter::kLess, "2", true));
  EXPECT_EQ(f.Evaluate(none, 1), 1);
  f.AddCondition(Make(99, ZRDataFilter::kEqual, "1"));
  EXPECT_FALSE(f.IsEvaluatable());  // an attribute nobody registered
}

// ---- item evaluation ------------------------------------------------------------------

class ItemFilterTest : public CostFixture {
 protected:
  explicit ItemFilterTest(LvKind kind = LvKind::Plain) : CostFixture(kind) {
    m_fields = m_lv->GetLVInterface();
    m_filter = &m_lv->GetZRDataFilter();
    m_text = new ZRLVTextPosition;
    m_lv->GetLVItemTree()->AddChild(m_group, m_text);
  }
  void Filter(std::initializer_list<Cond> conditions) {
    m_filter->Empty();
    for (const Cond& c : conditions) m_filter->AddCondition(c);
    m_lv->SetFilterState(1);
  }
  ZRLVInterface* m_fields = nullptr;
  ZRDataFilter* m_filter = nullptr;
  ZRLVTextPosition* m_text = nullptr;
};

TEST_F(ItemFilterTest, WithoutConditionsOrFilteringEveryItemIsIn) {
  for (ZRLVItem* item : std::vector<ZRLVItem*>{m_group, m_pos, m_pos2, m_ipos, m_text, m_lohnLine}) {
    item->SetKASfilterStatus(0);
    EXPECT_EQ(m_fields->IsInFilter(item, nullptr, nullptr), 1);
    EXPECT_EQ(item->GetKASfilterStatus(), 1);
  }
  m_filter->AddCondition(Make(2827, ZRDataFilter::kGreater, "1e9"));
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);  // the LV's filter flag is off
  m_lv->SetFilterState(1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_lohnLine, nullptr, nullptr), 0);  // lines are asked through their item
  EXPECT_EQ(m_fields->IsInFilter(nullptr, nullptr, nullptr), 0);
}

TEST_F(ItemFilterTest, LineConditionsMarkLinesAndTheirMainLine) {
  // Rates: the sub-line above the threshold, the material line below it.
  ASSERT_EQ(m_lohnLine->GetNumChilds(), 1);
  m_polierLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(500), "EUR"), 0);
  m_matLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(5), "EUR"), 0);
  m_lohnLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(900), "EUR"), 0);  // a main line's own rate is not compared
  ZRLVKostenAnsatzItem* above = m_polierLine;
  ZRLVKostenAnsatzItem* below = m_matLine;
  Filter({Make(4732, ZRDataFilter::kGreater, "100")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  EXPECT_EQ(above->GetConditionFilterState(), 1);
  EXPECT_NE(above->GetInKernFilter(), 0);
  EXPECT_EQ(below->GetConditionFilterState(), 0);
  EXPECT_EQ(below->GetInKernFilter(), 0);
  // The main line counts through its matching sub-line.
  EXPECT_EQ(m_lohnLine->GetConditionFilterState(), 1);
  EXPECT_EQ(m_pos->GetKASfilterStatus(), 1);

  // Nothing matches: the item is out and its lines are reset.
  Filter({Make(4732, ZRDataFilter::kGreater, "1e12")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  EXPECT_EQ(above->GetConditionFilterState(), 0);
  EXPECT_EQ(m_pos->GetKASfilterStatus(), 0);
  // An item without lines never matches a line condition.
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
}

TEST_F(ItemFilterTest, SecondItemQuantityTypeTextAndUnusedNumbers) {
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(3)), 0);
  m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  Filter({Make(8765, ZRDataFilter::kEqual, "10")});  // read as 2827
  m_filter->AddAttribute(8765, ZRDataFilter::kNumber, 0, 0, 0, "");
  EXPECT_EQ(m_fields->IsInFilter(m_pos, m_pos2, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  Filter({Make(4722, ZRDataFilter::kEqual, "VW")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, m_pos2, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  // A text position has no number for any attribute, not even "not equal".
  Filter({Make(2827, ZRDataFilter::kNotEqual, "12345")});
  EXPECT_EQ(m_fields->IsInFilter(m_text, nullptr, nullptr), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
}

TEST_F(ItemFilterTest, AdmittedPositionsDecideWithAHash) {
  ZRSmallHash<ZRLVItem*, ZRLVItem*> admitted;
  admitted.SetAt(m_pos2, m_pos2);
  Filter({Make(2827, ZRDataFilter::kGreaterEqual, "-1e15")});
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  m_pos2->SetLVMenge(ZRFormulaNumber(ZRNumber(1)), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, &admitted), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, &admitted), 0);   // admitted by the filter, not a key
  EXPECT_EQ(m_fields->IsInFilter(m_group, nullptr, &admitted), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_text, nullptr, &admitted), 0);
  // An internal position follows its position, whatever the filter said.
  ZRLVItem* owner = m_ipos->GetPosition();
  ASSERT_NE(owner, nullptr);
  Filter({Make(2827, ZRDataFilter::kGreater, "1e15")});
  admitted.SetAt(owner, owner);
  EXPECT_EQ(m_fields->IsInFilter(m_ipos, nullptr, &admitted), 1);
}

// A GLD system whose tree gives a position two shares.
class ShareTree : public ZRGLDTree {
 public:
  ZRPtrArray<ZRGLDItem*>* GetGroupItemArrayForLVItem(ZRLVItem* item) override {
    return item == holder ? &leaves : nullptr;
  }
  ZRLVItem* holder = nullptr;
  ZRPtrArray<ZRGLDItem*> leaves;
};
class ShareGld : public ZRGLD {
 public:
  ZRGLDTree* GetTree() override { return &tree; }
  ShareTree tree;
};

TEST_F(ItemFilterTest, ShareNotYetGivenToAGLDSystem) {
  auto* gld = new ShareGld;
  gld->SetName("G");
  ZRGLDPosItem a, b;
  a.SetAnteil(ZRNumber(30));
  b.SetAnteil(ZRNumber(45));
  gld->tree.holder = m_pos2;
  gld->tree.leaves.Add(&a);
  gld->tree.leaves.Add(&b);
  m_lv->GetGLDAggr().Add(gld);
  m_fields->BuildFilterList();
  ASSERT_NE(m_filter->FindAttribute(49000), nullptr);
  struct Case {
    ZRLVItem* item;
    const char* value;
  };
  for (const Case& c : {Case{m_pos2, "25"}, Case{m_pos, "100"}, Case{m_group, "0"}}) {
    Filter({Make(49000, ZRDataFilter::kEqual, c.value)});
    EXPECT_EQ(m_fields->IsInFilter(c.item, nullptr, nullptr), 1) << c.value;
  }
  // An index beyond the systems gives 0.
  m_filter->AddAttribute(49005, ZRDataFilter::kNumber, 0, 0, 0, "");
  Filter({Make(49005, ZRDataFilter::kEqual, "0")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
}

TEST_F(ItemFilterTest, KernelBitAndConditionState) {
  int found = -1;
  EXPECT_EQ(m_fields->FindItemInFilterKern(nullptr, nullptr, nullptr, found), 0);
  EXPECT_EQ(found, 0);
  m_pos->SetLVMenge(ZRFormulaNumber(ZRNumber(5)), 0);
  Filter({Make(2827, ZRDataFilter::kEqual, "5")});
  m_pos->SetTreeFilterState(3);
  EXPECT_EQ(m_fields->FindItemInFilterKern(m_pos, nullptr, nullptr, found), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(m_pos->GetConditionFilterState(), 1);
  EXPECT_TRUE(m_pos->IsInFilterKern());
  // Admitted but outside the tree filter's kernel.
  m_pos->SetTreeFilterState(2);
  EXPECT_EQ(m_fields->FindItemInFilterKern(m_pos, nullptr, nullptr, found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(m_pos->GetConditionFilterState(), 0);
  // Rejected: the kernel bit goes.
  m_pos->SetTreeFilterState(3);
  Filter({Make(2827, ZRDataFilter::kEqual, "6")});
  EXPECT_EQ(m_fields->FindItemInFilterKern(m_pos, nullptr, nullptr, found), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(m_pos->GetInKernFilter(), 0);
  EXPECT_EQ(m_pos->GetConditionFilterState(), 0);
}


// ---- values read otherwise than the field interface shows them ------------------------------

using Arg = ZRDataFilter::ParameterDescriptor;

Cond WithArguments(unsigned id, std::vector<Arg> arguments) {
  Cond c = Make(id, ZRDataFilter::kEqual, "1");
  c.arguments = std::move(arguments);
  return c;
}

// A GLD system whose tree connects one position to one group.
class ConnectTree : public ZRGLDTree {
 public:
  int IsConnect(ZRLVPosItem* position, ZRGLDGroupItem* group) override {
    return position == connected && group == target ? 1 : 0;
  }
  ZRLVItem* connected = nullptr;
  ZRGLDGroupItem* target = nullptr;
};
class ConnectGld : public ZRGLD {
 public:
  ZRGLDTree* GetTree() override { return &tree; }
  ConnectTree tree;
};

TEST_F(ItemFilterTest, GLDConditionNeedsTheExactSystemNameTheKeyAndTwoArguments) {
  auto* upper = new ConnectGld;
  upper->SetName("BAU");
  auto* gld = new ConnectGld;
  gld->SetName("Bau");
  auto* root = new ZRGLDGroupItem;
  root->SetKeyValue("0");
  auto* group = new ZRGLDGroupItem;
  group->SetKeyValue("A1");
  root->AddChild(group);
  gld->tree.SetRootItem(root);
  gld->tree.connected = m_pos2;
  gld->tree.target = group;
  m_lv->GetGLDAggr().Add(upper);
  m_lv->GetGLDAggr().Add(gld);
  EXPECT_EQ(m_fields->IsGLDCondition(m_pos2, "Bau", "A1"), 1);
  EXPECT_EQ(m_fields->IsGLDCondition(m_pos, "Bau", "A1"), 0);   // not connected
  EXPECT_EQ(m_fields->IsGLDCondition(m_pos2, "bau", "A1"), 0);  // letter case counts
  EXPECT_EQ(m_fields->IsGLDCondition(m_pos2, "Bau", "A2"), 0);  // no such group
  EXPECT_EQ(m_fields->IsGLDCondition(m_pos2, "Bau", ""), 0);
  EXPECT_EQ(m_fields->IsGLDCondition(nullptr, "Bau", "A1"), 0);

  Filter({WithArguments(9643, {Arg{ZRDataFilter::kText, "Bau"}, Arg{ZRDataFilter::kText, "A1"}})});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  // One argument, or a number argument: the condition receives no value.
  Filter({WithArguments(9643, {Arg{ZRDataFilter::kText, "Bau"}})});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
  Filter({WithArguments(9643, {Arg{ZRDataFilter::kText, "Bau"}, Arg{ZRDataFilter::kNumber, "A1"}})});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
}

TEST_F(ItemFilterTest, ScheduleConditionComparesScheduleNameAndTaskExactly) {
  auto* schedule = new ZRTimeSchedule;
  schedule->SetName("Bauzeitenplan");
  m_project.AdoptBO(schedule);
  ZRTimeScheduleItem* top = schedule->CreateRootItem("0");
  ZRTimeScheduleItem* task = top->AddChild("V1");
  task->SetDates(ZRDate(2026, 3, 1), ZRDate(2026, 3, 31));
  ASSERT_EQ(m_lv->GetLVGrunddaten()->SetTimeSchedule(schedule), 1);
  m_pos2->SetTsItemPtr(task);
  EXPECT_EQ(m_fields->IsTSCondition(m_pos2, "Bauzeitenplan", "V1"), 1);
  EXPECT_EQ(m_fields->IsTSCondition(m_pos2, "bauzeitenplan", "V1"), 0);
  EXPECT_EQ(m_fields->IsTSCondition(m_pos2, "Bauzeitenplan", "v1"), 0);
  EXPECT_EQ(m_fields->IsTSCondition(m_pos, "Bauzeitenplan", "V1"), 0);  // no task
  Filter({WithArguments(23056, {Arg{ZRDataFilter::kText, "Bauzeitenplan"}, Arg{ZRDataFilter::kText, "V1"}})});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);

  m_pos2->SetTsItemPtr(nullptr);
}

TEST_F(ItemFilterTest, RecipeLinesAreTestedThroughTheirRecipe) {
  // The second position holds only a recipe line (MAT and LOHN in the recipe).
  ZRLVKostenAnsatzItem* recipeLine = LineOn(m_pos2, nullptr, 1);
  recipeLine->SetRezept(m_rezept);
  Filter({Make(4730, ZRDataFilter::kEqual, "LOHN")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(recipeLine->GetConditionFilterState(), 1);
  EXPECT_NE(recipeLine->GetInKernFilter(), 0);
  EXPECT_EQ(m_pos2->GetKASfilterStatus(), 1);
  ZRPtrArray<ZRLVKostenAnsatzItem*>* own = recipeLine->GetRezeptKostenAnsatzArray();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->GetSize(), 2);
  EXPECT_EQ((*own)[0]->GetConditionFilterState(), 0);  // MAT
  EXPECT_EQ((*own)[1]->GetConditionFilterState(), 1);  // LOHN
  Filter({Make(4730, ZRDataFilter::kEqual, "NU")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
  EXPECT_EQ(recipeLine->GetConditionFilterState(), 0);

  // Without a line attribute 4730 in the filter the recipe is not asked.
  recipeLine->ResetRezeptKostenAnsatzArray();
  Filter({Make(4728, ZRDataFilter::kEqual, "LOHN kurz")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
  EXPECT_EQ(recipeLine->GetRezeptKostenAnsatzArray(), nullptr);
  // A recipe line that matched on its own ends the recipe test.
  Filter({Make(4730, ZRDataFilter::kContains, "")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(recipeLine->GetRezeptKostenAnsatzArray(), nullptr);

  // The recipe filter on its own: an unfiltered LV lets everything in, and only
  // cost-estimate lines have recipe lines.
  EXPECT_EQ(m_fields->IsInRezeptFilter(nullptr, m_pos2), 0);
  EXPECT_EQ(m_fields->IsInRezeptFilter(recipeLine, m_pos2), 1);
  m_lv->SetFilterState(0);
  EXPECT_EQ(m_fields->IsInRezeptFilter(nullptr, m_pos2), 1);
}

TEST_F(ItemFilterTest, LineTextsNumbersAndItemLists) {
  host::SetResourceString(23410, "Kost\tRez");
  m_filter->AddAttribute(4860, ZRDataFilter::kLineText, 0, 0, 0, "");  // offered in order LVs
  m_matLine->SetMenge(ZRFormulaExtendedNumber(ZRNumber(3)), 0);
  struct Case {
    Cond condition;
    ZRLVItem* in;
    ZRLVItem* out;
  };
  const Case cases[] = {
      {Make(4860, ZRDataFilter::kEqual, "Rez"), m_rezeptLine, m_matLine},
      {Make(4784, ZRDataFilter::kEqual, "m2"), m_matLine, m_lohnLine},
      {Make(5040, ZRDataFilter::kEqual, "F"), m_matLine, m_lohnLine},
      {Make(5040, ZRDataFilter::kEqual, "L"), m_lohnLine, m_matLine},
  };
  for (const Case& c : cases) {
    Filter({c.condition});
    SCOPED_TRACE(c.condition.attributeId);
    EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
    EXPECT_EQ(c.in->GetConditionFilterState(), 1);
    EXPECT_EQ(c.out->GetConditionFilterState(), 0);
  }
  // Missing parts of the line-kind text read "K" and "R".
  host::SetResourceString(23410, "");
  Filter({Make(4860, ZRDataFilter::kEqual, "K")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  EXPECT_EQ(m_rezeptLine->GetConditionFilterState(), 0);
  EXPECT_EQ(m_matLine->GetConditionFilterState(), 1);
  Filter({Make(4860, ZRDataFilter::kEqual, "R")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  EXPECT_EQ(m_rezeptLine->GetConditionFilterState(), 1);
}

TEST_F(ItemFilterTest, MaterialMatchFlagDatesAndFreeValues) {
  // The material group, as offer, order and previous-value LVs offer it.
  m_filter->AddAttribute(19273, ZRDataFilter::kInteger, 0, 0, 0, "");
  m_filter->AddAttribute(19541, ZRDataFilter::kDate, 0, 0, 0, "");
  // The match flag is offered as an integer and is now asked as one.
  m_pos->SetAbgleich(true);
  Filter({Make(19273, ZRDataFilter::kEqual, "1")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);
  Filter({Make(19273, ZRDataFilter::kEqual, "0")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);

  // Dates compare as dates; only position items and groups have a current date.
  m_pos->SetAktDatum(ZRDate(2026, 5, 4));
  Filter({Make(19541, ZRDataFilter::kGreater, "01.05.2026")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  Filter({Make(19541, ZRDataFilter::kLess, "01.05.2026")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  Filter({Make(19541, ZRDataFilter::kEqual, "kein Datum")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  m_pos2->SetAenderungsDatum(ZRDate(2026, 6, 1));
  Filter({Make(23231, ZRDataFilter::kEqual, "01.06.2026")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);

  // Free number and text belong to position items and groups only.
  m_pos->SetFreeNumber(ZRFormulaNumber(ZRNumber(7)));
  m_pos->SetFreeString("frei");
  Filter({Make(23800, ZRDataFilter::kEqual, "7"), Make(23799, ZRDataFilter::kEqual, "frei")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  Filter({Make(23799, ZRDataFilter::kNotEqual, "x")});
  EXPECT_EQ(m_fields->IsInFilter(m_group, nullptr, nullptr), 1);
}

TEST_F(ItemFilterTest, PreviousValueFlagsGiveOneEntryPerItem) {
  // 17621: one entry for position items, groups and text positions, 0 without previous value.
  Filter({Make(17621, ZRDataFilter::kEqual, "0")});
  for (ZRLVItem* item : std::vector<ZRLVItem*>{m_pos2, m_group, m_text})
    EXPECT_EQ(m_fields->IsInFilter(item, nullptr, nullptr), 1);
}

class OrderItemFilterTest : public ItemFilterTest {
 protected:
  OrderItemFilterTest() : ItemFilterTest(LvKind::Auftrag) {}
};

TEST_F(OrderItemFilterTest, PerformanceQuantitiesFollowTheReportingRules) {
  ZRLVCalculations* calc = m_lv->GetLVCalculations();
  ASSERT_TRUE(m_pos2->IsPartOfGesamtsummeKosten(calc, 1, 5, 1, 0, 0, 0));
  ASSERT_TRUE(m_pos->IsPartOfGesamtsummeKosten(calc, 1, 5, 1, 0, 0, 0));
  for (ZRLVLeistungsItem* item : std::vector<ZRLVLeistungsItem*>{m_pos, m_pos2, m_ipos})
    item->SetLeMengeNeu(ZRNumber(8), 0, 0);
  Filter({Make(3642, ZRDataFilter::kEqual, "8")});
  // A plain position reports its own quantity.
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  // A reportable position with children has none; its internal position, without
  // children of its own, reports through it.
  ASSERT_TRUE(m_pos->IsMeldepflichtig());
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_ipos, nullptr, nullptr), 1);
  // With flag 17 "X" the internal position must stand one level below the
  // position's reporting level.
  m_pos->SetFlag(17, 'X');
  m_pos->SetLMILevel(m_ipos->GetTypeLevel() - 1);
  EXPECT_EQ(m_fields->IsInFilter(m_ipos, nullptr, nullptr), 1);
  m_pos->SetLMILevel(m_ipos->GetTypeLevel());
  EXPECT_EQ(m_fields->IsInFilter(m_ipos, nullptr, nullptr), 0);
  // A position that does not report gives its internal positions nothing.
  m_pos->SetFlag(17, 1);
  EXPECT_EQ(m_fields->IsInFilter(m_ipos, nullptr, nullptr), 0);
  EXPECT_EQ(m_fields->IsInFilter(m_group, nullptr, nullptr), 0);

  // Invoiced quantities count only for positions in the type-4 price total.
  m_pos2->SetReMengeNeu(ZRNumber(4));
  Filter({Make(3643, ZRDataFilter::kEqual, "4")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr),
            m_pos2->IsPartOfGesamtsummePreise(calc, 1, 4, 1, 0, 0, 0) ? 1 : 0);
  EXPECT_EQ(m_fields->IsInFilter(m_group, nullptr, nullptr), 0);
}

TEST_F(OrderItemFilterTest, RecipeArraysAreRenewedAfterEachEvaluation) {
  m_rezeptLine->CreateRezeptKostenAnsatzArray();
  ASSERT_NE(m_rezeptLine->GetRezeptKostenAnsatzArray(), nullptr);
  Filter({Make(2827, ZRDataFilter::kGreater, "1e12")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  EXPECT_EQ(m_rezeptLine->GetRezeptKostenAnsatzArray(), nullptr);
}


class SFItemFilterTest : public ItemFilterTest {
 protected:
  SFItemFilterTest() : ItemFilterTest(LvKind::SFLV) {}
};

TEST_F(SFItemFilterTest, TypeCodeOfARowThatStandsForAnotherItem) {
  Filter({Make(11322, ZRDataFilter::kEqual, "KE")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, m_pos2, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  Filter({Make(11322, ZRDataFilter::kEqual, m_pos->GetShortCutofItemType().c_str())});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
}


TEST_F(ItemFilterTest, KnownErrorsOfTheItem) {
  // 23896 lists the ids of the errors known for the item, or one empty entry.
  m_lv->RegisterKnownErrorOrHintID(4711);
  m_lv->RegisterKnownErrorOrHintID(4712);
  m_lv->GetOrCreateKnownErrorOrHintMessage(4712)->Add(m_pos2);
  m_lv->GetOrCreateKnownErrorOrHintMessage(4711)->Add(m_pos2);
  Filter({Make(23896, ZRDataFilter::kEqual, "4711")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);
  Filter({Make(23896, ZRDataFilter::kNotEqual, "4711")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);  // one empty entry
  std::vector<unsigned> ids{99};
  EXPECT_TRUE(m_lv->GetKnownErrorOrHintIDsOfItem(ids, m_pos2));
  EXPECT_EQ(ids, (std::vector<unsigned>{4712, 4711}));
  EXPECT_FALSE(m_lv->GetKnownErrorOrHintIDsOfItem(ids, m_pos));
  EXPECT_TRUE(ids.empty());
}

TEST_F(ItemFilterTest, CompletionTextOfTheScheduleTask) {
  host::SetResourceString(23832, "nicht fertig");
  auto* schedule = new ZRTimeSchedule;
  m_project.AdoptBO(schedule);
  ZRTimeScheduleItem* task = schedule->CreateRootItem("0")->AddChild("V1");
  task->SetDates(ZRDate(2026, 3, 1), ZRDate(2026, 3, 31));
  m_pos2->SetTsItemPtr(task);
  ASSERT_NE(m_lv->GetRootForITL(), nullptr);
  Filter({Make(23831, ZRDataFilter::kEqual, "nicht fertig")});
  m_filter->AddAttribute(23831, ZRDataFilter::kText, 0, 0, 0, "");
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 0);  // no key date yet
  // The task ends before the day after the key date and is not done.
  m_lv->GetLVGrunddaten()->SetStichtagNeu(ZRDate(2026, 4, 15));
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 0);  // no task: empty text
  Filter({Make(23831, ZRDataFilter::kEqual, "")});
  EXPECT_EQ(m_fields->IsInFilter(m_pos, nullptr, nullptr), 1);
  // Still within its dates.
  m_lv->GetLVGrunddaten()->SetStichtagNeu(ZRDate(2026, 3, 10));
  EXPECT_EQ(m_fields->IsInFilter(m_pos2, nullptr, nullptr), 1);
  m_pos2->SetTsItemPtr(nullptr);
}

}  // namespace
}  // namespace korvel::test::fields_item_filter_test