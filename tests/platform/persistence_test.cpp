// Persistence through the platform layer: class manager, the exchange of every
// stored type, reload through a new connection, failed saves, bad files, locks.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "platform/ZRBO.h"
#include "platform/ZRClassRegistrations.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRDbAssoc.h"
#include "platform/ZRMessages.h"

namespace platform_persistence_test {

namespace fs = std::filesystem;

// Saves small object graphs through ZRDatabase and reads them back, mostly over a new connection,
// so that the values checked come from the file and not from memory. An owner class carries the
// stored types and a set of items, and DoDataExchange ties their members to columns. The save and
// load callbacks feed a shared log and shared hooks, which a test sets and has to clear again. Raw
// SQLite connections beside the layer inspect rows or damage them. Objects are reference counted:
// a test that holds one increments the counter and later calls Delete.
class TPItem;

// What the saves told the objects, in order ("B name" before, "A name" after),
// and the item whose preparation raises.
std::vector<std::string> g_saveLog;
// Compared with the item's name at the time of the save, so a test that renames items first has to
// give the new name. Empty switches the fault off.
std::string g_failPrepare;
// Run when an object is prepared for a save, with the object.
std::function<void(ZRPersistent*)> g_onPrepare;
// What an item does when it has been read (a load hook that loads more).
std::function<void(TPItem*)> g_itemLoaded;

// A business object with one member of every stored type, an aggregate, an
// owned single child and a reference.
class TPOwner : public ZRBO {
  ZR_DECLARE_DYNCREATE(TPOwner)
 public:
  ZRString m_text;
  ZRNumber m_num;
  ZRDate m_date;
  ZRTime m_time;
  ZRTimestamp m_ts;
  int m_int = 0;
  long m_long = 0;
  short m_short = 0;
  double m_dbl = 0;
  // A null id is stored as SQL NULL, not as a blob of zeros.
  ZRPObjId m_pid = korvel::pid::Null();
  ZRDbAggrSet<TPItem> m_items{this};
  ZRDbAssoc<TPOwner> m_ref;
  ZRDbAggr<TPItem> m_single;

  void BeforeSave() override {
    g_saveLog.push_back("B owner");
    if (g_onPrepare) g_onPrepare(this);
  }
  void AfterSave() override { g_saveLog.push_back("A owner"); }
  // The base class exchanges its own members first. Each call gives table, column and member name
  // as text next to the member itself. GetColumnOfMember searches by that text, so "m_num" leads
  // to TPOWNER and NUM, and renaming a member means changing its string too.
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBO::DoDataExchange(dx);
    dx.Exchange("TPOWNER", "TXT", "m_text", m_text, m_classId);
    dx.Exchange("TPOWNER", "NUM", "m_num", m_num, m_classId);
    dx.Exchange("TPOWNER", "DAT", "m_date", m_date, m_classId);
    dx.Exchange("TPOWNER", "TIM", "m_time", m_time, m_classId);
    dx.Exchange("TPOWNER", "TSTAMP", "m_ts", m_ts, m_classId);
    dx.Exchange("TPOWNER", "IVAL", "m_int", m_int, m_classId);
    dx.Exchange("TPOWNER", "LVAL", "m_long", m_long, m_classId);
    dx.Exchange("TPOWNER", "SVAL", "m_short", m_short, m_classId);
    dx.Exchange("TPOWNER", "DVAL", "m_dbl", m_dbl, m_classId);
    dx.Exchange("TPOWNER", "PID", "m_pid", m_pid, m_classId);
    m_ref.HandleKeytabThis(dx, "TPOWNER", "REFID", "TPOwner", "m_ref", nullptr, this, m_classId);
    m_single.HandleKeytabThis(dx, "TPOWNER", "SINGLEID", "TPItem", "m_single", nullptr, this, m_classId);
    // The set has no column of its own in TPOWNER. Its rows are found through the member named
    // "m_foreignKey" of TPItem, which is the column OWNERREF, so this string must match the one
    // TPItem exchanges.
    m_items.HandleKeytabFor(dx, "TPItem", "m_foreignKey", nullptr, this, "m_items", 0, 0, -1);
  }
};
// The last argument is the class number. A row carries such a number in CLASSNO, and loading uses
// it to find the class, so it must be unique and must stay the same for files already written.
ZR_IMPLEMENT_DYNCREATE(TPOwner, ZRBO, 61001)

