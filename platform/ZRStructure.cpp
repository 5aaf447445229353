/*
 * Describes the shape of OZ texts level by level and uses it to split, fill, check, step and
 * compare them. m_levels is the state the work rests on: it is built from a mask, merged from
 * other structures or decoded from a stored text, and the mask is not read again after that. The
 * formatting and stepping methods cut a text into parts, match each part to a zero-based level,
 * and write the caller's text only at the end, so a refused text stays intact. Setters call
 * SetModified only when a value really changes.
 */
#include "platform/ZRStructure.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ZRDbException.h"
#include "support/ZRStringUtil.h"

ZR_IMPLEMENT_DYNCREATE(ZRStructure, ZRPrjItem, 60020)

namespace {

bool IsGroupChar(char c) { return c >= '1' && c <= '9'; }
// 'I' is left out because it opens no level; the mask check handles it separately.
bool IsLevelChar(char c) { return IsGroupChar(c) || c == 'P' || c == 'X'; }

// Stored form of one level: twelve numbers joined by ",", levels joined by ";";
// characters as their codes, so every separator can be stored.
constexpr int kLevelFields = 12;

// Never returns, so the parser can call it in the middle of a field without any clean-up.
[[noreturn]] void Malformed(const ZRString& text) {
  throw ZRDbException("ZRStructure", "malformed OZ structure levels '" + text + "'");
}

}  // namespace

// The mask text is kept even when it is invalid and yields no levels.
ZRStructure::ZRStructure(const ZRString& mask, int structType) : m_mask(mask), m_structType(structType) {
  BuildLevels();
}

ZRStructure::ZRStructure(const ZRStructure& other, int structType) : ZRStructure(other) {
  m_structType = structType;
}

// Example: level lengths 2,2,4 merged with 2,3,4,2 of matching types give 2,3,4,2. Name, mask and
// the uniqueness flag come from the first non-null entry alone, so afterwards the mask may no
// longer describe the levels.
ZRStructure::ZRStructure(const std::vector<const ZRStructure*>& list, int structType) {
  bool first = true;
  for (const ZRStructure* other : list) {
    if (!other) continue;
    if (first) {
      m_name = other->m_name;
      m_mask = other->m_mask;
      m_levels = other->m_levels;
      m_uniqueOZ = other->m_uniqueOZ;
      first = false;
      continue;
    }
    // Taken before the append below, which starts at the same index. Levels appended from one
    // structure take part in the comparison with the next.
    const std::size_t common = std::min(m_levels.size(), other->m_levels.size());
    for (std::size_t i = 0; i < common; ++i) {
      ZRStructureLevel& mine = m_levels[i];
      const ZRStructureLevel& theirs = other->m_levels[i];
      // Where the types differ, the level found first stays as it is, lengths included.
      if (mine.type != theirs.type) continue;
      mine.length = std::max(mine.length, theirs.length);
      mine.idxLength = std::max(mine.idxLength, theirs.idxLength);
    }
    for (std::size_t i = common; i < other->m_levels.size(); ++i) m_levels.push_back(other->m_levels[i]);
  }
  m_structType = structType;
}

ZRStructure* ZRStructure::CreateDefault() {
  // The caller owns the returned object.
  auto* s = new ZRStructure(ZRString("1122PPPPI"), 0);
  s->m_name = "Standard";
  // Index 2 exists because the mask has three level runs (11, 22, PPPP). A mask cannot express an
  // increment, so it is set afterwards.
  s->m_levels[2].increment = 10;
  return s;
}

// An empty mask passes and leads to a structure without levels.
bool ZRStructure::IsValidMask(const ZRString& mask) {
  bool haveLevel = false;
  for (char c : mask) {
    if (IsLevelChar(c)) haveLevel = true;
    else if (c != 'I' || !haveLevel) return false;
  }
  return true;
}

