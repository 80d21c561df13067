/*
 * Draws the chart in one of two ways, chosen by `kind_`. Setters store a value and emit
 * chartChanged, which the constructor ties to update(), so a change asks for a repaint instead of
 * drawing at once. paint() then hands the stored values and the item's size to
 * MonitorChartGeometry and strokes the points it gets back; paintTrend() does the same for timed
 * points. Without a layout nothing is stroked and `drawn` becomes false.
 */
#include "Views/Monitor/MonitorLineChart.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace corvane {
namespace {

// The first point needs moveTo: a path that began with lineTo would start from (0, 0). One point
// gives a path without a segment, so callers skip lines of fewer than two points.
QPainterPath pathOf(const std::vector<MonitorChartGeometry::Point>& points) {
  QPainterPath path;
  for (std::size_t index = 0; index < points.size(); ++index) {
    const QPointF point(points[index].x, points[index].y);
    if (index == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

// Scales the alpha the colour already has: a half transparent colour at 0.4 ends at 0.2.
QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

// One signal covers all the chart's inputs. Width and height are connected as well because the
// layout is computed from them, so a resize needs new points.
MonitorLineChart::MonitorLineChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &MonitorLineChart::chartChanged, this, [this] { update(); });
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void MonitorLineChart::setKind(Kind kind) {
  if (kind_ != kind) {
    kind_ = kind;
    Q_EMIT chartChanged();
  }
}

// The list is not compared with the old one, so assigning an equal series still announces a change
// and repaints.
void MonitorLineChart::setSeries(const QVariantList& series) {
  series_ = series;
  Q_EMIT chartChanged();
}

void MonitorLineChart::setColors(const QVariantList& colors) {
  colors_ = colors;
  Q_EMIT chartChanged();
}

void MonitorLineChart::setGridColor(const QColor& color) {
  if (gridColor_ != color) {
    gridColor_ = color;
    Q_EMIT chartChanged();
  }
}

void MonitorLineChart::setPoints(const QList<MonitorTrendPoint>& points) {
  if (points_ != points) {
    points_ = points;
    Q_EMIT chartChanged();
  }
}

// `field` is the member to change, passed by the setters below. NaN to NaN is silent, while NaN to
// 12 and 12 to NaN are both stored and announced.
void MonitorLineChart::setNumber(double& field, double value) {
  // NaN never equals itself, so compare its state too.
  if (field != value && !(std::isnan(field) && std::isnan(value))) {
    field = value;
    Q_EMIT chartChanged();
  }
}

void MonitorLineChart::setRangeStart(double start) {
  setNumber(rangeStart_, start);
}

void MonitorLineChart::setRangeEnd(double end) {
  setNumber(rangeEnd_, end);
}

void MonitorLineChart::setAxisTop(double top) {
  setNumber(axisTop_, top);
}

void MonitorLineChart::setSelection(double selection) {
  setNumber(selection_, selection);
}

void MonitorLineChart::setRuleColor(const QColor& color) {
  if (ruleColor_ != color) {
    ruleColor_ = color;
    Q_EMIT chartChanged();
  }
}

// Uses the same range and width that paintTrend() lays out with, so a pointer is read on the axis
// the user sees.
double MonitorLineChart::timeAt(double x) const {
  return MonitorChartGeometry::timeAt(x, rangeStart_, rangeEnd_, width());
}

// Called while painting, so it emits only when the outcome flips; repaints with the same outcome
// stay silent.
void MonitorLineChart::setDrawn(bool drawn) {
  if (drawn_ != drawn) {
    drawn_ = drawn;
    Q_EMIT drawnChanged();
  }
}

// Trend gets an answer only to complete the switch; paint() has already left for paintTrend() in
// that case.
MonitorChartGeometry::Kind MonitorLineChart::geometryKind() const {
  switch (kind_) {
    case Kind::Dual:
      return MonitorChartGeometry::Kind::dual;
    case Kind::Triple:
      return MonitorChartGeometry::Kind::triple;
    case Kind::Single:
    case Kind::Trend:
      break;
  }
  return MonitorChartGeometry::Kind::single;
}

// An entry that is not a list becomes an empty line instead of being dropped, which keeps the
// later lines at the index of their colour. A value that cannot be read as a number becomes 0.
std::vector<std::vector<double>> MonitorLineChart::values() const {
  std::vector<std::vector<double>> result;
  for (const QVariant& line : series_) {
    std::vector<double> numbers;
    for (const QVariant& value : line.toList()) {
      numbers.push_back(value.toDouble());
    }
    result.push_back(std::move(numbers));
  }
  return result;
}

void MonitorLineChart::paintTrend(QPainter* painter) {
  std::vector<MonitorChartGeometry::TrendPoint> points;
  points.reserve(static_cast<std::size_t>(points_.size()));
  for (const MonitorTrendPoint& point : points_) {
    points.push_back({point.time, point.value, point.segment});
  }
  // NaN stands for no selection in the property; the geometry takes an empty optional instead.
  const std::optional<double> selected =
      std::isnan(selection_) ? std::nullopt : std::optional(selection_);
  const std::optional<MonitorChartGeometry::TrendLayout> layout = MonitorChartGeometry::trendLayout(
      points, rangeStart_, rangeEnd_, axisTop_, selected, width(), height());
  // Set before the early return, so that a paint without a layout is reported too.
  setDrawn(layout.has_value());
  if (!layout) {
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(QPen(gridColor_, 1.0));
  for (const double y : layout->gridY) {
    painter->drawLine(QPointF(0, y), QPointF(width(), y));
  }
  const QColor color = colors_.isEmpty() ? QColor(Qt::gray) : colors_.first().value<QColor>();
  QPen pen(color, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  for (const auto& line : layout->lines) {
    if (line.size() >= 2) {
      painter->strokePath(pathOf(line), pen);
    }
  }
  // Without a pen the dots keep their exact size; an outline would widen them.
  painter->setPen(Qt::NoPen);
  painter->setBrush(color);
  // A symbol size of 8 is an area of 8 square points: a dot of about 3.2 points across.
  for (const MonitorChartGeometry::Point& mark : layout->marks) {
    painter->drawEllipse(QPointF(mark.x, mark.y), 1.6, 1.6);
  }
  // Drawn last, so the rule lies over the lines and marks. Its pen replaces the NoPen set for the
  // dots.
  if (layout->ruleX) {
    painter->setPen(QPen(withOpacity(ruleColor_, 0.4), 1.0));
    painter->drawLine(QPointF(*layout->ruleX, 0), QPointF(*layout->ruleX, height()));
  }
}

void MonitorLineChart::paint(QPainter* painter) {
  if (kind_ == Kind::Trend) {
    painter->setClipRect(QRectF(0, 0, width(), height()));
    paintTrend(painter);
    return;
  }
  const double w = width();
  const double h = height();
  const std::optional<MonitorChartGeometry::Layout> layout =
      MonitorChartGeometry::layout(geometryKind(), values(), w, h);
  setDrawn(layout.has_value());
  if (!layout) {
    return;
  }
  // Half of a stroke's width, and its round caps, can reach past the edge when a point lies on it;
  // the clip cuts that off.
  painter->setClipRect(QRectF(0, 0, w, h));
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(QPen(gridColor_, kind_ == Kind::Single ? 0.8 : 1.0));
  for (const double y : layout->gridY) {
    painter->drawLine(QPointF(0, y), QPointF(w, y));
  }
  for (std::size_t index = 0; index < layout->lines.size(); ++index) {
    const auto& points = layout->lines[index];
    if (points.size() < 2) {
      continue;
    }
    // Colours go by line index, and a line skipped above still uses up its index. With two colours
    // and three lines, the third is gray.
    const QColor color = index < static_cast<std::size_t>(colors_.size())
                             ? colors_[static_cast<qsizetype>(index)].value<QColor>()
                             : QColor(Qt::gray);
    const QPainterPath line = pathOf(points);
    if (kind_ == Kind::Single) {
      // Closes the line through the bottom right and bottom left corners. The sides are upright
      // only if the line runs from x = 0 to x = w. The fill comes before the stroke, so the line
      // stays on top.
      QPainterPath area = line;
      area.lineTo(w, h);
      area.lineTo(0, h);
      area.closeSubpath();
      // The gradient spans the item's height, not the line's, so strength depends on y alone: an
      // opaque colour has 0.22 at the top, 0.12 halfway and 0.02 at the bottom.
      QLinearGradient fill(0, 0, 0, h);
      fill.setColorAt(0, withOpacity(color, 0.22));
      fill.setColorAt(1, withOpacity(color, 0.02));
      painter->fillPath(area, fill);
    }
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(line, pen);
  }
}

}  // namespace corvane