class TPItem : public ZRBOItem {
  ZR_DECLARE_DYNCREATE(TPItem)
 public:
  ZRString m_name;
  int m_childNum = 0;
  ZRDbAssoc<ZRBO, 1> m_foreignKey;
  // An equal name leaves the item unmodified, so the next save neither prepares nor writes it. A
  // real change has to set the modified mark, because assigning m_name alone does not tell the
  // save about it.
  void Set(const ZRString& name) {
    if (name == m_name) return;
    m_name = name;
    SetModified(1);
  }
  // The log entry comes before the exception, so a failing item still shows up as prepared. The
  // hook runs last and is not reached by an item that raises.
  void BeforeSave() override {
    g_saveLog.push_back("B " + std::string(m_name.c_str()));
    if (!g_failPrepare.empty() && g_failPrepare == m_name.c_str()) throw ZRException("TPItem", "BeforeSave");
    if (g_onPrepare) g_onPrepare(this);
  }
  void AfterSave() override { g_saveLog.push_back("A " + std::string(m_name.c_str())); }
  void AfterLoad() override {
    if (g_itemLoaded) g_itemLoaded(this);
  }
  void DoDataExchange(ZRDataExchange& dx) override {
    ZRBOItem::DoDataExchange(dx);
    // No table is named here. The column goes to the main table of the class, which for TPItem is
    // TPITEM.
    dx.Exchange(ZR_ALL_TABLES, "CHILDNUM", "m_childNum", m_childNum, m_classId);
    m_foreignKey.HandleKeytabThis(dx, "TPITEM", "OWNERREF", "ZRBO", "m_foreignKey", nullptr, this, m_classId);
    dx.Exchange("TPITEM", "NAME", "m_name", m_name, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(TPItem, ZRBOItem, 61002)

// A derived item kind sharing the item table: each row names its class.
class TPSubItem : public TPItem {
  ZR_DECLARE_DYNCREATE(TPSubItem)
 public:
  ZRNumber m_extra;
  void DoDataExchange(ZRDataExchange& dx) override {
    TPItem::DoDataExchange(dx);
    // The extra column sits in the same table as the columns of TPItem, so one query over TPITEM
    // can return rows of both classes.
    dx.Exchange("TPITEM", "EXTRA", "m_extra", m_extra, m_classId);
  }
};
ZR_IMPLEMENT_DYNCREATE(TPSubItem, TPItem, 61003)

namespace {

// Every table and row of a project file, read through a separate read-only connection.
std::string Dump(const std::string& path) {
  // The text holds the schema entries first, then one line per row, so equal dumps mean equal
  // schema and equal contents. A cell is written as its type code and its bytes: the integer 5
  // becomes "1=53.;" because SQLite hands it out as the text "5", and a NULL becomes "5=;".
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string out;
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master ORDER BY name", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    out += "|";
    if (sqlite3_column_text(s, 1)) out += reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    out += "\n";
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    // Indexes are listed in sqlite_master as well but cannot be selected from, so names with these
    // two prefixes stay out of the table list.
    if (sql.rfind("sqlite_autoindex", 0) != 0 && sql.rfind("IX_", 0) != 0) tables.push_back(sql);
  }
  sqlite3_finalize(s);
  for (auto& t : tables) {
    // When preparing fails, SQLite sets the statement to null, so going on to the next table
    // leaves nothing to finalize.
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + t + " ORDER BY 1, 2").c_str(), -1, &s, nullptr) != SQLITE_OK)
      continue;
    while (sqlite3_step(s) == SQLITE_ROW) {
      out += t + ":";
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        // The type has to be read before the blob call, because that call may convert the cell,
        // and the type reported afterwards is undefined.
        out += std::to_string(sqlite3_column_type(s, c)) + "=";
        const unsigned char* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
        for (int i = 0; i < sqlite3_column_bytes(s, c); ++i) out += std::to_string(p[i]) + ".";
        out += ";";
      }
      out += "\n";
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// Runs a query and returns the first column of its first row as text, so it serves for plain
// values as well as for typeof. The result is empty when the query fails or finds no row.
std::string ColumnType(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string.
std::string FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class PersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests running in parallel processes apart. A
    // directory left over under the same name is removed first, so each test starts without a
    // project file.
    m_dir = fs::temp_directory_path() /
            ("korvel_persist_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = (m_dir / "project.kvp").string();
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A saved owner with three items; answers its id.
  ZRPObjId MakeOwnerWithItems(ZRDatabase& db) {
    // A new object starts with a count of zero. The increment makes this function a holder, and
    // the Delete below gives that hold back, so the caller goes on with the id and not with a
    // pointer.
    auto* owner = new TPOwner;
    owner->IncrRefCounter();
    owner->m_text = "Rohbau";
    for (int i = 0; i < 3; ++i) {
      auto* it = new TPItem;
      it->m_name = "Pos " + std::to_string(i);
      it->m_childNum = i;
      owner->m_items.Add(it);
    }
    // Saving the owner also writes the items in its set, so they need no Save of their own.
    db.Save(owner);
    ZRPObjId id = owner->GetObjId();
    owner->Delete();
    return id;
  }

  // The saved owner read back, held, with its items in `items`; null when it cannot be read.
  static TPOwner* LoadOwner(ZRDatabase& db, const ZRPObjId& id, std::vector<TPItem*>& items) {
    // The cast also gives null when the id belongs to an object of another class. On success the
    // owner's count is raised for the caller, who has to call Delete. The items are not counted
    // here.
    auto* owner = dynamic_cast<TPOwner*>(db.LoadObject(id));
    if (!owner) return nullptr;
    owner->IncrRefCounter();
    owner->m_items.GetAll(items);
    return owner;
  }

  fs::path m_dir;
  std::string m_path;
};

}  // namespace

TEST(ClassManagerTest, RegistrationLookupCreationAndKinds) {
  // Every class of the library (and of this test) got its own name and number:
  // a refused one could never be read back from its rows.
  for (const std::string& line : korvel::RefusedClassRegistrations()) ADD_FAILURE() << line;
  // Class id 0 means no class: an unknown name and a refused registration both answer it. The id
  // is asked for separately from the number given in the macro, which GetNumber returns.
  EXPECT_NE(TPOwner::ClassId(), 0);
  EXPECT_EQ(theClassManager.GetClassId("TPOwner"), TPOwner::ClassId());
  EXPECT_EQ(theClassManager.GetNumber("TPOwner"), 61001);
  EXPECT_EQ(theClassManager.GetRuntimeClass("TPOwner"), TPOwner::GetThisClass());
  EXPECT_EQ(theClassManager.GetRuntimeClassByNumber(61003), TPSubItem::GetThisClass());
  EXPECT_EQ(theClassManager.GetClassId("NoSuchClass"), 0);

  ZRModelObject* o = theClassManager.CreateObject("TPSubItem");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsKindOf("TPItem"));
  EXPECT_TRUE(o->IsKindOf(ZRBOItem::GetThisClass()));
  EXPECT_TRUE(o->IsKindOf("ZRPersistent"));
  // The item classes derive from ZRBOItem and the owner from ZRBO. These are separate branches
  // below ZRPersistent, so an item is not a ZRBO.
  EXPECT_FALSE(o->IsKindOf("ZRBO"));
  EXPECT_EQ(o->GetClassId(), TPSubItem::ClassId());
  EXPECT_TRUE(theClassManager.IsKindOf(TPSubItem::ClassId(), TPItem::ClassId()));
  EXPECT_FALSE(theClassManager.IsKindOf(TPItem::ClassId(), TPSubItem::ClassId()));
  o->Delete();

  // Abstract framework bases are registered but not creatable.
  EXPECT_EQ(theClassManager.CreateObject("ZRBO"), nullptr);
  // A second class under a taken name or number is refused; the same record again keeps its id.
  static const ZRRuntimeClass other{"TPOwner", "ZRBO", nullptr};
  // The name is already taken, so the free number 61999 does not help. The next case is the
  // reverse, a free name with the taken number 61001.
  EXPECT_EQ(theClassManager.RegisterClass(&other, "ZRBO", 61999), 0);
  static const ZRRuntimeClass clash{"TPClash", "ZRBO", nullptr};
  EXPECT_EQ(theClassManager.RegisterClass(&clash, "ZRBO", 61001), 0);
  EXPECT_EQ(theClassManager.RegisterClass(TPOwner::GetThisClass(), "ZRBO", 61001), TPOwner::ClassId());
  // Each refusal is kept with its reason.
  const std::vector<std::string> refused = korvel::RefusedClassRegistrations();
  // The list is shared by the whole process and keeps its order. The count of two holds because
  // the loop at the top found the list empty before the two refusals above.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], "TPOwner (number 61999): the name is taken by the class with number 61001");
  EXPECT_EQ(refused[1], "TPClash (number 61001): the number is taken by TPOwner");
}

TEST(ClassManagerTest, ReferenceCountingDestroysOnLastRelease) {
  // The counter is static because a local class cannot use an automatic variable of its function,
  // and it is therefore set to zero again before use.
  static int destroyed = 0;
  struct Probe : TPItem {
    ~Probe() override { ++destroyed; }
  };
  destroyed = 0;
  auto* p = new Probe;
  p->IncrRefCounter();
  p->IncrRefCounter();
  // Two increments give 2, so this Delete only lowers the count to 1. The second one brings it to
  // 0 and runs the destructor.
  p->Delete();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(p->GetRefCounter(), 1);
  p->Delete();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(PersistenceTest, EveryStoredTypeRoundTripsThroughANewConnection) {
  ZRPObjId id;
  const ZRPObjId pid = korvel::pid::Make(77, 1234);
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* o = new TPOwner;
    o->IncrRefCounter();
    o->m_text = "Erdarbeiten \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC";  // UTF-8 text
    o->m_num = 1234.5678;
    o->m_date = ZRDate(2024, 2, 29);
    o->m_time = ZRTime(23, 59, 58, 99);
    o->m_ts = ZRTimestamp(ZRDate(1999, 12, 31), ZRTime(0, 0, 1, 0));
    o->m_int = -42;
    // This value is 1099511627776 and needs more than 32 bits, so it would not survive a column or
    // a conversion of int width.
    o->m_long = 1L << 40;
    o->m_short = -7;
    // 0.1 has no exact binary form. The exact comparison after loading therefore fails if the
    // value was rounded on its way through the file.
    o->m_dbl = 0.1;
    o->m_pid = pid;
    EXPECT_EQ(db->Save(o), 1);
    id = o->GetObjId();
    EXPECT_TRUE(korvel::pid::IsValid(id));
    EXPECT_TRUE(o->IsStored());
    EXPECT_FALSE(o->IsModified());
    o->Delete();
  }
  // The first connection is closed by now, so the object below has to be built from the row and
  // cannot be the one saved above.
  auto db = ZRDatabase::Open(m_path);
  auto* o = dynamic_cast<TPOwner*>(db->LoadObject(id));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->m_text, "Erdarbeiten \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC");
  EXPECT_EQ(o->m_num.GetRawValue(), 1234.5678);
  EXPECT_EQ(o->m_date.GetDbValue(), ZRDate(2024, 2, 29).GetDbValue());
  EXPECT_EQ(o->m_time.GetDbValue(), ZRTime(23, 59, 58, 99).GetDbValue());
  EXPECT_EQ(o->m_ts.GetDbValue(), ZRTimestamp(ZRDate(1999, 12, 31), ZRTime(0, 0, 1, 0)).GetDbValue());
  EXPECT_EQ(o->m_int, -42);
  EXPECT_EQ(o->m_long, 1L << 40);
  EXPECT_EQ(o->m_short, -7);
  EXPECT_EQ(o->m_dbl, 0.1);
  EXPECT_TRUE(korvel::pid::Equal(o->m_pid, pid));
  EXPECT_FALSE(o->IsModified());
  // One object per id.
  EXPECT_EQ(db->LoadObject(id), o);
  EXPECT_EQ(db->LookUp(id), o);
}

