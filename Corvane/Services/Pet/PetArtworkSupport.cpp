/*
 * Supplies the building blocks for the drawn pet: colours, gradients, paths and the shapes made
 * from them, plus the greying used for dimming. Gradient helpers take points as fractions of a
 * frame and store them as absolute coordinates, so a gradient doesn't follow its path if that is
 * moved later. The desaturate overloads share one colour formula, which makes images, fills,
 * strokes and nested layers fade alike.
 */
#include "Services/Pet/PetArtworkSupport.hpp"

#include <QPainterPathStroker>
#include <algorithm>

namespace corvane::petart {

QColor rgb(int red, int green, int blue, double alpha) {
  QColor color = QColor::fromRgb(red, green, blue);
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

QColor white(double alpha) {
  return rgb(255, 255, 255, alpha);
}

QColor black(double alpha) {
  return rgb(0, 0, 0, alpha);
}

QGradientStops evenStops(const std::vector<QColor>& colors) {
  QGradientStops stops;
  const auto count = static_cast<double>(colors.size());
  for (std::size_t index = 0; index < colors.size(); ++index) {
    // Three colours land at 0, 0.5 and 1. A single colour goes to 0, as the division would
    // otherwise be 0 by 0.
    stops.push_back({count > 1 ? static_cast<double>(index) / (count - 1) : 0.0, colors[index]});
  }
  return stops;
}

namespace {
QPointF at(const QRectF& frame, QPointF unit) {
  return {frame.x() + unit.x() * frame.width(), frame.y() + unit.y() * frame.height()};
}
}  // namespace

ArtworkGradient linear(const QRectF& frame, QPointF from, QPointF to,
                       const std::vector<QColor>& colors) {
  ArtworkGradient gradient;
  gradient.start = at(frame, from);
  gradient.end = at(frame, to);
  gradient.stops = evenStops(colors);
  return gradient;
}

ArtworkGradient topToBottom(const QRectF& frame, const std::vector<QColor>& colors) {
  return linear(frame, {0.5, 0}, {0.5, 1}, colors);
}

// Only the centre is a fraction of the frame; both radii are lengths in the frame's own units, so
// callers scale them with the figure.
ArtworkGradient radial(const QRectF& frame, QPointF center, double startRadius, double endRadius,
                       const std::vector<QColor>& colors) {
  ArtworkGradient gradient;
  gradient.type = ArtworkGradient::Type::radial;
  gradient.start = at(frame, center);
  gradient.startRadius = startRadius;
  gradient.endRadius = endRadius;
  gradient.stops = evenStops(colors);
  return gradient;
}

QPainterPath ellipse(const QRectF& frame) {
  QPainterPath path;
  path.addEllipse(frame);
  return path;
}

QPainterPath capsule(const QRectF& frame) {
  const double radius = std::min(frame.width(), frame.height()) / 2;
  return roundedRect(frame, radius);
}

QPainterPath roundedRect(const QRectF& frame, double radius) {
  QPainterPath path;
  const double limit = std::min(frame.width(), frame.height()) / 2;
  // Caps the corner at half the shorter side: a 54 × 38 frame asked for 20 gets 19. One value
  // serves both axes, which keeps corners circular.
  const double corner = std::min(radius, limit);
  path.addRoundedRect(frame, corner, corner);
  return path;
}

QRectF centred(QPointF center, QSizeF size) {
  return {center.x() - size.width() / 2, center.y() - size.height() / 2, size.width(),
          size.height()};
}

ArtworkShape filled(std::string role, QPainterPath path, QColor color) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::path;
  shape.path = std::move(path);
  shape.fill = color;
  return shape;
}

// Sets the gradient and leaves the plain fill empty, the reverse of the overload above. The
// greying code tests each of them separately.
ArtworkShape filled(std::string role, QPainterPath path, ArtworkGradient gradient) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::path;
  shape.path = std::move(path);
  shape.gradient = std::move(gradient);
  return shape;
}

