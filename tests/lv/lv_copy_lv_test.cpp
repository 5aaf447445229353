// Copying an LV into another: basic data, award data per cost type, the item
// tree with its cost estimates, and the item copy with its parameters
// (selection, flag reset, fixed prices, previous-value mode, map).

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "common/CostFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "common/RoundTrip.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVCopyParam.h"
#include "lv/ZRLVGrunddaten.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRObjIdUtil.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVComponentContainer.h"
#include "positions/ZRLVParameter.h"

namespace korvel::test::lv_copy_lv_test {
namespace {

// The OZs of the subtree in pre-order ("-" for an empty OZ).
std::vector<std::string> Ozs(ZRNode* node) {
  std::vector<std::string> out;
  std::vector<ZRNode*> stack{node};
  while (!stack.empty()) {
    ZRNode* n = stack.back();
    stack.pop_back();
    // A node of another kind adds no entry, but its children are still visited.
    if (auto* s = dynamic_cast<ZRLVLeistungsItem*>(n)) out.push_back(s->GetOrdnungsZahl().empty() ? "-" : s->GetOrdnungsZahl());
    // The stack gives back the last node pushed, so children go on from last to first. Child 0 is
    // then handled next, with its whole subtree before child 1, which gives the pre-order.
    for (int i = n->GetNumChilds() - 1; i >= 0; --i) stack.push_back(n->GetChildAt(i));
  }
  return out;
}

// The result is null when the child is not a ZRLVLeistungsItem. The node itself must not be null,
// so nested calls rely on the outer child being there. The index counts from 0.
ZRLVLeistungsItem* Child(ZRNode* node, int index) { return dynamic_cast<ZRLVLeistungsItem*>(node->GetChildAt(index)); }

// Frees an unattached copy.
struct CopyHolder {
  // CopyItemTree writes its result here, and null means that nothing was copied and nothing has to
  // be freed. Since the destructor does the work, the copy is also freed when an ASSERT leaves the
  // test early.
  ZRLVItem* item = nullptr;
  ~CopyHolder() {
    if (item) item->Delete();
  }
};

// The source is m_lv from CostFixture: group 01 with position 01.10 (m_pos), its internal position
// 01.10.1 (m_ipos) and position 01.20 (m_pos2). The fixture adds a second LV of the same project
// as the target, with nothing in its tree but the root.
class CopyLvTest : public CostFixture {
 protected:
  CopyLvTest() {
    m_target = m_project.AddSpyLV(LvKind::Plain, "Ziel");
    // The tests set realLoad before they ask an LV for its tree, also after loading it again from
    // the file. Keep that order when adding a test.
    Spy(m_target)->realLoad = true;
    m_targetRoot = m_target->GetLVItemTree()->GetRoot();
  }
  // Sets both filter states together, 2 and 1 for an item that is in, 0 and 0 for one that is out,
  // so that no item keeps half of an earlier setting.
  void MarkInFilter(ZRLVItem* item, bool in) {
    item->SetTreeFilterState(in ? 2 : 0);
    item->SetConditionFilterState(in ? 1 : 0);
  }
  ZRLV* m_target = nullptr;
  ZRNode* m_targetRoot = nullptr;
};

TEST_F(CopyLvTest, CopiesTheTreeAfterTheTargetsOwnItemsAndReachesTheFile) {
  LineOn(m_pos2, m_mat, 3);
  // The target gets a group before the copy, to show that copied items go behind what is there: 09
  // stays at index 0, and the copied 01 gets index 1, the index used below.
  auto* own = new ZRLVGroup;
  own->SetOrdnungsZahl("09");
  m_target->GetLVItemTree()->AddChild(ZRLVItem::FromNode(m_targetRoot), own);

  ZRLV::VorwertMap map(8);
  ZRLVCopyParam param(m_lv, m_target);
  ASSERT_EQ(m_target->CopyLv(m_lv, &param, &map, 1, 0), 1);

  EXPECT_EQ(Ozs(m_targetRoot), (std::vector<std::string>{"-", "09", "01", "01.10", "01.10.1", "01.20"}));
  // The source keeps its tree; the copies are new objects of the target.
  EXPECT_EQ(Ozs(m_root), (std::vector<std::string>{"-", "01", "01.10", "01.10.1", "01.20"}));
  ZRLVLeistungsItem* group = Child(m_targetRoot, 1);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(group, m_group);
  EXPECT_EQ(group->GetLv(0), m_target);
  ZRLVLeistungsItem* pos2 = Child(group, 1);
  ASSERT_NE(pos2, nullptr);
  EXPECT_EQ(pos2->GetLv(0), m_target);

  // The cost estimate of the childless position is a copy of its own.
  ZRLVKostenAnsatzItem* root = pos2->GetRealKostenAnsatzTree();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root, m_pos2->GetRealKostenAnsatzTree());
  EXPECT_EQ(root->GetPosition(), pos2);
  ASSERT_EQ(root->GetNumChilds(), 1);
  auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildAt(0));
  EXPECT_EQ(line->GetKostenArt(), m_mat);
  // The position with children carries no estimate of its own in the copy.
  EXPECT_EQ(Child(group, 0)->GetRealKostenAnsatzTree(), nullptr);

