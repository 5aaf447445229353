// The LV report's further item fields (schedule activity, lineage, GLD
// systems, org item) and the fields of the sub-row bands: the top row's
// values, the page-break indicator, the position fields of band 4670 and the
// fields of band 4671, as tables of cases over a small tree.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "common/NuFixture.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/Host.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"
#include "positions/ZRLVTextPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace reports_lv_report_row_fields_test {

using namespace korvel::test;

namespace {

// An item whose values the test sets.
template <class Base>
class Fake : public Base {
 public:
  ZRNumber ekt, hours, gp;
  std::map<int, int> flags;
  ZRLVNachtragItem* supplement = nullptr;
  ZRExtendedNumber GetEKTGesamtSum(int, MengenTyp) override { return ZRExtendedNumber(ekt); }
  ZRExtendedNumber GetGesamtPreis(int, MengenTyp) override { return ZRExtendedNumber(gp); }
  ZRNumber GetGesamtStundenProEinheit() override { return hours; }
  int GetFlag(int index) const override {
    auto it = flags.find(index);
    return it == flags.end() ? 0 : it->second;
  }
  ZRLVNachtragItem* GetNachtragItem() override { return supplement; }
  ZRCurrencyNumber gpVTW, gpOhneAAFVTW;
  ZRCurrencyNumber GetGesamtPreisVTW(int, MengenTyp) override { return gpVTW; }
  ZRCurrencyNumber GetGesamtPreisOhneAAFVTW(int, MengenTyp) override { return gpOhneAAFVTW; }
};

class LvReportRowFields : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousBox = korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
    m_lv = m_project.AddLV(LvKind::Plain, "Rohbau");
    if (LvSpy* spy = Spy(m_lv)) spy->realLoad = true;
    // root > text, 01 > {text, 01.10 > 01.10.1, 01.20}, 02 > 02.10
    m_root = Stored<ZRLVRoot>("", nullptr, 0);
    m_t0 = Stored<ZRLVTextPosition>("", m_root, 0);
    m_g = Stored<Fake<ZRLVGroup>>("01", m_root, 1);
    m_t1 = Stored<ZRLVTextPosition>("", m_g, 0);
    m_p = Stored<Fake<ZRLVPosition>>("01.10", m_g, 1);
    m_ip = Stored<Fake<ZRLVInternPosition>>("01.10.1", m_p, 0);
    m_p2 = Stored<Fake<ZRLVPosition>>("01.20", m_g, 2);
    m_g2 = Stored<Fake<ZRLVGroup>>("02", m_root, 2);
    m_p3 = Stored<Fake<ZRLVPosition>>("02.10", m_g2, 0);
  }
  void TearDown() override {
    m_source.reset();
    m_fields.reset();
    korvel::host::SetMessageBoxHook(m_previousBox);
    korvel::host::ClearResourceStrings();
  }
  template <class T>
  T* Stored(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  ZRLVReportInterface& Source() {
    if (!m_source) {
      EXPECT_NE(m_lv->GetLVItemTree(), nullptr);
      m_fields = std::make_unique<ZRLVInterface>(m_lv);
      m_source = std::make_unique<ZRLVReportInterface>(m_fields.get());
    }
    return *m_source;
  }
  std::string Read(unsigned band, unsigned id) {
    ZRLVReportInterface& s = Source();
    s.GotoChild(id, nullptr);
    ZRString oz;
    const std::string text(s.GetValue(oz, ZRString(m_picture)));
    m_oz = std::string(oz);
    s.GotoParent(band);
    return text;
  }
  // The field on the target's row in the band, walked as the engine does;
  // the print level is set on the 4669 band.
  std::string Value(ZRLVItem* target, unsigned band, unsigned id, int printLevel = 0) {
    ZRLVReportInterface& s = Source();
    s.InitializeForReport();
    if (!s.GotoChild(4669, nullptr)) return "<refused>";
    s.SetValue(printLevel);
    for (s.Reset(); !s.IsDone(); s.Next()) {
      if (band == 4669 && s.GetCurrentItem() == target) return Read(4669, id);
      if (band == 4669 || !s.GotoChild(4670, nullptr)) continue;
      for (s.Reset(); !s.IsDone(); s.Next()) {
        if (band == 4670 && s.GetCurrentItem() == target) return Read(4670, id);
        if (band != 4671 || !s.GotoChild(4671, nullptr)) continue;
        for (s.Reset(); !s.IsDone(); s.Next())
          if (s.GetCurrentItem() == target) return Read(4671, id);
        s.GotoParent(4670);
      }
      s.GotoParent(4669);
    }
    return "<no row>";
  }
  struct Case {
    ZRLVItem* row;
    unsigned band;
    unsigned id;
    const char* expected;
  };
  void Check(const std::vector<Case>& cases, int printLevel = 0) {
    for (const Case& c : cases)
      EXPECT_EQ(Value(c.row, c.band, c.id, printLevel), c.expected) << c.id << " in band " << c.band;
  }

  korvel::host::MessageBoxHook m_previousBox;
  OptionScope m_options;
  LvProject m_project;
  ZRLV* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
  ZRLVTextPosition *m_t0 = nullptr, *m_t1 = nullptr;
  Fake<ZRLVGroup>*m_g = nullptr, *m_g2 = nullptr;
  Fake<ZRLVPosition>*m_p = nullptr, *m_p2 = nullptr, *m_p3 = nullptr;
  Fake<ZRLVInternPosition>* m_ip = nullptr;
  std::unique_ptr<ZRLVInterface> m_fields;
  std::unique_ptr<ZRLVReportInterface> m_source;
  std::string m_oz;
  std::string m_picture;  // the picture of the fields read
};

}  // namespace

