/*
 * Cuts an OZ into its level parts, joins such parts again and rewrites an OZ in the form a
 * structure prescribes. Cutting and converting share one rule: a valid separator character other
 * than a blank ends a part, so fill blanks stay inside it. SeparateLevelsRaw insists on the right
 * separator in each place, while ConvertOZ splits at any of them and writes the target's own.
 */
#include "platform/ZRStructureOz.h"

#include <cctype>

namespace {
// Blanks are fill characters when cutting, never separators.
bool IsCutSeparator(char c) { return c != ' ' && ZRStructure::IsValidSepChar(c); }
}  // namespace

void SeparateLevelsRaw(const ZRStructure& structure, const ZRString& oz, std::vector<ZRString>& parts, int level) {
  parts.clear();
  if (oz.empty()) return;
  if (!structure.IsValidLevelNumber(level)) throw ZRStructureOzException("SeparateLevelsRaw", oz);
  const std::size_t n = oz.size();
  std::size_t pos = 0;
  for (int i = 0; i < level; ++i) {
    std::size_t j = pos;
    while (j < n && !IsCutSeparator(oz[j])) ++j;
    // Refuses a part that no separator ends and an empty part, such as the second one of 01..20
    // cut at level 2.
    if (j >= n || j == pos) throw ZRStructureOzException("SeparateLevelsRaw", oz);
    const ZRString pre = structure.GetPreText(i + 1);
    if (!pre.empty() && oz.compare(j, pre.size(), pre) != 0) throw ZRStructureOzException("SeparateLevelsRaw", oz);
    parts.push_back(oz.substr(pos, j - pos));
    // With no text set before the next level, whichever separator was found counts and one
    // character is skipped.
    pos = j + (pre.empty() ? 1 : pre.size());
  }
  if (pos >= n) throw ZRStructureOzException("SeparateLevelsRaw", oz);
  ZRString own = oz.substr(pos);
  const char idxSep = structure.GetIdxSepChar(level);
  int separators = 0;
  for (std::size_t k = 0; k < own.size(); ++k) {
    if (!IsCutSeparator(own[k])) continue;
    ++separators;
    // With '-' as the level's index separator an own part 0020-A passes, while 0020-, -A and
    // 0020-A-B are refused.
    if (separators > 1 || idxSep == 0 || own[k] != idxSep || k == 0 || k + 1 == own.size())
      throw ZRStructureOzException("SeparateLevelsRaw", oz);
  }
  parts.push_back(own);
}

void SeparateLevelsRawFilled(const ZRStructure& structure, const ZRString& oz, std::vector<ZRString>& parts,
                             int level) {
  SeparateLevelsRaw(structure, oz, parts, level);
}

ZRString BuildOZString(const ZRStructure& structure, const std::vector<ZRString>& parts, int level) {
  ZRString out;
  // The last part belongs to `level`, the others count back from it: one part at level 2 starts at
  // 2, three parts start at 0.
  const int first = level - static_cast<int>(parts.size()) + 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int at = first + static_cast<int>(i);
    if (i > 0) out += at > 0 ? structure.GetPreText(at) : ZRString(".");
    out += parts[i];
  }
  return out;
}

ZRString GetPreLevelChar(const ZRStructure& structure, int levelType, int /*depth*/, int typeLevel) {
  const int level = structure.GetLevel(levelType, typeLevel);
  return level > 0 ? structure.GetPreText(level) : ZRString();
}

int ConvertOZ(const ZRStructure& target, ZRString& oz, const ZRStructure* /*source*/, int level,
              const ConvertOzOptions* /*options*/, int /*flag*/) {
  if (oz.empty()) return 0;
  if (!target.IsValidLevelNumber(level)) throw ZRStructureOzException("ConvertOZ", oz);
  std::vector<ZRString> parts;
  ZRString current;
  for (char c : oz) {
    if (IsCutSeparator(c)) {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  parts.push_back(current);
  const std::size_t levels = static_cast<std::size_t>(level) + 1;
  ZRString index;
  // One part more than the levels need is taken as the index: at level 1, 1.20.A gives three parts
  // where two are due, so A is set aside.
  if (parts.size() == levels + 1 && target.GetIdxSepChar(level) != 0) {
    index = parts.back();
    parts.pop_back();
    if (index.empty()) throw ZRStructureOzException("ConvertOZ", oz);
  }
  if (parts.size() != levels) throw ZRStructureOzException("ConvertOZ", oz);
  ZRString out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int l = static_cast<int>(i);
    ZRString part = parts[i];
    part.Trim();
    const int length = target.GetLevelLength(l);
    if (part.empty() || static_cast<int>(part.size()) > length) throw ZRStructureOzException("ConvertOZ", oz);
    if (target.IsNumeric(l)) {
      for (char c : part)
        if (!std::isdigit(static_cast<unsigned char>(c))) throw ZRStructureOzException("ConvertOZ", oz);
    }
    if (static_cast<int>(part.size()) < length) {
      // Numbers are filled on the left, other parts on the right: a numeric 20 at length 4 with
      // fill character 0 becomes 0020.
      const ZRString fill(length - part.GetLength(), target.GetFillChar(l));
      part = target.IsNumeric(l) ? fill + part : part + fill;
    }
    if (i > 0) {
      const ZRString pre = target.GetPreText(l);
      out += pre.empty() ? ZRString(".") : pre;
    }
    out += part;
  }
  if (!index.empty()) {
    out.push_back(target.GetIdxSepChar(level));
    out += index;
  }
  // The caller's text is written only after this point, so an exception above leaves it as it was.
  if (out == oz) return 0;
  oz = out;
  return 1;
}
