// Formula parameters: the row of LVFORMELPARM, the substitution of values
// into formula texts, the position item's dictionaries and their alignment
// with a previous value, and the parameters a copied position item takes.

#include <gtest/gtest.h>

#include "platform/ZRMessages.h"
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/CostFixture.h"
#include "common/RoundTrip.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRModelObject.h"
#include "positions/ZRLVParameter.h"

namespace positions_formula_parameters_test {

using namespace korvel::test;

namespace {

// Rows are told apart by mark and flag: the mark is the name a formula writes between ampersands,
// flag 1 files the row as a value and flag 0 as a definition. Values are found with
// GetParameterWert, definitions with GetParameter.
class FormulaParameters : public CostFixture {
 protected:
  // A new row of the LV, filed with the item.
  ZRLVParameter* Param(ZRLVPosItem* item, const char* mark, double value, int flag, const char* text = "") {
    auto* p = new ZRLVParameter;
    p->SetKennzeichen(mark);
    // Only NaN differs from itself, so kNone leaves the value empty, which is not the same as 0.
    if (value == value) p->SetWert(ZRNumber(value));
    p->SetFlag(flag);
    p->SetBezeichnung(text);
    // Filing comes last because the item sorts the row in by its mark and flag. From here on the
    // row is no longer the test's to delete.
    item->AddToParameter(p);
    return p;
  }
  static std::vector<std::string> Columns(ZRDatabase* db, const char* table) {
    std::vector<std::string> columns;
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + table + ")";
    EXPECT_EQ(sqlite3_prepare_v2(db->GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    // An unfinalized statement would keep the connection from closing. If the prepare failed, the
    // handle is null and this does nothing.
    sqlite3_finalize(s);
    return columns;
  }
  // NaN serves as the mark for no value, so 0 remains usable as a real one; it has to be tested by
  // comparing with itself.
  static constexpr double kNone = __builtin_nan("");
};

TEST_F(FormulaParameters, TheRowIsRegisteredAndACopyKeepsAllButThePosition) {
  const ZRRuntimeClass* rc = ZRLVParameter::GetThisClass();
  ASSERT_NE(rc, nullptr);
  EXPECT_STREQ(rc->m_baseClassName, "ZRPrjItem");
  EXPECT_EQ(theClassManager.GetNumber("ZRLVParameter"), 17606);

  ZRLVParameter* p = Param(m_pos, "L", 2.5, 1, "Laenge");
  ZRLVParameter copy(*p);
  EXPECT_EQ(copy.GetBezeichnung(), "Laenge");
  EXPECT_EQ(copy.GetKennzeichen(), "L");
  EXPECT_DOUBLE_EQ(copy.GetWert().GetRawValue(), 2.5);
  EXPECT_EQ(copy.GetFlag(), 1);
  EXPECT_TRUE(copy.IsWert());
  // The copy belongs to no position until it is filed with one.
  EXPECT_EQ(copy.GetPosRef(), nullptr);
  EXPECT_EQ(copy.GetIndex(), 0);

  // A new value marks the row, its position and the LV; the index never does.
  m_project.GetDatabase()->Save(m_lv);
  // The save has cleared the marks, so those found below come from the setters alone.
  EXPECT_FALSE(m_lv->IsModified());
  p->SetIndex(4);
  EXPECT_FALSE(p->IsModified());
  p->SetWert(ZRNumber(3));
  EXPECT_TRUE(p->IsModified());
  EXPECT_TRUE(m_pos->IsModified());
  EXPECT_TRUE(m_lv->IsModified());
}

TEST_F(FormulaParameters, RowsComeBackThroughTheLvAndReachTheirPositions) {
  Param(m_pos, "L", 2.5, 1, "Laenge");
  Param(m_pos, "B", kNone, 0, "Breite");
  ZRDatabase* db = m_project.GetDatabase();
  ASSERT_EQ(db->Save(m_lv), 1);
  // The class's columns in their order (the framework adds its own).
  std::vector<std::string> own;
  // Only the framework's columns are filtered out; the rest is compared in order, so a moved
  // column fails as well as a missing one.
  for (const std::string& c : Columns(db, "LVFORMELPARM"))
    if (c != "OBJID" && c != "CLASSNO" && c != "ZRVERSION") own.push_back(c);
  EXPECT_EQ(own, (std::vector<std::string>{"LVREF", "LVPOSREF", "BEZ", "WERT", "KENNZ", "FLAG"}));

  // A second database object on the same path makes the LV come from the stored rows and not from
  // the objects in memory.
  auto db2 = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* lv = dynamic_cast<LvKindDouble*>(db2->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(lv, nullptr);
  lv->realLoad = true;
  ZRLVPosition* pos = nullptr;
  // The loaded position is a different object from m_pos, so it is looked up by its number.
  for (ZRDbAssocSetIterator<ZRLVLeistungsItem> it(lv->GetLeistItemAggr()); !it.IsDone(); it.Next())
    if (it.Current()->GetOrdnungsZahl() == "01.10") pos = dynamic_cast<ZRLVPosition*>(it.Current());
  ASSERT_NE(pos, nullptr);
  lv->GetLVItemTree();
  ZRLVParameter* value = pos->GetParameterWert("L");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetBezeichnung(), "Laenge");
  EXPECT_DOUBLE_EQ(value->GetWert().GetRawValue(), 2.5);
  EXPECT_EQ(value->GetPosRef(), pos);
  // The flag survives the reload: the row without a value comes back as a definition, is not found
  // among the values, and its value is still empty rather than 0.
  ZRLVParameter* definition = pos->GetParameter("B");
  ASSERT_NE(definition, nullptr);
  EXPECT_TRUE(definition->GetWert().IsEmpty());
  EXPECT_EQ(pos->GetParameterWert("B"), nullptr);
  // Filing the rows changed nothing.
  EXPECT_FALSE(pos->IsModified());
  EXPECT_FALSE(value->IsModified());
}

TEST_F(FormulaParameters, TheRowComesBackColumnByColumn) {
  ZRLVParameter* p = Param(m_pos, "L", 2.5, 1);
  m_project.GetDatabase()->Save(m_lv);
  RoundTripOptions options;
  options.keep = {"LVREF"};
  EXPECT_EQ(RoundTrip(p, m_lv, ReloadById(), options), "");
}

// Where replaced is false, expected repeats the formula, since the text must then stay as it was.
// The name also becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
struct SubstitutionCase {
  const char* name;
  const char* formula;
  const char* expected;
  bool replaced;
};

// GoogleTest finds this through the namespace of the type, so it has to stay beside the struct;
// otherwise a failure would print raw bytes.
void PrintTo(const SubstitutionCase& c, std::ostream* os) { *os << c.name; }

class Substitution : public FormulaParameters, public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(Substitution, WritesEachValueBehindItsNameAsAComment) {
  // The position takes its values from the item it is priced for.
  Param(m_pos2, "L", 3, 1);
  Param(m_pos2, "A", 2, 1);
  Param(m_pos2, "X", kNone, 1);
  // From here m_pos answers with the rows of m_pos2, where L is 3, A is 2 and X has no value;
  // m_pos itself has none.
  m_pos->SetTempRefPos(m_pos2);
  ZRString text(GetParam().formula);
  // The text is changed in place, so the result is checked before the text is compared.
  EXPECT_EQ(SubstituteParameterValues(text, m_pos), GetParam().replaced);
  EXPECT_EQ(text, GetParam().expected);
  m_pos->SetTempRefPos(nullptr);
}

// A closed name becomes a blank, the name between # and =#, and the value: "2*&L&" turns into "2*
// #L=#3". An unknown name and an empty value leave nothing behind the last #. An unclosed or empty
// name ends the search, but names replaced before it stay replaced, so "&A&+&L" gives " #A=#2+&L"
// and still counts as replaced.
INSTANTIATE_TEST_SUITE_P(
    Texts, Substitution,
    ::testing::Values(SubstitutionCase{"one", "2*&L&", "2* #L=#3", true},
                      SubstitutionCase{"twice", "&L&+&L&", " #L=#3+ #L=#3", true},
                      SubstitutionCase{"two_names", "&A&*&L&", " #A=#2* #L=#3", true},
                      SubstitutionCase{"empty_value", "1+&X&", "1+ #X=#", true},
                      SubstitutionCase{"unknown_name", "&Q&", " #Q=#", true},
                      SubstitutionCase{"no_ampersand", "2*3", "2*3", false},
                      SubstitutionCase{"unclosed", "2*&L", "2*&L", false},
                      SubstitutionCase{"double_ampersand", "&&L&", "&&L&", false},
                      SubstitutionCase{"stops_at_unclosed", "&A&+&L", " #A=#2+&L", true}),
    [](const ::testing::TestParamInfo<SubstitutionCase>& info) { return std::string(info.param.name); });

TEST_F(FormulaParameters, AFormulaTakesTheValuesUnlessItIsTooLongOrHasNoValue) {
  Param(m_pos2, "L", 3, 1);
  m_pos->SetTempRefPos(m_pos2);
  // With kNone the result has a formula text but no value, a state the function under test must
  // refuse.
  auto formula = [](const std::string& text, double value) {
    ZRFormulaNumber n;
    if (value == value) n = ZRNumber(value);
    n.SetFormulaText(ZRString(text));
    return n;
  };
  ZRFormulaNumber plain(ZRNumber(6));
  EXPECT_FALSE(FormulaSetParamToValue(plain, m_pos));
  ZRFormulaNumber noValue = formula("2*&L&", kNone);
  EXPECT_FALSE(FormulaSetParamToValue(noValue, m_pos));
  // The refused number keeps its text, although L could have been replaced.
  EXPECT_EQ(noValue.GetFormulaText(), "2*&L&");
  ZRFormulaNumber noName = formula("2*3", 6);
  EXPECT_FALSE(FormulaSetParamToValue(noName, m_pos));

  ZRFormulaNumber n = formula("2*&L&", 6);
  EXPECT_TRUE(FormulaSetParamToValue(n, m_pos));
  EXPECT_EQ(n.GetFormulaText(), "2* #L=#3");

  // "&L&" grows by three characters: 217 become 220 and stay, 218 become 221.
  std::string at220 = "&L&";
  while (at220.size() < 217) at220 += "+1";
  // Three characters plus 107 times "+1" make 217, and the substitution brings them to exactly
  // 220, the longest text that is kept.
  ZRFormulaNumber kept = formula(at220, 110);
  EXPECT_TRUE(FormulaSetParamToValue(kept, m_pos));
  EXPECT_EQ(kept.GetFormulaText().GetLength(), 220);
  // Starting from six characters, steps of two reach the even length 218; from "&L&" alone they
  // would pass it by.
  std::string at221 = "&L&+11";
  while (at221.size() < 218) at221 += "+1";
  ZRFormulaNumber cut = formula(at221, 117);
  EXPECT_TRUE(FormulaSetParamToValue(cut, m_pos));
  // Beyond 220 characters the formula is given up and the number's value is written behind ##. The
  // call still reports true because the text has changed.
  EXPECT_EQ(cut.GetFormulaText(), "##117");

  ZRFormulaCurrencyNumber price(ZRNumber(6), "EUR");
  price.SetFormulaText("2*&L&");
  EXPECT_TRUE(FormulaSetParamToValue(price, m_pos));
  EXPECT_EQ(price.GetFormulaText(), "2* #L=#3");
  m_pos->SetTempRefPos(nullptr);
}

TEST_F(FormulaParameters, DictionariesFileByMarkAndKind) {
  EXPECT_FALSE(m_pos->HasParameterWerte());
  ZRLVParameter* l = Param(m_pos, "L", 2, 1);
  Param(m_pos, "D", kNone, 0);
  EXPECT_TRUE(m_pos->HasParameterWerte());
  EXPECT_TRUE(m_pos->HasParameter());
  EXPECT_EQ(m_pos->GetParameterWert("L"), l);
  // Marks are case sensitive.
  EXPECT_EQ(m_pos->GetParameterWert("l"), nullptr);
  EXPECT_DOUBLE_EQ(m_pos->GetWertForParameter("L").GetRawValue(), 2);
  // An unknown mark gives an empty number, so a caller need not check for the row first.
  EXPECT_TRUE(m_pos->GetWertForParameter("Q").IsEmpty());

  ZRLVParameter second;
  second.SetKennzeichen("L");
  // The first row with a mark stays and a second one is refused. It must also get no position,
  // since this one lives on the stack and remains the test's.
  EXPECT_FALSE(m_pos->AddToParameterWerteDict(&second));
  EXPECT_EQ(second.GetPosRef(), nullptr);

  m_pos->RemoveFromParameter(l);
  EXPECT_EQ(m_pos->GetParameterWert("L"), nullptr);
  // This takes the definitions, while the value went one step earlier; neither row is gone from
  // the LV until the save below.
  m_pos->RemoveParameterDict();
  EXPECT_FALSE(m_pos->HasParameter());
  // Both rows leave the LV with its next save.
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  EXPECT_EQ(m_lv->GetFormelParameterAggr().GetCount(), 0);
}

TEST_F(FormulaParameters, DefinitionsOfASubtreeSkipTheQuestionMarkAndKeepTheFirst) {
  Param(m_pos, "L", kNone, 0, "own");
  Param(m_pos, "?", kNone, 0);
  ZRLVParameter* childL = Param(m_ipos, "L", kNone, 0, "child");
  ZRLVParameter* childH = Param(m_ipos, "H", kNone, 0);
  // Without a dictionary to fill the call returns false, even though there are definitions.
  EXPECT_FALSE(m_pos->GetParameterDictWithChildren(nullptr));
  ZRLVParameterDict all(8);
  ASSERT_TRUE(m_pos->GetParameterDictWithChildren(&all));
  // Four definitions are offered: L and ? from the position, L and H from its child. The question
  // mark is skipped and the child's L comes too late, which leaves L and H.
  EXPECT_EQ(all.GetCount(), 2);
  EXPECT_EQ((*all.FindValue("L"))->GetBezeichnung(), "own");
  EXPECT_NE(*all.FindValue("L"), childL);
  EXPECT_EQ(*all.FindValue("H"), childH);
}

TEST_F(FormulaParameters, ValuesFollowTheDefinitionsOfTheReferencedPreviousValue) {
  // m_pos2 refers to m_pos by reference.
  m_pos2->SetVorwertPtr(m_pos, 1);
  // A blank in flag 19 makes the link one by reference; the X set further down ends that while the
  // link itself remains.
  m_pos2->SetFlag(19, ' ');
  ASSERT_TRUE(m_pos2->IsVorwertReferenced());
  Param(m_pos2, "OLD", 1, 1);
  ZRLVParameter* keep = Param(m_pos2, "L", 7, 1, "was");

  // Without definitions every value goes.
  EXPECT_FALSE(m_pos2->ApplyParameterWerteDict());
  // Both values are gone although the call returned false, so the result does not tell whether
  // values were removed.
  EXPECT_FALSE(m_pos2->HasParameterWerte());

  // The earlier row went with the call above, so keep must point to a new one before it is used
  // again.
  keep = Param(m_pos2, "L", 7, 1, "was");
  Param(m_pos2, "OLD", 1, 1);
  Param(m_pos, "L", kNone, 0, "Laenge");
  Param(m_ipos, "B", kNone, 0, "Breite");
  // The definitions come from m_pos and its child m_ipos. OLD has none and goes. L keeps its row
  // and its 7 but takes the text "Laenge" for "was". B is missing and is added, which makes the
  // result true.
  EXPECT_TRUE(m_pos2->ApplyParameterWerteDict());
  EXPECT_EQ(m_pos2->GetParameterWert("OLD"), nullptr);
  EXPECT_EQ(m_pos2->GetParameterWert("L"), keep);
  EXPECT_EQ(keep->GetBezeichnung(), "Laenge");
  EXPECT_DOUBLE_EQ(keep->GetWert().GetRawValue(), 7);
  ZRLVParameter* added = m_pos2->GetParameterWert("B");
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->IsWert());
  EXPECT_EQ(added->GetBezeichnung(), "Breite");
  // The added value belongs to the referring position, although its definition sits with the child
  // of the other one.
  EXPECT_EQ(added->GetPosRef(), m_pos2);
  // Nothing new the second time.
  EXPECT_FALSE(m_pos2->ApplyParameterWerteDict());

  // Not referenced: nothing happens.
  m_pos2->SetFlag(19, 'X');
  EXPECT_FALSE(m_pos2->ApplyParameterWerteDict());
  // Without a reference the values are left alone, unlike the case above where no definition was
  // found and all of them went.
  EXPECT_NE(m_pos2->GetParameterWert("B"), nullptr);
  // The link is undone before the fixture is torn down.
  m_pos2->SetVorwertPtr(nullptr, 1);
}

TEST_F(FormulaParameters, APositionItemCopyTakesValuesAndMissingDefinitions) {
  Param(m_pos, "L", 4, 1);
  Param(m_pos, "H", 2, 1);
  Param(m_pos, "D", kNone, 0, "from source");
  ZRLVParameter* ownL = Param(m_pos2, "L", 1, 1);
  ZRLVParameter* ownD = Param(m_pos2, "D", kNone, 0, "own");
  // The cast picks the copy of a position item. Values are overwritten in the target's own rows,
  // so L goes from 1 to 4 in the same object, and a missing H is added as a new row. A definition
  // already there is kept with its own text.
  m_pos2->Copy(static_cast<ZRLVPosItem&>(*m_pos));
  EXPECT_EQ(m_pos2->GetParameterWert("L"), ownL);
  EXPECT_DOUBLE_EQ(ownL->GetWert().GetRawValue(), 4);
  ZRLVParameter* h = m_pos2->GetParameterWert("H");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, m_pos->GetParameterWert("H"));
  EXPECT_EQ(h->GetPosRef(), m_pos2);
  EXPECT_EQ(m_pos2->GetParameter("D"), ownD);
  EXPECT_EQ(ownD->GetBezeichnung(), "own");

