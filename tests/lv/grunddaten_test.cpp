// The basic data of an LV: defaults, setters and the modified bit, the
// business-cost percentage, OZ structures, the import text with its fields,
// expansion stages and the references that the LV keeps for them.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "platform/ZRStructure.h"
#include "support/ZRNode.h"

namespace lv_grunddaten_test {

using korvel::test::LvKind;
using korvel::test::LvKindDouble;
using korvel::test::LvProject;
using korvel::test::LvTestRootItem;
using korvel::test::OptionScope;
using korvel::test::Spy;

// ---- master-data doubles, registered under the class names the basic data ask for,
// ---- unless the real classes are there --------------------------------------------

namespace {

// One C++ type serves several class names: GetRuntimeClass answers with the record passed to the
// constructor, so lookups by runtime class see whatever class the test asked for. The record is
// not owned and must live at least as long as the object.
class TestRefBO : public ZRBO {
 public:
  explicit TestRefBO(const ZRRuntimeClass* rc) : m_rc(rc) {}
  const ZRRuntimeClass* GetRuntimeClass() const override { return m_rc; }

 private:
  const ZRRuntimeClass* m_rc;
};

// The runtime class named `name` (a business-object class): the registered
// one, or a test record registered now.
const ZRRuntimeClass* RefClass(const char* name, unsigned short number) {
  // The lookup comes first, so a second call with the same name returns the same record and its
  // number is not used. Two objects made under "ZRKostenstruktur" therefore share one class, which
  // the tests on replacing a reference of a class depend on.
  if (const ZRRuntimeClass* rc = theClassManager.GetRuntimeClass(name)) return rc;
  // A deque leaves its existing elements in place on push_back, so the pointers handed out earlier
  // stay valid when another class is added. A vector could move the records. Being static, they
  // also outlive the single test.
  static std::deque<ZRRuntimeClass> records;  // the class manager keeps pointers to them
  records.push_back(ZRRuntimeClass{name, "ZRBO", nullptr});
  theClassManager.RegisterClass(&records.back(), "ZRBO", number);
  return &records.back();
}

// A new business object of the class, kept by the project.
ZRBO* NewRefBO(LvProject& project, const char* name, unsigned short number) {
  const ZRRuntimeClass* rc = RefClass(name, number);
  ZRBO* bo = nullptr;
  // A class that can create its own objects is used as it is. Without a create function, or when
  // the created object is no ZRBO and the cast gives null, the next line falls back to TestRefBO
  // under the same class record.
  if (rc->m_pfnCreateObject) bo = dynamic_cast<ZRBO*>(rc->CreateObject());
  if (!bo) bo = new TestRefBO(rc);
  project.AdoptBO(bo);
  return bo;
}

// Resource texts of the import format: markers and labels.
const ZRString kA = "<<A>>";
// In the serialized text the designation comes first and the fields follow between the markers.
// The first field gives "Import aus Datei<<A>>[1342]:<<A>>[1210]:v1258 x<<B>>": here A precedes a
// label and B closes a value.
const ZRString kB = "<<B>>";

// Puts known texts into the process-wide resource table and catches message boxes for the lifetime
// of the object. The destructor gives back the earlier message box hook but only clears the table,
// so resource strings set before the scope are not restored.
class ResourceScope {
 public:
  ResourceScope() {
    korvel::host::ClearResourceStrings();
    korvel::host::SetResourceString(1345, kA);
    korvel::host::SetResourceString(1346, kB);
    // Each label text carries its own id, for example 1342 becomes "[1342]:", so a test can find
    // one label in the import text and alter it. ValueIds leaves out this same set of ids together
    // with the two markers; a change to one list needs the other.
    for (unsigned id : {1342u, 1343u, 1210u, 1211u, 1212u, 1213u, 1214u, 1215u, 1216u, 1217u, 1218u, 21817u})
      korvel::host::SetResourceString(id, "[" + std::to_string(id) + "]:");
    // The hook captures this, so the object must stay at its address while the hook is installed.
    // It answers IDOK at once, which lets code that shows a box go on without a user.
    m_previous = korvel::host::SetMessageBoxHook([this](const korvel::host::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return korvel::host::IDOK;
    });
  }
  ~ResourceScope() {
    korvel::host::SetMessageBoxHook(m_previous);
    korvel::host::ClearResourceStrings();
  }
  // The texts of the boxes shown so far, in order. An empty list proves that reading the import
  // text reported nothing.
  std::vector<std::string> boxes;

 private:
  korvel::host::MessageBoxHook m_previous;
};

// Fixed clock: 14 Dec 2026.
class ClockScope {
 public:
  // Default dates are taken from the clock, so a fixed reading lets a test compare them with a
  // constant. The earlier hook is kept for the destructor because the clock hook is process-wide.
  ClockScope() {
    m_previous = ZRSetClockHook([] {
      ZRClockReading r;
      r.year = 2026;
      r.month = 12;
      r.day = 14;
      r.hour = 10;
      return r;
    });
  }
  ~ClockScope() { ZRSetClockHook(m_previous); }

 private:
  ZRClockHook m_previous;
};

class GrunddatenTest : public ::testing::Test {
 protected:
  // Runs after the fixture's members are built and before the test body, so objects made in a body
  // see the user "Maier". TearDown puts the old name back even when an ASSERT has ended the body
  // early, since the application object is shared by all tests.
  void SetUp() override {
    m_user = theAppPtr->GetUserName();
    theAppPtr->SetUserName("Maier");
  }
  void TearDown() override { theAppPtr->SetUserName(m_user); }

  ZRLV* NewLV(LvKind kind = LvKind::Plain, const char* name = "LV") {
    ZRLV* lv = m_project.AddSpyLV(kind, name);
    // Creating and naming an LV may already leave it marked. Both bits are cleared so that a later
    // IsModified tells only about the edits of the test.
    lv->SetModified(0);
    // The qualified call takes the ZRPrjItem version directly, without virtual dispatch, and so
    // clears the bit of the basic data themselves. The LV's bit is a separate one, cleared on the
    // line before.
    lv->GetLVGrunddaten()->ZRPrjItem::SetModified(0);
    return lv;
  }

  // Members are built in this order and destroyed in reverse. The project comes after the resource
  // texts, options and clock, so it is created with them in place and is gone before the hooks are
  // taken back.
  ResourceScope m_resources;
  OptionScope m_options;
  ClockScope m_clock;
  LvProject m_project;
  ZRString m_user;
};

}  // namespace

// ---- new object ---------------------------------------------------------------------------

TEST_F(GrunddatenTest, NewObjectHasItsDefaults) {
  // Made without an LV, so what follows holds for the object alone: the owner is null, the dates
  // come from the fixed clock and the editor's name from SetUp.
  ZRLVGrunddaten gd;
  const ZRDate today(2026, 12, 14);
  EXPECT_EQ(gd.GetAnlageDatum(), today);
  EXPECT_EQ(gd.GetAenderung(), today);
  EXPECT_EQ(gd.GetBearbeiter(), "Maier");
  EXPECT_EQ(gd.GetKasVergabe(), 2);
  EXPECT_EQ(gd.GetTpNoKtp(), 2);
  EXPECT_EQ(gd.GetTpPosLevel(), 1);
  for (int v : {gd.GetTpAktuAtp(), gd.GetTpAktuKtp(), gd.GetTpEtp(), gd.GetTpKtpEtp(), gd.GetTpUmlage(),
                gd.GetTpWaehrung(), gd.GetTpNoExtAtp()})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(gd.GetStlbBaupreiseImport(), 1);
  EXPECT_TRUE(gd.GetStlbBaupreiseOptionImmer());
  EXPECT_FALSE(gd.GetStlbOptionAbgefragt());
  EXPECT_FALSE(gd.GetStlbMorePos());
  EXPECT_TRUE(gd.GetFaktor().IsEmpty());
  EXPECT_TRUE(gd.GetProzGeschk().IsEmpty());
  EXPECT_TRUE(gd.GetMehrwertsteuer().IsEmpty());
  EXPECT_FALSE(gd.GetImportDatum().IsValid());
  EXPECT_FALSE(gd.GetStichtagAlt().IsValid());
  EXPECT_EQ(gd.GetPeriode(), 0);
  EXPECT_EQ(gd.IsKostenermittlung(), 0);
  EXPECT_EQ(gd.GetRechnungInputMethod(), 0);
  EXPECT_EQ(gd.GetNumAusbaustufen(), 0);
  EXPECT_EQ(gd.GetLV(), nullptr);
  EXPECT_FALSE(gd.IsModified());

  const ZRSColl<unsigned> format = gd.GetImportExportFormat();
  ASSERT_EQ(format.GetSize(), 182);
  EXPECT_EQ(format[0], 1345u);
  EXPECT_EQ(format[181], 1345u);
  int markersA = 0, markersB = 0;
  for (unsigned id : format) {
    markersA += id == 1345u;
    markersB += id == 1346u;
  }
  // The 182 entries are 30 markers A, 49 markers B and 75 values, which leaves 182 - 30 - 49 - 75
  // = 28 entries for labels. There are only 12 different label ids, so labels repeat within the
  // format.
  EXPECT_EQ(markersA, 30);
  EXPECT_EQ(markersB, 49);
  EXPECT_EQ(gd.GetNumImportExportValues(), 75);
  for (unsigned id : {21829u, 1219u, 21840u, 24008u, 1262u}) EXPECT_EQ(gd.GetImportExportField(id), "");
  // An id outside the format reads as an empty text, just like a field that was never set. The
  // getter alone cannot tell the two apart.
  EXPECT_EQ(gd.GetImportExportField(4711), "");
  EXPECT_EQ(gd.GetImportGrunddaten(), "");
  EXPECT_FALSE(gd.HasImportText());
}

// The owner has to reach two places, the basic data and the position option inside them. A
// duplicate belongs to no LV, so both pointers must be null in it; otherwise a change to the copy
// could mark or lock the source's LV.
TEST_F(GrunddatenTest, LvTellsItsBasicDataTheOwner) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  ASSERT_NE(gd, nullptr);
  EXPECT_EQ(gd->GetLV(), lv);
  EXPECT_EQ(gd->GetBo(), lv);
  EXPECT_EQ(gd->SPosOption().GetLVPtr(), lv);
  // Dup returns a new object that the caller owns, here held by the unique_ptr. The cast is needed
  // because Dup is declared with a more general return type.
  std::unique_ptr<ZRLVGrunddaten> copy(static_cast<ZRLVGrunddaten*>(gd->Dup()));
  EXPECT_EQ(copy->GetLV(), nullptr);
  EXPECT_EQ(copy->SPosOption().GetLVPtr(), nullptr);
}

