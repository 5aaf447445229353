/*
 * Adds up the subcontractor figures of a group from its direct children. Own costing, GdV and
 * award values are kept per sum category and quantity type; prices, invoicing values, accruals and
 * ranks are also kept per pair of award unit and bidder. CalcNuLVItem drives a run: the three
 * totals, the bidder sums of positions and subgroups, the factors, then the ranks. It reads the
 * children's stored results, so they must be calculated before their parent. The inner tables are
 * heap objects owned by the group and are emptied between runs, not freed. The group also counts
 * how often each award unit is used below it.
 */
#include "subcontract/ZRLVNUGroup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "award/ZRVergabeBieter.h"
#include "award/ZRVergabeEinheit.h"
#include "calc/ZRLVCalculations.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "lv/ZRLVTableDef.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "subcontract/ZRLVNUPosition.h"
#include "subcontract/ZRLVNachUnternehmer.h"

ZR_IMPLEMENT_DYNCREATE(ZRLVNUGroup, ZRLVGroup, 12758)

namespace {

// A computed value labelled with the calculation currency.
ZRExtendedCurrencyNumber NuGroupKaw(const ZRNumber& value) {
  return ZRExtendedCurrencyNumber(value, theCurrencyConversionManager.GetBOKeyKAW());
}

template <class Inner>
void NuGroupFreeInner(ZRSmallHash<int, Inner*>& table) {
  // The outer table holds plain pointers, so the inner tables are deleted before the entries go.
  // The outer table ends up empty, and a second call finds nothing left to delete.
  for (int i = 0; i < table.GetCount(); ++i) delete table.GetValueAt(i);
  table.RemoveAll();
}

void NuGroupFreeIndexTable(ZRNuIndexTable& table) {
  for (int i = 0; i < table.GetCount(); ++i) {
    ZRNuQtTable* qts = table.GetValueAt(i);
    // Three levels are owned here: index, quantity type and bidder table. They are freed from the
    // inside out; a null middle table is passed over and its delete does nothing.
    for (int j = 0; qts && j < qts->GetCount(); ++j) delete qts->GetValueAt(j);
    delete qts;
  }
  table.RemoveAll();
}

// The inner tables keep their blocks: the next run refills them with about
// as many pairs.
void NuGroupEmptyIndexTable(ZRNuIndexTable& table) {
  for (int i = 0; i < table.GetCount(); ++i) {
    ZRNuQtTable* qts = table.GetValueAt(i);
    for (int j = 0; qts && j < qts->GetCount(); ++j)
      if (ZRNuBieterTable* t = qts->GetValueAt(j)) t->RemoveAllKeepBlock();
  }
}

void NuGroupEmptyTotals(ZRNuIndexTotalTable& table) {
  for (int i = 0; i < table.GetCount(); ++i)
    if (ZRNuTotalTable* t = table.GetValueAt(i)) t->RemoveAll();
}

// The bidder table of the quantity type in every index of the table emptied.
void NuGroupEmptyQt(ZRNuIndexTable& table, unsigned char qt) {
  for (int i = 0; i < table.GetCount(); ++i) {
    ZRNuQtTable* qts = table.GetValueAt(i);
    if (ZRNuBieterTable* const* t = qts ? qts->FindValue(qt) : nullptr; t && *t) (*t)->RemoveAllKeepBlock();
  }
}

// Adds the pair into the table: summed onto the key's value, else inserted.
// The pairs come in key order: `at` is where the previous one went, so a
// table that holds the same keys costs one comparison per pair.
void NuGroupAddPair(ZRNuBieterTable& target, int& at, const ZRVergabeAnsatzKey& key, const ZRExtendedNumber& value) {
  // Example with target keys A, B, C and source keys A, C: A matches at 0 and moves the place to
  // 1. C does not match B there, so the search finds it at 2 and the next guess is 3.
  if (at < target.GetCount() && ZRKeyEqual(target.GetKeyAt(at), key)) {
    target.GetValueAt(at++) += value;
    return;
  }
  if (at > target.GetCount()) at = target.GetCount();
  if (target.Find(key, at)) {
    target.GetValueAt(at++) += value;
    return;
  }
  // The failed search has left the place where the key belongs; inserting there keeps the key
  // order that both the search and the quick comparison rely on.
  target.InsertAt(at++, ZRNuBieterTable::Pair(key, value));
}

// The other table's pairs summed into the target; an empty target takes them
// into the block it keeps.
void NuGroupAddTable(ZRNuBieterTable& target, const ZRNuBieterTable& source) {
  // Adding a table onto itself would double its values, so it is left alone.
  if (&target == &source) return;
  if (target.IsEmpty()) {
    // Appending without a search is allowed only because the target is empty and the source is
    // already in key order.
    for (int i = 0; i < source.GetCount(); ++i) target.AppendPair(source.GetPairAt(i));
    return;
  }
  target.AddAll(source);
}

// The categories of the sum-category list, in its order.
int NuGroupCategoryCount() {
  // The category list ends with a 0 entry, and every loop over it depends on that end mark.
  int n = 0;
  while (SumKatBitList[n] != 0) ++n;
  return n;
}

}  // namespace

ZRLVNUGroup& ZRLVNUGroup::operator=(const ZRLVNUGroup& other) {
  if (this == &other) return *this;
  ZRLVGroup::operator=(other);
  // The bidder tables and totals of the other group are not copied. The target drops its
  // calculated values, the base class's included, and needs a new calculation before it shows
  // figures.
  ClearAllCalculations();
  return *this;
}

ZRLVNUGroup::~ZRLVNUGroup() { FreeTables(); }

// Unlike ClearAllCalculations this gives the memory back. Each new table member has to be entered
// both here and there, or it leaks or keeps old values.
void ZRLVNUGroup::FreeTables() {
  NuGroupFreeInner(m_nuEigenKalkulationSH);
  NuGroupFreeInner(m_gesamtNuEigenKalkulationSH);
  NuGroupFreeInner(m_nuGdVSH);
  NuGroupFreeInner(m_gesamtNuGdVSH);
  NuGroupFreeInner(m_nuVergabeSH);
  NuGroupFreeInner(m_gesamtNuVergabeSH);
  for (ZRNuIndexTable* t : {&m_nuEPSH, &m_nuEPmitAAFSH, &m_nuEPeffektivSH, &m_nuGPSH, &m_nuBieterRangfolgeSH,
                            &m_nuVorAbrechnungSH, &m_nuRechnungsWertSH, &m_nuRechnungsWertAltSH, &m_abgrenzungNuSH})
    NuGroupFreeIndexTable(*t);
  ClearNaNBieter();
}

