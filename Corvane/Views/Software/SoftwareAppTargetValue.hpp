// The application the uninstall sheet is up for, as the page hands it over; every field is empty
// while no application is.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct SoftwareAppTargetValue {
  Q_GADGET
  QML_VALUE_TYPE(softwareAppTarget)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString bundleIdentifier MEMBER bundleIdentifier)

 public:
  QString name;
  QString path;
  QString bundleIdentifier;

  friend bool operator==(const SoftwareAppTargetValue&, const SoftwareAppTargetValue&) = default;
};

}  // namespace corvane
