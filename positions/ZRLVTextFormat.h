#pragma once
// Short and long texts in the text format of an LV: groups, positions and
// text positions follow the LV's GPT switches, internal positions its I
// switches. A text already in the wanted format (GXML or not) comes back as
// given, a compressed long text compressed.

#include "support/ZRString.h"

class ZRLV;

namespace korvel::textformat {

// lv null: the text unchanged.
ZRString ConvertKurzText(const ZRString& text, ZRLV* lv, bool internPosition);
ZRString ConvertLangText(const ZRString& text, ZRLV* lv, bool internPosition);

// 'J' when the long text (expanded when compressed; a text that does not
// expand counts as empty) holds an owner (owner) or bidder text complement, else 'N'.
char ComplementState(const ZRString& longText, bool owner);
// Hands the progress text of the complement examination (resource 22283) to the host.
void ShowComplementProgress();

}  // namespace korvel::textformat
