/*
 * Extends the general supplement with a link to an award unit, a reference to an order supplement
 * and a claim flag, and sums the subcontractor positions assigned to it. The three additions are
 * exchanged with the database, and their setters mark the record only on a real change. The sums
 * are not stored: Recalc empties them, walks the LV's item tree and hands each subcontractor
 * position to RecalcForLvItem, which decides whether it counts. Loading keeps the raw award unit
 * id beside the link, so that a reference without a row can be reported later.
 */
#include "order/ZRNuNachtragItem.h"

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataExchange.h"
#include "platform/ZRNumberCodec.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuLeistungsItem.h"

ZR_IMPLEMENT_DYNCREATE(ZRNuNachtragItem, ZRLVNachtragItem, 16785)

ZRNuNachtragItem::ZRNuNachtragItem() {
  m_aePtr.SetOwner(this);
  Init();
}

ZRNuNachtragItem::ZRNuNachtragItem(ZRLV* lv) : ZRLVNachtragItem(lv) {
  m_aePtr.SetOwner(this);
  Init();
}

ZRNuNachtragItem::ZRNuNachtragItem(const ZRNuNachtragItem& other)
    : ZRLVNachtragItem(other),
      m_aePtr(other.m_aePtr),
      m_nuNachtragGDV(other.m_nuNachtragGDV),
      m_nuNachtragREGDV(other.m_nuNachtragREGDV),
      m_nuNachtragREEP(other.m_nuNachtragREEP),
      m_kostenfaktor(other.m_kostenfaktor),
      m_abgrenzung(other.m_abgrenzung),
      m_aufLvRefNachtragIndex(other.m_aufLvRefNachtragIndex),
      m_anspruchAG(other.m_anspruchAG) {
  // The copied association has to belong to this object, not to the one it was copied from; the
  // assignment operator does the same.
  m_aePtr.SetOwner(this);
}

ZRNuNachtragItem& ZRNuNachtragItem::operator=(const ZRNuNachtragItem& other) {
  if (this == &other) return *this;
  ZRLVNachtragItem::operator=(other);
  m_aePtr = other.m_aePtr;
  m_aePtr.SetOwner(this);
  m_nuNachtragGDV = other.m_nuNachtragGDV;
  m_nuNachtragREGDV = other.m_nuNachtragREGDV;
  m_nuNachtragREEP = other.m_nuNachtragREEP;
  m_kostenfaktor = other.m_kostenfaktor;
  m_abgrenzung = other.m_abgrenzung;
  m_aufLvRefNachtragIndex = other.m_aufLvRefNachtragIndex;
  m_anspruchAG = other.m_anspruchAG;
  return *this;
}

void ZRNuNachtragItem::Init() {
  ZRLVNachtragItem::Init();
  m_aufLvRefNachtragIndex = 0;
  m_anspruchAG = 1;
}

void ZRNuNachtragItem::DoDataExchange(ZRDataExchange& dx) {
  ZRLVNachtragItem::DoDataExchange(dx);
  const unsigned short cls = m_classId;
  // Has to come before the AEREF exchange, since it works with the id kept from the previous load,
  // which the end of a load replaces.
  m_aePtr.RestoreUnresolvedId(dx, m_storedAeId);
  m_aePtr.HandleKeytabThis(dx, "LVNACHTRAG", "AEREF", "ZRVergabeEinheit", "m_aePtr", nullptr, this, cls);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_storedAeId = m_aePtr.GetObjId();
  korvel::codec::ExchangeChecked(dx, "LVNACHTRAG", "AUFINDEX", "m_aufLvRefNachtragIndex", m_aufLvRefNachtragIndex, cls);
  korvel::codec::ExchangeChecked(dx, "LVNACHTRAG", "ANSPRAG", "m_anspruchAG", m_anspruchAG, cls);
}

// Null both without an LV and when the LV is not a subcontractor LV.
ZRLVNachUnternehmer* ZRNuNachtragItem::GetNuLvPtr() const { return dynamic_cast<ZRLVNachUnternehmer*>(GetLvPtr()); }

void ZRNuNachtragItem::SetAePtr(ZRVergabeEinheit* unit) {
  // A changed award unit is a change of the record: it must be saved.
  if (m_aePtr.Get() == unit) return;
  m_aePtr = unit;
  // The id read from the row no longer applies once a unit is set; if it stayed,
  // ReportUnresolvedRefs could still report the old reference.
  m_storedAeId = korvel::pid::Null();
  SetModified(1);
}

void ZRNuNachtragItem::ReportUnresolvedRefs(const ZRString& owner) {
  ZRLVNachtragItem::ReportUnresolvedRefs(owner);
  if (m_aePtr.NamesNoRow(m_storedAeId))
    korvel::codec::ReportUnresolvedReference("LVNACHTRAG", GetObjId(), "AEREF", m_storedAeId, owner,
                                             "the supplement counts in no award unit's sums");
}

void ZRNuNachtragItem::SetAufLvRefNachtragIndex(int index) {
  if (index == m_aufLvRefNachtragIndex) return;
  m_aufLvRefNachtragIndex = index;
  SetModified(1);
}

void ZRNuNachtragItem::SetAnspruchAG(int flag) {
  if (flag == m_anspruchAG) return;
  m_anspruchAG = flag;
  SetModified(1);
}

