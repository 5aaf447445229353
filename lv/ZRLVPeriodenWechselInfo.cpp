/*
 * Copies, releases and inspects the records of a period change, which form an ownership tree: the
 * change owns its shares, and each share owns its collections. Copying runs down that tree through
 * CopyFrom, and the destructors run down it through Release. Assignment uses both: it builds a
 * full copy, releases the old contents and swaps the copy in. Callers reach a share's collections
 * by slot number, which the accessors check and map to an array index.
 */
#include "lv/ZRLVPeriodenWechselInfo.h"

#include "support/ZRException.h"

namespace {

// The element's own copy constructor decides the depth: for a share record it runs CopyFrom and so
// duplicates all its collections. Null stays null, so an unset slot is still unset in the copy.
template <class T>
T* CopyOfPeriodenWechselInfo(const T* p) {
  return p ? new T(*p) : nullptr;
}

ZRLVAnteilPeriodenWechselInfo::NtHash* CopyNt(const ZRLVAnteilPeriodenWechselInfo::NtHash* hash) {
  if (!hash) return nullptr;
  auto* copy = new ZRLVAnteilPeriodenWechselInfo::NtHash(*hash);
  // The copied hash still points to the source's inner hashes until this loop replaces them;
  // without it both records would delete the same ones. The keys stay shared, since the cost types
  // are not owned.
  for (int i = 0; i < copy->GetSize(); ++i) copy->SetValueAt(i, CopyOfPeriodenWechselInfo(copy->GetValueAt(i)));
  return copy;
}

ZRLVPeriodenWechselInfo::ShareHash* CopyOfShares(const ZRLVPeriodenWechselInfo::ShareHash* hash) {
  if (!hash) return nullptr;
  auto* copy = new ZRLVPeriodenWechselInfo::ShareHash(*hash);
  for (int i = 0; i < copy->GetSize(); ++i) copy->SetValueAt(i, CopyOfPeriodenWechselInfo(copy->GetValueAt(i)));
  return copy;
}

// The caller decides what is valid; the range 1 to 32 is only what the error reports. NtSlot(15)
// is refused although 15 lies within it.
void CheckSlot(bool ok, int slot) {
  if (!ok) RaiseRangeError(1, 32, slot, "ZRLVAnteilPeriodenWechselInfo", 2006);
}

}  // namespace

// ---- the share of one item -----------------------------------------------------------------------------

ZRLVAnteilPeriodenWechselInfo::ZRLVAnteilPeriodenWechselInfo(const ZRLVAnteilPeriodenWechselInfo& other) {
  CopyFrom(other);
}

ZRLVAnteilPeriodenWechselInfo& ZRLVAnteilPeriodenWechselInfo::operator=(const ZRLVAnteilPeriodenWechselInfo& other) {
  if (this != &other) {
    // Copying before Release keeps the old contents intact if the copy throws.
    ZRLVAnteilPeriodenWechselInfo copy(other);
    Release();
    // Takes the copy's collections over; the copy is left without them.
    for (int i = 0; i < 11; ++i) std::swap(m_cost[i], copy.m_cost[i]);
    for (int i = 0; i < 3; ++i) std::swap(m_nt[i], copy.m_nt[i]);
    std::swap(m_cost15, copy.m_cost15);
    for (int i = 0; i < 4; ++i) std::swap(m_hours[i], copy.m_hours[i]);
    for (int i = 0; i < 4; ++i) std::swap(m_collections[i], copy.m_collections[i]);
    std::swap(m_percents, copy.m_percents);
    for (int i = 0; i < 7; ++i) m_numbers[i] = copy.m_numbers[i];
    m_value = copy.m_value;
  }
  return *this;
}

ZRLVAnteilPeriodenWechselInfo::~ZRLVAnteilPeriodenWechselInfo() { Release(); }

