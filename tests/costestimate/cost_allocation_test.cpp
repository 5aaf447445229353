// Surcharges (allocations) and award factors per cost type: the stored rows
// of a final sheet and of the award factors, the LV's surcharge of an item
// and cost type, the take-over of a final sheet, and the rows of the
// cost-type surcharge table.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "common/CostFixture.h"
#include "lvkinds/ZRLVAngebot.h"
#include "common/RoundTrip.h"
#include "costestimate/KostenartenTabItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "costestimate/ZRLVUmlage.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRDatabase.h"
#include "support/ZRArray.h"

namespace costestimate_cost_allocation_test {

using namespace korvel::test;

namespace {

double Raw(const ZRNumber& n) { return n.GetRawValue(); }

// The rows of a table and the order of its columns, read from the file.
int CountRows(const std::string& path, const char* table) {
  sqlite3* db = nullptr;
  // Stays -1 when the file cannot be opened or the statement fails, so a missing table is told
  // apart from an empty one, which gives 0.
  int n = -1;
  // A second, read-only connection sees what was committed to the file rather than the objects in
  // memory, and it does not create the file if it is missing.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  // Stands outside the if because SQLite can hand out a handle even when opening fails; closing a
  // null handle does nothing.
  sqlite3_close(db);
  return n;
}

std::vector<std::string> Columns(const std::string& path, const char* table) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("PRAGMA table_info(") + table + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The subsequence of the wanted columns as they stand in the table.
std::vector<std::string> OrderOf(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
  // The outer loop runs over the table's columns, so the result has the table's order. A wanted
  // column the table lacks drops out, and comparing with the full wanted list then fails for a
  // wrong order as well as for a missing column.
  std::vector<std::string> out;
  for (const std::string& c : all)
    for (const std::string& w : wanted)
      if (c == w) out.push_back(c);
  return out;
}

// An offer business object whose surcharge answer (value 8104) the test sets.
class OfferBO : public ZRBO {
 public:
  // Empty until a test sets it; an empty answer is still handed out with return value 1.
  ZRNumber answer;
  // The item of each surcharge request in call order, so a test can see which item the LV put to
  // the offer.
  std::vector<ZRLVLeistungsItem*> asked;
  // The return value only says whether the request was taken; the surcharge itself goes back
  // through the request's result. Other ids and a null request give 0 and are not recorded.
  int GetValue(long id, void* request) override {
    if (id != 8104 || !request) return 0;
    auto* r = static_cast<ZRLVUmlageRequest*>(request);
    asked.push_back(r->item);
    r->result = answer;
    return 1;
  }
};

class Allocation : public CostFixture {
 protected:
  Allocation() : CostFixture(LvKind::Angebot) {}
  std::string Path() { return m_project.GetPath().string(); }
  // Hands over a complete sheet under the same business object, m_sheet. A second call replaces
  // the rows of the first instead of adding to them.
  void TakeSheet(std::initializer_list<ZRLVUmlage> rows) {
    ZRArray<ZRLVUmlage> array;
    for (const ZRLVUmlage& u : rows) array.Add(u);
    m_lv->SetUmlage(&m_sheet, array);
  }
  OfferBO m_sheet;
};

}  // namespace

// ---- records --------------------------------------------------------------------------------------

TEST(AllocationRecords, RegisteredWithTheirNumbers) {
  EXPECT_EQ(theClassManager.GetNumber("ZRLVUmlagePersistent"), 5374);
  EXPECT_EQ(theClassManager.GetNumber("ZRLVKSIVVergabeBerechnungsFaktor"), 7629);
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLVUmlagePersistent"), "ZRPrjItem");
  EXPECT_STREQ(theClassManager.GetBaseClassName("ZRLVKSIVVergabeBerechnungsFaktor"), "ZRPrjItem");
  // The constructor without a currency argument leaves the currency empty, which the lookups treat
  // as a row for any currency.
  const ZRLVUmlage three(nullptr, ZRNumber(1), ZRNumber(2));
  EXPECT_TRUE(three.GetCurrencyString().IsEmpty());
}

// A value setter answers nonzero for a change and 0 for an equal value. The modified bit is
// cleared after the first change, so the checks that follow see only the calls made since.
TEST(AllocationRecords, SettersCompareFirstAndMarkOnlyValues) {
  ZRLVUmlagePersistent row;
  EXPECT_NE(row.SetWertNPos(ZRNumber(5)), 0);
  row.SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  EXPECT_EQ(row.SetWertNPos(ZRNumber(5)), 0);
  EXPECT_FALSE(row.IsModified());
  // Currency and cost type may change without marking the row; only the surcharge values set the
  // modified bit.
  row.SetCurrStr("CHF");
  row.SetKostenart(nullptr);
  EXPECT_FALSE(row.IsModified());
  // Going from 5 to an empty number counts as a change: empty is a value of its own here.
  EXPECT_NE(row.SetWertNPos(ZRNumber()), 0);
  EXPECT_TRUE(row.GetWertNPos().IsEmpty());
  EXPECT_TRUE(row.IsModified());

  ZRLVKSIVVergabeBerechnungsFaktor f;
  EXPECT_NE(f.SetVergabeFaktor(ZRNumber(1.2)), 0);
  EXPECT_EQ(f.SetVergabeFaktor(ZRNumber(1.2)), 0);
  EXPECT_NE(f.SetGrenzwertFaktor(ZRNumber(0.8)), 0);
  const ZRLVKSIVVergabeBerechnungsFaktor copy(f);
  EXPECT_DOUBLE_EQ(Raw(copy.GetVergabeFaktor()), 1.2);
  EXPECT_DOUBLE_EQ(Raw(copy.GetGrenzwertFaktor()), 0.8);
  EXPECT_EQ(copy.GetKostenart(), f.GetKostenart());
}

// ---- final sheet ----------------------------------------------------------------------------------------

TEST_F(Allocation, SetUmlageMakesRowsForTheEntriesThatCarrySurcharges) {
  int fired = 0;
  struct Listener {
    int* count;
    void On() { ++*count; }
  } listener{&fired};
  auto* action = new ZRAction<Listener>(&listener, &Listener::On);
  theActionPool.AddAction(action, m_lv, 7256);
  // Leaves out whatever the fixture's set-up recorded, so the count below belongs to this one
  // take-over.
  Spy(m_lv)->mustRecalcIds.clear();
  m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  // Five entries make three rows: 10/12 for m_lohn, 4 in CHF and 6 without currency for m_mat. The
  // entry without a cost type and the one with two empty numbers make none.
  TakeSheet({ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12)), ZRLVUmlage(m_mat, "CHF", ZRNumber(4), ZRNumber()),
             ZRLVUmlage(m_mat, "", ZRNumber(6), ZRNumber()), ZRLVUmlage(nullptr, ZRNumber(1), ZRNumber(1)),
             ZRLVUmlage(m_nu, ZRNumber(), ZRNumber())});
  // Removed before the checks: the listener lives in this function, and a failing ASSERT would
  // leave it with the action still registered.
  theActionPool.RemoveAction(action);
  // One recalculation request and one event stand for the whole sheet, not one for each row.
  EXPECT_EQ(Spy(m_lv)->mustRecalcIds.size(), 1u);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(m_lv->GetEndblatt(), &m_sheet);
  EXPECT_TRUE(m_lv->IsModified());
  ASSERT_NE(m_lv->GetEndblattUmlageDict(), nullptr);
  EXPECT_EQ(m_lv->GetEndblattUmlageDict()->GetCount(), 3);

  // A row of the empty currency answers for any currency; all sums over currencies.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEndblattUmlage(m_lohn, "USD", 0)), 10);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEndblattBedarfsUmlage(m_lohn, "CHF", 0)), 12);
  // The CHF row answers 4 ahead of the row without currency; USD has no row and falls back to 6;
  // with the last argument 1 the currency is ignored and 4 + 6 gives 10.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEndblattUmlage(m_mat, "CHF", 0)), 4);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEndblattUmlage(m_mat, "USD", 0)), 6);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetEndblattUmlage(m_mat, "", 1)), 10);
  EXPECT_TRUE(m_lv->GetEndblattUmlage(m_nu, "", 1).IsEmpty());
  // Both rows of m_mat have an empty need surcharge, and their sum stays empty instead of becoming
  // 0.
  EXPECT_TRUE(m_lv->GetEndblattBedarfsUmlage(m_mat, "", 1).IsEmpty());
}

