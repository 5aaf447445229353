// The award data per cost type of offer and order LVs.

#include "lvkinds/ZRLVKartenWerte.h"

#include <vector>

// Holds the award rows of an LV in an aggregate and points at them from a dictionary for lookup by
// cost type. GetDict builds the dictionary on demand; from then on Add and Remove update both,
// until a load or Discard drops it and the next lookup builds it again.
void ZRLVKartenWerte::Exchange(ZRDataExchange& dx, ZRPersistent* owner) {
  m_aggr.HandleKeytabFor(dx, "ZRLVKartDaten", "m_foreignKey", nullptr, owner, "m_kartenWerteAggr", 0, 0, -1);
  // A load brings other rows: the dictionary is built anew over them.
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_dict.reset();
}

ZRLVKartenWerteDict* ZRLVKartenWerte::GetDict() {
  if (!m_dict) {
    auto dict = std::make_unique<ZRLVKartenWerteDict>(8);
    std::vector<ZRLVKartDaten*> rows;
    m_aggr.GetAll(rows);
    for (ZRLVKartDaten* row : rows)
      if (row && !row->IsDeleted())
        if (ZRKostenart* k = row->GetKostenart()) dict->SetAt(k, row);
    m_dict = std::move(dict);
  }
  return m_dict.get();
}

int ZRLVKartenWerte::Add(ZRLVKartDaten* row) {
  if (!row) return 0;
  m_aggr.Add(row);
  // An unbuilt dictionary needs no entry, since GetDict will read the row from the aggregate.
  if (m_dict)
    if (ZRKostenart* k = row->GetKostenart()) m_dict->SetAt(k, row);
  return 1;
}

void ZRLVKartenWerte::Remove(ZRLVKartDaten* row) {
  if (!row) return;
  if (m_dict) {
    // Backwards, because RemoveKey shortens the list. Comparing the row rather than its cost type
    // spares an entry that points at another row.
    for (int i = m_dict->GetCount() - 1; i >= 0; --i)
      if (m_dict->GetValueAt(i) == row) {
        ZRKostenart* key = m_dict->GetKeyAt(i);
        m_dict->RemoveKey(key);
      }
  }
  m_aggr.Remove(row);
}

ZRLVKartDaten* ZRLVKartenWerte::Find(ZRKostenart* k) {
  if (!k) return nullptr;
  ZRLVKartDaten** row = GetDict()->FindValue(k);
  return row ? *row : nullptr;
}

ZRLVKartDaten* ZRLVKartenWerte::FindOrCreate(ZRKostenart* k) {
  if (!k) return nullptr;
  if (ZRLVKartDaten* row = Find(k)) return row;
  auto* row = new ZRLVKartDaten(k);
  Add(row);
  return row;
}
