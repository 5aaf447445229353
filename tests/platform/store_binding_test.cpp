// What a save binds for each row: every value the row's own exchange gave,
// nothing left over from the row stored before it, texts and blobs of any
// length, and values the exchange made only for the moment of binding.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/ScratchDir.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRMessages.h"

namespace platform_store_binding_test {

class SBRow;

class SBOwner : public ZRBO {
  ZR_DECLARE_DYNCREATE(SBOwner)
 public:
  ZRDbAggrSet<SBRow> m_rows{this};
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    m_rows.HandleKeytabFor(dx, "SBRow", "m_foreignKey", nullptr, this, "m_rows", 0, 0, -1);
  }
};
ZR_IMPLEMENT_DYNCREATE(SBOwner, ZRBO, 61201)

// A row that stores its note only when it has one, and a text made from its
// number only while it is bound.
class SBRow : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(SBRow)
 public:
  ZRDbAssoc<ZRBO, 1> m_foreignKey;
  ZRString m_name;
  ZRString m_note;
  int m_number = 0;
  std::vector<std::uint8_t> m_bytes;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBOItem::DoDataExchange(dx);
    m_foreignKey.HandleKeytabThis(dx, "SBROW", "OWNERREF", "ZRBO", "m_foreignKey", nullptr, this, m_classId);
    dx.Exchange("SBROW", "NAME", "m_name", m_name, m_classId);
    if (dx.GetCommand() != ZRDataExchange::DX_STORE || !m_note.IsEmpty())
      dx.Exchange("SBROW", "NOTE", "m_note", m_note, m_classId);
    ZRString numberText;
    if (dx.GetCommand() == ZRDataExchange::DX_STORE) numberText = ZRString(std::to_string(m_number * 1000 + 7));
    dx.Exchange("SBROW", "NUMTEXT", "m_numberText", numberText, m_classId);
    dx.Exchange("SBROW", "BYTES", "m_bytes", m_bytes, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(SBRow, ZRBOItem, 61202)

// A row whose column names are built at run time in one buffer: the same
// address names a different column from call to call, and a column the store
// leaves out shifts the columns after it.
class SBNamedAtRunTime : public ZRBO {
  ZR_DECLARE_DYNCREATE(SBNamedAtRunTime)
 public:
  ZRString m_first;
  ZRString m_second;
  ZRString m_third;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    static char table[16];
    static char column[16];
    std::snprintf(table, sizeof table, "%s", "SBNAMED");
    auto exchange = [&](const char* name, ZRString& v) {
      std::snprintf(column, sizeof column, "%s", name);
      dx.Exchange(table, column, name, v, m_classId);
    };
    if (dx.GetCommand() != ZRDataExchange::DX_STORE || !m_first.IsEmpty()) exchange("FIRSTCOL", m_first);
    exchange("SECONDCOL", m_second);
    exchange("THIRDCOL", m_third);
  }
};
ZR_IMPLEMENT_DYNCREATE(SBNamedAtRunTime, ZRBO, 61203)