// Each pass consumes one whole run of equal characters. Neighbouring group levels therefore need
// different digits: "1122" is two levels of 2, "1111" is one level of 4.
void ZRStructure::BuildLevels() {
  m_levels.clear();
  if (!IsValidMask(m_mask)) return;
  const std::size_t n = m_mask.size();
  for (std::size_t i = 0; i < n;) {
    const char c = m_mask[i];
    std::size_t j = i;
    while (j < n && m_mask[j] == c) ++j;
    const int run = static_cast<int>(j - i);
    if (c == 'I') {
      // back() is valid here only because IsValidMask has refused a mask that starts with 'I'.
      m_levels.back().idxLength += run;
    } else {
      ZRStructureLevel level;
      level.type = IsGroupChar(c) ? LEVEL_GROUP : (c == 'P' ? LEVEL_POSITION : LEVEL_INTERN);
      level.length = run;
      // Overrides the struct's default of '.', since nothing stands before the first level.
      level.preChar = m_levels.empty() ? 0 : '.';
      m_levels.push_back(level);
    }
    i = j;
  }
}

void ZRStructure::SetName(const ZRString& name) {
  if (name == m_name) return;
  m_name = name;
  SetModified(1);
}

// The field order must match the indexes DecodeLevels reads. The position level of "Standard"
// becomes "1,4,48,46,1,10,0,0,0,0,1,1": type 1, length 4, fill '0' (48), '.' (46) before it,
// numeric, step 10, four unset characters, index length 1, numeric index.
ZRString ZRStructure::EncodeLevels() const {
  ZRString out;
  // Through unsigned char, because a plain char may be signed; a code above 127 would otherwise be
  // written with a minus sign, which DecodeLevels refuses.
  auto code = [](char c) { return std::to_string(static_cast<unsigned char>(c)); };
  for (const auto& l : m_levels) {
    if (!out.empty()) out += ";";
    out += ZRString(std::to_string(l.type) + "," + std::to_string(l.length) + "," + code(l.fillChar) + "," +
                    code(l.preChar) + "," + (l.numeric ? "1" : "0") + "," + std::to_string(l.increment) + "," +
                    code(l.preChar2) + "," + code(l.postChar) + "," + code(l.postChar2) + "," +
                    code(l.idxSepChar) + "," + std::to_string(l.idxLength) + "," + (l.idxNumeric ? "1" : "0"));
  }
  return out;
}

// Parses into a local vector that replaces m_levels only after the whole text has passed. An empty
// text gives no levels; an empty entry, as between two ";", is malformed.
void ZRStructure::DecodeLevels(const ZRString& text) {
  std::vector<ZRStructureLevel> levels;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(pos, end - pos);
    long v[kLevelFields];
    std::size_t p = 0;
    for (int i = 0; i < kLevelFields; ++i) {
      // The last field runs to the end of the entry, so a thirteenth number leaves a comma inside
      // it and fails the digit test. Six digits at most keep the value within 999999, which fits a
      // long.
      const std::size_t q = i + 1 < kLevelFields ? part.find(',', p) : part.size();
      // Short decimal numbers only: no sign, no overflow.
      if (q == std::string::npos || q == p || q - p > 6) Malformed(text);
      long value = 0;
      for (std::size_t k = p; k < q; ++k) {
        if (!IsAsciiDigit(part[k])) Malformed(text);
        value = value * 10 + (part[k] - '0');
      }
      v[i] = value;
      p = q + 1;
    }
    // LEVEL_ANY is a search value and not a storable type, hence the bound at LEVEL_INTERN. The
    // limit of 64 for the index length is the one SetIdxLength applies.
    if (v[0] > LEVEL_INTERN || v[1] > 64 || v[4] > 1 || v[10] > 64 || v[11] > 1) Malformed(text);
    // These six fields are character codes. Without the bound the cast to char would cut a larger
    // number silently: 302 would turn into 46, a '.'.
    for (int i : {2, 3, 6, 7, 8, 9})
      if (v[i] > 255) Malformed(text);
    ZRStructureLevel l;
    l.type = static_cast<int>(v[0]);
    l.length = static_cast<int>(v[1]);
    l.fillChar = static_cast<char>(v[2]);
    l.preChar = static_cast<char>(v[3]);
    l.numeric = v[4] != 0;
    l.increment = static_cast<int>(v[5]);
    l.preChar2 = static_cast<char>(v[6]);
    l.postChar = static_cast<char>(v[7]);
    l.postChar2 = static_cast<char>(v[8]);
    l.idxSepChar = static_cast<char>(v[9]);
    l.idxLength = static_cast<int>(v[10]);
    l.idxNumeric = v[11] != 0;
    levels.push_back(l);
    pos = end + 1;
  }
  m_levels = std::move(levels);
}

