// The LV report's item fields of sources, materials, catalogues, schedule
// activity, lineage and org item, and the fields of the group and sub-row
// bands: the top row's values, the page-break indicator, the rows under a
// group row, the rows under those and the group children of a row.

#include "items/ZRLVItemTree.h"
#include "items/ZRLVLeistungsItem.h"
#include "lv/ZRLV.h"
#include "order/ZRLVNachtragItem.h"
#include "order/ZRLVSpur.h"
#include "platform/ZRBO.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRMasterData.h"
#include "platform/ZRMasterDataBO.h"
#include "platform/ZRStructure.h"
#include "positions/ZRLVGroup.h"
#include "positions/ZRLVPosItem.h"
#include "positions/ZRLVPosition.h"
#include "reports/ZRLVReportFormat.h"
#include "reports/ZRLVReportInterface.h"
#include "reports/ZRLVReportIterators.h"
#include "subcontract/ZRLVNUPosition.h"
#include "support/ZRDate.h"

using namespace lvreport_fmt;

namespace {

// A date by the field's picture.
ZRString LvItemDate(const ZRDate& date, const ZRString& picture) { return date.Format(picture); }

// Whether every sibling before the item is a text position (or there is none).
bool LvOnlyTextBefore(ZRLVItem* item) {
  // Walks the siblings from the front and stops at the item itself, so what follows the item has
  // no influence. For the children text, text, position, the position still answers true; put
  // another position before it and the answer is false.
  ZRLVItem* parent = item->GetParentItem();
  // A row without a parent answers false, so the root doesn't pass as a leading child.
  if (!parent) return false;
  for (int i = 0; i < parent->GetNumChilds(); ++i) {
    ZRLVItem* sibling = parent->GetChildItemAt(i);
    if (sibling == item) return true;
    // An empty child slot is skipped and doesn't count as a sibling.
    if (sibling && !sibling->IsLVItemTextPosition()) return false;
  }
  return true;
}

// Stricter than LvOnlyTextBefore: the item must sit at index 0, so a position behind one text
// position is no first child. A null item or one without a parent gives false.
bool LvIsFirstChild(ZRLVItem* item) {
  ZRLVItem* parent = item ? item->GetParentItem() : nullptr;
  return parent && parent->GetNumChilds() > 0 && parent->GetChildItemAt(0) == item;
}

}  // namespace

// ---- sources, materials, schedule, lineage and org item -----------------------------------------

