// The supplements of the order LV: the working list, adding and removing,
// claim types and their sums, the check of real-case amounts, and the
// calculation of every supplement's sums per claim type.

#include <vector>

#include "calc/ZRLVCalcItem.h"
#include "calc/ZRLVCalculations.h"
#include "items/ZRKorvelException.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

constexpr unsigned kActionNachtraegeChanged = 18314;

void NachtragAddInto(ZRLVSummenMap& map, ZRAnspruchsart* claim, const ZRCurrencyNumber& amount) {
  if (ZRCurrencyNumber* entry = map.FindValue(claim))
    *entry = theCurrencyConversionManager.AddInKAW(amount, *entry, 1);
  else
    map.SetAt(claim, amount);
}

int ClaimTypeIsGreater(ZRAnspruchsart* const* a, ZRAnspruchsart* const* b) {
  return (*a)->GetKey().Compare((*b)->GetKey().c_str()) > 0 ? 1 : 0;
}

}  // namespace

// ---- the working list --------------------------------------------------------------------------

void ZRLVAuftrag::InitNachtrag() {
  if (m_nachtragLoaded) return;
  std::vector<ZRLVNachtragItem*> members;
  m_nachtragAggr.GetCount();  // loads the aggregate
  m_nachtragAggr.GetAll(members);
  for (ZRLVNachtragItem* n : members) {
    if (!n) continue;
    n->SetLvPtr(this);
    m_nachtraege.Add(n);
    n->ReportUnresolvedRefsOnce("LV " + GetName());
  }
  m_nachtragLoaded = true;
  if (m_nachtraege.GetSize() > 0) CalcNachtrag(0, true);
}

long ZRLVAuftrag::GetAnzNachtrag() {
  InitNachtrag();
  return m_nachtraege.GetSize();
}

ZRLVNachtragItem* ZRLVAuftrag::GetNachtrag(long index) {
  InitNachtrag();
  return m_nachtraege.ElementAt(static_cast<int>(index));
}

ZRLVNachtragItem* ZRLVAuftrag::CreateNachtrag() {
  InitNachtrag();
  auto* supplement = new ZRLVNachtragItem(this);
  // The caller's hold, handed to the LV by AddNachtrag.
  supplement->IncrRefCounter();
  return supplement;
}

int ZRLVAuftrag::AddNachtrag(ZRLVNachtragItem* supplement, long index) {
  InitNachtrag();
  if (!supplement || !IsModifyAllowed(1)) return 0;
  // A supplement already in the LV (listed, or removed and waiting for the
  // save to delete its row) is the aggregate's: taking the caller's hold
  // again would release what the aggregate still owns.
  if (supplement->IsDeleted() || m_nachtraege.Find(supplement) >= 0) return 0;
  if (index < 0)
    m_nachtraege.Add(supplement);
  else
    m_nachtraege.InsertAt(static_cast<int>(index), supplement);  // 2009 outside the list
  supplement->SetLvPtr(this);
  m_nachtragAggr.Add(supplement);
  supplement->Delete();
  SetModified(1);
  return 1;
}

int ZRLVAuftrag::RemoveNachtrag(ZRLVNachtragItem* supplement) {
  InitNachtrag();
  if (!IsModifyAllowed(1)) return 0;
  if (supplement) {
    // The positions that name the supplement are stored: the tree is loaded
    // so that none keeps a reference to the removed supplement.
    ZRLVItemTree* tree = GetLVItemTree();
    ZRNode* root = tree ? tree->GetRoot() : nullptr;
    if (root)
      for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
        auto* item = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(it.Current()));
        if (!item || !item->IsLVItemPosition() || item->GetNachtragItem() != supplement) continue;
        ZRKorvelException message(2, 4, 1092, 1);
        message.Show(this);
        return 0;
      }
  }
  const int at = supplement ? m_nachtraege.Find(supplement) : -1;
  if (at >= 0) {
    supplement->SetDeleted(1);
    m_nachtraege.RemoveAt(at);
    SetModified(1);
  }
  CalcNachtrag(0, true);
  if (m_nachtraege.GetSize() == 0) theActionPool.ExecuteActionsFor(this, kActionNachtraegeChanged, 18314, nullptr);
  return 1;
}

// ---- claim types ---------------------------------------------------------------------------------

