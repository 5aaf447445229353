// Number fields of the LV field interface: reads of service items (special
// ids, GLD and comparison views, the dictionaries), of cost-estimate view rows
// and of base-data records; writes of service items with their events; and
// the values per main cost type (columns 47000 + i and 53000 + i).

#include <cmath>
#include <vector>

#include "breakdown/ZRGLD.h"
#include "costestimate/ZRLVBasisdatenIpd.h"
#include "costestimate/ZRLVKasViewItem.h"
#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "lv/ZRScopeExit.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"

namespace {

// Readers below return this with a value they computed or looked up; the number itself travels in
// out, the return value only says how to treat it. A caller must test the status as well, since
// some paths fill out and still return 1.
constexpr std::uint8_t kDerived = 8;
constexpr std::uint8_t kNumBracket = 32;

// Both ends count, so 47000 to 48999 covers the indexes 0 to 1999.
bool InRange(unsigned id, unsigned first, unsigned last) { return id >= first && id <= last; }

// The bracket rule of an item operation: 32 for a value to bracket, 1 when
// there is none, 8 otherwise.
int BracketInterfaceNumbers(bool brackets, const ZRNumber& value) {
  // Without brackets the value is not tested: an empty number then returns 8, and only an empty
  // number that would be bracketed returns 1.
  if (!brackets) return kDerived;
  return value.IsEmpty() ? 1 : kNumBracket;
}

// For fields where an empty result must be reported as no value instead of with the field's usual
// status.
int EmptyOr(const ZRNumber& value, int status) { return value.IsEmpty() ? 1 : status; }

// a - b with empty operands counting as absent.
ZRNumber Diff(const ZRNumber& a, const ZRNumber& b) {
  ZRNumber r = a;
  r -= b;
  return r;
}

// (a - b) / b * 100 in plain floating point; empty when b is empty or 0.
ZRNumber Percent(const ZRNumber& current, const ZRNumber& source) {
  // Guards the division below. With current 110 and source 100 the result is 10 / 100 * 100 = 10;
  // with source 0 it is empty, which the comparison reader turns into status 1.
  if (source.IsEmpty() || source.IsZero()) return ZRNumber();
  const ZRNumber d = Diff(current, source);
  if (d.IsEmpty()) return ZRNumber();
  return ZRNumber(d.ToDouble() / source.ToDouble() * 100.0);
}

// The share of a leaf in percent as a factor; an empty share counts the whole item.
ZRNumber NumShareOf(const ZRGLDItem& leaf) {
  // A share of 25 gives the factor 0.25. An empty share gives 1, so callers can multiply without
  // asking first.
  const ZRNumber share = leaf.GetAnteil();
  return share.IsEmpty() ? ZRNumber(1) : ZRNumber(share.ToDouble() / 100.0);
}

// An empty conversion factor counts as 1 and so leaves the multiplied quantity as it is.
ZRNumber ConversionOf(const ZRGLDPosItem& leaf) {
  const ZRNumber factor = leaf.GetUmrechnungEinheit();
  return factor.IsEmpty() ? ZRNumber(1) : factor;
}

ZRNumber NumTimes(const ZRNumber& a, const ZRNumber& b) { return ZRNumber::MultiplyInto(a, b); }

// Copies just the ZRNumber part and drops the status of the extended number. Where the status is
// still needed, the caller must keep the extended number, as the dictionary branches with
// GetStatus and GetRawStatus do.
ZRNumber Value(const ZRExtendedNumber& n) { return static_cast<const ZRNumber&>(n); }

// The value of the main cost type in a table per cost-type key: (main, none)
// first, then (main, main).
bool LookupMain(ZRLVKostenTable& table, ZRKostenart* main, ZRNumber& out) {
  // The first key that is present wins, even if its value is empty. On a miss out stays untouched,
  // so callers pass a fresh number and read the result only after true.
  const ZRString none;
  if (ZRExtendedNumber* v = table.FindValue(ZRLVKostenartKey(main, nullptr, none))) {
    out = Value(*v);
    return true;
  }
  if (ZRExtendedNumber* v = table.FindValue(ZRLVKostenartKey(main, main, none))) {
    out = Value(*v);
    return true;
  }
  return false;
}

// Groups and position items are asked through their own classes; an item that is neither gives an
// empty number.
ZRNumber UrsGp(ZRLVLeistungsItem& item, unsigned char qt) {
  if (auto* g = dynamic_cast<ZRLVGroup*>(&item)) return Value(g->GetUrsGp(1, qt));
  if (auto* p = dynamic_cast<ZRLVPosItem*>(&item)) return Value(p->GetUrsGp(1, qt));
  return ZRNumber();
}

ZRNumber EinheitsPreisInclAAF(ZRLVLeistungsItem& item, unsigned char qt) {
  // The first cast that succeeds decides, so an internal position is answered by its own method
  // before the one for position items is tried.
  if (auto* i = dynamic_cast<ZRLVInternPosition*>(&item)) return i->GetEinheitsPreisInclAAF(1, qt);
  if (auto* p = dynamic_cast<ZRLVPosItem*>(&item)) return p->GetEinheitsPreisInclAAF(1, qt);
  return ZRNumber();
}

ZRNumber DiffGesamtPreisVariantPosVV(ZRLVLeistungsItem& item) {
  if (auto* g = dynamic_cast<ZRLVGroup*>(&item)) return Value(g->GetDiffGesamtPreisVariantPosVV());
  if (auto* p = dynamic_cast<ZRLVPosition*>(&item)) return p->GetDiffGesamtPreisVariantPosVV();
  return ZRNumber();
}

ZRNumber DEMenge(ZRLVLeistungsItem& item) {
  if (auto* p = dynamic_cast<ZRLVPosItem*>(&item)) return p->GetDEMenge(-1);
  return item.GetDEMenge();
}

// The fixed unit price of the item in the calculation currency, else its unit price.
ZRNumber FixedOrPlainUnitPrice(ZRLVLeistungsItem& item) {
  // A fixed price may be held in another currency, so it is converted first; the comparison reader
  // subtracts costs from the result, which needs both in one currency.
  const ZRFormulaCurrencyNumber fixed = item.GetEinheitsPreisFixed(static_cast<unsigned char>(0));
  if (!fixed.IsEmpty()) return theCurrencyConversionManager.ConvertToKAW(ZRCurrencyNumber(fixed)).GetValue();
  return Value(item.GetEinheitsPreis(1, 0));
}

bool HasChildItems(const ZRLVLeistungsItem& item) { return item.GetNumChilds() > 0; }

// Equal values; empty equals empty.
bool SameNumber(const ZRNumber& a, const ZRNumber& b) {
  // Empty is settled before the numbers are compared, so empty and 0 differ: clearing a field that
  // held 0 counts as a change.
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  return a.ToDouble() == b.ToDouble();
}

// The item whose calculated values stand for the row, as the LV decides
// (the item itself without LV or answer).
ZRLVLeistungsItem* CalcValuesItem(ZRLV* lv, const ZRRowId& row, ZRLVLeistungsItem& item) {
  ZRLVLeistungsItem* target = lv ? lv->GetItemContainingCalcValuesByRowId(row, &item) : nullptr;
  return target ? target : &item;
}

}  // namespace