void ZRStructure::DoDataExchange(ZRDataExchange& dx) {
  ZRPrjItem::DoDataExchange(dx);
  dx.Exchange("ZRSTRUCTURE", "NAME", "m_name", m_name, m_classId);
  dx.Exchange("ZRSTRUCTURE", "MASK", "m_mask", m_mask, m_classId);
  dx.Exchange("ZRSTRUCTURE", "STRUCTTYPE", "m_structType", m_structType, m_classId);
  // The levels travel as text through a local variable. On loading they come from this column and
  // are not rebuilt from the mask, which knows nothing of increments, fill characters or
  // separators.
  ZRString levels = EncodeLevels();
  dx.Exchange("ZRSTRUCTURE", "LEVELS", "m_levels", levels, m_classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) DecodeLevels(levels);
  // Whether OZs must be unique (a file written before the column reads 0).
  int unique = m_uniqueOZ ? 1 : 0;
  // Exchanged as an int of 0 or 1 and turned back into a bool on loading.
  dx.Exchange("ZRSTRUCTURE", "UNIQUEOZ", "m_uniqueOZ", unique, m_classId);
  if (dx.GetCommand() == ZRDataExchange::DX_LOAD) m_uniqueOZ = unique != 0;
}

void ZRStructure::SetUniqueOZ(bool on) {
  if (on == m_uniqueOZ) return;
  m_uniqueOZ = on;
  SetModified(1);
}

// The one range check behind the getters: null outside the structure, where each getter then
// answers its own default. The pointer goes stale as soon as a level is inserted.
const ZRStructureLevel* ZRStructure::Level(int level) const {
  return IsValidLevelNumber(level) ? &m_levels[static_cast<std::size_t>(level)] : nullptr;
}

// Gives write access without marking the object modified; the caller has to do that.
ZRStructureLevel* ZRStructure::Level(int level) {
  return IsValidLevelNumber(level) ? &m_levels[static_cast<std::size_t>(level)] : nullptr;
}

int ZRStructure::GetNumLevel(int type) const {
  if (type == LEVEL_ANY) return GetNumLevel();
  int n = 0;
  for (const auto& l : m_levels) n += l.type == type ? 1 : 0;
  return n;
}

// Counts only levels of the wanted type. In "1122PPPPI" the group level 1 is structure level 1,
// and the position level 0 is structure level 2.
int ZRStructure::GetLevel(int type, int typeLevel) const {
  if (typeLevel < 0) return -1;
  int seen = 0;
  for (int i = 0; i < GetNumLevel(); ++i) {
    if (type != LEVEL_ANY && m_levels[static_cast<std::size_t>(i)].type != type) continue;
    if (seen++ == typeLevel) return i;
  }
  return -1;
}

// Works from the text alone, so the answer can lie beyond the structure's last level. A trailing
// separator counts: "01.02." has three parts, the last one empty, and gives 2.
int ZRStructure::GetLevel(const ZRString& oz, int) const {
  std::vector<ZRString> parts;
  SplitOZ(oz, parts);
  return static_cast<int>(parts.size()) - 1;
}

