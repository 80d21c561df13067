// One drawing operation of a vector artwork frame (the scan artwork, the desktop pet), and the
// painter that carries out a list of them. A scene is built as a list of shapes from its inputs
// alone, so what a frame draws can be read back (by role) without rasterising it.
#pragma once

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace corvane {

// A gradient in the shape's own coordinates. Linear: from `start` to `end`. Radial: around
// `start`, from the circle of `startRadius` to the circle of `endRadius`.
struct ArtworkGradient {
  enum class Type { linear, radial };

  Type type = Type::linear;
  QPointF start;
  QPointF end;
  double startRadius = 0;
  double endRadius = 0;
  QGradientStops stops;
};

struct ArtworkStroke {
  QColor color;
  double width = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  // On and off lengths in points; empty for a solid line.
  QList<qreal> dashes;
  // Paints the line in place of `color`.
  std::optional<ArtworkGradient> gradient;
};

struct ArtworkShape {
  // A layer draws its shapes together and then lays the result down at its opacity, so shapes
  // inside it do not show through each other.
  enum class Kind { roundedRect, ellipse, line, arc, symbol, text, path, image, layer };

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
  // The outline of a path shape.
  QPainterPath path;
  // Fills in place of `fill`.
  std::optional<ArtworkGradient> gradient;
  // Softens the shape's pixels like a shadow of this radius (about two standard deviations of a
  // Gaussian), in points; for shadows and glows.
  double blur = 0;
  double opacity = 1;
  // Drawn into `rect`; with `fill`, only its silhouette in that colour.
  QImage image;
  // The shapes of a layer.
  std::vector<ArtworkShape> layer;
};

// Softened shapes drawn before, kept as images so an unchanged shadow is not blurred again.
class ArtworkImageCache {
 public:
  struct Entry {
    ArtworkShape shape;
    double scale = 1;
    QImage image;
    QRectF target;
  };

  [[nodiscard]] const Entry* find(const ArtworkShape& shape, double scale) const;
  void insert(Entry entry);

 private:
  static constexpr std::size_t capacity = 48;
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
};

// Exact equality of two transforms; Qt's own comparison allows a tiny difference, which can still
// move an edge pixel.
[[nodiscard]] bool sameTransform(const QTransform& first, const QTransform& second);

// Whether two shapes draw the same pixels: every field equal, numbers exactly.
[[nodiscard]] bool sameArtworkShape(const ArtworkShape& first, const ArtworkShape& second);

// The box, in the artwork's coordinates, outside which the shape leaves every pixel untouched;
// none for text, which may run past its box.
[[nodiscard]] std::optional<QRectF> artworkShapeBounds(const ArtworkShape& shape);
// The union of the shapes' boxes; none when one of them has none.
[[nodiscard]] std::optional<QRectF> artworkShapeBounds(const std::vector<ArtworkShape>& shapes);

// The first shape of `role` in `shapes` or inside their layers, depth first; none when absent.
[[nodiscard]] const ArtworkShape* findArtworkShape(const std::vector<ArtworkShape>& shapes,
                                                   const std::string& role);

// Paints `shapes` in order, each in its own saved painter state, with antialiasing. Softened
// shapes are kept in `cache` when one is given.
void paintArtworkShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes,
                        ArtworkImageCache* cache = nullptr);

// Paints one shape in its own saved painter state; the painter's render hints are the caller's.
void paintArtworkShape(QPainter& painter, const ArtworkShape& shape,
                       ArtworkImageCache* cache = nullptr);

}  // namespace corvane
