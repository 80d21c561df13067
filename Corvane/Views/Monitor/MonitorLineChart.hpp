// The monitor's small line charts as one painted item: `kind` picks the single (filled, fixed
// 0…1), dual or triple chart; `series` holds one list of numbers per line, `colors` their colours.
// The trend kind draws `points` over `rangeStart`…`rangeEnd`
// and 0…`axisTop` in the first colour, with a mark on each point and a rule at `selection`
// (NaN for none); `timeAt` maps a pointer position back to a time.
// Geometry comes from MonitorChartGeometry; this item only strokes it.
#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <limits>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorChartGeometry.hpp"
#include "Views/Monitor/Trend/MonitorTrendPoint.hpp"

namespace corvane {

class MonitorLineChart : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY chartChanged)
  Q_PROPERTY(QVariantList series READ series WRITE setSeries NOTIFY chartChanged)
  Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY chartChanged)
  Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY chartChanged)
  Q_PROPERTY(
      QList<corvane::MonitorTrendPoint> points READ points WRITE setPoints NOTIFY chartChanged)
  Q_PROPERTY(double rangeStart READ rangeStart WRITE setRangeStart NOTIFY chartChanged)
  Q_PROPERTY(double rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY chartChanged)
  Q_PROPERTY(double axisTop READ axisTop WRITE setAxisTop NOTIFY chartChanged)
  Q_PROPERTY(double selection READ selection WRITE setSelection NOTIFY chartChanged)
  Q_PROPERTY(QColor ruleColor READ ruleColor WRITE setRuleColor NOTIFY chartChanged)
  // Whether the last paint drew anything (the chart is more than 1 point in each direction).
  Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)

 public:
  enum class Kind { Single, Dual, Triple, Trend };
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
  [[nodiscard]] QList<MonitorTrendPoint> points() const { return points_; }
  void setPoints(const QList<MonitorTrendPoint>& points);
  [[nodiscard]] double rangeStart() const { return rangeStart_; }
  void setRangeStart(double start);
  [[nodiscard]] double rangeEnd() const { return rangeEnd_; }
  void setRangeEnd(double end);
  [[nodiscard]] double axisTop() const { return axisTop_; }
  void setAxisTop(double top);
  [[nodiscard]] double selection() const { return selection_; }
  void setSelection(double selection);
  [[nodiscard]] QColor ruleColor() const { return ruleColor_; }
  void setRuleColor(const QColor& color);
  Q_INVOKABLE double timeAt(double x) const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void chartChanged();
  void drawnChanged();

 private:
  [[nodiscard]] MonitorChartGeometry::Kind geometryKind() const;
  [[nodiscard]] std::vector<std::vector<double>> values() const;
  void setDrawn(bool drawn);
  void paintTrend(QPainter* painter);
  void setNumber(double& field, double value);

  Kind kind_ = Kind::Single;
  QVariantList series_;
  QVariantList colors_;
  QColor gridColor_;
  bool drawn_ = false;
  QList<MonitorTrendPoint> points_;
  double rangeStart_ = 0;
  double rangeEnd_ = 0;
  double axisTop_ = 1;
  double selection_ = std::numeric_limits<double>::quiet_NaN();
  QColor ruleColor_;
};

}  // namespace corvane
