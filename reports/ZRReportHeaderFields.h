#pragma once
// The header fields of the LV reports: project, LV and basic-data values that
// every report source over an LV prints the same way. A source asks here
// first and serves its own fields when this answers false.

#include "support/ZRString.h"

class ZRLV;

namespace korvel::reports {

// The text of a header field of the LV by the picture; false for an id that
// is no header field (text untouched). A missing LV or value gives the empty text.
bool GetLVHeaderField(ZRLV* lv, unsigned fieldId, const ZRString& picture, ZRString& text);

}  // namespace korvel::reports
