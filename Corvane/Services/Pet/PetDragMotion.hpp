// The pet's drag state, from its hit area to the pet view and the cape: translation since the
// press and smoothed velocity, in points and points per second, width to the right and height
// downward. At rest both are zero.
#pragma once

#include <QObject>
#include <QSizeF>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PetDragMotion {
  Q_GADGET
  QML_VALUE_TYPE(petDragMotion)
  Q_PROPERTY(QSizeF translation MEMBER translation)
  Q_PROPERTY(QSizeF velocity MEMBER velocity)
  Q_PROPERTY(bool isActive MEMBER isActive)

 public:
  QSizeF translation{0, 0};
  QSizeF velocity{0, 0};
  // True in every report while the drag goes on, false in the final one.
  bool isActive = false;

  // Exact, unlike QSizeF's fuzzy comparison: every small step of a drag reaches the cape.
  friend bool operator==(const PetDragMotion& a, const PetDragMotion& b) {
    return a.translation.width() == b.translation.width() &&
           a.translation.height() == b.translation.height() &&
           a.velocity.width() == b.velocity.width() && a.velocity.height() == b.velocity.height() &&
           a.isActive == b.isActive;
  }
};

}  // namespace corvane
