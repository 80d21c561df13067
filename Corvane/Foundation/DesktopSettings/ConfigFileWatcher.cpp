/*
 * Watches one file and its folder by path, and after each notification renews the watch before
 * telling listeners.
 */
#include "Foundation/DesktopSettings/ConfigFileWatcher.hpp"

#include <QFileInfo>
#include <utility>

namespace corvane {

ConfigFileWatcher::ConfigFileWatcher(QString file, QObject* parent)
    : QObject(parent), file_(std::move(file)) {
  watch();
  const auto onChange = [this] {
    // A replaced file is a new one to watch.
    watch();
    Q_EMIT changed();
  };
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, onChange);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, onChange);
}

void ConfigFileWatcher::watch() {
  const QString folder = QFileInfo(file_).absolutePath();
  if (QFileInfo::exists(folder) && !watcher_.directories().contains(folder)) {
    watcher_.addPath(folder);
  }
  // QFileSystemWatcher drops a path once the file is removed, so a replacement must be added
  // again; a missing path cannot be added.
  if (QFileInfo::exists(file_) && !watcher_.files().contains(file_)) {
    watcher_.addPath(file_);
  }
}

}  // namespace corvane
