// Cost-line compression of a position item (like lines merged into the first
// of their kind, subcontractor duplicates dropped) and the elimination of
// cost types with a fixed value.

#include <cmath>
#include <map>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRActionPool.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosItem.h"

namespace {

// Rebuilds the cost lines below a position item's real cost tree in three separate passes. The
// compression for order LVs classifies the direct lines, merges each mergeable one into an earlier
// line that matches it, deletes the merged lines afterwards and finally works an ATF above 1 into
// the first line left. The subcontractor pass drops referenced lines whose cost type is already
// present. The fixed-value pass moves factors of leaf lines into the quantity and replaces the
// rate. Empty numbers are kept apart from zero throughout, so the small helpers decide what a
// missing operand means.
constexpr unsigned kActionLineDeleted = 6163;

std::vector<ZRLVKostenAnsatzItem*> DirectLines(ZRLVKostenAnsatzItem* root) {
  std::vector<ZRLVKostenAnsatzItem*> out;
  for (int i = 0; i < root->GetNumChilds(); ++i)
    if (auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(root->GetChildItemAt(i))) out.push_back(line);
  return out;
}

// Lines whose rate, award limit, award value and expected rest are empty alike.
int CompressionClass(ZRLVKostenAnsatzItem* line) {
  // Gives a number from 1 to 16, and lines merge when their numbers are equal. A line with a rate
  // and a limit but no award gets 2, or 10 if it also has an expected rest; a line with none of
  // the four gets 5.
  const bool rate = !ZRNumber(line->GetAnsatz().GetValue()).IsEmpty();
  const bool limit = !line->GetGrenzwertDerVergabe().IsEmpty();
  const bool award = !line->GetVergabe().IsEmpty();
  const bool rest = !line->GetErwRest().IsEmpty();
  int c = 0;
  if (rate) c = !limit && !award ? 1 : limit && !award ? 2 : limit && award ? 3 : 4;
  else c = !limit && !award ? 5 : limit && !award ? 6 : limit && award ? 7 : 8;
  return rest ? c + 8 : c;
}

ZRNumber OfferFactor(ZRLVKostenAnsatzItem* line) {
  // An empty offer factor counts as 1, so that a line without one still matches a line that states
  // 1.
  ZRNumber f = line->GetVergabeFaktorAngebot();
  return f.IsEmpty() ? ZRNumber(1) : f;
}

ZRNumber TimesPosItemKompression(const ZRNumber& a, const ZRNumber& b) {
  // An empty operand makes the product empty rather than zero, so it drops out of a following sum.
  if (a.IsEmpty() || b.IsEmpty()) return {};
  return a * b;
}

// A quotient by an empty or zero divisor counts as empty.
ZRNumber Over(const ZRNumber& a, const ZRNumber& b) {
  if (a.IsEmpty() || b.IsEmpty() || b.IsZero()) return {};
  return a / b;
}

bool Same(const ZRNumber& a, const ZRNumber& b) {
  // Two empty numbers are the same, but an empty one differs from zero. Otherwise the raw values
  // must match exactly, without a tolerance.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.GetRawValue() == b.GetRawValue();
}

ZRNumber OneIfEmptyPosItemKompression(const ZRNumber& v) { return v.IsEmpty() ? ZRNumber(1) : v; }

// Merges `other` into `target`, a line of the same cost type: quantity, rate,
// factor and award factor are chosen so that the value stays the sum of both
// values; the award values, actual costs and ATF are added.
void MergeInto(ZRLVKostenAnsatzItem& target, ZRLVKostenAnsatzItem& other) {
  if (&other == &target) return;
  auto& ccm = theCurrencyConversionManager;
  // The inputs for quantity, rate and factors are read before the first setter runs, because the
  // target is overwritten step by step while its old figures are still needed.
  const ZRNumber qT = target.GetMenge(), qO = other.GetMenge();
  const ZRCurrencyNumber rT = target.GetAnsatz(), rO = other.GetAnsatz();
  const ZRNumber wT = target.GetWert(), wO = other.GetWert();
  const ZRNumber fT = target.GetFaktor(), fO = other.GetFaktor();
  const unsigned char tT = target.GetFaktorType(), tO = other.GetFaktorType();
  const ZRNumber vT = target.GetVergabeFaktorAngebot(), vO = other.GetVergabeFaktorAngebot();
  const ZRNumber aT = OneIfEmptyPosItemKompression(target.GetATF()), aO = OneIfEmptyPosItemKompression(other.GetATF());
  const bool sameQ = Same(qT, qO);
  const bool sameR = Same(rT.GetValue(), rO.GetValue()) && rT.GetCurrency() == rO.GetCurrency();
  const bool sameF = Same(fT, fO), sameT = tT == tO, sameV = Same(vT, vO);
  const bool ones = aT == ZRNumber(1) && aO == ZRNumber(1);
  bool addATF = false;
  bool general = true;
  // With equal rate, factor, factor type and award factor, one figure is enough to carry the sum.
  // With both ATFs at 1 the quantities add: 3 and 5 at rate 10 become 8 at rate 10. With equal
  // quantities the ATFs add instead: 2 and 3 on quantity 4 become ATF 5 on quantity 4.
  if (sameF && sameT && sameV && sameR) {
    if (ones) {
      target.SetMenge(SumIgnoringEmpty(qT, qO), 1);
      general = false;
    } else if (sameQ) {
      addATF = true;
      general = false;
    }
  }
  if (general) {
    // In the general case the rate is worked back from the value. With ATF 1, quantities 2 and 3
    // and values 20 and 60 give quantity 5 and rate 80 / 5 = 16. The ATFs go into the quantity
    // here, which is why the ATF is set to 1 at the end.
    const ZRNumber w = SumIgnoringEmpty(wT, wO);
    ZRNumber q = SumIgnoringEmpty(TimesPosItemKompression(aT, qT), TimesPosItemKompression(aO, qO));
    ZRNumber r;
    if (q.IsEmpty() || q.IsZero()) {
      // Without a usable quantity there is nothing to divide by, so one unit carries the whole
      // value as its rate.
      q = ZRNumber(1);
      r = w;
    } else {
      r = Over(w, q);
    }
    ZRCurrencyNumber rate = ccm.ConvertToKAW(r);
    ZRString code = rT.GetValue().IsEmpty() ? rO.GetCurrency() : rT.GetCurrency();
    // The rate goes back into the currency of the line that has a rate, or into the common one if
    // both have. With two different currencies it stays as ConvertToKAW returned it.
    const bool hasT = !rT.GetValue().IsEmpty(), hasO = !rO.GetValue().IsEmpty();
    if (hasT && !hasO) rate = ccm.ConvertToCurrency(rate, rT.GetCurrency());
    else if (!hasT && hasO) rate = ccm.ConvertToCurrency(rate, rO.GetCurrency());
    else if (hasT && hasO && rT.GetCurrency() == rO.GetCurrency()) rate = ccm.ConvertToCurrency(rate, rT.GetCurrency());
    target.SetMenge(q, 1);
    target.SetAnsatz(rate, 0);
    // A shared factor stays on the target, so its effect has to be taken out of the rate. For type
    // F that is a division: rate 16 with factor 2 becomes 8. A factor of exactly 1 is stored as
    // empty.
    if (sameT && sameF) {
      target.SetFaktor(fT == ZRNumber(1) ? ZRNumber() : fT);
      target.SetFaktorType(tT);
      if (tT == 'F') {
        // A zero factor cannot be divided out, so the rate becomes 0 in the currency chosen above.
        if (!fT.IsEmpty() && fT.IsZero()) target.SetAnsatz(ZRCurrencyNumber(ZRNumber(0), code), 0);
        else if (!fT.IsEmpty()) target.SetAnsatz(ZRCurrencyNumber(Over(rate.GetValue(), fT), rate.GetCurrency()), 0);
      } else if (!fT.IsEmpty()) {
        // Types other than F are treated as dividing the quantity, so the rate is multiplied: with
        // quantity 5, factor 4 and rate 16 it becomes 64, and 5 / 4 * 64 is again 80.
        target.SetAnsatz(ZRCurrencyNumber(TimesPosItemKompression(rate.GetValue(), fT), rate.GetCurrency()), 0);
      }
    } else if (sameT && tT == 'L') {
      // Differing L factors are replaced by one that keeps the sum of the divided quantities.
      // Quantity 6 with factor 2 and quantity 4 with factor 4 give 3 + 1 = 4, so the common factor
      // is 10 / 4 = 2.5.
      const ZRNumber denominator = SumIgnoringEmpty(Over(qT, fT), Over(qO, fO));
      const ZRNumber f = denominator.IsEmpty() || denominator.IsZero() ? ZRNumber(0) : Over(SumIgnoringEmpty(qT, qO), denominator);
      target.SetFaktor(f);
      target.SetFaktorType('L');
      target.SetAnsatz(ZRCurrencyNumber(TimesPosItemKompression(rate.GetValue(), f), rate.GetCurrency()), 0);
    } else {
      // Factors that cannot be combined are dropped, and the rate just worked out from the value
      // stands for them.
      target.SetFaktor(ZRNumber());
      target.SetFaktorType('F');
    }
    if (sameV) {
      const ZRCurrencyNumber now = target.GetAnsatz();
      // The common award factor stays on the target and is divided out of the rate: 16 with a
      // factor of 0.8 becomes 20. This reads the rate back from the target because the factor step
      // may have changed it.
      if (!vT.IsEmpty() && !vT.IsZero()) target.SetAnsatz(ZRCurrencyNumber(Over(now.GetValue(), vT), now.GetCurrency()), 0);
    } else {
      target.SetVergabeFaktor(ZRNumber());
    }
  }
  // Award values in KAW, each where the other line has one.
  auto sum = [&](const ZRCurrencyNumber& t, const ZRCurrencyNumber& o, bool& formed) {
    // If the other line has no such value, the flag stays false and the setter below is not
    // called, which leaves the target's own value untouched.
    formed = !o.IsEmpty();
    return formed ? ccm.AddInKAW(t, o, 1) : t;
  };
  bool hasLimit = false, hasAward = false, hasRest = false, hasSale = false;
  const ZRCurrencyNumber limit = sum(target.GetGrenzwertDerVergabe(), other.GetGrenzwertDerVergabe(), hasLimit);
  const ZRCurrencyNumber award = sum(target.GetVergabe(), other.GetVergabe(), hasAward);
  const ZRCurrencyNumber rest = sum(target.GetErwRest(), other.GetErwRest(), hasRest);
  const ZRCurrencyNumber sale = sum(target.GetVkWertKAW(), other.GetVkWertKAW(), hasSale);
  target.SetIstKosten(SumIgnoringEmpty(target.GetIstKosten(), other.GetIstKosten()));
  // ATFs are added just in the equal-quantity case. In the other cases both were 1 or are already
  // part of the quantity, so keeping them would count them twice.
  target.SetATF(addATF ? SumIgnoringEmpty(aT, aO) : ZRNumber(1));
  target.SetWert(ZRExtendedNumber(SumIgnoringEmpty(wT, wO)));
  if (hasLimit) target.SetGrenzwertDerVergabe(limit, 1, false);
  if (hasAward) target.SetVergabe(award);
  if (hasSale) target.SetVkWert(sale);
  if (hasRest) target.SetErwWert(rest);
}

}  // namespace

