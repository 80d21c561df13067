// The geometry of the panel's three small graphics: one bar per core, a horizontal fill and a
// sparkline over a shaded area. Pure functions of the values and the size the view is given.
#pragma once

#include <QPointF>
#include <optional>
#include <vector>

namespace corvane::PanelGraphics {

inline constexpr std::size_t maximumCoreBars = 32;
inline constexpr std::size_t maximumSparklinePoints = 60;

// A value not finite or below 0 counts as 0, above 1 as 1.
[[nodiscard]] double clampedFraction(double value);

// The heights of the first 32 bars in a view `height` high: at least 1 point each.
[[nodiscard]] std::vector<double> coreBarHeights(const std::vector<double>& values, double height);

// The fill's width in a bar `width` wide; nothing without a value.
[[nodiscard]] std::optional<double> fillWidth(std::optional<double> value, double width);

// The line through the last 60 values in a `width` × `height` view, y growing downwards; empty
// (nothing drawn) below 2 values or when any of them is negative or not finite.
[[nodiscard]] std::vector<QPointF> sparklinePoints(const std::vector<double>& values,
                                                   std::optional<double> maximum, double width,
                                                   double height);

}  // namespace corvane::PanelGraphics
