// Time conventions every monitor reading shares: the "distant past" that marks a part that was
// never sampled, the freshness limit a sampler gives its readings, the numbers the monitor's files
// store dates as, and calendar days in the user's time zone.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

#include <PlatformKit/Clock.hpp>

namespace corvane {

// The dates the monitor works with lie within 4.5e9 seconds (about 142 years) of the reference
// date 2001-01-01 00:00:00 UTC, so the difference of any two of them fits the clock's 64-bit
// nanoseconds (about 292 years either way).
inline constexpr Clock::WallTime referenceDate{std::chrono::seconds(978'307'200)};
inline constexpr std::chrono::seconds representableSpan{4'500'000'000};

// The sampling time of a part that was never sampled, delivered nothing or was restarted: the
// earliest representable date (in 1858). Its age from any representable date still fits the
// clock, it is a whole number of seconds (-4.5e9) in the files, so it reads back exactly, and
// the freshness test refuses it for every limit.
inline constexpr Clock::WallTime distantPast = referenceDate - representableSpan;

// How long a reading taken at an interval of `intervalSeconds` counts as current: twice the
// interval, but never less than 15 seconds.
[[nodiscard]] constexpr double freshnessLimit(int intervalSeconds) {
  return std::max(2.0 * intervalSeconds, 15.0);
}

// Seconds, with fraction, since 2001-01-01 00:00:00 UTC: the number every monitor file stores.
[[nodiscard]] double secondsSinceReferenceDate(Clock::WallTime date);
// The date `seconds` after 2001-01-01 00:00:00 UTC, clamped to the representable dates (from
// distantPast to as far after the reference date) so that any stored number gives a usable date;
// nothing for a number that is not finite.
[[nodiscard]] std::optional<Clock::WallTime> dateFromReferenceSeconds(double seconds);

// `later` - `earlier` in seconds. Never overflows: a difference beyond the clock's range
// saturates to an infinity of its sign.
[[nodiscard]] double secondsBetween(Clock::WallTime earlier, Clock::WallTime later);

// The freshness test of every reading: true when `limitSeconds` is finite and above 0 and the age
// of `sampledAt` at `at` lies between 0 and the limit, both included. A time after `at` is not
// fresh, and distantPast (or anything before it) never is, whatever the limit.
[[nodiscard]] bool isWithinLimit(Clock::WallTime sampledAt, double limitSeconds,
                                 Clock::WallTime at);

// The same clock time `days` calendar days before `now` in the local time zone (so a day across
// a daylight-saving change is 23 or 25 hours); nothing when the calendar cannot form it.
[[nodiscard]] std::optional<Clock::WallTime> calendarDaysBefore(Clock::WallTime now, int days);

}  // namespace corvane
