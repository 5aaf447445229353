// The static relation arrays of the kinds and the order kind's tables and
// look-ups.

#include <deque>
#include <string>
#include <vector>

#include "calc/ZRLVCalculations.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"

namespace {

// An array of rows whose key texts live as long as the process.
struct SumKatArray {
  // A deque leaves its elements in place when it grows at the end, so the c_str() pointers held in
  // rows stay valid. In a vector, growing could move short strings and leave those pointers
  // dangling.
  std::deque<std::string> keys;
  std::vector<SUMKAT> rows;
  void Add(const std::string& key, long mask) {
    keys.push_back(key);
    rows.push_back({keys.back().c_str(), mask});
  }
  // Ends the array with an empty key, which is where SumKatRowCount stops. Call it once, after the
  // last Add: a further Add may reallocate rows and invalidate the returned pointer.
  const SUMKAT* Close() {
    rows.push_back({"", 0});
    return rows.data();
  }
};

// The mask rule of the order arrays by characters 0-1, position 4 and 9.
long OrderMask(const std::string& c01, char p4, char p9) {
  long m = 0;
  // A pair not named in this chain keeps mask 0. Position 4 matters only for NN, GN and SN, and
  // for SN the 'J' removes a bit (0x11 becomes 0x1) instead of adding one.
  if (c01 == "NN") m = p4 == 'J' ? 0x21 : 0x1;
  else if (c01 == "GN") m = p4 == 'J' ? 0x61 : 0x41;
  else if (c01 == "AN") m = 0x80;
  else if (c01 == "SN") m = p4 == 'J' ? 0x1 : 0x11;
  else if (c01 == "NM" || c01 == "GM") m = 0x2;
  else if (c01 == "NE" || c01 == "GE") m = 0x4;
  else if (c01 == "AE") m = 0x400;
  // The extra bit depends on 0x1 being set already: NN with 'J' and 'X' gives 0x21 | 0x100 =
  // 0x121, while NM with 'X' stays 0x2.
  if (p9 == 'X' && (m & 0x1)) m |= 0x100;
  return m;
}

// Builds a ten-character key in which position 5 is fixed to 'N' and positions 3, 6 and 8 are
// underscores. For example "NN", 'G', 'J', 'X', 'N' gives "NNG_JN_X_N".
std::string OrderKey(const std::string& c01, char p2, char p4, char p7, char p9) {
  std::string k = c01;
  k += p2;
  k += '_';
  k += p4;
  k += "N_";
  k += p7;
  k += '_';
  k += p9;
  return k;
}

// This list is also what IsCostPair tests against, so a pair added here gains rows in the cost
// array and, at the same time, non-zero masks in the price and quantity arrays.
const char* const kCostPairs[] = {"NN", "GN", "AN", "SN", "NM", "GM", "NE", "GE", "AE"};
const char* const kPricePairs[] = {"NN", "GN", "AN", "SN", "NM", "GM", "NE", "GE", "AE", "AM", "SE"};

// Writes 9 * 3 * 2 * 2 * 2 = 216 rows before the end row. The array is a function static, so a
// second call would append behind the end row; SumKatKostenAuftrag makes sure it runs once.
const SUMKAT* BuildKostenAuftrag() {
  static SumKatArray a;
  for (const char* c01 : kCostPairs)
    for (char p2 : {'N', 'G', 'R'})
      for (char p4 : {'N', 'J'})
        for (char p7 : {'N', 'X'})
          for (char p9 : {'N', 'X'}) a.Add(OrderKey(c01, p2, p4, p7, p9), OrderMask(c01, p4, p9));
  return a.Close();
}

bool IsCostPair(const std::string& c01) {
  for (const char* p : kCostPairs)
    if (c01 == p) return true;
  return false;
}

// Every combination gets a row, even when its mask is 0. The order rule applies only with 'N' or
// 'E' at position 2 and 'N' at position 7: "NNE_JN_N_X" gets 0x121, "NNG_JN_N_X" gets 0. AE has
// 0x400 throughout, and AM and SE stay at 0.
const SUMKAT* BuildPreiseAuftrag() {
  static SumKatArray a;
  for (const char* c01 : kPricePairs)
    for (char p2 : {'N', 'G', 'R', 'E'})
      for (char p4 : {'N', 'J'})
        for (char p7 : {'N', 'X'})
          for (char p9 : {'N', 'X'}) {
            const std::string pair(c01);
            long mask = 0;
            if (pair == "AE") {
              mask = 0x400;
            } else if (IsCostPair(pair) && (p2 == 'N' || p2 == 'E') && p7 == 'N') {
              mask = OrderMask(pair, p4, p9);
            }
            a.Add(OrderKey(pair, p2, p4, p7, p9), mask);
          }
  return a.Close();
}

const SUMKAT* BuildMengenAuftrag() {
  static SumKatArray a;
  for (const char* c01 : kPricePairs)
    for (char p2 : {'N', 'G', 'R', 'E'})
      for (char p4 : {'N', 'J'})
        for (char p7 : {'N', 'X'})
          for (char p9 : {'N', 'X'}) {
            const std::string pair(c01);
            const std::string key = OrderKey(pair, p2, p4, p7, p9);
            long mask = 0;
            // Unlike in the price array, position 7 has no influence here, and 'E' at position 2
            // is the value that leaves the mask at 0.
            if (IsCostPair(pair) && p2 != 'E') mask = OrderMask(pair, p4, p9);
            // These single keys override the rule, so they must come after it: the two GM and NM
            // keys would otherwise have 0x2, and the AER key 0x400.
            if (key == "NMG_NN_X_X" || key == "GMG_NN_X_X") mask = 0x103;
            if (key == "AER_NN_N_N") mask = 0;
            a.Add(key, mask);
          }
  return a.Close();
}

const SUMKAT* BuildKostenAngebot() {
  static SumKatArray a;
  // Offer keys have twelve characters, one field more than order keys. The rows are listed singly
  // because not every combination exists: SNN has a row only for 'N' at position 4.
  const struct {
    const char* key;
    long mask;
  } rows[] = {{"NNN_NN_N_N_N", 0x1},  {"NNN_JN_N_N_N", 0x20}, {"GNN_NN_N_N_N", 0x41}, {"GNN_JN_N_N_N", 0x60},
              {"ANN_NN_N_N_N", 0x80}, {"ANN_JN_N_N_N", 0x80}, {"SNN_NN_N_N_N", 0x10}, {"NMN_NN_N_N_N", 0x2},
              {"NMN_JN_N_N_N", 0x2},  {"GMN_NN_N_N_N", 0x2},  {"GMN_JN_N_N_N", 0x2},  {"NEN_NN_N_N_N", 0x4},
              {"NEN_JN_N_N_N", 0x4},  {"GEN_NN_N_N_N", 0x4},  {"GEN_JN_N_N_N", 0x4}};
  for (const auto& r : rows) a.Add(r.key, r.mask);
  return a.Close();
}

// The mask of an offer price key by characters 0-1, position 4 and 11.
long OfferPriceMask(const std::string& c01, char p4, char p11) {
  if (c01 == "AN") return 0x80;
  if (c01 == "NE" || c01 == "GE") return 0x4;
  long m = 0;
  if (c01 == "NN") m = p4 == 'J' ? 0x20 : 0;
  else if (c01 == "GN") m = p4 == 'J' ? 0x60 : 0x40;
  else if (c01 == "SN") m = p4 == 'J' ? 0 : 0x10;
  else if (c01 == "NM" || c01 == "GM") m = 0x2;
  // 'V' leaves out 0x1 and 'B' leaves out 0x200, so 'N' sets both. NN with 'J' gives 0x221 for
  // 'N', 0x21 for 'B' and 0x220 for 'V'.
  if (p11 != 'V') m |= 0x1;
  if (p11 != 'B') m |= 0x200;
  return m;
}

std::string OfferKey(const std::string& c01, char p4, char p11) {
  std::string k = c01;
  k += "N_";
  k += p4;
  k += "N_N_N_";
  k += p11;
  return k;
}

const char* const kOfferPricePairs[] = {"NN", "GN", "AN", "SN", "NM", "GM", "NE", "GE"};

const SUMKAT* BuildPreiseAngebot() {
  static SumKatArray a;
  for (const char* c01 : kOfferPricePairs)
    for (char p4 : {'N', 'J'})
      for (char p11 : {'N', 'B', 'V'}) a.Add(OfferKey(c01, p4, p11), OfferPriceMask(c01, p4, p11));
  return a.Close();
}

// Extends each offer price key by a suffix. The "_N" rows keep the offer mask and add 0xF800 where
// 0x1 is set, so "NNN_NN_N_N_N_N" gets 0x201 | 0xF800 = 0xFA01. The "_R" rows exist for five pairs
// without 'V' and share one mask.
const SUMKAT* BuildPreiseNU() {
  static SumKatArray a;
  for (const char* c01 : kOfferPricePairs)
    for (char p4 : {'N', 'J'})
      for (char p11 : {'N', 'B', 'V'}) {
        long m = OfferPriceMask(c01, p4, p11);
        if (m & 0x1) m |= 0xF800;
        a.Add(OfferKey(c01, p4, p11) + "_N", m);
      }
  for (const char* c01 : {"NN", "GN", "SN", "NM", "GM"})
    for (char p4 : {'N', 'J'})
      for (char p11 : {'N', 'B'}) a.Add(OfferKey(c01, p4, p11) + "_R", 0xA800);
  return a.Close();
}

}  // namespace

