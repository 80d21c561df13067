// One tile of the monitor's dashboard as QML reads it. Every text is already in the interface
// language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Services/Navigation/AppNavigatorObject.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {

struct MonitorTileValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorTile)
  // The tab's raw value ("cpu"), which names the tile.
  Q_PROPERTY(QString key MEMBER key)
  Q_PROPERTY(corvane::AppNavigatorObject::Tab tab MEMBER tab)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(bool hasFraction MEMBER hasFraction)
  Q_PROPERTY(double fraction MEMBER fraction)
  Q_PROPERTY(QString footer MEMBER footer)
  Q_PROPERTY(corvane::MonitorTone::Tint tint MEMBER tint)

 public:
  QString key;
  AppNavigatorObject::Tab tab = AppNavigatorObject::Tab::CPU;
  QString title;
  QString value;
  // Without a fraction the bar is drawn dimmed and empty.
  bool hasFraction = false;
  double fraction = 0;
  QString footer;
  MonitorTint tint = MonitorTint::Chart1;

  friend bool operator==(const MonitorTileValue&, const MonitorTileValue&) = default;
};

}  // namespace corvane
