// The three browsers whose data the junk cleanup knows. Guards, the process snapshot and the
// browser catalog identify a browser by this value.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class BrowserBrand { safari, chrome, edge };

template <>
struct RawValues<BrowserBrand> {
  static constexpr std::array<std::string_view, 3> values = {"safari", "chrome", "edge"};
};

// The name shown in texts: "Safari", "Chrome", "Edge".
[[nodiscard]] std::string_view displayName(BrowserBrand brand);

}  // namespace corvane
