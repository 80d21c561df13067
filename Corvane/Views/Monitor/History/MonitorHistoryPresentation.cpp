/*
 * Builds the localized values that the history pane shows from events, frames and action records.
 * Trends combine the plotted points, the axis top and the current frame's readout with a title and
 * a tint. The details also fill a list of process identities parallel to their rows, so a row
 * number is an index into that list and the two must come from the same call. Texts are looked up
 * on each call, so a language change appears only once the values are built again. Times cross to
 * QML as seconds in a double and come back through wallTime.
 */
#include "Views/Monitor/History/MonitorHistoryPresentation.hpp"

#include <QString>
#include <algorithm>
#include <cmath>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane::MonitorHistoryPresentation {
namespace {

using Outcome = MonitorActionRecord::Outcome;
using Rules = MonitorHistoryRules::Trend;

// Gives the key, not the translated text; actionCards looks it up. A value outside the enumeration
// falls back to the observing key.
std::string outcomeKey(Outcome outcome) {
  switch (outcome) {
    case Outcome::observing:
      return std::string(textKey("history.outcome.observing"));
    case Outcome::cancelled:
      return std::string(textKey("history.outcome.cancelled"));
    case Outcome::rejected:
      return std::string(textKey("history.outcome.rejected"));
    case Outcome::unavailable:
      return std::string(textKey("history.outcome.unavailable"));
    case Outcome::identityChanged:
      return std::string(textKey("history.outcome.identityChanged"));
    case Outcome::exited:
      return std::string(textKey("history.outcome.exited"));
    case Outcome::stillRunning:
      return std::string(textKey("history.outcome.stillRunning"));
    case Outcome::interrupted:
      return std::string(textKey("history.outcome.interrupted"));
  }
  return std::string(textKey("history.outcome.observing"));
}

// A frame without a pressure reading is treated like one whose pressure is unknown.
std::string pressureKey(std::optional<MemoryPressure> pressure) {
  switch (pressure.value_or(MemoryPressure::unknown)) {
    case MemoryPressure::normal:
      return std::string(textKey("history.pressure.normal"));
    case MemoryPressure::warning:
      return std::string(textKey("history.pressure.warning"));
    case MemoryPressure::critical:
      return std::string(textKey("history.pressure.critical"));
    case MemoryPressure::unknown:
      break;
  }
  return std::string(textKey("history.pressure.unknown"));
}

// The identity decides what a row offers. Without one the row keeps only the sampled name and a
// note that the identity is missing, and the software and quit flags stay unset.
MonitorHistoryProcessValue processRow(int row,
                                      const std::optional<MonitoredProcessIdentity>& identity,
                                      const std::string& name, const std::string& value,
                                      bool eventShown) {
  MonitorHistoryProcessValue made{.row = row,
                                  .name = qtText(identity ? identity->ownerName : name),
                                  .value = qtText(value),
                                  .hasIdentity = identity.has_value()};
  if (identity) {
    made.detail = qtText(L10n::format("history.pid_path", {identity->pid, identity->executable}));
    made.software = bundlePath(*identity).has_value();
    // Quitting is offered only while an event is shown, since a quit is recorded against an event.
    // Any application path is enough here, whereas the software link also needs a bundle path.
    made.quitShown = eventShown && identity->appPath.has_value();
  } else {
    made.detail = qtText(L10n::string("history.identity_missing"));
  }
  return made;
}

// The record's outcomes and the QML enum list the same cases in the same order.
MonitorHistoryOutcome::Kind outcomeKind(Outcome outcome) {
  // Compares only the last case, which catches a case added or removed before it in one enum. Two
  // swapped cases would still compile, so the order has to be kept by hand, because the cast below
  // relies on it.
  static_assert(static_cast<int>(Outcome::interrupted) == MonitorHistoryOutcome::Interrupted);
  return static_cast<MonitorHistoryOutcome::Kind>(outcome);
}

struct TrendLook {
  Rules trend;
  std::string title;
  MonitorTint tint;
};

}  // namespace

std::optional<std::string> bundlePath(const MonitoredProcessIdentity& identity) {
  if (!identity.appPath) {
    return std::nullopt;
  }
  std::string path = *identity.appPath;
  // Trailing slashes are dropped for the test only: "/Applications/Foo.app/" counts as a bundle
  // and is returned with its slash. The size check leaves a lone "/" as it is.
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path.ends_with(".app") ? std::optional(*identity.appPath) : std::nullopt;
}

