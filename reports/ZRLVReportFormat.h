#pragma once
// How the LV report's fields turn values into texts (the kinds of text the
// field tables name); shared by the files of the LV report's field catalogue.

#include "support/ZRCurrencyNumber.h"
#include "support/ZRFormulaNumber.h"
#include "support/ZRNumber.h"
#include "support/ZRString.h"

namespace lvreport_fmt {

// Number: a formula number by the picture ("&&&" for an empty value that
// carries a formula; an empty picture gives all decimals).
ZRString LvReportNumber(const ZRFormulaNumber& value, const ZRString& picture);
ZRString LvReportNumber(const ZRNumber& value, const ZRString& picture);
// Number text: a plain number through its picture text.
ZRString LvReportNumberText(const ZRNumber& value, const ZRString& picture);
// Currency: a formula currency number by the picture.
ZRString LvReportCurrency(const ZRFormulaCurrencyNumber& value, const ZRString& picture);
// Currency text: an empty value is not formatted.
ZRString LvReportCurrencyText(const ZRCurrencyNumber& value, const ZRString& picture);
ZRString LvReportFlag(bool on);
ZRString LvReportInteger(long value);
// The product of two numbers, empty when either is.
ZRNumber LvReportTimes(const ZRNumber& a, const ZRNumber& b);
// The number of the value as text by the picture "0000".
ZRString LvReportFourDigits(long value);

}  // namespace lvreport_fmt
