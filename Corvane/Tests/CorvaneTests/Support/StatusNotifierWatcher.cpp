/*
 * Keeps the lists of tray items and hosts that have registered over a private bus connection, and
 * announces changes to them. A registration is accepted only if its service is on the bus; it is
 * then listed, watched and signalled. When a watched service leaves, serviceLeft removes what it
 * had registered. Items are stored as service name plus object path, hosts as the bare service
 * name, and the removal code relies on that difference.
 */
#include "StatusNotifierWatcher.hpp"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace corvane::testing {
namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");

}  // namespace

// The connection is opened under connectionName_, so that member must stay declared before
// connection_.
StatusNotifierWatcher::StatusNotifierWatcher(const QByteArray& busAddress)
    : connectionName_(QStringLiteral("status-notifier-watcher")),
      connection_(QDBusConnection::connectToBus(QString::fromUtf8(busAddress), connectionName_)) {
  if (!connection_.isConnected()) {
    return;
  }
  owners_.setConnection(connection_);
  owners_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(&owners_, &QDBusServiceWatcher::serviceUnregistered, this,
          &StatusNotifierWatcher::serviceLeft);
  // The object is exported before the name is taken, so a client that sees the name can already
  // call the object. If the export fails, the name is not requested and serving_ stays false.
  serving_ = connection_.registerObject(QString::fromLatin1(objectPath), this,
                                        QDBusConnection::ExportAllSlots |
                                            QDBusConnection::ExportAllSignals |
                                            QDBusConnection::ExportAllProperties) &&
             connection_.registerService(QString::fromLatin1(serviceName));
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  connection_.unregisterService(QString::fromLatin1(serviceName));
  connection_.unregisterObject(QString::fromLatin1(objectPath));
  QDBusConnection::disconnectFromBus(connectionName_);
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath) {
  // An item names its own service, or its object path under the name it calls from.
  const bool byPath = serviceOrPath.startsWith(QLatin1Char('/'));
  // An item registering "/Foo" from ":1.7" is listed as ":1.7/Foo", and one registering "org.foo"
  // as "org.foo/StatusNotifierItem".
  const QString service = byPath ? message().service() : serviceOrPath;
  const QString path = byPath ? serviceOrPath : itemPath;
  if (!connection_.interface()->isServiceRegistered(service)) {
    sendErrorReply(QDBusError::InvalidArgs,
                   QStringLiteral("no such service on the bus: %1").arg(service));
    return;
  }
  const QString item = service + path;
  // Registering the same item again succeeds silently, without a second entry or signal.
  if (items_.contains(item)) {
    return;
  }
  items_ << item;
  owners_.addWatchedService(service);
  Q_EMIT StatusNotifierItemRegistered(item);
}

void StatusNotifierWatcher::RegisterStatusNotifierHost(const QString& service) {
  if (!connection_.interface()->isServiceRegistered(service)) {
    sendErrorReply(QDBusError::InvalidArgs,
                   QStringLiteral("no such service on the bus: %1").arg(service));
    return;
  }
  if (hosts_.contains(service)) {
    return;
  }
  hosts_ << service;
  owners_.addWatchedService(service);
  Q_EMIT StatusNotifierHostRegistered();
}

void StatusNotifierWatcher::serviceLeft(const QString& service) {
  // The slash ends the service name, so ":1.1" leaving does not drop the items of ":1.10".
  const QString prefix = service + QLatin1Char('/');
  // The loop walks a copy because it removes entries from items_.
  for (const QString& item : QStringList(items_)) {
    if (item.startsWith(prefix)) {
      items_.removeAll(item);
      Q_EMIT StatusNotifierItemUnregistered(item);
    }
  }
  // The signal is sent only when the last host goes. A service that was just an item removes
  // nothing here and so sends no host signal.
  if (hosts_.removeAll(service) > 0 && hosts_.isEmpty()) {
    Q_EMIT StatusNotifierHostUnregistered();
  }
  owners_.removeWatchedService(service);
}

}  // namespace corvane::testing