// A row of the value kinds whose load asks the column's type once: an
// object id, a time, a timestamp and a plain double.
class SBTyped : public ZRBO {
  ZR_DECLARE_DYNCREATE(SBTyped)
 public:
  ZRPObjId m_ref{};
  ZRTime m_time;
  ZRTimestamp m_stamp;
  double m_value = 0;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    dx.Exchange("SBTYPED", "REFID", "m_ref", m_ref, m_classId);
    dx.Exchange("SBTYPED", "TIMECOL", "m_time", m_time, m_classId);
    dx.Exchange("SBTYPED", "STAMPCOL", "m_stamp", m_stamp, m_classId);
    dx.Exchange("SBTYPED", "VALUECOL", "m_value", m_value, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(SBTyped, ZRBO, 61204)

// A row that gives each of its columns twice: the second value (a number,
// an id, NULL for an empty one) is what the row stores.
class SBTwice : public ZRBO {
  ZR_DECLARE_DYNCREATE(SBTwice)
 public:
  ZRNumber m_amount[2];
  ZRPObjId m_ref[2]{};
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    for (int i = 0; i < 2; ++i) {
      dx.Exchange("SBTWICE", "AMOUNT", "m_amount", m_amount[i], m_classId);
      dx.Exchange("SBTWICE", "REFCOL", "m_ref", m_ref[i], m_classId);
    }
  }
};
ZR_IMPLEMENT_DYNCREATE(SBTwice, ZRBO, 61205)

// A row of numbers: a count it may leave out, an amount (NULL when empty) and
// a ratio (NULL when not a number).
class SBNumbers : public ZRBO {
  ZR_DECLARE_DYNCREATE(SBNumbers)
 public:
  long long m_count = 0;
  bool m_countLeftOut = false;
  ZRNumber m_amount;
  double m_ratio = 0;
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    if (dx.GetCommand() != ZRDataExchange::DX_STORE || !m_countLeftOut)
      dx.Exchange("SBNUMBERS", "COUNTCOL", "m_count", m_count, m_classId);
    dx.Exchange("SBNUMBERS", "AMOUNTCOL", "m_amount", m_amount, m_classId);
    dx.Exchange("SBNUMBERS", "RATIOCOL", "m_ratio", m_ratio, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(SBNumbers, ZRBO, 61206)

namespace {

class StoreBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.Path().empty());
    m_path = m_dir.Path() + "/p.kvp";
  }

  // NAME, NOTE (or "<null>"), NUMTEXT and the length of BYTES of every row, by name.
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT NAME, NOTE, NUMTEXT, BYTES FROM SBROW ORDER BY NAME", -1, &s, nullptr),
              SQLITE_OK);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      auto text = [s](int c) {
        const unsigned char* t = sqlite3_column_text(s, c);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, c)))
                 : std::string("<null>");
      };
      out.push_back(text(0).substr(0, 8) + "|" + text(1).substr(0, 8) + "|" + text(2) + "|" +
                    std::to_string(sqlite3_column_bytes(s, 3)) + "|" + std::to_string(text(0).size()));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
  }

  korvel::test::ScratchDir m_dir;
  std::string m_path;
};

TEST_F(StoreBinding, EveryRowGetsItsOwnValuesAndNoneOfTheRowBefore) {
  const std::string longText(10000, 'x');  // more than a row's copies hold
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    auto* owner = new SBOwner;
    owner->IncrRefCounter();
    // name, note, number, bytes
    struct Case {
      std::string name, note;
      int number;
      size_t bytes;
    };
    const std::vector<Case> cases = {
        {"a-first", "noted", 1, 3},
        {"b-plain", "", 2, 0},                 // no note: NULL, not the note before
        {"c-long" + longText, longText, 3, 5000},  // values larger than the copies
        {"d-after", "", 4, 10},                 // nothing of the long row stays
    };
    for (const Case& c : cases) {
      auto* row = new SBRow;
      row->m_name = ZRString(c.name);
      row->m_note = ZRString(c.note);
      row->m_number = c.number;
      row->m_bytes.assign(c.bytes, 0xAB);
      owner->m_rows.Add(row);
    }
    ASSERT_EQ(db->Save(owner), 1);
    owner->Delete();
  }
  const std::vector<std::string> expected = {
      "a-first|noted|1007|3|7",
      "b-plain|<null>|2007|0|7",
      "c-longxx|xxxxxxxx|3007|5000|10006",
      "d-after|<null>|4007|10|7",
  };
  EXPECT_EQ(Rows(), expected);
}