  // Old -> new pairs, but none for the source root (its temporary copy is gone).
  EXPECT_FALSE(map.Find(m_root));
  ASSERT_TRUE(map.Find(m_group));
  EXPECT_EQ(map.GetAt(m_group), group);
  EXPECT_EQ(map.GetAt(m_pos2), pos2);
  // Cost lines get no pair in this run. The selection tests further down show the map taking them
  // when m_alleZuordnen is 1.
  EXPECT_FALSE(map.Find(m_lohnLine));

  // Saved through the target: a new connection reads the copied tree.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLV*>(second->LoadObject(m_target->GetObjId()));
  ASSERT_NE(back, nullptr);
  Spy(back)->realLoad = true;
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  EXPECT_EQ(Ozs(back->GetLVItemTree()->GetRoot()),
            (std::vector<std::string>{"-", "09", "01", "01.10", "01.10.1", "01.20"}));
  auto* backPos2 = Child(Child(back->GetLVItemTree()->GetRoot(), 1), 1);
  ASSERT_NE(backPos2, nullptr);
  ASSERT_NE(backPos2->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(backPos2->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
  // The copy was stored under an id of its own and did not overwrite the record of the source
  // position.
  EXPECT_FALSE(backPos2->GetObjId() == m_pos2->GetObjId());
}

TEST_F(CopyLvTest, ACopiedPositionKeepsItsFormulaParametersAndTakesOnlyTheColumnsACopyTakes) {
  // The source position: L = 3 as a value, B as a definition, and the LV
  // quantity 2*&L&.
  auto param = [&](const char* mark, double value, int flag) {
    auto* p = new ZRLVParameter;
    p->SetKennzeichen(mark);
    p->SetBezeichnung(ZRString(mark) + " lang");
    // Only NaN differs from itself, so NaN stands for "no value" here: L gets 3, while SetWert is
    // skipped for B, which stays a definition.
    if (value == value) p->SetWert(ZRNumber(value));
    p->SetFlag(flag);
    m_pos2->AddToParameter(p);
  };
  param("L", 3, 1);
  param("B", std::numeric_limits<double>::quiet_NaN(), 0);
  ZRFormulaNumber q;
  q.SetFormulaText("2*&L&");
  m_pos2->SetVAMenge(ZRFormulaNumber(ZRNumber(5)), 1);
  m_pos2->SetLVMenge(q, 1);
  // A position reads parameter values through its temporary reference
  // position: itself here, as a previous-value position does for the item
  // that references it.
  auto recalc = [](ZRLVPosition* pos) {
    pos->SetTempRefPos(pos);
    pos->RecalcLVMenge();
    // The reference is taken back right after the calculation, so the copy below starts from a
    // position that does not refer to itself.
    pos->SetTempRefPos(nullptr);
  };
  recalc(m_pos2);
  // 2*&L& with L = 3 gives 6. Checking this on the source first makes sure that the 6 expected in
  // the copy has something to come from.
  ASSERT_DOUBLE_EQ(ZRNumber(m_pos2->GetLVMenge()).GetRawValue(), 6);
  // Columns a copy takes ...
  m_pos2->SetVVMengeAngebot(ZRNumber(4));
  m_pos2->SetGKTMenge(ZRNumber(7));
  m_pos2->SetUrsNummer(ZRNumber(11));
  m_pos2->SetUrsHersteller("Hersteller");
  m_pos2->SetUrsTOV(ZRNumber(12));
  m_pos2->SetUrsKatalogStr("Katalog");
  m_pos2->SetUrsEp(ZRNumber(13));
  m_pos2->SetKeyVTW("CHF");
  m_pos2->SetVorwertFaktorLeistung(ZRFormulaNumber(ZRNumber(2)));
  // ... and columns it does not.
  m_pos2->SetDEMenge(ZRNumber(9), 1);
  m_pos2->SetBasisdatenMengenReferenz(ZRNumber(7));
  m_pos2->SetNuLeKoeffizient(ZRNumber(0.5));

  ZRLV::VorwertMap map(8);
  ZRLVCopyParam copyParam(m_lv, m_target);
  ASSERT_EQ(m_target->CopyLv(m_lv, &copyParam, &map, 1, 0), 1);
  ASSERT_TRUE(map.Find(m_pos2));
  auto* copy = dynamic_cast<ZRLVPosition*>(map.GetAt(m_pos2));
  ASSERT_NE(copy, nullptr);

  // Runs on the copy in memory and again on the position read back from the file, so both have to
  // meet the same rules. The quantity is checked twice: 6 must be there before a recalculation,
  // and the recalculation must reach 6 again from the copy's own parameters.
  auto checkParameters = [&recalc](ZRLVPosition* item, ZRLVPosItem* source) {
    ZRLVParameter* l = item->GetParameterWert("L");
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l, source->GetParameterWert("L"));
    // A parameter has to refer to the position that holds it. One that still pointed to m_pos2
    // would tie the copy to the source.
    EXPECT_EQ(l->GetPosRef(), item);
    EXPECT_DOUBLE_EQ(l->GetWert().GetRawValue(), 3);
    ASSERT_NE(item->GetParameter("B"), nullptr);
    EXPECT_EQ(item->GetParameter("B")->GetBezeichnung(), "B lang");
    EXPECT_DOUBLE_EQ(ZRNumber(item->GetLVMenge()).GetRawValue(), 6);
    recalc(item);
    EXPECT_DOUBLE_EQ(ZRNumber(item->GetLVMenge()).GetRawValue(), 6);
    EXPECT_EQ(item->GetLVMenge().GetFormulaText(), "2*&L&");
  };
  checkParameters(copy, m_pos2);

  const std::vector<std::string> copied = {"LVMENGE", "VAMENGE", "VVMENGE", "GKTMENGE", "URSNUMMER", "URSHERSTELLER",
                                           "URSTOV",  "URSKATALOG", "URSEP", "VTW", "VWFAKTLEIST"};
  const std::vector<std::string> notCopied = {"DEMENGE", "IPDME", "NULEKOEFF"};
  const auto source = CaptureColumns(m_pos2);
  auto checkColumns = [&](ZRLVPosItem* item) {
    const auto columns = CaptureColumns(item);
    for (const std::string& c : copied) EXPECT_EQ(columns.at(c), source.at(c)) << c;
    // These columns were given values in the source above, so a null in the copy shows that they
    // were left out and not that there was nothing to take.
    for (const std::string& c : notCopied) EXPECT_EQ(columns.at(c), RtValue::OfNull()) << c;
  };
  checkColumns(copy);

  // Saved through the target: a new connection reads the same position, its
  // parameter rows and the same quantity.
  std::unique_ptr<ZRDatabase> second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<ZRLV*>(second->LoadObject(m_target->GetObjId()));
  ASSERT_NE(back, nullptr);
  Spy(back)->realLoad = true;
  ASSERT_NE(back->GetLVItemTree(), nullptr);
  std::vector<ZRLVParameter*> rows;
  back->GetFormelParameterAggr().GetAll(rows);
  // Two rows, one for L and one for B: a parameter without a value is stored as well.
  EXPECT_EQ(rows.size(), 2u);
  // The item is looked up by its OZ, because the pointers of the first connection mean nothing in
  // the objects of the second.
  auto* backCopy = dynamic_cast<ZRLVPosition*>(back->GetItemPtr(copy->GetOrdnungsZahl()));
  ASSERT_NE(backCopy, nullptr);
  checkParameters(backCopy, m_pos2);
  checkColumns(backCopy);
}

TEST_F(CopyLvTest, AnEmptySourceAddsNothingButTheReplacementsStillRunOverTheTarget) {
  ZRLV* empty = m_project.AddSpyLV(LvKind::Plain, "Leer");
  Spy(empty)->realLoad = true;
  // A position the target had before, with a MAT line the map does not carry.
  auto* before = new ZRLVPosition;
  before->SetOrdnungsZahl("05");
  m_target->GetLVItemTree()->AddChild(ZRLVItem::FromNode(m_targetRoot), before);
  LineOn(before, m_mat, 1);
  m_target->GetLVGrunddaten()->SetKostenstruktur(m_costs);

  ZRLVCopyParam param(empty, m_target);
  param.m_kostenstrukturModus = 1;
  param.m_kostenstruktur = m_costs;
  param.m_kostenartenDict = new ZRLV::KostenartMap(8);
  param.m_kostenartenDict->SetAt(m_lohn, m_lohn);
  // Cleared after the setup, so that the one entry expected at the end comes from CopyLv.
  Spy(m_target)->mustRecalcIds.clear();
  EXPECT_EQ(m_target->CopyLv(empty, &param, nullptr, 0, 1), 1);
  EXPECT_EQ(Ozs(m_targetRoot), (std::vector<std::string>{"-", "05"}));
  // The map has an entry for m_lohn alone, so the MAT line finds no replacement and is removed. It
  // was the only line, and the estimate goes with it, which leaves null and not an empty root.
  EXPECT_EQ(before->GetRealKostenAnsatzTree(), nullptr);
  // With a database: recalculated.
  EXPECT_EQ(Spy(m_target)->mustRecalcIds.size(), 1u);
}

TEST_F(CopyLvTest, ATargetThatMayNotChangeCopiesNothing) {
  ZRGLD gld;
  // The active GLD is what bars the target from changes, and CopyLv then answers 0. The pointer
  // leads to a local object while m_target belongs to the fixture and lives longer, so it has to
  // be taken back before the test ends.
  m_target->SetActiveGLDPtr(&gld);
  EXPECT_EQ(m_target->CopyLv(m_lv, nullptr, nullptr, 1, 1), 0);
  m_target->SetActiveGLDPtr(nullptr);
  EXPECT_EQ(Ozs(m_targetRoot), (std::vector<std::string>{"-"}));
}

TEST_F(CopyLvTest, WithoutDatabaseThereIsNoSaveRecalculationOrCount) {
  std::unique_ptr<ZRLV> source = LvProject::MakeSpyLV(LvKind::Plain);
  std::unique_ptr<ZRLV> target = LvProject::MakeSpyLV(LvKind::Plain);
  Spy(source)->realLoad = Spy(target)->realLoad = true;
  // Asks for the tree once before the list is cleared, so that whatever this first access records
  // is not counted against the copy.
  target->GetLVItemTree();
  Spy(target)->mustRecalcIds.clear();
  ZRLVItemTree* tree = source->GetLVItemTree();
  auto* pos = new ZRLVPosition;
  pos->SetOrdnungsZahl("1");
  tree->AddChild(ZRLVItem::FromNode(tree->GetRoot()), pos);
  EXPECT_EQ(target->CopyLv(source.get(), nullptr, nullptr, 1, 1), 1);
  EXPECT_TRUE(Spy(target)->mustRecalcIds.empty());
  // The count stays 0 although position 1 is in the tree, as the next check shows. Without a
  // database the copy itself succeeds, but the stored number of positions is not brought up to
  // date.
  EXPECT_EQ(target->GetLVItemTree()->GetNumPositions(), 0);
  EXPECT_EQ(Ozs(target->GetLVItemTree()->GetRoot()), (std::vector<std::string>{"-", "1"}));
}

TEST_F(CopyLvTest, AFilteredSourceCopiesOnlyWhatIsInTheFilter) {
  // m_ipos is marked as in the filter and is still missing from the result, because its parent
  // m_pos is out: an item that is left out takes its whole subtree with it.
  for (ZRLVItem* item : std::vector<ZRLVItem*>{m_root, m_group, m_pos2, m_ipos}) MarkInFilter(item, true);
  MarkInFilter(m_pos, false);  // its internal position goes with it
  LineOn(m_pos2, m_mat, 2);
  auto* lines = dynamic_cast<ZRLVKostenAnsatzItem*>(m_pos2->GetRealKostenAnsatzTree());
  MarkInFilter(lines, true);
  auto* in = dynamic_cast<ZRLVKostenAnsatzItem*>(lines->GetChildAt(0));
  MarkInFilter(in, true);
  ZRLVKostenAnsatzItem* out = Line(lines, m_lohn);
  // The filter reaches into the cost estimate too. The estimate root and the MAT line are in, this
  // line is out, so one of the two lines arrives in the copy.
  MarkInFilter(out, false);
  m_lv->SetFilterState(1);
  ASSERT_EQ(m_target->CopyLv(m_lv, nullptr, nullptr, 0, 0), 1);
  m_lv->SetFilterState(0);
  EXPECT_EQ(Ozs(m_targetRoot), (std::vector<std::string>{"-", "01", "01.20"}));
  // With 01.10 left out, 01.20 is the first child of the copied group, hence index 0 and not 1 as
  // in the source.
  ZRLVLeistungsItem* pos2 = Child(Child(m_targetRoot, 0), 0);
  ASSERT_NE(pos2->GetRealKostenAnsatzTree(), nullptr);
  EXPECT_EQ(pos2->GetRealKostenAnsatzTree()->GetNumChilds(), 1);
}

TEST_F(CopyLvTest, CopyGrunddatenTakesTheListedFieldsAndAStructureOfItsOwn) {
  ZRLVGrunddaten* src = m_lv->GetLVGrunddaten();
  src->SetBearbeiter("Meier");
  src->SetAuftraggeber("Stadt");
  src->SetAuftragnehmer("Bau AG");
  src->SetFaktor(ZRNumber(1.5));
  src->SetMehrwertsteuer(ZRNumber(19));
  src->SetBemerkung("Notiz");
  src->SetPeriode(4);
  src->SetKasVergabe(7);  // not among the copied fields
  src->SetOZStrukt(new ZRStructure(ZRString("11PPPP"), 0));
  src->SetStundenstruktur(m_hours);
  src->SetRezept(m_recipes);

  ZRLVCopyParam param(m_lv, m_target);
  param.m_stundenstrukturModus = 2;
  param.m_rezeptModus = 1;
  param.m_rezeptverzeichnis = nullptr;
  m_target->CopyGrunddaten(src, &param);
  ZRLVGrunddaten* gd = m_target->GetLVGrunddaten();
  EXPECT_EQ(gd->GetBearbeiter(), "Meier");
  EXPECT_EQ(gd->GetAuftraggeber(), "Stadt");
  EXPECT_EQ(gd->GetAuftragnehmer(), "Bau AG");
  EXPECT_TRUE(gd->GetFaktor() == ZRNumber(1.5));
  EXPECT_TRUE(gd->GetMehrwertsteuer() == ZRNumber(19));
  EXPECT_EQ(gd->GetBemerkung(), "Notiz");
  EXPECT_EQ(gd->GetPeriode(), 4);
  EXPECT_NE(gd->GetKasVergabe(), 7);
  ASSERT_NE(gd->GetOZStruktPtr(), nullptr);
  // The mask is the same but the object is not: each LV has its own structure, so a later change
  // to one can't reach the other.
  EXPECT_NE(gd->GetOZStruktPtr(), src->GetOZStruktPtr());
  EXPECT_EQ(gd->GetOZStruktPtr()->GetMask(), src->GetOZStruktPtr()->GetMask());
  // Modes: 0 keeps the source's, 2 none, 1 the chosen one (none chosen here).
  EXPECT_EQ(gd->GetKostenstrukturPtr(), m_costs);
  EXPECT_EQ(gd->GetStundenstrukturPtr(), nullptr);
  EXPECT_EQ(gd->GetRezeptVerzPtr(), nullptr);
}

TEST_F(CopyLvTest, PreviousValueModeTwoRemovesTheTargetsPreviousValueLvs) {
  ZRLV* vw = m_project.AddSpyLV(LvKind::Vorwert, "VW");
  ASSERT_EQ(m_target->GetLVGrunddaten()->AddVorwert(vw), 1);
  ZRLVCopyParam keep(m_lv, m_target);
  ZRLV* vw2 = m_project.AddSpyLV(LvKind::Vorwert, "VW2");
  m_lv->GetLVGrunddaten()->AddVorwert(vw2);
  m_target->CopyGrunddaten(m_lv->GetLVGrunddaten(), &keep);
  // The target had one previous-value LV and the source brings another, so 1 + 1 = 2: with the
  // default mode the copy adds to the target's list and does not replace it.
  EXPECT_EQ(m_target->GetLVGrunddaten()->GetAnzVorwert(), 2);
  ZRLVCopyParam drop(m_lv, m_target);
  drop.m_vorwertModus = 2;
  m_target->CopyGrunddaten(m_lv->GetLVGrunddaten(), &drop);
  // Mode 2 ends at 0, not at 1: the target's own entries go, and the source's VW2 is not taken
  // over either.
  EXPECT_EQ(m_target->GetLVGrunddaten()->GetAnzVorwert(), 0);
}

// An offer LV that keeps its award data records in a plain aggregate.
class OfferLv : public LvSpyOf<ZRLVAngebot> {
 public:
  // The records belong to this object from AddKartDaten until RemoveKartDaten or this destructor
  // deletes them. The dictionary holds further pointers to the same records.
  ~OfferLv() override {
    for (ZRLVKartDaten* r : records) delete r;
  }
  std::vector<ZRLVKartDaten*> records;
  std::unique_ptr<ZRLVKartenWerteDict> dict;
  // Builds the dictionary on the first call. A record without a cost type has no key and is left
  // out. Once built, it stays as it is until DiscardKartenWerteDict drops it, so a record added in
  // between appears only after the next build.
  ZRLVKartenWerteDict* GetKartenWerteDict() override {
    if (!dict) {
      dict = std::make_unique<ZRLVKartenWerteDict>(8);
      for (ZRLVKartDaten* r : records)
        if (r->GetKostenart()) dict->SetAt(r->GetKostenart(), r);
    }
    return dict.get();
  }
  // Answers null when no dictionary has been built, and does not build one, so a caller can look
  // without causing the work.
  ZRLVKartenWerteDict* GetBuiltKartenWerteDict() override { return dict.get(); }
  void DiscardKartenWerteDict() override { dict.reset(); }
  int AddKartDaten(ZRLVKartDaten* r) override {
    records.push_back(r);
    return 1;
  }
  void RemoveKartDaten(ZRLVKartDaten* r) override {
    for (auto it = records.begin(); it != records.end(); ++it)
      if (*it == r) {
        // Once a record is erased the iterator is no longer valid, so the method returns at once.
        // A record that is not in the list changes nothing.
        delete r;
        records.erase(it);
        return;
      }
  }
};

TEST_F(CopyLvTest, AwardDataReplaceTheOfferLvsOwnAndNullMappedCostTypesKeepNoEntry) {
  OfferLv source, target, plain;
  source.AddKartDaten(new ZRLVKartDaten(m_mat));
  source.AddKartDaten(new ZRLVKartDaten(m_lohn));
  target.AddKartDaten(new ZRLVKartDaten(m_nu));
  target.GetKartenWerteDict();  // built: its records go

  ZRLVCopyParam param;
  param.m_kostenartenDict = new ZRLV::KostenartMap(8);
  // Two different cases: m_lohn is mapped to null, m_mat is not in the map at all. The unmapped
  // MAT record keeps its cost type, the LOHN record is copied without one. That gives two records,
  // but one dictionary entry and one record without a type.
  param.m_kostenartenDict->SetAt(m_lohn, nullptr);
  target.CopyNachlassFaktor(&source, &param);
  ASSERT_EQ(target.records.size(), 2u);
  ZRLVKartenWerteDict* dict = target.GetKartenWerteDict();
  EXPECT_TRUE(dict->Find(m_mat));
  EXPECT_FALSE(dict->Find(m_nu));
  EXPECT_EQ(dict->GetCount(), 1);
  int withoutType = 0;
  for (ZRLVKartDaten* r : target.records) {
    withoutType += r->GetKostenart() == nullptr ? 1 : 0;
    // Each OfferLv deletes its own records, so a record shared between source and target would be
    // deleted twice at the end of the test.
    for (ZRLVKartDaten* s : source.records) EXPECT_NE(r, s);
  }
  EXPECT_EQ(withoutType, 1);

  // A plain LV keeps no award data: nothing happens.
  ZRLV other;
  other.CopyNachlassFaktor(&source, &param);
  EXPECT_EQ(source.records.size(), 2u);
}

TEST_F(CopyLvTest, ResetFlagsTakeTheirDefaultsOnTheCopyOnly) {
  // Flag 18 "R": a subcontracted position, taken over.
  m_pos2->SetFlag(18, 'R');
  m_pos2->SetFlag(1, 'J');
  // Keeps the flags as a string of its own from before the copy, so that the comparison at the end
  // would show a change made to the source.
  const ZRString sourceFlags = m_pos2->GetFlagArray();
  ZRLVCopyParam param;
  param.m_kennzeichenZuruecksetzen = 1;
  // The call below passes false as its third argument. Without parameters that leaves out a
  // position whose flag 18 is 'R', as a later test shows, but with the parameters set here the
  // position is copied.
  param.m_uebernahme = 1;
  CopyHolder c;
  m_target->CopyItemTree(m_pos2, c.item, false, &param, nullptr, 0);
  auto* copy = dynamic_cast<ZRLVPosition*>(c.item);
  ASSERT_NE(copy, nullptr);
  // Pairs of flag id and expected default, not sorted by id. A default is 'N', a blank or 0, and
  // that 0 is the number, not the character '0'. Flag 1 is the telling one, since the source holds
  // 'J' there.
  const struct {
    int id;
    int c;
  } expected[] = {{0, 'N'}, {1, 'N'}, {2, 'N'},  {5, ' '},  {6, ' '},  {4, 'N'},  {7, ' '},  {3, ' '},
                  {9, ' '}, {10, 0},  {12, 0},   {8, ' '},  {11, ' '}, {20, ' '}, {22, ' '}, {26, 0}};
  for (const auto& e : expected) EXPECT_EQ(copy->GetFlag(e.id), e.c) << "flag " << e.id;
  EXPECT_EQ(copy->GetFlag(18), 'N');
  EXPECT_FALSE(copy->IsNU());
  EXPECT_EQ(ZRString(m_pos2->GetFlagArray()), sourceFlags);
  EXPECT_TRUE(m_pos2->IsNU());
  EXPECT_TRUE(korvel::pid::IsNull(copy->GetObjId()));
}

TEST_F(CopyLvTest, InternalPositionsAndGroupsResetTheirOwnFlagsAndAnOrderLvTakesTheReportingOption) {
  ZRLVCopyParam param;
  param.m_kennzeichenZuruecksetzen = 1;
  CopyHolder group, intern;
  m_target->CopyItemTree(m_ipos, intern.item, false, &param, nullptr, 0);
  auto* ipos = dynamic_cast<ZRLVLeistungsItem*>(intern.item);
  ASSERT_NE(ipos, nullptr);
  EXPECT_EQ(ipos->GetFlag(28), 'N');
  EXPECT_EQ(ipos->GetFlag(29), ' ');
  EXPECT_EQ(ipos->GetFlag(38), ' ');
  param.m_auswahlAktiv = 0;
  ZRLVCopyParam groupParam;
  groupParam.m_kennzeichenZuruecksetzen = 1;
  groupParam.m_auswahlAktiv = 1;  // without m_auswahlUnterhalb the selection does not apply
  m_target->CopyItemTree(m_group, group.item, false, &groupParam, nullptr, 0);
  auto* g = dynamic_cast<ZRLVLeistungsItem*>(group.item);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetFlag(40), 'N');
  EXPECT_EQ(g->GetFlag(41), 0);
  EXPECT_EQ(g->GetFlag(42), 0);
  // Both positions, 01.10 and 01.20, came along. Had the selection applied, the group would have
  // arrived without children, since no list names it.
  EXPECT_EQ(g->GetNumChilds(), 2);

