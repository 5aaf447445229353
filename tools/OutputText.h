#pragma once
// Texts of the model as the korvel host writes them: always valid UTF-8, and
// never a control character that a terminal, a spreadsheet or a browser
// would act on. Names and texts come from project files, which anyone may
// have written.

#include <string>
#include <string_view>

namespace korvel::output {

// The text for a terminal: every invalid UTF-8 byte replaced by U+FFFD, every
// control character (C0, DEL, C1) but line feed and tab shown as a visible
// escape ("\x1b", "\u009b"), so that an escape sequence in a name cannot
// move the cursor, retitle the window or clear the screen.
std::string TerminalText(std::string_view text);

// As TerminalText, for one name inside a line: a line feed and a tab are
// shown as escapes too.
std::string TerminalName(std::string_view text);

// Appends the text for a document (CSV, HTML): invalid UTF-8 bytes replaced
// by U+FFFD, NUL dropped, tab, line feed and carriage return kept, every
// other control character shown as a visible escape.
void AppendDocumentText(std::string& out, std::string_view text);

}  // namespace korvel::output