// The static pointer is initialised on the first call only, so the rows are built once and every
// caller gets the same array. The other accessors work alike.
const SUMKAT* SumKatKostenAngebot() {
  static const SUMKAT* rows = BuildKostenAngebot();
  return rows;
}
// The offer's quantity relations are the rows of its cost relations.
const SUMKAT* SumKatMengenAngebot() { return SumKatKostenAngebot(); }
const SUMKAT* SumKatPreiseAngebot() {
  static const SUMKAT* rows = BuildPreiseAngebot();
  return rows;
}
const SUMKAT* SumKatKostenAuftrag() {
  static const SUMKAT* rows = BuildKostenAuftrag();
  return rows;
}
const SUMKAT* SumKatPreiseAuftrag() {
  static const SUMKAT* rows = BuildPreiseAuftrag();
  return rows;
}
const SUMKAT* SumKatMengenAuftrag() {
  static const SUMKAT* rows = BuildMengenAuftrag();
  return rows;
}
const SUMKAT* SumKatPreiseNU() {
  static const SUMKAT* rows = BuildPreiseNU();
  return rows;
}

// Counts up to the first null or empty key; rows with mask 0 count too. The array must have the
// end row that Close writes, or the loop runs past its end.
int SumKatRowCount(const SUMKAT* rows) {
  int n = 0;
  if (!rows) return 0;
  while (rows[n].key && rows[n].key[0] != '\0') ++n;
  return n;
}

