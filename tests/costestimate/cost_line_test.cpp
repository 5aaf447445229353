// Cost-estimate lines: their row with every column over a reopen, defaults,
// flags, structural tests, value chains with their status, setters and the
// weighted quantity, references, award values, shares and multi-edit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "common/CostFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMessages.h"
#include "platform/ZRStatesPool.h"

namespace costestimate_cost_line_test {

using namespace korvel::test;

namespace {

class CostLine : public CostFixture {
 protected:
  void ClearMarks(ZRLVKostenAnsatzItem* line) {
    line->SetModified(0);
    m_lv->ZRBO::SetModified(0);
  }
  // Which of the table's cases the line answers as set, in the table's order.
  template <class Case>
  static std::vector<bool> SetOnes(const std::vector<Case>& cases, ZRLVKostenAnsatzItem* line) {
    std::vector<bool> on;
    for (const Case& c : cases) on.push_back(c.isSet(line));
    return on;
  }
};

// A line that counts its registrations with the multi-edit.
class CountingLine : public ZRLVKostenAnsatzItem {
 public:
  int registered = 0;
  void AddToItemsMehrfachverarbeitung() override { ++registered; }
};

TEST_F(CostLine, EveryColumnSurvivesASaveAndReopen) {
  ZRLVKostenAnsatzItem* l = m_matLine;
  l->SetKostenansatzFlags(0x5);
  l->SetNuPosRef(m_pos2);
  l->SetVerPosRef(m_pos2);
  l->SetBAS(m_stunde);
  ZRFormulaNumber menge(ZRNumber(3));
  menge.SetFormulaText("1+2");
  l->SetMenge(menge, 1);
  l->SetAnsatz(ZRCurrencyNumber(ZRNumber(7.5), "CHF"), 0);
  l->SetFaktor(ZRNumber(2));
  l->SetVergabeFaktor(ZRNumber(0.9));
  l->SetBedarfProEinheit(ZRNumber(4));
  l->SetATF(ZRNumber(2));
  l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(100), "EUR"), 1, true);
  l->SetVergabe(ZRCurrencyNumber(ZRNumber(80), "EUR"));
  l->SetVkWert(ZRCurrencyNumber(ZRNumber(90), "EUR"));
  l->SetErwWert(ZRCurrencyNumber(ZRNumber(70), "EUR"));
  l->SetNuInfo("nu");
  l->SetMengenBezug(1);
  l->SetBemerkung("rem");
  l->SetEkId("ek");
  l->SetBasisdatenMengenReferenz(ZRNumber(2));
  l->SetBasisdatenKostenEinhReferenz(ZRNumber(4));
  l->SetBasisdatenKLFReferenz(ZRNumber(9));
  l->SetExcludeCalculation(3);
  l->SetFaktorType('L');
  m_rezeptLine->SetFaktorType('F');
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<LvKindDouble*>(db2->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->realLoad = true;
  lv->GetLVItemTree();
  auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(l->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetKostenansatzFlags(), 0x5);
  ASSERT_NE(back->GetNuPosRef(), nullptr);
  EXPECT_EQ(back->GetNuPosRef()->GetObjId(), m_pos2->GetObjId());
  EXPECT_EQ(back->GetVerPosRef()->GetObjId(), m_pos2->GetObjId());
  EXPECT_EQ(back->GetKostenArt()->GetKas(), "MAT");
  EXPECT_EQ(back->GetBAS()->GetBas(), "N");
  EXPECT_TRUE(ToFormulaNumber(back->GetMenge()) == menge);
  EXPECT_TRUE(ZRCurrencyNumber(back->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(7.5), "CHF"));
  EXPECT_DOUBLE_EQ(ZRNumber(back->GetFaktor()).GetRawValue(), 2);
  EXPECT_TRUE(back->GetNachlassFaktor() == ZRFormulaNumber(ZRNumber(0.9)));
  EXPECT_DOUBLE_EQ(ZRNumber(back->GetBedarfProEinheit()).GetRawValue(), 4);
  EXPECT_DOUBLE_EQ(back->GetATF().GetRawValue(), 2);
  EXPECT_DOUBLE_EQ(back->GetGrenzwertDerVergabe().GetValue().GetRawValue(), 100);
  EXPECT_DOUBLE_EQ(back->GetVergabe().GetValue().GetRawValue(), 80);
  EXPECT_TRUE(back->GetVkWertKAW() == ZRCurrencyNumber(ZRNumber(90), "EUR"));
  EXPECT_DOUBLE_EQ(back->GetErwRest().GetValue().GetRawValue(), 70);
  EXPECT_EQ(back->GetNuInfo(), "nu");
  EXPECT_EQ(back->IsMengenBezug(), 1);
  EXPECT_EQ(back->GetBemerkung(), "rem");
  EXPECT_EQ(back->GetEkId(), "ek");
  EXPECT_DOUBLE_EQ(back->GetBasisdatenMengenReferenz().GetRawValue(), 2);
  EXPECT_DOUBLE_EQ(back->GetBasisdatenKostenEinhReferenz().GetRawValue(), 4);
  EXPECT_DOUBLE_EQ(back->GetBasisdatenKLFReferenz().GetRawValue(), 9);
  EXPECT_EQ(back->GetExcludeCalculation(), 3);
  EXPECT_EQ(back->GetFaktorType(), 'L');
  auto* recipeBack = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(m_rezeptLine->GetObjId()));
  ASSERT_NE(recipeBack, nullptr);
  ASSERT_NE(recipeBack->GetRezept(), nullptr);
  EXPECT_EQ(recipeBack->GetKAS(), "9.01");
  // The tree of the position: parentless rows became its root.
  EXPECT_EQ(recipeBack->GetFaktorType(), 'F');
  ZRLVLeistungsItem* pos = recipeBack->GetPosition();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(pos->GetOrdnungsZahl(), "01.10");
  EXPECT_EQ(Lines(pos).size(), 6u);
}

