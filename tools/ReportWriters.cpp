#include "tools/ReportWriters.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Host.h"
#include "tools/OutputText.h"

namespace korvel::report {

namespace {

// A column: the field id, and in the upper half the object the field was
// read under (0 for none), so that the same field of two objects is two columns.
using Key = std::uint64_t;

Key KeyOf(const ReportRecord& record, std::size_t i) {
  const unsigned owner = i < record.owners.size() ? record.owners[i] : 0;
  return (Key(owner) << 32) | record.fields[i].first;
}

// The name of a column: the field's, after its object's where it has one.
std::string ColumnName(const ReportRun& run, Key key) {
  const auto id = static_cast<unsigned>(key & 0xFFFFFFFFu);
  const auto owner = static_cast<unsigned>(key >> 32);
  return owner ? FieldName(run, owner) + " " + FieldName(run, id) : FieldName(run, id);
}

// The marker the LV report puts before short texts; a writer shows the text without it.
constexpr std::string_view kShortTextMarker = "{\\KT}";

std::string_view Shown(std::string_view text) {
  return text.substr(0, kShortTextMarker.size()) == kShortTextMarker ? text.substr(kShortTextMarker.size()) : text;
}

// A field of a line of the long form: its column, its text (a view into the
// run) and whether the line took it from the rows it sits in.
struct Cell {
  Key key;
  std::string_view text;
  bool fromAbove;
};
using Cells = std::vector<Cell>;

// Hands each line of the long form of a record to `visit`: a line per row of
// every list, each carrying the fields of the rows above it; a row with
// inner rows has its own line before theirs, and the top record has one
// only when no list has rows. A field the row reads itself takes the place
// of the same field read above it: a line shows its own row's value. Only
// the lines from the top to the current row are held, never the lines before.
template <class Visit>
void VisitLines(const ReportRecord& record, const Cells& above, bool own, Visit& visit, bool ownLines = true) {
  Cells line(above);
  for (Cell& cell : line) cell.fromAbove = true;
  const std::size_t inherited = line.size();
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const Key id = KeyOf(record, i);
    const std::string_view text = Shown(record.fields[i].second);
    auto end = line.begin() + static_cast<std::ptrdiff_t>(inherited);
    auto same = std::find_if(line.begin(), end, [id](const Cell& c) { return c.key == id; });
    if (same != end) {
      same->text = text;
      same->fromAbove = false;
    } else {
      line.push_back(Cell{id, text, false});
    }
  }
  bool anyRow = false;
  for (const ReportList& list : record.lists) anyRow = anyRow || !list.rows.empty();
  if (own && ownLines && anyRow) visit(static_cast<const Cells&>(line));
  for (const ReportList& list : record.lists) {
    for (const ReportRecord& row : list.rows) VisitLines(row, line, true, visit, ownLines);
  }
  if (!anyRow) visit(static_cast<const Cells&>(line));
}

// The columns of a table of lines in the order they first appear, without
// those that have no value in any line.
class Columns {
 public:
  void Add(const Cells& line) {
    for (const Cell& cell : line) {
      auto [at, added] = m_index.try_emplace(cell.key, m_keys.size());
      if (added) {
        m_keys.push_back(cell.key);
        m_filled.push_back(false);
      }
      if (!cell.text.empty()) m_filled[at->second] = true;
    }
  }
  // Drops the columns without a value; afterwards Index answers a column's place.
  void Close() {
    std::vector<Key> kept;
    m_index.clear();
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
      if (!m_filled[i]) continue;
      m_index.emplace(m_keys[i], kept.size());
      kept.push_back(m_keys[i]);
    }
    m_keys = std::move(kept);
  }
  const std::vector<Key>& Keys() const { return m_keys; }
  // The column of a key, Keys().size() for none.
  std::size_t Index(Key key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? m_keys.size() : found->second;
  }

 private:
  std::vector<Key> m_keys;
  std::vector<bool> m_filled;
  std::unordered_map<Key, std::size_t> m_index;
};

