#include "calc/ZRLVCalcGroup.h"

ZRLVCalcGroup::ZRLVCalcGroup(const ZRLVCalcGroup& other) : ZRLVCalcItem(other) { Copy(other); }

void ZRLVCalcGroup::Copy(const ZRLVCalcItem& other) {
  if (this == &other) return;
  ZRLVCalcItem::Copy(other);
  const auto* g = dynamic_cast<const ZRLVCalcGroup*>(&other);
  if (!g) return;
  m_kasProItem = g->m_kasProItem;
  m_abwAAF = g->m_abwAAF;
  m_abwEPFest = g->m_abwEPFest;
  m_kostenPerCategory = g->m_kostenPerCategory;
  m_levelFaktor = g->m_levelFaktor;
  m_levelFaktorVTW = g->m_levelFaktorVTW;
}

void ZRLVCalcGroup::ClearAllCalculations() {
  ZRLVCalcItem::ClearAllCalculations();
  for (auto& [slot, table] : m_kasProItem) table.RemoveAll();
  m_abwAAF.clear();
  m_abwEPFest.clear();
  m_kostenPerCategory.clear();
}

namespace {
ZRNumber Share(ZRLVKostenTable* table, const ZRString& currency, ZRKostenart* kostenart) {
  if (!table) return {};
  const ZRLVKostenartKey key(nullptr, kostenart, currency);
  const ZRExtendedNumber* v = table->FindValue(key);
  return v ? ZRNumber(*v) : ZRNumber();
}
}  // namespace

ZRNumber ZRLVCalcGroup::GetEinheitsPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                               unsigned char qt) {
  return Share(ZRLVCalcItem::GetEinheitsPreisAnteil(category, qt), currency, kostenart);
}

ZRNumber ZRLVCalcGroup::GetGesamtPreisAnteil(const ZRString& currency, ZRKostenart* kostenart, int category,
                                             unsigned char qt) {
  return Share(ZRLVCalcItem::GetGesamtPreisAnteil(category, qt), currency, kostenart);
}

ZRLVKostenLeistungsItemTable* ZRLVCalcGroup::GetKASMengenForAllLeistungsItem(int category, unsigned char qt) {
  auto it = m_kasProItem.find({category, qt});
  return it == m_kasProItem.end() ? nullptr : &it->second;
}
