// One point of a trend chart as QML hands it over: its time in seconds since the epoch, its value
// and its segment (points of one segment share one line).
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct MonitorTrendPoint {
  Q_GADGET
  QML_VALUE_TYPE(monitorTrendPoint)
  Q_PROPERTY(double time MEMBER time)
  Q_PROPERTY(double value MEMBER value)
  Q_PROPERTY(int segment MEMBER segment)

 public:
  double time = 0;
  double value = 0;
  int segment = 0;

  friend bool operator==(const MonitorTrendPoint&, const MonitorTrendPoint&) = default;
};

}  // namespace corvane