int ZRStructure::GetLevelType(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->type : -1;
}
int ZRStructure::GetLevelLength(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->length : 0;
}
int ZRStructure::GetLevelInc(int level) const {
  const ZRStructureLevel* l = Level(level);
  // A stored increment of 0 is returned as it is; GetOZ raises it to 1 for itself.
  return l ? l->increment : 1;
}
bool ZRStructure::IsNumeric(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l && l->numeric;
}
bool ZRStructure::HasNumericLevel() const {
  for (const auto& l : m_levels)
    if (l.numeric) return true;
  return false;
}
char ZRStructure::GetFillChar(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->fillChar : ' ';
}
char ZRStructure::GetPreChar(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->preChar : '\0';
}
char ZRStructure::GetPostChar(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->postChar : '\0';
}

namespace {
// The second character counts only behind a first one.
ZRString PairText(char first, char second) {
  ZRString text;
  if (first) {
    text += first;
    if (second) text += second;
  }
  return text;
}

// Both characters are checked before either is written, so a refusal leaves the pair untouched.
// Without a first character the second is dropped unchecked, which keeps a lone second character
// from being stored.
bool StorePair(char& first, char& second, char c, char c2) {
  if (c && !ZRStructure::IsValidSepChar(c)) return false;
  if (c && c2 && !ZRStructure::IsValidSepChar(c2)) return false;
  first = c;
  second = c ? c2 : 0;
  return true;
}
}  // namespace

ZRString ZRStructure::GetPreText(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? PairText(l->preChar, l->preChar2) : ZRString();
}
ZRString ZRStructure::GetPostText(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? PairText(l->postChar, l->postChar2) : ZRString();
}

ZRString ZRStructure::GetTrenner(int level) const {
  if (!IsValidLevelNumber(level)) return ZRString();
  const ZRString after = GetPostText(level);
  // Tested before the look at the next level, so even the last level answers a text of its own if
  // it has one.
  if (!after.IsEmpty()) return after;
  if (!IsValidLevelNumber(level + 1)) return ZRString();
  const ZRString before = GetPreText(level + 1);
  return before.IsEmpty() ? ZRString(".") : before;
}

int ZRStructure::SetPreChar(int level, char c, char second) {
  ZRStructureLevel* l = Level(level);
  if (!l) return 0;
  // The old pair is remembered so that storing the same characters again succeeds without marking
  // the object modified.
  const char before[2] = {l->preChar, l->preChar2};
  if (!StorePair(l->preChar, l->preChar2, c, second)) return 0;
  if (before[0] != l->preChar || before[1] != l->preChar2) SetModified(1);
  return 1;
}

int ZRStructure::SetPostChar(int level, char c, char second) {
  ZRStructureLevel* l = Level(level);
  if (!l) return 0;
  const char before[2] = {l->postChar, l->postChar2};
  if (!StorePair(l->postChar, l->postChar2, c, second)) return 0;
  if (before[0] != l->postChar || before[1] != l->postChar2) SetModified(1);
  return 1;
}

char ZRStructure::GetIdxSepChar(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->idxSepChar : '\0';
}

int ZRStructure::SetIdxSepChar(int level, char c) {
  ZRStructureLevel* l = Level(level);
  // A zero skips the character test because it removes the separator.
  if (!l || (c && !IsValidSepChar(c))) return 0;
  if (l->idxSepChar != c) {
    l->idxSepChar = c;
    SetModified(1);
  }
  return 1;
}

int ZRStructure::GetIdxLength(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l ? l->idxLength : 0;
}

int ZRStructure::SetIdxLength(int level, int length) {
  ZRStructureLevel* l = Level(level);
  // An index longer than 64 would be refused by DecodeLevels when the structure is loaded again.
  if (!l || length < 0 || length > 64) return 0;
  if (l->idxLength != length) {
    l->idxLength = length;
    SetModified(1);
  }
  return 1;
}

bool ZRStructure::IsLevelIdxNumeric(int level) const {
  const ZRStructureLevel* l = Level(level);
  return l && l->idxNumeric;
}

int ZRStructure::SetLevelIdxNumeric(int level, int numeric) {
  ZRStructureLevel* l = Level(level);
  if (!l) return 0;
  // Compared as a truth value, so passing 2 where true is stored is no change.
  if (l->idxNumeric != (numeric != 0)) {
    l->idxNumeric = numeric != 0;
    SetModified(1);
  }
  return 1;
}

