#pragma once
// ZRLVSchwerpunktPosArray: the key positions of an LV, the few positions that
// carry most of its value. The candidates are ranked by value, largest first,
// and taken until their running sum exceeds the option's percentage of the LV
// total (total prices in mode 0, total costs in mode 1, one bidder's
// subcontracting prices in a subcontractor LV). Transient: loaded with
// LoadPositions, read, optionally re-sorted, discarded; nothing is stored.

#include <vector>

#include "support/ZRCurrencyNumber.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRPtrArray.h"
#include "support/ZRString.h"

class ZRLV;
class ZRLVItem;
class ZRLVItemTree;
class ZRLVLeistungsItem;
class ZRVergabeBieter;
class ZRVergabeEinheit;

class ZRLVSchwerpunktPosArray {
 public:
  // Direction of a re-sort.
  enum SortState { SortNone = 0, SortDescending = 1, SortAscending = 2 };

  ZRLVSchwerpunktPosArray();
  ZRLVSchwerpunktPosArray(const ZRLVSchwerpunktPosArray& other);
  ZRLVSchwerpunktPosArray& operator=(const ZRLVSchwerpunktPosArray& other);
  ~ZRLVSchwerpunktPosArray();

  // Keeps the LV (and its tree), empties both arrays, count 0, sums 0.
  void Init(ZRLV* lv);
  // Runs the selection; answers 1 when a candidate with a value below 0 was met.
  int LoadPositions(ZRLV* lv);
  // Re-sorts the key positions by the option's post-sort mode.
  void NachSortPositions(SortState direction);
  SortState GetDefaultSortDirection() const;

  long GetNumElements() const { return m_count; }
  int IsValidIndex(long i) const { return i < m_count ? 1 : 0; }
  // The i-th key position; 2006 outside 0 .. count - 1.
  ZRLVLeistungsItem* GetAt(long i);

  ZRCurrencyNumber GetArraySummeGP() const { return m_arraySumGP; }
  ZRCurrencyNumber GetArraySummeGKT() const { return m_arraySumGKT; }
  ZRNumber GetLVSummeGPOhneSPosFilter() const { return m_lvSumGP; }
  ZRNumber GetLVSummeGKTOhneSPosFilter() const { return m_lvSumGKT; }
  // The GP percent in mode 0, else the GKT percent.
  ZRNumber GetGrenzProzent() const;

  // Steps of the selection.
  void GetLVSummen();
  bool FindBieterPointer();
  // Product of the ancestors' subcontracting factors below the root (the
  // item's own excluded, empty levels skipped); empty when none has one.
  ZRExtendedNumber GetNUGesamtAAFohneBieterAAF(ZRLVLeistungsItem* item);

  ZRVergabeEinheit* GetVergabePtr() const { return m_unit; }
  ZRVergabeBieter* GetBieterPtr() const { return m_bidder; }

  // Forwarders to the LV's option (neutral without LV).
  int GetErmittlungsModus() const;
  int GetNachSortierungsModus() const;
  double GetGrenzProzentGP() const;
  double GetGrenzProzentGKT() const;
  int IsLVzuFiltern() const;
  ZRString GetAEStr() const;
  int GetBieterNummer() const;
  void SetErmittlungsModus(bool mode);
  void SetNachSortierungsModus(int mode);

 private:
  class ZRLVSchwerpunktPosOption* Option() const;
  // Every position that may be a key position, in child order.
  void GetAllPositions(ZRLVItem* item);
  void AddCandidate(ZRLVLeistungsItem* item, const ZRNumber& value);
  // The ranking value of a position (subcontracting GP, price x factor, or costs).
  ZRNumber SelectionValue(ZRLVLeistungsItem* item);

  ZRVergabeEinheit* m_unit = nullptr;
  ZRVergabeBieter* m_bidder = nullptr;
  ZRCurrencyNumber m_arraySumGP;
  ZRCurrencyNumber m_arraySumGKT;
  ZRNumber m_lvSumGP;
  ZRNumber m_lvSumGKT;
  ZRCurrencyNumber m_limit;
  long m_count = 0;
  ZRLV* m_lv = nullptr;
  ZRLVItemTree* m_tree = nullptr;
  // The candidates and the ranking value of each, computed once while
  // collecting; plain vectors that keep their room from one run to the next.
  std::vector<ZRLVLeistungsItem*> m_all;
  std::vector<ZRNumber> m_values;
  ZRPtrArray<ZRLVLeistungsItem*> m_keys;
  bool m_negative = false;
};