void ZRLVNUGroup::ClearNaNBieter() {
  // The bidder sets are the group's own copies made in AddChildNaNBieter, so deleting them does
  // not touch a child's sets.
  for (int i = 0; i < m_aeNaNBieterSH.GetCount(); ++i) delete m_aeNaNBieterSH.GetValueAt(i);
  m_aeNaNBieterSH.RemoveAll();
}

void ZRLVNUGroup::ReInitialize() {
  NuReInitialize();
  ZRLVGroup::ReInitialize();
  ClearAllCalculations();
}

// Empties the results of every index and quantity type but leaves the inner tables in place. An
// index found in an outer table therefore does not mean that a value exists for it.
void ZRLVNUGroup::ClearAllCalculations() {
  ZRLVGroup::ClearAllCalculations();
  for (ZRNuIndexTotalTable* t : {&m_nuEigenKalkulationSH, &m_gesamtNuEigenKalkulationSH, &m_nuGdVSH, &m_gesamtNuGdVSH,
                                 &m_nuVergabeSH, &m_gesamtNuVergabeSH})
    NuGroupEmptyTotals(*t);
  for (ZRNuIndexTable* t : {&m_nuEPSH, &m_nuEPmitAAFSH, &m_nuEPeffektivSH, &m_nuGPSH, &m_nuBieterRangfolgeSH,
                            &m_nuVorAbrechnungSH, &m_nuRechnungsWertSH, &m_nuRechnungsWertAltSH, &m_abgrenzungNuSH})
    NuGroupEmptyIndexTable(*t);
  ClearNaNBieter();
}

// ---- table access ------------------------------------------------------------------------------

ZRNuQtTable* ZRLVNUGroup::QtTable(const ZRNuIndexTable& table, int index) {
  ZRNuQtTable* const* qts = table.FindValue(index);
  return qts ? *qts : nullptr;
}

ZRNuBieterTable* ZRLVNUGroup::BieterTable(const ZRNuIndexTable& table, int index, QT qt) {
  ZRNuQtTable* qts = QtTable(table, index);
  ZRNuBieterTable* const* t = qts ? qts->FindValue(qt) : nullptr;
  return t ? *t : nullptr;
}

// A missing table and a missing pair both give the empty number, which callers tell apart from a
// price of zero.
ZRExtendedNumber ZRLVNUGroup::Value(ZRNuBieterTable* table, AE ae, B b) {
  const ZRExtendedNumber* v = table ? table->FindValue(ZRVergabeAnsatzKey(ae, b)) : nullptr;
  return v ? *v : ZRExtendedNumber();
}

// Makes whichever levels are missing. The result lives on the heap and not inside the outer table,
// so the reference stays good when the outer tables grow; ApplyFactors holds such pointers over a
// whole loop.
ZRNuBieterTable& ZRLVNUGroup::MakeBieterTable(ZRNuIndexTable& table, int index, QT qt) {
  ZRNuQtTable* qts = QtTable(table, index);
  if (!qts) {
    qts = new ZRNuQtTable(8);
    table.SetAt(index, qts);
  }
  ZRNuBieterTable* const* t = qts->FindValue(qt);
  if (t && *t) return **t;
  auto* made = new ZRNuBieterTable(8);
  qts->SetAt(qt, made);
  return *made;
}

ZRNuTotalTable& ZRLVNUGroup::MakeTotalTable(ZRNuIndexTotalTable& table, int index) {
  if (ZRNuTotalTable* const* t = table.FindValue(index); t && *t) return **t;
  auto* made = new ZRNuTotalTable(8);
  table.SetAt(index, made);
  return *made;
}

ZRExtendedCurrencyNumber ZRLVNUGroup::KawValue(const ZRNuIndexTotalTable& table, int index, QT qt) {
  ZRNuTotalTable* const* t = table.FindValue(index);
  const ZRExtendedNumber* v = t && *t ? (*t)->FindValue(qt) : nullptr;
  // No stored value means an empty result without a currency; the calculation currency is attached
  // only to a number that exists.
  if (!v) return {};
  return NuGroupKaw(*v);
}

ZRExtendedNumber ZRLVNUGroup::TotalValue(const ZRNuIndexTotalTable& table, int index, QT qt) {
  ZRNuTotalTable* const* t = table.FindValue(index);
  const ZRExtendedNumber* v = t && *t ? (*t)->FindValue(qt) : nullptr;
  return v ? *v : ZRExtendedNumber();
}

void ZRLVNUGroup::SetTotal(ZRNuIndexTotalTable& table, int index, QT qt, const ZRExtendedNumber& value) {
  // Storing under an index the calculation has not made is misuse: the range error.
  ZRNuTotalTable* t = table.GetAt(index);
  t->SetAt(qt, value);
}

// ---- own costing, GdV and award values ------------------------------------------------------------

ZRFormulaExtendedCurrencyNumber ZRLVNUGroup::GetNuEigenKalkulation(int index, QT qt) {
  ZRExtendedCurrencyNumber v = KawValue(m_nuEigenKalkulationSH, index, qt);
  if (v.GetValue().IsEmpty()) return {};
  return ZRFormulaExtendedCurrencyNumber(static_cast<const ZRCurrencyNumber&>(v));
}
ZRExtendedCurrencyNumber ZRLVNUGroup::GetNuGdV(int index, QT qt) { return KawValue(m_nuGdVSH, index, qt); }
ZRExtendedCurrencyNumber ZRLVNUGroup::GetNuVergabe(int index, QT qt) { return KawValue(m_nuVergabeSH, index, qt); }
ZRExtendedNumber ZRLVNUGroup::GetGesamtNuEigenKalkulation(int index, QT qt) {
  return TotalValue(m_gesamtNuEigenKalkulationSH, index, qt);
}
ZRExtendedNumber ZRLVNUGroup::GetGesamtNuGdV(int index, QT qt) { return TotalValue(m_gesamtNuGdVSH, index, qt); }
ZRExtendedNumber ZRLVNUGroup::GetGesamtNuVergabe(int index, QT qt) { return TotalValue(m_gesamtNuVergabeSH, index, qt); }
void ZRLVNUGroup::SetNuEigenKalkulation(int index, QT qt, ZRExtendedNumber value) {
  SetTotal(m_nuEigenKalkulationSH, index, qt, value);
}
void ZRLVNUGroup::SetNuGdV(int index, QT qt, ZRExtendedNumber value) { SetTotal(m_nuGdVSH, index, qt, value); }
void ZRLVNUGroup::SetNuVergabe(int index, QT qt, ZRExtendedNumber value) { SetTotal(m_nuVergabeSH, index, qt, value); }

// ---- per-bidder values ---------------------------------------------------------------------------------

