// The subcontractor LV in the library's calculation: its reaction to a full
// recalculation and to an actualisation, the alignment sums of the award
// units, the award limit and own costing taken from order-LV positions, the
// project's currency, the cost types of the award units, and the
// supplements with their sums per claim type, per status and per unit.

#include <string>
#include <unordered_set>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "award/ZRVergabeKAS.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRNuNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRApp.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRStammdatenBO.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "support/ZRSColl.h"
#include "support/ZRStringUtil.h"
#include "support/ZRTreeIterator.h"
#include "support/ZRFastCast.h"

namespace nu_lv_calc {

// The id under which the LV's own recalculation handlers are called directly.
constexpr unsigned kDirectRecalc = 5701;
constexpr unsigned kValuesChanged = 5191;
constexpr unsigned kProgressText = 20045;
// Only this many claim types of the master data are listed as used.
constexpr int kMaxClaimTypes = 99;

// map[claim] += amount, both in the calculation currency.
void AddInto(ZRLVSummenMap& map, ZRAnspruchsart* claim, const ZRCurrencyNumber& amount) {
  if (ZRCurrencyNumber* entry = map.FindValue(claim))
    *entry = theCurrencyConversionManager.AddInKAW(*entry, amount, 0);
  else
    map.SetAt(claim, theCurrencyConversionManager.AddInKAW(ZRCurrencyNumber(), amount, 0));
}

ZRCurrencyNumber InKAW(const ZRNumber& value) {
  return ZRCurrencyNumber(value, theCurrencyConversionManager.GetBOKeyKAW());
}

// The items of the LV's tree in pre-order (root excluded), the tree loaded
// first: every walk here reads or changes what the items store.
std::vector<ZRLVItem*> PreOrder(ZRLV& lv) {
  std::vector<ZRLVItem*> out;
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (!root) return out;
  ZRTreePreOrderIterator it(root);
  for (it.Next(); !it.IsDone(); it.Next())
    if (ZRLVItem* item = ZRLVItem::FromNode(it.Current())) out.push_back(item);
  return out;
}

int ClaimTypeKeyGreater(ZRAnspruchsart* const* a, ZRAnspruchsart* const* b) {
  return (*a)->GetKey().Compare((*b)->GetKey().c_str()) > 0 ? 1 : 0;
}

int RunningNumberGreater(ZRNuNachtragItem* const* a, ZRNuNachtragItem* const* b) {
  ZRLVNachtragItem* x = *a;
  ZRLVNachtragItem* y = *b;
  return ZRLVNachtragItem::NachtragItemIsGreaterThanFunc(&x, &y);
}

bool Awarded(ZRVergabeEinheit* unit) { return unit->IsVergabeDone(nullptr) || unit->IsTeilVergabe(nullptr); }

// The LV root ranks the real bidders by their own totals, conditions and
// extra costs included, and names each unit's cheapest bidders (the reference
// of the differences when a unit refers to the cheapest). The units compute
// conditions and extra costs only after the tree's pass: the root alone is
// calculated once more with them. Nothing below the root reads them unless a
// unit apportions them into the effective prices, and then the whole tree is
// calculated again anyway.
void CalculateRootAgain(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  ZRLVLeistungsItem* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return;
  root->ActualizeKostenAndMengen(lv.GetLVCalculations(), nullptr, lv.GetLvType(), 0, static_cast<MengenTyp>(255), &lv);
}

}  // namespace nu_lv_calc

// ---- recalculation -------------------------------------------------------------------------------