// Overwrites the pointers without freeing them, so it may only run on a fresh object whose slots
// are still null.
void ZRLVAnteilPeriodenWechselInfo::CopyFrom(const ZRLVAnteilPeriodenWechselInfo& other) {
  for (int i = 0; i < 11; ++i) m_cost[i] = CopyOfPeriodenWechselInfo(other.m_cost[i]);
  for (int i = 0; i < 3; ++i) m_nt[i] = CopyNt(other.m_nt[i]);
  m_cost15 = CopyOfPeriodenWechselInfo(other.m_cost15);
  for (int i = 0; i < 4; ++i) m_hours[i] = CopyOfPeriodenWechselInfo(other.m_hours[i]);
  for (int i = 0; i < 4; ++i) m_collections[i] = CopyOfPeriodenWechselInfo(other.m_collections[i]);
  m_percents = CopyOfPeriodenWechselInfo(other.m_percents);
  for (int i = 0; i < 7; ++i) m_numbers[i] = other.m_numbers[i];
  m_value = other.m_value;
}

void ZRLVAnteilPeriodenWechselInfo::Release() {
  // Takes the pointer by reference so that the member itself becomes null and a second Release
  // finds nothing to delete.
  auto drop = [](auto*& p) {
    delete p;
    p = nullptr;
  };
  drop(m_cost[0]);
  for (int slot = 6; slot <= 11; ++slot) drop(m_cost[slot - 1]);
  drop(m_collections[20 - 20]);
  drop(m_collections[21 - 20]);
  for (int slot = 22; slot <= 23; ++slot) drop(m_collections[slot - 20]);
  drop(m_percents);
  for (NtHash*& nt : m_nt) {
    ClearNTCosts(nt);
    nt = nullptr;
  }
  // Together with slots 1 and 6 to 11 above, this covers all eleven entries of m_cost.
  for (int slot : {2, 3, 5, 4}) drop(m_cost[slot - 1]);
  drop(m_cost15);
  for (HourHash*& h : m_hours) drop(h);
}

ZRLVAnteilPeriodenWechselInfo::CostHash*& ZRLVAnteilPeriodenWechselInfo::CostSlot(int slot) {
  CheckSlot((slot >= 1 && slot <= 11) || slot == 15, slot);
  // Slot 15 lies beyond the NT slots 12 to 14, so it has its own member; slot 11 maps to
  // m_cost[10].
  return slot == 15 ? m_cost15 : m_cost[slot - 1];
}

ZRLVAnteilPeriodenWechselInfo::NtHash*& ZRLVAnteilPeriodenWechselInfo::NtSlot(int slot) {
  CheckSlot(slot >= 12 && slot <= 14, slot);
  return m_nt[slot - 12];
}

ZRLVAnteilPeriodenWechselInfo::HourHash*& ZRLVAnteilPeriodenWechselInfo::HourSlot(int slot) {
  CheckSlot(slot >= 16 && slot <= 19, slot);
  return m_hours[slot - 16];
}

ZRLVAnteilPeriodenWechselInfo::Collection*& ZRLVAnteilPeriodenWechselInfo::CollectionSlot(int slot) {
  CheckSlot(slot >= 20 && slot <= 23, slot);
  return m_collections[slot - 20];
}

ZRNumber& ZRLVAnteilPeriodenWechselInfo::NumberSlot(int slot) {
  CheckSlot(slot >= 25 && slot <= 31, slot);
  return m_numbers[slot - 25];
}

// Values are tested one by one and not summed, so 5 and -5 do not cancel out.
bool ZRLVAnteilPeriodenWechselInfo::IsAllNaN(const CostHash& hash) {
  for (int i = 0; i < hash.GetSize(); ++i) {
    const ZRNumber v = hash.GetValueAt(i);
    if (!v.IsEmpty() && !v.IsZero()) return false;
  }
  return true;
}

bool ZRLVAnteilPeriodenWechselInfo::IsAllNaNnt(const NtHash& hash) {
  for (int i = 0; i < hash.GetSize(); ++i) {
    const NtInner* inner = hash.GetValueAt(i);
    if (!inner) continue;
    for (int j = 0; j < inner->GetSize(); ++j) {
      const ZRNumber v = inner->GetValueAt(j).GetValue();
      if (!v.IsEmpty() && !v.IsZero()) return false;
    }
  }
  return true;
}

