// The command-line tool the uninstall sheet is up for, as the page hands it over; both fields are
// empty while no tool is.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct SoftwareToolTargetValue {
  Q_GADGET
  QML_VALUE_TYPE(softwareToolTarget)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString id MEMBER id)

 public:
  QString name;
  QString id;

  friend bool operator==(const SoftwareToolTargetValue&, const SoftwareToolTargetValue&) = default;
};

}  // namespace corvane