TEST_F(Allocation, FinalSheetRowsAreSavedWithTheLvAndReplacedOnesGo) {
  TakeSheet({ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12)), ZRLVUmlage(m_mat, "CHF", ZRNumber(4), ZRNumber(5))});
  ZRDatabase* db = m_project.GetDatabase();
  db->Save(m_lv);
  EXPECT_EQ(CountRows(Path(), "LVZUSCHL"), 2);
  EXPECT_EQ(OrderOf(Columns(Path(), "LVZUSCHL"), {"LVREF", "KOARTREF", "CURRSTR", "WERTNPOS", "WERTBPOS"}),
            (std::vector<std::string>{"LVREF", "KOARTREF", "CURRSTR", "WERTNPOS", "WERTBPOS"}));

  TakeSheet({ZRLVUmlage(m_nu, "CHF", ZRNumber(3), ZRNumber())});
  db->Save(m_lv);
  // One row is left, so saving the LV also deleted the two rows of the earlier sheet from the
  // file.
  EXPECT_EQ(CountRows(Path(), "LVZUSCHL"), 1);
  ZRLVUmlagePersistent* row = m_lv->GetEndblattUmlageDict()->GetValueAt(0);
  RoundTripOptions options;
  options.keep = {"LVREF"};
  EXPECT_EQ(RoundTrip(row, m_lv, ReloadById(), options), "");
}

