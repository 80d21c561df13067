// Finds the downloaded aerial wallpaper videos and thumbnails that neither the current wallpaper
// nor a wallpaper rotation uses, offers them as wallpaper items, and decides at execution time
// whether one of those files may still go to the Trash. Whatever the wallpaper store names as a
// chosen aerial is never offered or allowed; when the store says the aerials are shuffled, or it
// cannot be read or understood completely, nothing at all is. The system's files are read afresh
// on every call.
#pragma once

#include <string_view>
#include <vector>

#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::WallpaperCleanupPolicy {

// One item per downloaded asset that no wallpaper choice uses (its video first, its thumbnail as
// an extra path, sizes summed), largest first; empty when nothing may be offered. The aerial
// folders are those of the context's home folder. Never fails.
[[nodiscard]] std::vector<CleanableItem> scan(const PlatformContext& context);

// True for a file this policy governs: a ".mov" directly in the aerial videos folder or a ".png"
// directly in the aerial thumbnails folder of `home` (extension in any letter case). Judged by
// the text alone.
[[nodiscard]] bool isManagedResourcePath(std::string_view path, std::string_view home);

// True when the managed file at `path` may be moved to the Trash now: it is reached without a
// symbolic link, exists, the wallpaper store is readable and not shuffling aerials, and it names
// no choice of this file's asset.
[[nodiscard]] bool isSafeToTrash(std::string_view path, std::string_view home);

}  // namespace corvane::WallpaperCleanupPolicy