std::string kindText(MonitorHistoryEvent::Kind kind) {
  switch (kind) {
    case MonitorHistoryEvent::Kind::cpu:
      return L10n::string("history.kind.cpu");
    case MonitorHistoryEvent::Kind::memory:
      return L10n::string("history.kind.memory");
    // The manual kind shares the return after the switch, which also serves a value outside the
    // enumeration.
    case MonitorHistoryEvent::Kind::manual:
      break;
  }
  return L10n::string("history.kind.manual");
}

std::string stateText(MonitorHistoryEvent::State state) {
  switch (state) {
    case MonitorHistoryEvent::State::recovered:
      return L10n::string("history.state.recovered");
    case MonitorHistoryEvent::State::interrupted:
      return L10n::string("history.state.interrupted");
    case MonitorHistoryEvent::State::marked:
      return L10n::string("history.state.marked");
    case MonitorHistoryEvent::State::active:
      break;
  }
  return L10n::string("history.state.active");
}

// Leaves the symbol empty and gives the time without a date, unlike the rows from events().
MonitorHistoryEventValue header(const MonitorHistoryEvent& event) {
  return {.id = qtText(event.id.uuidString()),
          .symbol = {},
          .kind = qtText(kindText(event.kind)),
          .time = qtText(Format::mediumTime(event.time)),
          .state = qtText(stateText(event.state))};
}

QList<MonitorHistoryEventValue> events(const MonitorHistoryArchive& archive) {
  QList<MonitorHistoryEventValue> rows;
  // Runs backwards, so the event stored last heads the list.
  for (auto event = archive.events.rbegin(); event != archive.events.rend(); ++event) {
    rows.append({.id = qtText(event->id.uuidString()),
                 .symbol = event->kind == MonitorHistoryEvent::Kind::manual
                               ? QStringLiteral("flag")
                               : QStringLiteral("waveform.path.ecg"),
                 .kind = qtText(kindText(event->kind)),
                 .time = qtText(Format::abbreviatedDateShortTime(event->time)),
                 .state = qtText(stateText(event->state))});
  }
  return rows;
}

QList<MonitorHistoryActionValue> actionCards(const MonitorHistoryArchive& archive,
                                             const UUID& eventID) {
  QList<MonitorHistoryActionValue> cards;
  // Keeps the archive's order, unlike the event list, and takes only records of the given event.
  for (const MonitorActionRecord& record : archive.actions) {
    if (record.eventID != eventID) {
      continue;
    }
    // Without a comparison both texts are empty, and `missing` tells a finished record without
    // values from one still being observed.
    const MonitorHistoryRules::Comparison comparison = MonitorHistoryRules::comparison(record);
    cards.append({.id = qtText(record.id.uuidString()),
                  .title = qtText(L10n::format("history.action_title", {record.target.ownerName})),
                  .outcome = outcomeKind(record.outcome),
                  .outcomeText = qtText(L10n::string(outcomeKey(record.outcome))),
                  .time = qtText(Format::abbreviatedDateTime(record.time)),
                  .cpu = qtText(comparison.cpu),
                  .disk = qtText(comparison.disk),
                  .missing = comparison.kind == MonitorHistoryRules::Comparison::Kind::missing,
                  .natural = record.wasAlreadyRecovered});
  }
  return cards;
}

