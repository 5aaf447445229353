// The LV report data source: the lookups of its field catalogue (project
// database, builder-owner and client firms, quantity chain of an internal
// position).

#include "lv/ZRLV.h"
#include "reports/ZRLVReportInterface.h"

ZRBO* ZRLVReportInterface::GetProjektDBBO() { return nullptr; }

ZRPersistent* ZRLVReportInterface::GetBauherrFirma() { return nullptr; }

ZRPersistent* ZRLVReportInterface::GetAuftraggeberFirma() { return nullptr; }

ZRNumber ZRLVReportInterface::GetInternPosMenge(ZRLVItem* item) {
  auto* service = dynamic_cast<ZRLVLeistungsItem*>(item);
  if (!service || !service->IsLVItemInternPosition()) return ZRNumber();
  ZRNumber quantity = service->GetMenge(0);
  for (ZRLVLeistungsItem* inHand = service; inHand && inHand->IsLVItemInternPosition();) {
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(inHand->GetParentItem());
    if (!parent) break;
    const ZRNumber factor = parent->GetMenge(0);
    quantity = quantity.IsEmpty() || factor.IsEmpty() ? ZRNumber() : ZRNumber(quantity.ToDouble() * factor.ToDouble());
    inHand = parent;
  }
  return quantity;
}