void ZRLVNachUnternehmer::MustRecalc(void* source, unsigned id, void* data) {
  using namespace nu_lv_calc;
  if (source != this || !IsCalculationAllowed()) return;
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);
  ZRLV::MustRecalc(source, kDirectRecalc, data);
  CalcEpAngleichung();
  if (IsAuftragsPhase()) CalcNachtrag();

  if (theAppPtr) {
    theAppPtr->SetProgressText(LoadResourceString(kProgressText));
    theAppPtr->SetProgressRange(0, units.GetSize());
  }
  // Every unit first recalculates its bidders; the passes the units ask for
  // are one pass (a unit's values depend only on its own bidders), and the
  // lump sums are aligned on its results.
  bool again = false;
  for (int i = 0; i < units.GetSize(); ++i)
    if (units.GetAt(i)->Recalc(nullptr, nullptr)) again = true;
  if (again) ZRLV::MustRecalc(source, id, data);
  bool lumpSumChanged = false;
  for (int i = 0; i < units.GetSize(); ++i) {
    ZRVergabeEinheit* unit = units.GetAt(i);
    const unsigned long before = unit->GetPauschAnglChanges();
    if (unit->RecalcPauschAngl(nullptr, nullptr, nullptr, false) && unit->GetPauschAnglChanges() != before)
      lumpSumChanged = true;
    if (theAppPtr) theAppPtr->SetProgressPos(i + 1);
  }
  if (theAppPtr) theAppPtr->FinishProgress();

  // A changed lump sum takes the whole tree again (ranked with the units'
  // values of this run). Otherwise, where no further pass ran, only the root
  // is ranked again: the alignment leaves every value as it was, so a second
  // pass over the tree would change nothing else.
  if (lumpSumChanged) {
    ZRLV::MustRecalc(source, id, data);
    CalcEpAngleichung();
    return;
  }
  if (!again) CalculateRootAgain(*this);
  if (id != kDirectRecalc) theActionPool.ExecuteActionsFor(this, kValuesChanged, kValuesChanged, nullptr);
}

void ZRLVNachUnternehmer::MustActualizeKostenAndMengen(void* source, unsigned id, void* data) {
  using namespace nu_lv_calc;
  (void)id;
  if (source != this) return;
  ZRLV::MustActualizeKostenAndMengen(source, kDirectRecalc, data);
  CalcNachtrag();
  theActionPool.ExecuteActionsFor(this, kValuesChanged, kValuesChanged, data);
}

void ZRLVNachUnternehmer::CalcEpAngleichung() {
  using namespace nu_lv_calc;
  ZRPtrArray<ZRVergabeEinheit*> all;
  GetVergabeEinheiten(all, false);
  for (int i = 0; i < all.GetSize(); ++i) all.GetAt(i)->GetEPAngleichungsSummeProBieter().clear();

  const bool filtered = IsFiltered() != 0;
  const unsigned char qt = GetMengenTyp();
  for (ZRLVItem* item : PreOrder(*this)) {
    auto* P = korvel::FastCast<ZRLVNUPosition*>(item);
    if (!P || !P->IsLVNUItemPosition()) continue;
    if (filtered && !P->IsInFilter()) continue;
    if (P->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7) continue;
    ZRPtrArray<ZRVergabeEinheit*> units;
    P->GetNUVergabeEinheitenProItem(units);
    for (int u = 0; u < units.GetSize(); ++u) {
      ZRVergabeEinheit* U = units.GetAt(u);
      if (!U) continue;
      ZRPtrArray<ZRVergabeBieter*> bidders;
      U->GetBieter(bidders, NuBieterReal, U->IsCalcWithInvisible() ? 0 : 1, NuSortNone, nullptr);
      if (ZRVergabeBieter* award = U->GetVergabeBieter(); award && Awarded(U)) bidders.Add(award);
      for (int b = 0; b < bidders.GetSize(); ++b) {
        ZRVergabeBieter* B = bidders.GetAt(b);
        const ZRNumber X =
            theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(P->GetNuEPAngleichung(U, B))).GetValue();
        if (X.IsEmpty() || P->IsPauschaliert(U, B) || P->MustHideGP(U, B, 0) || P->IsBedarfspositionOhneGP())
          continue;
        ZRNumber Q;
        if (B->IsCalkBieterMengen() && B->IsReal()) Q = ZRNumber(P->GetNuBieterMenge(U, B));
        if (Q.IsEmpty()) Q = ZRNumber(P->GetMenge(qt));
        if (Q.IsEmpty()) continue;
        auto& sums = U->GetEPAngleichungsSummeProBieter();
        auto it = sums.find(B);
        if (it == sums.end())
          sums.emplace(B, ZRExtendedNumber(X * Q));
        else
          it->second = ZRExtendedNumber(ZRNumber(it->second) + X * Q);
      }
    }
  }
}

