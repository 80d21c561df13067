// The mounted volumes a user cares about, with capacity, free space, removability, transport
// and kind, fullest first within each kind. Every read lists afresh; a missing mount table
// publishes an empty list, and a volume whose figures cannot be read is left out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Disks/MountedVolumes.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>

namespace corvane {

class DiskCapacitySampler final : public Sampler<std::vector<DiskVolume>> {
 public:
  // Create with makeSampler.
  DiskCapacitySampler(int interval, std::string queueLabel, Callback callback,
                      SamplerEnvironment environment, VolumeSources sources);

  struct Classification {
    DiskVolumeKind kind = DiskVolumeKind::other;
    std::string bsdName;
    bool removable = false;
    std::string protocolName;

    bool operator==(const Classification&) const = default;
  };

  // The volumes of `listing`: each accepted mount point once, with a capacity of at least 1 byte
  // and a plausible free figure, named (`VolumeName::of`, an unlabelled root after the listing's
  // operating system), classified, and sorted stably by kind rank and then by usage, highest
  // first.
  [[nodiscard]] static std::vector<DiskVolume> volumes(const MountedVolumeListing& listing);

  // The free bytes to report: the first of `important` and `basic` that is finite, not negative
  // and not above `total`; nothing when neither is, or `total` is not a finite number above 0.
  [[nodiscard]] static std::optional<double> validFreeCapacity(double total,
                                                               std::optional<double> important,
                                                               std::optional<double> basic);

  // Whether the volume at `path` looks like a mounted disk image or installer: its protocol
  // says "Disk Image", or, in a user mount area, its name reads like an installer.
  [[nodiscard]] static bool isLikelyDiskImageMount(std::string_view path,
                                                   std::string_view protocolName,
                                                   const VolumeMountAreas& areas);

  // Kind, block device name, removability and protocol of a volume from its path, figures and
  // device.
  [[nodiscard]] static Classification classify(std::string_view path,
                                               const VolumeResourceValues& values,
                                               const std::optional<DiskDescription>& description,
                                               const VolumeMountAreas& areas);

 protected:
  void read() override;

 private:
  const VolumeSources sources_;
};

}  // namespace corvane
