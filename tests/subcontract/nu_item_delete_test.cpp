// Deleting positions of a subcontractor LV that were put both into its tree
// and into its item aggregate, with award-unit data and bidder prices: the
// save neither crashes nor writes what was deleted, and the rest comes back
// over a new connection.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "common/RoundTrip.h"
#include "common/ScratchDir.h"
#include "items/ZRLVItemTree.h"
#include "platform/ZRDatabase.h"
#include "subcontract/ZRLVNUGroup.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuSample.h"
#include "support/ZRCurrencyNumber.h"

namespace subcontract_nu_item_delete_test {

using korvel::test::CaptureColumns;
using korvel::test::ScratchDir;

namespace {

// The OZs of the stored item rows, sorted (the root has none).
std::vector<std::string> StoredOzs(const std::string& path) {
  // Reads the file over its own read-only SQLite connection, so the result is what has been
  // written to disk and not what an open LV still holds in memory.
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // COALESCE is needed because sqlite3_column_text gives a null pointer for a NULL OZ, and a
  // std::string cannot be built from that. The empty string also sorts first, so each expected
  // list begins with "". If preparing fails, s stays null and the list comes back empty.
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT COALESCE(OZ, '') FROM LVLEIST ORDER BY 1", -1, &s, nullptr), SQLITE_OK);
  while (s && sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  // The statement goes before the connection: sqlite3_close refuses to close while a statement is
  // still open.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The subcontractor LV loaded with its item and award trees, released at the end.
struct LoadedNu {
  // Members are destroyed after the destructor's body, so the LV is released while its database is
  // still open.
  std::unique_ptr<ZRDatabase> db;
  // Stays null when the object is missing or of another type. Position and Ozs use it unchecked,
  // so a test asserts it first.
  ZRLVNachUnternehmer* lv = nullptr;
  LoadedNu(const std::string& path, const ZRPObjId& id) : db(ZRDatabase::Open(path)) {
    lv = dynamic_cast<ZRLVNachUnternehmer*>(db->LoadObject(id));
    if (!lv) return;
    // This reference is the one the destructor gives back with Delete.
    lv->IncrRefCounter();
    lv->LoadVergabeTrees();
    lv->GetLVItemTree();
  }
  ~LoadedNu() {
    if (lv) lv->Delete();
  }
  LoadedNu(const LoadedNu&) = delete;
  LoadedNu& operator=(const LoadedNu&) = delete;
  // Looks only at the direct children of the root's first child, the one group of the sample; null
  // when there is no group or no position with that OZ.
  ZRLVNUPosition* Position(const char* oz) {
    ZRNode* group = lv->GetLVItemTree()->GetRoot()->GetChildAt(0);
    for (int i = 0; group && i < group->GetNumChilds(); ++i)
      if (auto* pos = dynamic_cast<ZRLVNUPosition*>(group->GetChildAt(i)); pos && pos->GetOrdnungsZahl() == oz)
        return pos;
    return nullptr;
  }
  std::vector<std::string> Ozs() {
    // Keeps the order of the tree, whereas StoredOzs sorts.
    std::vector<std::string> out;
    ZRNode* group = lv->GetLVItemTree()->GetRoot()->GetChildAt(0);
    for (int i = 0; group && i < group->GetNumChilds(); ++i)
      out.emplace_back(dynamic_cast<ZRLVLeistungsItem*>(group->GetChildAt(i))->GetOrdnungsZahl());
    return out;
  }
};

TEST(NuItemDelete, PositionsWithBidderPricesDeletedBeforeAndAfterTheirFirstSave) {
  ScratchDir dir;
  ASSERT_FALSE(dir.Path().empty());
  const std::string path = dir.Path() + "/nu.kvp";
  ZRDatabase::Open(path, ZRDatabase::ZRDB_CREATE).reset();
  const ZRPObjId id = korvel::AddSampleSubcontractorLV(ZRString(path));
  const std::vector<std::string> sampleRows{"", "01", "01.0010", "01.0020", "01.0030"};
  ASSERT_EQ(StoredOzs(path), sampleRows);

  // Filled inside the block below and compared after its connection is gone.
  std::map<std::string, std::map<std::string, korvel::test::RtValue>> columns;
  std::vector<double> prices;
  {
    LoadedNu nu(path, id);
    ASSERT_NE(nu.lv, nullptr);
    ZRVergabeEinheit* unit = nu.lv->GetActiveVergabeEinheit();
    ASSERT_NE(unit, nullptr);
    ZRPtrArray<ZRVergabeBieter*> bidders;
    unit->GetRealVergabeBieter(bidders, 1, NuSortNummer, nullptr);
    ASSERT_EQ(bidders.GetSize(), 3);
    ZRLVItem* group = ZRLVItem::FromNode(nu.lv->GetLVItemTree()->GetRoot()->GetChildAt(0));
    // Two new positions of the unit with a price of each bidder; one goes
    // again before the save, and a stored one goes too.
    auto addPosition = [&](const char* oz) {
      // The position is entered in the tree and in the aggregate, so its deletion has to deal with
      // both. It joins the award unit before it gets prices for that unit.
      auto* pos = new ZRLVNUPosition;
      pos->SetOrdnungsZahl(oz);
      pos->SetKurzText(ZRString("Neu ") + oz);
      EXPECT_EQ(nu.lv->AddChild(group, pos), 1);
      nu.lv->GetLeistItemAggr().Add(pos);
      pos->AddToVergabeEinheit(unit);
      pos->SetLVMenge(ZRFormulaNumber(ZRNumber(10)), 1);
      // Bidder 0 gets 7 EUR, bidder 1 gets 8 and bidder 2 gets 9, so swapped bidders would show.
      for (int b = 0; b < bidders.GetSize(); ++b)
        pos->SetNuEP(ZRCurrencyNumber(ZRNumber(7 + b), "EUR"), unit, bidders[b]);
      return pos;
    };
    ZRLVNUPosition* gone = addPosition("01.0040");
    addPosition("01.0050");
    // This position has no stored row yet, while 01.0020 below has one from the sample.
    ASSERT_EQ(nu.lv->DeleteItemWithChildren(gone), 1);
    ASSERT_EQ(nu.lv->DeleteItemWithChildren(nu.Position("01.0020")), 1);
    ASSERT_EQ(nu.db->Save(nu.lv), 1);
    EXPECT_EQ(nu.Ozs(), (std::vector<std::string>{"01.0010", "01.0030", "01.0050"}));
    for (const char* oz : {"01.0010", "01.0030", "01.0050"}) {
      ZRLVNUPosition* pos = nu.Position(oz);
      ASSERT_NE(pos, nullptr) << oz;
      // Captured after the save, so these are the values the new connection has to return.
      columns[oz] = CaptureColumns(pos);
      for (int b = 0; b < bidders.GetSize(); ++b)
        prices.push_back(pos->GetNuEP(unit, bidders[b], nullptr).GetValue().ToDouble());
    }
  }
  EXPECT_EQ(StoredOzs(path), (std::vector<std::string>{"", "01", "01.0010", "01.0030", "01.0050"}));

  LoadedNu back(path, id);
  ASSERT_NE(back.lv, nullptr);
  EXPECT_EQ(back.Ozs(), (std::vector<std::string>{"01.0010", "01.0030", "01.0050"}));
  ZRVergabeEinheit* unit = back.lv->GetActiveVergabeEinheit();
  ASSERT_NE(unit, nullptr);
  ZRPtrArray<ZRVergabeBieter*> bidders;
  unit->GetRealVergabeBieter(bidders, 1, NuSortNummer, nullptr);
  ASSERT_EQ(bidders.GetSize(), 3);
  std::vector<double> pricesBack;
  for (const char* oz : {"01.0010", "01.0030", "01.0050"}) {
    ZRLVNUPosition* pos = back.Position(oz);
    ASSERT_NE(pos, nullptr) << oz;
    const auto read = CaptureColumns(pos);
    for (const auto& [column, value] : columns[oz]) {
      // Driven by the captured columns: one that is absent after loading fails here.
      auto it = read.find(column);
      ASSERT_NE(it, read.end()) << column;
      EXPECT_EQ(it->second, value) << oz << " " << column << ": " << value.Describe() << " read back as "
                                   << it->second.Describe();
    }
    for (int b = 0; b < bidders.GetSize(); ++b)
      pricesBack.push_back(pos->GetNuEP(unit, bidders[b], nullptr).GetValue().ToDouble());
  }
  EXPECT_EQ(pricesBack, prices);
  // Prices run position by position with three bidders each, so index 6 is 2 * 3 + 0: the third
  // position, 01.0050, and the first bidder.
  EXPECT_EQ(prices[6], 7);  // the new position's price of the first bidder
}

}  // namespace

}  // namespace subcontract_nu_item_delete_test
