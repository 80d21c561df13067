// The facts about the machine the disk map shows beside its map: the volume that holds the scope,
// the mounted volumes and the installed system, which names an unlabelled root. Readers, so tests
// set the answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/DiskUsage/DiskVolumeSpaceOverview.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>

namespace corvane {

struct DiskMapEnvironment {
  std::function<std::optional<DiskVolumeSpaceOverview>(const std::string& path)> volumeOverview;
  std::function<std::vector<DiskVolumeSpaceOverview>()> mountedLocalVolumes;
  std::function<OperatingSystemRelease()> operatingSystem;

  // The machine's own volumes and system.
  [[nodiscard]] static DiskMapEnvironment live();
};

}  // namespace corvane
