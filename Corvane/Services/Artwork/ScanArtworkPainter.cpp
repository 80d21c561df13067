// Carries out artwork shapes on a QPainter. Symbols are painted as templates through the symbol
// catalog at the painter's device pixel ratio, so they stay sharp in snapshots and on screen.
// Softened shapes and layers below full opacity are drawn into images of their own first.
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Foundation/Symbols/SymbolRenderer.hpp"
#include "Services/Artwork/ArtworkBlur.hpp"
#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {
namespace {

// Stops and points stay in the shape's own coordinates, so the gradient moves and turns with the
// painter's transform.
QBrush brush(const ArtworkGradient& gradient) {
  if (gradient.type == ArtworkGradient::Type::radial) {
    // Qt takes the outer circle first and the focal circle second. Both share `start` as centre,
    // so stop 0 falls on `startRadius` and stop 1 on `endRadius`; `end` plays no part here.
    QRadialGradient radial(gradient.start, gradient.endRadius, gradient.start,
                           gradient.startRadius);
    radial.setStops(gradient.stops);
    return QBrush(radial);
  }
  QLinearGradient linear(gradient.start, gradient.end);
  linear.setStops(gradient.stops);
  return QBrush(linear);
}

QPen pen(const ArtworkStroke& stroke) {
  QPen result(stroke.gradient ? brush(*stroke.gradient) : QBrush(stroke.color), stroke.width,
              Qt::SolidLine, stroke.cap, stroke.join);
  // The width test also guards the division below. Lengths of 5 and 3 at a width of 2 become 2.5
  // and 1.5.
  if (!stroke.dashes.isEmpty() && stroke.width > 0) {
    // Qt measures dashes in line widths.
    QList<qreal> pattern;
    for (const qreal length : stroke.dashes) {
      pattern.push_back(length / stroke.width);
    }
    result.setDashPattern(pattern);
  }
  return result;
}

// Draws the symbol in a square as wide as the shorter side of `rect`, centred in it. An unknown
// name, a missing icon or a shape without `fill` draws nothing.
void paintSymbol(QPainter& painter, const ArtworkShape& shape) {
  const SymbolIcon* entry = SymbolCatalog::shared().find(shape.symbol.toStdString());
  const std::optional<std::string> svg =
      entry != nullptr ? builtInSymbolIcon(entry->icon) : std::nullopt;
  if (!svg || !shape.fill) {
    return;
  }
  const double side = std::min(shape.rect.width(), shape.rect.height());
  const double scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // The root of the determinant is the mean enlargement: doubling both axes gives 4, so 2, while a
  // pure rotation gives 1. The absolute value covers mirrored transforms.
  const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
  // A side of 20 at ratio 2 under a 1.5 times transform renders 60 pixels. Below 1 the transform
  // is ignored, and the full-size image is scaled down when drawn.
  const int pixels = static_cast<int>(std::ceil(side * scale * std::max(transformScale, 1.0)));
  if (pixels <= 0) {
    return;
  }
  const QImage image = SymbolRenderer::render(*entry, *svg, *shape.fill, pixels,
                                              SymbolRenderer::strokeWidthForWeight(QFont::Medium));
  const QRectF target(shape.rect.center().x() - side / 2, shape.rect.center().y() - side / 2, side,
                      side);
  painter.drawImage(target, image);
}

// The family comes from the painter's current font, which is why paintLayer hands its font to the
// offscreen painter. Size is rounded to a whole pixel and kept at 1 or more, since Qt refuses
// zero. The changed font and pen last until paintArtworkShape restores the painter.
void paintText(QPainter& painter, const ArtworkShape& shape) {
  QFont font = painter.font();
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(shape.fontSize))));
  font.setWeight(shape.semibold ? QFont::DemiBold : QFont::Normal);
  painter.setFont(font);
  painter.setPen(shape.fill.value_or(Qt::black));
  painter.drawText(shape.rect, Qt::AlignCenter | Qt::TextDontClip, shape.text);
}