// ---- award limit and own costing from an order LV -------------------------------------------------

void ZRLVNachUnternehmer::KalkNuGdvAndEigenkalkForPosTree(ZRLVItem* item, ZRLV* sourceLv, unsigned char qt,
                                                          ZRNumber& gdvSum, ZRNumber& costSum) {
  auto* pos = korvel::FastCast<ZRLVLeistungsItem*>(item);
  if (!pos || !item->IsLVItemPosItem()) return;
  if (item->HasChildsIgnoringTextpos()) {
    const ZRNumber own(pos->GetMenge(qt));
    for (int i = 0; i < item->GetNumChilds(); ++i) {
      auto* child = korvel::FastCast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(item->GetChildAt(i)));
      if (!child || child->IsEntfaellt()) continue;
      ZRNumber childGdv, childCost;
      KalkNuGdvAndEigenkalkForPosTree(child, sourceLv, qt, childGdv, childCost);
      ZRNumber q(child->GetMenge(qt));
      // A quantity-related sub-item counts by its share of the item's quantity.
      if (child->IsMengenbezug() && !q.IsEmpty()) q = own.IsEmpty() || own.IsZero() ? ZRNumber() : q / own;
      if (q.IsEmpty()) continue;
      costSum += childCost * q;
      gdvSum += childGdv * q;
    }
    return;
  }
  ZRLVKostenAnsatzItem* lines = pos->GetKostenAnsatzTree(1, qt, true);
  if (!lines) return;
  const bool filtered = sourceLv && sourceLv->IsFiltered();
  const bool nuItem = pos->IsNU() != 0;
  ZRNumber values, limits;
  for (int i = 0; i < lines->GetNumChilds(); ++i) {
    auto* line = korvel::FastCast<ZRLVKostenAnsatzItem*>(ZRLVItem::FromNode(lines->GetChildAt(i)));
    if (!line) continue;
    if (filtered && !line->IsInFilter()) continue;
    // Lines that stand for a subcontractor position of a subcontracted item
    // would count the subcontract twice.
    if (nuItem && line->IsNuPosRef()) continue;
    values += ZRNumber(line->GetWert());
    const ZRFormulaCurrencyNumber limit = line->GetGrenzwertDerVergabe();
    if (!limit.GetValue().IsEmpty())
      limits += theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(limit), GetActWaehrung()).GetValue();
  }
  costSum += values;
  gdvSum += limits;
}

void ZRLVNachUnternehmer::KalkNuGdvAndEigenkalkForPos(ZRLVLeistungsItem* source, ZRLV* sourceLv, ZRNumber& gdv,
                                                      ZRNumber& cost, ZRLVNUPosition* position) {
  if (!source || !sourceLv || !sourceLv->IsAuftragsLV()) return;
  if (!sourceLv->IsItemTreeLoaded()) sourceLv->LoadLVTree(true);
  ZRNumber gdvSum, costSum;
  KalkNuGdvAndEigenkalkForPosTree(source, sourceLv, sourceLv->GetMengenTyp(), gdvSum, costSum);
  if (auto* posItem = korvel::FastCast<ZRLVPosItem*>(source)) {
    const ZRNumber target = position ? ZRNumber(position->GetVAMenge()) : ZRNumber();
    const ZRNumber abs = posItem->GetAbsVAMenge(0);
    if (!target.IsEmpty() && !target.IsZero() && !abs.IsEmpty() && !abs.IsZero()) gdvSum = gdvSum * abs / target;
  }
  gdv = gdvSum;
  cost = costSum;
}

