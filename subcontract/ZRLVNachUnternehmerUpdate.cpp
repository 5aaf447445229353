// ZRLVNachUnternehmer::Update: the subcontractor positions take over the
// own costing, the award limit and the quantities of the one source each is
// linked to first.

#include <map>
#include <optional>
#include <vector>

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "evaluation/ZRLVExNF.h"
#include "evaluation/ZRLVExVw.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVTreeRaw.h"
#include "lvkinds/ZRvorwertItem.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMessages.h"
#include "platform/ZROptionManager.h"
#include "positions/ZRLVPosItem.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"
#include "subcontract/ZRLVNuPosItemExt.h"
#include "subcontract/ZRLVNuPosItemZuordnung.h"

namespace {

// Covers both the own costing and the award limit; the second option covers the two quantities.
constexpr unsigned kNuUpdOptionCosting = 16542;
constexpr unsigned kNuUpdOptionQuantities = 16543;

// Zero counts as a value here; only an empty number means that nothing was found.
bool NuUpdSet(const ZRNumber& n) { return !n.IsEmpty(); }
// The check for divisors, so that neither an empty nor a zero quantity is divided by.
bool NuUpdSetNonZero(const ZRNumber& n) { return !n.IsEmpty() && n != ZRNumber(0); }

// An option of the subcontractor LV's category; a missing option (or one
// whose text is no number) leaves the switch on.
bool NuUpdOption(unsigned id) {
  // The switch is also on while no option manager exists.
  if (!theOptMgrPtr) return true;
  const std::optional<ZROption> option = theOptMgrPtr->FindOption(id, &ZRLVNachUnternehmer::Category());
  // Starts at 1 so that the switch stays on if GetValue cannot write a number.
  char value = 1;
  if (option) option->GetValue(value);
  return value != 0;
}

// Puts a source LV's quantity type and cost kind back on every path.
class NuUpdLvModeScope {
 public:
  // The LV must not be null and has to outlive this object, which reads both settings now and
  // writes them back at the end.
  explicit NuUpdLvModeScope(ZRLV* lv) : m_lv(lv), m_qt(lv->GetMengenTyp()), m_kt(lv->GetKostenTyp()) {}
  ~NuUpdLvModeScope() {
    if (m_lv->GetMengenTyp() != m_qt) m_lv->SetMengenTyp(m_qt);
    if (m_lv->GetKostenTyp() != m_kt) m_lv->SetKostenTyp(m_kt);
  }
  NuUpdLvModeScope(const NuUpdLvModeScope&) = delete;
  NuUpdLvModeScope& operator=(const NuUpdLvModeScope&) = delete;