// ---- values per main cost type ----------------------------------------------------------------

void ZRLVInterface::GetKostAnsatzWert(ZRRowId row, ZRNumber& out, int index) {
  // Leaves out untouched whenever a step finds nothing: no service item, no main cost type at the
  // index, no LV, no table or no entry. Callers therefore start with an empty number and read
  // empty as no value.
  auto* rowItem = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject());
  ZRKostenart* main = GetHKartPtr(index);
  if (!rowItem || !main || !m_lv) return;
  ZRLVLeistungsItem* item = nullptr;
  if (row.GetKey() == ROWKEY_VERGLEICH_WERT) {
    item = rowItem->GetOrgLeistItem();
    ZRLV* source = m_lv->GetOrgLv();
    if (!item || !source) return;
    // A comparison row reads the source item, whose table goes by the cost types of the source LV.
    // The key must therefore be fetched from that LV at the same index; the pointer from the
    // current LV belongs to another set.
    main = source->GetHKartPtr(index);
    if (!main) return;
  } else {
    // Ordinary rows may be redirected to the item that holds the calculated values; comparison
    // rows are not.
    item = CalcValuesItem(m_lv, row, *rowItem);
  }
  if (!item) return;
  ZRLVKostenTable* table = item->GetKosten(1, m_lv->GetMengenTyp());
  ZRNumber value;
  if (table && LookupMain(*table, main, value)) out = value;
}

void ZRLVInterface::GetKostAnsatzMenge(ZRRowId row, ZRNumber& out, int index) {
  // Same contract as GetKostAnsatzWert: out changes only when a quantity is found. Comparison rows
  // read the source item with quantity type 0 instead of the type set in the LV.
  auto* rowItem = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject());
  ZRKostenart* main = GetHKartPtr(index);
  if (!rowItem || !main || !m_lv) return;
  unsigned char qt = m_lv->GetMengenTyp();
  ZRLVLeistungsItem* item = rowItem;
  if (row.GetKey() == ROWKEY_VERGLEICH_WERT) {
    qt = 0;
    item = rowItem->GetOrgLeistItem();
    ZRLV* source = m_lv->GetOrgLv();
    if (!item || !source) return;
    main = source->GetHKartPtr(index);
    if (!main) return;
  }
  // A position item without children, surcharge or referenced Vorwert takes its quantities from
  // its real cost-estimate tree, and has none if that tree is missing. In all other cases the
  // table of the item itself is read.
  const bool referenced = item->GetVorwert() && item->IsVorwertReferenced();
  ZRLVItem* source = item;
  if (item->IsLVItemPosItem() && !referenced && !item->HasChildsIgnoringTextpos() && !item->IsZuschlag()) {
    source = item->GetRealKostenAnsatzTree();
    if (!source) return;
  }
  ZRLVKostenTable* table = source->GetKASMengen(1, qt);
  ZRNumber value;
  if (table && LookupMain(*table, main, value)) out = value;
}

