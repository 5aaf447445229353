// The subcontractor position: its LVLEIST columns, stored prices, extension
// and links.

#include "subcontract/ZRLVNUPosition.h"

#include "award/ZRVergabeBieter.h"
#include "items/ZRLVLeistRowExchange.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNUPosition, ZRLVPosition, 12759)

namespace {
// Equal stored numbers: empty only equals empty.
bool SameNuNumber(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty();
  return a == b;
}
bool SameNuCurrency(const ZRCurrencyNumber& a, const ZRCurrencyNumber& b) {
  return SameNuNumber(a.GetValue(), b.GetValue()) && a.GetCurrency() == b.GetCurrency();
}
}  // namespace

ZRLVNUPosition::ZRLVNUPosition() : m_nuPosItemExtPtr(this) {}

ZRLVNUPosition::ZRLVNUPosition(ZRLVLeistungsItem& source) : ZRLVPosition(source), m_nuPosItemExtPtr(this) {}

ZRLVNUPosition::ZRLVNUPosition(const ZRLVNUPosition& other)
    : ZRLVPosition(other), ZRLVNuLeistungsItem(), m_nuPosItemExtPtr(this) {
  CopyStoredValues(other);
}

ZRLVNUPosition& ZRLVNUPosition::operator=(const ZRLVNUPosition& other) {
  if (this == &other) return *this;
  ZRLVPosition::operator=(other);
  CopyStoredValues(other);
  return *this;
}

ZRLVNUPosition::~ZRLVNUPosition() {
  if (ZRLVNuPosItemExt* ext = m_nuPosItemExtPtr.GetDescription()
                                  ? dynamic_cast<ZRLVNuPosItemExt*>(m_nuPosItemExtPtr.GetDescription()->GetObject())
                                  : nullptr)
    ext->SetPosItemPtr(nullptr);
}

void ZRLVNUPosition::CopyStoredValues(const ZRLVNUPosition& other) {
  m_nuEigenKalkulation = other.m_nuEigenKalkulation;
  m_nuGdV = other.m_nuGdV;
  m_nuGdVEPAG = other.m_nuGdVEPAG;
  m_nuGdVFakt = other.m_nuGdVFakt;
  m_nuVergabe = other.m_nuVergabe;
}

void ZRLVNUPosition::DoDataExchange(ZRDataExchange& dx) {
  ZRLVPosition::DoDataExchange(dx);
  using korvel::lvleist::kTable;
  const unsigned short classId = ZRLVLeistungsItem::ClassId();
  korvel::lvleist::RowExchange row(dx, classId);
  row.Encoded("EIGENKALK", "m_nuEigenKalkulation", m_nuEigenKalkulation);
  row.Encoded("GRENZWERT", "m_nuGdV", m_nuGdV);
  row.Encoded("GDVEPAG", "m_nuGdVEPAG", m_nuGdVEPAG);
  row.Plain("GDVFAKT", "m_nuGdVFakt", m_nuGdVFakt);
  row.Encoded("VERGABE", "m_nuVergabe", m_nuVergabe);
  m_nuPosItemExtPtr.HandleKeytabThis(dx, kTable, "NUPOSREF", "ZRLVNuPosItemExt", "m_nuPosItemExtPtr", nullptr, this,
                                     classId);
}

void ZRLVNUPosition::ReInitialize() {
  NuReInitialize();
  ZRLVPosition::ReInitialize();
  ClearAllCalculations();
}

void ZRLVNUPosition::AfterLoad() {
  ZRLVPosition::AfterLoad();
  // The extension learns its position (its links answer the position through it).
  if (korvel::pid::IsValid(m_nuPosItemExtPtr.GetObjId())) GetNuPosExt();
}

ZRBO* ZRLVNUPosition::GetBo() { return ZRLVPosition::GetBo(); }

// ---- stored values ----------------------------------------------------------------------------------

ZRFormulaExtendedCurrencyNumber ZRLVNUPosition::GetNuEigenKalkulation() {
  return ZRFormulaExtendedCurrencyNumber(m_nuEigenKalkulation);
}