// The test for zero is needed because strchr also finds the terminating null of the list.
bool ZRStructure::IsValidSepChar(char c) { return c != 0 && std::strchr(".,-/+:;_ ", c) != nullptr; }

// Any position out of range means the end. Levels from the position on move up by one, so level
// numbers held by a caller shift too.
void ZRStructure::InsertLevel(const ZRStructureLevel& level, int position) {
  if (position < 0 || position > GetNumLevel()) position = GetNumLevel();
  m_levels.insert(m_levels.begin() + position, level);
  SetModified(1);
}

// Splits at any valid separator character, whichever ones the levels name. Neighbouring separators
// give an empty part: "01..5" yields "01", "" and "5".
void ZRStructure::SplitOZ(const ZRString& oz, std::vector<ZRString>& parts) const {
  parts.clear();
  if (oz.empty()) return;
  ZRString current;
  for (char c : oz) {
    // A blank may separate in a structure but does not split here, because it can also be padding
    // inside a part.
    if (IsValidSepChar(c) && c != ' ') {
      parts.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  parts.push_back(current);
}

// Reads the parts from level 0 downwards. With "Standard", "1-2-10" becomes "01.02.0010": typed
// separators are replaced by those of the levels. Parts that are too long stay uncut, and parts
// below the last level are only trimmed.
int ZRStructure::FormatOZ(ZRString& oz) const {
  std::vector<ZRString> parts;
  SplitOZ(oz, parts);
  ZRString out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const ZRStructureLevel* l = Level(static_cast<int>(i));
    ZRString part = parts[i];
    part.Trim();
    if (l && static_cast<int>(part.size()) < l->length) {
      ZRString fill(l->length - part.GetLength(), l->fillChar);
      // Fill goes in front of a number so that its value stays the same, and behind other text.
      part = l->numeric ? fill + part : part + fill;
    }
    if (i > 0) out.push_back(l && l->preChar ? l->preChar : '.');
    out += part;
  }
  if (out == oz) return 0;
  oz = out;
  return 1;
}

void ZRStructure::InsertLevel(int position, int type) {
  if (position < 0 || position > GetNumLevel()) position = GetNumLevel();
  // Settled before the search below, which needs a real type to compare with.
  if (type < 0) type = position > 0 ? m_levels[static_cast<std::size_t>(position - 1)].type : LEVEL_GROUP;
  ZRStructureLevel level;
  level.type = type;
  // Shaped like the nearest level of the type (before the position first).
  const ZRStructureLevel* model = nullptr;
  for (int i = position - 1; i >= 0 && !model; --i)
    if (m_levels[static_cast<std::size_t>(i)].type == type) model = &m_levels[static_cast<std::size_t>(i)];
  for (int i = position; i < GetNumLevel() && !model; ++i)
    if (m_levels[static_cast<std::size_t>(i)].type == type) model = &m_levels[static_cast<std::size_t>(i)];
  if (model) {
    // Copied by value, because the insertion can reallocate m_levels and leave model dangling. The
    // index settings are not inherited.
    level = *model;
    level.idxLength = 0;
    level.idxSepChar = 0;
  }
  // A model taken from the first level has no separator, so a level placed further down gets ".".
  level.preChar = position == 0 ? 0 : (level.preChar ? level.preChar : '.');
  InsertLevel(level, position);
  // A level put in front of the first one gives the old first its separator.
  if (position == 0 && GetNumLevel() > 1 && !m_levels[1].preChar) m_levels[1].preChar = '.';
}

// Aligns the parts from the right, unlike the overload without a level: at level 2 of "Standard",
// "5" becomes "0005" and "2.5" becomes "02.0005".
int ZRStructure::FormatOZ(ZRString& oz, int level) const {
  if (level < 0 || oz.empty()) return 0;
  std::vector<ZRString> parts;
  SplitOZ(oz, parts);
  // The last part is the item's own, at its level; those before it stand above.
  const int first = level - static_cast<int>(parts.size()) + 1;
  ZRString out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // With more parts than levels down to `level`, first is negative; Level then answers null and
    // the surplus leading parts are only trimmed.
    const ZRStructureLevel* l = Level(first + static_cast<int>(i));
    ZRString part = parts[i];
    part.Trim();
    // An index after the level's separator keeps its place behind the number.
    ZRString index;
    if (l && l->idxSepChar && l->idxLength > 0) {
      const int p = part.Find(l->idxSepChar);
      if (p >= 0) {
        index = part.Mid(p);
        part = part.Left(p);
      }
    }
    if (l && static_cast<int>(part.size()) < l->length) {
      ZRString fill(l->length - part.GetLength(), l->fillChar);
      part = l->numeric ? fill + part : part + fill;
    }
    if (i > 0) out.push_back(l && l->preChar ? l->preChar : '.');
    out += part;
    out += index;
  }
  if (out == oz) return 0;
  oz = out;
  return 1;
}

