// Finds what removed applications and command-line tools left in the user's home folder and offers
// it as unselected items of the category `orphans`: Library entries named by the identifier of an
// application whose sandbox container is a verified orphan, the verified-orphan containers
// themselves, and the data folders of tools that are gone. Every decision fails closed; the
// scanner only reads. Synchronous and stateless; callers run it off the main thread.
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
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::OrphanScanner {

// Receives plain entry and folder names, never keys; runs on the scanning thread.
using ProgressHandler = std::function<void(std::string_view)>;

// The whole scan of the context's home: one container ownership scan shared by the Library and
// container passes, then the tool data pass; all items largest first (equal sizes: Library, then
// container, then tool data items) with each location, links resolved, once. An absent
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

// The verified-orphan container record that makes the Library entry `name` at `path` a leftover:
// the first verified orphan whose identifier equals the name (any case, without a ".plist" and
// then a ".savedState" suffix), provided the name reads as a reverse-domain identifier, is not on
// the never-orphan list and belongs to no installed application. None otherwise.
[[nodiscard]] std::optional<ContainerOwnership> libraryOrphanOwner(
    std::string_view name, std::string_view path, const std::vector<InstalledApp>& installed,
    const std::vector<ContainerOwnership>& containerOwnership);

}  // namespace corvane::OrphanScanner
