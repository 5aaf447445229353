// The columns of the position item and the position in LVLEIST: their order
// after the service item's, and every value and link back after a save
// through the LV and a load over a new connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/LvFixture.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVRoot.h"

namespace positions_position_table_test {

using namespace korvel::test;

namespace {

class PositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    m_lv = m_project.AddLV(LvKind::Plain, "LV");
    m_lv->realLoad = true;
    m_root = Item<ZRLVRoot>("", nullptr, 0);
  }
  template <class T>
  T* Item(const char* oz, ZRLVItem* parent, long childNum) {
    auto* item = new T;
    item->SetOrdnungsZahl(oz);
    if (parent) item->SetParentRef(parent);
    item->SetChildNum(childNum);
    m_lv->GetLeistItemAggr().Add(item);
    return item;
  }
  LvKindDouble* Reopen() {
    EXPECT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
    m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
    auto* lv = dynamic_cast<LvKindDouble*>(m_second->LoadObject(m_lv->GetObjId()));
    if (lv) lv->realLoad = true;
    return lv;
  }
  static ZRLVPosition* Find(ZRLV* lv, const char* oz) {
    ZRNode* root = lv->GetLVItemTree()->GetRoot();
    for (int i = 0; root && i < root->GetNumChilds(); ++i) {
      auto* p = dynamic_cast<ZRLVPosition*>(root->GetChildAt(i));
      if (p && p->GetOrdnungsZahl() == oz) return p;
    }
    return nullptr;
  }
  static std::vector<std::string> Columns(ZRDatabase* db) {
    std::vector<std::string> columns;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db->GetHandle(), "PRAGMA table_info(LVLEIST)", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    sqlite3_finalize(s);
    return columns;
  }

