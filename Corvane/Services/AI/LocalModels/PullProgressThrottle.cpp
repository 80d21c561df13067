/*
 * Limits progress updates by comparing each fraction with the last one admitted.
 */
#include "Services/AI/LocalModels/PullProgressThrottle.hpp"

#include <chrono>
#include <cmath>

namespace corvane {

bool PullProgressThrottle::admit(double fraction, Clock::Instant now) {
  using namespace std::chrono_literals;
  // After 0.500, a 0.505 is dropped at 40 ms but admitted at 100 ms.
  if (published_ && fraction < 1 && std::abs(fraction - lastFraction_) < 0.01 &&
      now - lastPublication_ < 100ms) {
    return false;
  }
  published_ = true;
  lastFraction_ = fraction;
  lastPublication_ = now;
  return true;
}

}  // namespace corvane