namespace {

// The number of a numeric part (fill characters and blanks around it); false
// for a part that holds anything else or is too long to step.
bool PartNumber(const ZRString& part, char fill, unsigned long long& value) {
  value = 0;
  bool digit = false;
  for (char c : part) {
    if (c >= '0' && c <= '9') {
      // Checked before the multiplication: a value up to 10^17 grows to at most 10^18 + 9, well
      // within 64 bits, and leaves room for the increment.
      if (value > 100000000000000000ULL) return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
      digit = true;
    } else if (c != ' ' && c != fill) {
      return false;
    }
  }
  // A part without digits still succeeds with 0, so stepping it gives the increment.
  if (!digit) value = 0;
  return true;
}

}  // namespace

// With "Standard", "01.02.0010" at level 2 gives "01.02.0020" and at level 1 gives "01.03". "01"
// from level 0 gives "01.01.0010" at level 2, and no item before gives "01" at level 0.
int ZRStructure::GetOZ(ZRString& oz, int level, int prevLevel) const {
  if (!IsValidLevelNumber(level)) return 0;
  std::vector<ZRString> parts;
  if (prevLevel >= 0 && !oz.empty()) {
    std::vector<ZRString> split;
    SplitOZ(oz, split);
    // The item before carries its own part and, on its level, perhaps an index.
    parts.assign(split.begin(), split.begin() + std::min<std::size_t>(split.size(), prevLevel + 1));
  }
  // Without an index separator, whatever exceeds the level's length is the index: "0010A" at
  // length 4 becomes "0010".
  auto stripIndex = [this](ZRString& part, int l) {
    const char sep = GetIdxSepChar(l);
    if (GetIdxLength(l) > 0) {
      if (sep) {
        const int p = part.Find(sep);
        if (p >= 0) part = part.Left(p);
      } else if (static_cast<int>(part.size()) > GetLevelLength(l)) {
        part = part.Left(GetLevelLength(l));
      }
    }
    part.Trim();
  };
  for (std::size_t i = 0; i < parts.size(); ++i) stripIndex(parts[i], static_cast<int>(i));

  unsigned long long number = 0;
  if (static_cast<int>(parts.size()) > level) {
    // A sibling or a deeper item before: step the part at the level.
    parts.resize(static_cast<std::size_t>(level) + 1);
    if (!IsNumeric(level) || !PartNumber(parts.back(), GetFillChar(level), number)) return 0;
    // A step of at least 1 makes sure the new number differs from the old one.
    number += static_cast<unsigned long long>(std::max(1, GetLevelInc(level)));
    parts.pop_back();
  } else {
    // A higher item before: the missing levels start at their increment.
    for (int l = static_cast<int>(parts.size()); l < level; ++l) {
      // A level that is not numeric has no starting value to offer, so no OZ can be formed.
      if (!IsNumeric(l)) return 0;
      parts.push_back(ZRString(std::to_string(std::max(1, GetLevelInc(l)))));
    }
    if (!IsNumeric(level)) return 0;
    number = static_cast<unsigned long long>(std::max(1, GetLevelInc(level)));
  }
  parts.push_back(ZRString(std::to_string(number)));

  ZRString out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int l = static_cast<int>(i);
    ZRString part = parts[i];
    part.Trim();
    // Checked for the kept parts too. At length 4 and step 10, 9990 would become 10000, which has
    // five characters and is refused.
    const int length = GetLevelLength(l);
    if (static_cast<int>(part.size()) > length) return 0;  // the number outgrows its level
    if (static_cast<int>(part.size()) < length) {
      const ZRString fill(length - part.GetLength(), GetFillChar(l));
      part = IsNumeric(l) ? fill + part : part + fill;
    }
    if (i > 0) out += GetPreText(l).empty() ? ZRString(".") : GetPreText(l);
    out += part;
  }
  oz = out;
  return 1;
}