  // The stored text of one column of the position with the OZ, as the
  // second connection reads it ("" for NULL).
  std::string StoredText(const char* column, const char* oz) {
    const std::string sql = std::string("SELECT ") + column + " FROM LVLEIST WHERE OZ = ?";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(m_second->GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_text(s, 1, oz, -1, SQLITE_TRANSIENT);
    std::string text = "<no row>";
    if (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      text = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(s);
    return text;
  }

  OptionScope m_options;
  LvProject m_project;
  std::unique_ptr<ZRDatabase> m_second;
  LvKindDouble* m_lv = nullptr;
  ZRLVRoot* m_root = nullptr;
};

TEST_F(PositionTable, EveryColumnComesBackAfterASaveThroughTheLv) {
  auto* revenue = Item<ZRLVPosition>("02", m_root, 1);
  revenue->SetFlag(2, 'E');
  auto* variant = Item<ZRLVPosition>("03", m_root, 2);
  variant->SetFlag(22, 'V');
  auto* p = Item<ZRLVPosition>("01", m_root, 0);
  p->SetFlag(22, 'B');
  ZRFormulaNumber lvq(ZRNumber(12));
  lvq.SetFormulaText("3*4");
  p->SetLVMenge(lvq, 0);
  p->SetVAMenge(ZRFormulaNumber(ZRNumber(10)), 0);
  p->SetDEMenge(ZRNumber(2), 0);
  p->SetGKTMenge(ZRNumber(3));
  p->SetVVMengeAngebot(ZRNumber(4));
  p->SetConfirmMengeNeu(ZRNumber(5));
  p->SetConfirmMengeAlt(ZRNumber(6));
  p->SetDiffEPEKT(ZRNumber(0.5));
  p->SetDiffLVMengeREMenge(ZRNumber(-1));
  p->SetBasisdatenMengenReferenz(ZRNumber(7));
  p->SetAkGdV(ZRCurrencyNumber(ZRNumber(99.5), "EUR"));
  p->SetVorwertFaktorLeistung(ZRNumber(1.5));
  p->SetKeyVTW("USD");
  p->SetNuLeKoeffizient(ZRNumber(0.8));
  p->SetSTLBKennung("STLB-K");
  p->SetSTLBID("STLB-ID");
  p->SetUrsNummer(ZRNumber(123));
  p->SetUrsHersteller("Hersteller");
  p->SetUrsTOV(ZRNumber(45));
  p->SetUrsKatalogStr("Katalog");
  p->SetUrsEp(ZRNumber(9.75));
  p->SetZuordnungsZahlWithIndex(ZRNumber(12.3));
  p->SetFaktor(ZRNumber(1.1));
  p->SetEinheitsPreisFixed(ZRFormulaCurrencyNumber(ZRNumber(17), "EUR"), ZRString());
  p->SetHeinzeEP(ZRCurrencyNumber(ZRNumber(1), "EUR"), ZRCurrencyNumber(ZRNumber(2), "EUR"),
                 ZRCurrencyNumber(ZRNumber(3), "EUR"));
  p->SetLMILevel(2);
  p->SetErloesPos(revenue);
  p->SetVariantpos(variant, 0);
  p->SetBezugPos(revenue);

  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVPosition* q = Find(back, "01");

  ASSERT_NE(q, nullptr);
  EXPECT_EQ(ZRNumber(q->GetLVMenge()), ZRNumber(12));
  EXPECT_EQ(q->GetLVMenge().GetFormulaText(), "3*4");
  EXPECT_EQ(ZRNumber(q->GetVAMenge()), ZRNumber(10));
  EXPECT_EQ(q->GetDEMenge(), ZRNumber(2));
  EXPECT_EQ(q->GetGKTMenge(), ZRNumber(3));
  EXPECT_EQ(q->GetVVMengeAngebot(), ZRNumber(4));
  EXPECT_EQ(q->GetConfirmMengeNeu(), ZRNumber(5));
  EXPECT_EQ(q->GetConfirmMengeAlt(), ZRNumber(6));
  EXPECT_EQ(q->GetDiffEPEKT(), ZRNumber(0.5));
  EXPECT_EQ(q->GetDiffLVMengeREMenge(), ZRNumber(-1));
  EXPECT_EQ(q->GetBasisdatenMengenReferenz(), ZRNumber(7));
  EXPECT_EQ(q->GetAkGdVKAW().GetValue(), ZRNumber(99.5));
  EXPECT_EQ(q->GetAkGdVKAW().GetCurrency(), "EUR");
  EXPECT_EQ(q->GetVorwertFaktorLeistung(), ZRNumber(1.5));
  EXPECT_EQ(q->GetKeyVTW(), "USD");
  EXPECT_EQ(q->GetNuLeKoeffizient(), ZRNumber(0.8));
  EXPECT_EQ(q->GetSTLBKennung(), "STLB-K");
  EXPECT_EQ(q->GetSTLBID(), "STLB-ID");
  EXPECT_EQ(q->GetUrsNummer(), ZRNumber(123));
  EXPECT_EQ(q->GetUrsHersteller(), "Hersteller");
  EXPECT_EQ(q->GetUrsTOV(), ZRNumber(45));
  EXPECT_EQ(q->GetUrsKatalogStr(), "Katalog");
  EXPECT_EQ(q->GetUrsEp(), ZRNumber(9.75));
  EXPECT_EQ(q->GetZuordnungsZahl(), 12);
  EXPECT_EQ(q->GetZuordnungsIndex(), 3);
  EXPECT_EQ(q->GetZuordnungsIndex(), 3);
  EXPECT_EQ(ZRNumber(q->GetFaktor()), ZRNumber(1.1));
  EXPECT_EQ(q->GetEinheitsPreisFixedFormula().GetValue(), ZRNumber(17));
  EXPECT_EQ(q->GetEinheitsPreisFixedFormula().GetCurrency(), "EUR");
  EXPECT_EQ(q->GetHeinzeMinEP(), ZRCurrencyNumber(ZRNumber(1), "EUR"));
  EXPECT_EQ(q->GetHeinzeMittelEP(), ZRCurrencyNumber(ZRNumber(2), "EUR"));
  EXPECT_EQ(q->GetHeinzeMaxEP(), ZRCurrencyNumber(ZRNumber(3), "EUR"));
  EXPECT_EQ(q->GetLMILevel(), 2);
  ASSERT_NE(q->GetErloesPos(), nullptr);
  EXPECT_EQ(q->GetErloesPos()->GetOrdnungsZahl(), "02");
  ASSERT_NE(q->GetBezugPos(), nullptr);
  EXPECT_EQ(q->GetBezugPos()->GetOrdnungsZahl(), "02");
  // The variant link is read through flag 22 (the flags' own column is the
  // service item's): the link itself came back.
  q->SetFlag(22, 'B');
  ASSERT_NE(q->GetVariantpos(), nullptr);
  EXPECT_EQ(q->GetVariantpos()->GetOrdnungsZahl(), "03");
  EXPECT_EQ(q->GetPosArtsAsString(), "NNR_NN_N_N");

  // The position item's 23 columns follow the service item's, then the position's 12.
  const std::vector<std::string> expected = {
      "FREENUMTRW", "STLBKENNUNG", "STLBID", "LVMENGE", "VAMENGE", "DEMENGE", "GKTMENGE", "VVMENGE",
      "CONFMENGENEU", "CONFMENGEALT", "DIFEPEKT", "DIFLVMREM", "IPDME", "GDVPOS", "VWFAKTLEIST", "EINHREF",
      "VWPOSREF", "VTW", "NULEKOEFF", "URSNUMMER", "URSHERSTELLER", "URSTOV", "URSKATALOG", "URSEP",
      "ZUORDZAHL", "AUFABFAK", "EPFEST", "HEINZEMINEP", "HEINZEMITTELEP", "HEINZEMAXEP", "LEISTMELD",
      "ERLOESREF", "VARIANTPOSREF", "ANSPRUCH", "NACHTRAG", "BEZUGREF"};
  std::vector<std::string> columns = Columns(m_second.get());
  // Groups (the LV root among them) share VTW, ZUORDZAHL and AUFABFAK and may
  // have declared them first: those are looked for where the position puts them.
  for (const char* shared : {"AUFABFAK", "ZUORDZAHL", "VTW"}) {
    const auto it = std::find(columns.begin(), columns.end(), shared);
    ASSERT_NE(it, columns.end()) << shared;
    columns.erase(it);
    const auto after = std::find(expected.begin(), expected.end(), shared);
    columns.insert(std::find(columns.begin(), columns.end(), *(after + 1)), shared);
  }
  std::size_t at = 0;
  for (const std::string& c : columns)
    if (at < expected.size() && c == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "first missing or out of order: " << (at < expected.size() ? expected[at] : "");
}

TEST_F(PositionTable, EmptyValuesStayEmpty) {
  Item<ZRLVPosition>("01", m_root, 0);
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  ZRLVPosition* q = Find(back, "01");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->GetLVMenge().IsEmpty());
  EXPECT_TRUE(q->GetVAMenge().IsEmpty());
  EXPECT_TRUE(q->GetUrsNummer().IsEmpty());
  EXPECT_TRUE(q->GetZuordnungsZahlWithIndex().IsEmpty());
  EXPECT_EQ(ZRNumber(q->GetFaktor()), ZRNumber(1));
  EXPECT_EQ(q->GetErloesPos(), nullptr);
  EXPECT_EQ(q->GetBezugPos(), nullptr);
  EXPECT_EQ(q->GetKeyVTW(), "");
}

// The links of a position (revenue, reference, variant) and an item's source
// unit: each is stored only where it was set, reads null elsewhere, and comes
// back after a load; a link set or unset after the load is saved as well.
TEST_F(PositionTable, LinksAndSourceUnitComeBackOnlyWhereSet) {
  auto* unit = new ZRUnit("m2", "Quadratmeter", static_cast<short>(m_project.GetDatabase()->GetDbIdx()));
  unit->IncrRefCounter();
  ASSERT_EQ(m_project.GetDatabase()->Save(unit), 1);
  auto* target = Item<ZRLVPosition>("09", m_root, 9);
  struct Case {
    const char* oz;
    bool erloes, bezug, variant, source, unsetErloes;
  };
  const Case cases[] = {
      {"01", false, false, false, false, false}, {"02", true, false, false, false, false},
      {"03", false, true, false, false, false},  {"04", false, false, true, false, false},
      {"05", false, false, false, true, false},  {"06", true, true, true, true, false},
      {"07", false, false, false, false, true},
  };
  long childNum = 0;
  for (const Case& c : cases) {
    auto* p = Item<ZRLVPosition>(c.oz, m_root, childNum++);
    if (c.erloes || c.unsetErloes) p->SetErloesPos(target);
    if (c.unsetErloes) p->SetErloesPos(nullptr);
    if (c.bezug) p->SetBezugPos(target);
    if (c.variant) p->SetVariantpos(target, 0);
    if (c.source) p->SetSourceEinheit(unit);
  }
  auto expectAsSet = [&](ZRLV* lv, const Case& c, bool flipped) {
    SCOPED_TRACE(std::string(c.oz) + (flipped ? " flipped" : ""));
    ZRLVPosition* q = Find(lv, c.oz);
    ASSERT_NE(q, nullptr);
    const bool erloes = c.erloes != flipped;
    ASSERT_EQ(q->GetErloesPos() != nullptr, erloes);
    if (erloes) {
      EXPECT_EQ(q->GetErloesPos()->GetOrdnungsZahl(), "09");
    }
    ASSERT_EQ(q->GetBezugPos() != nullptr, c.bezug);
    if (c.bezug) {
      EXPECT_EQ(q->GetBezugPos()->GetOrdnungsZahl(), "09");
    }
    ASSERT_EQ(q->GetVariantpos() != nullptr, c.variant);
    if (c.variant) {
      EXPECT_EQ(q->GetVariantpos()->GetOrdnungsZahl(), "09");
    }
    ASSERT_EQ(q->GetSourceEinheit() != nullptr, c.source);
    if (c.source) {
      EXPECT_EQ(q->GetSourceEinheit()->GetUnit(), "m2");
    }
  };
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  for (const Case& c : cases) {
    expectAsSet(back, c, false);
    EXPECT_FALSE(Find(back, c.oz)->IsModified()) << c.oz;  // reading changes nothing
  }
  std::string nulls;
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(m_second->GetHandle(),
                               "SELECT OZ, ERLOESREF IS NULL, BEZUGREF IS NULL, VARIANTPOSREF IS NULL, SCREINH IS NULL "
                               "FROM LVLEIST WHERE OZ IN ('01','02','05','07') ORDER BY OZ",
                               -1, &s, nullptr),
            SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW) {
    nulls += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    for (int i = 1; i <= 4; ++i) nulls += sqlite3_column_int(s, i) ? 'N' : 'v';
    nulls += ' ';
  }
  sqlite3_finalize(s);
  EXPECT_EQ(nulls, "01NNNN 02vNNN 05NNNv 07NNNN ");

  // Flip the revenue link of every position of the loaded LV and save again.
  ZRLVPosition* backTarget = Find(back, "09");
  ASSERT_NE(backTarget, nullptr);
  for (const Case& c : cases) Find(back, c.oz)->SetErloesPos(c.erloes ? nullptr : backTarget);
  ASSERT_EQ(m_second->Save(back), 1);
  auto third = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* again = dynamic_cast<LvKindDouble*>(third->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(again, nullptr);
  again->realLoad = true;
  for (const Case& c : cases) expectAsSet(again, c, true);
  unit->Delete();
}

// An item's previous value, origin item, previous-value texts and factor:
// each is stored only where it was set and comes back after a load. Copies
// and assignments take them and the task; the id of a previous value that
// cannot be loaded stays with the item (and is stored again), a copy takes
// none.
TEST_F(PositionTable, RareReferencesComeBackOnlyWhereSetAndCopiesTakeNoUnresolvedIds) {
  ZRLV* source = m_project.AddSpyLV(LvKind::Vorwert, "SRC");
  auto* sourceRoot = new ZRLVRoot;
  source->GetLeistItemAggr().Add(sourceRoot);
  ZRLVPosition* previous[2] = {new ZRLVPosition, new ZRLVPosition};
  for (int i = 0; i < 2; ++i) {
    previous[i]->SetOrdnungsZahl(i ? "S2" : "S1");
    previous[i]->SetParentRef(sourceRoot);
    previous[i]->SetChildNum(i);
    source->GetLeistItemAggr().Add(previous[i]);
  }
  ASSERT_EQ(m_project.GetDatabase()->Save(source), 1);
  auto* origin = Item<ZRLVPosition>("09", m_root, 9);
  struct Case {
    const char* oz;
    int vorwert;  // 0 none, 1 S1, 2 S2 (whose row goes before the load)
    bool org, unset;
    const char *vwOz, *originLV, *factorType;
    double factor;  // 0: none
    const char* row;  // VWLSTREF ORGPOSREF VWFAKTLEISTANG null or value, then VWOZ/ORGVWLV/VWFAKTLEISTANGTYP
  };
  const Case cases[] = {
      {"01", 0, false, false, "", "", "", 0, "NNN//"},
      {"02", 1, false, false, "", "", "", 0, "vNN//"},
      {"03", 0, true, false, "", "", "", 0, "NvN//"},
      {"04", 0, false, false, "A1", "ORIG", "", 0, "NNNA1/ORIG/"},
      {"05", 0, false, false, "", "", "P", 1.5, "NNv//P"},
      {"06", 1, true, true, "", "", "", 0, "NNN//"},
      {"07", 1, true, false, "B2", "O2", "Q", 2.25, "vvvB2/O2/Q"},
      {"08", 2, false, false, "", "", "", 0, "vNN//"},
  };
  long childNum = 0;
  for (const Case& c : cases) {
    auto* p = Item<ZRLVPosition>(c.oz, m_root, childNum++);
    if (c.vorwert) p->SetVorwertPtr(previous[c.vorwert - 1], 1);
    if (c.org) p->SetOrgLeistItem(origin);
    if (*c.vwOz) p->SetVorwertOz(c.vwOz);
    if (*c.originLV) p->SetOriginLV(c.originLV);
    if (*c.factorType) p->SetVWFaktLeistTyp(c.factorType);
    if (c.factor != 0) p->SetVWFaktLeist(ZRNumber(c.factor));
    if (c.unset) {
      p->SetVorwertPtr(nullptr, 1);
      p->SetOrgLeistItem(nullptr);
    }
    EXPECT_EQ(p->GetVWLvBezObj(), nullptr);
  }
  ASSERT_EQ(m_project.GetDatabase()->Save(m_lv), 1);
  ASSERT_EQ(sqlite3_exec(m_project.GetDatabase()->GetHandle(), "DELETE FROM LVLEIST WHERE OZ = 'S2'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  m_second = ZRDatabase::Open(ZRString(m_project.GetPath().string()));
  auto* back = dynamic_cast<LvKindDouble*>(m_second->LoadObject(m_lv->GetObjId()));
  ASSERT_NE(back, nullptr);
  back->realLoad = true;
  auto rows = [](ZRDatabase* db) {
    std::string out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db->GetHandle(),
                                 "SELECT OZ, VWLSTREF IS NULL, ORGPOSREF IS NULL, VWFAKTLEISTANG IS NULL, VWOZ, "
                                 "ORGVWLV, VWFAKTLEISTANGTYP FROM LVLEIST WHERE OZ BETWEEN '01' AND '08' OR OZ = 'C8' "
                                 "ORDER BY OZ",
                                 -1, &s, nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
      out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      for (int i = 1; i <= 3; ++i) out += sqlite3_column_int(s, i) ? 'N' : 'v';
      for (int i = 4; i <= 6; ++i) {
        const unsigned char* text = sqlite3_column_text(s, i);
        out += std::string(i > 4 ? "/" : "") + (text ? reinterpret_cast<const char*>(text) : "-");
      }
      out += ' ';
    }
    sqlite3_finalize(s);
    return out;
  };
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.oz) + c.row + ' ';
  EXPECT_EQ(rows(m_second.get()), expected);

  ZRTimeScheduleItem task;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oz);
    ZRLVPosition* q = Find(back, c.oz);
    ASSERT_NE(q, nullptr);
    const bool found = c.vorwert == 1 && !c.unset;
    ASSERT_EQ(q->GetVorwert() != nullptr, found);
    if (found) {
      EXPECT_EQ(q->GetVorwert()->GetOrdnungsZahl(), "S1");
    }
    EXPECT_EQ(q->GetVorwertOz(), found ? "S1" : c.vwOz);
    ASSERT_EQ(q->GetOrgLeistItem() != nullptr, c.org && !c.unset);
    if (q->GetOrgLeistItem()) {
      EXPECT_EQ(q->GetOrgLeistItem()->GetOrdnungsZahl(), "09");
    }
    EXPECT_EQ(q->GetOriginLV(), c.originLV);
    EXPECT_FALSE(q->HasTsItemPtr());
    EXPECT_FALSE(q->IsModified());  // reading changes nothing

    // Copies and assignments take the references and the task; an
    // assignment from a new position takes none.
    ZRLVPosition copy(*q);
    EXPECT_EQ(copy.GetVorwert(), q->GetVorwert());
    EXPECT_EQ(copy.GetOrgLeistItem(), q->GetOrgLeistItem());
    EXPECT_EQ(copy.GetOriginLV(), c.originLV);
    copy.SetTsItemPtr(&task);
    ZRLVPosition second(copy);
    EXPECT_TRUE(second.HasTsItemPtr());
    ZRLVPosition assigned;
    assigned = second;
    EXPECT_TRUE(assigned.HasTsItemPtr());
    EXPECT_EQ(assigned.GetVorwert(), q->GetVorwert());
    EXPECT_EQ(assigned.GetVorwertOz(), q->GetVorwertOz());
    EXPECT_EQ(assigned.GetOriginLV(), c.originLV);
    assigned = ZRLVPosition();
    EXPECT_FALSE(assigned.HasTsItemPtr());
    EXPECT_EQ(assigned.GetVorwert(), nullptr);
    EXPECT_EQ(assigned.GetOriginLV(), "");
  }
  // A copy of "08" saved as "C8" stores no previous value; "08" keeps its id.
  ZRLVPosition* eight = Find(back, "08");
  auto copy = std::make_unique<ZRLVPosition>(*eight);
  copy->SetOrdnungsZahl("C8");
  eight->SetKurzText("changed");
  ASSERT_EQ(m_second->Save(back), 1);
  ASSERT_EQ(m_second->Save(copy.get()), 1);
  EXPECT_EQ(rows(m_second.get()), expected + "C8NNN// ");
}

