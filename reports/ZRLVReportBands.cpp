// The LV report data source: its bands and the cursor protocol (GotoChild,
// Reset, Next, IsDone, GotoParent, GetLevel, SetValue).

#include "costestimate/ZRLVKostenAnsatzItem.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVCostTreeViews.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRStringUtil.h"

namespace {

// The handled id's resource text is loaded (a missing one is reported); the
// text itself is not used.
void LvReportTouchText(unsigned id) { (void)LoadResourceString(id); }

// The band's iterator made anew: the old one goes first and is forgotten at
// once, also when making the new one fails.
template <class T, class Make>
void LvReportReopen(T*& slot, Make make) {
  // The old iterator is already gone when make runs, so make must not read its own slot. The KAS
  // currency band may read m_currencies because that is a different slot.
  delete slot;
  slot = nullptr;
  slot = make();
}

}  // namespace

// A null entry fails the cast and counts as no position.
bool ZRLVReportInterface::IsPositionItem(long row) const {
  return IsRowIndex(row) && dynamic_cast<ZRLVPosition*>(m_rows.GetAt(row)) != nullptr;
}

// Any other row leaves m_positionRow as it was, so the parameter bands keep reading from the last
// position passed.
void ZRLVReportInterface::MarkPositionRow(long row) {
  if (IsPositionItem(row)) m_positionRow = static_cast<std::int32_t>(row);
}

// Judged by the parent alone, not by the row's own type. A row out of range, a null entry and an
// item without parent all give false.
bool ZRLVReportInterface::UnderPositionRow(long row) const {
  ZRLVItem* item = IsRowIndex(row) ? m_rows.GetAt(row) : nullptr;
  ZRLVItem* parent = item ? item->GetParentItem() : nullptr;
  return parent && (parent->IsLVItemInternPosition() || parent->IsLVItemPosition());
}

// ---- GotoChild ---------------------------------------------------------------------------------

