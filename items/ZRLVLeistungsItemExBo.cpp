// The external business object a service item's previous value comes from,
// and the replacement of a cost or hour type on the item's stored lines.

#include <filesystem>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "platform/ZRDatabase.h"

void ZRLVLeistungsItem::CreateExBoZuordnung(const ZRString& dbName, const ZRString& projName,
                                            const ZRString& boName) {
  // Assigning a new object drops the one held before, so a pointer taken from the earlier
  // m_exBoZuordnung must not be used after this call.
  m_exBoZuordnung = std::make_unique<ZRLVExBoZuordnung>(dbName, projName, boName, nullptr);
}

void ZRLVLeistungsItem::CreateExBoZuordnung(ZRLV* lv) {
  ZRString dbName, projName, boName;
  // Without an LV the three names stay empty, yet the object is still created.
  if (lv) {
    if (ZRDatabase* db = lv->GetDatabase()) {
      dbName = db->GetDatabaseName();
      // A project is named by its file.
      projName = ZRString(std::filesystem::path(std::string(dbName)).stem().string());
    }
    boName = lv->GetName();
  }
  CreateExBoZuordnung(dbName, projName, boName);
}

// Only the stored tree is changed, on its first two levels: main lines and the lines directly
// under them.
void ZRLVLeistungsItem::ElementeErsetzen(ZRKostenart* oldElement, ZRKostenart* newElement, int byCostType) {
  if (!IsLVItemPosition() && !IsLVItemInternPosition()) return;
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  if (!root) return;
  auto replace = [&](ZRLVKostenAnsatzItem* line) {
    if (byCostType) {
      // A null oldElement matches lines without a cost type here, while the branch below skips
      // lines without a BAS.
      if (line->GetKostenArt() == oldElement) line->SetKostenArt(newElement, 1);
    } else if (line->GetBAS() && line->GetBAS() == oldElement) {
      line->SetBAS(dynamic_cast<ZRStundenart*>(newElement));
    }
  };
  for (int i = 0; i < root->ZRNode::GetNumChilds(); ++i) {
    auto* main = dynamic_cast<ZRLVKostenAnsatzItem*>(root->ZRNode::GetChildAt(i));
    if (!main) continue;
    replace(main);
    for (int j = 0; j < main->ZRNode::GetNumChilds(); ++j)
      if (auto* sub = dynamic_cast<ZRLVKostenAnsatzItem*>(main->ZRNode::GetChildAt(j))) replace(sub);
  }
}