// Values most positions leave as a new one holds them (the factor 1, no
// assignment number, no own contract-currency key) and the flags' stored
// text, which is not kept apart while it is what the flags give: each set,
// or set and cleared again, is stored in its column as it reads and comes
// back after a load, in a copy and in an assigned position.
TEST_F(PositionTable, ValuesKeptApartComeBackStoredAsTheyReadAndCopied) {
  const ZRString flags = "NNN N     0 00 000N    MUU0";
  const ZRString alternative = "ANN N     0 00 000N    MUU0";
  struct Case {
    const char* oz;
    std::function<void(ZRLVPosition&)> set;
    const char* column;
    const char* stored;
    std::function<void(ZRLVPosition&)> check;
  };
  ZRFormulaNumber formula(ZRNumber(6));
  formula.SetFormulaText("2*3");
  const std::vector<Case> cases = {
      {"01", [](ZRLVPosition& p) { p.SetFaktor(ZRNumber(2.5)); }, "AUFABFAK", "2.5",
       [](ZRLVPosition& p) { EXPECT_EQ(ZRNumber(p.GetFaktor()), ZRNumber(2.5)); }},
      {"02",
       [](ZRLVPosition& p) {
         p.SetFaktor(ZRNumber(2.5));
         p.SetFaktor(ZRNumber(1));
       },
       "AUFABFAK", "1", [](ZRLVPosition& p) { EXPECT_EQ(ZRNumber(p.GetFaktor()), ZRNumber(1)); }},
      {"03", [&](ZRLVPosition& p) { p.SetFaktor(formula); }, "AUFABFAK", nullptr,
       [](ZRLVPosition& p) {
         EXPECT_EQ(ZRNumber(p.GetFaktor()), ZRNumber(6));
         EXPECT_EQ(p.GetFaktor().GetFormulaText(), "2*3");
       }},
      {"04", [](ZRLVPosition& p) { p.SetZuordnungsZahlWithIndex(ZRNumber(7.3)); }, "ZUORDZAHL", "7.3",
       [](ZRLVPosition& p) {
         EXPECT_EQ(p.GetZuordnungsZahl(), 7);
         EXPECT_EQ(p.GetZuordnungsIndex(), 3);
       }},
      {"05",
       [](ZRLVPosition& p) {
         p.SetZuordnungsZahlWithIndex(ZRNumber(7.3));
         p.SetZuordnungsZahlWithIndex(ZRNumber());
       },
       "ZUORDZAHL", "",
       [](ZRLVPosition& p) {
         EXPECT_EQ(p.GetZuordnungsZahl(), 0);
         EXPECT_EQ(p.GetZuordnungsIndex(), 0);
       }},
      {"06", [](ZRLVPosition& p) { p.SetKeyVTW("CHF"); }, "VTW", "CHF",
       [](ZRLVPosition& p) { EXPECT_EQ(p.GetKeyVTW(), "CHF"); }},
      {"07",
       [](ZRLVPosition& p) {
         p.SetKeyVTW("CHF");
         p.SetKeyVTW("");
       },
       "VTW", "", [](ZRLVPosition& p) { EXPECT_EQ(p.GetKeyVTW(), ""); }},
      {"08", [](ZRLVPosition& p) { p.SetFlag(0, 'A'); }, "KENNZ", alternative.c_str(),
       [&](ZRLVPosition& p) {
         EXPECT_EQ(p.GetFlagsDataExchange(), alternative);
         EXPECT_EQ(p.GetPosArtsAsString(), "ANN_NN_N_N");
       }},
      {"09",
       [](ZRLVPosition& p) {
         p.SetFlag(0, 'A');
         p.SetFlag(0, 'N');
       },
       "KENNZ", flags.c_str(),
       [&](ZRLVPosition& p) {
         EXPECT_EQ(p.GetFlagsDataExchange(), flags);
         EXPECT_EQ(p.GetPosArtsAsString(), "NNN_NN_N_N");
       }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) cases[i].set(*Item<ZRLVPosition>(cases[i].oz, m_root, long(i)));
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oz);
    ZRLVPosition* q = Find(back, c.oz);
    ASSERT_NE(q, nullptr);
    c.check(*q);
    if (c.stored) {
      EXPECT_EQ(StoredText(c.column, c.oz), c.stored);
    }
    ZRLVPosition copy(*q);
    c.check(copy);
    ZRLVPosition assigned;
    assigned = *q;
    c.check(assigned);
  }
  // A loaded position's stored flag text stays as read until the next save,
  // also when a flag changes; a copy takes it so.
  ZRLVPosition* q = Find(back, "08");
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->SetFlag(0, 'G'), 1);
  EXPECT_EQ(q->GetFlagArray()[0], 'G');
  EXPECT_EQ(q->GetFlagsDataExchange(), alternative);
  EXPECT_EQ(ZRLVPosition(*q).GetFlagsDataExchange(), alternative);
  q->SetDataExchangeTexts("N|G|", "");
  EXPECT_EQ(ZRLVPosition(*q).GetFlagsDataExchange(), "N|G|");
  ASSERT_EQ(m_second->Save(back), 1);
  EXPECT_EQ(q->GetFlagsDataExchange(), "GNN N     0 00 000N    MUU0");
}

