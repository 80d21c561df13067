// The desktop pet's mood. Its position among all cases is also the default sprite frame of the
// mood in a pet pack, and its raw value names its images and its pack entries.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class PetMood { idle, talk, alert, happy, sleep, scan };

template <>
struct RawValues<PetMood> {
  static constexpr std::array<std::string_view, 6> values = {"idle",  "talk",  "alert",
                                                             "happy", "sleep", "scan"};
};

}  // namespace corvane
