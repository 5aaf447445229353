// The LV's lists of cost lines whose cost type or hour type is still named by
// its key, and their resolution against the LV's structures.

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"

namespace {

// Keeps two lists of cost lines that wait for a cost type or an hour type they still name by key.
// The Add functions put a line next to others with the same key, and the Apply functions look the
// keys up in the structures of the LV's Grunddaten, set the object found on the line and drop the
// entry. What cannot be resolved stays listed for a later call. The cost-type list wraps each line
// in an entry that also carries a description, while the hour-type list holds the bare line
// pointers.
ZRString PendingCostKeyOf(ZRLVKostenAnsatzItem* line) { return line ? line->GetKostenartKey() : ZRString(); }
ZRString PendingHourKeyOf(ZRLVKostenAnsatzItem* line) { return line ? line->GetBASKey() : ZRString(); }

}  // namespace

// ---- cost-type keys ---------------------------------------------------------------------------

int ZRLV::IsInKostenartenKeys(const ZRString& key) const {
  // The key is read from the line at each search and not kept apart, so a line whose key changes
  // is found under the new key at once.
  for (size_t i = 0; i < m_pendingKostenartKeys.size(); ++i)
    if (PendingCostKeyOf(m_pendingKostenartKeys[i]->GetLine()) == key) return static_cast<int>(i);
  return -1;
}

int ZRLV::IsInKostenartenKeys(ZRLVKostenAnsatzItem* line) const {
  for (size_t i = 0; i < m_pendingKostenartKeys.size(); ++i)
    if (m_pendingKostenartKeys[i]->GetLine() == line) return static_cast<int>(i);
  return -1;
}

void ZRLV::AddKostenartenKey(ZRLVKostenAnsatzItem* line) {
  if (!line) return;
  const int same = IsInKostenartenKeys(line->GetKostenartKey());
  auto entry = std::make_unique<ZRLVneueKartenDaten>(line);
  // A new line goes in front of the first entry with its key: with keys A, B, B a further B lands
  // at index 1, and a new key goes to the end.
  if (same < 0) {
    m_pendingKostenartKeys.push_back(std::move(entry));
  } else {
    m_pendingKostenartKeys.insert(m_pendingKostenartKeys.begin() + same, std::move(entry));
  }
  SetModified(1);
}

void ZRLV::RemoveKostenartenKey(ZRLVKostenAnsatzItem* line) {
  const int index = IsInKostenartenKeys(line);
  if (index >= 0) m_pendingKostenartKeys.erase(m_pendingKostenartKeys.begin() + index);
}

void ZRLV::RemoveKostenartenKeys(const ZRString& key) {
  // Runs from the end, so an erase shifts only entries already looked at. The test i-- > 0 also
  // ends at once for an empty list, where an unsigned index could not go below zero.
  for (size_t i = m_pendingKostenartKeys.size(); i-- > 0;)
    if (PendingCostKeyOf(m_pendingKostenartKeys[i]->GetLine()) == key)
      m_pendingKostenartKeys.erase(m_pendingKostenartKeys.begin() + static_cast<long>(i));
}

ZRLVKostenAnsatzItem* ZRLV::GetKostenartenKeyAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_pendingKostenartKeys.size())) return nullptr;
  return m_pendingKostenartKeys[static_cast<size_t>(index)]->GetLine();
}

ZRString ZRLV::GetKostenartenBezAt(ZRLVKostenAnsatzItem* line) {
  const int index = IsInKostenartenKeys(line);
  // A line that is not listed gives an empty text and no error.
  return index < 0 ? ZRString() : m_pendingKostenartKeys[static_cast<size_t>(index)]->GetDescription();
}

void ZRLV::SetKostenartenBezAt(ZRLVKostenAnsatzItem* line, const ZRString& text) {
  const int index = IsInKostenartenKeys(line);
  if (index >= 0) m_pendingKostenartKeys[static_cast<size_t>(index)]->SetDescription(text);
}