 private:
  ZRLV* m_lv;
  unsigned char m_qt, m_kt;
};

// What the previous-value evaluation of one source LV gives an item.
struct NuUpdVwRow {
  // Filled in over two runs: menge and ekt come from the first run that lists the item. lvVaMenge
  // stays empty if the second run does not list it.
  ZRNumber menge, lvVaMenge, ekt;
};
using NuUpdVwRows = std::map<const ZRLVLeistungsItem*, NuUpdVwRow>;

// The rows of type 0 of the previous-value evaluation over the LV, run for
// quantity type 0 and then 1 (its VA quantities), keyed by item.
NuUpdVwRows NuUpdEvaluateVorwert(ZRLV* lv) {
  NuUpdVwRows rows;
  ZRLVItemTree* tree = lv->GetLVItemTree();
  auto* root = tree ? tree->GetRootItem() : nullptr;
  if (!root) return rows;
  NuUpdLvModeScope scope(lv);
  // The order matters: the run for type 0 creates the entries that the run for type 1 completes.
  for (unsigned char qt : {0, 1}) {
    lv->SetMengenTyp(qt);
    ZRLVExVw ex(root);
    ex.CreateAuswertungsItemArray();
    const ZRPtrArray<ZRModelObject*>* all = ex.GetAuswertungsItemArray();
    for (int i = 0; all && i < all->GetSize(); ++i) {
      auto* row = dynamic_cast<ZRvorwertItem*>(all->GetAt(i));
      if (!row || row->GetTyp() != ZRvorwertItem::ITEM || !row->GetItemPtr()) continue;
      auto found = rows.find(row->GetItemPtr());
      if (qt == 0) {
        // Of several rows for one item, the first counts in this run.
        if (found == rows.end()) rows[row->GetItemPtr()] = {row->GetMenge(), ZRNumber(), row->GetEkt()};
      } else if (found != rows.end()) {
        found->second.lvVaMenge = row->GetMenge();
      } else {
        // An item that only the second run lists uses that run's quantity for both fields.
        rows[row->GetItemPtr()] = {row->GetMenge(), row->GetMenge(), row->GetEkt()};
      }
    }
  }
  return rows;
}

// The value and award-limit sums of the child lines of a cost-estimate root.
void NuUpdLineSums(ZRLVKostenAnsatzItem* root, ZRLV* lv, bool sourceIsNu, ZRNumber& value, ZRNumber& limit) {
  // Both sums start at 0 and not empty. A tree without usable lines therefore yields a set value
  // of 0, which the caller takes over like any other cost.
  value = ZRNumber(0);
  limit = ZRNumber(0);
  if (!root) return;
  const bool filtered = lv && lv->IsFiltered();
  for (int i = 0; i < korvel::rawtree::NumChilds(root); ++i) {
    auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(korvel::rawtree::ItemChildAt(root, i));
    if (!line) continue;
    if (filtered && !line->IsInFilter()) continue;
    // Lines that refer to a subcontractor position are left out if the source is itself a
    // subcontractor item.
    if (line->IsNuPosRef() && sourceIsNu) continue;
    const ZRNumber w = line->GetWert();
    if (NuUpdSet(w)) value = value + w;
    const ZRNumber g = line->GetGrenzwertDerVergabe().GetValue();
    if (NuUpdSet(g))
      limit = limit + theCurrencyConversionManager.ConvertToKAW(line->GetGrenzwertDerVergabe()).GetValue();
  }
}

}  // namespace

