// The cleanup service's view of a junk scanner: its scan as the service's scan function.
#pragma once

#include <memory>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>

namespace corvane {

// A scan function that runs `scanner`'s scan with the profile, skip set and cancellation it is
// given and forwards every group and progress token; the function keeps the scanner alive.
[[nodiscard]] CleanupService::ScanFunction junkScanFunction(std::shared_ptr<JunkScanner> scanner);

}  // namespace corvane