ArtworkShape stroked(std::string role, QPainterPath path, QColor color, double width,
                     Qt::PenCapStyle cap) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::path;
  shape.path = std::move(path);
  shape.stroke = ArtworkStroke{color, width, cap, Qt::MiterJoin, {}, std::nullopt};
  return shape;
}

ArtworkShape stroked(std::string role, QPainterPath path, ArtworkGradient gradient, double width,
                     Qt::PenCapStyle cap) {
  // The colour overload creates the stroke, so it is certain to exist when the gradient is
  // attached on the next line. The colour itself is left invalid, as the gradient takes its place.
  ArtworkShape shape = stroked(std::move(role), std::move(path), QColor(), width, cap);
  shape.stroke->gradient = std::move(gradient);
  return shape;
}

ArtworkShape shadow(std::string role, QPainterPath silhouette, QColor color, double radius,
                    QPointF offset) {
  // The offset is built into the path instead of the shape's transform, so a later rotation such
  // as the arm's turns the shadow together with its offset.
  ArtworkShape shape = filled(std::move(role), silhouette.translated(offset), color);
  shape.blur = radius;
  return shape;
}

QPainterPath strokeOutline(const QPainterPath& path, double width, Qt::PenCapStyle cap) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(cap);
  stroker.setJoinStyle(Qt::MiterJoin);
  // Returns the area a pen of this width would cover, which lets a line be used where a filled
  // silhouette is expected.
  return stroker.createStroke(path);
}

ArtworkShape layer(std::string role, std::vector<ArtworkShape> shapes, double opacity) {
  ArtworkShape shape;
  shape.role = std::move(role);
  shape.kind = ArtworkShape::Kind::layer;
  shape.layer = std::move(shapes);
  shape.opacity = opacity;
  return shape;
}

namespace {

QColor desaturated(const QColor& color, double saturation) {
  // The weights add up to 1, so greys come out unchanged. Each channel then moves towards the
  // luminance: pure red at saturation 0.5 has luminance 0.2126 and becomes about 0.61, 0.11, 0.11.
  // Alpha is carried over as it was.
  const double luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
  const auto mix = [&](double channel) {
    return static_cast<float>(std::clamp(luminance + saturation * (channel - luminance), 0.0, 1.0));
  };
  return QColor::fromRgbF(mix(color.redF()), mix(color.greenF()), mix(color.blueF()),
                          color.alphaF());
}

void desaturate(ArtworkGradient& gradient, double saturation) {
  for (QGradientStop& stop : gradient.stops) {
    stop.second = desaturated(stop.second, saturation);
  }
}

}  // namespace

void desaturate(QImage& image, double saturation) {
  // This format stores one QRgb per pixel, as the cast below needs, and its colours are not
  // multiplied by alpha, so translucent pixels get the same formula as opaque ones. Writing
  // through scanLine detaches the data, so other copies of the image keep their colours.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = 0; column < image.width(); ++column) {
      const QColor color = desaturated(QColor::fromRgba(line[column]), saturation);
      line[column] = color.rgba();
    }
  }
}

void desaturate(std::vector<ArtworkShape>& shapes, double saturation) {
  if (saturation >= 1) {
    return;
  }
  for (ArtworkShape& shape : shapes) {
    if (shape.fill) {
      shape.fill = desaturated(*shape.fill, saturation);
    }
    if (shape.gradient) {
      desaturate(*shape.gradient, saturation);
    }
    if (shape.stroke) {
      shape.stroke->color = desaturated(shape.stroke->color, saturation);
      if (shape.stroke->gradient) {
        desaturate(*shape.stroke->gradient, saturation);
      }
    }
    // An image that also has a fill keeps its pixels; in that case only the fill, handled above,
    // is greyed.
    if (!shape.image.isNull() && !shape.fill) {
      desaturate(shape.image, saturation);
    }
    // Nested layers go through the same function, and the recursion ends at a shape whose layer is
    // empty.
    desaturate(shape.layer, saturation);
  }
}

}  // namespace corvane::petart
