// The rows of the cost-type surcharge table of an offer LV.

#include "costestimate/KostenartenTabItem.h"

#include "costestimate/ZRLVKostenartKey.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace {

// Answers 0 whether or not the member was written, so a caller cannot tell a change from the
// result.
template <class T>
int StoreIfDifferent(T& member, const T& value) {
  if (!(member == value)) member = value;
  return 0;
}

}  // namespace

KostenartenTabItem::KostenartenTabItem(ZRKostenart* source, ZRKostenart* target, ZRLV* lv)
    : m_source(source), m_target(target), m_lv(lv) {
  Initialize();
}

// Empty percentages are skipped rather than making the sum empty: 5, empty, 2 and empty give 7.
ZRNumber KostenartenTabItem::GetNeueUmlage() const {
  return SumIgnoringEmpty(SumIgnoringEmpty(SumIgnoringEmpty(m_gmkProz, m_gkProz), m_wagProz), m_ergProz);
}

int KostenartenTabItem::SetKAS(ZRString v) { return StoreIfDifferent(m_kas, v); }
int KostenartenTabItem::SetBez(ZRString v) { return StoreIfDifferent(m_bez, v); }
int KostenartenTabItem::SetWert(ZRCurrencyNumber v) { return StoreIfDifferent(m_wert, v); }
int KostenartenTabItem::SetWertFix(ZRCurrencyNumber v) { return StoreIfDifferent(m_wertFix, v); }
int KostenartenTabItem::SetGKT(ZRNumber v) { return StoreIfDifferent(m_gkt, v); }
int KostenartenTabItem::SetZuschlag(ZRNumber v) { return StoreIfDifferent(m_zuschlag, v); }
int KostenartenTabItem::SetGMKProz(ZRNumber v) { return StoreIfDifferent(m_gmkProz, v); }
int KostenartenTabItem::SetGKProz(ZRNumber v) { return StoreIfDifferent(m_gkProz, v); }
int KostenartenTabItem::SetWagProz(ZRNumber v) { return StoreIfDifferent(m_wagProz, v); }
int KostenartenTabItem::SetErgProz(ZRNumber v) { return StoreIfDifferent(m_ergProz, v); }

// Code, name and value come from the source cost type, the percentages and the fixed value from
// the target. Whichever is null leaves its fields as they are.
void KostenartenTabItem::Initialize() {
  if (m_source) {
    m_kas = m_source->GetKas();
    m_bez = m_source->GetKurzBez();
    m_wert = m_source->GetKostenKAW();
  }
  if (m_target) {
    m_gmkProz = m_target->GetGMKProz();
    m_gkProz = m_target->GetGKProz();
    m_wagProz = m_target->GetWagProz();
    m_ergProz = m_target->GetErgProz();
    m_wertFix = m_target->GetWertFix();
  }
  if (m_lv) {
    CalcUmlage();
    CalcGKT();
  }
}

void KostenartenTabItem::CalcUmlage() {
  if (!m_source) return;
  // A final sheet takes precedence; the cost type's own surcharge counts only when the LV is null
  // or has no such sheet.
  if (m_lv && m_lv->GetEndblatt()) {
    m_zuschlag = m_lv->GetEndblattUmlage(m_source, ZRString(), 1);
    return;
  }
  m_zuschlag = m_source->GetZuschlag();
}

void KostenartenTabItem::CalcGKT() {
  if (!m_source || !m_lv) return;
  m_gkt = m_lv->GetKosten(ZRLVKostenartKey(m_source, nullptr, ZRString()), 1, m_lv->GetMengenTyp());
}

// The cost type is found by the row's code and not through m_target, so after SetKAS the row is
// written to the cost type of the new code.
void KostenartenTabItem::UpdateKostenart(ZRKostenstruktur* structure) {
  ZRKostenart* k = structure ? structure->GetKostenart(m_kas) : nullptr;
  // A cost type the session may not change stays as it is.
  if (!k || !k->IsModifyAllowed(1)) return;
  k->SetGKProz(m_gkProz);
  k->SetGMKProz(m_gmkProz);
  k->SetWagProz(m_wagProz);
  k->SetErgProz(m_ergProz);
  // An empty fixed value leaves the cost type's fixed value, Mittellohn and costs untouched. A
  // filled one becomes the costs too, and a Mittellohn that is set is taken off first.
  if (!m_wertFix.GetValue().IsEmpty()) {
    k->SetWertFix(m_wertFix);
    if (k->GetMittellohnPtr()) k->SetMittellohnPtr(nullptr);
    k->SetKosten(ZRFormulaCurrencyNumber(m_wertFix));
  }
  // With a row surcharge of 10 and percentages 3, 4, 2 and 3, the original surcharge becomes 10
  // and the new one 12.
  k->SetOrgZuschlag(m_zuschlag);
  k->SetZuschlag(ZRFormulaNumber(GetNeueUmlage()));
}