TEST_F(StoreBinding, FailedStoreLeavesNoBindingsForTheNextSave) {
  auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
  auto* owner = new SBOwner;
  owner->IncrRefCounter();
  auto* first = new SBRow;
  first->m_name = "a-first";
  first->m_note = "noted";
  owner->m_rows.Add(first);
  ASSERT_EQ(db->Save(owner), 1);
  // The next save of a row fails at its statement; the one after stores a
  // row without a note.
  auto* second = new SBRow;
  second->m_name = "b-second";
  second->m_note = "gone";
  owner->m_rows.Add(second);
  db->SetFailAtStatement(2);
  EXPECT_THROW(db->Save(owner), ZRDbException);
  db->SetFailAtStatement(0);
  second->m_note = "";
  ASSERT_EQ(db->Save(owner), 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a-first|noted|7|0|7", "b-second|<null>|7|0|8"}));
  owner->Delete();
}

TEST_F(StoreBinding, ColumnsNamedByTextsBuiltAtRunTimeKeepTheirValues) {
  ZRPObjId id{};
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    auto* row = new SBNamedAtRunTime;
    row->IncrRefCounter();
    row->m_second = "second";
    row->m_third = "third";
    ASSERT_EQ(db->Save(row), 1);
    id = row->GetObjId();
    row->Delete();
  }
  auto db = ZRDatabase::Open(ZRString(m_path));
  auto* row = dynamic_cast<SBNamedAtRunTime*>(db->LoadObject(id));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->m_first, "");
  EXPECT_EQ(row->m_second, "second");
  EXPECT_EQ(row->m_third, "third");
  row->m_first = "first";
  row->m_second = "";
  ASSERT_EQ(db->Save(row), 1);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT FIRSTCOL, SECONDCOL, THIRDCOL FROM SBNAMED", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  auto text = [s](int c) {
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("<null>");
  };
  EXPECT_EQ(text(0), "first");
  EXPECT_EQ(text(1), "");
  EXPECT_EQ(text(2), "third");
  sqlite3_finalize(s);
  sqlite3_close(raw);
  row->Delete();
}

TEST(RegisteredIds, AnswersFollowEveryRegistrationAndRemoval) {
  const ZRPObjId owner = korvel::pid::Make(7, 9);
  const std::string builtAtRunTime = std::string("m_sb") + "Owner";
  ZRPObjId id{};
  // Asked many times over, as the columns of a save ask.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOwner", "SBRow", id));
    ZRPersistent::SetForeignKeyValue("m_sbOwner.SBRow", owner);
    EXPECT_TRUE(ZRPersistent::FindForeignKeyValue("m_sbOwner", "SBRow", id));
    EXPECT_TRUE(korvel::pid::Equal(id, owner));
    EXPECT_TRUE(ZRPersistent::FindForeignKeyValue(builtAtRunTime.c_str(), "SBRow", id));
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOwner", "SBOwner", id));
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOwnerX", "SBRow", id));
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOwne", "SBRow", id));
    // A second path of another member leaves the first as it is.
    ZRPersistent::SetForeignKeyValue("m_sbOther.SBRow", owner);
    EXPECT_TRUE(ZRPersistent::FindForeignKeyValue("m_sbOther", "SBRow", id));
    EXPECT_TRUE(ZRPersistent::FindForeignKeyValue("m_sbOwner", "SBRow", id));
    ZRPersistent::RemoveForeignKeyValue("m_sbOwner.SBRow");
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOwner", "SBRow", id));
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue(builtAtRunTime.c_str(), "SBRow", id));
    EXPECT_TRUE(ZRPersistent::FindForeignKeyValue("m_sbOther", "SBRow", id));
    ZRPersistent::RemoveForeignKeyValue("m_sbOther.SBRow");
    EXPECT_FALSE(ZRPersistent::FindForeignKeyValue("m_sbOther", "SBRow", id));
  }
  EXPECT_FALSE(ZRPersistent::HasForeignKeyValues());
}