// Values most positions never get and that live apart from the position: the
// offer's VV quantity, the base-data reference, the previous-value factor,
// the reporting level and the DE quantity. Each set, or set and cleared again, is stored as it
// reads, comes back after a load and in an assigned position; a copy takes
// all but the level, which a copy never took.
TEST_F(PositionTable, ValuesLivingApartAreStoredLoadedCopiedAndAssigned) {
  struct Case {
    const char* oz;
    std::function<void(ZRLVPosition&)> set;
    const char* column;
    const char* stored;
    std::function<void(ZRLVPosition&, bool copy)> check;
  };
  ZRFormulaNumber formula(ZRNumber(6));
  formula.SetFormulaText("2*3");
  const std::vector<Case> cases = {
      {"01", [](ZRLVPosition& p) { p.SetVVMengeAngebot(ZRNumber(4.5)); }, "VVMENGE", "4.5",
       [](ZRLVPosition& p, bool) { EXPECT_EQ(p.GetVVMengeAngebot(), ZRNumber(4.5)); }},
      {"02",
       [](ZRLVPosition& p) {
         p.SetVVMengeAngebot(ZRNumber(4.5));
         p.SetVVMengeAngebot(ZRNumber());
       },
       "VVMENGE", "", [](ZRLVPosition& p, bool) { EXPECT_TRUE(p.GetVVMengeAngebot().IsEmpty()); }},
      // A copy takes neither the base-data quantity reference nor the DE quantity.
      {"03", [](ZRLVPosition& p) { p.SetBasisdatenMengenReferenz(ZRNumber(7)); }, "IPDME", "7.0",
       [](ZRLVPosition& p, bool copy) {
         EXPECT_EQ(p.GetBasisdatenMengenReferenz(), copy ? ZRNumber() : ZRNumber(7));
       }},
      {"04",
       [](ZRLVPosition& p) {
         p.SetBasisdatenMengenReferenz(ZRNumber(7));
         p.SetBasisdatenMengenReferenz(ZRNumber());
       },
       "IPDME", "", [](ZRLVPosition& p, bool) { EXPECT_TRUE(p.GetBasisdatenMengenReferenz().IsEmpty()); }},
      {"05", [&](ZRLVPosition& p) { p.SetVorwertFaktorLeistung(formula); }, "VWFAKTLEIST", nullptr,
       [](ZRLVPosition& p, bool) {
         EXPECT_EQ(p.GetVorwertFaktorLeistung(), ZRNumber(6));
         EXPECT_EQ(p.GetVorwertFaktorLeistungFormula().GetFormulaText(), "2*3");
       }},
      {"06",
       [&](ZRLVPosition& p) {
         p.SetVorwertFaktorLeistung(formula);
         p.SetVorwertFaktorLeistung(ZRFormulaNumber());
       },
       "VWFAKTLEIST", "",
       [](ZRLVPosition& p, bool) {
         EXPECT_TRUE(p.GetVorwertFaktorLeistung().IsEmpty());
         EXPECT_FALSE(p.GetVorwertFaktorLeistungFormula().HasFormula());
       }},
      {"07", [](ZRLVPosition& p) { p.SetLMILevel(3); }, "LEISTMELD", "3",
       [](ZRLVPosition& p, bool copy) { EXPECT_EQ(p.GetLMILevel(), copy ? 0 : 3); }},
      {"08",
       [](ZRLVPosition& p) {
         p.SetLMILevel(3);
         p.SetLMILevel(0);
       },
       "LEISTMELD", "0", [](ZRLVPosition& p, bool) { EXPECT_EQ(p.GetLMILevel(), 0); }},
      {"09", [](ZRLVPosition& p) { p.SetDEMenge(ZRNumber(2.5), 1); }, "DEMENGE", "2.5",
       [](ZRLVPosition& p, bool copy) { EXPECT_EQ(p.GetDEMenge(), copy ? ZRNumber() : ZRNumber(2.5)); }},
      {"10",
       [](ZRLVPosition& p) {
         p.SetDEMenge(ZRNumber(2.5), 1);
         p.SetDEMenge(ZRNumber(), 1);
       },
       "DEMENGE", "", [](ZRLVPosition& p, bool) { EXPECT_TRUE(p.GetDEMenge().IsEmpty()); }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ZRLVPosition* p = Item<ZRLVPosition>(cases[i].oz, m_root, long(i));
    cases[i].set(*p);
    cases[i].check(*p, false);
  }
  LvKindDouble* back = Reopen();
  ASSERT_NE(back, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oz);
    ZRLVPosition* q = Find(back, c.oz);
    ASSERT_NE(q, nullptr);
    c.check(*q, false);
    if (c.stored) {
      EXPECT_EQ(StoredText(c.column, c.oz), c.stored);
    }
    ZRLVPosition copy(*q);
    c.check(copy, true);
    ZRLVPosition assigned;
    assigned = *q;
    c.check(assigned, false);
  }
  // What a position holds in memory only (actual hours, the item it is priced
  // for, its base-data records): a copy starts without it, an assignment
  // keeps the target's own, and a reinitialized position has none.
  ZRLVPosition* a = Find(back, "01");
  ZRLVPosition* b = Find(back, "03");
  ASSERT_TRUE(a && b);
  ZRKostenart wage;
  a->SetIstStunden(&wage, ZRNumber(7.5));
  a->SetTempRefPos(b);
  a->GetBasisDatenIpd();
  ZRLVPosition copy(*a);
  EXPECT_TRUE(copy.GetIstStunden(&wage).IsEmpty());
  EXPECT_EQ(copy.GetTempRefPos(), nullptr);
  ZRLVPosition assigned;
  assigned.SetIstStunden(&wage, ZRNumber(2));
  assigned = *a;
  EXPECT_EQ(assigned.GetIstStunden(&wage), ZRNumber(2));
  EXPECT_EQ(assigned.GetTempRefPos(), nullptr);
  a->SetTempRefPos(nullptr);
  EXPECT_EQ(a->GetTempRefPos(), nullptr);
  EXPECT_EQ(a->GetIstStunden(&wage), ZRNumber(7.5));
  a->ReInitialize();
  EXPECT_TRUE(a->GetIstStunden(&wage).IsEmpty());
}

}  // namespace

}  // namespace positions_position_table_test
