// Whether the user is at the window: active from the last input until `quiet` has passed without
// any. Timed on the monotonic clock, so a change of the wall clock does not wake or idle it.
#pragma once

#include <optional>

#include <PlatformKit/Clock.hpp>

namespace corvane {

class UserActivity {
 public:
  // Active as if an input came at `now`.
  UserActivity(Clock::Duration quiet, Clock::Instant now);

  [[nodiscard]] bool isActive() const { return active_; }
  [[nodiscard]] Clock::Duration quiet() const { return quiet_; }

  // An input at `now`. Returns whether the user became active by it.
  bool noteInput(Clock::Instant now);

  // Brings the state up to `now`: gives the time to wait before the next check while the user
  // stays active, or nothing once idle (then the state has turned idle at this check, or was).
  std::optional<Clock::Duration> check(Clock::Instant now);

 private:
  Clock::Duration quiet_;
  Clock::Instant lastInput_;
  bool active_ = true;
};

}  // namespace corvane
