// Small builders shared by the drawn pet's parts: colours written as 8-bit triples, gradients
// placed by unit points of a frame, outlines, and soft shadows of a silhouette.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <initializer_list>
#include <string>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane::petart {

[[nodiscard]] QColor rgb(int red, int green, int blue, double alpha = 1);
[[nodiscard]] QColor white(double alpha = 1);
[[nodiscard]] QColor black(double alpha = 1);

// Stops spread evenly from 0 to 1, as a list of gradient colours is.
[[nodiscard]] QGradientStops evenStops(const std::vector<QColor>& colors);

// From unit point `from` to unit point `to` of `frame`.
[[nodiscard]] ArtworkGradient linear(const QRectF& frame, QPointF from, QPointF to,
                                     const std::vector<QColor>& colors);
[[nodiscard]] ArtworkGradient topToBottom(const QRectF& frame, const std::vector<QColor>& colors);
// Around unit point `center` of `frame`.
[[nodiscard]] ArtworkGradient radial(const QRectF& frame, QPointF center, double startRadius,
                                     double endRadius, const std::vector<QColor>& colors);

[[nodiscard]] QPainterPath ellipse(const QRectF& frame);
// Fully rounded ends along the shorter side.
[[nodiscard]] QPainterPath capsule(const QRectF& frame);
[[nodiscard]] QPainterPath roundedRect(const QRectF& frame, double radius);
// A frame of `size` centred on `center`.
[[nodiscard]] QRectF centred(QPointF center, QSizeF size);

[[nodiscard]] ArtworkShape filled(std::string role, QPainterPath path, QColor color);
[[nodiscard]] ArtworkShape filled(std::string role, QPainterPath path, ArtworkGradient gradient);
[[nodiscard]] ArtworkShape stroked(std::string role, QPainterPath path, QColor color, double width,
                                   Qt::PenCapStyle cap = Qt::FlatCap);
[[nodiscard]] ArtworkShape stroked(std::string role, QPainterPath path, ArtworkGradient gradient,
                                   double width, Qt::PenCapStyle cap = Qt::FlatCap);
// The silhouette in `color`, moved by `offset` and softened by `radius` points.
[[nodiscard]] ArtworkShape shadow(std::string role, QPainterPath silhouette, QColor color,
                                  double radius, QPointF offset);
// The area a stroke of `width` covers, for the shadow of a line.
[[nodiscard]] QPainterPath strokeOutline(const QPainterPath& path, double width,
                                         Qt::PenCapStyle cap);
[[nodiscard]] ArtworkShape layer(std::string role, std::vector<ArtworkShape> shapes,
                                 double opacity = 1);

// Every colour of `shapes` (and of their layers and images) at `saturation` (1 unchanged, 0 grey),
// by Rec. 709 luminance; the same as desaturating the painted result.
void desaturate(std::vector<ArtworkShape>& shapes, double saturation);
// Every pixel of `image` the same way, alpha kept.
void desaturate(QImage& image, double saturation);

}  // namespace corvane::petart
