#include "Views/Scan/ScanActivityCardRules.hpp"

#include <algorithm>
#include <cmath>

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

double frameInterval(Status status, bool activeOverride, bool softwareRendered) {
  if (status == Status::running || activeOverride) {
    return 1.0 / 30.0;
  }
  return softwareRendered ? 1.0 / 12.0 : 1.0 / 24.0;
}

bool holdsStill(Status status, bool activeOverride, bool userActive) {
  return !userActive && status != Status::running && !activeOverride;
}

double restCycle(CVScanArtworkKind kind) {
  // The magnifier only turns, so any eighth of its turn will do; then the drive's pulse, one
  // card's flight and one tile's hand-over.
  switch (kind) {
    case CVScanArtworkKind::Cleanup:
      return 2.4 / 8.0;
    case CVScanArtworkKind::AITools:
      return 1.35;
    case CVScanArtworkKind::Disk:
      return 2.2;
    case CVScanArtworkKind::Software:
      return 2.7 / 6.0;
  }
  return 1.0;
}

double restingTime(double clockTime, double speedFactor, double cycle) {
  if (speedFactor <= 0 || cycle <= 0) {
    return clockTime;
  }
  const double artworkTime = clockTime * speedFactor;
  // A time a hair past a cycle's end still counts as that end, so a frame just drawn there rests.
  const double cycles = std::ceil(artworkTime / cycle - 1e-9);
  return std::max(clockTime, cycles * cycle / speedFactor);
}

double fullArtworkWidth(double width, double height) {
  const double fitted = std::min(width - 48.0, (height - 100.0) * 1.5);
  return std::clamp(fitted, 140.0, 360.0);
}

}  // namespace corvane::ScanActivityCardRules
