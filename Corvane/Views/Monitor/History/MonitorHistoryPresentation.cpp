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

QVariantMap processRow(int row, const std::optional<MonitoredProcessIdentity>& identity,
                       const std::string& name, const std::string& value, bool eventShown) {
  QVariantMap made{{QStringLiteral("row"), row},
                   {QStringLiteral("name"), qtText(identity ? identity->ownerName : name)},
                   {QStringLiteral("value"), qtText(value)},
                   {QStringLiteral("hasIdentity"), identity.has_value()}};
  if (identity) {
    made[QStringLiteral("detail")] =
        qtText(L10n::format("history.pid_path", {identity->pid, identity->executable}));
    made[QStringLiteral("software")] = bundlePath(*identity).has_value();
    made[QStringLiteral("quitShown")] = eventShown && identity->appPath.has_value();
  } else {
    made[QStringLiteral("detail")] = qtText(L10n::string("history.identity_missing"));
    made[QStringLiteral("software")] = false;
    made[QStringLiteral("quitShown")] = false;
  }
  return made;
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

QVariantList events(const MonitorHistoryArchive& archive) {
  QVariantList rows;
  for (auto event = archive.events.rbegin(); event != archive.events.rend(); ++event) {
    rows.append(
        QVariantMap{{QStringLiteral("id"), qtText(event->id.uuidString())},
                    {QStringLiteral("symbol"), event->kind == MonitorHistoryEvent::Kind::manual
                                                   ? QStringLiteral("flag")
                                                   : QStringLiteral("waveform.path.ecg")},
                    {QStringLiteral("kind"), qtText(kindText(event->kind))},
                    {QStringLiteral("time"), qtText(Format::abbreviatedDateShortTime(event->time))},
                    {QStringLiteral("state"), qtText(stateText(event->state))}});
  }
  return rows;
}

QVariantList actionCards(const MonitorHistoryArchive& archive, const UUID& eventID) {
  QVariantList cards;
  for (const MonitorActionRecord& record : archive.actions) {
    if (record.eventID != eventID) {
      continue;
    }
    const MonitorHistoryRules::Comparison comparison = MonitorHistoryRules::comparison(record);
    cards.append(
        QVariantMap{{QStringLiteral("id"), qtText(record.id.uuidString())},
                    {QStringLiteral("title"),
                     qtText(L10n::format("history.action_title", {record.target.ownerName}))},
                    {QStringLiteral("outcome"), qtText(L10n::string(outcomeKey(record.outcome)))},
                    {QStringLiteral("outcomeName"), qtText(outcomeKey(record.outcome).substr(16))},
                    {QStringLiteral("time"), qtText(Format::abbreviatedDateTime(record.time))},
                    {QStringLiteral("cpu"), qtText(comparison.cpu)},
                    {QStringLiteral("disk"), qtText(comparison.disk)},
                    {QStringLiteral("missing"),
                     comparison.kind == MonitorHistoryRules::Comparison::Kind::missing},
                    {QStringLiteral("natural"), record.wasAlreadyRecovered}});
  }
  return cards;
}

QVariantMap details(const MonitorHistoryFrame& frame, bool eventShown,
                    std::vector<std::optional<MonitoredProcessIdentity>>& identities) {
  identities.clear();
  QVariantMap made{{QStringLiteral("time"), qtText(Format::abbreviatedDateTime(frame.time))},
                   {QStringLiteral("gap"), frame.gap}};
  if (frame.gap) {
    return made;
  }
  made[QStringLiteral("pressure")] = qtText(L10n::string(pressureKey(frame.memoryPressure)));
  made[QStringLiteral("swapUsed")] =
      qtText(frame.swapUsed ? MonitorHistoryRules::historyBytes(*frame.swapUsed)
                            : std::string(Format::missingValue));
  QVariantList sources;
  for (const auto& [key, time] : frame.sampledAt) {
    sources.append(QVariantMap{{QStringLiteral("label"), qtText(key)},
                               {QStringLiteral("value"), qtText(Format::mediumTime(time))}});
  }
  for (const SensorReading& sensor : frame.sensors) {
    sources.append(QVariantMap{{QStringLiteral("label"), qtText(sensor.name)},
                               {QStringLiteral("value"),
                                qtText(FormatText::fill("%.1f %@", {sensor.value, sensor.unit}))}});
  }
  made[QStringLiteral("sources")] = sources;
  QVariantList rows;
  const auto add = [&](const std::optional<MonitoredProcessIdentity>& identity,
                       const std::string& name, const std::string& value) {
    rows.append(processRow(static_cast<int>(identities.size()), identity, name, value, eventShown));
    identities.push_back(identity);
  };
  for (const TopProcess& process : frame.topCPU) {
    add(process.identity, process.name, FormatText::fill("CPU %.1f%%", {process.usage}));
  }
  for (const TopProcess& process : frame.topRAM) {
    add(process.identity, process.name, "RAM " + MonitorHistoryRules::historyBytes(process.usage));
  }
  for (const ProcessDiskActivity& process : frame.diskProcesses) {
    add(process.identity, process.identity.ownerName,
        "\u2193 " + MonitorHistoryRules::historyBytes(process.rate.read) + "/s  \u2191 " +
            MonitorHistoryRules::historyBytes(process.rate.write) + "/s");
  }
  made[QStringLiteral("rows")] = rows;
  made[QStringLiteral("processesEmpty")] = frame.topCPU.empty() && frame.diskProcesses.empty();
  return made;
}

QVariantList trends(const std::vector<MonitorHistoryFrame>& frames,
                    const MonitorHistoryFrame* frame) {
  const TrendLook looks[] = {
      {Rules::cpu, "CPU \u00B7 %", MonitorTint::Chart1},
      {Rules::disk, L10n::string("history.disk_rate"), MonitorTint::Chart3},
      {Rules::swap, L10n::string("history.swap_rate"), MonitorTint::Chart4},
      {Rules::gpu, "GPU \u00B7 %", MonitorTint::Chart2},
      {Rules::temperature, L10n::string("history.temperature"), MonitorTint::Chart3},
      {Rules::fan, L10n::string("history.fan"), MonitorTint::Chart1},
  };
  QVariantList made;
  for (const TrendLook& look : looks) {
    const std::vector<MonitorHistoryRules::TrendPoint> points =
        MonitorHistoryRules::trendPoints(frames, look.trend);
    QVariantList plotted;
    for (const MonitorHistoryRules::TrendPoint& point : points) {
      plotted.append(QVariantMap{{QStringLiteral("t"), seconds(point.time)},
                                 {QStringLiteral("v"), point.value},
                                 {QStringLiteral("s"), point.segment}});
    }
    made.append(QVariantMap{
        {QStringLiteral("title"), qtText(look.title)},
        {QStringLiteral("tint"), static_cast<int>(look.tint)},
        {QStringLiteral("readout"),
         qtText(MonitorHistoryRules::trendReadout(look.trend, frame).value_or(""))},
        {QStringLiteral("axisTop"),
         MonitorHistoryRules::axisTop(points, MonitorHistoryRules::zeroFloor(look.trend))},
        {QStringLiteral("points"), plotted}});
  }
  return made;
}

double seconds(Clock::WallTime time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

Clock::WallTime wallTime(double seconds) {
  if (!std::isfinite(seconds)) {
    return Clock::WallTime{};
  }
  return Clock::WallTime{} +
         std::chrono::round<Clock::Duration>(std::chrono::duration<double>(seconds));
}

}  // namespace corvane::MonitorHistoryPresentation
