/*
 * Keeps document records in lists by object id, so instances with equal ids share one list; the
 * manager owns the records, and pointers it hands out end with RemoveDokumente.
 */
#include "platform/ZRDokumente.h"

#include "platform/ZRBO.h"

ZRDokumentManager theDokumentManager;

ZRDokumentStatus* ZRDokumentManager::AddDokument(const ZRBO* bo, const ZRString& name, const ZRPObjId& addRef) {
  if (!bo || bo->GetObjId().IsEmpty()) return nullptr;
  auto& list = m_byObject[bo->GetObjId()];
  // Each record is allocated on its own, so pointers returned earlier survive the list's growth.
  list.push_back(std::make_unique<ZRDokumentStatus>(name, addRef));
  return list.back().get();
}

int ZRDokumentManager::GetDokumente(const ZRBO* bo, ZRPtrArray<ZRDokumentStatus*>& out) const {
  if (!bo) return 0;
  auto it = m_byObject.find(bo->GetObjId());
  if (it == m_byObject.end()) return 0;
  for (const auto& d : it->second) out.Add(d.get());
  return static_cast<int>(it->second.size());
}

void ZRDokumentManager::RemoveDokumente(const ZRBO* bo) {
  if (bo) m_byObject.erase(bo->GetObjId());
}