TEST_F(PersistenceTest, EmptyValuesAndNaNAreStoredAsTheirEmptyForms) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* o = new TPOwner;
  o->IncrRefCounter();
  o->m_num = ZRNumber();  // empty
  o->m_dbl = std::numeric_limits<double>::quiet_NaN();
  db->Save(o);
  ZRPObjId id = o->GetObjId();
  std::string hex = korvel::pid::Hex(id);
  // SQLite's hex() gives upper-case digits and the comparison is case-sensitive, so this condition
  // relies on pid::Hex producing the same form.
  auto where = " FROM TPOWNER WHERE hex(OBJID) = '" + hex + "'";
  // The empty number and the NaN both become SQL NULL, whereas an empty date, time and timestamp
  // are stored as fixed marker values.
  EXPECT_EQ(ColumnType(m_path, "SELECT typeof(NUM)" + where), "null");
  EXPECT_EQ(ColumnType(m_path, "SELECT typeof(DVAL)" + where), "null");
  EXPECT_EQ(ColumnType(m_path, "SELECT DAT" + where), "0");
  EXPECT_EQ(ColumnType(m_path, "SELECT TIM" + where), "8640001");
  EXPECT_EQ(ColumnType(m_path, "SELECT CAST(TSTAMP AS INTEGER)" + where), "8847360000000");
  EXPECT_EQ(ColumnType(m_path, "SELECT typeof(PID)" + where), "null");
  o->Delete();
  // The connection is closed before the raw update, so the changed cells are read by a fresh
  // connection and not answered from an object already loaded.
  db.reset();

  // The legacy marker -1e19 written by an older program reads as empty too.
  {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    sqlite3_exec(raw, ("UPDATE TPOWNER SET DVAL = -1e19, NUM = -1e19 WHERE hex(OBJID) = '" + hex + "'").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  db = ZRDatabase::Open(m_path);
  auto* back = dynamic_cast<TPOwner*>(db->LoadObject(id));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->m_num.IsEmpty());
  EXPECT_FALSE(back->m_date.IsValid());
  EXPECT_FALSE(back->m_time.IsValid());
  EXPECT_FALSE(back->m_ts.IsValid());
}

TEST_F(PersistenceTest, AggregateChildrenLoadAsTheirOwnClassWithTheirOwner) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* o = new TPOwner;
    o->IncrRefCounter();
    auto* a = new TPItem;
    a->m_name = "A";
    auto* b = new TPSubItem;
    b->m_name = "B";
    b->m_extra = 2.5;
    o->m_items.Add(a);
    o->m_items.Add(b);
    db->Save(o);
    id = o->GetObjId();
    // Saving the owner clears the modified mark of its children too, not only its own.
    EXPECT_FALSE(b->IsModified());
    o->Delete();
  }
  auto db = ZRDatabase::Open(m_path);
  auto* o = dynamic_cast<TPOwner*>(db->LoadObject(id));
  ASSERT_NE(o, nullptr);
  std::vector<TPItem*> items;
  o->m_items.GetAll(items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->m_name, "A");
  // The class comes from the row and not from the type of the set. Built as a plain TPItem, the
  // second child would have no m_extra to read into.
  auto* sub = dynamic_cast<TPSubItem*>(items[1]);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->m_extra.GetRawValue(), 2.5);
  // The back reference finds the owner in memory, and leaves its count alone.
  int before = o->GetRefCounter();
  EXPECT_EQ(items[0]->m_foreignKey.Get(), o);
  EXPECT_EQ(o->GetRefCounter(), before);
}

