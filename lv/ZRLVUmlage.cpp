// The LV's surcharges (allocations) per item and cost type from its linked
// offer, its final sheet or the cost type, the final-sheet rows that
// SetUmlage replaces, and the award calculation and limit factors per cost
// type.

#include <typeinfo>

#include "costestimate/ZRLVKostenartKey.h"
#include "costestimate/ZRLVUmlage.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVAggregates.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRModelObject.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosition.h"

namespace {

constexpr long kOfferSurchargeValue = 8104;
constexpr long kActionEndblattUmlage = 7256;

// The surcharge of a row: normal or need positions.
ZRNumber RowValue(ZRLVUmlagePersistent* row, bool need) {
  if (!row) return {};
  return need ? row->GetWertBPos() : row->GetWertNPos();
}

ZRNumber SheetValue(ZRLVEndblattUmlageDict* d, ZRKostenart* k, const ZRString& currency, int all, bool need) {
  if (!d) return {};
  if (all) {
    ZRNumber sum;
    for (int i = 0; i < d->GetCount(); ++i)
      if (d->GetKeyAt(i).GetKostenart() == k) sum = SumIgnoringEmpty(sum, RowValue(d->GetValueAt(i), need));
    return sum;
  }
  if (ZRLVUmlagePersistent** row = d->FindValue(ZRLVKostenartKey(nullptr, k, currency))) return RowValue(*row, need);
  if (ZRLVUmlagePersistent** row = d->FindValue(ZRLVKostenartKey(nullptr, k, ZRString()))) return RowValue(*row, need);
  return {};
}

}  // namespace

// ---- final sheet -------------------------------------------------------------------------------

ZRLVEndblattUmlageDict* ZRLV::GetEndblattUmlageDict() {
  // Only the offer kind keeps a final sheet; it reads its stored rows once.
  if (!IsAngebotLV() || !m_aggr) return nullptr;
  if (!m_aggr->m_endblattUmlageDict) {
    auto dict = std::make_unique<ZRLVEndblattUmlageDict>(8);
    std::vector<ZRLVUmlagePersistent*> rows;
    m_aggr->m_enblattUmlageAggr.GetAll(rows);
    for (ZRLVUmlagePersistent* row : rows)
      if (row && !row->IsDeleted()) dict->SetAt(ZRLVKostenartKey(nullptr, row->GetKostenart(), row->GetCurrStr()), row);
    m_aggr->m_endblattUmlageDict = std::move(dict);
  }
  return m_aggr->m_endblattUmlageDict.get();
}

ZRNumber ZRLV::GetEndblattUmlage(ZRKostenart* k, const ZRString& currency, int all) {
  return SheetValue(GetEndblattUmlageDict(), k, currency, all, false);
}

ZRNumber ZRLV::GetEndblattBedarfsUmlage(ZRKostenart* k, const ZRString& currency, int all) {
  return SheetValue(GetEndblattUmlageDict(), k, currency, all, true);
}

ZRNumber ZRLV::GetEndblattKostenstrukturUmlage(long& source, ZRKostenart* k, const ZRString& currency, int all) {
  if (GetEndblatt()) {
    source = 2;
    return GetEndblattUmlage(k, currency, all);
  }
  if (k) {
    source = 1;
    return k->GetZuschlag();
  }
  source = 0;
  return {};
}

ZRNumber ZRLV::GetEndblattKostenstrukturBedarfsUmlage(long& source, ZRKostenart* k, const ZRString& currency,
                                                      int all) {
  if (GetEndblatt()) {
    source = 2;
    return GetEndblattBedarfsUmlage(k, currency, all);
  }
  if (k) {
    source = 1;
    return k->GetZuschlag();
  }
  source = 0;
  return {};
}

namespace {

// The item a surcharge is asked for (an internal position stands for its
// position); null when it takes none.
ZRLVLeistungsItem* SurchargedItem(ZRLVLeistungsItem* item) {
  if (item && item->IsLVItemInternPosition()) item = static_cast<ZRLVInternPosition*>(item)->GetPosition();
  if (!item || item->IsZuschlagsfrei() || item->IsStundenlohn()) return nullptr;
  return item;
}

bool IsNeedPosition(ZRLVLeistungsItem* item) {
  return item->IsLVItemPosition() && (item->IsBedarfspositionMitGP() || item->IsBedarfspositionOhneGP());
}

}  // namespace

