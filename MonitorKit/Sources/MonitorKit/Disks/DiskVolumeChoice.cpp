/*
 * Picks volumes out of a list by kind and mount path, returning copies that stay valid after the
 * list is gone.
 */
#include <algorithm>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>

namespace corvane::DiskVolumes {
namespace {

bool isPhysical(const DiskVolume& volume) {
  return !isVirtual(volume.kind);
}

}  // namespace

std::optional<DiskVolume> primary(const std::vector<DiskVolume>& volumes) {
  // Each rule searches the whole list before the next is tried, so a system volume late in the
  // list still beats an earlier one at "/".
  for (const auto& rule : std::initializer_list<bool (*)(const DiskVolume&)>{
           [](const DiskVolume& volume) { return volume.kind == DiskVolumeKind::system; },
           [](const DiskVolume& volume) { return volume.path == "/"; },
           isPhysical,
       }) {
    if (const auto found = std::find_if(volumes.begin(), volumes.end(), rule);
        found != volumes.end()) {
      return *found;
    }
  }
  return std::nullopt;
}

std::vector<DiskVolume> physical(const std::vector<DiskVolume>& volumes) {
  std::vector<DiskVolume> kept;
  std::copy_if(volumes.begin(), volumes.end(), std::back_inserter(kept), isPhysical);
  return kept;
}

}  // namespace corvane::DiskVolumes
