// The browsers whose data the junk cleanup knows: the original three, then those of a Linux
// desktop (Firefox, and Chromium, Brave and Vivaldi, which keep Chrome's layout). Guards, the
// process snapshot and the browser catalog identify a browser by this value.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class BrowserBrand { safari, chrome, edge, firefox, chromium, brave, vivaldi };

template <>
struct RawValues<BrowserBrand> {
  static constexpr std::array<std::string_view, 7> values = {
      "safari", "chrome", "edge", "firefox", "chromium", "brave", "vivaldi"};
};

// The name shown in texts: "Safari", "Chrome", "Edge", "Firefox", "Chromium", "Brave", "Vivaldi".
[[nodiscard]] std::string_view displayName(BrowserBrand brand);

}  // namespace corvane
