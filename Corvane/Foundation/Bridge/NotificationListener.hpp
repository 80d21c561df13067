// Lets a QML page observe an in-process notification while it is shown:
//   NotificationListener { name: "Corvane.RefreshCurrentRoute"; enabled: page.visible
//                          onPosted: model.refresh() }
// `posted` is emitted on the GUI thread, whichever thread posted.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>

namespace corvane {

class NotificationListener : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)

 public:
  // Observes the shared NotificationCenter.
  explicit NotificationListener(QObject* parent = nullptr);
  // Observes `center`, which must outlive the listener.
  NotificationListener(NotificationCenter& center, QObject* parent);
  Q_DISABLE_COPY_MOVE(NotificationListener)

  [[nodiscard]] QString name() const { return name_; }
  void setName(const QString& name);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

 Q_SIGNALS:
  void posted();
  void nameChanged();
  void enabledChanged();

 private:
  void observe();

  NotificationCenter& center_;
  QString name_;
  bool enabled_ = true;
  Connection observer_;
};

}  // namespace corvane
