// Tells when a desktop's configuration file may have changed: written in place, replaced (as
// editors and KDE's own settings do), created or removed. Its folder is watched for the file's
// arrival, the file for its changes.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace corvane {

class ConfigFileWatcher : public QObject {
  Q_OBJECT

 public:
  explicit ConfigFileWatcher(QString file, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ConfigFileWatcher)

  [[nodiscard]] const QString& file() const { return file_; }

 Q_SIGNALS:
  // Read the file again.
  void changed();

 private:
  void watch();

  QString file_;
  QFileSystemWatcher watcher_;
};

}  // namespace corvane
