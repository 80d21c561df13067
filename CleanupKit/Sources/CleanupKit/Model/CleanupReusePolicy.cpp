#include <cstdint>

#include <CleanupKit/Model/CleanupReusePolicy.hpp>

namespace corvane::CleanupReusePolicy {

bool isFresh(const std::optional<Clock::WallTime>& date, Seconds ttl, Clock::WallTime now) {
  if (!date || *date <= distantPast) {
    return false;
  }
  // In whole nanoseconds, so an age of exactly the limit is never rounded below it; only ages
  // beyond the range of a time point fall back to floating point.
  std::int64_t ageNanoseconds = 0;
  if (!__builtin_sub_overflow(now.time_since_epoch().count(), date->time_since_epoch().count(),
                              &ageNanoseconds)) {
    return ttl > std::chrono::nanoseconds(ageNanoseconds);
  }
  const Seconds age = Seconds(now.time_since_epoch()) - Seconds(date->time_since_epoch());
  return ttl > age;
}

}  // namespace corvane::CleanupReusePolicy
