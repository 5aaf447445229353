#pragma once
// The locale's external names of the item flags: per item kind, per flag an
// array of texts aligned with the flag's allowed characters (then a closing
// entry), valid for the life of the process. The host may replace single
// texts for the user's language; tests replace them to see what the mark
// strings join. The defaults are the short codes of the flag values.

#include "support/ZRString.h"

class ZRFlagNames {
 public:
  enum Kind : int { POSITION = 0, INTERN_POSITION = 1, GROUP = 2, TEXT_POSITION = 3 };

  const char* const* const* GetLvPosFlagsExtern() const;
  const char* const* const* GetLvIntPosFlagsExtern() const;
  const char* const* const* GetLvGroupFlagsExtern() const;
  const char* const* const* GetLvTxtPosFlagsExtern() const;

  // Replaces the name of one allowed character (entry) of a flag (index within
  // the kind); false for an index or entry the table does not hold.
  bool SetName(Kind kind, int flagIndex, int entry, const ZRString& text);
  // Back to the default names.
  void Reset();
};

extern ZRFlagNames theFlagNames;