TEST_F(Allocation, AwardFactorRowsAreMadeOnceSavedAndReloaded) {
  EXPECT_TRUE(m_lv->GetKSIVVergabeFaktor(m_mat).IsEmpty());
  ZRLVKSIVDict* dict = m_lv->GetKSIVVergabeFaktorDict();
  // The dictionary is there before a factor is set, and the setters below fill this same object.
  ASSERT_NE(dict, nullptr);
  m_lv->SetKSIVVergabeFaktor(m_mat, ZRNumber(1.25));
  m_lv->SetKSIVGrenzwertFaktor(m_mat, ZRNumber(0.8));
  m_lv->SetKSIVGrenzwertFaktor(m_lohn, ZRNumber(0.5));
  EXPECT_EQ(m_lv->GetKSIVVergabeFaktorDict(), dict);
  // Three setter calls make two rows, as both factors of m_mat share one.
  EXPECT_EQ(dict->GetCount(), 2);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetKSIVVergabeFaktor(m_mat)), 1.25);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetKSIVGrenzwertFaktor(m_mat)), 0.8);
  // The row of m_lohn exists only for its limit factor; its award factor reads as empty.
  EXPECT_TRUE(m_lv->GetKSIVVergabeFaktor(m_lohn).IsEmpty());
  m_project.GetDatabase()->Save(m_lv);
  EXPECT_EQ(CountRows(Path(), "LVKSIVVER"), 2);
  EXPECT_EQ(OrderOf(Columns(Path(), "LVKSIVVER"), {"KOARTREF", "LVREF", "WERT", "GRENZWERT"}),
            (std::vector<std::string>{"KOARTREF", "LVREF", "WERT", "GRENZWERT"}));
  // The lookup answers the address of the stored pointer, or null if the cost type has no row,
  // hence the check before it is dereferenced.
  ZRLVKSIVVergabeBerechnungsFaktor** row = dict->FindValue(m_mat);
  ASSERT_NE(row, nullptr);
  RoundTripOptions options;
  options.keep = {"LVREF"};
  EXPECT_EQ(RoundTrip(*row, m_lv, ReloadById(), options), "");
}

// ---- surcharge of an item ------------------------------------------------------------------------------------

