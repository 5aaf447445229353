/*
 * Turns the groups of a GLD into rows of quantities, costs and prices and closes them with rows
 * for the rest, the LV's total and its surcharge. GetNextGroup walks the tree depth first and
 * makes the group rows; CreateSummItem copies a group's full values into a sum row and then cuts
 * the group row down to what its child groups leave over. Top-level sums gather in the m_sum
 * fields, which the rest row takes off the LV's own values. The closing rows must therefore follow
 * the walk, and the rest row must precede the total row, because it reads the LV values both use.
 */
#include "evaluation/ZRLVGLDAuswExclusion.h"

#include <cmath>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "breakdown/ZRGLDLEMeldungsItem.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRMasterData.h"
#include "positions/ZRLVPosition.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRGLDAuswertungItem, ZRModelObject, 60052)

namespace {

// Whether a divisor is usable: neither empty nor within 1e-7 of 0.
bool GldEvalUsable(const ZRNumber& n) { return !n.IsEmpty() && std::fabs(n.ToDouble()) >= 1e-7; }

double GldEvalValue(const ZRNumber& n) { return n.IsEmpty() ? 0.0 : n.ToDouble(); }

// a / b, or 0 when b is zero or empty.
ZRNumber GldEvalMean(const ZRNumber& a, const ZRNumber& b) {
  // 10 by 4 gives 2.5; a divisor of 0.00000001 counts as zero and gives 0, as does an empty
  // dividend.
  if (!GldEvalUsable(b) || a.IsEmpty()) return ZRNumber(0);
  return ZRNumber(a.ToDouble() / b.ToDouble());
}

ZRLVLeistungsItem* GldEvalLVGroupOf(ZRGLDGroupItem* group) {
  return group ? korvel::FastCast<ZRLVLeistungsItem*>(group->GetBOItem()) : nullptr;
}

// The children of a GLD node as GLD items.
ZRGLDItem* GldEvalChildAt(ZRHierBOItem* node, int index) {
  return ZRGLDItem::FromNode(node->ZRNode::GetChildAt(index));
}

}  // namespace

// ---- rows -------------------------------------------------------------------------------------

ZRGLDAuswertungItem::ZRGLDAuswertungItem(bool) {}

ZRGLDAuswertungItem::ZRGLDAuswertungItem(ZRGLDGroupItem* group, ZRLV* lv, bool) : m_group(group), m_lv(lv) {
  InitItem(lv);
}

// Fills the row from the LV group behind the GLD group. The LV is stored first because
// CalcLEAnteile reads it from the member; without an LV or an LV group the values stay as
// constructed.
void ZRGLDAuswertungItem::InitItem(ZRLV* lv) {
  m_lv = lv;
  ZRLVLeistungsItem* lvGroup = GldEvalLVGroupOf(m_group);
  if (!lvGroup || !lv) return;
  const MengenTyp qt = lv->GetMengenTyp();
  m_level = lvGroup->GetLevel();
  SetMenge(ZRNumber(lvGroup->GetMenge(qt)));
  ZRNumber quantity(0);
  ZRNumber costs(0);
  CalcLEAnteile(m_group, quantity, costs);
  SetMengeLE(quantity);
  SetKostenLE(costs);
  SetKosten(lvGroup->GetEKTSum(1, qt));
  SetKostenPlusZ(lvGroup->GetKostenPlusZ(1, qt));
  SetGP(lvGroup->GetGesamtPreis(1, qt));
  RecomputeMeans();
}

// Takes the means from the sums as they stand, so it runs last in InitItem and again after
// CalcEigenSumAnteil has reduced them.
void ZRGLDAuswertungItem::RecomputeMeans() {
  m_mwKosten = GldEvalMean(m_kosten, m_menge);
  m_mwPreise = GldEvalMean(m_gp, m_menge);
  m_mwKostenLE = GldEvalMean(m_kostenLE, m_mengeLE);
}

