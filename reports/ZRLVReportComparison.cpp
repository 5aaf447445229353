// The LV report's fields of the LV comparison bands: the comparison's header
// (columns, names, the report name and type kept in the settings) and the
// fields of the compared, new and deleted rows.

#include "evaluation/ZRLVVerglItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"
#include "reports/ZRLVReportFormat.h"
#include "reports/ZRLVReportInterface.h"
#include "support/ZRRegistry.h"

using namespace lvreport_fmt;

namespace {

// A value under the comparison's settings key of the current user. Read
// only: a missing key or value gives the empty text and nothing is created.
ZRString LvComparisonSetting(const char* name) {
  ZRRegistry registry(ZRRegistry::kVendorUser, ZRString("LV-Vergleich"));
  ZRString value;
  if (!registry.GetValue(name, value)) return ZRString();
  return value;
}

// The comparison-column bit a header field asks for; 0 for other ids.
long LvComparisonColumnBit(unsigned id) {
  switch (id) {
    case 22300: return 1;
    case 22295: return 2;
    case 22296:
    case 22297:
    case 22339: return 4;
    case 22298: return 8;
    case 22299: return 16;
    case 23972: return 32;
    case 23973: return 64;
    case 23974: return 128;
    case 23975: return 256;
    case 24002: return 512;
    case 24003: return 1024;
    case 24004: return 2048;
    default: return 0;
  }
}

}  // namespace

bool ZRLVReportInterface::GetComparisonField(unsigned id, const ZRString& picture, ZRString& text) {
  ZRLV* lv = GetLV();
  if (const long bit = LvComparisonColumnBit(id)) {
    text = LvReportFlag((m_comparisonColumns & bit) != 0);
    return true;
  }
  switch (id) {
    case 22304: text = lv ? lv->GetVerglLV() : ZRString(); return true;
    case 22305: text = lv ? lv->GetMngtypBLV() : ZRString(); return true;
    case 22306: text = lv ? lv->GetMngtypVLV() : ZRString(); return true;
    case 24014: {
      ZRLV* compared = lv ? lv->GetVerglLVPtr() : nullptr;
      ZRBOCategory* category = compared ? compared->GetCategory() : nullptr;
      text = category ? category->GetName() : ZRString();
      return true;
    }
    case 22321: text = LvComparisonSetting("Berichtsname"); return true;
    case 22322: text = LvComparisonSetting("Berichtstyp"); return true;
    default: break;
  }
  const ZRPtrArray<ZRLVVerglItem*>* rows = nullptr;
  int counter = 0;
  switch (m_currentList) {
    case BAND_COMPARISON: rows = &m_comparison; counter = m_counter22280; break;
    case BAND_COMPARISON_NEW: rows = &m_comparisonNew; counter = m_counter22592; break;
    case BAND_COMPARISON_DELETED: rows = &m_comparisonDeleted; counter = m_counter22593; break;
    default: return false;
  }
  if (counter < 0 || counter >= rows->GetSize()) return false;
  const ZRLVVerglItem* row = rows->GetAt(counter);
  if (!row) return false;
  switch (id) {
    case 22281: text = row->GetOZ(); return true;
    case 22282: text = row->GetKT(); return true;
    case 22289: text = row->GetP1(); return true;
    case 22290: text = row->GetP2(); return true;
    case 22292: text = row->GetEinheit(); return true;
    case 22293: text = row->GetLT(); return true;
    case 22294: text = row->GetLVTyp(); return true;
    case 22302: text = row->GetTxtMngTyp(); return true;
    case 22303: text = row->GetTxtMenge(); return true;
    case 22338: text = row->GetPE(); return true;
    case 22595: {
      // A "B" row without counterpart counts as one whose counterpart differs.
      const ZRLVVerglItem* other = row->GetVerglItemPtr();
      const bool zero = row->GetLVTyp() == "B" && row->m_further[0] != 0 && other && other->m_further[2] == 0;
      text = zero ? ZRString("0") : ZRString("1");
      return true;
    }
    case 23976: text = LvReportCurrencyText(row->GetEpVTW(), picture); return true;
    case 23977: text = LvReportCurrencyText(row->GetGpVTW(), picture); return true;
    case 23978: text = LvReportCurrencyText(row->GetEktKAW(), picture); return true;
    case 23979: text = LvReportCurrencyText(row->GetGktKAW(), picture); return true;
    case 24005: text = row->GetFreeString(); return true;
    case 24006: text = LvReportNumberText(row->GetFreeNumber(), picture); return true;
    case 24007: text = LvReportCurrencyText(row->GetFreeNumberTRW(), picture); return true;
    default: return false;
  }
}
