// The knight's cape: a red cloth outline with a sheen, fold lines and an outline, over a soft
// silhouette shadow, dimmed while the pet sleeps. The swing angle is carried with the inputs but
// applied by the pet view, which also places the cape on the body.
#pragma once

#include <QPointF>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {

struct TovikCapeView {
  double size = 0;
  bool sleep = false;
  double angleDeg = 0;
  // From the cape simulation: hem displacement (about ±0.55) and breeze (about ±1).
  double hemTip = 0;
  double breeze = 0;

  // hemTip + 0.15 breeze, within ±1.
  [[nodiscard]] double hemValue() const;
  // The cape's frame: 1.15 × size wide and 1.18 × size tall.
  [[nodiscard]] QSizeF frameSize() const { return {1.15 * size, 1.18 * size}; }
  // The whole cape as one layer ("cape"), its frame's top-left corner at `origin`.
  [[nodiscard]] ArtworkShape shape(QPointF origin) const;
};

}  // namespace corvane