// Returns 0 if there is no cost tree or the LV is not an order LV, and 1 otherwise, even when no
// line was merged.
int ZRLVPosItem::CompressKasItems(bool foldAtf) {
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  ZRLV* lv = GetLv();
  if (!root || !lv || !lv->IsAuftragsLV()) return 0;
  std::vector<ZRLVKostenAnsatzItem*> lines = DirectLines(root);
  std::vector<int> classes;
  // Classes are taken before any merge, since merging can give a target without a rate a computed
  // one and so change its class. The vector runs parallel to the lines, which stay undeleted until
  // the merging is done.
  for (ZRLVKostenAnsatzItem* line : lines) classes.push_back(CompressionClass(line));
  std::vector<bool> merged(lines.size(), false);
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ZRLVKostenAnsatzItem* p = lines[i];
    // Lines without a cost type, with a subcontractor reference or excluded from calculation
    // neither merge nor serve as a target.
    if (!p->GetKostenArt() || p->GetNuPosRef() || p->GetExcludeCalculation() != 0) continue;
    const ZRNumber atf = p->GetATF();
    // An empty ATF does not count as 1 here, although MergeInto calculates with 1 for it.
    const bool atfOne = !atf.IsEmpty() && std::fabs(atf.GetRawValue() - 1) < 1e-7;
    bool into = false;
    for (std::size_t k : kept) {
      ZRLVKostenAnsatzItem* t = lines[k];
      if (t->GetKostenArt() != p->GetKostenArt() || t->GetBAS() != p->GetBAS() || t->GetNuPosRef()) continue;
      if (t->GetFaktorType() != p->GetFaktorType() || !Same(OfferFactor(t), OfferFactor(p))) continue;
      // With foldAtf set, a line whose ATF is 1 is not merged into another. It still joins the
      // kept lines and can take in later ones.
      if (foldAtf && atfOne) continue;
      if (classes[k] != classes[i]) continue;
      MergeInto(*t, *p);
      merged[i] = true;
      into = true;
      break;
    }
    if (!into) kept.push_back(i);
  }
  for (std::size_t i = lines.size(); i-- > 0;) {
    ZRLVKostenAnsatzItem* line = lines[i];
    // The back reference is set for unmerged lines too, and before the deletion, as it needs the
    // line's position.
    if (line->IsVertragsPosRef())
      if (auto* contract = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetVerPosRef()))
        contract->SetNuPosRef(line->GetPosition());
    if (!merged[i]) continue;
    // The actions receive the line itself, so they have to run before it is deleted.
    theActionPool.ExecuteActionsFor(lv, kActionLineDeleted, kActionLineDeleted, line);
    DeleteKostenansatzTree(line);
  }
  // The lines are collected anew because the earlier vector still holds pointers to the deleted
  // ones.
  const std::vector<ZRLVKostenAnsatzItem*> left = DirectLines(root);
  if (!left.empty()) {
    ZRLVKostenAnsatzItem* first = left.front();
    const ZRNumber atf = first->GetATF();
    // An ATF above 1 on the first remaining line is multiplied in and then cleared: ATF 3 on
    // quantity 4 gives quantity 12, and limit, award and rest are tripled as well. The rate is
    // left alone, and an empty ATF or one up to 1 changes nothing.
    if (!atf.IsEmpty() && atf > ZRNumber(1)) {
      auto scaled = [&](const ZRCurrencyNumber& v) {
        return v.IsEmpty() ? v : ZRCurrencyNumber(v.GetValue() * atf, v.GetCurrency());
      };
      const ZRNumber q = first->GetMenge();
      if (!q.IsEmpty()) first->SetMenge(q * atf, 1);
      const ZRCurrencyNumber limit = scaled(first->GetGrenzwertDerVergabe());
      const ZRCurrencyNumber award = scaled(first->GetVergabe());
      const ZRCurrencyNumber rest = scaled(first->GetErwRest());
      first->SetATF(ZRNumber());
      first->SetGrenzwertDerVergabe(limit, 1, false);
      first->SetVergabe(award);
      first->SetErwWert(rest);
    }
  }
  return 1;
}

