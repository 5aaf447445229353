#pragma once
// A text dump of everything an LV's calculation computed, for developers: a
// line per item, calculation mode, quantity type and value, every number
// written with the bits of its double. Two dumps of the same LV compare
// equal exactly when every computed value is bit for bit the same, so a
// change meant to keep the results (a faster road) is proved by dumping an
// LV before and after it and comparing the texts (`korvel calcdump`).
//
// Only reads: the dump walks the item tree in pre-order and asks each item's
// calc item of every calculation mode the LV computes; the LV's mode is put
// back on every path. Empty values and empty tables are left out.

#include <string>

class ZRLV;

namespace korvel {

// Appends the dump of the LV's computed values to out. Without an item tree
// nothing is appended.
void AppendCalcDump(ZRLV& lv, std::string& out);

// Appends the dump of what the calculation computed along the LV's active
// GLD: a line per node whose item the GLD's walk calculates (its groups, its
// root, the position of a holder leaf), named by the node's place in the
// GLD's tree. Without an active GLD nothing is appended.
void AppendGldCalcDump(ZRLV& lv, std::string& out);

// The dump of every LV of a project file, opened read-only: each LV's tree
// is loaded (which calculates it) and dumped after a line naming it. Raises
// ZRException when the file cannot be opened or an LV cannot be read.
std::string CalcDumpOfProject(const std::string& path);

}  // namespace korvel
