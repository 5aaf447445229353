#include "tools/ReportChart.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/Locale.h"
#include "platform/ZRCurrencyConversionManager.h"
#include "support/ZRNumber.h"
#include "tools/ReportWriters.h"

namespace korvel::report {

namespace {

const char* const kChartColours[] = {"#2f5d8a", "#e08a2c", "#3c9a5f", "#b8423a", "#7a5ca8", "#8c6d1f", "#2aa1b3",
                                     "#c45ca2"};

// The bucket labels' font (11 px): a line's height and a character's mean
// width, and the sine and cosine of the labels' angle.
constexpr double kLabelLine = 14;
constexpr double kLabelCharWidth = 6.5;
constexpr double kSin30 = 0.5;
constexpr double kCos30 = 0.8660254037844386;

// How a series draws: line width, dash pattern (empty: solid) and marker.
// The first of them the widest: a series that coincides with an earlier one
// runs on top of it and leaves it visible on both sides.
enum class MarkerShape { Circle, Square, Triangle, Diamond };
struct SeriesStyle {
  double width;
  const char* dashes;
  MarkerShape marker;
  double size;  // the marker's half width
};
const SeriesStyle kSeriesStyles[] = {
    {7, "", MarkerShape::Circle, 6.5},    {2.5, "9 4", MarkerShape::Square, 3},
    {1.5, "3 3", MarkerShape::Triangle, 4}, {2, "12 3 3 3", MarkerShape::Diamond, 4},
};
constexpr std::size_t kColourCount = sizeof kChartColours / sizeof *kChartColours;
constexpr std::size_t kStyleCount = sizeof kSeriesStyles / sizeof *kSeriesStyles;

// The style of the series of the index: the index picks colour and style
// (their pairs repeat after kColourCount series); each further round of
// colours adds a dot and a gap of its own width to the dash pattern, so that
// no two series look alike.
SeriesStyle StyleOf(std::size_t index, std::string& dashes) {
  const SeriesStyle& base = kSeriesStyles[index % kStyleCount];
  const std::size_t round = index / kColourCount;
  dashes = base.dashes;
  if (round > 0) dashes = (dashes.empty() ? std::string("16 3") : dashes) + " 1 " + std::to_string(round + 2);
  return base;
}

const char* MarkerName(MarkerShape shape) {
  switch (shape) {
    case MarkerShape::Circle: return "circle";
    case MarkerShape::Square: return "square";
    case MarkerShape::Triangle: return "triangle";
    case MarkerShape::Diamond: return "diamond";
  }
  return "";
}

// The number of characters a label takes (UTF-8 continuation bytes add none).
std::size_t DisplayWidth(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string ChartFormat(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A point of a series as its marker.
std::string Marker(const SeriesStyle& style, double cx, double cy, const std::string& colour,
                   const char* kind = "point") {
  const double r = style.size;
  const std::string cls = std::string("class=\"") + kind + "\"";
  switch (style.marker) {
    case MarkerShape::Circle:
      return "<circle " + cls + " cx=\"" + ChartFormat(cx) + "\" cy=\"" + ChartFormat(cy) + "\" r=\"" +
             ChartFormat(r) + "\" fill=\"" + colour + "\"/>";
    case MarkerShape::Square:
      return "<rect " + cls + " x=\"" + ChartFormat(cx - r) + "\" y=\"" + ChartFormat(cy - r) + "\" width=\"" +
             ChartFormat(2 * r) + "\" height=\"" + ChartFormat(2 * r) + "\" fill=\"" + colour + "\"/>";
    case MarkerShape::Triangle:
      return "<polygon " + cls + " points=\"" + ChartFormat(cx) + "," + ChartFormat(cy - r) + " " +
             ChartFormat(cx + r) + "," + ChartFormat(cy + r) + " " + ChartFormat(cx - r) + "," +
             ChartFormat(cy + r) + "\" fill=\"" + colour + "\"/>";
    case MarkerShape::Diamond:
      break;
  }
  return "<polygon " + cls + " points=\"" + ChartFormat(cx) + "," + ChartFormat(cy - r) + " " +
         ChartFormat(cx + r) + "," + ChartFormat(cy) + " " + ChartFormat(cx) + "," + ChartFormat(cy + r) + " " +
         ChartFormat(cx - r) + "," + ChartFormat(cy) + "\" fill=\"" + colour + "\"/>";
}

// The legend's text of a series: its name, or for a series without one its
// number, so that no entry stands without a label.
std::string SeriesLabel(const ChartSeries& series, std::size_t index) {
  if (!series.name.empty()) return series.name;
  return "Reihe " + std::to_string(index + 1);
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

// The currency code after an amount's text, empty where it has none.
std::string CodeOf(const std::string& text) {
  std::size_t at = text.size();
  while (at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]))) --at;
  return at == text.size() || at == 0 || text[at - 1] != ' ' ? std::string() : text.substr(at);
}

// The series of a bucket list (23661): labels from 23662, values from 23663.
// Values in another currency than the calculation currency are converted
// into it at the installed rate, and the series' name says so: all series
// share one value axis.
ChartSeries BucketSeries(const std::string& name, const ReportList* buckets, std::vector<std::string>* labels) {
  ChartSeries series{name, {}};
  if (!buckets) return series;
  const ZRString kaw = theCurrencyConversionManager.GetBOKeyKAW();
  std::string converted;
  for (const ReportRecord& bucket : buckets->rows) {
    if (labels) labels->push_back(FieldOf(bucket, 23662));
    const std::string text = FieldOf(bucket, 23663);
    std::optional<double> value = ChartNumber(text);
    const std::string code = CodeOf(text);
    if (value && !code.empty() && !kaw.IsEmpty() && ZRString(code) != kaw) {
      value = ZRCurrencyConversionManager::ValueToKAW(ZRNumber(*value),
                                                      theCurrencyConversionManager.GetRateToKAW(ZRString(code)))
                  .GetRawValue();
      converted = code;
    }
    series.values.push_back(value);
  }
  if (!converted.empty()) series.name += " (umgerechnet in " + std::string(kaw) + ")";
  return series;
}

}  // namespace

SeriesLook LookOfSeries(std::size_t index) {
  std::string dashes;
  const SeriesStyle style = StyleOf(index, dashes);
  return {kChartColours[index % kColourCount], style.width, dashes, MarkerName(style.marker)};
}

std::optional<double> ChartNumber(const std::string& text) {
  std::string number = text;
  // An amount's currency code after it.
  while (!number.empty() && std::isalpha(static_cast<unsigned char>(number.back()))) number.pop_back();
  std::string plain;
  for (char c : number) {
    if (c == theLocale.GetNumPeriod() || c == ' ') continue;
    plain += c == theLocale.GetNumComma() ? '.' : c;
  }
  if (plain.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  if (!end || *end != '\0') return std::nullopt;
  return value;
}

std::vector<double> AxisTicks(double low, double high) {
  if (!(high > low)) high = low + 1;
  const double rough = (high - low) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= rough) {
      step = m * power;
      break;
    }
  std::vector<double> ticks;
  const double first = std::floor(low / step + 1e-9) * step;
  for (double v = first; ticks.empty() || ticks.back() < high - step * 1e-9; v += step)
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  if (ticks.size() < 2) ticks.push_back(ticks.front() + step);
  return ticks;
}

std::string AxisLabel(double value, double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
    ++decimals;
  std::string picture = "#.##0";
  if (decimals > 0) picture += "," + std::string(static_cast<std::size_t>(decimals), '0');
  return std::string(ZRNumber(value).GetTextWithFormat(ZRString(picture)));
}

std::string TimeChartSvg(const ChartData& data) {
  const std::size_t buckets = data.labels.size();
  // A series without any value draws nothing and gets no legend entry.
  std::vector<const ChartSeries*> shown;
  for (const ChartSeries& s : data.series)
    if (std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); }))
      shown.push_back(&s);
  if (buckets == 0 || shown.empty()) return {};
  double low = 0, high = 0;
  for (const ChartSeries* s : shown)
    for (const auto& v : s->values)
      if (v) {
        low = std::min(low, *v);
        high = std::max(high, *v);
      }
  if (high == low) high = low + 1;
  const std::vector<double> ticks = AxisTicks(low, high);
  low = ticks.front();
  high = ticks.back();
  const double tickStep = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
  // The bucket labels stand at 30 degrees below the axis, ending at their
  // tick. Two neighbours are kept apart by the distance of their ticks times
  // sin 30 degrees; where that is less than a line of the labels' font, only
  // every n-th label (and its tick) is drawn, so that none overlaps another.
  std::size_t longest = 0;
  for (const std::string& label : data.labels) longest = std::max(longest, DisplayWidth(label));
  const double labelLength = kLabelCharWidth * static_cast<double>(longest);
  const double left = std::max(70.0, labelLength * kCos30 + 10), top = 20, plotWidth = 760, plotHeight = 240;
  const double labelTop = top + plotHeight + 16;
  const double legendTop = labelTop + labelLength * kSin30 + kLabelLine + 16;
  const double width = left + plotWidth + 30;
  const double height = legendTop + 20.0 * static_cast<double>(shown.size()) + 10;
  const double tickDistance = buckets == 1 ? plotWidth : plotWidth / static_cast<double>(buckets - 1);
  const std::size_t step =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(kLabelLine / (tickDistance * kSin30) - 1e-9)));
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
  for (double v : ticks) {
    out += "<line class=\"grid\" x1=\"" + ChartFormat(left - 4) + "\" y1=\"" + ChartFormat(y(v)) + "\" x2=\"" +
           ChartFormat(left) + "\" y2=\"" + ChartFormat(y(v)) + "\" stroke=\"#8a96a3\"/>\n";
    out += "<text class=\"value-label\" x=\"" + ChartFormat(left - 6) + "\" y=\"" + ChartFormat(y(v) + 4) +
           "\" font-size=\"11\" text-anchor=\"end\">" + EscapeHtml(AxisLabel(v, tickStep)) + "</text>\n";
  }
  if (!data.unit.empty())
    out += "<text class=\"value-unit\" x=\"" + ChartFormat(left - 6) + "\" y=\"" + ChartFormat(top - 8) +
           "\" font-size=\"11\" text-anchor=\"end\">" + EscapeHtml(data.unit) + "</text>\n";
  if (low < 0 && high > 0)
    out += "<line class=\"zero\" x1=\"" + ChartFormat(left) + "\" y1=\"" + ChartFormat(y(0)) + "\" x2=\"" +
           ChartFormat(left + plotWidth) + "\" y2=\"" + ChartFormat(y(0)) + "\" stroke=\"#c9d1da\"/>\n";
  for (std::size_t i = 0; i < buckets; i += step) {
    out += "<line class=\"tick\" x1=\"" + ChartFormat(x(i)) + "\" y1=\"" + ChartFormat(top + plotHeight) +
           "\" x2=\"" + ChartFormat(x(i)) + "\" y2=\"" + ChartFormat(top + plotHeight + 4) +
           "\" stroke=\"#8a96a3\"/>\n";
    out += "<text class=\"bucket-label\" x=\"" + ChartFormat(x(i)) + "\" y=\"" + ChartFormat(labelTop) +
           "\" font-size=\"11\" text-anchor=\"end\" transform=\"rotate(-30 " + ChartFormat(x(i)) + " " +
           ChartFormat(labelTop) + ")\">" + EscapeHtml(data.labels[i]) + "</text>\n";
  }
  // One line per series; a bucket without value breaks the line. Each series
  // has a look of its own (LookOfSeries).
  for (std::size_t s = 0; s < shown.size(); ++s) {
    const ChartSeries& series = *shown[s];
    const std::string colour = kChartColours[s % kColourCount];
    std::string dashes;
    const SeriesStyle style = StyleOf(s, dashes);
    const std::string stroke = "stroke=\"" + colour + "\" stroke-width=\"" + ChartFormat(style.width) + "\"" +
                               (!dashes.empty() ? " stroke-dasharray=\"" + dashes + "\"" : std::string());
    std::string path, points;
    bool open = false;
    for (std::size_t i = series.first; i < buckets && i - series.first < series.values.size(); ++i) {
      const auto& v = series.values[i - series.first];
      if (!v) {
        open = false;
        continue;
      }
      path += (open ? " L" : (path.empty() ? "M" : " M")) + ChartFormat(x(i)) + " " + ChartFormat(y(*v));
      open = true;
      points += Marker(style, x(i), y(*v), colour);
    }
    out += "<g class=\"series\" data-name=\"" + EscapeHtml(series.name) + "\">";
    if (!path.empty()) out += "<path class=\"line\" d=\"" + path + "\" fill=\"none\" " + stroke + "/>";
    out += points + "</g>\n";
    // The legend shows the series' line with its marker, then its name.
    const double ly = legendTop + 20.0 * static_cast<double>(s);
    out += "<g class=\"legend\"><line x1=\"" + ChartFormat(left) + "\" y1=\"" + ChartFormat(ly - 4) + "\" x2=\"" +
           ChartFormat(left + 28) + "\" y2=\"" + ChartFormat(ly - 4) + "\" " + stroke + "/>" +
           Marker(style, left + 14, ly - 4, colour, "legend-mark") + "<text x=\"" + ChartFormat(left + 36) + "\" y=\"" +
           ChartFormat(ly) + "\" font-size=\"12\">" + EscapeHtml(SeriesLabel(series, s)) + "</text></g>\n";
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
  // The object of all activities (its fields and its bucket list sit at the
  // top) has every bucket; an activity only its own, from its first to its
  // last value, placed by their labels: at scale most activities span a few
  // of the LV's days.
  ChartSeries all = BucketSeries(FieldOf(run.top, 23024), ListOf(run.top, 23661), &data.labels);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < data.labels.size(); ++i) at.emplace(data.labels[i], i);
  if (const ReportList* rows = ListOf(run.top, 23790)) {
    for (const ReportRecord& row : rows->rows) {
      ChartSeries series{FieldOf(row, 23024), {}};
      const ReportList* buckets = ListOf(row, 23661);
      std::vector<std::pair<std::size_t, std::optional<double>>> own;
      if (buckets)
        for (const ReportRecord& bucket : buckets->rows)
          if (auto found = at.find(FieldOf(bucket, 23662)); found != at.end())
            own.emplace_back(found->second, ChartNumber(FieldOf(bucket, 23663)));
      if (!own.empty()) {
        std::size_t low = own.front().first, high = low;
        for (const auto& [index, value] : own) {
          low = std::min(low, index);
          high = std::max(high, index);
        }
        series.first = low;
        series.values.resize(high - low + 1);
        for (const auto& [index, value] : own) series.values[index - low] = value;
      }
      data.series.push_back(std::move(series));
    }
  }
  if (ListOf(run.top, 23661)) data.series.push_back(std::move(all));
  return data;
}

ChartData CostTypeChart(const ReportRun& run, bool timeLine) {
  ChartData data;
  const ReportList* rows = ListOf(run.top, 7348);
  if (!rows) return data;
  const unsigned bucketList = timeLine ? 23088 : 23661, label = timeLine ? 23051 : 23662, value = timeLine ? 23052 : 23663;
  for (const ReportRecord& row : rows->rows) {
    // The row's code and designation: the construction-performance rows
    // carry them as 4730 and 4728, the award-factor rows as 7792 and 4904
    // (or only the cost type's designation, 5232).
    auto first = [&](std::initializer_list<unsigned> ids) {
      for (unsigned id : ids)
        if (std::string text = FieldOf(row, id); !text.empty()) return text;
      return std::string();
    };
    std::string name = timeLine ? first({7792, 4730}) : first({4730, 7792});
    const std::string designation = timeLine ? first({4904, 4728, 5232}) : first({4728, 4904, 5232});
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
