// The answer of every AI tool probe: whether a tool runs, or whether files at a path are open.
// `unknown` (the probe could not tell) blocks just as `inUse` does.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIToolCleanupActivity { idle, inUse, unknown };

template <>
struct RawValues<AIToolCleanupActivity> {
  static constexpr std::array<std::string_view, 3> values = {"idle", "inUse", "unknown"};
};

}  // namespace corvane
