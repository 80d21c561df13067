// The process lists' context menu for QML, the `MonitorProcessActions` singleton: the items of a
// row's menu, built afresh each time it opens, and the items that leave the list (reveal, the
// software page, quit through the navigator). Copying is left to the caller's clipboard helper.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include <QtQml/qqmlregistration.h>

#include "Views/Components/MonitorProcessMenu.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class AppNavigator;

class MonitorProcessActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using Reveal = std::function<void(const std::string& path)>;

  // `navigator` must outlive the object.
  MonitorProcessActions(MonitorProcessMenu::Context context, AppNavigator& navigator, Reveal reveal,
                        QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorProcessActions)

  static MonitorProcessActions* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // [{item, title, symbol}] in menu order; a divider is {item: "divider"}. `pid` undefined or
  // null: a list built without identifiers.
  Q_INVOKABLE QVariantList menu(const QVariant& pid) const;
  // Carries out "reveal", "software" or "quit" for the row `name` of process `pid`.
  Q_INVOKABLE void trigger(const QString& item, const QVariant& pid, const QString& name);
  // "name (PID 412)".
  Q_INVOKABLE static QString copyPIDText(const QString& name, const QVariant& pid);

 private:
  MonitorProcessMenu::Context context_;
  AppNavigator& navigator_;
  Reveal reveal_;
};

}  // namespace corvane