void ZRLVAuftrag::FillAnspruchsarten() {
  InitNachtrag();
  m_anspruchsarten.RemoveAll();
  ZRDatabase* db = GetDbIdx() >= 0 ? GetDatabase() : nullptr;
  if (db) {
    std::vector<ZRStammdatum*> records;
    theStammdatenManager.GetStammdaten(ZRAnspruchsart::GetThisClass(), db, records);
    for (ZRStammdatum* r : records)
      if (auto* claim = dynamic_cast<ZRAnspruchsart*>(r)) m_anspruchsarten.Add(claim);
  }
  ShellSort(m_anspruchsarten, ClaimTypeIsGreater);
  m_summenAnspruchsart.RemoveAll();
  const bool filtered = IsFiltered() != 0;
  for (int i = 0; i < m_nachtraege.GetSize(); ++i) {
    ZRLVNachtragItem* n = m_nachtraege.GetAt(i);
    if (!n || (filtered && !n->IsInFilter())) continue;
    const bool open = n->IsOpen();
    const ZRLVSummenMap& gp = *n->GetSummenGPMap();
    for (int k = 0; k < gp.GetCount(); ++k) {
      ZRAnspruchsart* claim = gp.GetKeyAt(k);
      ZRCurrencyNumber* entry = m_summenAnspruchsart.FindValue(claim);
      if (!entry) {
        m_summenAnspruchsart.SetAt(claim, ZRCurrencyNumber());
        entry = m_summenAnspruchsart.FindValue(claim);
      }
      if (open) *entry = theCurrencyConversionManager.AddInKAW(*entry, gp.GetValueAt(k), 1);
    }
  }
  for (int i = m_anspruchsarten.GetSize() - 1; i >= 0; --i)
    if (!m_summenAnspruchsart.Find(m_anspruchsarten.GetAt(i))) m_anspruchsarten.RemoveAt(i);
}

ZRCurrencyNumber ZRLVAuftrag::GetSumAnspruchsartAt(ZRAnspruchsart* claim) const {
  const ZRCurrencyNumber* entry = m_summenAnspruchsart.FindValue(claim);
  return entry ? *entry : ZRCurrencyNumber();
}

int ZRLVAuftrag::CheckNachtraege() {
  // Supplements never loaded are checked too.
  InitNachtrag();
  ZRString text;
  for (int i = 0; i < m_nachtraege.GetSize(); ++i) {
    ZRLVNachtragItem* n = m_nachtraege.GetAt(i);
    if (!n || !n->IsOpen() || !n->GetRealCase().HasNoCurrency()) continue;
    text += " '" + n->GetLfdNr() + " " + n->GetBezeichnung() + "' ";
  }
  if (text.empty()) return 1;
  ZRSColl<ZRString> inserts;
  inserts.Add(text);
  ZRKorvelException message(2, 4, 14525, 6, inserts);
  message.Show(this);
  return 0;
}

// ---- calculation ----------------------------------------------------------------------------------

namespace {

// The factor of the ancestors of an item for one quantity type: the LV's
// factor at the root, the price factor of every other ancestor's calc item;
// empty factors and factors of 1 are left out.
template <class Apply>
void ForEachNachtragFactor(ZRLVItem* item, ZRLV& lv, bool reQuantity, Apply apply) {
  for (ZRLVItem* up = item->GetParentItem(); up; up = up->GetParentItem()) {
    ZRNumber factor;
    if (up->IsRoot()) {
      factor = lv.GetLVGrunddaten()->GetFaktor();
    } else {
      ZRLVCalcItem* calc = up->GetCalculation(-1);
      if (!calc) continue;
      unsigned char qt = 1;
      if (reQuantity) {
        auto* group = dynamic_cast<ZRLVLeistungsItem*>(up);
        qt = group && group->GetFlag(48) == 1 ? 1 : 4;
      }
      factor = calc->GetCalcFaktor(1, qt);
    }
    if (factor.IsEmpty() || factor == ZRNumber(1)) continue;
    apply(factor);
  }
}

}  // namespace

