// The period change of an order LV: the snapshot of costs, quantities,
// hours, supplement sums and booked actual values for the LV and the order
// LVs of related projects, the decision by cut-off dates whether the new
// quantities move into the old ones, and the move itself.
//
// The slots of a share record (ZRLVAnteilPeriodenWechselInfo) as the period
// change fills them; "Calc (q, c)" is CalcKosten(q, c, calculation info),
// "KT" the cost quantity type during it, costs are GetKosten(1, q) copies:
//   1  VA costs, Calc (1, 0) with KT 3         2  LE costs at the end
//   3  (not filled)                            4  LE costs of the SIV, Calc (5, 0)
//   5  VA costs at the end                     6  LE costs, Calc (5, 5) with KT 5
//   7  VA costs, Calc (1, 5) with KT 5         8  LV costs, Calc (0, 5) with KT 5
//   9  LE costs with DE, Calc (5, 6)           10 LE costs, Calc (5, 1) with KT 3
//   11 VA costs, Calc (1, 1) with KT 3         12-14 actual values, rests and
//   expected rests (ZRLVAuftragKalkIst.cpp)    15 cost-estimate quantities (1, 1)
//   16-19 hour-type quantities LE, hours LE, quantities VA, hours VA
//   20-23 (not filled)                         24 GSK percentage per cost type
//   25 business-cost percentage   26 total price VA   27 real cases of supplements
//   28 supplement sums of 0x1000, 0x1000000, 0x200000   29 of 0x10 and 0x100
//   30, 31 other invoices (quantity types 1 and 5)     32 (value) subcontractor line booked

#include <cstring>
#include <memory>
#include <vector>

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLVGrunddaten.h"
#include "lv/ZRScopeExit.h"
#include "lvkinds/ZRLVKartDaten.h"
#include "order/ZRLVAuftrag.h"
#include "order/ZRLVNachtragItem.h"
#include "breakdown/ZRGLD.h"
#include "platform/Host.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDatabase.h"
#include "platform/ZROptionManager.h"
#include "support/ZRDate.h"
#include "support/ZRTreeIterator.h"

namespace {

using Share = ZRLVAnteilPeriodenWechselInfo;

ZRLVItem* PeriodeRootItem(ZRLV& lv) {
  ZRLVItemTree* tree = lv.GetLVItemTree();
  return tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
}

// A copy of the LV's costs of the quantity type (null for none).
Share::CostHash* PeriodeCosts(ZRLV& lv, unsigned char qt) {
  const ZRLVKostenTable* costs = lv.GetKosten(1, qt);
  return costs ? new Share::CostHash(*costs) : nullptr;
}

// Empty values count as absent in the sums of the supplements.
void PeriodeAdd(ZRNumber& sum, const ZRNumber& value) {
  if (value.IsEmpty()) return;
  sum = sum.IsEmpty() ? value : sum + value;
}

ZRNumber PeriodeInKAW(const ZRCurrencyNumber& amount) {
  if (amount.GetValue().IsEmpty()) return {};
  return theCurrencyConversionManager.ConvertToKAW(amount).GetValue();
}

}  // namespace

// ---- the period change -------------------------------------------------------------------------

void ZRLVAuftrag::PeriodenWechsel(int dataOnly) {
  // An invalid new cut-off date beside a valid old one cannot be compared:
  // say so before anything is locked or gathered.
  ZRLVGrunddaten* basics = GetLVGrunddaten();
  if (!dataOnly && basics && basics->GetStichtagAlt().IsValid() && !basics->GetStichtagNeu().IsValid())
    ZRRaiseDateError(ZRDATE_ERR_OPERAND);

  korvel::host::BeginWaitCursor();
  korvel::ScopeExit cursor([] { korvel::host::EndWaitCursor(); });
  ZRPtrArray<ZRBO*> locked;
  korvel::ScopeExit unlock([&] {
    try {
      UnLockReferenceBo(locked, 1);
    } catch (...) {
      // A failed save of a locked object still lets the rest go.
      for (ZRBO* bo : locked)
        if (bo) bo->Unlock();
    }
  });
  if (!LockReferenceBo(theClassManager.GetRuntimeClass("ZRStundSIV"), locked) ||
      !LockReferenceBo(theClassManager.GetRuntimeClass("ZRKostSIV"), locked))
    return;

  ResetProjektFlags();
  if (GetNachtraege().GetSize() > 0) CalcNachtrag(0, true);
  {
    auto info = std::make_unique<ZRLVPeriodenWechselInfo>();
    GetPeriodenWechselData(info.get(), dataOnly ? 0 : 1);
    if (dataOnly) {
      theActionPool.ExecuteActionsFor(this, ACTION_PERIODENWECHSEL_DATA, 0, info.get());
    } else {
      const ZRDate& from = info->From();
      const ZRDate& to = info->To();
      bool move = !from.IsValid() || from.DaysBetween(to) != 0;
      if (!move) {
        // The same day: option 22229 decides; empty keeps the quantities, a
        // first character that is not a digit 1 to 9 moves them.
        ZRString option;
        if (theOptMgrPtr) theOptMgrPtr->GetOption(22229, option, GetCategory());
        const char first = option.IsEmpty() ? '\0' : option.c_str()[0];
        move = first != '\0' && !(first >= '1' && first <= '9');
      }
      if (move && ReLeMeNeuNachAlt() == 1) {
        CalcKosten(3, 5, nullptr);
        theActionPool.ExecuteActionsFor(this, ACTION_PERIODENWECHSEL_DONE, 0, info.get());
      }
    }
  }
  if (!dataOnly)
    if (ZRDatabase* db = GetDatabase()) db->Save(this, 1);
  SetSIVInvalid(0);
}

