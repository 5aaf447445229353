// The LV report data source: GetValue (the order in which the bands answer a
// field) and the item fields of texts, kinds, flags, quantities, prices and
// sums of the current row.

#include <cstdio>

#include "breakdown/ZRGLD.h"
#include "breakdown/ZRGLDItem.h"
#include "calc/ZRLVCalculations.h"
#include "fields/ZRLVInterface.h"
#include "items/ZRLVItemTree.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/Host.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVInternPosition.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "positions/ZRLVTextPosition.h"
#include "positions/ZRLVVorwertPosItemExt.h"
#include "reports/ZRLVReportFormat.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRStringUtil.h"

namespace lvreport_fmt {

// Number: a formula number by the picture ("&&&" for an empty value that
// carries a formula; an empty picture gives all decimals).
ZRString LvReportNumber(const ZRFormulaNumber& value, const ZRString& picture) {
  if (value.IsEmpty()) return value.HasFormula() ? ZRString("&&&") : ZRString();
  if (picture.IsEmpty()) return value.GetText(-1, 2);
  return value.FormatPicture(picture);
}
// Wrapping the plain number lets both overloads share one rule for empty values and empty
// pictures.
ZRString LvReportNumber(const ZRNumber& value, const ZRString& picture) {
  return LvReportNumber(ZRFormulaNumber(value), picture);
}
// Number text: a plain number through its picture text.
ZRString LvReportNumberText(const ZRNumber& value, const ZRString& picture) {
  // Unlike LvReportNumber, this has no "&&&" mark and no special case for an empty picture, so the
  // two are not interchangeable.
  if (value.IsEmpty()) return ZRString();
  return value.GetTextWithFormat(picture);
}
// Currency: a formula currency number by the picture.
ZRString LvReportCurrency(const ZRFormulaCurrencyNumber& value, const ZRString& picture) {
  // The same "&&&" rule as for numbers, but an empty picture goes straight to FormatPicture.
  if (value.IsEmpty()) return value.HasFormula() ? ZRString("&&&") : ZRString();
  return value.FormatPicture(picture);
}
// Currency text: an empty value is not formatted.
ZRString LvReportCurrencyText(const ZRCurrencyNumber& value, const ZRString& picture) {
  if (value.IsEmpty()) return ZRString();
  return value.FormatPicture(picture);
}
// Off prints "0" and not a blank, so a flag field always has a text.
ZRString LvReportFlag(bool on) { return on ? ZRString("1") : ZRString("0"); }
ZRString LvReportInteger(long value) { return ZRString(std::to_string(value)); }
// The product of two numbers, empty when either is.
ZRNumber LvReportTimes(const ZRNumber& a, const ZRNumber& b) {
  // Empty is not treated as zero: 0 times 5 gives 0, while empty times 5 stays empty and prints as
  // a blank. The product is calculated in double and carries no formula.
  if (a.IsEmpty() || b.IsEmpty()) return ZRNumber();
  return ZRNumber(a.ToDouble() * b.ToDouble());
}
// The number of the value as text by the picture "0000".
ZRString LvReportFourDigits(long value) { return ZRNumber(value).GetTextWithFormat(ZRString("0000")); }

}  // namespace lvreport_fmt

using namespace lvreport_fmt;

// ---- GetValue --------------------------------------------------------------------------------------

