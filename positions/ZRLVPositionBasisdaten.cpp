// The base-data records of positions, as the cost lines and the records'
// own formulas look them up by number.

#include <algorithm>

#include "costestimate/ZRLVBasisdatenIpd.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

void ZRLVPosition::AddToBasisDatenIpd(ZRLVBasisdatenIpd* record) {
  auto& list = m_basisdatenIpd.records;
  if (record && std::find(list.begin(), list.end(), record) == list.end()) list.push_back(record);
}

ZRLVBasisdatenIpd* ZRLVPosition::GetBasisdatenReferenz(const ZRNumber& number) {
  if (number.IsEmpty()) return nullptr;
  for (ZRLVBasisdatenIpd* record : m_basisdatenIpd.records)
    if (record->GetOz() == number) return record;
  return nullptr;
}

ZRNumber ZRLVPosition::GetBasisdatenMenge(const ZRNumber& number) {
  ZRLVBasisdatenIpd* record = GetBasisdatenReferenz(number);
  return record ? ZRNumber(record->GetMenge()) : ZRNumber();
}

ZRLVBasisdatenIpd* ZRLVInternPosition::GetBasisdatenReferenz(const ZRNumber& number) {
  ZRLVPosition* position = GetPosition();
  return position ? position->GetBasisdatenReferenz(number) : nullptr;
}

ZRNumber ZRLVInternPosition::GetBasisdatenMenge(const ZRNumber& number) {
  ZRLVPosition* position = GetPosition();
  return position ? position->GetBasisdatenMenge(number) : ZRNumber(0);
}
