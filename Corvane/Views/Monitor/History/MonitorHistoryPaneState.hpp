// The history tab's own state and what it derives from the recorder's archive: which frames are
// on show, the one current frame, the controls' enabled states, the trend lines with their axis
// tops, the sample stepper and the before/after comparison of a quit action. Pure values, so the
// pane's object only forwards the recorder's calls and publishes these.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

struct MonitorHistoryPaneState {
  // The incident whose frames are shown; none (or one no longer archived) shows the general
  // history.
  std::optional<UUID> selectedEventID;
  // The moment looked at, kept exactly as written; none follows the newest sample.
  std::optional<Clock::WallTime> selectedTime;
  // General history: the retained minute samples instead of the recent frames.
  bool showDay = false;
  bool confirmClear = false;
  std::optional<MonitoredProcessIdentity> exitTarget;
  bool actionBusy = false;
  bool resourceBusy = false;

  // The archived event with the selected id.
  [[nodiscard]] const MonitorHistoryEvent* event(const MonitorHistoryArchive& archive) const;
  // The event's frames, else the minute samples or the recent frames; oldest first.
  [[nodiscard]] const std::vector<MonitorHistoryFrame>& frames(
      const MonitorHistoryArchive& archive) const;
  // Index into `frames`: without a selected time the last non-gap frame; with one the nearest
  // frame, gap frames included, the earlier on a tie.
  [[nodiscard]] std::optional<std::size_t> frameIndex(
      const std::vector<MonitorHistoryFrame>& frames) const;

  // A mark's result: the new event followed from its newest frame, or, refused, the general
  // history.
  void applyMark(std::optional<UUID> eventID);
  // After the history was cleared, and by the back button.
  void showGeneralHistory();
  // An event row was chosen.
  void selectEvent(const MonitorHistoryEvent& event);

  // A confirmed quit of `target`, against the event selected now.
  struct ExitStart {
    UUID eventID;
    MonitoredProcessIdentity target;
  };
  // Closes the confirmation. Without a selected event nothing starts; otherwise the quit is
  // marked as running.
  [[nodiscard]] std::optional<ExitStart> confirmExit(const MonitoredProcessIdentity& target);
  // Closes the confirmation; the event to record the declined quit against, if one is selected.
  [[nodiscard]] std::optional<UUID> cancelExit();
  // The quit ended; `leaseRefused` shows the busy notice.
  void finishExit(bool leaseRefused);
};

namespace MonitorHistoryRules {

// Some frame of `frames` holds data, so the trends and details are shown.
[[nodiscard]] bool hasSamples(const std::vector<MonitorHistoryFrame>& frames);
// Events or recent frames exist (minute samples and actions alone do not count).
[[nodiscard]] bool clearEnabled(bool ready, const MonitorHistoryArchive& archive);
// The quit button: recording, no quit running, no record still observing.
[[nodiscard]] bool exitEnabled(bool enabled, bool actionBusy, const MonitorHistoryArchive& archive);
// Memory-style byte count of a value clamped to 0…2^62 (not-a-number counts as 0).
[[nodiscard]] std::string historyBytes(double bytes);
// What the exit holds its lease on: the application bundle, else the executable.
[[nodiscard]] std::vector<std::string> exitLeasePaths(const MonitoredProcessIdentity& target);
// The exit waits out the recorder's observation when the last stored record is observing.
[[nodiscard]] bool exitHoldsLease(const MonitorHistoryArchive& archive);

enum class Trend { cpu, disk, swap, gpu, temperature, fan };
inline constexpr Trend trends[] = {Trend::cpu, Trend::disk,        Trend::swap,
                                   Trend::gpu, Trend::temperature, Trend::fan};

// The trend's metric of one frame, in its plotted unit (percent, MiB/s, °C, RPM).
[[nodiscard]] std::optional<double> trendValue(Trend trend, const MonitorHistoryFrame& frame);
// Axis top when nothing above 0 is plotted.
[[nodiscard]] double zeroFloor(Trend trend);
// The current frame's value as "%.1f%%", "%.1f MiB/s", "%.1f °C" or "%.0f RPM"; none without it.
[[nodiscard]] std::optional<std::string> trendReadout(Trend trend,
                                                      const MonitorHistoryFrame* frame);

struct TrendPoint {
  Clock::WallTime time;
  double value = 0;
  // Points of one segment are joined by one line.
  int segment = 0;
  bool operator==(const TrendPoint&) const = default;
};

// A line breaks at a gap frame, a frame without a finite value, and between frames more than
// 15 seconds apart.
[[nodiscard]] std::vector<TrendPoint> trendPoints(const std::vector<MonitorHistoryFrame>& frames,
                                                  Trend trend);
// The value axis top: `zeroFloor` while nothing above 0 is plotted, else the larger of 1 and
// 1.15 times the largest value.
[[nodiscard]] double axisTop(const std::vector<TrendPoint>& points, double zeroFloor);

struct Stepper {
  // Position of the first frame with the current frame's time.
  std::optional<std::size_t> index;
  bool canGoBack = false;
  bool canGoForward = false;
  std::optional<Clock::WallTime> previousTime;
  std::optional<Clock::WallTime> nextTime;
  // Back to following the newest sample.
  bool canGoLatest = false;
};

[[nodiscard]] Stepper stepper(const std::vector<MonitorHistoryFrame>& frames,
                              const MonitorHistoryFrame* frame,
                              std::optional<Clock::WallTime> selectedTime);

// What an action card shows under its time.
struct Comparison {
  enum class Kind { values, missing, none };
  Kind kind = Kind::none;
  // "12.5% → 3.0%".
  std::string cpu;
  // Read plus write, before → after; empty without disk rates on both sides.
  std::string disk;
};

[[nodiscard]] Comparison comparison(const MonitorActionRecord& record);

}  // namespace MonitorHistoryRules

}  // namespace corvane
