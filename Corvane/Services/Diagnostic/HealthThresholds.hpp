// The shared tests for a tight or critical system volume and for elevated memory pressure, which
// the health rules, the software and monitor assistants and the pet all apply. None of them looks
// at freshness: callers that need fresh evidence check it first.
#pragma once

#include <optional>
#include <vector>

#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>

namespace corvane::HealthThresholds {

// Decimal byte counts.
inline constexpr double criticalFreeBytes = 20'000'000'000;
inline constexpr double tightFreeBytes = 25'000'000'000;
inline constexpr double criticalUsedFraction = 0.92;
inline constexpr double tightUsedFraction = 0.88;

// Kind system, or mounted at exactly "/".
[[nodiscard]] bool isSystemVolume(const DiskVolume& volume);

// A system volume with a valid reading (total finite and above 0, free finite and within
// 0...total) that is at least 92 % used or has less than 20 GB free; false for any other volume.
[[nodiscard]] bool isSystemDiskCritical(const DiskVolume& volume);

// The first system volume of the list, read as above, is at least 88 % used or has less than
// 25 GB free; false without a system volume.
[[nodiscard]] bool isSystemDiskTight(const std::vector<DiskVolume>& volumes);

// A sample is given and its pressure is warning or critical.
[[nodiscard]] bool isMemoryPressureElevated(const std::optional<RAMUsage>& ram);

}  // namespace corvane::HealthThresholds