ZRString ZRLVReportInterface::GetValue(ZRString& ozText, const ZRString& picture) {
  // The steps below run in a fixed order and the first one that answers wins. Time buckets with a
  // valid cursor and the options band end here even for an unknown field. Activities, comparison
  // rows, parameters and item rows pass an unknown field on, and it may end at the LV fields of
  // step 12. Moving a step can therefore change which getter answers an id.
  const unsigned id = m_currentElement;
  const unsigned list = m_currentList;
  ZRLV* lv = GetLV();
  ZRString text;
  // 1. The main cost types.
  if (list == BAND_MAIN_COST_TYPES && id == 2225) {
    // A counter outside the list ends the search with a blank instead of falling through to the LV
    // fields.
    if (m_counter2224 < 0 || m_counter2224 >= m_mainCostTypes.GetSize()) return ZRString();
    ZRKostenart* main = m_mainCostTypes.GetAt(m_counter2224);
    return main ? main->GetKurzBez() : ZRString();
  }
  // 2. Time buckets.
  if (list == BAND_TIME_BUCKETS && lv && m_timeBuckets && m_counter23661 >= 0 &&
      m_counter23661 < m_timeBuckets->GetSize() && IsRowIndex(m_currentRow)) {
    // Once the bucket and the row are valid, an unknown field is blank. If one of the conditions
    // above fails, the field goes on to the later steps instead.
    return GetTimeBucketField(id, picture, text) ? text : ZRString();
  }
  // 3. Schedule activities.
  if (list == BAND_ACTIVITIES && lv && m_counter23775 >= 0 && m_counter23775 < m_activities.GetSize() &&
      GetActivityField(id, picture, text))
    return text;
  // 4. Over- and under-quantity options.
  if (list == BAND_OPTIONS) return GetOptionField(id, picture);
  // 5. Comparison rows.
  if ((list == BAND_COMPARISON || list == BAND_COMPARISON_NEW || list == BAND_COMPARISON_DELETED) &&
      GetComparisonField(id, picture, text))
    return text;
  // 6. Parameters.
  if ((list == BAND_PARAMETERS || list == BAND_PARAMETERS_NEXT) && GetParameterField(id, picture, text)) return text;
  // These three bands share the top-row and item lookups. Step 7 depends on m_cursor4669 and step
  // 8 on m_currentRow, so a top-row field can be answered even when the current row is invalid.
  const bool rowBand = list == BAND_ROWS || list == BAND_ROWS_UNDER || list == BAND_ROWS_SUB;
  // 7. Top-row fields.
  if (rowBand && IsRowIndex(m_cursor4669) && GetTopRowField(id, picture, ozText, text)) return text;
  // 8. Item fields.
  if (rowBand) {
    if (!IsRowIndex(m_currentRow)) return ZRString();
    ZRStructure* structure = OzStructure();
    // With no group level in the OZ structure, row 0 prints nothing. The root row is held back in
    // the same way two lines below.
    if (structure && structure->GetNumLevel(ZRStructure::LEVEL_GROUP) == 0 && m_currentRow == 0) return ZRString();
    ZRLVItem* item = m_rows.GetAt(m_currentRow);
    if (!item || item == m_rootRow) return ZRString();
    (void)LoadResourceString(id);
    // An id that no item getter knows is not an error: it goes on to the sub-row fields and, for
    // BAND_ROWS, to the LV fields.
    if (GetItemField(item, id, picture, ozText, text)) return text;
  }
  // 9. The sub-row fields.
  if ((list == BAND_ROWS && id == 3380) || list == BAND_ROWS_UNDER || list == BAND_ROWS_SUB) {
    // BAND_ROWS gets here with id 3380 only and may continue when it is not answered. The other
    // two bands stop with a blank, so they never reach the LV fields.
    if (GetSubRowField(id, picture, ozText, text)) return text;
    if (list != BAND_ROWS) return ZRString();
  }
  // 10. Child bands of an iterator.
  switch (list) {
    // A band whose iterator has not been opened prints a blank. The id is not handed over: the
    // currency and basis data iterators select by their own m_fieldId, which has to match the
    // current element before this call.
    case BAND_COSTS: return m_costs ? m_costs->GetValue(picture) : ZRString();
    case BAND_BASIS_DATA: return m_basisData ? m_basisData->GetValue(picture) : ZRString();
    case BAND_CURRENCIES: return m_currencies ? m_currencies->GetValue(picture) : ZRString();
    case BAND_CURRENCIES_KAS: return m_currenciesKas ? m_currenciesKas->GetValue(picture) : ZRString();
    case BAND_KAS_QUANTITIES: return m_kasQuantities ? m_kasQuantities->GetValue(picture) : ZRString();
    case BAND_COST_LINES: return m_costLines ? m_costLines->GetValue(picture) : ZRString();
    case BAND_SF_COST_ELEMENTS: return m_sfCostElements ? m_sfCostElements->GetValue(picture) : ZRString();
    case BAND_SF_PMS: return m_sfPms ? m_sfPms->GetValue(picture) : ZRString();
    case BAND_SF_ATTRIBUTES: return m_sfAttributes ? m_sfAttributes->GetValue(picture) : ZRString();
    default: break;
  }
  // 11. Subgroups.
  if (list == BAND_SUBGROUPS) {
    ZRLVItem* item = GetCurrentItem();
    ZRLVItem* child = item && m_subgroupCursor >= 0 && m_subgroupCursor < item->GetNumChilds()
                          ? item->GetChildItemAt(m_subgroupCursor)
                          : nullptr;
    // Only a child that exists and is hidden by an active filter counts as outside; its field goes
    // on to the LV fields. A cursor out of range gives a null child, which is not outside, so
    // GetSubgroupField is still asked.
    const bool outside = lv && lv->IsFiltered() && child && !child->IsInFilter();
    if (!outside) return GetSubgroupField(id, picture, text) ? text : ZRString();
  }
  // 12. The LV as a whole.
  return GetLVLevelField(id, picture, text) ? text : ZRString();
}

bool ZRLVReportInterface::GetItemField(ZRLVItem* item, unsigned id, const ZRString& picture, ZRString& ozText,
                                       ZRString& text) {
  // The calls short-circuit, so an id handled by an earlier getter hides the same id in a later
  // one. A getter must return false for ids it does not know, and true even when its text is
  // blank, or the search would go on.
  return GetItemTextField(item, id, picture, ozText, text) || GetItemQuantityField(item, id, picture, text) ||
         GetItemPriceField(item, id, picture, text) || GetGLDSystemField(id, picture, text) ||
         GetMoreItemField(item, id, picture, text);
}

// ---- texts, kinds and flags -------------------------------------------------------------------

