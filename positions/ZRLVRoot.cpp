/*
 * Ties an item tree to its LV and answers price, cost and factor questions for the whole tree.
 * Totals come from the group base, and costs per category from the group's calc item. The
 * cost-plus factor takes two steps: CalcFaktorKostenPlusZ stores it per quantity type, and
 * GetFaktorKostenPlusZ only reads what was stored, so the calculation has to run first.
 */
#include "positions/ZRLVRoot.h"

#include "lv/ZRLV.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVRoot, ZRLVNUGroup, 5295)

ZRLVRoot::ZRLVRoot() { ZRLVRoot::Initialize(); }

ZRLVRoot::ZRLVRoot(const ZRLVRoot& other) : ZRLVNUGroup(other) {
  ZRLVRoot::Initialize();
  Copy(const_cast<ZRLVRoot&>(other));
}

ZRLVRoot& ZRLVRoot::operator=(const ZRLVRoot& other) {
  if (this == &other) return *this;
  ZRLVNUGroup::operator=(other);
  m_lv = other.m_lv;
  m_faktorKostenPlusZ = other.m_faktorKostenPlusZ;
  return *this;
}

void ZRLVRoot::Initialize() { m_lv = nullptr; }

void ZRLVRoot::ReInitialize() {
  ZRLVItem::ReInitialize();
  NuReInitialize();
  m_lv = nullptr;
}

void ZRLVRoot::Copy(ZRLVRoot& source) { SetLv(source.GetLv()); }

void ZRLVRoot::SetLv(ZRLV* lv) {
  // The cache pass runs only on a real change to another LV; null or the same LV skips it.
  if (lv && lv != m_lv) lv->SetLVCacheForLeistItems(lv);
  m_lv = lv;
}

ZRString ZRLVRoot::GetKurzText() const { return m_lv ? m_lv->GetName() : ZRString(); }

int ZRLVRoot::InsertSiblingAfter(ZRLVItem* item) { return item ? AddFirstChild(item) : 0; }

void ZRLVRoot::CalcGesamtPreise(ZRLVCalculations* c, MengenTyp qt, ZRGLDItem* gld) {
  ResetStoredFaktor();
  ZRLVNUGroup::CalcGesamtPreise(c, qt, gld);
}

ZRNumber ZRLVRoot::GetKostenPerCategory(short category, int index, MengenTyp qt) {
  ZRLVCalcGroup* c = GetCalcGroup();
  // The part of the calculated costs in the category, as any calc item computes it from its costs.
  return c ? c->ZRLVCalcItem::GetKostenPerCategory(category, index, qt) : ZRNumber();
}

ZRNumber ZRLVRoot::GetKostenPerCurrencyAndPerCategory(const ZRString& currency, short category, int index,
                                                      MengenTyp qt) {
  ZRLVCalcGroup* c = GetCalcGroup();
  return c ? c->ZRLVCalcItem::GetKostenPerCurrencyAndPerCategory(currency, category, index, qt) : ZRNumber();
}

void ZRLVRoot::CalcFaktorKostenPlusZ(MengenTyp qt) {
  if (qt != 0 && qt != 1) return;
  // On these early returns a factor stored before stays as it is.
  if (!m_lv || m_lv->IsFiltered() || m_lv->GetActiveGLD()) return;
  const ZRNumber gp = GetGesamtPreis(1, qt);
  const ZRNumber ekt = GetEKTGesamtSum(1, qt);
  ZRExtendedNumber factor;
  // A price of 1200 over an EKT total of 1000 gives 1.2. With an empty or zero EKT total the
  // factor stays empty and is still stored, replacing an older one.
  if (!ekt.IsEmpty() && !ekt.IsZero()) factor = gp / ekt;
  m_faktorKostenPlusZ.SetAt(qt, factor);
}

ZRNumber ZRLVRoot::GetFaktorKostenPlusZ(MengenTyp qt) {
  if (m_lv && m_lv->IsAuftragsLV() && m_lv->GetKostenTyp() == 3) return {};
  const ZRExtendedNumber* v = m_faktorKostenPlusZ.FindValue(qt);
  return v ? ZRNumber(*v) : ZRNumber();
}