ZRNumber ZRGLDAuswertungItem::GetKostenPlusZ() const {
  // An order LV of cost type 3 answers empty here, not 0, so a reader can tell the missing value
  // from a zero one.
  if (m_lv && m_lv->IsAuftragsLV() && m_lv->GetKostenTyp() == 3) return ZRNumber();
  return OrZero(m_kostenPlusZ);
}

ZRNumber ZRGLDAuswertungItem::GetMWKostenLE() {
  // Computed anew on each read, so it also fits rows whose quantity and costs were set later; an
  // unusable quantity leaves the member empty, and OrZero is applied to the answer alone.
  m_mwKostenLE = GldEvalUsable(m_mengeLE) && !m_kostenLE.IsEmpty()
                     ? ZRNumber(m_kostenLE.ToDouble() / m_mengeLE.ToDouble())
                     : ZRNumber();
  return OrZero(m_mwKostenLE);
}

// A row with a group takes the group's key; sum and closing rows have none and show the key set on
// them.
ZRString ZRGLDAuswertungItem::GetKey() const { return m_group ? m_group->GetKey() : m_key; }

ZRString ZRGLDAuswertungItem::GetBezeichnung() const { return m_group ? m_group->GetKurzText() : ZRString(); }

ZRString ZRGLDAuswertungItem::GetEinheit() const {
  ZRUnit* unit = m_group ? m_group->GetEinh() : nullptr;
  return unit ? ZRString(unit->GetUnit()) : ZRString();
}

int ZRGLDAuswertungItem::HatEigenLVAnteil() const {
  // The setters keep 0 for empty: a row without costs and price has no share.
  return (GldEvalValue(m_kosten) == 0 && GldEvalValue(m_gp) == 0) ? 0 : 1;
}

ZRNumber ZRGLDAuswertungItem::GetMaxLEMengeAbs() const {
  return ZRGLDLEMeldungsItem(m_group, m_lv).GetMaxLEMengeAbs();
}

ZRNumber ZRGLDAuswertungItem::GetLEMengeOldProz() const { return m_group ? m_group->GetLeAltProz() : ZRNumber(); }

ZRNumber ZRGLDAuswertungItem::GetLEMengeOldAbs() const {
  if (!m_group) return ZRNumber();
  const ZRNumber old = m_group->GetLeAltProz();
  const ZRNumber maximum = GetMaxLEMengeAbs();
  if (old.IsEmpty() || maximum.IsEmpty()) return ZRNumber();
  // 25 percent of a maximum of 80 gives 20.
  return ZRNumber(old.ToDouble() * maximum.ToDouble() / 100.0);
}