ZRWaehrung* ZRLVNachUnternehmer::GetActWaehrung() {
  if (!m_actWaehrung)
    if (ZRProjekt* project = GetProject()) m_actWaehrung = project->GetActiveWaehrung();
  return m_actWaehrung;
}

void ZRLVNachUnternehmer::GetUsedKAS(ZRLVItem* /*item*/, UsedMap& map) {
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, false);
  for (int i = 0; i < units.GetSize(); ++i) {
    ZRPersistentNode* root = units.GetAt(i)->GetVergabeKAS();
    if (!root) continue;
    ZRTreePreOrderIterator it(root);
    for (it.Next(); !it.IsDone(); it.Next()) {
      auto* link = korvel::FastCast<ZRVergabeKAS*>(it.Current());
      ZRPersistent* type = link ? link->GetKostenart() : nullptr;
      if (!type) continue;
      if (int* count = map.FindValue(type))
        ++*count;
      else
        map.SetAt(type, 1);
    }
  }
}

// ---- supplements ------------------------------------------------------------------------------------

void ZRLVNachUnternehmer::InitNachtrag(bool reload) {
  std::vector<ZRPrjItem*> stored;
  m_nachtragAggr.GetAll(stored);
  if (reload || !m_nachtraegeInit) {
    m_nachtraege.RemoveAll();
    for (ZRPrjItem* item : stored)
      if (auto* n = korvel::FastCast<ZRNuNachtragItem*>(item)) m_nachtraege.Add(n);
    m_nachtraegeInit = true;
    return;
  }
  // Keep the working order; drop what the aggregate no longer holds and
  // append what was stored meanwhile.
  std::unordered_set<ZRPrjItem*> inAggr(stored.begin(), stored.end());
  for (int i = m_nachtraege.GetSize() - 1; i >= 0; --i)
    if (!inAggr.count(m_nachtraege.GetAt(i))) m_nachtraege.RemoveAt(i);
  std::unordered_set<ZRPrjItem*> listed(m_nachtraege.begin(), m_nachtraege.end());
  for (ZRPrjItem* item : stored)
    if (auto* n = korvel::FastCast<ZRNuNachtragItem*>(item); n && !listed.count(n)) m_nachtraege.Add(n);
}

long ZRLVNachUnternehmer::GetAnzNachtrag() {
  InitNachtrag(false);
  return m_nachtraege.GetSize();
}

ZRLVNachtragItem* ZRLVNachUnternehmer::GetNachtrag(long index) {
  InitNachtrag(false);
  return m_nachtraege.ElementAt(static_cast<int>(index));
}

int ZRLVNachUnternehmer::GetAnzNachtragForAE(ZRVergabeEinheit* unit) {
  if (!unit) return 0;
  InitNachtrag(false);
  int n = 0;
  for (ZRNuNachtragItem* s : m_nachtraege)
    if (s->GetAePtr() == unit) ++n;
  return n;
}

ZRNuNachtragItem* ZRLVNachUnternehmer::GetNachtragForAE(int index, ZRVergabeEinheit* unit) {
  if (!unit || index < 0) return nullptr;
  InitNachtrag(false);
  for (ZRNuNachtragItem* s : m_nachtraege)
    if (s->GetAePtr() == unit && index-- == 0) return s;
  return nullptr;
}

long ZRLVNachUnternehmer::GetAnzNachtragForActivAE() { return GetAnzNachtragForAE(GetActiveVergabeEinheit()); }

ZRNuNachtragItem* ZRLVNachUnternehmer::GetNachtragForActivAE(long index) {
  return GetNachtragForAE(static_cast<int>(index), GetActiveVergabeEinheit());
}