  OptionScope options;
  // The option is set before the order LV is created and copies the position. The two checks at
  // the end expect flag 17 and the LMI level that an order LV gives its copy under this setting.
  options.Set(21320, "23");
  ZRLV* order = m_project.AddSpyLV(LvKind::Auftrag, "Auftrag");
  Spy(order)->realLoad = true;
  CopyHolder reported;
  order->CopyItemTree(m_pos2, reported.item, false, &param, nullptr, 0);
  auto* pos = dynamic_cast<ZRLVPosition*>(reported.item);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->GetFlag(17), 'X');
  EXPECT_EQ(pos->GetLMILevel(), 3);
}

TEST_F(CopyLvTest, SubcontractedAndRevenuePositionsAreLeftOutUnlessInclusive) {
  m_pos2->SetFlag(18, 'R');
  CopyHolder plain, inclusive;
  m_target->CopyItemTree(m_pos2, plain.item, false, nullptr, nullptr, 0);
  // Leaving a position out shows as a null result. The source does not change between the two
  // calls, so the third argument alone makes the difference.
  EXPECT_EQ(plain.item, nullptr);
  m_target->CopyItemTree(m_pos2, inclusive.item, true, nullptr, nullptr, 0);
  EXPECT_NE(inclusive.item, nullptr);
}

