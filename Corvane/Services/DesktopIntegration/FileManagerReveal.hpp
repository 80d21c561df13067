// Shows a location in the desktop's file manager: asks the file manager's D-Bus interface
// (org.freedesktop.FileManager1.ShowItems) to select the item, and when no file manager answers,
// opens the folder that contains it. The item itself is never opened.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>

namespace corvane {

class FileManagerReveal : public QObject {
  Q_OBJECT

 public:
  using FolderOpener = std::function<void(const QUrl&)>;

  // On the session bus, opening folders with the desktop's default handler.
  explicit FileManagerReveal(QObject* parent = nullptr);
  FileManagerReveal(QDBusConnection bus, FolderOpener openFolder, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FileManagerReveal)
  ~FileManagerReveal() override = default;

  // Asynchronous: returns at once; the fallback runs when the call fails.
  void reveal(const std::string& path);

 private:
  QDBusConnection bus_;
  FolderOpener openFolder_;
};

}  // namespace corvane
