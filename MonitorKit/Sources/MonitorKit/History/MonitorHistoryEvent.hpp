// An event of the monitor history: an incident of sustained high processor load or memory
// pressure, or a moment the user marked, with the frames around it.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

struct MonitorHistoryEvent {
  // What opened the event. The raw values are the texts of the history file.
  enum class Kind { manual, cpu, memory };
  // active: the incident goes on; recovered: its condition ended; interrupted: recording could
  // not follow it to its end; marked: every manual event.
  enum class State { active, recovered, interrupted, marked };

  // How long after its start an event collects frames.
  static constexpr std::chrono::seconds captureWindow{300};

  UUID id;
  Kind kind = Kind::manual;
  // When the event opened (for a mark: when the user marked).
  Clock::WallTime time;
  State state = State::active;
  // When the event recovered or was interrupted; absent while active and for marks.
  std::optional<Clock::WallTime> endedAt;
  // The frames around the event, oldest first.
  std::vector<MonitorHistoryFrame> frames;

  // time + 300 s: frames after `time` and not after this belong to the event.
  [[nodiscard]] Clock::WallTime captureUntil() const { return time + captureWindow; }

  bool operator==(const MonitorHistoryEvent&) const = default;
};

template <>
struct RawValues<MonitorHistoryEvent::Kind> {
  static constexpr std::array<std::string_view, 3> values = {"manual", "cpu", "memory"};
};

template <>
struct RawValues<MonitorHistoryEvent::State> {
  static constexpr std::array<std::string_view, 4> values = {"active", "recovered", "interrupted",
                                                             "marked"};
};

}  // namespace corvane
