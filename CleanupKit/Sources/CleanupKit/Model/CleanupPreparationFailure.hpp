// Why the cleanup service dropped its preview or refused to clean from it.
#pragma once

#include <array>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CleanupPreparationFailure {
  // The preview became too old, or was found stale.
  expiredPreview,
  // Files the preview names changed on disk, or a resource-change notification named them.
  changedTargets,
  // A confirmed run found nothing it may clean.
  noEligibleItems,
};

template <>
struct RawValues<CleanupPreparationFailure> {
  static constexpr std::array<std::string_view, 3> values = {"expiredPreview", "changedTargets",
                                                             "noEligibleItems"};
};

}  // namespace corvane