int ZRLV::GetUmlageClass(ZRLVLeistungsItem* item) {
  // A plain position (the item a run asks for nearly every sum) compares its
  // kind flags as characters: its kind getters each make a text of the flag
  // to compare it. A variant's flags are its base's either way (FlagChar).
  if (item && &typeid(*item) == &typeid(ZRLVPosition)) {
    const auto* position = static_cast<const ZRLVPosition*>(item);
    // One that is no variant reads its own three characters straight from its
    // array; a character counts only under its flag's definition, as the
    // getters read it, which is asked only when the character would count. A
    // variant's flags are its base's, found by the getters below.
    constexpr int first = ZRLVPosition::kFirstFlagId;
    const char* flags = position->ZRLVLeistungsItem::GetFlagArray();
    const int count = position->GetNumFlags();
    if (flags && 22 - first < count && flags[22 - first] != 'V') {
      auto own = [position, flags, count](int id, char a, char b) {
        const int index = id - first;
        return index >= 0 && index < count && (flags[index] == a || flags[index] == b) &&
               position->GetFlagDefinition(index);
      };
      // GetFlag answers 1 for a stored '1' and for a stored byte 1 alike.
      if (own(10, '1', '\x01') || own(0, 'S', 'S')) return 0;
      if (GetAngebot()) return -1;
      return own(1, 'M', 'E') ? 2 : 1;
    }
    if (position->ZRLVPosition::GetFlag(10) == 1 || position->FlagChar(0) == 'S') return 0;
    if (GetAngebot()) return -1;
    const char need = position->FlagChar(1);
    return need == 'M' || need == 'E' ? 2 : 1;
  }
  item = SurchargedItem(item);
  if (!item) return 0;
  if (GetAngebot()) return -1;
  return IsNeedPosition(item) ? 2 : 1;
}

ZRNumber ZRLV::GetUmlage(ZRLVLeistungsItem* item, long& source, ZRKostenart* k, const ZRString& currency, int all) {
  source = 0;
  item = SurchargedItem(item);
  if (!item) return {};
  ZRLV* sheetLV = this;
  if (IsAngebotsKopie())
    if (ZRLV* src = GetSourceLV()) sheetLV = src;
  const bool need = IsNeedPosition(item);
  if (ZRBO* offer = GetAngebot()) {
    ZRLVLeistungsItem* asked = item;
    if (item->IsVariantpos()) {
      asked = item->GetBasispos();
      if (!asked) return {};
    }
    ZRLVUmlageRequest request;
    request.item = asked;
    request.kostenart = k;
    request.need = need ? 1 : 0;
    offer->GetValue(kOfferSurchargeValue, &request);
    if (!request.result.IsEmpty()) {
      source = 3;
      return request.result;
    }
  }
  return need ? sheetLV->GetEndblattKostenstrukturBedarfsUmlage(source, k, currency, all)
              : sheetLV->GetEndblattKostenstrukturUmlage(source, k, currency, all);
}

void ZRLV::SetUmlage(ZRBO* finalSheet, const ZRArray<ZRLVUmlage>& surcharges) {
  if (!m_aggr || !IsModifyAllowed(1)) return;
  // The former rows go (the next save deletes them), then the dictionary.
  if (m_aggr->m_endblattUmlageDict) {
    for (int i = 0; i < m_aggr->m_endblattUmlageDict->GetCount(); ++i)
      if (ZRLVUmlagePersistent* row = m_aggr->m_endblattUmlageDict->GetValueAt(i))
        m_aggr->m_enblattUmlageAggr.Remove(row);
    m_aggr->m_endblattUmlageDict.reset();
  } else {
    // Rows stored but never read into the dictionary are replaced as well.
    std::vector<ZRLVUmlagePersistent*> rows;
    m_aggr->m_enblattUmlageAggr.GetAll(rows);
    for (ZRLVUmlagePersistent* row : rows) m_aggr->m_enblattUmlageAggr.Remove(row);
  }
  auto dict = std::make_unique<ZRLVEndblattUmlageDict>(8);
  for (int i = 0; i < surcharges.GetSize(); ++i) {
    const ZRLVUmlage& u = surcharges.ElementAt(i);
    ZRKostenart* k = u.GetKostenartPtr();
    if (!k || (u.GetZuschlag().IsEmpty() && u.GetZuschlagBedarfsposition().IsEmpty())) continue;
    const ZRLVKostenartKey key(nullptr, k, u.GetCurrencyString());
    // A second entry under one key takes the place of the first.
    if (ZRLVUmlagePersistent** former = dict->FindValue(key)) m_aggr->m_enblattUmlageAggr.Remove(*former);
    auto* row = new ZRLVUmlagePersistent;
    row->SetKostenart(k);
    row->SetCurrStr(u.GetCurrencyString());
    row->SetWertNPos(u.GetZuschlag());
    row->SetWertBPos(u.GetZuschlagBedarfsposition());
    m_aggr->m_enblattUmlageAggr.Add(row);
    dict->SetAt(key, row);
  }
  m_aggr->m_endblattUmlageDict = std::move(dict);
  SetEndblatt(finalSheet);
  SetModified(1);
  MustRecalc(this, 0, nullptr);
  ZRPtrArray<ZRBO*> locked;
  // Whatever happens after the lock, the offer objects are let go again.
  korvel::ScopeExit unlock([&] {
    try {
      UnLockReferenceBo(locked, 0);
    } catch (...) {
      // A failed save of an offer object still unlocks the rest.
      for (ZRBO* bo : locked)
        if (bo) bo->Unlock();
    }
  });
  if (LockReferenceBo(theClassManager.GetRuntimeClass("ZRAngebot"), locked))
    theActionPool.ExecuteActionsFor(this, kActionEndblattUmlage, kActionEndblattUmlage, nullptr);
}

