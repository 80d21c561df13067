// Time conventions every monitor reading shares: the "distant past" that marks a part that was
// never sampled, and the freshness limit a sampler gives its readings.
#pragma once

#include <algorithm>
#include <chrono>

#include <PlatformKit/Clock.hpp>

namespace corvane {

// The sampling time of a part that was never sampled, delivered nothing or was restarted. It
// lies about 250 years before 1970, so no positive freshness limit reaches it, and differences
// with any present date still fit the clock's 64-bit nanoseconds.
inline constexpr Clock::WallTime distantPast{std::chrono::seconds(-8'000'000'000)};

// How long a reading taken at an interval of `intervalSeconds` counts as current: twice the
// interval, but never less than 15 seconds.
[[nodiscard]] constexpr double freshnessLimit(int intervalSeconds) {
  return std::max(2.0 * intervalSeconds, 15.0);
}

}  // namespace corvane
