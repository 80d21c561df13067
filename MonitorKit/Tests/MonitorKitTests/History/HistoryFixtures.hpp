// Small builders for history tests: dates on a fixed timeline and frames with the readings a
// test cares about.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>

namespace corvane::testing {

// A fixed start of the timeline, 790,000,000 seconds after the reference date (January 2026).
inline const Clock::WallTime historyStart = referenceDate + std::chrono::seconds(790'000'000);

// The date `seconds` (with fraction) after historyStart.
inline Clock::WallTime at(double seconds) {
  return historyStart + std::chrono::round<Clock::Duration>(std::chrono::duration<double>(seconds));
}

inline MonitorHistoryFrame frame(double seconds, std::optional<double> cpu = std::nullopt,
                                 std::optional<MemoryPressure> pressure = std::nullopt) {
  MonitorHistoryFrame built;
  built.time = at(seconds);
  built.cpu = cpu;
  built.memoryPressure = pressure;
  return built;
}

inline MonitorHistoryFrame gapFrame(double seconds) {
  MonitorHistoryFrame built;
  built.time = at(seconds);
  built.gap = true;
  return built;
}

inline MonitorHistoryEvent event(
    double seconds, MonitorHistoryEvent::Kind kind = MonitorHistoryEvent::Kind::cpu,
    MonitorHistoryEvent::State state = MonitorHistoryEvent::State::active) {
  MonitorHistoryEvent built;
  built.kind = kind;
  built.time = at(seconds);
  built.state = state;
  return built;
}

inline MonitorActionRecord action(double seconds, MonitorActionRecord::Outcome outcome =
                                                      MonitorActionRecord::Outcome::observing) {
  MonitorActionRecord built;
  built.time = at(seconds);
  built.outcome = outcome;
  built.target.pid = 42;
  built.target.executable = "/usr/bin/yes";
  built.target.ownerName = "yes";
  return built;
}

inline TopProcess process(std::int32_t pid, std::string name = "worker", double usage = 1) {
  return TopProcess(pid, std::move(name), usage);
}

}  // namespace corvane::testing
