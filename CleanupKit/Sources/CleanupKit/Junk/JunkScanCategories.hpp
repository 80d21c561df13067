// The order in which the full junk scan runs its category steps. The cleanup service lays out its
// scan journey in this order and the cleanup page lists the stages in it.
#pragma once

#include <array>

#include <CleanupKit/Model/CleanupCategory.hpp>

namespace corvane {

inline constexpr std::array<CleanupCategory, 15> cleanupScanCategories = {
    CleanupCategory::userCache,    CleanupCategory::userLogs,
    CleanupCategory::browsers,     CleanupCategory::xcode,
    CleanupCategory::brew,         CleanupCategory::node,
    CleanupCategory::aiApps,       CleanupCategory::docker,
    CleanupCategory::wallpaper,    CleanupCategory::installerPackages,
    CleanupCategory::largeAppData, CleanupCategory::orphans,
    CleanupCategory::temp,         CleanupCategory::trash,
    CleanupCategory::systemLogs,
};

}  // namespace corvane