// ---- setters and the modified bit ------------------------------------------------------------

TEST_F(GrunddatenTest, SetterMarksModifiedOnlyWhenTheValueChanges) {
  struct Case {
    const char* name;
    std::function<void(ZRLVGrunddaten&)> same;
    std::function<void(ZRLVGrunddaten&)> other;
  };
  // In each row `same` writes what a fresh LV already holds and `other` writes something
  // different. Some rows name the default as a constant, such as 2 for KasVergabe and TpNoKtp or 1
  // for TpPosLevel, so a changed default must be changed here too. The Bemerkung row leaves `same`
  // empty; the next test covers that field.
  const std::vector<Case> cases = {
      {"Faktor", [](auto& g) { g.SetFaktor(g.GetFaktor()); }, [](auto& g) { g.SetFaktor(ZRNumber(1.05)); }},
      {"Mwst", [](auto& g) { g.SetMehrwertsteuer(g.GetMehrwertsteuer()); },
       [](auto& g) { g.SetMehrwertsteuer(ZRNumber(19.0)); }},
      {"Bearbeiter", [](auto& g) { g.SetBearbeiter("Maier"); }, [](auto& g) { g.SetBearbeiter("Huber"); }},
      {"AnlageDatum", [](auto& g) { g.SetAnlageDatum(g.GetAnlageDatum()); },
       [](auto& g) { g.SetAnlageDatum(ZRDate(2020, 1, 2)); }},
      {"Aenderung", [](auto& g) { g.SetAenderung(g.GetAenderung()); },
       [](auto& g) { g.SetAenderung(ZRDate(2020, 1, 2)); }},
      {"ImportDatum", [](auto& g) { g.SetImportDatum(ZRDate()); },
       [](auto& g) { g.SetImportDatum(ZRDate(2021, 3, 4)); }},
      {"StichtagAlt", [](auto& g) { g.SetStichtagAlt(ZRDate()); },
       [](auto& g) { g.SetStichtagAlt(ZRDate(2021, 3, 4)); }},
      {"StichtagNeu", [](auto& g) { g.SetStichtagNeu(ZRDate()); },
       [](auto& g) { g.SetStichtagNeu(ZRDate(2021, 3, 4)); }},
      {"Auftraggeber", [](auto& g) { g.SetAuftraggeber(""); }, [](auto& g) { g.SetAuftraggeber("Stadt"); }},
      {"Auftragnehmer", [](auto& g) { g.SetAuftragnehmer(""); }, [](auto& g) { g.SetAuftragnehmer("Bau AG"); }},
      {"KasVergabe", [](auto& g) { g.SetKasVergabe(2); }, [](auto& g) { g.SetKasVergabe(1); }},
      {"Periode", [](auto& g) { g.SetPeriode(0); }, [](auto& g) { g.SetPeriode(3); }},
      {"Kostenermittlung", [](auto& g) { g.SetKostenermittlung(0); }, [](auto& g) { g.SetKostenermittlung(1); }},
      {"TpNoKtp", [](auto& g) { g.SetTpNoKtp(2); }, [](auto& g) { g.SetTpNoKtp(0); }},
      {"TpPosLevel", [](auto& g) { g.SetTpPosLevel(1); }, [](auto& g) { g.SetTpPosLevel(4); }},
      {"TpUmlage", [](auto& g) { g.SetTpUmlage(0); }, [](auto& g) { g.SetTpUmlage(1); }},
      {"RechnungInputMethod", [](auto& g) { g.SetRechnungInputMethod(0); },
       [](auto& g) { g.SetRechnungInputMethod(2); }},
      {"Bemerkung (first text)", [](auto&) {}, [](auto& g) { g.SetBemerkung("Hinweis"); }},
      {"ProzGeschk", [](auto& g) { g.SetProzGeschk(ZRNumber()); }, [](auto& g) { g.SetProzGeschk(ZRNumber(8.5)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh LV for each row, so a bit set by the row before cannot hide a setter that fails to
    // mark.
    ZRLV* lv = NewLV();
    ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
    c.same(gd);
    EXPECT_FALSE(lv->IsModified());
    EXPECT_FALSE(gd.IsModified());
    c.other(gd);
    // A real change has to show in both objects: the LV's own bit and the answer of the basic
    // data.
    EXPECT_TRUE(lv->IsModified());
    EXPECT_TRUE(gd.IsModified());
  }
}

TEST_F(GrunddatenTest, BemerkungMarksOnlyAChangedText) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  EXPECT_EQ(gd.GetBemerkung(), "");
  gd.SetBemerkung("Hinweis");
  // Only the LV's bit is cleared here. The basic data may still be marked from the first text, so
  // the checks that follow look at the LV alone.
  lv->SetModified(0);
  gd.SetBemerkung("Hinweis");
  EXPECT_FALSE(lv->IsModified());
  gd.SetBemerkung("Anderer Hinweis");
  EXPECT_TRUE(lv->IsModified());
  EXPECT_EQ(gd.GetBemerkung(), "Anderer Hinweis");
}

// These values are stored, yet neither bit moves, so changing them does not by itself count as an
// edit of the LV. SetStlbMorePos and SetStlbBaupreisKASStr take part only in the check for the
// bits; their values are not read back.
TEST_F(GrunddatenTest, StlbSettingsStoreWithoutMarking) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  gd.SetStlbOptionAbgefragt(true);
  gd.SetStlbMorePos(true);
  gd.SetStlbLastKatalog("K1");
  gd.SetStlbBaupreiseImport(3);
  gd.SetStlbBaupreisKASStr("M");
  gd.SetStlbBaupreiseOptionImmer(false);
  EXPECT_TRUE(gd.GetStlbOptionAbgefragt());
  EXPECT_EQ(gd.GetStlbLastKatalog(), "K1");
  EXPECT_EQ(gd.GetStlbBaupreiseImport(), 3);
  EXPECT_FALSE(gd.GetStlbBaupreiseOptionImmer());
  EXPECT_FALSE(lv->IsModified());
  EXPECT_FALSE(gd.IsModified());
}

TEST_F(GrunddatenTest, ScheduleNamesAreTheLvsTexts) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  // A new LV has an empty name here, so writing an empty text is no change and must not mark it.
  gd.SetKTPName("");
  EXPECT_FALSE(lv->IsModified());
  gd.SetKTPName("Kosten-TP");
  gd.SetPTPName("Plan-TP");
  // Set through the basic data and read from the LV: the text is held by the LV and the basic data
  // only pass it on, so there is one value and not two that could drift apart.
  EXPECT_EQ(lv->GetTpNameKtp(), "Kosten-TP");
  EXPECT_EQ(gd.GetPTPName(), "Plan-TP");
  EXPECT_TRUE(lv->IsModified());
}

// ---- the invoice input method fires its action ---------------------------------------------------

