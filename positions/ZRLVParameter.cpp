// Formula parameters: the row of LVFORMELPARM and the substitution of
// parameter values into formula texts.

#include "positions/ZRLVParameter.h"

#include "items/ZRLVItem.h"
#include "lv/ZRLV.h"
#include "platform/ZRBO.h"

// Holds one formula parameter as a database row and writes parameter values into formula texts.
// The setters compare first and then report a change through SetModified, which passes it on to
// the position the row refers to. The substitution functions work apart from the row class: they
// ask an item for each value by name, so they need no row themselves. Both FormulaSetParamToValue
// overloads run through one template, which edits a copy of the formula text and stores it only at
// the end.
ZR_IMPLEMENT_DYNCREATE(ZRLVParameter, ZRPrjItem, 17606)

namespace {
constexpr const char* kParamTable = "LVFORMELPARM";
// A substituted formula longer than this is replaced by its value.
constexpr int kMaxFormulaText = 220;
}  // namespace

ZRLVParameter::ZRLVParameter() { m_posRef.SetOwner(this); }

ZRLVParameter::ZRLVParameter(const ZRLVParameter& other) : ZRPrjItem(other) {
  // The owner is set before Copy, because the setters there reach m_posRef through SetModified and
  // GetPosRef.
  m_posRef.SetOwner(this);
  Copy(other);
}

void ZRLVParameter::Copy(const ZRLVParameter& source) {
  if (&source == this) return;
  SetBezeichnung(source.m_bezeichnung);
  SetKennzeichen(source.m_kennzeichen);
  SetWert(source.m_wert);
  SetFlag(source.m_flag);
}

void ZRLVParameter::DoDataExchange(ZRDataExchange& dx) {
  const unsigned short cls = m_classId;
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange(kParamTable, "LVREF", "m_foreignKey", m_foreignKey, cls);
  m_posRef.HandleKeytabThis(dx, kParamTable, "LVPOSREF", "ZRLVLeistungsItem", "m_posRef", nullptr, this, cls);
  dx.Exchange(kParamTable, "BEZ", "m_bezeichnung", m_bezeichnung, cls);
  dx.Exchange(kParamTable, "WERT", "m_wert", m_wert, cls);
  dx.Exchange(kParamTable, "KENNZ", "m_kennzeichen", m_kennzeichen, cls);
  dx.Exchange(kParamTable, "FLAG", "m_flag", m_flag, cls);
}

void ZRLVParameter::SetWert(const ZRNumber& value) {
  // Empty and zero are different values here: going from empty to 0 is a change, from empty to
  // empty is not. Raw values are compared only when both sides are filled.
  const bool same = value.IsEmpty() || m_wert.IsEmpty() ? value.IsEmpty() == m_wert.IsEmpty()
                                                        : value.GetRawValue() == m_wert.GetRawValue();
  if (same) return;
  m_wert = value;
  SetModified(1);
  if (ZRLVItem* item = GetPosRef())
    if (ZRLV* lv = item->GetLv()) lv->SetModified(1);
}

ZRLVItem* ZRLVParameter::GetPosRef() {
  // With neither a description nor an object id there is nothing to resolve, so Get is not called.
  if (!m_posRef.GetDescription() && korvel::pid::IsNull(m_posRef.GetObjId())) return nullptr;
  return m_posRef.Get();
}

void ZRLVParameter::SetPosRef(ZRLVItem* item) {
  if (GetPosRef() == item) return;
  // Assigned before SetModified, so the newly set position is the one marked modified.
  m_posRef = item;
  SetModified(1);
}

void ZRLVParameter::SetBezeichnung(const ZRString& text) {
  if (text == m_bezeichnung) return;
  m_bezeichnung = text;
  SetModified(1);
}

void ZRLVParameter::SetKennzeichen(const ZRString& text) {
  if (text == m_kennzeichen) return;
  m_kennzeichen = text;
  SetModified(1);
}

void ZRLVParameter::SetModified(int) {
  ZRPrjItem::SetModified(1);
  if (ZRLVItem* item = GetPosRef()) item->SetModified(1);
}

ZRBO* ZRLVParameter::GetBo() {
  ZRLVItem* item = GetPosRef();
  return item ? item->GetBo() : nullptr;
}

// ---- substitution ------------------------------------------------------------------------------

bool SubstituteParameterValues(ZRString& text, ZRLVItem* item) {
  bool replaced = false;
  int p = text.Find('&');
  while (p >= 0) {
    const int q = text.Find('&', p + 1);
    if (q < 0) break;
    const ZRString name = text.Mid(p + 1, q - p - 1);
    // Names already replaced before an "&&" stay replaced, and the result is still true.
    if (name.IsEmpty()) break;
    const ZRNumber value = item ? item->GetParamValue(name) : ZRNumber();
    const ZRString valueText = value.Output(-1, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1);
    const ZRString search = "&" + name + "&";
    const ZRString replacement = " #" + name + "=#" + valueText;
    // Each pass takes two ampersands out of the text, so the walk ends.
    text.ReplaceAll(search.c_str(), replacement.c_str());
    replaced = true;
    // The search resumes at the old place. For "2*&L&" p is 2, and the inserted " #L=#3,5" is
    // passed over since it holds no ampersand.
    p = text.Find('&', p);
  }
  return replaced;
}

namespace {
template <class FormulaNumber>
bool SetParamToValueOf(FormulaNumber& number, const ZRNumber& value, ZRLVItem* item) {
  if (!number.HasFormula() || value.IsEmpty()) return false;
  ZRString text = number.GetFormulaText();
  if (!SubstituteParameterValues(text, item)) return false;
  // 220 characters are still kept, 221 are not. The number is untouched so far, so GetText gives
  // its text from before the substitution.
  if (static_cast<int>(text.GetLength()) > kMaxFormulaText)
    text = "##" + number.GetText(-1, ZRNumber::TextNumber, ZRNumber::AlignLeft, -1);
  number.SetFormulaText(text);
  return true;
}
}  // namespace

bool FormulaSetParamToValue(ZRFormulaNumber& number, ZRLVItem* item) {
  return SetParamToValueOf(number, number, item);
}

bool FormulaSetParamToValue(ZRFormulaCurrencyNumber& number, ZRLVItem* item) {
  return SetParamToValueOf(number, number.GetValue(), item);
}
