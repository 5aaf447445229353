#include "tools/ReportChart.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Locale.h"
#include "tools/ReportWriters.h"

namespace korvel::report {

namespace {

const char* const kChartColours[] = {"#2f5d8a", "#e08a2c", "#3c9a5f", "#b8423a", "#7a5ca8", "#8c6d1f", "#2aa1b3",
                                     "#c45ca2"};

std::string ChartFormat(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The text of a field of a record, empty when the record lacks it.
std::string FieldOf(const ReportRecord& record, unsigned id) {
  for (const auto& [field, text] : record.fields)
    if (field == id) return text;
  return {};
}

const ReportList* ListOf(const ReportRecord& record, unsigned id) {
  for (const ReportList& list : record.lists)
    if (list.id == id) return &list;
  return nullptr;
}

// The series of a bucket list (23661): labels from 23662, values from 23663.
ChartSeries BucketSeries(const std::string& name, const ReportList* buckets, std::vector<std::string>* labels) {
  ChartSeries series{name, {}};
  if (!buckets) return series;
  for (const ReportRecord& bucket : buckets->rows) {
    if (labels) labels->push_back(FieldOf(bucket, 23662));
    series.values.push_back(ChartNumber(FieldOf(bucket, 23663)));
  }
  return series;
}

}  // namespace

std::optional<double> ChartNumber(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c == theLocale.GetNumPeriod() || c == ' ') continue;
    plain += c == theLocale.GetNumComma() ? '.' : c;
  }
  if (plain.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  if (!end || *end != '\0') return std::nullopt;
  return value;
}

std::string TimeChartSvg(const ChartData& data) {
  const std::size_t buckets = data.labels.size();
  if (buckets == 0 || data.series.empty()) return {};
  double low = 0, high = 0;
  for (const ChartSeries& s : data.series)
    for (const auto& v : s.values)
      if (v) {
        low = std::min(low, *v);
        high = std::max(high, *v);
      }
  if (high == low) high = low + 1;
  const double left = 70, top = 20, plotWidth = 760, plotHeight = 240;
  const double legendTop = top + plotHeight + 60;
  const double width = left + plotWidth + 30;
  const double height = legendTop + 20.0 * static_cast<double>(data.series.size()) + 10;
  auto x = [&](std::size_t i) {
    return buckets == 1 ? left + plotWidth / 2 : left + plotWidth * static_cast<double>(i) / double(buckets - 1);
  };
  auto y = [&](double v) { return top + plotHeight * (high - v) / (high - low); };

  std::string out = "<svg class=\"time-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + ChartFormat(width) +
                    "\" height=\"" + ChartFormat(height) + "\" viewBox=\"0 0 " + ChartFormat(width) + " " +
                    ChartFormat(height) + "\" role=\"img\" aria-label=\"values over time\">\n";
  // Axes and the value range.
  out += "<line class=\"axis\" x1=\"" + ChartFormat(left) + "\" y1=\"" + ChartFormat(top + plotHeight) + "\" x2=\"" +
         ChartFormat(left + plotWidth) + "\" y2=\"" + ChartFormat(top + plotHeight) + "\" stroke=\"#8a96a3\"/>\n";
  out += "<line class=\"axis\" x1=\"" + ChartFormat(left) + "\" y1=\"" + ChartFormat(top) + "\" x2=\"" +
         ChartFormat(left) + "\" y2=\"" + ChartFormat(top + plotHeight) + "\" stroke=\"#8a96a3\"/>\n";
  for (double v : {low, high})
    out += "<text class=\"value-label\" x=\"" + ChartFormat(left - 6) + "\" y=\"" + ChartFormat(y(v) + 4) +
           "\" font-size=\"11\" text-anchor=\"end\">" + ChartFormat(v) + "</text>\n";
  if (low < 0 && high > 0)
    out += "<line class=\"zero\" x1=\"" + ChartFormat(left) + "\" y1=\"" + ChartFormat(y(0)) + "\" x2=\"" +
           ChartFormat(left + plotWidth) + "\" y2=\"" + ChartFormat(y(0)) + "\" stroke=\"#c9d1da\"/>\n";
  for (std::size_t i = 0; i < buckets; ++i)
    out += "<text class=\"bucket-label\" x=\"" + ChartFormat(x(i)) + "\" y=\"" + ChartFormat(top + plotHeight + 16) +
           "\" font-size=\"11\" text-anchor=\"end\" transform=\"rotate(-30 " + ChartFormat(x(i)) + " " +
           ChartFormat(top + plotHeight + 16) + ")\">" + EscapeHtml(data.labels[i]) + "</text>\n";
  // One line per series; a bucket without value breaks the line.
  for (std::size_t s = 0; s < data.series.size(); ++s) {
    const ChartSeries& series = data.series[s];
    const std::string colour = kChartColours[s % (sizeof kChartColours / sizeof *kChartColours)];
    std::string path, points;
    bool open = false;
    for (std::size_t i = 0; i < buckets && i < series.values.size(); ++i) {
      const auto& v = series.values[i];
      if (!v) {
        open = false;
        continue;
      }
      path += (open ? " L" : (path.empty() ? "M" : " M")) + ChartFormat(x(i)) + " " + ChartFormat(y(*v));
      open = true;
      points += "<circle class=\"point\" cx=\"" + ChartFormat(x(i)) + "\" cy=\"" + ChartFormat(y(*v)) +
                "\" r=\"3\" fill=\"" + colour + "\"/>";
    }
    out += "<g class=\"series\" data-name=\"" + EscapeHtml(series.name) + "\">";
    if (!path.empty())
      out += "<path class=\"line\" d=\"" + path + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
    out += points + "</g>\n";
    const double ly = legendTop + 20.0 * static_cast<double>(s);
    out += "<g class=\"legend\"><rect x=\"" + ChartFormat(left) + "\" y=\"" + ChartFormat(ly - 9) +
           "\" width=\"14\" height=\"10\" fill=\"" + colour + "\"/><text x=\"" + ChartFormat(left + 20) + "\" y=\"" +
           ChartFormat(ly) + "\" font-size=\"12\">" + EscapeHtml(series.name) + "</text></g>\n";
  }
  return out + "</svg>\n";
}

ChartData ValuesPerTimeChart(const ReportRun& run, int evaluationUnit) {
  static const int kTypeOfUnit[] = {5, 4, 3, 1};
  const int type = evaluationUnit >= 0 && evaluationUnit <= 3 ? kTypeOfUnit[evaluationUnit] : -1;
  ChartData data;
  const ReportList* buckets = ListOf(run.top, 23088);
  if (!buckets || buckets->rows.empty()) return data;
  const struct {
    unsigned field;
    std::string name;
  } fields[] = {{23052, FieldName(23052)}, {23091, FieldName(23091)}, {23053, FieldName(23053)}};
  for (const auto& f : fields) data.series.push_back({f.name, {}});
  // The last bucket is the total bucket.
  for (std::size_t i = 0; i + 1 < buckets->rows.size(); ++i) {
    const ReportRecord& bucket = buckets->rows[i];
    if (FieldOf(bucket, 23365) != std::to_string(type)) continue;
    data.labels.push_back(FieldOf(bucket, 23051));
    for (std::size_t s = 0; s < 3; ++s) data.series[s].values.push_back(ChartNumber(FieldOf(bucket, fields[s].field)));
  }
  return data;
}

ChartData CashFlowChart(const ReportRun& run) {
  ChartData data;
  const ReportList* rows = ListOf(run.top, 23641);
  if (!rows) return data;
  for (const ReportRecord& row : rows->rows) {
    std::vector<std::string>* labels = data.labels.empty() ? &data.labels : nullptr;
    data.series.push_back(BucketSeries(FieldOf(row, 23643), ListOf(row, 23661), labels));
  }
  return data;
}

ChartData ActivityCashFlowChart(const ReportRun& run) {
  ChartData data;
  if (const ReportList* rows = ListOf(run.top, 23790)) {
    for (const ReportRecord& row : rows->rows) {
      std::vector<std::string>* labels = data.labels.empty() ? &data.labels : nullptr;
      data.series.push_back(BucketSeries(FieldOf(row, 23024), ListOf(row, 23661), labels));
    }
  }
  // The object of all activities: its fields and its bucket list sit at the top.
  if (const ReportList* all = ListOf(run.top, 23661)) {
    std::vector<std::string>* labels = data.labels.empty() ? &data.labels : nullptr;
    data.series.push_back(BucketSeries(FieldOf(run.top, 23024), all, labels));
  }
  return data;
}

ChartData CostTypeChart(const ReportRun& run, bool timeLine) {
  ChartData data;
  const ReportList* rows = ListOf(run.top, 7348);
  if (!rows) return data;
  const unsigned bucketList = timeLine ? 23088 : 23661, label = timeLine ? 23051 : 23662, value = timeLine ? 23052 : 23663;
  for (const ReportRecord& row : rows->rows) {
    std::string name = FieldOf(row, timeLine ? 7792 : 4730);
    const std::string designation = FieldOf(row, timeLine ? 4904 : 4728);
    if (!designation.empty()) name += (name.empty() ? "" : " ") + designation;
    ChartSeries series{name, {}};
    const ReportList* buckets = ListOf(row, bucketList);
    const bool withLabels = data.labels.empty();
    if (buckets && !buckets->rows.empty()) {
      const std::string kind = FieldOf(buckets->rows.front(), 23365);
      // The last bucket is the total bucket.
      for (std::size_t i = 0; i + 1 < buckets->rows.size(); ++i) {
        const ReportRecord& bucket = buckets->rows[i];
        if (timeLine && FieldOf(bucket, 23365) != kind) continue;
        if (withLabels) data.labels.push_back(FieldOf(bucket, label));
        series.values.push_back(ChartNumber(FieldOf(bucket, value)));
      }
    }
    data.series.push_back(std::move(series));
  }
  return data;
}

}  // namespace korvel::report
