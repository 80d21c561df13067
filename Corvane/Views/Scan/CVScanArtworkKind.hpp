// The four scan scenes of the activity card's artwork, one per scanning page: the junk cleanup
// page shows `cleanup`, the AI tool cleanup page `aiTools`, the disk map `disk` and the software
// page `software`. QML names a kind by its raw value.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CVScanArtworkKind { cleanup, aiTools, disk, software };

template <>
struct RawValues<CVScanArtworkKind> {
  static constexpr std::array<std::string_view, 4> values = {"cleanup", "aiTools", "disk",
                                                             "software"};
};

}  // namespace corvane