bool ZRLVReportInterface::GetItemTextField(ZRLVItem* row, unsigned id, const ZRString& picture, ZRString& ozText,
                                           ZRString& text) {
  // The row need not be a service item. Every case of the first switch has to cope with a null
  // item, and posItem is null for service items that are not position items.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  auto* posItem = dynamic_cast<ZRLVPosItem*>(row);
  ZRLV* lv = GetLV();
  const bool gld = lv && lv->GetActiveGLD();
  const unsigned char lvTyp = lv ? lv->GetMengenTyp() : 0;
  // Shared by the flag fields on the grand total. The test runs only when both the calculation and
  // the item exist, which is why the lambdas passed in may use item unchecked. In any other case
  // the flag is "0", and the field counts as answered.
  auto calcFlag = [&](auto test) {
    ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
    text = LvReportFlag(calc && item && test(calc) != 0);
    return true;
  };
  switch (id) {
    case 2826: {
      // While a GLD is active and its current node is a group, the node's key takes the place of
      // the item's number. Position nodes still show the item's own number.
      ZRGLDItem* node = GetCurrentGLDNode();
      if (gld && node && node->IsGLDGroupItem()) {
        text = node->GetKeyValue();
      } else {
        text = item ? item->GetOrdnungsZahl() : ZRString();
      }
      // This is the only field of this method that writes ozText. Without a structure the caller's
      // value is left untouched.
      if (ZRStructure* structure = OzStructure()) ozText = structure->GetTrenner(0);
      return true;
    }
    case 7342:
      // With an active GLD the marks of the item are not shown; position items get the text of
      // resource 23656 and other rows a blank.
      if (gld) {
        text = row->IsLVItemPosItem() ? LoadResourceOrEmpty(23656) : ZRString();
      } else {
        text = item ? item->GetKennzeichenKurz() : ZRString();
      }
      return true;
    case 11404: text = item ? PositionKindText(item) : ZRString(); return true;
    case 21752: {
      text = ZRString();
      if (!item) return true;
      // The first test takes precedence: such a row shows the four-digit AusfNr of its reference,
      // while a plain repeat row shows the reference's OZ. A row without a reference stays blank.
      ZRLVLeistungsItem* reference = item->GetBezugPos();
      if (item->IsWdhAusfBeschrPos() && reference) {
        text = LvReportFourDigits(reference->GetAusfNr());
      } else if (item->IsWdhPos() && reference) {
        text = reference->GetOrdnungsZahl();
      }
      return true;
    }
    case 21753:
      text = item && item->IsLVItemTextPosition() ? LvReportFourDigits(item->GetAusfNr()) : ZRString();
      return true;
    case 21492: text = LvReportFlag(item && item->MustBracketGKT(lvTyp, 1)); return true;
    case 21586: text = LvReportFlag(item && item->MustBracketGP(lvTyp, 1)); return true;
    // Differs from 21586 only in the quantity type, which is fixed at 4 here and taken from the LV
    // there.
    case 23466: text = LvReportFlag(item && item->MustBracketGP(4, 1)); return true;
    // The next five fields differ only in Has against Is, Preise against Kosten, and the second
    // number of the argument list. For example, 19467 is 19465 with 4 in place of 1.
    case 19371: return calcFlag([&](ZRLVCalculations* c) { return item->HasPartOfGesamtsummePreise(c, 1, 1, 1, 1, 0, 0); });
    case 19372: return calcFlag([&](ZRLVCalculations* c) { return item->HasPartOfGesamtsummeKosten(c, 1, 5, 1, 1, 0, 0); });
    case 19465: return calcFlag([&](ZRLVCalculations* c) { return item->IsPartOfGesamtsummePreise(c, 1, 1, 1, 1, 0, 0); });
    case 19466: return calcFlag([&](ZRLVCalculations* c) { return item->IsPartOfGesamtsummeKosten(c, 1, 5, 1, 1, 0, 0); });
    case 19467: return calcFlag([&](ZRLVCalculations* c) { return item->IsPartOfGesamtsummePreise(c, 1, 4, 1, 1, 0, 0); });
    case 19373: {
      ZRLVCalculations* calc = lv ? lv->GetLVCalculations() : nullptr;
      bool part = calc && item && item->HasPartOfGesamtsummePreise(calc, 1, 4, 1, 1, 0, 0) != 0;
      // A group below another item has to pass a second test. The walk starts at the group itself
      // and climbs to the root; one level of kind "A" that is not itself part of the total turns
      // the flag off. Other kinds on the way have no influence.
      if (part && item->IsLVItemGroup() && item->GetParentItem()) {
        for (ZRLVItem* up = item; up; up = up->GetParentItem()) {
          auto* service = dynamic_cast<ZRLVLeistungsItem*>(up);
          if (service && service->GetPositionsArt1() == "A" &&
              !service->IsPartOfGesamtsummePreise(calc, 1, 4, 1, 1, 0, 0))
            part = false;
        }
      }
      text = LvReportFlag(part);
      return true;
    }
    case 23415:
    case 23416:
    case 23417: {
      // 23415 asks for either text, 23416 for TEA alone and 23417 for TEB alone. Excluding the
      // opposite id in each condition lets 23415 run both.
      bool a = false, b = false;
      if (item && id != 23417) {
        // The Determine call comes first because the query after it reads the state of the item.
        item->DetermineLangTextTEAExisting();
        a = item->IsLangTextTEAExisting();
      }
      if (item && id != 23416) {
        item->DetermineLangTextTEBExisting();
        b = item->IsLangTextTEBExisting();
      }
      text = LvReportNumber(ZRNumber((a || b) ? 1 : 0), picture);
      return true;
    }
    default: break;
  }
  if (!item) {
    // Kinds without these getters answer their neutral values; a row without
    // service item has none of them.
    return false;
  }
  switch (id) {
    case 2825: text = item->GetPositionsArt2Extern(); return true;
    case 2829: {
      ZRUnit* unit = item->GetEinheit();
      text = unit ? unit->GetUnit() : ZRString();
      return true;
    }
    case 2830: {
      const ZRString shortText = item->GetKurzText();
      // The prefix is added only to a text that has content, so an item without short text prints
      // a true blank and not a lone prefix.
      text = shortText.IsEmpty() ? ZRString() : ZRString("{\\KT}") + shortText;
      return true;
    }
    case 2831: text = item->GetLangTextCompressed(); return true;
    case 4830: text = item->GetPositionsArt1Extern(); return true;
    case 4841: text = item->GetInfoTextCompressed(); return true;
    case 5445: text = item->GetKennzeichenString(); return true;
    case 9228: text = item->GetBemerkung(); return true;
    case 9730: text = item->GetZuschlagsPosOrdnungsZahlWithoutPreInfo(); return true;
    case 9869: text = item->GetKeyVTW(); return true;
    case 9911: text = item->GetVorwertOz(); return true;
    case 16820: text = item->GetWeitergabeStatusString(); return true;
    case 18005: text = item->GetFiltInfoText(); return true;
    case 20064: text = item->GetVorwertLVBez(); return true;
    // Fields of position items are answered with a blank for other service items. Returning true
    // keeps later getters from being asked.
    case 20594: text = posItem ? posItem->GetVWFaktLeistTyp() : ZRString(); return true;
    case 21360: text = item->GetPositionsartZExtern(); return true;
    case 21610: text = item->IsLVItemInternPosition() ? item->GetUBNummer() : ZRString(); return true;
    case 21619: text = posItem ? posItem->GetTeilOz() : ZRString(); return true;
    case 21620: text = posItem ? posItem->GetTeilOzIndex() : ZRString(); return true;
    case 22442: text = item->GetNUPosZuordnung(); return true;
    case 10817: text = LvReportFlag(item->IsMeldepflichtig()); return true;
    case 10960: text = LvReportFlag(item->IsNeueSeite()); return true;
    case 19273: text = LvReportFlag(item->GetAbgleich()); return true;
    case 19435: text = LvReportFlag(item->IsSonstigeRechnungen()); return true;
    case 19593: text = LvReportFlag(item->IsZuschlag()); return true;
    case 19594: text = LvReportFlag(item->IsZuBezuschlagen()); return true;
    case 21749: text = LvReportFlag(item->IsBezugPos()); return true;
    case 21750: text = LvReportFlag(item->IsWdhPos()); return true;
    case 21751: text = LvReportFlag(item->IsWdhAusfBeschrPos()); return true;
    case 22528: text = LvReportFlag(item->IsZuBearbeiten()); return true;
    case 23403: text = LvReportFlag(item->IsEntfaellt()); return true;
    // Any value other than zero counts as set, so the flag's actual character is lost here.
    case 23086: text = LvReportFlag(item->GetFlag(47) != 0); return true;
    case 23097: text = LvReportFlag(item->GetFlag(48) != 0); return true;
    // From here on most yes/no fields go through the number picture, so their look depends on the
    // report. The flags above always print "1" or "0".
    case 7281: text = LvReportNumber(ZRNumber(item->GetTypeLevel()), picture); return true;
    case 7620:
    case 8240:
    case 8241: text = LvReportNumber(ZRNumber(item->IsLVItemTextPosition() ? 1 : 0), picture); return true;
    case 7626: text = LvReportNumber(ZRNumber(item->IsLEMengeKostenFlag() ? 1 : 0), picture); return true;
    case 21936: text = LvReportNumber(ZRNumber(item->HasMehrMinderPosition() ? 1 : 0), picture); return true;
    case 21973:
      if (auto* textItem = dynamic_cast<ZRLVTextPosition*>(item)) {
        text = LvReportNumber(ZRNumber(textItem->IsVertraglicheVereinbarung() ? 1 : 0), picture);
      } else {
        // Blank means that the question does not apply to this kind of row; a text position
        // without the agreement gives the number 0.
        text = ZRString();
      }
      return true;
    case 7303: text = LvReportNumber(ZRNumber(item->IsLEmeldepflichtig(0, 1) ? 1 : 0), picture); return true;
    case 7304: text = LvReportNumber(ZRNumber(item->IsREmeldepflichtig(0, 1) ? 1 : 0), picture); return true;
    case 8229:
    case 21934: {
      // The answer is the same for every row, as it depends on the structure alone. It still needs
      // a service item, because the guard above has already sent other rows away.
      ZRStructure* structure = OzStructure();
      const bool groups = structure && structure->GetNumLevel(ZRStructure::LEVEL_GROUP) > 0;
      text = LvReportNumber(ZRNumber(groups ? 1 : 0), picture);
      return true;
    }
    case 5379: text = LvReportNumber(ZRNumber(item->HasChilds() ? item->GetNumChilds() : 0), picture); return true;
    case 7898: {
      ZRLV* itemLv = item->GetLv();
      ZRLVItemTree* tree = itemLv ? itemLv->GetLVItemTree() : nullptr;
      // -1 is the value that gets printed when the item has no LV or the LV has no item tree.
      int level = -1;
      if (tree) tree->GetMaxLevel(item, level, 1);
      text = LvReportNumber(ZRNumber(level), picture);
      return true;
    }
    case 23290: text = LvReportInteger(item->GetOwnOrChildWithOwnTSItemPtr() ? 1 : 0); return true;
    default: return false;
  }
}