TEST_F(LvReportRowFields, ScheduleLineageGldAndOrgItemFields) {
  m_project.GetDatabase()->SetTypeFlag(0);
  m_p->ekt = ZRNumber(300);
  m_p->hours = ZRNumber(6);
  Check({
      {m_p, 4670, 23266, ""},
      {m_p, 4670, 23268, "1"},  // no activity
      {m_p, 4670, 23269, "1"},
      {m_p, 4670, 21457, "2"},  // the project's type flag is 0
      {m_p, 4670, 9024, ""},    // no GLD-system band open
      {m_p, 4670, 9765, ""},
      {m_p, 4670, 20663, "300"},  // no org item: its own EKT total
      {m_p, 4670, 20662, ""},
      {m_p, 4670, 20658, ""},
      {m_p, 4670, 20664, ""},
  });
  Fake<ZRLVPosition> org;
  org.ekt = ZRNumber(200);
  org.hours = ZRNumber(0);
  m_p->SetOrgLeistItem(&org);
  Check({{m_p, 4670, 20663, "100"}, {m_p, 4670, 20664, "50"}, {m_p, 4670, 20658, ""}, {m_p, 4670, 20662, "200"}});
  org.hours = ZRNumber(4);
  Check({{m_p, 4670, 20658, "50"}});
  m_p->SetOrgLeistItem(nullptr);
  // With a type flag the item's quantity-report state: a plain LV hands no lineage on.
  m_project.GetDatabase()->SetTypeFlag(2);
  Check({{m_p, 4670, 21457, "3"}});
  m_project.GetDatabase()->SetTypeFlag(7);
  Check({{m_p, 4670, 21457, "2"}});
}

TEST_F(LvReportRowFields, TopRowFieldsReadTheGroupRowAbove) {
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("1122PPPP")));
  m_g->gp = ZRNumber(500);
  m_g->ekt = ZRNumber(400);
  Check({{m_ip, 4671, 8235, "01"}, {m_p2, 4670, 8233, "500"}, {m_p, 4670, 8234, "400"}, {m_g2, 4669, 8235, "02"}});
  EXPECT_EQ(Value(m_ip, 4671, 8235), "01");
  EXPECT_EQ(m_oz, ".");
  // 19994: both contract-currency totals, an empty one taken as 0.
  m_picture = "#0,00";
  m_g->gpVTW = ZRCurrencyNumber(ZRNumber(120), ZRString());
  Check({{m_p, 4670, 19994, "120,00"}});
  m_g->gpOhneAAFVTW = ZRCurrencyNumber(ZRNumber(30), ZRString());
  Check({{m_p, 4670, 19994, "150,00"}});
}

TEST_F(LvReportRowFields, PageBreakIndicator) {
  m_lv->GetLVGrunddaten()->SetOZStrukt(new ZRStructure(ZRString("1122PPPP")));
  // The first group after a text position of its level; the next group by the print level.
  Check({{m_g, 4669, 3380, "0"}, {m_g2, 4669, 3380, "1"}}, 2);
  Check({{m_g2, 4669, 3380, "0"}}, 0);
  // Band 4670: the first child gives "0", later positions "1" when the group levels + 1 are the print level.
  Check({{m_p, 4670, 3380, "1"}, {m_p2, 4670, 3380, "1"}, {m_p3, 4670, 3380, "0"}}, 3);
  Check({{m_p2, 4670, 3380, "0"}}, 2);
  // No print level (a level past the structure's): "0" for every row.
  Check({{m_p, 4670, 3380, "0"}, {m_p2, 4670, 3380, "0"}, {m_g2, 4669, 3380, "0"}}, 99);
  // A text position under a group is no position: the empty text.
  Check({{m_t1, 4670, 3380, ""}}, 3);
  // Band 4671: the first child gives "0".
  Check({{m_ip, 4671, 3380, "0"}}, 9);
}