int ZRLVReportInterface::OpenBand(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters, bool& handled) {
  // Set up front for all bands; only the default case takes it back, which is how GotoChild tells
  // a field id from a band id.
  handled = true;
  ZRLV* lv = GetLV();
  // With an active GLD the band below a group takes any next row and steps through the rows one by
  // one, and BAND_ROWS_SUB is refused.
  const bool gld = lv && lv->GetActiveGLD();
  const bool rowValid = IsRowIndex(m_currentRow);
  ZRLVItem* item = GetCurrentItem();
  const unsigned char lvTyp = lv ? lv->GetMengenTyp() : 0;
  switch (id) {
    case BAND_ROWS:
      m_cursor4669 = m_cursor4670 = m_cursor4671 = m_currentRow = 0;
      m_currentList = BAND_ROWS;
      return 1;
    case BAND_LV_TOTAL:
      // An order LV of cost type 5 is switched to 3 for the total, and the old type is kept in
      // m_costTypeBefore. The flag is tested first, so once switched a further opening neither
      // decodes the parameters nor overwrites the kept type.
      if (!m_costTypeSwitched && DecodeLVTotal(parameters) && lv && lv->IsAuftragsLV() && lv->GetKostenTyp() == 5) {
        const int modified = lv->IsModified();
        m_costTypeBefore = lv->GetKostenTyp();
        lv->SetKostenTyp(3);
        // The switch serves the report only, so an LV that was unmodified before must not look
        // modified after it. The qualified call goes straight to the ZRBO method, past any
        // override. An LV with real changes keeps its mark.
        if (!modified) lv->ZRBO::SetModified(0);
        m_costTypeSwitched = 1;
      }
      m_cursor4669 = m_cursor4670 = m_cursor4671 = m_currentRow = 0;
      m_currentList = BAND_LV_TOTAL;
      return 1;
    case BAND_ROWS_UNDER: {
      // m_currentElement still names the element the engine comes from, because GotoChild sets it
      // only after this method accepts. After a field was read, GotoParent must therefore return
      // to the band before a child band can open.
      const long row = long(m_cursor4669) + 1;
      if (m_currentElement != BAND_ROWS || !IsRowIndex(row)) return 0;
      ZRLVItem* next = m_rows.GetAt(row);
      // Without GLD the band opens only if the row right after the group is a position or text
      // position. With the group at row 4 and another group at row 5 it is refused.
      if (!gld && !(next && (next->IsLVItemPosition() || next->IsLVItemTextPosition()))) return 0;
      m_cursor4670 = m_currentRow = static_cast<std::int32_t>(row);
      MarkPositionRow(row);
      m_currentList = BAND_ROWS_UNDER;
      return 1;
    }
    case BAND_ROWS_SUB: {
      // The first sub row directly follows its position: position at row 5, sub row at 6, and its
      // parent must be a position. Under GLD the band above visits these rows itself, so opening
      // them here would visit them twice.
      const long row = long(m_cursor4670) + 1;
      if (m_currentElement != BAND_ROWS_UNDER || gld || !IsRowIndex(row) || !UnderPositionRow(row)) return 0;
      m_cursor4671 = m_currentRow = static_cast<std::int32_t>(row);
      m_currentList = BAND_ROWS_SUB;
      return 1;
    }
    case BAND_SUBGROUPS: {
      // At least one direct child must be a group; a group holding only positions has no such
      // band.
      if (m_currentElement != BAND_ROWS || !item || !item->HasChilds()) return 0;
      bool anyGroup = false;
      for (int i = 0; i < item->GetNumChilds() && !anyGroup; ++i) {
        ZRLVItem* child = item->GetChildItemAt(i);
        anyGroup = child && child->IsLVItemGroup();
      }
      if (!anyGroup || long(m_subgroupCursor) + 1 >= m_rows.GetSize()) return 0;
      m_currentList = BAND_SUBGROUPS;
      return 1;
    }
    case BAND_COSTS:
    case BAND_KAS_QUANTITIES: {
      if (m_currentList != BAND_LV_TOTAL && !rowValid) return 0;
      ZRLVItem* of = item;
      // Below the LV total the costs are those of the tree's root, not of the current row. The
      // test reads m_currentList before it is overwritten further down, so a second cost band
      // under the total needs a GotoParent to BAND_LV_TOTAL in between.
      if (m_currentList == BAND_LV_TOTAL) {
        ZRLVItemTree* tree = lv && lv->IsItemTreeLoaded() ? lv->GetLVItemTree() : nullptr;
        of = tree ? tree->GetRootItem() : nullptr;
      }
      const int k = DecodeSummenTyp(parameters);
      const unsigned char q = DecodeMengenTyp(parameters, lvTyp);
      if (id == BAND_COSTS) {
        // A missing item passes a null table; the band still opens but its iterator builds no
        // rows.
        LvReportReopen(m_costs, [&] { return new ZRKostenIterator(m_owner, of ? of->GetKosten(k, q) : nullptr, of); });
      } else {
        LvReportReopen(m_kasQuantities,
                       [&] { return new ZRKASMengenIterator(m_owner, of ? of->GetKASMengen(k, q) : nullptr, of); });
      }
      m_currentList = id;
      return 1;
    }
    case BAND_COST_LINES: {
      // Inside the SF cost elements the lines come from the current element, so no valid row is
      // needed there; elsewhere the current row supplies the item.
      if (m_currentList != BAND_SF_COST_ELEMENTS && !rowValid) return 0;
      // The iterator was built over the tree, so it goes before the tree is deleted. It is set to
      // null at once so that a failure further down leaves no stale pointer.
      delete m_costLines;
      m_costLines = nullptr;
      DeleteCostLineTree();
      ZRLVLeistungsItem* of = nullptr;
      if (m_currentList == BAND_SF_COST_ELEMENTS) {
        of = m_sfCostElements ? m_sfCostElements->GetCurrentElement() : nullptr;
        if (of) {
          m_costLineTree = of->GetSortedKostenAnsatzTree(1, lvTyp);
          m_costLineTreeOwned = true;
        }
      } else if ((of = dynamic_cast<ZRLVLeistungsItem*>(item))) {
        if (lv && lv->IsAuftragsLV()) {
          // The order LV's flat view as a copy: reading the band never moves a stored line.
          m_costLineTree = korvel::costviews::SortedOrderCopy(*of, 1, lvTyp);
          m_costLineTreeOwned = true;
        } else {
          m_costLineTree = of->GetSortedKostenAnsatzTree(1, lvTyp);
          m_costLineTreeOwned = true;
        }
      }
      // Tree, maker and ownership flag have to agree for the next DeleteCostLineTree: if no tree
      // came back, there is no maker, and the next line drops the ownership too.
      if (m_costLineTreeOwned) m_costLineTreeMaker = m_costLineTree ? of : nullptr;
      if (!m_costLineTree) m_costLineTreeOwned = false;
      // Made even without a tree, so an item without cost lines opens the band all the same.
      m_costLines = new ZRKostenAnsatzIterator(m_costLineTree, m_owner);
      m_currentList = BAND_COST_LINES;
      return 1;
    }
    case BAND_BASIS_DATA:
    case BAND_CURRENCIES:
    case BAND_SF_PMS:
    case BAND_SF_ATTRIBUTES:
    case BAND_SF_COST_ELEMENTS:
      // Basis data exist for positions only; the other four bands take any item. Exactly one of
      // the tests below matches the id.
      if (!item || (id == BAND_BASIS_DATA && !item->IsLVItemPosition())) return 0;
      if (id == BAND_BASIS_DATA) LvReportReopen(m_basisData, [&] { return new ZRLVBDIterator(m_owner, item); });
      if (id == BAND_CURRENCIES) OpenCurrencies(item);
      if (id == BAND_SF_PMS) LvReportReopen(m_sfPms, [&] { return new ZRSFPMSIterator(m_owner, item); });
      if (id == BAND_SF_ATTRIBUTES)
        LvReportReopen(m_sfAttributes, [&] { return new ZRSFAttributIterator(m_owner, item); });
      if (id == BAND_SF_COST_ELEMENTS)
        LvReportReopen(m_sfCostElements, [&] { return new ZRSFKostenElementeIterator(m_owner, this, item); });
      m_currentList = id;
      return 1;
    case BAND_CURRENCIES_KAS:
      // Built on the currency the outer band stands on, so BAND_CURRENCIES has to be open and
      // positioned first; without it the iterator gets a null item.
      LvReportReopen(m_currenciesKas, [&] {
        return new ZRLVCurrencyKASIterator(m_owner, m_currencies ? m_currencies->GetCurrentItem() : nullptr);
      });
      m_currentList = id;
      return 1;
    case BAND_GLD_SYSTEMS: {
      // The row comes from the band the systems are opened in; any other parent leaves -1, which
      // is no row, and the band is refused. m_currentList is not set in this case: Next and IsDone
      // recognise the systems by m_currentElement while the list is still that of the row band.
      long row = -1;
      if (m_currentElement == BAND_ROWS_UNDER) row = m_cursor4670;
      if (m_currentElement == BAND_ROWS_SUB) row = m_cursor4671;
      if (!IsRowIndex(row)) return 0;
      OpenGLDSystems(m_rows.GetAt(row));
      return 1;
    }
    // These bands have no iterator here. Opening only selects the list; where a band has a
    // counter, it keeps its value until Reset.
    case BAND_MAIN_COST_TYPES:
    case BAND_COMPARISON:
    case BAND_COMPARISON_NEW:
    case BAND_COMPARISON_DELETED:
    case BAND_OPTIONS:
    case BAND_PARAMETERS:
    case BAND_ACTIVITIES: m_currentList = id; return 1;
    case BAND_PARAMETERS_NEXT:
      // Reads the parameters of the row after m_positionRow. With m_positionRow at 7 this is row
      // 8, refused if m_rowParameters holds only 8 entries.
      if (long(m_positionRow) + 1 >= m_rowParameters.GetSize()) return 0;
      m_nextParameterRow = m_positionRow + 1;
      m_currentList = id;
      return 1;
    case BAND_TIME_BUCKETS:
      // Kept because the next line overwrites the list that was open.
      m_listBefore23661 = m_currentList;
      m_currentList = id;
      return 1;
    // A field id is accepted without touching m_currentList, so GotoChild can hand it to the band
    // that is open.
    default: handled = false; return 1;
  }
}