ZRString ZRLVReportInterface::LoadResourceOrEmpty(unsigned id) {
  // A missing resource gives an empty text, which callers can test for in order to use their own
  // fallback.
  std::string found;
  return korvel::host::FindResourceString(id, found) ? ZRString(found) : ZRString();
}

ZRString ZRLVReportInterface::PositionKindText(ZRLVLeistungsItem* item) {
  // The text is built from parts joined by "-": first kind, second kind, then one part from flag
  // 18 or flag 2, then the marks LT and IT. The order is fixed, so the same item always yields the
  // same text.
  ZRString out = item->GetPositionsArt1Extern();
  if (!item->GetPositionsArt2().IsEmpty()) out += ZRString("-") + item->GetPositionsArt2Extern();
  // 'R' in flag 18 takes precedence, and flag 2 is then not looked at.
  if (item->GetFlag(18) == 'R') {
    std::string mark(LoadResourceOrEmpty(10944));
    if (!mark.empty()) {
      // Everything up to the first colon is dropped, and then every "@". A resource text of
      // "Kind:@AB" would give "AB". If nothing is left, or the resource is missing, "NU" is used.
      const std::size_t colon = mark.find(':');
      if (colon != std::string::npos) mark.erase(0, colon + 1);
      std::erase(mark, '@');
    }
    out += ZRString("-") + (mark.empty() ? ZRString("NU") : ZRString(mark));
  } else {
    std::string kind(item->GetFlagExtern(2));
    // Only the part after the first colon is kept; a text without a colon is used whole.
    const std::size_t colon = kind.find(':');
    if (!kind.empty() && colon != std::string::npos) kind.erase(0, colon + 1);
    const int flag2 = item->GetFlag(2);
    // The kind is appended for these three values alone. With any other value the text prepared
    // above is discarded.
    if (flag2 == 'E' || flag2 == 'G' || flag2 == 'N') out += ZRString("-") + ZRString(kind);
  }
  // The marks are found as substrings and appended in the order of this list, not in the order
  // they have in the string. With "N" so far and both marks present, the result is "N-LT-IT".
  const std::string marks(item->GetKennzeichenString());
  for (const char* mark : {"LT", "IT"}) {
    if (marks.find(mark) == std::string::npos) continue;
    if (!out.IsEmpty()) out += ZRString("-");
    out += ZRString(mark);
  }
  return out;
}

