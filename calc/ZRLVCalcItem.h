#pragma once
// Calc items: the computed values of one LV item for one calculation mode.
// Items never store computed values; they forward their price, cost and
// quantity getters to the calc item of the mode asked for. A calc item keeps
// its tables per (sum category, quantity type); a getter answers null when the
// calculation has not filled a table for that pair.
//
// This is the part the item model relies on: the tables and their getters, the
// clearing and copying of values. The calculation engine derives the calc
// items of its item kinds from it and fills the tables.

#include <map>
#include <memory>
#include <utility>

#include "costestimate/ZRLVKostenartKey.h"
#include "support/ZRExtendedNumber.h"
#include "support/ZRSmallHash.h"

class ZRLVItem;
class ZRStundenart;

using ZRLVKostenTable = ZRSmallHash<ZRLVKostenartKey, ZRExtendedNumber>;
using ZRLVKostenLeistungsItemTable = ZRSmallHash<ZRLVKostenartLeistungsItemKey, ZRExtendedNumber>;
using ZRLVStundenartTable = ZRSmallHash<ZRStundenart*, ZRExtendedNumber>;

class ZRLVCalcItem {
 public:
  enum TableKind : int { KOSTEN = 0, KOSTEN_PRO_CURRENCY, KAS_MENGEN, KAS_STUNDEN, EP_ANTEIL, GP_ANTEIL, NUM_TABLES };

  explicit ZRLVCalcItem(ZRLVItem* item = nullptr) : m_item(item) {}
  // Values are copied, the item is not: a copy belongs to no item until set.
  ZRLVCalcItem(const ZRLVCalcItem& other);
  ZRLVCalcItem& operator=(const ZRLVCalcItem&) = delete;
  virtual ~ZRLVCalcItem() = default;

  ZRLVItem* GetItem() const { return m_item; }
  void SetItem(ZRLVItem* item) { m_item = item; }

  // Takes over the other's values.
  virtual void Copy(const ZRLVCalcItem& other);
  // Empties every value (the tables stay allocated but empty).
  virtual void ClearAllCalculations();

  // --- tables per (sum category, quantity type); null when not computed ---------
  virtual ZRLVKostenTable* GetKosten(int category, unsigned char qt) { return Find(KOSTEN, category, qt); }
  virtual ZRLVKostenTable* GetKostenProCurrency(int category, unsigned char qt) {
    return Find(KOSTEN_PRO_CURRENCY, category, qt);
  }
  virtual ZRLVKostenTable* GetKASMengen(int category, unsigned char qt) { return Find(KAS_MENGEN, category, qt); }
  virtual ZRLVKostenTable* GetKASStunden(int category, unsigned char qt) { return Find(KAS_STUNDEN, category, qt); }
  virtual ZRLVKostenTable* GetEinheitsPreisAnteil(int category, unsigned char qt) { return Find(EP_ANTEIL, category, qt); }
  virtual ZRLVKostenTable* GetGesamtPreisAnteil(int category, unsigned char qt) { return Find(GP_ANTEIL, category, qt); }
  virtual ZRLVStundenartTable* GetBASMengen(int category, unsigned char qt) { return FindBas(m_basMengen, category, qt); }
  virtual ZRLVStundenartTable* GetBASStunden(int category, unsigned char qt) { return FindBas(m_basStunden, category, qt); }

  // --- single values --------------------------------------------------------
  virtual ZRExtendedNumber GetEKTSum(int category, unsigned char qt) const { return Value(m_ektSums, category, qt); }
  virtual ZRExtendedNumber GetEinheitsPreis(int category, unsigned char qt) const { return Value(m_ep, category, qt); }
  virtual ZRExtendedNumber GetGesamtPreis(int category, unsigned char qt) const { return Value(m_gp, category, qt); }
  virtual void SetEinheitsPreis(int category, unsigned char qt, const ZRExtendedNumber& v) { m_ep[{category, qt}] = v; }
  void SetGesamtPreis(int category, unsigned char qt, const ZRExtendedNumber& v) { m_gp[{category, qt}] = v; }
  void SetEKTSum(int category, unsigned char qt, const ZRExtendedNumber& v) { m_ektSums[{category, qt}] = v; }

  // --- memory of the per-interval values ------------------------------------
  virtual long long GetAllocatedMemoryITL2() const { return m_allocatedITL2; }
  virtual void CalcAllocatedMemoryITL2() {}
  virtual void FreeAllocatedMemoryITL2() { m_allocatedITL2 = 0; }

  // --- filling (by the calculation, and by tests) ---------------------------
  // The table of the kind for (category, qt), made when missing.
  ZRLVKostenTable& Table(TableKind kind, int category, unsigned char qt);
  ZRLVStundenartTable& BasMengenTable(int category, unsigned char qt) { return m_basMengen[{category, qt}]; }
  ZRLVStundenartTable& BasStundenTable(int category, unsigned char qt) { return m_basStunden[{category, qt}]; }

 protected:
  using Slot = std::pair<int, unsigned char>;
  ZRLVKostenTable* Find(int kind, int category, unsigned char qt);
  static ZRLVStundenartTable* FindBas(std::map<Slot, ZRLVStundenartTable>& tables, int category, unsigned char qt);
  static ZRExtendedNumber Value(const std::map<Slot, ZRExtendedNumber>& values, int category, unsigned char qt);

  ZRLVItem* m_item;
  std::map<Slot, ZRLVKostenTable> m_tables[NUM_TABLES];
  std::map<Slot, ZRLVStundenartTable> m_basMengen;
  std::map<Slot, ZRLVStundenartTable> m_basStunden;
  std::map<Slot, ZRExtendedNumber> m_ektSums;
  std::map<Slot, ZRExtendedNumber> m_ep;
  std::map<Slot, ZRExtendedNumber> m_gp;
  long long m_allocatedITL2 = 0;
};
