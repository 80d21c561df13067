// One volume card of the disk tab as QML reads it. Every text is already in the interface
// language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorQmlValues.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {

struct MonitorVolumeValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorVolume)
  Q_PROPERTY(QString volumeID MEMBER id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(bool isVirtual MEMBER isVirtual)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(corvane::MonitorTone::Tint iconTint MEMBER iconTint)
  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(bool removable MEMBER removable)
  Q_PROPERTY(QString percent MEMBER percent)
  Q_PROPERTY(double fraction MEMBER fraction)
  Q_PROPERTY(corvane::MonitorTone::Tint barTint MEMBER barTint)
  Q_PROPERTY(QList<corvane::MonitorLineValue> rows MEMBER rows)

 public:
  QString id;
  QString name;
  // The mount point, which the card's menu reveals and copies.
  QString path;
  bool isVirtual = false;
  QString symbol;
  MonitorTint iconTint = MonitorTint::Accent;
  QString kind;
  bool removable = false;
  QString percent;
  double fraction = 0;
  MonitorTint barTint = MonitorTint::Chart1;
  QList<MonitorLineValue> rows;

  friend bool operator==(const MonitorVolumeValue&, const MonitorVolumeValue&) = default;
};

}  // namespace corvane
