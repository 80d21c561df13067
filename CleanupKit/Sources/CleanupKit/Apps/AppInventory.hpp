// Finds the application bundles installed on the machine and turns each into an `InstalledApp`,
// sized on request under its own time and node budget, and decides which bundles an uninstall
// must refuse. Synchronous and stateless: callers run it on background tasks. The product's own
// bundle is never listed and never removable.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Apps/SizeBudget.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::AppInventory {

using CancellationCheck = std::function<bool()>;
// Receives the whole list found so far, in discovery order.
using BatchHandler = std::function<void(const std::vector<InstalledApp>&)>;

// Each application of a listing is sized under this time limit with the default environment.
inline constexpr double listingSizeTimeLimit = 8.0;
// A batch is reported whenever the list reaches a multiple of this.
inline constexpr std::size_t batchSize = 8;

// The 29 identifiers (exact case) of bundles that are listed but never moved to the Trash: the
// system's own applications and this product.
[[nodiscard]] const std::unordered_set<std::string>& nonRemovableBundleIDs();

// Every installed application of the context's application roots ("/Applications", the home's
// "Applications", "/Users/Shared", and "/System/Applications" only when `includeSystemApps`),
// each root searched down to its depth limit without entering hidden folders, packages or
// bundles; then the desktop's applications (`LinuxAppCatalog`), whose desktop file ids stand as
// their identifiers. The first record found with an identifier wins over later copies; this
// product is left out. `onBatch` gets the list so far at every multiple of 8. `isCancelled` is
// asked once per entry; when it answers true the list so far is returned. Sorted by name
// (locale-aware, case ignored, equal names in discovery order). Never fails: problems only shorten
// the list.
[[nodiscard]] std::vector<InstalledApp> fetchInstalledApps(bool includeSystemApps, bool computeSize,
                                                           const BatchHandler& onBatch,
                                                           const CancellationCheck& isCancelled,
                                                           const PlatformContext& context);

// The record of the bundle at `path` (a folder, or a link to one, named "*.app"), or of the
// desktop's application listed under `path`; nothing for anything else. Without a declared
// identifier the base name ("Foo" of "Foo.app") stands in, likewise for the name; the version is
// "—" when none is declared. The path is kept as given. With `computeSize`, the bundle and its
// related data are measured under one budget of `sizeTimeLimit` seconds and the environment's node
// limit; otherwise the sizes are `pending`.
[[nodiscard]] std::optional<InstalledApp> loadApp(std::string_view path, bool computeSize,
                                                  double sizeTimeLimit,
                                                  const SizeEnvironment& sizeEnvironment,
                                                  const CancellationCheck& isCancelled,
                                                  const PlatformContext& context);

// The same with the context's default size environment.
[[nodiscard]] std::optional<InstalledApp> loadApp(std::string_view path, bool computeSize,
                                                  double sizeTimeLimit,
                                                  const CancellationCheck& isCancelled,
                                                  const PlatformContext& context);

// True when an uninstall must refuse to move the bundle holding `path` (the bundle itself or
// anything inside it): a bundle under "/System", a bundle named like this product, or a bundle
// whose identifier is non-removable or this product's.
[[nodiscard]] bool isProtectedAppBundle(std::string_view path, const PlatformContext& context);

}  // namespace corvane::AppInventory
