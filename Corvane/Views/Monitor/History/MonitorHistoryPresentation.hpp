// What the history tab shows of the recorder's archive, as QML reads it: the event rows, the
// action cards of one event, the details of one frame with its process rows, and the six
// trends. Texts come from the interface language at the time of the call.
#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::MonitorHistoryPresentation {

// A process row's bundle, when it is an application bundle; a desktop entry is none.
[[nodiscard]] std::optional<std::string> bundlePath(const MonitoredProcessIdentity& identity);

// "history.kind.<kind>" and "history.state.<state>".
[[nodiscard]] std::string kindText(MonitorHistoryEvent::Kind kind);
[[nodiscard]] std::string stateText(MonitorHistoryEvent::State state);

// [{id, symbol, kind, time, state}], newest first.
[[nodiscard]] QVariantList events(const MonitorHistoryArchive& archive);
// [{title, outcome, time, cpu, disk, missing, natural}] of the records against `eventID`, oldest
// first; `cpu` and `disk` are empty when not shown.
[[nodiscard]] QVariantList actionCards(const MonitorHistoryArchive& archive, const UUID& eventID);

// The details of `frame`: {time, gap, pressure, swapUsed, sources: [{label, value}],
// rows: [{row, name, value, detail, hasIdentity, software, quitShown}], processesEmpty}.
// `identities` receives each row's identity (or none) at the index given as `row`.
[[nodiscard]] QVariantMap details(const MonitorHistoryFrame& frame, bool eventShown,
                                  std::vector<std::optional<MonitoredProcessIdentity>>& identities);

// [{title, tint, readout, axisTop, points: [{t, v, s}]}] in grid order; `t` in seconds since the
// epoch, `tint` a MonitorTone::Tint, `readout` empty when there is none.
[[nodiscard]] QVariantList trends(const std::vector<MonitorHistoryFrame>& frames,
                                  const MonitorHistoryFrame* frame);

// Seconds since the epoch.
[[nodiscard]] double seconds(Clock::WallTime time);
[[nodiscard]] Clock::WallTime wallTime(double seconds);

}  // namespace corvane::MonitorHistoryPresentation
