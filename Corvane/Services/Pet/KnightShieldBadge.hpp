// The knight's chest badge: a heraldic shield filled with the mood's colours, a gold rim just
// outside it and an optional white cross.
#pragma once

#include <QColor>
#include <QPointF>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {

struct KnightShieldBadge {
  // Badge width in points.
  double size = 0;
  std::vector<QColor> colors;
  bool showCross = false;

  // The badge centred on `center`; roles begin with "shield.".
  [[nodiscard]] std::vector<ArtworkShape> shapes(QPointF center) const;
};

}  // namespace corvane
