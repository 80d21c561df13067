// A record of the accessibility events the application sends, as Qt's bridge would pass them on
// to assistive technologies: focus moves, name, value and state changes, alerts. Tests read what
// a screen reader would have announced from it.
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace corvane::testing {

class AccessibleEventLog {
 public:
  AccessibleEventLog() = default;
  ~AccessibleEventLog();
  AccessibleEventLog(const AccessibleEventLog&) = delete;
  AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

  // Forgets what was recorded and records every event from now on. Qt sends events only while
  // the platform's bridge says assistive technology is on (the AT-SPI bus's IsEnabled): false,
  // recording nothing, when it is not on within a few seconds. One log records at a time;
  // starting one stops another.
  bool start();
  // Stops recording and hands events back to whoever handled them before; keeps the record.
  void stop();

  // {type, typeName, role, roleName, name, description, objectName, object, value, states} of
  // each event recorded, oldest first; only those of `typeName` ("NameChanged") unless empty.
  [[nodiscard]] QVariantList entries(const QString& typeName) const;

  // What a screen reader speaks without focus moving, in order: the new name of a status bar,
  // alert or notification, the name of an alert or notification that appears, an alert event.
  [[nodiscard]] QStringList announcements() const;

 private:
  struct Entry {
    int type = 0;
    int role = 0;
    QString name;
    QString description;
    QString objectName;
    QPointer<QObject> object;
    QVariant value;
    QStringList states;
  };

  static void handle(QAccessibleEvent* event);
  void record(QAccessibleEvent* event);

  QList<Entry> entries_;
  QAccessible::UpdateHandler previous_ = nullptr;
  bool recording_ = false;

  // The log the event handler writes to: Qt's handler is a plain function, so it finds its log
  // here. Test code only.
  static AccessibleEventLog* recordingLog_;
};

}  // namespace corvane::testing
