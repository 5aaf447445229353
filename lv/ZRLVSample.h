#pragma once
// The sample project of the korvel host: a project file with one LV of
// groups, positions with units and quantities, text positions and internal
// positions priced by cost-estimate lines, saved, then read back over a new
// connection, printed as an indented tree and, for an LV kind that
// calculates, recalculated and printed with its prices.

#include <string>

#include "platform/ZRObjIdUtil.h"
#include "support/ZRString.h"

class ZRLV;
class ZRDatabase;

namespace korvel {

// The tree of the LV, one line per item below the root: two blanks per level,
// then the OZ (a text position has none) and the short text; a position item
// with a quantity or unit adds " | ", its quantity and unit (an internal
// position its total quantity, the product of the quantities up to its
// position). The first line is "LV <name>".
std::string FormatLVTree(ZRLV& lv);

// Makes the LV of the sample (of the kind the caller wants priced); null
// makes a plain LV.
using SampleLVFactory = ZRLV* (*)();

// Fills `lv` (new, of any kind) as the sample LV "Rohbau" and saves it into
// the project with its master data: its items with their units, a cost
// structure of main cost types with rates and allocations, cost-estimate
// lines in EUR and CHF, an AAF factor on a group, and a breakdown structure
// (GLD "Bauabschnitte": groups A and B with B1 below it, the earthworks'
// positions in A, the basement walls' in B1). `morePositions` adds
// that many numbered positions without lines, in groups of 200, each with
// two internal positions. An LV without object id gets one.
void SaveSampleLV(ZRDatabase& db, ZRLV& lv, int morePositions);
// The same with an LV that `makeLV` makes (plain when null), which takes the
// first object id of a new project. Answers the LV's object id.
ZRPObjId SaveSampleLV(ZRDatabase& db, int morePositions = 0, SampleLVFactory makeLV = nullptr);

// What a caller prints of the sample LV read back, after its tree; empty
// for nothing.
using SampleLVPrinter = std::string (*)(ZRLV&);

// Creates the project file (refused when the file exists), saves the sample
// LV, reopens the file and answers the printed tree; what `printLV` answers
// for the LV read back follows after an empty line. Raises the platform's ZRException on a
// failure; the file is then left as the failure found it.
std::string WriteSampleProject(const ZRString& path, int morePositions = 0, SampleLVFactory makeLV = nullptr,
                               SampleLVPrinter printLV = nullptr);

}  // namespace korvel