TEST_F(Allocation, SurchargeComesFromOfferFinalSheetOrCostType) {
  // Stays set for the whole test, so each later answer shows which source goes ahead of the cost
  // type's 7.
  m_lohn->SetZuschlag(ZRNumber(7));
  // The call reports where the surcharge came from: 0 none, 1 the cost type, 2 the final sheet, 3
  // the offer. Starting at -1 shows that the call wrote it.
  long source = -1;
  // The cost type's own surcharge.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos, source, m_lohn, "", 0)), 7);
  EXPECT_EQ(source, 1);
  EXPECT_TRUE(m_lv->GetUmlage(m_pos, source, nullptr, "", 0).IsEmpty());
  EXPECT_EQ(source, 0);
  // The final sheet.
  TakeSheet({ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12))});
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos, source, m_lohn, "", 0)), 10);
  EXPECT_EQ(source, 2);
  // An internal position stands for its position; need positions take the need surcharge.
  m_pos->SetPositionsArt2("M");
  // Kind M is set on m_pos, yet the question is put for m_ipos: the answer is the 12 of the need
  // surcharge, not the 10.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_ipos, source, m_lohn, "", 0)), 12);
  m_pos->SetPositionsArt2("N");
  // An offer whose answer is empty leaves it to the final sheet; else it answers.
  OfferBO offer;
  m_lv->SetAngebot(&offer);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos, source, m_lohn, "", 0)), 10);
  EXPECT_EQ(source, 2);
  offer.answer = ZRNumber(3);
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos, source, m_lohn, "", 0)), 3);
  EXPECT_EQ(source, 3);
  ASSERT_FALSE(offer.asked.empty());
  EXPECT_EQ(offer.asked.back(), m_pos);
  // A variant asks the offer for its base position.
  m_pos2->SetBasispos(m_pos, 0);
  ASSERT_TRUE(m_pos2->IsVariantpos());
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos2, source, m_lohn, "", 0)), 3);
  EXPECT_EQ(offer.asked.back(), m_pos);
  // Without the offer the sheet's 10 and the cost type's 7 would still be there to answer, so the
  // empty results below come from the item's kind alone.
  m_lv->SetAngebot(nullptr);
  // Hourly-wage and surcharge-free items have none.
  m_pos->SetPositionsArt1("S");
  EXPECT_TRUE(m_lv->GetUmlage(m_pos, source, m_lohn, "", 0).IsEmpty());
  EXPECT_EQ(source, 0);
  m_pos->SetPositionsArt1("N");
  EXPECT_TRUE(m_lv->GetUmlage(nullptr, source, m_lohn, "", 0).IsEmpty());
}

TEST_F(Allocation, ItemsOfOneClassShareTheirSurcharges) {
  struct Case {
    const char* what;
    const char* art1;
    const char* art2;
    int surchargeFree;
    bool offer;
    // Items of one class can share an answer: 1 takes the ordinary surcharge, 2 the need
    // surcharge, 0 has none. With an offer set the class is -1, since the offer is asked for the
    // single item.
    int cls;
  };
  // The last case fixes the precedence: a surcharge-free item is class 0 even when an offer is
  // set.
  const Case cases[] = {
      {"ordinary", "N", "N", 0, false, 1},  {"need with total", "N", "M", 0, false, 2},
      {"need without total", "N", "E", 0, false, 2}, {"hourly wage", "S", "N", 0, false, 0},
      {"surcharge-free", "N", "N", 1, false, 0},     {"asked of the offer", "N", "N", 0, true, -1},
      {"surcharge-free with offer", "N", "N", 1, true, 0},
  };
  OfferBO offer;
  // A variant shows its base's kinds, whatever its own flags held before.
  m_pos2->SetPositionsArt1("S");
  m_pos2->SetPositionsArt2("M");
  m_pos2->SetFlag(10, 1);
  m_pos2->SetBasispos(m_pos, 0);
  ASSERT_TRUE(m_pos2->IsVariantpos());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pos->SetPositionsArt1(c.art1);
    m_pos->SetPositionsArt2(c.art2);
    // Kinds, flag and offer are all set anew in each round, because m_pos carries its state from
    // one case to the next.
    m_pos->SetFlag(10, c.surchargeFree);
    m_lv->SetAngebot(c.offer ? &offer : nullptr);
    EXPECT_EQ(m_lv->GetUmlageClass(m_pos), c.cls);
    // An internal position stands for its position.
    EXPECT_EQ(m_lv->GetUmlageClass(m_ipos), c.cls);
    EXPECT_EQ(m_lv->GetUmlageClass(m_pos2), c.cls);
  }
  m_lv->SetAngebot(nullptr);
  EXPECT_EQ(m_lv->GetUmlageClass(nullptr), 0);
}