namespace {
// Collects the action calls with their arguments. On has the signature that ZRAction expects of a
// member function; the pointers are kept for comparison and are not followed.
struct ActionRecorder {
  struct Hit {
    void* source;
    unsigned id;
    long parameter;
    void* data;
  };
  std::vector<Hit> hits;
  void On(void* source, unsigned id, long parameter, void* data) { hits.push_back({source, id, parameter, data}); }
};
}  // namespace

TEST_F(GrunddatenTest, RechnungInputMethodFiresOptionsChangedOnceOnAChange) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten* gd = lv->GetLVGrunddaten();
  ActionRecorder rec;
  // The action is registered with null as its source, and the call made by gd still arrives, with
  // gd as the reported source.
  theActionPool.AddAction(new ZRAction<ActionRecorder>(&rec, &ActionRecorder::On), nullptr, ACTION_OPTIONS_CHANGED);

  gd->SetRechnungInputMethod(0);
  EXPECT_TRUE(rec.hits.empty());
  gd->SetRechnungInputMethod(2);
  ASSERT_EQ(rec.hits.size(), 1u);
  EXPECT_EQ(rec.hits[0].source, static_cast<void*>(gd));
  EXPECT_EQ(rec.hits[0].id, 2433u);
  EXPECT_EQ(rec.hits[0].parameter, 0);
  EXPECT_EQ(rec.hits[0].data, nullptr);
  // The method is already 2, so nothing changes and no second action is fired; the count stays at
  // 1.
  gd->SetRechnungInputMethod(2);
  EXPECT_EQ(rec.hits.size(), 1u);
  EXPECT_EQ(gd->GetRechnungInputMethod(), 2);
  // The pool is global while rec is a local variable. Its actions have to be taken out before rec
  // goes out of scope, or a later options change would call into a dead object.
  theActionPool.RemoveAllActionsOf(&rec);
}

// ---- business-cost percentage -------------------------------------------------------------------

TEST_F(GrunddatenTest, ProzGeschkFollowsOption9166AndModeOneInOrderLvs) {
  struct Case {
    const char* name;
    LvKind kind;
    const char* option9166;  // null: absent
    int mode;
    double expectStored;      // -1: empty
    double expectMode1;
    bool expectModified;
    double expectGet;
  };
  // Three outcomes are told apart. An order LV with option 9166 on writes only the percentage of
  // its current mode and stays unmarked. An order LV with the option off or absent writes both
  // percentages and is marked. A plain LV writes only the stored one and is marked, even in mode 1
  // with the option on.
  const std::vector<Case> cases = {
      {"order, 9166=1, mode 1", LvKind::Auftrag, "1", 1, -1, 7.5, false, 7.5},
      {"order, 9166=1, mode 0", LvKind::Auftrag, "1", 0, 7.5, -1, false, 7.5},
      {"order, 9166=0, mode 1", LvKind::Auftrag, "0", 1, 7.5, 7.5, true, 7.5},
      {"order, 9166 absent", LvKind::Auftrag, nullptr, 0, 7.5, 7.5, true, 7.5},
      {"plain, 9166=1, mode 1", LvKind::Plain, "1", 1, 7.5, -1, true, 7.5},
  };
  // Turns the table's -1 into an empty ZRNumber. An empty number is not the same as zero, and no
  // row needs a negative percentage, so the sign is free for this use.
  auto num = [](double v) { return v < 0 ? ZRNumber() : ZRNumber(v); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The option manager is shared by the rows. Without clearing it, the row with an absent option
    // would still see the "0" of the row before.
    theOptMgrPtr->ClearDefaults();
    if (c.option9166) theOptMgrPtr->SetDefault(9166, c.option9166);
    ZRLV* lv = NewLV(c.kind);
    // The mode has to be set before SetProzGeschk, since the setter chooses the percentage by the
    // mode at the time of the call. It is also set after the bits were cleared, so the rows that
    // expect no mark need SetCalculationMode not to mark either.
    lv->SetCalculationMode(c.mode);
    ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
    gd.SetProzGeschk(ZRNumber(7.5));
    EXPECT_EQ(gd.GetProzGeschkStored(), num(c.expectStored));
    EXPECT_EQ(gd.GetProzGeschkMode1(), num(c.expectMode1));
    EXPECT_EQ(lv->IsModified(), c.expectModified);
    EXPECT_EQ(gd.GetProzGeschk(), num(c.expectGet));
  }
}

// Both percentages live side by side. 5.0 is written in mode 0 and 9.0 in mode 1; the second write
// leaves the first alone, and going back to mode 0 brings 5.0 out again without a new write.
TEST_F(GrunddatenTest, ProzGeschkOfAnOrderLvAnswersThePercentageOfItsMode) {
  m_options.Set(9166, "1");
  ZRLV* lv = NewLV(LvKind::Auftrag);
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  lv->SetCalculationMode(0);
  gd.SetProzGeschk(ZRNumber(5.0));
  lv->SetCalculationMode(1);
  gd.SetProzGeschk(ZRNumber(9.0));
  EXPECT_EQ(gd.GetProzGeschk(), ZRNumber(9.0));
  lv->SetCalculationMode(0);
  EXPECT_EQ(gd.GetProzGeschk(), ZRNumber(5.0));
}

// ---- OZ structures ---------------------------------------------------------------------------------

TEST_F(GrunddatenTest, RebStructureIsMadeOnceWithPlusAsIndexSeparator) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  ZRStructure* reb = gd.GetRebOZStruktPtr();
  ASSERT_NE(reb, nullptr);
  EXPECT_EQ(reb->GetMask(), "1122PPPPI");
  EXPECT_EQ(reb->GetStructType(), 0);
  ASSERT_EQ(reb->GetNumLevel(), 3);
  EXPECT_EQ(reb->GetIdxSepChar(2), '+');
  EXPECT_FALSE(reb->IsLevelIdxNumeric(2));
  EXPECT_EQ(reb->GetIdxLength(2), 1);
  // The REB structure has no characters around its levels. One built from a mask alone puts a '.'
  // before each level but the first, as StructureTest shows, so these must have been taken away
  // when the structure was made.
  for (int level = 0; level <= 2; ++level) {
    EXPECT_EQ(reb->GetPreChar(level), 0) << level;
    EXPECT_EQ(reb->GetPostChar(level), 0) << level;
  }
  EXPECT_EQ(gd.GetRebOZStruktPtr(), reb);
  EXPECT_GE(reb->GetRefCounter(), 1);  // the aggregate holds it
}

TEST_F(GrunddatenTest, OzStructureIsAlwaysThere) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  // A new LV has its OZ structure from the start, the default one.
  EXPECT_EQ(gd.HasOZStrukt(), 1);
  ZRStructure* oz = gd.GetOZStruktPtr();
  ASSERT_NE(oz, nullptr);
  EXPECT_EQ(oz->GetMask(), "1122PPPPI");
  EXPECT_EQ(gd.GetOZStruktPtr(), oz);
  // Asking for the structure is reading, so it must leave the LV unmarked.
  EXPECT_FALSE(lv->IsModified());

  auto* mine = new ZRStructure(ZRString("12PPI"), 0);
  // The basic data keep this very object and not a copy, as the pointer comparison below shows.
  // Setting the same pointer again counts as no change, whereas another object marks the LV.
  gd.SetOZStrukt(mine);
  EXPECT_TRUE(lv->IsModified());
  EXPECT_EQ(gd.GetOZStruktPtr(), mine);
  lv->SetModified(0);
  gd.SetOZStrukt(mine);
  EXPECT_FALSE(lv->IsModified());
}