bool ZRLVReportInterface::GetMoreItemField(ZRLVItem* row, unsigned id, const ZRString& picture, ZRString& text) {
  // Serves its ids in two steps: the first switch needs only the row, the second needs a service
  // item. True means the id was answered, even with an empty text; false leaves the field to the
  // caller.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  auto* posItem = dynamic_cast<ZRLVPosItem*>(row);
  ZRLV* lv = GetLV();
  switch (id) {
    case 9024:
    case 9025:
    case 9026:
    case 9150:
    case 9764:
    // The id is not passed on: the open iterator is asked for its value with the picture alone.
    // With no iterator open, all six ids give the empty text.
    case 9765: text = m_gldSystems ? m_gldSystems->GetValue(picture) : ZRString(); return true;
    case 23266:
    case 23267:
    case 23268:
    case 23269: {
      // The pointer is fetched only after the row reports that it has one; either way a null
      // activity ends in the branch below.
      ZRTimeScheduleItem* activity = row->HasTsItemPtr() ? row->GetTsItemPtr() : nullptr;
      if (!activity) {
        // Without an activity the two date ids, 23268 and 23269, give "1", while key and name,
        // 23266 and 23267, stay empty.
        text = id >= 23268 ? ZRString("1") : ZRString();
      } else if (id == 23266) {
        text = activity->GetKeyValue();
      } else if (id == 23267) {
        text = activity->GetBez();
      } else {
        text = LvItemDate(id == 23268 ? activity->GetStartDate() : activity->GetEndDate(), picture);
      }
      return true;
    }
    default: break;
  }
  // All remaining ids read members of the service item, so any other row type is turned down here.
  if (!item) return false;
  // Two quantity types are in play: lvTyp is the LV's own and weighs the item's side of the org
  // comparisons, while q follows report parameter 0 and is used for 20456.
  const unsigned char lvTyp = lv ? lv->GetMengenTyp() : 0;
  const unsigned char q = GetParamMengenTyp();
  const int k = GetParamSummenTyp();
  auto number = [&](const ZRNumber& v) {
    text = LvReportNumber(v, picture);
    return true;
  };
  // Guards the divisors and the quantity checks below: an empty number and a zero both count as no
  // value.
  auto valid = [](const ZRNumber& v) { return !v.IsEmpty() && v != ZRNumber(0); };
  // May be null; each comparison case tests it before use.
  ZRLVLeistungsItem* org = item->GetOrgLeistItem();
  switch (id) {
    case 10892: text = item->GetSourceProjektBez(); return true;
    case 10893: text = item->GetSourceRegion(); return true;
    case 10895: {
      ZRUnit* unit = item->GetSourceEinheit();
      text = unit ? unit->GetUnit() : ZRString();
      return true;
    }
    case 10896: text = LvItemDate(item->GetSourceDate(), picture); return true;
    case 19265: text = item->GetLieferantenNr(); return true;
    case 19266: text = item->GetLieferantenName(); return true;
    case 19267: text = item->GetLieferantenArtNr(); return true;
    case 19268: text = item->GetDINText(); return true;
    case 19269: text = item->GetSapWG(); return true;
    case 19270: text = item->GetSapMatNr(); return true;
    case 19271: text = item->GetBukrWerkLgort(); return true;
    case 19272: text = item->GetEANNr(); return true;
    case 19541: text = LvItemDate(item->GetAktDatum(), picture); return true;
    case 19637: text = LvReportNumberText(item->GetUrsNummer(), picture); return true;
    case 19638: text = LvReportNumberText(item->GetUrsTOV(), picture); return true;
    case 19639: text = item->GetUrsKatalogStr(); return true;
    case 20455: text = LvReportNumberText(item->GetUrsEp(), picture); return true;
    case 20456: {
      ZRNumber value;
      // Positions and groups each bring their own GetUrsGp; for any other service item the value
      // stays an empty number.
      if (posItem) {
        value = ZRNumber(posItem->GetUrsGp(k, q));
      } else if (auto* group = dynamic_cast<ZRLVGroup*>(row)) {
        value = ZRNumber(group->GetUrsGp(k, q));
      }
      text = LvReportNumberText(value, picture);
      return true;
    }
    case 21294: text = item->GetUrsHersteller(); return true;
    case 21801: text = posItem ? posItem->GetSTLBKennung() : ZRString(); return true;
    case 21804: text = item->GetSTLBText(); return true;
    case 21457: {
      // The lineage is an order LV's; other LVs pass none.
      ZRProjekt* project = lv ? lv->GetProject() : nullptr;
      const int typeFlag = project ? project->GetTypeFlag() : 0;
      // Without a project, or with type flag 0, the answer is the fixed text "2" and the item's
      // state is not asked.
      if (!project || typeFlag == 0) {
        text = ZRString("2");
        return true;
      }
      ZRLVSpur* spur = lv->IsAuftragsLV() ? lv->GetWohinSpurPtr(item) : nullptr;
      // Takes bits 9 to 11 of the filter word as a number from 0 to 7; a word of 0x0600 gives 3.
      const int passOn = static_cast<int>((item->GetFilterWord() >> 9) & 0x7);
      text = ShortToString(item->GetAusgZustMMeld(typeFlag, spur, passOn));
      return true;
    }
    // The item against its org item O (the service item it was copied from).
    case 20656: return number(org ? LvReportTimes(org->GetMenge(0), org->GetGesamtStundenProEinheit()) : ZRNumber());
    case 20657: {
      const ZRNumber hours = item->GetGesamtStundenProEinheit();
      // With no org item the full hours per unit go with the item's own quantity. With one, only
      // the difference in hours goes with the org quantity: 2.5 against 2.0 hours at 100 units
      // passes 0.5 and 100.
      if (!org) return number(LvReportTimes(hours, item->GetMenge(lvTyp)));
      return number(LvReportTimes(hours - org->GetGesamtStundenProEinheit(), org->GetMenge(0)));
    }
    case 20658: {
      const ZRNumber orgHours = org ? org->GetGesamtStundenProEinheit() : ZRNumber();
      // The org hours are the divisor, so a missing, empty or zero value ends in an empty number.
      // Otherwise 5 hours against 4 give 1 / 4 * 100 = 25.
      if (!valid(orgHours)) return number(ZRNumber());
      const ZRNumber diff = item->GetGesamtStundenProEinheit() - orgHours;
      return number(diff.IsEmpty() ? ZRNumber() : ZRNumber(diff.ToDouble() / orgHours.ToDouble() * 100.0));
    }
    case 20659: return number(org && valid(org->GetMenge(0)) ? ZRNumber(org->GetEKTSum(1, 0)) : ZRNumber());
    case 20660: {
      // Each side is checked against its own quantity, and a side without one enters the
      // subtraction as an empty number, not as its stored sum.
      const ZRNumber own = valid(item->GetMenge(lvTyp)) ? ZRNumber(item->GetEKTSum(1, 0)) : ZRNumber();
      const ZRNumber other = org && valid(org->GetMenge(0)) ? ZRNumber(org->GetEKTSum(1, 0)) : ZRNumber();
      return number(own - other);
    }
    case 20661: {
      const ZRNumber other = org && valid(org->GetMenge(0)) ? ZRNumber(org->GetEKTSum(1, 0)) : ZRNumber();
      // The percentage needs both sides, unlike the plain difference of 20660: the org sum as a
      // non-zero divisor and a usable quantity of the item. A sum of 110 against 100 gives 10.
      if (!valid(other) || !valid(item->GetMenge(lvTyp))) return number(ZRNumber());
      const ZRNumber diff = ZRNumber(item->GetEKTSum(1, 0)) - other;
      return number(diff.IsEmpty() ? ZRNumber() : ZRNumber(diff.ToDouble() / other.ToDouble() * 100.0));
    }
    // The total sums of 20662 to 20664 are read without the quantity checks that the sums of 20659
    // to 20661 go through.
    case 20662: return number(org ? ZRNumber(org->GetEKTGesamtSum(1, 0)) : ZRNumber());
    case 20663:
      return number(ZRNumber(item->GetEKTGesamtSum(1, 0)) - (org ? ZRNumber(org->GetEKTGesamtSum(1, 0)) : ZRNumber()));
    case 20664: {
      const ZRNumber other = org ? ZRNumber(org->GetEKTGesamtSum(1, 0)) : ZRNumber();
      // Only the org total is checked, as it is the divisor; 90 against 120 gives -25.
      if (!valid(other)) return number(ZRNumber());
      const ZRNumber diff = ZRNumber(item->GetEKTGesamtSum(1, 0)) - other;
      return number(diff.IsEmpty() ? ZRNumber() : ZRNumber(diff.ToDouble() / other.ToDouble() * 100.0));
    }
    default: return false;
  }
}

