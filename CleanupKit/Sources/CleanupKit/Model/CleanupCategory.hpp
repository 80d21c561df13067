// The fifteen junk categories, in the order screens list them. The raw value is the stable key
// that screens, settings and the assistant exchange; the texts are the engine's built-in Chinese,
// used by the scan dump, the assistant's context and the item explainer's fallback.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CleanupCategory {
  userCache,
  systemLogs,
  userLogs,
  trash,
  xcode,
  brew,
  node,
  temp,
  aiApps,
  docker,
  installerPackages,
  largeAppData,
  wallpaper,
  orphans,
  browsers,
};

template <>
struct RawValues<CleanupCategory> {
  static constexpr std::array<std::string_view, 15> values = {"userCache",
                                                              "systemLogs",
                                                              "userLogs",
                                                              "trash",
                                                              "xcode",
                                                              "brew",
                                                              "node",
                                                              "temp",
                                                              "aiApps",
                                                              "docker",
                                                              "installerPackages",
                                                              "largeAppData",
                                                              "wallpaper",
                                                              "orphans",
                                                              "browsers"};
};

[[nodiscard]] std::string_view title(CleanupCategory category);
[[nodiscard]] std::string_view whatIsIt(CleanupCategory category);
[[nodiscard]] std::string_view ifCleaned(CleanupCategory category);
// The name of the category's symbol image.
[[nodiscard]] std::string_view systemImage(CleanupCategory category);
// No category is selected by default; the cleanup service selects per item.
[[nodiscard]] constexpr bool defaultSelected(CleanupCategory) {
  return false;
}
// The category's position in `allCases`, which is also its bit in the low-risk bulk mask.
[[nodiscard]] constexpr unsigned categoryIndex(CleanupCategory category) {
  return static_cast<unsigned>(category);
}

}  // namespace corvane
