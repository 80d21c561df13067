// The facts about the machine the disk map shows beside its map: the volume that holds the scope,
// the mounted volumes and whether Full Disk Access is granted. Readers, so tests set the answers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/DiskUsage/DiskVolumeSpaceOverview.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct DiskMapEnvironment {
  std::function<std::optional<DiskVolumeSpaceOverview>(const std::string& path)> volumeOverview;
  std::function<std::vector<DiskVolumeSpaceOverview>()> mountedLocalVolumes;
  std::function<bool()> hasFullDiskAccess;

  // The machine's own volumes and the access probe for `context`.
  [[nodiscard]] static DiskMapEnvironment live(const PlatformContext& context);
};

}  // namespace corvane