void ZRLVAuftrag::CalcNachtrag(int keepPrices, bool notify) {
  const bool wasLoaded = m_nachtragLoaded;
  if (GetAnzNachtrag() == 0 || !wasLoaded) return;
  HeapSort(m_nachtraege, ZRLVNachtragItem::NachtragItemIsGreaterThanFunc);
  for (int i = 0; i < m_nachtraege.GetSize(); ++i) {
    ZRLVNachtragItem* n = m_nachtraege.GetAt(i);
    if (!n) continue;
    if (keepPrices == 0) {
      n->GetSummenGPMap()->RemoveAll();
      n->GetSummenGPungerundetMap()->RemoveAll();
      n->GetSummenReEpMap()->RemoveAll();
    }
    n->GetSummenGdVMap()->RemoveAll();
    n->GetSummenLEGdVMap()->RemoveAll();
  }

  const unsigned char q0 = GetMengenTyp();
  const unsigned char k0 = GetKostenTyp();
  // Quantity type, cost type and the cost flag are back as they were on every
  // way out, also when a step raises.
  struct RestoreSettings {
    ZRLVAuftrag& lv;
    unsigned char q0, k0;
    ~RestoreSettings() {
      lv.m_nachtragKI = false;
      lv.SetMengenTyp(q0);
      if (lv.GetKostenTyp() != k0) lv.m_kostenTyp = k0;
    }
  } restore{*this, q0, k0};

  int lvType = static_cast<int>(GetLvType());
  int phase = 8;
  ZRLVCalculations* calcs = GetLVCalculations();
  bool progress = false;
  auto recalc = [&](ZRLVItem* item, unsigned char qt) {
    CalculateTreePart(item, lvType, phase, calcs, progress, nullptr, qt, k0, this);
  };

  // The sums come from the positions: the tree is loaded when the
  // supplements are asked for first (a reopened LV shown in the supplement
  // grid or evaluation), else they would read empty until the next run.
  ZRLVItemTree* tree = GetLVItemTree();
  ZRNode* root = tree ? tree->GetRoot() : nullptr;
  if (root) {
    ZRTreePreOrderIterator it(root);
    for (it.Next(); !it.IsDone(); it.Next()) {
      ZRLVItem* item = ZRLVItem::FromNode(it.Current());
      auto* pos = item && item->IsLVItemPosition() ? static_cast<ZRLVLeistungsItem*>(item) : nullptr;
      if (!pos) continue;
      ZRLVNachtragItem* s = pos->GetNachtragItem();
      ZRAnspruchsart* c = s ? pos->GetAnspruchsArt() : nullptr;
      if (!s || !c) continue;
      auto* position = dynamic_cast<ZRLVPosition*>(pos);
      const bool overhead = pos->IsGemeinkosten() != 0;

      if (keepPrices == 0 && !overhead && pos->IsPartOfGesamtsummePreise(calcs, 1, 1, 1, 0, 0, 1)) {
        if (k0 != 0 || q0 != 1) {
          SetMengenTyp(1);
          recalc(pos, 1);
        }
        ZRCurrencyNumber p = pos->GetGesamtPreisVTW(1, 1);
        ZRCurrencyNumber u(position ? position->GetGesamtPreisInclAllAAF(1, 1) : ZRNumber(),
                           theCurrencyConversionManager.GetBOKeyKAW());
        ForEachNachtragFactor(pos, *this, false, [&](const ZRNumber& f) {
          p = p * f;
          u *= f;
        });
        NachtragAddInto(*s->GetSummenGPMap(), c, p);
        NachtragAddInto(*s->GetSummenGPungerundetMap(), c, u);
      }

      if (keepPrices == 0 && !overhead && pos->IsPartOfGesamtsummePreise(calcs, 1, 4, 1, 0, 0, 1)) {
        SetMengenTyp(4);
        recalc(pos, 4);
        ZRCurrencyNumber r;
        if (pos->HasChilds() && pos->IsMeldepflichtig())
          r = pos->GetLVVAFaktorMenge(4) * pos->GetEinheitsPreisVTW(1, 4);
        else
          r = pos->GetMengeCalculation(4) * pos->GetEinheitsPreisInclAAFVTW(1, 4);
        ForEachNachtragFactor(pos, *this, true, [&](const ZRNumber& f) { r = r * f; });
        NachtragAddInto(*s->GetSummenReEpMap(), c, r);
      }

      if (pos->IsPartOfGesamtsummeKosten(calcs, 1, 1, 1, 0, 0, 1)) {
        SetMengenTyp(1);
        m_nachtragKI = true;
        recalc(pos, 1);
        ZRCurrencyNumber g = theCurrencyConversionManager.ConvertToKAW(ZRNumber(pos->GetEKTSum(1, 1)));
        g = g * pos->GetLVVAFaktorMenge(1);
        NachtragAddInto(*s->GetSummenGdVMap(), c, g);
      }

      if (pos->IsPartOfGesamtsummeKosten(calcs, 1, 5, 1, 0, 0, 1)) {
        SetMengenTyp(5);
        m_nachtragKI = true;
        recalc(pos, 5);
        const ZRNumber e5 = pos->GetEKTSum(1, 5);
        ZRCurrencyNumber l;
        if (pos->HasChilds() && pos->IsMeldepflichtig())
          l = theCurrencyConversionManager.ConvertToKAW(e5 * pos->GetLVVAFaktorMenge(5));
        else
          l = theCurrencyConversionManager.ConvertToKAW(pos->GetMengeCalculation(5) * e5);
        NachtragAddInto(*s->GetSummenLEGdVMap(), c, l);
      }

      if (GetKostenTyp() != k0) SetKostenTyp(k0);
      SetMengenTyp(q0);
      m_nachtragKI = false;
      recalc(pos, q0);
    }
  }

  FillAnspruchsarten();
  if (notify) {
    theActionPool.ExecuteActionsFor(this, kActionNachtraegeChanged, 18314, nullptr);
    MustRecalc(this, 0, nullptr);
  }
}
