#include "calc/ZRLVCalcItem.h"

ZRLVCalcItem::ZRLVCalcItem(const ZRLVCalcItem& other) : m_item(nullptr) { Copy(other); }

void ZRLVCalcItem::Copy(const ZRLVCalcItem& other) {
  if (this == &other) return;
  for (int i = 0; i < NUM_TABLES; ++i) m_tables[i] = other.m_tables[i];
  m_basMengen = other.m_basMengen;
  m_basStunden = other.m_basStunden;
  m_ektSums = other.m_ektSums;
  m_ep = other.m_ep;
  m_gp = other.m_gp;
  m_allocatedITL2 = other.m_allocatedITL2;
}

void ZRLVCalcItem::ClearAllCalculations() {
  for (auto& tables : m_tables)
    for (auto& [slot, table] : tables) table.RemoveAll();
  for (auto& [slot, table] : m_basMengen) table.RemoveAll();
  for (auto& [slot, table] : m_basStunden) table.RemoveAll();
  m_ektSums.clear();
  m_ep.clear();
  m_gp.clear();
}

ZRLVKostenTable& ZRLVCalcItem::Table(TableKind kind, int category, unsigned char qt) {
  return m_tables[kind][{category, qt}];
}

ZRLVKostenTable* ZRLVCalcItem::Find(int kind, int category, unsigned char qt) {
  auto& tables = m_tables[kind];
  auto it = tables.find({category, qt});
  return it == tables.end() ? nullptr : &it->second;
}

ZRLVStundenartTable* ZRLVCalcItem::FindBas(std::map<Slot, ZRLVStundenartTable>& tables, int category,
                                           unsigned char qt) {
  auto it = tables.find({category, qt});
  return it == tables.end() ? nullptr : &it->second;
}

ZRExtendedNumber ZRLVCalcItem::Value(const std::map<Slot, ZRExtendedNumber>& values, int category,
                                     unsigned char qt) {
  auto it = values.find({category, qt});
  return it == values.end() ? ZRExtendedNumber() : it->second;
}
