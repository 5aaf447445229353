// Over and under quantities of an order LV: per position the part of the
// invoiced quantity that deviates from the contract quantity beyond the
// admissible deviation, and the unit-price difference against the offer's
// cost sum that the deviation allows.

#include <cmath>

#include "items/ZRLVItemTree.h"
#include "order/ZRLVAuftrag.h"
#include "platform/ZRActionPool.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRTreeIterator.h"

namespace {

// The sum of the percentages whose bits say so (empty ones add nothing;
// empty when none is taken).
ZRNumber MehrMinderSum(long option, const ZRNumber* values[3], const long bits[3], bool bitIncludes) {
  ZRNumber sum;
  for (int i = 0; i < 3; ++i) {
    const bool set = (option & bits[i]) != 0;
    if (set == bitIncludes) sum = sum + *values[i];
  }
  return sum;
}

}  // namespace

ZRNumber ZRLVAuftrag::getGesamtProzMehrmenge() const {
  const ZRNumber* values[3] = {&m_ergProzMM, &m_wgnProzMM, &m_gkProzMM};
  const long bits[3] = {0x1, 0x4, 0x10};
  return MehrMinderSum(m_mehrMinderOption, values, bits, false);
}

ZRNumber ZRLVAuftrag::getGesamtProzMindermenge() const {
  const ZRNumber* values[3] = {&m_ergProzMM, &m_wgnProzMM, &m_gkProzMM};
  const long bits[3] = {0x2, 0x8, 0x20};
  return MehrMinderSum(m_mehrMinderOption, values, bits, true);
}

void ZRLVAuftrag::ErmittelnMehrMinderMengen() {
  ZRLVItemTree* tree = GetLVItemTree();
  ZRLVItem* root = tree ? ZRLVItem::FromNode(tree->GetRoot()) : nullptr;
  if (!root || !IsModifyAllowed(1)) return;

  const long option = m_mehrMinderOption;
  const ZRNumber o = getGesamtProzMehrmenge();
  const ZRNumber u = getGesamtProzMindermenge();
  const ZRNumber s = (m_ergProzMM + m_wgnProzMM + m_gkProzMM) / ZRNumber(100.0);
  // The admissible deviation as a fraction of the LV quantity (10 % is 0.1).
  const ZRNumber dev = GetRELEZulaessigeMengenabweichung();
  const ZRNumber oStrich = o.IsEmpty() ? ZRNumber(1.0) : ZRNumber((ZRNumber(100.0) - o) / ZRNumber(100.0));
  const ZRNumber uStrich = u * ZRNumber(0.01);
  const bool anyUnder = (option & (0x2 | 0x8 | 0x20)) != 0;
  const bool anyOver = (option & (0x1 | 0x4 | 0x10)) != 0;
  const bool filtered = IsFiltered() != 0;

  for (ZRTreePreOrderIterator it(root); !it.IsDone(); it.Next()) {
    ZRLVItem* item = ZRLVItem::FromNode(it.Current());
    if (!item || item == root || !item->IsLVItemPosition()) continue;
    if (filtered && !item->IsInFilter()) continue;
    auto* pos = static_cast<ZRLVPosition*>(item);
    const ZRNumber l = ZRNumber(pos->GetLVMenge());
    const ZRNumber r0 = ZRNumber(pos->GetReMengeNeu());
    if (l.IsEmpty() || r0.IsEmpty()) {
      pos->SetDiffLVMengeREMenge(ZRNumber());
      pos->SetDiffEPEKT(ZRNumber());
      continue;
    }
    ZRNumber d = l - r0;
    const ZRNumber t = dev.IsEmpty() ? ZRNumber() : ZRNumber(std::fabs((dev * l).GetRawValue()));
    const ZRNumber absD(std::fabs(d.GetRawValue()));
    if (!t.IsEmpty() && absD <= t) {
      pos->SetDiffLVMengeREMenge(ZRNumber());
      pos->SetDiffEPEKT(ZRNumber());
      continue;
    }
    // An over-quantity counts only beyond the tolerance; an under-quantity whole.
    if (d <= ZRNumber(0.0)) d = d + t;
    pos->SetDiffLVMengeREMenge(d);

    const ZRNumber a = pos->GetAngebotsEktSummeKAW();
    if (a.IsEmpty()) continue;
    const ZRNumber e = pos->GetEinheitsPreisInclAAF(1, 0);
    ZRNumber p;
    if (d >= ZRNumber(0.0)) {
      if (option & 0x80) {
        p = e * (ZRNumber(1.0) - (s - uStrich)) - a;
      } else if (anyUnder) {
        p = uStrich * e;
        if (p > e - a) p = e - a;
      }
    } else {
      if (option & 0x40) {
        p = oStrich * e - a;
      } else if (anyOver) {
        p = (s - (ZRNumber(1.0) - oStrich)) * e;
        if (p > e - a) p = e - a;
      }
    }
    if (!p.IsEmpty() && p.IsZero()) p = ZRNumber();
    pos->SetDiffEPEKT(p);
  }
  MustRecalc(this, 0, nullptr);
  theActionPool.ExecuteActionsFor(this, ACTION_LV_REFRESH, 0, nullptr);
}
