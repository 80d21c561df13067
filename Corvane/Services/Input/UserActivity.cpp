/*
 * Keeps the time of the latest input; the user turns idle only when a check finds the quiet time
 * used up.
 */
#include "Services/Input/UserActivity.hpp"

#include <algorithm>

namespace corvane {

UserActivity::UserActivity(Clock::Duration quiet, Clock::Instant now)
    : quiet_(quiet), lastInput_(now) {}

bool UserActivity::noteInput(Clock::Instant now) {
  // An input stamped earlier than the latest one must not shorten the wait.
  lastInput_ = std::max(lastInput_, now);
  const bool woke = !active_;
  active_ = true;
  return woke;
}

std::optional<Clock::Duration> UserActivity::check(Clock::Instant now) {
  if (!active_) {
    return std::nullopt;
  }
  const Clock::Duration left = lastInput_ + quiet_ - now;
  if (left <= Clock::Duration::zero()) {
    active_ = false;
    return std::nullopt;
  }
  return left;
}

}  // namespace corvane