// A line spread over the table's columns (the first field of a column
// counts); `Repeats` tells a line that shows the same values as the line
// written before it. The buffers are reused from line to line.
class TableLine {
 public:
  explicit TableLine(const Columns& columns)
      : m_columns(columns), m_text(columns.Keys().size()), m_fromAbove(columns.Keys().size()),
        m_set(columns.Keys().size()), m_previous(columns.Keys().size()) {}
  void Take(const Cells& line) {
    std::fill(m_set.begin(), m_set.end(), false);
    std::fill(m_text.begin(), m_text.end(), std::string_view());
    std::fill(m_fromAbove.begin(), m_fromAbove.end(), false);
    for (const Cell& cell : line) {
      const std::size_t i = m_columns.Index(cell.key);
      if (i >= m_set.size() || m_set[i]) continue;
      m_set[i] = true;
      m_text[i] = cell.text;
      m_fromAbove[i] = cell.fromAbove;
    }
  }
  bool Repeats() const { return m_written && m_text == m_previous; }
  // The line is written: it is the one the next line is compared with.
  void Written() {
    m_previous = m_text;
    m_written = true;
  }
  std::size_t Size() const { return m_text.size(); }
  std::string_view Text(std::size_t i) const { return m_text[i]; }
  // The text as shown in a table: a value taken from the rows above is shown
  // on the first line that has it.
  std::string_view TableText(std::size_t i) const {
    return m_fromAbove[i] && m_written && m_previous[i] == m_text[i] ? std::string_view() : m_text[i];
  }

 private:
  const Columns& m_columns;
  std::vector<std::string_view> m_text;
  std::vector<bool> m_fromAbove;
  std::vector<bool> m_set;
  std::vector<std::string_view> m_previous;
  bool m_written = false;
};

// A text a spreadsheet would read as a formula: one beginning with "=", "+",
// "-", "@", a tab or a carriage return that is not a number (an optional
// sign, digits with their separators, and after a blank a unit or currency).
// A lone "-" (the reports' mark of no value) is no formula either.
bool LooksLikeFormula(std::string_view text) {
  if (text.empty() || text == "-" || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos) return false;
  std::size_t i = (text.front() == '-' || text.front() == '+') ? 1 : 0;
  if (i == 0 || i >= text.size() || text[i] < '0' || text[i] > '9') return true;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == ',')) ++i;
  if (i == text.size()) return false;
  if (text[i] != ' ' || i + 1 == text.size()) return true;
  for (++i; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool unit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%' ||
                      c == '/' || c == '.' || c >= 0x80;
    if (!unit) return true;
  }
  return false;
}

void AppendCsvField(std::string& out, std::string_view text) {
  std::string clean;
  output::AppendDocumentText(clean, text);
  const bool formula = LooksLikeFormula(clean);
  if (!formula && clean.find_first_of(",\"\r\n") == std::string::npos) {
    out += clean;
    return;
  }
  out += formula ? "\"'" : "\"";
  for (char c : clean) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
  std::string clean;
  output::AppendDocumentText(clean, text);
  for (char c : clean) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

// Writes the lines `each` visits (visit(Visit&) is called twice: for the
// columns, then for the lines) as a table: `head` gets the columns, `row`
// each line that does not repeat the one before it.
template <class Each, class Head, class Row>
void WriteTable(Each each, Head head, Row row) {
  Columns columns;
  auto collect = [&](const Cells& line) { columns.Add(line); };
  each(collect);
  columns.Close();
  head(columns.Keys());
  TableLine table(columns);
  auto write = [&](const Cells& line) {
    table.Take(line);
    if (table.Repeats()) return;
    row(table);
    table.Written();
  };
  each(write);
}

}  // namespace

std::string FieldName(unsigned id) {
  std::string text;
  if (korvel::host::FindResourceString(id, text) && !text.empty()) return text;
  return std::to_string(id);
}

std::string FieldName(const ReportRun& run, unsigned id) {
  auto own = run.names.find(id);
  return own != run.names.end() ? own->second : FieldName(id);
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtml(out, text);
  return out;
}

std::string CsvField(std::string_view text) {
  std::string out;
  AppendCsvField(out, text);
  return out;
}

void WriteCsv(const ReportRun& run, TextSink& out) {
  std::string line;
  WriteTable([&](auto& visit) { VisitLines(run.top, Cells(), false, visit, run.ownLines); },
             [&](const std::vector<Key>& keys) {
               line.clear();
               for (std::size_t i = 0; i < keys.size(); ++i) {
                 if (i) line += ',';
                 AppendCsvField(line, ColumnName(run, keys[i]));
               }
               line += "\r\n";
               out.Write(line);
             },
             [&](const TableLine& cells) {
               line.clear();
               for (std::size_t i = 0; i < cells.Size(); ++i) {
                 if (i) line += ',';
                 AppendCsvField(line, cells.Text(i));
               }
               line += "\r\n";
               out.Write(line);
             });
}