long ZRNuNachtragItem::MapIndex2NuStatus(long index) {
  switch (index) {
    case -1:
    case 0:
      return STATUS_16;
    case 1:
      return STATUS_256;
    case 2:
      return STATUS_4096;
    case 3:
      return STATUS_0x100000;
    case 4:
      return STATUS_0x400000;
    case 5:
      return STATUS_0x1000000;
    case 6:
      return STATUS_0x200000;
    case 7:
      return STATUS_SETTLED;
    default:
      return -1;
  }
}

// The search starts at index 0, so status 16 gives 0 and never -1. An unknown code gives -1, which
// callers must test for before mapping back, because MapIndex2NuStatus turns -1 into status 16.
long ZRNuNachtragItem::MapNuStatus2Index(long code) {
  for (long index = 0; index <= 7; ++index)
    if (MapIndex2NuStatus(index) == code) return index;
  return code == STATUS_NONE ? 0 : -1;
}

void ZRNuNachtragItem::Reset() {
  m_nuNachtragGDV = ZRNumber();
  m_kostenfaktor = ZRNumber();
  m_abgrenzung = ZRNumber();
  m_nuNachtragREGDV = ZRCurrencyNumber(ZRNumber(), m_nuNachtragREGDV.GetCurrency());
  m_nuNachtragREEP = ZRCurrencyNumber(ZRNumber(), m_nuNachtragREEP.GetCurrency());
}

void ZRNuNachtragItem::Recalc() {
  // Runs before the checks, so a supplement that is no longer settled, or has lost its LV, does
  // not keep old sums.
  Reset();
  ZRLV* lv = GetLvPtr();
  if (!lv || GetStatus() != STATUS_SETTLED) return;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  ZRLVItem* root = tree ? dynamic_cast<ZRLVItem*>(tree->GetRoot()) : nullptr;
  if (!root) return;
  // Pre-order below the root.
  std::vector<ZRLVItem*> stack;
  // Children are pushed last to first so that the first is popped first: for A, B, C the stack
  // holds C, B, A and A is handled next. The root itself is not counted.
  for (int i = root->GetNumChilds() - 1; i >= 0; --i) stack.push_back(ZRLVItem::FromNode(root->GetChildAt(i)));
  while (!stack.empty()) {
    ZRLVItem* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    if (node->IsLVNUItemPosition())
      if (auto* item = dynamic_cast<ZRLVLeistungsItem*>(node)) RecalcForLvItem(item);
    // Runs for positions too, so positions nested below another position are also reached.
    for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(ZRLVItem::FromNode(node->GetChildAt(i)));
  }
}

void ZRNuNachtragItem::RecalcForLvItem(ZRLVLeistungsItem* item) {
  ZRLV* lv = GetLvPtr();
  auto* nu = dynamic_cast<ZRLVNuLeistungsItem*>(item);
  // Positions assigned to another supplement, or to none, are turned away here; the tree walk
  // passes them all in.
  if (!lv || !item || !nu || !item->IsLVNUItemPosition() || item->GetNachtragItem() != this) return;
  if (!item->IsPartOfGesamtsummePreise(lv->GetLVCalculations(), 0, 0, 0x800, 0, 1, 0)) return;
  if (item->MustHideGP(0)) return;
  const ZRExtendedCurrencyNumber gdv = item->GetNuGdV();
  const ZRNumber leNeu = item->GetLeMengeNeu();
  // An empty GdV skips only the two GdV sums; the accrual below is still worked out.
  if (!gdv.GetValue().IsEmpty()) {
    ZRCurrencyNumber g = theCurrencyConversionManager.ConvertToKAW(gdv);
    // The GdV is taken per unit: with a GdV of 20, a quantity of 5 and a new LE quantity of 3, the
    // first sum grows by 100 and the second by 60.
    const ZRNumber q = item->GetMenge(lv->GetMengenTyp());
    m_nuNachtragGDV += q * g.GetValue();
    if (!leNeu.IsEmpty()) {
      g = ZRCurrencyNumber(g.GetValue() * leNeu, g.GetCurrency());
      m_nuNachtragREGDV = theCurrencyConversionManager.AddInKAW(m_nuNachtragREGDV, g, 0);
    }
  }
  ZRVergabeEinheit* unit = m_aePtr.Get();
  ZRVergabeBieter* bidder = unit ? unit->GetVergabeBieter() : nullptr;
  // Without an award unit or its bidder there is no unit price, so the accrual stays as it is
  // while the GdV sums already added remain.
  if (!bidder) return;
  const ZRExtendedNumber ep = nu->GetNuEPGesamt(unit, bidder).GetValue();
  // A bidder's unit price of 12 at a new LE quantity of 3 adds 36.
  if (!ep.IsEmpty()) m_abgrenzung += ep * leNeu;
}

void ZRNuNachtragItem::AfterLoad() {
  ZRLVNachtragItem::AfterLoad();
  if (m_aufLvRefNachtragIndex <= 0) return;
  ZRLV* lv = GetLvPtr();
  const ZRRuntimeClass* orderClass = theClassManager.GetRuntimeClass("ZRLVAuftrag");
  auto* order = lv && orderClass ? dynamic_cast<ZRLVAuftrag*>(lv->GetReference(orderClass, 0)) : nullptr;
  // The index is 1-based, so with 3 supplements 3 is kept and 4 becomes 0. It is assigned directly
  // because the setter would mark the record as changed merely by loading it. When no order LV is
  // found, the index stays as loaded.
  if (order && order->GetAnzNachtrag() < m_aufLvRefNachtragIndex) m_aufLvRefNachtragIndex = 0;
}