void ZRLVAuftrag::GetPeriodenWechselData(ZRLVPeriodenWechselInfo* info, int /*unused*/) {
  if (!info) return;
  const unsigned char k0 = GetKostenTyp();
  const int f0 = IsFiltered();
  const int withChildren0 = GetFilterWithChildren();
  bool gathered = false;
  // The switches of the gathering are put back on every path; should the
  // gathering raise, also the filter and the cost quantity type.
  korvel::ScopeExit restore([&] {
    SetCalculationForSIV(false);
    SetCurPrjIdForParentProj(0);
    SetCurWohinSCCPrjIdForCalculation(0);
    SetSIVCalcParam(SIV_CALC_0);
    if (gathered) return;
    SetFilterWithChildren(withChildren0);
    SetKostenTyp(k0);
    SetFilterState(f0);
  });
  SetSIVInvalid(0);
  SetFilterState(0);
  SetFilterWithChildren(0);

  std::vector<ZRProjekt*> parents;
  std::vector<ZRProjekt*> children;
  ZRProjekt* project = GetProject();
  if (project) {
    if (project->GetTypeFlag() == 2) {
      project->GetParentProjects(parents);
      parents.push_back(project);
    }
    project->GetChildProjects(children);
  }

  if (!info->Shares()) info->Shares() = new ZRLVPeriodenWechselInfo::ShareHash(8);
  if (!info->ChildShares()) info->ChildShares() = new ZRLVPeriodenWechselInfo::ShareHash(8);
  if (project && project->IsProjektUnterNummern()) info->Reference() = project;

  SetCalculationForSIV(true);
  bool typeChanged = false;
  // A share of `lv` is kept only for an order LV; the info owns it before it is filled.
  auto gatherFor = [&](ZRLVPeriodenWechselInfo::ShareHash* shares, ZRBO* bo, ZRLVCalculationInfo* calc) {
    auto* lv = dynamic_cast<ZRLVAuftrag*>(bo);
    if (!lv || shares->Contains(lv)) return;
    auto* record = new Share;
    shares->SetAt(lv, record);
    GetPeriodenWechselDataIntern(record, calc, f0 != 0);
  };
  if (!parents.empty()) {
    for (ZRProjekt* p : parents) {
      SetKostenTyp(k0);
      const unsigned long id = p == project ? 0 : p->GetProjektId();
      SetCurPrjIdForParentProj(id);
      ZRLVCalculationInfo calc(id);
      MustRecalc(this, 0, &calc);
      gatherFor(info->Shares(), p->GetBoForPUNR(this), &calc);
    }
    SetCurPrjIdForParentProj(0);
  } else {
    gatherFor(info->Shares(), this, nullptr);
    typeChanged = GetKostenTyp() != k0;
  }
  for (ZRProjekt* c : children) {
    if (c->GetTypeFlag() != 2) continue;
    SetKostenTyp(k0);
    const unsigned long id = c->GetProjektId();
    ZRLVCalculationInfo calc(id);
    MustRecalc(this, 0, &calc);
    SetCurWohinSCCPrjIdForCalculation(id);
    gatherFor(info->ChildShares(), c->GetBoForPUNR(this), &calc);
  }
  SetCurWohinSCCPrjIdForCalculation(0);
  SetCalculationForSIV(false);

  if (ZRLVGrunddaten* basics = GetLVGrunddaten()) {
    info->From() = basics->GetStichtagAlt();
    info->To() = basics->GetStichtagNeu();
  }
  if (IsFiltered() != f0 || !parents.empty() || typeChanged || GetKostenTyp() != k0) {
    SetFilterWithChildren(withChildren0);
    SetKostenTyp(k0);
    SetFilterState(f0);
    MustRecalc(this, 0, nullptr);
    CalcNachtrag(0, true);
  }
  gathered = true;
}