ZRExtendedCurrencyNumber ZRLVNUGroup::GetNuEP(int index, QT qt, AE ae, B b) {
  const ZRExtendedNumber v = Value(BieterTable(m_nuEPSH, index, qt), ae, b);
  if (v.IsEmpty()) return {};
  return NuGroupKaw(v);
}

ZRExtendedCurrencyNumber ZRLVNUGroup::GetNuEPAAFVTW(int index, QT qt, AE ae, B b) {
  const ZRExtendedNumber v = GetNuEPmitAAF(index, qt, ae, b);
  if (v.IsEmpty()) return {};
  // The stored price is in the calculation currency. It is converted first and rounded afterwards,
  // so the rounding applies to the amount that is shown in the contract currency.
  ZRCurrencyNumber vtw = theCurrencyConversionManager.ConvertToVTW(ZRCurrencyNumber(v, theCurrencyConversionManager.GetBOKeyKAW()));
  ZRNumber rounded = vtw.GetValue();
  rounded.Round(NK_PREIS);
  return ZRExtendedCurrencyNumber(rounded, vtw.GetCurrency());
}

ZRExtendedCurrencyNumber ZRLVNUGroup::GetNuEPAngleichung(AE ae, B b, int index) {
  ZRLV* lv = GetLv(0);
  // The quantity type is that of the LV, or 0 when the group has no LV; the caller cannot choose
  // it.
  const QT qt = lv ? lv->GetMengenTyp() : 0;
  const ZRExtendedNumber gp = GetNuGP(index, qt, ae, b);
  const ZRExtendedNumber eff = GetNuEPeffektiv(index, qt, ae, b);
  if (gp.IsEmpty() || eff.IsEmpty()) return {};
  // The result is the total price minus the effective price: 1000 against 990 gives 10. If either
  // is missing, or both are equal, the result is empty and not zero, so callers can test for
  // emptiness alone.
  const ZRNumber d = ZRNumber(gp) - ZRNumber(eff);
  if (d.IsZero()) return {};
  return NuGroupKaw(d);
}

int ZRLVNUGroup::GetAnzAngleglichenerPositionen(AE ae, B b) {
  int count = 0;
  // Pre-order over the subtree.
  std::vector<ZRLVItem*> stack{this};
  while (!stack.empty()) {
    ZRLVItem* item = stack.back();
    stack.pop_back();
    // Children are pushed from last to first because the stack returns the newest entry first; the
    // first child is thus visited next.
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.push_back(item->GetChildItemAt(i));
    auto* p = dynamic_cast<ZRLVNUPosition*>(item);
    // Counted are positions with a difference between total and effective price, as long as the
    // pair is not a lump sum.
    if (!p || p->GetNuEPAngleichung(ae, b).GetValue().IsEmpty() || p->IsPauschaliert(ae, b)) continue;
    auto* parent = dynamic_cast<ZRLVLeistungsItem*>(p->GetParentItem());
    // A position with mark 7 is left out when its parent is an alternative; with any other parent
    // it still counts.
    if (p->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7 && parent && parent->IsAlternativ()) continue;
    ++count;
  }
  return count;
}

ZRExtendedNumber ZRLVNUGroup::GetBieterAAF(AE ae, B b) {
  ZRLVNUGroup* group = this;
  // Climbs to the root group, whose factor is the answer, whichever group below it was asked. If
  // the chain ends or meets a parent that is no such group, the result is empty.
  while (!group->IsRoot()) {
    group = dynamic_cast<ZRLVNUGroup*>(group->GetParentItem());
    if (!group) return {};
  }
  return ZRExtendedNumber(static_cast<const ZRNumber&>(group->GetNuAAF(ae, b)));
}

// ---- ranks ---------------------------------------------------------------------------------------------

int ZRLVNUGroup::HasRang() { return m_nuBieterRangfolgeSH.IsEmpty() ? 0 : 1; }

unsigned ZRLVNUGroup::GetNuBieterWithRang(int index, QT qt, AE ae, ZRPtrArray<ZRVergabeBieter*>& out, unsigned rank) {
  ZRNuBieterTable* ranks = BieterTable(m_nuBieterRangfolgeSH, index, qt);
  if (!ranks) return 0;
  unsigned count = 0;
  for (int i = 0; i < ranks->GetCount(); ++i) {
    const ZRVergabeAnsatzKey key = ranks->GetKeyAt(i);
    if (key.GetVergabeEinheit() != ae) continue;
    B b = key.GetVergabeBieter();
    const ZRExtendedNumber r = GetNuBieterRangfolge(index, qt, ae, b);
    // Rank stores whole numbers, so comparing the raw value exactly is enough. Rank 0 asks for all
    // bidders of the unit, including those with an empty rank.
    if (rank != 0 && (r.IsEmpty() || r.GetRawValue() != static_cast<double>(rank))) continue;
    out.Add(b);
    ++count;
    // The rank is written to the bidder before the sort by rank below. This happens only when all
    // are asked for; a query for one rank leaves the bidders unchanged.
    if (rank == 0 && b) b->SetTempRang(r);
  }
  if (count > 0) {
    // Bidders sharing one rank are put in alphabetical order, since their rank cannot order them.
    // The sort gets the whole array, including anything the caller had in it before.
    if (rank != 0) ZRVergabeEinheit::SortAlphaRealBieterArray(out);
    else ZRVergabeEinheit::SortRangBieterArray(out);
  }
  return count;
}

// ---- award units ----------------------------------------------------------------------------------------

int ZRLVNUGroup::GetNUVergabeEinheitenProItem(ZRPtrArray<ZRVergabeEinheit*>& units) {
  units.RemoveAll();
  for (int i = 0; i < m_vergabeEinheitenDict.GetCount(); ++i) {
    AE ae = m_vergabeEinheitenDict.GetKeyAt(i);
    // Active units go to the front, each before the last, so their own order is reversed. With a
    // active, b not active and c active the result is c, a, b.
    if (ae && ae->IsActive()) units.AddHead(ae);
    else units.Add(ae);
  }
  return m_vergabeEinheitenDict.GetCount();
}

void ZRLVNUGroup::AddToVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) {
  for (int i = 0; i < units.GetSize(); ++i) {
    AE ae = units.GetAt(i);
    const int* count = m_vergabeEinheitenDict.FindValue(ae);
    // The dictionary counts uses and not just presence: two positions with the same unit give 2,
    // and removing one of them leaves the unit in place with 1.
    m_vergabeEinheitenDict.SetAt(ae, count ? *count + 1 : 1);
  }
  // The same units are passed on to each subcontractor group above, so every ancestor counts the
  // uses in its whole subtree. Adding and removing must therefore be called in matching pairs.
  if (ZRLVItem* parent = GetParentItem(); parent && parent->IsLVNUItemGroup()) parent->AddToVergabeEinheitenDict(units);
}

