// The sensors tab as QML reads it: the groups with their readings, or the empty card's texts.
// Every text is already in the interface language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {

// One row of a sensor card. Q_GADGET leaves the access private, so the fields need the `public:`
// that precedes them.
struct MonitorSensorValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorSensor)
  Q_PROPERTY(QString key MEMBER key)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(corvane::MonitorTone::Tint tint MEMBER tint)
  Q_PROPERTY(bool separator MEMBER separator)

 public:
  QString key;
  QString name;
  QString detail;
  QString value;
  MonitorTint tint = MonitorTint::Label;
  bool separator = false;

  // Compares every field, so a new tint or separator counts as a change even when the texts are
  // the same.
  friend bool operator==(const MonitorSensorValue&, const MonitorSensorValue&) = default;
};

// One card of the tab. Its rows are held by value, so a copy given to QML does not follow later
// snapshots.
struct MonitorSensorGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorSensorGroup)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString count MEMBER count)
  Q_PROPERTY(QList<corvane::MonitorSensorValue> rows MEMBER rows)

 public:
  QString title;
  QString count;
  QList<MonitorSensorValue> rows;

  // Comparing the row lists relies on the rows' own equality.
  friend bool operator==(const MonitorSensorGroupValue&, const MonitorSensorGroupValue&) = default;
};

// The whole tab in one value. Its equality reaches down through groups to single rows, so one
// changed reading makes the whole value differ.
struct MonitorSensorsValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorSensors)
  Q_PROPERTY(QList<corvane::MonitorSensorGroupValue> groups MEMBER groups)
  Q_PROPERTY(QString emptyTitle MEMBER emptyTitle)
  Q_PROPERTY(QString emptyBody MEMBER emptyBody)

 public:
  QList<MonitorSensorGroupValue> groups;
  QString emptyTitle;
  QString emptyBody;

  friend bool operator==(const MonitorSensorsValue&, const MonitorSensorsValue&) = default;
};

}  // namespace corvane
