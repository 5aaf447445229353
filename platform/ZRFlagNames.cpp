/*
 * Keeps one table of flag texts per item kind and hands it out as plain nested C arrays. The
 * strings live in a NameTable, and two layers of pointers over them form the array the getters
 * return. Each table is built on first use and stays at its address until the program ends, so a
 * fetched array shows later replacements too. SetName and Reset both write through NameTable::Set,
 * which changes texts in place and leaves the shape of a table alone. Nothing here locks, so a
 * replacement must not run while another thread reads.
 */
#include "platform/ZRFlagNames.h"

#include <string>
#include <vector>

namespace {

// Three layers that must agree: texts owns the strings, rows holds their c_str pointers per flag,
// top holds the start of each row. A copy would still point into the strings and rows of its
// source, so a table is used only by reference.
struct NameTable {
  std::vector<std::vector<std::string>> texts;
  std::vector<std::vector<const char*>> rows;
  std::vector<const char* const*> top;

  explicit NameTable(std::vector<std::vector<std::string>> t) : texts(std::move(t)) {
    rows.resize(texts.size());
    for (size_t f = 0; f < texts.size(); ++f) {
      // Taken from texts, the member, and not from the parameter t, which is moved from and gone
      // after construction.
      for (const std::string& s : texts[f]) rows[f].push_back(s.c_str());
      // The null comes after the "0" entry, so a reader can stop at either: {"N", "E", "M", "0"}
      // becomes five pointers.
      rows[f].push_back(nullptr);
    }
    // Runs only when all rows are complete, because push_back may move a row's storage and leave
    // an address taken earlier dangling.
    for (auto& r : rows) top.push_back(r.data());
    top.push_back(nullptr);
  }
  // Replaces one text and answers false, with nothing changed, for an index outside the table. The
  // bounds come from texts, so the terminating null in rows cannot be overwritten.
  bool Set(int flag, int entry, const std::string& text) {
    if (flag < 0 || static_cast<size_t>(flag) >= texts.size()) return false;
    auto& row = texts[static_cast<size_t>(flag)];
    if (entry < 0 || static_cast<size_t>(entry) >= row.size()) return false;
    row[static_cast<size_t>(entry)] = text;
    // The assignment may have moved the string's characters, so the pointer is taken anew. The row
    // itself stays put and top remains valid, but a single text pointer read before the call must
    // be read again.
    rows[static_cast<size_t>(flag)][static_cast<size_t>(entry)] = row[static_cast<size_t>(entry)].c_str();
    return true;
  }
};

// The order of the rows is the flag index and the order within a row is the entry: flag 1, entry 2
// is "M". Reset repeats these texts, so a change here belongs there too.
NameTable& PosNames() {
  static NameTable table({{"N", "G", "A", "S", "0"}, {"N", "E", "M", "0"}, {"P:V", "P:E", "P:G", "0"}, {"", "R", "0"}, {"", "L", "0"}, {"W:K", "W:B", "W:W", "W:A", "0"}, {"Z:K", "Z:E", "Z:Z", "Z:A", "0"}, {"", "EPA", "0"}, {"", "FM", "0"}, {"", "Z", "0"}, {"ZF", "", "0"}, {"-", "Z:K", "Z:S", "0"}, {"SW", "", "0"}, {"P:E", "", "0"}, {"", "", "0"}, {"", "", "0"}, {"", "", "0"}, {"M:P", "M:U", "M:IL", "0"}, {"", "P:NU", "", "", "", "0"}, {"", "NR", "0"}, {"", "SR", "0"}, {"", "LE:K", "0"}, {"V:K", "V:B", "V:V", "0"}, {"M", "D", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}});
  return table;
}

// Flag indexes hold for one kind only: "NR" belongs to flag 2 here, but to flag 19 in PosNames and
// flag 3 in GroupNames.
NameTable& IntPosNames() {
  static NameTable table({{"", "G", "0"}, {"", "Z", "0"}, {"", "NR", "0"}, {"", "LE:K", "0"}, {"M", "D", "0"}, {"", "U", "0"}, {"", "FM", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "R", "0"}});
  return table;
}

NameTable& GroupNames() {
  static NameTable table({{"N", "G", "A", "0"}, {"SW", "", "0"}, {"ZS", "", "0"}, {"", "NR", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "0"}, {"", "", "0"}});
  return table;
}

NameTable& TxtPosNames() {
  static NameTable table({{"T:N", "T:H", "T:V", "T:A", "T:AT", "0"}, {"SW", "", "0"}, {"", "NR", "0"}, {"", "U", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}});
  return table;
}

NameTable* TableOfFlagNames(ZRFlagNames::Kind kind) {
  switch (kind) {
    case ZRFlagNames::POSITION: return &PosNames();
    case ZRFlagNames::INTERN_POSITION: return &IntPosNames();
    case ZRFlagNames::GROUP: return &GroupNames();
    case ZRFlagNames::TEXT_POSITION: return &TxtPosNames();
  }
  // Reached by a number cast to Kind that is none of its values; SetName then answers false.
  return nullptr;
}

}  // namespace

