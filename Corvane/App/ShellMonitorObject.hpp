// The root view's line to the monitor service, the `ShellMonitor` singleton: whether the main
// window and the monitor page are visible. Every report is passed on unchanged and announced by
// `reported`, so the root view's signals can be followed.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "App/ShellMonitorLink.hpp"
#include "Foundation/Bridge/SharedServiceFace.hpp"

namespace corvane {

class ShellMonitorObject : public QObject,
                           public SharedServiceFace<ShellMonitorObject, ShellMonitorLink> {
  Q_OBJECT
  QML_NAMED_ELEMENT(ShellMonitor)
  QML_SINGLETON

 public:
  // `link` must outlive the object.
  explicit ShellMonitorObject(ShellMonitorLink& link, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ShellMonitorObject)

  // Reports go to `link` from now on; it must outlive the object.
  void setLink(ShellMonitorLink& link) { link_ = &link; }

  Q_INVOKABLE void setMainWindowVisible(bool visible);
  Q_INVOKABLE void setMonitorPageVisible(bool visible);

 Q_SIGNALS:
  // `signal` is "mainWindow" or "monitorPage".
  void reported(const QString& signal, bool visible);

 private:
  ShellMonitorLink* link_;
};

}  // namespace corvane
