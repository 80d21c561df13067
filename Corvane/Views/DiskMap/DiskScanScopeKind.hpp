// What the disk map scans: the whole disk ("/"), the home folder or a chosen folder.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class DiskScanScopeKind { wholeDisk, home, custom };

template <>
struct RawValues<DiskScanScopeKind> {
  static constexpr std::array<std::string_view, 3> values = {"wholeDisk", "home", "custom"};
};

}  // namespace corvane
