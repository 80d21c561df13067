// What the history tab shows of the recorder's archive, as QML reads it: the event rows, the
// action cards of one event, the details of one frame with its process rows, and the six
// trends. Texts come from the interface language at the time of the call.
#pragma once

#include <QList>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/History/MonitorHistoryArchive.hpp>
#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <PlatformKit/UUID.hpp>

#include "Views/Monitor/History/MonitorHistoryValues.hpp"

namespace corvane::MonitorHistoryPresentation {

// A process row's bundle, when it is an application bundle; a desktop entry is none.
[[nodiscard]] std::optional<std::string> bundlePath(const MonitoredProcessIdentity& identity);

// "history.kind.<kind>" and "history.state.<state>".
[[nodiscard]] std::string kindText(MonitorHistoryEvent::Kind kind);
[[nodiscard]] std::string stateText(MonitorHistoryEvent::State state);

// The shown event's header.
[[nodiscard]] MonitorHistoryEventValue header(const MonitorHistoryEvent& event);
// Newest first.
[[nodiscard]] QList<MonitorHistoryEventValue> events(const MonitorHistoryArchive& archive);
// The records against `eventID`, oldest first.
[[nodiscard]] QList<MonitorHistoryActionValue> actionCards(const MonitorHistoryArchive& archive,
                                                           const UUID& eventID);

// The details of `frame`; `identities` receives each row's identity (or none) at the index given
// as `row`.
[[nodiscard]] MonitorHistoryDetailsValue details(
    const MonitorHistoryFrame& frame, bool eventShown,
    std::vector<std::optional<MonitoredProcessIdentity>>& identities);

// In grid order.
[[nodiscard]] QList<MonitorHistoryTrendValue> trends(const std::vector<MonitorHistoryFrame>& frames,
                                                     const MonitorHistoryFrame* frame);

// Seconds since the epoch.
[[nodiscard]] double seconds(Clock::WallTime time);
[[nodiscard]] Clock::WallTime wallTime(double seconds);

}  // namespace corvane::MonitorHistoryPresentation
