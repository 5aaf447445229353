// The field values of the LV report: the order in which the bands answer a
// field id, the formatting rules, and the item fields of texts, kinds,
// quantities, prices and sums, as a table of cases per field id.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "common/LvFixture.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRRefObjectDescription.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"

namespace reports_lv_report_fields_test {

using namespace korvel::test;

namespace {

// An item whose values the test sets.
template <class Base>
class Fake : public Base {
 public:
  std::map<int, ZRFormulaNumber> menge;  // by quantity type
  std::map<int, ZRNumber> gp;            // by quantity type
  ZRNumber ekt, ep;
  ZRCurrencyNumber epVTW;
  std::map<int, int> flags;
  std::map<int, ZRString> flagTexts;
  ZRString art1, art2, marks, shortText;
  bool hideGP4 = false;
  int typeLevel = -1;
  bool le = false;

  // A quantity type the test never set gives an empty formula number, not zero, so a test can tell
  // a missing quantity from a quantity of 0.
  ZRFormulaNumber GetMenge(unsigned char t) override {
    auto it = menge.find(t);
    return it == menge.end() ? ZRFormulaNumber() : it->second;
  }
  // The first argument is ignored and the price is looked up by quantity type alone. A type
  // without an entry gives the empty number, so a field that asks for the wrong type prints
  // nothing.
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp q) override {
    auto it = gp.find(q);
    return it == gp.end() ? ZREmptyExtendedNumber : ZRExtendedNumber(it->second);
  }
  // This sum and the next one both return ekt whatever the quantity type, so a case cannot tell
  // from the value which of the two was called.
  ZRExtendedNumber GetEKTGesamtSum(int, MengenTyp) override { return ZRExtendedNumber(ekt); }
  ZRExtendedNumber GetEKTSum(int, MengenTyp) override { return ZRExtendedNumber(ekt); }
  ZRExtendedNumber GetEinheitsPreis(int, MengenTyp) override { return ZRExtendedNumber(ep); }
  ZRCurrencyNumber GetEinheitsPreisVTW(int, MengenTyp) override { return epVTW; }
  // Hiding can be switched on for quantity type 4 only; prices of other types stay visible even
  // with hideGP4 set.
  bool MustHideGP(MengenTyp q) override { return q == 4 && hideGP4; }
  int GetFlag(int index) const override {
    auto it = flags.find(index);
    return it == flags.end() ? 0 : it->second;
  }
  ZRString GetFlagExtern(int index) const override {
    auto it = flagTexts.find(index);
    return it == flagTexts.end() ? ZRString() : it->second;
  }
  ZRString GetPositionsArt1Extern() override { return art1; }
  ZRString GetPositionsArt2() override { return art2; }
  // The external text is a fixed word that shows only whether art2 is set, not what it contains.
  ZRString GetPositionsArt2Extern() override { return art2.IsEmpty() ? ZRString() : ZRString("Art2"); }
  ZRString GetKennzeichenString() override { return marks; }
  ZRString GetKurzText() const override { return shortText; }
  // The default of -1 means "not set" and falls back to the real class; 0 and above replace its
  // level.
  int GetTypeLevel() const override { return typeLevel >= 0 ? typeLevel : Base::GetTypeLevel(); }
  int IsLEmeldepflichtig(int, int) override { return le ? 1 : 0; }
};

// The source with the bands other report parts serve: the LV-level fields
// answer "LV <id>" for 4371, 5380, 5381 and 7120, the sub-row fields "sub
// <id>" for 2855 in bands 4670 and 4671.
class TestSource : public ZRLVReportInterface {
 public:
  using ZRLVReportInterface::ZRLVReportInterface;

 protected:
  bool GetLVLevelField(unsigned id, const ZRString&, ZRString& text) override {
    // Returning false leaves the text untouched and reports the id as unknown here. 2826 is not in
    // the list, which is why the total band prints nothing for it.
    if (id != 4371 && id != 5380 && id != 5381 && id != 7120) return false;
    text = ZRString("LV " + std::to_string(id));
    return true;
  }
  bool GetSubRowField(unsigned id, const ZRString&, ZRString&, ZRString& text) override {
    // Refusing BAND_ROWS keeps 2855 empty on a group's row in band 4669, while the same id is
    // answered one and two bands deeper.
    if (id != 2855 || GetCurrentList() == BAND_ROWS) return false;
    text = ZRString("sub " + std::to_string(id));
    return true;
  }
};

// Turns plain strings into the parameter array GotoChild takes. The array holds raw pointers into
// m_owned, so a Params object has to outlive the walk that uses it.
class Params {
 public:
  // Each text becomes one parameter holding a single string. The objects sit behind unique_ptr, so
  // their addresses stay valid when m_owned grows.
  explicit Params(std::vector<std::string> texts) {
    for (const std::string& t : texts) {
      m_owned.push_back(std::make_unique<ZRParameterWithRTTI>(std::vector<ZRString>{ZRString(t)}));
      array.Add(m_owned.back().get());
    }
  }
  ZRPtrArray<ZRParameterWithRTTI*> array;

