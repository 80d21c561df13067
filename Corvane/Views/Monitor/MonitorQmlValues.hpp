// The monitor texts as QML reads them: number series, label/value lines and process rows as typed
// values shared by every monitor pane.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorDashboardTexts.hpp"

namespace corvane {

// One label/value line of a card.
struct MonitorLineValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorLine)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)

 public:
  QString label;
  QString value;

  friend bool operator==(const MonitorLineValue&, const MonitorLineValue&) = default;
};

// One row of a process list; `pid` is 0 for a row without one.
struct MonitorProcessValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorProcess)
  Q_PROPERTY(int pid MEMBER pid)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(QString value MEMBER value)

 public:
  int pid = 0;
  QString name;
  QString detail;
  QString value;

  friend bool operator==(const MonitorProcessValue&, const MonitorProcessValue&) = default;
};

namespace MonitorQmlValues {

[[nodiscard]] QList<double> series(const std::vector<double>& values);
// Rows of any of the monitor's texts that hold a label and a value.
template <typename Row>
[[nodiscard]] QList<MonitorLineValue> lines(const std::vector<Row>& rows) {
  QList<MonitorLineValue> list;
  list.reserve(static_cast<qsizetype>(rows.size()));
  for (const Row& row : rows) {
    list.append({.label = qtText(row.label), .value = qtText(row.value)});
  }
  return list;
}
[[nodiscard]] QList<MonitorProcessValue> processValues(
    const std::vector<MonitorDashboardTexts::ProcessRow>& rows);

}  // namespace MonitorQmlValues
}  // namespace corvane