CheckDataType ZRLVInterface::SetKostAnsatz(ZRRowId row, ZRNumber value, int index, int isQuantity, int isHours) {
  // Writes the value into the first cost-estimate line of the main cost type, or into a new line
  // if there is none. Items that cannot carry such lines (groups, positions with children,
  // surcharges, referenced Vorwert) are passed over with 0 and no event; a missing right to change
  // returns 1.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row.GetObject());
  if (!item || !item->IsLVItemPosItem() || item->HasChildsIgnoringTextpos() || item->IsZuschlag()) return 0;
  if (item->GetVorwert() && item->IsVorwertReferenced()) return 0;
  ZRKostenart* main = GetHKartPtr(index);
  // Without the main cost type there is no line to write.
  if (!main) return 0;
  // A grid write of the cost estimate needs the same right as the item's own setters.
  if (!MayChange(*item)) return 1;
  ZRLVKostenAnsatzItem* line = nullptr;
  if (ZRLVKostenAnsatzItem* root = item->GetKostenAnsatzTree(1, 0, true)) {
    std::vector<ZRNode*> stack{root};
    // Depth-first search with an explicit stack. Children are pushed from last to first so that
    // they are popped in tree order; with several lines of the same cost type, the topmost in that
    // order is the one changed.
    while (!stack.empty() && !line) {
      ZRNode* node = stack.back();
      stack.pop_back();
      auto* candidate = dynamic_cast<ZRLVKostenAnsatzItem*>(node);
      if (candidate && candidate->GetKostenArt() == main) {
        line = candidate;
        break;
      }
      for (int i = node->GetNumChilds() - 1; i >= 0; --i) stack.push_back(node->GetChildAt(i));
    }
  }
  ZRLVKostenAnsatzItem* result = nullptr;
  if (isQuantity) {
    result = item->KASItemSetMenge(line, value);
  } else {
    // The value from the grid is taken as an amount in the calculation currency, so it gets that
    // currency's key before it is stored.
    result = item->KASItemSetAnsatz(
        line, ZRFormulaCurrencyNumber(ZRCurrencyNumber(value, theCurrencyConversionManager.GetBOKeyKAW())), isHours);
  }
  // A result without a line found before is a new line, which still needs its cost type; otherwise
  // the next search would miss it and add another. A rate also gets the quantity 1, while a line
  // created through its quantity already has one.
  if (!line && result) {
    item->KASItemSetKostenArt(result, main);
    if (!isQuantity) item->KASItemSetMenge(result, ZRNumber(1));
  }
  // The events come last, when the line is complete with cost type and quantity, so that listeners
  // do not read it half filled.
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, item);
  Fire(ACTION_KAS_VALUE_CHANGED, 0, result);
  return 0;
}

// ---- reading service items --------------------------------------------------------------------

int ZRLVInterface::GetNumberOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out) {
  // Works through a chain in which the first stage that knows the field answers: hidden fields,
  // comparison rows, columns per cost type, GLD factor columns, special ids, the dictionaries and
  // last the base class. The order matters, because several ids are known to more than one stage.
  if (item.IsLVItemTextPosition()) return 1;
  const bool gld = IsGLDMode();
  // In the GLD view a position with children shows no value for these fields. This must come
  // before the special reader, which would otherwise calculate 6902 or 20865 for it.
  if (gld && item.IsLVItemPosition() && HasChildItems(item)) {
    static const unsigned suppressed[] = {5521, 5522, 6901, 6902, 20865, 21602, 21603};
    if (InRange(id, 47000, 48999) || InRange(id, 53000, 54999)) return 1;
    for (unsigned s : suppressed)
      if (s == id) return 1;
  }
  const std::uintptr_t key = row.GetKey();
  // Must run before the cost-type columns: these know only the item and its source value, so a
  // difference or percent row would show the plain value. A field the comparison does not handle
  // goes on through the ordinary stages.
  if (key == ROWKEY_VERGLEICH_WERT || key == ROWKEY_VERGLEICH_DIFF || key == ROWKEY_VERGLEICH_PROZENT) {
    bool handled = false;
    const int status = GetNumberOfComparison(row, item, id, out, handled);
    if (handled) return status;
  }
  // The offset in the range is the index of the main cost type: 47003 reads the value and 53003
  // the quantity for index 3. The status is 8 even when nothing was found and out is empty.
  if (InRange(id, 47000, 48999) || InRange(id, 53000, 54999)) {
    ZRNumber value;
    if (id <= 48999) {
      GetKostAnsatzWert(row, value, static_cast<int>(id - 47000));
    } else {
      GetKostAnsatzMenge(row, value, static_cast<int>(id - 53000));
    }
    out = value;
    return kDerived;
  }
  if (InRange(id, 51000, 52999)) {
    // An index beyond the LV's GLD systems has no value (never a range fault).
    ZRGLD* system = GldSystemAt(static_cast<int>(id - 51000));
    ZRGLDTree* tree = system ? system->GetTree() : nullptr;
    if (!tree) return 1;
    if (item.IsLVItemPosition() || item.IsLVItemInternPosition()) {
      // The first leaf of the item speaks for all of them; SetNumberOfItem writes one factor to
      // all position leaves of the item. Without such a leaf the base class answers.
      ZRPtrArray<ZRGLDItem*>* leaves = tree->GetGroupItemArrayForLVItem(&item);
      auto* leaf = leaves && leaves->GetSize() > 0 ? dynamic_cast<ZRGLDPosItem*>((*leaves)[0]) : nullptr;
      if (leaf) {
        out = leaf->GetUmrechnungEinheit();
        return 2;
      }
    }
    return ZRInterface::GetFieldValue(row, id, out);
  }
  // Comes before the dictionaries because ids such as 3642, 4454, 4855 and 9241 are treated in
  // both places: the special case answers under its conditions and otherwise hands the field on.
  bool handled = false;
  const int special = GetNumberSpecial(row, item, id, out, handled);
  if (handled) return special;

  const unsigned char qt = m_lv ? m_lv->GetMengenTyp() : 0;
  // Stays -1 while no dictionary knows the id. An entry without a getter still counts as found:
  // out becomes empty and the status rules below apply.
  int status = -1;
  if (const NumberActionItem* e = m_numberDictItem.Lookup(id)) {
    out = e->get ? e->get(item) : ZRNumber();
    status = 2;
  } else if (const FormulaNumberActionItem* f = m_formulaNumberDictItem.Lookup(id)) {
    out = f->get ? f->get(item) : ZRFormulaNumber();
    status = 2;
  }
  if (status >= 0) {
    // The status rules after a dictionary getter.
    auto factorRule = [&]() {
      // An internal position with a GLD item is scaled by the factor of each internal position or
      // revenue-reference position above it, up to the nearest group. A value of 2 under factors 3
      // and 5 becomes 2 * 3 * 5 = 30; other positions on the way are skipped. The status is 2 in
      // either case.
      if (item.GetGLDItem() && item.IsLVItemInternPosition()) {
        for (ZRLVItem* p = item.GetParentItem(); p && !p->IsLVItemGroup(); p = p->GetParentItem()) {
          auto* ancestor = dynamic_cast<ZRLVLeistungsItem*>(p);
          if (ancestor && (ancestor->IsLVItemInternPosition() ||
                           (ancestor->IsLVItemPosition() && ancestor->IsErloesReferenz()))) {
            out = NumTimes(out, ancestor->GetLVVAFaktor());
          }
        }
      }
      return 2;
    };
    // The getter has already filled out, so a case that returns 1 leaves a number there which the
    // caller must not show.
    switch (id) {
      case 3642:
      case 4454:
        if (item.IsLVItemPosition() || item.IsLVItemInternPosition())
          return item.IsLEmeldepflichtig(0, 1) || item.IsIPosMeldungOberhalb() ? 2 : 1;
        return factorRule();
      case 3643:
        return item.IsLVItemPosition() && !item.IsREmeldepflichtig(0, 1) ? 1 : 2;
      case 5167:
        if (item.IsLVItemPosition() && !item.IsREmeldepflichtig(0, 1)) return 1;
        return factorRule();
      case 9241:
        return factorRule();
      case 4855:
        if (item.IsLVItemGroup()) return item.GetFlag(48) || item.GetFlag(47) ? kNumBracket : 2;
        return 2;
      case 10646:
        if (item.MustBracketMehrMinder(qt, 1)) return out.IsEmpty() ? 1 : kNumBracket;
        return 2;
      default:
        return 2;
    }
  }
  if (const ExtNumberActionItem* e = m_extNumberDictItem.Lookup(id)) {
    // Field 4782 alone may be read from another item, the one holding the calculated values of the
    // row; the other entries of this dictionary read the row's own item.
    ZRLVLeistungsItem* target = id == 4782 ? CalcValuesItem(m_lv, row, item) : &item;
    out = Value(e->get(*target, 1, qt));
    if (id == 4779) {
      // Positions show their own unit price, also an empty one; groups and,
      // outside the GLD view, internal positions show none.
      if (item.IsLVItemGroup() || (item.IsLVItemInternPosition() && !IsGLDMode())) {
        out = ZRFormulaNumber();
        return 1;
      }
      return 2;
    }
    return item.IsLVItemRoot() ? 1 : kDerived;
  }
  if (const ExtNumber2ActionItem* e = m_extNumber2DictItem.Lookup(id)) {
    // Kept as an extended number because its own status is the answer unless the total price has
    // to be bracketed; an empty value is never bracketed here.
    const ZRExtendedNumber v = e->get(item);
    out = Value(v);
    if ((id == 3407 || id == 3412) && (item.IsLVItemPosition() || item.IsLVItemGroup()) &&
        item.MustBracketGP(qt, IsGLDMode() ? 0 : 1) && !v.IsEmpty()) {
      return kNumBracket;
    }
    return v.GetStatus();
  }
  return ZRInterface::GetFieldValue(row, id, out);
}

