// Finds, for one installed application, everything under the home folder that its uninstall
// would move to the Trash: the bundle, the Library entries named by its identifier or name, its
// channel data folders, the Library entries the ownership rules attribute to it, the sandbox
// containers whose metadata names it and the media libraries of three system applications; and
// the same entries in the Linux folders that keep that data (XDG data, config, cache and state,
// Flatpak's ~/.var/app, autostart). Reads
// the file system only, keeps nothing between calls and never fails: what cannot be read yields
// fewer rows. Identifiers and names come from the bundle and become path components only when
// they are plain names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Uninstall/ResidualItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

enum class ResidualMatchSensitivity {
  strict,    // a scanned Library entry counts only through the folder ownership rules
  enhanced,  // also through the helper-parent rule and the name rule
};

namespace ResidualMatcher {

using CancellationCheck = std::function<bool()>;

// A folder's size walk stops after this many entries and reports what it counted so far.
inline constexpr std::size_t quickSizeEntryLimit = 20'000;

// The rows for `app` under the context's home folder, each with a fresh id, the path as found,
// no retention reason and only the bundle row selected; nested rows folded into their outermost
// folder (`filterSubpaths`), largest first. `isCancelled` is asked before each entry of the
// Library scan; once it answers true the rows found so far come back, folded and sorted.
[[nodiscard]] std::vector<ResidualItem> findResiduals(const InstalledApp& app,
                                                      ResidualMatchSensitivity sensitivity,
                                                      const CancellationCheck& isCancelled,
                                                      const PlatformContext& context);

// The logical size of a regular file; 0 for anything missing or neither a file nor a folder,
// including a link, which is never followed. A folder sums the logical sizes of the regular files
// of its tree, hidden entries neither counted nor entered, over at most `quickSizeEntryLimit`
// entries of any type.
[[nodiscard]] std::uint64_t quickSize(std::string_view path);

// The rows without those lying inside another row's folder, both sides compared in resolved form
// (rows resolving to the same path both stay), sorted by size, largest first. The sort is stable
// over the rows ordered by path length in characters, so equal sizes keep the shorter path first
// and then the order given.
[[nodiscard]] std::vector<ResidualItem> filterSubpaths(std::vector<ResidualItem> rows);

}  // namespace ResidualMatcher
}  // namespace corvane