// The cost structure read again over another connection lets go of its cost
// types: a line of that connection finds its cost type read anew by its id,
// calculates and saves it as it was.
TEST_F(CostLine, ACostTypeReadAgainIsFoundAgainByItsId) {
  ASSERT_EQ(m_project.GetDatabase()->Save(m_costs), 1);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  const ZRPObjId lohnId = m_lohn->GetObjId();
  const ZRPObjId lineId = m_lohnLine->GetObjId();
  auto db = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<LvKindDouble*>(db->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->realLoad = true;
  ASSERT_NE(lv->GetLVItemTree(), nullptr);
  auto* pos = dynamic_cast<ZRLVLeistungsItem*>(db->LoadObject(m_pos->GetObjId()));
  ASSERT_NE(pos, nullptr);
  ZRLVKostenAnsatzItem* line = nullptr;
  for (ZRLVKostenAnsatzItem* l : Lines(pos))
    if (korvel::pid::Equal(l->GetObjId(), lineId)) line = l;
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->GetKAS(), "LOHN");
  auto* structure = dynamic_cast<ZRKostenstruktur*>(db->LoadObject(m_costs->GetObjId()));
  ASSERT_NE(structure, nullptr);
  ASSERT_NE(structure->GetKostenart("LOHN"), nullptr);
  ZRPersistent* before = db->LookUp(lohnId);
  ASSERT_EQ(line->GetKostenArt(), before);

  ASSERT_EQ(db->Reload(structure), 1);
  ZRKostenart* anew = structure->GetKostenart("LOHN");
  ASSERT_NE(anew, nullptr);
  EXPECT_EQ(db->LookUp(lohnId), anew);
  EXPECT_EQ(line->GetKostenArt(), anew);
  EXPECT_EQ(line->GetKAS(), "LOHN");
  EXPECT_EQ(line->GetBezeichnung(), m_lohn->GetBezeichnung());
  lv->MustRecalc(lv, 5129, nullptr);
  line->SetMenge(ZRNumber(7), 0);
  ASSERT_EQ(db->Save(lv), 1);

  auto check = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  ZRSqlStmt stmt(check.get());
  stmt.SetSqlStmtText("SELECT COUNT(*) FROM LVANSATZ WHERE OBJID = ?1 AND KASREF = ?2");
  stmt.BindParam(1, lineId);
  stmt.BindParam(2, lohnId);
  long count = -1;
  stmt.Bind(1, &count);
  stmt.Execute();
  stmt.FetchNext();
  EXPECT_EQ(count, 1);
  auto* backLine = dynamic_cast<ZRLVKostenAnsatzItem*>(check->LoadObject(lineId));
  ASSERT_NE(backLine, nullptr);
  EXPECT_EQ(backLine->GetKAS(), "LOHN");
}

// A line whose cost type's row goes while the line names it (deleted and
// saved before the line's row was written) tells the user once, naming the
// table, row, column and id, and keeps the id: the save writes it, and a line
// read alone from the reopened file tells it again, once.
TEST_F(CostLine, ALineWhoseCostTypeIsGoneTellsOnceAndKeepsItsReference) {
  ZRDatabase* db = m_project.GetDatabase();
  auto* gone = new ZRKostenart;
  gone->SetKey("WEG");
  gone->IncrRefCounter();
  korvel::ScopeExit release([&] { gone->Delete(); });
  ASSERT_EQ(db->Save(gone), 1);
  const ZRPObjId goneId = gone->GetObjId();
  ZRLVKostenAnsatzItem* line = Line(m_kasRoot, gone);
  gone->SetDeleted(1);
  ASSERT_EQ(db->Save(gone), 1);

  std::vector<std::string> told;
  ZRMessageSink before = SetMessageSink([&](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  korvel::ScopeExit sinkBack([&] { SetMessageSink(before); });
  auto toldOnce = [&](const ZRPObjId& row) {
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Row " + korvel::pid::Hex(row) + " of table LVANSATZ"), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("column KASREF names " + korvel::pid::Hex(goneId)), std::string::npos) << told[0];
    told.clear();
  };
  EXPECT_EQ(line->GetKostenArt(), nullptr);
  EXPECT_EQ(line->GetKostenArt(), nullptr);
  toldOnce(line->GetObjId());
  EXPECT_TRUE(korvel::pid::Equal(line->GetKostenArtId(), goneId));
  ASSERT_EQ(db->Save(m_lv), 1);
  const ZRPObjId lineId = line->GetObjId();

  auto check = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto stored = [&] {
    ZRSqlStmt stmt(check.get());
    stmt.SetSqlStmtText("SELECT COUNT(*) FROM LVANSATZ WHERE OBJID = ?1 AND KASREF = ?2");
    stmt.BindParam(1, lineId);
    stmt.BindParam(2, goneId);
    long count = -1;
    stmt.Bind(1, &count);
    stmt.Execute();
    stmt.FetchNext();
    return count;
  };
  EXPECT_EQ(stored(), 1);
  auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(check->LoadObject(lineId));
  ASSERT_NE(back, nullptr);
  told.clear();
  EXPECT_EQ(back->GetKostenArt(), nullptr);
  EXPECT_EQ(back->GetKostenArt(), nullptr);
  toldOnce(lineId);
  EXPECT_TRUE(korvel::pid::Equal(back->GetKostenArtId(), goneId));
  back->SetModified(1);
  ASSERT_EQ(check->Save(back), 1);
  EXPECT_EQ(stored(), 1);
}

// Award, subcontractor and note values that most lines never get: each one
// alone comes back from the file while every other stays at its default,
// and copies of a line keep their own values.
// What the operations let a caller build, a reopen reads back where it was:
// a line without cost type and recipe, and a sub cost-type line right under
// the root, next to the fixture's five lines.
TEST_F(CostLine, EveryLineTheOperationsPlaceComesBackWhereItWas) {
  auto count = [](ZRNode* node) {
    int n = 0;
    std::vector<ZRNode*> stack{node};
    while (!stack.empty()) {
      ZRNode* at = stack.back();
      stack.pop_back();
      for (int i = 0; i < at->GetNumChilds(); ++i) {
        ++n;
        stack.push_back(at->GetChildAt(i));
      }
    }
    return n;
  };
  ZRLVKostenAnsatzItem* bare = Line(m_kasRoot, nullptr);
  bare->SetMenge(ZRNumber(2), 0);
  ZRLVKostenAnsatzItem* sub = Line(m_kasRoot, m_polier);
  sub->SetMenge(ZRNumber(3), 0);
  ASSERT_EQ(count(m_kasRoot), 7);
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);

  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<LvKindDouble*>(db2->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->realLoad = true;
  lv->GetLVItemTree();
  auto* pos = dynamic_cast<ZRLVPosition*>(db2->LoadObject(m_pos->GetObjId()));
  ASSERT_NE(pos, nullptr);
  ZRLVKostenAnsatzItem* root = pos->GetRealKostenAnsatzTree();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(count(root), 7);
  auto* backBare = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(bare->GetObjId()));
  auto* backSub = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(sub->GetObjId()));
  ASSERT_NE(backBare, nullptr);
  ASSERT_NE(backSub, nullptr);
  EXPECT_EQ(backBare->ZRNode::GetParent(), static_cast<ZRNode*>(root));
  EXPECT_EQ(backSub->ZRNode::GetParent(), static_cast<ZRNode*>(root));
  EXPECT_EQ(backSub->GetKostenArt()->GetKas(), "POLIER");
  EXPECT_DOUBLE_EQ(ZRNumber(backBare->GetMenge()).GetRawValue(), 2);
}