// Adds to quantity and costs the shares of the position leaves below the item, the item itself
// passed over. Both arguments are running sums: what they hold on entry is kept, which lets
// CalcEigenSumAnteil gather several children in one pair.
void ZRGLDAuswertungItem::CalcLEAnteile(ZRGLDItem* item, ZRNumber& quantity, ZRNumber& costs) const {
  if (!item || !m_lv) return;
  ZRLVCalculations* calc = m_lv->GetLVCalculations();
  const int kind = m_lv->GetKostenTyp();
  const bool withLVVAFactor = kind == 5 || (kind == 3 && m_lv->GetMengenTyp() == 0);
  double addQuantity = 0;
  double addCosts = 0;
  ZRPersTreePreOrderIterator it(item);
  for (it.Next(); !it.IsDone(); it.Next()) {
    auto* leaf = korvel::FastCast<ZRGLDPosItem*>(it.CurrentNode());
    if (!leaf) continue;
    auto* lvItem = korvel::FastCast<ZRLVLeistungsItem*>(leaf->GetBOItem());
    if (!lvItem) continue;
    if (lvItem->IsLVItemPosition() && lvItem->HasChilds()) continue;  // its internal positions count
    if (!lvItem->IsPartOfGesamtsummeMengen(calc, 1, 5, 1, 0, 1, 0)) continue;
    const ZRNumber share = leaf->GetAnteil();
    const ZRNumber factor = leaf->GetUmrechnungEinheit();
    ZRNumber q = lvItem->GetMengeCalculation(5);
    double r = 1;
    const bool intern = lvItem->IsLVItemInternPosition() != 0;
    auto* position = korvel::FastCast<ZRLVPosition*>(lvItem);
    const bool special = position && (position->IsGemeinkosten() || position->IsNU() || position->GetErloesPos());
    if ((intern || special) && withLVVAFactor) {
      const ZRNumber f = lvItem->GetLVVAFaktor();
      // The factor goes into r and so into the costs alone; an empty one counts as 1.
      r = f.IsEmpty() ? 1.0 : f.ToDouble();
    }
    if (intern) {
      auto* owner = korvel::FastCast<ZRLVLeistungsItem*>(lvItem->GetParentItem());
      // An internal position under such an owner gets its part of the owner's quantity: an owner
      // quantity of 50, an owner total of 200 and an item total of 40 give 50 / 200 * 40 = 10.
      if (owner && owner->IsLVItemPosition() && owner->GetFlag(17) != 0) {
        const ZRNumber ownQuantity(owner->GetMenge(5));
        const ZRNumber ownVA = owner->GetGesamtVAMenge();
        const ZRNumber itemVA = lvItem->GetGesamtVAMenge();
        q = (ownQuantity.IsEmpty() || ownVA.IsEmpty() || itemVA.IsEmpty() || ownVA.ToDouble() == 0)
                ? ZRNumber(0)
                : ZRNumber(ownQuantity.ToDouble() / ownVA.ToDouble() * itemVA.ToDouble());
      }
    }
    if (share.IsEmpty() || factor.IsEmpty() || q.IsEmpty()) continue;
    // Quantity 10, factor 2 and share 50 add 10 * 2 * 50 / 100 = 10. A Zuschlag adds costs but no
    // quantity.
    if (!lvItem->IsZuschlag()) addQuantity += q.ToDouble() * factor.ToDouble() * share.ToDouble() / 100.0;
    const ZRNumber ekt = lvItem->GetEKTSum(1, 5);
    if (!ekt.IsEmpty()) addCosts += ekt.ToDouble() * share.ToDouble() / 100.0 * q.ToDouble() * r;
  }
  quantity = ZRNumber(GldEvalValue(quantity) + addQuantity);
  costs = ZRNumber(GldEvalValue(costs) + addCosts);
}

ZRNumber ZRGLDAuswertungItem::CalcEigenMengeAnteil(ZRGLDItem* item) const {
  auto* group = korvel::FastCast<ZRGLDGroupItem*>(item);
  ZRLVLeistungsItem* lvGroup = GldEvalLVGroupOf(group);
  if (!lvGroup || !m_lv) return ZRNumber(0);
  return OrZero(ZRNumber(lvGroup->GetMenge(m_lv->GetMengenTyp())));
}

// Reduces the row to the group's own part by taking off its direct child groups: a price of 100
// with children of 30 and 50 leaves 20. It subtracts from the stored values, so it may run only
// once per row, and only after the full values have been copied.
void ZRGLDAuswertungItem::CalcEigenSumAnteil() {
  if (!m_group || !m_lv) return;
  const MengenTyp qt = m_lv->GetMengenTyp();
  double gp = 0, kosten = 0, kostenPlusZ = 0, menge = 0;
  ZRNumber mengeLE(0), kostenLE(0);
  for (int i = 0; i < m_group->GetNumChilds(); ++i) {
    auto* child = korvel::FastCast<ZRGLDGroupItem*>(GldEvalChildAt(m_group, i));
    ZRLVLeistungsItem* lvGroup = GldEvalLVGroupOf(child);
    if (!lvGroup) continue;
    gp += GldEvalValue(lvGroup->GetGesamtPreis(1, qt));
    kosten += GldEvalValue(lvGroup->GetEKTSum(1, qt));
    kostenPlusZ += GldEvalValue(lvGroup->GetKostenPlusZ(1, qt));
    menge += GldEvalValue(CalcEigenMengeAnteil(child));
    CalcLEAnteile(child, mengeLE, kostenLE);
  }
  SetGP(ZRNumber(GldEvalValue(m_gp) - gp));
  SetKosten(ZRNumber(GldEvalValue(m_kosten) - kosten));
  SetKostenPlusZ(ZRNumber(GldEvalValue(m_kostenPlusZ) - kostenPlusZ));
  SetMenge(ZRNumber(GldEvalValue(m_menge) - menge));
  SetMengeLE(ZRNumber(GldEvalValue(m_mengeLE) - GldEvalValue(mengeLE)));
  SetKostenLE(ZRNumber(GldEvalValue(m_kostenLE) - GldEvalValue(kostenLE)));
  RecomputeMeans();
}