// An LV stored without OZ structure reads with the default one, and reading
// it so marks nothing.
TEST_F(GrunddatenTest, AnLvStoredWithoutOzStructureIsLoadedWithTheDefaultUnmodified) {
  ZRLV* lv = NewLV(LvKind::Plain, "Ohne");
  // Null takes the default structure away, which is the only way this test gets an LV without one.
  // It has to happen before Save so that the row is written without it.
  lv->GetLVGrunddaten()->SetOZStrukt(nullptr);
  ASSERT_EQ(lv->GetLVGrunddaten()->HasOZStrukt(), 0);
  ASSERT_EQ(m_project.GetDatabase()->Save(lv), 1);
  // The file is opened a second time so that the LV is built anew from its row, instead of being
  // the object this test already holds in memory.
  auto again = ZRDatabase::Open(m_project.GetPath().string());
  auto* back = dynamic_cast<ZRLV*>(again->LoadObject(lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetLVGrunddaten()->HasOZStrukt(), 1);
  ASSERT_NE(back->GetOZStruktPtr(), nullptr);
  EXPECT_EQ(back->GetOZStruktPtr()->GetMask(), "1122PPPPI");
  EXPECT_FALSE(back->IsModified());
  // Asks the bit of the basic data directly through the base class. Adding the default structure
  // while loading must not set it, or merely opening such an LV would count as an edit.
  EXPECT_FALSE(back->GetLVGrunddaten()->ZRPrjItem::IsModified());
}

// ---- import text -------------------------------------------------------------------------------------

namespace {
// Filters the format down to the ids that carry values, dropping the two markers, the labels 1342,
// 1343 and 21817, and the label range 1210 to 1218. The order of the format is kept.
std::vector<unsigned> ValueIds(ZRLVGrunddaten& gd) {
  std::vector<unsigned> ids;
  for (unsigned id : gd.GetImportExportFormat())
    if (id != 1345u && id != 1346u && id != 1342u && id != 1343u && id != 21817u && (id < 1210u || id > 1218u))
      ids.push_back(id);
  return ids;
}
}  // namespace

TEST_F(GrunddatenTest, SerializedFieldsReadBackEqual) {
  ZRLVGrunddaten source;
  const std::vector<unsigned> ids = ValueIds(source);
  ASSERT_EQ(ids.size(), 75u);
  source.SetImportBezeichnung("Import aus Datei");
  // Each value contains its own id, so two swapped or shifted fields would show up as a
  // difference. The blank inside checks that values are not cut at spaces.
  for (unsigned id : ids) ASSERT_EQ(source.SetImportExportField(id, "v" + std::to_string(id) + " x"), 1);
  // An empty value still needs its place between the markers; if it were left out, the values
  // behind it could be read into the wrong fields.
  source.SetImportExportField(1219, "");  // an empty value stays empty
  source.SerializeImportExportFields();
  const ZRString text = source.GetImportGrunddaten();
  // rfind with start 0 finds only a match at the very beginning, so this is a "starts with" check.
  // It pins down the order: designation, first label, second label, then the value of 1258.
  EXPECT_EQ(text.rfind("Import aus Datei" + kA + "[1342]:" + kA + "[1210]:v1258 x" + kB, 0), 0u);

  ZRLVGrunddaten target;
  target.SetImportGrunddaten(text);
  // Setting the text is a change and marks the object. The bit is cleared here so that the check
  // at the end judges the reading alone.
  target.ZRPrjItem::SetModified(0);
  target.DeSerializeImportExportFields();
  for (unsigned id : ids) EXPECT_EQ(target.GetImportExportField(id), source.GetImportExportField(id)) << id;
  EXPECT_EQ(target.GetImportBezeichnung(), "Import aus Datei");
  EXPECT_FALSE(target.IsModified());  // reading changes nothing stored
  EXPECT_TRUE(m_resources.boxes.empty());
}

TEST_F(GrunddatenTest, MultiLineFieldKeepsCrLfAndJoinsBareLineFeeds) {
  struct Case {
    const char* value;
    const char* readBack;
  };
  // Only the pair CR LF counts as a line break that is kept. A bare line feed is dropped and the
  // lines are joined without a blank: "Zeile 1\nZeile 2" comes back as "Zeile 1Zeile 2".
  const Case cases[] = {
      {"Zeile 1\r\nZeile 2\r\nZeile 3", "Zeile 1\r\nZeile 2\r\nZeile 3"},
      {"Zeile 1\nZeile 2", "Zeile 1Zeile 2"},
      {"eine Zeile", "eine Zeile"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ZRLVGrunddaten source;
    source.SetImportExportField(21840, c.value);
    // A second field is filled to show that the line breaks written for 21840 do not spill over
    // into another one.
    source.SetImportExportField(22208, "danach");
    source.SerializeImportExportFields();
    ZRLVGrunddaten target;
    target.SetImportGrunddaten(source.GetImportGrunddaten());
    target.DeSerializeImportExportFields();
    EXPECT_EQ(target.GetImportExportField(21840), c.readBack);
    EXPECT_EQ(target.GetImportExportField(22208), "danach");
  }
}

TEST_F(GrunddatenTest, ImportBezeichnungWithoutImportTextMakesTheText) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  gd.SetImportBezeichnung("GAEB 2000");
  EXPECT_TRUE(gd.HasImportText());
  // With no field serialized yet, the text consists of the designation alone and has no marker A.
  // The getter for the designation must cope with that form and take the whole text.
  EXPECT_EQ(gd.GetImportGrunddaten(), "GAEB 2000");
  EXPECT_EQ(gd.GetImportBezeichnung(), "GAEB 2000");
  EXPECT_TRUE(lv->IsModified());
}

TEST_F(GrunddatenTest, ImportBezeichnungReplacesOnlyTheDesignation) {
  ZRLVGrunddaten gd;
  gd.SetImportBezeichnung("alt");
  gd.SetImportExportField(1258, "alt");  // the old designation also stands in a field
  // Writes the field into the text before the designation changes. Without this step the text
  // would hold the designation only, and there would be nothing the replacement could damage.
  gd.SerializeImportExportFields();
  // Only the part before the first marker A may change. A plain search for "alt" across the text
  // would also hit the value of 1258.
  gd.SetImportBezeichnung("neu");
  EXPECT_EQ(gd.GetImportBezeichnung(), "neu");
  // gd still holds its field values in memory, so asking it would say nothing about the text. A
  // fresh object that reads the text shows what is really stored there.
  ZRLVGrunddaten target;
  target.SetImportGrunddaten(gd.GetImportGrunddaten());
  target.DeSerializeImportExportFields();
  EXPECT_EQ(target.GetImportExportField(1258), "alt");

  // A designation holding marker A would hide every field: refused.
  gd.SetImportBezeichnung("x" + kA + "y");
  EXPECT_EQ(gd.GetImportBezeichnung(), "neu");
}

TEST_F(GrunddatenTest, TextWithoutMarkerAIsAllDesignation) {
  ZRLVGrunddaten gd;
  // Marker B does not end a designation; only marker A does. The text has none, so all of it, B
  // included, is designation and no field is filled.
  gd.SetImportGrunddaten("nur eine Bezeichnung" + kB + "mit B");
  gd.DeSerializeImportExportFields();
  EXPECT_EQ(gd.GetImportBezeichnung(), "nur eine Bezeichnung" + kB + "mit B");
  for (unsigned id : ValueIds(gd)) EXPECT_EQ(gd.GetImportExportField(id), "") << id;
}

TEST_F(GrunddatenTest, BrokenTextKeepsWhatWasReadAndLeavesTheRest) {
  ZRLVGrunddaten source;
  const std::vector<unsigned> ids = ValueIds(source);
  // The values are as short as possible and unique, because the cases below find their place in
  // the text by searching for "v" followed by the id.
  for (unsigned id : ids) source.SetImportExportField(id, "v" + std::to_string(id));
  source.SerializeImportExportFields();
  const ZRString full = source.GetImportGrunddaten();

  struct Case {
    const char* name;
    ZRString text;
    unsigned lastGood;  // fields up to this one (format order) are read; later ones keep "alt"
  };
  // Cut after the value of 1247: no marker A follows it, so it has no end.
  const std::size_t cut = full.find("v1247") + 5;
  // Replace the label before 1242 by another text.
  ZRString relabelled = full;
  // The 7 is the length of "[1211]:". find returns the first place only, so exactly one label is
  // altered even when the same label stands elsewhere in the text.
  relabelled.replace(relabelled.find("[1211]:"), 7, "[9999]:");
  // A marker B inside the value of 1243 (written by another program) would
  // shift the fields after it up to the next marker A.
  ZRString injectedB = full;
  // The 2 puts the marker behind "v1", which makes the value "v1<<B>>243". The later insert of
  // marker A uses the same place, so the two cases differ only in the marker.
  injectedB.insert(injectedB.find("v1243") + 2, kB);
  ZRString injectedA = full;
  injectedA.insert(injectedA.find("v1243") + 2, kA);
  const Case cases[] = {
      {"complete", full, 1343},
      {"truncated", ZRString(full.substr(0, cut)), 1235},
      {"other label", relabelled, 1245},
      {"marker B inside a value", injectedB, 1245},
      {"marker A inside a value", injectedA, 1245},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZRLVGrunddaten target;
    // Filled beforehand, so that a field left alone, which still says "alt", can be told from one
    // that was read as empty.
    for (unsigned id : ids) target.SetImportExportField(id, "alt");
    target.SetImportGrunddaten(c.text);
    target.DeSerializeImportExportFields();
    // Walks the format in order and switches the expectation after lastGood has been checked, so
    // that field itself still counts as read. The switch reacts to any id of the format, so the
    // complete text can name 1343, which is a label and not a value.
    bool good = true;
    for (unsigned id : target.GetImportExportFormat()) {
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
        EXPECT_EQ(target.GetImportExportField(id), good ? "v" + std::to_string(id) : std::string("alt")) << id;
      }
      if (id == c.lastGood) good = false;
    }
  }
}

