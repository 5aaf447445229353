#pragma once
// The report engine of the korvel host: it stands in for the outside engine
// that pulls a report from its data source. It walks the source's object
// description in the protocol's call order (InitializeForReport once; per
// element GotoChild; a list by Reset, IsDone, its elements and Next; a value
// by GetValue; GotoParent back to the enclosing element; SetValue after a
// parameter element; AfterGenerateReport at the end) and records what the
// source answered: the run as a tree of records and as a transcript of
// (path, row, field id, text) lines that tests compare.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class ZRInterface;
class ZRRefObjectDescriptionItem;

namespace korvel::report {

struct ReportList;

// One row: the fields read on it, in the order read, and the lists entered on it.
struct ReportRecord {
  int level = -1;  // GetLevel while the row was current (-1 at the top)
  std::vector<std::pair<unsigned, std::string>> fields;
  // Per field the value element it was read under (an object whose fields
  // these are), 0 for none; missing entries count as 0.
  std::vector<unsigned> owners;
  std::vector<ReportList> lists;
};

struct ReportList {
  unsigned id = 0;
  bool capped = false;  // the run stopped at the row cap
  std::vector<ReportRecord> rows;
  unsigned owner = 0;  // the value element (an object) the list was read under, 0 for none
};

struct ReportRun {
  unsigned rootId = 0;
  ReportRecord top;  // the header values and the top-level lists
  // The names of fields and lists in this report where they differ from the
  // field's own text (a list the report shares with others under another name).
  std::map<unsigned, std::string> names;
  // Whether a row with inner rows gets a line of its own before theirs; off
  // where the inner lines, which carry its fields, say all it holds.
  bool ownLines = true;
};

struct EngineOptions {
  // The format picture per element (empty when none is given).
  std::map<unsigned, std::string> pictures;
  // The parameter texts handed to GotoChild per element: one entry per
  // parameter, each its list of value texts. No entry: no parameter array.
  std::map<unsigned, std::vector<std::vector<std::string>>> parameters;
  // The values delivered by SetValue after a parameter element.
  std::map<unsigned, int> parameterValues;
  // No list runs longer than this many rows (a source whose IsDone never
  // ends is cut off here).
  std::size_t maxRowsPerList = 100000;
  // Lists whose rows before the first and after the last row with a value
  // are left out (list id -> the field that holds the value; a row whose
  // field is empty or zero has none), where the list sits in a row of
  // another list: the time buckets of one activity outside its dates.
  std::map<unsigned, unsigned> trimEmptyEnds;
};

// Runs the report of the source over its description (the source's own when
// description is null). Raises what the source raises.
ReportRun RunReport(ZRInterface& source, const EngineOptions& options = {},
                    const ZRRefObjectDescriptionItem* description = nullptr);

// The run as lines "path<TAB>row<TAB>field<TAB>text": path the element ids
// from the root down to the list, row the index in its list (-1 at the top).
std::string Transcript(const ReportRun& run);

}  // namespace korvel::report