// ---- the evaluation ---------------------------------------------------------------------------

ZRLVGLDAuswExclusion::ZRLVGLDAuswExclusion(ZRLV* lv, ZRGLD* gld) : m_gld(gld) { SetLv(lv); }

// Drops the pointers only; the rows are not deleted here, so their life does not end with the
// evaluation.
ZRLVGLDAuswExclusion::~ZRLVGLDAuswExclusion() { GetAuswertungsItemArray()->RemoveAll(); }

// A switch is on when its character has the value 1, not the digit '1'; an index outside the
// string reads as off.
bool ZRLVGLDAuswExclusion::ParameterSwitch(const ZRString& parameter, int index) {
  return index >= 0 && index < static_cast<int>(parameter.size()) && parameter[index] == 1;
}

int ZRLVGLDAuswExclusion::ParameterLevel(const ZRString& parameter) {
  return parameter.size() > 6 ? static_cast<unsigned char>(parameter[6]) : 0;
}

void ZRLVGLDAuswExclusion::Append(ZRGLDAuswertungItem* row) { GetAuswertungsItemArray()->Add(row); }

void ZRLVGLDAuswExclusion::CreateAuswertungsItemArray() {
  GetAuswertungsItemArray()->RemoveAll();
  ZRLV* lv = GetLv();
  ZRGLDTree* tree = m_gld ? m_gld->GetTree() : nullptr;
  ZRGLDItem* root = tree ? m_gld->GetRoot() : nullptr;
  if (!lv || !root) return;
  // The switch comes from the LV's active GLD, which need not be the one evaluated.
  ZRGLD* active = lv->GetActiveGLD();
  m_allGroups = ParameterSwitch(active ? active->GetAuswertungParm() : ZRString(), 5);
  GetNextGroup(root);
  InsertSummItemRest();
  InsertSummItemTotal();
  InsertSummItemLVAufschlag();
  InsertSummItemLVSummAufschlag();
  InsertSummItemLVSumInclAufschlag();
}

// Calls itself for each child, so rows come in tree order, and answers the last node reached.
ZRHierBOItem* ZRLVGLDAuswExclusion::GetNextGroup(ZRHierBOItem* item) {
  ZRHierBOItem* last = item;
  if (!item) return last;
  ZRGLDItem* root = m_gld ? m_gld->GetRoot() : nullptr;
  ZRGLDTree* tree = m_gld ? m_gld->GetTree() : nullptr;
  for (int i = 0; i < item->GetNumChilds(); ++i) {
    ZRGLDItem* child = GldEvalChildAt(item, i);
    if (!child) continue;
    last = child;
    auto* group = korvel::FastCast<ZRGLDGroupItem*>(child);
    if (!group || !GldEvalLVGroupOf(group)) {
      // Passed over; the groups below it still come.
      last = GetNextGroup(child);
      continue;
    }
    auto* row = new ZRGLDAuswertungItem(group, GetLv(), true);
    // A group with neither costs nor price gets no row unless all groups are wanted, but the
    // groups below it are still visited.
    if (!row->HatEigenLVAnteil() && !m_allGroups) {
      delete row;
      last = GetNextGroup(child);
      continue;
    }
    Append(row);
    const bool topLevel = group->ZRNode::GetParent() == root;
    if (group->GetNumChilds() > 0 && tree && tree->HasChildGroup(group, 1)) {
      // The child groups come first, so the sum row closes the block: A, A1, sum of A. The row of
      // A is already in the array and is cut down in place.
      last = GetNextGroup(group);
      CreateSummItem(row, topLevel ? 1 : 0);
      continue;
    }
    // A top-level group without child groups gets its sum row too, as only that feeds the m_sum
    // fields.
    if (topLevel) CreateSummItem(row, 1);
    last = GetNextGroup(child);
  }
  return last;
}