TEST_F(LvReportRowFields, PositionFieldsOfTheRowsUnderAGroup) {
  korvel::host::SetResourceString(14138, "Option");
  korvel::host::SetResourceString(14139, "Ja");
  m_p->flags[2] = 'N';
  m_p2->flags[2] = 'E';
  m_p3->flags[2] = 'G';
  m_p->flags[3] = 'R';
  Check({{m_p, 4670, 7833, "V"},
         {m_p2, 4670, 7833, "E"},
         {m_p3, 4670, 7833, "G"},
         {m_t1, 4670, 7833, ""},  // every field of a text position row is empty
         {m_t1, 4670, 20948, ""},
         {m_p, 4670, 10004, "1"},
         {m_p2, 4670, 10004, "0"},
         {m_p, 4670, 13959, ""},  // no supplement
         {m_p, 4670, 14141, ""},
         {m_p, 4670, 19906, ""},  // no subcontractor position
         {m_p, 4670, 2855, ""},
         {m_p, 4670, 4711, ""},
         {m_ip, 4671, 7384, "0"},
         {m_ip, 4671, 7833, ""}});
  // A subcontracted position that is no contract position.
  m_p->flags[18] = 'R';
  Check({{m_p, 4670, 7833, "N"}});
  ZRLVNachtragItem supplement;
  supplement.SetLfdNr("N3");
  supplement.SetBezeichnung("Mehrmengen");
  supplement.SetOptions(2);
  m_p->supplement = &supplement;
  Check({{m_p, 4670, 13959, "N3 Mehrmengen"}, {m_p, 4670, 14141, "Opt."}});
  supplement.SetOptions(0);
  Check({{m_p, 4670, 14141, "Ja"}});
  m_p->supplement = nullptr;
}

// Where an item came from, its supplier and catalogue data, as stored.
TEST_F(LvReportRowFields, SourceSupplierAndCatalogueFields) {
  m_p->SetSourceProjektBez("Altbau");
  m_p->SetSourceRegion("Nord");
  m_p->SetSourceDate(ZRDate(2025, 2, 3));
  m_p->SetLieferantenNr("L-1");
  m_p->SetLieferantenName("Baustoff AG");
  m_p->SetLieferantenArtNr("A-77");
  m_p->SetDINText("DIN 1053");
  m_p->SetSapWG("WG");
  m_p->SetSapMatNr("M-9");
  m_p->SetBukrWerkLgort("1000/20/30");
  m_p->SetEANNr("4006381333931");
  m_p->SetAktDatum(ZRDate(2025, 6, 30));
  m_p->SetUrsNummer(ZRNumber(17));
  m_p->SetUrsTOV(ZRNumber(2));
  m_p->SetUrsKatalogStr("Katalog");
  m_p->SetUrsEp(ZRNumber(4.5));
  m_p->SetUrsHersteller("Hersteller");
  m_p->SetSTLBKennung("STLB-1");
  m_p->SetSTLBText("012-345");  // a catalogue code: the item lays it out
  m_p->SetOriginLV("Angebot 3");
  m_p->SetVorwertOz("99.10");
  const std::string stlb(m_p->GetSTLBText());
  ASSERT_FALSE(stlb.empty());
  Check({{m_p, 4670, 21804, stlb.c_str()}});
  m_picture = "TT.MM.JJJJ";
  Check({{m_p, 4670, 10896, "03.02.2025"}, {m_p, 4670, 19541, "30.06.2025"}});
  m_picture = "";
  Check({{m_p, 4670, 10892, "Altbau"},
         {m_p, 4670, 10893, "Nord"},
         {m_p, 4670, 10895, ""},  // no source unit
         {m_p, 4670, 2829, ""},   // no unit
         {m_p, 4670, 19265, "L-1"},
         {m_p, 4670, 19266, "Baustoff AG"},
         {m_p, 4670, 19267, "A-77"},
         {m_p, 4670, 19268, "DIN 1053"},
         {m_p, 4670, 19269, "WG"},
         {m_p, 4670, 19270, "M-9"},
         {m_p, 4670, 19271, "1000/20/30"},
         {m_p, 4670, 19272, "4006381333931"},
         {m_p, 4670, 19637, "17"},
         {m_p, 4670, 19638, "2"},
         {m_p, 4670, 19639, "Katalog"},
         {m_p, 4670, 20455, "4,5"},
         {m_p, 4670, 21294, "Hersteller"},
         {m_p, 4670, 21801, "STLB-1"},
         {m_p, 4670, 20948, "Angebot 3"},
         {m_p, 4670, 20997, "99.10"},
         {m_ip, 4671, 20948, ""},
         {m_p2, 4670, 10892, ""},
         {m_p2, 4670, 19637, ""}});
}