bool ZRLVNachUnternehmer::IsNachtragInActiveAE(ZRNuNachtragItem* supplement) {
  InitNachtrag(false);
  ZRVergabeEinheit* active = GetActiveVergabeEinheit();
  return supplement && active && m_nachtraege.Find(supplement) >= 0 && supplement->GetAePtr() == active;
}

ZRNuNachtragItem* ZRLVNachUnternehmer::CreateNachtrag() {
  InitNachtrag(false);
  auto* supplement = new ZRNuNachtragItem(this);
  // The caller's hold, handed to the LV by AddNachtrag.
  supplement->IncrRefCounter();
  const ZRString candidate = ZRString(std::to_string(m_nachtraege.GetSize() + 1));
  bool taken = false;
  for (ZRNuNachtragItem* s : m_nachtraege)
    if (s->GetLfdNr() == candidate) taken = true;
  supplement->SetLfdNr(taken ? ZRString() : candidate);
  return supplement;
}

int ZRLVNachUnternehmer::AddNachtrag(ZRNuNachtragItem* supplement, long index) {
  InitNachtrag(false);
  if (!supplement || !IsModifyAllowed(1)) return 0;
  // A supplement already in the LV (listed, or removed and waiting for the
  // save to delete its row) is the aggregate's: taking the caller's hold
  // again would release what the aggregate still owns.
  if (supplement->IsDeleted() || m_nachtraege.Find(supplement) >= 0) return 0;
  if (index < 0)
    m_nachtraege.Add(supplement);
  else
    m_nachtraege.InsertAt(static_cast<int>(index), supplement);
  m_nachtragAggr.Add(supplement);
  supplement->Delete();
  SetModified(1);
  return 1;
}

void ZRLVNachUnternehmer::RemoveNachtrag(ZRNuNachtragItem* supplement) {
  InitNachtrag(false);
  if (!supplement || !IsModifyAllowed(1)) return;
  // Backwards, so that deleting a position never disturbs the walk.
  std::vector<ZRLVItem*> items = nu_lv_calc::PreOrder(*this);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto* pos = korvel::FastCast<ZRLVLeistungsItem*>(*it);
    if (pos && pos->IsLVItemPosition() && pos->GetNachtragItem() == supplement) DeleteItemWithChildren(pos);
  }
  const int at = m_nachtraege.Find(supplement);
  if (at >= 0) {
    m_nachtraege.RemoveAt(at);
    m_nachtragAggr.Remove(supplement);
    SetModified(1);
  }
  CalcNachtrag();
}