TEST_F(GrunddatenTest, SetImportExportFieldRefusesMarkersAndFormatIds) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  struct Case {
    unsigned id;
    ZRString value;
    int expect;
  };
  // A marker inside a value would break the text apart when it is read back, and the ids of
  // markers and labels are layout and not fields; both are refused. An id outside the format is
  // accepted and can be read back, even though it has no place in the text.
  const Case cases[] = {
      {1258, "mit " + kA + " darin", 0},
      {1258, "mit " + kB, 0},
      {1345, "kein Marker", 0},  // the id of marker A
      {1212, "kein Label", 0},   // a label id
      {1258, "gut", 1},
      {4711, "außerhalb des Formats", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    lv->SetModified(0);
    // The old value is taken first because a refused call must leave it as it was, not empty it.
    const ZRString before = gd.GetImportExportField(c.id);
    EXPECT_EQ(gd.SetImportExportField(c.id, c.value), c.expect);
    EXPECT_EQ(gd.GetImportExportField(c.id), c.expect ? c.value : before);
    EXPECT_EQ(lv->IsModified(), c.expect == 1);
  }
  lv->SetModified(0);
  // The return value tells that the value was accepted, not that something changed. For a change,
  // the modified bit has to be asked.
  EXPECT_EQ(gd.SetImportExportField(1258, "gut"), 1);  // unchanged: not modified
  EXPECT_FALSE(lv->IsModified());
}

TEST_F(GrunddatenTest, SetImportGrunddatenWithTheSameTextChangesNothing) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  gd.SetImportGrunddaten("Text");
  EXPECT_TRUE(lv->IsModified());
  lv->SetModified(0);
  gd.SetImportGrunddaten("Text");
  EXPECT_FALSE(lv->IsModified());
}

// ---- expansion stages --------------------------------------------------------------------------------

namespace {
// Stages are counted by reference, so the set holds each one and lets go of it through Delete
// instead of the delete operator. A stage taken out of an LV therefore stays valid until the set
// is destroyed, and a test can still compare it.
struct StageSet {
  std::vector<std::unique_ptr<ZRAusbaustufe, void (*)(ZRAusbaustufe*)>> stages;
  explicit StageSet(int n) {
    for (int i = 0; i < n; ++i) {
      auto* s = new ZRAusbaustufe;
      // Names count from 1 while the index counts from 0, so stages[3] is "Stufe 4". StageNames
      // uses only the last character, so names stay distinct for up to nine stages.
      s->SetBezeichnung("Stufe " + std::to_string(i + 1));
      s->IncrRefCounter();  // the test's own hold
      stages.emplace_back(s, [](ZRAusbaustufe* p) { p->Delete(); });
    }
  }
  ZRAusbaustufe* operator[](int i) const { return stages[static_cast<std::size_t>(i)].get(); }
};

// Writes the recorded status calls as short text, each followed by a blank: an append is "A "
// without an index, an insert at 1 is "I1 ", a removal at 2 is "R2 ". A missing tree gives an
// empty text, the same as a tree without calls.
std::string CallsText(const LvTestRootItem* root) {
  std::string out;
  if (!root) return out;
  for (const auto& c : root->calls) {
    out += c.op;
    if (c.op != 'A') out += std::to_string(c.index);
    out += ' ';
  }
  return out;
}

// Takes the last character of each stage's name, so the list Stufe 1, Stufe 4, Stufe 2 reads
// "142". This shows content and order at once.
std::string StageNames(ZRLVGrunddaten& gd) {
  std::string out;
  for (int i = 0; i < gd.GetNumAusbaustufen(); ++i) out += gd.GetAusbaustufe(i)->GetBezeichnung().back();
  return out;
}
}  // namespace

TEST_F(GrunddatenTest, StageEditsKeepTheItemStatusesInStep) {
  struct Case {
    const char* name;
    std::function<int(ZRLVGrunddaten&, const StageSet&)> edit;
    int result;
    const char* stagesAfter;  // from the stages "123"
    const char* calls;        // status calls of the edit
  };
  // Starting from "123", inserting the fourth stage at 1 gives "1423" and the call I1. A position
  // outside the list, such as 7 or -1, appends and must be passed on as an append, not as an
  // insert. The same stage may stand in the list twice. Removing by object reports the index it
  // was found at, and refused edits make no status call at all.
  const std::vector<Case> cases = {
      {"add", [](auto& g, auto& s) { return g.AddAusbaustufe(s[3]); }, 1, "1234", "A "},
      {"add the same again", [](auto& g, auto& s) { return g.AddAusbaustufe(s[0]); }, 1, "1231", "A "},
      {"insert at 1", [](auto& g, auto& s) { return g.InsertAusbaustufe(1, s[3]); }, 1, "1423", "I1 "},
      {"insert at 0", [](auto& g, auto& s) { return g.InsertAusbaustufe(0, s[3]); }, 1, "4123", "I0 "},
      {"insert beyond the end appends", [](auto& g, auto& s) { return g.InsertAusbaustufe(7, s[3]); }, 1, "1234", "A "},
      {"insert at -1 appends", [](auto& g, auto& s) { return g.InsertAusbaustufe(-1, s[3]); }, 1, "1234", "A "},
      {"remove index 1", [](auto& g, auto&) { return g.RemoveAusbaustufe(1); }, 1, "13", "R1 "},
      {"remove index 3", [](auto& g, auto&) { return g.RemoveAusbaustufe(3); }, 0, "123", ""},
      {"remove index -1", [](auto& g, auto&) { return g.RemoveAusbaustufe(-1); }, 0, "123", ""},
      // The statuses follow the stage also when it is removed by object.
      {"remove by object", [](auto& g, auto& s) { return g.RemoveAusbaustufe(s[2]); }, 1, "12", "R2 "},
      {"remove an absent object", [](auto& g, auto& s) { return g.RemoveAusbaustufe(s[3]); }, 0, "123", ""},
      {"add null", [](auto& g, auto&) { return g.AddAusbaustufe(nullptr); }, 0, "123", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageSet stages(4);
    ZRLV* lv = NewLV();
    ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(gd.AddAusbaustufe(stages[i]), 1);
    // Each add during the set-up has made one call. They are checked and then cleared, so the
    // comparison after the edit sees only the call of that edit.
    ASSERT_EQ(CallsText(Spy(lv)->GetTestRoot()), "A A A ");
    Spy(lv)->GetTestRoot()->calls.clear();
    lv->SetModified(0);

    EXPECT_EQ(c.edit(gd, stages), c.result);
    EXPECT_EQ(StageNames(gd), c.stagesAfter);
    EXPECT_EQ(CallsText(Spy(lv)->GetTestRoot()), c.calls);
    // A result of 1 and the modified bit must go together: a refused edit leaves the LV unmarked.
    EXPECT_EQ(lv->IsModified(), c.result == 1);
  }
}

// With no stages, index 0 is already out of range. The getter answers null and both ways of
// removing answer 0, without marking the LV.
TEST_F(GrunddatenTest, StagesOfAnEmptyListAnswerNothing) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  StageSet stages(1);
  EXPECT_EQ(gd.GetNumAusbaustufen(), 0);
  EXPECT_EQ(gd.GetAusbaustufe(0), nullptr);
  EXPECT_EQ(gd.RemoveAusbaustufe(stages[0]), 0);
  EXPECT_EQ(gd.RemoveAusbaustufe(0), 0);
  EXPECT_FALSE(lv->IsModified());
}

TEST_F(GrunddatenTest, EditsOfAnLvLockedElsewhereChangeNothing) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  StageSet stages(2);
  // The LV is saved without item tree; a tree made afterwards records any
  // status call that a refused edit would wrongly make.
  Spy(lv)->makeTree = false;
  ASSERT_EQ(gd.AddAusbaustufe(stages[0]), 1);
  // Two objects of the same class: the first is set while the LV may still be changed, the second
  // serves as the replacement that is refused later. Without a reference in place, the refused
  // removal with null would prove nothing.
  ZRBO* structure = NewRefBO(m_project, "ZRKostenstruktur", 62101);
  ZRBO* otherStructure = NewRefBO(m_project, "ZRKostenstruktur", 62101);
  ASSERT_EQ(gd.SetKostenstruktur(structure), 1);
  ZRLV* vw = NewLV(LvKind::Vorwert, "VW");
  ZRBO* gld = NewRefBO(m_project, "ZRGLD", 62105);
  // The LV needs a stored row before another session can load and lock it. The stage and the
  // structure are set before this point because edits are refused afterwards.
  m_project.GetDatabase()->Save(lv);
  Spy(lv)->makeTree = true;
  lv->SetModified(0);

  // Another session takes the LV's lock.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(lv->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  // Confirms that the lock really bars this session. If it did not, the refusals below could have
  // some other cause.
  ASSERT_EQ(lv->IsModifyAllowed(1), 0);

  EXPECT_EQ(gd.AddAusbaustufe(stages[1]), 0);
  EXPECT_EQ(gd.InsertAusbaustufe(0, stages[1]), 0);
  EXPECT_EQ(gd.RemoveAusbaustufe(0), 0);
  EXPECT_EQ(gd.RemoveAusbaustufe(stages[0]), 0);
  // The return codes are not enough; the list, the status calls, the reference and the counts are
  // also compared with the state before the edits.
  EXPECT_EQ(StageNames(gd), "1");
  EXPECT_EQ(CallsText(Spy(lv)->GetTestRoot()), "");
  EXPECT_EQ(gd.SetKostenstruktur(otherStructure), 0);
  EXPECT_EQ(gd.SetKostenstruktur(nullptr), 0);
  EXPECT_EQ(gd.GetKostenstrukturPtr(), structure);
  EXPECT_EQ(gd.AddVorwert(vw), 0);
  EXPECT_EQ(gd.GetAnzVorwert(), 0);
  EXPECT_EQ(gd.AddGldSys(gld), 0);
  EXPECT_EQ(gd.HasGldSys(), 0);
  EXPECT_FALSE(lv->IsModified());
  theirs->Unlock();
  // The same call was refused under the lock. That it succeeds now shows the refusal came from the
  // lock and not from the object passed in.
  EXPECT_EQ(gd.SetKostenstruktur(otherStructure), 1);  // allowed again
}