// ---- the top row ----------------------------------------------------------------------------------

bool ZRLVReportInterface::GetTopRowField(unsigned id, const ZRString& picture, ZRString& ozText, ZRString& text) {
  // Filters the ids before any row is read, so that a known id without a usable top row can still
  // answer true with an empty text, while a foreign id goes back to the caller.
  switch (id) {
    case 8231:
    case 8232:
    case 8233:
    case 8234:
    case 8235:
    case 19994: break;
    default: return false;
  }
  // Reads at the cursor of band 4669, not at m_currentRow, so the values belong to the top row
  // whatever the current row is.
  auto* top = dynamic_cast<ZRLVLeistungsItem*>(m_rows.GetAt(m_cursor4669));
  text = ZRString();
  if (!top) return true;
  const unsigned char q = GetParamMengenTyp();
  const int k = GetParamSummenTyp();
  switch (id) {
    // The test looks at the current row but the level printed is the top row's. The text stays
    // empty while the current row is the root row.
    case 8231:
      if (GetCurrentItem() != m_rootRow || !m_rootRow)
        text = LvReportNumber(ZRNumber(top->GetTypeLevel()), picture);
      return true;
    case 8232: {
      const ZRString shortText = top->GetKurzText();
      // The prefix is set only before real text, so an empty short text stays empty.
      text = shortText.IsEmpty() ? ZRString() : ZRString("{\\KT}") + shortText;
      return true;
    }
    case 8233: text = LvReportNumber(ZRNumber(top->GetGesamtPreis(k, q)), picture); return true;
    case 8234: text = LvReportNumber(ZRNumber(top->GetEKTGesamtSum(k, q)), picture); return true;
    case 8235:
      text = top->GetOrdnungsZahl();
      // Without an OZ structure the caller's separator is left as it was.
      if (ZRStructure* structure = OzStructure()) ozText = structure->GetTrenner(0);
      return true;
    // Only 19994 gets here, since the first switch lets no other id through. It uses the fixed
    // category 1 instead of parameter 1, and an empty part counts as zero in the sum.
    default: {
      const ZRCurrencyNumber sum = theCurrencyConversionManager.AddInVTW(
          top->GetGesamtPreisVTW(1, q).ValueOrZero(), top->GetGesamtPreisOhneAAFVTW(1, q).ValueOrZero(), 0);
      text = LvReportCurrency(ZRFormulaCurrencyNumber(sum), picture);
      return true;
    }
  }
}

