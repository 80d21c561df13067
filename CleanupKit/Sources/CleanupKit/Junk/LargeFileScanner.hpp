// Finds the biggest files and folders in the user's personal folders and a few well-known data
// folders, by allocated size alone, and offers at most fifty of them as items of the large
// app-data category, none selected. It does not walk the disk itself: each root gets a budgeted
// disk usage scan, candidates come from the top two levels of that tree, folders that are mostly
// one big item give way to that item, and only the largest candidates are checked against the
// disk and the path gate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/DiskUsage/MeasuredFolders.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct LargeFileScanResult {
  // Largest allocated size first; equal sizes in byte order of their paths.
  std::vector<CleanableItem> items;
  // A root scan was incomplete or cancelled, or more candidates existed than were examined.
  bool isPartial = false;

  friend bool operator==(const LargeFileScanResult&, const LargeFileScanResult&) = default;
};

namespace LargeFileScanner {

// The smallest allocated size a candidate may have (100 MiB; exactly this much qualifies).
inline constexpr std::uint64_t minBytes = 104'857'600;
// How many of the sorted candidates are examined for the result.
inline constexpr std::size_t maxItems = 50;

// The folders scanned, each appended to the home folder, in this order.
inline constexpr std::array<std::string_view, 11> rootNames = {"Downloads",
                                                               "Desktop",
                                                               "Documents",
                                                               "Movies",
                                                               "Music",
                                                               "Pictures",
                                                               "Library/Application Support",
                                                               ".ollama",
                                                               ".lmstudio",
                                                               ".cache",
                                                               ".local/share"};

// One folder scanned: the home's folder of a root name, or the Linux folder that follows it.
struct Root {
  std::string path;
  // The root name it stands for.
  std::string_view name;

  friend bool operator==(const Root&, const Root&) = default;
};

// The folders scanned for the context's home, in order: each root name's folder, followed by
// where Linux keeps the same (the folder user-dirs.dirs names for Downloads, Desktop, Documents,
// Music and Pictures, the videos folder for Movies, the XDG cache and data folders for ".cache"
// and ".local/share") when that is another folder.
[[nodiscard]] std::vector<Root> roots(const PlatformContext& context);

// The budget of each root's scan: 15,000 entries, depth 64, 1.5 seconds.
[[nodiscard]] DiskScanBudget rootBudget();

// Measures one root within a budget, stopping when the poll answers true. The disk usage
// scanner's budgeted walk unless a test gives its own tree.
using RootScan = std::function<DiskUsageSnapshot(
    const std::string& root, const DiskScanBudget& budget, const std::function<bool()>& poll)>;

// Scans the roots of the context's home folder that exist, one after another, each on a worker
// thread of lowered priority while the caller waits, and returns the offered items. A stop
// requested on `cancellation` ends the root loop, stops the running root scan and returns what
// was gathered, marked partial. Never fails.
[[nodiscard]] LargeFileScanResult scanReport(const CancellationToken& cancellation,
                                             const PlatformContext& context);

// The same, taking the figures of folders that `measured` holds from earlier walks of the same
// scan instead of listing them again (see `MeasuredFolders` for when a record counts); the result
// is the one the scan's own walks give for those folders as recorded. Records that leave out
// files a candidate could be are not used.
[[nodiscard]] LargeFileScanResult scanReport(const CancellationToken& cancellation,
                                             const PlatformContext& context,
                                             const MeasuredFolders& measured);

// The same with each root measured by `scanRoot`.
[[nodiscard]] LargeFileScanResult scanReport(const RootScan& scanRoot,
                                             const CancellationToken& cancellation,
                                             const PlatformContext& context);

}  // namespace LargeFileScanner
}  // namespace corvane