void ZRLVGLDAuswExclusion::CreateSummItem(ZRGLDAuswertungItem* groupRow, int topLevel) {
  auto* sum = new ZRGLDAuswertungItem(true);
  sum->SetSumItem(ZRGLDAuswertungItem::eGruppenSumme);
  sum->SetKey(LoadResourceString(2729) + " " + groupRow->GetKey());
  sum->SetLevel(groupRow->GetLevel());
  sum->SetMenge(groupRow->GetMenge());
  sum->SetMengeLE(groupRow->GetMengeLE());
  sum->SetKosten(groupRow->GetKosten());
  sum->SetKostenPlusZ(groupRow->GetKostenPlusZ());
  sum->SetKostenLE(groupRow->GetKostenLE());
  sum->SetGP(groupRow->GetGP());
  // Only top-level rows count here: their values contain those of the groups below, which would
  // otherwise be added twice.
  if (topLevel) {
    m_sumMenge = ZRNumber(GldEvalValue(m_sumMenge) + GldEvalValue(sum->GetMenge()));
    m_sumMengeLE = ZRNumber(GldEvalValue(m_sumMengeLE) + GldEvalValue(sum->GetMengeLE()));
    m_sumKosten = ZRNumber(GldEvalValue(m_sumKosten) + GldEvalValue(sum->GetKosten()));
    m_sumKostenPlusZ = ZRNumber(GldEvalValue(m_sumKostenPlusZ) + GldEvalValue(sum->GetKostenPlusZ()));
    m_sumKostenLE = ZRNumber(GldEvalValue(m_sumKostenLE) + GldEvalValue(sum->GetKostenLE()));
    m_sumGP = ZRNumber(GldEvalValue(m_sumGP) + GldEvalValue(sum->GetGP()));
  }
  sum->SetMWKosten(GldEvalMean(sum->GetKosten(), sum->GetMenge()));
  sum->SetMWPreise(GldEvalMean(sum->GetGP(), sum->GetMenge()));
  Append(sum);
  groupRow->CalcEigenSumAnteil();
}

namespace {

ZRLVLeistungsItem* GldEvalLVRoot(ZRLV* lv) {
  ZRLVItemTree* tree = lv ? lv->GetLVItemTree() : nullptr;
  return tree ? tree->GetRootItem() : nullptr;
}

// The LV's value minus the groups' sum; empty when the LV's is.
ZRNumber GldEvalRest(const ZRNumber& lvValue, const ZRNumber& groups) {
  if (lvValue.IsEmpty()) return ZRNumber();
  return ZRNumber(lvValue.ToDouble() - GldEvalValue(groups));
}

ZRGLDAuswertungItem* GldEvalClosingRow(ZRGLDAuswertungItem::eItemTyp typ, unsigned textId) {
  auto* row = new ZRGLDAuswertungItem(true);
  row->SetSumItem(typ);
  row->SetKey(LoadResourceString(textId));
  row->SetLevel(0);
  return row;
}

}  // namespace

void ZRLVGLDAuswExclusion::InsertSummItemRest() {
  ZRLV* lv = GetLv();
  ZRLVLeistungsItem* lvRoot = GldEvalLVRoot(lv);
  if (lvRoot) {
    const MengenTyp qt = lv->GetMengenTyp();
    m_lvMenge = ZRNumber(lvRoot->GetMenge(qt));
    m_lvKosten = lvRoot->GetEKTSum(1, qt);
    m_lvKostenPlusZ = lvRoot->GetKostenPlusZ(1, qt);
    m_lvGP = lvRoot->GetGesamtPreis(1, qt);
  }
  auto* row = GldEvalClosingRow(ZRGLDAuswertungItem::eRest, 2769);
  row->SetGP(GldEvalRest(m_lvGP, m_sumGP));
  row->SetMenge(ZRNumber(0));
  row->SetKosten(GldEvalRest(m_lvKosten, m_sumKosten));
  row->SetKostenPlusZ(GldEvalRest(m_lvKostenPlusZ, m_sumKostenPlusZ));
  Append(row);
}

