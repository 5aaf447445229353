#pragma once
// The sample project of the korvel host: a project file with one LV of
// groups, positions with units and quantities, text positions and internal
// positions, saved, then read back over a new connection and printed as an
// indented tree.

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

// Saves the sample LV "Rohbau" with its items and their units into the
// project; `morePositions` adds that many numbered positions, in groups of
// 200, each with two internal positions. Answers the LV's object id.
ZRPObjId SaveSampleLV(ZRDatabase& db, int morePositions = 0);

// Creates the project file (refused when the file exists), saves the sample
// LV, reopens the file and answers the printed tree. Raises the platform's
// ZRException on a failure; the file is then left as the failure found it.
std::string WriteSampleProject(const ZRString& path, int morePositions = 0);

}  // namespace korvel
