// Carries out artwork shapes on a QPainter. Symbols are painted as templates through the symbol
// catalog at the painter's device pixel ratio, so they stay sharp in snapshots and on screen.
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "Symbols/SymbolCatalog.hpp"
#include "Symbols/SymbolRenderer.hpp"
#include "Views/Scan/ScanArtworkShape.hpp"

namespace corvane {
namespace {

// Builds the pen that paintArtworkShape strokes an outline with. Cap and join come straight from
// the stroke, and without dashes the line stays solid.
QPen pen(const ArtworkStroke& stroke) {
  QPen result(stroke.color, stroke.width, Qt::SolidLine, stroke.cap, stroke.join);
  // A zero width must skip this block because the lengths are divided by it. With width 2, dashes
  // of 6 and 3 points become the pattern 3 and 1.5.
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

// Draws nothing when the name has no catalog entry, the entry has no built-in drawing, or the
// shape has no fill to tint it with.
void paintSymbol(QPainter& painter, const ArtworkShape& shape) {
  const SymbolIcon* entry = SymbolCatalog::shared().find(shape.symbol.toStdString());
  const std::optional<std::string> svg =
      entry != nullptr ? builtInSymbolIcon(entry->icon) : std::nullopt;
  if (!svg || !shape.fill) {
    return;
  }
  const double side = std::min(shape.rect.width(), shape.rect.height());
  const double scale = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // The square root of the determinant is the mean scale of the transform, unaffected by rotation
  // or mirroring.
  const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
  // A side of 20 at pixel ratio 2 under a 1.5 times transform gives 60 pixels. A shrinking
  // transform counts as 1, so the image is then scaled down while drawing.
  const int pixels = static_cast<int>(std::ceil(side * scale * std::max(transformScale, 1.0)));
  if (pixels <= 0) {
    return;
  }
  const QImage image = SymbolRenderer::render(*entry, *svg, *shape.fill, pixels,
                                              SymbolRenderer::strokeWidthForWeight(QFont::Medium));
  // The square image is centred in the box: a 40 by 20 rectangle gets a 20 by 20 symbol, 10 in
  // from its left edge.
  const QRectF target(shape.rect.center().x() - side / 2, shape.rect.center().y() - side / 2, side,
                      side);
  painter.drawImage(target, image);
}

// Leaves its font and pen set on the painter, so it relies on the save and restore in
// paintArtworkShape.
void paintText(QPainter& painter, const ArtworkShape& shape) {
  QFont font = painter.font();
  // Qt needs a pixel size above zero, so a font size of 0.4, which rounds to 0, is drawn at 1.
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
      // Start 0 and sweep 90 become 0 and -90, running from the right edge down to the bottom. The
      // preceding arcMoveTo puts the path at the arc's start, so no joining line is added.
      path.arcTo(shape.rect, -shape.startDegrees, -shape.sweepDegrees);
      break;
    case ArtworkShape::Kind::symbol:
    case ArtworkShape::Kind::text:
      break;
  }
  return path;
}

}  // namespace

// Later shapes cover earlier ones. The two hints are set outside the per-shape save, so they
// remain on the painter afterwards.
void paintArtworkShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const ArtworkShape& shape : shapes) {
    paintArtworkShape(painter, shape);
  }
}

void paintArtworkShape(QPainter& painter, const ArtworkShape& shape) {
  painter.save();
  // The transform is combined with the caller's rather than replacing it. It must come before the
  // clip, which is given in the shape's own coordinates and only narrows a clip already set.
  painter.setTransform(shape.transform, true);
  if (shape.clip) {
    painter.setClipPath(*shape.clip, Qt::IntersectClip);
  }
  if (shape.kind == ArtworkShape::Kind::symbol) {
    paintSymbol(painter, shape);
  } else if (shape.kind == ArtworkShape::Kind::text) {
    paintText(painter, shape);
  } else {
    const QPainterPath path = outline(shape);
    // Lines and arcs are open paths, and filling an arc would paint the area up to its chord. The
    // fill goes first so that it does not cover the inner half of the stroke.
    if (shape.fill && shape.kind != ArtworkShape::Kind::line &&
        shape.kind != ArtworkShape::Kind::arc) {
      painter.fillPath(path, *shape.fill);
    }
    if (shape.stroke) {
      painter.strokePath(path, pen(*shape.stroke));
    }
  }
  painter.restore();
}

}  // namespace corvane
