/*
 * Names a volume from the first source that has something to show, trimming labels and device
 * names before judging them empty.
 */
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/VolumeName.hpp>

namespace corvane::VolumeName {

std::string unlabelledRoot(const OperatingSystemRelease& system, std::string_view deviceName) {
  if (std::optional<std::string> name = system.shortName()) {
    return *name;
  }
  const std::string device = Text::trimmingWhitespaceAndNewlines(deviceName);
  return device.empty() ? std::string(OperatingSystemRelease::defaultName) : device;
}

std::string of(const Facts& volume, const OperatingSystemRelease& system) {
  // A missing label and one made of blanks both end up empty here, so they take the same
  // fallbacks.
  const std::string label = Text::trimmingWhitespaceAndNewlines(volume.label.value_or(""));
  if (!label.empty()) {
    return label;
  }
  // Asked before the mount point, since "/" has no component that could serve as a name.
  if (volume.isRootFileSystem) {
    return unlabelledRoot(system, volume.deviceName);
  }
  return Path::lastComponent(volume.mountPoint);
}

}  // namespace corvane::VolumeName