int ZRLVPosItem::CompressNUKasItems() {
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  if (!root) return 0;
  // Holds the cost types found on lines without a subcontractor reference, at any depth and
  // including the root. Below, just the presence of a type matters, not which line is stored for
  // it.
  std::map<ZRKostenart*, ZRLVKostenAnsatzItem*> byType;
  auto walk = [&](auto&& self, ZRLVKostenAnsatzItem* line) -> void {
    if (!line->GetNuPosRef()) byType[line->GetKostenArt()] = line;
    for (int i = 0; i < line->GetNumChilds(); ++i)
      if (auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetChildItemAt(i))) self(self, child);
  };
  walk(walk, root);
  std::vector<ZRLVKostenAnsatzItem*> doomed;
  for (ZRLVKostenAnsatzItem* line : DirectLines(root)) {
    if (!line->GetNuPosRef() || !line->GetKostenArt()) continue;
    if (byType.count(line->GetKostenArt())) {
      doomed.push_back(line);
    } else {
      // The first referenced line of a type not yet present loses its reference and becomes the
      // line for that type. Of three such lines of one type, the first stays and the other two are
      // dropped.
      line->SetNuPosRef(nullptr);
      byType[line->GetKostenArt()] = line;
    }
  }
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) DeleteKostenansatzTree(*it);
  return 1;
}

