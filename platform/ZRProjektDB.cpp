/*
 * Stores a project-database object as a row of PROJEKTDB: its own name and two references to firm
 * addresses. DoDataExchange runs the base class's exchange, then passes these three values through
 * the same exchange object. The two setters change a reference only once IsModifyAllowed agrees,
 * and then mark the object modified.
 */
#include "platform/ZRProjektDB.h"

#include "platform/ZRDataExchange.h"

ZR_IMPLEMENT_DYNCREATE(ZRProjektDBBO, ZRBO, 60947)

namespace {
constexpr const char* kProjektDbTable = "PROJEKTDB";
}  // namespace

ZRBOCategory& ZRProjektDBBO::Category() {
  static ZRBOCategory category(ZRProjektDBBO::GetThisClass(), 0, 0, static_cast<unsigned>(-1), 0, 0);
  return category;
}

namespace {
// The category exists from the library's start, like the class registration.
const ZRBOCategory& g_projektDbCategory = ZRProjektDBBO::Category();
}  // namespace

ZRString ZRProjektDBBeteiligteItem::GetName() const {
  ZRFirmenAdresse* firm = m_firm.Get();
  return firm ? firm->GetName() : ZRString();
}

ZRProjektDBBO::ZRProjektDBBO() {
  m_bauherr.SetOwner(this);
  m_auftraggeber.SetOwner(this);
}

// The two participant items are absent from this list, so their default initializers bind them to
// the copy's own associations, not to those of other.
ZRProjektDBBO::ZRProjektDBBO(const ZRProjektDBBO& other)
    : ZRBO(other), m_bauherr(other.m_bauherr), m_auftraggeber(other.m_auftraggeber) {
  m_bauherr.SetOwner(this);
  m_auftraggeber.SetOwner(this);
}

void ZRProjektDBBO::DoDataExchange(ZRDataExchange& dx) {
  ZRBO::DoDataExchange(dx);
  const unsigned short cid = GetClassId();
  ZRString name = ZRBO::GetName();  // the own name, whatever an override answers
  dx.Exchange(kProjektDbTable, "BEZ", "m_name", name, cid);
  // The name was filled in before the exchange, so only a load brings back a value to store.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) SetName(name);
  m_bauherr.HandleKeytabThis(dx, kProjektDbTable, "BAUHERR", "ZRFirmenAdresse", "m_bauherr", nullptr, this, cid);
  m_auftraggeber.HandleKeytabThis(dx, kProjektDbTable, "AUFTRAGGEBER", "ZRFirmenAdresse", "m_auftraggeber", nullptr,
                                  this, cid);
}

int ZRProjektDBBO::SetBauherrFirma(ZRFirmenAdresse* firm) {
  if (!IsModifyAllowed(1)) return 0;
  m_bauherr = firm;
  SetModified(1);
  return 1;
}

int ZRProjektDBBO::SetAuftraggeberFirma(ZRFirmenAdresse* firm) {
  if (!IsModifyAllowed(1)) return 0;
  m_auftraggeber = firm;
  SetModified(1);
  return 1;
}