// The multi-edit fields of a line show its item's fixed price and unit price
// with AAF in the contract currency; an internal position's line those of
// its position.
TEST_F(CostLine, MultiEditPricesAreThoseOfTheLinesPosition) {
  theCurrencyConversionManager.SetDecimals("EUR", 2, 2);
  m_pos->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(12.5), ZRString("EUR")), ZRString());
  m_pos->SetFaktor(ZRNumber(2));
  ZRLVCalcItem* calc = m_pos->GetCalculation(-1);
  ASSERT_NE(calc, nullptr);
  calc->SetEinheitsPreisVTW(1, m_lv->GetMengenTyp(), ZRCurrencyNumber(ZRNumber(12.5), "EUR"));
  ZRLVKostenAnsatzItem* internLine = LineOn(m_ipos, m_mat, 1);
  for (ZRLVKostenAnsatzItem* line : {m_matLine, internLine}) {
    EXPECT_DOUBLE_EQ(line->GetMFEPinTRW().GetValue().GetRawValue(), 12.5);
    EXPECT_EQ(line->GetMFEPinTRW().GetCurrency(), "EUR");
    EXPECT_DOUBLE_EQ(line->GetMFEPinclAAFVTW().GetValue().GetRawValue(), 25);
  }
  // A group has no fixed price.
  EXPECT_TRUE(m_group->GetMFEinheitsPreisFixed().GetValue().IsEmpty());
}

TEST_F(CostLine, SeldomValuesTravelAloneAndCopiesKeepTheirOwn) {
  const ZRCurrencyNumber eur100(ZRNumber(100), "EUR");
  struct Case {
    const char* name;
    std::function<void(ZRLVKostenAnsatzItem*, bool)> set;  // the value, or back to the default
    std::function<bool(ZRLVKostenAnsatzItem*)> isSet;
    bool copied;  // a line made as a copy takes it
  };
  ZRLVPosition* pos2 = m_pos2;
  auto money = [](const ZRFormulaCurrencyNumber& v) { return v.GetValue().GetRawValue(); };
  const std::vector<Case> cases = {
      {"subcontractor position", [pos2](auto* l, bool on) { l->SetNuPosRef(on ? pos2 : nullptr); },
       [](auto* l) { return l->IsNuPosRef() != 0; }, false},
      {"contract position", [pos2](auto* l, bool on) { l->SetVerPosRef(on ? pos2 : nullptr); },
       [](auto* l) { return l->IsVertragsPosRef() != 0; }, false},
      {"award limit",
       [&](auto* l, bool on) { l->SetGrenzwertDerVergabe(on ? eur100 : ZRCurrencyNumber(), 1, true); },
       [&](auto* l) { return !l->GetGrenzwertDerVergabe().IsEmpty() && money(l->GetGrenzwertDerVergabe()) == 100; }, true},
      {"award value", [&](auto* l, bool on) { l->SetVergabe(on ? eur100 : ZRCurrencyNumber()); },
       [&](auto* l) { return !l->GetVergabe().IsEmpty() && money(l->GetVergabe()) == 100; }, true},
      {"sale value", [&](auto* l, bool on) { l->SetVkWert(on ? eur100 : ZRCurrencyNumber()); },
       [&](auto* l) { return l->GetVkWertKAW() == eur100; }, false},
      {"expected value", [&](auto* l, bool on) { l->SetErwWert(on ? eur100 : ZRCurrencyNumber()); },
       [&](auto* l) { return !l->GetErwRest().IsEmpty() && money(l->GetErwRest()) == 100; }, true},
      {"subcontractor info", [](auto* l, bool on) { l->SetNuInfo(on ? "nu" : ""); },
       [](auto* l) { return l->GetNuInfo() == "nu"; }, true},
      {"remark", [](auto* l, bool on) { l->SetBemerkung(on ? "rem" : ""); },
       [](auto* l) { return l->GetBemerkung() == "rem"; }, true},
      {"purchase id", [](auto* l, bool on) { l->SetEkId(on ? "ek" : ""); },
       [](auto* l) { return l->GetEkId() == "ek"; }, true},
      {"base-data quantity", [](auto* l, bool on) { l->SetBasisdatenMengenReferenz(on ? ZRNumber(2) : ZRNumber()); },
       [](auto* l) { return l->GetBasisdatenMengenReferenz() == ZRNumber(2); }, false},
      {"base-data rate", [](auto* l, bool on) { l->SetBasisdatenKostenEinhReferenz(on ? ZRNumber(4) : ZRNumber()); },
       [](auto* l) { return l->GetBasisdatenKostenEinhReferenz() == ZRNumber(4); }, false},
      {"base-data factor", [](auto* l, bool on) { l->SetBasisdatenKLFReferenz(on ? ZRNumber(0) : ZRNumber()); },
       [](auto* l) { return l->GetBasisdatenKLFReferenz() == ZRNumber(0); }, false},
  };
  auto setOnes = [&](ZRLVKostenAnsatzItem* l) { return SetOnes(cases, l); };

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    cases[i].set(m_matLine, true);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    std::vector<bool> expected(cases.size(), false);
    expected[i] = true;
    {
      auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
      auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(m_matLine->GetObjId()));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(setOnes(back), expected);
      auto* untouched = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(m_lohnLine->GetObjId()));
      ASSERT_NE(untouched, nullptr);
      EXPECT_EQ(setOnes(untouched), std::vector<bool>(cases.size(), false));
    }
    // A copy has the value it takes; a change of the source leaves it alone.
    {
      ZRLVKostenAnsatzItem copy(*m_matLine);
      const std::vector<bool> copied = cases[i].copied ? expected : std::vector<bool>(cases.size(), false);
      EXPECT_EQ(setOnes(&copy), copied);
      cases[i].set(m_matLine, false);
      EXPECT_EQ(setOnes(&copy), copied);
      EXPECT_EQ(setOnes(m_matLine), std::vector<bool>(cases.size(), false));
      // Assignment from a line without the value takes its default.
      copy = *m_lohnLine;
      EXPECT_EQ(setOnes(&copy), std::vector<bool>(cases.size(), false));
    }
  }
}

// The actual costs a line is told (never stored): a copy and an assignment
// take them, a later change of the source leaves the copy alone.
TEST_F(CostLine, ActualCostsGoWithCopiesAndAssignments) {
  EXPECT_TRUE(m_matLine->GetIstKosten().IsEmpty());
  m_matLine->SetIstKosten(ZRNumber(3.25));
  ZRLVKostenAnsatzItem copy(*m_matLine);
  ZRLVKostenAnsatzItem assigned;
  assigned = *m_matLine;
  m_matLine->SetIstKosten(ZRNumber());
  for (ZRLVKostenAnsatzItem* l : {&copy, &assigned}) EXPECT_EQ(l->GetIstKosten().GetRawValue(), 3.25);
  EXPECT_TRUE(m_matLine->GetIstKosten().IsEmpty());
  assigned = *m_lohnLine;
  EXPECT_TRUE(assigned.GetIstKosten().IsEmpty());
}

