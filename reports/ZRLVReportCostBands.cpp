// The cost-type bands of the LV report: band 5317 (the item's costs per cost
// type, with the org item's costs of an offer LV made from another LV) and
// band 5539 (the item's cost-estimate quantities per cost type).

#include "costestimate/ZRLVKostenartKey.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRException.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRStringUtil.h"

namespace {

// Null without an owner or when its business object is no LV; the row building then produces no
// rows.
ZRLV* CostBandLV(ZRLVInterface* owner) { return owner ? dynamic_cast<ZRLV*>(owner->GetBO()) : nullptr; }

ZRKostenstruktur* CostBandStructure(ZRLV* lv) {
  return lv ? dynamic_cast<ZRKostenstruktur*>(lv->GetKostenstruktur()) : nullptr;
}

// The value a per-cost-type table holds for the cost type: a main type under
// its own key, a sub type under its main type; null when the table lacks it.
const ZRExtendedNumber* CostBandFind(const ZRLVKostenTable* table, ZRKostenart* k) {
  // The number returned still belongs to the table; CostBandAddRow copies it, so the rows do not
  // depend on the table afterwards.
  if (!table || !k) return nullptr;
  // A sub type not found under its parent is tried once more under its own key, as if it were a
  // main type.
  if (ZRKostenart* main = k->GetParentKostenart()) {
    if (const ZRExtendedNumber* v = table->FindValue(ZRLVKostenartKey(main, k, ZRString()))) return v;
  }
  return table->FindValue(ZRLVKostenartKey(k, nullptr, ZRString()));
}

void CostBandAddRow(ZRPtrArray<ZRKostenartWert*>& rows, ZRKostenart* k, const ZRExtendedNumber* value) {
  auto* row = new ZRKostenartWert;
  row->kostenart = k;
  // Without a value the row keeps its default number, yet it still takes its place in the list.
  if (value) row->wert = *value;
  rows.Add(row);
}

// The rows of both bands. `listEmptyMain` tells whether a main cost type
// without value gets a row; the org rows are filled only when given.
void CostBandBuildRows(ZRLV* lv, const ZRLVKostenTable* table, ZRPtrArray<ZRKostenartWert*>& rows,
                       bool listEmptyMain, ZRPtrArray<ZRKostenartWert*>* orgRows, ZRLVItem* item) {
  if (!table || !lv) return;
  ZRKostenstruktur* structure = CostBandStructure(lv);
  if (!structure) return;
  // Decides whether sub types are listed: an order LV gives each type with a value a row, any
  // other LV only the main types.
  const bool order = lv->IsAuftragsLV() != 0;
  const ZRLVKostenTable* orgTable = nullptr;
  ZRKostenstruktur* orgStructure = nullptr;
  // Comparison rows need an offer LV, the LV it came from and the matching item there. If one is
  // missing, the list stays empty and the fields see no org row.
  if (orgRows && lv->IsAngebotLV()) {
    if (ZRLV* org = lv->GetOrgLv()) {
      auto* leist = dynamic_cast<ZRLVLeistungsItem*>(item);
      ZRLVLeistungsItem* orgItem = leist ? leist->GetOrgLeistItem() : nullptr;
      // Read with fixed types 1 and 0, whatever types the band's parameters asked for.
      if (orgItem) orgTable = orgItem->GetKosten(1, 0);
      orgStructure = CostBandStructure(org);
    }
  }
  // Both lists are filled in one pass because the iterator reads them by the same index. In a
  // non-order LV with listEmptyMain set, each main type adds one row to each list: with types A
  // and B and a value only for A, index 1 is B in both.
  for (ZRKostenart* k : structure->GetKostenarten()) {
    if (!k) continue;
    const bool main = k->IsHauptkostenart() != 0;
    if (const ZRExtendedNumber* v = CostBandFind(table, k)) {
      if (order || main) CostBandAddRow(rows, k, v);
    } else if (listEmptyMain && main) {
      CostBandAddRow(rows, k, nullptr);
    }
    if (orgTable && orgStructure && main) {
      // The other LV has its own structure, so the type is looked up by key. A type missing there
      // still gets a row, with neither type nor value, or all later rows would shift against the
      // first list.
      ZRKostenart* k2 = orgStructure->GetKostenart(k->GetKey());
      CostBandAddRow(*orgRows, k2, k2 ? CostBandFind(orgTable, k2) : nullptr);
    }
  }
}

ZRKostenart* CostBandTypeAt(ZRPtrArray<ZRKostenartWert*>& rows, int index) {
  // Raises instead of returning null, so callers must stand on a valid row; the value getters of
  // the iterators check the index themselves.
  if (index < 0 || index >= rows.GetSize()) RaiseRangeError(0, rows.GetSize() - 1, index, "ZRPtrArray", 2094);
  ZRKostenartWert* row = rows.GetAt(index);
  return row ? row->kostenart : nullptr;
}

int CostBandLevel(ZRLV* lv, ZRKostenart* k) {
  if (ZRKostenstruktur* structure = CostBandStructure(lv)) {
    // The structure's own level wins if it is positive. Otherwise the parents are counted: a main
    // type is 1, a sub type below it 2. The limit of 64 ends the loop even if the parents form a
    // ring.
    const int level = structure->GetLevelOf(k);
    if (level > 0) return level;
  }
  int level = 1;
  for (ZRKostenart* up = k->GetParentKostenart(); up && level < 64; up = up->GetParentKostenart()) ++level;
  return level;
}

ZRString CostBandN(const ZRNumber& value, const ZRString& picture) {
  // An empty number prints as nothing, not as a formatted zero.
  return value.IsEmpty() ? ZRString() : value.GetTextWithFormat(picture);
}

// What both bands share: the row in hand and how to read the item.
struct CostBandContext {
  ZRLV* lv;
  ZRLVItem* item;
  // Null without a row; the texts are then empty.
  ZRKostenart* k;
  ZRNumber v;
  int rowCount;
  int summenTyp;
  unsigned char mengenTyp;
};

CostBandContext CostBandMake(ZRLVInterface* owner, ZRLVItem* item, ZRKostenartWert* row, int rowCount,
                             const ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  ZRLV* lv = CostBandLV(owner);
  // The 1 and 0 at the end only fill the fields until the two decoded types replace them. A null
  // row is allowed and leaves type and value empty, which is enough for the row count.
  CostBandContext c{lv, item, row ? row->kostenart : nullptr, row ? ZRNumber(row->wert) : ZRNumber(), rowCount, 1, 0};
  c.summenTyp = ZRLVReportInterface::DecodeSummenTyp(parameters);
  c.mengenTyp = ZRLVReportInterface::DecodeMengenTyp(parameters, lv ? lv->GetMengenTyp() : 0);
  return c;
}

ZRNumber CostBandSurcharge(const CostBandContext& c, int flag) {
  // Surcharges exist only for items of this class; any other item, or a missing cost type, gives
  // an empty number.
  auto* leist = dynamic_cast<ZRLVLeistungsItem*>(c.item);
  return leist && c.k ? leist->GetCurrentZuschlag(c.k, ZRString(), flag) : ZRNumber();
}

// The number of the fields both bands have a number for; `known` false for others.
ZRNumber CostBandNumber(const CostBandContext& c, unsigned id, bool& known) {
  // Needed beside the result because a known field can be empty too: an empty number with known
  // true prints nothing, with known false the caller goes on looking.
  known = true;
  switch (id) {
    case 4859: return c.v;
    case 5331: return ZRNumber(c.rowCount);
    case 5382: {
      auto* leist = dynamic_cast<ZRLVLeistungsItem*>(c.item);
      // The row's value times the item's quantity of the decoded type.
      return ZRNumber::MultiplyInto(c.v, leist ? ZRNumber(leist->GetMenge(c.mengenTyp)) : ZRNumber());
    }
    case 5441: {
      // The surcharge is a percentage of the row's value: 200 with 15 gives 3000, divided by 100
      // is 30. An empty product is returned before it is turned into a double.
      const ZRNumber s = CostBandSurcharge(c, 0);
      ZRNumber r = ZRNumber::MultiplyInto(c.v, s);
      if (r.IsEmpty()) return r;
      return ZRNumber(r.ToDouble() / 100.0);
    }
    default: known = false; return ZRNumber();
  }
}

// The texts both bands share; false for an id that is none of them.
bool CostBandText(const CostBandContext& c, unsigned id, const ZRString& picture, ZRString& text) {
  // The numeric fields come first, as some of them, like the row count, need no cost type.
  bool known = false;
  const ZRNumber number = CostBandNumber(c, id, known);
  if (known) {
    text = CostBandN(number, picture);
    return true;
  }
  ZRKostenart* k = c.k;
  // Without a cost type the text fields are still recognised, but empty. The ids listed here must
  // stay the same as the cases of the switch below.
  if (!k) {
    text = ZRString();
    return id == 2808 || id == 2856 || id == 2857 || id == 2858 || id == 2861 || id == 2966 || id == 3025 ||
           id == 3027 || id == 4400 || id == 5221 || id == 7381;
  }
  switch (id) {
    case 2808: text = k->GetBez(); return true;
    case 2856: text = k->GetKey(); return true;
    case 2857: text = k->GetKurzBez(); return true;
    case 2858: text = k->GetMittellohn(); return true;
    case 2861: {
      ZRUnit* unit = k->GetEinh();
      text = unit ? unit->GetUnit() : ZRString();
      return true;
    }
    case 2966: text = CostBandN(ZRNumber(CostBandLevel(c.lv, k)), picture); return true;
    case 3025: text = LoadResourceString(k->IsEigenleistung() ? 3032 : 3033); return true;
    case 3027: text = LoadResourceString(k->IsStundenkostenart() ? 3368 : 3369); return true;
    case 4400: {
      const ZRFormulaNumber surcharge = k->GetZuschlag();
      if (surcharge.IsEmpty()) {
        // A surcharge that has a formula but no number is marked with this text, to tell it from
        // one not set at all.
        text = surcharge.HasFormula() ? ZRString("&&&") : ZRString();
      } else {
        text = surcharge.FormatPicture(picture);
      }
      return true;
    }
    // One tab per level as indentation: a main type at level 1 gets one, its sub type two.
    case 5221: text = ZRString(std::string(static_cast<std::size_t>(CostBandLevel(c.lv, k)), '\t')); return true;
    case 7381: text = LoadResourceString(k->IsHauptkostenart() ? 3028 : 3029); return true;
    default: return false;
  }
}

}  // namespace

