// Decides which download fractions of a pull are worth publishing: the first of a download
// phase, the value 1, a change of at least 0.01, or any value 0.1 s after the last publication.
#pragma once

#include <PlatformKit/Clock.hpp>

namespace corvane {

class PullProgressThrottle {
 public:
  // True when `fraction`, seen at monotonic time `now`, is to be published; it then counts as
  // the last publication.
  [[nodiscard]] bool admit(double fraction, Clock::Instant now);
  // A verification phase began: the next fraction publishes at once.
  void reset() { *this = PullProgressThrottle(); }

 private:
  bool published_ = false;
  double lastFraction_ = 0;
  Clock::Instant lastPublication_{};
};

}  // namespace corvane
