// The pet's drag state, from its hit area to the pet view and the cape: translation since the
// press and smoothed velocity, in points and points per second, width to the right and height
// downward.
#pragma once

#include <QSizeF>

namespace corvane {

struct PetDragMotion {
  QSizeF translation;
  QSizeF velocity;
  // True in every report while the drag goes on, false in the final one.
  bool isActive = false;

  friend bool operator==(const PetDragMotion& a, const PetDragMotion& b) {
    return a.translation.width() == b.translation.width() &&
           a.translation.height() == b.translation.height() &&
           a.velocity.width() == b.velocity.width() && a.velocity.height() == b.velocity.height() &&
           a.isActive == b.isActive;
  }
};

}  // namespace corvane
