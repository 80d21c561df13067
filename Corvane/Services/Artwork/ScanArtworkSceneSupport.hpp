// What the four scene builders share: shape constructors, the unit and easing helpers of the
// scenes' arithmetic, and the scene functions themselves. Private to the artwork.
#pragma once

#include <QPointF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Artwork/ScanArtworkScene.hpp"

namespace corvane::ScanArtworkDetail {

inline constexpr double pi = std::numbers::pi;

// Channels run from 0 to 255 and opacity from 0 to 1; a channel of 51 becomes 0.2.
[[nodiscard]] inline QColor rgb(int red, int green, int blue, double opacity = 1.0) {
  return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                          static_cast<float>(blue / 255.0), static_cast<float>(opacity));
}

[[nodiscard]] inline QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

// Passes the length along, so the view need not end in a null character.
[[nodiscard]] inline QString qString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A scene's canvas: width w, height h, and the unit u for radii and widths that must not
// stretch with the aspect ratio.
struct CanvasMeasures {
  double w;
  double h;
  double u;
};

// A canvas of 300 by 100 has a unit of 150, and one of 120 by 100 a unit of 120. Callers may
// unpack the result by position as w, h, u, so the field order matters.
[[nodiscard]] inline CanvasMeasures measures(const QSizeF& size) {
  return {size.width(), size.height(), std::min(1.5 * size.height(), size.width())};
}

// Cuts towards zero: 2.75 gives 0.75, but -0.25 stays -0.25. The result lies from 0 up to, not
// including, 1 only for input that is not negative, as `elapsed` is.
[[nodiscard]] inline double frac(double value) {
  return value - std::trunc(value);
}

// Eases from 0 to 1 with no slope at either end, so motion starts and stops gently: 0.25 gives
// about 0.156, and 0.5 gives 0.5. Input outside 0 to 1 is held at the ends.
[[nodiscard]] inline double smoothstep(double value) {
  const double t = std::clamp(value, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Qt applies the rotation to the points first and the move second, so a shape laid out around (0,
// 0) turns about that point and then lands on `origin`. Positive degrees turn clockwise on screen.
[[nodiscard]] inline QTransform translatedRotated(QPointF origin, double degrees) {
  QTransform transform;
  transform.translate(origin.x(), origin.y());
  transform.rotate(degrees);
  return transform;
}

[[nodiscard]] inline ArtworkStroke stroke(QColor color, double width) {
  return ArtworkStroke{color, width, Qt::FlatCap, Qt::MiterJoin, {}};
}

// Without a fill only the outline is drawn, and without either nothing is. The outline is centred
// on the edge of `rect`, so half its width lies outside.
[[nodiscard]] inline ArtworkShape roundedRect(std::string role, QRectF rect, double radius,
                                              std::optional<QColor> fill,
                                              std::optional<ArtworkStroke> outline = {}) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::roundedRect;
  shape.rect = rect;
  shape.radius = radius;
  shape.fill = fill;
  shape.stroke = std::move(outline);
  return shape;
}

[[nodiscard]] inline ArtworkShape ellipse(std::string role, QRectF rect, std::optional<QColor> fill,
                                          std::optional<ArtworkStroke> outline = {}) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::ellipse;
  shape.rect = rect;
  shape.fill = fill;
  shape.stroke = std::move(outline);
  return shape;
}

// A centre of (10, 10) with radius 4 gives a box from (6, 6), 8 wide and 8 high.
[[nodiscard]] inline ArtworkShape circle(std::string role, QPointF centre, double radius,
                                         std::optional<QColor> fill,
                                         std::optional<ArtworkStroke> outline = {}) {
  return ellipse(std::move(role),
                 QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), fill,
                 std::move(outline));
}

// The tint is required because the painter skips a symbol that has no fill.
[[nodiscard]] inline ArtworkShape symbol(std::string role, const QString& name, QRectF box,
                                         QColor tint) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::symbol;
  shape.symbol = name;
  shape.rect = box;
  shape.fill = tint;
  return shape;
}

// scanArtworkScene turns away an empty canvas first, so a builder called through it gets a width
// and height above zero.
[[nodiscard]] std::vector<ArtworkShape> cleanupScene(const ScanArtworkInputs& inputs,
                                                     const ScanArtworkPalette& palette);
[[nodiscard]] std::vector<ArtworkShape> aiToolsScene(const ScanArtworkInputs& inputs,
                                                     const ScanArtworkPalette& palette);
[[nodiscard]] std::vector<ArtworkShape> diskScene(const ScanArtworkInputs& inputs,
                                                  const ScanArtworkPalette& palette);
[[nodiscard]] std::vector<ArtworkShape> softwareScene(const ScanArtworkInputs& inputs,
                                                      const ScanArtworkPalette& palette);

}  // namespace corvane::ScanArtworkDetail