// The award factor, the names of cost and hour types not resolved yet and
// the lines made for a recipe read as none until set; the factor alone is
// stored. A copy takes none of the names and no recipe lines; an assignment
// takes the names and keeps the target's own recipe lines.
TEST_F(CostLine, AwardFactorPendingNamesAndRecipeLinesReadNoneUntilSet) {
  ZRRezept* rezept = m_rezept;
  struct Case {
    const char* name;
    std::function<void(ZRLVKostenAnsatzItem*, bool)> set;  // the value, or back to none
    std::function<bool(ZRLVKostenAnsatzItem*)> isSet;
    bool stored, copied, assigned;
  };
  const std::vector<Case> cases = {
      {"award factor", [](auto* l, bool on) { l->SetVergabeFaktor(on ? ZRFormulaNumber(ZRNumber(0.9)) : ZRFormulaNumber()); },
       [](auto* l) { return !l->GetNachlassFaktor().IsEmpty() && l->GetNachlassFaktor().GetRawValue() == 0.9; }, true,
       false, true},
      {"cost type name", [](auto* l, bool on) { l->SetKostenartKey(on ? "K1" : ""); },
       [](auto* l) { return l->GetKostenartKey() == "K1"; }, false, false, true},
      {"hour type name", [](auto* l, bool on) { l->SetBASKey(on ? "B1" : ""); },
       [](auto* l) { return l->GetBASKey() == "B1"; }, false, false, true},
      {"recipe lines",
       [rezept](auto* l, bool on) {
         l->SetRezept(on ? rezept : nullptr);
         l->CreateRezeptKostenAnsatzArray();
       },
       [](auto* l) { return l->GetRezeptKostenAnsatzArray() != nullptr; }, false, false, false},
  };
  auto setOnes = [&](ZRLVKostenAnsatzItem* l) { return SetOnes(cases, l); };
  const std::vector<bool> none(cases.size(), false);
  EXPECT_EQ(setOnes(m_matLine), none);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    cases[i].set(m_matLine, true);
    std::vector<bool> only(cases.size(), false);
    only[i] = true;
    EXPECT_EQ(setOnes(m_matLine), only);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    {
      auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
      auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(m_matLine->GetObjId()));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(setOnes(back), cases[i].stored ? only : none);
    }
    ZRLVKostenAnsatzItem copy(*m_matLine);
    EXPECT_EQ(setOnes(&copy), cases[i].copied ? only : none);
    ZRLVKostenAnsatzItem assigned;
    assigned = *m_matLine;
    EXPECT_EQ(setOnes(&assigned), cases[i].assigned ? only : none);
    cases[i].set(m_matLine, false);
    EXPECT_EQ(setOnes(m_matLine), none);
    EXPECT_EQ(setOnes(&assigned), cases[i].assigned ? only : none);  // its own, not the source's
    assigned = *m_lohnLine;
    EXPECT_EQ(setOnes(&assigned), none);
  }
  // An assignment keeps the target's own recipe lines (freed with it).
  ZRLVKostenAnsatzItem own;
  own.SetRezept(m_rezept);
  own.CreateRezeptKostenAnsatzArray();
  ZRPtrArray<ZRLVKostenAnsatzItem*>* lines = own.GetRezeptKostenAnsatzArray();
  ASSERT_NE(lines, nullptr);
  own = *m_lohnLine;
  EXPECT_EQ(own.GetRezeptKostenAnsatzArray(), lines);
  m_lohnLine->SetVergabeFaktor(ZRFormulaNumber(ZRNumber(0.5)));
  own = *m_lohnLine;
  EXPECT_EQ(own.GetRezeptKostenAnsatzArray(), lines);
  EXPECT_EQ(own.GetNachlassFaktor().GetRawValue(), 0.5);
}

// The recipe, the hour type with its need per unit, the ATF, the quantity
// reference and the flags word, which most lines leave at their defaults:
// each one alone comes back from the file while every other stays at its
// default, also after it was set back; a copy takes what a copy takes, an
// assignment takes each, and both keep their own when the source changes.
TEST_F(CostLine, RecipeHourTypeAtfAndFlagsTravelAloneAndCopiesKeepTheirOwn) {
  ZRRezept* rezept = m_rezept;
  ZRStundenart* stunde = m_stunde;
  struct Case {
    const char* name;
    std::function<void(ZRLVKostenAnsatzItem*, bool)> set;  // the value, or back to the default
    std::function<bool(ZRLVKostenAnsatzItem*)> isSet;
    bool copied;  // a line made as a copy takes it (an assignment takes every one)
  };
  const std::vector<Case> cases = {
      {"recipe", [rezept](auto* l, bool on) { l->SetRezept(on ? rezept : nullptr); },
       [](auto* l) { return l->GetRezept() != nullptr && l->IsRezeptReferenced() != 0; }, true},
      {"hour type", [stunde](auto* l, bool on) { l->SetBAS(on ? stunde : nullptr); },
       [](auto* l) { return l->HasBAS() != 0 && l->GetBAS() != nullptr && l->GetBAS()->GetBas() == "N"; }, true},
      {"need per unit", [](auto* l, bool on) { l->SetBedarfProEinheit(on ? ZRNumber(4) : ZRNumber()); },
       [](auto* l) { return ZRNumber(l->GetBedarfProEinheit()).GetRawValue() == 4; }, true},
      {"ATF", [](auto* l, bool on) { l->SetATF(on ? ZRNumber(2) : ZRNumber(1)); },
       [](auto* l) { return l->GetATF().GetRawValue() == 2; }, false},
      {"quantity reference", [](auto* l, bool on) { l->SetMengenBezug(on ? 1 : 0); },
       [](auto* l) { return l->IsMengenBezug() == 1; }, false},
      {"flags word",
       [](auto* l, bool on) {
         l->SetKostenrueckfuehrungFlag(on);
         l->SetModified(1);  // the flag setters mark nothing
       },
       [](auto* l) {
         return l->GetKostenrueckfuehrungFlag() &&
                l->GetKostenansatzFlags() == ZRLVKostenAnsatzItem::FLAG_KOSTENRUECKFUEHRUNG;
       },
       true},
  };
  auto setOnes = [&](ZRLVKostenAnsatzItem* l) { return SetOnes(cases, l); };
  auto reopened = [&](ZRLVKostenAnsatzItem* line) {
    auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(line->GetObjId()));
    return back ? setOnes(back) : std::vector<bool>();
  };
  const std::vector<bool> none(cases.size(), false);
  EXPECT_EQ(setOnes(m_matLine), none);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    cases[i].set(m_matLine, true);
    std::vector<bool> only(cases.size(), false);
    only[i] = true;
    EXPECT_EQ(setOnes(m_matLine), only);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    EXPECT_EQ(reopened(m_matLine), only);
    EXPECT_EQ(reopened(m_lohnLine), none);
    ZRLVKostenAnsatzItem copy(*m_matLine);
    EXPECT_EQ(setOnes(&copy), cases[i].copied ? only : none);
    ZRLVKostenAnsatzItem assigned;
    assigned = *m_matLine;
    EXPECT_EQ(setOnes(&assigned), only);
    cases[i].set(m_matLine, false);
    EXPECT_EQ(setOnes(m_matLine), none);
    EXPECT_EQ(setOnes(&copy), cases[i].copied ? only : none);  // its own, not the source's
    EXPECT_EQ(setOnes(&assigned), only);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    EXPECT_EQ(reopened(m_matLine), none);
    assigned = *m_lohnLine;
    EXPECT_EQ(setOnes(&assigned), none);
  }
}