// ---- the sub-row bands ----------------------------------------------------------------------------

ZRString ZRLVReportInterface::PageBreakField(unsigned list) {
  // Each list has its own rule, but a missing current row gives the empty text in all of them. The
  // fixed "0" answers come first and override the level comparison.
  ZRLVItem* item = GetCurrentItem();
  if (!item) return ZRString();
  ZRStructure* structure = OzStructure();
  // Without a structure both level counts are 0, and the comparisons below still work.
  const int groupLevels = structure ? structure->GetNumLevel(ZRStructure::LEVEL_GROUP) : 0;
  const int positionLevels = structure ? structure->GetNumLevel(ZRStructure::LEVEL_POSITION) : 0;
  const bool textPos = item->IsLVItemTextPosition() != 0;
  switch (list) {
    case BAND_ROWS:
      if (m_currentRow == 0) return ZRString("0");
      // Leading text positions don't separate an item from its parent: the first real child behind
      // them gets "0" as well.
      if (item->GetParentItem() && LvOnlyTextBefore(item)) return ZRString("0");
      // The flag is set for a row that is no text position and whose level is at most the print
      // level: with print level 2, level 2 sets it and level 3 does not.
      return LvReportFlag(!(item->GetLevel() > m_printLevel || textPos));
    case BAND_ROWS_UNDER:
      if (!item->IsLVItemPosition()) return ZRString();
      if (m_currentRow == 0 || LvIsFirstChild(item)) return ZRString("0");
      // The flag is set only when the print level is exactly one below the group levels; with 3
      // group levels that is 4.
      return LvReportFlag(groupLevels + 1 == m_printLevel);
    default: {
      if (LvIsFirstChild(item)) return ZRString("0");
      // Places the row below all group and position levels. With 3 group levels, 1 position level
      // and type level 0 this is 5, so print level 5 sets the flag and 4 does not.
      const int level = positionLevels + groupLevels + item->GetTypeLevel() + 1;
      return LvReportFlag(!(level > m_printLevel || textPos));
    }
  }
}

bool ZRLVReportInterface::GetSubRowField(unsigned id, const ZRString& picture, ZRString& /*ozText*/, ZRString& text) {
  // Answered before the item is looked up and for any list; a missing row then yields an empty
  // text but still true. The other ids are served only in lists 4670 and 4671.
  if (id == 3380) {
    text = PageBreakField(m_currentList);
    return true;
  }
  ZRLVItem* item = GetCurrentItem();
  if (!item) return false;
  if (m_currentList == BAND_ROWS_UNDER) return GetUnderRowField(item, id, picture, text);
  if (m_currentList == BAND_ROWS_SUB) return GetSubRowItemField(item, id, picture, text);
  return false;
}

