// The pet section's rows as QML reads them: a built-in pet (`petSkinRow`) and an installed pack
// (`petPackRow`). Texts are in the interface language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PetSkinRow {
  Q_GADGET
  QML_VALUE_TYPE(petSkinRow)
  // The skin's raw value, as stored in the defaults.
  Q_PROPERTY(QString skin MEMBER skin)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString subtitle MEMBER subtitle)

 public:
  QString skin;
  QString name;
  QString subtitle;

  friend bool operator==(const PetSkinRow&, const PetSkinRow&) = default;
};

struct PetPackRow {
  Q_GADGET
  QML_VALUE_TYPE(petPackRow)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString displayName MEMBER displayName)
  // The idle frame's image address.
  Q_PROPERTY(QString preview MEMBER preview)

 public:
  QString id;
  QString displayName;
  QString preview;

  friend bool operator==(const PetPackRow&, const PetPackRow&) = default;
};

}  // namespace corvane
