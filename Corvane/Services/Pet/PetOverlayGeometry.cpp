#include "Services/Pet/PetOverlayGeometry.hpp"

#include <algorithm>

namespace corvane::PetOverlayGeometry {
namespace {

constexpr double gap = 10;
// A popup beside the pet is never made narrower than this by the choice of side.
constexpr double minimumSideWidth = 280;

}  // namespace

QRectF popupFrame(const QRectF& near, const QSizeF& window, const QSizeF& preferred,
                  double margin) {
  const double windowWidth = window.width();
  const double windowHeight = window.height();
  double width = std::min(preferred.width(), std::max(windowWidth - 2 * margin, 1.0));
  const double height = std::min(preferred.height(), std::max(windowHeight - 2 * margin, 1.0));

  double x = near.right() - width;
  double y = near.top() - gap - height;
  if (near.top() - gap - height >= margin) {
    // Above, as set.
  } else if (windowHeight - margin >= near.bottom() + gap + height) {
    y = near.bottom() + gap;
  } else {
    const double left = near.left() - gap - margin;
    const double right = (windowWidth - margin) - near.right() - gap;
    const double needed = width < minimumSideWidth ? width : minimumSideWidth;
    if (left >= needed) {
      width = std::min(width, left);
      x = near.left() - gap - width;
      y = near.center().y() - height / 2;
    } else if (right >= needed) {
      width = std::min(width, right);
      x = near.right() + gap;
      y = near.center().y() - height / 2;
    }
    // Otherwise above the pet with the width unchanged, as set.
  }
  x = std::max(margin, std::min(x, windowWidth - margin - width));
  y = std::max(margin, std::min(y, windowHeight - margin - height));
  return {x, y, width, height};
}

}  // namespace corvane::PetOverlayGeometry
