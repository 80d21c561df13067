// The user's appearance choice, stored under "app.appearance": follow the system, or force light
// or dark. The order of the cases is the order of the settings picker and of the command
// palette's appearance step.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AppAppearance { system, light, dark };

template <>
struct RawValues<AppAppearance> {
  static constexpr std::array<std::string_view, 3> values = {"system", "light", "dark"};
};

inline constexpr std::string_view storedAppearanceKey = "app.appearance";

// The stored text as a case: exact raw values only; any other text (and none) is `system`.
[[nodiscard]] constexpr AppAppearance appearanceFromStored(std::string_view stored) {
  return fromRaw<AppAppearance>(stored).value_or(AppAppearance::system);
}

// The text key of the case's title: "settings.appearance_system", "_light", "_dark".
[[nodiscard]] std::string_view titleKey(AppAppearance appearance);

// The case after `appearance` in the order system, light, dark, wrapping to system.
[[nodiscard]] constexpr AppAppearance nextAppearance(AppAppearance appearance) {
  constexpr auto cases = allCases<AppAppearance>();
  return cases[(static_cast<std::size_t>(appearance) + 1) % cases.size()];
}

// Whether the interface is dark for a choice, given whether the desktop prefers dark.
[[nodiscard]] constexpr bool drawsDark(AppAppearance appearance, bool desktopPrefersDark) {
  switch (appearance) {
    case AppAppearance::light:
      return false;
    case AppAppearance::dark:
      return true;
    case AppAppearance::system:
      break;
  }
  return desktopPrefersDark;
}

}  // namespace corvane
