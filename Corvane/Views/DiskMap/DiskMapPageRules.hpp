// The decisions the disk map page's views make, apart from drawing: how a treemap tile is drawn
// at a size, what the scan card says, what activating or hovering an entry does, how many list
// rows show, what the space bar previews and the volume texts. Pure; the page model applies them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/DiskUsage/DiskVolumeSpaceOverview.hpp>
#include <CleanupKit/Model/ScanJourney.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AdaptiveColor.hpp"
#include "Views/DiskMap/DiskMapEntry.hpp"
#include "Views/DiskMap/DiskMapPresentation.hpp"

namespace corvane::DiskMapPageRules {

// --- Treemap tiles ---

// The space between tiles at a depth; half of it on every side of a tile.
[[nodiscard]] double gap(int depth);
// A tile with nested entries becomes a group container when its usable size reaches the
// depth's minimum (never at depth 3 or more); everything else is a leaf.
[[nodiscard]] bool drawsAsContainer(bool hasChildren, int depth, double usableWidth,
                                    double usableHeight);

// The label classes of a leaf: large includes medium, medium includes small.
enum class LeafClass { none, small, medium, large };
[[nodiscard]] LeafClass leafClass(double usableWidth, double usableHeight);
// Closed folders show their miniature only on large, tall tiles.
[[nodiscard]] bool showsPreview(double usableWidth, double usableHeight, std::size_t previewCount);
// The share line of a large top-level tile.
[[nodiscard]] bool showsShare(const DiskMapEntry& entry, double usableWidth, double usableHeight);
// The text key that tells a screen reader what activating a leaf tile does.
[[nodiscard]] std::string_view tileHintKey(const DiskMapEntry& entry);

// --- Scan card ---

struct ScanCardInputs {
  bool isScanning = false;
  bool isBackgroundRefresh = false;
  ScanJourney::Status status = ScanJourney::Status::idle;
  std::optional<std::string> activeID;
  std::int64_t scannedEntries = 0;
  std::uint64_t liveScannedBytes = 0;
  bool hasCurrent = false;
};

struct ScanCard {
  std::string title;
  std::string detail;
  bool compact = false;
  std::string identifier;
  // Clicking starts a scan of the scope; otherwise the card offers its stop button.
  bool startsScan = false;
  bool stops = false;
  // Shown at all (the full card on a first visit, the compact one while scanning or stopped).
  bool shown = false;
};

[[nodiscard]] bool showsScanActivity(const ScanCardInputs& inputs);
[[nodiscard]] ScanCard scanCard(const ScanCardInputs& inputs, Localizer& localizer);

// --- Activation, hover, list ---

struct Activation {
  enum class Kind { open, select, showInfo, listMode, none };
  Kind kind = Kind::none;
  std::string path;
  friend bool operator==(const Activation&, const Activation&) = default;
};

[[nodiscard]] Activation activate(const DiskMapEntry& entry,
                                  const std::optional<std::string>& currentPath);
// The hovered id after the pointer entered (`inside`) or left the tile `id`: a late exit of one
// tile keeps the hover of another.
[[nodiscard]] std::optional<std::string> hover(const std::optional<std::string>& hoveredID,
                                               const std::string& id, bool inside);

struct ListRows {
  std::size_t shown = 0;
  bool showsMore = false;
};
[[nodiscard]] ListRows listRows(std::size_t childCount, std::size_t displayLimit);

// The path the space bar previews: the selected id, else the hovered one, looked up as an entry
// and then as a snapshot node; none for synthetic entries and unknown ids.
[[nodiscard]] std::optional<std::string> spaceBarTarget(
    const std::optional<std::string>& selectedPath, const std::optional<std::string>& hoveredID,
    const DiskMapPresentation& presentation, const DiskUsageSnapshot* snapshot);

// --- Floating detail strip ---

struct Hud {
  bool shown = false;
  // Selected without a hovered entry: the strip takes clicks and offers reveal and close.
  bool pinned = false;
  Rgba swatch;
  std::string symbol;
  std::string title;
  // The size, with the share in parentheses when there is one.
  std::string sizeText;
  std::string location;
  // The described item's path, which reveal shows.
  std::string path;
};

// The strip for the current folder `current`: the hovered entry over the selected one, else the
// snapshot node under the selected id, else the folder itself.
[[nodiscard]] Hud hud(const std::optional<std::string>& selectedPath,
                      const std::optional<std::string>& hoveredID,
                      const DiskMapPresentation& presentation, const DiskUsageSnapshot* snapshot,
                      const DiskUsageNode& current, const std::string& homePath,
                      Localizer& localizer, const std::string& percentLocale);

// --- Volume and toolbar texts ---

inline constexpr std::uint64_t purgeableShownFrom = 64ull * 1024 * 1024;
[[nodiscard]] std::string freeSpaceText(std::uint64_t availableBytes, std::uint64_t purgeableBytes,
                                        Localizer& localizer);
// The used and purgeable parts of the volume bar as fractions of its width; the purgeable part
// fits in what the used part leaves. Nothing for a total of zero.
struct BarWidths {
  double used = 0;
  double purgeable = 0;
  friend bool operator==(const BarWidths&, const BarWidths&) = default;
};
[[nodiscard]] BarWidths barWidths(std::uint64_t total, std::uint64_t used, std::uint64_t purgeable);

// The toolbar's size: reconciled against the volume when the map shows unaccounted space.
[[nodiscard]] std::string sizeSummary(const DiskUsageNode& node,
                                      const DiskMapPresentation& presentation,
                                      Localizer& localizer);

struct Crumb {
  std::string path;
  std::string title;
  bool current = false;
  bool enabled = false;
  // A chevron follows every crumb that is not the current one.
  bool chevron = false;
  friend bool operator==(const Crumb&, const Crumb&) = default;
};
// Two or more crumbs show the up button and the trail; fewer the summary title and child count.
[[nodiscard]] std::vector<Crumb> crumbs(const std::vector<std::string>& breadcrumbs,
                                        const std::optional<std::string>& currentPath,
                                        bool foregroundScan, const std::string& rootVolumeName);

// The name of the volume "/" lies on: the root file system's among the mounted volumes, else
// `rootOverviewName`, else the name of the installed `system` (`VolumeName::unlabelledRoot`).
[[nodiscard]] std::string rootVolumeName(const std::vector<DiskVolumeSpaceOverview>& mounted,
                                         const std::optional<std::string>& rootOverviewName,
                                         const OperatingSystemRelease& system);
// The text key of an issue: the key family "diskmap.issue." and the issue's raw value.
[[nodiscard]] std::string issueKey(DiskScanIssue issue);
// The issues of a node as one line, sorted by their raw values, without the in-progress marker.
[[nodiscard]] std::string issueLine(DiskScanIssueSet issues, Localizer& localizer);
// The custom scope pill's title: the chosen folder's name while the custom scope is active.
[[nodiscard]] std::string customScopeTitle(bool customActive,
                                           const std::optional<std::string>& customScopeURL,
                                           Localizer& localizer);

}  // namespace corvane::DiskMapPageRules