int ZRLVReportInterface::GotoChild(unsigned id, ZRPtrArray<ZRParameterWithRTTI*>* parameters) {
  // OpenBand decides first. Each refusal in it comes before any cursor, list or iterator is
  // changed, so a refused child leaves the position and the kept parameters as they were.
  LvReportTouchText(id);
  // Saved because m_currentElement is overwritten below, while the GLD forwarding at the end
  // depends on where the call came from.
  const unsigned elementBefore = m_currentElement;
  bool band = false;
  const int accepted = OpenBand(id, parameters, band);
  if (!accepted) return 0;
  m_currentElement = id;
  // A band keeps its parameters for its fields; a field may bring its own. The
  // texts are copied: the engine's array lives only for its call.
  if (band || parameters) {
    // A field without parameters of its own skips this block and so still sees those of its band.
    // A band without parameters clears the ones left from the band before.
    m_ownParameters.clear();
    m_currentParameterArray.RemoveAll();
    m_currentParameters = nullptr;
    if (parameters) {
      m_ownParameters.reserve(static_cast<std::size_t>(parameters->GetSize()));
      // A null entry becomes a default parameter, so the following ones keep their index.
      for (ZRParameterWithRTTI* p : *parameters) m_ownParameters.emplace_back(p ? *p : ZRParameterWithRTTI());
      // The addresses are taken in a second pass, when the vector is full; growing it afterwards
      // would move the elements and leave the array with dead pointers.
      for (ZRParameterWithRTTI& p : m_ownParameters) m_currentParameterArray.Add(&p);
      m_currentParameters = &m_currentParameterArray;
    }
  }
  // Forwarding to the iterator of the open child band (a field id becomes its field).
  ZRPtrArray<ZRParameterWithRTTI*>* mine = m_currentParameters;
  // A band just opened receives its own id here along with its parameters; later calls bring field
  // ids. The iterators may keep the pointer, since it points to a member array of this object and
  // not to the engine's.
  switch (m_currentList) {
    case BAND_COSTS: if (m_costs) m_costs->GotoChild(id, mine); break;
    case BAND_KAS_QUANTITIES: if (m_kasQuantities) m_kasQuantities->GotoChild(id, mine); break;
    case BAND_BASIS_DATA: if (m_basisData) m_basisData->GotoChild(id, mine); break;
    case BAND_CURRENCIES: if (m_currencies) m_currencies->GotoChild(id, mine); break;
    case BAND_CURRENCIES_KAS: if (m_currenciesKas) m_currenciesKas->GotoChild(id, mine); break;
    case BAND_SF_PMS: if (m_sfPms) m_sfPms->GotoChild(id, mine); break;
    case BAND_SF_ATTRIBUTES: if (m_sfAttributes) m_sfAttributes->GotoChild(id, mine); break;
    case BAND_SF_COST_ELEMENTS: if (m_sfCostElements) m_sfCostElements->GotoChild(id, mine); break;
    case BAND_COST_LINES: if (m_costLines) m_costLines->GotoChild(id, mine); break;
    default: break;
  }
  // Covers the group band and the fields read below the systems. Opening the systems from a row
  // band is not forwarded, as elementBefore is then the row band.
  if ((elementBefore == BAND_GLD_SYSTEMS || elementBefore == BAND_GLD_GROUPS) && m_gldSystems)
    m_gldSystems->GotoChild(id, nullptr);
  return 1;
}

