/*
 * Orders application and tool lists and decides which size states count as known. The sorting
 * functions take their list by value, sort it in place and return it, so a caller that passes a
 * copy keeps its own order. In the two functions that take a sort choice, a value other than
 * `nameAsc` gets the size order.
 */
#include <algorithm>

#include <CleanupKit/Uninstall/Detail/SoftwareListing.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {

bool hasKnownSize(const InstalledApp& app) {
  return app.sizeState == AppSizeState::measured || app.sizeState == AppSizeState::partial;
}

std::vector<InstalledApp> largestFirst(std::vector<InstalledApp> apps) {
  std::stable_sort(apps.begin(), apps.end(),
                   [](const InstalledApp& left, const InstalledApp& right) {
                     // The comparison must stay strict: with ">=" equal totals would each precede
                     // the other, which std::stable_sort does not allow.
                     return left.totalBytes() > right.totalBytes();
                   });
  return apps;
}

std::vector<InstalledApp> sortedApps(std::vector<InstalledApp> apps, SoftwareSort sort) {
  if (sort == SoftwareSort::nameAsc) {
    std::stable_sort(apps.begin(), apps.end(),
                     [](const InstalledApp& left, const InstalledApp& right) {
                       return Text::localizedCaseInsensitiveCompare(left.name, right.name) < 0;
                     });
    return apps;
  }
  std::stable_sort(apps.begin(), apps.end(),
                   [](const InstalledApp& left, const InstalledApp& right) {
                     const std::uint64_t leftBytes = left.totalBytes();
                     const std::uint64_t rightBytes = right.totalBytes();
                     // The path matters just on a tie: at 500 bytes each, "/opt/App 2" comes
                     // before "/opt/App 10".
                     if (leftBytes != rightBytes) {
                       return leftBytes > rightBytes;
                     }
                     return Text::localizedStandardCompare(left.path, right.path) < 0;
                   });
  return apps;
}

std::vector<CliTool> sortedTools(std::vector<CliTool> tools, SoftwareSort sort) {
  if (sort == SoftwareSort::nameAsc) {
    std::stable_sort(tools.begin(), tools.end(), [](const CliTool& left, const CliTool& right) {
      return Text::localizedCaseInsensitiveCompare(left.displayName, right.displayName) < 0;
    });
    return tools;
  }
  std::stable_sort(tools.begin(), tools.end(), [](const CliTool& left, const CliTool& right) {
    return left.totalBytes() > right.totalBytes();
  });
  return tools;
}

}  // namespace corvane::Detail