// The mark that keeps a line out of the compression comes back from the row
// as it was set, whatever the number; an assignment takes it, a copy starts
// without it, and reading it marks nothing.
TEST_F(CostLine, ExclusionMarkIsStoredAndAssignedButNotCopied) {
  const std::vector<long> marks = {1, 7, -3, 1L << 40, 0};
  for (long mark : marks) {
    SCOPED_TRACE(mark);
    m_matLine->SetExcludeCalculation(mark);
    EXPECT_EQ(m_matLine->GetExcludeCalculation(), mark);
    ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    {
      auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
      auto* back = dynamic_cast<ZRLVKostenAnsatzItem*>(db2->LoadObject(m_matLine->GetObjId()));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(back->GetExcludeCalculation(), mark);
      EXPECT_FALSE(back->IsModified());
    }
    ZRLVKostenAnsatzItem copy(*m_matLine);
    EXPECT_EQ(copy.GetExcludeCalculation(), 0);
    ZRLVKostenAnsatzItem assigned;
    assigned.SetExcludeCalculation(5);
    assigned = *m_matLine;
    EXPECT_EQ(assigned.GetExcludeCalculation(), mark);
    m_matLine->SetExcludeCalculation(9);
    EXPECT_EQ(assigned.GetExcludeCalculation(), mark);
  }
}

// The item a line refers to and the position it hangs under are set apart:
// either may change without the other, an assignment takes the source's item
// and keeps the target's position.
TEST_F(CostLine, ItemReferenceAndPositionChangeApart) {
  ZRLVLeistungsItem* a = m_pos;
  ZRLVLeistungsItem* b = m_pos2;
  using Step = std::function<void(ZRLVKostenAnsatzItem&)>;
  auto position = [](ZRLVLeistungsItem* p) -> Step { return [p](auto& l) { l.SetPositionRef(p); }; };
  auto item = [](ZRLVLeistungsItem* p) -> Step { return [p](auto& l) { l.SetLvPosRef(p); }; };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    ZRLVLeistungsItem* item;
    ZRLVLeistungsItem* position;
  };
  const std::vector<Case> cases = {
      {"position only", {position(a)}, nullptr, a},
      {"item only", {item(a)}, a, nullptr},
      {"both", {position(a), item(a)}, a, a},
      {"position moves on", {position(a), item(a), position(b)}, a, b},
      {"position taken away", {position(a), item(a), position(nullptr)}, a, nullptr},
      {"another item", {position(a), item(b)}, b, a},
      {"position joins the item", {item(b), position(a), position(b)}, b, b},
      {"item cleared", {position(a), item(a), item(nullptr)}, nullptr, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZRLVKostenAnsatzItem line;
    for (const Step& step : c.steps) step(line);
    EXPECT_EQ(line.GetLvPosRef(), c.item);
    EXPECT_EQ(line.GetPositionRef(), c.position);
    for (ZRLVLeistungsItem* own : {static_cast<ZRLVLeistungsItem*>(nullptr), a, b}) {
      ZRLVKostenAnsatzItem assigned;
      assigned.SetPositionRef(own);
      assigned = line;
      EXPECT_EQ(assigned.GetLvPosRef(), c.item);
      EXPECT_EQ(assigned.GetPositionRef(), own);
    }
  }
}

TEST_F(CostLine, NewLineDefaultsFlagsAndStructuralTests) {
  ZRLVKostenAnsatzItem line;
  EXPECT_EQ(line.GetFaktorType(), '-');
  EXPECT_DOUBLE_EQ(line.GetATF().GetRawValue(), 1);
  EXPECT_EQ(line.GetKostenansatzFlags(), 0);
  EXPECT_EQ(line.GetRezeptKostenAnsatzArray(), nullptr);
  line.BeforeSave();
  line.SetKostenansatzFlags(0x1);
  line.SetModified(0);
  line.SetKostenansatzFlags(0x2);
  EXPECT_EQ(line.GetKostenansatzFlags(), 0x3);
  line.SetDatanormMaterialFlag(false);
  EXPECT_EQ(line.GetKostenansatzFlags(), 0x2);
  EXPECT_FALSE(line.IsModified());
  // An empty KENNZ: code 0, no text.
  ZRLVKostenAnsatzItem loaded;
  loaded.AfterLoad();
  EXPECT_EQ(loaded.GetFaktorType(), 0);
  EXPECT_EQ(loaded.GetFLString(), "");
  // Subcontractor and contract references.
  m_matLine->SetNuPosRef(m_pos2);
  EXPECT_EQ(m_matLine->IsDeletable(), 0);
  EXPECT_EQ(m_matLine->IsMoveable(), 0);
  m_chfLine->SetVerPosRef(m_pos2);
  EXPECT_EQ(m_chfLine->IsDeletable(), 1);
  EXPECT_EQ(m_chfLine->IsMoveable(), 0);
  EXPECT_EQ(m_lohnLine->IsMengenermittlung(), 0);
  EXPECT_EQ(m_polierLine->IsMengenermittlung(), 1);
  EXPECT_EQ(m_kasRoot->IsMengenermittlung(), 0);
  // The state set of the factor types, registered once.
  EXPECT_EQ(theZRStateUCharPool.GetStateTexts(4753), "Faktor|Leistung|Kostenart|");
  ZRLVKostenAnsatzItem another;
  EXPECT_EQ(theZRStateUCharPool.GetNumStates(4753), 3);
  // No quantity reaches a line through the quantity calculation.
  m_matLine->KalkMengen();
  EXPECT_TRUE(ZRNumber(m_matLine->GetMenge()).IsEmpty());
}