TEST_F(CopyLvTest, FixingTakesTheFixedPriceRoundedAndNothingWhenBothPricesAreEmpty) {
  ZRLVCopyParam param;
  param.m_einheitsPreiseFixieren = 1;
  CopyHolder none;
  m_target->CopyItemTree(m_pos2, none.item, false, &param, nullptr, 0);
  ASSERT_NE(none.item, nullptr);
  // Neither price is set in the source, so the fixed price stays empty. An empty price is not the
  // same as a price of 0.
  EXPECT_TRUE(dynamic_cast<ZRLVPosition*>(none.item)->GetEinheitsPreisFixed().IsEmpty());

  // Four decimals, so that a copy which took the price over without rounding to fewer places would
  // be noticed. The expected value comes from the conversion manager's own rounding and not from a
  // number written here.
  const ZRCurrencyNumber price(ZRNumber(12.3456), "EUR");
  m_pos2->SetEinheitsPreisFixed(price, ZRString());
  CopyHolder fixed;
  m_target->CopyItemTree(m_pos2, fixed.item, false, &param, nullptr, 0);
  const ZRCurrencyNumber got = dynamic_cast<ZRLVPosition*>(fixed.item)->GetEinheitsPreisFixed();
  EXPECT_TRUE(got.GetValue() == theCurrencyConversionManager.RoundEPPreis(price).GetValue());
}