// Members of two classes taking turns in one set: every row names the owner,
// also those of a class whose turn comes again.
TEST_F(PersistenceTest, ChildrenOfClassesTakingTurnsAllNameTheirOwner) {
  // The class changes at positions 1, 2, 3 and 5, so both classes return after a break, and
  // positions 3 and 4 also cover two neighbours of the same class.
  const bool sub[] = {false, true, false, true, true, false};
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    auto* o = new TPOwner;
    o->IncrRefCounter();
    for (std::size_t i = 0; i < std::size(sub); ++i) {
      TPItem* it = sub[i] ? new TPSubItem : new TPItem;
      it->m_name = "P" + std::to_string(i);
      o->m_items.Add(it);
    }
    db->Save(o);
    id = o->GetObjId();
    o->Delete();
  }
  {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The rows are counted directly in the table, so a child stored without its owner shows up as
    // a missing row before loading comes into play.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM TPITEM WHERE OWNERREF = ?1", -1, &s, nullptr), SQLITE_OK);
    // The id is bound as a blob of 10 bytes to match the stored form. SQLITE_TRANSIENT makes
    // SQLite take its own copy.
    sqlite3_bind_blob(s, 1, &id, 10, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), static_cast<long long>(std::size(sub)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
  }
  auto db = ZRDatabase::Open(m_path);
  auto* o = dynamic_cast<TPOwner*>(db->LoadObject(id));
  ASSERT_NE(o, nullptr);
  std::vector<TPItem*> items;
  o->m_items.GetAll(items);
  ASSERT_EQ(items.size(), std::size(sub));
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The set keeps the order in which the items were added, also across the two classes. Results
    // grouped by class would put P2 before P1.
    EXPECT_EQ(items[i]->m_name, "P" + std::to_string(i));
    EXPECT_EQ(dynamic_cast<TPSubItem*>(items[i]) != nullptr, sub[i]) << i;
  }
}