TEST_F(CostLine, QuantityRateAndFactorChains) {
  ZRLVKostenAnsatzItem* l = m_matLine;
  // Quantity.
  EXPECT_TRUE(ZRNumber(l->GetMenge()).IsEmpty());
  EXPECT_EQ(l->GetMenge().GetStatus(), 1);
  l->SetBasisdatenMengenReferenz(ZRNumber(2));
  EXPECT_DOUBLE_EQ(ZRNumber(l->GetMenge()).GetRawValue(), 12);
  EXPECT_EQ(l->GetMenge().GetStatus(), 4);
  ZRFormulaNumber formula;
  formula.SetFormulaText("&X&");
  l->SetMenge(formula, 1);
  EXPECT_TRUE(ZRNumber(l->GetMenge()).IsEmpty());
  EXPECT_EQ(l->GetMenge().GetFormulaText(), "&X&");
  EXPECT_EQ(l->GetMenge().GetStatus(), 2);
  // Rate: IPDKE naming no record goes on to the cost type.
  l->SetBasisdatenKostenEinhReferenz(ZRNumber(7));
  EXPECT_TRUE(ZRCurrencyNumber(l->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(35), "EUR"));
  EXPECT_EQ(l->GetAnsatz().GetStatus(), 4);
  // A record in a currency the manager does not know reads as KAW.
  m_records[1]->SetWaehrung(m_xyz);
  l->SetBasisdatenKostenEinhReferenz(ZRNumber(4));
  EXPECT_TRUE(ZRCurrencyNumber(l->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(5), "EUR"));
  m_records[1]->SetWaehrung(m_chf);
  EXPECT_TRUE(ZRCurrencyNumber(l->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(5), "CHF"));
  EXPECT_DOUBLE_EQ(l->GetAnsatzKAW().GetValue().GetRawValue(), 5 * kChfRate);
  // A recipe line answers the recipe's cost in KAW and ignores SetAnsatz.
  EXPECT_TRUE(ZRCurrencyNumber(m_rezeptLine->GetAnsatz()) == ZRCurrencyNumber(ZRNumber(12), "EUR"));
  EXPECT_EQ(m_rezeptLine->GetAnsatz().GetStatus(), 4);
  m_rezeptLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(1), "EUR"), 0);
  EXPECT_DOUBLE_EQ(m_rezeptLine->GetAnsatz().GetValue().GetRawValue(), 12);
  // Factor: a leaf's own 2 with status 16; a group line's own factor is not read.
  m_polierLine->SetFaktor(ZRNumber(2));
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->GetFaktor()).GetRawValue(), 2);
  EXPECT_EQ(m_polierLine->GetFaktor().GetStatus(), 16);
  m_lohn->SetKFL(ZRNumber(1.5));
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->GetFaktor()).GetRawValue(), 1.5);
  EXPECT_EQ(m_lohnLine->GetFaktor().GetStatus(), 4);
  m_lohnLine->SetFaktor(ZRNumber(2));
  EXPECT_TRUE(ZRNumber(m_lohnLine->GetFaktor()).IsEmpty());
  // Factor type '-': the cost type decides; without cost type it stays.
  EXPECT_EQ(m_matLine->GetFaktorType(), 'F');
  EXPECT_EQ(m_chfLine->GetFaktorType(), 'L');
  EXPECT_EQ(m_chfLine->GetFLString(), "Leistung");
  ZRLVKostenAnsatzItem bare;
  EXPECT_EQ(bare.GetFaktorType(), '-');
  m_rezeptLine->SetFaktorType('-');
  EXPECT_EQ(m_rezeptLine->GetFaktorType(), '-');
  // A line without service item: base data empty, the rate goes on to the cost type.
  ZRLVKostenAnsatzItem loose;
  loose.SetKostenArt(m_mat, 0);
  loose.SetBasisdatenKostenEinhReferenz(ZRNumber(2));
  EXPECT_DOUBLE_EQ(loose.GetAnsatz().GetValue().GetRawValue(), 35);
}

TEST_F(CostLine, PlainValuesAreWhatTheFormulaGettersAnswer) {
  auto bits = [](const ZRNumber& n) { return std::bit_cast<std::uint64_t>(n.GetRawValue()); };
  ZRFormulaNumber pending;
  pending.SetFormulaText("&X&");
  // Each step changes the lines further; after each, every line's plain
  // values must be the formula getters' values bit for bit.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"as built", [] {}},
      {"own values", [&] {
         m_matLine->SetMenge(ZRNumber(2.5), 0);
         m_matLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(7.25), "CHF"), 0);
         m_matLine->SetFaktor(ZRNumber(1.5));
         m_polierLine->SetFaktor(ZRNumber(3));
         m_lohnLine->SetFaktor(ZRNumber(2));  // a group line: its own factor is not read
       }},
      {"base-data references", [&] {
         m_lohnLine->SetBasisdatenMengenReferenz(ZRNumber(2));
         m_lohnLine->SetBasisdatenKostenEinhReferenz(ZRNumber(4));
         m_lohnLine->SetBasisdatenKLFReferenz(ZRNumber(2));
         m_chfLine->SetBasisdatenKostenEinhReferenz(ZRNumber(7));
       }},
      {"cost-type fallbacks", [&] {
         m_lohn->SetKFL(ZRNumber(1.75));
         m_lohnLine->SetBasisdatenKLFReferenz(ZRNumber());
         m_chfLine->SetAnsatz(ZRCurrencyNumber(), 0);
       }},
      {"formulas without a value", [&] {
         m_matLine->SetMenge(pending, 1);
         m_matLine->SetFaktor(pending);
         m_chfLine->SetMenge(ZRNumber(), 0);
       }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    for (ZRLVKostenAnsatzItem* l : Lines(m_pos)) {
      EXPECT_EQ(bits(l->GetMengeValue()), bits(ZRNumber(l->GetMenge())));
      const ZRFormulaExtendedCurrencyNumber rate = l->GetAnsatz();
      const ZRCurrencyNumber plainRate = l->GetAnsatzValue();
      EXPECT_EQ(bits(plainRate.GetValue()), bits(rate.GetValue()));
      EXPECT_EQ(plainRate.GetCurrency(), rate.GetCurrency());
      const ZRFormulaExtendedNumber f = l->GetFaktor();
      bool hasFormula = !f.HasFormula();
      EXPECT_EQ(bits(l->GetFaktorValue(hasFormula)), bits(ZRNumber(f)));
      EXPECT_EQ(hasFormula, f.HasFormula());
    }
  }
}

