// Revealing a location through the file manager's D-Bus interface, else its folder.
#include "Services/DesktopIntegration/FileManagerReveal.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace corvane {

namespace {

// How long a file manager may take to answer before the folder is opened instead.
constexpr int callTimeoutMs = 3000;

}  // namespace

// Delegates to the constructor below, which takes the bus and the folder opener from its caller,
// so both can be replaced.
FileManagerReveal::FileManagerReveal(QObject* parent)
    : FileManagerReveal(
          QDBusConnection::sessionBus(),
          [](const QUrl& folder) { QDesktopServices::openUrl(folder); }, parent) {}

FileManagerReveal::FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), openFolder_(std::move(openFolder)) {}

void FileManagerReveal::reveal(const std::string& path) {
  const QString location = QString::fromStdString(path);
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(location).absolutePath());
  // Without a bus there is no reply to wait for, so the folder opens at once.
  if (!bus_.isConnected()) {
    openFolder_(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes a list of URIs and a startup id, which is left empty here.
  call << QStringList{QUrl::fromLocalFile(location).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs), this);
  // A timeout also arrives as an error. The folder is captured by value because reveal has
  // returned by then, and the watcher is deleted later because it is still emitting its signal.
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, folder](QDBusPendingCallWatcher* finished) {
            if (finished->isError()) {
              openFolder_(folder);
            }
            finished->deleteLater();
          });
}

}  // namespace corvane
