#include "tools/ReportWriters.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Host.h"

namespace korvel::report {

namespace {

using Line = std::vector<std::pair<unsigned, std::string>>;

// The marker the LV report puts before short texts; a writer shows the text without it.
const std::string kShortTextMarker = "{\\KT}";

std::string Shown(const std::string& text) {
  return text.rfind(kShortTextMarker, 0) == 0 ? text.substr(kShortTextMarker.size()) : text;
}

// The long form of a record: a line per row of every list, each carrying the
// fields of the rows above it; a row with inner rows has its own line before
// theirs, and the top record has one only when no list has rows. A field the
// row reads itself takes the place of the same field read above it: a line
// shows its own row's value.
void Flatten(const ReportRecord& record, const Line& above, bool own, std::vector<Line>& lines) {
  Line line = above;
  const std::size_t inherited = line.size();
  for (const auto& field : record.fields) {
    const unsigned id = field.first;
    auto end = line.begin() + static_cast<std::ptrdiff_t>(inherited);
    auto same = std::find_if(line.begin(), end, [id](const auto& f) { return f.first == id; });
    if (same != end)
      same->second = Shown(field.second);
    else
      line.emplace_back(id, Shown(field.second));
  }
  bool anyRow = false;
  for (const ReportList& list : record.lists) anyRow = anyRow || !list.rows.empty();
  if (own && anyRow) lines.push_back(line);
  for (const ReportList& list : record.lists) {
    for (const ReportRecord& row : list.rows) Flatten(row, line, true, lines);
  }
  if (!anyRow) lines.push_back(std::move(line));
}

// The field ids of the lines in the order they first appear.
std::vector<unsigned> Columns(const std::vector<Line>& lines) {
  std::vector<unsigned> columns;
  for (const Line& line : lines) {
    for (const auto& field : line) {
      if (std::find(columns.begin(), columns.end(), field.first) == columns.end()) columns.push_back(field.first);
    }
  }
  return columns;
}

std::string ValueOf(const Line& line, unsigned id) {
  for (const auto& field : line) {
    if (field.first == id) return field.second;
  }
  return std::string();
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

std::string HtmlTable(const std::vector<Line>& lines, const std::string& cssClass) {
  const std::vector<unsigned> columns = Columns(lines);
  std::string out = "<table class=\"" + cssClass + "\">\n<thead><tr>";
  for (unsigned id : columns) out += "<th>" + EscapeHtml(FieldName(id)) + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (const Line& line : lines) {
    out += "<tr>";
    for (unsigned id : columns) out += "<td>" + EscapeHtml(ValueOf(line, id)) + "</td>";
    out += "</tr>\n";
  }
  return out + "</tbody>\n</table>\n";
}

}  // namespace

std::string FieldName(unsigned id) {
  std::string text;
  if (korvel::host::FindResourceString(id, text) && !text.empty()) return text;
  return std::to_string(id);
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
  std::vector<Line> lines;
  Flatten(run.top, Line(), false, lines);
  const std::vector<unsigned> columns = Columns(lines);
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + CsvField(FieldName(columns[i]));
  out += "\r\n";
  for (const Line& line : lines) {
    for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? "," : "") + CsvField(ValueOf(line, columns[i]));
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
  if (!run.top.fields.empty()) {
    out += "<table class=\"header\">\n<tbody>\n";
    for (const auto& [id, text] : run.top.fields) {
      out += "<tr><th>" + EscapeHtml(FieldName(id)) + "</th><td>" + EscapeHtml(Shown(text)) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
  }
  out += chart;
  for (const ReportList& list : run.top.lists) {
    std::vector<Line> lines;
    for (const ReportRecord& row : list.rows) Flatten(row, Line(), true, lines);
    out += "<h2>" + EscapeHtml(FieldName(list.id)) + "</h2>\n";
    out += HtmlTable(lines, "list");
  }
  return out + "</body>\n</html>\n";
}

}  // namespace korvel::report