TEST_F(StoreBinding, TypedColumnsReadBackAndKeepValuesOfAnotherTypeAsStored) {
  ZRPObjId id{};
  ZRPObjId ref{};
  double stamp = 0;
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    auto* other = new SBTyped;
    other->IncrRefCounter();
    db->GetNewObjectId(other);
    ref = other->GetObjId();
    auto* row = new SBTyped;
    row->IncrRefCounter();
    row->m_ref = ref;
    row->m_time.SetDbValue(3600);
    row->m_stamp = ZRTimestamp(ZRTimestamp::SPECIAL_NOW);
    stamp = row->m_stamp.GetDbValue();
    row->m_value = 2.25;
    ASSERT_EQ(db->Save(row), 1);
    id = row->GetObjId();
    row->Delete();
    other->Delete();
  }
  {
    auto db = ZRDatabase::Open(ZRString(m_path));
    auto* row = dynamic_cast<SBTyped*>(db->LoadObject(id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_ref, ref);
    EXPECT_EQ(row->m_time.GetDbValue(), 3600);
    EXPECT_NE(stamp, ZRTimestamp::kEmptyDbValue);
    EXPECT_DOUBLE_EQ(row->m_stamp.GetDbValue(), stamp);
    EXPECT_DOUBLE_EQ(row->m_value, 2.25);
  }
  // Each damaged value reads as empty and is told once, naming the table, the
  // column and the row; a save that writes the row again (the user changed
  // another column) keeps the cell as it is stored, one that sets the value
  // writes it. NULL reads as empty without a message.
  struct Case {
    const char* set;
    const char* told;  // empty: nothing to tell
    const char* typeAndHex;  // the stored cell, as SQLite's typeof() and hex()
  };
  const Case cases[] = {
      {"REFID = 'text'", "column REFID ", "text|74657874"},
      {"REFID = x'0102030405060708'", "column REFID ", "blob|0102030405060708"},
      {"REFID = 7", "column REFID ", "integer|37"},
      {"TIMECOL = 'noon'", "column TIMECOL ", "text|6E6F6F6E"},
      {"TIMECOL = 1.5", "column TIMECOL ", "real|312E35"},
      {"STAMPCOL = 'today'", "column STAMPCOL ", "text|746F646179"},
      {"VALUECOL = x'00'", "column VALUECOL ", "blob|00"},
      {"REFID = NULL, TIMECOL = NULL, STAMPCOL = NULL, VALUECOL = NULL", "", ""},
  };
  std::vector<std::string> told;
  ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  auto cell = [this](const std::string& column) {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    sqlite3_stmt* st = nullptr;
    std::string out;
    const std::string sql = "SELECT typeof(" + column + ") || '|' || hex(" + column + ") FROM SBTYPED";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &raw), SQLITE_OK);
    const std::string sql = std::string("UPDATE SBTYPED SET ") + c.set;
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(raw);
    const std::string column = std::string(c.set).substr(0, std::string(c.set).find(' '));
    for (int round = 0; round < 3; ++round) {
      told.clear();
      auto db = ZRDatabase::Open(ZRString(m_path));
      SBTyped* row = nullptr;
      ASSERT_NO_THROW(row = dynamic_cast<SBTyped*>(db->LoadObject(id)));
      ASSERT_NE(row, nullptr);
      if (column == "REFID") {
        EXPECT_TRUE(korvel::pid::IsNull(row->m_ref));
      } else if (column == "TIMECOL") {
        EXPECT_EQ(row->m_time.GetDbValue(), ZRTime::kEmpty);
      } else if (column == "STAMPCOL") {
        EXPECT_DOUBLE_EQ(row->m_stamp.GetDbValue(), ZRTimestamp::kEmptyDbValue);
      } else if (column == "VALUECOL") {
        EXPECT_TRUE(std::isnan(row->m_value));
      }
      if (!*c.told) {
        EXPECT_TRUE(told.empty());
        break;
      }
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find("table SBTYPED"), std::string::npos) << told[0];
      EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
      EXPECT_NE(told[0].find(korvel::pid::Hex(id)), std::string::npos) << told[0];
      if (round < 2) {
        // Another column changed, twice: the damaged cell stays.
        row->m_value = column == "VALUECOL" ? row->m_value : 3.5;
        row->SetModified(1);
        ASSERT_EQ(db->Save(row), 1);
        ASSERT_EQ(db->Save(row), 1);
        EXPECT_EQ(cell(column), c.typeAndHex);
      } else {
        // The user sets the value: it is written.
        if (column == "REFID") row->m_ref = ref;
        if (column == "TIMECOL") row->m_time.SetDbValue(3600);
        if (column == "STAMPCOL") row->m_stamp.SetDbValue(stamp);
        if (column == "VALUECOL") row->m_value = 2.25;
        row->SetModified(1);
        ASSERT_EQ(db->Save(row), 1);
        EXPECT_NE(cell(column), c.typeAndHex);
      }
    }
    // The value is put back for the next case.
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE SBTYPED SET REFID = NULL, TIMECOL = 3600, STAMPCOL = NULL, VALUECOL = 2.25",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  SetMessageSink(previous);
}

