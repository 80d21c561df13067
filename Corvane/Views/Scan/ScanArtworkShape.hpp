// One drawing operation of a scan artwork frame, and the painter that carries out a list of them.
// A scene is built as a list of shapes from its inputs alone, so what a frame draws can be read
// back (by role) without rasterising it.
#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace corvane {

struct ArtworkStroke {
  QColor color;
  double width = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  // On and off lengths in points; empty for a solid line.
  QList<qreal> dashes;
};

struct ArtworkShape {
  enum class Kind { roundedRect, ellipse, line, arc, symbol, text };

  // What the shape stands for in its scene ("tray.back", "slot.3", "ring").
  std::string role;
  Kind kind = Kind::roundedRect;
  // Rounded rectangle and ellipse bounds; the circle of an arc; the square or box of a symbol;
  // for text, a box centred on the text's centre.
  QRectF rect;
  double radius = 0;
  QLineF line;
  // Arc angles in degrees from the positive x axis towards the positive y axis (clockwise on
  // screen), drawn in the direction of increasing angle.
  double startDegrees = 0;
  double sweepDegrees = 0;
  // Applied to the shape (and its clip) before drawing: the copy of the context it is drawn in.
  QTransform transform;
  std::optional<QPainterPath> clip;
  std::optional<QColor> fill;
  std::optional<ArtworkStroke> stroke;
  // Symbols are tinted with `fill`; text is drawn in `fill`.
  QString symbol;
  QString text;
  double fontSize = 0;
  bool semibold = false;
};

// Exact equality of two transforms; Qt's own comparison allows a tiny difference, which can still
// move an edge pixel.
[[nodiscard]] bool sameTransform(const QTransform& first, const QTransform& second);

// Whether two shapes draw the same pixels: every field equal, numbers exactly.
[[nodiscard]] bool sameArtworkShape(const ArtworkShape& first, const ArtworkShape& second);

// The box, in the artwork's coordinates, outside which the shape leaves every pixel untouched;
// none for text, which may run past its box.
[[nodiscard]] std::optional<QRectF> artworkShapeBounds(const ArtworkShape& shape);

// Paints `shapes` in order, each in its own saved painter state, with antialiasing.
void paintArtworkShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes);

// Paints one shape in its own saved painter state; the painter's render hints are the caller's.
void paintArtworkShape(QPainter& painter, const ArtworkShape& shape);

}  // namespace corvane
