// The service item's LVLEIST row: every column survives a save and a load
// over a new connection, the KENNZ and STATUS texts are read by their rules,
// and only a modified item is stamped with today and the user.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ItemFixture.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRApp.h"
#include "platform/ZRAusbaustufe.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRSchema.h"

namespace items_itemtable_test {

namespace {

using korvel::test::ItemFixture;
using korvel::test::ItemTree;
using korvel::test::LvKind;
using korvel::test::LvProject;

// Puts a user name into the global application object for the length of a scope and puts the old
// one back at its end, so that a test which saves under one user leaves no trace for the next
// test. Without an application object it does nothing.
class UserScope {
 public:
  // The old name is read in the initializer list, which runs before the body sets the new one; the
  // other way round the destructor would restore the new name.
  explicit UserScope(const ZRString& name) : m_before(theAppPtr ? theAppPtr->GetUserName() : ZRString()) {
    if (theAppPtr) theAppPtr->SetUserName(name);
  }
  ~UserScope() {
    if (theAppPtr) theAppPtr->SetUserName(m_before);
  }

 private:
  ZRString m_before;
};

// A project file with one LV; items are saved on their own (their LVREF
// names the LV) and read back through a second connection.
class ItemTableTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each one starts with its own project and one
  // plain LV.
  ItemTableTest() { m_lv = m_project.AddLV(LvKind::Plain); }