// ---- Reset, Next, IsDone -------------------------------------------------------------------------

void ZRLVReportInterface::Reset() {
  // Works by m_currentElement, unlike Next, which goes by m_currentList. Reset has to come while
  // the band itself is the current element; after a field it falls to the default and resets
  // nothing.
  switch (m_currentElement) {
    case BAND_ROWS:
    case BAND_LV_TOTAL:
      m_cursor4669 = m_cursor4670 = m_cursor4671 = m_currentRow = 0;
      m_counter2224 = m_parameterIndex = m_positionRow = m_nextParameterRow = m_subgroupCursor = 0;
      break;
    // Same start as in OpenBand, but without its checks. With the group at row 4 this goes to row
    // 5; if that is past the end or a group, IsDone ends the band.
    case BAND_ROWS_UNDER: m_cursor4670 = m_currentRow = m_cursor4669 + 1; break;
    case BAND_ROWS_SUB: m_cursor4671 = m_currentRow = m_cursor4670 + 1; break;
    case BAND_SUBGROUPS: m_subgroupCursor = 0; break;
    case BAND_PARAMETERS: m_parameterIndex = 0; break;
    case BAND_PARAMETERS_NEXT:
      // Computed again from m_positionRow, which may have moved since the band was opened.
      m_parameterIndex = 0;
      m_nextParameterRow = m_positionRow + 1;
      break;
    case BAND_MAIN_COST_TYPES: m_counter2224 = 0; break;
    case BAND_COMPARISON: m_counter22280 = 0; break;
    case BAND_COMPARISON_NEW: m_counter22592 = 0; break;
    case BAND_COMPARISON_DELETED: m_counter22593 = 0; break;
    case BAND_TIME_BUCKETS: m_counter23661 = 0; break;
    case BAND_ACTIVITIES: m_counter23775 = 0; break;
    case BAND_COSTS: if (m_costs) m_costs->Reset(); break;
    case BAND_KAS_QUANTITIES: if (m_kasQuantities) m_kasQuantities->Reset(); break;
    case BAND_COST_LINES: if (m_costLines) m_costLines->Reset(); break;
    case BAND_BASIS_DATA: if (m_basisData) m_basisData->Reset(); break;
    case BAND_CURRENCIES: if (m_currencies) m_currencies->Reset(); break;
    case BAND_CURRENCIES_KAS: if (m_currenciesKas) m_currenciesKas->Reset(); break;
    case BAND_SF_PMS: if (m_sfPms) m_sfPms->Reset(); break;
    case BAND_SF_ATTRIBUTES: if (m_sfAttributes) m_sfAttributes->Reset(); break;
    case BAND_SF_COST_ELEMENTS: if (m_sfCostElements) m_sfCostElements->Reset(); break;
    case BAND_GLD_SYSTEMS:
    case BAND_GLD_GROUPS: if (m_gldSystems) m_gldSystems->Reset(); break;
    default: break;
  }
}