// ---- quantities, hours and factors ---------------------------------------------------------------

ZRNumber ZRLVReportInterface::BandQuantity(ZRLVItem* row, unsigned char q) {
  // Type 5 in an order LV is special: flag 17 of the position decides whether the position or its
  // internal positions carry the quantity, and the rest stay blank. For any other type or LV the
  // item's quantity is taken directly. A share of the current GLD node may be applied at the end.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  if (!item) return ZRNumber();
  ZRLV* lv = GetLV();
  ZRNumber value;
  if (lv && lv->IsAuftragsLV() && q == 5) {
    if (item->IsLVItemPosition()) {
      // A position shows its own quantity when flag 17 is 1, or when it has no children other than
      // text positions.
      if (item->GetFlag(17) == 1 || !item->HasChildsIgnoringTextpos()) value = item->GetMenge(q);
    } else if (item->IsLVItemInternPosition()) {
      auto* intern = dynamic_cast<ZRLVInternPosition*>(item);
      ZRLVPosition* pos = intern ? intern->GetPosition() : nullptr;
      if (pos && pos->IsLVItemPosition()) {
        // The owning position's flag rules its internal positions. With 0 only those without
        // children show a quantity. With 'X' the level just below the LMI level shows it as well:
        // for an LMI level of 2, level 3 always does, and level 4 only when it has no children.
        // Any other value, 1 included, leaves them blank.
        const int flag = pos->GetFlag(17);
        if (flag == 0) {
          if (!item->HasChildsIgnoringTextpos()) value = item->GetMenge(q);
        } else if (flag == 'X') {
          if (item->GetTypeLevel() == pos->GetLMILevel() + 1 || !item->HasChildsIgnoringTextpos())
            value = item->GetMenge(q);
        }
      }
    } else {
      value = item->GetMenge(q);
    }
  } else {
    value = item->GetMenge(q);
  }
  // Scaling needs an active GLD, a position item and a position node together; otherwise the
  // quantity stays whole.
  ZRGLDItem* node = GetCurrentGLDNode();
  if (lv && lv->GetActiveGLD() && node && item->IsLVItemPosItem() && node->IsGLDPosItem()) {
    auto* leaf = dynamic_cast<ZRGLDPosItem*>(node);
    const ZRNumber conversion = leaf ? leaf->GetUmrechnungEinheit() : ZRNumber();
    const ZRNumber share = node->GetAnteil();
    // The share is a percentage and the conversion a plain factor: 200 with a share of 25 and a
    // conversion of 2 gives 200 * 25 / 100 * 2 = 100. If one of the three is empty, the value is
    // left unscaled and not blanked.
    if (!conversion.IsEmpty() && !share.IsEmpty() && !value.IsEmpty())
      value = ZRNumber(value.ToDouble() * share.ToDouble() / 100.0 * conversion.ToDouble());
  }
  return value;
}