int ZRLVInterface::GetNumberSpecial(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id, ZRFormulaNumber& out,
                                    bool& handled) {
  // Sets handled up front, so each return inside the switch counts as an answer. A case that
  // leaves the switch with break resets it at the end, and the caller goes on to the dictionaries.
  handled = true;
  ZRLV* lv = m_lv;
  const unsigned char qt = lv ? lv->GetMengenTyp() : 0;
  const bool gld = IsGLDMode();
  const bool group = item.IsLVItemGroup() != 0;
  // Reads that need calculation mode 1 set it for the read and put it back.
  auto withMode1 = [&](bool when, auto&& read) {
    // The mode belongs to the whole LV, so it must not stay changed after a single read. The guard
    // is set up before the switch and puts the old mode back even if the read throws; the result
    // is built before that happens. Without an LV, or if when is false, the read runs in the
    // current mode.
    if (!lv || !when) return read();
    const int old = lv->GetCalculationMode();
    korvel::ScopeExit restore([&] { lv->SetCalculationMode(old); });
    lv->SetCalculationMode(1);
    return read();
  };
  const bool costType5 = lv && lv->IsKostenTyp(5);
  switch (id) {
    case 2762:
      out = Value(withMode1(costType5, [&] { return item.GetGKTDiffSum(1, qt); }));
      return BracketInterfaceNumbers(item.MustBracketGKT(qt, 1), out);
    case 2827:
    case 2828: {
      // Only rows of the GLD view below group level are split by leaf; the others use the
      // dictionary.
      if (!gld || group) break;
      ZRGLDPosItem* leaf = LeafOf(row);
      if (!leaf) return 1;
      ZRNumber q;
      if (lv->IsVorwertLV()) {
        q = ZRNumber(1);
      } else if (item.IsLVItemInternPosition()) {
        q = item.GetGesamtMenge(id == 2827 ? 0 : 1);
      } else {
        q = id == 2827 ? item.GetLVMenge() : item.GetVAMenge();
      }
      // The leaf's part of the quantity in its own unit: a share of 25, a quantity of 80 and a
      // conversion of 3 give 0.25 * 80 * 3 = 60.
      out = NumTimes(NumTimes(NumShareOf(*leaf), q), ConversionOf(*leaf));
      if (item.MustBracketGKT(0, 0) || HasChildItems(item)) return out.IsEmpty() ? 1 : kNumBracket;
      return kDerived;
    }
    case 3411:
      if (item.MustHideGP(0)) return 1;
      out = DiffGesamtPreisVariantPosVV(item);
      return EmptyOr(out, 2);
    case 3642:
    case 4454:
    case 21485: {
      // Values these quantities at cost, but only for items with the flag; without it the
      // dictionary delivers the bare quantity. For 3642 groups are left to the dictionary too.
      if (!item.IsLEMengeKostenFlag() || (id == 3642 && group)) break;
      const bool switchMode = lv && lv->IsAuftragsLV() && lv->GetCalculationMode() == 0;
      const ZRNumber ekt = Value(withMode1(switchMode, [&] { return item.GetEKTSum(1, 5); }));
      ZRFormulaNumber quantity;
      if (id == 3642) {
        quantity = item.GetLeMengeNeu();
      } else if (id == 4454) {
        quantity = item.GetLeMengeAlt();
      } else {
        quantity = Diff(item.GetLeMengeNeu(), item.GetLeMengeAlt());
      }
      // With a new quantity of 12, an old one of 10 and a cost of 5, field 21485 gives (12 - 10) *
      // 5 = 10. out first takes over the whole formula number and then gets the product as its
      // value. If either factor is empty, out stays as it came in.
      if (!quantity.IsEmpty() && !ekt.IsEmpty()) {
        out = quantity;
        out.SetValue(NumTimes(quantity, ekt));
      }
      return 2;
    }
    case 3944:
      if ((IsKind3CostType3() && gld) ||
          (item.IsLVItemInternPosition() && !(lv && (lv->IsSFLV() || lv->IsSFCompLV())))) {
        return 1;
      }
      out = EinheitsPreisInclAAF(item, qt);
      return kDerived;
    case 4780: {
      if (item.IsLVItemInternPosition()) return 1;
      ZRNumber value = Value(item.GetGesamtPreis(1, qt));
      // In the GLD view a position shows the leaf's share of its total price: 1000 at a share of
      // 30 becomes 300. Groups keep the full price.
      if (gld) {
        if (IsKind3CostType3()) return 1;
        if (item.IsLVItemPosition()) {
          ZRGLDPosItem* leaf = LeafOf(row);
          if (!leaf) return 1;
          value = NumTimes(value, NumShareOf(*leaf));
        }
      }
      out = value;
      return BracketInterfaceNumbers(item.MustBracketGP(qt, gld ? 0 : 1), out);
    }
    case 4783:
      out = item.GetStundenProEinheit(nullptr, gld ? LeafOf(row) : nullptr);
      return BracketInterfaceNumbers(item.MustBracketStd(1), out);
    case 4855:
      // The root answers 2 with out untouched; what remains goes to the dictionary, where a group
      // may still be bracketed by its flags.
      if (gld && (IsKind3CostType3() || group)) return 1;
      if (item.IsLVItemRoot()) return 2;
      break;
    case 5441: {
      // Margin of the row. Groups subtract total cost from total price; other items multiply the
      // unit margin of field 20580 by their quantity, so a price of 12, a cost of 9 and a quantity
      // of 10 give 30. The nested call ends there, since 20580 does not read 5441.
      if (group) {
        out = Diff(Value(item.GetGesamtPreis(1, 0)), Value(item.GetEKTGesamtSum(1, 0)));
      } else {
        ZRFormulaNumber margin;
        GetNumberOfItem(row, item, 20580, margin);
        out = NumTimes(margin, item.GetMenge(0));
      }
      return EmptyOr(out, kDerived);
    }
    case 5521:
    case 11873:
      out = item.GetAngebotsEktSummeKAW();
      return kDerived;
    case 5522:
      out = withMode1(costType5, [&] { return item.GetEktDifferenz(1, qt); });
      return kDerived;
    case 6901:
      if (group) return 1;
      out = Value(CalcValuesItem(m_lv, row, item)->GetEKTSum(1, qt));
      return kDerived;
    case 6902:
    case 20865:
    case 21603: {
      if (group && lv && lv->IsVorwertLV()) return 1;
      int bracketArg = gld ? 1 : 0;
      ZRNumber value;
      // Below group level the GLD view reads the cost for the leaf of this row and scales it by
      // the leaf's share, whichever of the three fields is asked. Elsewhere they differ: 6902
      // reads the item with the calculated values, 20865 the cost with surcharge, and 21603 the
      // total in calculation mode 1.
      if (gld && !group) {
        ZRGLDPosItem* leaf = LeafOf(row);
        if (!leaf) return 1;
        value = id == 20865 ? item.GetKostenPlusZ(1, qt) : Value(item.GetEKTGesamtSum(1, qt, leaf));
        if (!leaf->GetAnteil().IsEmpty()) value = NumTimes(value, NumShareOf(*leaf));
        bracketArg = 0;
      } else if (id == 6902) {
        value = Value(CalcValuesItem(m_lv, row, item)->GetEKTGesamtSum(1, qt));
        bracketArg = gld ? 0 : 1;
      } else if (id == 20865) {
        value = item.GetKostenPlusZ(1, qt);
        bracketArg = gld ? 0 : 1;
      } else {
        value = Value(withMode1(lv && lv->GetCalculationMode() != 1, [&] { return item.GetEKTGesamtSum(1, qt); }));
        bracketArg = gld ? 0 : 1;
      }
      out = value;
      return BracketInterfaceNumbers(item.MustBracketGKT(qt, bracketArg), out);
    }
    case 7120: {
      const ZRNumber menge = item.GetGKTMenge();
      const ZRNumber ekt = item.GetAngebotsEktSummeKAW();
      // Both factors must be present; with one missing out is not written.
      if (!menge.IsEmpty() && !ekt.IsEmpty()) {
        out = NumTimes(menge, theCurrencyConversionManager.ConvertToKAW(ekt).GetValue());
      }
      return BracketInterfaceNumbers(item.MustBracketGKT(0, 1), out);
    }
    case 7147:
      if (item.IsLVItemInternPosition() && gld) return 1;
      out = DEMenge(item);
      return kDerived;
    case 9241: {
      // Outside an order LV the dictionary answers directly. In an order LV the field shows only
      // for the items picked below, and then still goes through the dictionary with its factor
      // rule.
      if (!lv || !lv->IsAuftragsLV()) break;
      bool shows = lv->IsKostenTyp(5) && lv->IsMengenTyp(1) &&
                   (item.IsLVItemInternPosition() || item.IsGemeinkosten() || item.IsNU());
      if (auto* p = dynamic_cast<ZRLVPosition*>(&item); p && p->GetErloesPos()) shows = true;
      if (!shows) return 1;
      break;
    }
    case 9699:
      out = item.GetAbweichungAAF(1, qt);
      return BracketInterfaceNumbers(item.MustBracketGP(qt, gld ? 0 : 1), out);
    case 9700:
      out = item.GetAbweichungEPFest(1, qt);
      return BracketInterfaceNumbers(item.MustBracketGP(qt, gld ? 0 : 1), out);
    case 15878:
      if (!item.IsLVItemPosItem()) return 1;
      if (item.GetVorwertPosExt()) out = item.GetVorwertGesamtmenge();
      return 2;
    case 20456:
      out = UrsGp(item, qt);
      return kDerived;
    case 20580:
      if (group) return 1;
      // Unit margin: price less cost per unit, both for quantity type 0 whatever type the LV has
      // set. Field 5441 builds on it.
      out = Diff(Value(item.GetEinheitsPreis(1, 0)), Value(item.GetEKTSum(1, 0)));
      return EmptyOr(out, kDerived);
    case 21493:
      out = Value(withMode1(costType5, [&] { return item.GetEKTDiffVAMSum(1, qt); }));
      return BracketInterfaceNumbers(item.MustBracketGKT(qt, 1), out);
    case 21602:
      if (group) return 1;
      // Unlike 6901, which reads in the current mode, this forces calculation mode 1, and switches
      // only if another mode is active.
      out = Value(withMode1(lv && lv->GetCalculationMode() != 1, [&] { return item.GetEKTSum(1, qt); }));
      return kDerived;
    case 23800:
      out = item.GetFreeNumber();
      return EmptyOr(out, 2);
    default:
      break;
  }
  // Reached by unknown ids and by cases left with break. The caller ignores the 1 returned here
  // because handled is false.
  handled = false;
  return 1;
}