void ZRLVReportInterface::Next() {
  LvReportTouchText(m_currentList);
  ZRLV* lv = GetLV();
  const bool gld = lv && lv->GetActiveGLD();
  // The GLD systems run inside a row band's list, so only the element tells whether a step means a
  // system or a row.
  const bool onSystems = m_currentElement == BAND_GLD_SYSTEMS || m_currentElement == BAND_GLD_GROUPS;
  switch (m_currentList) {
    case BAND_ROWS: {
      // Goes on to the next group and passes over positions and null entries: with groups at rows
      // 0 and 3 and positions at 1 and 2, the cursor moves from 0 to 3. Without a further group it
      // ends at the row count, which IsDone takes as the end.
      long row = long(m_cursor4669) + 1;
      while (IsRowIndex(row) && !(m_rows.GetAt(row) && m_rows.GetAt(row)->IsLVItemGroup())) ++row;
      m_cursor4669 = m_currentRow = static_cast<std::int32_t>(row);
      break;
    }
    case BAND_ROWS_UNDER: {
      // While the systems are being read, only their cursor moves and the row stays, so the same
      // row can be continued afterwards.
      if (onSystems) {
        if (m_gldSystems && m_gldSystems->GetSystemCursor() < m_gldSystems->SystemCount()) m_gldSystems->Next();
        break;
      }
      // Without GLD the rows below a position belong to BAND_ROWS_SUB and are skipped: position at
      // row 5, its sub rows at 6 and 7, next position at 8 gives a step from 5 to 8. With GLD the
      // step goes to 6.
      long row = long(m_cursor4670) + 1;
      if (!gld)
        while (IsRowIndex(row) && UnderPositionRow(row)) ++row;
      m_cursor4670 = m_currentRow = static_cast<std::int32_t>(row);
      // Keeps the parameter bands on the position now reached.
      MarkPositionRow(row);
      break;
    }
    case BAND_ROWS_SUB:
      if (onSystems) {
        if (m_gldSystems && m_gldSystems->GetSystemCursor() < m_gldSystems->SystemCount()) m_gldSystems->Next();
        break;
      }
      // m_positionRow moves along and stays one behind the sub row, so BAND_PARAMETERS_NEXT reads
      // the sub row's parameters. With the position at row 5 and the sub row at 6, a step gives 6
      // and 7, and m_positionRow + 1 is again the sub row. GotoParent to BAND_ROWS_UNDER sets it
      // back.
      if (m_cursor4671 < m_rows.GetSize()) {
        ++m_cursor4671;
        ++m_positionRow;
        m_currentRow = m_cursor4671;
      }
      break;
    case BAND_COSTS: if (m_costs) m_costs->Next(); break;
    case BAND_KAS_QUANTITIES: if (m_kasQuantities) m_kasQuantities->Next(); break;
    case BAND_COST_LINES: if (m_costLines) m_costLines->Next(); break;
    case BAND_BASIS_DATA: if (m_basisData) m_basisData->Next(); break;
    case BAND_CURRENCIES: if (m_currencies) m_currencies->Next(); break;
    case BAND_CURRENCIES_KAS: if (m_currenciesKas) m_currenciesKas->Next(); break;
    case BAND_SF_PMS: if (m_sfPms) m_sfPms->Next(); break;
    case BAND_SF_ATTRIBUTES: if (m_sfAttributes) m_sfAttributes->Next(); break;
    case BAND_SF_COST_ELEMENTS: if (m_sfCostElements) m_sfCostElements->Next(); break;
    case BAND_MAIN_COST_TYPES: ++m_counter2224; break;
    case BAND_COMPARISON: ++m_counter22280; break;
    case BAND_COMPARISON_NEW: ++m_counter22592; break;
    case BAND_COMPARISON_DELETED: ++m_counter22593; break;
    case BAND_TIME_BUCKETS: ++m_counter23661; break;
    case BAND_ACTIVITIES: ++m_counter23775; break;
    case BAND_PARAMETERS:
      // The index is shared by both parameter bands; only the row it applies to differs.
      if (m_positionRow < m_rowParameters.GetSize()) ++m_parameterIndex;
      break;
    case BAND_PARAMETERS_NEXT:
      if (m_nextParameterRow < m_rowParameters.GetSize()) ++m_parameterIndex;
      break;
    case BAND_SUBGROUPS: {
      ++m_subgroupCursor;
      ZRLVItem* item = GetCurrentItem();
      // In a filtered LV the children outside the filter are passed over after the step;
      // unfiltered, the step is always one child. A null child stops the search.
      if (!item || !lv || !lv->IsFiltered()) break;
      while (m_subgroupCursor < item->GetNumChilds()) {
        ZRLVItem* child = item->GetChildItemAt(m_subgroupCursor);
        if (!child || child->IsInFilter()) break;
        ++m_subgroupCursor;
      }
      break;
    }
    default: break;
  }
}