bool ZRLVReportInterface::GetItemQuantityField(ZRLVItem* row, unsigned id, const ZRString& picture, ZRString& text) {
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  auto* posItem = dynamic_cast<ZRLVPosItem*>(row);
  ZRLV* lv = GetLV();
  // Two quantity types are in play: lvTyp comes from the LV itself, q from the report parameter.
  // Swapping them changes the printed figures without any error.
  const unsigned char lvTyp = lv ? lv->GetMengenTyp() : 0;
  const unsigned char q = GetParamMengenTyp();
  // This field and the next are answered before the check for a service item, so they work for any
  // row.
  if (id == 10916) {
    text = LvReportNumber(GetInternPosMenge(row), picture);
    return true;
  }
  if (id == 23900) {
    text = LvReportNumber(ZRNumber(m_timeBuckets ? m_timeBuckets->GetSize() : 0), picture);
    return true;
  }
  if (!item) return false;
  const bool textPos = item->IsLVItemTextPosition() != 0;
  switch (id) {
    case 2827:
    // The quantity types of the next fields are fixed numbers and do not follow the report
    // parameter.
    case 10588: text = LvReportNumber(item->GetMenge(0), picture); return true;
    case 2828: text = LvReportNumber(item->GetMenge(1), picture); return true;
    case 7147: text = LvReportNumber(item->GetMenge(6), picture); return true;
    case 3643: text = LvReportNumber(item->GetReMengeNeu(), picture); return true;
    case 3642:
    case 4454: {
      if (textPos) {
        text = ZRString();
        return true;
      }
      // The new quantity keeps its formula, so an empty one can still print "&&&". The old one is
      // a plain number.
      ZRFormulaNumber value = id == 3642 ? item->GetLeMengeNeu() : ZRFormulaNumber(item->GetLeMengeAlt());
      if (item->IsLEMengeKostenFlag()) {
        const ZRNumber ekt = item->GetEKTSum(1, 5);
        // For a quantity kept as cost, the value is multiplied by the EKT sum: 0.5 with a sum of
        // 200 prints 100. If either is empty, the value stays as it was. The product no longer has
        // a formula.
        if (!value.IsEmpty() && !ekt.IsEmpty()) value = LvReportTimes(value, ekt);
      }
      text = id == 3642 ? LvReportNumber(value, picture) : LvReportNumberText(value, picture);
      return true;
    }
    case 5167: {
      if (textPos || item->IsLVItemInternPosition()) {
        text = ZRString();
        return true;
      }
      ZRNumber old = item->GetReMengeAlt();
      // A missing old quantity is shown as zero here, whereas text and internal positions have
      // already been answered with a blank.
      if (old.IsEmpty()) old = ZRNumber(0);
      text = LvReportNumber(old, picture);
      return true;
    }
    // The only field here that goes through BandQuantity, and so the one subject to the flag 17
    // rules and the GLD share.
    case 4729: text = LvReportNumber(BandQuantity(row, q), picture); return true;
    case 7592: text = LvReportNumber(item->GetGesamtVAMenge(), picture); return true;
    case 7848: text = LvReportNumber(item->GetGesamtLVMenge(), picture); return true;
    // For a row that is no position item the empty number prints as a blank; the same pattern is
    // used for the other posItem fields.
    case 10645: text = LvReportNumber(posItem ? posItem->GetDiffLVMengeREMenge() : ZRNumber(), picture); return true;
    case 10646: text = LvReportNumber(item->GetMehrMinder(q), picture); return true;
    case 10894: text = LvReportNumber(posItem ? posItem->GetSourceMenge() : ZRNumber(), picture); return true;
    case 10917: text = LvReportNumber(posItem ? posItem->GetBezugsmenge() : ZRNumber(), picture); return true;
    case 10918: text = LvReportNumber(item->GetDiffBezugsmenge(), picture); return true;
    case 10919: text = LvReportNumber(item->GetKennwert(), picture); return true;
    case 15878: {
      ZRNumber value;
      // The value stays empty unless the LV is a Vorwert LV, the row is a position and the
      // extension exists.
      if (lv && lv->IsVorwertLV() && item->IsLVItemPosition())
        if (ZRLVVorwertPosItemExt* ext = item->GetVorwertPosExt()) value = ext->GetVorwertGesamtmenge();
      text = LvReportNumber(value, picture);
      return true;
    }
    case 7015:
      text = textPos ? ZRString() : LvReportNumber(item->GetGesamtStundenProEinheit(), picture);
      return true;
    case 5011:
      // Quantity times hours per unit: 10 units at 1.5 hours print 15. The quantity is the one for
      // calculation, in the LV's own type, and the field is blank when either factor is empty.
      text = LvReportNumber(LvReportTimes(item->GetMengeCalculation(lvTyp), item->GetGesamtStundenProEinheit()), picture);
      return true;
    case 5015:
    case 10855: text = LvReportNumber(item->GetFaktor(), picture); return true;
    case 15994: text = LvReportNumber(item->GetVorwertFaktorLeistung(), picture); return true;
    case 15995: text = ZRString(std::string(1, item->GetVorwertFaktorLeistungTyp())); return true;
    case 20593: text = LvReportNumber(posItem ? posItem->GetVWFaktLeist() : ZRNumber(), picture); return true;
    case 19973: text = LvReportNumber(item->GetZuschlagsProzentsatz(), picture); return true;
    case 10883: text = LvReportNumber(item->GetAbweichungAAF(0, lvTyp), picture); return true;
    case 9241: {
      ZRNumber value;
      // The factor appears only in an order LV with cost type 5 and quantity type 1. There an
      // internal position, a Gemeinkosten or NU item, or a position with an Erloes position
      // qualifies by itself. Any other item needs a project with type flag 1 and an LV accepted by
      // IsLVForPUNR. In all other cases the field is blank.
      if (lv && lv->IsAuftragsLV() && lv->IsKostenTyp(5) && lv->IsMengenTyp(1)) {
        auto* pos = dynamic_cast<ZRLVPosition*>(item);
        if (item->IsLVItemInternPosition() || item->IsGemeinkosten() || item->IsNU() ||
            (pos && pos->GetErloesPos())) {
          value = item->GetLVVAFaktor();
        } else if (ZRProjekt* project = lv->GetProject(); project && project->GetTypeFlag() == 1 && IsLVForPUNR(lv)) {
          value = item->GetLVVAFaktor();
        }
      }
      text = LvReportNumber(value, picture);
      return true;
    }
    case 22410: {
      // Zero is the answer for rows that are no internal position and for internal positions that
      // pass the LE test themselves. The others are judged by the nearest position above them.
      ZRNumber value(0);
      if (item->IsLVItemInternPosition() && !item->IsLEmeldepflichtig(0, 1)) {
        ZRLVItem* up = item->GetParentItem();
        while (up && !up->IsLVItemPosition()) up = up->GetParentItem();
        auto* pos = dynamic_cast<ZRLVLeistungsItem*>(up);
        if (!pos) {
          // No enclosing position was found, so the answer is blank and differs from the 0 above.
          value = ZRNumber();
        } else if (pos->IsLEmeldepflichtig(0, 1) || pos->GetLMILevel() + 1 < item->GetTypeLevel()) {
          // 1 is given when the position itself passes the LE test or the item lies more than one
          // level below the LMI level. With an LMI level of 2, an item on level 4 gives 1, as 3 <
          // 4; on level 3 it gives -1 unless the position passes.
          value = ZRNumber(1);
        } else {
          value = ZRNumber(-1);
        }
      }
      text = LvReportNumber(value, picture);
      return true;
    }
    default: return false;
  }
}