void ZRLVNachUnternehmer::CalcNachtrag() {
  using namespace nu_lv_calc;
  InitNachtrag(false);
  HeapSort(m_nachtraege, RunningNumberGreater);
  for (ZRNuNachtragItem* s : m_nachtraege) {
    for (ZRLVSummenMap* map : {s->GetSummenGPMap(), s->GetSummenGdVMap(), s->GetSummenLEGdVMap(), s->GetSummenReEpMap()})
      map->RemoveAll();
    s->Reset();
  }
  if (!IsAuftragsPhase()) return;

  const unsigned char q0 = GetMengenTyp();
  const unsigned char k0 = GetKostenTyp();
  // The LV's cost kind and quantity type come back on every way out.
  struct Restore {
    ZRLVNachUnternehmer& lv;
    unsigned char q0, k0;
    ~Restore() {
      lv.m_kostenTyp = k0;
      lv.SetMengenTyp(q0);
    }
  } restore{*this, q0, k0};
  auto set = [this](unsigned char kind, unsigned char qt) {
    m_kostenTyp = kind;
    SetMengenTyp(qt);
  };

  ZRLVCalculations* calcs = GetLVCalculations();
  for (ZRLVItem* item : PreOrder(*this)) {
    auto* P = korvel::FastCast<ZRLVLeistungsItem*>(item);
    auto* S = P ? korvel::FastCast<ZRNuNachtragItem*>(P->GetNachtragItem()) : nullptr;
    if (!S) continue;
    ZRAnspruchsart* A = P->GetAnspruchsArt();
    if (A && P->IsPartOfGesamtsummePreise(calcs, 0, 1, 0x800, 0, 1, 0)) {
      ZRVergabeEinheit* U = S->GetAePtr();
      ZRVergabeBieter* W = U ? U->GetVergabeBieter() : nullptr;
      // A position whose supplement has no unit or award bidder adds
      // nothing; the other supplements are still summed.
      if (U && W) {
        auto* nu = korvel::FastCast<ZRLVNUPosition*>(P);
        if (nu && nu->MustHideGP(U, W, q0)) continue;
        if (k0 != 0 || q0 != 0) {
          set(0, 0);
          CalculateTreePart(P, this);
        }
        AddInto(*S->GetSummenGPMap(), A, InKAW(ZRNumber(P->GetNuGP(1, q0, U, W))));
        const ZRCurrencyNumber ep = theCurrencyConversionManager.ConvertToKAW(P->GetNuEP(1, q0, U, W));
        AddInto(*S->GetSummenReEpMap(), A, InKAW(ep.GetValue() * ZRNumber(P->GetMenge(4))));
        set(2, 0);
        CalculateTreePart(P, this);
        AddInto(*S->GetSummenGdVMap(), A, InKAW(ZRNumber(P->GetEKTSum(1, 0))));
        set(0, 5);
        CalculateTreePart(P, this);
        AddInto(*S->GetSummenLEGdVMap(), A, InKAW(ZRNumber(P->GetEKTSum(1, 5))));
        set(k0, q0);
        CalculateTreePart(P, this);
      }
    }
    S->RecalcForLvItem(P);
  }
  CalcNachtragSum();
  InitUsedAnspruchsArtenArray();
  CalcBeauftragteNachtragSum();
}

void ZRLVNachUnternehmer::CalcNachtragSum() {
  using namespace nu_lv_calc;
  InitNachtrag(false);
  m_anspruchsartSummen.RemoveAll();
  m_anspruchsartSummenAktivAE.RemoveAll();
  m_gesAnArtStatiSumArr.RemoveAll();
  for (long i = 0; i < 8; ++i) {
    ZRNachtragStatiSummen record;
    record.m_status = static_cast<int>(ZRNuNachtragItem::MapIndex2NuStatus(i));
    record.m_text = ZRLVNachtragItem::GetStatusText(record.m_status);
    m_gesAnArtStatiSumArr.Add(record);
  }
  const bool filtered = IsFiltered() != 0;
  for (ZRNuNachtragItem* s : m_nachtraege) {
    if (filtered && !s->IsInFilter()) continue;
    const long status = s->GetStatus();
    const long index = ZRNuNachtragItem::MapNuStatus2Index(status);
    // Rejected and withdrawn supplements show in their status only.
    const bool counts = status != ZRLVNachtragItem::STATUS_0x400000 && status != ZRLVNachtragItem::STATUS_0x100000;
    ZRVergabeEinheit* unit = s->GetAePtr();
    const bool active = unit && unit->IsActive();
    const ZRLVSummenMap& gp = *s->GetSummenGPMap();
    for (int k = 0; k < gp.GetCount(); ++k) {
      ZRAnspruchsart* claim = gp.GetKeyAt(k);
      const ZRCurrencyNumber& x = gp.GetValueAt(k);
      AddInto(m_anspruchsartSummen, claim, counts ? x : ZRCurrencyNumber());
      if (active) AddInto(m_anspruchsartSummenAktivAE, claim, counts ? x : ZRCurrencyNumber());
      if (index >= 0 && index < m_gesAnArtStatiSumArr.GetSize())
        AddInto(m_gesAnArtStatiSumArr.ElementAt(static_cast<int>(index)).m_summen, claim, x);
    }
  }
}

