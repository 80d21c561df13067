// How long a finished result may be reused before it must be produced again: a junk cleanup
// preview, the installed-software list and an assistant narrative, and the freshness test itself.
// Stateless; "now" is always passed in so callers decide which clock counts.
#pragma once

#include <chrono>
#include <optional>

#include <PlatformKit/Clock.hpp>

namespace corvane::CleanupReusePolicy {

using Seconds = std::chrono::duration<double>;

// A junk cleanup preview.
inline constexpr Seconds cleanupTTL{600.0};
// The installed-software list of the software inventory.
inline constexpr Seconds softwareTTL{900.0};
// An assistant narrative.
inline constexpr Seconds aiNarrativeTTL{600.0};

// The earliest date there is; stored results carry it for "never".
inline constexpr Clock::WallTime distantPast = Clock::WallTime::min();

// Whether a result made at `date` may still be used at `now`: false when there is no date or it
// is not later than `distantPast`; otherwise true exactly when its age (now - date) is less than
// `ttl`. An age equal to `ttl` is stale; a date in the future counts as fresh.
[[nodiscard]] bool isFresh(const std::optional<Clock::WallTime>& date, Seconds ttl,
                           Clock::WallTime now);

}  // namespace corvane::CleanupReusePolicy