// ---- prices, costs and sums --------------------------------------------------------------------

ZRNumber ZRLVReportInterface::GLDShare(ZRLVItem* item, const ZRNumber& value) {
  // Scales a sum to the current node's percentage: 400 with a share of 25 gives 100. The value
  // comes back whole when there is no node, the row is no position item, or the share is empty.
  // Unlike BandQuantity, no unit conversion is applied.
  ZRGLDItem* node = GetCurrentGLDNode();
  if (!node || !item->IsLVItemPosItem() || value.IsEmpty()) return value;
  const ZRNumber share = node->GetAnteil();
  if (share.IsEmpty()) return value;
  return ZRNumber(value.ToDouble() * share.ToDouble() / 100.0);
}

bool ZRLVReportInterface::GetItemPriceField(ZRLVItem* row, unsigned id, const ZRString& picture, ZRString& text) {
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  // Rows without a service item are left to the later getters of GetItemField.
  if (!item) return false;
  auto* posItem = dynamic_cast<ZRLVPosItem*>(row);
  auto* position = dynamic_cast<ZRLVPosition*>(row);
  ZRLV* lv = GetLV();
  const unsigned char lvTyp = lv ? lv->GetMengenTyp() : 0;
  // Fields that follow the report parameters use k and q. Those that pass 1, 4 or lvTyp are bound
  // to a fixed type or to the LV, whatever the report asks for.
  const unsigned char q = GetParamMengenTyp();
  const int k = GetParamSummenTyp();
  const bool textPos = item->IsLVItemTextPosition() != 0;
  // A true gld implies that lv is set, and case 5381 relies on this when it uses lv without a test
  // of its own.
  const bool gld = lv && lv->GetActiveGLD() && GetCurrentGLDNode();
  const bool order = lv && lv->IsAuftragsLV();
  const bool gpi = item->IsLVItemGroup() || item->IsLVItemPosition() || item->IsLVItemInternPosition();
  // The helpers return true, so a case can set the text and report the field as answered in one
  // statement.
  auto number = [&](const ZRNumber& v) {
    text = LvReportNumber(v, picture);
    return true;
  };
  auto currency = [&](const ZRCurrencyNumber& v) {
    text = LvReportCurrencyText(v, picture);
    return true;
  };
  auto orderFactor = [&](const ZRNumber& v) {
    // For a row that is no position item the factor is empty, and with it the whole product.
    const ZRNumber factor = posItem ? posItem->GetLVVAFaktorMenge(lvTyp) : ZRNumber();
    return LvReportTimes(factor, v);
  };
  switch (id) {
    case 5380: {
      if (textPos) return number(ZRNumber());
      ZRNumber ep = item->GetEinheitsPreis(k, q);
      // A position without a calculated unit price falls back to its fixed price; other rows stay
      // blank.
      if (ep.IsEmpty() && position) ep = position->GetEinheitsPreisFixedKAW().GetValue();
      return number(ep);
    }
    case 10836: return number(posItem ? posItem->GetEinheitsPreisInclAAF(1, lvTyp) : ZRNumber());
    case 9639: return currency(item->GetEinheitsPreisInclAAFVTW(k, q));
    case 10856: return currency(item->GetEinheitsPreisInclAAFVTW(1, 0));
    case 10724:
      if (textPos) return number(ZRNumber());
      // The same price as 11312, but rounded by the conversion manager and blank for text
      // positions.
      return currency(theCurrencyConversionManager.RoundEPPreis(item->GetEinheitsPreisVTW(k, q)));
    case 11312: return currency(item->GetEinheitsPreisVTW(k, q));
    case 10854: {
      // The fixed unit price with the formula the position keeps for it.
      ZRFormulaCurrencyNumber fixed(item->GetEinheitsPreisFixed());
      if (position) {
        const ZRFormulaCurrencyNumber held = position->GetEinheitsPreisFixedFormula();
        // Only the formula text is taken over; the amount still comes from the item.
        // LvReportCurrency needs the formula to tell an empty price with one from a plain blank.
        if (held.HasFormula()) fixed.SetFormulaText(held.GetFormulaText());
      }
      text = LvReportCurrency(fixed, picture);
      return true;
    }
    case 20110: text = LvReportCurrency(item->GetEinheitsPreisFixed(4), picture); return true;
    case 20426: return number(item->GetDiffEinheitsPreisVariantPosLV());
    // Unit price less EKT sum, both for the same k and q; 5441 does the same with the totals.
    case 20580: return number(ZRNumber(item->GetEinheitsPreis(k, q)) - ZRNumber(item->GetEKTSum(k, q)));
    case 18498: return currency(position ? position->GetHeinzeMinEP() : ZRCurrencyNumber());
    case 18499: return currency(item->GetHeinzeMittelEP());
    case 18500: return currency(position ? position->GetHeinzeMaxEP() : ZRCurrencyNumber());
    case 10644: return number(posItem ? posItem->GetDiffEPEKT() : ZRNumber());
    case 5381: {
      if (textPos) return number(ZRNumber());
      if (!gld) return number(item->GetGesamtPreis(k, q));
      ZRGLDItem* node = GetCurrentGLDNode();
      // An LV of type 3 with cost type 3 shows no totals in the GLD view.
      if ((lv->GetLvType() == 3 && lv->GetKostenTyp() == 3) || !node) return number(ZRNumber());
      if (item->MustHideGP(q)) return number(ZRNumber());
      // Groups keep their full total. The node's share is applied only to the positions further
      // down.
      if (item->IsLVItemGroup()) return number(item->GetGesamtPreis(k, q));
      const ZRNumber share = node->GetAnteil();
      if (item->IsLVItemInternPosition()) {
        // For an internal position the total is built from its parts: a share of 50, a quantity of
        // 10 and a unit price of 20 give 0.5 * 10 * 20 = 100. One empty part blanks the field. The
        // LV's quantity type is used, not the report parameter.
        const ZRNumber quantity = item->GetMenge(lvTyp);
        const ZRNumber ep = posItem ? posItem->GetEinheitsPreisInclAAF(1, lvTyp) : ZRNumber();
        if (share.IsEmpty() || quantity.IsEmpty() || ep.IsEmpty()) return number(ZRNumber());
        return number(ZRNumber(share.ToDouble() / 100.0 * quantity.ToDouble() * ep.ToDouble()));
      }
      // Other rows take the finished total and apply the percentage: 800 with a share of 25 prints
      // 200.
      const ZRNumber gp = item->GetGesamtPreis(1, lvTyp);
      if (gp.IsEmpty() || share.IsEmpty()) return number(ZRNumber());
      return number(ZRNumber(gp.ToDouble() * share.ToDouble() / 100.0));
    }
    // The hide test and the total must use the same quantity type, here the fixed 4; 19516 uses q
    // for both.
    case 7633: return number(item->MustHideGP(4) ? ZRNumber() : ZRNumber(item->GetGesamtPreis(k, 4)));
    case 7869: return number(item->GetGesamtPreisOhneAAF(1, 4));
    case 9640: return currency(item->GetGesamtPreisVTW(k, q));
    case 10725: return currency(item->MustHideGP(4) ? ZRCurrencyNumber() : item->GetGesamtPreisVTW(k, 4));
    case 10726: return currency(item->GetGesamtPreisOhneAAFVTW(1, 4));
    case 21985: return currency(item->GetGesamtPreisOhneAAFVTW(1, lvTyp));
    case 19516: return currency(item->MustHideGP(q) ? ZRCurrencyNumber() : item->GetGesamtPreisAnteilAAFVTW(k, q));
    // The total for quantity type 1 less the total for type 0.
    case 21885: return number(ZRNumber(item->GetGesamtPreis(k, 1)) - ZRNumber(item->GetGesamtPreis(k, 0)));
    case 5441: return number(ZRNumber(item->GetGesamtPreis(k, q)) - ZRNumber(item->GetEKTGesamtSum(k, q)));
    case 3407: return number(item->GetGesamtPreisVariantPosVV());
    case 3408: return number(position ? position->GetDiffGesamtPreisVariantPosLV() : ZRNumber());
    case 3411: return number(position ? position->GetDiffGesamtPreisVariantPosVV() : ZRNumber());
    case 3412: return number(position ? position->GetGesamtPreisVV() : ZRNumber());
    case 23076: text = LvReportCurrency(ZRFormulaCurrencyNumber(item->GetDiscountAmt()), picture); return true;
    case 23087: text = LvReportCurrency(ZRFormulaCurrencyNumber(item->GetTotalSUM()), picture); return true;
    case 10707: return number(item->GetMindestrechnungswert());
    case 7119: return number(item->GetEKTSum(k, q));
    case 4782: return number(gpi ? ZRNumber(item->GetEKTSum(1, q)) : ZRNumber());
    case 9866: return number(textPos ? ZRNumber() : ZRNumber(item->GetEKTGesamtSum(1, q)));
    case 23148: return number(gpi ? ZRNumber(item->GetEKTGesamtSum(1, 0)) : ZRNumber());
    case 23150:
      // The change against quantity type 0. With q equal to 0 both sums are the same call, so the
      // difference is nil.
      return number(gpi ? ZRNumber(item->GetEKTGesamtSum(1, q)) - ZRNumber(item->GetEKTGesamtSum(1, 0)) : ZRNumber());
    case 7120:
      // The order of these tests matters. Text positions are blank first; the GLD view then takes
      // the total for k and q by its share, even in an order LV. Only after that does an order LV
      // multiply the sum for its own quantity type by the position's factor: a factor of 4 and a
      // sum of 25 print 100.
      if (textPos) return number(ZRNumber());
      if (gld) return number(GLDShare(item, item->GetEKTGesamtSum(k, q)));
      if (order) return number(orderFactor(item->GetEKTSum(1, lvTyp)));
      return number(item->GetEKTGesamtSum(k, q));
    case 23825:
      // The same sequence as for 7120, with GKT sums in place of EKT sums; a change to one usually
      // concerns both.
      if (textPos) return number(ZRNumber());
      if (gld) return number(GLDShare(item, item->GetGKTSum(k, q)));
      if (order) return number(orderFactor(item->GetGKTSum(1, lvTyp)));
      return number(item->GetGKTSum(k, q));
    case 2762:
      if (!order) return number(ZRNumber());
      // Groups take a summed difference and other rows their own. Outside an order LV the field is
      // blank, as is the next one.
      return number(item->IsLVItemGroup() ? ZRNumber(item->GetGKTDiffSum(1, q)) : item->GetGktDifferenz(1, q));
    case 21493: return number(order ? ZRNumber(item->GetEKTDiffVAMSum(1, q)) : ZRNumber());
    case 7062: return number(item->GetLohnkosten());
    case 7335: return number(item->GetSonstigeHKOA());
    // False hands the id on to the GLD system fields and the remaining item fields, so an unknown
    // id must not set the text here.
    default: return false;
  }
}