void ZRLVNUPosition::SetNuEigenKalkulation(const ZRFormulaCurrencyNumber& value) {
  if (SameNuCurrency(value, m_nuEigenKalkulation) && value.GetFormulaText() == m_nuEigenKalkulation.GetFormulaText())
    return;
  m_nuEigenKalkulation = value;
  SetModified(1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuGdV() { return ZRExtendedCurrencyNumber(m_nuGdV); }

void ZRLVNUPosition::SetNuGdV(const ZRCurrencyNumber& value, int keepFactor) {
  if (SameNuCurrency(value, m_nuGdV)) return;
  m_nuGdV = value;
  SetModified(1);
  if (keepFactor == 0) SetNuGdVFaktor(ZRNumber(), 1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuGdVEPAG() { return ZRExtendedCurrencyNumber(m_nuGdVEPAG); }

void ZRLVNUPosition::SetNuGdVEPAG(const ZRCurrencyNumber& value) {
  if (SameNuCurrency(value, m_nuGdVEPAG)) return;
  m_nuGdVEPAG = value;
  if (value.GetValue().IsEmpty()) m_nuGdVFakt = ZRNumber();
  if (!m_nuGdVFakt.IsEmpty()) SetNuGdV(ZRCurrencyNumber(value.GetValue() * m_nuGdVFakt, value.GetCurrency()), 1);
  SetModified(1);
}

void ZRLVNUPosition::SetNuGdVFaktor(const ZRNumber& factor, int noRecompute) {
  if (SameNuNumber(factor, m_nuGdVFakt) || m_nuGdVEPAG.GetValue().IsEmpty()) return;
  m_nuGdVFakt = factor;
  SetModified(1);
  if (noRecompute == 0 && !factor.IsEmpty())
    SetNuGdV(ZRCurrencyNumber(m_nuGdVEPAG.GetValue() * factor, m_nuGdVEPAG.GetCurrency()), 1);
}

ZRExtendedCurrencyNumber ZRLVNUPosition::GetNuVergabe() {
  ZRExtendedCurrencyNumber out(m_nuVergabe);
  out.SetStatus(2);
  return out;
}

void ZRLVNUPosition::SetNuVergabe(const ZRCurrencyNumber& value) {
  if (SameNuCurrency(value, m_nuVergabe)) return;
  m_nuVergabe = value;
  SetModified(1);
}

// ---- extension, returned data and links ----------------------------------------------------------------

ZRLVNuPosItemExt* ZRLVNUPosition::GetNuPosExt() {
  ZRLVNuPosItemExt* ext = m_nuPosItemExtPtr.Get();
  if (ext) ext->SetPosItemPtr(this);
  return ext;
}

void ZRLVNUPosition::SetNuPosExt(ZRLVNuPosItemExt* ext) {
  if (!ext || ext == GetNuPosExt()) return;
  if (ZRLVNuPosItemExt* old = GetNuPosExt()) old->SetPosItemPtr(nullptr);
  ext->SetPosItemPtr(this);
  m_nuPosItemExtPtr = ext;  // the aggregate holds it; the one it replaces goes with the next save
  // The creator's hold passes to the position (a record nobody held is held by the aggregate alone).
  if (ext->GetRefCounter() > 1) ext->Delete();
  SetModified(1);
  if (ext->GetDbIdx() < 0 && GetDbIdx() >= 0) ext->SetDbIdx(GetDbIdx());
}

ZRLVNuPosItemExt* ZRLVNUPosition::CreateNuPosExt() {
  if (!GetNuPosExt()) {
    auto* ext = new ZRLVNuPosItemExt;
    ext->IncrRefCounter();
    SetNuPosExt(ext);
  }
  return GetNuPosExt();
}

bool ZRLVNUPosition::SetRueckBieter(B bidder) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckBieter(bidder)) return false;
  SetModified(1);
  return true;
}

bool ZRLVNUPosition::SetRueckInfo(const ZRString& text) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckInfo(text)) return false;
  SetModified(1);
  return true;
}

bool ZRLVNUPosition::SetRueckKostEinheit(const ZRCurrencyNumber& value) {
  ZRLVNuPosItemExt* ext = CreateNuPosExt();
  if (!ext || !ext->SetRueckKostEinheit(value)) return false;
  SetModified(1);
  return true;
}

ZRString ZRLVNUPosition::GetRueckBieterName() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckBieterName() : ZRString();
}

ZRString ZRLVNUPosition::GetRueckInfo() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckInfo() : ZRString();
}

ZRNumber ZRLVNUPosition::GetRueckKostEinheit() { return GetRueckKostEinheitWithCode().GetValue(); }

ZRCurrencyNumber ZRLVNUPosition::GetRueckKostEinheitWithCode() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext ? ext->GetRueckKostEinheit() : ZRCurrencyNumber();
}

int ZRLVNUPosition::GetAllNuRefs(ZRPtrArray<ZRLVNuPosItemZuordnung*>& refs, ZRLVItem* item, ZRLV* lv,
                                 int skipDeleted) {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  if (!ext) return 0;
  ZRPtrArray<ZRLVNuPosItemZuordnung*> all;
  ext->GetZuordnungsArray(all, nullptr, nullptr);
  int added = 0;
  for (int i = 0; i < all.GetSize(); ++i) {
    ZRLVNuPosItemZuordnung* link = all.GetAt(i);
    if (!link) continue;
    ZRLVItem* source = link->GetSourceItem();
    if (item && source != item) continue;
    if (lv && link->GetSourceLv() != lv) continue;
    if (skipDeleted) {
      ZRKostenart* kostenart = link->GetSourceKostenart();
      if (!source && !kostenart) continue;
      if ((source && source->IsDeleted()) || (kostenart && kostenart->IsDeleted())) continue;
    }
    refs.Add(link);
    ++added;
  }
  return added;
}

// ---- RE/LE flags -----------------------------------------------------------------------------------

bool ZRLVNUPosition::IsReLePos() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext && (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE) != 0;
}

bool ZRLVNUPosition::IstReLeAgNtPos() {
  ZRLVNuPosItemExt* ext = GetNuPosExt();
  return ext && (ext->GetNuFlags() & ZRLVNuPosItemExt::FLAG_RELE_AGNT) != 0;
}
