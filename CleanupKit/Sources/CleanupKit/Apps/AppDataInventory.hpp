// Measures the places where known applications and model runtimes keep bulky data and offers the
// large ones as reviewable items of the category `largeAppData`: sub-folders first, single model
// files where a runtime keeps them, and the whole place only when nothing inside it qualifies.
// Nothing here moves anything; every item starts unselected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/AppDataConditions.hpp>
#include <CleanupKit/Model/CleanableItem.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane::AppDataInventory {

// A model file is offered from this size on, and at most this many per folder.
inline constexpr std::uint64_t minimumModelFileBytes = 209'715'200;
inline constexpr std::size_t maximumModelFilesPerFolder = 32;

// The items of every condition of the table, without overlaps, largest first.
[[nodiscard]] std::vector<CleanableItem> scan(const PlatformContext& context);

// The items of one condition: its preferred children, then its other visible children, each of
// at least `minChildBytes`; then its model files; the root itself (at least `minRootBytes`) only
// when no item lies inside it. Only paths inside an allowed root are offered, and each canonical
// path once (model files aside).
[[nodiscard]] std::vector<CleanableItem> scan(const AppDataCondition& condition,
                                              const PlatformContext& context);

// The first `maximumModelFilesPerFolder` entries found below `folder` (hidden ones skipped) whose
// lower-cased extension is in `extensions`, that lie inside an allowed root and measure at least
// `minBytes`; a "bin" file also needs one of `nameHints` in its name (any, when there are none).
// Largest first.
[[nodiscard]] std::vector<CleanableItem> scanModelFiles(std::string_view folder,
                                                        std::string_view sourceApp,
                                                        const std::set<std::string>& extensions,
                                                        const std::vector<std::string>& nameHints,
                                                        std::uint64_t minBytes,
                                                        const PlatformContext& context);

}  // namespace corvane::AppDataInventory
