/*
 * Turns plain values about the scan, the treemap entries and the volume into the decisions and
 * texts the page shows. The functions keep no state between calls: selection, hover, limits and
 * the localizer all come in as arguments, so they can be called in any order. Tile functions go
 * from a size and depth to a container or a label class, and the preview and share rules build on
 * that class. Activation, space bar and strip each resolve an entry to a node, preferring its
 * collapsed target. The remaining functions word the scan card, volume, crumbs, issues and scopes.
 */
#include "Views/DiskMap/DiskMapPageRules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/VolumeName.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Views/Cleanup/CleanupItemRowRules.hpp"
#include "Views/DiskMap/DiskMapEntryL10n.hpp"
#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"

namespace corvane::DiskMapPageRules {
namespace {

struct Minimum {
  double width;
  double height;
};

// Indexed by depth, 0 to 2, and growing with it, so deeper groups need more room before they open
// up. Allowing containers at a further depth needs both a new row here and a new limit in
// drawsAsContainer.
constexpr std::array<Minimum, 3> containerMinimum{{{116, 80}, {138, 90}, {164, 102}}};

// Formats in the language of the localizer passed in, so that sizes match the sentence they are
// placed in.
std::string fileBytes(std::uint64_t bytes, Localizer& localizer) {
  return Format::fileBytes(bytes, localizer.language().current());
}

}  // namespace

double gap(int depth) {
  if (depth <= 0) {
    return 3.0;
  }
  return depth == 1 ? 2.4 : 2.0;
}

bool drawsAsContainer(bool hasChildren, int depth, double usableWidth, double usableHeight) {
  if (!hasChildren || depth >= 3) {
    return false;
  }
  // The check above keeps depth below 3 and max lifts negative depths to 0, so the index stays
  // inside the table. A tile of 140 by 95 is a container at depth 1 (138 by 90) but a leaf at
  // depth 2 (164 by 102).
  const Minimum& minimum = containerMinimum[static_cast<std::size_t>(std::max(depth, 0))];
  return usableWidth >= minimum.width && usableHeight >= minimum.height;
}

// Both sides must reach a class's minimum, tested from the largest down. A tile of 200 by 30 is
// too low for large and medium, so it ends up small despite its width.
LeafClass leafClass(double usableWidth, double usableHeight) {
  if (usableWidth >= 102 && usableHeight >= 70) {
    return LeafClass::large;
  }
  if (usableWidth >= 52 && usableHeight >= 34) {
    return LeafClass::medium;
  }
  if (usableWidth >= 32 && usableHeight >= 18) {
    return LeafClass::small;
  }
  return LeafClass::none;
}

bool showsPreview(double usableWidth, double usableHeight, std::size_t previewCount) {
  // The height limit is strict and lies well above the 70 that large needs: a tile 136 high shows
  // no miniature, one slightly higher does if it has two or more preview items.
  return leafClass(usableWidth, usableHeight) == LeafClass::large && usableHeight > 136 &&
         previewCount >= 2;
}

bool showsShare(const DiskMapEntry& entry, double usableWidth, double usableHeight) {
  // At most one preview item is allowed, whereas showsPreview asks for at least two, so a tile
  // never shows both the share and the miniature.
  return leafClass(usableWidth, usableHeight) == LeafClass::large && usableHeight > 104 &&
         entry.preview.size() <= 1 && !entry.isPartial && entry.depth == 0;
}

bool showsScanActivity(const ScanCardInputs& inputs) {
  return inputs.isScanning || inputs.status == ScanJourney::Status::stopped;
}

// Builds one of two cards: one that starts a scan, returned early, or one that reports progress
// and can be stopped. Exactly one of startsScan and stops is set.
ScanCard scanCard(const ScanCardInputs& inputs, Localizer& localizer) {
  ScanCard card;
  const bool activity = showsScanActivity(inputs);
  // Without a folder the empty state always shows a card: full size until something happens.
  card.shown = activity || !inputs.hasCurrent;
  card.compact = activity;
  card.identifier = activity ? "diskmap.scanActivity" : "diskmap.scanPrimary";
  if (!inputs.isScanning) {
    card.title = localizer.string(inputs.status == ScanJourney::Status::idle ? "scan.card.start"
                                                                             : "scan.card.rescan");
    if (inputs.status == ScanJourney::Status::stopped) {
      // A stopped scan without a current folder has no saved result to mention, so the detail
      // stays empty.
      card.detail = inputs.hasCurrent ? localizer.string("scan.card.saved") : std::string();
    } else {
      card.detail = localizer.string("scan.card.disk_detail");
    }
    card.startsScan = true;
    return card;
  }
  std::string token;
  // A running journey that has not named a stage yet shows the waiting text. With any other status
  // a missing stage falls back to the file metadata stage.
  if (inputs.status == ScanJourney::Status::running && !inputs.activeID) {
    token = "scan.waiting";
  } else {
    token = inputs.activeID.value_or("scan.stage.file_metadata");
  }
  card.title = ScanProgressL10n::localize(token, localizer);
  const std::int64_t entries = inputs.scannedEntries;
  // A background refresh shows only the entry count, even when live bytes are known. Otherwise
  // bytes are added once they exceed zero, which avoids showing a size of zero at the start.
  if (inputs.isBackgroundRefresh) {
    card.detail = localizer.format("diskmap.refreshing_inline", {entries});
  } else if (inputs.liveScannedBytes > 0) {
    card.detail = localizer.format("diskmap.scanning_inline",
                                   {entries, fileBytes(inputs.liveScannedBytes, localizer)});
  } else {
    card.detail = localizer.format("scan.files_read", {entries});
  }
  card.stops = true;
  return card;
}

std::string_view tileHintKey(const DiskMapEntry& entry) {
  // The same target choice as in activate: the collapsed target wins over the entry's own node, so
  // the hint speaks of the item that would be opened or selected.
  const std::optional<DiskUsageNode>& target =
      entry.collapsedTargetNode ? entry.collapsedTargetNode : entry.node;
  if (target) {
    return target->isDirectory ? "diskmap.hint.folder" : "diskmap.hint.item";
  }
  return entry.isMetadata || entry.isSystemUnaccounted ? "diskmap.about" : "diskmap.list_mode";
}

// The tests run from most to least specific: a real node is opened or selected, a nested entry
// without one leads to its container, and only then do the special kinds show the info or switch
// to the list.
Activation activate(const DiskMapEntry& entry, const std::optional<std::string>& currentPath) {
  const std::optional<DiskUsageNode>& target =
      entry.collapsedTargetNode ? entry.collapsedTargetNode : entry.node;
  if (target) {
    return Activation{target->isDirectory ? Activation::Kind::open : Activation::Kind::select,
                      target->path};
  }
  // Opening the container is skipped when it is already the current folder, since that would lead
  // nowhere; the entry then falls through to the cases below.
  if (entry.depth > 0 && currentPath != entry.containerPath) {
    return Activation{Activation::Kind::open, entry.containerPath};
  }
  if (entry.isMetadata || entry.isSystemUnaccounted) {
    return Activation{Activation::Kind::showInfo, {}};
  }
  return Activation{Activation::Kind::listMode, {}};
}

std::optional<std::string> hover(const std::optional<std::string>& hoveredID, const std::string& id,
                                 bool inside) {
  if (inside) {
    return id;
  }
  // When the pointer moves from A to B, B's enter can arrive before A's exit. The hovered id is
  // then already B, so A's exit leaves it alone; only an exit of the hovered tile itself clears
  // it.
  return hoveredID == id ? std::nullopt : hoveredID;
}

ListRows listRows(std::size_t childCount, std::size_t displayLimit) {
  // With 250 children and a limit of 200 this gives 200 rows and more to show. With exactly 200
  // children it gives 200 rows and nothing more.
  return ListRows{std::min(childCount, displayLimit), displayLimit < childCount};
}

std::optional<std::string> spaceBarTarget(const std::optional<std::string>& selectedPath,
                                          const std::optional<std::string>& hoveredID,
                                          const DiskMapPresentation& presentation,
                                          const DiskUsageSnapshot* snapshot) {
  // Selection wins over hover here, the reverse of the strip in hud, so moving the pointer does
  // not change what is previewed while something is selected.
  const std::optional<std::string>& id = selectedPath ? selectedPath : hoveredID;
  if (!id) {
    return std::nullopt;
  }
  if (const DiskMapEntry* entry = presentation.entry(*id)) {
    if (entry->collapsedTargetNode) {
      return entry->collapsedTargetNode->path;
    }
    if (entry->node) {
      return entry->node->path;
    }
  }
  if (snapshot == nullptr) {
    return std::nullopt;
  }
  // Reached when the id has no entry in the presentation or the entry has no node. The snapshot
  // can still know the id, for instance for an item that is not drawn.
  const DiskUsageNode* node = snapshot->nodes.find(*id);
  if (node == nullptr) {
    return std::nullopt;
  }
  return node->path;
}

Hud hud(const std::optional<std::string>& selectedPath, const std::optional<std::string>& hoveredID,
        const DiskMapPresentation& presentation, const DiskUsageSnapshot* snapshot,
        const DiskUsageNode& current, const std::string& homePath, Localizer& localizer,
        const std::string& percentLocale) {
  Hud made;
  if (!selectedPath && !hoveredID) {
    return made;
  }
  made.shown = true;
  const auto lookUp = [&](const std::optional<std::string>& id) -> const DiskMapEntry* {
    if (!id) {
      return nullptr;
    }
    return presentation.entry(*id);
  };
  const DiskMapEntry* hovered = lookUp(hoveredID);
  // An id being set is not enough: a hovered id without an entry in the presentation falls back to
  // the selected entry, and the strip then counts as pinned if something is selected.
  const DiskMapEntry* entry = hovered != nullptr ? hovered : lookUp(selectedPath);
  made.pinned = selectedPath && hovered == nullptr;
  // Starts from the current folder so that path, title and size have something to describe even
  // when neither an entry nor the snapshot yields a node.
  DiskUsageNode described = current;
  if (entry != nullptr && entry->collapsedTargetNode) {
    described = *entry->collapsedTargetNode;
  } else if (entry != nullptr && entry->node) {
    described = *entry->node;
  } else if (selectedPath && snapshot != nullptr) {
    if (const DiskUsageNode* node = snapshot->nodes.find(*selectedPath)) {
      described = *node;
    }
  }
  made.path = described.path;
  if (entry != nullptr) {
    made.swatch = DiskMapPalette::leafFill(*entry);
    made.symbol = std::string(entry->symbol());
    made.title = DiskMapEntryL10n::title(*entry, localizer);
    made.sizeText = DiskMapFormat::size(entry->weight, entry->isPartial, localizer);
    // Partial entries get no percentage, because their weight is not final. For the others the
    // larger of the two totals is the base: a weight of 50 with 200 allocated and a denominator of
    // 400 is shown as a share of 400.
    if (!entry->isPartial) {
      const std::uint64_t total = std::max(current.allocatedBytes, presentation.denominatorBytes);
      made.sizeText += " (" + DiskMapFormat::percent(entry->weight, total, percentLocale) + ")";
    }
  } else {
    made.swatch = DiskMapPalette::pathSwatch(described.path);
    made.symbol = described.isDirectory ? "folder.fill" : "doc.fill";
    made.title = described.name();
    made.sizeText = DiskMapFormat::size(static_cast<double>(described.allocatedBytes),
                                        described.hasTruncatedWalk(), localizer);
  }
  if (entry != nullptr && entry->isSystemUnaccounted) {
    // An entry for unaccounted space has no place on disk, so a hint stands where the location
    // would be. Other entries without a node name their parent context, and real items show their
    // path relative to the home folder.
    made.location = localizer.string("diskmap.unaccounted_strip_hint");
  } else if (entry != nullptr && !entry->node && !entry->collapsedTargetNode) {
    made.location = entry->parentContext.value_or(described.path);
  } else {
    made.location = CleanupItemRowRules::homeRelative(described.path, homePath);
  }
  return made;
}

std::string freeSpaceText(std::uint64_t availableBytes, std::uint64_t purgeableBytes,
                          Localizer& localizer) {
  // The threshold is inclusive: exactly 64 MiB of purgeable space is mentioned, one byte less is
  // not.
  if (purgeableBytes >= purgeableShownFrom) {
    return localizer.format(
        "diskmap.volume.avail_with_purgeable",
        {fileBytes(availableBytes, localizer), fileBytes(purgeableBytes, localizer)});
  }
  return localizer.format("diskmap.volume.avail_only", {fileBytes(availableBytes, localizer)});
}

BarWidths barWidths(std::uint64_t total, std::uint64_t used, std::uint64_t purgeable) {
  if (total == 0) {
    return {};
  }
  const auto total64 = static_cast<double>(total);
  double usedShare = static_cast<double>(used) / total64;
  usedShare = std::isnan(usedShare) ? 0 : std::clamp(usedShare, 0.0, 1.0);
  // The purgeable part is cut to what is left beside the used part, so the two never overrun the
  // bar. With a total of 1000, 700 used and 400 purgeable, the fractions are 0.7 and about 0.3
  // instead of 0.4.
  const double rest = std::max(1.0 - usedShare, 0.0);
  const double purgeableShare = static_cast<double>(purgeable) / total64;
  return BarWidths{usedShare, purgeableShare >= 0 ? std::min(purgeableShare, rest) : 0.0};
}

std::string sizeSummary(const DiskUsageNode& node, const DiskMapPresentation& presentation,
                        Localizer& localizer) {
  if (presentation.unaccountedBytes != 0) {
    return localizer.format("diskmap.summary.reconciled",
                            {fileBytes(node.allocatedBytes, localizer),
                             fileBytes(presentation.denominatorBytes, localizer)});
  }
  return DiskMapFormat::size(static_cast<double>(node.allocatedBytes), node.hasTruncatedWalk(),
                             localizer);
}

std::vector<Crumb> crumbs(const std::vector<std::string>& breadcrumbs,
                          const std::optional<std::string>& currentPath, bool foregroundScan,
                          const std::string& rootVolumeName) {
  std::vector<Crumb> made;
  for (const std::string& path : breadcrumbs) {
    Crumb crumb;
    crumb.path = path;
    // The root path has an empty filename, so it takes the volume's name instead. Any other path
    // shows its last component: "/Users/Shared" becomes "Shared".
    crumb.title = path == "/" ? rootVolumeName : std::filesystem::path(path).filename().string();
    // Without a current path no crumb compares equal, so all of them count as links and each gets
    // a chevron.
    crumb.current = currentPath == path;
    crumb.enabled = !foregroundScan && !crumb.current;
    crumb.chevron = !crumb.current;
    made.push_back(std::move(crumb));
  }
  return made;
}

std::string rootVolumeName(const std::vector<DiskVolumeSpaceOverview>& mounted,
                           const std::optional<std::string>& rootOverviewName,
                           const OperatingSystemRelease& system) {
  // The first volume marked as root file system wins, even when its name is empty.
  for (const DiskVolumeSpaceOverview& volume : mounted) {
    if (volume.isRootFileSystem) {
      return volume.volumeName;
    }
  }
  return rootOverviewName ? *rootOverviewName : VolumeName::unlabelledRoot(system);
}

std::string issueKey(DiskScanIssue issue) {
  constexpr std::string_view family = "diskmap.issue.";
  return std::string(family) + std::string(rawValue(issue));
}

std::string issueLine(DiskScanIssueSet issues, Localizer& localizer) {
  std::vector<DiskScanIssue> listed;
  for (const DiskScanIssue issue : issues.members()) {
    // A set holding only the in-progress marker therefore gives an empty line, the same as a set
    // without issues.
    if (issue != DiskScanIssue::inProgress) {
      listed.push_back(issue);
    }
  }
  // Sorting by raw value keeps the order independent of how the set lists its members and of the
  // language of the texts.
  std::sort(listed.begin(), listed.end(), [](DiskScanIssue left, DiskScanIssue right) {
    return rawValue(left) < rawValue(right);
  });
  std::string line;
  for (const DiskScanIssue issue : listed) {
    if (!line.empty()) {
      line += " · ";
    }
    line += localizer.string(issueKey(issue));
  }
  return line;
}

std::string customScopeTitle(bool customActive, const std::optional<std::string>& customScopeURL,
                             Localizer& localizer) {
  if (customActive && customScopeURL) {
    std::string name = std::filesystem::path(*customScopeURL).filename().string();
    // A path that is "/" or ends in a slash has an empty filename, so the whole path stands in:
    // "/data/" is shown as it is, while "/data/photos" gives "photos".
    if (name.empty()) {
      name = *customScopeURL;
    }
    return localizer.format("diskmap.scope.custom_active", {name});
  }
  return localizer.string("diskmap.scope.custom");
}

}  // namespace corvane::DiskMapPageRules