 private:
  std::vector<std::unique_ptr<ZRParameterWithRTTI>> m_owned;
};

// Builds a small LV tree of fakes and reads single fields through a TestSource. A test first sets
// values on the items, then calls Value, which builds the source on first use and walks the bands
// down to the wanted row.
class LvReportFields : public ::testing::Test {
 protected:
  void SetUp() override {
    // Message boxes are answered with 1 instead of being shown; the previous hook is kept so that
    // TearDown can put it back.
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
    Use(m_project.AddLV(LvKind::Plain, "Rohbau"));
  }
  void TearDown() override {
    // The source was built on a raw pointer to the fields object, so it goes first. Both go before
    // the project member, which is destroyed only after TearDown.
    m_source.reset();
    m_fields.reset();
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::ClearResourceStrings();
  }
  // The tree: root > 01 (group) > 01.10 (position) > 01.10.1 (internal) > text (7);
  // 01 > 01.20 (position); root > 02 (group) under which nothing.
  void Use(ZRLV* lv) {
    // Replaces the LV and all item pointers but not an existing source, so a test that switches to
    // another LV has to do so before the first Value or Source call.
    m_lv = lv;
    if (LvSpy* spy = Spy(lv)) spy->realLoad = true;
    // Parents are created before their children because each child takes the parent's pointer.
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
    m_g = Stored<Fake<ZRLVGroup>>("01", m_root, 0);
    m_p = Stored<Fake<ZRLVPosition>>("01.10", m_g, 0);
    m_ip = Stored<Fake<ZRLVInternPosition>>("01.10.1", m_p, 0);
    m_t = Stored<ZRLVTextPosition>("", m_ip, 0);
    // The text field 21753 pads this number to four digits, so 7 is expected as 0007.
    m_t->SetAusfNr(ZRNumber(7));
    m_p2 = Stored<Fake<ZRLVPosition>>("01.20", m_g, 1);
  }
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    // The item is handed to the LV's aggregate; the fixture keeps only a raw pointer and does not
    // delete it.
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  TestSource& Source() {
    // Built on first use, so that items and settings a test adds beforehand are already there.
    // Resetting m_source makes the next call build both objects anew; the old fields object is
    // then replaced when no source points to it any more.
    if (!m_source) {
      EXPECT_NE(m_lv->GetLVItemTree(), nullptr);
      m_fields = std::make_unique<ZRLVInterface>(m_lv);
      m_source = std::make_unique<TestSource>(m_fields.get());
    }
    return *m_source;
  }
  // Expects the source to stand on the wanted row already. It enters the field, keeps the
  // separator GetValue hands back in m_oz, and returns to the band.
  std::string Read(unsigned band, unsigned id, const char* picture) {
    TestSource& s = Source();
    s.GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(s.GetValue(oz, ZRString(picture)));
    m_oz = std::string(oz);
    s.GotoParent(band);
    return text;
  }
  // The field on the target's row in the band, walked as the engine does.
  std::string Value(ZRLVItem* target, unsigned band, unsigned id, const std::vector<std::string>& params = {},
                    const char* picture = "") {
    TestSource& s = Source();
    Params p(params);
    // Without parameters the band gets a null pointer, not an empty array.
    ZRPtrArray<ZRParameterWithRTTI*>* array = params.empty() ? nullptr : &p.array;
    s.InitializeForReport();
    // The parameters go only to the band being asked; outer bands on the way down get null. The
    // total band 7431 is entered directly, while the others are reached through 4669.
    if (!s.GotoChild(band == 7431 ? 7431 : 4669, band == 4669 || band == 7431 ? array : nullptr)) return "<refused>";
    // The total band is read without a row walk, so the target plays no part in it.
    if (band == 7431) return Read(7431, id, picture);
    for (s.Reset(); !s.IsDone(); s.Next()) {
      if (band == 4669 && s.GetCurrentItem() == target) return Read(4669, id, picture);
      // When a row of 4669 is wanted, a mismatch just moves on. Otherwise the walk descends, and a
      // row whose child band is refused is skipped without GotoParent, since nothing was entered.
      if (band == 4669 || !s.GotoChild(4670, band == 4670 ? array : nullptr)) continue;
      for (s.Reset(); !s.IsDone(); s.Next()) {
        if (band == 4670 && s.GetCurrentItem() == target) return Read(4670, id, picture);
        if (band != 4671 || !s.GotoChild(4671, array)) continue;
        for (s.Reset(); !s.IsDone(); s.Next())
          if (s.GetCurrentItem() == target) return Read(4671, id, picture);
        // The source has one current position, so it must climb back to 4670 before the enclosing
        // loop calls Next; otherwise that call would act on the exhausted inner band.
        s.GotoParent(4670);
      }
      s.GotoParent(4669);
    }
    // A text of its own, so that a row that was never reached cannot pass for a field that is
    // expected to be empty.
    return "<no row>";
  }

