#pragma once
// The sample project of the korvel host: a project file with one LV of groups
// and positions, saved, then read back over a new connection and printed as
// an indented tree (OZ and short text per item).

#include <string>

#include "platform/ZRObjIdUtil.h"
#include "support/ZRString.h"

class ZRLV;
class ZRDatabase;

namespace korvel {

// The tree of the LV, one line per item below the root: two blanks per level,
// then the OZ, a blank and the short text; the first line is "LV <name>".
std::string FormatLVTree(ZRLV& lv);

// Saves the sample LV "Rohbau" with its groups and positions into the
// project; answers its object id.
ZRPObjId SaveSampleLV(ZRDatabase& db);

// Creates the project file (refused when the file exists), saves the sample
// LV, reopens the file and answers the printed tree. Raises the platform's
// ZRException on a failure; the file is then left as the failure found it.
std::string WriteSampleProject(const ZRString& path);

}  // namespace korvel