TEST_F(CopyLvTest, PreviousValueModeTwoEmptiesTheReferenceTextsEvenWithoutPreviousValue) {
  m_pos2->SetVorwertOz("7.1");
  m_pos2->SetOriginLV("Alt");
  ZRLVCopyParam param;
  param.m_vorwertModus = 2;
  // This parameter works independently of the previous-value mode and is tested in the same call:
  // with 0 the long text stays behind, and the copy answers an empty one.
  param.m_langTextKopieren = 0;
  m_pos2->SetLangTextAsUncompressed("lang");
  CopyHolder c;
  m_target->CopyItemTree(m_pos2, c.item, false, &param, nullptr, 0);
  auto* copy = dynamic_cast<ZRLVLeistungsItem*>(c.item);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVorwertOz(), "");
  EXPECT_EQ(copy->GetOriginLV(), "");
  EXPECT_EQ(copy->GetLangTextUncompressed(), "");
  EXPECT_EQ(m_pos2->GetVorwertOz(), "7.1");
}

// Adds a second branch to the source: group 02 with position 02.1 and group 02.2, which holds
// 02.2.1 and 02.2.2. The selection can then stop at a group, at a nested group or at a single
// position.
class SelectionTest : public CopyLvTest {
 protected:
  SelectionTest() {
    ZRLVItemTree* tree = m_lv->GetLVItemTree();
    g02 = Add<ZRLVGroup>(m_root, "02");
    p021 = Add<ZRLVPosition>(g02, "02.1");
    g022 = Add<ZRLVGroup>(g02, "02.2");
    p0221 = Add<ZRLVPosition>(g022, "02.2.1");
    p0222 = Add<ZRLVPosition>(g022, "02.2.2");
    (void)tree;
  }
  template <class T>
  T* Add(ZRLVItem* parent, const char* oz) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    m_lv->GetLVItemTree()->AddChild(parent, item);
    return item;
  }
  // Copies one item with the given selection and returns the OZs of the result in pre-order, or an
  // empty vector when nothing was copied. The parameters only point to the local selection array,
  // so it has to live until CopyItemTree returns. The order of the list is kept, and it matters to
  // the result.
  std::vector<std::string> CopyWith(ZRLVItem* from, std::vector<ZRLVItem*> list, ZRLV::VorwertMap* map = nullptr,
                                    unsigned char all = 0) {
    ZRPtrArray<ZRLVItem*> selection;
    for (ZRLVItem* i : list) selection.Add(i);
    ZRLVCopyParam param;
    param.m_auswahlAktiv = 1;
    param.m_auswahlUnterhalb = 1;
    param.m_auswahl = &selection;
    param.m_alleZuordnen = all;
    CopyHolder c;
    m_target->CopyItemTree(from, c.item, false, &param, map, 0);
    // The call must hand the parameters back as it found them, so that a caller can use them for
    // the next item.
    EXPECT_EQ(param.m_auswahlUnterhalb, 1);
    return c.item ? Ozs(c.item) : std::vector<std::string>{};
  }
  ZRLVGroup *g02 = nullptr, *g022 = nullptr;
  ZRLVPosition *p021 = nullptr, *p0221 = nullptr, *p0222 = nullptr;
};

