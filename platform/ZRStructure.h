#pragma once
// The OZ structure of an LV: its levels (groups, positions, internal
// positions), each with a length, a fill character, the texts before and after
// it, whether it is numeric, the step between neighbouring numbers and an
// optional index (length, separator, numeric or not). A persistent record
// (table ZRSTRUCTURE, the levels as one text column). Small for now: the item
// model extends formatting and conversion as it needs them.
//
// A structure can be made from a mask text. Each run of equal mask characters
// is one level; the run's length is the level's length:
//   '1'..'9'  a group level                 (LEVEL_GROUP)
//   'P'       the position level            (LEVEL_POSITION)
//   'X'       an internal-position level    (LEVEL_INTERN)
//   'I'       no level of its own: the index length of the level before it
// "1122PPPPI" has three levels: two group levels of two characters and a
// position level of four characters with a one-character index. Every level
// but the first is preceded by ".".

#include <vector>

#include "platform/ZRDataExchange.h"
#include "platform/ZRPersistent.h"

struct ZRStructureLevel {
  int type = 0;         // ZRStructure::LEVEL_*
  int length = 2;
  char fillChar = '0';
  char preChar = '.';   // separator before the level (none for the first)
  bool numeric = true;
  int increment = 1;
  char preChar2 = 0;    // second character of the text before the level
  char postChar = 0;    // text after the level (up to two characters)
  char postChar2 = 0;
  char idxSepChar = 0;  // between the level's number and its index (0: none)
  int idxLength = 0;    // 0: the level has no index
  bool idxNumeric = true;
};

class ZRStructure : public ZRPrjItem {
  ZR_DECLARE_DYNCREATE(ZRStructure)
 public:
  enum LevelType : int { LEVEL_GROUP = 0, LEVEL_POSITION = 1, LEVEL_INTERN = 2, LEVEL_ANY = 3 };

  ZRStructure() = default;
  // A structure from a mask (structure type 0 is the plain OZ structure). An
  // invalid mask (IsValidMask) gives a structure without levels.
  explicit ZRStructure(const ZRString& mask, int structType = 0);
  // A copy of another structure with the given structure type.
  ZRStructure(const ZRStructure& other, int structType);
  // One structure for the OZ of several (an order LV made from several
  // offers): the first structure of the list, each level as long as the
  // longest level at that place among the structures whose level there is of
  // the same type (index lengths likewise), and the further levels of the
  // deepest structure appended. Null entries are skipped; an empty list
  // gives a structure without levels.
  ZRStructure(const std::vector<const ZRStructure*>& list, int structType);
  ZRStructure(const ZRStructure&) = default;
  ZRStructure& operator=(const ZRStructure&) = default;
  ZRModelObject* Dup() const override { return new ZRStructure(*this); }
  void DoDataExchange(ZRDataExchange& dx) override;

  // "1122PPPPI" named "Standard": two group levels of 2, a position level of 4
  // (step 10) with an index of 1.
  static ZRStructure* CreateDefault();
  // True when every character is '1'..'9', 'P', 'X' or 'I' and every 'I' run
  // follows a level.
  static bool IsValidMask(const ZRString& mask);

  const ZRString& GetName() const { return m_name; }
  void SetName(const ZRString& name);
  const ZRString& GetMask() const { return m_mask; }
  int GetStructType() const { return m_structType; }

