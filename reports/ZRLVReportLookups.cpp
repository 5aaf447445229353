// The LV report data source: the lookups of its field catalogue (project
// database, builder-owner and client firms, quantity chain of an internal
// position) and the address view.

#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRHNNLGSItem.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRProjektDB.h"
#include "reports/ZRLVReportAdresse.h"
#include "reports/ZRLVReportInterface.h"

// Follows the chain from LV to project to the category of the project-database class and returns
// that category's active object. The first missing link ends it with null, so the firm lookups
// below need no checks of their own on the LV or the project.
ZRBO* ZRLVReportInterface::GetProjektDBBO() {
  ZRLV* lv = GetLV();
  ZRProjekt* project = lv ? lv->GetProject() : nullptr;
  if (!project) return nullptr;
  ZRBOCategory* category = project->GetBOCategory(ZRProjektDBBO::GetThisClass(), false);
  return category ? project->GetActiveBO(category, false) : nullptr;
}

ZRPersistent* ZRLVReportInterface::GetBauherrFirma() {
  // The cast gives null both for a missing object and for one of another class, so either case
  // ends in a null firm.
  auto* database = dynamic_cast<ZRProjektDBBO*>(GetProjektDBBO());
  ZRProjektDBBeteiligteItem* participant = database ? database->GetBauherr() : nullptr;
  return participant ? participant->GetFirma() : nullptr;
}

ZRPersistent* ZRLVReportInterface::GetAuftraggeberFirma() {
  auto* database = dynamic_cast<ZRProjektDBBO*>(GetProjektDBBO());
  ZRProjektDBBeteiligteItem* participant = database ? database->GetAuftraggeber() : nullptr;
  return participant ? participant->GetFirma() : nullptr;
}

// Compares addresses: the project has to name this very LV object for the LV. An LV without a
// project gives false.
bool ZRLVReportInterface::IsLVForPUNR(ZRLV* lv) {
  ZRProjekt* project = lv ? lv->GetProject() : nullptr;
  return project && project->GetBoForPUNR(lv) == lv;
}

// Multiplies the quantities up the parent chain, up to and including the first ancestor that is no
// internal position. An internal position of 2 inside one of 3 under a position of 10 gives 2 * 3
// = 6, then 6 * 10 = 60, and stops at the position.
ZRNumber ZRLVReportInterface::GetInternPosMenge(ZRLVItem* item) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!service || !service->IsLVItemInternPosition()) return ZRNumber();
  ZRNumber quantity = service->GetMenge(0);
  for (ZRLVLeistungsItem* inHand = service; inHand && inHand->IsLVItemInternPosition();) {
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(inHand->GetParentItem());
    // A parent of another kind ends the chain; the product reached so far is the result.
    if (!parent) break;
    const ZRNumber factor = parent->GetMenge(0);
    // One empty quantity empties the whole product, and it stays empty, since later rounds test it
    // again. An empty quantity therefore never counts as 0 or 1.
    quantity = quantity.IsEmpty() || factor.IsEmpty() ? ZRNumber() : ZRNumber(quantity.ToDouble() * factor.ToDouble());
    inHand = parent;
  }
  return quantity;
}

// ---- the address view ------------------------------------------------------------------------------

ZRLVReportAdresse::ZRLVReportAdresse(ZRPersistent* object) {
  if (!object) return;
  const char* className = object->GetRuntimeClass() ? object->GetRuntimeClass()->m_className : nullptr;
  if (!className) return;
  // Asks IsKindOf only about a class name the class manager knows. The two branches exclude each
  // other, so at most one of m_company and m_item is set here, and an object of another class sets
  // neither.
  if (theClassManager.GetRuntimeClass("ZRFirmenAdresse") && theClassManager.IsKindOf(className, "ZRFirmenAdresse")) {
    m_company = dynamic_cast<ZRAdressBase*>(object);
  } else if (theClassManager.GetRuntimeClass("ZRHNNLGSItem") && theClassManager.IsKindOf(className, "ZRHNNLGSItem")) {
    m_item = dynamic_cast<ZRHNNLGSItem*>(object);
  }
}

// The company addresses of this library keep name, postcodes and town; their
// street, PO box, builder-owner number and extra lines read as empty texts.
ZRString ZRLVReportAdresse::GetName() const {
  // Every getter falls back to an empty text when neither kind of address was recognised.
  return m_company ? m_company->GetName() : m_item ? m_item->GetFirma() : ZRString();
}
ZRString ZRLVReportAdresse::GetOrt() const {
  return m_company ? m_company->GetOrt() : m_item ? m_item->GetOrt() : ZRString();
}
ZRString ZRLVReportAdresse::GetStrasse() const { return m_item ? m_item->GetStrasse() : ZRString(); }
ZRString ZRLVReportAdresse::GetPlzStrasse() const {
  return m_company ? m_company->GetPlzStr() : m_item ? m_item->GetPLZStrasse() : ZRString();
}
ZRString ZRLVReportAdresse::GetPlzPostfach() const {
  return m_company ? m_company->GetPlzPf() : m_item ? m_item->GetPLZPostfach() : ZRString();
}
ZRString ZRLVReportAdresse::GetPostfach() const { return m_item ? m_item->GetPostfach() : ZRString(); }
ZRString ZRLVReportAdresse::GetBauherrenNr() const { return ZRString(); }
ZRString ZRLVReportAdresse::GetZusatz1() const { return m_item ? m_item->GetZusatz1() : ZRString(); }
ZRString ZRLVReportAdresse::GetZusatz2() const { return m_item ? m_item->GetZusatz2() : ZRString(); }
ZRString ZRLVReportAdresse::GetZusatz3() const { return m_item ? m_item->GetZusatz3() : ZRString(); }