void ZRLVPosItem::EliminateForWertFixKLF() {
  ZRLVKostenAnsatzItem* root = GetRealKostenAnsatzTree();
  if (!root) return;
  std::vector<ZRLVKostenAnsatzItem*> leaves;
  auto walk = [&](auto&& self, ZRLVKostenAnsatzItem* line) -> void {
    for (int i = 0; i < line->GetNumChilds(); ++i) {
      auto* child = dynamic_cast<ZRLVKostenAnsatzItem*>(line->GetChildItemAt(i));
      if (!child) continue;
      // Lines with children are descended into but not collected, so just the leaves get a fixed
      // rate.
      if (child->HasChilds()) self(self, child);
      else leaves.push_back(child);
    }
  };
  walk(walk, root);
  for (ZRLVKostenAnsatzItem* line : leaves) {
    ZRKostenart* k = line->GetKostenArt();
    if (!k || k->GetWertFix().IsEmpty()) continue;
    const ZRNumber f = line->GetFaktor();
    // The factor moves into the quantity: type F with quantity 4 and factor 3 gives 12, type L
    // with quantity 10 and factor 4 gives 2.5. An L factor of zero leaves the quantity empty
    // instead of dividing by it.
    if (!f.IsEmpty() && !(f == ZRNumber(1))) {
      ZRNumber q = line->GetMenge();
      const unsigned char type = line->GetFaktorType();
      if (type == 'F') {
        q = q.IsEmpty() ? q : q * f;
      } else if (type == 'L') {
        q = f.IsZero() || q.IsEmpty() ? ZRNumber() : q / f;
      }
      line->SetMenge(q, 1);
      line->SetFaktor(ZRNumber(1));
    }
    // The fixed value replaces the rate whether or not a factor had to be moved first.
    line->SetAnsatz(k->GetWertFix(), 0);
  }
}
