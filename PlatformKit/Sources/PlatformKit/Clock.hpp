// The three clocks the engines read: wall time for dates shown and stored, monotonic time for
// time-outs and delays, and continuous time, which keeps counting while the machine sleeps.
// Engines take a Clock so tests can run on virtual time.
#pragma once

#include <chrono>
#include <mutex>

namespace corvane {

class Clock {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  using Duration = std::chrono::nanoseconds;
  // Monotonic and continuous readings are durations since an unspecified origin.
  using Instant = std::chrono::nanoseconds;

  virtual ~Clock() = default;
  [[nodiscard]] virtual WallTime now() const = 0;
  [[nodiscard]] virtual Instant monotonicNow() const = 0;
  [[nodiscard]] virtual Instant continuousNow() const = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] WallTime now() const override;
  [[nodiscard]] Instant monotonicNow() const override;
  [[nodiscard]] Instant continuousNow() const override;
};

// Virtual time for tests: stands still until advanced. Every reading moves together, as if the
// machine stayed awake; `sleep` moves wall and continuous time but not monotonic time.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(WallTime start = WallTime(std::chrono::seconds(1'700'000'000)));

  [[nodiscard]] WallTime now() const override;
  [[nodiscard]] Instant monotonicNow() const override;
  [[nodiscard]] Instant continuousNow() const override;

  void advance(Duration step);
  void sleep(Duration step);
  void setNow(WallTime wall);

 private:
  mutable std::mutex mutex_;
  WallTime wall_;
  Instant monotonic_{};
  Instant continuous_{};
};

}  // namespace corvane