void ZRLVNUGroup::RemoveFromVergabeEinheitenDict(ZRPtrArray<ZRVergabeEinheit*>& units) {
  for (int i = 0; i < units.GetSize(); ++i) {
    AE ae = units.GetAt(i);
    RemoveFromVergabeAnsatzSHAt(ae);
    int* count = m_vergabeEinheitenDict.FindValue(ae);
    if (!count) continue;
    if (*count > 0) --*count;
    // The key goes when its last use goes, so GetNUVergabeEinheitenProItem lists no unit with a
    // count of 0.
    if (*count < 1) m_vergabeEinheitenDict.RemoveKey(ae);
  }
  if (ZRLVItem* parent = GetParentItem(); parent && parent->IsLVNUItemGroup())
    parent->RemoveFromVergabeEinheitenDict(units);
}

// Searches the subtree for one item that speaks against the group and answers true when there is
// none, so a group without children also answers true.
bool ZRLVNUGroup::IsReLeGroupForAE(AE ae) {
  std::vector<ZRLVItem*> stack;
  for (int i = GetNumChilds() - 1; i >= 0; --i) stack.push_back(GetChildItemAt(i));
  while (!stack.empty()) {
    ZRLVItem* item = stack.back();
    stack.pop_back();
    // The children are pushed before the item is judged; a subgroup that is passed over below
    // still has its contents examined.
    for (int i = item->GetNumChilds() - 1; i >= 0; --i) stack.push_back(item->GetChildItemAt(i));
    if (!dynamic_cast<ZRLVLeistungsItem*>(item) || !dynamic_cast<ZRLVLeistungsItem*>(item->GetParentItem()) ||
        item->IsLVNUItemGroup())
      continue;
    if (item->IsLVNUItemPosition() || item->IsLVNuItemTextPosition()) {
      // A position does no harm if it is a ReLe position itself or does not carry the asked unit.
      // Any other service item that gets this far makes the answer false.
      if (item->IsReLePos() || !item->HasNUVergabeEinheit(ae)) continue;
    }
    return false;
  }
  return true;
}

void ZRLVNUGroup::AddChildNaNBieter(ZRLVItem* /*child*/, ZRNuAeNaNBieterTable* table) {
  // Merging the group's own table would change sets while they are being read, and it could add
  // nothing.
  if (!table || table == &m_aeNaNBieterSH) return;
  for (int i = 0; i < table->GetCount(); ++i) {
    AE ae = table->GetKeyAt(i);
    ZRNuBieterSet* bidders = table->GetValueAt(i);
    ZRNuBieterSet* mine = nullptr;
    if (ZRNuBieterSet* const* found = m_aeNaNBieterSH.FindValue(ae)) {
      mine = *found;
    } else {
      // The group makes its own set and does not store the child's, because ClearNaNBieter deletes
      // what is stored here.
      mine = new ZRNuBieterSet(8);
      m_aeNaNBieterSH.SetAt(ae, mine);
    }
    // The set is a union keyed by the bidder: one listed by several children appears once.
    for (int j = 0; bidders && j < bidders->GetCount(); ++j) mine->SetAt(bidders->GetKeyAt(j), bidders->GetKeyAt(j));
  }
}

// ---- the calculation --------------------------------------------------------------------------------------

void ZRLVNUGroup::CalcNuLVItem(Calc calc, QT qt) {
  // Quantity type 0 wipes the results of all quantity types. In a full calculation it has to be
  // run first, or it would erase what the others have just stored.
  if (qt == 0) ClearAllCalculations();
  CalcNuEigenKalkulation(calc, qt);
  CalcNuGdV(calc, qt);
  CalcNuVergabe(calc, qt);
  // The Gesamt totals are derived from the values stored by the three calls above, so they must
  // come after them.
  CalcGesamtNuEigenKalkulation(calc, qt);
  CalcGesamtNuGdV(calc, qt);
  CalcGesamtNuVergabe(calc, qt);
  // A group without children ends with nothing stored for any quantity type, not with tables of
  // empty results.
  if (GetNumChilds() == 0) {
    ClearAllCalculations();
    return;
  }
  // The listed bidders are not kept per quantity type; each run collects them anew from the
  // children, and Rank uses them further down.
  ClearNaNBieter();
  // A run for this quantity type alone must not add onto the sums of an
  // earlier run: the bidder sums of the quantity type start empty.
  for (ZRNuIndexTable* t : {&m_nuEPSH, &m_nuEPmitAAFSH, &m_nuEPeffektivSH, &m_nuGPSH, &m_nuVorAbrechnungSH,
                            &m_nuRechnungsWertSH, &m_nuRechnungsWertAltSH, &m_abgrenzungNuSH})
    NuGroupEmptyQt(*t, qt);
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (!child) continue;
    if (child->IsLVItemPosition()) {
      if (auto* p = dynamic_cast<ZRLVPosition*>(child)) CalcNuLVPositions(p, calc, qt);
    } else if (child->IsLVItemGroup()) {
      if (auto* g = dynamic_cast<ZRLVGroup*>(child)) CalcNuLVGroups(g, calc, qt);
    }
  }
  // ApplyFactors fills the totals that Rank compares, so the two cannot be swapped, and both need
  // the complete sums of all children.
  ApplyFactors(qt);
  Rank(qt);
  for (ZRNuIndexTable* t : {&m_nuEPSH, &m_nuEPmitAAFSH, &m_nuEPeffektivSH, &m_nuGPSH}) {
    for (int i = 0; i < t->GetCount(); ++i)
      if (ZRNuBieterTable* bt = BieterTable(*t, t->GetKeyAt(i), qt))
        bt->RemoveIf([](const ZRExtendedNumber& v) { return v.IsEmpty(); });
  }
}

void ZRLVNUGroup::CalcNuEigenKalkulation(Calc calc, QT qt) { CalcValue3(Value3::Eigen, calc, qt); }
void ZRLVNUGroup::CalcNuGdV(Calc calc, QT qt) { CalcValue3(Value3::GdV, calc, qt); }
void ZRLVNUGroup::CalcNuVergabe(Calc calc, QT qt) { CalcValue3(Value3::Vergabe, calc, qt); }
void ZRLVNUGroup::CalcGesamtNuEigenKalkulation(Calc, QT qt) { CalcGesamt3(Value3::Eigen, qt); }
void ZRLVNUGroup::CalcGesamtNuGdV(Calc, QT qt) { CalcGesamt3(Value3::GdV, qt); }
void ZRLVNUGroup::CalcGesamtNuVergabe(Calc, QT qt) { CalcGesamt3(Value3::Vergabe, qt); }