TEST_F(Allocation, AStoredByteOneMakesAPositionSurchargeFree) {
  // A loaded flag text is taken without checks: the surcharge-free flag reads
  // 1 for the byte 1 as for the character '1', and the class follows it.
  std::string flags = m_pos->GetFlagArray();
  // Index 10 must exist before it is overwritten.
  ASSERT_GT(flags.size(), 22u);
  flags[10] = '\x01';
  ASSERT_TRUE(m_pos->SetFlagArray(ZRString(flags.data(), static_cast<int>(flags.size()))));
  ASSERT_EQ(m_pos->GetFlag(10), 1);
  EXPECT_EQ(m_lv->GetUmlageClass(m_pos), 0);
  flags[10] = '0';
  ASSERT_TRUE(m_pos->SetFlagArray(ZRString(flags.data(), static_cast<int>(flags.size()))));
  // The class follows the reloaded flag back to 1, so it is not held over from the earlier text.
  EXPECT_EQ(m_lv->GetUmlageClass(m_pos), 1);
}

TEST_F(Allocation, AnOpenRunAnswersEachClassWithItsOwnSurcharge) {
  TakeSheet({ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12))});
  m_pos2->SetPositionsArt2("M");
  ZRLV* other = m_project.AddSpyLV(LvKind::Angebot, "OTHER");
  ZRLVCalculations::RunScope run(m_lv);
  EXPECT_EQ(ZRLVCalculations::RunScope::Of(m_lv), &run);
  EXPECT_EQ(ZRLVCalculations::RunScope::Of(other), nullptr);
  // The run takes the currency as an index instead of a text; the empty currency has an index of
  // its own.
  const int none = ZRLVKostenartKey::EmptyCurrencyIndex();
  // The need position asks first; the ordinary one still gets its own.
  for (int round = 0; round < 2; ++round) {
    // The second round repeats keys already answered. If answers were kept without the class, the
    // 12 of the need position would come back for the ordinary one.
    long kind = -1;
    EXPECT_DOUBLE_EQ(Raw(run.Umlage(m_pos2, m_lv->GetUmlageClass(m_pos2), m_lohn, none, kind)), 12);
    EXPECT_EQ(kind, 2);
    kind = -1;
    EXPECT_DOUBLE_EQ(Raw(run.Umlage(m_pos, m_lv->GetUmlageClass(m_pos), m_lohn, none, kind)), 10);
    EXPECT_EQ(kind, 2);
  }
  {
    // A nested run of another LV leaves this LV without one.
    ZRLVCalculations::RunScope inner(other);
    EXPECT_EQ(ZRLVCalculations::RunScope::Of(m_lv), nullptr);
    EXPECT_EQ(ZRLVCalculations::RunScope::Of(other), &inner);
  }
  // The inner scope ended with its block, and the outer run is found again.
  EXPECT_EQ(ZRLVCalculations::RunScope::Of(m_lv), &run);
}

