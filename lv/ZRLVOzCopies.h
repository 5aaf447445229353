#pragma once
// Items copied in below an item of the LV (the values of a previous value
// taken over as internal positions) are numbered below it from its OZ. The
// check tells beforehand whether that numbering can give each of them an OZ
// of its own, so an operation can refuse before it changes anything.

#include "support/ZRString.h"

class ZRLV;
class ZRLVItem;
class ZRLVLeistungsItem;

namespace korvel {

// Why the children of `holder` (a copy not in any tree) could not be
// numbered once they stood, in order, after the children `parent` has, with
// the LV's structure grown by the internal levels they need; empty when they
// can.
ZRString OzProblemBelow(ZRLV& lv, ZRLVLeistungsItem& parent, ZRLVItem& holder);

}  // namespace korvel
