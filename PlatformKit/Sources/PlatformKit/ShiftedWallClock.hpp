// The machine's clocks with the wall clock a fixed step ahead (or behind), for benchmarks and
// tests that need what they have just made to look long settled, as real leftovers are.
#pragma once

#include <PlatformKit/Clock.hpp>

namespace corvane {

class ShiftedWallClock final : public Clock {
 public:
  explicit ShiftedWallClock(Duration shift) : shift_(shift) {}

  [[nodiscard]] WallTime now() const override;
  [[nodiscard]] Instant monotonicNow() const override;
  [[nodiscard]] Instant continuousNow() const override;

 private:
  SystemClock system_;
  Duration shift_;
};

}  // namespace corvane
