/*
 * Answers yes-or-no questions about disk and memory readings without keeping state, and both disk
 * tests reject an invalid reading before they compute with it.
 */
#include "Services/Diagnostic/HealthThresholds.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::HealthThresholds {
namespace {

// Must hold before `usedFraction` is called, which divides by the total without a check of its
// own.
bool isValidReading(const DiskVolume& volume) {
  return std::isfinite(volume.total) && volume.total > 0 && std::isfinite(volume.free) &&
         volume.free >= 0 && volume.free <= volume.total;
}

double usedFraction(const DiskVolume& volume) {
  return (volume.total - volume.free) / volume.total;
}

}  // namespace

bool isSystemVolume(const DiskVolume& volume) {
  return volume.kind == DiskVolumeKind::system || volume.path == "/";
}

bool isSystemDiskCritical(const DiskVolume& volume) {
  if (!isSystemVolume(volume) || !isValidReading(volume)) {
    return false;
  }
  return usedFraction(volume) >= criticalUsedFraction || volume.free < criticalFreeBytes;
}

bool isSystemDiskTight(const std::vector<DiskVolume>& volumes) {
  // Only the first match is judged: if its reading is invalid the answer is false, even when a
  // later system volume has a valid one.
  const auto system = std::find_if(volumes.begin(), volumes.end(), isSystemVolume);
  if (system == volumes.end() || !isValidReading(*system)) {
    return false;
  }
  return usedFraction(*system) >= tightUsedFraction || system->free < tightFreeBytes;
}

bool isMemoryPressureElevated(const std::optional<RAMUsage>& ram) {
  return ram && (ram->pressure.value == MemoryPressure::warning ||
                 ram->pressure.value == MemoryPressure::critical);
}

}  // namespace corvane::HealthThresholds