QPainterPath outline(const ArtworkShape& shape) {
  QPainterPath path;
  switch (shape.kind) {
    case ArtworkShape::Kind::roundedRect:
      path.addRoundedRect(shape.rect, shape.radius, shape.radius);
      break;
    case ArtworkShape::Kind::ellipse:
      path.addEllipse(shape.rect);
      break;
    case ArtworkShape::Kind::line:
      path.moveTo(shape.line.p1());
      path.lineTo(shape.line.p2());
      break;
    case ArtworkShape::Kind::arc:
      // Qt counts angles counter-clockwise on screen.
      path.arcMoveTo(shape.rect, -shape.startDegrees);
      // arcMoveTo has already put the current point on the arc's start; otherwise arcTo would join
      // it with a line from the origin. Both angles are negated: a start of 90, straight down on
      // screen, is -90 to Qt.
      path.arcTo(shape.rect, -shape.startDegrees, -shape.sweepDegrees);
      break;
    case ArtworkShape::Kind::path:
      path = shape.path;
      break;
    // These kinds have painting functions of their own and give an empty path.
    case ArtworkShape::Kind::symbol:
    case ArtworkShape::Kind::text:
    case ArtworkShape::Kind::image:
    case ArtworkShape::Kind::layer:
      break;
  }
  return path;
}

void paintImage(QPainter& painter, const ArtworkShape& shape) {
  if (shape.image.isNull()) {
    return;
  }
  if (!shape.fill) {
    painter.drawImage(shape.rect, shape.image);
    return;
  }
  // The silhouette: the image's coverage in the fill colour.
  QImage silhouette = shape.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter tint(&silhouette);
  // SourceIn replaces the colour but scales it by the alpha already there, so a half-covered pixel
  // ends up with half the fill's alpha.
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(silhouette.rect(), *shape.fill);
  tint.end();
  painter.drawImage(shape.rect, silhouette);
}

// The scale from the shape's coordinates to device pixels.
double pixelScale(const QPainter& painter) {
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  return ratio * std::sqrt(std::abs(painter.worldTransform().determinant()));
}

// Draws the shape sharp into an image, blurs that and lays it down. Transform, clip and opacity
// are already set on the painter by paintArtworkShape, so they are taken out of the key: a shadow
// that only moves or fades finds the same cached image.
void paintBlurred(QPainter& painter, const ArtworkShape& shape, ArtworkImageCache* cache) {
  ArtworkShape key = shape;
  key.transform = QTransform();
  key.clip.reset();
  key.opacity = 1;
  // Quarter pixels are close enough, and keep a gently turning shape from blurring anew.
  const double scale = std::max(0.25, std::round(pixelScale(painter) * 4) / 4);
  const ArtworkImageCache::Entry* entry = cache != nullptr ? cache->find(key, scale) : nullptr;
  std::optional<ArtworkImageCache::Entry> made;
  if (entry == nullptr) {
    // With blur at zero, the call to paintArtworkShape below paints the plain shape instead of
    // coming back here without end.
    ArtworkShape sharp = key;
    sharp.blur = 0;
    // Measured on `key`, which still has its blur, so the image has room for the soft edge around
    // the sharp shape.
    const std::optional<QRectF> bounds = artworkShapeBounds(key);
    if (!bounds || bounds->isEmpty()) {
      return;
    }
    const QRectF target = *bounds;
    // A wide blur keeps no fine detail, so it is worked out on half as many pixels each way.
    const double sigma = shape.blur / 2 * scale;
    // With blur 8 at scale 2, sigma is 8 device pixels and the image gets 1 pixel per unit instead
    // of 2.
    const double detail = sigma >= 2 ? scale / 2 : scale;
    const QSize pixels(static_cast<int>(std::ceil(target.width() * detail)),
                       static_cast<int>(std::ceil(target.height() * detail)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter offscreen(&image);
    offscreen.setRenderHints(painter.renderHints());
    offscreen.scale(detail, detail);
    // Qt applies the last call first: the target's corner moves to the origin, and the result is
    // then scaled to image pixels.
    offscreen.translate(-target.topLeft());
    paintArtworkShape(offscreen, sharp, cache);
    offscreen.end();
    const bool oneColour = shape.fill && !shape.gradient && !shape.stroke;
    // Sigma was counted in device pixels and is converted to the image's own: 8 at scale 2 and
    // detail 1 becomes 4.
    blurArtworkImage(image, sigma * detail / scale,
                     oneColour ? std::optional<QColor>(*shape.fill) : std::nullopt);
    made = ArtworkImageCache::Entry{std::move(key), scale, std::move(image), target};
    entry = &*made;
  }
  painter.drawImage(entry->target, entry->image);
  // Stored only after drawing, because `entry` points into `made` and the move empties it.
  if (made && cache != nullptr) {
    cache->insert(std::move(*made));
  }
}

// Expects the layer's transform and clip to be on the painter already, but not its opacity. A
// fully opaque layer needs no image, so its parts go straight to the painter.
void paintLayer(QPainter& painter, const ArtworkShape& shape, ArtworkImageCache* cache) {
  if (shape.opacity >= 1) {
    for (const ArtworkShape& part : shape.layer) {
      paintArtworkShape(painter, part, cache);
    }
    return;
  }
  // The world transform already contains the layer's own, so measuring with it left in would apply
  // it twice.
  ArtworkShape untransformed = shape;
  untransformed.transform = QTransform();
  untransformed.clip.reset();
  const std::optional<QRectF> local = artworkShapeBounds(untransformed);
  if (!local || painter.opacity() * shape.opacity <= 0) {
    return;
  }
  // The layer's pixels in the painter's logical coordinates, at the device's pixel ratio.
  const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  QRectF area = painter.worldTransform().mapRect(*local);
  if (painter.hasClipping()) {
    // clipBoundingRect is in logical coordinates and is mapped to match `area`; pixels outside the
    // clip are then never allocated.
    area &= painter.worldTransform().mapRect(painter.clipBoundingRect());
  }
  // Rounds outwards so no partly covered edge is lost: 10.3 to 20.6 becomes 10 to 21.
  const QRect pixels = area.toAlignedRect();
  if (pixels.isEmpty()) {
    return;
  }
  QImage image(pixels.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter offscreen(&image);
  offscreen.setRenderHints(painter.renderHints());
  offscreen.setFont(painter.font());
  // The left factor applies first: parts are placed as on the painter, then shifted so the corner
  // of `pixels` falls on the image's origin.
  offscreen.setTransform(painter.worldTransform() *
                         QTransform::fromTranslate(-pixels.x(), -pixels.y()));
  for (const ArtworkShape& part : shape.layer) {
    paintArtworkShape(offscreen, part, cache);
  }
  offscreen.end();
  // The image already holds transformed content, so it is drawn with no transform. The caller's
  // restore brings the transform and opacity back.
  painter.resetTransform();
  painter.setOpacity(painter.opacity() * shape.opacity);
  painter.drawImage(pixels.topLeft(), image);
}

}  // namespace

void paintArtworkShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes,
                        ArtworkImageCache* cache) {
  // The hints stay set on the painter afterwards, and the offscreen painters copy them from it.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const ArtworkShape& shape : shapes) {
    paintArtworkShape(painter, shape, cache);
  }
}

