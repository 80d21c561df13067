// Time conventions every monitor reading shares: the "distant past" that marks a part that was
// never sampled, the freshness limit a sampler gives its readings, the numbers the monitor's files
// store dates as, and calendar days in the user's time zone.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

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

// Seconds, with fraction, since 2001-01-01 00:00:00 UTC: the number every monitor file stores.
[[nodiscard]] double secondsSinceReferenceDate(Clock::WallTime date);
// The date `seconds` after 2001-01-01 00:00:00 UTC, clamped to about 250 years either side of
// 1970 so that any stored number gives a usable date; nothing for a number that is not finite.
[[nodiscard]] std::optional<Clock::WallTime> dateFromReferenceSeconds(double seconds);

// The same clock time `days` calendar days before `now` in the local time zone (so a day across
// a daylight-saving change is 23 or 25 hours); nothing when the calendar cannot form it.
[[nodiscard]] std::optional<Clock::WallTime> calendarDaysBefore(Clock::WallTime now, int days);

}  // namespace corvane