int ZRLVInterface::GetNumberOfComparison(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                         ZRFormulaNumber& out, bool& handled) {
  // Answers the three kinds of comparison row: the source value, the difference to it and the
  // difference in percent of it. Fields not listed are handed back unhandled, so the ordinary
  // readers show the item's own value for them.
  const std::uintptr_t key = row.GetKey();
  const bool costs = InRange(id, 47000, 48999) || InRange(id, 53000, 54999);
  const bool listed = costs || id == 5441 || id == 6901 || id == 6902 || id == 20580 || id == 2827 || id == 4779 ||
                      id == 4780;
  handled = true;
  ZRLVLeistungsItem* source = item.GetOrgLeistItem();
  // Without a source item every number field answers no value.
  if (!source) return 1;
  if (!listed) {
    handled = false;
    return 1;
  }
  // These fields count as handled so that a comparison row stays blank; handed back, they would
  // show the item's own number.
  if (id == 2827 || id == 4779 || id == 4780) return 1;
  const bool group = item.IsLVItemGroup() != 0;
  const bool position = item.IsLVItemPosition() != 0;
  // The cost-type readers pick their side by the row key. A row with key 0 always gives the item
  // itself and one with the source key always the source, so a difference or percent row can read
  // both.
  const ZRRowId plain(row.GetObject(), static_cast<std::uintptr_t>(0));
  const ZRRowId ofSource(row.GetObject(), ROWKEY_VERGLEICH_WERT);
  // With an own value of 150 and a source value of 120 the rows show 120, then 30, then 30 / 120 *
  // 100 = 25.
  auto combine = [&](const ZRNumber& c, const ZRNumber& s) {
    if (key == ROWKEY_VERGLEICH_WERT) return s;
    if (key == ROWKEY_VERGLEICH_DIFF) return Diff(c, s);
    return Percent(c, s);
  };
  if (costs) {
    ZRNumber c, s;
    if (id <= 48999) {
      GetKostAnsatzWert(plain, c, static_cast<int>(id - 47000));
      GetKostAnsatzWert(ofSource, s, static_cast<int>(id - 47000));
    } else {
      GetKostAnsatzMenge(plain, c, static_cast<int>(id - 53000));
      GetKostAnsatzMenge(ofSource, s, static_cast<int>(id - 53000));
    }
    out = combine(c, s);
    if (key == ROWKEY_VERGLEICH_PROZENT && out.IsEmpty()) return 1;
    return kDerived;
  }
  switch (id) {
    case 6901: {
      if (group) return 1;
      out = combine(Value(item.GetEKTSum(1, 0)), Value(source->GetEKTSum(1, 0)));
      return key == ROWKEY_VERGLEICH_PROZENT && out.IsEmpty() ? 1 : kDerived;
    }
    case 6902: {
      if (key == ROWKEY_VERGLEICH_PROZENT && position) return 1;
      out = combine(Value(item.GetEKTGesamtSum(1, 0)), Value(source->GetEKTGesamtSum(1, 0)));
      if (key == ROWKEY_VERGLEICH_PROZENT && out.IsEmpty()) return 1;
      // Whether to bracket is asked of the source item, not of the row's own item.
      return BracketInterfaceNumbers(source->MustBracketGKT(0, 1), out);
    }
    case 20580: {
      if (group) return 1;
      const ZRNumber sourceEkt = Value(source->GetEKTSum(1, 0));
      const ZRNumber ownPrice = FixedOrPlainUnitPrice(item);
      // Both margins use the item's own price, so it cancels out in the difference. With price
      // 100, source cost 80 and own cost 75 the source margin is 20, the difference is 80 - 75 =
      // 5, the same as 25 - 20, and the percent row shows 5 / 20 * 100 = 25.
      if (key == ROWKEY_VERGLEICH_WERT) {
        out = Diff(ownPrice, sourceEkt);
      } else if (key == ROWKEY_VERGLEICH_DIFF) {
        out = Diff(sourceEkt, Value(item.GetEKTSum(1, 0)));
      } else {
        const ZRNumber divisor = Diff(ownPrice, sourceEkt);
        const ZRNumber d = Diff(sourceEkt, Value(item.GetEKTSum(1, 0)));
        // Divides here without Percent, so an empty or zero margin has to be caught first.
        if (divisor.IsEmpty() || divisor.IsZero() || d.IsEmpty()) return 1;
        out = ZRNumber(d.ToDouble() / divisor.ToDouble() * 100.0);
        return kDerived;
      }
      return EmptyOr(out, kDerived);
    }
    case 5441: {
      auto margin = [](ZRLVLeistungsItem& it) {
        return Diff(Value(it.GetGesamtPreis(1, 0)), Value(it.GetEKTGesamtSum(1, 0)));
      };
      if (key == ROWKEY_VERGLEICH_PROZENT) {
        if (position) return 1;
        out = Percent(margin(item), margin(*source));
        return out.IsEmpty() ? 1 : kDerived;
      }
      // For a source group the margins come from the totals. Otherwise the unit margin is read
      // with the same row, so the nested call returns to case 20580 above with the same comparison
      // key, and is multiplied by the source quantity: a unit difference of 5 at a quantity of 10
      // gives 50.
      if (source->IsLVItemGroup()) {
        out = key == ROWKEY_VERGLEICH_WERT ? margin(*source) : Diff(margin(item), margin(*source));
      } else {
        ZRFormulaNumber unitMargin;
        GetNumberOfItem(row, item, 20580, unitMargin);
        out = NumTimes(unitMargin, source->GetMenge(0));
      }
      return EmptyOr(out, kDerived);
    }
    default:
      break;
  }
  handled = false;
  return 1;
}

