/*
 * Turns readings into drawing coordinates. Bars and the fill share one clamp, so a bad reading
 * there draws as empty, while the sparkline gives up its whole window when one value in it is bad.
 */
#include "Views/MenuBar/Panel/PanelGraphics.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::PanelGraphics {

double clampedFraction(double value) {
  if (!std::isfinite(value) || value < 0) {
    return 0;
  }
  return std::min(value, 1.0);
}

std::vector<double> coreBarHeights(const std::vector<double>& values, double height) {
  std::vector<double> heights;
  const std::size_t count = std::min(values.size(), maximumCoreBars);
  heights.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    heights.push_back(std::max(1.0, height * clampedFraction(values[i])));
  }
  return heights;
}

std::optional<double> fillWidth(std::optional<double> value, double width) {
  if (!value) {
    return std::nullopt;
  }
  return width * clampedFraction(*value);
}

std::vector<QPointF> sparklinePoints(const std::vector<double>& values,
                                     std::optional<double> maximum, double width, double height) {
  const std::size_t n = std::min(values.size(), maximumSparklinePoints);
  if (n < 2) {
    return {};
  }
  const auto first = values.end() - static_cast<std::ptrdiff_t>(n);
  if (std::any_of(first, values.end(), [](double v) { return !std::isfinite(v) || v < 0; })) {
    return {};
  }
  double scale = maximum ? *maximum : *std::max_element(first, values.end());
  // The negated comparison also catches a NaN maximum. The floor keeps the division below away
  // from zero when all values are 0.
  if (!(scale >= 0.001)) {
    scale = 0.001;
  }
  std::vector<QPointF> points;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double value = *(first + static_cast<std::ptrdiff_t>(i));
    const double x = static_cast<double>(i) * width / static_cast<double>(n - 1);
    // Keeps 2 points free above and below the line: at height 20, a value of 0 lies at y 18 and
    // one at or above the scale at y 2.
    const double y = 2 + (height - 4) * (1 - std::min(value / scale, 1.0));
    points.emplace_back(x, y);
  }
  return points;
}

}  // namespace corvane::PanelGraphics
