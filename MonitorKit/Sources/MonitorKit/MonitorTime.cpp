/*
 * Converts wall-clock times to and from stored numbers by shifting between the 1970 and 2001
 * epochs, and steps back whole calendar days through the C library's local time.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <MonitorKit/MonitorTime.hpp>

namespace corvane {
namespace {

using namespace std::chrono;

constexpr double referenceDateUnixSeconds = 978'307'200.0;
constexpr double representableUnixSeconds = 8'000'000'000.0;

}  // namespace

double secondsSinceReferenceDate(Clock::WallTime date) {
  return duration<double>(date.time_since_epoch()).count() - referenceDateUnixSeconds;
}

std::optional<Clock::WallTime> dateFromReferenceSeconds(double seconds) {
  if (!std::isfinite(seconds)) {
    return std::nullopt;
  }
  // Clamping comes before the cast, because 64-bit nanoseconds reach only about 292 years from
  // 1970.
  const double unix = std::clamp(seconds + referenceDateUnixSeconds, -representableUnixSeconds,
                                 representableUnixSeconds);
  return Clock::WallTime(duration_cast<Clock::WallTime::duration>(duration<double>(unix)));
}

std::optional<Clock::WallTime> calendarDaysBefore(Clock::WallTime now, int days) {
  const auto wholeSeconds = floor<seconds>(now);
  const std::time_t time = system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) {
    return std::nullopt;
  }
  // The day may drop to zero or below; `mktime` normalises it, so 3 March minus 5 days is 26
  // February in a common year.
  local.tm_mday -= days;
  // Lets `mktime` work out daylight saving for the target day instead of reusing today's.
  local.tm_isdst = -1;
  errno = 0;
  const std::time_t earlier = std::mktime(&local);
  // -1 is also the valid second before 1970, so only a set `errno` marks failure.
  if (earlier == static_cast<std::time_t>(-1) && errno != 0) {
    return std::nullopt;
  }
  return system_clock::from_time_t(earlier) + (now - wholeSeconds);
}

}  // namespace corvane