// Goes through the subcontractor positions, finds the values of each one's source and writes them
// at the end of the loop body. A source is a performance item, a cost-estimate line or a cost
// kind. The counters are only added to, so the caller has to set them to 0 if the result is to
// speak for this run alone.
int ZRLVNachUnternehmer::Update(int& costCounter, int& qtyCounter) {
  ZRLVItemTree* tree = GetLVItemTree();
  if (!tree || !tree->GetRoot()) return 0;
  const bool costOn = NuUpdOption(kNuUpdOptionCosting);
  const bool qtyOnRun = NuUpdOption(kNuUpdOptionQuantities);
  // With both options off there is nothing to do, which counts as success, whereas a run that
  // changes nothing returns 0.
  if (!costOn && !qtyOnRun) return 1;
  CreateRefMap();

  // Each of the two messages about shared sources appears at most once per run, however many
  // positions are skipped.
  bool shownPositions = false, shownLines = false;
  std::map<ZRLV*, NuUpdVwRows> vorwertRuns;  // one evaluation per source LV and run
  ZRPtrArray<ZRVergabeEinheit*> units;
  GetVergabeEinheiten(units, true);

  std::vector<ZRLVNUPosition*> positions;
  korvel::rawtree::WalkItems(tree->GetRoot(), [&](ZRLVItem* item) {
    if (auto* p = dynamic_cast<ZRLVNUPosition*>(item)) positions.push_back(p);
  });
  std::vector<ZRLVNuPosItemZuordnung*> firstLinks;
  for (ZRLVNUPosition* P : positions) {
    // The first link decides (read from the extension, as GetAllNuRefs would list it).
    ZRLVNuPosItemExt* ext = P->GetNuPosExt();
    if (!ext) continue;
    firstLinks.clear();
    ext->GetZuordnungAggr().GetAll(firstLinks);
    if (firstLinks.empty() || !firstLinks[0]) continue;
    ZRLVNuPosItemZuordnung* link = firstLinks[0];
    ZRLV* L = link->GetSourceLv();
    if (!L) continue;
    ZRNumber lvq, vaq, cost, gdv;

    // A position of a unit with real bidders keeps its quantities (this position only).
    bool qtyOn = qtyOnRun;
    // One unit with a real bidder is enough. Costs are still updated, but they then refer to the
    // quantities the position already has.
    for (int i = 0; i < units.GetSize(); ++i) {
      ZRVergabeEinheit* unit = units[i];
      if (!unit || !P->HasNUVergabeEinheit(unit)) continue;
      ZRPtrArray<ZRVergabeBieter*> real;
      if (GetVergabeBieter(unit, real, NuBieterReal, 0, NuSortNone, nullptr) > 0 || real.GetSize() > 0) {
        qtyOn = false;
        break;
      }
    }

    // The item tree has to be loaded before the link is asked for its source item.
    if (!L->IsItemTreeLoaded()) L->MustRecalc(L, 5701, nullptr);
    ZRLVItem* S = link->GetSourceItem();
    // The direct source item goes first; the previous-value item steps in only if the former is no
    // position.
    ZRLVItem* D = S && S->IsLVItemPosItem() ? S : nullptr;
    ZRLVItem* V = link->GetSourceVorwert();
    if (!D && V && V->IsLVItemPosItem()) D = V;
    if (L->IsFiltered() && D && !D->IsInFilter()) continue;

    if (D) {
      ZRPtrArray<ZRLVNuPosItemZuordnung*> sharing;
      const int n = GetAllNuRefs(D, sharing, nullptr, nullptr);
      if (n == 0) continue;
      // A source linked to several subcontractor positions is not distributed among them; each of
      // them is skipped and keeps its values.
      if (n > 1) {
        if (!shownPositions) ZRErrorMessage(6, 4, 20982).QueryUser(0x4000);
        shownPositions = true;
        continue;
      }
      auto* d = dynamic_cast<ZRLVLeistungsItem*>(D);
      if (!d) continue;
      bool found = false;
      // The evaluation lists only items of L's previous-value LVs: an item of
      // L itself never has a row, so L is evaluated (once per run) only when
      // an item of another LV is asked for.
      if (!L->IsVorwertLV() && d->GetLv(0) != L) {
        auto run = vorwertRuns.find(L);
        if (run == vorwertRuns.end()) run = vorwertRuns.emplace(L, NuUpdEvaluateVorwert(L)).first;
        auto row = run->second.find(d);
        if (row != run->second.end()) {
          found = true;
          lvq = row->second.menge;
          vaq = row->second.lvVaMenge;
          cost = row->second.ekt;
          // The evaluation gives the cost of the whole quantity, so 1200 for 40 units becomes 30
          // per unit. Without a usable quantity the total stays.
          if (NuUpdSetNonZero(lvq) && NuUpdSet(cost)) cost = cost / lvq;
        }
      }
      // A link with a previous-value item but no row in the evaluation gets no values here, so the
      // position stays unchanged.
      if (!V && !found) {
        const MengenTyp qt = L->GetMengenTyp();
        if (d->IsLVItemInternPosition()) {
          lvq = d->GetGesamtLVMenge();
          vaq = d->GetGesamtVAMenge();
        } else {
          lvq = d->GetLVMenge();
          vaq = d->GetVAMenge();
        }
        // Empty quantities keep the quantity update below from writing anything for such an LV.
        if (L->IsSFCompLV()) {
          lvq = ZRNumber();
          vaq = ZRNumber();
        }
        if (!IsAuftragsPhase()) {
          cost = d->GetEKTGesamtSum(1, qt);
          const ZRNumber lvMenge = d->GetLVMenge();
          if (NuUpdSet(cost) && NuUpdSetNonZero(lvMenge)) cost = cost / lvMenge;
        } else if (d->GetNumChilds() > 0) {
          const bool dIsNu = d->IsNU() != 0;
          const ZRNumber dq = d->GetMenge(qt);
          cost = ZRNumber(0);
          gdv = ZRNumber(0);
          for (int i = 0; i < korvel::rawtree::NumChilds(d); ++i) {
            auto* c = dynamic_cast<ZRLVLeistungsItem*>(korvel::rawtree::ItemChildAt(d, i));
            if (!c) continue;
            ZRNumber q = c->GetMenge(qt);
            // A child's quantity is brought down to one unit of the parent: 50 for a parent
            // quantity of 10 counts as 5, and a line value of 12 then adds 60 to the cost. If the
            // parent has no quantity, the child is skipped.
            if (c->IsMengenbezug() && NuUpdSet(q)) q = NuUpdSetNonZero(dq) ? q / dq : ZRNumber();
            if (!NuUpdSet(q)) continue;
            ZRNumber value, limit;
            NuUpdLineSums(c->GetKostenAnsatzTree(1, qt, true), L, dIsNu, value, limit);
            cost = cost + q * value;
            gdv = gdv + limit * q;
          }
        } else {
          ZRNumber value, limit;
          NuUpdLineSums(d->GetKostenAnsatzTree(1, qt, true), L, d->IsNU() != 0, value, limit);
          cost = value;
          gdv = limit;
          // The divisor is the quantity the position will have after this run: the new one if
          // quantities are updated, otherwise its present one.
          const ZRNumber divisor = qtyOn ? vaq : ZRNumber(P->GetVAMenge());
          ZRNumber factorQ;
          if (d->IsLVItemPosition())
            factorQ = d->GetLVVAFaktorMenge(1);
          else if (auto* ip = dynamic_cast<ZRLVPosItem*>(d); ip && d->IsLVItemInternPosition())
            factorQ = ip->GetAbsVAMenge(0);
          // Converts the limit from the source's quantity to that of the position: a limit of 20
          // with a factor quantity of 30 and a divisor of 60 gives 10.
          if (NuUpdSetNonZero(divisor) && NuUpdSetNonZero(factorQ)) gdv = gdv * factorQ / divisor;
        }
      }
    } else if (S && S->IsLVItemKostenAnsatz()) {
      ZRPtrArray<ZRLVNuPosItemZuordnung*> sharing;
      const int n = GetAllNuRefs(S, sharing, nullptr, nullptr);
      if (n == 0) continue;
      if (n > 1) {
        if (!shownLines) ZRErrorMessage(6, 4, 20984).QueryUser(0x4000);
        shownLines = true;
        continue;
      }
      auto* line = dynamic_cast<ZRLVKostenAnsatzItem*>(S);
      if (!line) continue;
      const ZRNumber N = ZRNumber(line->GetFaktor());
      const unsigned char t = line->GetFaktorType();
      lvq = line->GetAnteiligeMengeNU(0, 3);
      vaq = line->GetAnteiligeMengeNU(1, 3);
      ZRNumber O = ZRNumber(line->GetMenge());
      // A factor of type F multiplies and one of type L divides. The line's own quantity O is
      // treated in the same way below, so cost and quantities keep the same unit.
      if (NuUpdSet(N) && t == 'F') {
        lvq = lvq * N;
        vaq = vaq * N;
      } else if (NuUpdSetNonZero(N) && t == 'L') {
        lvq = lvq / N;
        vaq = vaq / N;
      }
      if (NuUpdSetNonZero(N) && NuUpdSet(O)) {
        if (t == 'F') O = O * N;
        else if (t == 'L') O = O / N;
      }
      cost = ZRNumber(line->GetWert());
      // With a quantity of 10 and a factor of 2 of type L, O is 5, so a line value of 100 gives a
      // cost of 20.
      if (NuUpdSet(cost) && NuUpdSetNonZero(O)) cost = cost / O;
      ZRLV* lineLv = line->GetLv(0);
      // Only lines of an order LV supply an award limit; for others gdv stays empty and the
      // position keeps its limit.
      if (lineLv && lineLv->IsAuftragsLV()) {
        ZRNumber X = line->GetGrenzwertDerVergabe().GetValue();
        const ZRNumber Y = line->GetAbsVAMenge();
        const ZRNumber divisor = qtyOn ? vaq : ZRNumber(P->GetVAMenge());
        if (NuUpdSetNonZero(divisor) && NuUpdSetNonZero(Y) && NuUpdSet(X)) X = X * Y / divisor;
        if (NuUpdSet(X)) gdv = X;
      }
    } else if (ZRKostenart* K = link->GetSourceKostenart()) {
      ZRLVItemTree* srcTree = L->GetLVItemTree();
      auto* root = srcTree ? srcTree->GetRootItem() : nullptr;
      if (root) {
        // Both evaluations below switch the LV's types, and the scope restores them once the
        // branch is left.
        NuUpdLvModeScope scope(L);
        L->SetMengenTyp(0);
        L->SetKostenTyp(3);
        {
          ZRLVExNF ex(root);
          ex.CreateAuswertungsItemArray();
          const ZRPtrArray<ZRModelObject*>* rows = ex.GetAuswertungsItemArray();
          // The search runs from the back and takes the last row of this cost kind that is no
          // subtotal and has at least one quantity.
          for (int i = rows ? rows->GetSize() - 1 : -1; i >= 0; --i) {
            auto* row = dynamic_cast<ZRKasVFAuswItem*>(rows->GetAt(i));
            if (!row || row->GetKostenart() != K || row->GetType() == ZRKasVFAuswItem::ZWISCHENSUMME) continue;
            if (!NuUpdSet(row->GetLvMenge()) && !NuUpdSet(row->GetVaMenge())) continue;
            lvq = row->GetLvMenge();
            vaq = row->GetVaMenge();
            cost = row->GetKostenVF();
            const ZRNumber divisor = qtyOn ? lvq : ZRNumber(P->GetLVMenge());
            if (NuUpdSet(cost) && NuUpdSetNonZero(divisor)) cost = cost / divisor;
            break;
          }
        }
        // The first run has given quantities and cost; this one, with other types, supplies the
        // award limit.
        L->SetMengenTyp(1);
        L->SetKostenTyp(5);
        {
          ZRLVExNF ex(root);
          ex.CreateAuswertungsItemArray();
          const ZRPtrArray<ZRModelObject*>* rows = ex.GetAuswertungsItemArray();
          for (int i = rows ? rows->GetSize() - 1 : -1; i >= 0; --i) {
            auto* row = dynamic_cast<ZRKasVFAuswItem*>(rows->GetAt(i));
            if (!row || row->GetKostenart() != K) continue;
            ZRNumber X = row->GetKosten() + row->GetKostenSonderfall();
            const ZRNumber divisor = qtyOn ? vaq : ZRNumber(P->GetVAMenge());
            if (NuUpdSet(X) && NuUpdSetNonZero(divisor)) X = X / divisor;
            gdv = X;
          }
        }
      }
    }

    if (costOn) {
      // A position with a limit factor of its own keeps its award limit; only its costing is taken
      // over.
      const bool limitFree = P->GetNuGdVFaktor().IsEmpty();
      if ((NuUpdSet(gdv) && limitFree) || NuUpdSet(cost)) {
        if (NuUpdSet(gdv) && limitFree)
          P->SetNuGdV(theCurrencyConversionManager.ConvertToKAW(gdv, GetActWaehrung()), 0);
        if (NuUpdSet(cost))
          P->SetNuEigenKalkulation(
              ZRFormulaCurrencyNumber(theCurrencyConversionManager.ConvertToKAW(cost, GetActWaehrung())));
        // Counts positions, not values: one that receives both limit and cost adds 1.
        ++costCounter;
      }
    }
    // One set quantity is enough for both to be written, so the other may be written empty.
    if (qtyOn && (NuUpdSet(lvq) || NuUpdSet(vaq))) {
      P->SetLVMenge(ZRFormulaNumber(lvq), 0);
      P->SetVAMenge(ZRFormulaNumber(vaq), 0);
      ++qtyCounter;
    }
  }
  return costCounter + qtyCounter > 0 ? 1 : 0;
}
