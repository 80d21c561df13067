// The outlines of the drawn pet's moving and heraldic parts: the cape and its folds, the shield,
// the visor smile, the cheerful eye and the clasp chain. Each is a value that answers the path
// for a rectangle, shared by the drawing and its tests.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace corvane {

// The cape's outline: neck band, rounded shoulders, flaring sides and a scalloped hem of six
// points that shifts with `hemTip` and ripples with `breeze`. Points are placed at fractions of
// the rectangle's size from (0, 0); its origin is not added.
struct IconCapeShape {
  double hemTip = 0;
  double breeze = 0;

  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

// Three open fold lines whose lower ends follow `hemTip`; placed like the cape.
struct IconCapeFolds {
  double hemTip = 0;

  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

// A closed heater shield with a pointed bottom; placed like the cape.
struct ShieldShape {
  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

// An open sagging curve from the middle of the left edge to the middle of the right edge.
struct SmileShape {
  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

// An open upturned arch along the bottom edge; its control point lies above the rectangle.
struct HappyEyeArc {
  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

// An open hanging curve along the top edge; its control point lies at 1.6 times the bottom.
struct ChainArcShape {
  [[nodiscard]] QPainterPath path(const QRectF& rect) const;
};

}  // namespace corvane
