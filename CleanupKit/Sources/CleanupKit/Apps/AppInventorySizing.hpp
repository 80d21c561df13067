// Measuring an application's disk space under its size budget: allocated blocks of regular files,
// each file and folder counted once, links never followed. Every folder is opened relative to its
// parent's descriptor and checked to be the object examined a moment before, so a tree that
// changes during the walk cannot redirect it.
#pragma once

#include <cstdint>
#include <string_view>

#include <CleanupKit/Apps/SizeBudget.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::AppInventory {

// Opens the folder at an absolute path one component at a time from "/", refusing every link on
// the way (a link or a file in place of a folder gives ENOTDIR or ELOOP, a missing component
// ENOENT). A relative path, a zero byte or a ".." component is EINVAL; a budget that cannot
// continue refuses with `stopped` (checked before "/" and before every component).
[[nodiscard]] Expected<UniqueFd, SizeReadFailure> openSizeDirectory(
    std::string_view path, SizeBudget& budget, const SizeBudget::CancellationCheck& isCancelled);

// The allocated bytes of the file or folder tree at `path`, counted into `budget`. Never fails:
// whatever could not be counted (an unreachable root, a root that is a link or neither file nor
// folder, unreadable or changing entries, an overflowing total) leaves the budget incomplete, and
// running out of time or nodes stops it. Links, devices, sockets and pipes inside add nothing.
// Files and folders already counted under the budget add nothing again.
[[nodiscard]] std::uint64_t directorySize(std::string_view path, SizeBudget& budget,
                                          const SizeBudget::CancellationCheck& isCancelled);

}  // namespace corvane::AppInventory