namespace {

// Whether the text is a number with a currency code or "%" after it.
bool IsFigure(std::string_view text) {
  const std::size_t blank = text.rfind(' ');
  const std::string_view number = text.substr(0, blank);
  if (number.empty() || number.find_first_not_of("0123456789.,-") != std::string_view::npos ||
      number.find_first_of("0123456789") == std::string_view::npos)
    return false;
  if (blank == std::string_view::npos) return false;
  const std::string_view unit = text.substr(blank + 1);
  if (unit == "%") return true;
  return !unit.empty() && unit.size() <= 4 &&
         std::all_of(unit.begin(), unit.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

void WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart, TextSink& out) {
  std::string text = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  AppendEscapedHtml(text, title);
  text +=
      "</title>\n<style>\n"
      "body{font-family:sans-serif;margin:24px;color:#1d2733;background:#ffffff}\n"
      "h1{font-size:20px;margin:0 0 12px 0}\n"
      "table{border-collapse:collapse;margin:0 0 20px 0}\n"
      "th,td{border:1px solid #8a96a3;padding:3px 8px;font-size:13px;text-align:left}\n"
      "thead th{background:#2f5d8a;color:#ffffff}\n"
      "table.header th{background:#e3eaf2;color:#1d2733}\n"
      "tbody tr:nth-child(even) td{background:#f2f5f8}\n"
      "td.figure{white-space:nowrap;text-align:right}\n"
      "</style>\n</head>\n<body>\n"
      "<svg width=\"320\" height=\"12\" viewBox=\"0 0 320 12\" role=\"img\" aria-label=\"korvel\">"
      "<rect x=\"0\" y=\"0\" width=\"200\" height=\"12\" fill=\"#2f5d8a\"/>"
      "<rect x=\"200\" y=\"0\" width=\"120\" height=\"12\" fill=\"#e08a2c\"/></svg>\n"
      "<h1>";
  AppendEscapedHtml(text, title);
  text += "</h1>\n";
  // The header values that have one.
  std::string header;
  for (std::size_t i = 0; i < run.top.fields.size(); ++i) {
    const std::string_view value = Shown(run.top.fields[i].second);
    if (value.empty()) continue;
    header += "<tr><th>";
    AppendEscapedHtml(header, ColumnName(run, KeyOf(run.top, i)));
    header += "</th><td>";
    AppendEscapedHtml(header, value);
    header += "</td></tr>\n";
  }
  if (!header.empty()) text += "<table class=\"header\">\n<tbody>\n" + header + "</tbody>\n</table>\n";
  out.Write(text);
  out.Write(chart);
  for (const ReportList& list : run.top.lists) {
    text = "<h2>";
    AppendEscapedHtml(text, FieldName(run, list.id));
    text += "</h2>\n";
    out.Write(text);
    WriteTable(
        [&](auto& visit) {
          for (const ReportRecord& row : list.rows) VisitLines(row, Cells(), true, visit, run.ownLines);
        },
        [&](const std::vector<Key>& keys) {
          text = "<table class=\"list\">\n<thead><tr>";
          for (Key id : keys) {
            text += "<th>";
            AppendEscapedHtml(text, ColumnName(run, id));
            text += "</th>";
          }
          text += "</tr></thead>\n<tbody>\n";
          out.Write(text);
        },
        [&](const TableLine& cells) {
          text = "<tr>";
          for (std::size_t i = 0; i < cells.Size(); ++i) {
            // A figure with its unit ("1.234,56 EUR", "8,64 %") never wraps in its cell.
            text += IsFigure(cells.TableText(i)) ? "<td class=\"figure\">" : "<td>";
            AppendEscapedHtml(text, cells.TableText(i));
            text += "</td>";
          }
          text += "</tr>\n";
          out.Write(text);
        });
    out.Write("</tbody>\n</table>\n");
  }
  out.Write("</body>\n</html>\n");
}

std::string WriteCsv(const ReportRun& run) {
  StringSink sink;
  WriteCsv(run, sink);
  return sink.Text();
}

std::string WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart) {
  StringSink sink;
  WriteHtml(run, title, chart, sink);
  return sink.Text();
}

}  // namespace korvel::report