// ---- reading view rows and base-data records ------------------------------------------------

int ZRLVInterface::GetNumberOfViewRow(ZRLVKasViewItem& viewRow, unsigned id, ZRFormulaNumber& out) {
  // Two fields need the cost-estimate line behind the row and are settled first; the rest comes
  // from the dictionaries, and an unknown id gives 1. Sum rows have no factor 3906, while an empty
  // factor on a real line reads as 1.
  ZRLVKostenAnsatzItem* line = viewRow.GetKostenansatzItem();
  if (id == 3906) {
    if (viewRow.GetType() == ZRLVKasViewItem::TYPE_SUMME || viewRow.IsSummenZeile() || !line) return 1;
    ZRNumber atf = line->GetATF();
    out = atf.EmptyToOne();
    return kDerived;
  }
  // In an offer LV, a line that belongs to another LV takes its factor from the current LV by cost
  // type. Lines of the LV itself go on to the dictionary.
  if (id == 4857 && m_lv && m_lv->IsAngebotLV() && line && line->GetLv(0) && line->GetLv(0) != m_lv) {
    out = m_lv->GetVergabeFaktor(line->GetKostenArt());
    return 2;
  }
  if (const ExtNumberActionKasViewItem* e = m_extNumberDictKasViewIten.Lookup(id)) {
    const ZRExtendedNumber v = e->get(viewRow);
    out = Value(v);
    return v.GetRawStatus();
  }
  if (const FormulaExtNumberActionKasViewItem* e = m_formulaExtNumberDictKasViewIten.Lookup(id)) {
    const ZRFormulaExtendedNumber v = e->get(viewRow);
    out = ToFormulaNumber(v);
    // An empty value that still carries a formula is reported as 2, not with its raw status.
    if (v.IsEmpty() && v.HasFormula()) return 2;
    return v.GetRawStatus();
  }
  return 1;
}

