// Finds the disk images, installer packages and Linux packages (".deb", ".rpm", ".flatpak" files)
// that downloads and tests leave in the user's Downloads, Desktop and Documents (and their
// localized counterparts) and in the shared folder, whatever their size, and offers each as an
// item of the installer packages category. The walk works through descriptors, never
// follows a link, never leaves a root's volume, never enters hidden folders or packages, and each
// root has a budget of its own, so a huge Documents folder cannot stall the junk scan. What the
// walk could not look at makes the report partial; nothing fails.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct InstallerPackageScanResult {
  // Largest allocated size first; equal sizes in byte order of their paths.
  std::vector<CleanableItem> items;
  // Some folder was unreadable, skipped or cut off by the budget or a cancellation, so more
  // packages may exist.
  bool isPartial = false;

  friend bool operator==(const InstallerPackageScanResult&,
                         const InstallerPackageScanResult&) = default;
};

namespace InstallerPackageScanner {

// The extensions offered here ("dmg", "pkg", "mpkg", "deb", "rpm", "flatpak"); the path gate
// applies the same set.
inline constexpr const auto& supportedExtensions = PathGate::supportedExtensions;

// The extension of the path's last component, in any letter case, is a supported one.
[[nodiscard]] bool isInstallerPackagePath(std::string_view path);

// The budget of each root in a junk scan: 15,000 entries, depth 64, 1.5 seconds.
[[nodiscard]] DiskScanBudget junkScanBudget();

// The shared folder a junk scan includes: "/Users/Shared" under the context's system root.
[[nodiscard]] std::string sharedFolder(const PlatformContext& context);

// Walks `home`'s Downloads, Desktop and Documents, each followed by the folder user-dirs.dirs
// names for it where that differs, then `sharedRoot` when given, each within the full `budget`,
// on the calling thread. A missing root is passed over quietly; a root that is a
// link or not a folder, and a `home` that is not absolute, make the report partial. Files are
// sized by their allocated blocks; an installer package that is a folder is one item sized with
// what is left of its root's budget (its own blocks only, as a lower bound, when nothing is
// left); a Linux package is offered only as a regular file. Each location is offered once, and only
// when the path gate's installer package rule accepts it for `home` and `sharedRoot`. `isCancelled`
// (empty: never) is asked before every root, every entry and every package measurement; once it
// answers true the walk ends with what it found, marked partial.
[[nodiscard]] InstallerPackageScanResult scanReport(std::string_view home,
                                                    const std::optional<std::string>& sharedRoot,
                                                    const DiskScanBudget& budget,
                                                    const std::function<bool()>& isCancelled,
                                                    const PlatformContext& context);

}  // namespace InstallerPackageScanner
}  // namespace corvane
