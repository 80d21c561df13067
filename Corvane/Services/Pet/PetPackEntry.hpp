// One installed pet pack as QML reads it (`petPack`). An empty id stands for no pack.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PetPack;

struct PetPackEntry {
  Q_GADGET
  QML_VALUE_TYPE(petPack)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString displayName MEMBER displayName)
  Q_PROPERTY(QString description MEMBER description)
  Q_PROPERTY(QString directory MEMBER directory)
  Q_PROPERTY(QString spritesheet MEMBER spritesheet)

 public:
  QString id;
  QString displayName;
  QString description;
  QString directory;
  QString spritesheet;

  [[nodiscard]] static PetPackEntry from(const PetPack& pack);

  friend bool operator==(const PetPackEntry&, const PetPackEntry&) = default;
};

}  // namespace corvane
