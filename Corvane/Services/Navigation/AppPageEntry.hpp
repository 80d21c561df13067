// One page of the navigation bar and one tab of the monitor page as QML reads them (`appPage`,
// `monitorTabEntry`): the route or tab and the key of its title.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Services/Navigation/AppNavigatorObject.hpp"

namespace corvane {

struct AppPageEntry {
  Q_GADGET
  QML_VALUE_TYPE(appPage)
  Q_PROPERTY(corvane::AppNavigatorObject::Route route MEMBER route)
  Q_PROPERTY(QString titleKey MEMBER titleKey)

 public:
  AppNavigatorObject::Route route = AppNavigatorObject::Route::Diagnostic;
  QString titleKey;

  friend bool operator==(const AppPageEntry&, const AppPageEntry&) = default;
};

struct MonitorTabEntry {
  Q_GADGET
  QML_VALUE_TYPE(monitorTabEntry)
  Q_PROPERTY(corvane::AppNavigatorObject::Tab tab MEMBER tab)
  Q_PROPERTY(QString titleKey MEMBER titleKey)

 public:
  AppNavigatorObject::Tab tab = AppNavigatorObject::Tab::Dashboard;
  QString titleKey;

  friend bool operator==(const MonitorTabEntry&, const MonitorTabEntry&) = default;
};

}  // namespace corvane
