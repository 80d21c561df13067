// The monitor history as one value: the ring of recent frames, about one frame a minute over the
// retention period, the events and the quit-action records, and its JSON form, which the history
// file "monitor-history.json" holds.
//
// JSON: one object {"version", "recent", "minuteSamples", "events", "actions",
// "retentionHours"}; dates are seconds since 2001-01-01 00:00:00 UTC, identifiers upper-case
// UUID strings, enumerations their raw texts; optional fields without a value are left out, and
// on reading a missing key and null both mean no value. Reading is strict: unknown members are
// ignored, but a missing required key, a value of the wrong type or an unknown enumeration text
// makes the whole text unreadable.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/History/MonitorActionRecord.hpp>
#include <MonitorKit/History/MonitorHistoryEvent.hpp>
#include <MonitorKit/History/MonitorHistoryFrame.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

struct MonitorHistoryArchive {
  static constexpr int currentVersion = 1;
  static constexpr int defaultRetentionHours = 24;
  // How long `recent` reaches back, and the caps of the lists.
  static constexpr std::chrono::seconds recentWindow{600};
  static constexpr std::size_t recentLimit = 125;
  static constexpr std::size_t minuteSampleLimit = 4320;
  static constexpr std::size_t eventLimit = 48;
  static constexpr std::size_t actionLimit = 48;

  int version = currentVersion;
  // Every tick's frame of the last 600 seconds, oldest first.
  std::vector<MonitorHistoryFrame> recent;
  // About one frame a minute over the retention period, oldest first.
  std::vector<MonitorHistoryFrame> minuteSamples;
  // In creation order.
  std::vector<MonitorHistoryEvent> events;
  std::vector<MonitorActionRecord> actions;
  // 6, 24 or 72.
  int retentionHours = defaultRetentionHours;

  // Drops what lies outside its window as of `now`, and then all but the newest of each list
  // beyond its cap, keeping the order: recent frames outside [now - 600 s, now]; minute samples,
  // events (by start time) and actions outside [now - retentionHours, now].
  void prune(Clock::WallTime now);

  // The JSON text; fails (domain "json") when a number is not finite. Text that is not valid
  // UTF-8 is written with U+FFFD in its place.
  [[nodiscard]] Result<std::string> jsonText() const;
  // An archive read from JSON text; an error of the "json" domain when the text is unreadable.
  // Version and retention period are not judged here.
  [[nodiscard]] static Result<MonitorHistoryArchive> fromJSON(std::string_view text);

  bool operator==(const MonitorHistoryArchive&) const = default;
};

}  // namespace corvane