void ZRLVAuftrag::GetPeriodenWechselDataIntern(ZRLVAnteilPeriodenWechselInfo* record, ZRLVCalculationInfo* info,
                                               bool recalcSupplements) {
  if (!record) return;
  auto recalc = [this] { MustRecalc(this, 5701, nullptr); };
  auto calc = [&](unsigned char qt, int kind) { CalcKosten(qt, kind, info); };
  auto keep = [](Share::CostHash*& slot, Share::CostHash* costs) {
    delete slot;
    slot = costs;
  };
  const bool contract = IsVertragsKalkulationsLV() != 0;
  const bool work = IsArbeitsKalkulationsLV() != 0;

  // 1-5: with cost quantity type 5.
  const unsigned char k = GetKostenTyp();
  const bool switched = k != 5;
  if (switched) {
    SetKostenTyp(5);
    recalc();
  }
  record->NumberSlot(30) = GetGesamtpreisSonstigeRechnungen(0x100, 1);
  record->NumberSlot(31) = GetGesamtpreisSonstigeRechnungen(0x100, 5);
  if (!contract && !work) {
    calc(5, 5);
    keep(record->CostSlot(6), PeriodeCosts(*this, 5));
    calc(5, 6);
    keep(record->CostSlot(9), PeriodeCosts(*this, 5));
  }
  calc(1, 5);
  keep(record->CostSlot(7), PeriodeCosts(*this, 1));
  calc(0, 5);
  keep(record->CostSlot(8), PeriodeCosts(*this, 0));
  if (switched) {
    SetKostenTyp(k);
    recalc();
  }

  // 6: hours, when an hour SIV refers to the LV.
  if (ZRProjekt* project = GetProject()) {
    std::vector<ZRBO*> referring;
    project->GetBORefList(this, referring);
    const ZRRuntimeClass* hourSiv = theClassManager.GetRuntimeClass("ZRStundSIV");
    for (ZRBO* bo : referring) {
      const ZRRuntimeClass* rc = bo ? bo->GetRuntimeClass() : nullptr;
      if (!rc || (rc != hourSiv && (!rc->m_className || std::strcmp(rc->m_className, "ZRStundSIV") != 0))) continue;
      if (!switched) recalc();
      struct HourSlot {
        int slot;
        unsigned char qt;
        bool hours;
      };
      for (const HourSlot& h : {HourSlot{16, 5, false}, HourSlot{17, 5, true}, HourSlot{18, 1, false},
                                HourSlot{19, 1, true}}) {
        const ZRLVStundenartTable* source = h.hours ? GetBASStunden(1, h.qt) : GetBASMengen(1, h.qt);
        Share::HourHash*& slot = record->HourSlot(h.slot);
        delete slot;
        slot = source ? new Share::HourHash(*source) : nullptr;
        if (!slot) continue;
        for (int i = 0; i < slot->GetSize(); ++i) {
          ZRStundenart* type = slot->GetKeyAt(i);
          slot->SetValueAt(i, ZRExtendedNumber(h.hours ? GetBASStunden(type, 1, h.qt, 1) : GetBASMenge(type, 1, h.qt, 1)));
        }
      }
      break;
    }
  }

  // 7: with cost quantity type 3.
  if (!contract) {
    const unsigned char before = GetKostenTyp();
    const bool to3 = before != 3;
    if (to3) SetKostenTyp(3);
    if (!work) {
      calc(5, 1);
      keep(record->CostSlot(10), PeriodeCosts(*this, 5));
    }
    calc(1, 1);
    keep(record->CostSlot(11), PeriodeCosts(*this, 1));
    if (to3) {
      SetKostenTyp(before);
      recalc();
    }
  }

  // 8, 9: supplements, from the last to the first.
  if (recalcSupplements) CalcNachtrag(0, true);
  record->NumberSlot(27) = ZRNumber();
  ZRPtrArray<ZRLVNachtragItem*>& supplements = GetNachtraege();
  for (int i = supplements.GetSize() - 1; i >= 0; --i) {
    ZRLVNachtragItem* n = supplements.GetAt(i);
    const int status = n ? n->GetStatus() : 0;
    if (status == 0 || status == 0x10000 || status == 0x100000 || status == 0x400000) continue;
    PeriodeAdd(record->NumberSlot(27), PeriodeInKAW(n->GetRealCase()));
    const ZRNumber sum = PeriodeInKAW(ZRCurrencyNumber(n->GetNachtragsSumme()));
    if (status == 0x1000 || status == 0x1000000 || status == 0x200000) PeriodeAdd(record->NumberSlot(28), sum);
    if (status == 0x10 || status == 0x100) PeriodeAdd(record->NumberSlot(29), sum);
  }

  // 10: actual values of the whole tree with cost quantity type 3.
  {
    const unsigned char before = GetKostenTyp();
    const bool to3 = before != 3;
    if (to3) SetKostenTyp(3);
    calc(1, 3);
    AddKalkIst(dynamic_cast<ZRLVLeistungsItem*>(PeriodeRootItem(*this)), record, info);
    if (to3) {
      SetKostenTyp(before);
      recalc();
    }
  }

  // 11: VA costs of cost kind 0, and the LE costs of the SIV.
  calc(1, 0);
  keep(record->CostSlot(1), PeriodeCosts(*this, 1));
  if (!contract && !work) {
    SetSIVCalcParam(SIV_CALC_1);
    calc(5, 0);
    keep(record->CostSlot(4), PeriodeCosts(*this, 5));
    SetSIVCalcParam(SIV_CALC_0);
  }

  // 12: GSK percentages of the card data.
  if (ZRLVKartenWerteDict* cards = GetKartenWerteDict()) {
    Share::PercentHash*& slot = record->PercentSlot();
    delete slot;
    slot = new Share::PercentHash(8);
    for (int i = 0; i < cards->GetSize(); ++i)
      if (ZRLVKartDaten* card = cards->GetValueAt(i)) slot->SetAt(cards->GetKeyAt(i), card->GetGskProzent());
  }

  // 13: cost type 3 stays; the cost-estimate quantities.
  SetKostenTyp(3);
  MustRecalc(this, 0, info);
  {
    const ZRLVKostenTable* quantities = GetKASMengen(1, 1);
    keep(record->CostSlot(15), quantities ? new Share::CostHash(*quantities) : nullptr);
  }

  // 14: business-cost percentage and the total price with the LV's factor
  // applied to everything but the 0x100 share.
  ZRLVGrunddaten* basics = GetLVGrunddaten();
  record->NumberSlot(25) = basics ? basics->GetProzGeschk() : ZRNumber();
  ZRNumber total(0);
  if (ZRLVItem* root = PeriodeRootItem(*this)) {
    total = ZRNumber(root->GetGesamtPreis(1, 1));
    const ZRNumber factor = basics ? basics->GetFaktor() : ZRNumber();
    if (!factor.IsEmpty() && !total.IsEmpty()) {
      const ZRNumber x = ZRNumber(root->GetGesamtPreis(0x100, 1));
      const ZRNumber xv = x.IsEmpty() ? ZRNumber(0) : x;
      total = (total - xv) * factor + xv;
    }
  }
  record->NumberSlot(26) = total;

  // 15: the costs as they are now.
  keep(record->CostSlot(2), PeriodeCosts(*this, 5));
  keep(record->CostSlot(5), PeriodeCosts(*this, 1));
}