void ZRLVGLDAuswExclusion::InsertSummItemTotal() {
  auto* row = GldEvalClosingRow(ZRGLDAuswertungItem::eLVSumme, 2800);
  row->SetMenge(ZRNumber(0));
  row->SetKosten(m_lvKosten);
  row->SetKostenPlusZ(m_lvKostenPlusZ);
  row->SetGP(m_lvGP);
  // The LE costs come from the groups' sum, as no LV value is read for them.
  row->SetKostenLE(m_sumKostenLE);
  Append(row);
}

ZRNumber ZRLVGLDAuswExclusion::SurchargeFactor() const {
  ZRLV* lv = GetLv();
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  return basics ? basics->GetFaktor() : ZRNumber();
}

ZRNumber ZRLVGLDAuswExclusion::LVTotalPrice() const {
  ZRLVLeistungsItem* lvRoot = GldEvalLVRoot(GetLv());
  return lvRoot ? ZRNumber(lvRoot->GetGesamtPreis(1, GetLv()->GetMengenTyp())) : ZRNumber();
}

ZRNumber ZRLVGLDAuswExclusion::OtherInvoices() const {
  ZRLV* lv = GetLv();
  return lv ? lv->GetGesamtpreisSonstigeRechnungen(256, lv->GetMengenTyp()) : ZRNumber();
}

void ZRLVGLDAuswExclusion::InsertSummItemLVAufschlag() {
  auto* row = GldEvalClosingRow(ZRGLDAuswertungItem::eLVAufschlagFaktor, 9968);
  // The factor itself stands in the price column, 1.1 for a surcharge of ten percent.
  row->SetGP(SurchargeFactor());
  row->SetMenge(ZRNumber(0));
  row->SetKosten(ZRNumber(0));
  Append(row);
}

void ZRLVGLDAuswExclusion::InsertSummItemLVSummAufschlag() {
  auto* row = GldEvalClosingRow(ZRGLDAuswertungItem::eLVAufschlagBetrag, 9969);
  const ZRNumber f = SurchargeFactor();
  ZRNumber g = LVTotalPrice();
  ZRNumber amount;
  if (!f.IsEmpty() && !g.IsEmpty()) {
    if (std::fabs(f.ToDouble() - 1.0) < 1e-7) {
      amount = ZRNumber(0);
    } else {
      double base = g.ToDouble();
      if (GetLv()->IsAuftragsLV()) base -= GldEvalValue(OtherInvoices());
      // Factor 1.1 on a price of 1000 gives 100; in an order LV with 200 of other invoices only
      // 800 is raised, which gives 80.
      amount = ZRNumber((f.ToDouble() - 1.0) * base);
    }
  }
  row->SetGP(amount);
  row->SetMenge(ZRNumber(0));
  row->SetKosten(ZRNumber(0));
  Append(row);
}

void ZRLVGLDAuswExclusion::InsertSummItemLVSumInclAufschlag() {
  auto* row = GldEvalClosingRow(ZRGLDAuswertungItem::eLVSummeInclAufschlag, 9970);
  const ZRNumber f = SurchargeFactor();
  const ZRNumber g = LVTotalPrice();
  ZRNumber total = g;
  // An empty or zero factor leaves the price as the total.
  if (!f.IsEmpty() && !g.IsEmpty() && f.ToDouble() != 0) {
    if (GetLv()->IsAuftragsLV() && f.ToDouble() != 1.0) {
      const double s = GldEvalValue(OtherInvoices());
      // Other invoices are taken out before the factor and put back after: (1000 - 200) * 1.1 +
      // 200 = 1080, the price plus the 80 of the amount row.
      total = ZRNumber((g.ToDouble() - s) * f.ToDouble() + s);
    } else {
      total = ZRNumber(g.ToDouble() * f.ToDouble());
    }
  }
  row->SetGP(total);
  row->SetMenge(ZRNumber(0));
  row->SetKosten(ZRNumber(0));
  Append(row);
}