TEST_F(StoreBinding, AColumnGivenTwiceInARowStoresTheSecondValueAndNothingOfTheRowBefore) {
  const ZRPObjId ref = korvel::pid::Make(3, 4);
  // first, second (empty when not set), stored ("<null>" for NULL); rows in
  // this order through the same statement.
  struct Case {
    bool firstSet, secondSet;
    const char* stored;
  };
  const Case cases[] = {
      {true, false, "<null>|<null>"},  // NULL over the row's own value
      {false, true, "2.5|id"},
      {false, false, "<null>|<null>"},  // nothing of the row before
      {true, true, "2.5|id"},
      {true, false, "<null>|<null>"},
  };
  std::vector<ZRPObjId> ids;
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    for (const Case& c : cases) {
      auto* row = new SBTwice;
      row->IncrRefCounter();
      if (c.firstSet) row->m_amount[0] = 1.5, row->m_ref[0] = korvel::pid::Make(3, 5);
      if (c.secondSet) row->m_amount[1] = 2.5, row->m_ref[1] = ref;
      ASSERT_EQ(db->Save(row), 1);
      ids.push_back(row->GetObjId());
      row->Delete();
    }
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT AMOUNT, REFCOL FROM SBTWICE WHERE OBJID = ?1", -1, &s, nullptr), SQLITE_OK);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sqlite3_bind_blob(s, 1, &ids[i], 10, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    std::string got = sqlite3_column_type(s, 0) == SQLITE_NULL ? "<null>" : std::to_string(sqlite3_column_double(s, 0));
    if (got != "<null>") got = got.substr(0, 3);
    got += "|";
    if (sqlite3_column_type(s, 1) == SQLITE_NULL) got += "<null>";
    else got += sqlite3_column_bytes(s, 1) == 10 && std::memcmp(sqlite3_column_blob(s, 1), &ref, 10) == 0 ? "id" : "?";
    EXPECT_EQ(got, cases[i].stored) << "row " << i;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(raw);
}

