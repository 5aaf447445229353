#pragma once
// What the items ask of the OZ structure beyond its level table: cutting an
// OZ into its level parts (refusing an OZ that does not fit), the separator
// text before an item's level, and converting an OZ to a structure.
//
// The cutting rule: for an item at structure level b, the parts 0 .. b-1 end
// at the separator that opens the next level (the structure's text before
// that level); everything after the last of them is the item's own part,
// which may carry an index after the level's index separator. An OZ with a
// missing or empty part, a wrong separator, or a separator in its own part
// other than one index separator followed by an index does not fit: the
// cutting raises ZRStructureOzException.

#include <vector>

#include "platform/ZRStructure.h"
#include "support/ZRException.h"

// Options of ConvertOZ (the items pass the value 5).
struct ConvertOzOptions {
  int value = 5;
};

class ZRStructureOzException : public ZRException {
 public:
  ZRStructureOzException(const ZRString& method, const ZRString& oz) : ZRException("ZRStructure", method), m_oz(oz) {}
  ZRString ErrorString() const override { return "OZ does not fit the structure: " + m_oz; }
  const ZRString& GetOz() const { return m_oz; }

 private:
  ZRString m_oz;
};

// The level parts of `oz` up to and including `level` (see above); an empty
// OZ gives no parts. Raises ZRStructureOzException for a misfit or a level
// outside the structure.
void SeparateLevelsRaw(const ZRStructure& structure, const ZRString& oz, std::vector<ZRString>& parts, int level);
// The same cut; kept as the filled form the items use for their own part.
void SeparateLevelsRawFilled(const ZRStructure& structure, const ZRString& oz, std::vector<ZRString>& parts,
                             int level);

// Joins level parts cut by SeparateLevelsRaw for an item at `level` again:
// the text before each part's level (none before the first level) and the part.
ZRString BuildOZString(const ZRStructure& structure, const std::vector<ZRString>& parts, int level);

// The separator text before the level of an item (level type, depth in the
// tree, zero-based type level); empty for the first level or no such level.
ZRString GetPreLevelChar(const ZRStructure& structure, int levelType, int depth, int typeLevel);

// Converts `oz` in place to `target`: the parts (split at any separator) are
// filled to their level's length and joined with the target's separators; an
// index goes after the target's index separator. Non-zero when the text
// changed. Raises ZRStructureOzException when the OZ has not level + 1 parts
// (plus an index), a part is too long, or a numeric level holds a non-digit.
int ConvertOZ(const ZRStructure& target, ZRString& oz, const ZRStructure* source, int level,
              const ConvertOzOptions* options, int flag);