// The lists are given in pre-order, each item before its descendants. In the first call 02.1 and
// 02.2.2 drop out, because other descendants of their parents are listed and they are not.
TEST_F(SelectionTest, ASelectedItemKeepsItsSelectedDescendantsLevelByLevel) {
  // Followed by its descendants: only those; not followed: the whole subtree.
  EXPECT_EQ(CopyWith(m_root, {m_root, g02, g022, p0221}), (std::vector<std::string>{"-", "02", "02.2", "02.2.1"}));
  EXPECT_EQ(CopyWith(m_root, {m_root, g02}),
            (std::vector<std::string>{"-", "02", "02.1", "02.2", "02.2.1", "02.2.2"}));
  // A parent not listed: the item goes below the nearest listed ancestor.
  EXPECT_EQ(CopyWith(m_root, {m_root, p0221, p0222}), (std::vector<std::string>{"-", "02.2.1", "02.2.2"}));
  // An item the selection applies to but that is not listed: no children.
  EXPECT_EQ(CopyWith(g02, {p0221}), (std::vector<std::string>{"02"}));
  // Entries after the first one outside the item are never reached.
  EXPECT_EQ(CopyWith(g022, {g022, m_pos, p0221}), (std::vector<std::string>{"02.2"}));
}

TEST_F(SelectionTest, TheMapRecordsNothingWithoutMapAndEverythingWithAlleZuordnen) {
  // 02.1 is not in the list. It is copied as part of the subtree of 02, and this line gives it a
  // cost estimate for the map to take or leave.
  LineOn(p021, m_mat, 1);
  ZRLV::VorwertMap plain(8), all(8);
  CopyWith(m_root, {m_root, g02}, &plain);
  // Only the keys may be used here. CopyWith has already deleted the copies that the values point
  // to.
  EXPECT_TRUE(plain.Find(g02));
  EXPECT_FALSE(plain.Find(p021->GetRealKostenAnsatzTree()));
  CopyWith(m_root, {m_root, g02}, &all, 1);
  EXPECT_TRUE(all.Find(p021->GetRealKostenAnsatzTree()));
  EXPECT_TRUE(all.Find(p021->GetRealKostenAnsatzTree()->GetChildAt(0)->AsLVItem()));
}