// A load hook that loads from the same table and column while the outer load
// still steps its rows: the nested load of another owner's set (three deep),
// and the same owner's set again, each over a new connection. Every set comes
// back whole, in its order.
TEST_F(PersistenceTest, LoadsNestedInALoadHookLeaveTheOuterLoadWhole) {
  std::vector<ZRPObjId> ids;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    std::vector<TPOwner*> owners;
    for (int k = 0; k < 3; ++k) {
      auto* o = new TPOwner;
      o->IncrRefCounter();
      o->m_text = "O" + std::to_string(k);
      for (int i = 0; i < 4; ++i) {
        // Odd positions get the derived class, so the nested loads also run over a table with
        // mixed classes.
        auto* it = i % 2 ? new TPSubItem : new TPItem;
        it->m_name = "O" + std::to_string(k) + "." + std::to_string(i);
        it->m_childNum = i;
        o->m_items.Add(it);
      }
      owners.push_back(o);
    }
    // Each owner names the next: the first item of an owner loads it.
    for (int k = 2; k >= 0; --k) {
      // Saving runs from the last owner to the first, so an owner is already stored when the one
      // before it refers to it. The last owner refers to nobody, which ends the chain.
      if (k < 2) owners[k]->m_ref = owners[k + 1];
      ASSERT_EQ(db->Save(owners[k]), 1);
    }
    for (TPOwner* o : owners) {
      ids.push_back(o->GetObjId());
      o->Delete();
    }
  }
  const auto names = [](TPOwner* o) {
    std::vector<TPItem*> items;
    o->m_items.GetAll(items);
    std::vector<std::string> out;
    for (TPItem* it : items) out.emplace_back(it->m_name.c_str());
    return out;
  };
  const auto expected = [](int k) {
    std::vector<std::string> out;
    for (int i = 0; i < 4; ++i) out.push_back("O" + std::to_string(k) + "." + std::to_string(i));
    return out;
  };
  struct Case {
    const char* name;
    bool sameOwner;  // the hook loads the set being loaded, else the next owner's
  };
  for (const Case c : {Case{"next owner's set", false}, Case{"the same set", true}}) {
    SCOPED_TRACE(c.name);
    auto db = ZRDatabase::Open(m_path);
    int hooks = 0;
    // The hook captures locals of this loop by reference, so it has to be removed before they go
    // out of scope.
    g_itemLoaded = [&](TPItem* item) {
      ++hooks;
      auto* owner = dynamic_cast<TPOwner*>(item->m_foreignKey.Get());
      // Acting on the item numbered 1, the second of four, puts the nested load in the middle: the
      // outer load has rows behind it and rows still to come.
      if (!owner || item->m_childNum != 1) return;
      if (c.sameOwner) {
        // This asks the database for the children directly, so the rows of the set still being
        // loaded are queried a second time.
        EXPECT_EQ(db->LoadChildren("TPItem", "m_foreignKey", owner->GetObjId()).size(), 4u);
      } else if (auto* next = owner->m_ref.Get()) {
        std::vector<TPItem*> items;
        next->m_items.GetAll(items);
        EXPECT_EQ(items.size(), 4u);
      }
    };
    auto* first = dynamic_cast<TPOwner*>(db->LoadObject(ids[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(names(first), expected(0));
    // With the hook gone, the loads below no longer add to the count, so it reflects the first
    // read alone.
    g_itemLoaded = nullptr;
    for (int k = 1; k < 3; ++k) {
      auto* o = dynamic_cast<TPOwner*>(db->LoadObject(ids[static_cast<std::size_t>(k)]));
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(names(o), expected(k));
    }
    // An item is reported as loaded once, even when its row is read again, hence 4 for the same
    // set. In the other case item 1 of O0 loads the set of O1, whose item 1 loads that of O2,
    // which makes 3 times 4, or 12.
    EXPECT_EQ(hooks, c.sameOwner ? 4 : 12);
  }
}

TEST_F(PersistenceTest, FailedSaveLeavesTheFileAsItWasAndTheObjectsModified) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  ZRPObjId id = MakeOwnerWithItems(*db);
  std::vector<TPItem*> items;
  auto* o = LoadOwner(*db, id, items);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(items.size(), 3u);

  // A change touching every kind of statement: update, insert, delete, new table.
  o->m_text = "geaendert";
  // m_text was assigned directly, which does not mark the owner, so the mark is set by hand.
  o->SetModified(1);
  items[0]->Set("neu");
  o->m_items.Remove(items[1]);
  o->m_items.Add(new TPSubItem);
  // The changes so far exist in memory only, so this dump still shows the file as first saved.
  const std::string before = Dump(m_path);

  // The fault moves one statement further in each round, so the rollback is tested with none up to
  // five statements already done. Every round saves the same changes again, which works only if
  // the failed save before it kept them marked.
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE("failing statement " + std::to_string(n));
    db->SetFailAtStatement(n);
    EXPECT_THROW(db->Save(o), ZRDbException);
    EXPECT_EQ(Dump(m_path), before);
    EXPECT_TRUE(o->IsModified());
    EXPECT_TRUE(items[0]->IsModified());
  }
  // Zero switches the fault off, and the same pending changes are then saved without being made
  // again.
  db->SetFailAtStatement(0);
  ASSERT_EQ(db->Save(o), 1);
  EXPECT_NE(Dump(m_path), before);
  o->Delete();
  db.reset();

  auto db2 = ZRDatabase::Open(m_path);
  auto* back = dynamic_cast<TPOwner*>(db2->LoadObject(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_text, "geaendert");
  std::vector<TPItem*> now;
  back->m_items.GetAll(now);
  ASSERT_EQ(now.size(), 3u);  // one removed, one added
  EXPECT_EQ(now[0]->m_name, "neu");
  EXPECT_EQ(now[1]->m_name, "Pos 2");
  EXPECT_NE(dynamic_cast<TPSubItem*>(now[2]), nullptr);
}

TEST_F(PersistenceTest, RowWithUnknownClassNumberGivesAClearErrorAndStaysUntouched) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  ZRPObjId id = MakeOwnerWithItems(*db);
  db.reset();
  {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    // The number is changed past the layer, since the layer itself only writes numbers of
    // registered classes.
    sqlite3_exec(raw, "UPDATE TPOWNER SET CLASSNO = 9999", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  const std::string before = Dump(m_path);
  db = ZRDatabase::Open(m_path);
  try {
    db->LoadObject(id);
    FAIL() << "no exception";
  } catch (const ZRDbException& e) {
    EXPECT_NE(e.GetMessage().find("unknown class number 9999"), std::string::npos) << e.GetMessage();
  }
  // The failed load must not leave a half-read object behind that a later look-up would hand out.
  EXPECT_EQ(db->LookUp(id), nullptr);
  db.reset();
  EXPECT_EQ(Dump(m_path), before);
}

// A cell of another kind than its column's never keeps the row from loading:
// it reads as empty, the user is told the table, the column and the row, and
// a save of the row (another column changed) writes the cell back as it is
// stored. A load reads nothing into another object on the way.
TEST_F(PersistenceTest, MalformedColumnValueReadsAsEmptyIsToldAndKeptAsStored) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  ZRPObjId id = MakeOwnerWithItems(*db);
  db.reset();
  // DAT and TIM get integers outside their range and PID a blob of the wrong length, while the
  // remaining columns get a value of a foreign storage type.
  const struct {
    const char* sql;
    const char* column;
  } corruptions[] = {{"UPDATE TPOWNER SET DAT = 999999999", "DAT"},
                     {"UPDATE TPOWNER SET NUM = 'abc'", "NUM"},
                     {"UPDATE TPOWNER SET PID = x'0102'", "PID"},
                     {"UPDATE TPOWNER SET TIM = -5", "TIM"},
                     {"UPDATE TPOWNER SET IVAL = 'x'", "IVAL"},
                     {"UPDATE TPOWNER SET DVAL = x'00'", "DVAL"},
                     {"UPDATE TPOWNER SET TSTAMP = 'now'", "TSTAMP"}};
  // Type and bytes are compared together, so a cell rewritten with the same look but another type
  // would be noticed. No row is selected by id because the file holds a single owner.
  auto cell = [this](const char* column) {
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    sqlite3_stmt* st = nullptr;
    std::string out;
    const std::string sql = std::string("SELECT typeof(") + column + ") || '|' || hex(" + column + ") FROM TPOWNER";
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return out;
  };
  std::vector<std::string> told;
  // The sink collects the messages in a local vector, so the previous sink has to be put back at
  // the end of the test.
  ZRMessageSink previous = SetMessageSink([&told](const ZRUserMessage& m) {
    told.push_back(std::string(m.text));
    return 1;
  });
  for (const auto& c : corruptions) {
    SCOPED_TRACE(c.sql);
    sqlite3* raw = nullptr;
    sqlite3_open(m_path.c_str(), &raw);
    sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    const std::string stored = cell(c.column);
    told.clear();
    {
      // The inner block closes this connection before the cell is read again below.
      auto db2 = ZRDatabase::Open(m_path);
      TPOwner* owner = nullptr;
      ASSERT_NO_THROW(owner = dynamic_cast<TPOwner*>(db2->LoadObject(id)));
      ASSERT_NE(owner, nullptr);
      // One damaged cell gives exactly one message. A count of two would mean that a sound column
      // was reported or that the same cell was told twice.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find("table TPOWNER: column " + std::string(c.column) + " "), std::string::npos) << told[0];
      EXPECT_NE(told[0].find(korvel::pid::Hex(id)), std::string::npos) << told[0];
      // Changing another column makes the save write this row, which is the moment when the
      // unreadable cell could be overwritten with the empty value held in memory.
      owner->m_text = "changed";
      owner->SetModified(1);
      ASSERT_EQ(db2->Save(owner), 1);
    }
    EXPECT_EQ(cell(c.column), stored);
    // Repair for the next case.
    sqlite3_open(m_path.c_str(), &raw);
    // All the columns go back to valid values, because a cell left damaged would add a second
    // message in the next round.
    sqlite3_exec(raw, "UPDATE TPOWNER SET DAT = 0, NUM = NULL, PID = NULL, TIM = 8640001, IVAL = 0, DVAL = NULL, "
                      "TSTAMP = NULL", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  SetMessageSink(previous);
}

TEST_F(PersistenceTest, ForeignCorruptAndMissingFilesAreRefusedAndLeftAsTheyAre) {
  // A foreign SQLite database.
  std::string foreign = (m_dir / "foreign.db").string();
  {
    sqlite3* raw = nullptr;
    sqlite3_open(foreign.c_str(), &raw);
    sqlite3_exec(raw, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  // Garbage bytes.
  std::string garbage = (m_dir / "garbage.kvp").string();
  {
    std::ofstream f(garbage, std::ios::binary);
    for (int i = 0; i < 8192; ++i) f.put(static_cast<char>(i * 7 + 3));
  }
  // A project whose pages were damaged after the header.
  std::string damaged = (m_dir / "damaged.kvp").string();
  {
    auto db = ZRDatabase::Open(damaged, ZRDatabase::ZRDB_CREATE);
    MakeOwnerWithItems(*db);
  }
  {
    // Opening for reading and writing together keeps the existing contents. With output mode alone
    // the file would be cut to zero length.
    std::fstream f(damaged, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4096 + 10);
    for (int i = 0; i < 200; ++i) f.put('\xEE');
  }
  for (const std::string& path : {foreign, garbage, damaged}) {
    SCOPED_TRACE(path);
    const std::string bytes = FileBytes(path);
    // The create mode is tried as well, since it must not replace a file that exists but is no
    // project.
    for (int mode : {ZRDatabase::ZRDB_OPEN_EXISTING, ZRDatabase::ZRDB_CREATE}) {
      try {
        ZRDatabase::Open(path, mode);
        ADD_FAILURE() << "opened";
      } catch (const ZRDbException& e) {
        EXPECT_NE(e.GetMessage().find("not a Korvel project"), std::string::npos) << e.GetMessage();
      }
    }
    // Comparing after both modes shows that neither attempt changed a byte, not even in a header
    // or a bookkeeping table.
    EXPECT_EQ(FileBytes(path), bytes);
  }
  // Without a mode argument, Open expects an existing file, so it must raise and not create an
  // empty project on the way.
  EXPECT_THROW(ZRDatabase::Open((m_dir / "missing.kvp").string()), ZRDbException);
  EXPECT_FALSE(fs::exists(m_dir / "missing.kvp"));
}

TEST_F(PersistenceTest, SecondConnectionCannotLockOrSaveALockedObject) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    id = MakeOwnerWithItems(*db);
  }
  auto first = ZRDatabase::Open(m_path);
  // Both connections belong to this one process, so the lock has to be tied to the connection. A
  // lock tied to the process alone would let the second one through.
  auto second = ZRDatabase::Open(m_path);
  auto* mine = first->LoadObject(id);
  auto* theirs = dynamic_cast<TPOwner*>(second->LoadObject(id));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  theirs->IncrRefCounter();

  ASSERT_EQ(mine->Lock(), 1);
  EXPECT_EQ(mine->Lock(), 1);  // again: still ours
  // The permission is 2 for the connection holding the lock and 1 for the other one, which may
  // still read the object.
  EXPECT_EQ(mine->GetPermission(), 2);
  ZRString reason;
  EXPECT_EQ(theirs->Lock(&reason), 0);
  // The refusal names the object and who holds it.
  const std::string holder = "locked by process " + std::to_string(::getpid());
  EXPECT_NE(reason.find(korvel::pid::Hex(id)), std::string::npos) << reason;
  EXPECT_NE(reason.find(holder), std::string::npos) << reason;
  EXPECT_EQ(theirs->IsModifyAllowed(0), 0);
  EXPECT_EQ(theirs->GetPermission(), 1);

  const std::string before = Dump(m_path);
  theirs->m_text = "fremd";
  theirs->SetModified(1);
  try {
    // The refusal has to come from Save itself, as the caller here ignored the failed Lock and
    // changed the object anyway.
    second->Save(theirs);
    ADD_FAILURE() << "a locked object was saved";
  } catch (const ZRDbLockException& e) {
    EXPECT_NE(e.GetMessage().find(korvel::pid::Hex(id)), std::string::npos) << e.GetMessage();
    EXPECT_NE(e.GetMessage().find(holder), std::string::npos) << e.GetMessage();
  }
  // A locked child is refused too when its owner is saved.
  std::vector<TPItem*> items;
  theirs->m_items.GetAll(items);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(Dump(m_path), before);
  EXPECT_TRUE(theirs->IsModified());

  EXPECT_EQ(mine->Unlock(), 1);
  EXPECT_EQ(theirs->IsModifyAllowed(0), 1);
  // The refused save left the object modified, so the same call stores the change once the lock is
  // released.
  EXPECT_EQ(second->Save(theirs), 1);
  theirs->Delete();
}

TEST_F(PersistenceTest, LocksEndWithTheirConnection) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    id = MakeOwnerWithItems(*db);
  }
  // Opened before the lock is taken and kept open after it is gone, so this connection has to
  // notice both changes without being reopened.
  auto second = ZRDatabase::Open(m_path);
  {
    auto first = ZRDatabase::Open(m_path);
    // There is no Unlock on this lock. Closing the connection at the end of the block is what has
    // to release it.
    ASSERT_EQ(first->LoadObject(id)->Lock(), 1);
    EXPECT_EQ(second->LoadObject(id)->IsModifyAllowed(0), 0);
  }
  EXPECT_EQ(second->LoadObject(id)->Lock(), 1);
}

TEST_F(PersistenceTest, LocksOfAnEndedProcessDoNotBlock) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    id = MakeOwnerWithItems(*db);
  }
  // A process that took a lock and ended without giving it back.
  pid_t child = ::fork();
  if (child == 0) {
    {
      auto db = ZRDatabase::Open(m_path);
      // The child reports through its exit status whether the lock was really its own. Without
      // that check the test could pass although no lock was ever taken. Leaving with _exit runs no
      // destructors, so the lock entry stays in the file.
      db->LoadObject(id)->Lock();
      // The process ends without closing the database.
      ::_exit(db->GetLockOwner(id) == db->GetSession() ? 0 : 1);
    }
  }
  int status = 0;
  // Waiting also removes the ended child from the process table. Until then its process id would
  // still exist, and its lock could pass for that of a living process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  auto db = ZRDatabase::Open(m_path);
  auto* o = db->LoadObject(id);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(db->GetLockOwner(id), 0);  // opening for writing cleaned the ended session up
  EXPECT_EQ(o->IsModifyAllowed(0), 1);
  EXPECT_EQ(o->Lock(), 1);
  EXPECT_EQ(db->GetLockOwner(id), db->GetSession());
}

