// The strategies' relation tables: loading, the bit operations and the
// look-ups (the order kind's in ZRLVCalculationsAuftrag.cpp).

#include "calc/ZRLVCalculations.h"

#include "costestimate/ZRLVKostenartKey.h"

// Keeps, for costs, prices and quantities, a table from position-kind code to sum-category mask,
// and answers look-ups from it. A kind's constructor fills the tables it needs from static rows;
// the Set and Change operations then alter single bits. Load, SetKey, SetBits and ChangeBits all
// keep mask 0 out of the tables, so a code that is absent and one that counts nowhere give the
// same answer, 0. The maps for distribution over periods are also made and deleted here.
const long SumKatBitList[16] = {0x1,   0x2,   0x4,   0x10,   0x20,   0x40,   0x80,   0x100,
                                0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0};

ZRLVCalculations::ZRLVCalculations() = default;

ZRLVCalculations::ZRLVCalculations(const ZRLVCalculations& other)
    : m_kosten(other.m_kosten), m_preise(other.m_preise), m_mengen(other.m_mengen) {}

// The order kind's defaulted assignment runs this for the base part, then copies its fourth table
// itself.
ZRLVCalculations& ZRLVCalculations::operator=(const ZRLVCalculations& other) {
  if (this != &other) {
    m_kosten = other.m_kosten;
    m_preise = other.m_preise;
    m_mengen = other.m_mengen;
  }
  return *this;
}

ZRLVCalculations::~ZRLVCalculations() = default;

void ZRLVCalculations::Load(ZRLVRelationTable& table, const SUMKAT* rows) {
  table.RemoveAll();
  if (!rows) return;
  // A null key ends the rows as the empty text does. A row with mask 0 is skipped, so it does not
  // erase an earlier row with the same key.
  for (const SUMKAT* r = rows; r->key && r->key[0] != '\0'; ++r)
    if (r->mask != 0) table.SetAt(ZRString(r->key), r->mask);
}

void ZRLVCalculations::SetKey(ZRLVRelationTable& table, const SUMKAT& row, bool on) {
  if (!row.key) return;
  const ZRString key(row.key);
  if (table.Find(key)) {
    // The index belongs to the Find just made, so no other look-up on the table may come between.
    const int index = table.GetLastHitIndex();
    const long mask = table.GetValueAt(index);
    // With mask 0x6 and row mask 0x2, off leaves 0x4; a mask of just 0x2 becomes 0 and the pair
    // goes.
    const long now = on ? (mask | row.mask) : (mask & ~row.mask);
    if (now != 0) {
      table.SetValueAt(index, now);
    } else {
      table.RemoveKey(key);
    }
    return;
  }
  if (on && row.mask != 0) table.SetAt(key, row.mask);
}

void ZRLVCalculations::SetBits(ZRLVRelationTable& table, long bits, bool on) {
  // Runs from the last index down because the loop itself may remove pairs.
  for (int i = table.GetCount() - 1; i >= 0; --i) {
    const long mask = table.GetValueAt(i);
    const long now = on ? (mask | bits) : (mask & ~bits);
    if (now != 0) {
      table.SetValueAt(i, now);
    } else {
      table.RemoveKey(ZRString(table.GetKeyAt(i)));
    }
  }
}

void ZRLVCalculations::ChangeBits(ZRLVRelationTable& table, long a, long b, bool on) {
  for (int i = table.GetCount() - 1; i >= 0; --i) {
    const long mask = table.GetValueAt(i);
    long now = mask;
    // With a = 0x1 and b = 0x4, on turns 0x3 into 0x7, while 0x2 shares no bit with a and stays.
    if (mask & a) now = on ? (mask | b) : (mask & ~b);
    if (now != 0) {
      table.SetValueAt(i, now);
    } else {
      table.RemoveKey(ZRString(table.GetKeyAt(i)));
    }
  }
}

long ZRLVCalculations::Lookup(ZRLVRelationTable& table, const ZRString& code) {
  const long* mask = table.FindValue(code);
  return mask ? *mask : 0;
}

void ZRLVCalculations::InitRelationTableKosten(const SUMKAT* rows) { Load(m_kosten, rows); }
void ZRLVCalculations::InitRelationTablePreise(const SUMKAT* rows) { Load(m_preise, rows); }
void ZRLVCalculations::InitRelationTableMengen(const SUMKAT* rows) { Load(m_mengen, rows); }

void ZRLVCalculations::ChangeRelationTablePreise(long a, long b, bool on, unsigned char) {
  ChangeBits(m_preise, a, b, on);
}

long ZRLVCalculations::GetSummationRelationKosten(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
  return Lookup(m_kosten, code);
}
long ZRLVCalculations::GetSummationRelationPreise(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
  return Lookup(m_preise, code);
}
long ZRLVCalculations::GetSummationRelationMengen(const ZRString& code, ZRLVLeistungsItem*, unsigned char) {
  return Lookup(m_mengen, code);
}

ZRLVPeriodMap& ZRLVCalculations::InnerMap(ZRLVDistributionMap& d, const ZRLVKostenartKey& key) {
  if (ZRLVPeriodMap** found = d.FindValue(key)) return **found;
  auto* inner = new ZRLVPeriodMap(8);
  d.SetAt(key, inner);
  return *inner;
}

void ZRLVCalculations::DeleteInnerMaps(ZRLVDistributionMap& d) {
  // The outer map holds plain pointers, so the inner maps must be deleted before RemoveAll drops
  // them.
  for (int i = 0; i < d.GetCount(); ++i) delete d.GetValueAt(i);
  d.RemoveAll();
}

// ---- the kinds --------------------------------------------------------------------------------

ZRAngebotLVCalculations::ZRAngebotLVCalculations() {
  InitRelationTableKosten(SumKatKostenAngebot());
  InitRelationTablePreise(SumKatPreiseAngebot());
  InitRelationTableMengen(SumKatMengenAngebot());
}

ZRGemeinkostenLVCalculations::ZRGemeinkostenLVCalculations() {
  // No price rows are loaded, so every price look-up answers 0.
  InitRelationTableKosten(SumKatKostenAngebot());
  InitRelationTableMengen(SumKatMengenAngebot());
}

ZRNULVCalculations::ZRNULVCalculations() { InitRelationTablePreise(SumKatPreiseNU()); }

ZRNULVCalculations& SharedNULVCalculations() {
  // Made on the first call; a change to its tables reaches every LV that shares it.
  static ZRNULVCalculations shared;
  return shared;
}

ZRVorwertLVCalculations& SharedVorwertLVCalculations() {
  static ZRVorwertLVCalculations shared;
  return shared;
}