bool ZRLVReportInterface::GetUnderRowField(ZRLVItem* row, unsigned id, const ZRString& picture, ZRString& text) {
  auto* position = dynamic_cast<ZRLVPosition*>(row);
  text = ZRString();
  // In this band every id counts as answered: other rows, and ids not listed below, give the empty
  // text set above.
  if (!position || !position->IsLVItemPosition()) return true;
  ZRLVNachtragItem* supplement = position->GetNachtragItem();
  auto* nu = dynamic_cast<ZRLVNUPosition*>(position);
  // The cast alone is not enough: the position must also report itself as an NU item position, or
  // the 199xx fields that use it stay empty.
  const bool nuPosition = nu && nu->IsLVNUItemPosition();
  switch (id) {
    case 2855:
    case 10589: {
      ZRLVLeistungsItem* previous = position->GetVorwert();
      text = previous ? previous->GetOrdnungsZahl() : ZRString();
      return true;
    }
    case 7833:
      // The order decides, as the first kind that applies wins; a position of none of the four
      // kinds keeps the empty text.
      if (position->IsVertrag()) {
        text = ZRString("V");
      } else if (position->IsErloes()) {
        text = ZRString("E");
      } else if (position->IsGemeinkosten()) {
        text = ZRString("G");
      } else if (position->IsNU()) {
        text = ZRString("N");
      }
      return true;
    case 8045: {
      ZRLVPosition* revenue = position->GetErloesPos();
      text = revenue ? revenue->GetOrdnungsZahl() : ZRString();
      return true;
    }
    case 9711: text = LvReportInteger(position->IsZuschlagsfrei() ? 1 : 0); return true;
    case 10004: text = LvReportInteger(position->GetFlag(3) == 'R' ? 1 : 0); return true;
    case 13959:
      if (supplement) text = supplement->GetLfdNr() + ZRString(" ") + supplement->GetBezeichnung();
      return true;
    case 14141:
      if (supplement) {
        text = LoadResourceOrEmpty(supplement->GetOption(2) ? 14138 : 14139);
        // Texts longer than three characters are cut to three and a period: "abcdef" becomes
        // "abc.", while "abc" stays as it is.
        if (text.GetLength() > 3) text = text.substr(0, 3) + ".";
      }
      return true;
    case 14142:
      if (ZRAnspruchsart* claim = position->GetAnspruchsArt())
        text = claim->GetBezeichnung() + ZRString(" ") + claim->GetKey();
      return true;
    case 14255:
      if (supplement) text = ZRLVNachtragItem::GetStatusText(supplement->GetStatus());
      return true;
    case 19904:
    case 19905:
    case 19906:
    case 19907:
    case 19908:
    case 19909:
    case 19910:
      // The id itself selects which of the seven strings is returned, so these ids must stay in
      // step with GetHerkunftSpezString.
      if (nuPosition) text = nu->GetHerkunftSpezString(static_cast<long>(id));
      return true;
    case 19913:
      if (nuPosition) text = LvReportCurrencyText(ZRCurrencyNumber(nu->GetRueckKostEinheit(), ZRString()), picture);
      return true;
    case 19915:
      if (nuPosition) text = nu->GetRueckBieterName();
      return true;
    case 19916:
      if (nuPosition) text = nu->GetRueckInfo();
      return true;
    case 20948: text = position->GetOriginLV(); return true;
    case 20997: text = position->GetVorwertOz(); return true;
    case 21869: text = LvReportInteger(position->HasEigenleistungN() ? 1 : 0); return true;
    default: return true;
  }
}

bool ZRLVReportInterface::GetSubRowItemField(ZRLVItem* row, unsigned id, const ZRString& /*picture*/, ZRString& text) {
  // Takes any service item, not just positions as band 4670 does, and likewise answers true with
  // an empty text for ids it doesn't list.
  auto* item = dynamic_cast<ZRLVLeistungsItem*>(row);
  text = ZRString();
  if (!item) return true;
  switch (id) {
    case 2855: {
      ZRLVLeistungsItem* previous = item->GetVorwert();
      text = previous ? previous->GetOrdnungsZahl() : ZRString();
      return true;
    }
    case 7384: text = LvReportInteger(item->IsMengenbezug() ? 1 : 0); return true;
    case 20948: text = item->GetOriginLV(); return true;
    case 20997: text = item->GetVorwertOz(); return true;
    default: return true;
  }
}

// ---- group children (band 5751) -------------------------------------------------------------------

bool ZRLVReportInterface::GetSubgroupField(unsigned id, const ZRString& picture, ZRString& text) {
  ZRLVItem* item = GetCurrentItem();
  // The cursor is checked against the current row's children on each read, so one that is out of
  // range gives no child instead of a bad index.
  ZRLVItem* child = item && m_subgroupCursor >= 0 && m_subgroupCursor < item->GetNumChilds()
                        ? item->GetChildItemAt(m_subgroupCursor)
                        : nullptr;
  // A child that is no group is not skipped here; its fields come out empty.
  auto* group = child && child->IsLVItemGroup() ? dynamic_cast<ZRLVLeistungsItem*>(child) : nullptr;
  text = ZRString();
  if (!group) return true;
  const unsigned char q = GetParamMengenTyp();
  const int k = GetParamSummenTyp();
  switch (id) {
    case 4830: text = group->GetPositionsArt1(); return true;
    case 5766: text = group->GetOrdnungsZahl(); return true;
    case 5786: {
      const ZRString shortText = group->GetKurzText();
      text = shortText.IsEmpty() ? ZRString() : ZRString("{\\KT}") + shortText;
      return true;
    }
    case 8272: text = LvReportNumber(ZRNumber(group->GetGesamtPreis(k, q)), picture); return true;
    // The category is fixed at 1 here, while 8272 follows report parameter 1; the two can
    // therefore show different sums.
    case 12155: text = LvReportCurrency(ZRFormulaCurrencyNumber(group->GetGesamtPreisVTW(1, q)), picture); return true;
    case 23427: text = LvReportFlag(group->MustBracketGP(q, 1)); return true;
    default: return true;
  }
}