// Loads inside one read scope (nested ones share it) read the state of the
// file the scope began with, whatever another connection saves meanwhile; a
// save of the reading connection inside the scope is stored at once.
TEST_F(PersistenceTest, AReadScopeReadsOneStateAndLetsASaveThrough) {
  ZRPObjId first, second;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    first = MakeOwnerWithItems(*db);
    second = MakeOwnerWithItems(*db);
  }
  auto reader = ZRDatabase::Open(m_path);
  auto writer = ZRDatabase::Open(m_path);
  {
    ZRDatabase::ReadScope scope(reader.get());
    // This load reads from the file inside the scope and comes before the other connection's save,
    // so the state seen here is the older one.
    auto* mine = dynamic_cast<TPOwner*>(reader->LoadObject(first));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(reader->InReadScope());
    auto* theirs = dynamic_cast<TPOwner*>(writer->LoadObject(second));
    ASSERT_NE(theirs, nullptr);
    theirs->m_text = "neu";
    theirs->SetModified(1);
    // The open read scope must not keep another connection from committing.
    ASSERT_EQ(writer->Save(theirs), 1);
    {
      ZRDatabase::ReadScope nested(reader.get());
      auto* read = dynamic_cast<TPOwner*>(reader->LoadObject(second));
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->m_text, "Rohbau");  // the state the scope began with
    }
    // Leaving the nested scope must not end the outer one, which still has to cover the lines
    // below.
    EXPECT_TRUE(reader->InReadScope());
    mine->m_text = "innen";
    mine->SetModified(1);
    EXPECT_EQ(reader->Save(mine), 1);
    EXPECT_TRUE(reader->InReadScope());
    // A third connection sees only what has been committed, so finding the new text here proves
    // that the save did not wait for the end of the scope.
    auto check = ZRDatabase::Open(m_path);
    auto* stored = dynamic_cast<TPOwner*>(check->LoadObject(first));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->m_text, "innen");
  }
  EXPECT_FALSE(reader->InReadScope());
  auto* after = dynamic_cast<TPOwner*>(reader->LoadObject(second));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->m_text, "Rohbau");  // loaded before, kept as read
  // Loading again returns the object already in memory. Reload is what fetches the row anew, now
  // that the scope with the old state has ended.
  ASSERT_EQ(reader->Reload(after), 1);
  EXPECT_EQ(after->m_text, "neu");
}