void ZRLVNachUnternehmer::InitUsedAnspruchsArtenArray() {
  using namespace nu_lv_calc;
  m_usedAnspruchsarten.RemoveAll();
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, false);
  if (units.GetSize() == 0) return;
  ZRPtrArray<ZRAnspruchsart*> ordered;
  ZRDatabase* db = GetDbIdx() >= 0 ? GetDatabase() : nullptr;
  if (db) {
    std::vector<ZRStammdatum*> records;
    theStammdatenManager.GetStammdaten(ZRAnspruchsart::GetThisClass(), db, records);
    for (ZRStammdatum* r : records)
      if (auto* claim = korvel::FastCast<ZRAnspruchsart*>(r)) ordered.Add(claim);
  }
  ShellSort(ordered, ClaimTypeKeyGreater);
  // The claim types of supplements of awarded units.
  std::unordered_set<ZRAnspruchsart*> used;
  const bool filtered = IsFiltered() != 0;
  for (ZRNuNachtragItem* s : m_nachtraege) {
    ZRVergabeEinheit* unit = s->GetAePtr();
    if (!unit || units.Find(unit) < 0 || !Awarded(unit)) continue;
    if (filtered && !s->IsInFilter()) continue;
    const ZRLVSummenMap& gp = *s->GetSummenGPMap();
    for (int k = 0; k < gp.GetCount(); ++k) used.insert(gp.GetKeyAt(k));
  }
  for (int i = 0; i < ordered.GetSize() && i < kMaxClaimTypes; ++i)
    if (used.count(ordered.GetAt(i))) m_usedAnspruchsarten.Add(ordered.GetAt(i));
}

void ZRLVNachUnternehmer::CalcBeauftragteNachtragSum() {
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, false);
  std::vector<ZRCurrencyNumber> sums(static_cast<size_t>(units.GetSize()));
  for (ZRNuNachtragItem* s : m_nachtraege) {
    ZRVergabeEinheit* unit = s->GetAePtr();
    const int at = unit ? units.Find(unit) : -1;
    if (at < 0 || s->GetStatus() != ZRLVNachtragItem::STATUS_SETTLED) continue;
    ZRCurrencyNumber& sum = sums[static_cast<size_t>(at)];
    sum = theCurrencyConversionManager.AddInKAW(sum, s->GetNachtragsSumme(), 0);
  }
  for (int i = 0; i < units.GetSize(); ++i) units.GetAt(i)->SetNachtragsSumme(sums[static_cast<size_t>(i)]);
}

ZRCurrencyNumber ZRLVNachUnternehmer::GetSumAnspruchsartAt(ZRAnspruchsart* claim) {
  const ZRCurrencyNumber* entry = m_anspruchsartSummen.FindValue(claim);
  return entry ? *entry : ZRCurrencyNumber();
}

ZRCurrencyNumber ZRLVNachUnternehmer::GetSumAnspruchsartAktivAEAt(ZRAnspruchsart* claim) {
  const ZRCurrencyNumber* entry = m_anspruchsartSummenAktivAE.FindValue(claim);
  return entry ? *entry : ZRCurrencyNumber();
}

int ZRLVNachUnternehmer::CheckNachtraege() {
  InitNachtrag(false);
  for (ZRNuNachtragItem* s : m_nachtraege) {
    if (s->GetStatus() <= 4095) continue;
    if (!s->GetWorstCase().HasNoCurrency() && !s->GetBestCase().HasNoCurrency() && !s->GetRealCase().HasNoCurrency())
      continue;
    ZRSColl<ZRString> inserts;
    inserts.Add(s->GetLfdNr());
    inserts.Add(s->GetBezeichnung());
    ZRKorvelException message(2, 4, 14525, 6, inserts);
    message.Show(this);
    return 0;
  }
  return 1;
}