// Numbers through the same statement row after row: a number the row before
// gave stays bound only while the next row gives the same bits; after a NULL,
// a left-out column or another value the row's own number is stored.
TEST_F(StoreBinding, NumbersRepeatedFromRowToRowStoreEachRowsOwnValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double sum = 0.1 + 0.2;  // not the bits of 0.3
  struct Case {
    long long count;
    bool leftOut;
    double amount;  // NaN: empty
    double ratio;
    const char* stored;
  };
  const Case cases[] = {
      {5, false, 1.5, sum, "5|1.5|sum"},
      {5, false, 1.5, sum, "5|1.5|sum"},
      {5, true, nan, 0.3, "<null>|<null>|0.3"},
      {5, false, 1.5, sum, "5|1.5|sum"},
      {-7, false, 1.5, nan, "-7|1.5|<null>"},
      {-7, false, 2.5, nan, "-7|2.5|<null>"},
      {5, false, 2.5, 0.3, "5|2.5|0.3"},
      {5, true, 2.5, 0.3, "<null>|2.5|0.3"},
  };
  std::vector<ZRPObjId> ids;
  {
    auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
    for (const Case& c : cases) {
      auto* row = new SBNumbers;
      row->IncrRefCounter();
      row->m_count = c.count;
      row->m_countLeftOut = c.leftOut;
      if (!std::isnan(c.amount)) row->m_amount = c.amount;
      row->m_ratio = c.ratio;
      ASSERT_EQ(db->Save(row), 1);
      ids.push_back(row->GetObjId());
      row->Delete();
    }
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT COUNTCOL, AMOUNTCOL, RATIOCOL FROM SBNUMBERS WHERE OBJID = ?1", -1, &s,
                               nullptr),
            SQLITE_OK);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sqlite3_bind_blob(s, 1, &ids[i], 10, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    std::string got;
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) got += "<null>";
    else got += std::to_string(sqlite3_column_int64(s, 0));
    got += "|";
    if (sqlite3_column_type(s, 1) == SQLITE_NULL) got += "<null>";
    else got += sqlite3_column_double(s, 1) == 1.5 ? "1.5" : sqlite3_column_double(s, 1) == 2.5 ? "2.5" : "?";
    got += "|";
    const double ratio = sqlite3_column_double(s, 2);
    if (sqlite3_column_type(s, 2) == SQLITE_NULL) got += "<null>";
    else got += std::memcmp(&ratio, &sum, sizeof ratio) == 0 ? "sum" : ratio == 0.3 ? "0.3" : "?";
    EXPECT_EQ(got, cases[i].stored) << "row " << i;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(raw);
}


