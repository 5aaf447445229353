// The LV's lists of cost lines whose cost type or hour type is still named by
// its key, and their resolution against the LV's structures.

#include <algorithm>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace {

void AddOnceKostenartenKeys(std::vector<ZRLVKostenAnsatzItem*>& list, ZRLVKostenAnsatzItem* line) {
  if (line && std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
}

}  // namespace

void ZRLV::AddKostenartenKey(ZRLVKostenAnsatzItem* line) { AddOnceKostenartenKeys(m_pendingKostenartKeys, line); }
void ZRLV::AddStundenartenKey(ZRLVKostenAnsatzItem* line) { AddOnceKostenartenKeys(m_pendingStundenartKeys, line); }

void ZRLV::ApplyKostenartenKeys() {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  auto* structure = gd ? dynamic_cast<ZRKostenstruktur*>(gd->GetKostenstrukturPtr()) : nullptr;
  if (!structure) return;
  const bool order = IsAuftragsLV() != 0;
  for (size_t i = m_pendingKostenartKeys.size(); i-- > 0;) {
    ZRLVKostenAnsatzItem* line = m_pendingKostenartKeys[i];
    ZRKostenart* k = structure->GetKostenart(line->GetKostenartKey());
    if (!k || !(order || !k->IsHauptkostenart())) continue;
    line->SetKostenartKey(ZRString());
    line->SetKostenArt(k, 1);
    m_pendingKostenartKeys.erase(m_pendingKostenartKeys.begin() + static_cast<long>(i));
  }
}

void ZRLV::ApplyStundenartenKeys() {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  auto* structure = gd ? dynamic_cast<ZRStundenstruktur*>(gd->GetStundenstrukturPtr()) : nullptr;
  if (!structure) return;
  for (size_t i = m_pendingStundenartKeys.size(); i-- > 0;) {
    ZRLVKostenAnsatzItem* line = m_pendingStundenartKeys[i];
    ZRStundenart* h = structure->GetStundenart(line->GetBASKey());
    if (!h) continue;
    line->SetBASKey(ZRString());
    line->SetBAS(h);
    m_pendingStundenartKeys.erase(m_pendingStundenartKeys.begin() + static_cast<long>(i));
  }
}