  // Saves the item (it gets an id) and answers it.
  ZRPObjId Save(ZRLVLeistungsItem* item) {
    // The items here are not hung into an item tree before the save, so the reference to the LV
    // has to be set by hand. It ends up in LVREF.
    item->SetForeignKeyBO(m_lv);
    // EXPECT and not ASSERT: the ASSERT macros return without a value and so compile only in void
    // functions. After a failed save the test therefore goes on with whatever id the item has.
    EXPECT_EQ(m_project.GetDatabase()->Save(item), 1);
    return item->GetObjId();
  }
  // A new connection to the project file.
  std::unique_ptr<ZRDatabase> Reopen() { return ZRDatabase::Open(m_project.GetPath().string()); }
  // Answers null both when nothing was loaded and when the object is of another kind than T, so
  // callers check the pointer first. The object belongs to the connection: it must not be used
  // after the connection is closed unless its reference count was raised before.
  template <class T>
  T* Load(ZRDatabase& db, const ZRPObjId& id) {
    return dynamic_cast<T*>(db.LoadObject(id));
  }
  // Writes one LVLEIST column of the stored row directly.
  void SetColumn(ZRDatabase& db, const ZRPObjId& id, const char* column, const char* text) {
    // A column name cannot be bound as an SQL parameter, so it is joined into the text; the value
    // and the id are bound. Writing past the item's setters allows texts in the row that no setter
    // would produce.
    const std::string sql = std::string("UPDATE LVLEIST SET ") + column + " = ?1 WHERE OBJID = ?2";
    sqlite3_stmt* s = nullptr;
    // An ASSERT that fails here leaves only this helper, not the calling test.
    ASSERT_EQ(sqlite3_prepare_v2(db.GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_text(s, 1, text, -1, SQLITE_TRANSIENT);
    // Object ids are stored as blobs of ten raw bytes, so the comparison with OBJID needs exactly
    // these ten bytes. SQLITE_TRANSIENT makes SQLite take its own copy at once.
    sqlite3_bind_blob(s, 2, &id, 10, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
  // Reads a reference column as an object id. A missing row, a NULL column and a blob of any other
  // length than ten bytes all give the null id.
  ZRPObjId ColumnId(ZRDatabase& db, const ZRPObjId& id, const char* column) {
    const std::string sql = std::string("SELECT ") + column + " FROM LVLEIST WHERE OBJID = ?1";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
    ZRPObjId out = korvel::pid::Null();
    // The step must come first, since the column functions are valid only on a current row. SQLite
    // reports 0 bytes for NULL, so the length test also covers an empty reference.
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_bytes(s, 0) == 10)
      out = korvel::pid::FromBytes(sqlite3_column_blob(s, 0));
    sqlite3_finalize(s);
    return out;
  }
  // Like SetColumn, but binds a 64-bit integer, as needed for dates, which the row holds as the
  // number from GetDbValue.
  void SetColumnInt(ZRDatabase& db, const ZRPObjId& id, const char* column, long long value) {
    const std::string sql = std::string("UPDATE LVLEIST SET ") + column + " = ?1 WHERE OBJID = ?2";
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_int64(s, 1, value);
    sqlite3_bind_blob(s, 2, &id, 10, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
  // SQLite turns numbers into text on request, so this also reads numeric columns: a date comes
  // back as the decimal digits of its stored number. NULL and an empty text both give an empty
  // string and cannot be told apart here.
  ZRString ColumnText(ZRDatabase& db, const ZRPObjId& id, const char* column) {
    const std::string sql = std::string("SELECT ") + column + " FROM LVLEIST WHERE OBJID = ?1";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.GetHandle(), sql.c_str(), -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
    ZRString out;
    // The text pointer belongs to the statement and dies with sqlite3_finalize, so it has to be
    // taken over before that call.
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }

  LvProject m_project;
  ZRLV* m_lv = nullptr;
};

TEST_F(ItemTableTest, ColumnsFollowTheItemBaseInTheirOrderUnderTheServiceItemsClass) {
  auto group = std::make_unique<ZRLVGroup>();
  // A row is saved first so that LVLEIST is sure to exist when its columns are listed.
  Save(group.get());
  std::vector<std::string> columns;
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(m_project.GetDatabase()->GetHandle(), "PRAGMA table_info(LVLEIST)", -1, &s, nullptr),
            SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW) columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  sqlite3_finalize(s);
  const std::vector<std::string> expected = {
      "PARLSTREF", "LVREF",     "OZ",         "VWOZ",          "VWFAKTLEISTANG", "VWFAKTLEISTANGTYP", "VWLVBEZREF",
      "VWLSTREF",  "ORGPOSREF", "KURZTEXT",   "KENNZ",         "LANGTEXT",       "INFOTEXT",          "FILTINFOTEXT",
      "SFTEXT",    "EKTSUMME",  "ATF",        "REMENGENEU",    "LEMENGENEU",     "LENUMENGE",         "REMENGEALT",
      "LEMENGEALT", "PRODLEMENGENEU", "PRODLEMENGEALT", "BEZUGSMENGE", "STLB", "MATNR", "WARENGRP", "BEMERK",
      "MATBEZ",    "MATNRALT",  "INTNUMMER",  "BAUARTREF",     "STATUS",         "BEARBEITER",        "BEARBDAT1",
      "SRCPRJBEZ", "SRCMENGE",  "SRCDATE",    "SRCREGION",     "SCREINH",        "LIEFNR",            "LIEFNAME",
      "LIEFARTNR", "DINTEXT",   "SAPWG",      "SAPMATNR",      "BUKRWERKLGORT",  "EANNR",             "ABGLEICH",
      "AKTDATUM",  "TSITEMREF", "DIFFPUNR",   "ORGVWLV",       "FREESTR",        "FREENUM",           "FREENUMTRW"};
  // The service item's columns appear in this order (other kinds' columns may follow or lie between tables).
  std::size_t at = 0;
  // "at" is the index of the next name waited for and moves on only when that name turns up. With
  // A, B expected, a table A, X, B ends at 2, while B, A ends at 1 because B passed before A was
  // found. So extra columns are allowed, but missing or swapped ones are not.
  for (const std::string& c : columns)
    if (at < expected.size() && c == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "first missing or out of order: " << (at < expected.size() ? expected[at] : "");
  // The child number is kept in the same row.
  EXPECT_NE(std::find(columns.begin(), columns.end(), "CHILDNUM"), columns.end());
  // Every member is found by name as a column of LVLEIST, for every kind.
  for (const ZRRuntimeClass* rc : {ZRLVGroup::GetThisClass(), ZRLVPosition::GetThisClass(),
                                   ZRLVTextPosition::GetThisClass(), ZRLVInternPosition::GetThisClass()}) {
    ZRString table, column;
    // The lookup starts at the class of the concrete kind and must still find members of the
    // shared base. ASSERT guards the two checks below, which read the output arguments.
    ASSERT_TRUE(ZRDatabase::GetColumnOfMember(rc, "m_OZ", table, column)) << rc->m_className;
    EXPECT_EQ(table, "LVLEIST");
    EXPECT_EQ(column, "OZ");
    ASSERT_TRUE(ZRDatabase::GetColumnOfMember(rc, "m_foreignKey", table, column));
    EXPECT_EQ(column, "LVREF");
  }
}

// Sets values through the setters, saves, and compares what a second connection reads. The
// quantities all differ (12, 5, 2, 11, 4, 3, 1, 100 and 9), so two exchanged columns would show.
TEST_F(ItemTableTest, AnItemWithEveryColumnSetReloadsEqualOverANewConnection) {
  // Must be in place before the saves, because saving a modified item writes the current user into
  // BEARBEITER, which is compared with this name further down.
  UserScope user("Erika");
  auto previous = std::make_unique<ZRLVPosition>();
  previous->SetOrdnungsZahl("0099");
  // The previous item is saved first, since the references stored with the second item need its
  // id. It is also declared first and so outlives the item that points to it.
  const ZRPObjId previousId = Save(previous.get());

  auto item = std::make_unique<ZRLVPosition>();
  item->SetOrdnungsZahl("01.0010");
  item->SetVorwertPtr(previous.get(), 1);
  item->SetVorwertOz("0099");
  item->SetVWFaktLeist(ZRNumber(1.25));
  item->SetVWFaktLeistTyp("P");
  item->SetOrgLeistItem(previous.get());
  item->SetKurzText("Aushub");
  item->SetFlag(0, 'N');
  // 700 equal letters are expected to be stored in compressed form, which the last check looks for
  // by its prefix. The four letters of the info text are expected back unchanged even from the
  // getter for the compressed form.
  item->SetLangTextAsCompressed(ZRString(700, 'L'));
  item->SetInfoTextAsCompressed("Info");
  item->SetFiltInfoText("Filter");
  item->SetSfBemerkung("SF");
  item->SetAngebotsEktSumme(ZRNumber(1234.5));
  item->SetATF(ZRNumber(0.75));
  // Value and formula text are set separately and are both compared later, so a load that kept 12
  // but lost "3*4" would fail.
  ZRFormulaNumber re(ZRNumber(12));
  re.SetFormulaText("3*4");
  item->SetReMengeNeu(re, 0, 0);
  // The second argument 0 keeps the RE quantity from following the LE quantity, so the 12 set
  // above cannot turn into 5.
  item->SetLeMengeNeu(ZRFormulaNumber(ZRNumber(5)), 0, 0);
  item->SetLeNuMenge(ZRNumber(2));
  item->SetReMengeAlt(ZRNumber(11));
  item->SetLeMengeAlt(ZRNumber(4));
  item->SetProdLeMengeNeu(ZRFormulaNumber(ZRNumber(3)));
  item->SetProdLeMengeAlt(ZRNumber(1));
  item->SetBezugsmenge(ZRNumber(100));
  item->SetTextForStLB("1\tAABBBCCC");
  item->SetMatNr("M1");
  item->SetWarenGrp("W1");
  item->SetBemerkung("Bem");
  item->SetMaterialBezeichnung("Kies");
  item->SetMaterialNummerAlt("M0");
  item->SetInternNummer("I7");
  // The order counts: the entries 1 and then 0 are expected back as the text "1\t0".
  item->AddStatus(1);
  item->AddStatus(0);
  item->SetSourceProjektBez("Quelle");
  item->SetSourceMenge(ZRNumber(9));
  item->SetSourceDate(ZRDate(2024, 3, 1));
  item->SetSourceRegion("Nord");
  item->SetLieferantenNr("L1");
  item->SetLieferantenName("Lieferant");
  item->SetLieferantenArtNr("A1");
  item->SetDINText("DIN 18300");
  item->SetSapWG("SW");
  item->SetSapMatNr("SM");
  item->SetBukrWerkLgort("BWL");
  item->SetEANNr("4000000000000");
  // The item's own values (a position item with an active component refuses them).
  item->ZRLVLeistungsItem::SetAbgleich(true);
  item->ZRLVLeistungsItem::SetAktDatum(ZRDate(2024, 4, 2));
  item->SetPUNRPosMengeModified(true);
  item->SetOriginLV("Ursprung");
  item->SetFreeString("frei");
  ZRFormulaNumber free(ZRNumber(0.1));
  free.SetFormulaText("1/10");
  item->SetFreeNumber(free);
  item->SetFreeNumberTRW(ZRFormulaCurrencyNumber(ZRNumber(-2.5), "EUR"));
  const ZRPObjId id = Save(item.get());
  // A successful save clears the modified mark.
  EXPECT_FALSE(item->IsModified());

  // The first connection still holds the original objects. Through a new one the values have to
  // come from the file and not from memory.
  auto db = Reopen();
  auto* back = Load<ZRLVPosition>(*db, id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetOrdnungsZahl(), "01.0010");
  ASSERT_NE(back->GetVorwert(), nullptr);
  // Compared by id, because the new connection builds its own object for the previous item and the
  // pointers differ.
  EXPECT_TRUE(korvel::pid::Equal(back->GetVorwert()->GetObjId(), previousId));
  EXPECT_EQ(back->GetVorwert()->GetOrdnungsZahl(), "0099");
  EXPECT_EQ(back->GetVorwertOz(), "0099");
  // (The factor and its kind are answered only in order LVs: their columns are checked.)
  EXPECT_EQ(ColumnText(*db, id, "VWFAKTLEISTANG"), "1.25");
  EXPECT_EQ(ColumnText(*db, id, "VWFAKTLEISTANGTYP"), "P");
  // Both references name the same row, so one connection must answer the same object for both and
  // not load it twice.
  EXPECT_EQ(back->GetOrgLeistItem(), back->GetVorwert());
  EXPECT_EQ(back->GetKurzText(), "Aushub");
  EXPECT_EQ(back->GetFlagArray()[0], 'N');
  EXPECT_EQ(back->GetFlagsDataExchange(), ZRString(item->GetFlagArray()));
  EXPECT_EQ(back->GetLangTextUncompressed(), ZRString(700, 'L'));
  EXPECT_EQ(back->GetInfoTextCompressed(), "Info");
  EXPECT_EQ(back->GetFiltInfoText(), "Filter");
  EXPECT_EQ(back->GetSfBemerkung(), "SF");
  // Compared with the answer of the saved item and not with 1234.5, so the check holds whatever
  // the getter does with the sum.
  EXPECT_EQ(back->GetAngebotsEktSummeKAW(), item->GetAngebotsEktSummeKAW());
  EXPECT_EQ(back->GetATF(), ZRNumber(0.75));
  EXPECT_EQ(back->GetReMengeNeu(), re);
  EXPECT_EQ(back->GetReMengeNeu().GetFormulaText(), "3*4");
  EXPECT_EQ(back->GetLeMengeNeu(), ZRFormulaNumber(ZRNumber(5)));
  EXPECT_EQ(back->GetLeNuMenge(), ZRNumber(2));
  EXPECT_EQ(back->GetReMengeAlt(), ZRNumber(11));
  EXPECT_EQ(back->GetLeMengeAlt(), ZRNumber(4));
  EXPECT_EQ(back->GetProdLeMengeNeu(), ZRFormulaNumber(ZRNumber(3)));
  EXPECT_EQ(back->GetProdLeMengeAlt(), ZRNumber(1));
  EXPECT_EQ(back->GetBezugsmenge(), ZRNumber(100));
  EXPECT_EQ(back->GetTextForStLB(), "1\tAABBBCCC");
  EXPECT_EQ(back->GetMatNr(), "M1");
  EXPECT_EQ(back->GetWarenGrp(), "W1");
  EXPECT_EQ(back->GetBemerkung(), "Bem");
  EXPECT_EQ(back->GetMaterialBezeichnung(), "Kies");
  EXPECT_EQ(back->GetInternNummer(), "I7");
  EXPECT_EQ(back->GetStatusList().GetSize(), 2);
  EXPECT_EQ(back->GetStatusDataExchange(), "1\t0");
  EXPECT_EQ(back->GetBearbeiter(), "Erika");
  EXPECT_EQ(back->GetAenderungsDatum(), ZRDate(ZRDate::SPECIAL_TODAY));
  EXPECT_EQ(back->GetSourceProjektBez(), "Quelle");
  EXPECT_EQ(back->GetSourceMenge(), ZRNumber(9));
  EXPECT_EQ(back->GetSourceDate(), ZRDate(2024, 3, 1));
  EXPECT_EQ(back->GetSourceRegion(), "Nord");
  EXPECT_EQ(back->GetLieferantenNr(), "L1");
  EXPECT_EQ(back->GetLieferantenName(), "Lieferant");
  EXPECT_EQ(back->GetLieferantenArtNr(), "A1");
  EXPECT_EQ(back->GetDINText(), "DIN 18300");
  EXPECT_EQ(back->GetSapWG(), "SW");
  EXPECT_EQ(back->GetSapMatNr(), "SM");
  EXPECT_EQ(back->GetBukrWerkLgort(), "BWL");
  EXPECT_EQ(back->GetEANNr(), "4000000000000");
  // The stored values (a position item with an active component answers the component's).
  EXPECT_TRUE(back->ZRLVLeistungsItem::GetAbgleich());
  EXPECT_EQ(back->ZRLVLeistungsItem::GetAktDatum(), ZRDate(2024, 4, 2));
  EXPECT_TRUE(back->GetPUNRPosMengeModified());
  EXPECT_EQ(back->GetOriginLV(), "Ursprung");
  EXPECT_EQ(back->GetFreeString(), "frei");
  EXPECT_EQ(back->GetFreeNumber(), free);
  EXPECT_EQ(back->GetFreeNumberTRW().GetValue(), ZRNumber(-2.5));
  EXPECT_EQ(back->GetFreeNumberTRW().GetCurrency(), "EUR");
  // The reference columns are read straight from the row, which shows what was stored apart from
  // how the loader resolves it.
  EXPECT_TRUE(korvel::pid::Equal(ColumnId(*db, id, "LVREF"), m_lv->GetObjId()));
  EXPECT_TRUE(korvel::pid::Equal(ColumnId(*db, id, "VWLSTREF"), previousId));
  EXPECT_TRUE(korvel::pid::Equal(ColumnId(*db, id, "ORGPOSREF"), previousId));
  // Loading changed nothing.
  EXPECT_FALSE(back->IsModified());
  // The long text is stored compressed.
  EXPECT_EQ(ColumnText(*db, id, "LANGTEXT").Left(15), "{ZRSCOMPRESSED}");
}

// A group saved as constructed: an empty quantity must come back empty and not as 0, and an unset
// reference as null.
TEST_F(ItemTableTest, EmptyValuesStayEmpty) {
  auto item = std::make_unique<ZRLVGroup>();
  const ZRPObjId id = Save(item.get());
  auto db = Reopen();
  auto* back = Load<ZRLVGroup>(*db, id);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->GetReMengeNeu().IsEmpty());
  EXPECT_FALSE(back->GetReMengeNeu().HasFormula());
  EXPECT_TRUE(back->GetFreeNumberTRW().IsEmpty());
  EXPECT_EQ(back->GetVorwert(), nullptr);
  EXPECT_EQ(back->GetOrgLeistItem(), nullptr);
  EXPECT_EQ(back->GetKurzText(), "");
  EXPECT_EQ(back->GetStatusList().GetSize(), 0);
}

// Material, supplier and origin texts, which most items never get: each one
// alone comes back from the file with every other empty; copies keep their
// own; an empty text on an item without any changes nothing.
TEST_F(ItemTableTest, SupplyTextsTravelAloneAndCopiesKeepTheirOwn) {
  using Item = ZRLVLeistungsItem;
  // One row of the test table: the column name, the setter and a function that reads the value
  // back. One loop can so run the same checks on every text.
  struct Text {
    const char* name;
    void (Item::*set)(const ZRString&);
    std::function<ZRString(const Item&)> get;
  };
  const std::vector<Text> texts = {
      {"STLB", &Item::SetTextForStLB, [](const Item& i) { return i.GetTextForStLB(); }},
      {"MATNR", &Item::SetMatNr, [](const Item& i) { return i.GetMatNr(); }},
      {"WARENGRP", &Item::SetWarenGrp, [](const Item& i) { return i.GetWarenGrp(); }},
      {"MATBEZ", &Item::SetMaterialBezeichnung, [](const Item& i) { return i.GetMaterialBezeichnung(); }},
      {"SRCPRJBEZ", &Item::SetSourceProjektBez, [](const Item& i) { return i.GetSourceProjektBez(); }},
      {"SRCREGION", &Item::SetSourceRegion, [](const Item& i) { return i.GetSourceRegion(); }},
      {"LIEFNR", &Item::SetLieferantenNr, [](const Item& i) { return i.GetLieferantenNr(); }},
      {"LIEFNAME", &Item::SetLieferantenName, [](const Item& i) { return i.GetLieferantenName(); }},
      {"LIEFARTNR", &Item::SetLieferantenArtNr, [](const Item& i) { return i.GetLieferantenArtNr(); }},
      {"DINTEXT", &Item::SetDINText, [](const Item& i) { return i.GetDINText(); }},
      {"SAPWG", &Item::SetSapWG, [](const Item& i) { return i.GetSapWG(); }},
      {"SAPMATNR", &Item::SetSapMatNr, [](const Item& i) { return i.GetSapMatNr(); }},
      {"BUKRWERKLGORT", &Item::SetBukrWerkLgort, [](const Item& i) { return i.GetBukrWerkLgort(); }},
      {"EANNR", &Item::SetEANNr, [](const Item& i) { return i.GetEANNr(); }},
  };
  // Collects all texts of an item in table order, so that entry i of the result belongs to
  // texts[i] and one comparison also finds a value that landed in a wrong field.
  auto all = [&](const Item& item) {
    std::vector<std::string> values;
    for (const Text& t : texts) values.push_back(t.get(item));
    return values;
  };
  const std::vector<std::string> none(texts.size());

  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].name);
    auto item = std::make_unique<ZRLVPosition>();
    // Clears whatever mark the new item carries, so that the next two checks see only the effect
    // of the setter.
    item->SetModified(0);
    (item.get()->*texts[i].set)("");
    EXPECT_FALSE(item->IsModified());
    (item.get()->*texts[i].set)("T");
    EXPECT_TRUE(item->IsModified());
    std::vector<std::string> expected = none;
    expected[i] = "T";
    const ZRPObjId id = Save(item.get());
    // Reads the column itself: a setter and getter that agreed on a wrong column would pass the
    // reload but fail here.
    EXPECT_EQ(ColumnText(*m_project.GetDatabase(), id, texts[i].name), "T");

    auto db = Reopen();
    auto* back = Load<ZRLVPosition>(*db, id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(all(*back), expected);

    ZRLVPosition copy(*item);
    EXPECT_EQ(all(copy), expected);
    (item.get()->*texts[i].set)("");
    // Clearing the text in the original must not reach the copy, which would happen if both shared
    // one store for these texts.
    EXPECT_EQ(all(*item), none);
    EXPECT_EQ(all(copy), expected);
  }
  // The material number kept before (only written, never read here).
  auto item = std::make_unique<ZRLVPosition>();
  item->SetMaterialNummerAlt("M0");
  const ZRPObjId id = Save(item.get());
  EXPECT_EQ(ColumnText(*m_project.GetDatabase(), id, "MATNRALT"), "M0");
}

// Whatever the kind, the row's columns are declared under the service item's
// class id, and a value registered for a member under the store path
// "<member>.ZRLVLeistungsItem" is what the row stores.
TEST_F(ItemTableTest, EveryKindDeclaresAndLooksUpUnderTheServiceItemsClass) {
  const std::vector<std::string> own = {"OZ", "KURZTEXT", "KENNZ", "LANGTEXT", "STATUS", "VWLVBEZREF", "FREENUMTRW"};
  // make answers a new object that the caller owns; the loop hands it to a unique_ptr at once.
  struct Kind {
    const char* name;
    std::function<ZRLVLeistungsItem*()> make;
  };
  const Kind kinds[] = {
      {"group", [] { return new ZRLVGroup; }},
      {"position", [] { return new ZRLVPosition; }},
      {"text position", [] { return new ZRLVTextPosition; }},
      {"internal position", [] { return new ZRLVInternPosition; }},
  };
  // The path names the service item's class although the saved objects are of derived kinds; a
  // lookup under the derived class name would miss the value.
  const ZRString path = "m_vwLvMapObjPtr.ZRLVLeistungsItem";
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<ZRLVLeistungsItem> item(k.make());
    // Taken from the runtime class of the actual object, so each kind's own schema is examined and
    // not four times that of the base.
    const korvel::platform::ClassSchema& schema = korvel::platform::GetClassSchema(item->GetRuntimeClass());
    for (const std::string& column : own) {
      const auto decl = std::find_if(schema.decls.begin(), schema.decls.end(), [&](const auto& d) {
        return d.table == "LVLEIST" && d.column == column;
      });
      ASSERT_NE(decl, schema.decls.end()) << column;
      EXPECT_EQ(decl->classId, ZRLVLeistungsItem::ClassId()) << column;
    }

    // The LV's id serves only as a known value that the item itself was never given. The
    // registration is static and outlasts the item, so it is removed right after the save;
    // otherwise later saves could pick it up. Save reports failures with EXPECT, so the removal is
    // reached even then.
    ZRPersistent::SetForeignKeyValue(path, m_lv->GetObjId());
    const ZRPObjId id = Save(item.get());
    ZRPersistent::RemoveForeignKeyValue(path);
    EXPECT_TRUE(korvel::pid::Equal(ColumnId(*m_project.GetDatabase(), id, "VWLVBEZREF"), m_lv->GetObjId()));
  }
}

// KENNZ read into a group (nine flags, ids 40 to 48).
struct KennzCase {
  const char* kennz;
  const char* flags;  // the first characters expected; the rest keep their defaults
};

// ItemTableTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class KennzTest : public ItemTableTest, public ::testing::WithParamInterface<KennzCase> {};

TEST_P(KennzTest, IsReadPlainOrSeparatedWithoutValidation) {
  const KennzCase c = GetParam();
  auto fresh = std::make_unique<ZRLVGroup>();
  // The defaults are taken from a new group and not written out, so the test needs no change when
  // they do.
  const ZRString defaults(fresh->GetFlagArray());
  const ZRPObjId id = Save(fresh.get());
  auto db = Reopen();
  // Has to happen before the load, since KENNZ is read when the object is loaded.
  SetColumn(*db, id, "KENNZ", c.kennz);
  auto* back = Load<ZRLVGroup>(*db, id);
  ASSERT_NE(back, nullptr);
  ZRString expected = defaults;
  // Lays the expected characters over the defaults: "NG" replaces places 0 and 1 and leaves 2 to 8
  // alone, and an empty text replaces nothing.
  for (int i = 0; c.flags[i]; ++i) expected[static_cast<size_t>(i)] = c.flags[i];
  EXPECT_EQ(ZRString(back->GetFlagArray()), expected);
  EXPECT_EQ(back->GetNumFlags(), 9);
}

// In a separated text each flag takes two characters, so half the length, rounded down, is the
// number of flags: 6 / 2 = 3 with the closing separator. A plain text counts one flag per
// character, and of twelve only the nine that fit are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, KennzTest,
    ::testing::Values(KennzCase{"N|G|A", "NG"},        // 5 / 2 = 2 characters count
                      KennzCase{"N|G|A|", "NGA"},      // a closing separator lets the third count
                      KennzCase{"Q", "Q"},             // one character: the first flag, not validated
                      KennzCase{"", ""},               // nothing: the defaults
                      KennzCase{"XYZXYZXYZXYZ", "XYZXYZXYZ"}));  // longer than the array: cut

TEST_F(ItemTableTest, StatusTextIsReadAndPaddedToTheExpansionStagesOfTheLV) {
  auto item = std::make_unique<ZRLVPosition>();
  const ZRPObjId id = Save(item.get());
  auto db = Reopen();
  SetColumn(*db, id, "STATUS", "1\t0\t1");
  auto* back = Load<ZRLVPosition>(*db, id);
  ASSERT_NE(back, nullptr);
  // The item is not in an LV's tree yet, so there is no number of stages to pad to and the three
  // stored entries stay three.
  ASSERT_EQ(back->GetStatusList().GetSize(), 3);
  EXPECT_EQ(back->GetStatusList().GetAt(0), 1);
  EXPECT_EQ(back->GetStatusList().GetAt(1), 0);
  EXPECT_EQ(back->GetStatusList().GetAt(2), 1);

  // Read again as an item of an LV with five expansion stages: five entries.
  ZRLVGrunddaten* gd = m_lv->GetLVGrunddaten();
  while (gd->GetNumAusbaustufen() < 5) ASSERT_EQ(gd->AddAusbaustufe(new ZRAusbaustufe), 1);
  back->IncrRefCounter();  // the tree owns it from now on, not the connection
  auto tree = std::make_unique<ItemTree>(m_lv);
  tree->Add(tree->Root(), back);
  db.reset();
  // Called by hand because the load ran before the item had an LV. Now the five stages are known
  // and 1, 0, 1 is filled up with zeros to 1, 0, 1, 0, 0.
  back->AfterLoad();
  std::vector<int> list;
  for (int i = 0; i < back->GetStatusList().GetSize(); ++i) list.push_back(back->GetStatusList().GetAt(i));
  EXPECT_EQ(list, (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(ItemTableTest, StatusTextsThatAreNoNumbersReadAsTheirLeadingDigits) {
  auto item = std::make_unique<ZRLVPosition>();
  const ZRPObjId id = Save(item.get());
  auto db = Reopen();
  // Five fields between tabs give four entries: " -3x" reads as -3, the empty field is skipped,
  // "+7" reads as 7, "abc" has no digits and gives 0, and the last number is too large and stops
  // at INT32_MAX.
  SetColumn(*db, id, "STATUS", " -3x\t\t+7\tabc\t99999999999999999999");
  auto* back = Load<ZRLVPosition>(*db, id);
  ASSERT_NE(back, nullptr);
  std::vector<int> list;
  for (int i = 0; i < back->GetStatusList().GetSize(); ++i) list.push_back(back->GetStatusList().GetAt(i));
  EXPECT_EQ(list, (std::vector<int>{-3, 7, 0, INT32_MAX}));
}

TEST_F(ItemTableTest, AnUnmodifiedItemKeepsKennzEditorAndDateAModifiedOneIsStamped) {
  // The lambda ends the first user's scope and destroys the saved item before the row is changed,
  // leaving only the id.
  const ZRPObjId id = [&] {
    UserScope first("Alt");
    auto item = std::make_unique<ZRLVGroup>();
    return Save(item.get());
  }();
  auto db = Reopen();
  // The separated form works as a marker: a save that rewrote the flags would store them without
  // separators. In the same way "Vorher" is neither of the two user names and the date is long
  // past.
  SetColumn(*db, id, "KENNZ", "N|G|A|");
  SetColumn(*db, id, "BEARBEITER", "Vorher");
  SetColumnInt(*db, id, "BEARBDAT1", ZRDate(2020, 1, 2).GetDbValue());
  {
    // Saved unchanged: the row keeps its texts.
    UserScope second("Neu");
    auto* back = Load<ZRLVGroup>(*db, id);
    ASSERT_NE(back, nullptr);
    const ZRDate before = back->GetAenderungsDatum();
    EXPECT_EQ(before, ZRDate(2020, 1, 2));
    // Saving an unchanged item still answers 1, yet the editor, date and flags in the row must
    // stay, although another user is now set.
    EXPECT_EQ(db->Save(back), 1);
    EXPECT_EQ(ColumnText(*db, id, "KENNZ"), "N|G|A|");
    EXPECT_EQ(ColumnText(*db, id, "BEARBEITER"), "Vorher");
    EXPECT_EQ(ColumnText(*db, id, "BEARBDAT1"), ZRString(std::to_string(ZRDate(2020, 1, 2).GetDbValue())));
    EXPECT_EQ(back->GetAenderungsDatum(), before);
    // Modified: today, the user and the flags in plain form.
    back->SetKurzText("neu");
    // Without the mark the second save would stamp nothing and the checks after it would fail for
    // the wrong reason.
    ASSERT_TRUE(back->IsModified());
    EXPECT_EQ(db->Save(back), 1);
    EXPECT_EQ(ColumnText(*db, id, "BEARBEITER"), "Neu");
    EXPECT_EQ(back->GetAenderungsDatum(), ZRDate(ZRDate::SPECIAL_TODAY));
    EXPECT_EQ(ColumnText(*db, id, "BEARBDAT1"),
              ZRString(std::to_string(ZRDate(ZRDate::SPECIAL_TODAY).GetDbValue())));
    EXPECT_EQ(ColumnText(*db, id, "KENNZ"), ZRString(back->GetFlagArray()));
  }
}

TEST_F(ItemTableTest, APreviousValueThatCannotBeLoadedCountsAsNone) {
  auto previous = std::make_unique<ZRLVPosition>();
  Save(previous.get());
  auto item = std::make_unique<ZRLVPosition>();
  item->SetVorwertPtr(previous.get(), 1);
  const ZRPObjId id = Save(item.get());
  auto db = Reopen();
  // The referenced row is gone.
  {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->GetHandle(), "DELETE FROM LVLEIST WHERE OBJID = ?1", -1, &s, nullptr), SQLITE_OK);
    // A named variable is needed because the bind call takes an address.
    const ZRPObjId gone = previous->GetObjId();
    sqlite3_bind_blob(s, 1, &gone, 10, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
  // Loaded only after the delete, so VWLSTREF names a row that no longer exists. The item itself
  // must still load.
  auto* back = Load<ZRLVPosition>(*db, id);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetVorwert(), nullptr);
  // With no previous item to refer to, the short text counts as the item's own, which was never
  // set and is therefore empty.
  EXPECT_EQ(back->IsKurzTextReferenced(), 0);
  EXPECT_EQ(back->GetKurzText(), "");
}

}  // namespace

}  // namespace items_itemtable_test