// ---- band 5317 ------------------------------------------------------------------------------------

ZRKostenIterator::ZRKostenIterator(ZRLVInterface* owner, const ZRLVKostenTable* costTable, ZRLVItem* item)
    : m_owner(owner), m_item(item) {
  ZRLV* lv = CostBandLV(owner);
  // In any LV but an order LV the main types without costs are listed too, which keeps the rows
  // level with the comparison rows.
  CostBandBuildRows(lv, costTable, m_rows, lv && !lv->IsAuftragsLV(), &m_secondRows, item);
}

ZRKostenIterator::~ZRKostenIterator() {
  // The arrays hold plain pointers to rows made with new, so the iterator deletes the rows of both
  // lists itself.
  for (ZRKostenartWert* row : m_rows) delete row;
  for (ZRKostenartWert* row : m_secondRows) delete row;
}

ZRKostenart* ZRKostenIterator::GetKostenart() { return CostBandTypeAt(m_rows, m_index); }

int ZRKostenIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  m_fieldId = id;
  // Only the pointer is kept and the parameters are decoded at each read, so the array has to live
  // as long as fields are read.
  m_parameters = parameters;
  return 1;
}

namespace {

// The fields of band 5317 alone (the org comparison and the unit-price share).
ZRNumber CostBandOwnNumber(const CostBandContext& c, ZRKostenartWert* org, unsigned id, bool& known) {
  known = true;
  switch (id) {
    case 17707: {
      // The share comes from the item for this cost type, not from the row's value; the decoded
      // sum and quantity types apply.
      if (!c.item || !c.k) return ZRNumber();
      return c.item->GetEinheitspreisanteilProKostenart(c.k, c.summenTyp, c.mengenTyp);
    }
    case 17710: return CostBandSurcharge(c, 1);
    case 20653: return org ? ZRNumber(org->wert) : ZRNumber();
    case 20654: {
      ZRNumber r = c.v;
      // Without a comparison row nothing is subtracted and the value itself is the difference.
      if (org) r -= ZRNumber(org->wert);
      return r;
    }
    case 20655: {
      if (!org) return ZRNumber();
      const ZRNumber o(org->wert);
      // An empty or zero base is returned as it is, which also avoids dividing by zero.
      if (o.IsEmpty() || o.IsZero()) return o;
      const double v = c.v.IsEmpty() ? 0.0 : c.v.ToDouble();
      // Deviation in percent of the comparison value: 120 against 100 gives 20. An empty own value
      // counts as 0 and gives -100.
      return ZRNumber((v - o.ToDouble()) / o.ToDouble() * 100.0);
    }
    case 20730: {
      const ZRNumber s = CostBandSurcharge(c, 0);
      // Value including surcharge: 15 percent makes the factor 1.15, so 200 becomes 230. Without a
      // surcharge the factor is 1 and the value stays.
      const double factor = s.IsEmpty() ? 1.0 : 1.0 + s.ToDouble() / 100.0;
      return ZRNumber::MultiplyInto(c.v, ZRNumber(factor));
    }
    default: known = false; return ZRNumber();
  }
}

}  // namespace

