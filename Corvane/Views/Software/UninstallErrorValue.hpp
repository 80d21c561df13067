// One failure of an uninstall as the sheets and the helper panel list it: the message in the
// interface language, the path it concerns and the path to reveal ("" when none).
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct UninstallErrorValue {
  Q_GADGET
  QML_VALUE_TYPE(uninstallError)
  Q_PROPERTY(qint64 id MEMBER id)
  Q_PROPERTY(QString message MEMBER message)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString revealPath MEMBER revealPath)

 public:
  qint64 id = 0;
  QString message;
  QString path;
  QString revealPath;

  friend bool operator==(const UninstallErrorValue&, const UninstallErrorValue&) = default;
};

}  // namespace corvane