// With "Standard", "01.02.0010" gives "1.2.10" and a part "0000" gives "0". Parts are matched from
// level 0, so the text has to be a full OZ.
ZRString ZRStructure::GenerateUnfilledOZ(const ZRString& oz, const ZRStructure* structure) {
  if (oz.empty()) return oz;
  std::vector<ZRString> parts;
  if (structure) {
    structure->SplitOZ(oz, parts);
  } else {
    parts.push_back(oz);
  }
  ZRString out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    ZRString part = parts[i];
    part.Trim();
    const ZRStructureLevel* l = structure ? structure->Level(static_cast<int>(i)) : nullptr;
    // A blank fill character needs no work here, as Trim has already removed it.
    if (l && l->fillChar != ' ' && !part.empty()) {
      if (l->numeric) {
        std::size_t n = 0;
        while (n + 1 < part.size() && part[n] == l->fillChar) ++n;
        part.erase(0, n);
      } else {
        std::size_t n = part.size();
        while (n > 1 && part[n - 1] == l->fillChar) --n;
        part.erase(n);
      }
    }
    if (i > 0) out.push_back('.');
    out += part;
  }
  return out;
}

// At level 2 of "Standard", "5" with the parent "01.02" at level 1 becomes "01.02.5" and then
// "01.02.0005". The work happens on a copy, so a 0 leaves oz alone.
int ZRStructure::FormatOZ(ZRString& oz, int level, int hasParent, const ZRString& parentOz, int parentLevel, int,
                          int, int, int) const {
  if (oz.empty() || level < 0 || level >= GetNumLevel()) return 1;
  ZRString text = oz;
  std::vector<ZRString> parts;
  SplitOZ(text, parts);
  // A text with several parts is taken to bring its upper levels itself.
  if (hasParent && parts.size() == 1 && !parentOz.empty() && parentLevel >= 0 && parentLevel < level) {
    const ZRStructureLevel* own = Level(level);
    text = parentOz + ZRString(1, own && own->preChar ? own->preChar : '.') + text;
    SplitOZ(text, parts);
  }
  // Tested after the parent was put in front, so a parent text with too many parts is refused as
  // well.
  if (parts.empty() || static_cast<int>(parts.size()) > level + 1) return 0;
  const int first = level - static_cast<int>(parts.size()) + 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const ZRStructureLevel* l = Level(first + static_cast<int>(i));
    if (!l || !l->numeric) continue;
    ZRString part = parts[i];
    if (l->idxSepChar && l->idxLength > 0) {
      const int p = part.Find(l->idxSepChar);
      if (p >= 0) part = part.Left(p);
    }
    for (char c : part)
      if (!(c >= '0' && c <= '9') && c != ' ' && c != l->fillChar) return 0;
  }
  // The result is ignored because a text that needed no filling still fits.
  FormatOZ(text, level);
  oz = text;
  return 1;
}

