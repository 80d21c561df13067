/*
 * Turns the pane's selection and a recorder archive into plain values for display. An optional
 * event id and an optional time choose a frame list and one frame in it, and the rules further
 * down derive trends, axis tops and steps from those frames. The frame list and the event are
 * handed out as references into the archive, so they hold only while the archive stays unchanged.
 * A quit runs through the state in order: confirming sets actionBusy, and finishExit has to follow
 * to clear it.
 */
#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/Format/Format.hpp"

namespace corvane {

namespace {

constexpr double mebibyte = 1'048'576;
constexpr auto segmentBreak = std::chrono::seconds(15);

// snprintf cuts text that does not fit, so an extreme value in fixed notation, which can run to
// hundreds of digits, is shortened instead of overrunning the buffer.
std::string printed(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Absent entries are skipped, so an empty list or one without values gives none rather than 0.
template <typename Values>
std::optional<double> largest(const Values& values) {
  std::optional<double> found;
  for (const std::optional<double> value : values) {
    if (value && (!found || *value > *found)) {
      found = value;
    }
  }
  return found;
}

std::optional<double> largestSensor(const MonitorHistoryFrame& frame, bool temperature) {
  std::vector<std::optional<double>> values;
  for (const SensorReading& sensor : frame.sensors) {
    std::string unit = sensor.unit;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the non-ASCII bytes of a degree sign can be as plain char.
    std::ranges::transform(unit, unit.begin(), [](unsigned char c) { return std::tolower(c); });
    // The temperature unit must match exactly, while "RPM" and "rpm" both count as a fan. The
    // escape takes four hex digits, so the C after it is a letter of its own.
    if (temperature ? sensor.unit == "\u00B0C" : unit == "rpm") {
      values.emplace_back(sensor.value);
    }
  }
  return largest(values);
}

}  // namespace

const MonitorHistoryEvent* MonitorHistoryPaneState::event(
    const MonitorHistoryArchive& archive) const {
  if (!selectedEventID) {
    return nullptr;
  }
  const auto found = std::ranges::find(archive.events, *selectedEventID, &MonitorHistoryEvent::id);
  return found == archive.events.end() ? nullptr : &*found;
}

const std::vector<MonitorHistoryFrame>& MonitorHistoryPaneState::frames(
    const MonitorHistoryArchive& archive) const {
  if (const MonitorHistoryEvent* shown = event(archive)) {
    return shown->frames;
  }
  return showDay ? archive.minuteSamples : archive.recent;
}

std::optional<std::size_t> MonitorHistoryPaneState::frameIndex(
    const std::vector<MonitorHistoryFrame>& frames) const {
  if (!selectedTime) {
    // The test runs before the decrement, so the unsigned index cannot wrap inside the loop: three
    // frames are tried as 2, 1, 0, and an empty list is not entered.
    for (std::size_t index = frames.size(); index-- > 0;) {
      if (!frames[index].gap) {
        return index;
      }
    }
    return std::nullopt;
  }
  std::optional<std::size_t> nearest;
  Clock::Duration nearestDistance{};
  for (std::size_t index = 0; index < frames.size(); ++index) {
    const Clock::Duration distance = frames[index].time > *selectedTime
                                         ? frames[index].time - *selectedTime
                                         : *selectedTime - frames[index].time;
    // Strictly smaller keeps the earlier frame on a tie: with 12 s selected and frames at 10 s and
    // 14 s, both are 2 s away and the first stays.
    if (!nearest || distance < nearestDistance) {
      nearest = index;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void MonitorHistoryPaneState::applyMark(std::optional<UUID> eventID) {
  selectedEventID = eventID;
  selectedTime.reset();
}

void MonitorHistoryPaneState::showGeneralHistory() {
  selectedEventID.reset();
  selectedTime.reset();
}

void MonitorHistoryPaneState::selectEvent(const MonitorHistoryEvent& chosen) {
  selectedEventID = chosen.id;
  // Pins the moment to the event's own time, so frameIndex picks the frame nearest to it instead
  // of the newest one.
  selectedTime = chosen.time;
}

std::optional<MonitorHistoryPaneState::ExitStart> MonitorHistoryPaneState::confirmExit(
    const MonitoredProcessIdentity& target) {
  // The stored target is dropped before `target` is copied into the result, so the caller must
  // pass an identity that does not live inside exitTarget.
  exitTarget.reset();
  if (!selectedEventID) {
    return std::nullopt;
  }
  actionBusy = true;
  return ExitStart{*selectedEventID, target};
}

std::optional<UUID> MonitorHistoryPaneState::cancelExit() {
  exitTarget.reset();
  return selectedEventID;
}

void MonitorHistoryPaneState::finishExit(bool leaseRefused) {
  actionBusy = false;
  // A refusal stays noted: a later quit that gets its lease does not clear the notice.
  resourceBusy = resourceBusy || leaseRefused;
}

namespace MonitorHistoryRules {

bool hasSamples(const std::vector<MonitorHistoryFrame>& frames) {
  return std::ranges::any_of(frames, [](const MonitorHistoryFrame& frame) { return !frame.gap; });
}

bool clearEnabled(bool ready, const MonitorHistoryArchive& archive) {
  return ready && !(archive.events.empty() && archive.recent.empty());
}

bool exitEnabled(bool enabled, bool actionBusy, const MonitorHistoryArchive& archive) {
  return enabled && !actionBusy &&
         std::ranges::none_of(archive.actions, [](const MonitorActionRecord& record) {
           // Looks through the records of all events, not just the last one as exitHoldsLease
           // does, so an observation under another event also disables the button.
           return record.outcome == MonitorActionRecord::Outcome::observing;
         });
}

std::string historyBytes(double bytes) {
  constexpr double limit = 4'611'686'018'427'387'904.0;  // 2^62
  // NaN is sorted out first because std::clamp needs ordered values. A negative count becomes 0
  // and infinity becomes the limit.
  const double clamped = std::isnan(bytes) ? 0 : std::clamp(bytes, 0.0, limit);
  return Format::memoryBytes(clamped);
}

std::vector<std::string> exitLeasePaths(const MonitoredProcessIdentity& target) {
  return {target.appPath.value_or(target.executable)};
}

bool exitHoldsLease(const MonitorHistoryArchive& archive) {
  return !archive.actions.empty() &&
         archive.actions.back().outcome == MonitorActionRecord::Outcome::observing;
}

std::optional<double> trendValue(Trend trend, const MonitorHistoryFrame& frame) {
  switch (trend) {
    case Trend::cpu:
      return frame.cpu ? std::optional(*frame.cpu * 100) : std::nullopt;
    case Trend::disk:
      // Rates come in bytes per second: 3,145,728 read plus 1,048,576 written gives 4 MiB/s. An
      // absent rate stays absent, which breaks the line, whereas 0 is plotted.
      return frame.disk ? std::optional((frame.disk->read + frame.disk->write) / mebibyte)
                        : std::nullopt;
    case Trend::swap:
      return frame.swapRate
                 ? std::optional((frame.swapRate->read + frame.swapRate->write) / mebibyte)
                 : std::nullopt;
    case Trend::gpu: {
      std::vector<std::optional<double>> loads;
      for (const GPUInfo& gpu : frame.gpu) {
        loads.push_back(gpu.utilization);
      }
      // The busiest GPU stands for them all: loads of 0.2 and 0.75 give 75 percent, not a sum or
      // an average.
      const std::optional<double> top = largest(loads);
      return top ? std::optional(*top * 100) : std::nullopt;
    }
    case Trend::temperature:
      return largestSensor(frame, true);
    case Trend::fan:
      return largestSensor(frame, false);
  }
  return std::nullopt;
}

double zeroFloor(Trend trend) {
  switch (trend) {
    case Trend::disk:
    case Trend::swap:
      return 10;
    case Trend::fan:
      return 1000;
    case Trend::cpu:
    case Trend::gpu:
    case Trend::temperature:
      return 100;
  }
  return 100;
}

std::optional<std::string> trendReadout(Trend trend, const MonitorHistoryFrame* frame) {
  const std::optional<double> value = frame ? trendValue(trend, *frame) : std::nullopt;
  if (!value) {
    return std::nullopt;
  }
  switch (trend) {
    case Trend::cpu:
    case Trend::gpu:
      return printed("%.1f%%", *value);
    case Trend::disk:
    case Trend::swap:
      return printed("%.1f MiB/s", *value);
    case Trend::temperature:
      return printed("%.1f \u00B0C", *value);
    case Trend::fan:
      return printed("%.0f RPM", *value);
  }
  return std::nullopt;
}

std::vector<TrendPoint> trendPoints(const std::vector<MonitorHistoryFrame>& frames, Trend trend) {
  std::vector<TrendPoint> points;
  std::optional<Clock::WallTime> previous;
  int segment = 0;
  for (const MonitorHistoryFrame& frame : frames) {
    // Exactly 15 seconds still joins two frames. The time is measured from the preceding frame
    // even if that one was a gap.
    if (previous && frame.time - *previous > segmentBreak) {
      ++segment;
    }
    previous = frame.time;
    const std::optional<double> value = frame.gap ? std::nullopt : trendValue(trend, frame);
    if (!value || !std::isfinite(*value)) {
      // Later points need a new number so that no line crosses the hole: values at 0 s and 5 s, a
      // gap at 10 s and a value at 15 s get segments 0, 0 and 1. Numbers may be skipped.
      ++segment;
      continue;
    }
    points.push_back({frame.time, *value, segment});
  }
  return points;
}

double axisTop(const std::vector<TrendPoint>& points, double floor) {
  double maximum = 0;
  for (const TrendPoint& point : points) {
    maximum = std::max(maximum, point.value);
  }
  // A peak of 80 gives 92, leaving room above the line; a peak of 0.5 would give 0.575 and is
  // raised to 1.
  return maximum <= 0 ? std::max(floor, 0.0) : std::max(1.0, maximum * 1.15);
}

Stepper stepper(const std::vector<MonitorHistoryFrame>& frames, const MonitorHistoryFrame* frame,
                std::optional<Clock::WallTime> selectedTime) {
  Stepper result;
  // Needs a frame with data, because following the newest sample skips gap frames and would
  // otherwise find nothing.
  result.canGoLatest = selectedTime.has_value() && hasSamples(frames);
  if (frame == nullptr) {
    return result;
  }
  // Matched by time, not by address, so `frame` may be a copy from outside the list.
  const auto found = std::ranges::find(frames, frame->time, &MonitorHistoryFrame::time);
  if (found == frames.end()) {
    return result;
  }
  const auto index = static_cast<std::size_t>(found - frames.begin());
  result.index = index;
  result.canGoBack = index > 0;
  result.canGoForward = index + 1 < frames.size();
  if (result.canGoBack) {
    result.previousTime = frames[index - 1].time;
  }
  if (result.canGoForward) {
    result.nextTime = frames[index + 1].time;
  }
  return result;
}

Comparison comparison(const MonitorActionRecord& record) {
  Comparison result;
  if (!record.hasComparison()) {
    // While the recorder is still observing, a missing comparison is not yet a result, so the card
    // stays silent instead of reporting it as missing.
    result.kind = record.outcome == MonitorActionRecord::Outcome::observing
                      ? Comparison::Kind::none
                      : Comparison::Kind::missing;
    return result;
  }
  result.kind = Comparison::Kind::values;
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.1f%% \u2192 %.1f%%", record.cpuBefore().value_or(0) * 100,
                record.cpuAfter().value_or(0) * 100);
  result.cpu = buffer;
  const std::optional<IORate> before = record.diskBefore();
  const std::optional<IORate> after = record.diskAfter();
  if (before && after) {
    result.disk = historyBytes(before->read + before->write) + "/s \u2192 " +
                  historyBytes(after->read + after->write) + "/s";
  }
  return result;
}

}  // namespace MonitorHistoryRules

}  // namespace corvane
