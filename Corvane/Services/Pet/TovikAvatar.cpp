/*
 * Produces the square avatar along one of two paths. `image` turns the requested size into a whole
 * pixel side, asks the lookup for the idle artwork and fits it in; when there is no usable artwork
 * it hands the same side to `knightAvatar`. The knight is painted back to front in fractions of
 * the side, so it scales with the canvas.
 */
#include "Services/Pet/TovikAvatar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace corvane::TovikAvatar {
namespace {

QColor rgb(double red, double green, double blue, double alpha = 1.0) {
  return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green),
                          static_cast<float>(blue), static_cast<float>(alpha));
}

// A linear gradient across `bounds` at `degrees`, counter-clockwise from the x axis with y up.
QLinearGradient gradient(const QRectF& bounds, double degrees, const std::vector<QColor>& colors) {
  const double radians = degrees * M_PI / 180.0;
  const QPointF direction(std::cos(radians), -std::sin(radians));  // y grows downwards here
  // Half the box's extent along the direction, so the end colours fall on its edges or corners. At
  // -90 degrees a 100 by 50 box gives direction (0, 1) and reach 25: the first colour at the top,
  // the last at the bottom.
  const double reach =
      (std::abs(direction.x()) * bounds.width() + std::abs(direction.y()) * bounds.height()) / 2.0;
  const QPointF centre = bounds.center();
  QLinearGradient made(centre - direction * reach, centre + direction * reach);
  for (std::size_t index = 0; index < colors.size(); ++index) {
    // Stops are spread evenly from 0 to 1, three colours landing on 0, 0.5 and 1; a single colour
    // would make the divisor zero.
    made.setColorAt(static_cast<double>(index) / static_cast<double>(colors.size() - 1),
                    colors[index]);
  }
  return made;
}

}  // namespace

QImage knightAvatar(int side) {
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = side;
  // The drawing is specified with the origin at the bottom left and y growing upwards.
  const auto box = [s](double x, double y, double width, double height) {
    // The flip needs the height too, since y names the bottom edge: at side 100 the helmet's y
    // 0.32 and height 0.58 put its top at 10.
    return QRectF(x * s, (1.0 - y - height) * s, width * s, height * s);
  };
  const auto point = [s](double x, double y) { return QPointF(x * s, (1.0 - y) * s); };
  const std::vector<QColor> helmet = {rgb(0.97, 0.98, 0.99), rgb(0.78, 0.84, 0.90),
                                      rgb(0.62, 0.70, 0.78)};
  const auto rounded = [&](const QRectF& rect, double radius, const QBrush& brush) {
    QPainterPath path;
    path.addRoundedRect(rect, radius * s, radius * s);
    painter.fillPath(path, brush);
  };
  const auto oval = [&](const QRectF& rect, const QColor& color) {
    QPainterPath path;
    path.addEllipse(rect);
    painter.fillPath(path, color);
  };

  const QRectF helmetBox = box(0.14, 0.32, 0.72, 0.58);
  rounded(helmetBox, 0.32, gradient(helmetBox, -45, helmet));
  oval(box(0.42, 0.86, 0.16, 0.14), rgb(0.24, 0.61, 1.0));
  rounded(box(0.26, 0.48, 0.48, 0.22), 0.10, rgb(0.08, 0.10, 0.16));
  const double eye = 0.13;
  const double pupil = 0.62 * eye;
  for (const double x : {0.30, 0.55}) {
    oval(box(x, 0.52, eye, eye), Qt::white);
    const double inset = (eye - pupil) / 2.0;
    oval(box(x + inset, 0.52 + inset, pupil, pupil), rgb(0.23, 0.48, 1.0));
  }
  const QRectF bodyBox = box(0.22, 0.06, 0.56, 0.32);
  rounded(bodyBox, 0.16, gradient(bodyBox, -90, helmet));

  const double width = 0.2;
  const double height = 0.24;
  const double x0 = 0.5 - width / 2;
  const double y0 = 0.1;
  const double cx = 0.5;
  // Four curves run from the top centre down the right side to the bottom centre and back up the
  // left, whose control points mirror the right's.
  QPainterPath emblem(point(cx, y0 + height));
  emblem.cubicTo(point(x0 + 0.85 * width, y0 + 0.75 * height),
                 point(x0 + width, y0 + 0.45 * height), point(x0 + width, y0 + 0.2 * height));
  emblem.cubicTo(point(x0 + width, y0 + 0.05 * height), point(x0 + 0.75 * width, y0),
                 point(cx, y0));
  emblem.cubicTo(point(x0 + 0.25 * width, y0), point(x0, y0 + 0.05 * height),
                 point(x0, y0 + 0.2 * height));
  emblem.cubicTo(point(x0, y0 + 0.45 * height), point(x0 + 0.15 * width, y0 + 0.75 * height),
                 point(cx, y0 + height));
  emblem.closeSubpath();
  painter.fillPath(
      emblem, gradient(emblem.boundingRect(), -90, {rgb(0.55, 0.77, 1.0), rgb(0.36, 0.55, 1.0)}));

  // At side 40 the 3 percent is exactly 1.2 pixels, so the floor matters only for smaller knights
  // drawn directly.
  painter.setPen(QPen(rgb(1, 1, 1, 0.9), std::max(0.03 * s, 1.2), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(point(cx, y0 + 0.22 * height), point(cx, y0 + 0.72 * height));
  painter.drawLine(point(cx - 0.22 * width, y0 + 0.42 * height),
                   point(cx + 0.22 * width, y0 + 0.42 * height));
  return canvas;
}

QImage image(double size, PetSkin skin, const ArtworkLookup& artwork) {
  // A request beyond any chat view's need is held to a sane canvas.
  const double wanted = std::isfinite(size) ? std::min(size, 1024.0) : 0.0;
  // Rounds up, so 41.2 gives 42; 2000 gives 1024, and a negative, infinite or NaN size gives 40.
  const int side = std::max(minimumSide, static_cast<int>(std::ceil(wanted)));
  const std::optional<QImage> art = artwork ? artwork(PetMood::idle, skin) : std::nullopt;
  // A null image has zero width and height, which the scale below divides by.
  if (!art || art->isNull()) {
    return knightAvatar(side);
  }
  QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The tighter side decides: 200 by 100 artwork in a 40 pixel square scales by 0.2 to 40 by 20,
  // leaving 10 clear above and below.
  const double scale =
      std::min(side / static_cast<double>(art->width()), side / static_cast<double>(art->height()));
  const QSizeF drawn(art->width() * scale, art->height() * scale);
  painter.drawImage(QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn),
                    *art);
  return canvas;
}

}  // namespace corvane::TovikAvatar
