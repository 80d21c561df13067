// The monitor's small line charts as one painted item: `kind` picks the single (filled, fixed
// 0…1), dual or triple chart; `series` holds one list of numbers per line, `colors` their colours.
// Geometry comes from MonitorChartGeometry; this item only strokes it.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorChartGeometry.hpp"

namespace corvane {

class MonitorLineChart : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY chartChanged)
  Q_PROPERTY(QVariantList series READ series WRITE setSeries NOTIFY chartChanged)
  Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY chartChanged)
  Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY chartChanged)
  // Whether the last paint drew anything (the chart is more than 1 point in each direction).
  Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)

 public:
  enum class Kind { Single, Dual, Triple };
  Q_ENUM(Kind)

  explicit MonitorLineChart(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorLineChart)

  [[nodiscard]] Kind kind() const { return kind_; }
  void setKind(Kind kind);
  [[nodiscard]] QVariantList series() const { return series_; }
  void setSeries(const QVariantList& series);
  [[nodiscard]] QVariantList colors() const { return colors_; }
  void setColors(const QVariantList& colors);
  [[nodiscard]] QColor gridColor() const { return gridColor_; }
  void setGridColor(const QColor& color);
  [[nodiscard]] bool drawn() const { return drawn_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void chartChanged();
  void drawnChanged();

 private:
  [[nodiscard]] MonitorChartGeometry::Kind geometryKind() const;
  [[nodiscard]] std::vector<std::vector<double>> values() const;
  void setDrawn(bool drawn);

  Kind kind_ = Kind::Single;
  QVariantList series_;
  QVariantList colors_;
  QColor gridColor_;
  bool drawn_ = false;
};

}  // namespace corvane