void ZRLVNUGroup::CalcNuEigenKalkulationPositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt) {
  AddPositionValue(Value3::Eigen, p, sums, calc, qt);
}
void ZRLVNUGroup::CalcNuEigenKalkulationGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc, QT qt) {
  AddGroupValue(Value3::Eigen, g, sums, qt);
}
void ZRLVNUGroup::CalcNuGdVPositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt) {
  AddPositionValue(Value3::GdV, p, sums, calc, qt);
}
void ZRLVNUGroup::CalcNuGdVGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc, QT qt) {
  AddGroupValue(Value3::GdV, g, sums, qt);
}
void ZRLVNUGroup::CalcNuVergabePositions(ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt) {
  AddPositionValue(Value3::Vergabe, p, sums, calc, qt);
}
void ZRLVNUGroup::CalcNuVergabeGroups(ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, Calc, QT qt) {
  AddGroupValue(Value3::Vergabe, g, sums, qt);
}

namespace {
ZRExtendedNumber NuGroupChildTotal(ZRLVItem* child, int which, int index, unsigned char qt) {
  // The number is the Value3 constant cast to int, so Eigen has to be 0 and GdV 1; any other
  // number is answered with the award total.
  switch (which) {
    case 0: return child->GetGesamtNuEigenKalkulation(index, qt);
    case 1: return child->GetGesamtNuGdV(index, qt);
    default: return child->GetGesamtNuVergabe(index, qt);
  }
}
}  // namespace

void ZRLVNUGroup::AddPositionValue(Value3 which, ZRLVPosition* p, ZRArray<ZRExtendedNumber>& sums, Calc calc, QT qt) {
  if (!p) return;
  // A position is always read at index 1; the category comes only from its price mask.
  const ZRExtendedNumber v = NuGroupChildTotal(p, static_cast<int>(which), 1, qt);
  if (v.IsEmpty() || !calc) return;
  const long mask = calc->GetSummationRelationPreise(p->GetPosArtsAsString(), p, qt);
  if (mask == 0) return;
  // Entry i of the sums belongs to entry i of the category list. A mask of 0x81 adds the same
  // value to the categories 0x1 and 0x80, as far as the list contains them.
  for (int i = 0; SumKatBitList[i] != 0 && i < sums.GetSize(); ++i)
    if (mask & SumKatBitList[i]) sums[i] += v;
}

void ZRLVNUGroup::AddGroupValue(Value3 which, ZRLVGroup* g, ZRArray<ZRExtendedNumber>& sums, QT qt) {
  if (!g) return;
  if (!g->IsAlternativ()) {
    for (int i = 0; SumKatBitList[i] != 0 && i < sums.GetSize(); ++i)
      sums[i] += NuGroupChildTotal(g, static_cast<int>(which), SumKatBitList[i], qt);
    return;
  }
  // An alternative group counts only into the category of alternatives.
  const ZRExtendedNumber v = NuGroupChildTotal(g, static_cast<int>(which), 1, qt);
  if (v.IsEmpty()) return;
  for (int i = 0; SumKatBitList[i] != 0 && i < sums.GetSize(); ++i)
    if (SumKatBitList[i] == 0x80) sums[i] += v;
}

void ZRLVNUGroup::CalcValue3(Value3 which, Calc calc, QT qt) {
  const int n = NuGroupCategoryCount();
  ZRArray<ZRExtendedNumber> sums;
  sums.SetSize(n);
  // Every direct child adds to the sums by its kind. A sum starts empty and becomes a number only
  // with the first value, which is how a category without values differs from one that adds up to
  // zero.
  for (int i = 0; i < GetNumChilds(); ++i) {
    ZRLVItem* child = GetChildItemAt(i);
    if (!child) continue;
    if (child->IsLVItemPosition()) {
      auto* p = dynamic_cast<ZRLVPosition*>(child);
      if (!p) continue;
      if (which == Value3::Eigen) CalcNuEigenKalkulationPositions(p, sums, calc, qt);
      else if (which == Value3::GdV) CalcNuGdVPositions(p, sums, calc, qt);
      else CalcNuVergabePositions(p, sums, calc, qt);
    } else if (child->IsLVItemGroup()) {
      auto* g = dynamic_cast<ZRLVGroup*>(child);
      if (!g) continue;
      if (which == Value3::Eigen) CalcNuEigenKalkulationGroups(g, sums, calc, qt);
      else if (which == Value3::GdV) CalcNuGdVGroups(g, sums, calc, qt);
      else CalcNuVergabeGroups(g, sums, calc, qt);
    }
  }
  ZRNuIndexTotalTable& table = which == Value3::Eigen ? m_nuEigenKalkulationSH
                               : which == Value3::GdV ? m_nuGdVSH
                                                      : m_nuVergabeSH;
  for (int i = 0; i < n; ++i) {
    ZRExtendedNumber v = sums[i];
    if (v.IsEmpty()) continue;
    // SetTotal raises the range error for an index without a table, so the table is made first.
    MakeTotalTable(table, SumKatBitList[i]);
    // The finished sum is rounded, not each child's share, so the group adds no rounding error per
    // child.
    v.Round(NK_PREIS);
    if (which == Value3::Eigen) SetNuEigenKalkulation(SumKatBitList[i], qt, v);
    else if (which == Value3::GdV) SetNuGdV(SumKatBitList[i], qt, v);
    else SetNuVergabe(SumKatBitList[i], qt, v);
  }
}

void ZRLVNUGroup::CalcGesamt3(Value3 which, QT qt) {
  ZRNuIndexTotalTable& table = which == Value3::Eigen ? m_gesamtNuEigenKalkulationSH
                               : which == Value3::GdV ? m_gesamtNuGdVSH
                                                      : m_gesamtNuVergabeSH;
  for (int i = 0; SumKatBitList[i] != 0; ++i) {
    const int c = SumKatBitList[i];
    ZRCurrencyNumber v = which == Value3::Eigen ? ZRCurrencyNumber(GetNuEigenKalkulation(c, qt))
                         : which == Value3::GdV ? ZRCurrencyNumber(GetNuGdV(c, qt))
                                                : ZRCurrencyNumber(GetNuVergabe(c, qt));
    // The total is the stored value of the category brought to the calculation currency and
    // rounded again after the conversion.
    ZRNumber kaw = theCurrencyConversionManager.ConvertToKAW(v).GetValue();
    if (!kaw.IsEmpty()) {
      kaw.Round(NK_PREIS);
      MakeTotalTable(table, c).SetAt(qt, ZRExtendedNumber(kaw));
    } else if (ZRNuTotalTable* const* t = table.FindValue(c); t && *t) {
      (*t)->RemoveKey(qt);
    }
  }
}

