/*
 * Maps each route and monitor tab to its localization key, and resolves that key through `L10n` on
 * each `title` call, so no title is cached here. Stepping between tabs is arithmetic on the
 * enumerators' positions.
 */
#include "Services/Navigation/AppRoute.hpp"

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

std::string_view titleKey(AppRoute route) {
  switch (route) {
    case AppRoute::diagnostic:
      return textKey("route.diagnostic");
    case AppRoute::cleanup:
      return textKey("route.cleanup");
    case AppRoute::aiTools:
      return textKey("route.aiTools");
    case AppRoute::software:
      return textKey("route.software");
    case AppRoute::diskMap:
      return textKey("diskmap.title");
    case AppRoute::monitor:
      return textKey("route.monitor");
    // The last case leaves the switch for the final return, so every path returns a key. Without a
    // default label, the compiler can warn when a new route has no case here.
    case AppRoute::settings:
      break;
  }
  return textKey("route.settings");
}

std::string title(AppRoute route) {
  return L10n::string(titleKey(route));
}

std::string_view titleKey(MonitorTab tab) {
  switch (tab) {
    case MonitorTab::dashboard:
      return textKey("monitor.tab.dashboard");
    case MonitorTab::cpu:
      return textKey("monitor.tab.cpu");
    case MonitorTab::gpu:
      return textKey("monitor.tab.gpu");
    case MonitorTab::ram:
      return textKey("monitor.tab.ram");
    case MonitorTab::disk:
      return textKey("monitor.tab.disk");
    case MonitorTab::sensors:
      return textKey("monitor.tab.sensors");
    case MonitorTab::network:
      return textKey("monitor.tab.network");
    case MonitorTab::history:
      break;
  }
  return textKey("monitor.tab.history");
}

std::string title(MonitorTab tab) {
  return L10n::string(titleKey(tab));
}

MonitorTab steppedMonitorTab(MonitorTab tab, int delta) {
  constexpr int count = static_cast<int>(allCases<MonitorTab>().size());
  // In C++ the remainder takes the sign of the dividend, hence the second addition and remainder.
  // From dashboard (0) with -1: -1 % 8 is -1, plus 8 is 7, history. From history (7) with 1: 8 % 8
  // is 0, dashboard. The cast relies on the enumerators being numbered from 0 without gaps.
  const int position = ((static_cast<int>(tab) + delta) % count + count) % count;
  return static_cast<MonitorTab>(position);
}

}  // namespace corvane