TEST_F(SelectionTest, ACopiedVariantTakesTheNearestEarlierPositionOfTheCopyAsBase) {
  // 02.2.2 is a variant of 02.2.1; 02.1 a variant of a base outside 02.
  p0221->SetVariantpos(p0222, 1);
  p0222->SetBasispos(p0221, 1);
  p021->SetBasispos(m_pos2, 1);
  ASSERT_TRUE(p0222->IsVariantpos());
  CopyHolder c;
  m_target->CopyItemTree(g02, c.item, false, nullptr, nullptr, 0);
  ASSERT_NE(c.item, nullptr);
  auto* newG022 = c.item->GetChildAt(1);
  auto* newBase = dynamic_cast<ZRLVPosition*>(newG022->GetChildAt(0));
  auto* newVariant = dynamic_cast<ZRLVPosition*>(newG022->GetChildAt(1));
  EXPECT_EQ(newVariant->GetBasispos(), newBase);
  EXPECT_EQ(newBase->GetVariantpos(), newVariant);
  auto* newP021 = dynamic_cast<ZRLVPosition*>(c.item->GetChildAt(0));
  // 02.1 is the first position in the copied group, so there is no earlier one to serve as its
  // base. The link ends up empty and does not lead back to m_pos2 in the source LV.
  EXPECT_EQ(newP021->GetBasispos(), nullptr);
  // The sources keep their links.
  EXPECT_EQ(p0222->GetBasispos(), p0221);
}

