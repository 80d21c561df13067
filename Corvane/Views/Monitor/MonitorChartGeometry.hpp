// Where the monitor's small line charts put their grid and their points: one pure function over
// the series, the chart's kind and its size, so painting is a matter of stroking what it returns.
// The single chart shows fractions on a fixed 0…1 scale (the last 60 values), the dual and triple
// charts scale to their largest value, never below 1. A trend places timed points on a time axis
// from 0 to a given top, one line per segment, with a mark on every point.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace corvane::MonitorChartGeometry {

enum class Kind {
  // One fraction series: a value outside 0…1 is clamped, a non-finite one counts as 0; the last
  // 60 values; inset 5.
  single,
  // Two series in any non-negative unit against their common maximum (at least 1); inset 4.
  dual,
  // Three series against their common maximum (at least 1), each scaled value capped at 1; inset 5.
  triple,
};

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Layout {
  // The three grid lines' heights, from the top.
  std::vector<double> gridY;
  // One polyline per series, in the given order; empty for a series of fewer than 2 values.
  std::vector<std::vector<Point>> lines;
  // The value drawn at the top inset.
  double maximum = 1;
};

inline constexpr std::size_t singleValueLimit = 60;

[[nodiscard]] double inset(Kind kind);

// The layout in a `width` by `height` canvas; nothing at all when either is 1 or less. Point i of
// n sits at x = i·w/(n−1) and y = h − (s·(h − 2e) + e) for the scaled value s and inset e.
// A non-finite value counts as 0 in every kind.
[[nodiscard]] std::optional<Layout> layout(Kind kind,
                                           const std::vector<std::vector<double>>& series,
                                           double width, double height);

struct TrendPoint {
  // Seconds on the chart's time axis.
  double time = 0;
  double value = 0;
  // Points of one segment share one line.
  int segment = 0;
};

struct TrendLayout {
  std::vector<double> gridY;
  // One polyline per segment, in point order; a segment of one point has a line of one point.
  std::vector<std::vector<Point>> lines;
  // Every point's place, for its mark.
  std::vector<Point> marks;
  // Where the selected moment's rule stands; none without a selection inside the span.
  std::optional<double> ruleX;
};

inline constexpr double trendInset = 5;

// The trend in a `width` by `height` canvas over the times `start`…`end` and the values 0…`top`
// (values above `top` are drawn at it); nothing when either size is 1 or less. A span of one
// moment puts it in the middle.
[[nodiscard]] std::optional<TrendLayout> trendLayout(const std::vector<TrendPoint>& points,
                                                     double start, double end, double top,
                                                     std::optional<double> selection, double width,
                                                     double height);
// The time under horizontal position `x`, kept within the span.
[[nodiscard]] double timeAt(double x, double start, double end, double width);

}  // namespace corvane::MonitorChartGeometry
