// Shared steps of the large app-data inventory: a folder-size walk bounded by a count of entries,
// the visible children of a folder, and the removal of overlapping items. The size walk also
// serves the orphan scanner and the command-line tool inventory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Model/CleanableItem.hpp>

namespace corvane::AppDataMatchers {

// The entry cap every caller of `directorySize` passes.
inline constexpr std::size_t standardFileCap = 300'000;

// The allocated bytes (blocks times 512) of the file at `path`, or of every regular file in the
// folder tree at `path`; a link at `path` itself is followed, links inside are not, and a file
// with several hard links in the tree counts once. At most `fileCap` entries (files and folders)
// are examined; a walk cut short by the cap or by `isCancelled` (asked before the walk and
// before each entry) answers what it counted so far. 0 when nothing is there or it is cancelled
// from the start.
[[nodiscard]] std::uint64_t directorySize(std::string_view path, std::size_t fileCap,
                                          const std::function<bool()>& isCancelled = {});

// The paths of the entries of `folder` whose names do not begin with ".", in the order the
// listing gives them; empty when the folder is missing or cannot be listed.
[[nodiscard]] std::vector<std::string> listImmediateChildren(std::string_view folder);

// The items without overlaps, largest first (equal sizes in the given order): of two items with
// the same canonical path the larger stays, and a folder gives way to a larger item inside it,
// while a smaller item inside an accepted folder stays beside it.
[[nodiscard]] std::vector<CleanableItem> dedupe(std::vector<CleanableItem> items);

}  // namespace corvane::AppDataMatchers
