/*
 * Turns series and timed points into canvas coordinates without keeping any state. layout first
 * trims the series, then finds their common maximum, and only then places points, since scaling
 * needs the final maximum. trendLayout scales against a given top and places points by time, and
 * timeAt goes the other way, from a position back to a time.
 */
#include "Views/Monitor/MonitorChartGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::MonitorChartGeometry {
namespace {

double finiteOrZero(double value) {
  return std::isfinite(value) ? value : 0;
}

std::vector<double> shownValues(Kind kind, const std::vector<double>& values) {
  // Keeps the tail: of 100 values, those at index 40 to 99 are drawn.
  if (kind == Kind::single && values.size() > singleValueLimit) {
    return {values.end() - static_cast<std::ptrdiff_t>(singleValueLimit), values.end()};
  }
  return values;
}

double scaled(Kind kind, double value, double maximum) {
  const double finite = finiteOrZero(value);
  switch (kind) {
    case Kind::single:
      return std::clamp(finite, 0.0, 1.0);
    case Kind::dual:
      // Needs no upper cap, because the maximum was taken over these same values. It starts at 1,
      // so the division is never by zero.
      return finite / maximum;
    case Kind::triple:
      return std::min(finite / maximum, 1.0);
  }
  return 0;
}

}  // namespace

double inset(Kind kind) {
  return kind == Kind::dual ? 4 : 5;
}

std::optional<Layout> layout(Kind kind, const std::vector<std::vector<double>>& series,
                             double width, double height) {
  // Written as a negation so that a NaN size is refused too.
  if (!(width > 1) || !(height > 1)) {
    return std::nullopt;
  }
  Layout result;
  result.gridY = {height * 0.25, height * 0.5, height * 0.75};
  std::vector<std::vector<double>> shown;
  for (const std::vector<double>& values : series) {
    shown.push_back(shownValues(kind, values));
  }
  if (kind != Kind::single) {
    for (const std::vector<double>& values : shown) {
      for (const double value : values) {
        result.maximum = std::max(result.maximum, finiteOrZero(value));
      }
    }
  }
  const double edge = inset(kind);
  for (const std::vector<double>& values : shown) {
    std::vector<Point> line;
    if (values.size() >= 2) {
      const double step = width / static_cast<double>(values.size() - 1);
      for (std::size_t index = 0; index < values.size(); ++index) {
        const double s = scaled(kind, values[index], result.maximum);
        // y grows downward: at height 100 and inset 5, s = 0 lands at 95, s = 0.5 at 50 and s = 1
        // at 5.
        line.push_back(
            {static_cast<double>(index) * step, height - (s * (height - 2 * edge) + edge)});
      }
    }
    result.lines.push_back(std::move(line));
  }
  return result;
}

namespace {

double timeX(double time, double start, double end, double width) {
  return end > start ? (time - start) / (end - start) * width : width / 2;
}

}  // namespace

std::optional<TrendLayout> trendLayout(const std::vector<TrendPoint>& points, double start,
                                       double end, double top, std::optional<double> selection,
                                       double width, double height) {
  if (!(width > 1) || !(height > 1)) {
    return std::nullopt;
  }
  TrendLayout result;
  result.gridY = {height * 0.25, height * 0.5, height * 0.75};
  // A top that is zero, negative or not finite falls back to 1, which keeps the division below
  // defined.
  const double ceiling = top > 0 && std::isfinite(top) ? top : 1;
  std::optional<int> segment;
  for (const TrendPoint& point : points) {
    const double s = std::clamp(finiteOrZero(point.value) / ceiling, 0.0, 1.0);
    const Point placed{timeX(point.time, start, end, width),
                       height - (s * (height - 2 * trendInset) + trendInset)};
    // Compares with the previous point only, so points of one segment must be adjacent: segments
    // 1, 1, 2, 1 give three lines.
    if (!segment || *segment != point.segment) {
      result.lines.emplace_back();
      segment = point.segment;
    }
    result.lines.back().push_back(placed);
    result.marks.push_back(placed);
  }
  // min and max accept a selection in a reversed span as well, which timeX then puts in the
  // middle.
  if (selection && std::isfinite(*selection) && *selection >= std::min(start, end) &&
      *selection <= std::max(start, end)) {
    result.ruleX = timeX(*selection, start, end, width);
  }
  return result;
}

double timeAt(double x, double start, double end, double width) {
  if (!(end > start) || !(width > 0)) {
    return start;
  }
  // For a span of 10 to 30 on a width of 200, x = 50 gives 15, and x = 250 is held at 30.
  return start + std::clamp(x / width, 0.0, 1.0) * (end - start);
}

}  // namespace corvane::MonitorChartGeometry
