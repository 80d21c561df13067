/*
 * Converts between clock times and stored seconds, measures ages, and steps back by calendar days.
 * Ages go through the saturating difference, so extreme dates give an infinity that the freshness
 * test then refuses.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <type_traits>

#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane {

using namespace std::chrono;

double secondsSinceReferenceDate(Clock::WallTime date) {
  return secondsBetween(referenceDate, date);
}

std::optional<Clock::WallTime> dateFromReferenceSeconds(double seconds) {
  if (!std::isfinite(seconds)) {
    return std::nullopt;
  }
  const auto span = static_cast<double>(representableSpan.count());
  // Clamping has to come before rounding, as a large value would not fit the clock's 64-bit
  // nanoseconds.
  return referenceDate + std::chrono::round<Clock::WallTime::duration>(
                             duration<double>(std::clamp(seconds, -span, span)));
}

double secondsBetween(Clock::WallTime earlier, Clock::WallTime later) {
  // The division by 1e9 below holds only for a nanosecond clock.
  static_assert(std::is_same_v<Clock::WallTime::duration, nanoseconds>);
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(later.time_since_epoch().count(), earlier.time_since_epoch().count(),
                             &difference)) {
    return later > earlier ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
  }
  return static_cast<double>(difference) / 1e9;
}

bool isWithinLimit(Clock::WallTime sampledAt, double limitSeconds, Clock::WallTime at) {
  // The distant past stands for "never sampled", whatever the limit.
  if (!std::isfinite(limitSeconds) || limitSeconds <= 0 || sampledAt <= distantPast) {
    return false;
  }
  const double age = secondsBetween(sampledAt, at);
  return age >= 0 && age <= limitSeconds;
}

std::optional<Clock::WallTime> calendarDaysBefore(Clock::WallTime now, int days) {
  // Rounding down keeps the split-off fraction non-negative even before 1970; it is added back at
  // the end.
  const auto wholeSeconds = floor<seconds>(now);
  const std::time_t time = system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) {
    return std::nullopt;
  }
  // mktime normalizes days out of range: 3 March minus 5 days is day -2, which becomes 26 February
  // in a common year.
  local.tm_mday -= days;
  // Lets the library work out daylight saving for the target day; keeping today's flag could shift
  // the hour.
  local.tm_isdst = -1;
  errno = 0;
  const std::time_t earlier = std::mktime(&local);
  // -1 is also the valid time one second before 1970, so errno, cleared beforehand, tells a
  // failure apart.
  if (earlier == static_cast<std::time_t>(-1) && errno != 0) {
    return std::nullopt;
  }
  return system_clock::from_time_t(earlier) + (now - wholeSeconds);
}

}  // namespace corvane
