// Data folders that command-line AI tools leave in the home folder (".codex", ".claude", ...) after
// the tool itself is gone: whether a folder is such a leftover, and the list of the proven ones as
// cleanable items. One rule serves the scanner and every later re-check: a folder is verified only
// when nothing that could still use it is left on disk, and whatever cannot be proven keeps it.
// Only reads the file system.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/CliTools/CliTool.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::OrphanScanner {

// Answers whether the caller has given up; an empty function never has.
using CancellationCheck = std::function<bool()>;
// The bytes a leftover occupies.
using SizeMeasure = std::function<std::uint64_t(const std::string&)>;

// Leftovers smaller than this are not worth offering.
inline constexpr std::uint64_t minimumOrphanBytes = 65'536;

// The size walk every orphan pass uses unless told otherwise: allocated bytes over at most
// 300,000 entries, stopping (with what it has) once `isCancelled` answers true.
[[nodiscard]] SizeMeasure standardSizeMeasure(CancellationCheck isCancelled = {});

// `path`, standardised without resolving links, is exactly one of the tools' data folders of
// `home` (case-sensitive). A folder inside such a folder is not one.
[[nodiscard]] bool isCLIDataRoot(std::string_view path, std::string_view home,
                                 const PlatformContext& context);

// `path` is a tools' data folder of `home`, reached without links, claimed by a tool of the
// inventory, and every tool related to it (its claimants and every tool whose names contain the
// folder's key) is unprotected, has no running agent, lists programs and has none of its programs
// or agent files left: each must be provably absent (an absolute, standard path that is no
// external volume and that `lstat` reports as missing). The home's ".kimi" also needs the desktop
// application's two data folders gone. An absent or empty inventory proves nothing: false.
[[nodiscard]] bool isVerifiedCLIDataOrphan(std::string_view path,
                                           const std::optional<std::vector<CliTool>>& cliInventory,
                                           std::string_view home, const PlatformContext& context);

// The verified data folders of tools that are gone, as unselected `orphans` items of at least
// `minimumOrphanBytes`: first the folders that tools of the inventory list (in inventory order,
// named after the first tool listing them), then the known folders of the fingerprint table that
// no present tool owns. Each location once. An empty `measureSize` means `standardSizeMeasure()`.
[[nodiscard]] std::vector<CleanableItem> scanCLIDataOrphans(
    const std::vector<CliTool>& cliInventory, std::string_view home, const SizeMeasure& measureSize,
    const PlatformContext& context);

}  // namespace corvane::OrphanScanner
