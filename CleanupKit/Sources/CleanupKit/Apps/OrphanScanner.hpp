// Finds what removed applications and command-line tools left in the user's home folder and offers
// it as unselected items of the category `orphans`: Library entries named by the identifier of an
// application whose sandbox container is a verified orphan, the verified-orphan containers
// themselves, the data folders of tools that are gone and the folders of Flatpak and Snap
// applications that are gone. Every decision fails closed; the scanner only reads. Synchronous
// and stateless; callers run it off the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/CliDataOrphans.hpp>
#include <CleanupKit/Apps/ContainerOwnership.hpp>
#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SnapInstallations.hpp>

namespace corvane::OrphanScanner {

// Receives plain entry and folder names, never keys; runs on the scanning thread.
using ProgressHandler = std::function<void(std::string_view)>;

// The whole scan of the context's home: one container ownership scan shared by the Library and
// container passes, then the tool data pass and the pass over Flatpak's and Snap's folders
// against the installations read now; all items largest first (equal sizes: Library, container,
// tool data, then sandboxed application items) with each location, links resolved, once. An absent
// `cliInventory` is fetched without sizes; an empty one means no tool is present. `isCancelled`
// ends the Library and container passes early and stops the size walks; what was found is still
// returned in order.
[[nodiscard]] std::vector<CleanableItem> scan(
    const std::vector<InstalledApp>& installed,
    const std::optional<std::vector<CliTool>>& cliInventory, const ProgressHandler& onProgress,
    const CancellationCheck& isCancelled, const PlatformContext& context);

// The same, fetching an absent inventory in `environment` (whose context is the one scanned).
[[nodiscard]] std::vector<CleanableItem> scan(
    const std::vector<InstalledApp>& installed,
    const std::optional<std::vector<CliTool>>& cliInventory, const ProgressHandler& onProgress,
    const CancellationCheck& isCancelled, const CliToolEnvironment& environment);

// Entries directly inside eight Library folders of `home` (Caches, Logs, Saved Application State,
// HTTPStorages, WebKit, Application Support/CrashReporter, Application Support, Preferences) that
// `libraryOrphanOwner` ties to a verified-orphan container, that no present tool's names claim and
// that measure at least `minimumOrphanBytes`. Hidden, "com.apple." and this product's own entries
// are passed over without a progress report. Stops at the first entry after `isCancelled` answers
// true. An empty `measureSize` means `standardSizeMeasure(isCancelled)`.
[[nodiscard]] std::vector<CleanableItem> scanLibraryOrphans(
    const std::vector<InstalledApp>& installed, const std::vector<CliTool>& cliInventory,
    const std::vector<ContainerOwnership>& containerOwnership, std::string_view home,
    const ProgressHandler& onProgress, const SizeMeasure& measureSize = {},
    const CancellationCheck& isCancelled = {});

// The verified-orphan containers among `containerOwnership` (absent: scanned afresh for `home`)
// that measure at least `minimumOrphanBytes`, in the records' order.
[[nodiscard]] std::vector<CleanableItem> scanContainerOrphans(
    const std::vector<InstalledApp>& installed, std::string_view home,
    const std::optional<std::vector<ContainerOwnership>>& containerOwnership,
    const ProgressHandler& onProgress, const SizeMeasure& measureSize,
    const CancellationCheck& isCancelled, const PlatformContext& context);

// The folders Flatpak and Snap applications left in `home` that no installation has: each
// "~/.var/app/<id>" whose id neither the user's nor the system's Flatpak installation holds, and
// each "~/snap/<name>" snapd does not have (an installation not read completely holds anything),
// that is a folder reached without a link and measures at least `minimumOrphanBytes`; the
// product's own are passed over. Each item names the installations that lack the application.
// Nothing in the XDG config or data folders is ever called a leftover: nothing there proves
// whose it is. Stops at the first folder after `isCancelled` answers true.
[[nodiscard]] std::vector<CleanableItem> scanSandboxedOrphans(
    std::string_view home, const FlatpakInstallations& flatpaks, const SnapInstallations& snaps,
    const ProgressHandler& onProgress, const SizeMeasure& measureSize,
    const CancellationCheck& isCancelled = {});

// The proof a leftover item of `scanSandboxedOrphans` shows for the application `id`, in the
// engine's wording.
[[nodiscard]] std::string flatpakLeftoverProof(std::string_view id);
[[nodiscard]] std::string snapLeftoverProof(std::string_view name);

// The verified-orphan container record that makes the Library entry `name` at `path` a leftover:
// the first verified orphan whose identifier equals the name (any case, without a ".plist" and
// then a ".savedState" suffix), provided the name reads as a reverse-domain identifier, is not on
// the never-orphan list and belongs to no installed application. None otherwise.
[[nodiscard]] std::optional<ContainerOwnership> libraryOrphanOwner(
    std::string_view name, std::string_view path, const std::vector<InstalledApp>& installed,
    const std::vector<ContainerOwnership>& containerOwnership);

}  // namespace corvane::OrphanScanner