int ZRLVInterface::GetNumberOfBasisdaten(const ZRRowId& row, ZRLVBasisdatenIpd& record, unsigned id,
                                         ZRFormulaNumber& out) {
  // The plain dictionary is asked before the one with formulas, then the base class. An entry
  // without a getter leaves out as it came in and still answers 2.
  if (const NumberActionBasisdatenIpd* e = m_numberDictBasisIpd.Lookup(id)) {
    if (e->get) out = e->get(record);
    return 2;
  }
  if (const FormulaNumberActionBasisdatenIpd* e = m_formulaNumberDictBasisIpd.Lookup(id)) {
    if (e->get) out = e->get(record);
    return 2;
  }
  return ZRInterface::GetFieldValue(row, id, out);
}

// ---- writing service items ----------------------------------------------------------------------

CheckDataType ZRLVInterface::SetNumberOfItem(const ZRRowId& row, ZRLVLeistungsItem& item, unsigned id,
                                             ZRFormulaNumber value) {
  // In a Vorwert LV the formula of this quantity is evaluated against the item before anything is
  // stored, because the item supplies the values for its symbols.
  if (m_lv && m_lv->IsVorwertLV() && id == 2827) {
    value.Evaluate(&ZRLVItem::EvalFormulaSymbol, static_cast<ZRLVItem*>(&item));
  }
  if (InRange(id, 51000, 52999)) {
    // An index beyond the LV's GLD systems is refused before anything changes.
    ZRGLD* system = GldSystemAt(static_cast<int>(id - 51000));
    ZRGLDTree* tree = system ? system->GetTree() : nullptr;
    // Refused with 2 and without events, as nothing has changed yet.
    if (!tree) return 2;
    if (item.IsLVItemPosition() || item.IsLVItemInternPosition()) {
      ZRPtrArray<ZRGLDItem*>* leaves = tree->GetGroupItemArrayForLVItem(&item);
      if (leaves && leaves->GetSize() > 0) {
        // The leaves change with the item: both it and the breakdown must allow it.
        if (!MayChange(item) || !system->IsModifyAllowed(0)) return 1;
        // Clearing the field stores 0 in the leaves, not an empty factor.
        const ZRNumber factor = value.IsEmpty() ? ZRNumber(0) : ZRNumber(value);
        for (ZRGLDItem* leaf : *leaves) {
          if (auto* posLeaf = dynamic_cast<ZRGLDPosItem*>(leaf)) {
            posLeaf->SetUmrechnungEinheit(factor);
            posLeaf->SetModified(1);
          }
        }
        // One event after the loop covers all leaves; the general write events follow at the end
        // of the method.
        Fire(ACTION_GLD_VALUES_CHANGED, 0, &item);
      }
    }
  } else if (id == 23800) {
    item.SetFreeNumber(value);
  } else if (InRange(id, 47000, 48999)) {
    const int index = static_cast<int>(id - 47000);
    // SetKostAnsatz fires its own events, hence the direct return past the general ones. The cost
    // type itself tells whether the rate is one for hours.
    if (ZRKostenart* main = GetHKartPtr(index)) return SetKostAnsatz(row, value, index, 0, main->IsStundenkostenart());
  } else if (InRange(id, 53000, 54999)) {
    return SetKostAnsatz(row, value, static_cast<int>(id - 53000), 1, 0);
  } else if (id == 2896) {
    // Only internal positions take this total quantity, stored under the LV's current quantity
    // type; for other items nothing is written.
    if (auto* intern = dynamic_cast<ZRLVInternPosition*>(&item)) {
      intern->SetGesamtMenge(m_lv ? m_lv->GetMengenTyp() : 0, value);
    }
  } else {
    // A new VA quantity invalidates the new LE quantity entered on the groups above, so it is
    // emptied up to, but not including, the root. The check needs the old quantity and so must
    // come before the setter; writing the same number again leaves the groups alone.
    if (id == 2828 && !item.IsLVItemRoot() && !SameNumber(item.GetVAMenge(), value)) {
      for (ZRLVItem* p = item.GetParentItem(); p && !p->IsLVItemRoot(); p = p->GetParentItem()) {
        auto* group = dynamic_cast<ZRLVGroup*>(p);
        if (group && !group->GetLeMengeNeu().IsEmpty()) group->SetLeMengeNeu(ZRFormulaNumber(), 1, 0);
      }
    }
    // A field without a setter is ignored, yet the events below are still fired and 0 is returned.
    if (const NumberActionItem* e = m_numberDictItem.Lookup(id)) {
      if (e->set) e->set(item, value);
    } else if (const FormulaNumberActionItem* f = m_formulaNumberDictItem.Lookup(id)) {
      if (f->set) f->set(item, value);
    }
  }
  FireNumberWriteEvents(item, id);
  return 0;
}