// ---- the order kind -------------------------------------------------------------------------------

ZRAuftragsLVCalculations::ZRAuftragsLVCalculations() {
  InitRelationTableKosten(SumKatKostenAuftrag());
  InitRelationTablePreise(SumKatPreiseAuftrag());
  InitRelationTableMengen(SumKatMengenAuftrag());
}

// Both price tables start from the same rows and can differ only through later changes, since
// ChangeRelationTablePreise alters just one of them per call.
void ZRAuftragsLVCalculations::InitRelationTablePreise(const SUMKAT* rows) {
  Load(m_preise, rows);
  Load(m_preise4, rows);
}

void ZRAuftragsLVCalculations::ChangeRelationTablePreise(long a, long b, bool on, unsigned char qt) {
  ChangeBits(qt == 4 ? m_preise4 : m_preise, a, b, on);
}

long ZRAuftragsLVCalculations::OrderLookup(int which, const ZRString& code, ZRLVLeistungsItem* item,
                                           unsigned char qt) {
  ZRLVRelationTable& table = which == 0 ? m_kosten : which == 2 ? m_mengen : (qt == 4 ? m_preise4 : m_preise);
  const long mask = Lookup(table, code);
  // Only bit 0x1 can be withdrawn below, and only for an item with quantity type 0 or 1. In other
  // cases the table's mask is the result.
  if (mask == 0 || !item || (qt != 0 && qt != 1) || !(mask & 0x1)) return mask;
  // None of the order rows built above has 0x1 together with one of these bits, so with such a
  // mask it is the alternative parent and the LV option that decide.
  bool go = (mask & (0x4 | 0x80 | 0x400)) != 0;
  if (!go && item->HasAlternativParent()) {
    ZRLV* lv = item->GetLv(0);
    const long option = lv ? lv->GetAuLVOption() : 0;
    go = (option & (which == 1 ? 0x4 : 0x2)) != 0;
  }
  if (!go) return mask;
  if (which == 1) return item->GetMengeCalculation(4).IsEmpty() ? (mask & ~0x1L) : mask;
  // These items are judged by their costs of quantity type 5 instead of their quantity. One
  // non-empty value keeps 0x1; a missing map counts as empty, so 0x21 becomes 0x20.
  if ((item->IsMeldepflichtig() && item->HasChilds()) || item->IsZuschlag()) {
    ZRLVCostMap* costs = item->GetKosten(1, 5);
    bool allEmpty = true;
    if (costs)
      for (int i = 0; i < costs->GetCount() && allEmpty; ++i)
        if (!costs->GetValueAt(i).IsEmpty()) allEmpty = false;
    return allEmpty ? (mask & ~0x1L) : mask;
  }
  return item->GetMengeCalculation(5).IsEmpty() ? (mask & ~0x1L) : mask;
}

long ZRAuftragsLVCalculations::GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem* item,
                                                          unsigned char qt) {
  return OrderLookup(0, code, item, qt);
}
long ZRAuftragsLVCalculations::GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem* item,
                                                          unsigned char qt) {
  return OrderLookup(1, code, item, qt);
}
long ZRAuftragsLVCalculations::GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem* item,
                                                          unsigned char qt) {
  return OrderLookup(2, code, item, qt);
}