TEST_F(CostLine, WeightedQuantityGroupQuantityAndWageToRate) {
  ZRLVKostenAnsatzItem l;
  l.SetFaktorType('L');
  const struct {
    ZRNumber q, f;
    ZRNumber expected;
  } cases[] = {{ZRNumber(10), ZRNumber(4), ZRNumber(2.5)},
               {ZRNumber(10), ZRNumber(0), ZRNumber()},
               {ZRNumber(10), ZRNumber(), ZRNumber(10)},
               {ZRNumber(), ZRNumber(4), ZRNumber(0)}};
  for (const auto& c : cases) {
    l.SetMenge(c.q, 0);
    l.SetFaktor(c.f);
    const ZRNumber w = l.CalcGewichteteMenge(&l);
    EXPECT_TRUE(w == c.expected) << c.q.GetRawValue();
  }
  l.SetFaktorType('F');
  l.SetMenge(ZRNumber(10), 0);
  l.SetFaktor(ZRNumber(4));
  EXPECT_DOUBLE_EQ(l.CalcGewichteteMenge(&l).GetRawValue(), 10);

  // An hour cost type adds only hour-type children; without cost type 0.
  m_polierLine->SetMenge(ZRNumber(3), 0);
  m_polierLine->SetFaktorType('F');
  auto* matUnderLohn = Line(m_lohnLine, m_mat);
  matUnderLohn->SetMenge(ZRNumber(100), 0);
  m_lohnLine->CalcMenge(nullptr);
  EXPECT_DOUBLE_EQ(ZRNumber(m_lohnLine->GetMenge()).GetRawValue(), 3);
  auto* group = Line(m_kasRoot, nullptr);
  Line(group, m_mat)->SetMenge(ZRNumber(5), 0);
  group->CalcMenge(nullptr);
  EXPECT_DOUBLE_EQ(ZRNumber(group->GetMenge()).GetRawValue(), 0);

  // Wage to rate (KAW).
  const ZRCurrencyNumber wage120(ZRNumber(120), "EUR"), wage100(ZRNumber(100), "EUR");
  ZRLVKostenAnsatzItem w;
  w.SetKostenArt(m_lohn, 0);
  w.SetLohnToAnsatz(wage120);
  EXPECT_DOUBLE_EQ(ZRNumber(w.GetMenge()).GetRawValue(), 3);
  EXPECT_EQ(w.GetAnsatz().GetStatus(), 4);
  w.SetMenge(ZRNumber(4), 0);
  w.SetLohnToAnsatz(wage100);
  EXPECT_DOUBLE_EQ(w.GetAnsatz().GetValue().GetRawValue(), 25);
  w.SetMenge(ZRNumber(0), 0);
  w.SetLohnToAnsatz(wage100);
  EXPECT_DOUBLE_EQ(ZRNumber(w.GetMenge()).GetRawValue(), 1);
  EXPECT_DOUBLE_EQ(w.GetAnsatz().GetValue().GetRawValue(), 100);
  ZRLVKostenAnsatzItem z;
  z.SetKostenArt(m_nu, 0);
  m_nu->SetKosten(ZRCurrencyNumber(ZRNumber(0), "EUR"));
  z.SetLohnToAnsatz(wage100);
  EXPECT_DOUBLE_EQ(ZRNumber(z.GetMenge()).GetRawValue(), 0);
  EXPECT_DOUBLE_EQ(z.GetAnsatz().GetValue().GetRawValue(), 100);

  // SetMenge with 0 changes without marking; an equal value marks nothing.
  ClearMarks(m_matLine);
  m_matLine->SetMenge(ZRNumber(8), 0);
  EXPECT_FALSE(m_matLine->IsModified());
  m_matLine->SetMenge(ZRNumber(8), 1);
  EXPECT_FALSE(m_matLine->IsModified());
  m_matLine->SetMenge(ZRNumber(9), 1);
  EXPECT_TRUE(m_matLine->IsModified());
  EXPECT_TRUE(m_lv->IsModified());
}

TEST_F(CostLine, ReferencesTextsRecipeLinesAndSubcontractingState) {
  // SetKostenArt on a recipe line.
  m_rezeptLine->SetKostenArt(m_mat, 0);
  EXPECT_EQ(m_rezeptLine->GetRezept(), m_rezept);
  EXPECT_EQ(m_rezeptLine->GetKAS(), "9.01");
  EXPECT_EQ(m_rezeptLine->GetKurzBez(), "MAT kurz");
  EXPECT_EQ(m_rezeptLine->GetEinheit(), m_m2);
  EXPECT_EQ(m_rezeptLine->GetKRString(), "RZ");
  EXPECT_EQ(m_matLine->GetKRString(), "KA");
  ClearMarks(m_rezeptLine);
  m_rezeptLine->SetKostenArt(m_mat, 1);  // the same cost type: nothing
  EXPECT_EQ(m_rezeptLine->GetRezept(), m_rezept);
  EXPECT_FALSE(m_rezeptLine->IsModified());
  m_rezeptLine->SetKostenArt(m_nu, 1);
  EXPECT_EQ(m_rezeptLine->GetRezept(), nullptr);
  EXPECT_EQ(m_rezeptLine->GetFaktorType(), 'L');  // '-' again: NU is no factor type
  EXPECT_TRUE(m_rezeptLine->IsModified());
  // Recipe lines.
  m_chfLine->SetRezept(m_rezept);
  m_chfLine->CreateRezeptKostenAnsatzArray();
  ASSERT_NE(m_chfLine->GetRezeptKostenAnsatzArray(), nullptr);
  EXPECT_EQ(m_chfLine->GetRezeptKostenAnsatzArray()->GetSize(), 2);
  EXPECT_NE(m_chfLine->GetRezeptKostenAnsatzItem(m_lohn), nullptr);
  m_chfLine->SetRezept(nullptr);
  m_chfLine->CreateRezeptKostenAnsatzArray();
  EXPECT_EQ(m_chfLine->GetRezeptKostenAnsatzArray(), nullptr);
  // Subcontracting state of the position: from the trees of its leaves.
  auto* root2 = new ZRLVKostenAnsatzRoot;
  m_pos2->SetKostenAnsatzTree(root2);
  root2->SetPosition(m_pos2);
  auto* a = Line(root2, m_mat);
  a->SetNuPosRef(m_pos);
  a->SetPositionNuState();
  EXPECT_EQ(m_pos2->GetFlag(18), 'P');
  Line(root2, m_nu);
  a->SetPositionNuState();
  EXPECT_EQ(m_pos2->GetFlag(18), 'N');
  // A position whose leaves carry no tree.
  m_pos->SetFlag(18, 'P');
  m_matLine->SetPositionNuState();
  EXPECT_EQ(m_pos->GetFlag(18), 'N');
  // RemoveBDReference empties formulas holding ">" down the tree.
  ZRFormulaNumber withRef(ZRNumber(4));
  withRef.SetFormulaText(">2");
  ZRFormulaNumber plain(ZRNumber(5));
  plain.SetFormulaText("2+3");
  m_polierLine->SetMenge(withRef, 0);
  m_lohnLine->SetFaktor(plain);
  m_kasRoot->RemoveBDReference();
  EXPECT_FALSE(m_polierLine->GetMenge().HasFormula());
  EXPECT_DOUBLE_EQ(ZRNumber(m_polierLine->GetMenge()).GetRawValue(), 4);
  EXPECT_EQ(m_lohnLine->GetMenge().GetFormulaText(), "");
}

