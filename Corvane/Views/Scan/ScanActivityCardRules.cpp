#include "Views/Scan/ScanActivityCardRules.hpp"

#include <algorithm>

namespace corvane::ScanActivityCardRules {

using Status = ScanJourney::Status;

bool usesCompactLayout(Status status, bool compact, bool activeOverride) {
  return compact || status == Status::running || status == Status::stopped || activeOverride;
}

bool animating(const AnimationInputs& inputs) {
  if (!inputs.visible || !inputs.sceneActive || inputs.reduceMotion) {
    return false;
  }
  if (inputs.status == Status::running) {
    return true;
  }
  if (inputs.status == Status::stopped) {
    return false;
  }
  if (inputs.activeOverride || !inputs.compactLayout) {
    return true;
  }
  return inputs.hovered;
}

double speedFactor(Status status, bool activeOverride, bool hovered) {
  if (status == Status::running || activeOverride) {
    return 1.0;
  }
  return hovered ? 0.65 : 0.35;
}

double frameInterval(Status status, bool activeOverride) {
  return status == Status::running || activeOverride ? 1.0 / 30.0 : 1.0 / 24.0;
}

double fullArtworkWidth(double width, double height) {
  const double fitted = std::min(width - 48.0, (height - 100.0) * 1.5);
  return std::clamp(fitted, 140.0, 360.0);
}

}  // namespace corvane::ScanActivityCardRules