// ---- references -----------------------------------------------------------------------------------------

TEST_F(GrunddatenTest, ReferencesAreTheLvsAndASetterReplacesTheOneOfItsClass) {
  struct Case {
    const char* className;
    unsigned short number;
    std::function<ZRBO*(ZRLVGrunddaten&)> get;
    std::function<int(ZRLVGrunddaten&, ZRBO*)> set;
    std::function<int(ZRLVGrunddaten&)> has;
  };
  // The four kinds of reference obey the same rule, so one body checks them all. The time schedule
  // has no question of its own in this table; its answer is derived from whether the getter
  // returns an object.
  const std::vector<Case> cases = {
      {"ZRKostenstruktur", 62101, [](auto& g) { return g.GetKostenstrukturPtr(); },
       [](auto& g, ZRBO* b) { return g.SetKostenstruktur(b); }, [](auto& g) { return g.HasKostenstruktur(); }},
      {"ZRStundenstruktur", 62102, [](auto& g) { return g.GetStundenstrukturPtr(); },
       [](auto& g, ZRBO* b) { return g.SetStundenstruktur(b); }, [](auto& g) { return g.HasStundenstruktur(); }},
      {"ZRRezeptverzeichnis", 62103, [](auto& g) { return g.GetRezeptVerzPtr(); },
       [](auto& g, ZRBO* b) { return g.SetRezept(b); }, [](auto& g) { return g.HasRezeptVerz(); }},
      {"ZRTimeSchedule", 62104, [](auto& g) { return g.GetTimeSchedulePtr(); },
       [](auto& g, ZRBO* b) { return g.SetTimeSchedule(b); }, [](auto& g) { return g.GetTimeSchedulePtr() ? 1 : 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    ZRLV* lv = NewLV();
    ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
    // Asked before NewRefBO is called, so the class may not even be registered yet. The getter has
    // to answer null and the question 0 in that state as well.
    EXPECT_EQ(c.get(gd), nullptr);
    EXPECT_EQ(c.has(gd), 0);
    ZRBO* first = NewRefBO(m_project, c.className, c.number);
    ZRBO* second = NewRefBO(m_project, c.className, c.number);
    EXPECT_EQ(c.set(gd, first), 1);
    EXPECT_EQ(c.get(gd), first);
    EXPECT_EQ(c.has(gd), 1);
    EXPECT_TRUE(lv->IsModified());
    EXPECT_EQ(c.set(gd, second), 1);
    EXPECT_EQ(c.get(gd), second);
    // Replacing must not pile up references: after the second object is set, exactly one of the
    // class is left, and the first is no longer referenced by the LV.
    EXPECT_EQ(lv->GetNumReferences(theClassManager.GetRuntimeClass(c.className)), 1);
    EXPECT_EQ(lv->IsReferenced(first), 0);
  }
}

TEST_F(GrunddatenTest, PreviousValueLvsAreAddedOnce) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  EXPECT_EQ(gd.GetAnzVorwert(), 0);
  EXPECT_EQ(gd.HasVorwert(), 0);
  EXPECT_EQ(gd.GetVorwertPtr(0), nullptr);
  ZRLV* vw1 = NewLV(LvKind::Vorwert, "VW1");
  ZRLV* vw2 = NewLV(LvKind::Vorwert, "VW2");
  EXPECT_EQ(gd.AddVorwert(vw1), 1);
  EXPECT_EQ(gd.AddVorwert(vw2), 1);
  // Adding an LV that is already referenced answers 0 and leaves the count at 2, so the order VW1,
  // VW2 and their indices stay as they were.
  EXPECT_EQ(gd.AddVorwert(vw1), 0);
  EXPECT_EQ(gd.GetAnzVorwert(), 2);
  EXPECT_EQ(gd.HasVorwert(), 1);
  EXPECT_EQ(gd.GetVorwertPtr(0), vw1);
  EXPECT_EQ(gd.GetVorwertPtr(1), vw2);
  // Index 2 equals the count and so lies just past the end; the answer is null, not an error.
  EXPECT_EQ(gd.GetVorwertPtr(2), nullptr);
  EXPECT_EQ(gd.IsVorwertLVReferenced(vw2), 1);
  EXPECT_EQ(gd.IsVorwertLVReferenced(lv), 0);

  // An SF LV asks for its SF component LVs.
  ZRLV* sf = NewLV(LvKind::SFLV, "SF");
  ZRLV* comp = NewLV(LvKind::SFLVComp, "Komponente");
  ZRLVGrunddaten& sfData = *sf->GetLVGrunddaten();
  // The class that is counted and looked up depends on the kind of the owning LV. The same methods
  // as above find the component here, though it is no LV of the kind Vorwert.
  EXPECT_EQ(sfData.AddVorwert(comp), 1);
  EXPECT_EQ(sfData.GetAnzVorwert(), 1);
  EXPECT_EQ(sfData.GetVorwertPtr(0), comp);
}

TEST_F(GrunddatenTest, GldSystemsAreCounted) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  EXPECT_EQ(gd.HasGldSys(), 0);
  EXPECT_EQ(gd.GetGldSysPtr(0), nullptr);
  ZRBO* gld = NewRefBO(m_project, "ZRGLD", 62105);
  EXPECT_EQ(gd.AddGldSys(gld), 1);
  EXPECT_EQ(gd.GetAnzGldSys(), 1);
  EXPECT_EQ(gd.GetGldSysPtr(0), gld);
  EXPECT_EQ(gd.HasGldSys(), 1);
}

namespace {
// Writes a tree as names with the children in brackets, so A with the children B and C, where B
// has the child D, becomes "A(B(D),C)". A leaf has no brackets and a node without object is "?".
// The casts are valid only for trees whose nodes are ZRPtrNode objects holding an LV.
std::string TreeText(const ZRNode* node) {
  std::string out = static_cast<const ZRPtrNode*>(node)->GetObject()
                        ? static_cast<ZRLV*>(static_cast<const ZRPtrNode*>(node)->GetObject())->GetName()
                        : std::string("?");
  if (node->GetNumChilds() == 0) return out;
  out += "(";
  for (int i = 0; i < node->GetNumChilds(); ++i) {
    if (i) out += ",";
    out += TreeText(node->GetChildAt(i));
  }
  return out + ")";
}
}  // namespace

TEST_F(GrunddatenTest, ReferenceTreeFollowsPreviousValuesToItsLevel) {
  ZRLV* a = NewLV(LvKind::Plain, "A");
  ZRLV* b = NewLV(LvKind::Vorwert, "B");
  ZRLV* c = NewLV(LvKind::Vorwert, "C");
  ZRLV* d = NewLV(LvKind::Vorwert, "D");
  ZRLV* e = NewLV(LvKind::Vorwert, "E");
  // The references are A to B and C, B to D, and D to E, so one branch is three steps deep and the
  // other ends after one.
  a->GetLVGrunddaten()->AddVorwert(b);
  a->GetLVGrunddaten()->AddVorwert(c);
  b->GetLVGrunddaten()->AddVorwert(d);
  d->GetLVGrunddaten()->AddVorwert(e);
  const ZRRuntimeClass* vwClass = theClassManager.GetRuntimeClass("ZRLVVorwert");

  struct Case {
    int maxLevel;
    const char* tree;
  };
  // Levels count from 0 below the root: B and C are level 0, D is level 1 and E is level 2. A
  // limit of 1 therefore drops E, a limit of 2 still includes it, and 0 means no limit at all
  // rather than only the first level.
  for (const Case& cs : {Case{1, "A(B(D),C)"}, Case{0, "A(B(D(E)),C)"}, Case{2, "A(B(D(E)),C)"}}) {
    SCOPED_TRACE(cs.maxLevel);
    // The tree is handed over to the caller, who has to destroy it.
    std::unique_ptr<ZRPtrNode> root(ZRLVGrunddaten::GetBOReferenceTree(a, vwClass, cs.maxLevel));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(TreeText(root.get()), cs.tree);
  }

  // Another class gives no tree.
  EXPECT_EQ(ZRLVGrunddaten::GetBOReferenceTree(a, theClassManager.GetRuntimeClass("ZRLVAngebot"), 1), nullptr);
  EXPECT_EQ(ZRLVGrunddaten::GetBOReferenceTree(a, nullptr, 1), nullptr);
}