ZRString ZRKostenIterator::GetValue(const ZRString& picture) {
  // Off the rows every field is empty, the row count included.
  if (m_index < 0 || m_index >= m_rows.GetSize()) return ZRString();
  const CostBandContext c = CostBandMake(m_owner, m_item, m_rows.GetAt(m_index), m_rows.GetSize(), m_parameters);
  // The comparison list may be empty or shorter; the comparison fields then work without an org
  // row.
  ZRKostenartWert* org = m_index < m_secondRows.GetSize() ? m_secondRows.GetAt(m_index) : nullptr;
  bool known = false;
  // The band's own fields are tried first, then those shared with band 5539; an id neither knows
  // prints nothing.
  const ZRNumber own = CostBandOwnNumber(c, org, m_fieldId, known);
  if (known) return CostBandN(own, picture);
  ZRString text;
  return CostBandText(c, m_fieldId, picture, text) ? text : ZRString();
}

ZRNumber ZRKostenIterator::GetNumValue() {
  if (m_index < 0 || m_index >= m_rows.GetSize()) return ZRNumber();
  const CostBandContext c = CostBandMake(m_owner, m_item, m_rows.GetAt(m_index), m_rows.GetSize(), m_parameters);
  ZRKostenartWert* org = m_index < m_secondRows.GetSize() ? m_secondRows.GetAt(m_index) : nullptr;
  bool known = false;
  // These four are computed with the comparison row or the surcharge by the band's own function;
  // the other ids go to the shared numbers.
  if (m_fieldId == 20653 || m_fieldId == 20654 || m_fieldId == 20655 || m_fieldId == 20730) {
    return CostBandOwnNumber(c, org, m_fieldId, known);
  }
  return CostBandNumber(c, m_fieldId, known);
}

