#include "Views/Monitor/MonitorLineChart.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvane {
namespace {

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

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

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

void MonitorLineChart::setDrawn(bool drawn) {
  if (drawn_ != drawn) {
    drawn_ = drawn;
    Q_EMIT drawnChanged();
  }
}

MonitorChartGeometry::Kind MonitorLineChart::geometryKind() const {
  switch (kind_) {
    case Kind::Dual:
      return MonitorChartGeometry::Kind::dual;
    case Kind::Triple:
      return MonitorChartGeometry::Kind::triple;
    case Kind::Single:
      break;
  }
  return MonitorChartGeometry::Kind::single;
}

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

void MonitorLineChart::paint(QPainter* painter) {
  const double w = width();
  const double h = height();
  const std::optional<MonitorChartGeometry::Layout> layout =
      MonitorChartGeometry::layout(geometryKind(), values(), w, h);
  setDrawn(layout.has_value());
  if (!layout) {
    return;
  }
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
    const QColor color = index < static_cast<std::size_t>(colors_.size())
                             ? colors_[static_cast<qsizetype>(index)].value<QColor>()
                             : QColor(Qt::gray);
    const QPainterPath line = pathOf(points);
    if (kind_ == Kind::Single) {
      QPainterPath area = line;
      area.lineTo(w, h);
      area.lineTo(0, h);
      area.closeSubpath();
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