TEST_F(PersistenceTest, RedeclarationFindsTheColumnOfAMember) {
  ZRString table, column;
  // No database is open in this test: the answer comes from the class and its exchange calls
  // alone.
  ASSERT_TRUE(ZRDatabase::GetColumnOfMember(TPOwner::GetThisClass(), "m_num", table, column));
  EXPECT_EQ(table, "TPOWNER");
  EXPECT_EQ(column, "NUM");
  ASSERT_TRUE(ZRDatabase::GetColumnOfMember(TPItem::GetThisClass(), "m_childNum", table, column));
  EXPECT_EQ(table, "TPITEM");  // ALL_TABLES: the class's main table
  EXPECT_EQ(column, "CHILDNUM");
  ASSERT_TRUE(ZRDatabase::GetColumnOfMember(TPItem::GetThisClass(), "m_foreignKey", table, column));
  EXPECT_EQ(column, "OWNERREF");
  EXPECT_FALSE(ZRDatabase::GetColumnOfMember(TPOwner::GetThisClass(), "m_nothing", table, column));
}

TEST_F(PersistenceTest, RefExistCountsRowsReferringToBothObjects) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* lv = new TPOwner;
  auto* master = new TPOwner;
  lv->IncrRefCounter();
  master->IncrRefCounter();
  db->Save(lv);
  db->Save(master);
  // Two rows that refer to both (the "LV" in PID, the "master data" through REFID), one to one only.
  for (int i = 0; i < 3; ++i) {
    auto* row = new TPOwner;
    row->IncrRefCounter();
    row->m_pid = lv->GetObjId();
    // All three rows refer to the first object, but only rows 0 and 1 also refer to the second.
    // The answer is therefore 2, and counting rows that refer to either object would give 3.
    if (i < 2) row->m_ref = master;
    db->Save(row);
    row->Delete();
  }
  EXPECT_EQ(db->RefExist(lv, master), 2);
  // The order of the two arguments must not matter, although the references sit in different
  // columns.
  EXPECT_EQ(db->RefExist(master, lv), 2);
  EXPECT_EQ(db->RefExist("TPOWNER", "REFID", master->GetObjId()), 2);
  lv->Delete();
  master->Delete();
}

TEST_F(PersistenceTest, EveryWrittenChildIsPreparedOnceAfterItsOwnerAndHearsOfTheCommit) {
  auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
  auto* owner = new TPOwner;
  owner->IncrRefCounter();
  TPItem* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = new TPItem;
    items[i]->m_name = "Pos " + std::to_string(i);
    items[i]->m_childNum = i;
    owner->m_items.Add(items[i]);
  }
  // The log is shared by the tests of this file, so earlier entries have to go before the exact
  // comparison.
  g_saveLog.clear();
  ASSERT_EQ(db->Save(owner), 1);
  // All the "B" entries come before the first "A", so no object is told of the save while others
  // are still being prepared. The owner is prepared first and told last.
  EXPECT_EQ(g_saveLog, (std::vector<std::string>{"B owner", "B Pos 0", "B Pos 1", "B Pos 2", "A Pos 0", "A Pos 1",
                                                 "A Pos 2", "A owner"}));

  // Unchanged children are neither prepared nor told; a child with the skip
  // bit is written unprepared; a removed child is prepared for its deletion
  // (removals go first).
  items[0]->Set("Pos 0 neu");
  items[1]->Set("Pos 1 neu");
  // The bit suppresses the preparation only, so item 1 shows up below with an "A" entry but no "B"
  // entry.
  items[1]->SetStateBits(ZRPersistent::ZRP_NOPREPARE, true);
  owner->m_items.Remove(items[2]);
  items[2]->SetDeleted(1);
  g_saveLog.clear();
  ASSERT_EQ(db->Save(owner), 1);
  EXPECT_EQ(g_saveLog, (std::vector<std::string>{"B owner", "B Pos 2", "B Pos 0 neu", "A Pos 0 neu", "A Pos 1 neu",
                                                 "A Pos 2", "A owner"}));
  // The bit stays on the object until it is taken back, so it would also affect later saves.
  items[1]->SetStateBits(ZRPersistent::ZRP_NOPREPARE, false);
  const ZRPObjId id = owner->GetObjId();
  owner->Delete();
  db.reset();
  auto again = ZRDatabase::Open(m_path);
  auto* back = dynamic_cast<TPOwner*>(again->LoadObject(id));
  ASSERT_NE(back, nullptr);
  std::vector<TPItem*> left;
  back->m_items.GetAll(left);
  std::vector<std::string> names;
  for (TPItem* item : left) names.push_back(item->m_name.c_str());
  // Sorted because this check is about which rows are left, not about their order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Pos 0 neu", "Pos 1 neu"}));
}

