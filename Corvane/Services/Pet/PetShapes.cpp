/*
 * Builds each outline as a new QPainterPath from fractions of the given rectangle. The cape, folds
 * and shield use its width and height alone, while the smile, eye and chain use its edges and so
 * follow its position.
 */
#include "Services/Pet/PetShapes.hpp"

namespace corvane {

QPainterPath IconCapeShape::path(const QRectF& rect) const {
  const double w = rect.width();
  const double h = rect.height();
  // `d` moves points sideways, `a` and `v` up and down. For a 100 by 200 rectangle with `hemTip` 0
  // and `breeze` 1 they are 4, 4 and 2.2.
  const double d = w * (0.1 * hemTip + 0.04 * breeze);
  const double a = 0.02 * breeze * h;
  const double v = 0.011 * breeze * h;
  QPainterPath path;
  // The outline runs from the neck down the right side, along the hem to the left and back up.
  // Neck and shoulders take no shift.
  path.moveTo(0.42 * w, 0.006 * h);
  path.lineTo(0.58 * w, 0.006 * h);
  path.quadTo(0.66 * w, 0.12 * h, 0.68 * w, 0.30 * h);
  path.cubicTo(0.72 * w, 0.40 * h, 0.84 * w, 0.46 * h, 0.90 * w, 0.52 * h);
  // The share of `d` grows downwards, from 0.1 to the full value at the corner, so the side bends
  // and does not slide.
  path.cubicTo(0.945 * w, 0.56 * h, 0.96 * w + 0.1 * d, 0.62 * h, 0.955 * w + 0.15 * d,
               0.68 * h + 0.3 * v);
  path.cubicTo(0.95 * w + 0.3 * d, 0.74 * h, 0.92 * w + 0.6 * d, 0.79 * h, 0.895 * w + d,
               0.84 * h + a);
  // Hem joints alternate between low (0.935, 0.96) and high (0.89). `v` is added on the right and
  // subtracted on the left: at height 200 and `breeze` 1 the outer low points lie at 192.4 and
  // 188.88.
  path.quadTo(0.838 * w + d, 0.92 * h + a, 0.75 * w + 0.9 * d, 0.935 * h + 0.8 * a + v);
  path.quadTo(0.68 * w + 0.8 * d, 0.955 * h + 0.8 * a, 0.615 * w + 0.7 * d, 0.89 * h + 0.6 * a);
  path.quadTo(0.552 * w + 0.6 * d, 0.928 * h + 0.9 * a, 0.49 * w + 0.5 * d,
              0.96 * h + 0.95 * a + v);
  path.quadTo(0.428 * w + 0.45 * d, 0.955 * h + 0.85 * a, 0.365 * w + 0.35 * d,
              0.89 * h + 0.6 * a - 0.4 * v);
  path.quadTo(0.30 * w + 0.7 * d, 0.928 * h + 0.8 * a, 0.23 * w + 0.9 * d,
              0.935 * h + 0.8 * a - 0.6 * v);
  path.quadTo(0.148 * w + d, 0.92 * h + a, 0.085 * w + d, 0.84 * h + 0.9 * a);
  // The left side mirrors the right, but `d` keeps its sign, so the cape sways without widening.
  path.cubicTo(0.065 * w + 0.6 * d, 0.79 * h, 0.045 * w + 0.3 * d, 0.74 * h, 0.045 * w + 0.15 * d,
               0.68 * h - 0.2 * v);
  path.cubicTo(0.04 * w + 0.1 * d, 0.62 * h, 0.055 * w, 0.56 * h, 0.10 * w, 0.52 * h);
  path.cubicTo(0.16 * w, 0.46 * h, 0.28 * w, 0.40 * h, 0.32 * w, 0.30 * h);
  path.quadTo(0.34 * w, 0.12 * h, 0.42 * w, 0.006 * h);
  path.closeSubpath();
  return path;
}

QPainterPath IconCapeFolds::path(const QRectF& rect) const {
  const double w = rect.width();
  const double h = rect.height();
  // Lower ends move by `f`, control points by 0.3 of it and upper ends not at all: 4, 1.2 and 0 at
  // width 100 and `hemTip` 1.
  const double f = 0.04 * hemTip * w;
  QPainterPath path;
  path.moveTo(0.46 * w, 0.32 * h);
  path.quadTo(0.365 * w + 0.3 * f, 0.58 * h, 0.27 * w + f, 0.90 * h);
  path.moveTo(0.50 * w, 0.32 * h);
  path.quadTo(0.495 * w + 0.3 * f, 0.58 * h, 0.49 * w + f, 0.90 * h);
  path.moveTo(0.54 * w, 0.32 * h);
  path.quadTo(0.63 * w + 0.3 * f, 0.58 * h, 0.72 * w + f, 0.90 * h);
  return path;
}

QPainterPath ShieldShape::path(const QRectF& rect) const {
  const double w = rect.width();
  const double h = rect.height();
  QPainterPath path;
  path.moveTo(0.5 * w, 0);
  // Both halves mirror each other about 0.5 of the width (0.78 and 0.22, 0.72 and 0.28); change
  // them together.
  path.cubicTo(0.78 * w, 0, w, 0.06 * h, w, 0.18 * h);
  path.cubicTo(w, 0.55 * h, 0.72 * w, 0.88 * h, 0.5 * w, h);
  path.cubicTo(0.28 * w, 0.88 * h, 0, 0.55 * h, 0, 0.18 * h);
  path.cubicTo(0, 0.06 * h, 0.22 * w, 0, 0.5 * w, 0);
  path.closeSubpath();
  return path;
}

QPainterPath SmileShape::path(const QRectF& rect) const {
  QPainterPath path;
  path.moveTo(rect.left(), rect.center().y());
  // A quadratic curve gets halfway to its control point: at height 100 the ends lie at 50 and the
  // lowest point at 75.
  path.quadTo(rect.center().x(), rect.bottom(), rect.right(), rect.center().y());
  return path;
}

QPainterPath HappyEyeArc::path(const QRectF& rect) const {
  QPainterPath path;
  path.moveTo(rect.left(), rect.bottom());
  // With the top at 0 and height 10 the control point is at -3.5 and the arch peaks at 3.25,
  // inside the rectangle.
  path.quadTo(rect.center().x(), rect.top() - 0.35 * rect.height(), rect.right(), rect.bottom());
  return path;
}

QPainterPath ChainArcShape::path(const QRectF& rect) const {
  QPainterPath path;
  path.moveTo(rect.left(), rect.top());
  // The factor scales the bottom coordinate, not the height. From 0 to 10 the control point is at
  // 16 and the curve hangs to 8.
  path.quadTo(rect.center().x(), 1.6 * rect.bottom(), rect.right(), rect.top());
  return path;
}

}  // namespace corvane
