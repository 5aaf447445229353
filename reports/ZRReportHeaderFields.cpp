/*
 * Answers the header fields that depend only on the LV, its basic data or the calculation
 * currency. The result tells whether the field id is known here, not whether a value exists: a
 * known field without an LV still gives true.
 */
#include "reports/ZRReportHeaderFields.h"

#include "fields/ZRLVInterface.h"
#include "lv/ZRLV.h"
#include "lv/ZRLVGrunddaten.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "platform/ZRDataFilter.h"

namespace korvel::reports {

bool GetLVHeaderField(ZRLV* lv, unsigned fieldId, const ZRString& picture, ZRString& text) {
  // Fetched once for the fields 7174 and 7437; null without an LV, which makes both texts empty.
  ZRLVGrunddaten* basics = lv ? lv->GetLVGrunddaten() : nullptr;
  switch (fieldId) {
    case 4371: text = lv ? lv->GetProjektName() : ZRString(); return true;
    case 5817: text = lv ? lv->GetProjektNummer() : ZRString(); return true;
    case 12548: text = lv ? lv->GetAkquisitionNr() : ZRString(); return true;
    case 5979: text = lv ? lv->GetAngebotNr() : ZRString(); return true;
    case 5980: text = lv ? lv->GetAuftragNr() : ZRString(); return true;
    case 5981: text = lv ? lv->GetProjektBemerkung() : ZRString(); return true;
    case 5982: text = lv ? lv->GetProjektHauptniederlassung() : ZRString(); return true;
    case 5983: text = lv ? lv->GetProjektNiederlassung() : ZRString(); return true;
    case 7174: text = basics ? basics->GetBearbeiter() : ZRString(); return true;
    case 7437: {
      const ZRDate date = basics ? basics->GetStichtagNeu() : ZRDate();
      // An invalid or missing date gives an empty text rather than being formatted with the
      // picture.
      text = date.IsValid() ? date.Format(picture) : ZRString();
      return true;
    }
    case 5335: text = lv ? lv->GetName() : ZRString(); return true;
    case 10395: text = theCurrencyConversionManager.GetBOKeyKAW(); return true;
    // The filter of the LV: whether it is filtered, its name and its text.
    case 7707: text = lv ? ZRNumber(lv->IsFiltered()).GetTextWithFormat(picture) : ZRString(); return true;
    case 4506: text = lv ? lv->GetFilterName() : ZRString(); return true;
    case 5281: {
      // The filter text comes from the LV's field interface, which may be null even when the LV
      // exists.
      ZRLVInterface* fields = lv ? lv->GetLVInterface() : nullptr;
      text = fields ? fields->GetFilterString() : ZRString();
      return true;
    }
    // The key of the calculation currency, also without an LV.
    case 8997: text = theCurrencyConversionManager.GetBOKeyKAW(); return true;
    // Always one character; a missing LV counts as '0'.
    case 11828: text = ZRString(1, lv && lv->IsAuftragsLV() ? '1' : '0'); return true;
    // The text is left untouched, so a caller can go on to resolve the field elsewhere.
    default: return false;
  }
}

}  // namespace korvel::reports