// Example: with depth 2, a structure without internal levels gets two and one that has two gets
// none, so 2 is returned. The first level added to a structure without any takes the struct's
// defaults; later ones copy it.
int ZRStructure::MergeLevels(const std::vector<ZRStructure*>& list, int /*level*/, int depth, int /*flags*/) {
  int added = 0;
  for (ZRStructure* structure : list) {
    if (!structure) continue;
    while (structure->GetNumLevel(LEVEL_INTERN) < depth) {
      structure->InsertLevel(-1, LEVEL_INTERN);
      ++added;
    }
  }
  return added;
}

// "Standard" gives 2 + (1 + 2) + (1 + 4) + 1 = 11, the size of "01.02.00101".
int ZRStructure::GetMaxLength(int /*flags*/) const {
  int length = 0;
  for (std::size_t i = 0; i < m_levels.size(); ++i) {
    const ZRStructureLevel& l = m_levels[i];
    if (i > 0 && l.preChar) ++length;
    if (l.preChar2) ++length;
    length += l.length;
    if (l.postChar) ++length;
    if (l.postChar2) ++length;
    if (l.idxLength > 0) length += l.idxLength + (l.idxSepChar ? 1 : 0);
  }
  return length;
}

// With "Standard" at level 2, "01.02.0010" becomes "01.02.00101", then "01.02.00102"; after index
// 9 the answer is 0.
int ZRStructure::StepIndex(ZRString& oz, int level) const {
  const ZRStructureLevel* l = Level(level);
  if (!l || l->idxLength <= 0 || oz.empty()) return 0;
  // The own part follows the level-th separator of the text.
  std::size_t start = 0;
  // Walks the text itself and not SplitOZ parts, so everything before the own part is kept exactly
  // as written.
  for (int seen = 0; seen < level; ++seen) {
    std::size_t j = start;
    while (j < oz.size() && !(IsValidSepChar(oz[j]) && oz[j] != ' ')) ++j;
    if (j >= oz.size()) return 0;
    start = j + 1;
  }
  // Runs to the end of the text, so oz has to end with the part at `level`. An index separator
  // such as '-' is still inside, where SplitOZ would have split at it.
  const ZRString own(oz.substr(start));
  ZRString number = own;
  ZRString index;
  if (l->idxSepChar) {
    const std::size_t p = own.find(l->idxSepChar);
    if (p != ZRString::npos) {
      number = own.substr(0, p);
      index = own.substr(p + 1);
    }
  } else if (static_cast<int>(own.size()) > l->length) {
    // Without a separator only the length tells number from index, so the number must already be
    // filled: at length 4, "10" would become "101", which the next call reads as a bare number.
    number = own.substr(0, static_cast<std::size_t>(l->length));
    index = own.substr(static_cast<std::size_t>(l->length));
  }
  if (number.empty()) return 0;
  const std::size_t width = static_cast<std::size_t>(l->idxLength);
  ZRString next;
  if (index.empty()) {
    // The width is at least 1 after the check at the top, so the subtraction cannot wrap. A width
    // of 3 starts at "001" or "AAA".
    next = l->idxNumeric ? ZRString(width - 1, '0') + "1" : ZRString(width, 'A');
  } else {
    if (index.size() > width) return 0;
    next = index;
    // An odometer over the index's characters, right to left.
    int i = static_cast<int>(next.size()) - 1;
    // Stops at the first place that can still step; the places passed on the way have wrapped to
    // their lowest value. "AZ" becomes "BA" and "199" becomes "200".
    for (; i >= 0; --i) {
      char& c = next[static_cast<std::size_t>(i)];
      if (l->idxNumeric) {
        if (c < '0' || c > '9') return 0;
        if (c < '9') {
          ++c;
          break;
        }
        c = '0';
      } else {
        if (c < 'A' || c > 'Z') return 0;
        if (c < 'Z') {
          ++c;
          break;
        }
        c = 'A';
      }
    }
    if (i < 0) return 0;  // every place was at its last value
  }
  ZRString stepped(oz.substr(0, start));
  stepped += number;
  if (l->idxSepChar) stepped.push_back(l->idxSepChar);
  stepped += next;
  oz = stepped;
  return 1;
}