void ZRLV::ResetKostenartenKeys() { m_pendingKostenartKeys.clear(); }

void ZRLV::ApplyKostenartenKeys() {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  auto* structure = gd ? dynamic_cast<ZRKostenstruktur*>(gd->GetKostenstrukturPtr()) : nullptr;
  if (!structure) return;
  const bool order = IsAuftragsLV() != 0;
  for (size_t i = m_pendingKostenartKeys.size(); i-- > 0;) {
    ZRLVKostenAnsatzItem* line = m_pendingKostenartKeys[i]->GetLine();
    ZRKostenart* k = line ? structure->GetKostenart(line->GetKostenartKey()) : nullptr;
    // An order LV takes any cost type found. Other LVs do not take a main cost type, and its line
    // keeps waiting with its key.
    if (!k || !(order || !k->IsHauptkostenart())) continue;
    // The key may be cleared only after the lookup above has used it; from here on the line holds
    // the cost type itself.
    line->SetKostenartKey(ZRString());
    line->SetKostenArt(k, 1);
    m_pendingKostenartKeys.erase(m_pendingKostenartKeys.begin() + static_cast<long>(i));
  }
}

// ---- hour-type keys ---------------------------------------------------------------------------

int ZRLV::IsInStundenartenKeys(const ZRString& key) const {
  for (size_t i = 0; i < m_pendingStundenartKeys.size(); ++i)
    if (PendingHourKeyOf(m_pendingStundenartKeys[i]) == key) return static_cast<int>(i);
  return -1;
}

int ZRLV::IsInStundenartenKeys(ZRLVKostenAnsatzItem* line) const {
  for (size_t i = 0; i < m_pendingStundenartKeys.size(); ++i)
    if (m_pendingStundenartKeys[i] == line) return static_cast<int>(i);
  return -1;
}

void ZRLV::AddStundenartenKey(ZRLVKostenAnsatzItem* line) {
  if (!line) return;
  const int same = IsInStundenartenKeys(line->GetBASKey());
  if (same < 0) {
    m_pendingStundenartKeys.push_back(line);
  } else {
    m_pendingStundenartKeys.insert(m_pendingStundenartKeys.begin() + same, line);
  }
  SetModified(1);
}

void ZRLV::RemoveStundenartenKey(ZRLVKostenAnsatzItem* line) {
  const int index = IsInStundenartenKeys(line);
  if (index >= 0) m_pendingStundenartKeys.erase(m_pendingStundenartKeys.begin() + index);
}

void ZRLV::RemoveStundenartenKeys(const ZRString& key) {
  for (size_t i = m_pendingStundenartKeys.size(); i-- > 0;)
    if (PendingHourKeyOf(m_pendingStundenartKeys[i]) == key)
      m_pendingStundenartKeys.erase(m_pendingStundenartKeys.begin() + static_cast<long>(i));
}

ZRLVKostenAnsatzItem* ZRLV::GetStundenartenKeyAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_pendingStundenartKeys.size())) return nullptr;
  return m_pendingStundenartKeys[static_cast<size_t>(index)];
}

void ZRLV::ApplyStundenartenKeys() {
  ZRLVGrunddaten* gd = GetLVGrunddaten();
  auto* structure = gd ? dynamic_cast<ZRStundenstruktur*>(gd->GetStundenstrukturPtr()) : nullptr;
  if (!structure) return;
  for (size_t i = m_pendingStundenartKeys.size(); i-- > 0;) {
    ZRLVKostenAnsatzItem* line = m_pendingStundenartKeys[i];
    ZRStundenart* h = line ? structure->GetStundenart(line->GetBASKey()) : nullptr;
    // A line without a match keeps both its key and its place, so the call can be repeated once
    // the structure knows the hour type.
    if (!h) continue;
    line->SetBASKey(ZRString());
    line->SetBAS(h);
    m_pendingStundenartKeys.erase(m_pendingStundenartKeys.begin() + static_cast<long>(i));
  }
}