void ZRLVInterface::FireNumberWriteEvents(ZRLVLeistungsItem& item, unsigned id) {
  // Called once the new value is stored. Listeners may read the item at once, so the order of the
  // events and of the recalculation counts.
  const unsigned char qt = m_lv ? m_lv->GetMengenTyp() : 0;
  Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
  if (id == 3642 || id == 4855) Fire(ACTION_ITEM_VALUE_CHANGED, 0, &item);
  const bool children = HasChildItems(item);
  // Descendants are told only if the quantity written is the one in use: 2827 under quantity type
  // 0, 2828 under type 1, and 2896 under either.
  if (((id == 2827 && qt == 0) || (id == 2828 && qt == 1) || id == 2896) && children) {
    FireForDescendants(item, ACTION_ITEM_VALUE_CHANGED, 0);
  }
  if (id == 2827 || id == 2828 || id == 2896 || id == 4855 || id == 15994) {
    // The event names the price field affected: 4855 passes 3944, 2828 passes 0, and the remaining
    // ids, 15994 for example, pass 2896.
    const long p = id == 4855 ? 3944 : (id == 2828 ? 0 : 2896);
    const bool order = m_lv && m_lv->IsAuftragsLV();
    if (!order) Fire(ACTION_FIELD_PRICE_CHANGED, p, &item);
    // The subtree is recalculated before its descendants are notified, so that they do not redraw
    // with old prices. The item is then announced again, because its own costs may have changed
    // with them. An order LV is recalculated as well but sends no price events.
    if (id != 4855 && children && m_lv) {
      m_lv->CalculateTreePart(&item, nullptr);
      if (!order) FireForDescendants(item, ACTION_FIELD_PRICE_CHANGED, p);
      Fire(ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN, 0, &item);
    }
  }
  FireForVariantPartner(item, ACTION_MUST_ACTUALIZE_KOSTEN_AND_MENGEN);
  // The new LE quantity also shows on the variant partner, so the partner gets the same value
  // event as the item itself.
  if (id == 3642 && (item.HasVariantpos() || item.IsVariantpos())) {
    FireForVariantPartner(item, ACTION_ITEM_VALUE_CHANGED);
  }
}