TEST_F(GrunddatenTest, ReferenceTreeEndsACycleOfPreviousValues) {
  ZRLV* a = NewLV(LvKind::Vorwert, "A");
  ZRLV* b = NewLV(LvKind::Vorwert, "B");
  ZRLV* c = NewLV(LvKind::Vorwert, "C");
  a->GetLVGrunddaten()->AddVorwert(b);
  b->GetLVGrunddaten()->AddVorwert(c);
  c->GetLVGrunddaten()->AddVorwert(a);
  c->GetLVGrunddaten()->AddVorwert(b);
  // Limit 0 sets no depth, so only the recognition of repeated LVs ends the walk. C refers back to
  // A and B; both still appear below C, but as leaves, which gives "A(B(C(A,B)))".
  std::unique_ptr<ZRPtrNode> root(
      ZRLVGrunddaten::GetBOReferenceTree(a, theClassManager.GetRuntimeClass("ZRLVVorwert"), 0));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(TreeText(root.get()), "A(B(C(A,B)))");
}

TEST_F(GrunddatenTest, DragCopyArrayFollowsTheFirstPreviousValues) {
  ZRLV* a = NewLV(LvKind::Plain, "A");
  ZRLV* b = NewLV(LvKind::Vorwert, "B");
  ZRLV* c = NewLV(LvKind::Vorwert, "C");
  ZRLV* x = NewLV(LvKind::Vorwert, "X");
  a->GetLVGrunddaten()->AddVorwert(b);
  a->GetLVGrunddaten()->AddVorwert(x);
  b->GetLVGrunddaten()->AddVorwert(c);
  c->GetLVGrunddaten()->AddVorwert(b);  // a cycle ends at an LV already held

  ZRPtrArray<ZRLV*> chain;
  // From A the walk takes the first previous value B, from B its first, C, and from C again B,
  // which is already held, so it stops after two although 5 would be allowed. X is A's second
  // previous value and is not followed, and A itself does not enter the array.
  ZRLVGrunddaten::GetVorwertStructArrayForDragCopy(a, chain, 5);
  ASSERT_EQ(chain.GetSize(), 2);
  EXPECT_EQ(chain[0], b);
  EXPECT_EQ(chain[1], c);

  ZRPtrArray<ZRLV*> full;
  full.Add(a);
  full.Add(a);
  // The array already holds more than the allowed 1, so nothing may be added, even though A has a
  // previous value to offer.
  ZRLVGrunddaten::GetVorwertStructArrayForDragCopy(a, full, 1);
  EXPECT_EQ(full.GetSize(), 2);
}

// ---- copies ----------------------------------------------------------------------------------------------

