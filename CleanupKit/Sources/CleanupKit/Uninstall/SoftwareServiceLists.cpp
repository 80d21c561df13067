// The lists the software page and the assistant read, derived afresh from the state on every
// read.
#include <algorithm>
#include <map>

#include <CleanupKit/Uninstall/Detail/SoftwareListing.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

bool contains(std::string_view field, std::string_view query) {
  return Text::localizedCaseInsensitiveContains(field, query);
}

bool matches(const InstalledApp& app, std::string_view query) {
  return contains(app.name, query) || contains(app.bundleIdentifier, query) ||
         contains(app.path, query);
}

// One matching field is enough, and each command name in bins is tried on its own, so a tool is
// found by a command that differs from its package name.
bool matches(const CliTool& tool, std::string_view query) {
  return contains(tool.displayName, query) || contains(tool.packageId, query) ||
         std::ranges::any_of(tool.bins,
                             [&](const std::string& bin) { return contains(bin, query); }) ||
         contains(tool.detail, query) || contains(rawValue(tool.channel), query);
}

// The entries of `items` that hold the query, or all of them for a blank query.
template <typename Item>
std::vector<Item> matching(const std::vector<Item>& items, std::string_view query) {
  // The trimmed text is also what gets matched: " git " finds "git", and a query of spaces alone
  // keeps the whole list.
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(query);
  if (trimmed.empty()) {
    return items;
  }
  std::vector<Item> kept;
  std::ranges::copy_if(items, std::back_inserter(kept),
                       [&](const Item& item) { return matches(item, trimmed); });
  return kept;
}

}  // namespace

std::vector<InstalledApp> SoftwareService::filtered() const {
  return Detail::sortedApps(matching(apps_, query_), sort_);
}

std::vector<CliTool> SoftwareService::filteredCLITools() const {
  return Detail::sortedTools(matching(cliTools_, query_), sort_);
}

// The map is ordered by the enum's values, which sets the order of the groups; inside a group the
// order of filtered() is kept. A tier without applications gets no group.
std::vector<SoftwareTierGroup> SoftwareService::tierGroups() const {
  std::map<SoftwareSizeTier, std::vector<InstalledApp>> byTier;
  // filtered() returns a copy, so moving entries out of it leaves apps_ intact.
  for (InstalledApp& app : filtered()) {
    if (Detail::hasKnownSize(app)) {
      const SoftwareSizeTier tier = tierFor(app.totalBytes());
      byTier[tier].push_back(std::move(app));
    }
  }
  std::vector<SoftwareTierGroup> groups;
  for (auto& [tier, apps] : byTier) {
    groups.push_back(SoftwareTierGroup{tier, std::move(apps)});
  }
  return groups;
}

// Reads apps_ and not filtered(), so a search typed on the page does not narrow what
// contextTextForAI lists.
std::vector<InstalledApp> SoftwareService::topBySize() const {
  return Detail::largestFirst(apps_);
}

// The complement of tierGroups: an application that passes the query appears in exactly one of the
// two.
std::vector<InstalledApp> SoftwareService::unmeasuredApps() const {
  std::vector<InstalledApp> unmeasured;
  for (InstalledApp& app : filtered()) {
    if (!Detail::hasKnownSize(app)) {
      unmeasured.push_back(std::move(app));
    }
  }
  return unmeasured;
}

// Counts finished attempts, not successes, over the unfiltered list. With three measured, one
// unavailable and one pending application the result is 4.
std::size_t SoftwareService::completedSizeCount() const {
  return static_cast<std::size_t>(std::ranges::count_if(
      apps_, [](const InstalledApp& app) { return app.sizeState != AppSizeState::pending; }));
}

}  // namespace corvane