TEST_F(Allocation, AnOpenRunAnswersEveryKeyAsTheLvDoesWhenMoreKeysThanItsFrontHolds) {
  // Far more (class, cost type, currency) keys than the run keeps in front
  // of its answers, asked in turn and back again: each answer, bit for bit,
  // and its kind are the LV's own.
  // The sheet's surcharges differ by cost type, currency and class.
  m_pos2->SetPositionsArt2("M");
  std::vector<ZRKostenart*> types = {m_lohn, m_mat, m_nu};
  ZRArray<ZRLVUmlage> rows;
  // For i = 1 the rows are 0.87/0.66 in CHF and 1.79/2.38 without currency. Each third cost type,
  // starting with i = 0, has only the CHF row, so questions in other currencies find no row in the
  // sheet.
  for (int i = 0; i < 40; ++i) {
    ZRKostenart* k = CostType(("U" + std::to_string(i)).c_str());
    rows.Add(ZRLVUmlage(k, "CHF", ZRNumber(0.5 + 0.37 * i), ZRNumber(0.25 + 0.41 * i)));
    if (i % 3 != 0) rows.Add(ZRLVUmlage(k, "", ZRNumber(1.5 + 0.29 * i), ZRNumber(2.25 + 0.13 * i)));
    types.push_back(k);
  }
  rows.Add(ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber(12)));
  m_lv->SetUmlage(&m_sheet, rows);
  // No row names USD, so it tests the fallback. The keys below point into this vector, which must
  // therefore stay unchanged while they are used.
  const std::vector<ZRString> currencies = {"", "CHF", "USD"};
  struct Asked {
    ZRLVLeistungsItem* item;
    ZRKostenart* k;
    const ZRString* currency;
  };
  // Two items, 43 cost types and 3 currencies make 258 keys.
  std::vector<Asked> keys;
  for (ZRLVLeistungsItem* item : {static_cast<ZRLVLeistungsItem*>(m_pos), static_cast<ZRLVLeistungsItem*>(m_pos2)})
    for (ZRKostenart* k : types)
      for (const ZRString& c : currencies) keys.push_back({item, k, &c});
  // Opened after the sheet is in place; nothing the surcharges depend on changes while the run is
  // open.
  ZRLVCalculations::RunScope run(m_lv);
  std::set<std::uint64_t> distinct;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t n = 0; n < keys.size(); ++n) {
      // Round 1 goes backwards, the others in steps of 7. As 7 and 258 have no common factor, each
      // key comes up once per round; n = 37 gives 259 % 258 = 1, for example.
      const Asked& a = keys[round == 1 ? keys.size() - 1 - n : (n * 7) % keys.size()];
      long want = -1;
      const ZRNumber expected = m_lv->GetUmlage(a.item, want, a.k, *a.currency, 0);
      long kind = -1;
      const ZRNumber got = run.Umlage(a.item, m_lv->GetUmlageClass(a.item), a.k,
                                      a.currency->IsEmpty() ? ZRLVKostenartKey::EmptyCurrencyIndex()
                                                            : ZRLVKostenartKey::InternCurrency(*a.currency),
                                      kind);
      // Comparing bits also tells 0.0 from -0.0, which a comparison of doubles would accept as
      // equal.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got.GetRawValue()), std::bit_cast<std::uint64_t>(expected.GetRawValue()))
          << round << " " << n;
      EXPECT_EQ(kind, want) << round << " " << n;
      distinct.insert(std::bit_cast<std::uint64_t>(got.GetRawValue()));
    }
  }
  // Guards the test itself: if most keys had the same surcharge, an answer given for the wrong key
  // would go unnoticed.
  EXPECT_GT(distinct.size(), 100u);
}

TEST_F(Allocation, AssociationsMarkTheLvOnlyOnAChange) {
  OfferBO offer;
  m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  // Setting null where null already stands is no change, just like setting the same offer twice
  // below.
  m_lv->SetAngebot(nullptr);
  m_lv->SetEndblatt(nullptr);
  EXPECT_FALSE(m_lv->IsModified());
  m_lv->SetAngebot(&offer);
  EXPECT_TRUE(m_lv->IsModified());
  m_lv->SetStateBits(ZRPersistent::ZRP_MODIFIED, false);
  m_lv->SetAngebot(&offer);
  EXPECT_FALSE(m_lv->IsModified());
  m_lv->SetEndblatt(&offer);
  EXPECT_TRUE(m_lv->IsModified());
  // The offer is local to this test, so both links are cleared before it goes away.
  m_lv->SetAngebot(nullptr);
  m_lv->SetEndblatt(nullptr);
}

TEST_F(Allocation, InitErsteAKTakesTheLastWorkCalculationOfTheProject) {
  ZRLV* first = m_project.AddSpyLV(LvKind::Angebot, "AK1");
  ZRLV* second = m_project.AddSpyLV(LvKind::Angebot, "AK2");
  for (ZRLV* ak : {first, second}) {
    ak->SetArbeitsKalkulationsLV(1);
    ak->SetSourceLV(m_lv);
  }
  ZRDatabase* db = m_project.GetDatabase();
  for (ZRLV* lv : {static_cast<ZRLV*>(m_lv), static_cast<ZRLV*>(first), static_cast<ZRLV*>(second)}) db->Save(lv);
  m_lv->InitErsteAK();
  // Both candidates have the same source and the same mark; the one added and saved last is taken.
  EXPECT_EQ(m_lv->GetErsteAK(), second);
}