TEST_F(CopyLvTest, AComponentContainerYieldsNoCopy) {
  ZRLVComponentContainer container;
  CopyHolder c;
  m_target->CopyItemTree(&container, c.item, false, nullptr, nullptr, 0);
  // Null is a regular result even for a source that exists, so callers of CopyItemTree have to
  // check for it.
  EXPECT_EQ(c.item, nullptr);
}

TEST(CopyParamTest, CopiesOwnTheirMaps) {
  // Created with new, so that it can be destroyed while the copies are still in use.
  auto* original = new ZRLVCopyParam;
  original->m_vorwertDict = new ZRLV::VorwertMap(8);
  original->m_rezeptDict = new ZRLV::RezeptMap(8);
  original->m_kostenstrukturModus = 1;
  ZRLVCopyParam copy(*original);
  EXPECT_NE(copy.m_vorwertDict, original->m_vorwertDict);
  EXPECT_NE(copy.m_rezeptDict, nullptr);
  EXPECT_EQ(copy.m_kostenstrukturModus, 1);
  ZRLVCopyParam assigned;
  assigned.m_kostenartenDict = new ZRLV::KostenartMap(8);
  assigned = copy;
  // Assignment takes over missing maps too: assigned had a cost type map and copy has none, so the
  // old map must not remain.
  EXPECT_EQ(assigned.m_kostenartenDict, nullptr);
  EXPECT_NE(assigned.m_vorwertDict, copy.m_vorwertDict);
  delete original;  // the copies keep maps of their own (the sanitizer sees a double free)
  // Reads the map after the original has been deleted. A map shared with the original would no
  // longer exist here.
  EXPECT_EQ(copy.m_vorwertDict->GetCount(), 0);
  EXPECT_EQ(ZRLVCopyParam().m_kostenWerteModus, 1);
  EXPECT_EQ(ZRLVCopyParam().m_wert1, -1);
}

}  // namespace
}  // namespace korvel::test::lv_copy_lv_test