TEST_F(CostLine, PendingKeysResolveLastToFirst) {
  auto* a = Line(m_kasRoot, nullptr);
  auto* b = Line(m_kasRoot, nullptr);
  a->SetKostenartKey("POLIER");
  b->SetKostenartKey("LOHN");  // a main type: stays pending outside order LVs
  m_lv->AddKostenartenKey(a);
  m_lv->AddKostenartenKey(b);
  m_lv->ApplyKostenartenKeys();
  EXPECT_EQ(a->GetKostenArt(), m_polier);
  EXPECT_EQ(a->GetKostenartKey(), "");
  EXPECT_EQ(b->GetKostenArt(), nullptr);
  EXPECT_EQ(m_lv->GetNumPendingKostenartenKeys(), 1);
}

TEST_F(CostLine, AwardValuesUnderTheATF) {
  ZRLVKostenAnsatzItem* l = m_matLine;
  l->SetATF(ZRNumber(2));
  l->SetVergabe(ZRCurrencyNumber(ZRNumber(100), "EUR"));
  EXPECT_DOUBLE_EQ(l->GetVergabe().GetValue().GetRawValue(), 100);
  l->SetATF(ZRNumber(4));
  EXPECT_DOUBLE_EQ(l->GetVergabe().GetValue().GetRawValue(), 200);
  l->SetATF(ZRNumber(0));
  l->SetErwWert(ZRCurrencyNumber(ZRNumber(30), "EUR"));
  EXPECT_DOUBLE_EQ(l->GetErwRest().GetValue().GetRawValue(), 30);
  ClearMarks(l);
  l->SetATF(ZRNumber(1.0 / 3));
  EXPECT_TRUE(l->IsModified());
  ClearMarks(l);
  l->SetATF(l->GetATF());
  EXPECT_FALSE(l->IsModified());
  l->SetATF(ZRNumber(1));
  // Limit value: mark 0 stores without marking; an NU line needs force.
  ClearMarks(l);
  l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(200), "EUR"), 0, false);
  EXPECT_DOUBLE_EQ(l->GetGrenzwertDerVergabe().GetValue().GetRawValue(), 200);
  EXPECT_FALSE(l->IsModified());
  const struct {
    double g, v, expected;
  } cases[] = {{200, 150, 0.75}, {-200, -150, 1.25}};
  for (const auto& c : cases) {
    l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(c.g), "EUR"), 1, false);
    l->SetVergabe(ZRCurrencyNumber(ZRNumber(c.v), "EUR"));
    EXPECT_DOUBLE_EQ(l->GetVergabeFaktorAuftrag().GetRawValue(), c.expected);
  }
  l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(0), "EUR"), 1, false);
  EXPECT_TRUE(l->GetVergabeFaktorAuftrag().IsEmpty());
  l->SetNuPosRef(m_pos2);
  l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(5), "EUR"), 1, false);
  EXPECT_TRUE(l->GetGrenzwertDerVergabe().GetValue().IsZero());
  l->SetGrenzwertDerVergabe(ZRCurrencyNumber(ZRNumber(5), "EUR"), 1, true);
  EXPECT_DOUBLE_EQ(l->GetGrenzwertDerVergabe().GetValue().GetRawValue(), 5);
  // The award factor of a plain LV is 1.
  EXPECT_DOUBLE_EQ(ZRNumber(l->GetVergabeFaktorAngebot()).GetRawValue(), 1);
}

TEST_F(CostLine, RestShareAndItsZeroDenominator) {
  auto* other = Line(m_kasRoot, m_mat);
  m_matLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(30), "EUR"), 0);
  other->SetAnsatz(ZRCurrencyNumber(ZRNumber(10), "EUR"), 0);
  EXPECT_DOUBLE_EQ(m_matLine->GetRestAnteil().GetRawValue(), 0.75);
  EXPECT_DOUBLE_EQ(m_chfLine->GetRestAnteil().GetRawValue(), 1);
  // Every rate of the KAS 0: empty, not a divide error.
  m_matLine->SetAnsatz(ZRCurrencyNumber(ZRNumber(0), "EUR"), 0);
  other->SetAnsatz(ZRCurrencyNumber(ZRNumber(0), "EUR"), 0);
  EXPECT_TRUE(m_matLine->GetRestAnteil().IsEmpty());
}

TEST_F(CostLine, MultiEditWritesLeavesAndRegisters) {
  auto* leaf = new CountingLine;
  leaf->SetKostenArt(m_mat, 0);
  m_lohnLine->AddChild(leaf);
  auto* group = new CountingLine;
  m_kasRoot->AddChild(group);
  group->AddChild(new ZRLVKostenAnsatzItem);
  group->SetMFMenge(ZRNumber(3));
  EXPECT_TRUE(ZRNumber(group->GetMenge()).IsEmpty());
  EXPECT_EQ(group->registered, 0);
  group->SetMFBAS(m_stunde);
  EXPECT_EQ(group->GetBAS(), m_stunde);
  EXPECT_EQ(group->registered, 1);
  ClearMarks(leaf);
  leaf->SetMFMenge(ZRNumber(3));
  EXPECT_DOUBLE_EQ(ZRNumber(leaf->GetMenge()).GetRawValue(), 3);
  EXPECT_TRUE(leaf->IsModified());
  EXPECT_EQ(leaf->registered, 1);
  ZRLVKostenAnsatzItem bare;
  EXPECT_DOUBLE_EQ(bare.GetMFFaktor().GetRawValue(), 1);
  EXPECT_EQ(leaf->GetMFFaktorTypeIndex("Leistung"), 1);
  EXPECT_EQ(leaf->GetMFFaktorTypeIndex("nichts"), -1);
  leaf->SetMFFaktorType(-1);
  leaf->SetMFFaktorType(3);
  EXPECT_EQ(leaf->registered, 1);
  leaf->SetMFFaktorType(1);
  EXPECT_EQ(leaf->GetFaktorType(), 'L');
  EXPECT_EQ(leaf->registered, 2);
  // A service item locked by another session refuses the write: nothing
  // changes and nothing is registered.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* other = dynamic_cast<ZRPersistent*>(db2->LoadObject(m_pos->GetObjId()));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->Lock(nullptr, nullptr, 0, 0), 0);
  leaf->SetMFMenge(ZRNumber(7));
  EXPECT_DOUBLE_EQ(ZRNumber(leaf->GetMenge()).GetRawValue(), 3);
  EXPECT_EQ(leaf->registered, 2);
}

}  // namespace

}  // namespace costestimate_cost_line_test
