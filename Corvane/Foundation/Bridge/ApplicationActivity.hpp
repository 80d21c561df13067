// Whether the application is in the foreground, for QML: `Qt.application.state` says the same,
// but QML's type tools know `Qt.application` only as the QtQml type, which has no state.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class ApplicationActivity : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(AppActivity)
  QML_SINGLETON
  Q_PROPERTY(bool active READ active NOTIFY activeChanged)

 public:
  explicit ApplicationActivity(QObject* parent = nullptr);

  [[nodiscard]] bool active() const { return active_; }

 Q_SIGNALS:
  void activeChanged();

 private:
  bool active_;
};

}  // namespace corvane