ZRFlagNames theFlagNames;

const char* const* const* ZRFlagNames::GetLvPosFlagsExtern() const { return PosNames().top.data(); }
const char* const* const* ZRFlagNames::GetLvIntPosFlagsExtern() const { return IntPosNames().top.data(); }
const char* const* const* ZRFlagNames::GetLvGroupFlagsExtern() const { return GroupNames().top.data(); }
const char* const* const* ZRFlagNames::GetLvTxtPosFlagsExtern() const { return TxtPosNames().top.data(); }

bool ZRFlagNames::SetName(Kind kind, int flagIndex, int entry, const ZRString& text) {
  NameTable* t = TableOfFlagNames(kind);
  return t && t->Set(flagIndex, entry, text);
}

// Writes the defaults entry by entry instead of building new tables, so arrays already handed out
// stay valid. The results of Set are ignored: a default without a place in the table built at
// first use would be dropped silently, so both lists need the same shape.
void ZRFlagNames::Reset() {
  // Back to the default texts of the locale.
  {
    const std::vector<std::vector<std::string>> d = {{"N", "G", "A", "S", "0"}, {"N", "E", "M", "0"}, {"P:V", "P:E", "P:G", "0"}, {"", "R", "0"}, {"", "L", "0"}, {"W:K", "W:B", "W:W", "W:A", "0"}, {"Z:K", "Z:E", "Z:Z", "Z:A", "0"}, {"", "EPA", "0"}, {"", "FM", "0"}, {"", "Z", "0"}, {"ZF", "", "0"}, {"-", "Z:K", "Z:S", "0"}, {"SW", "", "0"}, {"P:E", "", "0"}, {"", "", "0"}, {"", "", "0"}, {"", "", "0"}, {"M:P", "M:U", "M:IL", "0"}, {"", "P:NU", "", "", "", "0"}, {"", "NR", "0"}, {"", "SR", "0"}, {"", "LE:K", "0"}, {"V:K", "V:B", "V:V", "0"}, {"M", "D", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}};
    for (size_t f = 0; f < d.size(); ++f)
      for (size_t e = 0; e < d[f].size(); ++e) PosNames().Set(static_cast<int>(f), static_cast<int>(e), d[f][e]);
  }
  {
    const std::vector<std::vector<std::string>> d = {{"", "G", "0"}, {"", "Z", "0"}, {"", "NR", "0"}, {"", "LE:K", "0"}, {"M", "D", "0"}, {"", "U", "0"}, {"", "FM", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "R", "0"}};
    for (size_t f = 0; f < d.size(); ++f)
      for (size_t e = 0; e < d[f].size(); ++e) IntPosNames().Set(static_cast<int>(f), static_cast<int>(e), d[f][e]);
  }
  {
    const std::vector<std::vector<std::string>> d = {{"N", "G", "A", "0"}, {"SW", "", "0"}, {"ZS", "", "0"}, {"", "NR", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "0"}, {"", "", "0"}};
    for (size_t f = 0; f < d.size(); ++f)
      for (size_t e = 0; e < d[f].size(); ++e) GroupNames().Set(static_cast<int>(f), static_cast<int>(e), d[f][e]);
  }
  {
    const std::vector<std::vector<std::string>> d = {{"T:N", "T:H", "T:V", "T:A", "T:AT", "0"}, {"SW", "", "0"}, {"", "NR", "0"}, {"", "U", "0"}, {"", "", "", "0"}, {"", "", "", "0"}, {"", "", "", "0"}};
    for (size_t f = 0; f < d.size(); ++f)
      for (size_t e = 0; e < d[f].size(); ++e) TxtPosNames().Set(static_cast<int>(f), static_cast<int>(e), d[f][e]);
  }
}