// Rows of one class run through the same statements, which keep from one row
// to the next what the next row gives again: a repeated short text or id stays
// bound, an empty text stays the empty text (never NULL), a column a row
// leaves out is NULL, an empty blob is a blob, and short values alternate with
// long ones. Inserts, then updates, one of which fails in the middle.
TEST_F(StoreBinding, RowsThroughTheSameStatementStoreEachExactlyAsItGaveIt) {
  constexpr int kRows = 7;
  // What row i gives in round r: its name (may be empty), its note (left out
  // when empty) and the length of its bytes.
  auto nameOf = [](int r, int i) {
    if ((i + r) % 3 == 0) return std::string();
    return i % 2 ? "same" + std::to_string(r) : "n" + std::to_string(i * 10 + r);
  };
  auto noteOf = [](int r, int i) {
    if ((i * 3 + r) % 4 < 2) return std::string();
    return i % 3 ? "note" + std::to_string(r) : std::string(20, 'L') + std::to_string(r);  // beyond a short value
  };
  auto bytesOf = [](int r, int i) { return static_cast<std::size_t>((i + 2 * r) % 3 == 2 ? 20 : (i + r) % 2); };
  auto byteOf = [](int r, int i) { return 80 + r + i % 2; };  // the same length with other bytes
  // Every row as the file has it, in the order of NUMTEXT.
  ZRPObjId ownerId{};
  auto stored = [&] {
    std::vector<std::string> out;
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, "SELECT NAME, NOTE, BYTES, OWNERREF FROM SBROW ORDER BY CAST(NUMTEXT AS INTEGER)",
                                 -1, &s, nullptr),
              SQLITE_OK);
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < 3; ++c) {
        const int type = sqlite3_column_type(s, c);
        if (type == SQLITE_NULL) row += "<null>";
        else if (type == SQLITE_BLOB) {
          const int n = sqlite3_column_bytes(s, c);
          row += "blob" + std::to_string(n);
          if (n) row += ":" + std::to_string(static_cast<const unsigned char*>(sqlite3_column_blob(s, c))[n - 1]);
        }
        else if (type == SQLITE_TEXT) row += "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) + "'";
        else row += "?";
        row += "|";
      }
      const bool owned = sqlite3_column_bytes(s, 3) == 10 && std::memcmp(sqlite3_column_blob(s, 3), &ownerId, 10) == 0;
      out.push_back(row + (owned ? "owner" : "?"));
    }
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return out;
  };
  auto expected = [&](int r) {
    std::vector<std::string> out;
    for (int i = 0; i < kRows; ++i) {
      const std::string note = noteOf(r, i);
      const std::size_t n = bytesOf(r, i);
      out.push_back("'" + nameOf(r, i) + "'|" + (note.empty() ? "<null>" : "'" + note + "'") + "|blob" +
                    std::to_string(n) + (n ? ":" + std::to_string(byteOf(r, i)) : "") + "|owner");
    }
    return out;
  };
  auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
  auto* owner = new SBOwner;
  owner->IncrRefCounter();
  db->GetNewObjectId(owner);
  ownerId = owner->GetObjId();
  std::vector<SBRow*> rows;
  auto give = [&](int r) {
    for (int i = 0; i < kRows; ++i) {
      rows[static_cast<std::size_t>(i)]->m_name = ZRString(nameOf(r, i));
      rows[static_cast<std::size_t>(i)]->m_note = ZRString(noteOf(r, i));
      rows[static_cast<std::size_t>(i)]->m_bytes.assign(bytesOf(r, i), static_cast<std::uint8_t>(byteOf(r, i)));
      rows[static_cast<std::size_t>(i)]->SetModified(1);
    }
  };
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(new SBRow);
    rows.back()->m_number = i;
    owner->m_rows.Add(rows.back());
  }
  // Round 0 inserts, rounds 1 to 3 update; round 2 fails at its fourth statement.
  for (int r = 0; r < 4; ++r) {
    give(r);
    if (r == 2) {
      db->SetFailAtStatement(4);
      EXPECT_THROW(db->Save(owner), ZRDbException);
      db->SetFailAtStatement(0);
      EXPECT_EQ(stored(), expected(1)) << "after the failed round";
      continue;
    }
    ASSERT_EQ(db->Save(owner), 1) << "round " << r;
    EXPECT_EQ(stored(), expected(r)) << "round " << r;
  }
  owner->Delete();
}

}  // namespace

namespace {

// Short texts and bytes of every length a parameter keeps from one row to the
// next, each row differing from the one before in one byte only, at every
// place: each row stores its own.
TEST_F(StoreBinding, ShortValuesDifferingInOneByteStoreEachRowsOwn) {
  std::vector<std::string> given;
  for (std::size_t n = 1; n <= 14; ++n)
    for (std::size_t k = 0; k < n; ++k) {
      given.push_back(std::string(n, 'a'));
      given.push_back(std::string(n, 'a').replace(k, 1, "b"));
    }
  auto db = ZRDatabase::Open(ZRString(m_path), ZRDatabase::ZRDB_CREATE);
  auto* owner = new SBOwner;
  owner->IncrRefCounter();
  for (std::size_t i = 0; i < given.size(); ++i) {
    auto* row = new SBRow;
    row->m_number = static_cast<int>(i);
    row->m_name = ZRString(given[i]);
    row->m_bytes.assign(given[i].begin(), given[i].end());
    owner->m_rows.Add(row);
  }
  ASSERT_EQ(db->Save(owner), 1);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT NAME, BYTES FROM SBROW ORDER BY CAST(NUMTEXT AS INTEGER)", -1, &s, nullptr),
            SQLITE_OK);
  std::vector<std::string> names, bytes;
  while (sqlite3_step(s) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    bytes.emplace_back(static_cast<const char*>(sqlite3_column_blob(s, 1)), static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
  }
  sqlite3_finalize(s);
  sqlite3_close(raw);
  EXPECT_EQ(names, given);
  EXPECT_EQ(bytes, given);
  owner->Delete();
}

}  // namespace

}  // namespace platform_store_binding_test
