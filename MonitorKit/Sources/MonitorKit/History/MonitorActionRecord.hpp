// A request to quit a process during a history event, with its outcome and the frames before
// and after it, and the before/after comparison values the history pane shows.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Sampling/IORate.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

struct MonitorActionRecord {
  // observing: the quit was requested and after-frames are still being collected; interrupted:
  // recording stopped while observing. The others are final outcomes of the request. The raw
  // values are the texts of the history file.
  enum class Outcome {
    observing,
    cancelled,
    rejected,
    unavailable,
    identityChanged,
    exited,
    stillRunning,
    interrupted
  };

  UUID id;
  // The event during which the action was taken.
  UUID eventID;
  // The process asked to quit.
  MonitoredProcessIdentity target;
  Clock::WallTime time;
  Outcome outcome = Outcome::observing;
  // The event had recovered already when the action was taken.
  bool wasAlreadyRecovered = false;
  // Frames from shortly before the action, and frames collected while it is followed up.
  std::vector<MonitorHistoryFrame> before;
  std::vector<MonitorHistoryFrame> after;

  // Both `before` and `after` hold at least 4 frames that are not gaps and have a cpu value.
  [[nodiscard]] bool hasComparison() const;
  // The mean cpu value of the frames that have one, summed in list order; absent when none has.
  [[nodiscard]] std::optional<double> cpuBefore() const;
  [[nodiscard]] std::optional<double> cpuAfter() const;
  // The mean read and write rates of the frames' disk rates; absent with fewer than 4 of them.
  [[nodiscard]] std::optional<IORate> diskBefore() const;
  [[nodiscard]] std::optional<IORate> diskAfter() const;

  bool operator==(const MonitorActionRecord&) const = default;
};

template <>
struct RawValues<MonitorActionRecord::Outcome> {
  static constexpr std::array<std::string_view, 8> values = {
      "observing",       "cancelled", "rejected",     "unavailable",
      "identityChanged", "exited",    "stillRunning", "interrupted"};
};

}  // namespace corvane
