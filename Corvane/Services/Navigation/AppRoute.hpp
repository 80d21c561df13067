// The seven pages of the main window and the eight tabs of the monitor page, with their titles,
// and the order in which the shell presents the pages.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// In declaration order, which is also the order of `allCases`; the raw value is the case name.
enum class AppRoute { diagnostic, cleanup, aiTools, software, diskMap, monitor, settings };

template <>
struct RawValues<AppRoute> {
  static constexpr std::array<std::string_view, 7> values = {
      "diagnostic", "cleanup", "aiTools", "software", "diskMap", "monitor", "settings"};
};

// The order of the navigation bar's tabs, of the Ctrl+1 to Ctrl+7 commands and of the palette's
// page commands: the disk map before the software page, unlike the declaration order.
inline constexpr std::array<AppRoute, 7> pageOrder = {
    AppRoute::diagnostic, AppRoute::cleanup, AppRoute::aiTools, AppRoute::diskMap,
    AppRoute::software,   AppRoute::monitor, AppRoute::settings};

// The key of the route's title ("route.cleanup"; the disk map's is "diskmap.title").
[[nodiscard]] std::string_view titleKey(AppRoute route);
// The title in the interface language in force.
[[nodiscard]] std::string title(AppRoute route);

enum class MonitorTab { dashboard, cpu, gpu, ram, disk, sensors, network, history };

template <>
struct RawValues<MonitorTab> {
  static constexpr std::array<std::string_view, 8> values = {
      "dashboard", "cpu", "gpu", "ram", "disk", "sensors", "network", "history"};
};

// "monitor.tab." followed by the raw value.
[[nodiscard]] std::string_view titleKey(MonitorTab tab);
[[nodiscard]] std::string title(MonitorTab tab);

// The tab `delta` places from `tab` in declaration order, wrapping at both ends.
[[nodiscard]] MonitorTab steppedMonitorTab(MonitorTab tab, int delta);

}  // namespace corvane