  korvel::host::MessageBoxHook m_previousBox;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  Fake<ZRLVGroup>* m_g = nullptr;
  Fake<ZRLVPosition>*m_p = nullptr, *m_p2 = nullptr;
  Fake<ZRLVInternPosition>* m_ip = nullptr;
  ZRLVTextPosition* m_t = nullptr;
  std::unique_ptr<ZRLVInterface> m_fields;
  std::unique_ptr<TestSource> m_source;
  // Separator from the latest Read; a test has to check it before reading another field.
  std::string m_oz;
};

// ---- the order of decision -----------------------------------------------------------------------

TEST_F(LvReportFields, EachBandAnswersAFieldIdByItsOwnRules) {
  // Both the item and the LV-level catalogue can answer 5381. On the position's row the result is
  // this 120 and not "LV 5381", so the item value wins there.
  m_p->gp[9] = ZRNumber(120);
  m_lv->SetMengenTyp(9);
  Stored<Fake<ZRLVPosition>>("03", m_root, 2);  // the root becomes row 0
  // Item field on the root row: empty; in the total band the LV-level field.
  EXPECT_EQ(Value(m_root, 4669, 5381), "");
  EXPECT_EQ(Value(m_root, 7431, 5381), "LV 5381");
  EXPECT_EQ(Value(m_root, 7431, 2826), "");
  // Only the LV-level catalogue knows 4371.
  EXPECT_EQ(Value(m_g, 4669, 4371), "LV 4371");
  // The sub-row bands do not fall back to the LV-level catalogue, so an id it knows still prints
  // nothing there.
  EXPECT_EQ(Value(m_p, 4670, 4371), "");
  EXPECT_EQ(Value(m_ip, 4671, 4371), "");
  // 2855 is a sub-row field of 4670 and 4671 only.
  EXPECT_EQ(Value(m_p, 4670, 2855), "sub 2855");
  EXPECT_EQ(Value(m_ip, 4671, 2855), "sub 2855");
  EXPECT_EQ(Value(m_g, 4669, 2855), "");
  // An item field of an item row.
  EXPECT_EQ(Value(m_p, 4670, 5381), "120");
}

// The group is row 0 of band 4669 and loses its number, while the position below it in band 4670
// keeps 01.10.
TEST_F(LvReportFields, AnOzStructureWithoutGroupLevelsEmptiesTheItemFieldsOfRowZero) {
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("PPPP")));
  EXPECT_EQ(Value(m_g, 4669, 2826), "");
  EXPECT_EQ(Value(m_p, 4670, 2826), "01.10");
}

TEST_F(LvReportFields, TheOzFieldHandsTheLevelSeparatorBack) {
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("1122PPPP")));
  EXPECT_EQ(Value(m_p, 4670, 2826), "01.10");
  EXPECT_EQ(m_oz, ".");
}

// ---- item fields, one row per case --------------------------------------------------------------