namespace {

// What the filters of the position's merges answer for each pair (unit,
// bidder). The answers do not depend on the category, and a position merges
// its tables into every category of its price mask: each pair is judged once
// per position and pass, and the judgements are reused for every category and
// table. The storage lives on between positions and runs (its capacity kept).
class NuGroupPairVerdicts {
 public:
  // Must be called for each position and quantity type before the first question; the answers kept
  // here hold for that combination only. Clearing the pairs keeps their storage, and the unknown
  // unit makes the next question load the alternatives again.
  void Start(ZRLVNUPosition* p, unsigned char qt) {
    m_p = p;
    m_qt = qt;
    m_alternative = p->IsAlternativ();
    m_withoutTotal = p->IsBedarfspositionOhneGP() != 0;
    m_pairs.clear();
    m_unit = nullptr;
    m_unitKnown = false;
    m_cursor = 0;
  }

  // Whether the pair passes the filter (0: hidden totals, 1: effective
  // prices, 2: invoicing values, 3: accrual).
  bool Passes(int filter, const ZRVergabeAnsatzKey& key) {
    Entry& e = Find(key);
    // Each filter's answer is -1 until first asked, then 0 or 1. The entry can be held during the
    // judging because Judge adds nothing to the pairs.
    if (e.pass[filter] < 0) e.pass[filter] = Judge(filter, e) ? 1 : 0;
    return e.pass[filter] != 0;
  }

  // The quantity the pair's effective price is multiplied by.
  const ZRNumber& Quantity(const ZRVergabeAnsatzKey& key) {
    Entry& e = Find(key);
    if (!e.quantityKnown) {
      ZRVergabeBieter* b = e.key.GetVergabeBieter();
      // A real bidder that calculates with its own quantities is multiplied by them. If that
      // quantity is empty, or for any other bidder, the position's quantity of the current
      // quantity type is used.
      if (b && b->IsReal() && b->IsCalkBieterMengen()) e.quantity = m_p->GetNuBieterMenge(e.key.GetVergabeEinheit(), b);
      if (e.quantity.IsEmpty()) e.quantity = m_p->GetMenge(m_qt);
      e.quantityKnown = true;
    }
    return e.quantity;
  }

 private:
  struct Entry {
    ZRVergabeAnsatzKey key;
    signed char pass[4] = {-1, -1, -1, -1};
    signed char alternatives = -1;  // the alternative rule: -1 not asked yet
    bool quantityKnown = false;
    ZRNumber quantity;
  };

  // The pairs arrive in key order table after table: a cursor that moves on
  // finds them mostly without a search.
  Entry& Find(const ZRVergabeAnsatzKey& key) {
    // With pairs A, B, C and the cursor on A, asking for B hits the next entry, and the A of the
    // following table hits the first one. Jumping from A straight to C falls through to the
    // search.
    if (m_cursor < m_pairs.size() && ZRKeyEqual(m_pairs[m_cursor].key, key)) return m_pairs[m_cursor];
    if (m_cursor + 1 < m_pairs.size() && ZRKeyEqual(m_pairs[m_cursor + 1].key, key)) return m_pairs[++m_cursor];
    // The next table starts again at the first pair.
    if (!m_pairs.empty() && ZRKeyEqual(m_pairs[0].key, key)) return m_pairs[m_cursor = 0];
    auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                               [](const Entry& e, const ZRVergabeAnsatzKey& k) { return ZRKeyLess(e.key, k); });
    if (at == m_pairs.end() || !ZRKeyEqual(at->key, key)) {
      Entry made;
      made.key = key;
      // Inserting in key order keeps the search valid, but it can move the entries: a reference
      // from an earlier Find must not be used after the next one.
      at = m_pairs.insert(at, made);
    }
    m_cursor = static_cast<std::size_t>(at - m_pairs.begin());
    return *at;
  }

  bool Judge(int filter, Entry& e) {
    ZRVergabeEinheit* ae = e.key.GetVergabeEinheit();
    ZRVergabeBieter* b = e.key.GetVergabeBieter();
    switch (filter) {
      case 0:  // the sum of total prices: hidden totals stay out
        // The filter for totals ends here: the rule about alternatives below applies to the other
        // three filters only.
        return !m_p->MustHideGP(ae, b, m_qt);
      case 1:  // effective prices: lump sums by apportioning
        // For effective prices a lump-sum pair passes only if it is apportioned, and a lump-sum
        // position is kept out exactly when it is apportioned.
        if (m_p->IsPauschaliert(ae, b) && !m_p->IsUmgelegt(ae, b)) return false;
        if (m_p->IsPauschalPos(ae, b) && m_p->IsUmgelegt(ae, b)) return false;
        break;
      case 2:
        if (m_p->IsPauschaliert(ae, b)) return false;
        break;
      case 3:
        if (m_p->IsPauschalPos(ae, b)) return false;
        break;
      default: break;
    }
    // The rule about alternatives gives the same answer for filters 1, 2 and 3, so it is worked
    // out once per pair and shared by them.
    if (e.alternatives < 0) e.alternatives = AlternativesLetPass(ae, b) ? 1 : 0;
    return e.alternatives != 0;
  }

  // A base position with an active alternative in the unit leaves the bidder
  // to it; otherwise a contingency position without total and an inactive
  // alternative add nothing.
  bool AlternativesLetPass(ZRVergabeEinheit* ae, ZRVergabeBieter* b) {
    // The alternatives depend on the unit alone and are fetched once for a run of pairs with the
    // same unit. The extra flag is needed because the unit itself may be null.
    if (!m_unitKnown || ae != m_unit) {
      m_unit = ae;
      m_unitKnown = true;
      m_alternatives.RemoveAll();
      m_unitHasAlternatives = !m_alternative && m_p->GetFirstAlternativPosition(ae) != nullptr;
      if (m_unitHasAlternatives) m_p->GetAllAlternativPositions(m_alternatives, ae);
    }
    if (m_unitHasAlternatives) {
      // One alternative with mark 5 for this pair is enough to shut out the base position. If none
      // has it, the base position counts.
      for (int a = 0; a < m_alternatives.GetSize(); ++a)
        if (m_alternatives.GetAt(a) && m_alternatives.GetAt(a)->GetNuKennzeichen(ae, b, nullptr) == 5) return false;
      return true;
    }
    if (m_withoutTotal) return false;
    // A position that is itself an alternative counts only with mark 5; one that is not an
    // alternative passes.
    return !(m_alternative && m_p->GetNuKennzeichen(ae, b, nullptr) != 5);
  }

