#pragma once
// The chart of the time-phased reports of the korvel host: one SVG line
// chart, inline in the report's HTML page, with one line per series over the
// time buckets, the bucket labels on the x axis, a legend, and a gap where a
// series has no value in a bucket. The chart data come from a report run:
// each time-phased report names its buckets and series here.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/ReportEngine.h"

namespace korvel::report {

struct ChartSeries {
  std::string name;
  std::vector<std::optional<double>> values;  // one per bucket from `first`; none: no value
  std::size_t first = 0;                      // the bucket of values[0]: a series need not span them all
};

// How the series of the index draws: its colour, line width, dash pattern
// (empty: solid) and marker ("circle", "square", "triangle", "diamond").
// No two indexes share all four, however many series a chart has.
struct SeriesLook {
  std::string colour;
  double width;
  std::string dashes;
  std::string marker;
};
SeriesLook LookOfSeries(std::size_t index);

struct ChartData {
  std::vector<std::string> labels;  // one per bucket
  std::vector<ChartSeries> series;
  std::string unit;  // of the values (a currency code), shown at the value axis
};

// The value axis's ticks from low to high: round steps (1, 2 or 5 times a
// power of ten), about five of them, the first at or below low and the last
// at or above high.
std::vector<double> AxisTicks(double low, double high);
// A tick's text with the locale's separators ("1.250", "2,5").
std::string AxisLabel(double value, double step);

// The value of a report text (grouping and decimal characters of the
// locale, a currency code after it); none for an empty or unreadable text.
std::optional<double> ChartNumber(const std::string& text);

// The chart as an SVG element (empty text when there is no bucket or series).
std::string TimeChartSvg(const ChartData& data);

// The values per time unit: the buckets of the evaluation unit's level (the
// total bucket left out) with the direct costs, the total price and the total
// price in the contract currency.
ChartData ValuesPerTimeChart(const ReportRun& run, int evaluationUnit);
// The cash flow per cost category: one series per row over its buckets; a
// row in another currency than the calculation currency (the direct costs in
// CHF) converted into it and named so.
ChartData CashFlowChart(const ReportRun& run);
// The cash flow per schedule activity: one series per activity over its own
// buckets only, and the sum of all activities as a further series.
ChartData ActivityCashFlowChart(const ReportRun& run);

// The reports per cost type: one series per row of the row list (7348),
// named by its code and designation, over its buckets without the total
// bucket: the bucket list 23661 with the costs 23663, or for the time line
// the list 23088 with 23052 (the buckets of the first bucket's kind of date).
ChartData CostTypeChart(const ReportRun& run, bool timeLine);

}  // namespace korvel::report
