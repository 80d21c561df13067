// Which junk scan to run: the full cleanup scan of every category, or the light scan that the
// health check uses to estimate junk and Trash size.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class JunkScanProfile { cleanupFull, diagnosticLite };

template <>
struct RawValues<JunkScanProfile> {
  static constexpr std::array<std::string_view, 2> values = {"cleanupFull", "diagnosticLite"};
};

}  // namespace corvane