int ZRLVReportInterface::IsDone() {
  LvReportTouchText(m_currentList);
  if (m_currentList == BAND_ROWS_UNDER || m_currentList == BAND_ROWS_SUB) {
    if (m_currentElement == BAND_GLD_SYSTEMS) {
      // Asking has an effect here: once the groups of the current system are through, the iterator
      // is reset and moved to the next system. The engine should therefore ask once per step. The
      // end is reached when no system is left or the new one has no group list.
      if (!m_gldSystems || !m_gldSystems->IsDone()) return 0;
      m_gldSystems->Reset();
      m_gldSystems->NextSystem();
      return m_gldSystems->GetSystemCursor() >= m_gldSystems->SystemCount() || !m_gldSystems->HasGroupList() ? 1 : 0;
    }
    // The inner band ends with the groups of its system and never moves to the next system; that
    // happens one level up.
    if (m_currentElement == BAND_GLD_GROUPS) return m_gldSystems && m_gldSystems->IsDone() ? 1 : 0;
  }
  switch (m_currentList) {
    case BAND_ROWS: return IsRowIndex(m_cursor4669) ? 0 : 1;
    case BAND_ROWS_UNDER: {
      if (!IsRowIndex(m_cursor4670)) return 1;
      ZRLVItem* item = m_rows.GetAt(m_cursor4670);
      // The next group ends the band because it is a row of BAND_ROWS. With positions at rows 1
      // and 2 and a group at 3, the band ends at cursor 3.
      return item && item->IsLVItemGroup() ? 1 : 0;
    }
    case BAND_ROWS_SUB: {
      if (!IsRowIndex(m_cursor4671)) return 1;
      ZRLVItem* item = m_rows.GetAt(m_cursor4671);
      if (!item) return 1;
      ZRLVItem* parent = item->GetParentItem();
      // A text position directly below a group belongs to BAND_ROWS_UNDER. The type test below
      // would accept it as a sub row, so it has to be sorted out first.
      if (item->IsLVItemTextPosition() && parent && parent->IsLVItemGroup()) return 1;
      return item->IsLVItemInternPosition() || item->IsLVItemTextPosition() ? 0 : 1;
    }
    case BAND_MAIN_COST_TYPES: return m_counter2224 >= m_mainCostTypes.GetSize() ? 1 : 0;
    case BAND_SUBGROUPS: {
      ZRLVItem* item = GetCurrentItem();
      return !item || m_subgroupCursor >= item->GetNumChilds() ? 1 : 0;
    }
    case BAND_COMPARISON: return m_counter22280 >= m_comparison.GetSize() ? 1 : 0;
    case BAND_COMPARISON_NEW: return m_counter22592 >= m_comparisonNew.GetSize() ? 1 : 0;
    case BAND_COMPARISON_DELETED: return m_counter22593 >= m_comparisonDeleted.GetSize() ? 1 : 0;
    case BAND_TIME_BUCKETS: return !m_timeBuckets || m_counter23661 >= m_timeBuckets->GetSize() ? 1 : 0;
    case BAND_ACTIVITIES: return m_counter23775 >= m_activities.GetSize() ? 1 : 0;
    case BAND_PARAMETERS:
    case BAND_PARAMETERS_NEXT: {
      const int row = m_currentList == BAND_PARAMETERS ? m_positionRow : m_nextParameterRow;
      // A row without a parameter list counts as an empty band.
      const ZRPtrArray<ZRLVParameter*>* list = GetRowParameters(row);
      return !list || m_parameterIndex >= list->GetSize() ? 1 : 0;
    }
    // A band whose iterator was never made is done at once, so a loop over it ends.
    case BAND_COSTS: return m_costs ? m_costs->IsDone() : 1;
    case BAND_KAS_QUANTITIES: return m_kasQuantities ? m_kasQuantities->IsDone() : 1;
    case BAND_COST_LINES: return m_costLines ? m_costLines->IsDone() : 1;
    case BAND_BASIS_DATA: return m_basisData ? m_basisData->IsDone() : 1;
    case BAND_CURRENCIES: return m_currencies ? m_currencies->IsDone() : 1;
    case BAND_CURRENCIES_KAS: return m_currenciesKas ? m_currenciesKas->IsDone() : 1;
    case BAND_SF_PMS: return m_sfPms ? m_sfPms->IsDone() : 1;
    case BAND_SF_ATTRIBUTES: return m_sfAttributes ? m_sfAttributes->IsDone() : 1;
    case BAND_SF_COST_ELEMENTS: return m_sfCostElements ? m_sfCostElements->IsDone() : 1;
    default: return 1;
  }
}

