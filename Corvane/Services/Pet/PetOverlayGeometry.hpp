// Where a popup (chat panel, speech bubble, small label) goes beside the pet inside its window.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace corvane::PetOverlayGeometry {

// A frame of about `preferred` beside `near` (the pet's frame) that keeps `margin` points from
// every edge of a window of size `window`: above the pet, else below it, else beside it, right
// edges aligned above and below. Points, origin at the top-left corner, y downward.
[[nodiscard]] QRectF popupFrame(const QRectF& near, const QSizeF& window, const QSizeF& preferred,
                                double margin);

}  // namespace corvane::PetOverlayGeometry