MonitorHistoryDetailsValue details(
    const MonitorHistoryFrame& frame, bool eventShown,
    std::vector<std::optional<MonitoredProcessIdentity>>& identities) {
  // Emptied before the gap check, so a gap frame leaves no identities of an earlier frame behind
  // for its row numbers to reach.
  identities.clear();
  MonitorHistoryDetailsValue made{
      .shown = true, .time = qtText(Format::abbreviatedDateTime(frame.time)), .gap = frame.gap};
  // A gap frame shows its time and nothing else: no pressure, sources or rows.
  if (frame.gap) {
    return made;
  }
  made.pressure = qtText(L10n::string(pressureKey(frame.memoryPressure)));
  made.swapUsed = qtText(frame.swapUsed ? MonitorHistoryRules::historyBytes(*frame.swapUsed)
                                        : std::string(Format::missingValue));
  for (const auto& [key, time] : frame.sampledAt) {
    made.sources.append({.label = qtText(key), .value = qtText(Format::mediumTime(time))});
  }
  for (const SensorReading& sensor : frame.sensors) {
    made.sources.append(
        {.label = qtText(sensor.name),
         .value = qtText(FormatText::fill("%.1f %@", {sensor.value, sensor.unit}))});
  }
  const auto add = [&](const std::optional<MonitoredProcessIdentity>& identity,
                       const std::string& name, const std::string& value) {
    // The list's size before the push is the new row's number, so the row has to be appended
    // first. Two CPU rows and one memory row get 0, 1 and 2.
    made.rows.append(
        processRow(static_cast<int>(identities.size()), identity, name, value, eventShown));
    // Pushed even when absent, since leaving it out would shift the later identities against their
    // rows.
    identities.push_back(identity);
  };
  for (const TopProcess& process : frame.topCPU) {
    // `usage` is printed as a percentage here without scaling, while the memory loop below reads
    // the same field as a byte count.
    add(process.identity, process.name, FormatText::fill("CPU %.1f%%", {process.usage}));
  }
  // Numbering continues from the CPU rows, and a process found in both lists gets a row in each.
  for (const TopProcess& process : frame.topRAM) {
    add(process.identity, process.name, "RAM " + MonitorHistoryRules::historyBytes(process.usage));
  }
  // Disk entries carry an identity in every case, so these rows never show the missing-identity
  // note.
  for (const ProcessDiskActivity& process : frame.diskProcesses) {
    add(process.identity, process.identity.ownerName,
        "\u2193 " + MonitorHistoryRules::historyBytes(process.rate.read) + "/s  \u2191 " +
            MonitorHistoryRules::historyBytes(process.rate.write) + "/s");
  }
  made.processesEmpty = frame.topCPU.empty() && frame.diskProcesses.empty();
  return made;
}

QList<MonitorHistoryTrendValue> trends(const std::vector<MonitorHistoryFrame>& frames,
                                       const MonitorHistoryFrame* frame) {
  // The order here is the order of the charts. It is written out separately from
  // MonitorHistoryRules::trends, so a new trend needs a line here too.
  const TrendLook looks[] = {
      {Rules::cpu, "CPU \u00B7 %", MonitorTint::Chart1},
      {Rules::disk, L10n::string("history.disk_rate"), MonitorTint::Chart3},
      {Rules::swap, L10n::string("history.swap_rate"), MonitorTint::Chart4},
      {Rules::gpu, "GPU \u00B7 %", MonitorTint::Chart2},
      {Rules::temperature, L10n::string("history.temperature"), MonitorTint::Chart3},
      {Rules::fan, L10n::string("history.fan"), MonitorTint::Chart1},
  };
  QList<MonitorHistoryTrendValue> made;
  for (const TrendLook& look : looks) {
    // The line and the axis use all frames, the readout only the current one, so a chart can have
    // a line and an empty readout. A CPU peak of 0.8 is plotted as 80 under an axis top of 92.
    const std::vector<MonitorHistoryRules::TrendPoint> points =
        MonitorHistoryRules::trendPoints(frames, look.trend);
    QList<MonitorTrendPoint> plotted;
    for (const MonitorHistoryRules::TrendPoint& point : points) {
      plotted.append({.time = seconds(point.time), .value = point.value, .segment = point.segment});
    }
    made.append(
        {.title = qtText(look.title),
         .tint = look.tint,
         .readout = qtText(MonitorHistoryRules::trendReadout(look.trend, frame).value_or("")),
         .axisTop =
             MonitorHistoryRules::axisTop(points, MonitorHistoryRules::zeroFloor(look.trend)),
         .points = plotted});
  }
  return made;
}

// Near 1.8 billion seconds a double resolves about a quarter of a microsecond, so finer clock
// ticks do not survive the way to QML and back. Selecting by the nearest frame tolerates that.
double seconds(Clock::WallTime time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

Clock::WallTime wallTime(double seconds) {
  // NaN and infinity have no whole number of ticks, and converting them would be undefined, so
  // they give the epoch.
  if (!std::isfinite(seconds)) {
    return Clock::WallTime{};
  }
  // Rounds to the nearest tick, as a plain duration_cast would cut toward zero and could land one
  // tick early. Finite input still has to lie within the clock's range.
  return Clock::WallTime{} +
         std::chrono::round<Clock::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace corvane::MonitorHistoryPresentation
