// A StatusNotifierWatcher for a test's own D-Bus daemon, speaking the interface the desktops'
// watchers serve (org.kde.StatusNotifierWatcher at /StatusNotifierWatcher): items and hosts
// register by their service name (an item also by its object path, under the caller's name), the
// registered items are listed, items and hosts that leave the bus are dropped, and each change is
// announced with the interface's signals.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>

namespace corvane::testing {

class StatusNotifierWatcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  static constexpr const char* serviceName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* objectPath = "/StatusNotifierWatcher";

  // Serves the watcher on `busAddress` under a connection of its own; `isServing()` says whether
  // it could.
  explicit StatusNotifierWatcher(const QByteArray& busAddress);
  ~StatusNotifierWatcher() override;
  Q_DISABLE_COPY_MOVE(StatusNotifierWatcher)

  [[nodiscard]] bool isServing() const { return serving_; }
  [[nodiscard]] QStringList registeredItems() const { return items_; }
  [[nodiscard]] bool isHostRegistered() const { return !hosts_.isEmpty(); }
  [[nodiscard]] static int protocolVersion() { return 0; }

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& serviceOrPath);
  void RegisterStatusNotifierHost(const QString& service);

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& item);
  void StatusNotifierItemUnregistered(const QString& item);
  void StatusNotifierHostRegistered();
  void StatusNotifierHostUnregistered();

 private:
  void serviceLeft(const QString& service);

  QString connectionName_;
  QDBusConnection connection_;
  QDBusServiceWatcher owners_;
  QStringList items_;
  QStringList hosts_;
  bool serving_ = false;
};

}  // namespace corvane::testing