bool ZRLVAnteilPeriodenWechselInfo::IsEmpty() const {
  // Slot 1 counts as soon as it has an entry: a single zero there makes the record non-empty,
  // while in slot 2 it would not.
  if (m_cost[0] && !m_cost[0]->IsEmpty()) return false;
  for (int slot : {2, 3, 5, 4, 6, 7, 8, 9, 10, 11}) {
    const CostHash* h = m_cost[slot - 1];
    if (h && !h->IsEmpty() && !IsAllNaN(*h)) return false;
  }
  for (const NtHash* h : m_nt)
    if (h && !h->IsEmpty() && !IsAllNaNnt(*h)) return false;
  if (m_cost15 && !m_cost15->IsEmpty() && !IsAllNaN(*m_cost15)) return false;
  for (int slot = 17; slot <= 19; ++slot) {
    const HourHash* h = m_hours[slot - 16];
    if (h && !h->IsEmpty()) return false;
  }
  for (const Collection* c : m_collections)
    if (c && !c->IsEmpty()) return false;
  if (m_percents && !m_percents->IsEmpty()) return false;
  for (int slot : {26, 27, 30, 31, 28, 29})
    if (!m_numbers[slot - 25].ValueOrZero().IsZero()) return false;
  return true;
}

// The pointer comes by value, so the caller's own copy dangles afterwards and must be reset, as
// Release does.
void ZRLVAnteilPeriodenWechselInfo::ClearNTCosts(NtHash* hash) {
  if (!hash) return;
  for (int i = 0; i < hash->GetSize(); ++i) delete hash->GetValueAt(i);
  delete hash;
}

// ---- the shares of one period change --------------------------------------------------------------------

ZRLVPeriodenWechselInfo::ZRLVPeriodenWechselInfo(const ZRLVPeriodenWechselInfo& other) { CopyFrom(other); }

ZRLVPeriodenWechselInfo& ZRLVPeriodenWechselInfo::operator=(const ZRLVPeriodenWechselInfo& other) {
  if (this != &other) {
    ZRLVPeriodenWechselInfo copy(other);
    Release();
    std::swap(m_shares, copy.m_shares);
    std::swap(m_childShares, copy.m_childShares);
    std::swap(m_shareArray, copy.m_shareArray);
    m_from = copy.m_from;
    m_to = copy.m_to;
    m_reference = copy.m_reference;
  }
  return *this;
}

ZRLVPeriodenWechselInfo::~ZRLVPeriodenWechselInfo() { Release(); }

void ZRLVPeriodenWechselInfo::CopyFrom(const ZRLVPeriodenWechselInfo& other) {
  m_shares = CopyOfShares(other.m_shares);
  m_childShares = CopyOfShares(other.m_childShares);
  if (other.m_shareArray) {
    m_shareArray = new ShareArray;
    // Null entries are added as null, so each index matches the source.
    for (int i = 0; i < other.m_shareArray->GetSize(); ++i) m_shareArray->Add(CopyOfPeriodenWechselInfo(other.m_shareArray->GetAt(i)));
  }
  m_from = other.m_from;
  m_to = other.m_to;
  m_reference = other.m_reference;
}

// A record may sit in only one of the two hashes or the array, and only once, or it would be
// deleted twice. The keys of the hashes are left alone.
void ZRLVPeriodenWechselInfo::Release() {
  for (ShareHash** hash : {&m_shares, &m_childShares}) {
    if (!*hash) continue;
    for (int i = 0; i < (*hash)->GetSize(); ++i) delete (*hash)->GetValueAt(i);
    delete *hash;
    *hash = nullptr;
  }
  if (m_shareArray) {
    for (int i = 0; i < m_shareArray->GetSize(); ++i) delete m_shareArray->GetAt(i);
    delete m_shareArray;
    m_shareArray = nullptr;
  }
}