// ---- surcharge table rows ---------------------------------------------------------------------------------------

TEST_F(Allocation, TableRowSumsPercentagesAndReadsTheSurchargeOfItsSource) {
  KostenartenTabItem empty;
  EXPECT_TRUE(empty.GetNeueUmlage().IsEmpty());
  // These setters answer 0 for a change and for an equal value alike, so unlike those of the
  // stored rows their result does not tell whether anything changed.
  EXPECT_EQ(empty.SetGMKProz(ZRNumber(5)), 0);
  EXPECT_EQ(empty.SetGMKProz(ZRNumber(5)), 0);
  EXPECT_EQ(empty.SetGKProz(ZRNumber(3)), 0);
  EXPECT_EQ(empty.SetErgProz(ZRNumber(2)), 0);
  // 5 + 3 + 2: the new surcharge is the sum of the three percentages, and it was empty before the
  // first was set.
  EXPECT_DOUBLE_EQ(Raw(empty.GetNeueUmlage()), 10);

  m_lohn->SetZuschlag(ZRNumber(7));
  m_lohn->SetGKProz(ZRNumber(4));
  // Without an LV the key, text and percentages still come from the cost type, but the surcharge
  // stays empty although the cost type holds 7.
  const KostenartenTabItem noLv(m_lohn, m_lohn, nullptr);
  EXPECT_EQ(noLv.GetKAS(), "LOHN");
  EXPECT_EQ(noLv.GetBez(), "LOHN kurz");
  EXPECT_DOUBLE_EQ(Raw(noLv.GetGKProz()), 4);
  EXPECT_TRUE(noLv.GetZuschlag().IsEmpty());
  EXPECT_TRUE(noLv.GetGKT().IsEmpty());
  const KostenartenTabItem withLv(m_lohn, m_lohn, m_lv);
  EXPECT_DOUBLE_EQ(Raw(withLv.GetZuschlag()), 7);
  TakeSheet({ZRLVUmlage(m_lohn, "CHF", ZRNumber(2), ZRNumber()), ZRLVUmlage(m_lohn, ZRNumber(3), ZRNumber())});
  const KostenartenTabItem sheet(m_lohn, m_lohn, m_lv);
  // The table row takes the sheet's sum over currencies, 2 in CHF plus 3 without currency, ahead
  // of the cost type's 7.
  EXPECT_DOUBLE_EQ(Raw(sheet.GetZuschlag()), 5);
}

TEST_F(Allocation, UpdateKostenartWritesTheRowIntoItsCostType) {
  KostenartenTabItem row(m_mat, m_mat, nullptr);
  row.SetZuschlag(ZRNumber(9));
  row.SetGMKProz(ZRNumber(5));
  row.SetGKProz(ZRNumber(3));
  row.SetErgProz(ZRNumber(2));
  row.UpdateKostenart(m_costs);
  EXPECT_DOUBLE_EQ(Raw(m_mat->GetGMKProz()), 5);
  // The row's surcharge 9 arrives as the original surcharge, while the effective one becomes the
  // sum of the percentages, 5 + 3 + 2 = 10.
  EXPECT_DOUBLE_EQ(Raw(m_mat->GetOrgZuschlag()), 9);
  EXPECT_DOUBLE_EQ(Raw(m_mat->GetZuschlag()), 10);
  EXPECT_EQ(ZRCurrencyNumber(m_mat->GetKosten()), ZRCurrencyNumber(ZRNumber(35), "EUR"));  // no fixed value

  // Once the row has a fixed value it takes the place of the former cost of 35 EUR.
  row.SetWertFix(ZRCurrencyNumber(ZRNumber(50), "EUR"));
  row.UpdateKostenart(m_costs);
  EXPECT_EQ(m_mat->GetWertFix(), ZRCurrencyNumber(ZRNumber(50), "EUR"));
  EXPECT_EQ(ZRCurrencyNumber(m_mat->GetKosten()), ZRCurrencyNumber(ZRNumber(50), "EUR"));

  KostenartenTabItem unknown(m_mat, m_mat, nullptr);
  // The cost type to write to is found by the row's key, not by the one the row was built from.
  // With an unknown key nothing is written, and m_mat keeps its 5.
  unknown.SetKAS("NONE");
  unknown.SetGMKProz(ZRNumber(99));
  unknown.UpdateKostenart(m_costs);
  EXPECT_DOUBLE_EQ(Raw(m_mat->GetGMKProz()), 5);
}

