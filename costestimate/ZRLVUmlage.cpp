// The stored surcharge rows of a final sheet (LVZUSCHL) and the award
// calculation and limit factors per cost type (LVKSIVVER).

#include "costestimate/ZRLVUmlage.h"

// Maps two kinds of per-cost-type rows to their tables and reports value changes to the caller.
// Each constructor binds the cost type association to its row as owner, and DoDataExchange runs
// the base class first and then names one column per member. The surcharge and factor setters
// share one helper that compares before it writes, so their answer and the row's modified mark go
// together.
ZR_IMPLEMENT_DYNCREATE(ZRLVUmlagePersistent, ZRPrjItem, 5374)
ZR_IMPLEMENT_DYNCREATE(ZRLVKSIVVergabeBerechnungsFaktor, ZRPrjItem, 7629)

namespace {

constexpr const char* kZuschlTable = "LVZUSCHL";
constexpr const char* kKsivTable = "LVKSIVVER";

// Stores the value and marks the row when it differs; the answer tells.
int SetNumberIfChanged(ZRPersistent& row, ZRNumber& member, const ZRNumber& value) {
  // The early return keeps an unchanged row out of the modified state. With 5 stored, setting 7
  // marks the row and answers 1, and setting 7 again answers 0 without another mark.
  if (member == value) return 0;
  row.SetModified(1);
  member = value;
  return 1;
}

}  // namespace

// ---- final-sheet rows ----------------------------------------------------------------------

ZRLVUmlagePersistent::ZRLVUmlagePersistent() { m_kostenartPtr.SetOwner(this); }

ZRLVUmlagePersistent::ZRLVUmlagePersistent(const ZRLVUmlagePersistent& other)
    : ZRPrjItem(other),
      m_kostenartPtr(other.m_kostenartPtr),
      m_currencyString(other.m_currencyString),
      m_zuschlagPosition(other.m_zuschlagPosition),
      m_zuschlagBedarfsposition(other.m_zuschlagBedarfsposition) {
  // Whatever the copied association brought along, its owner must be the new row. m_foreignKey is
  // not in the initializer list, so the copy starts with an empty LVREF key.
  m_kostenartPtr.SetOwner(this);
}

void ZRLVUmlagePersistent::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kZuschlTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
  // The cost type goes through KOARTREF as a reference to a ZRKostenart, handled by the
  // association itself, not as a plain value like the columns around it.
  m_kostenartPtr.HandleKeytabThis(dx, kZuschlTable, "KOARTREF", "ZRKostenart", "m_kostenartPtr", nullptr, this, cls);
  dx.Exchange(kZuschlTable, "CURRSTR", "m_currencyString", m_currencyString, cls);
  dx.Exchange(kZuschlTable, "WERTNPOS", "m_zuschlagPosition", m_zuschlagPosition, cls);
  dx.Exchange(kZuschlTable, "WERTBPOS", "m_zuschlagBedarfsposition", m_zuschlagBedarfsposition, cls);
}

ZRKostenart* ZRLVUmlagePersistent::GetKostenart() { return m_kostenartPtr.Get(); }

void ZRLVUmlagePersistent::SetKostenart(ZRKostenart* k) { m_kostenartPtr = k; }

int ZRLVUmlagePersistent::SetWertNPos(const ZRNumber& v) { return SetNumberIfChanged(*this, m_zuschlagPosition, v); }

int ZRLVUmlagePersistent::SetWertBPos(const ZRNumber& v) {
  return SetNumberIfChanged(*this, m_zuschlagBedarfsposition, v);
}

// ---- award calculation and limit factors ---------------------------------------------------------

ZRLVKSIVVergabeBerechnungsFaktor::ZRLVKSIVVergabeBerechnungsFaktor() { m_kostenartPtr.SetOwner(this); }

// Unlike the copy of a surcharge row, this one default-constructs its base, so no base-class state
// of the other row comes along. The members are assigned directly and not through the setters, so
// copying them does not call SetModified.
ZRLVKSIVVergabeBerechnungsFaktor::ZRLVKSIVVergabeBerechnungsFaktor(const ZRLVKSIVVergabeBerechnungsFaktor& other)
    : ZRPrjItem() {
  // The owner is set before the cost type is assigned, so the association knows its row when it
  // takes the pointer.
  m_kostenartPtr.SetOwner(this);
  m_kostenartPtr = other.GetKostenart();
  m_vergabeFaktor = other.GetVergabeFaktor();
  m_grenzwertFaktor = other.GetGrenzwertFaktor();
}

void ZRLVKSIVVergabeBerechnungsFaktor::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  m_kostenartPtr.HandleKeytabThis(dx, kKsivTable, "KOARTREF", "ZRKostenart", "m_kostenartPtr", nullptr, this, cls);
  dx.Exchange(kKsivTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
  dx.Exchange(kKsivTable, "WERT", "m_vergabeFaktor", m_vergabeFaktor, cls);
  dx.Exchange(kKsivTable, "GRENZWERT", "m_grenzwertFaktor", m_grenzwertFaktor, cls);
}

void ZRLVKSIVVergabeBerechnungsFaktor::SetKostenart(ZRKostenart* k) { m_kostenartPtr = k; }

// The association is mutable, which lets a const row, such as the source of a copy, answer its
// cost type.
ZRKostenart* ZRLVKSIVVergabeBerechnungsFaktor::GetKostenart() const { return m_kostenartPtr.Get(); }

int ZRLVKSIVVergabeBerechnungsFaktor::SetVergabeFaktor(const ZRNumber& f) {
  return SetNumberIfChanged(*this, m_vergabeFaktor, f);
}

int ZRLVKSIVVergabeBerechnungsFaktor::SetGrenzwertFaktor(const ZRNumber& g) {
  return SetNumberIfChanged(*this, m_grenzwertFaktor, g);
}