  // A copy outside any LV holds its rows itself.
  ZRLVPosition loose;
  loose.Copy(static_cast<ZRLVPosItem&>(*m_pos));
  ASSERT_NE(loose.GetParameterWert("L"), nullptr);
  EXPECT_NE(loose.GetParameterWert("L"), m_pos->GetParameterWert("L"));
}

// The dictionaries and the rows an item holds outside an LV belong to the
// item: a copy owns copies of the source's rows (never the rows themselves)
// and an assignment keeps the target's own.
TEST_F(FormulaParameters, ACopyOwnsCopiesOfTheRowsAndAnAssignmentKeepsItsOwn) {
  ZRLVPosition loose;
  struct Case {
    const char* name;
    ZRLVPosItem* source;
    const char* mark;
    int flag;  // 1: a value, 0: a definition
  };
  // Each case has its own mark, because m_pos keeps the rows of the earlier cases and would refuse
  // a second row of the same kind and mark.
  const std::vector<Case> cases = {
      {"value in the LV", m_pos, "L", 1},
      {"definition in the LV", m_pos, "D", 0},
      {"value held outside an LV", &loose, "H", 1},
  };
  auto find = [](ZRLVPosItem* item, const Case& c) {
    return c.flag ? item->GetParameterWert(c.mark) : item->GetParameter(c.mark);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZRLVParameter* row = Param(c.source, c.mark, c.flag ? 2.0 : kNone, c.flag);
    ASSERT_EQ(find(c.source, c), row);
    // The copy constructor and the assignment need the full type; each source in the table is a
    // position.
    auto* position = static_cast<ZRLVPosition*>(c.source);
    ZRLVPosition copy(*position);
    ZRLVParameter* copied = find(&copy, c);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, row);
    EXPECT_EQ(copied->GetPosRef(), &copy);
    EXPECT_EQ(copied->GetKennzeichen(), row->GetKennzeichen());
    EXPECT_EQ(copied->GetWert(), row->GetWert());
    EXPECT_EQ(copied->GetFlag(), row->GetFlag());
    ZRLVPosition target;
    ZRLVParameter* own = Param(&target, c.mark, c.flag ? 3.0 : kNone, c.flag);
    target = *position;
    // Unlike the copy constructor, assignment brings no rows across: a target with its own row
    // keeps that very object, and an empty target stays empty.
    EXPECT_EQ(find(&target, c), own);
    ZRLVPosition empty;
    empty = *position;
    EXPECT_EQ(find(&empty, c), nullptr);
    // The source must still hold its own row after one copy and two assignments.
    EXPECT_EQ(find(c.source, c), row);
  }
}

TEST_F(FormulaParameters, ACopyTakesTheReadableRowsAndTellsOfADamagedOne) {
  Param(m_pos, "L", 4, 1);
  // A damaged row: no mark a formula could name.
  auto* damaged = new ZRLVParameter;
  damaged->SetWert(ZRNumber(9));
  damaged->SetFlag(1);
  m_pos->AddToParameter(damaged);
  std::vector<ZRString> told;
  // The sink collects the messages in a local vector and hands back the one it replaces.
  ZRMessageSink previous = SetMessageSink([&](const ZRUserMessage& m) {
    told.push_back(m.text);
    return 1;
  });
  ZRLVPosition copy(*m_pos);
  // Restored before the first ASSERT, which may leave the test early; the sink refers to a local
  // variable and must not outlive it.
  SetMessageSink(previous);
  ASSERT_NE(copy.GetParameterWert("L"), nullptr);
  EXPECT_EQ(copy.GetParameterWert(""), nullptr);
  // The damaged row is left out with a single message, and the readable L is copied all the same.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("nicht kopiert"), std::string::npos);
}

TEST_F(FormulaParameters, SetParamToValueWritesTheLvQuantityAndTheVaQuantityFollows) {
  Param(m_pos2, "L", 3, 1);
  m_pos->SetTempRefPos(m_pos2);
  ZRFormulaNumber q(ZRNumber(6));
  q.SetFormulaText("2*&L&");
  m_pos->SetLVMenge(q, 1);
  // The quantity starts as a plain 1 without a formula, so the text and the 6 found below can only
  // have come over from the LV quantity.
  m_pos->SetVAMenge(ZRFormulaNumber(ZRNumber(1)), 1);
  m_pos->SetParamToValue();
  EXPECT_EQ(m_pos->GetLVMenge().GetFormulaText(), "2* #L=#3");
  EXPECT_EQ(m_pos->GetVAMenge().GetFormulaText(), "2* #L=#3");
  EXPECT_DOUBLE_EQ(ZRNumber(m_pos->GetVAMenge()).GetRawValue(), 6);
  m_pos->SetTempRefPos(nullptr);
}

}  // namespace

}  // namespace positions_formula_parameters_test