  ZRLVNUPosition* m_p = nullptr;
  unsigned char m_qt = 0;
  bool m_alternative = false;
  bool m_withoutTotal = false;
  std::vector<Entry> m_pairs;
  std::size_t m_cursor = 0;
  ZRVergabeEinheit* m_unit = nullptr;
  bool m_unitKnown = false;
  bool m_unitHasAlternatives = false;
  ZRPtrArray<ZRLVNUPosition*> m_alternatives;
};

NuGroupPairVerdicts& NuGroupVerdicts() {
  // Each thread has a single instance, shared by all groups. The merges of one position must be
  // finished before Start is called for the next, since Start discards the answers.
  thread_local NuGroupPairVerdicts verdicts;
  return verdicts;
}

}  // namespace

void ZRLVNUGroup::MergeFiltered(ZRNuIndexTable& target, int index, QT qt, ZRNuBieterTable* source, ZRLVNUPosition* p,
                                int filter, bool scaleByQuantity) {
  // The target table is made even if nothing is merged into it, so the index exists afterwards and
  // ApplyFactors comes across it.
  ZRNuBieterTable& mine = MakeBieterTable(target, index, qt);
  if (!source || source->IsEmpty() || !p) return;
  NuGroupPairVerdicts& verdicts = NuGroupVerdicts();
  int at = 0;
  for (int i = 0; i < source->GetCount(); ++i) {
    const ZRVergabeAnsatzKey& key = source->GetKeyAt(i);
    if (!verdicts.Passes(filter, key)) continue;
    if (!scaleByQuantity) {
      NuGroupAddPair(mine, at, key, source->GetValueAt(i));
      continue;
    }
    // The price is multiplied in a copy, because the source table belongs to the position and must
    // keep its unit price.
    ZRExtendedNumber value = source->GetValueAt(i);
    value *= verdicts.Quantity(key);
    NuGroupAddPair(mine, at, key, value);
  }
}

void ZRLVNUGroup::CalcNuLVPositions(ZRLVPosition* position, Calc calc, QT qt) {
  auto* p = dynamic_cast<ZRLVNUPosition*>(position);
  if (!p) return;
  // A position with mark 7 is skipped altogether; its listed bidders are not taken over either, as
  // that step comes last in the method.
  if (p->GetNuKennzeichen(nullptr, nullptr, nullptr) == 7) return;
  // A position of a supplement counts only while the supplement has the status 0x10000; positions
  // without a supplement are not affected.
  if (ZRLVNachtragItem* supplement = p->GetNachtragItem(); supplement && supplement->GetStatus() != 0x10000) return;
  const long mask = calc ? calc->GetSummationRelationPreise(p->GetPosArtsAsString(), p, qt) : 0;
  if (mask != 0) {
    // The answers have to be started for this position before the first merge; both loops below
    // then share them.
    NuGroupVerdicts().Start(p, qt);
    for (int i = 0; SumKatBitList[i] != 0; ++i) {
      const int c = SumKatBitList[i];
      // The position's total prices go into the group's m_nuEPSH: on a group that table holds the
      // sums before the group's factor, and ApplyFactors derives m_nuGPSH from it.
      if (mask & c) MergeFiltered(m_nuEPSH, c, qt, p->GetNuGP(c, qt), p, 0, false);
    }
    for (int i = 0; SumKatBitList[i] != 0; ++i) {
      const int c = SumKatBitList[i];
      if (!(mask & c)) continue;
      // The effective price is the one value merged here per unit of quantity, so it alone is
      // multiplied by the pair's quantity; the others are added as they stand.
      MergeFiltered(m_nuEPeffektivSH, c, qt, p->GetNuEPeffektiv(c, qt), p, 1, true);
      MergeFiltered(m_nuVorAbrechnungSH, c, qt, p->GetNuVorAbrechnung(c, qt), p, 2, false);
      MergeFiltered(m_nuRechnungsWertSH, c, qt, p->GetNuRechnungsWert(c, qt), p, 2, false);
      MergeFiltered(m_nuRechnungsWertAltSH, c, qt, p->GetNuRechnungsWertAlt(c, qt), p, 2, false);
      MergeFiltered(m_abgrenzungNuSH, c, qt, p->GetAbgrenzungNU(c, qt), p, 3, false);
    }
  }
  // The listed bidders are passed up even when the position's mask is 0 and none of its prices are
  // added.
  AddChildNaNBieter(p, p->GetAeNaNBieterSHPtr());
}

void ZRLVNUGroup::CalcNuLVGroups(ZRLVGroup* group, Calc, QT qt) {
  auto* g = dynamic_cast<ZRLVNUGroup*>(group);
  if (!g) return;
  if (!g->IsAlternativ()) {
    const std::pair<ZRNuIndexTable*, ZRNuIndexTable*> merges[] = {
        {&m_nuEPSH, &g->m_nuGPSH},
        {&m_nuEPeffektivSH, &g->m_nuEPeffektivSH},
        {&m_nuVorAbrechnungSH, &g->m_nuVorAbrechnungSH},
        {&m_nuRechnungsWertSH, &g->m_nuRechnungsWertSH},
        {&m_nuRechnungsWertAltSH, &g->m_nuRechnungsWertAltSH},
        {&m_abgrenzungNuSH, &g->m_abgrenzungNuSH}};
    for (const auto& [mine, theirs] : merges) {
      for (int i = 0; i < theirs->GetCount(); ++i) {
        const int index = theirs->GetKeyAt(i);
        ZRNuBieterTable& target = MakeBieterTable(*mine, index, qt);
        if (ZRNuBieterTable* source = BieterTable(*theirs, index, qt)) NuGroupAddTable(target, *source);
      }
    }
  }
  AddChildNaNBieter(g, &g->m_aeNaNBieterSH);
}

