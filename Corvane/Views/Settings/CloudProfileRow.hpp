// One row of the cloud profiles list: the profile's id, its shown name, the model and address
// under it, and whether it is the active one. A row never carries the profile's key.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct CloudProfileRow {
  Q_GADGET
  QML_VALUE_TYPE(cloudProfileRow)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(bool active MEMBER active)

 public:
  QString id;
  QString title;
  QString detail;
  bool active = false;

  friend bool operator==(const CloudProfileRow&, const CloudProfileRow&) = default;
};

}  // namespace corvane