void paintArtworkShape(QPainter& painter, const ArtworkShape& shape, ArtworkImageCache* cache) {
  if (shape.opacity <= 0) {
    return;
  }
  painter.save();
  // Combined with the painter's transform rather than replacing it, so nested shapes add up. The
  // clip comes after it because it is given in the shape's own coordinates.
  painter.setTransform(shape.transform, true);
  if (shape.clip) {
    painter.setClipPath(*shape.clip, Qt::IntersectClip);
  }
  // Layers leave before the opacity is set, since paintLayer applies it to the finished image;
  // setting it here as well would count it twice.
  if (shape.kind == ArtworkShape::Kind::layer) {
    paintLayer(painter, shape, cache);
    painter.restore();
    return;
  }
  painter.setOpacity(painter.opacity() * shape.opacity);
  // Blur is tested before the kind, so each kind except a layer can be softened.
  if (shape.blur > 0) {
    paintBlurred(painter, shape, cache);
  } else if (shape.kind == ArtworkShape::Kind::symbol) {
    paintSymbol(painter, shape);
  } else if (shape.kind == ArtworkShape::Kind::text) {
    paintText(painter, shape);
  } else if (shape.kind == ArtworkShape::Kind::image) {
    paintImage(painter, shape);
  } else {
    const QPainterPath path = outline(shape);
    // Lines and arcs are open and only stroked; filling an arc would paint the area cut off by its
    // chord.
    if (shape.kind != ArtworkShape::Kind::line && shape.kind != ArtworkShape::Kind::arc) {
      if (shape.gradient) {
        painter.fillPath(path, brush(*shape.gradient));
      } else if (shape.fill) {
        painter.fillPath(path, *shape.fill);
      }
    }
    // Stroked after the fill, so the inner half of the line lies over the fill's edge.
    if (shape.stroke) {
      painter.strokePath(path, pen(*shape.stroke));
    }
  }
  painter.restore();
}

}  // namespace corvane