// The schedule activity of the item: key, name and dates by the picture.
TEST_F(LvReportRowFields, ScheduleActivityOfTheItem) {
  ZRTimeScheduleItem task(nullptr, "V-10");
  task.SetBez("Mauern");
  task.SetDates(ZRDate(2026, 3, 2), ZRDate(2026, 4, 30));
  m_p->SetTsItemPtr(&task);
  m_picture = "TT.MM.JJJJ";
  Check({{m_p, 4670, 23266, "V-10"},
         {m_p, 4670, 23267, "Mauern"},
         {m_p, 4670, 23268, "02.03.2026"},
         {m_p, 4670, 23269, "30.04.2026"},
         {m_p2, 4670, 23268, "1"}});
  m_p->SetTsItemPtr(nullptr);
}

// Band 5751 reads the child at the subgroup cursor: a group gives its fields, any
// other child the empty text; a child outside the LV's filter falls through
// to the LV-level fields (5335, the LV's name).
TEST_F(LvReportRowFields, GroupChildrenOfARow) {
  auto* sub = Stored<Fake<ZRLVGroup>>("02.A", m_g2, 1);
  sub->SetKurzText("Dach");
  sub->gp = ZRNumber(75);
  auto read = [&](std::vector<unsigned> ids) {
    std::vector<std::string> out;
    ZRLVReportInterface& s = Source();
    s.InitializeForReport();
    s.GotoChild(4669, nullptr);
    for (s.Reset(); !s.IsDone(); s.Next()) {
      if (s.GetCurrentItem() != m_g2) continue;
      s.GotoChild(5751, nullptr);
      for (s.Reset(); !s.IsDone(); s.Next())
        for (unsigned id : ids) out.push_back(Read(5751, id));
      s.GotoParent(4669);
    }
    return out;
  };
  EXPECT_EQ(read({5766, 5786, 8272, 5335}),
            (std::vector<std::string>{"", "", "", "", "02.A", "{\\KT}Dach", "75", ""}));
  m_source.reset();
  m_fields.reset();
  for (ZRLVItem* out : std::vector<ZRLVItem*>{m_p3, sub}) out->SetConditionFilterState(0);
  for (ZRLVItem* in : std::vector<ZRLVItem*>{m_g2}) {
    in->SetConditionFilterState(1);
    in->SetTreeFilterState(2);
  }
  m_lv->SetFilterState(1);
  EXPECT_EQ(read({5766, 5335}), (std::vector<std::string>{"", "Rohbau"}));
}

// The origin fields of a subcontractor position read its first link; the
// same fields of another LV's position are empty (PositionFieldsOfTheRowsUnderAGroup).
TEST(LvReportSubcontractorRows, OriginFieldsOfASubcontractorPosition) {
  const korvel::host::MessageBoxHook previous =
      korvel::host::SetMessageBoxHook([](const korvel::host::MessageBoxRequest&) { return 1; });
  {
    NuAward award;
    ZRLV* source = award.project.AddAnyLV(LvKind::Plain, "Quelle");
    auto* sourcePos = new ZRLVPosition;
    sourcePos->SetOrdnungsZahl("01.0010");
    source->GetLeistItemAggr().Add(sourcePos);
    ZRLVNUPosition* pos = AddNuPosition(award.nu, award.a.unit, ZRNumber(2));
    auto* link = new ZRLVNuPosItemZuordnung;
    pos->CreateNuPosExt()->AddZuordnung(link);
    link->SetSourceLv(source);
    link->SetSourceItem(sourcePos);
    ZRLVInterface fields(award.nu.lv);
    ZRLVReportInterface s(&fields);
    s.InitializeForReport();
    std::vector<std::string> texts;
    ASSERT_EQ(s.GotoChild(4669, nullptr), 1);
    for (s.Reset(); !s.IsDone(); s.Next()) {
      if (!s.GotoChild(4670, nullptr)) continue;
      for (s.Reset(); !s.IsDone(); s.Next()) {
        if (s.GetCurrentItem() != pos) continue;
        for (unsigned id : {19906u, 19909u, 19907u, 19915u}) {
          s.GotoChild(id, nullptr);
          ZRString oz;
          texts.emplace_back(s.GetValue(oz, ZRString()));
          s.GotoParent(4670);
        }
      }
      s.GotoParent(4669);
    }
    // The source LV's name, the source position's OZ; no bidder or remark passed back.
    EXPECT_EQ(texts, (std::vector<std::string>{"Quelle", "01.0010", "", ""}));
  }
  korvel::host::SetMessageBoxHook(previous);
}

}  // namespace reports_lv_report_row_fields_test