// ---- GotoParent, GetLevel, SetValue --------------------------------------------------------------

void ZRLVReportInterface::GotoParent(unsigned id) {
  LvReportTouchText(id);
  // Fields and bands alike become the current element, which is what OpenBand and Reset check
  // next.
  m_currentElement = id;
  // Puts the current row back to the cursor of the band returned to, so its fields no longer read
  // the child's row: after a sub row at 7, going back to the position at 5 makes row 5 current
  // again.
  switch (id) {
    case BAND_LV_TOTAL:
      m_currentList = BAND_LV_TOTAL;
      m_currentRow = m_cursor4669;
      break;
    case BAND_ROWS:
      m_currentRow = m_cursor4669;
      m_currentList = BAND_ROWS;
      break;
    case BAND_ROWS_UNDER:
      m_currentRow = m_cursor4670;
      // Undoes the steps BAND_ROWS_SUB made on m_positionRow, provided the row is a position.
      MarkPositionRow(m_cursor4670);
      m_currentList = BAND_ROWS_UNDER;
      break;
    case BAND_ROWS_SUB:
      m_currentList = BAND_ROWS_SUB;
      m_currentRow = m_cursor4671;
      break;
    default: break;
  }
  // The list may already have been changed above. Going back to a row band thus reaches no
  // iterator, while going back from a field to its own band does.
  switch (m_currentList) {
    case BAND_COSTS: if (m_costs) m_costs->GotoParent(id); break;
    case BAND_KAS_QUANTITIES: if (m_kasQuantities) m_kasQuantities->GotoParent(id); break;
    case BAND_COST_LINES: if (m_costLines) m_costLines->GotoParent(id); break;
    case BAND_SF_COST_ELEMENTS: if (m_sfCostElements) m_sfCostElements->GotoParent(id); break;
    case BAND_SF_PMS: if (m_sfPms) m_sfPms->GotoParent(id); break;
    case BAND_SF_ATTRIBUTES: if (m_sfAttributes) m_sfAttributes->GotoParent(id); break;
    case BAND_BASIS_DATA: if (m_basisData) m_basisData->GotoParent(id); break;
    case BAND_CURRENCIES: if (m_currencies) m_currencies->GotoParent(id); break;
    case BAND_CURRENCIES_KAS:
      if (m_currenciesKas) m_currenciesKas->GotoParent(id);
      // The list follows the id here, so returning to BAND_CURRENCIES makes the outer currency
      // loop the one Next steps.
      m_currentList = id;
      break;
    default: break;
  }
  if ((id == BAND_GLD_SYSTEMS || id == BAND_GLD_GROUPS) && m_gldSystems) m_gldSystems->GotoParent(id);
  // Has to follow the forwarding, which still needs the child's list. BAND_SF_COST_ELEMENTS is
  // included because the cost lines nest in it: their iterator is told first, then the list
  // returns to the elements.
  switch (id) {
    case BAND_MAIN_COST_TYPES:
    case BAND_COMPARISON:
    case BAND_COMPARISON_NEW:
    case BAND_COMPARISON_DELETED:
    case BAND_OPTIONS:
    case BAND_PARAMETERS:
    case BAND_PARAMETERS_NEXT:
    case BAND_SUBGROUPS:
    case BAND_SF_COST_ELEMENTS:
    case BAND_TIME_BUCKETS:
    case BAND_ACTIVITIES: m_currentList = id; break;
    default: break;
  }
}

int ZRLVReportInterface::GetLevel() {
  // Only a row of BAND_ROWS other than the root has a level; everything else gives -1.
  if (m_currentList != BAND_ROWS || !IsRowIndex(m_cursor4669)) return -1;
  ZRLVItem* item = m_rows.GetAt(m_cursor4669);
  if (!item || item->IsLVItemRoot()) return -1;
  int depth = 0;
  for (ZRLVItem* up = item->GetParentItem(); up; up = up->GetParentItem()) ++depth;
  // The root does not count: a group directly below it has one ancestor and level 0, its subgroup
  // two ancestors and level 1.
  return depth - 1;
}

void ZRLVReportInterface::SetValue(int level) {
  ZRStructure* structure = OzStructure();
  const int levels = structure ? structure->GetNumLevel() : 0;
  // With three levels, 3 is kept and 4 becomes -1. Without a structure the limit is 0, so any
  // positive level becomes -1.
  m_printLevel = level <= levels ? level : -1;
}
