// The menu bar item for the views, the `MenuBarControl` singleton: the shell restores it when the
// window shows, the settings page turns it on and off and applies chip changes.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace corvane {

class MenuBarController;

class MenuBarObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(MenuBarControl)
  QML_SINGLETON

 public:
  // `controller` must outlive the object.
  explicit MenuBarObject(MenuBarController& controller, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MenuBarObject)

  // The QML singleton, on the shared controller.
  static MenuBarObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  Q_INVOKABLE void restoreFromDefaults();
  Q_INVOKABLE void refreshFromDefaults();
  Q_INVOKABLE void install();
  Q_INVOKABLE void uninstall();
  Q_INVOKABLE void togglePanel();

 private:
  MenuBarController& controller_;
};

}  // namespace corvane