TEST_F(LvReportFields, ItemFieldsOfThePlainLV) {
  m_lv->SetMengenTyp(0);
  m_p->menge[0] = ZRFormulaNumber(12.5);
  // A formula text without a numeric value: the quantity field prints the marker &&& instead of a
  // number, even with a picture given.
  ZRFormulaNumber formulaOnly;
  formulaOnly.SetFormulaText("2*x");
  m_p2->menge[0] = formulaOnly;
  // Field 5441 is expected as 150, which is this 250 less the ekt of 100. Field 7633 takes the
  // type 4 price, 300.
  m_p->gp[0] = ZRNumber(250);
  m_p->gp[4] = ZRNumber(300);
  // The price exists but is hidden, so the empty 7633 of this row comes from MustHideGP and not
  // from a missing value.
  m_p2->gp[4] = ZRNumber(99);
  m_p2->hideGP4 = true;
  m_p->ekt = ZRNumber(100);
  m_p->shortText = "Mauerwerk";
  m_p->art1 = "NP";
  // The kind field joins its parts with hyphens and also turns the blank between the marks into
  // one, giving NP-LT-IT.
  m_p->marks = "LT IT";
  m_p2->art1 = "NP";
  m_p2->flags[2] = 'E';
  // Only the part after the colon is printed, so the kind becomes NP-Eventual.
  m_p2->flagTexts[2] = "x:Eventual";
  // Three decimals tell two fields apart under the same picture: 11312 prints 10,126, while 10724
  // rounds to two places first and prints 10,130.
  m_p->epVTW = ZRCurrencyNumber(ZRNumber(10.126), "EUR");
  // Row and band have to fit together: the group in 4669, positions in 4670, internal and text
  // positions in 4671. Any other pairing ends in "<no row>".
  struct Case {
    ZRLVItem* row;
    unsigned band;
    std::vector<std::string> params;
    unsigned id;
    const char* picture;
    const char* expected;
  };
  const Case cases[] = {
      {m_p, 4670, {}, 2826, "", "01.10"},
      {m_p, 4670, {}, 2830, "", "{\\KT}Mauerwerk"},
      {m_p2, 4670, {}, 2830, "", ""},
      {m_p, 4670, {}, 2827, "", "12,5"},
      {m_p, 4670, {}, 2827, "#0,00", "12,50"},
      {m_p2, 4670, {}, 2827, "#0,00", "&&&"},
      {m_p, 4670, {}, 11404, "", "NP-LT-IT"},
      {m_p2, 4670, {}, 11404, "", "NP-Eventual"},
      {m_t, 4671, {}, 21753, "", "0007"},
      {m_p, 4670, {}, 21753, "", ""},
      {m_p, 4670, {}, 19371, "", "0"},
      {m_p, 4670, {}, 5167, "", "0"},
      {m_p, 4670, {}, 7633, "", "300"},
      {m_p2, 4670, {}, 7633, "", ""},
      {m_p, 4670, {}, 5441, "", "150"},
      {m_p2, 4670, {}, 5441, "", ""},
      {m_p, 4670, {}, 2762, "", ""},
      {m_p, 4670, {}, 21493, "", ""},
      {m_p, 4670, {}, 9241, "", ""},
      {m_p, 4670, {"2828"}, 5381, "", ""},
      {m_p, 4670, {"2827"}, 5381, "", "250"},
      {m_p, 4670, {}, 11312, "#0,000", "10,126"},
      {m_p, 4670, {}, 10724, "#0,000", "10,130"},
      {m_t, 4671, {}, 10724, "", ""},
      {m_g, 4669, {}, 5379, "", "2"},
      {m_ip, 4671, {}, 22410, "", "-1"},
      {m_p, 4670, {}, 22410, "", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Value(c.row, c.band, c.id, c.params, c.picture), c.expected) << c.id << " on row " << c.row;
}

TEST_F(LvReportFields, PositionKindWithSubcontractorFlag) {
  m_p->art1 = "NP";
  // This flag adds the subcontractor suffix. Its text comes from resource 10944: from "x:a@b" the
  // part after the colon is taken and the @ dropped, leaving ab.
  m_p->flags[18] = 'R';
  korvel::host::SetResourceString(10944, "x:a@b");
  EXPECT_EQ(Value(m_p, 4670, 11404), "NP-ab");
  korvel::host::SetResourceString(10944, "");
  EXPECT_EQ(Value(m_p, 4670, 11404), "NP-NU");
}

TEST_F(LvReportFields, AFixedUnitPriceOfOnlyAFormulaPrintsTheMarker) {
  ZRFormulaCurrencyNumber formulaOnly;
  formulaOnly.SetFormulaText("a*2");
  m_p->SetEinheitsPreisFixed(formulaOnly, 0, ZRString());
  EXPECT_EQ(Value(m_p, 4670, 10854), "&&&");
  EXPECT_EQ(Value(m_p2, 4670, 10854), "");
}

TEST_F(LvReportFields, LeReportingLevelOfAnInternalPosition) {
  // With level 2 on the position, a type level of 4 below it reports 1, and a type level of 3
  // reports -1.
  m_p->SetLMILevel(2);
  m_ip->typeLevel = 4;
  EXPECT_EQ(Value(m_ip, 4671, 22410), "1");
  m_ip->typeLevel = 3;
  EXPECT_EQ(Value(m_ip, 4671, 22410), "-1");
}

TEST_F(LvReportFields, InternalPositionQuantityMultipliesTheChain) {
  // Child number 1, because the text position already holds 0 under the same parent.
  auto* inner = Stored<Fake<ZRLVInternPosition>>("01.10.1.1", m_ip, 1);
  // The chain is 2 * 3 * 4 = 24, from the position through both internal positions. Asked for the
  // position itself, the function gives an empty number.
  m_p->menge[0] = ZRFormulaNumber(2);
  m_ip->menge[0] = ZRFormulaNumber(3);
  inner->menge[0] = ZRFormulaNumber(4);
  // Called only for its effect: it requests the item tree before the static function runs, which
  // gets no source of its own.
  Source();
  EXPECT_EQ(std::string(ZRLVReportInterface::GetInternPosMenge(inner).Output()), "24");
  EXPECT_TRUE(ZRLVReportInterface::GetInternPosMenge(m_p).IsEmpty());
  EXPECT_EQ(std::string(ShortToString(-32768)), "-32768");
  EXPECT_EQ(std::string(ShortToString(0)), "0");
}

// ---- with an active GLD --------------------------------------------------------------------------

TEST_F(LvReportFields, UnderAnActiveGldTotalsTakeTheShareOfTheLVsOwnQuantityType) {
  m_lv->SetMengenTyp(0);
  m_p->gp[0] = ZRNumber(200);
  // A decoy under another quantity type. Half of the 200 is the expected 100; taking this value by
  // mistake would give 499,5.
  m_p->gp[1] = ZRNumber(999);
  m_p->menge[0] = ZRFormulaNumber(10);
  ASSERT_NE(m_lv->GetLVItemTree(), nullptr);
  auto* gld = new ZRGLD;
  m_lv->GetGLDAggr().Add(gld);
  gld->SetLV(m_lv);
  ZRGLDGroupItem* a = gld->AddGroup(nullptr, "A");
  gld->GetTree()->ConnectLVItemWithGSGroup(m_p, a);
  // Connecting the position to group A created the entry that carries its share, and this is the
  // first one listed for it.
  auto* leaf = dynamic_cast<ZRGLDPosItem*>(gld->GetTree()->GetGroupItemArrayForLVItem(m_p)->GetAt(0));
  leaf->SetAnteil(ZRNumber(50));
  m_lv->SetActiveGLD(gld, 1);
  EXPECT_EQ(Value(m_p, 4670, 5381, {"2828"}), "100");
  // 4729: share and conversion only when both are set.
  leaf->SetUmrechnungEinheit(ZRNumber());
  // Dropping the source makes the next Value read the changed leaf through fresh objects.
  m_source.reset();
  EXPECT_EQ(Value(m_p, 4670, 4729, {"2827"}), "10");
  // With share and conversion both set, the quantity becomes 10 * 50 % * 3 = 15; without the
  // conversion it stayed at the full 10, share included.
  leaf->SetUmrechnungEinheit(ZRNumber(3));
  m_source.reset();
  EXPECT_EQ(Value(m_p, 4670, 4729, {"2827"}), "15");
  m_source.reset();
  m_lv->SetActiveGLD(nullptr, 1);
}

// ---- in an order LV -------------------------------------------------------------------------------

TEST_F(LvReportFields, OrderLVQuantityOfTheBandFollowsFlag17) {
  m_project.GetDatabase();
  // Allowed here because no source has been built yet; from now on the item pointers refer to the
  // order LV's tree.
  Use(m_project.AddSpyLV(LvKind::Auftrag, "Auftrag"));
  m_p->menge[5] = ZRFormulaNumber(8);
  // The position has an internal position below it, so with the flag at 0 its own quantity of 8 is
  // withheld; with 1 it is printed.
  m_p->flags[17] = 0;
  EXPECT_EQ(Value(m_p, 4670, 4729, {"3642"}), "");  // internal positions below
  m_p->flags[17] = 1;
  EXPECT_EQ(Value(m_p, 4670, 4729, {"3642"}), "8");
  EXPECT_EQ(Value(m_p2, 4670, 2762, {}), "");  // no GKT difference computed
}

}  // namespace

}  // namespace reports_lv_report_fields_test