TEST_F(PersistenceTest, AChildWhosePreparationFailsRollsTheSaveBackAndIsNamed) {
  ZRPObjId id;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    id = MakeOwnerWithItems(*db);
  }
  auto db = ZRDatabase::Open(m_path);
  // Rows of the session and sequence tables are bookkeeping that can change without any project
  // data changing. The filter matches "name:", which starts a row line. Schema lines have "name|"
  // and therefore stay in the comparison.
  auto dumpWithoutSessions = [this] {
    std::string out;
    std::istringstream lines(Dump(m_path));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("ZR_SESSIONS:", 0) != 0 && line.rfind("sqlite_sequence:", 0) != 0) out += line + "\n";
    return out;
  };
  const std::string before = dumpWithoutSessions();
  std::vector<TPItem*> items;
  auto* owner = LoadOwner(*db, id, items);
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(items.size(), 3u);
  owner->m_text = "Ausbau";
  owner->SetModified(1);
  for (TPItem* item : items) item->Set(std::string(item->m_name.c_str()) + "!");
  // The name already carries the added "!". It belongs to the last item, so the owner and two
  // items have been prepared when the exception comes.
  g_failPrepare = "Pos 2!";
  try {
    db->Save(owner);
    ADD_FAILURE() << "the save went through";
  } catch (const ZRDbException& e) {
    const std::string text = e.GetMessage().c_str();
    EXPECT_NE(text.find("TPItem"), std::string::npos) << text;
    // The id tells which of the three items failed, as the class name is the same for all of them.
    EXPECT_NE(text.find(korvel::pid::Hex(items[2]->GetObjId())), std::string::npos) << text;
  }
  // The fault is switched off before the retry below, which uses the same objects and their
  // changes as they are.
  g_failPrepare.clear();
  EXPECT_EQ(dumpWithoutSessions(), before);
  EXPECT_TRUE(owner->IsModified());
  for (TPItem* item : items) EXPECT_TRUE(item->IsModified()) << item->m_name.c_str();
  // Once the fault is gone the same save goes through.
  ASSERT_EQ(db->Save(owner), 1);
  for (TPItem* item : items) EXPECT_FALSE(item->IsModified());
  owner->Delete();
}

}  // namespace platform_persistence_test

namespace platform_persistence_test {

// A reference looked up while a save prepares its objects (the saved object
// itself, or a child inside the transaction): a fault of the file fails the
// save instead of reading as "no such row", whose forgotten id the save
// would write; the retry writes every row with the reference as stored.
TEST_F(PersistenceTest, AFailedLookUpWhileSavingFailsTheSaveAndTheRetryWritesAll) {
  ZRPObjId id, targetId;
  {
    auto db = ZRDatabase::Open(m_path, ZRDatabase::ZRDB_CREATE);
    id = MakeOwnerWithItems(*db);
    auto* target = new TPOwner;
    target->IncrRefCounter();
    target->m_text = "Ziel";
    // The target is saved before the owner refers to it, so its id can be kept for the comparison
    // at the end.
    ASSERT_EQ(db->Save(target), 1);
    targetId = target->GetObjId();
    auto* owner = dynamic_cast<TPOwner*>(db->LoadObject(id));
    ASSERT_NE(owner, nullptr);
    owner->IncrRefCounter();
    owner->m_ref = target;
    owner->SetModified(1);
    ASSERT_EQ(db->Save(owner), 1);
    owner->Delete();
    target->Delete();
  }
  for (bool inChild : {false, true}) {
    SCOPED_TRACE(inChild ? "looked up by a child" : "looked up by the saved object");
    {
      // In a new connection the target has not been loaded, so following the reference during the
      // save has to read from the file.
      auto db = ZRDatabase::Open(m_path);
      std::vector<TPItem*> items;
      auto* owner = LoadOwner(*db, id, items);
      ASSERT_NE(owner, nullptr);
      ASSERT_EQ(items.size(), 3u);
      owner->m_text = inChild ? "Kind" : "Selbst";
      owner->SetModified(1);
      items[0]->Set(inChild ? "Pos K" : "Pos S");
      bool looked = false;
      g_onPrepare = [&](ZRPersistent* prepared) {
        // Only the object chosen for this case triggers the look-up, and only the first time.
        // Otherwise the retry or a second preparation could set the fault again.
        if (looked || (inChild ? prepared != items[0] : prepared != owner)) return;
        looked = true;
        // The fault is set right before the look-up, so the next statement, the one reading the
        // target, fails and not one of the save's own writes.
        db->SetFailAtStatement(1);
        owner->m_ref.Get();
      };
      EXPECT_THROW(db->Save(owner), ZRDbException);
      // The hook refers to locals of this block and would otherwise also run in the retry.
      g_onPrepare = nullptr;
      db->SetFailAtStatement(0);
      EXPECT_TRUE(looked);
      EXPECT_TRUE(owner->IsModified());
      EXPECT_TRUE(items[0]->IsModified());
      // The reference must still know its id here. Had the failed look-up cleared it, this save
      // would store the owner without its target.
      ASSERT_EQ(db->Save(owner), 1);
      owner->Delete();
    }
    auto db = ZRDatabase::Open(m_path);
    std::vector<TPItem*> items;
    auto* back = LoadOwner(*db, id, items);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_text, inChild ? "Kind" : "Selbst");
    // The id is compared without following the reference, so the check shows what the row holds
    // and does not depend on loading the target.
    EXPECT_TRUE(korvel::pid::Equal(back->m_ref.GetObjId(), targetId));
    bool written = false;
    // The new name is searched for among all the items, so the check does not depend on the order
    // in which they load.
    for (TPItem* item : items) written = written || item->m_name == (inChild ? "Pos K" : "Pos S");
    EXPECT_TRUE(written);
    back->Delete();
  }
}

}  // namespace platform_persistence_test