TEST_F(GrunddatenTest, CopyOwnsItsStructuresAndSharesNothingElse) {
  ZRLV* lv = NewLV();
  ZRLVGrunddaten& gd = *lv->GetLVGrunddaten();
  StageSet stages(2);
  gd.AddAusbaustufe(stages[0]);
  gd.SetFaktor(ZRNumber(1.1));
  gd.SetImportExportField(1258, "Wert");
  gd.SetImportBezeichnung("Import");
  ZRStructure* oz = gd.GetOZStruktPtr();
  // This call makes sure the source has its REB structure before it is copied.
  ZRStructure* reb = gd.GetRebOZStruktPtr();

  std::unique_ptr<ZRLVGrunddaten> copy(static_cast<ZRLVGrunddaten*>(gd.Dup()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLV(), nullptr);
  // The source has been changed by the calls above, but the copy starts out unmarked.
  EXPECT_FALSE(copy->IsModified());
  EXPECT_EQ(copy->GetFaktor(), ZRNumber(1.1));
  EXPECT_EQ(copy->GetImportExportField(1258), "Wert");
  EXPECT_EQ(copy->GetImportBezeichnung(), "Import");
  ASSERT_EQ(copy->GetNumAusbaustufen(), 1);
  // The list belongs to the copy, but the stages in it are the same objects as in the source. The
  // structures are treated differently: the copy gets its own, so a change to one cannot reach the
  // other.
  EXPECT_EQ(copy->GetAusbaustufe(0), stages[0]);
  ASSERT_EQ(copy->HasOZStrukt(), 1);
  EXPECT_NE(copy->GetOZStruktPtr(), oz);
  EXPECT_EQ(copy->GetOZStruktPtr()->GetMask(), oz->GetMask());
  EXPECT_NE(copy->GetRebOZStruktPtr(), reb);
  EXPECT_EQ(copy->GetRebOZStruktPtr()->GetIdxSepChar(2), '+');

  // Changing the copy leaves the source alone.
  copy->AddAusbaustufe(stages[1]);
  copy->SetOZStrukt(new ZRStructure(ZRString("1P"), 0));
  EXPECT_EQ(gd.GetNumAusbaustufen(), 1);
  EXPECT_EQ(gd.GetOZStruktPtr(), oz);

  // Assignment to an existing object follows the same rules as Dup: own structures, shared stages.
  ZRLVGrunddaten assigned;
  assigned = gd;
  EXPECT_EQ(assigned.GetFaktor(), ZRNumber(1.1));
  EXPECT_NE(assigned.GetOZStruktPtr(), oz);
  EXPECT_EQ(assigned.GetNumAusbaustufen(), 1);
}

// ---- the OZ structure stand-in -----------------------------------------------------------------------

TEST(StructureTest, MaskGivesTheLevels) {
  struct Case {
    const char* mask;
    bool valid;
    std::vector<std::vector<int>> levels;  // type, length, index length
  };
  const Case cases[] = {
      {"1122PPPPI", true, {{0, 2, 0}, {0, 2, 0}, {1, 4, 1}}},
      {"12PPPII", true, {{0, 1, 0}, {0, 1, 0}, {1, 3, 2}}},
      {"1PXX", true, {{0, 1, 0}, {1, 1, 0}, {2, 2, 0}}},
      {"", true, {}},
      {"I12", false, {}},
      {"11aP", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(ZRStructure::IsValidMask(c.mask), c.valid);
    ZRStructure s{ZRString(c.mask)};
    EXPECT_EQ(s.GetMask(), c.mask);
    ASSERT_EQ(s.GetNumLevel(), static_cast<int>(c.levels.size()));
    for (int i = 0; i < s.GetNumLevel(); ++i) {
      EXPECT_EQ(s.GetLevelType(i), c.levels[static_cast<std::size_t>(i)][0]);
      EXPECT_EQ(s.GetLevelLength(i), c.levels[static_cast<std::size_t>(i)][1]);
      EXPECT_EQ(s.GetIdxLength(i), c.levels[static_cast<std::size_t>(i)][2]);
      EXPECT_EQ(s.GetPreChar(i), i == 0 ? 0 : '.');
    }
  }
  ZRStructure s{ZRString("1122PPPPI")};
  // The second argument counts from 0 within the type: the second group is level 1 and the first
  // position is level 2. A type that does not occur gives -1.
  EXPECT_EQ(s.GetLevel(ZRStructure::LEVEL_GROUP, 1), 1);
  EXPECT_EQ(s.GetLevel(ZRStructure::LEVEL_POSITION, 0), 2);
  EXPECT_EQ(s.GetLevel(ZRStructure::LEVEL_INTERN, 0), -1);
  EXPECT_EQ(s.GetNumLevel(ZRStructure::LEVEL_GROUP), 2);
}

TEST(StructureTest, SettersRefuseBadLevelsAndCharacters) {
  ZRStructure s{ZRString("12P")};
  // "12P" has the levels 0 to 2, so 3 and -1 are both out of range. A refused call answers 0 and,
  // as the check with 'x' shows, leaves the character that was there.
  EXPECT_EQ(s.SetPreChar(3, '.'), 0);
  EXPECT_EQ(s.SetPreChar(-1, '.'), 0);
  EXPECT_EQ(s.SetPreChar(1, 'x'), 0);
  EXPECT_EQ(s.GetPreChar(1), '.');
  // A level can have two characters in front of it, and GetPreText joins them to "-/". Zeros stand
  // for no character, so the text behind level 2 becomes empty.
  EXPECT_EQ(s.SetPreChar(1, '-', '/'), 1);
  EXPECT_EQ(s.GetPreText(1), "-/");
  EXPECT_EQ(s.SetPostChar(2, 0, 0), 1);
  EXPECT_EQ(s.GetPostText(2), "");
  EXPECT_EQ(s.SetIdxSepChar(2, '+'), 1);
  EXPECT_EQ(s.SetIdxSepChar(2, 'Q'), 0);
  EXPECT_EQ(s.GetIdxSepChar(2), '+');
  EXPECT_EQ(s.SetLevelIdxNumeric(5, 0), 0);
  EXPECT_EQ(s.GetIdxSepChar(9), 0);
}

TEST(StructureTest, StoredStructureReadsBackAndAMalformedRowIsAnError) {
  LvProject project;
  ZRDatabase* db = project.GetDatabase();
  auto* s = new ZRStructure(ZRString("1122PPPPI"), 0);
  s->IncrRefCounter();
  s->SetPreChar(1, '-');
  s->SetIdxSepChar(2, '+');
  s->SetLevelIdxNumeric(2, 0);
  db->GetNewObjectId(s);
  db->Save(s);
  // The id is copied while s is still held, because Delete gives up the test's hold and s must not
  // be used afterwards.
  const ZRPObjId id = s->GetObjId();
  s->Delete();

  {
    auto again = ZRDatabase::Open(project.GetPath().string());
    auto* loaded = dynamic_cast<ZRStructure*>(again->LoadObject(id));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetMask(), "1122PPPPI");
    EXPECT_EQ(loaded->GetPreChar(1), '-');
    EXPECT_EQ(loaded->GetIdxSepChar(2), '+');
    EXPECT_FALSE(loaded->IsLevelIdxNumeric(2));
    EXPECT_EQ(loaded->GetIdxLength(2), 1);
  }

  // A damaged level column gives a clear error and leaves the row as it is.
  sqlite3_exec(db->GetHandle(), "UPDATE ZRSTRUCTURE SET LEVELS = '0,2,x'", nullptr, nullptr, nullptr);
  // A new connection is opened so that the load has to read the damaged row; the ones used earlier
  // have already seen the structure in its good form.
  auto third = ZRDatabase::Open(project.GetPath().string());
  EXPECT_THROW(third->LoadObject(id), ZRException);
}

// ---- the columns of the LV row -----------------------------------------------------------------------

namespace {
// A business object that stores basic data in its row, as the LV does.
class TestGrunddatenRow : public ZRBO {
  ZR_DECLARE_DYNCREATE(TestGrunddatenRow)
 public:
  ZRLVGrunddaten m_lvGrunddaten;
  void DoDataExchange(ZRDataExchange& dx) override {
    // The base columns are exchanged first, then those of the basic data, which receive the owner
    // and its class id. The test saves and loads through this same method, so both directions
    // share one order of columns.
    ZRBO::DoDataExchange(dx);
    m_lvGrunddaten.ExchangeLVRowColumns(dx, this, m_classId);
  }
};
}  // namespace
// Registers the class under its number so that LoadObject can create an instance when it meets a
// row of this class.
ZR_IMPLEMENT_DYNCREATE(TestGrunddatenRow, ZRBO, 62120)

TEST_F(GrunddatenTest, BasicDataSurviveASaveAndLoadOfTheRow) {
  ZRDatabase* db = m_project.GetDatabase();
  auto* stage1 = new ZRAusbaustufe;
  stage1->SetBezeichnung("Rohbau");
  auto* stage2 = new ZRAusbaustufe;
  stage2->SetBezeichnung("Ausbau");
  for (ZRAusbaustufe* st : {stage1, stage2}) {
    // The test's own hold keeps the stages alive until their ids have been noted. They are saved
    // on their own before the row that refers to them.
    st->IncrRefCounter();
    db->Save(st);
  }
  auto* row = new TestGrunddatenRow;
  m_project.AdoptBO(row);
  ZRLVGrunddaten& gd = row->m_lvGrunddaten;
  // The values differ from the defaults of a new object, for example KasVergabe 1 instead of 2, so
  // a column that is not written or not read cannot pass unnoticed.
  gd.SetBearbeiter("Huber");
  gd.SetAnlageDatum(ZRDate(2020, 5, 6));
  gd.SetAenderung(ZRDate(2021, 7, 8));
  gd.SetFaktor(ZRNumber(1.25));
  gd.SetProzGeschk(ZRNumber(12.5));
  gd.SetAuftraggeber("Stadt");
  gd.SetAuftragnehmer("Bau AG");
  gd.SetImportDatum(ZRDate(2022, 1, 2));
  gd.SetKasVergabe(1);
  gd.SetStichtagAlt(ZRDate(2023, 3, 1));
  gd.SetStichtagNeu(ZRDate(2023, 4, 1));
  gd.SetPeriode(4);
  gd.SetKostenermittlung(1);
  gd.SetRechnungInputMethod(3);
  gd.SetBemerkung("Bemerkung\r\nzweite Zeile");
  gd.SetImportBezeichnung("GAEB");
  gd.SetImportExportField(1258, "Wert");
  // A field is not part of the import text until it is serialized, and it is the text that goes
  // into the row. Without this call the value of 1258 would be missing after loading.
  gd.SerializeImportExportFields();
  gd.AddAusbaustufe(stage1);
  gd.AddAusbaustufe(stage2);
  gd.SetOZStrukt(new ZRStructure(ZRString("12PPPI"), 0));
  // The structure is made on first request, so asking for it before Save puts it in place to be
  // stored.
  gd.GetRebOZStruktPtr();
  gd.SPosOption().GetOptionStr() = "1 70 60 0 0";
  const ZRPObjId id = row->GetObjId();
  db->Save(row);
  const ZRPObjId stage1Id = stage1->GetObjId();
  stage1->Delete();
  stage2->Delete();

  auto again = ZRDatabase::Open(m_project.GetPath().string());
  auto* loaded = dynamic_cast<TestGrunddatenRow*>(again->LoadObject(id));
  ASSERT_NE(loaded, nullptr);
  ZRLVGrunddaten& back = loaded->m_lvGrunddaten;
  EXPECT_EQ(back.GetBearbeiter(), "Huber");
  EXPECT_EQ(back.GetAnlageDatum(), ZRDate(2020, 5, 6));
  EXPECT_EQ(back.GetAenderung(), ZRDate(2021, 7, 8));
  EXPECT_EQ(back.GetFaktor(), ZRNumber(1.25));
  EXPECT_EQ(back.GetProzGeschk(), ZRNumber(12.5));
  // Never set above: an empty number must come back empty and not as zero.
  EXPECT_TRUE(back.GetMehrwertsteuer().IsEmpty());
  EXPECT_EQ(back.GetAuftraggeber(), "Stadt");
  EXPECT_EQ(back.GetAuftragnehmer(), "Bau AG");
  EXPECT_EQ(back.GetImportDatum(), ZRDate(2022, 1, 2));
  EXPECT_EQ(back.GetKasVergabe(), 1);
  EXPECT_EQ(back.GetStichtagAlt(), ZRDate(2023, 3, 1));
  EXPECT_EQ(back.GetStichtagNeu(), ZRDate(2023, 4, 1));
  EXPECT_EQ(back.GetPeriode(), 4);
  EXPECT_EQ(back.IsKostenermittlung(), 1);
  EXPECT_EQ(back.GetRechnungInputMethod(), 3);
  EXPECT_EQ(back.GetBemerkung(), "Bemerkung\r\nzweite Zeile");
  EXPECT_EQ(back.GetImportBezeichnung(), "GAEB");
  // Loading brings back the text only; the fields are filled from it by this call, so it has to
  // come before the field is read.
  back.DeSerializeImportExportFields();
  EXPECT_EQ(back.GetImportExportField(1258), "Wert");
  ASSERT_EQ(back.GetNumAusbaustufen(), 2);
  ASSERT_NE(back.GetAusbaustufe(0), nullptr);
  EXPECT_EQ(back.GetAusbaustufe(0)->GetBezeichnung(), "Rohbau");
  // The loaded stage is another object in memory than stage1, so its identity is compared by the
  // stored id and not by pointer.
  EXPECT_TRUE(korvel::pid::Equal(back.GetAusbaustufe(0)->GetObjId(), stage1Id));
  EXPECT_EQ(back.GetAusbaustufe(1)->GetBezeichnung(), "Ausbau");
  ASSERT_EQ(back.HasOZStrukt(), 1);
  EXPECT_EQ(back.GetOZStruktPtr()->GetMask(), "12PPPI");
  EXPECT_EQ(back.GetRebOZStruktPtr()->GetIdxSepChar(2), '+');
  EXPECT_EQ(back.SPosOption().GetOptionStr(), "1 70 60 0 0");
}

}  // namespace lv_grunddaten_test
