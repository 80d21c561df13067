/*
 * Supplies time from the machine or from a virtual clock moved by hand. ManualClock keeps its
 * three readings behind one mutex, so one thread can move time while others read it. Each read
 * locks separately, so two reads in a row may fall on either side of an advance.
 */
#include <time.h>

#include <PlatformKit/Clock.hpp>

namespace corvane {
namespace {

Clock::Instant readClock(clockid_t id) {
  timespec reading{};
  ::clock_gettime(id, &reading);
  return std::chrono::seconds(reading.tv_sec) + std::chrono::nanoseconds(reading.tv_nsec);
}

}  // namespace

Clock::WallTime SystemClock::now() const {
  return std::chrono::system_clock::now();
}

Clock::Instant SystemClock::monotonicNow() const {
  return readClock(CLOCK_MONOTONIC);
}

Clock::Instant SystemClock::continuousNow() const {
  // On Linux CLOCK_BOOTTIME includes time spent suspended, which CLOCK_MONOTONIC leaves out.
  return readClock(CLOCK_BOOTTIME);
}

ManualClock::ManualClock(WallTime start) : wall_(start) {}

Clock::WallTime ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

Clock::Instant ManualClock::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

Clock::Instant ManualClock::continuousNow() const {
  std::lock_guard lock(mutex_);
  return continuous_;
}

void ManualClock::advance(Duration step) {
  std::lock_guard lock(mutex_);
  // The wall clock's tick may be coarser than a nanosecond, and the cast truncates: with
  // microsecond ticks, a step of 1,500 ns moves it by 1 µs.
  wall_ += std::chrono::duration_cast<WallTime::duration>(step);
  monotonic_ += step;
  continuous_ += step;
}

void ManualClock::sleep(Duration step) {
  std::lock_guard lock(mutex_);
  wall_ += std::chrono::duration_cast<WallTime::duration>(step);
  continuous_ += step;
}

// Moves the wall clock alone, backwards too, like a changed system date; delays measured on the
// other readings are unaffected.
void ManualClock::setNow(WallTime wall) {
  std::lock_guard lock(mutex_);
  wall_ = wall;
}

}  // namespace corvane