TEST_F(Allocation, OfferCopyReadsTheFinalSheetOfItsSource) {
  ZRLV* source = m_project.AddSpyLV(LvKind::Angebot, "SRC");
  ZRArray<ZRLVUmlage> rows;
  rows.Add(ZRLVUmlage(m_lohn, ZRNumber(8), ZRNumber()));
  source->SetUmlage(&m_sheet, rows);
  m_lv->SetAngebotsKopie(1);
  m_lv->SetSourceLV(source);
  long from = -1;
  // m_lv has no sheet of its own here. As an offer copy it reads the source's 8 and still reports
  // kind 2, the final sheet.
  EXPECT_DOUBLE_EQ(Raw(m_lv->GetUmlage(m_pos, from, m_lohn, "", 0)), 8);
  EXPECT_EQ(from, 2);
  m_lv->SetAngebotsKopie(0);
}

TEST(AllocationLock, WithoutLockNoEventIsFired) {
  int fired = 0;
  struct Listener {
    int* count;
    void On() { ++*count; }
  } listener{&fired};
  LvSpyOf<ZRLVAngebot> lone;  // no project: the offer objects cannot be locked
  auto* action = new ZRAction<Listener>(&listener, &Listener::On);
  theActionPool.AddAction(action, &lone, 7256);
  ZRArray<ZRLVUmlage> rows;
  rows.Add(ZRLVUmlage(nullptr, ZRNumber(1), ZRNumber()));
  lone.SetUmlage(nullptr, rows);
  theActionPool.RemoveAction(action);
  EXPECT_EQ(fired, 0);
  // The recalculation is requested even though the take-over did not go through; only the event is
  // held back.
  EXPECT_EQ(lone.mustRecalcIds.size(), 1u);
  ASSERT_NE(lone.GetEndblattUmlageDict(), nullptr);
  EXPECT_EQ(lone.GetEndblattUmlageDict()->GetCount(), 0);
}

TEST_F(Allocation, AnLvLockedByAnotherSessionTakesNoSurchargesOrFactors) {
  ZRDatabase* db = m_project.GetDatabase();
  // The LV has to be in the file before the second session can load it by its id.
  ASSERT_EQ(db->Save(m_lv), 1);
  // A second database object on the same file acts as the other session; its lock is what m_lv
  // runs into.
  auto other = ZRDatabase::Open(m_project.GetPath().string());
  ZRPersistent* theirs = other->LoadObject(m_lv->GetObjId());
  ASSERT_NE(theirs, nullptr);
  ASSERT_EQ(theirs->Lock(), 1);
  m_lv->SetKSIVVergabeFaktor(m_mat, ZRNumber(1.5));
  m_lv->SetKSIVGrenzwertFaktor(m_mat, ZRNumber(0.5));
  TakeSheet({ZRLVUmlage(m_lohn, ZRNumber(10), ZRNumber())});
  EXPECT_TRUE(m_lv->GetKSIVVergabeFaktor(m_mat).IsEmpty());
  EXPECT_TRUE(m_lv->GetKSIVGrenzwertFaktor(m_mat).IsEmpty());
  // The refusal covers the whole take-over: neither the link to the sheet nor a row is set.
  EXPECT_EQ(m_lv->GetEndblatt(), nullptr);
  EXPECT_EQ(m_lv->GetEndblattUmlageDict()->GetCount(), 0);
  theirs->Unlock();
}

}  // namespace costestimate_cost_allocation_test