// ---- band 5539 ------------------------------------------------------------------------------------

ZRKASMengenIterator::ZRKASMengenIterator(ZRLVInterface* owner, const ZRLVKostenTable* quantityTable, ZRLVItem* item)
    : m_owner(owner), m_item(item) {
  // Main types without quantity are listed for an offer LV only, and no comparison rows are built.
  ZRLV* lv = CostBandLV(owner);
  CostBandBuildRows(lv, quantityTable, m_rows, lv && lv->IsAngebotLV(), nullptr, item);
}

ZRKASMengenIterator::~ZRKASMengenIterator() {
  for (ZRKostenartWert* row : m_rows) delete row;
}

ZRKostenart* ZRKASMengenIterator::GetKostenart() { return CostBandTypeAt(m_rows, m_index); }

int ZRKASMengenIterator::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  // As in the cost band, the parameters are kept by pointer and read later.
  m_fieldId = id;
  m_parameters = parameters;
  return 1;
}

ZRString ZRKASMengenIterator::GetValue(const ZRString& picture) {
  // A field that reads the row needs a valid row (the band frame reads only
  // while the band is not done); 5331 and unknown ids read none.
  ZRKostenartWert* row = m_index >= 0 && m_index < m_rows.GetSize() ? m_rows.GetAt(m_index) : nullptr;
  const CostBandContext c = CostBandMake(m_owner, m_item, row, m_rows.GetSize(), m_parameters);
  // The row count is the one field that works without a row, so an empty band can still report 0.
  if (!row && m_fieldId != 5331) return ZRString();
  ZRString text;
  return CostBandText(c, m_fieldId, picture, text) ? text : ZRString();
}

ZRNumber ZRKASMengenIterator::GetNumValue() {
  ZRKostenartWert* row = m_index >= 0 && m_index < m_rows.GetSize() ? m_rows.GetAt(m_index) : nullptr;
  // Same rule as in GetValue, so text and number agree on when a field is empty.
  if (!row && m_fieldId != 5331) return ZRNumber();
  const CostBandContext c = CostBandMake(m_owner, m_item, row, m_rows.GetSize(), m_parameters);
  bool known = false;
  return CostBandNumber(c, m_fieldId, known);
}