  int GetNumLevel() const { return static_cast<int>(m_levels.size()); }
  int GetNumLevel(int type) const;
  bool IsValidLevelNumber(int level) const { return level >= 0 && level < GetNumLevel(); }
  // The structure level of the typeLevel-th (zero-based) level of a type; -1 when none.
  int GetLevel(int type, int typeLevel) const;
  // The level of an OZ text: the number of its parts minus one; -1 for an empty OZ.
  int GetLevel(const ZRString& oz, int type) const;
  int GetLevelType(int level) const;
  int GetLevelLength(int level) const;
  int GetLevelInc(int level) const;
  bool IsNumeric(int level) const;
  bool HasNumericLevel() const;
  char GetFillChar(int level) const;
  // The first character of the text before / after a level (0 for none).
  char GetPreChar(int level) const;
  char GetPostChar(int level) const;
  ZRString GetPreText(int level) const;
  ZRString GetPostText(int level) const;
  // The separator after a level: its own text after it, else the text before
  // the next level ("." when that level names none); the empty text after
  // the last level or for an invalid one.
  ZRString GetTrenner(int level) const;
  // Set the text before / after a level from up to two characters; (level, 0,
  // 0) sets none. 0 (nothing changes) for an invalid level or a character that
  // may not separate levels.
  int SetPreChar(int level, char c, char second = 0);
  int SetPostChar(int level, char c, char second = 0);
  // The character between a level's number and its index (0 for none).
  char GetIdxSepChar(int level) const;
  int SetIdxSepChar(int level, char c);
  int GetIdxLength(int level) const;
  int SetIdxLength(int level, int length);
  // Steps the index of the OZ's part at `level` in place: a part without
  // index gets the first one ("1" or "A", filled to the index length), one
  // with an index the next value. 0 (the text stays) when the level has no
  // index, the OZ has no part at that level, or the index would outgrow its
  // length; else 1.
  int StepIndex(ZRString& oz, int level) const;
  bool IsLevelIdxNumeric(int level) const;
  int SetLevelIdxNumeric(int level, int numeric);
  static bool IsValidSepChar(char c);
  // Adds a level at `position` (-1: at the end).
  void InsertLevel(const ZRStructureLevel& level, int position = -1);
  // Adds a level of the type (-1: the type of the level before it, a group
  // level at the front) at `position` (-1: at the end), shaped like the
  // nearest level of that type.
  void InsertLevel(int position, int type = -1);
  const std::vector<ZRStructureLevel>& GetLevels() const { return m_levels; }
  // Widens every structure of the list for items taken over from another
  // structure: each gets internal-position levels at its end until it has
  // `depth` of them (`level` is the level below which the items go; `flags`
  // are reserved). Answers the number of levels added in all.
  static int MergeLevels(const std::vector<ZRStructure*>& list, int level, int depth, int flags);
  // The length of the longest OZ the structure forms: numbers, indexes and
  // separators of every level (`flags` reserved).
  int GetMaxLength(int flags) const;

  // The level parts of an OZ, split at the separators.
  void SplitOZ(const ZRString& oz, std::vector<ZRString>& parts) const;
  // Fills every part to its level's length (numeric levels right-aligned);
  // non-zero when the text changed.
  int FormatOZ(ZRString& oz) const;
  // The same for an item at a structure level; a level below 0 (an item with
  // no level of its own) leaves the text alone (0).
  int FormatOZ(ZRString& oz, int level) const;
  // Formats the OZ that a user entered for an item at `level` (its own part
  // last): a text of the own part alone gets the parent's OZ in front when the
  // parent stands at a level above. 0 when the text does not fit (a numeric
  // level holding other characters, more parts than levels); the text is then
  // left as it was. An empty text or a level outside the structure stays as it is.
  int FormatOZ(ZRString& oz, int level, int hasParent, const ZRString& parentOz, int parentLevel, int flag,
               int levelType, int typeLevel, int nodeLevel) const;
  // Whether the OZs of an LV with this structure must be unique (off unless
  // set); stored with the structure (column UNIQUEOZ).
  bool IsUniqueOZ() const { return m_uniqueOZ; }
  void SetUniqueOZ(bool on);
  // Turns the OZ of the item before (at structure level prevLevel, -1 for
  // none) into the next OZ at `level`: its parts above `level` kept, the part
  // at `level` stepped by the level's increment (or the increment itself
  // when the item before stands higher), without index. 0 (the text stays)
  // when there is no such OZ: the number outgrows its level, the level is
  // not numeric, or the OZ does not fit the structure.
  int GetOZ(ZRString& oz, int level, int prevLevel) const;
  // The OZ without its fill: each part (split at the separators) loses its
  // blanks and the fill characters of its level (in front of a numeric level,
  // behind any other; a part of nothing but fill keeps one character), and
  // the parts are joined by ".". Two OZs that differ only in their filling
  // give the same text; without structure only the blanks go.
  static ZRString GenerateUnfilledOZ(const ZRString& oz, const ZRStructure* structure);

 private:
  void BuildLevels();
  ZRString EncodeLevels() const;
  // Raises ZRDbException for a malformed text (the levels stay as they were).
  void DecodeLevels(const ZRString& text);
  const ZRStructureLevel* Level(int level) const;
  ZRStructureLevel* Level(int level);

  ZRString m_name;
  ZRString m_mask;
  int m_structType = 0;
  std::vector<ZRStructureLevel> m_levels;
  bool m_uniqueOZ = false;
};