void ZRLVNUGroup::ApplyFactors(QT qt) {
  // Whether a pair stays, asked once per pair for all indexes (kept in key
  // order; the storage lives on between runs).
  thread_local std::vector<std::pair<ZRVergabeAnsatzKey, bool>> kept;
  // The storage is shared by all groups of the thread, but the answers depend on this group's
  // award units, so they must not outlive the call.
  kept.clear();
  auto keep = [this](AE ae, B b) {
    const ZRVergabeAnsatzKey key(ae, b);
    auto it = std::lower_bound(kept.begin(), kept.end(), key, [](const auto& e, const ZRVergabeAnsatzKey& k) {
      return ZRKeyLess(e.first, k);
    });
    if (it != kept.end() && ZRKeyEqual(it->first, key)) return it->second;
    // A pair stays while its unit exists, is not deleted, is used by this group and still has the
    // bidder. Sums of other pairs are removed and never reach the totals.
    const bool ok = ae && !ae->IsDeleted() && HasNUVergabeEinheit(ae) && ae->HasBieter(b);
    kept.insert(it, {key, ok});
    return ok;
  };
  for (int x = 0; x < m_nuEPSH.GetCount(); ++x) {
    const int index = m_nuEPSH.GetKeyAt(x);
    ZRNuBieterTable* sums = BieterTable(m_nuEPSH, index, qt);
    if (!sums) continue;
    ZRNuBieterTable* withFactor = nullptr;
    ZRNuBieterTable* totals = nullptr;
    for (int i = 0; i < sums->GetCount();) {
      const ZRVergabeAnsatzKey key = sums->GetKeyAt(i);
      AE ae = key.GetVergabeEinheit();
      B b = key.GetVergabeBieter();
      if (!keep(ae, b)) {
        sums->RemoveKey(key);
        // Removing the key moves the next pair to the same place, so the position must not advance
        // here.
        continue;
      }
      const ZRExtendedNumber v = sums->GetValueAt(i);
      ++i;
      // An empty sum stays in m_nuEPSH for now but gives no entry in the totals.
      if (v.IsEmpty()) continue;
      ZRExtendedNumber w = v;
      if (b && b->IsReal()) {
        // A position's total price carries the factors of all its groups, the
        // root's included (its effective price does), at every index but those
        // of the price with the position's own factor (0x4000, 0x8000): there
        // alone the group adds its factor, so that each counts once.
        if (index == 0x4000 || index == 0x8000) {
          // With a sum of 100 and a factor of 1.1, index 0x4000 and 0x8000 give 110, while every
          // other index keeps 100. An empty factor leaves the sum as it is, and so does a bidder
          // that is not real.
          const ZRFormulaNumber f = GetNuAAF(ae, b);
          if (!f.IsEmpty()) w *= static_cast<const ZRNumber&>(f);
        }
        // Only 0x4000 and 0x1000 are rounded; at all other indexes the total keeps its full
        // precision.
        if (index == 0x4000 || index == 0x1000) w.Round(NK_PREIS);
      }
      // Made with the first value, so a category without any value gets no tables on this path.
      if (!withFactor) withFactor = &MakeBieterTable(m_nuEPmitAAFSH, index, qt);
      if (!totals) totals = &MakeBieterTable(m_nuGPSH, index, qt);
      withFactor->SetAt(key, w);
      totals->SetAt(key, w);
    }
  }
}

void ZRLVNUGroup::Rank(QT qt) {
  // A run for one quantity type ranks afresh: a bidder that lost its price
  // below (or its pair altogether) keeps no rank from an earlier run.
  ZRNuBieterTable* ranks = BieterTable(m_nuBieterRangfolgeSH, 1, qt);
  // The table is emptied but kept, and the pointer is used again below when ranks are stored.
  if (ranks) ranks->RemoveAllKeepBlock();
  const bool isRoot = IsRoot() != 0;
  // The root names every unit's cheapest bidders, also those of a unit that
  // no longer has a single price: none, then, not those of an earlier run.
  std::vector<AE> named;
  auto nameTheRest = [this, isRoot, qt, &named] {
    if (!isRoot) return;
    auto* lv = dynamic_cast<ZRLVNachUnternehmer*>(GetLv(0));
    if (!lv) return;
    ZRPtrArray<ZRVergabeEinheit*> units;
    lv->GetVergabeEinheiten(units, false);
    for (int u = 0; u < units.GetSize(); ++u) {
      AE ae = units.GetAt(u);
      // Units already handled in the main loop are skipped, so the cheapest bidders are determined
      // once per unit and run.
      if (!ae || std::find(named.begin(), named.end(), ae) != named.end()) continue;
      int changed = 0;
      ae->SetGuenstigteRealeBieterAfterCalCulation(qt, changed);
    }
  };
  ZRNuBieterTable* totals = BieterTable(m_nuGPSH, 1, qt);
  // Without totals there is nothing to rank, but the root must still refresh its units before
  // leaving.
  if (!totals) {
    nameTheRest();
    return;
  }
  struct Collected {
    B bidder;
    ZRNumber value;
    bool listed;
  };
  std::vector<Collected> collected;
  const int n = totals->GetCount();
  for (int i = 0; i < n;) {
    AE ae = totals->GetKeyAt(i).GetVergabeEinheit();
    ZRNuBieterSet* const* listedSet = m_aeNaNBieterSH.FindValue(ae);
    collected.clear();
    // Relies on the key order, in which all pairs of one unit stand next to each other. The inner
    // loop moves the shared index on, so the outer one goes from unit to unit.
    for (; i < n && totals->GetKeyAt(i).GetVergabeEinheit() == ae; ++i) {
      B b = totals->GetKeyAt(i).GetVergabeBieter();
      // The award bidder is real once a bidder's prices were transferred to
      // it, yet only the unit's own bidders are ranked.
      if (!b || !b->IsReal() || (ae && b == ae->GetVergabeBieter())) continue;
      // A listed bidder is collected without a value; below it gets no rank and does not push the
      // others down.
      const bool listed = listedSet && *listedSet && (*listedSet)->Find(b);
      if (listed) {
        collected.push_back({b, ZRNumber(), true});
        continue;
      }
      // On the root the bidder's own total price decides; on any other group the total just
      // calculated for the pair does. A bidder without a value is not ranked.
      const ZRNumber x = isRoot ? ZRNumber(b->GetGP(1, qt)) : ZRNumber(totals->GetValueAt(i));
      if (x.IsEmpty()) continue;
      collected.push_back({b, x, false});
    }
    if (!collected.empty() && !ranks) ranks = &MakeBieterTable(m_nuBieterRangfolgeSH, 1, qt);
    for (const Collected& c : collected) {
      if (c.listed) continue;  // a bidder without a price below has no rank
      int rank = 1;
      // The rank is one more than the number of strictly cheaper bidders: prices of 100, 100 and
      // 120 give the ranks 1, 1 and 3. Equal prices share a rank, and the one after it is left
      // out.
      for (const Collected& other : collected)
        if (!other.listed && other.value.GetRawValue() < c.value.GetRawValue()) ++rank;
      ranks->SetAt(ZRVergabeAnsatzKey(ae, c.bidder), ZRExtendedNumber(ZRNumber(rank)));
    }
    if (isRoot && ae) {
      int changed = 0;
      ae->SetGuenstigteRealeBieterAfterCalCulation(qt, changed);
      // Remembered so that the closing call refreshes only the units that had no pair in the
      // totals.
      named.push_back(ae);
    }
  }
  nameTheRest();
}

