// The window's notice that the settings were reset because their file could not be read: where
// the old file was kept (or that it was left in place and nothing is saved), shown until the user
// dismisses it. A later start reads a good file, or none, and has nothing to tell.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

class SettingsResetNotice : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  // The file set aside; empty when it could not be moved.
  Q_PROPERTY(QString keptPath READ keptPath CONSTANT)
  // The settings file itself, which stays unreadable in place when it could not be moved.
  Q_PROPERTY(QString settingsPath READ settingsPath CONSTANT)
  Q_PROPERTY(bool movedAside READ movedAside CONSTANT)

 public:
  using Reveal = std::function<void(const std::string& path)>;

  // Over the application's defaults, revealing in the desktop's file manager.
  explicit SettingsResetNotice(QObject* parent = nullptr);
  // `defaults` must outlive the notice.
  SettingsResetNotice(const UserDefaults& defaults, Reveal reveal, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SettingsResetNotice)
  ~SettingsResetNotice() override = default;

  [[nodiscard]] bool shown() const { return shown_; }
  [[nodiscard]] QString keptPath() const { return keptPath_; }
  [[nodiscard]] QString settingsPath() const { return settingsPath_; }
  [[nodiscard]] bool movedAside() const { return !keptPath_.isEmpty(); }

  Q_INVOKABLE void dismiss();
  // The kept file, or the unreadable one left in place, in the file manager.
  Q_INVOKABLE void showFile() const;

 Q_SIGNALS:
  void changed();

 private:
  Reveal reveal_;
  QString keptPath_;
  QString settingsPath_;
  bool shown_ = false;
};

}  // namespace corvane
