// The award data of an LV per cost type (LVANVER).

#include "lvkinds/ZRLVKartDaten.h"

#include "platform/ZRDataExchange.h"

#include "platform/ZRNumberCodec.h"
#include "support/ZRNumberGuard.h"

// Keeps the award values of one cost type in an LV and maps them to a database row. DoDataExchange
// names the columns once for whichever command the exchange carries, so loading and saving cannot
// drift apart. The cost type is an association that needs its owner, which is why the constructors
// set the owner before they assign a cost type. Setters and assignment mark the row modified so
// that a save can pick it up.
ZR_IMPLEMENT_DYNCREATE(ZRLVKartDaten, ZRPrjItem, 5233)

namespace {
constexpr const char* kTableKartDaten = "LVANVER";
}  // namespace

ZRLVKartDaten::ZRLVKartDaten() { m_kostenartPtr.SetOwner(this); }

ZRLVKartDaten::ZRLVKartDaten(ZRKostenart* kostenart) : ZRLVKartDaten() {
  if (kostenart) m_kostenartPtr = kostenart;
}

ZRLVKartDaten::ZRLVKartDaten(const ZRLVKartDaten& other)
    : ZRPrjItem(), m_vergabeFaktor(other.m_vergabeFaktor), m_kostenEinheitZurueck(other.m_kostenEinheitZurueck) {
  m_kostenartPtr.SetOwner(this);
  if (ZRKostenart* k = other.GetKostenart()) m_kostenartPtr = k;
}

ZRLVKartDaten& ZRLVKartDaten::operator=(const ZRLVKartDaten& other) {
  if (this == &other) return *this;
  m_vergabeFaktor = other.m_vergabeFaktor;
  m_kostenEinheitZurueck = other.m_kostenEinheitZurueck;
  m_gskProzent = other.m_gskProzent;
  ZRKostenart* k = other.GetKostenart();
  // m_foreignKey is not copied, so the target stays with the LV it already belongs to.
  if (k != GetKostenart()) m_kostenartPtr = k;
  // Set without comparing the values, so assigning an equal row still marks this one modified;
  // only self-assignment returns earlier.
  SetModified(1);
  return *this;
}

void ZRLVKartDaten::DoDataExchange(ZRDataExchange& dx) {
  using korvel::codec::ExchangeEncoded;
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  m_kostenartPtr.HandleKeytabThis(dx, kTableKartDaten, "KOARTREF", "ZRKostenart", "m_kostenartPtr", nullptr, this, cls);
  dx.Exchange(kTableKartDaten, "LVREF", "m_foreignKey", m_foreignKey, cls);
  ExchangeEncoded(dx, kTableKartDaten, "WERT", "m_vergabeFaktor", m_vergabeFaktor, cls);
  dx.Exchange(kTableKartDaten, "GSKPROZ", "m_gskProzent", m_gskProzent, cls);
  ExchangeEncoded(dx, kTableKartDaten, "KOSTEINHZ", "m_kostenEinheitZurueck", m_kostenEinheitZurueck, cls);
}

ZRKostenart* ZRLVKartDaten::GetKostenart() const { return m_kostenartPtr.Get(); }

void ZRLVKartDaten::SetKostenart(ZRKostenart* kostenart) {
  if (kostenart == GetKostenart()) return;
  m_kostenartPtr = kostenart;
  SetModified(1);
}

void ZRLVKartDaten::SetFaktor(const ZRFormulaNumber& factor) {
  // Runs before the comparison, so a factor equal to the stored one is checked too.
  korvel::RequireCalculable(factor, "award factor", "ZRLVKartDaten", "SetFaktor");
  if (m_vergabeFaktor == factor) return;
  m_vergabeFaktor = factor;
  SetModified(1);
}

void ZRLVKartDaten::SetKostenEinheitZurueck(const ZRFormulaNumber& value) {
  if (m_kostenEinheitZurueck == value) return;
  m_kostenEinheitZurueck = value;
  SetModified(1);
}

void ZRLVKartDaten::SetGskProzent(const ZRNumber& value) {
  if (m_gskProzent == value) return;
  m_gskProzent = value;
  SetModified(1);
}
