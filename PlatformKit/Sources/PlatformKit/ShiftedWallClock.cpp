/*
 * Adds the shift to the wall clock alone; the other two clocks pass through, so measured intervals
 * stay real.
 */
#include <PlatformKit/ShiftedWallClock.hpp>

namespace corvane {

Clock::WallTime ShiftedWallClock::now() const {
  return system_.now() + std::chrono::duration_cast<WallTime::duration>(shift_);
}

Clock::Instant ShiftedWallClock::monotonicNow() const {
  return system_.monotonicNow();
}

Clock::Instant ShiftedWallClock::continuousNow() const {
  return system_.continuousNow();
}

}  // namespace corvane
