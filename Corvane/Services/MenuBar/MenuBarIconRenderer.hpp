// The menu bar item's image: the mascot's half-body silhouette, or one or two chips with the
// processor and memory percentages. Drawn black at 3 pixels per point, the image's device pixel
// ratio, so its size in points is the pixel size divided by 3. Linux trays do not recolour such
// an image, so the tray shows a tinted copy. Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <optional>

namespace corvane::MenuBarIconRenderer {

inline constexpr double pixelsPerPoint = 3;

// Nothing chosen (or no fresh reading): the 18-point silhouette, drawn once and reused. Else a
// chip for each present fraction, processor first, each value clamped to 0...1 (NaN gives 0).
[[nodiscard]] QImage renderPack(std::optional<double> cpu, std::optional<double> ram);

// The silhouette on a square of `side` points; a pixel size below 55 becomes 54.
[[nodiscard]] QImage drawHalfBodyTemplate(double side);

// The chip's bar width in points for a fraction already clamped: at least 1.5 of 32.
[[nodiscard]] double chipBarWidth(double value);

// `image` with every pixel's colour replaced by `color`, its opacity kept.
[[nodiscard]] QImage tinted(const QImage& image, const QColor& color);

}  // namespace corvane::MenuBarIconRenderer