// ---- award calculation and limit factors ---------------------------------------------------------

ZRLVKSIVDict* ZRLV::GetKSIVVergabeFaktorDict() {
  if (!m_aggr) return nullptr;
  if (!m_aggr->m_ksivDict) {
    auto dict = std::make_unique<ZRLVKSIVDict>(8);
    std::vector<ZRLVKSIVVergabeBerechnungsFaktor*> rows;
    m_aggr->m_KSIVVergabeFaktorenAggr.GetAll(rows);
    for (ZRLVKSIVVergabeBerechnungsFaktor* row : rows)
      if (row && !row->IsDeleted() && row->GetKostenart()) dict->SetAt(row->GetKostenart(), row);
    m_aggr->m_ksivDict = std::move(dict);
  }
  return m_aggr->m_ksivDict.get();
}

ZRNumber ZRLV::GetKSIVVergabeFaktor(ZRKostenart* k) {
  ZRLVKSIVDict* d = k ? GetKSIVVergabeFaktorDict() : nullptr;
  ZRLVKSIVVergabeBerechnungsFaktor** row = d ? d->FindValue(k) : nullptr;
  return row && *row ? (*row)->GetVergabeFaktor() : ZRNumber();
}

ZRNumber ZRLV::GetKSIVGrenzwertFaktor(ZRKostenart* k) {
  ZRLVKSIVDict* d = k ? GetKSIVVergabeFaktorDict() : nullptr;
  ZRLVKSIVVergabeBerechnungsFaktor** row = d ? d->FindValue(k) : nullptr;
  return row && *row ? (*row)->GetGrenzwertFaktor() : ZRNumber();
}

namespace {

ZRLVKSIVVergabeBerechnungsFaktor* KsivRow(ZRLV& lv, ZRDbAggrSet<ZRLVKSIVVergabeBerechnungsFaktor>& set,
                                          ZRKostenart* k) {
  ZRLVKSIVDict* d = lv.GetKSIVVergabeFaktorDict();
  if (!d || !k) return nullptr;
  if (ZRLVKSIVVergabeBerechnungsFaktor** row = d->FindValue(k)) return *row;
  auto* row = new ZRLVKSIVVergabeBerechnungsFaktor;
  row->SetKostenart(k);
  set.Add(row);
  d->SetAt(k, row);
  return row;
}

}  // namespace

void ZRLV::SetKSIVVergabeFaktor(ZRKostenart* k, ZRNumber f) {
  if (!m_aggr || !IsModifyAllowed(1)) return;
  if (ZRLVKSIVVergabeBerechnungsFaktor* row = KsivRow(*this, m_aggr->m_KSIVVergabeFaktorenAggr, k))
    row->SetVergabeFaktor(f);
}

void ZRLV::SetKSIVGrenzwertFaktor(ZRKostenart* k, ZRNumber g) {
  if (!m_aggr || !IsModifyAllowed(1)) return;
  if (ZRLVKSIVVergabeBerechnungsFaktor* row = KsivRow(*this, m_aggr->m_KSIVVergabeFaktorenAggr, k))
    row->SetGrenzwertFaktor(g);
}
