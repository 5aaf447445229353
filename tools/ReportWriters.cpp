#include "tools/ReportWriters.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/Host.h"

namespace korvel::report {

namespace {

// A column: the field id, and in the upper half the object the field was
// read under (0 for none), so that the same field of two objects is two columns.
using Key = std::uint64_t;
using Line = std::vector<std::pair<Key, std::string>>;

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
const std::string kShortTextMarker = "{\\KT}";

std::string Shown(const std::string& text) {
  return text.rfind(kShortTextMarker, 0) == 0 ? text.substr(kShortTextMarker.size()) : text;
}

// A line of the long form: its fields, and per field whether the line took
// it from the rows it sits in.
struct FlatLine {
  Line fields;
  std::vector<bool> fromAbove;
};

// The long form of a record: a line per row of every list, each carrying the
// fields of the rows above it; a row with inner rows has its own line before
// theirs, and the top record has one only when no list has rows. A field the
// row reads itself takes the place of the same field read above it: a line
// shows its own row's value.
void Flatten(const ReportRecord& record, const FlatLine& above, bool own, std::vector<FlatLine>& lines) {
  FlatLine line{above.fields, std::vector<bool>(above.fields.size(), true)};
  const std::size_t inherited = line.fields.size();
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const Key id = KeyOf(record, i);
    const std::string& text = record.fields[i].second;
    auto end = line.fields.begin() + static_cast<std::ptrdiff_t>(inherited);
    auto same = std::find_if(line.fields.begin(), end, [id](const auto& f) { return f.first == id; });
    if (same != end) {
      same->second = Shown(text);
      line.fromAbove[static_cast<std::size_t>(same - line.fields.begin())] = false;
    } else {
      line.fields.emplace_back(id, Shown(text));
      line.fromAbove.push_back(false);
    }
  }
  bool anyRow = false;
  for (const ReportList& list : record.lists) anyRow = anyRow || !list.rows.empty();
  if (own && anyRow) lines.push_back(line);
  for (const ReportList& list : record.lists) {
    for (const ReportRecord& row : list.rows) Flatten(row, line, true, lines);
  }
  if (!anyRow) lines.push_back(std::move(line));
}

std::string ValueOf(const Line& line, Key id) {
  for (const auto& field : line) {
    if (field.first == id) return field.second;
  }
  return std::string();
}

// The field ids of the lines in the order they first appear, without those
// that have no value in any line.
std::vector<Key> Columns(const std::vector<FlatLine>& lines) {
  std::vector<Key> columns;
  std::vector<Key> filled;
  for (const FlatLine& line : lines) {
    for (const auto& field : line.fields) {
      if (std::find(columns.begin(), columns.end(), field.first) == columns.end()) columns.push_back(field.first);
      if (!field.second.empty() && std::find(filled.begin(), filled.end(), field.first) == filled.end())
        filled.push_back(field.first);
    }
  }
  std::erase_if(columns, [&](Key id) { return std::find(filled.begin(), filled.end(), id) == filled.end(); });
  return columns;
}

// The lines without those that show the same values as the line before them.
std::vector<FlatLine> WithoutRepeats(std::vector<FlatLine> lines, const std::vector<Key>& columns) {
  std::vector<FlatLine> out;
  for (FlatLine& line : lines) {
    if (!out.empty()) {
      const Line& last = out.back().fields;
      const bool same = std::all_of(columns.begin(), columns.end(),
                                    [&](Key id) { return ValueOf(last, id) == ValueOf(line.fields, id); });
      if (same) continue;
    }
    out.push_back(std::move(line));
  }
  return out;
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string HtmlTable(const ReportRun& run, const std::vector<FlatLine>& all, const std::string& cssClass) {
  const std::vector<Key> columns = Columns(all);
  const std::vector<FlatLine> lines = WithoutRepeats(all, columns);
  std::string out = "<table class=\"" + cssClass + "\">\n<thead><tr>";
  for (Key id : columns) out += "<th>" + EscapeHtml(ColumnName(run, id)) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  const FlatLine* previous = nullptr;
  for (const FlatLine& line : lines) {
    out += "<tr>";
    for (Key id : columns) {
      std::string value = ValueOf(line.fields, id);
      // A value taken from the rows above is shown on the first line that has it.
      bool fromAbove = false;
      for (std::size_t i = 0; i < line.fields.size(); ++i)
        if (line.fields[i].first == id) {
          fromAbove = line.fromAbove[i];
          break;
        }
      if (fromAbove && previous && ValueOf(previous->fields, id) == value) value.clear();
      out += "<td>" + EscapeHtml(value) + "</td>";
    }
    out += "</tr>\n";
    previous = &line;
  }
  return out + "</tbody>\n</table>\n";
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

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string WriteCsv(const ReportRun& run) {
  std::vector<FlatLine> all;
  Flatten(run.top, FlatLine(), false, all);
  const std::vector<Key> columns = Columns(all);
  const std::vector<FlatLine> lines = WithoutRepeats(std::move(all), columns);
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + CsvField(ColumnName(run, columns[i]));
  out += "\r\n";
  for (const FlatLine& line : lines) {
    for (std::size_t i = 0; i < columns.size(); ++i)
      out += (i ? "," : "") + CsvField(ValueOf(line.fields, columns[i]));
    out += "\r\n";
  }
  return out;
}

std::string WriteHtml(const ReportRun& run, const std::string& title, const std::string& chart) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + EscapeHtml(title) +
      "</title>\n<style>\n"
      "body{font-family:sans-serif;margin:24px;color:#1d2733;background:#ffffff}\n"
      "h1{font-size:20px;margin:0 0 12px 0}\n"
      "table{border-collapse:collapse;margin:0 0 20px 0}\n"
      "th,td{border:1px solid #8a96a3;padding:3px 8px;font-size:13px;text-align:left}\n"
      "thead th{background:#2f5d8a;color:#ffffff}\n"
      "table.header th{background:#e3eaf2;color:#1d2733}\n"
      "tbody tr:nth-child(even) td{background:#f2f5f8}\n"
      "</style>\n</head>\n<body>\n"
      "<svg width=\"320\" height=\"12\" viewBox=\"0 0 320 12\" role=\"img\" aria-label=\"korvel\">"
      "<rect x=\"0\" y=\"0\" width=\"200\" height=\"12\" fill=\"#2f5d8a\"/>"
      "<rect x=\"200\" y=\"0\" width=\"120\" height=\"12\" fill=\"#e08a2c\"/></svg>\n"
      "<h1>" + EscapeHtml(title) + "</h1>\n";
  // The header values that have one.
  std::string header;
  for (std::size_t i = 0; i < run.top.fields.size(); ++i) {
    const std::string text = Shown(run.top.fields[i].second);
    if (text.empty()) continue;
    header += "<tr><th>" + EscapeHtml(ColumnName(run, KeyOf(run.top, i))) + "</th><td>" + EscapeHtml(text) +
              "</td></tr>\n";
  }
  if (!header.empty()) out += "<table class=\"header\">\n<tbody>\n" + header + "</tbody>\n</table>\n";
  out += chart;
  for (const ReportList& list : run.top.lists) {
    std::vector<FlatLine> lines;
    for (const ReportRecord& row : list.rows) Flatten(row, FlatLine(), true, lines);
    out += "<h2>" + EscapeHtml(FieldName(run, list.id)) + "</h2>\n";
    out += HtmlTable(run, lines, "list");
  }
  return out + "</body>\n</html>\n";
}

}  // namespace korvel::report