void ZRLVAuftrag::CreateStichtag(ZRLVPeriodenWechselInfo* info) {
  ZRLVGrunddaten* basics = GetLVGrunddaten();
  if (!info || !basics) return;
  basics->SetStichtagAlt(basics->GetStichtagNeu());
  basics->SetStichtagNeu(info->To());
  ReLeMeNeuNachAlt();
}

int ZRLVAuftrag::ReLeMeNeuNachAlt() {
  ZRLVItem* root = PeriodeRootItem(*this);
  if (!root) return 0;
  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    if (it.Current() == root) continue;
    auto* item = dynamic_cast<ZRLVLeistungsItem*>(ZRLVItem::FromNode(it.Current()));
    if (!item) continue;
    item->SetReMengeAlt(ZRNumber(item->GetReMengeNeu()));
    item->SetLeMengeAlt(ZRNumber(item->GetLeMengeNeu()));
    item->SetProdLeMengeAlt(ZRNumber(item->GetProdLeMengeNeu()));
  }
  theActionPool.ExecuteActionsFor(this, ACTION_MENGEN_NEU_NACH_ALT, 0, nullptr);
  ZRPtrArray<ZRGLD*> glds;
  GetGLDSYSArray(glds);
  for (ZRGLD* gld : glds)
    if (gld) gld->LeMeNeuNachAlt();
  return 1;
}

void ZRLVAuftrag::PeriodenUpdate() {
  if (ReLeMeNeuNachAlt() == 1) theActionPool.ExecuteActionsFor(this, ACTION_PERIODEN_UPDATE, 0, nullptr);
}

int ZRLVAuftrag::IsPUNRSpecial() {
  ZRProjekt* project = GetProject();
  return project && project->IsNamedForPUNR(this) ? 1 : 0;
}
